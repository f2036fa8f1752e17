// Field routines of the older records and the shared records built from
// them: handles, fixed wide buffers (UTF-16 for new releases, one unit in
// 16 bytes for old ones), allocated wide strings, points and matrices, the
// model item, names and paths.
#include <algorithm>
#include <cstring>

#include "intl/utf8.h"
#include "xdr_internal.h"
#include "zelmarshal/zel_xdr.h"

using namespace zelxdr;

namespace {

constexpr int kWideBufCountedAbove = 252002190;
constexpr int kPathChars = 260;
constexpr int kUnitBytes = 4;

// One unit of a fixed buffer in the old form: the native multibyte form of
// the text from that unit on (at most `remaining` units of it), cut at four
// bytes; what the conversion leaves unfilled goes as 0.
bool put_unit(XDR* x, const char16_t* at, int remaining) {
  char16_t text[kUnitBytes + 1] = {};
  int units = std::min(remaining, kUnitBytes);
  std::memcpy(text, at, static_cast<size_t>(units) * 2);
  char bytes[kUnitBytes] = {};
  if (text[0] != 0 && btk_utf8_wcstombs(bytes, text, kUnitBytes) == static_cast<size_t>(-1)) {
    return false;
  }
  return xdr_char_run(x, bytes, kUnitBytes);
}

// The unit back from the first character of its four bytes.
bool get_unit(XDR* x, char16_t* unit) {
  char bytes[kUnitBytes] = {};
  if (!xdr_char_run(x, bytes, kUnitBytes)) return false;
  if (bytes[0] == 0) {
    *unit = 0;
    return true;
  }
  WCHAR wide = 0;
  if (btk_utf8_mbtowc(&wide, bytes, kUnitBytes) < 0) return false;
  *unit = wide;
  return true;
}

bool unit_run(XDR* x, char16_t* buffer, int n) {
  for (int i = 0; i < n; ++i) {
    bool ok = decoding(x) ? get_unit(x, &buffer[i]) : put_unit(x, &buffer[i], n - i);
    if (!ok) return false;
  }
  return true;
}

}  // namespace

int zel_xdr_int(XDR* xdrs, void* value) { return xdr_int(xdrs, static_cast<int*>(value)); }
int zel_xdr_u_int(XDR* xdrs, void* value) { return xdr_u_int(xdrs, static_cast<u_int*>(value)); }
int zel_xdr_double(XDR* xdrs, void* value) {
  return xdr_double(xdrs, static_cast<double*>(value));
}
int zel_xdr_float(XDR* xdrs, void* value) { return xdr_float(xdrs, static_cast<float*>(value)); }
int zel_xdr_enum(XDR* xdrs, void* value) { return xdr_enum(xdrs, static_cast<enum_t*>(value)); }
int zel_xdr_bool(XDR* xdrs, void* value) { return xdr_bool(xdrs, static_cast<bool_t*>(value)); }
int zel_xdr_short(XDR* xdrs, void* value) { return xdr_short(xdrs, static_cast<short*>(value)); }
int zel_xdr_u_short(XDR* xdrs, void* value) { return xdr_u_short(xdrs, static_cast<u_short*>(value)); }
// libtirpc's xdr_char writes its value back while encoding: a copy travels.
int zel_xdr_char(XDR* xdrs, void* value) {
  char c = *static_cast<char*>(value);
  if (!xdr_char(xdrs, &c)) return 0;
  if (decoding(xdrs)) *static_cast<char*>(value) = c;
  return 1;
}
int zel_xdr_u_char(XDR* xdrs, void* value) {
  u_char c = *static_cast<u_char*>(value);
  if (!xdr_u_char(xdrs, &c)) return 0;
  if (decoding(xdrs)) *static_cast<u_char*>(value) = c;
  return 1;
}
int zel_xdr_opaque(XDR* xdrs, void* bytes, uint32_t count) {
  return xdr_opaque(xdrs, static_cast<char*>(bytes), count);
}
int zel_xdr_bytes(XDR* xdrs, char** bytes, uint32_t* count, uint32_t max) {
  return xdr_bytes(xdrs, bytes, count, max);
}
int zel_xdr_pointer(XDR* xdrs, char** object, uint32_t size, zel_xdr_proc proc) {
  return xdr_pointer(xdrs, object, size, reinterpret_cast<xdrproc_t>(proc));
}
int32_t* zel_xdr_inline(XDR* xdrs, uint32_t bytes) { return xdr_inline(xdrs, bytes); }

int xdr_opaque_handle(XDR* xdrs, uint32_t* handle) { return xdr_u_int(xdrs, handle); }
int xdr_opaque_handle2(XDR* xdrs, uint32_t* handle) { return xdr_opaque_handle(xdrs, handle); }
int zel_xdr_elem_handle(XDR* xdrs, void* value) {
  return xdr_opaque_handle(xdrs, static_cast<uint32_t*>(value));
}
int zel_xdr_elem_pnt3(XDR* xdrs, void* value) {
  return xdr_ZelPoint3d(xdrs, static_cast<double*>(value));
}
int zel_xdr_elem_uv(XDR* xdrs, void* value) {
  auto* pair = static_cast<double*>(value);
  return zel_xdr_double(xdrs, pair) && zel_xdr_double(xdrs, pair + 1) ? 1 : 0;
}
int zel_xdr_elem_doubles4(XDR* xdrs, void* value) {
  auto* values = static_cast<double*>(value);
  for (int i = 0; i < 4; ++i) {
    if (!zel_xdr_double(xdrs, values + i)) return 0;
  }
  return 1;
}
int zel_xdr_elem_matrix(XDR* xdrs, void* value) {
  return xdr_ZelMatrix(xdrs, static_cast<double(*)[4]>(value));
}

int xdr_wchar16_vector(XDR* xdrs, char16_t* unit) {
  if (freeing(xdrs)) return 1;
  return unit_run(xdrs, unit, 1) ? 1 : xdr_zeldev_fail();
}

int xdr_wchar_buf(XDR* xdrs, char16_t* buffer, int n) {
  if (n <= 0 || buffer == nullptr) return xdr_zeldev_fail();
  if (direct_release(xdrs) > kWideBufCountedAbove) {
    if (freeing(xdrs)) return 1;
    if (n > kPathChars) return xdr_zeldev_fail();
    // At most n-1 characters travel; the record's buffer bounds what arrives.
    char16_t local[kPathChars];
    std::memcpy(local, buffer, static_cast<size_t>(n) * 2);
    local[n - 1] = 0;
    if (!xdr_wchar_str_new_n(xdrs, local, n)) return xdr_zeldev_fail();
    if (decoding(xdrs)) std::memcpy(buffer, local, static_cast<size_t>(n) * 2);
    return 1;
  }
  if (freeing(xdrs)) return 1;
  return unit_run(xdrs, buffer, n) ? 1 : xdr_zeldev_fail();
}

int xdr_wstring(XDR* xdrs, char16_t** text) {
  return xdr_wchar_str_alloc(xdrs, text) ? 1 : xdr_zeldev_fail();
}

int xdr_ZelPoint3d(XDR* xdrs, double* point) {
  return doubles(xdrs, point, 3) ? 1 : xdr_zeldev_fail();
}

int xdr_ZelMatrix(XDR* xdrs, double (*matrix)[4]) {
  return doubles(xdrs, matrix[0], 16) ? 1 : xdr_zeldev_fail();
}

int xdr_ZelModelitem(XDR* xdrs, ZelModelitem* item) {
  if (!xdr_int(xdrs, &item->type) || !xdr_int(xdrs, &item->id) ||
      !xdr_opaque_handle(xdrs, &item->owner)) {
    return xdr_zeldev_fail();
  }
  return 1;
}

int xdr_ZelName(XDR* xdrs, char16_t* name) {
  return xdr_wchar_buf(xdrs, name, 32) ? 1 : xdr_zeldev_fail();
}

int zel_callback_path_size() { return kPathChars; }

int xdr_ZelPathBuf(XDR* xdrs, char16_t* path) {
  return xdr_wchar_buf(xdrs, path, zel_callback_path_size()) ? 1 : xdr_zeldev_fail();
}

int xdr_ZelPathArg(XDR* xdrs, char16_t* path) {
  return xdr_ZelPath_n(xdrs, path, kPathChars) ? 1 : xdr_zeldev_fail();
}

int xdr_ZelPathMax(XDR* xdrs, char16_t* path) {
  constexpr int last = kPathChars - 1;
  char16_t saved = path[last];
  if (encoding(xdrs)) path[last] = 0;
  int ok = xdr_ZelPath_n(xdrs, path, kPathChars);
  if (encoding(xdrs)) path[last] = saved;
  return ok ? 1 : xdr_zeldev_fail();
}
