// Command registrations of components, and commands pushed into them.
#include "uiresources/cmd_components.h"

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiresources/cmd_execute.h"
#include "uiresources/mgr_db.h"

namespace {

// A null handle answers false before the database is asked, so callers can pass the result of a
// device, popup or menu lookup straight in. With no device, for example, comp_palette_of gives 0.
bool comp_has(DBHandle key, int id) { return key != DB_HANDLE_ERROR && db_value_by_name(key, id) != DB_HANDLE_ERROR; }
// The modify calls take the value as a pointer-sized word, so an int travels as the pointer's own
// value and not as an address: 3 becomes a pointer whose value is 3.
const void* comp_word(intptr_t value) { return reinterpret_cast<const void*>(value); }
const char* comp_path(DBHandle key) { return _ui_msg_component_path(key); }

// The palette handle is stored as a pointer word and narrowed back to int here. A component that
// lacks the attribute and one whose word is 0 both give 0, which the callers treat as having no
// palette yet.
int comp_palette_of(DBHandle component) {
  if (!comp_has(component, UI_palette_id_Attr)) return 0;
  return static_cast<int>(
      reinterpret_cast<intptr_t>(_ui_attr_retrieve_ptr(component, UI_palette_id_Attr)));
}

// Null stands for the component itself and matches only null. A null and an empty string are
// different items here, unlike in comp_text_differs, so a registration of the whole component is
// not mistaken for one of its items.
bool comp_same_item(const char* a, const char* b) {
  return (a == nullptr && b == nullptr) || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
}

// A registration is identified by component, item and action together. Adding the same three again
// returns 0 and leaves the list and the count as they were, so repeated calls do no harm.
int comp_register(uiCmdCommand* command, DBHandle component, const char* item, int action) {
  if (_uicmd_command_find_registration(command, component, item, action) != nullptr) return 0;
  uiCmdComponent* registration = _uicmd_component_alloc(component, item, action);
  // Both ways to fail share this branch: the allocation gave null, or the list refused the entry.
  // _uicmd_component_free accepts null, so no further test is needed, and an entry that was not
  // linked does not leak.
  if (registration == nullptr || _uicmd_list_add(&command->components, registration) != 0) {
    _ui_msg_error(UI_MSG_COMMAND, "%s: _uiCmdComponent allocation failed", "_uicmd_cmd_register_action");
    _uicmd_component_free(registration);
    return -1;
  }
  // The back pointer and the count are set only once the entry is linked, so a failed registration
  // does not raise component_count.
  registration->command = command;
  ++command->component_count;
  return 0;
}

// Removes every registration that matches component, item and action, and returns 0 whether or not
// one was found. The counted flag only decides whether none, or more than one, is reported.
int comp_unregister(uiCmdCommand* command, DBHandle component, const char* item, int action, bool counted) {
  static const char* const fn = "_uicmd_cmd_unregister_action";
  int found = 0;
  uiCmdListItem* head = command->components;
  // The list is a ring whose head carries no registration. The walk starts after the head and ends
  // when it comes round to it; a null list and a ring holding only its head both end at once.
  for (uiCmdListItem* i = head != nullptr ? head->next : nullptr; i != nullptr && i != head;) {
    // The successor is read first because the node may be freed below.
    uiCmdListItem* next = i->next;
    auto* r = static_cast<uiCmdComponent*>(i->item);
    if (r->component == component && r->action == action && comp_same_item(r->item, item)) {
      // In a ring both neighbours exist, if only as the head, so unlinking needs no null tests.
      // The node and the registration are separate allocations and are freed separately.
      i->prev->next = i->next;
      i->next->prev = i->prev;
      freemem(i);
      _uicmd_component_free(r);
      --command->component_count;
      ++found;
    }
    i = next;
  }
  if (counted && found == 0) {
    _ui_msg_info(UI_MSG_COMMAND, "%s: Could not find component \"%s\" on command \"%s\"", fn, comp_path(component),
                 _uicmd_command_name(command));
  } else if (counted && found > 1) {
    _ui_msg_info(UI_MSG_COMMAND, "%s: Multiple registrations of component \"%s\" on command \"%s\"", fn,
                 comp_path(component), _uicmd_command_name(command));
  }
  return 0;
}

// Sets an attribute the component holds when its value differs; 0 or -1.
int comp_modify_int(DBHandle component, int id, int value) {
  // A component without the attribute counts as success, so callers can offer a value to classes
  // that do not have it. An equal value is not written again, which spares the component a
  // needless modification.
  if (!comp_has(component, id) || _ui_attr_retrieve_int(component, id) == value) return 0;
  return _ui_attr_modify_int(component, id, comp_word(value)) == 0 ? 0 : -1;
}

// The component's selected names (empty when it holds none).
std::vector<const char*> comp_selected(DBHandle component) {
  std::vector<const char*> names;
  // The vector takes the pointers the retrieval gives and copies no characters. The callers here
  // finish reading the names before they modify the selection.
  if (!comp_has(component, UI_selected_names_Attr)) return names;
  char** stored = nullptr;
  const int n = _ui_attr_retrieve(component, UI_selected_names_Attr, &stored);
  // A failed retrieval gives a negative count, so the loop does not run and the result is empty,
  // the same as for a component with nothing selected.
  for (int i = 0; i < n && stored != nullptr; ++i) names.push_back(stored[i]);
  return names;
}

// Null and the empty string count as equal, so a value with no text does not rewrite a component
// that shows an empty one.
bool comp_text_differs(const char* a, const char* b) {
  return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") != 0;
}

// The wide form of comp_text_differs, with null equal to empty. The views are built from pointers
// and so end at the first zero character.
bool comp_wtext_differs(const char16_t* a, const char16_t* b) {
  const std::u16string_view x = a != nullptr ? a : u"", y = b != nullptr ? b : u"";
  return x != y;
}

// An int attribute of the registration's item (through the item operations)
// or of its component, set when it differs; 0 or -1.
int comp_modify_reg_int(const uiCmdComponent* registration, int id, int value) {
  // A null item means the registration is for the component itself.
  if (registration->item == nullptr) return comp_modify_int(registration->component, id, value);
  int now = 0;
  // The value read is used only when the inquiry succeeded. If it fails, the modification is tried
  // anyway and its result decides what is returned.
  if (_ui_krn_do_operation(registration->component, UI_item_inquire_Op, registration->item, id,
                           &now, 0) == 0 &&
      now == value) {
    return 0;
  }
  return _ui_krn_do_operation(registration->component, UI_item_modify_Op, registration->item, id,
                              value, 0) == 0
             ? 0
             : -1;
}

// The palette whose access functions are open for the component updates.
int g_comp_open_palette = 0;

}  // namespace

// Makes an unlinked registration with its own copy of the item name, so the caller's string need
// not outlive the call. The caller owns the result until it is put into a command's list, and
// gives it back through _uicmd_component_free.
uiCmdComponent* _uicmd_component_alloc(DBHandle component, const char* item, int action) {
  static const char* const fn = "_uicmd_component_alloc";
  if (component == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_COMMAND, "%s: Null component id", fn);
    return nullptr;
  }
  auto* r = static_cast<uiCmdComponent*>(getmem(sizeof(uiCmdComponent)));
  char* own = nullptr;
  if (r != nullptr && item != nullptr) {
    own = static_cast<char*>(getmem(std::strlen(item) + 1));
    if (own != nullptr) std::strcpy(own, item);
  }
  // The item is copied only after the registration was allocated, so when this branch is taken at
  // most the registration itself is left to free.
  if (r == nullptr || (item != nullptr && own == nullptr)) {
    freemem(r);
    _ui_msg_error(UI_MSG_COMMAND, "%s: Failed to allocate memory", fn);
    return nullptr;
  }
  *r = {component, action, own, nullptr, 0};
  // The command is still null and the palette 0 at this point. comp_register fills in the first,
  // and _uicmd_command_for_each_registration the second on its first walk.
  return r;
}

// Frees the item name and the registration but does not touch the list, so a linked entry must be
// taken out first, as comp_unregister does. Null gives -1.
int _uicmd_component_free(uiCmdComponent* registration) {
  if (registration == nullptr) return -1;
  freemem(registration->item);
  freemem(registration);
  return 0;
}

// Registers the component as a whole: the null item keeps it apart from registrations of the
// component's items under the same action.
int _uicmd_cmd_register_action(uiCmdCommand* command, DBHandle component, int action) {
  return comp_register(command, component, nullptr, action);
}

int _uicmd_cmd_register_item_action(uiCmdCommand* command, DBHandle component, const char* item, int action) {
  return comp_register(command, component, item, action);
}

// Removes only the registration made without an item; those for items of the same component stay.
// A missing or repeated registration is reported for information, and the result is still 0.
int _uicmd_cmd_unregister_action(uiCmdCommand* command, DBHandle component, int action) {
  return comp_unregister(command, component, nullptr, action, true);
}

// Works like _uicmd_cmd_unregister_action for one item, but says nothing when the item was not
// registered.
int _uicmd_cmd_unregister_item_action(uiCmdCommand* command, DBHandle component, const char* item, int action) {
  return comp_unregister(command, component, item, action, false);
}

// Gives the first registration with the same component, item and action, or null, also for a null
// command. The list keeps ownership, so the pointer is good only until that registration is
// removed.
uiCmdComponent* _uicmd_command_find_registration(uiCmdCommand* command, DBHandle component, const char* item,
                                                 int action) {
  uiCmdListItem* head = command != nullptr ? command->components : nullptr;
  for (uiCmdListItem* i = head != nullptr ? head->next : nullptr; i != nullptr && i != head; i = i->next) {
    auto* r = static_cast<uiCmdComponent*>(i->item);
    if (r->component == component && r->action == action && comp_same_item(r->item, item)) return r;
  }
  return nullptr;
}

// Calls the function for each registration that belongs to the palette, or for all of them when
// the palette is 0. The function returns nonzero to go on; 0 ends the walk with -1, which a search
// uses to stop at its first hit.
int _uicmd_command_for_each_registration(uiCmdCommand* command, int palette, uicmd_registration_visit function,
                                         void* data) {
  // An unknown nonzero palette gives null here, and then no registration is taken.
  uiCmdPalette* given = palette != 0 ? uicmd_lookup_palatte(palette) : nullptr;
  uiCmdListItem* head = command->components;
  for (uiCmdListItem* i = head != nullptr ? head->next : nullptr; i != nullptr && i != head;) {
    // Saved before the call, so the function may remove the registration it was given. Removing
    // the one that follows would leave this pointer stale.
    uiCmdListItem* next = i->next;
    auto* r = static_cast<uiCmdComponent*>(i->item);
    // The palette is looked up on the first walk that finds it 0 and then kept in the
    // registration. When the component changes palette later, _uicmd_component_palette_changed has
    // to refresh it.
    if (r->palette == 0) r->palette = comp_palette_of(r->component);
    bool take = palette == 0;
    if (!take && given != nullptr) {
      uiCmdPalette* own = r->palette != 0 ? uicmd_lookup_palatte(r->palette) : nullptr;
      // With a context, palettes are matched through it: if palettes 5 and 7 share one, a walk for
      // 5 also takes registrations in 7. A registration with no known palette is left out.
      if (given->context != nullptr) {
        take = own != nullptr && own->context == given->context;
      } else {
        // A palette without a context takes its own registrations, and also those whose palette is
        // unknown or has no context either.
        take = r->palette == palette || own == nullptr || own->context == nullptr;
      }
    }
    if (take && function(command, palette, r, data) == 0) return -1;
    i = next;
  }
  return 0;
}

// Reads from the component the value that fits the command's type. The value is initialised before
// anything can fail, so it is in a defined state on each return. A result of 0 with the type
// UI_CMD_VAL_NONE means the component has nothing to offer for this command.
int _uicmd_command_get_component_value(uiCmdCommand* command, DBHandle component, uiCmdValue* value) {
  static const char* const fn = "_uicmd_command_get_component_value";
  _uicmd_value_init(value, UI_CMD_VAL_NONE);
  switch (_uicmd_command_type(command)) {
    case 1: {
      // A component of items answers for the item last entered.
      const char* item = comp_has(component, UI_last_entered_item_id_Attr) &&
                                 comp_has(component, UI_last_entered_item_Attr)
                             ? static_cast<const char*>(
                                   _ui_attr_retrieve_ptr(component, UI_last_entered_item_Attr))
                             : nullptr;
      // An empty name means no item was entered, and the component's own Set attribute answers
      // instead.
      if (item != nullptr && item[0] != 0) {
        int set = 0;
        if (_ui_krn_do_operation(component, UI_item_inquire_Op, item, UI_set_Attr, &set, 0) != 0) {
          _ui_msg_error(UI_MSG_INTERNAL, "%s: error inquring UI_set_Attr of component <%s>", fn, comp_path(component));
          return -1;
        }
        _uicmd_value_init(value, UI_CMD_VAL_TOGGLE);
        value->number = set;
        return 0;
      }
      // For a toggle a missing attribute is an error, while the numeric and text types further
      // down return 0 and leave the value empty.
      if (!comp_has(component, UI_set_Attr)) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s: error inquring UI_set_Attr of component <%s>", fn, comp_path(component));
        return -1;
      }
      _uicmd_value_init(value, UI_CMD_VAL_TOGGLE);
      value->number = _ui_attr_retrieve_int(component, UI_set_Attr);
      return 0;
    }
    case 2: {
      // Labels are left out even when they hold the attribute, and the value stays UI_CMD_VAL_NONE
      // without a report.
      if (!comp_has(component, UI_selected_names_Attr) ||
          _ui_krn_get_class_id(component) == UI_Label_Class)
        return 0;
      const std::vector<const char*> names = comp_selected(component);
      // This type needs a selection, so an empty one is a failure. With several names selected
      // only the first becomes the value.
      if (names.empty()) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s: no selection found for BrowseSelect command on component <%s>", fn,
                      comp_path(component));
        return -1;
      }
      _uicmd_value_init(value, UI_CMD_VAL_STRING);
      uicmd_set_char_value(value, names.front());
      return 0;
    }
    case 4:
      if (comp_has(component, UI_double_Attr)) {
        _uicmd_value_init(value, UI_CMD_VAL_DOUBLE);
        value->real = _ui_attr_retrieve_double(component, UI_double_Attr);
        value->low = value->high = -1;
      }
      return 0;
    case 5: {
      if (!comp_has(component, UI_selected_names_Attr)) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s: error inquiring UI_sel_names_Attr of component <%s>", fn,
                      comp_path(component));
        return -1;
      }
      const std::vector<const char*> names = comp_selected(component);
      _uicmd_value_init(value, UI_CMD_VAL_STRING_ARRAY);
      // Here an empty selection is a valid answer: the type is already the string array, only with
      // nothing put into it, and the call still returns 0.
      if (!names.empty()) uicmd_set_char_array_value(value, names.data(), static_cast<int>(names.size()));
      return 0;
    }
    case 3:
      if (comp_has(component, UI_integer_Attr)) {
        _uicmd_value_init(value, UI_CMD_VAL_INT);
        value->number = _ui_attr_retrieve_int(component, UI_integer_Attr);
      }
      return 0;
    case 6:
      if (comp_has(component, UI_string_Attr)) {
        _uicmd_value_init(value, UI_CMD_VAL_STRING);
        uicmd_set_char_value(
            value, static_cast<const char*>(_ui_attr_retrieve_ptr(component, UI_string_Attr)));
      }
      return 0;
    case 7: {
      // The wide string attribute is preferred and Value is the fallback. comp_push_value makes
      // the same choice, so reading and writing use the same attribute.
      const int id = comp_has(component, UI_wide_string_Attr) ? UI_wide_string_Attr : UI_value_Attr;
      if (comp_has(component, id)) {
        _uicmd_value_init(value, UI_CMD_VAL_WSTRING);
        uicmd_set_wchar_value(value, static_cast<const char16_t*>(_ui_attr_retrieve_ptr(component, id)));
      }
      return 0;
    }
    default:
      return 0;
  }
}

namespace {

// Selections, doubles and texts of a command value set into the component
// where they differ; 0, or -1 after reporting a failed modification.
int comp_push_value(uiCmdCommand* command, DBHandle c, const uiCmdValue& v) {
  static const char* const fn = "_uicmd_command_update_component";
  // A push happens only when the command's type, the value's type and the component's attributes
  // all agree; any other combination falls through and returns 0. Toggles and ints are not handled
  // here but in _uicmd_command_update_component.
  const int type = _uicmd_command_type(command);
  const bool selects =
      comp_has(c, UI_selected_names_Attr) && _ui_krn_get_class_id(c) != UI_Label_Class;
  // An empty or null text does not clear the selection; the component keeps what it has.
  if (type == 2 && v.type == UI_CMD_VAL_STRING && selects && v.text != nullptr && v.text[0] != 0) {
    const std::vector<const char*> now = comp_selected(c);
    // The selection is left alone only if it is exactly this one name. With A and B selected and A
    // wanted, the size test alone causes the change.
    if (now.size() != 1 || comp_text_differs(now.front(), v.text)) {
      const char* one[] = {v.text};
      if (_ui_attr_modify(c, UI_selected_names_Attr, one, 1) != 0) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s: error modifying UI_sel_names_Attr of component <%s>", fn, comp_path(c));
        return -1;
      }
    }
  } else if (type == 4 && v.type == UI_CMD_VAL_DOUBLE && comp_has(c, UI_double_Attr)) {
    // This is an exact comparison, so the smallest difference is written. A NaN differs from
    // itself and is therefore written on each push.
    if (_ui_attr_retrieve_double(c, UI_double_Attr) != v.real &&
        _ui_attr_modify(c, UI_double_Attr, &v.real, 0) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: error modifying UI_double_Attr of component <%s>", fn, comp_path(c));
      return -1;
    }
  } else if (type == 5 && v.type == UI_CMD_VAL_STRING_ARRAY &&
             comp_has(c, UI_selected_names_Attr)) {
    std::vector<const char*> want;
    // xar_count takes the address of the array pointer, which is why the pointer is copied into a
    // local first. A null array counts as no names, which asks for an empty selection.
    void* array = v.texts;
    for (int i = 0; v.texts != nullptr && i < xar_count(&array); ++i) want.push_back(v.texts[i]);
    const std::vector<const char*> now = comp_selected(c);
    // Unequal sizes settle the matter here, and the test of differs before now[i] below keeps the
    // index inside the shorter list. With three names wanted and one selected, now[1] is not read.
    bool differs = want.size() != now.size();
    for (size_t i = 0; i < want.size(); ++i) {
      // A null or empty name is reported and forces the modification, but does not stop the others
      // from being applied.
      if (want[i] == nullptr || want[i][0] == 0) {
        _ui_msg_error(UI_MSG_COMMAND, "%s: invalid NULL or empty string in value string array on command '%s'", fn,
                      _uicmd_command_name(command));
        differs = true;
      } else if (!differs && comp_text_differs(want[i], now[i])) {
        differs = true;
      }
    }
    // Nulls become empty strings so that the modification is handed a readable text in each slot.
    for (const char*& name : want) name = name != nullptr ? name : "";
    if (differs && _ui_attr_modify(c, UI_selected_names_Attr, want.data(),
                                   static_cast<int>(want.size())) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: error modifying UI_sel_names_Attr of component <%s>", fn, comp_path(c));
      return -1;
    }
  } else if (type == 6 && v.type == UI_CMD_VAL_STRING && comp_has(c, UI_string_Attr)) {
    // Null text equals an empty one in the comparison and is written as an empty string.
    if (comp_text_differs(static_cast<const char*>(_ui_attr_retrieve_ptr(c, UI_string_Attr)),
                          v.text) &&
        _ui_attr_modify(c, UI_string_Attr, v.text != nullptr ? v.text : "", 0) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: error modifying UI_string_Attr of component <%s>", fn, comp_path(c));
      return -1;
    }
  } else if (type == 7 && v.type == UI_CMD_VAL_WSTRING) {
    const int id = comp_has(c, UI_wide_string_Attr) ? UI_wide_string_Attr : UI_value_Attr;
    // Works as for the narrow text: null compares as empty and is written as empty.
    if (comp_has(c, id) && comp_wtext_differs(static_cast<const char16_t*>(_ui_attr_retrieve_ptr(c, id)), v.wtext) &&
        _ui_attr_modify(c, id, v.wtext != nullptr ? v.wtext : u"", 0) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: error modifying UI_wstring_Attr/UI_value_Attr of component <%s>", fn,
                    comp_path(c));
      return -1;
    }
  }
  return 0;
}

}  // namespace

namespace {

// A group's chosen sub-command lends the group's defaults and the component
// the attributes the group shares; true when anything changed.
bool comp_share_group_attrs(uiCmdCommand* group, DBHandle c, const char* fn) {
  // Without a chosen sub-command the loop does not run and the result is false, so the caller
  // sends no notice.
  uiCmdCommand* sub = group->chosen;
  bool changed = false;
  for (int i = 0; i < group->shared_attr_count && sub != nullptr; ++i) {
    const int id = group->shared_attrs[i];
    int type = -1;
    // Only single values are shared. Arrays and other types are reported and skipped, and the
    // remaining attributes still go through.
    if (_ui_krn_attr_type_number(id, &type) != 0 ||
        (type != DB_TYPE_INT32 && type != DB_TYPE_FLOAT && type != DB_TYPE_ASCII && type != DB_TYPE_WCHAR &&
         type != DB_TYPE_VOID && type != DB_TYPE_INT1 && type != DB_TYPE_INT8 && type != DB_TYPE_INT16)) {
      _ui_msg_error(UI_MSG_COMMAND, "%s: attribute '%s' not supported", fn, _ui_krn_attr_name(c, id));
      continue;
    }
    // The values as inquired: the double, the text, the pointer or the int.
    uint64_t from = 0, before = 0;
    // An attribute the sub-command has no default for is passed over, leaving both the group and
    // the component as they are.
    if (uicmd_default_inquire(sub, nullptr, id, &from, 0) != 0) continue;
    // Whether the group had a default of its own is kept for two later decisions: a missing one is
    // set without comparing, and only one that was read is freed at the end.
    const bool had = uicmd_default_inquire(group, nullptr, id, &before, 0) == 0;
    // Each 64-bit word holds a double, a pointer or an int depending on the attribute's type, so
    // the bytes are copied out before they are compared. Texts are compared by their characters, a
    // Void by the pointer itself.
    const auto differs = [type](const uint64_t* a, const uint64_t* b) {
      void* pa = nullptr;
      void* pb = nullptr;
      std::memcpy(&pa, a, sizeof pa);
      std::memcpy(&pb, b, sizeof pb);
      switch (type) {
        case DB_TYPE_FLOAT: {
          double x = 0, y = 0;
          std::memcpy(&x, a, sizeof x);
          std::memcpy(&y, b, sizeof y);
          return x != y;
        }
        case DB_TYPE_ASCII: return comp_text_differs(static_cast<const char*>(pa), static_cast<const char*>(pb));
        case DB_TYPE_WCHAR:
          return comp_wtext_differs(static_cast<const char16_t*>(pa), static_cast<const char16_t*>(pb));
        case DB_TYPE_VOID: return pa != pb;
        default: return static_cast<int>(*a) != static_cast<int>(*b);
      }
    };
    void* as_ptr = nullptr;
    std::memcpy(&as_ptr, &from, sizeof as_ptr);
    if (!had || differs(&from, &before)) {
      changed = true;
      // The form of the argument depends on the type: a double is passed by the address of its
      // word, texts and Void values as the pointer held in the word, and the integer types as an
      // int.
      if (type == DB_TYPE_FLOAT || type == DB_TYPE_ASCII || type == DB_TYPE_WCHAR || type == DB_TYPE_VOID) {
        uicmd_default_modify(group, nullptr, id, type == DB_TYPE_FLOAT ? static_cast<void*>(&from) : as_ptr, 0);
      } else {
        uicmd_default_modify(group, nullptr, id, static_cast<int>(from), 0);
      }
    }
    // The component is compared on its own, whether or not the group changed. One that joined
    // after the group took the value would otherwise keep its old one.
    if (comp_has(c, id)) {
      uint64_t now = 0;
      _ui_attr_retrieve(c, id, &now);
      if (differs(&from, &now)) {
        changed = true;
        int failed = 0;
        if (type == DB_TYPE_FLOAT) {
          failed = _ui_attr_modify(c, id, &from, 0);
        } else if (type == DB_TYPE_VOID) {
          failed = _ui_attr_modify_value(c, id, as_ptr);
        } else if (type == DB_TYPE_ASCII || type == DB_TYPE_WCHAR) {
          failed = _ui_attr_modify(c, id, as_ptr, 0);
        } else {
          failed = _ui_attr_modify_int(c, id, comp_word(static_cast<int>(from)));
        }
        // A failed modification is reported but does not end the loop, and changed stays true.
        if (failed != 0) {
          _ui_msg_error(UI_MSG_INTERNAL, "%s: error modifying %s of component <%s>", fn, _ui_krn_attr_name(c, id),
                        comp_path(c));
        }
      }
    }
    // as_ptr still refers to what the word in from holds, so both words are released only after
    // the group and the component were modified.
    if (had) _ui_attr_free(id, &before, 1);
    _ui_attr_free(id, &from, 1);
  }
  return changed;
}

}  // namespace

// Pushes the access state first, then a group's shared attributes, then the value. It returns 1
// for success and 0 for failure, unlike the helpers with their 0 and -1. A failed step is reported
// and the later ones still run, so the component gets as much of the update as it can take.
int _uicmd_command_update_component(uiCmdCommand* command, int /*palette*/, uiCmdComponent* registration,
                                    const uiCmdUpdate* update) {
  static const char* const fn = "_uicmd_command_update_component";
  const DBHandle c = registration->component;
  const int state = update->state;
  // A disallowed command stays sensitive, as an available one does; the two are told apart by the
  // user input attribute set below.
  const int sensitive = state == ACCESS_DISALLOW || state == ACCESS_AVAILABLE ? 1 : 0;
  int visible = state != ACCESS_INVISIBLE && state != ACCESS_REMOVE ? 1 : 0;
  int result = 1;
  if (_ui_krn_get_class_id(c) == UI_CascadeButton_Class) {
    if (comp_has(c, UI_cascade_sensitive_Attr)) {
      const int cascade = _ui_attr_retrieve_int(c, UI_cascade_sensitive_Attr);
      // A cascade sensitivity other than 0 or 1 is replaced by the button's present sensitivity.
      // This has to come before UI_sensitive_Attr is written below, or the new state would be
      // copied in place of the old one.
      if (cascade != 0 && cascade != 1)
        comp_modify_int(c, UI_cascade_sensitive_Attr, _ui_attr_retrieve_int(c, UI_sensitive_Attr));
    }
    // For a cascade button the visibility does not come from the command's state but from the
    // shown attribute of its child menu. Without a menu, or with one that lacks the attribute, the
    // button is visible.
    visible = 1;
    if (comp_has(c, UI_child_menu_id_Attr)) {
      const auto menu = static_cast<DBHandle>(_ui_attr_retrieve_int(c, UI_child_menu_id_Attr));
      visible = comp_has(menu, UI_shown_Attr) ? _ui_attr_retrieve_int(menu, UI_shown_Attr) : 1;
    }
  }
  if (comp_modify_reg_int(registration, UI_sensitive_Attr, sensitive) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: error modifying UI_sensitive_Attr of component <%s>", fn, comp_path(c));
    result = 0;
  }
  // For an insensitive component the user input attribute is left as it was.
  if (sensitive != 0) comp_modify_int(c, UI_user_input_Attr, state == ACCESS_DISALLOW ? 3 : 0);
  // A nonzero update mode means the component looks after its own visibility, and the command
  // leaves it alone.
  const bool own_visibility = comp_has(c, UI_cmd_update_mode_Attr) &&
                              _ui_attr_retrieve_int(c, UI_cmd_update_mode_Attr) != 0;
  if (!own_visibility && comp_modify_reg_int(registration, UI_visible_Attr, visible) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: error modifying UI_visible_Attr of component <%s>", fn, comp_path(c));
    result = 0;
  }
  // The order of the tests matters: the attributes are shared before shared_notify is looked at,
  // so a group without a notify function still passes them on. The function is called only if
  // something changed.
  if (command->is_group != 0 && command->chosen != nullptr && comp_share_group_attrs(command, c, fn) &&
      command->shared_notify != nullptr) {
    const DBHandle device = _ui_krn_get_device(c);
    command->shared_notify(command, command->chosen, device != DB_HANDLE_ERROR ? db_key_name(device) : nullptr,
                           db_key_name(c), command->shared_notify_data);
  }
  // From here on it is the value that is pushed. A command that is not available passes on its
  // state only, unless its flags ask for updates at all times.
  if ((command->flags & UI_CMD_UPDATE_ALWAYS) == 0 && state != ACCESS_AVAILABLE) return result;
  if (comp_has(c, UI_no_op_command_id_Attr)) return result;
  const uiCmdValue& v = update->value;
  // A registration for an item needs no Set attribute on the component, because
  // comp_modify_reg_int goes through the item operations. Any nonzero number is written as 1, so 5
  // and 1 compare alike.
  if (_uicmd_command_type(command) == 1 && v.type == UI_CMD_VAL_TOGGLE &&
      (registration->item != nullptr || comp_has(c, UI_set_Attr)) &&
      comp_modify_reg_int(registration, UI_set_Attr, v.number != 0 ? 1 : 0) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: error modifying UI_set_Attr of component <%s>", fn, comp_path(c));
    result = 0;
  }
  if (_uicmd_command_type(command) == 3 && v.type == UI_CMD_VAL_INT &&
      comp_has(c, UI_integer_Attr) && comp_modify_int(c, UI_integer_Attr, v.number) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: error modifying UI_integer_Attr of component <%s>", fn, comp_path(c));
    result = 0;
  }
  if (comp_push_value(command, c, v) != 0) result = 0;
  return result;
}

namespace {

// The update is worked out once and pushed into each registration of the walk. failed remembers
// that at least one push went wrong.
struct comp_update_walk {
  uiCmdUpdate update;
  int failed;
};

// Returns 1 even after a failure, since 0 would end the walk and leave the remaining components
// without their update.
int comp_update_visit(uiCmdCommand* command, int palette, uiCmdComponent* registration, void* data) {
  auto* walk = static_cast<comp_update_walk*>(data);
  if (_uicmd_command_update_component(command, palette, registration, &walk->update) == 0) walk->failed = 1;
  return 1;
}

// The state and value pushed into components.
void comp_state_and_value(uiCmdCommand* command, int palette, int cache, uiCmdUpdate* update) {
  update->state = _uicmd_command_is_accessible(command, palette, 0, cache, 0, 0);
  // The value is initialised whatever the state is, so the callers can release it with
  // _uicmd_value_free on each way out.
  _uicmd_value_init(&update->value, UI_CMD_VAL_NONE);
  // The test relies on the numeric order of the access states: those below ACCESS_DISALLOW get no
  // value unless the command is flagged for constant updates.
  if (update->state >= ACCESS_DISALLOW || (command->flags & UI_CMD_UPDATE_ALWAYS) != 0) {
    // Command types that carry no value are not asked for one.
    if (_uicmd_value_type_of(_uicmd_command_type(command)) != UI_CMD_VAL_NONE) {
      _uicmd_command_value(command, palette, &update->value);
    }
  }
}

// True means that nothing should be pushed. A palette that cannot be found counts as switched off,
// so a caller that works with palette 0 has to test for that first.
bool comp_gui_update_off(int palette) {
  uiCmdPalette* p = uicmd_lookup_palatte(palette);
  if (p != nullptr && (p->flags & UI_CMD_PALETTE_GUI_UPDATE) != 0) return false;
  _ui_msg_info(UI_MSG_INTERNAL, "Not updating command as GUI update is disabled for palette '%s'",
               p != nullptr && p->name != nullptr ? p->name : "");
  return true;
}

}  // namespace

namespace {

// The first registration whose component shows the command now: one outside
// popups, in a popup that is up, or in one that does not update on open.
int comp_shown_visit(uiCmdCommand*, int, uiCmdComponent* registration, void* data) {
  const DBHandle popup = _ui_krn_get_popup_ancestor(registration->component);
  const bool up = popup != DB_HANDLE_ERROR && comp_has(popup, UI_managed_Attr) &&
                  _ui_attr_retrieve_int(popup, UI_managed_Attr) != 0;
  const bool on_open = popup != DB_HANDLE_ERROR && comp_has(popup, UI_cmd_update_on_open_Attr) &&
                       _ui_attr_retrieve_int(popup, UI_cmd_update_on_open_Attr) != 0;
  // Returning 1 goes on to the next registration. A popup that is closed and updates on open is
  // passed over; a closed one without that setting still counts as showing the command.
  if (popup != DB_HANDLE_ERROR && !up && on_open) return 1;
  *static_cast<uiCmdComponent**>(data) = registration;
  // The 0 ends the walk at the first hit. The -1 that the walk then returns is no failure, and the
  // caller does not look at it.
  return 0;
}

}  // namespace

// Returns 1 also when there was nothing to push, and -1 only when a component could not be
// updated.
int _uicmd_command_update(uiCmdCommand* command, int palette) {
  _uicmd_trace_update(command);
  // Commands whose components all sit in closed popups that update on
  // open wait for the popup.
  uiCmdComponent* shown = nullptr;
  _uicmd_command_for_each_registration(command, palette, comp_shown_visit, &shown);
  // The walk also accepts registrations from other palettes of the same context, so the first one
  // found must carry exactly this palette. If palettes 5 and 7 share a context and the first hit
  // is in 7, a call for 5 ends here.
  if (shown == nullptr || shown->palette != palette) return 1;
  comp_update_walk walk{};
  comp_state_and_value(command, palette, 1, &walk.update);
  if (comp_gui_update_off(palette)) {
    // The value was worked out before this test and has to be released on this way out too.
    _uicmd_value_free(&walk.update.value);
    return 1;
  }
  // Once one registration shows the command, all those of the palette are updated, including the
  // ones in closed popups.
  _uicmd_command_for_each_registration(command, palette, comp_update_visit, &walk);
  _uicmd_value_free(&walk.update.value);
  if (walk.failed != 0) {
    _ui_msg_error(UI_MSG_COMMAND, "_uicmd_command_update: failed to update commands");
    return -1;
  }
  return 1;
}

// Updates a single component while keeping the palette's access functions open between calls, so
// that a run of components from one palette opens them once. The palette is still open on return;
// it is closed by the next update in a different palette or by _uicmd_current_palette_post_access.
int _uicmd_command_one_component_update(DBHandle component, uiCmdCommand* command, int action) {
  static const char* const fn = "_uicmd_command_one_component_update";
  int result = 0;
  if (!comp_has(component, UI_palette_id_Attr)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error inquiring palette of component <%s>", fn, comp_path(component));
    // The failure is only noted. The update goes on with palette 0 and the function returns -1 at
    // the end.
    result = -1;
  }
  const int palette = comp_palette_of(component);
  // Only a change of palette gets in here. For components in palettes 3, 3 and 4, the access
  // functions open for 3, are kept for the second, and are closed before those of 4 open.
  if (palette != g_comp_open_palette) {
    _uicmd_current_palette_post_access();
    _uicmd_set_current_palette(palette);
    // Set before the access functions run, so an update of the same palette that they bring about
    // finds it already open.
    g_comp_open_palette = palette;
    uiCmdPalette* p = uicmd_lookup_palatte(palette);
    _ui_krn_push_callback(p != nullptr ? p->device : DB_HANDLE_ERROR, DB_HANDLE_ERROR, nullptr, palette, nullptr, 0, 0);
    // Trouble in the access functions is reported but does not stop the update or change the
    // result.
    if (p != nullptr && _uicmd_palette_do_access_pre_func(palette) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: error doing access pre funcs for palette '%s'", fn, p->name);
    }
    if (p != nullptr && _uicmd_pal_do_access_bracket_func(palette, 1, nullptr) != nullptr) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: error doing access bracket funcs for palette '%s'", fn, p->name);
    }
  }
  uiCmdUpdate update{};
  comp_state_and_value(command, palette, 0, &update);
  // Palette 0 is exempt from the test, because comp_gui_update_off treats an unknown palette as
  // switched off.
  if (palette != 0 && comp_gui_update_off(palette)) {
    _uicmd_value_free(&update.value);
    return result;
  }
  // Looks up the component's own registration only, since the item is null; registrations of its
  // items are not updated here.
  uiCmdComponent* registration = _uicmd_command_find_registration(command, component, nullptr, action);
  if (registration == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error finding command <%s>/component <%s> details", fn,
                  _uicmd_command_name(command), comp_path(component));
    result = -1;
  } else if (_uicmd_command_update_component(command, palette, registration, &update) == 0) {
    _ui_msg_error(UI_MSG_COMMAND, "%s - failed to update command <%s>", fn, _uicmd_command_name(command));
    result = -1;
  }
  _uicmd_value_free(&update.value);
  return result;
}

// Closes the palette that _uicmd_command_one_component_update left open. It returns 1 also when
// none is open, so it can be called more than once, and 0 only when the post functions fail.
int _uicmd_current_palette_post_access() {
  if (g_comp_open_palette == 0) return 1;
  const int palette = g_comp_open_palette;
  // Cleared before the closing functions run, so a call that comes back in here from them returns
  // at once instead of closing the palette twice.
  g_comp_open_palette = 0;
  int result = 1;
  // The palette may have gone since it was opened. Its functions are then skipped, but the
  // callback entry is still taken off below.
  if (_uicmd_palette_valid(palette) != 0) {
    // The 0 marks the closing half of the bracket; the opening passed 1.
    _uicmd_pal_do_access_bracket_func(palette, 0, nullptr);
    if (_uicmd_pal_do_access_post_func(palette) != 0) {
      _ui_msg_error(UI_MSG_COMMAND, "%s: error doing access post funcs for palette \"%s\"",
                    "_uicmd_command_one_component_update", _uicmd_palette_name(palette));
      result = 0;
    }
  }
  _ui_krn_pop_callback();
  return result;
}

// ---- Component sets -------------------------------------------------------------------

namespace {

// The members of a set that have the same palette, and the attributes they have in common. Members
// stand in the order they joined, and the first is the one new members copy from. The shared ids
// are kept ascending and without repeats, which the binary searches depend on.
struct comp_set_palette {
  int palette;
  std::vector<DBHandle> members;
  std::vector<int> shared;
};
// One set id, split by palette: components with the same id but different palettes do not affect
// each other.
struct comp_set {
  int id;
  std::vector<comp_set_palette> palettes;
};

// The sets are ordered by id, and _uicmd_compset_add must keep them so for its binary search. A
// set stays here after its last member has left.
std::vector<comp_set>& comp_sets() {
  static std::vector<comp_set> sets;
  return sets;
}

// Id 0 means the component belongs to no set, and a missing attribute gives the same answer.
int comp_set_id(DBHandle component) {
  return comp_has(component, UI_comp_set_id_Attr)
             ? _ui_attr_retrieve_int(component, UI_comp_set_id_Attr)
             : 0;
}

// Its own palette, else its device's.
int comp_set_palette_of(DBHandle component) {
  const int own = comp_palette_of(component);
  return own != 0 ? own : comp_palette_of(_ui_krn_get_device(component));
}

// The palette entry that holds the component, or null.
comp_set_palette* comp_set_entry(DBHandle component) {
  // Searches by membership and not by the component's current id, so it still finds the right
  // entry after the id attribute has changed. The pointer leads into a vector, and adding a set or
  // a palette entry can make it invalid.
  for (comp_set& set : comp_sets()) {
    for (comp_set_palette& p : set.palettes) {
      if (std::find(p.members.begin(), p.members.end(), component) != p.members.end()) return &p;
    }
  }
  return nullptr;
}

// The kernel's test is phrased the other way round: 0 is its answer for a sub-component.
bool comp_is_sub(DBHandle component) { return _ui_krn_is_not_sub_component(component) == 0; }

// Copies one attribute's value from one component to another, each type in
// its own form of the data word.
int comp_copy_attr(DBHandle from, DBHandle to, int id) {
  int type = -1;
  // The target must already hold the attribute; this function never adds one.
  // command_get_component_Attr therefore creates the value before it copies.
  if (_ui_krn_attr_type_number(id, &type) != 0 || !comp_has(to, id)) return -1;
  uint64_t word = 0;  // the double, the pointer or the int
  // The count is the number of elements for arrays and is handed on to the modification. A
  // negative one means the source could not be read.
  const int count = _ui_attr_retrieve(from, id, &word);
  if (count < 0) return -1;
  void* as_ptr = nullptr;
  std::memcpy(&as_ptr, &word, sizeof as_ptr);
  int failed = 0;
  // A double is passed by the address of its word and a Void as the bare pointer. The rest goes as
  // the word seen as a pointer, which suits texts, arrays and ints alike: an int of 7 is passed as
  // a pointer with the value 7.
  if (type == DB_TYPE_FLOAT) {
    failed = _ui_attr_modify(to, id, &word, 0);
  } else if (type == DB_TYPE_VOID) {
    failed = _ui_attr_modify_value(to, id, as_ptr);
  } else {
    failed = _ui_attr_modify(to, id, as_ptr, count);
  }
  return failed != 0 ? -1 : 0;
}

// Attributes that an action changes, by class; other classes answer
// through their class method.
struct comp_mirror_row {
  // Compared with the component's type name, and a class can have several rows.
  const char* klass;
  // Unused slots are 0, so _uicmd_compset_action_attrs has to refuse action 0, which would
  // otherwise match every row. The longest row uses 16 of the 17.
  int actions[17];  // 0 ends
  // Unused slots are null. The three places match the ids array the caller supplies, so widening
  // this means widening that as well.
  const char* attrs[3];
};
// No action stands in two rows of the same class; if one did, the first row would win. The
// attribute names must be spelled as in the attribute table, since comp_attr_id gives 0 for a name
// it does not find.
constexpr comp_mirror_row kCompMirrorRows[] = {
    {"CheckButton", {4}, {"Set"}},
    {"DrawingArea", {34}, {"_KeyPressed"}},
    {"DrawingArea", {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 72, 12, 39, 40}, {"_CursorPos", "_KeyPressed"}},
    {"HTMLWindow", {4}, {"_Link"}},
    {"InputPanel", {8, 7, 4}, {"Value"}},
    {"List", {3, 4}, {"_SelectedNames"}},
    {"List", {7}, {"_ItemStates", "_LastEnteredItemId"}},
    {"List", {34}, {"_LastKeyPressed", "_KeyPressed"}},
    {"List", {44}, {"_LastEnteredItemId"}},
    {"NakedWindow", {34}, {"_KeyPressed"}},
    {"OptionMenu", {3}, {"_SelectedNames"}},
    {"OptionMenu", {4, 8}, {"Value"}},
    {"OptionMenu", {44}, {"_LastEnteredItemId"}},
    {"RadioGroup", {3}, {"_SelectedNames"}},
    {"RadioGroup", {21, 44}, {"_LastEnteredItemId"}},
    {"Sash", {12}, {"SashPosition"}},
    {"ScrollBar", {7}, {"Integer"}},
    {"Slider", {7}, {"Integer"}},
    {"Tab", {3}, {"_SelectedNames"}},
    {"Table", {1}, {"_SelAnchorPos"}},
    {"Table", {2}, {"_FocusItem"}},
    {"Table", {3, 4}, {"_SelectedNames"}},
    {"Table", {34}, {"_KeyPressed"}},
    {"Table", {69}, {"_SelectedRowNames"}},
    {"Table", {62}, {"_SelectedColumnNames"}},
    {"Table", {21, 44}, {"_LastEnteredItemId"}},
    {"TextArea", {4, 8}, {"Value"}},
    {"TextArea", {33}, {"_Link"}},
    {"ThumbWheel", {2, 7}, {"Integer"}},
    {"ToolBar", {4}, {"_LastEnteredItemId"}},
    {"Tree", {3, 4}, {"_SelectedNames", "_TreeAttributeFocus", "_LastModifier"}},
    {"Tree", {7, 44}, {"_LastEnteredItem", "_LastModifier"}},
    {"Tree", {29, 30}, {"_TreeExpColNode"}},
    {"Tree", {35, 36}, {"_TreeCellSelNode", "_TreeCellSelCol"}},
    {"Tree", {37}, {"_TreeCellInput"}},
    {"Tree", {34}, {"_KeyPressed"}},
    {"Tree", {21}, {"_TreeCurrentNode", "_TreeAttributeFocus"}},
};

// A name that is not in the table gives 0, which _uicmd_compset_pre_callback skips.
int comp_attr_id(const char* name) {
  const ui_attr_row* rows = _ui_attr_table_rows();
  for (int i = 0; i < UI_ATTR_TABLE_ROWS; ++i) {
    if (std::strcmp(rows[i].name, name) == 0) return rows[i].id;
  }
  return 0;
}

// Operations that change content, repeated on the other members.
// clang-format off
constexpr int kCompMirroredOps[] = {
    UI_change_item_label_Op,            UI_increment_integer_Op,
    UI_insert_text_Op,                  UI_delete_text_Op,
    UI_backspace_Op,                    UI_set_selection_Op,
    UI_set_fraction_value_Op,           UI_set_gap_Op,
    UI_clear_gap_Op,                    UI_set_caret_position_Op,
    UI_set_selection_position_Op,       UI_replace_text_Op,
    UI_replace_line_text_Op,            UI_set_font_Op,
    UI_undo_Op,                         UI_redo_Op,
    UI_insert_rows_Op,                  UI_delete_rows_Op,
    UI_insert_columns_Op,               UI_delete_columns_Op,
    UI_clipboard_copy_Op,               UI_clipboard_cut_Op,
    UI_clipboard_paste_Op,              UI_set_item_state_Op,
    UI_increment_double_Op,             UI_set_row_cell_labels_Op,
    UI_cell_modify_Op,                  UI_cell_component_modify_Op,
    UI_cell_component_do_operation_Op,  UI_insert_key_Op,
    UI_set_anchor_cell_Op,              UI_set_focus_cell_Op,
    UI_reset_column_width_Op,           UI_row_modify_Op,
    UI_column_modify_Op,                UI_select_row_cells_Op,
    UI_select_column_cells_Op,          UI_item_modify_Op,
    UI_insert_items_Op,                 UI_delete_items_Op,
    UI_set_last_entered_cell_Op,        UI_move_rows_Op,
    UI_move_columns_Op,                 UI_insert_rows_by_index_Op,
    UI_insert_columns_by_index_Op,      UI_select_row_cells_by_index_Op,
    UI_select_column_cells_by_index_Op, UI_row_index_modify_Op,
    UI_column_index_modify_Op,          UI_cell_index_modify_Op,
    UI_insert_rich_text_Op,             UI_replace_rich_text_Op,
    UI_replace_line_rich_text_Op,       UI_insert_items_by_index_Op,
    UI_move_rows_by_index_Op,           UI_move_columns_by_index_Op,
    UI_delete_items_by_index_Op,        UI_delete_rows_by_index_Op,
    UI_delete_columns_by_index_Op};
// clang-format on

}  // namespace

// Fills ids with the attributes an action changes and returns how many slots to look at. For
// action 7 on a Tree, the first Tree row (3, 4) marks the class as known without matching, and the
// second (7, 44) matches, giving two ids: _LastEnteredItem and _LastModifier.
int _uicmd_compset_action_attrs(DBHandle component, int action, int ids[3]) {
  ids[0] = ids[1] = ids[2] = 0;
  const char* klass = _ui_krn_get_type_name(component);
  bool known = false;
  for (const comp_mirror_row& row : kCompMirrorRows) {
    if (klass == nullptr || std::strcmp(row.klass, klass) != 0) continue;
    known = true;
    if (std::find(std::begin(row.actions), std::end(row.actions), action) == std::end(row.actions) || action == 0) continue;
    int n = 0;
    for (const char* name : row.attrs) {
      // A name without an id still takes its slot as 0 and is counted, so users of the result have
      // to test each id.
      if (name != nullptr) ids[n++] = comp_attr_id(name);
    }
    return n;
  }
  // A class with rows in the table is answered by the table alone: an action missing there changes
  // nothing to share, and the class method is not asked.
  if (known) return 0;
  _ui_krn_get_action_attrs(component, action, &ids[0], &ids[1]);
  // The count is taken from the last slot filled: a second id gives 2 and a lone first one gives
  // 1.
  return ids[1] != 0 ? 2 : (ids[0] != 0 ? 1 : 0);
}

void _uicmd_compset_operation(DBHandle component, int operation, const ui_arg_cursor* args) {
  // The binary search needs kCompMirroredOps in ascending order of operation id. An operation put
  // in the wrong place could be missed, and the other members would silently not follow it.
  if (!std::binary_search(std::begin(kCompMirroredOps), std::end(kCompMirroredOps), operation)) return;
  comp_set_palette* entry = comp_set_entry(component);
  if (entry == nullptr) return;
  // The loop runs over a copy of the members, so an operation that adds or removes one does not
  // disturb it. The component itself is skipped, and the results of the others are ignored.
  for (DBHandle member : std::vector<DBHandle>(entry->members)) {
    if (member == component) continue;
    // Reading arguments moves the cursor on, so each member gets a fresh copy that starts at the
    // same place.
    ui_arg_cursor again(*args);
    _ui_krn_class_do_voperation(member, operation, &again);
  }
}

// Puts the component into the set its id names, under its palette, and brings it in line with
// those already there. It must be called after the id and the palette are written, because it
// reads both from the component.
int _uicmd_compset_add(DBHandle component) {
  const int id = comp_set_id(component);
  if (id == 0) return 0;
  const int palette = comp_set_palette_of(component);
  std::vector<comp_set>& sets = comp_sets();
  // Finds the place that keeps the sets ordered by id. With sets 3 and 9 and a new id 5, the
  // search stops at 9, whose id is not 5, and the new set goes in before it: 3, 5, 9.
  auto at = std::lower_bound(sets.begin(), sets.end(), id, [](const comp_set& s, int v) { return s.id < v; });
  if (at == sets.end() || at->id != id) at = sets.insert(at, comp_set{id, {}});
  auto entry = std::find_if(at->palettes.begin(), at->palettes.end(),
                            [&](const comp_set_palette& p) { return p.palette == palette; });
  if (entry == at->palettes.end()) {
    at->palettes.push_back({palette, {}, {}});
    entry = at->palettes.end() - 1;
  }
  // A component that is already a member changes nothing, and attributes and callbacks are not
  // copied a second time.
  if (std::find(entry->members.begin(), entry->members.end(), component) != entry->members.end()) return 0;
  entry->members.push_back(component);
  // The first member has nobody to copy from. Later ones take the values and callbacks of the
  // longest-standing member.
  if (entry->members.size() > 1) {
    // A late member takes what the set shares, and its callbacks.
    for (int shared : std::vector<int>(entry->shared)) comp_copy_attr(entry->members.front(), component, shared);
    _ui_krn_copy_actions(component, entry->members.front());
  }
  // The palette may have come from the device; it is then written to the component, so that later
  // lookups find it there. It is not written when it already agrees.
  if (palette != 0 && comp_has(component, UI_palette_id_Attr) &&
      comp_palette_of(component) != palette) {
    _ui_attr_modify_value(component, UI_palette_id_Attr,
                          reinterpret_cast<void*>(static_cast<intptr_t>(palette)));
  }
  return 0;
}

// Takes the component out and keeps the order of the others, so when the first leaves, the next
// oldest becomes the one new members copy from. The entry and its shared ids remain even without
// members. A component in no set is not an error.
int _uicmd_compset_remove(DBHandle component) {
  comp_set_palette* entry = comp_set_entry(component);
  if (entry == nullptr) return 0;
  const auto member = std::find(entry->members.begin(), entry->members.end(), component);
  if (member != entry->members.end()) entry->members.erase(member);
  return 0;
}

// Lends out the set's own array, with the component itself among the members. The pointer must not
// be freed and is good only until the membership changes. Outside a set it gives null and 0.
int _uicmd_compset_members(DBHandle component, DBHandle** members) {
  comp_set_palette* entry = comp_set_entry(component);
  *members = entry != nullptr ? entry->members.data() : nullptr;
  return entry != nullptr ? static_cast<int>(entry->members.size()) : 0;
}

// Returns 1 when the value was handed to all members, the given component included. It returns 0
// when nothing was shared: outside a set, for a sub-component, and for a change of the set id or
// palette, which only moves the component.
int _uicmd_compset_modify(DBHandle component, int attribute, const void* value, int count) {
  if (!comp_has(component, UI_comp_set_id_Attr) || comp_is_sub(component)) return 0;
  if (attribute == UI_comp_set_id_Attr || attribute == UI_palette_id_Attr) {
    // Both travel as their word: the set id by value, the palette handle as
    // the Void word.
    const auto now = comp_has(component, attribute) ? _ui_attr_retrieve_ptr(component, attribute) : nullptr;
    if (now == value) return 0;
    // The order matters. The component leaves its old entry, the new id or palette is written, and
    // only then is it added, because adding reads both. Going from set 3 to 5 moves it; going to 0
    // only takes it out, as _uicmd_compset_add returns at once for 0.
    _uicmd_compset_remove(component);
    if (attribute == UI_comp_set_id_Attr) {
      _ui_attr_modify_int(component, attribute, value);
    } else {
      _ui_attr_modify_value(component, attribute, value);
    }
    _uicmd_compset_add(component);
    return 0;
  }
  comp_set_palette* entry = comp_set_entry(component);
  if (entry == nullptr || entry->members.empty()) return 0;
  // Remembers that the set shares this attribute, at its sorted place and only once, so that
  // members who join later receive it.
  const auto at = std::lower_bound(entry->shared.begin(), entry->shared.end(), attribute);
  if (at == entry->shared.end() || *at != attribute) entry->shared.insert(at, attribute);
  for (DBHandle member : std::vector<DBHandle>(entry->members)) {
    // The value is in the form the modify core received it: the member's
    // class method takes it as it is; a class without one stores it.
    ui_instance_methods* methods = _ui_krn_get_methods(member);
    // A class method fails only with -1, whereas any nonzero result of _ui_attr_modify is a
    // failure; both are brought to 0 or -1 here.
    const int failed = methods != nullptr && methods->modify != nullptr
                           ? (methods->modify(member, attribute, value, count) == -1 ? -1 : 0)
                           : _ui_attr_modify(member, attribute, value, count);
    // A member that refuses the value is reported and the rest still get it. The function returns
    // 1 all the same.
    if (failed != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: failed to modify component set member <%s>", "_uicmd_compset_modify",
                    comp_path(member));
    }
  }
  return 1;
}

// Carries what the action has just changed on one component over to the other members. With fewer
// than two members there is nobody to copy to.
int _uicmd_compset_pre_callback(DBHandle component, int action) {
  comp_set_palette* entry = comp_set_entry(component);
  if (entry == nullptr || entry->members.size() < 2) return 0;
  int ids[3] = {0, 0, 0};
  const int n = _uicmd_compset_action_attrs(component, action, ids);
  for (int k = 0; k < n; ++k) {
    const int id = ids[k];
    // Skips slots without an id and attributes this component does not hold, for which there would
    // be no value to copy.
    if (id == 0 || !comp_has(component, id)) continue;
    // Records the attribute as shared, as _uicmd_compset_modify does, so late members take it too.
    const auto at = std::lower_bound(entry->shared.begin(), entry->shared.end(), id);
    if (at == entry->shared.end() || *at != id) entry->shared.insert(at, id);
    for (DBHandle member : std::vector<DBHandle>(entry->members)) {
      if (member != component && comp_copy_attr(component, member, id) != 0) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s: failed to modify component set member <%s>", "_uicmd_compset_pre_callback",
                      comp_path(member));
      }
    }
  }
  return 0;
}

// Passes the action and its result to the other members; the component itself is left out. The
// result is 0 with or without a set.
int _uicmd_compset_post_callback(DBHandle component, int action, int result) {
  comp_set_palette* entry = comp_set_entry(component);
  if (entry == nullptr) return 0;
  for (DBHandle member : std::vector<DBHandle>(entry->members)) {
    if (member != component) _ui_krn_post_callback(member, action, result);
  }
  return 0;
}

namespace {

// Runs the call for each member, the given component included, over a copy of the list so that the
// call may change the membership. What the calls return is dropped, and 0 is returned even when
// there is no set.
template <typename Call>
int comp_each_member(DBHandle component, Call call) {
  comp_set_palette* entry = comp_set_entry(component);
  if (entry == nullptr) return 0;
  for (DBHandle member : std::vector<DBHandle>(entry->members)) call(member);
  return 0;
}

}  // namespace

// Adds the callback to every member of the component's set. Outside a set it does nothing and
// still returns 0, so _ui_krn_add_action checks the membership before it comes here.
int _ui_component_set_add_action(DBHandle component, int action, ui_action_fn function, void* data, void* data2) {
  return comp_each_member(component, [&](DBHandle m) { _ui_krn_add_action_callback(m, action, function, data, data2); });
}

int _ui_component_set_remove_action(DBHandle component, int action, ui_action_fn function) {
  return comp_each_member(component, [&](DBHandle m) { _ui_krn_remove_action_callbacks(m, action, function); });
}

// Sets the action on all members. As for adding, a component outside a set is untouched, and
// _ui_krn_set_action handles that case itself.
int _ui_component_set_set_action(DBHandle component, int action, ui_action_fn function, void* data, void* data2) {
  return comp_each_member(component, [&](DBHandle m) { set_action_func(m, action, function, data, data2); });
}

// ---- The kernel's side ----------------------------------------------------------------

namespace {

// A component without a palette takes its device's, and the command joins
// that palette.
void comp_palette_step(DBHandle component, uiCmdCommand* command) {
  // A component with a palette of its own is left alone, and the command is not added to any
  // palette here.
  if (comp_palette_of(component) != 0) return;
  const int device_palette = comp_palette_of(_ui_krn_get_device(component));
  if (device_palette == 0) return;
  // The command joins the device's palette even if the component has no attribute to record it in.
  if (comp_has(component, UI_palette_id_Attr)) {
    _ui_attr_modify_value(component, UI_palette_id_Attr,
                          reinterpret_cast<void*>(static_cast<intptr_t>(device_palette)));
  }
  _uicmd_palette_add_command(device_palette, command);
}

}  // namespace

// The palette step comes first and also runs for a command that is already registered. A repeated
// registration is a success, and the data argument is not used.
int _ui_krn_register_command(DBHandle component, uiCmdCommand* command, int action, void* /*data*/) {
  comp_palette_step(component, command);
  if (_uicmd_command_find_registration(command, component, nullptr, action) != nullptr) return 0;
  if (_uicmd_cmd_register_action(command, component, action) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to register cmd '%d' on component '%s' for action %d",
                  "_ui_krn_register_command", static_cast<int>(reinterpret_cast<intptr_t>(command)), comp_path(component),
                  action);
    return -1;
  }
  return 0;
}

// The same steps for one item of a component. The item is part of the identity, so several items
// can carry the same command under the same action.
int _ui_krn_register_item_command(DBHandle component, const char* item, uiCmdCommand* command, int action) {
  comp_palette_step(component, command);
  if (_uicmd_command_find_registration(command, component, item, action) != nullptr) return 0;
  if (_uicmd_cmd_register_item_action(command, component, item, action) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to register cmd '%d' on item '%s' in component '%s' for action %d",
                  "_ui_krn_register_command", static_cast<int>(reinterpret_cast<intptr_t>(command)), item,
                  comp_path(component), action);
    return -1;
  }
  return 0;
}

// Drops the component's own registration for this action; registrations of its items are not
// affected.
int _ui_krn_unregister_command(DBHandle component, uiCmdCommand* command, int action, void* /*data*/) {
  const int result = _uicmd_cmd_unregister_action(command, component, action);
  if (result == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to unregister cmd '%d' on component '%s' for action %d",
                  "_ui_krn_unregister_command", static_cast<int>(reinterpret_cast<intptr_t>(command)),
                  comp_path(component), action);
  }
  return result;
}

// Updates the component for each of its commands. A sub-component is skipped with 0. The palette
// opened along the way is not closed here, which lets a walk over many components share it.
int _ui_krn_update_component_commands(DBHandle component) {
  if (comp_is_sub(component)) return 0;
  int failed = 0;
  // The failure travels through the data pointer, since the function captures nothing. It returns
  // 1 for a failed update as well, so the walk sees no difference and the failure is reported once
  // afterwards.
  _ui_krn_for_each_command(
      component,
      [](DBHandle c, uiCmdCommand* command, int action, void* data) {
        if (_uicmd_command_one_component_update(c, command, action) != 0) *static_cast<int*>(data) = 1;
        return 1;
      },
      &failed);
  if (failed != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error updating commands for component <%s>",
                  "_ui_krn_update_component_commands", comp_path(component));
    return -1;
  }
  return 0;
}

// An action the class does not have gives -1. Within a component set the action is set on all
// members, and the result is then 0 whatever the single calls return.
int _ui_krn_set_action(DBHandle component, int action, ui_action_fn function, void* data, void* data2) {
  if (_ui_krn_action_valid_for_class(component, action) == 0) return -1;
  // Both tests are needed: a component can carry a set id without having been added to the set
  // yet, and then it is handled alone.
  if (comp_set_id(component) != 0 && comp_set_entry(component) != nullptr) {
    return _ui_component_set_set_action(component, action, function, data, data2);
  }
  return set_action_func(component, action, function, data, data2);
}

// Decides as _ui_krn_set_action does, but adds the callback to those already there.
int _ui_krn_add_action(DBHandle component, int action, ui_action_fn function, void* data, void* data2) {
  if (_ui_krn_action_valid_for_class(component, action) == 0) return -1;
  if (comp_set_id(component) != 0 && comp_set_entry(component) != nullptr) {
    return _ui_component_set_add_action(component, action, function, data, data2);
  }
  return add_action_func(component, action, function, data, data2, 0);
}

int _ui_krn_remove_action(DBHandle component, int action, ui_action_fn function) {
  if (_ui_krn_action_valid_for_class(component, action) == 0) return -1;
  const int result = _ui_krn_remove_action_callbacks(component, action, function);
  // Only a removal that succeeded on this component is passed on to its set; a failed one is
  // returned as it is and the other members keep the callback.
  if (result == 0) {
    _ui_krn_set_callback(component, action);
    _ui_component_set_remove_action(component, action, function);
  }
  return result;
}

// ---- Command attributes copied onto components ------------------------------------------

namespace {

// Left to the component's own layout.
constexpr const char* kCompNeverCopied[] = {"AttachLeft", "AttachRight", "AttachTop",  "AttachBottom",
                                            "Accelerator", "CascadeSensitive"};
// Sizes a managed component keeps.
constexpr const char* kCompKeptWhileManaged[] = {"Columns",   "VisibleRows",  "ButtonStyle", "MinColumns",
                                                 "TopOffset", "BottomOffset", "LeftOffset",  "RightOffset"};

// 1 when both keys hold the attribute with equal values (arrays element by
// element, texts by their characters).
bool comp_same_value(DBHandle a, DBHandle b, int id) {
  int type = -1;
  if (_ui_krn_attr_type_number(id, &type) != 0) return false;
  // Both words start at 0, so bytes that a shorter value does not fill are equal when the whole
  // words are compared below.
  uint64_t x = 0, y = 0;
  const int n = _ui_attr_retrieve(a, id, &x);
  // Different counts mean different values. A negative count from the second key cannot equal the
  // first, which is known to be at least 0, so a missing value also gives false.
  if (n < 0 || _ui_attr_retrieve(b, id, &y) != n) return false;
  void* px = nullptr;
  void* py = nullptr;
  std::memcpy(&px, &x, sizeof px);
  std::memcpy(&py, &y, sizeof py);
  switch (type) {
    case DB_TYPE_ASCII:
      return !comp_text_differs(static_cast<const char*>(px), static_cast<const char*>(py));
    case DB_TYPE_WCHAR:
      return !comp_wtext_differs(static_cast<const char16_t*>(px), static_cast<const char16_t*>(py));
    case DB_TYPE_ASCII_ARRAY:
    case DB_TYPE_WCHAR_ARRAY:
      for (int i = 0; i < n; ++i) {
        const bool differs = type == DB_TYPE_ASCII_ARRAY
                                 ? comp_text_differs(static_cast<char**>(px)[i], static_cast<char**>(py)[i])
                                 : comp_wtext_differs(static_cast<char16_t**>(px)[i], static_cast<char16_t**>(py)[i]);
        if (differs) return false;
      }
      return true;
    case DB_TYPE_INT_ARRAY:
    case DB_TYPE_FLOAT_ARRAY:
    case DB_TYPE_VOID_ARRAY:
    case DB_TYPE_INT1_ARRAY: {
      // The elements are compared as raw bytes: three doubles are 24 bytes. Two pointers are equal
      // only if they are the same pointer, and 0.0 differs from -0.0. An empty array is settled
      // before memcmp sees a pointer that may be null.
      const size_t size = type == DB_TYPE_INT_ARRAY ? sizeof(int) : type == DB_TYPE_INT1_ARRAY ? 1 : 8;
      return n == 0 || std::memcmp(px, py, size * static_cast<size_t>(n)) == 0;
    }
    default:
      // Single values are compared as whole words, a double by its bits and a Void by its pointer.
      return x == y;
  }
}

// The command's attribute key for the palette, DB_HANDLE_ERROR after a
// report naming fn.
DBHandle comp_command_palette_key(uiCmdCommand* command, int palette, const char* fn) {
  // The command keeps one subkey of attributes per palette, and the subkey has the palette's name,
  // so the palette has to be valid to find it. Each way to fail reports under the caller's name.
  const char* name = _uicmd_palette_valid(palette) != 0 ? _uicmd_palette_name(palette) : nullptr;
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error getting name of palette for command <%s>", fn,
                  _uicmd_command_name(command));
    return DB_HANDLE_ERROR;
  }
  const DBHandle key = command->attr_key != DB_HANDLE_ERROR ? db_subkey_by_name(command->attr_key, name)
                                                            : DB_HANDLE_ERROR;
  if (key == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error finding attributes of command <%s> for palette <%s>", fn,
                  _uicmd_command_name(command), name);
  }
  return key;
}

// Tests whether the attribute's name is in one of the lists above; the array size is taken from
// the argument. An id without a name is not listed.
template <size_t N>
bool comp_listed(const char* const (&names)[N], int id) {
  const char* name = _ui_krn_attr_name(DB_HANDLE_ERROR, id);
  for (const char* listed : names) {
    if (name != nullptr && std::strcmp(name, listed) == 0) return true;
  }
  return false;
}

}  // namespace

// Copies the attributes of a command's palette key onto a component. The ids are gathered first
// and applied in a second pass, and a failure there gives -1 but does not keep the later ones from
// being applied.
int _uicmd_attribute_to_comp(DBHandle attributes, DBHandle component) {
  static const char* const fn = "_uicmd_attribute_to_comp";
  if (comp_has(component, UI_no_op_command_id_Attr)) return 0;
  std::vector<int> ids;
  // These two are applied ahead of the others wherever they stand in the key, and the loop below
  // skips them so that they are not taken twice.
  for (int id : {UI_names_Attr, UI_input_type_Attr}) {
    if (comp_has(attributes, id)) ids.push_back(id);
  }
  const bool managed = comp_has(component, UI_managed_Attr) &&
                       _ui_attr_retrieve_int(component, UI_managed_Attr) != 0;
  for (int i = 0; i < db_num_values(attributes); ++i) {
    int id = 0;
    if (db_value_info_name(db_value_by_index(attributes, i), &id) == 0) continue;
    if (id == UI_names_Attr || id == UI_input_type_Attr || comp_listed(kCompNeverCopied, id))
      continue;
    // A component that is already managed keeps these; one that is not managed yet takes them from
    // the command.
    if (managed && comp_listed(kCompKeptWhileManaged, id)) continue;
    ids.push_back(id);
  }
  int result = 0;
  for (int id : ids) {
    // Equal values are skipped. A component that lacks the attribute does not compare equal, and
    // is reported just below.
    if (comp_same_value(attributes, component, id)) continue;
    if (!comp_has(component, id) || comp_copy_attr(attributes, component, id) != 0) {
      const char* name = _ui_krn_attr_name(component, id);
      _ui_msg_error(UI_MSG_COMMAND, "%s: Can't modify '%s' from command attribute", fn, name != nullptr ? name : "");
      result = -1;
    }
  }
  return result;
}

// Gives -1 if the command has no attributes for this palette, which comp_command_palette_key has
// then reported.
int _uicmd_modify_comp_from_palette(uiCmdCommand* command, int palette, DBHandle component) {
  const DBHandle key = comp_command_palette_key(command, palette, "_uicmd_modify_comp_from_palette");
  return key != DB_HANDLE_ERROR ? _uicmd_attribute_to_comp(key, component) : -1;
}

// Brings one attribute of the component in line with the command. An attribute missing on the
// command is an error, while one missing on the component, or a component marked as no-op, is
// passed over with 0.
int command_set_component_attr(uiCmdCommand* command, int palette, DBHandle component, int attribute) {
  static const char* const fn = "command_set_component_attr";
  const DBHandle key = comp_command_palette_key(command, palette, fn);
  if (key == DB_HANDLE_ERROR) return -1;
  const char* name = _ui_krn_attr_name(component, attribute);
  if (!comp_has(key, attribute)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error, attr '%s' not stored on command <%s> for palette '%s'", fn,
                  name != nullptr ? name : "", _uicmd_command_name(command), _uicmd_palette_name(palette));
    return -1;
  }
  if (!comp_has(component, attribute) || comp_has(component, UI_no_op_command_id_Attr)) return 0;
  if (comp_same_value(key, component, attribute)) return 0;
  if (comp_copy_attr(key, component, attribute) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: error modifying attribute <%s> for component <%s>", fn,
                  name != nullptr ? name : "", comp_path(component));
    return -1;
  }
  return 0;
}

// Applies all the command's attributes for the component's own palette. Placeholder commands and
// no-op components are left alone and count as success.
int _uicmd_command_set_component_values(uiCmdCommand* command, DBHandle component) {
  static const char* const fn = "_uicmd_command_set_component_values";
  if (comp_has(component, UI_no_op_command_id_Attr) || (command->flags & UI_CMD_PLACEHOLDER) != 0)
    return 0;
  if (!comp_has(component, UI_palette_id_Attr)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error inquiring palette of component <%s>", fn, comp_path(component));
    return -1;
  }
  const int palette = comp_palette_of(component);
  const DBHandle key = comp_command_palette_key(command, palette, fn);
  if (key == DB_HANDLE_ERROR) return -1;
  std::vector<int> ids;
  const int type = _uicmd_command_type(command);
  // For the two selection types the list of names goes first, so that the rest of the key is
  // applied to a component that already has its names.
  if ((type == 2 || type == 5) && comp_has(component, UI_names_Attr) &&
      comp_has(key, UI_names_Attr) && _ui_krn_get_class_id(component) != UI_Label_Class) {
    ids.push_back(UI_names_Attr);
  }
  for (int i = 0; i < db_num_values(key); ++i) {
    int id = 0;
    // If the names were put first they are at the front of ids, and this comparison keeps them
    // from being added again.
    if (db_value_info_name(db_value_by_index(key, i), &id) != 0 && (ids.empty() || id != ids.front())) ids.push_back(id);
  }
  int result = 0;
  for (int id : ids) {
    if (!comp_has(component, id)) {
      _ui_msg_info(UI_MSG_COMMAND, "%s: component '%s' is wrong type for command '%s'", fn, comp_path(component),
                   _uicmd_command_name(command));
      // The first attribute the component lacks ends the loop, so those after it are not applied,
      // while those before it stay. This is reported for information only and does not turn the
      // result into -1.
      break;
    }
    if (command_set_component_attr(command, palette, component, id) != 0) result = -1;
  }
  return result;
}

// The opposite direction of command_set_component_attr: the component's value is stored in the
// command's key for the component's palette.
int command_get_component_Attr(uiCmdCommand* command, DBHandle component, int attribute) {
  static const char* const fn = "command_get_component_Attr";
  if (!comp_has(component, UI_palette_id_Attr)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error inquiring palette of component <%s>", fn, comp_path(component));
    return -1;
  }
  const DBHandle key = comp_command_palette_key(command, comp_palette_of(component), fn);
  if (key == DB_HANDLE_ERROR) return -1;
  int type = -1;
  bool done = comp_has(component, attribute) && _ui_krn_attr_type_number(attribute, &type) == 0;
  if (done && !comp_has(key, attribute)) {
    // comp_copy_attr refuses a target without the attribute, so an empty value is added first. A
    // double is passed by address and needs a number to point at; the other types start from null.
    const double zero = 0;
    done = db_add_value(key, attribute, type, type == DB_TYPE_FLOAT ? &zero : nullptr, 0) != DB_HANDLE_ERROR;
  }
  if (!done || comp_copy_attr(component, key, attribute) != 0) {
    const char* name = _ui_krn_attr_name(component, attribute);
    _ui_msg_error(UI_MSG_INTERNAL, "%s: error modifying attribute <%s> for component <%s>", fn,
                  name != nullptr ? name : "", comp_path(component));
    return -1;
  }
  return 0;
}

namespace {

// Carried through two nested walks: the component whose registrations change, and the palette they
// get.
struct comp_palette_move {
  DBHandle component;
  int palette;
};

int comp_move_registration(uiCmdCommand*, int, uiCmdComponent* registration, void* data) {
  const auto* move = static_cast<const comp_palette_move*>(data);
  // The command's list holds registrations of other components too, and those must keep their
  // palette. The 1 lets the walk go on.
  if (registration->component == move->component) registration->palette = move->palette;
  return 1;
}

// Every registration of the component on the command, its items' too.
int comp_move_command(DBHandle /*component*/, uiCmdCommand* command, int /*action*/, void* data) {
  // Palette 0 visits all registrations, also those still stored under the old palette. The action
  // is not needed: a command registered for two actions is walked twice, with the same outcome.
  _uicmd_command_for_each_registration(command, 0, comp_move_registration, data);
  return 1;
}

}  // namespace

// Must be called when a component's palette changes, because registrations keep the palette they
// once looked up and would otherwise be matched against the old one.
void _uicmd_component_palette_changed(DBHandle component, int palette) {
  comp_palette_move move{component, palette};
  _ui_krn_for_each_command(component, comp_move_command, &move);
  uiCmdPalette* p = _uicmd_palette_valid(palette) != 0 ? uicmd_lookup_palatte(palette) : nullptr;
  // An inactive palette that carries the flag is only marked here; nothing is pushed into
  // components at this point.
  if (p != nullptr && p->active == 0 && (p->flags & UI_CMD_PALETTE_MARK_ON_ACTIVATE) != 0) p->needs_update = 1;
}

namespace {

constexpr int kCompNoPosition = -32768;

// The three candidates of a replay, in the order they are preferred.
struct comp_replay_pick {
  // The context that registrations must belong to, or null to accept any.
  uiCmdContext* context;
  uiCmdComponent* shown;
  uiCmdComponent* hidden;
  uiCmdComponent* in_popup;
};

// Sorts each registration into one of the candidates and keeps the first of each kind. It returns
// 1 throughout, because a shown component may still follow a hidden one or one in a popup.
int comp_replay_visit(uiCmdCommand*, int, uiCmdComponent* registration, void* data) {
  auto* pick = static_cast<comp_replay_pick*>(data);
  const DBHandle c = registration->component;
  if (pick->context != nullptr) {
    uiCmdPalette* own = registration->palette != 0 ? uicmd_lookup_palatte(registration->palette) : nullptr;
    if (own == nullptr || own->context != pick->context) return 1;
  }
  // A component may have been destroyed while its registration remains, so the key is checked
  // before anything is read from it. Labels cannot stand in for the command.
  if (db_key_is_valid(c) == 0 || _ui_krn_get_class_id(c) == UI_Label_Class) return 1;
  // Components in popups are not tested for being accessible; the first one is kept as the last
  // resort.
  if (_ui_krn_get_popup_ancestor(c) != DB_HANDLE_ERROR) {
    if (pick->in_popup == nullptr) pick->in_popup = registration;
    return 1;
  }
  if (pick->shown != nullptr) return 1;
  // A greyed component still shows where the command is.
  const bool greyed =
      comp_has(c, UI_sensitive_Attr) && _ui_attr_retrieve_int(c, UI_sensitive_Attr) == 0;
  // The component is made sensitive only while it is tested, so that greying alone does not make
  // it look hidden, and it is set back directly afterwards. A component that was sensitive is not
  // touched.
  if (greyed) comp_modify_int(c, UI_sensitive_Attr, 1);
  const bool shown = _ui_krn_is_accessible(c) == 1;
  if (greyed) comp_modify_int(c, UI_sensitive_Attr, 0);
  if (shown) {
    pick->shown = registration;
  } else if (pick->hidden == nullptr) {
    pick->hidden = registration;
  }
  return 1;
}

}  // namespace

// Plays the command on the best component it has in the context. It gives -1 only if no
// registration qualifies; a component without the attribute its type needs plays nothing and still
// returns 0.
int _uicmd_command_replay(uiCmdCommand* command, uiCmdContext* context, const uiCmdValue* value) {
  comp_replay_pick pick{context, nullptr, nullptr, nullptr};
  _uicmd_command_for_each_registration(command, 0, comp_replay_visit, &pick);
  const uiCmdComponent* r = pick.shown != nullptr ? pick.shown : pick.hidden != nullptr ? pick.hidden : pick.in_popup;
  if (r == nullptr) return -1;
  const DBHandle c = r->component;
  // Without a value the replay uses an empty one: the number is 0 and the texts are null.
  uiCmdValue none{};
  const uiCmdValue& v = value != nullptr ? *value : none;
  switch (_uicmd_command_type(command)) {
    case 0:
      // A command without a value is activated if that is what it was registered for. Under
      // another action the component's menu path is displayed and the cursor operation is run
      // instead.
      if (r->action == UI_Activate_Action) {
        _ui_krn_class_do_operation(c, UI_replay_action_Op, UI_Activate_Action);
      } else {
        _ui_krn_display_menu_path(c);
        _ui_krn_class_do_operation(c, UI_move_cursor_Op, kCompNoPosition, kCompNoPosition, 0);
      }
      break;
    case 1:
      // For an item, the item's name goes along with the number; for the component itself the
      // number alone is passed, under a different action.
      if (r->item != nullptr) {
        _ui_krn_class_do_operation(c, UI_replay_action_Op, 7, r->item, v.number);
      } else if (comp_has(c, UI_set_Attr)) {
        _ui_krn_class_do_operation(c, UI_replay_action_Op, 4, v.number);
      }
      break;
    case 2:
      if (!comp_has(c, UI_selected_names_Attr)) break;
      // A name is passed as a list of one, through the address of a local that lives until the
      // operation returns. An empty or null text is passed as a list of none.
      if (v.text != nullptr && *v.text != 0) {
        const char* name = v.text;
        _ui_krn_class_do_operation(c, UI_replay_action_Op, 3, 1, &name);
      } else {
        _ui_krn_class_do_operation(c, UI_replay_action_Op, 3, 0, nullptr);
      }
      break;
    case 3:
    case 4: {
      // Without a Value attribute the number itself is replayed; with one it is replayed as text.
      // An int of 42 becomes "42", and %g gives a double up to six significant digits, so 0.25
      // becomes "0.25" and 1234567.0 becomes "1.23457e+06".
      if (!comp_has(c, UI_value_Attr)) {
        if (_uicmd_command_type(command) == 3) {
          _ui_krn_class_do_operation(c, UI_replay_action_Op, 7, v.number);
        } else {
          _ui_krn_class_do_operation(c, UI_replay_action_Op, 7, v.real);
        }
        break;
      }
      char text[64] = {};
      if (_uicmd_command_type(command) == 3) {
        std::snprintf(text, sizeof text, "%d", v.number);
      } else {
        std::snprintf(text, sizeof text, "%g", v.real);
      }
      _ui_krn_class_do_operation(c, UI_replay_action_Op, 7, text);
      break;
    }
    case 5:
      if (comp_has(c, UI_selected_names_Attr)) {
        // A null array is passed with a count of 0. The pointer is copied into a local because
        // xar_count takes its address.
        void* array = v.texts;
        const int count = v.texts != nullptr ? xar_count(&array) : 0;
        _ui_krn_class_do_operation(c, UI_replay_action_Op, 3, count, v.texts);
      }
      break;
    case 6:
      if (comp_has(c, UI_value_Attr)) _ui_krn_class_do_operation(c, UI_replay_action_Op, 7, v.text);
      break;
    case 7:
      if (comp_has(c, UI_value_Attr))
        _ui_krn_class_do_operation(c, UI_replay_action_Op, 7, v.wtext);
      break;
    default: break;
  }
  return 0;
}

// Ties a component to a command's palette and gives it the command's attributes. It does not
// register the command itself: without an existing registration for this action it stops after the
// attributes.
int _ui_krn_attach_command(DBHandle component, uiCmdCommand* command, int action, void* /*data*/) {
  int palette = comp_palette_of(component);
  // The palette is looked for on the component, then on its device, and last the default one is
  // taken. Whatever is found is written back to the component, if it has the attribute.
  if (palette == 0) {
    palette = comp_palette_of(_ui_krn_get_device(component));
    if (palette == 0) palette = _uicmd_default_palette();
    if (palette != 0 && comp_has(component, UI_palette_id_Attr)) {
      _ui_attr_modify_value(component, UI_palette_id_Attr,
                            reinterpret_cast<void*>(static_cast<intptr_t>(palette)));
    }
  }
  if (palette != 0) {
    // The command joins the palette before its values are applied, because those are looked up
    // under that palette's name.
    _uicmd_palette_add_command(palette, command);
    _uicmd_command_set_component_values(command, component);
  }
  if (_uicmd_command_find_registration(command, component, nullptr, action) == nullptr) return 0;
  if (palette != 0 && _uicmd_palette_active(palette) == 0) {
    // Marks the palette's commands for the next update.
    _uicmd_palette_set_active(palette, 1);
    _uicmd_palette_set_active(palette, 0);
  }
  const int result = _uicmd_modify_comp_from_palette(command, palette, component);
  // A component that joins a running callback of its command takes part in it.
  void* running = nullptr;
  int running_palette = 0;
  // The running callback's details are read only if there is one, as the tests stop at the first
  // that fails. It must be for this same command, and its palette must share the context of the
  // component's palette.
  if (palette != 0 && _ui_krn_current_callback(nullptr, nullptr, &running, &running_palette, nullptr, nullptr) == 0 &&
      running == command && _uicmd_palette_valid(running_palette) != 0 &&
      _uicmd_palette_get_context(running_palette) == _uicmd_palette_get_context(palette)) {
    _ui_krn_pre_callback_process(component, action);
  }
  return result;
}

// Updates the commands of a component and all below it, for example a whole dialog.
int _ui_krn_update_tree_commands(DBHandle key) {
  _ui_mgr_descend_database(
      key, nullptr, nullptr,
      [](DBHandle each, void*) { return _ui_krn_update_component_commands(each) == -1 ? -1 : 1; }, nullptr);
  return 0;
}
