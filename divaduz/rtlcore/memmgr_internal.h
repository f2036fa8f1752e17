// Private to rtlcore: the memory manager's records, its fatal and report
// paths, and the default implementations that memmgr_fill_default installs.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "plat/sync.h"
#include "rtlcore/memmgr.h"

constexpr int MEMMGR_MAX_CLUMPS = 64;
constexpr int MEMMGR_FFQ_CHUNK = 64;
constexpr uint32_t MEMMGR_CLUMP_MARK = 0x436c6d70;  // "Clmp"
constexpr unsigned char MEMMGR_POOL_SLOT_MARK = 0x73;

// Clump creation flags.
constexpr int MEMMGR_CLUMP_BOUND = 1;
constexpr int MEMMGR_CLUMP_NO_ZERO = 2;
constexpr int MEMMGR_CLUMP_NO_LOCKS = 4;

/// A chunk of queued foreign frees.
struct memmgr_ffq_chunk {
  void* entries[MEMMGR_FFQ_CHUNK];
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

struct memmgr_clump {
  uint32_t mark;
  std::atomic<DWORD> owner;          // owning thread id, 0 = shared or released
  CRITICAL_SECTION* block_lock;      // shared clumps: large blocks and statistics
  bool lock_free;
  int flags;
  memmgr_ffq* ffq;                   // thread-bound clumps
  CRITICAL_SECTION* pools_lock;      // shared clumps
  bool before_locks;                 // created before the manager's locks existed
  int class_page_mode;
  void* recycle;                     // array of recycled growable arrays
  memmgr_debug_ops* debug;
  bool dont_zero;
  std::atomic<size_t> bytes;         // sum of rounded sizes
  std::atomic<size_t> bytes_overhead;  // including headers
  std::atomic<long> blocks;
  int index;                         // in the clump table, -1 outside it
  int next_released;                 // next entry of the released list, -1 ends it
  std::atomic<bool> released;
  int heap_index;                    // heap-pool index of the creating thread
  memmgr_clump* next_outside;        // clumps outside the table, kept for good
};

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
extern memmgr_heap_ops memmgr_heap;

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

// Default implementations, installed by memmgr_fill_default.
namespace mmdef {
void* getmem(size_t size);
void* memmgr_getmem(memmgr_clump* clump, size_t size);
void* getmem_null(size_t size);
void* memmgr_getmem_null(memmgr_clump* clump, size_t size);
void* getmem_null_align16(size_t size);
void* getmem_align16(size_t size);
void* memmgr_clump_getmem(memmgr_clump* clump, size_t size);
void* memmgr_getmem_nopool(memmgr_clump* clump, size_t size);
void* relocmem(void* block, size_t size);
void freemem(void* block);
size_t memmgr_block_size(const void* block);
memmgr_clump* memmgr_block_clump(const void* block);
int memmgr_out_of_memory_seen();
void memmgr_visit_clumps(memmgr_visit_fn fn, void* user, int usable_only);
int memmgr_debug_slot(memmgr_clump* clump, memmgr_debug_ops*** result);
void* memmgr_user_value_set(void* value);
void* memmgr_user_value_get();
memmgr_clump* memmgr_clump_create(int flags, DWORD thread_id);
int memmgr_statistics(long* blocks, size_t* bytes, size_t* with_overhead, size_t* peak);
int memmgr_statistics_ext(long* blocks, size_t* bytes, size_t* with_overhead, size_t* peak,
                          int walk);
int memmgr_init_then(void (*fn)());
void memmgr_init();
int memmgr_print_statistics();
void memmgr_nothing();
int memmgr_zero();
int memmgr_two();
memmgr_clump* memmgr_current_clump();
void memmgr_track_peak();
void memmgr_set_peak_hook(memmgr_peak_hook hook);
void memmgr_clump_release();
void memmgr_clump_trim();
memmgr_clump* memmgr_default_clump();

void* xar_extend(void* array, int n);
void xar_free(void* array);
void* xar_last(const void* array);
void* xar_shrink(void* array, int n);
int xar_count(const void* array);
int xar_count_checked(const void* array);
int xar_reserved_size(const void* array);
void xar_resize(void* array, int count);
int xar_resize_w_check(void* array, int count);
void xar_params(const void* array, int* size, int* growth, int* count, int* maximum);
void* xar_insert(void* array, int index, int n, const void* source);
void xar_remove(void* array, int index, int n);
void xar_replicate(void* array, int from, int to);
int xar_is_tail_clear(const void* array);
void* xar_cpy(const void* array, void* out);
void* memmgr_xar_growth_begin(memmgr_clump* clump, int size);
void* xar_growth_begin(int size);
void gxar_begin(void* array, void* out);
int xar_max_count(int size);
void* xar_alloc(int count, int size, int growth);
void* xar_alloc_clump(memmgr_clump* clump, int count, int size, int growth);
void* xar_append(void* array, int n, const void* source);
void* har_access(const void* har, int index, int* page, int* in_page);
void har_append(void* har, int n, const void* source);
void har_remove(void* har, int index, int n);
void har_shrink(void* har, int n);
}  // namespace mmdef
