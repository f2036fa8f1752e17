// File-name services that need file objects: parsing a name into
// directory, instance, generic, extension and version; building names and
// joined or full paths; opening a wide name as a run-time stream; versions
// on disk; existence tests that tolerate letter case and a missing version
// suffix; unique temporary names; the object type of a plain file name.
//
// The text-only helpers (splitting, delimiters, patterns, the platform
// signature) are in coreservices/fname.h.
//
// Names are wide text of at most 259 characters (buffers of 260 units)
// unless said otherwise.
#pragma once

#include <cstdint>
#include <cstdio>

#include "coreservices/fname.h"
#include "fileaccess/zfa.h"

/// Status of the parsers for a name they cannot take apart or that does
/// not fit its buffers.
constexpr int ZEL_FNAME_BAD = 100;

// ---- parsing ----------------------------------------------------------------

/// Every non-null output is emptied first. A name without name-special
/// characters is copied whole into generic. Otherwise dir receives the
/// directory part, ext the extension, version the version in decimal (empty
/// for none); a name ending in "<generic>" (at most 32 characters after
/// the '<') gives instance and generic, any other name goes whole to
/// generic. 0, or 100 when the name does not parse or a part does not fit.
int generic_parse_filename_buffer(const WCHAR* name, WCHAR* dir, int dir_size, WCHAR* instance,
                                  int instance_size, WCHAR* generic, int generic_size, WCHAR* ext,
                                  int ext_size, WCHAR* version, int version_size);
/// The same with the sizes 260, 32, 81, 260 and 32.
int generic_parse_filename(const WCHAR* name, WCHAR* dir, WCHAR* instance, WCHAR* generic,
                           WCHAR* ext, WCHAR* version);
/// As generic_parse_filename without the instance split; base (81 units)
/// receives the name. 0, or 100 (also for a name of more than 80
/// characters).
int parse_filename_buffer(const WCHAR* name, WCHAR* dir, WCHAR* base, WCHAR* ext, WCHAR* version);

// ---- building ---------------------------------------------------------------

/// The full name of a file object made from name with extension ext (when
/// given) and no version. 0; 100 for an empty result; 11 when no object
/// could be made; 92 for a null name or out.
int zel_file_name_with_ext(const WCHAR* name, const WCHAR* ext, WCHAR* out);
/// Without host and drive: zel_join_path (dir, -1, name, null, version,
/// out). Otherwise the windows-style full name: "\\host\drive$dir\name" or
/// "drive:dir\name", with ".version" for a version above 0. 1, or 0 for a
/// null out or parts too long.
int zel_cat_full_path_name(const WCHAR* host, const WCHAR* drive, const WCHAR* dir,
                           const WCHAR* name, int version, WCHAR* out);
/// dir (a directory not ending in a delimiter is claimed as a location with
/// the location flags, -1 for every type), name, "." ext when ext is not
/// empty and "." version when version is not 0. 1, or 0 for a null out or
/// a result of more than 259 characters (out emptied).
int zel_join_path(const WCHAR* dir, int location_flags, const WCHAR* name, const WCHAR* ext,
                  int version, WCHAR* out);
/// Without host and drive zel_join_path (dir, -1, ...); otherwise name,
/// "." and ext are joined and passed to zel_cat_full_path_name.
int zel_cat_full_path_name_ext(const WCHAR* host, const WCHAR* drive, const WCHAR* dir,
                               const WCHAR* name, const WCHAR* ext, int version, WCHAR* out);

/// Opens a wide name as a run-time stream: for "r" the file found by
/// zel_find_file_any_case; for other modes the name with its name and
/// extension lower-cased (the directory cache forgets the directory of a
/// file opened for writing). The stream, or null.
FILE* zel_fopen_wide(const WCHAR* name, const char* mode);

// ---- versions ---------------------------------------------------------------

/// The version numbers of the file, ascending, the unversioned file counted
/// as 1 (each number once), into a new extensible array of 16-bit numbers
/// (*list null when none). Their count.
int zel_get_all_versions(const WCHAR* name, int16_t** list);
/// The highest version of file (or, when null, of an object made from
/// name; a table type gives a name without extension the type's
/// extension). 0 when the file does not exist or its location keeps no
/// versions; an existing file without version answers 1 when
/// unversioned_as_1 and the process switch are set, else 0.
int zel_get_highest_version_low(const WCHAR* name, Zfa* file, int type, int unversioned_as_1);
/// zel_get_highest_version_low (name, null, -2, 1).
int zel_get_highest_version(const WCHAR* name);
/// Rewrites name (260 units) to end in "." and the next version: the
/// highest plus 1, or 1 without versions; a closing version suffix is
/// replaced. The version written, or -1 for a null name or one that would
/// not fit.
int zel_next_version_name(WCHAR* name);
/// Completes name with a version into out: a closing version is checked
/// against the disk (negative ones count back from the highest) unless
/// flags bit 0x1; without one the highest version is appended (an
/// unversioned file counting as 1 unless flags bit 0x2). The version
/// written, or -1.
int zel_name_with_version(const WCHAR* name, WCHAR* out, int flags, Zfa* file,
                          const WCHAR* type_name);
int zel_name_with_version_simple(const WCHAR* name, WCHAR* out, int flags);
/// Takes a closing ".version" off name into buffer (when given): the
/// version, 0 for none; with flags 0x1 the highest version on disk instead
/// (an unversioned file counting as 1, none 0). -1 refuses the name: empty,
/// too long, or nothing left but a directory or a version.
int version_of_file_name(const WCHAR* name, WCHAR* buffer, int flags);

// ---- existence --------------------------------------------------------------

/// 1 when the file is accessible; an object with version 1 is also tried
/// without version (and keeps version 1 when that fails too).
int zel_file_exists(Zfa* file);
/// zel_file_exists, then on a case-sensitive location the name and
/// extension lower-cased, upper-cased, lower name with upper extension and
/// upper name with lower extension; the first found stays in the object,
/// otherwise its name is restored. 1 when found.
int zel_file_exists_any_case(Zfa* file);
/// zel_file_exists_any_case on an object made from name; out receives its
/// full name. 1 when found.
int zel_find_file_any_case(const WCHAR* name, WCHAR* out);
/// Mode 0: 0 when the file's status can be read. Otherwise (and when that
/// fails) -1 unless the any-case test finds it; then, for mode not 0, 0
/// when the access test with mode succeeds, else -1.
int zel_check_file(const WCHAR* path, int mode);

// ---- other ------------------------------------------------------------------

/// A file name (native text, 260 bytes) in dir that does not exist yet:
/// the run time's temporary name with prefix, its last component cleaned
/// to name characters in lower case, followed by suffix. 1, or 0 for a null
/// out or when 1,024 tries found nothing.
int zel_unique_temp_name(const char* dir, const char* prefix, const char* suffix, char* out);

/// For a name with exactly one '.' whose part before it holds only name
/// characters, the object type of the part after it; otherwise -2.
int obj_type_from_name(const WCHAR* name);
