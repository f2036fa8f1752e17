// The DoubleFormat of the numeric classes (InputPanel, OptionMenu, SpinBox):
// a printf format of one double, checked before printf sees it, since it
// comes from resources and applications. Any thread.
#pragma once

#include <string>

/// Whether format formats a double: exactly one f, e or g conversion
/// (flags, a width and a precision of at most three digits or one '*', an
/// optional 'l') among other text and "%%". Null or empty stands for the
/// default ("%lf", or "%.*lf" with digits) and is taken.
bool _ui_double_format_ok(const char* format);

/// value by format, with digits as the precision of its '*' (digits < 1:
/// the '*' and a '.' before it dropped), leading white space dropped, into
/// a buffer as long as the text. Empty for a format refused above or a
/// value that is not finite.
std::string _ui_format_double(const char* format, int digits, double value);
