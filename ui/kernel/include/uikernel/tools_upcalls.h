// The upcalls of the developer tools (trail tools, context-help pick,
// inspector opening, message-id window) and of the kernel's menu and
// button functions to the folders above them (see uikernel/upcalls.h): the
// public component interface, the platform back end's active-menu stack,
// redraw and beep, the instance layer's making of a component's platform
// side, and the inspector's own resource text and handlers. A row's neutral
// answer is what the tools may rely on while its owner is absent: the
// public layer refuses (-1), no menu is open, nothing is drawn, nothing is
// made, the inspector has no resource text. By default global operations go
// to the kernel's own global operations until a public layer takes them,
// and the default button, the debug messages' switch and the process clock
// are the kernel's and the core services' own.
//
//   X(result, name, (parameters), (arguments), UI_NEUTRAL(f) or UI_DEFAULT(f))
#pragma once

#include <cstdint>
#include <initializer_list>

#include "uikernel/db.h"
#include "uikernel/upcalls.h"

/// One argument or value word handed to a public entry: an int, a double,
/// a native text, a wide text, an address, or an array of count elements at
/// word. A retrieval names the kind it wants and receives word or number
/// (and count for an array).
struct uit_value {
  enum Kind { INT, DOUBLE, TEXT, WIDE, POINTER, ARRAY };
  Kind kind = INT;
  intptr_t word = 0;
  double number = 0.0;
  int count = 0;
};
inline uit_value uit_int(intptr_t v) { return {uit_value::INT, v, 0.0, 0}; }
inline uit_value uit_double(double v) { return {uit_value::DOUBLE, 0, v, 0}; }
inline uit_value uit_text(const char* v) { return {uit_value::TEXT, reinterpret_cast<intptr_t>(v), 0.0, 0}; }
inline uit_value uit_wide(const char16_t* v) { return {uit_value::WIDE, reinterpret_cast<intptr_t>(v), 0.0, 0}; }
inline uit_value uit_ptr(const void* v) { return {uit_value::POINTER, reinterpret_cast<intptr_t>(v), 0.0, 0}; }
inline uit_value uit_array(const void* elements, int count) {
  return {uit_value::ARRAY, reinterpret_cast<intptr_t>(elements), 0.0, count};
}

/// An action function bound through the public interface: the device and
/// component names, the action and the two data words given when bound.
using uit_action_fn = int (*)(const char* device, const char* component, int action, void* data, void* data2);
/// The application's context-help function.
using uit_help_fn = int (*)(const char* device, const char* component, int a, int b);

#define UI_TOOLS_UPCALL_LIST(X) \
  /* The public component interface. An operation's and a global \
     operation's arguments come as a list of words; ui_retrieve reads \
     the value as stored (a text is not copied). */ \
  X(int, ui_do_operation, (const char* device, const char* component, int operation, const uit_value* args, \
                           int count), (device, component, operation, args, count), \
    UI_NEUTRAL(uit_neutral_operation)) \
  X(int, ui_global_do_operation, (int operation, const uit_value* args, int count), (operation, args, count), \
    UI_DEFAULT(uit_default_global_operation)) \
  X(int, ui_modify, (const char* device, const char* component, int attribute, uit_value value), \
    (device, component, attribute, value), UI_NEUTRAL(uit_neutral_modify)) \
  X(int, ui_retrieve, (const char* device, const char* component, int attribute, uit_value* out), \
    (device, component, attribute, out), UI_NEUTRAL(uit_neutral_retrieve)) \
  X(int, ui_set_action, (const char* device, const char* component, int action, uit_action_fn function, \
                         void* data, void* data2), (device, component, action, function, data, data2), \
    UI_NEUTRAL(uit_neutral_set_action)) \
  X(int, ui_add_action_callback, (const char* device, const char* component, int action, \
                                  uit_action_fn function, void* data, void* data2), \
    (device, component, action, function, data, data2), UI_NEUTRAL(uit_neutral_set_action)) \
  X(int, ui_push_action, (const char* device, const char* component, int action), (device, component, action), \
    UI_NEUTRAL(uit_neutral_push_action)) \
  X(int, ui_activate_device, (const char* device), (device), UI_NEUTRAL(uit_neutral_device)) \
  X(int, ui_manage_device, (const char* device), (device), UI_NEUTRAL(uit_neutral_device)) \
  X(int, ui_destroy_device, (const char* device), (device), UI_NEUTRAL(uit_neutral_device)) \
  X(int, ui_exit_device, (const char* device, int status), (device, status), UI_NEUTRAL(uit_neutral_exit_device)) \
  X(int, ui_create_device_from_string, (const char* device, const char* resource, const char* text), \
    (device, resource, text), UI_NEUTRAL(uit_neutral_create_device)) \
  X(int, ui_message_dialog, (int flags, const char16_t* title, const char16_t* text, void* unused, int buttons, \
                             int default_button), (flags, title, text, unused, buttons, default_button), \
    UI_NEUTRAL(uit_neutral_message_dialog)) \
  X(int, ui_set_clipboard, (int kind, const void* value), (kind, value), UI_NEUTRAL(uit_neutral_clipboard)) \
  X(int, ui_begin_point_help, (const char* device, uit_help_fn function, int a, int b), (device, function, a, b), \
    UI_NEUTRAL(uit_neutral_point_help)) \
  X(void, ui_beep, (), (), UI_NEUTRAL(uit_neutral_nothing)) \
  /* What ui_begin_point_help kept: the device, the help function and \
     its two ints; 0, or -1 when point mode never began. */ \
  X(int, _ui_point_help_saved, (const char** device, uit_help_fn* function, int* a, int* b), \
    (device, function, a, b), UI_NEUTRAL(uit_neutral_point_help_saved)) \
  /* The platform back end: the active-menu stack (top, bottom, pop), \
     redraw, pending changes, the hover-help state machine (the component \
     an event concerns, or DB_HANDLE_ERROR, and the event), the toolkit \
     beep and the first loaded visual style. */ \
  X(DBHandle, _ui_top_active_menu, (), (), UI_NEUTRAL(uit_neutral_no_menu)) \
  X(DBHandle, _ui_bottom_active_menu, (), (), UI_NEUTRAL(uit_neutral_no_menu)) \
  X(void, _ui_pop_active_menu, (), (), UI_NEUTRAL(uit_neutral_nothing)) \
  X(void, _ui_redraw_all_windows, (), (), UI_NEUTRAL(uit_neutral_nothing)) \
  X(void, _ui_process_pending_changes, (), (), UI_NEUTRAL(uit_neutral_nothing)) \
  X(void, _ui_help_event, (DBHandle component, int kind), (component, kind), UI_NEUTRAL(uit_neutral_help_event)) \
  X(void, _ui_do_beep, (int kind), (kind), UI_NEUTRAL(uit_neutral_int_nothing)) \
  X(const char*, _ui_style_name_at, (int index), (index), UI_NEUTRAL(uit_neutral_style_name)) \
  /* Pressing a device's default button (the kernel's own step until \
     another owner takes it) and creating a component's platform side \
     (the instance layer's). */ \
  X(int, _ui_krn_press_default_button, (DBHandle component), (component), \
    UI_DEFAULT(::_ui_krn_press_default_button)) \
  X(int, _ui_krn_create_instance, (DBHandle component), (component), UI_NEUTRAL(uit_neutral_create_instance)) \
  /* The core services' debug messages and the process clock (ms). */ \
  X(int, dbg_messages_on, (), (), UI_DEFAULT(dbg_debug_switch)) \
  X(int64_t, _ui_process_milliseconds, (), (), UI_DEFAULT(uit_default_process_ms)) \
  /* The inspector's stored resource text, its handler for a control \
     ("close", "refresh", ... "finder" for the desktop hot key) and the \
     filling of its tree. The state record and window name handed to the \
     handlers belong to the tools and outlive the window. */ \
  X(const char*, _ui_spy_resource_text, (), (), UI_NEUTRAL(uit_neutral_spy_text)) \
  X(uit_action_fn, _ui_spy_handler, (const char* control), (control), UI_NEUTRAL(uit_neutral_spy_handler)) \
  X(void, _ui_spy_fill_tree, (void* state, const char* window), (state, window), UI_NEUTRAL(uit_neutral_spy_fill))

/// The owners' rows as the tools reach them.
struct ui_tools_upcalls {
  UI_TOOLS_UPCALL_LIST(UI_UPCALL_SLOT)
};
UI_UPCALL_FUNCTIONS(ui_tools_upcalls)
/// The table in place; the tools call through it: uit().ui_modify(...).
const ui_tools_upcalls& uit();

/// ui_do_operation and ui_global_do_operation with a braced argument list.
int uit_do_operation(const char* device, const char* component, int operation,
                     std::initializer_list<uit_value> args = {});
int uit_global_do_operation(int operation, std::initializer_list<uit_value> args = {});
