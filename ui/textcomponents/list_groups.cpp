// Answers the List computes (names of the focus, last-entered, drag and
// drop words; image sizes), the menu of a group heading, and expanding or
// collapsing groups.
#include <cstdint>
#include <string_view>
#include <vector>

#include "ctwcfun/wstrfun.h"
#include "list_internal.h"
#include "rtlcore/memmgr.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/menus.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/instances.h"

namespace lst {

namespace {

// Actions of the menu and of the List.
constexpr int kClose = UI_Close_Action, kExpand = UI_Expand_Action, kCollapse = UI_Collapse_Action;
// The standard group menu: its place among the List's sub-components and
// its entries' places in it.
constexpr int kGroupMenuPosition = 2;
// These number the rows of kEntries and also travel as callback data to menu_activate, so they
// must change together with the table. Row 2 is the separator and has no constant.
constexpr int kExpandEntry = 0, kCollapseEntry = 1, kExpandAll = 3, kCollapseAll = 4;
// The key id sits in the upper 16 bits; the lower ones stay zero because no modifier goes with
// these keys.
constexpr int kKeyRight = UI_KEY_ID_RIGHT << 16, kKeyLeft = UI_KEY_ID_LEFT << 16;

// The name of the item, or group with groups, a word names; "" for none.
const char* referenced_name(DBHandle c, int word, bool groups) {
  // An item attribute answers "" while its word names a group, and the other way round. With the
  // focus on group 2, the focus item's name is "" and the focus group's name is names[2].
  if (word < 0 || is_group(word) != groups) return "";
  const Strings names(c, groups ? UI_group_names_Attr : UI_names_Attr);
  const int index = word & kIndexMask;
  // The name list may be shorter than the index or hold null entries; both give "", so callers
  // never see null.
  return index < names.n && names[index] != nullptr ? names[index] : "";
}

// The word an item or group name attribute answers from.
int source_of(int attribute, bool* groups) {
  *groups = false;
  switch (attribute) {
    case UI_focus_Attr: return UI_focus_item_Attr;
    case UI_last_entered_item_Attr: return UI_last_entered_item_id_Attr;
    case UI_drag_item_Attr: return UI_drag_item_index_Attr;
    case UI_drop_item_Attr: return UI_drop_item_index_Attr;
    default: break;
  }
  *groups = true;
  // A result of 0 tells list_inquire that the attribute is not one of these names; groups means
  // nothing then.
  switch (attribute) {
    case UI_focus_group_Attr: return UI_focus_item_Attr;
    case UI_last_entered_group_Attr: return UI_last_entered_item_id_Attr;
    case UI_drag_group_Attr: return UI_drag_item_index_Attr;
    case UI_drop_group_Attr: return UI_drop_item_index_Attr;
    default: return 0;
  }
}

// Carries a small integer in a callback's pointer argument; menu_activate casts it back.
void* word_of(intptr_t v) { return reinterpret_cast<void*>(v); }

struct Entry {
  const char* name;
  bool separator;
  int message;
  const char16_t* english;
  int accelerator;
};
// Order matters: add_entries hands each row's index to menu_activate, and list_group_popup_menu
// picks rows by the same constants.
const Entry kEntries[] = {
    {".ListGroupExpand", false, 0x1044001, u"Expand group", kKeyRight},
    {".ListGroupCollapse", false, 0x1044002, u"Collapse group", kKeyLeft},
    {".ListGroupSep", true, 0, nullptr, 0},
    {".ListGroupExpandAll", false, 0x1044003, u"Expand all groups", 0},
    {".ListGroupCollapseAll", false, 0x1044004, u"Collapse all groups", 0},
};

// The message catalogue's text wins; a null or empty one falls back to the built-in English.
const char16_t* label(const Entry& e) {
  const char16_t* text = _ui_msg_text(e.message, 0);
  return text != nullptr && *text != 0 ? text : e.english;
}

void add_look(DBHandle c, std::vector<intptr_t>* words) {
  if (const void* style = _ui_attr_retrieve_ptr(c, UI_comp_style_Attr); style != nullptr)
    words->insert(words->end(), {UI_comp_style_Attr, reinterpret_cast<intptr_t>(style)});
  // The trailing 0 ends the argument list, so add_look has to be the last call that adds words.
  words->insert(words->end(), {UI_style_aware_Attr, get(c, UI_style_aware_Attr), 0});
}

DBHandle add_separator(DBHandle c, DBHandle menu, const char* name) {
  std::vector<intptr_t> words{UI_orientation_Attr, 0};
  add_look(c, &words);
  ui_arg_cursor args(words.data());
  return _ui_krn_vadd_component(menu, name, "Separator", &args);
}

DBHandle find_child(DBHandle menu, std::string_view name) {
  for (DBHandle k = db_first_subkey(menu); k != DB_HANDLE_ERROR; k = db_next_subkey(menu, k)) {
    if (name == db_key_name(k)) return k;
  }
  return DB_HANDLE_ERROR;
}

void menu_activate(void* data, void* position);
void menu_closed(void* data, void* unused);

// The five entries, standing first in the menu.
void add_entries(DBHandle c, DBHandle menu) {
  DBHandle first = db_first_subkey(menu);
  // Built from last to first, each new entry moving before the one made previously. In a menu
  // holding X the result grows as CollapseAll X, then ExpandAll CollapseAll X, until all five
  // stand before X in table order.
  for (int i = static_cast<int>(std::size(kEntries)) - 1; i >= 0; --i) {
    const Entry& e = kEntries[i];
    DBHandle made = DB_HANDLE_ERROR;
    if (e.separator) {
      made = add_separator(c, menu, e.name);
    } else {
      std::vector<intptr_t> words{UI_label_Attr, reinterpret_cast<intptr_t>(label(e)),
                                  UI_modal_overide_Attr, 0};
      if (e.accelerator != 0) words.insert(words.end(), {UI_accelerator_code_Attr, e.accelerator});
      add_look(c, &words);
      ui_arg_cursor args(words.data());
      made = _ui_krn_vadd_component(menu, e.name, "PushButton", &args);
      if (made != DB_HANDLE_ERROR)
        _ui_krn_add_action_callback(made, kActivate, menu_activate, handle_word(c), word_of(i));
    }
    // A failed entry is skipped and first stays put, so the remaining ones keep their order.
    if (made == DB_HANDLE_ERROR) continue;
    if (first != DB_HANDLE_ERROR) _ui_krn_move_component(made, DB_BEFORE, first);
    first = made;
  }
}

// The group a menu acts on: the last-entered group, else the focus group.
int menu_group(DBHandle c) {
  // Looked up when an entry is chosen. list_leave sets the last-entered word to -1, and the focus
  // then decides, provided it is on a heading.
  for (int attribute : {UI_last_entered_item_id_Attr, UI_focus_item_Attr}) {
    const int word = get(c, attribute);
    if (word >= 0 && is_group(word)) return word & kIndexMask;
  }
  return -1;
}

void menu_activate(void* data, void* position) {
  const DBHandle c = handle_of(data);
  // The callback holds only the handle, and the List may be gone by the time the menu reports.
  if (db_key_is_valid(c) == 0) return;
  const int what = static_cast<int>(reinterpret_cast<intptr_t>(position));
  const int group = menu_group(c);
  switch (what) {
    case kExpandEntry:
    case kCollapseEntry:
      if (group >= 0) list_set_group_state(c, group, what == kExpandEntry, true);
      return;
    case kExpandAll:
    case kCollapseAll:
      // Each sensitive group changes without reporting, then a single action follows for the whole
      // batch.
      for (int g = 0; g < group_count(c); ++g) {
        if (list_group_sensitive(c, g)) list_set_group_state(c, g, what == kExpandAll, false);
      }
      _ui_krn_do_action(c, what == kExpandAll ? kExpand : kCollapse);
      return;
    default: return;
  }
}

void menu_closed(void* data, void* /*unused*/) {
  const DBHandle c = handle_of(data);
  if (db_key_is_valid(c) != 0) put(c, kGroupMenuShown, 0);
}

}  // namespace

// Returns 0 on success and -1 on failure. Names come back as str_dup copies, not as pointers into
// the List's own data.
int list_inquire(DBHandle c, int attribute, void* out, int* count) {
  if (attribute == UI_rows_Attr) attribute = UI_visible_rows_Attr;
  bool groups = false;
  if (const int source = source_of(attribute, &groups); source != 0) {
    if (out != nullptr)
      *static_cast<char**>(out) = str_dup(referenced_name(c, get(c, source), groups));
    if (count != nullptr) *count = 1;
    return 0;
  }
  if (attribute == UI_image_width_Attr || attribute == UI_image_height_Attr) {
    if (out == nullptr) return -1;
    int v = get(c, attribute);
    // Bit 0x10000 marks a value whose low 16 bits need unscaling: 0x10020 becomes _ui_unscale(32).
    // Negative values have that bit set too, so the sign is tested first and -1 passes through
    // unchanged.
    if (v >= 0 && (v & 0x10000) != 0) v = _ui_unscale(v & 0xFFFF);
    *static_cast<int*>(out) = v;
    if (count != nullptr) *count = 1;
    return 0;
  }
  if (attribute == UI_selected_names_Attr && get(c, UI_mixed_value_Attr) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL,
                  "%s - Cannot inquire attribute %s, of component: %s when it is in mixed-value "
                  "state",
                  "list_inquire", name_of(c, attribute), path(c));
    return -1;
  }
  if (_ui_genclass_inquire(c, attribute, out, count) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire attribute: %s, of component: %s",
                  "list_inquire", name_of(c, attribute), path(c));
    return -1;
  }
  return 0;
}

void list_set_group_state(DBHandle c, int group, bool expanded, bool report) {
  const int n = group_count(c);
  if (group < 0 || group >= n) return;
  std::vector<int> states = ints(c, UI_group_states_Attr);
  // When the stored states don't match the number of groups, all start as expanded (1) before the
  // change is applied.
  if (static_cast<int>(states.size()) != n) states.assign(static_cast<size_t>(n), 1);
  // A group already in the wanted state causes no update and no action.
  if ((states[static_cast<size_t>(group)] != 0) == expanded) return;
  states[static_cast<size_t>(group)] = expanded ? 1 : 0;
  // The new states are stored first, since the update, the scroll ranges and any action's
  // callbacks follow from them.
  put_ints(c, UI_group_states_Attr, states);
  list_post_modify(c, UI_group_states_Attr);
  if (managed(c)) list_compute_scroll_ranges(c);
  if (report) _ui_krn_do_action(c, expanded ? kExpand : kCollapse);
}

DBHandle list_group_popup_menu(DBHandle c, int group) {
  bool sensitive = true, expanded = true;
  DBHandle own = DB_HANDLE_ERROR;
  if (group >= 0) {
    sensitive = list_group_sensitive(c, group);
    const Ints states(c, UI_group_states_Attr);
    // A group without a stored state counts as expanded, as in list_set_group_state.
    expanded = group >= states.n || states[group] != 0;
    std::vector<int> menus = ints(c, kGroupPopupMenus);
    if (group < static_cast<int>(menus.size())) {
      own = static_cast<DBHandle>(menus[static_cast<size_t>(group)]);
      // A group's own menu may have been destroyed since it was set; its slot is cleared so that
      // the stale handle is not tried again.
      if (own != DB_HANDLE_ERROR && db_key_is_valid(own) == 0) {
        menus[static_cast<size_t>(group)] = static_cast<int>(DB_HANDLE_ERROR);
        put_ints(c, kGroupPopupMenus, menus);
        own = DB_HANDLE_ERROR;
      }
    }
  }
  // An insensitive List or group gets no menu unless UI_popup_when_insen_Attr allows it.
  if ((!sensitive || get(c, UI_sensitive_Attr) == 0) && get(c, UI_popup_when_insen_Attr) == 0)
    return DB_HANDLE_ERROR;
  DBHandle menu = DB_HANDLE_ERROR;
  bool fresh = false;
  if (_ui_comp_accepts_input(c) != 1 || own == DB_HANDLE_ERROR) {
    // The standard menu is created on first use and found again here afterwards.
    menu = _ui_krn_get_sub_component(c, kGroupMenuPosition);
    if (menu == DB_HANDLE_ERROR) {
      std::vector<intptr_t> words{UI_style_id_Attr, get(c, UI_style_id_Attr)};
      add_look(c, &words);
      ui_arg_cursor args(words.data());
      menu = _ui_krn_create_sub_component(c, ".ListGroupPopupMenu", UI_MenuPane_Class,
                                          UI_NO_KEYCLASS, kGroupMenuPosition, &args);
      if (menu == DB_HANDLE_ERROR) return menu;
      _ui_krn_create_instance(menu);
      fresh = true;
    }
  } else {
    menu = own;
    // The first entry's presence shows that an earlier popup already filled this menu.
    fresh = find_child(menu, kEntries[0].name) == DB_HANDLE_ERROR;
    const DBHandle separator = add_separator(c, menu, ".ListGroupSep0");
    if (const DBHandle first = db_first_subkey(menu);
        separator != DB_HANDLE_ERROR && first != DB_HANDLE_ERROR && first != separator) {
      _ui_krn_move_component(separator, DB_BEFORE, first);
      _ui_krn_create_instance(separator);
    }
  }
  put(c, kGroupMenuShown, 1);
  // The menu is reused, so the callback is removed before it is added; otherwise each popup would
  // register it once more.
  _ui_krn_remove_action_callback(menu, kClose, menu_closed, handle_word(c), nullptr);
  _ui_krn_add_action_callback(menu, kClose, menu_closed, handle_word(c), nullptr);
  if (fresh) add_entries(c, menu);
  const auto show = [&](const char* name, bool visible) {
    if (const DBHandle k = find_child(menu, name); k != DB_HANDLE_ERROR)
      _ui_krn_class_modify(k, UI_visible_Attr, visible ? 1 : 0, 0);
  };
  // Just one of the two single-group entries shows; with no group, expanded is still true and that
  // is Collapse.
  show(kEntries[kExpandEntry].name, !expanded);
  show(kEntries[kCollapseEntry].name, expanded);
  // New entries get their instances only now, after their visibility is set.
  if (fresh) {
    for (const Entry& e : kEntries) {
      if (const DBHandle k = find_child(menu, e.name); k != DB_HANDLE_ERROR)
        _ui_krn_create_instance(k);
    }
  }
  return menu;
}

}  // namespace lst
