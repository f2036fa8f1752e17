// The global device hash on the instance database's root, and a device's
// own name hash.
#include "uikernel/device_hash.h"

#include "uikernel/attr_ids.h"
#include "uikernel/mgr_upcalls.h"
#include "uikernel/name_hash.h"
#include "uikernel/uimsg.h"

namespace {

constexpr int kGlobalBuckets = 127;

// The table, or null after the message the caller's name goes with.
ui_name_hash* device_hash_table(const char* fn) {
  const DBHandle root = _ui_krn_instance_db_root();
  if (root == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: No database!", fn);
    return nullptr;
  }
  const DBHandle value = db_value_by_name(root, UI_hash_table_Attr);
  void* table = nullptr;
  if (value == DB_HANDLE_ERROR || db_retrieve_value(value, &table) == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Could not inquire global hash table", fn);
    return nullptr;
  }
  if (table == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to inquire global hash table", fn);
    return nullptr;
  }
  return static_cast<ui_name_hash*>(table);
}

}  // namespace

int _ui_krn_global_device_hash_init() {
  static const char* const fn = "_ui_krn_global_device_hash_init";
  const DBHandle root = _ui_krn_instance_db_root();
  if (root == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: No database!", fn);
    return -1;
  }
  void* none = nullptr;
  const DBHandle value = db_add_value(root, UI_hash_table_Attr, DB_TYPE_VOID, &none, 0);
  if (value == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to create global device hash table value", fn);
    return -1;
  }
  ui_name_hash* table = _ui_name_hash_create(kGlobalBuckets);
  if (table == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to create global device hash table", fn);
    return -1;
  }
  void* word = table;
  if (db_modify_value(value, &word, 0) == 0) {
    _ui_name_hash_delete(&table, 0);
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to create global hash table", fn);
    return -1;
  }
  return 0;
}

DBHandle _ui_krn_global_device_hash_find(const char* name) {
  ui_name_hash* table = device_hash_table("_ui_krn_global_device_hash_find");
  if (table == nullptr) return DB_HANDLE_ERROR;
  return static_cast<DBHandle>(_ui_name_hash_lookup(table, name));
}

int _add_dialog_to_global_hash(DBHandle dialog) {
  ui_name_hash* table = device_hash_table("_add_dialog_to_global_hash");
  if (table == nullptr) return -1;
  return _ui_name_hash_put(table, db_key_name(dialog), static_cast<int>(dialog));
}

int _remove_dialog_from_global_hash(DBHandle dialog) {
  ui_name_hash* table = device_hash_table("_remove_dialog_from_global_hash");
  if (table == nullptr) return -1;
  // By the handle: every entry of the device goes, whatever name it was put under.
  return _ui_name_hash_remove_value(table, static_cast<int>(dialog)) > 0 ? 0 : -1;
}

void _ui_krn_global_device_hash_free() {
  const DBHandle root = _ui_krn_instance_db_root();
  if (root == DB_HANDLE_ERROR) return;
  const DBHandle value = db_value_by_name(root, UI_hash_table_Attr);
  void* table = nullptr;
  if (value == DB_HANDLE_ERROR || db_retrieve_value(value, &table) == nullptr || table == nullptr) return;
  auto* hash = static_cast<ui_name_hash*>(table);
  _ui_name_hash_delete(&hash, 0);
  void* none = nullptr;
  db_modify_value(value, &none, 0);
}

DBHandle _ui_krn_find_in_device(DBHandle device, const char* name) {
  if (device == DB_HANDLE_ERROR || name == nullptr) return DB_HANDLE_ERROR;
  const DBHandle value = db_value_by_name(device, UI_hash_table_Attr);
  if (value == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  ui_name_hash* table = nullptr;
  db_retrieve_value(value, &table);
  if (table == nullptr) return DB_HANDLE_ERROR;
  return static_cast<DBHandle>(_ui_name_hash_lookup(table, name));
}
