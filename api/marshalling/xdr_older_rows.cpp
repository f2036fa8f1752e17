// The sequence forms of the older API's records and the row routines the
// notation cannot say. Every count from the wire passes the arrays' byte
// limit (overflow-checked) before it sizes an allocation.
#include "zelmarshal/zel_xdr_older_rows.h"

#include <cstdlib>
#include <cstring>

#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "xdr_internal.h"

using namespace zelxdr;

namespace {

using byte = unsigned char;

byte* element_at(void* base, int64_t index, int size) {
  return static_cast<byte*>(base) + index * size;
}

bool extensible(int style) {
  return style == ZEL_RUN_XAR1 || style == ZEL_RUN_XAR5 || style == ZEL_RUN_XAR10 ||
         style == ZEL_RUN_STRLIST;
}

bool count_fits(int64_t count, int size) {
  return count >= 0 && size > 0 && count <= ZEL_XDR_ARRAY_MAX_BYTES / size;
}

// Releases count elements and their storage, by style.
void release(XDR* x, void** storage, int64_t count, int size, zel_xdr_proc element, int style) {
  if (*storage == nullptr) return;
  if (extensible(style)) {
    int held = xar_count_checked(storage);
    if (held >= 0 && count > held) count = held;
  }
  for (int64_t i = 0; i < count; ++i) element(x, element_at(*storage, i, size));
  if (extensible(style)) {
    xar_free(storage);
  } else if (style == ZEL_RUN_CALLOC) {
    std::free(*storage);
  } else {
    freemem(*storage);
  }
  *storage = nullptr;
}

// Storage for count zeroed elements; an extensible array the record
// already holds is resized (a string list's strings are freed first).
bool allocate(void** storage, int64_t count, int size, zel_xdr_proc element, int style) {
  if (!count_fits(count, size)) return false;
  const auto bytes = static_cast<size_t>(count) * static_cast<size_t>(size);
  if (extensible(style)) {
    if (count > xar_max_count(size)) return false;
    if (*storage != nullptr && xar_count_checked(storage) >= 0) {
      if (style == ZEL_RUN_STRLIST) {
        XDR release_pass{};
        release_pass.x_op = XDR_FREE;
        for (int i = 0, n = xar_count(storage); i < n; ++i) {
          element(&release_pass, element_at(*storage, i, size));
        }
      }
      if (xar_resize_w_check(storage, static_cast<int>(count)) != 0) return false;
    } else {
      const int step = style == ZEL_RUN_STRLIST ? 5 : style;
      *storage = xar_alloc(static_cast<int>(count), size, step);
      if (*storage == nullptr) return false;
    }
    std::memset(*storage, 0, bytes);
    return true;
  }
  if (style == ZEL_RUN_CALLOC) {
    *storage = std::calloc(static_cast<size_t>(count), static_cast<size_t>(size));
    return *storage != nullptr;
  }
  *storage = getmem_null(bytes);
  if (*storage == nullptr) return false;
  std::memset(*storage, 0, bytes);
  return true;
}

bool elements(XDR* x, void* base, int64_t count, int size, zel_xdr_proc element) {
  for (int64_t i = 0; i < count; ++i) {
    if (!element(x, element_at(base, i, size))) return false;
  }
  return true;
}

bool terminator(const void* entry, int style) {
  if (style == ZEL_RUN_SENTINEL_M1) {
    int32_t first = 0;
    std::memcpy(&first, entry, sizeof first);
    return first == -1;
  }
  char16_t first = 0;
  std::memcpy(&first, entry, sizeof first);
  return first == 0;
}

}  // namespace

int xdr_older_array(XDR* xdrs, void** array, uint32_t* count, int maximum, int size,
                    zel_xdr_proc element, int style) {
  if (freeing(xdrs)) {
    release(xdrs, array, *count, size, element, style);
    return 1;
  }
  uint32_t n = encoding(xdrs) ? (*array != nullptr ? *count : 0) : 0;
  if (!xdr_u_int(xdrs, &n)) return 0;
  if (maximum >= 0 && n > static_cast<uint32_t>(maximum)) return 0;
  if (n == 0) {
    if (decoding(xdrs)) *count = 0;
    return 1;
  }
  if (decoding(xdrs)) {
    if (!count_fits(n, size)) return 0;
    if (!extensible(style)) *array = nullptr;  // a new block: never one of unknown size
    if (!allocate(array, n, size, element, style)) return 0;
    *count = n;
  }
  return elements(xdrs, *array, n, size, element) ? 1 : 0;
}

int xdr_older_run(XDR* xdrs, void** storage, int count, int size, zel_xdr_proc element,
                  int style) {
  if (freeing(xdrs)) {
    release(xdrs, storage, count, size, element, style);
    return 1;
  }
  if (count <= 0) return 1;
  if (decoding(xdrs)) {
    if (!extensible(style)) *storage = nullptr;
    if (!allocate(storage, count, size, element, style)) return 0;
  } else if (*storage == nullptr) {
    return 0;  // a count without its elements
  }
  return elements(xdrs, *storage, count, size, element) ? 1 : 0;
}

int xdr_older_sentinel_count(XDR* xdrs, int32_t* count, const void* storage, int size,
                             int style) {
  if (freeing(xdrs)) return 1;
  if (encoding(xdrs)) {
    int32_t n = 0;
    if (storage != nullptr) {
      const auto* at = static_cast<const byte*>(storage);
      while (!terminator(at + static_cast<int64_t>(n) * size, style)) {
        if (++n >= ZEL_SENTINEL_MAX) return 0;  // no terminator within the list's bound
      }
      ++n;  // the terminator travels too
    }
    *count = n;
  }
  if (!xdr_int(xdrs, count)) return 0;
  return decoding(xdrs) && *count > ZEL_SENTINEL_MAX ? 0 : 1;
}
