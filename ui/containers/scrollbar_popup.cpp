// The ScrollBar's popup menu of a right press: its own MenuPane, or the
// ten scroll items put above the application's PopupMenu while it is open.
// The MenuPane is made by class through the kernel (the menus are a
// sibling layer). Main thread only.
#include <cstdint>
#include <string_view>
#include <vector>

#include "scrollbar_internal.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uiplatform/keys.h"
#include "uiresources/instances.h"
#include "value_common.h"

namespace sbar {

namespace {

// Actions the menu raises.
constexpr int kActivate = UI_Activate_Action, kClose = UI_Close_Action,
              kDelayAction = UI_Delay_Action;
// Codes of the popup routine besides the key codes.
constexpr int kClosed = 1, kScrollHere = 2, kTidy = 3;
constexpr int kKeyHome = UI_KEY_ID_HOME << 16, kKeyEnd = UI_KEY_ID_END << 16;
// The labels' messages: catalogue file 16, one message per text.
constexpr int kCatalogue = 16 << 20;

struct item {
  const char* name;
  bool separator;
  int horizontal_msg, vertical_msg;
  const char16_t *horizontal, *vertical;
  int horizontal_key, vertical_key;
};

// The catalogue's order: Scroll Here, Left Edge, Right Edge, Top, Bottom,
// Page Left, Page Right, Page Up, Page Down, Scroll Left, Scroll Right,
// Scroll Up, Scroll Down.
constexpr int kFirstMsg = 278659;
const item kItems[] = {
    {".ScrollBarHere", false, 0, 0, u"Scroll Here", u"Scroll Here", kScrollHere, kScrollHere},
    {".ScrollBarSep1", true, 0, 0, nullptr, nullptr, 0, 0},
    {".ScrollBarEnd1", false, 1, 3, u"Left Edge", u"Top", kKeyHome, kKeyEnd},
    {".ScrollBarEnd2", false, 2, 4, u"Right Edge", u"Bottom", kKeyEnd, kKeyHome},
    {".ScrollBarSep2", true, 0, 0, nullptr, nullptr, 0, 0},
    {".ScrollBarPage1", false, 5, 7, u"Page Left", u"Page Up", kKeyPageDown, kKeyPageUp},
    {".ScrollBarPage2", false, 6, 8, u"Page Right", u"Page Down", kKeyPageUp, kKeyPageDown},
    {".ScrollBarSep3", true, 0, 0, nullptr, nullptr, 0, 0},
    {".ScrollBarScroll1", false, 9, 11, u"Scroll Left", u"Scroll Up", kKeyDown, kKeyUp},
    {".ScrollBarScroll2", false, 10, 12, u"Scroll Right", u"Scroll Down", kKeyUp, kKeyDown},
};
constexpr const char* kTopSeparator = ".ScrollBarTopSep";

void* word(intptr_t v) { return reinterpret_cast<void*>(v); }
void* handle_word(DBHandle c) { return reinterpret_cast<void*>(static_cast<uintptr_t>(c)); }

const char16_t* label(int offset, const char16_t* english) {
  const char16_t* text = _ui_msg_text(kCatalogue | (kFirstMsg + offset), 0);
  return text != nullptr && *text != 0 ? text : english;
}

// The look the bar passes on to the menu's parts, then the list's end.
void add_look(DBHandle c, std::vector<intptr_t>* words) {
  if (const void* style = get_ptr(c, UI_comp_style_Attr); style != nullptr) {
    words->insert(words->end(), {UI_comp_style_Attr, reinterpret_cast<intptr_t>(style)});
  }
  words->insert(words->end(), {UI_style_aware_Attr, get(c, UI_style_aware_Attr), 0});
}

void routine(void* data, void* code);

DBHandle add_separator(DBHandle c, DBHandle menu, const char* name) {
  std::vector<intptr_t> words{UI_orientation_Attr, 0};
  add_look(c, &words);
  ui_arg_cursor args(words.data());
  return _ui_krn_vadd_component(menu, name, "Separator", &args);
}

// The ten items added to menu, before its first key when before is one.
void add_items(DBHandle c, DBHandle menu, DBHandle before) {
  const bool v = vertical(c);
  for (const item& i : kItems) {
    DBHandle made = DB_HANDLE_ERROR;
    if (i.separator) {
      made = add_separator(c, menu, i.name);
    } else {
      std::vector<intptr_t> words{
          UI_label_Attr,
          reinterpret_cast<intptr_t>(v ? label(i.vertical_msg, i.vertical)
                                       : label(i.horizontal_msg, i.horizontal)),
          UI_modal_overide_Attr, 0};
      add_look(c, &words);
      ui_arg_cursor args(words.data());
      made = _ui_krn_vadd_component(menu, i.name, "PushButton", &args);
      if (made != DB_HANDLE_ERROR) {
        _ui_krn_add_action_callback(made, kActivate, routine, handle_word(c),
                                    word(v ? i.vertical_key : i.horizontal_key));
      }
    }
    if (made != DB_HANDLE_ERROR && before != DB_HANDLE_ERROR)
      _ui_krn_move_component(made, DB_BEFORE, before);
  }
}

// The items this bar put into an application's menu.
std::vector<DBHandle> added_items(DBHandle menu) {
  std::vector<DBHandle> out;
  for (DBHandle k = db_first_subkey(menu); k != DB_HANDLE_ERROR; k = db_next_subkey(menu, k)) {
    const std::string_view name = db_key_name(k);
    if (name == kTopSeparator) out.push_back(k);
    for (const item& i : kItems) {
      if (name == i.name) out.push_back(k);
    }
  }
  return out;
}

// Closed menus hold their items unmanaged already.
void remove_items(DBHandle menu) {
  for (DBHandle k : added_items(menu)) {
    _ui_krn_destroy_notify(k);
    _ui_krn_destroy_tree(k);
  }
}

// The thumb's centre brought under the place of the click.
void scroll_here(DBHandle c) {
  const int before = get(c, UI_integer_Attr);
  const int thumb = get(c, UI_max_width_Attr) - get(c, UI_left_pos_Attr) -
                    get(c, UI_right_pos_Attr);
  const int along = get(c, UI_sel_anchor_pos_Attr);
  drag_thumb(c, vertical(c) ? 0 : along, vertical(c) ? along : 0, thumb / 2);
  set_integer(c, get(c, UI_integer_Attr));
  if (get(c, UI_integer_Attr) != before) {
    _ui_value_kill_timer(c, UI_scroll_bar_update_timer_Attr);
    _ui_value_deliver(c, kUpdate);
  }
}

void routine(void* data, void* code) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  const int what = static_cast<int>(reinterpret_cast<intptr_t>(code));
  if (db_key_is_valid(c) == 0) return;
  switch (what) {
    case kScrollHere: scroll_here(c); return;
    case kClosed: {
      // The menu's own items go once its Close has run to its end.
      const DBHandle menu = _ui_krn_get_popup_menu(c);
      if (menu == DB_HANDLE_ERROR) return;
      _ui_krn_remove_action_callback(menu, kClose, routine, data, code);
      _ui_krn_add_action_callback(menu, kDelayAction, routine, data, word(kTidy));
      _ui_krn_queue_action(menu, kDelayAction);
      return;
    }
    case kTidy: {
      const DBHandle menu = _ui_krn_get_popup_menu(c);
      if (menu == DB_HANDLE_ERROR) return;
      _ui_krn_remove_action_callback(menu, kDelayAction, routine, data, code);
      remove_items(menu);
      return;
    }
    default: event(c, kKey, what, 0, 0, kBar); return;
  }
}

DBHandle own_menu(DBHandle c) {
  if (const DBHandle m = _ui_krn_get_sub_component(c, 0); m != DB_HANDLE_ERROR) return m;
  std::vector<intptr_t> words{UI_style_id_Attr, get(c, UI_style_id_Attr)};
  add_look(c, &words);
  ui_arg_cursor args(words.data());
  const DBHandle m = _ui_krn_create_sub_component(c, ".ScrollBarPopupMenu", UI_MenuPane_Class,
                                                  UI_NO_KEYCLASS, 0, &args);
  if (m == DB_HANDLE_ERROR) return m;
  _ui_krn_create_instance(m);
  add_items(c, m, DB_HANDLE_ERROR);
  return m;
}

}  // namespace

void popup(DBHandle c, int x, int y) {
  const char* named = static_cast<const char*>(get_ptr(c, UI_popup_menu_Attr));
  const DBHandle application =
      named != nullptr && *named != 0 ? _ui_krn_get_popup_menu(c) : DB_HANDLE_ERROR;
  put(c, UI_sel_anchor_pos_Attr, vertical(c) ? y : x);
  if (application == DB_HANDLE_ERROR) {
    if (const DBHandle m = own_menu(c); m != DB_HANDLE_ERROR)
      _ui_krn_do_operation(m, UI_menu_popup_Op);
    return;
  }
  remove_items(application);
  _ui_krn_add_action_callback(application, kClose, routine, handle_word(c), word(kClosed));
  const DBHandle first = db_first_subkey(application);
  add_items(c, application, first);
  if (const DBHandle s = add_separator(c, application, kTopSeparator);
      s != DB_HANDLE_ERROR && first != DB_HANDLE_ERROR)
    _ui_krn_move_component(s, DB_BEFORE, first);
  if (_ui_krn_popup_menu(c, application, nullptr) == -1) {
    _ui_krn_remove_action_callback(application, kClose, routine, handle_word(c), word(kClosed));
    remove_items(application);
  }
}

}  // namespace sbar
