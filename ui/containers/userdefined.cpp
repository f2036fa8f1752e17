// The classes an application defines at run time: one method set that
// calls the application's callbacks around the generic behaviour, children
// added and deleted by name and reached through the item operations, their
// hosts, placing and stacking (AlwaysOnTop in front). The native part is in
// uint_userdefined.cpp.
//
// Index: callbacks - children and stacking - placing - sizes - attributes
// - operations - life cycle - registration.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "uicomponents/comp_attrs.h"
#include "uicontainers/userdefined.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/appl_modify.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/genclass.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/instances.h"
#include "uiresources/key_table.h"
#include "userdefined_internal.h"

namespace userdef {
namespace {

using comp::get;
using comp::has;
using comp::path;
using comp::put;
constexpr int kUnset = -32768;
// _ComponentFlags: a callback runs; the resize callback runs (children may
// be placed).
constexpr int kInCallback = 1, kInResize = 2;

int (*g_super_inquire)(DBHandle, int, void*, int*) = nullptr;
int (*g_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;

// clang-format off
const ui_attr_default kDefaults[] = {
    {UI_attach_left_Attr, 0}, {UI_attach_right_Attr, 0}, {UI_attach_top_Attr, 0}, {UI_attach_bottom_Attr, 0},
    {UI_horz_offset_Attr, -1}, {UI_vert_offset_Attr, -1}, {UI_top_offset_Attr, -1}, {UI_bottom_offset_Attr, -1},
    {UI_left_offset_Attr, -1}, {UI_right_offset_Attr, -1}, {UI_width_Attr, -1}, {UI_height_Attr, -1},
    {UI_class_parts_Attr, 0}, {UI_foreground_color_Attr, 21}, {UI_background_color_Attr, 255},
    {UI_visible_Attr, 1}, {UI_mapped_Attr, 0}, {UI_sensitive_Attr, 1}, {UI_cursor_Attr, 0},
    {UI_item_states_Attr, 0}, {UI_component_flags_Attr, 0}, {UI_modal_overide_Attr, 0},
    {UI_ATTR_LIST_END, 0}};
// clang-format on

bool valid(DBHandle k) { return k != DB_HANDLE_ERROR && db_key_is_valid(k) != 0; }
bool realized(DBHandle c) { return _ui_krn_is_realized(c) == 1; }
bool managed(DBHandle c) { return _ui_krn_is_managed(c) == 1; }

std::vector<int> int_array(DBHandle c, int id) {
  void* data = nullptr;
  const int n = has(c, id) ? _ui_attr_retrieve(c, id, &data) : 0;
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(static_cast<const int*>(data)[i]);
  return out;
}
void store_int_array(DBHandle c, int id, const std::vector<int>& v) {
  static const int none = 0;
  _ui_attr_modify(c, id, v.empty() ? &none : v.data(), static_cast<int>(v.size()));
}

// ---- Callbacks ------------------------------------------------------------------------------

ui_method hook(DBHandle c, int entry) {
  ui_method* hooks = _ui_krn_get_user_hooks(_ui_krn_get_class_id(c));
  return hooks != nullptr ? hooks[entry] : nullptr;
}
template <typename F>
F hook_as(DBHandle c, int entry) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(hook(c, entry)));
}

const char* dialog_name(DBHandle c) {
  const DBHandle d = _ui_krn_get_device(c);
  const char* name = valid(d) ? db_key_name(d) : nullptr;
  return name != nullptr ? name : "";
}
const char* own_name(DBHandle c) {
  const char* name = db_key_name(c);
  return name != nullptr ? name : "";
}

// Sets the flag bits while a callback runs; the value before comes back.
class flags_set {
 public:
  flags_set(DBHandle c, int bits) : c_(c), before_(get(c, UI_component_flags_Attr)) {
    put(c, UI_component_flags_Attr, before_ | bits);
  }
  ~flags_set() {
    if (valid(c_)) put(c_, UI_component_flags_Attr, before_);
  }
  flags_set(const flags_set&) = delete;
  flags_set& operator=(const flags_set&) = delete;

 private:
  DBHandle c_;
  int before_;
};

bool in_callback(DBHandle c) { return (get(c, UI_component_flags_Attr) & kInCallback) != 0; }

// ---- Children and stacking ------------------------------------------------------------------

bool is_sub(DBHandle child) { return _ui_krn_is_sub_component(child) == 1; }

// A child that is not a container (or is a CascadeButton) lives in a host
// the component makes for it.
bool hosted(DBHandle child) {
  const int id = _ui_krn_get_class_id(child);
  return _ui_krn_class_category(id) != UI_CLASS_CONTAINER || id == UI_CascadeButton_Class;
}

int key_index(DBHandle c, DBHandle child) {
  int i = 0;
  for (DBHandle k = db_first_subkey(c); k != DB_HANDLE_ERROR; k = db_next_subkey(c, k), ++i) {
    if (k == child) return i;
  }
  return -1;
}

void* main_of(DBHandle child) {
  auto* const* parts = static_cast<void* const*>(_ui_attr_retrieve_ptr(child, UI_class_parts_Attr));
  return parts != nullptr ? parts[0] : nullptr;
}

// What the component places for the child: its host, or its own window or
// view; null when there is none yet.
void* placed_handle(DBHandle c, DBHandle child) {
  const userdef_parts* parts = userdef_parts_of(c);
  if (parts == nullptr || parts->hosts == nullptr) return nullptr;
  const int index = key_index(c, child);
  if (index < 0 || index >= static_cast<int>(parts->hosts->size())) return nullptr;
  return hosted(child) ? (*parts->hosts)[static_cast<size_t>(index)] : main_of(child);
}

void grow_hosts(userdef_parts* parts, int index) {
  if (parts->hosts == nullptr) parts->hosts = new std::vector<void*>();
  if (index >= 0 && static_cast<int>(parts->hosts->size()) <= index) parts->hosts->resize(static_cast<size_t>(index) + 1);
}

void remove_value(DBHandle c, int id, DBHandle child) {
  std::vector<int> list = int_array(c, id);
  const auto it = std::find(list.begin(), list.end(), static_cast<int>(child));
  if (it == list.end()) return;
  list.erase(it);
  store_int_array(c, id, list);
}

// ---- Placing ----------------------------------------------------------------------------------

// The common end of placing: the handle restacked and placed.
int place_native(DBHandle c, DBHandle child, int x, int y, int width, int height, bool shown) {
  const userdef_ops* ops = userdef_platform();
  const userdef_parts* parts = userdef_parts_of(c);
  if (ops == nullptr || parts == nullptr || parts->hosts == nullptr) return 0;
  const int index = key_index(c, child);
  if (index < 0 || index >= static_cast<int>(parts->hosts->size())) return 0;
  void* handle = placed_handle(c, child);
  if (handle == nullptr) return 0;
  if (!shown) width = height = 0;
  const DBHandle front = _ui_userdef_restack_child(c, child, shown ? 1 : 0);
  void* in_front = front != DB_HANDLE_ERROR ? placed_handle(c, front) : nullptr;
  const int rect[4] = {x, y, width, height};
  ops->place_child(c, handle, in_front, hosted(child) ? rect : nullptr);
  return 0;
}

bool shown_flag(DBHandle child) { return !has(child, UI_visible_Attr) || get(child, UI_visible_Attr) != 0; }

int place_child(DBHandle c, DBHandle child, int width, int height, bool resize) {
  bool shown = shown_flag(child);
  int x = get(child, UI_x_Attr, kUnset), y = get(child, UI_y_Attr, kUnset);
  if (resize && width >= 0 && height >= 0) {
    if (hosted(child)) {
      _ui_krn_resize(child, 0, 0, width, height);
      put(child, UI_x_Attr, x);
      put(child, UI_y_Attr, y);
    } else {
      _ui_krn_resize(child, x, y, width, height);
    }
    width = get(child, UI_width_Attr);
    height = get(child, UI_height_Attr);
  }
  if (x == kUnset || y == kUnset) {
    x = y = 0;
    shown = false;
  }
  return place_native(c, child, x, y, width, height, shown);
}

int reposition_child(DBHandle c, DBHandle child, int x, int y, bool move) {
  const int width = get(child, UI_width_Attr, -1), height = get(child, UI_height_Attr, -1);
  if (move && width >= 0 && height >= 0) {
    if (hosted(child)) {
      if (realized(child)) {
        _ui_krn_reposition(child, 0, 0);
      } else {
        _ui_krn_resize(child, 0, 0, width, height);
      }
      put(child, UI_x_Attr, x);
      put(child, UI_y_Attr, y);
    } else if (realized(child)) {
      _ui_krn_reposition(child, x, y);
    } else {
      _ui_krn_resize(child, x, y, width, height);
    }
  }
  bool shown = shown_flag(child);
  if (x == kUnset || y == kUnset) {
    x = y = 0;
    shown = false;
  }
  return place_native(c, child, x, y, width, height, shown);
}

int child_reposition(DBHandle c, DBHandle child, const int* position) {
  return reposition_child(c, child, position[0], position[1], true);
}
int child_resize(DBHandle c, DBHandle child, const int* size) {
  return place_child(c, child, size[0], size[1], true);
}

// ---- Sizes ------------------------------------------------------------------------------------

int get_size(DBHandle c, int* size, const void* minimum_out) {
  // Children added at run time are made and managed before they are measured.
  for (int i = 0; i < db_num_subkeys(c); ++i) {
    const DBHandle child = db_subkey_by_index(c, i);
    if (!valid(child) || !is_sub(child) || managed(child)) continue;
    if (_ui_krn_get_class_id(child) == UI_MenuPane_Class) continue;
    _ui_krn_manage_sub_tree(child);
  }
  auto* minimum = static_cast<int*>(const_cast<void*>(minimum_out));
  const auto fn = hook_as<ui_user_get_size_fn>(c, UI_USER_GET_SIZE);
  if (fn == nullptr) return 0;
  int own_min[2] = {0, 0};
  flags_set during(c, kInCallback);
  return fn(dialog_name(c), own_name(c), size, minimum != nullptr ? minimum : own_min);
}

int child_resized(DBHandle c, DBHandle child) {
  if (!valid(child)) return 0;
  const int w = get(c, UI_width_Attr), h = get(c, UI_height_Attr);
  const int mw = get(c, UI_min_width_Attr), mh = get(c, UI_min_height_Attr);
  // Without a get_size callback the current sizes stay.
  int size[2] = {w, h}, minimum[2] = {mw, mh};
  get_size(c, size, minimum);
  _ui_set_component_size(c, size[0], size[1]);
  _ui_set_min_size(c, minimum[0], minimum[1]);
  place_child(c, child, get(child, UI_width_Attr, -1), get(child, UI_height_Attr, -1), true);
  if (size[0] != w || size[1] != h) return _ui_krn_child_changed(c);
  if (minimum[0] != mw || minimum[1] != mh) return _ui_krn_child_min_resized(c);
  return 0;
}

void realize(DBHandle c) {
  const userdef_ops* ops = userdef_platform();
  if (ops == nullptr || realized(c)) return;
  ops->create(_ui_krn_get_parent(c), c, own_name(c));
}

int resize(DBHandle c) {
  int rect[4] = {get(c, UI_x_Attr), get(c, UI_y_Attr), get(c, UI_width_Attr), get(c, UI_height_Attr)};
  realize(c);
  int result = 0;
  if (const userdef_ops* ops = userdef_platform(); ops != nullptr && realized(c)) result = ops->set_geometry(c, rect);
  if (const auto fn = hook_as<ui_user_resize_fn>(c, UI_USER_RESIZE); fn != nullptr) {
    {
      flags_set during(c, kInCallback | kInResize);
      result = fn(dialog_name(c), own_name(c), rect);
    }
    if (!valid(c)) return result;
    // Back to front: each goes in front of its group, so the order stays.
    const std::vector<int> stack = int_array(c, UI_item_states_Attr);
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
      const auto child = static_cast<DBHandle>(*it);
      if (!valid(child) || !realized(child)) continue;
      const int cw = get(child, UI_width_Attr, kUnset), ch = get(child, UI_height_Attr, kUnset);
      if (cw == kUnset || ch == kUnset) continue;
      place_child(c, child, cw, ch, false);
    }
  }
  return result;
}

int get_nursery(DBHandle c, DBHandle child, DBHandle* out) {
  *out = DB_HANDLE_ERROR;
  realize(c);
  userdef_parts* parts = userdef_parts_of(c);
  if (parts == nullptr) return 0;
  const int index = key_index(c, child);
  grow_hosts(parts, index);
  if (!valid(child) || !hosted(child) || index < 0) {
    parts->nursery = parts->main;
    *out = c;
    return 0;
  }
  void*& host = (*parts->hosts)[static_cast<size_t>(index)];
  if (host == nullptr) {
    const userdef_ops* ops = userdef_platform();
    if (ops == nullptr || ops->create_child(c, own_name(child), &host) != 0) return 0;
  }
  // The child's window or view is made in what the nursery holds third.
  parts->nursery = host;
  *out = c;
  return 0;
}

// ---- Attributes -------------------------------------------------------------------------------

int pre_modify(DBHandle c, int id, const void* value, int count) {
  const auto fn = hook_as<ui_user_pre_modify_fn>(c, UI_USER_PRE_MODIFY);
  if (fn == nullptr) return 0;
  flags_set during(c, kInCallback);
  return fn(dialog_name(c), own_name(c), id, value, count);
}

int post_modify(DBHandle c, int id) {
  const auto fn = hook_as<ui_user_post_modify_fn>(c, UI_USER_POST_MODIFY);
  if (fn == nullptr) return 0;
  flags_set during(c, kInCallback);
  return fn(dialog_name(c), own_name(c), id);
}

int native_modify(DBHandle c, int id) {
  const userdef_ops* ops = userdef_platform();
  return ops != nullptr && realized(c) ? ops->modify(c, id) : 0;
}

int modify(DBHandle c, int id, const void* value, int count) {
  const bool visibility = id == UI_visible_Attr || id == UI_mapped_Attr;
  const int before = visibility ? get(c, id) : 0;
  const int result = _ui_genclass_modify(c, id, value, count, nullptr, pre_modify, post_modify, native_modify);
  if (result == 0 && visibility && valid(c) && get(c, id) != before && managed(c))
    return _ui_genclass_apply_visibility(c, id);
  return result;
}

// Every write is carried out, so that the application hears of one that
// stores the value already held.
int modify_unchanged(DBHandle, int, const void*, int) { return 1; }

int inquire(DBHandle c, int id, void* out, int* count) {
  if (count != nullptr) *count = 0;
  if (g_super_inquire != nullptr) g_super_inquire(c, id, out, count);
  const auto fn = hook_as<ui_user_inquire_fn>(c, UI_USER_INQUIRE);
  if (fn == nullptr) return 0;
  flags_set during(c, kInCallback);
  return fn(dialog_name(c), own_name(c), id, out, count);
}

// ---- Operations -------------------------------------------------------------------------------

int add_child(DBHandle c, ui_arg_cursor* args) {
  const char* name = static_cast<const char*>(args->next_ptr());
  const char* klass = static_cast<const char*>(args->next_ptr());
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "UserDefined AddComponent: New component name is NULL");
    return -1;
  }
  if (klass == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "UserDefined AddComponent: New component class is NULL");
    return -1;
  }
  const DBHandle child = _ui_krn_add_component_unchecked(c, name, klass, args);
  if (child == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create new %s instance under %s for %s", "userdef_do_operation",
                  klass, path(c), name);
    return -1;
  }
  put(child, UI_x_Attr, kUnset);
  put(child, UI_y_Attr, kUnset);
  put(child, UI_width_Attr, -1);
  put(child, UI_height_Attr, -1);
  if (managed(c)) {
    _ui_krn_manage_sub_tree(child);
    if (!has(child, UI_redraw_Attr) || get(child, UI_redraw_Attr) != 0) child_resized(c, child);
  }
  put(child, UI_class_id_Attr, get(child, UI_class_id_Attr) | UI_SUB_COMPONENT_BIT);
  if (_ui_krn_find_in_device(_ui_krn_get_device(c), name) != DB_HANDLE_ERROR) _ui_krn_remove_from_device_hash(child);
  std::vector<int> subs = int_array(c, UI_sub_components_Attr);
  subs.push_back(static_cast<int>(child));
  store_int_array(c, UI_sub_components_Attr, subs);
  return 0;
}

int destroy_child(DBHandle c, const char* name) {
  const DBHandle child = db_subkey_by_name(c, name);
  if (!valid(child) || !is_sub(child)) {
    _ui_msg_error(UI_MSG_APPLICATION, "UserDefined DeleteComponent: Could not find component named <%s>", name);
    return -1;
  }
  const int index = key_index(c, child);
  std::vector<int> subs = int_array(c, UI_sub_components_Attr);
  const auto listed = std::find(subs.begin(), subs.end(), static_cast<int>(child));
  const long at = listed != subs.end() ? listed - subs.begin() : -1;
  if (_ui_krn_delete_component_instance(c, child) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to destroy component instance of %s under %s", "userdef_destroy_child",
                  name, path(c));
    return -1;
  }
  userdef_parts* parts = userdef_parts_of(c);
  if (parts == nullptr || parts->hosts == nullptr || index < 0 || index >= static_cast<int>(parts->hosts->size()))
    return 0;
  void* host = (*parts->hosts)[static_cast<size_t>(index)];
  const userdef_ops* ops = userdef_platform();
  if (host != nullptr && ops != nullptr) ops->destroy_child(c, host);
  parts->hosts->erase(parts->hosts->begin() + index);
  remove_value(c, UI_item_states_Attr, child);
  // The kernel marks the entry dead: it goes by its place.
  subs = int_array(c, UI_sub_components_Attr);
  if (at >= 0 && at < static_cast<long>(subs.size())) {
    subs.erase(subs.begin() + at);
    store_int_array(c, UI_sub_components_Attr, subs);
  }
  return 0;
}

int delete_child(DBHandle c, const char* name) {
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "UserDefined DeleteComponent: Component name is NULL");
    return -1;
  }
  if (destroy_child(c, name) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to destroy component instance of %s under %s", "userdef_do_operation",
                  name, path(c));
    return -1;
  }
  return 0;
}

// The first live child of that exact name among those added, in order.
DBHandle find_sub_component(DBHandle c, const char* name) {
  for (int k : int_array(c, UI_sub_components_Attr)) {
    const auto child = static_cast<DBHandle>(k);
    if (!valid(child)) continue;
    const char* own = db_key_name(child);
    if (own != nullptr && std::string(own) == name) return child;
  }
  return DB_HANDLE_ERROR;
}

struct item_words {
  const char* label;  // "ItemModify"
  int (*run)(DBHandle item, ui_arg_cursor* args);
  const char* failure;
};

int item_op(DBHandle c, ui_arg_cursor* args, const item_words& w) {
  const char* name = static_cast<const char*>(args->next_ptr());
  if (name == nullptr || *name == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Item name is NULL for %s", w.label, path(c));
    return -1;
  }
  const DBHandle item = find_sub_component(c, name);
  if (item == DB_HANDLE_ERROR || !is_sub(item)) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: name '%s' is not a sub-component of %s", w.label, name, path(c));
    return -1;
  }
  if (w.run(item, args) != 0) {
    _ui_msg_error(UI_MSG_APPLICATION, w.failure, name, path(c));
    return -1;
  }
  return 0;
}

void forget_sub(void* data, void* data2) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  const auto child = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data2));
  if (valid(c)) remove_value(c, UI_sub_components_Attr, child);
}
void* word_of(DBHandle k) { return reinterpret_cast<void*>(static_cast<uintptr_t>(k)); }

int item_do_operation(DBHandle c, ui_arg_cursor* args) {
  static const char* const label = "ItemDoOperation";
  const char* name = static_cast<const char*>(args->next_ptr());
  if (name == nullptr || *name == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Item name is NULL for %s", label, path(c));
    return -1;
  }
  const DBHandle item = find_sub_component(c, name);
  if (item == DB_HANDLE_ERROR || !is_sub(item)) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: name '%s' is not a sub-component of %s", label, name, path(c));
    return -1;
  }
  const int operation = args->next_int();
  if (operation == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: No operation given on item '%s' of %s", label, name, path(c));
    return -1;
  }
  // An added component is known by the name the operation is given.
  ui_arg_cursor peek(*args);
  const char* added = operation == UI_add_component_Op ? static_cast<const char*>(peek.next_ptr()) : nullptr;
  const std::string added_name = added != nullptr ? added : "";
  if (_ui_krn_class_do_voperation(item, operation, args) != 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: operation failed on item '%s' of %s", label, name, path(c));
    return -1;
  }
  if (added == nullptr) return 0;
  const DBHandle device = _ui_krn_get_device(c);
  DBHandle made = _ui_krn_find_in_device(device, added_name.c_str());
  // An item of an application class took its new child out of the table.
  if (made == DB_HANDLE_ERROR) made = db_subkey_by_name(item, added_name.c_str());
  if (!valid(made)) return 0;
  put(made, UI_class_id_Attr, get(made, UI_class_id_Attr) | UI_SUB_COMPONENT_BIT);
  if (_ui_krn_find_in_device(device, name) != DB_HANDLE_ERROR) _ui_krn_remove_from_device_hash(made);
  std::vector<int> subs = int_array(c, UI_sub_components_Attr);
  subs.push_back(static_cast<int>(made));
  store_int_array(c, UI_sub_components_Attr, subs);
  _ui_krn_add_action_callback(made, UI_DestroyNotify_Action, forget_sub, word_of(c), word_of(made));
  return 0;
}

int run_modify(DBHandle item, ui_arg_cursor* args) { return _ui_krn_class_vmodify(item, args); }
int run_inquire(DBHandle item, ui_arg_cursor* args) { return _ui_krn_class_vinquire(item, args); }
int run_retrieve(DBHandle item, ui_arg_cursor* args) { return _ui_krn_vretrieve(item, args); }

int ud_add_component(DBHandle c, int /*operation*/, ui_arg_cursor* args) { return add_child(c, args); }

int ud_delete_component(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return delete_child(c, static_cast<const char*>(args->next_ptr()));
}

int ud_item_modify(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return item_op(c, args, {"ItemModify", run_modify, "ItemModify: failed to modify item '%s' of %s"});
}

int ud_item_inquire(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return item_op(c, args, {"ItemInquire", run_inquire, "ItemInquire: failed to inquire item '%s' of %s"});
}

int ud_item_retrieve(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return item_op(c, args, {"ItemRetrieve", run_retrieve, "ItemRetrieve: failed to retrieve item '%s' of %s"});
}

int ud_item_do_operation(DBHandle c, int /*operation*/, ui_arg_cursor* args) { return item_do_operation(c, args); }

// clang-format off
#define UI_USERDEFINED_OPERATIONS(X) \
  X(UI_add_component_Op, ud_add_component) \
  X(UI_delete_component_Op, ud_delete_component) \
  X(UI_item_modify_Op, ud_item_modify) \
  X(UI_item_inquire_Op, ud_item_inquire) \
  X(UI_item_retrieve_Op, ud_item_retrieve) \
  X(UI_item_do_operation_Op, ud_item_do_operation)
#define UI_USERDEFINED_UNLISTED_OPERATIONS(X)
// clang-format on

UI_OP_TABLE_DEFINE(kUserDefinedOps, UI_USERDEFINED_OPERATIONS, UI_USERDEFINED_UNLISTED_OPERATIONS)

// An operation of the table answers what it answers, or the application's
// callback's result where it answers 0; the rest goes to the superclass.
int builtin_operation(DBHandle c, int operation, ui_arg_cursor* args, int from_callback) {
  const ui_op_row* row = _ui_krn_op_table_row(kUserDefinedOps_rows, operation);
  if (row == nullptr) return g_super_do_operation != nullptr ? g_super_do_operation(c, operation, args) : -1;
  const int result = row->run(c, operation, args);
  return result != 0 ? result : from_callback;
}

int do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  int from_callback = 0;
  const auto fn = hook_as<ui_user_do_operation_fn>(c, UI_USER_DO_OPERATION);
  if (fn != nullptr && !in_callback(c)) {
    int handled = 0;
    ui_arg_cursor own(*args);
    {
      flags_set during(c, kInCallback);
      from_callback = fn(dialog_name(c), own_name(c), &handled, operation, &own);
    }
    if (handled != 0) return from_callback;
    if (!valid(c)) return -1;
  }
  return builtin_operation(c, operation, args, from_callback);
}

// Arrow keys: the children after the start one (before it for Left and
// Up) are offered the key until one takes it; inside a popup the walk
// wraps around, and it ends where it began.
int accelerator(DBHandle c, DBHandle start, int key) {
  const int id = (key >> 16) & 0xFF;
  const int step = id == 4 || id == 6 ? -1 : 1;
  std::vector<DBHandle> children;
  for (DBHandle k = db_first_subkey(c); k != DB_HANDLE_ERROR; k = db_next_subkey(c, k)) {
    if (_ui_krn_get_class_id(k) >= 0) children.push_back(k);
  }
  const int n = static_cast<int>(children.size());
  const auto at = std::find(children.begin(), children.end(), start);
  const int from = at != children.end() ? static_cast<int>(at - children.begin()) : -1;
  const bool wraps = _ui_krn_in_popup(c) == 1;
  int i = from >= 0 ? from + step : (step > 0 ? 0 : n - 1);
  int result = -1;
  for (int asked = 0; asked < n; ++asked) {
    if (i < 0 || i >= n) {
      if (!wraps) break;
      i = (i + n) % n;
    }
    if (i == from) break;
    result = _ui_krn_call_accelerator(children[static_cast<size_t>(i)], DB_HANDLE_ERROR, key);
    if (result == 0) break;
    i += step;
  }
  return result;
}

// ---- Life cycle -------------------------------------------------------------------------------

int call_create_hook(DBHandle parent, DBHandle c, int entry) {
  const auto fn = hook_as<ui_user_create_fn>(c, entry);
  if (fn == nullptr) return 0;
  const char* parent_name = valid(parent) ? db_key_name(parent) : "";
  flags_set during(c, kInCallback);
  return fn(dialog_name(c), own_name(c), parent_name != nullptr ? parent_name : "");
}

int setup_instance(DBHandle parent, DBHandle c, const char*) { return call_create_hook(parent, c, UI_USER_INIT_INSTANCE); }
int create_instance(DBHandle, DBHandle c, const char*) {
  return call_create_hook(_ui_krn_get_parent(c), c, UI_USER_CREATE);
}

int destroy(DBHandle c) {
  int result = 0;
  if (const auto fn = hook_as<ui_user_destroy_fn>(c, UI_USER_DESTROY); fn != nullptr) {
    flags_set during(c, kInCallback);
    result = fn(dialog_name(c), own_name(c));
  }
  if (realized(c)) {
    if (const userdef_ops* ops = userdef_platform(); ops != nullptr) ops->destroy(c);
    userdef_clear_parts(c);
  }
  return result;
}

int refresh_colors(DBHandle c) {
  const userdef_ops* ops = userdef_platform();
  return ops != nullptr && realized(c) ? ops->refresh_colors(c) : 0;
}

}  // namespace
}  // namespace userdef

DBHandle _ui_userdef_restack_child(DBHandle container, DBHandle child, int shown) {
  using userdef::int_array;
  std::vector<int> list = int_array(container, UI_item_states_Attr);
  if (const auto it = std::find(list.begin(), list.end(), static_cast<int>(child)); it != list.end()) list.erase(it);
  if (shown == 0) {
    userdef::store_int_array(container, UI_item_states_Attr, list);
    return DB_HANDLE_ERROR;
  }
  size_t at = list.size();
  if (comp::has(child, UI_always_on_top_Attr) && comp::get(child, UI_always_on_top_Attr) != 0) {
    at = 0;
  } else {
    for (size_t i = 0; i < list.size(); ++i) {
      const auto k = static_cast<DBHandle>(list[i]);
      if (userdef::valid(k) && comp::has(k, UI_always_on_top_Attr) && comp::get(k, UI_always_on_top_Attr) == 0) {
        at = i;
        break;
      }
    }
  }
  list.insert(list.begin() + static_cast<long>(at), static_cast<int>(child));
  userdef::store_int_array(container, UI_item_states_Attr, list);
  return at > 0 ? static_cast<DBHandle>(list[at - 1]) : DB_HANDLE_ERROR;
}

userdef_parts* userdef_parts_of(DBHandle c) {
  return static_cast<userdef_parts*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
}

void userdef_set_parts(DBHandle c, void* main) {
  auto* parts = new userdef_parts{main, main, main, nullptr};
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(parts));
}

void userdef_clear_parts(DBHandle c) {
  userdef_parts* parts = userdef_parts_of(c);
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  if (parts == nullptr) return;
  delete parts->hosts;
  delete parts;
}

int _ui_userdef_get_methods(DBHandle class_key, ui_class_part_a* /*a*/, ui_class_part_b* b, ui_instance_methods* m) {
  if (_ui_create_genclass_attrs(class_key, userdef::kDefaults) != 0) return -1;
  _ui_krn_add_action_attrs(class_key, userdef::kUserDefinedOps_listed,
                           static_cast<int>(std::size(userdef::kUserDefinedOps_listed)));
  userdef::g_super_inquire = m->inquire;
  userdef::g_super_do_operation = m->do_operation;
  b->init_instance = userdef::setup_instance;
  b->create_instance = userdef::create_instance;
  m->modify_unchanged = userdef::modify_unchanged;
  m->modify = userdef::modify;
  m->inquire = userdef::inquire;
  m->do_operation = userdef::do_operation;
  m->destroy = userdef::destroy;
  m->refresh_colors = userdef::refresh_colors;
  m->resize = userdef::resize;
  m->call_accelerator = userdef::accelerator;
  m->get_size = userdef::get_size;
  m->get_nursery = userdef::get_nursery;
  m->child_resized = userdef::child_resized;
  m->child_reposition = userdef::child_reposition;
  m->child_resize = userdef::child_resize;
  return 0;
}
