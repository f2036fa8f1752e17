// Records of the resource database, shared by its sources.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "uikernel/db.h"

/// One value of a plain or direct key.
struct DBValue {
  DBHandle handle;  // own handle (plain) or classed handle (direct)
  int16_t type;
  int16_t number;
  union {
    int32_t i32;
    double f;
    char* text;
    char16_t* wtext;
    void* array;  // extensible array of the elements
    uint8_t bytes[8];
  } data;
};
static_assert(sizeof(DBValue) == 16);

/// One key. Children are stored by value in their parent's array.
struct DBKey {
  DBHandle handle;
  char* name;
  DBHandle parent;
  uint16_t storage;     // DB_PLAIN_KEY, DB_DIRECT_KEY or a keyclass index
  int16_t value_count;
  DBKey* children;      // memory-manager block; capacity from its size
  int child_count;
  int position;         // index among the parent's children, -1 for the root
  void* values;         // extensible array of DBValue, or a keyclass block
};

struct db_entry {
  uint16_t kind;
  uint16_t generation;
  union {
    void* record;
    DBHandle next_free;
  };
};

/// Where a value's data lies and how to read it.
struct db_slot {
  int type = -1;      // type number, -1 for none
  uint8_t* at = nullptr;
  unsigned mask = 0xFF;  // Int1 bits
};

/// Per-type facts and operations.
struct db_type_info {
  const char* name;
  int number;
  int code;
  int size;    // element size in bytes
  int growth;  // extensible-array growth step
  int rank;    // keyclass layout rank, widest first
  const char* ops;  // the operations' name stem ("int_array", "float", ...)
  int (*create)(void* slot, const void* data, int count, unsigned mask);
  int (*add)(void* slot, const void* data, int position, int count);
  int (*get)(void* slot, void* out, int index, int unused, unsigned mask);
  int (*put)(void* slot, const void* data, int index, int unused, unsigned mask);
};

struct db_keyclass {
  uint16_t value_count;
  uint16_t data_size;
  uint16_t bit_area;
  uint16_t offsets[DB_MAX_VALUE_NUMBER + 1];
  int8_t types[DB_MAX_VALUE_NUMBER + 1];
  uint16_t* values;  // memory-manager block of value_count numbers
};

constexpr uint16_t DB_KC_UNLISTED = 0xFFFF;
constexpr uint16_t DB_KC_ON_PARENT = 0xFFFE;
constexpr int DB_MAX_KEYCLASSES = 0xFFFE;
constexpr uint32_t DB_INDEX_MASK = 0xFFFFF;
constexpr uint32_t DB_CLASSED_BIT = 0x80000000u;

inline uint32_t db_index_of(DBHandle h) { return h & DB_INDEX_MASK; }
inline uint32_t db_generation_of(DBHandle h) { return (h >> 20) & 0x7FF; }
inline bool db_is_classed(DBHandle h) { return (h & DB_CLASSED_BIT) != 0; }
inline DBHandle db_classed_handle(uint32_t index, int number) {
  return DB_CLASSED_BIT | (static_cast<uint32_t>(number) << 20) | index;
}

// ---- Shared between the database's sources ------------------------------------

/// The handle table (db_keys.cpp).
extern db_entry* g_db_table;
extern uint32_t g_db_entries;

/// db_key_at_index and db_key_record where a call costs too much.
inline DBKey* db_key_at_index_inline(uint32_t index) {
  if (g_db_table == nullptr || index >= g_db_entries) return nullptr;
  const db_entry& e = g_db_table[index];
  return e.kind == DB_KIND_KEY ? static_cast<DBKey*>(e.record) : nullptr;
}
inline DBKey* db_key_record_inline(DBHandle key) {
  return db_is_classed(key) ? nullptr : db_key_at_index_inline(db_index_of(key));
}

/// Reports a database failure to the UI-INTERNAL audience.
int db_report(const char* format, ...);

/// The key record behind a key handle, or null.
DBKey* db_key_record(DBHandle key);
/// The key record at a table index, or null when the entry holds no key.
DBKey* db_key_at_index(uint32_t index);
/// Points the handle-table entry of key at its current place.
void db_repoint(DBKey* key);
/// Returns the entry to the free list with its next generation.
void db_handle_release(DBHandle handle);
/// The value record behind a plain value handle, or null.
DBValue* db_value_record(DBHandle value);
/// Points a value entry at its record.
void db_value_repoint(DBValue* value);

const db_type_info* db_type(int type);
bool db_type_is_array(int type);
bool db_type_is_text(int type);
/// The value block width of a type in a keyclass (0 for Int1).
int db_type_width(int type);

/// Frees what a slot owns (texts, arrays and the texts in them).
void db_free_slot(int type, uint8_t* at);
/// Zeroes a fresh slot and, for an array of size 1 or more, makes the array.
bool db_init_slot(int type, uint8_t* at, unsigned mask, int size);
/// Frees every value of key (not its handle or children).
void db_free_values(DBKey* key);
/// Element count of an array slot (0 for a null or foreign pointer), 1 for a scalar.
int db_slot_count(int type, const uint8_t* at);

/// Resolves a value handle for the operation named op; false after the
/// message the handle deserves (or silently for an unlisted number).
bool db_resolve_value(const char* op, DBHandle value, db_slot* out);
/// The slot of number on key, walking up for values held by the parent;
/// also the handle a lookup by number gives. False when there is none.
bool db_resolve_number(DBKey* key, int number, db_slot* out, DBHandle* handle);
/// Drops the marks of a key that goes (db_mark_stale).
void db_forget_stale(DBHandle key);
/// Whether any value waits to be computed (db_mark_stale).
bool db_stale_any();

const db_keyclass* db_keyclass_at(int index);
/// Empties (db_initialize) or frees (db_terminate) the keyclass table.
void db_keyclass_reset();
/// The slot of number in a keyclass key's own block (no walk); false when unlisted.
bool db_keyclass_slot(DBKey* key, int number, db_slot* out);
/// The integer value (Int32, Int8, Int16 or Int1) of number held in the own
/// block of a keyclass key, brought up to date first when marked stale;
/// false for anything else (the caller takes the general road). The
/// attribute readers' short cut.
bool db_keyclass_read_int(DBHandle key, int number, int* out);

/// Where the copy of the value of a get lands and how put takes it back.
const void* db_data_from_out(int type, const void* out);
/// Bytes that a get of element index of the slot needs.
size_t db_get_need(int type, const uint8_t* at, int index);
