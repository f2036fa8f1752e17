// Key tables: mnemonic and accelerator entries and their searches.
#include "uiresources/key_table.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "coreservices/zelfunc.h"
#include "intl/uclass.h"
#include "intl/utf8.h"
#include "rtlcore/memmgr.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiresources/cmd_components.h"
#include "uiresources/commands.h"
#include "uiresources/mgr_db.h"

namespace {

constexpr int kKtLowBits = ~0xFFFF;
constexpr int kKtEscape = 27;
constexpr const char* kKtNoTable = "%s: Failed to inquire mnemonic table for device '%s'";

const char* kt_name(DBHandle key) {
  const char* name = key != DB_HANDLE_ERROR ? db_key_name(key) : nullptr;
  return name != nullptr ? name : "";
}

bool kt_has(DBHandle key, int id) { return key != DB_HANDLE_ERROR && db_value_by_name(key, id) != DB_HANDLE_ERROR; }

int kt_int(DBHandle key, int id, int fallback) {
  if (!kt_has(key, id)) return fallback;
  int value = fallback;
  return _ui_attr_retrieve(key, id, &value) < 0 ? fallback : value;
}

// A wide text as UTF-8 for messages.
std::string kt_narrow(const char16_t* wide) {
  if (wide == nullptr) return {};
  size_t n = 0;
  while (wide[n] != 0) ++n;
  std::string out(n * 3 + 1, '\0');
  int used = 0;
  btk_wide_to_native(out.data(), static_cast<int>(out.size()), &used, wide, -1);
  out.resize(static_cast<size_t>(used > 0 ? used : 0));
  return out;
}

std::string kt_char_text(int character) {
  const char16_t text[2] = {static_cast<char16_t>(character), 0};
  return kt_narrow(text);
}

// A component may take a key: a live key, not insensitive, not deleted,
// and (when asked) not hidden.
bool kt_available(DBHandle component, bool visible_too) {
  if (component == DB_HANDLE_ERROR || db_key_is_valid(component) == 0) return false;
  if (kt_int(component, UI_sensitive_Attr, 1) == 0 || _ui_krn_is_internal_name(component) != 0)
    return false;
  return !visible_too || kt_int(component, UI_visible_Attr, 1) != 0;
}

bool kt_in_menu(DBHandle component) {
  const int id = _ui_krn_get_class_id(_ui_krn_get_parent(component));
  return id == UI_MenuBar_Class || id == UI_MenuPane_Class;
}

// Appends entry to owner's table (a new pointer array of count + 1).
int kt_append(const char* fn, DBHandle owner, ui_key_entry** entries, int count, const ui_key_entry& value) {
  auto** table = static_cast<ui_key_entry**>(getmem(static_cast<size_t>(count + 1) * sizeof(ui_key_entry*)));
  if (table == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to alloc temp memory for new mnemonic table", fn);
    return -1;
  }
  auto* entry = static_cast<ui_key_entry*>(getmem(sizeof(ui_key_entry)));
  if (entry == nullptr) {
    freemem(table);
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to alloc memory for new mnemonic table entry", fn);
    return -1;
  }
  *entry = value;
  for (int i = 0; i < count; ++i) table[i] = entries[i];
  table[count] = entry;
  const int stored = _ui_attr_modify(owner, UI_mnemonic_table_Attr, table, count + 1);
  freemem(table);
  if (stored != 0) freemem(entry);
  return stored;
}

// Frees entry i of owner's table and removes its element.
void kt_drop(DBHandle owner, ui_key_entry** entries, int i) {
  ui_key_entry* gone = entries[i];
  db_remove_from_value_array(db_value_by_name(owner, UI_mnemonic_table_Attr), i, 1);
  freemem(gone);
}

ui_instance_methods* kt_methods(const char* fn, DBHandle component) {
  ui_instance_methods* methods = _ui_krn_get_methods(component);
  if (methods == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get instance methods from component: %s", fn,
                  _ui_msg_component_path(component));
  }
  return methods;
}

// The mnemonic search's scope: the menu pane itself, its menu, the popup
// root or the device.
DBHandle kt_mnemonic_scope(DBHandle component, bool* menu) {
  *menu = true;
  if (_ui_krn_get_class_id(component) == UI_MenuPane_Class) return component;
  if (kt_in_menu(component)) return _ui_krn_get_parent(component);
  *menu = false;
  const DBHandle popup = _ui_krn_get_popup_ancestor(component);
  return popup != DB_HANDLE_ERROR ? popup : _ui_mgr_get_device(component);
}

// The entry's mnemonic method; counts as found even without one.
ui_key_method kt_mnemonic_of(DBHandle component, DBHandle* out) {
  ui_instance_methods* methods = kt_methods("_find_mnemonic_method_dlg", component);
  if (methods == nullptr) return nullptr;
  if (methods->mnemonic == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: component type for '%s' doesn't support menmonics",
                  "_find_mnemonic_method_dlg", _ui_msg_component_path(component));
    return nullptr;
  }
  *out = component;
  return methods->mnemonic;
}

// The first accelerator entry of key in owner's table, available ones only
// when asked; null when none.
ui_key_entry* kt_first_accelerator(DBHandle owner, int key, bool available_only) {
  ui_key_entry** entries = nullptr;
  const int count = _ui_krn_key_entries(owner, &entries);
  for (int i = 0; i < count; ++i) {
    ui_key_entry* e = entries[i];
    if (e->kind != UI_KEY_ACCELERATOR || e->key != key) continue;
    if (available_only && !kt_available(e->component, true)) continue;
    return e;
  }
  return nullptr;
}

// Input reaches the component: its device takes it, or is held by a
// callback of its own that the component may override.
bool kt_input_allowed(DBHandle component) {
  const int state = _ui_dlg_can_get_user_input(_ui_mgr_get_device(component));
  return state == 0 || (state == 1 && _ui_dlg_modal_override(component) != 0);
}

ui_key_method kt_accelerator_of(DBHandle component, DBHandle* out) {
  ui_instance_methods* methods = kt_methods("find_accelerator_method", component);
  if (methods == nullptr) return nullptr;
  if (methods->accelerator == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: component type for '%s' doesn't support accelerators",
                  "find_accelerator_method", _ui_msg_component_path(component));
    return nullptr;
  }
  *out = component;
  return methods->accelerator;
}

}  // namespace

int _ui_krn_mnemonic_key(int character) {
  return ((btk_u_towupper(character) & 0xFF) | 0x400) << 16;
}

DBHandle _ui_krn_mnemonic_owner(DBHandle component) {
  if (component == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  if (kt_in_menu(component)) return _ui_krn_get_parent(component);
  const DBHandle popup = _ui_krn_get_popup_ancestor(component);
  return popup != DB_HANDLE_ERROR ? popup : _ui_mgr_get_device(component);
}

int _ui_krn_key_entries(DBHandle owner, ui_key_entry*** entries) {
  *entries = nullptr;
  if (!kt_has(owner, UI_mnemonic_table_Attr)) return -1;
  return _ui_attr_retrieve(owner, UI_mnemonic_table_Attr, entries);
}

int _ui_krn_add_mnemonic(DBHandle component, int character) {
  const DBHandle owner = _ui_krn_mnemonic_owner(component);
  if (owner == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to get device for mnemonic '%s'", "_ui_krn_mnemonic",
                  kt_char_text(character).c_str());
    return -1;
  }
  ui_key_entry** entries = nullptr;
  const int count = _ui_krn_key_entries(owner, &entries);
  if (count < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, kKtNoTable, "_ui_krn_mnemonic", kt_name(owner));
    return -1;
  }
  const int key = _ui_krn_mnemonic_key(character);
  int flags = 0;
  for (int i = 0; i < count; ++i) {
    ui_key_entry* e = entries[i];
    if (e->key != key || e->kind != UI_KEY_MNEMONIC) continue;
    if (e->component == component) return 0;
    e->flags |= UI_KEY_DUPLICATE;
    flags = UI_KEY_DUPLICATE;
    break;
  }
  return kt_append("_ui_krn_add_mnemonic", owner, entries, count, {key, component, UI_KEY_MNEMONIC, flags});
}

int _ui_krn_set_mnemonic(DBHandle component, int character) {
  static const char* const fn = "_ui_krn_set_mnemonic";
  const DBHandle owner = _ui_krn_mnemonic_owner(component);
  if (owner == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to get device for mnemonic '%s'", fn, kt_char_text(character).c_str());
    return -1;
  }
  ui_key_entry** entries = nullptr;
  const int count = _ui_krn_key_entries(owner, &entries);
  if (count < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, kKtNoTable, fn, kt_name(owner));
    return -1;
  }
  const int key = _ui_krn_mnemonic_key(character);
  for (int i = 0; i < count; ++i) {
    ui_key_entry* e = entries[i];
    if (e->kind != UI_KEY_MNEMONIC) continue;
    if (e->component == component) {
      e->key = key;
      return 0;
    }
    if (e->key == key) e->flags |= UI_KEY_DUPLICATE;
  }
  return kt_append(fn, owner, entries, count, {key, component, UI_KEY_MNEMONIC, 0});
}

int _ui_krn_remove_mnemonic(DBHandle component, int character) {
  const DBHandle owner = _ui_krn_mnemonic_owner(component);
  if (owner == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to get device for component '%s'", "_ui_krn_mnemonic",
                  _ui_msg_component_path(component));
    return -1;
  }
  if (!kt_has(owner, UI_mnemonic_table_Attr)) {
    _ui_msg_error(UI_MSG_INTERNAL, kKtNoTable, "_ui_krn_mnemonic", kt_name(owner));
    return -1;
  }
  _ui_krn_remove_key_entry(owner, component, _ui_krn_mnemonic_key(character), UI_KEY_MNEMONIC);
  return 0;
}

int _ui_krn_set_accelerator(DBHandle component, int key) {
  static const char* const fn = "_ui_krn_set_accelerator";
  const DBHandle device = _ui_mgr_get_device(component);
  if (device == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to get device for component %s", fn, _ui_msg_component_path(component));
    return -1;
  }
  ui_key_entry** entries = nullptr;
  const int count = _ui_krn_key_entries(device, &entries);
  if (count < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, kKtNoTable, fn, kt_name(device));
    return -1;
  }
  const int k = key & kKtLowBits;
  void* command = kt_has(component, UI_activate_command_id_Attr)
                      ? _ui_attr_retrieve_ptr(component, UI_activate_command_id_Attr)
                      : nullptr;
  for (int i = 0; i < count; ++i) {
    ui_key_entry* e = entries[i];
    if (e->kind != UI_KEY_ACCELERATOR) continue;
    if (e->key == k && e->component != component) {
      if (db_key_is_valid(e->component) == 0) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s: Bad component on mnemonic table", fn);
        e->component = component;
      } else {
        void* other = kt_has(e->component, UI_activate_command_id_Attr)
                          ? _ui_attr_retrieve_ptr(e->component, UI_activate_command_id_Attr)
                          : nullptr;
        if (command == nullptr || command != other) {
          _ui_msg_info(UI_MSG_APPLICATION, "Setting duplicate accelerator for <%s> on components '%s' and '%s' in '%s'",
                       kt_narrow(_ui_accelerator_text(k)).c_str(), kt_name(component), kt_name(e->component),
                       kt_name(device));
        }
      }
    }
    if (e->component == component) {
      e->key = k;
      return 0;
    }
  }
  return kt_append(fn, device, entries, count, {k, component, UI_KEY_ACCELERATOR, 0});
}

int _ui_krn_remove_accelerator(DBHandle component, int key) {
  static const char* const fn = "_ui_krn_remove_accelerator";
  const DBHandle device = _ui_mgr_get_device(component);
  if (device == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to get device for component '%s'", fn,
                  _ui_msg_component_path(component));
    return -1;
  }
  if (!kt_has(device, UI_mnemonic_table_Attr)) {
    _ui_msg_error(UI_MSG_INTERNAL, kKtNoTable, fn, kt_name(device));
    return -1;
  }
  _ui_krn_remove_key_entry(device, component, key & kKtLowBits, UI_KEY_ACCELERATOR);
  return 0;
}

void _ui_krn_remove_key_entry(DBHandle owner, DBHandle component, int key, int kind) {
  ui_key_entry** entries = nullptr;
  const int count = _ui_krn_key_entries(owner, &entries);
  int at = -1;
  for (int i = 0; i < count && at < 0; ++i) {
    const ui_key_entry* e = entries[i];
    if (e->key == key && e->component == component && e->kind == kind) at = i;
  }
  if (at < 0) return;
  if (kind == UI_KEY_MNEMONIC && (entries[at]->flags & UI_KEY_DUPLICATE) != 0) {
    // The one other entry of the key is now alone.
    std::vector<ui_key_entry*> others;
    for (int i = 0; i < count; ++i) {
      if (i != at && entries[i]->kind == UI_KEY_MNEMONIC && entries[i]->key == key) others.push_back(entries[i]);
    }
    if (others.size() == 1) others[0]->flags &= ~UI_KEY_DUPLICATE;
  }
  kt_drop(owner, entries, at);
}

int _ui_krn_free_mnemonic_table(DBHandle key) {
  ui_key_entry** entries = nullptr;
  const int count = _ui_krn_key_entries(key, &entries);
  if (count <= 0) return 0;
  std::vector<ui_key_entry*> gone(entries, entries + count);
  _ui_attr_modify(key, UI_mnemonic_table_Attr, nullptr, 0);
  for (ui_key_entry* e : gone) freemem(e);
  return 0;
}

ui_key_method find_mnemonic_method_dlg(DBHandle component, int key, DBHandle* out, int* duplicate) {
  static const char* const fn = "_find_mnemonic_method_dlg";
  int dup = 0;
  bool menu = false;
  const DBHandle owner = kt_mnemonic_scope(component, &menu);
  if (owner == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to get device for mnemonic '%s'", "find_mnemonic_method_dlg",
                  kt_narrow(_ui_accelerator_text(key)).c_str());
    if (duplicate != nullptr) *duplicate = 0;
    return nullptr;
  }
  ui_key_entry** entries = nullptr;
  int count = _ui_krn_key_entries(owner, &entries);
  if (count < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, kKtNoTable, fn, kt_name(owner));
    if (duplicate != nullptr) *duplicate = 0;
    return nullptr;
  }
  const int k = key & kKtLowBits;
  // Drops entry i when its component is gone; true when it did.
  const auto dropped = [&](int i) {
    if (db_key_is_valid(entries[i]->component) != 0) return false;
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Deleted component still on mnemonic table", fn);
    kt_drop(owner, entries, i);
    count = _ui_krn_key_entries(owner, &entries);
    return true;
  };
  const auto matches = [&](const ui_key_entry* e) {
    return e->key == k && e->kind == UI_KEY_MNEMONIC && kt_available(e->component, true);
  };
  ui_key_method first = nullptr;
  DBHandle first_out = DB_HANDLE_ERROR;
  bool found = false;
  int here = -1;
  for (int i = 0; i < count;) {
    if (dropped(i)) continue;
    const ui_key_entry* e = entries[i];
    if (!matches(e)) {
      ++i;
      continue;
    }
    if (!found) {
      found = true;
      if (e->component == component) here = i;
      first = kt_mnemonic_of(e->component, &first_out);
    } else {
      dup = 1;
      if (menu) break;
      if (e->component == component) {
        here = i;
        break;
      }
    }
    ++i;
  }
  if (duplicate != nullptr) *duplicate = dup;
  if (dup != 0 && here >= 0) {
    // Once around from the entry after the starting component's.
    for (int step = 1; step <= count; ++step) {
      const int i = (here + step) % count;
      if (db_key_is_valid(entries[i]->component) == 0 || !matches(entries[i])) continue;
      DBHandle next = DB_HANDLE_ERROR;
      ui_key_method method = kt_mnemonic_of(entries[i]->component, &next);
      if (method == nullptr) break;
      *out = next;
      return method;
    }
  }
  if (first != nullptr) *out = first_out;
  return first;
}

ui_key_method find_accelerator_method(DBHandle component, int key, DBHandle* out) {
  const int k = key & kKtLowBits;
  const DBHandle desktop = _ui_krn_get_desktop();
  if (desktop != DB_HANDLE_ERROR) {
    if (const ui_key_entry* e = kt_first_accelerator(desktop, k, false)) {
      ui_instance_methods* methods = _ui_krn_get_methods(e->component);
      if (methods != nullptr && methods->accelerator != nullptr) {
        *out = e->component;
        return methods->accelerator;
      }
    }
  }
  // The component's popup menu takes Escape and its own key.
  const DBHandle popup = _ui_krn_get_popup_menu(component);
  if (popup != DB_HANDLE_ERROR && kt_input_allowed(component)) {
    const int code = kt_has(popup, UI_accelerator_code_Attr)
                         ? _ui_attr_retrieve_int(popup, UI_accelerator_code_Attr)
                         : 0;
    if (((key >> 16) & 0xFF) == kKtEscape || k == (code & kKtLowBits)) {
      DBHandle found = DB_HANDLE_ERROR;
      if (const ui_key_method method = kt_accelerator_of(popup, &found)) {
        *out = found;
        return method;
      }
    }
  }
  const DBHandle device = _ui_mgr_get_device(component);
  if (device == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to get device for accelerator '%s'", "find_accelerator_method",
                  kt_narrow(_ui_accelerator_text(key)).c_str());
    return nullptr;
  }
  if (!kt_has(device, UI_mnemonic_table_Attr)) {
    _ui_msg_error(UI_MSG_INTERNAL, kKtNoTable, "find_accelerator_method", kt_name(device));
    return nullptr;
  }
  // An available handler first, then whichever comes first; either only
  // where input may reach it.
  for (const bool available_only : {true, false}) {
    const ui_key_entry* e = kt_first_accelerator(device, k, available_only);
    if (e == nullptr) continue;
    DBHandle found = DB_HANDLE_ERROR;
    const ui_key_method method = kt_accelerator_of(e->component, &found);
    if (method != nullptr && kt_input_allowed(e->component)) {
      *out = found;
      return method;
    }
    if (!available_only) return nullptr;
  }
  return nullptr;
}

namespace {

void kt_set_int(DBHandle key, int id, int value) {
  if (kt_has(key, id)) _ui_attr_modify_int(key, id, reinterpret_cast<const void*>(static_cast<intptr_t>(value)));
}

// The item after the highlighted one of key, cyclically, that is sensitive
// and visible (the highlighted one when none is); found when none of key is
// highlighted.
DBHandle kt_next_menu_item(DBHandle menu, int key, DBHandle found) {
  ui_key_entry** entries = nullptr;
  const int count = _ui_krn_key_entries(menu, &entries);
  int lit = -1;
  for (int i = 0; i < count && lit < 0; ++i) {
    if (entries[i]->kind == UI_KEY_MNEMONIC && entries[i]->key == key &&
        db_key_is_valid(entries[i]->component) != 0 &&
        kt_has(entries[i]->component, UI_highlight_Attr) &&
        _ui_attr_retrieve_int(entries[i]->component, UI_highlight_Attr) != 0) {
      lit = i;
    }
  }
  if (lit < 0) return found;
  for (int step = 1; step <= count; ++step) {
    const ui_key_entry* e = entries[(lit + step) % count];
    if (e->kind != UI_KEY_MNEMONIC || e->key != key || db_key_is_valid(e->component) == 0) continue;
    const DBHandle c = e->component;
    const bool sensitive = kt_int(c, UI_sensitive_Attr, 1) != 0;
    const bool visible = kt_int(c, UI_visible_Attr, 1) != 0;
    if ((sensitive && visible) || step == count) return c;
  }
  return found;
}

}  // namespace

namespace {

// The search from the component's own scope, then device after device as
// the host names them: after the component's device, or from the first
// when the component is gone or a device may take the focus. A host that
// names a device twice ends the chain.
template <typename Search>
ui_key_method kt_chain(DBHandle component, Search search) {
  if (const ui_key_method method = search(component)) return method;
  const bool valid = component != DB_HANDLE_ERROR && db_key_is_valid(component) != 0;
  const DBHandle start = !valid || _ui_focus_allowed() != DB_HANDLE_ERROR ? 0 : _ui_mgr_get_device(component);
  std::vector<DBHandle> seen;
  for (DBHandle d = _ui_next_device(start); d != DB_HANDLE_ERROR; d = _ui_next_device(d)) {
    if (std::find(seen.begin(), seen.end(), d) != seen.end()) break;
    seen.push_back(d);
    if (const ui_key_method method = search(d)) return method;
  }
  return nullptr;
}

ui_key_method kt_accelerator_chain(DBHandle component, int key, DBHandle* out) {
  return kt_chain(component, [&](DBHandle from) { return find_accelerator_method(from, key, out); });
}

// Menus and popups keep their mnemonics to themselves.
ui_key_method kt_mnemonic_chain(DBHandle component, int key, DBHandle* out, int* duplicate) {
  const auto search = [&](DBHandle from) { return find_mnemonic_method_dlg(from, key, out, duplicate); };
  if (_ui_krn_get_class_id(component) == UI_MenuPane_Class ||
      _ui_krn_get_popup_ancestor(component) != DB_HANDLE_ERROR) {
    return search(component);
  }
  return kt_chain(component, search);
}

}  // namespace

int _ui_krn_find_mnemonic(DBHandle component, int key, DBHandle* out, int* duplicate) {
  DBHandle found = DB_HANDLE_ERROR;
  const ui_key_method method = kt_mnemonic_chain(component, key, &found, duplicate);
  if (method == nullptr) return 0;
  if (out != nullptr) *out = found;
  return 1;
}

int _ui_krn_find_accelerator(DBHandle component, int key, DBHandle* out) {
  DBHandle found = DB_HANDLE_ERROR;
  if (_ui_call_key_hook(key) != 0 || kt_accelerator_chain(component, key, &found) == nullptr) return 0;
  if (out != nullptr) *out = found;
  return 1;
}

int _ui_krn_mnemonic(DBHandle component, int key, DBHandle* out) {
  static const char* const fn = "_ui_krn_mnemonic";
  const std::string text = kt_narrow(_ui_accelerator_text(key));
  _ui_msg_info(UI_MSG_INTERNAL, "Searching for mnemonic '%s' from component '%s'", text.c_str(),
               _ui_msg_component_path(component));
  DBHandle handler = DB_HANDLE_ERROR;
  int duplicate = 0;
  const ui_key_method method = kt_mnemonic_chain(component, key, &handler, &duplicate);
  if (out != nullptr) *out = method != nullptr ? handler : DB_HANDLE_ERROR;
  if (method == nullptr) return 0;
  _ui_msg_info(UI_MSG_INTERNAL, "Found %smnemonic '%s' for component '%s'", duplicate != 0 ? "duplicate " : "",
               text.c_str(), _ui_msg_component_path(handler));
  // A shared mnemonic only moves: the focus, or a menu pane's selection.
  if (duplicate != 0) {
    const DBHandle parent = _ui_krn_get_parent(handler);
    if (_ui_krn_get_class_id(parent) != UI_MenuPane_Class) {
      if (_ui_krn_is_focusable(handler) == 1) _ui_focus_update(handler);
    } else {
      handler = kt_next_menu_item(parent, key & kKtLowBits, handler);
      _ui_krn_class_do_operation(parent, UI_select_item_Op, 0, static_cast<void*>(nullptr), -1, -1,
                                 0);
      kt_set_int(parent, UI_menu_selection_Attr, db_key_index(handler));
      int selected = 0;
      _ui_krn_class_do_operation(handler, UI_select_item_Op, 1, static_cast<void*>(&selected), -1,
                                 -1, 0);
    }
    if (out != nullptr) *out = handler;
    return 0;
  }
  if (method(handler, (key >> 16) & 0xFF) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: failed to call mnemonic method on component '%s'", fn,
                  _ui_msg_component_path(handler));
    return -1;
  }
  return 1;
}

int _ui_krn_call_mnemonic(DBHandle component, int key) {
  ui_instance_methods* methods = kt_methods("_ui_krn_call_mnemonic", component);
  if (methods == nullptr || methods->mnemonic == nullptr) return -1;
  return methods->mnemonic(component, key);
}

int _ui_krn_call_accelerator(DBHandle container, DBHandle child, int key) {
  ui_instance_methods* methods = kt_methods("_ui_krn_call_accelerator", container);
  if (methods == nullptr || methods->call_accelerator == nullptr) return -1;
  return methods->call_accelerator(container, child, key);
}

int _ui_krn_nearest_accelerator(DBHandle component, int key) {
  const DBHandle top = _ui_krn_get_top_component(component);
  const DBHandle limit =
      _ui_krn_get_popup_ancestor(top) != DB_HANDLE_ERROR ? top : _ui_krn_get_parent(component);
  int answer = -1;
  for (DBHandle current = component;;) {
    const DBHandle parent = _ui_krn_get_parent(current);
    if (parent == DB_HANDLE_ERROR || parent == current) return answer;
    answer = _ui_krn_call_accelerator(parent, current, key);
    if (answer == 0 || parent == limit) return answer;
    current = parent;
  }
}

namespace {

// The host's command revision ("_ui_command_update_revnum"), 0 without a host.
int kt_command_revision() {
  if (zel_is_bound("_ui_command_update_revnum") == 0) return 0;
  return reinterpret_cast<int (*)()>(zel_call("_ui_command_update_revnum"))();
}

// A menu item's commands may have changed since its menu last updated it;
// its state is made fresh before its accelerator runs. A component without
// a revision of its own always updates.
void kt_refresh_menu_commands(DBHandle handler) {
  if (_ui_krn_has_commands(handler) != 1 || _ui_krn_in_menu(handler, nullptr) != 1) return;
  const int seen = _ui_krn_has_attr(handler, UI_command_revnum_Attr) == 1
                       ? _ui_attr_retrieve_int(handler, UI_command_revnum_Attr)
                       : -1;
  if (seen == kt_command_revision()) return;
  const int palette = _uicmd_get_current_palette();
  _uicmd_set_current_palette(0);
  _ui_krn_update_component_commands(handler);
  _uicmd_current_palette_post_access();
  _uicmd_set_current_palette(palette);
}

}  // namespace

int _ui_krn_accelerator(DBHandle component, int key) {
  const std::string text = kt_narrow(_ui_accelerator_text(key));
  if (key != 0) {
    _ui_msg_info(UI_MSG_INTERNAL, "Searching for accelerator '%s' from component '%s'", text.c_str(),
                 _ui_msg_component_path(component));
  }
  if (_ui_call_key_hook(key) != 0) return -1;
  DBHandle handler = DB_HANDLE_ERROR;
  const ui_key_method method = kt_accelerator_chain(component, key, &handler);
  if (method == nullptr) return -1;
  kt_refresh_menu_commands(handler);
  _ui_msg_info(UI_MSG_INTERNAL, "Found accelerator '%s' for component '%s'", text.c_str(),
               _ui_msg_component_path(handler));
  if (method(handler, key) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: failed to call accelerator method on component '%s'", "_ui_krn_accelerator",
                  _ui_msg_component_path(handler));
    return -1;
  }
  return 0;
}
