// Whether a dialog takes user input now: its own state, the blocking
// dialog's style and its owner's; and whether a component is editable.
#include <cstdint>

#include "env_internal.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uikernel/window_upcalls.h"
#include "uiplatform/dialog_input.h"

int _ui_env_dlg_can_get_user_input(DBHandle dialog) {
  DBHandle d = dialog;
  if (env_int_or(d, UI_virtual_Attr, 0) != 0)
    d = static_cast<DBHandle>(env_int_or(d, UI_parent_Attr, static_cast<int>(DB_HANDLE_ERROR)));
  int input = 0, style = 0;
  if (!env_read_int(d, UI_user_input_Attr, &input)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire UI_user_input_Attr for dialog: %s",
                  "_ui_dlg_can_get_user_input", env_path(d));
    return -1;
  }
  if (!env_read_int(d, UI_dialog_style_Attr, &style)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire style of dialog: %s", "_ui_dlg_can_get_user_input",
                  env_path(d));
    return -1;
  }
  if (env_int_or(d, UI_blocking_level_Attr, 0) != 0 && style != 5 && style != 21) return 2;
  const DBHandle blocking = uiw_dialog_blocking_top();
  if (style == 1 || style == 4 || style == 5 || style == 21) {
    if (blocking != DB_HANDLE_ERROR) {
      int blocking_style = 0;
      if (!env_read_int(blocking, UI_dialog_style_Attr, &blocking_style)) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire style of dialog: %s", "_ui_dlg_can_get_user_input",
                      env_path(blocking));
        return -1;
      }
      if (blocking_style == 3 && style != 4 && style != 21) return 2;
      if (blocking_style == 6 && style != 21) return 2;
    }
  } else if (d != blocking) {
    if (blocking == DB_HANDLE_ERROR) return 2;
    int blocking_style = -1;
    return env_read_int(blocking, UI_dialog_style_Attr, &blocking_style) && blocking_style == 0 ? 1
                                                                                                : 2;
  }
  int result = input;
  const DBHandle owner =
      static_cast<DBHandle>(env_int_or(d, UI_owner_id_Attr, static_cast<int>(DB_HANDLE_ERROR)));
  if (owner != DB_HANDLE_ERROR && db_key_is_valid(owner) == 0) {
    const int none = static_cast<int>(DB_HANDLE_ERROR);
    db_add_value(d, UI_owner_id_Attr, DB_TYPE_INT32,
                 reinterpret_cast<const void*>(static_cast<intptr_t>(none)), 0);
  } else if (result == 0 && owner != DB_HANDLE_ERROR && owner != d && _ui_krn_is_managed(owner) != 0) {
    result = _ui_env_dlg_can_get_user_input(owner);
  }
  if (result == -1) return -1;
  return (result & 2) != 0 ? 2 : result;
}

int _uint_dlg_can_get_user_input(DBHandle dialog) {
  if (dialog == DB_HANDLE_ERROR) return 0;
  const int state = _ui_env_dlg_can_get_user_input(dialog);
  if (state == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get user input state for dialog: %s",
                  "_uint_dlg_can_get_user_input", env_path(dialog));
    return 0;
  }
  return state;
}

int _ui_env_dlg_modal_override(DBHandle component) {
  return env_int_or(_ui_krn_get_owner(component), UI_modal_overide_Attr, 0) != 0 ? 1 : 0;
}

int _ui_env_comp_accepts_input(DBHandle component) {
  if (component == DB_HANDLE_ERROR) return 0;
  const DBHandle device = _ui_krn_get_device(component);
  if (device == DB_HANDLE_ERROR) return 0;
  const int state = _ui_dlg_can_get_user_input(device);
  if (state == 0) return 1;
  if (state == 2) return 0;
  return _ui_dlg_modal_override(component);
}

int _ui_is_editable(DBHandle component) {
  const int class_id = _ui_krn_get_class_id(component);
  if (class_id < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error getting type of component: %s", "_ui_is_editable",
                  env_path(component));
    return 0;
  }
  if (class_id == UI_InputPanel_Class || class_id == UI_OptionMenu_Class) return 1;
  if (class_id == UI_TextArea_Class) return env_int_or(component, UI_editable_Attr, 0) != 0 ? 1 : 0;
  return 0;
}
