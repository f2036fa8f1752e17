// The TextArea's rectangles: the text and the two scroll bars inside the
// frame, the scroll ranges they give, the sizes the TextArea asks for, its
// ScrollBar sub-components, and the answers to the input method about a
// range of characters.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "rtlcore/memmgr.h"
#include "textarea_internal.h"
#include "uikernel/action_list.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/manage.h"
#include "uikernel/relations.h"
#include "uiplatform/fonts.h"
#include "uiresources/instances.h"
#include "uikernel/styles_upcalls.h"
#include "uistyles/styles.h"
#include "uitextcomponents/scrollbar_sides.h"
#include "uitextcomponents/textarea.h"

using namespace ta;

namespace {

// The frame's style parts by the bars it holds.
constexpr int kFramePlain = 85, kFrameHorz = 86, kFrameVert = 87, kFrameBoth = 88;

// The magnitude of _Gap, 0 for none.
int gap_of(DBHandle c) {
  const int g = std::abs(get(c, kGap));
  return g == 65535 ? 0 : g;
}

// The room the border and the spacings take on both sides.
int side_x(DBHandle c) { return 2 * (get(c, kListInnerShadow) + get(c, kHorzSpacing)); }
int side_y(DBHandle c) { return 2 * (get(c, kListInnerShadow) + get(c, kVertSpacing)); }

bool bar_shown(DBHandle bar) {
  return bar != DB_HANDLE_ERROR && _ui_attr_retrieve_int(bar, UI_visible_Attr) != 0;
}

// The bar's Update turns into the event core's scroll codes.
void bar_moved(void* data, void* data2) {
  textarea_scroll_bar_cb(static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data)),
                         static_cast<int>(reinterpret_cast<intptr_t>(data2)));
}

DBHandle make_bar(DBHandle c, bool vertical) {
  // One line step is a single row for the vertical bar but a character's width for the horizontal
  // one, whose scroll position is in pixels. The floor of 1 keeps the step from being 0.
  const int line = vertical ? 1 : std::max(textarea_char_width(c), 1);
  const char* cursor = _ui_krn_get_cursor(_ui_krn_get_parent(c));
  // The list is attribute and value pairs ended by a 0 attribute. The cursor pair must stay last:
  // without a cursor its attribute is 0 and ends the list there. The vertical bar's minimum and
  // maximum are swapped so that its values run the other way from the horizontal bar's.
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
                      line,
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
                      cursor != nullptr ? UI_cursor_Attr : 0,
                      reinterpret_cast<intptr_t>(cursor),
                      0};
  ui_arg_cursor args(words);
  const DBHandle bar = _ui_krn_create_sub_component(
      c, vertical ? ".TextAreaVertScroll" : ".TextAreaHorzScroll", UI_ScrollBar_Class,
      UI_NO_KEYCLASS, vertical ? kVertBar : kHorzBar, &args);
  if (bar == DB_HANDLE_ERROR) return bar;
  // A bar made before the TextArea is realized gets no instance here.
  if (_ui_krn_is_realized(c) == 1) _ui_krn_create_instance(bar);
  _ui_krn_manage(bar);
  const intptr_t code = vertical ? kEventVertScroll : kEventHorzScroll;
  _ui_krn_set_action_callback(bar, kActionUpdate, bar_moved,
                              reinterpret_cast<void*>(static_cast<uintptr_t>(c)),
                              reinterpret_cast<void*>(code));
  return bar;
}

}  // namespace

int ta::textarea_char_width(DBHandle c) {
  const auto font = static_cast<DBHandle>(get(c, UI_font_Attr));
  return _ui_font_char_width(_ui_style_get_font(get(c, UI_style_id_Attr), kContentPart, font));
}

// Looked up anew on each call, so no handle is kept that could go stale. The callers test the
// result against DB_HANDLE_ERROR for a bar that does not exist.
DBHandle ta::scroll_bar(DBHandle c, bool vertical) {
  return _ui_krn_get_sub_component(c, vertical ? kVertBar : kHorzBar);
}

// Only the width and height of outer are used; the rectangles are relative to the frame's corner.
// It also stores the visible row count, which textarea_update_scroll_ranges reads back. Negative
// sizes return -1 with nothing written.
int textarea_layout(DBHandle c, const int* outer, int* text, int* hbar, int* vbar) {
  if (outer[2] < 0 || outer[3] < 0) return -1;
  const int left = get(c, UI_left_decor_dim_Attr), top = get(c, UI_top_decor_dim_Attr);
  int t[4] = {left, top, outer[2] - left - get(c, UI_right_decor_dim_Attr),
              outer[3] - top - get(c, UI_bottom_decor_dim_Attr)};
  int h[4] = {left, top, 0, 0}, v[4] = {left, top, 0, 0};
  bool want_h = false, want_v = false;
  const int p = _ui_comp_scroll_bar_sides(c, &want_h, &want_v);
  const int hh = get(c, UI_horz_scroll_height_Attr), vw = get(c, UI_vert_scroll_width_Attr);
  if (get(c, UI_scroll_bars_when_needed_Attr) == 0) {
    if (want_h) h[3] = hh;
    if (want_v) v[2] = vw;
  } else {
    // A bar only where the text does not fit; the vertical one narrows the
    // text, which may then call for the horizontal one.
    const int max_w = get(c, UI_max_width_Attr), max_h = get(c, UI_max_height_Attr);
    // With a width of 100, side room of 4 and text 90 wide, 96 is enough and no horizontal bar is
    // set here. If the vertical bar then takes 16, only 80 is left and the third test adds the
    // horizontal one. The second test already allows for a horizontal bar set by the first.
    if (want_h && t[2] - side_x(c) < max_w) h[3] = hh;
    if (want_v && t[3] - h[3] - side_y(c) < max_h) v[2] = vw;
    if (want_h && h[3] == 0 && t[2] - v[2] - side_x(c) < max_w) h[3] = hh;
  }
  t[2] -= v[2];
  t[3] -= h[3];
  // The sides number a grid of three by three, row by row: 1, 4 and 7 put the vertical bar on the
  // left, and 1 to 3 put the horizontal one on top. For 7, 6 % 3 is 0 and 6 / 3 is 2, so left and
  // bottom.
  const bool bar_left = (p - 1) % 3 == 0, bar_top = (p - 1) / 3 == 0;
  if (bar_left) t[0] += v[2];
  if (bar_top) t[1] += h[3];
  // The text must have its final place and size by now, as the bars are set against its edges.
  // Each bar is as long as the text, so the corner between two bars belongs to neither.
  if (!bar_left) v[0] = t[0] + t[2];
  if (!bar_top) h[1] = t[1] + t[3];
  h[0] = t[0];
  h[2] = h[3] > 0 ? t[2] : 0;
  v[1] = t[1];
  v[3] = v[2] > 0 ? t[3] : 0;
  // The floor of 1 guards the division against a line height of 0. A text height of 100 with side
  // room of 4, no gap and lines of 15 holds 96 / 15 = 6 whole rows; a cut-off row does not count.
  const int lh = std::max(get(c, UI_list_item_height_Attr), 1);
  const int visible = std::max((t[3] - side_y(c) - gap_of(c)) / lh, 0);
  put(c, UI_visible_lines_Attr, visible);
  std::copy(t, t + 4, text);
  if (hbar != nullptr) std::copy(h, h + 4, hbar);
  if (vbar != nullptr) std::copy(v, v + 4, vbar);
  return visible;
}

void textarea_inner_rect(DBHandle c, const int* text, int* inner) {
  const int bx = get(c, kListInnerShadow) + get(c, kHorzSpacing);
  const int by = get(c, kListInnerShadow) + get(c, kVertSpacing);
  inner[0] = text[0] + bx;
  inner[1] = text[1] + by;
  inner[2] = text[2] - 2 * bx;
  inner[3] = text[3] - 2 * by;
}

// Left and top position hold the visible width and row count, while right and bottom position hold
// the furthest scroll. Text 300 wide in a view of 200 gives 200 and 100. The old values have to be
// read before the new ones are stored, because the gravity needs them.
int textarea_update_scroll_ranges(DBHandle c) {
  const int width = get(c, UI_width_Attr), height = get(c, UI_height_Attr);
  if (width < 0 || height < 0) return 0;
  const int outer[4] = {get(c, UI_x_Attr), get(c, UI_y_Attr), width, height};
  int text[4] = {}, inner[4] = {};
  // This call also refreshes the visible row count read below, so it has to come first.
  textarea_layout(c, outer, text, nullptr, nullptr);
  textarea_inner_rect(c, text, inner);
  const int w = inner[2];
  const int gravity = get(c, UI_gravity_Attr);
  const int old_left = get(c, UI_left_pos_Attr), old_h = get(c, UI_horz_scroll_Attr);
  const int a = std::max(get(c, UI_max_width_Attr) - w, 0);
  // Gravity 3 and 9 keep the right edge in place: a view of 200 scrolled by 40 ends at 240, so
  // when it shrinks to 150 the scroll becomes 90. Gravity 7 and 9 do the same below for the last
  // visible row.
  const int h = gravity == 3 || gravity == 9 ? old_left + old_h - w : old_h;
  const int visible = get(c, UI_visible_lines_Attr);
  const int e = std::max(Lines(c).n - visible, 0);
  const int old_v = get(c, UI_vert_scroll_Attr);
  const int v = gravity == 7 || gravity == 9 ? get(c, UI_top_pos_Attr) + old_v - visible : old_v;
  put(c, UI_right_pos_Attr, a);
  put(c, UI_horz_scroll_Attr, std::clamp(h, 0, a));
  put(c, UI_left_pos_Attr, w);
  put(c, UI_bottom_pos_Attr, e);
  put(c, UI_vert_scroll_Attr, std::clamp(v, 0, e));
  put(c, UI_top_pos_Attr, visible);
  // A stored width of 0 means no usable width had been recorded before, so the caret is brought
  // into view now that there are ranges to scroll in.
  if (old_left == 0) textarea_show_caret(c, nullptr, 0);
  return 0;
}

int textarea_compute_size(DBHandle c, int* size, int* minimum) {
  const int rows = std::max(get(c, UI_rows_Attr), get(c, UI_min_rows_Attr));
  const int columns = std::max(get(c, UI_columns_Attr), get(c, UI_min_columns_Attr));
  const int cw = textarea_char_width(c), lh = get(c, UI_list_item_height_Attr);
  int hh = 0, vw = 0;
  // Bars that come only when needed add nothing to the size asked for; textarea_layout takes their
  // room out of the text instead.
  if (get(c, UI_scroll_bars_when_needed_Attr) == 0) {
    bool want_h = false, want_v = false;
    _ui_comp_scroll_bar_sides(c, &want_h, &want_v);
    if (want_h) hh = get(c, UI_horz_scroll_height_Attr);
    if (want_v) vw = get(c, UI_vert_scroll_width_Attr);
  }
  int content_w = cw * columns, content_h = lh * rows;
  if (get(c, UI_size_by_contents_Attr) != 0) {
    content_w = get(c, UI_max_width_Attr);
    // The cap applies to the width alone, and a maximum below 1 means no cap. The content's height
    // is taken whole.
    if (get(c, UI_max_columns_Attr) >= 1)
      content_w = std::min(content_w, cw * get(c, UI_max_columns_Attr));
    content_h = get(c, UI_max_height_Attr);
  }
  const int add_w =
      side_x(c) + vw + get(c, UI_left_decor_dim_Attr) + get(c, UI_right_decor_dim_Attr);
  const int add_h = side_y(c) + hh + gap_of(c) + get(c, UI_top_decor_dim_Attr) +
                    get(c, UI_bottom_decor_dim_Attr);
  // Decoration, bars and spacing count in the minimum too: 10 columns of 8 with 20 of extras ask
  // for 100. The size is then raised to at least that.
  minimum[0] = cw * get(c, UI_min_columns_Attr) + add_w;
  minimum[1] = lh * get(c, UI_min_rows_Attr) + add_h;
  size[0] = std::max(content_w + add_w, minimum[0]);
  size[1] = std::max(content_h + add_h, minimum[1]);
  return 0;
}

// Creates the bars the chosen sides call for and records their thickness, which textarea_layout
// and textarea_compute_size rely on. A bar that cannot be created is passed over without stopping
// the other one.
int textarea_make_scroll_bars(DBHandle c, int remanage) {
  bool want_h = false, want_v = false;
  _ui_comp_scroll_bar_sides(c, &want_h, &want_v);
  for (const bool vertical : {false, true}) {
    if (!(vertical ? want_v : want_h)) continue;
    DBHandle bar = scroll_bar(c, vertical);
    const int size_attr = vertical ? UI_width_Attr : UI_height_Attr;
    const int init_attr = vertical ? UI_init_width_Attr : UI_init_height_Attr;
    if (bar == DB_HANDLE_ERROR) {
      bar = make_bar(c, vertical);
      if (bar == DB_HANDLE_ERROR) continue;
    } else if (remanage == 0 || _ui_attr_retrieve_int(bar, init_attr) >= 1) {
      continue;
    } else {
      _ui_krn_manage(bar);
    }
    // Read after the bar has been managed, in both the new and the repeated case, so that the
    // thickness is the one it has then.
    put(c, vertical ? UI_vert_scroll_width_Attr : UI_horz_scroll_height_Attr,
        _ui_attr_retrieve_int(bar, size_attr));
  }
  return 0;
}

namespace {

// Clamps a range to the text and gives its ends as rows and columns.
void clamp_range(DBHandle c, int* start, int* end, int* r0, int* c0, int* r1, int* c1) {
  const int length = get(c, kValueLength);
  *start = std::clamp(*start, 0, length);
  *end = std::clamp(*end, 0, length);
  textarea_offset_to_row_column(c, *start, r0, c0);
  textarea_offset_to_row_column(c, *end, r1, c1);
}

}  // namespace

// Answers for the first row only. If the range goes on to further rows, the rectangle stops at the
// end of this row and end_out tells how far it got: from column 3 of a row of 10, it is start + 7.
int textarea_range_rect(DBHandle c, int start, int end, int* rect, int* start_out, int* end_out) {
  int r0 = 0, c0 = 0, r1 = 0, c1 = 0;
  clamp_range(c, &start, &end, &r0, &c0, &r1, &c1);
  const Lines lines(c);
  // The test against lines.n covers a text without rows, where the end column falls back to the
  // start column and the width is 0.
  const int end_column = r0 == r1 ? c1 : (r0 < lines.n ? lines.length[r0] : c0);
  if (start_out != nullptr) *start_out = start;
  if (end_out != nullptr) *end_out = start + end_column - c0;
  const int x0 = textarea_x_of_column(c, r0, c0), x1 = textarea_x_of_column(c, r0, end_column);
  const int width = x1 - x0;
  const int bx = get(c, kListInnerShadow) + get(c, kHorzSpacing);
  // In reading order 1 the position is counted back from the visible width stored by
  // textarea_update_scroll_ranges, so the scroll is added there and subtracted otherwise.
  rect[0] = get(c, UI_reading_order_Attr) == 1
                ? get(c, UI_left_pos_Attr) + get(c, UI_horz_scroll_Attr) - x0 - width - bx
                : x0 + bx - get(c, UI_horz_scroll_Attr);
  const int lh = get(c, UI_list_item_height_Attr);
  // Counted from the first visible row: row 7 with a scroll of 5 and lines of 16 lies 32 below the
  // borders. Rows scrolled off the top give negative values.
  rect[1] = get(c, kListInnerShadow) + (r0 - get(c, UI_vert_scroll_Attr)) * lh +
            get(c, kVertSpacing);
  rect[2] = width;
  rect[3] = lh;
  return 0;
}

// Unlike textarea_range_rect this covers the whole range over all its rows, so the end reported is
// the clamped end itself. Any of the three outputs may be null.
int textarea_range_text(DBHandle c, int start, int end, WCHAR** text, int* start_out,
                        int* end_out) {
  int r0 = 0, c0 = 0, r1 = 0, c1 = 0;
  clamp_range(c, &start, &end, &r0, &c0, &r1, &c1);
  if (start_out != nullptr) *start_out = start;
  if (end_out != nullptr) *end_out = end;
  if (text != nullptr) *text = textarea_get_range_text(c, r0, c0, r1, c1, 0);
  return 0;
}

// The margins come from the plain frame part whichever bars are shown, so showing or hiding a bar
// does not alter them. Without decoration four zeros are stored, which textarea_frame_part takes
// as no frame.
void textarea_decoration_margins(DBHandle c) {
  int m[4] = {};
  if (get(c, UI_decorated_Attr) != 0) _ui_style_get_margins(get(c, UI_style_id_Attr), kFramePlain, m);
  put(c, UI_left_decor_dim_Attr, m[0]);
  put(c, UI_top_decor_dim_Attr, m[1]);
  put(c, UI_right_decor_dim_Attr, m[2]);
  put(c, UI_bottom_decor_dim_Attr, m[3]);
}

int textarea_frame_part(DBHandle c) {
  if (get(c, UI_left_decor_dim_Attr) == 0 && get(c, UI_top_decor_dim_Attr) == 0 &&
      get(c, UI_right_decor_dim_Attr) == 0 && get(c, UI_bottom_decor_dim_Attr) == 0)
    return -1;
  // Only sides 6, 8 and 9 have frame parts that allow for bars: 6 looks at the vertical bar alone,
  // 8 at the horizontal one, 9 at both. The bars' visible state decides, not whether they exist,
  // so a hidden bar gives the same part as none.
  const int p = _ui_comp_scroll_bar_sides(c, nullptr, nullptr);
  const bool h = bar_shown(scroll_bar(c, false)), v = bar_shown(scroll_bar(c, true));
  if (p == 6) return v ? kFrameVert : kFramePlain;
  if (p == 8) return h ? kFrameHorz : kFramePlain;
  if (p == 9) return h && v ? kFrameBoth : h ? kFrameHorz : v ? kFrameVert : kFramePlain;
  return kFramePlain;
}
