// File-name text helpers: splitting a name into directory, name and
// extension, the family-instance notation, name-special characters, version
// suffixes, directory delimiters and building a name from its parts.
//
// These work on the caller's text (and the system-information record)
// alone. The services that need a file object (parsing into directory,
// instance, generic, extension and version, joined and full paths, versions
// on disk, existence tests, temporary names) are in the file-access layer
// (fileaccess/zelfname.h).
//
// Names hold at most 259 characters; buffers are 260 units unless a size is
// passed. Where the directory delimiter matters, the path style chooses it:
// '/' for native paths, '\' for the windows style.
#pragma once

#include "baselib/btkfsentry.h"
#include "plat/types.h"

/// Status of the name helpers for a null argument.
constexpr int ZEL_FNAME_NULL_ARG = 92;

/// dir receives everything up to and including the last delimiter (empty
/// when there is none); of the rest, ext receives everything from the first
/// '.' that is not its first character (the dot included) and name the part
/// before it. Null outputs are skipped. 0, or 92 for a null path or one of
/// 260 units or more.
int split_path_name_ext(const WCHAR* path, WCHAR* dir, WCHAR* name, WCHAR* ext,
                        btkPathStyle style = btkPathStyle::native);

/// When text ends with a part in angle brackets, generic receives the part
/// between the brackets and instance the part before '<'; otherwise generic
/// receives the whole text and instance is empty. The outputs must hold the
/// text. 0, or 92 for a null argument.
int split_instance_notation(const char* text, char* generic, char* instance);

/// 1 when the name holds one of . @ ; / \ $ ~ ! : [ ] < > ( ); 0 otherwise
/// and for a null or empty name. A name without them is never parsed.
int name_has_special_chars(const WCHAR* name);

/// Position of a closing '.' followed by decimal digits, or of the
/// terminator when the name has no such suffix.
int version_suffix_pos(const WCHAR* name);

/// Appends delim unless the path is null, already ends with '\' or '/', or
/// is empty while allow_empty is 0. With size not -1 and a path of size - 1
/// characters or more nothing is appended ("max len of %d exceeded"). 1 when
/// appended.
int add_dir_delim(char* path, int size, char delim, int allow_empty);
int add_dir_delim_w(WCHAR* path, int size, WCHAR delim, int allow_empty);

/// Style 3 turns every '\' and '|' into '/', style 4 every '/' and '|' into
/// '\'; other styles change nothing. The position of the terminator.
int convert_path_delims(char* path, int style);

/// Removes one trailing '\' or '/'; with keep_root, not from a path of one
/// character and not when the character before it is '/', ':' or '\'. 1 when
/// removed.
int strip_dir_delim(char* path, int keep_root);

/// out receives dir (with the style's delimiter added when it has none),
/// then the name followed by "<" generic ">" when generic is given and
/// differs from it (or generic alone without a name, or when both are
/// equal), then "." ext and "." version when they are not empty. Any input
/// may be null. 0; 1 (out emptied) when the result would reach 260 units;
/// 92 for a null out.
int zel_build_pattern(const WCHAR* dir, const WCHAR* name, const WCHAR* generic, const WCHAR* ext,
                      const WCHAR* version, WCHAR* out, btkPathStyle style = btkPathStyle::native);
/// zel_build_pattern (null, instance, generic, null, null, out).
int zel_build_instance_name(const WCHAR* instance, const WCHAR* generic, WCHAR* out);

/// out (wide, at least 64 units) receives "%.15s_%.15s_%.15s_%.15s" of
/// the processor description, the operating-system name, its version and
/// its build number. The length plus 1 (1 with out empty when the text
/// does not convert), or 92 for a null out.
int zel_platform_signature(WCHAR* out);

/// The switch that counts an existing file without version number as
/// version 1 where a caller asks for it: always 1.
int zel_unversioned_as_1();
