// The global device hash: device names to devices, a name hash of 127
// buckets held in the _HashTable value of the instance database's root;
// and the look-up in a device's own name hash.
// Messages name the function (UI-INTERNAL). Main thread only.
#pragma once

#include "uikernel/db.h"

/// Makes the table on the instance root; 0, or -1 after a message.
int _ui_krn_global_device_hash_init();
/// The device of that name, or DB_HANDLE_ERROR (with a message when there
/// is no table).
DBHandle _ui_krn_global_device_hash_find(const char* name);
/// Enters the dialog under its key name; the name hash's answer, or -1.
int _add_dialog_to_global_hash(DBHandle dialog);
/// Takes the dialog's entry out; the name hash's answer, or -1.
int _remove_dialog_from_global_hash(DBHandle dialog);
/// Frees the table and clears the value (the instance database goes away).
void _ui_krn_global_device_hash_free();
/// The component of a device by name, through the device's name hash
/// (_HashTable); DB_HANDLE_ERROR when it has none or the name is unknown.
DBHandle _ui_krn_find_in_device(DBHandle device, const char* name);
