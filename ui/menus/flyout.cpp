// The FlyOutButton as the kernel sees it: its one toolbar child, the item
// it shows, its sensitivity taken from the toolbar's items, its size and
// parts, and the popup copy of the toolbar opened, chosen from and closed.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "flyout_internal.h"
#include "toolbar_internal.h"
#include "uicomponents/superclass.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/genclass.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/operations.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/user_class.h"
#include "uimenus/toolbar.h"
#include "uiplatform/active_menus.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/help.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/genclass_upcalls.h"
#include "uiresources/instances.h"
#include "uiresources/trail.h"
#include "rtlcore/memmgr.h"

namespace tbar {

// Chooses the first placed item when UI_item_visible_Attr is null or empty. A name already there
// is kept even if its item has gone, so a caller that wants a new choice must empty it first, as
// flyout_child_resized does. With no placed item the attribute stays as it was.
void default_item(DBHandle tb) {
  if (!is_toolbar(tb)) return;
  const char* shown = text(tb, UI_item_visible_Attr);
  if (shown != nullptr && *shown != 0) return;
  for (DBHandle item : items(tb)) {
    if (!placed(item)) continue;
    put(tb, UI_item_visible_Attr, reinterpret_cast<intptr_t>(db_key_name(item)));
    return;
  }
}

}  // namespace tbar

namespace fly {

using namespace tbar;

// Searches the children on every call and caches nothing, so the answer follows additions and
// deletions at once. The first match is enough because add_component and copy_component refuse a
// new child while a toolbar exists. Callers must be ready for DB_HANDLE_ERROR.
DBHandle toolbar_of(DBHandle b) {
  for (DBHandle c : items(b)) {
    if (is_toolbar(c)) return c;
  }
  return DB_HANDLE_ERROR;
}

// Reads the slot filled by make_popup_copy. This toolbar is a separate component from the child
// that toolbar_of finds, and it holds items only between open_popup and close_popup.
DBHandle popup_copy(DBHandle b) { return slot(b, kPopupCopy); }

// The flag is written by open_popup and close_popup. It is also set when the popup copy was
// missing or the button unrealized, so true does not prove that a window is on screen.
bool popup_open(DBHandle b) { return get(b, UI_shown_Attr) != 0; }

// The result is at least 1: a failed style call or a reported width below 1 gives 13, and a
// reported 17 gives 17.
int arrow_width(DBHandle b) {
  int size[2] = {0, 0};
  if (_ui_style_get_part_size(get(b, UI_style_id_Attr, -1), arrow_part(b), size) != 0 || size[0] < 1)
    return 13;
  return size[0];
}

// Button style 3 selects the tool button parts. A missing toolbar counts as vertical here, while
// popup_part treats it as horizontal.
int arrow_part(DBHandle b) {
  const DBHandle tb = toolbar_of(b);
  const bool tool = get(b, UI_button_style_Attr, 2) == 3;
  if (tb == DB_HANDLE_ERROR || vertical(tb))
    return part(tool ? "SplitToolButtonVertButton" : "SplitButtonVertButton");
  return part(tool ? "SplitToolButtonHorzButton" : "SplitButtonHorzButton");
}

int popup_part(DBHandle b) {
  const DBHandle tb = toolbar_of(b);
  return part(tb != DB_HANDLE_ERROR && vertical(tb) ? "ToolBarVertPopup" : "ToolBarHorzPopup");
}

// Fills four values that place adds up as m[0] + m[2] across and m[1] + m[3] down. They are zeroed
// again after a failed style call, so callers never compute with half-written margins.
void popup_margins(DBHandle b, int* m) {
  m[0] = m[1] = m[2] = m[3] = 0;
  if (get(b, UI_decorated_Attr, 1) == 0) return;
  if (_ui_style_get_margins(get(b, UI_style_id_Attr, -1), popup_part(b), m) != 0) m[0] = m[1] = m[2] = m[3] = 0;
}

bool in_menu(DBHandle b) { return _ui_krn_in_menu(b, nullptr) == 1; }

// Splits the button between toolbar and arrow, in the button's own coordinates, and places the
// popup in screen coordinates. Each output may be null, and a negative size returns -1 with the
// outputs untouched. For a 100 by 22 button with a 13 wide arrow, the toolbar gets {0, 0, 87, 22}
// and the arrow {87, 0, 13, 22}; with alignment 0 they become {13, 0, 87, 22} and {0, 0, 13, 22}.
// In a menu the arrow width is 0 and the toolbar takes everything.
int place(DBHandle b, int width, int height, int* toolbar_rect, int* arrow_rect, int* popup_rect) {
  if (width < 0 || height < 0) return -1;
  const int aw = in_menu(b) ? 0 : arrow_width(b);
  const bool left = get(b, UI_alignment_Attr, 1) == 0;
  const int tr[4] = {left ? aw : 0, 0, width - aw, height};
  const int ar[4] = {left ? 0 : width - aw, 0, aw, height};
  if (toolbar_rect != nullptr) std::memcpy(toolbar_rect, tr, sizeof tr);
  if (arrow_rect != nullptr) std::memcpy(arrow_rect, ar, sizeof ar);
  if (popup_rect == nullptr) return 0;
  int x = 0, y = 0;
  _ui_get_screen_pos(b, &x, &y);
  // The rectangle used to find the monitor is at least 1 by 1, so a button that has no size yet
  // still gives a non-empty area to look up.
  ui_rect_t at{x, y, std::max(width, 1), std::max(height, 1)}, area{};
  _ui_get_monitor_area(DB_HANDLE_ERROR, &at, &area);
  const int work[4] = {area.x, area.y, area.width, area.height};
  const DBHandle copy = popup_copy(b);
  int m[4];
  popup_margins(b, m);
  // The copy's size attributes hold its inner size and the margins go around it, so open_popup has
  // to store them before it calls here. Without a copy the popup is just its margins.
  const int pw = (copy != DB_HANDLE_ERROR ? get(copy, UI_width_Attr) : 0) + m[0] + m[2];
  const int ph = (copy != DB_HANDLE_ERROR ? get(copy, UI_height_Attr) : 0) + m[1] + m[3];
  const DBHandle tb = toolbar_of(b);
  const int right_edge = work[0] + work[2], bottom_edge = work[1] + work[3];
  int px = 0, py = 0;
  if (tb == DB_HANDLE_ERROR || !vertical(tb)) {
    const int right = x + width, leftside = x - pw;
    const bool right_fits = right + pw <= right_edge, left_leaves = leftside < work[0];
    // A horizontal toolbar opens sideways. With a work area from 0 to 1920, a button at x 1800 of
    // width 100 and a popup 200 wide, the right side would end at 2100, so the popup goes to 1600
    // on the left. When neither side fits, drop alignment 1 keeps the left and any other value the
    // right.
    if (_ui_get_menu_drop_alignment() == 1) {
      px = left_leaves && right_fits ? right : leftside;
    } else {
      px = right_fits || left_leaves ? right : leftside;
    }
    // Raised by the top margin, so the copy, which open_popup puts m[1] below the popup's top,
    // starts level with the button.
    py = y - m[1];
  } else {
    // A vertical toolbar opens downwards unless only the space above fits. With the work area
    // ending at 1080, y 1000, height 30 and a popup 200 high, below would reach 1230, so the popup
    // goes to 800. If above would leave the work area too, it stays below.
    const int below = y + height, above = y - ph;
    py = below + ph <= bottom_edge || above < work[1] ? below : above;
    px = x - m[0];
  }
  popup_rect[0] = px;
  popup_rect[1] = py;
  popup_rect[2] = pw;
  popup_rect[3] = ph;
  return 0;
}

// UI_menu_sensitive_Attr on the button holds what was asked for, and UI_sensitive_Attr holds the
// outcome computed here. Keeping the two apart lets the request survive a time when the toolbar
// has it switched off.
int sensitivity(DBHandle b) {
  const DBHandle tb = toolbar_of(b);
  if (tb == DB_HANDLE_ERROR || get(tb, UI_menu_sensitive_Attr, 1) == 0) return 0;
  return get(b, UI_menu_sensitive_Attr, 1);
}

// Applying the highlight attribute again is what makes the realized button repaint. Before
// realization the call does nothing.
void redraw(DBHandle b) {
  if (realized(b)) fly_modify(b, UI_highlight_Attr);
}

// ---- Opening and closing -------------------------------------------------------------------------

int open_popup(DBHandle b, bool animate) {
  const DBHandle tb = toolbar_of(b);
  // A second open returns here, which keeps the items from being copied into the popup twice.
  if (popup_open(b) || tb == DB_HANDLE_ERROR) return 0;
  const DBHandle copy = popup_copy(b);
  int result = 0;
  if (copy == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Cannot retrieve Popup Toolbar subcomponent for '%s'", "flyout_popup",
                  path(b));
  } else {
    // The layout is taken from the real toolbar at every opening, because it can change between
    // openings. It has to be in place before the copy is managed and measured.
    for (int id : {UI_foreground_color_Attr, UI_background_color_Attr, UI_orientation_Attr, UI_rows_Attr,
                   UI_columns_Attr, UI_resizeable_Attr, UI_wrap_Attr, UI_fixed_width_Attr,
                   UI_fixed_height_Attr, UI_max_width_Attr, UI_max_height_Attr})
      put(copy, id, get(tb, id));
    // Redraw stays off until the last item is in, and the copy is managed only after it is on
    // again.
    put(copy, UI_redraw_Attr, 0);
    // After the slots a toolbar keeps for its own parts.
    int position = kFirstCopySlot;
    // The position advances only for placed items, so skipped ones leave no gap. Of three items
    // with the second not placed, the first gets kFirstCopySlot and the third kFirstCopySlot + 1.
    for (DBHandle item : items(tb)) {
      if (placed(item)) _ui_krn_create_sub_component_copy(item, copy, position++);
    }
    put(copy, UI_redraw_Attr, 1);
    _ui_krn_manage_sub_tree(copy);
    int size[2] = {0, 0};
    // Measuring follows managing, and the result is stored in the attributes because place reads
    // the popup's size from there.
    get_size(copy, size, nullptr);
    put(copy, UI_width_Attr, size[0]);
    put(copy, UI_height_Attr, size[1]);
    int rect[4] = {0, 0, 0, 0};
    place(b, get(b, UI_width_Attr), get(b, UI_height_Attr), nullptr, nullptr, rect);
    int m[4];
    popup_margins(b, m);
    // Takes off the margins that place added. A copy of 60 by 22 with margins of 3 gives a popup
    // of 66 by 28, and the copy is then laid out at 3, 3 with 60 by 22 again.
    const int iw = rect[2] - m[0] - m[2], ih = rect[3] - m[1] - m[3];
    // The real toolbar goes on the active menu stack, not the copy. close_popup compares the top
    // of the stack with the same handle.
    _ui_push_active_menu(tb);
    _ui_help_event(b, 2);
    _ui_krn_resize(copy, m[0], m[1], iw, ih);
    put(copy, UI_x_Attr, iw);
    put(copy, UI_y_Attr, ih);
    if (realized(b)) result = fly_show_popup(b, animate, rect);
  }
  // Set on the error path above as well, so close_popup must cope with a missing copy, and does.
  put(b, UI_shown_Attr, 1);
  // While a drag is under way neither the open action runs nor the pointer is grabbed. close_popup
  // applies the same test to its own action and release.
  if (_ui_dnd_source() == DB_HANDLE_ERROR) {
    _ui_krn_do_action(b, kActOpen);
    if (_ui_use_capture() != 0 && realized(b)) fly_grab(b, 1);
  }
  redraw(b);
  return result;
}

// Undoes open_popup and empties the copy, so each opening starts from a toolbar without items.
// Calling it on a closed popup does nothing, which lets the teardown methods and handle_event call
// it freely. Handles of copied items are dead afterwards.
int close_popup(DBHandle b) {
  if (!popup_open(b)) return 0;
  _ui_help_event(b, 4);
  const DBHandle tb = toolbar_of(b);
  if (tb != DB_HANDLE_ERROR) _ui_krn_class_do_operation(tb, UI_toolbar_selection_Op, 0, 0, 0);
  int result = 0;
  // The window is hidden before its items are destroyed, so it is not on show while it empties.
  if (realized(b)) result = fly_hide_popup(b);
  if (const DBHandle copy = popup_copy(b); copy != DB_HANDLE_ERROR) {
    put(copy, UI_redraw_Attr, 0);
    // The handles are collected in a list of their own first, because destroying components
    // changes the child lists they come from.
    std::vector<DBHandle> list = items(copy);
    std::vector<DBHandle> subs;
    _ui_krn_get_sub_components(copy, &subs);
    for (DBHandle s : subs) {
      if (live(s)) list.push_back(s);
    }
    // Runs backwards, so the sub-components appended last go before the items. Each handle is
    // tested again because destroying one component can take others with it.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      if (!live(*it)) continue;
      _ui_mgr_destroy_notify(*it);
      _ui_krn_unmanage_sub_tree(*it);
      _ui_krn_destroy_tree(*it);
    }
    // The attribute may still name an item destroyed just above, and a later event would read it
    // as the hot item.
    put(copy, UI_last_entered_item_id_Attr, kNoKey);
    put(copy, UI_redraw_Attr, 1);
  }
  // Pops only this button's own entry. If another menu is on top, the stack is left alone.
  if (_ui_top_active_menu() == tb) _ui_pop_active_menu();
  // Cleared before the close action runs, so code started by that action already finds the popup
  // closed, and a nested close returns at once.
  put(b, UI_shown_Attr, 0);
  if (_ui_dnd_source() == DB_HANDLE_ERROR) {
    if (_ui_krn_action_is_set(b, kActClose) == 1) _ui_krn_do_action(b, kActClose);
    if (realized(b)) fly_grab(b, 0);
  }
  redraw(b);
  return result;
}

// An open value of -1 toggles, 0 closes and any other value opens. With the popup open, -1 turns
// into 0 and closes it. The animate flag matters only for opening.
int popup(DBHandle b, int open, bool animate) {
  if (open == -1) open = popup_open(b) ? 0 : 1;
  return open != 0 ? open_popup(b, animate) : close_popup(b);
}

// ---- Events ----------------------------------------------------------------------------------

namespace {
// What the last press landed on: the button itself, an item of the real toolbar, or
// DB_HANDLE_ERROR. One variable serves all flyout buttons, and the move event uses it to ask
// whether a drag should start.
DBHandle g_armed = DB_HANDLE_ERROR;
}

void handle_event(DBHandle b, int event, int x, int y, int extra) {
  if (!live(b)) return;
  const DBHandle tb = toolbar_of(b);
  const DBHandle copy = popup_copy(b);
  // Pointer positions are measured from the popup's corner, and the copy sits inside the margins.
  // With a left margin of 3 and a top margin of 2, the point 10, 12 becomes 7, 10. Key events
  // carry packed data in x, which this subtraction would corrupt.
  if (event != kEvKey && event != kEvEnter && event != kEvExit) {
    int m[4];
    popup_margins(b, m);
    x -= m[0];
    y -= m[1];
  }
  switch (event) {
    case kEvMove:
      if (popup_open(b) && copy != DB_HANDLE_ERROR) {
        _ui_krn_class_do_operation(copy, UI_hot_item_at_Op, x, y, static_cast<int*>(nullptr));
        // When the drag check answers 0, the hot item call is repeated with -1, -1, which replaces
        // the position given just before.
        if (live(g_armed) && _ui_dnd_check_start(g_armed, x, y) == 0)
          _ui_krn_class_do_operation(copy, UI_hot_item_at_Op, -1, -1, static_cast<int*>(nullptr));
      } else {
        _ui_help_event(DB_HANDLE_ERROR, 3);
      }
      return;
    case kEvPress: {
      if (!popup_open(b)) {
        // The press that opens the popup arms the button itself. The item cases below need a popup
        // that was already open.
        g_armed = b;
        popup(b, 1, true);
        _ui_dnd_arm(DB_HANDLE_ERROR, nullptr);
        return;
      }
      g_armed = DB_HANDLE_ERROR;
      int inside = 0;
      // inside keeps its 0 when there is no copy, so a press then closes the popup just like a
      // press outside the items.
      if (copy != DB_HANDLE_ERROR) _ui_krn_class_do_operation(copy, UI_hot_item_at_Op, x, y, &inside);
      if (inside == 0) {
        popup(b, 0, false);
        return;
      }
      // The hot item belongs to the copy and is destroyed on closing, so the drag has to use the
      // original, found by the same key name. The rectangle still comes from the copied item,
      // because that is the one under the pointer.
      const auto hot = static_cast<DBHandle>(get(copy, UI_last_entered_item_id_Attr, kNoKey));
      const DBHandle item = live(hot) ? _ui_krn_find_in_device(_ui_krn_get_device(b), db_key_name(hot))
                                      : DB_HANDLE_ERROR;
      if (live(item)) {
        g_armed = item;
        const ui_arg_rect r{get(hot, UI_x_Attr), get(hot, UI_y_Attr), get(hot, UI_width_Attr),
                            get(hot, UI_height_Attr)};
        _ui_dnd_arm(item, &r);
      } else {
        const ui_arg_rect r{-1, -1, -1, -1};
        _ui_dnd_arm(DB_HANDLE_ERROR, &r);
      }
      return;
    }
    case kEvRelease: {
      // Disarmed before any return, so no later move can start a drag from a press that has ended.
      g_armed = DB_HANDLE_ERROR;
      if (!popup_open(b) || copy == DB_HANDLE_ERROR) return;
      int inside = 0;
      _ui_krn_class_do_operation(copy, UI_hot_item_at_Op, x, y, &inside);
      if (inside == 0) return;
      const auto hot = static_cast<DBHandle>(get(copy, UI_last_entered_item_id_Attr, kNoKey));
      // A dead or insensitive item skips the choice and falls through to the close below.
      if (live(hot) && get(hot, UI_sensitive_Attr, 1) != 0 && tb != DB_HANDLE_ERROR) {
        const DBHandle item = _ui_krn_find_in_device(_ui_krn_get_device(b), db_key_name(hot));
        _ui_krn_class_do_operation(tb, UI_toolbar_selection_Op, 0, 0, 0);
        if (live(item)) {
          // With auto copy the popup closes first and the chosen item then becomes the one shown.
          // Closing destroys hot, so from here on the code may use only item, the original.
          if (get(b, UI_auto_copy_Attr, 1) != 0) {
            popup(b, 0, false);
            _ui_krn_class_modify(tb, UI_item_visible_Attr, db_key_name(item), 0);
          }
          // The activate operation takes no item argument, so the choice is passed through this
          // attribute and must be written first.
          put(tb, UI_last_entered_item_id_Attr, static_cast<intptr_t>(item));
          _ui_krn_class_do_operation(tb, UI_activate_hot_item_Op);
        }
      }
      // Closes the popup when auto copy is off or nothing could be chosen. After the auto copy
      // branch it is already closed and this call returns at once.
      popup(b, 0, false);
      return;
    }
    case kEvMiddle: {
      if (!popup_open(b) || copy == DB_HANDLE_ERROR) return;
      int inside = 0;
      _ui_krn_class_do_operation(copy, UI_hot_item_at_Op, x, y, &inside);
      if (inside == 0) {
        g_armed = DB_HANDLE_ERROR;
        popup(b, 0, false);
      }
      return;
    }
    case kEvKey:
      // Bits 16 to 23 of x are compared with 1, so an x of 0x10000 closes the popup and 0x20000
      // does not.
      if (popup_open(b) && ((x >> 16) & 0xFF) == 1) popup(b, 0, false);
      return;
    case kEvEnter:
    case kEvExit:
      // With the popup open, or with extra at 0, the highlight belongs to the whole button.
      // Otherwise the toolbar handles it through its own selection operation.
      if (popup_open(b) || extra == 0) {
        put(b, UI_highlight_Attr, event == kEvEnter ? 1 : 0);
        redraw(b);
      } else if (tb != DB_HANDLE_ERROR) {
        _ui_krn_class_do_operation(tb, UI_toolbar_selection_Op, event == kEvEnter ? 1 : 0, 0, 0);
      }
      return;
    default: return;
  }
}

}  // namespace fly

using namespace fly;

namespace {

// The inherited methods, saved by _ui_flyout_get_methods before it installs its own. Both may be
// null, and their callers test for that.
int (*g_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;
ui_method g_super_flyout_background = nullptr;

const ui_class_attr_name kPrivate[] = {{kDependentData, "_DependentData"}, {UI_ATTR_LIST_END, nullptr}};

// clang-format off
const ui_attr_default kDefaults[] = {
    ui_inherit_defaults(_ui_superclass_defaults),
    {UI_attach_left_Attr, 0}, {UI_attach_right_Attr, 0}, {UI_attach_top_Attr, 0},
    {UI_attach_bottom_Attr, 0}, {UI_help_text_Attr, 0}, {UI_sensitive_Attr, 1},
    {UI_valid_drag_site_Attr, 0},
    {UI_drag_cursor_Attr, reinterpret_cast<intptr_t>("UI drag move cursor image")},
    {UI_illegal_drag_cursor_Attr, reinterpret_cast<intptr_t>("UI illegal cursor image")},
    {UI_cursor_Attr, 0}, {UI_style_part_Attr, 0}, {UI_style_part_id_Attr, -1},
    {UI_button_style_Attr, 2}, {UI_foreground_color_Attr, 36}, {UI_background_color_Attr, kNoColor},
    {UI_alignment_Attr, 1}, {UI_auto_copy_Attr, 1}, {UI_decorated_Attr, 1},
    {UI_bold_shadow_Attr, 0}, {UI_menu_sensitive_Attr, 1}, {UI_shown_Attr, 0},
    {UI_highlight_Attr, 0}, {UI_style_states_Attr, 0}, {UI_display_flags_Attr, 0},
    {UI_container_Attr, 0}, {kDependentData, 0}, {UI_ATTR_LIST_END, 0},
};
// The static_assert below pins the length at 21, so adding or removing an attribute means changing
// that number too.
const int kApplAttrs[] = {
    UI_help_text_Attr, UI_sensitive_Attr, UI_visible_Attr, UI_modal_overide_Attr, UI_user_data_Attr,
    UI_valid_drag_site_Attr, UI_valid_drop_site_Attr, UI_valid_drop_types_Attr, UI_drag_cursor_Attr,
    UI_illegal_drag_cursor_Attr, UI_cursor_Attr, UI_comp_style_Attr, UI_style_aware_Attr,
    UI_button_style_Attr, UI_foreground_color_Attr, UI_background_color_Attr, UI_alignment_Attr,
    UI_auto_copy_Attr, UI_decorated_Attr, UI_mapped_Attr, UI_bold_shadow_Attr};
// clang-format on
static_assert(std::size(kApplAttrs) == 21);
const int kTrailActions[] = {UI_Drag_Action,      UI_DragEnter_Action,       UI_DragOver_Action,
                             UI_DragLeave_Action, UI_DragOverNothing_Action, UI_DragFinished_Action,
                             UI_Drop_Action,      UI_DropOverNothing_Action};

int super(DBHandle b, int operation, ui_arg_cursor* args) {
  return g_super_do_operation != nullptr ? g_super_do_operation(b, operation, args) : -1;
}

// Brings a new toolbar up to the state of a button that is already managed. Under an unmanaged
// button nothing happens yet: flyout_create_instance chooses the item later, and flyout_get_size
// creates and manages the toolbar.
void settle_child(DBHandle b, DBHandle tb) {
  if (!managed(b)) return;
  default_item(tb);
  if (!realized(tb)) _ui_krn_create_instance(tb);
  _ui_krn_manage_sub_tree(tb);
}

// Takes the name and class from the cursor and leaves the rest for the create call, which reads on
// from that point. The refusals return -1 before anything is created.
int add_component(DBHandle b, ui_arg_cursor* args) {
  const auto* name = static_cast<const char*>(args->next_ptr());
  const auto* klass = static_cast<const char*>(args->next_ptr());
  if (toolbar_of(b) != DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_USER, "FlyOutButton AddComponent: A child already exists");
    return -1;
  }
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_USER, "FlyOutButton AddComponent: New component name is NULL");
    return -1;
  }
  if (klass == nullptr) {
    _ui_msg_error(UI_MSG_USER, "FlyOutButton AddComponent: New component class is NULL");
    return -1;
  }
  const DBHandle tb = _ui_krn_vcreate_component(b, name, klass, 1, DB_HANDLE_ERROR, args);
  if (tb == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s - failed to create new %s instance under %s for %s",
                  "flyout_do_operation", klass, db_key_name(b), name);
    return -1;
  }
  settle_child(b, tb);
  return 0;
}

int copy_component(DBHandle b, ui_arg_cursor* args) {
  static const char* const who = "FlyOutButton CopyComponent";
  const auto* device = static_cast<const char*>(args->next_ptr());
  const auto* source_name = static_cast<const char*>(args->next_ptr());
  // The third and fourth arguments are not used, but they must be read past to reach the new name
  // in fifth place.
  args->next_int();
  args->next_ptr();
  const auto* name = static_cast<const char*>(args->next_ptr());
  if (toolbar_of(b) != DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_USER, "%s: A child already exists", who);
    return -1;
  }
  if (device == nullptr) {
    _ui_msg_error(UI_MSG_USER, "%s: Source device name is NULL", who);
    return -1;
  }
  if (source_name == nullptr) {
    _ui_msg_error(UI_MSG_USER, "%s: Source component name is NULL", who);
    return -1;
  }
  const DBHandle source = _ui_mgr_find_component(device, source_name);
  if (source == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_USER, "%s: Could not find component named <%s> in device <%s>", who, source_name,
                  device);
    return -1;
  }
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_USER, "%s: New component name is NULL", who);
    return -1;
  }
  const int class_id = _ui_krn_get_class_id(source);
  if (class_id == -1) {
    _ui_msg_error(UI_MSG_USER, "%s: Invalid source component type", who);
    return -1;
  }
  // A copy bypasses the creation by class name, so the source's class is checked here against what
  // a FlyOutButton may hold.
  if (_ui_krn_child_class_allowed(UI_FlyOutButton_Class, class_id) == 0) {
    _ui_msg_error(UI_MSG_USER, "%s: %s is not a valid component class", who, _ui_krn_get_type_name(source));
    return -1;
  }
  const DBHandle tb = _ui_krn_copy_instance(b, name, source);
  if (tb == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s - failed to create new %s instance under %s for %s",
                  "flyout_do_operation", _ui_krn_get_type_name(source), db_key_name(b), name);
    return -1;
  }
  settle_child(b, tb);
  return 0;
}

int delete_component(DBHandle b, ui_arg_cursor* args) {
  const auto* name = static_cast<const char*>(args->next_ptr());
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_USER, "%s: Component name is NULL", "FlyOutButton DeleteComponent");
    return -1;
  }
  if (_ui_krn_delete_component(b, name) != 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s - failed to destroy component instance of %s under %s",
                  "flyout_do_operation", name, db_key_name(b));
    return -1;
  }
  return 0;
}

// Creates the empty toolbar that open_popup fills later, and does nothing if the slot is taken.
// The arguments are attribute and value pairs closed by a 0; without a style they are decorated,
// 0, style aware, its value, 0. The copy is undecorated because flyout_draw_background supplies
// the frame behind it.
void make_popup_copy(DBHandle b) {
  if (popup_copy(b) != DB_HANDLE_ERROR) return;
  std::vector<intptr_t> words = {UI_decorated_Attr, 0};
  if (const char* style = text(b, UI_comp_style_Attr); style != nullptr && *style != 0)
    words.insert(words.end(), {UI_comp_style_Attr, reinterpret_cast<intptr_t>(style)});
  words.insert(words.end(), {UI_style_aware_Attr, get(b, UI_style_aware_Attr), 0});
  // The cursor points into the vector's storage, so words must not grow or go away before the
  // create call returns.
  ui_arg_cursor args(words.data());
  const DBHandle copy = _ui_krn_create_sub_component(b, ".FlyOutButtonPopupToolBar", UI_ToolBar_Class,
                                                     UI_NO_KEYCLASS, kPopupCopy, &args);
  if (copy != DB_HANDLE_ERROR) _ui_krn_create_instance(copy);
}

int flyout_init(DBHandle /*parent*/, DBHandle b, const char* /*name*/) {
  uigc_comp_load_style(b);
  // Starts the request with the initial sensitivity, read after the style is loaded. From then on
  // UI_sensitive_Attr can be recomputed without losing it.
  put(b, UI_menu_sensitive_Attr, get(b, UI_sensitive_Attr, 1));
  put(b, UI_decorated_Attr, 1);
  return 0;
}

int flyout_create_instance(DBHandle /*device*/, DBHandle b, const char* /*name*/) {
  default_item(toolbar_of(b));
  make_popup_copy(b);
  return 0;
}

// The button style decides which style parts are drawn and measured, so it is fixed once the
// button is managed. Returning -1 refuses the change.
int flyout_check_modify(DBHandle b, int attribute, const void* /*value*/, int /*count*/) {
  if (attribute == UI_button_style_Attr && managed(b)) {
    _ui_msg_error(UI_MSG_USER, "Cannot modify %s after managing FlyOutButton: %s", _ui_krn_attr_name(b, attribute),
                  path(b));
    return -1;
  }
  return 0;
}

int flyout_post_modify(DBHandle b, int attribute) {
  switch (attribute) {
    case UI_visible_Attr:
      if (get(b, UI_mapped_Attr) == 0 && managed(b)) _ui_krn_child_changed(b);
      return 0;
    case UI_mapped_Attr:
      if (get(b, UI_visible_Attr, 1) == 0 && managed(b)) _ui_krn_child_changed(b);
      return 0;
    case UI_highlight_Attr:
    case UI_bold_shadow_Attr: redraw(b); return 0;
    default: return 0;
  }
}

int flyout_dependent(DBHandle b, int attribute) { return realized(b) ? fly_modify(b, attribute) : 0; }

int flyout_modify(DBHandle b, int attribute, const void* value, int count) {
  // The request is stored first because sensitivity reads it back. Setting 1 while the toolbar is
  // insensitive stores 1 but passes 0 on; when the toolbar recovers, flyout_child_sensitivity
  // brings the 1 into force.
  if (attribute == UI_sensitive_Attr) {
    put(b, UI_menu_sensitive_Attr, value != nullptr ? 1 : 0);
    const intptr_t s = sensitivity(b);
    return _ui_genclass_modify(b, attribute, reinterpret_cast<const void*>(s), count, flyout_check_modify,
                               nullptr, flyout_post_modify, flyout_dependent);
  }
  // The value given is ignored and the attribute stays 1, yet the caller is told it succeeded.
  if (attribute == UI_decorated_Attr) {
    put(b, UI_decorated_Attr, 1);
    return 0;
  }
  if (attribute == UI_display_flags_Attr) {
    // Bit 7 is kept and the low seven bits are normalized: 1 becomes 0 and 6 becomes 5. So 0x81 is
    // stored as 0x80 and 0x86 as 0x85. The button repaints only if the stored value differs.
    int v = static_cast<int>(reinterpret_cast<intptr_t>(value)) & 255;
    const int kind = v & 0x7F;
    if (kind == 1) v &= 0x80;
    if (kind == 6) v = (v & 0x80) | 5;
    if (v != (get(b, UI_display_flags_Attr) & 255)) {
      put(b, UI_display_flags_Attr, v);
      redraw(b);
    }
    return 0;
  }
  return _ui_genclass_modify(b, attribute, value, count, flyout_check_modify, nullptr, flyout_post_modify,
                             flyout_dependent);
}

// The counterpart of place: adds the arrow's width to the toolbar's size and minimum, so a toolbar
// of 87 by 22 with a 13 wide arrow makes a button of 100 by 22. In a menu nothing is added. size
// must be valid, while the minimum may be null and is written through despite its const type.
int flyout_get_size(DBHandle b, int* size, const void* minimum_out) {
  auto* minimum = static_cast<int*>(const_cast<void*>(minimum_out));
  const DBHandle tb = toolbar_of(b);
  size[0] = size[1] = 0;
  int mn[2] = {0, 0};
  if (tb != DB_HANDLE_ERROR) {
    // An unmanaged toolbar is created and managed first, because the size is read from its
    // attributes.
    if (!managed(tb)) {
      if (!realized(tb)) _ui_krn_create_instance(tb);
      _ui_krn_manage_sub_tree(tb);
    }
    size[0] = get(tb, UI_width_Attr);
    size[1] = get(tb, UI_height_Attr);
    mn[0] = get(tb, UI_min_width_Attr);
    mn[1] = get(tb, UI_min_height_Attr);
    if (!in_menu(b)) {
      size[0] += arrow_width(b);
      mn[0] += arrow_width(b);
    }
  }
  if (minimum != nullptr) {
    minimum[0] = mn[0];
    minimum[1] = mn[1];
  }
  // Asking for the size also brings the sensitivity up to date, which covers toolbar changes that
  // arrived without a notice.
  const int s = sensitivity(b);
  if (s != get(b, UI_sensitive_Attr, 1)) {
    put(b, UI_sensitive_Attr, s);
    if (realized(b)) fly_modify(b, UI_sensitive_Attr);
  }
  return 0;
}

// Changes in the popup copy are ignored, since the real toolbar alone decides. An unchanged result
// ends the call early, and the new value is stored before others are notified so that they read
// the right one.
int flyout_child_sensitivity(DBHandle b, DBHandle child) {
  if (!live(child) || child == popup_copy(b)) return 0;
  const int s = sensitivity(b);
  if (s == get(b, UI_sensitive_Attr, 1)) return 0;
  put(b, UI_sensitive_Attr, s);
  _ui_krn_notify_sensitivity(b);
  if (realized(b)) fly_modify(b, UI_sensitive_Attr);
  return 0;
}

int flyout_child_resized(DBHandle b, DBHandle child) {
  if (!live(child) || child == popup_copy(b)) return 0;
  const DBHandle tb = toolbar_of(b);
  // If the shown item has gone, its name is emptied before default_item runs, because default_item
  // leaves any non-empty name alone. This comes before measuring, as the toolbar's shown item can
  // affect its size.
  if (tb != DB_HANDLE_ERROR && shown_item(tb) == DB_HANDLE_ERROR) {
    put(tb, UI_item_visible_Attr, reinterpret_cast<intptr_t>(""));
    default_item(tb);
  }
  int size[2], mn[2];
  flyout_get_size(b, size, mn);
  _ui_set_component_size(b, size[0], size[1]);
  _ui_set_min_size(b, mn[0], mn[1]);
  return _ui_krn_child_changed(b);
}

// Creates the window on demand, then gives the arrow and toolbar their shares. In a menu the
// toolbar gets the full rectangle and the arrow an empty one.
int flyout_resize(DBHandle b) {
  if (!realized(b)) fly_create(b);
  const int x = get(b, UI_x_Attr), y = get(b, UI_y_Attr), w = get(b, UI_width_Attr), h = get(b, UI_height_Attr);
  int tr[4] = {0, 0, w, h}, ar[4] = {0, 0, 0, 0};
  if (!in_menu(b)) place(b, w, h, tr, ar, nullptr);
  if (realized(b)) fly_geometry(b, x, y, w, h, ar);
  if (const DBHandle tb = toolbar_of(b); tb != DB_HANDLE_ERROR) _ui_krn_resize(tb, tr[0], tr[1], tr[2], tr[3]);
  return 0;
}

// Gives a child the window it needs, creating it early if necessary. Geometry is set only when
// width and height are above 0. The return value is 0 even when creation failed, so callers have
// to look at out, which is then DB_HANDLE_ERROR.
int flyout_get_nursery(DBHandle b, DBHandle child, DBHandle* out) {
  if (!realized(b) && fly_create(b) == 0) {
    const int w = get(b, UI_width_Attr), h = get(b, UI_height_Attr);
    if (w > 0 && h > 0) {
      int ar[4] = {0, 0, 0, 0};
      if (!in_menu(b)) place(b, w, h, nullptr, ar, nullptr);
      fly_geometry(b, get(b, UI_x_Attr), get(b, UI_y_Attr), w, h, ar);
    }
  }
  *out = realized(b) ? b : DB_HANDLE_ERROR;
  (void)child;
  return 0;
}

// The view or window that had the focus may already be gone with the
// rest of the dialog: it does not get the focus back.
void forget_focus(DBHandle b) { _ui_attr_modify_value(b, UI_container_Attr, static_cast<void*>(nullptr)); }

// The order matters: close_popup hides the window and releases the grab only while the button is
// still realized, and the children are unrealized before the window that holds them.
int flyout_unrealize(DBHandle b) {
  if (!realized(b)) return 0;
  forget_focus(b);
  close_popup(b);
  DBHandle* list = nullptr;
  const int n = _ui_krn_build_complete_child_list(b, 1, &list);
  for (int i = 0; i < n; ++i) _ui_krn_unrealize(list[i]);
  _ui_krn_free_list(&list);
  return fly_destroy(b);
}

int flyout_destroy(DBHandle b) {
  // An unrealized button has no window to take down, but the generic destroy below runs in both
  // cases.
  if (realized(b)) {
    forget_focus(b);
    close_popup(b);
    fly_destroy(b);
  }
  return _ui_genclass_destroy(b);
}

int flyout_draw_background(DBHandle b, DBHandle asking, const int* rect, void* excluded, const int* origin,
                           void* gc) {
  const DBHandle copy = popup_copy(b);
  // The second test is needed because asking could itself be DB_HANDLE_ERROR, which would equal a
  // missing copy. Requests not made by the popup copy go to the inherited method, cast back to the
  // signature this function has.
  if (asking != copy || copy == DB_HANDLE_ERROR) {
    return g_super_flyout_background != nullptr
               ? reinterpret_cast<int (*)(DBHandle, DBHandle, const int*, void*, const int*, void*)>(
                     reinterpret_cast<void (*)()>(g_super_flyout_background))(b, asking, rect, excluded, origin, gc)
               : 0;
  }
  return draw_popup_frame_behind(b, rect, excluded, origin, gc);
}

int flyout_add_component(DBHandle b, int /*operation*/, ui_arg_cursor* args) {
  return add_component(b, args);
}

int flyout_delete_component(DBHandle b, int /*operation*/, ui_arg_cursor* args) {
  return delete_component(b, args);
}

int flyout_copy_component(DBHandle b, int /*operation*/, ui_arg_cursor* args) {
  return copy_component(b, args);
}

int flyout_menu_popup(DBHandle b, int /*operation*/, ui_arg_cursor* /*args*/) {
  // A tutorial shows the pointer going onto the arrow first.
  if (_ui_trail_tutorial_mode() != 0) {
    // The pointer is sent to the middle of the arrow: for an arrow at {87, 0, 13, 22} that is 93,
    // 11, with the halves rounded down.
    int arrow[4] = {};
    place(b, get(b, UI_width_Attr, 0), get(b, UI_height_Attr, 0), nullptr, arrow, nullptr);
    _ui_krn_class_do_operation(b, UI_move_cursor_Op, arrow[0] + arrow[2] / 2, arrow[1] + arrow[3] / 2, 1);
  }
  return popup(b, 1, false);
}

// Inside a menu the toolbar's items belong to that menu, so the close goes on to the toolbar and
// not to a popup.
int flyout_menu_close(DBHandle b, int operation, ui_arg_cursor* /*args*/) {
  if (!in_menu(b)) return popup(b, 0, false);
  return toolbar_of(b) != DB_HANDLE_ERROR ? _ui_krn_class_do_operation(toolbar_of(b), operation) : 0;
}

int flyout_menu_navigation(DBHandle b, int operation, ui_arg_cursor* args) {
  const DBHandle tb = toolbar_of(b);
  if (tb == DB_HANDLE_ERROR) return super(b, operation, args);
  // With auto copy, activating an item also makes it the one shown, and this happens before the
  // toolbar runs the operation. Dead or insensitive items leave the shown one as it is.
  if (operation == UI_activate_item_Op && get(b, UI_auto_copy_Attr, 1) != 0) {
    const auto hot = static_cast<DBHandle>(get(tb, UI_last_entered_item_id_Attr, kNoKey));
    if (live(hot) && get(hot, UI_sensitive_Attr, 1) != 0)
      _ui_krn_class_modify(tb, UI_item_visible_Attr, db_key_name(hot), 0);
  }
  // item_op_words tells how many arguments the operation carries, and it must not exceed the five
  // places here. Unused places stay 0: with two arguments the toolbar gets those two and three
  // zeros.
  intptr_t w[5] = {};
  const int n = item_op_words(operation);
  for (int i = 0; i < n; ++i) w[i] = reinterpret_cast<intptr_t>(args->next_ptr());
  return _ui_krn_class_do_operation(tb, operation, w[0], w[1], w[2], w[3], w[4]);
}

int flyout_drag_hover(DBHandle b, int /*operation*/, ui_arg_cursor* /*args*/) {
  if (const DBHandle tb = toolbar_of(b); tb != DB_HANDLE_ERROR) _ui_krn_dismiss_menus_above(b, tb);
  return 0;
}

int flyout_redraw(DBHandle b, int /*operation*/, ui_arg_cursor* /*args*/) {
  redraw(b);
  return 0;
}

// The argument follows the rules of popup, so -1 toggles.
int flyout_show_popup(DBHandle b, int /*operation*/, ui_arg_cursor* args) {
  return popup(b, args->next_int(), false);
}

int flyout_popup_allowed(DBHandle b, int /*operation*/, ui_arg_cursor* args) {
  auto* allowed = static_cast<int*>(args->next_ptr());
  if (allowed != nullptr) *allowed = popup_open(b) ? 0 : 1;
  return 0;
}

int flyout_show_item(DBHandle b, int /*operation*/, ui_arg_cursor* args) {
  const auto item = static_cast<DBHandle>(reinterpret_cast<intptr_t>(args->next_ptr()));
  return _ui_krn_dismiss_menus_above(b, item);
}

// A drop on the child toolbar is credited to the button itself. For any other child the result
// keeps what the caller put there.
int flyout_drop_target(DBHandle b, int /*operation*/, ui_arg_cursor* args) {
  const auto child = static_cast<DBHandle>(reinterpret_cast<intptr_t>(args->next_ptr()));
  auto* result = static_cast<DBHandle*>(args->next_ptr());
  if (child == toolbar_of(b) && result != nullptr) *result = b;
  return 0;
}

// The first argument is read past to reach the result pointer. With the popup open the parent
// decides, asked on behalf of the button; otherwise the button is the source.
int flyout_drag_source(DBHandle b, int /*operation*/, ui_arg_cursor* args) {
  args->next_ptr();
  auto* result = static_cast<DBHandle*>(args->next_ptr());
  if (popup_open(b)) return _ui_krn_class_do_operation(_ui_krn_get_parent(b), UI_drag_source_Op, b, result);
  if (result != nullptr) *result = b;
  return 0;
}

// While the popup is open, a question about the child toolbar is redirected to the copy, which is
// what the user sees.
int flyout_shown_component(DBHandle b, int /*operation*/, ui_arg_cursor* args) {
  auto* inout = static_cast<DBHandle*>(args->next_ptr());
  if (inout != nullptr && *inout == toolbar_of(b) && popup_open(b) && popup_copy(b) != DB_HANDLE_ERROR)
    *inout = popup_copy(b);
  return 0;
}

int flyout_is_appl_attr(DBHandle b, int operation, ui_arg_cursor* args) {
  // Reads through a copy of the cursor, so super still finds the arguments from the start.
  ui_arg_cursor copy(*args);
  const int attribute = copy.next_int();
  auto* answer = static_cast<int*>(copy.next_ptr());
  if (attribute == UI_selected_image_Attr || attribute == UI_unselected_image_Attr) {
    if (answer != nullptr) *answer = 0;
    return 0;
  }
  return super(b, operation, args);
}

// clang-format off
#define UI_FLYOUT_OPERATIONS(X) \
  X(UI_add_component_Op, flyout_add_component) \
  X(UI_delete_component_Op, flyout_delete_component) \
  X(UI_copy_component_Op, flyout_copy_component) \
  X(UI_menu_popup_Op, flyout_menu_popup) \
  X(UI_menu_close_Op, flyout_menu_close) \
  X(UI_take_focus_on_action_Op, super)
// The five navigation operations share one handler that tells them apart by number, and both
// attribute queries share flyout_is_appl_attr.
#define UI_FLYOUT_UNLISTED_OPERATIONS(X) \
  X(UI_select_item_Op, flyout_menu_navigation) \
  X(UI_activate_item_Op, flyout_menu_navigation) \
  X(UI_key_press_Op, flyout_menu_navigation) \
  X(UI_pointer_motion_Op, flyout_menu_navigation) \
  X(UI_find_mnemonic_Op, flyout_menu_navigation) \
  X(UI_drag_hover_Op, flyout_drag_hover) \
  X(UI_redraw_Op, flyout_redraw) \
  X(UI_flyout_show_popup_Op, flyout_show_popup) \
  X(UI_popup_allowed_Op, flyout_popup_allowed) \
  X(UI_show_item_Op, flyout_show_item) \
  X(UI_drop_target_Op, flyout_drop_target) \
  X(UI_drag_source_Op, flyout_drag_source) \
  X(UI_shown_component_Op, flyout_shown_component) \
  X(UI_is_appl_attr_Op, flyout_is_appl_attr) \
  X(UI_is_resource_attr_Op, flyout_is_appl_attr)
// clang-format on

UI_OP_TABLE_DEFINE(kFlyOutOps, UI_FLYOUT_OPERATIONS, UI_FLYOUT_UNLISTED_OPERATIONS)

int flyout_do_operation(DBHandle b, int operation, ui_arg_cursor* args) {
  return _ui_krn_op_table_run(kFlyOutOps_rows, super, b, operation, args);
}

}  // namespace

int _ui_flyout_get_methods(DBHandle class_key, ui_class_part_a* /*a*/, ui_class_part_b* b,
                           ui_instance_methods* m) {
  if (_ui_krn_register_component_attr(class_key, kPrivate) != 0) return -1;
  if (_ui_create_genclass_attrs(class_key, kDefaults) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to create class record", "_ui_flyout_get_methods");
    return -1;
  }
  if (_ui_krn_add_appl_attrs(class_key, kApplAttrs, static_cast<int>(std::size(kApplAttrs))) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to set application attributes", "_ui_flyout_get_methods");
    return -1;
  }
  _ui_krn_add_action_attrs(class_key, kFlyOutOps_listed, static_cast<int>(std::size(kFlyOutOps_listed)));
  if (_ui_krn_set_trail_actions(class_key, kTrailActions, static_cast<int>(std::size(kTrailActions))) != 0)
    return -1;
  // The inherited pointers must be saved before the table is overwritten; otherwise super would
  // call flyout_do_operation and recurse without end. The failure returns above all come before
  // this point, so a failed registration leaves the method table unchanged.
  g_super_do_operation = m->do_operation;
  g_super_flyout_background = m->parent_draw_background;
  b->init_instance = flyout_init;
  b->create_instance = flyout_create_instance;
  m->modify = flyout_modify;
  m->do_operation = flyout_do_operation;
  m->destroy = flyout_destroy;
  m->resize = flyout_resize;
  m->get_size = flyout_get_size;
  m->get_nursery = flyout_get_nursery;
  m->child_enable_changed = flyout_child_sensitivity;
  m->child_resized = flyout_child_resized;
  m->unrealize = flyout_unrealize;
  m->parent_draw_background =
      reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(flyout_draw_background));
  return 0;
}
