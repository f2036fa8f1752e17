// The evaluator of numeric input fields: arithmetic, comparisons, logic and
// a few named functions over reals, texts and booleans (angles in degrees),
// and the plain-number tests the fields fall back on. No state between
// calls; any thread.
#pragma once

#include "plat/types.h"

/// Outcomes of ui_expr_run: a real result, a text that is no expression
/// (or whose result is a text or a boolean), an operation not defined for
/// its operands (a non-finite value among them).
enum { UI_EXPR_OK = 0, UI_EXPR_SYNTAX = 11, UI_EXPR_UNDEFINED = 92 };

/// Parses and evaluates the text up to its first newline; stores the real
/// result through result (when not null) on UI_EXPR_OK. Never reports.
int ui_expr_run(const WCHAR* text, double* result);
/// 1 and the result stored when the text evaluates to a real, else 0 and
/// *result untouched.
int _ui_expr_evaluate(const WCHAR* text, double* result);
/// 1 when the text evaluates to a real.
int _ui_expr_check(const WCHAR* text);
/// 1 for blanks, an optional sign, digits and blanks; no point.
int _ui_expr_is_integer(const WCHAR* text);
/// 1 for a plain real number: blanks, a sign, digits with an optional
/// point and fraction (or a point and digits), an optional exponent below
/// 39 in magnitude, blanks.
int _ui_expr_is_real(const WCHAR* text);
