// The windowless row: screen position, point mapping, redraw, the component
// under the pointer and reparenting, for components that are views.
#include "uiresources/views.h"

#include "uikernel/attr.h"

namespace {

constexpr int kViewAttrClassParts = 747;

int view_no_translate(ui_view*, ui_view*, int*, int*) { return 0; }
int view_no_map(ui_winobj*, ui_winobj*, int*, int*) { return 0; }
int view_no_invalidate(ui_view*, int, int, int, int) { return 0; }
void view_no_unlink(ui_view*) {}
void view_no_insert(ui_view*, ui_view*, int, ui_view*) {}
ui_winobj* view_no_winobj(int, int) { return nullptr; }
ui_view* view_no_view(ui_view*, int, int) { return nullptr; }
int view_no_cursor(int*, int*) { return 0; }

constexpr ui_view_layer kViewNeutral = {view_no_translate, view_no_map,     view_no_invalidate, view_no_unlink,
                                        view_no_insert,    view_no_winobj, view_no_view,       view_no_cursor};
ui_view_layer g_views = kViewNeutral;

void view_invalidate_whole(ui_view* view) { g_views.invalidate(view, 0, 0, view->width, view->height); }

}  // namespace

ui_view_layer ui_view_layer_install(const ui_view_layer& table) {
  const ui_view_layer before = g_views;
  g_views = table;
#define VIEW_DEFAULT(f) \
  if (g_views.f == nullptr) g_views.f = kViewNeutral.f;
  VIEW_DEFAULT(translate) VIEW_DEFAULT(winobj_map_points) VIEW_DEFAULT(invalidate) VIEW_DEFAULT(unlink)
  VIEW_DEFAULT(insert) VIEW_DEFAULT(winobj_at_point) VIEW_DEFAULT(view_at_point) VIEW_DEFAULT(get_cursor_pos)
#undef VIEW_DEFAULT
  return before;
}

int _ui_view_get_screen_pos(DBHandle component, int* x, int* y) {
  auto* parts = static_cast<ui_view**>(_ui_attr_retrieve_ptr(component, kViewAttrClassParts));
  if (parts == nullptr || parts[0] == nullptr) return 0;
  ui_view* view = parts[0];
  int px = 0, py = 0;
  g_views.translate(view, nullptr, &px, &py);
  ui_view* root = view;
  while (root->parent != nullptr) root = root->parent;
  if (root->winobj == nullptr) return 0;
  g_views.winobj_map_points(nullptr, root->winobj, &px, &py);
  *x = px;
  *y = py;
  return 1;
}

int _ui_view_map_point(ui_view* from, ui_view* to, int* x, int* y) {
  g_views.translate(from, to, x, y);
  return 1;
}

int _ui_view_redraw(ui_view* view, const int* rect, int /*flags*/) {
  if (rect != nullptr && rect[2] > 0 && rect[3] > 0) return g_views.invalidate(view, rect[0], rect[1], rect[2], rect[3]);
  return g_views.invalidate(view, 0, 0, view->width, view->height);
}

int _ui_view_pointer_component(DBHandle* component) {
  int x = 0, y = 0;
  g_views.get_cursor_pos(&x, &y);
  if (ui_winobj* winobj = g_views.winobj_at_point(x, y); winobj != nullptr && winobj->root != nullptr) {
    g_views.winobj_map_points(winobj, nullptr, &x, &y);
    if (ui_view* view = g_views.view_at_point(winobj->root, x, y); view != nullptr) *component = view->component;
  }
  return *component != DB_HANDLE_ERROR ? 0 : -1;
}

int _ui_view_reparent(ui_view* view, ui_view* parent) {
  if (parent == nullptr || parent == view->parent) return 0;
  view_invalidate_whole(view);
  g_views.unlink(view);
  g_views.insert(parent, view, 1, nullptr);
  view_invalidate_whole(view);
  return 0;
}
