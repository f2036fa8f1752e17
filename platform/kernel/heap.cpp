// Private heaps over the block sources of plat/blocks.h. A heap handle points
// at a record with a mark, so that a null or plainly foreign handle is refused
// instead of being used; the record names the source its blocks come from.
#include "plat/heap.h"

#include <cstring>

#include "plat/blocks.h"
#include "plat/error.h"

namespace {

constexpr DWORD kHeapMark = 0x48656170;  // "Heap"

struct PlatHeap {
  DWORD mark;
  DWORD options;
  plat::BlockSource source;
};

PlatHeap* live_heap(HANDLE heap) {
  auto* h = static_cast<PlatHeap*>(heap);
  return h != nullptr && h->mark == kHeapMark ? h : nullptr;
}

// Zeroes the slack the source gave beyond the request, so that every usable
// byte of a zeroed block reads 0.
void zero_slack(plat::BlockSource source, void* block, SIZE_T from) {
  SIZE_T usable = plat::block_usable_size(source, block);
  if (usable > from) std::memset(static_cast<char*>(block) + from, 0, usable - from);
}

}  // namespace

namespace plat {

HANDLE heap_create_on(BlockSource source, DWORD options, SIZE_T maximum_size) {
  if ((options & ~HEAP_NO_SERIALIZE) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (maximum_size != 0) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  // The record itself comes from the C library: it outlives nothing it names.
  auto* h = static_cast<PlatHeap*>(block_alloc(BlockSource::system, sizeof(PlatHeap)));
  if (h == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  h->mark = kHeapMark;
  h->options = options;
  h->source = source;
  return h;
}

}  // namespace plat

HANDLE HeapCreate(DWORD options, SIZE_T, SIZE_T maximum_size) {
  return plat::heap_create_on(plat::kDefaultBlocks, options, maximum_size);
}

BOOL HeapDestroy(HANDLE heap) {
  PlatHeap* h = live_heap(heap);
  if (h == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  h->mark = 0;
  plat::block_free(plat::BlockSource::system, h);
  return TRUE;
}

LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
  PlatHeap* h = live_heap(heap);
  if (h == nullptr) return nullptr;
  if (bytes == 0) bytes = 1;  // Windows hands out a distinct block for 0 too
  if ((flags & HEAP_ZERO_MEMORY) == 0) return plat::block_alloc(h->source, bytes);
  void* block = plat::block_zalloc(h->source, bytes);
  if (block != nullptr) zero_slack(h->source, block, bytes);
  return block;
}

LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T bytes) {
  PlatHeap* h = live_heap(heap);
  if (h == nullptr || block == nullptr) return nullptr;
  if (bytes == 0) bytes = 1;  // realloc(p, 0) would free the block
  SIZE_T old_usable = plat::block_usable_size(h->source, block);
  if ((flags & HEAP_REALLOC_IN_PLACE_ONLY) != 0) return bytes <= old_usable ? block : nullptr;
  void* moved = plat::block_realloc(h->source, block, bytes);
  if (moved != nullptr && (flags & HEAP_ZERO_MEMORY) != 0) zero_slack(h->source, moved, old_usable);
  return moved;
}

BOOL HeapFree(HANDLE heap, DWORD, LPVOID block) {
  PlatHeap* h = live_heap(heap);
  if (h == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (block != nullptr) plat::block_free(h->source, block);
  return TRUE;
}

SIZE_T HeapSize(HANDLE heap, DWORD, LPCVOID block) {
  PlatHeap* h = live_heap(heap);
  if (h == nullptr || block == nullptr) return static_cast<SIZE_T>(-1);
  return plat::block_usable_size(h->source, block);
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
