// The middle button and the Enter key press a dialog's default button
// unless the component under them takes them itself; the right button pops
// up the component's popup menu. Two switches turn the mouse buttons'
// meanings off while something else needs the buttons.
#include <cstdint>
#include <string>

#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/global.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/relations.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"

namespace {

constexpr int kHelpButtonPress = 4;

int g_button3_popup = 1;
const char* g_pending_popup_name = nullptr;

std::string button_path(DBHandle c) {
  const char* p = _ui_msg_component_path(c);
  return p != nullptr ? std::string(p) : std::string();
}

// The attribute's value when the component holds it.
bool read_int(DBHandle c, int id, int* out) {
  if (_ui_krn_has_attr(c, id) == 0) return false;
  int v = 0;
  if (_ui_attr_retrieve(c, id, &v) == -1) return false;
  *out = v;
  return true;
}

bool is_zero(DBHandle c, int id) {
  int v = 1;
  return read_int(c, id, &v) && v == 0;
}

DBHandle handle_attr(DBHandle c, int id) {
  if (_ui_krn_has_attr(c, id) == 0) return DB_HANDLE_ERROR;
  return static_cast<DBHandle>(_ui_attr_retrieve_int(c, id));
}

int press_default(DBHandle owner) { return uit()._ui_krn_press_default_button(owner); }

}  // namespace

int _ui_krn_get_button2_default() { return _ui_krn_button_option(); }
void _ui_krn_set_button2_default(int on) { _ui_krn_set_button_option(on != 0 ? 1 : 0); }
int _ui_krn_get_button3_popup() { return g_button3_popup; }
void _ui_krn_set_button3_popup(int on) { g_button3_popup = on != 0 ? 1 : 0; }

const char* _ui_krn_set_popup_menu_name(const char* name) {
  const char* previous = g_pending_popup_name;
  g_pending_popup_name = name;
  return previous;
}

int _ui_krn_process_button2(DBHandle component) {
  if (_ui_krn_get_button2_default() == 0 || db_key_is_valid(component) == 0) return 0;
  const DBHandle owner = _ui_krn_get_owner(component);
  const int cls = _ui_krn_get_class_id(owner);
  bool press = false;
  bool input_class = false;
  switch (cls) {
    case UI_CascadeButton_Class:
    case UI_PushButton_Class: press = true; break;
    case UI_InputPanel_Class:
    case UI_OptionMenu_Class:
    case UI_TextArea_Class:
      input_class = true;
      press = is_zero(owner, UI_sensitive_Attr) || is_zero(owner, UI_editable_Attr);
      break;
    case UI_SpinBox_Class:
      input_class = true;
      press = is_zero(owner, UI_sensitive_Attr);
      break;
    default: {
      int v = 1;
      press = !read_int(owner, UI_default_button_action_Attr, &v) || v != 0;
    }
  }
  if (!press) {
    if (input_class) {
      _ui_msg_info(UI_MSG_INTERNAL, "%s: Component <%s> responds to MB2 - Not pressing DefaultBtn",
                   "_ui_krn_process_button2", button_path(owner).c_str());
    }
    return 0;
  }
  const int result = press_default(owner);
  if (result == -1) uit()._ui_do_beep(0);
  return result;
}

int _ui_krn_process_CR(DBHandle component) {
  const DBHandle owner = _ui_krn_get_owner(component);
  const int cls = _ui_krn_get_class_id(owner);
  if (cls == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error getting type of component: %s", "_ui_krn_process_CR",
                  button_path(owner).c_str());
    return -1;
  }
  int editable = 0;
  const bool takes_enter =
      (cls == UI_TextArea_Class && read_int(owner, UI_editable_Attr, &editable) && editable != 0) ||
      cls == UI_InputPanel_Class || cls == UI_OptionMenu_Class || cls == UI_List_Class ||
      cls == UI_Tree_Class || cls == UI_BrowserWindow_Class;
  if (takes_enter) {
    _ui_msg_info(UI_MSG_INTERNAL, "%s: Component <%s> responds to <CR> - Not pressing DefaultButton",
                 "_ui_krn_process_CR", button_path(owner).c_str());
    return 0;
  }
  return press_default(owner);
}

int _ui_krn_process_button3(DBHandle component, DBHandle menu) {
  if (g_button3_popup == 0 || db_key_is_valid(component) == 0) return 0;
  DBHandle c = component;
  DBHandle use = menu;
  if (g_pending_popup_name != nullptr && g_pending_popup_name[0] != '\0') {
    const DBHandle pane = _ui_krn_find_menu(c, g_pending_popup_name);
    if (pane != DB_HANDLE_ERROR) {
      use = pane;
      g_pending_popup_name = nullptr;
    }
  }
  if (use == DB_HANDLE_ERROR) {
    int allow = 1;
    _ui_krn_do_operation(c, UI_popup_allowed_Op, &allow);
    if (allow == 0) return 0;
    if (_ui_krn_get_class_id(c) == UI_Shadow_Class) {
      const DBHandle associate = handle_attr(c, UI_associate_Attr);
      if (associate != DB_HANDLE_ERROR) c = associate;
    }
    if (db_key_is_valid(c) != 0 && c != _ui_krn_get_device(c)) {
      const DBHandle parent = _ui_krn_get_parent(c);
      if (parent != c && parent != DB_HANDLE_ERROR)
        _ui_krn_do_operation(parent, UI_drag_source_Op, c, &c);
    }
  }
  if (_ui_krn_popup_menu(c, use, nullptr) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error popping up menu for component <%s>", "_ui_krn_process_button3",
                  button_path(c).c_str());
    return -1;
  }
  return 0;
}

int _ui_krn_popup_menu(DBHandle component, DBHandle menu, DBHandle* out) {
  DBHandle shown = DB_HANDLE_ERROR;
  int result = 0;
  DBHandle q = handle_attr(component, UI_sub_comp_copy_Attr);
  if (q == DB_HANDLE_ERROR || db_key_is_valid(q) == 0) q = _ui_krn_get_owner(component);
  int when_insensitive = 0;
  read_int(q, UI_popup_when_insen_Attr, &when_insensitive);
  if (when_insensitive == 0 && _ui_krn_is_accessible(q) == 0) {
    if (out != nullptr) *out = menu;
    return 0;
  }
  const DBHandle m = menu != DB_HANDLE_ERROR ? menu : _ui_krn_get_popup_menu(component);
  if (m == DB_HANDLE_ERROR) {
    if (out != nullptr) *out = DB_HANDLE_ERROR;
    return 0;
  }
  const DBHandle parent = _ui_krn_get_parent(m);
  if (_ui_krn_is_managed(m) == 1 && db_key_is_valid(parent) != 0) {
    const int parent_class = _ui_krn_get_class_id(parent);
    if (parent == m || parent_class == UI_MenuBar_Class || parent_class == UI_CascadeButton_Class) {
      // Already shown as a pull-down.
      if (out != nullptr) *out = DB_HANDLE_ERROR;
      return 0;
    }
  }
  shown = m;
  int modal = 0;
  read_int(q, UI_modal_overide_Attr, &modal);
  if (_ui_attr_modify_int(m, UI_modal_overide_Attr,
                          reinterpret_cast<const void*>(intptr_t{modal})) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "Error setting modal override for popup menu <%s>", button_path(m).c_str());
    result = -1;
  } else if (_ui_krn_do_operation(q, UI_popup_notify_Op) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "Error informing component <%s> of menu popup", button_path(q).c_str());
    result = -1;
  } else if (_ui_attr_modify_int(m, UI_menu_activate_comp_Attr, db_key_name(q)) != 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Error setting activating component for popup menu <%s>", button_path(m).c_str());
    result = -1;
  } else if (_ui_krn_do_operation(m, UI_menu_popup_actions_Op) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error popping up Menu: %s", "_ui_krn_popup_menu", button_path(m).c_str());
    result = -1;
  } else if (db_key_is_valid(q) == 0) {
    _ui_krn_do_operation(m, UI_menu_close_Op);
    shown = DB_HANDLE_ERROR;
  }
  if (db_key_is_valid(q) != 0) uit()._ui_help_event(q, kHelpButtonPress);
  if (out != nullptr) *out = shown;
  return result;
}

int _ui_krn_check_action_target(DBHandle component, DBHandle* out) {
  return _ui_krn_popup_menu(component, DB_HANDLE_ERROR, out);
}

// ---- The default button ----------------------------------------------------------------

namespace {

constexpr int kDefaultButtonPress = 57;

}  // namespace

DBHandle _ui_krn_find_default_button(DBHandle component) {
  static const char* const fn = "_ui_krn_find_default_button";
  const DBHandle dialog = uig_default_parent_dialog(component);
  if (dialog == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  const DBHandle device = _ui_krn_get_device(component);
  if (device == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to get device of component <%s>", fn, button_path(component).c_str());
    return DB_HANDLE_ERROR;
  }
  const char* name = nullptr;
  if (_ui_krn_has_attr(dialog, UI_default_button_Attr) == 0 ||
      _ui_attr_retrieve(dialog, UI_default_button_Attr, static_cast<void*>(&name)) < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to get default button for dialog <%s>", fn, db_key_name(device));
    return DB_HANDLE_ERROR;
  }
  if (name == nullptr || *name == 0) return DB_HANDLE_ERROR;
  const DBHandle button = _ui_krn_find_in_device(dialog, name);
  if (button == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to find component for button <%s> in dialog <%s>", fn, name,
                  db_key_name(dialog));
    return DB_HANDLE_ERROR;
  }
  int sensitive = 1;
  if (_ui_krn_is_available(button, 1) != 1 ||
      (read_int(button, UI_sensitive_Attr, &sensitive) && sensitive == 0)) {
    _ui_msg_info(UI_MSG_INTERNAL, "%s - ignoring default button press in dialog <%s>", fn, db_key_name(dialog));
  }
  return button;
}

int _ui_krn_press_default_button(DBHandle component) {
  _ui_krn_dismiss_active_menus(DB_HANDLE_ERROR);
  const DBHandle device = _ui_krn_get_device(component);
  const int result = uig_default_button_dispatch_mode() != 0 ? _ui_krn_do_action(device, kDefaultButtonPress)
                                                             : _ui_krn_call_action(device, kDefaultButtonPress);
  if (result == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to press default button over component <%s>",
                  "_ui_krn_press_default_button", button_path(component).c_str());
    return -1;
  }
  return 1;
}
