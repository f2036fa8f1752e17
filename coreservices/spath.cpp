// Search-path components (see coreservices/spath.h).
#include "coreservices/spath.h"

#include <cstring>
#include <string>

#include "baselib/btkevent.h"
#include "baselib/thr.h"
#include "coreservices/containers.h"
#include "coreservices/dbg.h"
#include "coreservices/notify.h"
#include "coreservices/runmode.h"
#include "plat/file.h"
#include "plat/sysinfo.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"

namespace {

using WTraits = std::char_traits<WCHAR>;

constexpr int kBuckets = 256;
constexpr int kKeyChars = 32;
constexpr int kTraceMode = 1958;
constexpr int kMatchTraceMode = 19582;
constexpr int kPoolMax = 4;

// Entries hold a pointer to the component, so a component keeps its
// address when its bucket grows.
htab_table* g_table = nullptr;

htab_table* table() {
  if (g_table == nullptr)
    g_table = htab_create(sizeof(search_component*), kBuckets, HTAB_KEY_WSTRING,
                          htab_default_entry_alloc, kKeyChars, 0, HTAB_FOLD_CASE);
  return g_table;
}

bool ends_with_delim(const WCHAR* path, size_t len) {
  return len > 0 && (path[len - 1] == u'\\' || path[len - 1] == u'/');
}

bool only_blanks(const WCHAR* path) {
  for (const WCHAR* p = path; *p != 0; ++p)
    if (*p != u' ' && *p != u'\t') return false;
  return true;
}

bool current_directory(WCHAR* out) {
  DWORD n = GetCurrentDirectoryW(SEARCH_PATH_SIZE, out);
  return n > 0 && n < SEARCH_PATH_SIZE;
}

bool is_directory(const WCHAR* path) {
  DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// What a component's path becomes: see zel_search_component_set.
// The path must be shorter than SEARCH_PATH_SIZE.
void resolve_path(const WCHAR* path, WCHAR* out) {
  size_t len = WTraits::length(path);
  if (len == 0 || ends_with_delim(path, len)) {
    WTraits::copy(out, path, len + 1);
    return;
  }
  if (only_blanks(path)) {
    if (current_directory(out)) return;
  } else if (is_directory(path)) {
    // Relative directories are taken against the current directory; the
    // process's current directory is never changed for it.
    WCHAR full[SEARCH_PATH_SIZE];
    DWORD n = GetFullPathNameW(path, SEARCH_PATH_SIZE, full, nullptr);
    if (n > 0 && n < SEARCH_PATH_SIZE) {
      WTraits::copy(out, full, n + 1);
      return;
    }
  }
  WTraits::copy(out, path, len + 1);
}

int g_change_key = -2;

void notify_change() {
  int key = zel_search_change_notify_key();
  if (key >= 0) zel_notifications_call_all(key, 0);
}

// ---- path-match pool --------------------------------------------------------

btk_once g_pool_once{};
thr_handle g_pool_mutex = nullptr;
search_path_match* g_pool[kPoolMax];
int g_pool_count = 0;
bool g_pool_overflow_said = false;

// Taken only while more than one thread runs; says whether it was taken.
bool pool_lock() {
  if (!thr_is_mt()) return false;
  thr_call_once(&g_pool_once, &g_pool_mutex, thr_mutex_holder_init, nullptr);
  thr_mutex_lock(g_pool_mutex);
  return true;
}
void pool_unlock(bool locked) {
  if (locked) thr_mutex_unlock(g_pool_mutex);
}

// ---- default search path ----------------------------------------------------

const char* const kPartText[16] = {
    "TRY_OUT_FS,",
    "USR_OBJECT_DIR,",
    "PDM_WORKSPACE,",
    "PDM_COMMONSPACE,",
    "TEMP_OVERRIDE_DIR,",
    "CURRENT_DIR,",
    "ZEL_FORMAT_DIR,SYS_FORMAT_DIR,",
    "TRAIL_EXECUTION_DIR,TRAIN_FILE_PATH,SYS_TRAIN_DIR,",
    "ZEL_PROJECT_DIR,",
    "ZEL_DEF_SEARCH,",
    "ZEL_LIBRARY_DIR,",
    "VRQ_EFFIGON_LIBRARY_PATH,",
    "ZEL_TEXTURE_LIBRARY,",
    "ZEL_PIP_FITT_DIR,",
    "SYS_TEMPLATE_DIR,",
    "SYS_VIEW_SYM_DIR,",
};

search_part_flags g_default_parts = {1, {0, 1, 1, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0}};
std::string g_kept_text;
std::string g_built_text;

}  // namespace

int zel_search_change_notify_key() {
  if (g_change_key == -2) g_change_key = zel_notification_add_application("change_searchpath");
  return g_change_key;
}

search_component* zel_search_component_lookup(const WCHAR* name, int create) {
  if (name == nullptr || table() == nullptr) return nullptr;
  if (WTraits::length(name) > SEARCH_NAME_MAX) return nullptr;
  auto** slot = static_cast<search_component**>(
      htab_access(g_table, name, HTAB_KEY_WSTRING, create ? HTAB_FIND_OR_ADD : HTAB_FIND));
  if (slot == nullptr) return nullptr;
  if (*slot == nullptr && create) {
    *slot = static_cast<search_component*>(getmem_null(sizeof(search_component)));
    if (*slot != nullptr) std::memset(*slot, 0, sizeof(search_component));
  }
  return *slot;
}

int zel_search_component_set(const WCHAR* name, const WCHAR* path, int kind, void* extra) {
  if (path == nullptr) path = u"";
  if (WTraits::length(path) >= 11 && WTraits::compare(path, u"zfainame://", 11) == 0)
    dbg_order_debug_msg("zel_search_cmplx_component_set", "passing zfainame Path to serach in");
  // A path that cannot be held is refused whole rather than cut.
  bool fits = WTraits::length(path) < SEARCH_PATH_SIZE;
  search_component* entry = fits ? zel_search_component_lookup(name, 1) : nullptr;
  if (entry != nullptr) {
    entry->kind = kind;
    entry->extra = extra;
    resolve_path(path, entry->path);
  }
  if (run_mode_is(kTraceMode)) {
    stdio_redirect_printf("zel_search_component_set:\n");
    stdio_redirect_printf(entry != nullptr ? "  %ws set to %ws\n" : "  %ws NOT set to %ws\n",
                          name != nullptr ? name : u"", entry != nullptr ? entry->path : path);
  }
  notify_change();
  return entry != nullptr ? 1 : 0;
}

int zel_search_component_set_path(const WCHAR* name, const WCHAR* path) {
  return zel_search_component_set(name, path, SEARCH_KIND_DIR, nullptr);
}

void zel_search_component_refresh(search_component* component) {
  if (component == nullptr || component->kind != SEARCH_KIND_CURRENT) return;
  if (!current_directory(component->path)) component->path[0] = 0;
}

const WCHAR* zel_search_component_get_path(const WCHAR* name) {
  search_component* entry = zel_search_component_lookup(name, 0);
  if (entry == nullptr) return nullptr;
  zel_search_component_refresh(entry);
  return entry->path[0] != 0 ? entry->path : nullptr;
}

int zel_search_workspace_is_set() { return zel_search_component_get_path(u"PDM_WORKSPACE") != nullptr ? 1 : 0; }

namespace {

// Slots by number; only the numbers below name a path.
WCHAR g_numbered_paths[SEARCH_PATH_RESOURCE + 1][SEARCH_PATH_SIZE];

bool numbered_path_known(int kind) {
  return kind == SEARCH_PATH_TEXT || kind == SEARCH_PATH_MENUS || kind == SEARCH_PATH_FULLHELP ||
         kind == SEARCH_PATH_RESOURCE;
}

}  // namespace

int set_search_path(int kind, const WCHAR* path) {
  if (!numbered_path_known(kind)) return SEARCH_ERR_BAD_ARG;
  const size_t n = path != nullptr ? WTraits::length(path) : 0;
  if (n >= SEARCH_PATH_SIZE) return SEARCH_ERR_BAD_ARG;
  if (n != 0) WTraits::copy(g_numbered_paths[kind], path, n);
  g_numbered_paths[kind][n] = 0;
  return 0;
}

int get_search_path(int kind, WCHAR* out) {
  if (out == nullptr || !numbered_path_known(kind)) return SEARCH_ERR_BAD_ARG;
  WTraits::copy(out, g_numbered_paths[kind], WTraits::length(g_numbered_paths[kind]) + 1);
  return 0;
}

int init_or_clear_path_match_info(search_path_match** list_ref, int take) {
  if (list_ref == nullptr) {
    dbg_err_crash("init_or_clear_path_match_info", "NULL ptr");
    return 0;
  }
  if (take) {
    bool locked = pool_lock();
    search_path_match* list = g_pool_count > 0 ? g_pool[--g_pool_count] : nullptr;
    pool_unlock(locked);
    if (list == nullptr) list = static_cast<search_path_match*>(xar_alloc(10, sizeof(search_path_match), 10));
    if (list != nullptr) xar_resize(&list, 0);
    *list_ref = list;
    return 1;
  }
  search_path_match* list = *list_ref;
  *list_ref = nullptr;
  if (list == nullptr) return 1;
  xar_resize(&list, 0);
  bool locked = pool_lock();
  if (g_pool_count < kPoolMax) {
    g_pool[g_pool_count++] = list;
    list = nullptr;
  } else if (!g_pool_overflow_said) {
    g_pool_overflow_said = true;
    dbg_order_debug_msg("init_or_clear_path_match_info", "collected %d arrays, more than expected!",
                        g_pool_count + 1);
  }
  pool_unlock(locked);
  if (list != nullptr) xar_free(&list);
  return 1;
}

int add_check_path_match(const WCHAR* path, int kind, int add, search_path_match** list) {
  if (path == nullptr || list == nullptr) return 0;
  if (kind == SEARCH_KIND_CURRENT) kind = SEARCH_KIND_DIR;
  bool trace = run_mode_is(kMatchTraceMode) != 0;
  size_t len = WTraits::length(path);
  int n = *list != nullptr ? xar_count(list) : 0;
  for (int i = 0; i < n; ++i) {
    const search_path_match& entry = (*list)[i];
    size_t entry_len = WTraits::length(entry.path);
    if (entry.kind == kind && entry_len == len && WTraits::compare(entry.path, path, len) == 0) {
      if (trace) dbg_info_msg("add_check_path_match", "duplicate: %ws %d", path, kind);
      return 1;
    }
    if (entry.kind == SEARCH_KIND_CATALOG && entry_len <= len &&
        WTraits::compare(entry.path, path, entry_len) == 0) {
      if (trace) dbg_info_msg("add_check_path_match", "subdir of searched db: %ws %d", path, kind);
      return 1;
    }
  }
  if (add && len < SEARCH_PATH_SIZE) {
    search_path_match entry{};
    WTraits::copy(entry.path, path, len + 1);
    entry.kind = kind;
    if (*list == nullptr)
      *list = static_cast<search_path_match*>(xar_alloc(0, sizeof(search_path_match), 10));
    if (*list != nullptr && xar_append(list, 1, &entry) != nullptr && trace)
      dbg_info_msg("add_check_path_match", "adding: %ws %d", path, kind);
  }
  return 0;
}

search_part_flags* zel_search_default_part_flags() { return &g_default_parts; }

const char* zel_search_default_path_text(search_part_flags* flags) {
  if (flags == nullptr) flags = &g_default_parts;
  if (!flags->changed) return g_kept_text.c_str();
  std::string text;
  for (int i = 0; i < 16; ++i)
    if (flags->parts[i]) text += kPartText[i];
  flags->changed = 0;
  if (flags == &g_default_parts) {
    g_kept_text = text;
    return g_kept_text.c_str();
  }
  g_built_text = text;
  return g_built_text.c_str();
}

int zel_search_catalog_name(const WCHAR* dir, WCHAR* out) {
  if (dir == nullptr || out == nullptr) return 0;
  std::u16string path(dir);
  while (path.size() > 1 && (path.back() == u'/' || path.back() == u'\\')) path.pop_back();
  size_t cut = path.find_last_of(u"/\\");
  std::u16string last = cut == std::u16string::npos ? path : path.substr(cut + 1);
  for (char16_t& c : last)
    if (c == u'.') c = u'_';
  if (last.empty()) return 0;
  std::u16string name = path;
  if (name.back() != u'/' && name.back() != u'\\') name += u'/';
  name += last;
  name += u".ctg.1";
  if (name.size() >= SEARCH_PATH_SIZE) return 0;
  WTraits::copy(out, name.c_str(), name.size() + 1);
  return 1;
}

long zel_search_catalog_record_offset(int width, int record) {
  if (width < 200 || width > 260) width = 256;
  return 65L + static_cast<long>(width + 1) * (record - 2);
}
