// The older layer's conversions between native narrow text and wide text,
// the Japanese EUC conversions, case mapping of narrow and wide text that
// follows the current language, and the case table beside the conversion
// table.
//
// Destinations must hold the whole result: one wide character per source
// byte plus the terminator towards wide text, four bytes per character plus
// the terminator towards native text.
#pragma once

#include "plat/types.h"

struct memmgr_clump;
struct memmgr_arena;

/// Native to wide (Unicode mode: UTF-8 converters; legacy mode: strtows);
/// the destination, or null when the conversion fails.
WCHAR* str_to_wstr(WCHAR* dst, const char* src);
/// Wide to native (legacy mode: wstostr with mode 0); dst or null.
char* wstr_to_str(char* dst, const WCHAR* src);
/// The legacy conversions through the current language's code page.
WCHAR* strtows(WCHAR* dst, const char* src);
char* wstostr(char* dst, const WCHAR* src, int mode);

/// New copies (memory manager); null for null or a failed conversion.
WCHAR* str_to_wstr_dup(const char* src);
WCHAR* str_to_wstr_dup_in(memmgr_clump* clump, const char* src);
char* wstr_to_str_dup(const WCHAR* src);
/// From an arena; a null arena means wstr_to_str_dup.
char* wstr_to_str_dup_in(memmgr_arena* arena, const WCHAR* src);
/// Into dst of size bytes: 0, 1 (does not fit; dst empty), 11 (conversion
/// failed), 65 (no memory), 92 (bad arguments).
int wstr_to_str_n(const WCHAR* src, char* dst, int size);

/// EUC-JP and Shift_JIS (code page 932) with wide text.
WCHAR* euc_str_to_unicode_str(WCHAR* dst, const char* src);
char* unicode_str_to_euc_str(char* dst, const WCHAR* src);
char* unicode_str_to_multibyte_str(char* dst, const WCHAR* src);
/// A new EUC-JP copy of Shift_JIS text.
char* sjis_to_euc_dup(const char* src);

/// The system code page (code page 0) by its ICU converter name; null
/// gives back ICU's default converter, which is UTF-8 on Linux. Set once at
/// start-up, before any conversion; a host that stands in for a Windows
/// system with another ANSI code page sets that one.
void ctw_set_system_code_page(const char* name);

/// The transfer encoding in which text leaves and enters the process in
/// legacy mode: EUC-JP while the current language is Japanese (1), else the
/// system code page (code page 0). Towards the transfer encoding a
/// character that does not convert becomes a blank; towards wide text the
/// bytes of a character that does not convert are skipped. Both give the
/// length of the whole result without its terminator and write it,
/// terminated, only when it is shorter than capacity (a null destination
/// only counts); -1 for a null source or when the system code page has no
/// converter. length -1 reads the transfer text to its terminator.
int btk_wide_to_transfer_text(char* dst, int capacity, const WCHAR* src);
int btk_transfer_text_to_wide(const char* src, int length, WCHAR* dst, int capacity);

/// Case of native text: mode 1 upper, anything else lower.
void ConvertCase_BothEncodings(const char* src, char* dst, int mode);
void str_to_upper(const char* src, char* dst);
void str_to_lower(const char* src, char* dst);
int wstr_to_upper(const WCHAR* src, WCHAR* dst);
int wstr_to_lower(const WCHAR* src, WCHAR* dst);
/// At most 63 characters and the terminator.
void wstr_to_lower_64(const WCHAR* src, WCHAR* dst);
WCHAR wchar_to_upper(WCHAR c);
WCHAR wchar_to_lower(WCHAR c);
/// Decides the Latin-1 case ranges (first call); 1 when they apply.
int lang_case_ranges_init();
