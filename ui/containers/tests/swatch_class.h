// A colour swatch, a component class of the application's own: its
// callbacks record what they hear and the resize callback places the
// children where the test asks. It registers through the real global
// operation.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "uicontainers/userdefined.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/global.h"
#include "uikernel/global_names.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uikernel/user_class.h"
#include "uiresources/instances.h"

namespace swatch {

/// What the swatches' callbacks heard, one line each: "pre s 211 4".
inline std::vector<std::string>& heard() {
  static std::vector<std::string> h;
  return h;
}
/// Where the resize callback puts children by name: x, y, width, height.
inline std::map<std::string, std::vector<int>>& places() {
  static std::map<std::string, std::vector<int>> p;
  return p;
}
/// A pre-modify of this attribute is refused, a post-modify of that fails.
inline int& refused_attribute() {
  static int id = 0;
  return id;
}
inline int& failing_post() {
  static int id = 0;
  return id;
}
/// The swatch's preferred size.
inline int kWidth = 120, kHeight = 80;

inline DBHandle component_of(const char* dialog, const char* name) { return _ui_mgr_find_component(dialog, name); }

inline int on_create(const char* d, const char* n, const char* parent) {
  heard().push_back(std::string("create ") + n + " in " + parent + " of " + d);
  return 0;
}
inline int on_init(const char* d, const char* n, const char* parent) {
  heard().push_back(std::string("init ") + n + " in " + parent + " of " + d);
  return 0;
}
inline int on_pre(const char*, const char* n, int id, const void* value, int) {
  heard().push_back(std::string("pre ") + n + " " + std::to_string(id) + " " +
                    std::to_string(static_cast<int>(reinterpret_cast<intptr_t>(value))));
  return id == refused_attribute() ? -1 : 0;
}
inline int on_post(const char*, const char* n, int id) {
  heard().push_back(std::string("post ") + n + " " + std::to_string(id));
  return id == failing_post() ? -1 : 0;
}
inline int on_inquire(const char*, const char* n, int id, void*, int*) {
  heard().push_back(std::string("inquire ") + n + " " + std::to_string(id));
  return 0;
}
// Operation 2053 (add_component) of a child named "inner*" is given to the
// component again from inside: that one must get the built-in handling.
inline int on_operation(const char* d, const char* n, int* handled, int operation, ui_arg_cursor* args) {
  heard().push_back(std::string("operation ") + n + " " + std::to_string(operation));
  if (operation != UI_add_component_Op) return 0;
  ui_arg_cursor peek(*args);
  const auto* child = static_cast<const char*>(peek.next_ptr());
  if (child == nullptr || std::string(child).rfind("inner", 0) != 0) return 0;
  *handled = 1;
  return _ui_krn_class_do_operation(component_of(d, n), UI_add_component_Op, child, "Label", 0);
}
inline int on_get_size(const char*, const char* n, int* size, int* minimum) {
  heard().push_back(std::string("get_size ") + n);
  size[0] = kWidth, size[1] = kHeight;
  minimum[0] = 10, minimum[1] = 10;
  return 0;
}
inline int on_resize(const char* d, const char* n, int* rect) {
  heard().push_back(std::string("resize ") + n + " " + std::to_string(rect[2]) + "x" + std::to_string(rect[3]));
  const DBHandle c = component_of(d, n);
  for (DBHandle k = db_first_subkey(c); k != DB_HANDLE_ERROR; k = db_next_subkey(c, k)) {
    const auto it = places().find(db_key_name(k));
    if (it == places().end() || _ui_krn_get_class_id(k) < 0) continue;
    _ui_krn_class_do_operation(k, UI_set_component_rect_Op, it->second.data());
  }
  return 0;
}
inline int on_destroy(const char*, const char* n) {
  heard().push_back(std::string("destroy ") + n);
  return 0;
}

/// The swatch's lists: its own defaults, what the application may set, the
/// classes it goes in and holds (itself among them).
inline void define(const char* name, int* count_a, ui_user_class_default** list_a, int* count_b, int** list_b,
                   int* count_c, ui_user_class_action** list_c, ui_method* hooks, int* count_d, int** list_d,
                   int* count_e, int** list_e) {
  static ui_user_class_default defaults[] = {{UI_always_on_top_Attr, 0}, {UI_background_color_Attr, 255}};
  static int appl[] = {UI_visible_Attr, UI_background_color_Attr, UI_always_on_top_Attr, UI_sensitive_Attr};
  static int parents[] = {UI_Dialog_Class, UI_Layout_Class, 0};
  static int children[] = {UI_PushButton_Class, UI_Label_Class, 0};
  const int self = _ui_krn_class_id_by_name(name);
  parents[2] = self;
  children[2] = self;
  *count_a = 2, *list_a = defaults;
  *count_b = 4, *list_b = appl;
  *count_c = 0, *list_c = nullptr;
  *count_d = 3, *list_d = parents;
  *count_e = 3, *list_e = children;
  auto as_method = [](auto f) { return reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(f)); };
  hooks[UI_USER_CREATE] = as_method(on_create);
  hooks[UI_USER_PRE_MODIFY] = as_method(on_pre);
  hooks[UI_USER_POST_MODIFY] = as_method(on_post);
  hooks[UI_USER_INQUIRE] = as_method(on_inquire);
  hooks[UI_USER_DO_OPERATION] = as_method(on_operation);
  hooks[UI_USER_GET_SIZE] = as_method(on_get_size);
  hooks[UI_USER_RESIZE] = as_method(on_resize);
  hooks[UI_USER_DESTROY] = as_method(on_destroy);
  hooks[UI_USER_INIT_INSTANCE] = as_method(on_init);
}

/// The swatch's class id, registered on the first call; -1 when refused.
inline int register_swatch() {
  static int id = -1;
  if (id < 0) _ui_krn_global_do_operation(UI_register_component_class_Op, "Swatch", reinterpret_cast<void*>(define), &id);
  return id;
}

}  // namespace swatch
