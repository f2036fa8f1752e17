// The Tree class as the kernel sees it: its records, the defaults every
// Tree starts with, and an instance's life from its resource key to its
// destruction (the graph and the tree data made from the attributes).
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "graph_internal.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/superclass.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/genclass.h"
#include "uikernel/action_list.h"
#include "uikernel/manage.h"
#include "uikernel/relations.h"
#include "uikernel/op_ids.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/user_class.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uiplatform/fonts.h"
#include "uiplatform/services.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/genclass_upcalls.h"
#include "uiresources/instances.h"
#include "uiresources/trail.h"
#include "tree_trail.h"
#include "uistyles/images.h"
#include "uistyles/styles.h"
#include "tree_ops_internal.h"
#include "uitree/tree_class.h"
#include "uitree/tree_columns.h"
#include "uitree/tree_panes.h"
#include "uitree/tree_platform.h"
#include "uitree/tree_select.h"
#include "uitree/tree_window.h"
#include "tree_window_internal.h"

namespace tree_cls {

// The invalid handle widened to the table's value type, used as the font default.
constexpr intptr_t kNoKey = static_cast<intptr_t>(DB_HANDLE_ERROR);
// Table values are pointer-sized, so a double is given by address. It needs static storage because
// the table keeps that address.
const double kNoFontSize = 0.0;
// These three names serve twice: as attribute defaults and as fallbacks in
// tree_resolve_check_images when an attribute is empty.
const char kCheckUnset[] = "UI CheckButton unsel image";
const char kCheckSet[] = "UI CheckButton sel image";
const char kCheckMixed[] = "UI CheckButton mv image";

// Never null, since _ui_tree_set_graph_alloc turns null back into the default allocator. A change
// affects only graphs made afterwards.
ui_tree_graph_alloc_fn g_graph_alloc = _ui_graph_alloc_top;
// The inherited method, saved by _ui_tree_get_methods before the Tree's own replaces it. It stays
// null until then.
int (*g_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;

// clang-format off
const ui_attr_default kDefaults[] = {
    ui_inherit_defaults(_ui_superclass_defaults),
    {UI_attach_left_Attr, 1}, {UI_attach_right_Attr, 1}, {UI_attach_top_Attr, 1},
    {UI_attach_bottom_Attr, 1}, {UI_tree_redraw_Attr, 1}, {UI_tree_link_style_Attr, 2},
    {UI_tree_child_indent_Attr, 3}, {UI_tree_child_order_Attr, 1},
    {UI_tree_initial_node_num_Attr, 50}, {UI_tree_inc_node_num_Attr, 50},
    {UI_tree_initial_sash_percent_Attr, 50}, {UI_tree_vertical_sb_position_Attr, 3},
    {UI_scroll_bar_position_Attr, 9}, {UI_rows_Attr, 8}, {UI_min_rows_Attr, 4},
    {UI_columns_Attr, 4}, {UI_min_columns_Attr, 2}, {UI_selection_policy_Attr, 1},
    {UI_sensitive_Attr, 1}, {UI_decorated_Attr, 1}, {UI_font_Attr, kNoKey},
    {UI_label_alignment_Attr, 2}, {UI_foreground_color_Attr, 21}, {UI_background_color_Attr, 22},
    {UI_alternate_color_Attr, 255}, {UI_tree_keyboard_input_Attr, 1},
    {UI_tree_display_root_Attr, 1}, {UI_resizable_cols_Attr, 1}, {UI_auto_highlight_Attr, 1},
    {UI_scroll_bars_when_needed_Attr, 1}, {UI_activate_on_return_Attr, 1}, {UI_gravity_Attr, 1},
    {UI_selection_visible_Attr, 1}, {UI_highlight_style_Attr, 1}, {UI_select_on_rmb_Attr, 1},
    {UI_allow_mouse_wheel_Attr, 1}, {UI_fixed_height_Attr, 1}, {UI_closing_Attr, 1},
    {UI_token_start_Attr, '<'}, {UI_token_end_Attr, '>'},
    {UI_drag_cursor_Attr, reinterpret_cast<intptr_t>("UI drag move cursor image")},
    {UI_illegal_drag_cursor_Attr, reinterpret_cast<intptr_t>("UI illegal cursor image")},
    {UI_unselected_image_Attr, reinterpret_cast<intptr_t>(kCheckUnset)},
    {UI_selected_image_Attr, reinterpret_cast<intptr_t>(kCheckSet)},
    {UI_dont_care_image_Attr, reinterpret_cast<intptr_t>(kCheckMixed)}, {UI_left_decor_dim_Attr, 0},
    {UI_top_decor_dim_Attr, 0}, {UI_right_decor_dim_Attr, 0}, {UI_bottom_decor_dim_Attr, 0},
    {UI_list_item_height_Attr, 0}, {UI_TREE_ATTR_TREE, 0}, {UI_tree_drag_enabled_Attr, 0},
    {UI_TREE_ATTR_DRAGGING, 0}, {UI_tree_color_strip_Attr, 0}, {UI_tree_indicate_children_Attr, 0},
    {UI_tree_columns_names_Attr, 0}, {UI_tree_columns_titles_Attr, 0},
    {UI_tree_columns_widths_Attr, 0}, {UI_tree_columns_justs_Attr, 0},
    {UI_tree_attribute_window_Attr, 0}, {UI_tree_attribute_focus_Attr, 0}, {UI_show_grid_Attr, 0},
    {UI_tree_node_type_names_Attr, 0}, {UI_tree_node_type_help_texts_Attr, 0},
    {UI_tree_node_type_prefixs_Attr, 0}, {UI_tree_node_type_appends_Attr, 0},
    {UI_tree_node_type_expanded_images_Attr, 0}, {UI_tree_node_type_collapsed_images_Attr, 0},
    {UI_selected_names_Attr, 0}, {UI_mixed_value_Attr, 0}, {UI_auto_sensitive_Attr, 0},
    {UI_font_class_Attr, 0}, {UI_font_style_Attr, 0}, {UI_rich_text_Attr, 0},
    {UI_width_group_Attr, 0}, {UI_height_group_Attr, 0}, {UI_TREE_ATTR_DEPENDENT, 0},
    {UI_select_by_cell_Attr, 0}, {UI_tree_key_pressed_Attr, 0}, {UI_key_pressed_Attr, 0},
    {UI_cursor_pos_Attr, 0}, {UI_activate_command_Attr, 0}, {UI_activate_command_id_Attr, 0},
    {UI_last_modifier_Attr, 0}, {UI_select_cb_regardless_Attr, 0}, {UI_select_command_Attr, 0},
    {UI_select_command_id_Attr, 0}, {UI_tree_multi_cell_hlight_Attr, 0}, {UI_symbol_names_Attr, 0},
    {UI_symbol_images_Attr, 0}, {UI_valid_drag_site_Attr, 0}, {UI_popup_help_enabled_Attr, 0},
    {UI_keyboard_auto_scroll_Attr, 0}, {UI_auto_open_Attr, 0}, {UI_menu_selection_Attr, 0},
    {UI_image_width_Attr, 0}, {UI_image_height_Attr, 0}, {UI_list_type_Attr, 0},
    {UI_highlight_Attr, 0}, {UI_auto_horz_scroll_Attr, 0}, {UI_auto_check_Attr, 0},
    {UI_column_selection_policy_Attr, 0}, {UI_selected_columns_Attr, 0},
    {UI_TREE_ATTR_INIT_SEL_COLUMNS, 0}, {UI_sel_anchor_column_Attr, 0},
    {UI_TREE_ATTR_FOCUS_COLUMN, 0}, {UI_select_delay_Attr, 0}, {UI_TREE_ATTR_SELECT_TIMER, 0},
    {UI_tracking_Attr, 0}, {UI_htmlid_Attr, 0}, {UI_html_action_Attr, 0},
    {UI_trail_tag_list_Attr, 0}, {UI_font_size_Attr, reinterpret_cast<intptr_t>(&kNoFontSize)},
    {UI_tree_current_node_Attr, 0}, {UI_tree_drag_node_Attr, 0}, {UI_tree_drop_node_Attr, 0},
    {UI_tree_exp_col_node_Attr, 0}, {UI_tree_root_node_Attr, 0}, {UI_cursor_Attr, 0},
    {UI_font_name_Attr, 0}, {UI_tree_cell_sel_node_Attr, 0}, {UI_tree_cell_sel_col_Attr, 0},
    {UI_help_text_Attr, 0}, {UI_label_Attr, 0}, {UI_tree_cell_input_Attr, 0}, {UI_ATTR_LIST_END, 0},
};

const int kApplAttrs[] = {
    UI_tree_redraw_Attr, UI_tree_current_node_Attr, UI_focus_Attr, UI_tree_drag_enabled_Attr, UI_drag_item_Attr,
    UI_tree_drag_node_Attr, UI_drop_item_Attr, UI_tree_drop_node_Attr, UI_tree_exp_col_node_Attr,
    UI_tree_root_node_Attr, UI_tree_initial_node_num_Attr, UI_tree_inc_node_num_Attr, UI_selected_names_Attr,
    UI_selected_name_Attr, UI_selection_policy_Attr, UI_mixed_value_Attr, UI_sensitive_Attr,
    UI_auto_sensitive_Attr, UI_comp_style_Attr, UI_style_aware_Attr, UI_font_class_Attr, UI_font_name_Attr,
    UI_font_style_Attr, UI_font_size_Attr, UI_rich_text_Attr, UI_help_text_Attr, UI_tree_cell_sel_node_Attr,
    UI_tree_cell_sel_col_Attr, UI_tree_cell_input_Attr, UI_modal_overide_Attr, UI_user_data_Attr,
    UI_activate_command_id_Attr, UI_last_modifier_Attr, UI_select_command_id_Attr,
    UI_tree_multi_cell_hlight_Attr, UI_symbol_names_Attr, UI_symbol_images_Attr, UI_token_start_Attr,
    UI_token_end_Attr, UI_valid_drag_site_Attr, UI_valid_drop_site_Attr, UI_valid_drop_types_Attr,
    UI_foreground_color_Attr, UI_background_color_Attr, UI_alternate_color_Attr, UI_drag_cursor_Attr,
    UI_illegal_drag_cursor_Attr, UI_cursor_Attr, UI_visible_Attr, UI_tree_node_type_expanded_images_Attr,
    UI_tree_node_type_collapsed_images_Attr, UI_tree_node_type_names_Attr, UI_tree_node_type_help_texts_Attr,
    UI_tree_node_type_prefixs_Attr, UI_tree_node_type_appends_Attr, UI_tree_display_root_Attr, UI_rows_Attr,
    UI_min_rows_Attr, UI_columns_Attr, UI_min_columns_Attr, UI_tree_keyboard_input_Attr,
    UI_scroll_bars_when_needed_Attr, UI_keyboard_auto_scroll_Attr, UI_auto_highlight_Attr, UI_auto_open_Attr,
    UI_activate_on_return_Attr, UI_mapped_Attr, UI_select_cb_regardless_Attr, UI_last_entered_item_Attr,
    UI_show_grid_Attr, UI_tree_columns_names_Attr, UI_tree_attribute_focus_Attr, UI_image_width_Attr,
    UI_image_height_Attr, UI_unselected_image_Attr, UI_selected_image_Attr, UI_dont_care_image_Attr,
    UI_list_type_Attr, UI_auto_horz_scroll_Attr, UI_gravity_Attr, UI_auto_check_Attr,
    UI_column_selection_policy_Attr, UI_column_names_Attr, UI_column_labels_Attr, UI_column_visibilities_Attr,
    UI_column_widths_Attr, UI_selected_column_names_Attr, UI_label_Attr, UI_label_alignment_Attr,
    UI_selection_visible_Attr, UI_highlight_style_Attr, UI_viewable_names_Attr, UI_select_on_rmb_Attr,
    UI_select_delay_Attr, UI_tracking_Attr, UI_tree_color_strip_Attr, UI_allow_mouse_wheel_Attr,
    UI_sash_position_Attr, UI_popup_help_enabled_Attr, UI_htmlid_Attr, UI_html_action_Attr,
    UI_fixed_height_Attr, UI_trail_tag_list_Attr};
// Adding or removing an attribute above fails to build until this count is changed too.
static_assert(std::size(kApplAttrs) == 103);

const int kTrailActions[] = {
    UI_FocusIn_Action, UI_FocusOut_Action, UI_Select_Action, UI_Activate_Action, UI_Update_Action,
    UI_Trigger_Action, UI_Expand_Action, UI_Collapse_Action, UI_ColumnSelect_Action, UI_CellSelect_Action,
    UI_CellActivate_Action, UI_CellInput_Action, UI_CellDelete_Action, UI_Key_Action, UI_Move_Action,
    UI_RButtonArm_Action, UI_Drag_Action, UI_DragEnter_Action, UI_DragOver_Action, UI_DragLeave_Action,
    UI_DragOverNothing_Action, UI_DragFinished_Action, UI_Drop_Action, UI_DropOverNothing_Action,
    UI_HTMLEnter_Action, UI_HTMLExit_Action, UI_HTMLActivate_Action, UI_HTMLRButtonArm_Action};
// Guards the action list in the same way: its length must be changed here along with the entries.
static_assert(std::size(kTrailActions) == 28);

// Arrays that follow another one's length, and the flag passed.
struct dependency {
  int master, dependent, flag;
};
// Column names lead titles, widths and justifications; node type names lead the five companion
// arrays that create_node_types reads.
const dependency kDependencies[] = {
    {UI_tree_columns_names_Attr, UI_tree_columns_titles_Attr, 1},
    {UI_tree_columns_names_Attr, UI_tree_columns_widths_Attr, 1},
    {UI_tree_columns_names_Attr, UI_tree_columns_justs_Attr, 1},
    {UI_tree_node_type_names_Attr, UI_tree_node_type_expanded_images_Attr, 1},
    {UI_tree_node_type_names_Attr, UI_tree_node_type_collapsed_images_Attr, 1},
    {UI_tree_node_type_names_Attr, UI_tree_node_type_help_texts_Attr, 0},
    {UI_tree_node_type_names_Attr, UI_tree_node_type_prefixs_Attr, 0},
    {UI_tree_node_type_names_Attr, UI_tree_node_type_appends_Attr, 0}};
// clang-format on

int get(DBHandle c, int id) { return _ui_attr_retrieve_int(c, id); }
void put(DBHandle c, int id, int value) {
  // The integer travels inside the pointer argument, widened first so that the cast does not
  // change its value.
  _ui_attr_modify_int(c, id, reinterpret_cast<const void*>(static_cast<intptr_t>(value)));
}
// The text belongs to the attribute and may be null; callers test it with named() or handle null
// themselves.
const char* text(DBHandle c, int id) { return static_cast<const char*>(_ui_attr_retrieve_ptr(c, id)); }
bool named(const char* name) { return name != nullptr && *name != 0; }
// Never null, so the result can go straight into a "%s" of a message.
const char* path(DBHandle c) {
  const char* p = _ui_msg_component_path(c);
  return p != nullptr ? p : "";
}
// An array attribute's elements, read only within its count.
template <class T>
std::vector<T> array(DBHandle c, int id) {
  T* items = nullptr;
  const int n = _ui_attr_retrieve(c, id, &items);
  // An error, an empty array and a null pointer all give an empty vector, so callers can loop
  // without checks.
  if (n <= 0 || items == nullptr) return {};
  // Only the elements are copied. For an array of strings the vector holds pointers to text it
  // does not own.
  return std::vector<T>(items, items + n);
}

// The images and cursors a Tree loads while it lives: the three check
// boxes, then the three cursors.
const int kLoadedImages[] = {UI_unselected_image_Attr, UI_selected_image_Attr, UI_dont_care_image_Attr};
// tree_setup_instance loads through these two lists and tree_destroy unloads through them, so the
// loads and unloads match by list. The order of the images also gives the slot numbers in
// tree_resolve_check_images.
const int kLoadedCursors[] = {UI_cursor_Attr, UI_drag_cursor_Attr, UI_illegal_drag_cursor_Attr};

int image_extent(const char* name, bool height) {
  const int v = height ? _ui_image_height_by_name(name) : _ui_image_width_by_name(name);
  // A negative size counts as 0, so such an image cannot disturb a maximum.
  return std::max(v, 0);
}

// Node types from the six node-type attributes: taken only when every
// companion has as many items as the names, or none.
void create_node_types(DBHandle c, uiGraphTop* graph) {
  // Checks all companion counts, fills the absent ones with empty strings, reads the arrays again
  // and then adds one type per name. No names means no types and no message.
  const auto names = array<const char*>(c, UI_tree_node_type_names_Attr);
  const int n = static_cast<int>(names.size());
  if (n == 0) return;
  static const int kCompanions[] = {UI_tree_node_type_help_texts_Attr, UI_tree_node_type_prefixs_Attr,
                                    UI_tree_node_type_appends_Attr, UI_tree_node_type_expanded_images_Attr,
                                    UI_tree_node_type_collapsed_images_Attr};
  // All counts are checked before anything is written. Three names with two prefixes give a
  // message and no types at all.
  for (int id : kCompanions) {
    const int count = std::max(0, _ui_attr_count(c, id));
    if (count != 0 && count != n) {
      _ui_msg_error(UI_MSG_APPLICATION,
                    "Attribute %s on component '%s' has wrong number of items (%d), should match %s with (%d)",
                    _ui_krn_attr_name(c, id), path(c), count, "TreeNodeTypeNames", n);
      return;
    }
  }
  for (int id : kCompanions) {
    if (std::max(0, _ui_attr_count(c, id)) == n) continue;
    // The filler must have the element type of its attribute: wide text for these three, plain
    // text for the image names.
    const bool wide = id == UI_tree_node_type_help_texts_Attr || id == UI_tree_node_type_prefixs_Attr ||
                      id == UI_tree_node_type_appends_Attr;
    static const WCHAR kNoWide[] = {0};
    std::vector<const void*> empty(static_cast<size_t>(n),
                                   wide ? static_cast<const void*>(kNoWide) : static_cast<const void*>(""));
    _ui_attr_modify(c, id, empty.data(), n);
  }
  // Read after the filling step, so the pointers come from the attributes and not from the
  // temporary vector.
  const auto help = array<const WCHAR*>(c, UI_tree_node_type_help_texts_Attr);
  const auto prefix = array<const WCHAR*>(c, UI_tree_node_type_prefixs_Attr);
  const auto append = array<const WCHAR*>(c, UI_tree_node_type_appends_Attr);
  const auto expanded = array<const char*>(c, UI_tree_node_type_expanded_images_Attr);
  const auto collapsed = array<const char*>(c, UI_tree_node_type_collapsed_images_Attr);
  // The loop below indexes all arrays by the names' position, so a fill that did not take effect
  // must end here.
  if (help.size() != names.size() || prefix.size() != names.size() || append.size() != names.size() ||
      expanded.size() != names.size() || collapsed.size() != names.size())
    return;
  for (size_t i = 0; i < names.size(); ++i) {
    // Balanced by unload_node_type_images, which walks the same two attributes when the Tree is
    // freed.
    if (named(expanded[i])) uigc_image_load(c, expanded[i], 0);
    if (named(collapsed[i])) uigc_image_load(c, collapsed[i], 0);
    ui_tree_ntype_t type{};
    type.name = names[i];
    type.help = help[i];
    type.prefix = prefix[i];
    type.append = append[i];
    type.expanded_image = expanded[i];
    type.collapsed_image = collapsed[i];
    // Each field has a value by now, possibly an empty string, so all the mask bits are set.
    type.flags = UI_NTYPE_HELP | UI_NTYPE_PREFIX | UI_NTYPE_APPEND | UI_NTYPE_EXPANDED_IMAGE |
                 UI_NTYPE_COLLAPSED_IMAGE;
    _ui_graph_add_node_type(graph, &type);
  }
}

// Reads the names back from the attributes, so it must run before the component's attributes are
// destroyed.
void unload_node_type_images(DBHandle c) {
  for (int id : {UI_tree_node_type_expanded_images_Attr, UI_tree_node_type_collapsed_images_Attr}) {
    for (const char* name : array<const char*>(c, id))
      if (named(name)) uigc_image_unload(c, name);
  }
}

// The graph from the component's attributes; null when it cannot be made.
uiGraphTop* graph_create(DBHandle c) {
  // Builds the graph in an order that matters: check images first, because their height starts the
  // symbol height, then symbol images, then node types, whose images are measured last.
  uiGraphTop* graph = g_graph_alloc(get(c, UI_tree_initial_node_num_Attr));
  if (graph == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "_uiGraphCreate: Failed to allocate uiGraphTop structure");
    return nullptr;
  }
  graph->component = c;
  graph->style_id = static_cast<DBHandle>(get(c, UI_style_id_Attr));
  const int link_style = get(c, UI_tree_link_style_Attr);
  if (link_style == 1) {
    graph->link_style = 1;
    graph->link_redraw_hook = nullptr;
  } else {
    // Style 1 works without a redraw hook. Styles 2 and 4 are kept with the default hook, and any
    // other value, such as 3, becomes 2.
    graph->link_style = link_style == 2 || link_style == 4 ? link_style : 2;
    graph->link_redraw_hook = _ui_graph_default_link_redraw;
  }
  graph->node_block_increment = get(c, UI_tree_inc_node_num_Attr);
  _ui_graph_set_selpol(graph, get(c, UI_selection_policy_Attr));
  // Cleared before the test, because tree_resolve_check_images sets it to 1.
  graph->check_mode = 0;
  if ((get(c, UI_list_type_Attr) & 2) != 0) tree_resolve_check_images(c, graph);
  _ui_graph_set_childorder(graph, get(c, UI_tree_child_order_Attr));
  if (get(c, UI_tree_indicate_children_Attr) != 0) graph->flags |= UI_GRAPH_INDICATE_CHILDREN;
  // Only the height starts from the check boxes; their width is kept apart in check_width.
  int width = 0, height = graph->check_height;
  for (const char* name : array<const char*>(c, UI_symbol_images_Attr)) {
    if (!named(name)) continue;
    width = std::max(width, image_extent(name, false));
    height = std::max(height, image_extent(name, true));
  }
  // A positive size is scaled and acts as a lower bound, so a larger symbol image still wins.
  const int image_width = get(c, UI_image_width_Attr), image_height = get(c, UI_image_height_Attr);
  if (image_width > 0) width = std::max(width, _ui_scale(image_width));
  if (image_height > 0) height = std::max(height, _ui_scale(image_height));
  create_node_types(c, graph);
  // Node type images count only in a dimension without a given size. With image width 16 and
  // height 0 they can raise the height but not the width.
  if (image_width <= 0 || image_height <= 0) {
    for (uiGraphNodeType* type = graph->types; type != nullptr; type = type->next) {
      for (const char* name : {type->expanded_image, type->collapsed_image}) {
        if (!named(name)) continue;
        if (image_width <= 0) width = std::max(width, image_extent(name, false));
        if (image_height <= 0) height = std::max(height, image_extent(name, true));
      }
    }
  }
  // tree_manage later uses this height for the row height.
  graph->symbol_width = width;
  graph->symbol_height = height;
  return graph;
}

// Columns from the resource: each name with its title, width and
// justification, read only within each array's own count.
void create_columns(DBHandle c, uiTreeData* data) {
  // Needs the attribute-window flag on the data, so _uiTreeAlloc sets that flag before calling
  // here. Names without a window are reported and ignored.
  const auto names = array<const char*>(c, UI_tree_columns_names_Attr);
  if (names.empty()) return;
  if ((data->flags & UI_TREE_ATTR_WINDOW) == 0) {
    _ui_msg_info(UI_MSG_APPLICATION, "No attribute window: TreeColumn creation ignored");
    return;
  }
  const auto titles = array<const WCHAR*>(c, UI_tree_columns_titles_Attr);
  const auto widths = array<int>(c, UI_tree_columns_widths_Attr);
  const auto justs = array<int>(c, UI_tree_columns_justs_Attr);
  for (size_t i = 0; i < names.size(); ++i) {
    // An unnamed entry is skipped but still uses up its index, so the other arrays stay in step
    // with the names.
    if (!named(names[i])) continue;
    TreeColumnRequest r{};
    r.name = names[i];
    // The mask says which fields the request really carries. With three names and two widths, the
    // third column is requested without a width.
    r.mask = UI_TCOLREQ_VISIBLE;
    r.visible = 1;
    if (i < titles.size()) {
      r.title = titles[i];
      r.mask |= UI_TCOLREQ_TITLE;
    }
    if (i < widths.size()) {
      r.width_chars = widths[i];
      r.mask |= UI_TCOLREQ_WIDTH_CHARS;
    }
    if (i < justs.size()) {
      r.justification = justs[i];
      r.mask |= UI_TCOLREQ_JUSTIFY;
    }
    _ui_tree_col_create(data, &r);
  }
}

// Copies a wide text (null for none).
WCHAR* wide_copy(const WCHAR* text) {
  if (text == nullptr) return nullptr;
  size_t n = 0;
  while (text[n] != 0) ++n;
  // The size includes the terminator. The caller owns the copy and frees it with freemem; a failed
  // allocation gives null, the same as no text.
  auto* copy = static_cast<WCHAR*>(getmem_null(sizeof(WCHAR) * (n + 1)));
  if (copy != nullptr) std::copy(text, text + n + 1, copy);
  return copy;
}

// Old attributes found on the source key take their new form.
int tree_init_instance(DBHandle c, DBHandle source) {
  // Without a source key there is nothing to convert.
  if (source == DB_HANDLE_ERROR) return 0;
  if (db_value_by_name(source, UI_tree_drag_enabled_Attr) != DB_HANDLE_ERROR) {
    // The old value is copied to the new attribute before it is reset to 0; the other order would
    // lose it.
    put(c, UI_valid_drag_site_Attr, get(c, UI_tree_drag_enabled_Attr));
    tree_modify_notify(c, UI_tree_drag_enabled_Attr);
    put(c, UI_tree_drag_enabled_Attr, 0);
  }
  if (db_value_by_name(source, UI_tree_vertical_sb_position_Attr) != DB_HANDLE_ERROR) {
    const int side = get(c, UI_tree_vertical_sb_position_Attr);
    // Old side 1 becomes 7, side 2 becomes 8 and anything else 9. _uiTreeAlloc later turns these
    // into vertical bar sides 0, 2 and 1. The old attribute then returns to its default, 3.
    put(c, UI_scroll_bar_position_Attr, side == 1 ? 7 : side == 2 ? 8 : 9);
    put(c, UI_tree_vertical_sb_position_Attr, 3);
  }
  return 0;
}

// The style, the images and the font are set up before _uiTreeAlloc, because graph_create reads
// the style and measures the images.
int tree_setup_instance(DBHandle /*parent*/, DBHandle c, const char* /*name*/) {
  uigc_comp_load_style(c);
  // Images are looked for along the device's search path.
  for (const char* name : array<const char*>(c, UI_symbol_images_Attr))
    if (named(name)) uigc_image_load(c, name, 0);
  for (int id : kLoadedImages)
    if (const char* name = text(c, id); named(name)) uigc_image_load(c, name, 0);
  for (int id : kLoadedCursors)
    if (const char* name = text(c, id); named(name)) uigc_image_load(c, name, 1);
  uigc_comp_reset_font(c);
  const int link_style = get(c, UI_tree_link_style_Attr);
  tree_modify(c, UI_tree_link_style_Attr, reinterpret_cast<const void*>(static_cast<intptr_t>(link_style)), 0);
  // _uiTreeAlloc also returns 0 when it could make no graph, so such an instance still comes to
  // life, just without tree data.
  return _uiTreeAlloc(c);
}

int tree_unrealize(DBHandle c);

int tree_destroy(DBHandle c) {
  // Its windows or views go first, with or without a graph.
  tree_unrealize(c);
  // Comes before the images are unloaded, so the graph that refers to them is gone first.
  _uiTreeFree(c);
  for (const char* name : array<const char*>(c, UI_symbol_images_Attr))
    if (named(name)) uigc_image_unload(c, name);
  for (int id : kLoadedImages)
    if (const char* name = text(c, id); named(name)) uigc_image_unload(c, name);
  for (int id : kLoadedCursors)
    if (const char* name = text(c, id); named(name)) uigc_image_unload(c, name);
  // Last, because the steps above still read the component's attributes.
  return _ui_genclass_destroy(c);
}

// Acts on Select and Activate only. For both the focus is reverted, and Select also sets the
// closing attribute first.
int tree_pre_callback(DBHandle c, int action) {
  if (action != UI_Select_Action && action != UI_Activate_Action) return 0;
  if (action == UI_Select_Action) put(c, UI_closing_Attr, 1);
  _ui_krn_revert_focus(c);
  return 0;
}

// Style parts whose margins the Tree's size takes.
constexpr int kPartTree = 166;
constexpr int kPartTreeNode = 172;
constexpr int kPartHeaderButton = 37;
// The vertical bar's side and the horizontal bars' placement that have no bar.
constexpr int kNoVerticalBar = 2;
constexpr int kNoHorizontalBars = 2;

// Fills four margins in the order left, top, right, bottom, as tree_manage uses them. They are
// zeroed first, so a component with a negative style id gets no margins.
void margins(DBHandle c, int part, int* out) {
  out[0] = out[1] = out[2] = out[3] = 0;
  const int style = get(c, UI_style_id_Attr);
  if (style >= 0) _ui_style_get_margins(style, part, out);
}

// The Tree's three scroll bars, in sub-component order.
const char* const kBarNames[3] = {".TreeHsb", ".TreeAttribHsb", ".TreeVsb"};

// Neither argument is a real pointer: make_scrollbars packed the component handle into one and the
// bar number into the other, and both are unpacked here.
void bar_changed(void* data, void* bar) {
  _ui_tree_scrollbar_changed(static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data)),
                             static_cast<int>(reinterpret_cast<intptr_t>(bar)));
}

// Creates the bars that do not exist yet, so it can be called again on each manage. Bars 0 and 1
// are horizontal and bar 2 is vertical, matching kBarNames.
void make_scrollbars(DBHandle c, const uiTreeData* data) {
  const bool when_needed = get(c, UI_scroll_bars_when_needed_Attr) != 0;
  for (int bar = 0; bar < 3; ++bar) {
    if (tree_scrollbar(c, bar) != DB_HANDLE_ERROR) continue;
    const bool vertical = bar == 2;
    // Without tree data no placement is known, and the bar is treated as allowed. It starts
    // visible only if it is allowed and bars are not limited to when they are needed.
    const bool side = data == nullptr || (vertical ? data->vbar_side != kNoVerticalBar
                                                   : data->hbar_placement != kNoHorizontalBars);
    const char* cursor = _ui_krn_get_cursor(_ui_krn_get_parent(c));
    // clang-format off
    intptr_t words[] = {UI_button_aspect_Attr, 0, UI_orientation_Attr, vertical ? 1 : 0, UI_length_Attr, 1,
                        UI_min_integer_Attr, 0, UI_max_integer_Attr, 100, UI_intervals_Attr, 100,
                        UI_page_intervals_Attr, 0, UI_line_intervals_Attr, 16, UI_tracking_Attr, 1,
                        UI_keyboard_input_Attr, 0, UI_sensitive_Attr, 0, UI_always_available_Attr, 1,
                        UI_cursor_Attr, reinterpret_cast<intptr_t>(cursor != nullptr ? cursor : ""),
                        UI_visible_Attr, !when_needed && side ? 1 : 0, 0};
    // clang-format on
    ui_arg_cursor args(words);
    // The words above are attribute and value pairs closed by a single 0. The bar's number doubles
    // as its sub-component index, by which tree_scrollbar is asked for it.
    const DBHandle b = _ui_krn_create_sub_component(c, kBarNames[bar], UI_ScrollBar_Class, UI_NO_KEYCLASS, bar, &args);
    // One failed bar does not stop the others.
    if (b == DB_HANDLE_ERROR) continue;
    // Set before the bar is managed. The two packed values are what bar_changed unpacks.
    _ui_krn_set_action_callback(b, UI_Update_Action, bar_changed, reinterpret_cast<void*>(static_cast<uintptr_t>(c)),
                                reinterpret_cast<void*>(static_cast<intptr_t>(bar)));
    _ui_krn_manage(b);
  }
}

// The decoration, the scroll bars, the row metrics and the preferred and
// minimum sizes.
int tree_manage(DBHandle c) {
  // Gathers margins, font metrics and bar sizes, stores the metrics in the graph and derives the
  // sizes from them. It also works without tree data; header and bars then take no room.
  int decor[4];
  margins(c, kPartTree, decor);
  // An undecorated Tree stores zeros, and the same zeros go into the sizes below.
  if (get(c, UI_decorated_Attr) == 0) decor[0] = decor[1] = decor[2] = decor[3] = 0;
  put(c, UI_left_decor_dim_Attr, decor[0]);
  put(c, UI_top_decor_dim_Attr, decor[1]);
  put(c, UI_right_decor_dim_Attr, decor[2]);
  put(c, UI_bottom_decor_dim_Attr, decor[3]);
  uiTreeData* data = _ui_tree_data_of(c);
  make_scrollbars(c, data);
  int char_width = 0, line_height = 0;
  DBHandle font = static_cast<DBHandle>(get(c, UI_font_Attr));
  // The style may supply its own font; the attribute's font is passed along as the value to fall
  // back on.
  if (const int style = get(c, UI_style_id_Attr); style >= 0) font = _ui_style_get_metric(style, kPartTreeNode, font);
  // A nonzero result means failure. Both metrics are then 0, and the row height rests on the
  // symbols and margins.
  if (_ui_font_get_metrics(font, &char_width, &line_height) != 0) char_width = line_height = 0;
  int node_margins[4];
  margins(c, kPartTreeNode, node_margins);
  const int symbol_height = data != nullptr ? data->graph->symbol_height : 0;
  // Each margin counts as at least 1 and the sum is rounded up to an even number. With no margins,
  // a line of 13 and a symbol of 15, that is 1 + 15 + 1 = 17, so the row becomes 18.
  int row = std::max(1, node_margins[3]) + std::max(line_height, symbol_height) + std::max(1, node_margins[1]);
  if ((row & 1) != 0) ++row;
  // A minimum above the preferred count wins, so the preferred size is not planned with fewer rows
  // than the minimum.
  const int rows = std::max(get(c, UI_rows_Attr), get(c, UI_min_rows_Attr));
  const int columns = std::max(get(c, UI_columns_Attr), get(c, UI_min_columns_Attr));
  const int min_rows = get(c, UI_min_rows_Attr), min_columns = get(c, UI_min_columns_Attr);
  int header = 0;
  // Symbol images raise the header only when there are as many names as images.
  if (_ui_attr_count(c, UI_symbol_names_Attr) == _ui_attr_count(c, UI_symbol_images_Attr)) {
    for (const char* name : array<const char*>(c, UI_symbol_images_Attr))
      if (named(name)) header = std::max(header, image_extent(name, true));
  }
  int header_margins[4];
  margins(c, kPartHeaderButton, header_margins);
  header = std::max(header, line_height) + std::max(1, header_margins[1]) + std::max(1, header_margins[3]);
  int width_allowance = 0, height_allowance = 0, body_top = decor[1];
  if (data != nullptr) {
    uiGraphTop* graph = data->graph;
    graph->char_width = char_width;
    graph->line_height = line_height;
    graph->row_height = row;
    graph->window_width = columns * char_width;
    graph->window_height = row * rows;
    // Called before the bar widths and heights are read from the graph further down.
    _ui_tree_get_scrollbar_size(data);
    int shown = 0;
    // The walk ends at the list's header, which is not a column.
    for (TreeColumn* col = data->columns.next; col != nullptr && col != &data->columns; col = col->next) {
      col->width_pixels = col->width_chars * char_width;
      // The default column gets its pixel width too but stays out of the sum, which covers visible
      // attribute columns.
      if ((col->flags & (UI_TCOL_DEFAULT | UI_TCOL_VISIBLE)) == UI_TCOL_VISIBLE) shown += col->width_pixels;
    }
    if ((data->flags & UI_TREE_ATTR_WINDOW) != 0) data->columns_width = shown;
    if (_ui_tree_header_shown(data) != 0) body_top += header;
    if (get(c, UI_scroll_bars_when_needed_Attr) == 0) {
      // Bars that are always there take their measured size, and the larger of the two panes
      // counts.
      width_allowance = std::max(graph->vbar_width, graph->attr_vbar_width);
      height_allowance = std::max(graph->hbar_height, graph->attr_hbar_height);
    } else {
      // Bars that come and go get room reserved at the standard bar width, unless the placement
      // has no such bar.
      width_allowance = data->vbar_side == kNoVerticalBar ? 0 : _ui_get_scrollbar_width();
      height_allowance = data->hbar_placement == kNoHorizontalBars ? 0 : _ui_get_scrollbar_width();
    }
  }
  // Holds the distance from the top edge to the first row: the top decoration, plus the header if
  // it is shown.
  put(c, UI_list_item_height_Attr, body_top);
  const int sides = decor[0] + decor[2];
  // Four columns of 8, a bar of 17 and sides of 4 make 53, so the floor of 100 applies.
  const int width = std::max(100, columns * char_width + width_allowance + sides);
  // A body top of 22, a bar of 17, a bottom of 2 and eight rows of 18 give 185.
  const int height = body_top + height_allowance + decor[3] + rows * row;
  _ui_set_component_size(c, width, height);
  // The minimum uses the same allowances but no floor of 100.
  _ui_set_min_size(c, min_columns * char_width + width_allowance + sides,
                   body_top + height_allowance + decor[3] + min_rows * row);
  return 0;
}

// Colours and styles changed: with flag 2 the graph's and each node's
// own style are resolved again and the rows measured again; a realized
// Tree then repaints through its platform row.
int tree_refresh_colors(DBHandle c, int flags) {
  uiTreeData* data = _ui_tree_data_of(c);
  if (data == nullptr) return 0;
  uiGraphTop* graph = data->graph;
  if ((flags & 2) != 0) {
    graph->style_id = static_cast<DBHandle>(get(c, UI_style_id_Attr));
    // Held while the nodes are changed one by one, and released only after the relayout below has
    // dealt with them.
    ++graph->hold;
    for (uiGraphNode* node = graph->all.next; node != &graph->all; node = node->next) {
      // A node without a style name of its own has nothing to resolve.
      if (!named(node->style_name)) continue;
      const int resolved = _ui_comp_load_named_style(c, node->style_name);
      // A failed lookup gives style 0 instead of a negative handle.
      const auto style = static_cast<DBHandle>(resolved < 0 ? 0 : resolved);
      if (style == node->style) continue;
      node->style = style;
      // The old width belongs to the old style, so it is cleared. The node is then flagged and
      // queued, so that the relayout finds it.
      node->label_width = 0;
      if (graph->node_changed != nullptr) graph->node_changed(graph, node);
      node->flags |= UI_GNODE_ROW_CHANGED;
      _ui_graph_queue_node(graph, node);
    }
    _ui_graph_relayout(graph);
    _ui_graph_release_hold(graph);
  }
  // The graph is up to date by now; with flag 4, or without a realized window, no repaint follows.
  if ((flags & 4) != 0 || _ui_krn_is_realized(c) != 1) return 0;
  const ui_tree_sysdep* row = _ui_tree_get_sysdep(_ui_sysdep_index());
  // The platform may have no row, or a row without this entry; both answer 0.
  return row != nullptr && row->attrs_modified != nullptr ? row->attrs_modified(c, flags) : 0;
}

// The wheel goes to the vertical bar, or to the horizontal one with the
// directions turned (up and down become left and right).
int tree_mousewheel(DBHandle c, int x, int y, int code, int amount) {
  // Sent first, so it happens even when no bar can take the wheel.
  uit()._ui_help_event(c, 4);
  auto usable = [](DBHandle bar) {
    return bar != DB_HANDLE_ERROR && get(bar, UI_sensitive_Attr) != 0 && get(bar, UI_visible_Attr) != 0;
  };
  // The kind is the third byte of the code: 0x060000 has kind 6.
  const int kind = (code >> 16) & 0xFF;
  DBHandle bar = tree_scrollbar(c, 2);
  // Kinds 4 and 5 go to the horizontal bar even if the vertical one is usable. They are not in the
  // table, so their code stays unchanged.
  if (!usable(bar) || kind == 4 || kind == 5) {
    bar = tree_scrollbar(c, 0);
    static const int kTurned[][2] = {{6, 7}, {7, 6}, {10, 11}, {11, 10}};
    for (const auto& t : kTurned) {
      if (kind == t[0]) {
        // Only the kind byte is replaced: 0x060000 becomes 0x070000, and the other bits are kept.
        code = (code & ~0xFF0000) | (t[1] << 16);
        break;
      }
    }
  }
  // When the horizontal bar can't be used either, the wheel is not handled.
  if (!usable(bar)) return 0;
  DBHandle target = DB_HANDLE_ERROR;
  return _ui_krn_mousewheel(bar, x, y, code, amount, &target);
}

// The native parts go; the graph and data stay.
int tree_unrealize(DBHandle c) {
  // An unrealized Tree returns at once, which lets tree_destroy call this without a check.
  if (_ui_krn_is_realized(c) != 1) return 0;
  // The bars are unrealized before the graph's own windows.
  for (int bar : {0, 2, 1})
    if (const DBHandle b = tree_scrollbar(c, bar); b != DB_HANDLE_ERROR) _ui_krn_unrealize(b);
  if (uiTreeData* data = _ui_tree_data_of(c); data != nullptr) {
    _uiGraphUnrealize(data->graph);
  } else if (const ui_graph_sysdep* row = graph_sysdep(); row != nullptr && row->destroy != nullptr) {
    // A Tree without a graph has its frame's area alone.
    row->destroy(c);
  }
  // Cleared so that nothing can follow a pointer to the native parts just removed.
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

int tree_do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  return tree_run_operation(c, operation, args);
}

}  // namespace tree_cls

using namespace tree_cls;

// Gives the Tree's operations a way to the inherited method. The answer is -1 as long as none has
// been saved.
int tree_super_do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  return g_super_do_operation != nullptr ? g_super_do_operation(c, operation, args) : -1;
}

void tree_resolve_check_images(DBHandle c, uiGraphTop* graph) {
  static const char* const kFallback[] = {kCheckUnset, kCheckSet, kCheckMixed};
  // Reset first, so that resolving again with smaller images can shrink the sizes.
  graph->check_width = graph->check_height = 0;
  for (int i = 0; i < 3; ++i) {
    const char* name = text(c, kLoadedImages[i]);
    if (!named(name)) name = kFallback[i];
    ui_image_ref_t ref = _ui_image_ref(name);
    // Each slot stands alone: an image that does not resolve is marked with DB_HANDLE_ERROR and
    // adds nothing to the size.
    graph->check_images[i] = _ui_image_resolve(&ref) == 0 ? ref.key : DB_HANDLE_ERROR;
    if (graph->check_images[i] == DB_HANDLE_ERROR) continue;
    graph->check_width = std::max(graph->check_width, ref.width);
    graph->check_height = std::max(graph->check_height, ref.height);
  }
  // Set even when no image resolved, so the mode does not depend on the images being found.
  graph->check_mode = 1;
}

// Returns the allocator in use before, so a caller can put it back later. Null selects the
// default.
ui_tree_graph_alloc_fn _ui_tree_set_graph_alloc(ui_tree_graph_alloc_fn fn) {
  const ui_tree_graph_alloc_fn previous = g_graph_alloc;
  g_graph_alloc = fn != nullptr ? fn : _ui_graph_alloc_top;
  return previous;
}

// Data without a graph counts as no data, so after one null check callers may use data->graph
// directly. _uiTreeFree goes around this on purpose, since it must also free data that has no
// graph.
uiTreeData* _ui_tree_data_of(DBHandle c) {
  auto* data = tree_data_of(c);
  return data != nullptr && data->graph != nullptr ? data : nullptr;
}

// Makes the data, then the graph, links them and stores the data on the component. The result is 0
// on failure as well, so callers learn the outcome through _ui_tree_data_of.
int _uiTreeAlloc(DBHandle c) {
  uiTreeData* data = _ui_tree_alloc_tree_data();
  if (data == nullptr) return 0;
  int sash = get(c, UI_tree_initial_sash_percent_Attr);
  if (sash < 5 || sash > 95) {
    _ui_msg_info(UI_MSG_APPLICATION, "Bad SashPercent val %d (not between %d and %d inclusive)\n", sash, 5, 95);
    // A value of 98 is reported and becomes 95. It takes effect only if there is an attribute
    // window.
    sash = std::clamp(sash, 5, 95);
  }
  // The position is split into two choices, the vertical bar here and the horizontal ones below.
  // Position 9 gives side 1 and placement 4, while 5 gives 2 and 2, the values of kNoVerticalBar
  // and kNoHorizontalBars.
  switch (get(c, UI_scroll_bar_position_Attr)) {
    case 1: case 4: case 7: data->vbar_side = 0; break;
    case 2: case 5: case 8: data->vbar_side = 2; break;
    default: data->vbar_side = 1; break;
  }
  switch (get(c, UI_scroll_bar_position_Attr)) {
    case 1: case 2: case 3: data->hbar_placement = 3; break;
    case 4: case 5: case 6: data->hbar_placement = 2; break;
    default: data->hbar_placement = 4; break;
  }
  // Only the first column marked as default takes the component's label and alignment.
  for (TreeColumn* col = data->columns.next; col != nullptr && col != &data->columns; col = col->next) {
    if ((col->flags & UI_TCOL_DEFAULT) == 0) continue;
    // The column owns its title, so the old one is freed before the copy replaces it.
    freemem(col->title);
    col->title = wide_copy(static_cast<const WCHAR*>(_ui_attr_retrieve_ptr(c, UI_label_Attr)));
    const int alignment = get(c, UI_label_alignment_Attr);
    // The two numberings differ: alignment 1 becomes 3, 2 stays 2, and anything else becomes 1.
    col->justification = alignment == 1 ? 3 : alignment == 2 ? 2 : 1;
    break;
  }
  if (get(c, UI_tree_attribute_window_Attr) != 0) {
    // Must be set before create_columns, which refuses to work without it.
    data->flags |= UI_TREE_ATTR_WINDOW;
    data->sash_percent = sash;
  }
  uiGraphTop* graph = graph_create(c);
  if (graph == nullptr) {
    // Without a graph the Tree keeps nothing: every request finds no data.
    _ui_tree_free_tree_data(&data);
    _ui_attr_modify_value(c, UI_TREE_ATTR_TREE, static_cast<void*>(nullptr));
    return 0;
  }
  // Both directions are linked before the hooks are installed, so a hook can get from the graph to
  // the data.
  data->graph = graph;
  graph->tree_data = data;
  graph->rules = tree_rules();
  graph->flags |= UI_GRAPH_TREE | UI_GRAPH_KEY_NAVIGATION;
  // The hold count is still raised when this function returns.
  graph->hold += 1;
  graph->node_data_destroy = _ui_tree_node_tree_free;
  _ui_tree_install_graph_hooks(graph);
  // Stored before the columns are made, so that a lookup through the component already finds the
  // data.
  _ui_attr_modify_value(c, UI_TREE_ATTR_TREE, static_cast<void*>(data));
  create_columns(c, data);
  return 0;
}

// Returns 1 when data was freed and 0 when there was none. Because the attribute is cleared at the
// end, a second call does nothing.
int _uiTreeFree(DBHandle c) {
  uiTreeData* data = tree_data_of(c);
  if (data == nullptr) return 0;
  if (data->graph != nullptr) {
    // Set before the teardown, so that removing nodes does not draw into a Tree that is going
    // away.
    data->graph->flags |= UI_GRAPH_NO_DRAW;
    if (_ui_attr_count(c, UI_tree_node_type_names_Attr) > 0) unload_node_type_images(c);
    _ui_graph_destroy(data->graph);
    // Cleared at once, so the data being freed next holds no pointer to the destroyed graph.
    data->graph = nullptr;
  }
  data->root = nullptr;
  _ui_tree_free_tree_data(&data);
  _ui_attr_modify_value(c, UI_TREE_ATTR_TREE, static_cast<void*>(nullptr));
  return 1;
}

// Registers the class and fills in its method table. The first failure returns -1; what was
// registered before it is not undone here.
int _ui_tree_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b, ui_instance_methods* m) {
  static const char* const fn = "_ui_tree_get_methods";
  // The private attributes come first because the defaults table refers to them.
  if (_ui_krn_register_component_attr(class_key, ui_tree_private_attrs) != 0) return -1;
  if (_ui_create_genclass_attrs(class_key, kDefaults) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to create class record", fn);
    return -1;
  }
  if (_ui_krn_add_appl_attrs(class_key, kApplAttrs, static_cast<int>(std::size(kApplAttrs))) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to set application attributes", fn);
    return -1;
  }
  // The result is not checked, so a dependency that can't be added does not stop the class.
  for (const dependency& d : kDependencies) _ui_krn_add_attr_dependency(class_key, d.master, d.dependent, d.flag);
  tree_register_operations(class_key);
  // The trail layer keeps what a class registered across restarts.
  static const int kColumnNames[] = {UI_selected_column_names_Attr};
  // A cell is named by two attributes, so selecting and activating a cell share this pair.
  static const int kCell[] = {UI_tree_cell_sel_node_Attr, UI_tree_cell_sel_col_Attr};
  static const int kInput[] = {UI_tree_cell_input_Attr};
  const struct {
    int action, count;
    const int* attributes;
  } trail[] = {{UI_ColumnSelect_Action, 1, kColumnNames},
               {UI_CellSelect_Action, 2, kCell},
               {UI_CellActivate_Action, 2, kCell},
               {UI_CellInput_Action, 1, kInput}};
  for (const auto& t : trail) {
    // An action that is already registered is skipped, so setting up the class again adds no
    // duplicates.
    if (_ui_trail_find_class_action(UI_Tree_Class, t.action, nullptr) == 0)
      _ui_trail_register_class_action(UI_Tree_Class, t.action, t.count, t.attributes);
  }
  if (_ui_krn_set_trail_actions(class_key, kTrailActions, static_cast<int>(std::size(kTrailActions))) != 0)
    return -1;
  // Must come before the table entry is overwritten below. Saved later, it would hold the Tree's
  // own method, and tree_super_do_operation would lead back into the Tree.
  g_super_do_operation = m->do_operation;
  a->init_component = tree_init_instance;
  b->init_instance = tree_setup_instance;
  m->modify = tree_modify;
  m->inquire = tree_inquire;
  m->modify_notify = tree_window_modify_notify;
  m->do_operation = tree_do_operation;
  m->pre_callback = tree_pre_callback;
  m->manage = tree_manage;
  m->unrealize = tree_unrealize;
  m->resize = tree_resize;
  m->get_nursery = tree_get_nursery;
  m->child_resize = tree_child_resize;
  m->set_focus = tree_focus;
  m->mousewheel = tree_mousewheel;
  // This method takes a flags argument that ui_method does not describe, hence the cast through a
  // plain function pointer. It must be called with its real signature.
  m->refresh_colors = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(tree_refresh_colors));
  m->destroy = tree_destroy;
  m->action_notify = tree_action_notify;
  // Runs after the Tree's own entries are set, so it receives the filled table.
  tree_trail_install(m);
  return 0;
}
