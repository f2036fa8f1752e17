// Parsing a path into a Zfa and building names from one.
//
// A path is split front to back: the location part, claimed by a location
// type (host, drive and directory for the standard file system), then the
// tail: name, '.' and extension, then either '.' and a numeric version or
// '|' and a revision text ("part.prt.3", "part.prt|B.1"). '$NAME' references
// and a leading '~' are expanded first; a relative name is resolved against
// a reference directory. Building goes the other way, folding the name to
// lower case for versioned object types unless the object's case is exact.
#pragma once

#include "fileaccess/zfa.h"

/// Bits of the `what` word of the name builders.
constexpr int ZFA_NM_HOST = 0x1;
constexpr int ZFA_NM_DEVICE = 0x2;
constexpr int ZFA_NM_PATH = 0x4;
constexpr int ZFA_NM_LOCATION = 0x7;
constexpr int ZFA_NM_NAME = 0x8;
constexpr int ZFA_NM_EXT = 0x10;
constexpr int ZFA_NM_VERSION = 0x20;
constexpr int ZFA_NM_REVISION = 0x40;
constexpr int ZFA_NM_ALL = 0x7F;

// ---- setting the name -------------------------------------------------------

/// zfa_put_name_low (z, null, path, -1).
int zfa_put_name(Zfa* z, const char* path);
/// zfa_put_name_low (z, reference, path, -1).
int zfa_put_name_rel(Zfa* z, Zfa* reference, const char* path);
/// Sets the whole name: expands references, claims the location, splits
/// the tail, resolves a relative name against reference and decides the
/// object type. 11 invalid; 9 for a null path, one of 260 characters or
/// more, one that cannot be expanded, or the shared current directory.
int zfa_put_name_low(Zfa* z, Zfa* reference, const char* path, int dir_mode);
/// The low setter: re-initialises the name, lets the location types claim
/// the text (claim_start -1 all, 0 none, n only type n) and splits the rest.
/// With copy clear the text may be cut in place while parsing (it is
/// restored before returning).
int zfa_put_name_parse(char* text, int copy, int case_check, int dir_mode, Zfa* z, int claim_start);
/// Splits a whole path text without a Zfa; every out may be null (buffers
/// of 260). 9 for a null text.
int zfa_parse_filename_tail(const char* text, char* dir, char* name, char* ext, char* revision,
                            int* version, int* obj_type, int* instance);
/// The value of an optional '-' and digits without a leading zero that fit
/// in 16 bits signed; 0 otherwise.
int zfa_parse_version_number(const char* text, int len = -1);

// ---- building names ---------------------------------------------------------

/// The parts of the name selected by what into a 260-byte buffer; the
/// location only all together (else 9, "can't split location").
int zfa_get_full_name_low(Zfa* z, char* buffer, int fold, int what);
/// Everything, folded for known versioned object types.
int zfa_get_full_name(Zfa* z, char* buffer);
int zfa_get_full_name_fold(Zfa* z, char* buffer, int fold);
/// Wide forms (260 units); the buffer is emptied on failure; 9 for null.
int zfa_get_full_name_wide(Zfa* z, WCHAR* buffer);
int zfa_get_full_name_wide_fold(Zfa* z, WCHAR* buffer, int fold);
/// Like the full name but with a partial location (host, device, path
/// bits); only standard file-system objects may split their location.
int zfa_get_file_name_mixed_case(Zfa* z, int what, char* buffer, int fold);
int zfa_get_file_name(Zfa* z, int what, char* buffer);
int zfa_get_file_name_wide(Zfa* z, int what, WCHAR* buffer);
/// The location part only.
int zfa_get_dir_name(Zfa* z, char* buffer);
/// The name component, or for a directory object its last path element.
int zfa_get_name_field(Zfa* z, char* buffer);
/// The extension (260). 11 invalid or for an overlong extension.
int zfa_get_ext(Zfa* z, char* buffer);
int zfa_get_ext_wide(Zfa* z, WCHAR* buffer);
/// Host and device components (32 bytes). 11 invalid.
int zfa_get_host(Zfa* z, char* buffer);
int zfa_get_device(Zfa* z, char* buffer);
/// The native form of the directory path (260): '..' pairs collapsed and,
/// in the windows style, '/' runs turned into one '\'.
int zfa_to_native_path(Zfa* z, char* buffer);

// ---- changing parts ---------------------------------------------------------

/// Sets the path component after normalising separators and "./" elements;
/// 11 when the location has no path, 9 for a null or overlong text.
int zfa_put_path(Zfa* z, const char* path);
int zfa_put_name_component(Zfa* z, const char* name);
int zfa_put_name_component_wide(Zfa* z, const WCHAR* name);
/// Sets the extension (null: none) and derives the object type from it.
int zfa_put_ext(Zfa* z, const char* ext);
int zfa_put_ext_wide(Zfa* z, const WCHAR* ext);
/// Folds the name and extension in place.
int zfa_lower_name(Zfa* z);
/// Replaces the location by text as claimed by type (-1 all types); with
/// neither, the location type becomes 0.
int zfa_put_location(Zfa* z, const char* text, int type);
int zfa_put_location_wide(Zfa* z, const WCHAR* text, int type);
/// Fixed-size parts: host 32, device 32, path 260, name 32, ext 4.
int zfa_get_parts(Zfa* z, char* host, char* device, char* path, char* name, char* ext);
int zfa_put_parts(Zfa* z, const char* host, const char* device, const char* path, const char* name,
                  const char* ext);

// ---- absolute and relative --------------------------------------------------

int zfa_is_absolute(Zfa* z);
/// A drive-relative standard file-system name (windows style only).
int zfa_is_drive_relative(Zfa* z);
/// Resolves a relative name against the current directory.
int zfa_make_absolute(Zfa* z);
/// Resolves relative text against a directory object into z. 9 unless dir
/// is a directory object, 14 above the root, 4 for a result too long.
int zfa_resolve_relative(Zfa* z, Zfa* dir, const char* relative);
/// 4 when dir has no path, 14 when z is absolute already.
int zfa_resolve_against(Zfa* dir, Zfa* z);
/// The absolute full name of a wide path (the current directory for an
/// empty one); 9 when it does not parse.
int zfa_absolute_wname(const WCHAR* path, WCHAR* out);
/// Removes element/.. pairs in place; 1 when the text changed.
int zfa_collapse_dotdot(char* path);

/// Folding of names: 'A'-'Z' to 'a'-'z'.
void zfa_fold_name(char* text, int len = -1);
