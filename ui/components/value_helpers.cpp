// The value helpers the value and text classes share.
#include "uicomponents/value_helpers.h"

#include <algorithm>

#include "plat/window.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/geometry.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/vwin.h"

double _ui_clamp_to_range(DBHandle c, double x) {
  const double a = _ui_attr_retrieve_double(c, UI_min_double_Attr);
  const double b = _ui_attr_retrieve_double(c, UI_max_double_Attr);
  if (a == b) return x;
  return std::clamp(x, std::min(a, b), std::max(a, b));
}

int _ui_set_views_geometry(DBHandle c, const int* main, const int* active) {
  auto** parts = static_cast<ui_view_t**>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  if (parts == nullptr || parts[0] == nullptr) return -1;
  ui_view_t* outer = parts[0];
  ui_view_t* inner = parts[1];
  if (main != nullptr) {
    if (auto* parent = reinterpret_cast<ui_view_t*>(outer->base.parent);
        parent != nullptr && outer->hidden == 0) {
      const ui_rect_t old{outer->base.x, outer->base.y, outer->base.width, outer->base.height};
      _ui_view_invalidate(parent, &old);
    }
    _ui_view_set_rect(outer, {main[0], main[1], main[2], main[3]});
  }
  if (inner != nullptr && inner != outer && active != nullptr) {
    _ui_view_set_rect(inner, {active[0], active[1], active[2], active[3]});
    _ui_view_show(inner, active[2] > 0 && active[3] > 0 ? 0 : 1);
    _ui_view_invalidate(inner, nullptr);
  }
  _ui_view_invalidate(outer, nullptr);
  if (_ui_attr_retrieve_int(c, UI_visible_Attr) != 0) {
    if (outer->hidden != 0) _ui_view_show(outer, 0);
    _ui_krn_child_notify(c, nullptr);
  }
  return 0;
}

int _uint_focus_main_window(DBHandle c) {
  const auto* parts = static_cast<HWND const*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  if (parts == nullptr || parts[0] == nullptr) return -1;
  if (IsWindow(parts[0]) != FALSE)
    _uint_vwin_set_focus_default(parts[0]);
  else
    _uint_vwin_set_focus(parts[0]);
  return 0;
}
