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
/// The members come from the list in rtlcore/memmgr_list.h.
struct btk_memtable {
#define BTK_MEM(slot, kind, name, result, params, args, def, slim_ns, slim) \
  btk_slot<result params> name;
#include "rtlcore/memmgr_list.h"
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
