// Attribute lists on one component, their readers, the inquiry-value frames,
// class defaults and the sub-components that share an owner's attribute.
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <vector>

#include "rtlcore/memmgr.h"
#include "uikernel/action_list.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/operations.h"
#include "uikernel/uimsg.h"
#include "uikernel/validate.h"

namespace {

constexpr int kListsFrameGrowth = 16;

struct inquired_value {
  void* value;
  int count;
  int id;
};

// The base list and the pushed frames; the current list is the last.
std::vector<std::vector<inquired_value>>& lists_frames() {
  static std::vector<std::vector<inquired_value>> frames(1);
  return frames;
}

int lists_code(int id) {
  int code = 0;
  if (id < 0 || id > UI_ATTR_MAX_ID || _ui_krn_attr_data_type(id, &code) != 0) return 0;
  return code;
}

bool lists_is_array(int code) { return (code & DB_CODE_ARRAY) != 0; }
bool lists_is_int(int code) {
  const int base = code & 0xFF;
  return base == 1 || base >= 6;
}

const char* lists_name(DBHandle component, int id) {
  const char* name = _ui_krn_attr_name(component, id);
  return name != nullptr ? name : "";
}

// One value word (or count and elements) of a modification entry.
const void* lists_value(ui_arg_cursor* args, int code, int* count) {
  *count = 0;
  if (lists_is_array(code)) {
    *count = args->next_int();
    return args->next_ptr();
  }
  if (lists_is_int(code)) return reinterpret_cast<const void*>(static_cast<intptr_t>(args->next_int()));
  return args->next_ptr();
}

int lists_inquire_walk(const char* caller, const char* fn, DBHandle component, ui_arg_cursor* args, int record) {
  ui_instance_methods* methods = _ui_krn_get_methods(component);
  ui_inquire_method inquire = methods != nullptr ? methods->inquire : nullptr;
  int result = 0;
  for (int id = args->next_int(); id != 0; id = args->next_int()) {
    if (_ui_krn_attr_id_check(caller, component, id) == 0) return -1;
    if (_ui_krn_attr_inquire(component, id, args, inquire, record, 0) == -1) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire: %s, for component: %s", fn, lists_name(component, id),
                    _ui_msg_component_path(component));
      result = -1;
    }
  }
  return result;
}

// Copies the empty text of either width into out.
void lists_empty_text(void* out, bool wide) {
  void* copy = nullptr;
  if (wide) {
    copy = getmem(sizeof(char16_t));
    if (copy != nullptr) *static_cast<char16_t*>(copy) = 0;
  } else {
    copy = getmem(1);
    if (copy != nullptr) *static_cast<char*>(copy) = 0;
  }
  std::memcpy(out, &copy, sizeof copy);
}

}  // namespace

// ---- Lists on one component ----------------------------------------------------------

int _ui_krn_set_action_entry(DBHandle component, ui_arg_cursor* args) {
  const int action = args->next_int();
  auto function = reinterpret_cast<ui_action_fn>(args->next_ptr());
  void* data = args->next_ptr();
  void* data2 = args->next_ptr();
  if (set_action_func(component, action, function, data, data2) == 0) return 0;
  _ui_msg_error(UI_MSG_APPLICATION | UI_MSG_SEVERE, "Failed to set action on component: %s:",
                _ui_msg_component_path(component));
  return -1;
}

int _ui_krn_vmodify(DBHandle component, ui_arg_cursor* args) {
  ui_instance_methods* methods = _ui_krn_get_methods(component);
  ui_modify_method modify = methods != nullptr ? methods->modify : nullptr;
  int result = 0;
  for (int id = args->next_int(); id != 0; id = args->next_int()) {
    if (_ui_krn_attr_id_check("ui_modify", component, id) == 0) return -1;
    if (id == UI_operation_Attr) {
      const int operation = args->next_int();
      result = _ui_krn_do_voperation(component, operation, args);
    } else if (id == UI_action_Attr) {
      result = _ui_krn_set_action_entry(component, args);
    } else if (_ui_krn_attr_vmodify(component, id, args, modify) == -1) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to modify: %s, for component: %s", "_ui_krn_vmodify",
                    lists_name(component, id), _ui_msg_component_path(component));
      result = -1;
    }
  }
  return result;
}

int _ui_krn_modify(DBHandle component, ...) {
  va_list args;
  va_start(args, component);
  ui_arg_cursor cursor(args);
  const int result = _ui_krn_vmodify(component, &cursor);
  va_end(args);
  return result;
}

int _ui_krn_vinquire(DBHandle component, ui_arg_cursor* args) {
  return lists_inquire_walk("ui_inquire", "_ui_krn_vinquire", component, args, 0);
}

int _ui_krn_inquire(DBHandle component, ...) {
  va_list args;
  va_start(args, component);
  ui_arg_cursor cursor(args);
  const int result = _ui_krn_vinquire(component, &cursor);
  va_end(args);
  return result;
}

int _ui_krn_vretrieve(DBHandle component, ui_arg_cursor* args) {
  return lists_inquire_walk("ui_retrieve", "_ui_krn_vretrieve", component, args, 1);
}

int _ui_krn_retrieve(DBHandle component, ...) {
  va_list args;
  va_start(args, component);
  ui_arg_cursor cursor(args);
  const int result = _ui_krn_vretrieve(component, &cursor);
  va_end(args);
  return result;
}

int _ui_krn_vfree(ui_arg_cursor* args) {
  int id = args->next_int();
  if (id == 0) return 0;
  if (_ui_krn_attr_id_check("ui_free", DB_HANDLE_ERROR, id) == 0) return -1;
  while (id != 0) {
    const int code = lists_code(id);
    if (code == 0) {
      _ui_msg_error(UI_MSG_INTERNAL | UI_MSG_SEVERE, "Failed to get type of attribute");
      return -1;
    }
    const int count = lists_is_array(code) ? args->next_int() : 0;
    void* at = args->next_ptr();
    if (_ui_attr_free(id, at, count) != 0) {
      const char* name = _ui_krn_attr_name(DB_HANDLE_ERROR, id);
      _ui_msg_error(UI_MSG_INTERNAL | UI_MSG_SEVERE, "Failed to free attribute, '%s'", name != nullptr ? name : "");
      return -1;
    }
    id = args->next_int();
    if (id != 0 && _ui_krn_attr_id_check("ui_free", DB_HANDLE_ERROR, id) == 0) return -1;
  }
  return 0;
}

int _ui_krn_free(int first_id, ...) {
  // The cursor needs the whole list: put the first id back in front.
  va_list args;
  va_start(args, first_id);
  ui_arg_cursor rest(args);
  std::vector<intptr_t> words{first_id};
  int id = first_id;
  while (id != 0) {
    const int code = lists_code(id);
    if (code == 0) break;
    if (lists_is_array(code)) words.push_back(rest.next_int());
    words.push_back(reinterpret_cast<intptr_t>(rest.next_ptr()));
    id = rest.next_int();
    words.push_back(id);
  }
  va_end(args);
  words.push_back(0);
  ui_arg_cursor cursor(words.data());
  return _ui_krn_vfree(&cursor);
}

int _ui_krn_res_vmodify(DBHandle component, ui_arg_cursor* args) {
  int result = 0;
  for (int id = args->next_int(); id != 0; id = args->next_int()) {
    const int code = lists_code(id);
    if (code == 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "Attempt to modify unknown attribute: %d, for component: %s", id,
                    _ui_msg_component_path(component));
      return -1;
    }
    int count = 0;
    const void* value = lists_value(args, code, &count);
    if (_ui_krn_attr_validate(id, value, count) != 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "Invalid value found modifying attribute: %s, of component: %s",
                    lists_name(component, id), _ui_msg_component_path(component));
      result = -1;
    } else if (_ui_attr_modify(component, id, value, count) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to modify: %s, for component: %s", "_ui_krn_res_vmodify",
                    lists_name(component, id), _ui_msg_component_path(component));
      result = -1;
    }
  }
  return result;
}

// ---- Readers --------------------------------------------------------------------------

int _ui_krn_next_arg(const char* caller, DBHandle component, ui_arg_cursor* args, int* status) {
  const int id = args->next_int();
  if (id == 0) return 0;
  if (_ui_krn_attr_id_check(caller, component, id) != 0) return id;
  if (status != nullptr) *status = -1;
  return 0;
}

int _ui_krn_inquire_arg_list(const ui_arg_cursor* args, int attribute, void* out) {
  static const char* const caller = "_ui_krn_inquire_arg_list";
  ui_arg_cursor walk(*args);
  int id = walk.next_int();
  while (id != 0) {
    if (_ui_krn_attr_id_check(caller, DB_HANDLE_ERROR, id) == 0) return -1;
    const int code = lists_code(id);
    if (code == 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - Attempt to modify unknown attribute: %d", "_ui_krn_vinquire_arg_list", id);
      return -1;
    }
    if (id == attribute) {
      int result = 0;
      if (lists_is_array(code)) {
        result = walk.next_int();
        void* array = walk.next_ptr();
        std::memcpy(out, &array, sizeof array);
      } else if (lists_is_int(code)) {
        const int v = walk.next_int();
        std::memcpy(out, &v, sizeof v);
      } else if ((code & 0xFF) == 2) {
        const auto* d = static_cast<const double*>(walk.next_ptr());
        const double v = d != nullptr ? *d : 0.0;
        std::memcpy(out, &v, sizeof v);
      } else {
        void* p = walk.next_ptr();
        std::memcpy(out, &p, sizeof p);
      }
      const int next = walk.next_int();
      if (next != 0 && _ui_krn_attr_id_check(caller, DB_HANDLE_ERROR, next) == 0) return -1;
      return result;
    }
    if (lists_is_array(code)) walk.next_int();
    walk.next_ptr();
    id = walk.next_int();
  }
  return 0;
}

int _ui_krn_scan_arg(ui_arg_cursor* args) {
  for (int id = args->next_int(); id != 0; id = args->next_int()) {
    const int code = lists_code(id);
    if (code == 0) {
      _ui_msg_error(UI_MSG_INTERNAL | UI_MSG_SEVERE, "Failed to get type of attribute");
      return -1;
    }
    const int* count_at = lists_is_array(code) ? static_cast<const int*>(args->next_ptr()) : nullptr;
    void* at = args->next_ptr();
    const int base = code & 0xFF;
    int count = 0;
    if (lists_is_array(code)) {
      if (count_at == nullptr) continue;
      count = *count_at;
    } else if (base != 3 && base != 4) {
      continue;
    }
    if (at == nullptr) continue;
    void* value = nullptr;
    std::memcpy(&value, at, sizeof value);
    if (value != nullptr) _ui_krn_record_inquired_value(id, value, count);
  }
  return 0;
}

// ---- Inquiry-value frames --------------------------------------------------------------

void _ui_krn_record_inquired_value(int attribute, void* value, int count) {
  std::vector<inquired_value>& list = lists_frames().back();
  if (list.size() == list.capacity()) list.reserve(list.size() + kListsFrameGrowth);
  list.push_back({value, count, attribute});
}

void _ui_krn_push_inquire_frame() { lists_frames().emplace_back(); }

void _ui_krn_clear_inquire_frame() {
  std::vector<inquired_value>& list = lists_frames().back();
  while (!list.empty()) {
    const inquired_value v = list.back();
    list.pop_back();
    // The record holds the value itself; the free routine takes its address.
    void* value = v.value;
    _ui_attr_free(v.id, &value, v.count);
  }
}

void _ui_krn_pop_inquire_frame() {
  _ui_krn_clear_inquire_frame();
  if (lists_frames().size() > 1) lists_frames().pop_back();
}

int _ui_krn_inquire_frame_size() { return static_cast<int>(lists_frames().back().size()); }

// ---- Class defaults ---------------------------------------------------------------------

int _ui_krn_inquire_class_default(int class_id, int attribute, void* out) {
  const DBHandle key = _ui_krn_class_key_by_id(class_id);
  if (key == DB_HANDLE_ERROR) return -1;
  if (db_value_by_name(key, attribute) != DB_HANDLE_ERROR) {
    if (out == nullptr) {
      const int count = _ui_attr_count(key, attribute);
      return count;
    }
    return _ui_attr_inquire(key, attribute, out);
  }
  switch (attribute) {
    case UI_drag_type_Attr:
    case UI_child_names_Attr:
    case UI_selected_items_Attr:
    case UI_managed_Attr:
    case UI_drag_files_Attr:
      if (out != nullptr)
        std::memset(out, 0,
                    (attribute == UI_drag_type_Attr || attribute == UI_managed_Attr)
                        ? sizeof(int)
                        : sizeof(void*));
      return 0;
    case UI_class_name_Attr:
      if (out != nullptr) {
        const char* name = _ui_krn_get_type_name(key);
        const size_t n = name != nullptr ? std::strlen(name) : 0;
        char* copy = static_cast<char*>(getmem(n + 1));
        if (copy != nullptr) {
          if (n > 0) std::memcpy(copy, name, n);
          copy[n] = 0;
        }
        std::memcpy(out, &copy, sizeof copy);
      }
      return 0;
    case UI_parent_name_Attr:
    case UI_resource_name_Attr:
    case UI_last_entered_item_Attr:
    case UI_drag_device_Attr:
    case UI_drag_item_Attr:
    case UI_drop_item_Attr:
    case UI_selected_name_Attr:
    case UI_drag_component_Attr:
    case UI_drag_menu_Attr:
      if (out != nullptr) lists_empty_text(out, false);
      return 0;
    case UI_drag_text_Attr:
      if (out != nullptr) lists_empty_text(out, true);
      return 0;
    case UI_selected_item_Attr:
      if (out != nullptr) {
        const int none = -1;
        std::memcpy(out, &none, sizeof none);
      }
      return 0;
    case UI_label_msg_id_Attr:
    case UI_help_text_msg_id_Attr:
    case UI_labels_msg_ids_Attr:
    case UI_item_help_text_msg_ids_Attr: {
      const int text_attr = attribute == UI_label_msg_id_Attr       ? UI_label_Attr
                            : attribute == UI_help_text_msg_id_Attr ? UI_help_text_Attr
                            : attribute == UI_labels_msg_ids_Attr   ? UI_labels_Attr
                                                                    : UI_item_help_text_Attr;
      if (db_value_by_name(key, text_attr) == DB_HANDLE_ERROR) return -1;
      if (out != nullptr) std::memset(out, 0, sizeof(void*));
      return 0;
    }
    default: return -1;
  }
}

int _ui_krn_modify_class_default(int class_id, int attribute, const void* data, int count) {
  const DBHandle key = _ui_krn_class_key_by_id(class_id);
  if (key == DB_HANDLE_ERROR || db_value_by_name(key, attribute) == DB_HANDLE_ERROR) return -1;
  if (!lists_is_array(lists_code(attribute))) return _ui_attr_modify(key, attribute, data, 0) == 0 ? 0 : -1;
  const int have = _ui_attr_count(key, attribute);
  if (have > 0 && _ui_attr_remove_array(key, attribute, have, 0) != 0) return -1;
  if (count > 0 && _ui_attr_insert_array(key, attribute, data, count, -1) != 0) return -1;
  return 0;
}

// ---- Sub-components ----------------------------------------------------------------------

namespace {

template <typename F>
int lists_each_sharing_sub(DBHandle component, int attribute, F&& call) {
  DBHandle* subs = nullptr;
  const int n = _ui_attr_retrieve(component, UI_sub_components_Attr, &subs);
  if (n <= 0 || subs == nullptr) return 0;
  // Calls may change the list: walk a copy.
  const std::vector<DBHandle> copy(subs, subs + n);
  for (DBHandle sub : copy) {
    if (sub == DB_HANDLE_ERROR || db_value_on_parent(sub, attribute) != 1) continue;
    const int result = call(sub);
    if (result != 0) return result;
  }
  return 0;
}

}  // namespace

int _ui_krn_inquire_sub_components(DBHandle component, int attribute, void* argument) {
  return lists_each_sharing_sub(component, attribute, [&](DBHandle sub) {
    return _ui_krn_vinquire_sub_components(sub, attribute, argument);
  });
}

int _ui_krn_vinquire_sub_components(DBHandle sub_component, int attribute, void* argument) {
  ui_instance_methods* methods = _ui_krn_get_methods(sub_component);
  if (methods != nullptr && methods->inquire_notify != nullptr && methods->inquire_notify(sub_component) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire: %s, for sub-component: %s",
                  "_ui_krn_vinquire_sub_components", lists_name(sub_component, attribute),
                  _ui_msg_component_path(sub_component));
    return -1;
  }
  return _ui_krn_inquire_sub_components(sub_component, attribute, argument);
}

int _ui_krn_modify_sub_components(DBHandle component, int attribute, const void* data, int count) {
  return lists_each_sharing_sub(component, attribute,
                                [&](DBHandle sub) { return modify_sub_components(sub, attribute, data, count); });
}
