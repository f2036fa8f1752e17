// The DrawingArea's children: each child that is not a container lives in
// a holder (a plain window or view in the drawing) at its place, kept in
// an array by child index; the shown children are stacked with the
// AlwaysOnTop ones first. Children are added and deleted at run time, draw
// the DrawingArea's background behind them, and can act as menu items.
#include <algorithm>
#include <cstring>

#include "comp_common.h"
#include "drawingarea_internal.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/devices.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/child_resize.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/instances.h"
#include "uiresources/key_table.h"

namespace darea {
namespace {

bool has_holder(DBHandle child) {
  return _ui_krn_is_container_class(child) != 1 || _ui_krn_get_class_id(child) == UI_CascadeButton_Class;
}

int holder_count(const ui_drawarea_parts_t* p) {
  return p != nullptr && p->holders != nullptr ? xar_count(&p->holders) : 0;
}

// The native object that stands for the child in the drawing.
void* native_of(DBHandle c, DBHandle child) {
  ui_drawarea_parts_t* p = parts_of(c);
  const int index = db_key_index(child);
  if (has_holder(child)) return index >= 0 && index < holder_count(p) ? p->holders[index] : nullptr;
  auto* const* own = static_cast<void* const*>(get_ptr(child, UI_class_parts_Attr));
  return own != nullptr ? own[0] : nullptr;
}

// Takes the child out of the stacking list, and puts it back when shown;
// the child now directly above it, or DB_HANDLE_ERROR.
DBHandle stack_child(DBHandle c, DBHandle child, bool shown) {
  DBHandle* list = nullptr;
  void* raw = nullptr;
  int n = comp::has(c, UI_item_states_Attr) ? _ui_attr_retrieve(c, UI_item_states_Attr, &raw) : 0;
  list = static_cast<DBHandle*>(raw);
  for (int i = 0; i < n; ++i) {
    if (list[i] == child) {
      _ui_attr_remove_array(c, UI_item_states_Attr, 1, i);
      break;
    }
  }
  if (!shown) return DB_HANDLE_ERROR;
  n = comp::has(c, UI_item_states_Attr) ? _ui_attr_retrieve(c, UI_item_states_Attr, &raw) : 0;
  list = static_cast<DBHandle*>(raw);
  int at = n;
  if (_ui_krn_has_attr(child, UI_always_on_top_Attr) == 1 && get(child, UI_always_on_top_Attr) != 0) {
    at = 0;
  } else {
    for (int i = 0; i < n; ++i) {
      if (_ui_krn_has_attr(list[i], UI_always_on_top_Attr) == 1 && get(list[i], UI_always_on_top_Attr) == 0) {
        at = i;
        break;
      }
    }
  }
  _ui_attr_insert_array(c, UI_item_states_Attr, &child, 1, at);
  if (at == 0) return DB_HANDLE_ERROR;
  n = _ui_attr_retrieve(c, UI_item_states_Attr, &raw);
  return static_cast<DBHandle*>(raw)[at - 1];
}

void check_fit(DBHandle c, DBHandle child, int x, int y, int w, int h) {
  const RECT visible{0, 0, get(c, UI_drawing_area_width_Attr), get(c, UI_drawing_area_height_Attr)};
  const RECT rect{x, y, x + w, y + h};
  _ui_child_can_be_resized(c, &visible, child, &rect);
}

void move_child(DBHandle child, int x, int y, int w, int h) {
  if (_ui_krn_is_realized(child) == 1) {
    _ui_krn_reposition(child, x, y);
  } else {
    _ui_krn_resize(child, x, y, w, h);
  }
}

// The holder follows the child's place, size and visibility, and its place
// in the stacking order.
void holder_step(DBHandle c, DBHandle child, int x, int y, int w, int h) {
  ui_drawarea_parts_t* p = parts_of(c);
  const int index = db_key_index(child);
  if (p == nullptr || p->holders == nullptr || index < 0 || index >= holder_count(p)) return;
  void* native = native_of(c, child);
  if (native == nullptr) return;
  int rect[4] = {x, y, w, h};
  bool shown = true;
  if (x == kUnset || y == kUnset) {
    rect[0] = rect[1] = rect[2] = rect[3] = 0;
    shown = false;
  } else if (comp::has(child, UI_visible_Attr)) {
    shown = get(child, UI_visible_Attr) != 0;
    if (!shown) rect[2] = rect[3] = 0;
  }
  const DBHandle above = stack_child(c, child, shown);
  void* native_above = above != DB_HANDLE_ERROR ? native_of(c, above) : nullptr;
  if (const platform_ops* ops = platform(); ops != nullptr && ops->place_holder != nullptr)
    ops->place_holder(c, native, native_above, has_holder(child) ? rect : nullptr);
}

}  // namespace

int get_nursery(DBHandle c, DBHandle child, DBHandle* out) {
  ui_drawarea_parts_t* p = realize_parts(c);
  if (p == nullptr) {
    *out = DB_HANDLE_ERROR;
    return 0;
  }
  if (p->holders == nullptr) p->holders = static_cast<void**>(xar_alloc(0, sizeof(void*), 4));
  const int index = child != DB_HANDLE_ERROR ? db_key_index(child) : -1;
  if (p->holders != nullptr && index >= holder_count(p)) {
    const int before = holder_count(p);
    xar_resize(&p->holders, index + 1);
    for (int i = before; i < holder_count(p); ++i) p->holders[i] = nullptr;
  }
  // The kernel's callers read the native parent from the parts' third place.
  p->nursery = p->drawing;
  if (index >= 0 && index < holder_count(p) && has_holder(child)) {
    if (p->holders[index] == nullptr) {
      if (const platform_ops* ops = platform(); ops != nullptr && ops->create_holder != nullptr)
        ops->create_holder(c, db_key_name(child), &p->holders[index]);
    }
    if (p->holders[index] != nullptr) p->nursery = p->holders[index];
  }
  *out = c;
  return 0;
}

int child_reposition(DBHandle c, DBHandle child, const int* point) {
  const int x = point[0], y = point[1];
  const bool holder = has_holder(child);
  const int w = get(child, UI_width_Attr), h = get(child, UI_height_Attr);
  if (w >= 0 && h >= 0) {
    if (holder) {
      check_fit(c, child, x, y, w, h);
      move_child(child, 0, 0, w, h);
      put(child, UI_x_Attr, x);
      put(child, UI_y_Attr, y);
    } else if (x == kUnset || y == kUnset) {
      move_child(child, 0, get(c, UI_height_Attr), w, h);
      put(child, UI_x_Attr, x);
      put(child, UI_y_Attr, y);
    } else {
      move_child(child, x, y, w, h);
    }
  }
  holder_step(c, child, x, y, w, h);
  return 0;
}

int child_resize(DBHandle c, DBHandle child, const int* size) {
  const int x = get(child, UI_x_Attr), y = get(child, UI_y_Attr);
  int w = size[0], h = size[1];
  if (w >= 0 && h >= 0) {
    if (has_holder(child)) {
      check_fit(c, child, x, y, w, h);
      _ui_krn_resize(child, 0, 0, w, h);
      put(child, UI_x_Attr, x);
      put(child, UI_y_Attr, y);
    } else if (x == kUnset || y == kUnset) {
      _ui_krn_resize(child, 0, get(c, UI_height_Attr), w, h);
      put(child, UI_x_Attr, x);
      put(child, UI_y_Attr, y);
    } else {
      _ui_krn_resize(child, x, y, w, h);
    }
    w = get(child, UI_width_Attr);
    h = get(child, UI_height_Attr);
  }
  holder_step(c, child, x, y, w, h);
  return 0;
}

int child_resized(DBHandle c, DBHandle child) {
  if (child == DB_HANDLE_ERROR) return 0;
  put(child, UI_resized_Attr, 0);
  constexpr int kPlaced = UI_ChildResize_Action;  // bound by classes that place themselves
  if (_ui_krn_action_valid_for_class(child, kPlaced) == 1 && _ui_krn_action_is_set(child, kPlaced) == 1)
    _ui_krn_call_action(child, kPlaced);
  if (get(c, UI_resized_Attr) != 0 && get(child, UI_resized_Attr) == 0) {
    const int size[2] = {get(child, UI_width_Attr), get(child, UI_height_Attr)};
    child_resize(c, child, size);
  }
  return 0;
}

void replace_children(DBHandle c, bool unplaced_only) {
  DBHandle* children = nullptr;
  const int n = _ui_krn_build_child_list(c, &children);
  for (int i = 0; i < n; ++i) {
    const DBHandle child = children[i];
    if (_ui_krn_is_private_class(child) == 1 || !comp::valid(child)) continue;
    const bool realized_child = _ui_krn_is_realized(child) == 1;
    const bool again = unplaced_only ? realized_child && (get(child, UI_x_Attr) == kUnset || get(child, UI_y_Attr) == kUnset)
                                     : get(child, UI_resized_Attr) == 0 || !realized_child;
    if (!again) continue;
    const int size[2] = {get(child, UI_width_Attr), get(child, UI_height_Attr)};
    child_resize(c, child, size);
  }
  _ui_krn_free_list(&children);
}

int child_draw_background(DBHandle c, DBHandle /*child*/, const int* rect, const int* /*excluded*/,
                          const int* offset, void* graphics) {
  auto* gc = static_cast<ui_gc_t*>(graphics);
  const int ox = offset != nullptr ? offset[0] : 0, oy = offset != nullptr ? offset[1] : 0;
  if (has_buffer(c)) {
    // The drawing behind the child, from the store.
    int x0 = std::max(rect[0] - ox, 0), y0 = std::max(rect[1] - oy, 0);
    const int x1 = std::min(rect[0] - ox + rect[2], get(c, UI_drawing_area_width_Attr));
    const int y1 = std::min(rect[1] - oy + rect[3], get(c, UI_drawing_area_height_Attr));
    if (x1 <= x0 || y1 <= y0) return 0;
    ui_gc_t store{};
    if (buffer_gc(c, gc, &store) != 0) return -1;
    _ui_gr_copy_area(gc, x0 + ox, y0 + oy, x1 - x0, y1 - y0, &store, x0, y0, 0);
    release_buffer_gc(c, &store);
    return 0;
  }
  const int color = get(c, UI_background_color_Attr, 22);
  if (color != comp::kNoColor) {
    _ui_gr_set_foreground(gc, color);
    _ui_gr_fill_rectangle(gc, 0, rect[0], rect[1], rect[2], rect[3]);
    return 0;
  }
  int m[4];
  margins(c, m);
  const int origin[2] = {ox - m[0], oy - m[1]};
  return _ui_krn_parent_draw_background(c, rect, nullptr, origin, gc);
}

int add_component(DBHandle c, ui_arg_cursor* args) {
  const char* name = static_cast<const char*>(args->next_ptr());
  const char* class_name = static_cast<const char*>(args->next_ptr());
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "DrawingArea AddComponent: New component name is NULL");
    return -1;
  }
  if (class_name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "DrawingArea AddComponent: New component class is NULL");
    return -1;
  }
  const DBHandle child = _ui_krn_vadd_component(c, name, class_name, args);
  if (child == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create new %s instance under %s for %s", "drawarea_do_operation",
                  class_name, comp::path(c), name);
    return -1;
  }
  put(child, UI_x_Attr, kUnset);
  put(child, UI_y_Attr, kUnset);
  put(child, UI_width_Attr, -1);
  put(child, UI_height_Attr, -1);
  if (comp::managed(c)) {
    _ui_krn_manage_sub_tree(child);
    if (!comp::has(child, UI_redraw_Attr) || get(child, UI_redraw_Attr, 1) != 0) child_resized(c, child);
  }
  return 0;
}

namespace {

int destroy_child(DBHandle c, const char* name) {
  const DBHandle child = _ui_krn_find_in_device(_ui_krn_get_device(c), name);
  const int index = child != DB_HANDLE_ERROR ? db_key_index(child) : -1;
  if (child == DB_HANDLE_ERROR || index < 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "DrawingArea DeleteComponent: Could not find component named <%s>", name);
    return -1;
  }
  if (_ui_krn_delete_component(c, name) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to destroy component instance of %s under %s", "drawarea_destroy_child",
                  name, comp::path(c));
    return -1;
  }
  ui_drawarea_parts_t* p = parts_of(c);
  if (p != nullptr && index < holder_count(p)) {
    if (p->holders[index] != nullptr) {
      if (const platform_ops* ops = platform(); ops != nullptr && ops->destroy_holder != nullptr)
        ops->destroy_holder(c, p->holders[index]);
    }
    // Later holders move down with their children's indexes.
    xar_remove(&p->holders, index, 1);
  }
  stack_child(c, child, false);
  return 0;
}

}  // namespace

int delete_component(DBHandle c, ui_arg_cursor* args) {
  const char* name = static_cast<const char*>(args->next_ptr());
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "DrawingArea DeleteComponent: Component name is NULL");
    return -1;
  }
  if (destroy_child(c, name) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to destroy component instance of %s under %s", "drawarea_do_operation",
                  name, comp::path(c));
    return -1;
  }
  return 0;
}

void destroy_holders(DBHandle c) {
  ui_drawarea_parts_t* p = parts_of(c);
  if (p == nullptr || p->holders == nullptr) return;
  const platform_ops* ops = platform();
  for (int i = holder_count(p) - 1; i >= 0; --i) {
    if (p->holders[i] != nullptr && ops != nullptr && ops->destroy_holder != nullptr)
      ops->destroy_holder(c, p->holders[i]);
  }
  xar_free(&p->holders);
  p->holders = nullptr;
}

// ---- Menu items ---------------------------------------------------------------------------

namespace {

DBHandle selected_child(DBHandle c) {
  const int index = get(c, UI_menu_selection_Attr, -1);
  return index >= 0 ? db_subkey_by_index(c, index) : DB_HANDLE_ERROR;
}

void deselect(DBHandle child) {
  if (child != DB_HANDLE_ERROR) _ui_krn_class_do_operation(child, UI_select_item_Op, 0, nullptr, -1, -1, 0);
}

void set_menu_event(DBHandle c, int x, int y, int key) {
  const int point[2] = {x, y};
  _ui_attr_modify(c, UI_cursor_pos_Attr, point, 2);
  put(c, UI_key_pressed_Attr, key);
}

int select_child(DBHandle child, int* result, int x, int y, int activate) {
  const int r = _ui_krn_class_do_operation(child, UI_select_item_Op, 1, result, x, y, activate);
  uit()._ui_help_event(DB_HANDLE_ERROR, 3);
  return r;
}

}  // namespace

int menu_select_item_op(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  int m[4];
  margins(c, m);
  const int before = get(c, UI_menu_selection_Attr, -1);
  const DBHandle old_child = selected_child(c);
  const int flag = args->next_int();
  auto* result = static_cast<int*>(args->next_ptr());
  int x = args->next_int(), y = args->next_int();
  const int activate = args->next_int();
  if (flag == 0) {
    if (old_child != DB_HANDLE_ERROR) _ui_krn_class_do_operation(old_child, UI_select_item_Op, 0, result, -1, -1, 0);
    put(c, UI_menu_selection_Attr, -1);
    return 0;
  }
  if (x >= 0 && y >= 0) {
    x -= m[0];
    y -= m[1];
    if (x >= get(c, UI_drawing_area_width_Attr) || y >= get(c, UI_drawing_area_height_Attr)) x = y = -1;
  }
  set_menu_event(c, x, y, 0);
  int now = -1;
  if (x < 0 || y < 0) {
    _ui_krn_deliver_action(c, UI_Exit_Action, 1);
    put(c, UI_menu_selection_Attr, -1);
  } else {
    _ui_krn_deliver_action(c, activate != 0 ? UI_LButtonActivate_Action : UI_Move_Action, 1);
    now = get(c, UI_menu_selection_Attr, -1);
  }
  if (now != before && before >= 0) deselect(old_child);
  if (now >= 0) {
    const DBHandle child = db_subkey_by_index(c, now);
    return select_child(child, result, x - get(child, UI_x_Attr), y - get(child, UI_y_Attr), activate);
  }
  if (result != nullptr) *result = 0;
  return 0;
}

int menu_activate_item_op(DBHandle c, int operation, ui_arg_cursor* args) {
  const DBHandle old_child = selected_child(c);
  const intptr_t argument = reinterpret_cast<intptr_t>(args->next_ptr());
  return old_child != DB_HANDLE_ERROR ? _ui_krn_class_do_operation(old_child, operation, argument) : 0;
}

int menu_key_press_op(DBHandle c, int operation, ui_arg_cursor* args) {
  const int before = get(c, UI_menu_selection_Attr, -1);
  const DBHandle old_child = selected_child(c);
  const int key = args->next_int();
  auto* handled = static_cast<int*>(args->next_ptr());
  const int id = ui_key_id(static_cast<ui_keycode_t>(key));
  int answer = 0, result = 0;
  if (id == 1 || id == 4 || id == 5 || id == 13) {
    int child_handled = 1;
    if (old_child != DB_HANDLE_ERROR) result = _ui_krn_class_do_operation(old_child, operation, key, &child_handled);
    answer = child_handled;
  } else if (id == 6 || id == 7) {
    if (old_child != DB_HANDLE_ERROR && _ui_krn_is_container_class(old_child) == 1) {
      int child_handled = 0;
      result = _ui_krn_class_do_operation(old_child, operation, key, &child_handled);
      answer = child_handled == 0 ? 1 : 0;
    }
  } else {
    put(c, UI_key_pressed_Attr, key);
    _ui_krn_deliver_action(c, UI_Key_Action, 1);
    if (get(c, UI_key_pressed_Attr) == key) {
      answer = 1;
    } else {
      const int now = get(c, UI_menu_selection_Attr, -1);
      if (now != before && before >= 0) deselect(old_child);
      if (now >= 0) {
        int local = 0;
        result = select_child(db_subkey_by_index(c, now), &local, -1, -1, 1);
      }
    }
  }
  if (handled != nullptr) *handled = answer;
  return result;
}

int menu_pointer_motion_op(DBHandle c, int operation, ui_arg_cursor* args) {
  int m[4];
  margins(c, m);
  const int before = get(c, UI_menu_selection_Attr, -1);
  const DBHandle old_child = selected_child(c);
  int x = args->next_int(), y = args->next_int();
  auto* handled_out = static_cast<int*>(args->next_ptr());
  auto* container_out = static_cast<int*>(args->next_ptr());
  const int activate = args->next_int();
  int handled = 0, container = 0, result = 0;
  if (old_child != DB_HANDLE_ERROR)
    _ui_krn_class_do_operation(old_child, operation, x, y, &handled, &container, activate);
  if (handled == 0) {
    int sx = 0, sy = 0;
    _ui_get_screen_pos(c, &sx, &sy);
    x -= sx + m[0];
    y -= sy + m[1];
    if (x < 0 || y < 0 || x >= get(c, UI_drawing_area_width_Attr) || y >= get(c, UI_drawing_area_height_Attr)) {
      if (before >= 0) {
        set_menu_event(c, -1, -1, 0);
        _ui_krn_deliver_action(c, UI_Exit_Action, 1);
        put(c, UI_menu_selection_Attr, -1);
        deselect(old_child);
      }
    } else {
      set_menu_event(c, x, y, 0);
      _ui_krn_deliver_action(c, activate != 0 ? UI_LButtonActivate_Action : UI_Move_Action, 1);
      const int now = get(c, UI_menu_selection_Attr, -1);
      if (now != before && before >= 0) deselect(old_child);
      if (now >= 0) {
        const DBHandle child = db_subkey_by_index(c, now);
        int selected = 0;
        result = _ui_krn_class_do_operation(child, UI_select_item_Op, 1, &selected, x - get(child, UI_x_Attr),
                                            y - get(child, UI_y_Attr), activate);
        handled = 1;
        container = selected == 0 || _ui_krn_is_container_class(child) == 1 ? 1 : 0;
        uit()._ui_help_event(child, 3);
      }
    }
  }
  if (handled_out != nullptr) *handled_out = handled;
  if (container_out != nullptr) *container_out = container;
  return result;
}

int menu_find_mnemonic_op(DBHandle c, int operation, ui_arg_cursor* args) {
  const DBHandle old_child = selected_child(c);
  const int ch = args->next_int();
  auto* found_out = static_cast<int*>(args->next_ptr());
  auto* container_out = static_cast<int*>(args->next_ptr());
  auto* owner_out = static_cast<DBHandle*>(args->next_ptr());
  int asked = 0;
  if (old_child != DB_HANDLE_ERROR &&
      (_ui_krn_class_do_operation(old_child, UI_key_press_Op, 0, &asked), asked != 0)) {
    return _ui_krn_class_do_operation(old_child, operation, ch, found_out, container_out, owner_out);
  }
  int found = 0, container = 0;
  DBHandle owner = DB_HANDLE_ERROR;
  if (ch < 128) {
    const int upper = ch >= 'a' && ch <= 'z' ? ch - 32 : ch;
    const int key = upper | ((upper & 0xFF) << 16) | static_cast<int>(UI_KEY_ALT);
    int duplicate = 0;
    found = _ui_krn_find_mnemonic(_ui_krn_get_device(c), key, &owner, &duplicate) == 1 ? 1 : 0;
    if (found == 1 && _ui_krn_is_container_class(owner) == 1) container = 1;
  }
  if (found_out != nullptr) *found_out = found;
  if (container_out != nullptr) *container_out = container;
  if (owner_out != nullptr) *owner_out = owner;
  return 0;
}

}  // namespace darea
