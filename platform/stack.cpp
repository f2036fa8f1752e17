// Stack capture through the C library's unwinder, names through dladdr.
#include "plat/stack.h"

#include <dlfcn.h>
#include <execinfo.h>

namespace plat {

__attribute__((noinline)) int capture_stack(void** frames, int max, int skip) {
  if (frames == nullptr || max <= 0 || skip < 0 || skip >= kStackWalkLimit - 1) return 0;
  // The walk starts inside backtrace, which a sanitizer may wrap in frames of
  // its own: the caller's frame is the one this function returns to.
  constexpr int kWalkerFrames = 4;
  void* const caller = __builtin_return_address(0);
  void* walked[kStackWalkLimit];
  int want = max + skip + 1 + kWalkerFrames;
  if (want > kStackWalkLimit) want = kStackWalkLimit;
  int n = backtrace(walked, want);
  int first = 1;
  for (int i = 0; i < n && i <= kWalkerFrames; ++i) {
    if (walked[i] == caller) {
      first = i;
      break;
    }
  }
  int stored = 0;
  for (int i = first + skip; i < n && stored < max; ++i) frames[stored++] = walked[i];
  // Keeps the walk above from being the last call, so this frame is real.
  asm volatile("" ::: "memory");
  return stored;
}

bool describe_address(const void* address, AddressInfo* info) {
  if (info == nullptr) return false;
  *info = AddressInfo{nullptr, nullptr, nullptr, nullptr};
  Dl_info found{};
  if (address == nullptr || dladdr(address, &found) == 0 || found.dli_fname == nullptr) return false;
  info->module_path = found.dli_fname;
  info->module_base = found.dli_fbase;
  if (found.dli_sname != nullptr) {
    info->symbol_name = found.dli_sname;
    info->symbol_address = found.dli_saddr;
  }
  return true;
}

}  // namespace plat
