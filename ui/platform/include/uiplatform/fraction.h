// Fraction text of numeric input fields: whole numbers, simple fractions
// and mixed numbers, and the host's number parser. Main thread only.
#pragma once

#include "plat/types.h"

/// {whole part, numerator, denominator}; the denominator is never 0. The
/// sign given in front belongs to the first number: the whole part of a
/// plain or mixed number, the numerator of a simple fraction.
struct ui_fraction_t {
  int whole;
  int numerator;
  int denominator;
};

/// 0 and the value, or -1 on a format error, reported as an application
/// error. *out is {0, 0, 1} first.
int _ui_wstrtofraction(const WCHAR* text, ui_fraction_t* out);
/// 1 when _ui_wstrtofraction accepts the text (its reason is reported
/// otherwise), else 0.
int _ui_is_fraction(const WCHAR* text);
/// 1 when the host's number parser, the named function "parse_lf" (text,
/// double out; 0 for a number), accepts the text; 0 when it refuses or
/// nobody bound it (looked up again on each call until it is found).
int _ui_parse_number(const WCHAR* text);
