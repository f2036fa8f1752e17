// Native character tables: for a native encoding that is not UTF-8, every
// character of the native repertoire by its bytes, by the 16-bit wide value
// the C library's mbtowc gives for them, and by its Unicode code point. The
// table codecs and the legacy wide converters search them, so their results
// agree with the C library while the true code point stays known.
//
// When the C library's locale does not use the native encoding (the native
// encoding was forced, or no locale of it is installed), the C library's
// view is taken from the native converter: the wide value of a character is
// the UTF-16 unit ICU gives for its bytes, as the Windows run time's code
// page tables give it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "intl/segconv.h"

/// A character by its bytes: the wide value and one to four bytes,
/// zero-padded.
struct btk_byte_entry {
  uint16_t wide;
  uint8_t bytes[4];
};

/// A character by its code point: the wide value and the code point.
struct btk_cp_entry {
  uint16_t wide;
  int32_t cp;
};

/// The tables (process-wide, read-only once built). Absent tables are null
/// with a count of 0.
struct btk_native_tables {
  btk_byte_entry* bytes_by_wide;   // sorted by wide value
  btk_byte_entry* bytes_by_bytes;  // sorted by the bytes, compared as signed bytes
  int byte_count;
  btk_cp_entry* cp_by_wide;  // sorted by wide value
  btk_cp_entry* cp_by_cp;    // sorted by code point
  int cp_count;
  uint8_t euro_byte;  // the native byte for U+20AC
  uint16_t wide_a4;   // the C library's wide value of the byte 0xA4
  bool multibyte;
};

extern btk_native_tables btk_ntables;

/// Builds the tables for the native encoding (encoding row 0) of the locale
/// set-up, with the second pass from the legacy encoding where the current
/// language asks for it; fills the set-up's multibyte flag, euro results and
/// report counters. Tables built before are freed first.
void i18n_native_tables_build();
/// Frees the tables (module shut-down).
void i18n_native_tables_free();

/// The C library's multibyte view, replaceable for tests: mbtowc gives the
/// bytes used (or -1) and the wide value; wctomb the bytes written (or -1).
struct btk_native_clib {
  int (*mbtowc)(char16_t* out, const char* s, size_t n, void* ctx);
  int (*wctomb)(char* out, char16_t wc, void* ctx);
  void* ctx;
};
/// Null returns to the default view.
void i18n_native_tables_set_clib(const btk_native_clib* view);

// ---- table-driven steps, wide values to native bytes ------------------------
// Each advances *out and *in; the result is the byte count of the last
// character (0 for empty input), BTK_CVT_FULL or BTK_CVT_INVALID.

/// A character that does not fit is written as far as it goes (full).
int i18n_table_wide_to_bytes(uint8_t** out, const uint8_t* out_end, const char16_t** in,
                             const char16_t* in_end, const btk_byte_entry* table, int count);
/// A character that does not fit is not written at all.
int i18n_table_wide_to_bytes_whole(uint8_t** out, const uint8_t* out_end, const char16_t** in,
                                   const char16_t* in_end, const btk_byte_entry* table,
                                   int count);
/// Adds the byte length of the input to *total.
int i18n_table_wide_length(size_t* total, const char16_t** in, const char16_t* in_end,
                           const btk_byte_entry* table, int count);
/// Into an accumulator; BTK_CVT_NOMEM when no chunk can be had.
int i18n_table_wide_to_bytes_grow(btkCvtAccumulator<uint8_t>& acc, const char16_t** in,
                                  const char16_t* in_end, const btk_byte_entry* table,
                                  int count);

/// Binary searches: the entry, or null.
const btk_byte_entry* btk_table_find_wide(const btk_byte_entry* table, int count, uint16_t wide);
const btk_cp_entry* btk_table_find_cp_by_wide(const btk_cp_entry* table, int count,
                                              uint16_t wide);
const btk_cp_entry* btk_table_find_cp(const btk_cp_entry* table, int count, int32_t cp);
