// The allocators below the private heaps and the memory manager's clumps.
//
// Windows gives its programs a real allocator behind the heap calls; ours is
// mimalloc. The sanitizer builds take the C library's malloc instead, the
// only allocator their checkers see into; mimalloc stays reachable there by
// name, so that its road is tested too. The process's own malloc is never
// replaced: mimalloc is linked behind the C library.
#pragma once

#include <mimalloc.h>

#include <cstdlib>
#include <cstring>

#include <malloc.h>

// Weak: a shared library of ours links no allocator of its own (the API's,
// loaded into someone else's program), and its mimalloc source is then the
// C library's malloc.
#pragma weak mi_malloc
#pragma weak mi_zalloc
#pragma weak mi_realloc
#pragma weak mi_free
#pragma weak mi_usable_size
#pragma weak mi_option_get
#pragma weak mi_option_set

namespace plat {

/// Whether mimalloc is linked in (it is in every program but those that
/// ask for the C library's malloc: the launcher).
[[gnu::always_inline]] inline bool mimalloc_linked() { return &mi_malloc != nullptr; }

enum class BlockSource : unsigned char {
  system,    ///< the C library's malloc
  mimalloc,  ///< mimalloc's default heap of the calling thread
};

// The build says whether a sanitizer's run time is in the program, so that
// every unit agrees, the uninstrumented ones included.
#if defined(ZV_ASAN_RUNTIME) || defined(ZV_TSAN_RUNTIME)
#define PLAT_BLOCKS_SYSTEM 1
#endif

#if defined(PLAT_BLOCKS_SYSTEM)
inline constexpr BlockSource kDefaultBlocks = BlockSource::system;
#else
inline constexpr BlockSource kDefaultBlocks = BlockSource::mimalloc;
#endif

/// A block of at least n bytes (n > 0), null without memory. Any thread may
/// free or resize it, as long as it names the same source.
[[gnu::always_inline]] inline void* block_alloc(BlockSource s, std::size_t n) {
  return s == BlockSource::mimalloc && mimalloc_linked() ? mi_malloc(n) : std::malloc(n);
}
/// As block_alloc, the first n bytes zero (not the slack behind them).
[[gnu::always_inline]] inline void* block_zalloc(BlockSource s, std::size_t n) {
  return s == BlockSource::mimalloc && mimalloc_linked() ? mi_zalloc(n) : std::calloc(1, n);
}
/// Moves or resizes a block to n bytes (n > 0), keeping the smaller size's
/// contents; null without memory, the block then unchanged.
[[gnu::always_inline]] inline void* block_realloc(BlockSource s, void* block, std::size_t n) {
  return s == BlockSource::mimalloc && mimalloc_linked() ? mi_realloc(block, n) : std::realloc(block, n);
}
[[gnu::always_inline]] inline void block_free(BlockSource s, void* block) {
  if (s == BlockSource::mimalloc && mimalloc_linked()) {
    mi_free(block);
  } else {
    std::free(block);
  }
}
/// Settles how the allocators give memory back to the system; called once
/// by the memory manager's start. mimalloc gives a freed span back after
/// 25 ms by default: a program whose threads hand blocks to each other in
/// bursts then faults the same pages in again and again. Half a second,
/// mimalloc's own delay for whole segments, keeps them across a burst.
inline void block_sources_setup() {
  constexpr long kDecommitDelayMs = 500;
  if (mimalloc_linked() && mi_option_get(mi_option_decommit_delay) < kDecommitDelayMs)
    mi_option_set(mi_option_decommit_delay, kDecommitDelayMs);
}

/// The bytes a block can hold, at least what was asked for.
inline std::size_t block_usable_size(BlockSource s, const void* block) {
  return s == BlockSource::mimalloc && mimalloc_linked() ? mi_usable_size(block)
                                    : malloc_usable_size(const_cast<void*>(block));
}

}  // namespace plat
