// Thread hooks. The chain is kept newest first; a hook's handle names it
// until it is removed, and CallNextHookEx finds the next one of the same
// kind and thread from there.
#include <mutex>
#include <vector>

#include "plat/error.h"
#include "plat/thread.h"
#include "plat/wm_hook.h"
#include "wm_internal.h"

namespace {

struct Hook {
  HHOOK handle;
  int kind;
  HOOKPROC proc;
  DWORD thread;
};

struct Hooks {
  std::mutex lock;
  std::vector<Hook> chain;  // newest first
  uintptr_t next = 0;
};

Hooks& hooks() {
  static Hooks* h = new Hooks;  // lives to the very end, like the window table
  return *h;
}

// The first hook at or after position `from` of the kind and thread.
HOOKPROC next_proc(Hooks& h, size_t from, int kind, DWORD thread, HHOOK& handle) {
  for (size_t i = from; i < h.chain.size(); ++i) {
    if (h.chain[i].kind == kind && h.chain[i].thread == thread) {
      handle = h.chain[i].handle;
      return h.chain[i].proc;
    }
  }
  return nullptr;
}

}  // namespace

namespace wm {

LRESULT call_hooks(int kind, int code, WPARAM wparam, LPARAM lparam) {
  Hooks& h = hooks();
  HOOKPROC proc;
  {
    std::lock_guard<std::mutex> g(h.lock);
    HHOOK handle;
    proc = next_proc(h, 0, kind, GetCurrentThreadId(), handle);
  }
  return proc != nullptr ? proc(code, wparam, lparam) : 0;
}

}  // namespace wm

HHOOK SetWindowsHookExW(int kind, HOOKPROC proc, HINSTANCE, DWORD thread_id) {
  if (kind != WH_CBT && kind != WH_MOUSE) {
    SetLastError(ERROR_INVALID_HOOK_FILTER);
    return nullptr;
  }
  if (thread_id == 0) {
    SetLastError(ERROR_GLOBAL_ONLY_HOOK);
    return nullptr;
  }
  if (proc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Hooks& h = hooks();
  std::lock_guard<std::mutex> g(h.lock);
  // Odd tagged values: never a window, a kernel handle or an address.
  const HHOOK handle = reinterpret_cast<HHOOK>(((++h.next) << 4) | 1);
  h.chain.insert(h.chain.begin(), Hook{handle, kind, proc, thread_id});
  return handle;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wparam, LPARAM lparam) {
  Hooks& h = hooks();
  HOOKPROC proc = nullptr;
  {
    std::lock_guard<std::mutex> g(h.lock);
    for (size_t i = 0; i < h.chain.size(); ++i) {
      if (h.chain[i].handle != hook) continue;
      HHOOK next;
      proc = next_proc(h, i + 1, h.chain[i].kind, h.chain[i].thread, next);
      break;
    }
  }
  return proc != nullptr ? proc(code, wparam, lparam) : 0;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  Hooks& h = hooks();
  std::lock_guard<std::mutex> g(h.lock);
  for (auto it = h.chain.begin(); it != h.chain.end(); ++it) {
    if (it->handle == hook) {
      h.chain.erase(it);
      return TRUE;
    }
  }
  SetLastError(ERROR_INVALID_HOOK_HANDLE);
  return FALSE;
}
