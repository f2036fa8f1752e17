// What the back end's toolkit services share: an int attribute read
// with its class's default, and a component's path for messages.
#pragma once

#include "uikernel/arglist.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uikernel/uimsg.h"

// An int attribute: the component's own value, else its class's default.
inline bool env_read_int(DBHandle key, int attribute, int* out) {
  if (db_key_is_valid(key) == 0) return false;
  if (const DBHandle value = db_value_by_name(key, attribute); value != DB_HANDLE_ERROR) {
    db_retrieve_value(value, out);
    return true;
  }
  return _ui_krn_inquire_class_default(_ui_krn_get_class_id(key), attribute, out) > 0;
}

inline int env_int_or(DBHandle key, int attribute, int fallback) {
  int v = fallback;
  return env_read_int(key, attribute, &v) ? v : fallback;
}

inline const char* env_path(DBHandle key) {
  const char* p = _ui_msg_component_path(key);
  return p != nullptr ? p : "";
}
