// Run modes, exit functions, the end of the process and the fatal-error report.
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>

#include "coreservices/dbg.h"
#include "coreservices/runmode.h"
#include "coreservices_internal.h"
#include "plat/error.h"
#include "plat/sync.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/wrappers.h"
#include "rtlcore/wstr.h"
#include "rtlcore/xar.h"

namespace {

constexpr DWORD kFileAttributeReadonly = 0x1;
constexpr DWORD kFileAttributeNormal = 0x80;
constexpr DWORD kInvalidFileAttributes = 0xFFFFFFFFu;

std::atomic<int> g_run_mode{0};

// Exit functions, the most recently registered first.
zel_exit_fn* g_exit_functions = nullptr;
bool g_exit_functions_started = false;
bool g_exit_functions_done = false;
bool g_cleanup_done = false;

// Files and directories to remove at exit.
WCHAR** g_remove_files = nullptr;
WCHAR** g_remove_dirs = nullptr;

// A lock made on first use; C++ makes the first use itself thread-safe.
struct Lock {
  Lock() { InitializeCriticalSection(&cs); }
  CRITICAL_SECTION cs;
};

CRITICAL_SECTION* exit_lock() {
  static Lock lock;
  return &lock.cs;
}

CRITICAL_SECTION* fatal_report_lock() {
  static Lock lock;
  return &lock.cs;
}

class Hold {
 public:
  explicit Hold(CRITICAL_SECTION* cs) : cs_(cs) { EnterCriticalSection(cs_); }
  ~Hold() { LeaveCriticalSection(cs_); }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  CRITICAL_SECTION* cs_;
};

bool is_regression(int mode) { return mode == 9029 || mode == 9129 || mode == 9229 || mode == 9329; }

// The expected exit status, when the variable holds a decimal number.
bool expected_exit_status(int* expected) {
  const char* text = btk_getenv("ZEL_EXPECTED_EXIT_STATUS");
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  long value = std::strtol(text, &end, 10);
  while (*end == ' ' || *end == '\t') ++end;
  if (end == text || *end != '\0' || errno != 0 || value < INT_MIN || value > INT_MAX) return false;
  *expected = static_cast<int>(value);
  return true;
}

bool append_path(WCHAR*** list, const WCHAR* path) {
  WCHAR* copy = btk_wcsdup(path);
  if (copy == nullptr) return false;
  if (xar_alloc_or_append(list, 1, sizeof(WCHAR*), 4, &copy) == nullptr) {
    freemem(copy);
    return false;
  }
  return true;
}

}  // namespace

// ---- Run mode ---------------------------------------------------------------

int get_run_mode() { return g_run_mode.load(std::memory_order_relaxed); }

int can_change_run_mode(int mode) {
  if (!is_regression(get_run_mode()) || (mode != 1111 && mode != 2222)) return 1;
  const char* allow = btk_getenv("ALLOW_SINGLE_STEP");
  if (allow != nullptr && btk_stricmp(allow, "YES") == 0) return 1;
  dbg_err_crash("can_change_run_mode",
                "Cannot change to single step mode in regression run mode\n"
                "unless environment variable ALLOW_SINGLE_STEP is set to YES\n");
  return 0;
}

int set_run_mode(int mode) {
  int previous = get_run_mode();
  if (can_change_run_mode(mode)) {
    // The run time's memory manager offers no consistency-check switch that
    // could follow the mode.
    g_run_mode.store(mode, std::memory_order_relaxed);
  }
  return previous;
}

int run_mode_is(int code) { return get_run_mode() == code ? 1 : 0; }
int run_mode_is_none() { return get_run_mode() == 0 ? 1 : 0; }
int run_mode_is_regression() { return is_regression(get_run_mode()) ? 1 : 0; }

// ---- Exit functions ---------------------------------------------------------

int zel_atexit(zel_exit_fn fn) {
  Hold hold(exit_lock());
  if (g_exit_functions == nullptr) {
    g_exit_functions = static_cast<zel_exit_fn*>(xar_alloc(0, sizeof(zel_exit_fn), 4));
    if (g_exit_functions == nullptr) return 0;
  }
  return xar_insert(&g_exit_functions, 0, 1, &fn) != nullptr ? 1 : 0;
}

void zel_run_exit_functions(int code) {
  zel_exit_fn* run = nullptr;
  bool call = false;
  {
    Hold hold(exit_lock());
    // Marked before the calls: an exit function that ends the process again
    // must not start the list over.
    if (!g_exit_functions_started) {
      g_exit_functions_started = true;
      call = true;
      xar_cpy(&g_exit_functions, &run);
    }
  }
  if (call) {
    // A copy: functions registered meanwhile would shift the list under us.
    int n = xar_count(&run);
    for (int i = 0; i < n; ++i) run[i](code);
    xar_free(&run);
    memmgr_at_exit();
  }
  bool clean = false;
  {
    Hold hold(exit_lock());
    if (!g_cleanup_done) {
      g_cleanup_done = true;
      clean = true;
    }
  }
  if (clean) SysRemoveDirAsyncSafe();
  Hold hold(exit_lock());
  g_exit_functions_done = true;
}

void zel_exit_low(int status) {
  int expected = 0;
  if (expected_exit_status(&expected)) {
    if (expected != 0 || status != 0)
      stdio_redirect_printf("Status - expected: %d, actual: %d\n", expected, status);
    if (status == expected) status = 0;
  }
  zel_run_exit_functions(status == 0 ? 1 : status == 3 ? 3 : 2);
  std::exit(status);
}

void zel_exit(int status) {
  // An exit function that throws does not escape: the cleanup still runs
  // (the list itself, once started, is not run again) and the caller goes on.
  try {
    zel_exit_low(status);
  } catch (...) {
    try {
      zel_run_exit_functions(3);
    } catch (...) {
    }
  }
}

void SysRemoveDirAsyncSafe() {
  int files = xar_count(&g_remove_files);
  for (int i = 0; i < files; ++i) {
    const WCHAR* path = g_remove_files[i];
    if (btk_DeleteFileW(path)) continue;
    DWORD attributes = btk_GetFileAttributesW(path);
    if (attributes != kInvalidFileAttributes && (attributes & kFileAttributeReadonly) != 0 &&
        btk_SetFileAttributesW(path, kFileAttributeNormal))
      btk_DeleteFileW(path);
  }
  for (int i = xar_count(&g_remove_dirs) - 1; i >= 0; --i) {
    const WCHAR* dir = g_remove_dirs[i];
    if (!btk_RemoveDirectoryW(dir) && GetLastError() == ERROR_DIR_NOT_EMPTY)
      dbg_err_crash("SysRemoveDirAsyncSafe", "dir %ws is not empty", dir);
  }
}

bool sys_remove_list_add_file(const WCHAR* path) { return append_path(&g_remove_files, path); }
bool sys_remove_list_add_dir(const WCHAR* path) { return append_path(&g_remove_dirs, path); }

// ---- Fatal-error report -----------------------------------------------------

void zel_fatal_error_report(const char*, const char*, ...) {
  // Serialised, and a report made while one runs returns at once.
  static bool running = false;
  Hold hold(fatal_report_lock());
  if (running) return;
  running = true;
  // The report's print, stop, log-file and veto settings start empty and
  // nothing sets them: there is nothing to write.
  running = false;
}
