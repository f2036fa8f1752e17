// Searches along search-path components (coreservices/spath.h) that open
// and test files through file objects: the simple look-up of the first
// existing file, opening a file object along a key list, and adding
// directories to a component's directory list.
//
// Keys are comma-separated component names ("CURRENT_DIR,ZEL_TEXT_DIR").
#pragma once

#include "coreservices/spath.h"
#include "fileaccess/zfa.h"

/// The first existing file name (with ext, beginning with '.', when it has
/// no extension) in the components of keys (native text), tried in order;
/// lower folds the name and extension. A name whose directory part is
/// absolute is answered as given without a look at the disk. With
/// any_version the highest existing version of the file also counts. 1 with
/// the full name in result (260 units), else 0.
int zel_perform_search_no_ver(const WCHAR* name, const WCHAR* ext, const char* keys, int lower,
                              WCHAR* result, int any_version);
/// The same with any_version 0.
int zel_perform_search_no_ver_default(const WCHAR* name, const WCHAR* ext, const char* keys,
                                      int lower, WCHAR* result);

/// Opens file in the first directory of keys (wide) where the open with
/// mode succeeds; a file whose name has a directory part is opened only as
/// it stands. version > 0 is set on file first. 0 when opened (file names
/// what was opened), 1 when not.
int zfa_search_fopen(Zfa* file, const WCHAR* keys, const char* mode, int version);

/// Adds directories to a list: with split, paths is cut at ';', ' ' and ','
/// (quotes keep separators); each token naming an accessible directory is
/// stored as its full name with its object; with keep_invalid others are
/// stored as written without object. A path is stored once. 92 for a null
/// list, 78 when the list is full, 100 when keep_invalid is set and no
/// token was a valid directory, else 0.
int add_path_to_array_low(const WCHAR* paths, search_dir_list* list, int split, int keep_invalid);
/// add_path_to_array_low on the list of component name: 4 when the
/// component is missing, 92 when it is not a list (kind 5), 0 when it has
/// no list attached.
int zel_search_list_add_paths(const WCHAR* name, const WCHAR* paths, int split, int keep_invalid);
/// The same for a native name (92 when null), keep_invalid 0.
int zel_search_list_add_paths_narrow(const char* name, const WCHAR* paths, int split);
