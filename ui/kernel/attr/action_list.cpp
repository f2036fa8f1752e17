// Binding callbacks to a component's actions.
#include "uikernel/action_list.h"

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "rtlcore/memmgr.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/uimsg.h"

namespace {


// The list's elements (pointers into the database) and their number, -1
// when the list cannot be read.
int action_entries(DBHandle component, ui_action_entry*** entries) {
  *entries = nullptr;
  // Tested first so that a component without the attribute gives -1, which callers can tell from
  // an empty list's 0.
  if (db_value_by_name(component, UI_action_list_Attr) == DB_HANDLE_ERROR) return -1;
  return _ui_attr_retrieve(component, UI_action_list_Attr, entries);
}

// Tells the class that a callback of action was bound (its set_callback).
void action_tell_class(DBHandle component, int action) {
  // The outcome is not passed back: a missing class or a set_callback returning -1 gives a
  // message, while the binding just made stays and the caller reports success.
  ui_instance_methods* methods = _ui_krn_get_methods(component);
  if (methods == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get instance methods from component: %s", "_ui_krn_set_callback",
                  _ui_msg_component_path(component));
  } else if (methods->set_callback != nullptr && methods->set_callback(component, action) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to perform pre callback for component: %s", "_ui_krn_set_callback",
                  _ui_msg_component_path(component));
  }
}

// Copies value into memory of its own, since the list holds pointers. From a successful insert on,
// the list owns the entry, and whoever takes the pointer out must release it with freemem.
int action_append(DBHandle component, const ui_action_entry& value) {
  auto* entry = static_cast<ui_action_entry*>(getmem(sizeof(ui_action_entry)));
  if (entry == nullptr) return -1;
  *entry = value;
  if (_ui_attr_insert_array(component, UI_action_list_Attr, &entry, 1, -1) != 0) {
    freemem(entry);
    return -1;
  }
  return 0;
}

}  // namespace

// Binds function to action behind the entries already there. With always 0 a function already
// bound gets new data instead of a second entry; otherwise each call adds one, even for an
// identical binding. Returns -1 when the list is unreadable, the limit is reached or the entry
// cannot be stored.
int add_action_func(DBHandle component, int action, ui_action_fn function, void* data, void* data2, int always) {
  ui_action_entry** entries = nullptr;
  const int count = action_entries(component, &entries);
  if (count < 0) return -1;
  int bound = 0;
  for (int i = 0; i < count; ++i) {
    ui_action_entry* e = entries[i];
    if (e->action != action) continue;
    // Only the first entry with this function is updated, and its added mark is kept. This comes
    // before the limit test, so rebinding works even when the action is full.
    if (always == 0 && e->function == function) {
      e->data = data;
      e->data2 = data2;
      action_tell_class(component, action);
      return 0;
    }
    ++bound;
  }
  // bound counts the entries of this action alone, whether set or added; other actions in the same
  // list do not use up its places.
  if (bound >= UI_MAX_ACTION_FUNCS) {
    _ui_msg_error(UI_MSG_APPLICATION, "Too many funcs for component %s, action %d", _ui_msg_component_path(component),
                  action);
    return -1;
  }
  // The last value is the added mark: 1 keeps set_action_func from overwriting this entry.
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

// Answers 1 or 0, and -1 (reported) when the list cannot be read, so compare with 1 rather than
// testing for nonzero.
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
  // A played-back session raises the notifications it has calls waiting for.
  if (uig_ghost_playing() != 0 && uig_ghost_replay_notify(component, action) == 1) return 1;
  return 0;
}

// Both data pointers must match, and function too unless it is null. With entries (f, d1) and (f,
// d2) for one action, asking for d2 skips the first and removes the second. One entry goes per
// call, and no match is still 0.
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
    // Keeps the pointer before the removal, which takes away the slot it is read from.
    ui_action_entry* gone = entries[i];
    if (_ui_attr_remove_array(component, UI_action_list_Attr, 1, i) != 0) return -1;
    freemem(gone);
    // The loop cannot go on, as entries and count describe the list before the removal.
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
  // The entries are freed only once the list is empty; on failure they stay allocated, because the
  // list still points at them.
  if (_ui_attr_modify(component, UI_action_list_Attr, nullptr, 0) != 0) return -1;
  for (ui_action_entry* e : gone) freemem(e);
  return 0;
}

// Replaces the action's one set callback, the entry whose added is 0, or creates it. Callbacks
// bound through add_action_func are neither replaced nor removed. The class is told in both cases.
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

// Matches by action and function only, whatever the data; a null function matches any. The first
// match is removed and the search ends, and finding nothing returns 0.
int _ui_krn_remove_action_callbacks(DBHandle component, int action, ui_action_fn function) {
  ui_action_entry** entries = nullptr;
  const int count = action_entries(component, &entries);
  if (count < 0) return -1;
  for (int i = 0; i < count; ++i) {
    if (entries[i]->action != action || (function != nullptr && entries[i]->function != function)) continue;
    ui_action_entry* gone = entries[i];
    if (_ui_attr_remove_array(component, UI_action_list_Attr, 1, i) != 0) return -1;
    freemem(gone);
    break;
  }
  return 0;
}

// Appends duplicates of all the source's entries to the destination, keeping what it already has.
// Each list then owns its own entries, but the data pointers inside are copied as they are, so
// both components' callbacks share what they point to. The destination's class is not told.
int _ui_krn_copy_actions(DBHandle destination, DBHandle source) {
  ui_action_entry** entries = nullptr;
  const int count = action_entries(source, &entries);
  if (count < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to inquire action list for component '%s'", "_ui_krn_copy_actions",
                  _ui_msg_component_path(source));
    return -1;
  }
  if (count == 0) return 0;
  std::vector<ui_action_entry*> copies;
  for (int i = 0; i < count; ++i) {
    auto* copy = static_cast<ui_action_entry*>(getmem(sizeof(ui_action_entry)));
    // Leaves copies shorter than count, which the size test below turns into a failure, so a
    // partial list is not inserted.
    if (copy == nullptr) break;
    *copy = *entries[i];
    copies.push_back(copy);
  }
  if (static_cast<int>(copies.size()) != count ||
      _ui_attr_insert_array(destination, UI_action_list_Attr, copies.data(), count, -1) != 0) {
    // None of the copies reached the list, so they are still owned here.
    for (ui_action_entry* copy : copies) freemem(copy);
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to add action list to dest component '%s'", "_ui_krn_copy_actions",
                  _ui_msg_component_path(destination));
    return -1;
  }
  return 0;
}

// Hands out copies of the entries, so the caller can run them while a callback changes the list.
// out is cleared before the list is read and is therefore empty on failure too. With a null out
// the result only tells whether the list could be read.
int _ui_krn_get_action_callbacks(DBHandle component, int action, std::vector<ui_action_entry>* out) {
  if (out != nullptr) out->clear();
  ui_action_entry** entries = nullptr;
  const int count = action_entries(component, &entries);
  if (count < 0) return -1;
  for (int i = 0; i < count && out != nullptr; ++i) {
    if (entries[i]->action == action) out->push_back(*entries[i]);
  }
  return 0;
}

int _ui_krn_action_valid_for_class(DBHandle component, int action) {
  int* actions = nullptr;
  const int count = _ui_krn_class_actions(_ui_krn_get_class_id(component), &actions);
  int valid = 0;
  // A negative count skips the loop, so a class whose actions cannot be had answers 0.
  for (int i = 0; i < count && valid == 0; ++i) valid = actions[i] == action ? 1 : 0;
  // The array is handed over by _ui_krn_class_actions and released with free, not freemem; a
  // pointer left null is harmless to free.
  std::free(actions);
  return valid;
}

namespace {

// Where the action stands in the component's class's action list, or -1
// (reported) when the class has no such action.
int action_position(const char* fn, DBHandle component, int action) {
  // The index found here serves as the bit number in the command update mask, so the order of the
  // class's action list decides which bit belongs to which action.
  int* actions = nullptr;
  const int count = _ui_krn_class_actions(_ui_krn_get_class_id(component), &actions);
  int position = -1;
  for (int i = 0; i < count && position < 0; ++i) {
    if (actions[i] == action) position = i;
  }
  std::free(actions);
  if (position < 0)
    _ui_msg_error(UI_MSG_INTERNAL, "%s: action type %d not valid for component '%s'", fn, action,
                  _ui_msg_component_path(component));
  return position;
}

}  // namespace

// Reads the action's bit, giving 1 or 0, or -1 when the class lacks the action or the component
// lacks the mask.
int _ui_krn_get_action_cmd_update(DBHandle component, int action) {
  static const char* const fn = "_ui_krn_get_action_cmd_update";
  const int position = action_position(fn, component, action);
  if (position < 0) return -1;
  if (db_value_by_name(component, UI_action_cmd_update_Attr) == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Cannot find cmd update action list for component '%s'", fn,
                  _ui_msg_component_path(component));
    return -1;
  }
  const auto mask =
      static_cast<unsigned>(_ui_attr_retrieve_int(component, UI_action_cmd_update_Attr));
  // For position 5 and mask 0x20 the shift leaves 1, so the action is on; with mask 0x10 it leaves
  // 0.
  return (mask >> (position % 32)) & 1u;
}

int _ui_krn_get_trail_output(DBHandle component, int action) {
  const int bit = _ui_krn_trail_bit(_ui_krn_get_class_id(component), action);
  // A negative bit or 0xFF answers 0 without a message and before the attribute is looked up; -1
  // is kept for a component without the mask.
  if (bit < 0 || bit == 0xFF) return 0;
  if (db_value_by_name(component, UI_trail_action_list_Attr) == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Cannot find trail action list for component '%s'", "_ui_krn_get_trail_output",
                  _ui_msg_component_path(component));
    return -1;
  }
  const auto mask =
      static_cast<unsigned>(_ui_attr_retrieve_int(component, UI_trail_action_list_Attr));
  return (mask >> (bit % 32)) & 1u;
}

namespace {

// Sets or clears one bit of a component's mask attribute; 0 or -1.
int action_set_mask_bit(const char* fn, DBHandle component, int id, int bit, int on, const char* missing,
                        const char* failed) {
  // missing and failed are format strings that must take two strings, the function name and then
  // the component path.
  if (db_value_by_name(component, id) == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, missing, fn, _ui_msg_component_path(component));
    return -1;
  }
  // Reads the whole mask and writes it back, so the other actions' bits survive. From 0x5, turning
  // bit 1 on stores 0x7, and turning bit 0 off stores 0x4.
  auto mask = static_cast<unsigned>(_ui_attr_retrieve_int(component, id));
  const unsigned flag = 1u << (bit % 32);
  mask = on != 0 ? (mask | flag) : (mask & ~flag);
  // The modify call takes the integer itself in the pointer argument, not an address; going
  // through uintptr_t widens it to pointer size first.
  if (_ui_attr_modify_int(component, id, reinterpret_cast<const void*>(static_cast<uintptr_t>(mask))) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, failed, fn, _ui_msg_component_path(component));
    return -1;
  }
  return 0;
}

}  // namespace

// The bit is the action's position in its class's list, as in the getter, so both reach the same
// one.
int _ui_krn_set_action_cmd_update(DBHandle component, int action, int on) {
  static const char* const fn = "_ui_krn_set_action_cmd_update";
  const int position = action_position(fn, component, action);
  if (position < 0) return -1;
  return action_set_mask_bit(fn, component, UI_action_cmd_update_Attr, position, on,
                             "%s: Cannot find cmd update action list for component '%s'",
                             "%s: Failed to set cmd update action list for component '%s'");
}

int _ui_krn_set_trail_output(DBHandle component, int action, int on) {
  static const char* const fn = "_ui_krn_set_trail_output";
  const int bit = _ui_krn_trail_bit(_ui_krn_get_class_id(component), action);
  // Setting is stricter than reading: a negative bit is reported and refused here, where the
  // getter just answers 0.
  if (bit < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Trail action type %d not valid for component '%s'", fn, action,
                  _ui_msg_component_path(component));
    return -1;
  }
  return action_set_mask_bit(fn, component, UI_trail_action_list_Attr, bit, on,
                             "%s: Cannot find trail action list for component '%s'",
                             "%s: Failed to set trail action list for component '%s'");
}

// Hands the source's entries to the destination without reallocating them. Nothing to move counts
// as success, and neither component's class is told.
int _ui_krn_move_actions(DBHandle destination, DBHandle source) {
  static const char* const fn = "_ui_krn_move_actions";
  ui_action_entry** entries = nullptr;
  if (action_entries(source, &entries) < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to inquire action list for component '%s'", fn,
                  _ui_msg_component_path(source));
    return -1;
  }
  const int n = _ui_attr_retrieve(source, UI_action_list_Attr, &entries);
  if (n <= 0) return 0;
  // The entries change owner: the source's list is emptied, not freed.
  const std::vector<ui_action_entry*> moving(entries, entries + n);
  // Inserted before they leave the source: if this fails, the source still lists and owns its
  // entries.
  if (_ui_attr_insert_array(destination, UI_action_list_Attr, moving.data(), n, -1) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to add action list to dest component '%s'", fn,
                  _ui_msg_component_path(destination));
    return -1;
  }
  // Only the pointers are taken out. Freeing the entries here would leave the destination with
  // dangling pointers.
  _ui_attr_remove_array(source, UI_action_list_Attr, n, 0);
  return 0;
}

namespace {

// A class method around actions: 0 without the method, -1 (reported) when
// the class cannot be had or the method fails.
template <typename Call>
int action_method(const char* fn, DBHandle component, const char* failed, Call call) {
  ui_instance_methods* methods = _ui_krn_get_methods(component);
  if (methods == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get instance methods from component: %s", fn,
                  _ui_msg_component_path(component));
    return -1;
  }
  // call must itself check that the method exists and give 0 if not. Only -1 counts as failure;
  // any other result, positive ones included, comes back to the caller as 0.
  const int result = call(*methods);
  if (result == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, failed, fn, _ui_msg_component_path(component));
    return -1;
  }
  return 0;
}

}  // namespace

int _ui_krn_pre_callback(DBHandle component, int action) {
  return action_method("_ui_krn_pre_callback", component, "%s - failed to perform pre callback for component: %s",
                       [&](ui_instance_methods& m) {
                         return m.pre_callback != nullptr ? m.pre_callback(component, action) : 0;
                       });
}

int _ui_krn_post_callback(DBHandle component, int action, int flag) {
  return action_method("_ui_krn_post_callback", component, "%s - failed to perform post callback for component: %s",
                       [&](ui_instance_methods& m) {
                         return m.post_callback != nullptr ? m.post_callback(component, action, flag) : 0;
                       });
}

int _ui_krn_action_notify(DBHandle component) {
  return action_method("_ui_krn_action_notify", component, "%s - failed to notify component '%s' of action",
                       [&](ui_instance_methods& m) {
                         return m.action_notify != nullptr ? m.action_notify(component) : 0;
                       });
}

// Both results are zeroed first, so a class without the method leaves 0 and 0 with a return of 0.
// Neither pointer may be null.
int _ui_krn_get_action_attrs(DBHandle component, int action, int* first, int* second) {
  *first = 0;
  *second = 0;
  return action_method("_ui_krn_get_action_attrs", component, "%s - failed to get action attributes for component: %s",
                       [&](ui_instance_methods& m) {
                         return m.get_action_attrs != nullptr ? m.get_action_attrs(component, action, first, second)
                                                              : 0;
                       });
}

// ---- Application registries -----------------------------------------------------------

namespace {

// One type serves three kinds of notifier by storing the function under a neutral type. It must be
// cast back to its real type before the call, and the list an entry stands in tells which type
// that is. kind matters for dialogs only; the other lists store 0.
struct notify_entry {
  int kind;
  void* data;
  void (*function)();
};

struct action_registries {
  std::vector<notify_entry> action, dialog, mapkey;
  std::vector<std::pair<int, ui_start_location_fn>> start_locations;
};

// The registries belong to the process, not to a component, and are created at first use, so
// notifiers can be registered during static initialisation.
action_registries& registries() {
  static action_registries r;
  return r;
}

}  // namespace

// Duplicates are not looked for: a pair registered twice is called twice, in order of
// registration, and needs two removals.
void _ui_krn_add_action_notifier(ui_action_notify_fn function, void* data) {
  registries().action.push_back({0, data, reinterpret_cast<void (*)()>(function)});
}

void _ui_krn_add_dialog_notifier(int kind, ui_dialog_notify_fn function, void* data) {
  registries().dialog.push_back({kind, data, reinterpret_cast<void (*)()>(function)});
}

void _ui_krn_add_mapkey_notifier(ui_mapkey_notify_fn function, void* data) {
  registries().mapkey.push_back({0, data, reinterpret_cast<void (*)()>(function)});
}

namespace {

// Removes the first entry of kind (any when -1) with function and data.
int notify_remove(std::vector<notify_entry>& list, int kind, void (*function)(), void* data) {
  // Removes one entry per call and returns -1 when none matches. Both function and data must be
  // those given at registration.
  for (auto it = list.begin(); it != list.end(); ++it) {
    if ((kind == -1 || it->kind == kind) && it->function == function && it->data == data) {
      list.erase(it);
      return 0;
    }
  }
  return -1;
}

}  // namespace

int _ui_krn_remove_action_notifier(ui_action_notify_fn function, void* data) {
  return notify_remove(registries().action, -1, reinterpret_cast<void (*)()>(function), data);
}

// A kind of -1 matches an entry of any kind; the action and mapkey removals pass it because their
// entries have no kind to compare.
int _ui_krn_remove_dialog_notifier(int kind, ui_dialog_notify_fn function, void* data) {
  return notify_remove(registries().dialog, kind, reinterpret_cast<void (*)()>(function), data);
}

int _ui_krn_remove_mapkey_notifier(ui_mapkey_notify_fn function, void* data) {
  return notify_remove(registries().mapkey, -1, reinterpret_cast<void (*)()>(function), data);
}

// Each run walks a copy, so that a callback may register more. With the
// callback trace on, each call is framed by information lines.
namespace {

// Null means the trace is off, while an empty string means it is on but the function has no known
// name, so the lines are still written.
const char* notify_traced(void (*function)()) {
  if (_ui_get_callback_trace() == 0) return nullptr;
  const char* name = _ui_function_name(reinterpret_cast<const void*>(function));
  return name != nullptr ? name : "";
}

}  // namespace

// Because of the copy, a notifier removed by an earlier callback is still called in this run, so
// its data must outlive the run.
int _ui_krn_notify_action(int action) {
  const std::vector<notify_entry> list = registries().action;
  for (const notify_entry& e : list) {
    // Asked once before the call, so the entering and leaving lines come in pairs even if the
    // callback switches the trace.
    const char* traced = notify_traced(e.function);
    if (traced != nullptr) {
      _ui_msg_info(UI_MSG_APPLICATION, "Entering action %d notification callback %s()\n", action, traced);
    }
    reinterpret_cast<ui_action_notify_fn>(e.function)(action, e.data);
    if (traced != nullptr) {
      _ui_msg_info(UI_MSG_APPLICATION, "Leaving action %d notification callback %s()\n", action, traced);
    }
  }
  return 0;
}

int _ui_krn_notify_dialog(int kind, const char* device_name) {
  const std::vector<notify_entry> list = registries().dialog;
  // Only the trace lines use this replacement; the callback gets device_name as passed, which may
  // be null.
  const char* shown = device_name != nullptr ? device_name : "";
  for (const notify_entry& e : list) {
    if (e.kind != kind) continue;
    const char* traced = notify_traced(e.function);
    if (traced != nullptr) {
      _ui_msg_info(UI_MSG_APPLICATION, "Entering dialog %s %d notification callback %s()\n", shown, kind, traced);
    }
    reinterpret_cast<ui_dialog_notify_fn>(e.function)(device_name, e.data);
    if (traced != nullptr) {
      _ui_msg_info(UI_MSG_APPLICATION, "Leaving dialog %s %d notification callback %s()\n", shown, kind, traced);
    }
  }
  return 0;
}

// Calls each mapkey notifier in order with component and text passed on unchanged.
int _ui_krn_notify_mapkey(DBHandle component, const char* text) {
  const std::vector<notify_entry> list = registries().mapkey;
  for (const notify_entry& e : list) {
    const char* traced = notify_traced(e.function);
    if (traced != nullptr) _ui_msg_info(UI_MSG_APPLICATION, "Entering mapkey cmd notification callback %s()", traced);
    reinterpret_cast<ui_mapkey_notify_fn>(e.function)(component, text, e.data);
    if (traced != nullptr) _ui_msg_info(UI_MSG_APPLICATION, "Leaving mapkey cmd notification callback %s()", traced);
  }
  return 0;
}

// Holds one function per code: registering a code again replaces its function, so the last one
// wins.
int add_start_location_func(int code, ui_start_location_fn function) {
  for (auto& entry : registries().start_locations) {
    if (entry.first != code) continue;
    entry.second = function;
    return 0;
  }
  registries().start_locations.emplace_back(code, function);
  return 0;
}

// Null means that the code has no function, so the result must be tested before it is called.
ui_start_location_fn _ui_krn_start_location_func(int code) {
  for (const auto& entry : registries().start_locations) {
    if (entry.first == code) return entry.second;
  }
  return nullptr;
}

// Empties the three notifier lists and the start locations together. The data pointers are
// dropped, not freed, and remain their registrants' concern.
void _ui_krn_reset_action_registries() { registries() = action_registries{}; }
