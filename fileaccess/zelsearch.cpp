// Searches along search-path components through file objects (see
// fileaccess/zelsearch.h).
#include "fileaccess/zelsearch.h"

#include <cstring>
#include <string>
#include <vector>

#include "coreservices/dbg.h"
#include "coreservices/runmode.h"
#include "ctwcfun/fmt.h"
#include "ctwcfun/wstrfun.h"
#include "fileaccess/zelfname.h"
#include "fileaccess/zfaio.h"
#include "fileaccess/zfaname.h"
#include "fileaccess/zfautil.h"
#include "fileaccess/zfavers.h"
#include "rtlcore/xar.h"
#include "zel_wide.h"

using namespace zel_wide;

namespace {

using Path = WCHAR[ZFA_NAME_SIZE];

WCHAR wide_delimiter() { return zfa_path_style() == btkPathStyle::windows ? u'\\' : u'/'; }

bool is_absolute(const u16& dir) {
  if (dir.empty()) return false;
  if (dir[0] == u'/' || dir[0] == u'\\') return true;
  return dir.size() >= 2 && dir[1] == u':';
}

// The comma-separated names of a key list.
std::vector<u16> split_keys(const u16& keys) {
  std::vector<u16> out;
  size_t start = 0;
  while (start <= keys.size()) {
    size_t comma = keys.find(u',', start);
    if (comma == u16::npos) comma = keys.size();
    if (comma > start) out.push_back(keys.substr(start, comma - start));
    start = comma + 1;
  }
  return out;
}

// Tests one candidate; its full name into result when it exists.
bool candidate_exists(const u16& candidate, bool any_version, WCHAR* result) {
  Zfa* z = zfa_new_from_wname(candidate.c_str());
  if (z == nullptr) return false;
  bool found = zfa_access(z, 0) > 0;
  if (!found && any_version && zfa_get_version(z) == 0) {
    // Any version will do: the highest one that exists.
    int highest = 0;
    if (zfa_version_for_open(z, 1, &highest) == ZFA_OK && highest > 0) {
      zfa_set_version(z, highest);
      found = zfa_access(z, 0) > 0;
    }
  }
  found = found && zfa_get_full_name_wide(z, result) == ZFA_OK;
  zfa_free_zel_file(&z);
  return found;
}

bool list_started(const search_dir_list* list) { return list != nullptr && list->count >= 0; }

}  // namespace

int zel_perform_search_no_ver(const WCHAR* name, const WCHAR* ext, const char* keys, int lower,
                              WCHAR* result, int any_version) {
  const char* fn = "zel_perform_search_no_ver";
  if (empty(name) || (ext != nullptr && ext[0] != u'.') || keys == nullptr || keys[0] == '\0' ||
      result == nullptr) {
    dbg_info_msg(fn, "invalid input arguments\n");
    return 0;
  }
  result[0] = 0;
  WCHAR dir[ZFA_NAME_SIZE], instance[32], generic[ZFA_NAME_SIZE], own_ext[ZFA_NAME_SIZE], version[32];
  if (generic_parse_filename_buffer(name, dir, ZFA_NAME_SIZE, instance, 32, generic, ZFA_NAME_SIZE, own_ext, ZFA_NAME_SIZE, version, 32) != 0)
    return 0;
  u16 file = generic;
  if (!empty(instance)) file = u16(instance) + u"<" + file + u">";
  u16 wanted_ext = ext != nullptr ? u16(ext + 1) : u16();

  if (is_absolute(dir)) {
    u16 whole = name;
    if (empty(own_ext) && !wanted_ext.empty()) whole += u"." + wanted_ext;
    return put(result, ZFA_NAME_SIZE, whole) ? 1 : 0;
  }
  u16 use_ext = own_ext;
  if (!use_ext.empty() && !wanted_ext.empty() && zel_wide::lower(use_ext) != zel_wide::lower(wanted_ext)) {
    dbg_info_msg(fn, "extension mismatch.\n");
    if (!run_mode_is_none()) return 0;
  } else if (use_ext.empty()) {
    use_ext = wanted_ext;
  }
  bool verbose = run_mode_is(1958) != 0;
  if (lower) {
    u16 folded = zel_wide::lower(file);
    if (verbose && folded != file) dbg_info_msg(fn, "if %d lowercasing %ws", lower, file.c_str());
    file = folded;
    use_ext = zel_wide::lower(use_ext);
  }
  u16 tail = file;
  if (!use_ext.empty()) tail += u"." + use_ext;
  if (!empty(version)) tail += u"." + u16(version);
  if (verbose) {
    char shown[ZFA_NAME_SIZE] = "";
    to_native((u16(dir) + tail).c_str(), shown);
    char dir_native[ZFA_NAME_SIZE] = "";
    to_native(dir, dir_native);
    stdio_redirect_printf("zel_perform_search_no_ver:  searching for %s%s\n", dir_native, shown);
    stdio_redirect_printf("    in %s\n\n", keys);
  }

  WCHAR wide_keys[1024];
  if (!to_wide(keys, wide_keys, 1024)) return 0;
  search_path_match* matches = nullptr;
  init_or_clear_path_match_info(&matches, 1);
  int answer = 0;
  for (const u16& key : split_keys(wide_keys)) {
    search_component* component = zel_search_component_lookup(key.c_str(), 0);
    if (component == nullptr) continue;
    if (component->kind == SEARCH_KIND_CURRENT) zel_search_component_refresh(component);
    if (add_check_path_match(component->path, component->kind, 1, &matches)) continue;
    if (component->path[0] == 0) continue;
    u16 where = component->path;
    if (!ends_with_delim(where)) where += wide_delimiter();
    where += dir;
    u16 candidate = where + tail;
    if (candidate.size() >= static_cast<size_t>(ZFA_NAME_SIZE)) continue;
    if (verbose) {
      char shown[ZFA_NAME_SIZE] = "";
      to_native(candidate.c_str(), shown);
      stdio_redirect_printf("\tsearching %s\n", shown);
      char key_native[64] = "";
      to_native(key.c_str(), key_native, sizeof key_native);
      stdio_redirect_printf("\t\tkey %s)\n\n", key_native);
    }
    if (candidate_exists(candidate, any_version != 0, result)) {
      answer = 1;
      break;
    }
  }
  init_or_clear_path_match_info(&matches, 0);
  return answer;
}

int zel_perform_search_no_ver_default(const WCHAR* name, const WCHAR* ext, const char* keys,
                                      int lower, WCHAR* result) {
  return zel_perform_search_no_ver(name, ext, keys, lower, result, 0);
}

int zfa_search_fopen(Zfa* file, const WCHAR* keys, const char* mode, int version) {
  if (file == nullptr || file->magic != ZFA_MAGIC || mode == nullptr) return 1;
  char full[ZFA_NAME_SIZE] = "";
  if (zfa_get_full_name(file, full) != ZFA_OK) return 1;
  // A name with a directory part is opened where it is.
  bool as_given = std::strchr(full, '\\') != nullptr ||
                  (zfa_path_style() == btkPathStyle::native && std::strchr(full, '/') != nullptr);
  std::vector<u16> dirs;
  if (!as_given) {
    if (keys == nullptr) return 1;
    for (const u16& key : split_keys(keys)) {
      search_component* component = zel_search_component_lookup(key.c_str(), 0);
      if (component == nullptr) continue;
      if (component->kind == SEARCH_KIND_CURRENT) zel_search_component_refresh(component);
      if (component->kind == SEARCH_KIND_LIST) {
        auto* list = static_cast<search_dir_list*>(component->extra);
        if (list_started(list))
          for (int i = 0; i < list->count; ++i) dirs.push_back(list->paths[i]);
      } else if (component->path[0] != 0) {
        dirs.push_back(component->path);
      }
    }
    if (dirs.empty()) return 1;
  }
  if (version > 0) zfa_set_version(file, version);
  bool writing = mode[0] == 'w';
  bool no_version = zfa_get_version(file) == 0;
  size_t tries = as_given ? 1 : dirs.size();
  for (size_t i = 0; i < tries; ++i) {
    if (!as_given) {
      u16 where = dirs[i];
      if (!ends_with_delim(where)) where += wide_delimiter();
      if (zfa_put_location_wide(file, where.c_str(), -1) != ZFA_OK) continue;
    }
    int status = zfa_fopen(file, 0, mode);
    if (status != ZFA_OK && !writing && no_version) status = zfa_fopen(file, 1, mode);
    if (status == ZFA_OK) {
      if (run_mode_is(1958)) {
        WCHAR opened[ZFA_NAME_SIZE] = {0};
        zfa_get_full_name_wide(file, opened);
        fmt_print(writing ? "zfa_search_fopen 1 : opening %ws\n" : "zfa_search_fopen 2 : opening %ws\n",
                  opened);
      }
      return 0;
    }
  }
  return 1;
}

int add_path_to_array_low(const WCHAR* paths, search_dir_list* list, int split, int keep_invalid) {
  const char* fn = "add_path_to_array_low";
  if (list == nullptr) return SEARCH_ERR_BAD_ARG;
  if (list->count == -1) {
    list->paths = static_cast<Path*>(xar_alloc(0, sizeof(Path), 20));
    list->objects = static_cast<Zfa**>(xar_alloc(0, sizeof(Zfa*), 20));
    list->count = 0;
  }
  if (empty(paths)) return 0;
  std::vector<u16> tokens;
  if (split) {
    const WCHAR* cursor = paths;
    while (cursor != nullptr && *cursor != 0) {
      WCHAR token[ZFA_NAME_SIZE];
      const WCHAR* before = cursor;
      int rc = wstr_next_token(&cursor, u"; ,", ZFA_NAME_SIZE, token);
      if (rc != 0) break;  // a token too long or an open quote ends the text
      if (token[0] != 0) tokens.push_back(token);
      if (cursor != nullptr && *cursor != 0 && (cursor == before || *cursor == u';' || *cursor == u' ' ||
                                                *cursor == u','))
        ++cursor;
    }
  } else {
    tokens.push_back(paths);
  }
  bool any_valid = false;
  for (const u16& token : tokens) {
    if (token.size() >= static_cast<size_t>(ZFA_NAME_SIZE)) continue;
    Zfa* z = zfa_new_from_dir_wname(token.c_str());
    if (z == nullptr || zfa_make_absolute(z) != ZFA_OK) {
      zfa_free_zel_file(&z);
      continue;
    }
    Path stored = {0};
    if (zfa_is_dir_object(z) && zfa_access(z, 0) > 0 && zfa_get_full_name_wide(z, stored) == ZFA_OK) {
      any_valid = true;
    } else {
      zfa_free_zel_file(&z);
      if (!keep_invalid) continue;
      put(stored, ZFA_NAME_SIZE, token);
      if (run_mode_is(1958)) dbg_info_msg(fn, "storing invalid directory %ws", stored);
    }
    int at = -1;
    for (int i = 0; i < list->count; ++i)
      if (str(list->paths[i]) == stored) at = i;
    if (at >= 0) {
      if (list->objects[at] == nullptr) list->objects[at] = z;
      else zfa_free_zel_file(&z);
      continue;
    }
    if (list->count + 1 > xar_max_count(sizeof(Path))) {
      zfa_free_zel_file(&z);
      return SEARCH_ERR_FULL;
    }
    if (xar_append(&list->paths, 1, stored) == nullptr) {
      zfa_free_zel_file(&z);
      return SEARCH_ERR_FULL;
    }
    if (xar_append(&list->objects, 1, &z) == nullptr) {
      xar_remove(&list->paths, list->count, 1);
      zfa_free_zel_file(&z);
      return SEARCH_ERR_FULL;
    }
    ++list->count;
  }
  if (keep_invalid && !tokens.empty() && !any_valid) return SEARCH_ERR_NONE_VALID;
  return 0;
}

int zel_search_list_add_paths(const WCHAR* name, const WCHAR* paths, int split, int keep_invalid) {
  if (name == nullptr) return SEARCH_ERR_BAD_ARG;
  search_component* component = zel_search_component_lookup(name, 0);
  if (component == nullptr) return SEARCH_ERR_MISSING;
  if (component->kind != SEARCH_KIND_LIST) return SEARCH_ERR_BAD_ARG;
  if (component->extra == nullptr) return 0;
  return add_path_to_array_low(paths, static_cast<search_dir_list*>(component->extra), split, keep_invalid);
}

int zel_search_list_add_paths_narrow(const char* name, const WCHAR* paths, int split) {
  WCHAR wide[SEARCH_NAME_MAX + 1];
  if (name == nullptr || !to_wide(name, wide, SEARCH_NAME_MAX + 1)) return SEARCH_ERR_BAD_ARG;
  return zel_search_list_add_paths(wide, paths, split, 0);
}
