// The conversion engines: one scanning routine that walks a source, copies
// plain ASCII straight through, lifts out the two escapes of native text
// (0x01 ... 0x02, and "=%%%" triples "%=" towards Unicode) and the euro byte,
// and hands every other run of text to a segment converter.
//
// Fixed forms: (destination or null, capacity, used length out or null,
// source, source length, segment converter[, euro bytes | flags]). A null
// destination only counts. Flags: BTK_CONV_FULL_LENGTH (1) makes the used
// length of an overflowing call the length the whole conversion needs;
// BTK_CONV_NO_TERMINATOR (2) writes no terminator and may fill the whole
// capacity. Allocating forms: (result out, length out, source, source
// length, segment converter[, euro bytes]); a null result pointer only
// counts; the result comes from the memory manager.
//
// The ICU decoders take the row's euro byte and the byte that also stands
// for U+20AC (0xA4 for single-byte rows, else 0). The case mappers map with
// the current language; they are what the module record publishes.
#pragma once

#include <cstddef>

#include "intl/segconv.h"
#include "plat/types.h"

// ---- encoding bytes to Unicode (escapes A and B, the euro rule) -------------

int btk_cvt_encoding_to_wide(WCHAR* dst, int capacity, int* used, const char* src, int src_len,
                             btkCvtIcuDecoder* seg, int euro, int euro_alt);
int btk_cvt_encoding_to_wide_alloc(WCHAR** out, int* len, const char* src, int src_len,
                                   btkCvtIcuDecoder* seg, int euro, int euro_alt);
int btk_cvt_encoding_to_utf8(char* dst, int capacity, int* used, const char* src, int src_len,
                             btkCvtIcuDecoder* seg, int euro, int euro_alt);
int btk_cvt_encoding_to_utf8_alloc(char** out, int* len, const char* src, int src_len,
                                   btkCvtIcuDecoder* seg, int euro, int euro_alt);

// ---- Unicode to encoding bytes (escape A) -----------------------------------

int btk_cvt_wide_to_encoding(char* dst, int capacity, int* used, const WCHAR* src, int src_len,
                             btkCvtIcuEncoder* seg, int flags);
int btk_cvt_utf8_to_encoding(char* dst, int capacity, int* used, const char* src, int src_len,
                             btkCvtIcuEncoder* seg, int flags);

// ---- legacy wide text and Unicode -------------------------------------------

int btk_cvt_legacy_wide_to_wide(WCHAR* dst, int capacity, int* used, const WCHAR* src,
                                int src_len, btkCvtLegacyDecoder* seg);
int btk_cvt_legacy_wide_to_wide_alloc(WCHAR** out, int* len, const WCHAR* src, int src_len,
                                      btkCvtLegacyDecoder* seg);
int btk_cvt_legacy_wide_to_utf8(char* dst, int capacity, int* used, const WCHAR* src,
                                int src_len, btkCvtLegacyDecoder* seg);
int btk_cvt_wide_to_legacy_wide(WCHAR* dst, int capacity, int* used, const WCHAR* src,
                                int src_len, btkCvtLegacyEncoder* seg, int flags);
int btk_cvt_utf8_to_legacy_wide(WCHAR* dst, int capacity, int* used, const char* src,
                                int src_len, btkCvtLegacyEncoder* seg, int flags);
int btk_cvt_utf8_to_legacy_wide_alloc(WCHAR** out, int* len, const char* src, int src_len,
                                      btkCvtLegacyEncoder* seg);

// ---- native code-page bytes and wide values through the tables --------------

int btk_cvt_native_to_wide_table(WCHAR* dst, int capacity, int* used, const char* src,
                                 int src_len, btkCvtTableCodec* seg, int flags);
int btk_cvt_native_to_wide_table_alloc(WCHAR** out, int* len, const char* src, int src_len,
                                       btkCvtTableCodec* seg);
int btk_cvt_wide_to_native_table(char* dst, int capacity, int* used, const WCHAR* src,
                                 int src_len, btkCvtTableCodec* seg, int flags);
int btk_cvt_wide_to_native_table_alloc(char** out, int* len, const WCHAR* src, int src_len,
                                       btkCvtTableCodec* seg);
/// The C library's mbstowcs and wcstombs contracts over the tables: units
/// (bytes) written without the terminator, the count when the destination
/// filled up, the length needed for a null destination, -1 with errno
/// EILSEQ for an invalid character.
size_t btk_mbstowcs_table(WCHAR* dst, const char* src, size_t count);
size_t btk_wcstombs_table(char* dst, const WCHAR* src, size_t count);

// ---- case mapping (UTF-8 native text and wide text) -------------------------

int btk_cvt_utf8_to_lower(char* dst, int capacity, int* used, const char* src, int src_len,
                          int flags);
int btk_cvt_utf8_to_upper(char* dst, int capacity, int* used, const char* src, int src_len,
                          int flags);
int btk_cvt_utf8_to_lower_alloc(char** out, int* len, const char* src, int src_len);
int btk_cvt_utf8_to_upper_alloc(char** out, int* len, const char* src, int src_len);
int btk_cvt_wide_to_lower(WCHAR* dst, int capacity, int* used, const WCHAR* src, int src_len,
                          int flags);
int btk_cvt_wide_to_upper(WCHAR* dst, int capacity, int* used, const WCHAR* src, int src_len,
                          int flags);
int btk_cvt_wide_to_lower_alloc(WCHAR** out, int* len, const WCHAR* src, int src_len);
int btk_cvt_wide_to_upper_alloc(WCHAR** out, int* len, const WCHAR* src, int src_len);
