// Buffer, allocating and duplicating converters between UTF-8 native text
// and wide text: the Unicode-mode entries of the conversion table.
#include "intl/utf8.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include "intl_rt.h"
#include "utf8_core.h"

using namespace intl;

namespace {

// The source's length: to the terminator for -1 (or 0x7fffffff), else up to
// the given length or an earlier terminator.
size_t utf8_native_source_length(const char* src, int src_len) {
  if (src_len < 0 || src_len == INT_MAX) return std::strlen(src);
  return native_length(src, static_cast<size_t>(src_len));
}

size_t utf8_wide_source_length(const WCHAR* src, int src_len) {
  if (src_len < 0 || src_len == INT_MAX) return wide_length(src, SIZE_MAX);
  return wide_length(src, static_cast<size_t>(src_len));
}

Fit utf8_fit_of(int flags) {
  if (flags & BTK_CONV_FULL_LENGTH) return Fit::Rollback;
  return (flags & BTK_CONV_NO_TERMINATOR) ? Fit::NoTerm : Fit::Term;
}

// Lengths travel as int; a text whose length does not fit is refused.
bool fits_int(size_t v) { return v <= static_cast<size_t>(INT_MAX); }

constexpr size_t kStackUnits = 512;

}  // namespace

int btk_native_to_wide_flags(WCHAR* dst, int capacity, int* used, const char* src, int src_len,
                             int flags) {
  int ignored;
  if (used == nullptr) used = &ignored;
  *used = 0;
  const bool c1 = (flags & BTK_CONV_C1_SINGLE_BYTE) != 0;
  const size_t n = src ? utf8_native_source_length(src, src_len) : 0;
  if (n == 0) {
    if (dst && capacity > 0 && !(flags & BTK_CONV_NO_TERMINATOR)) dst[0] = 0;
    return BTK_E_OK;
  }
  if (!fits_int(n)) return BTK_E_INVALID_ARG;
  if (dst == nullptr) {
    const Walk w = n2w_count(bytes(src), n, c1);
    *used = static_cast<int>(w.out);
    return to_status(w.status);
  }
  if (capacity <= 0) return BTK_E_INVALID_ARG;
  const bool term = !(flags & BTK_CONV_NO_TERMINATOR);
  const size_t space = static_cast<size_t>(capacity) - (term ? 1 : 0);
  const Walk w = n2w_write(dst, space, bytes(src), n, c1, utf8_fit_of(flags));
  size_t total = w.out;
  int st = w.status;
  if (st == kFull && (flags & BTK_CONV_FULL_LENGTH)) {
    const Walk rest = n2w_count(bytes(src) + w.in, n - w.in, c1);
    total += rest.out;
    if (rest.status == kBad) st = kBad;
  }
  if (term) dst[w.out] = 0;
  *used = static_cast<int>(total);
  return to_status(st);
}

int btk_native_to_wide(WCHAR* dst, int capacity, int* used, const char* src, int src_len) {
  return btk_native_to_wide_flags(dst, capacity, used, src, src_len, 0);
}

int btk_wide_to_native_flags(char* dst, int capacity, int* used, const WCHAR* src, int src_len,
                             int flags) {
  int ignored;
  if (used == nullptr) used = &ignored;
  *used = 0;
  const bool c1 = (flags & BTK_CONV_C1_SINGLE_BYTE) != 0;
  // A bounded source is written without being measured first: the walk
  // stops at a terminator within the bound.
  const bool bounded = src_len >= 0 && src_len != INT_MAX;
  size_t n = 0;
  if (src != nullptr && src_len != 0 && src[0] != 0)
    n = bounded && dst != nullptr ? static_cast<size_t>(src_len) : utf8_wide_source_length(src, src_len);
  if (n == 0) {
    if (dst && capacity > 0 && !(flags & BTK_CONV_NO_TERMINATOR)) dst[0] = 0;
    return BTK_E_OK;
  }
  if (!fits_int(n)) return BTK_E_INVALID_ARG;
  if (dst == nullptr) {
    const Walk w = w2n_count(src, n, c1);
    if (!fits_int(w.out)) return BTK_E_OVERFLOW;
    *used = static_cast<int>(w.out);
    return to_status(w.status);
  }
  if (capacity <= 0) return BTK_E_INVALID_ARG;
  const bool term = !(flags & BTK_CONV_NO_TERMINATOR);
  const size_t space = static_cast<size_t>(capacity) - (term ? 1 : 0);
  uint8_t* d = reinterpret_cast<uint8_t*>(dst);
  const Walk w = w2n_write(d, space, src, n, c1, utf8_fit_of(flags));
  size_t total = w.out;
  int st = w.status;
  if (st == kFull && (flags & BTK_CONV_FULL_LENGTH)) {
    const Walk rest = w2n_count(src + w.in, wide_length(src + w.in, n - w.in), c1);
    total += rest.out;
    if (rest.status == kBad) st = kBad;
  }
  if (term) d[w.out] = 0;
  if (!fits_int(total)) return BTK_E_OVERFLOW;
  *used = static_cast<int>(total);
  return to_status(st);
}

int btk_wide_to_native(char* dst, int capacity, int* used, const WCHAR* src, int src_len) {
  return btk_wide_to_native_flags(dst, capacity, used, src, src_len, 0);
}

// Allocated forms: short texts are converted on the stack and copied into a
// block of their exact size; longer ones are measured first, so the result
// is allocated once and never resized.

int btk_utf8_to_wide_alloc_flags(WCHAR** out, int* len, const char* src, int src_len, int flags) {
  int ignored;
  if (len == nullptr) len = &ignored;
  *len = 0;
  const bool c1 = (flags & BTK_CONV_C1_SINGLE_BYTE) != 0;
  if (out == nullptr) {
    if (src == nullptr) return BTK_E_OK;
    const size_t n = utf8_native_source_length(src, src_len);
    if (!fits_int(n)) return BTK_E_INVALID_ARG;
    const Walk w = n2w_count(bytes(src), n, c1);
    *len = static_cast<int>(w.out);
    return to_status(w.status);
  }
  *out = nullptr;
  if (src == nullptr) return BTK_E_OK;
  const size_t n = utf8_native_source_length(src, src_len);
  if (!fits_int(n)) return BTK_E_INVALID_ARG;
  Walk w;
  WCHAR* result;
  if (n <= kStackUnits) {
    WCHAR buf[kStackUnits];
    w = n2w_write(buf, kStackUnits, bytes(src), n, c1, Fit::NoTerm);
    result = static_cast<WCHAR*>(getmem_null((w.out + 1) * sizeof(WCHAR)));
    if (result) std::memcpy(result, buf, w.out * sizeof(WCHAR));
  } else {
    const Walk count = n2w_count(bytes(src), n, c1);
    result = static_cast<WCHAR*>(getmem_null((count.out + 1) * sizeof(WCHAR)));
    w = result ? n2w_write(result, count.out, bytes(src), n, c1, Fit::NoTerm) : count;
  }
  if (result == nullptr) {
    *out = static_cast<WCHAR*>(getmem_null(sizeof(WCHAR)));
    return BTK_E_NO_MEMORY;
  }
  result[w.out] = 0;
  *out = result;
  *len = static_cast<int>(w.out);
  return to_status(w.status);
}

int btk_utf8_to_wide_alloc(WCHAR** out, int* len, const char* src, int src_len) {
  return btk_utf8_to_wide_alloc_flags(out, len, src, src_len, 0);
}

int btk_wide_to_utf8_alloc(char** out, int* len, const WCHAR* src, int src_len) {
  int ignored;
  if (len == nullptr) len = &ignored;
  *len = 0;
  if (out == nullptr) {
    if (src == nullptr) return BTK_E_OK;
    const size_t n = utf8_wide_source_length(src, src_len);
    const Walk w = w2n_count(src, n, false);
    if (!fits_int(w.out)) return BTK_E_OVERFLOW;
    *len = static_cast<int>(w.out);
    return to_status(w.status);
  }
  *out = nullptr;
  if (src == nullptr) return BTK_E_OK;
  const size_t n = utf8_wide_source_length(src, src_len);
  Walk w;
  uint8_t* result;
  // Three bytes per unit at most (a pair takes four for two units).
  constexpr size_t kStackUnitsW = kStackUnits / 2;
  if (n <= kStackUnitsW) {
    uint8_t buf[kStackUnitsW * 3];
    w = w2n_write(buf, sizeof buf, src, n, false, Fit::NoTerm);
    result = static_cast<uint8_t*>(getmem_null(w.out + 1));
    if (result) std::memcpy(result, buf, w.out);
  } else {
    const Walk count = w2n_count(src, n, false);
    if (!fits_int(count.out)) return BTK_E_OVERFLOW;
    result = static_cast<uint8_t*>(getmem_null(count.out + 1));
    w = result ? w2n_write(result, count.out, src, n, false, Fit::NoTerm) : count;
  }
  if (result == nullptr) {
    *out = static_cast<char*>(getmem_null(1));
    return BTK_E_NO_MEMORY;
  }
  result[w.out] = 0;
  *out = reinterpret_cast<char*>(result);
  *len = static_cast<int>(w.out);
  return to_status(w.status);
}

namespace {

// errno for a failed duplicating conversion.
int errno_of(int status) {
  if (status == BTK_E_NO_MEMORY) return ENOMEM;
  if (status == BTK_E_INVALID_CHAR_SEQUENCE) return EILSEQ;
  return EINVAL;
}

}  // namespace

WCHAR* btk_native_to_wide_dup(const char* src) {
  if (src == nullptr) return nullptr;
  WCHAR* out = nullptr;
  const int st = btk_utf8_to_wide_alloc(&out, nullptr, src, -1);
  if (st == BTK_E_OK) return out;
  freemem(out);
  errno = errno_of(st);
  return nullptr;
}

char* btk_wide_to_native_dup(const WCHAR* src) {
  if (src == nullptr) return nullptr;
  char* out = nullptr;
  const int st = btk_wide_to_utf8_alloc(&out, nullptr, src, -1);
  if (st == BTK_E_OK) return out;
  freemem(out);
  errno = errno_of(st);
  return nullptr;
}
