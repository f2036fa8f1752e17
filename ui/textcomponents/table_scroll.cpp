// Keeping a Table's picture in step: the redraw requests by part, the
// resize that realizes and places its windows, unrealizing, the two scroll
// bars' state and their moves, the wheel, the table's timers, and the
// child components placed in cells (spans of cells included).
#include <algorithm>

#include "table_internal.h"
#include "uikernel/action_ids.h"
#include "uiresources/instances.h"
#include "uikernel/actions.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/operations.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/help.h"
#include "uiplatform/services.h"

namespace tbl {

namespace {

constexpr int kBodyPart = 82;

// Sub-component 0 is the horizontal bar and 1 the vertical one. The handle can be DB_HANDLE_ERROR,
// so callers test it themselves or through bar_shown.
DBHandle scroll_bar(DBHandle c, bool vertical) { return _ui_krn_get_sub_component(c, vertical ? 1 : 0); }
bool bar_shown(DBHandle b) { return b != DB_HANDLE_ERROR && get(b, UI_visible_Attr) != 0; }

// The windows and the bars where the layout puts them.
int place_all(DBHandle c) {
  // The pane rectangles are worked out first and everything after rests on them: the active sizes,
  // the platform's geometry and the bars' places. The result is that of set_geometry, or 0 without
  // a platform.
  const PlatformOps* ops = table_platform();
  const int w = get(c, UI_width_Attr), h = get(c, UI_height_Attr);
  Rect areas[kAreaCount];
  // These rectangles count from the table's own corner, while outer below carries the table's x
  // and y as well.
  table_area_rects(c, Rect{0, 0, w, h}, areas);
  // Locked columns belong to the active width, as locked rows do to the active height: a main pane
  // 300 wide beside locked columns of 80 gives 380.
  put(c, kActiveWidth, areas[kMainPane].w + areas[kLockedColumnsPane].w);
  put(c, kActiveHeight, areas[kMainPane].h + areas[kLockedRowsPane].h);
  table_page_rows(c);
  table_stretch_columns(c);
  int result = 0;
  if (ops != nullptr) {
    const Rect outer{get(c, UI_x_Attr), get(c, UI_y_Attr), w, h};
    const Rect* given[kAreaCount];
    for (int i = 0; i < kAreaCount; ++i) given[i] = &areas[i];
    result = ops->set_geometry(c, &outer, given);
  }
  // The bars live in the table's parent, over the table's frame.
  for (const bool v : {false, true}) {
    const DBHandle b = scroll_bar(c, v);
    if (b == DB_HANDLE_ERROR) continue;
    const Rect& r = areas[v ? kVertBar : kHorzBar];
    // An empty rectangle from the layout is the sign that this bar is not wanted. It is then
    // hidden and keeps its last place.
    const bool wanted = r.w > 0 && r.h > 0;
    if ((get(b, UI_visible_Attr) != 0) != wanted) _ui_attr_modify_int(b, UI_visible_Attr, reinterpret_cast<const void*>(static_cast<intptr_t>(wanted ? 1 : 0)));
    if (!wanted) continue;
    // A bar gets its instance only once the table is realized, and before the resize that gives it
    // its place.
    if (realized(c) && !realized(b)) _ui_krn_create_instance(b);
    // The bar's rectangle is relative to the table, so the table's own position is added to reach
    // the parent's coordinates.
    _ui_krn_resize(b, get(c, UI_x_Attr) + r.x, get(c, UI_y_Attr) + r.y, r.w, r.h);
  }
  table_min_size(c);
  return result;
}

// The closing 0 ends the attribute list.
void put_bar(DBHandle b, int attribute, int value) {
  _ui_krn_class_modify(b, attribute, value, 0);
}

// Carries the table's scroll state over to a bar. The far position is the last one that can be
// scrolled to, so the page is the total less that. With 100 scrollable rows and a far position of
// 80 the page is 20. The vertical value is the scroll position plus the page: 20 at the top and
// 100 at the end. The horizontal value is the plain offset. table_vsb_replay must use the same
// reckoning.
void sync_bar(DBHandle c, bool vertical) {
  const DBHandle b = scroll_bar(c, vertical);
  if (!bar_shown(b)) return;
  const bool sensitive = get(c, UI_sensitive_Attr) != 0;
  const int far = get(c, vertical ? UI_bottom_pos_Attr : UI_right_pos_Attr);
  // With nowhere to scroll the bar stays in place but goes insensitive, even in a sensitive table.
  const bool enabled = sensitive && far > 0;
  if ((get(b, UI_sensitive_Attr) != 0) != enabled) put_bar(b, UI_sensitive_Attr, enabled ? 1 : 0);
  const int total = vertical ? table_visible_row_count(c, -1) - table_locked_rows(c) : get(c, UI_max_width_Attr);
  const int page = total - far;
  const int value = vertical ? get(c, UI_vert_scroll_Attr) + page : get(c, UI_horz_scroll_Attr);
  // Neither the range nor the page may fall below 1, so an empty table still gives a bar with a
  // range of 1 and a page of 1.
  const int m = std::max(total, 1), gp = std::max(page, 1);
  // The vertical bar runs down from its whole range to 0.
  const int range_attr = vertical ? UI_min_integer_Attr : UI_max_integer_Attr;
  const int max_now = get(b, range_attr), page_now = get(b, UI_page_intervals_Attr);
  // A bar that was full and stays full looks the same whatever its numbers: going from 5 of 5 to 8
  // of 8 needs no change.
  if (max_now == page_now && m == gp) return;
  // A new range or page goes in one call together with the value that belongs to it, so the old
  // value is not left standing against the new range.
  if (max_now != m || page_now != gp) {
    // One change, one picture of the bar.
    put(b, UI_redraw_Attr, 0);
    if (max_now != m)
      _ui_krn_class_modify(b, range_attr, m, UI_intervals_Attr, m, UI_page_intervals_Attr, gp, UI_integer_Attr,
                           value, 0);
    else
      _ui_krn_class_modify(b, UI_page_intervals_Attr, gp, UI_integer_Attr, value, 0);
    _ui_krn_class_modify(b, UI_redraw_Attr, 1, 0);
  } else if (get(b, UI_integer_Attr) != value) {
    put_bar(b, UI_integer_Attr, value);
  }
}

// A negative offset on the child means it has none of its own, and the table's default is taken.
// An offset of 0 is a real choice and is kept. Scaling comes after the choice, so both sources are
// given unscaled.
int child_offset(DBHandle child, int attribute, int fallback) {
  const int own = get(child, attribute);
  return _ui_scale(own >= 0 ? own : std::max(fallback, 0));
}

}  // namespace

// The gate for redraw requests by part. A request made while UI_redraw_Attr is off or the table is
// not realized is dropped with 0, not kept for later, so whoever turns redraw on again has to ask
// anew.
int table_update(DBHandle c, int flags) {
  if (get(c, UI_redraw_Attr) == 0 || !realized(c)) return 0;
  const PlatformOps* ops = table_platform();
  if ((flags & kUpdateLayout) != 0) {
    // A negative size means the table has not been given one yet, and there is nothing to lay out.
    if (get(c, UI_width_Attr) < 0 || get(c, UI_height_Attr) < 0) return 0;
    table_layout(c);
    place_all(c);
    table_place_cell_components(c, true);
    // The layout pass replaces the caller's flags: only the two bars go on from here, and other
    // parts named in the same request are not passed to redraw.
    flags = kUpdateHorzBar | kUpdateVertBar;
  }
  if (flags == 0 || get(c, UI_width_Attr) < 0 || get(c, UI_height_Attr) < 0) return 0;
  // Callers may ask for headers without checking that the table has them; the flags of missing
  // headers are taken out here.
  if (get(c, kRowHeaders) == 0) flags &= ~kUpdateRowHeaders;
  if (get(c, kColumnHeaders) == 0) flags &= ~kUpdateColumnHeaders;
  // The drop feedback inverted over the table goes before the table draws
  // over it and comes back after, so that it neither stays half drawn nor
  // is inverted away by the next toggle.
  const bool under_drag = _ui_dnd_target() == c;
  const auto feedback = [] {
    _ui_krn_class_do_operation(_ui_krn_get_desktop(), UI_fill_rects_Op, static_cast<void*>(nullptr), -1);
  };
  if (under_drag) feedback();
  // A bar request stands for a possible change of scroll position, so the components in cells
  // follow their cells before the bars and the cells are brought up to date. Without force, those
  // already in place are not moved.
  if ((flags & (kUpdateHorzBar | kUpdateVertBar)) != 0) {
    table_place_cell_components(c, false);
    if ((flags & kUpdateHorzBar) != 0) table_hsb_sync(c);
    if ((flags & kUpdateVertBar) != 0) table_vsb_sync(c);
  }
  const int result = ops != nullptr ? ops->redraw(c, flags) : 0;
  if (under_drag) feedback();
  return result;
}

// Works out a new minimum size only for a table whose bars come and go as needed.
int table_min_size(DBHandle c) {
  if (!realized(c) || get(c, UI_scroll_bars_when_needed_Attr) == 0) return 0;
  int size[2] = {}, minimum[2] = {};
  table_preferred_size(c, size, minimum);
  // An unchanged minimum is not reported. Since the new values are stored before the parent is
  // told, a resize that the parent sends in answer finds them equal here and the exchange comes to
  // an end.
  if (minimum[0] == get(c, UI_min_width_Attr) && minimum[1] == get(c, UI_min_height_Attr)) return 0;
  put(c, UI_min_width_Attr, minimum[0]);
  put(c, UI_min_height_Attr, minimum[1]);
  _ui_krn_child_min_resized(c);
  return 0;
}

// Realizes the table if need be and then places everything. The placing is done by direct calls
// and not through table_update with kUpdateLayout, because that would do nothing while
// UI_redraw_Attr is off.
int table_resize(DBHandle c) {
  const PlatformOps* ops = table_platform();
  // Either sign is enough to create: a table not marked realized, or one that has no platform
  // parts. A failed create gives -1, while having no platform at all counts as nothing to do.
  if (!realized(c) || table_parts(c) == nullptr) {
    if (ops == nullptr) return 0;
    if (ops->create(c) != 0) return -1;
  }
  // A create that reports success may still leave no parts, and then there is nothing to place.
  if (table_parts(c) == nullptr) return 0;
  table_layout(c);
  const int result = place_all(c);
  table_place_cell_components(c, true);
  table_update(c, kUpdateHorzBar | kUpdateVertBar);
  return result;
}

// Takes down the children first and the table's own windows last. Without parts there is nothing
// to undo, so a second call returns 0.
int table_unrealize(DBHandle c) {
  if (table_parts(c) == nullptr) return 0;
  DBHandle* children = nullptr;
  // The list may hold the table itself, which the loop passes over; otherwise it would be asked to
  // unrealize itself from within its own unrealizing. The list is given back afterwards.
  const int n = _ui_krn_build_complete_child_list(c, 1, &children);
  for (int i = 0; i < n && children != nullptr; ++i)
    if (children[i] != c) _ui_krn_unrealize(children[i]);
  _ui_krn_free_list(&children);
  const PlatformOps* ops = table_platform();
  return ops != nullptr ? ops->destroy(c) : 0;
}

// Flag 4 turns the refresh off altogether, and flag 2 asks for the frame to be measured again
// besides the redraw.
int table_refresh(DBHandle c, int flags) {
  const PlatformOps* ops = table_platform();
  if ((flags & 4) != 0 || !realized(c) || ops == nullptr || table_parts(c) == nullptr) return 0;
  // This goes straight to the platform, so it draws even while UI_redraw_Attr is off.
  ops->redraw(c, kUpdateCells | kUpdateColumnHeaders | kUpdateRowHeaders);
  ops->modify(c, UI_sensitive_Attr);
  if ((flags & 2) == 0) return 0;
  // A new style may bring other frame sizes.
  int left = 0, top = 0, right = 0, bottom = 0, menu = 0;
  table_decoration_sizes(c, nullptr, &left, &top, &right, &bottom, &menu);
  // The menu width is stored before the frame sizes are compared, because it can change while the
  // frame stays the same.
  put(c, kColumnMenuWidth, menu);
  const int old_left = get(c, UI_left_decor_dim_Attr), old_top = get(c, UI_top_decor_dim_Attr);
  const int old_right = get(c, UI_right_decor_dim_Attr), old_bottom = get(c, UI_bottom_decor_dim_Attr);
  if (left == old_left && top == old_top && right == old_right && bottom == old_bottom) return 0;
  put(c, UI_left_decor_dim_Attr, left);
  put(c, UI_top_decor_dim_Attr, top);
  put(c, UI_right_decor_dim_Attr, right);
  put(c, UI_bottom_decor_dim_Attr, bottom);
  // The table grows or shrinks by the change of its frame, which leaves the space inside alone: at
  // a width of 200, left and right edges going from 2 to 4 each give 204.
  const int size[2] = {get(c, UI_width_Attr) + (left - old_left) + (right - old_right),
                       get(c, UI_height_Attr) + (top - old_top) + (bottom - old_bottom)};
  put(c, UI_width_Attr, size[0]);
  put(c, UI_height_Attr, size[1]);
  _ui_krn_child_changed(c);
  // The parent may answer child_changed with a size of its own, which then stands. Only if the
  // size is still the one stored here does the table go through a resize itself.
  if (get(c, UI_width_Attr) == size[0] && get(c, UI_height_Attr) == size[1]) {
    // The stored width is made to differ from the size handed over, so the resize does not meet a
    // table that already seems to have it.
    put(c, UI_width_Attr, -1);
    _ui_krn_child_resize(c, size);
  }
  return 0;
}

int table_platform_modified(DBHandle c, int attribute) {
  const PlatformOps* ops = table_platform();
  return ops != nullptr && table_parts(c) != nullptr ? ops->modify(c, attribute) : 0;
}

int table_set_focus(DBHandle c) {
  const PlatformOps* ops = table_platform();
  return ops != nullptr && table_parts(c) != nullptr ? ops->focus(c) : 0;
}

int table_allow_event(DBHandle c, const void* event) {
  const PlatformOps* ops = table_platform();
  if (!realized(c) || ops == nullptr || table_parts(c) == nullptr) return 0;
  return ops->allow_event(c, event);
}

void table_hsb_sync(DBHandle c) { sync_bar(c, false); }
void table_vsb_sync(DBHandle c) { sync_bar(c, true); }

// Plays a recorded move back through the bar and not on the table directly. A bar that is hidden
// or cannot scroll ignores it.
void table_hsb_replay(DBHandle c, int offset) {
  const DBHandle b = scroll_bar(c, false);
  // The test of the right position also keeps the clamp below valid, as its upper bound must not
  // be under 0.
  if (!bar_shown(b) || get(c, UI_sensitive_Attr) == 0 || get(c, UI_right_pos_Attr) <= 0) return;
  // A recorded offset beyond the table's scroll range is not the user's.
  offset = std::clamp(offset, 0, get(c, UI_right_pos_Attr));
  _ui_krn_class_do_operation(b, UI_replay_action_Op, UI_Update_Action, offset);
}

// Takes a row position as recorded and turns it into the bar's value, the reverse of what a reader
// of the bar has to do.
void table_vsb_replay(DBHandle c, int row) {
  const DBHandle b = scroll_bar(c, true);
  const int bottom = get(c, UI_bottom_pos_Attr);
  if (!bar_shown(b) || get(c, UI_sensitive_Attr) == 0 || bottom <= 0) return;
  row = std::clamp(row, 0, bottom);
  // The page is reckoned as in sync_bar: 100 scrollable rows with a last position of 80 give 20,
  // so row 30 is replayed as the bar value 50.
  const int page = std::max(table_visible_row_count(c, -1) - table_locked_rows(c) - bottom, 1);
  _ui_krn_class_do_operation(b, UI_replay_action_Op, UI_Update_Action, row + page);
}

// Returns 1 when the table can scroll in the direction chosen, even if it already stands at the
// end, and 0 when it cannot scroll at all.
int table_wheel(DBHandle c, int /*x*/, int /*y*/, int key, int amount) {
  _ui_help_event(c, 4);
  const int id = (key >> 16) & 0xFF;
  // Key ids 4 and 5 are left and right. Any other id scrolls rows if there are rows to scroll, and
  // falls through to a sideways move if there are none.
  const bool sideways = id == 4 || id == 5;
  if (!sideways && get(c, UI_bottom_pos_Attr) > 0) {
    table_scroll_rows(c, key, std::max(amount, 1), 0, true);
    return 1;
  }
  if (get(c, UI_right_pos_Attr) > 0) {
    table_scroll_horizontal(c, key, std::max(amount, 1), 0, true);
    return 1;
  }
  return 0;
}

int table_timer_callback(DBHandle c, int code) {
  // The table may have been destroyed between the setting of the timer and its call, so the handle
  // is tested before anything is read from it.
  if (db_key_is_valid(c) == 0) return 0;
  return table_event(c, 0, code, 0, 0, nullptr);
}

// ---- Cell components ----------------------------------------------------------------------------

namespace {

// Places one component in the rectangle r of its cell or span. That rectangle is given as if
// nothing were scrolled, with locked rows and columns included. The steps are: take off the
// offsets and the grid line, fit the component into what is left, shift it by the scroll offsets,
// then hide, resize or move it.
void layout_cell_child(DBHandle c, DBHandle child, Rect r, const int* defaults, bool grid, bool force) {
  const int left = child_offset(child, UI_left_offset_Attr, defaults[0]);
  const int top = child_offset(child, UI_top_offset_Attr, defaults[1]);
  const int right = child_offset(child, UI_right_offset_Attr, defaults[2]);
  const int bottom = child_offset(child, UI_bottom_offset_Attr, defaults[3]);
  // A table in a cell draws its own grid.
  const int line = grid && _ui_krn_get_class_id(child) != _ui_krn_get_class_id(c) ? 1 : 0;
  // The grid line is taken from the right and bottom only: a cell 100 wide with offsets of 3 on
  // both sides and a grid leaves 93, starting 3 in.
  Rect in{r.x + left, r.y + top, r.w - line - right - left, r.h - line - bottom - top};
  const auto fit = [](int at, int room, int natural, bool first, bool second, int* pos, int* size) {
    // No natural size yet (a component not realized, say): centred at 0 it
    // would stay hidden for good, so it fills the cell instead.
    if (!first && !second && (room < natural || natural <= 0)) first = second = true;
    // Attached on both sides the component fills the room; on one side it keeps its natural size
    // against that side; on neither it is centred. With 93 of room from 3 on and a natural size of
    // 33 it starts at 3 + 30 = 33.
    if (first && second) {
      *pos = at;
      *size = room;
    } else if (first) {
      *pos = at;
      *size = natural;
    } else if (second) {
      *pos = at + room - natural;
      *size = natural;
    } else {
      *pos = at + (room - natural) / 2;
      *size = natural;
    }
  };
  Rect out;
  // The natural size is read from the initial width, not the current one, so a component once
  // stretched to its cell can return to its own size.
  fit(in.x, in.w, get(child, UI_init_width_Attr), get(child, UI_attach_left_Attr) != 0,
      get(child, UI_attach_right_Attr) != 0, &out.x, &out.w);
  fit(in.y, in.h, get(child, UI_init_height_Attr), get(child, UI_attach_top_Attr) != 0,
      get(child, UI_attach_bottom_Attr) != 0, &out.y, &out.h);
  // A component that starts inside the locked part stays where it is and has its region flagged;
  // one beyond it moves with the scrolling. With rows of 20, two locked rows, an inner shadow of 2
  // and three rows scrolled, kYOffset is 2 - 60 = -58, and a component at 100 comes to 100 - 58 -
  // 40 = 2.
  const int lw = get(c, kLockedColumnWidth), lh = get(c, kLockedRowHeight);
  int region = 0;
  if (out.x >= lw)
    out.x += get(c, kXOffset) - lw;
  else
    region |= kLockedColumnsFlag;
  if (out.y >= lh)
    out.y += get(c, kYOffset) - lh;
  else
    region |= kLockedRowsFlag;
  const bool outside = out.w <= 0 || out.h <= 0 || out.x + out.w <= 0 || out.x >= get(c, UI_width_Attr) ||
                       out.y + out.h <= 0 || out.y >= get(c, UI_height_Attr);
  // A component wholly out of sight is put away. One with an unplaced coordinate or a new size
  // needs a full resize, while one that has merely moved is repositioned, which is the usual case
  // when scrolling.
  if (outside) {
    table_hide_cell_component(child, force);
  } else if (force || get(child, UI_x_Attr) == kUnplaced || get(child, UI_y_Attr) == kUnplaced ||
             get(child, UI_width_Attr) != out.w || get(child, UI_height_Attr) != out.h) {
    _ui_krn_resize(child, out.x, out.y, out.w, out.h);
  } else if (get(child, UI_x_Attr) != out.x || get(child, UI_y_Attr) != out.y) {
    _ui_krn_reposition(child, out.x, out.y);
  }
  // The platform is told the region at each pass, for hidden components too, since scrolling does
  // not change which pane a component belongs to but locking does.
  if (const PlatformOps* ops = table_platform(); ops != nullptr && realized(child)) ops->place_child(c, child, region);
}

// The order is left, top, right, bottom, as layout_cell_child reads it. The values stay unscaled
// because child_offset scales them.
void table_defaults(DBHandle c, int* d) {
  d[0] = std::max(get(c, UI_left_offset_Attr), 0);
  d[1] = std::max(get(c, UI_top_offset_Attr), 0);
  d[2] = std::max(get(c, UI_right_offset_Attr), 0);
  d[3] = std::max(get(c, UI_bottom_offset_Attr), 0);
}

}  // namespace

// Walks the whole table once, keeping x and y as running sums over the shown columns and rows.
// Equal components in neighbouring cells of a row are gathered into one span and laid out once,
// when the span closes.
void table_place_cell_components(DBHandle c, bool force) {
  if (!realized(c)) return;
  int rows = 0;
  Cell** store = rows_of(c, &rows);
  if (store == nullptr) return;
  const int columns = column_count(c);
  const Ints widths(c, kFineColumnWidths);
  const Ints row_shown(c, UI_row_visibilities_Attr), column_shown(c, UI_column_visibilities_Attr);
  const int height = get(c, UI_list_item_height_Attr);
  const bool grid = get(c, UI_show_grid_Attr) != 0;
  int defaults[4] = {};
  table_defaults(c, defaults);
  int y = 0;
  for (int r = 0; r < rows; ++r) {
    // The components of a hidden row are put away and y does not advance, so the next shown row
    // takes its place.
    if (!shown(row_shown, r)) {
      for (int k = 0; k < columns; ++k)
        if (store[r][k].component != DB_HANDLE_ERROR) table_hide_cell_component(store[r][k].component, force);
      continue;
    }
    // The span starts afresh with each row and so does not reach over rows.
    DBHandle span = DB_HANDLE_ERROR;
    Rect span_rect;
    int x = 0;
    for (int k = 0; k < columns && k < widths.n; ++k) {
      const DBHandle child = store[r][k].component;
      // A hidden column adds no width and does not close the span: a component in columns 1 to 3
      // with column 2 hidden still gets one rectangle. Hiding it here does no harm to such a span,
      // because its layout comes later.
      if (!shown(column_shown, k)) {
        if (child != DB_HANDLE_ERROR) table_hide_cell_component(child, force);
        continue;
      }
      // Columns of 60 and 40 holding the same component give it one rectangle 100 wide.
      if (child != DB_HANDLE_ERROR && child == span) {
        span_rect.w += widths[k];
      } else {
        if (span != DB_HANDLE_ERROR) layout_cell_child(c, span, span_rect, defaults, grid, force);
        span = child;
        span_rect = Rect{x, y, widths[k], height};
      }
      x += widths[k];
    }
    // The last span of a row has no following cell to close it.
    if (span != DB_HANDLE_ERROR) layout_cell_child(c, span, span_rect, defaults, grid, force);
    y += height;
  }
  (void)kBodyPart;
}

// Places the component of a single cell without walking the table, working out its x and y
// directly. A cell without a component is left alone, and one in a hidden row or column has its
// component put away.
void table_place_cell_component(DBHandle c, int row, int column, bool force) {
  const Cell* cell = table_cell(c, row, column);
  if (!realized(c) || cell == nullptr || cell->component == DB_HANDLE_ERROR) return;
  const Ints rows_shown(c, UI_row_visibilities_Attr);
  const Ints columns_shown(c, UI_column_visibilities_Attr);
  if (!shown(rows_shown, row) || !shown(columns_shown, column)) {
    table_hide_cell_component(cell->component, force);
    return;
  }
  const Ints widths(c, kFineColumnWidths);
  int x = 0;
  for (int k = 0; k < column && k < widths.n; ++k)
    if (shown(columns_shown, k)) x += widths[k];
  const int h = get(c, UI_list_item_height_Attr);
  // The shown rows before this one, times the row height, give the same y as the running sum in
  // table_place_cell_components.
  const Rect r{x, table_visible_row_count(c, row) * h, column < widths.n ? widths[column] : 0, h};
  int defaults[4] = {};
  table_defaults(c, defaults);
  layout_cell_child(c, cell->component, r, defaults, get(c, UI_show_grid_Attr) != 0, force);
}

}  // namespace tbl
