// File-name services over file objects (see fileaccess/zelfname.h).
#include "fileaccess/zelfname.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/btkevent.h"
#include "baselib/thr.h"
#include "coreservices/dbg.h"
#include "coreservices/objtypes.h"
#include "coreservices/runmode.h"
#include "ctwcfun/fmt.h"
#include "fileaccess/zfadircache.h"
#include "fileaccess/zfaglob.h"
#include "fileaccess/zfaloc.h"
#include "fileaccess/zfaname.h"
#include "fileaccess/zfautil.h"
#include "fileaccess/zfavers.h"
#include "rtlcore/wrappers.h"
#include "rtlcore/xar.h"
#include "zel_wide.h"

using namespace zel_wide;

namespace {

// Frees a file object at the end of a scope.
struct Owned {
  Zfa* z = nullptr;
  explicit Owned(Zfa* p) : z(p) {}
  ~Owned() { zfa_free_zel_file(&z); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
};

// The version changes below must not lose the exact-case mark that the
// any-case test relies on.
void set_version_keep_case(Zfa* z, int version) {
  uint32_t exact = z->flags & ZFA_F_EXACT_CASE;
  zfa_set_version(z, version);
  z->flags |= exact;
}

int parse_low(const char* origin, const WCHAR* name, WCHAR* dir, int dir_size, WCHAR* instance,
              int instance_size, WCHAR* generic, int generic_size, WCHAR* ext, int ext_size,
              WCHAR* version, int version_size, bool split, int name_max) {
  for (WCHAR* out : {dir, instance, generic, ext, version})
    if (out != nullptr) out[0] = 0;
  if (name == nullptr) {
    dbg_err_crash(origin, "couldn't parse");
    return ZEL_FNAME_BAD;
  }
  if (!name_has_special_chars(name)) {
    // A plain name is never parsed; one too long for its buffer is refused
    // rather than written past it.
    if (!put(generic, generic_size, name)) {
      dbg_info_msg(origin, "name too long");
      return ZEL_FNAME_BAD;
    }
    return 0;
  }
  char native[ZFA_NAME_SIZE], ndir[ZFA_NAME_SIZE], nname[ZFA_NAME_SIZE], next[ZFA_NAME_SIZE], nrev[ZFA_NAME_SIZE];
  int ver = 0;
  if (!to_native(name, native) ||
      zfa_parse_filename_tail(native, ndir, nname, next, nrev, &ver, nullptr, nullptr) != ZFA_OK) {
    dbg_err_crash(origin, "couldn't parse");
    return ZEL_FNAME_BAD;
  }
  WCHAR wdir[ZFA_NAME_SIZE], wname[ZFA_NAME_SIZE], wext[ZFA_NAME_SIZE];
  if (!to_wide(ndir, wdir) || !to_wide(nname, wname) || !to_wide(next, wext)) {
    dbg_err_crash(origin, "couldn't parse");
    return ZEL_FNAME_BAD;
  }
  u16 base = wname;
  if (static_cast<int>(base.size()) > name_max) {
    dbg_info_msg(origin, "name too long");
    return ZEL_FNAME_BAD;
  }
  if (!put(dir, dir_size, wdir) || !put(ext, ext_size, wext) ||
      !put(version, version_size, ver != 0 ? number(ver) : u16())) {
    dbg_info_msg(origin, "name too long");
    return ZEL_FNAME_BAD;
  }
  const char* origin_split = "generic_parse_filename_buffers";
  size_t lt = base.rfind(u'<');
  if (split && !base.empty() && base.back() == u'>' && lt != u16::npos && base.size() - 1 - lt <= 32) {
    if (!put(instance, instance_size, base.substr(0, lt))) {
      dbg_err_crash(origin_split, "instance name too long");
      return ZEL_FNAME_BAD;
    }
    if (!put(generic, generic_size, base.substr(lt + 1, base.size() - lt - 2))) {
      dbg_err_crash(origin_split, "generic name too long");
      return ZEL_FNAME_BAD;
    }
    return 0;
  }
  if (!put(generic, generic_size, base)) {
    dbg_err_crash(split ? origin_split : origin, "name generic too long");
    return ZEL_FNAME_BAD;
  }
  return 0;
}

char delimiter() { return zfa_path_style() == btkPathStyle::windows ? '\\' : '/'; }

// Every version of the file that z names, from its directory's listing:
// the exact-case ones, and on a location that ignores case the others too.
// The unversioned file counts as 0.
void list_versions(Zfa* z, std::vector<int>& out) {
  char dir[ZFA_NAME_SIZE] = "", file[ZFA_NAME_SIZE] = "";
  if (zfa_get_dir_name(z, dir) != ZFA_OK) return;
  if (zfa_get_full_name_low(z, file, 0, ZFA_NM_NAME | ZFA_NM_EXT) != ZFA_OK || file[0] == '\0') return;
  std::string pattern = dir[0] != '\0' ? dir : std::string(".") + delimiter();
  if (!pattern.empty() && pattern.back() != '/' && pattern.back() != '\\') pattern += delimiter();
  pattern += "*";
  bool case_sensitive = zfa_loc_case_sensitive(z) != 0;
  size_t flen = std::strlen(file);
  btk_finddata_t data{};
  intptr_t handle = btk_findfirst(pattern.c_str(), &data);
  if (handle == -1) return;
  do {
    bool same = std::strncmp(data.name, file, flen) == 0;
    if (!same && (case_sensitive || btk_strnicmp(data.name, file, flen) != 0)) continue;
    const char* rest = data.name + flen;
    int version = -1;
    if (*rest == '\0') version = 0;
    else if (*rest == '.' && rest[1] >= '0' && rest[1] <= '9') version = zfa_parse_version_number(rest + 1);
    if (version == 0 && *rest != '\0') version = -1;
    if (version >= 0) out.push_back(version);
  } while (btk_findnext(handle, &data) == 0);
  btk_findclose(handle);
}

// Sorted version list of a name with the unversioned file as 1.
std::vector<int> sorted_versions(const WCHAR* name) {
  std::vector<int> versions;
  Owned z(zfa_new_from_wname(name));
  if (z.z == nullptr) return versions;
  list_versions(z.z, versions);
  for (int& v : versions)
    if (v == 0) v = 1;
  std::sort(versions.begin(), versions.end());
  versions.erase(std::unique(versions.begin(), versions.end()), versions.end());
  return versions;
}

// Opens a run-time stream; a file opened for writing changes its
// directory, so the directory cache forgets that directory.
FILE* stream_open(const char* path, const char* mode) {
  FILE* stream = btk_fopen(path, mode);
  if (stream != nullptr && std::strpbrk(mode, "wa+") != nullptr) zfa_dir_cache_invalidate_path(path);
  return stream;
}

void ascii_upper(char* text) {
  for (; *text != '\0'; ++text)
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 32);
}

thr_handle g_temp_mutex = nullptr;
btk_once g_temp_once{};

}  // namespace

// ---- parsing ----------------------------------------------------------------

int generic_parse_filename_buffer(const WCHAR* name, WCHAR* dir, int dir_size, WCHAR* instance,
                                  int instance_size, WCHAR* generic, int generic_size, WCHAR* ext,
                                  int ext_size, WCHAR* version, int version_size) {
  return parse_low("generic_parse_filename_buffer", name, dir, dir_size, instance, instance_size,
                   generic, generic_size, ext, ext_size, version, version_size, true,
                   generic_size - 1);
}

int generic_parse_filename(const WCHAR* name, WCHAR* dir, WCHAR* instance, WCHAR* generic,
                           WCHAR* ext, WCHAR* version) {
  return generic_parse_filename_buffer(name, dir, 260, instance, 32, generic, 81, ext, 260, version, 32);
}

int parse_filename_buffer(const WCHAR* name, WCHAR* dir, WCHAR* base, WCHAR* ext, WCHAR* version) {
  return parse_low("parse_filename_buffer", name, dir, 260, nullptr, 0, base, 81, ext, 260, version,
                   32, false, 80);
}

// ---- building ---------------------------------------------------------------

int zel_file_name_with_ext(const WCHAR* name, const WCHAR* ext, WCHAR* out) {
  if (name == nullptr || out == nullptr) return ZEL_FNAME_NULL_ARG;
  out[0] = 0;
  Owned z(zfa_new_from_wname(name));
  if (z.z == nullptr) return ZFA_ERR_INVALID;
  if (!empty(ext) && zfa_put_ext_wide(z.z, ext) != ZFA_OK) return ZEL_FNAME_BAD;
  zfa_set_version(z.z, 0);
  if (zfa_get_full_name_wide(z.z, out) != ZFA_OK || out[0] == 0) return ZEL_FNAME_BAD;
  return 0;
}

int zel_join_path(const WCHAR* dir, int location_flags, const WCHAR* name, const WCHAR* ext,
                  int version, WCHAR* out) {
  if (out == nullptr) return 0;
  u16 file = str(name);  // name may be out itself
  u16 wdir = str(dir);
  u16 tail = file;
  if (!empty(ext)) tail += u"." + u16(ext);
  if (wdir.size() + tail.size() > 259) return 0;
  u16 result;
  if (wdir.empty() || ends_with_delim(wdir)) {
    result = wdir;
  } else {
    // Handing the directory to a file object gives its location string,
    // which ends in the location's own delimiter.
    Zfa* z = nullptr;
    WCHAR location[ZFA_NAME_SIZE] = {0};
    bool ok = zfa_alloc_zel_file(&z) == ZFA_OK;
    u16 claimed = wdir + static_cast<WCHAR>(delimiter());
    ok = ok && zfa_put_location_wide(z, claimed.c_str(), location_flags) == ZFA_OK &&
         zfa_get_location_string_wide(z, location, nullptr) == ZFA_OK;
    zfa_free_zel_file(&z);
    if (!ok) {
      out[0] = 0;
      return 0;
    }
    result = location;
  }
  result += tail;
  if (result.size() > 259) {
    out[0] = 0;
    return 0;
  }
  if (version != 0) {
    u16 suffix = u"." + number(version);
    if (result.size() + suffix.size() < static_cast<size_t>(ZFA_NAME_SIZE)) result += suffix;
  }
  put(out, ZFA_NAME_SIZE, result);
  return 1;
}

int zel_cat_full_path_name(const WCHAR* host, const WCHAR* drive, const WCHAR* dir,
                           const WCHAR* name, int version, WCHAR* out) {
  const char* fn = "zel_cat_full_path_name";
  if (out == nullptr) return 0;
  if (empty(host) && empty(drive)) return zel_join_path(dir, -1, name, nullptr, version, out);
  dbg_order_debug_msg(fn, "called with non-NULL device or host");
  if (len(host) + len(drive) + len(dir) + len(name) >= ZFA_NAME_SIZE) return 0;
  u16 wdir = str(dir), file = str(name), result;
  // The host and drive form is the windows style's; this platform has no
  // current drive to fill in a missing one.
  if (empty(drive)) return 0;
  if (wdir.empty()) wdir = u"\\";
  else if (wdir[0] != u'\\') wdir = u"\\" + wdir;
  u16 joint = wdir.back() == u'\\' ? u"" : u"\\";
  if (!empty(host)) result = u"\\\\" + u16(host) + u"\\" + u16(drive) + u"$" + wdir + joint + file;
  else result = u16(drive) + u":" + wdir + joint + file;
  if (result.size() >= static_cast<size_t>(ZFA_NAME_SIZE)) return 0;
  if (version > 0) {
    u16 suffix = u"." + number(version);
    if (result.size() + suffix.size() < static_cast<size_t>(ZFA_NAME_SIZE)) result += suffix;
  }
  put(out, ZFA_NAME_SIZE, result);
  return 1;
}

int zel_cat_full_path_name_ext(const WCHAR* host, const WCHAR* drive, const WCHAR* dir,
                               const WCHAR* name, const WCHAR* ext, int version, WCHAR* out) {
  if (empty(host) && empty(drive)) return zel_join_path(dir, -1, name, ext, version, out);
  u16 file = str(name);
  if (!empty(ext)) file += u"." + u16(ext);
  if (file.size() >= static_cast<size_t>(ZFA_NAME_SIZE)) return 0;
  return zel_cat_full_path_name(host, drive, dir, file.c_str(), version, out);
}

FILE* zel_fopen_wide(const WCHAR* name, const char* mode) {
  if (name == nullptr || mode == nullptr) return nullptr;
  char native[ZFA_NAME_SIZE];
  if (std::strcmp(mode, "r") == 0) {
    WCHAR found[ZFA_NAME_SIZE];
    if (!zel_find_file_any_case(name, found) || !to_native(found, native)) return nullptr;
    return stream_open(native, mode);
  }
  char whole[ZFA_NAME_SIZE], dir[ZFA_NAME_SIZE], file[ZFA_NAME_SIZE], ext[ZFA_NAME_SIZE], revision[ZFA_NAME_SIZE];
  int version = 0;
  if (!to_native(name, whole) ||
      zfa_parse_filename_tail(whole, dir, file, ext, revision, &version, nullptr, nullptr) != ZFA_OK)
    return nullptr;
  zfa_fold_name(file);
  zfa_fold_name(ext);
  std::string path = std::string(dir) + file;
  if (ext[0] != '\0') {
    path += std::string(".") + ext;
    if (version != 0) path += "." + std::to_string(version);
  }
  if (path.size() >= static_cast<size_t>(ZFA_NAME_SIZE)) return nullptr;
  return stream_open(path.c_str(), mode);
}

// ---- versions ---------------------------------------------------------------

int zel_get_all_versions(const WCHAR* name, int16_t** list) {
  if (list != nullptr) *list = nullptr;
  if (run_mode_is(9998)) fmt_print("zel_get_all_versions(%ws)\n", name != nullptr ? name : u"");
  if (name == nullptr || list == nullptr) return 0;
  std::vector<int> versions = sorted_versions(name);
  for (int v : versions) {
    int16_t value = static_cast<int16_t>(v);
    if (xar_alloc_or_append(list, 1, sizeof value, 10, &value) == nullptr) break;
  }
  return *list == nullptr ? 0 : xar_count(list);
}

int zel_get_highest_version_low(const WCHAR* name, Zfa* file, int type, int unversioned_as_1) {
  if (run_mode_is(9998)) fmt_print("zel_get_highest_version_low(%ws)\n", name != nullptr ? name : u"");
  Zfa* made = nullptr;
  Zfa* z = file;
  if (z == nullptr) {
    if (name == nullptr) return 0;
    made = zfa_new_from_wname(name);
    z = made;
    // A name without extension takes the extension of a table type.
    if (z != nullptr && type >= 0 && search_by_type(type)->type == type &&
        zfa_component_length(z, ZFA_EXT) == 0)
      zfa_put_obj_type(z, type);
  }
  int answer = 0;
  int highest = 0;
  if (z != nullptr && zfa_loc_keeps_versions(z) && zfa_version_for_open(z, 1, &highest) == ZFA_OK) {
    if (highest > 0) answer = highest;
    else answer = (unversioned_as_1 && zel_unversioned_as_1()) ? 1 : 0;
  }
  zfa_free_zel_file(&made);
  return answer;
}

int zel_get_highest_version(const WCHAR* name) { return zel_get_highest_version_low(name, nullptr, -2, 1); }

int zel_next_version_name(WCHAR* name) {
  if (name == nullptr) return -1;
  u16 base(name, static_cast<size_t>(version_suffix_pos(name)));
  int next = zel_get_highest_version(base.c_str()) + 1;
  u16 result = base + u"." + number(next);
  if (result.size() >= static_cast<size_t>(ZFA_NAME_SIZE)) return -1;
  put(name, ZFA_NAME_SIZE, result);
  return next;
}

int zel_name_with_version(const WCHAR* name, WCHAR* out, int flags, Zfa* file,
                          const WCHAR* type_name) {
  if (empty(name) || out == nullptr) return -1;
  u16 base = name;
  int version = 0;
  size_t dot = base.rfind(u'.');
  size_t sep = base.find_last_of(u"\\/");
  if (dot != u16::npos && (sep == u16::npos || dot > sep) && dot + 1 < base.size()) {
    u16 rest = base.substr(dot + 1);
    size_t digits = rest[0] == u'-' ? 1 : 0;
    bool numeric = digits < rest.size();
    for (size_t i = digits; i < rest.size(); ++i) numeric = numeric && rest[i] >= u'0' && rest[i] <= u'9';
    if (numeric && rest.size() <= 6) {
      version = std::stoi(std::string(rest.begin(), rest.end()));
      base.resize(dot);
    }
  }
  if (!put(out, ZFA_NAME_SIZE, base)) return -1;
  auto with = [&](int v) -> int {
    u16 result = base + u"." + number(v);
    return put(out, ZFA_NAME_SIZE, result) ? v : -1;
  };
  if (!(flags & 0x1) && version != 0) {
    if (version > 0) {
      u16 candidate = base + u"." + number(version);
      if (zel_check_file(candidate.c_str(), 0) == 0) return with(version);
      if (version == 1 && zel_check_file(base.c_str(), 0) == 0) return with(version);
      return -1;
    }
    std::vector<int> versions = sorted_versions(base.c_str());
    int position = version + static_cast<int>(versions.size());
    if (position < 1) return -1;
    return with(versions[static_cast<size_t>(position - 1)]);
  }
  int uv1 = (flags & 0x2) ? 0 : 1;
  int type = obj_type_from_name(type_name != nullptr ? type_name : base.c_str());
  int highest;
  if (type == -1 || type == -2) {
    highest = zel_get_highest_version_low(base.c_str(), nullptr, -2, uv1);
  } else {
    u16 asked = type_name != nullptr ? u16(type_name) : base;
    if (type_name != nullptr && !obj_type_not_versioned(type)) asked = lower(asked);
    highest = zel_get_highest_version_low(asked.c_str(), file, type, uv1);
  }
  if (highest <= 0) return -1;
  return with(highest);
}

int zel_name_with_version_simple(const WCHAR* name, WCHAR* out, int flags) {
  return zel_name_with_version(name, out, flags, nullptr, nullptr);
}

int version_of_file_name(const WCHAR* name, WCHAR* buffer, int flags) {
  if (empty(name)) return -1;
  u16 base = name;
  int version = 0;
  const size_t sep = base.find_last_of(u"\\/");
  const size_t dot = base.rfind(u'.');
  if (dot != u16::npos && (sep == u16::npos || dot > sep) && dot + 1 < base.size()) {
    bool numeric = base.size() - dot - 1 <= 6;
    for (size_t i = dot + 1; i < base.size(); ++i) numeric = numeric && base[i] >= u'0' && base[i] <= u'9';
    if (numeric) {
      version = std::stoi(std::string(base.begin() + static_cast<std::ptrdiff_t>(dot) + 1, base.end()));
      base.resize(dot);
    }
  }
  // A name must remain once the directory and the version are taken off.
  if (base.empty() || (sep != u16::npos && sep + 1 >= base.size())) return -1;
  if (buffer != nullptr && !put(buffer, ZFA_NAME_SIZE, base)) return -1;
  if ((flags & 0x1) == 0) return version;
  const int highest = zel_get_highest_version_low(base.c_str(), nullptr, -2, 1);
  return highest < 0 ? -1 : highest;
}

// ---- existence --------------------------------------------------------------

int zel_file_exists(Zfa* file) {
  if (file == nullptr || file->magic != ZFA_MAGIC) return 0;
  if (zfa_access(file, 0) > 0) return 1;
  if (file->version != 1) return 0;
  set_version_keep_case(file, 0);
  if (zfa_access(file, 0) > 0) return 1;
  set_version_keep_case(file, 1);
  return 0;
}

int zel_file_exists_any_case(Zfa* file) {
  if (zel_file_exists(file)) return 1;
  if (file == nullptr || file->magic != ZFA_MAGIC || !zfa_loc_case_sensitive(file)) return 0;
  char name[ZFA_NAME_SIZE] = "", ext[ZFA_NAME_SIZE] = "";
  zfa_get_component(file, ZFA_NAME, name, 0, ZFA_NAME_SIZE);
  zfa_get_component(file, ZFA_EXT, ext, 0, ZFA_NAME_SIZE);
  uint32_t flags = file->flags;
  char lname[ZFA_NAME_SIZE], uname[ZFA_NAME_SIZE], lext[ZFA_NAME_SIZE], uext[ZFA_NAME_SIZE];
  std::strcpy(lname, name);
  zfa_fold_name(lname);
  std::strcpy(uname, name);
  ascii_upper(uname);
  std::strcpy(lext, ext);
  zfa_fold_name(lext);
  std::strcpy(uext, ext);
  ascii_upper(uext);
  const char* tries[4][2] = {{lname, lext}, {uname, uext}, {lname, uext}, {uname, lext}};
  for (auto& t : tries) {
    zfa_put_component(file, ZFA_NAME, t[0], -1, 0);
    zfa_put_component(file, ZFA_EXT, t[1], -1, 0);
    file->flags |= ZFA_F_EXACT_CASE;  // try the letters as written
    if (zel_file_exists(file)) return 1;
  }
  zfa_put_component(file, ZFA_NAME, name, -1, 0);
  zfa_put_component(file, ZFA_EXT, ext, -1, 0);
  file->flags = flags;
  return 0;
}

int zel_find_file_any_case(const WCHAR* name, WCHAR* out) {
  if (out != nullptr) out[0] = 0;
  Owned z(zfa_new_from_wname(name));
  if (z.z == nullptr) return 0;
  if (!zel_file_exists_any_case(z.z)) return 0;
  if (out == nullptr) return 1;
  return zfa_get_full_name_wide(z.z, out) == ZFA_OK ? 1 : 0;
}

int zel_check_file(const WCHAR* path, int mode) {
  if (path == nullptr) return -1;
  char native[ZFA_NAME_SIZE];
  btk_stat_t data{};
  if (mode == 0 && to_native(path, native) && btk_stat(native, &data) == 0) return 0;
  Owned z(zfa_new_from_wname(path));
  if (z.z == nullptr || !zel_file_exists_any_case(z.z)) return -1;
  if (mode != 0) return zfa_access(z.z, mode) > 0 ? 0 : -1;
  return 0;
}

// ---- other ------------------------------------------------------------------

int zel_unique_temp_name(const char* dir, const char* prefix, const char* suffix, char* out) {
  if (out == nullptr) return 0;
  out[0] = '\0';
  thr_call_once(&g_temp_once, &g_temp_mutex, thr_mutex_holder_init, nullptr);
  thr_mutex_lock(g_temp_mutex);
  std::string saved_tmp;
  bool moved_tmp = false;
  const char* tmp = btk_getenv("TMP");
  if (dir != nullptr && tmp != nullptr) {
    saved_tmp = tmp;
    moved_tmp = btk_putenv(("TMP=" + std::string(dir)).c_str()) == 0;
  }
  size_t prefix_len = prefix != nullptr ? std::strlen(prefix) : 0;
  int taken = 0;
  for (int attempt = 0; attempt < 1024 && !taken; ++attempt) {
    char* made = btk_tempnam(dir, prefix);
    if (made == nullptr) break;
    std::string name = made;
    std::free(made);
    size_t last = name.find_last_of("/\\");
    size_t start = (last == std::string::npos ? 0 : last + 1);
    if (name.compare(start, prefix_len, prefix != nullptr ? prefix : "") == 0) start += prefix_len;
    bool replaced = false;
    if (prefix_len == 0 && start < name.size() && name[start] == '-') name[start] = '_';
    for (size_t i = start; i < name.size(); ++i) {
      char& c = name[i];
      if (!zfa_is_name_char(c)) {
        c = '_';
        replaced = true;
      } else if (c >= 'A' && c <= 'Z') {
        c = static_cast<char>(c + 32);
      }
    }
    if (suffix != nullptr) name += suffix;
    if (name.size() >= static_cast<size_t>(ZFA_NAME_SIZE)) continue;
    btk_stat_t data{};
    bool exists = btk_stat(name.c_str(), &data) == 0;
    if ((suffix != nullptr && !exists) || (suffix == nullptr && (!replaced || !exists))) {
      std::memcpy(out, name.c_str(), name.size() + 1);
      taken = 1;
    }
  }
  if (moved_tmp) btk_putenv(("TMP=" + saved_tmp).c_str());
  thr_mutex_unlock(g_temp_mutex);
  return taken;
}

int obj_type_from_name(const WCHAR* name) {
  if (name == nullptr) return -2;
  u16 text = name;
  size_t dot = text.find(u'.');
  if (dot == u16::npos || text.find(u'.', dot + 1) != u16::npos) return -2;
  u16 before = text.substr(0, dot);
  if (zfa_name_has_bad_char(before.c_str(), 1)) return -2;
  return obj_type_from_wext(text.c_str() + dot + 1);
}
