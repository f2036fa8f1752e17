// The public conversion functions: each picks an engine, an encoding-table
// row and a segment converter and passes the caller's arguments through.
#include "intl/conv.h"
#include "intl/cpengine.h"
#include "intl/encconv.h"
#include "intl/utf8.h"
#include "intl_rt.h"
#include "lang_internal.h"

using intl::g_encodings;

namespace {

int euro_of(int row) { return g_encodings[row].euro_byte; }
int euro_alt_of(int row) { return g_encodings[row].multibyte ? 0 : 0xA4; }

bool unicode_locale() { return intl::g_locale.is_unicode_locale; }

void clear(int* lossy) {
  if (lossy) *lossy = 0;
}

// A selector that names no row: nothing converted.
template <class D>
int bad_row(D* dst, int capacity, int* used) {
  if (used) *used = 0;
  if (dst && capacity > 0) dst[0] = 0;
  return BTK_E_INVALID_ARG;
}

int decode_wide(WCHAR* dst, int capacity, int* used, const char* src, int src_len, int sel) {
  const int row = btk_encoding_row(sel);
  if (row < 0) return bad_row(dst, capacity, used);
  btkCvtIcuDecoder seg(row);
  return btk_cvt_encoding_to_wide(dst, capacity, used, src, src_len, &seg, euro_of(row),
                                  euro_alt_of(row));
}

int decode_wide_alloc(WCHAR** out, int* len, const char* src, int src_len, int sel) {
  const int row = btk_encoding_row(sel);
  if (row < 0) {
    if (len) *len = 0;
    if (out) *out = nullptr;
    return BTK_E_INVALID_ARG;
  }
  btkCvtIcuDecoder seg(row);
  return btk_cvt_encoding_to_wide_alloc(out, len, src, src_len, &seg, euro_of(row),
                                        euro_alt_of(row));
}

int decode_native(char* dst, int capacity, int* used, const char* src, int src_len, int sel) {
  const int row = btk_encoding_row(sel);
  if (row < 0) return bad_row(dst, capacity, used);
  btkCvtIcuDecoder seg(row);
  return btk_cvt_encoding_to_utf8(dst, capacity, used, src, src_len, &seg, euro_of(row),
                                  euro_alt_of(row));
}

int encode_wide(char* dst, int capacity, int* used, int sel, const WCHAR* src, int src_len,
                int subst, int* lossy) {
  clear(lossy);
  const int row = btk_encoding_row(sel);
  if (row < 0) return bad_row(dst, capacity, used);
  btkCvtIcuEncoder seg(row, subst, lossy);
  return btk_cvt_wide_to_encoding(dst, capacity, used, src, src_len, &seg, 0);
}

int encode_native(char* dst, int capacity, int* used, int sel, const char* src, int src_len,
                  int subst, int* lossy) {
  clear(lossy);
  const int row = btk_encoding_row(sel);
  if (row < 0) return bad_row(dst, capacity, used);
  btkCvtIcuEncoder seg(row, subst, lossy);
  return btk_cvt_utf8_to_encoding(dst, capacity, used, src, src_len, &seg, 0);
}

}  // namespace

// ---- towards Unicode --------------------------------------------------------

int btk_legacy_to_wide(WCHAR* dst, int capacity, int* used, const char* src, int src_len) {
  return decode_wide(dst, capacity, used, src, src_len, BTK_ROW_LEGACY);
}

int btk_legacy_to_wide_alloc(WCHAR** out, int* len, const char* src, int src_len) {
  return decode_wide_alloc(out, len, src, src_len, BTK_ROW_LEGACY);
}

int btk_legacy_to_native(char* dst, int capacity, int* used, const char* src, int src_len) {
  return decode_native(dst, capacity, used, src, src_len, BTK_ROW_LEGACY);
}

int btk_encoding_to_wide(WCHAR* dst, int capacity, int* used, const char* src, int src_len,
                         int row) {
  return decode_wide(dst, capacity, used, src, src_len, row);
}

int btk_encoding_to_wide_alloc(WCHAR** out, int* len, const char* src, int src_len, int row) {
  return decode_wide_alloc(out, len, src, src_len, row);
}

int btk_encoding_to_native(char* dst, int capacity, int* used, const char* src, int src_len,
                           int row) {
  return decode_native(dst, capacity, used, src, src_len, row);
}

int btk_codepage_to_wide(WCHAR* dst, int capacity, int* used, const char* src, int src_len) {
  if (unicode_locale()) return btk_native_to_wide(dst, capacity, used, src, src_len);
  return decode_wide(dst, capacity, used, src, src_len, BTK_ROW_NATIVE);
}

int btk_codepage_to_native(char* dst, int capacity, int* used, const char* src, int src_len) {
  if (unicode_locale()) return btk_native_copy_buf(dst, capacity, used, src, src_len);
  return decode_native(dst, capacity, used, src, src_len, BTK_ROW_NATIVE);
}

int btk_codepage_to_native_alloc(char** out, int* len, const char* src, int src_len) {
  if (unicode_locale()) return btk_native_copy_alloc(out, len, src, src_len);
  btkCvtIcuDecoder seg(0);
  return btk_cvt_encoding_to_utf8_alloc(out, len, src, src_len, &seg, euro_of(0), euro_alt_of(0));
}

// ---- towards an encoding ----------------------------------------------------

int btk_wide_to_legacy(char* dst, int capacity, int* used, const WCHAR* src, int src_len,
                       int subst, int* lossy) {
  return encode_wide(dst, capacity, used, BTK_ROW_LEGACY, src, src_len, subst, lossy);
}

int btk_wide_to_encoding(char* dst, int capacity, int* used, int row, const WCHAR* src,
                         int src_len, int subst, int* lossy) {
  return encode_wide(dst, capacity, used, row, src, src_len, subst, lossy);
}

int btk_wide_to_codepage(char* dst, int capacity, int* used, const WCHAR* src, int src_len,
                         int subst, int* lossy) {
  if (unicode_locale()) {
    clear(lossy);
    return btk_wide_to_native(dst, capacity, used, src, src_len);
  }
  return encode_wide(dst, capacity, used, BTK_ROW_NATIVE, src, src_len, subst, lossy);
}

int btk_native_to_legacy(char* dst, int capacity, int* used, const char* src, int src_len,
                         int subst, int* lossy) {
  return encode_native(dst, capacity, used, BTK_ROW_LEGACY, src, src_len, subst, lossy);
}

int btk_native_to_encoding(char* dst, int capacity, int* used, int row, const char* src,
                           int src_len, int subst, int* lossy) {
  return encode_native(dst, capacity, used, row, src, src_len, subst, lossy);
}

int btk_native_to_codepage(char* dst, int capacity, int* used, const char* src, int src_len,
                           int subst, int* lossy) {
  if (unicode_locale()) {
    clear(lossy);
    return btk_native_copy_buf(dst, capacity, used, src, src_len);
  }
  return encode_native(dst, capacity, used, BTK_ROW_NATIVE, src, src_len, subst, lossy);
}

// ---- case -------------------------------------------------------------------

int btk_wide_to_lower(WCHAR* dst, int capacity, int* used, const WCHAR* src, int src_len) {
  return btk_cvt_wide_to_lower(dst, capacity, used, src, src_len, 0);
}
int btk_wide_to_upper(WCHAR* dst, int capacity, int* used, const WCHAR* src, int src_len) {
  return btk_cvt_wide_to_upper(dst, capacity, used, src, src_len, 0);
}
int btk_wide_to_lower_alloc(WCHAR** out, int* len, const WCHAR* src, int src_len) {
  return btk_cvt_wide_to_lower_alloc(out, len, src, src_len);
}
int btk_wide_to_upper_alloc(WCHAR** out, int* len, const WCHAR* src, int src_len) {
  return btk_cvt_wide_to_upper_alloc(out, len, src, src_len);
}
int btk_native_to_lower(char* dst, int capacity, int* used, const char* src, int src_len) {
  return btk_cvt_utf8_to_lower(dst, capacity, used, src, src_len, 0);
}
int btk_native_to_upper(char* dst, int capacity, int* used, const char* src, int src_len) {
  return btk_cvt_utf8_to_upper(dst, capacity, used, src, src_len, 0);
}
int btk_native_to_lower_alloc(char** out, int* len, const char* src, int src_len) {
  return btk_cvt_utf8_to_lower_alloc(out, len, src, src_len);
}
int btk_native_to_upper_alloc(char** out, int* len, const char* src, int src_len) {
  return btk_cvt_utf8_to_upper_alloc(out, len, src, src_len);
}

// ---- legacy wide text -------------------------------------------------------

int btk_unicode_to_legacy_wide(WCHAR* dst, int capacity, int* used, const WCHAR* src,
                               int src_len, int subst, int* lossy) {
  clear(lossy);
  btkCvtLegacyEncoder seg(subst, lossy);
  return btk_cvt_wide_to_legacy_wide(dst, capacity, used, src, src_len, &seg, 0);
}

int btk_native_to_legacy_wide(WCHAR* dst, int capacity, int* used, const char* src, int src_len,
                              int subst, int* lossy) {
  clear(lossy);
  btkCvtLegacyEncoder seg(subst, lossy);
  return btk_cvt_utf8_to_legacy_wide(dst, capacity, used, src, src_len, &seg, 0);
}

int btk_native_to_legacy_wide_alloc(WCHAR** out, int* len, const char* src, int src_len,
                                    int subst, int* lossy) {
  clear(lossy);
  btkCvtLegacyEncoder seg(subst, lossy);
  return btk_cvt_utf8_to_legacy_wide_alloc(out, len, src, src_len, &seg);
}

int btk_legacy_wide_to_unicode(WCHAR* dst, int capacity, int* used, const WCHAR* src,
                               int src_len) {
  btkCvtLegacyDecoder seg;
  return btk_cvt_legacy_wide_to_wide(dst, capacity, used, src, src_len, &seg);
}

int btk_legacy_wide_to_wide_alloc(WCHAR** out, int* len, const WCHAR* src, int src_len) {
  btkCvtLegacyDecoder seg;
  return btk_cvt_legacy_wide_to_wide_alloc(out, len, src, src_len, &seg);
}

int btk_legacy_wide_to_utf8(char* dst, int capacity, int* used, const WCHAR* src, int src_len) {
  btkCvtLegacyDecoder seg;
  return btk_cvt_legacy_wide_to_utf8(dst, capacity, used, src, src_len, &seg);
}

// ---- the Legacy-mode table forms --------------------------------------------

int btk_table_native_to_wide(WCHAR* dst, int capacity, int* used, const char* src, int src_len) {
  btkCvtTableCodec seg;
  return btk_cvt_native_to_wide_table(dst, capacity, used, src, src_len, &seg, 0);
}

int btk_table_native_to_wide_flags(WCHAR* dst, int capacity, int* used, const char* src,
                                   int src_len, int flags) {
  btkCvtTableCodec seg;
  return btk_cvt_native_to_wide_table(dst, capacity, used, src, src_len, &seg, flags);
}

int btk_table_native_to_wide_alloc(WCHAR** out, int* len, const char* src, int src_len) {
  btkCvtTableCodec seg;
  return btk_cvt_native_to_wide_table_alloc(out, len, src, src_len, &seg);
}

int btk_table_wide_to_native(char* dst, int capacity, int* used, const WCHAR* src, int src_len) {
  btkCvtTableCodec seg;
  return btk_cvt_wide_to_native_table(dst, capacity, used, src, src_len, &seg, 0);
}

int btk_table_wide_to_native_flags(char* dst, int capacity, int* used, const WCHAR* src,
                                   int src_len, int flags) {
  btkCvtTableCodec seg;
  return btk_cvt_wide_to_native_table(dst, capacity, used, src, src_len, &seg, flags);
}

int btk_table_wide_to_native_alloc(char** out, int* len, const WCHAR* src, int src_len) {
  btkCvtTableCodec seg;
  return btk_cvt_wide_to_native_table_alloc(out, len, src, src_len, &seg);
}
