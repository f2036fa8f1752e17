// The List's scroll bars: two ScrollBar sub-components made where
// ScrollBarPosition asks, shown and placed for the scroll ranges and kept at
// the scroll positions; and the wheel.
#include <algorithm>
#include <cstdint>

#include "list_internal.h"
#include "uikernel/action_list.h"
#include "uikernel/arglist.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/manage.h"
#include "uikernel/relations.h"
#include "uiresources/instances.h"
#include "uitextcomponents/scrollbar_sides.h"

namespace lst {

namespace {

// Sub-component positions of the two bars.
constexpr int kHorzBarPosition = 0, kVertBarPosition = 1;

DBHandle scroll_bar(DBHandle c, bool vertical) {
  return _ui_krn_get_sub_component(c, vertical ? kVertBarPosition : kHorzBarPosition);
}

bool bar_shown(DBHandle bar) {
  return bar != DB_HANDLE_ERROR && _ui_attr_retrieve_int(bar, UI_visible_Attr) != 0;
}

// Through the bar's class, which redraws it.
void put_if_changed(DBHandle bar, int attribute, int value) {
  if (get(bar, attribute) != value) _ui_krn_class_modify(bar, attribute, value, 0);
}

// The bar moved: the List follows it.
void scroll_bar_moved(DBHandle c, bool vertical) {
  const DBHandle bar = scroll_bar(c, vertical);
  if (bar == DB_HANDLE_ERROR) return;
  const int pos_attr = vertical ? kVScrollPos : kHScrollPos;
  const int max = get(c, vertical ? kVScrollMax : kHScrollMax);
  const int value = get(bar, UI_integer_Attr);
  const int want = std::clamp(vertical ? value - get(bar, UI_page_intervals_Attr) : value, 0, max);
  if (want == get(c, pos_attr)) return;
  put(c, pos_attr, want);
  list_repaint(c);
}
void on_horz_bar(void* data, void* /*data2*/) { scroll_bar_moved(handle_of(data), false); }
void on_vert_bar(void* data, void* /*data2*/) { scroll_bar_moved(handle_of(data), true); }

DBHandle make_scroll_bar(DBHandle c, bool vertical) {
  // Rows for the vertical bar (pixels once group headings scroll by pixels),
  // characters for the horizontal one.
  const bool wrapped_vertical = get(c, UI_wrap_Attr) != 0 && get(c, UI_orientation_Attr) != 0;
  const int line = vertical || wrapped_vertical ? 1 : list_char_width(c);
  intptr_t words[] = {UI_button_aspect_Attr,
                      0,
                      UI_orientation_Attr,
                      vertical ? 1 : 0,
                      UI_length_Attr,
                      1,
                      UI_min_integer_Attr,
                      vertical ? 100 : 0,
                      UI_max_integer_Attr,
                      vertical ? 0 : 100,
                      UI_intervals_Attr,
                      100,
                      UI_line_intervals_Attr,
                      std::max(line, 1),
                      UI_page_intervals_Attr,
                      0,
                      UI_tracking_Attr,
                      1,
                      UI_allow_mouse_wheel_Attr,
                      0,
                      UI_keyboard_input_Attr,
                      0,
                      UI_always_available_Attr,
                      1,
                      UI_style_id_Attr,
                      get(c, UI_style_id_Attr),
                      0};
  ui_arg_cursor args(words);
  const DBHandle bar = _ui_krn_create_sub_component(
      c, vertical ? ".ListVertScroll" : ".ListHorzScroll", UI_ScrollBar_Class, UI_NO_KEYCLASS,
      vertical ? kVertBarPosition : kHorzBarPosition, &args);
  if (bar == DB_HANDLE_ERROR) return bar;
  _ui_krn_manage(bar);
  ui_action_fn moved = vertical ? on_vert_bar : on_horz_bar;
  _ui_krn_set_action_callback(bar, kUpdate, moved, handle_word(c), nullptr);
  _ui_krn_set_action_callback(bar, kArm, moved, handle_word(c), nullptr);
  return bar;
}

void take_thickness(DBHandle c, DBHandle bar, bool vertical, bool refresh) {
  if (bar == DB_HANDLE_ERROR) return;
  const int size_attr = vertical ? UI_width_Attr : UI_height_Attr;
  const int init_attr = vertical ? UI_init_width_Attr : UI_init_height_Attr;
  if (refresh && get(bar, init_attr) < 1) _ui_krn_manage(bar);
  put(c, vertical ? UI_vert_scroll_width_Attr : UI_horz_scroll_height_Attr, get(bar, size_attr));
}

}  // namespace

int (*g_list_super_get_nursery)(DBHandle, DBHandle, DBHandle*) = nullptr;

int list_get_nursery(DBHandle c, DBHandle child, DBHandle* nursery) {
  // The bars are windows of their own beside the List's, in its parent.
  if (child != DB_HANDLE_ERROR && (child == scroll_bar(c, false) || child == scroll_bar(c, true)))
    return _ui_krn_get_nursery(_ui_krn_get_parent(c), c, nursery);
  if (g_list_super_get_nursery != nullptr) return g_list_super_get_nursery(c, child, nursery);
  *nursery = DB_HANDLE_ERROR;
  return 0;
}

void list_create_scroll_bars(DBHandle c, bool refresh) {
  bool horizontal = false, vertical = false;
  _ui_comp_scroll_bar_sides(c, &horizontal, &vertical);
  for (const bool v : {false, true}) {
    if (!(v ? vertical : horizontal)) continue;
    DBHandle bar = scroll_bar(c, v);
    const bool fresh = bar == DB_HANDLE_ERROR;
    if (fresh) bar = make_scroll_bar(c, v);
    if (fresh || refresh) take_thickness(c, bar, v, refresh && !fresh);
  }
}

void list_show_scroll_bars(DBHandle c, bool horizontal, bool vertical) {
  for (const bool v : {false, true}) {
    const DBHandle bar = scroll_bar(c, v);
    if (bar != DB_HANDLE_ERROR)
      put_if_changed(bar, UI_visible_Attr, (v ? vertical : horizontal) ? 1 : 0);
  }
  list_sync_scroll_bars(c);
}

ListContent list_content(DBHandle c) {
  ListContent r;
  r.x = get(c, UI_left_decor_dim_Attr);
  r.y = get(c, UI_top_decor_dim_Attr);
  r.w = get(c, UI_width_Attr) - r.x - get(c, UI_right_decor_dim_Attr);
  r.h = get(c, UI_height_Attr) - r.y - get(c, UI_bottom_decor_dim_Attr);
  const int position = _ui_comp_scroll_bar_sides(c, nullptr, nullptr);
  if (bar_shown(scroll_bar(c, true))) {
    const int vw = get(c, UI_vert_scroll_width_Attr);
    r.w -= vw;
    if ((position - 1) % 3 == 0) r.x += vw;
  }
  if (bar_shown(scroll_bar(c, false))) {
    const int hh = get(c, UI_horz_scroll_height_Attr);
    r.h -= hh;
    if ((position - 1) / 3 == 0) r.y += hh;
  }
  return r;
}

void list_sync_scroll_bars(DBHandle c) {
  const int w = get(c, UI_width_Attr), h = get(c, UI_height_Attr);
  if (w <= 0 || h <= 0) return;
  const int position = _ui_comp_scroll_bar_sides(c, nullptr, nullptr);
  const DBHandle hbar = scroll_bar(c, false), vbar = scroll_bar(c, true);
  const bool show_h = bar_shown(hbar), show_v = bar_shown(vbar);
  // In the parent's coordinates, as the List's own window.
  const int left = get(c, UI_x_Attr) + get(c, UI_left_decor_dim_Attr);
  const int top = get(c, UI_y_Attr) + get(c, UI_top_decor_dim_Attr);
  // The area inside the frame: the List's place in its parent is no part
  // of its size.
  const int area_w = w - get(c, UI_left_decor_dim_Attr) - get(c, UI_right_decor_dim_Attr);
  const int area_h = h - get(c, UI_top_decor_dim_Attr) - get(c, UI_bottom_decor_dim_Attr);
  const int vw = show_v ? get(c, UI_vert_scroll_width_Attr) : 0;
  const int hh = show_h ? get(c, UI_horz_scroll_height_Attr) : 0;
  // Keypad columns and rows: the first column is the left side, the first
  // row the top.
  const bool bar_left = (position - 1) % 3 == 0, bar_top = (position - 1) / 3 == 0;
  const bool realized = _ui_krn_is_realized(c) == 1;
  for (const bool v : {false, true}) {
    const DBHandle bar = v ? vbar : hbar;
    if (!bar_shown(bar)) continue;
    const int pos = get(c, v ? kVScrollPos : kHScrollPos);
    const int max = get(c, v ? kVScrollMax : kHScrollMax);
    const int page = std::max(v ? get(c, kVScrollSize) : area_w - vw - 2 * get(c, kInnerShadow), 1);
    // Positions 0 .. max with a thumb of one page. A vertical bar counts
    // from its bottom: it runs down from the whole range and its value is
    // the position plus the page.
    put_if_changed(bar, UI_sensitive_Attr, max > 0 ? 1 : 0);
    put_if_changed(bar, UI_min_integer_Attr, v ? max + page : 0);
    put_if_changed(bar, UI_max_integer_Attr, v ? 0 : max + page);
    put_if_changed(bar, UI_intervals_Attr, max + page);
    put_if_changed(bar, UI_page_intervals_Attr, page);
    put_if_changed(bar, UI_integer_Attr, v ? pos + page : pos);
    if (realized && _ui_krn_is_realized(bar) != 1) _ui_krn_create_instance(bar);
    if (realized && !list_has_windows()) list_view_under_scroll_bars(c);
    if (v)
      _ui_krn_resize(bar, bar_left ? left : left + area_w - vw, top + (bar_top ? hh : 0), vw,
                     area_h - hh);
    else
      _ui_krn_resize(bar, left + (bar_left ? vw : 0), bar_top ? top : top + area_h - hh,
                     area_w - vw, hh);
  }
}

int list_mousewheel(DBHandle c, int /*x*/, int /*y*/, int key, int lines) {
  const int id = (key >> 16) & 0xFF;
  const bool sideways = id == kLeft || id == kRight || get(c, kVScrollMax) == 0;
  const int max = get(c, sideways ? kHScrollMax : kVScrollMax);
  if (max == 0) return 0;
  const bool back = id == kUp || id == kLeft;
  const int pos_attr = sideways ? kHScrollPos : kVScrollPos;
  // A row a line, or a character sideways; with group headings rows count
  // in pixels.
  int unit = 1;
  if (sideways)
    unit = std::max(list_char_width(c), 1);
  else if (get(c, kGroupHeight) > 0 && Ints(c, kGroupItemIndices).n > 0)
    unit = std::max(get(c, kCellHeight), 1);
  const int step = std::max(lines, 1) * unit;
  const int want = std::clamp(get(c, pos_attr) + (back ? -step : step), 0, max);
  if (want != get(c, pos_attr)) {
    put(c, pos_attr, want);
    list_sync_scroll_bars(c);
    list_repaint(c);
  }
  return 1;
}

}  // namespace lst
