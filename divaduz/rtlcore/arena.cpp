// Arenas: memory handed out by advancing a cursor through large blocks and
// given back all at once (reset, release to a mark, free).
//
// The default manager's arenas take their record and blocks from a clump
// and keep handed-out memory zero by clearing what is given back. The slim
// manager's arenas take everything from the private heap, zero each piece as
// it is handed out and fill what is given back with 0xFF, so that a memory
// checker sees stale use; they also carry a mark and can print their blocks.
#include <cstdio>
#include <cstring>
#include <new>

#include "memmgr_internal.h"
#include "rtlcore_internal.h"

namespace {

using byte = unsigned char;

// One set of helpers serves both managers, and the slim flag set in create picks the heap, the
// clearing and the failure behaviour. An arena is a chain of blocks starting at the current one.
// Requests are carved from the current block, then from the one spare, then from a new block.
// Releasing walks the chain back to the block that holds the mark, and a reset leaves a single
// empty block. The byte count in use is the current block's share plus a running total for the
// blocks behind it, so each change of the chain must update that total.
constexpr size_t kDefaultBlock = 65435;
constexpr uint32_t kSlimMark = 2004;
// Sizes up to this bound can be rounded up and have a block header added without wrapping size_t.
constexpr size_t kArenaMaxRequest = SIZE_MAX / 4;

}  // namespace

struct memmgr_arena_block {
  memmgr_arena_block* next;  // towards the blocks filled before
  // Next byte to hand out. The distance from data to cursor plus free equals size, so the two are
  // changed together.
  byte* cursor;
  size_t size;
  size_t free;
  byte* data;
  size_t used() const { return size - free; }
};

struct memmgr_arena {
  memmgr_arena_block* current;
  // At most one empty block, outside the chain and with no next. release_to parks it here,
  // getmem_in takes it back, and reset and free_arena drop it.
  memmgr_arena_block* spare;
  DWORD owner;               // flag bit 0
  CRITICAL_SECTION* lock;    // unless thread-bound
  int flags;
  size_t behind;             // bytes used in the blocks behind the current one
  size_t block_size;
  memmgr_clump* clump;       // null for the slim manager's
  bool slim;
  uint32_t mark;             // kSlimMark for the slim manager's
};

namespace {

constexpr int kBound = MEMMGR_ARENA_BOUND;
constexpr int kNoZero = MEMMGR_ARENA_NO_ZERO;
constexpr int kOversize = MEMMGR_ARENA_OVERSIZE;
constexpr int kNewCurrent = MEMMGR_ARENA_NEW_CURRENT;

// ---- where records and blocks come from -------------------------------------

void* slim_record(size_t size) {
  void* p = memmgr_slim_heap_alloc(size);
  // Running out is fatal for the slim manager, while the default manager's path reports it by
  // returning null.
  if (p == nullptr) memmgr_fatal("manage_memory", "out of memory");
  return p;
}

memmgr_arena_block* new_block(memmgr_arena* arena, size_t size) {
  memmgr_arena_block* b;
  if (arena->slim) {
    b = static_cast<memmgr_arena_block*>(slim_record(sizeof(memmgr_arena_block)));
    b->data = static_cast<byte*>(slim_record(size));
  } else {
    b = static_cast<memmgr_arena_block*>(memmgr_large_alloc(arena->clump, sizeof(memmgr_arena_block) + size, true, true));
    if (b == nullptr) return nullptr;
    // Here the data follows the header in the same allocation, so drop_block frees one piece; a
    // slim block is two allocations and needs two frees.
    b->data = reinterpret_cast<byte*>(b + 1);
  }
  b->next = nullptr;
  b->cursor = b->data;
  b->size = size;
  b->free = size;
  return b;
}

// Neither clears the bytes nor unlinks the block, so callers read b->next before calling.
void drop_block(memmgr_arena* arena, memmgr_arena_block* b) {
  if (arena->slim) {
    memmgr_slim_heap_free(b->data);
    memmgr_slim_heap_free(b);
  } else {
    mmdef::freemem(b);
  }
}

// Given-back bytes: zero in the default manager's arenas (unless the arena
// was asked not to), 0xFF in the slim manager's.
void give_back(memmgr_arena* arena, byte* from, size_t n) {
  if (arena->slim) {
    std::memset(from, 0xFF, n);
  } else if ((arena->flags & kNoZero) == 0) {
    std::memset(from, 0, n);
  }
}

// Does no check of its own: the caller has made sure that free is at least n.
byte* carve(memmgr_arena_block* b, size_t n) {
  byte* p = b->cursor;
  b->cursor += n;
  b->free -= n;
  return p;
}

memmgr_arena* create(memmgr_clump* clump, size_t block_size, int flags, bool slim) {
  if (block_size == 0) block_size = kDefaultBlock;
  if (block_size > kArenaMaxRequest) return nullptr;
  memmgr_arena* arena;
  if (slim) {
    // The value initialization zeroes the fields, so the lock, spare and current pointers are null
    // until set. The failure path below relies on that.
    arena = new (slim_record(sizeof(memmgr_arena))) memmgr_arena();
  } else {
    if (clump == nullptr) clump = memmgr_calling_clump();
    // A lock-free clump serves only an arena bound to one thread.
    if (clump->lock_free && (flags & kBound) == 0) clump = mmdef::memmgr_default_clump();
    void* mem = memmgr_large_alloc(clump, sizeof(memmgr_arena), true, true);
    if (mem == nullptr) return nullptr;
    arena = new (mem) memmgr_arena();
    arena->clump = clump;
  }
  arena->slim = slim;
  arena->mark = slim ? kSlimMark : 0;
  arena->flags = flags;
  arena->block_size = block_size;
  if ((flags & kBound) != 0) {
    arena->owner = memmgr_thread_id();
  } else {
    void* cs = slim ? slim_record(sizeof(CRITICAL_SECTION))
                    : rtl_pool_alloc(arena->clump->heap_index, sizeof(CRITICAL_SECTION), true);
    if (cs == nullptr) {
      mmdef::freemem(arena);
      return nullptr;
    }
    arena->lock = static_cast<CRITICAL_SECTION*>(cs);
    InitializeCriticalSection(arena->lock);
  }
  arena->current = new_block(arena, block_size);
  if (arena->current == nullptr) {
    // Works on the half-built arena: with current and spare null there are no blocks to drop, and
    // only the lock and the record are given back.
    mmdef::memmgr_arena_free(arena);
    return nullptr;
  }
  return arena;
}

void* getmem_in(memmgr_arena* arena, size_t size) {
  if (arena == nullptr || size == 0) return nullptr;
  if (size > kArenaMaxRequest) {
    if (arena->slim) memmgr_fatal("manage_memory", "out of memory");
    memmgr_out_of_memory();
    return nullptr;
  }
  size_t n = memmgr_round8(size);
  byte* p;
  {
    memmgr_lock_guard lock(arena->lock);
    memmgr_arena_block* cur = arena->current;
    if (cur->free >= n) {
      p = carve(cur, n);
    } else if (arena->spare != nullptr && arena->spare->size >= n) {
      memmgr_arena_block* spare = arena->spare;
      // The spare was emptied when it was parked, so its whole size is available. It leaves the
      // slot before it joins the chain, or a block would be reachable from both.
      arena->spare = nullptr;
      arena->behind += cur->used();
      spare->next = cur;
      arena->current = spare;
      p = carve(spare, n);
    } else {
      size_t bytes = arena->block_size;
      if (n > bytes) {
        // Only arenas created with the oversize flag may ask for more than one block's worth; they
        // get a block of exactly n bytes.
        if ((arena->flags & kOversize) == 0) memmgr_fatal("memmgr_arena_getmem", "invalid request");
        bytes = n;
      }
      memmgr_arena_block* b = new_block(arena, bytes);
      if (b == nullptr) return nullptr;
      p = carve(b, n);
      // The block with more room left becomes current. With 100 bytes free in cur and 1000-byte
      // blocks, a request of 600 leaves 400, so b takes over; a request of 950 leaves 50, so b
      // goes behind cur and the 100 bytes stay usable.
      if ((arena->flags & kNewCurrent) != 0 || b->free > cur->free) {
        arena->behind += cur->used();
        b->next = cur;
        arena->current = b;
      } else {
        b->next = cur->next;
        cur->next = b;
        arena->behind += b->used();
      }
    }
  }
  // Done after the lock is released, since the piece already belongs to this caller alone.
  if (arena->slim) std::memset(p, 0, n);
  return p;
}

void release_to(memmgr_arena* arena, void* address) {
  if (arena == nullptr) return;
  auto* a = static_cast<byte*>(address);
  memmgr_lock_guard lock(arena->lock);
  // The cursor itself counts as inside a block, so a mark taken when nothing followed it is valid;
  // it gives back the blocks in front and nothing of the target.
  memmgr_arena_block* target = arena->current;
  while (target != nullptr && !(a >= target->data && a <= target->cursor)) target = target->next;
  if (target == nullptr) memmgr_fatal("memmgr_arena_release_to", "invalid pointer");
  memmgr_arena_block* b = arena->current;
  while (b != target) {
    give_back(arena, b->data, b->used());
    b->cursor = b->data;
    b->free = b->size;
    memmgr_arena_block* next = b->next;
    if (arena->spare == nullptr) {
      b->next = nullptr;
      arena->spare = b;
    } else {
      drop_block(arena, b);
    }
    // The next block is about to become current, so its bytes leave the total. With 10, 40 and 70
    // bytes used from the current block back, behind is 110; releasing to offset 30 of the last
    // takes off 40, then 70, leaving 0 behind and 30 in use.
    arena->behind -= next->used();
    b = next;
  }
  size_t n = static_cast<size_t>(target->cursor - a);
  give_back(arena, a, n);
  target->cursor = a;
  target->free += n;
  arena->current = target;
}

void reset(memmgr_arena* arena) {
  if (arena == nullptr) return;
  memmgr_lock_guard lock(arena->lock);
  if (arena->spare != nullptr) drop_block(arena, arena->spare);
  arena->spare = nullptr;
  // The last block of the chain is the oldest one kept.
  memmgr_arena_block* b = arena->current;
  // Blocks dropped here go back without being cleared or filled; only the one that stays needs it.
  while (b->next != nullptr) {
    memmgr_arena_block* next = b->next;
    drop_block(arena, b);
    b = next;
  }
  give_back(arena, b->data, b->used());
  b->cursor = b->data;
  b->free = b->size;
  arena->current = b;
  arena->behind = 0;
}

// Takes no lock, because the lock itself is destroyed here: no other thread may still be using the
// arena.
void free_arena(memmgr_arena* arena) {
  if (arena == nullptr) return;
  if (arena->spare != nullptr) drop_block(arena, arena->spare);
  for (memmgr_arena_block* b = arena->current; b != nullptr;) {
    memmgr_arena_block* next = b->next;
    drop_block(arena, b);
    b = next;
  }
  if (arena->lock != nullptr) DeleteCriticalSection(arena->lock);
  if (arena->slim) {
    memmgr_slim_heap_free(arena->lock);
    memmgr_slim_heap_free(arena);
  } else {
    // The record goes last, as the clump and the lock pointer are read from it.
    if (arena->lock != nullptr) rtl_pool_free(arena->clump->heap_index, arena->lock);
    mmdef::freemem(arena);
  }
}

size_t used(memmgr_arena* arena) {
  if (arena == nullptr) return 0;
  memmgr_lock_guard lock(arena->lock);
  return arena->current->used() + arena->behind;
}

}  // namespace

namespace mmdef {

memmgr_arena* memmgr_arena_create(memmgr_clump* clump, size_t block_size, int flags) {
  return create(clump, block_size, flags, false);
}
void* memmgr_arena_getmem(memmgr_arena* arena, size_t size) { return getmem_in(arena, size); }
void memmgr_arena_release_to(memmgr_arena* arena, void* address) { release_to(arena, address); }
void memmgr_arena_reset(memmgr_arena* arena) { reset(arena); }
void memmgr_arena_free(memmgr_arena* arena) { free_arena(arena); }
size_t memmgr_arena_used(memmgr_arena* arena) { return used(arena); }
memmgr_clump* memmgr_arena_clump(memmgr_arena* arena) { return arena != nullptr ? arena->clump : nullptr; }

void memmgr_arena_rebind(memmgr_arena* arena) {
  if (arena == nullptr) return;
  memmgr_lock_guard lock(arena->lock);
  // Reads the clump without a null check, which holds for the default manager's arenas since
  // create always gives them one.
  arena->owner = arena->clump->owner.load(std::memory_order_acquire);
}

int memmgr_arena_is_unlocked(memmgr_arena* arena) { return arena != nullptr && arena->lock == nullptr ? 1 : 0; }
int memmgr_arena_is_valid(memmgr_arena*) { return 1; }
// Leaves the out-parameters untouched, so a caller that reads them must set them first.
void memmgr_arena_report(memmgr_arena*, int*, size_t*, size_t*, int) {}

}  // namespace mmdef

namespace mmslim {

// The clump argument is ignored, and the arena's clump stays null.
memmgr_arena* memmgr_arena_create(memmgr_clump*, size_t block_size, int flags) {
  return create(nullptr, block_size, flags, true);
}
void* memmgr_arena_getmem(memmgr_arena* arena, size_t size) { return getmem_in(arena, size); }
void memmgr_arena_release_to(memmgr_arena* arena, void* address) { release_to(arena, address); }
void memmgr_arena_reset(memmgr_arena* arena) { reset(arena); }
void memmgr_arena_free(memmgr_arena* arena) { free_arena(arena); }
size_t memmgr_arena_used(memmgr_arena* arena) { return used(arena); }
// An arena of the default manager fails this test, as its mark is 0.
int memmgr_arena_is_valid(memmgr_arena* arena) { return arena != nullptr && arena->mark == kSlimMark ? 1 : 0; }

void memmgr_arena_report(memmgr_arena* arena, int* blocks, size_t* used_out, size_t* free_out, int print) {
  int count = 0;
  size_t used_sum = 0, free_sum = 0;
  if (arena != nullptr) {
    memmgr_lock_guard lock(arena->lock);
    // Walks the chain only, so a parked spare is in neither the count nor the free sum. For a null
    // arena the sums stay 0 and are still stored.
    for (memmgr_arena_block* b = arena->current; b != nullptr; b = b->next, ++count) {
      if (print != 0)
        std::printf("block %d: %d / %d\n", count, static_cast<int>(b->free), static_cast<int>(b->size));
      used_sum += b->used();
      free_sum += b->free;
    }
    if (print != 0) std::fflush(stdout);
  }
  if (blocks != nullptr) *blocks = count;
  if (used_out != nullptr) *used_out = used_sum;
  if (free_out != nullptr) *free_out = free_sum;
}

}  // namespace mmslim
