// The generic class methods, the wrappers of refresh, inquiry notification
// and parent background, and the key questions.
#include "uiresources/genclass_methods.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "rtlcore/memmgr.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attr_steps.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/genclass.h"
#include "uikernel/geometry.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiresources/cmd_components.h"
#include "uiresources/commands.h"
#include "uiresources/instances.h"
#include "uiresources/key_table.h"

namespace {

// Doubles as the fallback for a missing x or y and as the position handed to
// UI_set_component_pos_Op, so one value means "no position" in both uses.
constexpr int kGcUnplaced = -32768;
// A drop target of this type is offered when its bit is newly set.
constexpr int kGcDropTypeOffered = 16;

const char* gc_path(DBHandle c) { return _ui_msg_component_path(c); }
// The "?" keeps a null name from reaching the %s of the message formats.
const char* gc_attr(DBHandle c, int id) {
  const char* name = _ui_krn_attr_name(c, id);
  return name != nullptr ? name : "?";
}
// Tests that the value exists, not what it holds: an attribute stored as 0 or null still counts.
// Code below asks this before retrieving, so a missing attribute becomes a chosen case instead of
// a failed read.
bool gc_has(DBHandle c, int id) { return c != DB_HANDLE_ERROR && db_value_by_name(c, id) != DB_HANDLE_ERROR; }
int gc_int(DBHandle c, int id, int fallback) { return gc_has(c, id) ? _ui_attr_retrieve_int(c, id) : fallback; }
// Attribute values travel as const void*. An integer is carried in the pointer itself, never
// pointed to, so it must be unpacked with gc_word and packed with gc_value, not dereferenced.
intptr_t gc_word(const void* value) { return reinterpret_cast<intptr_t>(value); }
const void* gc_value(intptr_t word) { return reinterpret_cast<const void*>(word); }

// Null text is copied as an empty string, so a null result means only that getmem failed. The n +
// 1 takes the terminator along: "abc" needs 4 bytes. The block comes from getmem and belongs to
// whoever receives it.
char* gc_copy(const char* text) {
  const size_t n = std::strlen(text != nullptr ? text : "");
  auto* copy = static_cast<char*>(getmem(n + 1));
  if (copy != nullptr) std::memcpy(copy, text != nullptr ? text : "", n + 1);
  return copy;
}
// Unlike gc_copy this needs a non-null text. Sizes count char16_t units, so a text of two units
// takes (2 + 1) * 2 = 6 bytes.
char16_t* gc_copy_wide(const char16_t* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  auto* copy = static_cast<char16_t*>(getmem((n + 1) * sizeof(char16_t)));
  if (copy != nullptr) std::memcpy(copy, text, (n + 1) * sizeof(char16_t));
  return copy;
}

// The component's Names, a pointer into the database, and their number.
int gc_names(DBHandle c, char*** names) {
  *names = nullptr;
  // A missing attribute and a failed retrieve both give 0, so callers can loop up to the count
  // without a separate error path. The array is borrowed from the database and must not be freed.
  if (!gc_has(c, UI_names_Attr)) return 0;
  const int n = _ui_attr_retrieve(c, UI_names_Attr, static_cast<void*>(names));
  return n < 0 ? 0 : n;
}

// Position of text in Names, searched from the last element; -1 when absent.
int gc_last_position(DBHandle c, const char* text) {
  char** names = nullptr;
  const int n = gc_names(c, &names);
  // With duplicates the highest position wins: in {"a", "b", "a"} the text "a" gives 2.
  // gc_selected_positions searches from the front and would give 0 for the same name.
  for (int i = n - 1; i >= 0; --i) {
    if (names[i] != nullptr && std::strcmp(names[i], text) == 0) return i;
  }
  return -1;
}

// The class's modify method, through which derived selections are set.
int gc_class_modify(DBHandle c, int id, const void* value, int count) {
  // The change goes through the methods table rather than straight to the database, so the class's
  // own handling of the attribute runs. A component without a modify method is reported and fails.
  ui_instance_methods* methods = _ui_krn_get_methods(c);
  if (methods == nullptr || methods->modify == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get instance methods from component: %s", "_ui_genclass_modify",
                  gc_path(c));
    return -1;
  }
  return methods->modify(c, id, value, count);
}

// _SelectedNames set to the given names (none for an empty list).
int gc_set_selected_names(DBHandle c, const std::vector<const char*>& names) {
  // An empty selection is passed as a null pointer with count 0. The array belongs to the caller's
  // vector and is valid only during this call.
  return gc_class_modify(c, UI_selected_names_Attr, names.empty() ? nullptr : names.data(),
                         static_cast<int>(names.size()));
}

bool gc_class_has_appl_attr(DBHandle c, int id) {
  const int* list = nullptr;
  const int n = _ui_krn_get_appl_attrs(c, &list);
  for (int i = 0; i < n && list != nullptr; ++i) {
    if (list[i] == id) return true;
  }
  return false;
}

// Gives the action number under which a command is registered and unregistered, so both calls in
// gc_command_step must use the same result. The seven attributes here are the ones the
// before-store table sends to gc_set_command; the -1 covers every other id.
int gc_command_action(int attribute) {
  switch (attribute) {
    case UI_activate_command_id_Attr: return 4;
    case UI_select_command_id_Attr: return 3;
    case UI_update_command_id_Attr: return 7;
    case UI_ext_activate_command_id_Attr: return 16;
    case UI_arm_command_id_Attr: return 1;
    case UI_disarm_command_id_Attr: return 2;
    case UI_no_op_command_id_Attr: return 0;
    default: return -1;
  }
}

bool gc_in(int id, std::initializer_list<int> ids) {
  for (int i : ids) {
    if (i == id) return true;
  }
  return false;
}

// The partner holding the index of an item attribute.
int gc_item_partner(int attribute) {
  switch (attribute) {
    case UI_last_entered_item_Attr: return UI_last_entered_item_id_Attr;
    case UI_drag_item_Attr: return UI_drag_item_index_Attr;
    case UI_drop_item_Attr: return UI_drop_item_index_Attr;
    default: return 0;
  }
}

// Binds the new command for the attribute's action in place of the old one.
int gc_command_step(DBHandle c, int id, const void* value) {
  static const char* const fn = "_ui_genclass_modify";
  auto* command = static_cast<uiCmdCommand*>(const_cast<void*>(value));
  // The old command is read from the attribute itself, so this step has to run before the new
  // value is stored; afterwards the old binding could no longer be found.
  auto* old = gc_has(c, id) ? static_cast<uiCmdCommand*>(_ui_attr_retrieve_ptr(c, id)) : nullptr;
  // Setting the same command again leaves the binding alone instead of unregistering and
  // registering it.
  if (command == old) return 0;
  const int action = gc_command_action(id);
  int result = 0;
  // The old command is released before the new one is registered for the same action. A failure
  // here is remembered in the result, but the new command is still registered.
  if (old != nullptr && _ui_krn_unregister_command(c, old, action, nullptr) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to unregister existing ACTIVATE commmand for component: %s", fn,
                  gc_path(c));
    result = -1;
  }
  if (command != nullptr && _ui_krn_register_command(c, command, action, nullptr) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to modify ACTIVATE command for component: %s", fn, gc_path(c));
    result = -1;
  }
  return result;
}

// Every command bound to the component joins the palette.
int gc_palette_step(DBHandle c, int palette) {
  if (palette == 0) return 0;
  int failed = 0;
  // The callback is a plain function pointer and cannot capture, so the palette and the failure
  // flag travel through the data pointer. The struct lives on this stack frame, which is enough
  // because it is used only during the walk.
  struct Walk {
    int palette;
    int* failed;
  } walk{palette, &failed};
  _ui_krn_for_each_command(
      c,
      [](DBHandle, uiCmdCommand* command, int, void* data) {
        auto* w = static_cast<Walk*>(data);
        // Commands the palette already has are passed over, so setting the same palette twice adds
        // nothing the second time.
        if (_uicmd_palette_find_command(w->palette, command) != 1 &&
            _uicmd_palette_add_command(w->palette, command) != 0) {
          *w->failed = 1;
        }
        // The callback answers 1 even after a failed add; the failure shows only in the flag,
        // which turns the final result into -1.
        return 1;
      },
      &walk);
  return failed != 0 ? -1 : 0;
}

// The selection given as indices into Names, set as _SelectedNames.
int gc_selected_items_step(DBHandle c, const void* value, int count) {
  // A negative count is refused, while a count of 0 is a valid request that clears the selection.
  if (count < 0) return -1;
  if (count == 0) return gc_set_selected_names(c, {});
  const auto* indices = static_cast<const int*>(value);
  // A single index goes on as an integer word when the class lists the selected item among its
  // application attributes. No range check against Names is made on this path.
  if (count == 1 && gc_class_has_appl_attr(c, UI_selected_item_Attr)) {
    return gc_class_modify(c, UI_selected_item_Attr, gc_value(indices[0]), 0);
  }
  char** names = nullptr;
  const int n = gc_names(c, &names);
  std::vector<const char*> chosen;
  // The whole list is checked before anything is set. With three Names, the indices {0, 3} fail at
  // 3 and the selection stays as it was, although 0 was valid.
  for (int i = 0; i < count; ++i) {
    if (indices[i] < 0 || indices[i] >= n) return -1;
    chosen.push_back(names[indices[i]]);
  }
  return gc_set_selected_names(c, chosen);
}

int gc_selected_item_step(DBHandle c, int index) {
  // Any negative index means "nothing selected" and clears the selection rather than failing.
  if (index < 0) return gc_set_selected_names(c, {});
  // A component that holds the list form gets a list of one. The pointer is to the local
  // parameter, so it is good only for the duration of the call.
  if (gc_has(c, UI_selected_items_Attr))
    return gc_class_modify(c, UI_selected_items_Attr, &index, 1);
  char** names = nullptr;
  // The call in this condition also fills names, which the next line depends on. Without Names the
  // count is 0, so every index that gets here is refused.
  if (index >= gc_names(c, &names)) return -1;
  return gc_set_selected_names(c, {names[index]});
}

// A drag attribute reaches the drag only from its source with its data type.
int gc_drag_data_step(DBHandle c, int id, const void* value, int count, int type) {
  // Three conditions must hold together: the component is the current drag source, it is a real
  // handle, and the drag carries the expected type. The test against DB_HANDLE_ERROR matters when
  // there is no source and both sides would compare equal.
  if (uigc_dnd_source() != c || c == DB_HANDLE_ERROR || uig_dnd_data_type() != type) return -1;
  return uigc_dnd_hand_data(id, value, count) != 0 ? -1 : 0;
}

// Text needs drag type 1 and files need 4; the remaining drag data attributes in the tables,
// device and component, share 8. Modify and inquire both use this mapping, so they agree on which
// type an attribute belongs to.
int gc_drag_type_of(int id) {
  return id == UI_drag_text_Attr ? 1 : id == UI_drag_files_Attr ? 4 : 8;
}

}  // namespace

// ---- Generic modify ------------------------------------------------------------------------

int _ui_genclass_modify_notify(DBHandle c, int id, ui_genclass_after dependent) {
  // Calls the dependent level for a stored attribute. It answers 0 both when the call succeeded
  // and when there was no reason to make it; only a -1 from the dependent function becomes an
  // error.
  static const char* const fn = "_ui_genclass_modify_notify";
  if (dependent == nullptr) return 0;
  if (id == UI_visible_Attr) {
    // A missing attribute is reported and clears the flag, so the early return below never
    // retrieves a value that is not there. With visible 1 and resized 0 the function returns 0 and
    // the dependent level is not called.
    bool skip = true;
    for (int needed : {UI_visible_Attr, UI_resized_Attr}) {
      if (!gc_has(c, needed)) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s - attribute: %s, not found for component: %s", fn, gc_attr(c, needed),
                      gc_path(c));
        skip = false;
      }
    }
    // A component turned visible before it was sized is told with its sizing.
    if (skip && _ui_attr_retrieve_int(c, UI_visible_Attr) != 0 &&
        _ui_attr_retrieve_int(c, UI_resized_Attr) == 0)
      return 0;
  }
  // Components that have no class parts or are not yet realized have nothing for the dependent
  // level to act on, and this counts as success.
  if (!gc_has(c, UI_class_parts_Attr) || _ui_krn_is_realized(c) != 1) return 0;
  if (dependent(c, id) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - dependent level modify of attribute: %s failed for component: %s", fn,
                  gc_attr(c, id), gc_path(c));
    return -1;
  }
  return 0;
}

namespace {

// What a modify step sees and changes: the value (a step may put another
// in its place), whether the component held the attribute, whether the
// value is then stored, and the result.
struct gc_modify {
  DBHandle c;
  int id;
  // Starts as the caller's pointer. gc_set_labels replaces it with the names it made, so later
  // steps must read this field and not assume it is the original argument.
  const void* value;
  int count;
  // Taken once, before any step runs, so it still tells the earlier state if a step adds
  // attributes.
  bool had;
  // Starts as true for an id with a before step, which has to clear it to prevent storing. For an
  // id without a step it is set to the value of had.
  bool store;
  // A step that sets this to -1 but returns 0 lets the rest of the sequence run, and the modify
  // fails at the end. Returning -1 instead stops before the store.
  int result;
  intptr_t old_word;  // Sensitive's value before
  // Owned by this modify: made by gc_set_labels, used as the stored value, and freed by
  // gc_after_labels.
  char16_t** made_labels;
};
// A step before the value is stored: -1 ends the modify with -1 at once.
using gc_before_step = int (*)(gc_modify& m);
// A step after: what the stored value brings about.
using gc_after_step = void (*)(gc_modify& m);

const char* gc_text_value(const gc_modify& m) { return static_cast<const char*>(m.value); }

int gc_set_image(gc_modify& m) {
  // The image must be exchanged before the store, since _ui_replace_image reads the old name from
  // the attribute to unload it. A failure is recorded, not returned, so the sequence goes on to
  // the store and the caller still gets -1.
  if (_ui_replace_image(m.c, m.id, gc_text_value(m), 0) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error setting new image: %s, for component: %s", "_ui_genclass_modify",
                  gc_text_value(m), gc_path(m.c));
    m.result = -1;
  }
  return 0;
}

int gc_set_cursor(gc_modify& m) {
  if (_ui_replace_image(m.c, m.id, gc_text_value(m), 1) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error setting new cursor: %s, for component: %s", "_ui_genclass_modify",
                  gc_text_value(m), gc_path(m.c));
    m.result = -1;
  }
  // A drag already running from this component gets the new cursor at once. Slot 1 is the
  // illegal-drop cursor and slot 0 the normal drag cursor; the plain component cursor does not
  // concern the drag.
  if (m.id != UI_cursor_Attr && m.c == uigc_dnd_source())
    uigc_dnd_set_cursor(m.id == UI_illegal_drag_cursor_Attr ? 1 : 0, gc_text_value(m));
  return 0;
}

int gc_set_images(gc_modify& m) {
  if (_ui_replace_images(m.c, m.id, m.count, static_cast<const char* const*>(m.value)) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error setting new images for component: %s", "_ui_genclass_modify",
                  gc_path(m.c));
    m.result = -1;
  }
  return 0;
}

// Stored only when the component holds the attribute already.
int gc_store_if_held(gc_modify& m) {
  // Without this the flag would keep its initial true and the store would be tried on a component
  // that lacks the attribute.
  m.store = m.had;
  return 0;
}

int gc_set_drop_types(gc_modify& m) {
  m.store = m.had;
  if (m.had) {
    // The old value has to be read here, before the store overwrites it. Going from 4 to 20 newly
    // sets bit 16 and offers the target; going from 20 to 16 does not, because the bit was already
    // set.
    const int old = _ui_attr_retrieve_int(m.c, m.id);
    const int now = static_cast<int>(gc_word(m.value));
    if ((now & kGcDropTypeOffered) != 0 && (old & kGcDropTypeOffered) == 0)
      uigc_dnd_offer_target(m.c, kGcDropTypeOffered);
  }
  return 0;
}

int gc_set_attachment(gc_modify& m) {
  // Attachments and offsets can be set only until the component is managed. The -1 below ends the
  // modify before the store, so the old value stays.
  if (_ui_krn_is_managed(m.c) != 1) return 0;
  _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify attribute: %s after component %s is managed", gc_attr(m.c, m.id),
                gc_path(m.c));
  return -1;
}

int gc_set_labels(gc_modify& m) {
  // An empty label list needs no names made; the value goes on to the store as it came.
  if (m.count < 1) return 0;
  m.made_labels = _ui_labels_from_names(m.c, static_cast<const char16_t* const*>(m.value), m.count);
  if (m.made_labels == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create names from labels for component: %s",
                  "_ui_genclass_modify", gc_path(m.c));
    return -1;
  }
  // From here the store sees the generated names. Sub-components are still handed the caller's own
  // labels, because _ui_genclass_modify passes them its parameter and not this field.
  m.value = m.made_labels;
  return 0;
}

int gc_set_command(gc_modify& m) {
  if (gc_command_step(m.c, m.id, m.value) != 0) m.result = -1;
  return 0;
}

int gc_set_redraw(gc_modify& m) {
  // Compares on and off, not the numbers: a change from 1 to 2 leaves the redraw list alone.
  // Turned on, the component is taken through uigc_redraw_list_take; turned off, it is put through
  // uigc_redraw_list_put. This too needs the old value, so it runs before the store.
  if (m.had && (_ui_attr_retrieve_int(m.c, m.id) != 0) != (gc_word(m.value) != 0)) {
    if (gc_word(m.value) != 0) {
      uigc_redraw_list_take(m.c);
    } else {
      uigc_redraw_list_put(m.c);
    }
  }
  return 0;
}

int gc_set_drag_type(gc_modify& m) {
  const intptr_t type = gc_word(m.value);
  // Only the single types 0, 1, 2, 4 and 8 are accepted, not combinations such as 5, and only from
  // the component that is the source of the drag.
  if (gc_in(static_cast<int>(type), {0, 1, 2, 4, 8}) && m.c == uigc_dnd_source() && m.c != DB_HANDLE_ERROR) {
    uig_dnd_set_data_type(static_cast<int>(type));
  } else {
    m.result = -1;
  }
  return 0;
}

int gc_set_palette(gc_modify& m) {
  if (gc_palette_step(m.c, static_cast<int>(gc_word(m.value))) != 0) m.result = -1;
  return 0;
}

int gc_set_selected_items(gc_modify& m) {
  // A component holding the attribute gets it stored as it is. One without it has the indices
  // translated into selected names instead, and nothing is stored under this id. The single item
  // and single name steps follow the same split.
  m.store = m.had;
  if (!m.had) m.result = gc_selected_items_step(m.c, m.value, m.count) != 0 ? -1 : 0;
  return 0;
}

int gc_not_stored(gc_modify& m) {
  // Skipping the store does not end the modify: sub-components and post_modify are still called
  // for these attributes.
  m.store = false;
  return 0;
}

int gc_refuse_managed(gc_modify& m) {
  _ui_msg_error(UI_MSG_APPLICATION, "%s - Cannot modify read only attribute UI_managed_Attr on component '%s'",
                "ui_modify", gc_path(m.c));
  return -1;
}

int gc_set_drag_data(gc_modify& m) {
  m.result = gc_drag_data_step(m.c, m.id, m.value, m.count, gc_drag_type_of(m.id));
  return 0;
}

// An item given by its name sets its partner, the item's index.
int gc_set_item_by_name(gc_modify& m) {
  // The name itself is never stored; only the partner index is. With Names {"a", "b"}, "b" sets
  // the partner to 1, null or "" sets it to -1, and an unknown "x" fails and leaves the partner
  // unchanged.
  m.store = false;
  const char* text = gc_text_value(m);
  const int index = text == nullptr || *text == 0 ? -1 : gc_last_position(m.c, text);
  if (index < 0 && text != nullptr && *text != 0) {
    m.result = -1;
  } else if (_ui_attr_modify_int(m.c, gc_item_partner(m.id), gc_value(index)) != 0) {
    m.result = -1;
  }
  return 0;
}

int gc_set_selected_name(gc_modify& m) {
  m.store = m.had;
  // The store that follows handles a component with its own attribute. Otherwise the name becomes
  // a selection of one, and null or empty text clears the selection. The name is not looked up in
  // Names here.
  if (m.had) return 0;
  const char* text = gc_text_value(m);
  m.result = gc_set_selected_names(m.c, text == nullptr || *text == 0 ? std::vector<const char*>{}
                                                                        : std::vector<const char*>{text}) != 0
                 ? -1
                 : 0;
  return 0;
}

int gc_set_selected_item(gc_modify& m) {
  m.store = m.had;
  if (!m.had) m.result = gc_selected_item_step(m.c, static_cast<int>(gc_word(m.value))) != 0 ? -1 : 0;
  return 0;
}

int gc_set_drag_menu(gc_modify& m) {
  // The menu is given by name but kept as a handle under UI_drag_menu_id_Attr, so nothing is
  // stored under the name attribute.
  m.store = false;
  const DBHandle device = _ui_krn_get_device(m.c);
  const char* device_name = device != DB_HANDLE_ERROR ? db_key_name(device) : nullptr;
  const char* name = gc_text_value(m);
  // The name is looked up within the component's own device. Without a device or a name the handle
  // is DB_HANDLE_ERROR; that is stored too, and an inquiry then reads it back as an empty text.
  const DBHandle menu = device_name != nullptr && name != nullptr && *name != 0
                            ? _ui_mgr_find_component(device_name, name)
                            : DB_HANDLE_ERROR;
  int type = 0;
  _ui_krn_attr_type_number(UI_drag_menu_id_Attr, &type);
  // The handle attribute is created on first use, so that the modify in the next branch has a
  // value to change.
  if (!gc_has(m.c, UI_drag_menu_id_Attr) &&
      db_add_value(m.c, UI_drag_menu_id_Attr, type, nullptr, 0) == DB_HANDLE_ERROR) {
    m.result = -1;
  } else if (_ui_attr_modify_int(m.c, UI_drag_menu_id_Attr, gc_value(static_cast<intptr_t>(menu))) != 0) {
    m.result = -1;
  }
  return 0;
}

// clang-format off
#define UI_GENCLASS_BEFORE_STORE(X) \
  X(UI_bitmap_Attr, gc_set_image) \
  X(UI_selected_image_Attr, gc_set_image) \
  X(UI_unselected_image_Attr, gc_set_image) \
  X(UI_dont_care_image_Attr, gc_set_image) \
  X(UI_gif_image_Attr, gc_set_image) \
  X(UI_title_bar_image_Attr, gc_set_image) \
  X(UI_cursor_Attr, gc_set_cursor) \
  X(UI_drag_cursor_Attr, gc_set_cursor) \
  X(UI_illegal_drag_cursor_Attr, gc_set_cursor) \
  X(UI_comp_images_Attr, gc_set_images) \
  X(UI_item_image_Attr, gc_set_images) \
  X(UI_group_images_Attr, gc_set_images) \
  X(UI_symbol_images_Attr, gc_set_images) \
  X(UI_unselected_images_Attr, gc_set_images) \
  X(UI_selected_images_Attr, gc_set_images) \
  X(UI_sensitive_Attr, gc_store_if_held) \
  X(UI_valid_drop_types_Attr, gc_set_drop_types) \
  X(UI_attach_left_Attr, gc_set_attachment) \
  X(UI_attach_right_Attr, gc_set_attachment) \
  X(UI_attach_top_Attr, gc_set_attachment) \
  X(UI_attach_bottom_Attr, gc_set_attachment) \
  X(UI_top_offset_Attr, gc_set_attachment) \
  X(UI_bottom_offset_Attr, gc_set_attachment) \
  X(UI_left_offset_Attr, gc_set_attachment) \
  X(UI_right_offset_Attr, gc_set_attachment) \
  X(UI_labels_Attr, gc_set_labels) \
  X(UI_activate_command_id_Attr, gc_set_command) \
  X(UI_select_command_id_Attr, gc_set_command) \
  X(UI_update_command_id_Attr, gc_set_command) \
  X(UI_ext_activate_command_id_Attr, gc_set_command) \
  X(UI_arm_command_id_Attr, gc_set_command) \
  X(UI_disarm_command_id_Attr, gc_set_command) \
  X(UI_no_op_command_id_Attr, gc_set_command) \
  X(UI_redraw_Attr, gc_set_redraw) \
  X(UI_drag_type_Attr, gc_set_drag_type) \
  X(UI_palette_id_Attr, gc_set_palette) \
  X(UI_selected_items_Attr, gc_set_selected_items) \
  X(UI_drag_group_Attr, gc_not_stored) \
  X(UI_drop_group_Attr, gc_not_stored) \
  X(UI_last_entered_group_Attr, gc_not_stored) \
  X(UI_owner_Attr, gc_not_stored) \
  X(UI_managed_Attr, gc_refuse_managed) \
  X(UI_drag_text_Attr, gc_set_drag_data) \
  X(UI_drag_files_Attr, gc_set_drag_data) \
  X(UI_drag_device_Attr, gc_set_drag_data) \
  X(UI_drag_component_Attr, gc_set_drag_data) \
  X(UI_last_entered_item_Attr, gc_set_item_by_name) \
  X(UI_drag_item_Attr, gc_set_item_by_name) \
  X(UI_drop_item_Attr, gc_set_item_by_name) \
  X(UI_selected_name_Attr, gc_set_selected_name) \
  X(UI_selected_item_Attr, gc_set_selected_item) \
  X(UI_drag_menu_Attr, gc_set_drag_menu)
// clang-format on
UI_ATTR_STEPS_DEFINE(kGcBeforeStore, gc_before_step, UI_GENCLASS_BEFORE_STORE);

// Stores the value; a Void value comes as its word, the database takes it
// by address.
void gc_store(gc_modify& m, ui_genclass_after dependent) {
  static const char* const fn = "_ui_genclass_modify";
  int type = -1;
  _ui_krn_attr_type_number(m.id, &type);
  const void* data = type == DB_TYPE_VOID ? static_cast<const void*>(&m.value) : m.value;
  // The dependent level is told only after the database took the value, so it can read the new one
  // from the attribute. Either failure makes the whole modify fail, but a value already stored is
  // not taken back.
  if (_ui_attr_modify(m.c, m.id, data, m.count) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to modify attribute: %s, for component: %s", fn, gc_attr(m.c, m.id),
                  gc_path(m.c));
    m.result = -1;
  } else if (_ui_genclass_modify_notify(m.c, m.id, dependent) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - dependent level modify of attribute: %s failed for component: %s", fn,
                  gc_attr(m.c, m.id), gc_path(m.c));
    m.result = -1;
  }
}

// Turned insensitive, the component hands on a focus waiting for it.
void gc_after_sensitive(gc_modify& m) {
  // Acts only on a real change between on and off: old_word was saved before the store and is
  // compared with what the attribute holds now. Setting 1 over 1, or an attribute the component
  // lacks, notifies nobody.
  if (!m.had || !m.store || (m.old_word != 0) == (_ui_attr_retrieve_int(m.c, m.id) != 0)) return;
  if (_ui_attr_retrieve_int(m.c, m.id) == 0) {
    // The deferred focus concerns this component only when it is the waiting component's owner and
    // its device is the focus device. The focus is moved on before the sensitivity change is
    // announced.
    const DBHandle waiting = uigc_focus_deferred();
    if (waiting != DB_HANDLE_ERROR && _ui_krn_get_owner(waiting) == m.c &&
        _ui_krn_get_device(m.c) == uigc_focus_device()) {
      uigc_focus_move_on(m.c);
    }
  }
  _ui_krn_notify_sensitivity(m.c);
}

void gc_after_help_text(gc_modify& m) {
  if (m.result != -1) uit()._ui_help_event(m.c, 7);
}

void gc_after_labels(gc_modify& m) {
  // Runs whatever the result is, so the generated names are released after a failed store as well.
  // It comes after the store because m.value points to the same array until then.
  if (m.made_labels != nullptr) _ui_attr_free(UI_labels_Attr, static_cast<void*>(&m.made_labels), m.count);
}

void gc_after_style(gc_modify& m) {
  // The style is loaded again only once the new value is in place. If loading fails the modify
  // fails, but the stored value remains.
  if (m.result != -1 && uigc_comp_load_style(m.c) == -1) m.result = -1;
}

void gc_after_style_part(gc_modify& m) {
  if (m.result != -1 && uigc_comp_load_style_part(m.c) == -1) m.result = -1;
}

void gc_after_font(gc_modify& m) {
  if (m.result != -1 && uigc_comp_resolve_font(m.c) == -1) m.result = -1;
}

void gc_after_font_class(gc_modify& m) {
  if (m.result != -1 && uigc_comp_reset_font(m.c) == -1) m.result = -1;
}

void gc_after_always_on_top(gc_modify& m) {
  // Only turning the attribute on matters, and only for a component with a valid parent that can
  // be positioned. Both coordinates are passed as kGcUnplaced, so no explicit position is
  // requested.
  if (m.result != -1 && gc_word(m.value) != 0 && db_key_is_valid(_ui_krn_get_db_parent(m.c)) != 0 &&
      _ui_krn_can_set_size_pos(m.c) == 1) {
    _ui_krn_do_operation(m.c, UI_set_component_pos_Op, kGcUnplaced, kGcUnplaced);
  }
}

// clang-format off
#define UI_GENCLASS_AFTER_STORE(X) \
  X(UI_sensitive_Attr, gc_after_sensitive) \
  X(UI_help_text_Attr, gc_after_help_text) \
  X(UI_labels_Attr, gc_after_labels) \
  X(UI_style_aware_Attr, gc_after_style) \
  X(UI_comp_style_Attr, gc_after_style) \
  X(UI_style_part_Attr, gc_after_style_part) \
  X(UI_font_name_Attr, gc_after_font) \
  X(UI_font_style_Attr, gc_after_font) \
  X(UI_font_size_Attr, gc_after_font) \
  X(UI_font_class_Attr, gc_after_font_class) \
  X(UI_always_on_top_Attr, gc_after_always_on_top)
// clang-format on
UI_ATTR_STEPS_DEFINE(kGcAfterStore, gc_after_step, UI_GENCLASS_AFTER_STORE);

}  // namespace

// The order is: validate, pre_modify, the before step, the store with its dependent call, the
// after step, sub-components, post_modify. Each stage relies on the earlier ones: before steps
// read old values from the database, after steps read the new ones. Any of the four function
// pointers may be null. The value's form depends on the attribute: an integer word, a text or an
// array of count elements.
int _ui_genclass_modify(DBHandle c, int id, const void* value, int count, ui_genclass_check validate,
                        ui_genclass_check pre_modify, ui_genclass_after post_modify, ui_genclass_after dependent) {
  static const char* const fn = "_ui_genclass_modify";
  // Must come first, so that everything below, including the callbacks and sub-components, sees
  // only the editable attribute. Read-only 0 becomes editable 1, and any other value becomes
  // editable 0.
  if (id == UI_read_only_Attr) {
    id = UI_editable_Attr;
    value = gc_value(gc_word(value) == 0 ? 1 : 0);
  }
  const char* class_name = _ui_krn_get_type_name(c);
  if (validate != nullptr && validate(c, id, value, count) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed validating attributes for %s: %s", fn,
                  class_name != nullptr ? class_name : "", gc_path(c));
    return -1;
  }
  // A -1 here ends the modify before anything is changed by this function, but the caller gets 0,
  // whereas a refusal by validate is passed on as -1.
  if (pre_modify != nullptr && pre_modify(c, id, value, count) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed in pre_modify for %s: %s", fn, class_name != nullptr ? class_name : "",
                  gc_path(c));
    return 0;
  }
  // Asked after pre_modify, so an attribute which that callback adds counts as held.
  const bool had = gc_has(c, id);
  // Sensitive's old value is saved now because after the store gc_after_sensitive could no longer
  // tell whether it changed.
  gc_modify m{c, id, value, count, had, true, 0, had && id == UI_sensitive_Attr ? _ui_attr_retrieve_int(c, id) : 0,
              nullptr};
  if (const gc_before_step before = _ui_attr_step_of(kGcBeforeStore, id); before != nullptr) {
    if (before(m) == -1) return -1;
  } else {
    // An attribute without a step that the component does not hold is not an error: the store is
    // skipped, and sub-components and post_modify still get their turn.
    m.store = had;
  }
  if (m.store) gc_store(m, dependent);
  // Called even when the store failed, because gc_after_labels has memory to release. After steps
  // that must not act on a failure therefore test m.result themselves.
  if (const gc_after_step after = _ui_attr_step_of(kGcAfterStore, id); after != nullptr) after(m);
  if (m.result == -1) return -1;

  // Sub-components and post_modify are reached only when all before them succeeded. The
  // sub-components get the parameters, not m.value, so a value replaced by a step does not reach
  // them.
  if (gc_has(c, UI_sub_components_Attr) && _ui_krn_modify_sub_components(c, id, value, count) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - fail in modify of subcomponents of %s: %s", fn, gc_attr(c, id), gc_path(c));
    return -1;
  }
  if (post_modify != nullptr && post_modify(c, id) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed in post_modify of %s: %s", fn, gc_attr(c, id), gc_path(c));
    return -1;
  }
  return m.result;
}

// ---- Generic inquire --------------------------------------------------------------------

namespace {

// The out argument is the address of the caller's char*. The pointer is copied bytewise into it,
// and the text is a fresh getmem block that passes to the caller.
void gc_put_text(void* out, const char* text) {
  char* copy = gc_copy(text);
  std::memcpy(out, &copy, sizeof copy);
}
void gc_put_int(void* out, int value) { std::memcpy(out, &value, sizeof value); }

// The selected names of the component (pointers into the database).
int gc_selected_names(DBHandle c, char*** names) {
  *names = nullptr;
  if (!gc_has(c, UI_selected_names_Attr)) return 0;
  const int n = _ui_attr_retrieve(c, UI_selected_names_Attr, static_cast<void*>(names));
  return n < 0 ? 0 : n;
}

// The children's names, popup menus and deleted children left out.
int gc_child_names(DBHandle c, void* out) {
  std::vector<const char*> names;
  for (DBHandle child = db_first_subkey(c); child != DB_HANDLE_ERROR; child = db_next_subkey(c, child)) {
    const char* name = db_key_name(child);
    if (name == nullptr || std::strncmp(name, "_%", 2) == 0) continue;
    // A child that is its own popup ancestor is itself a popup menu, so it is left out.
    if (_ui_krn_get_popup_ancestor(child) == child) continue;
    names.push_back(name);
  }
  // With no names left the caller gets a null pointer and the count 0. Otherwise the array and
  // each name in it are separate allocations, all passing to the caller.
  char** block = nullptr;
  if (!names.empty()) {
    block = static_cast<char**>(getmem(names.size() * sizeof(char*)));
    if (block == nullptr) return -1;
    for (size_t i = 0; i < names.size(); ++i) block[i] = gc_copy(names[i]);
  }
  std::memcpy(out, &block, sizeof block);
  return static_cast<int>(names.size());
}

// Positions in Names of the selected names; -1 while a mixed value shows.
int gc_selected_positions(DBHandle c, void* out) {
  if (gc_class_has_appl_attr(c, UI_mixed_value_Attr) && gc_int(c, UI_mixed_value_Attr, 0) != 0)
    return -1;
  char** selected = nullptr;
  const int n = gc_selected_names(c, &selected);
  char** names = nullptr;
  const int have = gc_names(c, &names);
  std::vector<int> positions;
  // The result follows the order of the selection, not of Names, and a selected name that Names
  // lacks is dropped. With Names {"a", "b", "c"} and the selection {"c", "x", "a"} the positions
  // are {2, 0} and the count is 2.
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < have; ++j) {
      if (selected[i] != nullptr && names[j] != nullptr && std::strcmp(selected[i], names[j]) == 0) {
        positions.push_back(j);
        break;
      }
    }
  }
  // As with the child names, an empty result is a null pointer with count 0; otherwise the block
  // comes from getmem and passes to the caller.
  int* block = nullptr;
  if (!positions.empty()) {
    block = static_cast<int*>(getmem(positions.size() * sizeof(int)));
    if (block == nullptr) return -1;
    std::memcpy(block, positions.data(), positions.size() * sizeof(int));
  }
  std::memcpy(out, &block, sizeof block);
  return static_cast<int>(positions.size());
}

// The single selected index: -1 for none; the result -1 for more than one.
int gc_selected_index(DBHandle c, int* index) {
  *index = -1;
  // A held list of indices is preferred over the selected names. Only when it is missing is the
  // name looked up, where the last of several equal names counts.
  if (gc_has(c, UI_selected_items_Attr)) {
    int* items = nullptr;
    const int n = _ui_attr_retrieve(c, UI_selected_items_Attr, static_cast<void*>(&items));
    if (n > 1) return -1;
    if (n == 1 && items != nullptr) *index = items[0];
    return 0;
  }
  char** selected = nullptr;
  const int n = gc_selected_names(c, &selected);
  if (n > 1) return -1;
  if (n == 1) *index = gc_last_position(c, selected[0] != nullptr ? selected[0] : "");
  return 0;
}

// A computed inquiry answers its count; 0.
int gc_done(int* count, int n) {
  // The count may be null for attributes that are not arrays, so steps report through here instead
  // of writing it directly.
  if (count != nullptr) *count = n;
  return 0;
}

// The steps of computed inquiries: 0 or -1, or 1 when the component holds
// the value itself.
using gc_inquire_step = int (*)(DBHandle c, int id, void* out, int* count);

int gc_inquire_failed(DBHandle c, int id) {
  _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire attribute: %s, of component: %s", "_ui_genclass_inquire",
                gc_attr(c, id), gc_path(c));
  return -1;
}

int gc_inquire_available(DBHandle c, int /*id*/, void* out, int* count) {
  // A negative answer means the question failed; it is passed on as -1 and out is left untouched.
  const int available = _ui_krn_is_available(c, 1);
  if (available < 0) return -1;
  gc_put_int(out, available);
  return gc_done(count, 1);
}

int gc_inquire_drag_type(DBHandle /*c*/, int /*id*/, void* out, int* count) {
  // The type belongs to the drag as a whole, so the answer is the same for every component.
  gc_put_int(out, uig_dnd_data_type());
  return gc_done(count, 1);
}

int gc_inquire_accelerator(DBHandle c, int id, void* out, int* count) {
  // The text is derived from the stored code. No code, no text for it and a failed copy all end as
  // a null copy, so the one test below covers the three cases.
  const char16_t* text = gc_has(c, UI_accelerator_code_Attr)
                             ? _ui_accelerator_text(_ui_attr_retrieve_int(c, UI_accelerator_code_Attr))
                             : nullptr;
  char16_t* copy = text != nullptr ? gc_copy_wide(text) : nullptr;
  if (copy == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire %s", "_ui_genclass_inquire", gc_attr(c, id));
    return -1;
  }
  std::memcpy(out, &copy, sizeof copy);
  return gc_done(count, 1);
}

int gc_inquire_class_name(DBHandle c, int /*id*/, void* out, int* count) {
  const char* name = _ui_krn_get_type_name(c);
  gc_put_text(out, name != nullptr ? name : "");
  return gc_done(count, 1);
}

int gc_inquire_parent_name(DBHandle c, int /*id*/, void* out, int* count) {
  // Goes from the database parent to its owner, so the name reported is the owner's, which need
  // not be the direct parent key's.
  const DBHandle owner = _ui_krn_get_owner(_ui_krn_get_db_parent(c));
  const char* name = owner != DB_HANDLE_ERROR ? db_key_name(owner) : nullptr;
  gc_put_text(out, name != nullptr ? name : "");
  return gc_done(count, 1);
}

int gc_inquire_child_names(DBHandle c, int /*id*/, void* out, int* count) {
  const int n = gc_child_names(c, out);
  return n < 0 ? -1 : gc_done(count, n);
}

int gc_inquire_selected_items(DBHandle c, int id, void* out, int* count) {
  // The 1 hands the question back to _ui_genclass_inquire, which then reads the stored value.
  if (gc_has(c, id)) return 1;
  const int n = gc_selected_positions(c, out);
  return n < 0 ? -1 : gc_done(count, n);
}

int gc_inquire_font(DBHandle c, int id, void* out, int* count) {
  return uigc_comp_font(c, id, out) != 0 ? gc_inquire_failed(c, id) : gc_done(count, 1);
}

int gc_inquire_managed(DBHandle c, int /*id*/, void* out, int* count) {
  const int managed = _ui_krn_is_managed(c);
  if (managed < 0) return -1;
  gc_put_int(out, managed);
  return gc_done(count, 1);
}

int gc_inquire_read_only(DBHandle c, int /*id*/, void* out, int* count) {
  int editable = 0;
  // The counterpart of the conversion in _ui_genclass_modify: only editable is kept, and the
  // answer is its inverse. A component without editable therefore fails, and the message names
  // that attribute.
  if (!gc_has(c, UI_editable_Attr) || _ui_attr_retrieve(c, UI_editable_Attr, &editable) < 0)
    return gc_inquire_failed(c, UI_editable_Attr);
  gc_put_int(out, editable == 0 ? 1 : 0);
  return gc_done(count, 1);
}

// The name of the key a handle attribute holds, "" when none.
int gc_inquire_key_name(DBHandle c, int handle_id, void* out, int* count) {
  const DBHandle key =
      gc_has(c, handle_id) ? static_cast<DBHandle>(_ui_attr_retrieve_int(c, handle_id)) : DB_HANDLE_ERROR;
  // The handle is checked before its name is asked for, because a stored handle does not keep its
  // key alive. A key that is gone reads as an empty text, not as an error.
  const char* name = key != DB_HANDLE_ERROR && db_key_is_valid(key) != 0 ? db_key_name(key) : nullptr;
  gc_put_text(out, name != nullptr ? name : "");
  return gc_done(count, 1);
}

int gc_inquire_resource_name(DBHandle c, int /*id*/, void* out, int* count) {
  return gc_inquire_key_name(c, UI_resource_id_Attr, out, count);
}

int gc_inquire_drag_menu(DBHandle c, int /*id*/, void* out, int* count) {
  return gc_inquire_key_name(c, UI_drag_menu_id_Attr, out, count);
}

int gc_inquire_drag_data(DBHandle /*c*/, int id, void* out, int* count) {
  // Asking for data of another type than the drag carries fails: files can be read only while the
  // type is 4.
  if (uig_dnd_data_type() != gc_drag_type_of(id)) return -1;
  // Starts at 1 as the count of a single value, to be replaced by uigc_dnd_read_data where it
  // reports another.
  int n = 1;
  if (uigc_dnd_read_data(id, out, &n) != 0) return -1;
  return gc_done(count, n);
}

int gc_inquire_item_by_name(DBHandle c, int id, void* out, int* count) {
  // A missing partner reads as -1, which gives an empty text.
  const int index = gc_int(c, gc_item_partner(id), -1);
  char** names = nullptr;
  const int n = gc_names(c, &names);
  // An index past the end is reported but still answered: with three Names and a partner of 3 the
  // message appears, the text is "" and the result is 0.
  if (index >= n) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - invalid %s value", "_ui_genclass_inquire", gc_attr(c, gc_item_partner(id)));
  }
  gc_put_text(out, index >= 0 && index < n ? names[index] : "");
  return gc_done(count, 1);
}

int gc_inquire_selected_name(DBHandle c, int id, void* out, int* count) {
  if (gc_has(c, id)) return 1;
  const int policy = gc_int(c, UI_selection_policy_Attr, 0);
  // A missing policy counts as 0 and is accepted. A policy outside 0 to 2 or a mixed value has no
  // single name to give, so the inquiry fails.
  if (policy < 0 || policy > 2 || gc_int(c, UI_mixed_value_Attr, 0) != 0) return -1;
  char** selected = nullptr;
  const int n = gc_selected_names(c, &selected);
  // Several selected names are an error, while none is a valid answer: an empty text.
  if (n > 1) return -1;
  gc_put_text(out, n == 1 ? selected[0] : "");
  return gc_done(count, 1);
}

int gc_inquire_selected_item(DBHandle c, int id, void* out, int* count) {
  if (gc_has(c, id)) return 1;
  int index = -1;
  // Fails only for more than one selected item; no selection succeeds and is answered as -1.
  if (gc_selected_index(c, &index) != 0) return -1;
  gc_put_int(out, index);
  return gc_done(count, 1);
}

// clang-format off
#define UI_GENCLASS_COMPUTED(X) \
  X(UI_available_Attr, gc_inquire_available) \
  X(UI_drag_type_Attr, gc_inquire_drag_type) \
  X(UI_accelerator_Attr, gc_inquire_accelerator) \
  X(UI_class_name_Attr, gc_inquire_class_name) \
  X(UI_parent_name_Attr, gc_inquire_parent_name) \
  X(UI_child_names_Attr, gc_inquire_child_names) \
  X(UI_selected_items_Attr, gc_inquire_selected_items) \
  X(UI_font_name_Attr, gc_inquire_font) \
  X(UI_font_style_Attr, gc_inquire_font) \
  X(UI_font_size_Attr, gc_inquire_font) \
  X(UI_managed_Attr, gc_inquire_managed) \
  X(UI_read_only_Attr, gc_inquire_read_only) \
  X(UI_resource_name_Attr, gc_inquire_resource_name) \
  X(UI_drag_text_Attr, gc_inquire_drag_data) \
  X(UI_drag_files_Attr, gc_inquire_drag_data) \
  X(UI_drag_device_Attr, gc_inquire_drag_data) \
  X(UI_drag_component_Attr, gc_inquire_drag_data) \
  X(UI_last_entered_item_Attr, gc_inquire_item_by_name) \
  X(UI_drag_item_Attr, gc_inquire_item_by_name) \
  X(UI_drop_item_Attr, gc_inquire_item_by_name) \
  X(UI_selected_name_Attr, gc_inquire_selected_name) \
  X(UI_selected_item_Attr, gc_inquire_selected_item) \
  X(UI_drag_menu_Attr, gc_inquire_drag_menu)
// clang-format on
UI_ATTR_STEPS_DEFINE(kGcComputed, gc_inquire_step, UI_GENCLASS_COMPUTED);

// The computed value of id, or 1 when id is not computed; 0 or -1.
int gc_inquire_computed(DBHandle c, int id, void* out, int* count) {
  // The 1 has two sources, an id without a step and a step that found the value stored in the
  // component. The caller treats both alike and reads the database.
  const gc_inquire_step step = _ui_attr_step_of(kGcComputed, id);
  return step != nullptr ? step(c, id, out, count) : 1;
}

}  // namespace

// Tries a computed answer first and falls back to the stored value. For array attributes out may
// be null to ask for the count alone; other attributes need out but may leave count null.
int _ui_genclass_inquire(DBHandle c, int id, void* out, int* count) {
  static const char* const fn = "_ui_genclass_inquire";
  int code = 0;
  // A type code of 0 is refused like a failed lookup, since the array test below needs a usable
  // code.
  if (_ui_krn_attr_data_type(id, &code) != 0 || code == 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - could not get data type of attribute: %s, for component: %s", fn,
                  gc_attr(c, id), gc_path(c));
    return -1;
  }
  if ((code & DB_CODE_ARRAY) != 0) {
    if (count == nullptr) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - NULL count argument found inquiring attribute: %s, for component: %s", fn,
                    gc_attr(c, id), gc_path(c));
      return -1;
    }
    *count = 0;
  }
  if (out == nullptr && (code & DB_CODE_ARRAY) == 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - NULL argument found inquiring attribute: %s, for compoenent: %s", fn,
                  gc_attr(c, id), gc_path(c));
    return -1;
  }
  // The computed steps write through out, so they are skipped when it is null. A question for the
  // count alone is then answered from the stored value, even for an id that has a step.
  if (out != nullptr) {
    const int computed = gc_inquire_computed(c, id, out, count);
    if (computed != 1) return computed;
  }
  // With out the retrieve both fills it and returns the count; without it only the elements are
  // counted.
  const int n = out != nullptr ? _ui_attr_inquire(c, id, out) : _ui_attr_count(c, id);
  if (n == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire attribute: %s, of component: %s", fn, gc_attr(c, id),
                  gc_path(c));
    return -1;
  }
  if (count != nullptr) *count = n;
  return 0;
}

// ---- Destroy, visibility, captions ----------------------------------------------------

int _ui_genclass_destroy(DBHandle c) {
  // Sets the stored pointer to null; what it pointed to is not freed here.
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  // The check for user data left behind is made only for components that are not sub-components.
  if (_ui_krn_is_sub_component(c) == 0) uigc_warn_user_data_leak(c);
  return 0;
}

int _ui_genclass_apply_visibility(DBHandle c, int id) {
  if (id != UI_visible_Attr && id != UI_mapped_Attr) return -1;
  // Acts when one of the pair changes, judged by the state of the other: for visible it looks at
  // mapped, and the other way round.
  const int other = id == UI_visible_Attr ? UI_mapped_Attr : UI_visible_Attr;
  if (!gc_has(c, other) || !gc_has(c, UI_min_width_Attr)) return 0;
  // Work is needed only while the other attribute is 0 and the minimum width is not negative. The
  // subtree is managed first where necessary, so that child_changed works on a managed component.
  if (_ui_attr_retrieve_int(c, other) == 0 && _ui_attr_retrieve_int(c, UI_min_width_Attr) >= 0) {
    if (_ui_krn_is_managed(c) != 1) _ui_krn_manage_sub_tree(c);
    _ui_krn_child_changed(c);
  }
  return 0;
}

int _ui_genclass_label_alignment(DBHandle c) {
  if (!gc_has(c, UI_button_alignment_Attr)) return 1;
  const int parent_class = _ui_krn_get_class_id(_ui_krn_get_db_parent(c));
  // Captions in a menu bar or menu pane get flag 8 in addition to their own alignment; under any
  // other parent the flags are 0.
  const int flags = parent_class == UI_MenuBar_Class || parent_class == UI_MenuPane_Class ? 8 : 0;
  return uigc_caption_style(_ui_attr_retrieve_int(c, UI_button_alignment_Attr), flags);
}

// ---- Images ---------------------------------------------------------------------------

int _ui_replace_image(DBHandle c, int id, const char* name, int cursor) {
  const bool loading = name != nullptr && *name != 0;
  // The new image is loaded before the old one is released, so a failed load returns with the old
  // image still in place. An empty or null name loads nothing and only removes the old one.
  if (loading && uigc_image_load(c, name, cursor != 0 ? 1 : 0) != 0) return -1;
  const char* old = nullptr;
  if (!gc_has(c, id) || _ui_attr_retrieve(c, id, static_cast<void*>(&old)) < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error inquiring UI_image_Attr of: %s", "_ui_replace_image", gc_path(c));
    return -1;
  }
  // Setting the name already held does not unload it, since the attribute goes on using that name.
  if (old != nullptr && *old != 0 && (!loading || std::strcmp(old, name) != 0)) uigc_image_unload(c, old);
  return 0;
}

int _ui_replace_images(DBHandle c, int id, int count, const char* const* names) {
  static const char* const fn = "_ui_replace_images";
  int result = 0;
  char** old = nullptr;
  // The old names are read from the attribute, so this must run before the new list is stored.
  // Without the attribute the count is -1, the unload loop does nothing, and the new images are
  // still loaded.
  const int have = gc_has(c, id) ? _ui_attr_retrieve(c, id, static_cast<void*>(&old)) : -1;
  if (have < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error inquiring %s of: %s", fn, gc_attr(c, id), gc_path(c));
    result = -1;
  }
  // Here the old images go before the new ones are loaded, the reverse of _ui_replace_image. A
  // failed image is reported and marks the result, but the loops continue, so one bad name does
  // not hold up the others.
  for (int i = 0; i < have && old != nullptr; ++i) {
    if (old[i] != nullptr && *old[i] != 0 && uigc_image_unload(c, old[i]) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error removing image: %s, from component: %s", fn, old[i], gc_path(c));
      result = -1;
    }
  }
  // Symbol images are also tested for transparency.
  const int kind = id == UI_symbol_images_Attr ? 2 : 0;
  for (int i = 0; i < count && names != nullptr; ++i) {
    if (names[i] != nullptr && *names[i] != 0 && uigc_image_load(c, names[i], kind) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error loading image: %s, on component: %s", fn, names[i], gc_path(c));
      result = -1;
    }
  }
  return result;
}

// ---- Method wrappers ------------------------------------------------------------------

namespace {

const char* const kGcNoMethods = "%s - failed to get instance methods from component: %s";

}  // namespace

int _ui_krn_inquire_notify(DBHandle c, int attribute) {
  static const char* const fn = "_ui_krn_inquire_notify";
  ui_instance_methods* methods = _ui_krn_get_methods(c);
  if (methods == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, kGcNoMethods, fn, gc_path(c));
    return -1;
  }
  // Having no notify method is normal and counts as success; only a missing methods table is an
  // error.
  if (methods->inquire_notify == nullptr) return 0;
  // The table keeps its methods under a general function type, so the pointer is cast back to the
  // real signature before the call. A class must install a function with exactly these parameters,
  // as the compiler cannot check it. The same holds for the refresh and background methods below.
  const auto notify = reinterpret_cast<int (*)(DBHandle, int)>(reinterpret_cast<void (*)()>(methods->inquire_notify));
  const int result = notify(c, attribute);
  if (result == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to notify of inquire: %s, for component: %s", fn, gc_attr(c, attribute),
                  gc_path(c));
  }
  return result;
}

// The result is 0 only when the class's refresh method returns -1. Having no methods table or no
// refresh method gives 1.
int _ui_krn_refresh_colors(DBHandle c, int flags) {
  ui_instance_methods* methods = _ui_krn_get_methods(c);
  if (methods == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, kGcNoMethods, "_ui_krn_refresh_colors", gc_path(c));
    return 1;
  }
  if (methods->refresh_colors == nullptr) return 1;
  // With bit 2 set, the style and then the font are renewed first, so that the refresh method
  // already works with the new ones. Flags 3 therefore reload, flags 1 do not.
  if ((flags & 2) != 0) {
    uigc_comp_load_style(c);
    uigc_comp_reset_font(c);
  }
  const auto refresh = reinterpret_cast<int (*)(DBHandle, int)>(reinterpret_cast<void (*)()>(methods->refresh_colors));
  return refresh(c, flags) == -1 ? 0 : 1;
}

int _ui_krn_parent_draw_background(DBHandle c, const int* area, void* graphics, const int* origin, void* paint) {
  // The paint argument must point to a word that is not 0; the test reads only that first word.
  if (paint == nullptr || *static_cast<const intptr_t*>(paint) == 0) return -1;
  const DBHandle parent = _ui_krn_get_db_parent(c);
  ui_instance_methods* methods = parent != DB_HANDLE_ERROR ? _ui_krn_get_methods(parent) : nullptr;
  if (methods == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, kGcNoMethods, "_ui_krn_parent_draw_background", gc_path(parent));
    return -1;
  }
  // The area is x, y, width and height in the component's own coordinates. Without one the whole
  // component is taken: for a size of 80 by 25 that is {0, 0, 80, 25}.
  const int rect[4] = {area != nullptr ? area[0] : 0, area != nullptr ? area[1] : 0,
                       area != nullptr ? area[2] : gc_int(c, UI_width_Attr, 0),
                       area != nullptr ? area[3] : gc_int(c, UI_height_Attr, 0)};
  const int x = gc_int(c, UI_x_Attr, kGcUnplaced);
  const int y = gc_int(c, UI_y_Attr, kGcUnplaced);
  // A component without a position cannot be related to its parent, and an empty rectangle has
  // nothing to draw, so both are refused before the parent's method is called.
  if (x == kGcUnplaced || y == kGcUnplaced || rect[2] <= 0 || rect[3] <= 0) return -1;
  // Shifts the origin by the component's place in its parent. At (30, 20) with no origin given the
  // offset is (-30, -20), so the parent's point (30, 20) falls on the component's (0, 0).
  const int offset[2] = {(origin != nullptr ? origin[0] : 0) - x, (origin != nullptr ? origin[1] : 0) - y};
  if (methods->parent_draw_background == nullptr) return -1;
  const auto draw = reinterpret_cast<int (*)(DBHandle, DBHandle, const int*, void*, const int*, void*)>(
      reinterpret_cast<void (*)()>(methods->parent_draw_background));
  // The parent comes first because it is the one that draws; the component is passed second as the
  // one drawn for.
  return draw(parent, c, rect, graphics, offset, paint);
}

// ---- Key questions --------------------------------------------------------------------

int _ui_krn_has_accelerator(DBHandle c, int key) {
  // Only whether a match exists matters here; the component found is dropped.
  DBHandle found = DB_HANDLE_ERROR;
  return _ui_krn_find_accelerator(c, key, &found) != 0 ? 1 : 0;
}

int _ui_krn_has_local_accelerator(DBHandle c, int key) {
  // The key hook is asked first. When it returns nonzero for the key, the answer is 0 without a
  // search.
  if (_ui_call_key_hook(key) != 0) return 0;
  DBHandle found = DB_HANDLE_ERROR;
  return find_accelerator_method(c, key, &found) != nullptr ? 1 : 0;
}

int _ui_krn_has_mnemonic(DBHandle c, int key) {
  DBHandle found = DB_HANDLE_ERROR;
  // Whether several components share the mnemonic is not passed on: a shared one still answers 1.
  int duplicate = 0;
  return find_mnemonic_method_dlg(c, key, &found, &duplicate) != nullptr ? 1 : 0;
}
