// Keyed directory lists and the error log file (see fileaccess/zeldirs.h).
#include "fileaccess/zeldirs.h"

#include <cstring>
#include <string>

#include "baselib/btkevent.h"
#include "baselib/thr.h"
#include "coreservices/dbg.h"
#include "ctwcfun/fmt.h"
#include "fileaccess/zelfname.h"
#include "fileaccess/zfaio.h"
#include "fileaccess/zfaname.h"
#include "plat/crtfile.h"
#include "rtlcore/stdio_ops.h"
#include "rtlcore/wrappers.h"
#include "rtlcore/xar.h"
#include "zel_wide.h"

using namespace zel_wide;

namespace {

using Path = WCHAR[ZFA_NAME_SIZE];

struct DirList {
  int32_t key;
  Path* paths;  // extensible array, null until the first path
};

DirList g_lists[ZEL_DIRS_KEYS] = {{1, nullptr}, {2, nullptr}, {3, nullptr}, {4, nullptr},
                                   {5, nullptr}, {6, nullptr}, {7, nullptr}};

// The error log, in the user's state folder (never where the program was
// started, never through a link).
FILE* g_error_log = nullptr;
int g_errors_written = 0;
int g_report_open_failure = 1;

btk_once g_once{};
thr_handle g_mutex = nullptr;

// Taken only while more than one thread runs.
class Lock {
 public:
  Lock() {
    if (!thr_is_mt()) return;
    thr_call_once(&g_once, &g_mutex, thr_mutex_holder_init, nullptr);
    thr_mutex_lock(g_mutex);
    held_ = true;
  }
  ~Lock() {
    if (held_) thr_mutex_unlock(g_mutex);
  }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  bool held_ = false;
};

DirList* list_of(int key) { return key >= 1 && key <= ZEL_DIRS_KEYS ? &g_lists[key - 1] : nullptr; }

int index_of(const DirList* list, const WCHAR* path) {
  int count = list->paths == nullptr ? 0 : xar_count(&list->paths);
  for (int i = 0; i < count; ++i)
    if (str(list->paths[i]) == path) return i;
  return -1;
}

// Whether a candidate path exists; its full name into out.
bool candidate_found(const WCHAR* candidate, WCHAR* out) {
  char native[ZFA_NAME_SIZE];
  btk_stat_t data{};
  if (to_native(candidate, native) && btk_stat(native, &data) == 0) {
    if (out != nullptr && zfa_absolute_wname(candidate, out) != ZFA_OK) put(out, ZFA_NAME_SIZE, candidate);
    return true;
  }
  WCHAR found[ZFA_NAME_SIZE];
  if (!zel_find_file_any_case(candidate, found)) return false;
  if (out != nullptr) put(out, ZFA_NAME_SIZE, found);
  return true;
}

}  // namespace

int zel_dirs_add(int key, const WCHAR* path) {
  DirList* list = list_of(key);
  if (list == nullptr || path == nullptr || len(path) >= ZFA_NAME_SIZE) return 0;
  Lock lock;
  if (index_of(list, path) >= 0) return 1;
  Path entry = {0};
  put(entry, ZFA_NAME_SIZE, path);
  return xar_alloc_or_append(&list->paths, 1, sizeof(Path), 10, entry) != nullptr ? 1 : 0;
}

int zel_dirs_remove(int key, const WCHAR* path) {
  DirList* list = list_of(key);
  if (list == nullptr || path == nullptr) return 0;
  Lock lock;
  int i = index_of(list, path);
  if (i < 0) return 0;
  xar_remove(&list->paths, i, 1);
  return 1;
}

int zel_dirs_find(const WCHAR* name, int key, WCHAR* out) {
  DirList* list = list_of(key);
  if (list == nullptr) return 0;
  Lock lock;
  int count = list->paths == nullptr ? 0 : xar_count(&list->paths);
  for (int i = 0; i < count; ++i) {
    WCHAR candidate[ZFA_NAME_SIZE];
    if (empty(name)) {
      put(candidate, ZFA_NAME_SIZE, list->paths[i]);
    } else if (!zel_join_path(list->paths[i], -1, name, nullptr, 0, candidate)) {
      continue;
    }
    if (candidate_found(candidate, out)) return 1;
  }
  return 0;
}

FILE* zel_dirs_fopen(const WCHAR* name, int key, int report) {
  FILE* stream = zel_fopen_wide(name, "r");
  if (stream == nullptr) {
    WCHAR found[ZFA_NAME_SIZE];
    if (zel_dirs_find(name, key, found)) stream = zel_fopen_wide(found, "r");
  }
  if (stream == nullptr && report) {
    const WCHAR* shown = name != nullptr ? name : u"";
    fmt_print("Could not find file %ws\n", shown);
    u16 text = u"\nFile Not Found:\nCould not find file " + u16(shown) + u"\n";
    msg_append_error(text.c_str());
    msg_close_error_log();
  }
  return stream;
}

int msg_append_error(const WCHAR* text) {
  Lock lock;
  g_errors_written = 1;
  if (g_error_log == nullptr) {
    g_error_log = plat::append_state_file("msgerror.txt");
    if (g_error_log == nullptr) {
      if (g_report_open_failure) {
        dbg_order_debug_msg("msg_append_error", "Cannot open file to log errors!");
        g_report_open_failure = 0;
      }
      return 0;
    }
  }
  if (text != nullptr && text[0] != 0) {
    char* native = btk_wide_to_native_dup(text);
    if (native != nullptr) {
      btk_fputs(native, g_error_log);
      freemem(native);
    }
    btk_fflush(g_error_log);
  }
  return 1;
}

void msg_close_error_log() {
  if (g_error_log != nullptr) btk_fclose(g_error_log);
  g_error_log = nullptr;
}

int msg_errors_written() { return g_errors_written; }

void msg_clear_errors_written() { g_errors_written = 0; }
