// The target-based search: one record with one or more targets (names with
// object types, versions, wildcards, family instances) looked for along a
// comma list of search-path components, catalog directories included, and
// along the default model search path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "coreservices/spath.h"
#include "fileaccess/zfa.h"

struct search_info;

/// The host's family-table lookup bound as "find_file_fam_name": in
/// directory, the generic (out, 260 units) of the family instance base of
/// the type; 0 when it found one.
using zel_family_fn = int (*)(const WCHAR* directory, const WCHAR* base, WCHAR* generic, int type);
/// A candidate for which the filter answers 0 is not recorded.
using zel_search_filter_fn = int (*)(const WCHAR* path, void* data);

/// One name looked for.
struct search_target {
  WCHAR pattern[SEARCH_PATH_SIZE];  // directory, name, ".ext", ".version", "|revision"
  WCHAR family_base[32];
  WCHAR family_ext[4];
  int32_t family_enabled;
  int32_t family_tried;
  int32_t type;
  WCHAR instance[SEARCH_PATH_SIZE];  // lower case; empty when not an instance
  WCHAR generic[SEARCH_PATH_SIZE];
  std::vector<std::u16string> found;  // the matches, in order
  int32_t found_count;
  int32_t active;
  int32_t generic_file_built;
  int32_t checked_directly;
  int32_t exact_name;
  int32_t verify_foreign_part;
  search_info* record;
};

/// The search record.
struct search_info {
  std::vector<search_target*> targets;
  int32_t target_count;
  int32_t found_count;      // targets with a match
  zel_search_filter_fn filter;
  void* filter_data;
  zel_family_fn family;
  int32_t family_bound;
  int32_t first_match_only;
  int32_t need_all;
  int32_t content_hint;
  int32_t record_generic;
  int32_t search_by_name;
  int32_t single_pass;
  int32_t keep_object;
  int32_t owned;
  int32_t no_internal_names;
  search_part_flags* part_flags;  // copy of the default, made when needed
  int32_t verbose;
  WCHAR current_component[SEARCH_NAME_MAX + 1];
};

/// Makes *info when null (owned by the search), then adds count targets of
/// the type. The number added; when none of count >= 1 was, an owned
/// record is freed and *info cleared.
int zel_search_setup(search_info** info, const WCHAR* const* names, int count, int type);
/// Appends and prepares a target: 1, or 0 for a null record or empty name.
int zel_search_add_target(search_info* info, const WCHAR* name, int type);
/// Prepares one target: 1, or 0 when it cannot be searched (inactive).
int zel_search_set_target(search_info* info, search_target* target, const WCHAR* name, int type, int reset,
                          int keep_type);
/// Searches the components of keys (native comma list): the found count.
int zel_perform_search_low(const char* keys, search_info* info);
/// The same for wide keys, first match only, with its own path-match list.
int zel_search_find_match(const WCHAR* keys, search_info* info);
/// Searches one component: 1 when some target matched in it.
int zel_search_component_matches(const WCHAR* name, search_component* component, search_info* info,
                                 search_path_match** matches);
/// Records one candidate for target: 1 when recorded.
int zel_search_record_match(const WCHAR* path, Zfa* file, search_target* target);
/// Searches the default model search path of the record's part flags, with
/// the second pass of format targets as sketches: the found count.
int zel_perform_search_default(search_info* info);
/// Frees the targets, the part flags copy and an owned record; clears *info.
/// 1, or 0 for a null reference.
int search_op_end(search_info** info);

/// Looks names (with their types, or 0 for all when types is null) up
/// together along the default search path; when anything was found each
/// results[i] (260 units) gets its target's first match or is emptied. The
/// found count. info may be null (one is made and freed).
int zel_search_in_default_path(int count, const int* types, const WCHAR* const* names, WCHAR (*results)[260],
                               search_info* info);
/// One name (with ext, beginning with '.', giving its type) along keys:
/// 1 with the first match in result (260 units), else 0.
int zel_search_result_to_buff(const WCHAR* name, const WCHAR* ext, const char* keys, WCHAR* result);
/// file's name along the default search path (types -10, -6, -4 to -1
/// count as 0): 0 with out naming the file found, 4 when none, 92 for an
/// invalid file.
int zfa_find_in_default_path(Zfa* file, Zfa* out);

/// A catalog record: its object type, name and subdirectory. 1 when read.
/// Record n (from 2) of the catalog open as file, with the header's width.
int zel_catalog_read_record(Zfa* catalog, int width, int record, int* type, char* name, char* subdir);
/// Binary search of records 2 to count + 1 for (type, name): the record
/// number, or 0 when it is not there.
int binary_srch_obj(Zfa* catalog, int count, int width, int type, const char* name);
