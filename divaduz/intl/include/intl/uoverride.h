// The Unicode override record: the replacement functions the module hands
// to the run-time core's wrapper table, so that character classes follow
// Unicode, the multibyte functions read native text as UTF-8 and the
// conversion table holds the running mode's converters.
#pragma once

#include <cstddef>
#include <cwchar>

#include "plat/types.h"
#include "rtlcore/wrappers.h"

/// Fills the fields of a zero-filled record; returns btk_unicode_enabled().
int i18n_unicode_ops_build(btk_wrapper_record* record);

/// The notification for the module "rtlcore": builds the override record
/// and installs it (the conversion fields reach the conversion table through
/// the installer this module gives the wrapper table, and the core's
/// printing engine is given the table's wide-to-native entries); the
/// standard streams then take the stream functions now in force. The core's
/// module record names the installer and the streams that this module,
/// linked with the core, reaches directly; it is not used.
void i18n_rtlcore_notify(int unused1, int unused2, void* const* rtlcore_record);

// The replacements of the record that are not functions of other parts.
btk_wint btk_u_btowc(int c);                                                       // field 39
int btk_u_wctob(btk_wint c);                                                       // 40
int btk_u_iswascii(btk_wint c);                                                    // 44
int btk_u_iswrtl(btk_wint c);                                                      // 54, 55
btk_wint btk_u_towlower_record(btk_wint c);                                        // 56
btk_wint btk_u_towupper_record(btk_wint c);                                        // 57
int btk_u_iswctype(btk_wint c, btk_wctype_t handle);                               // 58
btk_wint btk_u_towctrans(btk_wint c, btk_wctrans_t handle);                        // 59
size_t btk_u_mbrlen(const char* s, size_t n, mbstate_t* state);                    // 65
size_t btk_u_wcrtomb(char* out, WCHAR unit, mbstate_t* state);                     // 69
size_t btk_u_wcsrtombs(char* dst, const WCHAR** src, size_t n, mbstate_t* state);  // 70
size_t btk_u_mbsrtowcs(WCHAR* dst, const char** src, size_t n, mbstate_t* state);  // 72
int btk_u_strcoll(const char* a, const char* b);                                   // 78
int btk_u_strncoll(const char* a, const char* b, size_t n);                        // 89
