// The Tab's class: its records, its items and pages kept in parallel
// arrays (Names the master), the selection and the one path through which
// it changes, the checks of changes and what follows them, the item
// operations, mnemonics and trail data.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "tab_internal.h"
#include "uicomponents/comp_attrs.h"
#include "uicomponents/comp_window.h"
#include "uicomponents/superclass.h"
#include "uicomponents/tab_mnemonics.h"
#include "uicontainers/tab.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attr_steps.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/device_hash.h"
#include "uikernel/classes.h"
#include "uikernel/genclass.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/operations.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/user_class.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/focus.h"
#include "uiplatform/fonts.h"
#include "uiplatform/replay_wait.h"
#include "uiplatform/textutil.h"
#include "uiplatform/timers.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/genclass_upcalls.h"
#include "uiresources/trail.h"
#include "uistyles/images.h"
#include "uiresources/instances.h"

using comp::get;
using comp::has;
using comp::path;
using comp::put;

namespace tab {

// ---- Attributes -------------------------------------------------------------------

std::vector<std::string> texts(DBHandle c, int id) {
  // A missing attribute or a null value comes out as an empty vector and a null entry as an empty
  // string, so callers need no pointer tests. The strings are copied into the result, which stays
  // valid when a later store replaces the attribute.
  void* p = nullptr;
  const int n = has(c, id) ? _ui_attr_retrieve(c, id, &p) : 0;
  std::vector<std::string> out;
  const auto* v = static_cast<const char* const*>(p);
  for (int i = 0; i < n && v != nullptr; ++i) out.emplace_back(v[i] != nullptr ? v[i] : "");
  return out;
}

// Wide twin of texts, for arrays held as char16_t strings such as the labels and the item help
// texts. The same rules hold: missing or null gives an empty vector, a null entry an empty string.
std::vector<std::u16string> wtexts(DBHandle c, int id) {
  void* p = nullptr;
  const int n = has(c, id) ? _ui_attr_retrieve(c, id, &p) : 0;
  std::vector<std::u16string> out;
  const auto* v = static_cast<const char16_t* const*>(p);
  for (int i = 0; i < n && v != nullptr; ++i) out.emplace_back(v[i] != nullptr ? v[i] : u"");
  return out;
}

// Integer counterpart, used for the item colours and the cursor position. A missing attribute, a
// count of zero or less and a null value give an empty vector, which callers read as an array not
// in use.
std::vector<int> ints(DBHandle c, int id) {
  void* p = nullptr;
  const int n = has(c, id) ? _ui_attr_retrieve(c, id, &p) : 0;
  const auto* v = static_cast<const int*>(p);
  return n > 0 && v != nullptr ? std::vector<int>(v, v + n) : std::vector<int>{};
}

// The pointer list borrows from the strings in values, so both have to live until the modify call
// returns. An empty vector goes out as a null pointer with count 0, which clears the array. Code
// that stores this way and needs the follow-up of a change calls tab_post_modify itself, as the
// item setters do.
int store(DBHandle c, int id, const std::vector<std::string>& values) {
  std::vector<const char*> words;
  for (const auto& s : values) words.push_back(s.c_str());
  return _ui_attr_modify(c, id, words.empty() ? nullptr : words.data(),
                         static_cast<int>(words.size()));
}
int store(DBHandle c, int id, const std::vector<std::u16string>& values) {
  std::vector<const char16_t*> words;
  for (const auto& s : values) words.push_back(s.c_str());
  return _ui_attr_modify(c, id, words.empty() ? nullptr : words.data(),
                         static_cast<int>(words.size()));
}
int store(DBHandle c, int id, const std::vector<int>& values) {
  return _ui_attr_modify(c, id, values.empty() ? nullptr : values.data(),
                         static_cast<int>(values.size()));
}

bool managed(DBHandle c) { return _ui_krn_is_managed(c) == 1; }
bool realized(DBHandle c) { return _ui_krn_is_realized(c) == 1; }
bool decorated(DBHandle c) { return get(c, UI_decorated_Attr) != 0; }

// ---- Items and pages --------------------------------------------------------------

int item_count(DBHandle c) { return static_cast<int>(texts(c, UI_names_Attr).size()); }

namespace {
// Linear search for the exact text; the first of several equal entries wins. A null name gives -1,
// so callers can pass on a pointer they have not tested.
int index_in(const std::vector<std::string>& list, const char* name) {
  if (name == nullptr) return -1;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == name) return static_cast<int>(i);
  return -1;
}
}  // namespace

int find_item(DBHandle c, const char* name) { return index_in(texts(c, UI_names_Attr), name); }

// Maps an item to the child component it shows. Without visible names an item is its own page and
// shares its name; with them the entry at the same index names the page, so several items may
// share one. With names {a, b, c} and visible {p, p, q}, items 0 and 1 both give p. An index out
// of range, or past a shorter visible list, gives an empty name.
std::string page_name(DBHandle c, int item) {
  const auto visible = texts(c, UI_visible_names_Attr);
  const auto names = texts(c, UI_names_Attr);
  if (item < 0 || item >= static_cast<int>(names.size())) return {};
  if (!visible.empty()) return item < static_cast<int>(visible.size()) ? visible[item] : "";
  return names[item];
}

DBHandle page_of(DBHandle c, int item) {
  const std::string name = page_name(c, item);
  return name.empty() ? DB_HANDLE_ERROR : db_subkey_by_name(c, name.c_str());
}

// The selection is stored by name, so it survives insertions and moves that shift the indexes, and
// is turned into an index on demand. The first entry counts; -1 means that nothing is selected or
// that the name is not among the items.
int selected_item(DBHandle c) {
  const auto selected = texts(c, UI_selected_names_Attr);
  return selected.empty() ? -1 : find_item(c, selected[0].c_str());
}

// An item can be selected when the Tab itself is sensitive, the index is in range and the item is
// on the selectable list. An empty list restricts nothing: with names {a, b, c}, {} allows the
// three of them and {b} just item 1.
bool selectable(DBHandle c, int item) {
  if (get(c, UI_sensitive_Attr, 1) == 0) return false;
  const auto names = texts(c, UI_names_Attr);
  if (item < 0 || item >= static_cast<int>(names.size())) return false;
  const auto allowed = texts(c, UI_selectable_names_Attr);
  return allowed.empty() || index_in(allowed, names[item].c_str()) >= 0;
}

DBHandle selected_page(DBHandle c) {
  const int item = selected_item(c);
  return item < 0 ? DB_HANDLE_ERROR : page_of(c, item);
}

}  // namespace tab

using namespace tab;

namespace {

constexpr intptr_t kNoKey = static_cast<intptr_t>(DB_HANDLE_ERROR);
// The font size is a double and enters the table of defaults by its address, so this object has to
// keep static storage; the address of a local would dangle.
const double kNoFontSize = 0.0;

// The superclass's methods, saved by _ui_tab_get_methods before it puts the Tab's own in their
// place. They are null until then, and the code that calls them tests for that.
int (*g_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;
ui_method g_super_write_trail = nullptr;
ui_method g_super_read_trail = nullptr;

// The entry with UI_ATTR_LIST_END and a null name ends the table, so new private attributes go
// before it.
const ui_class_attr_name kPrivate[] = {{UI_tab_resized_Attr, "_TabResized"},
                                       {UI_tab_prev_scroll_val_Attr, "_PrevScrollVal"},
                                       {UI_tab_prev_outer_width_Attr, "_PrevOuterWidth"},
                                       {UI_tab_prev_outer_height_Attr, "_PrevOuterHeight"},
                                       {UI_tab_button_height_Attr, "_TabButtonHeight"},
                                       {UI_tab_drag_component_Attr, "_TabDragComponent"},
                                       {UI_tab_animation_data_Attr, "_TabAnimationData"},
                                       {UI_tab_button_widths_Attr, "_TabButtonWidths"},
                                       {UI_tab_button_min_widths_Attr, "_TabButtonMinWidths"},
                                       {UI_tab_button_layout_Attr, "_TabButtonLayout"},
                                       {UI_ATTR_LIST_END, nullptr}};

// clang-format off
const ui_attr_default kDefaults[] = {
    ui_inherit_defaults(_ui_superclass_defaults),
    {UI_attach_left_Attr, 1}, {UI_attach_right_Attr, 1}, {UI_attach_top_Attr, 1},
    {UI_attach_bottom_Attr, 1}, {UI_cursor_Attr, 0}, {UI_sensitive_Attr, 1},
    {UI_font_class_Attr, 0}, {UI_font_Attr, kNoKey}, {UI_font_name_Attr, 0},
    {UI_font_style_Attr, 0}, {UI_font_size_Attr, reinterpret_cast<intptr_t>(&kNoFontSize)},
    {UI_foreground_color_Attr, 36}, {UI_background_color_Attr, 255}, {UI_valid_drag_site_Attr, 0},
    {UI_drag_cursor_Attr, reinterpret_cast<intptr_t>("UI drag move cursor image")},
    {UI_illegal_drag_cursor_Attr, reinterpret_cast<intptr_t>("UI illegal cursor image")},
    {UI_cursor_pos_Attr, 0}, {UI_select_command_Attr, 0}, {UI_select_command_id_Attr, 0},
    {UI_names_Attr, 0}, {UI_labels_Attr, 0}, {UI_item_image_Attr, 0},
    {UI_item_foreground_colors_Attr, 0}, {UI_selected_names_Attr, 0}, {UI_selectable_names_Attr, 0},
    {UI_visible_names_Attr, 0}, {UI_help_text_Attr, reinterpret_cast<intptr_t>(u"")},
    {UI_item_help_text_Attr, 0}, {UI_last_entered_item_id_Attr, -1}, {UI_drag_item_index_Attr, -1},
    {UI_drop_item_index_Attr, -1}, {UI_decorated_Attr, 0}, {UI_label_alignment_Attr, 3},
    {UI_alignment_Attr, 0}, {UI_wrap_Attr, 1}, {UI_collapsable_Attr, 0}, {UI_fixed_width_Attr, 0},
    {UI_fixed_height_Attr, 0}, {UI_size_by_contents_Attr, 0}, {UI_truncate_label_Attr, 0},
    {UI_auto_focus_Attr, 1}, {UI_redraw_Attr, 1}, {UI_left_decor_dim_Attr, 0},
    {UI_top_decor_dim_Attr, 0}, {UI_right_decor_dim_Attr, 0}, {UI_bottom_decor_dim_Attr, 0},
    {UI_tab_button_height_Attr, 0}, {UI_tab_button_widths_Attr, 0},
    {UI_tab_button_min_widths_Attr, 0}, {UI_visible_lines_Attr, 0}, {UI_tab_button_layout_Attr, 0},
    {UI_in_child_resize_Attr, 0}, {UI_changed_Attr, 0}, {UI_resizeable_Attr, 0},
    {UI_tab_prev_scroll_val_Attr, 0}, {UI_tab_resized_Attr, 0}, {UI_tab_prev_outer_width_Attr, 0},
    {UI_tab_prev_outer_height_Attr, 0}, {UI_managed_Attr, 0}, {UI_tab_animation_data_Attr, 0},
    {UI_tab_drag_component_Attr, kNoKey}, {UI_ATTR_LIST_END, 0},
};
// Handed over with an explicit count, not an end marker. The static_assert below pins the number
// of entries, so adding or removing one has to change both places.
const int kApplAttrs[] = {
    UI_names_Attr, UI_labels_Attr, UI_item_image_Attr, UI_item_foreground_colors_Attr,
    UI_selected_names_Attr, UI_selected_items_Attr, UI_selected_name_Attr, UI_selected_item_Attr,
    UI_selectable_names_Attr, UI_visible_names_Attr, UI_help_text_Attr, UI_item_help_text_Attr,
    UI_alignment_Attr, UI_label_alignment_Attr, UI_foreground_color_Attr, UI_background_color_Attr,
    UI_valid_drag_site_Attr, UI_drag_item_Attr, UI_drag_cursor_Attr, UI_illegal_drag_cursor_Attr,
    UI_valid_drop_site_Attr, UI_valid_drop_types_Attr, UI_drop_item_Attr, UI_last_entered_item_Attr,
    UI_sensitive_Attr, UI_comp_style_Attr, UI_style_aware_Attr, UI_font_class_Attr, UI_font_name_Attr,
    UI_font_style_Attr, UI_font_size_Attr, UI_modal_overide_Attr, UI_user_data_Attr,
    UI_select_command_id_Attr, UI_cursor_Attr, UI_decorated_Attr, UI_visible_Attr, UI_mapped_Attr,
    UI_redraw_Attr, UI_auto_focus_Attr, UI_resizeable_Attr, UI_wrap_Attr, UI_size_by_contents_Attr,
    UI_truncate_label_Attr, UI_collapsable_Attr, UI_fixed_width_Attr, UI_fixed_height_Attr};
// clang-format on
static_assert(std::size(kApplAttrs) == 47);
// Arrays that follow the length of Names (Labels refilled, the others
// emptied).
const int kItemArrays[] = {UI_labels_Attr, UI_item_image_Attr, UI_item_foreground_colors_Attr,
                           UI_item_help_text_Attr};
// Select, RButtonArm, Drag, DragEnter, DragOver, DragLeave and Drop have item data of their own in
// tab_write_trail and tab_read_trail; the other five fall through to the superclass there.
const int kTrailActions[] = {
    UI_Select_Action,   UI_RButtonArm_Action,    UI_FocusIn_Action,       UI_FocusOut_Action,
    UI_Drag_Action,     UI_DragEnter_Action,     UI_DragOver_Action,      UI_DragLeave_Action,
    UI_DragOverNothing_Action, UI_DragFinished_Action, UI_Drop_Action, UI_DropOverNothing_Action};

const char* name_of(DBHandle c, int id) { return _ui_krn_attr_name(c, id); }

// Used for answers that leave the class, where a pointer into a local string would dangle as soon
// as the step returns. The block comes from getmem, has room for the terminator and passes to the
// receiver; nothing here keeps it.
char* copy_text(const std::string& s) {
  auto* out = static_cast<char*>(getmem(s.size() + 1));
  std::memcpy(out, s.c_str(), s.size() + 1);
  return out;
}
char16_t* copy_wide(const std::u16string& s) {
  auto* out = static_cast<char16_t*>(getmem((s.size() + 1) * sizeof(char16_t)));
  std::memcpy(out, s.c_str(), (s.size() + 1) * sizeof(char16_t));
  return out;
}

// A page's own text, wide text or colour, for filling the item arrays.
std::string page_text(DBHandle page, int id) {
  // A missing page, a page without the attribute and a null text all give an empty string, so that
  // an array filled from the pages gets an entry for each item and stays in step with Names.
  if (page == DB_HANDLE_ERROR || !has(page, id)) return {};
  const char* t = comp::text(page, id);
  return t != nullptr ? t : "";
}
std::u16string page_wtext(DBHandle page, int id) {
  if (page == DB_HANDLE_ERROR || !has(page, id)) return {};
  const char16_t* t = comp::wtext(page, id);
  return t != nullptr ? t : u"";
}

// Does nothing on an undecorated Tab, so it has to be called while the decorated attribute still
// fits the call. Code that changes labels takes the mnemonics off while the old labels are stored
// and puts them on again after storing the new ones.
void set_mnemonics(DBHandle c, bool add) {
  if (decorated(c)) _ui_tab_set_mnemonics(c, add ? 1 : 0);
}

void store_decoration(DBHandle c) {
  // The margins come in the order left, top, right, bottom. They have to be worked out again when
  // decoration or label alignment changes, as tab_pre_modify and tab_post_modify do.
  int decor[4];
  decoration_margins(c, decor);
  put(c, UI_left_decor_dim_Attr, decor[0]);
  put(c, UI_top_decor_dim_Attr, decor[1]);
  put(c, UI_right_decor_dim_Attr, decor[2]);
  put(c, UI_bottom_decor_dim_Attr, decor[3]);
}

// The per-item arrays from the pages, where empty or when forced.
void fill_items_from_pages(DBHandle c, bool forced) {
  // The number of entries comes from Names, so Names has to be stored before this runs. Forced on
  // a Tab without items, it leaves the arrays it handles empty.
  const int n = item_count(c);
  if (forced || texts(c, UI_labels_Attr).empty()) {
    std::vector<std::u16string> labels;
    for (int i = 0; i < n; ++i) labels.push_back(page_wtext(page_of(c, i), UI_label_Attr));
    store(c, UI_labels_Attr, labels);
  }
  if (forced || texts(c, UI_item_image_Attr).empty()) {
    std::vector<std::string> images;
    for (int i = 0; i < n; ++i) images.push_back(page_text(page_of(c, i), UI_bitmap_Attr));
    store(c, UI_item_image_Attr, images);
  }
  if (forced || wtexts(c, UI_item_help_text_Attr).empty()) {
    std::vector<std::u16string> help;
    for (int i = 0; i < n; ++i) help.push_back(page_wtext(page_of(c, i), UI_help_text_Attr));
    store(c, UI_item_help_text_Attr, help);
  }
  // A forced refill follows a change of the items. The old colours and the selectable list belong
  // to the former items, so they are emptied; an empty selectable list restricts nothing.
  if (forced) {
    store(c, UI_item_foreground_colors_Attr, std::vector<int>{});
    store(c, UI_selectable_names_Attr, std::vector<std::string>{});
  }
}

// Every selectable must be an item, and there may not be more of them.
int check_selectables(DBHandle c, const char* const* names, int count) {
  // Duplicates count towards the limit: for a Tab with items {a, b}, {a, a} passes and {a, b, a}
  // is refused by its count before the names are looked at. A null name is reported as an unknown
  // item, since find_item gives -1 for it.
  const int n = item_count(c);
  if (count > n) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tab has %d items, but trying to set %d selectables", n,
                  count);
    return -1;
  }
  for (int i = 0; i < count; ++i) {
    const char* name = names != nullptr ? names[i] : nullptr;
    if (find_item(c, name) < 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "Did not find item <%s> in Tab %s", name ? name : "",
                    path(c));
      return -1;
    }
  }
  return 0;
}

// Used before the change it guards, and stops at the first bad entry; the message tells a null
// name from one that is no child of the Tab. A count of 0 passes, whether the list is null or not.
int check_pages(DBHandle c, const char* const* names, int count) {
  for (int i = 0; i < count; ++i) {
    const char* name = names != nullptr ? names[i] : nullptr;
    if (name == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "Page #%d is NULL modifying Tab: %s", i, path(c));
      return -1;
    }
    if (db_subkey_by_name(c, name) == DB_HANDLE_ERROR) {
      _ui_msg_error(UI_MSG_APPLICATION, "Tab %s does not contain a child named %s", path(c), name);
      return -1;
    }
  }
  return 0;
}

// The first selectable item, else the first item, else none.
void select_first_directly(DBHandle c) {
  // Writes the attribute alone, without the page switch, redraw or Select action of select_page.
  // Callers use it during set-up and while they rebuild the item arrays. With both lists empty the
  // selection is cleared.
  const auto names = texts(c, UI_names_Attr);
  const auto allowed = texts(c, UI_selectable_names_Attr);
  std::vector<std::string> chosen;
  if (!allowed.empty())
    chosen.push_back(allowed[0]);
  else if (!names.empty())
    chosen.push_back(names[0]);
  store(c, UI_selected_names_Attr, chosen);
}

// ---- Instance set-up --------------------------------------------------------------

int tab_init_instance(DBHandle c, DBHandle /*source*/) {
  // Arrays from a resource may disagree in length with Names. Such an array is reported and
  // emptied instead of failing the set-up, and the refill at the end can then take labels, images
  // and help texts from the pages.
  const int n = item_count(c);
  const auto mismatch = [&](int id) {
    _ui_msg_error(UI_MSG_USER, "Number of: %s, does not match number of: %s, for Tab resource: %s",
                  name_of(c, id), name_of(c, UI_names_Attr), path(c));
  };
  if (static_cast<int>(wtexts(c, UI_labels_Attr).size()) != n) {
    if (!wtexts(c, UI_labels_Attr).empty() || n != 0) {
      mismatch(UI_labels_Attr);
      store(c, UI_labels_Attr, std::vector<std::u16string>{});
    }
  }
  for (const int id : {UI_item_image_Attr, UI_item_help_text_Attr, UI_item_foreground_colors_Attr}) {
    // The count is taken as 0 when the value is null, so an attribute left unset raises no
    // mismatch; an array in use must have one entry per item.
    const int count = _ui_attr_count(c, id) > 0 && _ui_attr_retrieve_ptr(c, id) != nullptr
                          ? _ui_attr_count(c, id)
                          : 0;
    if (count > 0 && count != n) {
      mismatch(id);
      _ui_attr_modify(c, id, nullptr, 0);
    }
  }
  const auto allowed = texts(c, UI_selectable_names_Attr);
  bool selected = false;
  // A valid selectable list also decides the first selection, by its first entry. A list that
  // fails the check is dropped whole, which lifts the restriction, and the selection falls back to
  // the first item.
  if (!allowed.empty()) {
    std::vector<const char*> words;
    for (const auto& s : allowed) words.push_back(s.c_str());
    if (check_selectables(c, words.data(), static_cast<int>(words.size())) == 0) {
      store(c, UI_selected_names_Attr, std::vector<std::string>{allowed[0]});
      selected = true;
    } else {
      store(c, UI_selectable_names_Attr, std::vector<std::string>{});
    }
  }
  if (!selected) select_first_directly(c);
  // Not forced, so arrays that the resource supplied are kept and empty ones are filled. This has
  // to come after the mismatched arrays were emptied, or they would count as supplied.
  fill_items_from_pages(c, false);
  return 0;
}

int tab_setup_instance(DBHandle /*parent*/, DBHandle c, const char* /*name*/) {
  uigc_comp_load_style(c);
  uigc_comp_reset_font(c);
  set_mnemonics(c, true);
  return 0;
}

// ---- Selection --------------------------------------------------------------------

void set_visible(DBHandle page, int visible) {
  // A page that already has the wanted state is left alone, so no needless modification is set
  // off. A missing page is ignored, which lets callers pass the result of page_of unchecked.
  if (page == DB_HANDLE_ERROR || get(page, UI_visible_Attr, 1) == visible) return;
  _ui_krn_class_modify(page, UI_visible_Attr, visible, 0);
}

// Whether the Tab lies on the component's owner chain up to its device.
bool on_chain(DBHandle c, DBHandle from) {
  // The start itself counts, so a Tab is on its own chain. The walk ends at the real device or at
  // an invalid or zero parent, which keeps the search inside one device.
  const DBHandle device = _ui_krn_get_real_device(from);
  for (DBHandle k = from; k != DB_HANDLE_ERROR && k != 0; k = _ui_krn_get_db_parent(k)) {
    if (k == c) return true;
    if (k == device) return false;
  }
  return false;
}

// The component that gets the focus after a page switch.
DBHandle focus_after_switch(DBHandle c, DBHandle page) {
  // The order of choice is the component that the page names in its focus attribute, if it is
  // found and focusable, then the next focus from the page, then the Tab itself. The page is tried
  // when the Tab has auto focus and the page does not refuse it; a page without that attribute
  // counts as agreeing.
  DBHandle e = c;
  const bool page_agrees =
      page == DB_HANDLE_ERROR || !has(page, UI_auto_focus_Attr) || get(page, UI_auto_focus_Attr) != 0;
  if (get(c, UI_auto_focus_Attr) != 0 && page != DB_HANDLE_ERROR && page_agrees) {
    DBHandle found = DB_HANDLE_ERROR;
    const char* name = has(page, UI_focus_Attr) ? comp::text(page, UI_focus_Attr) : nullptr;
    if (name != nullptr && *name != 0) {
      found = _ui_krn_find_in_device(_ui_krn_get_device(c), name);
      if (found != DB_HANDLE_ERROR && _ui_krn_is_focusable(found) != 1) found = DB_HANDLE_ERROR;
    }
    if (found == DB_HANDLE_ERROR) found = _ui_krn_get_next_focus(page);
    if (found != DB_HANDLE_ERROR && found != 0) e = found;
  }
  // A named focus component is looked up in the whole device, so it may lie outside this Tab. Such
  // a result is replaced by the Tab, to keep a page switch from sending the focus elsewhere.
  return on_chain(c, e) ? e : c;
}

}  // namespace

// Returns 1 when the selection changed, and 0 when the item was already selected or does not
// exist. take_focus lets the switch take the focus off a component below the Tab; fire sends the
// Select action. A change through the attribute passes false for both, while mnemonics and drags
// fire without taking the focus.
int tab::select_page(DBHandle c, int item, bool take_focus, bool fire) {
  stop_animation(c);
  const int current = selected_item(c);
  if (item == current) {
    if (take_focus && _ui_focus_get_deferred() != c) _ui_focus_update(c);
    return 0;
  }
  if (item < 0 || item >= item_count(c)) return 0;
  put(c, UI_tab_prev_outer_width_Attr, 0);
  put(c, UI_tab_prev_outer_height_Attr, 0);
  const DBHandle new_page = page_of(c, item);
  // The old page is resolved while the old selection is still stored. Both pages can be the same
  // component when visible names share one; then there is nothing to swap and a redraw is enough.
  const DBHandle old_page = current >= 0 ? page_of(c, current) : DB_HANDLE_ERROR;
  store(c, UI_selected_names_Attr, std::vector<std::string>{texts(c, UI_names_Attr)[item]});

  DBHandle holder = DB_HANDLE_ERROR;
  // With redraw off, or before the Tab is managed, nothing is sized or drawn here. A managed Tab
  // still swaps the visibility of the two pages, so the right one is up when drawing resumes; an
  // unmanaged one just keeps the stored name.
  if (get(c, UI_redraw_Attr) == 0 || !managed(c)) {
    if (managed(c) && new_page != old_page) {
      set_visible(old_page, 0);
      set_visible(new_page, 1);
    }
  } else if (new_page == old_page) {
    redraw(c);
  } else {
    // A component below the Tab that holds the focus, and its owner when that is another one, are
    // notified, and the focus is taken away before the layout below deals with the pages. holder
    // remembers this, because the focus must then be given to something at the end.
    if (take_focus) {
      const DBHandle d = _ui_focus_get_deferred();
      if (d != c && d != DB_HANDLE_ERROR && d != 0 && on_chain(c, d)) {
        holder = d;
        _ui_krn_action_notify(d);
        const DBHandle owner = _ui_krn_get_owner(d);
        if (owner != d && owner != DB_HANDLE_ERROR) _ui_krn_action_notify(owner);
        _ui_focus_out_now(d);
      }
    }
    const int width = get(c, UI_width_Attr), height = get(c, UI_height_Attr);
    // A collapsable Tab takes the size the new page needs: at once while a
    // trail plays or without animation, else over the animation.
    bool resized = false;
    const bool at_once = _ui_is_reading_trail() != 0 || _ui_use_resize_animation() == 0;
    int size[2] = {width, height}, minimum[2] = {0, 0};
    if (get(c, UI_collapsable_Attr) != 0) {
      needed_size(c, size, minimum);
      if (at_once) {
        _ui_set_component_size(c, size[0], size[1]);
        _ui_set_min_size(c, minimum[0], minimum[1]);
      }
      // The needed size is compared with the size before the switch: from 300 x 200, a page that
      // needs 300 x 260 counts as resized and one that needs 300 x 200 does not. Without
      // collapsable, resized stays false.
      resized = size[0] != width || size[1] != height;
      set_sizeability(c, new_page);
    }
    // There are three ways on: a new size that is already set is passed on to the parent, a new
    // size still to come is reached by the animation, and with the size unchanged the pages are
    // laid out in the present area, provided the Tab has been sized.
    if (resized && at_once) {
      _ui_krn_child_changed(c);
    } else if (resized) {
      start_resize_animation(c, size, minimum);
    } else if (_ui_krn_is_resized(c) == 1 && width >= 0 && height >= 0) {
      layout_pages(c, width, height);
      redraw(c);
    }
  }
  // The focus target is worked out before the action is fired and gets the focus after it. The
  // action may lead to the Tab being deleted, so its key is tested before the focus is touched.
  if (holder != DB_HANDLE_ERROR) {
    const DBHandle e = focus_after_switch(c, new_page);
    if (fire) _ui_krn_do_action(c, UI_Select_Action);
    if (db_key_is_valid(c) != 0) _ui_focus_update(e);
  } else if (fire) {
    _ui_krn_do_action(c, UI_Select_Action);
  }
  return 1;
}

void tab::redraw(DBHandle c) {
  // A request is dropped when redraw is off, when there are no visible lines, before the Tab is
  // realized, and when a dimension is not positive. Callers can therefore ask for a redraw after a
  // change without testing these states.
  if (get(c, UI_redraw_Attr) == 0 || get(c, UI_visible_lines_Attr) <= 0 || !realized(c) ||
      get(c, UI_width_Attr) <= 0 || get(c, UI_height_Attr) <= 0)
    return;
  if (const ops* o = platform(); o != nullptr) o->redraw(c);
}

namespace {

// ---- Changes ----------------------------------------------------------------------

// A per-page attribute whose count is not the pages'; -1.
int tab_count_mismatch(DBHandle c, int attribute) {
  _ui_msg_error(UI_MSG_APPLICATION, "Number of: %s, does not match number of: %s, modifying Tab: %s",
                name_of(c, attribute), name_of(c, UI_names_Attr), path(c));
  return -1;
}

using tab_check_step = int (*)(DBHandle c, int id, const void* value, int count);

// A count of 0 passes, because these optional arrays may be cleared; otherwise there must be one
// entry per item. With 3 items, 0 and 3 pass and 2 is refused.
int tab_check_page_count(DBHandle c, int id, const void* /*value*/, int count) {
  return count > 0 && count != item_count(c) ? tab_count_mismatch(c, id) : 0;
}

// What a name must be depends on the visible names. Without them an item is its own page, so its
// name has to be that of an existing child; with them the names are independent of the pages and
// just have to be non-null.
int tab_check_names(DBHandle c, int /*id*/, const void* value, int count) {
  const auto* names = static_cast<const char* const*>(value);
  if (texts(c, UI_visible_names_Attr).empty()) return check_pages(c, names, count);
  for (int i = 0; i < count; ++i) {
    if (names == nullptr || names[i] == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s #%d is NULL modifying Tab: %s",
                    name_of(c, UI_names_Attr), i, path(c));
      return -1;
    }
  }
  return 0;
}

// Unlike the optional arrays, labels cannot be cleared while there are items: the count must equal
// the item count, so 0 passes for an empty Tab alone. The old mnemonics are removed here, while
// their labels are still stored; tab_post_modify adds the new ones.
int tab_check_labels(DBHandle c, int id, const void* /*value*/, int count) {
  if (count != item_count(c)) return tab_count_mismatch(c, id);
  set_mnemonics(c, false);
  return 0;
}

// A selection is exactly one existing and selectable item. The switch is made here, inside the
// check, because select_page needs the old selection to know which page to replace; with the new
// name already stored it would find the item current and do nothing.
int tab_check_selected_names(DBHandle c, int /*id*/, const void* value, int count) {
  const auto* names = static_cast<const char* const*>(value);
  if (count != 1) {
    _ui_msg_error(UI_MSG_APPLICATION, "Attempt to select %d pages of Tab: %s", count, path(c));
    return -1;
  }
  const char* name = names != nullptr ? names[0] : nullptr;
  if (name == nullptr || *name == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "No name found, modifying selection for Tab: %s", path(c));
    return -1;
  }
  const int item = find_item(c, name);
  if (item < 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Did not find page <%s> in Tab %s", name, path(c));
    return -1;
  }
  const auto allowed = texts(c, UI_selectable_names_Attr);
  if (!allowed.empty() && index_in(allowed, name) < 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Attempt to select unselectable page <%s>, in Tab: %s", name,
                  path(c));
    return -1;
  }
  select_page(c, item, false, false);
  return 0;
}

int tab_check_selectable_names(DBHandle c, int /*id*/, const void* value, int count) {
  const auto* names = static_cast<const char* const*>(value);
  return check_selectables(c, names, count);
}

int tab_check_label_alignment(DBHandle c, int id, const void* value, int /*count*/) {
  // The value is a scalar carried in the pointer itself, so it is cast back and not dereferenced.
  // The accepted values are 0, 1, 3 and 4; 2 is refused.
  const int v = static_cast<int>(reinterpret_cast<intptr_t>(value));
  if (v == 0 || v == 1 || v == 3 || v == 4) return 0;
  _ui_msg_error(UI_MSG_APPLICATION,
                "Invalid alignment: %d, found for attribute: %s. Must be one of: %s (%d), %s "
                "(%d), %s (%d), %s (%d)",
                v, name_of(c, id), "UI_TOP", 3, "UI_BOTTOM", 4, "UI_LEFT", 0, "UI_RIGHT", 1);
  return -1;
}

int tab_check_visible_names(DBHandle c, int /*id*/, const void* value, int count) {
  const auto* names = static_cast<const char* const*>(value);
  return check_pages(c, names, count);
}

// clang-format off
#define UI_TAB_CHECKS(X) \
  X(UI_item_help_text_Attr, tab_check_page_count) \
  X(UI_item_image_Attr, tab_check_page_count) \
  X(UI_item_foreground_colors_Attr, tab_check_page_count) \
  X(UI_names_Attr, tab_check_names) \
  X(UI_labels_Attr, tab_check_labels) \
  X(UI_selected_names_Attr, tab_check_selected_names) \
  X(UI_selectable_names_Attr, tab_check_selectable_names) \
  X(UI_label_alignment_Attr, tab_check_label_alignment) \
  X(UI_visible_names_Attr, tab_check_visible_names)
// clang-format on
UI_ATTR_STEPS_DEFINE(kTabChecks, tab_check_step, UI_TAB_CHECKS);

int tab_validate(DBHandle c, int id, const void* value, int count) {
  const tab_check_step step = _ui_attr_step_of(kTabChecks, id);
  return step != nullptr ? step(c, id, value, count) : 0;
}

// The follow-up to a stored change. The item setters call it too, since they write the arrays with
// store and then need the same redraw or relayout as a change through tab_modify.
int tab_post_modify(DBHandle c, int id) {
  switch (id) {
    case UI_visible_Attr:
    case UI_mapped_Attr: {
      const int other = id == UI_visible_Attr ? UI_mapped_Attr : UI_visible_Attr;
      if (managed(c) && get(c, other) == 0) _ui_krn_child_changed(c);
      return 0;
    }
    case UI_sensitive_Attr:
    case UI_alignment_Attr:
    case UI_item_foreground_colors_Attr:
      if (decorated(c) && managed(c)) redraw(c);
      return 0;
    // New names start the Tab over: the first item is selected and the per-item arrays are
    // refilled from the pages, then control falls into the labels case for mnemonics and layout.
    // The first item can be taken without looking at the selectable list, because the forced
    // refill empties that list.
    case UI_names_Attr: {
      const auto names = texts(c, UI_names_Attr);
      store(c, UI_selected_names_Attr,
            names.empty() ? std::vector<std::string>{} : std::vector<std::string>{names[0]});
      fill_items_from_pages(c, true);
      [[fallthrough]];
    }
    case UI_labels_Attr:
      if (decorated(c)) {
        set_mnemonics(c, true);
        relayout(c);
      }
      return 0;
    case UI_selectable_names_Attr: {
      auto allowed = texts(c, UI_selectable_names_Attr);
      // The list is brought into the order of Names and loses duplicates: for names {a, b, c}, {c,
      // a, c} becomes {a, c}. The order matters because the first entry is taken when a selection
      // has to be chosen. A list of one needs no sorting.
      if (allowed.size() > 1) {
        std::vector<std::string> ordered;
        for (const auto& name : texts(c, UI_names_Attr))
          if (index_in(allowed, name.c_str()) >= 0 && index_in(ordered, name.c_str()) < 0)
            ordered.push_back(name);
        store(c, UI_selectable_names_Attr, ordered);
        allowed = ordered;
      }
      const auto selected = texts(c, UI_selected_names_Attr);
      // The selected item has to be selectable. If it is not on the new list, the first allowed
      // item is selected, without taking the focus or firing Select. An empty list restricts
      // nothing and leaves the selection alone.
      if (!allowed.empty() && (selected.empty() || index_in(allowed, selected[0].c_str()) < 0)) {
        select_page(c, find_item(c, allowed[0].c_str()), false, false);
      } else if (decorated(c) && managed(c)) {
        redraw(c);
      }
      return 0;
    }
    case UI_comp_style_Attr:
    case UI_style_aware_Attr:
    case UI_item_image_Attr:
    case UI_font_name_Attr:
    case UI_font_style_Attr:
    case UI_font_size_Attr:
    case UI_font_class_Attr:
    case UI_truncate_label_Attr:
      if (decorated(c)) relayout(c);
      return 0;
    case UI_redraw_Attr: relayout(c); return 0;
    case UI_label_alignment_Attr:
      // The margins depend on the alignment, so margins, button sizes, button layout and pages are
      // worked out anew, in this order, from the present width and height.
      if (decorated(c) && managed(c)) {
        store_decoration(c);
        calc_button_sizes(c);
        const int w = get(c, UI_width_Attr), h = get(c, UI_height_Attr);
        calc_button_layout(c, {get(c, UI_x_Attr), get(c, UI_y_Attr), w, h});
        layout_pages(c, w, h);
        redraw(c);
      }
      return 0;
    case UI_wrap_Attr:
      if (decorated(c) && realized(c)) {
        create_scroll(c, true);
        const int size[2] = {get(c, UI_width_Attr), get(c, UI_height_Attr)};
        _ui_krn_child_resize(c, size);
        redraw(c);
      }
      return 0;
    case UI_visible_names_Attr:
      // A new list of pages invalidates the items: Names is emptied, and with an item count of 0
      // the forced refill empties the per-item arrays too. Whoever sets both attributes has to set
      // the visible names first and Names after them, or the names are lost.
      store(c, UI_names_Attr, std::vector<std::string>{});
      store(c, UI_selected_names_Attr, std::vector<std::string>{});
      fill_items_from_pages(c, true);
      return 0;
    default: return 0;
  }
}

int platform_modified(DBHandle c, int id);

// Decoration switched on a shown Tab: it keeps its size when that still
// holds its pages and buttons, else asks its parent for what it needs.
int tab_pre_modify(DBHandle c, int id, const void* value, int /*count*/) {
  // Old and new value are both reduced to 0 or 1, so a change from 1 to 5 is not taken for a
  // switch. Before the Tab is realized there is no shown size to adjust, and the plain store is
  // enough.
  if (id != UI_decorated_Attr || !realized(c)) return 0;
  const int now = static_cast<int>(reinterpret_cast<intptr_t>(value)) != 0 ? 1 : 0;
  if (now == (decorated(c) ? 1 : 0)) return 0;
  const int w = get(c, UI_width_Attr), h = get(c, UI_height_Attr);
  // The order matters, as set_mnemonics does nothing on an undecorated Tab. Old mnemonics are
  // removed while the attribute still says decorated, and new ones are added further down, after
  // the attribute has been set here ahead of the regular store.
  if (now == 0) set_mnemonics(c, false);
  put(c, UI_decorated_Attr, now);
  store_decoration(c);
  int size[2], minimum[2];
  needed_size(c, size, minimum);
  _ui_set_min_size(c, minimum[0], minimum[1]);
  // A Tab of 400 x 300 that needs 420 x 320 but at least 200 x 150 passes the second test and
  // keeps its size. At 180 x 300 both tests fail, so it takes 420 x 320 and the parent is told of
  // the change.
  if ((w >= size[0] && h >= size[1]) || (w >= minimum[0] && h >= minimum[1])) {
    _ui_set_component_size(c, w, h);
    resize(c);
    _ui_krn_child_min_resized(c);
  } else {
    _ui_set_component_size(c, size[0], size[1]);
    _ui_krn_child_changed(c);
  }
  if (now != 0) set_mnemonics(c, true);
  redraw(c);
  return 0;
}

int tab_modify(DBHandle c, int id, const void* value, int count) {
  return _ui_genclass_modify(c, id, value, count, tab_validate, tab_pre_modify, tab_post_modify,
                             platform_modified);
}

// ---- Items ------------------------------------------------------------------------

// Removes the items at the given ascending indexes from every per-item
// array, from the highest down.
void remove_items(DBHandle c, const std::vector<int>& indexes) {
  auto names = texts(c, UI_names_Attr);
  auto visible = texts(c, UI_visible_names_Attr);
  auto images = texts(c, UI_item_image_Attr);
  auto labels = wtexts(c, UI_labels_Attr);
  auto help = wtexts(c, UI_item_help_text_Attr);
  auto colours = ints(c, UI_item_foreground_colors_Attr);
  // Going down from the highest index keeps the remaining indexes valid: removing {1, 3} from a b
  // c d e drops d first and then b, leaving a c e. Each array is tested against its own length,
  // because one not in use is empty.
  for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
    const size_t i = static_cast<size_t>(*it);
    if (i < names.size()) names.erase(names.begin() + static_cast<ptrdiff_t>(i));
    if (i < visible.size()) visible.erase(visible.begin() + static_cast<ptrdiff_t>(i));
    if (i < images.size()) {
      if (!images[i].empty()) _ui_image_unload_by_name(images[i].c_str());
      images.erase(images.begin() + static_cast<ptrdiff_t>(i));
    }
    if (i < labels.size()) labels.erase(labels.begin() + static_cast<ptrdiff_t>(i));
    if (i < help.size()) help.erase(help.begin() + static_cast<ptrdiff_t>(i));
    if (i < colours.size()) colours.erase(colours.begin() + static_cast<ptrdiff_t>(i));
  }
  store(c, UI_names_Attr, names);
  store(c, UI_visible_names_Attr, visible);
  store(c, UI_item_image_Attr, images);
  store(c, UI_labels_Attr, labels);
  store(c, UI_item_help_text_Attr, help);
  store(c, UI_item_foreground_colors_Attr, colours);
}

int delete_items(DBHandle c, const std::vector<std::string>& names) {
  // The names are all resolved before anything is changed, so an unknown one returns -1 with the
  // Tab untouched. The indexes are then sorted and made unique, since remove_items needs them
  // ascending and a name given twice must not take a neighbour along.
  std::vector<int> indexes;
  for (const auto& name : names) {
    const int i = find_item(c, name.c_str());
    if (i < 0) return -1;
    indexes.push_back(i);
  }
  std::sort(indexes.begin(), indexes.end());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  const auto drop = [&](int id) {
    std::vector<std::string> kept;
    for (const auto& s : texts(c, id))
      if (std::find(names.begin(), names.end(), s) == names.end()) kept.push_back(s);
    store(c, id, kept);
  };
  // The selection is filtered by name like the selectable list. If it held a deleted item it is
  // empty afterwards, and select_first_directly picks another one below, once the arrays have been
  // stored without the deleted items.
  drop(UI_selectable_names_Attr);
  drop(UI_selected_names_Attr);
  set_mnemonics(c, false);
  remove_items(c, indexes);
  set_mnemonics(c, true);
  _ui_attr_modify_int(c, UI_help_text_Attr, u"");
  if (texts(c, UI_selected_names_Attr).empty()) select_first_directly(c);
  if (get(c, UI_redraw_Attr) != 0 && managed(c)) relayout(c);
  return 0;
}

void answer_int(void* out, int v) { *static_cast<int*>(out) = v; }
void answer_ptr(void* out, void* v) { *static_cast<void**>(out) = v; }

using tab_item_answer_step = int (*)(DBHandle c, int item, int id, void* out);

int tab_item_answer_bitmap(DBHandle c, int item, int /*id*/, void* out) {
  const auto images = texts(c, UI_item_image_Attr);
  answer_ptr(out, copy_text(item < static_cast<int>(images.size()) ? images[item] : ""));
  return 0;
}

int tab_item_answer_label(DBHandle c, int item, int /*id*/, void* out) {
  const auto labels = wtexts(c, UI_labels_Attr);
  answer_ptr(out, copy_wide(item < static_cast<int>(labels.size()) ? labels[item] : u""));
  return 0;
}

int tab_item_answer_sensitive(DBHandle c, int item, int /*id*/, void* out) {
  // An item has no sensitivity of its own in store: the answer is derived from the selectable list
  // and the Tab's sensitivity, so in an insensitive Tab each item answers 0.
  answer_int(out, selectable(c, item) ? 1 : 0);
  return 0;
}

int tab_item_answer_help_text(DBHandle c, int item, int /*id*/, void* out) {
  const auto help = wtexts(c, UI_item_help_text_Attr);
  answer_ptr(out, copy_wide(item < static_cast<int>(help.size()) ? help[item] : u""));
  return 0;
}

int tab_item_answer_foreground_color(DBHandle c, int item, int /*id*/, void* out) {
  // -1 stands for an item without a colour of its own, and is also the answer while the colour
  // array is not in use.
  const auto colours = ints(c, UI_item_foreground_colors_Attr);
  answer_int(out, item < static_cast<int>(colours.size()) ? colours[item] : -1);
  return 0;
}

int tab_item_answer_selected(DBHandle c, int item, int /*id*/, void* out) {
  answer_int(out, selected_item(c) == item ? 1 : 0);
  return 0;
}

int tab_item_answer_index(DBHandle /*c*/, int item, int /*id*/, void* out) {
  answer_int(out, item);
  return 0;
}

int tab_item_answer_rectangle(DBHandle c, int item, int /*id*/, void* out) {
  // Four ints at the caller's address: x, y, width and height.
  auto* r = static_cast<int*>(out);
  // item_rect is asked of a managed Tab; before that the caller gets the values of a default Rect
  // and no error.
  const Rect b = managed(c) ? item_rect(c, item) : Rect{};
  r[0] = b.x;
  r[1] = b.y;
  r[2] = b.width;
  r[3] = b.height;
  return 0;
}

int tab_item_answer_name(DBHandle c, int item, int /*id*/, void* out) {
  answer_ptr(out, copy_text(texts(c, UI_names_Attr)[item]));
  return 0;
}

int tab_item_answer_other(DBHandle c, int /*item*/, int id, void* /*out*/) {
  _ui_msg_error(UI_MSG_APPLICATION, "Tab ItemInquire: Cannot inquire %s", name_of(c, id));
  return -1;
}

// clang-format off
#define UI_TAB_ITEM_ANSWERS(X) \
  X(UI_bitmap_Attr, tab_item_answer_bitmap) \
  X(UI_label_Attr, tab_item_answer_label) \
  X(UI_sensitive_Attr, tab_item_answer_sensitive) \
  X(UI_help_text_Attr, tab_item_answer_help_text) \
  X(UI_foreground_color_Attr, tab_item_answer_foreground_color) \
  X(UI_selected_Attr, tab_item_answer_selected) \
  X(UI_index_Attr, tab_item_answer_index) \
  X(UI_rectangle_Attr, tab_item_answer_rectangle) \
  X(UI_name_Attr, tab_item_answer_name)
// clang-format on
UI_ATTR_STEPS_DEFINE(kTabItemAnswers, tab_item_answer_step, UI_TAB_ITEM_ANSWERS);

int item_inquire_one(DBHandle c, int item, int id, void* out) {
  const tab_item_answer_step step = _ui_attr_step_of(kTabItemAnswers, id);
  return step != nullptr ? step(c, item, id, out) : tab_item_answer_other(c, item, id, out);
}

// Replaces entry item of a wide per-item array; an empty array is first
// filled with fill for every item.
void set_wide_entry(DBHandle c, int id, int item, const std::u16string& value,
                    const std::u16string& fill) {
  // An array not in use gets an entry per item first, so that the value lands at the right index:
  // with 3 items and item 1, {} becomes {fill, value, fill}. An item past the end of a shorter
  // array is left out.
  auto all = wtexts(c, id);
  if (all.empty()) all.assign(static_cast<size_t>(item_count(c)), fill);
  if (item < static_cast<int>(all.size())) all[item] = value;
  store(c, id, all);
}

using tab_item_step = int (*)(DBHandle c, int item, int id, ui_arg_cursor* args);

int tab_item_set_bitmap(DBHandle c, int item, int /*id*/, ui_arg_cursor* args) {
  const char* given = static_cast<const char*>(args->next_ptr());
  const std::string image = given != nullptr ? given : "";
  auto images = texts(c, UI_item_image_Attr);
  const std::string old = item < static_cast<int>(images.size()) ? images[item] : "";
  if (!image.empty()) uigc_image_load(c, image.c_str(), 0);
  if (!old.empty() && old != image) _ui_image_unload_by_name(old.c_str());
  // With no images so far, an empty name changes nothing. A real one first creates an empty entry
  // for each item, so that this image can be stored at the item's own index.
  if (images.empty()) {
    if (image.empty()) return 0;
    images.assign(static_cast<size_t>(item_count(c)), "");
  }
  images[item] = image;
  store(c, UI_item_image_Attr, images);
  tab_post_modify(c, UI_item_image_Attr);
  return 0;
}

int tab_item_set_help_text(DBHandle c, int item, int id, ui_arg_cursor* args) {
  std::u16string text;
  if (id == UI_help_text_Attr) {
    const auto* given = static_cast<const char16_t*>(args->next_ptr());
    text = given != nullptr ? given : u"";
  } else {
    const int message = args->next_int();
    const char16_t* found = _ui_msg_text(message, 0);
    if (found == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION,
                    "Cannot find message id %08x found modifying component: %s", message,
                    path(c));
      return -1;
    }
    text = found;
  }
  const char16_t* own = comp::wtext(c, UI_help_text_Attr);
  set_wide_entry(c, UI_item_help_text_Attr, item, text,
                 own != nullptr && *own != 0 ? std::u16string(own) : text);
  return 0;
}

int tab_item_set_label_msg_id(DBHandle c, int item, int /*id*/, ui_arg_cursor* args) {
  const int message = args->next_int();
  const char16_t* found = _ui_msg_text(message, 0);
  if (found == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Cannot find message id %08x found modifying component: %s",
                  message, path(c));
    return -1;
  }
  // The mnemonics are taken off after the message has been found, so a failed lookup leaves them
  // in place; tab_post_modify puts them on again with the new label.
  set_mnemonics(c, false);
  set_wide_entry(c, UI_labels_Attr, item, found, u"");
  tab_post_modify(c, UI_labels_Attr);
  return 0;
}

int tab_item_set_name(DBHandle c, int item, int /*id*/, ui_arg_cursor* args) {
  const char* name = static_cast<const char*>(args->next_ptr());
  auto names = texts(c, UI_names_Attr);
  // Renaming needs a Tab with visible names, since without them the item's name is also that of
  // the child component it shows. The new name must not be empty or belong to another item; the
  // item's own present name is accepted.
  if (name == nullptr || *name == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tab: item name is NULL for %s", path(c));
  } else if (texts(c, UI_visible_names_Attr).empty()) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tab: Cannot rename an item which is itself a component %s",
                  path(c));
  } else if (const int other = index_in(names, name); other >= 0 && other != item) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tab: %s already contains an item named %s", path(c), name);
  } else {
    // The selection and the selectable list refer to items by name, so the old name is replaced
    // there too. Otherwise selected_item would give -1 for a renamed selection, and the item would
    // drop out of the selectable ones.
    const std::string old = names[item];
    names[item] = name;
    store(c, UI_names_Attr, names);
    auto allowed = texts(c, UI_selectable_names_Attr);
    for (auto& n : allowed)
      if (n == old) n = name;
    store(c, UI_selectable_names_Attr, allowed);
    const auto selected = texts(c, UI_selected_names_Attr);
    if (!selected.empty() && selected[0] == old)
      store(c, UI_selected_names_Attr, std::vector<std::string>{name});
  }
  return 0;
}

int tab_item_set_label(DBHandle c, int item, int /*id*/, ui_arg_cursor* args) {
  const auto* text = static_cast<const char16_t*>(args->next_ptr());
  set_mnemonics(c, false);
  auto labels = wtexts(c, UI_labels_Attr);
  if (item < static_cast<int>(labels.size())) labels[item] = text != nullptr ? text : u"";
  store(c, UI_labels_Attr, labels);
  tab_post_modify(c, UI_labels_Attr);
  return 0;
}

int tab_item_set_sensitive(DBHandle c, int item, int /*id*/, ui_arg_cursor* args) {
  const int on = args->next_int();
  const std::string name = texts(c, UI_names_Attr)[item];
  auto allowed = texts(c, UI_selectable_names_Attr);
  // Sensitivity is kept as membership of the selectable list. An empty list already allows the
  // item, so switching it on changes nothing; switching it off first writes out the full list
  // without the item: for {a, b, c} and item 1 it becomes {a, c}.
  if (allowed.empty()) {
    if (on != 0) return 0;
    allowed = texts(c, UI_names_Attr);
    allowed.erase(allowed.begin() + item);
  } else if (on != 0) {
    // The name may be appended out of order here, because tab_post_modify sorts the list into the
    // order of Names. It also moves the selection when the selected item has left the list.
    if (index_in(allowed, name.c_str()) < 0) allowed.push_back(name);
  } else {
    allowed.erase(std::remove(allowed.begin(), allowed.end(), name), allowed.end());
  }
  store(c, UI_selectable_names_Attr, allowed);
  tab_post_modify(c, UI_selectable_names_Attr);
  return 0;
}

int tab_item_set_foreground_color(DBHandle c, int item, int /*id*/, ui_arg_cursor* args) {
  const int colour = args->next_int();
  auto colours = ints(c, UI_item_foreground_colors_Attr);
  // While the array is not in use, -1 asks for what already holds. Any other colour first fills
  // the array with -1 for each item, so that it can be stored at the item's index.
  if (colours.empty()) {
    if (colour == -1) return 0;
    colours.assign(static_cast<size_t>(item_count(c)), -1);
  }
  colours[item] = colour;
  store(c, UI_item_foreground_colors_Attr, colours);
  tab_post_modify(c, UI_item_foreground_colors_Attr);
  return 0;
}

int tab_item_set_selected(DBHandle c, int item, int /*id*/, ui_arg_cursor* args) {
  const int on = args->next_int();
  // An item is deselected by selecting another one, so switching off the selected item is refused,
  // and switching off one that is not selected has nothing to do.
  if (on == 0) return selected_item(c) == item ? -1 : 0;
  return _ui_krn_class_modify(c, UI_selected_item_Attr, item, 0);
}

int tab_item_set_other(DBHandle c, int /*item*/, int id, ui_arg_cursor* args) {
  args->next_ptr();
  _ui_msg_error(UI_MSG_APPLICATION, "Tab ItemModify: Cannot modify %s", name_of(c, id));
  return -1;
}

// clang-format off
#define UI_TAB_ITEM_MODIFY(X) \
  X(UI_bitmap_Attr, tab_item_set_bitmap) \
  X(UI_help_text_Attr, tab_item_set_help_text) \
  X(UI_help_text_msg_id_Attr, tab_item_set_help_text) \
  X(UI_label_msg_id_Attr, tab_item_set_label_msg_id) \
  X(UI_name_Attr, tab_item_set_name) \
  X(UI_label_Attr, tab_item_set_label) \
  X(UI_sensitive_Attr, tab_item_set_sensitive) \
  X(UI_foreground_color_Attr, tab_item_set_foreground_color) \
  X(UI_selected_Attr, tab_item_set_selected)
// clang-format on
UI_ATTR_STEPS_DEFINE(kTabItemModify, tab_item_step, UI_TAB_ITEM_MODIFY);

// Each setter takes exactly one argument from the cursor, even when it refuses, because
// item_operation reads the next attribute id from the same cursor. A setter that took none would
// have its value read as an id.
int item_modify_one(DBHandle c, int item, int id, ui_arg_cursor* args) {
  const tab_item_step step = _ui_attr_step_of(kTabItemModify, id);
  return step != nullptr ? step(c, item, id, args) : tab_item_set_other(c, item, id, args);
}

int item_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  // Six operations share this function: the item comes by index or by name, and the list of
  // attributes after it is modified, inquired or retrieved up to an id of 0. For an inquiry the
  // value is the address for the answer; a null address is consumed and skipped.
  const bool by_index = operation == UI_item_index_modify_Op ||
                        operation == UI_item_index_inquire_Op ||
                        operation == UI_item_index_retrieve_Op;
  const bool modify = operation == UI_item_modify_Op || operation == UI_item_index_modify_Op;
  const bool retrieve = operation == UI_item_retrieve_Op || operation == UI_item_index_retrieve_Op;
  const char* caller = modify ? "ItemModify" : "ItemInquire";
  int item = -1;
  if (by_index) {
    item = args->next_int();
    if (item < 0 || item >= item_count(c)) return -1;
  } else {
    const char* name = static_cast<const char*>(args->next_ptr());
    if (name == nullptr || *name == 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "Tab %s: Item name is NULL for %s",
                    modify ? "ItemModify" : retrieve ? "ItemRetrieve" : "ItemInquire", path(c));
      return -1;
    }
    item = find_item(c, name);
    if (item < 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "Tab: %s does not contain an item named %s", path(c), name);
      return 0;
    }
  }
  // The cursor is copied before the loop uses it up, because a retrieve goes through the same
  // attribute list a second time, from its beginning, with _ui_krn_scan_arg.
  ui_arg_cursor rest(*args);
  int status = 0;
  for (;;) {
    const int id = _ui_krn_next_arg(caller, c, args, &status);
    if (id == 0 || status != 0) break;
    if (modify) {
      // Attributes are applied one by one and not undone. When the third of four fails, the first
      // two stay changed and the fourth is not looked at.
      if (item_modify_one(c, item, id, args) != 0) return -1;
    } else {
      void* out = args->next_ptr();
      if (out != nullptr && item_inquire_one(c, item, id, out) != 0) return -1;
    }
  }
  if (status != 0) return -1;
  if (retrieve) _ui_krn_scan_arg(&rest);
  return 0;
}

std::vector<std::string> names_from(const char* const* list, int count);

// What an insertion's attribute list gives: arrays of the new items'
// count, or, for a single item, its own values.
struct Given {
  std::vector<std::u16string> labels, help;
  std::vector<std::string> images, pages;
  std::vector<int> colours;
  // The flags tell an array that was not given from one given with blanks. For labels, help texts
  // and images the first case takes the values of the pages, while the second keeps the blanks.
  bool has_labels = false, has_help = false, has_images = false, has_pages = false,
       has_colours = false;
  // -1 means that sensitive or selected was not given. Placement 0 puts the new items before the
  // reference item; the default of 1 puts them after it.
  int sensitive = -1, selected = -1, placement = 1;
};

int read_insert_list(DBHandle c, int count, ui_arg_cursor* args, Given* g) {
  static const char* const caller = "InsertItems";
  int status = 0;
  const auto mismatch = [&](int id) {
    _ui_msg_error(UI_MSG_APPLICATION, "Number of: %s, does not match number of: %s, for Tab: %s",
                  name_of(c, id), name_of(c, UI_names_Attr), path(c));
    return -1;
  };
  // Nothing in the Tab changes while the list is read. The values gather in the Given, so a bad
  // entry can be refused with -1 before the insertion begins.
  for (;;) {
    const int id = _ui_krn_next_arg(caller, c, args, &status);
    if (id == 0 || status != 0) break;
    switch (id) {
      case UI_labels_Attr:
      case UI_item_help_text_Attr: {
        const int n = args->next_int();
        const auto* list = static_cast<const char16_t* const*>(args->next_ptr());
        if (n != count) return mismatch(id);
        auto& out = id == UI_labels_Attr ? g->labels : g->help;
        for (int i = 0; i < n; ++i)
          out.emplace_back(list != nullptr && list[i] != nullptr ? list[i] : u"");
        (id == UI_labels_Attr ? g->has_labels : g->has_help) = true;
        break;
      }
      case UI_item_image_Attr:
      case UI_visible_names_Attr: {
        const int n = args->next_int();
        const auto* list = static_cast<const char* const*>(args->next_ptr());
        if (n != count) return mismatch(id);
        if (id == UI_visible_names_Attr) {
          // A null image list can stand for items without images, but an item cannot do without a
          // page, so a null list is refused here. check_pages would refuse it too, with a message
          // about the first entry.
          if (list == nullptr) {
            _ui_msg_error(UI_MSG_APPLICATION, "%s is NULL, for Tab: %s", name_of(c, id), path(c));
            return -1;
          }
          if (check_pages(c, list, n) != 0) return -1;
          g->pages = names_from(list, n);
          g->has_pages = true;
        } else {
          g->images = list != nullptr ? names_from(list, n) : std::vector<std::string>(n);
          g->has_images = true;
        }
        break;
      }
      case UI_item_foreground_colors_Attr: {
        const int n = args->next_int();
        const auto* list = static_cast<const int*>(args->next_ptr());
        if (n != count) return mismatch(id);
        for (int i = 0; i < n; ++i) g->colours.push_back(list != nullptr ? list[i] : -1);
        g->has_colours = true;
        break;
      }
      case UI_label_Attr:
      case UI_help_text_Attr: {
        const auto* text = static_cast<const char16_t*>(args->next_ptr());
        // The value has already been read from the list, so an attribute meant for a single item
        // can be passed over when several are inserted, without upsetting the entries after it.
        if (count != 1) break;
        (id == UI_label_Attr ? g->labels : g->help) = {text != nullptr ? text : u""};
        (id == UI_label_Attr ? g->has_labels : g->has_help) = true;
        break;
      }
      case UI_label_msg_id_Attr:
      case UI_help_text_msg_id_Attr: {
        const int message = args->next_int();
        if (count != 1) break;
        const char16_t* text = _ui_msg_text(message, 0);
        if (text == nullptr) {
          _ui_msg_error(UI_MSG_APPLICATION,
                        "Cannot find message id %08x found modifying component: %s", message,
                        path(c));
          return -1;
        }
        (id == UI_label_msg_id_Attr ? g->labels : g->help) = {text};
        (id == UI_label_msg_id_Attr ? g->has_labels : g->has_help) = true;
        break;
      }
      case UI_bitmap_Attr: {
        const char* image = static_cast<const char*>(args->next_ptr());
        if (count != 1) break;
        g->images = {image != nullptr ? image : ""};
        g->has_images = true;
        break;
      }
      case UI_foreground_color_Attr: {
        const int colour = args->next_int();
        if (count != 1) break;
        g->colours = {colour};
        g->has_colours = true;
        break;
      }
      case UI_sensitive_Attr: g->sensitive = args->next_int(); break;
      case UI_selected_Attr: g->selected = args->next_int(); break;
      case UI_relative_placement_Attr: g->placement = args->next_int(); break;
      default:
        args->next_ptr();
        _ui_msg_error(UI_MSG_APPLICATION, "Tab InsertItems: Cannot modify %s", name_of(c, id));
        return -1;
    }
  }
  return status != 0 ? -1 : 0;
}

int insert_items(DBHandle c, const char* before, int count, const char* const* list,
                 ui_arg_cursor* args) {
  auto names = texts(c, UI_names_Attr);
  // Each bad name gets its message before the insertion is refused, and the Tab is still unchanged
  // then. The names must be new, because the selection and the selectable list find items by name.
  int bad = 0;
  for (int i = 0; i < count; ++i) {
    if (list[i] == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s #%d is NULL modifying Tab: %s",
                    name_of(c, UI_names_Attr), i, path(c));
      bad = 1;
    } else if (index_in(names, list[i]) >= 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s already contains \"%s\" modifying Tab: %s",
                    name_of(c, UI_names_Attr), list[i], path(c));
      bad = 1;
    }
  }
  if (bad != 0) return -1;
  Given g;
  if (read_insert_list(c, count, args, &g) != 0) return -1;
  const std::vector<std::string> added = names_from(list, count);
  auto visible = texts(c, UI_visible_names_Attr);
  // A Tab with visible names needs a page for each new item. Where no pages were given, the new
  // names themselves serve as pages, and so have to be children of the Tab.
  if (!visible.empty() && !g.has_pages) {
    if (check_pages(c, list, count) != 0) return -1;
    g.pages = added;
  }
  // Pages are given for the first time here. The existing items were their own pages until now, so
  // their names become the start of the visible list. This happens before the new names go in,
  // which keeps both lists equally long.
  if (visible.empty() && g.has_pages) visible = names;
  const int found = index_in(names, before);
  // With names {a, b, c} and b as the reference, placement 0 gives 1, in front of b, and another
  // value gives 2, behind it. Without a known reference, placement 0 appends at 3 and another
  // value inserts at 0.
  int at = g.placement == 0 ? found : found + 1;
  if (found < 0) at = g.placement == 0 ? static_cast<int>(names.size()) : 0;
  // The position is limited to the length of the array at hand, because one not in use is shorter
  // than Names and an iterator past its end would be undefined.
  const auto pos = [at](auto& v) { return v.begin() + std::min<ptrdiff_t>(at, v.size()); };

  set_mnemonics(c, false);
  auto labels = wtexts(c, UI_labels_Attr);
  auto images = texts(c, UI_item_image_Attr);
  auto help = wtexts(c, UI_item_help_text_Attr);
  auto colours = ints(c, UI_item_foreground_colors_Attr);
  const bool had_images = !images.empty();
  names.insert(pos(names), added.begin(), added.end());
  if (!visible.empty()) {
    const auto& shown = g.has_pages ? g.pages : added;
    visible.insert(pos(visible), shown.begin(), shown.end());
  }
  std::vector<std::u16string> new_labels, new_help;
  std::vector<std::string> new_images;
  std::vector<int> new_colours;
  for (int i = 0; i < count; ++i) {
    // visible already holds the new entries, so the page of the added item i stands at index at +
    // i; without a visible list the item's name is that of its page.
    const std::string page = !visible.empty() ? visible[at + i] : added[i];
    const DBHandle p = db_subkey_by_name(c, page.c_str());
    new_labels.push_back(g.has_labels ? g.labels[i] : page_wtext(p, UI_label_Attr));
    new_help.push_back(g.has_help ? g.help[i] : page_wtext(p, UI_help_text_Attr));
    std::string image = g.has_images ? g.images[i] : page_text(p, UI_bitmap_Attr);
    if (g.has_images && !image.empty()) uigc_image_load(c, image.c_str(), 0);
    new_images.push_back(image);
    int colour = g.has_colours ? g.colours[i] : -1;
    // A colour of -1, given or not, falls back to the page's foreground colour where the page has
    // that attribute.
    if (colour == -1 && p != DB_HANDLE_ERROR && has(p, UI_foreground_color_Attr))
      colour = get(p, UI_foreground_color_Attr);
    new_colours.push_back(colour);
  }
  labels.insert(pos(labels), new_labels.begin(), new_labels.end());
  help.insert(pos(help), new_help.begin(), new_help.end());
  // An image array in use is extended. One not in use is built for the whole Tab when images were
  // given, with k as the index among the added items: for at = 1 and count = 2, items 1 and 2 take
  // new_images[0] and new_images[1], and the others the bitmap of their page. In the remaining
  // case the array stays empty.
  if (had_images) {
    images.insert(pos(images), new_images.begin(), new_images.end());
  } else if (g.has_images) {
    std::vector<std::string> all;
    for (size_t i = 0; i < names.size(); ++i) {
      const int k = static_cast<int>(i) - at;
      all.push_back(k >= 0 && k < count ? new_images[k]
                                        : page_text(db_subkey_by_name(c, (visible.empty() ? names[i] : visible[i]).c_str()), UI_bitmap_Attr));
    }
    images = all;
  }
  if (!colours.empty() || g.has_colours) {
    // names already holds the new items, so the old length is names.size() - count: 3 items and 2
    // new ones give 5 - 2 = 3 entries of -1, and the new colours then go in at their place.
    if (colours.empty()) colours.assign(names.size() - count, -1);
    colours.insert(pos(colours), new_colours.begin(), new_colours.end());
  }
  store(c, UI_names_Attr, names);
  store(c, UI_visible_names_Attr, visible);
  store(c, UI_labels_Attr, labels);
  store(c, UI_item_help_text_Attr, help);
  store(c, UI_item_image_Attr, images);
  store(c, UI_item_foreground_colors_Attr, colours);
  if (texts(c, UI_selected_names_Attr).empty() && !names.empty()) select_first_directly(c);
  set_mnemonics(c, true);
  if (count == 1 && (g.sensitive >= 0 || g.selected >= 0)) {
    // The two settings are packed as an attribute list and applied once the arrays are stored.
    // Sensitive comes first, as an item has to be selectable before it can be selected. When one
    // setting is missing, the 0 in the third word ends the list early.
    intptr_t words[] = {g.sensitive >= 0 ? UI_sensitive_Attr : UI_selected_Attr,
                        g.sensitive >= 0 ? g.sensitive : g.selected,
                        g.sensitive >= 0 && g.selected >= 0 ? UI_selected_Attr : 0,
                        g.selected, 0};
    ui_arg_cursor settings(words);
    const int item = find_item(c, list[0]);
    for (int id = settings.next_int(); id != 0; id = settings.next_int())
      if (item_modify_one(c, item, id, &settings) != 0) return -1;
  }
  if (get(c, UI_redraw_Attr) != 0 && managed(c)) relayout(c);
  return 0;
}

std::vector<std::string> names_from(const char* const* list, int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.emplace_back(list[i] != nullptr ? list[i] : "");
  return out;
}

int add_component(DBHandle c, ui_arg_cursor* args) {
  static const char* const fn = "tab_do_operation";
  const char* name = static_cast<const char*>(args->next_ptr());
  const char* cls = static_cast<const char*>(args->next_ptr());
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tab AddComponent: New component name is NULL");
    return -1;
  }
  if (cls == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tab AddComponent: New component class is NULL");
    return -1;
  }
  // The component is made first: it takes the rest of the argument list, and its label, help text,
  // image and colour are then read back to make the item. If this fails, the Tab's arrays have not
  // been touched.
  const DBHandle child = _ui_krn_vadd_component(c, name, cls, args);
  if (child == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to create new component in Tab '%s'", fn, path(c));
    return -1;
  }
  const std::u16string label = page_wtext(child, UI_label_Attr);
  const std::u16string help = page_wtext(child, UI_help_text_Attr);
  const std::string image = page_text(child, UI_bitmap_Attr);
  const int colour = has(child, UI_foreground_color_Attr) ? get(child, UI_foreground_color_Attr) : -1;
  const bool first = item_count(c) == 0;
  set_mnemonics(c, false);
  auto names = texts(c, UI_names_Attr);
  auto visible = texts(c, UI_visible_names_Attr);
  auto labels = wtexts(c, UI_labels_Attr);
  auto images = texts(c, UI_item_image_Attr);
  auto helps = wtexts(c, UI_item_help_text_Attr);
  auto colours = ints(c, UI_item_foreground_colors_Attr);
  auto allowed = texts(c, UI_selectable_names_Attr);
  if (!visible.empty()) visible.push_back(name);
  names.push_back(name);
  labels.push_back(label);
  // An optional array grows when it is in use, or starts with the first item if that has a value.
  // Appending to an unused array of a filled Tab would misplace the entry: with 3 items and no
  // images, the fourth item's image would land at index 0. In that case the value is not recorded.
  if (!images.empty() || (first && !image.empty())) images.push_back(image);
  if (!helps.empty() || (first && !help.empty())) helps.push_back(help);
  if (!colours.empty() || (first && colour != -1)) colours.push_back(colour);
  // A list in use is a restriction, so the new component has to be put on it to be selectable; an
  // empty list already allows it.
  if (!allowed.empty()) allowed.push_back(name);
  store(c, UI_names_Attr, names);
  store(c, UI_visible_names_Attr, visible);
  store(c, UI_labels_Attr, labels);
  store(c, UI_item_image_Attr, images);
  store(c, UI_item_help_text_Attr, helps);
  store(c, UI_item_foreground_colors_Attr, colours);
  store(c, UI_selectable_names_Attr, allowed);
  if (first) {
    store(c, UI_selected_names_Attr, std::vector<std::string>{name});
    if (get(c, UI_collapsable_Attr) != 0) set_sizeability(c, child);
  }
  if (managed(c)) {
    set_mnemonics(c, true);
    // The item is already recorded when managing fails, so it is taken out again before the
    // component is deleted. delete_items also picks another selection if the new item was the
    // selected one.
    if (_ui_krn_manage_sub_tree(child) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error creating instance of component <%s>", fn, name);
      delete_items(c, {name});
      _ui_krn_delete_component(c, name);
      return -1;
    }
    if (_ui_krn_is_private_class(child) != 1) relayout(c);
  }
  return 0;
}

int delete_component(DBHandle c, ui_arg_cursor* args) {
  const char* name = static_cast<const char*>(args->next_ptr());
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tab DeleteComponent: Component name is NULL");
    return -1;
  }
  const DBHandle child = db_subkey_by_name(c, name);
  if (child == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tab DeleteComponent: Could not find component named <%s>",
                  name);
    return -1;
  }
  // Every item that shows the child goes with it.
  std::vector<std::string> gone;
  // The names are gathered first and deleted in one go, since a deletion inside the loop would
  // shift the indexes it runs over.
  for (int i = 0; i < item_count(c); ++i)
    if (page_name(c, i) == name) gone.push_back(texts(c, UI_names_Attr)[i]);
  if (!gone.empty()) delete_items(c, gone);
  // Asked before the deletion, because the child's handle is no longer good for questions after
  // it.
  const bool plain = _ui_krn_is_private_class(child) != 1;
  if (_ui_krn_delete_component(c, name) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to destroy component instance of %s under %s",
                  "tab_do_operation", name, path(c));
    return -1;
  }
  if (plain) relayout(c);
  return 0;
}

int move_component(DBHandle c, ui_arg_cursor* args) {
  const char* name = static_cast<const char*>(args->next_ptr());
  const int where = args->next_int();
  const char* existing = static_cast<const char*>(args->next_ptr());
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tab MoveComponent: Component name is NULL");
    return -1;
  }
  // Items are moved by item name, whatever page they show. The tests that follow come before the
  // first store, so a refused move leaves the Tab as it was.
  const int from = find_item(c, name);
  if (from < 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tab MoveComponent: Could not find component named <%s>", name);
    return -1;
  }
  if (where != 0 && where != 1) {
    _ui_msg_error(UI_MSG_APPLICATION,
                  "Tab MoveComponent: Component must be moved before (%d) or after (%d) an existing "
                  "component",
                  0, 1);
    return -1;
  }
  if (existing == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tab MoveComponent: Existing component name is NULL");
    return -1;
  }
  if (find_item(c, existing) < 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tab MoveComponent: Could not find component named <%s>",
                  existing);
    return -1;
  }
  if (std::strcmp(name, existing) == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tab MoveComponent: Cannot move component <%s> onto itself",
                  name);
    return -1;
  }
  // Every per-item array moves the item's entry alike.
  const auto move = [&](auto values) {
    // An array that ends before the item's index has no entry to move and is returned as it is, so
    // one not in use stays empty.
    if (from >= static_cast<int>(values.size())) return values;
    auto entry = values[from];
    values.erase(values.begin() + from);
    // The target is the index of the existing item, less 1 when the moved item stood before it and
    // has been taken out, plus where, which is 0 for before and 1 for after. In {a, b, c, d}, a
    // moved after c gives 2 - 1 + 1 = 2, hence {b, c, a, d}. The stored Names are read here, so
    // storing has to wait until the arrays have been moved.
    const int target = index_in(texts(c, UI_names_Attr), existing) - (from < find_item(c, existing) ? 1 : 0) + where;
    values.insert(values.begin() + std::clamp(target, 0, static_cast<int>(values.size())), entry);
    return values;
  };
  const auto names = move(texts(c, UI_names_Attr));
  const auto visible = move(texts(c, UI_visible_names_Attr));
  const auto images = move(texts(c, UI_item_image_Attr));
  const auto labels = move(wtexts(c, UI_labels_Attr));
  const auto helps = move(wtexts(c, UI_item_help_text_Attr));
  const auto colours = move(ints(c, UI_item_foreground_colors_Attr));
  std::vector<std::string> allowed;
  const auto old_allowed = texts(c, UI_selectable_names_Attr);
  // Rebuilt by walking the names in their new order, which keeps the selectable list in item
  // order; an empty list stays empty.
  for (const auto& n : names)
    if (index_in(old_allowed, n.c_str()) >= 0) allowed.push_back(n);
  store(c, UI_names_Attr, names);
  store(c, UI_visible_names_Attr, visible);
  store(c, UI_item_image_Attr, images);
  store(c, UI_labels_Attr, labels);
  store(c, UI_item_help_text_Attr, helps);
  store(c, UI_item_foreground_colors_Attr, colours);
  store(c, UI_selectable_names_Attr, allowed);
  if (decorated(c)) relayout(c);
  return 0;
}

// Hides or shows again the desktop's drag feedback, drawn over the
// windows by inversion: the Tab repaints in between.
void drag_feedback() {
  // The calls have to come in pairs around a repaint. Inverting twice restores the picture, so a
  // single call would leave the feedback in the wrong state.
  const DBHandle desktop = _ui_krn_get_desktop();
  if (desktop != DB_HANDLE_ERROR)
    _ui_krn_class_do_operation(desktop, UI_fill_rects_Op, static_cast<void*>(nullptr), -1);
}

}  // namespace

void tab::drag_feedback_around(DBHandle c, void (*step)(DBHandle)) {
  drag_feedback();
  step(c);
  drag_feedback();
}

namespace {

// A drag over the Tab switches to the page under it once per entry, when
// the Tab's dialog takes input; the item under the point.
int drag_over(DBHandle c, int x, int y) {
  const int item = item_at_point(c, x, y);
  put(c, UI_last_entered_item_id_Attr, item);
  put(c, UI_drop_item_index_Attr, item);
  int pos[2] = {0, 0};
  if (item >= 0) {
    const Rect b = item_rect(c, item);
    // The position within the item is kept in thousandths of its size: 30 of 120 pixels gives 250,
    // from which tab_get_cursor_pos makes 250 * 120 / 1000 = 30 again. Integer division rounds
    // down, and an item without size gives 0 instead of a division by zero.
    pos[0] = b.width >= 1 ? (x - b.x) * 1000 / b.width : 0;
    pos[1] = b.height >= 1 ? (y - b.y) * 1000 / b.height : 0;
  }
  _ui_attr_modify(c, UI_cursor_pos_Attr, pos, 2);
  // A nonzero UI_changed_Attr means that this drag has already switched a page. Until
  // tab_drag_leave clears it, further moves just update the recorded item and position.
  if (get(c, UI_changed_Attr) != 0 || !selectable(c, item) || item == selected_item(c)) return item;
  const DBHandle device = _ui_krn_get_device(c);
  const int input = _ui_dlg_can_get_user_input(device);
  if (input != 0 && (input == 2 || get(device, UI_modal_overide_Attr) == 0)) return item;
  // The mark is set before select_page fires the Select action, so a drag event handled within
  // that action does not switch pages again.
  put(c, UI_changed_Attr, 1);
  drag_feedback();
  select_page(c, item, false, true);
  drag_feedback();
  return item;
}

// Trail playback shown as the user made it: the pointer goes to the
// played item's button first. 1 when the superclass shows the action.
int replay(DBHandle c, int action, ui_arg_cursor* args, int* result) {
  constexpr int kReplayDelay = -32768;
  // Has the superclass move the pointer to the middle of the item's button: for a button at 10, 0
  // of 80 x 24 that is (50, 12). The words end with a 0 after the flag.
  const auto point_at = [c](int item, int flag) {
    const Rect b = item_rect(c, item);
    intptr_t words[] = {b.x + b.width / 2, b.y + b.height / 2, flag, 0};
    ui_arg_cursor move(words);
    if (g_super_do_operation != nullptr) g_super_do_operation(c, UI_move_cursor_Op, &move);
  };
  *result = 0;
  switch (action) {
    case UI_Select_Action: {
      const int count = args->next_int();
      const auto* names = static_cast<const char* const*>(args->next_ptr());
      _ui_krn_display_menu_path(c);
      // The item as the selection's check finds it; the check itself
      // speaks when the selection is modified below.
      const int item = count == 1 && names != nullptr ? find_item(c, names[0]) : -1;
      if (item >= 0) {
        point_at(item, 0);
        update_help_text(c, item);
      }
      uit()._ui_help_event(c, 1);
      *result = _ui_krn_class_modify(c, UI_selected_names_Attr, count, names, 0);
      _ui_wait_with_redraw(kReplayDelay);
      return 0;
    }
    case UI_RButtonArm_Action: {
      // The reader hands on the item's name.
      const char* name = static_cast<const char*>(args->next_ptr());
      const int item = find_item(c, name);
      _ui_krn_display_menu_path(c);
      put(c, UI_last_entered_item_id_Attr, item);
      if (item >= 0) {
        point_at(item, 0);
        update_help_text(c, item);
        uit()._ui_help_event(c, 1);
      }
      return 0;
    }
    case UI_Drop_Action:
    case UI_DragOver_Action:
    case UI_DragEnter_Action: {
      // The item the line named, as its reader kept it.
      const int item = get(c, UI_drop_item_index_Attr, -1);
      if (item < 0 || item >= item_count(c)) return 1;  // back to the drag's start
      _ui_krn_display_menu_path(c);
      point_at(item, action == UI_Drop_Action ? 1 : 0);
      return 0;
    }
    default: return 1;
  }
}

// What the class leaves to its superclass.
int tab_super(DBHandle c, int operation, ui_arg_cursor* args) {
  return g_super_do_operation != nullptr ? g_super_do_operation(c, operation, args) : -1;
}

int tab_replay_action(DBHandle c, int operation, ui_arg_cursor* args) {
  // The action is read through a copy of the cursor. When replay leaves the action to the
  // superclass, args still starts at the action id, as that method expects.
  ui_arg_cursor peek(*args);
  int result = 0;
  if (replay(c, peek.next_int(), &peek, &result) == 0) return result;
  return tab_super(c, operation, args);
}

int tab_delete_item(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const char* name = static_cast<const char*>(args->next_ptr());
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tab DeleteItems: No items specified");
    return -1;
  }
  return delete_items(c, {name});
}

int tab_delete_item_by_index(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const auto names = texts(c, UI_names_Attr);
  const int i = args->next_int();
  if (i < 0 || i >= static_cast<int>(names.size())) return 0;
  return delete_items(c, {names[i]});
}

int tab_delete_items(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int count = args->next_int();
  const auto* list = static_cast<const char* const*>(args->next_ptr());
  // Tested before the list, so a count of 0 with a null list is a valid request that deletes
  // nothing.
  if (count == 0) return 0;
  if (list == nullptr || count < 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tab DeleteItems: No items specified");
    return -1;
  }
  return delete_items(c, names_from(list, count));
}

int tab_delete_items_by_index(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int count = args->next_int();
  const auto* list = static_cast<const int*>(args->next_ptr());
  if (count == 0) return 0;
  if (list == nullptr || count < 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tab DeleteItems: No items specified");
    return -1;
  }
  // The indexes are turned into names before the first deletion, because they would shift as items
  // go. Indexes out of range are skipped, and a repeated one is sorted out in delete_items.
  const auto all = texts(c, UI_names_Attr);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i)
    if (list[i] >= 0 && list[i] < static_cast<int>(all.size())) names.push_back(all[list[i]]);
  return names.empty() ? 0 : delete_items(c, names);
}

int tab_insert_item(DBHandle c, int operation, ui_arg_cursor* args) {
  // Serves the four insert operations, which differ in how the reference item is given and in
  // taking one name or an array. An index out of range or a null name leaves before empty;
  // insert_items then gets null and puts the new items at the start or the end, depending on the
  // placement.
  const bool by_index =
      operation == UI_insert_item_by_index_Op || operation == UI_insert_items_by_index_Op;
  const bool single = operation == UI_insert_item_Op || operation == UI_insert_item_by_index_Op;
  std::string before;
  if (by_index) {
    const int i = args->next_int();
    const auto names = texts(c, UI_names_Attr);
    if (i >= 0 && i < static_cast<int>(names.size())) before = names[i];
  } else {
    const char* b = static_cast<const char*>(args->next_ptr());
    if (b != nullptr) before = b;
  }
  if (single) {
    const char* name = static_cast<const char*>(args->next_ptr());
    if (name == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "Tab InsertItem: No item specified");
      return -1;
    }
    return insert_items(c, before.empty() ? nullptr : before.c_str(), 1, &name, args);
  }
  const int count = args->next_int();
  const auto* list = static_cast<const char* const*>(args->next_ptr());
  if (list == nullptr || count < 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tab InsertItems: No items specified");
    return -1;
  }
  if (count == 0) return 0;
  return insert_items(c, before.empty() ? nullptr : before.c_str(), count, list, args);
}

int tab_add_component(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return add_component(c, args);
}

int tab_delete_component(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return delete_component(c, args);
}

int tab_move_component(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return move_component(c, args);
}

int tab_get_cursor_pos(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  auto* out = static_cast<int*>(args->next_ptr());
  if (out == nullptr) return 0;
  // The answer stays 0, 0 when no drop item is recorded. Otherwise the thousandths kept by
  // drag_over are scaled with the item's present rectangle.
  out[0] = out[1] = 0;
  const auto pos = ints(c, UI_cursor_pos_Attr);
  const int item = get(c, UI_drop_item_index_Attr, -1);
  if (pos.size() == 2 && item >= 0) {
    const Rect b = item_rect(c, item);
    out[0] = pos[0] * b.width / 1000;
    out[1] = pos[1] * b.height / 1000;
  }
  return 0;
}

int tab_drag_hover(DBHandle c, int operation, ui_arg_cursor* args) {
  // The drag layer hands on two ints and the accept flag's address.
  const int x = args->next_int();
  const int y = args->next_int();
  auto* accept = static_cast<int*>(args->next_ptr());
  if (operation == UI_drag_hover_Op) _ui_dnd_find_target(c);
  const int item = drag_over(c, x, y);
  // The flag depends on the item under the point alone, so an item that cannot be selected still
  // accepts the drag.
  if (accept != nullptr) *accept = item >= 0 ? 1 : 0;
  return 0;
}

int tab_drag_leave(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  put(c, UI_changed_Attr, 0);
  return 0;
}

int tab_redraw(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  redraw(c);
  return 0;
}

int tab_popup_notify(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  _ui_krn_do_action(c, UI_RButtonArm_Action);
  return 0;
}

int tab_get_item_from_position(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const auto* at = static_cast<const ui_arg_point*>(args->next_ptr());
  auto* out = static_cast<char**>(args->next_ptr());
  const int item = at != nullptr ? item_at_point(c, at->x, at->y) : -1;
  if (out != nullptr) *out = item >= 0 ? copy_text(texts(c, UI_names_Attr)[item]) : nullptr;
  return 0;
}

int tab_get_display_text(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const auto* at = static_cast<const ui_arg_point*>(args->next_ptr());
  auto* rect = static_cast<int*>(args->next_ptr());
  auto* label = static_cast<char16_t**>(args->next_ptr());
  auto* help = static_cast<char16_t**>(args->next_ptr());
  const int item = at != nullptr ? item_at_point(c, at->x, at->y) : -1;
  // The outputs are cleared before the item is tested, so they are defined when nothing lies under
  // the point. Label and help text are getmem copies that pass to the receiver.
  if (rect != nullptr) std::fill(rect, rect + 4, 0);
  if (label != nullptr) *label = nullptr;
  if (help != nullptr) *help = nullptr;
  if (item < 0) return 0;
  if (rect != nullptr) item_inquire_one(c, item, UI_rectangle_Attr, rect);
  if (label != nullptr) item_inquire_one(c, item, UI_label_Attr, label);
  if (help != nullptr) item_inquire_one(c, item, UI_help_text_Attr, help);
  return 0;
}

int tab_get_item_rect(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  _ui_msg_error(UI_MSG_APPLICATION,
                "Tab UI_get_item_rect_Op is obsolete - use UI_item_inquire_Op");
  const char* name = static_cast<const char*>(args->next_ptr());
  auto* rect = static_cast<int*>(args->next_ptr());
  const int item = find_item(c, name);
  if (!managed(c) || item < 0 || rect == nullptr) return -1;
  return item_inquire_one(c, item, UI_rectangle_Attr, rect);
}

int tab_set_font(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const char* name = static_cast<const char*>(args->next_ptr());
  const int style = args->next_int();
  const double size = args->next_double();
  if (_ui_comp_update_font(c, name, style, size) == 1 && managed(c) && decorated(c))
    relayout(c);
  return 0;
}

int tab_take_focus_on_action(DBHandle c, int operation, ui_arg_cursor* args) {
  // The id is looked at through a copy, because the superclass has to read the arguments from the
  // start. They are taken from args itself when the question is answered here.
  ui_arg_cursor peek(*args);
  if (peek.next_int() == UI_Select_Action) {
    args->next_int();
    if (auto* takes = static_cast<int*>(args->next_ptr()); takes != nullptr) *takes = 0;
    return 0;
  }
  return tab_super(c, operation, args);
}

int tab_is_resource_attr(DBHandle c, int operation, ui_arg_cursor* args) {
  ui_arg_cursor peek(*args);
  if (peek.next_int() == UI_visible_names_Attr) {
    args->next_int();
    if (auto* flag = static_cast<int*>(args->next_ptr()); flag != nullptr) *flag = 0;
    return 0;
  }
  return tab_super(c, operation, args);
}

// The ids the Tab registers; take_focus_on_action is asked by the kernel
// before it delivers an action, which it does only for a class that lists
// it: the Tab keeps the focus on Select.
// clang-format off
#define UI_TAB_OPERATIONS(X) \
  X(UI_delete_item_Op, tab_delete_item) \
  X(UI_delete_item_by_index_Op, tab_delete_item_by_index) \
  X(UI_delete_items_Op, tab_delete_items) \
  X(UI_delete_items_by_index_Op, tab_delete_items_by_index) \
  X(UI_insert_item_Op, tab_insert_item) \
  X(UI_insert_item_by_index_Op, tab_insert_item) \
  X(UI_insert_items_Op, tab_insert_item) \
  X(UI_insert_items_by_index_Op, tab_insert_item) \
  X(UI_item_modify_Op, item_operation) \
  X(UI_item_index_modify_Op, item_operation) \
  X(UI_item_inquire_Op, item_operation) \
  X(UI_item_index_inquire_Op, item_operation) \
  X(UI_item_retrieve_Op, item_operation) \
  X(UI_item_index_retrieve_Op, item_operation) \
  X(UI_add_component_Op, tab_add_component) \
  X(UI_delete_component_Op, tab_delete_component) \
  X(UI_move_component_Op, tab_move_component) \
  X(UI_get_item_from_position_Op, tab_get_item_from_position) \
  X(UI_set_font_Op, tab_set_font) \
  X(UI_take_focus_on_action_Op, tab_take_focus_on_action)
// The obsolete ids and those other parts of the toolkit call.
#define UI_TAB_UNLISTED_OPERATIONS(X) \
  X(UI_replay_action_Op, tab_replay_action) \
  X(UI_get_cursor_pos_Op, tab_get_cursor_pos) \
  X(UI_drag_hover_Op, tab_drag_hover) \
  X(UI_drag_over_Op, tab_drag_hover) \
  X(UI_drag_leave_Op, tab_drag_leave) \
  X(UI_redraw_Op, tab_redraw) \
  X(UI_popup_notify_Op, tab_popup_notify) \
  X(UI_get_display_text_Op, tab_get_display_text) \
  X(UI_get_item_rect_Op, tab_get_item_rect) \
  X(UI_is_resource_attr_Op, tab_is_resource_attr)
// clang-format on

UI_OP_TABLE_DEFINE(kTabOps, UI_TAB_OPERATIONS, UI_TAB_UNLISTED_OPERATIONS)
static_assert(std::size(kTabOps_listed) == 20);

int tab_do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  return _ui_krn_op_table_run(kTabOps_rows, tab_super, c, operation, args);
}

// ---- Native part ------------------------------------------------------------------

int tab_create_instance(DBHandle /*device*/, DBHandle c, const char* /*name*/) {
  // The loads made here are matched by the unloads in tab_destroy, over the same three cursor
  // attributes and the item images, so another image attribute has to be added in both places.
  for (const int id : {UI_cursor_Attr, UI_drag_cursor_Attr, UI_illegal_drag_cursor_Attr}) {
    const char* name = comp::text(c, id);
    if (name != nullptr && *name != 0) uigc_image_load(c, name, 1);
  }
  for (const auto& image : texts(c, UI_item_image_Attr))
    if (!image.empty()) uigc_image_load(c, image.c_str(), 0);
  if (get(c, UI_collapsable_Attr) != 0 && selected_page(c) != DB_HANDLE_ERROR)
    set_sizeability(c, selected_page(c));
  store_decoration(c);
  return 0;
}

int tab_get_nursery(DBHandle c, DBHandle /*child*/, DBHandle* out) {
  const ops* o = platform();
  // The native part is created on the first request and reused afterwards; its geometry is set
  // when both dimensions are positive. The return value is 0 even if the creation fails: the
  // failure shows in out, which is then DB_HANDLE_ERROR.
  if (!realized(c) && o != nullptr && o->create(c) == 0) {
    const int w = get(c, UI_width_Attr), h = get(c, UI_height_Attr);
    if (w > 0 && h > 0) o->set_geometry(c, get(c, UI_x_Attr), get(c, UI_y_Attr), w, h);
  }
  *out = realized(c) ? c : DB_HANDLE_ERROR;
  return 0;
}

int platform_modified(DBHandle c, int id) {
  const ops* o = platform();
  // Before the Tab is realized there is no native part to bring up to date, so the change counts
  // as done with 0.
  return o != nullptr && realized(c) ? o->modified(c, id) : 0;
}

int tab_focus(DBHandle c) {
  const ops* o = platform();
  return decorated(c) && realized(c) && o != nullptr ? o->focus(c) : 0;
}

int tab_unrealize(DBHandle c) {
  if (!realized(c)) return 0;
  // The order runs from the inside out: the animation is stopped, the children are unrealized,
  // then the Tab's own native part is destroyed. The class parts pointer is cleared last, so that
  // it does not keep an old address.
  stop_animation(c);
  DBHandle* children = nullptr;
  const int n = _ui_krn_build_child_list(c, &children);
  for (int i = 0; i < n; ++i) _ui_krn_unrealize(children[i]);
  _ui_krn_free_list(&children);
  const ops* o = platform();
  const int result = o != nullptr ? o->destroy(c) : 0;
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return result;
}

int tab_destroy(DBHandle c) {
  // The names of the images to unload are read from the attributes, so the unloading has to come
  // before _ui_genclass_destroy. The native part goes earlier still, while the images are loaded.
  stop_animation(c);
  if (realized(c)) {
    if (const ops* o = platform(); o != nullptr) o->destroy(c);
  }
  set_mnemonics(c, false);
  for (const int id : {UI_cursor_Attr, UI_drag_cursor_Attr, UI_illegal_drag_cursor_Attr}) {
    const char* name = comp::text(c, id);
    if (name != nullptr && *name != 0) _ui_image_unload_by_name(name);
  }
  for (const auto& image : texts(c, UI_item_image_Attr))
    if (!image.empty()) _ui_image_unload_by_name(image.c_str());
  return _ui_genclass_destroy(c);
}

// ---- Keys and trails --------------------------------------------------------------

WCHAR mnemonic_of(const std::u16string& label) {
  WCHAR ch = 0;
  if (_ui_mnemonic_index(label.c_str(), &ch) < 0) return 0;
  return ch;
}

// Folds the letters a to z alone, as in 'a' (97) to 'A' (65); other letters have to match exactly.
WCHAR upper(WCHAR ch) { return ch >= u'a' && ch <= u'z' ? static_cast<WCHAR>(ch - 32) : ch; }

int tab_mnemonic(DBHandle c, int key) {
  const WCHAR want = upper(static_cast<WCHAR>(key & 0xFFFF));
  const auto labels = wtexts(c, UI_labels_Attr);
  const int n = static_cast<int>(labels.size());
  if (n == 0) return 0;
  const int current = selected_item(c);
  // Items that share a mnemonic are visited in turn. With F on items 0, 2 and 3 of four and item 2
  // selected, the search starts at 3; from item 3 it wraps round to (3 + 1) % 4 = 0. If the
  // selected item has another mnemonic, the search starts at 0.
  const int start =
      current >= 0 && current < n && upper(mnemonic_of(labels[current])) == want ? (current + 1) % n
                                                                                   : 0;
  for (int k = 0; k < n; ++k) {
    const int i = (start + k) % n;
    // The selected item is passed over, so a mnemonic that it alone has changes nothing, and items
    // that cannot be selected do not stop the search for a later match.
    if (i == current || upper(mnemonic_of(labels[i])) != want || !selectable(c, i)) continue;
    if (select_page(c, i, false, true) != 0) break;
  }
  return 0;
}

int tab_write_trail(DBHandle c, int action) {
  // What is written here is read back by the matching case in tab_read_trail, so the two switches
  // have to cover the same actions.
  switch (action) {
    case UI_Select_Action: return _ui_trail_write_selected_names(c, action);
    case UI_RButtonArm_Action: return _ui_trail_write_last_entered_item(c, action);
    case UI_Drag_Action: return _ui_trail_write_drag_item(c, action);
    case UI_Drop_Action:
    case UI_DragEnter_Action: return _ui_trail_write_drop_item(c, action);
    case UI_DragOver_Action:
    case UI_DragLeave_Action: return _ui_trail_write_drop_item_ref(c, action);
    default: break;
  }
  // The saved method has the general type of the method table, and calling it through that type
  // would be undefined. It is cast back to the writer's signature first; without a superclass
  // method the result is -1.
  return g_super_write_trail != nullptr
             ? reinterpret_cast<ui_trail_writer>(
                   reinterpret_cast<void (*)()>(g_super_write_trail))(c, action)
             : -1;
}

int tab_read_trail(DBHandle c, int action, const WCHAR** cursor) {
  switch (action) {
    case UI_Select_Action: return _ui_trail_read_selection(c, action, cursor);
    case UI_RButtonArm_Action: return _ui_trail_read_last_entered_item(c, action, cursor);
    case UI_Drag_Action: return _ui_trail_read_drag_item(c, action, cursor);
    case UI_Drop_Action:
    case UI_DragEnter_Action: return _ui_trail_read_drop_item_shown(c, action, cursor);
    case UI_DragOver_Action:
    case UI_DragLeave_Action: return _ui_trail_read_drop_item(c, action, cursor);
    default: break;
  }
  return g_super_read_trail != nullptr
             ? reinterpret_cast<ui_trail_reader>(
                   reinterpret_cast<void (*)()>(g_super_read_trail))(c, action, cursor)
             : -1;
}

}  // namespace

int _ui_tab_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                        ui_instance_methods* m) {
  static const char* const fn = "_ui_tab_get_methods";
  // The registrations that can fail come first, so an error returns -1 while the method tables are
  // still untouched.
  if (_ui_krn_register_component_attr(class_key, kPrivate) != 0) return -1;
  if (comp::add_class_records(class_key, fn, kDefaults, kApplAttrs,
                              static_cast<int>(std::size(kApplAttrs))) != 0)
    return -1;
  for (const int id : kItemArrays)
    _ui_krn_add_attr_dependency(class_key, UI_names_Attr, id, id == UI_labels_Attr ? 1 : 0);
  _ui_krn_add_action_attrs(class_key, kTabOps_listed, static_cast<int>(std::size(kTabOps_listed)));
  if (_ui_krn_add_trail_actions(class_key, kTrailActions,
                                static_cast<int>(std::size(kTrailActions))) != 0)
    return -1;
  // Saved before the assignments below replace them. Taken afterwards, they would be the Tab's own
  // methods, and tab_super would call itself without end.
  g_super_do_operation = m->do_operation;
  g_super_write_trail = m->write_trail_data;
  g_super_read_trail = m->read_trail_data;
  a->init_component = tab_init_instance;
  b->init_instance = tab_setup_instance;
  b->create_instance = tab_create_instance;
  m->modify = tab_modify;
  m->do_operation = tab_do_operation;
  m->mnemonic = tab_mnemonic;
  m->get_size = get_size;
  m->get_nursery = tab_get_nursery;
  m->set_focus = tab_focus;
  m->unrealize = tab_unrealize;
  m->destroy = tab_destroy;
  m->resize = tab::resize;
  m->child_resized = child_resized;
  m->child_min_resized = child_min_resized;
  m->unmanage = tab::unmanage;
  // Hands over the superclass's background method before the next statement overwrites the slot,
  // for the same reason as the three saved above.
  tab::set_super_background(m->parent_draw_background);
  m->parent_draw_background =
      reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(tab::draw_background));
  m->draw_foreground = tab::draw_foreground;
  m->refresh_colors = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(tab::refresh_colors));
  m->write_trail_data =
      reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(tab_write_trail));
  m->read_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(tab_read_trail));
  return 0;
}
