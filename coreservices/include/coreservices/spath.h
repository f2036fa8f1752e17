// Search-path components: named directories, lists of directories and
// lists of other components that file look-ups walk in the order of a
// comma-separated key list ("CURRENT_DIR,ZEL_TEXT_DIR"). This is the
// component table with its setters and getters, the per-search list that
// keeps a directory from being searched twice, the default model search
// path's text and the catalog-file name of a catalog directory.
//
// The searches themselves open files and directories through file objects
// and are part of the file-access layer (fileaccess/zelsearch.h).
//
// Names are wide text compared without regard to case, at most 31
// characters; paths hold at most 259 characters and a terminator. Nothing
// here locks except the pool of path-match lists: components are set and
// searched on one thread at a time.
#pragma once

#include <cstdint>

#include "plat/types.h"

struct Zfa;  // file object of the file-access layer

/// Component kinds.
constexpr int32_t SEARCH_KIND_DIR = 0;          // one directory
constexpr int32_t SEARCH_KIND_NESTED = 2;       // extra: a comma list of component names
constexpr int32_t SEARCH_KIND_CURRENT = 4;      // the current directory of the moment
constexpr int32_t SEARCH_KIND_LIST = 5;         // extra: a search_dir_list
constexpr int32_t SEARCH_KIND_CATALOG = 6;      // catalog; directories inside it are skipped after
constexpr int32_t SEARCH_KIND_CATALOG_ALL = 7;  // catalog, without the skipping

constexpr int SEARCH_PATH_SIZE = 260;
/// Longest component name, in characters.
constexpr int SEARCH_NAME_MAX = 31;

/// Status codes.
constexpr int SEARCH_ERR_MISSING = 4;   // no such component
constexpr int SEARCH_ERR_FULL = 78;     // directory list cannot grow
constexpr int SEARCH_ERR_BAD_ARG = 92;  // null argument, wrong kind
constexpr int SEARCH_ERR_NONE_VALID = 100;

/// A directory list (kind 5).
struct search_dir_list {
  WCHAR (*paths)[SEARCH_PATH_SIZE];  // extensible array, growth step 20
  Zfa** objects;                     // same index; null for a path kept invalid
  int32_t count;                     // -1 until the first addition
};

/// One component.
struct search_component {
  int32_t kind;
  WCHAR path[SEARCH_PATH_SIZE];  // the directory, or empty
  void* extra;                   // kind 2: WCHAR comma list; kind 5: search_dir_list*
};

/// The entry of name or null; with create 1 a missing entry is added,
/// zero-filled. Entries are never removed and never move.
search_component* zel_search_component_lookup(const WCHAR* name, int create);
/// Creates or replaces component name with kind, extra and path (null
/// counts as empty). A path that is empty or ends with '\' or '/' is kept
/// as given; another is resolved as a directory: blanks alone give the
/// current directory, an existing directory its full name, anything else
/// stays as given. Then the "change_searchpath" callbacks of event 0 run.
/// 1, or 0 when no entry could be made or the path has 260 units or more
/// (nothing changes then).
int zel_search_component_set(const WCHAR* name, const WCHAR* path, int kind, void* extra);
/// The "change_searchpath" notification key (registered on first use), for
/// adding callbacks; -1 when it could not be registered.
int zel_search_change_notify_key();
/// zel_search_component_set (name, path, 0, null).
int zel_search_component_set_path(const WCHAR* name, const WCHAR* path);
/// The component's path (a kind-4 component is refilled first), or null
/// when the component is missing or its path is empty.
const WCHAR* zel_search_component_get_path(const WCHAR* name);
/// Refills a kind-4 entry with the current directory; other kinds unchanged.
void zel_search_component_refresh(search_component* component);
/// 1 when "PDM_WORKSPACE" exists with a non-empty path.
int zel_search_workspace_is_set();

// ---- numbered search paths --------------------------------------------------

/// The numbered paths a client of the CAD application keeps for its own
/// files: its text directory, menus, full help and resources.
constexpr int SEARCH_PATH_TEXT = 1;
constexpr int SEARCH_PATH_MENUS = 2;
constexpr int SEARCH_PATH_FULLHELP = 4;
constexpr int SEARCH_PATH_RESOURCE = 7;

/// Keeps path (as given; null counts as empty) under the number kind.
/// 0, or SEARCH_ERR_BAD_ARG for another number or a path of 260 units or
/// more (nothing changes then).
int set_search_path(int kind, const WCHAR* path);
/// The path kept under kind into out (SEARCH_PATH_SIZE units; empty when
/// none was set). 0, or SEARCH_ERR_BAD_ARG for another number or no out.
int get_search_path(int kind, WCHAR* out);

// ---- path-match lists -------------------------------------------------------

/// One directory already searched.
struct search_path_match {
  WCHAR path[SEARCH_PATH_SIZE];
  int32_t kind;
};

/// take 1: stores a pooled (or new) empty list in *list_ref; take 0: empties
/// *list_ref, returns it to the pool (at most 4 pooled; more are freed) and
/// clears the reference. 1, or 0 for a null reference.
int init_or_clear_path_match_info(search_path_match** list_ref, int take);
/// 1 when path must be skipped: the list holds the same path with the same
/// kind (kind 4 counts as 0), or a kind-6 entry whose path begins the new
/// one. Otherwise 0, and with add set {path, kind} is appended.
int add_check_path_match(const WCHAR* path, int kind, int add, search_path_match** list);

// ---- default search path ----------------------------------------------------

/// A changed word, then one switch per part of the default search path.
struct search_part_flags {
  int32_t changed;
  int32_t parts[16];  // parts 1 to 16 at index 0 to 15
};

/// The default record (changed 1 until the first build from it).
search_part_flags* zel_search_default_part_flags();
/// The comma list of the parts switched on in flags. When flags' changed
/// word is set the text is built and the word cleared (and, for the default
/// record, the text kept); otherwise the kept text is given. The text stays
/// valid until the next build.
const char* zel_search_default_path_text(search_part_flags* flags);

// ---- catalog directories ----------------------------------------------------

/// The catalog file of a directory: its last component with every '.' made
/// '_', then ".ctg.1", inside the directory ("/lib/bolts.v2" gives
/// "/lib/bolts.v2/bolts_v2.ctg.1"). 1, or 0 for null arguments or a name
/// that would not fit 260 units.
int zel_search_catalog_name(const WCHAR* dir, WCHAR* out);
/// Where record n (from 2) of a catalog with this header width starts:
/// 65 + (width + 1) × (n − 2); a width below 200 or above 260 counts as 256.
long zel_search_catalog_record_offset(int width, int record);
