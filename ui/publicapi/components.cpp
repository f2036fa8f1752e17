// The component calls: attribute lists, operations and actions of a
// component named within its device.
#include <cstring>
#include <string>

#include "publicapi_internal.h"
#include "rtlcore/memmgr.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uiresources/cmd_components.h"
#include "uiresources/instances.h"

namespace {

using pub::arg;
using pub::kCallerFault;
using pub::set_result;

// The names checked in order, the component found; DB_HANDLE_ERROR after
// the message. what ends "Could not find component: %s, in device: %s, ...".
DBHandle named(const char* call, const char* device, const char* component, const char* what) {
  // The checks go device, component, lookup, and stop at the first that fails, so one bad call
  // gives one message. The null tests must stay ahead of the lookup, as its message prints both
  // names. list_body and operation_body store -1 before they call this, so on DB_HANDLE_ERROR they
  // only have to return.
  if (device == nullptr) {
    _ui_msg_error(kCallerFault, "No device name specified for %s", call);
    return DB_HANDLE_ERROR;
  }
  if (component == nullptr) {
    _ui_msg_error(kCallerFault, "No component name specified for %s", call);
    return DB_HANDLE_ERROR;
  }
  const DBHandle c = _ui_mgr_find_component(device, component);
  if (c == DB_HANDLE_ERROR)
    _ui_msg_error(kCallerFault, "Could not find component: %s, in device: %s, %s", component, device, what);
  return c;
}

// The three list calls share one body; slot 3 picks the kernel's form.
enum ListKind { kModify, kInquire, kRetrieve };

// Runs as the task that list_call hands to pub::run. The arguments come out of t by slot, in the
// order pub::task was given them, and the outcome goes back through set_result, not a return
// value. Slot numbers and types here must change together with list_call.
void list_body(void* t) {
  const char* device = arg<const char*>(t, 0);
  const char* component = arg<const char*>(t, 1);
  auto* args = arg<ui_arg_cursor*>(t, 2);
  const auto kind = static_cast<ListKind>(arg<int>(t, 3));
  // Both tables are indexed by kind and must keep the order of ListKind: kInquire is 1 and picks
  // "ui_inquire" and "for inquire". A new kind needs an entry here and in the table of list_call.
  static const char* const kCalls[] = {"ui_modify", "ui_inquire", "ui_retrieve"};
  static const char* const kWhat[] = {"for modify", "for inquire", "for retrieve"};
  if (pub::refused(t, kCalls[kind])) return;
  const pub::AsyncHold hold;
  // Failure is stored first, so every early return below reports -1; only the last line, reached
  // when the kernel gave 0, replaces it.
  set_result(t, -1);
  const DBHandle c = named(kCalls[kind], device, component, kWhat[kind]);
  if (c == DB_HANDLE_ERROR) return;
  const int r = kind == kModify    ? _ui_krn_vmodify(c, args)
                : kind == kInquire ? _ui_krn_vinquire(c, args)
                                   : _ui_krn_vretrieve(c, args);
  if (r != 0) {
    // Only modify has a text of its own; a failed retrieve is reported in the inquire wording.
    if (kind == kModify) {
      _ui_msg_error(kCallerFault, "Failed to modify component: %s, in device: %s", component, device);
    } else {
      _ui_msg_error(kCallerFault, "Failed to inquire of component: %s, in device: %s", component, device);
    }
    return;
  }
  set_result(t, 0);
}

// args points to a cursor on the stack of the public call, so it has to stay valid until pub::run
// is done with the task. run gets the v name, such as "ui_vmodify", while the messages of
// list_body name the plain form, "ui_modify".
int list_call(const char* device, const char* component, ui_arg_cursor* args, ListKind kind) {
  static const char* const kCalls[] = {"ui_vmodify", "ui_vinquire", "ui_vretrieve"};
  return pub::run(kCalls[kind], pub::task(list_body, device, component, args, static_cast<int>(kind)));
}

void free_body(void* t) {
  auto* args = arg<ui_arg_cursor*>(t, 0);
  if (pub::refused(t, "ui_free")) return;
  const pub::AsyncHold hold;
  set_result(t, -1);
  // A null cursor is how ui_vfree passes on a list whose first id was 0. It is reported as an
  // internal, severe message, unlike the kernel's own failure below.
  if (args == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL | UI_MSG_SEVERE, "No attributes passed to ui_free");
  } else if (_ui_krn_vfree(args) != 0) {
    _ui_msg_error(kCallerFault, "Failed to free attributes");
  } else {
    set_result(t, 0);
  }
}

// The result is the kernel's return value itself, not just 0 or -1, so a caller may get other
// numbers that are no error. Only -1 brings the failure message.
void operation_body(void* t) {
  const char* device = arg<const char*>(t, 0);
  const char* component = arg<const char*>(t, 1);
  const int operation = arg<int>(t, 2);
  auto* args = arg<ui_arg_cursor*>(t, 3);
  if (pub::refused(t, "ui_do_operation")) return;
  const pub::AsyncHold hold;
  set_result(t, -1);
  const DBHandle c = named("ui_do_operation", device, component, "to do operation");
  if (c == DB_HANDLE_ERROR) return;
  int r = 0;
  // Deletion is the one operation whose argument is taken off the cursor here; every other one
  // hands the cursor on unread.
  if (operation == UI_delete_component_Op) {
    // The name may live in the component that goes: the kernel gets a copy.
    const auto* name = static_cast<const char*>(args->next_ptr());
    // copy is empty both for a null name and for an empty one, so the call below tests name, not
    // copy, to keep null as null. copy has to outlive the kernel call, which gets a pointer into
    // it.
    std::string copy = name != nullptr ? name : "";
    r = _ui_krn_do_operation(c, operation, name != nullptr ? copy.c_str() : nullptr);
  } else {
    r = _ui_krn_do_voperation(c, operation, args);
  }
  if (r == -1)
    _ui_msg_error(kCallerFault, "Failed to do operation %d to component: %s, in device: %s", operation, component,
                  device);
  set_result(t, r);
}

// The tests form one chain with the handle declared in its condition, so the kernel is reached
// only with a component that was found, and 0 is stored only when the push itself returned 0.
void push_body(void* t) {
  const char* device = arg<const char*>(t, 0);
  const char* component = arg<const char*>(t, 1);
  const int action = arg<int>(t, 2);
  if (pub::refused(t, "ui_push_action")) return;
  const pub::AsyncHold hold;
  set_result(t, -1);
  if (device == nullptr) {
    _ui_msg_error(kCallerFault, "ui_push_action: No device name specified");
  } else if (component == nullptr) {
    _ui_msg_error(kCallerFault, "ui_push_action: No component name specified");
  } else if (const DBHandle c = _ui_mgr_find_component(device, component); c == DB_HANDLE_ERROR) {
    _ui_msg_error(kCallerFault, "ui_push_action: Could not find component %s, device: %s", component, device);
  } else if (_ui_krn_push_action(c, action, 0, 1) != 0) {
    _ui_msg_error(kCallerFault, "Failed to push action onto component: %s, in device: %s", component, device);
  } else {
    set_result(t, 0);
  }
}

void is_set_body(void* t) {
  const char* device = arg<const char*>(t, 0);
  const char* component = arg<const char*>(t, 1);
  const int action = arg<int>(t, 2);
  if (pub::refused(t, "ui_action_is_set")) return;
  const pub::AsyncHold hold;
  // Here 0 stands both for an action that is not set and for every failure, so the return value
  // alone does not tell a missing component from a clear action; only the message does.
  set_result(t, 0);
  if (device == nullptr) {
    _ui_msg_error(kCallerFault, "ui_action_is_set: No device name specified");
  } else if (component == nullptr) {
    _ui_msg_error(kCallerFault, "ui_action_is_set: No component name specified");
  } else if (const DBHandle c = _ui_mgr_find_component(device, component); c == DB_HANDLE_ERROR) {
    _ui_msg_error(kCallerFault, "ui_action_is_set: Could not find component %s, device: %s", component, device);
  } else {
    // Whatever the kernel returns other than 1 becomes 0, so a result of -1 does not reach the
    // caller as a true value.
    set_result(t, _ui_krn_action_is_set(c, action) == 1 ? 1 : 0);
  }
}

// Binding calls: slot 6 picks which.
enum BindKind { kAdd, kAddCallback, kSet, kRemove, kRemoveCallback };

void bind_body(void* t) {
  const char* device = arg<const char*>(t, 0);
  const char* component = arg<const char*>(t, 1);
  const int action = arg<int>(t, 2);
  // The function pointer travels as an integer: bind casts it to intptr_t, and this reads the raw
  // word of slot 3 and casts it back. The two casts belong together.
  const auto function = reinterpret_cast<ui_action_fn>(static_cast<const MTtask*>(t)->args[3]);
  void* data = arg<void*>(t, 4);
  void* data2 = arg<void*>(t, 5);
  const auto kind = static_cast<BindKind>(arg<int>(t, 6));
  // These two tables, and kFailed below, are indexed by kind and follow the order of BindKind. A
  // kind put in the middle shifts all three: kSet is 2 and must find "ui_set_action" there.
  static const char* const kCalls[] = {"ui_add_action", "ui_add_action_callback", "ui_set_action",
                                       "ui_remove_action", "ui_remove_action_callback"};
  static const char* const kWhat[] = {"for add action", "for add action", "for set action", "for remove action",
                                      "for remove action"};
  const char* call = kCalls[kind];
  if (pub::refused(t, call)) return;
  const pub::AsyncHold hold;
  set_result(t, -1);
  if (device == nullptr) {
    _ui_msg_error(kCallerFault, "No device name specified for %s", call);
    return;
  }
  if (component == nullptr) {
    _ui_msg_error(kCallerFault, "No component name specified for %s", call);
    return;
  }
  // Only the calls that bind a function refuse a null one; the two removals pass it on to the
  // kernel.
  if (function == nullptr && (kind == kAdd || kind == kAddCallback || kind == kSet)) {
    _ui_msg_error(kCallerFault, "No function specified for %s", call);
    return;
  }
  const DBHandle c = _ui_mgr_find_component(device, component);
  if (c == DB_HANDLE_ERROR) {
    _ui_msg_error(kCallerFault, "Could not find component: %s, in device: %s, %s", component, device, kWhat[kind]);
    return;
  }
  int r = -1;
  switch (kind) {
    case kAdd: r = _ui_krn_add_action(c, action, function, data, data2); break;
    case kAddCallback:
      // Both callback forms first ask whether the action is valid for the component's class. If
      // not, r becomes -1 without a binding call, and the common failure message below is given.
      r = _ui_krn_action_valid_for_class(c, action) != 0
              ? _ui_krn_add_action_callback_always(c, action, function, data, data2)
              : -1;
      break;
    case kSet: r = _ui_krn_set_action(c, action, function, data, data2); break;
    case kRemove: r = _ui_krn_remove_action(c, action, function); break;
    case kRemoveCallback:
      r = _ui_krn_action_valid_for_class(c, action) != 0
              ? _ui_krn_remove_action_callback(c, action, function, data, data2)
              : -1;
      // Done only after a removal that succeeded; a removal that failed or was refused for the
      // class skips it.
      if (r == 0) _ui_krn_set_callback(c, action);
      break;
  }
  // Any value but 0 is a failure here, unlike ui_do_operation, where only -1 is.
  if (r != 0) {
    static const char* const kFailed[] = {"Failed to add action on component: %s, in device: %s",
                                          "Failed to add action on component: %s, in device: %s",
                                          "Failed to set action on component: %s, in device: %s",
                                          "Failed to remove action from component: %s, in device: %s",
                                          "Failed to remove action from component: %s, in device: %s"};
    // The table entry is the format itself, so each must hold exactly two %s, the component first
    // and the device second.
    _ui_msg_error(kCallerFault, kFailed[kind], component, device);
    return;
  }
  set_result(t, 0);
}

// Fills slots 0 to 6 in the order bind_body reads them. name goes to pub::run only, as the body
// finds its own name for the messages from kind, so each caller must pass a name and a kind that
// agree.
int bind(const char* name, const char* device, const char* component, int action, ui_action_fn function,
         void* data, void* data2, BindKind kind) {
  return pub::run(name, pub::task(bind_body, device, component, action, reinterpret_cast<intptr_t>(function), data,
                             data2, static_cast<int>(kind)));
}

}  // namespace

// The entry for a caller that already holds a cursor; the variadic calls come through here as
// well.
int pub::vmodify(const char* device, const char* component, ui_arg_cursor* args) {
  return list_call(device, component, args, kModify);
}
int pub::vinquire(const char* device, const char* component, ui_arg_cursor* args) {
  return list_call(device, component, args, kInquire);
}
int pub::vretrieve(const char* device, const char* component, ui_arg_cursor* args) {
  return list_call(device, component, args, kRetrieve);
}
int pub::vdo_operation(const char* device, const char* component, int operation, ui_arg_cursor* args) {
  return pub::run("ui_do_operation", pub::task(operation_body, device, component, operation, args));
}

// The cursor lives in this frame, which lasts until pub::vmodify returns, and so covers the time
// the task holds its address. The other v calls rely on the same.
int ui_vmodify(const char* device, const char* component, va_list args) {
  ui_arg_cursor cursor(args);
  return pub::vmodify(device, component, &cursor);
}
int ui_modify(const char* device, const char* component, ...) {
  va_list args;
  va_start(args, component);
  // The callee may have read from args, so afterwards only va_end may be applied to it.
  const int r = ui_vmodify(device, component, args);
  va_end(args);
  return r;
}
int ui_vinquire(const char* device, const char* component, va_list args) {
  ui_arg_cursor cursor(args);
  return pub::vinquire(device, component, &cursor);
}
int ui_inquire(const char* device, const char* component, ...) {
  va_list args;
  va_start(args, component);
  const int r = ui_vinquire(device, component, args);
  va_end(args);
  return r;
}
int ui_vretrieve(const char* device, const char* component, va_list args) {
  ui_arg_cursor cursor(args);
  return pub::vretrieve(device, component, &cursor);
}
int ui_retrieve(const char* device, const char* component, ...) {
  va_list args;
  va_start(args, component);
  const int r = ui_vretrieve(device, component, args);
  va_end(args);
  return r;
}

// The kernel's free walks the whole list: the first id goes back in front,
// each entry's words read by its attribute's type.
int ui_vfree(int first, va_list args) {
  // An empty list still goes through the runner, so that free_body gives the message and the -1.
  if (first == 0) {
    return pub::run("ui_vfree", pub::task(free_body, nullptr));
  }
  ui_arg_cursor rest(args);
  // Rebuilds the list as plain words. For ui_free(UI_value_Attr, &value, 0) they become the id,
  // the pointer, 0 and the final 0. An attribute whose type code has the bit tested below also has
  // an int ahead of its pointer, as with UI_selected_names_Attr, count, &names.
  std::vector<intptr_t> words{first};
  for (int id = first; id != 0;) {
    int code = 0;
    // Without its type the size of the entry is unknown, so reading further could take words of
    // the wrong kind. The id is already in words and is closed by the 0 below.
    if (_ui_krn_attr_data_type(id, &code) != 0) break;
    if ((code & 0x100) != 0) words.push_back(rest.next_int());
    words.push_back(reinterpret_cast<intptr_t>(rest.next_ptr()));
    id = rest.next_int();
    words.push_back(id);
  }
  // Ends the list when the loop broke off early; after a normal end it only adds a second 0. words
  // must not grow after this, as the cursor is given its storage.
  words.push_back(0);
  ui_arg_cursor cursor(words.data());
  return pub::run("ui_vfree", pub::task(free_body, &cursor));
}
int ui_free(int first, ...) {
  va_list args;
  va_start(args, first);
  const int r = ui_vfree(first, args);
  va_end(args);
  return r;
}

int ui_vdo_operation(const char* device, const char* component, int operation, va_list args) {
  ui_arg_cursor cursor(args);
  return pub::vdo_operation(device, component, operation, &cursor);
}
int ui_do_operation(const char* device, const char* component, int operation, ...) {
  va_list args;
  va_start(args, operation);
  const int r = ui_vdo_operation(device, component, operation, args);
  va_end(args);
  return r;
}

int ui_push_action(const char* device, const char* component, int action) {
  return pub::run("ui_push_action", pub::task(push_body, device, component, action));
}
int ui_action_is_set(const char* device, const char* component, int action) {
  return pub::run("ui_action_is_set", pub::task(is_set_body, device, component, action));
}
int ui_add_action(const char* device, const char* component, int action, ui_action_fn function, void* data,
                  void* data2) {
  return bind("ui_add_action", device, component, action, function, data, data2, kAdd);
}
int ui_add_action_callback(const char* device, const char* component, int action, ui_action_fn function,
                           void* data, void* data2) {
  return bind("ui_add_action_callback", device, component, action, function, data, data2, kAddCallback);
}
int ui_set_action(const char* device, const char* component, int action, ui_action_fn function, void* data,
                  void* data2) {
  return bind("ui_set_action", device, component, action, function, data, data2, kSet);
}
int ui_remove_action(const char* device, const char* component, int action, ui_action_fn function) {
  // The nulls fill slots 4 and 5 so that the kind still lands in slot 6; this removal goes by the
  // function alone, whereas ui_remove_action_callback hands both data pointers to the kernel too.
  return bind("ui_remove_action", device, component, action, function, nullptr, nullptr, kRemove);
}
int ui_remove_action_callback(const char* device, const char* component, int action, ui_action_fn function,
                              void* data, void* data2) {
  return bind("ui_remove_action_callback", device, component, action, function, data, data2, kRemoveCallback);
}
