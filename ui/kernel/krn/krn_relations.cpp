// Component relations and the input layer's small questions.
#include "uikernel/relations.h"

#include <cstring>
#include <set>

#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/mgr_walk.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/uimsg.h"

namespace {

// Stands in the x or y attribute of a component that has no position yet. The focus order and
// _ui_krn_is_resized compare against it.
constexpr int kNeverPlaced = -32768;
constexpr const char* kArrowCursor = "UI arrow cursor image";
// Takes the function name first and the component path second.
constexpr const char* kRelNoMethods = "%s - failed to get instance methods from component: %s";

// Written by _ui_krn_set_focus before the component's own method runs, so it names the last
// component asked for, even if that method failed. _ui_krn_get_focus does not use it; it reads the
// device's attribute.
DBHandle g_recorded_focus = DB_HANDLE_ERROR;

// The test for DB_HANDLE_ERROR comes first, so the helpers built on this accept an invalid key and
// simply find no attribute.
bool rel_has(DBHandle key, int id) { return key != DB_HANDLE_ERROR && db_value_by_name(key, id) != DB_HANDLE_ERROR; }

// The integer value of id, or fallback when the key lacks it.
int rel_int(DBHandle key, int id, int fallback) {
  // A missing attribute and a failed read give the same fallback, so a caller that must tell them
  // apart has to ask rel_has first. Handles are stored as integers too and are read with
  // DB_HANDLE_ERROR as the fallback.
  if (!rel_has(key, id)) return fallback;
  int value = fallback;
  return _ui_attr_retrieve(key, id, &value) < 0 ? fallback : value;
}

// The text value of id, or null.
const char* rel_text(DBHandle key, int id) {
  if (!rel_has(key, id)) return nullptr;
  const char* text = nullptr;
  return _ui_attr_retrieve(key, id, static_cast<void*>(&text)) < 0 ? nullptr : text;
}

// Reads the stored value itself, because the sub component bit sits in it next to the class. A key
// without a class, or whose value cannot be read, is not a sub component.
bool rel_is_sub_component(DBHandle key) {
  const DBHandle value =
      key != DB_HANDLE_ERROR ? db_value_by_name(key, UI_class_id_Attr) : DB_HANDLE_ERROR;
  int raw = 0;
  if (value == DB_HANDLE_ERROR || db_retrieve_value(value, &raw) == nullptr) return false;
  // A low byte of 0xFF is ruled out first, so such a value does not pass as a sub component even
  // if the bit is set in it.
  return (raw & 0xFF) != 0xFF && (raw & UI_SUB_COMPONENT_BIT) != 0;
}

}  // namespace

DBHandle _ui_krn_get_db_parent(DBHandle key) { return key == DB_HANDLE_ERROR ? key : _ui_mgr_get_parent(key); }

// The parent attribute has priority over the place in the database, except for a key that is its
// own database parent, which stays the top. If the attribute exists but cannot be read, the result
// is DB_HANDLE_ERROR and not the database parent.
DBHandle _ui_krn_get_parent(DBHandle component) {
  const DBHandle parent = _ui_krn_get_db_parent(component);
  if (parent != component && rel_has(component, UI_parent_Attr)) {
    return static_cast<DBHandle>(
        rel_int(component, UI_parent_Attr, static_cast<int>(DB_HANDLE_ERROR)));
  }
  return parent;
}

// Climbs to the first key that is not a sub component; a plain component is its own owner. The
// climb uses database parents, so a parent attribute does not lead it elsewhere.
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

// A virtual device has no window of its own and gives the device in its parent attribute. Only one
// step is taken, so the result is not tested for being virtual again.
DBHandle _ui_krn_get_real_device(DBHandle component) {
  const DBHandle device = _ui_krn_get_device(component);
  if (device == DB_HANDLE_ERROR || rel_int(device, UI_virtual_Attr, 0) == 0) return device;
  return static_cast<DBHandle>(rel_int(device, UI_parent_Attr, static_cast<int>(DB_HANDLE_ERROR)));
}

// Follows the attribute from key to key until one names itself. Example: an item that names pane
// P, where P names P, gives P. A missing attribute or a 0 on the way means there is no popup.
DBHandle _ui_krn_get_popup_ancestor(DBHandle component) {
  DBHandle key = component;
  // A chain longer than the handle table would be a loop.
  for (int steps = 0; key != DB_HANDLE_ERROR && steps < (1 << 20); ++steps) {
    if (!rel_has(key, UI_popup_ancestor_Attr)) return DB_HANDLE_ERROR;
    const auto next = static_cast<DBHandle>(rel_int(key, UI_popup_ancestor_Attr, 0));
    if (next == 0) return DB_HANDLE_ERROR;
    if (next == key) return key;
    key = next;
  }
  return DB_HANDLE_ERROR;
}

// The result is the root for a focus walk: the popup that holds the component, or else its device.
// For a component on a virtual device the climb also ends where the parent belongs to another
// device.
DBHandle _ui_krn_get_top_component(DBHandle component) {
  const DBHandle device = _ui_krn_get_device(component);
  const bool virtual_device = device != DB_HANDLE_ERROR && rel_int(device, UI_virtual_Attr, 0) != 0;
  DBHandle remembered = DB_HANDLE_ERROR;
  DBHandle x = component;
  while (x != DB_HANDLE_ERROR && x != device && _ui_krn_get_popup_ancestor(x) == DB_HANDLE_ERROR &&
         !(virtual_device && _ui_krn_get_device(x) != device)) {
    // Keeps the last component still on the virtual device, because x itself is already outside
    // when the loop notices the change.
    if (virtual_device) remembered = x;
    const DBHandle parent = _ui_krn_get_parent(x);
    // A top that is its own parent is turned into DB_HANDLE_ERROR, which ends the loop and makes
    // the device the answer.
    x = parent == x ? DB_HANDLE_ERROR : parent;
  }
  if (x == DB_HANDLE_ERROR) return device;
  if (virtual_device && x != device && _ui_krn_get_device(x) != device) {
    return remembered != DB_HANDLE_ERROR ? remembered : _ui_krn_get_real_device(x);
  }
  const DBHandle popup = _ui_krn_get_popup_ancestor(x);
  return popup != DB_HANDLE_ERROR ? popup : device;
}

// Both chains climb one step per round and share one set, so the first key seen twice is the
// ancestor. Example: with a under c, c under d and b under d, the first round stores a and b, the
// second c and d, and the third finds d again from a's side. Equal arguments meet at once.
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

// The second character is read only after the first has matched, so an empty name is no problem.
// _ui_krn_is_available treats a component with such a name as deleted.
int _ui_krn_is_internal_name(DBHandle key) {
  const char* name = _ui_krn_component_name(key);
  return name != nullptr && name[0] == '_' && name[1] == '%' ? 1 : 0;
}

// A key whose class cannot be found also gives 1 here, since only a menu pane gives 0.
int _ui_krn_is_not_menu_pane(DBHandle key) {
  return _ui_krn_get_class_id(key) == UI_MenuPane_Class ? 0 : 1;
}
int _ui_krn_is_not_sub_component(DBHandle key) { return rel_is_sub_component(key) ? 0 : 1; }
int _ui_krn_is_plain_component(DBHandle key) {
  return _ui_krn_is_not_sub_component(key) != 0 && _ui_krn_is_not_menu_pane(key) != 0 ? 1 : 0;
}

// The device stores the focus as a name, which is looked up on the same device; an empty name
// means no focus.
DBHandle _ui_krn_get_focus(DBHandle component) {
  const DBHandle device = _ui_krn_get_device(component);
  const char* name = rel_text(device, UI_focus_Attr);
  if (name == nullptr || *name == 0) return DB_HANDLE_ERROR;
  return _ui_krn_find_in_device(device, name);
}

int _ui_krn_set_focus(DBHandle component) {
  static const char* const fn = "_ui_krn_set_focus";
  // Recorded before any check, so DB_HANDLE_ERROR clears the record and a later failure does not
  // undo it.
  g_recorded_focus = component;
  if (component == DB_HANDLE_ERROR) return 0;
  ui_instance_methods* methods = _ui_krn_get_methods(component);
  if (methods == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, kRelNoMethods, fn, _ui_msg_component_path(component));
    return -1;
  }
  // A class without the method has nothing to do for the focus, which counts as success.
  if (methods->set_focus == nullptr) return 0;
  if (methods->set_focus(component) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to set focus onto component: %s", fn,
                  _ui_msg_component_path(component));
    return -1;
  }
  return 0;
}

DBHandle _ui_krn_recorded_focus() { return g_recorded_focus; }

int _ui_krn_focus_follows_pointer(DBHandle component) {
  return rel_int(component, UI_focus_follows_pointer_Attr, 0);
}

// The attribute counts for the drawing classes anywhere and for other classes only outside a
// popup. Any other component inside a popup accepts the keyboard whatever its attribute says. A
// missing attribute means yes.
int _ui_krn_accepts_keyboard_input(DBHandle component) {
  const int class_id = _ui_krn_get_class_id(component);
  const bool drawing = class_id == UI_DrawingArea_Class || class_id == UI_NakedWindow_Class ||
                       class_id == UI_ZGLWindow_Class;
  if (drawing || _ui_krn_get_popup_ancestor(component) == DB_HANDLE_ERROR) {
    return rel_int(component, UI_keyboard_input_Attr, 1);
  }
  return 1;
}

// The result tells whether the click is accepted, and activate whether it may also activate the
// window. The output is set to 1 before anything else, so it is defined on each way out.
int _ui_krn_accepts_first_click(DBHandle component, int* activate) {
  if (activate != nullptr) *activate = 1;
  // Without a system function, or when insensitive, only a device itself accepts the click.
  if (!rel_has(component, UI_system_function_Attr) ||
      rel_int(component, UI_sensitive_Attr, 1) == 0) {
    return component != DB_HANDLE_ERROR && _ui_krn_get_device(component) == component ? 1 : 0;
  }
  // Two flag bits are cleared before the function number is compared. Example: 0x29 becomes 9,
  // which is in range, so the click is accepted and activate is set to 0; 0x28 becomes 8 and is
  // refused.
  const int v = rel_int(component, UI_system_function_Attr, 0) & ~0x60;
  if (v == 8 || v < 1 || v > 12) return 0;
  if (v == 4 || v == 5 || v == 9 || v == 10) {
    if (activate != nullptr) *activate = 0;
  }
  return 1;
}

// The event is refused both when the methods are missing, which is reported, and when the class
// has no such method, which is not.
int _ui_krn_allow_event(DBHandle component, const void* event) {
  ui_instance_methods* methods = _ui_krn_get_methods(component);
  if (methods == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, kRelNoMethods, "_ui_krn_allow_event", _ui_msg_component_path(component));
    return 0;
  }
  return methods->allow_event != nullptr ? methods->allow_event(component, event) : 0;
}

// An insensitive component is passed over and its parent is asked. A sensitive one without the
// attribute ends the search with the arrow, while one whose cursor name is empty lets it go on.
// The result may be a string literal, so the caller must not free or change it.
const char* _ui_krn_get_cursor(DBHandle component) {
  DBHandle x = component;
  while (x != DB_HANDLE_ERROR) {
    if (rel_int(x, UI_sensitive_Attr, 1) != 0) {
      if (!rel_has(x, UI_cursor_Attr)) break;
      const char* name = rel_text(x, UI_cursor_Attr);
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
  // The result and the handle come from the class as they are; on the earlier error returns
  // nursery is left untouched.
  return methods->get_nursery(component, child, nursery);
}

// A component is left out when it is invisible or has no position, or when it is a sub component
// whose owner has no component flags. A device is exempt from the position test. DB_HANDLE_ERROR
// counts as left out.
int _ui_krn_is_out_of_focus_order(DBHandle component) {
  if (component == DB_HANDLE_ERROR) return 1;
  if (rel_is_sub_component(component) &&
      !rel_has(_ui_krn_get_owner(component), UI_component_flags_Attr))
    return 1;
  if (rel_int(component, UI_visible_Attr, 1) == 0) return 1;
  if (_ui_krn_get_device(component) != component &&
      (rel_int(component, UI_x_Attr, 0) == kNeverPlaced ||
       rel_int(component, UI_y_Attr, 0) == kNeverPlaced)) {
    return 1;
  }
  return 0;
}

// The answer is 1, 0 or -1 for an error, so it should be compared and not used as a plain truth
// value.
int _ui_krn_is_managed(DBHandle component) {
  static const char* const fn = "_ui_krn_is_managed";
  if (component == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - component is DB_HANDLE_ERROR", fn);
    return -1;
  }
  if (rel_has(component, UI_managed_Attr)) return rel_int(component, UI_managed_Attr, 0);
  int width = 0;
  if (!rel_has(component, UI_init_width_Attr) ||
      _ui_attr_retrieve(component, UI_init_width_Attr, &width) < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire UI_init_width_Attr of comp: %s", fn,
                  _ui_msg_component_path(component));
    return -1;
  }
  // Without the managed attribute the initial width decides: 0 or more counts as managed, a
  // negative width such as -1 does not.
  return width >= 0 ? 1 : 0;
}

// Has the same three answers as _ui_krn_is_managed. Without the resized attribute, a component
// counts as resized once its x has left the never placed value.
int _ui_krn_is_resized(DBHandle component) {
  static const char* const fn = "_ui_krn_is_resized";
  if (component == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - component is DB_HANDLE_ERROR", fn);
    return -1;
  }
  if (rel_has(component, UI_resized_Attr)) return rel_int(component, UI_resized_Attr, 0);
  int x = 0;
  if (!rel_has(component, UI_x_Attr) || _ui_attr_retrieve(component, UI_x_Attr, &x) < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire UI_x_Attr of comp: %s", fn,
                  _ui_msg_component_path(component));
    return -1;
  }
  return x != kNeverPlaced ? 1 : 0;
}

// ---- Place and state questions -----------------------------------------------------

namespace {

// The comparison comes first, so db_key_is_valid is asked only about a real handle. Handles read
// from attributes need this check, as the key they name may be gone.
bool rel_valid(DBHandle key) { return key != DB_HANDLE_ERROR && db_key_is_valid(key) != 0; }

// Classes that take the keyboard focus (a Tab depends on its pages).
bool rel_focus_class(int class_id) {
  switch (class_id) {
    case UI_BrowserWindow_Class:
    case UI_CascadeButton_Class:
    case UI_CheckButton_Class:
    case UI_DrawingArea_Class:
    case UI_HTMLWindow_Class:
    case UI_InputPanel_Class:
    case UI_List_Class:
    case UI_NakedWindow_Class:
    case UI_OptionMenu_Class:
    case UI_ZGLWindow_Class:
    case UI_PushButton_Class:
    case UI_RadioGroup_Class:
    case UI_ScrollBar_Class:
    case UI_Slider_Class:
    case UI_SpinBox_Class:
    case UI_StdButton_Class:
    case UI_Table_Class:
    case UI_TextArea_Class:
    case UI_Tree_Class: return true;
    default: return false;
  }
}

// A missing attribute counts as 0, which lets callers tell no list from a list of one.
int rel_count(DBHandle key, int id) { return rel_has(key, id) ? _ui_attr_count(key, id) : 0; }

// A cascade counts as sensitive while it can still open its menu.
bool rel_cascade_activatable(DBHandle cascade, bool sensitive) {
  const bool activate = rel_int(cascade, UI_allow_activate_Attr, 0) != 0;
  const auto menu = static_cast<DBHandle>(
      rel_int(cascade, UI_child_menu_id_Attr, static_cast<int>(DB_HANDLE_ERROR)));
  const bool live_menu = rel_has(cascade, UI_child_menu_id_Attr) && rel_valid(menu);
  // A sensitive cascade needs one of the two, its own activation or a live menu. An insensitive
  // one needs both and the cascade_sensitive attribute at 1 as well.
  if (sensitive) return activate || live_menu;
  return activate && live_menu && rel_int(cascade, UI_cascade_sensitive_Attr, 0) == 1;
}

// Whether the walk from component to its dialog lets the focus through.
int rel_focus_path_open(DBHandle component) {
  DBHandle child = component;
  for (;;) {
    const DBHandle parent = _ui_krn_get_db_parent(child);
    // Running out of parents before a dialog is met closes the path.
    if (parent == DB_HANDLE_ERROR || parent == child) return 0;
    const int id = _ui_krn_get_class_id(parent);
    if (id < 0) return 0;
    if (id == UI_Dialog_Class) return 1;
    if (id == UI_Desktop_Class) return 0;
    if (id == UI_MenuPane_Class) {
      // When the pane is the popup that holds the child, the answer is settled here and the walk
      // does not go on to the dialog. The pane must be managed, and it must either handle gallery
      // events or hold the child as a layout.
      if (_ui_krn_get_popup_ancestor(child) == parent) {
        return _ui_krn_is_managed(parent) == 1 &&
                       (rel_int(parent, UI_gallery_event_handling_Attr, 0) != 0 ||
                        _ui_krn_get_class_id(child) == UI_Layout_Class)
                   ? 1
                   : 0;
      }
    } else if (id == UI_ScrolledLayout_Class) {
      // A negative instance position of the child closes the path, even when the scrolled layout
      // itself is visible.
      if (rel_int(parent, UI_visible_Attr, 1) == 0 || rel_int(child, UI_instance_pos_Attr, 0) < 0)
        return 0;
    } else if (id == UI_ToolBar_Class) {
      if (rel_int(parent, UI_visible_Attr, 1) == 0) return 0;
      const char* shown = rel_text(parent, UI_item_visible_Attr);
      const DBHandle item =
          shown != nullptr && *shown != 0 ? db_subkey_by_name(parent, shown) : DB_HANDLE_ERROR;
      // If the tool bar names one visible item, only the path through that item is open. A name
      // that matches no subkey sets no limit.
      if (item != DB_HANDLE_ERROR && item != child) return 0;
    } else if (rel_int(parent, UI_visible_Attr, 1) == 0) {
      return 0;
    }
    child = parent;
  }
}

// The parent that decides whether a component sits in a menu or a tool bar place.
int rel_place_parent(DBHandle component, const char* fn, DBHandle* parent_out, int* class_out) {
  // Uses the parent that the attribute may override, not the database parent. The outputs are
  // written only on success, so callers set their defaults beforehand.
  const DBHandle parent = _ui_krn_get_parent(component);
  if (parent == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get parent of component: %s", fn,
                  _ui_msg_component_path(component));
    return -1;
  }
  const int id = _ui_krn_get_class_id(parent);
  if (id < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get class of parent: %s", fn,
                  _ui_msg_component_path(parent));
    return -1;
  }
  *parent_out = parent;
  *class_out = id;
  return 0;
}

}  // namespace

// Gives 1, 0 or -1 for an error. The menu output is cleared first and holds a pane only when the
// answer is 1.
int _ui_krn_in_menu(DBHandle component, DBHandle* menu) {
  if (menu != nullptr) *menu = DB_HANDLE_ERROR;
  DBHandle parent = DB_HANDLE_ERROR;
  int id = -1;
  if (rel_place_parent(component, "_ui_krn_in_menu", &parent, &id) != 0) return -1;
  if (id == UI_MenuPane_Class) {
    if (menu != nullptr) *menu = parent;
    return 1;
  }
  // A fly-out button in a menu carries its own items into that menu.
  if (id == UI_FlyOutButton_Class && parent != component) {
    DBHandle found = DB_HANDLE_ERROR;
    if (_ui_krn_in_menu(parent, &found) == 0) return 0;
    // An error further up left found unset, and so it is passed on as -1 here.
    if (found == DB_HANDLE_ERROR) return -1;
    if (menu != nullptr) *menu = found;
    return 1;
  }
  return 0;
}

// The answer is 1 when the parent is a dialog, a layout or a scrolled layout. The parent is handed
// out with the answer 0 too, and stays DB_HANDLE_ERROR only after an error.
int _ui_krn_in_toolbar(DBHandle component, DBHandle* parent) {
  if (parent != nullptr) *parent = DB_HANDLE_ERROR;
  DBHandle found = DB_HANDLE_ERROR;
  int id = -1;
  if (rel_place_parent(component, "_ui_krn_in_toolbar", &found, &id) != 0) return -1;
  if (parent != nullptr) *parent = found;
  return id == UI_Dialog_Class || id == UI_Layout_Class || id == UI_ScrolledLayout_Class ? 1 : 0;
}

int _ui_krn_in_popup(DBHandle component) {
  return _ui_krn_get_popup_ancestor(component) != DB_HANDLE_ERROR ? 1 : 0;
}

// The tests on the component come first, and the walk up to its dialog runs only if they pass.
int _ui_krn_is_focusable(DBHandle component) {
  if (!rel_valid(component)) return 0;
  const int id = _ui_krn_get_class_id(component);
  if (id == UI_Tab_Class) {
    // A tab takes the focus only if it is decorated and has at least two pages to switch between.
    // Exactly one selectable name rules it out; a missing list counts as 0 and does not.
    if (rel_int(component, UI_decorated_Attr, 1) == 0 || rel_count(component, UI_names_Attr) < 2 ||
        rel_count(component, UI_selectable_names_Attr) == 1) {
      return 0;
    }
  } else if (!rel_focus_class(id)) {
    return 0;
  }
  // Without the attribute a component counts as sensitive, and a cascade then skips the test of
  // its menu as well.
  if (rel_has(component, UI_sensitive_Attr)) {
    const bool sensitive = rel_int(component, UI_sensitive_Attr, 0) != 0;
    if (id == UI_CascadeButton_Class) {
      if (!rel_cascade_activatable(component, sensitive)) return 0;
    } else if (!sensitive) {
      return 0;
    }
  }
  if (rel_int(component, UI_visible_Attr, 1) == 0 || _ui_krn_accepts_keyboard_input(component) == 0)
    return 0;
  return rel_focus_path_open(component);
}

// The component's own state is tested first, then each ancestor up to a dialog, menu pane or
// desktop. Every refusal leaves an info message with its reason. The flag covers only the
// component's own visibility; hidden ancestors count in either case.
int _ui_krn_is_available(DBHandle component, int check_visibility) {
  static const char* const fn = "_ui_krn_is_available";
  const int id = _ui_krn_get_class_id(component);
  const char* path = _ui_msg_component_path(component);
  // An insensitive cascade button still passes if it may be activated and its cascade_sensitive
  // attribute is 1.
  if (rel_has(component, UI_sensitive_Attr) && rel_int(component, UI_sensitive_Attr, 1) == 0 &&
      !(id == UI_CascadeButton_Class && rel_int(component, UI_allow_activate_Attr, 0) != 0 &&
        rel_int(component, UI_cascade_sensitive_Attr, 0) == 1)) {
    _ui_msg_info(UI_MSG_INTERNAL, "%s - component <%s> is insensitive", fn, path);
    return 0;
  }
  bool candidate = true;
  if (check_visibility != 0 && id != UI_MenuPane_Class && rel_has(component, UI_visible_Attr) &&
      rel_int(component, UI_visible_Attr, 1) == 0) {
    _ui_msg_info(UI_MSG_INTERNAL, "%s - component <%s> is invisible", fn, path);
    // The dialog's default button answers Enter even while hidden.
    const DBHandle device = _ui_krn_get_device(component);
    const char* name = rel_text(device, UI_default_button_Attr);
    // When this is false the walk over the ancestors is skipped, and only the always available
    // attribute further down can still give a yes.
    candidate = id == UI_PushButton_Class && name != nullptr && *name != 0 &&
                _ui_krn_find_in_device(device, name) == component;
  }
  if (_ui_krn_is_internal_name(component) != 0) {
    _ui_msg_info(UI_MSG_INTERNAL, "%s - component <%s> is DELETED", fn, path);
    return 0;
  }
  // Remembers how far the walk came, so that the closing message can name the ancestor that
  // blocked it.
  DBHandle stop = component;
  if (candidate) {
    DBHandle child = component;
    for (;;) {
      const DBHandle parent = _ui_krn_get_db_parent(child);
      if (parent == DB_HANDLE_ERROR || parent == child) return 1;
      const int pid = _ui_krn_get_class_id(parent);
      stop = parent;
      if (pid < 0) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get type of component: %s", fn,
                      _ui_msg_component_path(parent));
        break;
      }
      // A menu pane ends the walk with a yes; whether the pane is open at the moment is not asked.
      if (pid == UI_Desktop_Class || pid == UI_MenuPane_Class) return 1;
      if (pid == UI_Dialog_Class) {
        // A virtual dialog shows in the dialog that lends it a window.
        const DBHandle dialog =
            rel_int(parent, UI_virtual_Attr, 0) != 0
                ? static_cast<DBHandle>(
                      rel_int(parent, UI_parent_Attr, static_cast<int>(DB_HANDLE_ERROR)))
                : parent;
        stop = dialog;
        const int managed = _ui_krn_is_managed(dialog);
        // Only 0 means not managed. An error of -1 is passed on to the caller as it is.
        if (managed != 0) return managed;
        break;
      }
      if (pid == UI_Layout_Class) {
        // An invisible layout blocks the component only if it is not part of a scrolled layout.
        if (rel_int(parent, UI_visible_Attr, 1) == 0 &&
            _ui_krn_scrolled_layout_parent(parent) == DB_HANDLE_ERROR)
          break;
      } else if (rel_has(parent, UI_visible_Attr) && rel_int(parent, UI_visible_Attr, 1) != 1) {
        break;
      }
      child = parent;
    }
  }
  // Reached after a hidden component or ancestor. An insensitive or deleted button has already
  // been refused above, so the attribute does not override those.
  if (id == UI_PushButton_Class && rel_int(component, UI_always_available_Attr, 0) != 0) {
    return rel_int(component, UI_always_available_Attr, 0);
  }
  _ui_msg_info(UI_MSG_INTERNAL, "%s - component <%s> is in an invisible ancestor", fn,
               _ui_msg_component_path(stop));
  return 0;
}

int _ui_krn_is_accessible(DBHandle component) { return _ui_krn_is_available(component, 0); }

// ---- Focus order -------------------------------------------------------------------

namespace {

// Next and prev are relative to the start of the walk, while first and last ignore it.
enum class FocusPick { kNext, kFirst, kPrev, kLast };

// One running walk; the walks run on the toolkit thread and never nest.
struct FocusWalk {
  DBHandle start;
  DBHandle device;
  bool group;  // components of other devices rather than focusable ones of this one
  FocusPick pick;
  bool past_start;  // the walk has met the start (or starts at a device)
  DBHandle result;
};

// The start is let through even if it is out of the focus order, because next and prev need to
// meet it to find their place.
int focus_walk_filter(DBHandle key, void* data) {
  const auto* walk = static_cast<const FocusWalk*>(data);
  return key != walk->start && _ui_krn_is_out_of_focus_order(key) != 0 ? 1 : 0;
}

int focus_walk_visit(DBHandle key, void* data) {
  auto* walk = static_cast<FocusWalk*>(data);
  if (key == walk->start && (walk->pick == FocusPick::kNext || walk->pick == FocusPick::kPrev)) {
    // The result holds the last match before the start, so the walk can end here. If the walk
    // began at a device, past_start is already set and prev runs to the end, which gives the last
    // match.
    if (walk->pick == FocusPick::kPrev && !walk->past_start) return 0;
    walk->past_start = true;
    return 1;
  }
  // In a group walk the device alone decides, and whether the component can take the focus is not
  // asked.
  const bool wanted =
      walk->group ? _ui_krn_get_device(key) != walk->device
                  : _ui_krn_get_device(key) == walk->device && _ui_krn_is_focusable(key) != 0;
  if (!wanted) return 1;
  switch (walk->pick) {
    case FocusPick::kFirst: walk->result = key; return 0;
    case FocusPick::kNext:
      if (!walk->past_start) return 1;
      walk->result = key;
      return 0;
    case FocusPick::kPrev:
    // Each match replaces the one before, so the last one met remains when the walk ends.
    case FocusPick::kLast: walk->result = key; return 1;
  }
  return 1;
}

// There is no wrap around: next from the last component, or prev from the first, gives
// DB_HANDLE_ERROR, as does a failed walk.
DBHandle focus_walk(DBHandle component, DBHandle tree, bool group, FocusPick pick) {
  if (component == DB_HANDLE_ERROR || tree == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  const DBHandle device = _ui_krn_get_device(component);
  // Starting at the device sets past_start at once, so next gives the first match in the tree
  // without having to meet the start.
  FocusWalk walk{component, device, group, pick, device == component, DB_HANDLE_ERROR};
  DBHandle found = DB_HANDLE_ERROR;
  if (_ui_mgr_descend_database(tree, &found, focus_walk_filter, focus_walk_visit, &walk) != 0) {
    return DB_HANDLE_ERROR;
  }
  return walk.result;
}

bool focus_old_handling() { return _ui_krn_old_focus_handling() != 0; }

// The device named by the RevertDialogFocus of component's device.
DBHandle focus_revert_dialog_of(DBHandle component) {
  const char* name = rel_text(_ui_krn_get_device(component), UI_revert_dialog_focus_Attr);
  if (name == nullptr || *name == 0) return DB_HANDLE_ERROR;
  return uires_mgr_find_component(name, name);
}

// The RevertFocus component of the revert dialog, or of component's own device.
DBHandle focus_revert_lookup(DBHandle component) {
  const DBHandle dialog = focus_revert_dialog_of(component);
  return _ui_krn_get_revert_focus(dialog != DB_HANDLE_ERROR ? dialog : component);
}

// Under the old handling a RevertFocus component takes priority and no walk is made. Otherwise the
// tree below the component's top component is searched.
DBHandle focus_walk_with_revert(DBHandle component, FocusPick pick) {
  DBHandle start = component;
  if (focus_old_handling()) {
    const DBHandle dialog = focus_revert_dialog_of(component);
    if (dialog != DB_HANDLE_ERROR) start = dialog;
    const DBHandle revert = _ui_krn_get_revert_focus(start);
    if (revert != DB_HANDLE_ERROR) return revert;
  }
  return focus_walk(start, _ui_krn_get_top_component(component), false, pick);
}

}  // namespace

DBHandle _ui_krn_get_next_focus(DBHandle component) {
  return focus_walk_with_revert(component, FocusPick::kNext);
}
DBHandle _ui_krn_get_prev_focus(DBHandle component) {
  return focus_walk_with_revert(component, FocusPick::kPrev);
}
DBHandle _ui_krn_get_first_focus(DBHandle component) {
  return focus_walk_with_revert(component, FocusPick::kFirst);
}
// Goes straight to the walk and does not look at RevertFocus, unlike the other three.
DBHandle _ui_krn_get_last_focus(DBHandle component) {
  return focus_walk(component, _ui_krn_get_top_component(component), false, FocusPick::kLast);
}

DBHandle _ui_krn_focus_fallback(DBHandle component) {
  const DBHandle top = _ui_krn_get_top_component(component);
  if (top == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  const DBHandle first = _ui_krn_get_first_focus(top);
  // The component itself is no fallback for its own loss of focus, so that case gives
  // DB_HANDLE_ERROR.
  return first != component ? first : DB_HANDLE_ERROR;
}

// The group walks cover the tree of the real device, because components of other devices, such as
// virtual ones, can lie there. A match is the first component met whose device differs from the
// start's.
DBHandle _ui_krn_get_next_focus_group(DBHandle component) {
  return focus_walk(component, _ui_krn_get_real_device(component), true, FocusPick::kNext);
}
DBHandle _ui_krn_get_prev_focus_group(DBHandle component) {
  return focus_walk(component, _ui_krn_get_real_device(component), true, FocusPick::kPrev);
}
DBHandle _ui_krn_get_first_focus_group(DBHandle component) {
  return focus_walk(component, _ui_krn_get_real_device(component), true, FocusPick::kFirst);
}
DBHandle _ui_krn_get_last_focus_group(DBHandle component) {
  return focus_walk(component, _ui_krn_get_real_device(component), true, FocusPick::kLast);
}

DBHandle _ui_krn_get_initial_focus(DBHandle component) {
  const DBHandle device = _ui_krn_get_device(component);
  if (device == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  // The visitor is passed as a plain function pointer and cannot capture, so the device reaches it
  // through this struct.
  struct First {
    DBHandle device;
  } first{device};
  DBHandle found = DB_HANDLE_ERROR;
  const auto visit = [](DBHandle key, void* data) {
    const auto* f = static_cast<First*>(data);
    // A 0 ends the walk at the first standard button and leaves its handle in found. No filter is
    // given, so hidden buttons are not passed over.
    return key != f->device && _ui_krn_get_class_id(key) == UI_StdButton_Class ? 0 : 1;
  };
  if (_ui_mgr_descend_database(device, &found, nullptr, visit, &first) != 0) return DB_HANDLE_ERROR;
  return found;
}

DBHandle _ui_krn_get_revert_focus(DBHandle component) {
  const DBHandle device = _ui_krn_get_device(component);
  const char* name = rel_text(device, UI_revert_focus_Attr);
  if (name == nullptr || *name == 0) return DB_HANDLE_ERROR;
  return _ui_krn_find_in_device(device, name);
}

DBHandle _ui_krn_get_revert_dialog(DBHandle component) { return focus_revert_dialog_of(component); }

// The variable counts only if it is not empty. It is read anew at each call, so the answer is not
// cached.
int _ui_krn_old_focus_handling() {
  const char* value = _ui_getenv_hidden("UI_OLD_FOCUS");
  return value != nullptr && *value != 0 ? 1 : 0;
}

// The counterpart of focus_walk_with_revert: under the old handling the walks apply the revert
// component themselves, so this gives nothing; otherwise the caller gets it from here.
DBHandle _ui_krn_get_revert_target(DBHandle component) {
  return focus_old_handling() ? DB_HANDLE_ERROR : focus_revert_lookup(component);
}

// ---- Mouse wheel -------------------------------------------------------------------

namespace {

constexpr int kWheelDockedParent = UI_dialog_docked_parent_Attr;

// Whether a component may take the wheel: its AllowMouseWheel passes, it is
// sensitive (an activatable cascade counts) and its dialog takes input.
bool wheel_qualifies(DBHandle component, bool focus_only_too) {
  if (!rel_has(component, UI_allow_mouse_wheel_Attr)) return false;
  const int allow = rel_int(component, UI_allow_mouse_wheel_Attr, 0);
  // The climb needs a value of exactly 1, while the deferred component passes with any value but
  // 0. A value of 2, for example, takes the wheel only in the second case.
  if (focus_only_too ? allow == 0 : allow != 1) return false;
  const bool sensitive = !rel_has(component, UI_sensitive_Attr) ||
                         rel_int(component, UI_sensitive_Attr, 0) != 0 ||
                         (rel_int(component, UI_cascade_sensitive_Attr, 0) == 1 &&
                          rel_int(component, UI_allow_activate_Attr, 0) != 0);
  return sensitive && _ui_comp_accepts_input(component) != 0;
}

// Tries the component and its ancestors first, and asks for the deferred component only when none
// of them qualifies.
DBHandle wheel_target(DBHandle component) {
  DBHandle x = component;
  while (x != DB_HANDLE_ERROR) {
    if (wheel_qualifies(x, false)) return x;
    DBHandle next = DB_HANDLE_ERROR;
    // A docked dialog passes the wheel to the dialog it is docked in.
    if (_ui_krn_get_class_id(x) == UI_Dialog_Class && rel_has(x, kWheelDockedParent)) {
      next =
          static_cast<DBHandle>(rel_int(x, kWheelDockedParent, static_cast<int>(DB_HANDLE_ERROR)));
      // A docked parent that is 0 or no longer valid is ignored, and the climb goes on with the
      // database parent.
      if (next == 0 || !rel_valid(next)) next = DB_HANDLE_ERROR;
    }
    if (next == DB_HANDLE_ERROR) {
      next = _ui_krn_get_db_parent(x);
      if (next == x) break;
    }
    x = next;
  }
  // The component whose focus change waits may take it, or its owner.
  const DBHandle deferred = _ui_focus_take_deferred();
  if (deferred == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  if (wheel_qualifies(deferred, true)) return deferred;
  const DBHandle owner = _ui_krn_get_owner(deferred);
  return owner != deferred && wheel_qualifies(owner, true) ? owner : DB_HANDLE_ERROR;
}

}  // namespace

// The target tells the caller who got the wheel: the component itself for an event that is
// ignored, DB_HANDLE_ERROR when nobody takes it, or else the component found.
int _ui_krn_mousewheel(DBHandle component, int x, int y, int code, int amount, DBHandle* target) {
  // Only bits 16 to 23 of the code are tested. Example: 0x20000 gives 2 and goes on, 0xFFFF gives
  // 0 and is ignored.
  if (((code >> 16) & 0xFF) == 0 || amount < 1) {
    if (target != nullptr) *target = component;
    return 0;
  }
  const DBHandle found = wheel_target(component);
  if (target != nullptr) *target = found;
  if (found == DB_HANDLE_ERROR) return 0;
  ui_instance_methods* methods = _ui_krn_get_methods(found);
  if (methods == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, kRelNoMethods, "_ui_krn_mousewheel",
                  _ui_msg_component_path(found));
    return 0;
  }
  // A class without the method gives 1, unlike the 0 for an event that found no taker.
  return methods->mousewheel != nullptr ? methods->mousewheel(found, x, y, code, amount) : 1;
}

// ---- Small component questions -----------------------------------------------------

namespace {

constexpr int kAskCommandIds[] = {UI_activate_command_id_Attr, UI_select_command_id_Attr,
                                  UI_update_command_id_Attr,   UI_ext_activate_command_id_Attr,
                                  UI_arm_command_id_Attr,      UI_disarm_command_id_Attr};

// The category of the component's class, -1 after a message without a class.
int ask_category(DBHandle component, const char* fn) {
  const int id = _ui_krn_get_class_id(component);
  if (id < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get class id for component: %s", fn,
                  _ui_msg_component_path(component));
    return -1;
  }
  return _ui_krn_class_category(id);
}

// An error stays -1 and is not folded into 0, so callers must compare with 1; a plain truth test
// would take the error for a yes.
int ask_category_is(DBHandle component, int category, const char* fn) {
  const int got = ask_category(component, fn);
  return got == -1 ? -1 : (got == category ? 1 : 0);
}

// A setting that the device lacks reads as 0, while a component without a device gives -1.
int ask_device_setting(DBHandle component, int id) {
  const DBHandle device = _ui_krn_get_device(component);
  return device == DB_HANDLE_ERROR ? -1 : rel_int(device, id, 0);
}

}  // namespace

// A class without the method has nothing to react to and gives 0. Otherwise the method's own
// result is returned, and a message is added only for -1.
int _ui_krn_modify_notify(DBHandle component, int attribute) {
  static const char* const fn = "_ui_krn_modify_notify";
  ui_instance_methods* methods = _ui_krn_get_methods(component);
  if (methods == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, kRelNoMethods, fn, _ui_msg_component_path(component));
    return -1;
  }
  if (methods->modify_notify == nullptr) return 0;
  const int result = methods->modify_notify(component, attribute);
  if (result == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to notify of modify: %s, for component: %s", fn,
                  _ui_krn_attr_name(component, attribute), _ui_msg_component_path(component));
  }
  return result;
}

int _ui_krn_is_realized(DBHandle component) {
  void* parts = nullptr;  // the class's private parts, a word
  if (!rel_has(component, UI_class_parts_Attr) ||
      _ui_attr_retrieve(component, UI_class_parts_Attr, static_cast<void*>(&parts)) < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire UI_class_parts_Attr of device: %s",
                  "_ui_krn_is_realized", _ui_msg_component_path(component));
    return -1;
  }
  // The class parts attribute must exist even before the component is realized; a null value means
  // not realized, and a missing attribute is an error.
  return parts != nullptr ? 1 : 0;
}

int _ui_krn_is_sub_component(DBHandle component) { return rel_is_sub_component(component) ? 1 : 0; }
int _ui_krn_has_component_flags(DBHandle component) {
  return rel_has(component, UI_component_flags_Attr) ? 1 : 0;
}
int _ui_krn_has_attr(DBHandle component, int attribute) {
  return rel_has(component, attribute) ? 1 : 0;
}
int _ui_krn_is_virtual(DBHandle component) {
  return rel_int(component, UI_virtual_Attr, 0) != 0 ? 1 : 0;
}

int _ui_krn_is_container_class(DBHandle component) {
  return ask_category_is(component, 4, "_ui_krn_is_container_class");
}
int _ui_krn_is_private_class(DBHandle component) {
  return ask_category_is(component, 3, "_ui_krn_is_private_class");
}

int _ui_krn_class_exists(const char* name) {
  return name != nullptr && _ui_krn_class_key_by_name(name) != DB_HANDLE_ERROR ? 1 : 0;
}
int _ui_krn_is_dialog_class_name(const char* text) {
  return text != nullptr && std::strcmp(text, "Dialog") == 0 ? 1 : 0;
}

// The attribute alone is not enough, since it may be there with a null value; one command that is
// set gives a yes.
int _ui_krn_has_commands(DBHandle component) {
  for (const int id : kAskCommandIds) {
    if (rel_has(component, id) && _ui_attr_retrieve_ptr(component, id) != nullptr) return 1;
  }
  return 0;
}

int _ui_krn_help_reset(DBHandle component) {
  return ask_device_setting(component, UI_help_reset_Attr);
}
int _ui_krn_help_timer(DBHandle component) {
  return ask_device_setting(component, UI_help_timer_Attr);
}
// The component's own help type has priority, even if it is 0, and the device's is the default.
// The device is checked first, so a component without one gives -1 whatever its own attribute
// says.
int _ui_krn_help_type(DBHandle component) {
  if (_ui_krn_get_device(component) == DB_HANDLE_ERROR) return -1;
  return rel_has(component, UI_help_type_Attr) ? rel_int(component, UI_help_type_Attr, 0)
                                          : ask_device_setting(component, UI_help_type_Attr);
}
