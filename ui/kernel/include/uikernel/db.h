// The resource database: the toolkit's one in-memory tree of named keys,
// each holding typed values numbered 0 to 768, addressed only through 32-bit
// handles because records move while handles stay.
//
// Handles: bits 0-19 index the handle table; bits 20-30 hold the entry's
// generation (key and plain value handles) or, with bit 31 set, the number
// of a value held in a direct key or a keyclass block (a classed handle).
// The root key is 0. Only db_key_is_valid recognises a handle whose key was
// deleted; every other operation trusts the handle it is given.
//
// Values: fourteen types (DB_TYPE_*). Integers travel by value in the
// pointer-sized data argument (null means 0), Float and Void by address,
// texts as the text, arrays as the address of their first element. A key
// holds its values plainly (a sorted array with a handle each), directly
// (numbered by position) or in a keyclass block laid out from a template.
//
// Failures are reported through _ui_msg_error (audience UI-INTERNAL) with
// messages beginning "DB: " and answered with 0, null, -1 or
// DB_HANDLE_ERROR by the operation's result type. Main thread only.
#pragma once

#include <cstdint>

using DBHandle = uint32_t;

constexpr DBHandle DB_HANDLE_ERROR = 0x80000001u;
constexpr DBHandle DB_ROOT_KEY = 0;
constexpr int DB_BEFORE = 0;
constexpr int DB_AFTER = 1;

/// Storage arguments of key creation (anything else is a keyclass index).
constexpr int DB_STORAGE_PLAIN = -1;
constexpr int DB_STORAGE_DIRECT = -2;
/// The storage field's values for plain and direct keys.
constexpr uint16_t DB_PLAIN_KEY = 0xFFFF;
constexpr uint16_t DB_DIRECT_KEY = 0xFFFE;

/// Value numbers run from 0 to this.
constexpr int DB_MAX_VALUE_NUMBER = 768;

/// Handle-table entry kinds.
constexpr int DB_KIND_FREE = 0;
constexpr int DB_KIND_KEY = 1;
constexpr int DB_KIND_VALUE = 2;

/// Type numbers.
enum : int {
  DB_TYPE_INT32 = 0,
  DB_TYPE_FLOAT = 1,
  DB_TYPE_ASCII = 2,
  DB_TYPE_WCHAR = 3,
  DB_TYPE_VOID = 4,
  DB_TYPE_INT_ARRAY = 5,
  DB_TYPE_FLOAT_ARRAY = 6,
  DB_TYPE_ASCII_ARRAY = 7,
  DB_TYPE_WCHAR_ARRAY = 8,
  DB_TYPE_VOID_ARRAY = 9,
  DB_TYPE_INT1 = 10,
  DB_TYPE_INT8 = 11,
  DB_TYPE_INT16 = 12,
  DB_TYPE_INT1_ARRAY = 13,
};
constexpr int DB_TYPE_COUNT = 14;
/// Type codes: a base code 1 to 8, plus this for arrays.
constexpr int DB_CODE_ARRAY = 0x100;

// ---- Start and end ----------------------------------------------------------

/// A fresh database: 1,024 handle entries (1 to 1,023 free, lowest first),
/// the root as entry 0, no keyclasses; keeps the compiled-resource version.
int db_initialize(int version);
/// Frees every key, value, the handle table and the keyclass table; 1.
int db_terminate();
/// The version db_initialize kept (-1 before).
int db_compiled_version();

// ---- Handles ----------------------------------------------------------------

/// A handle-table entry of the kind pointing at record: the entry released
/// last, else a new one at the end. DB_HANDLE_ERROR once 1,048,575 entries
/// are in use ("table full").
DBHandle db_handle_alloc(int kind, void* record);
/// 1 when handle names a live key (index, kind and generation agree), else 0.
int db_key_is_valid(DBHandle handle);

// ---- Keys -------------------------------------------------------------------

DBHandle db_add_subkey(DBHandle parent, const char* name, int storage);
/// As db_add_subkey, with room for capacity children from the start.
DBHandle db_new_key(DBHandle parent, const char* name, int storage, int capacity);
/// Adds the child under the key that path resolves to.
DBHandle db_add_key(const char* path, const char* name, int storage);
/// 1 for a non-empty name without '/', else 0 with a message.
int db_name_is_valid(const char* name);
int db_del_key(DBHandle key);
int db_rename_key_name(DBHandle key, const char* name);
/// Moves key with its subtree under parent; every handle stays.
int db_reparent_key(DBHandle key, DBHandle parent);
/// Moves the first child named child before or after the first other child
/// named sibling (or to the first or last place without a sibling name).
int db_move_key(DBHandle parent, int where, const char* sibling, const char* child);
/// The same by positions; to -1 is the first or last place.
int db_move_key_handle(DBHandle parent, int where, int to, int from);

// ---- Navigation -------------------------------------------------------------

DBHandle db_key_by_name(const char* path);
const char* db_key_name(DBHandle key);
/// "/UI/a/b"; a shared area overwritten by the next call; null past 1,024.
const char* db_key_path(DBHandle key);
int db_key_index(DBHandle key);
DBHandle db_parent_key(DBHandle key);
DBHandle db_first_subkey(DBHandle key);
DBHandle db_last_subkey(DBHandle key);
DBHandle db_next_subkey(DBHandle key, DBHandle previous);
DBHandle db_prev_subkey(DBHandle key, DBHandle next);
DBHandle db_subkey_by_index(DBHandle key, int position);
DBHandle db_subkey_by_name(DBHandle key, const char* name);
int db_subkey_index_by_name(DBHandle key, const char* name);
/// Unchecked: key must be a valid key handle.
int db_num_subkeys(DBHandle key);
/// The first key named name below key (key itself excluded), depth first
/// with each key before its subkeys; DB_HANDLE_ERROR when there is none.
DBHandle db_descendant_by_name(DBHandle key, const char* name);
int db_num_values(DBHandle key);

// ---- Copying ----------------------------------------------------------------

/// A copy of source with its subtree and values under parent; a copy into
/// the source's own subtree stops at the new copy.
DBHandle db_copy(DBHandle parent, const char* name, DBHandle source);
/// One key with its values, no children.
DBHandle db_copy_node(DBHandle parent, const char* name, int storage, DBHandle source);

// ---- Value types ------------------------------------------------------------

/// The code of a type number; -1 above 13.
int db_type_code(int type);
/// The type number of a code.
int db_type_number(int code);

// ---- Values -----------------------------------------------------------------

/// Adds value number to key; size is the initial element count of an array.
DBHandle db_add_value(DBHandle key, int number, int type, const void* data, int size);
int db_del_value(DBHandle key, int number);
/// The value's handle, or DB_HANDLE_ERROR without a message.
DBHandle db_value_by_name(DBHandle key, int number);
DBHandle db_value_by_index(DBHandle key, int position);
int db_value_on_parent(DBHandle key, int number);
/// Position of number in a plain key's records, or where it would go.
int db_find_value(DBHandle key, int number);

/// The stored slot (texts and arrays as their pointers); out receives the
/// value (an int for integer types, the double, the text pointer or "" for
/// none, the 8 Void bytes, the array pointer).
void* db_retrieve_value(DBHandle value, void* out);
/// The value number of key read into out as db_retrieve_value reads it, in
/// one look-up and silently: false, out untouched, when the key or the value
/// is missing.
bool db_read_value(DBHandle key, int number, void* out);
int db_retrieve_value_and_info(DBHandle key, int number, void* out, int* code, int* size, int* count);
/// Copies the value (or one array element) into out, or a scratch buffer
/// when out is null; the buffer used, or null.
void* db_inquire_value(DBHandle value, void* out, int index);
void* db_inquire_value_by_name(DBHandle key, int number, void* out, int index);
int db_inquire_values(DBHandle value, void* out, int code, int stride, int count);
void* db_inquire_value_copy(DBHandle value, void* out, int index);
DBHandle db_value_by_name_and_get_tsc(DBHandle key, int number, int* code, int* size, int* count);
DBHandle db_value_by_name_get_tscv(DBHandle key, int number, void* out, int* code, int* size,
                                   int* count);
int db_value_info(DBHandle value, DBHandle* first, int* number, char* type_name, int* code,
                  int* size, int* count);
int db_value_info_count(DBHandle value, int* count);
int db_value_info_name(DBHandle value, int* number);
int db_value_info_tsc(DBHandle value, int* code, int* size, int* count);
int db_value_info_type(DBHandle value, int* type);

int db_modify_value(DBHandle value, const void* data, int index);
int db_modify_value_by_name(DBHandle key, int number, const void* data, int index);
int db_modify_value_array(DBHandle value, const void* data, int count);
int db_modify_value_array_by_name(DBHandle key, int number, const void* data, int count);
int db_append_to_value_array(DBHandle value, const void* data, int count);
int db_insert_into_value_array(DBHandle value, const void* data, int count, int position);
int db_remove_from_value_array(DBHandle value, int position, int count);
int db_clear_scalar(int code, void* slot);
int db_copy_value(DBHandle target, DBHandle source);

// ---- Keyclasses -------------------------------------------------------------

/// Makes a keyclass laid out from the plain key's values and converts the
/// key to it; the index through out.
int db_add_keyclass(DBHandle key, int* out);
int db_dup_keyclass(int keyclass);
/// Marks the listed numbers as held by the parent key; 1.
int db_set_keyclass_shared(int keyclass, int count, const int* numbers);

/// A keyclass's layout as tests and the statistics read it.
struct db_keyclass_layout {
  int value_count;
  int data_size;
  int bit_area;
  const uint16_t* offsets;  // 769 entries
  const int8_t* types;      // 769 entries
  const uint16_t* values;   // value_count entries, in layout order
};
/// The layout of keyclass index; 0 for an index that does not exist.
int db_keyclass_info(int keyclass, db_keyclass_layout* out);
/// The number of keyclasses.
int db_keyclass_count();

/// Values computed when first asked for: a marked value is brought up to
/// date by refresh(key) the first time anything resolves its number on
/// that key, read or write, and then left alone. Marking again replaces
/// the function; a deleted key's marks go with it.
using db_refresh_fn = void (*)(DBHandle key);
void db_mark_stale(DBHandle key, int number, db_refresh_fn refresh);
/// Brings a marked value up to date now; nothing for an unmarked one.
void db_refresh_stale(DBHandle key, int number);

// ---- Statistics -------------------------------------------------------------

struct Zfa;

/// What a subtree's values of one number take: how many there are, whether
/// a Void one holds data, the bytes of their records and of their data.
struct db_value_statistics {
  int count;
  int reserved1;
  int binary;
  int reserved2;
  double record_bytes;
  double data_bytes;
};
/// Counts the keys of the subtree at key and the bytes it takes: totals[0]
/// those of the keys themselves (with their value arrays and blocks),
/// totals[1] those of their values; *per_number (from getmem, the caller
/// frees it) gets one entry per value number 0 to DB_MAX_VALUE_NUMBER. The
/// number of entries, or -1 (nothing allocated, all counts 0) for a key
/// that is not live.
int db_collect_statistics(DBHandle key, int* keys, db_value_statistics** per_number, double* totals);
/// Writes the statistics report of the subtree at path to an open file:
/// keys, memory, the handle table's size and a line per value number in
/// use; a path without a key reports nothing counted. 0, or -1 for a null
/// file or a failed write.
int db_write_statistics(Zfa* out, const char* path);
