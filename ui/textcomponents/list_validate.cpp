// The checks of a change of a List attribute before it is stored (names,
// counts against Names and GroupNames, selectable items and selections
// against the policy), and what is prepared before the store.
#include <algorithm>
#include <cstring>

#include "list_internal.h"
#include "uicomponents/attr_index.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attr_steps.h"
#include "uikernel/uimsg.h"
#include "uiplatform/services.h"
#include "uiresources/cmd_components.h"
#include "uiresources/trail.h"

namespace lst {

namespace {

constexpr const char* kCountMismatch =
    "Number of: %s, does not match number of: %s, modifying List: %s";

int word(const void* value) { return static_cast<int>(reinterpret_cast<intptr_t>(value)); }
const char* text(const void* value) { return static_cast<const char*>(value); }
bool empty_text(const void* value) { return value == nullptr || *text(value) == 0; }

int refuse_count(DBHandle c, int attribute, int base) {
  _ui_msg_error(UI_MSG_APPLICATION, kCountMismatch, name_of(c, attribute), name_of(c, base),
                path(c));
  return -1;
}

// n must equal the count of base; with allow_empty 0 elements pass too.
int list_check_count(DBHandle c, int base, int attribute, bool allow_empty, int n) {
  const int have = std::max(_ui_attr_count(c, base), 0);
  if (n == have || (n == 0 && allow_empty)) return 0;
  return refuse_count(c, attribute, base);
}

int list_check_names(DBHandle c, int attribute, const char* const* names, int n) {
  if (names == nullptr) return 0;
  int result = 0;
  for (int i = 0; i < n; ++i) {
    if (names[i] != nullptr && *names[i] != 0) continue;
    _ui_msg_error(UI_MSG_APPLICATION, "%s #%d is NULL modifying List: %s", name_of(c, attribute), i,
                  path(c));
    if (names[i] == nullptr) result = -1;
  }
  return result;
}

int list_check_group_items(DBHandle c, const char* const* names, int n) {
  if (n != group_count(c)) return refuse_count(c, UI_group_items_Attr, UI_group_names_Attr);
  if (names == nullptr) return 0;
  const Strings items(c, UI_names_Attr);
  int from = 0;
  for (int g = 0; g < n; ++g) {
    if (names[g] == nullptr || *names[g] == 0) {
      from = items.n;
      continue;
    }
    int at = from;
    while (at < items.n && (items[at] == nullptr || std::strcmp(items[at], names[g]) != 0)) ++at;
    if (at >= items.n) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s #%d is invalid modifying List: %s",
                    name_of(c, UI_group_items_Attr), g, path(c));
      return -1;
    }
    from = at;
  }
  return 0;
}

int refuse_selectables(DBHandle c, int n) {
  _ui_msg_error(UI_MSG_APPLICATION, "List has %d items, but trying to set %d selectables",
                item_count(c), n);
  return -1;
}

int list_check_selectable_items(DBHandle c, int n, const int* indices) {
  const int items = item_count(c);
  if (n > items) return refuse_selectables(c, n);
  if (indices == nullptr) return 0;
  for (int i = 0; i < n; ++i) {
    if (indices[i] >= 0 && indices[i] < items) continue;
    _ui_msg_error(UI_MSG_APPLICATION, "Did not find item %d in List %s", indices[i], path(c));
    return -1;
  }
  return 0;
}

// The policy's and the selectable set's limits on a selection of n.
int check_selection_count(DBHandle c, int n, int selectable) {
  const int policy = get(c, UI_selection_policy_Attr);
  if (policy == kSingleSelect && n > 1) {
    _ui_msg_error(UI_MSG_APPLICATION, "List is UI_SINGLE_SELECT, but trying to set %d selections",
                  n);
    return -1;
  }
  if (policy == kBrowseSelect && selectable > 0 && n != 1) {
    _ui_msg_error(UI_MSG_APPLICATION, "List is UI_BROWSE_SELECT but trying to set %d selections",
                  n);
    return -1;
  }
  if (n > selectable) {
    _ui_msg_error(UI_MSG_APPLICATION,
                  "List has %d selectable items, but trying to set %d selections", selectable, n);
    return -1;
  }
  return 0;
}

// The size of the selectable set.
int selectable_size(DBHandle c) {
  const int listed = std::max(_ui_attr_count(c, UI_selectable_items_Attr), 0);
  if (listed > 0) return listed;
  return get(c, kSelectable) != 0 ? item_count(c) : 0;
}

int list_check_selected_items(DBHandle c, int n, const int* indices) {
  if (check_selection_count(c, n, selectable_size(c)) != 0) return -1;
  if (indices == nullptr || n == 0) return 0;
  for (int i = 0; i < n; ++i) {
    if (indices[i] >= 0 && list_item_selectable(c, indices[i])) continue;
    _ui_msg_error(UI_MSG_APPLICATION, "Did not find selectable item %d in List %s", indices[i],
                  path(c));
    return -1;
  }
  return 0;
}

// 0 when v is null, empty or names an element of names; for a group, its
// reference goes into index_attribute at once.
int check_reference(DBHandle c, int names, const void* v, int index_attribute) {
  const int at = _ui_attr_string_index(c, names, text(v));
  if (!empty_text(v) && at < 0) return -1;
  if (index_attribute != 0) put(c, index_attribute, at >= 0 ? at | kGroupBit : -1);
  return 0;
}

int check_tab(DBHandle c, int attribute, int v, int position) {
  const char* const name = name_of(c, attribute);
  if (v < 0) {
    if (position < 0)
      _ui_msg_error(UI_MSG_APPLICATION, "%s must be >= 0, modifying List: %s", name, path(c));
    else
      _ui_msg_error(UI_MSG_APPLICATION, "%s [%d] must be >= 0, modifying List: %s", name, position,
                    path(c));
    return -1;
  }
  if (v > kMaxTab) {
    if (position < 0)
      _ui_msg_error(UI_MSG_APPLICATION, "%s must be <= %d, modifying List: %s", name, kMaxTab,
                    path(c));
    else
      _ui_msg_error(UI_MSG_APPLICATION, "%s [%d] must be <= %d, modifying List: %s", name, position,
                    kMaxTab, path(c));
    return -1;
  }
  return 0;
}

}  // namespace

int list_check_selectable_names(DBHandle c, int n, const char* const* names) {
  const int items = item_count(c);
  if (n > items) return refuse_selectables(c, n);
  if (names == nullptr || items == 0) return 0;
  for (int i = 0; i < n; ++i) {
    if (_ui_attr_string_index(c, UI_names_Attr, names[i]) >= 0) continue;
    _ui_msg_error(UI_MSG_APPLICATION, "Did not find item <%s> in List %s",
                  names[i] != nullptr ? names[i] : "", path(c));
    return -1;
  }
  return 0;
}

int list_check_selected_names(DBHandle c, int n, const char* const* names) {
  const int listed = std::max(_ui_attr_count(c, UI_selectable_names_Attr), 0);
  const bool all = listed == 0 && get(c, kSelectable) != 0;
  const int size = listed > 0 ? listed : all ? item_count(c) : 0;
  if (check_selection_count(c, n, size) != 0) return -1;
  if (names == nullptr || size == 0) return 0;
  const int within = all ? UI_names_Attr : UI_selectable_names_Attr;
  for (int i = 0; i < n; ++i) {
    if (_ui_attr_string_index(c, within, names[i]) >= 0) continue;
    _ui_msg_error(UI_MSG_APPLICATION, "Did not find selectable item <%s> in List %s",
                  names[i] != nullptr ? names[i] : "", path(c));
    return -1;
  }
  return 0;
}

namespace {

using list_check_step = int (*)(DBHandle c, int attribute, const void* value, int count);

int list_validate_entry_focus(DBHandle c, int /*attribute*/, const void* value, int /*count*/) {
  return list_item_selectable(c, _ui_attr_string_index(c, UI_names_Attr, text(value))) ? 0 : -1;
}

int list_validate_fixed_when_managed(DBHandle c, int attribute, const void* /*value*/, int /*count*/) {
  if (!managed(c) || get(c, UI_resizeable_Attr) != 0) return 0;
  _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify %s after managing List: %s",
                name_of(c, attribute), path(c));
  return -1;
}

int list_validate_orientation(DBHandle c, int attribute, const void* value, int /*count*/) {
  const int v = word(value);
  if (v != 0 || get(c, UI_list_type_Attr) == 0) return 0;
  _ui_msg_error(UI_MSG_APPLICATION,
                "Cannot modify %s to UI_HORIZONTAL for a non-standard type List: %s",
                name_of(c, attribute), path(c));
  return -1;
}

int list_validate_item_count(DBHandle c, int attribute, const void* /*value*/,
                                           int count) {
  return list_check_count(c, UI_names_Attr, attribute, true, count);
}

int list_validate_item_visible(DBHandle c, int /*attribute*/, const void* value, int /*count*/) {
  return _ui_attr_string_index(c, UI_names_Attr, text(value)) >= 0 ? 0 : -1;
}

int list_validate_tab_stops(DBHandle c, int attribute, const void* value, int count) {
  if (value == nullptr) return 0;
  const auto* stops = static_cast<const int*>(value);
  int result = 0;
  for (int i = 0; i < count; ++i) result |= check_tab(c, attribute, stops[i], i);
  return result;
}

int list_validate_default_tab(DBHandle c, int attribute, const void* value, int /*count*/) {
  const int v = word(value);
  return check_tab(c, attribute, v, -1);
}

int list_validate_names(DBHandle c, int attribute, const void* value, int count) {
  return list_check_names(c, attribute, static_cast<const char* const*>(value), count);
}

int list_validate_labels(DBHandle c, int attribute, const void* /*value*/, int count) {
  return list_check_count(c, UI_names_Attr, attribute, false, count);
}

int list_validate_selected_names(DBHandle c, int /*attribute*/, const void* value, int count) {
  return list_check_selected_names(c, count, static_cast<const char* const*>(value));
}

int list_validate_selectable_names(DBHandle c, int /*attribute*/, const void* value, int count) {
  return list_check_selectable_names(c, count, static_cast<const char* const*>(value));
}

int list_validate_group_labels(DBHandle c, int attribute, const void* /*value*/, int count) {
  return list_check_count(c, UI_group_names_Attr, attribute, false, count);
}

int list_validate_list_type(DBHandle c, int attribute, const void* value, int /*count*/) {
  const int v = word(value);
  if (!managed(c) || ((v ^ get(c, UI_list_type_Attr)) & kTabBit) == 0) return 0;
  _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify %s to %d after managing List: %s",
                name_of(c, attribute), v, path(c));
  return -1;
}

int list_validate_wrap(DBHandle c, int attribute, const void* value, int /*count*/) {
  const int v = word(value);
  if (v == 0 && get(c, UI_orientation_Attr) == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify %s to FALSE for a horizontal List: %s",
                  name_of(c, attribute), path(c));
    return -1;
  }
  if (v != 0 && get(c, UI_list_type_Attr) != 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify %s to TRUE for a non-standard type List: %s",
                  name_of(c, attribute), path(c));
    return -1;
  }
  return 0;
}

int list_validate_group_count(DBHandle c, int attribute, const void* /*value*/, int count) {
  return list_check_count(c, UI_group_names_Attr, attribute, true, count);
}

int list_validate_group_items(DBHandle c, int /*attribute*/, const void* value, int count) {
  return list_check_group_items(c, static_cast<const char* const*>(value), count);
}

int list_validate_focus_group(DBHandle c, int /*attribute*/, const void* value, int /*count*/) {
  return list_group_sensitive(c, _ui_attr_string_index(c, UI_group_names_Attr, text(value))) ? 0
                                                                                             : -1;
}

int list_validate_selected_items(DBHandle c, int /*attribute*/, const void* value, int count) {
  return list_check_selected_items(c, count, static_cast<const int*>(value));
}

int list_validate_drag_group(DBHandle c, int /*attribute*/, const void* value, int /*count*/) {
  return check_reference(c, UI_group_names_Attr, value, UI_drag_item_index_Attr);
}

int list_validate_drop_group(DBHandle c, int /*attribute*/, const void* value, int /*count*/) {
  return check_reference(c, UI_group_names_Attr, value, UI_drop_item_index_Attr);
}

int list_validate_last_entered_group(DBHandle c, int /*attribute*/, const void* value,
                                     int /*count*/) {
  return check_reference(c, UI_group_names_Attr, value, UI_last_entered_item_id_Attr);
}

int list_validate_item_reference(DBHandle c, int /*attribute*/, const void* value,
                                    int /*count*/) {
  return check_reference(c, UI_names_Attr, value, 0);
}

int list_validate_selectable_items(DBHandle c, int /*attribute*/, const void* value, int count) {
  return list_check_selectable_items(c, count, static_cast<const int*>(value));
}

int list_validate_image_width(DBHandle c, int attribute, const void* value, int /*count*/) {
  const int v = word(value);
  if (v == kImageSizeUnset || (v >= 0 && v <= 0xFFFF)) return 0;
  _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify %s to %d: %s", name_of(c, attribute), v,
                path(c));
  return -1;
}

int list_validate_link(DBHandle c, int attribute, const void* /*value*/, int /*count*/) {
  if (_ui_is_reading_trail() != 0 || _ui_is_replaying() != 0) return 0;
  _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify %s on List: %s", name_of(c, attribute), path(c));
  return -1;
}

// clang-format off
#define UI_LIST_CHECKS(X) \
  X(UI_entry_focus_Attr, list_validate_entry_focus) \
  X(UI_focus_Attr, list_validate_entry_focus) \
  X(UI_rows_Attr, list_validate_fixed_when_managed) \
  X(UI_columns_Attr, list_validate_fixed_when_managed) \
  X(UI_visible_rows_Attr, list_validate_fixed_when_managed) \
  X(UI_orientation_Attr, list_validate_orientation) \
  X(UI_item_activate_command_id_Attr, list_validate_item_count) \
  X(UI_item_help_text_Attr, list_validate_item_count) \
  X(UI_item_image_Attr, list_validate_item_count) \
  X(UI_item_foreground_colors_Attr, list_validate_item_count) \
  X(UI_item_background_colors_Attr, list_validate_item_count) \
  X(UI_item_user_data_Attr, list_validate_item_count) \
  X(UI_item_visible_Attr, list_validate_item_visible) \
  X(UI_tab_stops_Attr, list_validate_tab_stops) \
  X(UI_default_tab_Attr, list_validate_default_tab) \
  X(UI_names_Attr, list_validate_names) \
  X(UI_group_names_Attr, list_validate_names) \
  X(UI_labels_Attr, list_validate_labels) \
  X(UI_item_states_Attr, list_validate_labels) \
  X(UI_selected_names_Attr, list_validate_selected_names) \
  X(UI_selectable_names_Attr, list_validate_selectable_names) \
  X(UI_group_labels_Attr, list_validate_group_labels) \
  X(UI_list_type_Attr, list_validate_list_type) \
  X(UI_wrap_Attr, list_validate_wrap) \
  X(UI_group_images_Attr, list_validate_group_count) \
  X(UI_group_help_text_Attr, list_validate_group_count) \
  X(UI_group_states_Attr, list_validate_group_count) \
  X(kGroupPopupMenus, list_validate_group_count) \
  X(kGroupUserData, list_validate_group_count) \
  X(UI_group_items_Attr, list_validate_group_items) \
  X(UI_focus_group_Attr, list_validate_focus_group) \
  X(UI_selected_items_Attr, list_validate_selected_items) \
  X(UI_drag_group_Attr, list_validate_drag_group) \
  X(UI_drop_group_Attr, list_validate_drop_group) \
  X(UI_last_entered_group_Attr, list_validate_last_entered_group) \
  X(UI_last_entered_item_Attr, list_validate_item_reference) \
  X(UI_drag_item_Attr, list_validate_item_reference) \
  X(UI_drop_item_Attr, list_validate_item_reference) \
  X(UI_selectable_items_Attr, list_validate_selectable_items) \
  X(UI_image_width_Attr, list_validate_image_width) \
  X(UI_image_height_Attr, list_validate_image_width) \
  X(UI_link_Attr, list_validate_link)
// clang-format on
UI_ATTR_STEPS_DEFINE(kListChecks, list_check_step, UI_LIST_CHECKS);

}  // namespace

int list_validate(DBHandle c, int attribute, const void* value, int count) {
  const list_check_step step = _ui_attr_step_of(kListChecks, attribute);
  return step != nullptr ? step(c, attribute, value, count) : 0;
}

int list_pre_modify(DBHandle c, int attribute, const void* value, int count) {
  if (attribute == UI_item_activate_command_id_Attr) {
    list_bind_item_commands(c, false);
    const auto* commands = static_cast<void* const*>(value);
    const Strings names(c, UI_names_Attr);
    for (int i = 0; commands != nullptr && i < count && i < names.n; ++i) {
      if (commands[i] != nullptr)
        _uicmd_cmd_register_item_action(static_cast<uiCmdCommand*>(commands[i]), c, names[i],
                                        kActivateAction);
    }
  } else if (attribute == UI_selectable_names_Attr || attribute == UI_selectable_items_Attr) {
    put(c, kSelectable, 1);
  }
  return 0;
}

}  // namespace lst
