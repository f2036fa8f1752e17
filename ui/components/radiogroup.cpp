// The RadioGroup: mutually exclusive named items laid out in rows, columns
// or a grid, drawn like CheckButtons. Registration, the item model, sizes
// and layout, the item look and its drawing, the item events and the life
// cycle.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_set>

#include "coreservices/buildinfo.h"
#include "coreservices/dbg.h"
#include "pushbutton_internal.h"
#include "radiogroup_internal.h"
#include "uicomponents/radiogroup.h"
#include "rtlcore/xar.h"
#include "uicomponents/superclass.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/devices.h"
#include "uikernel/genclass.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/user_class.h"
#include "uiplatform/focus.h"
#include "uiplatform/graphics.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiplatform/textutil.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/genclass_upcalls.h"
#include "uiresources/key_table.h"
#include "uicomponents/selectable_items.h"

using comp::get;
using comp::has;
using comp::path;
using comp::put;
using namespace rg;

namespace {

// radio_describe_item turns an item's look into one of these states. The same numbers go into the
// style lookups, so a state chosen there also decides which transition, background and part
// definition apply.
constexpr int kNormal = UI_STATE_NORMAL, kHot = UI_STATE_HOT, kPressed = UI_STATE_PRESSED,
              kFocused = UI_STATE_FOCUSED, kDisabled = UI_STATE_DISABLED,
              kReadOnly = UI_STATE_READ_ONLY, kSelected = UI_STATE_SELECTED,
              kCheckedDisabled = UI_STATE_CHECKED_DISABLED;
using comp::kNoKey;
using comp::kZeroSize;
using comp::managed;
using comp::realized;

// Working data of the group, kept as attributes. The item widths and heights hold one entry per
// name, hidden items included, while the visible items are a list of indices into Names.
const ui_class_attr_name kPrivate[] = {{kItemStyleIDs, "_ItemStyleIDs"},
                                       {kVisibleItems, "_VisibleItems"},
                                       {kItemWidth, "_ItemWidth"},
                                       {kItemHeight, "_ItemHeight"},
                                       {kItemStyleNames, "_ItemStyleNames"},
                                       {UI_ATTR_LIST_END, nullptr}};

// clang-format off
const ui_attr_default kDefaults[] = {
    ui_inherit_defaults(_ui_superclass_defaults),
    {UI_attach_left_Attr, 1}, {UI_attach_right_Attr, 1}, {UI_attach_top_Attr, 1},
    {UI_attach_bottom_Attr, 1}, {UI_width_group_Attr, 0}, {UI_height_group_Attr, 0},
    {UI_help_text_Attr, 0}, {UI_sensitive_Attr, 1}, {UI_cursor_Attr, 0}, {UI_style_states_Attr, 0},
    {UI_font_class_Attr, 0}, {UI_font_Attr, kNoKey}, {UI_font_name_Attr, 0},
    {UI_font_style_Attr, 0}, {UI_font_size_Attr, reinterpret_cast<intptr_t>(&kZeroSize)},
    {UI_valid_drag_site_Attr, 0},
    {UI_drag_cursor_Attr, reinterpret_cast<intptr_t>("UI drag move cursor image")},
    {UI_illegal_drag_cursor_Attr, reinterpret_cast<intptr_t>("UI illegal cursor image")},
    {UI_names_Attr, 0}, {UI_visible_names_Attr, 0}, {kVisibleItems, 0}, {UI_labels_Attr, 0},
    {UI_rich_text_Attr, 0}, {UI_selected_names_Attr, 0}, {UI_selectable_names_Attr, 0},
    {UI_selectable_items_Attr, 0}, {UI_focus_item_Attr, 0}, {UI_mixed_value_Attr, 0},
    {UI_button_style_Attr, 0}, {UI_keyboard_input_Attr, 2}, {UI_unselected_image_Attr, 0},
    {UI_selected_image_Attr, 0}, {UI_unselected_images_Attr, 0}, {UI_selected_images_Attr, 0},
    {UI_item_image_Attr, 0}, {UI_item_image_fg_Attr, 0}, {UI_item_image_bg_Attr, 0},
    {UI_item_help_text_Attr, 0}, {UI_item_user_data_Attr, 0}, {UI_item_foreground_colors_Attr, 0},
    {UI_item_background_colors_Attr, 0}, {kItemStyleNames, 0}, {kItemStyleIDs, 0},
    {UI_symbol_names_Attr, 0}, {UI_symbol_images_Attr, 0}, {UI_token_start_Attr, 60},
    {UI_token_end_Attr, 62}, {UI_orientation_Attr, 0}, {UI_rows_Attr, -1}, {UI_columns_Attr, -1},
    {kItemWidth, 0}, {kItemHeight, 0}, {UI_highlight_Attr, 0}, {UI_menu_selection_Attr, -1},
    {UI_foreground_color_Attr, 21}, {UI_background_color_Attr, 255}, {UI_button_alignment_Attr, 4},
    {UI_alignment_Attr, 0}, {UI_wrap_Attr, 0}, {UI_truncate_label_Attr, 1},
    {UI_select_command_Attr, 0}, {UI_select_command_id_Attr, 0}, {UI_select_cb_regardless_Attr, 0},
    {UI_last_entered_item_id_Attr, -1}, {UI_drag_item_index_Attr, -1},
    {UI_drop_item_index_Attr, -1}, {UI_bold_shadow_names_Attr, 0}, {UI_resizeable_Attr, 0},
    {UI_trail_tag_list_Attr, 0}, {UI_virtual_Attr, 0}, {UI_ATTR_LIST_END, 0},
};

// The static_assert below fixes the number of entries, so adding or removing one means changing
// that count too.
const int kApplAttrs[] = {
    UI_width_group_Attr, UI_height_group_Attr, UI_help_text_Attr, UI_sensitive_Attr, UI_comp_style_Attr,
    UI_style_aware_Attr, UI_font_class_Attr, UI_font_name_Attr, UI_font_style_Attr, UI_font_size_Attr,
    UI_visible_Attr, UI_valid_drag_site_Attr, UI_valid_drop_site_Attr, UI_valid_drop_types_Attr,
    UI_drag_cursor_Attr, UI_illegal_drag_cursor_Attr, UI_drag_item_Attr, UI_drop_item_Attr, UI_names_Attr,
    UI_visible_names_Attr, UI_labels_Attr, UI_rich_text_Attr, UI_selected_names_Attr, UI_selected_items_Attr,
    UI_selected_name_Attr, UI_selected_item_Attr, UI_selectable_names_Attr, UI_mixed_value_Attr,
    UI_button_style_Attr, UI_item_image_Attr, UI_item_image_fg_Attr, UI_item_image_bg_Attr,
    UI_item_help_text_Attr, UI_item_user_data_Attr, UI_item_foreground_colors_Attr,
    UI_item_background_colors_Attr, UI_unselected_image_Attr, UI_selected_image_Attr,
    UI_unselected_images_Attr, UI_selected_images_Attr, UI_symbol_names_Attr, UI_symbol_images_Attr,
    UI_token_start_Attr, UI_token_end_Attr, UI_orientation_Attr, UI_rows_Attr, UI_columns_Attr,
    UI_alignment_Attr, UI_wrap_Attr, UI_modal_overide_Attr, UI_user_data_Attr, UI_select_command_id_Attr,
    UI_cursor_Attr, UI_truncate_label_Attr, UI_last_entered_item_Attr, UI_bold_shadow_names_Attr,
    UI_keyboard_input_Attr, UI_select_cb_regardless_Attr, UI_foreground_color_Attr,
    UI_background_color_Attr, UI_button_alignment_Attr, UI_mapped_Attr, UI_resizeable_Attr,
    UI_trail_tag_list_Attr};
// clang-format on
static_assert(std::size(kApplAttrs) == 64);
const int kTrailActions[] = {UI_Select_Action,    UI_RButtonArm_Action,      UI_Trigger_Action,
                             UI_FocusIn_Action,   UI_FocusOut_Action,        UI_Drag_Action,
                             UI_DragEnter_Action, UI_DragOver_Action,        UI_DragLeave_Action,
                             UI_DragOverNothing_Action, UI_DragFinished_Action, UI_Drop_Action,
                             UI_DropOverNothing_Action};
// The item arrays that follow Names (Labels first, with its flag).
const int kItemArrays[] = {UI_labels_Attr,          UI_unselected_images_Attr, UI_selected_images_Attr,
                           UI_item_image_Attr,      UI_item_image_fg_Attr,     UI_item_image_bg_Attr,
                           UI_item_help_text_Attr,  UI_item_user_data_Attr,    UI_item_foreground_colors_Attr,
                           UI_item_background_colors_Attr};

// These wrappers accept only a result of exactly 1, so an error code from the kernel reads as
// false.
bool bound(DBHandle c, int action) { return _ui_krn_action_is_set(c, action) == 1; }
int part(const char* name) { return _ui_style_part_by_name(name); }
bool in_popup(DBHandle c) { return _ui_krn_in_popup(c) == 1; }
bool focus_follows_pointer(DBHandle c) { return _ui_krn_focus_follows_pointer(c) == 1; }

// Reads an array attribute as a count and a borrowed pointer that callers do not free. A missing
// attribute, a negative count and a null pointer all give 0, so a loop up to the result needs no
// further test. With 0 the pointer may be null.
template <typename T>
int array_of(DBHandle c, int id, const T** out) {
  void* p = nullptr;
  const int n = has(c, id) ? _ui_attr_retrieve(c, id, &p) : 0;
  *out = static_cast<const T*>(p);
  return n > 0 && p != nullptr ? n : 0;
}

// An index outside the array gives the fallback, so arrays shorter than Names are tolerated and -1
// can be passed to ask for the fallback.
int int_entry(DBHandle c, int id, int index, int fallback) {
  const int* v = nullptr;
  const int n = array_of(c, id, &v);
  return index >= 0 && index < n ? v[index] : fallback;
}

// Gives null for an index outside the array as well as for an entry that is null itself.
const char* text_entry(DBHandle c, int id, int index) {
  const char* const* v = nullptr;
  const int n = array_of(c, id, &v);
  return index >= 0 && index < n ? v[index] : nullptr;
}

// The stored list must be in ascending order, because this is a binary search. In {0, 2, 5} index
// 2 is found and index 3 is not; an empty list finds nothing.
bool listed(DBHandle c, int id, int index) {
  const int* v = nullptr;
  const int n = array_of(c, id, &v);
  return std::binary_search(v, v + n, index);
}

// The item's style part: radio buttons by selection, else the button kind.
int item_part(DBHandle c, bool selected) {
  // In a menu neither the button style nor the selection changes the part, so the test comes
  // before both.
  if (radio_in_menu(c)) return part("MenuButton");
  const int style = get(c, UI_button_style_Attr);
  // For a nonzero button style the part is the same whether or not the item is selected. The
  // selection shows through the state that radio_describe_item picks instead.
  if (style == 3) return part("ToolButton");
  if (style != 0) return part("ToggleButton");
  return part(selected ? "RadioButtonSet" : "RadioButtonUnset");
}

// Looks for the item's own image, then the group's, then a built-in one, and treats an empty
// string as not set. Index -1 skips the first step, which is how each_image asks for the group's
// indicators. The result is not null on any path.
const char* indicator(DBHandle c, int index, bool selected) {
  const char* own = text_entry(c, selected ? UI_selected_images_Attr : UI_unselected_images_Attr, index);
  if (own != nullptr && *own != 0) return own;
  const char* group = comp::text(c, selected ? UI_selected_image_Attr : UI_unselected_image_Attr);
  if (group != nullptr && *group != 0) return group;
  if (radio_in_menu(c) && in_popup(c)) return selected ? "UI Menu RadioGroup sel image" : "UI Menu RadioGroup unsel image";
  return selected ? "UI RadioGroup sel image" : "UI RadioGroup unsel image";
}

// A missing entry or a stored -1 means the item has no style of its own and takes the component's.
int item_style(DBHandle c, int index) {
  const int own = int_entry(c, kItemStyleIDs, index, -1);
  return own >= 0 ? own : get(c, UI_style_id_Attr);
}

// The line arrangement of n visible items: orientation and line length.
void arrangement(DBHandle c, int n, int* orientation, int* length) {
  // A menu stacks its items in one column whatever the orientation, rows and columns say.
  if (radio_in_menu(c)) {
    *orientation = 1;
    *length = n;
    return;
  }
  *orientation = get(c, UI_orientation_Attr);
  // The length counts items per line: rows for a vertical group, columns for a horizontal one. A
  // value outside 1 to n - 1 means a single line. With 5 items, 2 columns give length 2, while -1
  // or 5 give length 5. For n of 0 the length is 0, so callers must leave before dividing by it.
  const int l = get(c, *orientation == 1 ? UI_rows_Attr : UI_columns_Attr, -1);
  *length = l >= 1 && l <= n - 1 ? l : n;
}

// False in one case: a single horizontal row with button style 0. There the items keep their own
// widths and are set apart by gaps; in other arrangements they share the widest width.
bool uniform(DBHandle c, int orientation, int length, int n) {
  return !(orientation == 0 && length == n && get(c, UI_button_style_Attr) == 0);
}

// One side's gap between items: the group's offset, else its parent's.
int gap(DBHandle c, int id) {
  // A negative value means not set, so an explicit 0 on the group is kept and does not fall
  // through to the parent. Scaling comes last, on whichever value was found.
  int v = get(c, id, -1);
  if (v < 0) v = get(_ui_krn_get_parent(c), id, -1);
  return v < 0 ? 0 : _ui_scale(v);
}

// Turning the group off overrides the list of selectable items.
int item_sensitive(DBHandle c, int index) {
  if (get(c, UI_sensitive_Attr, 1) == 0) return 0;
  return radio_selectable(c, index) ? 1 : 0;
}

// The values must follow the field order of radio_look: selected, mixed, highlight, sensitive,
// focus, hover. The focus bits pass through for the focus item alone, so a caller may hand the
// same bits to every item.
radio_look current_look(DBHandle c, int index, int focus, int hover) {
  return {radio_selected(c) == index ? 1 : 0, get(c, UI_mixed_value_Attr), get(c, UI_highlight_Attr),
          item_sensitive(c, index), index == get(c, UI_focus_item_Attr) ? focus : 0, hover};
}

// ---- Life cycle ----------------------------------------------------------------------------------

const char* const kArrayChecked[] = {"Labels", "ItemImage", "_ItemImageFG", "_ItemImageBG", "ItemHelpText",
                                     "_ItemUserData", "UnselectedImages", "SelectedImages"};
// Matched by position with the names above, which appear in the error message. An entry added to
// one table needs its partner in the other.
const int kArrayCheckedIds[] = {UI_labels_Attr,      UI_item_image_Attr,      UI_item_image_fg_Attr,
                                UI_item_image_bg_Attr, UI_item_help_text_Attr, UI_item_user_data_Attr,
                                UI_unselected_images_Attr, UI_selected_images_Attr};

// Checks and completes the attributes before the group is set up. A mismatch in an item array ends
// it with -1 before anything has been changed.
int radio_init_instance(DBHandle c, DBHandle /*source*/) {
  const int n = radio_count(c);
  for (size_t i = 0; i < std::size(kArrayCheckedIds); ++i) {
    const int have = has(c, kArrayCheckedIds[i]) ? _ui_attr_count(c, kArrayCheckedIds[i]) : 0;
    // An absent or empty array is accepted as optional; one with entries must have one for each
    // name. With 3 names, 0 or 3 labels pass and 2 fail.
    if (have > 0 && have != n) {
      _ui_msg_error(UI_MSG_USER, "Number of: %s does not match number of Names for radio resource: %s",
                    kArrayChecked[i], path(c));
      return -1;
    }
  }
  // Image ids shorter than the images are filled with none.
  if (const int images = _ui_attr_count(c, UI_item_image_Attr); images > 0) {
    for (int id : {UI_item_image_fg_Attr, UI_item_image_bg_Attr}) {
      // A negative count is taken as empty, so the padding does not grow longer than the image
      // list.
      const int have = std::max(_ui_attr_count(c, id), 0);
      if (have < images) {
        // With 3 images and no foreground ids, three entries of -1 are inserted.
        // radio_describe_item uses the same -1 when an entry is missing.
        std::vector<int> pad(static_cast<size_t>(images - have), -1);
        _ui_attr_insert_array(c, id, pad.data(), static_cast<int>(pad.size()), -1);
      }
    }
  }
  // Menu and panel use different font classes and colours. Only particular values are exchanged,
  // so another colour set on the group stays. 36 is included because the other branch gives it to
  // groups with a button style.
  if (radio_in_menu(c)) {
    if (get(c, UI_font_class_Attr) == 0) put(c, UI_font_class_Attr, 1);
    if (const int fg = get(c, UI_foreground_color_Attr); fg == 21 || fg == 36) put(c, UI_foreground_color_Attr, 25);
    if (get(c, UI_background_color_Attr) == 20) put(c, UI_background_color_Attr, 24);
  } else {
    // The reverse exchange, for a group that carries menu values but is not in a menu.
    if (get(c, UI_font_class_Attr) == 1) put(c, UI_font_class_Attr, 0);
    if (get(c, UI_foreground_color_Attr) == 25) put(c, UI_foreground_color_Attr, 21);
    if (get(c, UI_background_color_Attr) == 24) put(c, UI_background_color_Attr, 255);
    // The foreground is read again because the lines above may just have turned 25 into 21. With a
    // button style, both therefore end as 36.
    if (const int fg = get(c, UI_foreground_color_Attr); get(c, UI_button_style_Attr) != 0 && (fg == 21 || fg == 25))
      put(c, UI_foreground_color_Attr, 36);
  }
  return 0;
}

// The order matters. The visible and selectable index lists must exist before a default selection
// is looked for, and the mnemonics come last because hidden items are left out of them.
int radio_setup(DBHandle /*parent*/, DBHandle c, const char* /*name*/) {
  uigc_comp_load_style(c);
  uigc_comp_reset_font(c);
  // The index forms of the visible and selectable names.
  const char* const* names = nullptr;
  const int visible = array_of(c, UI_visible_names_Attr, &names);
  int* indices = nullptr;
  const int count = _ui_genclass_indices_from_names(c, UI_names_Attr, visible, names, &indices);
  // A failed conversion is stored as an empty list, which radio_visible reads as every item being
  // visible.
  _ui_attr_modify(c, kVisibleItems, indices, std::max(count, 0));
  if (indices != nullptr) xar_free(&indices);
  _ui_names_to_selectable_items(c);
  // A group with names does not stay without a selection: a missing or unknown selected name is
  // replaced by the first item that is both visible and selectable. If there is none, item 0 is
  // taken.
  if (radio_selected(c) < 0 && radio_count(c) > 0) {
    int first = -1;
    for (int i : radio_visible_items(c)) {
      if (radio_selectable(c, i)) {
        first = i;
        break;
      }
    }
    const char* name = radio_name(c, first >= 0 ? first : 0);
    _ui_attr_modify(c, UI_selected_names_Attr, &name, 1);
  }
  radio_mnemonics(c, true);
  return 0;
}

// Null and empty names are skipped here and in unload, so each_image can pass array entries on
// unchecked.
void load(DBHandle c, const char* name) {
  if (name != nullptr && *name != 0) uigc_image_load(c, name, 0);
}
void unload(DBHandle c, const char* name) {
  if (name != nullptr && *name != 0) uigc_image_unload(c, name);
}

// The images a group of its ButtonStyle shows.
void each_image(DBHandle c, void (*f)(DBHandle, const char*)) {
  // radio_create passes load and radio_destroy passes unload. The images visited follow from the
  // attributes as they stand at the time of each call.
  const int style = get(c, UI_button_style_Attr);
  if (style == 0) {
    // The group's indicators, the built-in ones where none is named.
    f(c, indicator(c, -1, false));
    f(c, indicator(c, -1, true));
    // The item indicators are visited besides the group's, since indicator can choose either for
    // an item.
    for (int id : {UI_unselected_images_Attr, UI_selected_images_Attr}) {
      const char* const* v = nullptr;
      const int n = array_of(c, id, &v);
      for (int i = 0; i < n; ++i) f(c, v[i]);
    }
  } else if (style <= 3) {
    const char* const* v = nullptr;
    const int n = array_of(c, UI_item_image_Attr, &v);
    for (int i = 0; i < n; ++i) f(c, v[i]);
  }
}

// Holds the groups for which radio_create has run, so that radio_resize can tell whether it still
// has to run it. One set serves all groups. radio_unrealize removes the handle, so a group
// realized again goes through radio_create once more.
std::unordered_set<DBHandle>& created() {
  static std::unordered_set<DBHandle> set;
  return set;
}

int radio_create(DBHandle /*parent*/, DBHandle c, const char* /*name*/) {
  created().insert(c);
  for (int id : {UI_cursor_Attr, UI_drag_cursor_Attr, UI_illegal_drag_cursor_Attr}) {
    const char* name = comp::text(c, id);
    if (name != nullptr && *name != 0) uigc_image_load(c, name, 1);
  }
  const int style = get(c, UI_button_style_Attr);
  // The class default of 2 stands for undecided and is settled here by button style: 0 for styles
  // 2 and 3, otherwise 1. A value of 0 or 1 set on the group is kept.
  if (get(c, UI_keyboard_input_Attr) == 2) put(c, UI_keyboard_input_Attr, style == 2 || style == 3 ? 0 : 1);
  each_image(c, load);
  return 0;
}

// Also the place where the platform control comes into being: the first resize of an unrealized
// group creates it, and each resize then hands over the group's rectangle and the item rectangles
// together.
int radio_resize(DBHandle c) {
  const radio_ops* ops = radio_platform();
  if (ops == nullptr) return 0;
  if (!realized(c)) {
    // If radio_create has not run and no InstantiateNotify action is set, the create step and the
    // size groups are made up for here, before the platform control is built.
    if (created().count(c) == 0 && _ui_krn_action_is_set(c, UI_InstantiateNotify_Action) != 1) {
      if (radio_create(_ui_krn_get_parent(c), c, db_key_name(c)) != 0) return -1;
      _ui_krn_init_size_groups(c);
    }
    // Clearing the remembered looks makes the first drawing of each item a plain one, since there
    // is no earlier look to animate from.
    radio_reset_looks(c);
    if (ops->create(_ui_krn_get_parent(c), c, db_key_name(c)) != 0) return -1;
  }
  const int group[4] = {get(c, UI_x_Attr), get(c, UI_y_Attr), get(c, UI_width_Attr), get(c, UI_height_Attr)};
  // The item rectangles are laid out from the group's own corner, so the area starts at 0, 0 while
  // the group rectangle keeps its x and y.
  const int area[4] = {0, 0, group[2], group[3]};
  std::vector<radio_rect> items;
  // Layout fails when the stored item sizes are fewer than the names. Measuring fills them in, and
  // the second layout can then use them.
  if (radio_layout(c, area, &items) != 0) {
    dbg_err_crash("radio_resize", "Component not managed: (%s)", path(c));
    radio_measure(c);
    radio_layout(c, area, &items);
  }
  return ops->set_geometry(c, group, items);
}

// A group that was not realized skips the platform call but still loses its entry in the created
// set and its class parts.
int radio_unrealize(DBHandle c) {
  created().erase(c);
  if (const radio_ops* ops = radio_platform(); ops != nullptr && realized(c)) ops->destroy(c);
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

// Takes the group down in stages: the platform control goes before the images it may show, and the
// general destroy comes last because the steps above still read the group's attributes.
int radio_destroy(DBHandle c) {
  radio_unrealize(c);
  radio_mnemonics(c, false);
  each_image(c, unload);
  const char* const* v = nullptr;
  const int n = array_of(c, UI_symbol_images_Attr, &v);
  for (int i = 0; i < n; ++i) unload(c, v[i]);
  for (int id : {UI_cursor_Attr, UI_drag_cursor_Attr, UI_illegal_drag_cursor_Attr}) unload(c, comp::text(c, id));
  return _ui_genclass_destroy(c);
}

// Measures first, because radio_preferred only adds up stored item sizes. The minimum equals the
// preferred size. It is an output in spite of its const type, hence the cast, and may be null.
int radio_get_size(DBHandle c, int* size, const void* minimum_out) {
  radio_measure(c);
  radio_preferred(c, &size[0], &size[1]);
  if (auto* m = static_cast<int*>(const_cast<void*>(minimum_out)); m != nullptr) {
    m[0] = size[0];
    m[1] = size[1];
  }
  return 0;
}

int radio_set_focus(DBHandle c) {
  const radio_ops* ops = radio_platform();
  // A group without items has nothing to take the focus, so this counts as success, as does an
  // unrealized group.
  if (ops == nullptr || !realized(c) || radio_count(c) == 0) return 0;
  return ops->set_focus(c);
}

int radio_pre_callback(DBHandle c, int action) {
  if (action == UI_Select_Action) _ui_krn_revert_focus(c);
  return 0;
}

// Repeated presses of one mnemonic go round the items that share it.
int radio_mnemonic(DBHandle c, int key) {
  if (get(c, UI_sensitive_Attr, 1) == 0 || get(c, UI_visible_Attr, 1) == 0 || get(c, UI_user_input_Attr) != 0)
    return 0;
  const char16_t* const* labels = nullptr;
  // Labels and Names may differ in length; the shorter count keeps the index valid for both.
  const int n = std::min(array_of(c, UI_labels_Attr, &labels), radio_count(c));
  // Folds the letters a to z only; other characters must match exactly.
  const auto upper = [](int ch) { return ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch; };
  const auto matches = [&](int i) {
    char16_t ch = 0;
    return labels[i] != nullptr && _ui_mnemonic_index(labels[i], &ch) >= 0 && ch != 0 && upper(ch) == upper(key);
  };
  const int selected = radio_selected(c);
  // Starting behind the selected item is what makes repeated presses advance. With 4 items, a
  // mnemonic shared by 0, 2 and 3, and 2 selected, the search starts at 3 and finds it. The next
  // press starts at 4, which wraps to 0.
  const int start = selected >= 0 && selected < n && matches(selected) ? selected + 1 : 0;
  int found = -1;
  for (int k = 0; k < n && found < 0; ++k) {
    const int i = (start + k) % n;
    if (i == selected) continue;
    if (matches(i) && radio_visible(c, i) && radio_selectable(c, i)) found = i;
  }
  // Reached when no other item takes the key. Choosing the selected item again is worthwhile only
  // if the select callback is wanted regardless of a change.
  if (found < 0 && selected >= 0 && selected < n && matches(selected) && get(c, UI_select_cb_regardless_Attr) != 0)
    found = selected;
  if (found < 0) return 0;
  // In a menu the highlight moves to the item before the select action runs.
  if (radio_in_menu(c) && realized(c)) {
    put(c, UI_menu_selection_Attr, found);
    radio_modified_op(c, UI_select_command_Attr);
  }
  radio_action(c, kSelect, found);
  // Realized is asked again because the select action has run since the last test.
  if (realized(c)) radio_modified_op(c, UI_selected_names_Attr);
  return 0;
}

// The keyboard focus comes into the group with a key.
int radio_accelerator(DBHandle c, DBHandle /*target*/, int key) {
  if (_ui_krn_is_focusable(c) != 1) return -1;
  if (radio_in_menu(c) && get(c, UI_sensitive_Attr, 1) != 0 && get(c, UI_user_input_Attr) == 0) {
    // The key's id sits in bits 16 to 23, so 0x00050000 gives id 5. Ids 4, 6 and 9 with shift step
    // backward; 5, 7 and 9 without shift step forward.
    const int id = (key >> 16) & 0xFF;
    const bool shift = (key & UI_KEY_SHIFT) != 0;
    int item = -1;
    if (id == 4 || id == 6 || (id == 9 && shift)) {
      // Index -1 means there is no starting item: kPrevious then gives the last item that can be
      // stepped to and kNext the first. Both give -1 if there is none.
      item = radio_action(c, kPrevious, -1);
    } else if (id == 5 || id == 7 || id == 9) {
      item = radio_action(c, kNext, -1);
    }
    // radio_action does not set the focus item for a group in a menu, so it is stored here before
    // the focus is updated.
    if (item >= 0) put(c, UI_focus_item_Attr, item);
  }
  _ui_focus_update(c);
  return 0;
}

// New styles: each item's style is found again by its name.
int radio_refresh_colors(DBHandle c, int flags) {
  // Only a change with bit 2 of the flags set concerns the styles.
  if ((flags & 2) == 0) return 0;
  void* names = nullptr;
  const int n = _ui_attr_retrieve(c, kItemStyleNames, &names);
  if (n <= 0 || names == nullptr) return 0;
  // An item without a style name keeps -1, which makes item_style fall back to the component's
  // style. The new list has one id for each stored name, so positions still match the items.
  std::vector<int> ids(static_cast<size_t>(n), -1);
  for (int i = 0; i < n; ++i) {
    const char* name = static_cast<const char* const*>(names)[i];
    if (name != nullptr && *name != 0) ids[static_cast<size_t>(i)] = uigc_comp_load_named_style(c, name);
  }
  _ui_attr_modify(c, kItemStyleIDs, ids.data(), n);
  return 0;
}

bool remembered(DBHandle c, int index, radio_look* out);

// The items into a foreign context (snapshots, drag images): as last
// drawn when every shown item was drawn, else as they stand.
int radio_draw_foreground(DBHandle c, void* gc, const void* area) {
  auto* g = static_cast<ui_gc_t*>(gc);
  const auto* rect = static_cast<const int*>(area);
  const int color = get(c, UI_background_color_Attr);
  // With a background of 255 the area is not filled, and what is already in the context stays
  // behind the items.
  if (color != 255) {
    _ui_gr_set_foreground(g, color);
    _ui_gr_fill_rectangle(g, 0, rect[0], rect[1], rect[2], rect[3]);
  }
  std::vector<radio_rect> items;
  if (radio_layout(c, rect, &items) != 0) return 0;
  // It is all or nothing: one shown item without a remembered look makes every item use its
  // current look, so the picture does not mix two moments.
  bool all_drawn = true;
  for (int i : radio_visible_items(c)) {
    radio_look unused{};
    all_drawn = all_drawn && remembered(c, i, &unused);
  }
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    // Hidden items have an empty rectangle and are passed over here.
    if (items[i][2] <= 0 || items[i][3] <= 0) continue;
    radio_look look = current_look(c, i, 0, 0);
    if (all_drawn) remembered(c, i, &look);
    ui_caption_t cap{};
    const int flags = radio_describe_item(c, i, look, &cap);
    const int r[4] = {rect[0] + items[i][0], rect[1] + items[i][1], items[i][2], items[i][3]};
    std::copy(r, r + 4, cap.rect);
    _ui_caption_draw(g, &cap, flags);
  }
  return 0;
}

}  // namespace

// ---- The model ----------------------------------------------------------------------------------------

int radio_count(DBHandle c) {
  const char* const* v = nullptr;
  return array_of(c, UI_names_Attr, &v);
}

const char* radio_name(DBHandle c, int index) { return text_entry(c, UI_names_Attr, index); }

// The match is exact, including case, and the first of two equal names wins. Null gives -1, which
// lets radio_selected pass on a missing selection without testing it.
int radio_find(DBHandle c, const char* name) {
  if (name == nullptr) return -1;
  const char* const* v = nullptr;
  const int n = array_of(c, UI_names_Attr, &v);
  for (int i = 0; i < n; ++i) {
    if (v[i] != nullptr && std::strcmp(v[i], name) == 0) return i;
  }
  return -1;
}

// An empty list of visible items means that no item is hidden. The range test comes first, so an
// index outside Names is not taken as visible in that case.
bool radio_visible(DBHandle c, int index) {
  if (index < 0 || index >= radio_count(c)) return false;
  return _ui_attr_count(c, kVisibleItems) <= 0 || listed(c, kVisibleItems, index);
}

// Unlike radio_visible this does not test the range: without a list even -1 is selectable. A
// caller with an unchecked index must ask radio_visible too, as the select code does.
bool radio_selectable(DBHandle c, int index) {
  return _ui_attr_count(c, UI_selectable_items_Attr) <= 0 || listed(c, UI_selectable_items_Attr, index);
}

// The indices come out in ascending order, which the binary searches in radio_action depend on.
std::vector<int> radio_visible_items(DBHandle c) {
  std::vector<int> out;
  const int n = radio_count(c);
  for (int i = 0; i < n; ++i) {
    if (radio_visible(c, i)) out.push_back(i);
  }
  return out;
}

// The selection is stored as a name, so it is looked up again on each call. It is -1 when nothing
// is selected or the name is no longer among Names.
int radio_selected(DBHandle c) { return radio_find(c, text_entry(c, UI_selected_names_Attr, 0)); }

bool radio_in_menu(DBHandle c) { return _ui_krn_in_menu(c, nullptr) == 1; }

// Each item has a record of six integers, and -1 in the first one marks it as not yet drawn. Three
// items give 18 entries; a group without items still gets one record.
void radio_reset_looks(DBHandle c) {
  std::vector<int> none(static_cast<size_t>(6 * std::max(radio_count(c), 1)), -1);
  _ui_attr_modify(c, UI_style_states_Attr, none.data(), static_cast<int>(none.size()));
}

// Adding and removing both read the labels and visibility as they are at the call. To take back
// exactly what was added, the removal has to run before either of them changes.
void radio_mnemonics(DBHandle c, bool add) {
  if ((_ui_genclass_label_alignment(c) & 1) == 0) return;
  const char16_t* const* labels = nullptr;
  const int n = std::min(array_of(c, UI_labels_Attr, &labels), radio_count(c));
  for (int i = 0; i < n; ++i) {
    char16_t ch = 0;
    if (!radio_visible(c, i) || labels[i] == nullptr || _ui_mnemonic_index(labels[i], &ch) < 0 || ch == 0) continue;
    if (add) {
      _ui_krn_set_mnemonic(c, ch);
    } else {
      _ui_krn_remove_mnemonic(c, ch);
    }
  }
}

void radio_select_by_class(DBHandle c, const char* name) {
  _ui_krn_class_modify(c, UI_selected_names_Attr, 1, &name, 0);
}

// ---- Sizes and layout ---------------------------------------------------------------------------------

void radio_measure(DBHandle c) {
  const int n = radio_count(c);
  std::vector<int> widths(static_cast<size_t>(n), 0), heights(static_cast<size_t>(n), 0);
  int w = 0, h = 0;
  const std::vector<int> shown = radio_visible_items(c);
  for (int i : shown) {
    ui_caption_t cap{};
    // Each item is measured in the same look, sensitive and with nothing else set, so that
    // selection, focus or hover does not alter the group's size.
    const int flags = radio_describe_item(c, i, {0, 0, 0, 1, 0, 0}, &cap);
    _ui_caption_layout(&cap, flags);
    widths[static_cast<size_t>(i)] = cap.width;
    heights[static_cast<size_t>(i)] = cap.height;
    w = std::max(w, cap.width);
    h = std::max(h, cap.height);
  }
  // Menu items are made at least as large as the platform's menu metrics.
  if (radio_in_menu(c)) {
    int bar = 0, cw = 0, ch = 0;
    _ui_get_menu_metrics(&bar, &cw, &ch);
    w = std::max(w, cw);
    h = std::max(h, ch);
  }
  int orientation = 0, length = 0;
  const int visible = static_cast<int>(shown.size());
  arrangement(c, visible, &orientation, &length);
  const bool same = uniform(c, orientation, length, visible);
  for (int i : shown) {
    // In a single plain row the items keep their measured widths; the height is shared in every
    // arrangement.
    if (same) widths[static_cast<size_t>(i)] = w;
    heights[static_cast<size_t>(i)] = h;
  }
  _ui_attr_modify(c, kItemWidth, widths.data(), n);
  _ui_attr_modify(c, kItemHeight, heights.data(), n);
}

void radio_preferred(DBHandle c, int* width, int* height) {
  *width = *height = 0;
  const std::vector<int> shown = radio_visible_items(c);
  const int n = static_cast<int>(shown.size());
  // No item to show: no area, and no line to divide among.
  if (n == 0) return;
  int orientation = 0, length = 0;
  arrangement(c, n, &orientation, &length);
  // Rounds up so that a part-filled last line counts: 5 items at 2 per line give (5 + 2 - 1) / 2 =
  // 3 lines.
  const int lines = (n + length - 1) / length;
  int w = 0, h = 0, sum = 0;
  for (int i : shown) {
    const int iw = int_entry(c, kItemWidth, i, 0), ih = int_entry(c, kItemHeight, i, 0);
    w = std::max(w, iw);
    h = std::max(h, ih);
    sum += iw;
  }
  // With 5 items of 80 by 20 and 2 rows, there are 3 columns, so the result is 240 by 40. A plain
  // single row adds the widths and the gaps between them instead: 50, 60 and 70 with offsets 2 and
  // 3 give 180 + 2 * 5 = 190. An orientation other than 0 or 1 leaves 0 by 0.
  if (orientation == 1) {
    *width = lines * w;
    *height = length * h;
  } else if (orientation == 0 && uniform(c, orientation, length, n)) {
    *width = length * w;
    *height = lines * h;
  } else if (orientation == 0) {
    *width = sum + (n - 1) * (gap(c, UI_left_offset_Attr) + gap(c, UI_right_offset_Attr));
    *height = lines * h;
  }
}

// Returns 1 when the preferred size differs from the current one and 0 when at most the minimum
// changed.
int radio_update_size(DBHandle c) {
  radio_measure(c);
  int size[2] = {};
  radio_preferred(c, &size[0], &size[1]);
  if (size[0] == get(c, UI_width_Attr) && size[1] == get(c, UI_height_Attr)) {
    if (_ui_set_min_size(c, size[0], size[1]) == 1) _ui_krn_child_min_resized(c);
    return 0;
  }
  // Kept from before the size is set, so that the test further down can tell whether this call
  // altered it.
  const int before[2] = {get(c, UI_width_Attr), get(c, UI_height_Attr)};
  _ui_set_component_size(c, size[0], size[1]);
  _ui_set_min_size(c, size[0], size[1]);
  put(c, UI_init_width_Attr, size[0]);
  put(c, UI_init_height_Attr, size[1]);
  put(c, UI_min_width_Attr, size[0]);
  put(c, UI_min_height_Attr, size[1]);
  _ui_krn_child_changed(c);
  // A parent that kept the size still lays the items out again.
  if (realized(c) && get(c, UI_width_Attr) == size[0] && get(c, UI_height_Attr) == size[1] &&
      (before[0] != size[0] || before[1] != size[1])) {
    // The width is spoiled on purpose: it already equals the new size, and the resize should
    // arrive as a change.
    put(c, UI_width_Attr, -1);
    _ui_krn_child_resize(c, size);
  }
  return 1;
}

// Fills one rectangle for each name, indexed by item and not by place on screen. Hidden items keep
// an empty one, so callers must test width and height. Returns -1, with all rectangles empty, if
// radio_measure has not stored sizes for all the names.
int radio_layout(DBHandle c, const int* area, std::vector<radio_rect>* out) {
  const int count = radio_count(c);
  out->assign(static_cast<size_t>(count), radio_rect{0, 0, 0, 0});
  if (count == 0) return 0;
  const int* widths = nullptr;
  const int* heights = nullptr;
  if (array_of(c, kItemWidth, &widths) < count || array_of(c, kItemHeight, &heights) < count) return -1;
  const std::vector<int> shown = radio_visible_items(c);
  const int n = static_cast<int>(shown.size());
  if (n == 0) return 0;
  const bool menu = radio_in_menu(c);
  int orientation = 0, length = 0;
  arrangement(c, n, &orientation, &length);
  const int lines = (n + length - 1) / length;
  const int first = shown.front();
  // In a menu an item spans the whole area, and its measured width is not used.
  const int w0 = menu ? area[2] : widths[first], h0 = heights[first];
  // A direction is stretched only when both of its sides are attached. With one side loose, the
  // item keeps its measured size within its cell.
  const bool stretch_x = get(c, UI_attach_left_Attr) != 0 && get(c, UI_attach_right_Attr) != 0;
  const bool stretch_y = get(c, UI_attach_top_Attr) != 0 && get(c, UI_attach_bottom_Attr) != 0;
  const auto measured_w = [&](int i) { return menu ? area[2] : widths[i]; };
  if (orientation == 0) {
    int extra = 0, rem = 0, gaps = 0;
    if (length > 1) {
      int used = length * w0;
      // The case where uniform is false: widths may differ here, so they are added one by one
      // along with the gaps.
      if (!(length < n || get(c, UI_button_style_Attr) != 0)) {
        gaps = gap(c, UI_left_offset_Attr) + gap(c, UI_right_offset_Attr);
        used = (n - 1) * gaps;
        for (int i : shown) used += widths[i];
      }
      // Spare width is shared out, and the first rem columns take one pixel more. Three items of
      // 60 in 200 leave 20, so extra is 6 and rem is 2: the widths become 67, 67 and 66, which
      // fill the 200 exactly.
      extra = (area[2] - used) / length;
      rem = (area[2] - used) % length;
    }
    int row_h = area[3], taller = 0;
    if (lines > 1) {
      // Rows share spare height the same way. Three rows of 20 in 70 give a row height of 20 + 10
      // / 3 = 23 with 1 left over, so the rows are 24, 23 and 23.
      row_h = h0 + (area[3] - lines * h0) / lines;
      taller = area[3] - lines * row_h;
    }
    int y = 0;
    for (int line = 0, k = 0; line < lines; ++line) {
      const int this_row = row_h + (line < taller ? 1 : 0);
      int x = 0;
      // k counts shown items across all rows, so the last row may end early.
      for (int col = 0; col < length && k < n; ++col, ++k) {
        const int i = shown[static_cast<size_t>(k)];
        const int more = extra + (col < rem ? 1 : 0);
        (*out)[static_cast<size_t>(i)] = {area[0] + x, area[1] + y, stretch_x ? measured_w(i) + more : measured_w(i),
                                          stretch_y ? this_row : heights[i]};
        // The position advances by the full cell even if the item itself is not stretched, so the
        // columns start at the same places either way.
        x += measured_w(i) + more + gaps;
      }
      y += this_row;
    }
    return 0;
  }
  // Any other orientation leaves the rectangles empty and still counts as laid out.
  if (orientation != 1) return 0;
  // The vertical form exchanges the roles: length is now the number of items in a column and lines
  // the number of columns. Leftover pixels again go to the first items and columns: 3 items of 30
  // in a height of 100 become 34, 33 and 33.
  int item_h = h0, taller = 0;
  if (length > 1) {
    item_h = h0 + (area[3] - length * h0) / length;
    taller = area[3] - length * item_h;
  }
  int col_w = area[2], wider = 0;
  if (lines > 1) {
    col_w = w0 + (area[2] - lines * w0) / lines;
    wider = area[2] - lines * col_w;
  }
  int x = 0;
  for (int line = 0, k = 0; line < lines; ++line) {
    const int this_col = col_w + (line < wider ? 1 : 0);
    int y = 0;
    for (int pos = 0; pos < length && k < n; ++pos, ++k) {
      const int i = shown[static_cast<size_t>(k)];
      const int this_h = item_h + (pos < taller ? 1 : 0);
      (*out)[static_cast<size_t>(i)] = {area[0] + x, area[1] + y, stretch_x ? this_col : measured_w(i),
                                        stretch_y ? this_h : heights[i]};
      y += this_h;
    }
    x += this_col;
  }
  return 0;
}

// Finds the item under a point given relative to the group. Without fallback a miss gives -1. With
// it, a point left of or above the group gives the first shown item, and one past the right or
// bottom edge the last.
int radio_item_at(DBHandle c, int x, int y, bool fallback) {
  const int n = radio_count(c);
  if (n == 0) return fallback ? 0 : -1;
  const std::vector<int> shown = radio_visible_items(c);
  const int first = shown.empty() ? 0 : shown.front(), last = shown.empty() ? 0 : shown.back();
  if (x < 0 || y < 0) return fallback ? first : -1;
  const int w = get(c, UI_width_Attr), h = get(c, UI_height_Attr);
  if (x >= w || y >= h) return fallback ? last : -1;
  const int area[4] = {0, 0, w, h};
  std::vector<radio_rect> rects;
  if (radio_layout(c, area, &rects) != 0) return fallback ? first : -1;
  for (int i = 0; i < n; ++i) {
    const radio_rect& r = rects[static_cast<size_t>(i)];
    // The right and bottom edges are excluded, so a point on the border of two touching items
    // belongs to one of them. Empty rectangles, those of hidden items, cannot be hit.
    if (r[2] > 0 && r[3] > 0 && x >= r[0] && x < r[0] + r[2] && y >= r[1] && y < r[1] + r[3]) return i;
  }
  return fallback ? n - 1 : -1;
}

void radio_show_help(DBHandle c, int index) {
  const char16_t* const* texts = nullptr;
  const int n = array_of(c, UI_item_help_text_Attr, &texts);
  // Without item help texts the group's own help text is left alone.
  if (n == 0) return;
  // An index outside the texts, such as -1, or a null entry clears the help text.
  const char16_t* text = index >= 0 && index < n ? texts[index] : nullptr;
  if (text == nullptr) text = u"";
  const char16_t* now = comp::wtext(c, UI_help_text_Attr);
  // Unchanged text is not written again, so repeated events on one item cause no further attribute
  // change.
  if (now != nullptr && std::u16string_view(now) == std::u16string_view(text)) return;
  _ui_attr_modify(c, UI_help_text_Attr, text, 0);
}

// ---- Look and drawing ---------------------------------------------------------------------------------

int radio_describe_item(DBHandle c, int index, const radio_look& look, ui_caption_t* cap) {
  // The caption starts with the group's values, and the item's own are laid over them. Measuring,
  // drawing and comparing looks all go through here, so a change affects sizes as well as the
  // picture. The result is the set of flags that must accompany the caption.
  comp::fill_caption(c, cap);
  const char16_t* const* labels = nullptr;
  const int labelled = array_of(c, UI_labels_Attr, &labels);
  cap->label = index < labelled ? labels[index] : nullptr;
  cap->image = nullptr;
  cap->image_fg = cap->image_bg = -1;
  const int fg = int_entry(c, UI_item_foreground_colors_Attr, index, -1);
  if (fg != -1) cap->foreground = fg;
  cap->background = int_entry(c, UI_item_background_colors_Attr, index, -1);
  DBHandle menu = DB_HANDLE_ERROR;
  const bool menu_item = _ui_krn_in_menu(c, &menu) == 1;
  const int style = get(c, UI_button_style_Attr);
  // While the group is in its mixed state, no item is shown as selected.
  const bool selected = look.selected != 0 && look.mixed == 0;
  int flags = 0;
  // Outside menus, groups with a button style show the item's image and need no indicator.
  // Everything else shows an indicator that depends on the selection.
  if (style != 0 && !menu_item) {
    cap->image = text_entry(c, UI_item_image_Attr, index);
    cap->image_fg = int_entry(c, UI_item_image_fg_Attr, index, -1);
    cap->image_bg = int_entry(c, UI_item_image_bg_Attr, index, -1);
    flags |= 1 | 0x1000;
  } else {
    cap->image = indicator(c, index, selected);
  }
  cap->style = item_style(c, index);
  const int p = item_part(c, selected);
  cap->part = p;
  _ui_style_get_margins(cap->style, p, cap->margins);
  // Each pair of margins is evened out to its smaller value: 6 and 2 both become 2.
  if (style == 2) {
    cap->margins[0] = cap->margins[1] = std::min(cap->margins[0], cap->margins[1]);
    cap->margins[2] = cap->margins[3] = std::min(cap->margins[2], cap->margins[3]);
  }
  int highlight = look.highlight;
  if (menu_item) {
    flags |= 1 | 8;
    void* pos = nullptr;
    const int n = has(menu, UI_menu_pos_Attr) ? _ui_attr_retrieve(menu, UI_menu_pos_Attr, &pos) : 0;
    const auto* mp = static_cast<const int*>(pos);
    for (int i = 0; i < std::min(n, 3); ++i) cap->menu_pos[i] = mp[i];
    // The fourth position is taken over only if Wrap is set; the fifth does not depend on it.
    if (n > 3 && get(c, UI_wrap_Attr) != 0) cap->menu_pos[3] = mp[3];
    if (n > 4) cap->menu_pos[4] = mp[4];
    // The group's highlight narrows to the item that is the menu selection, so the others in the
    // menu do not light up.
    highlight = highlight != 0 && get(c, UI_menu_selection_Attr) == index ? 1 : 0;
  }
  int focus = look.focus;
  const bool focused = (focus & 2) != 0;
  // A highlight counts at once. A pointer over the item counts too, except that where focus
  // follows the pointer the item must also have the focus.
  const bool hovered = highlight != 0 || (look.hover != 0 && (focused || !focus_follows_pointer(c)));
  int state = kNormal;
  if (menu_item) {
    if (highlight != 0 && (focused || in_popup(c) || !focus_follows_pointer(c))) {
      // A highlighted item that is not sensitive gets a state of its own, so that it can be told
      // from both a hot item and a plain disabled one.
      state = look.sensitive != 0 ? kHot : kSelected;
    } else if (look.sensitive != 0) {
      state = focused ? kHot : kNormal;
    } else {
      state = kDisabled;
    }
    // Focus has already been expressed through the state, so its bit is removed before the caption
    // flags are made from it.
    focus &= ~2;
  } else if (style == 0) {
    if (look.sensitive == 0) {
      state = kDisabled;
    } else if (look.hover == 3) {
      state = kPressed;
    } else if (hovered) {
      state = kHot;
    } else if (focused) {
      state = _ui_comp_draw_state(c, cap->style, p);
    }
  } else {
    // Pressed goes before hovered and hovered before focused. A selected item has its own state at
    // most steps: kReadOnly at rest and kSelected when hovered or focused. Only the tool part also
    // distinguishes selected from unselected when disabled.
    const bool tool = p == part("ToolButton");
    if (look.sensitive == 0) {
      state = tool && selected ? kCheckedDisabled : kDisabled;
    } else if (look.hover == 3) {
      state = kPressed;
    } else if (hovered) {
      state = selected ? kSelected : kHot;
    } else if (!focused) {
      state = selected ? kReadOnly : kNormal;
    } else {
      state = selected ? kSelected : _ui_comp_draw_state(c, cap->style, p);
    }
    if (tool) focus &= ~2;
  }
  cap->state = state;
  if (get(c, UI_truncate_label_Attr, 1) == 0) flags |= 0x20;
  const char* name = radio_name(c, index);
  // Bold goes to every item while the group is the source of a drag, and otherwise to the items
  // listed by name.
  bool bold = uigc_dnd_source() == c;
  const char* const* shadows = nullptr;
  const int shadowed = array_of(c, UI_bold_shadow_names_Attr, &shadows);
  for (int i = 0; i < shadowed && !bold && name != nullptr; ++i) {
    bold = shadows[i] != nullptr && std::strcmp(shadows[i], name) == 0;
  }
  if (bold) flags |= 0x40;
  return flags | comp::caption_state_flags(c, focus);
}

namespace {

bool remembered(DBHandle c, int index, radio_look* out) {
  const int* v = nullptr;
  const int n = array_of(c, UI_style_states_Attr, &v);
  // Item 2 occupies entries 12 to 17. A record beyond the array, or one starting with -1, has not
  // been drawn; selected is 0 or 1 in a real look, so -1 cannot be confused with it.
  if (6 * index + 5 >= n || v[6 * index] == -1) return false;
  const int* s = v + 6 * index;
  *out = {s[0], s[1], s[2], s[3], s[4], s[5]};
  return true;
}

void remember(DBHandle c, int index, const radio_look& look) {
  const int* v = nullptr;
  const int n = array_of(c, UI_style_states_Attr, &v);
  // The whole array is copied, changed and written back, because the attribute is replaced as one
  // value. Missing records are added as -1, so items not yet drawn still read that way.
  std::vector<int> all(v, v + n);
  if (static_cast<int>(all.size()) < 6 * radio_count(c)) all.resize(static_cast<size_t>(6 * radio_count(c)), -1);
  if (6 * index + 5 >= static_cast<int>(all.size())) return;
  const int values[6] = {look.selected, look.mixed, look.highlight, look.sensitive, look.focus, look.hover};
  std::copy(values, values + 6, all.begin() + 6 * index);
  _ui_attr_modify(c, UI_style_states_Attr, all.data(), static_cast<int>(all.size()));
}

bool same(const radio_look& a, const radio_look& b) {
  return a.selected == b.selected && a.mixed == b.mixed && a.highlight == b.highlight && a.sensitive == b.sensitive &&
         a.focus == b.focus && a.hover == b.hover;
}

// One item's look into gc over rect: its own background colour, else its
// parent's background at the item's place, then the caption.
void draw_item_look(DBHandle c, int index, const radio_look& look, ui_gc_t* gc, const int* rect, const int* origin) {
  ui_caption_t cap{};
  const int flags = radio_describe_item(c, index, look, &cap);
  std::copy(rect, rect + 4, cap.rect);
  const int own = int_entry(c, UI_item_background_colors_Attr, index, -1);
  // A colour of 255 counts as no colour of its own and goes on to the next test.
  if (own != -1 && own != 255) {
    _ui_gr_set_foreground(gc, own);
    _ui_gr_fill_rectangle(gc, 0, rect[0], rect[1], rect[2], rect[3]);
  } else if (!((flags & 1) != 0 && _ui_style_part_flag(cap.style, cap.part, cap.state) != 0 &&
               _ui_style_defines_part(cap.style, cap.part, cap.state) != 0)) {
    // The parent's background is left out only for a caption with flag 1 whose style part is
    // defined and flagged for this state. rect is the target in gc, while origin is the item's
    // place in the group; the two may differ.
    _ui_krn_parent_draw_background(c, rect, nullptr, origin, gc);
  }
  _ui_caption_draw(gc, &cap, flags);
}

}  // namespace

// Draws one item and records the look it was given. If the recorded look differs from the new one
// and the style names a duration for the change, the item is animated from one to the other.
void radio_draw_item(DBHandle c, int index, void* window, ui_gc_t* gc, const int* rect, int focus, int hover) {
  const radio_look now = current_look(c, index, focus, hover);
  std::vector<radio_rect> items;
  const int area[4] = {0, 0, get(c, UI_width_Attr), get(c, UI_height_Attr)};
  radio_layout(c, area, &items);
  int origin[2] = {rect[0], rect[1]};
  if (index < static_cast<int>(items.size())) {
    origin[0] = items[static_cast<size_t>(index)][0];
    origin[1] = items[static_cast<size_t>(index)][1];
  }
  radio_look before{};
  int duration = 0;
  // The old look must be fetched before remember overwrites it at the end. An item without one
  // gets no transition.
  if (remembered(c, index, &before) && !same(before, now)) {
    ui_caption_t a{}, b{};
    radio_describe_item(c, index, before, &a);
    radio_describe_item(c, index, now, &b);
    duration = _ui_style_transition_duration(b.style, a.part, a.state, b.part, b.state);
  }
  bool drawn = false;
  ui_rect_t bounds{rect[0], rect[1], rect[2], rect[3]};
  if (duration > 0) {
    ui_gc_t* old_picture = nullptr;
    ui_gc_t* new_picture = nullptr;
    // On success both pictures have to be drawn before the animation is ended. If it cannot begin,
    // drawn stays false and the plain way below takes over.
    if (_ui_gr_begin_animation(gc, &bounds, nullptr, duration, &old_picture, &new_picture) == 0) {
      draw_item_look(c, index, before, old_picture, rect, origin);
      draw_item_look(c, index, now, new_picture, rect, origin);
      _ui_gr_end_animation(&old_picture, &new_picture);
      drawn = true;
    }
  }
  if (!drawn) {
    ui_gc_t buffered{};
    // With a window the item is put together in a buffered context and appears in one step.
    // Without one it is drawn straight into gc.
    if (window != nullptr && _ui_gr_open_buffered_gc(static_cast<HWND>(window), gc, &buffered) == 0) {
      draw_item_look(c, index, now, &buffered, rect, origin);
      _ui_gr_close_gc(&buffered);
    } else if (window == nullptr) {
      draw_item_look(c, index, now, gc, rect, origin);
    }
  }
  remember(c, index, now);
  _ui_krn_child_notify(c, nullptr);
}

// ---- Item events --------------------------------------------------------------------------------------

int radio_action(DBHandle c, int code, int index) {
  const int n = radio_count(c);
  switch (code) {
    case kSelect: {
      radio_show_help(c, index);
      // The help text changes even if the selection is refused; a refused selection gives the
      // index back unchanged.
      if (get(c, UI_sensitive_Attr, 1) == 0 || get(c, UI_user_input_Attr) == 3) return index;
      int item = index;
      // An index outside the items stands for the first item that is visible and selectable.
      if (item < 0 || item >= n) {
        item = -1;
        for (int i : radio_visible_items(c)) {
          if (radio_selectable(c, i)) {
            item = i;
            break;
          }
        }
      }
      if (item < 0 || !radio_visible(c, item) || !radio_selectable(c, item)) return index;
      const bool mixed = get(c, UI_mixed_value_Attr) != 0;
      // Selecting an item ends the mixed state. This is done first so that the new selection is
      // not drawn as mixed.
      if (mixed) {
        put(c, UI_mixed_value_Attr, 0);
        radio_modified_op(c, UI_mixed_value_Attr);
      }
      // Read before the selection is overwritten, and returned so that the caller knows which item
      // lost it.
      const int previous = radio_selected(c);
      put(c, UI_focus_item_Attr, item);
      // Choosing the selected item again runs the action only after a mixed state or when
      // callbacks are wanted regardless. The new name is stored first, so the action already finds
      // the new selection.
      if (mixed || get(c, UI_select_cb_regardless_Attr) != 0 || item != previous) {
        const char* name = radio_name(c, item);
        _ui_attr_modify(c, UI_selected_names_Attr, &name, 1);
        _ui_krn_do_action(c, UI_Select_Action);
      }
      return previous;
    }
    case kLeftPress:
      put(c, UI_drag_item_index_Attr, index);
      radio_show_help(c, index);
      return index;
    case kRightPress: put(c, UI_last_entered_item_id_Attr, index); return index;
    case kFocusIn:
    case kFocusOut: {
      if (code == kFocusIn) {
        _ui_focus_in(c);
        // -1 means there is no item to show the focus on, because the group takes no keyboard
        // input.
        if (_ui_krn_accepts_keyboard_input(c) != 1) return -1;
      } else {
        _ui_focus_out(c);
      }
      const int item = get(c, UI_focus_item_Attr);
      const int flags = get(_ui_krn_get_device(c), UI_display_flags_Attr);
      if ((flags & 0xC) != 0 || in_popup(c)) return item;
      const int state = item == radio_selected(c) ? kSelected : kFocused;
      // The item is returned only if its style defines the part in the selected or focused state;
      // otherwise -1 says there is no focus look. In a popup, or with the display flags tested
      // above, it is returned without that check.
      return _ui_style_defines_part(item_style(c, item), item_part(c, item == radio_selected(c)), state) != 0 ? item
                                                                                                               : -1;
    }
    case kEnter:
    case kLeave: {
      if (bound(c, UI_Trigger_Action)) {
        // Stored before the action runs, so a trigger callback can read which item was entered, or
        // -1 on leaving.
        put(c, UI_last_entered_item_id_Attr, code == kEnter ? index : -1);
        _ui_krn_do_action(c, UI_Trigger_Action);
      }
      radio_show_help(c, index);
      if (radio_in_menu(c)) return 1;
      // The result says whether hovering has a look of its own: 1 in a menu or where the style
      // defines the hot state, else 0.
      return _ui_style_defines_part(item_style(c, index), item_part(c, index == radio_selected(c)), kHot) != 0 ? 1 : 0;
    }
    case kPrevious:
    case kNext: {
      if (get(c, UI_sensitive_Attr, 1) == 0 || get(c, UI_user_input_Attr) != 0) return index;
      uit()._ui_help_event(c, 4);
      // Holds just the items that can be stepped to, in ascending order. The searches below work
      // with positions in this list, not with item indices.
      std::vector<int> order;
      for (int i : radio_visible_items(c)) {
        if (radio_selectable(c, i)) order.push_back(i);
      }
      if (order.empty()) return index;
      const int m = static_cast<int>(order.size());
      const bool menu = radio_in_menu(c);
      // Stays -1 if the starting item is hidden or not selectable, which the branches below treat
      // separately.
      int at = -1;
      for (int k = 0; k < m; ++k) {
        if (order[static_cast<size_t>(k)] == index) at = k;
      }
      int next = 0;
      if (code == kNext) {
        if (index < 0) {
          next = 0;
        } else if (at < 0) {
          // From an item outside the list, the step goes to its nearest neighbour. With {1, 3, 5}
          // and index 2, upper_bound gives position 1, which is item 3. Past the end a panel wraps
          // to the first item.
          next = static_cast<int>(std::upper_bound(order.begin(), order.end(), index) - order.begin());
          if (next >= m) next = menu ? -1 : 0;
        } else {
          next = at + 1 < m ? at + 1 : (menu ? -1 : 0);
        }
      } else {
        if (index < 0) {
          next = m - 1;
        } else if (at < 0) {
          // One position before the first entry not below the index: for 2 in {1, 3, 5} that is
          // position 0, item 1. Before the start a panel wraps to the last item.
          next = static_cast<int>(std::lower_bound(order.begin(), order.end(), index) - order.begin()) - 1;
          if (next < 0) next = menu ? -1 : m - 1;
        } else {
          next = at > 0 ? at - 1 : (menu ? -1 : m - 1);
        }
      }
      if (next < 0) return index;  // a menu's ends stop the step
      const int item = order[static_cast<size_t>(next)];
      // In a menu the focus item is left to the caller; radio_accelerator stores it itself.
      if (!menu) put(c, UI_focus_item_Attr, item);
      return item;
    }
    default: return -1;
  }
}

// Registers the class and fills in its method tables. Each failed registration of attributes ends
// it with -1 before the method tables are touched.
int _ui_radio_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b, ui_instance_methods* m) {
  static const char* const fn = "_ui_radio_get_methods";
  // The private attributes are registered first, since the defaults added next refer to them.
  if (_ui_krn_register_component_attr(class_key, kPrivate) != 0) return -1;
  if (comp::add_class_records(class_key, fn, kDefaults, kApplAttrs, static_cast<int>(std::size(kApplAttrs))) != 0)
    return -1;
  for (int id : kItemArrays) _ui_krn_add_attr_dependency(class_key, UI_names_Attr, id, id == UI_labels_Attr ? 1 : 0);
  radio_register_operations(class_key);
  _ui_krn_add_trail_actions(class_key, kTrailActions, static_cast<int>(std::size(kTrailActions)));
  // The inherited methods must be saved before the assignments below replace them, or the saved
  // pointers would lead back to this class's own methods.
  g_radio_super_do_operation = m->do_operation;
  g_radio_super_write_trail = m->write_trail_data;
  g_radio_super_read_trail = m->read_trail_data;
  a->init_component = radio_init_instance;
  // The names cross over here: radio_init_instance fills init_component, and init_instance is
  // radio_setup.
  b->init_instance = radio_setup;
  b->create_instance = radio_create;
  m->modify = radio_modify;
  m->inquire = radio_inquire;
  m->do_operation = radio_do_operation;
  m->pre_callback = radio_pre_callback;
  m->destroy = radio_destroy;
  m->resize = radio_resize;
  m->set_focus = radio_set_focus;
  m->mnemonic = radio_mnemonic;
  m->call_accelerator = radio_accelerator;
  m->get_size = radio_get_size;
  m->unrealize = radio_unrealize;
  // The signature differs from ui_method, so the pointer is stored through a cast and must be
  // converted back to its real type before it is called. The same holds for the other two methods
  // cast this way.
  m->write_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(radio_write_trail));
  m->read_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(radio_read_trail));
  m->draw_foreground = radio_draw_foreground;
  m->refresh_colors = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(radio_refresh_colors));
  return 0;
}
