// Attribute value validation.
#include <climits>
#include <cstdint>

#include "coreservices/dbg.h"
#include "uikernel/accelerator.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/validate.h"

namespace {

constexpr int kApp = UI_MSG_APPLICATION;

const char* validate_name(int id) {
  const char* name = _ui_krn_attr_name(DB_HANDLE_ERROR, id);
  return name != nullptr ? name : "";
}

// ---- Enumerations -------------------------------------------------------------------

struct EnumName {
  const char* name;
  int value;
};

// What a message prints before the public names.
enum class Lead { kValueAndName, kValue, kNothing };

struct EnumRule {
  int ids[3];
  int lo, hi;      // accepted range
  int also;        // one more accepted value, or INT_MIN
  int from;        // every value from here on is accepted, or INT_MAX
  int mask;        // the bits the rule looks at
  Lead lead;
  const char* format;
  EnumName names[9];
};

constexpr int kNone = INT_MIN;
constexpr int kNoFrom = INT_MAX;

constexpr const char* kSelectFormat =
    "Invalid value: %d, found for attribute: %s. Must be one of: %s (%d), %s (%d), %s (%d), %s (%d), %s (%d)";
constexpr EnumName kSelectNames[] = {{"UI_NO_SELECT", 0}, {"UI_SINGLE_SELECT", 1}, {"UI_BROWSE_SELECT", 2},
                                     {"UI_MULTIPLE_SELECT", 3}, {"UI_EXTENDED_SELECT", 4}};
constexpr const char* kPointFormat =
    "Invalid point: %d, found for attribute: %s. Must be one of: %s (%d), %s (%d), %s (%d)";
constexpr const char* kNineFormat =
    "Invalid value: %d, found for attribute: %s. Must be one of: %s (%d), %s (%d), %s (%d) , %s (%d), "
    "%s (%d), %s (%d), %s (%d), %s (%d), %s (%d)";
constexpr const char* kShadowFormat =
    "Invalid style: %d, found for attribute: %s. Must be one of: %s (%d), %s (%d), %s (%d), %s (%d), %s "
    "(%d), %s (%d)";
constexpr const char* kTwoFormat = "Invalid value: %d, found for attribute: %s. Must be one of: %s (%d), %s (%d)";
constexpr const char* kMethodFormat =
    "Invalid positioning method: %d, found for attribute: %s. Must be one of: %s (%d), %s (%d)";

#define UI_SELECT_NAMES                                                                    \
  {kSelectNames[0], kSelectNames[1], kSelectNames[2], kSelectNames[3], kSelectNames[4]}
#define UI_NINE_NAMES                                                                          \
  {{"UI_TOP_LEFT", 1},    {"UI_TOP_MIDDLE", 2},    {"UI_TOP_RIGHT", 3},                         \
   {"UI_MIDDLE_LEFT", 4}, {"UI_MIDDLE_MIDDLE", 5}, {"UI_MIDDLE_RIGHT", 6},                      \
   {"UI_BOTTOM_LEFT", 7}, {"UI_BOTTOM_MIDDLE", 8}, {"UI_BOTTOM_RIGHT", 9}}

const EnumRule kEnumRules[] = {
    // The list names 0 to 4, yet 5 has always been taken.
    {{UI_selection_policy_Attr},
     0, 5, kNone, kNoFrom, ~0, Lead::kValueAndName, kSelectFormat, UI_SELECT_NAMES},
    {{UI_column_selection_policy_Attr, UI_row_selection_policy_Attr},
     0, 4, kNone, kNoFrom, ~0, Lead::kValueAndName, kSelectFormat, UI_SELECT_NAMES},
    {{UI_dialog_style_Attr}, 0, 6, 21, kNoFrom, ~0, Lead::kValueAndName,
     "Invalid style: %d, found for attribute: %s. Must be one of: %s (%d), %s (%d), %s (%d), %s (%d), %s "
     "(%d), %s (%d), %s (%d)",
     {{"UI_MENU_MODAL", 0}, {"UI_MODELESS", 1}, {"UI_MESSAGE_MODELESS", 4}, {"UI_MENU_MODELESS", 5},
      {"UI_PARENT_MODAL", 2}, {"UI_APPLICATION_MODAL", 3}, {"UI_WORKING", 6}}},
    {{UI_orientation_Attr}, 0, 1, kNone, kNoFrom, ~0, Lead::kValueAndName,
     "Invalid value: %d, found for attribute: %s. Must be: %s (%d), or: %s (%d)",
     {{"UI_HORIZONTAL", 0}, {"UI_VERTICAL", 1}}},
    {{UI_user_input_Attr}, 0, 3, kNone, kNoFrom, ~0, Lead::kValue,
     "Invalid user input state: %d. Must be %s (%d) or combination of %s (%d) and %s (%d)",
     {{"UI_ACTIVE", 0}, {"UI_BLOCKED", 2}, {"UI_IN_CALLBACK", 1}}},
    {{UI_start_location_Attr}, 0, 18, kNone, 100, ~0, Lead::kValueAndName,
     "Invalid value: %d, found for attribute: %s. Must be one of: %s (%d), %s (%d) to %s (%d), %s (%d) to "
     "%s (%d) or > 100 for user defined start locations",
     {{"UI_DEFAULT_LOCATION", 0}, {"UI_TOP_LEFT", 1}, {"UI_BOTTOM_RIGHT", 9},
      {"UI_CURSOR_LOCATION_TOP_LEFT", 10}, {"UI_CURSOR_LOCATION_BOTTOM_RIGHT", 18}}},
    {{UI_button_style_Attr}, 0, 4, kNone, kNoFrom, ~0, Lead::kValueAndName,
     "Invalid style: %d, found for attribute: %s. Must be one of: %s (%d), %s (%d), %s (%d), %s (%d), %s (%d)",
     {{"UI_CHECK_STYLE", 0}, {"UI_TOGGLE_STYLE", 1}, {"UI_TOOL_STYLE", 2}, {"UI_FLAT_STYLE", 3},
      {"UI_LINK_STYLE", 4}}},
    {{UI_highlight_style_Attr}, 0, 1, kNone, kNoFrom, ~0, Lead::kValueAndName,
     "Invalid style: %d, found for attribute: %s. Must be one of: %s (%d), %s (%d)",
     {{"UI_HIGHLIGHT_ALL", 0}, {"UI_HIGHLIGHT_ITEM", 1}}},
    {{UI_modal_overide_Attr}, 0, 2, 4, kNoFrom, ~0, Lead::kNothing,
     "Invalide modal override value, must be one of %s (%d), %s (%d), %s (%d), %s (%d)",
     {{"UI_NORMAL", 0}, {"UI_ASYNC", 1}, {"UI_ALWAYS_DISMISS_MENUS", 4}, {"UI_CAN_DISMISS_MENUS", 2}}},
    {{UI_list_type_Attr}, 0, 3, kNone, kNoFrom, ~0, Lead::kValueAndName,
     "Invalid style: %d, found for attribute: %s. Must be one of: %s (%d), %s (%d), %s (%d), %s (%d)",
     {{"UI_STANDARD_LIST", 0}, {"UI_TAB_LIST", 1}, {"UI_CHECK_LIST", 2}, {"UI_TAB_CHECK_LIST", 3}}},
    {{UI_alignment_Attr}, 0, 4, kNone, kNoFrom, ~0, Lead::kValueAndName,
     "Invalid alignment: %d, found for attribute: %s. Must be one of: %s (%d), %s (%d), %s (%d), %s (%d), "
     "%s (%d)",
     {{"UI_LEFT", 0}, {"UI_RIGHT", 1}, {"UI_CENTER", 2}, {"UI_TOP", 3}, {"UI_BOTTOM", 4}}},
    {{UI_help_text_alignment_Attr}, 0, 2, kNone, kNoFrom, ~0, Lead::kValueAndName,
     "Invalid alignment: %d, found for attribute: %s. Must be one of: %s (%d), %s (%d), %s (%d)",
     {{"UI_LEFT", 0}, {"UI_CENTER", 2}, {"UI_RIGHT", 1}}},
    // The bits above the low four are flags of their own.
    {{UI_progress_style_Attr}, 0, 3, kNone, kNoFrom, 0xF, Lead::kValueAndName,
     "Invalid progress style: %d, found for attribute: %s. Must be one of: %s (%d), %s (%d), %s (%d), %s "
     "(%d)",
     {{"UI_NO_VALUE", 0}, {"UI_VALUE", 1}, {"UI_PERCENTAGE_VALUE", 2}, {"UI_INTERVAL_VALUE", 3}}},
    {{UI_line_style_Attr}, 0, 2, kNone, kNoFrom, ~0, Lead::kValueAndName,
     "Invalid line style: %d, found for attribute: %s. Must be one of: %s (%d), %s (%d), %s (%d)",
     {{"UI_SOLID", 0}, {"UI_DOTTED", 1}, {"UI_DASHED", 2}}},
    {{UI_drawing_mode_Attr}, 0, 4, kNone, kNoFrom, ~0, Lead::kValueAndName,
     "Invalid value: %d, found for attribute: %s. Must be one of: %s (%d), %s (%d), %s (%d) , %s (%d), %s "
     "(%d)",
     {{"UI_COPY", 0}, {"UI_NOT", 1}, {"UI_AND", 2}, {"UI_OR", 3}, {"UI_XOR", 4}}},
    {{UI_fill_mode_Attr}, 0, 3, kNone, kNoFrom, ~0, Lead::kValueAndName,
     "Invalid value: %d, found for attribute: %s. Must be one of: %s (%d), %s (%d), %s (%d) , %s (%d)",
     {{"UI_SOLID", 0}, {"UI_LIGHT_STIPPLE", 1}, {"UI_MEDIUM_STIPPLE", 2}, {"UI_HEAVY_STIPPLE", 3}}},
    {{UI_horz_point_Attr, UI_horz_at_point_Attr},
     0, 2, kNone, kNoFrom, ~0, Lead::kValueAndName, kPointFormat,
     {{"UI_LEFT", 0}, {"UI_MIDDLE", 2}, {"UI_RIGHT", 1}}},
    {{UI_vert_point_Attr, UI_vert_at_point_Attr},
     2, 4, kNone, kNoFrom, ~0, Lead::kValueAndName, kPointFormat,
     {{"UI_TOP", 3}, {"UI_MIDDLE", 2}, {"UI_BOTTOM", 4}}},
    {{UI_horz_method_Attr, UI_vert_method_Attr},
     0, 1, kNone, kNoFrom, ~0, Lead::kValueAndName, kMethodFormat,
     {{"UI_ABSOLUTE", 0}, {"UI_RELATIVE", 1}}},
    {{UI_input_type_Attr}, 0, 5, kNone, kNoFrom, ~0, Lead::kValueAndName,
     "Invalid value: %d, found for attribute: %s. Must be one of: %s (%d), %s (%d), %s (%d), %s (%d), %s "
     "(%d), %s (%d)",
     {{"UI_STRING", 0}, {"UI_WSTRING", 1}, {"UI_INTEGER", 2}, {"UI_DOUBLE", 3}, {"UI_FRACTION", 4},
      {"UI_RELATION", 5}}},
    {{UI_scroll_bar_position_Attr, UI_gravity_Attr},
     1, 9, kNone, kNoFrom, ~0, Lead::kValueAndName, kNineFormat, UI_NINE_NAMES},
    {{UI_cascade_direction_Attr},
     0, 9, kNone, kNoFrom, ~0, Lead::kValueAndName, kNineFormat, UI_NINE_NAMES},
    {{UI_decorated_style_Attr, UI_shadow_style_Attr},
     0, 5, kNone, kNoFrom, ~0, Lead::kValueAndName, kShadowFormat,
     {{"UI_SHADOW_IN", UI_SHADOW_IN}, {"UI_SHADOW_OUT", UI_SHADOW_OUT}, {"UI_SHADOW_BUTTON_IN", UI_SHADOW_BUTTON_IN},
      {"UI_SHADOW_BUTTON_OUT", UI_SHADOW_BUTTON_OUT}, {"UI_SHADOW_ETCHED_IN", UI_SHADOW_ETCHED_IN},
      {"UI_SHADOW_ETCHED_OUT", UI_SHADOW_ETCHED_OUT}}},
    {{UI_sort_arrow_Attr}, 0, 2, kNone, kNoFrom, ~0, Lead::kValueAndName,
     "Invalid sort arrow: %d, found for attribute: %s. Must be one of: %s (%d), %s (%d), %s (%d)",
     {{"UI_SORT_ARROW_NONE", 0}, {"UI_SORT_ARROW_ASCENDING", 1}, {"UI_SORT_ARROW_DESCENDING", 2}}},
    {{UI_font_class_Attr}, 0, 6, kNone, kNoFrom, ~0, Lead::kValueAndName,
     "Invalid value: %d, found for attribute: %s. Must be one of: %s (%d), %s (%d), %s (%d), %s (%d), %s "
     "(%d), %s (%d)",
     {{"UI_DEFAULT_FONT", 0}, {"UI_MENU_FONT", 1}, {"UI_DESKTOP_FONT", 6}, {"UI_POPUPHELP_FONT", 2},
      {"UI_MESSAGE_FONT", 3}, {"UI_TITLEBAR_FONT", 4}, {"UI_FIXED_FONT", 5}}},
    {{UI_arc_direction_Attr}, 0, 1, kNone, kNoFrom, ~0, Lead::kValueAndName, kTwoFormat,
     {{"UI_CLOCKWISE", 0}, {"UI_COUNTERCLOCKWISE", 1}}},
    {{UI_arc_fill_mode_Attr},
     0, 1, kNone, kNoFrom, ~0, Lead::kValueAndName, kTwoFormat, {{"UI_PIE", 0}, {"UI_CHORD", 1}}},
    {{UI_polygon_fill_mode_Attr}, 0, 1, kNone, kNoFrom, ~0, Lead::kValueAndName, kTwoFormat,
     {{"UI_WINDING", 0}, {"UI_ALTERNATE", 1}}},
    {{UI_rich_text_Attr}, 0, 2, kNone, kNoFrom, ~0, Lead::kValueAndName,
     "Invalid type: %d, found for attribute: %s. Must be one of: %s (%d), %s (%d), %s (%d)",
     {{"UI_TEXT", 0}, {"UI_RICHTEXT", 1}, {"UI_HTML", 2}}},
};

#undef UI_SELECT_NAMES
#undef UI_NINE_NAMES

const EnumRule* enum_rule_of(int id) {
  for (const EnumRule& rule : kEnumRules) {
    for (int rid : rule.ids) {
      if (rid == id) return &rule;
    }
  }
  return nullptr;
}

int check_enum(const EnumRule& rule, int id, int value) {
  const int v = value & rule.mask;
  if ((v >= rule.lo && v <= rule.hi) || v == rule.also || v >= rule.from) return 0;
  const EnumName* n = rule.names;
  // Every message takes at most nine pairs; the unused ones are ignored.
#define UI_PAIRS                                                                                   \
  n[0].name, n[0].value, n[1].name, n[1].value, n[2].name, n[2].value, n[3].name, n[3].value,      \
      n[4].name, n[4].value, n[5].name, n[5].value, n[6].name, n[6].value, n[7].name, n[7].value, \
      n[8].name, n[8].value
  switch (rule.lead) {
    case Lead::kValueAndName: _ui_msg_error(kApp, rule.format, value, validate_name(id), UI_PAIRS); break;
    case Lead::kValue: _ui_msg_error(kApp, rule.format, value, UI_PAIRS); break;
    case Lead::kNothing: _ui_msg_error(kApp, rule.format, UI_PAIRS); break;
  }
#undef UI_PAIRS
  return -1;
}

// ---- Sizes ------------------------------------------------------------------------------

// clang-format off
constexpr int kPositiveIds[] = {
    UI_visible_rows_Attr,    UI_width_Attr,            UI_height_Attr,
    UI_init_width_Attr,      UI_init_height_Attr,      UI_integer_base_Attr,
    UI_delay_Attr,           UI_length_Attr,           UI_intervals_Attr,
    UI_drawing_width_Attr,   UI_drawing_height_Attr,   UI_naked_width_Attr,
    UI_naked_height_Attr,    UI_denominator_Attr,      UI_digits_Attr,
    UI_naked_min_width_Attr, UI_naked_min_height_Attr};
constexpr int kNonNegativeIds[] = {
    UI_rows_Attr,                UI_columns_Attr,             UI_max_len_Attr,
    UI_horz_cascade_offset_Attr, UI_vert_cascade_offset_Attr, UI_image_fg_Attr,
    UI_image_bg_Attr,            UI_default_tab_Attr,         UI_horz_offset_Attr,
    UI_vert_offset_Attr,         UI_increment_Attr,           UI_fast_increment_Attr,
    UI_top_offset_Attr,          UI_bottom_offset_Attr,       UI_left_offset_Attr,
    UI_right_offset_Attr,        UI_page_intervals_Attr,      UI_sash_width_Attr,
    UI_line_intervals_Attr,      UI_undo_buffer_size_Attr,    UI_match_length_Attr,
    UI_locked_columns_Attr,      UI_locked_rows_Attr,         UI_min_overlay_depth_Attr,
    UI_help_text_columns_Attr,   UI_parent_menu_index_Attr};
// clang-format on
constexpr int kUncheckedIds[] = {UI_integer_Attr, UI_min_integer_Attr, UI_max_integer_Attr,
                                 UI_units_per_rotation_Attr};

// The boolean rule: these take only 0 and 1, the three after them 0 to 2.
// clang-format off
constexpr int kBooleanIds[] = {
    UI_visible_Attr,                UI_sensitive_Attr,              UI_editable_Attr,
    UI_cascade_Attr,                UI_orientation_Attr,            UI_user_input_Attr,
    UI_decorated_Attr,              UI_attach_left_Attr,            UI_attach_right_Attr,
    UI_attach_top_Attr,             UI_attach_bottom_Attr,          UI_resize_horz_Attr,
    UI_resize_vert_Attr,            UI_help_button_Attr,            UI_tree_box_nodes_Attr,
    UI_tree_indicate_children_Attr, UI_tree_attribute_window_Attr,  UI_wrap_Attr,
    UI_tracking_Attr,               UI_redraw_Attr,                 UI_show_resize_marks_Attr,
    UI_blocked_in_cb_Attr,          UI_resizeable_Attr,             UI_maximize_button_Attr,
    UI_minimize_button_Attr,        UI_minimized_Attr,              UI_tree_drag_enabled_Attr,
    UI_auto_focus_Attr,             UI_selection_visible_Attr,      UI_keyboard_input_Attr,
    UI_always_available_Attr,       UI_overlay_plane_Attr,          UI_keyboard_auto_scroll_Attr,
    UI_collapsable_Attr,            UI_remember_position_Attr,      UI_select_by_cell_Attr,
    UI_system_menu_button_Attr,     UI_title_bar_Attr,              UI_size_to_fit_Attr,
    UI_in_child_resize_Attr,        UI_always_has_focus_Attr,       UI_password_Attr,
    UI_auto_raise_Attr,             UI_tree_display_root_Attr,      UI_read_only_Attr,
    UI_caret_visible_Attr,          UI_remember_size_Attr,          UI_size_by_contents_Attr,
    UI_fixed_width_Attr,            UI_fixed_height_Attr,           UI_use_offsets_Attr,
    UI_infinite_range_Attr,         UI_auto_highlight_Attr,         UI_size_box_Attr,
    UI_activate_on_return_Attr,     UI_allow_return_Attr,           UI_allow_tab_Attr,
    UI_force_on_screen_Attr,        UI_text_changed_Attr,           UI_scroll_bars_when_needed_Attr,
    UI_resizable_cols_Attr,         UI_select_cb_regardless_Attr,   UI_show_grid_Attr,
    UI_truncate_label_Attr,         UI_popup_help_enabled_Attr,     UI_tool_style_Attr,
    UI_popup_cb_regardless_Attr,    UI_bold_shadow_Attr,            UI_compress_undos_Attr,
    UI_allow_kbd_navigate_Attr,     UI_valid_drop_site_Attr,        UI_match_case_Attr,
    UI_complete_match_Attr,         UI_auto_copy_Attr,              UI_tree_keyboard_input_Attr,
    UI_valid_drag_site_Attr,        UI_allow_space_Attr,            UI_reading_order_Attr,
    UI_always_on_top_Attr,          UI_auto_open_Attr,              UI_check_default_button_Attr,
    UI_allow_parent_focus_Attr,     UI_double_buffered_Attr,        UI_clip_children_Attr,
    UI_always_allow_events_Attr,    UI_zgl_callbacks_Attr,          UI_use_standard_width_Attr,
    UI_auto_horz_scroll_Attr,       UI_allow_background_raise_Attr, UI_close_button_Attr,
    UI_lower_button_Attr,           UI_drop_shadow_Attr};
// clang-format on
constexpr int kTriStateIds[] = {UI_set_Attr, UI_accept_first_mouse_Attr, UI_cascade_sensitive_Attr};

template <size_t N>
bool validate_listed(const int (&ids)[N], int id) {
  for (int listed_id : ids) {
    if (listed_id == id) return true;
  }
  return false;
}

// ButtonAlignment: each digit names a button slot; the last two digits of
// the longer forms say where.
bool button_alignment_ok(int v) {
  if (v < 1 || v >= 10000) return false;
  if (v < 10) return true;
  const int units = v % 10, tens = v / 10 % 10, hundreds = v / 100 % 10;
  auto side = [](int digit) { return digit >= 1 && digit <= 4; };
  if (v < 100) return units != 0;
  if (v < 1000) return tens != 0 && side(units);
  return hundreds != 0 && side(tens) && side(units);
}

int validate_range_error(int id, int value, int lo, int hi) {
  _ui_msg_error(kApp, "Invalid value: %d, found for attribute: %s. Must be in the range: %d to %d", value,
                validate_name(id), lo, hi);
  return -1;
}

}  // namespace

// ---- The validators -----------------------------------------------------------------------

int _ui_krn_validate_bool_attr(int attribute, int value) {
  if (validate_listed(kBooleanIds, attribute)) return value == 0 || value == 1 ? 0 : -1;
  if (validate_listed(kTriStateIds, attribute)) return value >= 0 && value <= 2 ? 0 : -1;
  return 0;
}

int _ui_krn_validate_int_attr(int attribute, int value) {
  if (const EnumRule* rule = enum_rule_of(attribute)) return check_enum(*rule, attribute, value);
  const char* name = validate_name(attribute);
  switch (attribute) {
    case UI_rate_Attr:
      return value >= 1 && value <= 1000 ? 0 : validate_range_error(attribute, value, 1, 1000);
    case UI_sash_position_Attr:
      return value >= 0 && value <= 100 ? 0 : validate_range_error(attribute, value, 0, 100);
    case UI_token_start_Attr:
    case UI_token_end_Attr:
      if (value >= 1 && value <= 127) return 0;
      _ui_msg_error(kApp, "Invalid value: %d, for attribute: %s. Must be ASCII value > 0", value, name);
      return -1;
    case UI_width_group_Attr:
      if ((value & 0xFFFF) != 0x8000) return 0;
      _ui_msg_error(kApp, "Invalid value: %d, for attribute: %s", value, name);
      return -1;
    case UI_horz_position_Attr:
    case UI_vert_position_Attr:
    case UI_horz_size_Attr:
    case UI_vert_size_Attr:
      if (value >= 0 && value <= 1000) return 0;
      _ui_msg_error(kApp, "Out of range value (%d), found for attribute: %s. Must be between 0 and %d", value,
                    name, 1000);
      return -1;
    case UI_horz_pos_offset_Attr:
    case UI_vert_pos_offset_Attr:
      if (value >= -1000 && value <= 1000) return 0;
      _ui_msg_error(kApp, "Out of range value (%d), found for attribute: %s. Must be between -%d and +%d",
                    value, name, 1000, 1000);
      return -1;
    case UI_button_alignment_Attr:
      if (button_alignment_ok(value)) return 0;
      _ui_msg_error(kApp, "Invalid button alignment attribute: %d", value);
      return -1;
    case UI_accelerator_code_Attr:
      if (value == 0 || _ui_key_is_command(value) == 1) return 0;
      _ui_msg_error(kApp, "Invalid Accelerator \"%ws\"\n", _ui_accelerator_text(value));
      return -1;
    case UI_allow_mouse_wheel_Attr:
      if (value >= 0 && value <= 2) return 0;
      _ui_msg_error(kApp, "Invalid value: %d, found for attribute: %s", value, name);
      return -1;
    case UI_grid_row_Attr:
    case UI_grid_col_Attr:
      // Out-of-grid cells are kept: the layout clips them.
      if (value < -32 || value >= 32) {
        _ui_msg_info(kApp, "Invalid value (%d),found for attribute: %s, Must be >= %d and < %d", value, name,
                     -32, 32);
      }
      return 0;
    case UI_grid_horz_cells_Attr:
    case UI_grid_vert_cells_Attr:
      if (value < 1 || value > 32) {
        _ui_msg_info(kApp, "Invalid value (%d),found for attribute: %s, Must be > 0 and <= %d", value, name, 32);
      }
      return 0;
    case UI_class_id_Attr:
      _ui_msg_error(kApp, "UI_class_id_Attr cannot be modified");
      return -1;
    default: break;
  }
  if (validate_listed(kPositiveIds, attribute)) {
    if (value > 0) return 0;
    _ui_msg_error(kApp, "Negative or zero value (%d), found for attribute: %s. Must be > 0", value, name);
    return -1;
  }
  if (validate_listed(kNonNegativeIds, attribute)) {
    if (value >= 0) return 0;
    _ui_msg_error(kApp, "Negative value (%d), found for attribute: %s. Must be >= 0", value, name);
    return -1;
  }
  if (validate_listed(kUncheckedIds, attribute)) return 0;
  if (_ui_krn_validate_bool_attr(attribute, value) == 0) return 0;
  _ui_msg_error(kApp, "Value: %d, found for attribute: %s. Must be TRUE or FALSE", value, name);
  return -1;
}

int _ui_krn_validate_double_attr(int attribute, double value) {
  // (2^24 - 1) * 2^102: the largest float with a 24-bit mantissa below 2^127.
  constexpr double kLimit = 8.5070586659632215e37;
  if (attribute == UI_double_Attr || attribute == UI_min_double_Attr ||
      attribute == UI_max_double_Attr) {
    if (value >= -kLimit && value <= kLimit) return 0;
    _ui_msg_error(kApp, "Invalid double: %lf, found for attribute: %s. Must be in the range: %lf to %lf", value,
                  validate_name(attribute), -kLimit, kLimit);
    return -1;
  }
  if ((attribute == UI_double_increment_Attr || attribute == UI_fast_double_increment_Attr) &&
      value < 0.0) {
    _ui_msg_error(kApp, "Negative value (%lf), found for attribute: %s. Must be >= 0.0", value,
                  validate_name(attribute));
    return -1;
  }
  return 0;
}

int _ui_krn_validate_string_attr(int attribute, const void* text) {
  switch (attribute) {
    case UI_entry_focus_Attr:
    case UI_place_holder_menu_Attr:
    case UI_accelerator_Attr:  // an absent accelerator text is refused, not read
    case UI_file_name_Attr:
    case UI_res_name_Attr:
    case UI_place_holder_button_Attr:
      if (text == nullptr) {
        _ui_msg_error(kApp, "Attribute <%s> has Null value", validate_name(attribute));
        return -1;
      }
      break;
    default: return 0;
  }
  if (attribute != UI_accelerator_Attr) return 0;
  const auto* wide = static_cast<const char16_t*>(text);
  if (_ui_krn_accelerator_text_valid(wide) == 0) return 0;
  // The text may be a constant or another component's value: it is only reported.
  _ui_msg_error(kApp, "<%ws> has incorrect format for attribute <%s>", wide,
                _ui_krn_attr_name(DB_HANDLE_ERROR, attribute));
  return -1;
}

int _ui_krn_validate_int_array_attr(int attribute, const int* values, int count) {
  if (attribute != UI_item_image_bg_Attr && attribute != UI_item_image_fg_Attr) return 0;
  int result = 0;
  for (int i = 0; i < count; ++i) {
    if (values[i] >= 0) continue;
    _ui_msg_error(kApp, "Negative value (%d), found for item #%d, for attribute: %s. Must be >= 0", values[i], i,
                  validate_name(attribute));
    result = -1;
  }
  return result;
}

int _ui_krn_validate_array_attr(int attribute, int type, const void* values, int count) {
  if (count < 0) {
    _ui_msg_error(kApp, "Negative count for attribute: %s", validate_name(attribute));
    return -1;
  }
  if (count > 0 && values == nullptr) {
    _ui_msg_error(kApp, "No values found but count is: %d, for attribute: %s", count,
                  validate_name(attribute));
    return -1;
  }
  if (count == 0) {
    if (values != nullptr) {
      _ui_msg_info(UI_MSG_INTERNAL, "Values found but count is zero, for attribute: %s",
                   validate_name(attribute));
    }
    return 0;
  }
  if (type != DB_TYPE_INT_ARRAY) return 0;
  if (_ui_krn_validate_int_array_attr(attribute, static_cast<const int*>(values), count) == 0)
    return 0;
  _ui_msg_error(kApp, "Invalid value found in array for attribute: %s", validate_name(attribute));
  return -1;
}

namespace {

int validate_data_int(const void* value) { return static_cast<int>(reinterpret_cast<intptr_t>(value)); }

int validate_check_range(int id, int value, int lo, int hi) {
  if (value >= lo && value <= hi) return _ui_krn_validate_int_attr(id, value);
  _ui_msg_error(kApp, "Value %d out of range for attribute: %s", value, validate_name(id));
  dbg_err_crash("ui_modify", "Value %d out of range for attribute: %s", value, validate_name(id));
  return -1;
}

int validate_route(int id, int type, const void* value, int count) {
  switch (type) {
    case DB_TYPE_INT32: return _ui_krn_validate_int_attr(id, validate_data_int(value));
    case DB_TYPE_FLOAT:
      if (value == nullptr) {
        _ui_msg_error(kApp, "Float value is NULL for attribute: %s", validate_name(id));
        return -1;
      }
      return _ui_krn_validate_double_attr(id, *static_cast<const double*>(value));
    case DB_TYPE_ASCII:
    case DB_TYPE_WCHAR: return _ui_krn_validate_string_attr(id, value);
    case DB_TYPE_VOID: return 0;
    case DB_TYPE_INT1: return _ui_krn_validate_int_attr(id, validate_data_int(value) != 0 ? 1 : 0);
    case DB_TYPE_INT8: return validate_check_range(id, validate_data_int(value), -128, 255);
    case DB_TYPE_INT16: return validate_check_range(id, validate_data_int(value), -32768, 65535);
    default: return _ui_krn_validate_array_attr(id, type, value, count);
  }
}

}  // namespace

int _ui_krn_attr_validate(int id, const void* value, int count) {
  int code = 0, type = 0;
  if (id < 0 || id > UI_ATTR_MAX_ID || _ui_krn_attr_data_type(id, &code) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - attempt to modify unknown attribute: %d", "_ui_krn_attr_validate", id);
    return -1;
  }
  if ((code & 0xFF) < 1 || (code & 0xFF) > 8) {
    _ui_msg_info(UI_MSG_INTERNAL, "%s - don't know how to validate attribute: %s", "_ui_krn_attr_validate",
                 validate_name(id));
    return 0;
  }
  type = db_type_number(code);
  if (validate_route(id, type, value, count) == 0) return 0;
  _ui_msg_error(kApp, "Error validating attribute: %s", validate_name(id));
  return -1;
}
