// The RadioGroup's rules: what a modify of its attributes checks, prepares
// and settles, its inquiries, the per-item inquire and modify by name or
// index, its other operations and its trail data.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "coreservices/buildinfo.h"
#include "pushbutton_internal.h"
#include "radiogroup_internal.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/selectable_items.h"
#include "rtlcore/xar.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attr_steps.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/fonts.h"
#include "uiplatform/graphics.h"
#include "uiplatform/replay_wait.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/genclass_upcalls.h"
#include "uiresources/trail.h"
#include "uicomponents/view_rows.h"

using comp::get;
using comp::has;
using comp::path;
using comp::put;
using namespace rg;

// These hold the superclass's functions and start out null, so the call sites test them first.
// Without a superclass function, radio_super and the two trail functions return -1, and the
// pointer move in replay is skipped.
int (*g_radio_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;
ui_method g_radio_super_write_trail = nullptr;
ui_method g_radio_super_read_trail = nullptr;

namespace {

using comp::managed;
using comp::realized;

const char* name_of(DBHandle c, int id) { return _ui_krn_attr_name(c, id); }

// A group in a menu counts as resizeable even with its own attribute off. update_size then follows
// its items, and radio_check_names lets its names change while it is managed.
bool resizeable(DBHandle c) { return get(c, UI_resizeable_Attr) != 0 || radio_in_menu(c); }

// The size of a managed, resizeable group follows its items; a size that
// stayed still lays the items out again.
void update_size(DBHandle c, bool relayout) {
  // Does nothing until the group is managed. With relayout set, a realized group is laid out again
  // even when its outer size stayed the same, for instance when two labels trade places and the
  // total width is unchanged. Look changes such as fonts pass false and rely on the size
  // comparison alone.
  if (!managed(c) || !resizeable(c)) return;
  if (radio_update_size(c) == 0 && relayout && realized(c)) {
    // The real size is read before the stored width is overwritten with -1. The resize is then
    // asked for a width that differs from the stored one, so a group of 120 by 60 goes from -1
    // back to 120 and its items are placed anew. Swapping these steps would pass -1 on as the
    // width.
    const int size[2] = {get(c, UI_width_Attr), get(c, UI_height_Attr)};
    put(c, UI_width_Attr, -1);
    _ui_krn_child_resize(c, size);
  }
}

// A missing attribute, a null array and a count of zero or less give an empty vector. The vector
// holds copies of the pointers, not of the strings, so set_text_entry and rename copy the text
// itself before they store the same attribute again.
std::vector<const char*> texts(DBHandle c, int id) {
  void* p = nullptr;
  const int n = has(c, id) ? _ui_attr_retrieve(c, id, &p) : 0;
  const auto* v = static_cast<const char* const*>(p);
  return n > 0 && v != nullptr ? std::vector<const char*>(v, v + n) : std::vector<const char*>{};
}

// Works like texts, but the values themselves are copied, so a caller may edit the vector and
// store it back without touching the attribute's own array meanwhile.
std::vector<int> ints(DBHandle c, int id) {
  void* p = nullptr;
  const int n = has(c, id) ? _ui_attr_retrieve(c, id, &p) : 0;
  const auto* v = static_cast<const int*>(p);
  return n > 0 && v != nullptr ? std::vector<int>(v, v + n) : std::vector<int>{};
}

// ---- Validation -----------------------------------------------------------------------------------------

int check_item_array(DBHandle c, int id, int count) {
  // A per-item array has one entry for each name, or none at all to clear it. With 4 names a count
  // of 4 passes, 3 is refused, and 0 passes for images or colours. Labels get no such exception: 0
  // labels pass only when there are 0 names. Names therefore have to be set before the arrays that
  // run alongside them.
  if (count == radio_count(c) || (count == 0 && id != UI_labels_Attr)) return 0;
  _ui_msg_error(UI_MSG_APPLICATION, "Number of: %s, does not match number of: %s, modifying RadioGroup: %s",
                name_of(c, id), name_of(c, UI_names_Attr), path(c));
  return -1;
}

// Used both as the check on a modify of the selected names and by replay before it plays a
// recorded selection. The tests run from the general to the particular, and the later ones need
// the index found by radio_find. An accepted selection is exactly one name that exists, is visible
// and is selectable.
int check_selection(DBHandle c, const void* value, int count) {
  if (count != 1) {
    _ui_msg_error(UI_MSG_APPLICATION, "Attempt to select %d button(s) in RadioGroup: %s (single select only)", count,
                  path(c));
    return -1;
  }
  const auto* names = static_cast<const char* const*>(value);
  const char* name = names != nullptr ? names[0] : nullptr;
  if (name == nullptr || *name == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "No name found, modifying selection for RadioGroup: %s", path(c));
    return -1;
  }
  if (radio_count(c) == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Attempt to select %s in empty RadioGroup: %s", name, path(c));
    return -1;
  }
  const int index = radio_find(c, name);
  if (index < 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Attempt to select non-existent entry: %s, in RadioGroup: %s", name, path(c));
    return -1;
  }
  if (!radio_visible(c, index)) {
    _ui_msg_error(UI_MSG_APPLICATION, "Attempt to select invisible entry: %s, in RadioGroup: %s", name, path(c));
    return -1;
  }
  if (!radio_selectable(c, index)) {
    _ui_msg_error(UI_MSG_APPLICATION, "Attempt to select non-selectable entry: %s, in RadioGroup: %s", name,
                  path(c));
    return -1;
  }
  // The check has a side effect: a valid selection ends the mixed state. It happens here so that
  // radio_after_selected_names, which puts the focus on item 0 while the group is mixed, finds the
  // flag cleared and uses the newly selected item instead.
  put(c, UI_mixed_value_Attr, 0);
  return 0;
}

int check_name_set(DBHandle c, const char* word, const void* value, int count) {
  // An empty list is valid, also in a group without items, and clears the set. An empty index set
  // stands for the whole group, as set_membership reads it.
  if (count <= 0) return 0;
  const auto* names = static_cast<const char* const*>(value);
  if (names == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Attempt to set: %d buttons %s without giving any names in RadioGroup: %s",
                  count, word, path(c));
    return -1;
  }
  if (radio_count(c) == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Attempt to set: %d buttons %s in empty RadioGroup: %s", count, word, path(c));
    return -1;
  }
  // The loop goes on after a bad entry, so one call reports each null or unknown name with its own
  // message. A single bad name still makes the whole modify fail.
  int result = 0;
  for (int i = 0; i < count; ++i) {
    if (names[i] == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "NULL found as item: #%d, setting buttons %s in RadioGroup: %s", i, word,
                    path(c));
      result = -1;
    } else if (radio_find(c, names[i]) < 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "Attempt to set %s non-existent entry: %s, in RadioGroup: %s", word,
                    names[i], path(c));
      result = -1;
    }
  }
  return result;
}

using radio_check_step = int (*)(DBHandle c, int id, const void* value, int count);

int radio_check_not_in_menu(DBHandle c, int id, const void* /*value*/, int /*count*/) {
  if (radio_in_menu(c)) {
    _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify %s of RadioGroup <%s> in menu", name_of(c, id),
                  path(c));
    return -1;
  }
  return 0;
}

// Button style and font attributes may change freely until the group is managed. After that a font
// change goes through radio_set_font, where font_changed measures the items again and tells the
// platform.
int radio_check_fixed_when_managed(DBHandle c, int id, const void* /*value*/, int /*count*/) {
  if (managed(c)) {
    _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify %s after managing RadioGroup: %s",
                  name_of(c, id), path(c));
    return -1;
  }
  return 0;
}

int radio_check_item_count(DBHandle c, int id, const void* /*value*/, int count) {
  return check_item_array(c, id, count);
}

int radio_check_names(DBHandle c, int id, const void* value, int count) {
  int result = 0;
  // Names may change before managing, or later if the group can follow its items in size. The
  // failure is kept in result instead of returned at once, so that null entries are reported in
  // the same call. A null array with a positive count has to return here, as the loop below would
  // read through it.
  if (managed(c) && !resizeable(c)) {
    _ui_msg_error(UI_MSG_APPLICATION,
                  "Cannot modify %s of RadioGroup: %s, component is not resizeable", name_of(c, id),
                  path(c));
    result = -1;
  }
  const auto* names = static_cast<const char* const*>(value);
  if (names == nullptr && count > 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s is NULL modifying RadioGroup: %s", name_of(c, id),
                  path(c));
    return -1;
  }
  for (int i = 0; i < count; ++i) {
    if (names[i] == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s #%d is NULL modifying RadioGroup: %s", name_of(c, id),
                    i, path(c));
      result = -1;
    }
  }
  return result;
}

int radio_check_selected_names(DBHandle c, int /*id*/, const void* value, int count) {
  return check_selection(c, value, count);
}

int radio_check_selectable_names(DBHandle c, int /*id*/, const void* value, int count) {
  return check_name_set(c, "selectable", value, count);
}

int radio_check_visible_names(DBHandle c, int /*id*/, const void* value, int count) {
  return check_name_set(c, "visible", value, count);
}

// clang-format off
#define UI_RADIO_CHECKS(X) \
  X(UI_rows_Attr, radio_check_not_in_menu) \
  X(UI_columns_Attr, radio_check_not_in_menu) \
  X(UI_orientation_Attr, radio_check_not_in_menu) \
  X(UI_button_style_Attr, radio_check_fixed_when_managed) \
  X(UI_font_name_Attr, radio_check_fixed_when_managed) \
  X(UI_font_style_Attr, radio_check_fixed_when_managed) \
  X(UI_font_size_Attr, radio_check_fixed_when_managed) \
  X(UI_font_class_Attr, radio_check_fixed_when_managed) \
  X(UI_item_help_text_Attr, radio_check_item_count) \
  X(UI_labels_Attr, radio_check_item_count) \
  X(UI_item_image_bg_Attr, radio_check_item_count) \
  X(UI_item_image_fg_Attr, radio_check_item_count) \
  X(UI_item_image_Attr, radio_check_item_count) \
  X(UI_unselected_images_Attr, radio_check_item_count) \
  X(UI_item_foreground_colors_Attr, radio_check_item_count) \
  X(UI_item_background_colors_Attr, radio_check_item_count) \
  X(UI_selected_images_Attr, radio_check_item_count) \
  X(UI_item_user_data_Attr, radio_check_item_count) \
  X(UI_names_Attr, radio_check_names) \
  X(UI_selected_names_Attr, radio_check_selected_names) \
  X(UI_selectable_names_Attr, radio_check_selectable_names) \
  X(UI_visible_names_Attr, radio_check_visible_names)
// clang-format on
UI_ATTR_STEPS_DEFINE(kRadioChecks, radio_check_step, UI_RADIO_CHECKS);

int radio_validate(DBHandle c, int id, const void* value, int count) {
  // An attribute without a row in kRadioChecks has nothing to check and is accepted. A new rule
  // therefore needs its row in UI_RADIO_CHECKS as well as its function.
  const radio_check_step step = _ui_attr_step_of(kRadioChecks, id);
  return step != nullptr ? step(c, id, value, count) : 0;
}

// ---- Before and after storing ---------------------------------------------------------------------------

void release_item_images(DBHandle c) {
  // The image names are read from the attribute arrays themselves, so this has to run before those
  // arrays are emptied or replaced. Null and empty entries mean an item without an image and are
  // skipped.
  for (int id : {UI_item_image_Attr, UI_unselected_images_Attr, UI_selected_images_Attr}) {
    for (const char* name : texts(c, id)) {
      if (name != nullptr && *name != 0) uigc_image_unload(c, name);
    }
  }
}

int radio_pre_modify(DBHandle c, int id, const void* value, int count) {
  switch (id) {
    case UI_names_Attr:
      // The per-item arrays, the name sets and the index sets describe the old items by position
      // or name, so a managed group drops them before the new names are stored. Images and
      // mnemonics go first, because releasing them needs the old arrays. Labels and images for the
      // new items must be set again afterwards. An unmanaged group keeps its arrays as they are.
      if (managed(c)) {
        release_item_images(c);
        radio_mnemonics(c, false);
        for (int emptied : {UI_visible_names_Attr, kVisibleItems, UI_labels_Attr, UI_item_image_Attr,
                            UI_item_image_fg_Attr, UI_item_image_bg_Attr, UI_item_help_text_Attr,
                            UI_item_user_data_Attr, UI_item_foreground_colors_Attr,
                            UI_item_background_colors_Attr, kItemStyleNames, kItemStyleIDs,
                            UI_unselected_images_Attr, UI_selected_images_Attr, UI_selectable_names_Attr,
                            UI_selectable_items_Attr}) {
          _ui_attr_modify(c, emptied, nullptr, 0);
        }
      }
      return 0;
    case UI_labels_Attr:
    // The mnemonics are taken out while the old labels are still stored, since they come from
    // those labels. The matching after steps, radio_after_labels and radio_after_button_alignment,
    // register them again.
    case UI_button_alignment_Attr: radio_mnemonics(c, false); return 0;
    case UI_selectable_names_Attr: {
      // Selectable names are kept twice, as names and as indices, and the index form is brought up
      // to date here from the names about to be stored. With names a, b, c and a new set of c and
      // a, the indices stand for items 2 and 0. A negative count from the conversion is stored as
      // an empty set, and the array it allocated is freed here.
      int* indices = nullptr;
      const int n = _ui_genclass_indices_from_names(c, UI_names_Attr, count,
                                                    static_cast<const char* const*>(value), &indices);
      _ui_attr_modify(c, UI_selectable_items_Attr, indices, std::max(n, 0));
      if (indices != nullptr) xar_free(&indices);
      return 0;
    }
    case UI_visible_names_Attr: {
      // The old mnemonics belong to the items visible so far, so they are removed before the index
      // set changes. Removing them later would go through the new set and leave those of newly
      // hidden items registered. radio_after_visible_names adds the new ones.
      radio_mnemonics(c, false);
      int* indices = nullptr;
      const int n = _ui_genclass_indices_from_names(c, UI_names_Attr, count,
                                                    static_cast<const char* const*>(value), &indices);
      _ui_attr_modify(c, kVisibleItems, indices, std::max(n, 0));
      if (indices != nullptr) xar_free(&indices);
      return 0;
    }
    default: return 0;
  }
}

// The names of VisibleNames in index order, unknown ones dropped.
void rewrite_visible_names(DBHandle c) {
  std::vector<const char*> names;
  for (int i : ints(c, kVisibleItems)) {
    if (const char* n = radio_name(c, i); n != nullptr) names.push_back(n);
  }
  _ui_attr_modify(c, UI_visible_names_Attr, names.empty() ? nullptr : names.data(), static_cast<int>(names.size()));
}

// The selection moves to the first visible, selectable item when its item
// left the visible or selectable set.
void keep_selection_in_sets(DBHandle c) {
  // A selection that is still visible and selectable is left alone. Otherwise the visible items
  // are tried in ascending order: with item 0 visible but not selectable and item 2 both, item 2
  // is selected. If no item qualifies, the selection stays as it was.
  const int selected = radio_selected(c);
  if (selected >= 0 && radio_visible(c, selected) && radio_selectable(c, selected)) return;
  for (int i : radio_visible_items(c)) {
    if (radio_selectable(c, i)) {
      // The selection goes through the class, as a click does, so the checks and after steps for
      // selected names run too. The sets must already be stored at this point, or check_selection
      // would judge the name by the old ones.
      radio_select_by_class(c, radio_name(c, i));
      return;
    }
  }
}

using radio_after_step = int (*)(DBHandle c, int id);

int radio_after_visible(DBHandle c, int id) {
  return managed(c) ? _ui_genclass_apply_visibility(c, id) : 0;
}

int radio_after_item_help_text(DBHandle c, int /*id*/) {
  // The help shown is that of the item last entered, so a changed text appears at once. The index
  // falls back to -1 when no item has been entered.
  radio_show_help(c, get(c, UI_last_entered_item_id_Attr, -1));
  return 0;
}

int radio_after_look(DBHandle c, int /*id*/) {
  update_size(c, false);
  return 0;
}

int radio_after_names(DBHandle c, int /*id*/) {
  // New names reset focus and selection to the first item, or to nothing when the list is empty.
  // In a managed group radio_pre_modify has just emptied the visible and selectable sets, so the
  // first item is not held back by a set made for the old names.
  put(c, UI_focus_item_Attr, 0);
  if (const char* first = radio_name(c, 0); first != nullptr) {
    _ui_attr_modify(c, UI_selected_names_Attr, &first, 1);
  } else {
    _ui_attr_modify(c, UI_selected_names_Attr, nullptr, 0);
  }
  // Remembered looks belong to the old items by index. They are dropped before the new layout, or
  // a new item would animate from the look of the item that had its place before.
  if (realized(c)) radio_reset_looks(c);
  update_size(c, true);
  return 0;
}

int radio_after_labels(DBHandle c, int /*id*/) {
  radio_mnemonics(c, true);
  update_size(c, true);
  return 0;
}

int radio_after_item_images(DBHandle c, int /*id*/) {
  update_size(c, true);
  return 0;
}

int radio_after_selected_names(DBHandle c, int /*id*/) {
  const int selected = radio_selected(c);
  // The focus follows the selection. With item 2 selected and the group not mixed, the focus item
  // becomes 2. A mixed group, or one without a selection, puts it on item 0, so the value stored
  // here is not negative.
  put(c, UI_focus_item_Attr, get(c, UI_mixed_value_Attr) != 0 || selected < 0 ? 0 : selected);
  return 0;
}

int radio_after_selectable_names(DBHandle c, int /*id*/) {
  keep_selection_in_sets(c);
  return 0;
}

int radio_after_visible_names(DBHandle c, int /*id*/) {
  // The selection is settled first, while the new sets are in place. Then the mnemonics removed in
  // the before step are registered for the items now visible, and the size follows with a layout
  // even if the total is unchanged.
  keep_selection_in_sets(c);
  radio_mnemonics(c, true);
  update_size(c, true);
  return 0;
}

int radio_after_highlight(DBHandle c, int /*id*/) {
  // Turning the highlight on reads the menu selection, so callers such as menu_highlight and
  // radio_key_press store the item before they modify the highlight. Turning it off sets both item
  // attributes to -1, so a caller that still needs the item must read it beforehand, as
  // radio_activate_item does.
  if (get(c, UI_highlight_Attr) != 0) {
    radio_show_help(c, get(c, UI_menu_selection_Attr, -1));
    uit()._ui_help_event(c, 1);
  } else {
    put(c, UI_menu_selection_Attr, -1);
    put(c, UI_last_entered_item_id_Attr, -1);
    uit()._ui_help_event(c, 2);
  }
  // The trigger action is raised when the highlight goes on and when it goes off. It comes after
  // the item attributes are settled because radio_write_trail records the last entered item for
  // it: an index when on, -1 when off. Replay answers a recorded -1 with help event 2, the same
  // event as above.
  if (global_flag_first() != 0 || _ui_krn_action_is_set(c, UI_Trigger_Action) == 1)
    _ui_krn_do_action(c, UI_Trigger_Action);
  return 0;
}

int radio_after_button_alignment(DBHandle c, int /*id*/) {
  radio_mnemonics(c, true);
  update_size(c, false);
  return 0;
}

// clang-format off
#define UI_RADIO_AFTER_MODIFY(X) \
  X(UI_visible_Attr, radio_after_visible) \
  X(UI_mapped_Attr, radio_after_visible) \
  X(UI_item_help_text_Attr, radio_after_item_help_text) \
  X(UI_selected_image_Attr, radio_after_look) \
  X(UI_unselected_image_Attr, radio_after_look) \
  X(UI_style_aware_Attr, radio_after_look) \
  X(UI_token_start_Attr, radio_after_look) \
  X(UI_token_end_Attr, radio_after_look) \
  X(UI_symbol_images_Attr, radio_after_look) \
  X(UI_font_name_Attr, radio_after_look) \
  X(UI_font_style_Attr, radio_after_look) \
  X(UI_font_size_Attr, radio_after_look) \
  X(UI_font_class_Attr, radio_after_look) \
  X(UI_comp_style_Attr, radio_after_look) \
  X(UI_names_Attr, radio_after_names) \
  X(UI_labels_Attr, radio_after_labels) \
  X(UI_item_image_Attr, radio_after_item_images) \
  X(UI_unselected_images_Attr, radio_after_item_images) \
  X(UI_selected_images_Attr, radio_after_item_images) \
  X(UI_selected_names_Attr, radio_after_selected_names) \
  X(UI_mixed_value_Attr, radio_after_selected_names) \
  X(UI_selectable_names_Attr, radio_after_selectable_names) \
  X(UI_visible_names_Attr, radio_after_visible_names) \
  X(UI_highlight_Attr, radio_after_highlight) \
  X(UI_button_alignment_Attr, radio_after_button_alignment)
// clang-format on
UI_ATTR_STEPS_DEFINE(kRadioAfterModify, radio_after_step, UI_RADIO_AFTER_MODIFY);

int radio_post_modify(DBHandle c, int id) {
  // Attributes without a row in kRadioAfterModify need no settling and return 0. The entry setters
  // also reach these steps, through applied, so a step must work with the attribute already stored
  // and cannot count on radio_pre_modify having run.
  const radio_after_step step = _ui_attr_step_of(kRadioAfterModify, id);
  return step != nullptr ? step(c, id) : 0;
}

// ---- Per-item inquire and modify ------------------------------------------------------------------------

char* copy_text(const char* s) {
  // Null is copied as an empty string, so the result is a block of at least one byte and not null.
  // It comes from getmem and is handed out through the inquiries, so the receiver owns it. The n +
  // 1 bytes include the terminator.
  const size_t n = std::strlen(s != nullptr ? s : "");
  auto* out = static_cast<char*>(getmem(n + 1));
  std::memcpy(out, s != nullptr ? s : "", n + 1);
  return out;
}

char16_t* copy_wide(const char16_t* s) {
  // Follows the same rule as copy_text: null becomes an allocated empty string that the receiver
  // owns. The size is counted in char16_t units plus one for the terminator, so two characters
  // take 6 bytes.
  const std::u16string t = s != nullptr ? s : u"";
  auto* out = static_cast<char16_t*>(getmem((t.size() + 1) * sizeof(char16_t)));
  std::memcpy(out, t.c_str(), (t.size() + 1) * sizeof(char16_t));
  return out;
}

// Reads one element of a stored array. A missing attribute, a null array or an index outside it
// gives the fallback. For pointer types the stored pointer itself comes back, so the callers that
// hand text to an owner pass it through copy_text or copy_wide.
template <typename T>
T entry(DBHandle c, int id, int index, T fallback) {
  void* p = nullptr;
  const int n = has(c, id) ? _ui_attr_retrieve(c, id, &p) : 0;
  return index >= 0 && index < n && p != nullptr ? static_cast<const T*>(p)[index] : fallback;
}

bool in_names(DBHandle c, int id, const char* name) {
  for (const char* n : texts(c, id)) {
    if (n != nullptr && name != nullptr && std::strcmp(n, name) == 0) return true;
  }
  return false;
}

void answer_int(void* out, int v) { *static_cast<int*>(out) = v; }
void answer_ptr(void* out, void* v) { *static_cast<void**>(out) = v; }

using radio_item_answer_step = int (*)(DBHandle c, int index, int id, void* out);

int radio_item_answer_name(DBHandle c, int index, int /*id*/, void* out) {
  answer_ptr(out, copy_text(radio_name(c, index)));
  return 0;
}

int radio_item_answer_index(DBHandle /*c*/, int index, int /*id*/, void* out) {
  answer_int(out, index);
  return 0;
}

// The per-item array an item attribute is an entry of.
constexpr std::pair<int, int> kItemArrays[] = {
    {UI_label_Attr, UI_labels_Attr},
    {UI_help_text_Attr, UI_item_help_text_Attr},
    {UI_bitmap_Attr, UI_item_image_Attr},
    {UI_selected_image_Attr, UI_selected_images_Attr},
    {UI_unselected_image_Attr, UI_unselected_images_Attr},
    {UI_comp_style_Attr, kItemStyleNames},
    {UI_image_fg_Attr, UI_item_image_fg_Attr},
    {UI_image_bg_Attr, UI_item_image_bg_Attr},
    {UI_foreground_color_Attr, UI_item_foreground_colors_Attr},
    {UI_background_color_Attr, UI_item_background_colors_Attr}};
// Gives 0 for an attribute without a pair. The wide, text and colour answers look up their array
// here, so a new row in UI_RADIO_ITEM_ANSWERS that uses one of them also needs its pair in
// kItemArrays.
int array_of_item_attr(int id) {
  for (const auto& [item, array] : kItemArrays)
    if (item == id) return array;
  return 0;
}

int radio_item_answer_wide(DBHandle c, int index, int id, void* out) {
  answer_ptr(out, copy_wide(entry<const char16_t*>(c, array_of_item_attr(id), index, nullptr)));
  return 0;
}

int radio_item_answer_text(DBHandle c, int index, int id, void* out) {
  answer_ptr(out, copy_text(entry<const char*>(c, array_of_item_attr(id), index, nullptr)));
  return 0;
}

// A colour entry; -1 where the item has none.
int radio_item_answer_colour(DBHandle c, int index, int id, void* out) {
  answer_int(out, entry<int>(c, array_of_item_attr(id), index, -1));
  return 0;
}

int radio_item_answer_visible(DBHandle c, int index, int /*id*/, void* out) {
  answer_int(out, radio_visible(c, index) ? 1 : 0);
  return 0;
}

int radio_item_answer_sensitive(DBHandle c, int index, int /*id*/, void* out) {
  answer_int(out, radio_selectable(c, index) ? 1 : 0);
  return 0;
}

int radio_item_answer_selected(DBHandle c, int index, int /*id*/, void* out) {
  answer_int(out, radio_selected(c) == index ? 1 : 0);
  return 0;
}

int radio_item_answer_bold_shadow(DBHandle c, int index, int /*id*/, void* out) {
  answer_int(out, in_names(c, UI_bold_shadow_names_Attr, radio_name(c, index)) ? 1 : 0);
  return 0;
}

int radio_item_answer_user_data(DBHandle c, int index, int /*id*/, void* out) {
  // User data is an opaque pointer and is handed back as stored, not copied. An item without an
  // entry answers null.
  answer_ptr(out, entry<void*>(c, UI_item_user_data_Attr, index, nullptr));
  return 0;
}

int radio_item_answer_rectangle(DBHandle c, int index, int /*id*/, void* out) {
  // Into the caller's four ints, as the other item classes answer it.
  int r[4] = {};
  // The caller must provide room for four ints, as the full rectangle is written in each case. An
  // unmanaged group, or one whose items are not measured, answers four zeros. The area starts at
  // 0, 0, so the rectangle is relative to the group and not to its parent.
  if (managed(c)) {
    std::vector<radio_rect> rects;
    const int area[4] = {0, 0, get(c, UI_width_Attr), get(c, UI_height_Attr)};
    if (radio_layout(c, area, &rects) == 0 && index < static_cast<int>(rects.size()))
      std::copy(rects[static_cast<size_t>(index)].begin(), rects[static_cast<size_t>(index)].end(),
                r);
  }
  std::memcpy(out, r, sizeof r);
  return 0;
}

int radio_item_answer_other(DBHandle c, int /*index*/, int id, void* /*out*/) {
  _ui_msg_error(UI_MSG_APPLICATION, "RadioGroup ItemInquire: Cannot inquire %s", name_of(c, id));
  return -1;
}

// clang-format off
#define UI_RADIO_ITEM_ANSWERS(X) \
  X(UI_name_Attr, radio_item_answer_name) \
  X(UI_index_Attr, radio_item_answer_index) \
  X(UI_label_Attr, radio_item_answer_wide) \
  X(UI_help_text_Attr, radio_item_answer_wide) \
  X(UI_bitmap_Attr, radio_item_answer_text) \
  X(UI_selected_image_Attr, radio_item_answer_text) \
  X(UI_unselected_image_Attr, radio_item_answer_text) \
  X(UI_image_fg_Attr, radio_item_answer_colour) \
  X(UI_image_bg_Attr, radio_item_answer_colour) \
  X(UI_foreground_color_Attr, radio_item_answer_colour) \
  X(UI_background_color_Attr, radio_item_answer_colour) \
  X(UI_visible_Attr, radio_item_answer_visible) \
  X(UI_sensitive_Attr, radio_item_answer_sensitive) \
  X(UI_selected_Attr, radio_item_answer_selected) \
  X(UI_bold_shadow_Attr, radio_item_answer_bold_shadow) \
  X(UI_user_data_Attr, radio_item_answer_user_data) \
  X(UI_comp_style_Attr, radio_item_answer_text) \
  X(UI_rectangle_Attr, radio_item_answer_rectangle)
// clang-format on
UI_ATTR_STEPS_DEFINE(kRadioItemAnswers, radio_item_answer_step, UI_RADIO_ITEM_ANSWERS);

int item_inquire_one(DBHandle c, int index, int id, void* out) {
  const radio_item_answer_step step = _ui_attr_step_of(kRadioItemAnswers, id);
  return step != nullptr ? step(c, index, id, out) : radio_item_answer_other(c, index, id, out);
}

// An item array entry set; a missing array made first (of fill values)
// when the value is worth keeping.
void set_int_entry(DBHandle c, int id, int index, int v, int fill) {
  // An absent array is created only for a value other than the fill. With 3 items and no array,
  // setting item 1 to 255 stores -1, 255, -1, while setting it to -1 stores nothing. An unchanged
  // value returns without a store.
  std::vector<int> all = ints(c, id);
  if (all.empty()) {
    if (v == fill) return;
    all.assign(static_cast<size_t>(radio_count(c)), fill);
  }
  if (index >= static_cast<int>(all.size()) || all[static_cast<size_t>(index)] == v) return;
  all[static_cast<size_t>(index)] = v;
  _ui_attr_modify(c, id, all.data(), static_cast<int>(all.size()));
}

void set_text_entry(DBHandle c, int id, int index, const char* v) {
  std::vector<const char*> all = texts(c, id);
  if (all.empty()) {
    if (v == nullptr || *v == 0) return;
    all.assign(static_cast<size_t>(radio_count(c)), "");
  }
  if (index >= static_cast<int>(all.size())) return;
  // The strings are copied before the new list is stored, so the list does not point into the
  // array it replaces. The pointers in words refer to keep, which must therefore stay unchanged
  // until the store is done.
  std::vector<std::string> keep(all.begin(), all.end());
  keep[static_cast<size_t>(index)] = v != nullptr ? v : "";
  std::vector<const char*> words;
  for (const std::string& s : keep) words.push_back(s.c_str());
  _ui_attr_modify(c, id, words.data(), static_cast<int>(words.size()));
}

void set_wide_entry(DBHandle c, int id, int index, const char16_t* v, const char16_t* fill) {
  void* p = nullptr;
  const int n = has(c, id) ? _ui_attr_retrieve(c, id, &p) : 0;
  std::vector<std::u16string> keep;
  for (int i = 0; i < n; ++i) {
    const char16_t* t = static_cast<const char16_t* const*>(p)[i];
    keep.emplace_back(t != nullptr ? t : u"");
  }
  // Unlike set_text_entry, a missing array is made even for an empty or null text. The other items
  // start with the fill: with 3 items and fill "x", setting item 1 to "y" stores "x", "y", "x".
  // Null entries of an existing array become empty strings.
  if (keep.empty()) keep.assign(static_cast<size_t>(radio_count(c)), fill != nullptr ? fill : u"");
  if (index >= static_cast<int>(keep.size())) return;
  keep[static_cast<size_t>(index)] = v != nullptr ? v : u"";
  std::vector<const char16_t*> words;
  for (const std::u16string& s : keep) words.push_back(s.c_str());
  _ui_attr_modify(c, id, words.data(), static_cast<int>(words.size()));
}

// A change made to an item array: the platform hears of it, then the
// array's own settling.
void applied(DBHandle c, int id) {
  // The entry setters store with _ui_attr_modify, and this adds the two steps that follow a store.
  // The checks and radio_pre_modify are not repeated here, so a setter does that part itself, such
  // as removing mnemonics before labels or visibility change.
  radio_modified_op(c, id);
  radio_post_modify(c, id);
}

// The item joins or leaves a sorted index set (an empty set: every item).
void set_membership(DBHandle c, int list_id, int index, bool member) {
  std::vector<int> list = ints(c, list_id);
  // An empty list stands for the whole group, so joining it changes nothing, and leaving it first
  // writes out the others: in a group of 3, item 1 leaving gives 0, 2.
  if (list.empty()) {
    if (member) return;
    for (int i = 0; i < radio_count(c); ++i) {
      if (i != index) list.push_back(i);
    }
  } else {
    // The binary search needs the list in ascending order, and inserting at its result keeps it
    // so: 3 joining 0, 2, 5 gives 0, 2, 3, 5. An item already in the wanted state returns without
    // a store.
    const auto at = std::lower_bound(list.begin(), list.end(), index);
    const bool there = at != list.end() && *at == index;
    if (member == there) return;
    if (member) {
      list.insert(at, index);
    } else {
      list.erase(at);
    }
  }
  _ui_attr_modify(c, list_id, list.empty() ? nullptr : list.data(), static_cast<int>(list.size()));
}

int rename(DBHandle c, int index, const char* name) {
  if (name == nullptr || *name == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "RadioGroup: item name is NULL for %s", path(c));
    return -1;
  }
  // The same name again counts as success and changes nothing. This test has to come before the
  // search for duplicates, which would otherwise find the item itself and refuse. Another item's
  // name is refused because items are looked up by name.
  const char* old = radio_name(c, index);
  if (old != nullptr && std::strcmp(old, name) == 0) return 0;
  if (radio_find(c, name) >= 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "RadioGroup: %s already contains an item named %s", path(c), name);
    return -1;
  }
  // The old name is copied because radio_name refers to the names array, which is replaced before
  // the sets are searched for the old name.
  const std::string before = old != nullptr ? old : "";
  const auto replace = [&](int id) {
    std::vector<std::string> keep;
    for (const char* t : texts(c, id)) keep.emplace_back(t != nullptr ? t : "");
    bool changed = false;
    for (std::string& s : keep) {
      if (s == before) {
        s = name;
        changed = true;
      }
    }
    if (!changed) return;
    std::vector<const char*> words;
    for (const std::string& s : keep) words.push_back(s.c_str());
    _ui_attr_modify(c, id, words.data(), static_cast<int>(words.size()));
  };
  // The name sets hold names, so they are rewritten too: renaming b to x turns a selection of b
  // into x. The index sets need no change, as the item keeps its position. A set that does not
  // contain the old name is not stored again.
  set_text_entry(c, UI_names_Attr, index, name);
  for (int id : {UI_selected_names_Attr, UI_selectable_names_Attr, UI_visible_names_Attr}) replace(id);
  return 0;
}

using radio_item_step = int (*)(DBHandle c, int index, int id, ui_arg_cursor* args);

int radio_item_set_name(DBHandle c, int index, int /*id*/, ui_arg_cursor* args) {
  return rename(c, index, static_cast<const char*>(args->next_ptr()));
}

int radio_item_set_label(DBHandle c, int index, int id, ui_arg_cursor* args) {
  const char16_t* text = nullptr;
  // A message id is read as an int and plain text as a pointer, so the branch decides how the
  // argument is taken from the list. An unknown message fails before the mnemonics or the labels
  // are touched.
  if (id == UI_label_msg_id_Attr) {
    const int msg = args->next_int();
    text = _ui_msg_text(msg, 0);
    if (text == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "Cannot find message id %08x found modifying component: %s", msg,
                    path(c));
      return -1;
    }
  } else {
    text = static_cast<const char16_t*>(args->next_ptr());
  }
  // The mnemonics come off while the old label is still stored, and radio_after_labels, reached
  // through applied, registers them again and lays the items out.
  radio_mnemonics(c, false);
  set_wide_entry(c, UI_labels_Attr, index, text, u"");
  applied(c, UI_labels_Attr);
  return 0;
}

int radio_item_set_help_text(DBHandle c, int index, int id, ui_arg_cursor* args) {
  const char16_t* text = nullptr;
  if (id == UI_help_text_msg_id_Attr) {
    const int msg = args->next_int();
    text = _ui_msg_text(msg, 0);
    if (text == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "Cannot find message id %08x found modifying component: %s", msg,
                    path(c));
      return -1;
    }
  } else {
    text = static_cast<const char16_t*>(args->next_ptr());
  }
  // The fill matters when no item has help text yet. The other entries then start with the group's
  // help text, so they go on showing it, or with the new text when the group has none.
  const char16_t* group = comp::wtext(c, UI_help_text_Attr);
  set_wide_entry(c, UI_item_help_text_Attr, index, text, group != nullptr && *group != 0 ? group : text);
  applied(c, UI_item_help_text_Attr);
  return 0;
}

int radio_item_set_bitmap(DBHandle c, int index, int id, ui_arg_cursor* args) {
  const int array = id == UI_bitmap_Attr           ? UI_item_image_Attr
                    : id == UI_selected_image_Attr ? UI_selected_images_Attr
                                                   : UI_unselected_images_Attr;
  const char* name = static_cast<const char*>(args->next_ptr());
  // The new image is loaded before the old one is released. If loading fails, the old image stays
  // loaded and the array is unchanged. A null or empty name loads nothing and clears the entry.
  if (name != nullptr && *name != 0 && uigc_image_load(c, name, 0) != 0) return -1;
  // The old name has to be read before set_text_entry replaces the array, and the image is
  // unloaded while that string is still stored. Setting the same name again does not unload it.
  const char* old = entry<const char*>(c, array, index, nullptr);
  if (old != nullptr && *old != 0 && (name == nullptr || std::strcmp(old, name) != 0)) uigc_image_unload(c, old);
  set_text_entry(c, array, index, name);
  applied(c, array);
  return 0;
}

int radio_item_set_state(DBHandle c, int index, int id, ui_arg_cursor* args) {
  const bool on = args->next_int() != 0;
  if (id == UI_visible_Attr) {
    // The index set is changed first and the names are written from it, the reverse of a modify of
    // the visible names, where the indices come from the names. With a, b, c visible, hiding item
    // 1 gives the indices 0, 2 and the names a, c. The after step then moves the selection off b
    // if it was there and registers the mnemonics again.
    radio_mnemonics(c, false);
    set_membership(c, kVisibleItems, index, on);
    rewrite_visible_names(c);
    applied(c, UI_visible_names_Attr);
  } else {
    set_membership(c, UI_selectable_items_Attr, index, on);
    _ui_selectable_items_to_names(c);
    applied(c, UI_selectable_names_Attr);
  }
  return 0;
}

int radio_item_set_colors(DBHandle c, int index, int id, ui_arg_cursor* args) {
  const int array = id == UI_image_fg_Attr          ? UI_item_image_fg_Attr
                    : id == UI_image_bg_Attr        ? UI_item_image_bg_Attr
                    : id == UI_foreground_color_Attr ? UI_item_foreground_colors_Attr
                                                     : UI_item_background_colors_Attr;
  // The value -1 means no colour of the item's own, matching what radio_item_answer_colour gives
  // for a missing entry. The four colour arrays have no after step, so one notice to the platform,
  // under the foreground colours, stands for whichever array changed.
  set_int_entry(c, array, index, args->next_int(), -1);
  radio_modified_op(c, UI_item_foreground_colors_Attr);
  return 0;
}

int radio_item_set_user_data(DBHandle c, int index, int /*id*/, ui_arg_cursor* args) {
  void* data = args->next_ptr();
  void* p = nullptr;
  const int n = has(c, UI_item_user_data_Attr) ? _ui_attr_retrieve(c, UI_item_user_data_Attr, &p) : 0;
  std::vector<void*> all;
  if (n > 0 && p != nullptr) all.assign(static_cast<void* const*>(p), static_cast<void* const*>(p) + n);
  // A null pointer is not worth an array, so with no data stored yet it changes nothing. Otherwise
  // the array gets one null entry for each item before this one is set. The group stores the
  // pointers and does not manage what they point to.
  if (all.empty()) {
    if (data == nullptr) return 0;
    all.assign(static_cast<size_t>(radio_count(c)), nullptr);
  }
  all[static_cast<size_t>(index)] = data;
  _ui_attr_modify(c, UI_item_user_data_Attr, all.data(), static_cast<int>(all.size()));
  return 0;
}

int radio_item_set_bold_shadow(DBHandle c, int index, int /*id*/, ui_arg_cursor* args) {
  const bool on = args->next_int() != 0;
  const std::string name = radio_name(c, index);
  std::vector<std::string> keep;
  // The list is rebuilt without this item and the name is added at the end when wanted, so
  // switching it on twice still leaves one entry. The name is held as a copy because the list it
  // is compared with is replaced below.
  for (const char* t : texts(c, UI_bold_shadow_names_Attr)) {
    if (t != nullptr && name != t) keep.emplace_back(t);
  }
  if (on) keep.push_back(name);
  std::vector<const char*> words;
  for (const std::string& s : keep) words.push_back(s.c_str());
  _ui_attr_modify(c, UI_bold_shadow_names_Attr, words.empty() ? nullptr : words.data(),
                  static_cast<int>(words.size()));
  applied(c, UI_bold_shadow_names_Attr);
  return 0;
}

int radio_item_set_comp_style(DBHandle c, int index, int /*id*/, ui_arg_cursor* args) {
  // An empty name gives the item the group's style back.
  const char* name = static_cast<const char*>(args->next_ptr());
  const bool none = name == nullptr || *name == 0;
  // The style is loaded before the arrays change, so an unknown name fails without effect. Style
  // names and ids are two parallel arrays: in a group of 3, giving item 1 a style with id 7 makes
  // the ids -1, 7, -1 and leaves the other names empty. The -1 stands for the group's style.
  const int style = none ? -1 : uigc_comp_load_named_style(c, name);
  if (!none && style < 0) return -1;  // no style of that name
  std::vector<int> ids = ints(c, kItemStyleIDs);
  if (ids.empty() && none) return 0;
  ids.resize(static_cast<size_t>(radio_count(c)), -1);
  ids[static_cast<size_t>(index)] = style;
  set_text_entry(c, kItemStyleNames, index, name);
  _ui_attr_modify(c, kItemStyleIDs, ids.data(), static_cast<int>(ids.size()));
  radio_modified_op(c, UI_comp_style_Attr);
  return 0;
}

int radio_item_set_selected(DBHandle c, int index, int /*id*/, ui_arg_cursor* args) {
  const int on = args->next_int();
  // Selecting goes through the class, so an invisible or non-selectable item is refused by
  // check_selection. Deselecting the selected item fails, because a group changes its selection by
  // choosing another item. For an item that is not selected there is nothing to do, and the answer
  // is 0.
  if (on != 0) {
    const char* name = radio_name(c, index);
    return _ui_krn_class_modify(c, UI_selected_names_Attr, 1, &name, 0);
  }
  return radio_selected(c) == index ? -1 : 0;
}

int radio_item_set_other(DBHandle c, int /*index*/, int id, ui_arg_cursor* args) {
  args->next_ptr();
  _ui_msg_error(UI_MSG_APPLICATION, "RadioGroup ItemModify: Cannot modify %s", name_of(c, id));
  return -1;
}

// clang-format off
#define UI_RADIO_ITEM_MODIFY(X) \
  X(UI_name_Attr, radio_item_set_name) \
  X(UI_label_Attr, radio_item_set_label) \
  X(UI_label_msg_id_Attr, radio_item_set_label) \
  X(UI_help_text_Attr, radio_item_set_help_text) \
  X(UI_help_text_msg_id_Attr, radio_item_set_help_text) \
  X(UI_bitmap_Attr, radio_item_set_bitmap) \
  X(UI_selected_image_Attr, radio_item_set_bitmap) \
  X(UI_unselected_image_Attr, radio_item_set_bitmap) \
  X(UI_visible_Attr, radio_item_set_state) \
  X(UI_sensitive_Attr, radio_item_set_state) \
  X(UI_image_fg_Attr, radio_item_set_colors) \
  X(UI_image_bg_Attr, radio_item_set_colors) \
  X(UI_foreground_color_Attr, radio_item_set_colors) \
  X(UI_background_color_Attr, radio_item_set_colors) \
  X(UI_user_data_Attr, radio_item_set_user_data) \
  X(UI_bold_shadow_Attr, radio_item_set_bold_shadow) \
  X(UI_comp_style_Attr, radio_item_set_comp_style) \
  X(UI_selected_Attr, radio_item_set_selected)
// clang-format on
UI_ATTR_STEPS_DEFINE(kRadioItemModify, radio_item_step, UI_RADIO_ITEM_MODIFY);

int item_modify_one(DBHandle c, int index, int id, ui_arg_cursor* args) {
  // An attribute without a row in kRadioItemModify ends in radio_item_set_other, which reports it
  // and fails, whereas radio_validate and radio_post_modify accept attributes they do not know.
  const radio_item_step step = _ui_attr_step_of(kRadioItemModify, id);
  return step != nullptr ? step(c, index, id, args) : radio_item_set_other(c, index, id, args);
}

// The item operations: by name or index, then (attribute, value or
// pointer) pairs up to 0.
int item_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  const bool by_index = operation == UI_item_index_modify_Op || operation == UI_item_index_inquire_Op ||
                        operation == UI_item_index_retrieve_Op;
  const bool modify = operation == UI_item_modify_Op || operation == UI_item_index_modify_Op;
  const bool retrieve = operation == UI_item_retrieve_Op || operation == UI_item_index_retrieve_Op;
  const char* caller = modify ? "ItemModify" : "ItemInquire";
  ui_arg_cursor pairs_start(*args);
  int index = -1;
  if (by_index) {
    index = args->next_int();
    if (index < 0 || index >= radio_count(c)) return -1;
  } else {
    const char* name = static_cast<const char*>(args->next_ptr());
    if (name == nullptr || *name == 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "RadioGroup %s: Item name is NULL for %s",
                    modify ? "ItemModify" : retrieve ? "ItemRetrieve" : "ItemInquire", path(c));
      return -1;
    }
    index = radio_find(c, name);
    if (index < 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "RadioGroup: %s does not contain an item named %s", path(c), name);
      return 0;
    }
  }
  // The cursor is copied after the item has been read and before the pairs are. The loop uses up
  // args, and a retrieve needs the same pairs a second time for _ui_krn_scan_arg.
  ui_arg_cursor rest(*args);
  int status = 0;
  for (;;) {
    const int id = _ui_krn_next_arg(caller, c, args, &status);
    if (id == 0 || status != 0) break;
    // Pairs are handled one by one, and a failing pair stops the loop without undoing the earlier
    // ones. If a label is set and the bitmap after it cannot be loaded, the new label stays. In an
    // inquiry, a null output pointer is passed over, and the next pair is still read correctly.
    if (modify) {
      if (item_modify_one(c, index, id, args) != 0) return -1;
    } else {
      void* out = args->next_ptr();
      if (out != nullptr && item_inquire_one(c, index, id, out) != 0) return -1;
    }
  }
  if (status != 0) return -1;
  if (retrieve) _ui_krn_scan_arg(&rest);
  (void)pairs_start;
  return 0;
}

// The item under the pointer in a menu: highlight it.
int menu_highlight(DBHandle c, int flag, int* sensitive, int y) {
  if (flag != 0) {
    // With the fallback on, a y above or below the items gives the nearest end, so the highlight
    // stays on an item while the pointer is at the edge of the menu.
    const int item = radio_item_at(c, 0, y, true);
    // The highlight is modified only when the item differs, so moving the pointer within one item
    // does not repeat the help and trigger actions. Both attributes are stored before the modify
    // because radio_after_highlight reads the menu selection for the help text.
    if (item != get(c, UI_menu_selection_Attr)) {
      put(c, UI_menu_selection_Attr, item);
      put(c, UI_last_entered_item_id_Attr, item);
      _ui_krn_class_modify(c, UI_highlight_Attr, 1, 0);
    }
    // An item can be used when the group and the item both allow it, so the answer is 1 for that
    // case alone. When the highlight is taken away there is no item to ask about, and the group's
    // own sensitivity is given.
    if (sensitive != nullptr) *sensitive = get(c, UI_sensitive_Attr, 1) != 0 && radio_selectable(c, item) ? 1 : 0;
    return 0;
  }
  put(c, UI_menu_selection_Attr, -1);
  put(c, UI_last_entered_item_id_Attr, -1);
  if (get(c, UI_highlight_Attr) != 0) _ui_krn_class_modify(c, UI_highlight_Attr, 0, 0);
  if (sensitive != nullptr) *sensitive = get(c, UI_sensitive_Attr, 1);
  return 0;
}

// Tutorial playback: the pointer goes to the recorded item and the
// selection is made as the user made it.
int replay(DBHandle c, int action, ui_arg_cursor* args, int* result) {
  constexpr int kReplayDelay = -32768;
  const auto move_to = [c](int index, int flag) {
    std::vector<radio_rect> rects;
    const int area[4] = {0, 0, get(c, UI_width_Attr), get(c, UI_height_Attr)};
    // Without measured items or with an index out of range the pointer stays where it is.
    // Otherwise it goes to the middle of the item: a rectangle at 10, 20 of 60 by 16 gives 40, 28.
    // The move is sent straight to the superclass's operation.
    if (radio_layout(c, area, &rects) != 0 || index < 0 || index >= static_cast<int>(rects.size())) return;
    const radio_rect& r = rects[static_cast<size_t>(index)];
    intptr_t words[] = {r[0] + r[2] / 2, r[1] + r[3] / 2, flag, 0};
    ui_arg_cursor move(words);
    if (g_radio_super_do_operation != nullptr) g_radio_super_do_operation(c, UI_move_cursor_Op, &move);
  };
  switch (action) {
    case UI_Select_Action: {
      const int count = args->next_int();
      auto* names = static_cast<const char* const*>(args->next_ptr());
      _ui_krn_display_menu_path(c);
      // A recorded name may no longer exist or may be hidden now, so it passes the same check as a
      // modify before its index is used. The failure is reported through result, while the return
      // value 0 says that the action was dealt with here.
      if (check_selection(c, names, count) != 0) {
        *result = -1;
        return 0;
      }
      const int index = radio_find(c, names[0]);
      move_to(index, 1);
      radio_show_help(c, index);
      uit()._ui_help_event(c, 1);
      // In a menu the steps follow those of a user: the item is highlighted, shown for a while,
      // selected, shown again, and then the highlight and the menus go away. The item attributes
      // are set before the highlight goes on, as radio_after_highlight reads them. Outside a menu,
      // the selection and one wait are enough.
      if (radio_in_menu(c) && index >= 0) {
        put(c, UI_menu_selection_Attr, index);
        put(c, UI_last_entered_item_id_Attr, index);
        _ui_krn_class_modify(c, UI_highlight_Attr, 1, 0);
        _ui_wait_with_redraw(kReplayDelay);
        *result = _ui_krn_class_modify(c, UI_selected_names_Attr, 1, names, 0);
        _ui_wait_with_redraw(kReplayDelay);
        put(c, UI_menu_selection_Attr, -1);
        put(c, UI_last_entered_item_id_Attr, -1);
        _ui_krn_class_modify(c, UI_highlight_Attr, 0, 0);
        _ui_krn_dismiss_active_menus(c);
      } else {
        *result = _ui_krn_class_modify(c, UI_selected_names_Attr, 1, names, 0);
        _ui_wait_with_redraw(kReplayDelay);
      }
      return 0;
    }
    case UI_RButtonArm_Action:
    case UI_Trigger_Action: {
      const int index = args->next_int();
      _ui_krn_display_menu_path(c);
      _ui_krn_class_modify(c, UI_last_entered_item_id_Attr, index, 0);
      // A recorded index of -1 means that the pointer left the items, and an index can also be
      // beyond the present count. Both end the help instead of moving the pointer.
      if (index < 0 || index >= radio_count(c)) {
        uit()._ui_help_event(c, 2);
      } else {
        move_to(index, action == UI_RButtonArm_Action ? 1 : 0);
        radio_show_help(c, index);
        uit()._ui_help_event(c, 1);
      }
      *result = 0;
      return 0;
    }
    // The value 1 tells radio_replay_action that the action was not handled and belongs to the
    // superclass.
    default: return 1;
  }
}

void font_changed(DBHandle c) {
  if (!managed(c)) return;
  // The size follows the font only in a resizeable group, but the platform is told in either case
  // because the items are drawn with the new font.
  if (get(c, UI_resizeable_Attr) != 0) radio_update_size(c);
  radio_modified_op(c, UI_font_Attr);
}

int measure(DBHandle c, const char* image, const char16_t* text, int* size) {
  ui_caption_t cap{};
  // Item 0 serves as the sample, in its plain look: sensitive, and not selected, mixed,
  // highlighted, focused or hovered. The caption filled for it supplies the settings with which
  // the caller's image or text is measured.
  const int flags = radio_describe_item(c, 0, {0, 0, 0, 1, 0, 0}, &cap);
  return comp::measure_in_caption(&cap, flags, image, text, size);
}

}  // namespace

int radio_modify(DBHandle c, int id, const void* value, int count) {
  // The order of work on a modify comes from these functions. radio_validate can refuse the value,
  // radio_pre_modify removes or converts what depends on the old one, and radio_post_modify
  // settles selection, mnemonics and size once the value is stored. radio_modified_op lets the
  // platform follow.
  return _ui_genclass_modify(c, id, value, count, radio_validate, radio_pre_modify, radio_post_modify,
                             radio_modified_op);
}

int radio_inquire(DBHandle c, int id, void* out, int* count) {
  return comp::inquire_unless_mixed(c, id, out, count, UI_selected_names_Attr, "radio_inquire");
}

// What the class leaves to its superclass.
int radio_super(DBHandle c, int operation, ui_arg_cursor* args) {
  return g_radio_super_do_operation != nullptr ? g_radio_super_do_operation(c, operation, args) : -1;
}

int radio_replay_action(DBHandle c, int operation, ui_arg_cursor* args) {
  // Replay reads from a copy of the cursor. If it does not handle the action, the superclass gets
  // the original arguments from the start, including the action code that was already looked at.
  ui_arg_cursor peek(*args);
  int result = 0;
  if (replay(c, peek.next_int(), &peek, &result) == 0) return result;
  return radio_super(c, operation, args);
}

int radio_select_item(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int flag = args->next_int();
  auto* sensitive = static_cast<int*>(args->next_ptr());
  // The argument before y is not needed but must be taken, or its value would be used as y.
  // radio_toolbar_selection does the same with a list that has no sensitive pointer.
  args->next_int();
  return menu_highlight(c, flag, sensitive, args->next_int());
}

int radio_toolbar_selection(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int flag = args->next_int();
  args->next_int();
  return menu_highlight(c, flag, nullptr, args->next_int());
}

int radio_activate_item(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  // The item is read first because switching the highlight off makes radio_after_highlight store
  // -1 as the menu selection. For a realized group in a menu it is put back just for the
  // platform's select command, and it is cleared at the end whether or not something was selected.
  const int item = get(c, UI_menu_selection_Attr, -1);
  if (item >= 0 && radio_selectable(c, item) && get(c, UI_sensitive_Attr, 1) != 0) {
    put(c, UI_last_entered_item_id_Attr, -1);
    if (get(c, UI_highlight_Attr) != 0) _ui_krn_class_modify(c, UI_highlight_Attr, 0, 0);
    if (radio_in_menu(c) && realized(c)) {
      put(c, UI_menu_selection_Attr, item);
      radio_modified_op(c, UI_select_command_Attr);
    }
    radio_action(c, kSelect, item);
  }
  put(c, UI_menu_selection_Attr, -1);
  return 0;
}

int radio_key_press(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int key = args->next_int();
  auto* out = static_cast<int*>(args->next_ptr());
  // The key's id is in bits 16 to 23, so 0x00070000 gives 7. Ids 4, 5 and 13 are reported as taken
  // without moving anything. For ids other than these and 6 and 7, the output is left as the
  // caller set it.
  const int id = (key >> 16) & 0xFF;
  if (id == 4 || id == 5 || id == 13) {
    if (out != nullptr) *out = 1;
    return 0;
  }
  if (id != 6 && id != 7) return 0;
  const int n = radio_count(c);
  const int now = get(c, UI_menu_selection_Attr, -1);
  const auto usable = [c](int i) { return radio_visible(c, i) && radio_selectable(c, i); };
  int next = -1;
  // Id 7 goes to higher indices and id 6 to lower ones, passing over items that are hidden or not
  // selectable. From item 1 of 4, with item 2 not selectable, id 7 gives item 3. With no current
  // item the search starts at the first or the last one.
  if (id == 7) {
    for (int i = now < 0 ? 0 : now + 1; i < n && next < 0; ++i) {
      if (usable(i)) next = i;
    }
  } else {
    for (int i = now < 0 ? n - 1 : now - 1; i >= 0 && next < 0; --i) {
      if (usable(i)) next = i;
    }
  }
  // The search does not wrap. Past the last usable item the highlight is removed and the output is
  // 0, which tells the caller that the key did not find an item here.
  if (next < 0) {
    menu_highlight(c, 0, nullptr, 0);
  } else {
    put(c, UI_menu_selection_Attr, next);
    put(c, UI_last_entered_item_id_Attr, next);
    _ui_krn_class_modify(c, UI_highlight_Attr, 1, 0);
    radio_modified_op(c, UI_highlight_Attr);
  }
  if (out != nullptr) *out = next >= 0 ? 1 : 0;
  return 0;
}

int radio_get_size(DBHandle c, int operation, ui_arg_cursor* args) {
  return comp::size_operation(c, operation, args, measure);
}

int radio_get_item_from_position(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const auto* at = static_cast<const ui_arg_point*>(args->next_ptr());
  auto* out = static_cast<char**>(args->next_ptr());
  // The fallback is off, so a point in a gap or outside the items gives no item and a null name. A
  // name that is found is a copy the caller owns.
  const int item = at != nullptr ? radio_item_at(c, at->x, at->y, false) : -1;
  if (out != nullptr) *out = item >= 0 ? copy_text(radio_name(c, item)) : nullptr;
  return 0;
}

int radio_get_help_text(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const auto* at = static_cast<const ui_arg_point*>(args->next_ptr());
  auto* out = static_cast<const char16_t**>(args->next_ptr());
  const int item = at != nullptr ? radio_item_at(c, at->x, at->y, false) : -1;
  // This hands out the stored pointer without copying it, unlike radio_get_display_text, so the
  // caller must not free it. An item without help text gives null and does not fall back to the
  // group's text.
  if (out != nullptr) *out = item >= 0 ? entry<const char16_t*>(c, UI_item_help_text_Attr, item, nullptr) : nullptr;
  return 0;
}

int radio_set_font(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return comp::set_font_operation(c, args, font_changed);
}

int radio_redraw(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  if (const radio_ops* ops = radio_platform(); ops != nullptr && realized(c)) ops->redraw_item(c, -1);
  return 0;
}

int radio_activate_hot_item(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  // The item is remembered before the highlight and both item attributes are cleared. The
  // selection comes last, so whatever the action sets off finds the group without a highlighted
  // item.
  const int item = get(c, UI_menu_selection_Attr, -1);
  if (get(c, UI_highlight_Attr) != 0) _ui_krn_class_modify(c, UI_highlight_Attr, 0, 0);
  put(c, UI_menu_selection_Attr, -1);
  put(c, UI_last_entered_item_id_Attr, -1);
  if (item >= 0 && radio_selectable(c, item)) radio_action(c, kSelect, item);
  return 0;
}

int radio_drag_hover(DBHandle c, int operation, ui_arg_cursor* args) {
  const ui_arg_point at = args->next_point();
  // Hovering and dragging over share this handler, and only hovering also serves the drag menu.
  // The drop index is stored on each call, and -1 replaces an earlier item once the pointer is not
  // over one.
  if (operation == UI_drag_hover_Op) _ui_dnd_handle_drag_menu(c);
  put(c, UI_drop_item_index_Attr, radio_item_at(c, at.x, at.y, false));
  return 0;
}

int radio_get_item_rect(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const char* name = static_cast<const char*>(args->next_ptr());
  auto* out = static_cast<int*>(args->next_ptr());
  _ui_msg_error(UI_MSG_APPLICATION, "RadioGroup UI_get_item_rect_Op is obsolete - use UI_item_inquire_Op");
  if (out == nullptr) return 0;
  // The output is zeroed first, so an unknown name, an unmanaged group or unmeasured items answer
  // an empty rectangle. The message reports the operation as obsolete, yet the answer is still
  // given.
  std::fill(out, out + 4, 0);
  const int index = radio_find(c, name);
  std::vector<radio_rect> rects;
  const int area[4] = {0, 0, get(c, UI_width_Attr), get(c, UI_height_Attr)};
  if (index >= 0 && managed(c) && radio_layout(c, area, &rects) == 0)
    std::copy(rects[static_cast<size_t>(index)].begin(), rects[static_cast<size_t>(index)].end(), out);
  return 0;
}

int radio_popup_notify(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  _ui_krn_do_action(c, UI_RButtonArm_Action);
  return 0;
}

int radio_get_display_text(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  // What hover help shows for the item at a point: its place, label
  // and help text (the group's when the item has none).
  const auto* at = static_cast<const ui_arg_point*>(args->next_ptr());
  auto* rect = static_cast<int*>(args->next_ptr());
  auto* label = static_cast<char16_t**>(args->next_ptr());
  auto* help = static_cast<char16_t**>(args->next_ptr());
  const int item = at != nullptr ? radio_item_at(c, at->x, at->y, false) : -1;
  // The outputs are cleared before the item is looked at, so a caller can read them even when the
  // point is not on an item. Any of the three may be null if it is not wanted.
  if (rect != nullptr) std::fill(rect, rect + 4, 0);
  if (label != nullptr) *label = nullptr;
  if (help != nullptr) *help = nullptr;
  if (item < 0) return 0;
  if (rect != nullptr && managed(c)) {
    std::vector<radio_rect> rects;
    const int area[4] = {0, 0, get(c, UI_width_Attr), get(c, UI_height_Attr)};
    if (radio_layout(c, area, &rects) == 0)
      std::copy(rects[static_cast<size_t>(item)].begin(), rects[static_cast<size_t>(item)].end(), rect);
  }
  if (label != nullptr) *label = copy_wide(entry<const char16_t*>(c, UI_labels_Attr, item, nullptr));
  if (help != nullptr) {
    // The group's text stands in only for a missing entry. An item whose stored help text is an
    // empty string keeps it and shows no text. Label and help are copies that the caller owns.
    const char16_t* own = entry<const char16_t*>(c, UI_item_help_text_Attr, item, nullptr);
    *help = copy_wide(own != nullptr ? own : comp::wtext(c, UI_help_text_Attr));
  }
  return 0;
}

// clang-format off
#define UI_RADIOGROUP_OPERATIONS(X) \
  X(UI_item_modify_Op, item_operation) \
  X(UI_item_index_modify_Op, item_operation) \
  X(UI_item_inquire_Op, item_operation) \
  X(UI_item_index_inquire_Op, item_operation) \
  X(UI_item_retrieve_Op, item_operation) \
  X(UI_item_index_retrieve_Op, item_operation) \
  X(UI_get_image_size_Op, radio_get_size) \
  X(UI_get_string_size_Op, radio_get_size) \
  X(UI_get_item_from_position_Op, radio_get_item_from_position) \
  X(UI_set_font_Op, radio_set_font) \
  X(UI_take_focus_on_action_Op, radio_super)
// The two lists differ in registration: radio_register_operations passes on just the listed ones,
// while the handlers here are reached through radio_do_operation without being announced as
// attributes of the class. A handler in either list takes the group, the operation and the
// argument cursor.
#define UI_RADIOGROUP_UNLISTED_OPERATIONS(X) \
  X(UI_replay_action_Op, radio_replay_action) \
  X(UI_select_item_Op, radio_select_item) \
  X(UI_toolbar_selection_Op, radio_toolbar_selection) \
  X(UI_activate_item_Op, radio_activate_item) \
  X(UI_key_press_Op, radio_key_press) \
  X(UI_get_help_text_Op, radio_get_help_text) \
  X(UI_redraw_Op, radio_redraw) \
  X(UI_activate_hot_item_Op, radio_activate_hot_item) \
  X(UI_drag_hover_Op, radio_drag_hover) \
  X(UI_drag_over_Op, radio_drag_hover) \
  X(UI_get_item_rect_Op, radio_get_item_rect) \
  X(UI_popup_notify_Op, radio_popup_notify) \
  X(UI_get_display_text_Op, radio_get_display_text)
// clang-format on

UI_OP_TABLE_DEFINE(kRadioGroupOps, UI_RADIOGROUP_OPERATIONS, UI_RADIOGROUP_UNLISTED_OPERATIONS)

int radio_do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  // radio_super is passed as the handler for operations that have no row. It is also the row of
  // UI_take_focus_on_action_Op, which is thereby registered for the class although the superclass
  // does the work.
  return _ui_krn_op_table_run(kRadioGroupOps_rows, radio_super, c, operation, args);
}

int radio_write_trail(DBHandle c, int action) {
  // What is written for an action must be what radio_read_trail expects for the same action, so a
  // change to one of these groups has to be made in both functions.
  switch (action) {
    case UI_Select_Action: return _ui_trail_write_selected_names(c, action);
    case UI_RButtonArm_Action:
    case UI_Trigger_Action: return _ui_trail_write_last_entered_item(c, action);
    case UI_Drag_Action: return _ui_trail_write_drag_item(c, action);
    case UI_Drop_Action:
    case UI_DragEnter_Action: return _ui_trail_write_drop_item(c, action);
    case UI_DragOver_Action:
    case UI_DragLeave_Action: return _ui_trail_write_drop_item_ref(c, action);
    default: break;
  }
  // The superclass's function is stored under the general method type and has to be cast back to
  // its real signature before the call. Calling it through the wrong type would be undefined
  // behaviour.
  return g_radio_super_write_trail != nullptr
             ? reinterpret_cast<ui_trail_writer>(reinterpret_cast<void (*)()>(g_radio_super_write_trail))(c, action)
             : -1;
}

int radio_read_trail(DBHandle c, int action, const WCHAR** cursor) {
  // The grouping matches radio_write_trail: selection, last entered item, dragged item, and two
  // kinds of drop item. Drop and drag enter use a different reader from drag over and drag leave,
  // just as they are written differently.
  if (action == UI_Select_Action) return _ui_trail_read_selection(c, action, cursor);
  if (action == UI_RButtonArm_Action || action == UI_Trigger_Action)
    return _ui_trail_read_last_entered_item(c, action, cursor);
  if (action == UI_Drag_Action) return _ui_trail_read_drag_item(c, action, cursor);
  if (action == UI_Drop_Action || action == UI_DragEnter_Action) return _ui_trail_read_drop_item_shown(c, action, cursor);
  if (action == UI_DragOver_Action || action == UI_DragLeave_Action) return _ui_trail_read_drop_item(c, action, cursor);
  return g_radio_super_read_trail != nullptr
             ? reinterpret_cast<ui_trail_reader>(reinterpret_cast<void (*)()>(g_radio_super_read_trail))(c, action,
                                                                                                         cursor)
             : -1;
}

int radio_register_operations(DBHandle class_key) {
  // The count is taken from the array itself, so an operation added to UI_RADIOGROUP_OPERATIONS is
  // registered without a number to adjust here.
  return _ui_krn_add_action_attrs(class_key, kRadioGroupOps_listed, static_cast<int>(std::size(kRadioGroupOps_listed)));
}
