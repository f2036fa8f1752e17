// Starting and closing the toolkit, its process-wide switches, and the event
// loop: passes with levels and nested loops, queued actions first, the idle
// timer, working dialogs and the doors to trail playback. Toolkit thread
// only.
#pragma once

#include "plat/types.h"
#include "uikernel/db.h"
#include "uiresources/commands.h"

// ---- Start and stop ---------------------------------------------------------

int _ui_parse_options(int* argc, char** argv);
int _ui_run_mode_value(const char* text);
int _ui_initialize(int* argc, char** argv, const char* class_name, const char* app_name);
int _ui_open_application(const char* class_name, const char* app_name);
int _ui_terminate();
void _ui_terminate_at_exit();
int _ui_load_extensions();
DBHandle _ui_db_start();
/// 1 while the toolkit is closed (before the second stage, after the end).
int _ui_is_closed();

int _ui_display_type();
int _ui_set_display_type(int type);
int _ui_sysdep_index();
int _ui_thread_safe_api_on();
int _uint_set_thread_safe_api(int on);
int _ui_in_ui_thread();
int _ui_get_attr_debug();
int _ui_set_attr_debug(int on);
/// The thread-id function's value: the current thread's id while the API is
/// on, -1 while off.
DWORD _ui_thread_id();
/// Puts the switches, the idle delay and the palette flag behind the global
/// attributes' doors.
void _ui_krn_install_loop_seams();

// The stages the toolkit's start and end ask of the platform back end, the
// kernel databases and the trail layer. Each starts as "nothing to do" (0);
// owners install theirs.
struct ui_start_stages {
  int (*display_init)();   // display properties
  int (*kernel_start)(DBHandle ui_key);
  int (*timers_start)();
  int (*timers_stop)();
  int (*colors_init)();
  int (*images_init)();
  int (*images_stop)();
  int (*fonts_init)();
  int (*fonts_stop)();
  int (*help_init)();
  int (*help_stop)();
  int (*style_init)();
  int (*trail_start_input)(const char* file);
  int (*trail_set_output_file)(const char* file);
  int (*trail_start_output)(const char* app_name);
  void (*trail_set_output)(int on);
  int (*destroy_devices)();
  void (*primary_monitor)(int* x, int* y, int* width, int* height);
};
ui_start_stages ui_start_stages_install(const ui_start_stages& table);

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

// Trail playback as the loop drives it. The player says whether a trail is
// being read and whether its next line may run, checks single-stepping, and
// gives the next trail action (1) or none (0). Without a player the loop
// reads no trail.
struct ui_trail_player {
  int (*reading)();
  int (*tags_ready)();
  void (*single_step_check)();
  int (*play_next)(DBHandle* component, int* action, uiCmdContext** context, uiCmdCommand** command,
                   uiCmdValue* value);
};
ui_trail_player ui_loop_set_trail_player(const ui_trail_player& player);
int _ui_loop_reading_trail();
/// Queues a trail action through the delivery of actions (now and front 0).
int _ui_krn_replay_action(DBHandle component, int action, uiCmdContext* context, uiCmdCommand* command,
                          const uiCmdValue* value);

// The hooks an embedding application binds by name.
int _ui_call_external_msg_hook(void* m);
int _ui_call_allow_blocked_input(void* m);
