// UTF-8 native text and 16-bit wide text: the converters of the Unicode
// running mode, the C-library multibyte and narrow string forms that the
// override record puts in place, the case-context iterator and the
// byte-order marks.
//
// Native text here is UTF-8 (strict: no overlongs, no surrogates, nothing
// above U+10FFFF) in which a byte 0x01 may open an escape of at most 17
// characters (0x20-0x7F, or the C1 controls U+0080-U+009F) closed by 0x02;
// escapes cross every conversion unchanged.
//
// Buffer converters: (destination or null, capacity, used length out or
// null, source, source length) -> status. A source length of -1 (or
// 0x7fffffff) reads to the terminator; any length stops at a terminator.
// Statuses: 0, BTK_E_INVALID_ARG (35, capacity 0 with a non-empty source),
// BTK_E_BUFFER_OVERFLOW (68), BTK_E_NO_MEMORY (112),
// BTK_E_INVALID_CHAR_SEQUENCE (368).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cwchar>

#include "plat/types.h"

/// Flag bits of the converters with a flags word.
constexpr int BTK_CONV_FULL_LENGTH = 1;    // used length = whole length needed on overflow
constexpr int BTK_CONV_NO_TERMINATOR = 2;  // fill the whole capacity, write no terminator
constexpr int BTK_CONV_C1_SINGLE_BYTE = 0x40000000;  // escapes carry C1 as bytes 0x80-0x9F

// ---- buffer and allocating converters ---------------------------------------

int btk_native_to_wide(WCHAR* dst, int capacity, int* used, const char* src, int src_len);
int btk_wide_to_native(char* dst, int capacity, int* used, const WCHAR* src, int src_len);
int btk_native_to_wide_flags(WCHAR* dst, int capacity, int* used, const char* src, int src_len,
                             int flags);
int btk_wide_to_native_flags(char* dst, int capacity, int* used, const WCHAR* src, int src_len,
                             int flags);

/// Allocated forms (memory manager). A null out pointer only counts.
int btk_utf8_to_wide_alloc(WCHAR** out, int* len, const char* src, int src_len);
int btk_utf8_to_wide_alloc_flags(WCHAR** out, int* len, const char* src, int src_len, int flags);
int btk_wide_to_utf8_alloc(char** out, int* len, const WCHAR* src, int src_len);

/// Null for a null source; otherwise a new text (memory manager), or null
/// with errno ENOMEM or EILSEQ.
WCHAR* btk_native_to_wide_dup(const char* src);
char* btk_wide_to_native_dup(const WCHAR* src);

// ---- C-library forms over UTF-8 native text (errno EILSEQ on bad input) -----

size_t btk_utf8_mbstowcs(WCHAR* dst, const char* src, size_t count);
size_t btk_utf8_wcstombs(char* dst, const WCHAR* src, size_t count);
int btk_utf8_mblen(const char* s, size_t n);
int btk_utf8_mbtowc(WCHAR* out, const char* s, size_t n);
/// Restartable decoding; a null state uses one process-wide state.
size_t btk_utf8_mbrtowc(WCHAR* out, const char* s, size_t n, mbstate_t* state);
int btk_utf8_wctomb(char* out, WCHAR unit);
/// The first character of the wide text (a pair counts as one) as UTF-8;
/// bytes written, 0 for null arguments, -1 with errno on a bad pair or too
/// little room. Writes no terminator.
int btk_utf8_char_to_native(char* out, int capacity, const WCHAR* text, int len);
/// Length of the character at s from its lead byte (1 to 4).
size_t btk_utf8_char_length(const char* s);
/// Bytes of the character at s and its code point; 0 for an empty text, -1
/// with errno EILSEQ for an invalid one.
int btk_utf8_decode_char(int32_t* code_point, const char* s);
int btk_utf8_decode_char_n(int32_t* code_point, const char* s, size_t n);
/// Units written (1 or 2), or -1 with errno (EILSEQ for no code point,
/// E2BIG for too little room).
int btk_utf16_from_code_point(WCHAR* buf, int32_t code_point, int capacity);

// ---- narrow string functions over native text -------------------------------

char* btk_utf8_strchr(const char* s, int code_point);
size_t btk_utf8_strcspn(const char* s, const char* set);
size_t btk_utf8_strspn(const char* s, const char* set);
char* btk_utf8_strstr(const char* s, const char* part);
char* btk_utf8_strlwr_ascii(char* s);
char* btk_utf8_strupr_ascii(char* s);
size_t btk_utf8_count_bytes(const char* s, size_t count);
size_t btk_utf8_count_chars(const char* s, size_t byte_limit);
int btk_utf8_stricmp(const char* a, const char* b);
int btk_utf8_strnicmp(const char* a, const char* b, size_t n);
int btk_wcsicmp_fold(const WCHAR* a, const WCHAR* b);
int btk_wcsnicmp_fold(const WCHAR* a, const WCHAR* b, size_t n);
int btk_wcscmp_code_point_order(const WCHAR* a, const WCHAR* b);

// ---- case-context iterator (the layout of ICU's case context) ---------------

struct btk_case_context {
  const void* p;  // UTF-8 text
  int32_t start;  // iteration bounds
  int32_t index;
  int32_t limit;
  int32_t cp_start;  // the current code point, where iteration restarts
  int32_t cp_limit;
  int8_t dir;  // last direction
  int8_t reserved[3];
};

/// Next code point in the given direction (<0 backward from cp_start, >0
/// forward from cp_limit, 0 the last direction), or -1 at the end or on a
/// byte that starts no character.
int32_t btk_utf8_iterator_next(void* context, int8_t dir);

// ---- byte-order marks; types are encoding rows 1-5 --------------------------

constexpr int BTK_BOM_UTF8 = 1;
constexpr int BTK_BOM_UTF16LE = 2;
constexpr int BTK_BOM_UTF16BE = 3;
constexpr int BTK_BOM_UTF32LE = 4;
constexpr int BTK_BOM_UTF32BE = 5;

/// Length of the mark at the start of bytes (0 when none); type receives the
/// mark's type, or 0.
int btk_bom_detect(int* type, const void* bytes, int len);
/// Bytes written, 0 for an unknown type or too little room.
int btk_bom_write(void* buf, int capacity, int type);
