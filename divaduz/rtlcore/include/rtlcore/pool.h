// Pools of the memory manager.
//
// A fixed-slot pool hands out slots of one size (rounded up to 8) from
// pages of about 64 KiB; every slot has an 8-byte header whose check byte,
// 4 bytes before the slot, reads 0x73 while it is used and 0x95 once it is
// free, so that freemem knows a slot, and a damaged or twice freed slot stops
// the process. A block pool keeps no headers: the pool is named again on
// every free. Slots are zeroed when handed out (unless the pool was asked not
// to) and read 0xFF once freed.
//
// Size classes: while switched on (memmgr_set_pool_mode; off at start and
// nothing in the system turns them on) getmem serves sizes up to 1,024 bytes
// from a pool per class of 8 bytes in each clump; memmgr_register_size adds
// a class for any size, switch or not.
#pragma once

#include <cstddef>

struct memmgr_pool;
struct memmgr_bpool;

// Creation flags.
constexpr int MEMMGR_POOL_BOUND = 1;     // used by the creating thread only: no lock
constexpr int MEMMGR_POOL_NO_ZERO = 2;   // slots are neither cleared nor filled
constexpr int MEMMGR_POOL_NO_LOCK = 4;   // the caller keeps the pool to one thread at a time
constexpr int MEMMGR_POOL_ALIGNED = 8;   // pool_create, strict mode: slots between 8 KiB marks
constexpr int MEMMGR_BPOOL_BY_FOUR = 8;  // bpool_create: slot sizes rounded to 4, not 8

/// A pool in the default clump; payload 0 gives pages of 65,435 bytes. Null
/// without memory, or for a slot too large for a page (about 512 KiB).
memmgr_pool* pool_create(size_t slot_size, size_t payload, int flags);
/// A slot; null (after the out-of-memory message) when no page can be had.
void* pool_getmem(memmgr_pool* pool);
/// Returns a slot (freemem does the same for any slot).
void pool_freemem(void* slot);
/// Frees every slot: all pages but one go, that one is cleared.
void pool_reset(memmgr_pool* pool);
void pool_free(memmgr_pool* pool);

memmgr_bpool* bpool_create(size_t slot_size, size_t payload, int flags);
void* bpool_getmem(memmgr_bpool* pool);
/// A slot that lies in none of the pool's pages stops the process.
void bpool_freemem(memmgr_bpool* pool, void* slot);
/// bpool_freemem of *slot, then *slot = null.
void bpool_freemem_clear(memmgr_bpool* pool, void** slot);
void bpool_reset(memmgr_bpool* pool);
void bpool_free(memmgr_bpool* pool);

/// Switches the size classes (and the page mode: 0 pages of 65,435 bytes,
/// otherwise pages of 128 slots); returns the previous switch.
int memmgr_set_pool_mode(int pools_on, int page_mode);
/// Creates the class of size in the default clump and every other clump the
/// calling thread may use; later clumps copy it.
void memmgr_register_size(size_t size);
/// Walks every size-class pool the calling thread may use and stops the
/// process at the first damaged check byte or free list; 0 otherwise.
int memmgr_check_pools();
