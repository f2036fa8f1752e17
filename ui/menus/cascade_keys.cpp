// A CascadeButton's keys: the key operation its menu sends to it as an
// item, the keys its own window takes (which open the menu in which
// setting), and its mnemonic.
#include <vector>

#include "cascade_internal.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/event_loop.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiplatform/focus.h"
#include "uiplatform/help.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"
#include "uiresources/genclass_methods.h"

namespace cascade {

namespace {

constexpr int kRightCode = kKeyRight << 16, kDownCode = kKeyDown << 16;

int key_id(int key) { return ui_key_id(static_cast<ui_keycode_t>(key)); }
bool alt(int key) { return (static_cast<ui_keycode_t>(key) & UI_KEY_ALT) != 0; }

// The answer starts at 1, so a menu whose operation writes nothing back counts as not having used
// the key.
int send_to_menu(DBHandle menu, int key, int* not_used) {
  int answer = 1;
  const int result = _ui_krn_class_do_operation(menu, UI_key_press_Op, key, &answer);
  if (not_used != nullptr) *not_used = answer;
  return result;
}

// Opens the menu from the keyboard: the cascade's own Right key posts it
// and selects its first item.
int open_by_key(DBHandle c) {
  if (_ui_use_capture() != 0 && realized(c)) platform_grab(c, 1);
  int not_used = 0;
  _ui_krn_class_do_operation(c, UI_key_press_Op, kRightCode, &not_used);
  return 1;
}

// A key the cascade did not use: to the application when it asked for
// keys, else Tab moves the focus.
int pass_on(DBHandle c, int key) {
  if (get(c, UI_keyboard_input_Attr, 1) != 0 && _ui_krn_action_is_set(c, kActKey) == 1) {
    // Both attributes are written before the action runs, so its callback can read which key it
    // was. Tab comes through here as well.
    put(c, UI_key_pressed_Attr, key);
    put(c, UI_last_key_pressed_Attr, key);
    _ui_krn_do_action(c, kActKey);
    return 1;
  }
  if (key_id(key) == kKeyTab) {
    _ui_focus_key(c, key);
    _ui_help_event(c, 4);
    return 1;
  }
  return 0;
}

// Which keys open the menu of a cascade that is not highlighted; -1 for a
// key that goes to the application, -2 for one that goes on as Tab would.
int opens(DBHandle c, int key) {
  // Directions stand in rows of three: 1 to 3 open upwards, 7 to 9 downwards, and 1, 4 and 7 to
  // the left. With direction 7 in a popup, Down opens the menu when the arrow is vertical and Left
  // when it is not.
  const int d = direction(c);
  const bool vertical = arrow_vertical(c), popup = in_popup(c), menu_item = in_menu(c);
  const bool activate = split(c);
  switch (key_id(key)) {
    case kKeyLeft: return (d == 1 || d == 4 || d == 7) && !vertical && (popup || activate) ? 1 : -1;
    case kKeyRight:
      return (d == 3 || d == 6 || d == 9) && !vertical && (popup || menu_item || activate) ? 1 : -1;
    case kKeyUp: return (d == 1 || d == 2 || d == 3) && vertical && (popup || activate) ? 1 : -1;
    case kKeyDown: return (d == 7 || d == 8 || d == 9) && vertical && (popup || activate) ? 1 : -1;
    case kKeyReturn:
    case kKeySpace: {
      const bool space = key_id(key) == kKeySpace;
      // Alt or an accelerator rules the key out first. Then Space in a popup opens the menu even
      // on a split cascade, while Return there gives 2, the button's own action.
      if (alt(key) || _ui_key_has_accelerator(c, key) == 1) return -1;
      if (space && popup) return 1;
      if (!space && !popup && !menu_item) return -1;
      if (activate) return 2;
      return 1;
    }
    default: return -1;
  }
}

}  // namespace

int keypress(DBHandle c, int key) {
  if (menu_sensitivity(c) == 0 && button_sensitivity(c) == 0) return 0;
  const int k = key_id(key);
  if (get(c, UI_highlight_Attr) != 0) {
    // f stays nonzero while the key is unused. Return, or a key with any of its low 16 bits set,
    // closes the menu whether or not the menu used it; Left does so only when unused and in a
    // popup. An unused Escape without those bits closes with no chance of a veto.
    int f = 1;
    if (menu_keypress(c, key, &f, nullptr) == 0) {
      if ((f != 0 && k == kKeyLeft && in_popup(c)) || k == kKeyReturn ||
          (static_cast<ui_keycode_t>(key) & 0xFFFF) != 0) {
        // The selection is activated before the close, since argument 0 can mark the cascade as in
        // a callback and close_menu_path then holds back the Collapse action.
        if (k == kKeyReturn) activate_selection(c, 0);
        close(c, true);
      } else if (k == kKeyEscape && f != 0) {
        close(c, false);
      }
    }
    // Callbacks run above may have destroyed the cascade, so its key is checked before its
    // attributes are read. The pointer is given up once the highlight is gone.
    if (db_key_is_valid(c) != 0 && get(c, UI_highlight_Attr) == 0 && realized(c))
      platform_grab(c, 0);
    return 1;
  }
  switch (opens(c, key)) {
    case 1:
      if (menu_sensitivity(c) != 0) return open_by_key(c);
      break;
    case 2:
      if (button_sensitivity(c) != 0) {
        activate(c);
        return 1;
      }
      break;
    default: return pass_on(c, key);
  }
  if (k == kKeyTab) {
    _ui_focus_key(c, key);
    _ui_help_event(c, 4);
    return 1;
  }
  return 0;
}

// The flag in first has two meanings. For Up and Down it is 1 when the cascade holds the selection
// after the key and 0 when it has let go; for the other keys it is 1 when the key was not used.
// The flag in second is written in the default case only and says whether a posted menu was
// offered the key.
int menu_keypress(DBHandle c, int key, int* first, int* second) {
  const DBHandle menu = menu_of(c);
  const bool is_posted = posted(c, menu);
  const bool highlighted = get(c, UI_highlight_Attr) != 0;
  switch (key_id(key)) {
    case kKeyUp:
    case kKeyDown: {
      if (!highlighted) {
        int accepted = 0;
        // The -1 for y makes this a keyboard selection, which highlights the cascade and posts
        // nothing. accepted comes back as the menu's sensitivity, so an insensitive cascade is
        // deselected again at once.
        if (menu_select(c, 1, &accepted, -1, -1, 0, true) != 0) {
          _ui_msg_error(UI_MSG_INTERNAL, "%s - error performing operation: %d on CascadeButton: %s",
                        "cascadebtn_menu_keypress", UI_key_press_Op, path(c));
          return -1;
        }
        if (accepted == 0) menu_select(c, 0, nullptr, -1, -1, 0, true);
        if (first != nullptr) *first = accepted != 0 ? 1 : 0;
      } else if (is_posted) {
        send_to_menu(menu, key, nullptr);
        if (first != nullptr) *first = 1;
      } else {
        menu_select(c, 0, nullptr, -1, -1, 0, true);
        if (first != nullptr) *first = 0;
      }
      return 0;
    }
    case kKeyRight:
    case kKeyReturn:
      if (is_posted) return send_to_menu(menu, key, first);
      // On a split cascade in a menu, Return goes to the button first. activate_main answers -1
      // where there is no sensitive button half, and then the menu opens instead.
      if (key_id(key) == kKeyReturn && in_menu(c) && activate_main(c) == 0) {
        if (first != nullptr) *first = 0;
        return 0;
      }
      if (menu != DB_HANDLE_ERROR) {
        // Clearing this flag makes menu_select post without the hover delay, and y is 0 because -1
        // would post nothing. post_menu sets the flag back to 1.
        put(c, kAnimated, 0);
        menu_select(c, 1, nullptr, 0, 0, 0, true);
        activate_selection(c, 1);
        const int look = _ui_get_look_and_feel();
        if (look != 1 && look != 2 && posted(c, menu)) {
          // The first item that takes the highlight.
          int taken = 1;
          _ui_krn_class_do_operation(menu, UI_key_press_Op, kDownCode, &taken);
        }
      }
      if (first != nullptr) *first = menu_sensitivity(c) == 0 ? 1 : 0;
      return 0;
    case kKeyEscape:
    case kKeyLeft: {
      if (!is_posted) {
        if (first != nullptr) *first = 1;
        return 0;
      }
      int not_used = 1;
      // The menu is offered the key first. If it leaves the key, a cascade in a menu closes its
      // own menu and takes the highlight back without posting. Outside a menu, Escape and a
      // popup's Left stay unused so that keypress can close; Left elsewhere counts as used.
      send_to_menu(menu, key, &not_used);
      if (not_used != 0 && in_menu(c)) {
        close(c, true);
        if (menu_of(c) != DB_HANDLE_ERROR && get(c, UI_highlight_Attr) == 0)
          menu_select(c, 1, nullptr, -1, -1, 0, true);
        not_used = 0;
      } else if (!in_menu(c) && key_id(key) == kKeyLeft && !in_popup(c)) {
        not_used = 0;
      }
      if (first != nullptr) *first = not_used;
      return 0;
    }
    default: {
      int not_used = 1;
      if (is_posted) send_to_menu(menu, key, &not_used);
      if (first != nullptr) *first = not_used;
      if (second != nullptr) *second = is_posted ? 1 : 0;
      return 0;
    }
  }
}

int mnemonic(DBHandle c, int /*key*/) {
  static const char* const fn = "cascadebtn_mnemonic";
  DBHandle menu = DB_HANDLE_ERROR;
  const int menu_item = _ui_krn_in_menu(c, &menu);
  if (menu_item < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error determing if CascadeButton <%s> is in a menu", fn,
                  path(c));
    return -1;
  }
  if (menu_item == 1) {
    // The cascade may sit in a layout inside the menu, so the climb ends at the ancestor that is
    // the menu's direct child, which is what the selection index counts.
    DBHandle item = c;
    while (_ui_krn_get_db_parent(item) != menu && _ui_krn_get_db_parent(item) != DB_HANDLE_ERROR)
      item = _ui_krn_get_db_parent(item);
    DBHandle* list = nullptr;
    const int n = _ui_krn_build_child_list(menu, &list);
    if (n < 0 || list == nullptr) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error building list of children for Menu <%s>", fn,
                    path(menu));
      return -1;
    }
    const std::vector<DBHandle> items(list, list + n);
    _ui_krn_free_list(&list);
    int index = -1;
    for (int i = 0; i < n; ++i) {
      if (items[static_cast<size_t>(i)] == item) index = i;
    }
    if (index < 0) {
      _ui_msg_error(UI_MSG_INTERNAL,
                    "%s - could not find CascadeButton <%s> in child list of parent Menu <%s>", fn,
                    db_key_name(c), path(menu));
      return -1;
    }
    const int selection = get(menu, UI_menu_selection_Attr, -1);
    // The old item is deselected before the index moves. A selection of -1 or beyond the list has
    // no item to deselect and is skipped.
    if (selection >= 0 && selection < n && selection != index &&
        _ui_krn_class_do_operation(items[static_cast<size_t>(selection)], UI_select_item_Op, 0,
                                   nullptr, -1, -1, 0) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error removing previous selection from Menu <%s>", fn,
                    path(menu));
      return -1;
    }
    if (selection != index) {
      if (put(menu, UI_menu_selection_Attr, index) != 0) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s - error modifying UI_menu_selection_Attr of Menu <%s>",
                      fn, path(menu));
        return -1;
      }
      int accepted = 0;
      // Down on a cascade without the highlight selects it and posts nothing; the Right key
      // further down then opens the menu.
      if (_ui_krn_class_do_operation(item, UI_key_press_Op, kDownCode, &accepted) != 0) {
        _ui_msg_error(UI_MSG_INTERNAL,
                      "%s - error setting CascadeButton <%s> selected in Menu <%s>", fn, path(c),
                      path(menu));
        return -1;
      }
    }
    int not_used = 0;
    if (_ui_krn_class_do_operation(item, UI_key_press_Op, kRightCode, &not_used) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error posting menu for CascadeButton <%s>", fn, path(c));
      return -1;
    }
    return 0;
  }
  _ui_help_event(c, 4);
  if (realized(c) && split(c)) {
    // For label alignments 0 and 3 the mnemonic belongs to the button, and 0 is returned even when
    // the button is insensitive or hidden. Other alignments go on to the menu.
    const int alignment = get(c, UI_label_alignment_Attr);
    if (alignment == 0 || alignment == 3) {
      if (button_sensitivity(c) != 0 && get(c, UI_visible_Attr, 1) != 0) activate(c);
      return 0;
    }
    if (menu_sensitivity(c) == 0) return 0;
  }
  return popup(c);
}

}  // namespace cascade
