// Run modes, the orderly end of the process and the fatal-error report.
//
// The run mode is a process-wide int, 0 for interactive use; regression
// tests, trail playback and developers select others by number, and the core
// services print more, decorate messages differently or stop on missing
// messages in them. The process ends through zel_exit, which runs the exit
// functions once and honours ZEL_EXPECTED_EXIT_STATUS.
#pragma once

/// The run mode.
int get_run_mode();
/// Sets the run mode when can_change_run_mode allows it (and then switches
/// the memory manager's consistency checks on for a mode other than 0, off
/// for 0); gives the previous run mode either way.
int set_run_mode(int mode);
/// 1, or 0 for a refused change: in a regression run (9029, 9129, 9229,
/// 9329) the single-step modes 1111 and 2222 need ALLOW_SINGLE_STEP=YES (in
/// any case).
int can_change_run_mode(int mode);
/// 1 when code is the run mode.
int run_mode_is(int code);
/// 1 when the run mode is 0.
int run_mode_is_none();
/// 1 for 9029, 9129, 9229 and 9329.
int run_mode_is_regression();

/// An exit function, called once with the exit code (1 normal end, 2
/// failure, 3 status 3 or a failed clean-up, 4 serious internal error).
using zel_exit_fn = void (*)(int code);

/// Registers fn to run first at exit (the last registered runs first; a
/// function registered twice runs twice). 1, or 0 when the list cannot grow.
int zel_atexit(zel_exit_fn fn);
/// Runs the exit functions with code, then the memory manager's exit entry
/// and the removal of the files and directories listed for removal; each
/// step at most once per process.
void zel_run_exit_functions(int code);
/// Ends the process with status: when ZEL_EXPECTED_EXIT_STATUS holds a
/// number, prints "Status - expected: %d, actual: %d\n" (unless both are 0)
/// and ends with 0 when they agree; runs the exit functions with 1 for
/// status 0, 3 for 3, else 2. Returns only when an exit function throws,
/// after the clean-up has run with code 3.
void zel_exit(int status);
/// The body of zel_exit; does not return.
[[noreturn]] void zel_exit_low(int status);
/// Removes the files and directories listed for removal (files first, then
/// directories, the last listed first).
void SysRemoveDirAsyncSafe();

/// The fatal-error report of failed file operations. Its print, stop,
/// log-file and veto settings are empty in this system, so it writes nothing.
void zel_fatal_error_report(const char* name, const char* format, ...);
