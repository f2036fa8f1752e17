// Test hooks of the text layer.
#pragma once

/// Makes the locale set-up take this ICU converter name ("windows-1252",
/// "Shift_JIS", ...) as the native encoding instead of the code set of the
/// C library's locale, so that tests reach the paths of a non-UTF-8 native
/// encoding with only the C locales installed. Call before the set-up; the
/// name must stay valid; null returns to the default.
void intl_force_native_encoding(const char* icu_name);
