// Shared by the sources of the older text layer. Private to this folder.
#pragma once

#include <cstddef>

#include "plat/types.h"

/// The user's default language identifier (GetUserDefaultLangID).
unsigned short ctw_user_default_lang_id();

/// Length of a valid escape at s (0x01, at most 17 characters of 0x20 to
/// 0x7F or the C1 controls' bytes, 0x02), or 0 when none starts there.
int ctw_escape_len(const char* s);
int ctw_escape_len_w(const WCHAR* s);

/// Windows code-page conversions (MultiByteToWideChar and
/// WideCharToMultiByte): units or bytes written, including a terminator that
/// src_len covers (-1: through the terminator); 0 with the last error set.
/// Not strict: invalid input and unmappable characters are substituted
/// ('?' towards the code page); strict: they fail the call.
int ctw_mb_to_wide(int code_page, const char* src, int src_len, WCHAR* dst, int dst_size,
                   bool strict);
int ctw_wide_to_mb(int code_page, const WCHAR* src, int src_len, char* dst, int dst_size,
                   bool strict);

/// The same over a whole text of src_len units or bytes (-1: to the
/// terminator, which is not converted), without failing on content: towards
/// the code page a character that does not convert becomes a blank, towards
/// wide text its bytes are skipped. The length of the result; it is written,
/// terminated, only when it is shorter than capacity. -1 when the code page
/// has no converter.
int ctw_wide_to_mb_blank(int code_page, const WCHAR* src, int src_len, char* dst, int capacity);
int ctw_mb_to_wide_skip(int code_page, const char* src, int src_len, WCHAR* dst, int capacity);

/// The sleep of sys_sleep (Sleep); tests replace it.
extern void (*ctw_sleep_ms)(DWORD ms);

/// Forgets what this layer decided about the language, as before its first
/// use: the locale table with the rows of the extension file, the current
/// language with the settings kept for it, the custom locale's kind and the
/// case ranges. For tests that decide it anew in a process they share.
void ctw_forget_language();
/// The case-range part of it (the older conversions' own decisions).
void ctw_forget_case_ranges();

/// 1 in Unicode mode. Takes this layer's one use of the run time first,
/// since the mode is known only once the run time has started.
int ctw_unicode_mode();
