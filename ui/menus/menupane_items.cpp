// The MenuPane's items: adding, inserting and deleting them, and the
// sensitivity and visibility the menu shows its owner.
#include <string>

#include "menupane_internal.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uikernel/device_hash.h"
#include "uiresources/instances.h"

namespace menus {

namespace {

// The owners' note that _MenuSensitive changed.
constexpr int kActSensitivity = UI_MenuSensitivity_Action;
constexpr int kBefore = 0, kAfter = 1;

bool blank(const char* s) { return s == nullptr || *s == 0; }

// The first scanned child that is sensitive and visible settles it.
int compute_sensitive(DBHandle menu) {
  int result = 0;
  for (DBHandle child : children_of(menu)) {
    const int cls = _ui_krn_get_class_id(child);
    if (cls == UI_Separator_Class || cls == UI_Label_Class || cls == UI_MenuPane_Class) continue;
    result = get(child, UI_sensitive_Attr, 1);
    if (result != 0 && item_visible(child) != 0) break;
  }
  put(menu, UI_menu_sensitive_Attr, result);
  return result;
}

bool device_managed(DBHandle menu) { return _ui_krn_is_managed(_ui_krn_get_device(menu)) == 1; }

int initialize(DBHandle item, bool managed) {
  return managed && _ui_krn_create_instance(item) < 0 ? -1 : 0;
}

DBHandle create(DBHandle menu, const char* name, const char* klass) {
  std::vector<intptr_t> words{0};
  ui_arg_cursor args(words.data());
  return _ui_krn_vadd_component(menu, name, klass, &args);
}

int insert_items(DBHandle menu, int where, const char* existing, int count,
                 const char* const* names, const char* const* classes) {
  int result = 0;
  if (where != kBefore && where != kAfter) {
    _ui_msg_error(UI_MSG_APPLICATION,
                  "%s - Invalid value for insert <%d>, must be %s (%d) or %s (%d)",
                  "UI_menu_insert_item_Op", where, "UI_BEFORE", kBefore, "UI_AFTER", kAfter);
    where = kAfter;
    result = -1;
  }
  if (names == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "UI_menu_insert_item_Op - new component names array is NULL");
    return -1;
  }
  if (classes == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "UI_menu_insert_item_Op - new component class array is NULL");
    return -1;
  }
  std::string anchor = existing != nullptr ? existing : "";
  for (int i = 0; i < count; ++i) {
    if (blank(names[i]) || blank(classes[i])) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s - Invalid item name or class type in menu <%s>",
                    "menu_insert_items", path(menu));
      result = -1;
      continue;
    }
    const DBHandle item = create(menu, names[i], classes[i]);
    if (item == DB_HANDLE_ERROR) {
      _ui_msg_error(UI_MSG_APPLICATION,
                    "%s - error adding component <%s> of type <%s> to menu <%s>",
                    "menu_insert_items", names[i], classes[i], path(menu));
      result = -1;
      continue;
    }
    if (db_move_key(menu, where, anchor.c_str(), names[i]) != 1) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s - error moving component <%s> in menu <%s>",
                    "menu_insert_item", names[i], path(menu));
      result = -1;
    }
    if (initialize(item, device_managed(menu)) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL,
                    "%s - error initializing component <%s> of type <%s> in menu <%s>",
                    "menu_insert_items", names[i], classes[i], path(menu));
      result = -1;
    }
    // Every later item follows the one before, so the list keeps its order.
    anchor = names[i];
    where = kAfter;
  }
  if (menu_family_changed(menu) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error notifying family of change: %s", "menu_insert_items",
                  path(menu));
    return -1;
  }
  return result;
}

int del_item(DBHandle menu, const char* name) {
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "UI_menu_del_item_Op - component name is NULL");
    return -1;
  }
  const DBHandle item = _ui_krn_find_in_device(_ui_krn_get_device(menu), name);
  if (item == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "UI_menu_del_item_Op - Could not find named component");
    return -1;
  }
  if (_ui_krn_delete_component_instance(_ui_krn_get_db_parent(item), item) != 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "UI_menu_del_item_Op - Failed to destroy component");
    return -1;
  }
  if (get(menu, UI_redraw_Attr) != 0 && get(menu, UI_managed_Attr) != 0) {
    put(menu, UI_command_revnum_Attr, -1);
    menu_reevaluate_sensitive(menu);
  }
  return 0;
}

int delete_all(DBHandle menu) {
  int index = 0;
  for (DBHandle child : children_of(menu)) {
    if (_ui_krn_get_db_parent(child) != menu) continue;
    if (_ui_krn_destroy_tree(child) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to destroy component, index %d",
                    "menu_delete_all_entries", index);
    }
    ++index;
  }
  if (get(menu, UI_redraw_Attr) != 0) {
    put(menu, UI_command_revnum_Attr, -1);
    menu_reevaluate_sensitive(menu);
  }
  put(menu, UI_mnemonic_table_Attr, 0);
  return 0;
}

int add_item(DBHandle menu, const char* name, const char* klass, const char16_t* label) {
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "MenuAddItem: New component name is NULL");
    return -1;
  }
  if (klass == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "MenuAddItem: New component class is NULL");
    return -1;
  }
  if (_ui_krn_class_id_by_name(klass) < 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "MenuAddItem: %s is not a valid child type for component %s",
                  klass, path(menu));
    return -1;
  }
  const DBHandle item = create(menu, name, klass);
  if (item == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Failed to create new component in menu '%s'",
                  "menu_add_item", path(menu));
    return -1;
  }
  if (has(item, UI_label_Attr))
    _ui_attr_modify_int(item, UI_label_Attr, label != nullptr ? label : u"");
  if (initialize(item, device_managed(menu)) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to initialize new component in menu '%s'",
                  "menu_add_item", path(menu));
    return -1;
  }
  return menu_family_changed(menu);
}

}  // namespace

void menu_reevaluate_sensitive(DBHandle menu) {
  if (_ui_krn_action_is_set(menu, kActSensitivity) != 1) return;
  const int old = get(menu, UI_menu_sensitive_Attr);
  if (compute_sensitive(menu) != old) _ui_krn_call_action(menu, kActSensitivity);
}

// A sensitive, shown child makes the menu sensitive at once; any other
// change needs the items scanned again.
int menu_child_sensitivity(DBHandle menu, DBHandle child) {
  if (_ui_krn_action_is_set(menu, kActSensitivity) != 1) return 0;
  const int old = get(menu, UI_menu_sensitive_Attr);
  int now = get(child, UI_sensitive_Attr, 1) != 0 && get(child, UI_visible_Attr, 1) != 0 ? 1 : 0;
  if (now == 0) now = compute_sensitive(menu);
  put(menu, UI_menu_sensitive_Attr, now);
  if (now == old) return 0;
  return _ui_krn_call_action(menu, kActSensitivity) < 0 ? -1 : 0;
}

int menu_set_sensitive(DBHandle menu) {
  bool sensitive = false, tall = false;
  auto consider = [&](DBHandle child) {
    if (_ui_krn_is_managed(child) != 1) {
      _ui_krn_create_instance(child);
      if (_ui_krn_manage(child) != 1) {
        const std::string name = path(child);
        _ui_msg_error(UI_MSG_INTERNAL, "%s - error managing child <%s> of menu <%s>",
                      "menu_set_sensitive", name.c_str(), path(menu));
      }
    }
    if (item_visible(child) == 0) return;
    if (!sensitive && has(child, UI_sensitive_Attr)) sensitive = get(child, UI_sensitive_Attr) != 0;
    if (!tall) tall = get(child, UI_height_Attr) > 0;
  };
  const std::vector<DBHandle> list = children_of(menu);
  // Cascades and fly-outs count only when the other items settle nothing.
  std::vector<DBHandle> later;
  for (DBHandle child : list) {
    if (sensitive && tall) break;
    const int cls = _ui_krn_get_class_id(child);
    if (cls == UI_Separator_Class || cls == UI_MenuPane_Class) continue;
    if (cls == UI_Label_Class && get(child, UI_always_available_Attr) == 0) continue;
    if (cls == UI_CascadeButton_Class || cls == UI_FlyOutButton_Class) {
      later.push_back(child);
      continue;
    }
    consider(child);
  }
  for (DBHandle child : later) {
    if (sensitive && tall) break;
    consider(child);
  }
  put(menu, UI_menu_sensitive_Attr, sensitive ? 1 : 0);
  put(menu, UI_shown_Attr, tall ? 1 : 0);
  if (get(menu, UI_managed_Attr) == 0) put(menu, UI_height_Attr, -1);
  return 0;
}

int menu_family_destroy(DBHandle menu) {
  if (_ui_krn_is_realized(menu) == 1) {
    if (_ui_krn_ascend_menu(
            menu, [](DBHandle c, void*) { return _ui_krn_unmanage(c) == 1 ? 0 : -1; }, nullptr) !=
        0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error unmanaging menu: %s", "menu_family_destroy",
                    path(menu));
    }
    if (_ui_krn_unrealize(menu) < 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error unrealizing menu: %s", "menu_family_destroy",
                    path(menu));
    }
  }
  put(menu, UI_command_revnum_Attr, -1);
  menu_reevaluate_sensitive(menu);
  return 0;
}

int menu_family_changed(DBHandle menu) {
  int result = 0;
  if (get(menu, UI_redraw_Attr) != 0 && menu_family_destroy(menu) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error destroying family of menu: %s",
                  "menu_family_changed", path(menu));
    result = -1;
  }
  put(menu, UI_command_revnum_Attr, -1);
  return result;
}

int menu_add_item_op(DBHandle menu, int /*operation*/, ui_arg_cursor* args) {
  const auto* name = static_cast<const char*>(args->next_ptr());
  const auto* klass = static_cast<const char*>(args->next_ptr());
  return add_item(menu, name, klass, static_cast<const char16_t*>(args->next_ptr()));
}

int menu_insert_item_op(DBHandle menu, int /*operation*/, ui_arg_cursor* args) {
  const int where = args->next_int();
  const auto* existing = static_cast<const char*>(args->next_ptr());
  const char* name = static_cast<const char*>(args->next_ptr());
  const char* klass = static_cast<const char*>(args->next_ptr());
  return insert_items(menu, where, existing, 1, &name, &klass);
}

int menu_insert_items_op(DBHandle menu, int /*operation*/, ui_arg_cursor* args) {
  const int where = args->next_int();
  const auto* existing = static_cast<const char*>(args->next_ptr());
  const int count = args->next_int();
  const auto* names = static_cast<const char* const*>(args->next_ptr());
  return insert_items(menu, where, existing, count, names, static_cast<const char* const*>(args->next_ptr()));
}

int menu_del_item_op(DBHandle menu, int /*operation*/, ui_arg_cursor* args) {
  return del_item(menu, static_cast<const char*>(args->next_ptr()));
}

int menu_del_entries_op(DBHandle menu, int /*operation*/, ui_arg_cursor* /*args*/) { return delete_all(menu); }

}  // namespace menus
