// Posting and closing a MenuPane: where a popup opens, the open-menu
// stack, the deferred popup while actions are queued, and the dismissal a
// CloseNotify callback may veto.
#include <algorithm>
#include <vector>

#include "menupane_internal.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiplatform/active_menus.h"
#include "uiplatform/cursors.h"
#include "uiplatform/graphics.h"
#include "uiplatform/services.h"
#include "uiresources/instances.h"
#include "uiresources/trail.h"

namespace menus {

namespace {

// Direction codes laid out as a keypad: 7 and 9 open down-left and
// down-right, 1 and 3 up-left and up-right.
constexpr int kLeftwards = 7, kRightwards = 9, kUpwardsStep = 6;

// The counterpart of pack: the lowest bit is the flag, the rest the menu handle.
void on_delay(void* data, void* /*data2*/) {
  const auto packed = reinterpret_cast<intptr_t>(data);
  delayed_menu_popup(static_cast<DBHandle>(packed >> 1), (packed & 1) != 0);
}

// Puts both values into the one pointer a callback gets, so nothing has to be allocated or freed.
// Handle 21 with actions becomes 21 * 2 + 1 = 43.
void* pack(DBHandle menu, bool with_actions) {
  return reinterpret_cast<void*>(static_cast<intptr_t>(menu) << 1 | (with_actions ? 1 : 0));
}

// The item whose submenu is open from this menu: the _Parent of the menu
// pushed right after it.
DBHandle open_cascade(DBHandle menu) {
  std::vector<DBHandle> stack(static_cast<size_t>(std::max(0, _ui_active_menu_count(nullptr))));
  if (stack.empty()) return DB_HANDLE_ERROR;
  _ui_active_menu_count(stack.data());
  for (size_t i = 0; i + 1 < stack.size(); ++i) {
    if (stack[i] == menu)
      return static_cast<DBHandle>(
          get(stack[i + 1], UI_parent_Attr, static_cast<int>(DB_HANDLE_ERROR)));
  }
  return DB_HANDLE_ERROR;
}

bool is_container_item(DBHandle item) { return _ui_krn_is_container_class(item) == 1; }

// A container that holds the menu in its layout; a cascade posts it.
bool embeds(DBHandle parent) {
  return _ui_krn_is_container_class(parent) == 1 &&
         _ui_krn_get_class_id(parent) != UI_CascadeButton_Class;
}

}  // namespace

// px, py is the wanted corner, e the rectangle not to cover and m the monitor, both as x, y,
// width, height. On a monitor of 1000 by 800, a menu of 200 by 300 at 100, 800 with e at 100, 780
// opens above e at y 480, with direction 9 - 6 = 3.
popup_place menu_place(int px, int py, const int* e, const int* m, int w, int h,
                       bool right_aligned) {
  popup_place out{px, py, kRightwards};
  const int right = m[0] + m[2], bottom = m[1] + m[3];
  if (right_aligned && e[0] + e[2] - w >= m[0]) {
    out.x = e[0] + e[2] - w;
    out.direction = kLeftwards;
  } else if (px + w > right) {
    // Too wide for the right side: the menu's right edge goes to that of e, or to the monitor's if
    // that comes first. If the left edge then falls off the monitor, the direction stays
    // rightwards and x is moved back in.
    out.x = std::min(e[0] + e[2], right) - w;
    if (out.x >= m[0]) out.direction = kLeftwards;
  }
  out.x = std::max(out.x, m[0]);
  if (py + h > bottom) {
    out.y = (e[1] <= bottom ? e[1] : py) - h;
    // The direction turns upwards only if the menu really fits above; otherwise it is pinned to
    // the top edge and still counts as opening downwards.
    if (out.y >= m[1]) {
      out.direction -= kUpwardsStep;
    } else {
      out.y = m[1];
    }
  } else {
    out.y = std::max(py, m[1]);
  }
  return out;
}

// While actions are queued, the popup joins the queue itself and on_delay enters here again with
// the same flag, so it opens after them. Trail replay and sub-components skip the wait.
int delayed_menu_popup(DBHandle menu, bool with_actions) {
  static const char* const fn = "delayed_menu_popup";
  if (_ui_is_reading_trail() == 0 && _ui_krn_is_sub_component(menu) != 1 &&
      _ui_queued_action_count() > 0) {
    // The callback is set before the action is queued, so that it is in place when the action
    // runs.
    _ui_krn_set_action_callback(menu, kActDelay, on_delay, pack(menu, with_actions), nullptr);
    _ui_krn_queue_action(menu, kActDelay);
    return 0;
  }
  if (with_actions) {
    if (_ui_krn_call_action_event(menu, kActPopupOver) < 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error calling UI_POPUP_OVER_ACTION action for Menu: %s",
                    fn, path(menu));
    } else if (_ui_krn_call_action_event(menu, kActOpen) < 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error calling UI_OPEN_ACTION action for Menu: %s", fn,
                    path(menu));
    }
  }
  // Negative is an error, 0 means there was nothing to show and 1 that the menu is up. For 0 the
  // close is delivered here, as the open action has run but no dismissal will follow.
  const int shown = menu_popup(menu);
  if (shown < 0) return -1;
  if (shown == 0 && with_actions) _ui_krn_deliver_close(menu);
  return 0;
}

int menu_popup(DBHandle menu) {
  // Asked before menu_resize puts this menu on the stack, after which the count would not be 0.
  const bool first = _ui_active_menu_count(nullptr) == 0;
  if (get(menu, UI_managed_Attr) != 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "MenuPopup: MenuPane %s is already displayed", path(menu));
  }
  // Drops the callback of a popup still waiting in the queue, so that it does not open the menu a
  // second time.
  _ui_krn_remove_action_callbacks(menu, kActDelay, on_delay);
  std::vector<int> at = ints(menu, kMenuPosition);
  const bool requested = at.size() >= 2;
  POINT p{};
  if (requested) {
    p = {at[0], at[1]};
  } else {
    _ui_get_cursor_pos(&p);
  }
  std::vector<int> e = ints(menu, kMenuExcludeRect);
  const bool excluded = e.size() >= 4;
  // The monitor lookup gets a rectangle of 1 by 1 at the point. Its size is then set back to 0, so
  // that menu_place aligns to the point itself.
  if (!excluded) e = {p.x, p.y, 1, 1};
  ui_rect_t er{e[0], e[1], e[2], e[3]}, area{};
  _ui_get_monitor_area(DB_HANDLE_ERROR, &er, &area);
  if (!excluded) e[2] = e[3] = 0;
  // Must be set before the menu is measured, since wrapping and scroll arrows depend on it; 0
  // means no limit.
  put(menu, UI_max_height_Attr, _ui_sysdep_index() == 0 ? 0 : area.height);
  // A menu that is its own parent is a popup standing alone, which menu_close and menu_dismiss
  // test for.
  if (_ui_krn_class_modify(menu, UI_parent_Attr, static_cast<intptr_t>(menu), 0) != 0) return -1;
  if (get(menu, UI_visible_Attr, 1) == 0 || get(menu, UI_height_Attr) <= 0) return 0;
  // Read back from the menu because measuring may have moved the requested point by its anchor.
  if (requested) p = {get(menu, UI_x_Attr), get(menu, UI_y_Attr)};
  const int w = get(menu, UI_width_Attr), h = get(menu, UI_height_Attr);
  // The position and rectangle serve for one popup; the next one without a request opens at the
  // cursor.
  put_ints(menu, kMenuPosition, {});
  put_ints(menu, kMenuExcludeRect, {});
  const int monitor[4] = {area.x, area.y, area.width, area.height};
  popup_place place =
      menu_place(p.x, p.y, e.data(), monitor, w, h, _ui_get_menu_drop_alignment() != 0);
  if (get(menu, kMenuAnimated) == 0) {
    put(menu, kMenuAnimated, 1);
    place.direction = 0;
  }
  put(menu, UI_resizing_Attr, place.direction);
  if (menu_resize(menu, place.x, place.y, w, h, true) != 0) return -1;
  if (_ui_krn_is_realized(menu) == 1 && _ui_sysdep_index() != 0) platform_grab(menu, 1);
  if (first) _ui_attr_modify_value(menu, kMenuSavedGrab, static_cast<void*>(nullptr));
  return 1;
}

// Moves the menu between a container that embeds it, a cascade that posts it, standing alone and
// having no parent. A change into or out of a container destroys its family and manages it anew.
int menu_modify_parent(DBHandle menu, DBHandle parent) {
  static const char* const fn = "menu_modify_parent";
  const auto old =
      static_cast<DBHandle>(get(menu, UI_parent_Attr, static_cast<int>(DB_HANDLE_ERROR)));
  // With redraw off only the new parent is recorded, and the family is destroyed without being
  // built again here.
  if (get(menu, UI_redraw_Attr) == 0 && parent != old) {
    put(menu, UI_parent_Attr, static_cast<intptr_t>(parent));
    return menu_family_destroy(menu);
  }
  const bool old_container =
      old != DB_HANDLE_ERROR && db_key_is_valid(old) != 0 && old != menu && embeds(old);
  const bool new_container = parent != DB_HANDLE_ERROR && parent != menu && embeds(parent);
  if (old != DB_HANDLE_ERROR && db_key_is_valid(old) != 0 && old != menu && !old_container &&
      get(menu, UI_managed_Attr) != 0 && parent != old) {
    // An open menu leaving its cascade is closed through the old parent, before the attribute that
    // names that parent is overwritten.
    _ui_krn_do_operation(old, UI_menu_close_Op);
  }
  put(menu, UI_parent_Attr, static_cast<intptr_t>(parent));
  put(menu, UI_popup_ancestor_Attr,
      static_cast<intptr_t>(new_container ? _ui_krn_get_popup_ancestor(parent) : menu));
  if (parent == DB_HANDLE_ERROR) {
    put(menu, UI_last_parent_Attr, static_cast<intptr_t>(old));
    return menu_family_destroy(menu);
  }
  if (parent != old && (old_container || new_container)) {
    menu_family_destroy(menu);
    if (_ui_krn_manage(menu) != 1) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error managing children of menu: %s", fn, path(menu));
      return -1;
    }
    put(menu, UI_managed_Attr, new_container ? 1 : 0);
    return 0;
  }
  if (get(menu, UI_managed_Attr) == 0 && _ui_krn_manage(menu) != 1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error managing children of menu: %s", fn, path(menu));
    return -1;
  }
  return 0;
}

// Closes from the inside out: first a submenu opened from the selected item, or from the item
// open_cascade finds if nothing is selected, then the menu itself.
int menu_close(DBHandle menu) {
  const std::vector<DBHandle> list = children_of(menu);
  const int s = get(menu, UI_menu_selection_Attr, -1);
  if (s >= 0 && s < static_cast<int>(list.size())) {
    const DBHandle item = list[static_cast<size_t>(s)];
    if (is_container_item(item)) _ui_krn_do_operation(item, UI_menu_close_Op);
    put(item, UI_highlight_Attr, 0);
  } else if (const DBHandle cascade = open_cascade(menu); cascade != DB_HANDLE_ERROR) {
    _ui_krn_do_operation(cascade, UI_menu_close_Op);
  }
  put(menu, UI_menu_selection_Attr, -1);
  int result = 0;
  // Saved across menu_unmanage and written back, so the closed menu keeps its last position.
  const int x = get(menu, UI_x_Attr), y = get(menu, UI_y_Attr);
  if (menu_unmanage(menu) != 0) result = -1;
  put(menu, UI_x_Attr, x);
  put(menu, UI_y_Attr, y);
  put(menu, UI_allow_mouse_wheel_Attr, 0);
  // A popup standing alone gives the focus to where its dialog says.
  if (get(menu, UI_parent_Attr, static_cast<int>(DB_HANDLE_ERROR)) == static_cast<int>(menu)) {
    _ui_krn_restore_popup_focus(menu);
  }
  return result;
}

int menu_dismiss(DBHandle menu) {
  // Set before the callback runs, which can clear it to keep the menu open; the call then returns
  // 0 with nothing closed.
  put(menu, UI_closing_Attr, 1);
  if (_ui_krn_call_action(menu, kActCloseNotify) < 0) return -1;
  if (get(menu, UI_closing_Attr) == 0) return 0;
  menu_close(menu);
  const auto parent =
      static_cast<DBHandle>(get(menu, UI_parent_Attr, static_cast<int>(DB_HANDLE_ERROR)));
  // The close is delivered only for a menu that is its own parent, not for one posted by a
  // cascade.
  const int result = parent == menu ? _ui_krn_deliver_close(menu) : 0;
  put(menu, UI_changed_Attr, 0);
  return result;
}

int menu_unmanage(DBHandle menu) {
  if (get(menu, UI_managed_Attr) == 0 && get(menu, kMenuManaged) == 0) return 0;
  const bool popup = !is_embedded(menu);
  if (popup) {
    // Menus above this one close first, the topmost first.
    while (true) {
      // Ends because closing the top menu also takes it off the stack, by way of this same
      // function.
      const DBHandle top = _ui_top_active_menu();
      if (top == DB_HANDLE_ERROR || top == menu) break;
      _ui_msg_error(UI_MSG_INTERNAL, "%s - menu '%s' is top of stack when unmanaging '%s'",
                    "menu_unmanage", path(top), db_key_name(menu));
      if (menu_close(top) != 0) return -1;
    }
  }
  // Both flags are cleared before the platform call, so a nested call for this menu returns at the
  // first test.
  put(menu, UI_managed_Attr, 0);
  put(menu, kMenuManaged, 0);
  if (_ui_krn_is_realized(menu) == 1) platform_unpost(menu);
  if (popup && _ui_top_active_menu() == menu) _ui_pop_active_menu();
  menu_destroy_parts(menu);
  put(menu, UI_resized_Attr, 0);
  return 0;
}

}  // namespace menus
