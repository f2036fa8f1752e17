// The MenuBar's keyboard and the pointer around its open menu: the keys
// while a title is highlighted or its menu open (Left and Right to the
// neighbours, Escape back a step, Return, Up, Down and mnemonics), Alt and
// Alt with a title's mnemonic, the release over the menu and the motion
// fed to it.
#include "menubar_internal.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uimenus/menubar.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/help.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiplatform/textutil.h"
#include "intl/uclass.h"

namespace menubar {

namespace {

// The mnemonic character of a label, upper-cased; 0 for none.
char16_t mnemonic_of(const char16_t* label) {
  WCHAR ch = 0;
  if (label == nullptr || _ui_mnemonic_index(reinterpret_cast<const WCHAR*>(label), &ch) < 0 || ch == 0)
    return 0;
  return static_cast<char16_t>(btk_u_towupper(ch));
}

std::vector<char16_t> mnemonics(DBHandle c, size_t n) {
  const char16_t* const* labels = nullptr;
  const int count = _ui_attr_retrieve(c, UI_labels_Attr, static_cast<void*>(&labels));
  std::vector<char16_t> out(n, 0);
  for (size_t i = 0; i < n && static_cast<int>(i) < count && labels != nullptr; ++i)
    out[i] = mnemonic_of(labels[i]);
  return out;
}

// The next title with the mnemonic, after the selected one when that has
// it too; -1 when none. ambiguous: another title has it.
int find_mnemonic(DBHandle c, char16_t character, bool* ambiguous) {
  const names_t list = titles(c);
  const int n = static_cast<int>(list.size());
  if (n == 0) return -1;
  const char16_t want = static_cast<char16_t>(btk_u_towupper(character));
  const std::vector<char16_t> marks = mnemonics(c, list.size());
  const int current = index_of(list, selected(c));
  int start = 0;
  if (current >= 0 && marks[static_cast<size_t>(current)] == want) start = (current + 1) % n;
  int found = -1;
  for (int k = 0; k < n && found < 0; ++k) {
    const int i = (start + k) % n;
    if (marks[static_cast<size_t>(i)] == want) found = i;
  }
  if (found < 0) return -1;
  if (ambiguous != nullptr) {
    *ambiguous = false;
    for (int k = 1; k < n; ++k) {
      if (marks[static_cast<size_t>((found + k) % n)] == want) *ambiguous = true;
    }
  }
  return found;
}

int key_activate(DBHandle c, DBHandle menu, ui_keycode_t key, int* pass, int* closed) {
  const int id = ui_key_id(key);
  if (!posted(menu)) {
    if (id == kKeyEscape || id == kKeyLeft || id == kKeyRight) *pass = 1;
    return 0;
  }
  int found = 0, container = 0, duplicate = 0;
  _ui_krn_class_do_operation(menu, UI_find_mnemonic_Op, static_cast<int>(key), &found, &container, &duplicate);
  const bool chooses = found != 0 && container == 0 && duplicate == 0;
  if (chooses) {
    _ui_krn_deliver_action(c, kActClose, 1);
    restore_focus(c);
  }
  *pass = 1;
  const int result = _ui_krn_class_do_operation(menu, UI_key_press_Op, static_cast<int>(key), pass);
  if (chooses) clear_selection(c);
  *closed = found;
  return result;
}

// The neighbour of d in direction step among the selectable titles;
// d itself when a whole round finds none.
int neighbour(DBHandle c, const names_t& list, int d, int step) {
  const int n = static_cast<int>(list.size());
  const names_t selectable = strings(c, UI_selectable_names_Attr);
  int i = d;
  for (int k = 0; k < n; ++k) {
    i = ((i + step) % n + n) % n;
    if (selectable.empty() || contains(selectable, list[static_cast<size_t>(i)])) return i;
  }
  return d;
}

// The component a press on a bar armed for dragging; one for all bars.
DBHandle g_drag_target = DB_HANDLE_ERROR;
// The popup a right click over an open bar raised, and that bar.
DBHandle g_popup = DB_HANDLE_ERROR, g_popup_bar = DB_HANDLE_ERROR;

void* data_of(DBHandle h) { return reinterpret_cast<void*>(static_cast<intptr_t>(h)); }
DBHandle handle_of(void* data) { return static_cast<DBHandle>(reinterpret_cast<intptr_t>(data)); }

// Before a point is tested against the open menu: a drag that starts from
// the armed component takes the point away from the menu.
void check_drag(DBHandle c, int* x, int* y) {
  if (g_drag_target == DB_HANDLE_ERROR) return;
  if (db_key_is_valid(g_drag_target) == 0) {
    g_drag_target = DB_HANDLE_ERROR;
    return;
  }
  if (_ui_dnd_check_start(g_drag_target, *x, *y) != 0) return;
  const DBHandle was = g_drag_target;
  *x = *y = -1;
  g_drag_target = DB_HANDLE_ERROR;
  if (was == c && db_key_is_valid(c) != 0 && realized(c)) platform_invalidate(c, index_of(titles(c), selected(c)));
}

// A popup that a right click over the open bar raised has closed.
void popup_closed(void* data, void* data2) {
  const DBHandle c = handle_of(data), popup = handle_of(data2);
  if (db_key_is_valid(popup) != 0) _ui_krn_remove_action_callback(popup, kActClose, popup_closed, data, data2);
  if (popup == g_popup) g_popup = g_popup_bar = DB_HANDLE_ERROR;
  if (db_key_is_valid(c) == 0) return;
  if (_ui_queued_action_count() > 0) {
    // Its choice waits on the queue: the bar's menu goes with the popup.
    set_selection(c, {});
  } else if (!selected(c).empty() && realized(c)) {
    platform_grab(c);
  }
}

}  // namespace

void clear_drag() { g_drag_target = DB_HANDLE_ERROR; }

void arm_drag(DBHandle c, DBHandle target) {
  g_drag_target = target;
  ui_arg_rect r{-1, -1, -1, -1};
  if (target != DB_HANDLE_ERROR && db_key_is_valid(target) != 0) {
    int sx = 0, sy = 0;
    _ui_get_screen_pos(target, &sx, &sy);
    if (target == c) {
      int t[4] = {};
      _ui_krn_class_do_operation(c, UI_get_item_rect_Op, selected(c).c_str(), t);
      r = ui_arg_rect{sx + t[0], sy + t[1], t[2], t[3]};
    } else {
      r = ui_arg_rect{sx, sy, get(target, UI_width_Attr), get(target, UI_height_Attr)};
    }
  }
  _ui_dnd_arm(target, &r);
}

int right_press(DBHandle c, DBHandle target) {
  DBHandle shown = DB_HANDLE_ERROR;
  if (selected(c).empty()) return _ui_krn_check_action_target(c, &shown);
  if (target == DB_HANDLE_ERROR || db_key_is_valid(target) == 0) return 0;
  // An item without a menu of its own speaks through its parent, the menu
  // it sits in; the windowless lookup finds that menu itself.
  const DBHandle popup = _ui_krn_get_popup_menu(target);
  const bool own_menu = has(target, UI_child_menu_id_Attr) &&
                        static_cast<DBHandle>(get(target, UI_child_menu_id_Attr, static_cast<int>(DB_HANDLE_ERROR))) != popup;
  if (!own_menu && _ui_krn_get_class_id(target) != UI_MenuPane_Class) {
    if (const DBHandle parent = _ui_krn_get_db_parent(target); parent != DB_HANDLE_ERROR) target = parent;
  }
  if (_ui_krn_check_action_target(target, &shown) != 0) return -1;
  if (shown != DB_HANDLE_ERROR && db_key_is_valid(shown) != 0) {
    _ui_krn_add_action_callback(shown, kActClose, popup_closed, data_of(c), data_of(shown));
    g_popup = shown;
    g_popup_bar = c;
  }
  return 0;
}

bool popup_over(DBHandle c) {
  return c == g_popup_bar && g_popup != DB_HANDLE_ERROR && db_key_is_valid(g_popup) != 0 && posted(g_popup);
}

int highlight_first(DBHandle c) {
  clear_drag();
  const DBHandle menu = menu_of(c, selected(c));
  if (menu == DB_HANDLE_ERROR) return -1;
  if (_ui_krn_class_do_operation(menu, UI_select_item_Op, 1, nullptr, -1, -1, 0) != 0) return -1;
  if (get(menu, UI_menu_selection_Attr, -1) >= 0) return 0;
  // The menu's own walk finds its first item that takes the highlight.
  int not_consumed = 1;
  return _ui_krn_class_do_operation(menu, UI_key_press_Op, static_cast<int>(kKeyDown) << 16, &not_consumed) != 0
             ? -1
             : 0;
}

bool pointer_in_menu(DBHandle c, int x, int y, int extra, int* flag) {
  check_drag(c, &x, &y);
  const DBHandle menu = menu_of(c, selected(c));
  int inside = 0, on_container = 0;
  if (posted(menu)) {
    _ui_krn_class_do_operation(menu, UI_pointer_motion_Op, x, y, &inside, &on_container, extra);
    if (inside == 0) {
      int sx = 0, sy = 0;
      _ui_get_screen_pos(menu, &sx, &sy);
      inside = x >= sx && y >= sy && x < sx + get(menu, UI_width_Attr) && y < sy + get(menu, UI_height_Attr)
                   ? 1
                   : 0;
    }
  }
  if (flag != nullptr) *flag = on_container;
  _ui_help_event(DB_HANDLE_ERROR, inside != 0 ? 3 : 2);
  return inside != 0;
}

int release_in_menu(DBHandle c, int x, int y, int* inside, int* on_container) {
  *inside = *on_container = 0;
  const DBHandle menu = menu_of(c, selected(c));
  if (!posted(menu)) return 0;
  if (get(c, UI_value_changed_Attr) == 2) {
    // The press that opened the menu ends over it: nothing is chosen.
    put(c, UI_value_changed_Attr, 0);
    *inside = *on_container = 1;
    return 0;
  }
  if (_ui_krn_class_do_operation(menu, UI_pointer_motion_Op, x, y, inside, on_container, 0) != 0) return -1;
  if (*inside == 0) return 0;
  if (*on_container == 0) {
    _ui_krn_deliver_action(c, kActClose, 1);
    restore_focus(c);
  }
  const int result = _ui_krn_class_do_operation(menu, UI_activate_item_Op,
                                                reinterpret_cast<void*>(static_cast<intptr_t>(*on_container)));
  if (*on_container == 0 && db_key_is_valid(c) != 0) set_selection(c, {});
  return result != 0 ? -1 : 0;
}

void end_press(DBHandle c, int flag) {
  if (flag != 0 && get(c, UI_value_changed_Attr) == 1) put(c, UI_value_changed_Attr, 2);
  clear_drag();
}

int clear_selection(DBHandle c) {
  clear_drag();
  const int result = set_selection(c, {});
  put(c, UI_shown_Attr, 1);
  return result;
}

// A key the bar and its menu left: one of the desktop's accelerators
// still acts while a menu is open; the bar's own dialog waits.
int accelerator_fallback(DBHandle c, ui_keycode_t key, int result) {
  DBHandle target = DB_HANDLE_ERROR;
  if (_ui_key_accelerator_target(c, static_cast<int>(key), &target) != 1) return result;
  const DBHandle desktop = _ui_krn_get_desktop();
  if (desktop == DB_HANDLE_ERROR || db_key_is_valid(target) == 0 ||
      _ui_krn_get_device(target) != desktop)
    return result;
  _ui_key_dispatch(c, key, 0);
  return result;
}

int keyboard(DBHandle c, ui_keycode_t key) {
  int result = 1;
  const names_t list = titles(c);
  const int n = static_cast<int>(list.size());
  const std::string current = selected(c);
  if (current.empty() || n == 0) return 1;
  int d = index_of(list, current);
  if (d < 0) d = n;
  const bool shown = get(c, UI_shown_Attr, 1) != 0;
  const DBHandle menu = menu_of(c, current);
  if (menu == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Could not find MenuPane: %s, in MenuBar: %s", "_ui_menubar_keyboard_CB",
                  current.c_str(), path(c));
    return 0;
  }
  int pass = 1, closed = 0;
  if (shown) {
    const int r = key_activate(c, menu, key, &pass, &closed);
    if (r == -1) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error occurred in %s : %s", "_ui_menubar_keyboard_CB",
                    "menubar_key_activate", path(menu));
      return 0;
    }
    result = r == 0 ? 1 : r;
    if (pass == 0) return closed != 0 ? result : accelerator_fallback(c, key, result);
    if (db_key_is_valid(c) == 0 || selected(c).empty()) return result;
  }
  switch (ui_key_id(key)) {
    case kKeyEscape:
      if (shown) {
        put(c, UI_shown_Attr, 0);
        set_selection(c, {current});
      } else {
        disarm(c);
      }
      return result;
    case kKeyLeft:
    case kKeyRight: {
      if (d >= n) return result;
      const int next = neighbour(c, list, d, ui_key_id(key) == kKeyLeft ? -1 : 1);
      if (next == d) return result;
      if (shown) put(c, kAnimated, 0);
      select_title(c, next);
      if (shown) highlight_first(c);
      return result;
    }
    case kKeyUp:
    case kKeyDown:
      if (!shown && d < n) {
        put(c, kAnimated, 0);
        select_title(c, d);
        highlight_first(c);
      }
      return result;
    case kKeyReturn:
      if (!shown) {
        if (d < n) {
          put(c, kAnimated, 0);
          select_title(c, d);
        }
        return result;
      }
      _ui_krn_deliver_action(c, kActClose, 1);
      restore_focus(c);
      if (_ui_krn_class_do_operation(menu, UI_activate_item_Op,
                                     reinterpret_cast<void*>(static_cast<intptr_t>(pass == 0 ? 1 : 0))) != 0)
        return -1;
      return set_selection(c, {}) != 0 ? -1 : result;
    default: break;
  }
  if (key == kBareAlt && !shown) {
    disarm(c);
    return result;
  }
  const WCHAR character = _ui_key_native_char(key);
  if (!shown && character != 0) {
    bool ambiguous = false;
    const int i = find_mnemonic(c, static_cast<char16_t>(character), &ambiguous);
    if (i < 0) return accelerator_fallback(c, key, result);
    const int open = i != d && !ambiguous ? 1 : 0;
    put(c, UI_shown_Attr, open);
    if (open != 0) put(c, kAnimated, 0);
    select_title(c, i);
    if (!ambiguous) highlight_first(c);
    return result;
  }
  return accelerator_fallback(c, key, result);
}

int mnemonic(DBHandle c, int key) {
  if (get(c, kAppMenuBar) != 0) return 0;
  if (!selected(c).empty() && get(c, UI_shown_Attr, 1) != 0) return 0;
  int character = static_cast<int>(key & 0xFFFF);
  if (character == 0) character = ui_key_id(static_cast<ui_keycode_t>(key));
  bool ambiguous = false;
  const int i = find_mnemonic(c, static_cast<char16_t>(character), &ambiguous);
  if (i < 0) return 0;
  put(c, UI_shown_Attr, ambiguous ? 0 : 1);
  if (!ambiguous) put(c, kAnimated, 0);
  select_title(c, i);
  if (!ambiguous) highlight_first(c);
  if (db_key_is_valid(c) != 0 && realized(c)) platform_grab(c);
  return 0;
}

int keyboard_activate(DBHandle c, int /*key*/) {
  if (get(c, kAppMenuBar) != 0 || _ui_krn_is_available(c, 1) == 0) return 0;
  if (!selected(c).empty()) return disarm(c);
  if (strings(c, UI_names_Attr).empty() || titles(c).empty()) return 0;
  put(c, UI_shown_Attr, 0);
  _ui_krn_dismiss_active_menus(DB_HANDLE_ERROR);
  select_title(c, 0);
  if (db_key_is_valid(c) != 0 && realized(c)) platform_grab(c);
  return 0;
}

}  // namespace menubar

int _ui_menubar_keyboard_CB(DBHandle c, ui_keycode_t key) { return menubar::keyboard(c, key); }
