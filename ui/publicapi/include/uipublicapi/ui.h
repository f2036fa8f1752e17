// The toolkit's public calls (prefix ui_): what the launcher, the trail
// tools, the standard dialogs and other application code call. Each call is
// an entry that any thread may call and a body that runs only on the thread
// that ran ui_initialize: the entry packs its arguments into a task record
// and hands it to the main-thread task runner (coreservices/mttask.h), which
// runs the body at once on the main thread. On another thread nothing runs:
// the runner refuses (0), or the body refuses with "Cannot call %s from
// outside the main thread" (-1, null for ui_set_timer).
//
// Devices and components are addressed by name; the device itself by its
// name given twice. Calls answer 0, or -1 after reporting a failure, unless
// said otherwise. ui_initialize, ui_main_loop and ui_sub_loop run directly.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uiplatform/timers.h"

/// The task record of a public call: the body, seventeen pointer-sized
/// argument slots in the call's parameter order, and an 8-byte result of
/// which the bodies write the first half. The entry clears it on its stack.
struct MTtask {
  void (*body)(void* task);
  intptr_t args[17];
  union {
    int64_t word;
    int value;
    void* pointer;
  } result;
};

/// The application's context-help function.
using ui_help_fn = int (*)(const char* device, const char* component, int a, int b);

// ---- Start-up and loops ---------------------------------------------------------------

/// Starts the toolkit once per process: 0, also for every later call, or -1.
int ui_initialize(int* argc, char** argv, const char* class_name, const char* app_name);
/// The toolkit's event loop at level 0; returns only when the loop cannot run.
void ui_main_loop();
/// Processes the events waiting and the actions they queued, then returns.
void ui_sub_loop();

// ---- Devices ---------------------------------------------------------------------------

int ui_create_device(const char* device, const char* resource_file);
int ui_create_device_from_string(const char* device, const char* resource, const char* text);
int ui_destroy_device(const char* device);
int ui_manage_device(const char* device);
int ui_unmanage_device(const char* device);
/// Manages the device and, for a blocking dialog, runs its loop: the value
/// ui_exit_device ended it with.
int ui_activate_device(const char* device);
int ui_exit_device(const char* device, int value);

// ---- Components ------------------------------------------------------------------------

int ui_modify(const char* device, const char* component, ...);
int ui_vmodify(const char* device, const char* component, va_list args);
int ui_inquire(const char* device, const char* component, ...);
int ui_vinquire(const char* device, const char* component, va_list args);
int ui_retrieve(const char* device, const char* component, ...);
int ui_vretrieve(const char* device, const char* component, va_list args);
int ui_free(int first, ...);
int ui_vfree(int first, va_list args);
int ui_do_operation(const char* device, const char* component, int operation, ...);
int ui_vdo_operation(const char* device, const char* component, int operation, va_list args);
int ui_push_action(const char* device, const char* component, int action);
/// 1 when a function is bound, else 0 (also after a message).
int ui_action_is_set(const char* device, const char* component, int action);
int ui_add_action(const char* device, const char* component, int action, ui_action_fn function, void* data,
                  void* data2);
int ui_add_action_callback(const char* device, const char* component, int action, ui_action_fn function,
                           void* data, void* data2);
int ui_set_action(const char* device, const char* component, int action, ui_action_fn function, void* data,
                  void* data2);
int ui_remove_action(const char* device, const char* component, int action, ui_action_fn function);
int ui_remove_action_callback(const char* device, const char* component, int action, ui_action_fn function,
                              void* data, void* data2);

// ---- Global operations, attributes and actions -------------------------------------------

int ui_global_do_operation(int operation, ...);
int ui_global_do_voperation(int operation, va_list args);
int ui_global_inquire(int first, ...);
int ui_global_vinquire(va_list args);
int ui_global_modify(int first, ...);
int ui_global_vmodify(va_list args);
int ui_global_set_action(int action, ui_global_action_fn function, void* data, void* data2);
int ui_global_remove_action(int action, ui_global_action_fn function);
int ui_set_trail_action(ui_global_action_fn function, void* data, void* data2);

// ---- Services ----------------------------------------------------------------------------

/// 1 when the body ran, 0 when it was not run.
int ui_beep();
int ui_message_beep(int kind);
int ui_update();
int ui_get_clipboard(int kind, ...);
int ui_set_clipboard(int kind, ...);
int ui_set_cursor(const char* image);
/// The timer, or null.
ui_timer_t* ui_set_timer(int milliseconds, ui_timer_callback function, void* data, void* argument);
int ui_kill_timer(ui_timer_t* timer);
int ui_preload_image(const char* image_file);
/// The search path's id, or -1.
int ui_create_search_path(int count, const char* const* folders);
/// The next line of the input trail being played, new (freemem) into
/// *line: 0, or -1 when no trail is played or it has no line left.
int ui_read_trail(char16_t** line);
int ui_write_trail(const char16_t* line);
int ui_trail_printf_comment(const char* format, ...);
int ui_begin_point_help(const char* device, ui_help_fn function, int a, int b);

// ---- The message box ---------------------------------------------------------------------

/// Kinds (flags bits 0-1) and modality.
constexpr int UI_MSGBOX_ERROR = 0;
constexpr int UI_MSGBOX_WARNING = 1;
constexpr int UI_MSGBOX_INFO = 2;
constexpr int UI_MSGBOX_QUESTION = 3;
constexpr int UI_MSGBOX_PARENT_MODAL = 0x08;
constexpr int UI_MSGBOX_MENU_MODAL = 0x10;
/// Buttons.
constexpr int UI_MSGBOX_ABORT = 0x001;
constexpr int UI_MSGBOX_RETRY = 0x002;
constexpr int UI_MSGBOX_IGNORE = 0x004;
constexpr int UI_MSGBOX_YES = 0x008;
constexpr int UI_MSGBOX_NO = 0x010;
constexpr int UI_MSGBOX_OK = 0x020;
constexpr int UI_MSGBOX_CONFIRM = 0x040;
constexpr int UI_MSGBOX_CANCEL = 0x080;
constexpr int UI_MSGBOX_CLOSE = 0x100;

/// Shows a modal box and waits: the pressed button's bit, UI_MSGBOX_CANCEL when
/// closed from its frame, -1 when its loop could not run.
int ui_message_dialog(int flags, const char16_t* title, const char16_t* text, void* reserved, int buttons,
                      int default_button);

// ---- The file and directory choosers, the file viewer ----------------------------------

/// Chooser flags: the file or directory must exist; ask before creating a
/// missing one; ask before replacing an existing file; leave the process's
/// current directory as it was.
constexpr int UI_FILE_MUST_EXIST = 0x1;
constexpr int UI_FILE_ASK_CREATE = 0x2;
constexpr int UI_FILE_ASK_REPLACE = 0x4;
constexpr int UI_FILE_KEEP_CWD = 0x8;

/// Lets the user pick a file: the full path (getmem, the caller frees it
/// with freemem), or null when cancelled. Each type is a pattern list
/// ("*.prt,*.asm") with its label; the initial filter selects the type with
/// that very list; a missing name is looked for along the search path.
char* ui_file_select_dialog(const char16_t* title, int type_count, const char* const* type_patterns,
                            const char16_t* const* type_labels, const char* initial_filter,
                            const char* initial_path, const char* search_path, int flags);
/// Lets the user pick a directory (flags 0x1, 0x2 and 0x8 as above).
char* ui_dir_select_dialog(const char16_t* title, const char* initial_path, int flags);
/// Shows a text file in a modeless window of its own ("ui_file_dlg_<n>"):
/// 0, or -1 when the file cannot be read or the window not made.
int _ui_file_view_dialog(const char* path, int rows, int columns, int fixed_font);
