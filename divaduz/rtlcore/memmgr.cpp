// Default memory manager: large blocks in clumps, lock-free per-thread clumps,
// queued foreign frees, the 0xFF fill on free, statistics. Pools, the
// size classes and arenas live in pool*.cpp and arena.cpp.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "memmgr_internal.h"
#include "plat/blocks.h"
#include "plat/thread.h"
#include "rtlcore_internal.h"

namespace {

void* heap_alloc(int index, size_t size, bool zero) { return rtl_pool_alloc(index, size, zero); }
void* heap_realloc(int index, void* raw, size_t size) { return rtl_pool_realloc(index, raw, size); }
void heap_free(int index, void* raw) { rtl_pool_free(index, raw); }

}  // namespace

namespace {

// The words every allocation and free reads, on one cache line.
struct alignas(64) HotWords {
  memmgr_heap_ops heap;
  memmgr_switches sw;
  std::atomic<memmgr_clump*> main;   // the main clump, null until it exists
  std::atomic<bool> debug_slots;     // set once a debug slot has been handed out
  std::atomic<bool> multithreaded;
};
constinit HotWords g_hot = {{heap_alloc, heap_realloc, heap_free}, {}, {nullptr}, {false}, {false}};

}  // namespace

const memmgr_heap_ops& memmgr_heap = g_hot.heap;

void memmgr_set_heap(const memmgr_heap_ops& ops) {
  g_hot.heap = ops;
  if (ops.alloc == heap_alloc && ops.realloc == heap_realloc && ops.free == heap_free) {
    g_hot.sw.closed.fetch_and(static_cast<uint8_t>(~MEMMGR_HEAP_SWAPPED), std::memory_order_relaxed);
  } else {
    g_hot.sw.closed.fetch_or(MEMMGR_HEAP_SWAPPED, std::memory_order_relaxed);
  }
}
memmgr_switches& memmgr_sw = g_hot.sw;

namespace {

// The run time's own allocator is called directly while nobody has swapped
// the heap functions.
constexpr plat::BlockSource kBlocks = plat::kDefaultBlocks;

[[gnu::always_inline]] inline void* heap_get(int index, size_t size, bool zero) {
  if (index == RTL_PLAIN_HEAP && g_hot.heap.alloc == heap_alloc)
    return zero ? plat::block_zalloc(kBlocks, size) : plat::block_alloc(kBlocks, size);
  return g_hot.heap.alloc(index, size, zero);
}
[[gnu::always_inline]] inline void* heap_resize(int index, void* raw, size_t size) {
  if (index == RTL_PLAIN_HEAP && g_hot.heap.realloc == heap_realloc)
    return plat::block_realloc(kBlocks, raw, size);
  return g_hot.heap.realloc(index, raw, size);
}
[[gnu::always_inline]] inline void heap_put(int index, void* raw) {
  if (index == RTL_PLAIN_HEAP && g_hot.heap.free == heap_free) {
    plat::block_free(kBlocks, raw);
    return;
  }
  g_hot.heap.free(index, raw);
}

// Requests above this cannot be rounded and headed without wrapping.
constexpr size_t kMaxRequest = SIZE_MAX / 2;
constexpr size_t kCallocAbove = 64 * 1024;

std::atomic<bool> g_started{false};
std::atomic<bool> g_strict{false};
std::atomic<bool> g_oom{false};
std::atomic<size_t> g_peak{0};
std::atomic<memmgr_peak_hook> g_peak_hook{nullptr};

// The clump table; guarded by g_table_lock once the manager is multi-threaded.
memmgr_clump* g_table[MEMMGR_MAX_CLUMPS];
int g_used = 1;  // entry 0 is the default clump
int g_released_head = -1;
CRITICAL_SECTION g_table_lock;
std::atomic<memmgr_clump*> g_default{nullptr};
memmgr_clump* g_outside = nullptr;  // clumps made by memmgr_clump_create
constinit std::mutex g_init_mutex;

// The thread's words take the model a shared library may be loaded with at
// any time (the API's library carries the manager), through TLS descriptors
// (rtlcore's CMakeLists.txt): their call keeps every register but one, so
// the short roads save none for it, and in a program the linker turns it
// into a plain offset from the thread pointer.
thread_local memmgr_clump* t_clump = nullptr;
thread_local DWORD t_thread_id = 0;

// Gives the thread's clump back when the thread ends.
struct ClumpExit {
  bool armed = false;
  ~ClumpExit() {
    if (armed) mmdef::memmgr_clump_release();
  }
};
thread_local ClumpExit t_clump_exit;

DWORD my_thread_id() {
  DWORD id = t_thread_id;
  if (id == 0) id = t_thread_id = GetCurrentThreadId();
  return id;
}

uint32_t load32(const unsigned char* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void store32(unsigned char* p, uint32_t v) { std::memcpy(p, &v, sizeof v); }
uintptr_t load_word(const unsigned char* p) {
  uintptr_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void store_word(unsigned char* p, uintptr_t v) { std::memcpy(p, &v, sizeof v); }

// A large block as its header describes it.
struct BlockInfo {
  unsigned char* raw;  // start of the header, what the heap handed out
  memmgr_clump* clump;
  size_t rounded;
  size_t header;
};

[[gnu::always_inline]] inline bool decode(const void* block, BlockInfo* info) {
  auto* p = static_cast<unsigned char*>(const_cast<void*>(block));
  uint32_t lo = load32(p - 4);
  if ((lo & 5) != 0) return false;  // an odd mark byte or no multiple of 8
  uint64_t rounded = (static_cast<uint64_t>(load32(p - 8)) << 32) | (lo & ~uint32_t{7});
  if (rounded == 0) return false;
  memmgr_clump* clump;
  size_t header;
  if ((lo & MEMMGR_HAS_CLUMP) != 0) {
    clump = reinterpret_cast<memmgr_clump*>(load_word(p - 24));
    header = MEMMGR_CLUMP_HEADER;
  } else {
    clump = g_hot.main.load(std::memory_order_acquire);
    header = MEMMGR_MAIN_HEADER;
  }
  if (clump == nullptr || clump->mark != MEMMGR_CLUMP_MARK) return false;
  *info = {p - header, clump, static_cast<size_t>(rounded), header};
  return true;
}

[[gnu::always_inline]] inline BlockInfo decode_or_die(const void* block, const char* function) {
  BlockInfo info;
  if (!decode(block, &info)) memmgr_fatal(function, "invalid pointer");
  return info;
}

// Clears the bytes a resize added; the common small steps avoid a call.
[[gnu::always_inline]] inline void zero_growth(unsigned char* p, size_t n) {
  if (n == 8) {
    store_word(p, 0);
  } else if (n == 16) {
    store_word(p, 0);
    store_word(p + 8, 0);
  } else {
    std::memset(p, 0, n);
  }
}

void write_size(unsigned char* user, size_t rounded, bool has_clump) {
  store32(user - 8, static_cast<uint32_t>(static_cast<uint64_t>(rounded) >> 32));
  store32(user - 4, static_cast<uint32_t>(rounded) | (has_clump ? MEMMGR_HAS_CLUMP : 0));
}

[[gnu::always_inline]] inline memmgr_debug_ops* debug_ops(const memmgr_clump* clump) {
  if (!g_hot.debug_slots.load(std::memory_order_relaxed)) return nullptr;
  if (clump->debug != nullptr) return clump->debug;
  memmgr_clump* def = g_default.load(std::memory_order_acquire);
  return def != nullptr ? def->debug : nullptr;
}

// A block leaving the heap, or resized there, can no longer be grown in
// place on what its owner remembered of it.
[[gnu::always_inline]] inline void forget_grown(memmgr_clump* c, const void* block) {
  if (c->grown == block) c->grown = nullptr;
}

// Statistics: the owner, a holder of the block lock and a thread freeing
// into a released clump under the table lock (exclusive) update them alone;
// anyone else adds atomically.
[[gnu::always_inline]] inline void add_stats(memmgr_clump* c, long blocks, ptrdiff_t bytes, ptrdiff_t overhead,
                                             bool exclusive = false) {
  if (exclusive || c == t_clump || c->block_lock != nullptr) {
    c->blocks.store(c->blocks.load(std::memory_order_relaxed) + blocks, std::memory_order_relaxed);
    c->bytes.store(c->bytes.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
    c->bytes_overhead.store(c->bytes_overhead.load(std::memory_order_relaxed) + overhead,
                            std::memory_order_relaxed);
  } else {
    c->blocks.fetch_add(blocks, std::memory_order_relaxed);
    c->bytes.fetch_add(bytes, std::memory_order_relaxed);
    c->bytes_overhead.fetch_add(overhead, std::memory_order_relaxed);
  }
}

[[noreturn]] void locks_failed() {
  std::fputs("Unable to initialize memory manager locks.  Exiting.\n", stdout);
  std::fflush(stdout);
  std::exit(1);
}

CRITICAL_SECTION* new_lock(int heap_index) {
  CRITICAL_SECTION* cs = memmgr_new_lock(heap_index);
  if (cs == nullptr) locks_failed();
  return cs;
}

void give_locks(memmgr_clump* c) {
  if (c->block_lock == nullptr) c->block_lock = new_lock(c->heap_index);
  if (c->pools_lock == nullptr) c->pools_lock = new_lock(c->heap_index);
}

// Clump records come from the heap pool and live as long as the process.
memmgr_clump* new_clump(int flags, DWORD owner, int index) {
  int heap_index = rtl_pool_index_for_new();
  // Placed on a cache line of its own: its first line is read at every
  // allocation and free.
  constexpr size_t kLine = 64;
  void* mem = rtl_pool_alloc(heap_index, sizeof(memmgr_clump) + kLine - 1, true);
  if (mem == nullptr) return nullptr;
  auto at = (reinterpret_cast<uintptr_t>(mem) + kLine - 1) & ~uintptr_t{kLine - 1};
  auto* c = new (reinterpret_cast<void*>(at)) memmgr_clump();
  c->mark = MEMMGR_CLUMP_MARK;
  c->owner.store(owner, std::memory_order_relaxed);
  c->flags = flags;
  c->index = index;
  c->next_released = -1;
  c->heap_index = heap_index;
  c->dont_zero = (flags & MEMMGR_CLUMP_NO_ZERO) != 0;
  c->header = MEMMGR_CLUMP_HEADER;
  c->class_page_mode = g_hot.sw.page_mode.load(std::memory_order_relaxed);
  c->before_locks = !g_hot.multithreaded.load(std::memory_order_acquire);
  if ((flags & MEMMGR_CLUMP_BOUND) != 0) {
    c->lock_free = true;
    void* q = rtl_pool_alloc(heap_index, sizeof(memmgr_ffq), true);
    if (q == nullptr) return nullptr;  // the record stays unused
    c->ffq = new (q) memmgr_ffq();
    InitializeCriticalSection(&c->ffq->lock);
  } else if ((flags & MEMMGR_CLUMP_NO_LOCKS) != 0) {
    c->lock_free = true;
  } else if (g_hot.multithreaded.load(std::memory_order_acquire)) {
    give_locks(c);
  }
  c->plain = c->ffq != nullptr && heap_index == RTL_PLAIN_HEAP && !c->dont_zero && c->block_lock == nullptr;
  return c;
}

[[gnu::always_inline]] inline void* large_alloc(memmgr_clump* c, size_t size, bool report,
                                                bool zero = true) {
  if (size == 0) return nullptr;
  unsigned char* raw = nullptr;
  size_t rounded = 0;
  size_t header = c->header;
  if (size <= kMaxRequest) {
    rounded = memmgr_round8(size);
    size_t total = rounded + header;
    bool clear = zero && !c->dont_zero;
    if (!clear || total > kCallocAbove) {
      raw = static_cast<unsigned char*>(heap_get(c->heap_index, total, clear));
    } else {
      // Small blocks come from the allocator's per-thread cache and only the
      // caller's bytes need clearing, not the header or the slack; big ones
      // take the zeroing allocation, which knows fresh pages are zero.
      raw = static_cast<unsigned char*>(heap_get(c->heap_index, total, false));
      if (raw != nullptr) std::memset(raw + header, 0, rounded);
    }
  }
  if (raw == nullptr) {
    if (report) {
      memmgr_out_of_memory();
    } else {
      g_oom.store(true, std::memory_order_relaxed);
    }
    return nullptr;
  }
  unsigned char* user = raw + header;
  if (header == MEMMGR_CLUMP_HEADER) {
    store_word(raw, 0);
    store_word(raw + 8, reinterpret_cast<uintptr_t>(c));
  }
  store_word(user - 16, 0);
  write_size(user, rounded, header == MEMMGR_CLUMP_HEADER);
  memmgr_lock_guard lock(c->block_lock);
  if (memmgr_debug_ops* ops = debug_ops(c); ops != nullptr && ops->on_alloc != nullptr)
    store_word(user - 16, ops->on_alloc(user, rounded, "-"));
  add_stats(c, 1, static_cast<ptrdiff_t>(rounded), static_cast<ptrdiff_t>(rounded + header));
  return user;
}

// Overwrites the block with 0xFF and gives it back to its heap.
[[gnu::always_inline]] inline void release_block(const BlockInfo& b, bool exclusive = false) {
  memmgr_clump* c = b.clump;
  unsigned char* user = b.raw + b.header;
  memmgr_lock_guard lock(c->block_lock);
  if (memmgr_debug_ops* ops = debug_ops(c); ops != nullptr && ops->on_free != nullptr)
    ops->on_free(load_word(user - 16));
  size_t total = b.header + b.rounded;
  forget_grown(c, user);
  memmgr_fill_freed(b.raw, total);
  heap_put(c->heap_index, b.raw);
  add_stats(c, -1, -static_cast<ptrdiff_t>(b.rounded), -static_cast<ptrdiff_t>(total), exclusive);
}

// The header and rounded size a large block's size word names.
[[gnu::always_inline]] inline size_t header_of_word(size_t word) {
  return (word & MEMMGR_HAS_CLUMP) != 0 ? MEMMGR_CLUMP_HEADER : MEMMGR_MAIN_HEADER;
}
[[gnu::always_inline]] inline size_t rounded_of_word(size_t word) { return word & ~size_t{7}; }

// What a drain gives back, counted once at its end.
struct DrainSums {
  long blocks = 0;
  size_t bytes = 0;
  size_t overhead = 0;
};

// Frees one chunk's entries: blocks the freeing thread has filled already go
// straight back to the heap; anything else takes freemem's road.
void drain_chunk(memmgr_clump* c, const memmgr_ffq_chunk* k, memmgr_debug_ops* ops, DrainSums* sums) {
  for (int i = 0; i < k->count; ++i) {
    size_t word = k->size_words[i];
    if (word == 0) {
      mmdef::freemem(k->entries[i]);
      continue;
    }
    size_t header = header_of_word(word);
    size_t rounded = rounded_of_word(word);
    // Only a block without a tag is filled before it is queued.
    if (ops != nullptr && ops->on_free != nullptr) ops->on_free(0);
    forget_grown(c, k->entries[i]);
    heap_put(c->heap_index, static_cast<unsigned char*>(k->entries[i]) - header);
    ++sums->blocks;
    sums->bytes += rounded;
    sums->overhead += rounded + header;
  }
}

void drain(memmgr_clump* c) {
  memmgr_ffq* q = c->ffq;
  memmgr_debug_ops* ops = debug_ops(c);
  DrainSums sums;
  EnterCriticalSection(&q->lock);
  q->busy.store(true, std::memory_order_relaxed);
  memmgr_ffq_chunk* detached = nullptr;
  if (memmgr_ffq_chunk* head = q->chunks; head != nullptr) {
    drain_chunk(c, head, ops, &sums);
    head->count = 0;
    detached = head->next;
    head->next = nullptr;
    q->chunk_count.store(1, std::memory_order_relaxed);
  }
  q->pending.store(0, std::memory_order_relaxed);
  q->busy.store(false, std::memory_order_relaxed);
  LeaveCriticalSection(&q->lock);
  while (detached != nullptr) {
    drain_chunk(c, detached, ops, &sums);
    memmgr_ffq_chunk* next = detached->next;
    mmdef::freemem(detached);
    detached = next;
  }
  if (sums.blocks != 0) {
    memmgr_lock_guard lock(c->block_lock);
    add_stats(c, -sums.blocks, -static_cast<ptrdiff_t>(sums.bytes), -static_cast<ptrdiff_t>(sums.overhead));
  }
}

void drain_if_pending(memmgr_clump* c) {
  memmgr_ffq* q = c->ffq;
  if (q == nullptr || q->pending.load(std::memory_order_acquire) == 0 ||
      q->busy.load(std::memory_order_relaxed))
    return;
  if (c != t_clump && c->owner.load(std::memory_order_relaxed) != my_thread_id()) return;
  drain(c);
}

void enqueue(memmgr_clump* c, void* block, size_t size_word) {
  memmgr_ffq* q = c->ffq;
  if (q == nullptr) memmgr_fatal("freemem", "thread-bound clump without a queue");
  // A large block is filled here, by the thread that has just read its
  // header, unless it carries a debug tag for the owner's free or debug
  // operations are about.
  if (size_word != 0 && debug_ops(c) == nullptr && load_word(static_cast<unsigned char*>(block) - 16) == 0) {
    size_t header = header_of_word(size_word);
    memmgr_fill_freed(static_cast<unsigned char*>(block) - header, header + rounded_of_word(size_word));
  } else {
    size_word = 0;
  }
  EnterCriticalSection(&q->lock);
  memmgr_ffq_chunk* head = q->chunks;
  if (head == nullptr || head->count == MEMMGR_FFQ_CHUNK) {
    // Entries are written before they are counted: the chunk needs no clearing.
    auto* fresh = static_cast<memmgr_ffq_chunk*>(
        large_alloc(g_default.load(std::memory_order_acquire), sizeof(memmgr_ffq_chunk), true, false));
    if (fresh == nullptr) {
      // Nowhere to note the free: the block stays allocated rather than being
      // freed behind its owner's back.
      LeaveCriticalSection(&q->lock);
      return;
    }
    fresh->count = 0;
    fresh->next = head;
    q->chunks = head = fresh;
    q->chunk_count.store(q->chunk_count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  }
  head->entries[head->count] = block;
  head->size_words[head->count] = size_word;
  ++head->count;
  // Writers hold the queue lock; the owner reads without it.
  q->pending.store(q->pending.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  LeaveCriticalSection(&q->lock);
}

// A block of a released clump, freed under the table lock.
void release_large(void* block) { release_block(decode_or_die(block, "freemem"), true); }

memmgr_clump* make_thread_clump() {
  memmgr_clump* def = g_default.load(std::memory_order_acquire);
  if (!g_hot.multithreaded.load(std::memory_order_acquire)) return def;
  DWORD me = my_thread_id();
  memmgr_debug_ops* ops = def->debug;
  if (ops != nullptr && ops->enter != nullptr) ops->enter();
  EnterCriticalSection(&g_table_lock);
  memmgr_clump* c = nullptr;
  if (g_used < MEMMGR_MAX_CLUMPS) {
    if (g_released_head >= 0) {
      c = g_table[g_released_head];
      g_released_head = c->next_released;
      c->next_released = -1;
      c->owner.store(me, std::memory_order_release);
      c->released.store(false, std::memory_order_release);
    } else if ((c = new_clump(MEMMGR_CLUMP_BOUND, me, g_used)) != nullptr) {
      g_table[g_used++] = c;
    }
  }
  LeaveCriticalSection(&g_table_lock);
  if (ops != nullptr && ops->leave != nullptr) ops->leave();
  if (c == nullptr) return def;
  // The main clump's blocks carry the shorter header from its first one on.
  bool becomes_main = g_hot.main.load(std::memory_order_acquire) == nullptr && rtl_on_main_thread();
  if (becomes_main) c->header = MEMMGR_MAIN_HEADER;
  t_clump = c;
  if (becomes_main) g_hot.main.store(c, std::memory_order_release);
  c->class_page_mode = g_hot.sw.page_mode.load(std::memory_order_relaxed);
  memmgr_class_rebind(c, me);
  if (ops != nullptr && ops->on_rebind != nullptr) ops->on_rebind(c, me);
  t_clump_exit.armed = true;
  memmgr_class_copy(c);
  return c;
}

void ensure_started() {
  if (!g_started.load(std::memory_order_acquire)) mmdef::memmgr_init();
}

// A copy of the clump table's used entries, so that callbacks run without
// its lock; returns their count.
int snapshot_table(memmgr_clump* (&out)[MEMMGR_MAX_CLUMPS]) {
  EnterCriticalSection(&g_table_lock);
  int n = g_used;
  std::memcpy(out, g_table, sizeof(memmgr_clump*) * n);
  LeaveCriticalSection(&g_table_lock);
  return n;
}

[[gnu::always_inline]] inline memmgr_clump* calling_clump() {
  if (memmgr_clump* c = t_clump; c != nullptr) return c;
  return memmgr_calling_clump();
}

// Allocation once size-class pools may exist: a slot of the clump's class
// pool when it has one for the size. Another thread's lock-free clump is
// never given a slot: its pools are its owner's alone.
[[gnu::noinline]] void* class_or_large(memmgr_clump* c, size_t size, bool report) {
  if (memmgr_clump_usable(c)) {
    bool handled = false;
    void* slot = memmgr_class_getmem(c, size, report, &handled);
    if (handled) return slot;
  } else {
    memmgr_class_refused(c, size);
  }
  return large_alloc(c, size, report);
}

[[gnu::always_inline]] inline void* any_alloc(memmgr_clump* c, size_t size, bool report) {
  if (g_hot.sw.class_path.load(std::memory_order_relaxed)) [[unlikely]]
    return class_or_large(c, size, report);
  return large_alloc(c, size, report);
}

}  // namespace

// ---- Reports ----------------------------------------------------------------

void memmgr_fatal(const char* function, const char* message) {
  std::printf("%s:  %s\n", function, message);
  memmgr_stop();
}

void memmgr_stop() {
  std::fflush(stdout);
  std::abort();
}

void memmgr_report(const char* function, const char* format, ...) {
  if (function != nullptr) std::printf("%s: ", function);
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fputs(" (MEMMGR_INFO)\n", stdout);
  std::fflush(stdout);
}

bool memmgr_is_strict() { return g_strict.load(std::memory_order_relaxed); }

void memmgr_out_of_memory() {
  g_oom.store(true, std::memory_order_relaxed);
  std::fputs(" Serious error - out of virtual memory.\n", stdout);
  std::fflush(stdout);
}

void memmgr_set_strict(int on) { g_strict.store(on != 0, std::memory_order_relaxed); }
void memmgr_set_checks(int on) { memmgr_set_strict(on); }

void* memmgr_special_mode() { return nullptr; }

memmgr_clump* memmgr_calling_clump() {
  if (memmgr_clump* c = t_clump; c != nullptr) return c;
  ensure_started();
  memmgr_clump* c = t_clump;  // the start gives its own thread a clump
  return c != nullptr ? c : g_default.load(std::memory_order_acquire);
}

bool memmgr_clump_usable(const memmgr_clump* c) {
  if (c == t_clump || c->block_lock != nullptr) return true;
  DWORD owner = c->owner.load(std::memory_order_acquire);
  return owner == 0 || owner == my_thread_id() || !g_hot.multithreaded.load(std::memory_order_relaxed);
}

memmgr_clump* memmgr_owner_of(const void* block, const char* function) {
  if (memmgr_is_slot(block)) return memmgr_slot_pool(block, function)->clump;
  return decode_or_die(block, function).clump;
}

void* memmgr_large_alloc(memmgr_clump* clump, size_t size, bool report, bool zero) {
  return large_alloc(clump, size, report, zero);
}

memmgr_clump* memmgr_thread_clump() { return t_clump; }
DWORD memmgr_thread_id() { return my_thread_id(); }
bool memmgr_multithreaded() { return g_hot.multithreaded.load(std::memory_order_relaxed); }
memmgr_clump* memmgr_main_clump() { return g_hot.main.load(std::memory_order_acquire); }
memmgr_debug_ops* memmgr_debug_of(const memmgr_clump* clump) { return debug_ops(clump); }

bool memmgr_free_foreign(memmgr_clump* c, void* block, void (*release)(void* block), size_t size_word) {
  for (;;) {
    DWORD owner = c->owner.load(std::memory_order_acquire);
    if (owner == my_thread_id()) return false;
    if (owner != 0) {
      enqueue(c, block, size_word);
      return true;
    }
    if (!c->released.load(std::memory_order_acquire)) return false;  // shared, no locks
    // Nobody owns a released clump; the table lock keeps a new owner out
    // while this thread frees into it.
    EnterCriticalSection(&g_table_lock);
    bool still_released = c->released.load(std::memory_order_relaxed);
    if (still_released) release(block);
    LeaveCriticalSection(&g_table_lock);
    if (still_released) return true;
  }
}

void memmgr_drain_pending(memmgr_clump* clump) { drain_if_pending(clump); }

CRITICAL_SECTION* memmgr_new_lock(int heap_index) {
  auto* cs = static_cast<CRITICAL_SECTION*>(rtl_pool_alloc(heap_index, sizeof(CRITICAL_SECTION), true));
  if (cs != nullptr) InitializeCriticalSection(cs);
  return cs;
}

void memmgr_each_clump(void (*fn)(memmgr_clump* clump, void* user), void* user, bool usable_only) {
  ensure_started();
  memmgr_clump* snapshot[MEMMGR_MAX_CLUMPS];
  int n = snapshot_table(snapshot);
  for (int i = 0; i < n; ++i) {
    if (snapshot[i] == nullptr || (usable_only && !memmgr_clump_usable(snapshot[i]))) continue;
    fn(snapshot[i], user);
  }
}

void memmgr_table_lock() {
  if (g_hot.multithreaded.load(std::memory_order_acquire)) EnterCriticalSection(&g_table_lock);
}
void memmgr_table_unlock() {
  if (g_hot.multithreaded.load(std::memory_order_acquire)) LeaveCriticalSection(&g_table_lock);
}

// ---- Allocation -------------------------------------------------------------

namespace mmdef {

// Every getmem the fast road below does not take.
[[gnu::noinline]] static void* getmem_general(size_t size) {
  if (size == 0) return nullptr;
  return any_alloc(calling_clump(), size, true);
}

[[gnu::noinline]] static void* out_of_memory_null() {
  memmgr_out_of_memory();
  return nullptr;
}

// The common getmem: a small block of the calling thread's own clump from
// the plain heap, with no size classes and no debug operations about. It
// does what large_alloc does for that case, without its other roads, and
// ends in the clearing so that little has to outlive the calls it makes.
void* getmem(size_t size) {
  memmgr_clump* c = t_clump;
  if (c == nullptr || size - 1 >= kCallocAbove - MEMMGR_CLUMP_HEADER - 8 || !c->plain ||
      g_hot.sw.closed.load(std::memory_order_relaxed) != 0) [[unlikely]]
    return getmem_general(size);
  const size_t rounded = memmgr_round8(size);
  const size_t header = c->header;
  auto* raw = static_cast<unsigned char*>(plat::block_alloc(kBlocks, rounded + header));
  if (raw == nullptr) [[unlikely]]
    return out_of_memory_null();
  unsigned char* user = raw + header;
  const bool has_clump = header == MEMMGR_CLUMP_HEADER;
  if (has_clump) {
    store_word(raw, 0);
    store_word(raw + 8, reinterpret_cast<uintptr_t>(c));
  }
  store_word(user - 16, 0);
  write_size(user, rounded, has_clump);
  c->blocks.store(c->blocks.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  c->bytes.store(c->bytes.load(std::memory_order_relaxed) + rounded, std::memory_order_relaxed);
  c->bytes_overhead.store(c->bytes_overhead.load(std::memory_order_relaxed) + rounded + header,
                          std::memory_order_relaxed);
  return std::memset(user, 0, rounded);
}

void* memmgr_getmem(memmgr_clump* clump, size_t size) {
  if (size == 0) return nullptr;
  return any_alloc(clump != nullptr ? clump : memmgr_calling_clump(), size, true);
}

void* getmem_null(size_t size) {
  if (size == 0) return nullptr;
  return any_alloc(memmgr_calling_clump(), size, false);
}

void* memmgr_getmem_null(memmgr_clump* clump, size_t size) {
  if (size == 0) return nullptr;
  return any_alloc(clump != nullptr ? clump : memmgr_calling_clump(), size, false);
}

static void* align16_alloc(size_t size, bool report) {
  if (size == 0) return nullptr;
  ensure_started();
  size_t rounded = size > kMaxRequest ? size : (size + 15) & ~size_t{15};
  return large_alloc(g_default.load(std::memory_order_acquire), rounded, report);
}

void* getmem_null_align16(size_t size) { return align16_alloc(size, false); }
void* getmem_align16(size_t size) { return align16_alloc(size, true); }

void* memmgr_clump_getmem(memmgr_clump* clump, size_t size) { return mmdef::memmgr_getmem(clump, size); }

void* memmgr_getmem_nopool(memmgr_clump* clump, size_t size) {
  if (size == 0) return nullptr;
  return large_alloc(clump != nullptr ? clump : memmgr_calling_clump(), size, true);
}

// Every freemem the short road below does not take.
[[gnu::noinline]] static void freemem_general(void* block) {
  if (static_cast<unsigned char*>(block)[-4] == MEMMGR_POOL_SLOT_MARK) {
    btk_memory_table.pool_freemem(block);
    return;
  }
  BlockInfo b = decode_or_die(block, "freemem");
  memmgr_clump* c = b.clump;
  if (c != t_clump && c->block_lock == nullptr && g_hot.multithreaded.load(std::memory_order_relaxed) &&
      memmgr_free_foreign(c, block, release_large,
                          b.rounded | (b.header == MEMMGR_CLUMP_HEADER ? MEMMGR_HAS_CLUMP : 0)))
    return;
  release_block(b);
  drain_if_pending(c);
}

// The common freemem: a block of the calling thread's own clump on the plain
// heap, no foreign frees waiting, no debug operations about. The header
// names the clump, so it is the calling thread's clump that vouches for the
// block. Statistics go first so that the heap's free ends it.
void freemem(void* block) {
  if (block == nullptr) return;
  auto* p = static_cast<unsigned char*>(block);
  memmgr_clump* c = t_clump;
  uint32_t lo = load32(p - 4);
  size_t header;
  if ((lo & 7) == MEMMGR_HAS_CLUMP) {
    header = MEMMGR_CLUMP_HEADER;
    if (load_word(p - 24) != reinterpret_cast<uintptr_t>(c)) return freemem_general(block);
  } else if ((lo & 7) == 0) {
    header = MEMMGR_MAIN_HEADER;
    if (c != g_hot.main.load(std::memory_order_relaxed)) return freemem_general(block);
  } else {
    return freemem_general(block);
  }
  const size_t rounded = (static_cast<uint64_t>(load32(p - 8)) << 32) | (lo & ~uint32_t{7});
  if (c == nullptr || rounded == 0 || !c->plain || g_hot.sw.closed.load(std::memory_order_relaxed) != 0 ||
      c->ffq->pending.load(std::memory_order_acquire) != 0) [[unlikely]]
    return freemem_general(block);
  const size_t total = header + rounded;
  forget_grown(c, block);
  c->blocks.store(c->blocks.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
  c->bytes.store(c->bytes.load(std::memory_order_relaxed) - rounded, std::memory_order_relaxed);
  c->bytes_overhead.store(c->bytes_overhead.load(std::memory_order_relaxed) - total, std::memory_order_relaxed);
  memmgr_fill_freed(p - header, total);
  plat::block_free(kBlocks, p - header);
}

// Moves a block into a new one of the target clump: the contents up to the
// smaller size, the rest cleared, the debug tag handed over; the old block
// takes its own road to be freed (queued when another thread owns it).
static void* move_block(void* block, size_t old_size, memmgr_clump* target, size_t size) {
  auto* fresh = static_cast<unsigned char*>(any_alloc(target, size, true));
  if (fresh == nullptr) return nullptr;
  size_t rounded = memmgr_round8(size);
  std::memcpy(fresh, block, rounded < old_size ? rounded : old_size);
  if (rounded > old_size) std::memset(fresh + old_size, 0, rounded - old_size);
  uintptr_t tag = memmgr_is_slot(block) ? *memmgr_slot_tag(block)
                                        : load_word(static_cast<unsigned char*>(block) - 16);
  if (memmgr_is_slot(fresh)) {
    *memmgr_slot_tag(fresh) = static_cast<uint32_t>(tag);
  } else {
    store_word(fresh - 16, tag);
  }
  freemem(block);
  return fresh;
}

static bool clump_takes_resize(const memmgr_clump* c) {
  return c == t_clump || (memmgr_clump_usable(c) && !c->released.load(std::memory_order_acquire));
}

// Every case but the calling thread resizing a block of its own clump on the
// plain heap with no debugging and no size classes about.
[[gnu::noinline]] static void* relocmem_general(void* block, size_t size) {
  if (size == 0) {
    freemem(block);
    return nullptr;
  }
  if (block == nullptr) return getmem(size);
  if (memmgr_is_slot(block)) {
    memmgr_pool* pool = memmgr_slot_pool(block, "relocmem");
    if (size <= kMaxRequest && memmgr_round8(size) == pool->slot_size) return block;
    if (size > kMaxRequest) {
      memmgr_out_of_memory();
      return nullptr;
    }
    memmgr_clump* c = pool->clump;
    bool home = clump_takes_resize(c) && memmgr_pool_usable(pool);
    return move_block(block, pool->slot_size, home ? c : memmgr_calling_clump(), size);
  }
  BlockInfo b = decode_or_die(block, "relocmem");
  if (size > kMaxRequest) {
    memmgr_out_of_memory();
    return nullptr;
  }
  size_t rounded = memmgr_round8(size);
  if (rounded == b.rounded) return block;
  memmgr_clump* c = b.clump;
  if (!clump_takes_resize(c)) {
    // Another thread's clump: move the data into the caller's and let the
    // old block take the foreign-free road.
    return move_block(block, b.rounded, memmgr_calling_clump(), size);
  }
  if (g_hot.sw.class_path.load(std::memory_order_relaxed) && memmgr_class_pool(c, size) != nullptr)
    return move_block(block, b.rounded, c, size);
  forget_grown(c, block);
  auto* raw = static_cast<unsigned char*>(heap_resize(c->heap_index, b.raw, rounded + b.header));
  if (raw == nullptr) {
    memmgr_out_of_memory();
    return nullptr;
  }
  unsigned char* user = raw + b.header;
  write_size(user, rounded, b.header == MEMMGR_CLUMP_HEADER);
  if (rounded > b.rounded) zero_growth(user + b.rounded, rounded - b.rounded);
  memmgr_lock_guard lock(c->block_lock);
  if (memmgr_debug_ops* ops = debug_ops(c); ops != nullptr && ops->on_resize != nullptr)
    ops->on_resize(load_word(user - 16), user, rounded);
  ptrdiff_t diff = static_cast<ptrdiff_t>(rounded) - static_cast<ptrdiff_t>(b.rounded);
  add_stats(c, 0, diff, diff);
  return user;
}

// The bytes a growth adds from old on, cleared; returns the block.
[[gnu::noinline]] static void* clear_tail(unsigned char* p, size_t old, size_t n) {
  std::memset(p + old, 0, n);
  return p;
}

// relocmem's short road when the heap has to be asked: the block is the
// calling thread's, on the plain heap, and changes its rounded size.
[[gnu::noinline]] static void* resize_on_heap(memmgr_clump* c, unsigned char* p, size_t header, size_t old,
                                              size_t rounded) {
  unsigned char* raw = p - header;
  auto* moved = static_cast<unsigned char*>(plat::block_realloc(kBlocks, raw, rounded + header));
  if (moved == nullptr) [[unlikely]]
    return out_of_memory_null();
  // Learnt after a move, when nothing is remembered, or afresh for the
  // remembered block (a heap may resize in place to another room).
  if (moved != raw || c->grown == nullptr || c->grown == p) {
    c->grown = moved + header;
    c->grown_room = plat::block_usable_size(kBlocks, moved);
  }
  const ptrdiff_t diff = static_cast<ptrdiff_t>(rounded) - static_cast<ptrdiff_t>(old);
  c->bytes.store(c->bytes.load(std::memory_order_relaxed) + diff, std::memory_order_relaxed);
  c->bytes_overhead.store(c->bytes_overhead.load(std::memory_order_relaxed) + diff, std::memory_order_relaxed);
  unsigned char* user = moved + header;
  write_size(user, rounded, header == MEMMGR_CLUMP_HEADER);
  if (rounded > old) zero_growth(user + old, rounded - old);
  return user;
}

// The calling thread growing a block of its own clump within the room its
// heap block already has asks the heap nothing; everything else in its
// clump goes through the heap's resize.
void* relocmem(void* block, size_t size) {
  memmgr_clump* c = t_clump;
  if (block == nullptr || c == nullptr || size - 1 >= kMaxRequest || !c->plain ||
      g_hot.sw.closed.load(std::memory_order_relaxed) != 0) [[unlikely]]
    return relocmem_general(block, size);
  auto* p = static_cast<unsigned char*>(block);
  uint32_t lo = load32(p - 4);
  size_t header;
  if ((lo & 7) == MEMMGR_HAS_CLUMP && load_word(p - 24) == reinterpret_cast<uintptr_t>(c)) {
    header = MEMMGR_CLUMP_HEADER;
  } else if ((lo & 7) == 0 && c == g_hot.main.load(std::memory_order_relaxed)) {
    header = MEMMGR_MAIN_HEADER;
  } else {
    return relocmem_general(block, size);
  }
  size_t old = (static_cast<uint64_t>(load32(p - 8)) << 32) | (lo & ~uint32_t{7});
  size_t rounded = memmgr_round8(size);
  if (rounded == old || old == 0) return old == 0 ? relocmem_general(block, size) : block;
  if (rounded < old || p != c->grown || rounded + header > c->grown_room)
    return resize_on_heap(c, p, header, old, rounded);
  const auto diff = static_cast<ptrdiff_t>(rounded - old);
  c->bytes.store(c->bytes.load(std::memory_order_relaxed) + diff, std::memory_order_relaxed);
  c->bytes_overhead.store(c->bytes_overhead.load(std::memory_order_relaxed) + diff, std::memory_order_relaxed);
  write_size(p, rounded, header == MEMMGR_CLUMP_HEADER);
  // Steps of 8 and 16 bytes are cleared here; longer ones in a tail call,
  // so that the common step saves nothing on the stack.
  const size_t added = rounded - old;
  if (added > 16) return clear_tail(p, old, added);
  zero_growth(p + old, added);
  return p;
}

size_t memmgr_block_size(const void* block) {
  if (block == nullptr) return 0;
  if (memmgr_is_slot(block)) return memmgr_slot_pool(block, "memmgr_block_size")->slot_size;
  return decode_or_die(block, "memmgr_block_size").rounded;
}

memmgr_clump* memmgr_block_clump(const void* block) {
  if (block == nullptr) return nullptr;
  return memmgr_owner_of(block, "memmgr_block_clump");
}

int memmgr_out_of_memory_seen() { return g_oom.load(std::memory_order_relaxed) ? 1 : 0; }

// ---- Clumps -----------------------------------------------------------------

void memmgr_init() {
  if (g_started.load(std::memory_order_acquire)) return;
  {
    std::lock_guard<std::mutex> guard(g_init_mutex);
    if (!g_hot.multithreaded.load(std::memory_order_acquire)) {
      memmgr_clump* def = g_default.load(std::memory_order_relaxed);
      if (def == nullptr) {
        def = new_clump(0, 0, 0);
        if (def == nullptr) locks_failed();
        g_table[0] = def;
        g_default.store(def, std::memory_order_release);
      }
      plat::block_sources_setup();
      InitializeCriticalSection(&g_table_lock);
      give_locks(def);
      g_hot.multithreaded.store(true, std::memory_order_release);
    }
  }
  if (t_clump == nullptr) make_thread_clump();
  g_started.store(true, std::memory_order_release);
}

int memmgr_init_then(void (*fn)()) {
  memmgr_init();
  if (fn != nullptr) fn();
  return 0;
}

memmgr_clump* memmgr_current_clump() {
  if (memmgr_clump* c = t_clump; c != nullptr) return c;
  ensure_started();
  if (memmgr_clump* c = t_clump; c != nullptr) return c;
  return make_thread_clump();
}

memmgr_clump* memmgr_default_clump() {
  ensure_started();
  return g_default.load(std::memory_order_acquire);
}

memmgr_clump* memmgr_clump_create(int flags, DWORD thread_id) {
  ensure_started();
  DWORD owner = 0;
  if ((flags & MEMMGR_CLUMP_BOUND) != 0) owner = thread_id != 0 ? thread_id : my_thread_id();
  memmgr_clump* c = new_clump(flags, owner, -1);
  if (c != nullptr) {
    // Clumps are never destroyed; the list keeps them reachable.
    EnterCriticalSection(&g_table_lock);
    c->next_outside = g_outside;
    g_outside = c;
    LeaveCriticalSection(&g_table_lock);
  }
  return c;
}

void memmgr_clump_release() {
  memmgr_clump* c = t_clump;
  if (c == nullptr || c == g_default.load() || c == g_hot.main.load() || c->index < 0) return;
  // A thread that ends has no next free to drain its queue with.
  drain_if_pending(c);
  EnterCriticalSection(&g_table_lock);
  c->owner.store(0, std::memory_order_release);
  c->released.store(true, std::memory_order_release);
  // The released list runs from the fewest bytes in use to the most.
  int order[MEMMGR_MAX_CLUMPS];
  int n = 0;
  for (int i = g_released_head; i >= 0; i = g_table[i]->next_released) order[n++] = i;
  int at = n;
  while (at > 0 && g_table[order[at - 1]]->bytes.load(std::memory_order_relaxed) >
                       c->bytes.load(std::memory_order_relaxed)) {
    order[at] = order[at - 1];
    --at;
  }
  order[at] = c->index;
  ++n;
  for (int i = 0; i < n; ++i) g_table[order[i]]->next_released = i + 1 < n ? order[i + 1] : -1;
  g_released_head = order[0];
  t_clump = nullptr;
  LeaveCriticalSection(&g_table_lock);
}

void memmgr_clump_trim() {
  memmgr_clump* c = t_clump;
  if (c != nullptr && c->ffq != nullptr && c->ffq->chunk_count.load(std::memory_order_relaxed) > 4) drain(c);
}

void memmgr_visit_clumps(memmgr_visit_fn fn, void* user, int usable_only) {
  if (fn == nullptr) return;
  ensure_started();
  memmgr_clump* snapshot[MEMMGR_MAX_CLUMPS];
  int n = snapshot_table(snapshot);
  for (int i = 0; i < n; ++i) {
    if (usable_only != 0 && !memmgr_clump_usable(snapshot[i])) continue;
    fn(snapshot[i], i, user);
  }
}

int memmgr_debug_slot(memmgr_clump* clump, memmgr_debug_ops*** result) {
  if (clump == nullptr) clump = memmgr_calling_clump();
  // Debug operations tag every block; new size-class slots would bypass them.
  g_hot.sw.pools_on.store(false, std::memory_order_relaxed);
  g_hot.debug_slots.store(true, std::memory_order_relaxed);
  g_hot.sw.closed.fetch_or(MEMMGR_BEYOND_PLAIN, std::memory_order_relaxed);
  if (result != nullptr) *result = &clump->debug;
  return 1;
}

void* memmgr_user_value_set(void*) { return nullptr; }
void* memmgr_user_value_get() { return nullptr; }

// ---- Statistics -------------------------------------------------------------

int memmgr_statistics_ext(long* blocks, size_t* bytes, size_t* with_overhead, size_t* peak, int walk) {
  ensure_started();
  long total_blocks = 0;
  size_t total_bytes = 0;
  size_t total_overhead = 0;
  EnterCriticalSection(&g_table_lock);
  for (int i = MEMMGR_MAX_CLUMPS - 1; i >= 0; --i) {
    const memmgr_clump* c = g_table[i];
    if (c == nullptr) continue;
    total_blocks += c->blocks.load(std::memory_order_relaxed);
    total_bytes += c->bytes.load(std::memory_order_relaxed);
    total_overhead += c->bytes_overhead.load(std::memory_order_relaxed);
  }
  LeaveCriticalSection(&g_table_lock);
  if (walk != 0 && g_hot.sw.class_path.load(std::memory_order_relaxed)) {
    // Pages of size-class pools count as the slots in use on them.
    struct Walk {
      long blocks = 0;
      ptrdiff_t bytes = 0;
    } w;
    memmgr_each_clump(
        [](memmgr_clump* c, void* user) {
          auto* sums = static_cast<Walk*>(user);
          memmgr_class_statistics(c, &sums->blocks, &sums->bytes);
        },
        &w, true);
    total_blocks += w.blocks;
    total_bytes += static_cast<size_t>(w.bytes);
  }
  if (blocks != nullptr) *blocks = total_blocks;
  if (bytes != nullptr) *bytes = total_bytes;
  if (with_overhead != nullptr) *with_overhead = total_overhead;
  if (peak != nullptr) *peak = g_peak.load(std::memory_order_relaxed);
  return 0;
}

int memmgr_statistics(long* blocks, size_t* bytes, size_t* with_overhead, size_t* peak) {
  return memmgr_statistics_ext(blocks, bytes, with_overhead, peak,
                               bytes != nullptr && with_overhead != nullptr);
}

int memmgr_print_statistics() {
  long blocks = 0;
  size_t bytes = 0;
  size_t with_overhead = 0;
  size_t peak = 0;
  memmgr_statistics_ext(&blocks, &bytes, &with_overhead, &peak, 1);
  std::printf("%ld blocks;  Size: %zu; Overhead: %zu; Peak system size: %zu.\n", blocks, bytes,
              with_overhead - bytes, peak);
  std::fflush(stdout);
  return 0;
}

void memmgr_track_peak() {
  size_t sum = 0;
  memmgr_statistics_ext(nullptr, nullptr, &sum, nullptr, 0);
  size_t peak = g_peak.load(std::memory_order_relaxed);
  while (sum > peak) {
    if (g_peak.compare_exchange_weak(peak, sum, std::memory_order_relaxed)) {
      if (memmgr_peak_hook hook = g_peak_hook.load(std::memory_order_relaxed); hook != nullptr)
        hook();
      break;
    }
  }
}

void memmgr_set_peak_hook(memmgr_peak_hook hook) {
  g_peak_hook.store(hook, std::memory_order_relaxed);
}

int memmgr_set_pool_mode(int pools_on, int page_mode) {
  ensure_started();
  bool before = g_hot.sw.pools_on.load(std::memory_order_relaxed);
  if (pools_on != 0) memmgr_enable_class_path();
  g_hot.sw.pools_on.store(pools_on != 0, std::memory_order_relaxed);
  g_hot.sw.page_mode.store(page_mode, std::memory_order_relaxed);
  g_default.load(std::memory_order_acquire)->class_page_mode = page_mode;
  if (memmgr_clump* main = g_hot.main.load(std::memory_order_acquire); main != nullptr)
    main->class_page_mode = page_mode;
  return before ? 1 : 0;
}

// ---- Constant slots ---------------------------------------------------------

void memmgr_nothing() {}
int memmgr_zero() { return 0; }
int memmgr_two() { return 2; }

}  // namespace mmdef

// ---- Beyond the table -------------------------------------------------------

void freemem_clear(void* block_address) {
  if (block_address == nullptr) return;
  auto* slot = static_cast<void**>(block_address);
  freemem(*slot);
  *slot = nullptr;
}
