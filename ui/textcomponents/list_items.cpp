// Inserting items and groups, moving items, and changing one item: every
// array that runs beside Names or GroupNames is kept in step, and every
// word that names an item or a group keeps naming the same one.
#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_set>

#include "list_internal.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/attr_index.h"
#include "uicomponents/selectable_items.h"
#include "uikernel/arglist.h"
#include "uikernel/attr_ids.h"
#include "uikernel/devices.h"
#include "uikernel/uimsg.h"
#include "uiresources/cmd_components.h"
#include "uiresources/genclass_upcalls.h"

namespace lst {

namespace {

// The words that name one item or group.
constexpr int kReferences[] = {UI_last_entered_item_id_Attr, kHotItem,
                               UI_sel_anchor_pos_Attr,       UI_focus_item_Attr,
                               UI_drag_item_index_Attr,      UI_drop_item_index_Attr};

// Stays -1 when the lookup stores no type, which sends permute to its int branch.
int type_of(int attribute) {
  int type = -1;
  _ui_krn_attr_type_number(attribute, &type);
  return type;
}

// Inserts count elements at position: each the value of one of the given
// (given[i] when given, else fallback) by the array's type.
void insert_texts(DBHandle c, int attribute, int position, int count, const char* const* given,
                  const char* fallback) {
  // A null array and a null element both give the fallback, so callers can pass an optional array
  // straight through.
  std::vector<const char*> values;
  for (int i = 0; i < count; ++i)
    values.push_back(given != nullptr && given[i] != nullptr ? given[i] : fallback);
  _ui_attr_insert_array(c, attribute, values.data(), count, position);
}
void insert_wide(DBHandle c, int attribute, int position, int count, const char16_t* const* given,
                 const char16_t* fallback) {
  std::vector<const char16_t*> values;
  for (int i = 0; i < count; ++i)
    values.push_back(given != nullptr && given[i] != nullptr ? given[i] : fallback);
  _ui_attr_insert_array(c, attribute, values.data(), count, position);
}
void insert_ints(DBHandle c, int attribute, int position, const std::vector<int>& values) {
  _ui_attr_insert_array(c, attribute, values.data(), static_cast<int>(values.size()), position);
}
void insert_words(DBHandle c, int attribute, int position, const std::vector<void*>& values) {
  _ui_attr_insert_array(c, attribute, values.data(), static_cast<int>(values.size()), position);
}

// Adds delta to each reference (and cell child owner) that names an item
// (or, with groups, a group) at index from or beyond.
void shift_references(DBHandle c, bool groups, int from, int delta) {
  // A negative word names nothing and stays. Groups are told from items by a mark outside
  // kIndexMask, so only the masked index is compared while delta is added to the whole word, which
  // keeps the mark. With from 2 and delta 3, index 4 becomes 7 and index 1 stays.
  const auto shifted = [&](int word) {
    if (word < 0 || is_group(word) != groups) return word;
    const int index = word & kIndexMask;
    return index >= from ? word + delta : word;
  };
  for (int attribute : kReferences) put(c, attribute, shifted(get(c, attribute)));
  std::vector<int> owners = ints(c, kChildItems);
  for (int& owner : owners) owner = shifted(owner);
  // A List without cell children has no owners, and no array is written for it.
  if (!owners.empty()) put_ints(c, kChildItems, owners);
}

bool name_in(const char* name, const char* const* names, int n) {
  for (int i = 0; i < n; ++i) {
    if (names[i] != nullptr && std::strcmp(names[i], name) == 0) return true;
  }
  return false;
}

// New names: none null or empty, none already in the attribute. The
// stored names are looked up through a hash set: an insert of many items
// into a long list stays linear.
int check_new_names(DBHandle c, int attribute, int n, const char* const* names) {
  const Strings stored(c, attribute);
  // The set holds views into the stored strings, so stored must outlive it and the attribute must
  // not change before the checks are done.
  std::unordered_set<std::string_view> existing;
  existing.reserve(static_cast<size_t>(stored.n));
  for (int i = 0; i < stored.n; ++i)
    if (stored[i] != nullptr) existing.insert(stored[i]);
  // The loop goes on after a bad name, so one call reports all of them before refusing.
  int result = 0;
  for (int i = 0; i < n; ++i) {
    if (names[i] == nullptr || *names[i] == 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s #%d is NULL modifying List: %s", name_of(c, attribute),
                    i, path(c));
      result = -1;
    } else if (existing.count(names[i]) != 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s already contains \"%s\" modifying List: %s",
                    name_of(c, attribute), names[i], path(c));
      result = -1;
    }
  }
  return result;
}

// An array given with an insert must hold one element per new entry of
// base (Names or GroupNames); false after saying so.
bool count_matches(DBHandle c, int attribute, int base, int count, int n) {
  if (count == n) return true;
  _ui_msg_error(UI_MSG_APPLICATION, "Number of: %s, does not match number of: %s, for List: %s",
                name_of(c, attribute), name_of(c, base), path(c));
  return false;
}

// The arrays that hold one element per item.
std::vector<int> item_arrays(DBHandle c) {
  // Both moving and deleting walk this list, so a new array with one entry per item has to be
  // added here, and to list_insert_items, which treats each array by itself. Otherwise its entries
  // would drift away from their items.
  std::vector<int> arrays = {UI_names_Attr,
                             UI_labels_Attr,
                             UI_item_image_Attr,
                             UI_item_help_text_Attr,
                             UI_item_user_data_Attr,
                             UI_item_foreground_colors_Attr,
                             UI_item_background_colors_Attr,
                             UI_item_activate_command_id_Attr};
  // The states and the two check flags exist per item only in a check list.
  if (check_list(c))
    arrays.insert(arrays.end(), {UI_item_states_Attr, kCheckSensitive, kCheckVisible});
  return arrays;
}

void load_images(DBHandle c, int n, const char* const* images) {
  for (int i = 0; images != nullptr && i < n; ++i) {
    if (images[i] != nullptr && *images[i] != 0) uigc_image_load(c, images[i], 0);
  }
}

const char16_t* default_help(DBHandle c) {
  const auto* t = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(c, UI_default_help_text_Attr));
  return t != nullptr ? t : u"";
}

// New image names at p of an array kept only while it has elements (old
// entries, count of them, become ""); the images are loaded.
void insert_images(DBHandle c, int attribute, int old, int p, int n, const char* const* images) {
  // Without an array and without new images there is nothing to keep, and the array stays absent.
  if (_ui_attr_count(c, attribute) <= 0 && images == nullptr) return;
  // The old entries must exist before the insert, or position p would not match the item's index.
  // With 3 old items and one image inserted at 2, the array becomes three empty names and then
  // empty, empty, image, empty.
  if (_ui_attr_count(c, attribute) <= 0) put_empty_texts(c, attribute, old, false);
  insert_texts(c, attribute, p, n, images, "");
  load_images(c, n, images);
}

// New help texts at p of an array kept only while it has elements; missing
// ones, and the old entries of a new array, are the default help text.
void insert_helps(DBHandle c, int attribute, int old, int p, int n, const char16_t* const* helps) {
  if (_ui_attr_count(c, attribute) <= 0 && helps == nullptr) return;
  // Copied into a string of its own, because the pointers below must stay valid while the
  // attributes are being written.
  const std::u16string fallback = default_help(c);
  if (_ui_attr_count(c, attribute) <= 0) {
    // All old entries point at the one fallback string; it is written once per old item or group.
    const std::vector<const char16_t*> all(static_cast<size_t>(old), fallback.c_str());
    _ui_attr_modify(c, attribute, all.data(), old);
  }
  insert_wide(c, attribute, p, n, helps, fallback.c_str());
}

// Items came or went: a managed List measures its cells again.
void remeasure(DBHandle c) {
  // A List that is not managed keeps its stored measures untouched here.
  if (!managed(c)) return;
  put(c, kCellHeight, 0);
  list_compute_group_size(c);
  list_compute_column_stops(c, true);
  list_compute_cell_size(c);
  list_compute_scroll_ranges(c);
}

// What InsertItems read from its pairs.
struct ItemValues {
  // Placement is after the reference item unless the pairs say otherwise.
  bool after = true;
  // The single values are taken only when one item is inserted; null or -1 means not given. For
  // several items the arrays further down are used.
  const char* image = nullptr;
  const char16_t* label = nullptr;
  const char16_t* help = nullptr;
  int state = -1;
  int foreground = -1, background = -1;
  void* user_data = nullptr;
  // The arrays are borrowed from the caller's arguments, not copied, so they have to stay valid
  // until the insert is done.
  const char* const* images = nullptr;
  const char16_t* const* labels = nullptr;
  const char16_t* const* helps = nullptr;
  const int* states = nullptr;
  const int* foregrounds = nullptr;
  const int* backgrounds = nullptr;
  void* const* user_datas = nullptr;
  const char* const* selectable = nullptr;
  int selectable_count = 0;
  // Holds id and value pairs that can be applied only once the item exists. list_insert_items ends
  // them with a 0 and hands them to list_item_vmodify.
  std::vector<intptr_t> pending;
};

// Reads the pairs of InsertItems; false after a message when one is wrong.
bool read_item_pairs(DBHandle c, int n, const char* const* names, ui_arg_cursor* args,
                     ItemValues* v) {
  // The ids for a single value are accepted with any number of items but take effect only for one.
  // Their value is read regardless, or the cursor would take it for the next id.
  const bool one = n == 1;
  int status = 0;
  for (int id = _ui_krn_next_arg("InsertItems", c, args, &status); id != 0;
       id = _ui_krn_next_arg("InsertItems", c, args, &status)) {
    switch (id) {
      case UI_relative_placement_Attr: v->after = args->next_int() != 0; continue;
      case UI_bitmap_Attr: {
        const auto* p = static_cast<const char*>(args->next_ptr());
        if (one && p != nullptr) v->image = p;
        continue;
      }
      case UI_label_Attr: {
        const auto* p = static_cast<const char16_t*>(args->next_ptr());
        if (one && p != nullptr) v->label = p;
        continue;
      }
      case UI_help_text_Attr: {
        const auto* p = static_cast<const char16_t*>(args->next_ptr());
        if (one && p != nullptr) v->help = p;
        continue;
      }
      case UI_set_Attr: {
        const int s = args->next_int();
        if (one) v->state = s;
        continue;
      }
      case UI_foreground_color_Attr:
      case UI_background_color_Attr: {
        const int colour = args->next_int();
        if (one) (id == UI_foreground_color_Attr ? v->foreground : v->background) = colour;
        continue;
      }
      case UI_user_data_Attr: {
        void* p = args->next_ptr();
        if (one && p != nullptr) v->user_data = p;
        continue;
      }
      case UI_sensitive_Attr:
      case UI_check_visible_Attr:
      case UI_check_sensitive_Attr:
      case UI_selected_Attr: {
        const int value = args->next_int();
        // Needs the item to have an index, so it is kept for later along with its id.
        if (one) v->pending.insert(v->pending.end(), {id, value});
        continue;
      }
      case UI_component_Attr:
      case UI_activate_command_id_Attr: {
        void* p = args->next_ptr();
        if (one) v->pending.insert(v->pending.end(), {id, reinterpret_cast<intptr_t>(p)});
        continue;
      }
      case UI_item_help_text_Attr:
      case UI_labels_Attr:
      case UI_item_image_Attr:
      case UI_item_states_Attr:
      case UI_item_foreground_colors_Attr:
      case UI_item_background_colors_Attr:
      case UI_item_user_data_Attr: {
        const int count = args->next_int();
        void* p = args->next_ptr();
        // The check compares the given count with n, because the arrays are later read for exactly
        // n elements without a count of their own.
        if (!count_matches(c, id, UI_names_Attr, count, n)) return false;
        if (id == UI_item_help_text_Attr) v->helps = static_cast<const char16_t* const*>(p);
        if (id == UI_labels_Attr) v->labels = static_cast<const char16_t* const*>(p);
        if (id == UI_item_image_Attr) v->images = static_cast<const char* const*>(p);
        if (id == UI_item_states_Attr) v->states = static_cast<const int*>(p);
        if (id == UI_item_foreground_colors_Attr) v->foregrounds = static_cast<const int*>(p);
        if (id == UI_item_background_colors_Attr) v->backgrounds = static_cast<const int*>(p);
        if (id == UI_item_user_data_Attr) v->user_datas = static_cast<void* const*>(p);
        continue;
      }
      case UI_selectable_names_Attr: {
        const int count = args->next_int();
        const auto* given = static_cast<const char* const*>(args->next_ptr());
        // Unlike the arrays above this is a subset of the new names, so fewer than n entries are
        // fine; each must be one of the names being inserted.
        if (count < 0 || count > n) {
          _ui_msg_error(UI_MSG_APPLICATION,
                        "Number of: %s, is not within number of: %s, for List: %s", name_of(c, id),
                        name_of(c, UI_names_Attr), path(c));
          return false;
        }
        for (int i = 0; i < count && given != nullptr; ++i) {
          if (given[i] == nullptr || *given[i] == 0) {
            _ui_msg_error(UI_MSG_APPLICATION, "%s #%d is NULL modifying List: %s", name_of(c, id),
                          i, path(c));
            return false;
          }
          if (!name_in(given[i], names, n)) {
            _ui_msg_error(UI_MSG_APPLICATION, "Did not find item <%s> in new items for List %s",
                          given[i], path(c));
            return false;
          }
        }
        v->selectable = given;
        // A null list counts as no names, whatever count came with it.
        v->selectable_count = given != nullptr ? count : 0;
        continue;
      }
      default:
        _ui_msg_error(UI_MSG_APPLICATION, "List InsertItems: Cannot modify %s", name_of(c, id));
        return false;
    }
  }
  return status == 0;
}

}  // namespace

int list_insert_items(DBHandle c, int reference, int n, const char* const* names,
                      ui_arg_cursor* args) {
  // The names are checked before anything is changed, so a refusal here leaves the List as it was.
  if (check_new_names(c, UI_names_Attr, n, names) != 0) return -1;
  ItemValues v;
  read_item_pairs(c, n, names, args, &v);
  // The count from before the insert is kept because it tells how many old entries a newly created
  // array needs.
  const int before = item_count(c);
  // With 5 items, after reference 1 gives position 2 and after -1 gives 0, the front. Before
  // reference 3 gives 3, and before a negative reference gives 5, the end.
  const int p = v.after ? reference + 1 : reference < 0 ? before : reference;
  // The old names, for the selectable list of an all-or-none list.
  std::vector<std::string> old_names;
  {
    const Strings all(c, UI_names_Attr);
    for (int i = 0; i < all.n; ++i) old_names.emplace_back(all[i]);
  }
  // Names goes first, since the other arrays and the conversions between names and indices below
  // are lined up against it.
  _ui_attr_insert_array(c, UI_names_Attr, names, n, p);
  if (v.selectable_count > 0) {
    const Strings listed(c, UI_selectable_names_Attr);
    std::vector<std::string> selectable;
    // A real list just gets the new names added. An empty one stands for all or none, and has to
    // be written out only when some of the new items are not selectable.
    if (listed.n > 0) {
      for (int i = 0; i < listed.n; ++i) selectable.emplace_back(listed[i]);
    } else if (v.selectable_count < n) {
      // With kSelectable set, the empty list meant all old items, so they must be named now or
      // they would lose their selectability. Old a, b and new c, d with only d selectable give a,
      // b, d; if none was selectable before, the list is just d.
      if (get(c, kSelectable) != 0) selectable = old_names;
      put(c, kSelectable, 1);
    }
    if (listed.n > 0 || v.selectable_count < n) {
      for (int i = 0; i < v.selectable_count; ++i) selectable.emplace_back(v.selectable[i]);
      std::vector<const char*> out;
      for (const std::string& s : selectable) out.push_back(s.c_str());
      _ui_attr_modify(c, UI_selectable_names_Attr, out.data(), static_cast<int>(out.size()));
    }
  }
  // Wraps the single value as an array of one, so that single and array values share one path. It
  // is used only when the label was given, which requires n to be 1.
  const char16_t* const one_label[] = {v.label};
  insert_wide(c, UI_labels_Attr, p, n,
              v.labels != nullptr  ? v.labels
              : v.label != nullptr ? one_label
                                   : nullptr,
              u"");
  const char* const one_image[] = {v.image};
  const char* const* images = v.images != nullptr  ? v.images
                              : v.image != nullptr ? one_image
                                                   : nullptr;
  insert_images(c, UI_item_image_Attr, before, p, n, images);
  const char16_t* const one_help[] = {v.help};
  const char16_t* const* helps = v.helps != nullptr  ? v.helps
                                 : v.help != nullptr ? one_help
                                                     : nullptr;
  insert_helps(c, UI_item_help_text_Attr, before, p, n, helps);
  {
    std::vector<void*> data(static_cast<size_t>(n), nullptr);
    bool any = false;
    for (int i = 0; i < n; ++i) {
      data[static_cast<size_t>(i)] = v.user_datas != nullptr ? v.user_datas[i] : v.user_data;
      any = any || data[static_cast<size_t>(i)] != nullptr;
    }
    // The array is created only when a new item brings user data; otherwise its absence already
    // means null for all.
    if (_ui_attr_count(c, UI_item_user_data_Attr) > 0 || any) {
      if (_ui_attr_count(c, UI_item_user_data_Attr) <= 0) {
        const std::vector<void*> zeros(static_cast<size_t>(before), nullptr);
        _ui_attr_modify(c, UI_item_user_data_Attr, zeros.data(), before);
      }
      insert_words(c, UI_item_user_data_Attr, p, data);
    }
  }
  for (int attribute : {UI_item_foreground_colors_Attr, UI_item_background_colors_Attr}) {
    const bool fore = attribute == UI_item_foreground_colors_Attr;
    const int* given = fore ? v.foregrounds : v.backgrounds;
    const int single = fore ? v.foreground : v.background;
    std::vector<int> colours(static_cast<size_t>(n), single);
    if (given != nullptr) colours.assign(given, given + n);
    // A colour array is likewise created only for a value other than -1, with -1 for the old
    // items.
    const bool any = std::any_of(colours.begin(), colours.end(), [](int x) { return x != -1; });
    if (_ui_attr_count(c, attribute) <= 0) {
      if (!any) continue;
      put_ints(c, attribute, std::vector<int>(static_cast<size_t>(before), -1));
    }
    insert_ints(c, attribute, p, colours);
  }
  if (check_list(c)) {
    for (int attribute : {kCheckSensitive, kCheckVisible}) {
      // A missing array means that all items are on, so it stays missing; an existing one gets 1
      // for the new items.
      if (_ui_attr_count(c, attribute) > 0)
        insert_ints(c, attribute, p, std::vector<int>(static_cast<size_t>(n), 1));
    }
  }
  // Commands are bound by name: the new items have none yet.
  if (_ui_attr_count(c, UI_item_activate_command_id_Attr) > 0)
    insert_words(c, UI_item_activate_command_id_Attr, p,
                 std::vector<void*>(static_cast<size_t>(n), nullptr));
  // Words that named an item at p or beyond now have to point n further on; group words are left
  // alone.
  shift_references(c, false, p, n);
  _ui_attr_modify(c, kInitSelectedItems, nullptr, 0);
  // The insert has shifted the indices but not the names, so names are the source here. The
  // indices are found again from them, and then the name list is written back from the indices.
  _ui_names_to_selectable_items(c);
  _ui_selectable_items_to_names(c);
  // The first items of an empty List have no earlier selection to carry over, so it is reset;
  // otherwise the selected indices are found again from the names.
  if (before == 0) {
    put(c, UI_mixed_value_Attr, 0);
    list_reset_selection(c);
  } else {
    list_selected_items_from_names(c);
  }
  list_group_indices_from_names(c);
  // Comes after the check arrays and the selectable list are settled, because
  // list_item_check_sensitive is asked about the new positions below.
  if (check_list(c)) {
    std::vector<int> states(static_cast<size_t>(n), 0);
    int sum = get(c, kCheckState);
    for (int i = 0; i < n; ++i) {
      int& s = states[static_cast<size_t>(i)];
      // The array wins over the single state, and a missing or negative single state becomes 0.
      // Other values than 0 and 2 are stored as 1, so 1, 0, 2, 5 becomes 1, 0, 2, 1.
      s = v.states != nullptr ? v.states[i] : v.state >= 0 ? v.state : 0;
      if (s != 0 && s != 2) s = 1;
    }
    insert_ints(c, UI_item_states_Attr, p, states);
    for (int i = 0; i < n; ++i) {
      const int s = states[static_cast<size_t>(i)];
      // State 2 and insensitive items do not count. If all four items of 1, 0, 2, 1 are sensitive,
      // the total changes by 1 - 1 + 1, that is 1.
      if (s == 2 || !list_item_check_sensitive(c, p + i)) continue;
      sum += s == 0 ? -1 : 1;
    }
    put(c, kCheckState, sum);
  }
  remeasure(c);
  if (!v.pending.empty()) {
    // The 0 ends the list of pairs as an id of 0 does in list_item_vmodify.
    v.pending.push_back(0);
    ui_arg_cursor pending(v.pending.data());
    // Runs last, when the arrays are complete. The new item is the one at p because pairs are kept
    // only for a single insert. Its status becomes the result, although the item is already in the
    // List.
    return list_item_vmodify(c, p, &pending);
  }
  return 0;
}

namespace {

// Puts the elements lo .. lo + order.size() - 1 of an array in the given
// order (order[k] is the old index of the element that goes to lo + k).
void permute(DBHandle c, int attribute, int lo, const std::vector<int>& order) {
  const int n = std::max(_ui_attr_count(c, attribute), 0);
  // An absent array, or one that ends before the range does, is left as it is.
  if (n < lo + static_cast<int>(order.size())) return;
  const int type = type_of(attribute);
  const int count = static_cast<int>(order.size());
  if (type == DB_TYPE_ASCII_ARRAY) {
    // The values are read through their old indices and copied before the range is removed. Only
    // then are they put back, so no pointer into the array is needed after the removal.
    const Strings a(c, attribute);
    std::vector<std::string> moved;
    for (int old : order) moved.emplace_back(a[old]);
    std::vector<const char*> out;
    for (const std::string& t : moved) out.push_back(t.c_str());
    _ui_attr_remove_array(c, attribute, count, lo);
    _ui_attr_insert_array(c, attribute, out.data(), count, lo);
  } else if (type == DB_TYPE_WCHAR_ARRAY) {
    const Array<char16_t* const> a(c, attribute);
    std::vector<std::u16string> moved;
    for (int old : order) moved.emplace_back(a[old] != nullptr ? a[old] : u"");
    std::vector<const char16_t*> out;
    for (const std::u16string& t : moved) out.push_back(t.c_str());
    _ui_attr_remove_array(c, attribute, count, lo);
    _ui_attr_insert_array(c, attribute, out.data(), count, lo);
  } else if (type == DB_TYPE_VOID_ARRAY) {
    const Array<void* const> a(c, attribute);
    std::vector<void*> out;
    for (int old : order) out.push_back(a[old]);
    _ui_attr_remove_array(c, attribute, count, lo);
    insert_words(c, attribute, lo, out);
  } else {
    // Whatever is not one of the three types above is handled as an array of ints.
    const Ints a(c, attribute);
    std::vector<int> out;
    for (int old : order) out.push_back(a[old]);
    _ui_attr_remove_array(c, attribute, count, lo);
    insert_ints(c, attribute, lo, out);
  }
}

// Maps the item indices of an index list through where, sorted again.
void remap_list(DBHandle c, int attribute, const std::vector<int>& where) {
  std::vector<int> values = ints(c, attribute);
  if (values.empty()) return;
  for (int& v : values) {
    // Values beyond the last item are kept. A group start equal to the item count, meaning a group
    // without items at the end, therefore stays where it is.
    if (v >= 0 && v < static_cast<int>(where.size())) v = where[static_cast<size_t>(v)];
  }
  // Moving can break the ascending order that the binary searches on the selection and the
  // selectable items need, so it is restored here.
  std::sort(values.begin(), values.end());
  put_ints(c, attribute, values);
}

}  // namespace

// Puts the named items right after the target, in the order they are given; target -1 moves them
// to the front. The target must be below the item count. Indices are used when given, names
// otherwise, and a wrong entry stops the move before anything changes.
int list_move_items(DBHandle c, int target, int n, const int* indices, const char* const* names) {
  static const char* const kLabel = "List MoveItems";
  const int items = item_count(c);
  std::vector<int> moved;
  int result = 0;
  for (int i = 0; i < n; ++i) {
    int at = -1;
    if (indices != nullptr) {
      at = indices[i];
      if (at < 0 || at >= items) {
        _ui_msg_error(UI_MSG_APPLICATION,
                      "%s: %s does not contain item index %d, modifying List: %s", kLabel,
                      name_of(c, UI_names_Attr), at, path(c));
        result = -1;
      }
    } else if (names == nullptr || names[i] == nullptr || *names[i] == 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s: %s [%d] is NULL, modifying List: %s", kLabel,
                    name_of(c, UI_names_Attr), i, path(c));
      result = -1;
    } else if ((at = _ui_attr_string_index(c, UI_names_Attr, names[i])) < 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s: %s does not contain \"%s\", modifying List: %s",
                    kLabel, name_of(c, UI_names_Attr), names[i], path(c));
      result = -1;
    }
    // A bad entry is added as well, but the result is then -1 and the list is dropped before it is
    // used.
    moved.push_back(at);
  }
  if (result != 0) return -1;
  // Starts as an empty range just after the target and grows to cover the moved items, so only the
  // part of the arrays that changes is rewritten. Items a to e with target 3 and moved item 1 give
  // the range 1 to 3.
  int lo = target + 1, hi = target;
  for (int m : moved) {
    lo = std::min(lo, m);
    hi = std::max(hi, m);
  }
  std::vector<bool> is_moved(static_cast<size_t>(items), false);
  // A repeated item would appear twice in the new order and push another one out of the range, so
  // it is refused.
  for (int m : moved) {
    if (is_moved[static_cast<size_t>(m)]) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s: Duplicate item %d found, modifying List: %s", kLabel,
                    m, path(c));
      return -1;
    }
    is_moved[static_cast<size_t>(m)] = true;
  }
  // The range's new order: what stays before the target, the moved items,
  // what stays after it.
  std::vector<int> order;
  // The target may itself be among the moved items and is then skipped here. In the example items
  // 2 and 3 stay in front, and the order becomes 2, 3, 1, which turns a b c d e into a c d b e.
  for (int i = lo; i <= target; ++i)
    if (!is_moved[static_cast<size_t>(i)]) order.push_back(i);
  order.insert(order.end(), moved.begin(), moved.end());
  for (int i = std::max(lo, target + 1); i <= hi; ++i)
    if (!is_moved[static_cast<size_t>(i)]) order.push_back(i);
  // Maps an old index to its new one and starts as the identity, since items outside the range do
  // not move.
  std::vector<int> where(static_cast<size_t>(items));
  std::iota(where.begin(), where.end(), 0);
  // This is the inverse of order: with 2, 3, 1 from position 1, old 2 goes to 1, old 3 to 2 and
  // old 1 to 3.
  for (size_t k = 0; k < order.size(); ++k)
    where[static_cast<size_t>(order[k])] = lo + static_cast<int>(k);
  const std::vector<int> arrays = item_arrays(c);
  for (int attribute : arrays) permute(c, attribute, lo, order);
  for (int attribute : kReferences) {
    const int word = get(c, attribute);
    // Group words and negative words pass through unchanged, as they do not name an item.
    if (word >= 0 && !is_group(word) && word < items)
      put(c, attribute, where[static_cast<size_t>(word)]);
  }
  // Cell children follow their item: the owner words are mapped like the references above.
  std::vector<int> owners = ints(c, kChildItems);
  for (int& owner : owners) {
    if (owner >= 0 && !is_group(owner) && owner < items) owner = where[static_cast<size_t>(owner)];
  }
  if (!owners.empty()) put_ints(c, kChildItems, owners);
  for (int attribute :
       {UI_selected_items_Attr, kInitSelectedItems, UI_selectable_items_Attr, kGroupItemIndices})
    remap_list(c, attribute, where);
  // Here the indices were mapped and are the source, so the names are rebuilt from them, the
  // reverse of an insert. kCheckState needs no update because moving changes neither a state nor
  // the number of items.
  list_selected_names_from_items(c);
  _ui_selectable_items_to_names(c);
  list_group_names_from_indices(c);
  return 0;
}

int list_insert_groups(DBHandle c, const char* after, int n, const char* const* names,
                       ui_arg_cursor* args) {
  static const char* const kLabel = "InsertGroups";
  bool ok = check_new_names(c, UI_group_names_Attr, n, names) == 0;
  const int groups = group_count(c);
  // The position follows the named group. Both a null name and one that is not found give 0, the
  // front, since a failed search returns -1.
  const int p = after != nullptr ? _ui_attr_string_index(c, UI_group_names_Attr, after) + 1 : 0;
  const bool one = n == 1;
  const char* image = nullptr;
  const char16_t* label = nullptr;
  const char16_t* help = nullptr;
  const char* first = nullptr;
  int state = -1;
  const char* const* images = nullptr;
  const char* const* firsts = nullptr;
  const char16_t* const* labels = nullptr;
  const char16_t* const* helps = nullptr;
  const int* states = nullptr;
  int status = 0;
  for (int id = ok ? _ui_krn_next_arg(kLabel, c, args, &status) : 0; id != 0 && ok;
       id = _ui_krn_next_arg(kLabel, c, args, &status)) {
    switch (id) {
      case UI_bitmap_Attr:
      case UI_name_Attr: {
        const auto* t = static_cast<const char*>(args->next_ptr());
        // As with items, the single values take effect only for one new group but are read in any
        // case.
        if (one && t != nullptr) (id == UI_bitmap_Attr ? image : first) = t;
        break;
      }
      case UI_label_Attr:
      case UI_help_text_Attr: {
        const auto* t = static_cast<const char16_t*>(args->next_ptr());
        if (one && t != nullptr) (id == UI_label_Attr ? label : help) = t;
        break;
      }
      case UI_expanded_Attr: {
        const int s = args->next_int();
        if (one) state = s != 0 ? 1 : 0;
        break;
      }
      case UI_group_labels_Attr:
      case UI_group_images_Attr:
      case UI_group_help_text_Attr:
      case UI_group_states_Attr:
      case UI_group_items_Attr: {
        const int count = args->next_int();
        void* values = args->next_ptr();
        if (!count_matches(c, id, UI_group_names_Attr, count, n)) {
          ok = false;
          break;
        }
        if (id == UI_group_labels_Attr) labels = static_cast<const char16_t* const*>(values);
        if (id == UI_group_images_Attr) images = static_cast<const char* const*>(values);
        if (id == UI_group_help_text_Attr) helps = static_cast<const char16_t* const*>(values);
        if (id == UI_group_states_Attr) states = static_cast<const int*>(values);
        if (id == UI_group_items_Attr) firsts = static_cast<const char* const*>(values);
        break;
      }
      default:
        _ui_msg_error(UI_MSG_APPLICATION, "List InsertGroups: Cannot modify %s", name_of(c, id));
        ok = false;
    }
  }
  // The first items, in item order and between the neighbours' starts.
  const char* const one_first[] = {first};
  // A single first item is wrapped as an array of one, so that the checks below see only one form.
  // An array given with the pairs wins.
  if (firsts == nullptr && first != nullptr) firsts = one_first;
  std::vector<int> starts;
  const int items = item_count(c);
  if (ok && status == 0 && firsts != nullptr) {
    const Strings all(c, UI_names_Attr);
    const Ints old(c, kGroupItemIndices);
    int from = 0;
    for (int g = 0; g < n && ok; ++g) {
      if (firsts[g] == nullptr || *firsts[g] == 0) {
        // A group without a first item starts at the item count, past the last item. No named
        // first item can follow it, since the search would then begin at the end.
        starts.push_back(items);
        from = items;
        continue;
      }
      // Each search starts where the last one stopped, so the first items must come in item order.
      // The same name may repeat, which gives two groups one start and leaves the earlier one
      // empty.
      int at = from;
      while (at < all.n && std::strcmp(all[at], firsts[g]) != 0) ++at;
      ok = at < all.n;
      starts.push_back(at);
      from = at;
    }
    // The starts must stay ascending across all groups. With old starts 0, 4 and an insert at 1,
    // the new ones may lie from 0 to 4, both included; without a next group the limit is the item
    // count.
    const int low = p > 0 && p - 1 < old.n ? old[p - 1] : 0;
    const int high = p < old.n ? old[p] : items;
    ok = ok && !starts.empty() && starts.front() >= low && starts.back() <= high;
  }
  // All problems end here, before the first array is written, so a refused insert changes nothing.
  // The size test also catches a call that gave no first items.
  if (!ok || status != 0 || starts.size() != static_cast<size_t>(n)) {
    _ui_msg_error(UI_MSG_APPLICATION, "List InsertGroups: No %s specified for List: %s",
                  name_of(c, UI_group_items_Attr), path(c));
    return -1;
  }
  _ui_attr_insert_array(c, UI_group_names_Attr, names, n, p);
  // The first items are stored twice, by name and as indices. Both must be inserted at p, as
  // list_group_indices_from_names and its counterpart convert between them.
  insert_texts(c, UI_group_items_Attr, p, n, firsts, "");
  insert_ints(c, kGroupItemIndices, p, starts);
  const char16_t* const one_label[] = {label};
  insert_wide(c, UI_group_labels_Attr, p, n,
              labels != nullptr  ? labels
              : label != nullptr ? one_label
                                 : nullptr,
              u"");
  const char* const one_image[] = {image};
  if (images == nullptr && image != nullptr) images = one_image;
  insert_images(c, UI_group_images_Attr, groups, p, n, images);
  const char16_t* const one_help[] = {help};
  if (helps == nullptr && help != nullptr) helps = one_help;
  insert_helps(c, UI_group_help_text_Attr, groups, p, n, helps);
  // New groups are expanded unless told otherwise, and an array of states wins over the single
  // one.
  std::vector<int> new_states(static_cast<size_t>(n), state >= 0 ? state : 1);
  if (states != nullptr)
    for (int g = 0; g < n; ++g) new_states[static_cast<size_t>(g)] = states[g] != 0 ? 1 : 0;
  // A missing state array means all groups are expanded, so it is created only when a new group is
  // collapsed, with 1 for the old groups.
  const bool collapsed =
      std::any_of(new_states.begin(), new_states.end(), [](int x) { return x == 0; });
  if (_ui_attr_count(c, UI_group_states_Attr) > 0 || collapsed) {
    if (_ui_attr_count(c, UI_group_states_Attr) <= 0)
      put_ints(c, UI_group_states_Attr, std::vector<int>(static_cast<size_t>(groups), 1));
    insert_ints(c, UI_group_states_Attr, p, new_states);
  }
  // These arrays are extended only if they exist. The new groups get neutral values: sensitive, no
  // user data, no menu.
  if (_ui_attr_count(c, kGroupSensitivities) > 0)
    insert_ints(c, kGroupSensitivities, p, std::vector<int>(static_cast<size_t>(n), 1));
  if (_ui_attr_count(c, kGroupUserData) > 0)
    insert_words(c, kGroupUserData, p, std::vector<void*>(static_cast<size_t>(n), nullptr));
  if (_ui_attr_count(c, kGroupPopupMenus) > 0)
    insert_ints(c, kGroupPopupMenus, p,
                std::vector<int>(static_cast<size_t>(n), static_cast<int>(DB_HANDLE_ERROR)));
  // Only words marked as groups move here; those that name items are untouched because no item
  // changed its index.
  shift_references(c, true, p, n);
  return 0;
}

// Removes the items with everything stored beside them. What hangs on their old index or name,
// such as the total, images and commands, is settled first; then the arrays shrink, and last the
// references, selection and group starts are brought in line.
int list_delete_items(DBHandle c, int n, const int* indices, const char* const* names) {
  const int items = item_count(c);
  std::vector<int> gone;
  bool bad = false;
  for (int i = 0; i < n; ++i) {
    int at = -1;
    if (indices != nullptr) {
      at = indices[i];
      if (at < 0 || at >= items) {
        _ui_msg_error(UI_MSG_APPLICATION, "List: %s does not contain item index %d", path(c), at);
        bad = true;
      }
    } else if (names == nullptr || names[i] == nullptr || *names[i] == 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "List: Item name is NULL for %s", path(c));
      bad = true;
    } else if ((at = _ui_attr_string_index(c, UI_names_Attr, names[i])) < 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "List: %s does not contain an item named %s", path(c),
                    names[i]);
      bad = true;
    }
    if (at >= 0 && at < items) gone.push_back(at);
  }
  // All wrong entries are reported first, and a single one keeps the whole call from deleting
  // anything.
  if (bad) return -1;
  // Sorted and without repeats, so an item given twice is removed once. The searches and the
  // grouping into runs below rely on this order.
  std::sort(gone.begin(), gone.end());
  gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
  const auto removed = [&](int i) { return std::binary_search(gone.begin(), gone.end(), i); };
  // Counts the removed items in front of an index, which is how far it has to move down. With 1
  // and 3 removed, index 4 becomes 2 and index 2 becomes 1.
  const auto below = [&](int i) {
    return static_cast<int>(std::lower_bound(gone.begin(), gone.end(), i) - gone.begin());
  };
  // What the removed items take with them: their checks, images, commands.
  if (check_list(c)) {
    const Ints states(c, UI_item_states_Attr);
    int sum = get(c, kCheckState);
    // Takes back what each item added to the total: 1 for checked, -1 for unchecked, nothing for
    // state 2 or an insensitive item. This has to happen while the states are still at their old
    // indices.
    for (int i : gone) {
      if (i < states.n && states[i] != 2 && list_item_check_sensitive(c, i))
        sum -= states[i] != 0 ? 1 : -1;
    }
    put(c, kCheckState, sum);
  }
  {
    const Strings images(c, UI_item_image_Attr);
    for (int i : gone)
      if (i < images.n && images[i] != nullptr && *images[i] != 0) uigc_image_unload(c, images[i]);
    const Array<void* const> data(c, UI_item_user_data_Attr);
    for (int i : gone) {
      // Only a message: the entry is removed all the same. Values up to 0xffff are passed over in
      // silence.
      if (i<data.n&& reinterpret_cast<uintptr_t>(data[i])> 0xffff)
        _ui_msg_info(UI_MSG_APPLICATION, "Deleting Non-NULL in %dth entry of %s for List: %s\n", i,
                     name_of(c, UI_item_user_data_Attr), path(c));
    }
    const Array<void* const> commands(c, UI_item_activate_command_id_Attr);
    const Strings all(c, UI_names_Attr);
    // A command is unregistered by item name, so this must run before Names loses the entries.
    for (int i : gone) {
      if (i < commands.n && commands[i] != nullptr)
        _uicmd_cmd_unregister_item_action(static_cast<uiCmdCommand*>(commands[i]), c, all[i],
                                          kActivateAction);
    }
  }
  const std::vector<int> arrays = item_arrays(c);
  // Runs of neighbours, from the last run up.
  for (size_t end = gone.size(); end > 0;) {
    // Neighbours are removed in one call. With 1, 2, 5 gone, item 5 goes first and then two items
    // from 1; working downwards keeps the smaller indices valid.
    size_t start = end - 1;
    while (start > 0 && gone[start - 1] + 1 == gone[start]) --start;
    const int first = gone[start], count = static_cast<int>(end - start);
    for (int attribute : arrays) {
      // Skips arrays that are absent or end before the run.
      if (_ui_attr_count(c, attribute) > first) _ui_attr_remove_array(c, attribute, count, first);
    }
    end = start;
  }
  for (int attribute : kReferences) {
    const int word = get(c, attribute);
    if (word < 0 || is_group(word)) continue;
    // The anchor and the focus fall back to item 0 when their item goes, while the other words
    // become -1, naming nothing. Words that name a remaining item move down by the number removed
    // below it.
    const bool anchor = attribute == UI_sel_anchor_pos_Attr || attribute == UI_focus_item_Attr;
    put(c, attribute, removed(word) ? (anchor ? 0 : -1) : word - below(word));
  }
  // The cell children's arrays are emptied as a whole rather than adjusted to the remaining items.
  for (int attribute : {kChildren, kChildItems, kChildColumns, kChildRects})
    _ui_attr_modify(c, attribute, nullptr, 0);
  _ui_attr_modify_int(c, UI_help_text_Attr, u"");
  // The names of what stays selectable and selected lead to their indices.
  _ui_names_to_selectable_items(c);
  _ui_selectable_items_to_names(c);
  list_selected_items_from_names(c);
  list_selected_names_from_items(c);
  // The selection is reset only when nothing is left selected and the List does not show a mixed
  // value.
  if (_ui_attr_count(c, UI_selected_names_Attr) <= 0 && get(c, UI_mixed_value_Attr) == 0)
    list_reset_selection(c);
  _ui_attr_modify(c, kInitSelectedItems, nullptr, 0);
  std::vector<int> starts = ints(c, kGroupItemIndices);
  // A group whose first item went now starts at the next one left: with item 1 removed, start 1
  // stays 1, which is the former item 2. A start at the old item count moves down to the new
  // count.
  for (int& s : starts) s -= below(s);
  if (!starts.empty()) put_ints(c, kGroupItemIndices, starts);
  // The starts may now belong to other items, so the group item names are written again from them.
  list_group_names_from_indices(c);
  remeasure(c);
  return 0;
}

}  // namespace lst
