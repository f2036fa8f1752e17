// Test hooks of the text layer.
#pragma once

/// Makes the locale set-up take this ICU converter name ("windows-1252",
/// "Shift_JIS", ...) as the native encoding instead of the code set of the
/// C library's locale, so that tests reach the paths of a non-UTF-8 native
/// encoding with only the C locales installed. Call before the set-up; the
/// name must stay valid; null returns to the default.
void intl_force_native_encoding(const char* icu_name);

/// Takes the text layer back to where a process stands that never started
/// it, so that tests of the start can share a process: every use of the
/// module is dropped (the last running its shut-down), and the locale
/// set-up's results, the forced native encoding, the native tables' view of
/// the C library and the conversion table's first fill are forgotten; the C
/// library's locale is "C" again and ICU's caches are gone. The running
/// mode is the run time's and stays as it is. Not for a process that
/// converts text on other threads meanwhile.
void intl_forget_start();

/// Has ICU read the C library's locale now, as a process that never started
/// the module sees it: the "C" locale, without LC_ALL, LC_MESSAGES and LANG.
/// ICU keeps the first name it reads for good, as a pointer that a later
/// setlocale may free and that a restart of the module (which has ICU look
/// again) would read. For test programs that restart the module, before
/// their first test changes the locale.
void intl_settle_icu_default();
