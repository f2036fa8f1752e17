// The superclass's platform operations in the windowless display mode:
// the main view (parts field 0) is placed, moved, redrawn and focused
// through the view tree, never as a window.
#include "superclass_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/relations.h"
#include "uiplatform/graphics.h"
#include "uiplatform/view_tree.h"

namespace {

// Carries a component's geometry, position, redraw and focus over to the view in the first field
// of its parts record. The operations get that view from sc_main_view, which gives null for a
// component that is not realized or has no parts. Geometry and move mark the old area in the
// parent before changing the view, then read the new values from the component's attributes, so
// those must be set beforehand.
ui_view_t* sc_main_view(DBHandle component) {
  if (_ui_krn_is_realized(component) != 1) return nullptr;
  const auto* parts =
      static_cast<ui_view_t* const*>(_ui_attr_retrieve_ptr(component, UI_class_parts_Attr));
  return parts != nullptr ? parts[0] : nullptr;
}

// What the view covered is repainted in its parent, unless it was hidden.
void sc_invalidate_old_area(ui_view_t* view) {
  if (view->hidden != 0 || view->base.parent == nullptr) return;
  const ui_rect_t old{view->base.x, view->base.y, view->base.width, view->base.height};
  _ui_view_invalidate(reinterpret_cast<ui_view_t*>(view->base.parent), &old);
}

}  // namespace

// Both conditions are needed: a non-zero display type alone does not select the view tree.
bool superclass_windowless() { return _ui_display_type() != 0 && _ui_sysdep_index() == 4; }

int superclass_view_geometry(DBHandle component) {
  ui_view_t* view = sc_main_view(component);
  if (view == nullptr) return 0;
  // Must come before the new rectangle is set, as the old area is read from the view's own fields.
  sc_invalidate_old_area(view);
  _ui_view_set_rect(view, {_ui_attr_retrieve_int(component, UI_x_Attr),
                           _ui_attr_retrieve_int(component, UI_y_Attr),
                           _ui_attr_retrieve_int(component, UI_width_Attr),
                           _ui_attr_retrieve_int(component, UI_height_Attr)});
  _ui_view_invalidate(view, nullptr);
  int visible = 0;
  // A hidden view is shown only if the visible attribute can be read and is non-zero.
  if (view->hidden != 0 && _ui_attr_retrieve(component, UI_visible_Attr, &visible) >= 0 &&
      visible != 0) {
    _ui_view_show(view, 0);
  }
  return 0;
}

int superclass_view_move(DBHandle component) {
  ui_view_t* view = sc_main_view(component);
  if (view == nullptr) return 0;
  sc_invalidate_old_area(view);
  _ui_view_set_position(view, _ui_attr_retrieve_int(component, UI_x_Attr),
                        _ui_attr_retrieve_int(component, UI_y_Attr));
  return 0;
}

int superclass_view_refresh(DBHandle component) {
  _ui_view_invalidate(sc_main_view(component), nullptr);
  return 0;
}

// A component without a main view is passed over, and the result is still 0.
int superclass_view_focus(DBHandle component) {
  if (ui_view_t* view = sc_main_view(component); view != nullptr) _ui_view_set_focus(view);
  return 0;
}
