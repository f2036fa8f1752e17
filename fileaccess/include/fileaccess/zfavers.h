// Object types and versions of a Zfa: deciding the type from the
// extension, turning an object into a directory object, and the version
// clean-up for locations that keep no versions.
#pragma once

#include "fileaccess/zfa.h"

/// Location versioning bits (ZfaLocGetVersioning).
constexpr int ZFA_LOC_NUMERIC_VERSIONS = 0x2;
constexpr int ZFA_LOC_REVISIONS = 0x4;

/// A location without the method (or answering -1) keeps numeric versions
/// and no revisions.
int zfa_loc_keeps_versions(Zfa* z);
int zfa_loc_keeps_revisions(Zfa* z);

/// Stores the version and clears the exact-case flag; 11 invalid.
int zfa_set_version(Zfa* z, int version);
/// Clears a version or revision the location does not keep; 1 when it did.
int zfa_clean_up_version(Zfa* z);
/// Sets the object type from the extension (see the name rules); strict
/// refuses names that only long-name types accept.
int zfa_type_from_extension(Zfa* z, int name_length, int strict);
/// Makes z a directory object: its file text becomes the last path element.
int zfa_make_directory(Zfa* z);
/// Stores the object type; a table type takes its extension (lower case),
/// -5 makes a directory object. 11 invalid, 9 for a type without extension.
int zfa_put_obj_type(Zfa* z, int type);
/// The version to open for an open kind (0 own, 1 highest, 2 next new).
int zfa_version_for_open(Zfa* z, int kind, int* out);

/// A new directory object for the directory that holds the file (name,
/// extension, revision and version cleared); a copy of a directory object.
/// Null when z is invalid or memory runs out.
Zfa* zfa_dir_of(Zfa* z);
/// The absolute parent into out: a file's directory or a directory's
/// parent, without revision or version. A root asks the location; a
/// standard file-system directory without path stands for the current
/// directory. 11 invalid, 14 when there is no parent.
int zfa_parent_dir(Zfa* z, Zfa* out);
/// The path of dir below base as a relative directory object in out. 1 when
/// hosts or devices differ (empty counts as this computer's, or the current
/// directory's) or base is not above dir; 11 unless both are directory
/// objects of one location type.
int zfa_relative_dir(Zfa* base, Zfa* dir, Zfa* out);
/// 1 when both name the same place: location type, path, device and host
/// (an empty host and this computer's name match on local types), letter
/// case as the location tells it apart.
int zfa_same_location(Zfa* a, Zfa* b);
/// Takes the revision text of the highest version from the location
/// (ZfaGetFileVersion, whose second pointer receives up to 260 bytes of
/// revision). 11 when the location keeps no revisions, 12 when the object
/// has one, 2 when the location finds no version.
int zfa_set_version_if_missing(Zfa* z);
