// One item's attributes: changing them (ItemModify) and answering them
// (ItemInquire), with the item's selectability, selection and check state.
#include <algorithm>
#include <cstring>
#include <string>

#include "ctwcfun/wstrfun.h"
#include "list_internal.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/attr_index.h"
#include "uicomponents/selectable_items.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attr_steps.h"
#include "uikernel/attrcore.h"
#include "uikernel/device_hash.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiresources/cmd_components.h"
#include "uiresources/genclass_upcalls.h"

namespace lst {

namespace {

// Stores value at item (every item for a negative one) of a per-item int
// array, filling a missing array with fallback; whether anything changed.
bool store_int(DBHandle c, int attribute, int item, int value, int fallback) {
  // A missing array, or one of the wrong length, is rebuilt before the comparison copy is taken,
  // so the filling alone does not count as a change. With 3 items, no array and fallback 1,
  // storing 0 at item 1 gives 1, 0, 1 and true, while storing 1 gives 1, 1, 1 and false. The array
  // is written in both cases.
  const int n = item_count(c);
  std::vector<int> values = ints(c, attribute);
  if (static_cast<int>(values.size()) != n) values.assign(static_cast<size_t>(n), fallback);
  const std::vector<int> before = values;
  if (item < 0)
    std::fill(values.begin(), values.end(), value);
  else if (item < n)
    values[static_cast<size_t>(item)] = value;
  put_ints(c, attribute, values);
  return values != before;
}

// Both -1 and 255 count as no colour to show. item_set_colour asks this to avoid creating an array
// that would hold nothing visible.
bool colour_shown(int colour) { return colour != -1 && colour != 255; }

// The selectability of one item.
bool set_selectable(DBHandle c, int item, bool on) {
  // An empty selectable list is ambiguous on its own: kSelectable tells whether it stands for all
  // items (1) or for none (0). A negative item sets that short form; a single item that differs
  // from the rest needs a real list of indices.
  const int n = item_count(c);
  if (item < 0) {
    _ui_attr_modify(c, UI_selectable_names_Attr, nullptr, 0);
    put(c, kSelectable, on ? 1 : 0);
    list_post_modify(c, UI_selectable_names_Attr);
    return true;
  }
  if (list_item_selectable(c, item) == on) return false;
  std::vector<int> listed = ints(c, UI_selectable_items_Attr);
  // The item was selectable although the list is empty, so the list stood for all items and the
  // others must now be written out. Of 4 items, switching off item 2 leaves 0, 1, 3.
  if (listed.empty() && !on) {
    for (int i = 0; i < n; ++i)
      if (i != item) listed.push_back(i);
  } else if (on) {
    // Inserting at the lower bound keeps the list ascending, which the search for the next focus
    // item below depends on in later calls.
    listed.insert(std::lower_bound(listed.begin(), listed.end(), item), item);
  } else {
    listed.erase(std::find(listed.begin(), listed.end(), item));
  }
  if (!on && get(c, UI_focus_item_Attr) == item) {
    // The focus goes to the next selectable item, or the previous one.
    const auto next = std::upper_bound(listed.begin(), listed.end(), item);
    // With 0, 1, 3 left after item 2 is switched off, the focus moves to 3; with only 0, 1 left it
    // falls back to 1. When nothing is left, the focus word stays as it was.
    if (next != listed.end())
      put(c, UI_focus_item_Attr, *next);
    else if (next != listed.begin())
      put(c, UI_focus_item_Attr, *(next - 1));
  }
  put_ints(c, UI_selectable_items_Attr, listed);
  // The names are derived from the indices, so this has to follow the write of the index list.
  _ui_selectable_items_to_names(c);
  // An emptied list must also clear the flag, or it would read as all items being selectable.
  put(c, kSelectable, listed.empty() ? 0 : 1);
  // Without a kCheckSensitive array of its own, a check list's total can depend on selectability,
  // so it is built again after the change.
  if (_ui_attr_count(c, kCheckSensitive) <= 0 && _ui_attr_count(c, UI_item_states_Attr) > 0)
    list_recount_check_state(c);
  return true;
}

// 1 changed, 0 unchanged, -1 refused; only _SelectedItems is written.
int set_selected(DBHandle c, int item, bool on) {
  // The policies are compared by order: up to kBrowseSelect at most one item is selected, up to
  // kExtendedSelect several may be, and beyond that a request is ignored. The caller has to
  // rebuild the selected names when the answer is 1.
  std::vector<int> selected = ints(c, UI_selected_items_Attr);
  const int policy = get(c, UI_selection_policy_Attr);
  if (policy <= kBrowseSelect) {
    if (on) {
      // Tested before the policy, so that asking for what is already selected is not refused even
      // under kNoSelect.
      if (!selected.empty() && selected.front() == item) return 0;
      if (policy == kNoSelect) return -1;
      put_ints(c, UI_selected_items_Attr, {item});
      return 1;
    }
    if (selected.size() != 1 || selected.front() != item) return 0;
    // Browse selection may not be emptied by deselecting its one item; only selecting another item
    // replaces it.
    if (policy == kBrowseSelect) return -1;
    put_ints(c, UI_selected_items_Attr, {});
    return 1;
  }
  if (policy > kExtendedSelect) return 0;
  // The list is kept ascending, and list_item_inquire searches it by halves. Selecting 3 in 1, 4
  // finds the place of 4 and gives 1, 3, 4.
  const auto at = std::lower_bound(selected.begin(), selected.end(), item);
  const bool has = at != selected.end() && *at == item;
  if (has == on) return 0;
  if (on)
    selected.insert(at, item);
  else
    selected.erase(at);
  put_ints(c, UI_selected_items_Attr, selected);
  return 1;
}

}  // namespace

// Keeps kCheckState, a running total over the check sensitive items, in step with the states: a
// checked item counts 1, an unchecked one -1. An index outside the states is ignored, so a
// negative item does not mean every item here.
void list_set_check_state(DBHandle c, int item, int state) {
  std::vector<int> states = ints(c, UI_item_states_Attr);
  if (item < 0 || item >= static_cast<int>(states.size())) return;
  const int old = states[static_cast<size_t>(item)];
  // Any nonzero request becomes 1, so state 2 cannot be set through this function.
  const int now = state != 0 ? 1 : 0;
  if (old == now) return;
  states[static_cast<size_t>(item)] = now;
  put_ints(c, UI_item_states_Attr, states);
  // A flip takes away one sign and adds the other, hence the step of 2. States 1, 0, 0 total -1,
  // and checking the second item makes it 1.
  if (old != 2 && list_item_check_sensitive(c, item))
    put(c, kCheckState, get(c, kCheckState) + (now != 0 ? 2 : -2));
}

namespace {

// A missing array and an index out of range both read as no command, so callers need only test for
// null.
uiCmdCommand* command_of(DBHandle c, int item) {
  const Array<void* const> commands(c, UI_item_activate_command_id_Attr);
  return item >= 0 && item < commands.n ? static_cast<uiCmdCommand*>(commands[item]) : nullptr;
}

// The item must be a valid index; item_set_name checks that first. A failure is reported before
// anything is changed.
int rename_item(DBHandle c, int item, const char* name) {
  if (name == nullptr || *name == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "List: item name is NULL for %s", path(c));
    return -1;
  }
  const Strings names(c, UI_names_Attr);
  // Comes before the search for duplicates, which would otherwise find the item itself and refuse
  // its own name.
  if (std::strcmp(names[item], name) == 0) return 0;
  if (_ui_attr_string_index(c, UI_names_Attr, name) >= 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "List: %s already contains an item named %s", path(c), name);
    return -1;
  }
  const std::string old = names[item];
  // A command knows its items by name, so it has to be unregistered under the old name and
  // registered again under the new one.
  uiCmdCommand* command = command_of(c, item);
  if (command != nullptr)
    _uicmd_cmd_unregister_item_action(command, c, old.c_str(), kActivateAction);
  // Removing and inserting at the same index keeps the item's position, so the arrays beside Names
  // need no change.
  _ui_attr_remove_array(c, UI_names_Attr, 1, item);
  _ui_attr_insert_array(c, UI_names_Attr, &name, 1, item);
  if (command != nullptr) _uicmd_cmd_register_item_action(command, c, name, kActivateAction);
  // The index lists are still right after a rename. The three name lists are therefore rebuilt
  // from them, or they would go on holding the old name.
  list_selected_names_from_items(c);
  _ui_selectable_items_to_names(c);
  list_group_names_from_indices(c);
  return 0;
}

using item_modify_step = int (*)(DBHandle c, int item, int id, ui_arg_cursor* args);

int item_set_bitmap(DBHandle c, int item, int /*id*/, ui_arg_cursor* args) {
  const int n = item_count(c);
  const bool one = item >= 0 && item < n;
  const auto* p = static_cast<const char*>(args->next_ptr());
  const char* image = p != nullptr ? p : "";
  if (*image != 0) uigc_image_load(c, image, 0);
  std::vector<std::string> images;
  const Strings old(c, UI_item_image_Attr);
  // An array that does not have one entry per item is treated as missing and starts out as empty
  // names, so the item's index always fits the list.
  for (int i = 0; i < n; ++i) images.emplace_back(old.n == n ? old[i] : "");
  if (one) {
    if (!images[static_cast<size_t>(item)].empty() &&
        images[static_cast<size_t>(item)] != image)
      uigc_image_unload(c, images[static_cast<size_t>(item)].c_str());
    images[static_cast<size_t>(item)] = image;
  } else if (item < 0) {
    std::fill(images.begin(), images.end(), image);
  }
  // These pointers refer to the strings in images, which therefore must stay unchanged until the
  // array has been written.
  std::vector<const char*> out;
  for (const std::string& s : images) out.push_back(s.c_str());
  _ui_attr_modify(c, UI_item_image_Attr, out.data(), n);
  list_post_modify(c, UI_item_image_Attr);
  return 0;
}

// Serves four ids: the label or the help text, each given as a string or as a catalogue message
// id. The argument is an int for the message ids and a pointer for the others, so the id decides
// how the cursor is read.
int item_set_text(DBHandle c, int item, int id, ui_arg_cursor* args) {
  const int n = item_count(c);
  const bool label = id == UI_label_Attr || id == UI_label_msg_id_Attr;
  const char16_t* p = nullptr;
  if (id == UI_label_msg_id_Attr || id == UI_help_text_msg_id_Attr) {
    // A catalogue message's text.
    const int message = args->next_int();
    // Message id 0 is never looked up and ends in the same error as an id without a text.
    p = message != 0 ? _ui_msg_text(message, 0) : nullptr;
    if (p == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION,
                    "Cannot find message id %08x found modifying component: %s",
                    static_cast<unsigned>(message), path(c));
      return -1;
    }
  } else {
    p = static_cast<const char16_t*>(args->next_ptr());
  }
  const std::u16string text = p != nullptr ? p : u"";
  const int attribute = label ? UI_labels_Attr : UI_item_help_text_Attr;
  const Array<char16_t* const> old(c, attribute);
  std::vector<std::u16string> texts;
  const auto* default_help =
      static_cast<const char16_t*>(_ui_attr_retrieve_ptr(c, UI_default_help_text_Attr));
  // Without a DefaultHelpText the new text fills the other entries.
  const std::u16string fallback =
      label ? u""
            : (item < 0 || default_help == nullptr ? text : std::u16string(default_help));
  // With 3 items, no help texts and a default of D, setting item 1 to X gives D, X, D; without a
  // default it gives X, X, X. Labels are padded with empty texts instead.
  for (int i = 0; i < n; ++i)
    texts.push_back(old.n == n && old[i] != nullptr ? old[i] : fallback);
  for (int i = 0; i < n; ++i)
    if (i == item || item < 0) texts[static_cast<size_t>(i)] = text;
  std::vector<const char16_t*> out;
  for (const std::u16string& s : texts) out.push_back(s.c_str());
  _ui_attr_modify(c, attribute, out.data(), n);
  list_post_modify(c, attribute);
  return 0;
}

int item_set_sensitive(DBHandle c, int item, int /*id*/, ui_arg_cursor* args) {
  set_selectable(c, item, args->next_int() != 0);
  return 0;
}

int item_set_set(DBHandle c, int item, int /*id*/, ui_arg_cursor* args) {
  // The value is read before the List is tested, so that the cursor stands at the next pair even
  // when this one has no effect.
  const int state = args->next_int();
  if (check_list(c) && _ui_attr_count(c, UI_item_states_Attr) > 0)
    list_set_check_state(c, item, state);
  return 0;
}

int item_set_check(DBHandle c, int item, int id, ui_arg_cursor* args) {
  const int on = args->next_int() != 0 ? 1 : 0;
  if (!check_list(c)) return 0;
  const int attribute = id == UI_check_visible_Attr ? kCheckVisible : kCheckSensitive;
  // A missing array already reads as on for all items, as the fallback of 1 below shows, so
  // switching everything on just removes it.
  if (item < 0 && on != 0)
    _ui_attr_modify(c, attribute, nullptr, 0);
  else
    store_int(c, attribute, item, on, 1);
  // Only sensitivity decides whether an item counts in kCheckState; visibility leaves the total
  // alone.
  if (attribute == kCheckSensitive) list_recount_check_state(c);
  return 0;
}

int item_set_colour(DBHandle c, int item, int id, ui_arg_cursor* args) {
  const int colour = args->next_int();
  const int attribute = id == UI_foreground_color_Attr ? UI_item_foreground_colors_Attr
                                                       : UI_item_background_colors_Attr;
  // No array means no item has a colour, so a request for none has nothing to store. Once the
  // array exists, -1 and 255 are stored like other values.
  if (_ui_attr_count(c, attribute) <= 0 && !colour_shown(colour)) return 0;
  store_int(c, attribute, item, colour, -1);
  return 0;
}

int item_set_user_data(DBHandle c, int item, int /*id*/, ui_arg_cursor* args) {
  const int n = item_count(c);
  void* value = args->next_ptr();
  std::vector<void*> data(static_cast<size_t>(n), nullptr);
  const Array<void* const> old(c, UI_item_user_data_Attr);
  for (int i = 0; i < n && old.n == n; ++i) data[static_cast<size_t>(i)] = old[i];
  for (int i = 0; i < n; ++i)
    if (i == item || item < 0) data[static_cast<size_t>(i)] = value;
  _ui_attr_modify(c, UI_item_user_data_Attr, data.data(), n);
  return 0;
}

int item_set_activate_command_id(DBHandle c, int item, int /*id*/, ui_arg_cursor* args) {
  const int n = item_count(c);
  const bool one = item >= 0 && item < n;
  auto* command = static_cast<uiCmdCommand*>(args->next_ptr());
  // A command belongs to one item, so a negative or too large index is passed over without an
  // error, unlike in item_set_name.
  if (!one) return 0;
  const Strings names(c, UI_names_Attr);
  // The old command lets go of the item's name before the new one takes it. A null command leaves
  // the item with none.
  if (uiCmdCommand* old = command_of(c, item); old != nullptr)
    _uicmd_cmd_unregister_item_action(old, c, names[item], kActivateAction);
  if (command != nullptr)
    _uicmd_cmd_register_item_action(command, c, names[item], kActivateAction);
  std::vector<void*> commands(static_cast<size_t>(n), nullptr);
  const Array<void* const> old(c, UI_item_activate_command_id_Attr);
  for (int i = 0; i < n && old.n == n; ++i) commands[static_cast<size_t>(i)] = old[i];
  commands[static_cast<size_t>(item)] = command;
  _ui_attr_modify(c, UI_item_activate_command_id_Attr, commands.data(), n);
  return 0;
}

int item_set_name(DBHandle c, int item, int /*id*/, ui_arg_cursor* args) {
  const int n = item_count(c);
  const bool one = item >= 0 && item < n;
  const auto* name = static_cast<const char*>(args->next_ptr());
  if (!one || rename_item(c, item, name) != 0) return -1;
  return 0;
}

int item_set_component(DBHandle c, int item, int /*id*/, ui_arg_cursor* args) {
  const int n = item_count(c);
  const bool one = item >= 0 && item < n;
  const auto* name = static_cast<const char*>(args->next_ptr());
  if (!one) return -1;
  DBHandle child = DB_HANDLE_ERROR;
  if (name != nullptr && *name != 0) {
    // The search covers the whole device and may find a component elsewhere, hence the test that
    // its parent is this List.
    child = _ui_krn_find_in_device(_ui_krn_get_device(c), name);
    if (child == DB_HANDLE_ERROR || _ui_krn_get_parent(child) != c) {
      _ui_msg_error(UI_MSG_APPLICATION, "List ItemModify: %s has no child named %s", path(c),
                    name);
      return -1;
    }
  }
  list_place_cell_child(c, child, item, 0);
  return 0;
}

int item_set_selected(DBHandle c, int item, int /*id*/, ui_arg_cursor* args) {
  const int n = item_count(c);
  const bool one = item >= 0 && item < n;
  const bool on = args->next_int() != 0;
  // For all items the selection goes through the class's own modify of the selected names: the
  // full list of names, or an empty one.
  if (item < 0) {
    const Strings names(c, UI_names_Attr);
    if (_ui_krn_class_modify(c, UI_selected_names_Attr, on ? names.n : 0,
                             on ? names.at : nullptr, 0) != 0)
      return -1;
    return 0;
  }
  const int changed = one ? set_selected(c, item, on) : -1;
  if (changed < 0) return -1;
  // Cleared even when the selection stays the same, since an accepted request settles what is
  // selected.
  if (get(c, UI_mixed_value_Attr) != 0) put(c, UI_mixed_value_Attr, 0);
  if (changed > 0) list_selected_names_from_items(c);
  return 0;
}

// Leaves the value unread, which is harmless only because the -1 makes list_item_vmodify stop at
// once.
int item_refuse(DBHandle c, int /*item*/, int id, ui_arg_cursor* /*args*/) {
  _ui_msg_error(UI_MSG_APPLICATION, "List ItemModify: Cannot modify %s", name_of(c, id));
  return -1;
}

// clang-format off
#define UI_LIST_ITEM_MODIFY(X) \
  X(UI_bitmap_Attr, item_set_bitmap) \
  X(UI_label_Attr, item_set_text) \
  X(UI_help_text_Attr, item_set_text) \
  X(UI_label_msg_id_Attr, item_set_text) \
  X(UI_help_text_msg_id_Attr, item_set_text) \
  X(UI_sensitive_Attr, item_set_sensitive) \
  X(UI_set_Attr, item_set_set) \
  X(UI_check_visible_Attr, item_set_check) \
  X(UI_check_sensitive_Attr, item_set_check) \
  X(UI_foreground_color_Attr, item_set_colour) \
  X(UI_background_color_Attr, item_set_colour) \
  X(UI_user_data_Attr, item_set_user_data) \
  X(UI_activate_command_id_Attr, item_set_activate_command_id) \
  X(UI_name_Attr, item_set_name) \
  X(UI_component_Attr, item_set_component) \
  X(UI_selected_Attr, item_set_selected)
// clang-format on
UI_ATTR_STEPS_DEFINE(kItemModifySteps, item_modify_step, UI_LIST_ITEM_MODIFY);

}  // namespace

// Applies the id and value pairs one after the other, each step reading its own value from the
// cursor. The first step that returns -1 ends the walk, and the pairs before it stay applied.
int list_item_vmodify(DBHandle c, int item, ui_arg_cursor* args) {
  static const char* const kLabel = "ItemModify";
  int status = 0;
  for (int id = _ui_krn_next_arg(kLabel, c, args, &status); id != 0;
       id = _ui_krn_next_arg(kLabel, c, args, &status)) {
    const item_modify_step step = _ui_attr_step_of(kItemModifySteps, id);
    if ((step != nullptr ? step(c, item, id, args) : item_refuse(c, item, id, args)) == -1) return -1;
  }
  return status;
}

// Each id is followed by a pointer to where the answer goes; a null pointer skips the answer but
// still uses up the pair. The item must not be negative, as the array cases test only the upper
// end. Missing arrays answer with a default.
int list_item_inquire(DBHandle c, int item, ui_arg_cursor* args) {
  static const char* const kLabel = "ItemInquire";
  int status = 0;
  for (int id = _ui_krn_next_arg(kLabel, c, args, &status); id != 0;
       id = _ui_krn_next_arg(kLabel, c, args, &status)) {
    void* out = args->next_ptr();
    const auto put_int = [&](int v) {
      if (out != nullptr) *static_cast<int*>(out) = v;
    };
    const auto put_word = [&](void* v) {
      if (out != nullptr) *static_cast<void**>(out) = v;
    };
    switch (id) {
      case UI_bitmap_Attr:
      case UI_name_Attr: {
        const Strings a(c, id == UI_name_Attr ? UI_names_Attr : UI_item_image_Attr);
        put_word(str_dup(item < a.n ? a[item] : ""));
        break;
      }
      case UI_label_Attr:
      case UI_help_text_Attr: {
        const Array<char16_t* const> a(
            c, id == UI_label_Attr ? UI_labels_Attr : UI_item_help_text_Attr);
        put_word(wstr_dup(item < a.n && a[item] != nullptr ? a[item] : u""));
        break;
      }
      case UI_sensitive_Attr: put_int(list_item_selectable(c, item) ? 1 : 0); break;
      case UI_set_Attr:
        // For a List that is not a check list the caller's variable is left unwritten, here and in
        // the two check cases below.
        if (check_list(c)) {
          const Ints states(c, UI_item_states_Attr);
          put_int(item < states.n ? states[item] : 0);
        }
        break;
      case UI_check_visible_Attr:
        if (check_list(c)) put_int(list_item_check_visible(c, item) ? 1 : 0);
        break;
      case UI_check_sensitive_Attr:
        if (check_list(c)) put_int(list_item_check_sensitive(c, item) ? 1 : 0);
        break;
      case UI_foreground_color_Attr:
      case UI_background_color_Attr: {
        const Ints a(c, id == UI_foreground_color_Attr ? UI_item_foreground_colors_Attr
                                                       : UI_item_background_colors_Attr);
        // The default of -1 is the same value item_set_colour fills new arrays with, so a missing
        // array and an unset entry look alike.
        put_int(item < a.n ? a[item] : -1);
        break;
      }
      case UI_user_data_Attr:
      case UI_activate_command_id_Attr: {
        const Array<void* const> a(
            c, id == UI_user_data_Attr ? UI_item_user_data_Attr : UI_item_activate_command_id_Attr);
        put_word(item < a.n ? a[item] : nullptr);
        break;
      }
      case UI_selected_Attr: {
        const Ints selected(c, UI_selected_items_Attr);
        // Works only while the selected indices are ascending, which set_selected and the sort in
        // remap_list keep up.
        put_int(std::binary_search(selected.at, selected.at + selected.n, item) ? 1 : 0);
        break;
      }
      case UI_index_Attr: put_int(item); break;
      case UI_component_Attr: {
        const DBHandle child = list_cell_child_at(c, item, 0);
        const char* name = child != DB_HANDLE_ERROR && db_key_is_valid(child) != 0
                               ? _ui_krn_component_name(child)
                               : nullptr;
        put_word(str_dup(name != nullptr ? name : ""));
        break;
      }
      case UI_rectangle_Attr: {
        // The answer takes four ints at the caller's address; a List that is not managed answers
        // with zeros.
        int r[4] = {};
        if (managed(c)) list_item_rect(c, item, r);
        if (out != nullptr) std::memcpy(out, r, sizeof r);
        break;
      }
      default:
        _ui_msg_error(UI_MSG_APPLICATION, "List ItemInquire: Cannot inquire %s", name_of(c, id));
        return -1;
    }
  }
  return status;
}

}  // namespace lst
