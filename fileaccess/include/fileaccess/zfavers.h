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
