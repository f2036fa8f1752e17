// The List's model: the predicates on items and groups, the arrays derived
// from others (selection and selectable items by name and by index, group
// starts, column labels, the check count), the default selection, and what
// follows the change of an attribute.
#include <algorithm>
#include <cstring>

#include "list_internal.h"
#include "rtlcore/xar.h"
#include "uicomponents/attr_index.h"
#include "uicomponents/selectable_items.h"
#include "uikernel/attr_ids.h"
#include "uikernel/db.h"
#include "uiresources/cmd_components.h"

namespace lst {

// A negative count from the kernel reads as no items, so callers may use the result as a loop
// bound or a vector size without a check of their own.
int item_count(DBHandle c) { return std::max(_ui_attr_count(c, UI_names_Attr), 0); }
int group_count(DBHandle c) { return std::max(_ui_attr_count(c, UI_group_names_Attr), 0); }

// Replaces the whole array. An empty vector goes out as a null pointer with count 0, the same form
// the rest of the model uses to clear an attribute.
void put_ints(DBHandle c, int attribute, const std::vector<int>& values) {
  _ui_attr_modify(c, attribute, values.empty() ? nullptr : values.data(),
                  static_cast<int>(values.size()));
}

// The result is a copy, so a caller can sort it, drop duplicates or change an entry and then write
// it back to the same attribute with put_ints.
std::vector<int> ints(DBHandle c, int attribute) {
  const Ints a(c, attribute);
  return std::vector<int>(a.at, a.at + a.n);
}

// Wide texts serve labels and help, narrow ones serve names. The count must not be negative,
// because the cast to size_t would turn -1 into a huge size; the callers pass item_count or
// group_count, which stop at 0.
void put_empty_texts(DBHandle c, int attribute, int count, bool wide) {
  if (wide) {
    const std::vector<const char16_t*> texts(static_cast<size_t>(count), u"");
    _ui_attr_modify(c, attribute, texts.empty() ? nullptr : texts.data(), count);
  } else {
    const std::vector<const char*> texts(static_cast<size_t>(count), "");
    _ui_attr_modify(c, attribute, texts.empty() ? nullptr : texts.data(), count);
  }
}

// ---- Predicates -----------------------------------------------------------------------------

bool list_item_selectable(DBHandle c, int item) {
  // An empty list does not mean that nothing can be selected: kSelectable then answers for every
  // item in range. With entries, the list alone decides, and the binary search needs it ascending.
  // For {2, 5, 9} item 5 is found and item 4 is not.
  const Ints selectable(c, UI_selectable_items_Attr);
  if (selectable.n == 0) return get(c, kSelectable) != 0 && item >= 0 && item < item_count(c);
  return std::binary_search(selectable.at, selectable.at + selectable.n, item);
}

bool list_item_check_sensitive(DBHandle c, int item) {
  // An empty array restricts nothing. One with entries also refuses the items past its end: with
  // {1, 0}, item 0 goes on to the selectable test, while items 1 and 2 are refused here.
  const Ints sensitive(c, kCheckSensitive);
  if (sensitive.n > 0 && (item < 0 || item >= sensitive.n || sensitive[item] == 0)) return false;
  return list_item_selectable(c, item);
}

bool list_item_check_visible(DBHandle c, int item) {
  // Visibility does not depend on selectability. Without an array every index counts as visible,
  // even one out of range; with an array, an item past its end is hidden.
  const Ints visible(c, kCheckVisible);
  return visible.n == 0 || (item >= 0 && item < visible.n && visible[item] != 0);
}

bool list_group_sensitive(DBHandle c, int group) {
  // Tested before the array, so that -1 is insensitive even when no sensitivities are stored. No
  // upper bound is checked in that case, so the caller answers for the group existing.
  if (group < 0) return false;
  const Ints sensitive(c, kGroupSensitivities);
  return sensitive.n == 0 || (group < sensitive.n && sensitive[group] != 0);
}

// Tests one bit, because the list type word carries others beside it, such as kTabBit.
bool check_list(DBHandle c) { return (get(c, UI_list_type_Attr) & kCheckBit) != 0; }

// The first source with entries decides: the sensitivities, then the selectable items, then the
// number of stored states if kSelectable is set. Sensitivities {1, 0, 1} give 2. The negated
// result is the check sum of a List with nothing checked.
int list_checkable_count(DBHandle c) {
  const Ints sensitive(c, kCheckSensitive);
  if (sensitive.n > 0)
    return static_cast<int>(
        std::count_if(sensitive.at, sensitive.at + sensitive.n, [](int v) { return v != 0; }));
  const int selectable = std::max(_ui_attr_count(c, UI_selectable_items_Attr), 0);
  if (selectable > 0) return selectable;
  return get(c, kSelectable) != 0 ? std::max(_ui_attr_count(c, UI_item_states_Attr), 0) : 0;
}

// The sum takes +1 for a checked item and -1 for an unchecked one, so it reaches the number of
// counted items when all are checked and its negative when none is. With every item sensitive,
// states {1, 0, 5, 2} are stored as {1, 0, 1, 2} and sum to 1.
void list_recount_check_state(DBHandle c) {
  std::vector<int> states = ints(c, UI_item_states_Attr);
  int sum = 0;
  for (int i = 0; i < static_cast<int>(states.size()); ++i) {
    int& state = states[static_cast<size_t>(i)];
    // State 2 and insensitive items stay out of the sum and keep their stored value, even one that
    // is neither 0 nor 1.
    if (state == 2 || !list_item_check_sensitive(c, i)) continue;
    if (state != 0) state = 1;
    sum += state != 0 ? 1 : -1;
  }
  if (!states.empty())
    _ui_attr_modify(c, UI_item_states_Attr, states.data(), static_cast<int>(states.size()));
  put(c, kCheckState, sum);
}

// ---- Derived arrays -------------------------------------------------------------------------

void list_selected_items_from_names(DBHandle c) {
  const Strings names(c, UI_selected_names_Attr);
  // Filled by the call below and owned here from then on, so it is freed at the end, after the
  // modify has read it. A negative count is taken as 0 and clears the selection.
  int* indices = nullptr;
  const int n = _ui_genclass_indices_from_names(c, UI_names_Attr, names.n, names.at, &indices);
  _ui_attr_modify(c, UI_selected_items_Attr, indices, std::max(n, 0));
  if (indices != nullptr) xar_free(&indices);
}

// The names of the items of an index list, in its order.
std::vector<const char*> names_of_items(DBHandle c, int attribute) {
  // Indices outside the names are dropped, so the result can be shorter than the index list. It
  // holds pointers to the item names and not copies, so use it before the names change.
  const Ints indices(c, attribute);
  const Strings names(c, UI_names_Attr);
  std::vector<const char*> out;
  for (int i = 0; i < indices.n; ++i) {
    if (indices[i] >= 0 && indices[i] < names.n) out.push_back(names[indices[i]]);
  }
  return out;
}

// Changes only the tail that differs. With {a, b, c} stored and {a, b, d, e} wanted, keep becomes
// 2, c is removed at position 2, and d and e are inserted there.
void list_selected_names_from_items(DBHandle c) {
  const std::vector<const char*> names = names_of_items(c, UI_selected_items_Attr);
  const int want = static_cast<int>(names.size());
  // The names the stored list already starts with stay: a selection that
  // grows (Shift+End over a long list) copies only the names it gained.
  int keep = 0;
  {
    // This view lives in its own block, so that it is gone before the insert below changes the
    // array it looks at.
    const Strings have(c, UI_selected_names_Attr);
    while (keep < want && keep < have.n && have[keep] != nullptr &&
           std::strcmp(have[keep], names[static_cast<size_t>(keep)]) == 0)
      ++keep;
    if (keep < have.n) _ui_attr_remove_array(c, UI_selected_names_Attr, have.n - keep, keep);
  }
  if (keep < want)
    _ui_attr_insert_array(c, UI_selected_names_Attr, names.data() + keep, want - keep, keep);
}

namespace {

// Runs some time after it was registered, when the component may already be destroyed, hence the
// test of the handle.
void refresh_selected_names(DBHandle c) {
  if (db_key_is_valid(c) != 0) list_selected_names_from_items(c);
}

}  // namespace

// Puts off the rebuild. It looks the stored indices up in the item names of the moment it runs, so
// whoever renames, inserts, moves or deletes items must call list_selected_names_now first.
void list_selected_names_later(DBHandle c) {
  db_mark_stale(c, UI_selected_names_Attr, refresh_selected_names);
}

void list_selected_names_now(DBHandle c) { db_refresh_stale(c, UI_selected_names_Attr); }

// A group with no first item, or with one whose name is unknown, starts at the item count, just
// past the last item. In a List of 10 items it gets 10.
void list_group_indices_from_names(DBHandle c) {
  const Strings firsts(c, UI_group_items_Attr);
  const int items = item_count(c);
  std::vector<int> indices;
  for (int g = 0; g < firsts.n; ++g) {
    const int at = firsts[g] != nullptr && *firsts[g] != 0
                       ? _ui_attr_string_index(c, UI_names_Attr, firsts[g])
                       : -1;
    indices.push_back(at >= 0 ? at : items);
  }
  put_ints(c, kGroupItemIndices, indices);
}

// The reverse of list_group_indices_from_names. An index past the last item becomes an empty name,
// which the other direction turns into the item count again.
void list_group_names_from_indices(DBHandle c) {
  const Ints indices(c, kGroupItemIndices);
  const Strings names(c, UI_names_Attr);
  std::vector<const char*> firsts;
  for (int g = 0; g < indices.n; ++g)
    firsts.push_back(indices[g] >= 0 && indices[g] < names.n ? names[indices[g]] : "");
  _ui_attr_modify(c, UI_group_items_Attr, firsts.empty() ? nullptr : firsts.data(),
                  static_cast<int>(firsts.size()));
}

void list_split_column_labels(DBHandle c) {
  if ((get(c, UI_list_type_Attr) & kTabBit) == 0) {
    _ui_attr_modify(c, kColumnLabels, nullptr, 0);
    return;
  }
  const auto* label = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(c, UI_column_label_Attr));
  const std::u16string all = label != nullptr ? label : u"";
  std::vector<std::u16string> fields;
  // Gives one field more than there are tabs, empty ones included: a label "Name, tab, Size, tab"
  // yields "Name", "Size" and "". An empty or absent label yields a single empty field.
  for (size_t at = 0;;) {
    const size_t tab = all.find(u'\t', at);
    fields.push_back(all.substr(at, tab == std::u16string::npos ? tab : tab - at));
    if (tab == std::u16string::npos) break;
    at = tab + 1;
  }
  // The pointers are taken once all fields are in place. Taken inside the loop above, they could
  // dangle when the growing vector moves its strings.
  std::vector<const char16_t*> texts;
  for (const std::u16string& f : fields) texts.push_back(f.c_str());
  _ui_attr_modify(c, kColumnLabels, texts.data(), static_cast<int>(texts.size()));
}

// Browse selection holds on to one selected item where it can: the first selectable one, or item 0
// when no list restricts the choice. Any other policy, an empty List or one with nothing
// selectable ends with both selection lists empty.
void list_reset_selection(DBHandle c) {
  const Ints selectable(c, UI_selectable_items_Attr);
  const bool any = selectable.n > 0 || get(c, kSelectable) != 0;
  if (get(c, UI_selection_policy_Attr) == kBrowseSelect && item_count(c) > 0 && any) {
    put_ints(c, UI_selected_items_Attr, {selectable.n > 0 ? selectable[0] : 0});
    list_selected_names_from_items(c);
    return;
  }
  _ui_attr_modify(c, UI_selected_items_Attr, nullptr, 0);
  _ui_attr_modify(c, UI_selected_names_Attr, nullptr, 0);
}

// Commands and names run in parallel, and the walk stops at the shorter array. A null entry is an
// item without a command.
void list_bind_item_commands(DBHandle c, bool bind) {
  const Array<void* const> commands(c, UI_item_activate_command_id_Attr);
  const Strings names(c, UI_names_Attr);
  for (int i = 0; i < commands.n && i < names.n; ++i) {
    auto* command = static_cast<uiCmdCommand*>(commands[i]);
    if (command == nullptr) continue;
    if (bind)
      _uicmd_cmd_register_item_action(command, c, names[i], kActivateAction);
    else
      _uicmd_cmd_unregister_item_action(command, c, names[i], kActivateAction);
  }
}

namespace {

// With force everything tied to the items goes. Without it, stored arrays stay unless labels are
// missing, the list checks object to the names, or the number of states differs from the number of
// items.
void reset_item_side(DBHandle c, bool force) {
  const int n = item_count(c);
  if (force || _ui_attr_count(c, UI_labels_Attr) <= 0) put_empty_texts(c, UI_labels_Attr, n, true);
  const Strings selectable(c, UI_selectable_names_Attr);
  if (force || list_check_selectable_names(c, selectable.n, selectable.at) != 0) {
    _ui_attr_modify(c, UI_selectable_names_Attr, nullptr, 0);
    _ui_attr_modify(c, UI_selectable_items_Attr, nullptr, 0);
    // With the list now empty, this flag is what makes every item selectable.
    put(c, kSelectable, 1);
  }
  const Strings selected(c, UI_selected_names_Attr);
  if (force || list_check_selected_names(c, selected.n, selected.at) != 0) {
    _ui_attr_modify(c, UI_selected_names_Attr, nullptr, 0);
    _ui_attr_modify(c, UI_selected_items_Attr, nullptr, 0);
  }
  if (force) {
    for (int attribute : {UI_item_image_Attr, UI_item_help_text_Attr, UI_item_user_data_Attr,
                          UI_item_foreground_colors_Attr, UI_item_background_colors_Attr,
                          kCheckSensitive, kCheckVisible})
      _ui_attr_modify(c, attribute, nullptr, 0);
    // Unbinding reads the command array, so it comes before the line that clears it.
    list_bind_item_commands(c, false);
    _ui_attr_modify(c, UI_item_activate_command_id_Attr, nullptr, 0);
  }
  if (check_list(c) && (force || _ui_attr_count(c, UI_item_states_Attr) != n)) {
    put_ints(c, UI_item_states_Attr, std::vector<int>(static_cast<size_t>(n), 0));
    // Every state is 0 now, so each checkable item counts -1: five of them give -5, with no walk
    // over the items.
    put(c, kCheckState, -list_checkable_count(c));
  }
}

// Gives each basic array one entry per group. Without force an array that has any entries is left
// alone, and the optional arrays (images, menus, sensitivities, user data) are dropped only with
// force.
void reset_group_side(DBHandle c, bool force) {
  const int n = group_count(c);
  const auto empty = [&](int attribute) { return force || _ui_attr_count(c, attribute) <= 0; };
  if (empty(UI_group_items_Attr)) put_empty_texts(c, UI_group_items_Attr, n, false);
  if (empty(kGroupItemIndices)) put_ints(c, kGroupItemIndices, std::vector<int>(n, 0));
  if (empty(UI_group_labels_Attr)) put_empty_texts(c, UI_group_labels_Attr, n, true);
  if (empty(UI_group_help_text_Attr)) put_empty_texts(c, UI_group_help_text_Attr, n, true);
  if (empty(UI_group_states_Attr)) put_ints(c, UI_group_states_Attr, std::vector<int>(n, 1));
  if (!force) return;
  for (int attribute :
       {UI_group_images_Attr, kGroupPopupMenus, kGroupSensitivities, kGroupUserData})
    _ui_attr_modify(c, attribute, nullptr, 0);
}

// Rebuilds one of a pair of selection lists from the other.
void rebuild_selection(DBHandle c, int attribute) {
  if (attribute == UI_selected_items_Attr) {
    // Indices may come unordered and repeated: {7, 2, 2} is stored as {2, 7} before the names are
    // taken from it.
    std::vector<int> items = ints(c, UI_selected_items_Attr);
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    put_ints(c, UI_selected_items_Attr, items);
    list_selected_names_from_items(c);
  } else {
    list_selected_items_from_names(c);
  }
  put(c, UI_mixed_value_Attr, 0);
  const Ints selected(c, UI_selected_items_Attr);
  // An emptied selection leaves the focus and the anchor where they were.
  if (selected.n == 0) return;
  put(c, UI_focus_item_Attr, selected[selected.n - 1]);
  put(c, UI_sel_anchor_pos_Attr, selected[selected.n - 1]);
  _ui_attr_modify(c, kInitSelectedItems, nullptr, 0);
}

void rebuild_selectable(DBHandle c, int attribute) {
  // Sorting is what lets list_item_selectable use a binary search, and the names are derived after
  // it so that both lists share one order.
  if (attribute == UI_selectable_items_Attr) {
    std::vector<int> items = ints(c, UI_selectable_items_Attr);
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    put_ints(c, UI_selectable_items_Attr, items);
    _ui_selectable_items_to_names(c);
  } else {
    _ui_names_to_selectable_items(c);
  }
  // Without sensitivities, selectability decides which items enter the check sum, so the sum is
  // counted again.
  if (_ui_attr_count(c, kCheckSensitive) <= 0 && _ui_attr_count(c, UI_item_states_Attr) > 0)
    list_recount_check_state(c);
  const Ints selected(c, UI_selected_items_Attr);
  for (int i = 0; i < selected.n; ++i) {
    // One selected item that can no longer be selected is enough: the List is treated as if its
    // policy had just been set, which resets the whole selection. The loop ends there, because the
    // array it walks has been replaced.
    if (!list_item_selectable(c, selected[i])) {
      list_post_modify(c, UI_selection_policy_Attr);
      return;
    }
  }
}

// Moves the focus word to what the stored name names, and empties the name.
void take_focus_name(DBHandle c, int attribute, int names, int bit) {
  const auto* name = static_cast<const char*>(_ui_attr_retrieve_ptr(c, attribute));
  // Looked up before the attribute is emptied, since the name is read from that attribute. An
  // unknown name leaves the focus word as it was, but is emptied all the same.
  const int at = _ui_attr_string_index(c, names, name);
  _ui_attr_modify_int(c, attribute, "");
  if (at >= 0) put(c, UI_focus_item_Attr, at | bit);
}

}  // namespace

// The side is the attribute that changed: item names spare the groups, group names spare the
// items, and any other value, such as the list type, covers both.
void list_reset_dependents(DBHandle c, int side, bool force) {
  if (side != UI_group_names_Attr) reset_item_side(c, force);
  if (side != UI_names_Attr) reset_group_side(c, force);
  if (!force) return;
  for (int attribute : {kChildren, kChildItems, kChildColumns, kChildRects})
    _ui_attr_modify(c, attribute, nullptr, 0);
}

namespace {

int update_model(DBHandle c, int attribute) {
  switch (attribute) {
    // New names void everything derived from the old ones, and then fall through to choose the
    // default selection for the policy.
    case UI_names_Attr: list_reset_dependents(c, attribute, true); [[fallthrough]];
    case UI_selection_policy_Attr:
      put(c, UI_mixed_value_Attr, 0);
      list_reset_selection(c);
      return 0;
    case UI_group_names_Attr: list_reset_dependents(c, attribute, true); return 0;
    case UI_group_items_Attr: list_group_indices_from_names(c); return 0;
    case UI_help_text_Attr:
      _ui_attr_modify_int(c, UI_default_help_text_Attr,
                          _ui_attr_retrieve_ptr(c, UI_help_text_Attr));
      return 0;
    case UI_orientation_Attr:
    case UI_wrap_Attr:
      if (get(c, UI_orientation_Attr) == 0) put(c, UI_wrap_Attr, 1);
      return 0;
    case UI_entry_focus_Attr:
    case UI_focus_Attr:
      // Until the List is managed the name simply stays stored.
      if (managed(c)) take_focus_name(c, attribute, UI_names_Attr, 0);
      return 0;
    case UI_focus_group_Attr:
      if (managed(c)) take_focus_name(c, attribute, UI_group_names_Attr, kGroupBit);
      return 0;
    case UI_tab_stops_Attr:
    case UI_default_tab_Attr:
      _ui_attr_modify(c, kColumnStops, nullptr, 0);
      list_split_column_labels(c);
      return 0;
    case UI_column_label_Attr: list_split_column_labels(c); return 0;
    case UI_selected_names_Attr:
    case UI_selected_items_Attr: rebuild_selection(c, attribute); return 0;
    case UI_selectable_names_Attr:
    case UI_selectable_items_Attr: rebuild_selectable(c, attribute); return 0;
    case UI_list_type_Attr:
      list_split_column_labels(c);
      if (check_list(c)) {
        // No force here: turning into a check list keeps labels and selections that still fit and
        // adds the missing states.
        list_reset_dependents(c, UI_list_type_Attr, false);
        return 0;
      }
      for (int array : {UI_item_states_Attr, kCheckSensitive, kCheckVisible})
        _ui_attr_modify(c, array, nullptr, 0);
      put(c, kCheckState, 0);
      return 0;
    case UI_mixed_value_Attr:
      // A mixed value stands for no particular items, so both selection lists are emptied. Setting
      // it to 0 leaves them alone.
      if (get(c, UI_mixed_value_Attr) != 0) {
        _ui_attr_modify(c, UI_selected_names_Attr, nullptr, 0);
        _ui_attr_modify(c, UI_selected_items_Attr, nullptr, 0);
      }
      return 0;
    case UI_item_states_Attr: list_recount_check_state(c); return 0;
    default: return 0;
  }
}

}  // namespace

// Repaints for every attribute, including those update_model does nothing about.
// rebuild_selectable calls back into this function with the selection policy, so it must stay
// reentrant.
int list_post_modify(DBHandle c, int attribute) {
  const int result = update_model(c, attribute);
  list_repaint(c);
  return result;
}

}  // namespace lst
