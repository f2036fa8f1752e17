// Shared view fillers of the windowless display mode.
#include "view_fillers.h"

#include "comp_common.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/tools_upcalls.h"
#include "uicomponents/view_rows.h"

namespace {

constexpr int kHelpOver = 3, kHelpPress = 4;

ui_view_t* part_view(DBHandle c, int field) {
  auto* const* parts =
      comp::has(c, UI_class_parts_Attr)
          ? static_cast<ui_view_t* const*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr))
          : nullptr;
  return parts != nullptr ? parts[field] : nullptr;
}

bool sensitive(DBHandle c) { return comp::get(c, UI_sensitive_Attr, 1) != 0; }

}  // namespace

int _ui_view_modify_visible(DBHandle c, int attribute) {
  ui_view_t* v = comp::main_view(c);
  if (v == nullptr) return 0;
  switch (attribute) {
    case UI_visible_Attr: {
      const bool visible = comp::get(c, UI_visible_Attr, 1) != 0;
      if (visible == (v->hidden != 0)) _ui_view_show(v, visible ? 0 : 1);
      break;
    }
    case UI_sensitive_Attr:
    case UI_cursor_Attr: comp::update_view_cursor(c, v); break;
    case UI_foreground_color_Attr:
    case UI_background_color_Attr: _ui_view_invalidate(v, nullptr); break;
    default: break;
  }
  return 0;
}

int _ui_focus_active_view(DBHandle c) {
  if (ui_view_t* v = part_view(c, 1); v != nullptr) _ui_view_set_focus(v);
  return 0;
}

int _ui_focus_main_view(DBHandle c) {
  if (ui_view_t* v = part_view(c, 0); v != nullptr) _ui_view_set_focus(v);
  return 0;
}

int _ui_view_paint_background(ui_view_t* v, ui_gc_t* gc) {
  const DBHandle c = comp::owner_of(v);
  const int color = comp::has(c, UI_background_color_Attr)
                        ? _ui_attr_retrieve_int(c, UI_background_color_Attr)
                        : -1;
  if (color == -1 || color == 255) return color;
  _ui_gr_set_foreground(gc, color);
  if (gc->clip != nullptr) return _ui_gr_fill_region(gc, 0, gc->clip);
  ui_rect_t bounds{};
  _ui_gr_get_bounds(gc, &bounds);
  return _ui_gr_fill_rectangle(gc, 0, bounds.x, bounds.y, bounds.width, bounds.height);
}

void _ui_view_enter_help_sensitive(ui_view_t* v, ui_winobj_event_t* /*e*/) {
  if (sensitive(comp::owner_of(v))) ui_tools_upcalls_current()._ui_help_event(comp::owner_of(v), kHelpOver);
}

void _ui_view_press_help(ui_view_t* v, ui_winobj_event_t* /*e*/) {
  if (_ui_view_get_grab() != v && sensitive(comp::owner_of(v))) ui_tools_upcalls_current()._ui_help_event(comp::owner_of(v), kHelpPress);
}
