// The superclass: its get_methods and class set-up, the methods every
// class inherits, and the timer, trail and application entries with the
// actions that run them.
#include "uicomponents/superclass.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "comp_common.h"
#include "plat/window.h"
#include "rtlcore/memmgr.h"
#include "superclass_internal.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/genclass.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/timers.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/trail.h"

namespace {

int g_next_timer_id = 0;

using comp::path;

// ---- Methods --------------------------------------------------------------------------------

DBHandle superclass_create_sub_component(DBHandle parent, const char* name, DBHandle class_key, int keyclass) {
  const DBHandle made = db_copy_node(parent, name, keyclass, class_key);
  if (made == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to copy class_rec for class: %s, creating sub component: %s",
                  "superclass_create_sub_component", db_key_name(class_key), name != nullptr ? name : "");
  }
  return made;
}

// Every component keeps timer, trail and application entries and traces
// its timers and trail actions by name.
int superclass_init_class(DBHandle class_key, int class_id) {
  static const ui_attr_default defaults[] = {{UI_timer_trail_list_Attr, 0},
                                             {UI_trail_name_Attr, 0},
                                             {UI_trail_data_Attr, 0},
                                             {UI_ATTR_LIST_END, 0}};
  if (_ui_create_genclass_attrs(class_key, defaults) != 0) return -1;
  // The trail layer keeps what a class registered across restarts; a class
  // may register its own Trail attributes first.
  static const int timer_attrs[] = {UI_trail_name_Attr};
  if (_ui_trail_find_class_action(class_id, kActTimer, nullptr) == 0) {
    _ui_trail_register_class_action(class_id, kActTimer, 1, timer_attrs);
  }
  if (_ui_trail_find_class_action(class_id, kActTrail, nullptr) == 0) {
    static const int trail_attrs[] = {UI_trail_name_Attr, UI_trail_data_Attr};
    _ui_trail_register_class_action(class_id, kActTrail, 2, trail_attrs);
  }
  static const int traced[] = {kActTimer, kActTrail};
  if (_ui_krn_add_trail_actions(class_key, traced, 2) != 0) return -1;
  if (db_value_by_name(class_key, UI_symbol_names_Attr) != DB_HANDLE_ERROR) {
    _ui_krn_add_attr_dependency(class_key, UI_symbol_names_Attr, UI_symbol_images_Attr, 1);
  }
  // Drag sites and drop sites tell applications about the drag.
  if (db_value_by_name(class_key, UI_valid_drag_site_Attr) != DB_HANDLE_ERROR ||
      db_value_by_name(class_key, UI_valid_drop_site_Attr) != DB_HANDLE_ERROR) {
    static const int drag_attrs[] = {UI_drag_type_Attr, UI_drag_text_Attr, UI_drag_files_Attr,
                                     UI_drag_device_Attr, UI_drag_component_Attr};
    static const int drop_queries[] = {UI_get_drop_position_Op, UI_get_drop_origin_Op,
                                       UI_get_drop_corner_Op, UI_get_drop_key_Op};
    if (_ui_krn_add_appl_attrs(class_key, drag_attrs, 5) != 0) return -1;
    if (_ui_krn_add_action_attrs(class_key, drop_queries, 4) != 0) return -1;
  }
  return 0;
}

int superclass_modify(DBHandle component, int id, const void* value, int count) {
  if (_ui_genclass_modify(component, id, value, count, nullptr, nullptr, nullptr, nullptr) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed modifying attribute %s of component: %s", "superclass_modify",
                  _ui_krn_attr_name(component, id), path(component));
    return -1;
  }
  return 0;
}

int superclass_inquire(DBHandle component, int id, void* out, int* count) {
  if (_ui_genclass_inquire(component, id, out, count) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire attribute: %s, of component: %s", "superclass_inquire",
                  _ui_krn_attr_name(component, id), path(component));
    return -1;
  }
  return 0;
}

int superclass_pre_callback(DBHandle component, int action) {
  if (_ui_krn_action_priority(component, action) != 3) _ui_krn_revert_focus(component);
  return 0;
}

int superclass_destroy(DBHandle component) { return _ui_genclass_destroy(component); }

int superclass_destroy_notify(DBHandle component) {
  if (_ui_krn_action_is_set(component, kActDestroyNotify) == 1) _ui_krn_call_action(component, kActDestroyNotify);
  return 0;
}

// Without a native part there is nothing to refresh, size or focus. A
// real window keeps its colours and focus itself; only virtual child
// windows would need the superclass's help there.
HWND const* windows_of(DBHandle component) {
  if (_ui_krn_is_realized(component) != 1 || _ui_display_type() != 2 || superclass_windowless()) return nullptr;
  return static_cast<HWND const*>(_ui_attr_retrieve_ptr(component, UI_class_parts_Attr));
}

// A real window repaints itself; a virtual child window is redrawn at once.
int superclass_refresh_colors(DBHandle component) {
  if (superclass_windowless()) return superclass_view_refresh(component);
  const HWND* parts = windows_of(component);
  if (parts == nullptr || parts[0] == nullptr || IsWindow(parts[0]) != FALSE) return 0;
  return _uint_vwin_redraw_window(parts[0], nullptr, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN | RDW_UPDATENOW) != FALSE
             ? 0
             : -1;
}
int superclass_resize(DBHandle component) {
  return _ui_krn_is_realized(component) != 0 ? superclass_platform_resize(component) : 0;
}
// The active window takes the focus: a real one hands it to its focused
// virtual child, a virtual one takes it itself.
int superclass_set_focus(DBHandle component) {
  if (superclass_windowless()) return superclass_view_focus(component);
  const HWND* parts = windows_of(component);
  if (parts == nullptr || parts[1] == nullptr) return 0;
  if (IsWindow(parts[1]) != FALSE) {
    _uint_vwin_set_focus_default(parts[1]);
  } else {
    _uint_vwin_set_focus(parts[1]);
  }
  return 0;
}

// Arrow keys between components (the call_accelerator slot; the slot
// before it is the component's own accelerator key): a focusable component
// takes the focus; a container offers the key to its children (popup menus
// aside), backwards for the key kinds 4 and 6, until one takes it.
int superclass_accelerator(DBHandle component, DBHandle /*target*/, int key) {
  if (_ui_krn_is_focusable(component) == 1) {
    _ui_focus_update(component);
    return 0;
  }
  if (_ui_krn_is_container_class(component) != 1) return -1;
  std::vector<DBHandle> children;
  const int count = db_num_subkeys(component);
  for (int i = 0; i < count; ++i) {
    const DBHandle child = db_subkey_by_index(component, i);
    if (child != DB_HANDLE_ERROR && _ui_krn_get_popup_ancestor(child) != child) children.push_back(child);
  }
  const int kind = (key >> 16) & 0xFF;
  if (kind == 4 || kind == 6) std::reverse(children.begin(), children.end());
  int result = -1;
  for (DBHandle child : children) {
    const ui_instance_methods* methods = _ui_krn_get_methods(child);
    result = methods != nullptr && methods->call_accelerator != nullptr
                 ? methods->call_accelerator(child, DB_HANDLE_ERROR, key)
                 : -1;
    if (result == 0) break;
  }
  return result;
}

// A typed mnemonic focuses a focusable component outside menus.
int superclass_mnemonic(DBHandle component, int /*key*/) {
  const int parent_class = _ui_krn_get_class_id(_ui_krn_get_parent(component));
  if (parent_class == UI_MenuBar_Class || parent_class == UI_MenuPane_Class) return 0;
  if (_ui_krn_is_focusable(component) == 1) _ui_focus_update(component);
  return 0;
}

// The kernel stored the new place; the main window follows.
int superclass_reposition(DBHandle component) {
  if (superclass_windowless()) return superclass_view_move(component);
  const auto* parts =
      static_cast<HWND const*>(_ui_attr_retrieve_ptr(component, UI_class_parts_Attr));
  if (parts == nullptr || parts[0] == nullptr) return 0;
  return superclass_place_window(parts[0], _ui_attr_retrieve_int(component, UI_x_Attr),
                                 _ui_attr_retrieve_int(component, UI_y_Attr), 0, 0,
                                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE
             ? 0
             : -1;
}

// A realized child moves; one not realized yet takes the place with its
// size.
int superclass_child_reposition(DBHandle /*container*/, DBHandle child, const int* position) {
  if (_ui_krn_is_realized(child) == 1) return _ui_krn_reposition(child, position[0], position[1]);
  return _ui_krn_resize(child, position[0], position[1],
                        _ui_attr_retrieve_int(child, UI_width_Attr),
                        _ui_attr_retrieve_int(child, UI_height_Attr));
}

int superclass_child_resize(DBHandle /*container*/, DBHandle child, const int* size) {
  return _ui_krn_resize(child, _ui_attr_retrieve_int(child, UI_x_Attr),
                        _ui_attr_retrieve_int(child, UI_y_Attr), size[0], size[1]);
}

int superclass_cleanup(DBHandle component) {
  std::vector<ui_timer_trail_entry*> list = entries_of(component);
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    ui_timer_trail_entry* e = *it;
    if (e->kind == UI_ENTRY_TIMER && e->detail != nullptr) _ui_timer_kill(static_cast<ui_timer_t*>(e->detail));
    freemem(e->name);
    delete e;
  }
  list.clear();
  store_entries(component, list);
  return 0;
}

}  // namespace

// ---- Entries ----------------------------------------------------------------------------------

std::vector<ui_timer_trail_entry*> entries_of(DBHandle owner) {
  void* words = nullptr;
  const int count = _ui_attr_retrieve(owner, UI_timer_trail_list_Attr, &words);
  std::vector<ui_timer_trail_entry*> out;
  for (int i = 0; i < count && words != nullptr; ++i) {
    out.push_back(static_cast<ui_timer_trail_entry**>(words)[i]);
  }
  return out;
}

int store_entries(DBHandle owner, const std::vector<ui_timer_trail_entry*>& list) {
  return _ui_attr_modify(owner, UI_timer_trail_list_Attr, list.data(),
                         static_cast<int>(list.size()));
}

ui_timer_trail_entry* find_entry(DBHandle owner, int16_t kind, const char* name) {
  const std::vector<ui_timer_trail_entry*> list = entries_of(owner);
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if ((*it)->kind != kind) continue;
    if (name == nullptr || ((*it)->name != nullptr && std::strcmp((*it)->name, name) == 0)) return *it;
  }
  return nullptr;
}

bool entry_listed(DBHandle owner, const ui_timer_trail_entry* entry, int id) {
  for (const ui_timer_trail_entry* e : entries_of(owner)) {
    if (e == entry && e->id == id) return true;
  }
  return false;
}

// Takes an entry off its owner's list (the entry itself is left).
void unlink_entry(DBHandle owner, ui_timer_trail_entry* entry) {
  std::vector<ui_timer_trail_entry*> list = entries_of(owner);
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (*it == entry) {
      list.erase(it);
      break;
    }
  }
  store_entries(owner, list);
}

void remove_entry(DBHandle owner, ui_timer_trail_entry* entry) {
  unlink_entry(owner, entry);
  freemem(entry->name);
  delete entry;
}

int next_timer_id() { return g_next_timer_id++; }

int run_traced(DBHandle component, const char* word, const ui_timer_trail_entry& entry) {
  const char* name = nullptr;
  if (_ui_get_callback_trace() != 0) {
    name = _ui_function_name(reinterpret_cast<const void*>(entry.callback));
    if (name != nullptr) _ui_msg_info(UI_MSG_INTERNAL, "Entering component %s callback %s()\n", word, name);
  }
  (void)component;
  const int result = entry.callback(entry.user_data, entry.client_data);
  if (name != nullptr) _ui_msg_info(UI_MSG_INTERNAL, "Leaving component %s callback %s()\n", word, name);
  return result;
}

// The timer's record calls back with (owner, entry); trail playback with
// no entry.
int superclass_timer_action(void* data, void* argument) {
  const auto owner = static_cast<DBHandle>(reinterpret_cast<intptr_t>(data));
  auto* entry = static_cast<ui_timer_trail_entry*>(argument);
  const bool fired = entry != nullptr;
  if (fired) {
    if (!entry_listed(owner, entry, entry->id)) return 0;
    if ((entry->flags & 3) == UI_ENTRY_TRAIL_OUTPUT && _ui_krn_get_trail_output(owner, kActTimer) == 1) {
      _ui_attr_modify_int(owner, UI_trail_name_Attr, entry->name);
      uires_trail_write_action(owner, kActTimer);
    }
  } else {
    const char* name = static_cast<const char*>(_ui_attr_retrieve_ptr(owner, UI_trail_name_Attr));
    entry = find_entry(owner, UI_ENTRY_TIMER, name != nullptr ? name : "");
    if (entry == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "Timer: A timer named \"%s\" does not exist on %s", name != nullptr ? name : "",
                    path(owner));
      return 0;
    }
  }
  if (fired && (entry->flags & UI_ENTRY_AS_APPLICATION) != 0) {
    // Runs later, as an application action.
    auto* standin = new ui_timer_trail_entry(*entry);
    standin->kind = UI_ENTRY_APPLICATION;
    standin->name = nullptr;
    standin->detail = entry;
    std::vector<ui_timer_trail_entry*> list = entries_of(owner);
    list.insert(list.begin(), standin);
    store_entries(owner, list);
    _ui_krn_queue_action(owner, kActApplication);
    return 1;
  }
  return run_timer_entry(owner, entry, fired);
}

int run_timer_entry(DBHandle owner, ui_timer_trail_entry* entry, bool called_by_timer) {
  const int id = entry->id;
  // What the callback reads through the kernel is freed when it returns.
  _ui_krn_push_inquire_frame();
  const int result = run_traced(owner, "timer", *entry);
  _ui_krn_pop_inquire_frame();
  if (!entry_listed(owner, entry, id)) return 0;
  if (result != 0) return result;
  if (called_by_timer) entry->detail = nullptr;  // the timer ends with this answer
  kill_timer_entry(owner, entry);
  return 0;
}

void kill_timer_entry(DBHandle owner, ui_timer_trail_entry* entry) {
  if (entry->detail != nullptr) _ui_timer_kill(static_cast<ui_timer_t*>(entry->detail));
  remove_entry(owner, entry);
}

void superclass_application_action(void* data, void* /*data2*/) {
  const auto owner = static_cast<DBHandle>(reinterpret_cast<intptr_t>(data));
  // The oldest application entry sits nearest the front.
  ui_timer_trail_entry* entry = nullptr;
  for (ui_timer_trail_entry* e : entries_of(owner)) {
    if (e->kind == UI_ENTRY_APPLICATION) entry = e;
  }
  if (entry == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Application: An application action does not exist on %s", path(owner));
    return;
  }
  const ui_timer_trail_entry taken = *entry;
  unlink_entry(owner, entry);
  delete entry;
  if ((taken.flags & UI_ENTRY_AS_APPLICATION) != 0) {
    auto* timer = static_cast<ui_timer_trail_entry*>(taken.detail);
    // The timer may have been killed while the action waited.
    if (!entry_listed(owner, timer, taken.id)) return;
    if ((timer->flags & UI_ENTRY_TRAIL_OUTPUT) != 0 && _ui_krn_get_trail_output(owner, kActTimer) == 1) {
      _ui_attr_modify_int(owner, UI_trail_name_Attr, timer->name);
      uires_trail_write_action(owner, kActTimer);
    }
    run_timer_entry(owner, timer, false);
    return;
  }
  if (taken.callback != nullptr) run_traced(owner, "application", taken);
}

void superclass_trail_action(void* data, void* /*data2*/) {
  const auto owner = static_cast<DBHandle>(reinterpret_cast<intptr_t>(data));
  const char* name = static_cast<const char*>(_ui_attr_retrieve_ptr(owner, UI_trail_name_Attr));
  if (name == nullptr || *name == '\0') return;
  ui_timer_trail_entry* entry = find_entry(owner, UI_ENTRY_TRAIL, name);
  if (entry == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Trail: A trail action named \"%s\" does not exist on %s", name, path(owner));
    return;
  }
  run_traced(owner, "trail", *entry);
}

void superclass_timer_action_cb(void* data, void* data2) { superclass_timer_action(data, data2); }

void bind_once(DBHandle owner, int action, ui_action_fn function) {
  if (_ui_krn_action_is_set(owner, action) == 0) {
    _ui_krn_add_action_callback(owner, action, function, reinterpret_cast<void*>(static_cast<intptr_t>(owner)),
                                nullptr);
  }
}

// ---- Trail data -------------------------------------------------------------------------------

// Drags and drops, keys and the focus carry data of their own; the drag
// data go through drag and drop's rows.
constexpr int kActDropOn = UI_Drop_Action, kActFocusGained = UI_FocusIn_Action,
              kActDragOverIt = UI_DragOver_Action, kActDropOverNothing = UI_DropOverNothing_Action,
              kActDragEnterIt = UI_DragEnter_Action, kActDragLeaveIt = UI_DragLeave_Action,
              kActDragOverNothing = UI_DragOverNothing_Action;

int superclass_write_trail_data(DBHandle component, int action) {
  switch (action) {
    case kActDropOn:
    case kActDragEnterIt:
      return _ui_trail_write_drop_state(component, action);
    case kActKey:
      return _ui_trail_write_key_pressed(component, action);
    case kActDragOverIt:
    case kActDragLeaveIt:
      return _ui_trail_write_drag_over(component, action);
    case kActDropOverNothing:
    case kActDragOverNothing:
      return _ui_trail_write_over_nothing(component, action);
    default:
      return -1;
  }
}

int superclass_read_trail_data(DBHandle component, int action, const char16_t** cursor) {
  switch (action) {
    case kActDropOn:
    case kActDragEnterIt:
      return _ui_trail_read_drop(component, action, cursor);
    case kActFocusGained:
      return _ui_trail_read_focus(component, action, cursor);
    case kActKey:
      return _ui_trail_read_key_pressed(component, action, cursor);
    case kActDragOverIt:
    case kActDragLeaveIt:
      return _ui_trail_read_drag_over(component, action, cursor);
    case kActDropOverNothing:
    case kActDragOverNothing:
      return _ui_trail_read_over_nothing(component, action, cursor);
    default:
      break;
  }
  if (action == kActTrail) bind_once(component, kActTrail, superclass_trail_action);
  if (action == kActTimer) bind_once(component, kActTimer, superclass_timer_action_cb);
  if (_ui_trail_tutorial_mode() != 0)
    _ui_krn_class_do_operation(component, UI_replay_action_Op, action);
  if (cursor != nullptr && *cursor != nullptr && **cursor != 0) {
    return _ui_trail_read_class_action(component, action, cursor);
  }
  return 0;
}

// ---- Registration ---------------------------------------------------------------------------

int _ui_superclass_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                               ui_instance_methods* methods) {
  a->create_sub_component = superclass_create_sub_component;
  a->init_component = nullptr;
  a->init_class = superclass_init_class;
  *b = ui_class_part_b{};
  *methods = ui_instance_methods{};
  methods->modify = superclass_modify;
  methods->inquire = superclass_inquire;
  methods->do_operation = superclass_do_operation;
  methods->pre_callback = superclass_pre_callback;
  methods->destroy = superclass_destroy;
  methods->refresh_colors = superclass_refresh_colors;
  methods->resize = superclass_resize;
  methods->set_focus = superclass_set_focus;
  methods->destroy_notify = superclass_destroy_notify;
  methods->call_accelerator = superclass_accelerator;
  methods->mnemonic = superclass_mnemonic;
  methods->reposition = superclass_reposition;
  methods->child_reposition = superclass_child_reposition;
  methods->child_resize = superclass_child_resize;
  methods->free_instance_data = superclass_cleanup;
  methods->get_nursery = superclass_get_nursery;
  methods->write_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(superclass_write_trail_data));
  methods->read_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(superclass_read_trail_data));
  methods->parent_draw_background =
      reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(superclass_draw_background));
  // The public operations, listed in the operation tables.
  if (superclass_register_operations(class_key) != 0) return -1;
  return superclass_register_queries(class_key);
}

int _ui_superclass_entry_count(DBHandle component) {
  return static_cast<int>(entries_of(_ui_krn_get_owner(component)).size());
}
