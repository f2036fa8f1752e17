// What the printing, scanning and stream code takes from the rest of the
// run time: the character group of the wrapper table (multibyte and wide
// conversions, white space), the conversion table's wide-to-native
// converters, the memory manager and the fatal stop.
//
// The engines call these and nothing else. The text calls go through the
// wrapper table's slots, so they follow whatever is in force: the C
// library's functions of the current locale at first, the text layer's
// native-text functions (UTF-8 with its escapes kept) once it has installed
// its override record. Wide text in narrow output goes through the
// conversion table's entries that its owner hands over
// (btk_print_set_conv_entries); until then a converter over btk_wcstombs
// stands in for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cwchar>

namespace rtlcall {

// Memory manager: btk_getmem_nonzero, relocmem, freemem.
void* alloc(std::size_t size);
void* realloc(void* block, std::size_t size);
void free(void* block);

// Fatal stop: returns only when an abort hook cancels it.
void abort(const char* message, const char* function, const char* file, int line);

/// Restartable multibyte decoding state, as btk_mbrtowc keeps it; starts
/// zeroed.
using mbstate = std::mbstate_t;

constexpr char16_t kWeof = 0xFFFF;

// btk_mbtowc: 0 for a null or empty text, else the length of the character
// at s, or -1 with errno set.
int mbtowc(char16_t* out, const char* s, std::size_t n);
// btk_mblen: 0 for a null text, n = 0 or a terminator; else the length of
// the valid character at s, or -1.
int mblen(const char* s, std::size_t n);
// btk_mbrtowc: bytes consumed, 0 for the terminator, (size_t)-2 while a
// character is incomplete, (size_t)-1 for an invalid sequence.
std::size_t mbrtowc(char16_t* out, const char* s, std::size_t n, mbstate* state);
// btk_wctomb into out (room for 4 bytes): bytes written, or -1.
int wctomb(char* out, char16_t unit);
// btk_btowc: the wide form of a single-byte character, or kWeof.
char16_t btowc(int c);
// btk_iswspace.
bool iswspace(char16_t c);
// btk_mbstowcs / btk_wcstombs, with the C library's contracts; -1 for text
// that does not convert.
std::ptrdiff_t mbstowcs(char16_t* dst, const char* src, std::size_t n);
std::ptrdiff_t wcstombs(char* dst, const char16_t* src, std::size_t n);

// Conversion table: wide to native into a buffer (entry 5) and allocated
// (entry 8); a source length of -1 reads up to the terminator. Return a
// base-toolkit status.
int wide_to_native_buf(char* dst, int capacity, int* used, const char16_t* src, int src_len);
int wide_to_native_alloc(char** out, int* length, const char16_t* src, int src_len);

}  // namespace rtlcall
