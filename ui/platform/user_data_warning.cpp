// The warning about user data that looks like pointers left on a
// component that is being destroyed.
#include <cstdint>

#include "env_internal.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uikernel/uimsg.h"
#include "uiplatform/user_data_warning.h"

int _ui_warn_user_data_leak(DBHandle component) {
  int clean = 1;
  const char* type_name = _ui_krn_get_type_name(component);
  const char* type = type_name != nullptr ? type_name : "";
  if (const DBHandle value = db_value_by_name(component, UI_user_data_Attr);
      value != DB_HANDLE_ERROR) {
    intptr_t data = 0;
    db_retrieve_value(value, &data);
    if (static_cast<uintptr_t>(data) > 0xFFFF) {
      _ui_msg_info(UI_MSG_INTERNAL, "Non-NULL user-data on %s: %s, which is being destroyed", type,
                   env_path(component));
      clean = 0;
    }
  }
  // Most components have no item data: look it up quietly, as the user data
  // above, so that every destroy does not log a missing value.
  int code = 0, size = 0, count = 0;
  if (const DBHandle items = db_value_by_name(component, UI_item_user_data_Attr);
      items != DB_HANDLE_ERROR && db_value_info_tsc(items, &code, &size, &count) != 0) {
    for (int k = 0; k < count; ++k) {
      intptr_t element = 0;
      db_inquire_value(items, &element, k);
      if (static_cast<uintptr_t>(element) >= 0x10000) {
        _ui_msg_info(UI_MSG_INTERNAL, "Non-NULL item-user-data on %s: %s, which is being destroyed", type,
                     env_path(component));
        clean = 0;
        break;
      }
    }
  }
  return clean;
}
