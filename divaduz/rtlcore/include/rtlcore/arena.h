// Arenas: many small pieces of one lifetime handed out by advancing a cursor
// through large blocks, and given back all at once. Pieces are rounded up to
// 8 bytes and read zero when handed out.
#pragma once

#include <cstddef>

struct memmgr_clump;
struct memmgr_arena;

// Creation flags.
constexpr int MEMMGR_ARENA_BOUND = 1;        // one thread only: no lock (a lock-free clump may serve)
constexpr int MEMMGR_ARENA_NO_ZERO = 2;      // given-back bytes are not cleared
constexpr int MEMMGR_ARENA_OVERSIZE = 4;     // a piece larger than the block size gets a block of its own
constexpr int MEMMGR_ARENA_NEW_CURRENT = 8;  // a new block always becomes the current one

/// A null clump means the calling thread's; block size 0 gives 65,435 bytes.
memmgr_arena* memmgr_arena_create(memmgr_clump* clump, size_t block_size, int flags);
/// Null for size 0, or (after the out-of-memory message) without memory. A
/// piece larger than the block size without MEMMGR_ARENA_OVERSIZE stops the process.
void* memmgr_arena_getmem(memmgr_arena* arena, size_t size);
/// Gives back everything handed out after address (a piece handed out
/// earlier); an address in none of the arena's blocks stops the process.
void memmgr_arena_release_to(memmgr_arena* arena, void* address);
/// Gives everything back, keeping one block.
void memmgr_arena_reset(memmgr_arena* arena);
void memmgr_arena_free(memmgr_arena* arena);
/// Bytes handed out (in 8-byte steps).
size_t memmgr_arena_used(memmgr_arena* arena);
memmgr_clump* memmgr_arena_clump(memmgr_arena* arena);
/// Binds the arena to its clump's thread.
void memmgr_arena_rebind(memmgr_arena* arena);
int memmgr_arena_is_unlocked(memmgr_arena* arena);
int memmgr_arena_is_valid(memmgr_arena* arena);
/// The slim manager prints "block %d: %d / %d\n" (free, size) per block when
/// print is set and gives the block count and the used and free bytes; the
/// default manager does nothing.
void memmgr_arena_report(memmgr_arena* arena, int* blocks, size_t* used, size_t* free, int print);
