// Private heaps over malloc. A heap handle points at a record with a mark, so
// that a null or plainly foreign handle is refused instead of being used.
#include "plat/heap.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "plat/error.h"

namespace {

constexpr DWORD kHeapMark = 0x48656170;  // "Heap"

struct PlatHeap {
  DWORD mark;
  DWORD options;
};

PlatHeap* live_heap(HANDLE heap) {
  auto* h = static_cast<PlatHeap*>(heap);
  return h != nullptr && h->mark == kHeapMark ? h : nullptr;
}

// Zeroes the slack malloc gave beyond the request, so that every usable byte
// of a zeroed block reads 0.
void zero_slack(void* block, SIZE_T from) {
  SIZE_T usable = malloc_usable_size(block);
  if (usable > from) std::memset(static_cast<char*>(block) + from, 0, usable - from);
}

}  // namespace

HANDLE HeapCreate(DWORD options, SIZE_T, SIZE_T maximum_size) {
  if ((options & ~HEAP_NO_SERIALIZE) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (maximum_size != 0) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  auto* h = static_cast<PlatHeap*>(std::malloc(sizeof(PlatHeap)));
  if (h == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  h->mark = kHeapMark;
  h->options = options;
  return h;
}

BOOL HeapDestroy(HANDLE heap) {
  PlatHeap* h = live_heap(heap);
  if (h == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  h->mark = 0;
  std::free(h);
  return TRUE;
}

LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
  if (live_heap(heap) == nullptr) return nullptr;
  if (bytes == 0) bytes = 1;  // Windows hands out a distinct block for 0 too
  if ((flags & HEAP_ZERO_MEMORY) == 0) return std::malloc(bytes);
  void* block = std::calloc(1, bytes);
  if (block != nullptr) zero_slack(block, bytes);
  return block;
}

LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T bytes) {
  if (live_heap(heap) == nullptr || block == nullptr) return nullptr;
  if (bytes == 0) bytes = 1;  // realloc(p, 0) would free the block
  SIZE_T old_usable = malloc_usable_size(block);
  if ((flags & HEAP_REALLOC_IN_PLACE_ONLY) != 0) return bytes <= old_usable ? block : nullptr;
  void* moved = std::realloc(block, bytes);
  if (moved != nullptr && (flags & HEAP_ZERO_MEMORY) != 0) zero_slack(moved, old_usable);
  return moved;
}

BOOL HeapFree(HANDLE heap, DWORD, LPVOID block) {
  if (live_heap(heap) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::free(block);
  return TRUE;
}

SIZE_T HeapSize(HANDLE heap, DWORD, LPCVOID block) {
  if (live_heap(heap) == nullptr || block == nullptr) return static_cast<SIZE_T>(-1);
  return malloc_usable_size(const_cast<void*>(block));
}

BOOL HeapSetInformation(HANDLE heap, HEAP_INFORMATION_CLASS info_class, PVOID info,
                        SIZE_T info_length) {
  if (info_class == HeapCompatibilityInformation && live_heap(heap) != nullptr &&
      info != nullptr && info_length >= sizeof(ULONG)) {
    ULONG mode;
    std::memcpy(&mode, info, sizeof mode);
    if (mode == 0 || mode == 2) return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}
