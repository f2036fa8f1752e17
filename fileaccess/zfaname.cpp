// Name parsing and full names: from a path text to the components of a Zfa
// and back.
#include <cstdlib>
#include <cstring>
#include <string>

#include "coreservices/dbg.h"
#include "coreservices/fname.h"
#include "coreservices/objtypes.h"
#include "fileaccess/zfaglob.h"
#include "fileaccess/zfaio.h"
#include "fileaccess/zfaloc.h"
#include "fileaccess/zfaname.h"
#include "fileaccess/zfautil.h"
#include "fileaccess/zfavers.h"
#include "intl/conv.h"
#include "intl/lang.h"
#include "rtlcore/wrappers.h"
#include "zfa_internal.h"

namespace {

bool is_folded_latin1() {
  // Decided once: single-byte Western code pages fold their accented capitals too.
  static const bool fold = [] {
    if (btk_unicode_enabled()) return false;
    int id = btk_language_id(0);
    return id == 2 || id == 3 || id == 5 || id == 7 || id == 19;
  }();
  return fold;
}

bool known_versioned(int type) {
  return type != ZFA_TYPE_UNKNOWN && type != ZFA_TYPE_UNDECIDED && !obj_type_not_versioned(type);
}

bool too_long(int len, int type) { return len >= 32 && len >= obj_type_name_limit(type); }

bool has_capital(const std::string& s) {
  for (char c : s)
    if (c >= 'A' && c <= 'Z') return true;
  return false;
}

bool instance_form(const std::string& name) {
  size_t lt = name.find('<');
  return lt != std::string::npos && lt > 0 && name.size() > lt + 2 && name.back() == '>';
}

struct TailParts {
  int name_end = 0;
  int ext_begin = 0, ext_end = 0;
  int rev_begin = 0, rev_end = 0;
  int version = 0;
  int obj_type = ZFA_TYPE_UNKNOWN;
  bool instance = false;
};

// Splits a tail (name, extension, version or revision) and decides its type.
void parse_name_ext_vers(const char* tail, int len, int case_check, TailParts* out) {
  int first_pipe = -1, last_pipe = -1;
  for (int i = 0; i < len; ++i) {
    if (tail[i] != '|') continue;
    if (first_pipe < 0) first_pipe = i;
    else dbg_err_crash("parse_name_ext_vers", "not expecting two");
    last_pipe = i;
  }
  int body_end = len;
  bool revision = false;
  if (first_pipe >= 0) {
    body_end = first_pipe;
    if (last_pipe + 1 < len) {
      out->rev_begin = last_pipe + 1;
      out->rev_end = len;
      revision = true;
    }
  }
  // A dot at the very start belongs to the name.
  int last_dot = -1;
  for (int i = 1; i < body_end; ++i)
    if (tail[i] == '.') last_dot = i;
  out->name_end = body_end;
  if (last_dot > 0) {
    int version = revision ? 0 : zfa_parse_version_number(tail + last_dot + 1, body_end - last_dot - 1);
    if (version != 0) {
      out->version = version;
      int prev_dot = -1;
      for (int i = 1; i < last_dot; ++i)
        if (tail[i] == '.') prev_dot = i;
      if (prev_dot > 0) {
        out->ext_begin = prev_dot + 1;
        out->ext_end = last_dot;
        out->name_end = prev_dot;
      } else {
        out->name_end = last_dot;
      }
    } else {
      out->ext_begin = last_dot + 1;
      out->ext_end = body_end;
      out->name_end = last_dot;
    }
  }
  std::string name(tail, static_cast<size_t>(out->name_end));
  std::string ext(tail + out->ext_begin, static_cast<size_t>(out->ext_end - out->ext_begin));
  int t = ext.empty() ? -1 : obj_type_from_ext(ext.c_str());
  int nlen = static_cast<int>(name.size());
  if (ext.empty() || name.empty() || t == -1 || t == -2 || t == ZFA_TYPE_DIR) {
    out->obj_type = ZFA_TYPE_UNKNOWN;
  } else if (obj_type_allows_instance(t) && instance_form(name)) {
    out->obj_type = t;
    out->instance = true;
  } else if (obj_type_keeps_foreign_ext(t)) {
    out->obj_type = too_long(nlen, t) ? ZFA_TYPE_UNKNOWN : t;
  } else if (case_check && !obj_type_not_versioned(t) && (has_capital(name) || has_capital(ext))) {
    out->obj_type = ZFA_TYPE_UNKNOWN;
  } else {
    out->obj_type = too_long(nlen, t) || zfa_name_has_bad_char_narrow(name.c_str()) ? ZFA_TYPE_UNKNOWN : t;
  }
}

// Clears the name and the components; keeps what belongs to an open stream.
void reset_name(Zfa* z) {
  uint32_t keep = z->flags & (ZFA_F_OPEN | ZFA_F_BORROWED_STREAM | ZFA_F_STREAM_LENT |
                              ZFA_F_REMOTE_COUNTED | ZFA_F_SUBSTITUTE);
  ZfaStream* stream = z->stream;
  int32_t encoding = z->encoding;
  int32_t location = z->location_type;
  zfa_release(z);
  zfa_init(z);
  z->flags = keep;
  z->stream = stream;
  z->encoding = encoding;
  z->location_type = location;
}

int set_dir_ext(Zfa* z) {
  return zfa_put_component(z, ZFA_EXT, obj_type_extension(ZFA_TYPE_DIR), -1, 0);
}

// '$NAME' references, each replaced once; false when nothing fits at all.
void expand_env(const char* in, std::string& out) {
  out.clear();
  size_t i = 0;
  while (in[i] != '\0') {
    if (in[i] != '$') {
      out += in[i++];
      continue;
    }
    size_t j = i + 1;
    while (in[j] != '\0' && std::strchr("/\\.]", in[j]) == nullptr) ++j;
    std::string var(in + i + 1, j - i - 1);
    const char* value = var.empty() ? nullptr : btk_getenv(var.c_str());
    if (value == nullptr) {
      out.append(in + i, j - i);
      i = j;
      continue;
    }
    if (out.size() + std::strlen(value) + std::strlen(in + j) >= static_cast<size_t>(ZFA_NAME_SIZE)) return;
    out += value;
    i = j;
  }
}

int location_index(Zfa* z, int slot) { return zfaloc_call_F(z, slot); }

bool has_path_component(Zfa* z) {
  int idx = location_index(z, ZfaPathIdx);
  return idx >= 0 && idx <= 2 && comp_len(z, idx) > 0;
}

int append_text(char* buffer, int* len, const char* text, int n, bool fold) {
  if (*len + n >= ZFA_NAME_SIZE) return ZFA_ERR_BAD_NAME;
  std::memcpy(buffer + *len, text, static_cast<size_t>(n));
  if (fold) zfa_fold_name(buffer + *len, n);
  *len += n;
  buffer[*len] = '\0';
  return ZFA_OK;
}

// Collapses "element/.." pairs of a resolved location; 14 above the start.
int collapse_resolved(std::string& s) {
  for (;;) {
    size_t pos = std::string::npos;
    for (size_t i = 0; i + 2 < s.size(); ++i)
      if (s[i] == '/' && s[i + 1] == '.' && s[i + 2] == '.' && (i + 3 == s.size() || s[i + 3] == '/')) {
        pos = i;
        break;
      }
    if (pos == std::string::npos) return ZFA_OK;
    if (pos == 0) return ZFA_ERR_NOT_USABLE;
    size_t prev = s.rfind('/', pos - 1);
    if (prev == std::string::npos) return ZFA_ERR_NOT_USABLE;
    size_t end = pos + 3 < s.size() ? pos + 4 : pos + 3;
    s.erase(prev + 1, end - prev - 1);
  }
}

int name_to_wide(const char* text, WCHAR* out) {
  int used = 0;
  if (btk_native_to_wide(out, ZFA_NAME_SIZE, &used, text, -1) != 0) {
    out[0] = 0;
    return ZFA_ERR_BAD_NAME;
  }
  return ZFA_OK;
}

int from_wide(const WCHAR* text, char* out) {
  if (text == nullptr) return ZFA_ERR_BAD_NAME;
  int used = 0;
  if (btk_wide_to_native(out, ZFA_NAME_SIZE, &used, text, -1) != 0) return ZFA_ERR_BAD_NAME;
  return ZFA_OK;
}

}  // namespace

bool zfa_is_sep(char c) { return c == '/' || (c == '\\' && zfa_windows_style()); }

void zfa_fold_name(char* text, int len) {
  if (text == nullptr) return;
  if (len < 0) len = static_cast<int>(std::strlen(text));
  bool latin1 = is_folded_latin1();
  for (int i = 0; i < len; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 'A' && c <= 'Z') text[i] = static_cast<char>(c + 0x20);
    else if (latin1 && c >= 0xC0 && c <= 0xDE && c != 0xD7) text[i] = static_cast<char>(c + 0x20);
  }
}

int zfa_parse_version_number(const char* text, int len) {
  if (text == nullptr) return 0;
  if (len < 0) len = static_cast<int>(std::strlen(text));
  int i = 0;
  bool negative = false;
  if (i < len && text[i] == '-') {
    negative = true;
    ++i;
  }
  if (i >= len || text[i] < '1' || text[i] > '9') return 0;
  long value = 0;
  for (; i < len; ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    value = value * 10 + (text[i] - '0');
    if (value > 32768) return 0;
  }
  if (negative) value = -value;
  if (value < -32768 || value > 32767) return 0;
  return static_cast<int>(value);
}

// ---- parsing ----------------------------------------------------------------

int zfa_put_name_parse(char* text, int /*copy*/, int case_check, int dir_mode, Zfa* z, int claim_start) {
  // The text is never cut in place here, so both copy modes behave alike.
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  if (text == nullptr) return ZFA_ERR_BAD_NAME;
  reset_name(z);
  int consumed = 0;
  if (claim_start != 0) {
    int status = zfa_claim_location(text, z, &consumed, claim_start);
    if (status != ZFA_OK) return status;
  }
  const char* rest = text + consumed;
  int len = static_cast<int>(std::strlen(rest));
  if (len == 0) {
    z->obj_type = ZFA_TYPE_DIR;
    return set_dir_ext(z);
  }
  if (dir_mode == 1) {
    z->obj_type = ZFA_TYPE_UNDECIDED;
    return zfa_put_component(z, ZFA_NAME, rest, len, 0);
  }
  TailParts parts;
  parse_name_ext_vers(rest, len, case_check, &parts);
  int status = zfa_put_component(z, ZFA_NAME, rest, parts.name_end, 0);
  if (status == ZFA_OK)
    status = zfa_put_component(z, ZFA_EXT, rest + parts.ext_begin, parts.ext_end - parts.ext_begin, 0);
  if (status == ZFA_OK)
    status = zfa_put_component(z, ZFA_ITER, rest + parts.rev_begin, parts.rev_end - parts.rev_begin, 0);
  if (status != ZFA_OK) return status;
  if (parts.instance) z->flags |= ZFA_F_INSTANCE;
  z->version = static_cast<int16_t>(parts.version);
  z->obj_type = parts.obj_type;
  return ZFA_OK;
}

void zfa_decide_type(Zfa* z, int parsed_type, int dir_mode) {
  std::string name = comp_str(z, ZFA_NAME);
  bool strict = (!name.empty() && name[0] == '.') || zfa_name_has_bad_char_narrow(name.c_str());
  zfa_type_from_extension(z, static_cast<int>(name.size()), strict ? 1 : 0);
  if (parsed_type != ZFA_TYPE_UNDECIDED) z->obj_type = parsed_type;
  if (dir_mode == 0 || zfa_location_accessible(z) != 1) return;
  if (dir_mode == 1 || (dir_mode == -1 && zfaloc_call_F(z, ZfaIsFolder) == 12)) zfa_make_directory(z);
}

int zfa_put_name(Zfa* z, const char* path) { return zfa_put_name_low(z, nullptr, path, -1); }
int zfa_put_name_rel(Zfa* z, Zfa* reference, const char* path) { return zfa_put_name_low(z, reference, path, -1); }

int zfa_put_name_low(Zfa* z, Zfa* reference, const char* path, int dir_mode) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  if (path == nullptr || std::strlen(path) >= static_cast<size_t>(ZFA_NAME_SIZE) || z == zfa_shared_cur_dir())
    return ZFA_ERR_BAD_NAME;
  std::string text;
  expand_env(path, text);
  if (text == "~" || (text.size() >= 2 && text[0] == '~' && (text[1] == '/' || text[1] == '\\'))) {
    Zfa* home = nullptr;
    if (zfa_alloc_zel_file(&home) != ZFA_OK) return ZFA_ERR_BAD_NAME;
    char home_name[ZFA_NAME_SIZE];
    int status = zfa_home_dir(home);
    if (status == ZFA_OK) status = zfa_get_full_name_fold(home, home_name, 0);
    zfa_free_zel_file(&home);
    if (status != ZFA_OK) return ZFA_ERR_BAD_NAME;
    std::string rest = text.size() > 2 ? text.substr(2) : std::string();
    text = home_name;
    if (!text.empty() && !zfa_is_sep(text.back())) text += zfa_separator();
    text += rest;
    if (text.size() >= static_cast<size_t>(ZFA_NAME_SIZE)) return ZFA_ERR_BAD_NAME;
  }
  if (zfa_windows_style() && !text.empty() && zfa_is_sep(text[0]) && (text.size() < 2 || !zfa_is_sep(text[1]))) {
    char buffer[ZFA_NAME_SIZE];
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    if (reference == nullptr || zfa_is_location_type(reference, ZfaStdFilesystem)) {
      Zfa* from = reference != nullptr ? reference : zfa_cur_dir();
      char device[ZFA_PART_SIZE] = "";
      if (zfa_valid(from) && zfa_get_device(from, device) == ZFA_OK && device[0] != '\0' &&
          std::strlen(device) + 1 + text.size() < static_cast<size_t>(ZFA_NAME_SIZE - 1))
        text = std::string(device) + ":" + text;
    }
  }
  char buffer[ZFA_NAME_SIZE];
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  int status = zfa_put_name_parse(buffer, 1, 0, dir_mode, z, -1);
  if (status != ZFA_OK) return status;
  if (zfa_valid(reference) && !zfa_is_absolute(z) && !zfafs_is_drive_relative(z) && has_path_component(reference)) {
    Zfa* dir = reference;
    Zfa* made = nullptr;
    if (!zfa_is_dir_object(reference)) {
      if (zfa_alloc_zel_file(&made) == ZFA_OK) {
        zfa_copy_location(reference, made);
        made->obj_type = ZFA_TYPE_DIR;
        set_dir_ext(made);
      }
      dir = made;
    }
    status = dir != nullptr ? zfa_resolve_against(dir, z) : ZFA_ERR_NO_MEMORY;
    if (made != nullptr) zfa_free_zel_file(&made);
    if (status != ZFA_OK) return status;
  }
  if (z->obj_type == ZFA_TYPE_DIR && comp_len(z, ZFA_NAME) == 0) return ZFA_OK;
  int parsed = z->obj_type;
  z->obj_type = ZFA_TYPE_UNDECIDED;
  zfa_decide_type(z, parsed, dir_mode);
  return ZFA_OK;
}

int zfa_parse_filename_tail(const char* text, char* dir, char* name, char* ext, char* revision, int* version,
                            int* obj_type, int* instance) {
  const char* fn = "zfa_parse_filename_tail";
  if (text == nullptr) return ZFA_ERR_BAD_NAME;
  int len = static_cast<int>(std::strlen(text));
  if (len >= ZFA_NAME_SIZE) return ZFA_ERR_BAD_NAME;
  int last_sep = -1, prev_sep = -1;
  bool pipe = false;
  for (int i = 0; i < len; ++i) {
    char c = text[i];
    if (c == '|') {
      if (pipe) dbg_info_msg(fn, "two pipes?");
      pipe = true;
    } else if (c == '/' || c == ':' || c == '\\') {
      if (pipe && last_sep < 0) {
        dbg_info_msg(fn, "guessing path seperator in version");
        continue;
      }
      if (pipe) dbg_info_msg(fn, "pipe in path? Or needs dm_allow_unusual_revision_chars");
      prev_sep = last_sep;
      last_sep = i;
    }
  }
  auto put = [](char* out, const char* from, int n) {
    if (out == nullptr) return;
    std::memcpy(out, from, static_cast<size_t>(n));
    out[n] = '\0';
  };
  put(dir, text, last_sep + 1);
  if (revision != nullptr) revision[0] = '\0';
  if (ext != nullptr) ext[0] = '\0';
  if (version != nullptr) *version = 0;
  if (instance != nullptr) *instance = 0;
  if (last_sep == len - 1 && prev_sep >= 0) {
    put(name, text + prev_sep + 1, last_sep - prev_sep - 1);
    if (obj_type != nullptr) *obj_type = ZFA_TYPE_DIR;
    return ZFA_OK;
  }
  const char* tail = text + last_sep + 1;
  int tail_len = len - last_sep - 1;
  TailParts parts;
  parse_name_ext_vers(tail, tail_len, 0, &parts);
  put(name, tail, parts.name_end);
  put(ext, tail + parts.ext_begin, parts.ext_end - parts.ext_begin);
  put(revision, tail + parts.rev_begin, parts.rev_end - parts.rev_begin);
  if (version != nullptr) *version = parts.version;
  if (obj_type != nullptr) *obj_type = parts.obj_type;
  if (instance != nullptr) *instance = parts.instance ? 1 : 0;
  return ZFA_OK;
}

// ---- building ---------------------------------------------------------------

int zfa_get_full_name_low(Zfa* z, char* buffer, int fold, int what) {
  const char* fn = "zfa_get_full_name_low";
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  if (buffer == nullptr) return ZFA_ERR_BAD_NAME;
  buffer[0] = '\0';
  int location = what & ZFA_NM_LOCATION;
  if (location != 0 && location != ZFA_NM_LOCATION) {
    dbg_err_crash(fn, "can't split location");
    return ZFA_ERR_BAD_NAME;
  }
  if (zfa_version_check_on() && (z->version > 0 || z->version < -2) && !zfa_loc_keeps_versions(z)) {
    zfa_set_version_check(false);
    dbg_err_crash(fn, "%d on %s", z->version, z->name);
    zfa_set_version_check(true);
  }
  bool folding = fold && !(z->flags & ZFA_F_EXACT_CASE);
  int len = 0;
  if (location) {
    int status = zfaloc_call_FPPS(z, ZfaGetLocationString, buffer, &len, ZFA_NAME_SIZE);
    if (status != ZFA_OK) {
      buffer[0] = '\0';
      return status;
    }
    if (len == 0 && z->obj_type == ZFA_TYPE_DIR) {
      const char* here = zfa_windows_style() ? ".\\" : "./";
      append_text(buffer, &len, here, 2, false);
    }
  }
  int status = ZFA_OK;
  if (what & ZFA_NM_NAME) status = append_text(buffer, &len, comp_ptr(z, ZFA_NAME), comp_len(z, ZFA_NAME), folding);
  if (status == ZFA_OK && (what & ZFA_NM_EXT) && comp_len(z, ZFA_EXT) > 0 && z->obj_type != ZFA_TYPE_DIR) {
    status = append_text(buffer, &len, ".", 1, false);
    if (status == ZFA_OK) status = append_text(buffer, &len, comp_ptr(z, ZFA_EXT), comp_len(z, ZFA_EXT), folding);
  }
  if (status == ZFA_OK && (what & ZFA_NM_REVISION) && comp_len(z, ZFA_ITER) > 0) {
    status = append_text(buffer, &len, "|", 1, false);
    if (status == ZFA_OK) status = append_text(buffer, &len, comp_ptr(z, ZFA_ITER), comp_len(z, ZFA_ITER), false);
    if (status != ZFA_OK) buffer[0] = '\0';
    return status;
  }
  if (status == ZFA_OK && (what & ZFA_NM_VERSION) && z->version != 0) {
    char number[16];
    int n = std::snprintf(number, sizeof number, ".%d", z->version);
    if (append_text(buffer, &len, number, n, false) != ZFA_OK) status = ZFA_ERR_FAIL;
  }
  if (status != ZFA_OK) buffer[0] = '\0';
  return status;
}

int zfa_get_full_name_fold(Zfa* z, char* buffer, int fold) { return zfa_get_full_name_low(z, buffer, fold, ZFA_NM_ALL); }

int zfa_get_full_name(Zfa* z, char* buffer) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  return zfa_get_full_name_low(z, buffer, known_versioned(z->obj_type) ? 1 : 0, ZFA_NM_ALL);
}

int zfa_get_full_name_wide_fold(Zfa* z, WCHAR* buffer, int fold) {
  if (buffer == nullptr) return ZFA_ERR_BAD_NAME;
  buffer[0] = 0;
  char narrow[ZFA_NAME_SIZE];
  int status = zfa_get_full_name_fold(z, narrow, fold);
  if (status != ZFA_OK) return status;
  return name_to_wide(narrow, buffer);
}

int zfa_get_full_name_wide(Zfa* z, WCHAR* buffer) {
  if (buffer == nullptr) return ZFA_ERR_BAD_NAME;
  buffer[0] = 0;
  char narrow[ZFA_NAME_SIZE];
  int status = zfa_get_full_name(z, narrow);
  if (status != ZFA_OK) return status;
  return name_to_wide(narrow, buffer);
}

int zfa_get_file_name_mixed_case(Zfa* z, int what, char* buffer, int fold) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  if (buffer == nullptr) return ZFA_ERR_BAD_NAME;
  int location = what & ZFA_NM_LOCATION;
  if (location == 0 || location == ZFA_NM_LOCATION) {
    if (!(what & ZFA_NM_PATH) && comp_len(z, ZFA_NAME) == 0) return zfa_get_name_field(z, buffer);
    return zfa_get_full_name_low(z, buffer, fold, what);
  }
  if (z->location_type != ZfaStdFilesystem) {
    dbg_err_crash("zfa_get_file_name_mixed_case", "can't split non-standard location %d %s", z->location_type,
                  z->name);
    return ZFA_ERR_BAD_NAME;
  }
  if (!(what & ZFA_NM_PATH) && comp_len(z, ZFA_NAME) == 0) return zfa_get_name_field(z, buffer);
  buffer[0] = '\0';
  int len = 0;
  int status = zfafs_location_string(z, buffer, &len, ZFA_NAME_SIZE, location, false);
  if (status != ZFA_OK) return status;
  char rest[ZFA_NAME_SIZE];
  status = zfa_get_full_name_low(z, rest, fold, what & ~ZFA_NM_LOCATION);
  if (status != ZFA_OK) return status;
  status = append_text(buffer, &len, rest, static_cast<int>(std::strlen(rest)), false);
  if (status != ZFA_OK) buffer[0] = '\0';
  return status;
}

int zfa_get_file_name(Zfa* z, int what, char* buffer) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  return zfa_get_file_name_mixed_case(z, what, buffer, known_versioned(z->obj_type) ? 1 : 0);
}

int zfa_get_file_name_wide(Zfa* z, int what, WCHAR* buffer) {
  if (buffer == nullptr) return ZFA_ERR_BAD_NAME;
  buffer[0] = 0;
  char narrow[ZFA_NAME_SIZE];
  int status = zfa_get_file_name(z, what, narrow);
  return status != ZFA_OK ? status : name_to_wide(narrow, buffer);
}

int zfa_get_dir_name(Zfa* z, char* buffer) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  int what = z->location_type == ZfaStdFilesystem ? ZFA_NM_DEVICE | ZFA_NM_PATH : ZFA_NM_LOCATION;
  return zfa_get_file_name_mixed_case(z, what, buffer, 0);
}

int zfa_get_name_field(Zfa* z, char* buffer) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  if (buffer == nullptr) return ZFA_ERR_BAD_NAME;
  buffer[0] = '\0';
  if (z->obj_type != ZFA_TYPE_DIR || comp_len(z, ZFA_NAME) > 0) return zfa_get_component(z, ZFA_NAME, buffer, 0, ZFA_NAME_SIZE);
  for (int i = ZFA_LOC3; i >= ZFA_LOC1; --i) {
    std::string text = comp_str(z, i);
    while (!text.empty() && zfa_is_sep(text.back())) text.pop_back();
    if (text.empty()) continue;
    size_t cut = text.find_last_of(zfa_windows_style() ? "/\\" : "/");
    std::string last = cut == std::string::npos ? text : text.substr(cut + 1);
    if (last.empty()) continue;
    std::memcpy(buffer, last.c_str(), last.size() + 1);
    return ZFA_OK;
  }
  return ZFA_OK;
}

int zfa_get_ext(Zfa* z, char* buffer) {
  if (!zfa_valid(z) || buffer == nullptr) return ZFA_ERR_INVALID;
  buffer[0] = '\0';
  int len = comp_len(z, ZFA_EXT);
  if (len > 4 && z->obj_type != ZFA_TYPE_UNKNOWN &&
      len > static_cast<int>(std::strlen(obj_type_extension(z->obj_type))))
    return ZFA_ERR_INVALID;
  return zfa_get_component(z, ZFA_EXT, buffer, 0, ZFA_NAME_SIZE);
}

int zfa_get_ext_wide(Zfa* z, WCHAR* buffer) {
  if (buffer == nullptr) return ZFA_ERR_BAD_NAME;
  buffer[0] = 0;
  char narrow[ZFA_NAME_SIZE];
  int status = zfa_get_ext(z, narrow);
  return status != ZFA_OK ? status : name_to_wide(narrow, buffer);
}

static int get_indexed(Zfa* z, int slot, char* buffer) {
  if (!zfa_valid(z) || buffer == nullptr) return ZFA_ERR_INVALID;
  buffer[0] = '\0';
  int idx = zfaloc_call_F(z, slot);
  if (idx < 0 || idx > 2) return ZFA_OK;
  return zfa_get_component(z, idx, buffer, 0, ZFA_PART_SIZE) == ZFA_OK ? ZFA_OK : ZFA_ERR_BAD_NAME;
}

int zfa_get_host(Zfa* z, char* buffer) { return get_indexed(z, ZfaHostIdx, buffer); }
int zfa_get_device(Zfa* z, char* buffer) { return get_indexed(z, ZfaDeviceIdx, buffer); }

int zfa_collapse_dotdot(char* path) {
  if (path == nullptr) return 0;
  std::string s = path;
  bool changed = false;
  for (;;) {
    // An element followed by "/.." and then '/' or the end.
    size_t at = std::string::npos, begin = 0;
    size_t start = 0;
    while (start < s.size()) {
      size_t slash = s.find('/', start);
      if (slash == std::string::npos) break;
      std::string element = s.substr(start, slash - start);
      bool dotdot_next = s.compare(slash + 1, 2, "..") == 0 && (slash + 3 == s.size() || s[slash + 3] == '/');
      if (!element.empty() && element != ".." && dotdot_next) {
        at = slash;
        begin = start;
        break;
      }
      start = slash + 1;
    }
    if (at == std::string::npos) break;
    size_t end = at + 3 < s.size() ? at + 4 : at + 3;
    s.erase(begin, end - begin);
    changed = true;
  }
  if (changed) std::memcpy(path, s.c_str(), s.size() + 1);
  return changed ? 1 : 0;
}

int zfa_to_native_path(Zfa* z, char* buffer) {
  if (!zfa_valid(z) || buffer == nullptr) return ZFA_ERR_INVALID;
  buffer[0] = '\0';
  int idx = zfaloc_call_F(z, ZfaPathIdx);
  if (idx < 0 || idx > 2) return ZFA_OK;
  char path[ZFA_NAME_SIZE];
  path[0] = '\0';
  zfa_get_component(z, idx, path, 0, ZFA_NAME_SIZE);
  size_t len = std::strlen(path);
  if (len == 0) return ZFA_OK;
  if (path[len - 1] != '/') {
    char* last = std::strrchr(path, '/');
    if (last == nullptr) return ZFA_OK;
    last[1] = '\0';
  }
  zfa_collapse_dotdot(path);
  if (std::strncmp(path, "wtpub:", 6) == 0 || std::strncmp(path, "wtws:", 5) == 0 || std::strncmp(path, "wpp:", 4) == 0) {
    std::strcpy(buffer, path);
    return ZFA_OK;
  }
  char sep = zfa_windows_style() ? '\\' : '/';
  int out = 0;
  for (int i = 0; path[i] != '\0'; ++i) {
    if (path[i] == '/') {
      if (out > 0 && buffer[out - 1] == sep && i > 0 && path[i - 1] == '/') continue;
      buffer[out++] = sep;
    } else {
      buffer[out++] = path[i];
    }
  }
  buffer[out] = '\0';
  return ZFA_OK;
}

// ---- changing parts ---------------------------------------------------------

int zfa_put_path(Zfa* z, const char* path) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  if (path == nullptr || std::strlen(path) >= static_cast<size_t>(ZFA_NAME_SIZE)) return ZFA_ERR_BAD_NAME;
  if (z->location_type == NoLocation) z->location_type = ZfaStdFilesystem;
  int idx = zfaloc_call_F(z, ZfaPathIdx);
  if (idx < 0 || idx > 2) return ZFA_ERR_INVALID;
  std::string out;
  for (size_t i = 0; path[i] != '\0'; ++i) {
    char c = path[i];
    if (c == '\\' && zfa_windows_style()) c = '/';
    bool at_element = out.empty() || out.back() == '/';
    if (c == '.' && at_element && (path[i + 1] == '/' || (path[i + 1] == '\\' && zfa_windows_style()))) {
      ++i;  // "./" element dropped
      continue;
    }
    if (c == '/' && !out.empty() && out.back() == '/') {
      bool leading = out.size() == 1;
      bool after_colon = out.size() >= 2 && out[out.size() - 2] == ':';
      if (!leading && !after_colon) continue;
    }
    out += c;
  }
  if (!out.empty() && out.back() != '/') out += '/';
  if (out.size() >= static_cast<size_t>(ZFA_NAME_SIZE)) return ZFA_ERR_BAD_NAME;
  return zfa_put_component(z, idx, out.c_str(), static_cast<int>(out.size()), 0);
}

int zfa_put_name_component(Zfa* z, const char* name) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  if (name == nullptr) name = "";
  int status = zfa_put_component(z, ZFA_NAME, name, -1, 0);
  if (status != ZFA_OK) return status;
  int len = static_cast<int>(std::strlen(name));
  int type = z->obj_type;
  if (type != ZFA_TYPE_UNDECIDED && type != ZFA_TYPE_DIR && type != ZFA_TYPE_UNKNOWN) {
    if (too_long(len, type) || (!obj_type_keeps_foreign_ext(type) && zfa_name_has_bad_char_narrow(name)))
      z->obj_type = ZFA_TYPE_UNKNOWN;
  }
  return ZFA_OK;
}

int zfa_put_name_component_wide(Zfa* z, const WCHAR* name) {
  char narrow[ZFA_NAME_SIZE];
  if (from_wide(name, narrow) != ZFA_OK) return ZFA_ERR_BAD_NAME;
  return zfa_put_name_component(z, narrow);
}

int zfa_put_ext(Zfa* z, const char* ext) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  int status = zfa_put_component(z, ZFA_EXT, ext != nullptr ? ext : "", -1, 0);
  if (status != ZFA_OK) return status;
  return zfa_type_from_extension(z, comp_len(z, ZFA_NAME), 0);
}

int zfa_put_ext_wide(Zfa* z, const WCHAR* ext) {
  if (ext == nullptr) return zfa_put_ext(z, nullptr);
  char narrow[ZFA_NAME_SIZE];
  if (from_wide(ext, narrow) != ZFA_OK) return ZFA_ERR_BAD_NAME;
  return zfa_put_ext(z, narrow);
}

int zfa_lower_name(Zfa* z) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  zfa_fold_name(z->name + z->components[ZFA_NAME].start, comp_len(z, ZFA_NAME));
  zfa_fold_name(z->name + z->components[ZFA_EXT].start, comp_len(z, ZFA_EXT));
  return ZFA_OK;
}

int zfa_put_location(Zfa* z, const char* text, int type) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  for (int i = ZFA_LOC1; i <= ZFA_LOC3; ++i) zfa_put_component(z, i, "", 0, 0);
  if (text == nullptr && type == 0) {
    z->location_type = NoLocation;
    return ZFA_OK;
  }
  int consumed = 0;
  int status = zfa_claim_location(text != nullptr ? text : "", z, &consumed, type == 0 ? -1 : type);
  if (status == ZFA_OK) zfa_clean_up_version(z);
  return status;
}

int zfa_put_location_wide(Zfa* z, const WCHAR* text, int type) {
  if (text == nullptr) return zfa_put_location(z, nullptr, type);
  char narrow[ZFA_NAME_SIZE];
  if (from_wide(text, narrow) != ZFA_OK) return ZFA_ERR_BAD_NAME;
  return zfa_put_location(z, narrow, type);
}

int zfa_get_parts(Zfa* z, char* host, char* device, char* path, char* name, char* ext) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  auto copy = [z](int i, char* out, int size) {
    if (out == nullptr) return;
    out[0] = '\0';
    if (comp_len(z, i) < size) zfa_get_component(z, i, out, 0, size);
  };
  copy(ZFA_LOC1, host, ZFA_PART_SIZE);
  copy(ZFA_LOC2, device, ZFA_PART_SIZE);
  copy(ZFA_LOC3, path, ZFA_NAME_SIZE);
  int nlen = comp_len(z, ZFA_NAME), elen = comp_len(z, ZFA_EXT);
  if (nlen >= 32 || elen > 3) {
    if (path != nullptr) {
      int len = static_cast<int>(std::strlen(path));
      std::string whole = comp_str(z, ZFA_NAME);
      if (elen > 0) whole += "." + comp_str(z, ZFA_EXT);
      if (len + static_cast<int>(whole.size()) < ZFA_NAME_SIZE) std::memcpy(path + len, whole.c_str(), whole.size() + 1);
    }
    return ZFA_OK;
  }
  copy(ZFA_NAME, name, 32);
  copy(ZFA_EXT, ext, 4);
  return ZFA_OK;
}

int zfa_put_parts(Zfa* z, const char* host, const char* device, const char* path, const char* name,
                  const char* ext) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  std::string p = path != nullptr ? path : "";
  std::string n = name != nullptr ? name : "";
  std::string e = ext != nullptr ? ext : "";
  if (!p.empty() && p.back() != '/' && n.empty() && e.empty()) {
    size_t slash = p.rfind('/');
    std::string tail = slash == std::string::npos ? p : p.substr(slash + 1);
    p = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
    size_t dot = tail.rfind('.');
    if (dot != std::string::npos) {
      n = tail.substr(0, dot);
      e = tail.substr(dot + 1);
    } else {
      n = tail;
    }
  }
  int status = zfa_put_component(z, ZFA_LOC1, host != nullptr ? host : "", -1, 0);
  if (status == ZFA_OK) status = zfa_put_component(z, ZFA_LOC2, device != nullptr ? device : "", -1, 0);
  if (status == ZFA_OK) status = zfa_put_component(z, ZFA_LOC3, p.c_str(), -1, 0);
  if (status == ZFA_OK) status = zfa_put_component(z, ZFA_NAME, n.c_str(), -1, 0);
  if (status == ZFA_OK) status = zfa_put_ext(z, e.c_str());
  return status;
}

// ---- absolute and relative --------------------------------------------------

int zfa_is_drive_relative(Zfa* z) { return zfafs_is_drive_relative(z); }

int zfa_is_absolute(Zfa* z) {
  if (!zfa_valid(z) || z->location_type == NoLocation) return 0;
  int host = zfaloc_call_F(z, ZfaHostIdx);
  int device = zfaloc_call_F(z, ZfaDeviceIdx);
  int path = zfaloc_call_F(z, ZfaPathIdx);
  if (host >= 0 && host <= 2 && comp_len(z, host) > 0) return 1;
  if (device >= 0 && device <= 2 && comp_len(z, device) > 0) return zfafs_is_drive_relative(z) ? 0 : 1;
  if (path < 0 || path > 2) return 1;
  if (comp_len(z, path) == 0) return 0;
  const char* p = comp_ptr(z, path);
  int len = comp_len(z, path);
  if (p[0] == '/') return 1;
  auto starts = [&](const char* prefix) {
    int n = static_cast<int>(std::strlen(prefix));
    return len >= n && std::strncmp(p, prefix, static_cast<size_t>(n)) == 0;
  };
  return starts("wtpub:") || starts("wtws:") || starts("wpp:") ? 1 : 0;
}

int zfa_resolve_relative(Zfa* z, Zfa* dir, const char* relative) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  if (!zfa_is_dir_object(dir)) return ZFA_ERR_BAD_NAME;
  if (relative == nullptr || relative[0] == '\0') return zfa_copy_location(dir, z);
  if (dir->location_type == ZfaStdFilesystem && comp_len(dir, ZFA_LOC3) == 0) {
    zfa_copy_component(dir, z, ZFA_LOC1);
    zfa_copy_component(dir, z, ZFA_LOC2);
    z->location_type = ZfaStdFilesystem;
    return zfa_put_path(z, relative);
  }
  char base[ZFA_NAME_SIZE];
  int len = 0;
  base[0] = '\0';
  int status = zfaloc_call_FPPS(dir, ZfaGetNeutralLocation, base, &len, ZFA_NAME_SIZE);
  if (status != ZFA_OK) base[0] = '\0';
  int consumed = 0;
  if (base[0] == '\0') {
    for (int i = ZFA_LOC1; i <= ZFA_LOC3; ++i) zfa_put_component(z, i, "", 0, 0);
    return zfa_claim_location(relative, z, &consumed, dir->location_type);
  }
  std::string text = base;
  if (text.back() == '|') text.pop_back();
  if (text.empty() || text.back() != '/') text += '/';
  text += relative;
  if (std::strncmp(relative, "../", 3) == 0) {
    status = collapse_resolved(text);
    if (status != ZFA_OK) return status;
  }
  if (text.size() >= static_cast<size_t>(ZFA_NAME_SIZE)) return ZFA_ERR_NO_LOCATION;
  for (int i = ZFA_LOC1; i <= ZFA_LOC3; ++i) zfa_put_component(z, i, "", 0, 0);
  status = zfa_claim_location(text.c_str(), z, &consumed, dir->location_type);
  if (status == ZFA_OK) zfa_clean_up_version(z);
  return status;
}

int zfa_resolve_against(Zfa* dir, Zfa* z) {
  if (!zfa_valid(dir) || !zfa_valid(z)) return ZFA_ERR_INVALID;
  if (!has_path_component(dir)) return ZFA_ERR_NO_LOCATION;
  if (z != dir && zfa_is_absolute(z)) return ZFA_ERR_NOT_USABLE;
  char relative[ZFA_NAME_SIZE];
  int len = 0;
  relative[0] = '\0';
  if (zfaloc_call_FPPS(z, ZfaGetNeutralLocation, relative, &len, ZFA_NAME_SIZE) != ZFA_OK) relative[0] = '\0';
  return zfa_resolve_relative(z, dir, relative);
}

int zfa_make_absolute(Zfa* z) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  if (zfa_is_absolute(z)) return ZFA_OK;
  if (!zfafs_is_drive_relative(z)) {
    Zfa* cur = zfa_cur_dir();
    if (cur == nullptr) return ZFA_ERR_FAIL;
    return zfa_resolve_against(cur, z);
  }
  char drive = comp_len(z, ZFA_LOC2) > 0 ? comp_ptr(z, ZFA_LOC2)[0] : '\0';
  if (!((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z'))) return ZFA_ERR_FAIL;
  WCHAR root[4] = {static_cast<WCHAR>(drive), u':', u'\\', 0};
  if (btk_GetDriveTypeW(root) < 2) return ZFA_ERR_INVALID;
  int number = (drive | 0x20) - 'a' + 1;
  WCHAR wide[ZFA_NAME_SIZE];
  if (btk_wgetdcwd(number, wide, ZFA_NAME_SIZE) == nullptr) return ZFA_ERR_FAIL;
  char current[ZFA_NAME_SIZE];
  if (from_wide(wide, current) != ZFA_OK) return ZFA_ERR_FAIL;
  std::string text = current;
  text += '\\';
  text += comp_str(z, ZFA_LOC3);
  if (text.size() >= static_cast<size_t>(ZFA_NAME_SIZE)) return ZFA_ERR_NO_LOCATION;
  for (int i = ZFA_LOC1; i <= ZFA_LOC3; ++i) zfa_put_component(z, i, "", 0, 0);
  int consumed = 0;
  int status = zfa_claim_location(text.c_str(), z, &consumed, ZfaStdFilesystem);
  if (status == ZFA_OK) zfa_clean_up_version(z);
  return status;
}

int zfa_absolute_wname(const WCHAR* path, WCHAR* out) {
  if (path == nullptr || out == nullptr) return ZFA_ERR_BAD_NAME;
  char narrow[ZFA_NAME_SIZE];
  bool same = path == out;
  if (from_wide(path, narrow) != ZFA_OK) {
    if (!same) out[0] = 0;
    return ZFA_ERR_BAD_NAME;
  }
  Zfa* z = nullptr;
  if (narrow[0] == '\0') {
    Zfa* cur = zfa_cur_dir();
    char name[ZFA_NAME_SIZE];
    if (cur == nullptr || zfa_get_full_name(cur, name) != ZFA_OK) {
      if (!same) out[0] = 0;
      return ZFA_ERR_BAD_NAME;
    }
    return name_to_wide(name, out);
  }
  z = zfa_new_from_name(narrow);
  char name[ZFA_NAME_SIZE];
  int status = z != nullptr ? zfa_make_absolute(z) : ZFA_ERR_BAD_NAME;
  if (status == ZFA_OK) status = zfa_get_full_name(z, name);
  if (z != nullptr) zfa_free_zel_file(&z);
  if (status != ZFA_OK) {
    if (!same) out[0] = 0;
    return ZFA_ERR_BAD_NAME;
  }
  return name_to_wide(name, out);
}
