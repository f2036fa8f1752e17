// Versions, types, family names, temporary names and neutral data of file
// objects.
#pragma once

#include <cstdint>

#include "fileaccess/zfa.h"

/// Changes the type but keeps the extension: both types must have the same
/// extension ("extension mismatch" and 1 otherwise). 11 invalid.
int zfa_put_obj_type_keep_ext(Zfa* z, int type);

/// The version of a kind (0 own, 1 highest, 2 next new; 5 as 2) found and
/// stored in the object, with the revision text the location gives; 2 when
/// kind 1 finds no file.
int zfa_find_version(Zfa* z, int kind, int* out);
int zfa_find_highest_version(Zfa* z, int* out);
int zfa_find_next_version(Zfa* z, int* out);
/// Every existing version of the file (0 for the file without one), lowest
/// first, as a new extensible int array in *out: the count, -1 on failure.
int zfa_get_versions(Zfa* z, int** out);
/// Makes the object name an existing file: no version becomes the highest,
/// -n the n-th newest. 0, or 2 when nothing fitting exists.
int zfa_resolve_version(Zfa* z);
/// Orders objects: null first, then location type, then name text (exact
/// on case-sensitive locations, case-blind otherwise), then, when asked and
/// the location keeps versions, the version.
int zfa_compare(Zfa* a, Zfa* b, int with_versions);

/// Splits the name field "instance<generic>": name_or_generic gets the
/// generic (or the whole name), instance the instance ("" for none); 260
/// bytes each. 9 invalid or null outs.
int zfa_get_family_parts(Zfa* z, char* name_or_generic, char* instance);
/// The same in wide text (260 units each).
int zfa_get_family_parts_wide(Zfa* z, WCHAR* name_or_generic, WCHAR* instance);

/// On an instance object: 0 when its instance is the given name, 17 when
/// not. On another: the name becomes "instance<name>" and the object an
/// instance. 9 for an invalid object, a null or an overlong name.
int zfa_set_family_instance(Zfa* z, const char* instance);
/// Marks an object of a family type whose name is "instance<generic>" as an
/// instance (name and extension folded, type derived again); 1 when it did.
int zfa_detect_instance(Zfa* z);
/// Turns an instance object into its generic and copies the instance name
/// to instance (260, may be null). With rename, on a location that does not
/// index instances, the revision and version go too. 1 when it changed z.
int zfa_instance_to_generic(Zfa* z, char* instance, int rename);
/// Splits a wide name into its parts (each out may be null; 260 bytes, the
/// location type an int). Asking for the location or its type parses the
/// whole name; otherwise only the tail is split. With family, name gets
/// the generic and instance the instance (both required). 9 for null,
/// overlong or unconvertible text, 11 when the tail does not parse.
int zfa_parse_to_family_components(const WCHAR* text, int family, char* location, int* location_type, char* name,
                                   char* instance, char* ext, char* revision, int* version);

/// Gives the object a new temporary name of the type, in its own directory
/// when that is writable, else in the temporary directory: '.' and the
/// type's extension in lower case, or a trailing '/' for a directory. 11
/// invalid, 1 when no name could be made.
int zfa_make_temp_name(Zfa* z, int type);

/// Neutral data that a host hangs on an object. The object owns a copy.
int zfa_set_nd_record(Zfa* z, int32_t identifier, const void* data, int32_t size);
/// 0 with the record's instantiator entries (count and list), identifier
/// and data (owned by the object); 2 without a record; 11 invalid.
int zfa_get_nd_record(Zfa* z, int* count, void** list, int32_t* identifier, const void** data);
/// Moves the record from one object to another, releasing the one the
/// target had. 11 invalid, 2 when from has none.
int zfa_move_nd_record(Zfa* from, Zfa* to);

/// Adds a host's instantiator entry to the object's record (the host keeps
/// owning it). 11 invalid, 2 without a record.
int zfa_add_nd_entry(Zfa* z, void* entry);
/// What a host application supplies for neutral data: its registered
/// instantiators (null: none registered) and the call that hands a record to
/// one of them, answering 0 when it succeeded.
struct ZfaNdHost {
  void* const* instantiators;
  int count;
  int (*instantiate)(void* instantiator, int32_t identifier, const void* data, int32_t size, Zfa* z);
};
/// Installs the host's side (copied); null removes it.
void zfa_set_nd_host(const ZfaNdHost* host);
/// Hands a record that has entries to every registered instantiator: the
/// number that succeeded; 0 without a record, entries or installed host.
int zfa_nd_propagate(Zfa* z);
