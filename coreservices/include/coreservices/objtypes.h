// Object types and authors.
//
// Every file the system handles has an object type: a number that says what
// the file is (part, assembly, drawing, a foreign model, a picture ...). The
// object-type table, built into the program, gives each type its extension,
// description, name-length limit, class numbers and flags; the file-access
// layer and the search paths ask it which type an extension means, whether
// names of a type carry version numbers and how long they may be. The last
// row, type -1 "All File", answers every type that is not in the table.
//
// The author table names the CAD systems that write the files; the author
// column of the object-type table indexes it.
//
// The name-based lookup (obj_type_from_name) needs the name-character check
// of the file-access layer and is there (fileaccess/zelfname.h).
#pragma once

#include <cstdint>

#include "plat/types.h"

/// Flags of an object-type row that the system reads.
constexpr int32_t OBJ_TYPE_VERSIONED = 0x1;         // names carry version numbers
constexpr int32_t OBJ_TYPE_KEEPS_FOREIGN_EXT = 0x2; // foreign extensions stay in the name; long names
constexpr int32_t OBJ_TYPE_INTERCHANGEABLE = 0x4;   // stands in for the native part/assembly types
constexpr int32_t OBJ_TYPE_ALLOWS_INSTANCE = 0x200; // family-instance notation allowed

/// Static types lie below this number.
constexpr int32_t OBJ_TYPE_DYNAMIC_BASE = 750000;

/// One row of the object-type table. The texts are held in the row, so
/// that the table is plain read-only data the loader does not relocate.
struct obj_type_row {
  int32_t type;             // the object type number
  char extension[12];       // upper case, no dot; "" when the type has none
  char description[32];     // readable name
  int32_t name_limit;       // names of this type are shorter than this
  int32_t category;         // 1 parts, 2 assemblies, 3 drawings and formats, -1 none
  int32_t model_class;      // -1 for types that are not models
  const char* icon;         // icon image name or null
  int32_t ugc_type;         // class number in the native model format
  int32_t author;           // index into the author table
  int32_t flags;            // OBJ_TYPE_* and bits nobody reads
  int32_t reserved;
};

/// The table in its fixed order (the "All File" row last) and its size.
const obj_type_row* obj_type_table();
int obj_type_table_count();

/// The row of type; the first in table order when several rows share it;
/// the "All File" row when none has it. Never null.
const obj_type_row* search_by_type(int type);

/// Column accessors over search_by_type.
const char* obj_type_extension(int type);
int obj_type_name_limit(int type);
int obj_type_model_class(int type);
/// 1 when names of the type carry no version numbers.
int obj_type_not_versioned(int type);
int obj_type_keeps_foreign_ext(int type);
int obj_type_is_interchangeable(int type);
/// 0 or 1.
int obj_type_allows_instance(int type);

/// Writes the type's extension as wide text into buffer (which must hold
/// 12 units); 1 when the type is in the table, 0 for the "All File" row or
/// a null buffer.
int obj_type_copy_extension(int type, WCHAR* buffer);

/// The type of the first row in table order with this extension (native
/// text without the dot, any case); -1 for an empty extension; -2 for null
/// or an extension that no row has.
int obj_type_from_ext(const char* extension);
/// The same for a wide extension; -2 when it does not convert.
int obj_type_from_wext(const WCHAR* extension);

/// 1 for the seven model types written by other CAD systems.
int obj_type_is_foreign_model(int type);

/// Compares every row's ugc type, in type order, with mapper(type); each
/// difference is a crash report. Returns 1.
int obj_type_verify_ugc_types(int (*mapper)(int type));

/// The author index of a native author name; "Zelvo" counts as "ZELVO";
/// 0 for null, empty or unknown names.
int string_to_author(const char* name);
