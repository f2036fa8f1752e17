// Selecting in a Table by click and key: one cell or one row under its
// selection policy with the key state (Shift extends from the anchor over
// the saved base, Ctrl toggles), the keyboard navigation over visible rows
// and columns, Return and Space, the popup-menu key, the delayed Select,
// and the callbacks around the Key action.
#include <algorithm>
#include <iterator>
#include <vector>

#include "table_internal.h"
#include "uikernel/action_ids.h"
#include "uiplatform/replay_wait.h"
#include "uiresources/instances.h"
#include "uicomponents/display_flags.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/relations.h"
#include "uiplatform/focus.h"
#include "uiplatform/help.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiplatform/timers.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/trail.h"

namespace tbl {

namespace {

// Key ids as key_id extracts them from a key word; they are compared with that id, not with the
// whole word.
constexpr int kLeft = 4, kRight = 5, kUp = 6, kDown = 7, kTab = 9, kPageUp = 10, kPageDown = 11,
              kHome = 12, kReturn = 13, kEnd = 14, kMenu = 27, kSpace = 32;
constexpr int kModifiers = kShift | kCtrl | kAlt;

// The id sits in bits 16 to 23, just below the modifier bits, so the mask drops Shift, Ctrl and
// Alt. For example 0x01070000 (Shift and Down) gives 7.
int key_id(int key) { return (key >> 16) & 0xFF; }

// Packs the handle itself into the timer's data pointer; select_timer undoes the same casts, so no
// record has to outlive the timer.
void* word_of(DBHandle c) { return reinterpret_cast<void*>(static_cast<uintptr_t>(c)); }

int select_timer(void* data, void* /*argument*/) {
  return table_timer_callback(static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data)), kEvSelectDue);
}

// A non-null kSelectTimer means that a Select is still owed, which is how table_select_notify
// tests for it. The attribute must therefore be cleared together with the kill, or a dead timer
// would count as pending.
void stop_select_timer(DBHandle c) {
  if (auto* timer = static_cast<ui_timer_t*>(_ui_attr_retrieve_ptr(c, kSelectTimer)); timer != nullptr) {
    _ui_timer_kill(timer);
    _ui_attr_modify_value(c, kSelectTimer, static_cast<void*>(nullptr));
  }
}

// Stopping the old timer first keeps at most one Select pending, so a new choice restarts the
// wait. A negative delay means the double-click time; if the result is still not positive, Select
// is delivered before this returns and no timer is stored.
void start_select_delay(DBHandle c) {
  stop_select_timer(c);
  int delay = get(c, UI_select_delay_Attr);
  if (delay < 0) delay = _ui_get_double_click_time();
  if (delay <= 0) {
    _ui_krn_do_action(c, UI_Select_Action);
    return;
  }
  _ui_attr_modify_value(c, kSelectTimer, static_cast<void*>(_ui_timer_add(delay, select_timer, word_of(c), nullptr)));
}

// Both corners are included and may come in either order. Going row by row yields ascending
// indices, which the binary search in over_base relies on. With 5 columns, anchor (1, 2) and cell
// (2, 1) give 6, 7, 11, 12.
std::vector<int> rectangle(int anchor_row, int anchor_column, int row, int column, int columns) {
  std::vector<int> out;
  for (int r = std::min(anchor_row, row); r <= std::max(anchor_row, row); ++r)
    for (int k = std::min(anchor_column, column); k <= std::max(anchor_column, column); ++k)
      out.push_back(r * columns + k);
  return out;
}

// A sorted list with the cells of a range switched on or off over a base.
std::vector<int> over_base(const std::vector<int>& base, const std::vector<int>& range, bool on) {
  // Base entries inside the range are dropped first, so switching on adds no duplicates. Base {2,
  // 5, 9} with range {4, 5, 6} gives {2, 4, 5, 6, 9} when on and {2, 9} when off. The range must
  // be ascending.
  std::vector<int> out;
  for (int v : base)
    if (!std::binary_search(range.begin(), range.end(), v)) out.push_back(v);
  if (on) out.insert(out.end(), range.begin(), range.end());
  std::sort(out.begin(), out.end());
  return out;
}

// The list must be ascending; inserting at the lower bound keeps it so and free of duplicates.
void toggle(std::vector<int>& list, int index) {
  const auto at = std::lower_bound(list.begin(), list.end(), index);
  if (at != list.end() && *at == index)
    list.erase(at);
  else
    list.insert(at, index);
}

// The rows (columns) the key state asks for under a policy; true when the
// list changed.
bool apply_policy(int policy, int key, int index, bool moved, std::vector<int>& list, std::vector<int> base,
                  int anchor, const std::vector<int>& range, bool* save_base) {
  const bool shift = (key & kShift) != 0, ctrl = (key & kCtrl) != 0;
  const bool only = list.size() == 1 && list.front() == index;
  // Any modifier, Alt included, makes multiple selection behave as extended: Shift extends, Ctrl
  // toggles, and Alt alone replaces the list with this one index.
  if (policy == kMultipleSelect && (key & kModifiers) != 0) policy = kExtendedSelect;
  switch (policy) {
    case kSingleSelect:
      // Choosing the only selected entry again clears it, so single selection can end up empty;
      // browse selection below leaves such an entry alone.
      list = only ? std::vector<int>{} : std::vector<int>{index};
      return true;
    case kBrowseSelect:
      if (only) return false;
      list = {index};
      return true;
    case kMultipleSelect:
      if (only)
        list.clear();
      else if (list.empty())
        list = {index};
      else
        toggle(list, index);
      return true;
    case kExtendedSelect:
      if (shift) {
        // Shift on the entry that already has the focus changes nothing.
        if (!moved) return false;
        *save_base = base.empty();
        // The first extension takes the current list as its base and asks the caller to save it.
        // Later ones start again from that saved base, so a shrinking range gives back what it had
        // covered. The anchor's state in the base decides whether the range is switched on or off:
        // with base {3} and anchor 3, extending to 5 gives {3, 4, 5}, and then to 4 gives {3, 4}.
        if (base.empty()) base = list;
        list = over_base(base, range, std::binary_search(base.begin(), base.end(), anchor));
        return true;
      }
      if (ctrl) {
        toggle(list, index);
        return true;
      }
      if (only) return false;
      list = {index};
      return true;
    default: return false;
  }
}

}  // namespace

// Without a bound callback nothing happens at all, and a pending Select keeps waiting. Otherwise
// that Select is delivered first, so the callbacks run in the order of the user's steps.
void table_fire_bound(DBHandle c, int action) {
  if (_ui_krn_action_is_set(c, action) == 0) return;
  table_select_notify(c, 0);
  _ui_krn_do_action(c, action);
}

// The timer starts after the attribute is written because a zero delay fires Select inside
// start_select_delay.
void table_select_later(DBHandle c) {
  put(c, UI_closing_Attr, 0);
  start_select_delay(c);
}

// Code 0 delivers Select only if one is pending, while the Select code delivers it regardless.
// Codes 86 to 88 set the closing attribute and deliver at once, 89 to 91 set it and wait for the
// delay. Other codes, apart from kEvSelectDue, are taken as action numbers and run after a pending
// Select.
int table_select_notify(DBHandle c, int code) {
  switch (code) {
    case 0:
    case UI_Select_Action: {
      const bool pending = _ui_attr_retrieve_ptr(c, kSelectTimer) != nullptr;
      // The timer is cleared before the action runs, so a callback that comes back in here finds
      // nothing pending and Select is not delivered twice.
      stop_select_timer(c);
      if (pending || code == UI_Select_Action) _ui_krn_do_action(c, UI_Select_Action);
      return 0;
    }
    case kEvSelectDue: start_select_delay(c); return 0;
    case 86:
    case 87:
    case 88:
      put(c, UI_closing_Attr, code == 86 ? 1 : 0);
      return table_select_notify(c, UI_Select_Action);
    case 89:
    case 90:
    case 91:
      put(c, UI_closing_Attr, code == 89 ? 1 : 0);
      start_select_delay(c);
      return 0;
    default:
      table_select_notify(c, 0);
      _ui_krn_do_action(c, code);
      return 0;
  }
}

int table_action_notify(DBHandle c) {
  table_select_notify(c, 0);
  return 0;
}

// Moves the focus, then applies the selection policy to the stored list. A negative index leaves
// the focus alone and empties the selection. The result is 1 only when something changed and the
// caller still has to repaint; with redraw the update is requested here and the result is 0.
int table_select_cell(DBHandle c, int index, int key, bool redraw) {
  put(c, UI_mixed_value_Attr, 0);
  bool changed = index >= 0 && table_set_focus_cell(c, index, 1, false) != 0;
  const bool moved = changed;
  const int columns = column_count(c);
  // Without Shift this cell becomes the new anchor, and the base saved by earlier extensions is
  // dropped so that the next Shift starts from the selection of that moment.
  if ((key & kShift) == 0) {
    put(c, UI_sel_anchor_pos_Attr, std::max(index, 0));
    _ui_attr_modify(c, kInitSelectedItems, nullptr, 0);
  }
  std::vector<int> list = ints(c, UI_selected_items_Attr);
  bool headers = false;
  // This test also guards the divisions by columns below.
  if (row_count(c) == 0 || columns == 0 || index < 0) {
    if (!list.empty()) changed = true;
    put_ints(c, UI_selected_items_Attr, {});
  } else {
    const int anchor = get(c, UI_sel_anchor_pos_Attr);
    const std::vector<int> range =
        rectangle(anchor / columns, anchor % columns, index / columns, index % columns, columns);
    bool save = false;
    const std::vector<int> base = ints(c, kInitSelectedItems);
    if (apply_policy(get(c, UI_selection_policy_Attr), key, index, moved, list, base, anchor, range, &save)) {
      // The stored selection is still the one from before this choice, so the base must be saved
      // before the next line overwrites it.
      if (save) put_ints(c, kInitSelectedItems, ints(c, UI_selected_items_Attr));
      put_ints(c, UI_selected_items_Attr, list);
      changed = true;
    }
  }
  // Choosing cells without Ctrl ends a column selection, and the column headers then need
  // repainting too.
  if ((key & kCtrl) == 0 && _ui_attr_count(c, UI_selected_columns_Attr) > 0) {
    put_ints(c, UI_selected_columns_Attr, {});
    _ui_attr_modify(c, kInitSelectedColumns, nullptr, 0);
    changed = true;
    headers = true;
  }
  if (redraw && changed) {
    table_update(c, kUpdateCells | (headers ? kUpdateColumnHeaders : 0));
    return 0;
  }
  return changed ? 1 : 0;
}

// Relies on the stored row list being ascending, as apply_policy keeps it.
bool table_row_selected(DBHandle c, int row) {
  const std::vector<int> rows = ints(c, UI_selected_rows_Attr);
  return std::binary_search(rows.begin(), rows.end(), row);
}

// The row counterpart of table_select_cell, with its own anchor, saved base and policy, and the
// same meaning of the result. The row is used as given; only a table without rows is handled
// apart.
int table_select_row(DBHandle c, int row, int key, bool redraw) {
  bool changed = false;
  if (get(c, kFocusRow) != row) {
    put(c, kFocusRow, row);
    changed = true;
  }
  if (table_show_row(c, row, true, false) != 0) changed = true;
  if ((key & kShift) == 0) {
    put(c, UI_sel_anchor_row_Attr, row);
    _ui_attr_modify(c, kInitSelectedRows, nullptr, 0);
  }
  std::vector<int> list = ints(c, UI_selected_rows_Attr);
  if (row_count(c) == 0) {
    if (!list.empty()) changed = true;
    put_ints(c, UI_selected_rows_Attr, {});
  } else {
    const int anchor = get(c, UI_sel_anchor_row_Attr);
    std::vector<int> range;
    for (int r = std::min(anchor, row); r <= std::max(anchor, row); ++r) range.push_back(r);
    bool save = false;
    const std::vector<int> base = ints(c, kInitSelectedRows);
    // Moved is passed as true, so Shift on the focus row still recomputes the range, unlike Shift
    // on the focus cell.
    if (apply_policy(get(c, UI_row_selection_policy_Attr), key, row, true, list, base, anchor, range, &save)) {
      if (save) put_ints(c, kInitSelectedRows, ints(c, UI_selected_rows_Attr));
      put_ints(c, UI_selected_rows_Attr, list);
      changed = true;
    }
  }
  if (redraw && changed) {
    table_update(c, kUpdateCells | kUpdateRowHeaders);
    return 0;
  }
  return changed ? 1 : 0;
}

// Only browse and extended selection follow the pointer or keys; under the other policies just the
// focus moves. A bare Shift is passed, so the anchor stays and the range is rebuilt from it.
void table_extend_to_cell(DBHandle c, int index, bool redraw) {
  const int policy = get(c, UI_selection_policy_Attr);
  if (policy == kBrowseSelect || policy == kExtendedSelect)
    table_select_cell(c, index, kShift, redraw);
  else
    table_set_focus_cell(c, index, 1, redraw);
}

namespace {

// Return and Space count only under their modifier rule.
bool plain_enough(DBHandle c, int key) {
  // Alt alone is refused and a key without modifiers is accepted. Other combinations are refused
  // only when the key is a command key and also has an accelerator.
  const int modifiers = key & kModifiers;
  if (modifiers == kAlt) return false;
  return modifiers == 0 || _uint_key_is_command(key) == 0 || _ui_krn_has_accelerator(c, key) == 0;
}

// Selects the focus cell as a plain click would and delivers Select now or after the delay. A cell
// that is already selected raises no new Select; only the selected names are brought up to date.
void choose_focus_cell(DBHandle c, bool at_once) {
  const int focus = get(c, UI_focus_item_Attr);
  if (table_is_selected(c, focus) == 0) {
    table_select_cell(c, focus, 0, true);
    table_sel_cells_to_names(c);
    put(c, UI_closing_Attr, 0);
    // A Select left over from an earlier choice is dropped, so only the one for this cell is
    // delivered.
    stop_select_timer(c);
    if (at_once)
      _ui_krn_do_action(c, UI_Select_Action);
    else
      start_select_delay(c);
  } else {
    table_sel_cells_to_names(c);
  }
}

// Returns 1 when a menu was opened, 0 when the key is not for one. A sensitive cell offers its own
// valid popup, or else the table's if it inherits the menu, or none. An insensitive or absent cell
// falls back to the table's menu.
int popup_key(DBHandle c, int key) {
  const int columns = column_count(c);
  const int focus = get(c, UI_focus_item_Attr);
  const Cell* cell = columns > 0 ? table_cell(c, focus / columns, focus % columns) : nullptr;
  DBHandle menu = DB_HANDLE_ERROR;
  if (cell != nullptr && (cell->flags & kSensitiveBit) != 0) {
    if (cell->popup != DB_HANDLE_ERROR && db_key_is_valid(cell->popup) != 0)
      menu = cell->popup;
    else if ((cell->flags & kInheritMenuBit) != 0)
      menu = _ui_krn_get_popup_menu(c);
  } else {
    menu = _ui_krn_get_popup_menu(c);
  }
  if (menu == DB_HANDLE_ERROR || menu == 0 || db_key_is_valid(menu) == 0) return 0;
  const int accelerator = get(menu, UI_accelerator_code_Attr);
  // The menu key opens the menu whatever its modifiers. Another key must match the menu's
  // accelerator in id and modifiers; the low 16 bits are ignored.
  if (key_id(key) != kMenu && (key & ~0xFFFF) != (accelerator & ~0xFFFF)) return 0;
  _ui_comp_set_display_bit3(c, 1);
  _ui_krn_process_button3(c, menu);
  return 1;
}

}  // namespace

// Returns 1 when the key was used up here and 0 when it is left to others. Tab, Return and Space
// come first, then the popup keys, and what remains is navigation: it computes a target cell,
// checks that it may be entered, moves, and fires the callbacks.
int table_key_press(DBHandle c, int key, bool redraw) {
  const int id = key_id(key);
  const bool alt = (key & kAlt) != 0, ctrl = (key & kCtrl) != 0;
  if (!(id == kTab && get(c, UI_allow_tab_Attr) == 0)) _ui_help_event(c, 4);
  const int rows = row_count(c);
  const Ints widths(c, kFineColumnWidths);
  // Navigation stops at the columns that have a computed width. Converting between cells and
  // indices must still use column_count, since the indices run over all columns.
  const int columns = std::min(column_count(c), widths.n);
  if (id == kTab) {
    if (get(c, UI_allow_tab_Attr) != 0) return 0;
    _ui_focus_key(c, key);
    return 1;
  }
  // When the table allows Return for itself, the key is not handled here and goes on to popup_key
  // like any other key that is not a movement.
  if (id == kReturn && get(c, UI_allow_return_Attr) == 0 && plain_enough(c, key)) {
    _ui_comp_set_display_bit3(c, 1);
    if (get(c, UI_activate_on_return_Attr) == 0) {
      _ui_krn_press_default_button(c);
      return 1;
    }
    // Select is delivered at once here, so it precedes the Activate below.
    if (rows > 0 && columns > 0) choose_focus_cell(c, true);
    table_select_notify(c, 0);
    _ui_krn_do_action(c, UI_Activate_Action);
    return 1;
  }
  if (id == kSpace && get(c, UI_allow_space_Attr) == 0 && plain_enough(c, key)) {
    _ui_comp_set_display_bit3(c, 1);
    if (rows > 0 && columns > 0) choose_focus_cell(c, false);
    return 1;
  }
  const bool movement = id == kLeft || id == kRight || id == kUp || id == kDown || id == kPageUp ||
                        id == kPageDown || id == kHome || id == kEnd;
  // Alt with a movement key does not navigate; it can still be the accelerator of a popup menu.
  if (!movement || alt) return popup_key(c, key);
  // The focus shows from the first key on.
  if (_ui_comp_display_bits23_clear(c) != 0) {
    _ui_comp_set_display_bit3(c, 1);
    table_update(c, kUpdateCellsLater);
  }
  // An empty table still uses up movement keys; leaving here also keeps column_count from being
  // zero in the divisions below.
  if (rows == 0 || columns == 0) return 1;
  const int focus = get(c, UI_focus_item_Attr);
  // The clamp gives a usable starting cell even when the stored focus lies outside the current
  // rows or columns.
  const int r = std::clamp(focus / column_count(c), 0, rows - 1), k = std::clamp(focus % column_count(c), 0, columns - 1);
  const int v = get(c, UI_vert_scroll_Attr), page = get(c, UI_visible_lines_Attr);
  const int bottom = std::max(get(c, UI_bottom_pos_Attr), 0);
  // v2 is the wanted scroll position and is used only if the focus cell does not change; otherwise
  // table_show_row brings the row into view. End on the last row, for instance, still scrolls to
  // the bottom.
  int r2 = r, k2 = k, v2 = v;
  int state = key;
  switch (id) {
    // With Ctrl the step starts just outside the table, at -1 or at the count, to reach the first
    // or last visible column. Ctrl stays in state for the arrow keys, so under extended selection
    // the target is toggled.
    case kLeft: k2 = ctrl ? table_step_visible_columns(c, -1, 1) : table_step_visible_columns(c, k, -1); break;
    case kRight: k2 = ctrl ? table_step_visible_columns(c, columns, -1) : table_step_visible_columns(c, k, 1); break;
    case kUp: r2 = ctrl ? table_step_visible_rows(c, -1, 1) : table_step_visible_rows(c, r, -1); break;
    case kDown:
      r2 = ctrl ? table_step_visible_rows(c, rows, -1) : table_step_visible_rows(c, r, 1);
      v2 = v + (r2 - r);
      break;
    case kPageUp:
      // With Ctrl the page keys move across columns: first to the edge of the view, and from there
      // by a page, after which the visible columns must be read again.
      if (ctrl) {
        int first = 0, last = -1;
        table_visible_columns(c, &first, &last);
        k2 = first;
        if (k2 == k) {
          table_scroll_horizontal(c, kPageUp << 16, 1, 0, false);
          table_visible_columns(c, &first, &last);
          k2 = first < columns ? first : columns - 1;
        }
        // Ctrl has served to choose the direction here; left in state it would make
        // table_select_cell toggle the target instead of selecting it.
        state &= ~kCtrl;
      } else {
        // The first press goes to the top row of the view, found by counting v + 1 visible rows
        // from -1. From there the next press goes back a page, at least one row.
        const int top = table_step_visible_rows(c, -1, v + 1);
        r2 = r == top ? table_step_visible_rows(c, r, -std::max(page, 1)) : top;
      }
      break;
    case kPageDown:
      if (ctrl) {
        int first = 0, last = -1;
        table_visible_columns(c, &first, &last);
        k2 = std::max(last, 0);
        if (k2 == k) {
          table_scroll_horizontal(c, kPageDown << 16, 1, 0, false);
          table_visible_columns(c, &first, &last);
          k2 = last >= 0 ? last : 0;
        }
        state &= ~kCtrl;
      } else {
        // Mirrors Page Up with the last row of the view: with v 10 and a page of 5 it counts 15
        // visible rows from -1.
        const int end = table_step_visible_rows(c, -1, v + std::max(page, 1));
        if (r == end) {
          r2 = table_step_visible_rows(c, r, std::max(page, 1));
          v2 = v + page;
        } else {
          r2 = end;
        }
      }
      break;
    case kHome:
      if (ctrl) {
        k2 = 0;
        state &= ~kCtrl;
      } else {
        r2 = 0;
        v2 = 0;
      }
      break;
    case kEnd:
      if (ctrl) {
        k2 = columns - 1;
        state &= ~kCtrl;
      } else {
        r2 = rows - 1;
        v2 = bottom;
      }
      break;
    default: break;
  }
  // The steps above may run past either end, so all three values are limited before an index is
  // made of them.
  r2 = std::clamp(r2, 0, rows - 1);
  k2 = std::clamp(k2, 0, columns - 1);
  v2 = std::clamp(v2, 0, bottom);
  // Row-major over all columns: with 4 columns, row 2 and column 1 give 9.
  const int target = r2 * column_count(c) + k2;
  if (target == focus) {
    if (v2 != v) table_scroll_rows(c, key, 1, v2, redraw);
    return 1;
  }
  const int policy = get(c, UI_selection_policy_Attr);
  const bool extends = (state & kShift) != 0 && (policy == kBrowseSelect || policy == kExtendedSelect);
  // A plain move needs a sensitive target, an extending one a range that table_range_selectable
  // accepts. A refused key is still used up, with focus and selection unchanged. A missing cell
  // record does not block the move.
  if (extends ? table_range_selectable(c, target, state) == 0 : [&] {
        const Cell* cell = table_cell(c, r2, k2);
        return cell != nullptr && (cell->flags & kSensitiveBit) == 0;
      }())
    return 1;
  // The view, selection and focus are changed without painting, so that one update at the end
  // shows them together.
  table_show_column(c, k2, false, false);
  table_show_row(c, r2, true, false);
  if (policy == kBrowseSelect || policy == kExtendedSelect) {
    table_select_cell(c, target, state, false);
    table_sel_cells_to_names(c);
  } else {
    table_set_focus_cell(c, target, 1, false);
  }
  if (_ui_krn_action_is_set(c, UI_Arm_Action) != 0) {
    // The Arm callback can read the modifiers here; the key id is masked out.
    put(c, UI_key_pressed_Attr, key & kModifiers);
    table_fire_bound(c, UI_Arm_Action);
  }
  table_fire_bound(c, UI_Disarm_Action);
  // The delay starts after Arm and Disarm, which would deliver a pending Select at once if bound.
  // A bound Trigger below does just that, so Select then precedes it without waiting.
  if (policy == kBrowseSelect || policy == kExtendedSelect) table_select_later(c);
  // Stored before Trigger fires so that its callback can read which cell was entered.
  put(c, UI_last_entered_item_id_Attr, target);
  table_fire_bound(c, UI_Trigger_Action);
  if (redraw) table_update(c, kUpdateCells | kUpdateRowHeaders);
  return 1;
}

// For a Key action the oldest queued key is taken off the front of the queue. It is stored twice
// so that table_post_callback can tell whether the callback replaced it. The queue is left alone
// while a trail is being read.
int table_pre_callback(DBHandle c, int action) {
  if (action == UI_Select_Action) put(c, UI_closing_Attr, 1);
  if (action == UI_Key_Action && _ui_is_reading_trail() == 0) {
    std::vector<int> queue = ints(c, UI_tree_key_pressed_Attr);
    if (!queue.empty()) {
      put(c, UI_key_pressed_Attr, queue.front());
      put(c, UI_last_key_pressed_Attr, queue.front());
      queue.erase(queue.begin());
      put_ints(c, UI_tree_key_pressed_Attr, queue);
    }
  }
  return 0;
}

int table_post_callback(DBHandle c, int action, int handled) {
  // The key is passed on only if it was handled and the callback left it unchanged; a different
  // value in the key attribute stops it.
  if (action == UI_Key_Action && handled != 0 && _ui_is_reading_trail() == 0 &&
      get(c, UI_key_pressed_Attr) == get(c, UI_last_key_pressed_Attr))
    _ui_key_predispatch(c, static_cast<ui_keycode_t>(get(c, UI_key_pressed_Attr)));
  return 0;
}

void table_show_cell_pointer(DBHandle c, int position, int argument) {
  const int columns = column_count(c);
  if (position < 0 || columns <= 0) return;
  const int index = position & kIndexMask;
  // A header position gets -1 on its other axis, which keeps that axis out of the scrolling below.
  // With 4 columns, position 9 is row 2, column 1, while kRowBit | 3 is row 3, column -1.
  const int row = (position & kColumnBit) != 0 ? -1 : (position & kRowBit) != 0 ? index : index / columns;
  const int column = (position & kRowBit) != 0 ? -1 : (position & kColumnBit) != 0 ? index : index % columns;
  // The bars move as if the user moved them.
  if (row >= table_locked_rows(c)) {
    // Scroll positions count visible rows after the locked ones, which never scroll. A row below
    // the view is made its last line: y 20 with a page of 10 scrolls to 11.
    const int y = table_visible_row_count(c, row) - table_locked_rows(c);
    const int v = get(c, UI_vert_scroll_Attr), page = std::max(get(c, UI_visible_lines_Attr), 1);
    if (y < v)
      table_vsb_replay(c, y);
    else if (y >= v + page)
      table_vsb_replay(c, y - page + 1);
  }
  if (column >= table_locked_columns(c)) {
    const Ints widths(c, kFineColumnWidths), visible(c, UI_column_visibilities_Attr);
    int x = 0;
    // Sums the shown columns between the locked ones and this one, giving its left edge in scroll
    // units.
    for (int k = table_locked_columns(c); k < column && k < widths.n; ++k)
      if (shown(visible, k)) x += widths[k];
    const int w = column < widths.n ? widths[column] : 0;
    const int h = get(c, UI_horz_scroll_Attr), view = get(c, UI_left_pos_Attr);
    if (x < h)
      table_hsb_replay(c, x);
    else if (x + w > h + view)
      table_hsb_replay(c, w < view ? x + w - view : x);
  }
  if (!realized(c)) return;
  Rect r;
  table_element_rect(c, position, false, &r);
  _ui_krn_do_operation(c, UI_move_cursor_Op, r.x + r.w / 2, r.y + r.h / 2, argument);
}

// Returns -1 when the names cannot be set, before any click is shown or the action run.
int table_replay_selection(DBHandle c, int action, int n, const char* const* names) {
  const std::vector<int> old = ints(c, UI_selected_items_Attr);
  // Setting the names lets the table turn them into indices. The old selection is then put back,
  // so that the clicks start from the state the user saw.
  if (_ui_krn_class_modify(c, UI_selected_names_Attr, n, names, 0) != 0) return -1;
  const std::vector<int> now = ints(c, UI_selected_items_Attr);
  put_ints(c, UI_selected_items_Attr, old);
  // Each change is shown as the click that makes it.
  const auto click = [c](int cell, int key) {
    table_show_cell_pointer(c, cell, 0);
    table_select_cell(c, cell, key, true);
    if (realized(c)) _ui_wait_with_redraw(-32768);
  };
  switch (get(c, UI_selection_policy_Attr)) {
    case kSingleSelect:
      // Clicking the one selected cell again clears it under single selection, which is the only
      // way to reach an empty result.
      if (old.size() == 1 && (now.empty() || now != old)) click(old.front(), 0);
      if (now.size() == 1 && now != ints(c, UI_selected_items_Attr)) click(now.front(), 0);
      break;
    case kBrowseSelect:
      if (now.size() == 1 && (old.empty() || now != old)) click(now.front(), 0);
      break;
    case kMultipleSelect:
    case kExtendedSelect: {
      std::vector<int> changed;
      // Both lists must be ascending. The result holds just the cells whose state differs: old {1,
      // 2} and new {2, 5} give 1 and 5, and a Ctrl click on each toggles it without disturbing the
      // rest.
      std::set_symmetric_difference(old.begin(), old.end(), now.begin(), now.end(), std::back_inserter(changed));
      for (int cell : changed) click(cell, kCtrl);
      break;
    }
    default: break;
  }
  // What was recorded is what the table holds afterwards.
  put_ints(c, UI_selected_items_Attr, now);
  if (!now.empty()) {
    // The next Shift extends from the last selected cell, with no base left from before the
    // replay.
    put(c, UI_sel_anchor_pos_Attr, now.back());
    _ui_attr_modify(c, kInitSelectedItems, nullptr, 0);
  }
  table_sel_cells_to_names(c);
  put(c, UI_closing_Attr, 1);
  // The clicks or earlier input may have left a Select pending; it is dropped because the recorded
  // action is delivered directly.
  stop_select_timer(c);
  _ui_krn_do_action(c, action);
  return 0;
}

// Handlers for the actions this class does not treat itself; while one is null the trail functions
// answer -1.
int (*g_table_super_write_trail)(DBHandle, int) = nullptr;
int (*g_table_super_read_trail)(DBHandle, int, const char16_t**) = nullptr;

int table_write_trail_data(DBHandle c, int action) {
  if (action == UI_Select_Action || action == UI_Activate_Action) return _ui_trail_write_selected_names(c, action);
  if (action == UI_Key_Action) return _ui_trail_write_key_pressed(c, action);
  return g_table_super_write_trail != nullptr ? g_table_super_write_trail(c, action) : -1;
}

int table_read_trail_data(DBHandle c, int action, const char16_t** cursor) {
  // Select, Activate and Key are read here only when text follows; without any they go to the
  // superclass like the other actions.
  const bool has_data = cursor != nullptr && *cursor != nullptr && **cursor != 0;
  if ((action == UI_Select_Action || action == UI_Activate_Action) && has_data)
    return _ui_trail_read_selection(c, action, cursor);
  if (action == UI_Key_Action && has_data) return _ui_trail_read_key_pressed(c, action, cursor);
  return g_table_super_read_trail != nullptr ? g_table_super_read_trail(c, action, cursor) : -1;
}

}  // namespace tbl
