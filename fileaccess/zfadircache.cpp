// The directory cache: entries keyed by location string in an ordered
// index, each holding an open copy of the directory whose listing is lent
// to readers.
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "baselib/btkevent.h"
#include "baselib/thr.h"
#include "coreservices/dbg.h"
#include "coreservices/notify.h"
#include "fileaccess/zfadircache.h"
#include "fileaccess/zfaio.h"
#include "fileaccess/zfaloc.h"
#include "fileaccess/zfaname.h"
#include "fileaccess/zfautil.h"
#include "plat/thread.h"
#include "rtlcore/wrappers.h"
#include "zfa_internal.h"
#include "zfaio_internal.h"

namespace {

constexpr int kRecycleAt = 256;

struct Entry {
  std::string path;
  int32_t last_used = 0;
  Zfa* directory = nullptr;  // the cache's open copy
  int32_t state = ZFA_CACHE_FREE;
  int32_t write_access = -1;
};

std::vector<Entry> g_dir_entries;
std::map<std::string, int> g_index;  // path -> slot, in byte order
std::vector<std::string> g_listed;
bool g_auto = false;

btk_once g_cache_lock_once{};
thr_handle g_cache_lock = nullptr;

struct CacheLock {
  CacheLock() {
    thr_call_once(&g_cache_lock_once, &g_cache_lock, thr_mutex_holder_init_recursive, nullptr);
    thr_mutex_lock(g_cache_lock);
  }
  ~CacheLock() { thr_mutex_unlock(g_cache_lock); }
};

bool tracing_on() {
  static const bool on = [] {
    const char* value = btk_getenv("___DIR_CACHE_DEBUG");
    return value != nullptr && (value[0] | 0x20) != 'f';
  }();
  return on;
}
bool tracing() { return tracing_on(); }

int thread_id() { return static_cast<int>(GetCurrentThreadId()); }

bool listed(const std::string& path) {
  for (const std::string& p : g_listed)
    if (p == path) return true;
  return false;
}

bool lent(const Entry& e) { return e.directory != nullptr && (e.directory->flags & ZFA_F_STREAM_LENT); }

int clean_slot(int slot, const char* reason) {
  Entry& e = g_dir_entries[static_cast<size_t>(slot)];
  if (e.directory != nullptr && zfa_is_open(e.directory)) {
    int status = zfa_close(e.directory);
    if (status != ZFA_OK) return status;
  }
  if (tracing())
    stdio_redirect_printf("dir_cache> t%d cleaned %s (slot %d - %s)\n", thread_id(), e.path.c_str(), slot, reason);
  g_index.erase(e.path);
  if (e.directory != nullptr) zfa_free_zel_file(&e.directory);
  e.path.clear();
  e.state = ZFA_CACHE_FREE;
  e.last_used = 0;
  e.write_access = -1;
  return ZFA_OK;
}

// Drops an entry now, or marks it when its listing is out with a reader.
void drop(int slot, const char* reason) {
  Entry& e = g_dir_entries[static_cast<size_t>(slot)];
  if (lent(e)) {
    e.state = ZFA_CACHE_INVALID;
    return;
  }
  if (clean_slot(slot, reason) != ZFA_OK) {
    dbg_err_crash("zfa_dir_cache", "couldn't close cache dir %s", e.path.c_str());
    e.state = ZFA_CACHE_INVALID;
  }
}

std::string location_of(Zfa* z) {
  char text[ZFA_NAME_SIZE];
  return zfa_get_location_string(z, text, nullptr) == ZFA_OK ? std::string(text) : std::string();
}

}  // namespace

int zfa_dir_cache_count() {
  CacheLock lock;
  return static_cast<int>(g_index.size());
}

int zfa_dir_cache_list_add(const char* path) {
  Zfa* z = zfa_new_from_dir_name(path);
  if (z == nullptr) return 1;
  zfa_make_absolute(z);
  std::string location = location_of(z);
  zfa_free_zel_file(&z);
  CacheLock lock;
  if (!location.empty() && !listed(location)) g_listed.push_back(location);
  return 1;
}

int zfa_set_autocache(int on) {
  int previous;
  {
    CacheLock lock;
    previous = g_auto ? 1 : 0;
    g_auto = on != 0;
    for (size_t i = 0; i < g_dir_entries.size(); ++i) {
      Entry& e = g_dir_entries[i];
      if (e.state == ZFA_CACHE_FREE || listed(e.path)) continue;
      if (on && e.state == ZFA_CACHE_VALID) e.state = ZFA_CACHE_EXPIRED;
      if (!on && e.state == ZFA_DIR_CACHED_AUTO) drop(static_cast<int>(i), "autocache expired");
    }
  }
  int key = zfa_notify_key();
  if (key >= 0) {
    Zel_notify_pos pos;
    zel_notifications_init_loop(key, 3, &pos);
    zel_notify_fn fn = nullptr;
    void* user = nullptr;
    while (zel_notifications_get_next(key, 3, &pos, &fn, nullptr, &user))
      zfa_callback_as<zfa_autocache_fn>(fn)(on, previous, user);
  }
  return previous;
}

void zfa_add_dir_to_cache(const char* path_text, Zfa* dir, int open_status) {
  if (path_text == nullptr || !zfa_is_open(dir) || dir->stream == nullptr) return;
  std::string path = path_text;
  CacheLock lock;
  bool wanted = (g_auto || listed(path)) && zfaloc_call_F(dir, ZfaIsVirtualFolder) != 0;
  if (!wanted && open_status == ZFA_DIR_CACHED_AUTO) return;
  if (g_index.count(path) != 0) return;
  Zfa* copy = zfa_duplicate(dir);
  if (copy == nullptr) return;
  copy->stream = zfa_stream_new();
  if (copy->stream == nullptr) {
    zfa_free_zel_file(&copy);
    return;
  }
  copy->stream->handle = dir->stream->handle;
  copy->flags |= ZFA_F_OPEN | ZFA_F_STREAM_LENT;
  dir->flags |= ZFA_F_BORROWED_STREAM;
  zfa_trace("zfa_add_dir_to_cache", "Created new zfa at: %p\n", static_cast<void*>(copy));
  int slot = -1;
  for (size_t i = 0; i < g_dir_entries.size(); ++i)
    if (g_dir_entries[i].state == ZFA_CACHE_FREE) {
      slot = static_cast<int>(i);
      break;
    }
  if (slot < 0 && static_cast<int>(g_dir_entries.size()) >= kRecycleAt) {
    int oldest = -1;
    for (size_t i = 0; i < g_dir_entries.size(); ++i)
      if (!lent(g_dir_entries[i]) && (oldest < 0 || g_dir_entries[i].last_used < g_dir_entries[static_cast<size_t>(oldest)].last_used))
        oldest = static_cast<int>(i);
    if (oldest >= 0 && clean_slot(oldest, "slot recycled") == ZFA_OK) slot = oldest;
  }
  if (slot < 0) {
    g_dir_entries.emplace_back();
    slot = static_cast<int>(g_dir_entries.size()) - 1;
    if (tracing()) stdio_redirect_printf("dir_cache> t%d appended %s (slot %d)\n", thread_id(), path.c_str(), slot);
  }
  Entry& e = g_dir_entries[static_cast<size_t>(slot)];
  e.path = path;
  e.directory = copy;
  e.state = open_status == ZFA_DIR_CACHED_AUTO ? ZFA_DIR_CACHED_AUTO : ZFA_CACHE_VALID;
  e.last_used = 0;
  e.write_access = -1;  // not probed yet
  g_index[path] = slot;
  if (tracing()) {
    for (const auto& [p, s] : g_index) stdio_redirect_printf("%s\n", p.c_str());
    stdio_redirect_printf("\n\n");
  }
}

int zfa_dir_from_cache(const char* path_text, Zfa** out, int* slot_out, int give_back, Zfa* requester, int) {
  if (out != nullptr) *out = nullptr;
  if (slot_out != nullptr) *slot_out = -1;
  if (path_text == nullptr) return 0;
  std::string path = path_text;
  CacheLock lock;
  if (g_index.empty()) return 0;
  if (!g_auto && !listed(path) && zfa_valid(requester)) {
    char buffer[ZFA_NAME_SIZE];
    std::snprintf(buffer, sizeof buffer, "%s", path.c_str());
    zfa_loc_fn fn = nullptr;
    Zfa* target = requester;
    if (zfaloc_get_func(&target, ZfaDirCacheEligible, PLM_CALL_FP, &fn) != 1 ||
        reinterpret_cast<zfa_plm<PLM_CALL_FP>::type>(fn)(target, buffer) == 0)
      return 0;
  }
  auto it = g_index.find(path);
  if (it == g_index.end()) return 0;
  int slot = it->second;
  if (slot_out != nullptr) *slot_out = slot;
  Entry& e = g_dir_entries[static_cast<size_t>(slot)];
  bool same_type = zfa_valid(requester) && e.directory != nullptr && requester->location_type == e.directory->location_type;
  if (e.state == ZFA_CACHE_EXPIRED) e.state = same_type || !zfa_valid(requester) ? ZFA_CACHE_VALID : ZFA_CACHE_INVALID;
  bool hit = false;
  if (e.state != ZFA_CACHE_INVALID) {
    char buffer[ZFA_NAME_SIZE];
    std::snprintf(buffer, sizeof buffer, "%s", path.c_str());
    hit = g_auto || listed(path) || zfaloc_call_FLP(e.directory, ZfaDirCacheInvalid, buffer) == 0;
  }
  if (hit) {
    if (!give_back && lent(e)) {
      dbg_info_msg("zfa_dir_from_cache", "two people reading the same dir, second one the hard way");
      return 1;
    }
    if (give_back || same_type) {
      e.last_used = static_cast<int32_t>(btk_time(nullptr));
      if (!give_back) e.directory->flags |= ZFA_F_STREAM_LENT;
      if (out != nullptr) *out = e.directory;
    } else if (tracing()) {
      stdio_redirect_printf("dir_cache> different locations\n");
    }
    return 1;
  }
  if (lent(e)) {
    e.state = ZFA_CACHE_INVALID;
    return 1;
  }
  if (clean_slot(slot, "invalid") != ZFA_OK) {
    dbg_err_crash("zfa_dir_from_cache", "couldn't close cache dir %s", path.c_str());
    return 1;
  }
  return 0;
}

void zfa_dir_cache_invalidate(const char* path_text) {
  if (path_text == nullptr) return;
  CacheLock lock;
  auto it = g_index.find(path_text);
  if (it == g_index.end()) return;
  int slot = it->second;
  Entry& e = g_dir_entries[static_cast<size_t>(slot)];
  if (e.state == ZFA_CACHE_EXPIRED) e.state = ZFA_CACHE_VALID;
  if (tracing()) stdio_redirect_printf("dir_cache> t%d nuked %s\n", thread_id(), path_text);
  drop(slot, "invalid");
}

void zfa_dir_cache_invalidate_name(const char* name) {
  if (name == nullptr) return;
  if (name[0] == '\0' || std::string(name) == "./" || std::string(name) == ".\\") {
    Zfa* cur = zfa_cur_dir();
    if (cur != nullptr) zfa_dir_cache_invalidate(location_of(cur).c_str());
    return;
  }
  if (name[0] == '\\' || (name[0] != '\0' && name[1] == ':' && name[2] == '\\')) {
    zfa_dir_cache_invalidate(name);
    return;
  }
  Zfa* z = zfa_new_from_name_exact(name);
  if (z == nullptr) return;
  if (!zfa_is_absolute(z)) zfa_make_absolute(z);
  zfa_dir_cache_invalidate(location_of(z).c_str());
  zfa_free_zel_file(&z);
}

void zfa_dir_cache_invalidate_path(const char* path) {
  Zfa* z = path != nullptr ? zfa_new_from_name(path) : nullptr;
  if (z == nullptr) return;
  zfa_make_absolute(z);
  zfa_dir_cache_invalidate(location_of(z).c_str());
  zfa_free_zel_file(&z);
}

void zfa_dir_cache_invalidate_obj(Zfa* z, int self) {
  if (!zfa_valid(z)) return;
  zfa_trace("zfa_get_obj_type", "Getting the object type");
  if (!zfa_is_dir_object(z)) {
    zfa_dir_cache_invalidate(location_of(z).c_str());
    return;
  }
  if (self) zfa_dir_cache_invalidate(location_of(z).c_str());
  // The parent: the path without its last element.
  Zfa* parent = zfa_duplicate(z);
  if (parent == nullptr) return;
  char path[ZFA_NAME_SIZE] = "";
  zfa_get_component(parent, ZFA_LOC3, path, 0, ZFA_NAME_SIZE);
  std::string text = path;
  if (!text.empty()) text.pop_back();
  size_t cut = text.rfind('/');
  if (cut != std::string::npos) {
    zfa_put_path(parent, text.substr(0, cut + 1).c_str());
    zfa_dir_cache_invalidate(location_of(parent).c_str());
  }
  zfa_free_zel_file(&parent);
}

bool zfa_dir_cache_tracing() { return tracing(); }

int zfa_dir_cache_write_word(const char* path_text, int* word) {
  CacheLock lock;
  auto it = path_text != nullptr ? g_index.find(path_text) : g_index.end();
  if (it == g_index.end()) return 0;
  if (word != nullptr) *word = g_dir_entries[static_cast<size_t>(it->second)].write_access;
  return 1;
}

void zfa_dir_cache_set_write_word(const char* path_text, int word) {
  CacheLock lock;
  auto it = path_text != nullptr ? g_index.find(path_text) : g_index.end();
  if (it != g_index.end()) g_dir_entries[static_cast<size_t>(it->second)].write_access = word;
}

int zfa_dir_cache_give_back(const char* path_text, Zfa* reader) {
  (void)reader;
  CacheLock lock;
  auto it = path_text != nullptr ? g_index.find(path_text) : g_index.end();
  if (it == g_index.end()) return 0;
  int slot = it->second;
  Entry& e = g_dir_entries[static_cast<size_t>(slot)];
  if (e.directory != nullptr) e.directory->flags &= ~ZFA_F_STREAM_LENT;
  e.last_used = static_cast<int32_t>(btk_time(nullptr));
  if (e.state == ZFA_CACHE_INVALID) drop(slot, "invalid");
  return 1;
}
