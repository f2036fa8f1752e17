// The List as the kernel sees it: its class record with the defaults, the
// private and application attributes, the arrays that follow Names and
// GroupNames, the trail's actions; and what runs when a List resource is
// read, an instance set up, created and destroyed.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "list_internal.h"
#include "uicomponents/selectable_items.h"
#include "uicomponents/superclass.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/genclass.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uikernel/user_class.h"
#include "uiplatform/services.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/genclass_upcalls.h"
#include "uiresources/trail.h"
#include "uitextcomponents/list.h"

namespace lst {

int get(DBHandle c, int attribute) { return _ui_attr_retrieve_int(c, attribute); }
void put(DBHandle c, int attribute, intptr_t value) {
  _ui_attr_modify_int(c, attribute, reinterpret_cast<const void*>(value));
}
const char* path(DBHandle c) {
  const char* p = _ui_msg_component_path(c);
  return p != nullptr ? p : "";
}
const char* name_of(DBHandle c, int attribute) {
  const char* n = _ui_krn_attr_name(c, attribute);
  return n != nullptr ? n : "";
}
bool managed(DBHandle c) { return _ui_krn_is_managed(c) == 1; }

}  // namespace lst

using namespace lst;

namespace {

constexpr intptr_t kNoKey = static_cast<intptr_t>(DB_HANDLE_ERROR);
const double kZeroSize = 0.0;
const intptr_t kZeroSizeWord = reinterpret_cast<intptr_t>(&kZeroSize);
intptr_t text(const char* t) { return reinterpret_cast<intptr_t>(t); }

// The toolkit's actions the List reports.
constexpr int kKey = UI_Key_Action, kExpand = UI_Expand_Action, kCollapse = UI_Collapse_Action,
              kFocusIn = UI_FocusIn_Action, kFocusOut = UI_FocusOut_Action, kLink = UI_Link_Action,
              kRButtonArm = UI_RButtonArm_Action, kDrag = UI_Drag_Action,
              kDragEnter = UI_DragEnter_Action, kDragOver = UI_DragOver_Action,
              kDragLeave = UI_DragLeave_Action, kDragOverNothing = UI_DragOverNothing_Action,
              kDragFinished = UI_DragFinished_Action, kDrop = UI_Drop_Action,
              kDropOverNothing = UI_DropOverNothing_Action, kColumnSelect = UI_ColumnSelect_Action,
              kFocus = UI_Focus_Action, kHtmlEnter = UI_HTMLEnter_Action,
              kHtmlExit = UI_HTMLExit_Action, kHtmlActivate = UI_HTMLActivate_Action,
              kHtmlRButtonArm = UI_HTMLRButtonArm_Action;

int (*g_super_destroy)(DBHandle) = nullptr;

const ui_class_attr_name kPrivate[] = {{kGroupMenuShown, "_ListGroupMenuShown"},
                                       {kGroupMenuHot, "_ListGroupMenuHot"},
                                       {kGroupMenuDown, "_ListGroupMenuDown"},
                                       {kSelectable, "_ListSelectable"},
                                       {kHScrollPos, "_ListHScrollPos"},
                                       {kHScrollMax, "_ListHScrollMax"},
                                       {kVScrollPos, "_ListVScrollPos"},
                                       {kVScrollSize, "_ListVScrollSize"},
                                       {kVScrollMax, "_ListVScrollMax"},
                                       {kCheckWidth, "_ListCheckWidth"},
                                       {kImageWidth, "_ListImageWidth"},
                                       {kHeaderHeight, "_ListHeaderHeight"},
                                       {kGroupWidth, "_ListGroupWidth"},
                                       {kGroupHeight, "_ListGroupHeight"},
                                       {kHotItem, "_ListHotItem"},
                                       {kCellWidth, "_ListCellWidth"},
                                       {kCellHeight, "_ListCellHeight"},
                                       {kCellRows, "_ListCellRows"},
                                       {kCellColumns, "_ListCellColumns"},
                                       {kLabelSpacing, "_ListLabelSpacing"},
                                       {kLinkHelpText, "_ListLinkHelpText"},
                                       {kSelectTimer, "_ListSelectTimer"},
                                       {kDependentData, "_DependentData"},
                                       {kGroupPopupMenus, "_GroupPopupMenus"},
                                       {kGroupItemIndices, "_GroupItemIndices"},
                                       {kGroupButtonRect, "_ListGroupButtonRect"},
                                       {kColumnArrows, "_ListColumnArrows"},
                                       {kCheckSensitive, "_ListCheckSensitive"},
                                       {kCheckVisible, "_ListCheckVisible"},
                                       {kGroupSensitivities, "_GroupSensitivities"},
                                       {kInitSelectedItems, "_InitSelectedItems"},
                                       {kChildren, "_ListChildren"},
                                       {kChildItems, "_ListChildItems"},
                                       {kChildColumns, "_ListChildColumns"},
                                       {kChildRects, "_ListChildRects"},
                                       {kLabelRects, "_ListLabelRects"},
                                       {kColumnStops, "_ListColumnStops"},
                                       {kColumnLabels, "_ListColumnLabels"},
                                       {kGroupUserData, "_GroupUserData"},
                                       {kCheckState, "_ListCheckState"},
                                       {kLastColumn, "_ListLastColumn"},
                                       {kKeyTime, "_ListKeyTime"},
                                       {kInnerShadow, "_ListInnerShadow"},
                                       {UI_ATTR_LIST_END, nullptr}};
static_assert(std::size(kPrivate) == 44);

// clang-format off
const ui_attr_default kDefaults[] = {
    ui_inherit_defaults(_ui_superclass_defaults),
    {UI_label_Attr, 0}, {UI_names_Attr, 0}, {UI_labels_Attr, 0}, {UI_item_image_Attr, 0},
    {UI_item_foreground_colors_Attr, 0}, {UI_item_background_colors_Attr, 0},
    {UI_image_width_Attr, kImageSizeUnset}, {UI_image_height_Attr, kImageSizeUnset},
    {UI_selection_policy_Attr, kSingleSelect}, {UI_selected_names_Attr, 0},
    {UI_selected_items_Attr, 0}, {UI_selected_name_Attr, 0}, {UI_selected_item_Attr, 0},
    {UI_mixed_value_Attr, 0}, {UI_selectable_names_Attr, 0}, {UI_selectable_items_Attr, 0},
    {UI_unselected_image_Attr, text("UI CheckButton unsel image")},
    {UI_selected_image_Attr, text("UI CheckButton sel image")},
    {UI_dont_care_image_Attr, text("UI CheckButton mv image")}, {UI_item_states_Attr, 0},
    {UI_help_text_Attr, 0}, {UI_default_help_text_Attr, 0}, {UI_item_help_text_Attr, 0},
    {UI_item_user_data_Attr, 0}, {UI_group_names_Attr, 0}, {UI_group_labels_Attr, 0},
    {UI_group_images_Attr, 0}, {UI_group_help_text_Attr, 0}, {UI_group_states_Attr, 0},
    {UI_group_items_Attr, 0}, {UI_show_group_heading_Attr, 0}, {UI_list_type_Attr, 0},
    {UI_column_label_Attr, 0}, {UI_tab_stops_Attr, 0}, {UI_default_tab_Attr, 8},
    {UI_symbol_names_Attr, 0}, {UI_symbol_images_Attr, 0}, {UI_token_start_Attr, 60},
    {UI_token_end_Attr, 62}, {UI_columns_Attr, 16}, {UI_min_columns_Attr, 4},
    {UI_visible_rows_Attr, 4}, {UI_min_rows_Attr, 1}, {UI_max_columns_Attr, 0},
    {UI_size_by_contents_Attr, 0}, {UI_scroll_bars_when_needed_Attr, 1},
    {UI_scroll_bar_position_Attr, 9}, {UI_button_alignment_Attr, 441}, {UI_orientation_Attr, 1},
    {UI_wrap_Attr, 0}, {UI_horz_cells_Attr, -1}, {UI_vert_cells_Attr, -1},
    {UI_highlight_style_Attr, 0}, {UI_selection_visible_Attr, 1}, {UI_activate_on_return_Attr, 1},
    {UI_select_on_rmb_Attr, 1}, {UI_select_delay_Attr, 0}, {UI_truncate_label_Attr, 0},
    {UI_default_column_width_Attr, 8}, {UI_redraw_Attr, 1}, {UI_alignment_Attr, 0},
    {UI_foreground_color_Attr, 21}, {UI_background_color_Attr, 22}, {UI_alternate_color_Attr, 255},
    {UI_valid_drag_site_Attr, 0}, {UI_drag_cursor_Attr, text("UI drag move cursor image")},
    {UI_illegal_drag_cursor_Attr, text("UI illegal cursor image")}, {UI_drag_item_Attr, 0},
    {UI_drag_group_Attr, 0}, {UI_drop_item_Attr, 0}, {UI_drop_group_Attr, 0},
    {UI_key_process_order_Attr, 0}, {UI_key_pressed_Attr, 0}, {UI_item_visible_Attr, 0},
    {UI_entry_focus_Attr, 0}, {UI_focus_Attr, 0}, {UI_focus_group_Attr, 0},
    {UI_keyboard_auto_scroll_Attr, 0}, {UI_rich_text_Attr, 0}, {UI_decorated_Attr, 1},
    {UI_selected_columns_Attr, 0}, {UI_allow_mouse_wheel_Attr, 1},
    {UI_select_cb_regardless_Attr, 0}, {UI_item_activate_command_id_Attr, 0},
    {UI_last_entered_item_Attr, 0}, {UI_last_entered_group_Attr, 0}, {UI_link_Attr, 0},
    {UI_htmlid_Attr, 0}, {UI_html_action_Attr, 0},
    // What every component has, with the List's values.
    {UI_attach_left_Attr, 1}, {UI_attach_right_Attr, 1}, {UI_attach_top_Attr, 1},
    {UI_attach_bottom_Attr, 1}, {UI_width_group_Attr, 0}, {UI_height_group_Attr, 0},
    {UI_sensitive_Attr, 1}, {UI_auto_sensitive_Attr, 0}, {UI_resizeable_Attr, 0},
    {UI_cursor_Attr, 0}, {UI_font_class_Attr, 0}, {UI_font_Attr, kNoKey}, {UI_font_name_Attr, 0},
    {UI_font_style_Attr, 0}, {UI_font_size_Attr, kZeroSizeWord}, {UI_select_command_Attr, 0},
    {UI_select_command_id_Attr, 0}, {UI_activate_command_Attr, 0}, {UI_activate_command_id_Attr, 0},
    {UI_drag_item_index_Attr, -1}, {UI_drop_item_index_Attr, -1},
    {UI_last_entered_item_id_Attr, -1}, {UI_menu_selection_Attr, -1}, {UI_closing_Attr, 1},
    {UI_highlight_Attr, 0}, {UI_horz_scroll_height_Attr, 0}, {UI_vert_scroll_width_Attr, 0},
    {UI_sel_anchor_pos_Attr, 0}, {UI_focus_item_Attr, 0}, {UI_visible_lines_Attr, 0},
    {UI_last_key_pressed_Attr, 0}, {UI_left_decor_dim_Attr, 0}, {UI_top_decor_dim_Attr, 0},
    {UI_right_decor_dim_Attr, 0}, {UI_bottom_decor_dim_Attr, 0},
    // The private ones.
    {kGroupMenuShown, 0}, {kGroupMenuHot, 0}, {kGroupMenuDown, 0}, {kSelectable, 1},
    {kHScrollPos, 0}, {kHScrollMax, 0}, {kVScrollPos, 0}, {kVScrollSize, 0}, {kVScrollMax, 0},
    {kCheckWidth, 0}, {kImageWidth, 0}, {kHeaderHeight, 0}, {kGroupWidth, 0}, {kGroupHeight, 0},
    {kHotItem, -1}, {kCellWidth, 0}, {kCellHeight, 0}, {kCellRows, 0}, {kCellColumns, 0},
    {kLabelSpacing, 5}, {kLinkHelpText, 0}, {kSelectTimer, 0}, {kDependentData, 0},
    {kGroupPopupMenus, 0}, {kGroupItemIndices, 0}, {kGroupButtonRect, 0}, {kColumnArrows, 0},
    {kCheckSensitive, 0}, {kCheckVisible, 0}, {kGroupSensitivities, 0}, {kInitSelectedItems, 0},
    {kChildren, 0}, {kChildItems, 0}, {kChildColumns, 0}, {kChildRects, 0}, {kLabelRects, 0},
    {kColumnStops, 0}, {kColumnLabels, 0}, {kGroupUserData, 0}, {kCheckState, 0}, {kLastColumn, -1},
    {kKeyTime, 0}, {kInnerShadow, 0}, {UI_ATTR_LIST_END, 0},
};

const int kApplAttrs[] = {
    UI_label_Attr, UI_names_Attr, UI_labels_Attr, UI_item_image_Attr,
    UI_item_foreground_colors_Attr, UI_item_background_colors_Attr, UI_image_width_Attr,
    UI_image_height_Attr, UI_selection_policy_Attr, UI_selected_names_Attr,
    UI_selected_items_Attr, UI_selected_name_Attr, UI_selected_item_Attr, UI_mixed_value_Attr,
    UI_selectable_names_Attr, UI_selectable_items_Attr, UI_unselected_image_Attr,
    UI_selected_image_Attr, UI_dont_care_image_Attr, UI_item_states_Attr, UI_help_text_Attr,
    UI_item_help_text_Attr, UI_item_user_data_Attr, UI_group_names_Attr, UI_group_labels_Attr,
    UI_group_images_Attr, UI_group_help_text_Attr, UI_group_states_Attr, UI_group_items_Attr,
    UI_show_group_heading_Attr, UI_list_type_Attr, UI_column_label_Attr, UI_tab_stops_Attr,
    UI_default_tab_Attr, UI_symbol_names_Attr, UI_symbol_images_Attr, UI_token_start_Attr,
    UI_token_end_Attr, UI_columns_Attr, UI_min_columns_Attr, UI_min_rows_Attr,
    UI_scroll_bars_when_needed_Attr, UI_scroll_bar_position_Attr, UI_button_alignment_Attr,
    UI_orientation_Attr, UI_wrap_Attr, UI_highlight_style_Attr, UI_selection_visible_Attr,
    UI_activate_on_return_Attr, UI_select_on_rmb_Attr, UI_select_delay_Attr,
    UI_truncate_label_Attr, UI_default_column_width_Attr, UI_redraw_Attr, UI_alignment_Attr,
    UI_foreground_color_Attr, UI_background_color_Attr, UI_alternate_color_Attr,
    UI_valid_drag_site_Attr, UI_valid_drop_site_Attr, UI_valid_drop_types_Attr,
    UI_drag_cursor_Attr, UI_illegal_drag_cursor_Attr, UI_drag_item_Attr, UI_drag_group_Attr,
    UI_drop_item_Attr, UI_drop_group_Attr, UI_key_process_order_Attr, UI_key_pressed_Attr,
    UI_size_by_contents_Attr, UI_max_columns_Attr, UI_item_visible_Attr, UI_entry_focus_Attr,
    UI_focus_Attr, UI_focus_group_Attr, UI_keyboard_auto_scroll_Attr, UI_visible_rows_Attr,
    UI_rows_Attr, UI_sensitive_Attr, UI_auto_sensitive_Attr, UI_comp_style_Attr,
    UI_style_aware_Attr, UI_font_class_Attr, UI_font_name_Attr, UI_font_style_Attr,
    UI_font_size_Attr, UI_rich_text_Attr, UI_modal_overide_Attr, UI_user_data_Attr,
    UI_select_command_id_Attr, UI_activate_command_id_Attr, UI_last_entered_item_Attr,
    UI_last_entered_group_Attr, UI_link_Attr, UI_cursor_Attr, UI_decorated_Attr,
    UI_visible_Attr, UI_mapped_Attr, UI_resizeable_Attr, UI_selected_columns_Attr,
    UI_horz_cells_Attr, UI_vert_cells_Attr, UI_allow_mouse_wheel_Attr,
    UI_select_cb_regardless_Attr, UI_item_activate_command_id_Attr, UI_htmlid_Attr,
    UI_html_action_Attr};
static_assert(std::size(kApplAttrs) == 107);
// clang-format on


// The arrays whose length follows Names, then GroupNames; flag 1 for the
// ones the kernel fills itself.
struct Dependency {
  int master, partner, flag;
};
const Dependency kDependencies[] = {
    {UI_names_Attr, UI_labels_Attr, 1},
    {UI_names_Attr, UI_item_image_Attr, 0},
    {UI_names_Attr, UI_item_foreground_colors_Attr, 0},
    {UI_names_Attr, UI_item_background_colors_Attr, 0},
    {UI_names_Attr, UI_item_states_Attr, 0},
    {UI_names_Attr, UI_item_help_text_Attr, 0},
    {UI_names_Attr, UI_item_user_data_Attr, 0},
    {UI_names_Attr, UI_item_activate_command_id_Attr, 0},
    {UI_group_names_Attr, UI_group_labels_Attr, 1},
    {UI_group_names_Attr, UI_group_items_Attr, 1},
    {UI_group_names_Attr, UI_group_images_Attr, 0},
    {UI_group_names_Attr, UI_group_help_text_Attr, 0},
    {UI_group_names_Attr, UI_group_states_Attr, 0},
};

const int kTrailActions[] = {kSelect,       kActivate,      kUpdate,          kKey,
                             kExpand,       kCollapse,      kFocusIn,         kFocusOut,
                             kTrigger,      kLink,          kRButtonArm,      kDrag,
                             kDragEnter,    kDragOver,      kDragLeave,       kDragOverNothing,
                             kDragFinished, kDrop,          kDropOverNothing, kColumnSelect,
                             kFocus,        kGroupActivate, kHtmlEnter,       kHtmlExit,
                             kHtmlActivate, kHtmlRButtonArm};
static_assert(std::size(kTrailActions) == 26);

// What a trail line of an action carries.
void register_trail() {
  static const int kActivateCarries[] = {UI_selected_names_Attr};
  static const int kColumnCarries[] = {UI_selected_columns_Attr};
  static const int kGroupCarries[] = {UI_focus_group_Attr};
  static const int kHtmlCarries[] = {UI_last_entered_item_Attr, UI_last_entered_group_Attr,
                                     UI_htmlid_Attr, UI_html_action_Attr};
  const struct {
    int action;
    const int* attributes;
    int count;
  } rows[] = {{kActivate, kActivateCarries, 1},   {kColumnSelect, kColumnCarries, 1},
              {kGroupActivate, kGroupCarries, 1}, {kHtmlEnter, kHtmlCarries, 4},
              {kHtmlExit, kHtmlCarries, 4},       {kHtmlActivate, kHtmlCarries, 4},
              {kHtmlRButtonArm, kHtmlCarries, 4}};
  // The trail layer keeps what a class registered across restarts.
  for (const auto& row : rows) {
    if (_ui_trail_find_class_action(UI_List_Class, row.action, nullptr) == 0)
      _ui_trail_register_class_action(UI_List_Class, row.action, row.count, row.attributes);
  }
}

// A resource's array that does not match Names is said and dropped.
void drop_unmatched(DBHandle c, int attribute) {
  const int names = item_count(c);
  const int n = std::max(_ui_attr_count(c, attribute), 0);
  if (n == names || n == 0) return;
  _ui_msg_error(UI_MSG_USER, "Number of: %s, does not match number of: %s, for List resource: %s",
                name_of(c, attribute), name_of(c, UI_names_Attr), path(c));
  _ui_attr_modify(c, attribute, nullptr, 0);
}

int list_init_resource(DBHandle c, DBHandle /*source*/) {
  // Missing labels are filled in when the instance is set up.
  for (int attribute : {UI_labels_Attr, UI_item_image_Attr, UI_item_help_text_Attr,
                        UI_item_foreground_colors_Attr, UI_item_background_colors_Attr})
    drop_unmatched(c, attribute);
  _ui_attr_modify_int(c, UI_default_help_text_Attr, _ui_attr_retrieve_ptr(c, UI_help_text_Attr));
  for (int attribute : {UI_image_width_Attr, UI_image_height_Attr}) {
    const int v = get(c, attribute);
    if (v == kImageSizeUnset || (v >= 0 && v <= 0xFFFF)) continue;
    _ui_msg_error(UI_MSG_USER, "Cannot set %s to %d: %s", name_of(c, attribute), v, path(c));
    put(c, attribute, kImageSizeUnset);
  }
  if (get(c, UI_list_type_Attr) != 0) {
    if (get(c, UI_orientation_Attr) == 0) {
      _ui_msg_error(UI_MSG_APPLICATION,
                    "Cannot set %s to UI_HORIZONTAL for a non-standard type List: %s",
                    name_of(c, UI_orientation_Attr), path(c));
      put(c, UI_orientation_Attr, 1);
    }
    if (get(c, UI_wrap_Attr) != 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "Cannot set %s to TRUE for a non-standard type List: %s",
                    name_of(c, UI_wrap_Attr), path(c));
      put(c, UI_wrap_Attr, 0);
    }
  }
  if (get(c, UI_orientation_Attr) == 0) put(c, UI_wrap_Attr, 1);
  put(c, kLabelSpacing, _ui_scale_table(get(c, kLabelSpacing)));
  return 0;
}

int list_init_instance(DBHandle /*parent*/, DBHandle c, const char* /*name*/) {
  uigc_comp_load_style(c);
  uigc_comp_reset_font(c);
  _ui_names_to_selectable_items(c);
  _ui_selectable_items_to_names(c);
  list_group_indices_from_names(c);
  list_reset_selection(c);
  list_reset_dependents(c, UI_list_type_Attr, false);
  list_split_column_labels(c);
  return 0;
}

// Each name of an image-name attribute, loaded or unloaded.
void each_image(DBHandle c, int attribute, bool load) {
  const Strings names(c, attribute);
  for (int i = 0; i < names.n; ++i) {
    if (names[i] == nullptr || *names[i] == 0) continue;
    if (load)
      uigc_image_load(c, names[i], 0);
    else
      uigc_image_unload(c, names[i]);
  }
}

void each_single_image(DBHandle c, const std::initializer_list<int>& attributes, int kind,
                       bool load) {
  for (int attribute : attributes) {
    const auto* name = static_cast<const char*>(_ui_attr_retrieve_ptr(c, attribute));
    if (name == nullptr || *name == 0) continue;
    if (load)
      uigc_image_load(c, name, kind);
    else
      uigc_image_unload(c, name);
  }
}

const std::initializer_list<int> kCheckImages = {UI_unselected_image_Attr, UI_selected_image_Attr,
                                                 UI_dont_care_image_Attr};
const std::initializer_list<int> kCursors = {UI_cursor_Attr, UI_drag_cursor_Attr,
                                             UI_illegal_drag_cursor_Attr};

int list_create(DBHandle /*device*/, DBHandle c, const char* /*name*/) {
  each_image(c, UI_item_image_Attr, true);
  each_image(c, UI_group_images_Attr, true);
  each_single_image(c, kCheckImages, 0, true);
  each_single_image(c, kCursors, 1, true);
  put(c, kInnerShadow, 0);
  list_decoration(c);
  // The window, where the layout has put the List already.
  if (list_realize(c) != 0) return -1;
  return list_place(c);
}

int list_destroy(DBHandle c) {
  list_unrealize(c);
  each_image(c, UI_item_image_Attr, false);
  each_image(c, UI_group_images_Attr, false);
  each_single_image(c, kCheckImages, 0, false);
  each_single_image(c, kCursors, 1, false);
  list_bind_item_commands(c, false);
  return g_super_destroy != nullptr ? g_super_destroy(c) : _ui_genclass_destroy(c);
}

int list_resize(DBHandle c) {
  list_compute_scroll_ranges(c);
  if (list_realize(c) != 0) return -1;
  return list_place(c);
}

int list_modify(DBHandle c, int attribute, const void* value, int count) {
  // Names left for later belong to the items as they are now.
  list_selected_names_now(c);
  if (attribute == UI_rows_Attr) attribute = UI_visible_rows_Attr;
  return _ui_genclass_modify(c, attribute, value, count, list_validate, list_pre_modify,
                             list_post_modify, nullptr);
}

int list_modify_notify(DBHandle c, int attribute) {
  if (_ui_genclass_modify_notify(c, attribute, nullptr) != 0) return -1;
  return list_post_modify(c, attribute);
}

}  // namespace

int _ui_list_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                         ui_instance_methods* m) {
  static const char* const fn = "_ui_list_get_methods";
  if (_ui_krn_register_component_attr(class_key, kPrivate) != 0) return -1;
  if (_ui_create_genclass_attrs(class_key, kDefaults) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to create class record", fn);
    return -1;
  }
  if (_ui_krn_add_appl_attrs(class_key, kApplAttrs, static_cast<int>(std::size(kApplAttrs))) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to set application attributes", fn);
    return -1;
  }
  for (const Dependency& d : kDependencies)
    _ui_krn_add_attr_dependency(class_key, d.master, d.partner, d.flag);
  register_trail();
  if (_ui_krn_set_trail_actions(class_key, kTrailActions,
                                static_cast<int>(std::size(kTrailActions))) != 0)
    return -1;
  list_register_operations(class_key);
  g_super_destroy = m->destroy;
  g_list_super_do_operation = m->do_operation;
  m->do_operation = list_do_operation;
  g_list_super_write_trail_data = reinterpret_cast<int (*)(DBHandle, int)>(
      reinterpret_cast<void (*)()>(m->write_trail_data));
  g_list_super_read_trail_data = reinterpret_cast<int (*)(DBHandle, int, const char16_t**)>(
      reinterpret_cast<void (*)()>(m->read_trail_data));
  m->write_trail_data =
      reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(list_write_trail_data));
  m->read_trail_data =
      reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(list_read_trail_data));
  a->init_component = list_init_resource;
  b->init_instance = list_init_instance;
  b->create_instance = list_create;
  m->modify = list_modify;
  m->inquire = list_inquire;
  m->get_size = list_get_size;
  m->resize = list_resize;
  m->mousewheel = list_mousewheel;
  m->accelerator = list_accelerator;
  m->pre_callback = list_pre_callback;
  m->post_callback = list_post_callback;
  g_list_super_get_nursery = m->get_nursery;
  m->get_nursery = list_get_nursery;
  m->unrealize = list_unrealize;
  m->destroy = list_destroy;
  m->modify_notify = list_modify_notify;
  return 0;
}
