// The ZGLWindow's children: the nursery each is made in, their places over
// the graphics, their stacking, and children added and deleted by name.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "container_common.h"
#include "rtlcore/memmgr.h"
#include "uicontainers/userdefined.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/device_hash.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiplatform/child_resize.h"
#include "uiplatform/redraw.h"
#include "uiresources/instances.h"
#include "viewwin_common.h"
#include "zglwindow_internal.h"

namespace zgl {

namespace {

// Stands for "no place given" in a child's x or y. One of the two holding it is enough for place()
// to keep the child hidden, so it can't be used as a real coordinate.
constexpr int kUnset = -32768;

bool has(DBHandle c, int id) { return _ui_krn_has_attr(c, id) != 0; }

int key_index(DBHandle c, DBHandle child) {
  // Counts subkeys up to the child, giving -1 when it isn't among them. The same number indexes
  // parts::children, so that vector has to keep the order of the subkeys.
  int i = 0;
  for (DBHandle k = db_first_subkey(c); k != DB_HANDLE_ERROR; k = db_next_subkey(c, k), ++i)
    if (k == child) return i;
  return -1;
}

// Children of private classes (the frame's own helpers) are not laid out here.
bool laid_out_here(DBHandle child) { return alive(child) && _ui_krn_is_private_class(child) != 1; }

void* main_of(DBHandle child) {
  auto* const* p = static_cast<void* const*>(ctnr::get_ptr(child, UI_class_parts_Attr));
  return p != nullptr ? p[0] : nullptr;
}

// What is placed for the child: its own window, or its main window.
void* native_of(DBHandle c, DBHandle child) {
  // A container child brings its own main window, the first pointer in its parts. A simple child
  // lives in a window that get_nursery made and stored at the child's index, so there is none
  // until that has run.
  if (!simple_child(child)) return main_of(child);
  const parts* p = parts_of(c);
  const int index = key_index(c, child);
  if (p == nullptr || p->children == nullptr || index < 0 || index >= static_cast<int>(p->children->size()))
    return nullptr;
  return (*p->children)[static_cast<size_t>(index)];
}

// A child without the attribute counts as visible.
bool visible(DBHandle child) { return !has(child, UI_visible_Attr) || get(child, UI_visible_Attr) != 0; }

// The child's window restacked and placed at (x, y) of the frame.
void place_native(DBHandle c, DBHandle child, int x, int y, int width, int height, bool shown) {
  const ops* o = platform();
  void* window = native_of(c, child);
  if (o == nullptr || window == nullptr) return;
  // Restacking comes before placing because its answer names the child in front, whose window
  // place_child needs. With no such child, in_front stays null.
  const DBHandle front = _ui_userdef_restack_child(c, child, shown ? 1 : 0);
  void* in_front = front != DB_HANDLE_ERROR ? native_of(c, front) : nullptr;
  const int rect[4] = {x, y, width, height};
  // A null rectangle stands for a hidden child, so the coordinates passed in don't matter then.
  o->place_child(c, window, in_front, shown ? rect : nullptr);
}

// Lays the child out at (x, y) of the drawing area with the size given;
// move only repositions a child that is already made.
int place(DBHandle c, DBHandle child, int x, int y, int width, int height, bool move) {
  if (!alive(child)) return 0;
  int d[4];
  vwin::border_of(c, d);
  const bool simple = simple_child(child);
  const bool unset = x == kUnset || y == kUnset;
  int cx = x, cy = y;
  if (simple) {
    // Its own window is placed; the child sits at the corner of it.
    cx = cy = 0;
    if (!unset && width >= 0 && height >= 0) {
      const RECT area{0, 0, vwin::scaled(c, get(c, UI_zgl_width_Attr)), vwin::scaled(c, get(c, UI_zgl_height_Attr))};
      const RECT wanted{x, y, x + width, y + height};
      _ui_child_can_be_resized(c, &area, child, &wanted);
    }
  } else if (unset) {
    // Out of sight below the component until it is given a place.
    cx = 0, cy = get(c, UI_height_Attr);
  } else {
    // Positions count from inside the border: x = 10 with a left border of 3 puts the component at
    // 13.
    cx += d[0], cy += d[1];
  }
  // A size of -1 means none is known yet. The geometry and the stored x and y are then left alone,
  // but the native window is still restacked and hidden below.
  if (width >= 0 && height >= 0) {
    if (move && ctnr::realized(child)) {
      _ui_krn_reposition(child, cx, cy);
    } else {
      _ui_krn_resize(child, cx, cy, width, height);
    }
    // The position is stored without the border. child_resize reads it back and passes it here
    // again, so storing the shifted value would add the border a second time. An unset position is
    // stored as unset.
    put(child, UI_x_Attr, x);
    put(child, UI_y_Attr, y);
  }
  const bool shown = !unset && visible(child) && width >= 0 && height >= 0;
  if (simple) {
    // The component sits at 0, 0 of its own window, so here the window carries both the position
    // and the border offset.
    place_native(c, child, x + d[0], y + d[1], width, height, shown);
  } else {
    place_native(c, child, cx, cy, width, height, shown);
  }
  return 0;
}

}  // namespace

bool simple_child(DBHandle child) {
  // A cascade button is treated as simple even if its class counts as a container, so it gets a
  // window of its own from get_nursery.
  return _ui_krn_is_container_class(child) != 1 || _ui_krn_get_class_id(child) == UI_CascadeButton_Class;
}

parts* parts_of(DBHandle c) { return static_cast<parts*>(ctnr::get_ptr(c, UI_class_parts_Attr)); }

void set_parts(DBHandle c, void* frame, void* drawing) {
  // The block is raw memory, so the assignment below must fill every field before it is published.
  // The nursery starts as the frame, and the vector is made when first needed.
  auto* p = static_cast<parts*>(getmem(sizeof(parts)));
  *p = parts{frame, drawing, frame, nullptr};
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(p));
}

void drop_parts(DBHandle c) {
  parts* p = parts_of(c);
  if (p == nullptr) return;
  // The vector comes from new and must be deleted before the block that points to it is given up.
  delete p->children;
  ctnr::drop_parts(c, p);
}

// Hands back the container itself as the parent and leaves the window to create in as p->nursery.
// It returns 0 on each path; when no window can be made for the child, the nursery stays the
// frame.
int get_nursery(DBHandle c, DBHandle child, DBHandle* out) {
  *out = c;
  parts* p = parts_of(c);
  if (p == nullptr) return 0;
  p->nursery = p->frame;
  const int index = key_index(c, child);
  if (index < 0) return 0;
  if (p->children == nullptr) p->children = new std::vector<void*>();
  // Slots for earlier children are filled with null: index 2 in an empty vector gives three empty
  // slots.
  if (static_cast<int>(p->children->size()) <= index) p->children->resize(static_cast<size_t>(index) + 1);
  if (!alive(child) || !simple_child(child)) return 0;
  void*& own = (*p->children)[static_cast<size_t>(index)];
  const ops* o = platform();
  // A slot that is already filled is reused, so asking twice for one child doesn't make a second
  // window.
  if (own == nullptr && (o == nullptr || o->create_child(c, child, &own) != 0)) return 0;
  p->nursery = own;
  return 0;
}

int child_reposition(DBHandle c, DBHandle child, const int* position) {
  // The size is kept as it stands, or -1 if the child has none, in which case place() stores no
  // position.
  return place(c, child, position[0], position[1], get(child, UI_width_Attr, -1), get(child, UI_height_Attr, -1),
               true);
}

int child_resize(DBHandle c, DBHandle child, const int* size) {
  // The position is kept, or unset if the child has none, so a size alone doesn't bring a child
  // into view.
  return place(c, child, get(child, UI_x_Attr, kUnset), get(child, UI_y_Attr, kUnset), size[0], size[1], false);
}

int child_resized(DBHandle c, DBHandle child) {
  if (!alive(child)) return 0;
  put(child, UI_resized_Attr, 0);
  // The action may run application code that deletes the child, hence the second alive test. The
  // child is laid out afterwards only if the container's own resized flag is set.
  _ui_krn_call_action(child, UI_ChildResize_Action);
  if (!alive(child) || get(c, UI_resized_Attr) == 0) return 0;
  const int size[2] = {get(child, UI_width_Attr, -1), get(child, UI_height_Attr, -1)};
  return child_resize(c, child, size);
}

void relayout_children(DBHandle c) {
  for (DBHandle k = db_first_subkey(c); k != DB_HANDLE_ERROR; k = db_next_subkey(c, k)) {
    if (!laid_out_here(k)) continue;
    // A realized child whose resized flag is set keeps its geometry and is just redrawn; the
    // others are laid out from their stored values.
    if (get(k, UI_resized_Attr) != 0 && ctnr::realized(k)) {
      _ui_comp_redraw(k, nullptr, 0);
      continue;
    }
    const int size[2] = {get(k, UI_width_Attr, -1), get(k, UI_height_Attr, -1)};
    child_resize(c, k, size);
  }
}

// Forgets places and sizes in the attributes alone. Native windows stay where they are until the
// next place() call.
void unset_children(DBHandle c) {
  for (DBHandle k = db_first_subkey(c); k != DB_HANDLE_ERROR; k = db_next_subkey(c, k)) {
    if (!laid_out_here(k)) continue;
    put(k, UI_x_Attr, kUnset);
    put(k, UI_y_Attr, kUnset);
    put(k, UI_width_Attr, -1);
    put(k, UI_height_Attr, -1);
  }
}

int add_child(DBHandle c, ui_arg_cursor* args) {
  // The arguments must be read in this order, name then class, because the cursor moves on with
  // each read. What remains goes to the new component.
  const char* name = static_cast<const char*>(args->next_ptr());
  const char* klass = static_cast<const char*>(args->next_ptr());
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: New component name is NULL", "ZGLWindow AddComponent");
    return -1;
  }
  if (klass == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: AddComponent: New component class is NULL", "ZGLWindow AddComponent");
    return -1;
  }
  const DBHandle child = _ui_krn_vadd_component(c, name, klass, args);
  if (child == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create new %s instance under %s for %s", "zglwin_do_operation",
                  klass, ctnr::path(c), name);
    return -1;
  }
  // Clears any place and size, so the child stays hidden until its resize action or a later call
  // supplies them.
  put(child, UI_x_Attr, kUnset);
  put(child, UI_y_Attr, kUnset);
  put(child, UI_width_Attr, -1);
  put(child, UI_height_Attr, -1);
  if (ctnr::managed(c)) {
    _ui_krn_manage_sub_tree(child);
    if (!has(child, UI_redraw_Attr) || get(child, UI_redraw_Attr) != 0) child_resized(c, child);
  }
  return 0;
}

int delete_child(DBHandle c, const char* name) {
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "ZGLWindow DeleteComponent: Component name is NULL");
    return -1;
  }
  const DBHandle child = _ui_krn_find_in_device(_ui_krn_get_device(c), name);
  // The search covers the whole device, so a component of that name under another parent may turn
  // up; the parent test turns it away.
  if (!alive(child) || _ui_krn_get_parent(child) != c) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Could not find component named <%s>", "ZGLWindow DeleteComponent", name);
    return -1;
  }
  // Taken before the deletion, since the child must still be among the subkeys to be found.
  const int index = key_index(c, child);
  _ui_userdef_restack_child(c, child, 0);
  if (_ui_krn_delete_component_instance(c, child) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to destroy component instance of %s under %s", "zglwin_destroy_child",
                  name, ctnr::path(c));
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to destroy component %s under %s", "zglwin_do_operation", name,
                  ctnr::path(c));
    return -1;
  }
  parts* p = parts_of(c);
  if (p == nullptr || p->children == nullptr || index < 0 || index >= static_cast<int>(p->children->size())) return 0;
  void* own = (*p->children)[static_cast<size_t>(index)];
  // Keeps the nursery from pointing at a window about to be destroyed.
  if (p->nursery == own) p->nursery = p->frame;
  if (const ops* o = platform(); own != nullptr && o != nullptr) o->destroy_child(c, own);
  // Later slots move down with their subkeys: removing index 1 of four turns 2 and 3 into 1 and 2.
  // Leaving the slot would give later children the wrong windows.
  p->children->erase(p->children->begin() + index);
  return 0;
}

}  // namespace zgl
