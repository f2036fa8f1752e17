// A CascadeButton's menu: selecting the cascade posts or closes it at once
// or through one of the two hover timers, the post keeps the open-menu
// chain whole and places the menu beside or below the cascade, and the
// close may be vetoed by a CloseNotify callback.
#include <algorithm>
#include <vector>

#include "cascade_internal.h"
#include "menupane_internal.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/event_loop.h"
#include "uikernel/global.h"
#include "uikernel/global_names.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/operations.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/active_menus.h"
#include "uiplatform/cursors.h"
#include "uiplatform/help.h"
#include "uiplatform/services.h"
#include "uiplatform/timers.h"
#include "uiplatform/uint.h"
#include "uiresources/key_table.h"
#include "uiresources/trail.h"

namespace cascade {

namespace {

constexpr int kNoPosition = -32768;
constexpr intptr_t kNoKey = static_cast<intptr_t>(DB_HANDLE_ERROR);

// The process's two hover timers: one cascade waits to post its menu, one
// to close it.
struct hover_timer {
  ui_timer_t* timer = nullptr;
  DBHandle cascade = DB_HANDLE_ERROR, menu = DB_HANDLE_ERROR;
};
// Shared by all cascades, so these records hold at most one waiting post and one waiting close.
hover_timer g_post, g_close;

void stop_timer(hover_timer* t) {
  if (t->timer != nullptr && _ui_timer_kill(t->timer) < 0)
    _ui_msg_error(UI_MSG_INTERNAL, "cascadebtn_timer_kill - error killing timer");
  *t = hover_timer{};
}

bool alive(DBHandle c) { return c != DB_HANDLE_ERROR && db_key_is_valid(c) != 0; }

bool playing() { return _ui_is_reading_trail() != 0 || _ui_is_replaying() != 0; }

int show_delay() {
  int delay = 500;
  _ui_krn_global_inquire_list(UI_cascade_delay_Attr, &delay, 0);
  return delay > 0 ? delay : 1;
}

int on_post_timer(void* /*data*/, void* /*argument*/) {
  static const char* const fn = "cascadebtn_timer_post_menu";
  // The record is copied and cleared before the post: the timer has fired, and post_menu would
  // otherwise find it still waiting for this cascade and kill it. Both handles may have died
  // during the delay, so each is checked.
  const hover_timer t = g_post;
  g_post = hover_timer{};
  if (!alive(t.cascade)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - no CascadeButton to post a menu from", fn);
  } else if (!alive(t.menu)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - no Menu to post from CascadeButton <%s>", fn,
                  path(t.cascade));
  } else if (post_menu(t.cascade, t.menu) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL,
                  "%s - error posting Menu <%s> off CascadeButton <%s> after timer expiry", fn,
                  db_key_name(t.menu), path(t.cascade));
  }
  return 0;
}

int on_close_timer(void* /*data*/, void* /*argument*/) {
  const DBHandle c = g_close.cascade;
  g_close = hover_timer{};
  if (alive(c)) {
    close(c, false);
  } else {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - no CascadeButton to post a menu from",
                  "cascadebtn_timer_close_menu");
  }
  return 0;
}

// A null timer means failure and leaves the record idle. The callbacks get no data and read the
// two global records instead.
bool start(hover_timer* t, ui_timer_callback callback, DBHandle c, DBHandle menu) {
  t->timer = _ui_timer_add(show_delay(), callback, nullptr, nullptr);
  if (t->timer == nullptr) return false;
  t->cascade = c;
  t->menu = menu;
  return true;
}

// Whether the cascade sits on the chain of the open menu on top: a cascade
// never opens a menu beside an unrelated one.
bool on_open_chain(DBHandle c) {
  const DBHandle top = _ui_top_active_menu();
  if (top == DB_HANDLE_ERROR) return true;
  const DBHandle device = _ui_krn_get_device(c);
  if (_ui_krn_get_device(top) != device) return false;
  // The climb follows the parents from the cascade, except that a menu in a toolbar goes on at its
  // holder. A cascade inside the top menu reaches it and may open; one in an unrelated window ends
  // at the device and may not.
  for (DBHandle at = c; at != DB_HANDLE_ERROR && at != device;) {
    if (at == top) return true;
    DBHandle holder = DB_HANDLE_ERROR;
    if (_ui_krn_get_class_id(at) == UI_MenuPane_Class && _ui_krn_in_toolbar(at, &holder) == 1) {
      at = holder;
    } else {
      at = _ui_krn_get_db_parent(at);
    }
  }
  return false;
}

bool gallery(DBHandle menu) { return get(menu, UI_gallery_event_handling_Attr) != 0; }

// True puts the menu to the left or right of the cascade, false above or below it. Cascades in a
// menu, or in a drawing area in a menu, go beside, as do those in a popup without gallery
// handling; elsewhere the arrow decides.
bool side_placement(DBHandle c) {
  if (in_menu(c)) return true;
  const DBHandle parent = _ui_krn_get_db_parent(c);
  if (parent != DB_HANDLE_ERROR && _ui_krn_get_class_id(parent) == UI_DrawingArea_Class &&
      in_menu(parent))
    return true;
  if (in_popup(c)) {
    const DBHandle ancestor = _ui_krn_get_popup_ancestor(c);
    if (ancestor != DB_HANDLE_ERROR && !gallery(ancestor)) return true;
  }
  return !arrow_vertical(c);
}

// Pushes a coordinate into [low, low + size) for a length of extent.
int clamp(int v, int extent, int low, int size) {
  // With low 0 and size 1920, a length of 300 at 1900 is moved to 1620, and one at -20 to 0.
  if (v < low) return low;
  if (v + extent >= low + size) return low + size - extent;
  return v;
}

}  // namespace

void stop_timers(DBHandle c) {
  if (g_post.cascade == c) stop_timer(&g_post);
  if (g_close.cascade == c) stop_timer(&g_close);
}

bool close_pending(DBHandle c) { return g_close.timer != nullptr && g_close.cascade == c; }
void stop_close_timer() { stop_timer(&g_close); }
DBHandle post_pending() { return g_post.timer != nullptr ? g_post.cascade : DB_HANDLE_ERROR; }

// Where the menu of size rect[2] x rect[3] goes: rect[0], rect[1] and the
// side it opens to in its _Resizing.
int place_menu(DBHandle c, DBHandle menu, bool animated, int* rect) {
  int sx = 0, sy = 0;
  if (_ui_get_screen_pos(c, &sx, &sy) != 1) {
    rect[0] = rect[1] = 0;
    return 0;
  }
  const int w = get(c, UI_width_Attr), h = get(c, UI_height_Attr);
  const int W = rect[2], H = rect[3];
  ui_rect_t at{sx, sy, std::max(w, 1), std::max(h, 1)}, area{};
  _ui_get_monitor_area(DB_HANDLE_ERROR, &at, &area);
  const int ml = area.x, mt = area.y, mw = area.width, mh = area.height;
  const int d = direction(c);
  int x = 0, y = 0, side = 0;
  if (side_placement(c)) {
    int m[4] = {};
    // The margins make the menu overlap the cascade: with sx 100, w 80 and m[0] 3 the right-hand
    // place is 177, not 180. They stay 0 under look 1 and outside menus and plain popups, and go
    // back to 0 when the style query fails.
    if (_ui_get_look_and_feel() != 1 &&
        (in_menu(c) || (in_popup(c) && !gallery(_ui_krn_get_popup_ancestor(c)))) &&
        _ui_style_get_margins(get(menu, UI_style_id_Attr), _ui_style_part_by_name("Menu"), m) !=
            0) {
      m[0] = m[1] = m[2] = m[3] = 0;
    }
    const int left = sx + m[2] - W, right = sx + w - m[0];
    const int top = sy - m[1], bottom = sy + h + m[3] - H;
    const bool leftwards = d == 1 || d == 4 || d == 7;
    x = leftwards ? left : right;
    side = leftwards ? 4 : 6;
    // Directions 1 and 3 line up the bottom edges, 4 and 6 centre the menu (h 20 and H 100 give sy
    // - 40), and the rest line up the top edges.
    y = d == 1 || d == 3 ? bottom : d == 4 || d == 6 ? sy + (h - H) / 2 : top;
    // A side that runs off the monitor is swapped only if the other one fits. On a monitor from 0
    // to 1920 without margins, W 200, sx 1700 and w 100 put the right-hand menu at 1800, ending at
    // 2000, so the left place, 1500, is taken. If neither fits, the clamp at the end moves the
    // menu.
    if (x < ml && right + W < ml + mw) {
      x = right;
      side = 6;
    } else if (x + W >= ml + mw && left >= ml) {
      x = left;
      side = 4;
    }
    if (y < mt && top + H < mt + mh) {
      y = top;
    } else if (y + H >= mt + mh && bottom >= mt) {
      y = bottom;
    }
  } else {
    const int above = sy - H, below = sy + h;
    x = d == 1 || d == 7 ? sx + w - W : d == 2 || d == 8 ? sx + (w - W) / 2 : sx;
    const bool up = d >= 1 && d <= 3;
    y = up ? above : below;
    side = up ? 2 : 8;
    if (x < ml && sx + W < ml + mw) {
      x = sx;
    } else if (x + W >= ml + mw && sx + w - W >= ml) {
      x = sx + w - W;
    }
    // Here the side changes with the swap: sy 1000, h 30 and H 200 on a monitor from 0 to 1080
    // give 1030 below, ending at 1230, so the menu goes to 800 with side 2.
    if (y < mt && below + H < mt + mh) {
      y = below;
      side = 8;
    } else if (y + H >= mt + mh && above >= mt) {
      y = above;
      side = 2;
    }
  }
  put(menu, UI_resizing_Attr, animated ? side : 0);
  rect[0] = clamp(x, W, ml, mw);
  rect[1] = clamp(y, H, mt, mh);
  return 0;
}

// A y of -1 marks a keyboard selection, and a nonzero extra makes a split cascade test which half
// the point lies on. accepted gets the sensitivity of the half concerned, not whether a menu went
// up. The result is 0, or -1 when a step failed.
int menu_select(DBHandle c, int on, int* accepted, int x, int y, int extra, bool may_delay) {
  const DBHandle menu = menu_of(c);
  const int look = _ui_get_look_and_feel();
  const int old = get(c, UI_highlight_Attr);
  int reported = menu_sensitivity(c);
  int result = 0;
  bool pressed_main = false;
  if (split(c) && extra != 0 && button_sensitivity(c) != 0) {
    // A hit on the main part is only remembered here: activate_selection reads the flag later and
    // fires the button. The menu is left alone in that case.
    pressed_main = in_main_part(c, x, std::max(y, 0));
    put(c, kButtonPressed, pressed_main ? 1 : 0);
    reported = button_sensitivity(c);
  }
  if (!pressed_main && menu_sensitivity(c) != 0) {
    if (menu != DB_HANDLE_ERROR &&
        _ui_krn_class_do_operation(menu, UI_select_item_Op, 0, nullptr, -1, -1, 0) != 0)
      result = -1;
    const bool at_once = get(c, kAnimated) == 0 || !may_delay || playing();
    if (on == 0) {
      if (g_post.timer != nullptr) {
        stop_timer(&g_post);
      } else if (menu != DB_HANDLE_ERROR && posted(c, menu)) {
        // A close timer already running for this cascade is not started again, so repeated
        // deselection does not lengthen the wait.
        if (at_once) {
          put(c, kAnimated, 1);
          close(c, false);
        } else if (g_close.cascade != c && !start(&g_close, on_close_timer, c, menu)) {
          result = -1;
        }
      }
    } else if (y == -1) {
      // A keyboard selection: nothing is posted.
    } else if (menu == DB_HANDLE_ERROR) {
      result = -1;
    } else if (posted(c, menu)) {
      if (close_pending(c)) stop_timer(&g_close);
      _ui_help_event(c, 3);
    } else if (at_once || look == 1 || look == 2) {
      if (post_menu(c, menu) != 0) result = -1;
    } else if (g_post.timer == nullptr && !start(&g_post, on_post_timer, c, menu)) {
      result = -1;
    }
  }
  // Posting or closing can run callbacks that destroy the cascade, so its key is checked before
  // the modify. The highlight is written only when it changes.
  if (get(c, UI_auto_highlight_Attr, 1) != 0 && (on != 0) != (old != 0) && db_key_is_valid(c)) {
    if (modify(c, UI_highlight_Attr, on != 0 ? 1 : 0) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error modifying UI_highlight_Attr of CascadeButton: %s",
                    "cascadebtn_menu_select", path(c));
      result = -1;
    }
  }
  if (accepted != nullptr) *accepted = reported;
  return result;
}

// The result is 0 also when nothing is posted because the cascade is off the open chain or the
// menu has no size; -1 is a failed step.
int post_menu(DBHandle c, DBHandle menu) {
  static const char* const fn = "cascadebtn_post_menu";
  if (g_close.timer != nullptr) {
    // A waiting close is carried out now. It has to come before on_open_chain, which would
    // otherwise find the old menu on top and refuse a sibling's.
    const DBHandle other = g_close.cascade;
    stop_timer(&g_close);
    if (alive(other)) close(other, false);
  }
  // A hover that is still waiting to post this menu is answered now: left
  // running it would later cancel the deselection of the open menu.
  if (g_post.timer != nullptr && g_post.cascade == c) stop_timer(&g_post);
  // Read once and set back to 1 before the first return, so skipping the delay holds for one
  // opening only.
  const bool animated = get(c, kAnimated) != 0;
  put(c, kAnimated, 1);
  if (!on_open_chain(c)) return 0;
  ui_rect_t at{0, 0, 1, 1}, area{};
  _ui_get_screen_pos(c, &at.x, &at.y);
  _ui_get_monitor_area(DB_HANDLE_ERROR, &at, &area);
  put(menu, UI_max_height_Attr, _ui_sysdep_index() == 0 ? 0 : area.height);
  put(menu, UI_x_Attr, kNoPosition);
  put(menu, UI_y_Attr, kNoPosition);
  if (_ui_krn_class_modify(menu, UI_parent_Attr, static_cast<intptr_t>(c), 0) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error modifying UI_parent_Attr of menu: %s", fn,
                  path(menu));
    return -1;
  }
  int rect[4] = {0, 0, get(menu, UI_width_Attr), get(menu, UI_height_Attr)};
  if (rect[2] <= 0 || rect[3] <= 0) return 0;
  if (place_menu(c, menu, animated, rect) != 0) return -1;
  POINT p{};
  _ui_get_cursor_pos(&p);
  // Records whether the pointer already lies where the menu will be. The far edges are exclusive:
  // a menu at 50 that is 100 wide takes 50 to 149.
  put(c, kStatus,
      p.x >= rect[0] && p.x < rect[0] + rect[2] && p.y >= rect[1] && p.y < rect[1] + rect[3] ? 1
                                                                                             : 0);
  put(c, UI_allow_mouse_wheel_Attr, 1);
  DBHandle owner = DB_HANDLE_ERROR;
  const bool item = _ui_krn_in_menu(c, &owner) == 1;
  // The pointer is taken by a cascade outside menus or in an embedded one; a cascade in an
  // ordinary menu opens without a grab here.
  const bool grab = (!item || menus::is_embedded(owner)) && realized(c) && _ui_use_capture() != 0;
  if (grab) platform_grab(c, 1);
  if (_ui_krn_resize(menu, rect[0], rect[1], rect[2], rect[3]) != 0) return -1;
  if (!playing()) {
    _ui_krn_deliver_action(c, kActSelect, 1);
    // A gallery opened from the keyboard takes the keyboard from the cascade.
    if (!animated && menus::menu_is_gallery(menu) && _ui_focus_take_deferred() == c &&
        _ui_use_capture() != 0)
      _ui_krn_set_focus(menu);
  }
  if (grab) platform_modify(c, UI_label_Attr);
  return 0;
}

int close(DBHandle c, bool with_notify) {
  // The closing mark stays up during the close. The gallery's action listener skips a cascade that
  // has it, and a CloseNotify callback vetoes by clearing it or by failing.
  put(c, UI_closing_Attr, 1);
  const DBHandle menu = menu_of(c);
  if (!posted(c, menu)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: menu already closed for cascade %s", "cascadebtn_close",
                  path(c));
  } else if (!with_notify) {
    close_menu_path(c, menu);
    _ui_krn_deliver_action(c, kActClose, 1);
  } else {
    if (_ui_krn_call_action(c, kActCloseNotify) < 0 || get(c, UI_closing_Attr) == 0) {
      put(c, UI_closing_Attr, 0);
      return 0;
    }
    // Without a callback the class's post step did not run.
    if (posted(c, menu)) close_menu_path(c, menu);
    put(c, UI_allow_mouse_wheel_Attr, 0);
    _ui_krn_deliver_action(c, kActClose, 1);
  }
  put(c, UI_closing_Attr, 0);
  return 1;
}

int close_menu_path(DBHandle c, DBHandle menu) {
  const DBHandle top = _ui_top_active_menu();
  if (menu == DB_HANDLE_ERROR || top == DB_HANDLE_ERROR ||
      _ui_krn_get_device(top) != _ui_krn_get_device(c))
    return 0;
  const DBHandle device = _ui_krn_get_device(c);
  bool on_chain = false;
  // A standalone popup is its own parent: the walk ends there.
  for (DBHandle at = top, up = DB_HANDLE_ERROR; at != DB_HANDLE_ERROR && at != device; at = up) {
    // The menu must be the top one or an ancestor of it; otherwise 0 is returned and nothing is
    // closed.
    if (at == menu) {
      on_chain = true;
      break;
    }
    up = _ui_krn_get_parent(at);
    if (up == at) break;
  }
  if (!on_chain) return 0;
  // The keyboard inside a gallery comes back to the cascade.
  bool back_to_cascade = false;
  if (_ui_use_capture() != 0 && menus::menu_is_gallery(menu) &&
      _ui_krn_accepts_keyboard_input(c) == 1) {
    // Where the focus is must be found out before the menu closes. It goes back to the cascade
    // near the end, if the cascade has outlived the callbacks.
    const DBHandle focus = _ui_focus_take_deferred();
    back_to_cascade = alive(focus) && (focus == menu || _ui_krn_get_top_component(focus) == menu);
  }
  int result = 0;
  if (_ui_krn_do_operation(menu, UI_menu_close_Op) != 0) {
    put(c, UI_focus_item_Attr, kNoKey);
    return -1;
  }
  // Kept in a variable because gallery_release clears the attribute read here and the answer is
  // needed again below.
  const bool release = get(c, kGalleryGrab) != 0 || (!in_menu(c) && realized(c));
  if (release) platform_grab(c, 0);
  put(c, UI_allow_mouse_wheel_Attr, 0);
  // Collapse is held back when activating an item led to the close, which activate_selection
  // marks. The mark is cleared afterwards, so it covers one close.
  if (!playing() && get(c, UI_in_callback_Attr) == 0 && _ui_krn_action_is_set(c, kActCollapse) == 1)
    _ui_krn_deliver_action(c, kActCollapse, 1);
  if (back_to_cascade && !playing() && alive(c)) _ui_focus_update(c);
  put(c, UI_in_callback_Attr, 0);
  if (release) platform_modify(c, UI_label_Attr);
  put(c, UI_focus_item_Attr, kNoKey);
  return result;
}

int popup(DBHandle c) {
  const DBHandle menu = menu_of(c);
  if (posted(c, menu)) return -1;
  // The first flag makes the menu open without the delay; the second keeps an old press from
  // making activate_selection fire the button.
  put(c, kAnimated, 0);
  put(c, kButtonPressed, 0);
  const DBHandle owner = _ui_krn_get_owner(c);
  if (realized(c) && owner != DB_HANDLE_ERROR && _ui_krn_get_class_id(owner) == UI_MenuPane_Class &&
      in_menu(c)) {
    int sx = 0, sy = 0;
    _ui_get_screen_pos(c, &sx, &sy);
    int inside = 0, over = 0;
    // A cascade in a menu is opened by its owner, as if the pointer had moved to the middle of its
    // right edge: one at 100, 200 measuring 80 by 20 gives 179, 210.
    return _ui_krn_class_do_operation(owner, UI_pointer_motion_Op, sx + get(c, UI_width_Attr) - 1,
                                      sy + get(c, UI_height_Attr) / 2, &inside, &over, 1);
  }
  const int result = menu_select(c, 1, nullptr, 0, 0, 0, true);
  activate_selection(c, 1);
  // A gallery opened from the keyboard has it: its first component takes
  // it, the menu taking it from the cascade first.
  if (_ui_use_capture() != 0 && posted(c, menu) && menus::menu_is_gallery(menu)) {
    const std::vector<DBHandle> items = menus::children_of(menu);
    if (!items.empty()) {
      _ui_krn_call_accelerator(menu, DB_HANDLE_ERROR, 0);
      _ui_focus_update(items.front());
    }
  }
  return result;
}

int open(DBHandle c, bool select_first) {
  // Unlike popup, this leaves the hover delay in force. If the post is left waiting and the first
  // item is wanted, activate_selection finds the timer and posts at once.
  const int result = menu_select(c, 1, nullptr, 0, 0, 0, true);
  const int look = _ui_get_look_and_feel();
  if (select_first && look != 1 && look != 2) activate_selection(c, 1);
  return result;
}

// With arg 0 the menu is told to activate its item even if none is selected. With another value
// and no selection yet, a waiting close is carried out first, then an item is selected under looks
// 1 and 2, or a waiting post is carried out under the others.
int activate_selection(DBHandle c, int arg) {
  const int pressed = get(c, kButtonPressed);
  put(c, kButtonPressed, 0);
  if (pressed != 0) return activate_main(c);
  if (menu_sensitivity(c) == 0) return 0;
  const DBHandle menu = menu_of(c);
  if (menu == DB_HANDLE_ERROR) return 0;
  if (get(menu, UI_menu_selection_Attr, -1) >= 0 || arg == 0) {
    if (arg == 0) put(c, UI_in_callback_Attr, 1);
    return _ui_krn_class_do_operation(menu, UI_activate_item_Op,
                                      reinterpret_cast<void*>(static_cast<intptr_t>(arg)));
  }
  if (g_close.timer != nullptr) {
    const DBHandle other = g_close.cascade;
    stop_timer(&g_close);
    if (alive(other)) close(other, false);
  }
  const int look = _ui_get_look_and_feel();
  if (look == 1 || look == 2) {
    int accepted = 0;
    return _ui_krn_class_do_operation(menu, UI_select_item_Op, 1, &accepted, -1, -1, 0);
  }
  if (g_post.timer != nullptr) {
    const hover_timer t = g_post;
    stop_timer(&g_post);
    if (alive(t.cascade) && alive(t.menu)) return post_menu(t.cascade, t.menu);
  }
  return 0;
}

int activate_main(DBHandle c) {
  if (button_sensitivity(c) == 0 || !split(c)) return -1;
  put(c, UI_highlight_Attr, 0);
  if (realized(c)) {
    platform_modify(c, UI_highlight_Attr);
    platform_modify(c, UI_activate_command_Attr);
  }
  return activate(c);
}

int activate(DBHandle c) {
  // The set state is flipped before the action, so its callback sees the new value.
  if (get(c, UI_allow_check_Attr) != 0) modify(c, UI_set_Attr, get(c, UI_set_Attr) != 0 ? 0 : 1);
  return _ui_krn_do_action(c, kActActivate);
}

}  // namespace cascade
