// Component relations and the input layer's small questions.
#include "uiresources/relations.h"

#include <cstring>
#include <set>

#include "uikernel/attr.h"
#include "uikernel/classes.h"
#include "uikernel/uimsg.h"
#include "uiresources/grid.h"
#include "uiresources/mgr_db.h"

namespace {

// The kRel numbers in this block are attribute ids that rel_has, rel_int and rel_text look up on a
// component's key; the entries that are something else are marked below.
constexpr int kRelSensitive = 5;
constexpr int kRelVisible = 3;
constexpr int kRelFocus = 29;
constexpr int kRelInitWidth = 82;
constexpr int kRelFocusFollows = 129;
constexpr int kRelVirtual = 147;
constexpr int kRelParent = 157;
constexpr int kRelKeyboardInput = 201;
constexpr int kRelCursor = 242;
constexpr int kRelManaged = 313;
constexpr int kRelPopupAncestor = 459;
constexpr int kRelSystemFunction = 524;
constexpr int kRelComponentFlags = 743;
constexpr int kRelResized = 744;
constexpr int kRelX = 749;
constexpr int kRelY = 750;
// A class id, compared with the result of _ui_krn_get_class_id and not looked up on a key.
constexpr int kRelMenuPane = 14;
// A component whose x or y holds this value has not been placed yet. _ui_krn_is_out_of_focus_order
// and _ui_krn_is_resized both depend on it.
constexpr int kNeverPlaced = -32768;
constexpr const char* kArrowCursor = "UI arrow cursor image";
constexpr const char* kRelNoMethods = "%s - failed to get instance methods from component: %s";

// The last component handed to _ui_krn_set_focus, whether or not its class took the focus.
// DB_HANDLE_ERROR means none.
DBHandle g_recorded_focus = DB_HANDLE_ERROR;

// Testing the handle first lets callers pass on the result of a failed lookup, such as a missing
// device, and simply get false.
bool rel_has(DBHandle key, int id) { return key != DB_HANDLE_ERROR && db_value_by_name(key, id) != DB_HANDLE_ERROR; }

// The integer value of id, or fallback when the key lacks it.
int rel_int(DBHandle key, int id, int fallback) {
  if (!rel_has(key, id)) return fallback;
  int value = fallback;
  // A failed read gives the same answer as a missing attribute, so a caller that must tell the two
  // apart, as _ui_krn_is_managed does for the width, calls _ui_attr_retrieve itself.
  return _ui_attr_retrieve(key, id, &value) < 0 ? fallback : value;
}

// The text value of id, or null.
const char* rel_text(DBHandle key, int id) {
  if (!rel_has(key, id)) return nullptr;
  const char* text = nullptr;
  return _ui_attr_retrieve(key, id, static_cast<void*>(&text)) < 0 ? nullptr : text;
}

bool rel_is_sub_component(DBHandle key) {
  const DBHandle value = key != DB_HANDLE_ERROR ? db_value_by_name(key, UI_CLASS_ID_ATTR) : DB_HANDLE_ERROR;
  int raw = 0;
  if (value == DB_HANDLE_ERROR || db_retrieve_value(value, &raw) == nullptr) return false;
  // A low byte of 0xFF rules the key out before the bit is looked at. A stored -1 has all its bits
  // set, so without the first test it would pass for a sub-component.
  return (raw & 0xFF) != 0xFF && (raw & UI_SUB_COMPONENT_BIT) != 0;
}

}  // namespace

DBHandle _ui_krn_get_db_parent(DBHandle key) { return key == DB_HANDLE_ERROR ? key : _ui_mgr_get_parent(key); }

// A parent attribute on the component overrides its place in the database. It is ignored for a key
// that is its own database parent, so the top of a tree stays the top and climbing loops can end
// there.
DBHandle _ui_krn_get_parent(DBHandle component) {
  const DBHandle parent = _ui_krn_get_db_parent(component);
  if (parent != component && rel_has(component, kRelParent)) {
    return static_cast<DBHandle>(rel_int(component, kRelParent, static_cast<int>(DB_HANDLE_ERROR)));
  }
  return parent;
}

// Climbs the database parents past sub-components, so a component that is not a sub-component is
// its own owner.
DBHandle _ui_krn_get_owner(DBHandle component) {
  DBHandle key = component;
  while (key != DB_HANDLE_ERROR && rel_is_sub_component(key)) {
    const DBHandle parent = _ui_krn_get_db_parent(key);
    if (parent == key) break;
    key = parent;
  }
  return key;
}

DBHandle _ui_krn_get_device(DBHandle component) {
  return component == DB_HANDLE_ERROR ? component : _ui_mgr_get_device(component);
}

// A virtual device names another component in its parent attribute, and one step along it is the
// answer. A virtual device without that attribute gives DB_HANDLE_ERROR.
DBHandle _ui_krn_get_real_device(DBHandle component) {
  const DBHandle device = _ui_krn_get_device(component);
  if (device == DB_HANDLE_ERROR || rel_int(device, kRelVirtual, 0) == 0) return device;
  return static_cast<DBHandle>(rel_int(device, kRelParent, static_cast<int>(DB_HANDLE_ERROR)));
}

// Follows the attribute from key to key until one names itself; that key is the popup ancestor.
// With c naming b and b naming b, the answer for c is b. A missing attribute or a 0 anywhere on
// the way means there is none.
DBHandle _ui_krn_get_popup_ancestor(DBHandle component) {
  DBHandle key = component;
  // A chain longer than the handle table would be a loop.
  for (int steps = 0; key != DB_HANDLE_ERROR && steps < (1 << 20); ++steps) {
    if (!rel_has(key, kRelPopupAncestor)) return DB_HANDLE_ERROR;
    const auto next = static_cast<DBHandle>(rel_int(key, kRelPopupAncestor, 0));
    if (next == 0) return DB_HANDLE_ERROR;
    if (next == key) return key;
    key = next;
  }
  return DB_HANDLE_ERROR;
}

// Climbs until it reaches the device, a component with a popup ancestor or, under a virtual
// device, a component that belongs to another device. Running out of parents gives the device.
DBHandle _ui_krn_get_top_component(DBHandle component) {
  const DBHandle device = _ui_krn_get_device(component);
  const bool virtual_device = device != DB_HANDLE_ERROR && rel_int(device, kRelVirtual, 0) != 0;
  DBHandle remembered = DB_HANDLE_ERROR;
  DBHandle x = component;
  while (x != DB_HANDLE_ERROR && x != device && _ui_krn_get_popup_ancestor(x) == DB_HANDLE_ERROR &&
         !(virtual_device && _ui_krn_get_device(x) != device)) {
    // Keeps the last component still inside the virtual device, which is the answer if the next
    // step leaves it.
    if (virtual_device) remembered = x;
    const DBHandle parent = _ui_krn_get_parent(x);
    x = parent == x ? DB_HANDLE_ERROR : parent;
  }
  if (x == DB_HANDLE_ERROR) return device;
  // This comes before the popup test, so a popup found outside the virtual device is not returned.
  if (virtual_device && x != device && _ui_krn_get_device(x) != device) {
    return remembered != DB_HANDLE_ERROR ? remembered : _ui_krn_get_real_device(x);
  }
  const DBHandle popup = _ui_krn_get_popup_ancestor(x);
  return popup != DB_HANDLE_ERROR ? popup : device;
}

// Both sides climb one step a round and share one set, so the first key met twice is the nearest
// common one. If a lies directly under P, and b under C under P, round one stores a and b, round
// two P and C, and in round three b's side reaches P again and returns it. Equal arguments return
// at once.
DBHandle _ui_krn_common_ancestor(DBHandle a, DBHandle b) {
  std::set<DBHandle> met;
  DBHandle x = a, y = b;
  bool x_moved = true, y_moved = true;
  for (;;) {
    if (x == DB_HANDLE_ERROR || y == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
    // A chain that stopped at its top does not meet itself again.
    if (x_moved && !met.insert(x).second) return x;
    if (y_moved && !met.insert(y).second) return y;
    const DBHandle px = _ui_krn_get_parent(x), py = _ui_krn_get_parent(y);
    x_moved = px != x;
    y_moved = py != y;
    if (!x_moved && !y_moved) return x;
    x = px;
    y = py;
  }
}

const char* _ui_krn_component_name(DBHandle key) { return key == DB_HANDLE_ERROR ? nullptr : db_key_name(key); }

int _ui_krn_is_internal_name(DBHandle key) {
  const char* name = _ui_krn_component_name(key);
  // Both leading characters must match: "_%x" is internal, "_x" is not.
  return name != nullptr && name[0] == '_' && name[1] == '%' ? 1 : 0;
}

int _ui_krn_is_not_menu_pane(DBHandle key) { return _ui_krn_get_class_id(key) == kRelMenuPane ? 0 : 1; }
int _ui_krn_is_not_sub_component(DBHandle key) { return rel_is_sub_component(key) ? 0 : 1; }
int _ui_krn_is_plain_component(DBHandle key) {
  return _ui_krn_is_not_sub_component(key) != 0 && _ui_krn_is_not_menu_pane(key) != 0 ? 1 : 0;
}

// The device stores its focus as a component name, so the handle is looked up afresh on each call.
// This is separate from the handle _ui_krn_set_focus records.
DBHandle _ui_krn_get_focus(DBHandle component) {
  const DBHandle device = _ui_krn_get_device(component);
  const char* name = rel_text(device, kRelFocus);
  if (name == nullptr || *name == 0) return DB_HANDLE_ERROR;
  return _ui_krn_find_in_device(device, name);
}

int _ui_krn_set_focus(DBHandle component) {
  static const char* const fn = "_ui_krn_set_focus";
  // Recorded before the class is asked, so _ui_krn_recorded_focus gives this component even when
  // the call then fails. Passing DB_HANDLE_ERROR clears the record and succeeds.
  g_recorded_focus = component;
  if (component == DB_HANDLE_ERROR) return 0;
  ui_instance_methods* methods = _ui_krn_get_methods(component);
  if (methods == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, kRelNoMethods, fn, _ui_msg_component_path(component));
    return -1;
  }
  // A class that has methods but no set_focus counts as success; only a missing method table is an
  // error.
  if (methods->set_focus == nullptr) return 0;
  if (methods->set_focus(component) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to set focus onto component: %s", fn,
                  _ui_msg_component_path(component));
    return -1;
  }
  return 0;
}

DBHandle _ui_krn_recorded_focus() { return g_recorded_focus; }

int _ui_krn_focus_follows_pointer(DBHandle component) { return rel_int(component, kRelFocusFollows, 0); }

int _ui_krn_accepts_keyboard_input(DBHandle component) {
  const int id = _ui_krn_get_class_id(component);
  const bool drawing = id == 5 || id == 15 || id == 17;
  // The attribute counts for the drawing classes and for components outside a popup. Anything else
  // inside a popup accepts the keyboard whatever its attribute says.
  if (drawing || _ui_krn_get_popup_ancestor(component) == DB_HANDLE_ERROR) {
    return rel_int(component, kRelKeyboardInput, 1);
  }
  return 1;
}

int _ui_krn_accepts_first_click(DBHandle component, int* activate) {
  // Set before the first return, so the caller has a value on every path.
  if (activate != nullptr) *activate = 1;
  if (!rel_has(component, kRelSystemFunction) || rel_int(component, kRelSensitive, 1) == 0) {
    // Without a system function, or when insensitive, only a component that is its own device
    // accepts the click.
    return component != DB_HANDLE_ERROR && _ui_krn_get_device(component) == component ? 1 : 0;
  }
  // Bits 0x20 and 0x40 do not take part in the choice: 0x24 becomes 4, which accepts the click but
  // clears activate.
  const int v = rel_int(component, kRelSystemFunction, 0) & ~0x60;
  if (v == 8 || v < 1 || v > 12) return 0;
  if (v == 4 || v == 5 || v == 9 || v == 10) {
    if (activate != nullptr) *activate = 0;
  }
  return 1;
}

int _ui_krn_allow_event(DBHandle component, const void* event) {
  ui_instance_methods* methods = _ui_krn_get_methods(component);
  if (methods == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, kRelNoMethods, "_ui_krn_allow_event", _ui_msg_component_path(component));
    return 0;
  }
  return methods->allow_event != nullptr ? methods->allow_event(component, event) : 0;
}

const char* _ui_krn_get_cursor(DBHandle component) {
  DBHandle x = component;
  while (x != DB_HANDLE_ERROR) {
    if (rel_int(x, kRelSensitive, 1) != 0) {
      // A sensitive component without the attribute ends the search with the arrow, while an
      // insensitive one, or one whose cursor name is empty, passes the question to its parent.
      if (!rel_has(x, kRelCursor)) break;
      const char* name = rel_text(x, kRelCursor);
      if (name != nullptr && *name != 0) return name;
    }
    const DBHandle parent = _ui_krn_get_db_parent(x);
    if (parent == x) break;
    x = parent;
  }
  return kArrowCursor;
}

int _ui_krn_get_nursery(DBHandle component, DBHandle child, DBHandle* nursery) {
  static const char* const fn = "_ui_krn_get_nursery";
  if (nursery == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - nursery is NULL for component: %s", fn, _ui_msg_component_path(component));
    return -1;
  }
  ui_instance_methods* methods = _ui_krn_get_methods(component);
  // A class without the method has nowhere to put children's windows.
  if (methods == nullptr || methods->get_nursery == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, kRelNoMethods, fn, _ui_msg_component_path(component));
    return -1;
  }
  return methods->get_nursery(component, child, nursery);
}

int _ui_krn_is_out_of_focus_order(DBHandle component) {
  if (component == DB_HANDLE_ERROR) return 1;
  // A sub-component keeps its place in the order only if its owner carries the component flags.
  if (rel_is_sub_component(component) && !rel_has(_ui_krn_get_owner(component), kRelComponentFlags)) return 1;
  if (rel_int(component, kRelVisible, 1) == 0) return 1;
  // A device is exempt from the position test. A missing coordinate reads as 0 and so counts as
  // placed.
  if (_ui_krn_get_device(component) != component &&
      (rel_int(component, kRelX, 0) == kNeverPlaced || rel_int(component, kRelY, 0) == kNeverPlaced)) {
    return 1;
  }
  return 0;
}

// Returns -1 on error, so the result must not be used as a plain truth value.
int _ui_krn_is_managed(DBHandle component) {
  static const char* const fn = "_ui_krn_is_managed";
  if (component == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - component is DB_HANDLE_ERROR", fn);
    return -1;
  }
  if (rel_has(component, kRelManaged)) return rel_int(component, kRelManaged, 0);
  int width = 0;
  if (!rel_has(component, kRelInitWidth) || _ui_attr_retrieve(component, kRelInitWidth, &width) < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire UI_init_width_Attr of comp: %s", fn,
                  _ui_msg_component_path(component));
    return -1;
  }
  // Without a stored flag the initial width decides: 0 or more means managed, a negative width
  // means not.
  return width >= 0 ? 1 : 0;
}

int _ui_krn_is_resized(DBHandle component) {
  static const char* const fn = "_ui_krn_is_resized";
  if (component == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - component is DB_HANDLE_ERROR", fn);
    return -1;
  }
  if (rel_has(component, kRelResized)) return rel_int(component, kRelResized, 0);
  int x = 0;
  if (!rel_has(component, kRelX) || _ui_attr_retrieve(component, kRelX, &x) < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire UI_x_Attr of comp: %s", fn,
                  _ui_msg_component_path(component));
    return -1;
  }
  // Without a stored flag, a component counts as resized once its x has left the never-placed
  // value.
  return x != kNeverPlaced ? 1 : 0;
}
