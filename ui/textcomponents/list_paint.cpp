// Painting a List: the frame, the body's background, the rows with their
// colours (item colours, the alternate colour of odd items, the selection)
// and labels laid out at the column stops, the group headings and the
// header with its column labels.
#include <algorithm>
#include <vector>

#include "list_internal.h"
#include "uikernel/attr_ids.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/graphics.h"
#include "uistyles/richtext.h"
#include "uistyles/styles.h"

namespace lst {

namespace {

// Style parts and states the paint uses.
constexpr int kNormal = 0, kFocused = 3, kDisabled = 4, kSelectedNotFocus = 2, kSelected = 6;
// Colours of a solid selection, of insensitive text.
constexpr int kSelectionBackground = 26, kSelectionText = 27, kInsensitiveText = 23;

bool shown(int colour) { return colour != -1 && colour != 255; }

void fill(ui_gc_t* gc, int colour, int x, int y, int width, int height) {
  if (!shown(colour) || width <= 0 || height <= 0) return;
  _ui_gr_set_foreground(gc, colour);
  _ui_gr_fill_rectangle(gc, 0, x, y, width, height);
}

void draw_text(DBHandle c, ui_gc_t* gc, const char16_t* text, int part, int colour, int x, int y,
               int width, int height, const std::vector<int>& stops) {
  if (text == nullptr || *text == 0) return;
  ui_text_info_t info{};
  info.style = get(c, UI_style_id_Attr);
  info.style_part = -1;
  info.color_switch = -1;
  if (shown(colour)) _ui_gr_set_foreground(gc, colour);
  const ui_rect_t box{x, y, width, height};
  const POINT origin{x, y};
  const DBHandle font = _ui_style_get_font(get(c, UI_style_id_Attr), part,
                                           static_cast<DBHandle>(get(c, UI_font_Attr)));
  _ui_rich_text_draw_tabbed(text, &info, 0, static_cast<int>(stops.size()),
                            stops.empty() ? nullptr : stops.data(), 0, font, origin, 0, 0, &box,
                            gc);
}

// The header: a cell of the header part per column, the first one over the
// check boxes and images too, the last one to the right edge, each with its
// column label.
void paint_header(DBHandle c, ui_gc_t* gc, const int* area, bool sensitive) {
  const int style = get(c, UI_style_id_Attr);
  const Array<char16_t* const> labels(c, kColumnLabels);
  std::vector<int> stops = ints(c, kColumnStops);
  if (!stops.empty() && stops.back() < 0) stops.pop_back();
  const int start = area[0] + get(c, kCheckWidth) + get(c, kImageWidth);
  const int columns = std::max(labels.n, 1);
  const int state = sensitive ? kNormal : kDisabled;
  int m[4] = {};
  _ui_style_get_margins(style, kHeaderPart, m);
  for (int k = 0; k < columns; ++k) {
    const int left = k == 0 ? area[0] : start + stops[static_cast<size_t>(k - 1)];
    const int right = k + 1 < columns && static_cast<size_t>(k) < stops.size()
                          ? start + stops[static_cast<size_t>(k)]
                          : area[0] + area[2];
    if (right <= left) continue;
    const int cell[4] = {left, area[1], right - left, area[3]};
    _ui_style_draw_part(gc, style, kHeaderPart, state, cell, nullptr, nullptr);
    draw_text(c, gc, k < labels.n ? labels[k] : nullptr, kHeaderPart,
              _ui_style_get_text_color(style, kHeaderPart, state), left + m[0], area[1] + m[1],
              right - left - m[0] - m[2], area[3] - m[1] - m[3], {});
    if (static_cast<size_t>(k) >= stops.size()) break;
  }
}

}  // namespace

void list_paint(DBHandle c, const int* rect, void* graphics) {
  auto* gc = static_cast<ui_gc_t*>(graphics);
  const int style = get(c, UI_style_id_Attr);
  const bool sensitive = get(c, UI_sensitive_Attr) != 0;
  const int background = get(c, UI_background_color_Attr);
  fill(gc, background, rect[0], rect[1], rect[2], rect[3]);
  const int left = get(c, UI_left_decor_dim_Attr), top = get(c, UI_top_decor_dim_Attr);
  const int right = get(c, UI_right_decor_dim_Attr), bottom = get(c, UI_bottom_decor_dim_Attr);
  if (left + top + right + bottom > 0) {
    const int frame[4] = {rect[0], rect[1], rect[2], rect[3]};
    _ui_style_draw_part(gc, style, kFramePart, sensitive ? kNormal : kDisabled, frame, nullptr,
                        nullptr);
  }
  const int header = get(c, kHeaderHeight);
  const int x0 = rect[0] + left + get(c, kInnerShadow);
  const int y0 = rect[1] + top + header + get(c, kInnerShadow);
  const int width = rect[2] - left - right - 2 * get(c, kInnerShadow);
  if (header > 0) {
    const int strip[4] = {x0, y0 - header, width, header};
    paint_header(c, gc, strip, sensitive);
  }
  const int bottom_y = rect[1] + rect[3] - bottom;
  const int cell_h = std::max(get(c, kCellHeight), 1);
  const int group_h = get(c, kGroupHeight);
  const int foreground = get(c, UI_foreground_color_Attr);
  const int alternate = get(c, UI_alternate_color_Attr);
  const bool solid = get(c, UI_highlight_style_Attr) == 1;
  const int selected_state = get(c, UI_selection_visible_Attr) != 0 ? kSelected : kSelectedNotFocus;
  const Ints fg(c, UI_item_foreground_colors_Attr), bg(c, UI_item_background_colors_Attr);
  const Ints selected(c, UI_selected_items_Attr), starts(c, kGroupItemIndices);
  const Ints states(c, UI_group_states_Attr);
  const Array<char16_t*const> labels(c, UI_labels_Attr), group_labels(c, UI_group_labels_Attr);
  std::vector<int> stops = ints(c, kColumnStops);
  if (!stops.empty() && stops.back() < 0) stops.pop_back();
  for (int& s : stops) s += x0 + get(c, kCheckWidth) + get(c, kImageWidth);
  const int n = item_count(c);
  const bool headings = group_h > 0 && starts.n > 0;
  // The rows from the top: items before the first group, then each group.
  int y = y0 - get(c, kVScrollPos) * (headings ? 1 : cell_h);
  const auto row = [&](int i) {
    if (y + cell_h > y0 && y < bottom_y) {
      const bool is_selected = std::binary_search(selected.at, selected.at + selected.n, i);
      int row_colour = i < bg.n && shown(bg[i]) ? bg[i] : (i % 2 == 1 ? alternate : -1);
      if (shown(row_colour) && row_colour != background) fill(gc, row_colour, x0, y, width, cell_h);
      int text = i < fg.n && shown(fg[i]) ? fg[i] : foreground;
      const bool available = sensitive && list_item_selectable(c, i);
      if (!available) text = kInsensitiveText;
      if (is_selected && available) {
        if (solid) {
          fill(gc, kSelectionBackground, x0, y, width, cell_h);
          text = kSelectionText;
        } else {
          const int area[4] = {x0, y, width, cell_h};
          _ui_style_draw_part(gc, style, kItemPart, selected_state, area, nullptr, nullptr);
          const int themed = _ui_style_get_text_color(style, kItemPart, selected_state);
          if (shown(themed)) text = themed;
        }
      } else if (i == get(c, UI_focus_item_Attr) && get(c, kGroupMenuShown) != 0) {
        const int area[4] = {x0, y, width, cell_h};
        _ui_style_draw_part(gc, style, kItemPart, kFocused, area, nullptr, nullptr);
      }
      int m[4] = {};
      _ui_style_get_margins(style, kItemPart, m);
      const int tx = x0 + get(c, kCheckWidth) + get(c, kImageWidth) + m[0];
      draw_text(c, gc, i < labels.n ? labels[i] : nullptr, kItemPart, text, tx, y + m[1],
                width - (tx - x0), cell_h - m[1] - m[3], stops);
    }
    y += cell_h;
  };
  const int ungrouped = headings ? std::min(starts[0], n) : n;
  for (int i = 0; i < ungrouped && y < bottom_y; ++i) row(i);
  if (!headings) return;
  for (int g = 0; g < starts.n && y < bottom_y; ++g) {
    const bool expanded = g >= states.n || states[g] != 0;
    const int end = g + 1 < starts.n ? std::min(starts[g + 1], n) : n;
    bool holds_selection = false;
    for (int i = std::max(starts[g], 0); i < end; ++i)
      holds_selection =
          holds_selection || std::binary_search(selected.at, selected.at + selected.n, i);
    if (y + group_h > y0) {
      const int part = expanded ? kExpandedPart : kCollapsedPart;
      const int state = !sensitive || !list_group_sensitive(c, g) ? kDisabled
                        : !expanded && holds_selection            ? kSelected
                                                                  : kNormal;
      const int area[4] = {x0, y, width, group_h};
      _ui_style_draw_part(gc, style, part, state, area, nullptr, nullptr);
      int m[4] = {};
      _ui_style_get_margins(style, part, m);
      draw_text(c, gc, g < group_labels.n ? group_labels[g] : nullptr, part,
                _ui_style_get_text_color(style, part, state), x0 + m[0], y + m[1],
                width - m[0] - m[2], group_h - m[1] - m[3], {});
    }
    y += group_h;
    if (!expanded) continue;
    for (int i = std::max(starts[g], 0); i < end && y < bottom_y; ++i) row(i);
  }
}

}  // namespace lst
