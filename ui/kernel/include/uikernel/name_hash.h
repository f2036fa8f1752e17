// The name hash: a small chained table of names mapped to integer values
// (usually resource-database handles), used for devices, components,
// classes, styles and images. Entries come from one process-wide pool, so
// putting and removing do not call the memory manager once the pool is
// large enough. The table does not copy names: each name must outlive its
// entry. Main thread only.
#pragma once

#include "uikernel/db.h"

struct ui_name_hash_entry {
  ui_name_hash_entry* next;
  const char* name;
  int value;
};

struct ui_name_hash {
  int buckets;                 // n
  ui_name_hash_entry** heads;  // n bucket heads
};

/// The bucket of name among n: h = (byte + h * 64) mod n over the name's
/// bytes taken unsigned; the empty name falls in bucket 0.
int _ui_name_hash_bucket(const char* name, int n);

/// A table with n buckets, or null when memory fails (or n < 1).
ui_name_hash* _ui_name_hash_create(int n);
/// Pushes an entry at the front of the name's bucket; 0, or -1 when no
/// entry can be had.
int _ui_name_hash_put(ui_name_hash* table, const char* name, int value);
/// The newest entry with exactly this name, or null.
ui_name_hash_entry* _ui_name_hash_find_entry(ui_name_hash* table, const char* name);
/// Its value, or DB_HANDLE_ERROR.
int _ui_name_hash_lookup(ui_name_hash* table, const char* name);
/// Unlinks the entry with this name and value; 0, or -1 after an error.
int _ui_name_hash_remove(ui_name_hash* table, const char* name, int value);
/// Unlinks every entry of the value, whatever its name (which may be gone):
/// how many.
int _ui_name_hash_remove_value(ui_name_hash* table, int value);
/// Returns every entry to the pool (each logged when report is set), frees
/// the table and clears *table; a null pointer is accepted.
void _ui_name_hash_delete(ui_name_hash** table, int report);
