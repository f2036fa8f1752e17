// Variable expansion in texts: environment references ("$NAME") and trail
// variable references ("${NAME}").
#pragma once

#include <cstddef>

#include "plat/types.h"

/// Replaces every '$' and the run of letters, digits and '_' after it (at
/// most 259 characters) by the value of that environment variable (at most
/// 259 characters; nothing when unset). The result must fit in size wide
/// characters with its terminator and in 2,048: then it is written over text
/// and text is returned. Null, with text unchanged, when text is null or
/// empty or the result does not fit; nothing is ever written at or past
/// text[size].
WCHAR* zel_expand_env_vars(WCHAR* text, size_t size);
/// Replaces trail-variable references "${name}" in a trail line by their
/// values. No operation defines trail variables, so every line passes
/// unchanged.
void trl_substitute_variables(WCHAR* line, int line_number);
