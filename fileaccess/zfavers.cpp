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
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  if (out == nullptr || kind < 0 || kind > 2) return ZFA_ERR_BAD_NAME;
  if (kind == 0) {
    *out = z->version;
    return ZFA_OK;
  }
  int version = -1;
  int asked = zfaloc_call_FIIPP(z, ZfaGetFileVersion, kind, 0, &version, nullptr);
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
