// The largest single allocation a stretch of a test makes, and the most
// memory it held at once, where a sanitizer run time reports allocations.
#pragma once

#include <atomic>
#include <cstddef>

#if defined(ZV_ASAN_RUNTIME)
// The sanitizer run time's own entry (the test programs are compiled
// without the instrumentation, and so without its headers).
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*malloc_hook)(const volatile void*, size_t), void (*free_hook)(const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);
#endif

namespace zvt {

/// The largest single allocation made while one lives (the process's, any
/// thread): a length word from a peer must not size a block before its
/// bytes arrive. Reads 0 where no sanitizer run time reports allocations.
class LargestAllocation {
 public:
  LargestAllocation() {
#if defined(ZV_ASAN_RUNTIME)
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&seen, &freed) != 0;
    (void)installed;
#endif
    largest().store(0);
    armed().store(true);
  }
  ~LargestAllocation() { armed().store(false); }
  LargestAllocation(const LargestAllocation&) = delete;
  LargestAllocation& operator=(const LargestAllocation&) = delete;
  size_t bytes() const { return largest().load(); }

 private:
  static std::atomic<size_t>& largest() {
    static std::atomic<size_t> value{0};
    return value;
  }
  static std::atomic<bool>& armed() {
    static std::atomic<bool> value{false};
    return value;
  }
  static void seen(const volatile void*, size_t size) {
    if (!armed().load(std::memory_order_relaxed)) return;
    size_t now = largest().load(std::memory_order_relaxed);
    while (size > now && !largest().compare_exchange_weak(now, size)) {
    }
  }
  static void freed(const volatile void*) {}
};

/// The most bytes held at once by the blocks allocated while one lives
/// (the process's, any thread), less those it freed: what a stretch of a
/// test took at its peak. Reads 0 where no sanitizer run time reports
/// allocations. Does not see memory mapped without the allocator.
class PeakAllocation {
 public:
  PeakAllocation() {
#if defined(ZV_ASAN_RUNTIME)
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&seen, &freed) != 0;
    (void)installed;
#endif
    held().store(0);
    peak().store(0);
    armed().store(true);
  }
  ~PeakAllocation() { armed().store(false); }
  PeakAllocation(const PeakAllocation&) = delete;
  PeakAllocation& operator=(const PeakAllocation&) = delete;
  size_t bytes() const { return static_cast<size_t>(peak().load()); }

 private:
  static std::atomic<long long>& held() {
    static std::atomic<long long> value{0};
    return value;
  }
  static std::atomic<long long>& peak() {
    static std::atomic<long long> value{0};
    return value;
  }
  static std::atomic<bool>& armed() {
    static std::atomic<bool> value{false};
    return value;
  }
  static void seen(const volatile void*, size_t size) {
    if (!armed().load(std::memory_order_relaxed)) return;
    const long long now = held().fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
    long long top = peak().load(std::memory_order_relaxed);
    while (now > top && !peak().compare_exchange_weak(top, now)) {
    }
  }
  static void freed(const volatile void* p) {
#if defined(ZV_ASAN_RUNTIME)
    if (armed().load(std::memory_order_relaxed) && p != nullptr)
      held().fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(p)));
#else
    (void)p;
#endif
  }
};

}  // namespace zvt
