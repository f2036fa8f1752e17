// Wide text as Unicode, and native text to wide text with substitution.
#include "intl/wideconv.h"

#include <unicode/utf16.h>

#include <cstring>

#include "intl/encconv.h"
#include "rtlcore/status.h"

namespace {

size_t source_units(const WCHAR* src, int src_len) {
  size_t n = 0;
  while ((src_len < 0 || n < static_cast<size_t>(src_len)) && src[n] != 0) ++n;
  return n;
}

// Copies UTF-16, handing each lone surrogate to the substitute (0 refuses).
int copy_checked(WCHAR* dst, int capacity, int* used, const WCHAR* src, int src_len, int subst,
                 int* lossy) {
  if (used != nullptr) *used = 0;
  if (lossy != nullptr) *lossy = 0;
  if (src == nullptr) return BTK_E_INVALID_ARG;
  const size_t n = source_units(src, src_len);
  if (dst != nullptr && capacity <= 0) return n > 0 ? BTK_E_INVALID_ARG : BTK_E_BUFFER_OVERFLOW;
  size_t w = 0;
  auto put = [&](WCHAR u) {
    if (dst != nullptr && w + 1 >= static_cast<size_t>(capacity)) return false;
    if (dst != nullptr) dst[w] = u;
    ++w;
    return true;
  };
  int status = 0;
  for (size_t i = 0; i < n && status == 0; ++i) {
    const WCHAR u = src[i];
    if (U16_IS_LEAD(u) && i + 1 < n && U16_IS_TRAIL(src[i + 1])) {
      // A pair is written whole or not at all.
      if (dst != nullptr && w + 2 >= static_cast<size_t>(capacity)) {
        status = BTK_E_BUFFER_OVERFLOW;
        break;
      }
      put(u);
      put(src[++i]);
      continue;
    }
    if (U16_IS_SURROGATE(u)) {
      if (subst == 0) {
        status = BTK_E_INVALID_CHAR_SEQUENCE;
        break;
      }
      if (lossy != nullptr) *lossy = 1;
      if (!put(static_cast<WCHAR>(subst))) status = BTK_E_BUFFER_OVERFLOW;
      continue;
    }
    if (!put(u)) status = BTK_E_BUFFER_OVERFLOW;
  }
  if (dst != nullptr) dst[w] = 0;
  if (used != nullptr) *used = static_cast<int>(w);
  return status;
}

}  // namespace

int btk_wide_to_unicode(WCHAR* dst, int capacity, int* used, const WCHAR* src, int src_len,
                        int subst, int* lossy) {
  return copy_checked(dst, capacity, used, src, src_len, subst, lossy);
}

int btk_unicode_to_wide(WCHAR* dst, int capacity, int* used, const WCHAR* src, int src_len) {
  return copy_checked(dst, capacity, used, src, src_len, 0, nullptr);
}

int btk_narrow_to_wide_lossy(WCHAR* dst, int capacity, int* used, const char* src, int src_len,
                             int subst, int* lossy) {
  if (used != nullptr) *used = 0;
  if (lossy != nullptr) *lossy = 0;
  if (src == nullptr) return BTK_E_INVALID_ARG;
  const size_t n = src_len < 0 ? std::strlen(src) : strnlen(src, static_cast<size_t>(src_len));
  if (dst != nullptr && capacity <= 0) return n > 0 ? BTK_E_INVALID_ARG : BTK_E_BUFFER_OVERFLOW;
  const int row = btk_encoding_row(BTK_ROW_NATIVE_TEXT);
  if (row < 0) return BTK_E_INVALID_ARG;
  UErrorCode e = U_ZERO_ERROR;
  UConverter* cnv = btk_converter_open(row, &e);
  if (cnv == nullptr) return btk_status_of_icu_error(e);
  int32_t lost = 0;
  const btk_to_u_context context{subst == 0 ? BTK_SUBST_FFFD : subst, 0, 1, &lost};
  ucnv_setToUCallBack(cnv, btk_cb_to_u_substitute_unit, &context, nullptr, nullptr, &e);
  const int32_t k = ucnv_toUChars(cnv, dst, dst != nullptr ? capacity : 0, src,
                                  static_cast<int32_t>(n), &e);
  btk_converter_release(cnv, row);
  if (lossy != nullptr) *lossy = lost != 0 ? 1 : 0;
  if (dst == nullptr && e == U_BUFFER_OVERFLOW_ERROR) e = U_ZERO_ERROR;
  // The terminator needs room of its own.
  if (dst != nullptr && (e == U_BUFFER_OVERFLOW_ERROR || e == U_STRING_NOT_TERMINATED_WARNING)) {
    dst[capacity - 1] = 0;
    if (used != nullptr) *used = capacity - 1;
    return BTK_E_BUFFER_OVERFLOW;
  }
  if (U_FAILURE(e)) return btk_status_of_icu_error(e);
  if (used != nullptr) *used = k;
  return 0;
}
