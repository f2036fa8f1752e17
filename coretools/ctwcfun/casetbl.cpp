// The case table and its escape-aware defaults.
#include "ctwcfun/casetbl.h"

#include <cctype>
#include <cstring>
#include <mutex>

#include "ctw_internal.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/modreg.h"
#include "rtlcore/status.h"
#include "rtlcore/wrappers.h"

namespace {

// Starters: the table's one-time start, then the call through the entry.
template <auto Member>
struct Starter;
template <typename R, typename... A, btk_slot<R(A...)> ctw_case_table::*Member>
struct Starter<Member> {
  static R call(A... args) {
    ctw_case_table_start();
    return (ctw_case_tbl.*Member)(args...);
  }
};

template <typename Ch>
size_t length_of(const Ch* src, int src_len) {
  size_t n = 0;
  const size_t limit = src_len < 0 || src_len == 0x7fffffff ? SIZE_MAX : static_cast<size_t>(src_len);
  while (n < limit && src[n] != 0) ++n;
  return n;
}

int escape_at(const char* s, size_t remaining) {
  int n = ctw_escape_len(s);
  return static_cast<size_t>(n) <= remaining ? n : 0;
}
int escape_at(const WCHAR* s, size_t remaining) {
  int n = ctw_escape_len_w(s);
  return static_cast<size_t>(n) <= remaining ? n : 0;
}

// Length of the piece at s that is copied or mapped as one (an escape, a
// multibyte character, or one unit) and whether it is an escape.
size_t piece_len(const char* s, size_t remaining, bool* escape) {
  int e = escape_at(s, remaining);
  *escape = e > 0;
  if (e > 0) return static_cast<size_t>(e);
  int n = btk_mblen(s, remaining);
  return n > 1 && static_cast<size_t>(n) <= remaining ? static_cast<size_t>(n) : 1;
}
size_t piece_len(const WCHAR* s, size_t remaining, bool* escape) {
  int e = escape_at(s, remaining);
  *escape = e > 0;
  return e > 0 ? static_cast<size_t>(e) : 1;
}

void map_piece(const char* s, size_t n, char* out, bool escape, bool upper) {
  if (escape || n > 1) {
    std::memcpy(out, s, n);
    return;
  }
  const int c = static_cast<unsigned char>(s[0]);
  out[0] = static_cast<char>(upper ? std::toupper(c) : std::tolower(c));
}
void map_piece(const WCHAR* s, size_t n, WCHAR* out, bool escape, bool upper) {
  if (escape) {
    std::memcpy(out, s, n * sizeof(WCHAR));
    return;
  }
  out[0] = static_cast<WCHAR>(upper ? btk_towupper(s[0]) : btk_towlower(s[0]));
}

template <typename Ch>
int map_buf(Ch* dst, int capacity, int* used, const Ch* src, int src_len, bool upper) {
  if (used != nullptr) *used = 0;
  if (src == nullptr) return BTK_E_INVALID_ARG;
  const size_t len = length_of(src, src_len);
  if (dst == nullptr) {
    if (used != nullptr) *used = static_cast<int>(len);
    return 0;
  }
  if (capacity <= 0) {
    if (len == 0 && capacity == 0) return 0;
    return BTK_E_INVALID_ARG;
  }
  const size_t room = static_cast<size_t>(capacity) - 1;
  size_t pos = 0;
  int status = 0;
  while (pos < len) {
    bool escape = false;
    const size_t n = piece_len(src + pos, len - pos, &escape);
    if (pos + n > room) {
      status = BTK_E_BUFFER_OVERFLOW;
      break;
    }
    map_piece(src + pos, n, dst + pos, escape, upper);
    pos += n;
  }
  dst[pos] = 0;
  if (used != nullptr) *used = static_cast<int>(pos);
  return status;
}

template <typename Ch>
int map_alloc(Ch** out, int* len, const Ch* src, int src_len, bool upper) {
  if (src == nullptr) {
    if (out != nullptr) *out = nullptr;
    return 0;
  }
  const size_t n = length_of(src, src_len);
  if (len != nullptr) *len = static_cast<int>(n);
  if (out == nullptr) return 0;
  *out = nullptr;
  auto* text = static_cast<Ch*>(getmem_null((n + 1) * sizeof(Ch)));
  if (text == nullptr) return BTK_E_NO_MEMORY;
  int rc = map_buf(text, static_cast<int>(n + 1), nullptr, src, static_cast<int>(n), upper);
  if (rc != 0) {
    freemem(text);
    return rc;
  }
  *out = text;
  return 0;
}

void on_i18n_arrival(const char*, void* module, void*, void*);
void on_i18n_departure(const char*, void*, void*, void*) {
  ctw_case_table_fill_defaults();
  int status = 0;
  btk_dlm_ntf_register("i18n", on_i18n_arrival, nullptr, nullptr, &status);
}
void on_i18n_arrival(const char*, void* module, void*, void*) {
  ctw_case_table_install(static_cast<const i18n_module_record*>(module));
  int status = 0;
  btk_dlm_ntf_register_fini("i18n", on_i18n_departure, nullptr, nullptr, &status);
}

}  // namespace

constinit ctw_case_table ctw_case_tbl = {
    Starter<&ctw_case_table::lower_native>::call,  Starter<&ctw_case_table::lower_native_alloc>::call,
    Starter<&ctw_case_table::upper_native>::call,  Starter<&ctw_case_table::upper_native_alloc>::call,
    Starter<&ctw_case_table::lower_wide>::call,    Starter<&ctw_case_table::lower_wide_alloc>::call,
    Starter<&ctw_case_table::upper_wide>::call,    Starter<&ctw_case_table::upper_wide_alloc>::call,
};

int ctw_case_lower_native(char* dst, int capacity, int* used, const char* src, int src_len) {
  return map_buf(dst, capacity, used, src, src_len, false);
}
int ctw_case_upper_native(char* dst, int capacity, int* used, const char* src, int src_len) {
  return map_buf(dst, capacity, used, src, src_len, true);
}
int ctw_case_lower_native_alloc(char** out, int* len, const char* src, int src_len) {
  return map_alloc(out, len, src, src_len, false);
}
int ctw_case_upper_native_alloc(char** out, int* len, const char* src, int src_len) {
  return map_alloc(out, len, src, src_len, true);
}
int ctw_case_lower_wide(WCHAR* dst, int capacity, int* used, const WCHAR* src, int src_len) {
  return map_buf(dst, capacity, used, src, src_len, false);
}
int ctw_case_upper_wide(WCHAR* dst, int capacity, int* used, const WCHAR* src, int src_len) {
  return map_buf(dst, capacity, used, src, src_len, true);
}
int ctw_case_lower_wide_alloc(WCHAR** out, int* len, const WCHAR* src, int src_len) {
  return map_alloc(out, len, src, src_len, false);
}
int ctw_case_upper_wide_alloc(WCHAR** out, int* len, const WCHAR* src, int src_len) {
  return map_alloc(out, len, src, src_len, true);
}

void ctw_case_table_fill_defaults() {
  ctw_case_tbl.lower_native.set(ctw_case_lower_native);
  ctw_case_tbl.lower_native_alloc.set(ctw_case_lower_native_alloc);
  ctw_case_tbl.upper_native.set(ctw_case_upper_native);
  ctw_case_tbl.upper_native_alloc.set(ctw_case_upper_native_alloc);
  ctw_case_tbl.lower_wide.set(ctw_case_lower_wide);
  ctw_case_tbl.lower_wide_alloc.set(ctw_case_lower_wide_alloc);
  ctw_case_tbl.upper_wide.set(ctw_case_upper_wide);
  ctw_case_tbl.upper_wide_alloc.set(ctw_case_upper_wide_alloc);
}

void ctw_case_table_install(const i18n_module_record* r) {
  if (r == nullptr) return;
  ctw_case_tbl.lower_native.set(r->lower_native);
  ctw_case_tbl.lower_native_alloc.set(r->lower_native_alloc);
  ctw_case_tbl.upper_native.set(r->upper_native);
  ctw_case_tbl.upper_native_alloc.set(r->upper_native_alloc);
  ctw_case_tbl.lower_wide.set(r->lower_wide);
  ctw_case_tbl.lower_wide_alloc.set(r->lower_wide_alloc);
  ctw_case_tbl.upper_wide.set(r->upper_wide);
  ctw_case_tbl.upper_wide_alloc.set(r->upper_wide_alloc);
}

int ctw_case_table_start() {
  static std::once_flag once;
  std::call_once(once, [] {
    ctw_case_table_fill_defaults();
    int status = 0;
    btk_dlm_ntf_register("i18n", on_i18n_arrival, nullptr, nullptr, &status);
  });
  return 0;
}
