// Object types and versions of a Zfa, as far as names and opening need
// them: the type from the extension, directory objects, the clean-up of
// versions a location does not keep and the version to open.
#include <cstring>
#include <string>

#include "coreservices/dbg.h"
#include "coreservices/objtypes.h"
#include "fileaccess/zfaglob.h"
#include "fileaccess/zfaloc.h"
#include "fileaccess/zfaname.h"
#include "fileaccess/zfautil.h"
#include "fileaccess/zfavers.h"
#include "rtlcore/wrappers.h"
#include "zfa_internal.h"

namespace {

bool g_version_check = true;

int versioning(Zfa* z) { return zfaloc_call_F(z, ZfaLocGetVersioning); }

// Highest version of name.ext in the object's directory: -1 when no entry
// exists, 0 when only the unversioned file does. Case-sensitive matches
// win; case-insensitive ones count only on a case-insensitive location.
int scan_versions(Zfa* z, int* out) {
  char dir[ZFA_NAME_SIZE];
  if (zfa_get_file_name(z, ZFA_NM_DEVICE | ZFA_NM_PATH, dir) != ZFA_OK) return ZFA_ERR_NOT_PERMITTED;
  char file[ZFA_NAME_SIZE];
  if (zfa_get_full_name_low(z, file, 0, ZFA_NM_NAME | ZFA_NM_EXT) != ZFA_OK) return ZFA_ERR_NOT_PERMITTED;
  std::string pattern = dir;
  if (pattern.empty()) pattern = zfa_windows_style() ? ".\\" : "./";
  pattern += "*";
  btk_finddata_t data{};
  intptr_t handle = btk_findfirst(pattern.c_str(), &data);
  int exact = -1, inexact = -1;
  size_t flen = std::strlen(file);
  bool case_sensitive = zfaloc_call_F(z, ZfaCaseSensitiveLoc) != 0;
  if (handle != -1) {
    do {
      bool same = std::strncmp(data.name, file, flen) == 0;
      bool similar = same || btk_strnicmp(data.name, file, flen) == 0;
      if (!similar) continue;
      const char* rest = data.name + flen;
      int version = -1;
      if (*rest == '\0') version = 0;
      else if (*rest == '.') {
        int v = zfa_parse_version_number(rest + 1);
        version = v > 0 ? v : -1;
      }
      if (version < 0) continue;
      if (same) exact = version > exact ? version : exact;
      else inexact = version > inexact ? version : inexact;
    } while (btk_findnext(handle, &data) == 0);
    btk_findclose(handle);
  }
  *out = (!case_sensitive && inexact > exact) ? inexact : exact;
  return ZFA_OK;
}

// The location of a parent: a directory object without revision or
// version, with the directory extension.
void finish_parent(Zfa* z) {
  zfa_put_component(z, ZFA_ITER, "", 0, 0);
  z->version = 0;
  z->obj_type = ZFA_TYPE_DIR;
  zfa_put_component(z, ZFA_EXT, obj_type_extension(ZFA_TYPE_DIR), -1, 0);
}

// One level up from an absolute object, into out.
int parent_into(Zfa* work, Zfa* out, bool may_use_cur_dir) {
  zfa_make_absolute(work);
  if (!zfa_is_dir_object(work)) {
    zfa_put_component(work, ZFA_NAME, "", 0, 0);
    zfa_put_component(work, ZFA_EXT, "", 0, 0);
    finish_parent(work);
    return zfa_copy(work, out);
  }
  zfa_make_directory(work);  // a name component becomes the last path element
  const std::string path = comp_str(work, ZFA_LOC3);
  if (path.empty() || path == "/") {
    if (zfaloc_call_FF(work, ZfaMakeParent, out) == ZFA_OK) {
      finish_parent(out);
      return ZFA_OK;
    }
    Zfa* cur = path.empty() && work->location_type == ZfaStdFilesystem && may_use_cur_dir ? zfa_cur_dir() : nullptr;
    if (cur == nullptr || zfa_copy(cur, work) != ZFA_OK) return ZFA_ERR_NOT_USABLE;
    return parent_into(work, out, false);
  }
  std::string text = path;
  text.pop_back();
  const size_t cut = text.rfind('/');
  if (cut == std::string::npos) return ZFA_ERR_NOT_USABLE;
  int status = zfa_put_path(work, text.substr(0, cut + 1).c_str());
  if (status != ZFA_OK) return status;
  finish_parent(work);
  return zfa_copy(work, out);
}

// A host names this computer when it is empty or this computer's name.
bool host_is_here(const std::string& host) {
  if (host.empty()) return true;
  char own[256] = "";
  return btk_gethostname(own, sizeof own) == 0 && btk_stricmp(own, host.c_str()) == 0;
}

bool same_text(const std::string& a, const std::string& b, bool sensitive) {
  return sensitive ? a == b : btk_stricmp(a.c_str(), b.c_str()) == 0;
}

// A missing device counts as the current directory's.
std::string device_or_current(Zfa* z) {
  if (comp_len(z, ZFA_LOC2) > 0) return comp_str(z, ZFA_LOC2);
  Zfa* cur = zfa_cur_dir();
  return zfa_valid(cur) && cur->location_type == z->location_type ? comp_str(cur, ZFA_LOC2) : std::string();
}

}  // namespace

bool zfa_version_check_on() { return g_version_check; }
void zfa_set_version_check(bool on) { g_version_check = on; }

int zfa_loc_keeps_versions(Zfa* z) {
  int v = versioning(z);
  return v == -1 || (v & ZFA_LOC_NUMERIC_VERSIONS) ? 1 : 0;
}

int zfa_loc_keeps_revisions(Zfa* z) {
  int v = versioning(z);
  return v != -1 && (v & ZFA_LOC_REVISIONS) ? 1 : 0;
}

int zfa_set_version(Zfa* z, int version) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  z->version = static_cast<int16_t>(version);
  z->flags &= ~ZFA_F_EXACT_CASE;
  return ZFA_OK;
}

int zfa_clean_up_version(Zfa* z) {
  const char* fn = "zfa_clean_up_version";
  if (!zfa_valid(z)) return 0;
  bool saved = g_version_check;
  g_version_check = false;
  int cleared = 0;
  if (z->version != 0 && !zfa_loc_keeps_versions(z)) {
    zfa_trace(fn, "clearing version %d %s", z->version, z->name);
    z->version = 0;
    cleared = 1;
  }
  if (comp_len(z, ZFA_ITER) > 0 && !zfa_loc_keeps_revisions(z)) {
    char revision[ZFA_NAME_SIZE] = "";
    zfa_get_component(z, ZFA_ITER, revision, 0, ZFA_NAME_SIZE);
    zfa_trace(fn, "clearing version %s %s", revision, z->name);
    zfa_put_component(z, ZFA_ITER, "", 0, 0);
    cleared = 1;
  }
  g_version_check = saved;
  return cleared;
}

int zfa_type_from_extension(Zfa* z, int name_length, int strict) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  int type = ZFA_TYPE_UNKNOWN;
  if (comp_len(z, ZFA_EXT) > 0) {
    char ext[ZFA_NAME_SIZE] = "";
    zfa_get_component(z, ZFA_EXT, ext, 0, ZFA_NAME_SIZE);
    int t = obj_type_from_ext(ext);
    if (t == -2) t = ZFA_TYPE_UNKNOWN;
    bool short_enough = name_length < 32 || name_length < obj_type_name_limit(t);
    bool keep = (z->flags & ZFA_F_INSTANCE) || (short_enough && (!strict || obj_type_keeps_foreign_ext(t)));
    if (keep) type = t == ZFA_TYPE_DIR ? ZFA_TYPE_UNKNOWN : t;
  }
  z->obj_type = type;
  z->flags &= ~ZFA_F_KIND_CHECKED;
  return ZFA_OK;
}

int zfa_make_directory(Zfa* z) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  char file[ZFA_NAME_SIZE] = "";
  zfa_get_full_name_low(z, file, 0, ZFA_NM_NAME | ZFA_NM_EXT | ZFA_NM_VERSION);
  zfa_put_component(z, ZFA_EXT, "", 0, 0);
  zfa_put_component(z, ZFA_NAME, "", 0, 0);
  z->version = 0;
  z->obj_type = ZFA_TYPE_DIR;
  int status = ZFA_OK;
  if (file[0] != '\0') {
    std::string element = std::string(file) + "/";
    char path[ZFA_NAME_SIZE] = "";
    int idx = zfaloc_call_F(z, ZfaPathIdx);
    if (idx >= 0 && idx <= 2) {
      zfa_get_component(z, idx, path, 0, ZFA_NAME_SIZE);
      std::string whole = std::string(path) + element;
      status = whole.size() < static_cast<size_t>(ZFA_NAME_SIZE) ? zfa_put_path(z, whole.c_str())
                                                                 : ZFA_ERR_NO_LOCATION;
    } else {
      status = ZFA_ERR_BAD_NAME;
    }
  }
  zfa_put_component(z, ZFA_EXT, obj_type_extension(ZFA_TYPE_DIR), -1, 0);
  return status;
}

int zfa_put_obj_type(Zfa* z, int type) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  if (z->obj_type == type) return ZFA_OK;
  z->flags &= ~ZFA_F_KIND_CHECKED;
  if (type == ZFA_TYPE_UNKNOWN || (type == ZFA_TYPE_UNDECIDED && z->obj_type == ZFA_TYPE_UNKNOWN)) {
    z->obj_type = type;
    return ZFA_OK;
  }
  if (type == ZFA_TYPE_DIR) return zfa_make_directory(z);
  const char* ext = type == ZFA_TYPE_UNDECIDED ? "" : obj_type_extension(type);
  if (ext[0] == '\0') {
    if (type != ZFA_TYPE_UNDECIDED || z->obj_type != ZFA_TYPE_DIR) return ZFA_ERR_BAD_NAME;
    zfa_put_component(z, ZFA_EXT, "", 0, 0);
    z->obj_type = type;
    return ZFA_OK;
  }
  if (z->obj_type == ZFA_TYPE_DIR && comp_len(z, ZFA_NAME) == 0) {
    char last[ZFA_NAME_SIZE];
    if (zfa_get_name_field(z, last) == ZFA_OK) zfa_put_component(z, ZFA_NAME, last, -1, 0);
  }
  char lower[32];
  std::strncpy(lower, ext, sizeof lower - 1);
  lower[sizeof lower - 1] = '\0';
  zfa_fold_name(lower);
  int status = zfa_put_component(z, ZFA_EXT, lower, -1, 0);
  if (status == ZFA_OK) z->obj_type = type;
  return status;
}

int zfa_version_for_open(Zfa* z, int kind, int* out) {
  char revision[ZFA_NAME_SIZE];
  return zfa_version_and_revision(z, kind, out, revision);
}

int zfa_version_and_revision(Zfa* z, int kind, int* out, char* revision) {
  revision[0] = '\0';
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  if (out == nullptr || kind < 0 || kind > 2) return ZFA_ERR_BAD_NAME;
  if (kind == 0) {
    *out = z->version;
    return ZFA_OK;
  }
  int version = -1;
  int asked = zfaloc_call_FIIPP(z, ZfaGetFileVersion, kind, 0, &version, revision);
  revision[ZFA_NAME_SIZE - 1] = '\0';
  if (asked != ZFA_OK) revision[0] = '\0';
  if (asked != ZFA_OK) {
    int highest = -1;
    int status = scan_versions(z, &highest);
    if (status != ZFA_OK) return status;
    bool keeps = zfa_loc_keeps_versions(z) != 0;
    if (highest < 0) {
      if (kind == 1) return ZFA_ERR_ABSENT;
      version = keeps ? 1 : 0;
    } else if (highest > 0) {
      version = kind == 2 ? highest + 1 : highest;
    } else {
      version = kind == 2 ? (keeps ? 2 : 0) : 0;
      if (!keeps) zfa_trace("zfa_get_file_vers_low", "omitting next version for %s", z->name);
    }
  }
  if (version < 0) return ZFA_ERR_ABSENT;
  *out = version;
  return ZFA_OK;
}

Zfa* zfa_dir_of(Zfa* z) {
  if (!zfa_valid(z)) return nullptr;
  Zfa* dir = zfa_duplicate(z);
  if (dir == nullptr || zfa_is_dir_object(dir)) return dir;
  for (int i : {ZFA_NAME, ZFA_EXT, ZFA_ITER}) zfa_put_component(dir, i, "", 0, 0);
  dir->version = 0;
  dir->obj_type = ZFA_TYPE_DIR;
  return dir;
}

int zfa_parent_dir(Zfa* z, Zfa* out) {
  if (!zfa_valid(z) || !zfa_valid(out)) return ZFA_ERR_INVALID;
  Zfa* work = zfa_duplicate(z);
  if (work == nullptr) return ZFA_ERR_NO_MEMORY;
  const int status = parent_into(work, out, true);
  zfa_free_zel_file(&work);
  return status;
}

int zfa_relative_dir(Zfa* base, Zfa* dir, Zfa* out) {
  if (!zfa_is_dir_object(base) || !zfa_is_dir_object(dir) || !zfa_valid(out) ||
      base->location_type != dir->location_type)
    return ZFA_ERR_INVALID;
  const bool sensitive = zfaloc_call_F(base, ZfaCaseSensitiveLoc) != 0;
  std::string hb = comp_str(base, ZFA_LOC1), hd = comp_str(dir, ZFA_LOC1);
  if (!(host_is_here(hb) && host_is_here(hd)) && !same_text(hb, hd, sensitive)) return ZFA_ERR_FAIL;
  if (!same_text(device_or_current(base), device_or_current(dir), sensitive)) return ZFA_ERR_FAIL;
  Zfa* b = zfa_duplicate(base);
  Zfa* d = zfa_duplicate(dir);
  int status = b != nullptr && d != nullptr ? ZFA_OK : ZFA_ERR_NO_MEMORY;
  std::string rest;
  if (status == ZFA_OK) {
    zfa_make_absolute(b);
    zfa_make_absolute(d);
    zfa_make_directory(b);
    zfa_make_directory(d);
    std::string pb = comp_str(b, ZFA_LOC3), pd = comp_str(d, ZFA_LOC3);
    if (!pb.empty() && pb.back() != '/') pb += '/';
    if (!pd.empty() && pd.back() != '/') pd += '/';
    // Only whole elements: "/a/" is above "/a/b/", not above "/ab/".
    if (pd.size() < pb.size() || !same_text(pd.substr(0, pb.size()), pb, sensitive)) status = ZFA_ERR_FAIL;
    else rest = pd.substr(pb.size());
  }
  if (status == ZFA_OK) status = zfa_copy(d, out);
  if (status == ZFA_OK) {
    for (int i : {ZFA_LOC1, ZFA_LOC2, ZFA_LOC3}) zfa_put_component(out, i, "", 0, 0);
    if (!rest.empty()) status = zfa_put_path(out, rest.c_str());
    finish_parent(out);
  }
  zfa_free_zel_file(&b);
  zfa_free_zel_file(&d);
  return status;
}

int zfa_same_location(Zfa* a, Zfa* b) {
  if (!zfa_valid(a) || !zfa_valid(b) || a->location_type != b->location_type) return 0;
  const bool sensitive = zfaloc_call_F(a, ZfaCaseSensitiveLoc) != 0;
  if (!same_text(comp_str(a, ZFA_LOC3), comp_str(b, ZFA_LOC3), sensitive) ||
      !same_text(comp_str(a, ZFA_LOC2), comp_str(b, ZFA_LOC2), sensitive))
    return 0;
  const std::string ha = comp_str(a, ZFA_LOC1), hb = comp_str(b, ZFA_LOC1);
  if (same_text(ha, hb, sensitive)) return 1;
  const bool local_type = a->location_type == ZfaStdFilesystem || a->location_type == ZfaInSession;
  return local_type && host_is_here(ha) && host_is_here(hb) ? 1 : 0;
}

int zfa_set_version_if_missing(Zfa* z) {
  if (!zfa_valid(z) || !zfa_loc_keeps_revisions(z)) return ZFA_ERR_INVALID;
  if (comp_len(z, ZFA_ITER) > 0) return ZFA_ERR_HAS_REVISION;
  int version = -1;
  char revision[ZFA_NAME_SIZE] = "";
  if (zfaloc_call_FIIPP(z, ZfaGetFileVersion, 1, 0, &version, revision) != ZFA_OK || version < 0)
    return ZFA_ERR_ABSENT;
  revision[ZFA_NAME_SIZE - 1] = '\0';
  if (revision[0] == '\0') {
    zfa_trace("zfa_set_version_if_missing", "no string version");
    return ZFA_OK;
  }
  return zfa_put_component(z, ZFA_ITER, revision, -1, 0);
}
