// Classes that an application defines at run time.
#include "uikernel/user_class.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "class_db.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/uimsg.h"

namespace {

constexpr int kUserClassLastAction = 84;

struct user_class_state {
  ui_get_methods_fn provider = nullptr;
  // Class records keep their name's address: the names live here.
  std::deque<std::string> names;
  // Per class id: the private attribute names.
  std::vector<std::vector<std::pair<int, std::string>>> attr_names;
};

user_class_state& user_class() {
  static user_class_state s;
  return s;
}

bool user_class_registered(int id) { return id >= 0 && id < _ui_krn_class_count(); }

// The class key's default for one attribute: replaced when the key has one,
// else added.
int user_class_set_default(DBHandle key, const ui_user_class_default& entry) {
  const void* data = reinterpret_cast<const void*>(entry.value);
  if (db_value_by_name(key, entry.attribute) != DB_HANDLE_ERROR) {
    return _ui_attr_modify(key, entry.attribute, data, 0);
  }
  int type = 0;
  if (_ui_krn_attr_type_number(entry.attribute, &type) != 0) return -1;
  return db_add_value(key, entry.attribute, type, data, 0) != DB_HANDLE_ERROR ? 0 : -1;
}

}  // namespace

void _ui_krn_set_user_class_provider(ui_get_methods_fn fn) { user_class().provider = fn; }

int _ui_krn_register_component_class(const char* caller, const char* name,
                                     ui_user_class_def_fn definition,
                                     ui_user_class_trail_fn register_trail) {
  if (definition == nullptr) return 0;
  user_class_state& s = user_class();
  const int id = _ui_krn_class_count();
  s.names.emplace_back(name);
  const char* kept = s.names.back().c_str();
  if (_ui_krn_add_class(ui_class_parent(), kept, id, s.provider) != 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Failed to create class '%s'", caller, name);
    return -1;
  }
  // The id may have been another class's before the registry was reset.
  if (s.attr_names.size() > static_cast<size_t>(id)) s.attr_names[static_cast<size_t>(id)].clear();
  int count_a = 0, count_b = 0, count_c = 0, count_d = 0, count_e = 0;
  ui_user_class_default* list_a = nullptr;
  int* list_b = nullptr;
  ui_user_class_action* list_c = nullptr;
  int* list_d = nullptr;
  int* list_e = nullptr;
  ui_method hooks[10] = {};
  definition(kept, &count_a, &list_a, &count_b, &list_b, &count_c, &list_c, hooks, &count_d,
             &list_d, &count_e, &list_e);
  // Actions index the class's 128-entry trail map and class ids the class
  // table: check them all before anything is applied.
  bool sound = (count_c <= 0 || list_c != nullptr) && (count_d <= 0 || list_d != nullptr) &&
               (count_e <= 0 || list_e != nullptr);
  for (int i = 0; sound && i < count_c; ++i) {
    const ui_user_class_action& a = list_c[i];
    sound = a.action >= 0 && a.action <= kUserClassLastAction && a.trail_count <= 4;
  }
  for (int i = 0; sound && i < count_d; ++i) sound = user_class_registered(list_d[i]);
  for (int i = 0; sound && i < count_e; ++i) sound = user_class_registered(list_e[i]);
  if (!sound) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Failed to create class '%s'", caller, name);
    return -1;
  }
  ui_class_record* record = ui_class_record_at(id);
  for (int i = 0; i < 10; ++i) record->methods.user_hooks[i] = hooks[i];
  const DBHandle key = _ui_krn_class_key_by_id(id);
  for (int i = 0; i < count_a; ++i) {
    if (list_a == nullptr || user_class_set_default(key, list_a[i]) != 0) {
      _ui_msg_error(UI_MSG_APPLICATION,
                    "%s: Failed to create class record for user defined class '%s'", caller, name);
      return -1;
    }
  }
  if (count_b > 0 && (list_b == nullptr || _ui_krn_add_appl_attrs(key, list_b, count_b) != 0)) {
    _ui_msg_error(UI_MSG_APPLICATION,
                  "%s: Failed to set application attributes for user defined class '%s'", caller,
                  name);
    return -1;
  }
  for (int i = 0; i < count_d; ++i) ui_class_record_at(list_d[i])->children.push_back(id);
  record = ui_class_record_at(id);
  record->children.assign(list_e, list_e + (count_e > 0 ? count_e : 0));
  record->category = count_e > 0 ? UI_CLASS_CONTAINER : UI_CLASS_SIMPLE;
  ui_class_add_keyclass_entry();
  record->actions.clear();
  for (int i = 0; i < count_c; ++i)
    record->actions.push_back(static_cast<int16_t>(list_c[i].action));
  for (int i = 0; i < count_c; ++i) {
    const ui_user_class_action& a = list_c[i];
    if (a.trail_count <= 0) continue;
    if (register_trail == nullptr ||
        register_trail(id, a.action, a.trail_count, a.trail_attrs) != 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s Failed to register action attributes for class %s",
                    caller, name);
      return -1;
    }
  }
  return id;
}

int _ui_krn_register_class_attr(const char* caller, const char* class_name, int attribute,
                                const char* name) {
  if (class_name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: class name is NULL", caller);
    return -1;
  }
  const int id = _ui_krn_class_id_by_name(class_name);
  if (!user_class_registered(id)) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: class not found", caller);
    return -1;
  }
  auto& names = user_class().attr_names;
  if (names.size() <= static_cast<size_t>(id)) names.resize(static_cast<size_t>(id) + 1);
  names[static_cast<size_t>(id)].emplace_back(attribute, name != nullptr ? name : "");
  return 0;
}

int _ui_krn_register_component_attr(DBHandle class_key, const ui_class_attr_name* list) {
  static const char* const fn = "_ui_krn_register_component_attr";
  for (const ui_class_attr_name* p = list; p != nullptr && p->id != UI_ATTR_LIST_END; ++p) {
    const char* class_name = db_key_name(class_key);
    if (db_value_by_name(class_key, UI_class_id_Attr) == DB_HANDLE_ERROR ||
        _ui_attr_retrieve_int(class_key, UI_class_id_Attr) == -1) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to get class id for class '%s'", fn,
                    class_name != nullptr ? class_name : "");
      return -1;
    }
    // A class names its attributes before it is counted.
    const int id = _ui_attr_retrieve_int(class_key, UI_class_id_Attr) & 0x7F;
    if (id > _ui_krn_class_count()) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: invalid class id for class '%s'", fn, class_name != nullptr ? class_name : "");
      return -1;
    }
    auto& names = user_class().attr_names;
    if (names.size() <= static_cast<size_t>(id)) names.resize(static_cast<size_t>(id) + 1);
    names[static_cast<size_t>(id)].emplace_back(p->id, p->name != nullptr ? p->name : "");
  }
  return 0;
}

const char* _ui_krn_class_attr_name(int class_id, int attribute) {
  const auto& names = user_class().attr_names;
  if (class_id < 0 || static_cast<size_t>(class_id) >= names.size()) return nullptr;
  for (const auto& [id, text] : names[static_cast<size_t>(class_id)]) {
    if (id == attribute) return text.c_str();
  }
  return nullptr;
}
