// Starting and closing the toolkit, its process-wide switches, and the event
// loop: passes with levels and nested loops, queued actions first, the idle
// timer, working dialogs, trail playback through the resource layer's rows,
// and the Windows event back end's message wait. Toolkit thread only.
#pragma once

#include "plat/types.h"
#include "plat/window.h"
#include "uikernel/cmd_value.h"
#include "uikernel/db.h"

// ---- Start and stop ---------------------------------------------------------

int _ui_parse_options(int* argc, char** argv);
int _ui_run_mode_value(const char* text);
int _ui_initialize(int* argc, char** argv, const char* class_name, const char* app_name);
int _ui_open_application(const char* class_name, const char* app_name);
int _ui_terminate();
void _ui_terminate_at_exit();
int _ui_load_extensions();
DBHandle _ui_db_start();
/// The kernel's start under the key "UI": "UI_CLASS", "UI_KERNEL" and
/// "UI_COMPONENT_DB", the attribute, font, colour and image databases, the
/// resource manager's databases, the global device hash and the classes
/// (with the providers set before). The classes' result, or -1 when a step
/// before them failed.
int _ui_krn_init(DBHandle ui);
/// 1 while the toolkit is closed (before the second stage, after the end).
int _ui_is_closed();

int _ui_display_type();
int _ui_set_display_type(int type);
int _ui_sysdep_index();
/// Selects the windowless views (4) over the display type's row, as the
/// start does for UI_WINDOWLESS; off goes back to the display type.
int _ui_set_windowless(int on);
int _ui_thread_safe_api_on();
int _uint_set_thread_safe_api(int on);
int _ui_in_ui_thread();
int _ui_get_attr_debug();
int _ui_set_attr_debug(int on);
/// The thread-id function's value: the current thread's id while the API is
/// on, -1 while off.
DWORD _ui_thread_id();
/// Installs the kernel's own rows of its upcall tables: the switches, the
/// idle delay, the palette flag and the default button of the global
/// operations and attributes, and the pending changes of the tools.
void _ui_krn_install_rows();


// ---- Event loop -------------------------------------------------------------

void _ui_krn_event_loop(int level, int* level_word);
[[noreturn]] void _ui_krn_main_loop();
void _ui_krn_sub_loop();
int _ui_process_pending_changes();
int _ui_krn_set_idle_delay(int ms);
int _ui_krn_get_idle_delay();
void _ui_krn_kill_idle_timer();
int _ui_krn_get_palette_update();
int _ui_krn_set_palette_update(int on);
int _ui_krn_set_working_dialog(DBHandle component);
int _ui_krn_post_quit();
int _ui_krn_stop_working(DBHandle device);
int _ui_krn_set_in_event(int on);
int _ui_krn_in_event();
void _ui_krn_activate_pending_dialog();
/// Stores a value in the kernel's carried word; the previous value.
DBHandle _ui_krn_swap_state_word(DBHandle value);
/// The idle time-out: forgets the timer and runs global action 46.
void _ui_krn_idle_timeout(void* data);
/// The working dialog recorded now (DB_HANDLE_ERROR for none).
DBHandle _uint_working_dialog();
/// Forgets the loop's state: idle timer, held-back message, working
/// dialog, filter, palette flag (toolkit end, tests).
void _ui_krn_loop_reset();

// Trail playback as the loop drives it: the trail layer's rows (see
// uikernel/resources_upcalls.h) say whether a trail is being read and
// whether its next line may run, check single-stepping, and give the next
// trail action. Without the trail layer the loop reads no trail.
int _ui_loop_reading_trail();
/// Queues a trail action through the delivery of actions (now and front 0).
int _ui_krn_replay_action(DBHandle component, int action, uiCmdContext* context, uiCmdCommand* command,
                          const uiCmdValue* value);

// The hooks an embedding application binds by name.
int _ui_call_external_msg_hook(void* m);
int _ui_call_allow_blocked_input(void* m);

// ---- The Windows event back end ---------------------------------------------------------

/// The working message: 34002 to the application window.
constexpr UINT UINT_WORKING_MESSAGE = 34002;

int _uint_event_step(MSG* message, void* unused1, void* unused2, int* out);
int _uint_input_pending();
int _uint_set_working_dialog(DBHandle component);
void _uint_process_pending();
void _uint_null_process_pending();
/// An input source: the wait handle (0 once removed), the callback (data,
/// second word), its two words and the in-callback flag.
struct uint_input_source {
  HANDLE handle;
  int (*callback)(void* data, void* second);
  void* data;
  void* second;
  int in_callback;
};
int _uint_input_source_register(uint_input_source* record, int add);
int _uint_input_source_free(uint_input_source* record);
int _uint_set_msg_filter(int (*filter)(MSG* m, void* data), void* data);
BOOL _uint_peek_msg(MSG* m, HWND window, UINT first, UINT last, UINT remove, DWORD timeout, DWORD wait_flags);
int _uint_get_next_msg(MSG* m, HWND window, UINT first, UINT last);
void uint_update(const MSG* message, int block);
void _uint_trace_msg(const MSG* m, const char* verb, const char* function);
/// Takes the next message (or the queued actions first) and processes it
/// through the window layer; 0, or 1 at the quit message.
int _uint_krn_process_event(MSG* message, WNDPROC proc, LRESULT* result);
