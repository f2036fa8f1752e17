// The standard file-system location type (ZfaStdFilesystem) and the
// standard-stream type (ZfaStdio): claiming names, location strings, the
// folder test and the byte-level stream methods over the run-time
// library's stdio streams.
//
// Native style names are plain paths: the directory is loc3, there are no
// hosts or drives. The windows style keeps drive letters, host prefixes and
// administrative shares, so that those rules stay testable as text.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "coreservices/dbg.h"
#include "fileaccess/zfadircache.h"
#include "fileaccess/zfaio.h"
#include "fileaccess/zfaloc.h"
#include "fileaccess/zfaname.h"
#include "fileaccess/zfavers.h"
#include "intl/conv.h"
#include "plat/dir.h"
#include "plat/file.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/wrappers.h"
#include "zfa_internal.h"

namespace {

constexpr int N = ZFA_NAME_SIZE;
constexpr int kFileNameMask = 62;  // device, path, name, extension, version

/// The stream handle of the file-system types.
struct zfafs_handle {
  int descriptor;  // -1 for a stdio stream
  FILE* stream;
};

zfafs_handle* handle_of(ZfaStream* s) { return s != nullptr ? static_cast<zfafs_handle*>(s->handle) : nullptr; }
FILE* stream_of(ZfaStream* s) {
  zfafs_handle* h = handle_of(s);
  return h != nullptr ? h->stream : nullptr;
}

bool to_wide(const char* text, WCHAR* out) {
  int used = 0;
  return btk_native_to_wide(out, N, &used, text, -1) == 0;
}

// ---- naming -----------------------------------------------------------------

int fs_device_idx(Zfa*) { return 1; }
int fs_host_idx(Zfa*) { return 0; }
int fs_path_idx(Zfa*) { return 2; }

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Puts the directory part of text (up to its last separator) into loc3
// and says where the file part begins; "." and ".." are consumed too.
int split_dir_and_name(Zfa* z, const std::string& text, size_t offset, int* consumed) {
  size_t last = std::string::npos;
  for (size_t i = 0; i < text.size(); ++i)
    if (zfa_is_sep(text[i])) last = i;
  std::string dir = last == std::string::npos ? std::string() : text.substr(0, last + 1);
  std::string file = last == std::string::npos ? text : text.substr(last + 1);
  size_t count = offset + (last == std::string::npos ? 0 : last + 1);
  if (file == ".") {
    count += 1;
  } else if (file == "..") {
    dir += "../";
    count += 2;
  }
  if (!dir.empty() && zfa_put_path(z, dir.c_str()) != ZFA_OK) return ZFA_ERR_BAD_NAME;
  *consumed = static_cast<int>(count);
  return ZFA_OK;
}

int token_end(const std::string& s, size_t from) {
  size_t end = s.find_first_of("|/", from);
  return static_cast<int>(end == std::string::npos ? s.size() : end);
}

int claim_windows(Zfa* z, const std::string& n, int colon, int* consumed) {
  size_t pos = 0;
  if (n.compare(0, 3, "///") != 0) {
    if (colon >= 0 && colon < 32 && static_cast<size_t>(colon) + 1 < n.size() &&
        (n[colon + 1] == ':' || (n[colon + 1] == '/' && colon > 1))) {
      std::string prefix = n.substr(0, static_cast<size_t>(colon));
      bool scheme = ((prefix == "wpp" || prefix == "ftp" || prefix == "ilcs" || prefix == "ilws" ||
                      prefix == "http" || prefix == "zfazip") &&
                     n.compare(static_cast<size_t>(colon), 3, "://") == 0) ||
                    ((prefix == "wtpub" || prefix == "wtws") && n.compare(static_cast<size_t>(colon), 2, ":/") == 0);
      if (!scheme) {
        if (zfa_put_component(z, ZFA_LOC1, prefix.c_str(), -1, 0) != ZFA_OK) return ZFA_ERR_BAD_NAME;
        pos = static_cast<size_t>(colon) + (n[colon + 1] == ':' ? 2 : 1);
      }
    }
    if (pos + 1 < n.size() && n[pos + 1] == ':' && is_letter(n[pos])) {
      zfa_put_component(z, ZFA_LOC2, n.c_str() + pos, 1, 0);
      pos += 2;
    } else if (pos < n.size() && n[pos] == '$' && n.find('/', pos) != std::string::npos) {
      size_t slash = n.find('/', pos);
      if (slash - pos - 1 > 31) return ZFA_ERR_BAD_NAME;
      zfa_put_component(z, ZFA_LOC2, n.c_str() + pos + 1, static_cast<int>(slash - pos - 1), 0);
      *consumed = static_cast<int>(slash);
      return ZFA_OK;
    } else if (colon < 0 && n.compare(0, 2, "\\\\") == 0) {
      size_t end = n.find('\\', 2);
      if (end == std::string::npos || end - 2 > 31) return ZFA_ERR_BAD_NAME;
      if (end + 3 >= n.size() + 0 || !is_letter(n[end + 1]) || n[end + 2] != '$' || n[end + 3] != '\\')
        return ZFA_ERR_BAD_NAME;
      zfa_put_component(z, ZFA_LOC1, n.c_str() + 2, static_cast<int>(end - 2), 0);
      zfa_put_component(z, ZFA_LOC2, n.c_str() + end + 1, 1, 0);
      pos = end + 3;
    }
  } else {
    size_t slashes = 0;
    while (slashes < n.size() && n[slashes] == '/') ++slashes;
    if (slashes >= 5) {
      int end = token_end(n, 5);
      if (end - 5 > 31) return ZFA_ERR_BAD_NAME;
      zfa_put_component(z, ZFA_LOC1, n.c_str() + 5, end - 5, 0);
      pos = static_cast<size_t>(end);
      if (n.compare(pos, 3, "///") == 0) {
        int dev_end = token_end(n, pos + 3);
        if (dev_end - static_cast<int>(pos) - 3 > 31) return ZFA_ERR_BAD_NAME;
        zfa_put_component(z, ZFA_LOC2, n.c_str() + pos + 3, dev_end - static_cast<int>(pos) - 3, 0);
        pos = static_cast<size_t>(dev_end);
      }
    } else if (slashes == 3 && n.size() > 3) {
      int end = token_end(n, 3);
      if (end - 3 > 31) return ZFA_ERR_BAD_NAME;
      zfa_put_component(z, ZFA_LOC2, n.c_str() + 3, end - 3, 0);
      pos = static_cast<size_t>(end);
    } else if (slashes == 4) {
      pos = 3;
    }
  }
  return split_dir_and_name(z, n.substr(pos), pos, consumed);
}

int fs_claim(Zfa* z, void* name_p, void* colon_p, void* consumed_p) {
  const char* name = static_cast<const char*>(name_p);
  int* consumed = static_cast<int*>(consumed_p);
  if (name == nullptr || consumed == nullptr) return ZFA_ERR_BAD_NAME;
  int colon = colon_p != nullptr ? static_cast<int>(static_cast<const char*>(colon_p) - name) : -1;
  std::string n = name;
  if (colon == 5 && n == "zfafs:drives") {
    zfa_put_component(z, ZFA_LOC2, "/", 1, 0);
    *consumed = static_cast<int>(n.size());
    return ZFA_OK;
  }
  if (zfa_windows_style()) return claim_windows(z, n, colon, consumed);
  return split_dir_and_name(z, n, 0, consumed);
}

int location_append(Zfa* z, void* buffer_p, void* length_p, int size, bool neutral) {
  char* buffer = static_cast<char*>(buffer_p);
  int* length = static_cast<int*>(length_p);
  if (buffer == nullptr || length == nullptr) return ZFA_ERR_BAD_NAME;
  return zfafs_location_string(z, buffer, length, size, ZFA_NM_LOCATION, neutral);
}

int fs_location(Zfa* z, void* b, void* l, int size) { return location_append(z, b, l, size, false); }
int fs_neutral_location(Zfa* z, void* b, void* l, int size) { return location_append(z, b, l, size, true); }

int fs_is_folder(Zfa* z) {
  char name[N];
  if (zfa_get_file_name(z, kFileNameMask, name) != ZFA_OK || name[0] == '\0') return 0;
  size_t len = std::strlen(name);
  // One trailing separator goes, unless it follows another or a drive colon.
  if (len > 1 && zfa_is_sep(name[len - 1]) && !zfa_is_sep(name[len - 2]) && name[len - 2] != ':') name[len - 1] = '\0';
  WCHAR wide[N];
  if (!to_wide(name, wide)) return 0;
  DWORD attributes = btk_GetFileAttributesW(wide);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 12 : 0;
}

int fs_make_parent(Zfa* z, Zfa* out) {
  std::string path = comp_str(z, ZFA_LOC3);
  if (!path.empty() && path != "/") return ZFA_ERR_FAIL;
  std::string device = comp_str(z, ZFA_LOC2);
  if (!zfa_windows_style() || device == "/" || comp_len(z, ZFA_LOC1) > 0 || out == nullptr) return ZFA_ERR_NOT_USABLE;
  zfa_recycle_zel_file(&out);
  zfa_put_component(out, ZFA_LOC2, "/", 1, 0);
  out->obj_type = ZFA_TYPE_DIR;
  return ZFA_OK;
}

// Names on this file system differ by letter case.
int fs_case_sensitive(Zfa*) { return zfa_windows_style() ? 0 : 1; }

int fs_is_remote_mounted(Zfa* z) {
  if (comp_len(z, ZFA_LOC2) == 0) return 0;
  char letter = z->name[z->components[ZFA_LOC2].start];
  if (!is_letter(letter)) return 0;
  WCHAR root[4] = {static_cast<WCHAR>(letter), u':', u'\\', 0};
  UINT type = btk_GetDriveTypeW(root);
  return type != DRIVE_FIXED && type != DRIVE_RAMDISK ? 1 : 0;
}

// ---- streams ----------------------------------------------------------------

int store_handle(ZfaStream* s, int descriptor, FILE* stream) {
  auto* h = static_cast<zfafs_handle*>(getmem(sizeof(zfafs_handle)));
  if (h == nullptr) return ZFA_ERR_NO_MEMORY;
  h->descriptor = descriptor;
  h->stream = stream;
  s->handle = h;
  return ZFA_OK;
}

int fopen_low(Zfa* z, ZfaStream* s, char* name, const char* mode) {
  const char* fn = "zfafs_fopen_low";
  if (s == nullptr || mode == nullptr) return ZFA_ERR_BAD_NAME;
  std::string m = mode;
  if (m.find('b') == std::string::npos) {
    if (m == "r") m = "rt";
    else if (m == "r+") m = "rt+";
    else if (m == "w") m = "wt";
    else if (m == "w+") m = "wt+";
    else if (m == "a") m = "at";
  }
  char local[N];
  if (name == nullptr) name = local;
  if (zfa_get_file_name(z, kFileNameMask, name) != ZFA_OK) return ZFA_ERR_NO_LOCATION;
  WCHAR wide_name[N], wide_mode[16];
  if (!to_wide(name, wide_name) || m.size() >= 15) return ZFA_ERR_NO_LOCATION;
  for (size_t i = 0; i <= m.size(); ++i) wide_mode[i] = static_cast<WCHAR>(static_cast<unsigned char>(m[i]));
  FILE* f = btk_wfopen(wide_name, wide_mode);
  if (m[0] != 'r' && m[0] != 'R') zfa_dir_cache_invalidate_obj(z, 0);
  if (f == nullptr) {
    if (errno == EMFILE) {
      dbg_err_crash(fn, "try 'unlimit descriptors'; too many fds in use");
      return 18;
    }
    return ZFA_ERR_FAIL;
  }
  std::clearerr(f);
  int status = store_handle(s, -1, f);
  if (status != ZFA_OK) btk_fclose(f);
  return status;
}

int fs_fopen(Zfa* z, ZfaStream* s, void* name, void* mode, int, void*, int, int) {
  return fopen_low(z, s, static_cast<char*>(name), static_cast<const char*>(mode));
}

int fs_close(Zfa*, ZfaStream* s) {
  zfafs_handle* h = handle_of(s);
  if (h == nullptr) return ZFA_ERR_BAD_NAME;
  int failed = 0;
  if (h->stream != nullptr) failed = btk_fclose(h->stream) != 0;
  freemem_clear(&s->handle);
  return failed ? ZFA_ERR_FAIL : ZFA_OK;
}

int fs_setbuf(Zfa*, ZfaStream* s, void* buffer) {
  FILE* f = stream_of(s);
  if (f != nullptr) std::setvbuf(f, static_cast<char*>(buffer), buffer != nullptr ? _IOFBF : _IONBF, BUFSIZ);
  return ZFA_OK;
}

int fs_dbg_show(Zfa*, ZfaStream* s) {
  zfafs_handle* h = handle_of(s);
  if (h == nullptr) return ZFA_OK;
  stdio_redirect_printf("       fid:  %d\n", h->descriptor);
  stdio_redirect_printf("    stream:  %p\n", static_cast<void*>(h->stream));
  return ZFA_OK;
}

int fs_get_position(Zfa*, ZfaStream* s, void* out_p) {
  auto* out = static_cast<int*>(out_p);
  FILE* f = stream_of(s);
  if (f == nullptr || out == nullptr) return ZFA_ERR_BAD_NAME;
  *out = 0;
  long at = std::ftell(f);
  if (at < 0) return ZFA_ERR_FAIL;
  *out = static_cast<int>(at);
  return ZFA_OK;
}

int fs_set_position(Zfa*, ZfaStream* s, void* in_p) {
  auto* in = static_cast<int*>(in_p);
  FILE* f = stream_of(s);
  if (f == nullptr || in == nullptr) return ZFA_ERR_BAD_NAME;
  long target = *in;
  if (target > 5000000) {
    long now = std::ftell(f);
    if (now == target) return ZFA_OK;
    long distance = target - now;
    if (now >= 0 && (distance < 0 ? -distance : distance) < target && std::fseek(f, distance, SEEK_CUR) != 0)
      return ZFA_ERR_FAIL;
  }
  return std::fseek(f, target, SEEK_SET) != 0 ? ZFA_ERR_FAIL : ZFA_OK;
}

int fs_rewind(Zfa*, ZfaStream* s) {
  FILE* f = stream_of(s);
  if (f == nullptr) return ZFA_ERR_BAD_NAME;
  std::rewind(f);
  return ZFA_OK;
}

int fs_unwind(Zfa*, ZfaStream* s) {
  FILE* f = stream_of(s);
  if (f == nullptr) return ZFA_ERR_BAD_NAME;
  return std::fseek(f, 0, SEEK_END) != 0 ? ZFA_ERR_FAIL : ZFA_OK;
}

int fs_read(Zfa*, ZfaStream* s, void* buffer, void* count_p, int size) {
  auto* count = static_cast<int*>(count_p);
  FILE* f = stream_of(s);
  if (f == nullptr || buffer == nullptr || count == nullptr) return ZFA_ERR_BAD_NAME;
  size_t got = size > 0 ? std::fread(buffer, 1, static_cast<size_t>(size), f) : 0;
  *count = static_cast<int>(got);
  return got == 0 ? ZFA_EOF : ZFA_OK;
}

int fs_fseek(Zfa*, ZfaStream* s, void* buffer, int, int offset, int size) {
  FILE* f = stream_of(s);
  if (f == nullptr) {
    dbg_err_crash("zfafs_fseek", "NULL fp");
    return ZFA_ERR_FAIL;
  }
  if (std::fseek(f, offset, SEEK_SET) != 0) return ZFA_ERR_FAIL;
  if (buffer != nullptr && size > 0) {
    size_t ignored = std::fread(buffer, static_cast<size_t>(size), 1, f);
    (void)ignored;
  }
  return ZFA_OK;
}

int fs_fgets(Zfa*, ZfaStream* s, void* buffer_p, void* length_p, int size) {
  auto* buffer = static_cast<char*>(buffer_p);
  auto* length = static_cast<int*>(length_p);
  FILE* f = stream_of(s);
  if (f == nullptr || buffer == nullptr || length == nullptr || size < 1) return ZFA_ERR_BAD_NAME;
  // fgets takes the size with room for the terminator.
  if (std::fgets(buffer, size, f) == nullptr) {
    buffer[0] = '\0';
    *length = 0;
    return ZFA_EOF;
  }
  *length = static_cast<int>(std::strlen(buffer));
  return ZFA_OK;
}

int fs_write(Zfa*, ZfaStream* s, void* data, int size, int) {
  FILE* f = stream_of(s);
  if (f == nullptr || data == nullptr) return ZFA_ERR_BAD_NAME;
  return size <= 0 || std::fwrite(data, static_cast<size_t>(size), 1, f) != 1 ? ZFA_ERR_FAIL : ZFA_OK;
}

int fs_fputs(Zfa*, ZfaStream* s, void* text) {
  FILE* f = stream_of(s);
  if (f == nullptr || text == nullptr) return ZFA_ERR_BAD_NAME;
  return std::fputs(static_cast<const char*>(text), f) < 0 ? 13 : ZFA_OK;
}

int fs_flush(Zfa*, ZfaStream* s) {
  FILE* f = stream_of(s);
  if (f == nullptr) return ZFA_OK;
  return std::fflush(f) != 0 ? ZFA_ERR_FAIL : ZFA_OK;
}

int fs_fgetc(Zfa* z, ZfaStream* s) {
  FILE* f = stream_of(s);
  if (f == nullptr || z->obj_type == ZFA_TYPE_DIR) return -1;
  int c = std::fgetc(f);
  return c == EOF ? -1 : c;
}

int fs_ungetc(Zfa* z, ZfaStream* s, int c) {
  FILE* f = stream_of(s);
  if (f == nullptr || z->obj_type == ZFA_TYPE_DIR) return -1;
  return std::ungetc(c, f) == EOF ? -1 : c;
}

// ---- files ------------------------------------------------------------------

bool wide_file_name(Zfa* z, WCHAR* wide, bool strip_separator) {
  char name[N];
  if (zfa_get_file_name(z, kFileNameMask, name) != ZFA_OK) return false;
  size_t len = std::strlen(name);
  if (strip_separator && len > 1 && zfa_is_sep(name[len - 1]) && !zfa_is_sep(name[len - 2]) && name[len - 2] != ':')
    name[len - 1] = '\0';
  return to_wide(name, wide);
}

int fs_delete(Zfa* z) {
  WCHAR wide[N];
  if (!wide_file_name(z, wide, false)) return ZFA_ERR_NO_LOCATION;
  BOOL deleted = btk_DeleteFileW(wide);
  zfa_dir_cache_invalidate_obj(z, 0);
  return deleted ? ZFA_OK : ZFA_ERR_FAIL;
}

int fs_access(Zfa* z, int mode, int) {
  WCHAR wide[N];
  if (!wide_file_name(z, wide, true)) return 0;
  return btk_waccess(wide, mode) == 0 ? 1 : 0;
}

int fs_get_size(Zfa* z, void* out_p) {
  auto* out = static_cast<int*>(out_p);
  WCHAR wide[N];
  if (out == nullptr || !wide_file_name(z, wide, true)) return ZFA_ERR_INVALID;
  btk_stat_t data{};
  if (btk_wstat(wide, &data) != 0) return ZFA_ERR_NOT_PERMITTED;
  *out = static_cast<int>(data.size);
  return ZFA_OK;
}

int fs_chmod(Zfa* z, int mode) {
  WCHAR wide[N];
  if (!wide_file_name(z, wide, true)) return ZFA_ERR_INVALID;
  DWORD attributes = (mode & 0x92) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
  return btk_SetFileAttributesW(wide, attributes) ? ZFA_OK : ZFA_ERR_FAIL;
}

int fs_make_dir(Zfa* z) {
  char name[N];
  WCHAR wide[N];
  if (zfa_get_full_name(z, name) != ZFA_OK || !to_wide(name, wide)) return ZFA_ERR_NO_LOCATION;
  BOOL made = btk_CreateDirectoryW(wide, nullptr);
  if (made) btk_SetFileAttributesW(wide, FILE_ATTRIBUTE_NORMAL);
  zfa_dir_cache_invalidate_obj(z, 0);
  return made ? ZFA_OK : ZFA_ERR_FAIL;
}

int fs_remove_dir(Zfa* z) {
  char name[N];
  int status = zfa_get_full_name(z, name);
  if (status != ZFA_OK) return status;
  if (name[0] == '\0') return ZFA_OK;
  WCHAR wide[N];
  if (!to_wide(name, wide)) return ZFA_ERR_FAIL;
  BOOL removed = btk_RemoveDirectoryW(wide);
  zfa_dir_cache_invalidate_obj(z, 1);
  return removed ? ZFA_OK : ZFA_ERR_FAIL;
}

// ---- directory listing ------------------------------------------------------

/// The whole directory, read at open; entries are handed out one by one.
struct DirListing {
  std::vector<std::string> names;
  std::vector<uint32_t> attributes;
  size_t cursor = 0;
};

DirListing* listing_of(ZfaStream* s) { return s != nullptr ? static_cast<DirListing*>(s->handle) : nullptr; }

bool make_listing(const std::string& dir, const char* pattern, DirListing* out) {
  std::string search = dir;
  if (!search.empty() && !zfa_is_sep(search.back())) search += zfa_separator();
  search += pattern != nullptr ? std::string(pattern) + "*" : std::string("*.*");
  if (search.size() >= static_cast<size_t>(N)) return false;
  WCHAR wide[N];
  if (!to_wide(search.c_str(), wide)) return false;
  WIN32_FIND_DATAW data{};
  HANDLE find = btk_FindFirstFileW(wide, &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  do {
    char name[N];
    int used = 0;
    if (btk_wide_to_native(name, N, &used, data.cFileName, -1) != 0) {
      ok = false;
      break;
    }
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    out->names.emplace_back(name);
    out->attributes.push_back(data.dwFileAttributes);
  } while (btk_FindNextFileW(find, &data));
  btk_FindClose(find);
  return ok;
}

int fs_dir_open(Zfa* z, ZfaStream* s, void*, void* pattern, void*, int) {
  if (s == nullptr) return ZFA_ERR_BAD_NAME;
  if (DirListing* existing = listing_of(s)) {
    existing->cursor = 0;
    return ZFA_OK;
  }
  if (zfa_location_accessible(z) == 0) return ZFA_ERR_CANT_OPEN;
  char path[N];
  if (zfa_get_file_name(z, kFileNameMask, path) != ZFA_OK) return ZFA_ERR_NO_LOCATION;
  auto* listing = new DirListing;
  if (!make_listing(path, static_cast<const char*>(pattern), listing)) {
    delete listing;
    return ZFA_ERR_CANT_OPEN;
  }
  s->handle = listing;
  // Nothing here tells whether the directory changed since, so listings
  // are never offered to the cache.
  return ZFA_DIR_CACHED_AUTO;
}

int fs_dir_read_next(Zfa* dir, ZfaStream* s, void* entry_p, void* filter_p, void* filter_data, int flags) {
  DirListing* listing = listing_of(s);
  auto* entry = static_cast<Zfa*>(entry_p);
  if (listing == nullptr || entry == nullptr) return ZFA_ERR_BAD_NAME;
  auto filter = reinterpret_cast<zfa_dir_filter_fn>(filter_p);
  for (;;) {
    if (listing->cursor >= listing->names.size()) return ZFA_EOF;
    const std::string& name = listing->names[listing->cursor];
    uint32_t attributes = listing->attributes[listing->cursor];
    ++listing->cursor;
    int is_dir = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
    if (filter != nullptr && filter(dir, name.c_str(), (flags & 0x100) ? is_dir : 0, filter_data, 0) != 0) continue;
    char text[N];
    std::memcpy(text, name.c_str(), name.size() + 1);
    int status = zfa_put_name_parse(text, 1, (flags & 0x40) ? 0 : 1, is_dir ? 1 : 0, entry, 0);
    if (status != ZFA_OK) return status;
    if (is_dir) entry->obj_type = ZFA_TYPE_DIR;  // its name is the last path element
    if (attributes & FILE_ATTRIBUTE_HIDDEN) entry->flags |= ZFA_F_HIDDEN;
    else entry->flags &= ~ZFA_F_HIDDEN;
    return ZFA_OK;
  }
}

int fs_dir_close(Zfa*, ZfaStream* s) {
  DirListing* listing = listing_of(s);
  if (listing == nullptr) return ZFA_ERR_BAD_NAME;
  delete listing;
  s->handle = nullptr;
  return ZFA_OK;
}

// ---- standard streams -------------------------------------------------------

FILE* std_stream_of(Zfa* z, int* which) {
  std::string name = comp_str(z, ZFA_NAME);
  if (name == "in") *which = 0;
  else if (name == "out") *which = 1;
  else if (name == "err") *which = 2;
  else return nullptr;
  return *which == 0 ? stdin : *which == 1 ? stdout : stderr;
}

int stdio_claim(Zfa* z, void* name_p, void* colon_p, void* consumed_p) {
  const char* name = static_cast<const char*>(name_p);
  int* consumed = static_cast<int*>(consumed_p);
  if (name == nullptr || consumed == nullptr || colon_p != name + 5) return ZFA_ERR_BAD_NAME;
  if (std::strncmp(name, "stdio://", 8) != 0) return ZFA_ERR_BAD_NAME;
  const char* rest = name + 8;
  if (std::strcmp(rest, "err") != 0 && std::strcmp(rest, "in") != 0 && std::strcmp(rest, "out") != 0)
    return ZFA_ERR_BAD_NAME;
  zfa_put_component(z, ZFA_LOC2, "stdio://", 8, 0);
  *consumed = 8;
  return ZFA_OK;
}

int stdio_location(Zfa* z, void* buffer_p, void* length_p, int size) {
  char* buffer = static_cast<char*>(buffer_p);
  int* length = static_cast<int*>(length_p);
  if (buffer == nullptr || length == nullptr) return ZFA_ERR_BAD_NAME;
  int n = comp_len(z, ZFA_LOC2);
  if (*length + n >= size) return ZFA_ERR_NO_LOCATION;
  std::memcpy(buffer + *length, comp_ptr(z, ZFA_LOC2), static_cast<size_t>(n));
  *length += n;
  buffer[*length] = '\0';
  return ZFA_OK;
}

int stdio_fopen(Zfa* z, ZfaStream* s, void* name, void* mode_p, int, void*, int, int) {
  const char* mode = static_cast<const char*>(mode_p);
  if (name != nullptr) static_cast<char*>(name)[0] = '\0';
  int which = 0;
  FILE* f = std_stream_of(z, &which);
  if (f == nullptr) return ZFA_ERR_INVALID;
  if (s == nullptr || mode == nullptr) return ZFA_ERR_BAD_NAME;
  bool reading = mode[0] == 'r' || mode[0] == 'R';
  if ((which == 0) != reading) return ZFA_ERR_CANT_OPEN;
  return store_handle(s, -1, f);
}

int stdio_close(Zfa*, ZfaStream* s) {
  if (handle_of(s) == nullptr) return ZFA_ERR_BAD_NAME;
  freemem_clear(&s->handle);  // the standard stream itself stays open
  return ZFA_OK;
}

int stdio_access(Zfa* z, int mode, int) {
  int which = 0;
  if (std_stream_of(z, &which) == nullptr) return ZFA_ERR_INVALID;
  if (mode == 2) return which != 0 ? 1 : 0;
  if (mode == 4) return which == 0 ? 1 : 0;
  return 0;
}

int answer_zero(Zfa*) { return 0; }

#define REG(type, slot, fn) zfa_loc_method_register_fn(type, slot, fn)

void register_std_filesystem() {
  if (!zfa_loc_register_setup(ZfaStdFilesystem)) return;
  REG(ZfaStdFilesystem, ZfaDeviceIdx, fs_device_idx);
  REG(ZfaStdFilesystem, ZfaHostIdx, fs_host_idx);
  REG(ZfaStdFilesystem, ZfaPathIdx, fs_path_idx);
  REG(ZfaStdFilesystem, ZfaClaimLocation, fs_claim);
  REG(ZfaStdFilesystem, ZfaGetLocationString, fs_location);
  REG(ZfaStdFilesystem, ZfaGetNeutralLocation, fs_neutral_location);
  REG(ZfaStdFilesystem, ZfaIsFolder, fs_is_folder);
  REG(ZfaStdFilesystem, ZfaMakeParent, fs_make_parent);
  REG(ZfaStdFilesystem, ZfaDbgShowStream, fs_dbg_show);
  REG(ZfaStdFilesystem, ZfaFopen, fs_fopen);
  REG(ZfaStdFilesystem, ZfaCloseFile, fs_close);
  REG(ZfaStdFilesystem, ZfaSetbuf, fs_setbuf);
  REG(ZfaStdFilesystem, ZfaGetFilePosition, fs_get_position);
  REG(ZfaStdFilesystem, ZfaSetFilePosition, fs_set_position);
  REG(ZfaStdFilesystem, ZfaRewindFile, fs_rewind);
  REG(ZfaStdFilesystem, ZfaUnwindFile, fs_unwind);
  REG(ZfaStdFilesystem, ZfaFseek, fs_fseek);
  REG(ZfaStdFilesystem, ZfaFgetc, fs_fgetc);
  REG(ZfaStdFilesystem, ZfaUngetc, fs_ungetc);
  REG(ZfaStdFilesystem, ZfaReadFile, fs_read);
  REG(ZfaStdFilesystem, ZfaFgets, fs_fgets);
  REG(ZfaStdFilesystem, ZfaWriteFile, fs_write);
  REG(ZfaStdFilesystem, ZfaFputs, fs_fputs);
  REG(ZfaStdFilesystem, ZfaFlushFile, fs_flush);
  REG(ZfaStdFilesystem, ZfaMakeDir, fs_make_dir);
  REG(ZfaStdFilesystem, ZfaDirOpen, fs_dir_open);
  REG(ZfaStdFilesystem, ZfaDirReadNext, fs_dir_read_next);
  REG(ZfaStdFilesystem, ZfaDirClose, fs_dir_close);
  REG(ZfaStdFilesystem, ZfaRemoveDir, fs_remove_dir);
  REG(ZfaStdFilesystem, ZfaAccess, fs_access);
  REG(ZfaStdFilesystem, ZfaGetFileSize, fs_get_size);
  REG(ZfaStdFilesystem, ZfaChmod, fs_chmod);
  REG(ZfaStdFilesystem, ZfaDeleteFile, fs_delete);
  REG(ZfaStdFilesystem, ZfaCaseSensitiveLoc, fs_case_sensitive);
  REG(ZfaStdFilesystem, ZfaIsRemoteMounted, fs_is_remote_mounted);
  zfa_loc_register_setup(0);
}

void register_stdio() {
  if (!zfa_loc_register_setup(ZfaStdio)) return;
  REG(ZfaStdio, ZfaClaimLocation, stdio_claim);
  REG(ZfaStdio, ZfaGetLocationString, stdio_location);
  REG(ZfaStdio, ZfaGetNeutralLocation, stdio_location);
  REG(ZfaStdio, ZfaFopen, stdio_fopen);
  REG(ZfaStdio, ZfaCloseFile, stdio_close);
  REG(ZfaStdio, ZfaAccess, stdio_access);
  REG(ZfaStdio, ZfaDirCanOpenSubset, answer_zero);
  REG(ZfaStdio, ZfaIsRemoteMounted, answer_zero);
  REG(ZfaStdio, ZfaLocGetVersioning, answer_zero);
  for (int slot : {ZfaFgetc, ZfaReadFile, ZfaFgets, ZfaWriteFile, ZfaFputs, ZfaCopyThruCookie, ZfaFlushFile})
    zfa_loc_type_inherit_methods(ZfaStdFilesystem, slot);
  zfa_loc_register_setup(0);
}

#undef REG

}  // namespace

int zfafs_location_string(Zfa* z, char* buffer, int* length, int size, int mask, bool neutral) {
  std::string host = (mask & ZFA_NM_HOST) ? comp_str(z, ZFA_LOC1) : std::string();
  std::string device = (mask & ZFA_NM_DEVICE) ? comp_str(z, ZFA_LOC2) : std::string();
  std::string path = (mask & ZFA_NM_PATH) ? comp_str(z, ZFA_LOC3) : std::string();
  std::string out;
  if (!neutral) {
    if (!host.empty()) out += device.empty() ? host + ":" : "\\\\" + host + "\\";
    if (device == "/") {
      out += "zfafs:drives";
      path.clear();
    } else if (!device.empty()) {
      out += device + (host.empty() ? ":" : "$");
    }
    if (zfa_windows_style()) {
      bool first = true;
      for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '/') {
          out += path[i];
          continue;
        }
        if (i > 0 && path[i - 1] == '/' && i != 1) continue;
        out += (first && !host.empty() && device.empty()) ? '/' : '\\';
        first = false;
      }
    } else {
      out += path;
    }
  } else {
    if (!host.empty()) out += "/////" + host;
    if (device == "/") {
      out += "zfafs:drives";
    } else {
      if (!device.empty()) out += "///" + device;
      if (!path.empty() && path != "/") {
        out += path;
        if (out.back() != '/') out += '/';
      } else if (path == "/") {
        out += "/";
      } else if (!host.empty() || !device.empty()) {
        out += "|";
      }
    }
  }
  if (*length + static_cast<int>(out.size()) >= size) return ZFA_ERR_NO_LOCATION;
  std::memcpy(buffer + *length, out.c_str(), out.size() + 1);
  *length += static_cast<int>(out.size());
  return ZFA_OK;
}

int zfafs_is_drive_relative(Zfa* z) {
  if (!zfa_valid(z) || z->location_type != ZfaStdFilesystem || comp_len(z, ZFA_LOC2) == 0) return 0;
  if (z->name[z->components[ZFA_LOC2].start] == '/') return 0;
  return comp_len(z, ZFA_LOC3) == 0 || z->name[z->components[ZFA_LOC3].start] != '/' ? 1 : 0;
}

void zfa_register_builtin_location_types() {
  register_std_filesystem();
  register_stdio();
}
