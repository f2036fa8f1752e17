// Memory manager: every block of the system is allocated zeroed, knows its
// size and owner, and reads 0xFF once freed. Memory is kept in clumps: one
// default clump shared by all threads and one lock-free clump per thread that
// asks for one; a block freed by another thread is queued for its owner.
//
// Every function here is a slot of the memory table (104 slots, fixed order)
// reached through its direct stub; the table starts with lazy stubs, so the
// first call of any of them starts the run time. Pools and size classes are
// declared in rtlcore/pool.h, arenas in rtlcore/arena.h.
//
// VRQ_MEMMGR_STYLE "slim" or "purify" (exactly) chooses the slim manager at
// the start: every block its own private-heap block, no clumps, pools or
// statistics, misuse stops the process.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plat/types.h"
#include "rtlcore/lazy_table.h"

struct memmgr_clump;
struct memmgr_pool;
struct memmgr_bpool;
struct memmgr_arena;

/// Optional per-clump debugging operations (installed through
/// memmgr_debug_slot). Every null member is skipped.
struct memmgr_debug_ops {
  uintptr_t (*on_alloc)(void* block, size_t size, const char* label);  // returns the tag
  void (*on_free)(uintptr_t tag);
  void (*on_resize)(uintptr_t tag, void* block, size_t size);
  void (*before_walk)(memmgr_clump* clump);
  void (*enter)();  // around clump allocations
  void (*leave)();
  void (*describe)(uintptr_t tag, char* text, size_t capacity);
  void (*on_rebind)(memmgr_clump* clump, DWORD thread_id);  // new or adopted clump
};

using memmgr_visit_fn = void (*)(memmgr_clump* clump, int index, void* user);
using memmgr_peak_hook = void (*)();

/// The memory table. Slot order is part of the interface: slot n is the n-th
/// member. Members named *_2 are second entries of the slot of that name.
struct btk_memtable {
  btk_slot<void*(void* array, int n)> xar_extend;                           // 0
  btk_slot<void(void* array)> xar_free;                                     // 1
  btk_slot<void*(const void* array)> xar_last;                              // 2
  btk_slot<void*(void* array, int n)> xar_shrink;                           // 3
  btk_slot<int(const void* array)> xar_count;                               // 4
  btk_slot<int(const void* array)> xar_count_checked;                       // 5
  btk_slot<int(const void* array)> xar_reserved_size;                       // 6
  btk_slot<void(void* array, int count)> xar_resize;                        // 7
  btk_slot<int(void* array, int count)> xar_resize_w_check;                 // 8
  btk_slot<void(const void* array, int* size, int* growth, int* count, int* maximum)>
      xar_params;                                                           // 9
  btk_slot<void*(void* array, int index, int n, const void* source)> xar_insert;  // 10
  btk_slot<void(void* array, int index, int n)> xar_remove;                 // 11
  btk_slot<void(void* array, int from, int to)> xar_replicate;              // 12
  btk_slot<int(const void* array)> xar_is_tail_clear;                       // 13
  btk_slot<void*(const void* array, void* out)> xar_cpy;                    // 14
  btk_slot<void*(memmgr_clump* clump, int size)> memmgr_xar_growth_begin;   // 15
  btk_slot<void*(int size)> xar_growth_begin;                               // 16
  btk_slot<void(void* array, void* out)> gxar_begin;                        // 17
  btk_slot<int(int size)> xar_max_count;                                    // 18
  btk_slot<void*(int count, int size, int growth)> xar_alloc_2;             // 19
  btk_slot<void*(memmgr_clump* clump, int count, int size, int growth)> xar_alloc_clump_2;  // 20
  btk_slot<void*(void* array, int n, const void* source)> xar_append_2;     // 21
  btk_slot<void*(void* array, int n)> xar_extend_2;                         // 22
  btk_slot<void(void* array, int count)> xar_resize_2;                      // 23
  btk_slot<void*(void* array, int index, int n, const void* source)> xar_insert_2;  // 24
  btk_slot<void*(const void* array, void* out)> xar_cpy_2;                  // 25
  btk_slot<void(void* array, int from, int to)> xar_replicate_2;            // 26
  btk_slot<int(void* array, int count)> xar_resize_w_check_2;               // 27
  btk_slot<void(void* array, void* out)> gxar_begin_2;                      // 28
  btk_slot<memmgr_arena*(memmgr_clump* clump, size_t block_size, int flags)>
      memmgr_arena_create;                                                  // 29
  btk_slot<size_t(memmgr_arena* arena)> memmgr_arena_used;                  // 30
  btk_slot<void(memmgr_arena* arena, int* blocks, size_t* used, size_t* free, int print)>
      memmgr_arena_report;                                                  // 31
  btk_slot<void(memmgr_arena* arena)> memmgr_arena_free;                    // 32
  btk_slot<void(memmgr_arena* arena)> memmgr_arena_reset;                   // 33
  btk_slot<void*(memmgr_arena* arena, size_t size)> memmgr_arena_getmem;    // 34
  btk_slot<void(memmgr_arena* arena, void* address)> memmgr_arena_release_to;  // 35
  btk_slot<int(memmgr_arena* arena)> memmgr_arena_is_valid;                 // 36
  btk_slot<memmgr_clump*(memmgr_arena* arena)> memmgr_arena_clump;          // 37
  btk_slot<void(memmgr_arena* arena)> memmgr_arena_rebind;                  // 38
  btk_slot<void*(size_t size)> getmem;                                      // 39
  btk_slot<void*(memmgr_clump* clump, size_t size)> memmgr_getmem;          // 40
  btk_slot<void*(size_t size)> getmem_null;                                 // 41
  btk_slot<void*(memmgr_clump* clump, size_t size)> memmgr_getmem_null;     // 42
  btk_slot<void*(size_t size)> getmem_null_align16;                         // 43
  btk_slot<void*(memmgr_clump* clump, size_t size)> memmgr_clump_getmem;    // 44
  btk_slot<void*(void* block, size_t size)> relocmem;                       // 45
  btk_slot<void(void* block)> freemem;                                      // 46
  btk_slot<size_t(const void* block)> memmgr_block_size;                    // 47
  btk_slot<memmgr_clump*(const void* block)> memmgr_block_clump;            // 48
  btk_slot<int()> memmgr_check_pools;                                       // 49
  btk_slot<int()> memmgr_out_of_memory_seen;                                // 50
  btk_slot<void(memmgr_visit_fn fn, void* user, int usable_only)> memmgr_visit_clumps;  // 51
  btk_slot<int(memmgr_clump* clump, memmgr_debug_ops*** result)> memmgr_debug_slot;  // 52
  btk_slot<void*(void* value)> memmgr_user_value_set;                       // 53
  btk_slot<void*()> memmgr_user_value_get;                                  // 54
  btk_slot<memmgr_clump*(int flags, DWORD thread_id)> memmgr_clump_create;  // 55
  btk_slot<int(long* blocks, size_t* bytes, size_t* with_overhead, size_t* peak)>
      memmgr_statistics;                                                    // 56
  btk_slot<int(long* blocks, size_t* bytes, size_t* with_overhead, size_t* peak, int walk)>
      memmgr_statistics_ext;                                                // 57
  btk_slot<int(void (*fn)())> memmgr_init_then;                             // 58
  btk_slot<void()> memmgr_init;                                             // 59
  btk_slot<int()> memmgr_print_statistics;                                  // 60
  btk_slot<void()> memmgr_reserved61;                                       // 61
  btk_slot<void()> memmgr_reserved62;                                       // 62
  btk_slot<int()> memmgr_is_slim;                                           // 63
  btk_slot<int()> memmgr_at_exit;                                           // 64
  btk_slot<int()> memmgr_reserved65;                                        // 65
  btk_slot<memmgr_clump*()> memmgr_current_clump;                           // 66
  btk_slot<void()> memmgr_track_peak;                                       // 67
  btk_slot<void(memmgr_peak_hook hook)> memmgr_set_peak_hook;               // 68
  btk_slot<int(int pools_on, int page_mode)> memmgr_set_pool_mode;          // 69
  btk_slot<int(memmgr_arena* arena)> memmgr_arena_is_unlocked;              // 70
  btk_slot<void()> memmgr_clump_release;                                    // 71
  btk_slot<void()> memmgr_clump_trim;                                       // 72
  btk_slot<memmgr_clump*()> memmgr_default_clump;                           // 73
  btk_slot<void*(size_t size)> getmem_2;                                    // 74
  btk_slot<void*(size_t size)> getmem_align16;                              // 75
  btk_slot<void*(size_t size)> getmem_null_align16_2;                       // 76
  btk_slot<void*(memmgr_clump* clump, size_t size)> memmgr_getmem_2;        // 77
  btk_slot<void*(memmgr_clump* clump, size_t size)> memmgr_getmem_null_2;   // 78
  btk_slot<void*(memmgr_clump* clump, size_t size)> memmgr_getmem_nopool;   // 79
  btk_slot<void*(size_t size)> getmem_null_2;                               // 80
  btk_slot<void*(memmgr_pool* pool)> pool_getmem_2;                         // 81
  btk_slot<memmgr_pool*(size_t slot_size, size_t payload, int flags)> pool_create;  // 82
  btk_slot<void*(memmgr_pool* pool)> pool_getmem;                           // 83
  btk_slot<void*(void* block, size_t size)> relocmem_2;                     // 84
  btk_slot<void(void* slot)> pool_freemem;                                  // 85
  btk_slot<void(memmgr_pool* pool)> pool_reset;                             // 86
  btk_slot<memmgr_arena*(memmgr_clump* clump, size_t block_size, int flags)>
      memmgr_arena_create_2;                                                // 87
  btk_slot<void(memmgr_pool* pool)> pool_free;                              // 88
  btk_slot<void()> memmgr_reserved89;                                       // 89
  btk_slot<void*(const void* har, int index, int* page, int* in_page)> har_access;  // 90
  btk_slot<memmgr_bpool*(size_t slot_size, size_t payload, int flags)> bpool_create;  // 91
  btk_slot<void(void* har, int n, const void* source)> har_append;          // 92
  btk_slot<void*(memmgr_bpool* pool)> bpool_getmem;                         // 93
  btk_slot<void(void* har, int index, int n)> har_remove;                   // 94
  btk_slot<void(memmgr_bpool* pool, void* slot)> bpool_freemem;             // 95
  btk_slot<void(void* har, int n)> har_shrink;                              // 96
  btk_slot<void(memmgr_bpool* pool, void** slot)> bpool_freemem_clear;      // 97
  btk_slot<void(memmgr_bpool* pool)> bpool_reset;                           // 98
  btk_slot<void(memmgr_bpool* pool)> bpool_free;                            // 99
  btk_slot<void(size_t size)> memmgr_register_size;                         // 100
  btk_slot<void*(int count, int size, int growth)> xar_alloc;               // 101
  btk_slot<void*(memmgr_clump* clump, int count, int size, int growth)> xar_alloc_clump;  // 102
  btk_slot<void*(void* array, int n, const void* source)> xar_append;       // 103
};

constexpr int BTK_MEMTABLE_SLOTS = 104;

/// The process's memory table (fillers and installers write it).
extern btk_memtable btk_memory_table;

/// Writes all slots with the default manager.
void memmgr_fill_default();
/// Writes all slots with the slim manager.
void memmgr_fill_slim();

// Direct stubs of the memory slots (arrays: rtlcore/xar.h).

/// Zeroed block of size bytes (rounded up to 8); null for 0. Out of memory
/// prints " Serious error - out of virtual memory.\n" and gives null.
void* getmem(size_t size);
void* getmem_null(size_t size);                  // null without a message
void* getmem_null_align16(size_t size);          // multiple of 16, default clump
void* getmem_align16(size_t size);               // the same, reporting
void* memmgr_getmem(memmgr_clump* clump, size_t size);
void* memmgr_getmem_null(memmgr_clump* clump, size_t size);
void* memmgr_clump_getmem(memmgr_clump* clump, size_t size);
void* memmgr_getmem_nopool(memmgr_clump* clump, size_t size);
/// Resizes a block: size 0 frees it (null), a null block is getmem; growth is
/// zeroed; on failure null and the old block stays valid.
void* relocmem(void* block, size_t size);
/// Frees a block (null accepted), overwriting it with 0xFF.
void freemem(void* block);
size_t memmgr_block_size(const void* block);
memmgr_clump* memmgr_block_clump(const void* block);
int memmgr_out_of_memory_seen();
void memmgr_visit_clumps(memmgr_visit_fn fn, void* user, int usable_only);
int memmgr_debug_slot(memmgr_clump* clump, memmgr_debug_ops*** result);
void* memmgr_user_value_set(void* value);
void* memmgr_user_value_get();
/// flags: bit 0 thread-bound, bit 1 don't zero, bit 2 no locks.
memmgr_clump* memmgr_clump_create(int flags, DWORD thread_id);
int memmgr_statistics(long* blocks, size_t* bytes, size_t* with_overhead, size_t* peak);
int memmgr_statistics_ext(long* blocks, size_t* bytes, size_t* with_overhead, size_t* peak,
                          int walk);
int memmgr_init_then(void (*fn)());
void memmgr_init();
int memmgr_print_statistics();
void memmgr_reserved61();
void memmgr_reserved62();
int memmgr_is_slim();
int memmgr_at_exit();
int memmgr_reserved65();
memmgr_clump* memmgr_current_clump();
void memmgr_track_peak();
void memmgr_set_peak_hook(memmgr_peak_hook hook);
void memmgr_clump_release();
void memmgr_clump_trim();
memmgr_clump* memmgr_default_clump();
void memmgr_reserved89();

// Beyond the table.

/// Frees *block through freemem and sets it to null; a null address does nothing.
void freemem_clear(void* block_address);
/// Always null: nothing sets the special mode.
void* memmgr_special_mode();
/// In strict mode the manager's reported inconsistencies stop the process
/// (size-class reports, a page count that does not match), and pools asked
/// for aligned pages get them.
void memmgr_set_strict(int on);
/// The core services' name for memmgr_set_strict: the consistency checks
/// on (non-zero) or off.
void memmgr_set_checks(int on);

#include "rtlcore/arena.h"
#include "rtlcore/pool.h"
