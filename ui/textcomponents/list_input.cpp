// The List under the pointer: which item or heading a point lies on, and
// what a press and a release do there: selection on press, Select at the
// release, Activate at the release that ends a double click, a click on
// empty space, check boxes and the header's check-all box, links, column
// boundaries; hovering, dragging a selection with auto-scroll, and drags
// out of a drag site.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "list_internal.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/focus.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiplatform/timers.h"

namespace lst {

namespace {

constexpr int kDisarm = UI_Disarm_Action, kColumnSelect = UI_ColumnSelect_Action,
              kLinkAction = UI_Link_Action;
// Two presses this near each other (either way, unscaled) can be a double click.
constexpr int kDoubleClickSlack = 5;
// The hover help's event for a focus that left.
constexpr int kHelpFocusOut = 5;

// The one press in progress, shared by every List.
struct Press {
  DBHandle list = DB_HANDLE_ERROR;
  int id = -1;
  int x = 0, y = 0;
  int modifiers = 0;
  long time = 0;  // of a press that may start a double click; 0 none
  bool held = false, double_click = false, select_on_release = false, toggled = false;
  ui_timer_t* scroll_timer = nullptr;  // auto-scroll while dragging outside
  int scroll_key = 0;
};
Press& press_state() {
  static Press p;
  return p;
}

bool selected(DBHandle c, int item) {
  const Ints s(c, UI_selected_items_Attr);
  return std::binary_search(s.at, s.at + s.n, item);
}

void report_select(DBHandle c) {
  list_selected_names_later(c);
  put(c, UI_closing_Attr, 1);
  list_fire_select(c);
}

// Auto-scroll: every 50 ms the navigation key moves the focus on,
// extending the selection, until it stops moving.

void stop_auto_scroll() {
  Press& p = press_state();
  if (p.scroll_timer != nullptr) _ui_timer_kill(p.scroll_timer);
  p.scroll_timer = nullptr;
}

int auto_scroll_step(void* data, void* /*argument*/) {
  Press& p = press_state();
  p.scroll_timer = nullptr;
  const DBHandle c = handle_of(data);
  if (db_key_is_valid(c) == 0 || !p.held || p.list != c) return 0;
  const int focus = get(c, UI_focus_item_Attr);
  list_key_press(c, p.scroll_key, false, true);
  if (get(c, UI_focus_item_Attr) != focus)
    p.scroll_timer = _ui_timer_add(UI_AUTO_SCROLL_PERIOD, auto_scroll_step, data, nullptr);
  return 0;
}

// A column being resized by its header boundary.
struct ColumnDrag {
  DBHandle list = DB_HANDLE_ERROR;
  int column = -1;
  int offset = 0;   // of the pointer from the column's right edge
  int minimum = 0;  // the column's left edge, where its right edge stops
  int line = 0;     // the resize line's x, drawn or not
  bool drawn = false;
  long last_press = 0;
};
ColumnDrag& column_drag() {
  static ColumnDrag d;
  return d;
}

bool in_header(DBHandle c, int y) {
  const int top = list_content(c).y, header = get(c, kHeaderHeight);
  return header > 0 && y >= top && y < top + header;
}

// Where the columns' stops count from, in the List's coordinates.
int stops_origin(DBHandle c) {
  return list_content(c).x + get(c, kInnerShadow) - get(c, kHScrollPos) +
         get(c, kCheckWidth) + get(c, kImageWidth);
}

// The column whose right edge lies within a few pixels of x; -1.
int boundary_at(DBHandle c, int x) {
  const Ints stops(c, kColumnStops);
  const int origin = stops_origin(c);
  for (int k = 0; k < stops.n; ++k)
    if (stops[k] >= 0 && std::abs(x - (origin + stops[k])) <= _ui_scale(5)) return k;
  return -1;
}

// The column's new right edge at x: its stop moves, the later ones along.
void resize_column(DBHandle c, int x) {
  ColumnDrag& d = column_drag();
  const Ints stops(c, kColumnStops);
  if (d.column < 0 || d.column >= stops.n) return;
  list_column_width(c, d.column, std::max(x - d.offset - d.minimum, 0), false);
  d.minimum = stops_origin(c) + (d.column == 0 ? 0 : stops[d.column - 1]);
}

// The pointer dragging a column's edge: the column follows at once with
// full-window dragging, else an inverted line shows where it will end.
void drag_column(DBHandle c, int x) {
  ColumnDrag& d = column_drag();
  const int edge = std::max(d.minimum, x - d.offset);
  if (edge == d.line + 1) return;
  if (_ui_get_drag_full_windows() != 0) {
    resize_column(c, x);
    d.line = edge - 1;
    return;
  }
  const int old = d.line;
  d.line = edge - 1;
  list_invert_column_line(c, d.line);
  if (d.drawn) list_invert_column_line(c, old);
  d.drawn = true;
}

// The drag's end: the line goes, the column takes its width.
void end_column_drag(DBHandle c) {
  ColumnDrag& d = column_drag();
  if (d.drawn) {
    list_invert_column_line(c, d.line);
    d.drawn = false;
    resize_column(c, d.line + 1 + d.offset);
  }
  d.column = -1;
}

// A press on a drag site arms the drag with the pressed item's rectangle
// (the List's area off the items).
void arm_drag(DBHandle c, int id) {
  put(c, UI_last_entered_item_id_Attr, id);
  put(c, UI_drag_item_index_Attr, id);
  int r[4] = {};
  if (id >= 0 && list_item_rect(c, id, r) == 0) {
    const ui_arg_rect rect{r[0], r[1], r[2], r[3]};
    _ui_dnd_arm(c, &rect);
  } else {
    _ui_dnd_arm(c, nullptr);
  }
}

// A press on a link of an item's HTML label: _Link names its target and
// Link is reported; false when there is no link there or nobody listens.
bool press_link(DBHandle c, int id, int x, int y) {
  if (id < 0 || is_group(id) || _ui_krn_action_is_set(c, kLinkAction) != 1) return false;
  if (!list_item_selectable(c, id)) return false;
  std::string target;
  std::u16string title;
  if (!list_link_at(c, id, x, y, &target, &title)) return false;
  _ui_attr_modify_int(c, UI_link_Attr, target.c_str());
  list_flush_select(c);
  _ui_krn_do_action(c, kLinkAction);
  return true;
}

void report_update(DBHandle c) {
  list_flush_select(c);
  _ui_krn_do_action(c, kUpdate);
}

bool checkable(DBHandle c, int item) {
  return list_item_check_visible(c, item) && list_item_check_sensitive(c, item) &&
         list_item_selectable(c, item);
}

// Whether a point of the List lies on item i's check box: in the check
// column, or anywhere on the row of a check list that selects nothing and
// drags nothing.
bool on_check_box(DBHandle c, int item, int x) {
  if (!check_list(c) || !list_item_check_visible(c, item)) return false;
  const int column =
      x - list_content(c).x - get(c, kInnerShadow) + get(c, kHScrollPos);
  if (column >= 0 && column < get(c, kCheckWidth)) return true;
  return get(c, UI_selection_policy_Attr) == kNoSelect && get(c, UI_valid_drag_site_Attr) == 0;
}

// Whether a point lies on the header's check-all box.
bool on_check_all(DBHandle c, int x, int y) {
  const ListContent content = list_content(c);
  const int top = content.y, header = get(c, kHeaderHeight);
  if (header <= 0 || y < top || y >= top + header) return false;
  if ((get(c, UI_list_type_Attr) & (kTabBit | kCheckBit)) != (kTabBit | kCheckBit)) return false;
  const int a = x - content.x - get(c, kCheckWidth) - get(c, kInnerShadow);
  return a < 0;
}

// The check-all box: every checkable item unchecked when all are checked,
// else checked; Update follows.
void check_all(DBHandle c) {
  put(c, UI_last_entered_item_id_Attr, -1);
  const int count = list_checkable_count(c);
  const int state = get(c, kCheckState) == count ? 0 : 1;
  std::vector<int> states = ints(c, UI_item_states_Attr);
  for (int i = 0; i < static_cast<int>(states.size()); ++i)
    if (checkable(c, i)) states[static_cast<size_t>(i)] = state;
  put_ints(c, UI_item_states_Attr, states);
  put(c, kCheckState, state == 1 ? count : -count);
  put(c, UI_focus_item_Attr, -1);
  list_repaint(c);
  report_update(c);
}

// A press on an item's check box toggles it (Update); lists that select
// on the same click then select the item too (Select).
void toggle_check(DBHandle c, int item, int modifiers) {
  bool toggled = false;
  if (checkable(c, item)) {
    const Ints states(c, UI_item_states_Attr);
    const bool checked = item < states.n && states[item] == 1;
    put(c, UI_last_entered_item_id_Attr, item);
    list_set_check_state(c, item, checked ? 0 : 1);
    put(c, UI_focus_item_Attr, item);
    list_repaint(c);
    report_update(c);
    toggled = true;
  }
  const int policy = get(c, UI_selection_policy_Attr);
  if (toggled && policy != kBrowseSelect && policy != kExtendedSelect) return;
  if (!list_item_selectable(c, item)) return;
  list_select_item(c, item, modifiers, true);
  report_select(c);
}

}  // namespace

int list_item_at(DBHandle c, int x, int y) {
  const ListContent content = list_content(c);
  const int top = content.y + get(c, kHeaderHeight) + get(c, kInnerShadow);
  if (y < top || x < content.x || x >= content.x + content.w) return -1;
  if (y >= content.y + content.h) return -1;
  const int cell_h = std::max(get(c, kCellHeight), 1);
  const int group_h = get(c, kGroupHeight);
  const Ints starts(c, kGroupItemIndices), states(c, UI_group_states_Attr);
  const int n = item_count(c);
  const bool headings = group_h > 0 && starts.n > 0;
  int row_y = top - get(c, kVScrollPos) * (headings ? 1 : cell_h);
  const int ungrouped = headings ? std::min(starts[0], n) : n;
  for (int i = 0; i < ungrouped; ++i, row_y += cell_h)
    if (y >= row_y && y < row_y + cell_h) return i;
  if (!headings) return -1;
  for (int g = 0; g < starts.n; ++g) {
    if (y >= row_y && y < row_y + group_h) return g | kGroupBit;
    row_y += group_h;
    if (g < states.n && states[g] == 0) continue;
    const int end = g + 1 < starts.n ? std::min(starts[g + 1], n) : n;
    for (int i = std::max(starts[g], 0); i < end; ++i, row_y += cell_h)
      if (y >= row_y && y < row_y + cell_h) return i;
  }
  return -1;
}

int list_item_rect(DBHandle c, int word, int* rect) {
  const ListContent content = list_content(c);
  const int top = content.y + get(c, kHeaderHeight) + get(c, kInnerShadow);
  const int x0 = content.x + get(c, kInnerShadow);
  const int width = content.w - 2 * get(c, kInnerShadow);
  const int cell_h = std::max(get(c, kCellHeight), 1);
  const int group_h = get(c, kGroupHeight);
  const Ints starts(c, kGroupItemIndices), states(c, UI_group_states_Attr);
  const int n = item_count(c);
  const bool headings = group_h > 0 && starts.n > 0;
  int row_y = top - get(c, kVScrollPos) * (headings ? 1 : cell_h);
  const auto found = [&](int y, int h) {
    rect[0] = x0;
    rect[1] = y;
    rect[2] = std::max(width, 0);
    rect[3] = h;
    return 0;
  };
  const int ungrouped = headings ? std::min(starts[0], n) : n;
  if (!is_group(word) && word >= 0 && word < ungrouped) return found(row_y + word * cell_h, cell_h);
  row_y += ungrouped * cell_h;
  if (!headings) return -1;
  for (int g = 0; g < starts.n; ++g) {
    if (word == (g | kGroupBit)) return found(row_y, group_h);
    row_y += group_h;
    const int end = g + 1 < starts.n ? std::min(starts[g + 1], n) : n;
    if (g < states.n && states[g] == 0) {
      if (!is_group(word) && word >= starts[g] && word < end) return -1;
      continue;
    }
    if (!is_group(word) && word >= starts[g] && word < end)
      return found(row_y + (word - starts[g]) * cell_h, cell_h);
    row_y += std::max(end - std::max(starts[g], 0), 0) * cell_h;
  }
  return -1;
}

bool list_on_group_button(DBHandle c, int word, int x, int y) {
  int band[4] = {}, part = 0, button[4] = {};
  if (word < 0 || !is_group(word) || list_item_rect(c, word, band) != 0 ||
      !list_group_button(c, word & kIndexMask, band, &part, button))
    return false;
  return x >= button[0] && x < button[0] + button[2] && y >= button[1] && y < button[1] + button[3];
}

int list_show_item_help(DBHandle c, int word) {
  const auto* fallback =
      static_cast<const char16_t*>(_ui_attr_retrieve_ptr(c, UI_default_help_text_Attr));
  const char16_t* text = fallback;
  if (word >= 0) {
    const bool group = is_group(word);
    const int index = word & kIndexMask;
    const Array<char16_t* const> helps(c, group ? UI_group_help_text_Attr : UI_item_help_text_Attr);
    if (index < helps.n && helps[index] != nullptr) text = helps[index];
  }
  const auto* now = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(c, UI_help_text_Attr));
  const std::u16string a = now != nullptr ? now : u"", b = text != nullptr ? text : u"";
  if (now != nullptr && a == b) return 0;
  _ui_attr_modify_int(c, UI_help_text_Attr, b.c_str());
  return 1;
}

int list_header_column_at(DBHandle c, int x) {
  const int a = x - list_content(c).x + get(c, kHScrollPos) - get(c, kImageWidth) -
                get(c, kCheckWidth) - get(c, kInnerShadow);
  const Ints stops(c, kColumnStops);
  for (int k = 0; k < stops.n; ++k)
    if (stops[k] < 0 || a <= stops[k]) return k;
  return stops.n == 0 ? 0 : -1;
}

void list_motion(DBHandle c, int x, int y) {
  if (column_drag().list == c && column_drag().column >= 0) {
    drag_column(c, x);
    return;
  }
  Press& p = press_state();
  if (p.held && p.list == c) {
    // Dragging: the selection follows the pointer over the items, and
    // scrolls on beyond their edges.
    stop_auto_scroll();
    if (get(c, UI_valid_drag_site_Attr) != 0) {
      // Leaving the pressed item's rectangle starts the drag.
      if (_ui_dnd_check_start(c, x, y) == 0) p.double_click = p.select_on_release = p.held = false;
      return;
    }
    const int id = list_item_at(c, x, y);
    const int policy = get(c, UI_selection_policy_Attr);
    if (id >= 0 && !is_group(id)) {
      if ((policy == kBrowseSelect || policy == kExtendedSelect) && list_item_selectable(c, id) &&
          id != get(c, UI_focus_item_Attr)) {
        list_select_item(c, id, policy == kExtendedSelect ? static_cast<int>(UI_KEY_SHIFT) : 0,
                         true);
        list_repaint(c);
      }
      return;
    }
    const ListContent content = list_content(c);
    const int top = content.y + get(c, kHeaderHeight) + get(c, kInnerShadow);
    const int bottom = content.y + content.h;
    const int direction = y < top ? kUp : y >= bottom ? kDown : 0;
    if (direction == 0 || (policy != kBrowseSelect && policy != kExtendedSelect)) return;
    p.scroll_key = (direction << 16) | static_cast<int>(UI_KEY_SHIFT);
    auto_scroll_step(handle_word(c), nullptr);
    return;
  }
  // Hovering: the entered item and column, the hot item, Trigger.
  uit()._ui_help_event(c, 3);
  const int id = list_item_at(c, x, y);
  put(c, kLastColumn, list_header_column_at(c, x));
  // A link's title is the help while the pointer is on the link.
  std::string target;
  std::u16string title;
  const bool on_link =
      id >= 0 && !is_group(id) && list_link_at(c, id, x, y, &target, &title) && !title.empty();
  const auto* shown = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(c, kLinkHelpText));
  if (on_link && (shown == nullptr || title != shown)) {
    _ui_attr_modify_int(c, kLinkHelpText, title.c_str());
    _ui_attr_modify_int(c, UI_help_text_Attr, title.c_str());
    uit()._ui_help_event(c, 7);
  } else if (!on_link && shown != nullptr && *shown != 0) {
    _ui_attr_modify_int(c, kLinkHelpText, u"");
    list_show_item_help(c, id);
    uit()._ui_help_event(c, 7);
  }
  const int on_button = list_on_group_button(c, id, x, y) ? 1 : 0;
  if (id == get(c, UI_last_entered_item_id_Attr)) {
    // Along a heading: onto its button or off it.
    if (is_group(id) && get(c, UI_sensitive_Attr) != 0 && on_button != get(c, kGroupMenuHot)) {
      put(c, kGroupMenuHot, on_button);
      list_repaint(c);
    }
    return;
  }
  put(c, UI_last_entered_item_id_Attr, id);
  if (!on_link && list_show_item_help(c, id) != 0) uit()._ui_help_event(c, 7);
  if (get(c, UI_sensitive_Attr) == 0) return;
  const bool heading_change = is_group(id) || is_group(get(c, kHotItem));
  put(c, kHotItem, id);
  put(c, kGroupMenuHot, on_button);
  if (check_list(c) || heading_change) list_repaint(c);
  if (_ui_krn_action_is_set(c, kTrigger) == 1 && _ui_comp_accepts_input(c) == 1)
    _ui_krn_do_action(c, kTrigger);
}

void list_drag_started(DBHandle c) {
  Press& p = press_state();
  stop_auto_scroll();
  if (p.select_on_release && p.list == c) {
    p.select_on_release = false;
    // The dragged item joins the selection when the press left it out.
    const int dragged = get(c, UI_drag_item_index_Attr);
    if (p.id >= 0 && !is_group(p.id) && dragged >= 0 && !selected(c, dragged)) {
      list_select_item(c, dragged, static_cast<int>(UI_KEY_CTRL), true);
      p.toggled = false;
    }
    if (!(p.toggled && p.modifiers == 0)) {
      put(c, kLastColumn, -1);
      list_selected_names_later(c);
      put(c, UI_closing_Attr, 0);
      list_fire_select(c);
    }
  }
  p.toggled = p.double_click = p.held = false;
}

void list_enter(DBHandle c, const int* point) {
  uit()._ui_help_event(c, 1);
  if (point == nullptr) {
    put(c, UI_last_entered_item_id_Attr, -1);
    return;
  }
  list_motion(c, point[0], point[1]);
}

void list_leave(DBHandle c) {
  uit()._ui_help_event(c, 2);
  put(c, UI_last_entered_item_id_Attr, -1);
  list_show_item_help(c, -1);
  const bool heading_change = is_group(get(c, kHotItem));
  put(c, kHotItem, -1);
  put(c, kGroupMenuHot, 0);
  if (check_list(c) || heading_change) list_repaint(c);
  if (get(c, UI_sensitive_Attr) != 0 && _ui_krn_action_is_set(c, kTrigger) == 1 &&
      _ui_comp_accepts_input(c) == 1)
    _ui_krn_do_action(c, kTrigger);
}

void list_press(DBHandle c, long time, int modifiers, int x, int y) {
  uit()._ui_help_event(c, 4);
  if (get(c, UI_sensitive_Attr) == 0) return;
  Press& p = press_state();
  if (on_check_all(c, x, y)) {
    check_all(c);
    return;
  }
  if (in_header(c, y)) {
    // A boundary starts resizing its column (a second press in the
    // double-click time fits it to its contents); elsewhere the column
    // is selected.
    ColumnDrag& d = column_drag();
    const int boundary = boundary_at(c, x);
    if (boundary >= 0) {
      if (d.list == c && d.last_press != 0 && time - d.last_press < _ui_get_double_click_time()) {
        d.last_press = 0;
        d.column = -1;
        list_column_width(c, boundary, 0, true);
        return;
      }
      const Ints stops(c, kColumnStops);
      d.list = c;
      d.column = boundary;
      d.offset = x - (stops_origin(c) + stops[boundary]);
      d.minimum = stops_origin(c) + (boundary == 0 ? 0 : stops[boundary - 1]);
      d.line = stops_origin(c) + stops[boundary] - 1;
      d.drawn = false;
      d.last_press = time;
      return;
    }
    const int column = list_header_column_at(c, x);
    put_ints(c, UI_selected_columns_Attr,
             column >= 0 ? std::vector<int>{column} : std::vector<int>{});
    if (_ui_krn_action_is_set(c, kColumnSelect) == 1) {
      list_flush_select(c);
      _ui_krn_do_action(c, kColumnSelect);
    }
    return;
  }
  const int id = list_item_at(c, x, y);
  const bool drag_site = get(c, UI_valid_drag_site_Attr) != 0;
  const bool near =
      std::abs(x - p.x) <= kDoubleClickSlack && std::abs(y - p.y) <= kDoubleClickSlack;
  const bool second = p.time != 0 && p.time < time && time - p.time < _ui_get_double_click_time() &&
                      p.list == c && p.id == id && near;
  const bool linked = press_link(c, id, x, y);
  if (!linked && !second && drag_site) arm_drag(c, id);
  if (linked) {
    // The press was the link's: it selects nothing.
  } else if (second) {
    p.time = 0;
    p.double_click = true;
    if (id >= 0 && !is_group(id) && list_item_selectable(c, id) && !selected(c, id))
      list_select_item(c, id, modifiers, true);
  } else if (id == -1) {
    if (get(c, UI_selection_policy_Attr) != kBrowseSelect) list_select_item(c, -1, modifiers, true);
    p.select_on_release = p.held = true;
    p.toggled = false;
    p.time = 0;
  } else if (!is_group(id) && on_check_box(c, id, x)) {
    // Held stays clear: the release reports nothing more.
    toggle_check(c, id, modifiers);
    p.time = time;
  } else if (!is_group(id)) {
    if (list_item_selectable(c, id)) {
      if (drag_site) {
        p.toggled = selected(c, id);
        if (!selected(c, id) || modifiers != 0)
          list_select_item(c, id, modifiers, true);
        else
          put(c, UI_focus_item_Attr, id);
      } else {
        list_select_item(c, id, modifiers, true);
      }
      p.held = p.select_on_release = true;
    }
    p.time = time;
  } else if (list_on_group_button(c, id, x, y)) {
    // The button acts at the release.
    put(c, kGroupMenuDown, 1);
    p.time = time;
    p.double_click = false;
  } else {
    const int group = id & kIndexMask;
    if (list_group_sensitive(c, group)) {
      put(c, UI_focus_item_Attr, id);
      p.toggled = false;
      p.held = p.select_on_release = true;
    }
    p.time = time;
    p.double_click = false;
  }
  put(c, kLastColumn, list_header_column_at(c, x));
  p.x = x;
  p.y = y;
  p.list = c;
  p.modifiers = modifiers;
  p.id = id;
  list_repaint(c);
  if (_ui_krn_action_is_set(c, kArm) == 1) _ui_krn_do_action(c, kArm);
}

namespace {

// The end of a press: by its release, or by the pointer taken away (which
// ends no double click and leaves a drag that took the pointer running).
void end_press(DBHandle c, bool released) {
  Press& p = press_state();
  const bool button_down = get(c, kGroupMenuDown) != 0;
  put(c, kGroupMenuDown, 0);
  if (released && p.double_click && p.list == c) {
    if (p.id >= 0 && !is_group(p.id) && list_item_selectable(c, p.id)) {
      list_selected_names_later(c);
      list_flush_select(c);
      _ui_krn_do_action(c, kActivate);
    } else if (p.id >= 0 && is_group(p.id)) {
      const int group = p.id & kIndexMask;
      if (_ui_krn_action_is_set(c, kGroupActivate) == 1) {
        list_flush_select(c);
        _ui_krn_do_action(c, kGroupActivate);
      } else {
        const Ints states(c, UI_group_states_Attr);
        list_set_group_state(c, group, group < states.n && states[group] == 0, true);
      }
    }
  } else if (button_down && p.list == c && p.id >= 0 && is_group(p.id)) {
    const int group = p.id & kIndexMask;
    const Ints states(c, UI_group_states_Attr);
    put(c, UI_last_entered_item_id_Attr, p.id);
    list_set_group_state(c, group, group < states.n && states[group] == 0, true);
  } else if (p.held && p.list == c) {
    p.held = false;
    stop_auto_scroll();
    if (p.select_on_release) {
      p.select_on_release = false;
      const bool drag_site = get(c, UI_valid_drag_site_Attr) != 0;
      if (drag_site && p.modifiers == 0 && p.id >= 0 && !is_group(p.id) && p.toggled)
        list_select_item(c, p.id, p.modifiers, true);
      if (p.id >= 0 || p.toggled || get(c, UI_selection_policy_Attr) != kBrowseSelect)
        report_select(c);
    }
  }
  p.double_click = false;
  if (released) _ui_dnd_arm(DB_HANDLE_ERROR, nullptr);
  list_repaint(c);
  if (_ui_krn_action_is_set(c, kDisarm) == 1) _ui_krn_do_action(c, kDisarm);
}

}  // namespace

void list_release(DBHandle c) {
  if (get(c, UI_sensitive_Attr) == 0) return;
  if (column_drag().list == c && column_drag().column >= 0) {
    end_column_drag(c);
    return;
  }
  end_press(c, true);
}

void list_focus_change(DBHandle c, bool in) {
  if (in) {
    _ui_focus_in(c);
  } else {
    uit()._ui_help_event(c, kHelpFocusOut);
    _ui_focus_out(c);
    // A press in progress ends without its Select.
    Press& p = press_state();
    if (p.list == c) p.held = p.select_on_release = false;
  }
  if (db_key_is_valid(c) != 0) list_repaint(c);
}

void list_grab_lost(DBHandle c) {
  if (get(c, UI_sensitive_Attr) == 0) return;
  ColumnDrag& d = column_drag();
  if (d.list == c && d.column >= 0) {
    // The column keeps its width; only the line goes.
    if (d.drawn) list_invert_column_line(c, d.line);
    d.drawn = false;
    d.column = -1;
    return;
  }
  end_press(c, false);
}

}  // namespace lst
