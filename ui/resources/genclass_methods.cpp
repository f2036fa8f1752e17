// The generic class methods, the wrappers of refresh, inquiry notification
// and parent background, and the key questions.
#include "uiresources/genclass_methods.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "rtlcore/memmgr.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/genclass.h"
#include "uikernel/geometry.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiresources/cmd_components.h"
#include "uiresources/commands.h"
#include "uiresources/instances.h"
#include "uiresources/key_table.h"

namespace {

constexpr int kGcUnplaced = -32768;
// A drop target of this type is offered when its bit is newly set.
constexpr int kGcDropTypeOffered = 16;

const char* gc_path(DBHandle c) { return _ui_msg_component_path(c); }
const char* gc_attr(DBHandle c, int id) {
  const char* name = _ui_krn_attr_name(c, id);
  return name != nullptr ? name : "?";
}
bool gc_has(DBHandle c, int id) { return c != DB_HANDLE_ERROR && db_value_by_name(c, id) != DB_HANDLE_ERROR; }
int gc_int(DBHandle c, int id, int fallback) { return gc_has(c, id) ? _ui_attr_retrieve_int(c, id) : fallback; }
intptr_t gc_word(const void* value) { return reinterpret_cast<intptr_t>(value); }
const void* gc_value(intptr_t word) { return reinterpret_cast<const void*>(word); }

char* gc_copy(const char* text) {
  const size_t n = std::strlen(text != nullptr ? text : "");
  auto* copy = static_cast<char*>(getmem(n + 1));
  if (copy != nullptr) std::memcpy(copy, text != nullptr ? text : "", n + 1);
  return copy;
}
char16_t* gc_copy_wide(const char16_t* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  auto* copy = static_cast<char16_t*>(getmem((n + 1) * sizeof(char16_t)));
  if (copy != nullptr) std::memcpy(copy, text, (n + 1) * sizeof(char16_t));
  return copy;
}

// The component's Names, a pointer into the database, and their number.
int gc_names(DBHandle c, char*** names) {
  *names = nullptr;
  if (!gc_has(c, UI_names_Attr)) return 0;
  const int n = _ui_attr_retrieve(c, UI_names_Attr, static_cast<void*>(names));
  return n < 0 ? 0 : n;
}

// Position of text in Names, searched from the last element; -1 when absent.
int gc_last_position(DBHandle c, const char* text) {
  char** names = nullptr;
  const int n = gc_names(c, &names);
  for (int i = n - 1; i >= 0; --i) {
    if (names[i] != nullptr && std::strcmp(names[i], text) == 0) return i;
  }
  return -1;
}

// The class's modify method, through which derived selections are set.
int gc_class_modify(DBHandle c, int id, const void* value, int count) {
  ui_instance_methods* methods = _ui_krn_get_methods(c);
  if (methods == nullptr || methods->modify == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get instance methods from component: %s", "_ui_genclass_modify",
                  gc_path(c));
    return -1;
  }
  return methods->modify(c, id, value, count);
}

// _SelectedNames set to the given names (none for an empty list).
int gc_set_selected_names(DBHandle c, const std::vector<const char*>& names) {
  return gc_class_modify(c, UI_selected_names_Attr, names.empty() ? nullptr : names.data(),
                         static_cast<int>(names.size()));
}

bool gc_class_has_appl_attr(DBHandle c, int id) {
  const int* list = nullptr;
  const int n = _ui_krn_get_appl_attrs(c, &list);
  for (int i = 0; i < n && list != nullptr; ++i) {
    if (list[i] == id) return true;
  }
  return false;
}

int gc_command_action(int attribute) {
  switch (attribute) {
    case UI_activate_command_id_Attr: return 4;
    case UI_select_command_id_Attr: return 3;
    case UI_update_command_id_Attr: return 7;
    case UI_ext_activate_command_id_Attr: return 16;
    case UI_arm_command_id_Attr: return 1;
    case UI_disarm_command_id_Attr: return 2;
    case UI_no_op_command_id_Attr: return 0;
    default: return -1;
  }
}

bool gc_in(int id, std::initializer_list<int> ids) {
  for (int i : ids) {
    if (i == id) return true;
  }
  return false;
}

// The partner holding the index of an item attribute.
int gc_item_partner(int attribute) {
  switch (attribute) {
    case UI_last_entered_item_Attr: return UI_last_entered_item_id_Attr;
    case UI_drag_item_Attr: return UI_drag_item_index_Attr;
    case UI_drop_item_Attr: return UI_drop_item_index_Attr;
    default: return 0;
  }
}

// Binds the new command for the attribute's action in place of the old one.
int gc_command_step(DBHandle c, int id, const void* value) {
  static const char* const fn = "_ui_genclass_modify";
  auto* command = static_cast<uiCmdCommand*>(const_cast<void*>(value));
  auto* old = gc_has(c, id) ? static_cast<uiCmdCommand*>(_ui_attr_retrieve_ptr(c, id)) : nullptr;
  if (command == old) return 0;
  const int action = gc_command_action(id);
  int result = 0;
  if (old != nullptr && _ui_krn_unregister_command(c, old, action, nullptr) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to unregister existing ACTIVATE commmand for component: %s", fn,
                  gc_path(c));
    result = -1;
  }
  if (command != nullptr && _ui_krn_register_command(c, command, action, nullptr) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to modify ACTIVATE command for component: %s", fn, gc_path(c));
    result = -1;
  }
  return result;
}

// Every command bound to the component joins the palette.
int gc_palette_step(DBHandle c, int palette) {
  if (palette == 0) return 0;
  int failed = 0;
  struct Walk {
    int palette;
    int* failed;
  } walk{palette, &failed};
  _ui_krn_for_each_command(
      c,
      [](DBHandle, uiCmdCommand* command, int, void* data) {
        auto* w = static_cast<Walk*>(data);
        if (_uicmd_palette_find_command(w->palette, command) != 1 &&
            _uicmd_palette_add_command(w->palette, command) != 0) {
          *w->failed = 1;
        }
        return 1;
      },
      &walk);
  return failed != 0 ? -1 : 0;
}

// The selection given as indices into Names, set as _SelectedNames.
int gc_selected_items_step(DBHandle c, const void* value, int count) {
  if (count < 0) return -1;
  if (count == 0) return gc_set_selected_names(c, {});
  const auto* indices = static_cast<const int*>(value);
  if (count == 1 && gc_class_has_appl_attr(c, UI_selected_item_Attr)) {
    return gc_class_modify(c, UI_selected_item_Attr, gc_value(indices[0]), 0);
  }
  char** names = nullptr;
  const int n = gc_names(c, &names);
  std::vector<const char*> chosen;
  for (int i = 0; i < count; ++i) {
    if (indices[i] < 0 || indices[i] >= n) return -1;
    chosen.push_back(names[indices[i]]);
  }
  return gc_set_selected_names(c, chosen);
}

int gc_selected_item_step(DBHandle c, int index) {
  if (index < 0) return gc_set_selected_names(c, {});
  if (gc_has(c, UI_selected_items_Attr))
    return gc_class_modify(c, UI_selected_items_Attr, &index, 1);
  char** names = nullptr;
  if (index >= gc_names(c, &names)) return -1;
  return gc_set_selected_names(c, {names[index]});
}

// A drag attribute reaches the drag only from its source with its data type.
int gc_drag_data_step(DBHandle c, int id, const void* value, int count, int type) {
  if (uigc_dnd_source() != c || c == DB_HANDLE_ERROR || uig_dnd_data_type() != type) return -1;
  return uigc_dnd_hand_data(id, value, count) != 0 ? -1 : 0;
}

int gc_drag_type_of(int id) {
  return id == UI_drag_text_Attr ? 1 : id == UI_drag_files_Attr ? 4 : 8;
}

}  // namespace

// ---- Generic modify ------------------------------------------------------------------------

int _ui_genclass_modify_notify(DBHandle c, int id, ui_genclass_after dependent) {
  static const char* const fn = "_ui_genclass_modify_notify";
  if (dependent == nullptr) return 0;
  if (id == UI_visible_Attr) {
    bool skip = true;
    for (int needed : {UI_visible_Attr, UI_resized_Attr}) {
      if (!gc_has(c, needed)) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s - attribute: %s, not found for component: %s", fn, gc_attr(c, needed),
                      gc_path(c));
        skip = false;
      }
    }
    // A component turned visible before it was sized is told with its sizing.
    if (skip && _ui_attr_retrieve_int(c, UI_visible_Attr) != 0 &&
        _ui_attr_retrieve_int(c, UI_resized_Attr) == 0)
      return 0;
  }
  if (!gc_has(c, UI_class_parts_Attr) || _ui_krn_is_realized(c) != 1) return 0;
  if (dependent(c, id) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - dependent level modify of attribute: %s failed for component: %s", fn,
                  gc_attr(c, id), gc_path(c));
    return -1;
  }
  return 0;
}

int _ui_genclass_modify(DBHandle c, int id, const void* value, int count, ui_genclass_check validate,
                        ui_genclass_check pre_modify, ui_genclass_after post_modify, ui_genclass_after dependent) {
  static const char* const fn = "_ui_genclass_modify";
  if (id == UI_read_only_Attr) {
    id = UI_editable_Attr;
    value = gc_value(gc_word(value) == 0 ? 1 : 0);
  }
  const char* class_name = _ui_krn_get_type_name(c);
  if (validate != nullptr && validate(c, id, value, count) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed validating attributes for %s: %s", fn,
                  class_name != nullptr ? class_name : "", gc_path(c));
    return -1;
  }
  if (pre_modify != nullptr && pre_modify(c, id, value, count) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed in pre_modify for %s: %s", fn, class_name != nullptr ? class_name : "",
                  gc_path(c));
    return 0;
  }
  const void* given = value;
  const bool had = gc_has(c, id);
  const intptr_t old_word = had && id == UI_sensitive_Attr ? _ui_attr_retrieve_int(c, id) : 0;
  int result = 0;
  bool store = true;
  char16_t** made_labels = nullptr;

  if (gc_in(id, {UI_bitmap_Attr, UI_selected_image_Attr, UI_unselected_image_Attr,
                 UI_dont_care_image_Attr, UI_gif_image_Attr, UI_title_bar_image_Attr})) {
    if (_ui_replace_image(c, id, static_cast<const char*>(value), 0) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error setting new image: %s, for component: %s", fn,
                    static_cast<const char*>(value), gc_path(c));
      result = -1;
    }
  } else if (gc_in(id, {UI_cursor_Attr, UI_drag_cursor_Attr, UI_illegal_drag_cursor_Attr})) {
    if (_ui_replace_image(c, id, static_cast<const char*>(value), 1) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error setting new cursor: %s, for component: %s", fn,
                    static_cast<const char*>(value), gc_path(c));
      result = -1;
    }
    if (id != UI_cursor_Attr && c == uigc_dnd_source()) {
      uigc_dnd_set_cursor(id == UI_illegal_drag_cursor_Attr ? 1 : 0,
                          static_cast<const char*>(value));
    }
  } else if (gc_in(id,
                   {UI_comp_images_Attr, UI_item_image_Attr, UI_group_images_Attr,
                    UI_symbol_images_Attr, UI_unselected_images_Attr, UI_selected_images_Attr})) {
    if (_ui_replace_images(c, id, count, static_cast<const char* const*>(value)) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error setting new images for component: %s", fn, gc_path(c));
      result = -1;
    }
  } else if (id == UI_sensitive_Attr || id == UI_valid_drop_types_Attr) {
    store = had;
    if (id == UI_valid_drop_types_Attr && had) {
      const int old = _ui_attr_retrieve_int(c, id);
      const int now = static_cast<int>(gc_word(value));
      if ((now & kGcDropTypeOffered) != 0 && (old & kGcDropTypeOffered) == 0) uigc_dnd_offer_target(c, kGcDropTypeOffered);
    }
  } else if (gc_in(id, {UI_attach_left_Attr, UI_attach_right_Attr, UI_attach_top_Attr,
                        UI_attach_bottom_Attr, UI_top_offset_Attr, UI_bottom_offset_Attr,
                        UI_left_offset_Attr, UI_right_offset_Attr})) {
    if (_ui_krn_is_managed(c) == 1) {
      _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify attribute: %s after component %s is managed", gc_attr(c, id),
                    gc_path(c));
      return -1;
    }
  } else if (id == UI_labels_Attr) {
    if (count >= 1) {
      made_labels = _ui_labels_from_names(c, static_cast<const char16_t* const*>(value), count);
      if (made_labels == nullptr) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create names from labels for component: %s", fn, gc_path(c));
        return -1;
      }
      value = made_labels;
    }
  } else if (gc_command_action(id) >= 0) {
    if (gc_command_step(c, id, value) != 0) result = -1;
  } else if (id == UI_redraw_Attr) {
    if (had && (_ui_attr_retrieve_int(c, id) != 0) != (gc_word(value) != 0)) {
      if (gc_word(value) != 0) {
        uigc_redraw_list_take(c);
      } else {
        uigc_redraw_list_put(c);
      }
    }
  } else if (id == UI_drag_type_Attr) {
    const intptr_t type = gc_word(value);
    if (gc_in(static_cast<int>(type), {0, 1, 2, 4, 8}) && c == uigc_dnd_source() && c != DB_HANDLE_ERROR) {
      uig_dnd_set_data_type(static_cast<int>(type));
    } else {
      result = -1;
    }
  } else if (id == UI_palette_id_Attr) {
    if (gc_palette_step(c, static_cast<int>(gc_word(value))) != 0) result = -1;
  } else if (id == UI_selected_items_Attr) {
    store = had;
    if (!had) result = gc_selected_items_step(c, value, count) != 0 ? -1 : 0;
  } else if (gc_in(id, {UI_drag_group_Attr, UI_drop_group_Attr, UI_last_entered_group_Attr,
                        UI_owner_Attr})) {
    store = false;
  } else if (id == UI_managed_Attr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s - Cannot modify read only attribute UI_managed_Attr on component '%s'",
                  "ui_modify", gc_path(c));
    return -1;
  } else if (gc_in(id, {UI_drag_text_Attr, UI_drag_files_Attr, UI_drag_device_Attr,
                        UI_drag_component_Attr})) {
    result = gc_drag_data_step(c, id, value, count, gc_drag_type_of(id));
  } else if (gc_item_partner(id) != 0) {
    store = false;
    const char* text = static_cast<const char*>(value);
    const int index = text == nullptr || *text == 0 ? -1 : gc_last_position(c, text);
    if (index < 0 && text != nullptr && *text != 0) {
      result = -1;
    } else if (_ui_attr_modify_int(c, gc_item_partner(id), gc_value(index)) != 0) {
      result = -1;
    }
  } else if (id == UI_selected_name_Attr) {
    store = had;
    if (!had) {
      const char* text = static_cast<const char*>(value);
      result = gc_set_selected_names(c, text == nullptr || *text == 0 ? std::vector<const char*>{}
                                                                      : std::vector<const char*>{text}) != 0
                   ? -1
                   : 0;
    }
  } else if (id == UI_selected_item_Attr) {
    store = had;
    if (!had) result = gc_selected_item_step(c, static_cast<int>(gc_word(value))) != 0 ? -1 : 0;
  } else if (id == UI_drag_menu_Attr) {
    store = false;
    const DBHandle device = _ui_krn_get_device(c);
    const char* device_name = device != DB_HANDLE_ERROR ? db_key_name(device) : nullptr;
    const char* name = static_cast<const char*>(value);
    const DBHandle menu = device_name != nullptr && name != nullptr && *name != 0
                              ? _ui_mgr_find_component(device_name, name)
                              : DB_HANDLE_ERROR;
    int type = 0;
    _ui_krn_attr_type_number(UI_drag_menu_id_Attr, &type);
    if (!gc_has(c, UI_drag_menu_id_Attr) &&
        db_add_value(c, UI_drag_menu_id_Attr, type, nullptr, 0) == DB_HANDLE_ERROR) {
      result = -1;
    } else if (_ui_attr_modify_int(c, UI_drag_menu_id_Attr,
                                   gc_value(static_cast<intptr_t>(menu))) != 0) {
      result = -1;
    }
  } else {
    store = had;
  }

  if (store) {
    // A Void value comes as its word; the database takes it by address.
    int type = -1;
    _ui_krn_attr_type_number(id, &type);
    const void* data = type == DB_TYPE_VOID ? static_cast<const void*>(&value) : value;
    if (_ui_attr_modify(c, id, data, count) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to modify attribute: %s, for component: %s", fn, gc_attr(c, id),
                    gc_path(c));
      result = -1;
    } else if (_ui_genclass_modify_notify(c, id, dependent) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - dependent level modify of attribute: %s failed for component: %s", fn,
                    gc_attr(c, id), gc_path(c));
      result = -1;
    }
  }

  switch (id) {
    case UI_sensitive_Attr:
      if (had && store && (old_word != 0) != (_ui_attr_retrieve_int(c, id) != 0)) {
        if (_ui_attr_retrieve_int(c, id) == 0) {
          const DBHandle waiting = uigc_focus_deferred();
          if (waiting != DB_HANDLE_ERROR && _ui_krn_get_owner(waiting) == c &&
              _ui_krn_get_device(c) == uigc_focus_device()) {
            uigc_focus_move_on(c);
          }
        }
        _ui_krn_notify_sensitivity(c);
      }
      if (result == -1) return -1;
      break;
    case UI_help_text_Attr:
      if (result == -1) return -1;
      uit()._ui_help_event(c, 7);
      break;
    case UI_labels_Attr:
      if (made_labels != nullptr)
        _ui_attr_free(UI_labels_Attr, static_cast<void*>(&made_labels), count);
      if (result == -1) return -1;
      break;
    case UI_style_aware_Attr:
    case UI_comp_style_Attr:
      if (result == -1) return -1;
      if (uigc_comp_load_style(c) == -1) result = -1;
      break;
    case UI_style_part_Attr:
      if (result == -1) return -1;
      if (uigc_comp_load_style_part(c) == -1) result = -1;
      break;
    case UI_font_name_Attr:
    case UI_font_style_Attr:
    case UI_font_size_Attr:
      if (result == -1) return -1;
      if (uigc_comp_resolve_font(c) == -1) result = -1;
      break;
    case UI_font_class_Attr:
      if (result == -1) return -1;
      if (uigc_comp_reset_font(c) == -1) result = -1;
      break;
    case UI_always_on_top_Attr:
      if (result == -1) return -1;
      if (gc_word(value) != 0 && db_key_is_valid(_ui_krn_get_db_parent(c)) != 0 && _ui_krn_can_set_size_pos(c) == 1) {
        _ui_krn_do_operation(c, UI_set_component_pos_Op, kGcUnplaced, kGcUnplaced);
      }
      break;
    default:
      if (result == -1) return -1;
      break;
  }
  if (result == -1) return -1;

  if (gc_has(c, UI_sub_components_Attr) &&
      _ui_krn_modify_sub_components(c, id, given, count) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - fail in modify of subcomponents of %s: %s", fn, gc_attr(c, id), gc_path(c));
    return -1;
  }
  if (post_modify != nullptr && post_modify(c, id) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed in post_modify of %s: %s", fn, gc_attr(c, id), gc_path(c));
    return -1;
  }
  return result;
}

// ---- Generic inquire --------------------------------------------------------------------

namespace {

void gc_put_text(void* out, const char* text) {
  char* copy = gc_copy(text);
  std::memcpy(out, &copy, sizeof copy);
}
void gc_put_int(void* out, int value) { std::memcpy(out, &value, sizeof value); }

// The selected names of the component (pointers into the database).
int gc_selected_names(DBHandle c, char*** names) {
  *names = nullptr;
  if (!gc_has(c, UI_selected_names_Attr)) return 0;
  const int n = _ui_attr_retrieve(c, UI_selected_names_Attr, static_cast<void*>(names));
  return n < 0 ? 0 : n;
}

// The children's names, popup menus and deleted children left out.
int gc_child_names(DBHandle c, void* out) {
  std::vector<const char*> names;
  for (DBHandle child = db_first_subkey(c); child != DB_HANDLE_ERROR; child = db_next_subkey(c, child)) {
    const char* name = db_key_name(child);
    if (name == nullptr || std::strncmp(name, "_%", 2) == 0) continue;
    if (_ui_krn_get_popup_ancestor(child) == child) continue;
    names.push_back(name);
  }
  char** block = nullptr;
  if (!names.empty()) {
    block = static_cast<char**>(getmem(names.size() * sizeof(char*)));
    if (block == nullptr) return -1;
    for (size_t i = 0; i < names.size(); ++i) block[i] = gc_copy(names[i]);
  }
  std::memcpy(out, &block, sizeof block);
  return static_cast<int>(names.size());
}

// Positions in Names of the selected names; -1 while a mixed value shows.
int gc_selected_positions(DBHandle c, void* out) {
  if (gc_class_has_appl_attr(c, UI_mixed_value_Attr) && gc_int(c, UI_mixed_value_Attr, 0) != 0)
    return -1;
  char** selected = nullptr;
  const int n = gc_selected_names(c, &selected);
  char** names = nullptr;
  const int have = gc_names(c, &names);
  std::vector<int> positions;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < have; ++j) {
      if (selected[i] != nullptr && names[j] != nullptr && std::strcmp(selected[i], names[j]) == 0) {
        positions.push_back(j);
        break;
      }
    }
  }
  int* block = nullptr;
  if (!positions.empty()) {
    block = static_cast<int*>(getmem(positions.size() * sizeof(int)));
    if (block == nullptr) return -1;
    std::memcpy(block, positions.data(), positions.size() * sizeof(int));
  }
  std::memcpy(out, &block, sizeof block);
  return static_cast<int>(positions.size());
}

// The single selected index: -1 for none; the result -1 for more than one.
int gc_selected_index(DBHandle c, int* index) {
  *index = -1;
  if (gc_has(c, UI_selected_items_Attr)) {
    int* items = nullptr;
    const int n = _ui_attr_retrieve(c, UI_selected_items_Attr, static_cast<void*>(&items));
    if (n > 1) return -1;
    if (n == 1 && items != nullptr) *index = items[0];
    return 0;
  }
  char** selected = nullptr;
  const int n = gc_selected_names(c, &selected);
  if (n > 1) return -1;
  if (n == 1) *index = gc_last_position(c, selected[0] != nullptr ? selected[0] : "");
  return 0;
}

// The computed value of id, or 1 when id is not computed; 0 or -1.
int gc_inquire_computed(DBHandle c, int id, void* out, int* count) {
  static const char* const fn = "_ui_genclass_inquire";
  const auto done = [count](int n) {
    if (count != nullptr) *count = n;
    return 0;
  };
  switch (id) {
    case UI_available_Attr: {
      const int available = _ui_krn_is_available(c, 1);
      if (available < 0) return -1;
      gc_put_int(out, available);
      return done(1);
    }
    case UI_drag_type_Attr:
      gc_put_int(out, uig_dnd_data_type());
      return done(1);
    case UI_accelerator_Attr: {
      const char16_t* text =
          gc_has(c, UI_accelerator_code_Attr)
              ? _ui_accelerator_text(_ui_attr_retrieve_int(c, UI_accelerator_code_Attr))
              : nullptr;
      char16_t* copy = text != nullptr ? gc_copy_wide(text) : nullptr;
      if (copy == nullptr) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire %s", fn, gc_attr(c, id));
        return -1;
      }
      std::memcpy(out, &copy, sizeof copy);
      return done(1);
    }
    case UI_class_name_Attr: {
      const char* name = _ui_krn_get_type_name(c);
      gc_put_text(out, name != nullptr ? name : "");
      return done(1);
    }
    case UI_parent_name_Attr: {
      const DBHandle owner = _ui_krn_get_owner(_ui_krn_get_db_parent(c));
      const char* name = owner != DB_HANDLE_ERROR ? db_key_name(owner) : nullptr;
      gc_put_text(out, name != nullptr ? name : "");
      return done(1);
    }
    case UI_child_names_Attr: {
      const int n = gc_child_names(c, out);
      if (n < 0) return -1;
      return done(n);
    }
    case UI_selected_items_Attr: {
      if (gc_has(c, id)) return 1;
      const int n = gc_selected_positions(c, out);
      if (n < 0) return -1;
      return done(n);
    }
    case UI_font_name_Attr:
    case UI_font_style_Attr:
    case UI_font_size_Attr:
      if (uigc_comp_font(c, id, out) != 0) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire attribute: %s, of component: %s", fn, gc_attr(c, id),
                      gc_path(c));
        return -1;
      }
      return done(1);
    case UI_managed_Attr: {
      const int managed = _ui_krn_is_managed(c);
      if (managed < 0) return -1;
      gc_put_int(out, managed);
      return done(1);
    }
    case UI_read_only_Attr: {
      int editable = 0;
      if (!gc_has(c, UI_editable_Attr) || _ui_attr_retrieve(c, UI_editable_Attr, &editable) < 0) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire attribute: %s, of component: %s", fn,
                      gc_attr(c, UI_editable_Attr), gc_path(c));
        return -1;
      }
      gc_put_int(out, editable == 0 ? 1 : 0);
      return done(1);
    }
    case UI_resource_name_Attr: {
      const DBHandle resource =
          gc_has(c, UI_resource_id_Attr)
              ? static_cast<DBHandle>(_ui_attr_retrieve_int(c, UI_resource_id_Attr))
              : DB_HANDLE_ERROR;
      const char* name = resource != DB_HANDLE_ERROR && db_key_is_valid(resource) != 0 ? db_key_name(resource) : nullptr;
      gc_put_text(out, name != nullptr ? name : "");
      return done(1);
    }
    case UI_drag_text_Attr:
    case UI_drag_files_Attr:
    case UI_drag_device_Attr:
    case UI_drag_component_Attr: {
      if (uig_dnd_data_type() != gc_drag_type_of(id)) return -1;
      int n = 1;
      if (uigc_dnd_read_data(id, out, &n) != 0) return -1;
      return done(n);
    }
    case UI_last_entered_item_Attr:
    case UI_drag_item_Attr:
    case UI_drop_item_Attr: {
      const int index = gc_int(c, gc_item_partner(id), -1);
      char** names = nullptr;
      const int n = gc_names(c, &names);
      if (index >= n) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s - invalid %s value", fn, gc_attr(c, gc_item_partner(id)));
      }
      gc_put_text(out, index >= 0 && index < n ? names[index] : "");
      return done(1);
    }
    case UI_selected_name_Attr: {
      if (gc_has(c, id)) return 1;
      const int policy = gc_int(c, UI_selection_policy_Attr, 0);
      if (policy < 0 || policy > 2 || gc_int(c, UI_mixed_value_Attr, 0) != 0) return -1;
      char** selected = nullptr;
      const int n = gc_selected_names(c, &selected);
      if (n > 1) return -1;
      gc_put_text(out, n == 1 ? selected[0] : "");
      return done(1);
    }
    case UI_selected_item_Attr: {
      if (gc_has(c, id)) return 1;
      int index = -1;
      if (gc_selected_index(c, &index) != 0) return -1;
      gc_put_int(out, index);
      return done(1);
    }
    case UI_drag_menu_Attr: {
      const DBHandle menu =
          gc_has(c, UI_drag_menu_id_Attr)
              ? static_cast<DBHandle>(_ui_attr_retrieve_int(c, UI_drag_menu_id_Attr))
              : DB_HANDLE_ERROR;
      const char* name = menu != DB_HANDLE_ERROR && db_key_is_valid(menu) != 0 ? db_key_name(menu) : nullptr;
      gc_put_text(out, name != nullptr ? name : "");
      return done(1);
    }
    default:
      return 1;
  }
}

}  // namespace

int _ui_genclass_inquire(DBHandle c, int id, void* out, int* count) {
  static const char* const fn = "_ui_genclass_inquire";
  int code = 0;
  if (_ui_krn_attr_data_type(id, &code) != 0 || code == 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - could not get data type of attribute: %s, for component: %s", fn,
                  gc_attr(c, id), gc_path(c));
    return -1;
  }
  if ((code & DB_CODE_ARRAY) != 0) {
    if (count == nullptr) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - NULL count argument found inquiring attribute: %s, for component: %s", fn,
                    gc_attr(c, id), gc_path(c));
      return -1;
    }
    *count = 0;
  }
  if (out == nullptr && (code & DB_CODE_ARRAY) == 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - NULL argument found inquiring attribute: %s, for compoenent: %s", fn,
                  gc_attr(c, id), gc_path(c));
    return -1;
  }
  if (out != nullptr) {
    const int computed = gc_inquire_computed(c, id, out, count);
    if (computed != 1) return computed;
  }
  const int n = out != nullptr ? _ui_attr_inquire(c, id, out) : _ui_attr_count(c, id);
  if (n == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire attribute: %s, of component: %s", fn, gc_attr(c, id),
                  gc_path(c));
    return -1;
  }
  if (count != nullptr) *count = n;
  return 0;
}

// ---- Destroy, visibility, captions ----------------------------------------------------

int _ui_genclass_destroy(DBHandle c) {
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  if (_ui_krn_is_sub_component(c) == 0) uigc_warn_user_data_leak(c);
  return 0;
}

int _ui_genclass_apply_visibility(DBHandle c, int id) {
  if (id != UI_visible_Attr && id != UI_mapped_Attr) return -1;
  const int other = id == UI_visible_Attr ? UI_mapped_Attr : UI_visible_Attr;
  if (!gc_has(c, other) || !gc_has(c, UI_min_width_Attr)) return 0;
  if (_ui_attr_retrieve_int(c, other) == 0 && _ui_attr_retrieve_int(c, UI_min_width_Attr) >= 0) {
    if (_ui_krn_is_managed(c) != 1) _ui_krn_manage_sub_tree(c);
    _ui_krn_child_changed(c);
  }
  return 0;
}

int _ui_genclass_label_alignment(DBHandle c) {
  if (!gc_has(c, UI_button_alignment_Attr)) return 1;
  const int parent_class = _ui_krn_get_class_id(_ui_krn_get_db_parent(c));
  const int flags = parent_class == UI_MenuBar_Class || parent_class == UI_MenuPane_Class ? 8 : 0;
  return uigc_caption_style(_ui_attr_retrieve_int(c, UI_button_alignment_Attr), flags);
}

// ---- Images ---------------------------------------------------------------------------

int _ui_replace_image(DBHandle c, int id, const char* name, int cursor) {
  const bool loading = name != nullptr && *name != 0;
  if (loading && uigc_image_load(c, name, cursor != 0 ? 1 : 0) != 0) return -1;
  const char* old = nullptr;
  if (!gc_has(c, id) || _ui_attr_retrieve(c, id, static_cast<void*>(&old)) < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error inquiring UI_image_Attr of: %s", "_ui_replace_image", gc_path(c));
    return -1;
  }
  if (old != nullptr && *old != 0 && (!loading || std::strcmp(old, name) != 0)) uigc_image_unload(c, old);
  return 0;
}

int _ui_replace_images(DBHandle c, int id, int count, const char* const* names) {
  static const char* const fn = "_ui_replace_images";
  int result = 0;
  char** old = nullptr;
  const int have = gc_has(c, id) ? _ui_attr_retrieve(c, id, static_cast<void*>(&old)) : -1;
  if (have < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error inquiring %s of: %s", fn, gc_attr(c, id), gc_path(c));
    result = -1;
  }
  for (int i = 0; i < have && old != nullptr; ++i) {
    if (old[i] != nullptr && *old[i] != 0 && uigc_image_unload(c, old[i]) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error removing image: %s, from component: %s", fn, old[i], gc_path(c));
      result = -1;
    }
  }
  // Symbol images are also tested for transparency.
  const int kind = id == UI_symbol_images_Attr ? 2 : 0;
  for (int i = 0; i < count && names != nullptr; ++i) {
    if (names[i] != nullptr && *names[i] != 0 && uigc_image_load(c, names[i], kind) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error loading image: %s, on component: %s", fn, names[i], gc_path(c));
      result = -1;
    }
  }
  return result;
}

// ---- Method wrappers ------------------------------------------------------------------

namespace {

const char* const kGcNoMethods = "%s - failed to get instance methods from component: %s";

}  // namespace

int _ui_krn_inquire_notify(DBHandle c, int attribute) {
  static const char* const fn = "_ui_krn_inquire_notify";
  ui_instance_methods* methods = _ui_krn_get_methods(c);
  if (methods == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, kGcNoMethods, fn, gc_path(c));
    return -1;
  }
  if (methods->inquire_notify == nullptr) return 0;
  const auto notify = reinterpret_cast<int (*)(DBHandle, int)>(reinterpret_cast<void (*)()>(methods->inquire_notify));
  const int result = notify(c, attribute);
  if (result == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to notify of inquire: %s, for component: %s", fn, gc_attr(c, attribute),
                  gc_path(c));
  }
  return result;
}

int _ui_krn_refresh_colors(DBHandle c, int flags) {
  ui_instance_methods* methods = _ui_krn_get_methods(c);
  if (methods == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, kGcNoMethods, "_ui_krn_refresh_colors", gc_path(c));
    return 1;
  }
  if (methods->refresh_colors == nullptr) return 1;
  if ((flags & 2) != 0) {
    uigc_comp_load_style(c);
    uigc_comp_reset_font(c);
  }
  const auto refresh = reinterpret_cast<int (*)(DBHandle, int)>(reinterpret_cast<void (*)()>(methods->refresh_colors));
  return refresh(c, flags) == -1 ? 0 : 1;
}

int _ui_krn_parent_draw_background(DBHandle c, const int* area, void* graphics, const int* origin, void* paint) {
  if (paint == nullptr || *static_cast<const intptr_t*>(paint) == 0) return -1;
  const DBHandle parent = _ui_krn_get_db_parent(c);
  ui_instance_methods* methods = parent != DB_HANDLE_ERROR ? _ui_krn_get_methods(parent) : nullptr;
  if (methods == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, kGcNoMethods, "_ui_krn_parent_draw_background", gc_path(parent));
    return -1;
  }
  const int rect[4] = {area != nullptr ? area[0] : 0, area != nullptr ? area[1] : 0,
                       area != nullptr ? area[2] : gc_int(c, UI_width_Attr, 0),
                       area != nullptr ? area[3] : gc_int(c, UI_height_Attr, 0)};
  const int x = gc_int(c, UI_x_Attr, kGcUnplaced);
  const int y = gc_int(c, UI_y_Attr, kGcUnplaced);
  if (x == kGcUnplaced || y == kGcUnplaced || rect[2] <= 0 || rect[3] <= 0) return -1;
  const int offset[2] = {(origin != nullptr ? origin[0] : 0) - x, (origin != nullptr ? origin[1] : 0) - y};
  if (methods->parent_draw_background == nullptr) return -1;
  const auto draw = reinterpret_cast<int (*)(DBHandle, DBHandle, const int*, void*, const int*, void*)>(
      reinterpret_cast<void (*)()>(methods->parent_draw_background));
  return draw(parent, c, rect, graphics, offset, paint);
}

// ---- Key questions --------------------------------------------------------------------

int _ui_krn_has_accelerator(DBHandle c, int key) {
  DBHandle found = DB_HANDLE_ERROR;
  return _ui_krn_find_accelerator(c, key, &found) != 0 ? 1 : 0;
}

int _ui_krn_has_local_accelerator(DBHandle c, int key) {
  if (_ui_call_key_hook(key) != 0) return 0;
  DBHandle found = DB_HANDLE_ERROR;
  return find_accelerator_method(c, key, &found) != nullptr ? 1 : 0;
}

int _ui_krn_has_mnemonic(DBHandle c, int key) {
  DBHandle found = DB_HANDLE_ERROR;
  int duplicate = 0;
  return find_mnemonic_method_dlg(c, key, &found, &duplicate) != nullptr ? 1 : 0;
}
