// Stack capture through the compiler's unwinder, names through dladdr.
// The C library's backtrace loads the shared unwinder on first use, in a
// crash handler that may be too late; the unwinder linked with the program
// needs no load and no warming up.
#include "plat/stack.h"

#include <dlfcn.h>
#include <unwind.h>

namespace plat {
namespace {

struct StackWalk {
  void** frames;
  int count;
  int max;
};

_Unwind_Reason_Code stack_walk_step(_Unwind_Context* context, void* arg) {
  auto* walk = static_cast<StackWalk*>(arg);
  if (walk->count >= walk->max) return _URC_END_OF_STACK;
  const auto ip = _Unwind_GetIP(context);
  if (ip == 0) return _URC_END_OF_STACK;
  walk->frames[walk->count++] = reinterpret_cast<void*>(ip);
  return _URC_NO_REASON;
}

}  // namespace

__attribute__((noinline)) int capture_stack(void** frames, int max, int skip) {
  if (frames == nullptr || max <= 0 || skip < 0 || skip >= kStackWalkLimit - 1) return 0;
  // The walk starts in this frame (or a sanitizer's wrapper of the unwinder):
  // the caller's frame is the one this function returns to.
  constexpr int kWalkerFrames = 4;
  void* const caller = __builtin_return_address(0);
  void* walked[kStackWalkLimit];
  int want = max + skip + 1 + kWalkerFrames;
  if (want > kStackWalkLimit) want = kStackWalkLimit;
  StackWalk walk{walked, 0, want};
  _Unwind_Backtrace(stack_walk_step, &walk);
  const int n = walk.count;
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
