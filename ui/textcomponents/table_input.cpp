// Every input of a Table through one entry: presses, releases and motion
// in the panes (click and drag selection, double clicks, drag sources,
// auto-scroll), right presses and popup menus, crossings, focus, keys,
// scroll-bar moves, timers, drag and drop over the table, and the header
// strips (column selection, column menus, resizing a column by its border).
#include <algorithm>
#include <cstdlib>

#include "table_internal.h"
#include "uikernel/action_ids.h"
#include "uiplatform/redraw.h"
#include "uiresources/instances.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr_ids.h"
#include "uikernel/menus.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/focus.h"
#include "uiplatform/graphics.h"
#include "uiplatform/help.h"
#include "uiplatform/services.h"
#include "uiplatform/timers.h"
#include "uiresources/trail.h"

namespace tbl {

namespace {

// Turns the numbered events of a table into selection, scrolling, resizing, menu and action calls.
// table_event is the single entry: it checks the handle, sends two ranges of codes to the header
// strip handlers and the rest to one handler per kind of input. The handlers share the gesture
// record g, which a press fills, motion and timer ticks read, and a release or drag start settles.
// A press changes the selection at once but normally leaves it unreported; the pending flag
// carries that debt until exactly one later step pays it or drops it.
constexpr int kNearPixels = 5;

// One pointer gesture exists at a time, whichever table it is in.
struct Gesture {
  // Zero means there is no earlier press that a new one could pair with as a double click.
  unsigned press_time = 0;
  int press_x = 0, press_y = 0;
  int press_keys = 0;
  DBHandle press_table = DB_HANDLE_ERROR;
  // A plain cell index, row * columns + column, or -1 when the press hit no cell.
  int press_item = -1;
  bool double_click = false;
  // Set while a pane press is in progress; header presses leave it alone and use only pending.
  bool held = false;
  // The selection was changed by a press but has not been reported yet. Release and drag start
  // both clear it, so the report is made once.
  bool pending = false;
  // The plain press landed on a cell that was already selected in a drag-site table, so reducing
  // the selection to that cell waits for the release.
  bool was_selected = false;
  ui_timer_t* timer = nullptr;
  DBHandle timer_table = DB_HANDLE_ERROR;
  int resize_column = -1;
  bool on_border = false;
  // Distance from the column's right edge to the pointer at the press, subtracted again during the
  // drag so the border does not jump to the pointer.
  int grab_offset = 0;
  int left_limit = 0;
  // The resize guide line. A zero width means nothing is drawn on screen, so there is nothing to
  // invert back.
  Rect line;
};
Gesture g;

int keys_of(int key) { return key & (kShift | kCtrl | kAlt); }

int tick(void* data, void* argument) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  const int code = static_cast<int>(reinterpret_cast<intptr_t>(argument));
  if (code == kEvDragTick) g.timer = nullptr;
  const int keep = table_timer_callback(c, code);
  if (keep == 0 && g.timer != nullptr && code == kEvDropTick) g.timer = nullptr;
  return keep;
}

// Clears the pointer after the kill, so calling it again with no timer running does nothing.
void stop_timer() {
  if (g.timer != nullptr) _ui_timer_kill(g.timer);
  g.timer = nullptr;
}

// Selection scrolling and drop scrolling share one timer, so starting either ends the other.
void start_timer(DBHandle c, int code) {
  stop_timer();
  g.timer_table = c;
  g.timer = _ui_timer_add(UI_AUTO_SCROLL_PERIOD, tick, reinterpret_cast<void*>(static_cast<uintptr_t>(c)),
                          reinterpret_cast<void*>(static_cast<intptr_t>(code)));
}

// Converts pane coordinates to table coordinates by adding the locked width or height for the
// scrolling panes. With a locked width of 60, x = 10 in a scrolling pane becomes 70. The value
// -32768 marks an absent coordinate and must pass through unchanged, since right_press tests for
// it.
void to_cell_space(DBHandle c, int id, int* x, int* y) {
  if ((id & kLockedColumnsFlag) == 0 && *x != -32768) *x += get(c, kLockedColumnWidth);
  if ((id & kLockedRowsFlag) == 0 && *y != -32768) *y += get(c, kLockedRowHeight);
}

// The key state is stored before the action fires, so whatever handles Arm can read it from the
// table.
void fire_arm(DBHandle c, int key) {
  if (_ui_krn_action_is_set(c, UI_Arm_Action) == 0) return;
  put(c, UI_key_pressed_Attr, key);
  table_fire_bound(c, UI_Arm_Action);
}

// Splits a cell index back into row and column: with 5 columns, 17 is row 3, column 2. A negative
// index or a table with no columns gives null, which also avoids dividing by zero.
const Cell* cell_at(DBHandle c, int p) {
  const int columns = column_count(c);
  return p >= 0 && columns > 0 ? table_cell(c, p / columns, p % columns) : nullptr;
}

bool frame_part_defined(DBHandle c, int state) {
  const int p = table_border_part(c);
  return p >= 0 && _ui_style_defines_part(get(c, UI_style_id_Attr), p, state) != 0;
}

// The offsets move the element's rectangle into the space in which the later _ui_dnd_check_start
// call passes the pointer; header strips pass the locked width or height here.
void arm_drag(DBHandle c, int position, int dx, int dy) {
  Rect r;
  table_element_rect(c, position, false, &r);
  const ui_arg_rect a{r.x + dx, r.y + dy, r.w, r.h};
  _ui_dnd_arm(c, &a);
}

int press(DBHandle c, int id, unsigned time, int key, int x, int y) {
  to_cell_space(c, id, &x, &y);
  _ui_help_event(c, 4);
  int row = -1, column = -1;
  const int p = table_hit_cell(c, x, y, true, &row, &column);
  const Cell* cell = cell_at(c, p);
  const bool drag_site = get(c, UI_valid_drag_site_Attr) != 0;
  if (p >= 0 && cell != nullptr && table_range_selectable(c, p, key) != 0) {
    const unsigned dc = static_cast<unsigned>(_ui_get_double_click_time());
    // The second press must hit the same cell of the same table, at most 5 pixels away on each
    // axis, and strictly inside the interval. With an interval of 500 and a first press at 1000,
    // 1499 pairs and 1500 does not.
    if (g.press_time != 0 && time > g.press_time && time < g.press_time + dc && g.press_table == c &&
        g.press_item == p && std::abs(x - g.press_x) <= kNearPixels && std::abs(y - g.press_y) <= kNearPixels) {
      // Clearing the time makes a third quick press start a new pair instead of counting as
      // another double click.
      g.press_time = 0;
      g.double_click = true;
      if (table_is_selected(c, p) == 0) table_select_cell(c, p, key, true);
    } else {
      g.was_selected = drag_site && table_is_selected(c, p) != 0;
      // A plain press on a selected cell only moves the focus, so a drag can still take the whole
      // selection. If no drag follows, release selects the single cell.
      if (g.was_selected && keys_of(key) == 0)
        table_set_focus_cell(c, p, 0, true);
      else
        table_select_cell(c, p, key, true);
      if (drag_site && (cell->flags & kDragSiteBit) != 0) {
        // kEvDragStart reads UI_drag_item_index_Attr to learn what is being dragged, so it must be
        // set before the drag can begin.
        put(c, UI_last_entered_item_id_Attr, p);
        put(c, UI_drag_item_index_Attr, p);
        arm_drag(c, p, 0, 0);
      }
      g.pending = g.held = true;
      g.press_time = time;
      g.double_click = false;
    }
    fire_arm(c, key);
  } else {
    if (p < 0 || cell == nullptr) {
      // A press outside the cells still selects and opens a gesture, except under browse
      // selection. A cell that exists but cannot be selected takes neither path and only has its
      // position recorded.
      if (get(c, UI_selection_policy_Attr) != kBrowseSelect) {
        fire_arm(c, key);
        table_select_cell(c, p, key, true);
        g.held = g.pending = true;
        g.was_selected = false;
      }
    }
    g.press_time = 0;
    g.double_click = false;
  }
  g.press_x = x;
  g.press_y = y;
  g.press_keys = key;
  g.press_table = c;
  g.press_item = p;
  return 0;
}

// Serves both a real release and a lost grab. A lost grab neither disarms the drag nor activates a
// double click, but it still finishes a held gesture and reports its selection.
int release(DBHandle c, bool is_release) {
  if (is_release) _ui_dnd_arm(DB_HANDLE_ERROR, nullptr);
  if (g.held || g.double_click) table_fire_bound(c, UI_Disarm_Action);
  if (is_release && g.press_table == c && g.double_click) {
    // The selected names are brought up to date and the selection is reported before Activate
    // runs, so its handler sees the current choice.
    table_sel_cells_to_names(c);
    table_select_notify(c, 0);
    _ui_krn_do_action(c, UI_Activate_Action);
    g.double_click = false;
    return 0;
  }
  if (g.held) {
    g.held = false;
    stop_timer();
    if (g.pending) {
      g.pending = false;
      // No drag came of the plain press on a selected cell, so the selection it held back is made
      // now, before the names are collected.
      if (get(c, UI_valid_drag_site_Attr) != 0 && g.was_selected && keys_of(g.press_keys) == 0)
        table_select_cell(c, g.press_item, g.press_keys, true);
      g.was_selected = false;
      table_sel_cells_to_names(c);
      put(c, UI_closing_Attr, 1);
      table_select_notify(c, kEvSelectDue);
    }
  }
  g.double_click = false;
  return 0;
}

int motion(DBHandle c, int id, int x, int y) {
  to_cell_space(c, id, &x, &y);
  int row = -1, column = -1;
  if (!g.held || g.press_table != c) {
    _ui_help_event(c, 3);
    const int p = table_hit_cell(c, x, y, true, &row, &column);
    // Nothing more happens while the pointer stays on one item; crossing resets the stored item to
    // -1 so that re-entering the same cell counts as a change.
    if (p == get(c, UI_last_entered_item_id_Attr)) return 0;
    if (table_cell_help(c, row, column) != 0) _ui_help_event(c, 7);
    put(c, UI_last_entered_item_id_Attr, p);
    // A cell with a link is highlighted while the pointer is over it (the
    // link cursor shows).
    const Cell* cell = cell_at(c, p);
    const int over_link = cell != nullptr && cell->link != nullptr && *cell->link != 0 ? 1 : 0;
    if (over_link != (get(c, UI_highlight_Attr) != 0 ? 1 : 0)) {
      put(c, UI_highlight_Attr, over_link);
      table_modify_notify(c, UI_highlight_Attr);
      // The notification may have destroyed the table, so the handle is checked again before it is
      // used for Trigger.
      if (db_key_is_valid(c) == 0) return 0;
    }
    if (_ui_comp_accepts_input(c) != 0) table_fire_bound(c, UI_Trigger_Action);
    return 0;
  }
  // Each motion cancels the auto-scroll; it is started again below only if the pointer is still
  // outside the rows or columns.
  stop_timer();
  // A zero result gives the gesture up: with held and pending cleared, the later release reports
  // no selection.
  if (_ui_dnd_check_start(c, x, y) == 0) {
    g.pending = g.double_click = g.held = false;
    return 0;
  }
  // In a drag-site table, moving the pointer is for dragging, so it never extends the selection.
  if (get(c, UI_valid_drag_site_Attr) != 0) return 0;
  // This hit test is the loose one: it can return a cell even where the strict tests below find no
  // row or column, which lets the selection grow while the pointer is outside.
  int p = table_hit_cell(c, x, y, false, &row, &column);
  if (p < 0) return 0;
  const int before = table_cell_lock_flags(c, get(c, UI_focus_item_Attr));
  const int now = table_cell_lock_flags(c, p);
  // The exclusive or is nonzero when focus and pointer lie on different sides of the locked
  // columns. The scrolling part then goes back to position 0, and the hit test is repeated because
  // another cell may now be under the pointer.
  if (((before ^ now) & kLockedColumnsFlag) != 0) {
    table_scroll_horizontal(c, 0, 0, 0, true);
    p = table_hit_cell(c, x, y, false, &row, &column);
  }
  if (((before ^ now) & kLockedRowsFlag) != 0) {
    table_scroll_rows(c, 0, 0, 0, true);
    p = table_hit_cell(c, x, y, false, &row, &column);
  }
  if (p < 0 || cell_at(c, p) == nullptr || table_range_selectable(c, p, kShift) == 0) return 0;
  table_extend_to_cell(c, p, true);
  if (table_hit_row(c, y, true) < 0 || table_hit_column(c, x, nullptr, true) < 0) start_timer(c, kEvDragTick);
  return 0;
}

// Moves the focus cell one step per tick and extends the selection to it. With 5 columns, focus 12
// is row 2, column 2: a step right gives 13, and a step down from there gives 18. The column tests
// keep a sideways step from wrapping into another row.
int drag_tick(DBHandle c) {
  const int columns = column_count(c);
  if (columns <= 0) return 0;
  int f = get(c, UI_focus_item_Attr);
  int first = 0, last = -1;
  table_visible_columns(c, &first, &last);
  bool moved = false;
  const int k = f % columns;
  if (k <= first && k > 0) {
    --f;
    moved = true;
  } else if (k >= last && k < columns - 1) {
    ++f;
    moved = true;
  }
  const int r = f / columns, v = get(c, UI_vert_scroll_Attr), b = get(c, UI_bottom_pos_Attr);
  const int n = get(c, UI_visible_rows_Attr), rows = row_count(c);
  if (r <= v && r > 0) {
    f -= columns;
    // With the scroll position at 10 and 8 visible rows, a focus row of 10 or less steps up and
    // one of 17 or more steps down.
    moved = true;
  } else if (r >= v + n - 1) {
    if (r < rows - 1) {
      f += columns;
      moved = true;
    } else if (v < b) {
      // The focus is already on the last row, so only the view moves, one row at a time until the
      // bottom position.
      table_scroll_rows(c, 0, 0, v + 1, true);
    }
  }
  if (moved) table_extend_to_cell(c, f, true);
  // The timer that led here has been used up, so the next tick is requested here; motion, release
  // and drag start stop the chain.
  start_timer(c, kEvDragTick);
  return 0;
}

// Menus are tried from the most specific outwards: the cell's own, the column's, then the table's.
// A missing y marks a press on a column header and a missing x one on a row header.
int right_press(DBHandle c, int id, int x, int y) {
  to_cell_space(c, id, &x, &y);
  int p = -1;
  if (y == -32768 && x != -32768) {
    const int k = table_hit_column(c, x, nullptr, true);
    if (k >= 0) p = k | kColumnBit;
  } else if (x == -32768 && y != -32768) {
    const int r = table_hit_row(c, y, true);
    if (r >= 0) p = r | kRowBit;
  }
  if (p < 0) p = x != -32768 && y != -32768 ? table_hit_cell(c, x, y, true, nullptr, nullptr) : -1;
  put(c, UI_last_entered_item_id_Attr, p);
  // Header hits carry a tag bit outside kIndexMask, so only an untagged value may be used as a
  // cell index.
  const bool is_cell = p >= 0 && (p & ~kIndexMask) == 0;
  auto* cell = is_cell ? const_cast<Cell*>(cell_at(c, p)) : nullptr;
  if (cell != nullptr && (cell->flags & kSensitiveBit) != 0) {
    if (!(g.press_table == c && g.held)) {
      // Selecting on a right press applies only to an unselected cell, so a menu opened over a
      // larger selection keeps it whole.
      if (get(c, UI_select_on_rmb_Attr) != 0 && table_is_selected(c, p) == 0) {
        table_select_cell(c, p, 0, true);
        table_sel_cells_to_names(c);
        put(c, UI_closing_Attr, 0);
        table_select_notify(c, UI_Select_Action);
      } else {
        table_set_focus_cell(c, p, 0, true);
      }
    }
    g.held = false;
    stop_timer();
    if (cell->popup != DB_HANDLE_ERROR) {
      if (db_key_is_valid(cell->popup) != 0) {
        _ui_krn_process_button3(c, cell->popup);
        return 0;
      }
      // The menu no longer exists, so the stale handle is dropped and the search goes on to the
      // wider menus.
      cell->popup = DB_HANDLE_ERROR;
    }
  }
  if (p >= 0 && (p & kColumnBit) != 0) {
    Array<DBHandle> menus(c, kColumnPopupMenus);
    const int k = p & kIndexMask;
    if (k < menus.n && menus.at[k] != DB_HANDLE_ERROR) {
      if (db_key_is_valid(menus.at[k]) != 0) {
        _ui_krn_process_button3(c, menus.at[k]);
        return 0;
      }
      menus.at[k] = DB_HANDLE_ERROR;
    }
  }
  // A cell without the inherit bit ends the search here, so the table's menu does not appear over
  // it.
  if (cell != nullptr && (cell->flags & kInheritMenuBit) == 0) return 0;
  const DBHandle menu = _ui_krn_get_popup_menu(c);
  if (menu != DB_HANDLE_ERROR && menu != 0) _ui_krn_process_button3(c, menu);
  return 0;
}

int focus_change(DBHandle c, bool in) {
  if (in) {
    _ui_focus_in(c);
  } else {
    _ui_focus_out(c);
    _ui_help_event(c, 5);
    // Losing the focus abandons the gesture, and its selection is not reported by a later release.
    if (g.press_table == c && g.held) g.pending = g.held = false;
  }
  table_update(c, kUpdateCellsLater);
  const int p = table_border_part(c);
  return p >= 0 && _ui_style_defines_part(get(c, UI_style_id_Attr), p,
                                          _ui_comp_draw_state(c, get(c, UI_style_id_Attr), p)) != 0
             ? 1
             : 0;
}

// The table's own key handling comes first, and a key it uses never reaches the Key action. The
// result is 1 when the key was used by either.
int key_event(DBHandle c, int key) {
  if (table_key_press(c, key, true) != 0) return 1;
  if ((key & 0xFFFFFF) == 0 || _ui_krn_action_is_set(c, UI_Key_Action) == 0) return 0;
  // While a trail is being read the queue is left as it is; the two single-key attributes are set
  // either way.
  if (_ui_is_reading_trail() == 0) {
    std::vector<int> queue = ints(c, UI_tree_key_pressed_Attr);
    queue.push_back(key);
    put_ints(c, UI_tree_key_pressed_Attr, queue);
  }
  put(c, UI_key_pressed_Attr, key);
  put(c, UI_last_key_pressed_Attr, key);
  table_select_notify(c, 0);
  _ui_krn_do_action(c, UI_Key_Action);
  return 1;
}

// An enter that is not real is ignored, but a leave that is not real still resets the link
// highlight, the entered item and the cell help. The result is 1 when the frame has a hot look
// that must change.
int crossing(DBHandle c, bool enter, int real) {
  int result = 0;
  if (enter) {
    if (real == 0) return 0;
    if (frame_part_defined(c, UI_STATE_HOT)) {
      put(c, UI_display_flags_Attr, 1);
      result = 1;
    }
    _ui_help_event(c, 1);
    return result;
  }
  if (real != 0) {
    _ui_help_event(c, 2);
    if (frame_part_defined(c, UI_STATE_HOT)) {
      put(c, UI_display_flags_Attr, 0);
      result = 1;
    }
  }
  if (get(c, UI_highlight_Attr) != 0) {
    put(c, UI_highlight_Attr, 0);
    table_modify_notify(c, UI_highlight_Attr);
  }
  put(c, UI_last_entered_item_id_Attr, -1);
  table_cell_help(c, -1, -1);
  if (_ui_comp_accepts_input(c) != 0) table_fire_bound(c, UI_Trigger_Action);
  return result;
}

// ---- Header strips ------------------------------------------------------------------------------

void invert_line(DBHandle c, const Rect& line) {
  const Parts* p = table_parts(c);
  if (p == nullptr) return;
  ui_gc_t gc{};
  if (_ui_gc_for_window(static_cast<HWND>(p->outer), 0, &gc) != 0) return;
  const ui_rect_t r{line.x, line.y, line.w, line.h};
  _ui_gr_invert_rect(&gc, &r);
  _ui_gr_close_gc(&gc);
}

int column_header(DBHandle c, int id, int kind, unsigned time, int key, const int* point) {
  const bool scrolling = (id & kLockedColumnsFlag) == 0;
  // Pointer positions in the scrolling strip start after the locked columns, so their width is
  // added before hit tests on the whole table.
  const int lw = scrolling ? get(c, kLockedColumnWidth) : 0;
  switch (kind) {
    case kHdrHover: {
      // For hover events the key argument carries the x position, and a negative one means no
      // column is under the pointer.
      const int x = key;
      _ui_help_event(c, 3);
      int resizable = 0;
      table_column_edge(c, id, x, &resizable);
      int hovered = -1;
      bool on_menu = false;
      if (x >= 0) {
        int left = 0;
        const int k = table_hit_column(c, x + lw, &left, true);
        if (k >= 0 && resizable == 0) {
          const Array<const DBHandle> menus(c, kColumnChildMenus);
          const Ints widths(c, kFineColumnWidths);
          const int m = get(c, kColumnMenuWidth);
          // The menu zone is the last m pixels of the column. For left 100, width 80 and m 16 it
          // runs from 164 to 179. The result is kept in kColumnMenu, which the next press reads.
          if (k < menus.n && menus[k] != DB_HANDLE_ERROR && menus[k] != 0 && k < widths.n)
            on_menu = x + lw >= left + widths[k] - m && x + lw < left + widths[k];
        }
        if (k >= 0) hovered = k | kColumnBit;
      }
      put(c, kColumnMenu, on_menu ? 1 : 0);
      if (get(c, UI_drag_item_index_Attr) != hovered) {
        put(c, UI_drag_item_index_Attr, hovered);
        if (_ui_attr_count(c, kColumnHelpText) > 0 &&
            table_cell_help(c, -1, hovered >= 0 ? hovered & kIndexMask : -1) != 0)
          _ui_help_event(c, 7);
      }
      table_update(c, kUpdateColumnHeaders);
      return resizable;
    }
    case kHdrPress: {
      _ui_help_event(c, 4);
      int resizable = 0;
      // A press near a border grabs the column for resizing; only a press away from borders
      // selects a column or opens its menu.
      g.resize_column = table_column_edge(c, id, point[0], &resizable);
      g.on_border = resizable != 0;
      if (!g.on_border) {
        const int k = table_hit_column(c, point[0] + lw, nullptr, true);
        if (k < 0) return 1;
        if (get(c, kColumnMenu) != 0) {
          put(c, UI_last_entered_item_id_Attr, k | kColumnBit);
          table_open_column_menu(c, k);
          return 0;
        }
        table_select_column(c, k, key, true);
        if (get(c, UI_valid_drag_site_Attr) != 0) {
          put(c, UI_drag_item_index_Attr, k | kColumnBit);
          arm_drag(c, k | kColumnBit, lw, 0);
        }
        if (get(c, UI_column_selection_policy_Attr) != kNoSelect) g.pending = true;
        return 1;
      }
      const unsigned dc = static_cast<unsigned>(_ui_get_double_click_time());
      // A second press on a border within the interval fits the column to its contents. Clearing
      // on_border keeps the release that follows from setting a width over the fitted one.
      if (g.press_time != 0 && g.press_table == c && time > g.press_time && time - g.press_time < dc) {
        g.press_time = 0;
        table_fit_column_width(c, g.resize_column, 1);
        g.on_border = false;
        return 0;
      }
      g.press_time = time;
      g.press_table = c;
      const int e = table_column_right(c, g.resize_column);
      g.line = Rect{e - 1, 0, 0, 0};
      Rect outer;
      outer.x = 0;
      // For a right edge at 200 and a press at 203 the offset is 3. With the column's left edge at
      // 120, dragging to 253 gives a width of 253 - 120 - 3 = 130.
      g.grab_offset = point[2] - e;
      g.left_limit = g.resize_column > 0 ? table_column_right(c, g.resize_column - 1)
                                         : get(c, kRowHeaderWidth) + get(c, UI_left_decor_dim_Attr) +
                                               get(c, kInnerShadow);
      return 1;
    }
    case kHdrDrag: {
      if (g.on_border) {
        // The left limit stops the line at the column's own left edge, and the width below stops
        // at zero in the same way.
        const int x = std::max(point[2] - g.grab_offset, g.left_limit) - 1;
        if (x == g.line.x) return 0;
        const int width = std::max(point[2] - g.left_limit - g.grab_offset, 0);
        if (_ui_get_drag_full_windows() != 0) {
          g.line.x = x;
          table_set_column_pixel_width(c, g.resize_column, width, true);
          // The left edge is read again because the new width may have changed the layout; the
          // first column keeps its limit.
          g.left_limit = g.resize_column > 0 ? table_column_right(c, g.resize_column - 1) : g.left_limit;
          return 0;
        }
        const Rect old = g.line;
        g.line = Rect{x, 0, 2, get(c, UI_height_Attr)};
        invert_line(c, g.line);
        // The first move has no old line to remove, since the press left its width at zero.
        if (old.w != 0) invert_line(c, old);
        return 0;
      }
      if (_ui_dnd_check_start(c, point[0] + lw, point[1]) == 0) g.pending = g.double_click = g.held = false;
      return 0;
    }
    case kHdrRelease:
      if (g.on_border) {
        // The guide line is removed before the width changes, while the pixels it inverted are
        // still in place.
        column_header(c, id, kHdrCancel, 0, 0, point);
        g.on_border = false;
        table_set_column_pixel_width(c, g.resize_column, std::max(point[2] - g.left_limit - g.grab_offset, 0),
                                     true);
        return 0;
      }
      _ui_dnd_arm(DB_HANDLE_ERROR, nullptr);
      if (g.pending) {
        g.pending = false;
        table_sel_columns_to_names(c);
        table_select_notify(c, 0);
        _ui_krn_do_action(c, UI_ColumnSelect_Action);
      }
      return 0;
    case kHdrCancel:
      if (_ui_get_drag_full_windows() == 0 && g.line.w != 0) {
        invert_line(c, g.line);
        // The zero width records that the line is gone, so a second cancel cannot draw it again.
        g.line.w = 0;
      }
      return 0;
    default: return 0;
  }
}

int row_header(DBHandle c, int id, int kind, int key, const int* point) {
  const bool scrolling = (id & kLockedRowsFlag) == 0;
  const int lh = scrolling ? get(c, kLockedRowHeight) : 0;
  switch (kind) {
    case kHdrHover: {
      _ui_help_event(c, 3);
      const int y = key;
      // The hovered row is stored only where rows can be selected and the style has a hot look to
      // show; otherwise the strip is not repainted.
      if (get(c, UI_row_selection_policy_Attr) != kNoSelect &&
          _ui_style_defines_part(get(c, UI_style_id_Attr), 37, UI_STATE_HOT) != 0) {
        const int r = y < 0 ? -1 : table_hit_row(c, y + lh, true);
        const int hovered = r >= 0 ? r | kRowBit : -1;
        if (get(c, UI_drag_item_index_Attr) != hovered) {
          put(c, UI_drag_item_index_Attr, hovered);
          table_update(c, kUpdateRowHeaders);
        }
      }
      return 0;
    }
    case kHdrPress: {
      _ui_help_event(c, 4);
      const int r = table_hit_row(c, point[1] + lh, true);
      if (r < 0) return 1;
      table_select_row(c, r, key, true);
      if (get(c, UI_valid_drag_site_Attr) != 0) {
        put(c, UI_drag_item_index_Attr, r | kRowBit);
        arm_drag(c, r | kRowBit, 0, lh);
      }
      // Release reports the row selection only when this is set, so a table without row selection
      // fires no RowSelect action.
      if (get(c, UI_row_selection_policy_Attr) != kNoSelect) g.pending = true;
      return 1;
    }
    case kHdrDrag:
      if (_ui_dnd_check_start(c, point[0], point[1] + lh) == 0) g.pending = g.double_click = g.held = false;
      return 0;
    case kHdrRelease:
      _ui_dnd_arm(DB_HANDLE_ERROR, nullptr);
      if (g.pending) {
        g.pending = false;
        table_sel_rows_to_names(c);
        table_select_notify(c, 0);
        _ui_krn_do_action(c, UI_RowSelect_Action);
      }
      return 0;
    default: return 0;
  }
}

// ---- Drag and drop over the table ---------------------------------------------------------------

int drop_position(DBHandle c, int x, int y) {
  int row = -1, column = -1;
  int p = table_hit_cell(c, x, y, true, &row, &column);
  if (x < 0) p = column = -1;
  if (y < 0) p = row = -1;
  put(c, UI_last_entered_item_id_Attr, p);
  if (p < 0) {
    if (row >= 0 && column < 0)
      p = row | kRowBit;
    else if (column >= 0 && row < 0)
      p = column | kColumnBit;
  }
  put(c, UI_drop_item_index_Attr, p);
  return p;
}

int drop_over(DBHandle c, int x, int y) {
  stop_timer();
  const int xy[2] = {x, y};
  // The position is kept so that the drop tick can find the item under a resting pointer after
  // scrolling.
  _ui_attr_modify(c, UI_cursor_pos_Attr, xy, 2);
  const int p = drop_position(c, x, y);
  if (p < 0) return 0;
  const int columns = std::max(column_count(c), 1);
  // A column header hit has no row and a row header hit no column, so each scrolls in one
  // direction only. The count is at least 1 here to avoid dividing by zero.
  const int row = (p & kColumnBit) != 0 ? -1 : (p & kRowBit) != 0 ? p & kIndexMask : p / columns;
  const int column = (p & kRowBit) != 0 ? -1 : (p & kColumnBit) != 0 ? p & kIndexMask : p % columns;
  int first_row = 0, last_row = -1, first_column = 0, last_column = -1;
  table_visible_rows(c, &first_row, &last_row);
  table_visible_columns(c, &first_column, &last_column);
  // The first and last visible rows and columns act as the scroll zone. Each move restarts the
  // timer, so scrolling begins only after the pointer has rested for a full period.
  if ((row >= 0 && (row <= first_row || row >= last_row)) ||
      (column >= 0 && (column <= first_column || column >= last_column)))
    start_timer(c, kEvDropTick);
  return 0;
}

}  // namespace

int table_event(DBHandle c, int id, int code, unsigned time, int key, const int* point) {
  if (c == DB_HANDLE_ERROR || db_key_is_valid(c) == 0) return 0;
  const int x = point != nullptr ? point[0] : 0, y = point != nullptr ? point[1] : 0;
  // The distance from the range's base is the kHdr kind, so kHdrCancel has to stay the highest
  // kind for the range test to hold.
  if (code >= kEvColumnHeaders && code <= kEvColumnHeaders + kHdrCancel)
    return column_header(c, id, code - kEvColumnHeaders, time, key, point);
  if (code >= kEvRowHeaders && code <= kEvRowHeaders + kHdrCancel)
    return row_header(c, id, code - kEvRowHeaders, key, point);
  switch (code) {
    case kEvPress: return press(c, id, time, key, x, y);
    case kEvRelease: return release(c, true);
    case kEvGrabLost: return release(c, false);
    case kEvMotion: return motion(c, id, x, y);
    case kEvDragTick: return drag_tick(c);
    case kEvRightPress: return right_press(c, id, x, y);
    case kEvFocusIn: return focus_change(c, true);
    case kEvFocusOut: return focus_change(c, false);
    case kEvKey: return key_event(c, key);
    case kEvEnter: return crossing(c, true, key);
    case kEvLeave: return crossing(c, false, key);
    case kEvDropOver: return drop_over(c, x, y);
    case kEvDropLeft: stop_timer(); return 0;
    case kEvDropTick: {
      const int p = get(c, UI_drop_item_index_Attr);
      // Returning 1 keeps the drop timer running even though nothing is under the pointer at this
      // tick.
      if (p < 0) return 1;
      const int columns = std::max(column_count(c), 1);
      const int row = (p & kColumnBit) != 0 ? -1 : (p & kRowBit) != 0 ? p & kIndexMask : p / columns;
      const int column = (p & kRowBit) != 0 ? -1 : (p & kColumnBit) != 0 ? p & kIndexMask : p % columns;
      int first = 0, last = -1, moved = 0;
      table_visible_rows(c, &first, &last);
      // Each tick brings in one more row, the next visible one beyond the edge. The first row is
      // tested before the last, so with a single visible row the table scrolls up.
      if (row >= 0 && row <= first) moved |= table_show_row(c, table_step_visible_rows(c, first, -1), true, false);
      else if (row >= 0 && row >= last) moved |= table_show_row(c, table_step_visible_rows(c, last, 1), true, false);
      table_visible_columns(c, &first, &last);
      if (column >= 0 && column <= first)
        moved |= table_show_column(c, table_step_visible_columns(c, first, -1), true, false);
      else if (column >= 0 && column >= last)
        moved |= table_show_column(c, table_step_visible_columns(c, last, 1), true, false);
      if (moved != 0) {
        const Ints at(c, UI_cursor_pos_Attr);
        // The table moved under a pointer that did not, so the drop item is worked out again from
        // the stored position.
        if (at.n >= 2) drop_position(c, at[0], at[1]);
        table_update(c, kUpdateCells);
      }
      return 1;
    }
    case kEvDragStart: {
      stop_timer();
      // Without a pending press the gesture was already settled or given up, so there is nothing
      // to select or report.
      if (!g.pending) {
        g.double_click = g.held = false;
        return 0;
      }
      g.pending = false;
      const int p = get(c, UI_drag_item_index_Attr);
      if (p >= 0 && (p & kRowBit) != 0) {
        // The dragged row must be part of the selection before the names are collected, or the
        // report would leave it out.
        if (!table_row_selected(c, p & kIndexMask)) table_select_row(c, p & kIndexMask, kCtrl, true);
        table_sel_rows_to_names(c);
        table_select_notify(c, 0);
        _ui_krn_do_action(c, UI_RowSelect_Action);
      } else if (p >= 0 && (p & kColumnBit) != 0) {
        if (!table_column_selected(c, p & kIndexMask)) table_select_column(c, p & kIndexMask, kCtrl, true);
        table_sel_columns_to_names(c);
        table_select_notify(c, 0);
        _ui_krn_do_action(c, UI_ColumnSelect_Action);
      } else if (p >= 0) {
        // A drag from a kept selection reports it too: the plain press
        // held its Select back for the release, which a drag never gives.
        if (table_is_selected(c, p) == 0) table_select_cell(c, p, kCtrl, true);
        table_sel_cells_to_names(c);
        put(c, UI_closing_Attr, 0);
        table_select_notify(c, UI_Select_Action);
        g.was_selected = false;
      }
      g.double_click = g.held = false;
      return 0;
    }
    case kEvSelectDue: return table_select_notify(c, 0);
    case kEvBeforePress: table_fire_bound(c, UI_Focus_Action); return 0;
    case kEvHorzBar:
      // A position from outside (a bar, a trail) is kept inside the range.
      table_scroll_horizontal(c, 0, 0, std::clamp(x, 0, std::max(get(c, UI_right_pos_Attr), 0)), true);
      return 0;
    case kEvVertBar:
      // x carries the bar position, not a pixel. The inner max keeps the upper bound from falling
      // below zero, since std::clamp needs its bounds in order.
      table_scroll_rows(c, 0, 0, std::clamp(x, 0, std::max(get(c, UI_bottom_pos_Attr), 0)), true);
      return 0;
    default: return 0;
  }
}

}  // namespace tbl
