// The Table as the kernel sees it: its class record with the defaults, the
// private and application attributes, the arrays that follow RowNames and
// ColumnNames, the operations and trail actions; and what runs when a
// Table resource is read and an instance set up, created, sized and
// destroyed, with its two scroll bars.
#include <algorithm>
#include <iterator>

#include "table_internal.h"
#include "uicomponents/superclass.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/genclass.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uikernel/user_class.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/genclass_upcalls.h"
#include "uiresources/instances.h"
#include "uiresources/trail.h"
#include "uitextcomponents/scrollbar_sides.h"
#include "uitextcomponents/table.h"

using namespace tbl;

namespace {

// Defaults are stored as pointer-sized words, so the error handle is widened once here to serve as
// the font default that means no key.
constexpr intptr_t kNoKey = static_cast<intptr_t>(DB_HANDLE_ERROR);
const double kZeroSize = 0.0;
// The font size's default word is the address of a double, not the number itself. That is why
// kZeroSize has static storage: the address of a local would dangle once the class record is in
// use.
const intptr_t kZeroSizeWord = reinterpret_cast<intptr_t>(&kZeroSize);
intptr_t text(const char* t) { return reinterpret_cast<intptr_t>(t); }

// Sub-component positions of the two bars.
constexpr int kHorzBarPosition = 0, kVertBarPosition = 1;

// These keep the superclass's methods, saved by _ui_table_get_methods before it puts the Table's
// own in their slots. The Table's versions finish by calling them, and each copes with a null
// pointer here.
int (*g_super_destroy)(DBHandle) = nullptr;
int (*g_super_get_nursery)(DBHandle, DBHandle, DBHandle*) = nullptr;

// Pairs each private id with its registered name. The list has no separate count, so the
// UI_ATTR_LIST_END entry has to stay last.
const ui_class_attr_name kPrivate[] = {{kRowHeaders, "_TableRowHeaders"},
                                       {kColumnHeaders, "_TableColumnHeaders"},
                                       {kColumnMenu, "_TableColumnMenu"},
                                       {kRowHeaderWidth, "_TableRowHeaderWidth"},
                                       {kColumnHeaderHeight, "_TableColumnHeaderHeight"},
                                       {kActiveWidth, "_TableActiveWidth"},
                                       {kActiveHeight, "_TableActiveHeight"},
                                       {kLockedColumnWidth, "_LockedColumnWidth"},
                                       {kLockedRowHeight, "_LockedRowHeight"},
                                       {kXOffset, "_TableXOffset"},
                                       {kYOffset, "_TableYOffset"},
                                       {kFocusRow, "_FocusRow"},
                                       {kFocusColumn, "_FocusColumn"},
                                       {kInnerShadow, "_ListInnerShadow"},
                                       {kHorzSpacing, "_TableHorzSpacing"},
                                       {kVertSpacing, "_TableVertSpacing"},
                                       {kColumnMenuWidth, "_TableColumnMenuWidth"},
                                       {kColumnMenuOpen, "_TableColumnMenuOpen"},
                                       {kSelectTimer, "_TableSelectTimer"},
                                       {kInitSelectedItems, "_InitSelectedItems"},
                                       {kColumnPopupMenus, "_ColumnPopupMenus"},
                                       {kColumnChildMenus, "_ColumnChildMenus"},
                                       {kColumnSortArrows, "_ColumnSortArrows"},
                                       {kFineColumnWidths, "_FineColumnWidths"},
                                       {kInitColumnWidths, "_InitColumnWidths"},
                                       {kInitSelectedRows, "_InitSelectedRows"},
                                       {kInitSelectedColumns, "_InitSelectedColumns"},
                                       {kColumnHelpText, "_ColumnHelpText"},
                                       {kCells, "_Table"},
                                       {UI_ATTR_LIST_END, nullptr}};
// The 30 entries are 29 attributes and the end marker. A new private attribute needs an entry
// here, a default in kDefaults and a new number in this check.
static_assert(std::size(kPrivate) == 30);

// clang-format off
const ui_attr_default kDefaults[] = {
    ui_inherit_defaults(_ui_superclass_defaults),
    {UI_label_Attr, 0}, {UI_row_names_Attr, 0}, {UI_row_labels_Attr, 0},
    {UI_row_visibilities_Attr, 0}, {UI_row_foreground_colors_Attr, 0},
    {UI_row_background_colors_Attr, 0}, {UI_labels_Attr, 0}, {UI_column_names_Attr, 0},
    {UI_column_labels_Attr, 0}, {UI_column_visibilities_Attr, 0},
    {UI_column_foreground_colors_Attr, 0}, {UI_column_background_colors_Attr, 0},
    {UI_column_widths_Attr, 0}, {UI_column_resizings_Attr, 0}, {UI_column_resizables_Attr, 0},
    {UI_default_column_width_Attr, 8}, {UI_locked_columns_Attr, 0}, {UI_locked_rows_Attr, 0},
    {UI_selected_names_Attr, 0}, {UI_mixed_value_Attr, 0}, {UI_selected_row_names_Attr, 0},
    {UI_selected_column_names_Attr, 0}, {UI_selection_policy_Attr, kSingleSelect},
    {UI_row_selection_policy_Attr, kNoSelect}, {UI_column_selection_policy_Attr, kNoSelect},
    {UI_help_text_Attr, 0}, {UI_default_help_text_Attr, 0}, {UI_symbol_names_Attr, 0},
    {UI_symbol_images_Attr, 0}, {UI_token_start_Attr, 60}, {UI_token_end_Attr, 62},
    {UI_columns_Attr, 16}, {UI_min_columns_Attr, 4}, {UI_visible_rows_Attr, 4},
    {UI_min_rows_Attr, 1}, {UI_scroll_bars_when_needed_Attr, 1}, {UI_scroll_bar_position_Attr, 9},
    {UI_tracking_Attr, 1}, {UI_redraw_Attr, 1}, {UI_alignment_Attr, 0}, {UI_key_pressed_Attr, 0},
    {UI_display_flags_Attr, 0}, {UI_cursor_pos_Attr, 0}, {UI_foreground_color_Attr, 21},
    {UI_background_color_Attr, 22}, {UI_alternate_color_Attr, 255}, {UI_link_color_Attr, -1},
    {UI_auto_highlight_Attr, 0}, {UI_selection_visible_Attr, 1}, {UI_select_on_rmb_Attr, 1},
    {UI_select_delay_Attr, 0}, {UI_size_by_contents_Attr, 0}, {UI_show_grid_Attr, 1},
    {UI_truncate_label_Attr, 0}, {UI_activate_on_return_Attr, 1}, {UI_allow_return_Attr, 0},
    {UI_allow_tab_Attr, 0}, {UI_allow_space_Attr, 0}, {UI_rich_text_Attr, 0},
    {UI_decorated_Attr, 1}, {UI_valid_drag_site_Attr, 0}, {UI_valid_drop_site_Attr, 0},
    {UI_allow_mouse_wheel_Attr, 1}, {UI_viewable_names_Attr, 0}, {UI_remember_position_Attr, 0},
    {UI_drag_cursor_Attr, text("UI drag move cursor image")},
    {UI_illegal_drag_cursor_Attr, text("UI illegal cursor image")},
    // The working forms and positions of the model.
    {UI_selected_items_Attr, 0}, {UI_selected_rows_Attr, 0}, {UI_selected_columns_Attr, 0},
    {UI_sel_anchor_pos_Attr, 0}, {UI_focus_item_Attr, 0}, {UI_sel_anchor_row_Attr, 0},
    {UI_sel_anchor_column_Attr, 0}, {UI_last_entered_item_id_Attr, -1},
    {UI_drag_item_index_Attr, -1}, {UI_drop_item_index_Attr, -1}, {UI_closing_Attr, 0},
    {UI_highlight_Attr, 0}, {UI_list_item_height_Attr, 0}, {UI_max_width_Attr, 0},
    {UI_max_height_Attr, 0}, {UI_left_pos_Attr, 0}, {UI_right_pos_Attr, 0}, {UI_top_pos_Attr, 0},
    {UI_bottom_pos_Attr, 0}, {UI_horz_scroll_Attr, 0}, {UI_vert_scroll_Attr, 0},
    {UI_visible_lines_Attr, 0}, {UI_horz_scroll_height_Attr, 0}, {UI_vert_scroll_width_Attr, 0},
    {UI_left_decor_dim_Attr, 0}, {UI_top_decor_dim_Attr, 0}, {UI_right_decor_dim_Attr, 0},
    {UI_bottom_decor_dim_Attr, 0},
    // What every component has, with the Table's values.
    {UI_attach_left_Attr, 1}, {UI_attach_right_Attr, 1}, {UI_attach_top_Attr, 1},
    {UI_attach_bottom_Attr, 1}, {UI_width_group_Attr, 0}, {UI_height_group_Attr, 0},
    {UI_sensitive_Attr, 1}, {UI_auto_sensitive_Attr, 0}, {UI_resizeable_Attr, 0},
    {UI_cursor_Attr, 0}, {UI_font_class_Attr, 0}, {UI_font_Attr, kNoKey}, {UI_font_name_Attr, 0},
    {UI_font_style_Attr, 0}, {UI_font_size_Attr, kZeroSizeWord}, {UI_select_command_Attr, 0},
    {UI_select_command_id_Attr, 0}, {UI_activate_command_Attr, 0}, {UI_activate_command_id_Attr, 0},
    // The private ones.
    {kRowHeaders, 0}, {kColumnHeaders, 0}, {kColumnMenu, 0}, {kRowHeaderWidth, 0},
    {kColumnHeaderHeight, 0}, {kActiveWidth, 0}, {kActiveHeight, 0}, {kLockedColumnWidth, 0},
    {kLockedRowHeight, 0}, {kXOffset, 0}, {kYOffset, 0}, {kFocusRow, 0}, {kFocusColumn, 0},
    {kInnerShadow, 0}, {kHorzSpacing, 3}, {kVertSpacing, 1}, {kColumnMenuWidth, 0},
    {kColumnMenuOpen, -1}, {kSelectTimer, 0}, {kInitSelectedItems, 0}, {kColumnPopupMenus, 0},
    {kColumnChildMenus, 0}, {kColumnSortArrows, 0}, {kFineColumnWidths, 0}, {kInitColumnWidths, 0},
    {kInitSelectedRows, 0}, {kInitSelectedColumns, 0}, {kColumnHelpText, 0}, {kCells, 0},
    {UI_ATTR_LIST_END, 0},
};

// Unlike kPrivate and kDefaults, this array has no end marker. Its length is passed along with it,
// so an added attribute only needs the number in the check below changed.
const int kApplAttrs[] = {
    UI_label_Attr, UI_row_names_Attr, UI_row_labels_Attr, UI_row_visibilities_Attr,
    UI_row_foreground_colors_Attr, UI_row_background_colors_Attr, UI_labels_Attr,
    UI_column_names_Attr, UI_column_labels_Attr, UI_column_visibilities_Attr,
    UI_column_foreground_colors_Attr, UI_column_background_colors_Attr, UI_column_widths_Attr,
    UI_column_resizings_Attr, UI_column_resizables_Attr, UI_default_column_width_Attr,
    UI_locked_columns_Attr, UI_locked_rows_Attr, UI_selected_names_Attr, UI_mixed_value_Attr,
    UI_selected_row_names_Attr, UI_selected_column_names_Attr, UI_selection_policy_Attr,
    UI_row_selection_policy_Attr, UI_column_selection_policy_Attr, UI_help_text_Attr,
    UI_symbol_names_Attr, UI_symbol_images_Attr, UI_token_start_Attr, UI_token_end_Attr,
    UI_columns_Attr, UI_min_columns_Attr, UI_visible_rows_Attr, UI_rows_Attr, UI_min_rows_Attr,
    UI_scroll_bars_when_needed_Attr, UI_scroll_bar_position_Attr, UI_tracking_Attr,
    UI_redraw_Attr, UI_alignment_Attr, UI_key_pressed_Attr, UI_foreground_color_Attr,
    UI_background_color_Attr, UI_alternate_color_Attr, UI_link_color_Attr,
    UI_auto_highlight_Attr, UI_selection_visible_Attr, UI_select_on_rmb_Attr,
    UI_select_delay_Attr, UI_size_by_contents_Attr, UI_show_grid_Attr, UI_truncate_label_Attr,
    UI_activate_on_return_Attr, UI_allow_return_Attr, UI_allow_tab_Attr, UI_allow_space_Attr,
    UI_visible_Attr, UI_sensitive_Attr, UI_auto_sensitive_Attr, UI_comp_style_Attr,
    UI_style_aware_Attr, UI_font_class_Attr, UI_font_name_Attr, UI_font_style_Attr,
    UI_font_size_Attr, UI_rich_text_Attr, UI_modal_overide_Attr, UI_user_data_Attr,
    UI_select_command_id_Attr, UI_activate_command_id_Attr, UI_cursor_Attr,
    UI_drag_cursor_Attr, UI_illegal_drag_cursor_Attr, UI_decorated_Attr,
    UI_valid_drag_site_Attr, UI_valid_drop_site_Attr, UI_valid_drop_types_Attr,
    UI_mapped_Attr, UI_allow_mouse_wheel_Attr, UI_resizeable_Attr, UI_viewable_names_Attr,
    UI_remember_position_Attr};
static_assert(std::size(kApplAttrs) == 82);
// clang-format on

const int kTrailActions[] = {
    UI_Arm_Action,       UI_Disarm_Action,          UI_Select_Action,       UI_Activate_Action,
    UI_Key_Action,       UI_FocusIn_Action,         UI_FocusOut_Action,     UI_Trigger_Action,
    UI_RButtonArm_Action, UI_Drag_Action,           UI_DragEnter_Action,    UI_DragOver_Action,
    UI_DragLeave_Action, UI_DragOverNothing_Action, UI_DragFinished_Action, UI_Drop_Action,
    UI_DropOverNothing_Action, UI_RowSelect_Action, UI_ColumnSelect_Action, UI_Focus_Action};
static_assert(std::size(kTrailActions) == 20);

// Row and column selection each carry one attribute into the trail, the names selected at that
// moment. The 1 in the calls is the length of the matching array, which is static so that its
// address stays good after the call.
void register_trail() {
  static const int kRowCarries[] = {UI_selected_row_names_Attr};
  static const int kColumnCarries[] = {UI_selected_column_names_Attr};
  // The trail layer keeps what a class registered across restarts.
  if (_ui_trail_find_class_action(UI_Table_Class, UI_RowSelect_Action, nullptr) == 0)
    _ui_trail_register_class_action(UI_Table_Class, UI_RowSelect_Action, 1, kRowCarries);
  // Each action is looked up by itself, so a class that has only one of them registered still gets
  // the other.
  if (_ui_trail_find_class_action(UI_Table_Class, UI_ColumnSelect_Action, nullptr) == 0)
    _ui_trail_register_class_action(UI_Table_Class, UI_ColumnSelect_Action, 1, kColumnCarries);
}

// ---- Scroll bars --------------------------------------------------------------------------------

DBHandle scroll_bar(DBHandle c, bool vertical) {
  // A bar is found by its sub-component position and not kept in a variable. Callers compare the
  // result with DB_HANDLE_ERROR, which stands for a bar that has not been made.
  return _ui_krn_get_sub_component(c, vertical ? kVertBarPosition : kHorzBarPosition);
}

// Callback data is a pointer, so the handle travels inside one and handle_of unpacks it. Going
// through uintptr_t keeps the conversion well formed where handle and pointer differ in width. The
// pointer must not be dereferenced.
void* handle_word(DBHandle c) { return reinterpret_cast<void*>(static_cast<uintptr_t>(c)); }
DBHandle handle_of(void* data) { return static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data)); }

// A moved bar scrolls the table.
void on_bar(void* data, void* data2) {
  const DBHandle c = handle_of(data);
  // The second word is only a flag: null for the horizontal bar, anything else for the vertical
  // one, as make_scroll_bar sets it.
  const bool vertical = data2 != nullptr;
  const DBHandle bar = scroll_bar(c, vertical);
  if (bar == DB_HANDLE_ERROR) return;
  const int value = get(bar, UI_integer_Attr);
  // The vertical bar's value has its page taken off to give the position sent on, while the
  // horizontal value is used as it is. A vertical value of 30 with a page of 10 sends 20; a
  // horizontal value of 30 sends 30.
  const int at[2] = {vertical ? value - get(bar, UI_page_intervals_Attr) : value, 0};
  table_event(c, 0, vertical ? kEvVertBar : kEvHorzBar, 0, 0, at);
}

// Creates one bar, manages it and hooks its updates to on_bar. It returns DB_HANDLE_ERROR when the
// creation fails, and then nothing has been managed or hooked.
DBHandle make_scroll_bar(DBHandle c, bool vertical) {
  // The words are attribute and value pairs closed by a single 0. The vertical bar has its range
  // reversed, 100 to 0, and steps by 1; the horizontal one runs 0 to 100 and steps by a
  // character's width. The max keeps that step at 1 or more if the width comes back as 0.
  intptr_t words[] = {UI_button_aspect_Attr,      0,
                      UI_orientation_Attr,        vertical ? 1 : 0,
                      UI_length_Attr,             1,
                      UI_min_integer_Attr,        vertical ? 100 : 0,
                      UI_max_integer_Attr,        vertical ? 0 : 100,
                      UI_intervals_Attr,          100,
                      UI_line_intervals_Attr,     vertical ? 1 : std::max(table_char_width(c), 1),
                      UI_page_intervals_Attr,     0,
                      UI_allow_mouse_wheel_Attr,  0,
                      UI_keyboard_input_Attr,     0,
                      UI_always_available_Attr,   1,
                      0};
  ui_arg_cursor args(words);
  // The bars read their look and tracking from the table: one keyclass for
  // all tables.
  static const int kShared[] = {UI_cursor_Attr, UI_comp_style_Attr, UI_style_aware_Attr,
                                UI_style_id_Attr, UI_tracking_Attr};
  // The static is filled on the first call only, with whichever table happens to make the first
  // bar, and later tables reuse it. The shared attributes must therefore not depend on the
  // instance.
  static const uint16_t keyclass = _ui_krn_make_shared_attr_keyclass(
      c, UI_ScrollBar_Class, static_cast<int>(std::size(kShared)), kShared);
  const DBHandle bar = _ui_krn_create_sub_component(
      c, vertical ? ".TableVertScroll" : ".TableHorzScroll", UI_ScrollBar_Class, keyclass,
      vertical ? kVertBarPosition : kHorzBarPosition, &args);
  if (bar == DB_HANDLE_ERROR) return bar;
  _ui_krn_manage(bar);
  // The table's handle is reused as the vertical flag because it is a non-null value at hand;
  // on_bar tests it and never unpacks it.
  _ui_krn_set_action_callback(bar, UI_Update_Action, on_bar, handle_word(c),
                              vertical ? handle_word(c) : nullptr);
  return bar;
}

// Makes the bars that the scroll bar position asks for and leaves the others alone; it removes
// none. Position 9 gives both, since 8 / 3 and 8 % 3 are 2 and only 1 means no bar. Position 8
// gives the horizontal bar alone, since 7 % 3 is 1.
void table_make_scroll_bars(DBHandle c, bool remanage) {
  bool horizontal = false, vertical = false;
  _ui_comp_scroll_bar_sides(c, &horizontal, &vertical);
  for (const bool v : {false, true}) {
    if (!(v ? vertical : horizontal)) continue;
    DBHandle bar = scroll_bar(c, v);
    const int size_attr = v ? UI_width_Attr : UI_height_Attr;
    const int init_attr = v ? UI_init_width_Attr : UI_init_height_Attr;
    if (bar == DB_HANDLE_ERROR) {
      bar = make_scroll_bar(c, v);
      // A bar that could not be made does not stop the other one, and the size stored for it stays
      // as it was.
      if (bar == DB_HANDLE_ERROR) continue;
    } else if (!remanage || get(bar, init_attr) > 0) {
      // An existing bar is managed again only when the caller asks for it and the bar has no
      // initial size of its own. Otherwise both the bar and the size stored for it stay untouched.
      continue;
    } else {
      _ui_krn_manage(bar);
    }
    // The table keeps each bar's thickness: the width of the vertical one and the height of the
    // horizontal one. It is read after managing, when the bar has its size.
    put(c, v ? UI_vert_scroll_width_Attr : UI_horz_scroll_height_Attr, get(bar, size_attr));
  }
}

// ---- Lifecycle ------------------------------------------------------------------------------------

int table_init_instance(DBHandle /*parent*/, DBHandle c, const char* /*name*/) {
  uigc_comp_load_style(c);
  uigc_comp_reset_font(c);
  // UI_ATTR_LIST_END names no single attribute here; selection_reset passes the names attribute
  // that changed instead.
  table_sync_arrays(c, UI_ATTR_LIST_END);
  return 0;
}

// One walk serves both loading and unloading, so creation and destruction read the same attributes
// and skip the same null or empty names. Symbol images load with 0 as the last argument and cursor
// images with 1.
void each_image(DBHandle c, bool load) {
  const Strings images(c, UI_symbol_images_Attr);
  for (int i = 0; i < images.n; ++i) {
    if (images[i] == nullptr || *images[i] == 0) continue;
    if (load)
      uigc_image_load(c, images[i], 0);
    else
      uigc_image_unload(c, images[i]);
  }
  for (int attribute : {UI_cursor_Attr, UI_drag_cursor_Attr, UI_illegal_drag_cursor_Attr}) {
    const auto* name = static_cast<const char*>(_ui_attr_retrieve_ptr(c, attribute));
    if (name == nullptr || *name == 0) continue;
    if (load)
      uigc_image_load(c, name, 1);
    else
      uigc_image_unload(c, name);
  }
}

int table_create_instance(DBHandle /*device*/, DBHandle c, const char* /*name*/) {
  DBHandle* children = nullptr;
  const int n = _ui_krn_build_child_list(c, &children);
  for (int i = 0; i < n && children != nullptr; ++i) {
    const int class_id = _ui_krn_get_class_id(children[i]);
    // Sub-components such as the scroll bars are passed over, as is a child whose class cannot be
    // read, so only ordinary children are moved.
    if (class_id < 0 || (class_id & UI_SUB_COMPONENT_BIT) != 0) continue;
    // The children start far outside the table and without a usable size, so that none shows at an
    // old place before it is put in its cell.
    put(children[i], UI_x_Attr, -32768);
    put(children[i], UI_y_Attr, -32768);
    put(children[i], UI_width_Attr, -1);
    put(children[i], UI_height_Attr, -1);
  }
  // The child list belongs to this method, so it is freed whatever the count was.
  _ui_krn_free_list(&children);
  each_image(c, true);
  int left = 0, top = 0, right = 0, bottom = 0, menu = 0;
  // The decoration is measured once here and kept in attributes, for later code to read without
  // measuring again.
  table_decoration_sizes(c, nullptr, &left, &top, &right, &bottom, &menu);
  put(c, UI_left_decor_dim_Attr, left);
  put(c, UI_top_decor_dim_Attr, top);
  put(c, UI_right_decor_dim_Attr, right);
  put(c, UI_bottom_decor_dim_Attr, bottom);
  put(c, kInnerShadow, 0);
  put(c, kColumnMenuWidth, menu);
  return 0;
}

int table_get_size(DBHandle c, int* size, const void* minimum_out) {
  // A stored row height of 0 drops the old measurement, as table_after_symbol_images also does
  // before it lays the table out again.
  put(c, UI_list_item_height_Attr, 0);
  // The order matters: the extents are sums over the column widths, and the layout needs both the
  // extents and the header sizes. The reactions to changed attributes keep the same order.
  table_column_widths(c, true);
  table_scroll_extents(c, false);
  table_header_sizes(c);
  table_layout(c);
  // Selections given by name are turned into cell, row and column indices here, before the table
  // is first shown.
  table_sel_names_to_cells(c);
  table_sel_names_to_rows(c);
  table_sel_names_to_columns(c);
  table_make_scroll_bars(c, true);
  // With no cell selected by name, the reaction to the selection policy runs as if the policy had
  // just been set. Under browse select it picks the first sensitive cell, and under the other
  // policies it leaves the selection empty.
  if (_ui_attr_count(c, UI_selected_names_Attr) <= 0) table_post_modify(c, UI_selection_policy_Attr);
  int minimum[2] = {get(c, UI_min_width_Attr), get(c, UI_min_height_Attr)};
  size[0] = get(c, UI_width_Attr);
  size[1] = get(c, UI_height_Attr);
  // One missing side is enough to ask for the preferred size: 300 by 0 makes the call, while 300
  // by 200 is kept together with the minimum read above.
  if (size[0] <= 0 || size[1] <= 0) table_preferred_size(c, size, minimum);
  // The method slot declares this output as const, so the cast is what allows writing to it. A
  // null pointer means the caller does not want the minimum.
  if (auto* m = static_cast<int*>(const_cast<void*>(minimum_out)); m != nullptr) {
    m[0] = minimum[0];
    m[1] = minimum[1];
  }
  return 0;
}

// The test against DB_HANDLE_ERROR has to come first: scroll_bar answers with the same value for a
// bar that was not made, so a missing child would otherwise match a missing bar.
int table_get_nursery(DBHandle c, DBHandle child, DBHandle* nursery) {
  // The bars live beside the table, in its parent.
  if (child != DB_HANDLE_ERROR && (child == scroll_bar(c, false) || child == scroll_bar(c, true)))
    return _ui_krn_get_nursery(_ui_krn_get_parent(c), c, nursery);
  // Any other child is the superclass's affair. Without a superclass method the answer is no
  // nursery, still reported as success.
  if (g_super_get_nursery != nullptr) return g_super_get_nursery(c, child, nursery);
  *nursery = DB_HANDLE_ERROR;
  return 0;
}

// The superclass's destroy comes last because the steps before it still read the table, as
// each_image does for its image names. Its result is the one returned.
int table_destroy(DBHandle c) {
  table_unrealize(c);
  each_image(c, false);
  table_free_cells(c, false);
  names_forget(c);
  return g_super_destroy != nullptr ? g_super_destroy(c) : _ui_genclass_destroy(c);
}

// Answers 1 for the selection policies, so that setting one to the value it already has still
// counts as a change. Setting a policy resets its selection in selection_reset, which is worth
// doing even when the policy stays the same.
int table_always_modify(DBHandle /*c*/, int id, const void* /*value*/, int /*count*/) {
  return id == UI_selection_policy_Attr || id == UI_column_selection_policy_Attr ||
                 id == UI_row_selection_policy_Attr
             ? 1
             : 0;
}

int table_child_resized_method(DBHandle c, DBHandle child) { return table_child_resized(c, child); }

}  // namespace

// Builds the Table's class record. The instance methods arrive in m already filled with the
// superclass's; this saves the ones the Table still calls and then overwrites the slots. It
// returns -1 as soon as an attribute or trail step fails, before any slot has been changed.
int _ui_table_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                          ui_instance_methods* m) {
  static const char* const fn = "_ui_table_get_methods";
  // The private ids go in first because kDefaults, used by the next call, gives values to them.
  if (_ui_krn_register_component_attr(class_key, kPrivate) != 0) return -1;
  if (_ui_create_genclass_attrs(class_key, kDefaults) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to create class record", fn);
    return -1;
  }
  if (_ui_krn_add_appl_attrs(class_key, kApplAttrs, static_cast<int>(std::size(kApplAttrs))) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to set application attributes", fn);
    return -1;
  }
  // These partners are the arrays whose length table_validate compares with the row names, so the
  // names have to be settled before them. The next loop does the same for the columns.
  for (int partner : {UI_row_labels_Attr, UI_row_visibilities_Attr, UI_row_foreground_colors_Attr,
                      UI_row_background_colors_Attr})
    _ui_krn_add_attr_dependency(class_key, UI_row_names_Attr, partner, 0);
  for (int partner : {UI_column_labels_Attr, UI_column_visibilities_Attr,
                      UI_column_foreground_colors_Attr, UI_column_background_colors_Attr,
                      UI_column_widths_Attr, UI_column_resizings_Attr, UI_column_resizables_Attr})
    _ui_krn_add_attr_dependency(class_key, UI_column_names_Attr, partner, 0);
  table_register_operations(class_key);
  register_trail();
  if (_ui_krn_set_trail_actions(class_key, kTrailActions,
                                static_cast<int>(std::size(kTrailActions))) != 0)
    return -1;
  // Saving has to come before the assignments below. Read afterwards, the slots would hold the
  // Table's own methods, and table_destroy, for one, would call itself without end.
  g_super_destroy = m->destroy;
  g_super_get_nursery = m->get_nursery;
  g_table_super_do_operation = m->do_operation;
  a->init_component = table_check_resource;
  b->init_instance = table_init_instance;
  b->create_instance = table_create_instance;
  m->modify_unchanged = table_always_modify;
  m->modify = table_modify;
  m->inquire = table_inquire;
  m->do_operation = table_do_operation;
  m->destroy = table_destroy;
  m->modify_notify = table_modify_notify;
  // The function's parameters differ from those of ui_method, so it is stored through a neutral
  // function pointer type. The compiler no longer checks it: a changed signature has to match what
  // the kernel passes in this slot.
  m->validate = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(table_validate));
  m->get_size = table_get_size;
  m->get_nursery = table_get_nursery;
  m->child_resized = table_child_resized_method;
  m->resize = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(table_resize));
  m->unrealize = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(table_unrealize));
  m->set_focus = table_set_focus;
  m->allow_event = table_allow_event;
  m->mousewheel = table_wheel;
  m->pre_callback = table_pre_callback;
  m->post_callback = table_post_callback;
  m->action_notify = table_action_notify;
  m->refresh_colors = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(table_refresh));
  // The superclass's background method is picked up just before its slot is replaced; the two
  // statements must stay in this order.
  g_table_super_background = reinterpret_cast<int (*)(DBHandle, DBHandle, const int*, void*, const int*, void*)>(
      reinterpret_cast<void (*)()>(m->parent_draw_background));
  m->parent_draw_background = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(table_parent_background));
  m->draw_foreground = table_draw_foreground;
  // Both trail methods are saved before either slot is overwritten. The casts back to the full
  // signatures have to agree with how the superclass declares them.
  g_table_super_write_trail = reinterpret_cast<int (*)(DBHandle, int)>(reinterpret_cast<void (*)()>(m->write_trail_data));
  g_table_super_read_trail = reinterpret_cast<int (*)(DBHandle, int, const char16_t**)>(
      reinterpret_cast<void (*)()>(m->read_trail_data));
  m->write_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(table_write_trail_data));
  m->read_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(table_read_trail_data));
  return 0;
}
