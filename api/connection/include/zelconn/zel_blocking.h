// Hooks through which an embedding application learns that an interactive
// API call blocks and stays responsive while the engine waits, and the
// process's fatal-signal handling.
//
// The hooks run on the thread of the API call path and must not call back
// into the API.
#pragma once

using zel_int_hook = void (*)(int);
using zel_check_hook = int (*)();

void set_wait_hook(zel_int_hook hook);
void set_state_change_hook(zel_int_hook hook);
void set_event_check_hook(zel_check_hook hook);
/// Calls the wait hook with the blocking-call value, when one is set.
void run_wait_hook();
/// The event-check hook's answer, or 0 without one.
int run_event_check_hook();
/// Whether a wait hook is set.
int wait_hook_is_set();

/// Stores a changed flag and tells the state-change hook; the current value
/// changes nothing. The flag starts at 1.
void set_blocking_flag(int value);
/// set_blocking_flag(flag ? 0 : 1), then the blocking-call value := value.
void set_blocking_call_state(int value, int flag);
int blocking_flag();
int blocking_call_value();

using zel_signal_fn = void (*)(int);
/// Installs handler for interrupt, illegal instruction, floating-point
/// error, segmentation fault, termination, abort, bus error and hang-up,
/// keeping the handlers it replaces. 1, or 0 when one was refused.
int set_signal_handlers(zel_signal_fn handler);
/// Puts the kept handlers back.
void restore_signal_handlers();
/// Installs the fatal-signal handler unless the enable flag was cleared; 1
/// when installed. The handler restores the kept handlers, calls the
/// registered exit functions from the last to the first with the signal
/// number and ends the process: 4 for an illegal instruction or a
/// segmentation fault, 0 for the others.
int install_fatal_signal_handler();
/// The enable flag (1 at start).
void set_signal_handling_enabled(int enabled);
/// Adds fn to the functions the fatal-signal handler calls. 1, or 0 when
/// the list cannot grow.
int register_signal_exit_function(zel_signal_fn fn);
/// Installs the recorder for one signal: it stores the caught number.
int record_signal(int signal);
/// The signal the recorder caught: -1 for signal 0, -2 once cleared, 0
/// when none came.
int recorded_signal();
void clear_recorded_signal();
