// How a List measures itself: the item font, the header height, the group
// heading size, the column stops, the size of one cell and the preferred
// and minimum sizes the kernel asks for when it manages the List.
#include <algorithm>
#include <string>
#include <vector>

#include "list_internal.h"
#include "uikernel/attr_ids.h"
#include "uikernel/geometry.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/fonts.h"
#include "uiplatform/services.h"
#include "uistyles/richtext.h"
#include "uistyles/styles.h"
#include "uitextcomponents/scrollbar_sides.h"

namespace lst {

namespace {

// Style parts the List is measured with.
constexpr int kCollapsedLeftButton = 71, kCollapsedButton = 72, kExpandedLeftButton = 75,
              kExpandedButton = 76;
// The computed mark of ImageWidth and ImageHeight.
constexpr int kComputed = 0x10000;
// A last column stop that takes the rest of the width.
constexpr int kRestOfWidth = -32768;

// The zero defaults matter: list_decoration uses an empty Margins for a List without decoration.
struct Margins {
  int left = 0, top = 0, right = 0, bottom = 0;
};
// The style fills the array in the order left, top, right, bottom. Values are passed on as they
// come, so the group heading code clamps negative ones to 0 itself.
Margins margins_of(DBHandle c, int part) {
  int m[4] = {};
  _ui_style_get_margins(get(c, UI_style_id_Attr), part, m);
  return {m[0], m[1], m[2], m[3]};
}

DBHandle font_of(DBHandle c, int part) {
  return _ui_style_get_font(get(c, UI_style_id_Attr), part,
                            static_cast<DBHandle>(get(c, UI_font_Attr)));
}

int text_flags(DBHandle c) { return list_text_flags(c); }

// The size of a text laid out at the column stops in a part's font.
SIZE measure(DBHandle c, const char16_t* text, int part, const std::vector<int>& stops) {
  SIZE size{};
  ui_text_info_t info{};
  info.style = get(c, UI_style_id_Attr);
  info.style_part = -1;
  info.color_switch = -1;
  const Strings symbols(c, UI_symbol_names_Attr), images(c, UI_symbol_images_Attr);
  // Names and images are parallel arrays. When their counts differ the symbol fields stay zero, so
  // the text is measured without inline symbols rather than with mismatched pairs.
  if (symbols.n == images.n) {
    info.token_start = static_cast<WCHAR>(get(c, UI_token_start_Attr));
    info.token_end = static_cast<WCHAR>(get(c, UI_token_end_Attr));
    info.symbol_count = symbols.n;
    info.symbol_names = symbols.at;
    info.symbol_images = images.at;
  }
  // Null text is measured as an empty string, and an empty stop list goes in as a count of 0 with
  // a null pointer.
  _ui_rich_text_extent_tabbed(text != nullptr ? text : u"", &info, text_flags(c),
                              static_cast<int>(stops.size()),
                              stops.empty() ? nullptr : stops.data(), 0, font_of(c, part), &size);
  return size;
}

SIZE image_size(DBHandle c, const char* name) {
  SIZE size{};
  // An item without an image has a null or empty name and counts as 0 by 0, so it never widens the
  // largest size the callers collect.
  if (name != nullptr && *name != 0)
    _ui_elem_image_size(name, get(c, UI_style_id_Attr), kItemPart, &size);
  return size;
}

// A stored image size: unset counts 0, a computed one without its mark,
// any other scaled.
int stored_size(int v) {
  if (v == kImageSizeUnset) return 0;
  // The sign test comes first because a small negative number such as -20 also has the mark's bit
  // set in two's complement. A stored 0x10018 gives 24 and is not scaled, since it was measured in
  // pixels.
  if (v >= 0 && (v & kComputed) != 0) return v & 0xFFFF;
  return _ui_scale(v);
}

// The largest width and height of the item images, stored with the
// computed mark where ImageWidth and ImageHeight are not given.
SIZE item_image_size(DBHandle c) {
  SIZE out{};
  const int attributes[2] = {UI_image_width_Attr, UI_image_height_Attr};
  const Strings images(c, UI_item_image_Attr);
  SIZE largest{};
  for (int i = 0; i < images.n; ++i) {
    const SIZE s = image_size(c, images[i]);
    largest.cx = std::max(largest.cx, s.cx);
    largest.cy = std::max(largest.cy, s.cy);
  }
  for (int axis = 0; axis < 2; ++axis) {
    const int v = get(c, attributes[axis]);
    int& size = axis == 0 ? out.cx : out.cy;
    // Width and height are decided separately: a given width is scaled and left as stored while
    // the height may still come from the images. A value carrying the mark is not a given one, so
    // it is measured again on each call.
    if (v != kImageSizeUnset && (v < 0 || (v & kComputed) == 0)) {
      size = _ui_scale(v);
      continue;
    }
    size = axis == 0 ? largest.cx : largest.cy;
    bool any = false;
    for (int i = 0; i < images.n; ++i) any = any || (images[i] != nullptr && *images[i] != 0);
    // A measured 24 is stored as 0x10018, which stored_size later turns back into 24. When no item
    // names an image the attribute returns to unset, so a mark left from earlier images does not
    // linger.
    put(c, attributes[axis], any ? (kComputed | size) : kImageSizeUnset);
    if (!any) size = 0;
  }
  return out;
}

std::vector<int> stops_without_rest(DBHandle c) {
  std::vector<int> stops = ints(c, kColumnStops);
  // A negative last stop stands for the width of the last column, not for a position, so it must
  // not reach the text measuring as a tab stop.
  if (!stops.empty() && stops.back() < 0) stops.pop_back();
  return stops;
}

int count_tabs(const char16_t* text) {
  int n = 0;
  // Null text has no tabs. Each tab is a boundary between two columns, so n tabs mean n + 1
  // columns.
  for (const char16_t* p = text; p != nullptr && *p != 0; ++p) n += *p == u'\t' ? 1 : 0;
  return n;
}

}  // namespace

int list_text_flags(DBHandle c) {
  const int rich = get(c, UI_rich_text_Attr);
  return rich == 1 ? 32 : rich == 2 ? 256 : 0;
}

int list_char_width(DBHandle c) { return _ui_font_char_width(font_of(c, kItemPart)); }

void list_compute_header_height(DBHandle c) {
  // A List without the tab bit has no header. The stored 0 is also what makes
  // list_compute_column_stops drop the sort arrows, so this method has to run before that one.
  if ((get(c, UI_list_type_Attr) & kTabBit) == 0) {
    put(c, kHeaderHeight, 0);
    return;
  }
  const Array<char16_t* const> labels(c, kColumnLabels);
  int height = 0;
  for (int i = 0; i < labels.n; ++i)
    height = std::max(height, static_cast<int>(measure(c, labels[i], kHeaderPart, {}).cy));
  const Margins m = margins_of(c, kHeaderPart);
  int natural[2] = {};
  _ui_style_get_part_size(get(c, UI_style_id_Attr), kHeaderPart, natural);
  // The style's own part size is a lower limit. A tallest label of 14 with margins 3 and 3 gives
  // 20, but a natural height of 24 would win.
  put(c, kHeaderHeight, std::max(height + m.top + m.bottom, natural[1]));
}

void list_compute_group_size(DBHandle c) {
  const Array<char16_t* const> labels(c, UI_group_labels_Attr);
  const bool wrapped_vertical = get(c, UI_orientation_Attr) != 0 && get(c, UI_wrap_Attr) != 0;
  // A group height of 0 does more than hide headings: compute_ranges and list_scroll_to_item then
  // count in rows instead of pixels.
  if (wrapped_vertical || labels.n == 0) {
    put(c, kGroupWidth, 0);
    put(c, kGroupHeight, 0);
    return;
  }
  int width = 0, height = 0;
  for (int i = 0; i < labels.n; ++i) {
    const SIZE s = measure(c, labels[i], kExpandedPart, {});
    width = std::max(width, static_cast<int>(s.cx));
    height = std::max(height, static_cast<int>(s.cy));
  }
  const int gap = _ui_scale_table(8);
  int image_width = 0;
  const Strings images(c, UI_group_images_Attr);
  // Group images share one column, so the widest one sets the width for every heading, while a
  // tall one can raise the heading above its label.
  for (int i = 0; i < images.n; ++i) {
    const SIZE s = image_size(c, images[i]);
    image_width = std::max(image_width, static_cast<int>(s.cx));
    height = std::max(height, static_cast<int>(s.cy));
  }
  if (image_width > 0) image_width += gap;
  const int style = get(c, UI_style_id_Attr);
  // Prefers the left button and falls back to the right one when the left has no usable image, the
  // same choice list_group_button makes when it places the button.
  const auto button = [&](int left, int right) {
    int size[2] = {};
    if (_ui_style_image_size(style, left, nullptr, 0, size) != 0 || size[0] <= 0)
      _ui_style_image_size(style, right, nullptr, 0, size);
    return size[0];
  };
  // The wider of the collapsed and expanded buttons is reserved, so the heading keeps its size
  // when a group opens or closes. The margins below are merged side by side for the same reason.
  int button_width = std::max(button(kCollapsedLeftButton, kCollapsedButton),
                              button(kExpandedLeftButton, kExpandedButton));
  if (button_width > 0) button_width += gap;
  const Margins a = margins_of(c, kCollapsedPart), b = margins_of(c, kExpandedPart);
  const Margins m{std::max({a.left, b.left, 0}), std::max({a.top, b.top, 0}),
                  std::max({a.right, b.right, 0}), std::max({a.bottom, b.bottom, 0})};
  put(c, kGroupWidth, width + m.left + m.right + button_width + image_width);
  // The button does not count in the height; list_group_button centres it in whatever room the
  // heading leaves.
  put(c, kGroupHeight, height + m.top + m.bottom);
}

// The band is given as left, top, width and height, and rect comes back in the same form. Both
// part and rect are written only when the result is true.
bool list_group_button(DBHandle c, int group, const int* band, int* part, int* rect) {
  if (group < 0 || group >= group_count(c) || !list_group_sensitive(c, group)) return false;
  const Ints starts(c, kGroupItemIndices), states(c, UI_group_states_Attr);
  const int n = item_count(c);
  // A group's items run from its start to the next group's start, or to the item count for the
  // last group. A group without a start gets first equal to n and so counts as empty.
  const int first = group < starts.n ? std::max(starts[group], 0) : n;
  const int end = group + 1 < starts.n ? std::min(starts[group + 1], n) : n;
  if (end <= first) return false;
  // A group with no entry in the states array counts as open, as it does in compute_ranges and
  // list_scroll_to_item.
  const bool expanded = group >= states.n || states[group] != 0;
  const int style = get(c, UI_style_id_Attr);
  // The left button stands at the heading's left edge, the other one at
  // its right edge.
  const int left_part = expanded ? kExpandedLeftButton : kCollapsedLeftButton;
  int size[2] = {};
  const bool left = _ui_style_image_size(style, left_part, nullptr, 0, size) == 0 && size[0] > 0;
  // The right button's part number is one above the left one's: 71 leads to 72 and 75 to 76.
  // Renumbering the constants would break this step.
  if (!left && (_ui_style_image_size(style, left_part + 1, nullptr, 0, size) != 0 || size[0] <= 0))
    return false;
  const Margins m = margins_of(c, expanded ? kExpandedPart : kCollapsedPart);
  const int top = band[1] + std::max(m.top, 0);
  const int room = band[3] - std::max(m.top, 0) - std::max(m.bottom, 0);
  *part = left ? left_part : left_part + 1;
  // For the right button, a band starting at 0 and 200 wide with a right margin of 4 and a button
  // of 9 gives 200 - 4 - 9 = 187.
  rect[0] =
      left ? band[0] + std::max(m.left, 0) : band[0] + band[2] - std::max(m.right, 0) - size[0];
  // Centres the button between the vertical margins. A band at 50 with height 24 and margins of 2
  // gives top 52 and room 20, so a button of height 10 starts at 57.
  rect[1] = top + (room - size[1]) / 2;
  rect[2] = size[0];
  rect[3] = size[1];
  return true;
}

void list_compute_column_stops(DBHandle c, bool keep_last) {
  // A wrapped List has no columns here, and stops stored earlier are left untouched.
  if (get(c, UI_wrap_Attr) != 0) return;
  int boundaries =
      count_tabs(static_cast<const char16_t*>(_ui_attr_retrieve_ptr(c, UI_column_label_Attr)));
  const Ints tabs(c, UI_tab_stops_Attr);
  boundaries = std::max(boundaries, tabs.n);
  const Array<char16_t* const> labels(c, UI_labels_Attr);
  // The number of boundaries is the largest of the tabs in the column label, the given tab stops
  // and the tabs in any one item label, so the row with the most columns decides.
  for (int i = 0; i < labels.n; ++i) boundaries = std::max(boundaries, count_tabs(labels[i]));
  const std::vector<int> previous = ints(c, kColumnStops);
  std::vector<int> stops;
  if (boundaries >= 1) {
    const int w = list_char_width(c);
    const Margins m = margins_of(c, kItemPart);
    for (int j = 0; j < boundaries; ++j) {
      // Stops already stored win over the attributes, so a changed column width survives a new
      // computation. The last stored entry is excluded because it describes the last column and
      // not a boundary.
      if (static_cast<int>(previous.size()) > j + 1) {
        stops.push_back(previous[static_cast<size_t>(j)]);
      } else if (j < tabs.n) {
        stops.push_back(tabs[j] * w + m.left + m.right);
      } else {
        const int last = tabs.n > 0 ? tabs[tabs.n - 1] : 0;
        // Past the given tab stops, columns continue at the default tab distance. With tabs 10 and
        // 25, a default tab of 8 and j = 3 this is 25 + 2 * 8 = 41 characters; at 7 pixels each
        // and margins 2 and 2 the stop is 291.
        stops.push_back((last + (j - tabs.n + 1) * get(c, UI_default_tab_Attr)) * w + m.left +
                        m.right);
      }
    }
    // There is one entry more than there are boundaries. Without keep_last, or with nothing stored
    // before, the last column goes back to taking the rest.
    stops.push_back(keep_last && !previous.empty() ? previous.back() : kRestOfWidth);
  }
  put_ints(c, kColumnStops, stops);
  if (get(c, kHeaderHeight) > 0) {
    std::vector<int> arrows = ints(c, kColumnArrows);
    // Keeps one arrow per stop: existing arrows stay in place, and added columns start with 0.
    arrows.resize(stops.size(), 0);
    put_ints(c, kColumnArrows, arrows);
  } else {
    _ui_attr_modify(c, kColumnArrows, nullptr, 0);
  }
}

void list_compute_cell_size(DBHandle c) {
  const bool wrap = get(c, UI_wrap_Attr) != 0;
  std::vector<int> stops = ints(c, kColumnStops);
  const bool rest = !stops.empty() && stops.back() < 0;
  // Counts only the fixed stops. With a rest column present, that column starts at stops[columns -
  // 1] and its heading is at index columns.
  const int columns = wrap ? 0 : static_cast<int>(stops.size()) - (rest ? 1 : 0);
  const std::vector<int> tab_stops = stops_without_rest(c);
  SIZE label{};
  const Array<char16_t* const> labels(c, UI_labels_Attr);
  for (int i = 0; i < labels.n; ++i) {
    const SIZE s = measure(c, labels[i], kItemPart, tab_stops);
    label.cx = std::max(label.cx, s.cx);
    label.cy = std::max(label.cy, s.cy);
  }
  if (wrap && label.cx > 0) label.cx += get(c, kLabelSpacing);
  const Margins m = margins_of(c, kItemPart);
  // A nonzero cell height marks the List as measured. Then only the width and the last stop are
  // worked out again, while the cell height, image width and check width stay as stored; a 0 there
  // brings the full measurement back.
  const bool measured = get(c, kCellHeight) != 0;
  SIZE image{};
  int check_width = get(c, kCheckWidth), check_height = 0;
  if (measured) {
    image.cx = stored_size(get(c, UI_image_width_Attr));
    image.cy = stored_size(get(c, UI_image_height_Attr));
    label.cy = 0;
    if (!check_list(c)) check_width = 0;
  } else {
    // The font height is the floor, so a List with no items or only empty labels still gets a
    // usable row.
    label.cy = std::max<LONG>(label.cy, _ui_font_height(font_of(c, kItemPart)));
    const Strings symbols(c, UI_symbol_images_Attr);
    for (int i = 0; i < symbols.n; ++i) label.cy = std::max(label.cy, image_size(c, symbols[i]).cy);
    image = item_image_size(c);
    // The gap of the left margin less one exists only when both image and label have width. An
    // image of 16 with a left margin of 4 stores 19, and content_width adds the same gap.
    put(c, kImageWidth, image.cx + (image.cx > 0 && label.cx > 0 ? m.left - 1 : 0));
    check_width = 0;
    if (check_list(c)) {
      SIZE largest{};
      for (int attribute :
           {UI_unselected_image_Attr, UI_selected_image_Attr, UI_dont_care_image_Attr}) {
        // All three check images count, so the check column fits whichever state an item is in.
        const SIZE s = image_size(c, static_cast<const char*>(_ui_attr_retrieve_ptr(c, attribute)));
        largest.cx = std::max(largest.cx, s.cx);
        largest.cy = std::max(largest.cy, s.cy);
      }
      check_width = largest.cx + m.left;
      check_height = largest.cy + m.top + m.bottom;
    }
    put(c, kCheckWidth, check_width);
  }
  // The cell's content: the image beside the label, inside the margins.
  const int content_width =
      m.left + image.cx + (image.cx > 0 && label.cx > 0 ? m.left - 1 : 0) + label.cx + m.right;
  const int content_height = m.top + std::max(image.cy, label.cy) + m.bottom;
  // At least 1 is stored, because a 0 would read as not yet measured on the next call.
  if (!measured) put(c, kCellHeight, std::max({check_height, content_height, 1}));
  int width = content_width;
  if (columns > 0) {
    int header = 0;
    const Array<char16_t* const> heads(c, kColumnLabels);
    if ((get(c, UI_list_type_Attr) & kTabBit) != 0 && columns < heads.n)
      header = measure(c, heads[columns], kHeaderPart, {}).cx;
    // Stops count from the cell's left edge with the check column included, so its width is taken
    // off here and added back below. A last stop at 150, a check width of 20 and a heading of 40
    // give 170, and 190 after the addition.
    width = std::max(width, stops[static_cast<size_t>(columns - 1)] - check_width + header);
  }
  width += check_width;
  if (wrap && get(c, UI_default_column_width_Attr) >= 1) {
    // In a wrapped List the given column width replaces the measured one. If labels may not be
    // truncated, it can only widen the cell beyond its content.
    width = list_char_width(c) * get(c, UI_default_column_width_Attr) + m.left + m.right;
    if (get(c, UI_truncate_label_Attr) == 0) width = std::max(width, content_width);
  }
  put(c, kCellWidth, width);
  if (rest) {
    // The sign keeps this entry recognisable as the rest column on the next call, while its size
    // now carries a real width. A cell of 190 with a check width of 20 stores -170.
    stops.back() = -(width - check_width);
    put_ints(c, kColumnStops, stops);
  }
}

void list_decoration(DBHandle c) {
  // Zeros are written for an undecorated List too, so old margins do not remain. The size and
  // scroll computations read these four attributes, so they must be set first.
  const Margins m = get(c, UI_decorated_Attr) != 0 ? margins_of(c, kFramePart) : Margins{};
  put(c, UI_left_decor_dim_Attr, m.left);
  put(c, UI_top_decor_dim_Attr, m.top);
  put(c, UI_right_decor_dim_Attr, m.right);
  put(c, UI_bottom_decor_dim_Attr, m.bottom);
}

void list_preferred_size(DBHandle c, int* size, int* minimum) {
  const int rows = std::max(get(c, UI_visible_rows_Attr), get(c, UI_min_rows_Attr));
  const int columns = std::max(get(c, UI_columns_Attr), get(c, UI_min_columns_Attr));
  const int w = list_char_width(c);
  const int shadow = get(c, kInnerShadow);
  bool hbar_wanted = false, vbar_wanted = false;
  _ui_comp_scroll_bar_sides(c, &hbar_wanted, &vbar_wanted);
  // Room for the bars only when they always show.
  const bool always = get(c, UI_scroll_bars_when_needed_Attr) == 0;
  const int vbar = always && vbar_wanted ? get(c, UI_vert_scroll_width_Attr) : 0;
  const int hbar = always && hbar_wanted ? get(c, UI_horz_scroll_height_Attr) : 0;
  const int decor_w = get(c, UI_left_decor_dim_Attr) + get(c, UI_right_decor_dim_Attr);
  const int decor_h = get(c, UI_top_decor_dim_Attr) + get(c, UI_bottom_decor_dim_Attr);
  const int min_columns = get(c, UI_min_columns_Attr), min_rows = get(c, UI_min_rows_Attr);
  const int cell_w = get(c, kCellWidth), cell_h = get(c, kCellHeight);
  // A minimum below 1 means no minimum at all, so bars, shadow and decoration are not counted
  // either. The header height is still added to the vertical minimum further down.
  minimum[0] = min_columns < 1 ? 0 : min_columns * w + vbar + 2 * shadow + decor_w;
  minimum[1] = min_rows < 1 ? 0 : min_rows * cell_h + hbar + 2 * shadow + decor_h;
  int width = w * columns, height = cell_h * rows;
  const bool wrap = get(c, UI_wrap_Attr) != 0, vertical = get(c, UI_orientation_Attr) != 0;
  if (wrap && get(c, UI_horz_cells_Attr) > 0)
    width = std::max(width, cell_w * get(c, UI_horz_cells_Attr));
  if (get(c, UI_size_by_contents_Attr) != 0) {
    width = cell_w;
    // An empty List is sized as if it held one item.
    int m = std::max(item_count(c), 1);
    if (wrap && vertical) {
      const int per = get(c, UI_vert_cells_Attr) < 1 ? m : get(c, UI_vert_cells_Attr);
      // Rounds up to whole columns: 10 items at 4 per column need (10 + 3) / 4 = 3 columns, so the
      // List is 3 cells wide and 4 high. Without a cell count all items go into one column.
      width *= (m + per - 1) / per;
      m = per;
    } else if (wrap) {
      const int per = get(c, UI_horz_cells_Attr) < 1 ? m : get(c, UI_horz_cells_Attr);
      width *= per;
      m = (m + per - 1) / per;
    }
    width = std::max(width, get(c, kGroupWidth));
    // The cap comes after the group width, so a long heading cannot push the List past its maximum
    // columns.
    if (get(c, UI_max_columns_Attr) > 0) width = std::min(width, get(c, UI_max_columns_Attr) * w);
    height = m * cell_h;
    // Items of closed groups were counted above as well, so the height has room for every group
    // being open.
    if (get(c, kGroupHeight) > 0) height += group_count(c) * get(c, kGroupHeight);
  }
  size[0] = width + 2 * shadow + vbar + decor_w;
  size[1] = height + 2 * shadow + hbar + decor_h + get(c, kHeaderHeight);
  minimum[1] += get(c, kHeaderHeight);
  // The minimum is applied last and wins over the maximum columns.
  size[0] = std::max(size[0], minimum[0]);
  size[1] = std::max(size[1], minimum[1]);
}

int list_get_size(DBHandle c, int* size, const void* minimum_out) {
  // The order carries data from step to step: the header height decides whether arrows are kept,
  // the stops are needed to measure labels with tabs, and the preferred size reads the cell, group
  // and decoration values stored by all of them.
  list_selected_names_from_items(c);
  list_split_column_labels(c);
  list_decoration(c);
  list_compute_header_height(c);
  list_compute_group_size(c);
  list_compute_column_stops(c, true);
  list_compute_cell_size(c);
  // The bars' thickness counts in the preferred size.
  list_create_scroll_bars(c, false);
  int minimum[2] = {};
  // One missing dimension is enough to replace both by the preferred size.
  if (get(c, UI_width_Attr) <= 0 || get(c, UI_height_Attr) <= 0) {
    list_preferred_size(c, size, minimum);
    _ui_set_min_size(c, minimum[0], minimum[1]);
    _ui_set_component_size(c, size[0], size[1]);
  } else {
    size[0] = get(c, UI_width_Attr);
    size[1] = get(c, UI_height_Attr);
    minimum[0] = get(c, UI_min_width_Attr);
    minimum[1] = get(c, UI_min_height_Attr);
  }
  // The parameter is declared const but is written through when it is not null; a caller must pass
  // room for two integers.
  if (auto* m = static_cast<int*>(const_cast<void*>(minimum_out)); m != nullptr) {
    m[0] = minimum[0];
    m[1] = minimum[1];
  }
  list_compute_scroll_ranges(c);
  return 0;
}

namespace {

// The ranges for an item area of inner_w by inner_h pixels.
void compute_ranges(DBHandle c, int inner_w, int inner_h) {
  const int cell_h = std::max(get(c, kCellHeight), 1);
  const int n = item_count(c);
  // Only whole rows count as visible, and at least one does, even in an area lower than a row.
  const int visible = std::max(inner_h / cell_h, 1);
  put(c, UI_visible_lines_Attr, visible);
  put(c, kHScrollMax, std::max(std::max(get(c, kCellWidth), get(c, kGroupWidth)) - inner_w, 0));
  // The vertical range has two units. Without groups it counts rows, while with headings it counts
  // pixels, so kVScrollPos must be read in the unit that applies.
  int size = visible, max = n - visible;
  const int group_h = get(c, kGroupHeight);
  const Ints starts(c, kGroupItemIndices), states(c, UI_group_states_Attr);
  if (group_h > 0 && starts.n > 0) {
    // By pixels: every block's heading and open rows.
    int total = std::min(starts[0], n) * cell_h;
    // With starts 0 and 3, five items, the second group closed, headings of 24 and rows of 20, the
    // total is 24 + 60 + 24 = 108. An inner height of 80 then leaves a maximum of 28.
    for (int g = 0; g < starts.n; ++g) {
      total += group_h;
      if (g < states.n && states[g] == 0) continue;
      const int end = g + 1 < starts.n ? std::min(starts[g + 1], n) : n;
      total += std::max(end - std::max(starts[g], 0), 0) * cell_h;
    }
    size = inner_h;
    max = total - inner_h;
  }
  // Content smaller than the area gives a maximum of 0, never a negative one, which the clamping
  // of the position depends on.
  max = std::max(max, 0);
  put(c, kVScrollSize, size);
  put(c, kVScrollMax, max);
}

}  // namespace

void list_compute_scroll_ranges(DBHandle c) {
  const int w = get(c, UI_width_Attr), h = get(c, UI_height_Attr);
  // A negative size leaves the ranges, positions and bars as they were.
  if (w < 0 || h < 0) return;
  list_create_scroll_bars(c, false);
  const int shadow = get(c, kInnerShadow);
  const int inner_w =
      w - get(c, UI_left_decor_dim_Attr) - get(c, UI_right_decor_dim_Attr) - 2 * shadow;
  const int inner_h = h - get(c, UI_top_decor_dim_Attr) - get(c, UI_bottom_decor_dim_Attr) -
                      get(c, kHeaderHeight) - 2 * shadow;
  bool horizontal = false, vertical = false;
  _ui_comp_scroll_bar_sides(c, &horizontal, &vertical);
  const bool always = get(c, UI_scroll_bars_when_needed_Attr) == 0;
  bool show_h = always && horizontal, show_v = always && vertical;
  // A bar that shows narrows the other way, which may call for the other bar.
  for (int pass = 0; pass < 3; ++pass) {
    compute_ranges(c, inner_w - (show_v ? get(c, UI_vert_scroll_width_Attr) : 0),
                   inner_h - (show_h ? get(c, UI_horz_scroll_height_Attr) : 0));
    const bool need_h = show_h || (horizontal && get(c, kHScrollMax) > 0);
    const bool need_v = show_v || (vertical && get(c, kVScrollMax) > 0);
    // Bars are only ever added in this loop, so at most two passes change something and the third
    // ends with ranges that match the bars. In a 100 by 100 area, rows 95 wide that overflow
    // downwards bring a vertical bar of 15, and the 85 left then calls for the horizontal one.
    if (need_h == show_h && need_v == show_v) break;
    show_h = need_h;
    show_v = need_v;
  }
  // The clamp follows the loop because the ranges are final only now; a List that lost items would
  // otherwise stay scrolled past its end.
  put(c, kVScrollPos, std::clamp(get(c, kVScrollPos), 0, get(c, kVScrollMax)));
  put(c, kHScrollPos, std::clamp(get(c, kHScrollPos), 0, get(c, kHScrollMax)));
  list_show_scroll_bars(c, show_h, show_v);
}

int list_scroll_to_item(DBHandle c, int word) {
  // The word is an item index, or a group index with kGroupBit set. The result is 1 only when the
  // position really changed.
  if (word < 0) return 0;
  const int group_h = get(c, kGroupHeight);
  const Ints starts(c, kGroupItemIndices), states(c, UI_group_states_Attr);
  const int pos = get(c, kVScrollPos);
  int want = pos;
  if (group_h > 0 && starts.n > 0) {
    // The word's band in pixels from the top of everything.
    const int cell_h = std::max(get(c, kCellHeight), 1);
    const int n = item_count(c);
    // A top of -1 means not found yet and keeps the loops running. The walk adds up heights
    // exactly as compute_ranges does, so both agree on where a row lies.
    int y = 0, top = -1, height = is_group(word) ? group_h : cell_h;
    for (int i = 0; i < std::min(starts[0], n) && top < 0; ++i, y += cell_h)
      if (i == word) top = y;
    for (int g = 0; g < starts.n && top < 0; ++g) {
      if (word == (g | kGroupBit)) top = y;
      y += group_h;
      // Rows of a closed group take no space and are not searched, so an item inside one is not
      // found and the List stays where it is.
      if (g < states.n && states[g] == 0) continue;
      const int end = g + 1 < starts.n ? std::min(starts[g + 1], n) : n;
      for (int i = std::max(starts[g], 0); i < end && top < 0; ++i, y += cell_h)
        if (i == word) top = y;
    }
    if (top < 0) return 0;
    const int page = get(c, kVScrollSize);
    // Moves by the least that shows the whole band. With position 0 and a page of 80, a row at 100
    // of height 20 gives 100 + 20 - 80 = 40, while a row above the page goes to its top.
    if (top < pos)
      want = top;
    else if (top + height > pos + page)
      want = top + height - page;
  } else {
    // Without a group height there are no headings to scroll to, and below the word is used
    // directly as a row number.
    if (is_group(word)) return 0;
    const int visible = std::max(get(c, UI_visible_lines_Attr), 1);
    if (word < pos)
      want = word;
    else if (word >= pos + visible)
      want = word - visible + 1;
  }
  // Clamping before the comparison means a target beyond the range that ends up at the current
  // position counts as no move, and the bars are not touched.
  want = std::clamp(want, 0, get(c, kVScrollMax));
  if (want == pos) return 0;
  put(c, kVScrollPos, want);
  list_sync_scroll_bars(c);
  return 1;
}

}  // namespace lst
