// The CascadeButton as the kernel sees it: its class record, its menu
// bound and unbound, the sensitivity and visibility it takes over from its
// menu, its life cycle, its attribute rules and its operations.
#include "uimenus/cascade.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "cascade_internal.h"
#include "menupane_internal.h"
#include "uicomponents/pushbutton.h"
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
#include "uikernel/devices.h"
#include "uikernel/op_table.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/event_loop.h"
#include "uikernel/genclass.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uikernel/user_class.h"
#include "uiplatform/help.h"
#include "uiplatform/services.h"
#include "uiplatform/textutil.h"
#include "uiplatform/uint.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/genclass_upcalls.h"
#include "uiresources/key_table.h"
#include "uiresources/trail.h"
#include "uistyles/images.h"

namespace cascade {

bool realized(DBHandle c) { return _ui_krn_is_realized(c) == 1; }
// The kernel's answer can be negative on an error, which counts as not in a menu here; set_hidden
// asks the kernel directly because it must tell the two apart.
bool in_menu(DBHandle c) { return _ui_krn_in_menu(c, nullptr) == 1; }
bool in_popup(DBHandle c) { return _ui_krn_in_popup(c) == 1; }
// A split cascade has a main part that activates and an arrow that opens the menu. It therefore
// keeps two sensitivities, UI_sensitive_Attr for the button and UI_cascade_sensitive_Attr for the
// menu.
bool split(DBHandle c) { return get(c, UI_allow_activate_Attr) != 0; }

// Declared ahead because its body needs bind_menu, whose sensitivity callback in turn calls
// menu_of.
DBHandle resolve_menu(DBHandle c);

// This is more than a getter: when no valid menu is stored, it searches by name, and a hit is
// stored and bound to the cascade. Calls can therefore change attributes and add callbacks.
DBHandle menu_of(DBHandle c) {
  const auto menu =
      static_cast<DBHandle>(get(c, UI_child_menu_id_Attr, static_cast<int>(DB_HANDLE_ERROR)));
  // A stored key may outlive its menu, so it is checked for validity before it is trusted; a dead
  // one leads to a new search.
  if (menu != DB_HANDLE_ERROR && db_key_is_valid(menu) != 0) return menu;
  return resolve_menu(c);
}

// Being managed is not enough, since the menu may hang under another parent. It counts as posted
// by this cascade only while the cascade is its parent.
bool posted(DBHandle c, DBHandle menu) {
  return menu != DB_HANDLE_ERROR && get(menu, UI_managed_Attr) != 0 &&
         _ui_krn_get_parent(menu) == c;
}

// Tells whether the menu may open. In a split cascade UI_cascade_sensitive_Attr decides unless it
// is 2, which means not set and falls back to UI_sensitive_Attr. Example: sensitive 1 with cascade
// sensitive 0 gives 0, sensitive 1 with cascade sensitive 2 gives 1.
int menu_sensitivity(DBHandle c) {
  int s = get(c, UI_sensitive_Attr, 1);
  if (split(c)) {
    const int own = get(c, UI_cascade_sensitive_Attr, 2);
    if (own != 2) s = own;
  }
  // An insensitive cascade can still open while cascade_menu_popup holds kForceOpen at 1.
  return s != 0 ? s : get(c, kForceOpen);
}

int button_sensitivity(DBHandle c) { return get(c, UI_sensitive_Attr, 1); }

// 5, the default, leaves the choice to the system's menu alignment, which yields 7 or 9. Callers
// therefore never see 5.
int direction(DBHandle c) {
  const int d = get(c, UI_cascade_direction_Attr, 5);
  if (d != 5) return d;
  return _ui_get_menu_drop_alignment() == 1 ? 7 : 9;
}

// Directions 2 and 8 are vertical, 4 and 6 are not, and the others follow the orientation. With
// the defaults direction gives 7 or 9 and the orientation is 1, so the answer is true outside a
// menu.
bool arrow_vertical(DBHandle c) {
  if (in_menu(c)) return false;
  const int d = direction(c);
  if (d == 2 || d == 8) return true;
  if (d == 4 || d == 6) return false;
  return get(c, UI_orientation_Attr, 1) != 0;
}

// The arrow strip is cut off at the right, or at the bottom for label alignments 3 and 4. For a
// cascade of 100 by 24 with a strip of 16, x runs from 0 to 83 in the first case, and y from 0 to
// 7 in the second.
bool in_main_part(DBHandle c, int x, int y) {
  const int a = get(c, UI_label_alignment_Attr);
  // The arrow size starts as -1, not known yet. Taken as 0, it makes the whole cascade the main
  // part instead of adding a pixel to it.
  const int strip = std::max(0, get(c, kArrowSize));
  const bool below = a == 3 || a == 4;
  const int aw = below ? 0 : strip, ah = below ? strip : 0;
  return x >= 0 && y >= 0 && x < get(c, UI_width_Attr) - aw && y < get(c, UI_height_Attr) - ah;
}

// Goes through the class's modify method, so the side effects in cascade_post_modify happen too;
// clearing UI_highlight_Attr this way also reports the leaving. The final 0 ends the attribute
// list.
int modify(DBHandle c, int attribute, intptr_t value) {
  return _ui_krn_class_modify(c, attribute, value, 0);
}

}  // namespace cascade

using namespace cascade;

namespace {

constexpr intptr_t kNoKey = static_cast<intptr_t>(DB_HANDLE_ERROR);
// A double default is given by address in the table below, so this object has to live as long as
// the class record does.
const double kZeroSize = 0.0;

// The superclass's method, saved by _ui_cascadebtn_get_methods before it puts cascade_do_operation
// in its place. Until then it is null and super answers -1.
int (*g_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;

// Ends with the UI_ATTR_LIST_END row, so new rows go before it. Each private attribute also has
// its starting value at the end of kDefaults, and the two lists should be kept in step.
const ui_class_attr_name kPrivate[] = {{kAnimated, "_CascadeAnimated"},
                                       {kAllowReplay, "_CascadeAllowReplay"},
                                       {kGalleryGrab, "_CascadeGalleryGrab"},
                                       {kActivating, "_CascadeActivating"},
                                       {kButtonPressed, "_CascadeButtonPressed"},
                                       {kForceOpen, "_CascadeForceOpen"},
                                       {kArrowSize, "_CascadeArrowSize"},
                                       {kArrowPart, "_CascadeArrowPart"},
                                       {kStatus, "_CascadeStatus"},
                                       {UI_ATTR_LIST_END, nullptr}};

// clang-format off
const ui_attr_default kDefaults[] = {
    ui_inherit_defaults(_ui_superclass_defaults),
    {UI_attach_left_Attr, 0}, {UI_attach_right_Attr, 0}, {UI_attach_top_Attr, 0},
    {UI_attach_bottom_Attr, 0}, {UI_width_group_Attr, 0}, {UI_height_group_Attr, 0},
    {UI_help_text_Attr, 0}, {UI_default_help_text_Attr, 0}, {UI_cascade_help_text_Attr, 0},
    {UI_sensitive_Attr, 1}, {UI_cascade_sensitive_Attr, 2}, {UI_menu_sensitive_Attr, 1},
    {UI_shown_Attr, 1}, {UI_cursor_Attr, 0}, {UI_style_part_Attr, 0}, {UI_style_part_id_Attr, -1},
    {UI_style_states_Attr, 0}, {UI_font_class_Attr, 0}, {UI_font_Attr, kNoKey},
    {UI_font_name_Attr, 0}, {UI_font_style_Attr, 0},
    {UI_font_size_Attr, reinterpret_cast<intptr_t>(&kZeroSize)}, {UI_label_Attr, 0},
    {UI_rich_text_Attr, 0}, {UI_bitmap_Attr, 0}, {UI_button_style_Attr, 1},
    {UI_unselected_image_Attr, 0}, {UI_selected_image_Attr, 0}, {UI_alignment_Attr, 0},
    {UI_label_alignment_Attr, 0}, {UI_wrap_Attr, 0}, {UI_symbol_names_Attr, 0},
    {UI_symbol_images_Attr, 0}, {UI_token_start_Attr, 60}, {UI_token_end_Attr, 62},
    {UI_image_fg_Attr, -1}, {UI_image_bg_Attr, -1}, {UI_valid_drag_site_Attr, 0},
    {UI_drag_cursor_Attr, reinterpret_cast<intptr_t>("UI drag move cursor image")},
    {UI_illegal_drag_cursor_Attr, reinterpret_cast<intptr_t>("UI illegal cursor image")},
    {UI_orientation_Attr, 1}, {UI_cascade_direction_Attr, 5}, {UI_truncate_label_Attr, 1},
    {UI_auto_highlight_Attr, 1}, {UI_button_alignment_Attr, 651}, {UI_resizeable_Attr, 0},
    {UI_child_menu_Attr, 0}, {UI_child_menu_id_Attr, kNoKey}, {UI_popup_menu_Attr, 0},
    {UI_popup_menu_id_Attr, kNoKey}, {UI_bold_shadow_Attr, 0}, {UI_activate_command_Attr, 0},
    {UI_activate_command_id_Attr, 0}, {UI_allow_activate_Attr, 0}, {UI_allow_check_Attr, 0},
    {UI_set_Attr, 0}, {UI_use_standard_width_Attr, 0}, {UI_default_button_action_Attr, 0},
    {UI_allow_mouse_wheel_Attr, 0}, {UI_auto_open_Attr, 0}, {UI_menu_open_Attr, 0},
    {UI_click_open_Attr, 0}, {UI_keyboard_input_Attr, 1}, {UI_key_pressed_Attr, 0},
    {UI_last_key_pressed_Attr, 0}, {UI_accelerator_Attr, 0}, {UI_accelerator_code_Attr, 0},
    {UI_closing_Attr, 0}, {UI_replay_dismiss_event_Attr, 0}, {UI_ext_activate_command_id_Attr, 0},
    {UI_trail_tag_list_Attr, 0}, {UI_cascade_update_mode_Attr, 0}, {UI_foreground_color_Attr, 36},
    {UI_background_color_Attr, 255}, {UI_highlight_Attr, 0}, {UI_in_callback_Attr, 0},
    {UI_focus_item_Attr, kNoKey}, {UI_display_flags_Attr, 0}, {UI_value_changed_Attr, 0},
    {kAnimated, 1}, {kAllowReplay, 0}, {kGalleryGrab, 0}, {kActivating, 0}, {kButtonPressed, 0},
    {kForceOpen, 0}, {kArrowSize, -1}, {kArrowPart, -1}, {kStatus, 0}, {UI_ATTR_LIST_END, 0},
};
// The number of entries is asserted right after the list, so adding or removing an attribute means
// changing that count as well.
const int kApplAttrs[] = {
    UI_foreground_color_Attr, UI_background_color_Attr, UI_width_group_Attr,
    UI_height_group_Attr, UI_sensitive_Attr, UI_cascade_sensitive_Attr, UI_comp_style_Attr,
    UI_style_aware_Attr, UI_style_part_Attr, UI_font_class_Attr, UI_font_name_Attr,
    UI_font_style_Attr, UI_font_size_Attr, UI_visible_Attr, UI_label_Attr, UI_rich_text_Attr,
    UI_bitmap_Attr, UI_button_style_Attr, UI_unselected_image_Attr, UI_selected_image_Attr,
    UI_alignment_Attr, UI_label_alignment_Attr, UI_wrap_Attr, UI_modal_overide_Attr,
    UI_symbol_names_Attr, UI_symbol_images_Attr, UI_token_start_Attr, UI_token_end_Attr,
    UI_user_data_Attr, UI_image_fg_Attr, UI_image_bg_Attr, UI_cursor_Attr,
    UI_valid_drag_site_Attr, UI_valid_drop_site_Attr, UI_valid_drop_types_Attr,
    UI_drag_cursor_Attr, UI_illegal_drag_cursor_Attr, UI_help_text_Attr, UI_orientation_Attr,
    UI_cascade_direction_Attr, UI_truncate_label_Attr, UI_auto_highlight_Attr,
    UI_button_alignment_Attr, UI_resizeable_Attr, UI_child_menu_Attr, UI_mapped_Attr,
    UI_bold_shadow_Attr, UI_activate_command_id_Attr, UI_allow_activate_Attr,
    UI_allow_check_Attr, UI_set_Attr, UI_use_standard_width_Attr,
    UI_default_button_action_Attr, UI_allow_mouse_wheel_Attr, UI_auto_open_Attr,
    UI_menu_open_Attr, UI_click_open_Attr, UI_keyboard_input_Attr, UI_key_pressed_Attr,
    UI_accelerator_Attr, UI_accelerator_code_Attr, UI_closing_Attr, UI_cascade_help_text_Attr,
    UI_default_help_text_Attr, UI_replay_dismiss_event_Attr, UI_ext_activate_command_id_Attr,
    UI_trail_tag_list_Attr, UI_cascade_update_mode_Attr};
// clang-format on
static_assert(std::size(kApplAttrs) == 68);
// Only Activate and Select get treatment of their own in the trail methods below; the other
// actions listed here are handed to the superclass's reader and writer.
const int kTrailActions[] = {kActKey,
                             UI_FocusIn_Action,
                             UI_FocusOut_Action,
                             kActActivate,
                             kActSelect,
                             kActClose,
                             kActCollapse,
                             kActEnter,
                             kActExit,
                             UI_LButtonDblClk_Action,
                             UI_Drag_Action,
                             UI_DragEnter_Action,
                             UI_DragOver_Action,
                             UI_DragLeave_Action,
                             UI_DragOverNothing_Action,
                             UI_DragFinished_Action,
                             UI_Drop_Action,
                             UI_DropOverNothing_Action};

// It has the signature of an operation handler, so the operation table can list it directly for
// ids the superclass answers, and handlers can pass on the cases they do not decide.
int super(DBHandle c, int operation, ui_arg_cursor* args) {
  return g_super_do_operation != nullptr ? g_super_do_operation(c, operation, args) : -1;
}

bool managed(DBHandle c) { return _ui_krn_is_managed(c) == 1; }

// The attribute that the menu's state is written to. For a split cascade it is the arrow's, so an
// insensitive menu greys the arrow and leaves the main part usable.
int sensitivity_attribute(DBHandle c) {
  return split(c) ? UI_cascade_sensitive_Attr : UI_sensitive_Attr;
}

// ---- Mnemonic ------------------------------------------------------------------------------

void register_mnemonic(DBHandle c, bool add) {
  // Only alignments with bit 0 set take a mnemonic: 1 and 3 go on, 0 and 2 stop here.
  if ((_ui_genclass_label_alignment(c) & 1) == 0) return;
  const char16_t* label = comp::wtext(c, UI_label_Attr);
  char16_t ch = 0;
  // The character is taken from the current label, so a removal must run while the old label is
  // still stored; cascade_validate removes before the change and cascade_post_modify adds after
  // it.
  if (label == nullptr || _ui_mnemonic_index(label, &ch) < 0 || ch == 0) return;
  if (add) {
    _ui_krn_set_mnemonic(c, ch);
  } else {
    _ui_krn_remove_mnemonic(c, ch);
  }
}

// ---- The menu bound to the cascade -----------------------------------------------------------

DBHandle handle_of(void* data) { return static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data)); }
// Packs a handle into the callback's data pointer; handle_of unpacks it. Nothing is allocated, and
// the same handle gives the same pointer again, which remove_callbacks needs to name the callback
// it takes away.
void* data_of(DBHandle c) { return reinterpret_cast<void*>(static_cast<uintptr_t>(c)); }

// Runs when a bound menu goes away. The menu is closed while the cascade still knows it, and only
// then is the stored id dropped.
void on_menu_destroyed(void* data, void* data2) {
  const DBHandle c = handle_of(data), menu = handle_of(data2);
  // The cascade may have been destroyed first, and then there is no attribute left to update.
  if (db_key_is_valid(c) == 0) return;
  if (get(menu, UI_managed_Attr) != 0) close_menu_path(c, menu);
  // By now the cascade may be bound to another menu, whose id must stay.
  if (static_cast<DBHandle>(get(c, UI_child_menu_id_Attr)) == menu)
    put(c, UI_child_menu_id_Attr, kNoKey);
}

// Keeps the cascade as sensitive as its menu, but no more than the application allows: menu 1 with
// the cascade's UI_menu_sensitive_Attr 0 stays 0, and only 1 with 1 gives 1.
void on_menu_sensitivity(void* data, void* data2) {
  const DBHandle c = handle_of(data), menu = handle_of(data2);
  // A callback from a menu that is no longer the cascade's own is ignored.
  if (db_key_is_valid(c) == 0 || menu_of(c) != menu) return;
  const int s =
      get(menu, UI_menu_sensitive_Attr) != 0 && get(c, UI_menu_sensitive_Attr) != 0 ? 1 : 0;
  const int attribute = sensitivity_attribute(c);
  // An unchanged state ends here, which spares the platform a needless update.
  if (get(c, attribute) == s) return;
  put(c, attribute, s);
  if (realized(c)) platform_modify(c, attribute);
}

// Both callbacks carry the pair of cascade and menu. Whoever replaces the menu has to call
// remove_callbacks with the old pair first, or the old menu keeps calling this cascade.
void bind_menu(DBHandle c, DBHandle menu) {
  if (menu == DB_HANDLE_ERROR) return;
  _ui_krn_add_action_callback(menu, kActDestroyNotify, on_menu_destroyed, data_of(c),
                              data_of(menu));
  // A cascade that lies in a menu gets no sensitivity callback; set_hidden takes the state over
  // when the cascade is measured. A menu that updates its commands on opening gets none either.
  if (get(menu, UI_cmd_update_on_open_Attr) == 0 && !in_menu(c)) {
    _ui_krn_add_action_callback(menu, kActMenuSensitivity, on_menu_sensitivity, data_of(c),
                                data_of(menu));
  }
}

// Takes both callbacks away without asking whether bind_menu added the second one, since the
// attribute that decided it may have changed in between. Function and data must be the same as in
// bind_menu.
void remove_callbacks(DBHandle c, DBHandle menu) {
  if (menu == DB_HANDLE_ERROR) return;
  _ui_krn_remove_action_callback(menu, kActDestroyNotify, on_menu_destroyed, data_of(c),
                                 data_of(menu));
  _ui_krn_remove_action_callback(menu, kActMenuSensitivity, on_menu_sensitivity, data_of(c),
                                 data_of(menu));
}

int unbind_menu(DBHandle c, DBHandle menu) {
  if (menu == DB_HANDLE_ERROR) return 0;
  remove_callbacks(c, menu);
  // The menu is detached only if it hangs under this cascade; one that another parent holds is
  // left where it is.
  if (_ui_krn_get_parent(menu) == c && _ui_krn_class_modify(menu, UI_parent_Attr, kNoKey, 0) != 0)
    return -1;
  return 0;
}

// Separates no name from a wrong name. Without a name the answer is DB_HANDLE_ERROR and the result
// stays as it was; with a name that is not found, an error is reported and the result becomes -1.
// The caller has to set the result to 0 beforehand.
DBHandle find_menu(DBHandle c, int attribute, const char* fn, int* result) {
  const char* name = comp::text(c, attribute);
  if (name == nullptr || *name == 0) return DB_HANDLE_ERROR;
  const DBHandle menu = _ui_krn_find_menu(c, name);
  if (menu == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to find menu pane '%s'", fn, name);
    *result = -1;
  }
  return menu;
}

}  // namespace

namespace cascade {

// A menu defined after the cascade in its resource is found when it is
// first needed.
DBHandle resolve_menu(DBHandle c) {
  const char* child = comp::text(c, UI_child_menu_Attr);
  // The child menu's name goes first, and the popup menu serves as the cascade's menu only when no
  // child menu is named. cascade_pre_modify and cascade_create_instance follow the same rule.
  const int attribute = child != nullptr && *child != 0 ? UI_child_menu_Attr : UI_popup_menu_Attr;
  const char* name = comp::text(c, attribute);
  if (name == nullptr || *name == 0) return DB_HANDLE_ERROR;
  const DBHandle menu = _ui_krn_find_menu(c, name);
  // A missing menu raises no message here, because menu_of comes this way on every call until the
  // menu exists.
  if (menu == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  // Stored so that later calls of menu_of find the menu without searching by name.
  put(c, UI_child_menu_id_Attr, menu);
  bind_menu(c, menu);
  return menu;
}

}  // namespace cascade

namespace {

// Visibility and sensitivity taken over from the menu: an empty menu hides
// the cascade, an insensitive one greys it (or hides it, by the mode).
int set_hidden(DBHandle c) {
  static const char* const fn = "cascadebtn_set_hidden";
  // The raw answer is kept because it has three cases: negative for an error, 0 for outside a
  // menu, and otherwise inside one.
  const int menu_item = _ui_krn_in_menu(c, nullptr);
  if (menu_item < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error determining if CascadeButton <%s> is in a menu", fn,
                  path(c));
    return -1;
  }
  if (menu_item == 0) {
    const DBHandle ancestor = _ui_krn_get_popup_ancestor(c);
    // Outside a menu the cascade follows its menu only within a popup whose
    // UI_cmd_update_mode_Attr is 0. In all other cases its visibility and sensitivity are left
    // alone.
    if (!in_popup(c) || ancestor == DB_HANDLE_ERROR || get(ancestor, UI_cmd_update_mode_Attr) != 0)
      return 0;
    if (menu_of(c) == DB_HANDLE_ERROR) return 0;
  }
  const DBHandle menu = menu_of(c);
  // Reached without a menu only by a cascade that lies in a menu, where a missing one is an error;
  // a cascade in a popup has already returned above.
  if (menu == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "No menu associated with CascadeButton <%s>", path(c));
    return -1;
  }
  // Both start as 1, so a menu whose attributes cannot be read neither hides nor greys the
  // cascade.
  int shown = 1, sensitive = 1;
  _ui_krn_class_inquire(menu, UI_shown_Attr, &shown, UI_menu_sensitive_Attr, &sensitive, 0);
  // Starts from the application's own wishes and not from UI_visible_Attr, which an earlier run
  // may have overwritten. That is how a cascade hidden for an empty menu comes back once the menu
  // has something to show.
  int visible = get(c, UI_shown_Attr, 1), s = get(c, UI_menu_sensitive_Attr, 1);
  if (shown == 0) {
    visible = 0;
    s = 1;
  } else if (sensitive == 0) {
    // With a shown but insensitive menu, mode 1 gives visible 0 and sensitive 1, while other modes
    // leave the visibility and give sensitive 0. A hidden cascade is kept sensitive, so only one
    // of the two signs is used at a time.
    if (get(c, UI_cascade_update_mode_Attr) == 1) {
      visible = 0;
      s = 1;
    } else {
      s = 0;
    }
  }
  put(c, UI_visible_Attr, visible);
  put(c, sensitivity_attribute(c), s);
  if (visible == 0 && realized(c)) platform_modify(c, UI_visible_Attr);
  return 0;
}

// The help text shown over the main part (the arrow part has its own).
void keep_help_text(DBHandle c) {
  // Runs at the start and after each change of UI_help_text_Attr, so the copy in
  // UI_default_help_text_Attr follows the application's text.
  const char16_t* help = comp::wtext(c, UI_help_text_Attr);
  put(c, UI_default_help_text_Attr, reinterpret_cast<intptr_t>(help != nullptr ? help : u""));
}

// ---- Methods -------------------------------------------------------------------------------

int cascade_init(DBHandle /*parent*/, DBHandle c, const char* /*name*/) {
  _ui_pushbtn_init_item_look(c, in_menu(c));
  // The refused style is reported and replaced by 1, and the initialisation goes on instead of
  // failing.
  if (get(c, UI_button_style_Attr, 1) == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "UI_CHECK_STYLE is not allowed for CascadeButton %s",
                  db_key_name(c));
    put(c, UI_button_style_Attr, 1);
  }
  keep_help_text(c);
  uigc_comp_load_style(c);
  uigc_comp_load_style_part(c);
  uigc_comp_reset_font(c);
  // Saves the application's own sensitivity and visibility before set_hidden can overwrite them
  // with the menu's. The 2 that stands for not set in a split cascade is stored as 1.
  put(c, UI_menu_sensitive_Attr, get(c, sensitivity_attribute(c), 1) != 0 ? 1 : 0);
  put(c, UI_shown_Attr, get(c, UI_visible_Attr, 1));
  if (const int key = get(c, UI_accelerator_code_Attr); key != 0) _ui_krn_set_accelerator(c, key);
  register_mnemonic(c, true);
  return 0;
}

// The image an attribute names, or null for none.
const char* image_of(DBHandle c, int attribute) {
  const char* name = has(c, attribute) ? comp::text(c, attribute) : nullptr;
  return name != nullptr && *name != 0 ? name : nullptr;
}

// The images of SymbolImages, empty entries left out.
std::vector<const char*> symbol_images(DBHandle c) {
  // The vector holds the retrieved pointers and no copies of the names, so it should be used up
  // before the attribute changes.
  const char* const* data = nullptr;
  const int n = has(c, UI_symbol_images_Attr)
                    ? _ui_attr_retrieve(c, UI_symbol_images_Attr, static_cast<void*>(&data))
                    : 0;
  std::vector<const char*> out;
  for (int i = 0; i < n && data != nullptr; ++i)
    if (data[i] != nullptr && *data[i] != 0) out.push_back(data[i]);
  return out;
}

// Images and cursors are kept apart because load_images sends them through different loaders.
constexpr int kImageAttrs[] = {UI_unselected_image_Attr, UI_selected_image_Attr, UI_bitmap_Attr};
constexpr int kCursorAttrs[] = {UI_cursor_Attr, UI_drag_cursor_Attr, UI_illegal_drag_cursor_Attr};

// The images the cascade shows and its cursors, along its dialog's search
// path.
void load_images(DBHandle c) {
  const int search = _ui_krn_get_res_search_id(c);
  for (const int id : kImageAttrs)
    if (const char* name = image_of(c, id)) _ui_image_load(name, search);
  for (const int id : kCursorAttrs)
    if (const char* name = image_of(c, id)) _ui_cursor_load(name, search);
  for (const char* name : symbol_images(c)) _ui_image_has_alpha(name, search);
}

// The system's objects made of them go with the cascade.
void unload_images(DBHandle c) {
  for (const char* name : symbol_images(c)) _ui_image_unload_by_name(name);
  for (const int id :
       {UI_bitmap_Attr, UI_cursor_Attr, UI_drag_cursor_Attr, UI_illegal_drag_cursor_Attr})
    if (const char* name = image_of(c, id)) _ui_image_unload_by_name(name);
}

int cascade_create_instance(DBHandle /*device*/, DBHandle c, const char* /*name*/) {
  static const char* const fn = "cascadebtn_create_instance";
  // A menu name that is not found turns this into -1, but the rest of the creation still runs and
  // the failure is reported only by the return value at the end.
  int result = 0;
  load_images(c);
  put(c, UI_popup_menu_id_Attr, find_menu(c, UI_popup_menu_Attr, fn, &result));
  // The search inside menu_of is silent. When it fails, the second search through find_menu
  // reports the missing name and sets the result.
  if (menu_of(c) == DB_HANDLE_ERROR) {
    const char* child = comp::text(c, UI_child_menu_Attr);
    const int attribute = child != nullptr && *child != 0 ? UI_child_menu_Attr : UI_popup_menu_Attr;
    put(c, UI_child_menu_id_Attr, find_menu(c, attribute, fn, &result));
  }
  bind_menu(c, menu_of(c));
  const int standard = get(c, UI_use_standard_width_Attr);
  const bool unattached = get(c, UI_attach_left_Attr) == 0 && get(c, UI_attach_right_Attr) == 0 &&
                          get(c, UI_attach_top_Attr) == 0 && get(c, UI_attach_bottom_Attr) == 0;
  // A width group the application chose is kept. Otherwise standard width 1 always joins the group
  // -32768, and other nonzero values only for style 1 with no attachment and outside a menu. With
  // value 2 and a left attachment the group stays 0.
  if (get(c, UI_width_group_Attr) == 0 &&
      (standard == 1 ||
       (standard != 0 && get(c, UI_button_style_Attr) == 1 && unattached && !in_menu(c)))) {
    put(c, UI_width_group_Attr, -32768);
  }
  return result;
}

// Runs before the new value is stored: 0 lets the change go on and -1 refuses it. Cases that leave
// the switch by break end in the common error message.
int cascade_validate(DBHandle c, int attribute, const void* /*value*/, int /*count*/) {
  switch (attribute) {
    case UI_label_Attr:
    // The old mnemonic has to go now, while the old label can still be read; cascade_post_modify
    // registers the new one.
    case UI_button_alignment_Attr: register_mnemonic(c, false); return 0;
    case UI_set_Attr:
      // The check state can be set only on a split cascade that allows checking; otherwise the
      // change is refused below.
      if (split(c) && get(c, UI_allow_check_Attr) != 0) return 0;
      break;
    case UI_button_style_Attr:
    case UI_font_name_Attr:
    case UI_font_style_Attr:
    case UI_font_size_Attr:
    case UI_font_class_Attr:
      // These attributes are fixed once the cascade is managed; before that any of them may
      // change.
      if (!managed(c)) return 0;
      _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify %s after managing CascadeButton: %s",
                    _ui_krn_attr_name(c, attribute), path(c));
      return -1;
    case UI_accelerator_Attr: break;
    case UI_accelerator_code_Attr:
      // The attribute still holds the old key here, so this removes that one, and
      // cascade_post_modify sets the new key.
      if (const int key = get(c, UI_accelerator_code_Attr); key != 0)
        _ui_krn_remove_accelerator(c, key);
      return 0;
    default: return 0;
  }
  _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify %s for CascadeButton: %s",
                _ui_krn_attr_name(c, attribute), path(c));
  return -1;
}

// Releases the old menu before its name is replaced. Only the attribute that names the cascade's
// menu matters: the child menu, or the popup menu while no child menu is named.
int cascade_pre_modify(DBHandle c, int attribute, const void* value, int /*count*/) {
  const char* child = comp::text(c, UI_child_menu_Attr);
  if (attribute != UI_child_menu_Attr &&
      !(attribute == UI_popup_menu_Attr && (child == nullptr || *child == 0)))
    return 0;
  // Has to be asked before the change, as menu_of may search by the name that is still stored.
  const DBHandle old = menu_of(c);
  const auto* name = static_cast<const char*>(value);
  const DBHandle next =
      name != nullptr && *name != 0 ? _ui_krn_find_menu(c, name) : DB_HANDLE_ERROR;
  remove_callbacks(c, old);
  // The old menu keeps its parent if the new name leads to the same menu, or if it hangs under
  // something other than this cascade.
  if (old != DB_HANDLE_ERROR && next != old && _ui_krn_get_parent(old) == c)
    _ui_krn_class_modify(old, UI_parent_Attr, kNoKey, 0);
  return 0;
}

// Second half of a menu change, after cascade_pre_modify has removed the old callbacks. A name
// that is not found is reported, but the change stands and the cascade is left without a menu.
void rebind(DBHandle c, int attribute) {
  // The stored id is still the old menu's at this point, because cascade_pre_modify does not clear
  // it.
  const DBHandle old = menu_of(c);
  int ignored = 0;
  const DBHandle menu = find_menu(c, attribute, "cascadebtn_post_modify", &ignored);
  put(c, UI_child_menu_id_Attr, menu);
  bind_menu(c, menu);
  // A newly bound menu that is already managed and not in a popup is taken down, so that it
  // appears only when the cascade opens it.
  if (menu != old && menu != DB_HANDLE_ERROR && get(menu, UI_managed_Attr) != 0 &&
      _ui_krn_in_popup(menu) != 1)
    _ui_krn_unmanage_sub_tree(menu);
}

int cascade_post_modify(DBHandle c, int attribute) {
  switch (attribute) {
    case UI_label_Attr:
    // Falls through on purpose: a new label also changes the size, so the parent has to lay out
    // its children again.
    case UI_button_alignment_Attr: register_mnemonic(c, true); [[fallthrough]];
    case UI_bitmap_Attr:
    case UI_selected_image_Attr:
    case UI_unselected_image_Attr:
    case UI_style_aware_Attr:
    case UI_token_start_Attr:
    case UI_token_end_Attr:
    case UI_symbol_images_Attr:
    case UI_font_name_Attr:
    case UI_font_style_Attr:
    case UI_font_size_Attr:
    case UI_label_alignment_Attr:
    case UI_font_class_Attr:
    case UI_allow_activate_Attr:
    case UI_comp_style_Attr:
    case UI_style_part_Attr:
      if (managed(c)) _ui_krn_child_changed(c);
      return 0;
    case UI_visible_Attr:
      // UI_shown_Attr remembers what the application asked for; set_hidden reads it when it
      // decides anew.
      put(c, UI_shown_Attr, get(c, UI_visible_Attr, 1));
      // The parent is told only while UI_mapped_Attr is 0; with it set, a change of visibility
      // leaves the layout alone. The next case is the counterpart, where the mapping matters only
      // while the cascade is invisible.
      if (get(c, UI_mapped_Attr) == 0 && managed(c)) _ui_krn_child_changed(c);
      return 0;
    case UI_mapped_Attr:
      if (get(c, UI_visible_Attr, 1) == 0 && managed(c)) _ui_krn_child_changed(c);
      return 0;
    case UI_sensitive_Attr:
      // Each of the two sensitivities is remembered only if it is the one the menu's state is
      // merged with, the same choice as in sensitivity_attribute.
      if (!split(c)) put(c, UI_menu_sensitive_Attr, get(c, UI_sensitive_Attr, 1));
      return 0;
    case UI_cascade_sensitive_Attr:
      if (split(c)) put(c, UI_menu_sensitive_Attr, get(c, UI_cascade_sensitive_Attr, 2));
      return 0;
    case UI_orientation_Attr:
    case UI_set_Attr:
      // The platform side is told of a style change instead of the attribute itself, which has it
      // take both attributes up through one path.
      if (realized(c)) platform_modify(c, UI_comp_style_Attr);
      return 0;
    case UI_help_text_Attr: keep_help_text(c); return 0;
    // Help hears of every change of the highlight, but the Enter or Exit action is queued only if
    // the application has set one.
    case UI_highlight_Attr: {
      const bool on = get(c, UI_highlight_Attr) != 0;
      _ui_help_event(c, on ? 1 : 2);
      const int action = on ? kActEnter : kActExit;
      if (_ui_krn_action_is_set(c, action) == 1) _ui_krn_queue_action(c, action);
      return 0;
    }
    case UI_popup_menu_Attr: {
      int ignored = 0;
      put(c, UI_popup_menu_id_Attr,
          find_menu(c, UI_popup_menu_Attr, "cascadebtn_post_modify", &ignored));
      const char* child = comp::text(c, UI_child_menu_Attr);
      // The popup menu is also the cascade's menu only while no child menu is named; otherwise
      // just its id is updated.
      if (child == nullptr || *child == 0) rebind(c, UI_popup_menu_Attr);
      return 0;
    }
    case UI_child_menu_Attr: rebind(c, UI_child_menu_Attr); return 0;
    case UI_accelerator_code_Attr:
      if (const int key = get(c, UI_accelerator_code_Attr); key != 0)
        _ui_krn_set_accelerator(c, key);
      return 0;
    default: return 0;
  }
}

int cascade_dependent(DBHandle c, int attribute) {
  return realized(c) ? platform_modify(c, attribute) : 0;
}

// The order of the four steps matters: cascade_validate and cascade_pre_modify rely on the old
// values, cascade_post_modify reads the new ones, and cascade_dependent then passes the change to
// the platform.
int cascade_modify(DBHandle c, int attribute, const void* value, int count) {
  return _ui_genclass_modify(c, attribute, value, count, cascade_validate, cascade_pre_modify,
                             cascade_post_modify, cascade_dependent);
}

// Compares a requested 0 or 1 with the application's last wish and not with the attribute, which
// the menu may have overridden. Example: UI_shown_Attr is 1 and set_hidden has made the cascade
// invisible; a request for 0 gives 1 ^ 0 = 1, a difference, though UI_visible_Attr is already 0.
int cascade_effective_state(DBHandle c, int attribute, const void* flag, int /*count*/) {
  const int x = static_cast<int>(reinterpret_cast<intptr_t>(flag));
  if (attribute == UI_visible_Attr) return get(c, UI_shown_Attr, 1) ^ x;
  if (attribute == sensitivity_attribute(c)) return get(c, UI_menu_sensitive_Attr, 1) ^ x;
  return 0;
}

// The natural size is also the minimum, whose output may be null and arrives as a const pointer
// only because the method's signature wants it.
int cascade_get_size(DBHandle c, int* size, const void* minimum_out) {
  natural_size(c, size);
  if (auto* m = static_cast<int*>(const_cast<void*>(minimum_out)); m != nullptr) {
    m[0] = size[0];
    m[1] = size[1];
  }
  // Measuring is the moment when the menu's visibility and sensitivity are taken over, so this
  // call has an effect beyond the size.
  if (set_hidden(c) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL,
                  "%s - failed to determine if CascadeButton <%s> should be hidden",
                  "cascadebtn_get_size", path(c));
    return -1;
  }
  return 0;
}

int cascade_resize(DBHandle c) {
  // For platform indexes 2 and 4 the platform side is created here, at the first resize, with the
  // style states reset first. A failure ends the resize before any geometry is passed on.
  if (!realized(c) && (_ui_sysdep_index() == 2 || _ui_sysdep_index() == 4)) {
    const int none[11] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    _ui_attr_modify(c, UI_style_states_Attr, none, 11);
    if (platform_create(_ui_krn_get_parent(c), c, db_key_name(c)) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to realize CascadeButton: %s",
                    "cascadebtn_resize", path(c));
      return -1;
    }
  }
  // With neither a realized component nor platform parts there is nothing to place, which counts
  // as success.
  if (!realized(c) && _ui_attr_retrieve_ptr(c, UI_class_parts_Attr) == nullptr) return 0;
  if (platform_geometry(c, get(c, UI_x_Attr), get(c, UI_y_Attr), get(c, UI_width_Attr),
                        get(c, UI_height_Attr)) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to resize CascadeButton: %s", "cascadebtn_resize",
                  path(c));
    return -1;
  }
  return 0;
}

int cascade_unmanage(DBHandle c) {
  // The timers go first, so that none fires for a cascade that is being taken down.
  stop_timers(c);
  const DBHandle menu = menu_of(c);
  if (menu != DB_HANDLE_ERROR && _ui_krn_get_parent(menu) == c &&
      _ui_krn_class_modify(menu, UI_parent_Attr, kNoKey, 0) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error modifying UI_parent_Attr of menu: %s",
                  "cascadebtn_unmanage", path(c));
    return -1;
  }
  return 0;
}

int cascade_unrealize(DBHandle c) {
  // The parts decide and not realized, since parts can exist for a cascade that does not count as
  // realized. A second call finds none and does nothing.
  if (_ui_attr_retrieve_ptr(c, UI_class_parts_Attr) != nullptr) platform_destroy(c);
  return 0;
}

int cascade_destroy(DBHandle c) {
  stop_timers(c);
  cascade_unrealize(c);
  int result = 0;
  // Removes the callbacks that carry this cascade's handle and frees the menu if it hangs here, so
  // the menu can live on without the cascade.
  if (unbind_menu(c, menu_of(c)) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error modifying UI_parent_Attr of menu: %s",
                  "cascadebtn_destroy", path(c));
    result = -1;
  }
  const DBHandle device = _ui_krn_get_device(c);
  const char* which = comp::text(device, UI_default_button_Attr);
  // The device names its default button by text, so the name is cleared if it is this cascade's;
  // otherwise it would go on naming a component that is gone.
  if (which != nullptr && std::strcmp(which, db_key_name(c)) == 0)
    put(device, UI_default_button_Attr, reinterpret_cast<intptr_t>(""));
  if (const int key = get(c, UI_accelerator_code_Attr); key != 0)
    _ui_krn_remove_accelerator(c, key);
  // The images, and the mnemonic after them, are found through the cascade's attributes, so both
  // have to be dealt with before _ui_genclass_destroy.
  unload_images(c);
  register_mnemonic(c, false);
  return result == 0 ? _ui_genclass_destroy(c) : result;
}

int cascade_pre_callback(DBHandle c, int action) {
  // Marks the cascade as activating while the callback runs; cascade_post_callback clears the mark
  // under the same condition, so the two tests must stay alike.
  if (action == kActActivate && !in_menu(c) && get(c, UI_allow_check_Attr) == 0) {
    put(c, kActivating, 1);
    if (realized(c)) platform_modify(c, kActivating);
  }
  return 0;
}

int cascade_post_callback(DBHandle c, int action, int /*flag*/) {
  if (action == kActActivate) {
    if (!in_menu(c) && get(c, UI_allow_check_Attr) == 0) {
      put(c, kActivating, 0);
      if (realized(c)) platform_modify(c, kActivating);
    }
    put(c, UI_default_button_action_Attr, 0);
    return 0;
  }
  // The menu is closed here only if UI_closing_Attr is set, after the application's callback has
  // had its turn.
  if (action == kActCloseNotify && get(c, UI_closing_Attr) != 0) {
    // The flag is up just while the menu closes. The result is kept aside so that the flag is
    // cleared after a failure as well.
    put(c, UI_in_callback_Attr, 1);
    const int result = close_menu_path(c, menu_of(c));
    put(c, UI_in_callback_Attr, 0);
    if (get(c, UI_highlight_Attr) != 0) modify(c, UI_highlight_Attr, 0);
    return result;
  }
  return 0;
}

int cascade_accel_activate(DBHandle c, int /*key*/) {
  // An accelerator activates only a split cascade, and only one that is visible, sensitive and not
  // blocked by UI_user_input_Attr. In all other cases the key has no effect, and the result is
  // still 0.
  if (button_sensitivity(c) != 0 && split(c) && get(c, UI_visible_Attr, 1) != 0 &&
      get(c, UI_user_input_Attr) == 0)
    activate(c);
  return 0;
}

int cascade_mousewheel(DBHandle c, int x, int y, int code, int amount) {
  const DBHandle menu = menu_of(c);
  // The wheel goes to the menu only if the menu allows it; otherwise 0 leaves it unused.
  if (menu == DB_HANDLE_ERROR || get(menu, UI_allow_mouse_wheel_Attr) == 0) return 0;
  DBHandle target = DB_HANDLE_ERROR;
  return _ui_krn_mousewheel(menu, x, y, code, amount, &target);
}

int cascade_select_item(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int on = args->next_int();
  auto* accepted = static_cast<int*>(args->next_ptr());
  // Each of these reads moves the cursor on, so they must keep the caller's order. As separate
  // declarators they run left to right, which arguments of a single call would not guarantee.
  const int x = args->next_int(), y = args->next_int(), extra = args->next_int();
  return menu_select(c, on, accepted, x, y, extra, true);
}

int cascade_activate_item(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return activate_selection(c, static_cast<int>(reinterpret_cast<intptr_t>(args->next_ptr())));
}

int cascade_key_press(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int key = args->next_int();
  auto* first = static_cast<int*>(args->next_ptr());
  // Only one cursor read may stand in this call, because the order in which arguments are
  // evaluated is not fixed; the earlier ones are read above.
  return menu_keypress(c, key, first, static_cast<int*>(args->next_ptr()));
}

int cascade_pointer_motion(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const DBHandle menu = menu_of(c);
  const int x = args->next_int(), y = args->next_int();
  auto* inside = static_cast<int*>(args->next_ptr());
  auto* over = static_cast<int*>(args->next_ptr());
  const int extra = args->next_int();
  // Without a posted menu the pointer is reported as not inside, and the other output is left
  // unwritten.
  if (menu == DB_HANDLE_ERROR || !posted(c, menu)) {
    if (inside != nullptr) *inside = 0;
    return 0;
  }
  // A local is used because the caller's pointer may be null, while the answer is needed below in
  // any case.
  int claimed = 0;
  const int result =
      _ui_krn_class_do_operation(menu, UI_pointer_motion_Op, x, y, &claimed, over, extra);
  if (inside != nullptr) *inside = claimed;
  // A pointer that has come back into the menu cancels a close that was already waiting.
  if (claimed != 0 && close_pending(c)) stop_close_timer();
  return result;
}

int cascade_menu_popup(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  // Lets an insensitive cascade open for this one call, as menu_sensitivity reads the flag. It is
  // lowered again whatever popup answers.
  put(c, kForceOpen, 1);
  const int result = popup(c);
  put(c, kForceOpen, 0);
  return result;
}

int cascade_menu_close(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  // The grab is given up before the menu path closes, so the pointer is free by the time the menus
  // go.
  if (realized(c)) platform_grab(c, 0);
  close_menu_path(c, menu_of(c));
  if (get(c, UI_highlight_Attr) != 0) modify(c, UI_highlight_Attr, 0);
  return 0;
}

int cascade_show_item(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const auto item = static_cast<DBHandle>(reinterpret_cast<intptr_t>(args->next_ptr()));
  // Automatic highlighting is off while the menus above the item are dismissed, and the
  // application's setting is put back whatever the result.
  const int keep = get(c, UI_auto_highlight_Attr, 1);
  put(c, UI_auto_highlight_Attr, 0);
  const int result = _ui_krn_dismiss_menus_above(c, item);
  put(c, UI_auto_highlight_Attr, keep);
  return result;
}

int cascade_find_mnemonic(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const DBHandle menu = menu_of(c);
  if (menu == DB_HANDLE_ERROR) return -1;
  const int character = args->next_int();
  void* found = args->next_ptr();
  void* container = args->next_ptr();
  return _ui_krn_class_do_operation(menu, UI_find_mnemonic_Op, character, found, container,
                                    args->next_ptr());
}

int cascade_popup_allowed(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  auto* allowed = static_cast<int*>(args->next_ptr());
  // A popup menu is allowed on an insensitive cascade only if the application asked for it and the
  // menu is not the cascade's own. Equal ids give 0, as that menu is the one that may not open.
  if (allowed != nullptr) {
    *allowed = menu_sensitivity(c) == 0 && get(c, UI_popup_when_insen_Attr) != 0 &&
                       get(c, UI_popup_menu_id_Attr) != get(c, UI_child_menu_id_Attr)
                   ? 1
                   : 0;
  }
  return 0;
}

int cascade_take_focus_on_action(DBHandle c, int operation, ui_arg_cursor* args) {
  // The arguments are read through a copy, so that super finds the original cursor at its start.
  ui_arg_cursor copy(*args);
  const int action = copy.next_int();
  auto* take = static_cast<int*>(copy.next_ptr());
  if (action == kActSelect || action == kActCollapse || action == kActEnter ||
      action == kActExit) {
    // Select takes the focus only where capture is in use; Collapse, Enter and Exit never do.
    if (take != nullptr) *take = action == kActSelect ? _ui_use_capture() : 0;
    return 0;
  }
  return super(c, operation, args);
}

int cascade_is_resource_attr(DBHandle c, int operation, ui_arg_cursor* args) {
  ui_arg_cursor copy(*args);
  const int attribute = copy.next_int();
  auto* answer = static_cast<int*>(copy.next_ptr());
  // The mouse wheel attribute is answered with 0 here, and the superclass decides about all
  // others.
  if (attribute == UI_allow_mouse_wheel_Attr) {
    if (answer != nullptr) *answer = 0;
    return 0;
  }
  return super(c, operation, args);
}

// The ids the class registers; the superclass answers the last three.
// clang-format off
#define UI_CASCADEBUTTON_OPERATIONS(X) \
  X(UI_menu_popup_Op, cascade_menu_popup) \
  X(UI_menu_close_Op, cascade_menu_close) \
  X(UI_get_image_size_Op, super) \
  X(UI_get_string_size_Op, super) \
  X(UI_set_font_Op, super)
// The ids other parts of the toolkit call.
#define UI_CASCADEBUTTON_UNLISTED_OPERATIONS(X) \
  X(UI_select_item_Op, cascade_select_item) \
  X(UI_activate_item_Op, cascade_activate_item) \
  X(UI_key_press_Op, cascade_key_press) \
  X(UI_pointer_motion_Op, cascade_pointer_motion) \
  X(UI_show_item_Op, cascade_show_item) \
  X(UI_find_mnemonic_Op, cascade_find_mnemonic) \
  X(UI_popup_allowed_Op, cascade_popup_allowed) \
  X(UI_take_focus_on_action_Op, cascade_take_focus_on_action) \
  X(UI_is_resource_attr_Op, cascade_is_resource_attr)
// clang-format on

UI_OP_TABLE_DEFINE(kCascadeOps, UI_CASCADEBUTTON_OPERATIONS, UI_CASCADEBUTTON_UNLISTED_OPERATIONS)

int cascade_do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  return _ui_krn_op_table_run(kCascadeOps_rows, super, c, operation, args);
}

// ---- Trails --------------------------------------------------------------------------------

using trail_writer = int (*)(DBHandle, int);
using trail_reader = int (*)(DBHandle, int, const WCHAR**);
trail_writer g_super_write_trail = nullptr;
trail_reader g_super_read_trail = nullptr;

// A checkable cascade's Activate records the check state it left.
int cascade_write_trail_data(DBHandle c, int action) {
  // Only a checkable cascade's Activate has a state to record; everything else is written by the
  // superclass, or refused with -1 if it has no writer.
  if (action == kActActivate && get(c, UI_allow_check_Attr) != 0)
    return _ui_trail_write_check_state(c, action);
  return g_super_write_trail != nullptr ? g_super_write_trail(c, action) : -1;
}

int cascade_read_trail_data(DBHandle c, int action, const WCHAR** cursor) {
  switch (action) {
    case kActSelect:
      // A recorded Select fails if the menu cannot open now, so the playback learns that the state
      // differs from the recording.
      if (menu_sensitivity(c) == 0) return -1;
      // In tutorial mode the action is replayed through the class operation; otherwise the menu is
      // opened directly.
      if (_ui_trail_tutorial_mode() != 0)
        return _ui_krn_class_do_operation(c, UI_replay_action_Op, kActSelect);
      return open(c, true);
    case kActActivate:
      // Activate can be replayed only on a split cascade, since a plain one just opens its menu.
      if (get(c, UI_sensitive_Attr, 1) == 0 || !split(c)) return -1;
      // Tested before the tutorial mode, so that the check state written by
      // cascade_write_trail_data is read back from the cursor in either mode.
      if (get(c, UI_allow_check_Attr) != 0) return _ui_trail_read_check_state(c, action, cursor);
      if (_ui_trail_tutorial_mode() != 0)
        return _ui_krn_class_do_operation(c, UI_replay_action_Op, kActActivate);
      return 0;
    default: return g_super_read_trail != nullptr ? g_super_read_trail(c, action, cursor) : -1;
  }
}

}  // namespace

int _ui_cascadebtn_get_methods(DBHandle class_key, ui_class_part_a* /*a*/, ui_class_part_b* b,
                               ui_instance_methods* m) {
  // The records and trail actions are registered before any method is replaced, so a failure
  // returns with the superclass's methods still in place.
  if (menus::add_class_records(class_key, "_ui_cascadebtn_get_methods", kPrivate, kDefaults,
                               kApplAttrs, static_cast<int>(std::size(kApplAttrs))) != 0)
    return -1;
  _ui_krn_add_action_attrs(class_key, kCascadeOps_listed, static_cast<int>(std::size(kCascadeOps_listed)));
  if (_ui_krn_set_trail_actions(class_key, kTrailActions,
                                static_cast<int>(std::size(kTrailActions))) != 0)
    return -1;
  // The superclass's methods have to be saved before the assignments below. Saved afterwards, they
  // would be this class's own, and super would call itself without end.
  g_super_do_operation = m->do_operation;
  // The table stores the trail methods under a general function type, so they are cast back to
  // their real signature before a call; the replacements below are cast the other way.
  g_super_write_trail =
      reinterpret_cast<trail_writer>(reinterpret_cast<void (*)()>(m->write_trail_data));
  g_super_read_trail =
      reinterpret_cast<trail_reader>(reinterpret_cast<void (*)()>(m->read_trail_data));
  m->write_trail_data =
      reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(cascade_write_trail_data));
  m->read_trail_data =
      reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(cascade_read_trail_data));
  b->init_instance = cascade_init;
  b->create_instance = cascade_create_instance;
  // Used for visibility and sensitivity, where the stored attribute may show the menu's state
  // instead of the application's wish.
  m->modify_unchanged = cascade_effective_state;
  m->modify = cascade_modify;
  m->do_operation = cascade_do_operation;
  m->pre_callback = cascade_pre_callback;
  m->post_callback = cascade_post_callback;
  m->unmanage = cascade_unmanage;
  m->destroy = cascade_destroy;
  m->resize = cascade_resize;
  m->mnemonic = mnemonic;
  m->accelerator = cascade_accel_activate;
  m->get_size = cascade_get_size;
  m->mousewheel = cascade_mousewheel;
  m->unrealize = cascade_unrealize;
  return 0;
}
