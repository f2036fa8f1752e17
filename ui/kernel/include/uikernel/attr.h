// Component attributes: the attribute table (every id with its data type and
// resource name), its run-time form in the resource database, and the thin
// access layer through which everything reads and writes a component's
// attributes by id.
//
// A component is a key handle; an attribute is the key's value whose number
// is the attribute id. Ids run from 1 to 768; 559 ends attribute lists;
// 560 to 735 and 761 to 768 are application ids, named per component class.
//
// The reading forms copy nothing: they hand out the stored scalar or a
// pointer into the database, valid until the attribute changes. Copies are
// made only by _ui_attr_inquire and released with _ui_attr_free.
//
// Failures are reported through _ui_msg_error (UI-INTERNAL) naming the
// function, the attribute and the component, and answered with -1, 0, 0.0
// or null. Main thread only.
#pragma once

#include "uikernel/db.h"

/// Highest attribute id.
constexpr int UI_ATTR_MAX_ID = 768;
/// The end mark of (id, value) lists; reading it does nothing.
constexpr int UI_ATTR_LIST_END = 559;
/// Rows of the attribute table.
constexpr int UI_ATTR_TABLE_ROWS = 580;

/// One row of the attribute table.
struct ui_attr_row {
  int id;
  int type;  // type number (DB_TYPE_*)
  const char* name;
};
/// The rows, in id order.
const ui_attr_row* _ui_attr_table_rows();

/// One entry of the run-time table, indexed by id.
struct ui_krn_attr_entry {
  int type;          // type number
  int code;          // type code, 0 for an unused id
  const char* name;  // null for an unused id, "" for an application id
};

// ---- The run-time table -----------------------------------------------------------

/// Adds the plain key "UI_KRN_ATTR_DB" under parent holding, as its Void
/// value 0, the 769-entry run-time table; 0 or -1.
int _ui_krn_init_attr_db(DBHandle parent);
/// The run-time table, or null before _ui_krn_init_attr_db (or after the
/// database was terminated).
const ui_krn_attr_entry* _ui_krn_attr_db();
/// Stores the type code of ids 0 to 768; 0, or -1 outside or without table.
int _ui_krn_attr_data_type(int id, int* out);
/// Stores the type number of ids 1 to 768; 0, or -1 outside or without table.
int _ui_krn_attr_type_number(int id, int* out);
/// The attribute's name for messages and resource files; null outside 1 to
/// 768 or for an unused id.
const char* _ui_krn_attr_name(DBHandle component, int id);
/// 1 when the attribute has a name that does not begin with '_' (one that
/// resource files may set), else 0.
int _ui_krn_resource_attr(DBHandle component, int id);

// ---- Reading without copying --------------------------------------------------------

/// The element count of an array, 0 for a scalar and for id 559, -1 on
/// failure. out receives an int (Int1 as 0 or 1, Int8 and Int16
/// sign-extended), a double, a text pointer ("" for none), the Void word or
/// the array pointer (null when empty).
int _ui_attr_retrieve(DBHandle component, int id, void* out);
/// The value as an int, 0 on failure. A pointer-valued attribute yields
/// only the low 32 bits of its word here: use _ui_attr_retrieve_ptr.
int _ui_attr_retrieve_int(DBHandle component, int id);
/// The value as an int when the component has the attribute, else
/// fallback (no message).
int _ui_attr_retrieve_int_or(DBHandle component, int id, int fallback);
/// The value as a pointer (text, Void word, array), null on failure.
void* _ui_attr_retrieve_ptr(DBHandle component, int id);
/// The Float value, 0.0 on failure.
double _ui_attr_retrieve_double(DBHandle component, int id);

// ---- Reading with copies ------------------------------------------------------------

/// The element count (1 for a scalar), 0 for id 559, -1 on failure. A
/// scalar is copied into out (a text as a new copy); an array into a new
/// block (texts copied too) whose address goes to out (null when empty).
int _ui_attr_inquire(DBHandle component, int id, void* out);
/// The element count (1 for a scalar), or -1.
int _ui_attr_count(DBHandle component, int id);
/// Releases what _ui_attr_inquire gave, by the attribute's type; 0 or -1.
int _ui_attr_free(int id, void* data, int count);
/// Releases a scalar slot or an array block by type code; 0 or -1.
int _ui_free_attr_value(void* data, int count, int code);

// ---- Writing ------------------------------------------------------------------------

/// Replaces a scalar from data (count ignored) or a whole array by count
/// elements from data; 0 or -1.
int _ui_attr_modify(DBHandle component, int id, const void* data, int count);
/// An integer or text attribute, the value passed as the data word; 0 or -1.
int _ui_attr_modify_int(DBHandle component, int id, const void* value);
/// A Float attribute (a double argument) or a Void one (a pointer-sized
/// word), taken by the attribute's type; 0 or -1.
int _ui_attr_modify_value(DBHandle component, int id, ...);
/// Inserts count elements before position; a negative position or one at
/// or past the end appends. 0 or -1.
int _ui_attr_insert_array(DBHandle component, int id, const void* data, int count, int position);
/// Removes count elements from position; 0 or -1.
int _ui_attr_remove_array(DBHandle component, int id, int count, int position);

// ---- Names to indices ---------------------------------------------------------------

/// For each of the count names, the position of the first equal element of
/// the component's text array goes into a sorted extensible int array
/// without duplicates, stored in out (xar_free releases it); the number of
/// indices. A count of 0 or less stores null and answers the count.
int _ui_genclass_indices_from_names(DBHandle component, int id, int count,
                                    const char* const* names, int** out);
