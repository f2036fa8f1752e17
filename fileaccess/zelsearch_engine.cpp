// The target-based search along search-path components and catalogs.
#include "fileaccess/zelsearch_engine.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "coreservices/dbg.h"
#include "coreservices/names.h"
#include "coreservices/objtypes.h"
#include "coreservices/runmode.h"
#include "coreservices/zelfunc.h"
#include "fileaccess/zelfname.h"
#include "fileaccess/zfafamily.h"
#include "fileaccess/zfaglob.h"
#include "fileaccess/zfaio.h"
#include "fileaccess/zfakinds.h"
#include "fileaccess/zfaloc.h"
#include "fileaccess/zfaname.h"
#include "fileaccess/zfautil.h"
#include "fileaccess/zfavers.h"
#include "intl/conv.h"
#include "zfa_internal.h"

namespace {

using u16 = std::u16string;
constexpr int kPath = SEARCH_PATH_SIZE;
constexpr int kTypeFormat = 33;
constexpr int kTypeSketch = 11;
// Stands in as the type of a record that could not be read. A requested type below 999999 orders
// before it, so binary_srch_obj goes on in the lower half.
constexpr int kFailedRecordType = 999999;
// The fixed length of the header in bytes. Record 2, the first one, begins right behind it.
constexpr int kCatalogHeader = 65;
// The size of a name buffer with its terminator, so a catalog name has at most 31 characters.
constexpr int kCatalogNameMax = 32;

// A failed conversion gives an empty string, so callers can't tell it from an empty input.
std::string narrow(const u16& text) {
  char out[4 * kPath];
  int used = 0;
  if (btk_wide_to_native(out, sizeof out, &used, text.c_str(), -1) != 0) return std::string();
  return out;
}

u16 widen(const char* text) {
  WCHAR out[4 * kPath];
  int used = 0;
  if (text == nullptr || btk_native_to_wide(out, 4 * kPath, &used, text, -1) != 0) return u16();
  return out;
}

// Only A to Z change; accented and other letters keep their case. The argument is taken by value,
// so the caller's text is untouched.
u16 lower_text(u16 text) {
  for (auto& c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return text;
}

bool is_sep16(char16_t c) { return c == u'/' || c == u'\\'; }

// The size counts the terminator, and longer text is cut without notice. With size 4, "prt" is
// copied whole and "part" becomes "par". Callers that must not lose characters check the length
// first.
void copy_out(WCHAR* out, const u16& text, size_t size) {
  size_t n = text.size() < size ? text.size() : size - 1;
  std::char_traits<char16_t>::copy(out, text.c_str(), n);
  out[n] = 0;
}

// Where the separator is not a backslash, a backslash quotes the next character, so "a\*b" has no
// wildcard. Where it is the separator, it is passed over like any other character.
bool has_wildcards(const u16& pattern) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == u'\\' && zfa_separator() != '\\') {
      ++i;
      continue;
    }
    if (pattern[i] == u'*' || pattern[i] == u'?' || pattern[i] == u'[' || pattern[i] == u'{') return true;
  }
  return false;
}

// Meant to be asked right after a match, because it doesn't check that there was one. With
// need_all set, the search goes on until each target has been found once: with 2 of 3 found it
// answers false.
bool should_stop(const search_info* info) {
  return info->first_match_only && (!info->need_all || info->found_count == info->target_count);
}

bool versioned(int type) { return type != 0 && type != -1 && !obj_type_not_versioned(type); }
bool model_type(int type) { return obj_type_is_foreign_model(type) || obj_type_model_class(type) >= 0; }

// The family hook, looked up once.
zel_family_fn family_hook(int* bound) {
  // The statics keep the lookup to one per process, even when it yields no hook. The bound flag is
  // stored apart from the pointer because look_for_family tests the two at different points.
  static bool looked = false;
  static zel_family_fn hook = nullptr;
  static int hook_bound = 0;
  if (!looked) {
    looked = true;
    hook_bound = zel_is_bound("find_file_fam_name") ? 1 : 0;
    hook = reinterpret_cast<zel_family_fn>(zel_call("find_file_fam_name"));
  }
  *bound = hook_bound;
  return hook;
}

// An empty directory gives the bare name, not one that starts with a separator, which would turn a
// relative name into one at the root.
u16 join(const u16& dir, const u16& name) {
  if (dir.empty()) return name;
  return is_sep16(dir.back()) ? dir + name : dir + static_cast<char16_t>(zfa_separator()) + name;
}

// The full name of a file object of path, or empty.
u16 full_name_of(Zfa* z) {
  WCHAR out[kPath];
  return zfa_get_full_name_wide(z, out) == ZFA_OK ? u16(out) : u16();
}

// No file object is passed on, so zel_search_record_match judges by the path text alone and builds
// instance names itself.
bool record_path(search_target* t, const u16& path) {
  return zel_search_record_match(path.c_str(), nullptr, t) != 0;
}

// ---- one target in one directory ------------------------------------------------

bool look_in_directory(search_target* t, const u16& dir) {
  // Work on a copy without the part after '|'. The revision belongs to the target and is no part
  // of a file name in a directory.
  u16 pattern = t->pattern;
  size_t bar = pattern.find(u'|');
  if (bar != u16::npos) pattern.resize(bar);
  if (t->exact_name || !has_wildcards(pattern)) {
    // Most directories hold nothing of the name: their listing says so
    // before a file object is made.
    if (!zfa_windows_style() && !dir.empty() && dir.front() == u'/' && pattern.find(u'/') == u16::npos) {
      // The stem ends at the first dot: "bolt.prt.3" gives "bolt". A pattern that starts with a
      // dot gives an empty stem, and then the listing isn't asked.
      const std::string stem = narrow(pattern.substr(0, pattern.find(u'.')));
      const std::string where = narrow(is_sep16(dir.back()) ? dir : dir + u"/");
      if (!stem.empty() && !zfa_dir_may_hold(where.c_str(), stem.c_str())) return false;
    }
    Zfa* z = zfa_new_from_name_exact(narrow(join(dir, pattern)).c_str());
    bool found = false;
    if (z != nullptr) {
      // The directory's own listing tells whether any version exists.
      found = zfa_resolve_version(z) == ZFA_OK;
      // The result of recording replaces the result of the lookup. A file that exists but is
      // turned down, by the filter for instance, counts as not found, and search_directory then
      // tries the family lookup.
      if (found) found = record_path(t, full_name_of(z));
      zfa_free_zel_file(&z);
    }
    return found;
  }
  Zfa* d = zfa_new_from_dir_name(narrow(dir).c_str());
  if (d == nullptr) return false;
  bool matched = false;
  // An error status alone doesn't end the attempt: if a stream was opened all the same, its
  // entries are read.
  if (zfa_open_dir_subset(d, nullptr, nullptr, 0x2) == ZFA_OK || d->stream != nullptr) {
    const std::string glob = narrow(lower_text(pattern));
    Zfa* entry = nullptr;
    zfa_alloc_zel_file(&entry);
    while (entry != nullptr && zfa_dir_read_next(d, entry) == ZFA_OK) {
      char name[ZFA_NAME_SIZE], plain[ZFA_NAME_SIZE];
      if (zfa_get_file_name(entry, ZFA_NM_NAME | ZFA_NM_EXT | ZFA_NM_VERSION, name) != ZFA_OK) continue;
      if (zfa_get_file_name(entry, ZFA_NM_NAME | ZFA_NM_EXT, plain) != ZFA_OK) plain[0] = '\0';
      std::string l = narrow(lower_text(widen(name))), lp = narrow(lower_text(widen(plain)));
      // Each entry is tried with and without its version. For "bolt.prt.3" the pattern "b*.prt"
      // fails on the full name but fits "bolt.prt", while "b*.3" fits only the full name. Both
      // sides are in lower case, so ASCII case doesn't matter.
      if (!zel_glob_match(glob.c_str(), l.c_str(), 0) && !zel_glob_match(glob.c_str(), lp.c_str(), 0)) continue;
      if (record_path(t, full_name_of(entry))) {
        matched = true;
        // Without first_match_only the loop reads on, and one target can collect several files
        // from the same directory.
        if (t->record->first_match_only) break;
      }
    }
    zfa_free_zel_file(&entry);
    zfa_close(d);
  }
  zfa_free_zel_file(&d);
  return matched;
}

// The family lookup: a name that is an instance in this directory's table.
bool look_for_family(search_target* t, const u16& dir) {
  search_info* info = t->record;
  // Whether the name can be a family instance depends on the pattern alone, so it is worked out
  // once per target and the answer is reused for each further directory.
  if (!t->family_tried) {
    t->family_tried = 1;
    if (info->family_bound) {
      WCHAR d[kPath], inst[32], gen[kPath], ext[32], ver[32];
      // Only a bare name qualifies: no directory, no instance part, and a base and extension short
      // enough for the 32 and 4 character fields they are copied to below, terminator included.
      if (generic_parse_filename_buffer(t->pattern, d, kPath, inst, 32, gen, kPath, ext, 32, ver, 32) == 0 &&
          d[0] == 0 && inst[0] == 0 && gen[0] != 0 && std::char_traits<char16_t>::length(gen) < 32 &&
          std::char_traits<char16_t>::length(ext) < 4) {
        int type = obj_type_from_wext(ext);
        if (type == 1 || type == 2) {
          copy_out(t->family_base, gen, 32);
          copy_out(t->family_ext, ext, 4);
          t->family_enabled = 1;
        }
      }
    }
  }
  if (!t->family_enabled || dir.empty() || info->family == nullptr) return false;
  WCHAR generic[kPath] = {};
  int type = obj_type_from_wext(t->family_ext);
  // The generic's buffer starts out empty, so a hook that reports success without filling it in
  // still counts as a miss.
  if (info->family(dir.c_str(), t->family_base, generic, type) != 0 || generic[0] == 0) return false;
  const u16 file = lower_text(u16(generic)) + u"." + t->family_ext;
  Zfa* z = zfa_new_from_name_exact(narrow(join(dir, file)).c_str());
  if (z == nullptr) return false;
  bool found = zfa_resolve_version(z) == ZFA_OK;
  // The version has to be read before the file object is released.
  int version = found ? z->version : 0;
  zfa_free_zel_file(&z);
  if (!found) return false;
  // The match is named after the instance but carries the version of the generic's file. In /lib,
  // base "bolt" with generic "SCREW", extension "prt" and version 3 gives
  // "/lib/bolt<screw>.prt.3".
  u16 path = join(dir, u16(t->family_base) + u"<" + lower_text(u16(generic)) + u">." + t->family_ext);
  if (version > 0) path += u"." + widen(std::to_string(version).c_str());
  return record_path(t, path);
}

// ---- catalogs -------------------------------------------------------------------

bool read_at(Zfa* catalog, int64_t offset, int size, char* out, int* got) {
  // The seek takes an int, so an offset beyond that range is refused here and not cut down by the
  // cast.
  if (offset < 0 || offset > INT32_MAX) return false;
  if (zfa_set_file_position(catalog, static_cast<int>(offset)) != ZFA_OK) return false;
  int status = zfa_read_file(catalog, size, got, out);
  // A read that ends early at the end of the file still succeeds if it brought any bytes. Callers
  // that need the full size must compare got themselves, as read_record does.
  return status == ZFA_OK || (status == ZFA_EOF && *got > 0);
}

bool read_header(Zfa* catalog, int* count, int* width) {
  char header[kCatalogHeader + 1] = {};
  int got = 0;
  if (!read_at(catalog, 0, kCatalogHeader, header, &got)) return false;
  header[got] = '\0';
  char word[kCatalogHeader + 1];
  long long n = 0, w = 0;
  // The upper bound on n keeps the last record number, n + 1, within an int. A width outside 200
  // to 260 is replaced by 256, so 240 is kept while 120 becomes 256. The word is read only to get
  // past it.
  if (std::sscanf(header, "%65s %lld %lld", word, &n, &w) != 3 || n < 0 || n > INT32_MAX - 2) return false;
  *count = static_cast<int>(n);
  *width = (w < 200 || w > 260) ? 256 : static_cast<int>(w);
  return true;
}

struct CatalogMatch {
  bool found = false;
  std::string subdir;
};

// Looks up name and type in the catalog of dir. The binary search gives only a record number, so
// the record is read once more for its subdirectory. A missing, unopenable or unreadable catalog
// gives the same result as a name that isn't listed.
CatalogMatch catalog_lookup(const u16& dir, const u16& name, int type) {
  CatalogMatch result;
  WCHAR catalog_name[kPath];
  if (!zel_search_catalog_name(dir.c_str(), catalog_name)) return result;
  Zfa* catalog = zfa_new_from_name_exact(narrow(catalog_name).c_str());
  if (catalog == nullptr) return result;
  int count = 0, width = 0;
  if (zfa_fopen(catalog, 0, "rb") == ZFA_OK) {
    if (read_header(catalog, &count, &width)) {
      const std::string key = narrow(name);
      int n = binary_srch_obj(catalog, count, width, type, key.c_str());
      char found_name[kCatalogNameMax], subdir[kPath];
      int found_type = 0;
      // Records are numbered from 2, which leaves 0 free to mean that nothing was found.
      if (n > 0) {
        if (zel_catalog_read_record(catalog, width, n, &found_type, found_name, subdir)) {
          result.found = true;
          result.subdir = subdir;
        } else {
          dbg_err_crash("search_obj_from_cata", "read failed");
        }
      }
    }
    zfa_close(catalog);
  }
  zfa_free_zel_file(&catalog);
  return result;
}

bool search_catalog(const u16& path, search_info* info) {
  Zfa* dir = zfa_new_from_dir_name(narrow(path).c_str());
  if (dir == nullptr) return false;
  // The hint has to be on the directory object before the library search below uses it.
  if (info->content_hint != 0) zfa_set_content_hints(dir, nullptr, info->content_hint, 0, nullptr, 0, nullptr);
  bool matched = false;
  // The list is fixed before searching, since the arrays handed to the library search are indexed
  // by position in it. Recording a match may clear a target's active flag but doesn't shift these
  // positions.
  std::vector<search_target*> active;
  for (search_target* t : info->targets)
    if (t->active) active.push_back(t);
  const int n = static_cast<int>(active.size());
  // A library location answers every target in one call.
  std::vector<char> patterns(static_cast<size_t>(n) * kPath), instances(static_cast<size_t>(n) * 32);
  // Each status starts at 1, so a target the library search leaves alone reads as not found; 0
  // marks a hit.
  std::vector<int> status(static_cast<size_t>(n), 1);
  for (int i = 0; i < n; ++i) {
    // Target i has its own slot of kPath bytes in patterns and one of 32 bytes in instances. The
    // formatted copy cuts longer text to the slot, so it can't run into the next target's.
    std::snprintf(&patterns[static_cast<size_t>(i) * kPath], kPath, "%s", narrow(active[i]->pattern).c_str());
    std::snprintf(&instances[static_cast<size_t>(i) * 32], 32, "%s", narrow(active[i]->instance).c_str());
  }
  int library = n > 0 ? zfa_library_search(dir, n, patterns.data(), instances.data(), status.data()) : ZFA_NO_METHOD;
  // Any answer but ZFA_NO_METHOD means that the location handled the query. Its result is final
  // even on an error, and the catalog below isn't consulted.
  if (library != ZFA_NO_METHOD) {
    if (library == ZFA_OK) {
      for (int i = 0; i < n; ++i) {
        // The found name is read back from the slot that held the pattern, so the call both takes
        // and returns names in this array.
        const char* found = &patterns[static_cast<size_t>(i) * kPath];
        if (status[i] != 0 || found[0] == '\0') continue;
        Zfa* z = zfa_new_from_name_exact(found);
        if (z == nullptr) continue;
        // The file object goes along here, which lets zel_search_record_match ask the location
        // whether it keeps revisions.
        if (zel_search_record_match(full_name_of(z).c_str(), z, active[i])) matched = true;
        zfa_free_zel_file(&z);
        if (matched && should_stop(info)) break;
      }
    }
    zfa_free_zel_file(&dir);
    return matched;
  }
  for (search_target* t : active) {
    if (!t->active) continue;
    Zfa* z = zfa_new_from_name_exact(narrow(t->pattern).c_str());
    if (z == nullptr) break;
    char name[ZFA_NAME_SIZE];
    bool named = zfa_get_file_name(z, ZFA_NM_NAME, name) == ZFA_OK;
    // The key is the name without extension and version; the type is matched separately. A name
    // that can't be taken from the file object is treated like one that isn't listed.
    CatalogMatch hit = named ? catalog_lookup(path, widen(name), t->type) : CatalogMatch{};
    if (!hit.found) {
      zfa_free_zel_file(&z);
      break;  // a target not in the catalog ends this catalog's search
    }
    const u16 location = join(path, widen(hit.subdir.c_str()));
    // The record supplies the place and the pattern supplies the file name. Any directory in the
    // pattern is cut off first: "old/bolt.prt" with subdirectory "std" gives "std/bolt.prt" below
    // the catalog's directory.
    u16 file = t->pattern;
    size_t cut = file.find_last_of(u"/\\");
    if (cut != u16::npos) file.erase(0, cut + 1);
    const u16 full = join(location, file);
    zfa_free_zel_file(&z);
    if (full.size() >= static_cast<size_t>(kPath)) break;  // too long to name: not found
    Zfa* found = zfa_new_from_name_exact(narrow(full).c_str());
    if (found == nullptr) break;
    if (zel_search_record_match(full_name_of(found).c_str(), found, t)) matched = true;
    zfa_free_zel_file(&found);
    if (matched && should_stop(info)) break;
  }
  zfa_free_zel_file(&dir);
  return matched;
}

// ---- walking the components -----------------------------------------------------

bool search_directory(const u16& path, search_info* info) {
  bool any = false;
  for (search_target* t : info->targets) {
    // A target is inactive once it was refused, was checked directly at set-up, or was found under
    // first_match_only.
    if (!t->active) continue;
    bool found = look_in_directory(t, path);
    // The family table is asked only after the plain name failed, so a real file wins over an
    // instance of the same name in the same directory.
    if (!found) found = look_for_family(t, path);
    if (found) {
      any = true;
      if (should_stop(info)) break;
    }
  }
  return any;
}

// Takes a comma-separated list of component names and searches them in order, so an earlier
// component's match is recorded first. Nested components come back here with their own list and
// the same matches. The result is the running total in info, not the number found by this walk.
int walk(const u16& keys, search_info* info, search_path_match** matches) {
  size_t start = 0;
  while (start <= keys.size()) {
    size_t comma = keys.find(u',', start);
    u16 name = keys.substr(start, comma == u16::npos ? u16::npos : comma - start);
    // Stepping to size + 1 after the last name ends the loop. For "A,,B" the pieces are "A", ""
    // and "B", and the empty one is skipped.
    start = comma == u16::npos ? keys.size() + 1 : comma + 1;
    // The length limit matches the current_component field, which holds SEARCH_NAME_MAX characters
    // and a terminator.
    if (name.empty() || name.size() > static_cast<size_t>(SEARCH_NAME_MAX)) continue;
    search_component* c = zel_search_component_lookup(name.c_str(), 0);
    if (c == nullptr) continue;
    // The refresh must come before the path is read, because both the duplicate check and the
    // search depend on c->path.
    zel_search_component_refresh(c);
    // A nonzero answer skips the component. The same record of paths is handed down to nested
    // components and lists, so one check covers the whole walk.
    if (matches != nullptr && c->path[0] != 0 && add_check_path_match(c->path, c->kind, 1, matches)) continue;
    if (zel_search_component_matches(name.c_str(), c, info, matches) && should_stop(info)) break;
  }
  return info->found_count;
}

// Brackets one walk with the set-up and the release of its path record. A return added between the
// two calls would skip the release.
int run_search(const u16& keys, search_info* info) {
  search_path_match* matches = nullptr;
  init_or_clear_path_match_info(&matches, 1);
  int found = walk(keys, info, &matches);
  init_or_clear_path_match_info(&matches, 0);
  return found;
}

void free_target(search_target* t) { delete t; }

}  // namespace

// ---- set-up -------------------------------------------------------------------------

int zel_search_setup(search_info** info_ref, const WCHAR* const* names, int count, int type) {
  if (info_ref == nullptr) {
    dbg_order_debug_msg("zel_search_setup", "invalid input arguments");
    return 0;
  }
  // Remembers that the record was made in this call, so that a failed set-up can take it back.
  bool made = false;
  if (*info_ref == nullptr) {
    *info_ref = new search_info{};
    (*info_ref)->owned = 1;
    made = true;
  }
  search_info* info = *info_ref;
  info->family = family_hook(&info->family_bound);
  info->verbose = run_mode_is(1958);
  info->current_component[0] = 0;
  int added = 0;
  // Only a null or empty name adds nothing. A name that zel_search_set_target refuses still
  // counts, and its target stays in the list as inactive.
  for (int i = 0; i < count && names != nullptr; ++i) added += zel_search_add_target(info, names[i], type);
  // When names were asked for and none was added, the record is emptied again. One that is owned
  // is also deleted and the caller's pointer cleared; a caller's own record stays, without
  // targets. A count of 0 is no failure and leaves a record ready for zel_search_add_target.
  if (count >= 1 && added == 0) {
    bool owned = info->owned != 0;
    for (search_target* t : info->targets) free_target(t);
    info->targets.clear();
    info->target_count = 0;
    delete info->part_flags;
    info->part_flags = nullptr;
    if (owned || made) {
      delete info;
      *info_ref = nullptr;
    }
  }
  return added;
}

int zel_search_add_target(search_info* info, const WCHAR* name, int type) {
  if (info == nullptr || name == nullptr || name[0] == 0) {
    dbg_order_debug_msg("zel_search_add_target", "invalid input arguments");
    return 0;
  }
  // The target belongs to info->targets from here on and is deleted by search_op_end or by a
  // failed set-up. The count is kept equal to the list's size, because the stop test compares
  // against it.
  auto* t = new search_target{};
  info->targets.push_back(t);
  info->target_count = static_cast<int32_t>(info->targets.size());
  zel_search_set_target(info, t, name, type, 0, 0);
  return 1;
}

// Splits a name, settles its type and fills in the target. A name without a directory, or any name
// under search_by_name, becomes a pattern for a later walk. A name with a directory is checked at
// once and the target left inactive. The result is 0 only for a refused name; 1 doesn't mean that
// a file was found.
int zel_search_set_target(search_info* info, search_target* t, const WCHAR* name_in, int type, int reset,
                          int keep_type) {
  if (t == nullptr || name_in == nullptr) return 0;
  // The reset wipes the target's own buffers too, so name_in must not point into t->pattern;
  // zel_perform_search_default copies the pattern first.
  if (reset) *t = search_target{};
  t->record = info;
  t->active = 1;
  auto fail = [&]() {
    t->active = 0;
    return 0;
  };
  u16 name = name_in;
  // Set for names that don't follow the host's own naming rules. They skip the length limit and
  // the change to lower case below.
  bool internal = false;
  // Internal names stand for files the host knows by another name.
  if ((type == 0 || model_type(type)) && is_zorv_internal_name(name.c_str())) {
    if (!iname_uses_default_namespace(name.c_str())) return fail();
    WCHAR real[kPath] = {};
    if (get_real_name_from_iname_w_case(name.c_str(), real, kPath, 56, 1) && real[0] != 0) {
      name = real;
      // The host's name is taken literally from here on: characters such as '[' in it must not
      // turn the lookup into a wildcard search.
      t->exact_name = 1;
      internal = true;
    } else {
      dbg_err_crash("zel_search_set_target", "can't find ename for %ws", name.c_str());
    }
  }
  // The revision rides after '|'.
  const u16 name_with_revision = name;
  u16 revision;
  // The revision has to come off before the name is parsed, or it would end up in the extension or
  // version. "bolt.prt|A" leaves "bolt.prt" and "A".
  if (size_t bar = name.find(u'|'); bar != u16::npos) {
    revision = name.substr(bar + 1);
    name.resize(bar);
  }
  WCHAR dir[kPath], inst[kPath], gen[kPath], ext[32], ver[32];
  if (generic_parse_filename_buffer(name.c_str(), dir, kPath, inst, kPath, gen, kPath, ext, 32, ver, 32) != 0) {
    dbg_err_crash("zel_search_set_target", "can't parse");
    return fail();
  }
  u16 directory = dir, generic = gen, extension = ext, version = ver, instance = inst;
  // A name can't have both; the version is kept and the revision dropped.
  if (!version.empty() && !revision.empty()) {
    dbg_err_crash("zel_search_set_target", "bad versions");
    revision.clear();
  }
  int candidate = 0;
  if (!directory.empty() && is_ug_file_path(name.c_str())) {
    internal = true;
    candidate = ZFA_TYPE_FOREIGN_PART;
  }
  // With keep_type the caller's type replaces what the path suggested, and a nonzero one also
  // keeps the extension from deciding below.
  if (keep_type) candidate = type;
  const bool verbose = run_mode_is(1958) != 0;
  int decided;
  // The type is settled in this order: a foreign part replaces a request for type 1, 2 or -1 but
  // no other; next, with a known candidate or no extension, the request stands, and -1 takes the
  // candidate; otherwise the extension decides.
  if (candidate == ZFA_TYPE_FOREIGN_PART) {
    decided = (type == 1 || type == 2 || type == -1) ? ZFA_TYPE_FOREIGN_PART : type;
  } else if (candidate != 0 || extension.empty()) {
    decided = type == -1 && candidate != 0 ? candidate : type;
  } else {
    int ext_type = obj_type_from_wext(extension.c_str());
    if (ext_type == 2 && type == ZFA_TYPE_FOREIGN_PART) ext_type = ZFA_TYPE_FOREIGN_PART;
    if (obj_type_is_foreign_model(ext_type)) internal = true;
    decided = ext_type;
    if (ext_type != type && type != -1 && instance.empty() && obj_type_keeps_foreign_ext(type)) {
      // The odd extension becomes part of the name of the type asked for.
      generic += u"." + extension;
      if (!version.empty()) generic += u"." + version;
      // The version is now part of the name and must not be appended a second time. Base "a",
      // extension "b" and version "2" become the name "a.b.2", followed by the extension of the
      // type asked for.
      version.clear();
      extension = lower_text(widen(obj_type_extension(type)));
      decided = type;
      if (verbose) dbg_info_msg("zel_search_set_target", "adjusted name %ws", generic.c_str());
    }
  }
  if (obj_type_is_foreign_model(decided)) t->exact_name = 1;
  if (!internal) {
    // The limit counts one more than the longest name: with a limit of 32, 31 characters pass and
    // 32 don't.
    if (generic.size() >= static_cast<size_t>(obj_type_name_limit(decided))) {
      if (decided == 2 && type == 0) {
        // A name too long for type 2 may still be a foreign part when the caller named no type. It
        // is let through, and zel_search_record_match then accepts only files that prove to be
        // one.
        t->verify_foreign_part = 1;
        dbg_info_msg("zel_search_set_target", "will verify %ws", name.c_str());
      } else {
        dbg_info_msg("zel_search_set_target", "invalid input %ws", name.c_str());
        return fail();
      }
    }
    // Only versioned types are put in lower case; other files keep the case they were given.
    if (versioned(decided)) {
      generic = lower_text(generic);
      extension = lower_text(extension);
    }
  }
  // A part or assembly instance lives in its generic's file.
  if (info != nullptr && info->record_generic && (decided == 1 || decided == 2) && !instance.empty() &&
      !generic.empty()) {
    u16 file = directory;
    if (!file.empty() && !is_sep16(file.back())) file += static_cast<char16_t>(zfa_separator());
    file += generic;
    if (!extension.empty()) file += u"." + extension;
    if (!version.empty()) file += u"." + version;
    // Only the length of the assembled path matters here: the flag is set when that path would fit
    // a path buffer.
    if (file.size() < static_cast<size_t>(kPath)) t->generic_file_built = 1;
  }
  if (directory.empty() || (info != nullptr && info->search_by_name)) {
    if (type != 0 && type != -1 && !extension.empty()) {
      int ext_type = obj_type_from_wext(extension.c_str());
      if (ext_type != type) {
        const bool ext_stands_in = obj_type_is_interchangeable(ext_type) && (type == 1 || type == 2 || type == 316);
        const bool type_stands_in =
            obj_type_is_interchangeable(type) && (ext_type == 1 || ext_type == 2 || ext_type == 316);
        // Dropping the extension lets the decided type supply its own further down. The second
        // pass of zel_perform_search_default turns a format's name into a sketch's this way.
        if (keep_type) {
          extension.clear();
        } else if (ext_stands_in) {
          decided = ext_type;
        } else if (type_stands_in) {
          decided = type;
        } else if (decided == 2 && type == 1) {
          decided = ext_type;
        } else if (!run_mode_is_none()) {
          // Reached when neither type can stand in for the other. If run_mode_is_none answers
          // nonzero, the mismatch is let through with the extension as given.
          dbg_info_msg("zel_search_set_target", "extension mismatch.\n");
          return fail();
        }
      }
    }
    if (extension.empty() && decided != -1) extension = lower_text(widen(obj_type_extension(decided)));
    // Without an extension a version would land in its place: "bolt" and "3" would make "bolt.3",
    // which reads as a name with extension "3".
    if (extension.empty()) {
      version.clear();
      revision.clear();
    }
    // The pattern names the file: an instance is looked for in its generic's.
    u16 pattern;
    if (!directory.empty()) {
      if (directory.size() >= static_cast<size_t>(kPath - 1)) {
        dbg_info_msg("add_dir_delim", "max len of %d exceeded", kPath);
      } else if (!is_sep16(directory.back())) {
        directory += static_cast<char16_t>(zfa_separator());
      }
      pattern = directory;
    }
    pattern += generic;
    if (!extension.empty()) pattern += u"." + extension;
    if (!version.empty()) pattern += u"." + version;
    // Refused and not cut, since a shortened pattern could name another file.
    if (pattern.size() >= static_cast<size_t>(kPath)) return fail();
    // The sum leaves room for the '|' and the terminator. A revision that doesn't fit is left off,
    // and the target is still searched for without it.
    if (!revision.empty() && pattern.size() + revision.size() < static_cast<size_t>(kPath - 1)) {
      pattern += u"|" + revision;
      if (verbose) dbg_info_msg("zel_search_set_target", "adding %ws", revision.c_str());
    }
    copy_out(t->pattern, pattern, kPath);
    copy_out(t->instance, lower_text(instance), kPath);
    // The generic is stored beside the instance because zel_search_record_match needs both to form
    // "instance<generic>".
    copy_out(t->generic, generic, kPath);
    t->type = decided;
    if (verbose) stdio_redirect_printf("zel_search_set_target:  searching for %s\n", narrow(pattern).c_str());
    return 1;
  }
  // A name with a directory is checked where it stands: as given, or as
  // the generic's file of an instance.
  u16 path = name_with_revision;
  // "/w/bolt<screw>.prt.2" is checked as "/w/screw.prt.2", because the instance has no file of its
  // own. The directory can't be empty on this route, so looking at its last character is valid.
  if (!instance.empty()) {
    path = directory;
    if (!is_sep16(path.back())) path += static_cast<char16_t>(zfa_separator());
    path += generic;
    if (!extension.empty()) path += u"." + extension;
    if (!version.empty()) path += u"." + version;
  }
  if (path.size() >= static_cast<size_t>(kPath)) return fail();
  copy_out(t->pattern, path, kPath);
  copy_out(t->instance, lower_text(instance), kPath);
  copy_out(t->generic, generic, kPath);
  t->type = decided;
  // A name that states its version or revision gets no file object and is recorded as written,
  // without asking the location for its highest version.
  Zfa* z = version.empty() && revision.empty() ? zfa_new_from_name_exact(narrow(path).c_str()) : nullptr;
  if (z != nullptr && decided == ZFA_TYPE_FOREIGN_PART) zfa_put_obj_type_keep_ext(z, ZFA_TYPE_FOREIGN_PART);
  // A location that can neither list a directory nor report versions can't answer the question
  // below, so there the name is recorded as given.
  if (z != nullptr && (zfaloc_supports_method(z, ZfaDirReadNext) || zfaloc_supports_method(z, ZfaGetFileVersion))) {
    if (extension.empty() && decided != -1) zfa_put_obj_type(z, decided);
    bool found = zfa_resolve_version(z) == ZFA_OK;
    // A file may exist without any version number, so a plain access check follows when no version
    // could be resolved.
    if (!found && zfa_access(z, 0) == 1) {
      found = true;
      if (verbose) dbg_info_msg("zel_search_set_target", "exists with no highest version");
    }
    u16 full = full_name_of(z);
    if (!full.empty()) copy_out(t->pattern, full, kPath);
    if (found) {
      t->checked_directly = 1;
      // The object is kept only when an instance may have to be set on it. Otherwise it is
      // released first and the match goes by path; the release at the end then relies on z having
      // been cleared.
      const bool pass = !instance.empty() && info != nullptr && info->keep_object;
      if (!pass) zfa_free_zel_file(&z);
      zel_search_record_match(t->pattern, z, t);
    }
  } else {
    zel_search_record_match(path.c_str(), nullptr, t);
  }
  zfa_free_zel_file(&z);
  // The check here was the whole search for this target, found or not, so later walks must pass it
  // over.
  t->active = 0;
  return 1;
}

// ---- searching ------------------------------------------------------------------------

int zel_perform_search_low(const char* keys, search_info* info) {
  if (info == nullptr || keys == nullptr || keys[0] == '\0') {
    dbg_order_debug_msg("zel_perform_search_low", "invalid input arguments");
    return 0;
  }
  // Targets that were checked directly at set-up may already complete the search, and then no
  // component needs a visit.
  if (info->need_all && info->found_count == info->target_count) return info->found_count;
  return run_search(widen(keys), info);
}

int zel_search_find_match(const WCHAR* keys, search_info* info) {
  if (info == nullptr) {
    dbg_err_crash("zel_search_find_match", "no search_info");
    return 0;
  }
  // The setting stays on the record, so later searches with it also stop at the first match. Null
  // keys just report what set-up has already found.
  info->first_match_only = 1;
  return keys != nullptr ? run_search(keys, info) : info->found_count;
}

// Searches one component according to its kind and returns 1 if it matched. A null matches is
// allowed and turns off the skipping of repeated paths in a list. The name is kept in info only
// while the component is searched, for the message about a match.
int zel_search_component_matches(const WCHAR* name, search_component* c, search_info* info,
                                 search_path_match** matches) {
  if (c == nullptr || info == nullptr) return 0;
  copy_out(info->current_component, name != nullptr ? u16(name) : u16(), SEARCH_NAME_MAX + 1);
  bool matched = false;
  switch (c->kind) {
    case SEARCH_KIND_DIR:
    case SEARCH_KIND_CURRENT:
      if (c->path[0] != 0) matched = search_directory(c->path, info);
      break;
    case SEARCH_KIND_NESTED:
      if (c->extra != nullptr) {
        // The walk returns a running total, so only the difference shows whether this component
        // found something. A further hit for a target that was already counted doesn't raise it.
        int before = info->found_count;
        walk(static_cast<const WCHAR*>(c->extra), info, matches);
        matched = info->found_count > before;
      }
      break;
    case SEARCH_KIND_LIST: {
      auto* list = static_cast<search_dir_list*>(c->extra);
      for (int i = 0; list != nullptr && i < list->count; ++i) {
        if (list->objects[i] == nullptr) {
          if (info->verbose) dbg_info_msg("zel_search_array_list_search", "NULL zfa");
          continue;
        }
        if (matches != nullptr && add_check_path_match(list->paths[i], SEARCH_KIND_DIR, 0, matches)) continue;
        if (search_directory(list->paths[i], info)) {
          matched = true;
          if (should_stop(info)) break;
        }
      }
      break;
    }
    case SEARCH_KIND_CATALOG:
    case SEARCH_KIND_CATALOG_ALL:
      if (c->path[0] != 0) matched = search_catalog(c->path, info);
      break;
    default:
      dbg_info_msg("zel_search_component_matches", "bad component flag.");
      break;
  }
  info->current_component[0] = 0;
  return matched ? 1 : 0;
}

// The single place where a match is stored. The path passes the filter and the foreign part test,
// is turned into an instance's name, completed with its version and turned into an internal name,
// each where it applies. Every refusal comes before the path is stored, so the target's list, its
// count and its active flag stay as they were.
int zel_search_record_match(const WCHAR* path_in, Zfa* file, search_target* t) {
  if (path_in == nullptr || t == nullptr || t->record == nullptr) return 0;
  search_info* info = t->record;
  u16 path = path_in;
  if (info->filter != nullptr && info->filter(path.c_str(), info->filter_data) == 0) return 0;
  if (t->verify_foreign_part && !(file != nullptr ? is_ug_file(file) : is_ug_file_path(path.c_str()))) {
    dbg_info_msg("zel_search_record_match", "rejecting %ws", path.c_str());
    return 0;
  }
  bool from_object = false;
  if (info->record_generic && t->instance[0] != 0) {
    // A location that keeps revisions names the instance itself.
    const int versioning = file != nullptr ? zfaloc_call_F(file, ZfaLocGetVersioning) : -1;
    // The test against -1 must come before the bit test, because -1 has all bits set and would
    // pass for any flag. It also makes sure that file isn't null in the calls that follow.
    if (info->keep_object && versioning != -1 && (versioning & ZFA_LOC_REVISIONS) &&
        (!t->checked_directly || zfa_find_highest_version(file, nullptr) == ZFA_OK)) {
      dbg_info_msg("zel_search_record_match", "set based on gen_zfa");
      const std::string instance = narrow(t->instance);
      u16 full;
      if (zfa_set_family_instance(file, instance.c_str()) == ZFA_OK) full = full_name_of(file);
      if (full.empty()) {
        dbg_info_msg("zel_search_record_match", "failed to record from gen_zfa");
        return 0;
      }
      path = full;
      // The name came from the file object and is complete, so the step below must not look it up
      // again.
      from_object = true;
      if (info->verbose) dbg_info_msg("zel_search_record_match", "made %ws from gen_zfa", path.c_str());
    } else {
      WCHAR d[kPath], inst[kPath], gen[kPath], ext[32], ver[32];
      if (generic_parse_filename_buffer(path.c_str(), d, kPath, inst, kPath, gen, kPath, ext, 32, ver, 32) != 0)
        return 0;
      u16 name = lower_text(std::char_traits<char16_t>::compare(t->instance, t->generic, kPath) == 0
                           ? u16(t->instance)
                           : u16(t->instance) + u"<" + lower_text(u16(t->generic)) + u">");
      // With directory "/lib/", instance "bolt" and generic "screw", "/lib/screw.prt.3" becomes
      // "/lib/bolt<screw>.prt.3". If instance and generic are the same, the name is written once,
      // without brackets.
      path = u16(d) + name;
      if (ext[0] != 0) path += u16(u".") + ext;
      if (ver[0] != 0) path += u16(u".") + ver;
    }
  }
  if (info->keep_object && !from_object) {
    Zfa* z = zfa_new_from_name_exact(narrow(path).c_str());
    if (z != nullptr) {
      // Completes the path with a version where it has none. If no object or full name can be had,
      // the path stays as it was.
      zfa_set_version_if_missing(z);
      u16 full = full_name_of(z);
      if (!full.empty()) path = full;
      zfa_free_zel_file(&z);
    }
  }
  if (model_type(t->type) && !info->no_internal_names && should_use_zorv_internal_name(path.c_str(), -1)) {
    Zfa* real = zfa_new_from_name_exact(narrow(path).c_str());
    Zfa* internal_file = nullptr;
    zfa_alloc_zel_file(&internal_file);
    bool made = real != nullptr && internal_file != nullptr && zfainame_get_internal_name_zfa(real, internal_file) != 0;
    u16 iname = made ? full_name_of(internal_file) : u16();
    // Both objects are released before the result is tested, so the refusal below leaks neither.
    zfa_free_zel_file(&real);
    zfa_free_zel_file(&internal_file);
    if (iname.empty()) {
      dbg_info_msg("zel_search_record_match", "failed to generate iname for %ws", path.c_str());
      return 0;
    }
    path = iname;
  }
  t->found.push_back(path);
  ++t->found_count;
  if (info->verbose)
    stdio_redirect_printf("zel_search_record_match:\n  FOUND %s\n  IN %s\n", narrow(path).c_str(),
                          narrow(info->current_component).c_str());
  // info counts targets, not files: a target with three matches adds one. Under first_match_only
  // the target is retired here, while the search can go on for the others.
  if (t->found_count == 1) {
    ++info->found_count;
    if (info->first_match_only) t->active = 0;
  }
  return 1;
}

int zel_perform_search_default(search_info* info) {
  if (info == nullptr) return 0;
  search_part_flags* flags = info->part_flags != nullptr ? info->part_flags : zel_search_default_part_flags();
  const char* text = zel_search_default_path_text(flags);
  const std::string keys = text != nullptr ? text : "";
  if (!keys.empty()) zel_perform_search_low(keys.c_str(), info);
  // The second pass runs only while targets are missing and single_pass is off. Targets of type 33
  // that are still active are set up again as type 11.
  if (info->found_count < info->target_count && !info->single_pass && info->target_count > 0) {
    bool again = false;
    for (search_target* t : info->targets) {
      if (!t->active || t->type != kTypeFormat) continue;
      // The copy is needed because the reset in the next call wipes t->pattern before the name
      // would be read.
      const u16 pattern = t->pattern;
      zel_search_set_target(info, t, pattern.c_str(), kTypeSketch, 1, 1);
      again = true;
    }
    // This walk covers every target still active, not just those set up again.
    if (again && !keys.empty()) zel_perform_search_low(keys.c_str(), info);
  }
  return info->found_count;
}

int search_op_end(search_info** info_ref) {
  if (info_ref == nullptr) {
    dbg_info_msg("search_op_end", "invalid input");
    return 0;
  }
  search_info* info = *info_ref;
  // The pointer is cleared at the end, so a second call with it does nothing and returns 1.
  if (info == nullptr) return 1;
  for (search_target* t : info->targets) free_target(t);
  info->targets.clear();
  info->target_count = 0;
  delete info->part_flags;
  info->part_flags = nullptr;
  // A record the caller provided is emptied but not deleted, yet the caller's pointer is cleared
  // in both cases.
  if (info->owned) delete info;
  *info_ref = nullptr;
  return 1;
}

// ---- the callers' searches --------------------------------------------------------------

namespace {

bool path_inside(const WCHAR* component, const WCHAR* outer) {
  const WCHAR* inner_path = zel_search_component_get_path(component);
  const WCHAR* outer_path = zel_search_component_get_path(outer);
  // Without an outer path nothing can be inside it. A missing inner path counts as inside, which
  // makes the caller drop that part from the search.
  if (outer_path == nullptr) return false;
  if (inner_path == nullptr) return true;  // missing counts as inside
  size_t n = std::char_traits<char16_t>::length(outer_path);
  return std::char_traits<char16_t>::compare(inner_path, outer_path, n) == 0;
}

}  // namespace

int zel_search_in_default_path(int count, const int* types, const WCHAR* const* names, WCHAR (*results)[260],
                               search_info* given) {
  search_info* info = given;
  if (info == nullptr) {
    info = new search_info{};
    info->owned = 1;
  }
  info->record_generic = 1;
  info->need_all = 1;
  // The record gets its own copy, because the parts are switched on and off below and the shared
  // defaults must not change with them. search_op_end deletes it.
  if (info->part_flags == nullptr) info->part_flags = new search_part_flags(*zel_search_default_part_flags());
  search_part_flags* flags = info->part_flags;
  info->family = family_hook(&info->family_bound);
  info->verbose = run_mode_is(1958);
  for (int i = 0; i < count && names != nullptr; ++i) {
    const int type = types != nullptr ? types[i] : 0;
    zel_search_add_target(info, names[i], type);
    // Looking for a format needs part 6 in the path, so it is switched on if the defaults leave it
    // out.
    if (type == kTypeFormat && !flags->parts[6]) {
      flags->parts[6] = 1;
      flags->changed = 1;
    }
  }
  // A user object directory inside the common space or workspace would be
  // searched twice.
  if (flags->parts[1]) {
    if (flags->parts[3] && zel_search_component_get_path(u"PDM_COMMONSPACE") != nullptr &&
        path_inside(u"USR_OBJECT_DIR", u"PDM_COMMONSPACE")) {
      flags->parts[1] = 0;
      flags->changed = 1;
    }
    // Part 1 is tested again since the check above may just have cleared it.
    if (flags->parts[1] && flags->parts[2] && zel_search_workspace_is_set() &&
        path_inside(u"USR_OBJECT_DIR", u"PDM_WORKSPACE")) {
      flags->parts[1] = 0;
      flags->changed = 1;
    }
  }
  flags->changed = 1;  // the copy's text is its own
  int found = zel_perform_search_default(info);
  // When nothing at all was found, the results are not written, so a caller that reads them
  // regardless must clear them first. Otherwise a target without a match gets an empty string, and
  // one with several gets its first.
  if (found > 0 && results != nullptr) {
    for (int i = 0; i < count && i < info->target_count; ++i) {
      results[i][0] = 0;
      if (!info->targets[static_cast<size_t>(i)]->found.empty())
        copy_out(results[i], info->targets[static_cast<size_t>(i)]->found.front(), 260);
    }
  }
  // Only a record made here is ended. A caller's own keeps its targets and matches for reading,
  // and the caller must end it.
  if (given == nullptr) search_op_end(&info);
  return found;
}

int zel_search_result_to_buff(const WCHAR* name, const WCHAR* ext, const char* keys, WCHAR* result) {
  if (result == nullptr) {
    dbg_order_debug_msg("zel_search_result_to_buff", "invalid input arguments");
    return 0;
  }
  // The extension counts only with its leading dot; without one it is ignored and the type is left
  // open as -1.
  int type = ext != nullptr && ext[0] == u'.' ? obj_type_from_wext(ext + 1) : -1;
  u16 full = name != nullptr ? u16(name) : u16();
  if (ext != nullptr && ext[0] == u'.') {
    WCHAR d[kPath], inst[kPath], gen[kPath], e[32], ver[32];
    // The extension is added only where the name has none: "bolt" with ".prt" becomes "bolt.prt",
    // while "bolt.prt" stays as it is.
    if (generic_parse_filename_buffer(full.c_str(), d, kPath, inst, kPath, gen, kPath, e, 32, ver, 32) == 0 &&
        e[0] == 0)
      full += ext;
  }
  search_info* info = nullptr;
  const WCHAR* names[] = {full.c_str()};
  if (zel_search_setup(&info, names, 1, type) == 0 || info == nullptr) return 0;
  zel_perform_search_low(keys, info);
  int answer = 0;
  // The answer is taken from the target and not from the search's return value, because a name
  // with a directory may have been found during set-up, even with empty keys. On a miss, result is
  // left unwritten.
  if (!info->targets.empty() && !info->targets.front()->found.empty()) {
    copy_out(result, info->targets.front()->found.front(), 260);
    answer = 1;
  }
  search_op_end(&info);
  return answer;
}

int zfa_find_in_default_path(Zfa* file, Zfa* out) {
  if (!zfa_valid(file)) return SEARCH_ERR_BAD_ARG;
  char name[ZFA_NAME_SIZE];
  if (zfa_get_file_name(file, ZFA_NM_NAME | ZFA_NM_EXT | ZFA_NM_VERSION, name) != ZFA_OK) return SEARCH_ERR_MISSING;
  int type = file->obj_type;
  // These types say nothing definite about the file. They become 0, with which the file's
  // extension decides.
  if (type == -10 || type == ZFA_TYPE_UNKNOWN || (type >= -4 && type <= -1)) type = 0;
  search_info* info = new search_info{};
  info->owned = 1;
  info->content_hint = 1;
  // The result goes into a file object, so it must be the real file name and not an internal one.
  info->no_internal_names = 1;
  const u16 wide_name = widen(name);
  const WCHAR* names[] = {wide_name.c_str()};
  int types[] = {type};
  WCHAR result[1][260] = {};
  int found = zel_search_in_default_path(1, types, names, result, info);
  // The record was passed in, so the search didn't end it; this call does. The result was copied
  // to a local buffer before that.
  search_op_end(&info);
  if (found == 0 || result[0][0] == 0) return SEARCH_ERR_MISSING;
  return zfa_put_name(out, narrow(result[0]).c_str()) == ZFA_OK ? 0 : SEARCH_ERR_MISSING;
}

// ---- catalog records ---------------------------------------------------------------------

namespace {

// Record n: its type, its name (into a buffer of name_size) and its
// subdirectory. A name that does not fit is reported and not copied.
bool read_record(Zfa* catalog, int width, int record, int* type, char* name, size_t name_size, char* subdir,
                 bool* too_long) {
  *too_long = false;
  if (catalog == nullptr || width <= 0 || record < 2) return false;
  // Each record takes width bytes and one more that separates it from the next. With width 256,
  // record 2 starts at 65 and record 3 at 65 + 257 = 322. The sum is done in 64 bits and read_at
  // refuses what an int can't hold.
  const int64_t offset = kCatalogHeader + static_cast<int64_t>(width + 1) * (record - 2);
  std::vector<char> buffer(static_cast<size_t>(width) + 1);
  int got = 0;
  // A record cut short by the end of the file is refused, since its last field could be
  // incomplete.
  if (!read_at(catalog, offset, width, buffer.data(), &got) || got < width) return false;
  buffer[static_cast<size_t>(got)] = '\0';
  const char* p = buffer.data();
  char* end = nullptr;
  long value = std::strtol(p, &end, 10);
  if (end == p) return false;
  p = end;
  // Takes the next word of the record: 1 if copied, 0 if none is left, -1 if it doesn't fit with
  // its terminator. Only blanks and tabs are skipped, so a line break ends the record's fields.
  auto token = [&](char* out, size_t size) -> int {
    while (*p == ' ' || *p == '\t') ++p;
    size_t n = std::strcspn(p, " \t\r\n");
    if (n == 0) return 0;
    if (n >= size) return -1;
    std::memcpy(out, p, n);
    out[n] = '\0';
    p += n;
    return 1;
  };
  int named = token(name, name_size);
  if (named < 0) {
    dbg_info_msg("binary_srch_obj", "name too long");
    *too_long = true;
    return false;
  }
  if (named == 0 || token(subdir, kPath) != 1) return false;
  *type = static_cast<int>(value);
  return true;
}

}  // namespace

// The name buffer must hold kCatalogNameMax bytes and subdir kPath. The type is written only on
// success, but name may be filled even when the subdirectory is missing.
int zel_catalog_read_record(Zfa* catalog, int width, int record, int* type, char* name, char* subdir) {
  bool too_long = false;
  return read_record(catalog, width, record, type, name, kCatalogNameMax, subdir, &too_long) ? 1 : 0;
}

// Returns the number of the record with this type and name, or 0. The records must be sorted by
// type and, within a type, by name in byte order, so case matters.
int binary_srch_obj(Zfa* catalog, int count, int width, int type, const char* name) {
  if (catalog == nullptr || name == nullptr || count <= 0) return 0;
  // With a count of 3 the records are 2, 3 and 4, and the first one tried is 3.
  int64_t low = 2, high = static_cast<int64_t>(count) + 1;
  while (low <= high) {
    int64_t middle = low + (high - low) / 2;
    int record_type = kFailedRecordType;
    // The buffer is larger than a valid name, so that an overlong one can still be read and
    // compared and the search can go on past it.
    char record_name[kPath] = "", subdir[kPath];
    bool too_long = false;
    if (!read_record(catalog, width, static_cast<int>(middle), &record_type, record_name, sizeof record_name, subdir,
                     &too_long)) {
      dbg_info_msg("binary_srch_obj", "read failed");
      record_type = kFailedRecordType;
    } else if (std::strlen(record_name) >= static_cast<size_t>(kCatalogNameMax)) {
      dbg_info_msg("binary_srch_obj", "name too long");
    }
    // A name too long to be a name orders by its type and never equals.
    int order = type < record_type ? -1 : type > record_type ? 1 : std::strcmp(name, record_name);
    if (order == 0 && std::strlen(record_name) < static_cast<size_t>(kCatalogNameMax)) return static_cast<int>(middle);
    // A tie gets here only with an overlong name. It goes to the lower half like a smaller key, so
    // the range still shrinks and the loop ends.
    if (order <= 0)
      high = middle - 1;
    else
      low = middle + 1;
  }
  return 0;
}
