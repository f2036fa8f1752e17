// The slim memory manager, chosen by VRQ_MEMMGR_STYLE "slim" or "purify":
// every allocation is a block of its own on the private heap, with no
// headers, clumps, size classes, statistics or caches, so that a memory
// checker sees each allocation and each release as it happens. Misuse stops
// the process. Functions that mean nothing without clumps or statistics
// answer with constants.
//
// The manager remembers which blocks it handed out: the private heap cannot
// tell one of its blocks from any other pointer, and a resize or free of
// something that is no block must stop the process rather than hand the
// pointer to the heap. It also remembers each block's size as asked and
// answers that as the block's size: the allocator below may round a block
// up by an amount that depends on what it held before, and an array that
// grew into that slack would grow in place in one build and move in another.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "memmgr_internal.h"
#include "plat/heap.h"
#include "rtlcore/sync.h"
#include "rtlcore/xar.h"
#include "rtlcore_internal.h"

namespace {

constexpr size_t kSlimMaxRequest = 0x7FFFFFFF;
constexpr int kPoolEntries = 500;

// ---- the blocks handed out --------------------------------------------------

struct Shard {
  std::mutex mutex;
  std::unordered_map<const void*, size_t> blocks;  // block -> size asked
};
constexpr int kShards = 16;

Shard& shard_of(const void* p) {
  static Shard* shards = new Shard[kShards];  // lives as long as the process
  return shards[(reinterpret_cast<uintptr_t>(p) >> 4) % kShards];
}

void remember(const void* p, size_t size) {
  Shard& s = shard_of(p);
  std::lock_guard<std::mutex> guard(s.mutex);
  s.blocks[p] = size;
}

bool forget(const void* p) {
  Shard& s = shard_of(p);
  std::lock_guard<std::mutex> guard(s.mutex);
  return s.blocks.erase(p) != 0;
}

// The size of a block handed out; false for anything else.
bool known(const void* p, size_t* size) {
  Shard& s = shard_of(p);
  std::lock_guard<std::mutex> guard(s.mutex);
  auto it = s.blocks.find(p);
  if (it == s.blocks.end()) return false;
  *size = it->second;
  return true;
}

// The private heap; allocations made during the run-time start, before the
// start step that sets it up, set it up themselves.
HANDLE heap() {
  HANDLE h = rtl_private_heap();
  if (h != nullptr) return h;
  rtl_setup_private_heap();
  return rtl_private_heap();
}

void* alloc_block(size_t size) {
  void* p = HeapAlloc(heap(), HEAP_ZERO_MEMORY, size);
  if (p != nullptr) remember(p, size);
  return p;
}

void* alloc_fatal(size_t size, const char* function) {
  if (size > kSlimMaxRequest) memmgr_fatal(function, "overmax request");
  void* p = alloc_block(size);
  if (p == nullptr) memmgr_fatal(function, "out of memory");
  return p;
}

void* alloc_null(size_t size, const char* function) {
  if (size == 0) return nullptr;
  if (size > kSlimMaxRequest) memmgr_fatal(function, "overmax request");
  return alloc_block(size);
}

// ---- locks, pool table, user value ------------------------------------------

btkMutexHandle g_slim_lock;
btkMutexHandle g_pool_lock;
std::atomic<bool> g_slim_started{false};
void* g_user_value = nullptr;

struct PoolEntry {
  bool in_use;
  size_t size;
};
PoolEntry g_pools[kPoolEntries];

bool lock_made(btkMutexHandle* lock) {
  btk_mutex_init(lock, 0);
  return lock->impl != nullptr;
}

void start() {
  if (g_slim_started.load(std::memory_order_acquire)) return;
  rtl_lock();
  if (!g_slim_started.load(std::memory_order_relaxed)) {
    if (!lock_made(&g_slim_lock)) {
      std::fputs("Unable to initialize memory manager locks.  Exiting.\n", stdout);
      std::fflush(stdout);
      std::exit(1);
    }
    if (!lock_made(&g_pool_lock)) {
      std::fputs("Error initializing clump lock. Exiting...\n", stdout);
      std::fflush(stdout);
      std::exit(1);
    }
    g_slim_started.store(true, std::memory_order_release);
  }
  rtl_unlock();
}

memmgr_pool* pool_take(size_t size) {
  if (size == 0) memmgr_stop();
  start();
  btk_mutex_lock(&g_pool_lock);
  for (PoolEntry& e : g_pools) {
    if (!e.in_use) {
      e.in_use = true;
      e.size = size;
      btk_mutex_unlock(&g_pool_lock);
      return reinterpret_cast<memmgr_pool*>(&e);
    }
  }
  btk_mutex_unlock(&g_pool_lock);
  memmgr_stop();
}

// The entry behind a pool handle; anything but an entry in use stops the
// process without a message.
size_t pool_size(const void* handle, bool release) {
  auto at = reinterpret_cast<uintptr_t>(handle);
  auto first = reinterpret_cast<uintptr_t>(&g_pools[0]);
  if (at < first || at >= first + sizeof g_pools || (at - first) % sizeof(PoolEntry) != 0) memmgr_stop();
  start();
  btk_mutex_lock(&g_pool_lock);
  PoolEntry& e = g_pools[(at - first) / sizeof(PoolEntry)];
  bool in_use = e.in_use;
  size_t size = e.size;
  if (release) e.in_use = false;
  btk_mutex_unlock(&g_pool_lock);
  if (!in_use) memmgr_stop();
  return size;
}

}  // namespace

void* memmgr_slim_heap_alloc(size_t size) { return HeapAlloc(heap(), HEAP_ZERO_MEMORY, size); }
void memmgr_slim_heap_free(void* p) {
  if (p != nullptr) HeapFree(heap(), 0, p);
}
void* memmgr_slim_block_alloc(size_t size) { return alloc_block(size); }

namespace mmslim {

void* getmem(size_t size) {
  if (size == 0) return nullptr;
  return alloc_fatal(size, "getmem");
}

void* memmgr_getmem(memmgr_clump*, size_t size) {
  if (size == 0) return nullptr;
  return alloc_fatal(size, "memmgr_getmem");
}

void* getmem_clump(memmgr_clump*, size_t size) { return getmem(size); }
void* getmem_null(size_t size) { return alloc_null(size, "getmem_null"); }
void* memmgr_getmem_null(memmgr_clump*, size_t size) { return alloc_null(size, "getmem_null"); }
void* getmem_null_align16(size_t size) { return alloc_null(size, "getmem_null_align16"); }

void freemem(void* block) {
  if (block == nullptr) return;
  if (!forget(block)) memmgr_stop();
  HeapFree(heap(), 0, block);
}

size_t memmgr_block_size(const void* block) {
  if (block == nullptr) return 0;
  size_t size = 0;
  if (!known(block, &size)) memmgr_stop();
  return size;
}

void* relocmem(void* block, size_t size) {
  if (size > kSlimMaxRequest) memmgr_fatal("relocmem", "bad request");
  if (block == nullptr) return getmem(size);
  size_t old = 0;
  if (!known(block, &old)) memmgr_fatal("relocmem", "reloc on bad ptr");
  if (size == old) return block;
  if (size == 0) {
    freemem(block);
    return nullptr;
  }
  void* fresh = alloc_block(size);
  if (fresh == nullptr) memmgr_fatal("vrq_pure_realloc", "our of memory");
  std::memcpy(fresh, block, old < size ? old : size);
  freemem(block);
  return fresh;
}

void memmgr_init() { start(); }

int memmgr_init_then(void (*fn)()) {
  start();
  if (fn != nullptr) fn();
  return 0;
}

void* memmgr_user_value_set(void* value) {
  start();
  btk_mutex_lock(&g_slim_lock);
  void* before = g_user_value;
  g_user_value = value;
  btk_mutex_unlock(&g_slim_lock);
  return before;
}

void* memmgr_user_value_get() {
  start();
  btk_mutex_lock(&g_slim_lock);
  void* value = g_user_value;
  btk_mutex_unlock(&g_slim_lock);
  return value;
}

// ---- pools: a table entry per pool, a heap block per slot -------------------

memmgr_pool* pool_create(size_t slot_size, size_t, int) { return pool_take(slot_size); }
void* pool_getmem(memmgr_pool* pool) { return alloc_fatal(pool_size(pool, false), "pool_getmem"); }
void pool_reset(memmgr_pool* pool) { pool_size(pool, false); }
void pool_free(memmgr_pool* pool) { pool_size(pool, true); }

memmgr_bpool* bpool_create(size_t slot_size, size_t, int) {
  return reinterpret_cast<memmgr_bpool*>(pool_take(slot_size));
}
void* bpool_getmem(memmgr_bpool* pool) { return alloc_fatal(pool_size(pool, false), "bpool_getmem"); }
void bpool_freemem(memmgr_bpool*, void* slot) { freemem(slot); }

// The caller's pointer is cleared here too: code written for the default
// manager relies on it and would free the block a second time.
void bpool_freemem_clear(memmgr_bpool*, void** slot) {
  if (slot == nullptr) return;
  freemem(*slot);
  *slot = nullptr;
}

void bpool_reset(memmgr_bpool* pool) { pool_size(pool, false); }
void bpool_free(memmgr_bpool* pool) { pool_size(pool, true); }

// ---- constant answers -------------------------------------------------------

memmgr_clump* no_clump() { return nullptr; }
memmgr_clump* block_clump(const void*) { return nullptr; }
memmgr_clump* clump_create(int, DWORD) { return nullptr; }
memmgr_clump* arena_clump(memmgr_arena*) { return nullptr; }
void arena_rebind(memmgr_arena*) {}
int arena_unlocked(memmgr_arena*) { return 1; }
int one() { return 1; }
void visit_clumps(memmgr_visit_fn, void*, int) {}
void set_peak_hook(memmgr_peak_hook) {}
int set_pool_mode(int, int) { return 0; }
void register_size(size_t) {}

int debug_slot(memmgr_clump*, memmgr_debug_ops*** result) {
  if (result != nullptr) *result = nullptr;
  return 0;
}

int statistics_ext(long* blocks, size_t* bytes, size_t* with_overhead, size_t* peak, int) {
  if (blocks != nullptr) *blocks = 0;
  if (bytes != nullptr) *bytes = 0;
  if (with_overhead != nullptr) *with_overhead = 0;
  if (peak != nullptr) *peak = 0;
  return -1;
}

int statistics(long* blocks, size_t* bytes, size_t* with_overhead, size_t* peak) {
  return statistics_ext(blocks, bytes, with_overhead, peak, 0);
}

}  // namespace mmslim

void memmgr_fill_slim() {
  btk_memtable& t = btk_memory_table;
#define BTK_MEM(slot, kind, name, result, params, args, def, slim_ns, slim) t.name.set(slim_ns::slim);
#include "rtlcore/memmgr_list.h"
}
