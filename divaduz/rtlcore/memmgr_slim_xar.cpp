// Extensible arrays of the slim memory manager: a private-heap block with
// the 8-byte array header, whose growth-step byte is always 0. An array
// grows exactly to what it needs, so every growth beyond its spare capacity
// moves it. Empty arrays are ordinary blocks holding only the header.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "memmgr_internal.h"
#include "rtlcore/status.h"
#include "rtlcore/xar.h"

namespace {

using byte = unsigned char;

// The header keeps its count in 32 bits, so sums are formed in 64 bits and compared with this
// limit before they are narrowed.
constexpr int64_t kMaxCount = INT32_MAX;

void say(const char* function, const char* message) {
  std::printf("%s:  %s\n", function, message);
  std::fflush(stdout);
}

// Callers pass the address of the variable that holds the element pointer; a null address and a
// null variable both count as no array.
void* value_of(const void* array) { return array != nullptr ? *static_cast<void* const*>(array) : nullptr; }
xar_header* header_of(void* elements) { return static_cast<xar_header*>(elements) - 1; }
byte* elements_of(xar_header* h) { return reinterpret_cast<byte*>(h + 1); }
byte* at(xar_header* h, int64_t index) { return elements_of(h) + index * h->size; }

// Every header read checks the mark and a step byte of 0.
xar_header* checked(const void* array) {
  void* elements = value_of(array);
  if (elements == nullptr) memmgr_fatal("xar_user_data_get", "invalid xar");
  xar_header* h = header_of(elements);
  if (h->mark != XAR_MARK || h->growth != 0) memmgr_fatal("xar_user_data_get", "invalid xar");
  return h;
}

// The capacity is not stored but derived from the block: a block size of 48 with 12-byte elements
// gives (48 - 8) / 12 = 3, the remainder being unusable.
int64_t capacity(xar_header* h) {
  return static_cast<int64_t>((mmslim::memmgr_block_size(h) - sizeof(xar_header)) / h->size);
}

// The header stores the element size in 16 bits, hence the upper bound of 65,535.
bool valid_size(int size) { return size > 0 && size <= UINT16_MAX; }

// A zeroed array of count elements; null after "out of memory" from function.
void* make(int64_t count, int size, const char* function) {
  auto bytes = static_cast<size_t>(count * size) + sizeof(xar_header);
  auto* h = static_cast<xar_header*>(memmgr_slim_block_alloc(bytes));
  if (h == nullptr) {
    say(function, "out of memory");
    return nullptr;
  }
  h->count = static_cast<int32_t>(count);
  h->mark = XAR_MARK;
  h->growth = 0;
  h->size = static_cast<uint16_t>(size);
  return elements_of(h);
}

}  // namespace

namespace mmslim {

void* xar_alloc(int count, int size, int) {
  if (count < 0 || !valid_size(size)) memmgr_fatal("xar_alloc", "invalid request");
  // Dividing the limit keeps the test free of overflow; the size has to be checked first because
  // it is the divisor here.
  if (count > XAR_MAX_BYTES / size) memmgr_fatal("xar_alloc", "too big array");
  return make(count, size, "xar_alloc");
}

void* xar_alloc_clump(memmgr_clump*, int count, int size, int growth) { return xar_alloc(count, size, growth); }

void* memmgr_xar_growth_begin(memmgr_clump*, int size) {
  if (!valid_size(size)) memmgr_fatal("xar_alloc", "invalid request");
  return make(0, size, "xar_alloc");
}

void* xar_growth_begin(int size) { return memmgr_xar_growth_begin(nullptr, size); }

// Clearing the caller's variable after the release makes a second call on it do nothing.
void xar_free(void* array) {
  if (value_of(array) == nullptr) return;
  mmslim::freemem(checked(array));
  *static_cast<void**>(array) = nullptr;
}

int xar_count(const void* array) {
  if (value_of(array) == nullptr) return 0;
  return checked(array)->count;
}

int xar_count_checked(const void* array) { return xar_count(array); }

int xar_reserved_size(const void* array) {
  if (value_of(array) == nullptr) return 0;
  return static_cast<int>(capacity(checked(array)));
}

void xar_params(const void* array, int* size, int* growth, int* count, int* maximum) {
  xar_header* h = checked(array);
  if (size != nullptr) *size = h->size;
  // Reports a step of 1 although the header byte holds 0.
  if (growth != nullptr) *growth = 1;
  if (count != nullptr) *count = h->count;
  if (maximum != nullptr) *maximum = mmdef::xar_max_count(h->size);
}

void* xar_last(const void* array) {
  if (value_of(array) == nullptr) return nullptr;
  xar_header* h = checked(array);
  return h->count > 0 ? at(h, h->count - 1) : nullptr;
}

int xar_is_tail_clear(const void* array) { return value_of(array) == nullptr ? 1 : 0; }

// Returns the first new element. With 3 elements, room for 4 and n = 2, the total of 5 does not
// fit, so a block for 5 is made, 3 elements are copied and element 3 is returned. Null means
// failure or n = 0, so callers must tell the two apart themselves.
void* xar_extend(void* array, int n) {
  if (value_of(array) == nullptr) memmgr_fatal("xar_extend", "invalid xar");
  if (n < 0) memmgr_fatal("xar_extend", "invalid request");
  if (n == 0) return nullptr;
  xar_header* h = checked(array);
  int old = h->count;
  int64_t count = int64_t{old} + n;
  if (count <= capacity(h)) {
    // Spare room may hold old bytes; clearing it gives new elements the same zero content as in a
    // freshly made block.
    std::memset(at(h, old), 0, static_cast<size_t>(n) * h->size);
    h->count = static_cast<int32_t>(count);
    return at(h, old);
  }
  // A total above the limit must not reach make, which would narrow it to 32 bits.
  void* fresh = count <= kMaxCount ? make(count, h->size, "xar_append") : nullptr;
  if (fresh == nullptr) {
    // make has already reported its own failure, so only the count overflow is reported here.
    if (count > kMaxCount) say("xar_append", "out of memory");
    return nullptr;
  }
  xar_header* moved = header_of(fresh);
  std::memcpy(elements_of(moved), elements_of(h), static_cast<size_t>(old) * h->size);
  // The old block goes only after the copy; on the failure path above, the caller still holds its
  // array unchanged.
  mmslim::freemem(h);
  *static_cast<void**>(array) = fresh;
  return at(moved, old);
}

void* xar_append(void* array, int n, const void* source) {
  if (n == 0) return xar_last(array);
  if (value_of(array) == nullptr) memmgr_fatal("xar_append", "invalid xar");
  xar_header* h = checked(array);
  // A source inside the array would be freed with it when the array moves:
  // copy from the same offset of the moved array instead.
  auto* src = static_cast<const byte*>(source);
  const byte* base = elements_of(h);
  // An offset of -1 marks a source outside the array, whose address stays usable after a move.
  int64_t offset = -1;
  if (src != nullptr && src >= base && src < base + int64_t{h->count} * h->size) {
    memmgr_report("xar_append", "don't ask for trouble, use xar_replicate");
    offset = src - base;
  }
  auto* dst = static_cast<byte*>(xar_extend(array, n));
  if (dst == nullptr) return nullptr;
  if (src != nullptr) {
    // The header is read again because xar_extend may have replaced the block.
    xar_header* grown = checked(array);
    if (offset >= 0) src = elements_of(grown) + offset;
    // A source inside the array can run into the new elements: with 3 elements, copying 2 from
    // element 2 reads elements 2 and 3 while writing 3 and 4, so the ranges overlap.
    std::memmove(dst, src, static_cast<size_t>(n) * grown->size);
  }
  return dst;
}

void* xar_insert(void* array, int index, int n, const void* source) {
  xar_header* h = checked(array);
  int count = h->count;
  auto* src = static_cast<const byte*>(source);
  const byte* base = elements_of(h);
  if (src != nullptr && src >= base) {
    // Below the insertion point the source would move; above it, the whole
    // array moves when it has to grow, and the source with it.
    bool grows = n > 0 && int64_t{count} + n > capacity(h);
    if (src <= at(h, index < 0 ? 0 : index) || (grows && src <= at(h, count)))
      memmgr_fatal("xar_insert", "xarray may be relocated.");
  }
  if (n > 0) {
    if (xar_extend(array, n) == nullptr) return nullptr;
    h = checked(array);
    // xar_extend has already counted the new elements. The old count is put back because
    // arr_insert receives it by address, and the header then takes the value left there.
    h->count = count;
  }
  void* position = arr_insert(elements_of(h), h->size, &count, index, n, source);
  h->count = count;
  return position;
}

// Returns the new last element, or null when none is left. The block keeps its size, so later
// growth can reuse the room.
void* xar_shrink(void* array, int n) {
  if (n == 0) return xar_last(array);
  xar_header* h = checked(array);
  if (n < 0 || n > h->count) memmgr_fatal("xar_shrink", "invalid request");
  h->count -= n;
  std::memset(at(h, h->count), 0, static_cast<size_t>(n) * h->size);
  return h->count > 0 ? at(h, h->count - 1) : nullptr;
}

void xar_remove(void* array, int index, int n) {
  xar_header* h = checked(array);
  int count = h->count;
  // The elements are moved while the header still has the full count; the local count is dropped,
  // and xar_shrink then lowers the real one and clears the tail.
  arr_delete(elements_of(h), h->size, &count, index, n, nullptr);
  xar_shrink(array, n);
}

void xar_resize(void* array, int count) {
  if (value_of(array) == nullptr && count == 0) return;
  xar_header* h = checked(array);
  // A negative count ends in the range check of xar_shrink: -1 on 3 elements asks it to drop 4.
  int diff = count - h->count;
  if (diff < 0) {
    xar_shrink(array, -diff);
  } else if (diff > 0) {
    xar_extend(array, diff);
  }
}

int xar_resize_w_check(void* array, int count) {
  if (value_of(array) == nullptr) memmgr_fatal("xar_resize_w_check", "invalid xar");
  xar_header* h = checked(array);
  if (count > mmdef::xar_max_count(h->size)) return BTK_E_OVERFLOW;
  xar_resize(array, count);
  // xar_resize returns nothing, so a failed growth shows only as a count that did not change.
  return checked(array)->count == count ? BTK_E_OK : BTK_E_NO_MEMORY;
}

void xar_replicate(void* array, int from, int to) {
  xar_header* h = checked(array);
  int count = h->count;
  if (from < 0 || from >= count || to < 0 || to > count) memmgr_fatal("xar_replicate", "invalid request");
  if (xar_extend(array, 1) == nullptr) return;
  h = checked(array);
  size_t size = h->size;
  std::memmove(at(h, to + 1), at(h, to), static_cast<size_t>(count - to) * size);
  // Opening the gap moves elements from position to onwards up by one. For a, b, c with from = 1
  // and to = 0, b is at 2 after the shift and the result is b, a, b, c.
  int source = from >= to ? from + 1 : from;
  std::memcpy(at(h, to), at(h, source), size);
}

void* xar_cpy(const void* array, void* out) {
  void* copy = nullptr;
  if (value_of(array) != nullptr) {
    xar_header* h = checked(array);
    copy = make(h->count, h->size, "xar_alloc");
    if (copy != nullptr) std::memcpy(copy, elements_of(h), static_cast<size_t>(h->count) * h->size);
  }
  // The output variable is written on failure too, and then holds null.
  if (out != nullptr) *static_cast<void**>(out) = copy;
  return copy;
}

void gxar_begin(void* array, void* out) {
  void* elements = value_of(array);
  if (out != nullptr) {
    // Handing out the pointer makes no copy; the call only checks the header, and both variables
    // then name the same block.
    if (elements != nullptr) checked(array);
    *static_cast<void**>(out) = elements;
    return;
  }
  xar_free(array);
}

}  // namespace mmslim
