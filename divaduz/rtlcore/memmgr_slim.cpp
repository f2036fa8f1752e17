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
// pointer to the heap.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "memmgr_internal.h"
#include "plat/heap.h"
#include "rtlcore/sync.h"
#include "rtlcore/xar.h"
#include "rtlcore_internal.h"

namespace {

constexpr size_t kMaxRequest = 0x7FFFFFFF;
constexpr int kPoolEntries = 500;

// ---- the blocks handed out --------------------------------------------------

struct Shard {
  std::mutex mutex;
  std::unordered_set<const void*> blocks;
};
constexpr int kShards = 16;

Shard& shard_of(const void* p) {
  static Shard* shards = new Shard[kShards];  // lives as long as the process
  return shards[(reinterpret_cast<uintptr_t>(p) >> 4) % kShards];
}

void remember(const void* p) {
  Shard& s = shard_of(p);
  std::lock_guard<std::mutex> guard(s.mutex);
  s.blocks.insert(p);
}

bool forget(const void* p) {
  Shard& s = shard_of(p);
  std::lock_guard<std::mutex> guard(s.mutex);
  return s.blocks.erase(p) != 0;
}

bool known(const void* p) {
  Shard& s = shard_of(p);
  std::lock_guard<std::mutex> guard(s.mutex);
  return s.blocks.count(p) != 0;
}

// The private heap; allocations made during the run-time start, before the
// start step that sets it up, set it up themselves.
HANDLE heap() {
  HANDLE h = rtl_private_heap();
  if (h != nullptr) return h;
  rtl_install_pvtheap_allocator();
  rtl_setup_private_heap();
  return rtl_private_heap();
}

void* alloc_block(size_t size) {
  void* p = HeapAlloc(heap(), HEAP_ZERO_MEMORY, size);
  if (p != nullptr) remember(p);
  return p;
}

void* alloc_fatal(size_t size, const char* function) {
  if (size > kMaxRequest) memmgr_fatal(function, "overmax request");
  void* p = alloc_block(size);
  if (p == nullptr) memmgr_fatal(function, "out of memory");
  return p;
}

void* alloc_null(size_t size, const char* function) {
  if (size == 0) return nullptr;
  if (size > kMaxRequest) memmgr_fatal(function, "overmax request");
  return alloc_block(size);
}

// ---- locks, pool table, user value ------------------------------------------

btkMutexHandle g_slim_lock;
btkMutexHandle g_pool_lock;
std::atomic<bool> g_started{false};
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
  if (g_started.load(std::memory_order_acquire)) return;
  rtl_lock();
  if (!g_started.load(std::memory_order_relaxed)) {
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
    g_started.store(true, std::memory_order_release);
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
  if (!known(block)) memmgr_stop();
  return HeapSize(heap(), 0, block);
}

void* relocmem(void* block, size_t size) {
  if (size > kMaxRequest) memmgr_fatal("relocmem", "bad request");
  if (block == nullptr) return getmem(size);
  if (!known(block)) memmgr_fatal("relocmem", "reloc on bad ptr");
  size_t old = HeapSize(heap(), 0, block);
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
  using namespace mmslim;
  btk_memtable& t = btk_memory_table;
  t.xar_extend.set(mmslim::xar_extend);
  t.xar_free.set(mmslim::xar_free);
  t.xar_last.set(mmslim::xar_last);
  t.xar_shrink.set(mmslim::xar_shrink);
  t.xar_count.set(mmslim::xar_count);
  t.xar_count_checked.set(mmslim::xar_count_checked);
  t.xar_reserved_size.set(mmslim::xar_reserved_size);
  t.xar_resize.set(mmslim::xar_resize);
  t.xar_resize_w_check.set(mmslim::xar_resize_w_check);
  t.xar_params.set(mmslim::xar_params);
  t.xar_insert.set(mmslim::xar_insert);
  t.xar_remove.set(mmslim::xar_remove);
  t.xar_replicate.set(mmslim::xar_replicate);
  t.xar_is_tail_clear.set(mmslim::xar_is_tail_clear);
  t.xar_cpy.set(mmslim::xar_cpy);
  t.memmgr_xar_growth_begin.set(mmslim::memmgr_xar_growth_begin);
  t.xar_growth_begin.set(mmslim::xar_growth_begin);
  t.gxar_begin.set(mmslim::gxar_begin);
  t.xar_max_count.set(mmdef::xar_max_count);
  t.xar_alloc_2.set(mmslim::xar_alloc);
  t.xar_alloc_clump_2.set(mmslim::xar_alloc_clump);
  t.xar_append_2.set(mmslim::xar_append);
  t.xar_extend_2.set(mmslim::xar_extend);
  t.xar_resize_2.set(mmslim::xar_resize);
  t.xar_insert_2.set(mmslim::xar_insert);
  t.xar_cpy_2.set(mmslim::xar_cpy);
  t.xar_replicate_2.set(mmslim::xar_replicate);
  t.xar_resize_w_check_2.set(mmslim::xar_resize_w_check);
  t.gxar_begin_2.set(mmslim::gxar_begin);
  t.memmgr_arena_create.set(mmslim::memmgr_arena_create);
  t.memmgr_arena_used.set(mmslim::memmgr_arena_used);
  t.memmgr_arena_report.set(mmslim::memmgr_arena_report);
  t.memmgr_arena_free.set(mmslim::memmgr_arena_free);
  t.memmgr_arena_reset.set(mmslim::memmgr_arena_reset);
  t.memmgr_arena_getmem.set(mmslim::memmgr_arena_getmem);
  t.memmgr_arena_release_to.set(mmslim::memmgr_arena_release_to);
  t.memmgr_arena_is_valid.set(mmslim::memmgr_arena_is_valid);
  t.memmgr_arena_clump.set(arena_clump);
  t.memmgr_arena_rebind.set(arena_rebind);
  t.getmem.set(mmslim::getmem);
  t.memmgr_getmem.set(mmslim::memmgr_getmem);
  t.getmem_null.set(mmslim::getmem_null);
  t.memmgr_getmem_null.set(mmslim::memmgr_getmem_null);
  t.getmem_null_align16.set(mmslim::getmem_null_align16);
  t.memmgr_clump_getmem.set(mmslim::memmgr_getmem);
  t.relocmem.set(mmslim::relocmem);
  t.freemem.set(mmslim::freemem);
  t.memmgr_block_size.set(mmslim::memmgr_block_size);
  t.memmgr_block_clump.set(block_clump);
  t.memmgr_check_pools.set(mmdef::memmgr_zero);
  t.memmgr_out_of_memory_seen.set(mmdef::memmgr_zero);
  t.memmgr_visit_clumps.set(visit_clumps);
  t.memmgr_debug_slot.set(debug_slot);
  t.memmgr_user_value_set.set(mmslim::memmgr_user_value_set);
  t.memmgr_user_value_get.set(mmslim::memmgr_user_value_get);
  t.memmgr_clump_create.set(clump_create);
  t.memmgr_statistics.set(statistics);
  t.memmgr_statistics_ext.set(statistics_ext);
  t.memmgr_init_then.set(mmslim::memmgr_init_then);
  t.memmgr_init.set(mmslim::memmgr_init);
  t.memmgr_print_statistics.set(mmdef::memmgr_zero);
  t.memmgr_reserved61.set(mmdef::memmgr_nothing);
  t.memmgr_reserved62.set(mmdef::memmgr_nothing);
  t.memmgr_is_slim.set(one);
  t.memmgr_at_exit.set(mmdef::memmgr_zero);
  t.memmgr_reserved65.set(mmdef::memmgr_two);
  t.memmgr_current_clump.set(no_clump);
  t.memmgr_track_peak.set(mmdef::memmgr_nothing);
  t.memmgr_set_peak_hook.set(set_peak_hook);
  t.memmgr_set_pool_mode.set(set_pool_mode);
  t.memmgr_arena_is_unlocked.set(arena_unlocked);
  t.memmgr_clump_release.set(mmdef::memmgr_nothing);
  t.memmgr_clump_trim.set(mmdef::memmgr_nothing);
  t.memmgr_default_clump.set(no_clump);
  t.getmem_2.set(mmslim::getmem);
  t.getmem_align16.set(mmslim::getmem);
  t.getmem_null_align16_2.set(mmslim::getmem);
  t.memmgr_getmem_2.set(getmem_clump);
  t.memmgr_getmem_null_2.set(getmem_clump);
  t.memmgr_getmem_nopool.set(getmem_clump);
  t.getmem_null_2.set(mmslim::getmem_null);
  t.pool_getmem_2.set(mmslim::pool_getmem);
  t.pool_create.set(mmslim::pool_create);
  t.pool_getmem.set(mmslim::pool_getmem);
  t.relocmem_2.set(mmslim::relocmem);
  t.pool_freemem.set(mmslim::freemem);
  t.pool_reset.set(mmslim::pool_reset);
  t.memmgr_arena_create_2.set(mmslim::memmgr_arena_create);
  t.pool_free.set(mmslim::pool_free);
  t.memmgr_reserved89.set(mmdef::memmgr_nothing);
  t.har_access.set(mmslim::har_access);
  t.bpool_create.set(mmslim::bpool_create);
  t.har_append.set(mmslim::har_append);
  t.bpool_getmem.set(mmslim::bpool_getmem);
  t.har_remove.set(mmslim::har_remove);
  t.bpool_freemem.set(mmslim::bpool_freemem);
  t.har_shrink.set(mmslim::har_shrink);
  t.bpool_freemem_clear.set(mmslim::bpool_freemem_clear);
  t.bpool_reset.set(mmslim::bpool_reset);
  t.bpool_free.set(mmslim::bpool_free);
  t.memmgr_register_size.set(register_size);
  t.xar_alloc.set(mmslim::xar_alloc);
  t.xar_alloc_clump.set(mmslim::xar_alloc_clump);
  t.xar_append.set(mmslim::xar_append);
}
