// Private to rtlcore: the memory manager's records, its fatal and report
// paths, and the default implementations that memmgr_fill_default installs.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "plat/sync.h"
#include "rtlcore/memmgr.h"

constexpr int MEMMGR_MAX_CLUMPS = 64;
constexpr int MEMMGR_FFQ_CHUNK = 64;
constexpr uint32_t MEMMGR_CLUMP_MARK = 0x436c6d70;  // "Clmp"
constexpr unsigned char MEMMGR_POOL_SLOT_MARK = 0x73;  // check byte of a used pool slot
constexpr unsigned char MEMMGR_POOL_SLOT_FREE = 0x95;  // check byte of a free pool slot
constexpr int MEMMGR_SPARE_PAGES = 8;                  // empty pool pages a clump keeps

// Clump creation flags.
constexpr int MEMMGR_CLUMP_BOUND = 1;
constexpr int MEMMGR_CLUMP_NO_ZERO = 2;
constexpr int MEMMGR_CLUMP_NO_LOCKS = 4;

/// A chunk of queued foreign frees. A large block arrives already filled
/// with 0xFF by the thread that freed it, its header with it: its size word
/// travels beside it, so that the owner need not touch the block again
/// before giving it back to the heap. Zero stands beside anything else.
struct memmgr_ffq_chunk {
  void* entries[MEMMGR_FFQ_CHUNK];
  size_t size_words[MEMMGR_FFQ_CHUNK];
  int count;
  memmgr_ffq_chunk* next;
};

/// Frees of a thread-bound clump's blocks made by other threads.
struct memmgr_ffq {
  std::atomic<bool> busy;
  CRITICAL_SECTION lock;
  memmgr_ffq_chunk* chunks;  // newest first; the first one is filled
  std::atomic<int> chunk_count;
  std::atomic<int> pending;  // entries queued since the last drain
};

struct memmgr_pool;
struct memmgr_pool_page;

/// A clump's size-class pools: one slot per class of 8 bytes, indexed by
/// (size - 1) / 8. Readers go without a lock, so a table that has been
/// replaced by a longer one is kept (reachable through `older`).
struct memmgr_class_table {
  size_t count;
  memmgr_class_table* older;
  std::atomic<memmgr_pool*>* pools() { return reinterpret_cast<std::atomic<memmgr_pool*>*>(this + 1); }
};

// The first cache line holds what every allocation and free of the clump
// reads or writes; new_clump places the record on a line of its own.
struct memmgr_clump {
  uint32_t mark;
  std::atomic<DWORD> owner;          // owning thread id, 0 = shared or released
  CRITICAL_SECTION* block_lock;      // shared clumps: large blocks and statistics
  memmgr_ffq* ffq;                   // thread-bound clumps
  std::atomic<size_t> bytes;         // sum of rounded sizes
  std::atomic<size_t> bytes_overhead;  // including headers
  std::atomic<long> blocks;
  int heap_index;                    // heap-pool index of the creating thread
  bool lock_free;
  bool dont_zero;
  bool plain;                        // plain heap, zeroing, no block lock: the short roads
  uint8_t header;                    // header size of its large blocks (main clump: shorter)
  // The block the owner last resized on the heap and the bytes its heap
  // block holds: growing it within them needs no heap call. Only the owner
  // of a plain clump sets it; every road that gives a block back to the
  // heap or resizes it there forgets it first.
  void* grown;
  size_t grown_room;
  int flags;
  CRITICAL_SECTION* pools_lock;      // shared clumps
  bool before_locks;                 // created before the manager's locks existed
  int class_page_mode;
  std::atomic<memmgr_class_table*> classes;  // size-class pools, null until the first
  std::atomic<bool> pools_busy;      // a size-class pool is being created
  memmgr_pool_page* spare_pages[MEMMGR_SPARE_PAGES];  // empty default-size pool pages
  int spare_count;                   // guarded by the block lock (shared clumps)
  void* recycle;                     // array of recycled growable arrays
  memmgr_debug_ops* debug;
  int index;                         // in the clump table, -1 outside it
  int next_released;                 // next entry of the released list, -1 ends it
  std::atomic<bool> released;
  memmgr_clump* next_outside;        // clumps outside the table, kept for good
};
static_assert(offsetof(memmgr_clump, grown) + sizeof(void*) <= 64);

// Large-block headers sit in front of the caller's bytes and end in the size
// word, whose low byte is even (a pool slot has 0x73 there, an array 0x49):
//   main clump:   {tag, size high, size word}                     16 bytes
//   other clumps: {0, clump, tag, size high, size word}           32 bytes
// The size word is the rounded size's low 32 bits, plus 2 when the header
// carries a clump pointer. Both keep the caller's bytes 16-byte aligned.
constexpr size_t MEMMGR_MAIN_HEADER = 16;
constexpr size_t MEMMGR_CLUMP_HEADER = 32;
constexpr uint32_t MEMMGR_HAS_CLUMP = 2;

/// How large blocks reach the heap pool; tests swap it to watch or refuse.
struct memmgr_heap_ops {
  void* (*alloc)(int heap_index, size_t size, bool zero);
  void* (*realloc)(int heap_index, void* raw, size_t size);
  void (*free)(int heap_index, void* raw);
};
/// Read-only here: memmgr_set_heap swaps them, so that the short roads
/// learn they are closed.
extern const memmgr_heap_ops& memmgr_heap;
void memmgr_set_heap(const memmgr_heap_ops& ops);

/// "%s:  %s\n" on standard output, then an abnormal end.
[[noreturn]] void memmgr_fatal(const char* function, const char* message);
/// "%s: " (when function is given), the message, " (MEMMGR_INFO)\n".
void memmgr_report(const char* function, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
bool memmgr_is_strict();
/// Out-of-memory flag and message of the reporting allocations.
void memmgr_out_of_memory();

/// The calling thread's clump as allocations choose it (never null; starts
/// the manager when needed). Does not create a clump.
memmgr_clump* memmgr_calling_clump();
/// Whether the calling thread may use the clump without queueing.
bool memmgr_clump_usable(const memmgr_clump* clump);
/// The clump of a large block (fatal for anything else).
memmgr_clump* memmgr_owner_of(const void* block, const char* function);

// ---- Shared with pools, block pools and arenas ------------------------------

// Why getmem, relocmem and freemem leave their short roads: one word, so
// that they test it once.
constexpr uint8_t MEMMGR_BEYOND_PLAIN = 1;  // size classes or debug slots, for good
constexpr uint8_t MEMMGR_HEAP_SWAPPED = 2;  // while the heap functions are not the default ones

/// The manager's size-class switches (plain words set by memmgr_set_pool_mode
/// and memmgr_debug_slot). class_path is set once any clump may have a
/// size-class pool, and sends allocations through the class lookup.
struct memmgr_switches {
  std::atomic<bool> pools_on{false};
  std::atomic<bool> class_path{false};
  std::atomic<int> page_mode{1};
  std::atomic<uint8_t> closed{0};  // MEMMGR_BEYOND_PLAIN | MEMMGR_HEAP_SWAPPED
};
extern memmgr_switches& memmgr_sw;

/// Sends allocations through the size-class lookup from now on.
inline void memmgr_enable_class_path() {
  memmgr_sw.class_path.store(true, std::memory_order_relaxed);
  memmgr_sw.closed.fetch_or(MEMMGR_BEYOND_PLAIN, std::memory_order_relaxed);
}

/// Holds a critical section for a scope; a null one (a thread-bound or
/// lock-free owner) is no lock at all.
class memmgr_lock_guard {
 public:
  explicit memmgr_lock_guard(CRITICAL_SECTION* lock) : lock_(lock) {
    if (lock_ != nullptr) EnterCriticalSection(lock_);
  }
  ~memmgr_lock_guard() {
    if (lock_ != nullptr) LeaveCriticalSection(lock_);
  }
  memmgr_lock_guard(const memmgr_lock_guard&) = delete;
  memmgr_lock_guard& operator=(const memmgr_lock_guard&) = delete;

 private:
  CRITICAL_SECTION* lock_;
};

/// A size above 0 rounded up to the next multiple of 8.
inline size_t memmgr_round8(size_t size) { return ((size - 1) & ~size_t{7}) + 8; }

/// Overwrites freed memory with 0xFF so that stale use shows: all of it up
/// to 3,999 bytes, only the first and the last 1,000 bytes of anything larger.
inline void memmgr_fill_freed(void* from, size_t n) {
  constexpr size_t kFullFillLimit = 3999;
  constexpr size_t kEndFill = 1000;
  auto* p = static_cast<unsigned char*>(from);
  if (n > kFullFillLimit) {
    std::memset(p, 0xFF, kEndFill);
    std::memset(p + n - kEndFill, 0xFF, kEndFill);
  } else {
    std::memset(p, 0xFF, n);
  }
}

/// A new critical section from the heap pool of heap_index; null without memory.
CRITICAL_SECTION* memmgr_new_lock(int heap_index);
/// Ends the process abnormally after a report (crash hook, then abort).
[[noreturn]] void memmgr_stop();
/// A large block of the clump (no size-class pool); zeroed on request.
/// Failure sets the out-of-memory flag and, when report, prints the message.
void* memmgr_large_alloc(memmgr_clump* clump, size_t size, bool report, bool zero);
/// The calling thread's own clump, null when it has none.
memmgr_clump* memmgr_thread_clump();
DWORD memmgr_thread_id();
bool memmgr_multithreaded();
memmgr_clump* memmgr_main_clump();
/// The clump's debug operations, else the default clump's; null when none.
memmgr_debug_ops* memmgr_debug_of(const memmgr_clump* clump);
/// A free of a lock-free clump's block or slot made by a thread that does
/// not own it: queued for the owner, or, when the clump has been released,
/// done at once by release under the table lock. False when the caller may
/// free it itself. A large block's size word (rounded size, plus
/// MEMMGR_HAS_CLUMP for the longer header) lets the freeing thread fill it
/// before queueing; 0 queues the block as it is.
bool memmgr_free_foreign(memmgr_clump* clump, void* block, void (*release)(void* block),
                         size_t size_word = 0);
/// Drains the clump's foreign-free queue when its owner calls and entries wait.
void memmgr_drain_pending(memmgr_clump* clump);
/// Calls fn for a snapshot of the clump table (usable ones only on request).
void memmgr_each_clump(void (*fn)(memmgr_clump* clump, void* user), void* user, bool usable_only);
/// Holds the clump table lock (none before the manager is multi-threaded).
void memmgr_table_lock();
void memmgr_table_unlock();

// ---- Pools (pool.cpp) -------------------------------------------------------

constexpr uint16_t MEMMGR_PAGE_MARK = 0x8531;
constexpr size_t MEMMGR_DEFAULT_PAYLOAD = 65435;
constexpr size_t MEMMGR_SLOT_HEADER = 8;
constexpr size_t MEMMGR_CLASS_LIMIT = 1024;  // largest size served by automatic classes

/// The 8 bytes in front of a slot's caller bytes: the check byte stands 4
/// and the index 2 bytes before them, where an array header keeps its mark
/// and element size and a large block the low byte of its size word.
struct memmgr_slot_header {
  uint32_t tag;    // the debug operations' tag (low 32 bits)
  uint8_t check;   // MEMMGR_POOL_SLOT_MARK or MEMMGR_POOL_SLOT_FREE
  uint8_t unused;
  uint16_t index;  // used: own position in 8-byte units; free: the next free slot
};
static_assert(sizeof(memmgr_slot_header) == MEMMGR_SLOT_HEADER);

/// A page of a pool, a large block of the pool's clump; slots follow.
struct memmgr_pool_page {
  memmgr_pool* pool;
  memmgr_pool_page* prev;
  memmgr_pool_page* next;
  uint16_t first_free;    // index of the first free slot, 0 = none
  uint16_t used;
  uint16_t mark;          // MEMMGR_PAGE_MARK
  uint16_t stride_units;  // slot stride / 8, for the clump's spare-page cache
};
static_assert(sizeof(memmgr_pool_page) == 32);

struct memmgr_pool {
  memmgr_pool_page* first;  // pages with free slots come before full ones
  memmgr_pool_page* spare;  // one empty page of a pool with its own page size
  memmgr_clump* clump;
  std::atomic<DWORD> owner;  // 0 = any thread
  CRITICAL_SECTION* lock;    // only without owner and without the lock-free flag
  bool lock_free;
  bool dont_zero;
  bool aligned;
  bool default_size;         // pages of the default payload, shared through the clump's cache
  int page_count;
  size_t slot_size;          // caller bytes, a multiple of 8
  size_t stride;             // slot size + 8
  size_t payload;
  size_t page_bytes;
  size_t page_block;         // page bytes as the clump counts them (rounded to 8)
};

// Page lists of pools and block pools: the pool's `first`, the pages' `prev`
// and `next`; pages with free slots stand before full ones.
template <class Pool, class Page>
void memmgr_page_unlink(Pool* pool, Page* page) {
  if (page->prev != nullptr) {
    page->prev->next = page->next;
  } else {
    pool->first = page->next;
  }
  if (page->next != nullptr) page->next->prev = page->prev;
  page->prev = page->next = nullptr;
}

/// Links page behind after, or at the front for a null after.
template <class Pool, class Page>
void memmgr_page_link_after(Pool* pool, std::type_identity_t<Page>* after, Page* page) {
  page->prev = after;
  page->next = after != nullptr ? after->next : pool->first;
  if (page->next != nullptr) page->next->prev = page;
  if (after != nullptr) {
    after->next = page;
  } else {
    pool->first = page;
  }
}

/// The first page just filled: it moves behind the pages that still have
/// free slots.
template <class Pool, class Page>
void memmgr_page_retire_full(Pool* pool, Page* page) {
  Page* after = nullptr;
  for (Page* p = page->next; p != nullptr && p->first_free != 0; p = p->next) after = p;
  if (after == nullptr) return;
  memmgr_page_unlink(pool, page);
  memmgr_page_link_after(pool, after, page);
}

/// Size-class allocation of getmem and its variants: *handled is false when
/// the clump has no class pool for the size (the caller makes a large block).
void* memmgr_class_getmem(memmgr_clump* clump, size_t size, bool report, bool* handled);
/// A size-class request for a clump the calling thread may not use: the
/// class creation's report (a stop with the checks on) when it has none.
void memmgr_class_refused(memmgr_clump* clump, size_t size);
/// The size-class pool of the clump for that size, null when there is none.
memmgr_pool* memmgr_class_pool(memmgr_clump* clump, size_t size);
/// Per-thread clumps: the default clump's classes for a new clump; the new
/// owner for the pools of an adopted one.
void memmgr_class_copy(memmgr_clump* clump);
void memmgr_class_rebind(memmgr_clump* clump, DWORD owner);
/// Counts each page of the clump's size-class pools as its used slots.
void memmgr_class_statistics(memmgr_clump* clump, long* blocks, ptrdiff_t* bytes);
/// The pool of a used slot; a slot that is not one stops the process.
memmgr_pool* memmgr_slot_pool(const void* slot, const char* function);
/// Whether the calling thread may use the pool (a lock, no owner, or its owner).
bool memmgr_pool_usable(const memmgr_pool* pool);
/// The height of a block pool's address tree (for tests).
int memmgr_bpool_tree_height(const memmgr_bpool* pool);
inline bool memmgr_is_slot(const void* block) {
  return static_cast<const unsigned char*>(block)[-4] == MEMMGR_POOL_SLOT_MARK;
}
inline uint32_t* memmgr_slot_tag(void* slot) {
  return &(static_cast<memmgr_slot_header*>(slot) - 1)->tag;
}

// Default implementations, installed by memmgr_fill_default (a function can
// serve several slots).
namespace mmdef {
#define BTK_MEM(slot, kind, name, result, params, args, def, slim_ns, slim) result def params;
#include "rtlcore/memmgr_list.h"
}  // namespace mmdef

// ---- The slim manager (memmgr_slim*.cpp, arena.cpp) -------------------------

/// Zeroed private-heap memory for the slim manager's own records.
void* memmgr_slim_heap_alloc(size_t size);
void memmgr_slim_heap_free(void* block);
/// A zeroed block handed out to callers (freemem and relocmem know it).
void* memmgr_slim_block_alloc(size_t size);

// The slim manager's own slot functions, installed by memmgr_fill_slim; the
// slots it shares with the default manager are not declared again here.
#define BTK_MEM_SLIM_DECL_mmslim(result, fn, params) result fn params;
#define BTK_MEM_SLIM_DECL_mmdef(result, fn, params)
namespace mmslim {
#define BTK_MEM(slot, kind, name, result, params, args, def, slim_ns, slim) \
  BTK_MEM_SLIM_DECL_##slim_ns(result, slim, params)
#include "rtlcore/memmgr_list.h"
}  // namespace mmslim
#undef BTK_MEM_SLIM_DECL_mmslim
#undef BTK_MEM_SLIM_DECL_mmdef
