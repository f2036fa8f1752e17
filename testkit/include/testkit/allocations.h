// The largest single allocation a stretch of a test makes, the most memory
// it held at once, and the bytes held on the heap, where a sanitizer run
// time reports allocations.
#pragma once

#include <atomic>
#include <cstddef>

#if defined(ZV_ASAN_RUNTIME)
// The sanitizer run time's own entry (the test programs are compiled
// without the instrumentation, and so without its headers).
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*malloc_hook)(const volatile void*, size_t), void (*free_hook)(const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace zvt {

namespace allocations_detail {

// What the one pair of hooks counts for the objects that live.
struct Counts {
  std::atomic<bool> largest_armed{false}, peak_armed{false};
  std::atomic<size_t> largest{0};
  std::atomic<long long> held{0}, peak{0};
};
inline Counts& counts() {
  static Counts value;
  return value;
}

inline void seen(const volatile void*, size_t size) {
  Counts& c = counts();
  if (c.largest_armed.load(std::memory_order_relaxed)) {
    size_t now = c.largest.load(std::memory_order_relaxed);
    while (size > now && !c.largest.compare_exchange_weak(now, size)) {
    }
  }
  if (c.peak_armed.load(std::memory_order_relaxed)) {
    const long long now = c.held.fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
    long long top = c.peak.load(std::memory_order_relaxed);
    while (now > top && !c.peak.compare_exchange_weak(top, now)) {
    }
  }
}

inline void freed(const volatile void* p) {
#if defined(ZV_ASAN_RUNTIME)
  Counts& c = counts();
  if (c.peak_armed.load(std::memory_order_relaxed) && p != nullptr)
    c.held.fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(p)));
#else
  (void)p;
#endif
}

inline void install() {
#if defined(ZV_ASAN_RUNTIME)
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(&seen, &freed) != 0;
  (void)installed;
#endif
}

}  // namespace allocations_detail

/// The largest single allocation made while one lives (the process's, any
/// thread): a length word from a peer must not size a block before its
/// bytes arrive. Reads 0 where no sanitizer run time reports allocations.
class LargestAllocation {
 public:
  LargestAllocation() {
    allocations_detail::install();
    allocations_detail::counts().largest.store(0);
    allocations_detail::counts().largest_armed.store(true);
  }
  ~LargestAllocation() { allocations_detail::counts().largest_armed.store(false); }
  LargestAllocation(const LargestAllocation&) = delete;
  LargestAllocation& operator=(const LargestAllocation&) = delete;
  size_t bytes() const { return allocations_detail::counts().largest.load(); }
};

/// The most bytes held at once by the blocks allocated while one lives
/// (the process's, any thread), less those it freed: what a stretch of a
/// test took at its peak. Reads 0 where no sanitizer run time reports
/// allocations. Does not see memory mapped without the allocator.
class PeakAllocation {
 public:
  PeakAllocation() {
    allocations_detail::install();
    allocations_detail::counts().held.store(0);
    allocations_detail::counts().peak.store(0);
    allocations_detail::counts().peak_armed.store(true);
  }
  ~PeakAllocation() { allocations_detail::counts().peak_armed.store(false); }
  PeakAllocation(const PeakAllocation&) = delete;
  PeakAllocation& operator=(const PeakAllocation&) = delete;
  size_t bytes() const { return static_cast<size_t>(allocations_detail::counts().peak.load()); }
};

/// The bytes the process holds on the heap now (every thread), or 0 where
/// no sanitizer run time keeps the count: what a structure kept alive
/// between two readings costs, its blocks' own bookkeeping left out.
inline size_t HeldBytes() {
#if defined(ZV_ASAN_RUNTIME)
  return __sanitizer_get_current_allocated_bytes();
#else
  return 0;
#endif
}

}  // namespace zvt
