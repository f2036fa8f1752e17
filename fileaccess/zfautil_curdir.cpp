// The current and home directories, the shared standard streams, deleting
// files and the small location queries.
#include <cstring>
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
#include "fileaccess/zfavers.h"
#include "intl/conv.h"
#include "rtlcore/wrappers.h"
#include "zfa_internal.h"

namespace {

Zfa* g_cur_dir = nullptr;
Zfa* g_initial_dir = nullptr;
Zfa* g_home = nullptr;
Zfa* g_stdout = nullptr;
Zfa* g_stderr = nullptr;
bool g_stdout_failed = false;
bool g_stderr_failed = false;

btk_once g_curdir_lock_once{};
thr_handle g_curdir_lock = nullptr;

struct DirLock {
  DirLock() {
    thr_call_once(&g_curdir_lock_once, &g_curdir_lock, thr_mutex_holder_init_recursive, nullptr);
    thr_mutex_lock(g_curdir_lock);
  }
  ~DirLock() { thr_mutex_unlock(g_curdir_lock); }
};

// Fills the shared object from the process's current directory.
int reset_from_process(Zfa* shared) {
  WCHAR wide[ZFA_NAME_SIZE];
  DWORD n = btk_GetCurrentDirectoryW(ZFA_NAME_SIZE - 1, wide);
  char narrow[ZFA_NAME_SIZE + 1];
  narrow[0] = '\0';
  int used = 0;
  if (n == 0 || n >= static_cast<DWORD>(ZFA_NAME_SIZE - 1) || btk_wide_to_native(narrow, ZFA_NAME_SIZE, &used, wide, -1) != 0) narrow[0] = '\0';
  size_t len = std::strlen(narrow);
  if (len > 0 && len + 1 < static_cast<size_t>(ZFA_NAME_SIZE) && !zfa_is_sep(narrow[len - 1])) {
    narrow[len] = zfa_separator();
    narrow[len + 1] = '\0';
  }
  int status = zfa_put_name_parse(narrow, 1, 0, -1, shared, -1);
  if (status == ZFA_OK && shared->obj_type != ZFA_TYPE_DIR) zfa_make_directory(shared);
  shared->version = 0;
  return status;
}

Zfa* shared_stream(Zfa** slot, bool* failed, const char* name) {
  DirLock lock;
  if (*slot == nullptr) {
    if (*failed) return nullptr;
    *slot = zfa_open_by_name(name, "w", 0);
    if (*slot == nullptr) {
      *failed = true;
      return nullptr;
    }
  } else if (!zfa_is_open(*slot)) {
    zfa_fopen(*slot, 0, "w");
  }
  return *slot;
}

}  // namespace

Zfa* zfa_shared_cur_dir() { return g_cur_dir; }

Zfa* zfa_cur_dir() {
  int key = zfa_notify_key();
  {
    DirLock lock;
    if (g_cur_dir == nullptr) {
      Zfa* made = nullptr;
      if (zfa_alloc_zel_file(&made) != ZFA_OK) return nullptr;
      g_cur_dir = made;
      zfa_cur_dir_reset(nullptr);
    }
  }
  if (key >= 0) {
    Zel_notify_pos pos;
    zel_notifications_init_loop(key, 1, &pos);
    zel_notify_fn fn = nullptr;
    void* user = nullptr;
    while (zel_notifications_get_next(key, 1, &pos, &fn, nullptr, &user)) {
      Zfa* result = nullptr;
      auto ask = zfa_callback_as<zfa_before_open_fn>(fn);
      if (ask(g_cur_dir, nullptr, &result, user) != 0 && zfa_valid(result)) return result;
    }
  }
  return g_cur_dir;
}

int zfa_cur_dir_reset(Zfa* z) {
  DirLock lock;
  if (g_cur_dir == nullptr) {
    if (zfa_alloc_zel_file(&g_cur_dir) != ZFA_OK) return ZFA_ERR_NO_MEMORY;
  }
  int status = ZFA_OK;
  if (zfa_valid(z) && z != g_cur_dir && zfa_is_absolute(z)) {
    // The name only: the shared object never takes over a stream.
    zfa_release(g_cur_dir);
    zfa_init(g_cur_dir);
    std::memcpy(g_cur_dir->name, z->name, sizeof z->name);
    std::memcpy(g_cur_dir->components, z->components, sizeof z->components);
    g_cur_dir->obj_type = z->obj_type;
    g_cur_dir->version = z->version;
    g_cur_dir->encoding = z->encoding;
    g_cur_dir->location_type = z->location_type;
  } else {
    status = reset_from_process(g_cur_dir);
  }
  if (g_initial_dir == nullptr) g_initial_dir = zfa_duplicate(g_cur_dir);
  return status;
}

int zfa_chdir(Zfa* dir) {
  int key = zfa_notify_key();
  if (key >= 0 && zfa_valid(dir)) {
    Zel_notify_pos pos;
    zel_notifications_init_loop(key, 2, &pos);
    zel_notify_fn fn = nullptr;
    void* user = nullptr;
    while (zel_notifications_get_next(key, 2, &pos, &fn, nullptr, &user)) {
      Zfa* result = nullptr;
      if (zfa_callback_as<zfa_before_open_fn>(fn)(zfa_cur_dir(), nullptr, &result, user) != 0 && zfa_valid(result)) {
        dir = result;
        break;
      }
    }
  }
  if (!zfa_is_dir_object(dir) || (dir->location_type != ZfaStdFilesystem && dir->location_type != ZfaInSession))
    return ZFA_ERR_INVALID;
  if (zfa_location_accessible(dir) != 1) return ZFA_ERR_NOT_PERMITTED;
  char location[ZFA_NAME_SIZE];
  if (zfa_get_location_string(dir, location, nullptr) != ZFA_OK || location[0] == '\0') return ZFA_ERR_NO_LOCATION;
  WCHAR wide[ZFA_NAME_SIZE];
  int used = 0;
  if (btk_native_to_wide(wide, ZFA_NAME_SIZE, &used, location, -1) != 0) return ZFA_ERR_FAIL;
  if (!btk_SetCurrentDirectoryW(wide)) return ZFA_ERR_FAIL;
  return zfa_cur_dir_reset(dir);
}

void zfa_home_dir_forget() {
  DirLock lock;
  if (g_home != nullptr) zfa_free_zel_file(&g_home);
}

int zfa_home_dir(Zfa* out) {
  if (!zfa_valid(out)) return ZFA_ERR_INVALID;
  DirLock lock;
  if (g_home == nullptr) {
    std::string text;
    const char* home = btk_getenv("HOME");
    if (home != nullptr) {
      text = home;
    } else {
      const char* first = btk_getenv("HOMESHARE");
      if (first == nullptr) first = btk_getenv("HOMEDRIVE");
      const char* path = btk_getenv("HOMEPATH");
      if (first == nullptr || path == nullptr || std::strlen(first) >= static_cast<size_t>(ZFA_NAME_SIZE) ||
          std::strlen(path) >= static_cast<size_t>(ZFA_NAME_SIZE))
        return ZFA_ERR_FAIL;
      text = std::string(first) + path;
    }
    if (text.empty() || text.size() >= static_cast<size_t>(ZFA_NAME_SIZE - 1)) return ZFA_ERR_FAIL;
    if (!zfa_is_sep(text.back())) text += zfa_separator();
    Zfa* made = nullptr;
    if (zfa_alloc_zel_file(&made) != ZFA_OK) return ZFA_ERR_FAIL;
    char buffer[ZFA_NAME_SIZE];
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    if (zfa_put_name_parse(buffer, 1, 0, -1, made, -1) != ZFA_OK) {
      zfa_free_zel_file(&made);
      return ZFA_ERR_FAIL;
    }
    if (made->obj_type != ZFA_TYPE_DIR) zfa_make_directory(made);
    g_home = made;
  }
  return zfa_copy(g_home, out);
}

Zfa* zfa_stdout() { return shared_stream(&g_stdout, &g_stdout_failed, "stdio://out"); }
Zfa* zfa_stderr() { return shared_stream(&g_stderr, &g_stderr_failed, "stdio://err"); }

int zfa_delete_file(Zfa* z, int kind) {
  if (!zfa_valid(z) || z->obj_type == ZFA_TYPE_DIR) return ZFA_ERR_INVALID;
  if (zfa_is_open(z) || zfa_location_accessible(z) != 1) return ZFA_ERR_BUSY;
  int saved = z->version;
  int status = ZFA_OK;
  if (kind == 0) {
    status = zfaloc_call_F(z, ZfaDeleteFile);
  } else if (kind == 1) {
    int version = 0;
    status = zfa_version_for_open(z, 1, &version);
    if (status == ZFA_OK) {
      z->version = static_cast<int16_t>(version);
      status = zfaloc_call_F(z, ZfaDeleteFile);
    }
  } else if (kind == 3) {
    // Newest first, until none is left or one cannot go.
    for (;;) {
      int version = 0;
      if (zfa_version_for_open(z, 1, &version) != ZFA_OK) break;
      z->version = static_cast<int16_t>(version);
      status = zfaloc_call_F(z, ZfaDeleteFile);
      if (status != ZFA_OK) break;
    }
  } else {
    status = ZFA_ERR_BAD_NAME;
  }
  z->version = static_cast<int16_t>(saved);
  if (status == ZFA_OK && z->location_type != ZfaStdFilesystem) zfa_dir_cache_invalidate_obj(z, 0);
  return status;
}

int zfa_access(Zfa* z, int mode) {
  if (!zfa_valid(z)) return 0;
  int fold = 0;
  if (!(z->flags & ZFA_F_EXACT_CASE))
    fold = z->obj_type != ZFA_TYPE_UNKNOWN && z->obj_type != ZFA_TYPE_UNDECIDED && zfa_loc_keeps_versions(z);
  return zfaloc_call_FII(z, ZfaAccess, mode, fold);
}

int zfa_chmod(Zfa* z, int mode) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  return zfaloc_call_FI(z, ZfaChmod, mode);
}

int zfa_is_exact_case(Zfa* z) { return zfa_valid(z) && (z->flags & ZFA_F_EXACT_CASE) ? 1 : 0; }

int zfa_is_remote_mounted(Zfa* z) {
  if (!zfa_valid(z)) return 0;
  return zfaloc_call_F(z, ZfaIsRemoteMounted);
}

int zfa_loc_case_sensitive(Zfa* z) {
  int answer = zfaloc_call_F(z, ZfaCaseSensitiveLoc);
  return answer == -1 ? 1 : answer;
}

int zfa_uses_inst_index(Zfa* z) { return zfaloc_call_F(z, ZfaLocUsesInstIndex); }

int zfa_get_location_string_wide(Zfa* z, WCHAR* buffer, int* type_out) {
  if (buffer == nullptr) return ZFA_ERR_BAD_NAME;
  buffer[0] = 0;
  char narrow[ZFA_NAME_SIZE];
  int status = zfa_get_location_string(z, narrow, type_out);
  if (status != ZFA_OK) return status;
  int used = 0;
  if (btk_native_to_wide(buffer, ZFA_NAME_SIZE, &used, narrow, -1) != 0) {
    buffer[0] = 0;
    return ZFA_ERR_FAIL;
  }
  return ZFA_OK;
}

int zfa_path_is_relative(const WCHAR* path) {
  Zfa* z = zfa_new_from_wname(path);
  if (z == nullptr) return 0;
  int relative = zfa_is_absolute(z) ? 0 : 1;
  zfa_free_zel_file(&z);
  return relative;
}

// ---- removing directories ---------------------------------------------------

namespace {

// The entries of a directory as objects of their own (freed by the caller).
int list_entries(Zfa* dir, std::vector<Zfa*>* out) {
  Zfa* listing = zfa_duplicate(dir);
  if (listing == nullptr) return ZFA_ERR_NO_MEMORY;
  int status = zfa_open_dir(listing);
  if (status != ZFA_OK) {
    zfa_free_zel_file(&listing);
    return status;
  }
  for (;;) {
    Zfa* entry = nullptr;
    if (zfa_alloc_zel_file(&entry) != ZFA_OK) {
      status = ZFA_ERR_NO_MEMORY;
      break;
    }
    int read = zfa_dir_read_next(listing, entry);
    if (read != ZFA_OK) {
      zfa_free_zel_file(&entry);
      if (read != ZFA_EOF) status = read;
      break;
    }
    out->push_back(entry);
  }
  zfa_dispose(&listing);
  return status;
}

void free_entries(std::vector<Zfa*>* entries) {
  for (Zfa*& entry : *entries) zfa_free_zel_file(&entry);
  entries->clear();
}

// Every entry of the tree must be writable (made so with force).
int check_tree(Zfa* dir, int force) {
  std::vector<Zfa*> entries;
  int status = list_entries(dir, &entries);
  for (Zfa* entry : entries) {
    if (status != ZFA_OK) break;
    if (zfa_access(entry, 2) != 1 && (!force || zfa_chmod(entry, 511) != ZFA_OK)) status = ZFA_ERR_NOT_PERMITTED;
    if (status == ZFA_OK && zfa_is_dir_object(entry)) status = check_tree(entry, force);
  }
  free_entries(&entries);
  return status;
}

int remove_tree(Zfa* dir, int force) {
  std::vector<Zfa*> entries;
  int status = list_entries(dir, &entries);
  for (Zfa* entry : entries) {
    if (status != ZFA_OK) break;
    if (force && zfa_access(entry, 2) != 1) zfa_chmod(entry, 511);
    status = zfa_is_dir_object(entry) ? remove_tree(entry, force) : zfa_delete_file(entry, 0);
  }
  free_entries(&entries);
  if (status == ZFA_OK) status = zfaloc_call_F(dir, ZfaRemoveDir);
  return status;
}

}  // namespace

int zfa_delete_dir(Zfa* dir, int recursive, int force) {
  const char* fn = "zfa_delete_dir_low";
  zfa_trace("zfa_delete_dir", "Remove this directory.");
  if (!zfa_is_dir_object(dir)) return ZFA_ERR_INVALID;
  if (zfa_is_open(dir)) return ZFA_ERR_BUSY;
  char target[ZFA_NAME_SIZE], current[ZFA_NAME_SIZE];
  Zfa* cur = zfa_cur_dir();
  if (zfa_get_location_string(dir, target, nullptr) == ZFA_OK && cur != nullptr &&
      zfa_get_location_string(cur, current, nullptr) == ZFA_OK && cur->location_type == dir->location_type &&
      std::strcmp(target, current) == 0) {
    dbg_err_crash(fn, "refusing to delete the working directory");
    return ZFA_ERR_BUSY;
  }
  if (dir->location_type == ZfaStdFilesystem) {
    char path[ZFA_NAME_SIZE] = "";
    zfa_get_component(dir, ZFA_LOC3, path, 0, ZFA_NAME_SIZE);
    if (path[0] == '\0' || (zfa_is_absolute(dir) && std::strlen(path) == 1)) {
      dbg_err_crash(fn, "refusing to delete root dir");
      return ZFA_ERR_BUSY;
    }
  }
  if (force && zfa_chmod(dir, 511) != ZFA_OK) return ZFA_ERR_NOT_PERMITTED;
  if (force && zfa_access(dir, 2) != 1) return ZFA_ERR_NOT_PERMITTED;
  if (!recursive) return zfaloc_call_F(dir, ZfaRemoveDir);
  int status = check_tree(dir, force);
  if (status != ZFA_OK) return status;
  status = remove_tree(dir, force);
  if (status == ZFA_OK) zfa_dir_cache_invalidate_obj(dir, 1);
  return status;
}

Zfa* zfa_new_parent_dir(Zfa* z) {
  if (!zfa_valid(z)) return nullptr;
  Zfa* parent = nullptr;
  if (zfa_alloc_zel_file(&parent) != ZFA_OK) return nullptr;
  if (zfa_parent_dir(z, parent) != ZFA_OK) zfa_free_zel_file(&parent);
  return parent;
}
