// The fatal-stop path and the hooks kept in the library context.
#include <cstdio>
#include <cstdlib>

#include "rtlcore_internal.h"

namespace {

// Stopping and traceback requests look for a hook in the calling context and then in its root, and
// all but btk_exit can also fall back to a shared slot. The lookup runs under the rtl lock, which
// is given up before the hook is called. A declined btk_abort ends in btk_exit, passing through
// btk_crash first when the context is non-interactive. The traceback claim and the recorded
// directory are kept once for the whole process.
bool g_traceback_claimed = false;
// The directory slot btk_get_initial_cwd answers from; nothing fills it.
const WCHAR* g_recorded_dir = nullptr;

btk_libs_ctx* root_of(btk_libs_ctx* ctx) { return ctx != nullptr ? ctx->root : nullptr; }

}  // namespace

void btk_abort(const char* message, const char* function, const char* file, int line) {
  btk_abort_hook hook = nullptr;
  rtl_lock();
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  btk_libs_ctx* root = root_of(ctx);
  if (ctx != nullptr) hook = ctx->abort_hook[0];
  if (hook == nullptr && root != nullptr) hook = root->abort_hook[0];
  // The second slot counts only on the root; a non-root context's own abort_hook[1] is not looked
  // at.
  if (hook == nullptr && root != nullptr) hook = root->abort_hook[1];
  if (hook == nullptr) hook = reinterpret_cast<btk_abort_hook>(btk_shared_get("ABORT_HOOK"));
  bool noninteractive = ctx != nullptr && (ctx->flags & BTK_CTX_NONINTERACTIVE) != 0;
  rtl_unlock();
  // A hook that returns 0 has dealt with the abort and the caller resumes, so code after a
  // btk_abort call can run. The hook takes file and line before function, unlike this function's
  // parameters.
  if (hook != nullptr && hook(message, file, line, function) == 0) return;
  if (message != nullptr) std::printf("%s\n", message);
  std::fflush(stdout);
  if (noninteractive) btk_crash("Non-interactive mode - aborting");
  // Still reached in non-interactive mode when a crash hook returns.
  btk_exit(1);
}

int btk_crash(const char* message) {
  btk_crash_hook hook = nullptr;
  rtl_lock();
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  if (ctx != nullptr) hook = ctx->crash_hook;
  if (hook == nullptr && root_of(ctx) != nullptr) hook = root_of(ctx)->crash_hook;
  if (hook == nullptr) hook = reinterpret_cast<btk_crash_hook>(btk_shared_get("CRASH_HOOK"));
  rtl_unlock();
  if (hook != nullptr) return hook(message);
  // The non-continuable stop: SIGABRT, which a crash reporter's handler sees.
  std::fflush(stdout);
  std::abort();
}

void btk_exit(int code) {
  btk_exit_hook hook = nullptr;
  rtl_lock();
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  if (ctx != nullptr) hook = ctx->exit_hook;
  if (hook == nullptr && root_of(ctx) != nullptr) hook = root_of(ctx)->exit_hook;
  rtl_unlock();
  // The hook cannot cancel the exit: when it returns, the process ends with the same code.
  if (hook != nullptr) hook(code);
  std::exit(code);
}

int btk_win_traceback(void* info) {
  btk_traceback_hook hook = nullptr;
  rtl_lock();
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  if (ctx != nullptr) hook = ctx->traceback_hook;
  if (hook == nullptr && root_of(ctx) != nullptr) hook = root_of(ctx)->traceback_hook;
  rtl_unlock();
  if (hook == nullptr) hook = reinterpret_cast<btk_traceback_hook>(btk_shared_get("WIN_TRACEBACK"));
  return hook != nullptr ? hook(info) : 0;
}

void btk_set_win_traceback(btk_traceback_hook hook, int force) {
  rtl_lock();
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  bool is_root = ctx != nullptr && ctx->root == ctx;
  // Without force, a non-root context keeps the hook it has and the call changes nothing.
  if (ctx != nullptr && (force != 0 || is_root)) ctx->traceback_hook = hook;
  if (is_root) btk_shared_set("WIN_TRACEBACK", reinterpret_cast<uintptr_t>(hook));
  rtl_unlock();
}

bool btk_traceback_claim(int query) {
  rtl_lock();
  bool unclaimed = !g_traceback_claimed;
  // A nonzero query only looks. The first call with 0 gets true and takes the claim; later calls
  // get false.
  if (query == 0 && unclaimed) g_traceback_claimed = true;
  rtl_unlock();
  return unclaimed;
}

int btk_get_initial_cwd(WCHAR* buffer, int capacity) {
  rtl_lock();
  const WCHAR* dir = g_recorded_dir != nullptr ? g_recorded_dir : u"";
  int length = 0;
  while (dir[length] != 0) ++length;
  int result;
  // For a five-character directory, a null buffer with capacity 0 returns 6, capacity 5 also
  // returns 6 and copies nothing, and capacity 6 copies the terminator too and returns 5.
  if (buffer == nullptr) {
    result = capacity != 0 ? -1 : length + 1;
  } else if (capacity < length + 1) {
    result = length + 1;
  } else {
    for (int i = 0; i <= length; ++i) buffer[i] = dir[i];
    result = length;
  }
  rtl_unlock();
  return result;
}
