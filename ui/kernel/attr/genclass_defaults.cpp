// The attribute lists that every class key receives, and resource keys made
// from a class key.
#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "genclass_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/genclass.h"
#include "uikernel/mgr_upcalls.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/uimsg.h"

namespace {

constexpr intptr_t kNoKey = static_cast<intptr_t>(DB_HANDLE_ERROR);

const ui_attr_default kGeometryList[] = {
    {UI_init_width_Attr, -1},
    {UI_init_height_Attr, -1},
    {UI_min_width_Attr, -1},
    {UI_min_height_Attr, -1},
    {UI_x_Attr, -32768},
    {UI_y_Attr, -32768},
    {UI_resized_Attr, 0},
    {UI_shadow_Attr, kNoKey},
    {UI_instance_pos_Attr, -1},
    {UI_user_input_Attr, 0},
    {UI_drag_menu_id_Attr, kNoKey},
    {UI_ATTR_LIST_END, 0},
};

// The HelpTextColumns default, settled on first use (-1 before).
std::atomic<int> g_help_text_columns{-1};

// HelpTextColumns is filled in on first use.
ui_attr_default g_common_appl_list[] = {
    {UI_popup_menu_Attr, 0},
    {UI_popup_when_insen_Attr, 0},
    {UI_help_tag_Attr, 0},
    {UI_help_text_alignment_Attr, 0},
    {UI_help_text_columns_Attr, 0},
    {UI_help_x_Attr, -32768},
    {UI_help_y_Attr, -32768},
    {UI_trail_output_Attr, 1},
    {UI_comp_cmd_trail_output_Attr, 1},
    {UI_always_on_top_Attr, 0},
    {UI_comp_set_id_Attr, 0},
    {UI_palette_id_Attr, 0},
    {UI_inherit_popup_menu_Attr, 1},
    {UI_can_reduce_width_Attr, 0},
    {UI_can_reduce_height_Attr, 0},
    {UI_module_id_Attr, 0},
    {UI_ATTR_LIST_END, 0},
};

const ui_attr_default kDerivedList[] = {
    {UI_class_name_Attr, 0},    {UI_parent_name_Attr, 0}, {UI_child_names_Attr, 0},
    {UI_resource_name_Attr, 0}, {UI_class_id_Attr, -1},   {UI_drag_menu_Attr, 0},
    {UI_managed_Attr, 0},       {UI_available_Attr, 0},   {UI_ATTR_LIST_END, 0},
};

const ui_attr_default kKernelList[] = {
    {UI_action_list_Attr, 0},        {UI_device_value_Attr, kNoKey},
    {UI_resource_id_Attr, kNoKey},   {UI_sub_components_Attr, 0},
    {UI_sub_comp_copy_Attr, kNoKey}, {UI_trail_action_list_Attr, -1},
    {UI_action_cmd_update_Attr, -1}, {UI_ATTR_LIST_END, 0},
};

const ui_attr_default kAttachmentList[] = {
    {UI_attach_left_Attr, 0},   {UI_attach_right_Attr, 0},   {UI_attach_top_Attr, 0},
    {UI_attach_bottom_Attr, 0}, {UI_left_offset_Attr, -1},   {UI_right_offset_Attr, -1},
    {UI_top_offset_Attr, -1},   {UI_bottom_offset_Attr, -1}, {UI_ATTR_LIST_END, 0},
};

// Adds one pair; false when the id has no type or the add fails.
bool genclass_add_pair(DBHandle key, const ui_attr_default& pair, int type) {
  static const double zero_word = 0.0;
  const void* data = reinterpret_cast<const void*>(pair.value);
  if (pair.value == 0) {
    if (type == DB_TYPE_ASCII) data = "";
    else if (type == DB_TYPE_WCHAR) data = u"";
    else if (type == DB_TYPE_VOID) data = &zero_word;
  }
  return db_add_value(key, pair.id, type, data, 0) != DB_HANDLE_ERROR;
}

const char* genclass_name(DBHandle key) {
  const char* name = db_key_name(key);
  return name != nullptr ? name : "";
}

const char* genclass_path(DBHandle key) {
  const char* path = db_key_path(key);
  return path != nullptr ? path : "";
}

// Whether key is root or lies below it.
bool genclass_below(DBHandle key, DBHandle root) {
  if (root == DB_HANDLE_ERROR) return false;
  for (DBHandle k = key; k != DB_HANDLE_ERROR; k = db_parent_key(k)) {
    if (k == root) return true;
    if (k == DB_ROOT_KEY) break;
  }
  return false;
}

int genclass_storage(DBHandle class_key, DBHandle parent) {
  uint16_t keyclass = UI_NO_KEYCLASS;
  if (genclass_below(parent, _ui_krn_instance_db_root())) {
    keyclass = _ui_krn_instance_keyclass(class_key);
  } else if (genclass_below(parent, _ui_krn_resource_db_root()) ||
             genclass_below(parent, _ui_krn_placeholder_db_root())) {
    keyclass = _ui_krn_class_keyclass(class_key);
  }
  return keyclass == UI_NO_KEYCLASS ? DB_STORAGE_PLAIN : keyclass;
}

}  // namespace

int _ui_create_genclass_attrs(DBHandle key, const ui_attr_default* list) {
  if (list->id == UI_ATTR_INHERIT) {
    const auto* inherited = reinterpret_cast<const ui_attr_default*>(list->value);
    ++list;
    for (const ui_attr_default* p = inherited; p->id != UI_ATTR_LIST_END; ++p) {
      bool own = false;
      for (const ui_attr_default* q = list; q->id != UI_ATTR_LIST_END && !own; ++q) own = q->id == p->id;
      if (own) continue;
      int type = 0;
      if (_ui_krn_attr_type_number(p->id, &type) != 0) return -1;
      if (!genclass_add_pair(key, *p, type)) return -1;
    }
  }
  for (const ui_attr_default* p = list; p->id != UI_ATTR_LIST_END; ++p) {
    int type = 0;
    if (_ui_krn_attr_type_number(p->id, &type) != 0) return -1;
    if (!genclass_add_pair(key, *p, type)) return -1;
  }
  return 0;
}

int _ui_replace_genclass_attrs(DBHandle key, int count, const ui_attr_default* list) {
  for (int i = 0; i < count && list[i].id != UI_ATTR_LIST_END; ++i) {
    int type = 0;
    if (_ui_krn_attr_type_number(list[i].id, &type) != 0) return -1;
    if (db_value_by_name(key, list[i].id) != DB_HANDLE_ERROR && db_del_value(key, list[i].id) == 0) return -1;
    if (!genclass_add_pair(key, list[i], type)) return -1;
  }
  return 0;
}

int _ui_create_genclass_appl_class(DBHandle class_key, const ui_attr_default* list, int add) {
  int ids[UI_MAX_APPL_ATTRS];
  int count = 0;
  int result = 0;
  for (const ui_attr_default* p = list; p->id != UI_ATTR_LIST_END; ++p) {
    if (add != 0 && db_value_by_name(class_key, p->id) == DB_HANDLE_ERROR) {
      int type = 0;
      if (_ui_krn_attr_type_number(p->id, &type) != 0) return -1;
      if (!genclass_add_pair(class_key, *p, type)) return -1;
    }
    if (count == UI_MAX_APPL_ATTRS) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: MAX_APPL_ATTRS exceeded", "_ui_create_genclass_appl_class");
      result = -1;
      break;
    }
    ids[count++] = p->id;
  }
  if (_ui_krn_add_appl_attrs(class_key, ids, count) != 0) return -1;
  return result;
}

int _ui_genclass_help_text_columns() {
  int columns = g_help_text_columns.load();
  if (columns >= 0) return columns;
  columns = 0;
  const char* option = _ui_getenv_hidden("UI_HELP_TEXT_COLUMNS");
  char* end = nullptr;
  const long n = option != nullptr ? std::strtol(option, &end, 10) : 0;
  if (option != nullptr && end != option && n > 0 && n <= 0x7FFFFFFF) {
    columns = static_cast<int>(n);
  } else {
    const int setting = _ui_get_help_setting(UI_help_text_columns_Attr);
    if (setting > 0) columns = setting;
  }
  // Threads that settle it at once settle it alike; the first one's stays.
  int unset = -1;
  g_help_text_columns.compare_exchange_strong(unset, columns);
  return g_help_text_columns.load();
}

void _ui_genclass_forget_help_text_columns() { g_help_text_columns.store(-1); }

int _ui_genclass_default_attrs(DBHandle class_key) {
  for (ui_attr_default& pair : g_common_appl_list) {
    if (pair.id == UI_help_text_columns_Attr) pair.value = _ui_genclass_help_text_columns();
  }
  if (_ui_create_genclass_appl_class(class_key, g_common_appl_list, 1) != 0) return -1;
  if (_ui_create_genclass_appl_class(class_key, kDerivedList, 0) != 0) return -1;
  if (_ui_create_genclass_appl_class(class_key, kAttachmentList, 0) != 0) return -1;
  return 0;
}

int _ui_genclass_kernel_attrs(DBHandle key) { return _ui_create_genclass_attrs(key, kKernelList); }

int _ui_genclass_geometry_attrs(DBHandle class_key) {
  return _ui_create_genclass_attrs(class_key, kGeometryList);
}

DBHandle _ui_create_genclass_resource(DBHandle class_key, DBHandle parent, const char* name,
                                      DBHandle source) {
  static const char* const fn = "_ui_create_genclass_resource";
  if (parent == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  if (db_subkey_by_name(parent, name) != DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - component child named '%s' already under component '%s'", fn, name,
                  genclass_name(parent));
    return DB_HANDLE_ERROR;
  }
  const DBHandle key = db_copy_node(parent, name, genclass_storage(class_key, parent), class_key);
  if (key == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to copy ClassRecord for class: %s, creating resource: %s@%s", fn,
                  genclass_name(class_key), name, genclass_name(parent));
    return DB_HANDLE_ERROR;
  }
  if (source == DB_HANDLE_ERROR) return key;
  const bool skip_missing = _ui_krn_get_class_id(class_key) == UI_PHolder_Class;
  bool failed = false;
  const int values = db_num_values(source);
  for (int i = 0; i < values; ++i) {
    const DBHandle from = db_value_by_index(source, i);
    int number = -1;
    if (from == DB_HANDLE_ERROR) continue;
    db_value_info_name(from, &number);
    if (number < 0) continue;
    const DBHandle to = db_value_by_name(key, number);
    if (to == DB_HANDLE_ERROR) {
      if (skip_missing) continue;
      const char* attr = _ui_krn_attr_name(key, number);
      _ui_msg_error(UI_MSG_INTERNAL, "%s - could not find attribute: %s, on resource: %s@%s", fn,
                    attr != nullptr ? attr : "", name, genclass_path(parent));
      db_del_key(key);
      return DB_HANDLE_ERROR;
    }
    if (db_copy_value(to, from) != 1) {
      const char* attr = _ui_krn_attr_name(key, number);
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to copy attribute: %s, to resource: %s@%s", fn,
                    attr != nullptr ? attr : "", name, genclass_path(parent));
      failed = true;
    }
  }
  if (failed) {
    db_del_key(key);
    return DB_HANDLE_ERROR;
  }
  return key;
}
