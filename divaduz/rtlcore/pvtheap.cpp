// The private heap, the heap pool of the memory manager's large blocks, and
// the two allocator records (toolkit and private heap).
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "plat/blocks.h"
#include "plat/env.h"
#include "plat/heap.h"
#include "plat/thread.h"
#include "rtlcore/memmgr.h"
#include "rtlcore_internal.h"

namespace {

std::atomic<HANDLE> g_private_heap{nullptr};
// The pool record: word 0 the heap count n, words 1..n the heap handles.
std::atomic<uintptr_t*> g_pool{nullptr};

// A pool block carries four words in front; the last names its heap.
constexpr size_t kPoolHeader = 16;

HANDLE new_heap(plat::BlockSource source = plat::kDefaultBlocks) {
  HANDLE heap = plat::heap_create_on(source, 0, 0);
  if (heap != nullptr) {
    ULONG lfh = 2;
    HeapSetInformation(heap, HeapCompatibilityInformation, &lfh, sizeof lfh);  // failure is harmless
  }
  return heap;
}

void* heap_alloc(size_t size) {
  return HeapAlloc(g_private_heap.load(std::memory_order_acquire), 0, size != 0 ? size : 1);
}

void* heap_realloc(void* block, size_t size) {
  if (block == nullptr) return heap_alloc(size);
  return HeapReAlloc(g_private_heap.load(std::memory_order_acquire), 0, block, size != 0 ? size : 1);
}

void heap_free(void* block) {
  if (block != nullptr) HeapFree(g_private_heap.load(std::memory_order_acquire), 0, block);
}

void* toolkit_realloc(void* block, size_t size) { return relocmem(block, size != 0 ? size : 1); }

HANDLE heap_of(const void* block) {
  HANDLE heap;
  std::memcpy(&heap, static_cast<const unsigned char*>(block) - sizeof(HANDLE), sizeof heap);
  return heap;
}

}  // namespace

constinit btk_allocator btk_pvtheap_record = {
    btk_lazy_stub<btk_pvtheap_record, &btk_allocator::alloc>,
    btk_lazy_stub<btk_pvtheap_record, &btk_allocator::realloc>,
    btk_lazy_stub<btk_pvtheap_record, &btk_allocator::free>,
};

constinit btk_allocator btk_toolkit_record = {
    btk_lazy_stub<btk_toolkit_record, &btk_allocator::alloc>,
    btk_lazy_stub<btk_toolkit_record, &btk_allocator::realloc>,
    btk_lazy_stub<btk_toolkit_record, &btk_allocator::free>,
};

void rtl_install_toolkit_allocator() {
  btk_toolkit_record.alloc.set(btk_getmem_nonzero);
  btk_toolkit_record.realloc.set(toolkit_realloc);
  btk_toolkit_record.free.set(freemem);
}

HANDLE rtl_private_heap() { return g_private_heap.load(std::memory_order_acquire); }

void rtl_setup_private_heap() {
  // The slim manager's first block may come before this start step, on
  // any thread; one heap is found or made.
  static constinit std::mutex once;
  if (g_private_heap.load(std::memory_order_acquire) == nullptr) {
    std::lock_guard<std::mutex> guard(once);
    if (g_private_heap.load(std::memory_order_acquire) == nullptr) {
      auto heap = reinterpret_cast<HANDLE>(btk_shared_get("PVTHEAP"));
      if (heap == nullptr) {
        // The slim manager gives every block to the private heap so that a
        // memory checker sees each one: that heap stays on the C library's
        // malloc, which the checkers know.
        bool slim = rtl_memmgr_style_is_slim(plat::environment_storage("VRQ_MEMMGR_STYLE"));
        heap = new_heap(slim ? plat::BlockSource::system : plat::kDefaultBlocks);
        if (heap != nullptr) btk_shared_set("PVTHEAP", reinterpret_cast<uintptr_t>(heap));
      }
      g_private_heap.store(heap, std::memory_order_release);
    }
  }
  // Only now: a thread whose first call finds a slot filled calls the heap
  // function directly, without waiting for the start to end.
  btk_pvtheap_record.alloc.set(heap_alloc);
  btk_pvtheap_record.realloc.set(heap_realloc);
  btk_pvtheap_record.free.set(heap_free);
}

void rtl_setup_heap_pool() {
  if (g_pool.load(std::memory_order_acquire) != nullptr) return;
  const char* text = plat::environment_storage("BTK_PVTHEAP_POOL_SIZE");
  if (text == nullptr) return;
  errno = 0;
  int n = std::atoi(text);
  if (n <= 0 || errno != 0) return;
  int cores = btk_num_processor_cores();
  if (n > cores) n = cores;
  if (n <= 0) return;
  auto* pool = reinterpret_cast<uintptr_t*>(btk_shared_get("PVTHEAP_POOL"));
  if (pool != nullptr) {
    g_pool.store(pool, std::memory_order_release);
    return;
  }
  pool = static_cast<uintptr_t*>(btk_pvtheap_alloc(sizeof(uintptr_t) * (1 + n)));
  if (pool == nullptr) return;
  btk_shared_set("PVTHEAP_POOL", reinterpret_cast<uintptr_t>(pool));
  pool[0] = static_cast<uintptr_t>(n);
  // The index is computed before the pool is visible, from its own count.
  uint32_t hash = (GetCurrentThreadId() / 4) * 0x9E3779B1u;
  int own = static_cast<int>(hash % static_cast<uint32_t>(n));
  for (int i = 0; i < n; ++i) {
    HANDLE heap = i == own && rtl_private_heap() != nullptr ? rtl_private_heap() : new_heap();
    pool[1 + i] = reinterpret_cast<uintptr_t>(heap);
  }
  g_pool.store(pool, std::memory_order_release);
}

int btk_pvtheap_pool_index() {
  uintptr_t* pool = g_pool.load(std::memory_order_acquire);
  if (pool == nullptr || pool[0] == 0) return 0;
  uint32_t hash = (GetCurrentThreadId() / 4) * 0x9E3779B1u;
  return static_cast<int>(hash % static_cast<uint32_t>(pool[0]));
}

int rtl_pool_index_for_new() {
  return g_pool.load(std::memory_order_acquire) != nullptr ? btk_pvtheap_pool_index()
                                                           : RTL_PLAIN_HEAP;
}

void* rtl_pool_alloc(int index, size_t size, bool zero) {
  uintptr_t* pool = g_pool.load(std::memory_order_acquire);
  if (pool == nullptr || index == RTL_PLAIN_HEAP)
    return zero ? plat::block_zalloc(plat::kDefaultBlocks, size) : plat::block_alloc(plat::kDefaultBlocks, size);
  if (size > SIZE_MAX - kPoolHeader) return nullptr;
  auto n = static_cast<int>(pool[0]);
  if (index < 0 || index >= n) index = btk_pvtheap_pool_index();
  auto heap = reinterpret_cast<HANDLE>(pool[1 + index]);
  // A pool heap that could not be created falls back to the private heap
  // rather than failing every allocation of the threads mapped to it.
  if (heap == nullptr) heap = rtl_private_heap();
  auto* raw = static_cast<unsigned char*>(HeapAlloc(heap, zero ? HEAP_ZERO_MEMORY : 0, size + kPoolHeader));
  if (raw == nullptr) return nullptr;
  std::memset(raw, 0, kPoolHeader - sizeof(HANDLE));
  std::memcpy(raw + kPoolHeader - sizeof(HANDLE), &heap, sizeof heap);
  return raw + kPoolHeader;
}

void* rtl_pool_realloc(int index, void* block, size_t size) {
  if (block == nullptr) return rtl_pool_alloc(index, size, false);
  if (g_pool.load(std::memory_order_acquire) == nullptr || index == RTL_PLAIN_HEAP)
    return plat::block_realloc(plat::kDefaultBlocks, block, size);
  if (size > SIZE_MAX - kPoolHeader) return nullptr;
  auto* raw = static_cast<unsigned char*>(block) - kPoolHeader;
  auto* moved = static_cast<unsigned char*>(HeapReAlloc(heap_of(block), 0, raw, size + kPoolHeader));
  return moved != nullptr ? moved + kPoolHeader : nullptr;
}

void rtl_pool_free(int index, void* block) {
  if (block == nullptr) return;
  if (g_pool.load(std::memory_order_acquire) == nullptr || index == RTL_PLAIN_HEAP) {
    plat::block_free(plat::kDefaultBlocks, block);
    return;
  }
  HeapFree(heap_of(block), 0, static_cast<unsigned char*>(block) - kPoolHeader);
}

// ---- Public entries ---------------------------------------------------------

void* btk_pvtheap_pool_alloc(int index, size_t size) {
  return rtl_pool_alloc(index == RTL_PLAIN_HEAP ? -1 : index, size, false);
}
void btk_pvtheap_pool_free(void* block) { rtl_pool_free(0, block); }
void* btk_pvtheap_pool_realloc(int index, void* block, size_t size) {
  return rtl_pool_realloc(index == RTL_PLAIN_HEAP ? -1 : index, block, size);
}

void* btk_pvtheap_alloc(size_t size) { return btk_pvtheap_record.alloc(size); }
void* btk_pvtheap_realloc(void* block, size_t size) { return btk_pvtheap_record.realloc(block, size); }
void btk_pvtheap_free(void* block) { btk_pvtheap_record.free(block); }
void btk_pvtheap_free_entry(void* block) { btk_pvtheap_record.free(block); }
size_t btk_pvtheap_size(const void* block) {
  return HeapSize(g_private_heap.load(std::memory_order_acquire), 0, block);
}

void* btk_alloc(size_t size) { return btk_toolkit_record.alloc(size); }
void* btk_realloc(void* block, size_t size) { return btk_toolkit_record.realloc(block, size); }
void btk_free(void* block) { btk_toolkit_record.free(block); }
btk_allocator* btk_default_allocator() { return &btk_toolkit_record; }

void* btk_getmem_nonzero(size_t size) { return getmem(size != 0 ? size : 1); }

void freemem_sized(void* block, size_t) {
  if (block != nullptr) freemem(block);
}
