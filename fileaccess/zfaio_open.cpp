// Opening and closing Zfa objects: the version to open, the clients that
// observe or redirect an open (substitute streams), the count of files
// open on remote locations and the optional open trace.
#include <cstring>
#include <string>

#include "baselib/btkevent.h"
#include "baselib/thr.h"
#include "coreservices/dbg.h"
#include "coreservices/notify.h"
#include "fileaccess/zfadircache.h"
#include "fileaccess/zfaio.h"
#include "fileaccess/zfacoded.h"
#include "fileaccess/zfaloc.h"
#include "fileaccess/zfaname.h"
#include "fileaccess/zfautil.h"
#include "fileaccess/zfavers.h"
#include "plat/thread.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/wrappers.h"
#include "zfa_internal.h"
#include "zfaio_internal.h"

namespace {

int g_remote_count = 0;
bool g_tracking = false;
int g_tracked = 0;

bool has(const char* mode, char c) { return std::strchr(mode, c) != nullptr; }

// This computer's canonical name, resolved once.
const std::string& own_canonical_name() {
  static const std::string name = [] {
    char host[256] = "";
    if (btk_gethostname(host, sizeof host) != 0) return std::string();
    std::string canonical = host;
    ADDRINFOA hints{};
    hints.ai_flags = AI_CANONNAME;
    ADDRINFOA* result = nullptr;
    if (btk_getaddrinfo(host, nullptr, &hints, &result) == 0 && result != nullptr) {
      if (result->ai_canonname != nullptr) canonical = result->ai_canonname;
      btk_freeaddrinfo(result);
    }
    return canonical;
  }();
  return name;
}

// Runs the before-open callbacks: the first non-zero answer ends the walk.
int call_before(int event, Zfa* z, const void* argument, Zfa** alt) {
  int key = zfa_notify_key();
  if (key < 0) return 0;
  Zel_notify_pos pos;
  zel_notifications_init_loop(key, event, &pos);
  zel_notify_fn fn = nullptr;
  void* user = nullptr;
  while (zel_notifications_get_next(key, event, &pos, &fn, nullptr, &user)) {
    auto before = zfa_callback_as<zfa_before_open_fn>(fn);
    int answer = before(z, argument, alt, user);
    if (answer != 0) return answer;
  }
  return 0;
}

void call_after(int event, Zfa* z, const void* argument, Zfa* alt) {
  int key = zfa_notify_key();
  if (key < 0) return;
  Zel_notify_pos pos;
  zel_notifications_init_loop(key, event, &pos);
  zel_notify_fn fn = nullptr;
  void* user = nullptr;
  while (zel_notifications_get_next(key, event, &pos, &fn, nullptr, &user))
    zfa_callback_as<zfa_after_open_fn>(fn)(z, argument, alt, user);
}

}  // namespace

int zfa_notify_key() {
  static const int key = zel_notification_add_application("ctzfa");
  return key;
}

int zfa_location_accessible(Zfa* z) {
  if (!zfa_valid(z)) return -1;
  int type = z->location_type;
  if (type != NoLocation && type != ZfaStdFilesystem && type != ZfaInSession) return 1;
  std::string host = comp_str(z, ZFA_LOC1);
  if (host.empty() || host.size() == 1) return 1;
  char own[256] = "";
  if (btk_gethostname(own, sizeof own) == 0 && btk_stricmp(own, host.c_str()) == 0) return 1;
  if (type == ZfaInSession) {
    for (const char* prefix : {"//", "wtpub", "wtws", "http"})
      if (host.compare(0, std::strlen(prefix), prefix) == 0) return 1;
    if (host == "ftp") return 1;
  }
  const std::string& mine = own_canonical_name();
  if (mine.empty()) return 0;
  ADDRINFOA hints{};
  hints.ai_flags = AI_CANONNAME;
  ADDRINFOA* result = nullptr;
  if (btk_getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || result == nullptr) return 0;
  bool same = result->ai_canonname != nullptr && btk_stricmp(result->ai_canonname, mine.c_str()) == 0;
  btk_freeaddrinfo(result);
  return same ? 1 : 0;
}

int zfa_remote_count() { return g_remote_count; }

void zfa_update_remote_count(Zfa* z, int opening) {
  const char* fn = "zfa_update_remote_count";
  if (!zfa_valid(z)) return;
  if (!opening) {
    if (z->flags & ZFA_F_REMOTE_COUNTED) {
      z->flags &= ~ZFA_F_REMOTE_COUNTED;
      --g_remote_count;
      zfa_trace(fn, "decrement to %d for %s", g_remote_count, z->name);
    }
    return;
  }
  if (z->flags & ZFA_F_REMOTE_COUNTED) return;
  Zfa* in_force = zfa_is_absolute(z) ? z : zfa_cur_dir();
  if (!zfa_valid(in_force)) return;
  bool remote = false;
  if (in_force->location_type == ZfaStdFilesystem) remote = zfaloc_call_F(in_force, ZfaIsRemoteMounted) == 1;
  else remote = in_force->location_type != ZfaStdio;
  if (!remote) return;
  z->flags |= ZFA_F_REMOTE_COUNTED;
  ++g_remote_count;
  zfa_trace(fn, "increment to %d for %s", g_remote_count, z->name);
}

int _zfa_open_tracker(Zfa* z, int adding) {
  const char* fn = "_zfa_open_tracker";
  if (z == nullptr) {
    if (adding) {
      if (g_tracking) return 0;
      g_tracking = true;
      g_tracked = 0;
      return 1;
    }
    if (!g_tracking) return 0;
    dbg_info_msg(fn, "stopping with %d files open", g_tracked);
    g_tracking = false;
    return 1;
  }
  if (!g_tracking) return 0;
  char name[ZFA_NAME_SIZE];
  if (zfa_get_full_name(z, name) != ZFA_OK) {
    dbg_err_crash(fn, "bad");
    name[0] = '\0';
  }
  if (adding) {
    ++g_tracked;
    dbg_info_msg(fn, "(%d) adding %s", g_tracked, name);
  } else {
    dbg_info_msg(fn, "(%d) removing %s", g_tracked, name);
    --g_tracked;
  }
  return 1;
}

int zfa_fopen(Zfa* z, int kind, const char* mode) {
  const char* fn = "zfa_fopen";
  zfa_notify_key();
  if (!zfa_valid(z) || z->obj_type == ZFA_TYPE_DIR || mode == nullptr) return ZFA_ERR_INVALID;
  if ((z->flags & ZFA_F_OPEN) || zfa_location_accessible(z) != 1) return ZFA_ERR_CANT_OPEN;
  if (z->flags & ZFA_F_INSTANCE) {
    dbg_err_crash(fn, "instance can not be opened");
    return ZFA_ERR_CANT_OPEN;
  }
  char name[ZFA_NAME_SIZE];
  if (zfa_get_full_name(z, name) != ZFA_OK) {
    dbg_err_crash(fn, "bad file name");
    return ZFA_ERR_CANT_OPEN;
  }
  if (z->location_type == NoLocation) z->location_type = ZfaStdFilesystem;
  bool writing = has(mode, 'w'), appending = has(mode, 'a'), raw = has(mode, 'b');
  if (kind == 2 && !writing) return ZFA_ERR_CANT_OPEN;
  int version = z->version;
  int status = zfa_version_for_open(z, kind, &version);
  if (status != ZFA_OK) {
    if (!(appending && kind == 1)) return status;
    version = 1;
  }
  z->version = static_cast<int16_t>(version);

  Zfa* alt = nullptr;
  int answer = call_before(4, z, mode, &alt);
  if (answer != 0) return answer;
  if (z->stream == nullptr) {
    z->stream = zfa_stream_new();
    if (z->stream == nullptr) return ZFA_ERR_NO_MEMORY;
  }
  z->stream->raw = raw ? 1 : 0;

  if (alt != nullptr) {
    if (!zfa_valid(alt)) dbg_err_crash(fn, "invalid alt zfa");
    if (z->stream->handle != nullptr) dbg_err_crash(fn, "preexisting stream");
    status = zfa_is_open(alt) ? ZFA_OK : zfa_fopen(alt, kind, mode);
    if (status != ZFA_OK) {
      zfa_trace(fn, "bad alt result = %d", status);
      zfa_stream_free(&z->stream);
      return status;
    }
    z->stream->handle = alt;
    z->flags |= ZFA_F_SUBSTITUTE | ZFA_F_OPEN;
    return ZFA_OK;
  }

  if (appending && !raw) zfa_detect_append_encoding(z, name);

  // The location may use the content hints (model name, hint type and flags).
  const WCHAR* model = nullptr;
  int hint_type = 0, hint_flags = 0;
  zfa_get_content_hints(z, &model, &hint_type, &hint_flags, nullptr, nullptr, nullptr);
  void* hints = const_cast<WCHAR*>(model);
  status = zfaloc_call_FLPPIPII(z, name, const_cast<char*>(mode), z->version, hints, hint_type, hint_flags);
  if (status != ZFA_OK && !writing && z->version == 1 && z->obj_type != ZFA_TYPE_UNKNOWN &&
      zfa_loc_keeps_versions(z)) {
    z->version = 0;
    status = zfaloc_call_FLPPIPII(z, name, const_cast<char*>(mode), 0, hints, hint_type, hint_flags);
    if (status != ZFA_OK) z->version = 1;
  }
  if (status != ZFA_OK) {
    zfa_stream_free(&z->stream);
    return status;
  }
  z->flags |= ZFA_F_OPEN;
  zfa_update_remote_count(z, 1);
  if (z->location_type != ZfaStdFilesystem && name[0] != '\0' && mode[0] != 'r' && mode[0] != 'R')
    zfa_dir_cache_invalidate_obj(z, 0);
  call_after(5, z, mode, alt);
  _zfa_open_tracker(z, 1);
  return ZFA_OK;
}

int zfa_close(Zfa* z) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  if (!(z->flags & ZFA_F_OPEN)) return ZFA_ERR_NOT_OPEN;
  int status = ZFA_OK;
  if (z->flags & ZFA_F_SUBSTITUTE) {
    Zfa* serving = z->stream != nullptr ? static_cast<Zfa*>(z->stream->handle) : nullptr;
    if (zfa_valid(serving)) {
      const ZfaCodedBody* body = zfa_coded_body_of(serving);
      if (body != nullptr && (body->flags & ZFA_CODED_AT_CLOSE) &&
          (std::strchr(body->mode, 'w') != nullptr || std::strchr(body->mode, 'a') != nullptr)) {
        // A failure is the caller's to see: the serving object keeps its
        // file, and nothing reports success for a body not written.
        const ZfaCodedBody copy = *body;
        status = zfa_write_coded_body(serving, copy);
        int closed = zfa_close(serving);
        if (status == ZFA_OK) status = closed;
      } else {
        status = zfa_close(serving);
      }
      zfa_free_zel_file(&serving);
    }
    if (z->stream != nullptr) z->stream->handle = nullptr;
    z->flags &= ~ZFA_F_SUBSTITUTE;
  } else if (z->obj_type == ZFA_TYPE_DIR) {
    char location[ZFA_NAME_SIZE] = "";
    zfa_get_location_string(z, location, nullptr);
    if (z->flags & ZFA_F_BORROWED_STREAM) {
      // The listing belongs to its cache entry: hand it back.
      if (z->stream != nullptr) z->stream->handle = nullptr;
      z->flags &= ~ZFA_F_BORROWED_STREAM;
      if (!zfa_dir_cache_give_back(location, z))
        dbg_err_crash("zfa_close", "can't find donor of borrowed stream for %s", location);
    } else if (z->flags & ZFA_F_STREAM_LENT) {
      dbg_err_crash("zfa_close", "can't close %s with borrowed stream", location);
      return ZFA_ERR_NOT_PERMITTED;
    } else {
      int closed = zfaloc_call_FL(z, ZfaDirClose);
      status = closed == ZFA_NO_METHOD ? ZFA_OK : closed;
    }
  } else {
    status = zfaloc_call_FL(z, ZfaCloseFile);
    _zfa_open_tracker(z, 0);
  }
  z->flags &= ~ZFA_F_OPEN;
  zfa_update_remote_count(z, 0);
  zfa_stream_free(&z->stream);
  return status;
}

int zfa_dispose(Zfa** zp) {
  if (zp == nullptr || *zp == nullptr) return ZFA_OK;
  Zfa* z = *zp;
  if (z->magic != ZFA_MAGIC) {
    dbg_err_crash("zfa_dispose", "Not freeing invalid zfa at: %p\n", static_cast<void*>(z));
    return ZFA_ERR_INVALID;
  }
  if (z->flags & ZFA_F_OPEN) {
    int status = zfa_close(z);
    if (status != ZFA_OK) {
      zfa_trace("zfa_dispose", "Error closing file %d", status);
      return status;
    }
  }
  return zfa_free_zel_file(zp);
}

Zfa* zfa_open_by_name(const char* path, const char* mode, int kind) {
  int open_kind = kind;
  Zfa* z = zfa_new_for_mode(path, mode, &open_kind);
  if (z == nullptr) return nullptr;
  if (zfa_fopen(z, open_kind, mode) != ZFA_OK || !zfa_is_open(z)) {
    zfa_free_zel_file(&z);
    return nullptr;
  }
  return z;
}

Zfa* zfa_open_by_mode(const char* path, const char* mode) { return zfa_open_by_name(path, mode, 4); }

Zfa* zfa_open_for_read(const char* path) {
  Zfa* z = zfa_new_from_name_exact(path);
  if (z == nullptr) return nullptr;
  if (zfa_fopen(z, 0, "r") != ZFA_OK || !zfa_is_open(z)) {
    zfa_free_zel_file(&z);
    return nullptr;
  }
  return z;
}

// ---- directories ------------------------------------------------------------

int zfa_open_dir_subset(Zfa* dir, const char* pattern, void* argument, int flags) {
  const char* fn = "zfa_open_dir_subset";
  zfa_notify_key();
  if (!zfa_is_dir_object(dir)) return ZFA_ERR_INVALID;
  if ((dir->flags & ZFA_F_OPEN) || zfa_location_accessible(dir) != 1) return ZFA_ERR_CANT_OPEN;
  zfa_make_absolute(dir);
  Zfa* alt = nullptr;
  int answer = call_before(6, dir, &flags, &alt);
  if (answer != 0) return answer;
  if (dir->stream == nullptr) {
    dir->stream = zfa_stream_new();
    if (dir->stream == nullptr) return ZFA_ERR_NO_MEMORY;
  }
  if (alt != nullptr) {
    int status = zfa_is_open(alt) ? ZFA_OK : zfa_open_dir_subset(alt, pattern, argument, flags);
    if (status != ZFA_OK) {
      zfa_trace(fn, "alt_dir failed %d", status);
      zfa_free_zel_file(&alt);
      zfa_stream_free(&dir->stream);
      return status;
    }
    dir->stream->handle = alt;
    dir->flags |= ZFA_F_SUBSTITUTE | ZFA_F_OPEN;
    return ZFA_OK;
  }
  if (zfaloc_call_F(dir, ZfaDirCanOpenSubset) != 0) pattern = nullptr;
  char location[ZFA_NAME_SIZE];
  if (zfa_get_location_string(dir, location, nullptr) != ZFA_OK) {
    zfa_stream_free(&dir->stream);
    return ZFA_ERR_NO_LOCATION;
  }
  Zfa* cached = nullptr;
  bool from_cache = false;
  if (zfa_dir_from_cache(location, &cached, nullptr, 0, dir, 0) && cached != nullptr && cached->stream != nullptr) {
    dir->stream->handle = cached->stream->handle;
    dir->flags |= ZFA_F_BORROWED_STREAM;
    from_cache = true;
  }
  if (zfa_dir_cache_tracing()) {
    if (from_cache)
      stdio_redirect_printf("dir_cache> t%d opening %s from cache\n", static_cast<int>(GetCurrentThreadId()), location);
    else
      stdio_redirect_printf("dir_cache> t%d opening %s the hard way %s%s\n", static_cast<int>(GetCurrentThreadId()),
                            location, pattern != nullptr ? "looking for " : "", pattern != nullptr ? pattern : "");
  }
  int status = zfaloc_call_FLPPPI(dir, ZfaDirOpen, location, const_cast<char*>(pattern), argument, flags);
  if (status != ZFA_OK && status != ZFA_DIR_CACHED_AUTO) {
    zfa_stream_free(&dir->stream);
    return status;
  }
  if (dir->stream->handle == nullptr) {
    zfa_stream_free(&dir->stream);
    return ZFA_ERR_FAIL;
  }
  dir->flags |= ZFA_F_OPEN;
  zfa_update_remote_count(dir, 1);
  if (!from_cache && pattern == nullptr) zfa_add_dir_to_cache(location, dir, status);
  call_after(7, dir, &flags, alt);
  return ZFA_OK;
}

int zfa_open_dir(Zfa* dir) { return zfa_open_dir_subset(dir, nullptr, nullptr, 6); }

int zfa_dir_rewind(Zfa* dir) {
  if (!zfa_is_dir_object(dir)) return ZFA_ERR_INVALID;
  if (!(dir->flags & ZFA_F_OPEN)) return ZFA_ERR_NOT_OPEN;
  int status = zfaloc_call_FLPPPI(dir, ZfaDirOpen, nullptr, nullptr, nullptr, 6);
  return status == ZFA_DIR_CACHED_AUTO ? ZFA_OK : status;
}

int zfa_dir_read_next(Zfa* dir, Zfa* entry) {
  if (!zfa_is_dir_object(dir) || !zfa_valid(entry)) return ZFA_ERR_INVALID;
  if (!(dir->flags & ZFA_F_OPEN)) return ZFA_ERR_NOT_OPEN;
  int status = zfaloc_call_FLPPPI(dir, ZfaDirReadNext, entry, nullptr, nullptr, 6);
  if (status != ZFA_OK) return status;
  zfa_settle_dir_entry(dir, entry);
  return ZFA_OK;
}

void zfa_settle_dir_entry(Zfa* dir, Zfa* entry) {
  bool own_location = false;
  for (int i = ZFA_LOC1; i <= ZFA_LOC3; ++i) own_location = own_location || comp_len(entry, i) > 0;
  if (!own_location) {
    zfa_copy_location(dir, entry);
    if (entry->obj_type == ZFA_TYPE_DIR) {
      zfa_make_directory(entry);
    } else {
      int parsed = entry->obj_type;
      entry->obj_type = ZFA_TYPE_UNDECIDED;
      zfa_decide_type(entry, parsed, 0);
    }
  }
  entry->flags |= ZFA_F_EXACT_CASE;
}
