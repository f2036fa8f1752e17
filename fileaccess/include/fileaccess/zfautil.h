// Process-wide objects and whole-file operations on Zfa objects: the
// current and home directories, the shared standard streams, deleting
// files, access tests and small location queries.
#pragma once

#include "fileaccess/zfa.h"

/// The current directory: a client's answer to event 1, else the shared
/// object (made on first use). Null when it cannot be made.
Zfa* zfa_cur_dir();
/// Resets the shared object from an absolute directory object, or, for
/// null (or a relative object), from the process's current directory.
int zfa_cur_dir_reset(Zfa* z);
/// Makes dir the process's current directory. 11 unless a directory object
/// on a location that can be one; 7 when not accessible; 4 without a
/// location string; 1 when the system refuses.
int zfa_chdir(Zfa* dir);
/// The home directory ("HOME", else "HOMESHARE" or "HOMEDRIVE" followed by
/// "HOMEPATH") copied into out. 1 when none can be built.
int zfa_home_dir(Zfa* out);
/// Forgets the shared home object (after the environment changed).
void zfa_home_dir_forget();

/// The shared standard-output and standard-error objects.
Zfa* zfa_stdout();
Zfa* zfa_stderr();

/// Removes a directory (with recursive, its whole tree; with force, entries
/// without write access are made writable first). 11 unless a directory
/// object; 8 when open, the working directory or a root; 7 when some entry
/// is not writable.
int zfa_delete_dir(Zfa* dir, int recursive, int force);
/// Deletes a file: kind 0 its own version, 1 the highest, 3 every version.
int zfa_delete_file(Zfa* z, int kind);
/// Non-zero when the access is allowed (mode 0 exists, 2 write); 0 for an
/// invalid object, -1 when the location cannot tell.
int zfa_access(Zfa* z, int mode);
int zfa_chmod(Zfa* z, int mode);
int zfa_is_exact_case(Zfa* z);
int zfa_is_remote_mounted(Zfa* z);
/// 1 when the location is case-sensitive (also when it cannot tell).
int zfa_loc_case_sensitive(Zfa* z);
int zfa_uses_inst_index(Zfa* z);
int zfa_get_location_string_wide(Zfa* z, WCHAR* buffer, int* type_out);
/// Whether a wide path parses to a relative name (0 when it does not parse).
int zfa_path_is_relative(const WCHAR* path);

// ---- content hints ----------------------------------------------------------

/// One property of the content hints.
struct ZfaHintProperty {
  int32_t key;
  const WCHAR* value;
};

/// Hangs content hints on z (replacing earlier ones) and tells its location.
/// Hint types 2 to 4 need a model object with a name; the model name is its
/// name and extension (lower case for versioned types). At most 9
/// properties are kept. 9 for an invalid object or model, 3 when the
/// attachment cannot be made, 6 without memory.
int zfa_set_content_hints(Zfa* z, Zfa* model, int hint_type, int hint_flags, const WCHAR* category, int count,
                          const ZfaHintProperty* properties);
int zfa_set_content_hints_wname(Zfa* z, const WCHAR* model_path, int hint_type, int hint_flags,
                                const WCHAR* category, int count, const ZfaHintProperty* properties);
/// The hints (texts null when empty; they stay owned by z): 0, or 2 with
/// zeros and nulls when z has none. 9 for an invalid object or null outs.
int zfa_get_content_hints(Zfa* z, const WCHAR** model_name, int* hint_type, int* hint_flags,
                          const WCHAR** category, int* count, const ZfaHintProperty** properties);
int zfa_has_content_hints(Zfa* z, int* out);

// ---- server locations -------------------------------------------------------

/// 1 to 5 for the server prefixes "wpp:", "ilws:", "ilcs:", "wtws:",
/// "wtpub:" of type 2 and 5 locations; 0 otherwise.
int zfa_server_loc_kind(Zfa* z);
int zfa_is_server_loc(Zfa* z);
int zfa_is_server_workspace(Zfa* z);
int zfa_is_wt_server_loc(Zfa* z);
/// The server name of a server location (260 units): 9 when not one or
/// for a null out, 1 without ':'.
int zfa_get_server_name(Zfa* z, WCHAR* out);
/// The location's ZfaGetProperty (index 1 to 16): 9 bad arguments, 11 when
/// the location has none.
int zfa_get_property(Zfa* z, int index, void* out);
/// The location's ZfaLibrarySearch: 9 unless a directory object and a
/// positive count.
int zfa_library_search(Zfa* dir, int count, void* a, void* b, void* c);
/// Whether the current user's command processor allows a network
/// directory as the current directory ("DisableUNCCheck").
int zfa_unc_check_disabled();

/// A new directory object for the parent of z (a file's directory, a
/// directory's parent), made absolute; null when there is none.
Zfa* zfa_new_parent_dir(Zfa* z);
