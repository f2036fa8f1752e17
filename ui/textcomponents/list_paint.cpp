// Painting a List: the frame, the body's background, the rows with their
// colours (item colours, the alternate colour of odd items, the selection),
// check boxes, images and labels laid out at the column stops, the focus
// rectangle, the group headings (one kept at the top when asked), the
// Label of an empty List and the header with its check-all box, column
// labels and sort arrows.
#include <algorithm>
#include <vector>

#include "list_internal.h"
#include "uikernel/attr_ids.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/graphics.h"
#include "uiplatform/services.h"
#include "uicomponents/display_flags.h"
#include "uicomponents/layout.h"
#include "uikernel/relations.h"
#include "uistyles/image_draw.h"
#include "uistyles/images.h"
#include "uistyles/richtext.h"
#include "uistyles/styles.h"

namespace lst {

namespace {

// Style parts and states the paint uses.
constexpr int kNormal = 0, kHot = 1, kPressed = 2, kFocused = 3, kDisabled = 4, kHotSelected = 5,
              kSelectedNotFocus = 2, kSelected = 6;
// Colours of a solid selection, of insensitive text.
constexpr int kSelectionBackground = 26, kSelectionText = 27, kInsensitiveText = 23;
// The window colour behind a heading drawn apart; the heading's opacity
// when it stays at the top.
constexpr int kWindowColour = 20, kStickyAlpha = 128;
// Header cells of a column sorted up and down (their arrows follow each).
constexpr int kSortUpPart = 38, kSortDownPart = 40;

bool shown(int colour) { return colour != -1 && colour != 255; }

// A named image centred in a box, embossed when it stands for something
// that cannot be used now.
void draw_image(ui_gc_t* gc, const char* name, int x, int y, int width, int height, bool disabled) {
  if (name == nullptr || *name == 0) return;
  ui_image_ref_t ref = _ui_image_ref(name);
  if (_ui_image_resolve(&ref) != 0) return;
  ref.x = x + (width - ref.width) / 2;
  ref.y = y + (height - ref.height) / 2;
  ref.gc = gc;
  _ui_image_draw(&ref, disabled ? UI_DRAW_EMBOSS : 0);
}

// The check image of a state: unchecked, checked, mixed.
const char* check_image(DBHandle c, int state) {
  const int attribute = state == 1   ? UI_selected_image_Attr
                        : state == 2 ? UI_dont_care_image_Attr
                                     : UI_unselected_image_Attr;
  return static_cast<const char*>(_ui_attr_retrieve_ptr(c, attribute));
}

// Whether the focus cues show: the device asks for them and the List is
// not inside a popup.
bool focus_cues(DBHandle c) {
  return _ui_comp_display_bits23_clear(c) == 0 && _ui_krn_in_popup(c) == 0;
}

void focus_rect(ui_gc_t* gc, int x, int y, int width, int height) {
  const ui_rect_t r{x, y, width, height};
  _ui_gr_draw_focus_rect(gc, &r);
}

void fill(ui_gc_t* gc, int colour, int x, int y, int width, int height) {
  if (!shown(colour) || width <= 0 || height <= 0) return;
  _ui_gr_set_foreground(gc, colour);
  _ui_gr_fill_rectangle(gc, 0, x, y, width, height);
}

// How a label is read: a symbol named between the token marks (for
// "<open> /" the SymbolImages image of "open") shows as its image.
ui_text_info_t text_info(DBHandle c) {
  ui_token_info tokens{};
  _ui_comp_get_token_info(c, &tokens);
  ui_text_info_t info{};
  info.token_start = static_cast<WCHAR>(tokens.start);
  info.token_end = static_cast<WCHAR>(tokens.end);
  info.symbol_count = tokens.count;
  info.symbol_names = tokens.names;
  info.symbol_images = tokens.images;
  info.style = get(c, UI_style_id_Attr);
  info.style_part = -1;
  info.color_switch = -1;
  return info;
}

void draw_text(DBHandle c, ui_gc_t* gc, const char16_t* text, int part, int colour, int x, int y,
               int width, int height, const std::vector<int>& stops) {
  if (text == nullptr || *text == 0) return;
  ui_text_info_t info = text_info(c);
  if (shown(colour)) _ui_gr_set_foreground(gc, colour);
  const ui_rect_t box{x, y, width, height};
  const POINT origin{x, y};
  const DBHandle font = _ui_style_get_font(get(c, UI_style_id_Attr), part,
                                           static_cast<DBHandle>(get(c, UI_font_Attr)));
  _ui_rich_text_draw_tabbed(text, &info, list_text_flags(c), static_cast<int>(stops.size()),
                            stops.empty() ? nullptr : stops.data(), 0, font, origin, 0, 0, &box,
                            gc);
}

// The width of a label drawn at x with the column stops.
int label_width(DBHandle c, const char16_t* text, const std::vector<int>& stops, int x) {
  ui_text_info_t info = text_info(c);
  std::vector<int> from_x(stops);
  for (int& s : from_x) s -= x;
  const DBHandle font = _ui_style_get_font(get(c, UI_style_id_Attr), kItemPart,
                                           static_cast<DBHandle>(get(c, UI_font_Attr)));
  SIZE size{};
  if (_ui_rich_text_extent_tabbed(text, &info, list_text_flags(c), static_cast<int>(from_x.size()),
                                  from_x.empty() ? nullptr : from_x.data(), 0, font, &size) != 0)
    return 0;
  return std::max(static_cast<int>(size.cx), 0);
}

// A List without items or groups shows its Label centred, one character
// below the top (centred both ways when there is no room for that); an
// empty Label on a focused List leaves a focus rectangle on the first cell.
void paint_empty(DBHandle c, ui_gc_t* gc, int x, int y, int width, int height, bool sensitive,
                 bool focused) {
  const auto* label = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(c, UI_label_Attr));
  if (label == nullptr || *label == 0) {
    if (focused && focus_cues(c)) focus_rect(gc, x, y, width, std::max(get(c, kCellHeight), 1));
    return;
  }
  const int style = get(c, UI_style_id_Attr);
  const DBHandle font =
      _ui_style_get_font(style, kItemPart, static_cast<DBHandle>(get(c, UI_font_Attr)));
  ui_text_info_t info = text_info(c);
  SIZE size{};
  _ui_rich_text_extent_tabbed(label, &info, 0, 0, nullptr, 0, font, &size);
  const int char_w = list_char_width(c);
  const int top = height < char_w + size.cy ? y + (height - size.cy) / 2 : y + char_w;
  const int left = x + (width - size.cx) / 2;
  const int colour = sensitive ? get(c, UI_foreground_color_Attr) : kInsensitiveText;
  draw_text(c, gc, label, kItemPart, colour, left, top, size.cx, size.cy, {});
}

// A group's heading band: the heading part in the group's state, its
// image and its label, the label framed when the heading has the focus.
void paint_heading(DBHandle c, ui_gc_t* gc, int g, bool expanded, bool holds_selection,
                   bool sensitive, bool focused, int x, int y, int width, int height) {
  const int style = get(c, UI_style_id_Attr);
  const Array<char16_t* const> group_labels(c, UI_group_labels_Attr);
  const Strings images(c, UI_group_images_Attr);
  const int part = expanded ? kExpandedPart : kCollapsedPart;
  const bool available = sensitive && list_group_sensitive(c, g);
  // The hot heading and its button: the pointer is over one of them, the
  // button may be held down.
  const bool hot = get(c, kHotItem) == (g | kGroupBit);
  const bool on_button = hot && get(c, kGroupMenuHot) != 0;
  const int state = !available                     ? kDisabled
                    : !expanded && holds_selection ? (hot ? kHotSelected : kSelected)
                    : hot && !on_button            ? kHot
                                                   : kNormal;
  const int area[4] = {x, y, width, height};
  _ui_style_draw_part(gc, style, part, state, area, nullptr, nullptr);
  int m[4] = {};
  _ui_style_get_margins(style, part, m);
  int left = x + m[0], right = x + width - m[2];
  int button_part = 0, button[4] = {};
  if (list_group_button(c, g, area, &button_part, button)) {
    const int button_state = hot && get(c, kGroupMenuDown) != 0 ? kPressed
                             : on_button                        ? kHot
                                                                : kNormal;
    _ui_style_draw_part(gc, style, button_part, button_state, button, nullptr, nullptr);
    if (button[0] <= left)
      left = button[0] + button[2] + _ui_scale_table(8);
    else
      right = button[0] - _ui_scale_table(8);
  }
  if (g < images.n && images[g] != nullptr && *images[g] != 0) {
    const int w = std::max(_ui_image_width_by_name(images[g]), 0);
    draw_image(gc, images[g], left, y, w, height, !available);
    left += w + _ui_scale_table(8);
  }
  const char16_t* label = g < group_labels.n ? group_labels[g] : nullptr;
  const int room = right - left;
  draw_text(c, gc, label, part, _ui_style_get_text_color(style, part, state), left, y + m[1], room,
            height - m[1] - m[3], {});
  if (focused && focus_cues(c)) focus_rect(gc, left - 1, y + 1, room + 2, height - 2);
}

// The header: a cell of the header part per column, the first one over the
// check boxes and images too, the last one to the right edge, each with its
// column label.
void paint_header(DBHandle c, ui_gc_t* gc, const int* area, bool sensitive) {
  const int style = get(c, UI_style_id_Attr);
  const Array<char16_t* const> labels(c, kColumnLabels);
  const Ints arrows(c, kColumnArrows);
  std::vector<int> stops = ints(c, kColumnStops);
  if (!stops.empty() && stops.back() < 0) stops.pop_back();
  const int start = area[0] + get(c, kCheckWidth) + get(c, kImageWidth);
  const int columns = std::max(labels.n, 1);
  const int state = sensitive ? kNormal : kDisabled;
  int m[4] = {};
  _ui_style_get_margins(style, kHeaderPart, m);
  // The check-all box: checked when every checkable item is, mixed when
  // some are, disabled when none can be.
  if (check_list(c)) {
    const int count = list_checkable_count(c), sum = get(c, kCheckState);
    const int all = count == 0 ? 1 : sum == count ? 1 : sum == -count ? 0 : 2;
    const int check_w = get(c, kCheckWidth);
    const int cell[4] = {area[0], area[1], check_w, area[3]};
    _ui_style_draw_part(gc, style, kHeaderPart, state, cell, nullptr, nullptr);
    draw_image(gc, check_image(c, all), area[0], area[1], check_w, area[3],
               count == 0 || !sensitive);
  }
  for (int k = 0; k < columns; ++k) {
    const int left = k == 0 ? area[0] + (check_list(c) ? get(c, kCheckWidth) : 0)
                            : start + stops[static_cast<size_t>(k - 1)];
    const int right = k + 1 < columns && static_cast<size_t>(k) < stops.size()
                          ? start + stops[static_cast<size_t>(k)]
                          : area[0] + area[2];
    if (right <= left) continue;
    // A sorted column: its own cell part and an arrow at its right end,
    // the label in the room left of it.
    const int arrow = k < arrows.n ? arrows[k] : 0;
    const int part = arrow == 1 ? kSortUpPart : arrow == 2 ? kSortDownPart : kHeaderPart;
    const int cell[4] = {left, area[1], right - left, area[3]};
    _ui_style_draw_part(gc, style, part, state, cell, nullptr, nullptr);
    int room = right - left - m[0] - m[2];
    if (arrow == 1 || arrow == 2) {
      int size[2] = {};
      const int arrow_part = part + 1;
      if (_ui_style_get_part_size(style, arrow_part, size) != 0 || size[0] <= 0) {
        size[0] = size[1] = std::max(area[3] / 3, 1);
      }
      const int box[4] = {right - m[2] - size[0], area[1] + (area[3] - size[1]) / 2, size[0],
                          size[1]};
      if (_ui_style_has_part_state(style, arrow_part, state) != 0) {
        _ui_style_draw_part(gc, style, arrow_part, state, box, nullptr, nullptr);
      } else {
        // A style without arrows: a small triangle in the label's colour.
        const int h = std::max(size[0] / 2, 2);
        const int x = box[0], y = box[1] + (box[3] - h) / 2;
        const ui_point_t up[3] = {{x, y + h}, {x + 2 * h, y + h}, {x + h, y}};
        const ui_point_t down[3] = {{x, y}, {x + 2 * h, y}, {x + h, y + h}};
        _ui_gr_set_foreground(gc, _ui_style_get_text_color(style, part, state));
        _ui_gr_fill_polygon(gc, 0, arrow == 1 ? up : down, 3);
      }
      room -= size[0];
    }
    draw_text(c, gc, k < labels.n ? labels[k] : nullptr, part,
              _ui_style_get_text_color(style, part, state), left + m[0], area[1] + m[1], room,
              area[3] - m[1] - m[3], {});
    if (static_cast<size_t>(k) >= stops.size()) break;
  }
}

}  // namespace

void list_paint(DBHandle c, const int* rect, void* graphics, bool focused) {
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
  const ListContent content = list_content(c);
  const int x0 = rect[0] + content.x + get(c, kInnerShadow);
  const int y0 = rect[1] + content.y + header + get(c, kInnerShadow);
  const int width = content.w - 2 * get(c, kInnerShadow);
  if (header > 0) {
    const int strip[4] = {x0, y0 - header, width, header};
    paint_header(c, gc, strip, sensitive);
  }
  const int bottom_y = rect[1] + content.y + content.h;
  const int cell_h = std::max(get(c, kCellHeight), 1);
  const int group_h = get(c, kGroupHeight);
  const int foreground = get(c, UI_foreground_color_Attr);
  const int alternate = get(c, UI_alternate_color_Attr);
  const bool solid = get(c, UI_highlight_style_Attr) == UI_HIGHLIGHT_ITEM;
  const int selected_state = get(c, UI_selection_visible_Attr) != 0 ? kSelected : kSelectedNotFocus;
  const Ints fg(c, UI_item_foreground_colors_Attr), bg(c, UI_item_background_colors_Attr);
  const Ints selected(c, UI_selected_items_Attr), starts(c, kGroupItemIndices);
  const Ints states(c, UI_group_states_Attr);
  const Array<char16_t* const> labels(c, UI_labels_Attr);
  std::vector<int> stops = ints(c, kColumnStops);
  if (!stops.empty() && stops.back() < 0) stops.pop_back();
  for (int& s : stops) s += x0 + get(c, kCheckWidth) + get(c, kImageWidth);
  const int n = item_count(c);
  const bool headings = group_h > 0 && starts.n > 0;
  // The focused look: the List has the keyboard focus or shows a group's
  // menu.
  const bool look_focused = focused || get(c, kGroupMenuShown) != 0;
  const bool highlight_label = get(c, UI_highlight_style_Attr) == UI_HIGHLIGHT_ITEM;
  const int check_w = get(c, kCheckWidth), image_w = get(c, kImageWidth);
  const bool checks = check_list(c);
  const Ints item_states(c, UI_item_states_Attr);
  const Strings item_images(c, UI_item_image_Attr);
  int im[4] = {};
  _ui_style_get_margins(style, kItemPart, im);
  if (labels.n == 0 && group_count(c) == 0) {
    paint_empty(c, gc, x0, y0, width, bottom_y - y0, sensitive, look_focused);
    return;
  }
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
        // The whole row, or only the label (the image without one) grown
        // by a pixel each way.
        int area[4] = {x0, y, width, cell_h};
        if (highlight_label) {
          const char16_t* label = i < labels.n ? labels[i] : nullptr;
          const int tx = x0 + check_w + image_w + im[0];
          if (label != nullptr && *label != 0) {
            area[0] = tx - 1;
            area[2] = std::min(label_width(c, label, stops, tx), x0 + width - tx) + 2;
          } else {
            area[0] = x0 + check_w - 1;
            area[2] = image_w + 2;
          }
        }
        if (solid) {
          fill(gc, kSelectionBackground, area[0], area[1], area[2], area[3]);
          text = kSelectionText;
        } else {
          _ui_style_draw_part(gc, style, kItemPart, selected_state, area, nullptr, nullptr);
          const int themed = _ui_style_get_text_color(style, kItemPart, selected_state);
          if (shown(themed)) text = themed;
        }
      } else if (i == get(c, UI_focus_item_Attr) && look_focused &&
                 _ui_style_has_part_state(style, kItemPart, kFocused) != 0) {
        const int area[4] = {x0, y, width, cell_h};
        _ui_style_draw_part(gc, style, kItemPart, kFocused, area, nullptr, nullptr);
      }
      if (checks && list_item_check_visible(c, i)) {
        const int state = i < item_states.n ? item_states[i] : 0;
        draw_image(gc, check_image(c, state), x0, y, check_w, cell_h,
                   !available || !list_item_check_sensitive(c, i));
      }
      if (i < item_images.n && image_w > 0)
        draw_image(gc, item_images[i], x0 + check_w, y, image_w, cell_h, !available);
      const int tx = x0 + check_w + image_w + im[0];
      const char16_t* label = i < labels.n ? labels[i] : nullptr;
      draw_text(c, gc, label, kItemPart, text, tx, y + im[1], width - (tx - x0),
                cell_h - im[1] - im[3], stops);
      if (i == get(c, UI_focus_item_Attr) && look_focused && focus_cues(c)) {
        // Around the label with a label highlight, else the row.
        if (highlight_label && label != nullptr && *label != 0)
          focus_rect(gc, tx - im[0], y, width - (tx - im[0] - x0), cell_h);
        else
          focus_rect(gc, x0, y, width, cell_h);
      }
    }
    y += cell_h;
  };
  const int ungrouped = headings ? std::min(starts[0], n) : n;
  for (int i = 0; i < ungrouped && y < bottom_y; ++i) row(i);
  if (!headings) return;
  // A group whose heading scrolled away while its items show.
  int sticky = -1;
  for (int g = 0; g < starts.n && y < bottom_y; ++g) {
    const bool expanded = g >= states.n || states[g] != 0;
    const int end = g + 1 < starts.n ? std::min(starts[g + 1], n) : n;
    bool holds_selection = false;
    for (int i = std::max(starts[g], 0); i < end; ++i)
      holds_selection =
          holds_selection || std::binary_search(selected.at, selected.at + selected.n, i);
    if (y + group_h > y0) {
      paint_heading(c, gc, g, expanded, holds_selection, sensitive,
                    look_focused && get(c, UI_focus_item_Attr) == (g | kGroupBit), x0, y, width,
                    group_h);
      // Where the button was drawn, from the heading's top.
      const int band[4] = {x0 - rect[0], 0, width, group_h};
      int part = 0, button[4] = {};
      if (list_group_button(c, g, band, &part, button))
        put_ints(c, kGroupButtonRect, {button[0], button[1], button[2], button[3]});
    }
    const int heading_y = y;
    y += group_h;
    if (!expanded) continue;
    for (int i = std::max(starts[g], 0); i < end && y < bottom_y; ++i) row(i);
    if (heading_y < y0 && y > y0) sticky = g;
  }
  // Its heading stays at the top, half see-through.
  if (sticky >= 0 && get(c, UI_show_group_heading_Attr) != 0) {
    ui_gc_t off{};
    if (_ui_gr_create_offscreen(gc, width, group_h, &off) != 0) return;
    const int end = sticky + 1 < starts.n ? std::min(starts[sticky + 1], n) : n;
    bool holds_selection = false;
    for (int i = std::max(starts[sticky], 0); i < end; ++i)
      holds_selection =
          holds_selection || std::binary_search(selected.at, selected.at + selected.n, i);
    fill(&off, shown(background) ? background : kWindowColour, 0, 0, width, group_h);
    paint_heading(c, &off, sticky, true, holds_selection, sensitive, false, 0, 0, width, group_h);
    _ui_gr_alpha_blend(gc, x0, y0, width, group_h, &off, 0, 0, width, group_h, kStickyAlpha, 1);
    _ui_gr_destroy_offscreen(&off);
  }
}

}  // namespace lst
