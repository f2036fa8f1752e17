// The windowless row: screen position, point mapping, redraw, the component
// under the pointer and reparenting, for components that are views.
#include "uiplatform/views.h"

#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"

namespace {

int view_no_translate(ui_view*, ui_view*, int*, int*) { return 0; }
int view_no_map(ui_winobj*, ui_winobj*, int*, int*) { return 0; }
int view_no_invalidate(ui_view*, int, int, int, int) { return 0; }
void view_no_unlink(ui_view*) {}
void view_no_insert(ui_view*, ui_view*, int, ui_view*) {}
ui_winobj* view_no_winobj(int, int) { return nullptr; }
ui_view* view_no_view(ui_view*, int, int) { return nullptr; }
int view_no_cursor(int*, int*) { return 0; }

}  // namespace

UI_UPCALL_DEFINE(ui_view_upcalls, UI_VIEW_UPCALL_LIST)

namespace {

void view_invalidate_whole(ui_view* view) {
  ui_view_upcalls_in_place.invalidate(view, 0, 0, view->width, view->height);
}

}  // namespace

int _ui_view_get_screen_pos(DBHandle component, int* x, int* y) {
  auto* parts = static_cast<ui_view**>(_ui_attr_retrieve_ptr(component, UI_class_parts_Attr));
  if (parts == nullptr || parts[0] == nullptr) return 0;
  ui_view* view = parts[0];
  int px = 0, py = 0;
  ui_view_upcalls_in_place.translate(view, nullptr, &px, &py);
  ui_view* root = view;
  while (root->parent != nullptr) root = root->parent;
  if (root->winobj == nullptr) return 0;
  ui_view_upcalls_in_place.winobj_map_points(nullptr, root->winobj, &px, &py);
  *x = px;
  *y = py;
  return 1;
}

int _ui_view_map_point(ui_view* from, ui_view* to, int* x, int* y) {
  ui_view_upcalls_in_place.translate(from, to, x, y);
  return 1;
}

int _ui_view_redraw(ui_view* view, const int* rect, int /*flags*/) {
  if (rect != nullptr && rect[2] > 0 && rect[3] > 0) return ui_view_upcalls_in_place.invalidate(view, rect[0], rect[1], rect[2], rect[3]);
  return ui_view_upcalls_in_place.invalidate(view, 0, 0, view->width, view->height);
}

int _ui_view_pointer_component(DBHandle* component) {
  int x = 0, y = 0;
  ui_view_upcalls_in_place.get_cursor_pos(&x, &y);
  if (ui_winobj* winobj = ui_view_upcalls_in_place.winobj_at_point(x, y); winobj != nullptr && winobj->root != nullptr) {
    ui_view_upcalls_in_place.winobj_map_points(winobj, nullptr, &x, &y);
    if (ui_view* view = ui_view_upcalls_in_place.view_at_point(winobj->root, x, y); view != nullptr) *component = view->component;
  }
  return *component != DB_HANDLE_ERROR ? 0 : -1;
}

int _ui_view_reparent(ui_view* view, ui_view* parent) {
  if (parent == nullptr || parent == view->parent) return 0;
  view_invalidate_whole(view);
  ui_view_upcalls_in_place.unlink(view);
  ui_view_upcalls_in_place.insert(parent, view, 1, nullptr);
  view_invalidate_whole(view);
  return 0;
}
