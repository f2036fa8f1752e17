// The older layer's string toolbox: duplication, splitting, the wide
// counterparts of the C library's string functions (16-bit units compared
// as unsigned values), case-insensitive comparison, short conversions into
// static buffers, formatted reading, wide lines from files, a token reader
// that understands quotes and a wildcard test. Failures are null pointers or
// small numbers.
#pragma once

#include <cstdarg>

#include "plat/types.h"

struct memmgr_arena;
struct Zfa;

/// Size in characters of the static conversion results.
constexpr int STR_LEN = 260;

// ---- duplication (memory manager unless an arena is given) ------------------

char* str_dup(const char* text);
char* str_dup_in(memmgr_arena* arena, const char* text);
WCHAR* wstr_dup(const WCHAR* text);
/// Null for null or size below 1; at most size - 1 units and a terminator.
char* str_ndup(const char* text, int size);
WCHAR* wstr_ndup(const WCHAR* text, int size);

// ---- splitting --------------------------------------------------------------

/// Fields between separators (a trailing separator ends the last field);
/// an empty text has one empty field, a null text none (and no array).
/// The array and one copy of the text come from the memory manager (or the
/// arena); element 0 points at the copy. Returns the field count.
int str_split(const char* text, char separator, char*** fields);
int str_split_in(memmgr_arena* arena, const char* text, char separator, char*** fields);
int wstr_split(const WCHAR* text, WCHAR separator, WCHAR*** fields);
int wstr_count_fields(const WCHAR* text, WCHAR separator);
/// Frees what wstr_split made and clears the pointer; null is ignored.
void wstr_split_free(WCHAR*** fields);

// ---- wide primitives --------------------------------------------------------

int wstrlen(const WCHAR* text);
WCHAR* wstrcpy(WCHAR* dst, const WCHAR* src);
WCHAR* wstrcat(WCHAR* dst, const WCHAR* src);
int wstrcmp(const WCHAR* a, const WCHAR* b);
/// First / last occurrence; 0 finds the terminator.
WCHAR* wstrchr(const WCHAR* text, WCHAR c);
WCHAR* wstrrchr(const WCHAR* text, WCHAR c);
int wstrncmp(const WCHAR* a, const WCHAR* b, int n);
/// At most n units, the rest of the n filled with zeros.
WCHAR* wstrncpy(WCHAR* dst, const WCHAR* src, int n);
/// Appends at most n units and terminates; nothing for n 0.
WCHAR* wstrncat(WCHAR* dst, const WCHAR* src, int n);
/// Index of the first occurrence, -1 when none; an empty pattern gives the
/// text's length.
int wstr_index_of(const WCHAR* text, const WCHAR* pattern);
/// The number (base 10) at the start of the text.
long wstr_to_int(const WCHAR* text);
/// Compares wide text with native text.
int wstr_cmp_str(const WCHAR* a, const char* b);
/// Case ignored as wchar_to_upper knows it.
int wstr_icmp(const WCHAR* a, const WCHAR* b);
int wstr_nicmp(const WCHAR* a, const WCHAR* b, int n);

// ---- static conversions (not for two threads at once) -----------------------

/// Native text in one static buffer, overwritten by the next call.
char* str_ret(const WCHAR* text);
/// Wide text in one of four buffers used in turn.
WCHAR* wstr_ret(const char* text);

// ---- other helpers ----------------------------------------------------------

int str_sscanf(const char* text, const char* format, ...);
int str_vsscanf(const char* text, const char* format, va_list args);
int wstr_sscanf(const WCHAR* text, const char* format, ...);
/// -1: the end-of-stream default of stream buffers.
int btk_eof();
/// One line of at most size - 1 wide characters from a file object, its
/// '\n' kept; null at the end of the file or on failure.
WCHAR* zfa_fgetws(WCHAR* dst, int size, Zfa* file);
/// One token: 0, 1 (cut to the destination; the cursor stays), 11 (a quote
/// left open), 92 (bad arguments). The cursor moves to the delimiter that
/// ended the token, or becomes null at the end of the text.
int wstr_next_token(const WCHAR** cursor, const WCHAR* delimiters, int size, WCHAR* dst);
/// 1 when '*', '?', '[' or '{' occurs unescaped by a backslash.
int wstr_has_wildcard(const WCHAR* text);
void swap_ptr(void** a, void** b);
void* btk_return_self(void* value);
