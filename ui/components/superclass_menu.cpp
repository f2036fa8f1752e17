// Menu navigation in the superclass: a container that keeps its current
// item in _MenuSelection moves it with the pointer, the arrow keys and
// mnemonics; any other component gives the plain answers.
#include <cctype>
#include <vector>

#include "rtlcore/memmgr.h"
#include "superclass_internal.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiresources/key_table.h"

namespace {

// Both are compared with bits 16 to 23 of a key code, which every handler here extracts with (key
// >> 16) & 0xFF; the low 16 bits carry the character.
constexpr int kKeyBackwards = UI_KEY_ID_UP, kKeyForwards = UI_KEY_ID_DOWN;

// The items in child order.
std::vector<DBHandle> items_of(DBHandle menu) {
  // The kernel's list is copied and freed at once, so callers can return early from their loops
  // with nothing to release. A null list gives an empty vector.
  DBHandle* list = nullptr;
  const int count = _ui_krn_build_child_list(menu, &list);
  std::vector<DBHandle> items(list, list + (list != nullptr ? count : 0));
  _ui_krn_free_list(&list);
  return items;
}

bool usable(DBHandle item) {
  // An item without the visible attribute counts as visible, so only an explicit 0 hides it.
  int visible = 1;
  if (_ui_krn_has_attr(item, UI_visible_Attr) == 1)
    visible = _ui_attr_retrieve_int(item, UI_visible_Attr);
  return _ui_krn_is_private_class(item) != 1 && visible != 0 && _ui_krn_is_managed(item) == 1;
}

// The index counts positions in the list from items_of, so it is only meaningful against the
// children as they stand now. -1 means no current item.
int current_index(DBHandle menu) { return _ui_attr_retrieve_int(menu, UI_menu_selection_Attr); }

DBHandle current_item(DBHandle menu) {
  const std::vector<DBHandle> items = items_of(menu);
  const int index = current_index(menu);
  // The stored index is checked against a fresh list: with three children, an index of -1 or 3
  // gives DB_HANDLE_ERROR rather than a read past the end.
  return index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<size_t>(index)] : DB_HANDLE_ERROR;
}

void set_current(DBHandle menu, int index) {
  // The attribute call takes its value as a pointer, so the int is widened through intptr_t first;
  // this keeps -1 intact where pointers are wider than int.
  _ui_attr_modify_int(menu, UI_menu_selection_Attr,
                      reinterpret_cast<const void*>(static_cast<intptr_t>(index)));
}

// Flag 0 asks the item to drop its highlight. The result pointer is null, so a select_item handler
// must accept null there. The menu's own index is left alone; callers update it themselves.
void deselect(DBHandle item) {
  if (item != DB_HANDLE_ERROR)
    _ui_krn_class_do_operation(item, UI_select_item_Op, 0, nullptr, -1, -1, 0);
}

// The last usable item whose rectangle (right and bottom edges excluded)
// holds the point; -1 for none.
int child_at_point(DBHandle menu, int x, int y) {
  const std::vector<DBHandle> items = items_of(menu);
  // Walking from the end lets the later child win where rectangles overlap. With x 10 and width 20
  // an item holds points 10 to 29, so a neighbour starting at 30 never competes for the shared
  // edge.
  for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
    const DBHandle item = items[static_cast<size_t>(i)];
    if (!usable(item)) continue;
    const int ix = _ui_attr_retrieve_int(item, UI_x_Attr),
              iy = _ui_attr_retrieve_int(item, UI_y_Attr);
    const int iw = _ui_attr_retrieve_int(item, UI_width_Attr),
              ih = _ui_attr_retrieve_int(item, UI_height_Attr);
    if (x >= ix && x < ix + iw && y >= iy && y < iy + ih) return i;
  }
  return -1;
}

// Makes the item at index current, deselecting the one before.
void make_current(DBHandle menu, int index) {
  // Without this test an item that stays current would be sent a deselect on every pointer move.
  // The new item is not told anything here: callers send it select_item afterwards.
  if (index == current_index(menu)) return;
  deselect(current_item(menu));
  set_current(menu, index);
}

// Flag 0 clears the selection. Any other flag picks the item under the point and passes the
// request on to it, so the item decides the answer and fills result.
int select_item(DBHandle menu, int flag, int* result, int x, int y, int extra) {
  if (flag == 0) {
    deselect(current_item(menu));
    set_current(menu, -1);
    return 0;
  }
  // A negative coordinate means no point, so the index becomes -1 and make_current deselects the
  // old item and leaves the menu without one.
  const int index = x >= 0 && y >= 0 ? child_at_point(menu, x, y) : -1;
  make_current(menu, index);
  const DBHandle item = current_item(menu);
  if (item == DB_HANDLE_ERROR) {
    if (result != nullptr) *result = 0;
    return 0;
  }
  const int answer = _ui_krn_class_do_operation(item, UI_select_item_Op, flag, result, x, y, extra);
  uit()._ui_help_event(item, 3);
  return answer;
}

// A MenuPane's arrow walk: every entry from the selection on, wrapping at
// either end, until one takes the highlight. The selection itself is asked
// first and drops the highlight; when the walk comes back to it with no
// other taker (it is the only selectable entry), it is asked once more
// and takes it again. not_consumed is 1 when none took it.
int pane_walk(DBHandle menu, int key, int* not_consumed) {
  DBHandle* list = nullptr;
  const int n = _ui_krn_build_complete_child_list(menu, 0, &list);
  std::vector<DBHandle> items(list, list + (list != nullptr && n > 0 ? n : 0));
  _ui_krn_free_list(&list);
  // With no entries the walk fails and not_consumed keeps the caller's value. The return also
  // protects the modulo below from a count of zero.
  if (items.empty()) return -1;
  const int count = static_cast<int>(items.size()), forwards = ((key >> 16) & 0xFF) == kKeyForwards;
  int start = current_index(menu);
  // With no valid selection the walk begins at the first entry in both directions.
  if (start < 0 || start >= count) start = 0;
  int taken = -1;
  // count + 1 offers: every entry once, the first of them twice.
  for (int i = start, offers = 0; offers <= count; ++offers) {
    const DBHandle candidate = items[static_cast<size_t>(i)];
    int visible = 1;
    if (_ui_krn_has_attr(candidate, UI_visible_Attr) == 1)
      visible = _ui_attr_retrieve_int(candidate, UI_visible_Attr);
    // Nearly the same test as usable, but it does not ask whether the entry is managed.
    if (_ui_krn_is_private_class(candidate) != 1 && visible != 0) {
      // Reset for each candidate, so an entry that ignores the key and writes nothing counts as a
      // refusal.
      int accepted = 0;
      _ui_krn_class_do_operation(candidate, UI_key_press_Op, key, &accepted);
      if (accepted != 0) {
        taken = i;
        break;
      }
    }
    // Adding count before subtracting keeps the index from going negative: with three entries,
    // backwards from 0 gives (0 + 2) % 3 = 2. Forwards from 1 the offers run 1, 2, 0, 1.
    i = forwards != 0 ? (i + 1) % count : (i + count - 1) % count;
  }
  // When no entry takes the key the stored selection stays as it was, unlike the walk in menu_key,
  // which clears it.
  if (taken != -1 && taken != current_index(menu)) set_current(menu, taken);
  // A negative vert_scroll value skips the scrolling; otherwise the menu is asked to bring the new
  // entry into view.
  if (taken != -1 && _ui_attr_retrieve_int(menu, UI_vert_scroll_Attr) >= 0) {
    _ui_krn_class_do_operation(menu, UI_show_item_Op, items[static_cast<size_t>(taken)]);
  }
  if (not_consumed != nullptr) *not_consumed = taken == -1 ? 1 : 0;
  return 0;
}

// A MenuPane's mnemonic owner acts: an open cascade item takes the key
// first; a push button that acted leaves the key unconsumed (the menu
// goes), a cascade or a mnemonic shared by several keeps the menu, the
// shared one scrolled into view.
int pane_mnemonic(DBHandle menu, int key, int duplicate, int* not_consumed) {
  static const char* const failed = "%s - error passing mnemonic to CascadeButton: %s";
  *not_consumed = 0;
  // Only a container item gets this first chance. If it reports the key as handled, its own answer
  // becomes not_consumed and the menu's mnemonics are not searched.
  if (const DBHandle item = current_item(menu);
      item != DB_HANDLE_ERROR && _ui_krn_is_container_class(item) == 1) {
    int answer = 1, handled = 0;
    if (_ui_krn_class_do_operation(item, UI_key_press_Op, key, &answer, &handled) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, failed, "menu_mnemonic", _ui_msg_component_path(item));
      return -1;
    }
    if (handled != 0) {
      *not_consumed = answer;
      return 0;
    }
  }
  const int character = key & 0xFFFF;
  // Characters from 128 up have no mnemonic here; the call succeeds with not_consumed still 0.
  if (character >= 128) return 0;
  DBHandle owner = DB_HANDLE_ERROR;
  const int answer = _ui_krn_mnemonic(menu, _ui_krn_mnemonic_key(character), &owner);
  if (answer == -1) return -1;
  if (answer == 1 && owner != DB_HANDLE_ERROR && _ui_krn_is_container_class(owner) != 1) {
    *not_consumed = 1;
  } else if (duplicate != 0 && owner != DB_HANDLE_ERROR && db_key_is_valid(menu) != 0) {
    // Validity is tested after the mnemonic call has run, so show_item goes only to a menu whose
    // handle still exists.
    _ui_krn_class_do_operation(menu, UI_show_item_Op, owner);
  }
  return 0;
}

// A typed character in a MenuPane: its mnemonic's owner, when there is one.
int pane_typed(DBHandle menu, int key, int* not_consumed) {
  static const char* const failed = "%s - error processing mnemonic for Menu <%s>";
  // The zeros matter: menu_mnemonic returns success without writing its outputs for characters
  // from 128 up, and found must then read as 0.
  int found = 0, container = 0, duplicate = 0, answer = 0;
  // The short circuit order matters: found is looked at only after the search succeeded, and
  // pane_mnemonic acts only when an owner was found. A failure in either step is reported once and
  // gives -1.
  if (_ui_krn_class_do_operation(menu, UI_find_mnemonic_Op, key & 0xFFFF, &found, &container,
                                 &duplicate) != 0 ||
      (found != 0 && pane_mnemonic(menu, key, duplicate, &answer) != 0)) {
    _ui_msg_error(UI_MSG_INTERNAL, failed, "menu_keypress", _ui_msg_component_path(menu));
    return -1;
  }
  if (not_consumed != nullptr) *not_consumed = answer;
  return 0;
}

int menu_key(DBHandle menu, int key, int* handled) {
  const int kind = (key >> 16) & 0xFF;
  const bool pane = _ui_krn_get_class_id(menu) == UI_MenuPane_Class;
  // Arrow keys in a MenuPane wrap around through pane_walk; other menus use the walk further down,
  // which stops at either end.
  if ((kind == kKeyBackwards || kind == kKeyForwards) && pane) return pane_walk(menu, key, handled);
  const DBHandle item = current_item(menu);
  if (kind == 1 || kind == 4 || kind == 5 || kind == 13) {
    // Starts at 1, so that is what the caller gets when there is no current item or the item
    // writes no answer.
    int answer = 1;
    if (item != DB_HANDLE_ERROR) _ui_krn_class_do_operation(item, UI_key_press_Op, key, &answer);
    // A standalone popup menu has nowhere to move sideways: the key is used.
    if ((kind == 4 || kind == 5) && _ui_krn_get_class_id(menu) == UI_MenuPane_Class &&
        static_cast<DBHandle>(_ui_attr_retrieve_int(menu, UI_parent_Attr)) == menu) {
      answer = 0;
    }
    if (handled != nullptr) *handled = answer;
    return 0;
  }
  if (kind == kKeyBackwards || kind == kKeyForwards) {
    // From the current item on, in the key's direction, until one takes it.
    const std::vector<DBHandle> items = items_of(menu);
    const int n = static_cast<int>(items.size()), step = kind == kKeyForwards ? 1 : -1;
    int at = current_index(menu);
    // With no valid selection the walk enters from the end it moves away from: among four items,
    // forwards starts at 0 and backwards at 3.
    if (at < 0 || at >= n) at = kind == kKeyForwards ? 0 : n - 1;
    int taken = -1;
    // The current item is offered the key first, which lets it use the key itself or let go before
    // its neighbours are asked.
    for (int i = at; i >= 0 && i < n; i += step) {
      const DBHandle candidate = items[static_cast<size_t>(i)];
      if (!usable(candidate)) continue;
      int answer = 0;
      _ui_krn_class_do_operation(candidate, UI_key_press_Op, key, &answer);
      if (answer != 0) {
        taken = i;
        break;
      }
    }
    // If nobody took the key, the old item is deselected and the index becomes -1. If another item
    // took it, only the index moves and no deselect is sent from here.
    if (taken != current_index(menu)) {
      if (taken == -1) deselect(item);
      set_current(menu, taken);
    }
    if (handled != nullptr) *handled = taken != -1 ? 1 : 0;
    return 0;
  }
  // Reached only for kinds not dealt with above. A zero character is no typed key, so it falls
  // through to selecting the current item.
  if (pane && (key & 0xFFFF) != 0) return pane_typed(menu, key, handled);
  if (item != DB_HANDLE_ERROR)
    _ui_krn_class_do_operation(item, UI_select_item_Op, 1, nullptr, -1, -1, 1);
  uit()._ui_help_event(item, 3);
  if (handled != nullptr) *handled = 0;
  return 0;
}

int menu_motion(DBHandle menu, int x, int y, int* inside, int* over, int extra) {
  // The current item sees the motion first, in the coordinates as received. If it claims the
  // pointer, the menu's selection does not change.
  if (const DBHandle item = current_item(menu); item != DB_HANDLE_ERROR) {
    int claimed = 0, over_item = 0;
    _ui_krn_class_do_operation(item, UI_pointer_motion_Op, x, y, &claimed, &over_item, extra);
    if (claimed != 0) {
      if (inside != nullptr) *inside = claimed;
      if (over != nullptr) *over = over_item;
      return 0;
    }
  }
  int sx = 0, sy = 0;
  _ui_get_screen_pos(menu, &sx, &sy);
  // Item rectangles are compared in the menu's own coordinates, so its screen position is taken
  // off: x 250 in a menu at 200 becomes 50.
  const int rx = x - sx, ry = y - sy;
  // A point over no usable item gives -1, which deselects the item before and leaves the menu
  // without a current one.
  make_current(menu, child_at_point(menu, rx, ry));
  const DBHandle item = current_item(menu);
  if (item == DB_HANDLE_ERROR) {
    if (over != nullptr) *over = 0;
    return 0;
  }
  int result = 0;
  // Sent on every unclaimed motion over an item, even when it was already current.
  _ui_krn_class_do_operation(item, UI_select_item_Op, 1, &result, rx, ry, extra);
  if (inside != nullptr) *inside = 1;
  // The condition covers both tests: over is 0 only when the item answered nonzero and is not a
  // container. A container, or an item that answered 0, gives 1.
  if (over != nullptr) *over = result != 0 && _ui_krn_is_container_class(item) != 1 ? 0 : 1;
  if (_ui_krn_has_attr(item, UI_help_text_Attr) == 1) uit()._ui_help_event(item, 3);
  return 0;
}

int menu_mnemonic(DBHandle menu, int key, int* found, int* container, void* third) {
  // Callers pass a whole key code or its character alone.
  const int character = key & 0xFFFF;
  // A current item that answers the empty key (an open cascade) takes the
  // mnemonic first.
  if (const DBHandle item = current_item(menu); item != DB_HANDLE_ERROR) {
    int answer = 0;
    // Here a nonzero return, not the output value, marks the item that takes over. It then gets
    // the whole search, including characters from 128 up, which the menu itself turns away below.
    if (_ui_krn_class_do_operation(item, UI_key_press_Op, 0, nullptr, &answer) != 0) {
      return _ui_krn_class_do_operation(item, UI_find_mnemonic_Op, character, found, container,
                                        third);
    }
  }
  if (character >= 128) return 0;
  const int upper = std::toupper(character);
  // The search wants a full key code: the uppercase character in the low bits and again from bit
  // 16, with bit 26 set. For 'f' that is 0x46 | 0x460000 | 0x4000000 = 0x4460046.
  const int alt_key = upper | (upper & 0xFF) << 16 | 1 << 26;
  DBHandle target = DB_HANDLE_ERROR;
  int duplicate = 0;
  const int answer = _ui_krn_find_mnemonic(menu, alt_key, &target, &duplicate);
  if (found != nullptr) *found = answer;
  if (third != nullptr) *static_cast<int*>(third) = duplicate;
  // The class is asked only after a match, since target is still DB_HANDLE_ERROR otherwise.
  if (container != nullptr) *container = answer != 0 && _ui_krn_is_container_class(target) == 1 ? 1 : 0;
  return 0;
}

}  // namespace

int superclass_menu_select_item(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const bool menu = _ui_krn_has_attr(c, UI_menu_selection_Attr) == 1;
  const int flag = args->next_int();
  auto* result = static_cast<int*>(args->next_ptr());
  // Arguments must leave the cursor in the order callers pass them. Separate declarators are
  // evaluated left to right, which a list of function arguments would not guarantee.
  const int x = args->next_int(), y = args->next_int(), extra = args->next_int();
  if (menu) return select_item(c, flag, result, x, y, extra);
  if (result != nullptr) *result = 0;
  return 0;
}

// The request goes to the current item with its argument unchanged. A component that is no menu,
// or a menu without a current item, answers 0 and does nothing.
int superclass_menu_activate_item(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const bool menu = _ui_krn_has_attr(c, UI_menu_selection_Attr) == 1;
  void* argument = args->next_ptr();
  const DBHandle item = menu ? current_item(c) : DB_HANDLE_ERROR;
  return item != DB_HANDLE_ERROR
             ? _ui_krn_class_do_operation(item, UI_activate_item_Op, argument)
             : 0;
}

int superclass_menu_key_press(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const bool menu = _ui_krn_has_attr(c, UI_menu_selection_Attr) == 1;
  const int key = args->next_int();
  auto* handled = static_cast<int*>(args->next_ptr());
  if (menu) return menu_key(c, key, handled);
  // For a component that is no menu, three kinds are reported as 1 without further action, and
  // other non-arrow kinds leave handled untouched.
  const int kind = (key >> 16) & 0xFF;
  if (kind == 4 || kind == 5 || kind == 13) {
    if (handled != nullptr) *handled = 1;
  } else if (kind == kKeyBackwards || kind == kKeyForwards) {
    // An arrow key becomes a request to select the component itself, and the select result lands
    // in handled. That is how the menu walks learn whether an item takes the highlight; the plain
    // select_item answer of 0 makes them move on.
    _ui_krn_class_do_operation(c, UI_select_item_Op, 1, handled, -1, -1, 0);
  }
  return 0;
}

int superclass_menu_pointer_motion(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const bool menu = _ui_krn_has_attr(c, UI_menu_selection_Attr) == 1;
  const int x = args->next_int(), y = args->next_int();
  auto* inside = static_cast<int*>(args->next_ptr());
  auto* over = static_cast<int*>(args->next_ptr());
  const int extra = args->next_int();
  // A menu may hand the motion on to its items; anything else reports 0 for both outputs.
  if (menu) return menu_motion(c, x, y, inside, over, extra);
  if (inside != nullptr) *inside = 0;
  if (over != nullptr) *over = 0;
  return 0;
}

int superclass_menu_close(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  const bool menu = _ui_krn_has_attr(c, UI_menu_selection_Attr) == 1;
  if (!menu) return -1;
  // The deselect must come before the index is reset, because current_item finds the item through
  // that index. Closing again is harmless: with -1 stored there is no item to deselect.
  deselect(current_item(c));
  set_current(c, -1);
  return 0;
}

int superclass_menu_find_mnemonic(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const bool menu = _ui_krn_has_attr(c, UI_menu_selection_Attr) == 1;
  const int character = args->next_int();
  auto* found = static_cast<int*>(args->next_ptr());
  auto* container = static_cast<int*>(args->next_ptr());
  void* third = args->next_ptr();
  // A component that is no menu gives -1 and leaves the outputs unwritten, which differs from a
  // menu that finds no match and returns 0.
  return menu ? menu_mnemonic(c, character, found, container, third) : -1;
}
