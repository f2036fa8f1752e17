// The List's keyboard: moving the focus over items and group headings,
// the selection that follows it under each policy, Shift ranges from the
// anchor, Space, Enter, Ctrl+A, the page keys, Tab and the Menu key, the
// accelerator, and the Select action a keyboard selection fires at once or
// after the select delay.
#include <algorithm>
#include <string>
#include <vector>

#include "list_internal.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/menus.h"
#include "uiplatform/focus.h"
#include "uikernel/relations.h"
#include "uicomponents/display_flags.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/manage.h"
#include "uikernel/tools_upcalls.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiplatform/timers.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/trail.h"

namespace lst {

namespace {

// Actions the keyboard fires.
// Key ids.
constexpr int kHome = 12, kEnter = 13, kEnd = 14, kSpace = 32, kLetterA = 65, kTab = 9,
              kPageUp = 10, kPageDown = 11, kMenuKey = 27;

// The id sits in bits 16 to 23 of a key and the typed character in the low 16 bits, so a key built
// as 12 << 16 is plain Home with no character and no modifier. The key rewrites for Tab and the
// accelerator rely on this.
int key_id(int key) { return (key >> 16) & 0xFF; }
bool has(int key, ui_keycode_t modifier) {
  return (static_cast<ui_keycode_t>(key) & modifier) != 0;
}
bool has_modifier(int key) { return has(key, UI_KEY_SHIFT | UI_KEY_CTRL | UI_KEY_ALT); }

bool group_expanded(DBHandle c, int group) {
  const Ints states(c, UI_group_states_Attr);
  // A group with no entry in the states array counts as expanded, so a short or empty array hides
  // nothing.
  return group >= states.n || states[group] != 0;
}

// The focus positions from top to bottom: the ungrouped items, then each
// group's heading (while headings are shown) and, expanded, its items.
std::vector<int> positions(DBHandle c) {
  // An item is its plain index and a heading is its group index with kGroupBit set, both in one
  // list. With 6 items, group starts {2, 4} and group 0 collapsed, the result is 0, 1, heading 0,
  // heading 1, 4, 5.
  const int n = item_count(c);
  const Ints starts(c, kGroupItemIndices);
  const bool headings = get(c, kGroupHeight) > 0 && starts.n > 0;
  std::vector<int> out;
  const int ungrouped = headings ? std::min(starts[0], n) : n;
  for (int i = 0; i < ungrouped; ++i) out.push_back(i);
  // With no headings shown every item is a position, whatever the group states say, since the user
  // would have no heading to expand.
  if (!headings) return out;
  for (int g = 0; g < starts.n; ++g) {
    out.push_back(g | kGroupBit);
    if (!group_expanded(c, g)) continue;
    // A group runs up to the start of the next one, and the last group up to the item count.
    // Starts past the item count are cut back, so no position names an item that does not exist.
    const int end = g + 1 < starts.n ? std::min(starts[g + 1], n) : n;
    for (int i = std::max(starts[g], 0); i < end; ++i) out.push_back(i);
  }
  return out;
}

// An item that may take the focus, or a sensitive heading.
bool focusable(DBHandle c, int word) {
  // The sign test comes first because a negative word, such as -1 for no focus, also has its high
  // bits set and must not be taken for a heading.
  if (word < 0) return false;
  return is_group(word) ? list_group_sensitive(c, word & kIndexMask)
                        : list_item_selectable(c, word);
}

// The selectable items of a group.
std::vector<int> group_items(DBHandle c, int group) {
  const Ints starts(c, kGroupItemIndices);
  const int n = item_count(c);
  std::vector<int> out;
  // An unknown group gives an empty list. Otherwise the indices come out ascending, which the
  // binary searches on the selection need. Collapsed groups are not skipped here, unlike in
  // positions().
  if (group < 0 || group >= starts.n) return out;
  const int end = group + 1 < starts.n ? std::min(starts[group + 1], n) : n;
  for (int i = std::max(starts[group], 0); i < end; ++i)
    if (list_item_selectable(c, i)) out.push_back(i);
  return out;
}

// Replaces the whole selection with the group's selectable items rather than adding to it. Under
// policies that allow only one selected item, or for an insensitive heading, the selection stays
// as it was.
void select_group(DBHandle c, int group) {
  const int policy = get(c, UI_selection_policy_Attr);
  if (!list_group_sensitive(c, group) ||
      (policy != kMultipleSelect && policy != kExtendedSelect && policy != kTreeSparseSelect))
    return;
  put_ints(c, UI_selected_items_Attr, group_items(c, group));
  put(c, UI_mixed_value_Attr, 0);
}

int select_timer(void* data, void* /*argument*/) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  // The timer carries the handle as a number, not a pointer to live data, so the List may be gone
  // by the time it fires and the handle has to be checked first.
  if (db_key_is_valid(c) == 0) return 0;
  // The stored timer is cleared before the action runs. Otherwise a callback that reaches
  // list_flush_select would still see a pending timer and fire Select a second time.
  _ui_attr_modify_value(c, kSelectTimer, static_cast<void*>(nullptr));
  _ui_krn_do_action(c, kSelect);
  return 0;
}

// Drops a pending Select without firing it. The stored pointer is cleared along with the kill
// because a non-null value is what marks a Select as pending.
void stop_select_timer(DBHandle c) {
  if (auto* timer = static_cast<ui_timer_t*>(_ui_attr_retrieve_ptr(c, kSelectTimer));
      timer != nullptr) {
    _ui_timer_kill(timer);
    _ui_attr_modify_value(c, kSelectTimer, static_cast<void*>(nullptr));
  }
}

// Fires an action that a pending Select must come before.
void fire_after_select(DBHandle c, int action) {
  // With a select delay running, the callbacks would otherwise see the activation or trigger
  // before the Select for the same item. When nothing is pending the flush does nothing.
  list_flush_select(c);
  _ui_krn_do_action(c, action);
}

// Type-ahead, one for the whole process: the characters typed so far and
// the time of the last key any List handled.
struct TypeAhead {
  std::u16string typed;
  long long last = -1;
};
// Created at first use and then kept for the life of the process. Moving to another List does not
// reset it; only the pause between keys does.
TypeAhead& type_ahead() {
  static TypeAhead t;
  return t;
}

long long now_ms() {
  ui_timeval tv{};
  _ui_timer_now(&tv);
  // Seconds are widened before the multiplication, as a present-day count of seconds times 1000
  // does not fit in 32 bits.
  return static_cast<long long>(tv.seconds) * 1000 + tv.microseconds / 1000;
}

// Folds only the ASCII letters a to z; accented and other letters must match exactly.
char16_t upper(char16_t ch) { return ch >= u'a' && ch <= u'z' ? ch - 32 : ch; }

// A label past its leading white space and tokens.
const char16_t* searchable(DBHandle c, const char16_t* label) {
  // Returns a pointer into the label itself, or to an empty literal for a null label, so the
  // result lasts only as long as the label does. With '<' and '>' as the token characters, "  <b>
  // Total" is searched as "Total".
  const char16_t open = static_cast<char16_t>(get(c, UI_token_start_Attr));
  const char16_t close = static_cast<char16_t>(get(c, UI_token_end_Attr));
  const char16_t* p = label != nullptr ? label : u"";
  for (;;) {
    while (*p == u' ' || *p == u'\t') ++p;
    if (open == 0 || *p != open) return p;
    const char16_t* end = p + 1;
    while (*end != 0 && *end != close) ++end;
    // A token that is never closed is treated as ordinary text, and the search begins at its
    // opening character.
    if (*end == 0) return p;
    p = end + 1;
  }
}

// The item the typed characters lead to from the focus; -1 for none.
int type_ahead_target(DBHandle c, int focus, char16_t ch, long long time, long long previous) {
  // The typed string starts over on the first key ever, when the clock has gone backwards, or
  // after a pause longer than the caret blink time. The new character is then appended, so the
  // string is never empty and typed[0] below is valid.
  TypeAhead& t = type_ahead();
  if (previous < 0 || time < previous || time - previous > _ui_get_caret_blink_time())
    t.typed.clear();
  t.typed += upper(ch);
  const int n = item_count(c);
  // On a heading the search starts from the group's first item. The clamp keeps the start within
  // the items even when the focus or a group start lies outside them.
  int start = focus;
  if (is_group(focus)) {
    const Ints starts(c, kGroupItemIndices);
    const int group = focus & kIndexMask;
    start = group < starts.n ? starts[group] : 0;
  }
  start = std::clamp(start, 0, std::max(n - 1, 0));
  // The same letter typed again counts as one letter, so B, B, B steps through the items beginning
  // with B instead of looking for "BBB".
  const bool repeated =
      std::all_of(t.typed.begin(), t.typed.end(), [&](char16_t x) { return x == t.typed[0]; });
  const bool one_letter = repeated || t.typed.size() < 2;
  const Array<char16_t* const> labels(c, UI_labels_Attr);
  // One letter starts at the item after the focus, so that each press moves on. Several letters
  // start at the focused item itself: after B has led to "Berlin", typing E stays there because it
  // still matches. The modulo wraps the search past the last item to the first.
  for (int k = one_letter ? 1 : 0; k < n; ++k) {
    const int i = (start + k) % n;
    if (!list_item_selectable(c, i)) continue;
    const char16_t* text = searchable(c, i < labels.n ? labels[i] : nullptr);
    bool match = true;
    if (one_letter) {
      match = upper(*text) == t.typed[0];
    } else {
      for (size_t j = 0; j < t.typed.size() && match; ++j)
        match = text[j] != 0 && upper(text[j]) == t.typed[j];
    }
    if (match) return i;
  }
  return -1;
}

}  // namespace

void list_flush_select(DBHandle c) {
  // A non-null stored timer is the only sign of a pending Select, so calling this twice fires it
  // once.
  if (_ui_attr_retrieve_ptr(c, kSelectTimer) == nullptr) return;
  stop_select_timer(c);
  _ui_krn_do_action(c, kSelect);
}

// Each call restarts the delay, so a run of quick moves ends in one Select. With a delay of 200 ms
// and arrow keys 50 ms apart, it fires 200 ms after the last key.
void list_fire_select(DBHandle c) {
  put(c, kLastColumn, -1);
  put(c, UI_closing_Attr, 0);
  stop_select_timer(c);
  int delay = get(c, UI_select_delay_Attr);
  // A negative delay stands for the double-click time, and zero fires the action before this
  // function returns.
  if (delay < 0) delay = _ui_get_double_click_time();
  if (delay <= 0) {
    _ui_krn_do_action(c, kSelect);
    return;
  }
  void* data = reinterpret_cast<void*>(static_cast<uintptr_t>(c));
  _ui_attr_modify_value(c, kSelectTimer,
                        static_cast<void*>(_ui_timer_add(delay, select_timer, data, nullptr)));
}

// Moves the focus to the item and changes the selection by policy and modifiers. The return value
// is 1 when the focus or the selection may have changed, and callers use it to decide whether to
// fire Select. The old focus is read before it is overwritten because both the result and the
// Shift case depend on it.
int list_select_item(DBHandle c, int item, int key, bool /*redraw*/) {
  put(c, UI_mixed_value_Attr, 0);
  const int old_focus = get(c, UI_focus_item_Attr);
  put(c, UI_focus_item_Attr, item);
  int result = old_focus != item ? 1 : 0;
  const bool shift = has(key, UI_KEY_SHIFT);
  // A step without Shift sets a new anchor and forgets the selection saved for the last range.
  // With Shift both stay, so that successive steps stretch or shrink one range.
  if (!shift) {
    put(c, UI_sel_anchor_pos_Attr, item);
    _ui_attr_modify(c, kInitSelectedItems, nullptr, 0);
  }
  std::vector<int> selected = ints(c, UI_selected_items_Attr);
  const auto store = [&](const std::vector<int>& s) {
    put_ints(c, UI_selected_items_Attr, s);
    return 1;
  };
  // An empty list can hold no selection, so it is cleared, and the result tells only whether the
  // focus changed. A negative item on a filled list deselects everything and gives 1 if there was
  // something to deselect.
  if (item_count(c) == 0) return store({}), result;
  if (item < 0) return selected.empty() ? result : store({});
  int policy = get(c, UI_selection_policy_Attr);
  // Under multiple selection a plain key toggles, but a modifier brings in the extended rules:
  // Shift then makes a range, and Ctrl still toggles.
  if (policy == kMultipleSelect && has_modifier(key)) policy = kExtendedSelect;
  const bool only = selected.size() == 1 && selected.front() == item;
  // The insert position comes from a binary search, so the array must be sorted and stays sorted.
  // From {2, 5, 9}, toggling 5 gives {2, 9} and toggling 7 gives {2, 5, 7, 9}.
  const auto toggle = [&] {
    const auto at = std::lower_bound(selected.begin(), selected.end(), item);
    if (at != selected.end() && *at == item)
      selected.erase(at);
    else
      selected.insert(at, item);
    return store(selected);
  };
  switch (policy) {
    // Under single selection, choosing the item that is already selected deselects it; browse
    // selection below never does that.
    case kSingleSelect: return store(only ? std::vector<int>{} : std::vector<int>{item});
    case kBrowseSelect:
      if (only && get(c, UI_select_cb_regardless_Attr) == 0) return result;
      return store({item});
    case kMultipleSelect: return toggle();
    case kExtendedSelect:
      if (shift) {
        if (old_focus == item) return result;
        // The first Shift step saves the selection as it stood, and later steps start from that
        // copy rather than from the last range. With the anchor and saved selection at 3, moving
        // to 5 gives {3, 4, 5}, and moving back to 4 gives {3, 4} with 5 dropped.
        std::vector<int> base = ints(c, kInitSelectedItems);
        if (base.empty())
          put_ints(c, kInitSelectedItems, selected);
        else
          selected = base;
        const int anchor = get(c, UI_sel_anchor_pos_Attr);
        const int lo = std::min(anchor, item), hi = std::max(anchor, item);
        // The selection kept outside the range, in order, around the range's
        // selectable items: sorted as built, the arrays read once.
        if (!std::is_sorted(selected.begin(), selected.end()))
          std::sort(selected.begin(), selected.end());
        // Cuts the selection into the parts below and above the range. With {1, 4, 8}, anchor 3
        // and item 6, the kept parts are {1} and {8}, and if all items are selectable the result
        // is {1, 3, 4, 5, 6, 8}.
        const auto below = std::lower_bound(selected.begin(), selected.end(), lo);
        const auto above = std::upper_bound(below, selected.end(), hi);
        std::vector<int> out(selected.begin(), below);
        const Ints selectable(c, UI_selectable_items_Attr);
        // An empty selectable array says nothing about single items, so the list-wide flag
        // decides: every item of the range joins, or none does. The bounds are cut to real items
        // because the anchor may lie outside them.
        if (selectable.n == 0) {
          if (get(c, kSelectable) != 0) {
            const int first = std::max(lo, 0), last = std::min(hi, item_count(c) - 1);
            out.reserve(out.size() + static_cast<size_t>(std::max(last - first + 1, 0)) +
                        static_cast<size_t>(selected.end() - above));
            for (int i = first; i <= last; ++i) out.push_back(i);
          }
        } else {
          // Relies on the selectable array being in ascending order.
          const int* from = std::lower_bound(selectable.at, selectable.at + selectable.n, lo);
          const int* to = std::upper_bound(from, selectable.at + selectable.n, hi);
          out.insert(out.end(), from, to);
        }
        out.insert(out.end(), above, selected.end());
        store(out);
        return result;
      }
      if (has(key, UI_KEY_CTRL)) return toggle();
      if (only) return result;
      return store({item});
    default: return result;
  }
}

int list_toggle_item(DBHandle c, int item, int key) {
  if (check_list(c) && list_item_check_sensitive(c, item)) {
    const Ints states(c, UI_item_states_Attr);
    const int policy = get(c, UI_selection_policy_Attr);
    // Bit 0 of an item's state is its check mark, and an item beyond the states array counts as
    // unchecked.
    const bool checked = item < states.n && (states[item] & 1) != 0;
    const Ints selected(c, UI_selected_items_Attr);
    const bool is_selected = std::binary_search(selected.at, selected.at + selected.n, item);
    if (policy == kSingleSelect || policy == kMultipleSelect) {
      // When the check mark and the selection disagree, only the mark is flipped, which brings the
      // two into line, and the selection is left alone. A checked but unselected item becomes
      // unchecked and nothing else happens.
      if (checked != is_selected) {
        list_set_check_state(c, item, checked ? 0 : 1);
        return 1;
      }
    } else {
      list_set_check_state(c, item, checked ? 0 : 1);
    }
  }
  if (!list_item_selectable(c, item) || list_select_item(c, item, key, false) == 0) return 0;
  list_selected_names_later(c);
  list_fire_select(c);
  return 1;
}

// Returns 1 when the key is used up and 0 when it is left for the caller to pass on. The switch
// either acts and returns, or picks a target that the common tail moves to. Target -2 means none
// was looked for or found, and -1 means typed text matched nothing.
int list_key_press(DBHandle c, int key, bool defer, bool notify) {
  const int id = key_id(key);
  const int focus = get(c, UI_focus_item_Attr);
  const std::vector<int> order = positions(c);
  const auto at = std::find(order.begin(), order.end(), focus);
  // The focus has no place when it is -1 or when its item is inside a collapsed group. Arrow and
  // page keys then do nothing, while Home, End and type-ahead can still find a target.
  const bool placed = at != order.end();
  const int policy = get(c, UI_selection_policy_Attr);
  int target = -2;
  bool navigation = false;
  // Every key counts as the last one for type-ahead, whatever it does.
  const long long time = now_ms();
  // The previous time is taken before it is overwritten, since type-ahead needs the gap between
  // the two keys.
  const long long previous = type_ahead().last;
  type_ahead().last = time;
  // -2 when the key is no type-ahead, -1 when nothing matches.
  const auto typed_target = [&] {
    const int ch = key & 0xFFFF;
    // Shift is allowed because it is part of typing capitals, while Ctrl and Alt combinations are
    // left as commands.
    const bool character = (id == 0 || (id >= 32 && id <= 127)) && ch != 0;
    if (get(c, UI_keyboard_auto_scroll_Attr) == 0 || !character ||
        has(key, UI_KEY_CTRL | UI_KEY_ALT) || item_count(c) == 0)
      return -2;
    return type_ahead_target(c, placed ? focus : 0, static_cast<char16_t>(ch), time, previous);
  };
  switch (id) {
    case kUp:
    case kDown: {
      navigation = true;
      if (!placed) break;
      const int step = id == kDown ? 1 : -1;
      for (auto p = at;;) {
        // The end is tested before stepping, so the iterator stays in range. There is no wrap:
        // with nothing focusable further on, the focus stays and the key still counts as handled.
        if ((step < 0 && p == order.begin()) || (step > 0 && p + 1 == order.end())) break;
        p += step;
        if (focusable(c, *p)) {
          target = *p;
          break;
        }
      }
      break;
    }
    case kPageUp:
    case kPageDown: {
      // To the top (bottom) visible row first, then a page further.
      navigation = true;
      if (!placed) break;
      const int index = static_cast<int>(at - order.begin());
      const int last = static_cast<int>(order.size()) - 1;
      // A page is one row less than the visible rows, so one row stays in view, and at least 1 so
      // that the key always moves. With 10 visible rows and row 20 on top, Page Down from 25 goes
      // to 29 and the next press to 38.
      const int page = std::max(get(c, UI_visible_lines_Attr) - 1, 1);
      const bool headings = get(c, kGroupHeight) > 0 && _ui_attr_count(c, kGroupItemIndices) > 0;
      // With headings shown, top and bottom both equal the focus position, so the stop at the
      // visible edge falls away and each press moves a full page.
      const int top = headings ? index : std::clamp(get(c, kVScrollPos), 0, last);
      const int bottom = headings ? index : std::clamp(top + page, 0, last);
      int to = id == kPageUp ? (index > top ? top : index - page)
                             : (index < bottom ? bottom : index + page);
      to = std::clamp(to, 0, last);
      const int step = id == kPageUp ? -1 : 1;
      // An unavailable target gives way to the next available one beyond.
      for (int k = to; k >= 0 && k <= last; k += step)
        if (focusable(c, order[static_cast<size_t>(k)])) {
          target = order[static_cast<size_t>(k)];
          break;
        }
      // If nothing is available from the target to the end of the list, the search turns back
      // toward the focus. It may arrive at the focus itself, which the tail treats as no move.
      if (target < 0)
        for (int k = to; k >= 0 && k <= last; k -= step)
          if (focusable(c, order[static_cast<size_t>(k)])) {
            target = order[static_cast<size_t>(k)];
            break;
          }
      break;
    }
    case kMenuKey: {
      // The focused heading's or item's menu, at the focused row's
      // bottom-left corner.
      DBHandle menu = DB_HANDLE_ERROR;
      if (placed && is_group(focus)) {
        menu = list_group_popup_menu_of(c, focus & kIndexMask);
        if (menu == DB_HANDLE_ERROR) menu = list_group_popup_menu(c, focus & kIndexMask);
      } else {
        menu = _ui_krn_get_popup_menu(c);
      }
      if (menu == DB_HANDLE_ERROR) return 0;
      _ui_comp_set_display_bit3(c, 1);
      int r[4] = {0, 0, 0, 0};
      // Without a focused row, or when its rectangle cannot be had, the menu opens at the List's
      // own top-left corner. For a List at (100, 200) and a row at y 40 with height 16, the corner
      // is (100, 256).
      if (!placed || list_item_rect(c, focus, r) != 0) r[0] = r[1] = r[3] = 0;
      int sx = 0, sy = 0;
      _ui_get_screen_pos(c, &sx, &sy);
      const ui_arg_point corner{sx + r[0], sy + r[1] + r[3]};
      _ui_krn_do_operation(menu, UI_menu_set_location_Op, &corner, nullptr);
      _ui_krn_do_operation(menu, UI_menu_popup_Op);
      return 1;
    }
    case kTab:
      // Inside a popup Tab walks the items; elsewhere the focus moves on.
      if (_ui_krn_in_popup(c) == 1)
        return list_key_press(c, (has(key, UI_KEY_SHIFT) ? kUp : kDown) << 16, defer, notify);
      _ui_focus_key(c, key);
      return 1;
    case kHome:
    case kEnd: {
      navigation = true;
      const auto first = id == kHome ? std::find_if(order.begin(), order.end(),
                                                    [&](int w) { return focusable(c, w); })
                                     : order.end();
      if (id == kHome && first != order.end()) target = *first;
      if (id == kEnd) {
        // Searches backwards so that insensitive items at the bottom are passed over. The same
        // test from the top serves Home.
        const auto last =
            std::find_if(order.rbegin(), order.rend(), [&](int w) { return focusable(c, w); });
        if (last != order.rend()) target = *last;
      }
      break;
    }
    case kLeft:
    case kRight:
      if (placed && is_group(focus)) {
        const int group = focus & kIndexMask;
        // Acts only when the state would change, but on a heading the key is used up either way.
        // On an item it is returned as unhandled.
        if (group_expanded(c, group) != (id == kRight))
          list_set_group_state(c, group, id == kRight, true);
        return 1;
      }
      return 0;
    case kEnter: {
      if (has(key, UI_KEY_ALT)) return 0;
      if (has(key, UI_KEY_SHIFT | UI_KEY_CTRL) && _ui_krn_has_accelerator(c, key) != 0) return 0;
      // Plain Enter belongs to the dialog's default button unless the List is set to activate on
      // Return. Enter with Shift or Ctrl skips this and goes on to the activation below.
      if (!has_modifier(key) && get(c, UI_activate_on_return_Attr) == 0) {
        uit()._ui_krn_press_default_button(c);
        return 1;
      }
      if (item_count(c) == 0 || !placed) return 1;
      if (is_group(focus)) {
        const int group = focus & kIndexMask;
        // An activation callback on the heading replaces the built-in behaviour; without one,
        // Enter expands or collapses the group.
        if (_ui_krn_action_is_set(c, kGroupActivate) == 1)
          fire_after_select(c, kGroupActivate);
        else
          list_set_group_state(c, group, !group_expanded(c, group), true);
        return 1;
      }
      if (!list_item_selectable(c, focus)) return 1;
      const Ints selected(c, UI_selected_items_Attr);
      // Activation applies to a selected item, so an unselected focus item is selected first. Its
      // Select may still be waiting for the delay, and fire_after_select then sends it ahead of
      // Activate.
      if (!std::binary_search(selected.at, selected.at + selected.n, focus) &&
          list_select_item(c, focus, key, false) != 0) {
        list_selected_names_later(c);
        list_fire_select(c);
      }
      list_selected_names_later(c);
      fire_after_select(c, kActivate);
      return 1;
    }
    case kSpace:
      if (has(key, UI_KEY_ALT) || _ui_krn_has_accelerator(c, key) != 0) return 0;
      if (!placed) return 0;
      if (is_group(focus)) {
        select_group(c, focus & kIndexMask);
        list_selected_names_later(c);
        return 1;
      }
      if (!list_item_selectable(c, focus)) return 0;
      list_toggle_item(c, focus, key);
      return 1;
    case kLetterA:
      if (!has(key, UI_KEY_CTRL)) {
        target = typed_target();
        if (target == -2) return 0;
        break;
      }
      if (has(key, UI_KEY_SHIFT | UI_KEY_ALT)) return 0;
      if (item_count(c) == 0 || (policy != kMultipleSelect && policy != kExtendedSelect)) return 0;
      {
        // Collected in ascending order as the selection requires, and including the items of
        // collapsed groups.
        std::vector<int> all;
        for (int i = 0; i < item_count(c); ++i)
          if (list_item_selectable(c, i)) all.push_back(i);
        put(c, UI_last_key_pressed_Attr, key);
        put(c, UI_mixed_value_Attr, 0);
        put_ints(c, UI_selected_items_Attr, all);
        list_selected_names_later(c);
        list_fire_select(c);
      }
      return 1;
    default:
      target = typed_target();
      if (target == -2) return 0;
      break;
  }
  // Typed text that matches nothing is still used up, so it does not go on as a dialog key.
  if (target == -1 && !navigation) return 1;
  if (target < 0 || target == focus) return navigation && placed ? 1 : 0;
  // The focus moves to the target; the selection follows it under the
  // browse and extended policies unless Ctrl holds it back.
  put(c, UI_last_entered_item_id_Attr, target);
  // The trigger runs before the move: its callbacks find the target in
  // UI_last_entered_item_id_Attr while UI_focus_item_Attr still holds the old position.
  if (_ui_krn_action_is_set(c, kTrigger) == 1) fire_after_select(c, kTrigger);
  const bool follows =
      (policy == kBrowseSelect || policy == kExtendedSelect) && !has(key, UI_KEY_CTRL);
  // A deferred move leaves the names as they were: any left for later are
  // those of the selection before it.
  if (follows && defer && !notify) list_selected_names_now(c);
  if (follows) {
    bool changed = false;
    if (is_group(target)) {
      select_group(c, target & kIndexMask);
      changed = true;
    } else {
      // This must come before the focus is written below. list_select_item compares the old focus
      // with the target, and if they were already equal a Shift step would leave the range
      // unchanged.
      changed = list_select_item(c, target, key, false) != 0;
    }
    if (!defer || notify) list_selected_names_later(c);
    // A caller that passes notify as false moves the selection without any Select action.
    if (notify && changed) list_fire_select(c);
  }
  // list_select_item has already done this for an item it selected. A heading, a Ctrl move and the
  // policies where selection does not follow get their focus here.
  put(c, UI_focus_item_Attr, target);
  list_scroll_to_item(c, target);
  _ui_comp_set_display_bit3(c, 1);
  return 1;
}

int list_key_event(DBHandle c, long time, int key) {
  put(c, UI_list_key_time_Attr, static_cast<int>(time));
  // Alt keys are the dialog's (mnemonics, menus), never the navigation's.
  const bool navigates = !has(key, UI_KEY_ALT);
  // Chooses who sees the key first. With the List first, a key it handles never reaches the Key
  // action; with the callbacks first, list_post_callback hands it back to the List.
  const bool after_callbacks = get(c, UI_key_process_order_Attr) != 0;
  if (!after_callbacks && navigates && list_key_press(c, key, false, true) != 0) return 1;
  if (_ui_krn_action_is_set(c, UI_Key_Action) == 1) {
    put(c, UI_key_pressed_Attr, key);
    // Both attributes get the same key so that list_post_callback can compare them afterwards. A
    // callback that changes either one, for example by setting the last key to 0, keeps the key
    // from going further.
    put(c, UI_last_key_pressed_Attr, key);
    list_flush_select(c);
    _ui_krn_do_action(c, UI_Key_Action);
    return 1;
  }
  // With no Key action set there is no callback to wait for, so the List takes the key at once.
  return after_callbacks && navigates ? list_key_press(c, key, false, true) : 0;
}

int list_pre_callback(DBHandle c, int action) {
  if (action == kSelect) put(c, UI_closing_Attr, 1);
  if (action == kActivate) _ui_krn_revert_focus(c);
  return 0;
}

int list_post_callback(DBHandle c, int action, int ran) {
  if (ran == 0) return 0;
  if (action == kSelect) put(c, UI_last_key_pressed_Attr, 0);
  if (action != UI_Key_Action || _ui_is_reading_trail() != 0) return 0;
  // The callbacks left the key alone: it goes on as the List's, or to the
  // dialog.
  const int key = get(c, UI_key_pressed_Attr);
  if (key != get(c, UI_last_key_pressed_Attr)) return 0;
  put(c, UI_last_key_pressed_Attr, 0);
  // The List tries the key here only when the callbacks went first. In the other order it has
  // already declined the key in list_key_event, so the key goes straight on to the dialog.
  if (get(c, UI_key_process_order_Attr) != 0 && !has(key, UI_KEY_ALT) && list_key_press(c, key, false, true) != 0)
    return 0;
  _ui_key_predispatch(c, static_cast<ui_keycode_t>(key));
  return 0;
}

int list_accelerator(DBHandle c, int key) {
  if (_ui_krn_is_focusable(c) != 1) return -1;
  _ui_focus_update(c);
  // Entered by an arrow: Right and Down land on the first item, Left and
  // Up on the last.
  const int id = key_id(key);
  // Only the id of Home or End is sent on, so modifiers held with the arrow do not extend or
  // toggle the selection. Since notify is true, Select fires if the selection follows and changes.
  if (id == kRight || id == kDown) list_key_press(c, kHome << 16, false, true);
  if (id == kLeft || id == kUp) list_key_press(c, kEnd << 16, false, true);
  return 0;
}

}  // namespace lst
