#include "viewwin_common.h"

#include <algorithm>

#include "container_common.h"
#include "uikernel/attr_ids.h"
#include "uikernel/geometry.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/services.h"
#include "uiresources/genclass_methods.h"

namespace vwin {

namespace {
int border_part() { return _ui_style_part_by_name("Border"); }
int style_of(DBHandle c) { return ctnr::get(c, UI_style_id_Attr); }
}  // namespace

void set_border(DBHandle c) {
  int m[4] = {};
  if (ctnr::get(c, UI_decorated_Attr) != 0) _ui_style_get_margins(style_of(c), border_part(), m);
  ctnr::put(c, UI_left_decor_dim_Attr, m[0]);
  ctnr::put(c, UI_top_decor_dim_Attr, m[1]);
  ctnr::put(c, UI_right_decor_dim_Attr, m[2]);
  ctnr::put(c, UI_bottom_decor_dim_Attr, m[3]);
}

void border_of(DBHandle c, int* d) {
  d[0] = ctnr::get(c, UI_left_decor_dim_Attr);
  d[1] = ctnr::get(c, UI_top_decor_dim_Attr);
  d[2] = ctnr::get(c, UI_right_decor_dim_Attr);
  d[3] = ctnr::get(c, UI_bottom_decor_dim_Attr);
}

void draw_border(DBHandle c, ui_gc_t* gc, const int* rect, bool background) {
  int d[4];
  border_of(c, d);
  if (std::max({d[0], d[1], d[2], d[3]}) <= 0) return;
  if (background && _ui_style_part_flag(style_of(c), border_part(), 0) == 0) {
    const int origin[2] = {rect[0], rect[1]};
    _ui_krn_parent_draw_background(c, rect, nullptr, origin, gc);
  }
  _ui_style_draw_part(gc, style_of(c), border_part(), 0, rect, nullptr, nullptr);
}

ui_rect_t inner_of(DBHandle c, const int* rect) {
  int d[4];
  border_of(c, d);
  return ui_rect_t{rect[0] + d[0], rect[1] + d[1], rect[2] - d[0] - d[2], rect[3] - d[1] - d[3]};
}

namespace {
bool high_dpi(DBHandle c) { return ctnr::get(c, UI_high_dpi_enabled_Attr) != 0; }
int frame_along(const int* d, int along) { return along == 0 ? d[0] + d[2] : d[1] + d[3]; }
}  // namespace

void shown_changed(DBHandle c, int id) {
  if (ctnr::get(c, id == UI_visible_Attr ? UI_mapped_Attr : UI_visible_Attr) == 0) _ui_krn_child_changed(c);
}

int scaled(DBHandle c, int v) { return high_dpi(c) || v < 0 ? v : _ui_scale(v); }
int unscaled(DBHandle c, int v) { return high_dpi(c) || v < 0 ? v : _ui_unscale(v); }

void naked_size(DBHandle c, int* size, const void* minimum_out) {
  int d[4];
  border_of(c, d);
  size[0] = scaled(c, ctnr::get(c, UI_naked_width_Attr)) + d[0] + d[2];
  size[1] = scaled(c, ctnr::get(c, UI_naked_height_Attr)) + d[1] + d[3];
  if (auto* m = static_cast<int*>(const_cast<void*>(minimum_out)); m != nullptr) {
    m[0] = least_size(c, 0);
    m[1] = least_size(c, 1);
  }
}

int wanted_size(DBHandle c, int along) {
  int d[4];
  border_of(c, d);
  const int want = along == 0 ? UI_naked_width_Attr : UI_naked_height_Attr;
  const int least = along == 0 ? UI_naked_min_width_Attr : UI_naked_min_height_Attr;
  return scaled(c, std::max(ctnr::get(c, want), ctnr::get(c, least))) + frame_along(d, along);
}

int least_size(DBHandle c, int along) {
  int d[4];
  border_of(c, d);
  const int least = along == 0 ? UI_naked_min_width_Attr : UI_naked_min_height_Attr;
  return std::max(scaled(c, ctnr::get(c, least)), 0) + frame_along(d, along);
}

void request_size(DBHandle c, int width, int height, const NakedSizing& how) {
  if (width >= 0) ctnr::put(c, UI_width_Attr, width);
  if (height >= 0) ctnr::put(c, UI_height_Attr, height);
  _ui_krn_child_changed(c);
  const int size[2] = {ctnr::get(c, UI_width_Attr), ctnr::get(c, UI_height_Attr)};
  if ((width < 0 || size[0] == width) && (height < 0 || size[1] == height)) {
    if (how.width_laid_out) ctnr::put(c, UI_width_Attr, -1);
    _ui_krn_child_resize(c, size);
  }
}

void wanted_changed(DBHandle c, int along, const NakedSizing& how) {
  const int size = wanted_size(c, along);
  if (size != ctnr::get(c, along == 0 ? UI_width_Attr : UI_height_Attr))
    request_size(c, along == 0 ? size : -1, along == 0 ? -1 : size, how);
}

void least_changed(DBHandle c, int along, const NakedSizing& how) {
  const int least = along == 0 ? UI_naked_min_width_Attr : UI_naked_min_height_Attr;
  const int min_attr = along == 0 ? UI_min_width_Attr : UI_min_height_Attr;
  const int m = least_size(c, along);
  if (m == ctnr::get(c, min_attr)) return;
  ctnr::put(c, min_attr, m);
  if (ctnr::get(c, along == 0 ? UI_width_Attr : UI_height_Attr) >= m) {
    _ui_krn_child_min_resized(c);
    return;
  }
  ctnr::put(c, along == 0 ? UI_naked_width_Attr : UI_naked_height_Attr, ctnr::get(c, least));
  const int drawing = scaled(c, ctnr::get(c, least));
  ctnr::put(c, along == 0 ? how.drawing_width_attr : how.drawing_height_attr,
            how.drawing_at_least_0 ? std::max(drawing, 0) : drawing);
  request_size(c, along == 0 ? m : -1, along == 0 ? -1 : m, how);
}

}  // namespace vwin
