// The dialog manager: showing and hiding devices with the blocking-dialog
// stack and the modeless list of the Dialog class.
#include <cstdint>
#include <string>
#include <vector>

#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uikernel/window_upcalls.h"
#include "uiresources/tools.h"
#include "uiresources/trans.h"

namespace {

constexpr int kDlgMenuModeless = 5;
constexpr int kDlgInactive = 2;

DBHandle g_current_dialog = DB_HANDLE_ERROR;
DBHandle g_managing_context = DB_HANDLE_ERROR;

bool dlg_blocking(int style) { return style == 0 || style == 2 || style == 3 || style == 6; }
const char* dlg_path(DBHandle c) { return _ui_msg_component_path(c); }
int dlg_attr(DBHandle c, int id, int fallback) {
  return _ui_krn_has_attr(c, id) != 0 ? _ui_attr_retrieve_int(c, id) : fallback;
}
int dlg_set(DBHandle c, int id, int value) { return _ui_krn_store_int(c, id, value); }
// The style, or false with the message.
bool dlg_style(DBHandle device, const char* fn, int* style) {
  if (_ui_krn_has_attr(device, UI_dialog_style_Attr) == 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Couldn't get dialog style for %s", fn, dlg_path(device));
    return false;
  }
  *style = _ui_attr_retrieve_int(device, UI_dialog_style_Attr);
  return true;
}
bool dlg_skipped(DBHandle key) {
  const int id = _ui_krn_get_class_id(key);
  static const int menu_pane = _ui_krn_class_id_by_name("MenuPane");
  return id < 0 || id == menu_pane;
}
// The device's subtree, children before parents, without menu panes and
// keys of no class (and what lies under them).
void dlg_post_order(DBHandle key, std::vector<DBHandle>* out) {
  for (DBHandle k = db_first_subkey(key); k != DB_HANDLE_ERROR; k = db_next_subkey(key, k)) {
    if (!dlg_skipped(k)) dlg_post_order(k, out);
  }
  out->push_back(key);
}
void dlg_pre_order(DBHandle key, std::vector<DBHandle>* out) {
  out->push_back(key);
  for (DBHandle k = db_first_subkey(key); k != DB_HANDLE_ERROR; k = db_next_subkey(key, k)) {
    if (!dlg_skipped(k)) dlg_pre_order(k, out);
  }
}
// The blocking rules of unmanaging: on the stack, and its top.
int dlg_check_stack(DBHandle device) {
  if (uiw_dialog_on_blocking_stack(device) == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Trying to unmanage a non stacked blocking dialog %s", dlg_path(device));
    return -1;
  }
  const DBHandle top = uiw_dialog_blocking_top();
  if (top != device) {
    const std::string blocked = dlg_path(device);
    _ui_msg_error(UI_MSG_APPLICATION, "Trying to unmanage a dialog (%s) blocked by another blocking dialog (%s)",
                  blocked.c_str(), dlg_path(top));
    return -1;
  }
  return 0;
}

}  // namespace

DBHandle _ui_mgr_current_dialog() { return g_current_dialog; }
DBHandle _ui_mgr_managing_context() { return g_managing_context; }

namespace {
bool g_opening_id_dialog = false;
}  // namespace

int _ui_mgr_manage(const char* device_name) {
  static const char* const fn = "_ui_mgr_manage";
  const DBHandle device = _ui_krn_global_device_hash_find(device_name);
  if (db_key_is_valid(device) == 0) return -1;
  const bool realized = _ui_krn_is_realized(device) == 1;
  if (!realized) _ui_krn_notify_dialog(2, device_name);
  int result = 0;
  int style = 1;
  bool pushed = false;
  if (!dlg_style(device, fn, &style)) {
    result = -1;
  } else if (uiw_dialog_on_blocking_stack(device) != 0) {
    const DBHandle top = uiw_dialog_blocking_top();
    if (top != device) {
      const std::string blocked = dlg_path(device);
      _ui_msg_error(UI_MSG_APPLICATION, "Trying to re-manage a dialog (%s) blocked by another blocking dialog (%s)",
                    blocked.c_str(), dlg_path(top));
      result = -1;
    } else if (!dlg_blocking(style)) {
      uiw_dialog_remove_blocking(device);
      uiw_dialog_modeless_add(device);
    }
  } else if (!dlg_blocking(style)) {
    uiw_dialog_modeless_add(device);
  } else {
    uiw_dialog_modeless_remove(device);
    uiw_dialog_push_blocking(device);
    pushed = true;
  }
  if (result == 0 && dlg_attr(device, UI_managed_Attr, 0) == 0) {
    DBHandle delivering = DB_HANDLE_ERROR;
    _ui_krn_current_callback(&delivering, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (delivering == device) {
      delivering = static_cast<DBHandle>(
          dlg_attr(device, UI_parent_Attr, static_cast<int>(DB_HANDLE_ERROR)));
    }
    if (db_key_is_valid(delivering) != 0 && delivering != _ui_krn_get_desktop()) {
      int delivering_style = 1;
      dlg_style(delivering, fn, &delivering_style);
      g_current_dialog = !dlg_blocking(delivering_style) || uiw_dialog_on_blocking_stack(delivering) != 0
                             ? delivering
                             : DB_HANDLE_ERROR;
    }
    if (dlg_blocking(style)) uiw_dismiss_active_menus(DB_HANDLE_ERROR);
    if (_ui_krn_parent_device(device) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to set parent of device: %s", fn, dlg_path(device));
    }
    // Whatever fails takes the device off its stack or list and undoes its
    // parenting; what the creation made it has unrealized itself.
    const auto undo = [&] {
      if (pushed) {
        uiw_dialog_remove_blocking(device);
      } else {
        uiw_dialog_modeless_remove(device);
      }
      _ui_krn_reset_device_parent(device);
      dlg_set(device, UI_parent_Attr, static_cast<int>(DB_HANDLE_ERROR));
    };
    if (!realized) {
      DBHandle stopped = DB_HANDLE_ERROR;
      if (_ui_krn_realize_sub_tree(device, &stopped) != 0) {
        const std::string name = dlg_path(device);
        _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create device: %s. Stopped at: %s", fn, name.c_str(),
                      dlg_path(stopped));
        undo();
        return -1;
      }
    }
    bool failed = false;
    {
      std::vector<DBHandle> order;
      dlg_post_order(device, &order);
      for (DBHandle c : order) {
        if (_ui_krn_manage(c) == -1) {
          const std::string name = dlg_path(device);
          _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to manage device: %s. Stopped at: %s", fn, name.c_str(),
                        dlg_path(c));
          failed = true;
          break;
        }
      }
    }
    if (failed) {
      undo();
      result = -1;
    } else {
      dlg_set(device, UI_managed_Attr, 1);
    }
  }
  g_managing_context = DB_HANDLE_ERROR;
  if (result == 0 && _ui_loop_reading_trail() == 0) {
    const DBHandle target = uiw_dialog_activation_target(device);
    const DBHandle activate = db_key_is_valid(target) != 0 ? target : device;
    if (dlg_attr(activate, UI_auto_focus_Attr, 0) == 1)
      uiw_class_do_operation(activate, UI_activate_dialog_Op);
  }
  if (result == 0 && dlg_attr(device, UI_mapped_Attr, 0) != 0) _ui_show_debug_image(device);
  uiw_restore_cursor();
  // The window is itself a device that gets managed: it opens once.
  if (_ui_trans_msgid_display() != 0 && _ui_trans_id_dialog_shown() == 0 && !g_opening_id_dialog) {
    g_opening_id_dialog = true;
    _ui_trans_show_id_dialog();
    g_opening_id_dialog = false;
  }
  return result;
}

int _ui_mgr_unmanage(const char* device_name) {
  static const char* const fn = "_ui_mgr_unmanage";
  const DBHandle device = _ui_krn_global_device_hash_find(device_name);
  if (db_key_is_valid(device) == 0) return -1;
  if (dlg_attr(device, UI_managed_Attr, 0) == 0) return 0;
  int result = 0;
  int style = 1;
  if (!dlg_style(device, fn, &style)) {
    result = -1;
  } else if (dlg_blocking(style) && dlg_check_stack(device) != 0) {
    result = -1;
  }
  const auto parent =
      static_cast<DBHandle>(dlg_attr(device, UI_parent_Attr, static_cast<int>(DB_HANDLE_ERROR)));
  bool unmanage_components = true;
  if (style != kDlgMenuModeless && _ui_dlg_can_get_user_input(device) == kDlgInactive) {
    _ui_msg_error(UI_MSG_APPLICATION, "Trying to unmanage a dialog (%s) that is currently inactive.",
                  dlg_path(device));
    result = -1;
    unmanage_components = false;
  }
  if (_ui_krn_reset_device_parent(device) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to set active, parent of device: %s", fn, dlg_path(device));
    result = -1;
  }
  if (dlg_style(device, fn, &style) && dlg_blocking(style)) {
    if (dlg_check_stack(device) != 0) result = -1;
    uiw_dialog_remove_blocking(device);
  } else {
    uiw_dialog_modeless_remove(device);
  }
  g_managing_context = parent;
  if (unmanage_components) {
    std::vector<DBHandle> order;
    dlg_pre_order(device, &order);
    for (DBHandle c : order) {
      if (_ui_krn_unmanage(c) == 0) result = -1;
    }
  }
  dlg_set(device, UI_managed_Attr, 0);
  g_managing_context = DB_HANDLE_ERROR;
  uiw_restore_cursor();
  return result;
}
