// The MenuPane as the kernel sees it: its class record, its attributes,
// its refused and reacting modifications and the operations it serves.
#include "uimenus/menupane.h"

#include <algorithm>
#include <iterator>

#include "menupane_internal.h"
#include "uicomponents/comp_window.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/superclass.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/event_loop.h"
#include "uikernel/genclass.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/operations.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/user_class.h"
#include "uiplatform/cursors.h"
#include "uiplatform/focus.h"
#include "uiplatform/graphics.h"
#include "uiplatform/services.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/genclass_upcalls.h"
#include "uiresources/trail.h"

namespace menus {

// Returns a copy of an integer list attribute, so a caller may modify the attribute while still
// using the result. A missing attribute, a failed retrieve and an empty list all come back as an
// empty vector.
std::vector<int> ints(DBHandle c, int attribute) {
  if (!has(c, attribute)) return {};
  const int* data = nullptr;
  const int n = _ui_attr_retrieve(c, attribute, static_cast<void*>(&data));
  if (n <= 0 || data == nullptr) return {};
  return std::vector<int>(data, data + n);
}
// An empty vector is passed on with a count of 0; set_position uses that to drop the excluded
// rectangle.
int put_ints(DBHandle c, int attribute, const std::vector<int>& values) {
  return _ui_attr_modify(c, attribute, values.data(), static_cast<int>(values.size()));
}

// Returns the menu's own block of four integers, not a copy, or null when there is none.
// menu_destroy frees it, so callers must not.
int* chosen_rect(DBHandle menu) {
  return has(menu, UI_rectangle_Attr)
             ? static_cast<int*>(_ui_attr_retrieve_ptr(menu, UI_rectangle_Attr))
             : nullptr;
}

// Allocates the block the first time and reuses it afterwards, so calling it again does not
// replace a pointer already handed out.
void reset_chosen_rect(DBHandle menu) {
  int* block = chosen_rect(menu);
  if (block == nullptr) {
    block = static_cast<int*>(getmem(4 * sizeof(int)));
    if (block == nullptr ||
        _ui_attr_modify_value(menu, UI_rectangle_Attr, static_cast<void*>(block)) != 0)
      return;
  }
  // -32768 stands for no position, the same mark that screen_rect and the rectangle operation test
  // for.
  block[0] = block[1] = -32768;
  block[2] = block[3] = 0;
}

std::vector<DBHandle> children_of(DBHandle menu) {
  DBHandle* list = nullptr;
  const int n = _ui_krn_build_complete_child_list(menu, 0, &list);
  // A null list or a count of 0 or less gives an empty range. The children are copied so that the
  // kernel's list can be freed at once and callers can loop while changing them.
  std::vector<DBHandle> out(list, list + (list != nullptr && n > 0 ? n : 0));
  _ui_krn_free_list(&list);
  return out;
}

// True when the menu sits inside a dialog or layout instead of popping up. Many callers pass the
// negated result as the popup argument of menu_resize or use it to skip focus and key handling. A
// missing or invalid parent makes it false, so such a menu is treated as a popup.
bool is_embedded(DBHandle menu) {
  const auto parent =
      static_cast<DBHandle>(get(menu, UI_parent_Attr, static_cast<int>(DB_HANDLE_ERROR)));
  if (parent == DB_HANDLE_ERROR || db_key_is_valid(parent) == 0) return false;
  const int cls = _ui_krn_get_class_id(parent);
  return cls == UI_Dialog_Class || cls == UI_Layout_Class || cls == UI_ScrolledLayout_Class;
}

// An item of a private class counts as hidden whatever its attribute says; any other item without
// the attribute counts as visible.
int item_visible(DBHandle item) {
  if (_ui_krn_is_private_class(item) == 1) return 0;
  return get(item, UI_visible_Attr, 1);
}

int part(const char* name) { return _ui_style_part_by_name(name); }

int add_class_records(DBHandle class_key, const char* fn, const ui_class_attr_name* names,
                      const ui_attr_default* defaults, const int* appl_attrs, int appl_count) {
  // The names are registered ahead of the defaults, which give values to these same private
  // attributes. A failure here stops before the defaults are added.
  if (_ui_krn_register_component_attr(class_key, names) != 0) return -1;
  return comp::add_class_records(class_key, fn, defaults, appl_attrs, appl_count);
}

// Margins of the menu's frame, all zero for an undecorated menu. They are zeroed again when the
// style call fails, so that nothing it may have written reaches the caller.
void frame_margins(DBHandle menu, int* margins) {
  margins[0] = margins[1] = margins[2] = margins[3] = 0;
  if (get(menu, UI_decorated_Attr) == 0) return;
  if (_ui_style_get_margins(get(menu, UI_style_id_Attr), part("Menu"), margins) != 0) {
    margins[0] = margins[1] = margins[2] = margins[3] = 0;
  }
}

}  // namespace menus

using namespace menus;

namespace {

// The font size default in kDefaults is the address of this value, not the value itself, so it has
// to live as long as the program.
const double kZeroSize = 0.0;
constexpr intptr_t kNoKey = static_cast<intptr_t>(DB_HANDLE_ERROR);
// Shift with the F10 key id: the menu's keyboard popup.
constexpr int kShiftF10 = 0x1000000 | 24 << 16;

// The inherited methods are kept here when the class is set up, and are null until then. Calls
// through them test for null and return -1.
int (*g_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;
using trail_reader = int (*)(DBHandle, int, const WCHAR**);
trail_reader g_super_read_trail = nullptr;

using trail_writer = int (*)(DBHandle, int);
trail_writer g_super_write_trail = nullptr;

// PopupOver records the component the menu came up over.
int menu_write_trail_data(DBHandle menu, int action) {
  if (action == kActPopupOver) return _ui_trail_write_popup_over(menu, action);
  return g_super_write_trail != nullptr ? g_super_write_trail(menu, action) : -1;
}

// Three actions have readers of their own; all others, including the rest of kTrailActions, go to
// the inherited reader. The cursor is passed on untouched, so whichever reader is chosen starts at
// the same place.
int menu_read_trail_data(DBHandle menu, int action, const WCHAR** cursor) {
  switch (action) {
    case kActClose: return _ui_trail_read_menu_close(menu, action, cursor);
    case kActOpen: return _ui_trl_get_open(menu, action, cursor);
    case kActPopupOver: return _ui_trl_get_popup_over_component(menu, action, cursor);
    default: return g_super_read_trail != nullptr ? g_super_read_trail(menu, action, cursor) : -1;
  }
}

// The list is ended by the UI_ATTR_LIST_END entry, so new names must go in before it.
const ui_class_attr_name kPrivate[] = {{kMenuAnimated, "_MenuAnimated"},
                                       {kMenuAllowReplay, "_MenuAllowReplay"},
                                       {kMenuCommandRevnum, "_MenuCommandRevnum"},
                                       {kMenuPosition, "_MenuPosition"},
                                       {kMenuExcludeRect, "_MenuExcludeRect"},
                                       {kMenuGalleryGrab, "_MenuGalleryGrab"},
                                       {kMenuSavedGrab, "_MenuSavedGrab"},
                                       {kMenuFocus, "_MenuFocus"},
                                       {kMenuFocusParent, "_MenuFocusParent"},
                                       {kReuse, "Reuse"},
                                       {kItemHeight, "_ItemHeight"},
                                       {kMenuManaged, "_MenuManaged"},
                                       {UI_ATTR_LIST_END, nullptr}};

// clang-format off
const ui_attr_default kDefaults[] = {
    ui_inherit_defaults(_ui_superclass_defaults),
    {UI_visible_in_menubar_Attr, 1}, {UI_foreground_color_Attr, 25}, {UI_background_color_Attr, 24},
    {UI_menu_activate_comp_Attr, 0}, {UI_redraw_Attr, 1}, {UI_help_text_Attr, 0},
    {UI_rich_text_Attr, 0}, {UI_label_Attr, 0}, {UI_bitmap_Attr, 0},
    {UI_button_alignment_Attr, 551}, {UI_symbol_names_Attr, 0}, {UI_symbol_images_Attr, 0},
    {UI_token_start_Attr, 60}, {UI_token_end_Attr, 62}, {UI_cursor_Attr, 0}, {UI_wrap_Attr, 0},
    {UI_decorated_Attr, 1}, {UI_use_cmd_revnum_Attr, 1}, {UI_popup_cb_regardless_Attr, 0},
    {UI_accelerator_Attr, 0}, {UI_accelerator_code_Attr, kShiftF10},
    {UI_scroll_bars_when_needed_Attr, 0}, {UI_visible_rows_Attr, 8}, {UI_allow_mouse_wheel_Attr, 0},
    {UI_ideal_width_Attr, -1}, {UI_ideal_height_Attr, -1}, {UI_drop_shadow_Attr, 1},
    {UI_closing_Attr, 1}, {UI_gallery_event_handling_Attr, 0}, {UI_replay_dismiss_event_Attr, 0},
    {UI_auto_focus_Attr, 1}, {UI_dialog_style_Attr, 3}, {UI_focus_follows_pointer_Attr, 0},
    {UI_cmd_update_on_open_Attr, 1}, {UI_cmd_update_mode_Attr, 0}, {UI_menu_selection_Attr, -1},
    {UI_parent_Attr, kNoKey}, {UI_popup_ancestor_Attr, kNoKey}, {UI_last_parent_Attr, kNoKey},
    {UI_shown_Attr, 1}, {UI_menu_sensitive_Attr, 1}, {UI_highlight_Attr, 0}, {UI_resizing_Attr, 0},
    {UI_rectangle_Attr, 0}, {UI_command_revnum_Attr, -1}, {UI_visible_lines_Attr, 1},
    {UI_vert_scroll_Attr, -1}, {UI_list_item_height_Attr, 0}, {UI_vert_scroll_width_Attr, 0},
    {UI_max_width_Attr, 0}, {UI_max_height_Attr, 0}, {UI_menu_pos_Attr, 0}, {UI_changed_Attr, 0},
    {UI_managed_Attr, 0}, {UI_mnemonic_table_Attr, 0}, {UI_overlay_plane_Attr, 1},
    {UI_attach_left_Attr, 0}, {UI_attach_right_Attr, 0}, {UI_attach_top_Attr, 0},
    {UI_attach_bottom_Attr, 0}, {UI_naked_window_Attr, 0}, {UI_font_class_Attr, 1},
    {UI_font_Attr, kNoKey}, {UI_font_name_Attr, 0}, {UI_font_style_Attr, 0},
    {UI_font_size_Attr, reinterpret_cast<intptr_t>(&kZeroSize)}, {kMenuAnimated, 1},
    {kMenuAllowReplay, 0}, {kMenuCommandRevnum, -1}, {kMenuPosition, 0}, {kMenuExcludeRect, 0},
    {kMenuGalleryGrab, 0}, {kMenuSavedGrab, 0}, {kMenuFocus, 0}, {kMenuFocusParent, 0}, {kReuse, 0},
    {kItemHeight, 0}, {kMenuManaged, 0}, {UI_ATTR_LIST_END, 0},
};
// The size of this list is pinned by the assertion below it: adding or removing an attribute fails
// to build until the count there is changed too.
const int kApplAttrs[] = {
    UI_visible_Attr, UI_visible_in_menubar_Attr, UI_comp_style_Attr, UI_style_aware_Attr,
    UI_foreground_color_Attr, UI_background_color_Attr, UI_menu_activate_comp_Attr, UI_redraw_Attr,
    UI_modal_overide_Attr, UI_user_data_Attr, UI_help_text_Attr, UI_rich_text_Attr, UI_label_Attr,
    UI_bitmap_Attr, UI_button_alignment_Attr, UI_symbol_names_Attr, UI_symbol_images_Attr,
    UI_token_start_Attr, UI_token_end_Attr, UI_cursor_Attr, UI_valid_drop_site_Attr,
    UI_valid_drop_types_Attr, UI_wrap_Attr, UI_decorated_Attr, UI_mapped_Attr,
    UI_use_cmd_revnum_Attr, UI_popup_cb_regardless_Attr, UI_accelerator_Attr,
    UI_accelerator_code_Attr, UI_scroll_bars_when_needed_Attr, UI_visible_rows_Attr,
    UI_allow_mouse_wheel_Attr, UI_ideal_width_Attr, UI_ideal_height_Attr, UI_drop_shadow_Attr,
    UI_closing_Attr, UI_gallery_event_handling_Attr, UI_replay_dismiss_event_Attr,
    UI_auto_focus_Attr, UI_dialog_style_Attr, UI_focus_follows_pointer_Attr,
    UI_cmd_update_on_open_Attr, UI_cmd_update_mode_Attr};
// clang-format on
static_assert(std::size(kApplAttrs) == 43);
const int kTrailActions[] = {kActOpen,      kActClose,    kActExit,      kActPopupOver,
                             kActDragEnter, kActDragOver, kActDragLeave, kActDrop};

int super(DBHandle menu, int operation, ui_arg_cursor* args) {
  return g_super_do_operation != nullptr ? g_super_do_operation(menu, operation, args) : -1;
}

// ---- Methods
// --------------------------------------------------------------------------------------

int menu_init(DBHandle /*parent*/, DBHandle menu, const char* /*name*/) {
  uigc_comp_load_style(menu);
  put(menu, UI_overlay_plane_Attr, _ui_use_modern_popups());
  // The menu is its own popup ancestor. menu_call_accelerator relies on this when it compares a
  // component's ancestor with the menu.
  put(menu, UI_popup_ancestor_Attr, static_cast<intptr_t>(menu));
  put_ints(menu, UI_menu_pos_Attr, std::vector<int>(6, 0));
  return 0;
}

// Each menu starts with a block that holds no position; the attribute's default is null.
int menu_create_instance(DBHandle /*device*/, DBHandle menu, const char* /*name*/) {
  reset_chosen_rect(menu);
  return 0;
}

// Returns -1 with an error message for attributes that may not be changed, and 0 for the rest.
// menu_modify calls it first, so a refused change writes nothing. The overlay plane may be changed
// until the menu is managed.
int menu_validate(DBHandle menu, int attribute, const void* /*value*/, int /*count*/) {
  switch (attribute) {
    case UI_attach_left_Attr:
    case UI_attach_right_Attr:
    case UI_attach_top_Attr:
    case UI_attach_bottom_Attr:
    case UI_accelerator_Attr:
      _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify %s of a MenuPane",
                    _ui_krn_attr_name(menu, attribute));
      return -1;
    case UI_overlay_plane_Attr:
      if (get(menu, UI_managed_Attr) == 0) return 0;
      _ui_msg_error(UI_MSG_APPLICATION,
                    "Cannot modify %s for MenuPane: %s once it has been managed",
                    _ui_krn_attr_name(menu, attribute), path(menu));
      return -1;
    default: return 0;
  }
}

// Work is done only when redraw goes from zero to nonzero. Setting it to 0, or to 1 when it is
// already 1, just stores the value.
int menu_modify_redraw(DBHandle menu, int value) {
  const int old = get(menu, UI_redraw_Attr);
  put(menu, UI_redraw_Attr, value);
  if (old != 0 || value == 0) return 0;
  // The initial sizes are cleared to -1 before the menu is managed or evaluated again.
  put(menu, UI_init_width_Attr, -1);
  put(menu, UI_init_height_Attr, -1);
  if (is_embedded(menu)) {
    // An embedded menu is managed again at once if it is realized, and a failure there is returned
    // as -1. One that is not realized yet returns 0 without any further work.
    return _ui_krn_is_realized(menu) == 1 && _ui_krn_manage(menu) != 1 ? -1 : 0;
  }
  // Put back to its default of -1 before the sensitivity is worked out again, as
  // menu_child_resized does too.
  put(menu, UI_command_revnum_Attr, -1);
  menu_reevaluate_sensitive(menu);
  return 0;
}

// Refused attributes stop here, redraw and parent take paths of their own, and everything else
// goes to the general class code. For those two, value is not an address to read from: the integer
// or key is carried in the pointer itself.
int menu_modify(DBHandle menu, int attribute, const void* value, int count) {
  if (menu_validate(menu, attribute, value, count) != 0) return -1;
  if (attribute == UI_redraw_Attr)
    return menu_modify_redraw(menu, static_cast<int>(reinterpret_cast<intptr_t>(value)));
  if (attribute == UI_parent_Attr)
    return menu_modify_parent(menu, static_cast<DBHandle>(reinterpret_cast<intptr_t>(value)));
  return _ui_genclass_modify(menu, attribute, value, count, nullptr, nullptr, nullptr, nullptr);
}

int menu_inquire(DBHandle menu, int attribute, void* out, int* count) {
  // Sensitivity is refreshed just before it is read, so the caller gets a current answer; if that
  // fails, so does the inquiry.
  if (attribute == UI_menu_sensitive_Attr && menu_set_sensitive(menu) != 0) return -1;
  if (_ui_genclass_inquire(menu, attribute, out, count) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire attribute: %s, of component: %s",
                  "menu_inquire", _ui_krn_attr_name(menu, attribute), path(menu));
    return -1;
  }
  return 0;
}

int menu_get_size(DBHandle menu, int* size, const void* /*preferred*/) {
  return menu_get_component_size(menu, size, nullptr, true, true);
}

int menu_resize_method(DBHandle menu) {
  // A cascade posts its menu by resizing it: a popup of the open-menu stack.
  return menu_resize(menu, get(menu, UI_x_Attr), get(menu, UI_y_Attr), get(menu, UI_width_Attr),
                     get(menu, UI_height_Attr), !is_embedded(menu));
}

// Only a Layout child of a managed menu changes the menu's size right away. In all other cases the
// revision is reset and the sensitivity evaluated again, with no resize from here.
int menu_child_resized(DBHandle menu, DBHandle child) {
  if (get(menu, UI_managed_Attr) != 0 && _ui_krn_get_class_id(child) == UI_Layout_Class) {
    int size[2] = {};
    if (menu_get_component_size(menu, size, nullptr, false, false) != 0) return -1;
    // The new size is recorded first. The direct menu_resize follows only when the resized
    // attribute is set.
    _ui_set_component_size(menu, size[0], size[1]);
    if (get(menu, UI_resized_Attr) != 0)
      return menu_resize(menu, get(menu, UI_x_Attr), get(menu, UI_y_Attr), size[0], size[1],
                         !is_embedded(menu));
    return 0;
  }
  put(menu, UI_command_revnum_Attr, -1);
  menu_reevaluate_sensitive(menu);
  return 0;
}

// The order matters: parts and platform window go while the attributes can still be read, and the
// general destroy comes last. The platform part is torn down only if the menu was realized.
int menu_destroy(DBHandle menu) {
  put(menu, UI_mnemonic_table_Attr, 0);
  put(menu, UI_command_revnum_Attr, -1);
  menu_destroy_parts(menu);
  if (_ui_krn_is_realized(menu) == 1) platform_destroy(menu);
  if (int* block = chosen_rect(menu); block != nullptr) {
    freemem(block);
    // Cleared right after the block is freed, so that a later chosen_rect returns null instead of
    // a dangling pointer.
    _ui_attr_modify_value(menu, UI_rectangle_Attr, static_cast<void*>(nullptr));
  }
  return _ui_genclass_destroy(menu);
}

int menu_unrealize(DBHandle menu) {
  if (_ui_krn_is_realized(menu) == 1) {
    // The children are unrealized before the menu's window is destroyed, because their windows
    // live inside it. children_of gave a copy, so the loop does not depend on the kernel's list.
    for (DBHandle child : children_of(menu)) _ui_krn_unrealize(child);
    platform_destroy(menu);
  }
  // Done for an unrealized menu as well.
  put(menu, UI_command_revnum_Attr, -1);
  return 0;
}

// An open popup holds the pointer and the keyboard: its keys pass the
// input gate of a dialog that takes no input, as its pointer does through
// its capture.
int menu_allow_event(DBHandle menu, const void* event) {
  const auto* m = static_cast<const MSG*>(event);
  // Only messages from WM_KEYFIRST to WM_KEYLAST, both included, can be let through; a null event
  // or a mouse message such as WM_MOUSEMOVE returns 0.
  if (m == nullptr || m->message < WM_KEYFIRST || m->message > WM_KEYLAST) return 0;
  return get(menu, UI_managed_Attr) != 0 && !is_embedded(menu) ? 1 : 0;
}

int (*g_super_call_accelerator)(DBHandle, DBHandle, int) = nullptr;

// A key offered to the menu from outside it: a posted gallery takes the
// keyboard first, so that its components can have it; the key then goes
// to the items as in any container.
int menu_call_accelerator(DBHandle menu, DBHandle child, int key) {
  if (_ui_krn_is_realized(menu) == 1 && !is_embedded(menu) && menu_is_gallery(menu)) {
    const DBHandle deferred = _ui_focus_take_deferred();
    // If the deferred focus belongs to a component inside this menu, the keyboard is not taken for
    // the menu as a whole, which would override that choice.
    if (deferred == DB_HANDLE_ERROR || db_key_is_valid(deferred) == 0 ||
        _ui_krn_get_popup_ancestor(deferred) != menu)
      platform_set_focus(menu);
  }
  // A key of 0 ends here, after the focus step, so such a call can only move the keyboard and
  // reaches no item.
  if (key == 0) return 0;
  return g_super_call_accelerator != nullptr ? g_super_call_accelerator(menu, child, key) : -1;
}

// A posted popup takes the keyboard into its window.
int menu_set_focus(DBHandle menu) {
  // An unrealized, embedded or unmanaged menu is left alone, and the result is still 0.
  if (_ui_krn_is_realized(menu) == 1 && !is_embedded(menu) && get(menu, UI_managed_Attr) != 0)
    platform_set_focus(menu);
  return 0;
}

// The menu's own key (Shift+F10): the popup opens below the focus
// component, from the keyboard, unless that component's popup menu opens
// instead.
int menu_accelerator(DBHandle menu, int /*key*/) {
  // Without a valid focus component there is nothing to open below, so the key does nothing and 0
  // is returned.
  const DBHandle focus = _ui_focus_take_deferred();
  if (focus == DB_HANDLE_ERROR || db_key_is_valid(focus) == 0) return 0;
  _ui_set_keyboard_cues(_ui_krn_get_device(menu));
  // A position set earlier is respected. Otherwise it comes from the focus component: a screen
  // rectangle of {100, 50, 80, 20} becomes the excluded rectangle and gives the position {100, 70,
  // 1}, its lower left corner. If the rectangle cannot be had, both attributes stay as they were.
  if (ints(menu, kMenuPosition).empty()) {
    int r[4] = {};
    if (_ui_krn_do_operation(focus, UI_get_comp_screen_rect_Op, r) == 0) {
      put_ints(menu, kMenuExcludeRect, {r[0], r[1], r[2], r[3]});
      put_ints(menu, kMenuPosition, {r[0], r[1] + r[3], 1});
    }
  }
  // This popup opens without animation.
  put(menu, kMenuAnimated, 0);
  DBHandle shown = DB_HANDLE_ERROR;
  // A menu that is a sub component opens without asking. Any other opens only if the check on the
  // focus component succeeds and leaves shown at DB_HANDLE_ERROR, meaning that no other menu came
  // up for it.
  if (_ui_krn_is_sub_component(menu) == 1 ||
      (_ui_krn_check_action_target(focus, &shown) == 0 && shown == DB_HANDLE_ERROR)) {
    _ui_krn_do_operation(menu, UI_menu_popup_Op);
  }
  return 0;
}

// Realized on demand: the items' windows go into the inner window.
int menu_get_nursery(DBHandle menu, DBHandle /*child*/, DBHandle* nursery) {
  // An item may ask for its nursery before the menu has been shown, so the menu is realized here
  // if need be. If that fails, -1 is returned and nursery is not written. A realized menu without
  // class parts yields DB_HANDLE_ERROR but still returns 0.
  if (_ui_krn_is_realized(menu) != 1 &&
      platform_realize(_ui_krn_get_db_parent(menu), menu, db_key_name(menu)) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to realize menu - %s", "menu_get_nursery",
                  path(menu));
    return -1;
  }
  *nursery = _ui_attr_retrieve_ptr(menu, UI_class_parts_Attr) != nullptr ? menu : DB_HANDLE_ERROR;
  return 0;
}

// A standalone popup, one under no parent or under a CascadeButton: the
// requested position is the menu's own.
bool positions_itself(DBHandle menu) {
  const auto parent =
      static_cast<DBHandle>(get(menu, UI_parent_Attr, static_cast<int>(DB_HANDLE_ERROR)));
  // A menu that is its own parent counts as standalone too.
  return parent == DB_HANDLE_ERROR || parent == menu ||
         _ui_krn_get_class_id(parent) == UI_CascadeButton_Class;
}

// Stores the position in the list used for popping up and in x and y, so the two agree. The
// excluded rectangle is emptied because it belonged to the earlier position.
int set_position(DBHandle menu, int x, int y, int anchor) {
  put_ints(menu, kMenuPosition, {x, y, anchor});
  put_ints(menu, kMenuExcludeRect, {});
  put(menu, UI_x_Attr, x);
  put(menu, UI_y_Attr, y);
  return 0;
}

// The ideal size is stored in every case. For an unmanaged menu that is all, apart from the
// maximum height; a managed one is also resized now.
int set_size(DBHandle menu, int width, int height) {
  put(menu, UI_ideal_width_Attr, width);
  put(menu, UI_ideal_height_Attr, height);
  // With system index 0 the maximum height is set to 0 instead of the requested height.
  put(menu, UI_max_height_Attr, _ui_sysdep_index() == 0 ? 0 : height);
  if (get(menu, UI_managed_Attr) == 0) return 0;
  const int old = get(menu, UI_width_Attr);
  // The request is raised to the minimum size, but the ideal size stored above keeps the number as
  // asked.
  const int w = std::max(width, get(menu, UI_min_width_Attr)),
            h = std::max(height, get(menu, UI_min_height_Attr));
  // The maximum width moves by the same amount as the width: with a maximum of 200 and an old
  // width of 150, a new width of 180 gives 230. The old width must therefore be read before the
  // new size is set.
  put(menu, UI_max_width_Attr, get(menu, UI_max_width_Attr) + w - old);
  _ui_set_component_size(menu, w, h);
  if (get(menu, UI_resized_Attr) == 0) return 0;
  return menu_resize(menu, get(menu, UI_x_Attr), get(menu, UI_y_Attr), w, h, !is_embedded(menu));
}

// The work area of the monitor that holds the menu.
int screen_rect(DBHandle menu, ui_arg_rect* out) {
  if (out == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "GetScreenRect: NULL rectangle specified for %s", path(menu));
    return -1;
  }
  // The monitor is found from a rectangle: the managed menu's own, at least 1 by 1, otherwise a
  // single point at its x and y. If either coordinate is unset, the pointer's position stands in
  // for both.
  ui_rect_t at{get(menu, UI_x_Attr), get(menu, UI_y_Attr), 1, 1};
  if (get(menu, UI_managed_Attr) != 0) {
    at.width = std::max(1, get(menu, UI_width_Attr));
    at.height = std::max(1, get(menu, UI_height_Attr));
  } else if (at.x == -32768 || at.y == -32768) {
    POINT p{};
    _ui_get_cursor_pos(&p);
    at.x = p.x;
    at.y = p.y;
  }
  ui_rect_t area{};
  // On failure out is left as it was.
  if (_ui_get_monitor_area(DB_HANDLE_ERROR, &at, &area) != 0) return -1;
  *out = {area.x, area.y, area.width, area.height};
  return 0;
}

// A menu that is not managed has no current size, so it is computed and stored first and the
// superclass then answers from the attributes. The rectangle query uses this method too. A managed
// menu is answered as it stands.
int menu_get_component_size_op(DBHandle menu, int operation, ui_arg_cursor* args) {
  if (get(menu, UI_managed_Attr) == 0) {
    int size[2] = {};
    menu_get_component_size(menu, size, nullptr, false, false);
    put(menu, UI_width_Attr, size[0]);
    put(menu, UI_height_Attr, size[1]);
  }
  return super(menu, operation, args);
}

// This and menu_popup_actions_op differ only in the flag they give delayed_menu_popup.
int menu_popup_op(DBHandle menu, int /*operation*/, ui_arg_cursor* /*args*/) {
  return delayed_menu_popup(menu, false);
}

int menu_popup_actions_op(DBHandle menu, int /*operation*/, ui_arg_cursor* /*args*/) {
  return delayed_menu_popup(menu, true);
}

int menu_close_op(DBHandle menu, int /*operation*/, ui_arg_cursor* /*args*/) {
  return menu_close(menu);
}

int menu_set_component_size_op(DBHandle menu, int /*operation*/, ui_arg_cursor* args) {
  // The width is read in a statement of its own because C++ does not fix the order in which call
  // arguments are evaluated; two reads in one call could swap width and height.
  const int w = args->next_int();
  return set_size(menu, w, args->next_int());
}

int menu_set_component_pos_op(DBHandle menu, int operation, ui_arg_cursor* args) {
  // Tested before any argument is read, so the superclass gets the cursor at its start.
  if (!positions_itself(menu)) return super(menu, operation, args);
  const int x = args->next_int(), y = args->next_int();
  // Only the anchor form of the operation carries a third argument. The plain form uses 1 and must
  // not read further.
  return set_position(menu, x, y, operation == UI_set_component_pos_Op ? 1 : args->next_int());
}

// Position and size are applied separately. A rectangle of {-32768, 40, 200, 300} sets only the
// size, and one with a width or height of 0 or less sets only the position. A menu under some
// other parent ignores the position part, and a null rectangle changes nothing.
int menu_set_component_rect_op(DBHandle menu, int /*operation*/, ui_arg_cursor* args) {
  const auto* r = static_cast<const ui_arg_rect*>(args->next_ptr());
  if (r == nullptr) return 0;
  if (r->x != -32768 && r->y != -32768 && positions_itself(menu))
    set_position(menu, r->x, r->y, 1);
  return r->width > 0 && r->height > 0 ? set_size(menu, r->width, r->height) : 0;
}

// A null point keeps the earlier position, while a null rectangle clears the excluded one. Unlike
// set_position, this can store both together.
int menu_set_location_op(DBHandle menu, int /*operation*/, ui_arg_cursor* args) {
  const auto* p = static_cast<const ui_arg_point*>(args->next_ptr());
  const auto* r = static_cast<const ui_arg_rect*>(args->next_ptr());
  if (p != nullptr) {
    put_ints(menu, kMenuPosition, {p->x, p->y, 1});
    put(menu, UI_x_Attr, p->x);
    put(menu, UI_y_Attr, p->y);
  }
  return put_ints(
      menu, kMenuExcludeRect,
      r != nullptr ? std::vector<int>{r->x, r->y, r->width, r->height} : std::vector<int>{});
}

int menu_get_screen_rect_op(DBHandle menu, int operation, ui_arg_cursor* args) {
  // An embedded menu is answered by the superclass; a popup gets the monitor's area.
  if (is_embedded(menu)) return super(menu, operation, args);
  return screen_rect(menu, static_cast<ui_arg_rect*>(args->next_ptr()));
}

// Always answers 0, whatever the menu's state; a null answer pointer is accepted.
int menu_popup_allowed_op(DBHandle /*menu*/, int /*operation*/, ui_arg_cursor* args) {
  if (auto* allowed = static_cast<int*>(args->next_ptr()); allowed != nullptr) *allowed = 0;
  return 0;
}

int menu_is_appl_attr_op(DBHandle menu, int operation, ui_arg_cursor* args) {
  // The arguments are read through a copy, so that args is still at its start if the superclass
  // has to answer.
  ui_arg_cursor copy(*args);
  const int attribute = copy.next_int();
  auto* answer = static_cast<int*>(copy.next_ptr());
  if (attribute == UI_dialog_style_Attr || attribute == UI_focus_follows_pointer_Attr) {
    if (answer != nullptr) *answer = 0;
    return 0;
  }
  // The two operations that share this method differ here: the mouse wheel attribute is an
  // application attribute but not a resource one. The two attributes above get 0 from both.
  if (attribute == UI_allow_mouse_wheel_Attr) {
    if (answer != nullptr) *answer = operation == UI_is_appl_attr_Op ? 1 : 0;
    return 0;
  }
  return super(menu, operation, args);
}

int menu_show_item_op(DBHandle menu, int /*operation*/, ui_arg_cursor* args) {
  const auto item = static_cast<DBHandle>(reinterpret_cast<intptr_t>(args->next_ptr()));
  // A vertical scroll below 0, the default being -1, means that the menu is not scrolling, so
  // there is nothing to bring into view.
  if (_ui_krn_is_realized(menu) != 1 || get(menu, UI_vert_scroll_Attr) < 0) return 0;
  const std::vector<DBHandle> list = children_of(menu);
  for (size_t i = 0; i < list.size(); ++i) {
    // menu_show_item is given the index in the complete child list, where hidden items count too.
    // A component that is not among the children returns 0 and nothing moves.
    if (list[i] == item) return menu_show_item(menu, item, static_cast<int>(i));
  }
  return 0;
}

// The ids the class registers; the superclass answers the last five.
// clang-format off
#define UI_MENUPANE_OPERATIONS(X) \
  X(UI_get_component_size_Op, menu_get_component_size_op) \
  X(UI_get_component_rect_Op, menu_get_component_size_op) \
  X(UI_menu_popup_Op, menu_popup_op) \
  X(UI_menu_close_Op, menu_close_op) \
  X(UI_set_component_size_Op, menu_set_component_size_op) \
  X(UI_set_component_pos_Op, menu_set_component_pos_op) \
  X(UI_set_component_anchor_pos_Op, menu_set_component_pos_op) \
  X(UI_set_component_rect_Op, menu_set_component_rect_op) \
  X(UI_menu_set_location_Op, menu_set_location_op) \
  X(UI_get_screen_rect_Op, menu_get_screen_rect_op) \
  X(UI_menu_insert_item_Op, menu_insert_item_op) \
  X(UI_menu_insert_items_Op, menu_insert_items_op) \
  X(UI_menu_del_item_Op, menu_del_item_op) \
  X(UI_delete_component_Op, menu_del_item_op) \
  X(UI_menu_del_entries_Op, menu_del_entries_op) \
  X(UI_add_component_Op, super) \
  X(UI_copy_component_Op, super) \
  X(UI_insert_component_Op, super) \
  X(UI_move_component_Op, super) \
  X(UI_update_components_Op, super)
// The ids other parts of the toolkit call.
#define UI_MENUPANE_UNLISTED_OPERATIONS(X) \
  X(UI_menu_popup_actions_Op, menu_popup_actions_op) \
  X(UI_set_component_min_size_Op, menu_set_component_size_op) \
  X(UI_popup_allowed_Op, menu_popup_allowed_op) \
  X(UI_is_appl_attr_Op, menu_is_appl_attr_op) \
  X(UI_is_resource_attr_Op, menu_is_appl_attr_op) \
  X(UI_show_item_Op, menu_show_item_op) \
  X(UI_menu_add_item_Op, menu_add_item_op)
// clang-format on

UI_OP_TABLE_DEFINE(kMenuPaneOps, UI_MENUPANE_OPERATIONS, UI_MENUPANE_UNLISTED_OPERATIONS)

int menu_do_operation(DBHandle menu, int operation, ui_arg_cursor* args) {
  return _ui_krn_op_table_run(kMenuPaneOps_rows, super, menu, operation, args);
}

}  // namespace

// Sets up the class: attributes and actions are registered first, then the methods are replaced.
// Both steps that can return -1 come before the first change to b or m, so a failure leaves the
// inherited methods in place.
int _ui_menu_get_methods(DBHandle class_key, ui_class_part_a* /*a*/, ui_class_part_b* b,
                         ui_instance_methods* m) {
  if (add_class_records(class_key, "_ui_menu_get_methods", kPrivate, kDefaults, kApplAttrs,
                        static_cast<int>(std::size(kApplAttrs))) != 0)
    return -1;
  _ui_krn_add_action_attrs(class_key, kMenuPaneOps_listed, static_cast<int>(std::size(kMenuPaneOps_listed)));
  if (_ui_krn_add_trail_actions(class_key, kTrailActions,
                                static_cast<int>(std::size(kTrailActions))) != 0)
    return -1;
  // Each inherited pointer must be saved before its slot is overwritten. Saved afterwards, it
  // would point at this class's own method, and super would lead back into menu_do_operation
  // without end.
  g_super_do_operation = m->do_operation;
  g_super_read_trail =
      reinterpret_cast<trail_reader>(reinterpret_cast<void (*)()>(m->read_trail_data));
  // The reader has a different signature from the slot, so it is cast through a plain function
  // type. It must be cast back to its real type before it is called, as is done for the inherited
  // one above.
  m->read_trail_data =
      reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(menu_read_trail_data));
  g_super_write_trail =
      reinterpret_cast<trail_writer>(reinterpret_cast<void (*)()>(m->write_trail_data));
  m->write_trail_data =
      reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(menu_write_trail_data));
  b->init_instance = menu_init;
  b->create_instance = menu_create_instance;
  m->modify = menu_modify;
  m->inquire = menu_inquire;
  m->do_operation = menu_do_operation;
  m->unmanage = menu_unmanage;
  m->destroy = menu_destroy;
  m->resize = menu_resize_method;
  m->get_size = menu_get_size;
  m->child_resized = menu_child_resized;
  m->child_enable_changed = menu_child_sensitivity;
  m->unrealize = menu_unrealize;
  m->get_nursery = menu_get_nursery;
  m->allow_event = menu_allow_event;
  m->accelerator = menu_accelerator;
  // Saved just before the slot is replaced, for the same reason as the operation method above.
  g_super_call_accelerator = m->call_accelerator;
  m->call_accelerator = menu_call_accelerator;
  m->set_focus = menu_set_focus;
  return 0;
}
