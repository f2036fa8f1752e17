// Binding callbacks to a component's actions.
#include "uikernel/action_list.h"

#include <vector>

#include "rtlcore/memmgr.h"
#include "uikernel/attr.h"
#include "uikernel/classes.h"
#include "uikernel/uimsg.h"

namespace {

// Keeps a component's callbacks as an array attribute of pointers to separately allocated entries,
// each naming an action, a function and two data pointers. Adding and setting look for an entry to
// reuse, append a new one otherwise, then tell the component's class. The remove functions detach
// a pointer before freeing its entry, so the list does not name freed memory. The list is read
// again on each call and no state is kept here.
constexpr int kActionListId = 736;

// The list's elements (pointers into the database) and their number, -1
// when the list cannot be read.
int action_entries(DBHandle component, ui_action_entry*** entries) {
  *entries = nullptr;
  if (db_value_by_name(component, kActionListId) == DB_HANDLE_ERROR) return -1;
  return _ui_attr_retrieve(component, kActionListId, entries);
}

// Tells the class that a callback of action was bound (its set_callback).
void action_tell_class(DBHandle component, int action) {
  ui_instance_methods* methods = _ui_krn_get_methods(component);
  // A class that is missing or refuses is only reported; the binding stays and the caller still
  // returns 0.
  if (methods == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get instance methods from component: %s", "_ui_krn_set_callback",
                  _ui_msg_component_path(component));
  } else if (methods->set_callback != nullptr && methods->set_callback(component, action) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to perform pre callback for component: %s", "_ui_krn_set_callback",
                  _ui_msg_component_path(component));
  }
}

int action_append(DBHandle component, const ui_action_entry& value) {
  auto* entry = static_cast<ui_action_entry*>(getmem(sizeof(ui_action_entry)));
  if (entry == nullptr) return -1;
  *entry = value;
  // The list stores the pointer, so the entry belongs to it once this succeeds; only a failed
  // insert frees it here.
  if (_ui_attr_insert_array(component, kActionListId, &entry, 1, -1) != 0) {
    freemem(entry);
    return -1;
  }
  return 0;
}

}  // namespace

int add_action_func(DBHandle component, int action, ui_action_fn function, void* data, void* data2, int always) {
  ui_action_entry** entries = nullptr;
  const int count = action_entries(component, &entries);
  if (count < 0) return -1;
  int bound = 0;
  for (int i = 0; i < count; ++i) {
    ui_action_entry* e = entries[i];
    if (e->action != action) continue;
    // Without always, binding the same function again only replaces the data of its first entry,
    // so it takes no further place against the limit.
    if (always == 0 && e->function == function) {
      e->data = data;
      e->data2 = data2;
      action_tell_class(component, action);
      return 0;
    }
    ++bound;
  }
  if (bound >= UI_MAX_ACTION_FUNCS) {
    _ui_msg_error(UI_MSG_APPLICATION, "Too many funcs for component %s, action %d", _ui_msg_component_path(component),
                  action);
    return -1;
  }
  if (action_append(component, {action, function, data, data2, 1}) != 0) return -1;
  action_tell_class(component, action);
  return 0;
}

int _ui_krn_add_action_callback(DBHandle component, int action, ui_action_fn function, void* data, void* data2) {
  return add_action_func(component, action, function, data, data2, 0);
}

int _ui_krn_add_action_callback_always(DBHandle component, int action, ui_action_fn function, void* data,
                                       void* data2) {
  return add_action_func(component, action, function, data, data2, 1);
}

// Gives 1, 0 or -1 for an unreadable list, so a caller must not take any nonzero answer as set.
int _ui_krn_action_is_set(DBHandle component, int action) {
  ui_action_entry** entries = nullptr;
  const int count = action_entries(component, &entries);
  if (count < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to retrieve action list for component: %s", "_ui_krn_action_is_set",
                  _ui_msg_component_path(component));
    return -1;
  }
  for (int i = 0; i < count; ++i) {
    if (entries[i]->action == action) return 1;
  }
  return 0;
}

// Removes at most the first entry matching action and both data pointers; a null function matches
// any function. Finding none also returns 0.
int _ui_krn_remove_action_callback(DBHandle component, int action, ui_action_fn function, void* data,
                                   void* data2) {
  ui_action_entry** entries = nullptr;
  const int count = action_entries(component, &entries);
  if (count < 0) return -1;
  for (int i = 0; i < count; ++i) {
    const ui_action_entry* e = entries[i];
    if (e->action != action || (function != nullptr && e->function != function) || e->data != data ||
        e->data2 != data2) {
      continue;
    }
    ui_action_entry* gone = entries[i];
    if (_ui_attr_remove_array(component, kActionListId, 1, i) != 0) return -1;
    freemem(gone);
    // Stops here because entries and count were read before the removal and no longer describe the
    // list.
    break;
  }
  return 0;
}

int _ui_krn_free_action_list(DBHandle component) {
  ui_action_entry** entries = nullptr;
  const int count = action_entries(component, &entries);
  if (count < 0) return -1;
  // The pointers first, then the entries they named.
  std::vector<ui_action_entry*> gone(entries, entries + count);
  // If emptying the list fails, nothing is freed and the stored pointers stay valid.
  if (_ui_attr_modify(component, kActionListId, nullptr, 0) != 0) return -1;
  for (ui_action_entry* e : gone) freemem(e);
  return 0;
}

// Each action has one entry for this function to overwrite, the one whose added is 0. Entries made
// by add_action_func carry 1 and are left alone, so setting twice replaces the first setting while
// added callbacks remain.
int set_action_func(DBHandle component, int action, ui_action_fn function, void* data, void* data2) {
  ui_action_entry** entries = nullptr;
  const int count = action_entries(component, &entries);
  if (count < 0) return -1;
  ui_action_entry* set = nullptr;
  for (int i = 0; i < count && set == nullptr; ++i) {
    if (entries[i]->action == action && entries[i]->added == 0) set = entries[i];
  }
  if (set != nullptr) {
    set->function = function;
    set->data = data;
    set->data2 = data2;
  } else if (action_append(component, {action, function, data, data2, 0}) != 0) {
    return -1;
  }
  action_tell_class(component, action);
  return 0;
}

// Like the removal above but without comparing data: the first entry of action with this function,
// or with any when function is null, is taken off.
int _ui_krn_remove_action_callbacks(DBHandle component, int action, ui_action_fn function) {
  ui_action_entry** entries = nullptr;
  const int count = action_entries(component, &entries);
  if (count < 0) return -1;
  for (int i = 0; i < count; ++i) {
    if (entries[i]->action != action || (function != nullptr && entries[i]->function != function)) continue;
    ui_action_entry* gone = entries[i];
    if (_ui_attr_remove_array(component, kActionListId, 1, i) != 0) return -1;
    freemem(gone);
    break;
  }
  return 0;
}
