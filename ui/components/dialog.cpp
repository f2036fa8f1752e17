// The Dialog: the toolkit's top-level component. Its registration, its
// lifecycle (create, manage and display, unmanage with the remembered
// place and size, destroy), its operations, its layout with menu bar and
// standard buttons, and the checks its modify applies.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "comp_common.h"
#include "plat/nonclient.h"
#include "rtlcore/memmgr.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attr_steps.h"
#include "uikernel/class_ids.h"
#include "uikernel/device_hash.h"
#include "dialog_internal.h"
#include "uicomponents/dialog.h"
#include "uicomponents/dialog_blocking.h"
#include "uicomponents/dialog_buttons.h"
#include "uicomponents/dialog_position.h"
#include "uicomponents/dialog_stacking.h"
#include "uicomponents/layout.h"
#include "uicomponents/uint_dialog.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/devices.h"
#include "uikernel/event_loop.h"
#include "uikernel/fonts.h"
#include "uikernel/genclass.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/user_class.h"
#include "uikernel/operations.h"
#include "uiplatform/active_menus.h"
#include "uiplatform/cursors.h"
#include "uiplatform/focus.h"
#include "uiplatform/fonts.h"
#include "uiplatform/redraw_list.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"
#include "uiresources/commands.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/grid.h"
#include "uiresources/instances.h"
#include "uiresources/key_table.h"
#include "uiresources/trail.h"

using comp::get;
using comp::has;
using comp::path;
using comp::put;

namespace {

using dlg::kActionActivate;
using dlg::kDialogClientRect, dlg::kDialogXOffset, dlg::kDialogYOffset, dlg::kDockedParent,
    dlg::kFocused, dlg::kFrameStyleID, dlg::kHaveChildResized, dlg::kInsideHorz, dlg::kInsideVert,
    dlg::kNaturalHeight, dlg::kNaturalWidth, dlg::kProgResize, dlg::kScreenRect,
    dlg::kSystemFunctions;
using dlg::kActionArm, dlg::kActionClose, dlg::kActionDefaultButton, dlg::kActionMinimize,
    dlg::kActionMove, dlg::kActionResize, dlg::kActionRestore;
using comp::kActFocusIn, comp::kActFocusOut;
using comp::kNoKey;
using dlg::kAppActivated;

// The table of defaults holds integers, so a text default travels as its address. The text has to
// outlive the table, as a string literal does.
intptr_t text_arg(const char* s) { return reinterpret_cast<intptr_t>(s); }

// A copy in the memory manager's memory, which the caller frees.
char* copy_text(const char* s) {
  // The terminator is counted in, so the copy is a complete string. s must not be null; a null
  // result means that getmem gave no memory.
  const size_t n = std::strlen(s) + 1;
  auto* copy = static_cast<char*>(getmem(n));
  if (copy != nullptr) std::memcpy(copy, s, n);
  return copy;
}

// The class's private attributes.
const ui_class_attr_name kDialogPrivate[] = {
    {UI_dialog_inside_screen_horz_Attr, "_InsideScreenHorz"},
    {UI_dialog_inside_screen_vert_Attr, "_InsideScreenVert"},
    {UI_dialog_have_child_resized_Attr, "_HaveChildResized"},
    {UI_dialog_prog_resize_Attr, "_ProgResize"},
    {UI_dialog_focused_Attr, "_Focused"},
    {UI_dialog_delayed_select_Attr, "_DelayedSelect"},
    {UI_dialog_issued_select_Attr, "_IssuedSelect"},
    {UI_dialog_registered_select_Attr, "_RegisteredSelect"},
    {UI_dialog_std_button_cnt_Attr, "_StdButtonCnt"},
    {UI_dialog_menubar_offset_Attr, "_MenubarOffset"},
    {UI_dialog_screen_rect_x_Attr, "_ScreenRectX"},
    {UI_dialog_screen_rect_y_Attr, "_ScreenRectY"},
    {UI_dialog_screen_rect_width_Attr, "_ScreenRectWidth"},
    {UI_dialog_screen_rect_height_Attr, "_ScreenRectHeight"},
    {UI_dialog_frame_style_id_Attr, "_FrameStyleID"},
    {UI_dialog_frame_margins_Attr, "_FrameMargins"},
    {UI_dialog_natural_width_Attr, "_NaturalWidth"},
    {UI_dialog_natural_height_Attr, "_NaturalHeight"},
    {UI_dialog_docked_parent_Attr, "_DockedParent"},
    {UI_dialog_x_offset_Attr, "_DialogXOffset"},
    {UI_dialog_y_offset_Attr, "_DialogYOffset"},
    {UI_dialog_std_separator_Attr, "_StdSeparator"},
    {UI_dialog_dependent_data_Attr, "_DependentData"},
    {UI_dialog_system_functions_Attr, "_SystemFunctions"},
    {UI_dialog_rect_Attr, "_DialogRect"},
    {UI_dialog_client_rect_Attr, "_DialogClientRect"},
    {UI_dialog_group_widths_Attr, "_DialogGroupWidths"},
    {UI_dialog_group_heights_Attr, "_DialogGroupHeights"},
    {UI_ATTR_LIST_END, nullptr}};
// The defaults, in registration order: empty texts 0, no component kNoKey.
// clang-format off
const ui_attr_default kDialogDefaults[] = {
    {UI_attach_left_Attr, 0}, {UI_attach_top_Attr, 0}, {UI_attach_right_Attr, 0},
    {UI_attach_bottom_Attr, 0}, {UI_horz_point_Attr, 0}, {UI_horz_method_Attr, 0},
    {UI_horz_position_Attr, -1}, {UI_horz_dialog_Attr, 0}, {UI_horz_at_point_Attr, 0},
    {UI_horz_pos_offset_Attr, -1}, {UI_vert_point_Attr, 3}, {UI_vert_method_Attr, 0},
    {UI_vert_position_Attr, -1}, {UI_vert_dialog_Attr, 0}, {UI_vert_at_point_Attr, 3},
    {UI_vert_pos_offset_Attr, -1}, {UI_remember_position_Attr, 1}, {UI_remember_size_Attr, 1},
    {UI_top_screen_offset_Attr, -1}, {UI_bottom_screen_offset_Attr, -1},
    {UI_left_screen_offset_Attr, -1}, {UI_right_screen_offset_Attr, -1}, {579, 0}, {580, 0},
    {581, -1}, {582, -1}, {560, 1}, {561, 1}, {UI_size_to_fit_Attr, 0}, {UI_horz_offset_Attr, -1},
    {UI_vert_offset_Attr, -1}, {UI_top_offset_Attr, -1}, {UI_bottom_offset_Attr, -1},
    {UI_left_offset_Attr, -1}, {UI_right_offset_Attr, -1}, {588, 0}, {589, 0},
    {UI_left_decor_dim_Attr, 0}, {UI_top_decor_dim_Attr, 0}, {UI_right_decor_dim_Attr, 0},
    {UI_bottom_decor_dim_Attr, 0}, {UI_list_item_height_Attr, 0}, {UI_label_Attr, 0}, {659, 0},
    {660, 0}, {UI_x_pos_Attr, -32768}, {UI_y_pos_Attr, -32768}, {UI_width_Attr, -1},
    {UI_height_Attr, -1}, {585, -1}, {586, -1}, {UI_dialog_style_Attr, 0}, {UI_tool_style_Attr, 0},
    {UI_accept_first_mouse_Attr, 2}, {UI_cascade_Attr, 0}, {UI_horz_cascade_offset_Attr, -1},
    {UI_vert_cascade_offset_Attr, -1}, {UI_gravity_Attr, 1}, {577, 0}, {608, 0},
    {UI_orientation_Attr, 0}, {UI_layout_Attr, 0}, {UI_help_timer_Attr, 1000},
    {UI_help_reset_Attr, 500}, {UI_help_type_Attr, 2},
    {UI_cursor_Attr, text_arg("UI arrow cursor image")}, {UI_comp_style_Attr, 0},
    {UI_style_aware_Attr, 0}, {UI_style_id_Attr, 0}, {583, 0}, {UI_style_part_Attr, 0},
    {UI_style_part_id_Attr, -1}, {UI_focus_Attr, 0}, {UI_revert_focus_Attr, 0},
    {UI_revert_dialog_focus_Attr, 0}, {UI_prog_focus_change_Attr, 0},
    {UI_allow_parent_focus_Attr, 0}, {640, 0}, {657, 0}, {658, 0}, {UI_class_parts_Attr, 0},
    {UI_in_eventloop_Attr, 0}, {UI_start_location_Attr, 0}, {UI_force_on_screen_Attr, 1},
    {UI_parent_menu_index_Attr, -1}, {UI_place_holder_menu_Attr, 0},
    {UI_place_holder_button_Attr, 0}, {UI_mapped_Attr, 1}, {UI_parent_Attr, kNoKey},
    {UI_blocked_in_cb_Attr, 1}, {UI_decorated_Attr, 1}, {UI_resizeable_Attr, 1},
    {UI_fixed_width_Attr, 0}, {UI_fixed_height_Attr, 0}, {UI_size_box_Attr, 0},
    {UI_title_bar_Attr, 1}, {UI_system_menu_button_Attr, 1}, {UI_lower_button_Attr, 1},
    {UI_close_button_Attr, 2}, {UI_help_button_Attr, 0}, {UI_maximize_button_Attr, 0},
    {UI_minimize_button_Attr, 0}, {UI_minimized_Attr, 0}, {UI_maximized_Attr, 0},
    {UI_system_frame_Attr, 1}, {UI_system_title_bar_Attr, 1}, {UI_label_alignment_Attr, 0},
    {UI_button_alignment_Attr, 1}, {UI_truncate_label_Attr, 1}, {656, 0}, {584, -1},
    {UI_drop_shadow_Attr, 0}, {UI_bitmap_Attr, 0}, {UI_title_bar_image_Attr, 0}, {578, 0},
    {UI_managed_Attr, 0}, {UI_overlay_plane_Attr, 1}, {UI_menu_names_Attr, 0},
    {UI_foreground_color_Attr, 21}, {UI_background_color_Attr, 20}, {UI_default_button_Attr, 0},
    {UI_horz_size_Attr, -1}, {UI_vert_size_Attr, -1}, {UI_modal_overide_Attr, 0},
    {UI_user_data_Attr, 0}, {UI_user_class_Attr, 0}, {UI_palette_Attr, 0}, {UI_context_id_Attr, 0},
    {UI_auto_focus_Attr, 1}, {UI_auto_raise_Attr, 1}, {UI_allow_background_raise_Attr, 0},
    {UI_mnemonic_table_Attr, 0}, {UI_container_Attr, 0}, {587, kNoKey}, {UI_naked_window_Attr, 0},
    {UI_accelerator_Attr, 0}, {UI_accelerator_code_Attr, 0}, {UI_select_command_Attr, 0},
    {UI_select_command_id_Attr, 0}, {UI_activate_command_Attr, 0}, {UI_activate_command_id_Attr, 0},
    {UI_res_search_id_Attr, 0}, {UI_in_child_resize_Attr, 0}, {562, 0}, {UI_user_resize_Attr, 0},
    {563, 0}, {UI_valid_drop_site_Attr, 1}, {UI_valid_drop_types_Attr, 0},
    {UI_popup_ancestor_Attr, kNoKey}, {UI_overlapping_ancestor_Attr, kNoKey},
    {UI_focus_follows_pointer_Attr, 0}, {UI_always_above_Attr, 0}, {UI_associate_Attr, kNoKey},
    {UI_check_default_button_Attr, 1}, {UI_owner_id_Attr, kNoKey}, {UI_redraw_Attr, 1},
    {UI_sizing_type_Attr, 0}, {UI_banding_Attr, 0}, {UI_tracking_Attr, 1},
    {UI_display_flags_Attr, 5}, {UI_alpha_value_Attr, 255}, {UI_cmd_update_mode_Attr, 1}, {564, 0},
    {UI_virtual_Attr, 0}, {UI_columns_Attr, 0}, {UI_min_columns_Attr, 0}, {UI_rows_Attr, 0},
    {UI_min_rows_Attr, 0}, {UI_trail_tag_list_Attr, 0}, {565, 0}, {566, 1}, {567, 0},
    {UI_blocking_level_Attr, 0}, {UI_collapsable_Attr, 1}, {UI_hash_table_Attr, 0},
    {UI_ATTR_LIST_END, 0}};
const int kDialogApplAttrs[] = {
    UI_label_Attr, UI_bitmap_Attr, UI_title_bar_image_Attr, UI_x_pos_Attr, UI_y_pos_Attr,
    UI_user_input_Attr, UI_focus_Attr, UI_revert_focus_Attr, UI_revert_dialog_focus_Attr,
    UI_allow_parent_focus_Attr, UI_visible_Attr, UI_mapped_Attr, UI_gravity_Attr,
    UI_dialog_style_Attr, UI_accept_first_mouse_Attr, UI_system_menu_button_Attr,
    UI_lower_button_Attr, UI_close_button_Attr, UI_help_button_Attr, UI_maximize_button_Attr,
    UI_minimize_button_Attr, UI_maximized_Attr, UI_minimized_Attr, UI_user_resize_Attr,
    UI_system_frame_Attr, UI_system_title_bar_Attr, UI_label_alignment_Attr,
    UI_button_alignment_Attr, UI_truncate_label_Attr, UI_start_location_Attr,
    UI_force_on_screen_Attr, UI_overlay_plane_Attr, UI_horz_point_Attr, UI_horz_method_Attr,
    UI_horz_position_Attr, UI_horz_dialog_Attr, UI_horz_at_point_Attr, UI_horz_pos_offset_Attr,
    UI_vert_point_Attr, UI_vert_method_Attr, UI_vert_position_Attr, UI_vert_dialog_Attr,
    UI_vert_at_point_Attr, UI_vert_pos_offset_Attr, UI_remember_position_Attr,
    UI_blocked_in_cb_Attr, UI_title_bar_Attr, UI_help_type_Attr, UI_width_Attr, UI_height_Attr,
    UI_default_button_Attr, UI_horz_size_Attr, UI_vert_size_Attr, UI_user_data_Attr,
    UI_user_class_Attr, UI_context_id_Attr, UI_auto_focus_Attr, UI_auto_raise_Attr,
    UI_allow_background_raise_Attr, UI_place_holder_menu_Attr, UI_remember_size_Attr,
    UI_cursor_Attr, UI_comp_style_Attr, UI_style_aware_Attr, UI_style_part_Attr,
    UI_select_command_id_Attr, UI_activate_command_id_Attr, UI_top_screen_offset_Attr,
    UI_bottom_screen_offset_Attr, UI_left_screen_offset_Attr, UI_right_screen_offset_Attr,
    UI_decorated_Attr, UI_left_decor_dim_Attr, UI_top_decor_dim_Attr, UI_right_decor_dim_Attr,
    UI_bottom_decor_dim_Attr, UI_valid_drop_site_Attr, UI_valid_drop_types_Attr,
    UI_always_above_Attr, UI_resizeable_Attr, UI_fixed_width_Attr, UI_fixed_height_Attr,
    UI_check_default_button_Attr, UI_owner_Attr, UI_redraw_Attr, UI_modal_overide_Attr,
    UI_accelerator_Attr, UI_alpha_value_Attr, UI_drop_shadow_Attr, UI_sizing_type_Attr,
    UI_tracking_Attr, UI_virtual_Attr, UI_columns_Attr, UI_min_columns_Attr, UI_rows_Attr,
    UI_min_rows_Attr, UI_trail_tag_list_Attr};
// Pins the length of the list: adding or dropping an attribute without changing this number stops
// the build.
static_assert(std::size(kDialogApplAttrs) == 97);
// clang-format on
const int kDialogTrailActions[] = {UI_Activate_Action,  UI_FocusIn_Action,  UI_FocusOut_Action,
                                   UI_Close_Action,     UI_Minimize_Action, UI_Restore_Action,
                                   UI_Resize_Action,    UI_Move_Action,     UI_DefaultButton_Action,
                                   UI_DragEnter_Action, UI_DragOver_Action, UI_DragLeave_Action,
                                   UI_Drop_Action};

// The superclass's operation method, saved by _ui_dialog_get_methods before the Dialog's own takes
// its slot. dialog_super calls it without a null test, so no operation may run before
// registration.
int (*g_dialog_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;
// Kept in the general method type of the table; dialog_read_trail_data casts it to the reader type
// before it is called.
ui_method g_dialog_super_read_trail = nullptr;
ui_method g_dialog_super_write_trail = nullptr;

using comp::managed;
using comp::realized;
using comp::valid;
using dlg::handle;
// A docked-parent attribute that holds the error handle, 0 or a dead key counts as not docked.
bool docked(DBHandle d) { return valid(handle(d, kDockedParent)); }
// Turns a missing text into an empty one, so callers can test the first character or pass the
// result to strcmp without a null test.
const char* text_of(DBHandle c, int id) {
  const char* t = comp::text(c, id);
  return t != nullptr ? t : "";
}

// The dialog a name stands for: the component of that name in the device
// of that name.
DBHandle dialog_named(const char* name) { return _ui_mgr_find_component(name, name); }

// ---- Create ---------------------------------------------------------------------------------

// A new dialog starts from the help timings and type set for the whole
// toolkit.
int dialog_init_instance(DBHandle d, DBHandle /*argument*/) {
  _ui_comp_copy_help_settings(d);
  return 0;
}

int dialog_setup_instance(DBHandle /*parent*/, DBHandle d, const char* /*name*/) {
  uigc_comp_load_style(d);
  uigc_comp_load_style_part(d);
  // Focus changes are not written to trails: replaying a click brings them.
  _ui_krn_set_trail_output(d, kActFocusIn, 0);
  _ui_krn_set_trail_output(d, kActFocusOut, 0);
  // Code 0, the class default, stands for no accelerator.
  const int accelerator = get(d, UI_accelerator_code_Attr);
  if (accelerator != 0) _ui_krn_set_accelerator(d, accelerator);
  return 0;
}

// AlwaysAbove names the dialog this one keeps in front of; the reports do
// not fail the creation.
void dialog_set_associate(DBHandle d) {
  // Cleared before any test, so each refusal below leaves the dialog without an associate.
  put(d, UI_associate_Attr, kNoKey);
  const char* name = text_of(d, UI_always_above_Attr);
  if (*name == 0) return;
  const DBHandle other = dialog_named(name);
  if (!valid(other)) {
    _ui_msg_error(UI_MSG_APPLICATION, "Dialog <%s> does not exist: %s", name, path(d));
  } else if (other == d) {
    _ui_msg_error(UI_MSG_APPLICATION, "Dialog <%s> cannot be AlwaysAbove itself", name);
  } else if (std::strcmp(text_of(other, UI_always_above_Attr), db_key_name(d)) == 0) {
    // The other dialog already names this one in its own AlwaysAbove. Accepting the link would
    // have both claim the place in front of each other.
    _ui_msg_error(UI_MSG_APPLICATION, "Dialog <%s> is AlwaysAbove: %s", name, path(d));
  } else {
    put(d, UI_associate_Attr, static_cast<intptr_t>(other));
  }
}

// Only a free dialog with the system frame has decoration to count; otherwise all sizes and
// offsets are stored as 0. With frame sides of 4 and a title height of 23, a decorated dialog with
// a title bar gets left 4 and top 27; without the decoration but with the title bar the top is 23
// and the rest 0.
void dialog_set_decor_dims(DBHandle d) {
  int dims[4] = {0, 0, 0, 0};  // left, top, right, bottom
  int offset_x = 0, offset_y = 0;
  if (dialog_is_free(d) && get(d, UI_system_frame_Attr, 1) == 1) {
    const ui_frame_metrics* f = _ui_get_frame_metrics();
    if (f != nullptr) {
      if (get(d, UI_decorated_Attr, 1) != 0) {
        dims[0] = f->left;
        dims[1] = f->top;
        dims[2] = f->right;
        dims[3] = f->bottom;
      }
      if (get(d, UI_title_bar_Attr, 1) != 0) dims[1] += f->title_height;
      // The offsets are taken only from metrics marked as measured, whereas the decor sizes above
      // use the metrics either way.
      if (f->measured != 0) {
        offset_x = f->left;
        offset_y = f->top;
      }
    }
  }
  put(d, kDialogXOffset, offset_x);
  put(d, kDialogYOffset, offset_y);
  put(d, UI_left_decor_dim_Attr, dims[0]);
  put(d, UI_top_decor_dim_Attr, dims[1]);
  put(d, UI_right_decor_dim_Attr, dims[2]);
  put(d, UI_bottom_decor_dim_Attr, dims[3]);
}

int dialog_press_default_button(DBHandle d);

// Action callbacks carry a plain pointer. dialog_create_instance packed the dialog's handle into
// it, and it is unpacked here.
void press_default_button_action(void* data, void*) {
  dialog_press_default_button(static_cast<DBHandle>(reinterpret_cast<intptr_t>(data)));
}

// A failing step sets the result to -1 but does not end the work: one menu that cannot be found
// does not keep the others from getting their parent, and the default button action is bound in
// any case.
int dialog_create_instance(DBHandle /*parent*/, DBHandle d, const char* name) {
  static const char* const fn = "dialog_create_instance";
  int result = 0;
  // The dialog's images are looked for along its device's search path.
  const int path = _ui_krn_get_res_search_id(d);
  put(d, UI_res_search_id_Attr, path);
  put(d, UI_overlay_plane_Attr, _ui_use_overlay_plane());
  dialog_set_associate(d);
  if (*text_of(d, UI_cursor_Attr) != 0) _ui_cursor_load(text_of(d, UI_cursor_Attr), path);
  for (int id : {UI_bitmap_Attr, UI_title_bar_image_Attr}) {
    if (*text_of(d, id) != 0) _ui_image_load(text_of(d, id), path);
  }
  // The frame uses style 1 where that style defines part 212, else the dialog's own style.
  // dialog_refresh_colors makes the same choice again when the styles change, so the two
  // expressions have to stay alike.
  put(d, kFrameStyleID, _ui_style_defines_part(1, 212, 0) != 0 ? 1 : get(d, UI_style_id_Attr));
  dialog_build_title_bar(d);
  dialog_update_system_functions(d);
  dialog_set_decor_dims(d);
  // Virtual and docked dialogs get no window here. dialog_get_nursery can still realize one later,
  // a docked dialog with its dock as the owner.
  if (get(d, UI_virtual_Attr) == 0 && !docked(d)) {
    const dialog_ops* ops = dialog_platform();
    if (ops != nullptr && ops->realize(d, d, name) == -1) {
      _ui_msg_error(UI_MSG_INTERNAL, "Failed to realize dialog <%s>", name);
      result = -1;
    }
  }
  if (has(d, UI_menu_names_Attr)) {
    void* data = nullptr;
    const int n = _ui_attr_retrieve(d, UI_menu_names_Attr, &data);
    // A negative count is reported, and the loop below then runs zero times.
    if (n < 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error inquiring UI_menu_names_Attr of Dialog: %s", fn, name);
      result = -1;
    }
    auto* const* names = static_cast<char* const*>(data);
    for (int i = 0; i < n; ++i) {
      const DBHandle menu = _ui_krn_find_menu(d, names[i]);
      if (!valid(menu)) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s - error finding menu: %s, for Dialog: %s", fn, names[i], name);
        result = -1;
      } else if (_ui_attr_modify_int(menu, UI_parent_Attr,
                                     reinterpret_cast<const void*>(static_cast<intptr_t>(d))) !=
                 0) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s - error modifying UI_parent_Attr of menu: %s", fn, names[i]);
        result = -1;
      }
    }
  }
  // The dialog's own handle is the callback data, so press_default_button_action knows which
  // dialog to act on.
  _ui_krn_set_action_callback(d, kActionDefaultButton, press_default_button_action,
                              reinterpret_cast<void*>(static_cast<intptr_t>(d)), nullptr);
  return result;
}

// ---- Manage ---------------------------------------------------------------------------------

// Columns and rows in characters of the dialog's font raise its minimum
// and size.
void apply_character_sizes(DBHandle d) {
  const int columns = get(d, UI_columns_Attr), min_columns = get(d, UI_min_columns_Attr);
  const int rows = get(d, UI_rows_Attr), min_rows = get(d, UI_min_rows_Attr);
  // With all four at 0, their class default, the sizes stay as the layout left them and no font is
  // looked up.
  if (columns <= 0 && min_columns <= 0 && rows <= 0 && min_rows <= 0) return;
  // The font with id 0 is the fallback. A style id other than -1 lets the style name its own font
  // for the part, with this one passed along as the default.
  DBHandle font = _ui_krn_font_by_id(0);
  if (get(d, UI_style_id_Attr) != -1)
    font = _ui_style_get_metric(get(d, UI_style_id_Attr), get(d, UI_style_part_id_Attr, -1), font);
  int cw = 0, ch = 0;
  _ui_font_get_metrics(font, &cw, &ch);
  // Only ever enlarges. With characters 8 wide, 40 columns and 20 min columns, the minimum width
  // becomes at least 160 and the width at least 320; a layout that already needs 400 keeps its
  // 400.
  const auto raise = [d](int id, int to) {
    if (get(d, id) < to) put(d, id, to);
  };
  raise(UI_min_width_Attr, min_columns * cw);
  raise(UI_width_Attr, std::max(columns, min_columns) * cw);
  raise(UI_min_height_Attr, min_rows * ch);
  // Taking the larger of the two keeps the size from falling below the minimum: rows 0 with min
  // rows 10 gives 10 rows for both.
  raise(UI_height_Attr, std::max(rows, min_rows) * ch);
}

// The first report goes out in any case; the second needs a live key, because it names the
// component by its path.
void unexpected_child(const char* fn, const char* what, DBHandle child) {
  _ui_msg_error(UI_MSG_SEVERE, "%s: %s", fn, what);
  if (valid(child)) _ui_msg_error(UI_MSG_SEVERE, "%s: Unexpected child resize from component '%s'", fn, path(child));
}

// The command palette the dialog's Palette names; 0 when it names none,
// reported when the name is set but no palette has it.
int named_palette(DBHandle d) {
  const char* name = text_of(d, UI_palette_Attr);
  if (*name == 0) return 0;
  const int palette = _uicmd_palette_find(name);
  if (palette == 0) {
    const char* attribute = _ui_krn_attr_name(d, UI_palette_Attr);
    _ui_msg_error(UI_MSG_APPLICATION, "Failed to find palette '%s' on component: %s, attribute: %s", name, path(d),
                  attribute != nullptr ? attribute : "");
  }
  return palette;
}

// Works in passes: measure the contents, add the frame margins, choose between the measured and
// the remembered size, lay the children out at that size, then display. A second layout follows
// when displaying may have made the first one out of date. The focus, the pointer and the command
// palette come last, when the dialog has its final size.
int dialog_manage(DBHandle d) {
  static const char* const fn = "dialog_manage";
  put(d, UI_display_flags_Attr, 5);
  _ui_redraw_list_enable(d);
  _ui_count_std_buttons(d);
  // The measuring below ends by writing the new size into the same two attributes, so the
  // remembered values have to be read first.
  const int remembered_w = get(d, UI_width_Attr), remembered_h = get(d, UI_height_Attr);
  DBHandle ignored = DB_HANDLE_ERROR;
  _ui_adjust_layout(d, 0, nullptr, 0, 0, &ignored);
  apply_character_sizes(d);
  int band[4] = {0, 0, 0, 0};
  _ui_adjust_dialog(d, 0, band);
  // The measured sizes are those of the contents; dialog_frame_rect turns them into sizes of the
  // whole dialog. With margins of 5 on each side, 200 by 100 becomes 210 by 110. Minimum and size
  // are both converted so that they stay comparable.
  int minimum[4] = {0, 0, get(d, UI_min_width_Attr), get(d, UI_min_height_Attr)};
  dialog_frame_rect(d, minimum, 1);
  int size[4] = {0, 0, get(d, UI_width_Attr), get(d, UI_height_Attr)};
  dialog_frame_rect(d, size, 1);
  _ui_set_min_size(d, minimum[2], minimum[3]);
  _ui_set_component_size(d, size[2], size[3]);
  // A dialog that may not collapse gets its full measured size as the minimum.
  if (get(d, UI_collapsable_Attr, 1) == 0) _ui_set_min_size(d, size[2], size[3]);
  // The remembered size: a missing width or height takes the new one; a
  // size below the minimum is dropped.
  int rw = remembered_w, rh = remembered_h;
  // A remembered -1 by 300 becomes the new width by 300, and 400 by -1 becomes 400 by the new
  // height. With -1 by -1 both turn into 0, which the test further down takes as nothing
  // remembered.
  if (rw < 0 && rh > 0) rw = size[2];
  if (rh < 0) {
    if (rw < 1) {
      rw = rh = 0;
    } else {
      rh = size[3];
    }
  }
  int w = size[2], h = size[3];
  bool remembered = false;
  if (rw > 0 && rh > 0) {
    const int mw = get(d, UI_min_width_Attr), mh = get(d, UI_min_height_Attr);
    // Width and height stand or fall together: with a minimum of 300 by 200, a remembered 500 by
    // 150 is dropped whole and the measured size is used.
    if (rw < mw || rh < mh) {
      _ui_msg_info(UI_MSG_INTERNAL, "%s - remembered size of dialog %s [%d,%d] less than min size [%d,%d]", fn,
                   path(d), rw, rh, mw, mh);
    } else {
      w = rw;
      h = rh;
      remembered = true;
    }
  }
  // Laid out before the dialog is displayed, and with set_size 1, so the width and height
  // attributes hold the chosen size by the time display_dialog reads them.
  const int first[2] = {w, h};
  DBHandle unexpected = DB_HANDLE_ERROR;
  dialog_layout_contents(d, first, 1, &unexpected);
  put(d, UI_managed_Attr, 1);
  int changed = 0;
  const int result = display_dialog(d, &changed);
  // Displaying can alter the size, and a remembered size is confirmed the same way: the contents
  // are laid out again at what the attributes now hold. set_size is 0 because the size comes from
  // those attributes.
  if (remembered || changed != 0) {
    const int now[2] = {get(d, UI_width_Attr), get(d, UI_height_Attr)};
    DBHandle again = DB_HANDLE_ERROR;
    dialog_layout_contents(d, now, 0, &again);
    // The first offender is kept; one found in the second pass is reported only when the first
    // pass found none.
    if (!valid(unexpected)) unexpected = again;
  }
  if (valid(unexpected)) unexpected_child(fn, "a child resized itself while the dialog was laid out", unexpected);
  _ui_set_component_size(d, get(d, UI_width_Attr), get(d, UI_height_Attr));
  if (const dialog_ops* ops = dialog_platform(); ops != nullptr && realized(d)) ops->min_size_changed(d);
  _ui_focus_first(d);
  // While a trail is read, a deferred focus may be applied here but the pointer is not moved.
  // Otherwise the pointer goes to the default button, provided the setting asks for it and the
  // button has a window.
  if (get(d, UI_mapped_Attr, 1) != 0) {
    if (_ui_is_reading_trail() != 0) {
      if (get(d, UI_auto_focus_Attr, 1) == 1) _ui_focus_apply_deferred();
    } else if (_ui_get_snap_to_default_button() != 0) {
      const DBHandle button = _ui_krn_find_default_button(d);
      if (valid(button) && realized(button)) {
        int x = 0, y = 0;
        _ui_get_screen_pos(button, &x, &y);
        // The middle of the button: one at (100, 50) that is 80 wide and 24 high puts the pointer
        // at (140, 62).
        _ui_set_cursor_pos(x + get(button, UI_width_Attr) / 2, y + get(button, UI_height_Attr) / 2);
      }
    }
  }
  // unmanage_dialog undoes this registration and looks the palette up by name again to do so.
  if (const int palette = named_palette(d); palette != 0) _uicmd_palette_register_device(palette, d);
  return result;
}

// ---- Unmanage and destroy -------------------------------------------------------------------

int unmanage_dialog(DBHandle d) {
  // The order is: focus timer, help event, open menus, window, remembered place and size, and last
  // the managed flag and the parent. The place and size are taken from the dialog's attributes,
  // not asked of the window here.
  _ui_focus_cancel_timer(d);
  uit()._ui_help_event(d, 4);
  // Closes this dialog's open menus from the top of the stack down and stops at the first one that
  // belongs to another device. A dead handle cannot be asked for its device, so it is popped and
  // the loop goes on.
  for (;;) {
    DBHandle top = _ui_top_active_menu();
    if (top == DB_HANDLE_ERROR) break;
    if (!valid(top)) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - Stale menu handle left on active menu stack", "unmanage_dialog");
      _ui_pop_active_menu();
      continue;
    }
    if (_ui_krn_get_device(top) != d) break;
    _ui_krn_unmanage(top);
    // If the unmanage left the menu on the stack, it is popped here. Otherwise the loop would meet
    // the same menu again and not end.
    if (_ui_top_active_menu() == top) _ui_pop_active_menu();
  }
  int result = 0;
  // Kept from before the window is unmanaged, so the place and size below are saved even if that
  // call ends the realized state.
  const bool was_realized = realized(d);
  if (const dialog_ops* ops = dialog_platform(); ops != nullptr && was_realized) result = ops->unmanage(d);
  if (was_realized) {
    const DBHandle resource = _ui_krn_get_resource(d);
    // The resource receives the remembered place and size besides the dialog itself. Without a
    // live resource only the dialog's own attributes carry them.
    const bool keep = valid(resource);
    if (get(d, UI_remember_position_Attr, 1) != 0) {
      int x = get(d, UI_x_pos_Attr), y = get(d, UI_y_pos_Attr);
      // 0 stands in for an unset coordinate in this calculation only; the resource still gets the
      // raw attribute values below.
      if (x == UI_POS_UNSET) x = 0;
      if (y == UI_POS_UNSET) y = 0;
      const int dw = get(d, UI_width_Attr), dh = get(d, UI_height_Attr);
      // At least 1 by 1, because a width or height attribute may still be -1.
      const ui_rect_t probe{x, y, std::max(dw, 1), std::max(dh, 1)};
      ui_rect_t s{};
      _ui_get_monitor_area(DB_HANDLE_ERROR, &probe, &s);
      // Distances from the monitor area's edges to the dialog's. On an area of 1920 by 1080 at (0,
      // 0), a dialog of 800 by 600 at (100, 50) gives left 100, top 50, right 1020 and bottom 430.
      // The order has to match that of ids.
      const int offsets[4] = {x - s.x, y - s.y, s.x + s.width - dw - x, s.y + s.height - dh - y};
      const int ids[4] = {UI_left_screen_offset_Attr, UI_top_screen_offset_Attr,
                          UI_right_screen_offset_Attr, UI_bottom_screen_offset_Attr};
      if (keep) {
        put(resource, UI_x_pos_Attr, get(d, UI_x_pos_Attr));
        put(resource, UI_y_pos_Attr, get(d, UI_y_pos_Attr));
        const int screen[4] = {s.x, s.y, s.width, s.height};
        // The four attributes are addressed as kScreenRect plus 0 to 3, so their ids must stay
        // consecutive in the order x, y, width, height.
        for (int i = 0; i < 4; ++i) put(resource, kScreenRect + i, screen[i]);
      }
      for (int i = 0; i < 4; ++i) {
        if (keep) put(resource, ids[i], offsets[i]);
        put(d, ids[i], offsets[i]);
      }
    } else {
      // Forgetting the place means putting the unset marks back, so the next manage finds no
      // position and no screen offsets to return to.
      put(d, UI_init_width_Attr, -1);
      put(d, UI_init_height_Attr, -1);
      put(d, UI_x_pos_Attr, UI_POS_UNSET);
      put(d, UI_y_pos_Attr, UI_POS_UNSET);
      for (int id : {UI_left_screen_offset_Attr, UI_top_screen_offset_Attr,
                     UI_right_screen_offset_Attr, UI_bottom_screen_offset_Attr}) {
        put(d, id, -1);
      }
    }
    const int sizes[6] = {UI_width_Attr,  UI_height_Attr,    kNaturalWidth,
                          kNaturalHeight, UI_min_width_Attr, UI_min_height_Attr};
    // When sizes are remembered, the dialog keeps its own simply by being left alone, and
    // dialog_manage reads them next time. Otherwise -1 in all six makes dialog_manage measure anew
    // and display_dialog record a new natural size.
    if (get(d, UI_remember_size_Attr, 1) != 0) {
      if (keep) {
        for (int id : sizes) put(resource, id, get(d, id));
      }
    } else {
      for (int id : sizes) put(d, id, -1);
    }
  }
  put(d, UI_managed_Attr, 0);
  // A name without palette was reported when the dialog was managed.
  if (const char* name = text_of(d, UI_palette_Attr); *name != 0) {
    // A palette that cannot be found or unregistered has its name cleared, so the next manage does
    // not try to register it again.
    const int palette = _uicmd_palette_find(name);
    if (palette == 0 || _uicmd_palette_unregister_device(palette) != 0) put(d, UI_palette_Attr, text_arg(""));
  }
  put(d, UI_parent_Attr, kNoKey);
  return result;
}

// Leaves its dock first, while the name passed to the dock still exists, then gives up the window,
// the images, the grid and last its record. If the window cannot be destroyed the method stops
// with -1, and the images, the grid and the record are still there.
int dialog_destroy(DBHandle d) {
  static const char* const fn = "dialog_destroy";
  _ui_focus_cancel_timer(d);
  if (docked(d)) {
    const char* name = db_key_name(d);
    _ui_krn_do_operation(handle(d, kDockedParent), UI_remove_dialog_Op, name);
  }
  if (const dialog_ops* ops = dialog_platform(); ops != nullptr && realized(d) && ops->destroy(d) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to destroy dependent level - %s", fn, path(d));
    return -1;
  }
  // Gives back what dialog_create_instance loaded, on the same test of a name that is not empty.
  for (int id : {UI_bitmap_Attr, UI_title_bar_image_Attr, UI_cursor_Attr}) {
    if (*text_of(d, id) != 0) uigc_image_unload(d, text_of(d, id));
  }
  auto* grid = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(d, UI_layout_Attr));
  if (grid != nullptr) {
    _ui_grid_free(&grid);
    // Cleared before the generic destroy runs, so that it does not find the address of a freed
    // grid in the attribute.
    _ui_attr_modify_value(d, UI_layout_Attr, static_cast<void*>(nullptr));
  }
  int result = 0;
  if (_ui_genclass_destroy(d) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: - failed to destroy independant level - %s", fn, path(d));
    result = -1;
  }
  return result;
}

}  // namespace

// ---- Frame, layout, display ------------------------------------------------------------------

bool dialog_is_free(DBHandle d) { return get(d, UI_container_Attr) == 0 && !docked(d); }

// r is x, y, width, height. A non-zero outer grows it by the margins, 0 shrinks it. With margins
// of 3, 25, 3, 3 (left, top, right, bottom), {0, 0, 400, 300} becomes {-3, -25, 406, 328} outward
// and {3, 25, 394, 272} inward.
void dialog_frame_rect(DBHandle d, int* r, int outer) {
  const int sign = outer != 0 ? 1 : -1;
  int m[4] = {0, 0, 0, 0};
  // The toolkit's own frame counts only for a free, decorated dialog without the system frame. The
  // system frame's sizes are kept apart, in the decor attributes that dialog_set_decor_dims fills.
  if (dialog_is_free(d) && get(d, UI_system_frame_Attr, 1) == 0 &&
      get(d, UI_decorated_Attr, 1) != 0) {
    // A maximized dialog takes its margins from part 213 instead of 212, so the same outer size
    // can leave a different client area.
    _ui_style_get_margins(get(d, kFrameStyleID), get(d, UI_maximized_Attr) != 0 ? 213 : 212, m);
    r[0] -= sign * m[0];
    r[1] -= sign * m[1];
    r[2] += sign * (m[0] + m[2]);
    r[3] += sign * (m[1] + m[3]);
  }
  // The margins of the dialog's own style come on top of any frame margins and apply to docked
  // dialogs too. A part id of -1 means that none was chosen, and 191 is used.
  const int part = get(d, UI_style_part_id_Attr, -1);
  _ui_style_get_margins(get(d, UI_style_id_Attr), part == -1 ? 191 : part, m);
  r[0] -= sign * m[0];
  r[1] -= sign * m[1];
  r[2] += sign * (m[0] + m[2]);
  r[3] += sign * (m[1] + m[3]);
}

// Works from the outside in: the whole size less the margins is the client rectangle, and what
// _ui_adjust_dialog then leaves in r is the place and size handed to the children's layout. A
// child that resized itself meanwhile comes back through unexpected.
int dialog_layout_contents(DBHandle d, const int* size, int set_size, DBHandle* unexpected) {
  int r[4] = {0, 0, size[0], size[1]};
  dialog_frame_rect(d, r, 0);
  // Copied before _ui_adjust_dialog gets r to work on, so the stored client rectangle is the one
  // without that adjustment.
  const int client[4] = {r[0], r[1], r[2], r[3]};
  _ui_attr_modify(d, kDialogClientRect, client, 4);
  if (_ui_adjust_dialog(d, 1, r) == -1) return -1;
  // For a caller whose size is not in the attributes yet, such as the first pass of dialog_manage.
  // Callers that took the size from the attributes pass 0.
  if (set_size != 0) _ui_set_component_size(d, size[0], size[1]);
  const int origin[2] = {r[0], r[1]};
  return _ui_adjust_layout(d, 1, origin, r[2], r[3], unexpected);
}

// Start location codes from 100 up stand for functions bound by number. Such a function gets the
// dialog's name and runs before the general positioning, which can then work from what it set. A
// missing function is reported, and the positioning goes on without it.
int dialog_position_pre_display(DBHandle d, int width, int height) {
  static const char* const fn = "dialog_position_pre_display";
  int code = 0;
  _ui_dialog_start_location(d, &code);
  if (code >= 100) {
    const ui_start_location_fn place = _ui_krn_start_location_func(code);
    if (place == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s: No function bound for start location %d on dialog %s", fn, code, path(d));
    } else {
      place(db_key_name(d));
    }
  }
  if (_ui_position_dialog(d, get(d, UI_dialog_style_Attr), width, height, nullptr) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to set position of dialog: %s", fn, path(d));
    return -1;
  }
  return 0;
}

// The window is first made ready without being shown, then positioned, then shown. An unmapped
// dialog stops after the first step. Without a realized window the position and the natural size
// are still worked out, since only the window calls depend on ops.
int display_dialog(DBHandle d, int* size_changed) {
  const int w = get(d, UI_width_Attr), h = get(d, UI_height_Attr);
  // Both at -1 means that no natural size is on record, as after dialog_reset_size or when the
  // size is not remembered. The present size then becomes the natural one.
  const bool natural = get(d, kNaturalWidth) == -1 && get(d, kNaturalHeight) == -1;
  if (natural) {
    put(d, kNaturalWidth, w);
    put(d, kNaturalHeight, h);
  }
  const dialog_ops* ops = realized(d) ? dialog_platform() : nullptr;
  if (ops != nullptr) ops->manage(d, 1);
  int result = 0;
  if (get(d, UI_mapped_Attr, 1) != 0) {
    // Placed while the window is still hidden; placing it after showing would make it jump on the
    // screen.
    dialog_position_pre_display(d, get(d, UI_width_Attr), get(d, UI_height_Attr));
    put(d, UI_prog_focus_change_Attr, get(d, UI_auto_focus_Attr, 1) == 1 ? 1 : 0);
    // Marks the size change that showing may bring as the program's own. During trail reading the
    // mark is left alone.
    if (_ui_is_reading_trail() == 0) put(d, kProgResize, 1);
    // While the desktop's _Redraw is false the window is made ready but not
    // shown: the desktop shows the held windows together when it turns true.
    const DBHandle desktop = _ui_krn_get_desktop();
    const bool held = desktop != DB_HANDLE_ERROR && d != desktop && get(desktop, UI_redraw_Attr, 1) == 0;
    if (ops != nullptr && ops->manage(d, held ? 1 : 0) == -1) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to manage dialog: %s", "display_dialog", path(d));
      result = -1;
    }
  }
  // Compared with the size read on entry, since positioning and showing may both have altered it.
  // dialog_manage lays the contents out again when this reports a change.
  const bool changed = get(d, UI_width_Attr) != w || get(d, UI_height_Attr) != h;
  if (size_changed != nullptr) *size_changed = changed ? 1 : 0;
  if (changed && natural) {
    put(d, kNaturalWidth, get(d, UI_width_Attr));
    put(d, kNaturalHeight, get(d, UI_height_Attr));
  }
  return result;
}

// Null for each display type other than 2, which is why callers test the result before using it.
// Sysdep index 4 selects the windowless set, the others the window set.
const dialog_ops* dialog_platform() {
  if (_ui_display_type() != 2) return nullptr;
  return _ui_sysdep_index() == 4 ? dialog_windowless_ops() : uint_dialog_ops();
}

namespace {

// ---- Resizing -------------------------------------------------------------------------------

int dialog_resize(DBHandle d) {
  // Remembered from before the layout and the window calls, and given back further down if it lies
  // in this dialog and no trail is being read.
  const DBHandle deferred = _ui_focus_get_deferred();
  const int saved = get(d, UI_in_child_resize_Attr);
  // While this is set, dialog_child_resized_wrapper notes resizing children in kHaveChildResized.
  // The value found on entry tells a nested call from the outermost one, and only the outermost
  // (saved is 0) does the follow-up.
  put(d, UI_in_child_resize_Attr, 1);
  const int size[2] = {get(d, UI_width_Attr), get(d, UI_height_Attr)};
  DBHandle unexpected = DB_HANDLE_ERROR;
  dialog_layout_contents(d, size, 0, &unexpected);
  if (valid(unexpected)) {
    _ui_msg_info(UI_MSG_INTERNAL, "%s - child '%s' resized in _ui_adjust_layout", "dialog_resize", path(unexpected));
  }
  // Puts back the size read on entry, in case the layout stored another one.
  _ui_set_component_size(d, size[0], size[1]);
  if (const dialog_ops* ops = dialog_platform(); ops != nullptr && realized(d)) ops->manage(d, 1);
  if (valid(deferred) && _ui_krn_get_device(deferred) == d && _ui_is_reading_trail() == 0) _ui_focus_update(deferred);
  int result = 0;
  if (saved == 0 && get(d, kHaveChildResized) != 0) {
    // Cleared before the call and not after it, so a mark set while the call runs is not lost.
    put(d, kHaveChildResized, 0);
    if (dialog_child_resized(d, 0) == -1) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: error resizing dialog <%s> after child resized", "dialog_resize", path(d));
    }
  }
  // Restored only after the follow-up, which can lead back into this method through resize_to; the
  // nested call then sees the flag set and leaves the follow-up alone.
  put(d, UI_in_child_resize_Attr, saved);
  return result;
}

// Resizes through the kernel at the dialog's own place.
int resize_to(DBHandle d, int width, int height) {
  return _ui_krn_resize(d, get(d, UI_x_Attr, 0), get(d, UI_y_Attr, 0), width, height);
}

}  // namespace

// Measures the contents again as dialog_manage does, takes the larger of measured and minimum
// size, shifts the dialog so that its gravity anchor stays in place, keeps it on the screen where
// asked, and resizes through the kernel. An unmanaged dialog is skipped, because dialog_manage
// will measure it anyway.
int dialog_child_resized(DBHandle d, int flag) {
  static const char* const fn = "dialog_child_resized";
  if (!managed(d)) return 0;
  // Taken before the measuring overwrites width and height; the anchor shift and the test for a
  // changed size both need the old values.
  const int old_w = get(d, UI_width_Attr), old_h = get(d, UI_height_Attr);
  const int x_pos = get(d, UI_x_pos_Attr), y_pos = get(d, UI_y_pos_Attr);
  _ui_count_std_buttons(d);
  DBHandle ignored = DB_HANDLE_ERROR;
  _ui_adjust_layout(d, 0, nullptr, 0, 0, &ignored);
  int band[4] = {0, 0, 0, 0};
  if (_ui_adjust_dialog(d, 0, band) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error calculating new size of whole dialog <%s>", fn, path(d));
    return -1;
  }
  int minimum[4] = {0, 0, get(d, UI_min_width_Attr), get(d, UI_min_height_Attr)};
  dialog_frame_rect(d, minimum, 1);
  int size[4] = {0, 0, get(d, UI_width_Attr), get(d, UI_height_Attr)};
  dialog_frame_rect(d, size, 1);
  // Taken side by side: a minimum of 300 by 200 and a measured 280 by 240 give 300 by 240.
  int w = std::max(minimum[2], size[2]), h = std::max(minimum[3], size[3]);
  _ui_set_min_size(d, minimum[2], minimum[3]);
  put(d, UI_width_Attr, w);
  put(d, UI_height_Attr, h);
  if (get(d, UI_collapsable_Attr, 1) == 0) _ui_set_min_size(d, w, h);
  const bool inside = get(d, kInsideHorz) != 0 || get(d, kInsideVert) != 0;
  // The place is corrected only for an undocked dialog that has to stay inside the screen in at
  // least one direction, and only if it is mapped or already has a position.
  if (!docked(d) && inside && (get(d, UI_mapped_Attr, 1) != 0 || x_pos != UI_POS_UNSET)) {
    int dx = 0, dy = 0;
    if (x_pos != UI_POS_UNSET && y_pos != UI_POS_UNSET && old_w >= 0 && old_h >= 0) {
      const ui_dlg_anchor hx = _ui_dialog_horz_anchor(get(d, UI_gravity_Attr, 1)),
                          vy = _ui_dialog_vert_anchor(get(d, UI_gravity_Attr, 1));
      // For a dialog that grows from 400 to 500 wide, a centre anchor shifts x by (400 - 500) / 2
      // = -50 and a far edge anchor by -100. Any other anchor leaves dx at 0, so the dialog grows
      // to the right.
      if (hx == ui_dlg_anchor::centre) dx = (old_w - w) / 2;
      if (hx == ui_dlg_anchor::far_edge) dx = old_w - w;
      if (vy == ui_dlg_anchor::centre) dy = (old_h - h) / 2;
      if (vy == ui_dlg_anchor::far_edge) dy = old_h - h;
    }
    int x = x_pos, y = y_pos;
    if (x != UI_POS_UNSET && y != UI_POS_UNSET) {
      x += dx;
      y += dy;
    }
    // Shifted by the same amount as the position attributes, but only when set: adding to
    // UI_POS_UNSET would turn the mark into what looks like a real coordinate.
    if (get(d, UI_x_Attr, UI_POS_UNSET) != UI_POS_UNSET && dx != 0)
      put(d, UI_x_Attr, get(d, UI_x_Attr) + dx);
    if (get(d, UI_y_Attr, UI_POS_UNSET) != UI_POS_UNSET && dy != 0)
      put(d, UI_y_Attr, get(d, UI_y_Attr) + dy);
    // Unless the dialog is sized to fit, a direction that must stay inside the screen continues
    // from the dialog's x or y attribute, already shifted above, instead of the position
    // attribute.
    if (get(d, UI_size_to_fit_Attr) == 0 && get(d, UI_x_Attr, UI_POS_UNSET) != UI_POS_UNSET &&
        get(d, UI_y_Attr, UI_POS_UNSET) != UI_POS_UNSET) {
      if (get(d, kInsideHorz) != 0) x = get(d, UI_x_Attr);
      if (get(d, kInsideVert) != 0) y = get(d, UI_y_Attr);
    }
    if (x != UI_POS_UNSET && y != UI_POS_UNSET) {
      put(d, UI_x_pos_Attr, x);
      put(d, UI_y_pos_Attr, y);
      // The fit works on copies of the position, and only the directions that must stay inside
      // take its answer. Width and height are passed by address as well, so the fit can change the
      // size used from here on.
      int fx = x, fy = y;
      _ui_dialog_fit_on_screen(d, &fx, &fy, &w, &h);
      if (get(d, kInsideHorz) != 0) put(d, UI_x_pos_Attr, fx);
      if (get(d, kInsideVert) != 0) put(d, UI_y_pos_Attr, fy);
    }
  }
  // Recorded after the fit, so the natural size is the one the dialog is really given.
  put(d, kNaturalWidth, w);
  put(d, kNaturalHeight, h);
  // dialog_resize passes flag 0, so its follow-up does not mark the change as the program's own;
  // the wrapper and dialog_modify pass 1.
  if (flag != 0 && get(d, UI_mapped_Attr, 1) != 0 && get(d, UI_minimized_Attr) == 0 &&
      (w != old_w || h != old_h) && _ui_krn_action_is_set(d, kActionResize) == 1) {
    put(d, kProgResize, 1);
  }
  // Written again because the fit on the screen may have changed w and h since they were first
  // stored.
  put(d, UI_width_Attr, w);
  put(d, UI_height_Attr, h);
  if (resize_to(d, w, h) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error resizing dialog <%s>", fn, path(d));
    return -1;
  }
  return 0;
}

namespace {

// The class's child_resized method. It decides whether a child's new size concerns the dialog at
// all and leaves the resizing to dialog_child_resized.
int dialog_child_resized_wrapper(DBHandle d, DBHandle child) {
  // With redraw off the work is held back: the mark stays until dialog_modify sees redraw turned
  // on and then resizes the dialog once, however many children changed in between.
  if (get(d, UI_redraw_Attr, 1) == 0) {
    put(d, kHaveChildResized, 1);
    put(child, UI_resized_Attr, 0);
    return 0;
  }
  auto* grid = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(d, UI_layout_Attr));
  const bool placed = get(child, UI_x_Attr, UI_POS_UNSET) != UI_POS_UNSET &&
                      get(child, UI_y_Attr, UI_POS_UNSET) != UI_POS_UNSET;
  const bool menubar = _ui_krn_get_class_id(child) == UI_MenuBar_Class;
  const bool in_grid = grid != nullptr && _ui_grid_has_component(grid, child) == 1;
  // A child without a position that is neither the menu bar nor in the grid takes no part in the
  // layout, so its size cannot change the dialog's.
  if (!(placed || menubar || in_grid)) return 0;
  // The dialog is being laid out further up the call chain; the mark makes that outer
  // dialog_resize measure once more when it is done.
  if (get(d, UI_in_child_resize_Attr) != 0) put(d, kHaveChildResized, 1);
  if (dialog_child_resized(d, 1) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: error resizing dialog <%s> after child resized", "dialog_child_resized_wrapper",
                  path(d));
    return -1;
  }
  return 0;
}

// Measures again, then compares with the old size, say 400 by 300. A new minimum of 450 by 200 no
// longer fits, so the dialog is resized. A minimum of 350 by 250 with a measured size of 380 by
// 300 fits, so the old size is put back and laid out anew. If the measured size is still 400 by
// 300, only the window is told of the minimum.
int dialog_child_min_resized(DBHandle d, DBHandle child) {
  if (!managed(d)) return 0;
  const int old_w = get(d, UI_width_Attr), old_h = get(d, UI_height_Attr);
  DBHandle ignored = DB_HANDLE_ERROR;
  _ui_adjust_layout(d, 0, nullptr, 0, 0, &ignored);
  int band[4] = {0, 0, 0, 0};
  int result = 0;
  if (_ui_adjust_dialog(d, 0, band) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error calculating new size of whole dialog <%s>", "dialog_child_min_resized",
                  path(d));
    result = -1;
  }
  int minimum[4] = {0, 0, get(d, UI_min_width_Attr), get(d, UI_min_height_Attr)};
  dialog_frame_rect(d, minimum, 1);
  int size[4] = {0, 0, get(d, UI_width_Attr), get(d, UI_height_Attr)};
  dialog_frame_rect(d, size, 1);
  _ui_set_min_size(d, minimum[2], minimum[3]);
  put(d, UI_width_Attr, size[2]);
  put(d, UI_height_Attr, size[3]);
  if (old_w < minimum[2] || old_h < minimum[3]) {
    if (dialog_child_resized_wrapper(d, child) == -1) result = -1;
  } else if (size[2] != old_w || size[3] != old_h) {
    put(d, UI_width_Attr, old_w);
    put(d, UI_height_Attr, old_h);
    resize_to(d, old_w, old_h);
  } else if (const dialog_ops* ops = dialog_platform(); ops != nullptr && realized(d)) {
    ops->min_size_changed(d);
  }
  return result;
}

// ---- The default button ---------------------------------------------------------------------

int dialog_press_default_button(DBHandle d) {
  // A missing button, blocked input and a failed press all answer 0, so a caller cannot tell from
  // the result whether a button was pressed.
  const DBHandle button = _ui_krn_find_default_button(d);
  if (!valid(button)) {
    uit()._ui_help_event(d, 4);
    return 0;
  }
  const DBHandle device = _ui_krn_get_device(button);
  const int input = _ui_dlg_can_get_user_input(device);
  // An input answer of 0 lets the press through. Any other answer blocks it unless the device has
  // the modal override set, the answer is not 2, and _ui_dlg_modal_override agrees.
  if (input != 0 && (get(device, UI_modal_overide_Attr) == 0 || input == 2 ||
                     _ui_dlg_modal_override(device) == 0)) {
    uit()._ui_help_event(d, 4);
    return 0;
  }
  // Activate goes before Arm, and a button with an activate command counts as having Activate even
  // when no callback is bound. With neither, action stays 0 and nothing is pressed.
  int action = 0;
  if (_ui_krn_action_is_set(button, kActionActivate) == 1 ||
      get(button, UI_activate_command_id_Attr) != 0) {
    action = kActionActivate;
  } else if (_ui_krn_action_is_set(button, kActionArm) == 1) {
    action = kActionArm;
  }
  if (action != 0 && _ui_krn_callback_regardless(button, action, nullptr, nullptr, nullptr, 1, 0) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to press button <%s> in dialog <%s>", "_ui_krn_press_default_button",
                  path(button), path(d));
    return 0;
  }
  uit()._ui_help_event(d, 4);
  return 0;
}

// ---- Operations -----------------------------------------------------------------------------

int platform_operation(DBHandle d, int operation, ui_arg_cursor* args) {
  // An absent platform or operation handler answers 0, like success. args may be null, as when
  // dialog_inquire asks for the decor sizes.
  const dialog_ops* ops = dialog_platform();
  if (ops == nullptr || ops->do_operation == nullptr) return 0;
  return ops->do_operation(d, operation, args);
}

// Shows a recorded action of the dialog in tutorial playback: 0 when shown
// here, -1 for the superclass. A Resize brings x, y, width and height, a
// Move x and y.
int dialog_replay_action(DBHandle d, int action, ui_arg_cursor* values) {
  switch (action) {
    case kActionClose: return 0;
    case kActionActivate:
      _ui_krn_display_menu_path(d);
      _ui_krn_do_operation(d, UI_activate_dialog_Op);
      return 0;
    case kActionResize:
    case kActionMove: {
      // Declarators in one statement are evaluated from left to right, so x is read before y.
      // Calls to next_int written directly as function arguments would have no fixed order.
      const int x = values->next_int(), y = values->next_int();
      // A Move carries no size, so the list must not be read any further; -1 stands for a size
      // that was not given.
      const int width = action == kActionResize ? values->next_int() : -1;
      const int height = action == kActionResize ? values->next_int() : -1;
      _ui_krn_display_menu_path(d);
      return dialog_animate_frame(d, x, y, width, height) == -1 ? -1 : 0;
    }
    case kActFocusIn: _ui_krn_display_menu_path(d); return 0;
    case kActionMinimize:
    case kActionRestore:
      _ui_krn_display_menu_path(d);
      _ui_krn_modify(d, UI_minimized_Attr, action == kActionMinimize ? 1 : 0, 0);
      return 0;
    case kActionDefaultButton:
      if (const DBHandle b = _ui_krn_find_default_button(d); valid(b)) {
        // The button shows the press itself, through its own class, and is told Activate because
        // DefaultButton is an action of the dialog.
        _ui_krn_class_do_operation(b, UI_replay_action_Op, kActionActivate);
      } else {
        _ui_krn_display_menu_path(d);
      }
      return 0;
    default: return -1;
  }
}

int dialog_super(DBHandle d, int operation, ui_arg_cursor* args) {
  return g_dialog_super_do_operation(d, operation, args);
}

// The window's own part of an operation; its failure is reported.
int dialog_platform_checked(DBHandle d, int operation, ui_arg_cursor* args) {
  if (platform_operation(d, operation, args) != -1) return 0;
  _ui_msg_error(UI_MSG_INTERNAL, "%s: sysdep_dialog_do_operation FAILED for Dialog <%s>", "dialog_do_operation",
                path(d));
  return -1;
}

// Without a window there is nothing to raise, and the operation counts as done.
int dialog_raise_after(DBHandle d, int operation, ui_arg_cursor* args) {
  return realized(d) ? dialog_platform_checked(d, operation, args) : 0;
}

// The toolkit's own stacking order is changed first and the window follows. The two tests are
// separate, since managed and realized are different states.
int dialog_raise(DBHandle d, int operation, ui_arg_cursor* args) {
  if (managed(d)) _ui_stack_raise(d, 1, 0, nullptr);
  return dialog_raise_after(d, operation, args);
}

// A focus child that can still take the focus is kept. Otherwise the first suitable component is
// chosen before the window is activated, so that the choice is already made by then.
int dialog_activate(DBHandle d, int operation, ui_arg_cursor* args) {
  const DBHandle focus = _ui_comp_focus_child(d);
  if (!valid(focus) || _ui_krn_is_focusable(focus) != 1) _ui_focus_first(d);
  return dialog_raise_after(d, operation, args);
}

int dialog_iconify_restore(DBHandle d, int operation, ui_arg_cursor* args) {
  return managed(d) ? dialog_platform_checked(d, operation, args) : 0;
}

// Frame action, restored rectangle: the window's own.
int dialog_window_own(DBHandle d, int operation, ui_arg_cursor* args) {
  return realized(d) ? platform_operation(d, operation, args) : 0;
}

int dialog_reset_size(DBHandle d, int /*operation*/, ui_arg_cursor* /*args*/) {
  if (_ui_krn_reset_sizes(d) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: _ui_krn_reset_device_size FAILED for Dialog <%s>", "dialog_do_operation",
                  path(d));
    return -1;
  }
  // With both at -1, display_dialog takes the size at the next display as the new natural size.
  put(d, kNaturalWidth, -1);
  put(d, kNaturalHeight, -1);
  return 0;
}

// A virtual dialog answers with the state of its parent. When the kernel reports a failure, the
// caller's output is left unwritten.
int dialog_managed_state(DBHandle d, int /*operation*/, ui_arg_cursor* args) {
  auto* out = static_cast<int*>(args->next_ptr());
  const DBHandle target = get(d, UI_virtual_Attr) != 0 ? handle(d, UI_parent_Attr) : d;
  const int state = _ui_krn_is_managed(target);
  if (state < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: _ui_krn_is_managed FAILED for Dialog <%s>", "dialog_do_operation", path(d));
    return -1;
  }
  if (out != nullptr) *out = state;
  return 0;
}

int dialog_set_rect(DBHandle d, int operation, ui_arg_cursor* args) {
  if (static_cast<const int*>(args->next_ptr()) == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "SetComponentRect: Arguments are NULL for %s", path(d));
    return 0;
  }
  return dialog_super(d, operation, args);
}

int dialog_dep_info(DBHandle d, int operation, ui_arg_cursor* args) {
  const int result = dialog_super(d, operation, args);
  if (result == 0 && realized(d)) platform_operation(d, operation, args);
  return result;
}

// Either output address may be null and is then skipped. A dialog that is not docked answers two
// empty texts, and each text is a copy that the caller has to free.
int dialog_docked_parent(DBHandle d, int /*operation*/, ui_arg_cursor* args) {
  auto** device = static_cast<char**>(args->next_ptr());
  auto** component = static_cast<char**>(args->next_ptr());
  const DBHandle dock = handle(d, kDockedParent);
  const char* device_name = valid(dock) ? db_key_name(_ui_krn_get_device(dock)) : "";
  const char* component_name = valid(dock) ? db_key_name(dock) : "";
  if (device != nullptr) *device = copy_text(device_name);
  if (component != nullptr) *component = copy_text(component_name);
  return 0;
}

// The overlay plane is neither an application's nor a resource attribute
// of a Dialog; the superclass answers the others.
int dialog_attr_question(DBHandle d, int operation, ui_arg_cursor* args) {
  // Looks ahead on a copy of the cursor, so that args still stands at the id when the superclass
  // takes over.
  ui_arg_cursor peek(*args);
  if (peek.next_int() != UI_overlay_plane_Attr) return dialog_super(d, operation, args);
  // Now the real cursor is moved past the id, so the next read yields the output address.
  args->next_int();
  auto* out = static_cast<int*>(args->next_ptr());
  if (out != nullptr) *out = 0;
  return 0;
}

// Runs a change of the dialog's children; its failure is reported.
int dialog_children_change(DBHandle d, ui_arg_cursor* args, int (*run)(DBHandle, ui_arg_cursor*), const char* what) {
  // The text in what is itself the format: it must contain two %s, first for the operation's name
  // and then for the dialog's path.
  if (run(d, args) != -1) return 0;
  _ui_msg_error(UI_MSG_INTERNAL, what, "dialog_do_operation", path(d));
  return -1;
}

int dialog_add_child(DBHandle d, int /*operation*/, ui_arg_cursor* args) {
  return dialog_children_change(d, args, dialog_add_component, "%s: error adding component to dialog <%s>");
}

int dialog_delete_child(DBHandle d, int /*operation*/, ui_arg_cursor* args) {
  return dialog_children_change(d, args, dialog_delete_component, "%s: error deleting component from dialog <%s>");
}

int dialog_copy_child(DBHandle d, int /*operation*/, ui_arg_cursor* args) {
  return dialog_children_change(d, args, dialog_copy_component, "%s: error copying component to dialog <%s>");
}

int dialog_reparent_child(DBHandle d, int /*operation*/, ui_arg_cursor* args) {
  return dialog_children_change(d, args, dialog_reparent_component,
                                "%s: error reparenting component to dialog <%s>");
}

int dialog_item_modify_op(DBHandle d, int /*operation*/, ui_arg_cursor* args) {
  return dialog_item_modify(d, args);
}

// Inquire and retrieve share one reader and differ only in its last argument: 0 here, 1 for
// retrieve.
int dialog_item_inquire_op(DBHandle d, int /*operation*/, ui_arg_cursor* args) {
  return dialog_item_inquire(d, args, 0);
}

int dialog_item_retrieve_op(DBHandle d, int /*operation*/, ui_arg_cursor* args) {
  return dialog_item_inquire(d, args, 1);
}

int dialog_grid_size_op(DBHandle d, int /*operation*/, ui_arg_cursor* args) { return dialog_grid_size(d, args); }

int dialog_reset_grid_op(DBHandle d, int /*operation*/, ui_arg_cursor* /*args*/) { return dialog_reset_grid(d); }

int dialog_grid_inquire_op(DBHandle d, int /*operation*/, ui_arg_cursor* args) {
  return dialog_grid_inquire(d, args);
}

// Showing an item of a dialog means raising and then activating the dialog itself. The results of
// both operations are dropped.
int dialog_show_item(DBHandle d, int /*operation*/, ui_arg_cursor* /*args*/) {
  _ui_krn_do_operation(d, UI_raise_dialog_Op);
  _ui_krn_do_operation(d, UI_activate_dialog_Op);
  return 0;
}

int dialog_replay(DBHandle d, int operation, ui_arg_cursor* args) {
  // The action is read from a copy, so args is still at its start if the superclass has to handle
  // the replay.
  ui_arg_cursor peek(*args);
  const int action = peek.next_int();
  // Resize and Move answer with their own result, even -1. The other actions treat -1 as not
  // handled and go on to the superclass.
  if (action == kActionResize || action == kActionMove) return dialog_replay_action(d, action, &peek);
  if (dialog_replay_action(d, action, &peek) == 0) return 0;
  return dialog_super(d, operation, args);
}

// The Dialog registers its listed operations (the placing ones its
// superclass runs among them); the kernel asks it the others by id.
// clang-format off
#define UI_DIALOG_OPERATIONS(X) \
  X(UI_raise_dialog_Op, dialog_raise) \
  X(UI_raise_dialog_after_Op, dialog_raise_after) \
  X(UI_activate_dialog_Op, dialog_activate) \
  X(UI_activate_app_Op, dialog_activate) \
  X(UI_get_comp_dep_info_Op, dialog_dep_info) \
  X(UI_iconify_dialog_Op, dialog_iconify_restore) \
  X(UI_restore_dialog_Op, dialog_iconify_restore) \
  X(UI_reset_dialog_size_Op, dialog_reset_size) \
  X(UI_set_component_pos_Op, dialog_super) \
  X(UI_set_component_anchor_pos_Op, dialog_super) \
  X(UI_set_component_size_Op, dialog_super) \
  X(UI_set_component_rect_Op, dialog_set_rect) \
  X(UI_dialog_reposition_Op, dialog_super) \
  X(UI_add_component_Op, dialog_add_child) \
  X(UI_copy_component_Op, dialog_copy_child) \
  X(UI_reparent_component_Op, dialog_reparent_child) \
  X(UI_delete_component_Op, dialog_delete_child) \
  X(UI_dialog_managed_Op, dialog_managed_state) \
  X(UI_get_grid_size_Op, dialog_grid_size_op) \
  X(UI_reset_grid_Op, dialog_reset_grid_op) \
  X(UI_item_modify_Op, dialog_item_modify_op) \
  X(UI_item_inquire_Op, dialog_item_inquire_op) \
  X(UI_item_retrieve_Op, dialog_item_retrieve_op) \
  X(UI_grid_inquire_Op, dialog_grid_inquire_op) \
  X(UI_get_docked_parent_Op, dialog_docked_parent)
// These rows are dispatched like the ones above, but they are not among the operations handed to
// _ui_krn_add_action_attrs at registration.
#define UI_DIALOG_UNLISTED_OPERATIONS(X) \
  X(UI_frame_action_Op, dialog_window_own) \
  X(UI_set_restored_rect_Op, dialog_window_own) \
  X(UI_is_appl_attr_Op, dialog_attr_question) \
  X(UI_is_resource_attr_Op, dialog_attr_question) \
  X(UI_show_item_Op, dialog_show_item) \
  X(UI_replay_action_Op, dialog_replay)
// clang-format on

UI_OP_TABLE_DEFINE(kDialogOps, UI_DIALOG_OPERATIONS, UI_DIALOG_UNLISTED_OPERATIONS)
static_assert(std::size(kDialogOps_listed) == 25);

int dialog_do_operation(DBHandle d, int operation, ui_arg_cursor* args) {
  return _ui_krn_op_table_run(kDialogOps_rows, dialog_super, d, operation, args);
}

// ---- Modify ---------------------------------------------------------------------------------

// The DefaultButton rules: a button of the dialog, or the empty text.
int validate_default_button(DBHandle d, const char* name) {
  // Looked up before the attribute changes, because afterwards the dialog no longer names this
  // button.
  const DBHandle old = _ui_krn_find_default_button(d);
  if (name != nullptr && *name != 0) {
    const DBHandle c = _ui_krn_find_in_device(d, name);
    if (!valid(c)) {
      _ui_msg_error(UI_MSG_APPLICATION, "Attempt to set invalid default button <%s> in dialog <%s>", name, path(d));
      return -1;
    }
    const int klass = _ui_krn_get_class_id(c);
    if (klass != UI_CascadeButton_Class && klass != UI_PushButton_Class &&
        klass != UI_StdButton_Class) {
      _ui_msg_error(UI_MSG_APPLICATION, "Attempt to set non-button <%s> as default button in dialog <%s>", name,
                    path(d));
      return -1;
    }
  }
  // Emptied before the old button is redrawn, so the dialog does not name it as the default while
  // it draws itself.
  _ui_attr_modify_int(d, UI_default_button_Attr, "");
  if (valid(old)) _ui_krn_do_operation(old, UI_redraw_component_Op);
  return 0;
}

// The Focus rules: a focusable component of the dialog, which takes the
// keyboard focus at once when the dialog shows.
int validate_focus(DBHandle d, const char* name) {
  const char* attr = _ui_krn_attr_name(d, UI_focus_Attr);
  if (name == nullptr || *name == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Name is NULL modifying %s for Dialog %s", attr, path(d));
    return -1;
  }
  const DBHandle c = _ui_krn_find_in_device(d, name);
  if (!valid(c)) {
    _ui_msg_error(UI_MSG_APPLICATION, "Dialog %s does not contain component %s, modifying %s", path(d), name, attr);
    return -1;
  }
  if (_ui_krn_is_focusable(c) != 1) {
    _ui_msg_error(UI_MSG_APPLICATION, "Attempt to set focus on a non-focusable component %s, in Dialog %s", name,
                  path(d));
    return -1;
  }
  // Without a window the name is accepted but no focus is moved.
  if (!realized(d)) return 0;
  const DBHandle deferred = _ui_focus_get_deferred();
  // A focus still pending for another component of this dialog could take effect later, so c
  // counts as settled only when it has the focus and no such request is waiting.
  const bool other_pending = valid(deferred) && deferred != c && _ui_krn_get_device(deferred) == d;
  if (_ui_krn_get_focus(d) == c && !other_pending) return 0;
  // Set before the update, so that the focus change it brings counts as the program's own.
  put(d, UI_prog_focus_change_Attr, 1);
  _ui_msg_info(UI_MSG_INTERNAL, "Setting focus onto component <%s> in Dialog <%s>\n", name, path(d));
  _ui_focus_update(c);
  return 0;
}

using dialog_check_step = int (*)(DBHandle d, int id, const void* value, int /*count*/);

// Tests the present state only: the value passes before the dialog is managed, and again once it
// has been unmanaged.
int dialog_check_fixed_when_managed(DBHandle d, int id, const void* /*value*/, int /*count*/) {
  if (!managed(d)) return 0;
  _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify %s for Dialog: %s once it has been managed",
                _ui_krn_attr_name(d, id), path(d));
  return -1;
}

int dialog_check_fixed(DBHandle d, int id, const void* /*value*/, int /*count*/) {
  _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify %s for Dialog: %s", _ui_krn_attr_name(d, id),
                path(d));
  return -1;
}

// An integer value arrives in pointer form, so null means 0. Turning the state off is therefore
// allowed even without the button; dialog_check_minimized reads its value the same way.
int dialog_check_maximized(DBHandle d, int /*id*/, const void* value, int /*count*/) {
  if (value != nullptr && get(d, UI_maximize_button_Attr) == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Attempt to maximize a dialog with no maximize button: %s",
                  path(d));
    return -1;
  }
  return 0;
}

int dialog_check_minimized(DBHandle d, int /*id*/, const void* value, int /*count*/) {
  if (value != nullptr && get(d, UI_minimize_button_Attr) == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Attempt to minimize a dialog with no minimize button: %s",
                  path(d));
    return -1;
  }
  return 0;
}

// Only 0 passes. The refusal is not reported here, unlike those of most of the other checks; the
// minimum overlay depth below is refused whatever the value.
int dialog_check_overlay_plane(DBHandle /*d*/, int /*id*/, const void* value, int /*count*/) {
  return value == nullptr ? 0 : -1;
}

int dialog_check_min_overlay_depth(DBHandle /*d*/, int /*id*/, const void* /*value*/,
                                   int /*count*/) {
  return -1;
}

int dialog_check_default_button(DBHandle d, int /*id*/, const void* value, int /*count*/) {
  return validate_default_button(d, static_cast<const char*>(value));
}

int dialog_check_focus(DBHandle d, int /*id*/, const void* value, int /*count*/) {
  return validate_focus(d, static_cast<const char*>(value));
}

// Stricter than dialog_set_associate at creation: a refusal fails the modify, and the named
// component must be of the Dialog class. The associate is written only after the tests, so a
// refused name leaves the former one in force.
int dialog_check_always_above(DBHandle d, int /*id*/, const void* value, int /*count*/) {
  const char* name = static_cast<const char*>(value);
  if (name == nullptr || *name == 0) {
    put(d, UI_associate_Attr, kNoKey);
    return 0;
  }
  DBHandle other = dialog_named(name);
  if (!valid(other)) {
    _ui_msg_error(UI_MSG_APPLICATION, "Dialog <%s> does not exist: %s", name, path(d));
    return -1;
  }
  if (other == d) {
    _ui_msg_error(UI_MSG_APPLICATION, "Dialog <%s> cannot be AlwaysAbove itself", name);
    return -1;
  }
  if (_ui_krn_get_class_id(other) != UI_Dialog_Class) {
    _ui_msg_error(UI_MSG_APPLICATION, "Referenced component <%s> is not a dialog", name);
    return -1;
  }
  // A virtual dialog is represented by its parent, so the parent is used both for the mutual test
  // and as the associate.
  if (get(other, UI_virtual_Attr) != 0) other = handle(other, UI_parent_Attr);
  if (std::strcmp(text_of(other, UI_always_above_Attr), db_key_name(d)) == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Dialog <%s> is mutually AlwaysAbove: %s", name, path(d));
    return -1;
  }
  put(d, UI_associate_Attr, static_cast<intptr_t>(other));
  return 0;
}

// clang-format off
#define UI_DIALOG_CHECKS(X) \
  X(UI_rows_Attr, dialog_check_fixed_when_managed) \
  X(UI_columns_Attr, dialog_check_fixed_when_managed) \
  X(UI_width_Attr, dialog_check_fixed_when_managed) \
  X(UI_height_Attr, dialog_check_fixed_when_managed) \
  X(UI_system_title_bar_Attr, dialog_check_fixed_when_managed) \
  X(UI_system_frame_Attr, dialog_check_fixed_when_managed) \
  X(UI_min_columns_Attr, dialog_check_fixed_when_managed) \
  X(UI_min_rows_Attr, dialog_check_fixed_when_managed) \
  X(UI_button_alignment_Attr, dialog_check_fixed_when_managed) \
  X(UI_label_alignment_Attr, dialog_check_fixed_when_managed) \
  X(UI_truncate_label_Attr, dialog_check_fixed_when_managed) \
  X(UI_drop_shadow_Attr, dialog_check_fixed_when_managed) \
  X(UI_virtual_Attr, dialog_check_fixed) \
  X(UI_left_decor_dim_Attr, dialog_check_fixed) \
  X(UI_top_decor_dim_Attr, dialog_check_fixed) \
  X(UI_right_decor_dim_Attr, dialog_check_fixed) \
  X(UI_bottom_decor_dim_Attr, dialog_check_fixed) \
  X(UI_sizing_type_Attr, dialog_check_fixed) \
  X(UI_maximized_Attr, dialog_check_maximized) \
  X(UI_minimized_Attr, dialog_check_minimized) \
  X(UI_overlay_plane_Attr, dialog_check_overlay_plane) \
  X(UI_min_overlay_depth_Attr, dialog_check_min_overlay_depth) \
  X(UI_default_button_Attr, dialog_check_default_button) \
  X(UI_focus_Attr, dialog_check_focus) \
  X(UI_always_above_Attr, dialog_check_always_above)
// clang-format on
UI_ATTR_STEPS_DEFINE(kDialogChecks, dialog_check_step, UI_DIALOG_CHECKS);

// An attribute without a row in the table passes unchecked.
int dialog_validate(DBHandle d, int id, const void* value, int count) {
  const dialog_check_step step = _ui_attr_step_of(kDialogChecks, id);
  return step != nullptr ? step(d, id, value, count) : 0;
}

// Tells the window about a stored change. Without a window, or without a modify entry in its
// platform table, the change counts as done.
int dialog_modified(DBHandle d, int id) {
  const dialog_ops* ops = dialog_platform();
  if (ops != nullptr && realized(d) && ops->modify != nullptr) return ops->modify(d, id);
  return 0;
}

// Before a value is stored: a new start location wins over the remembered
// position.
int dialog_pre_modify(DBHandle d, int id, const void* value, int /*count*/) {
  // A dialog shown again takes the focus and sizes itself as the program's
  // change, unless a trail replays the user's.
  if (id == UI_mapped_Attr && managed(d) && get(d, UI_mapped_Attr) == 0 && value != nullptr &&
      _ui_is_reading_trail() == 0) {
    // Done before the value is stored, while the attribute still reads unmapped and the change
    // from hidden to shown can be recognized.
    put(d, UI_prog_focus_change_Attr, get(d, UI_auto_focus_Attr, 1) == 1 ? 1 : 0);
    put(d, kProgResize, 1);
  }
  // A dialog managed unmapped is placed when it comes to show, as one
  // managed mapped is before it shows: its window shows there.
  if (id == UI_mapped_Attr && managed(d) && get(d, UI_mapped_Attr) == 0 && value != nullptr && dialog_is_free(d)) {
    dialog_position_pre_display(d, get(d, UI_width_Attr), get(d, UI_height_Attr));
    // Called with 1, which makes the window ready at its new place without showing it.
    if (const dialog_ops* ops = realized(d) ? dialog_platform() : nullptr; ops != nullptr) ops->manage(d, 1);
  }
  if (id == kDockedParent) {
    const auto dock = static_cast<DBHandle>(reinterpret_cast<intptr_t>(value));
    // The value is a handle in pointer form. A live one announces the dialog as docked (1),
    // anything else as undocked (0), and the answer of that notice is passed on as this step's
    // own.
    return _ui_krn_dock_notify_tree(d, valid(dock) ? 1 : 0, 1);
  }
  if (id == UI_start_location_Attr) {
    const DBHandle resource = _ui_krn_get_resource(d);
    // Cleared in both places, because unmanage_dialog saves the position in the resource as well
    // as in the dialog and either could bring the old place back.
    for (DBHandle c : {resource, d}) {
      if (!valid(c)) continue;
      put(c, UI_x_pos_Attr, UI_POS_UNSET);
      put(c, UI_y_pos_Attr, UI_POS_UNSET);
    }
  }
  return 0;
}

namespace {

// Style 0 is the class default, so a dialog that was given no style counts as blocking.
// map_parent_device uses this to refuse such a dialog as a parent once it has stopped blocking.
bool blocking_style(int style) { return style == 0 || style == 2 || style == 3 || style == 6; }

// A dialog shown again belongs to the dialog whose action shows it (its
// own _Parent when it shows itself); one hidden goes back to its former
// parent.
void map_parent_device(DBHandle d, bool mapping) {
  static const char* const fn = "dialog_modify";
  if (!mapping) {
    if (_ui_krn_reset_device_parent(d) == -1) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to set active, parent of device: %s", fn, path(d));
    }
    return;
  }
  DBHandle device = DB_HANDLE_ERROR;
  // The candidate for the parent is the device whose callback is running; the null arguments
  // decline the other answers.
  _ui_krn_current_callback(&device, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (device == d)
    device = static_cast<DBHandle>(get(d, UI_parent_Attr, static_cast<int>(DB_HANDLE_ERROR)));
  // Only a live, managed and mapped device other than the desktop is put forward as the parent. In
  // the other cases the current parent device is left as it stands.
  if (valid(device) && managed(device) && get(device, UI_mapped_Attr, 1) != 0 &&
      device != _ui_krn_get_desktop()) {
    // A blocking dialog that no longer blocks is no parent.
    if (blocking_style(get(device, UI_dialog_style_Attr)) && _ui_block_dialog_contains(device) == 0)
      device = DB_HANDLE_ERROR;
    _ui_krn_set_parent_device(device);
  }
  // Read before _ui_krn_parent_device gives the dialog a new parent, since the loop below still
  // needs the old one.
  const int former = get(d, UI_parent_Attr, static_cast<int>(DB_HANDLE_ERROR));
  if (_ui_krn_parent_device(d) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to set parent of device: %s", fn, path(d));
  }
  // Dialogs below this one move up to its former parent. Say A is the parent of B and B of C, and
  // an action in C shows B again: B gets C as its parent, and C is handed to A. Without this step
  // B and C would each name the other.
  for (DBHandle other = _ui_krn_first_device(); valid(other); other = _ui_krn_next_device(other)) {
    if (other != d &&
        get(other, UI_parent_Attr, static_cast<int>(DB_HANDLE_ERROR)) == static_cast<int>(d)) {
      put(other, UI_parent_Attr, former);
    }
  }
  put(d, UI_display_flags_Attr, 5);
}

}  // namespace

// Brings the id and value into their stored form, does what has to precede the change, then lets
// _ui_genclass_modify run the Dialog's validate, pre, post and modified steps. The work after that
// compares the attributes with the values read before, so it follows real changes only.
int dialog_modify(DBHandle d, int id, const void* value, int count) {
  // Both ids stand for the one stored mapped state. The mapping comes first because the tests
  // below look for UI_mapped_Attr alone; dialog_inquire does the same.
  if (id == UI_visible_Attr) id = UI_mapped_Attr;
  // Stored as 1 or 0: any value other than 1, for example 2, becomes 0.
  if (id == UI_button_alignment_Attr)
    value = reinterpret_cast<const void*>(intptr_t{reinterpret_cast<intptr_t>(value) == 1});
  if (id == UI_owner_Attr) {
    // The owner must be another device; an empty name clears it.
    const char* owner = static_cast<const char*>(value);
    DBHandle device = DB_HANDLE_ERROR;
    if (owner != nullptr && *owner != 0) {
      device = _ui_krn_device_by_name(owner);
      if (!valid(device)) {
        _ui_msg_error(UI_MSG_APPLICATION, "Invalid owner device name specified for dialog '%s'", path(d));
        return -1;
      }
      if (device == d) {
        _ui_msg_error(UI_MSG_APPLICATION, "Attempted to set owner to be self for dialog '%s'", path(d));
        return -1;
      }
    }
    // The owner's key is kept beside its name, and dialog_inquire answers the owner from this key.
    // An empty name stores the error handle.
    put(d, UI_owner_id_Attr, static_cast<intptr_t>(device));
  }
  const int redraw_before = get(d, UI_redraw_Attr, 1);
  const int mapped_before = get(d, UI_mapped_Attr, 1);
  // Both sides are reduced to 0 or 1, so going from 1 to another non-zero value is not taken for a
  // change. The parent is settled before the modify below, so the dialog already belongs to it
  // when it is shown.
  if (id == UI_mapped_Attr && managed(d) &&
      (reinterpret_cast<intptr_t>(value) != 0 ? 1 : 0) != (mapped_before != 0 ? 1 : 0)) {
    map_parent_device(d, reinterpret_cast<intptr_t>(value) != 0);
  }
  const int result =
      _ui_genclass_modify(d, id, value, count, dialog_validate, dialog_pre_modify, dialog_post_modify, dialog_modified);
  // Child resizes held while redraw was off run once now.
  if (id == UI_redraw_Attr && redraw_before == 0 && get(d, UI_redraw_Attr, 1) != 0 &&
      get(d, kHaveChildResized) != 0) {
    put(d, kHaveChildResized, 0);
    if (dialog_child_resized(d, 1) == -1) return -1;
  }
  // The pointer's shape is set again for the window now under it.
  if (id == UI_mapped_Attr && get(d, UI_mapped_Attr, 1) != mapped_before)
    _ui_set_cursor_name(_ui_get_cursor_name(), 0);
  return result;
}

// The colours (and with flag 2 the styles) changed: the frame's style is
// chosen again and the frame's buttons that wore the old look follow it.
int dialog_refresh_colors(DBHandle d, int flags) {
  if ((flags & 2) != 0) {
    // The old frame style is read before it is replaced, because the loop below recognizes by it
    // the buttons that followed the frame.
    const int old_frame = get(d, kFrameStyleID), own = get(d, UI_style_id_Attr);
    const int frame = _ui_style_defines_part(1, 212, 0) != 0 ? 1 : own;
    put(d, kFrameStyleID, frame);
    void* data = nullptr;
    const int n = _ui_attr_retrieve(d, kSystemFunctions, &data);
    const auto* entries = static_cast<const int*>(data);
    bool changed = false;
    // The attribute holds button handles in an integer array. The loop is bounded by the retrieved
    // count and by the number of function codes, and entries that are no live key are skipped.
    for (int i = 0; entries != nullptr && i < n && i < dlg::kSystemFunctionCodes; ++i) {
      const auto c = static_cast<DBHandle>(entries[i]);
      if (!valid(c)) continue;
      const int style = get(c, UI_style_id_Attr);
      // A button with any other style was given one of its own and keeps it.
      if (style == 0 || style == 1 || style == own || style == old_frame) {
        _ui_krn_class_modify(c, UI_style_id_Attr, static_cast<intptr_t>(frame), 0);
        changed = true;
      }
    }
    // The dialog is drawn again once its buttons have their new look.
    if (changed) dialog_modify(d, UI_redraw_Attr, nullptr, 0);
  }
  // Runs for each value of flags, so a change of colours alone still reaches the window.
  const dialog_ops* ops = dialog_platform();
  if (realized(d) && ops != nullptr && ops->refresh != nullptr) return ops->refresh(d);
  return 0;
}

// Answers here what has to be worked out or translated from a key, and leaves the rest to the
// generic inquire. Names come back as copies that the caller has to free.
int dialog_inquire(DBHandle d, int id, void* out, int* count) {
  switch (id) {
    case UI_visible_Attr: id = UI_mapped_Attr; break;
    case UI_focus_Attr: {
      // A focus still to be given names its component already.
      const DBHandle deferred = _ui_focus_get_deferred();
      const DBHandle owner = valid(deferred) ? _ui_krn_get_owner(deferred) : DB_HANDLE_ERROR;
      // A pending focus in another dialog, or one whose owner cannot take the focus, does not
      // count; the break leads to the generic inquire.
      if (!valid(owner) || _ui_krn_get_device(deferred) != d || _ui_krn_is_focusable(owner) != 1) break;
      if (out != nullptr) *static_cast<char**>(out) = copy_text(db_key_name(owner));
      return 0;
    }
    case UI_horz_size_Attr:
    case UI_vert_size_Attr: {
      // The size in per mille of the screen's, rounded.
      int screen[2] = {0, 0};
      _ui_get_screen_size(&screen[0], &screen[1]);
      const int i = id == UI_horz_size_Attr ? 0 : 1;
      // Held in a long long so that the product with 1000 has room. A dialog 800 wide on a screen
      // 1920 wide gives (800000 + 960) / 1920 = 417, which is 416.67 rounded. A screen size of 0
      // answers 0 instead of dividing by it.
      const long long size = get(d, i == 0 ? UI_width_Attr : UI_height_Attr);
      if (out != nullptr) {
        *static_cast<int*>(out) = screen[i] > 0 ? static_cast<int>((size * 1000 + screen[i] / 2) / screen[i]) : 0;
      }
      return 0;
    }
    case UI_parent_name_Attr:
    case UI_owner_Attr: {
      if (out == nullptr) return 0;
      const DBHandle c = handle(d, id == UI_parent_name_Attr ? UI_parent_Attr : UI_owner_id_Attr);
      *static_cast<char**>(out) = copy_text(valid(c) ? db_key_name(c) : "");
      return 0;
    }
    case UI_left_decor_dim_Attr:
    case UI_top_decor_dim_Attr:
    case UI_right_decor_dim_Attr:
    case UI_bottom_decor_dim_Attr: {
      if (out == nullptr) return -1;
      int value = 0;
      // A dialog that is not managed answers 0 for each side, whatever its attributes hold.
      if (managed(d)) {
        const bool framed = get(d, UI_system_frame_Attr, 1) != 0 ||
                            get(d, UI_decorated_Attr, 1) != 0 ||
                            get(d, UI_title_bar_Attr, 1) != 0;
        // A top of 0 on a free dialog that has some frame is taken as not yet computed, so the
        // platform is asked to compute the sizes before the attribute is read.
        if (dialog_is_free(d) && framed && get(d, UI_top_decor_dim_Attr) == 0)
          platform_operation(d, UI_compute_decor_dims_Op, nullptr);
        value = std::max(get(d, id), 0);
        // The bottom alone has a second attribute added: 8 stored there and 20 here answer 28.
        if (id == UI_bottom_decor_dim_Attr) value += get(d, UI_list_item_height_Attr);
      }
      *static_cast<int*>(out) = value;
      return 0;
    }
    default: break;
  }
  if (_ui_genclass_inquire(d, id, out, count) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire attribute: %s, of Dialog: %s", "dialog_inquire",
                  _ui_krn_attr_name(d, id), path(d));
    return -1;
  }
  return 0;
}

// Answers 0 when there is no window or the platform has no entry for it; dialog_allow_event keeps
// the same rule.
int dialog_set_focus(DBHandle d) {
  const dialog_ops* ops = dialog_platform();
  return ops != nullptr && realized(d) && ops->set_focus != nullptr ? ops->set_focus(d) : 0;
}

int dialog_allow_event(DBHandle d, const void* event) {
  const dialog_ops* ops = dialog_platform();
  return ops != nullptr && realized(d) && ops->allow_event != nullptr ? ops->allow_event(d, event) : 0;
}

// The dialog's window holds its children's windows; a dialog not realized
// yet is realized first.
int dialog_get_nursery(DBHandle d, DBHandle /*child*/, DBHandle* out) {
  *out = DB_HANDLE_ERROR;
  const dialog_ops* ops = dialog_platform();
  // The answer is 0 here and after a failed realize too. What tells the caller that there is no
  // nursery is the error handle left in out.
  if (ops == nullptr) return 0;
  if (!realized(d)) {
    // A docked dialog is realized with its dock as the owner, a free one with itself, as in
    // dialog_create_instance.
    const DBHandle owner = docked(d) ? handle(d, kDockedParent) : d;
    if (ops->realize(owner, d, db_key_name(d)) == -1) return 0;
  }
  *out = d;
  return 0;
}

int dialog_write_trail_data(DBHandle d) {
  return g_dialog_super_write_trail != nullptr ? g_dialog_super_write_trail(d) : 0;
}

// The superclass's reader was saved in the general method type. The cast restores the signature it
// is called with, so the two types have to be kept in step.
int dialog_read_trail_data(DBHandle d, int action, const WCHAR** cursor) {
  return dialog_read_trail(
      d, action, cursor,
      reinterpret_cast<ui_trail_reader>(reinterpret_cast<void (*)()>(g_dialog_super_read_trail)));
}

}  // namespace

// ---- Registration ---------------------------------------------------------------------------

int _ui_dialog_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b, ui_instance_methods* m) {
  static const char* const fn = "_ui_dialog_get_methods";
  // The steps that can fail come before the superclass's methods are saved and before any slot is
  // set, so an answer of -1 leaves the three method tables as they came in.
  if (_ui_krn_register_component_attr(class_key, kDialogPrivate) != 0) return -1;
  if (comp::add_class_records(class_key, fn, kDialogDefaults, kDialogApplAttrs,
                              static_cast<int>(std::size(kDialogApplAttrs))) != 0) {
    return -1;
  }
  _ui_krn_add_action_attrs(class_key, kDialogOps_listed, static_cast<int>(std::size(kDialogOps_listed)));
  // The toolkit draws the title bar when the option asks for it.
  const char* option = _ui_getenv_hidden("UI_TOOLKIT_TITLE_BAR");
  // Only the first character counts: "true", "Yes" and "1" switch the option on, while "on" does
  // not. The value is put on the class key after the class records are added, because those carry
  // the default of 1 that it replaces.
  if (option != nullptr && (option[0] == 't' || option[0] == 'T' || option[0] == 'y' || option[0] == 'Y' ||
                            option[0] == '1')) {
    put(class_key, UI_system_title_bar_Attr, 0);
  }
  if (_ui_krn_add_trail_actions(class_key, kDialogTrailActions,
                                static_cast<int>(std::size(kDialogTrailActions))) != 0)
    return -1;
  // The application's activation reaches the dialogs through the
  // application window; its handlers go with each toolkit session.
  _uint_add_app_message_handler(WM_ACTIVATEAPP, _uint_dialog_app_message_proc);
  _uint_add_app_message_handler(kAppActivated, _uint_dialog_app_message_proc);
  // Saved before the slots are overwritten below. Saved afterwards, the pointer would name
  // dialog_do_operation itself, and dialog_super would call it without end.
  g_dialog_super_do_operation = m->do_operation;
  g_dialog_super_read_trail = m->read_trail_data;
  g_dialog_super_write_trail = m->write_trail_data;
  dialog_set_super_background(m->parent_draw_background);
  m->parent_draw_background =
      reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(dialog_draw_background));
  m->draw_foreground = dialog_draw_foreground;
  // The slots and the function names do not pair up: dialog_init_instance goes into
  // init_component, and dialog_setup_instance into init_instance.
  a->init_component = dialog_init_instance;
  b->init_instance = dialog_setup_instance;
  b->create_instance = dialog_create_instance;
  m->modify = dialog_modify;
  // This method's signature differs from ui_method, so it is stored through a cast and has to be
  // cast back to its real type before it is called.
  m->refresh_colors = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(dialog_refresh_colors));
  m->inquire = dialog_inquire;
  m->do_operation = dialog_do_operation;
  m->manage = dialog_manage;
  m->unmanage = unmanage_dialog;
  m->destroy = dialog_destroy;
  m->resize = dialog_resize;
  m->set_focus = dialog_set_focus;
  m->set_callback = dialog_titlebar_set_callback;
  m->allow_event = dialog_allow_event;
  m->get_nursery = dialog_get_nursery;
  // The wrapper is installed and not dialog_child_resized itself, because it sorts out children
  // that take no part in the layout and holds the work back while redraw is off.
  m->child_resized = dialog_child_resized_wrapper;
  m->child_min_resized = dialog_child_min_resized;
  m->write_trail_data = dialog_write_trail_data;
  m->read_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(dialog_read_trail_data));
  m->pre_callback = dialog_pre_callback;
  m->accelerator = dialog_close_accelerator;
  m->call_accelerator = dialog_accelerator;
  return 0;
}
