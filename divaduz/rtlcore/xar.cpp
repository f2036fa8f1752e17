// Extensible arrays of the default manager: a block of the memory manager
// holding the 8-byte header and the elements. The bytes behind the last
// element are zero up to the end of the block.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "memmgr_internal.h"
#include "rtlcore/status.h"
#include "rtlcore/xar.h"

namespace {

constexpr int kGrowthDefault = 120;   // stored for requests of 138 and more
constexpr int kGrowthCapped = 131;    // linear growth that outgrew itself
constexpr int64_t kMaxCount = 0x40000000;
constexpr uint64_t kBigBytes = 2048000;   // xar_alloc's "too large" threshold
constexpr uint64_t kExtendBytes = 2047992;  // xar_extend's

using byte = unsigned char;

void say(const char* function, const char* message) {
  std::printf("%s:  %s\n", function, message);
  std::fflush(stdout);
}

xar_header* header_of(void* elements) { return static_cast<xar_header*>(elements) - 1; }
byte* elements_of(xar_header* h) { return reinterpret_cast<byte*>(h + 1); }

void* array_value(const void* array) {
  return array != nullptr ? *static_cast<void* const*>(array) : nullptr;
}

// The header behind an array pointer; a missing mark is fatal.
xar_header* checked(const void* array, const char* function) {
  void* elements = array_value(array);
  if (elements == nullptr || header_of(elements)->mark != XAR_MARK)
    memmgr_fatal(function, "invalid xar");
  return header_of(elements);
}

byte* at(xar_header* h, int64_t index) { return elements_of(h) + index * h->size; }

size_t capacity_bytes(xar_header* h) { return memmgr_block_size(h) - sizeof(xar_header); }

// Allocates an array whose arguments are known to be sane.
void* make(memmgr_clump* clump, int count, int size, int growth) {
  uint64_t bytes = (count != 0 ? static_cast<uint64_t>(count) * static_cast<uint64_t>(size)
                               : static_cast<uint64_t>(size)) +
                   sizeof(xar_header);
  auto* h = static_cast<xar_header*>(memmgr_getmem_null(clump, bytes));
  if (h == nullptr) {
    say("xar_alloc", "out of memory");
    return nullptr;
  }
  h->count = count;
  h->mark = XAR_MARK;
  h->growth = static_cast<uint8_t>(growth < 138 ? growth : kGrowthDefault);
  h->size = static_cast<uint16_t>(size);
  return elements_of(h);
}

bool valid_size(int size) { return size > 0 && size <= UINT16_MAX; }

void inconsistent(const char* function, int old_size, int size) {
  memmgr_report(function, "inconsistent size: old (%d) != request (%d) - SERIOUS ERROR.", old_size,
                size);
  if (memmgr_is_strict()) memmgr_fatal(function, "inconsistent size");
}

}  // namespace

namespace mmdef {

void* xar_alloc_clump(memmgr_clump* clump, int count, int size, int growth) {
  if (count == 0 && growth == 0) return nullptr;
  if (count < 0 || !valid_size(size) || growth <= 0) memmgr_fatal("xar_alloc", "invalid request");
  uint64_t bytes = static_cast<uint64_t>(count) * static_cast<uint64_t>(size) + sizeof(xar_header);
  if (bytes > kBigBytes && count > kMaxCount) memmgr_fatal("xar_alloc", "too large");
  return make(clump, count, size, growth);
}

void* xar_alloc(int count, int size, int growth) {
  return xar_alloc_clump(nullptr, count, size, growth);
}

void xar_free(void* array) {
  void* elements = array_value(array);
  if (elements == nullptr) return;
  xar_header* h = checked(array, "xar_free");
  mmdef::freemem(h);
  *static_cast<void**>(array) = nullptr;
}

int xar_count(const void* array) {
  if (array_value(array) == nullptr) return 0;
  return checked(array, "xar_count")->count;
}

int xar_count_checked(const void* array) {
  void* elements = array_value(array);
  if (elements == nullptr) return 0;
  xar_header* h = header_of(elements);
  return h->mark == XAR_MARK ? h->count : -1;
}

int xar_reserved_size(const void* array) {
  if (array_value(array) == nullptr) return 0;
  xar_header* h = checked(array, "xar_reserved_size");
  return static_cast<int>(capacity_bytes(h) / h->size);
}

int xar_max_count(int size) { return size > 0 ? XAR_MAX_BYTES / size : 0; }

void xar_params(const void* array, int* size, int* growth, int* count, int* maximum) {
  xar_header* h = checked(array, "xar_params");
  if (size != nullptr) *size = h->size;
  if (growth != nullptr) *growth = h->growth;
  if (count != nullptr) *count = h->count;
  if (maximum != nullptr) *maximum = xar_max_count(h->size);
}

void* xar_last(const void* array) {
  if (array_value(array) == nullptr) return nullptr;
  xar_header* h = checked(array, "xar_last");
  return h->count > 0 ? at(h, h->count - 1) : nullptr;
}

int xar_is_tail_clear(const void* array) {
  void* elements = array_value(array);
  if (elements == nullptr || header_of(elements)->mark != XAR_MARK) return 1;
  xar_header* h = header_of(elements);
  size_t used = static_cast<size_t>(h->count) * h->size;
  size_t cap = capacity_bytes(h);
  for (size_t i = used; i < cap; ++i)
    if (elements_of(h)[i] != 0) return 1;
  return 0;
}

void* xar_extend(void* array, int n) {
  if (n < 0) memmgr_fatal("xar_extend", "invalid request");
  if (n == 0) return nullptr;
  xar_header* h = checked(array, "xar_extend");
  int old = h->count;
  int64_t count = static_cast<int64_t>(old) + n;
  uint64_t size = h->size;
  uint64_t needed = static_cast<uint64_t>(count) * size;
  if (needed > kExtendBytes && count > kMaxCount) {
    say("xar_extend", "too large");
    return nullptr;
  }
  uint64_t cap = capacity_bytes(h);
  if (needed <= cap) {
    h->count = static_cast<int32_t>(count);
    return at(h, old);
  }
  unsigned step = h->growth;
  uint64_t grown;
  if (step >= 128) {
    grown = cap + (cap >> (step - 128));
  } else {
    grown = cap + step * size;
    step = step + step / 8 + 1;
    if (step >= 128) step = kGrowthCapped;
  }
  uint64_t bytes = needed < grown ? grown - grown % size : needed;
  auto* moved = static_cast<xar_header*>(mmdef::relocmem(h, bytes + sizeof(xar_header)));
  if (moved == nullptr) {
    say("xar_extend", "out of memory");
    return nullptr;
  }
  moved->count = static_cast<int32_t>(count);
  moved->growth = static_cast<uint8_t>(step);
  *static_cast<void**>(array) = elements_of(moved);
  return at(moved, old);
}

void* xar_append(void* array, int n, const void* source) {
  if (n == 0) return xar_last(array);
  xar_header* h = checked(array, "xar_append");
  // A source inside the array would be left behind if the block moves: copy
  // it from the same offset of the grown array instead.
  const byte* src = static_cast<const byte*>(source);
  const byte* base = elements_of(h);
  int64_t offset = -1;
  if (src != nullptr && src >= base && src < base + static_cast<int64_t>(h->count) * h->size) {
    memmgr_report("xar_append", "don't ask for trouble, use xar_replicate");
    offset = src - base;
  }
  auto* dst = static_cast<byte*>(xar_extend(array, n));
  if (dst == nullptr) return nullptr;
  if (src != nullptr) {
    xar_header* grown = checked(array, "xar_append");
    if (offset >= 0) src = elements_of(grown) + offset;
    std::memmove(dst, src, static_cast<size_t>(n) * grown->size);
  }
  return dst;
}

void* xar_insert(void* array, int index, int n, const void* source) {
  xar_header* h = checked(array, "xar_insert");
  const byte* src = static_cast<const byte*>(source);
  const byte* base = elements_of(h);
  if (src != nullptr && src >= base && src <= base + static_cast<int64_t>(h->count) * h->size)
    memmgr_fatal("xar_insert", "xarray may be relocated");
  int count = h->count;
  if (n > 0) {
    if (xar_extend(array, n) == nullptr) return nullptr;
    h = checked(array, "xar_insert");
    h->count = count;
  }
  void* position = arr_insert(elements_of(h), h->size, &count, index, n, source);
  h->count = count;
  return position;
}

void xar_remove(void* array, int index, int n) {
  xar_header* h = checked(array, "xar_remove");
  int count = h->count;
  arr_delete(elements_of(h), h->size, &count, index, n, nullptr);
  xar_shrink(array, n);
}

void* xar_shrink(void* array, int n) {
  if (n == 0) return xar_last(array);
  xar_header* h = checked(array, "xar_shrink");
  if (n < 0 || n > h->count) memmgr_fatal("xar_shrink", "invalid request");
  h->count -= n;
  std::memset(at(h, h->count), 0, static_cast<size_t>(n) * h->size);
  return h->count > 0 ? at(h, h->count - 1) : nullptr;
}

void xar_resize(void* array, int count) {
  if (array_value(array) == nullptr && count == 0) return;
  xar_header* h = checked(array, "xar_resize");
  int diff = count - h->count;
  if (diff < 0) {
    xar_shrink(array, -diff);
  } else if (diff > 0) {
    xar_extend(array, diff);
  }
}

int xar_resize_w_check(void* array, int count) {
  if (array_value(array) == nullptr && count == 0) return BTK_E_OK;
  xar_header* h = checked(array, "xar_resize_w_check");
  if (count > xar_max_count(h->size)) return BTK_E_OVERFLOW;
  xar_resize(array, count);
  // A growth that ran out of memory is not a success.
  return checked(array, "xar_resize_w_check")->count == count ? BTK_E_OK : BTK_E_NO_MEMORY;
}

void xar_replicate(void* array, int from, int to) {
  xar_header* h = checked(array, "xar_replicate");
  int count = h->count;
  if (from < 0 || from >= count || to < 0 || to > count)
    memmgr_fatal("xar_replicate", "invalid request");
  if (xar_extend(array, 1) == nullptr) return;
  h = checked(array, "xar_replicate");
  size_t size = h->size;
  std::memmove(at(h, to + 1), at(h, to), static_cast<size_t>(count - to) * size);
  int source = from >= to ? from + 1 : from;
  std::memcpy(at(h, to), at(h, source), size);
}

void* xar_cpy(const void* array, void* out) {
  void* copy = nullptr;
  if (array_value(array) != nullptr) {
    xar_header* h = checked(array, "xar_cpy");
    memmgr_clump* clump = mmdef::memmgr_block_clump(h);
    if (clump != nullptr &&
        (clump->released.load(std::memory_order_acquire) || !memmgr_clump_usable(clump)))
      clump = nullptr;
    copy = make(clump, h->count, h->size, h->growth);
    if (copy != nullptr)
      std::memcpy(copy, elements_of(h), static_cast<size_t>(h->count) * h->size);
  }
  if (out != nullptr) *static_cast<void**>(out) = copy;
  return copy;
}

void* memmgr_xar_growth_begin(memmgr_clump* clump, int size) {
  if (!valid_size(size)) memmgr_fatal("xar_alloc", "invalid request");
  if (clump == nullptr) clump = memmgr_calling_clump();
  void* reused = nullptr;
  if (clump != memmgr_default_clump() && memmgr_clump_usable(clump)) {
    if (clump->block_lock != nullptr) EnterCriticalSection(clump->block_lock);
    if (xar_count(&clump->recycle) > 0) {
      reused = *static_cast<void**>(xar_last(&clump->recycle));
      xar_shrink(&clump->recycle, 1);
    }
    if (clump->block_lock != nullptr) LeaveCriticalSection(clump->block_lock);
  }
  if (reused != nullptr) {
    xar_header* h = checked(&reused, "xar_growth_begin");
    xar_shrink(&reused, h->count);
    h->size = static_cast<uint16_t>(size);
    return reused;
  }
  return make(clump, 0, size, 16);
}

void* xar_growth_begin(int size) {
  return mmdef::memmgr_xar_growth_begin(memmgr_current_clump(), size);
}

void gxar_begin(void* array, void* out) {
  if (array_value(array) == nullptr) {
    if (out != nullptr) *static_cast<void**>(out) = nullptr;
    return;
  }
  xar_header* h = checked(array, "gxar_begin");
  if (out != nullptr) xar_cpy(array, out);
  memmgr_clump* clump = mmdef::memmgr_block_clump(h);
  // Only a clump the caller may use takes the array back; another thread's
  // recycle list is not ours to touch, so its array is simply freed.
  if (clump == memmgr_default_clump() || clump->released.load(std::memory_order_acquire) ||
      !memmgr_clump_usable(clump)) {
    mmdef::freemem(h);
    return;
  }
  void* elements = elements_of(h);
  if (clump->block_lock != nullptr) EnterCriticalSection(clump->block_lock);
  if (clump->recycle == nullptr) {
    clump->recycle = make(clump, 0, sizeof(void*), 1);
  }
  if (clump->recycle == nullptr || xar_append(&clump->recycle, 1, &elements) == nullptr)
    mmdef::freemem(h);
  if (clump->block_lock != nullptr) LeaveCriticalSection(clump->block_lock);
}

}  // namespace mmdef

// ---- Beyond the table -------------------------------------------------------

void xar_concat(void* array, const void* other) {
  void* elements = array_value(array);
  if (elements == nullptr) {
    if (other != nullptr) xar_cpy(&other, array);
    return;
  }
  if (other == nullptr) return;
  xar_header* h = checked(array, "xar_concat");
  xar_header* o = checked(&other, "xar_concat");
  if (h->size != o->size) {
    char text[96];
    std::snprintf(text, sizeof text, "different object size numbers %d - %d !!!", h->size,
                  o->size);
    memmgr_fatal("xar_concat", text);
  }
  xar_append(array, o->count, other);
}

namespace {

// Shared start of the xar_alloc_or_* family: creates the array or checks
// that an existing one has the requested element size.
bool alloc_or_check(void* array, int count, int size, int growth, const char* function) {
  if (array_value(array) == nullptr) {
    *static_cast<void**>(array) = xar_alloc(count, size, growth);
    return true;
  }
  xar_header* h = checked(array, function);
  if (h->size != size) inconsistent(function, h->size, size);
  return false;
}

}  // namespace

void* xar_alloc_or_append(void* array, int n, int size, int growth, const void* source) {
  alloc_or_check(array, 0, size, growth, "xar_alloc_or_append");
  if (array_value(array) == nullptr) return nullptr;
  return xar_append(array, n, source);
}

void* xar_alloc_or_extend(void* array, int n, int size, int growth) {
  if (alloc_or_check(array, n, size, growth, "xar_alloc_or_extend")) {
    void* elements = array_value(array);
    return elements != nullptr && n > 0 ? elements : nullptr;
  }
  return xar_extend(array, n);
}

void xar_alloc_or_resize(void* array, int count, int size, int growth) {
  if (alloc_or_check(array, count, size, growth, "xar_alloc_or_resize")) return;
  xar_resize(array, count);
}
