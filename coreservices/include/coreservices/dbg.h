// Diagnostic output of the core services: the redirectable printf and
// fprintf, the three report channels, the non-continuable stop and the crash
// reporter.
//
// Channels take the reporting function's own name, a format in the run
// time's printf syntax (rtlcore/print.h) and its arguments:
//   - dbg_err_crash: serious internal errors;
//   - dbg_order_debug_msg: debug output;
//   - dbg_info_msg: informational messages, printed whenever a run mode is set.
// The first two depend on a debug switch that is off and that nothing turns
// on, so they print nothing, return 0 and never stop the process.
#pragma once

#include <cstdarg>
#include <cstdio>

// ---- Redirectable printing --------------------------------------------------

/// Formats to standard output (or, with a debugger attached, to the debugger
/// channel, cut at 4,095 characters) and flushes; the number of characters.
int stdio_redirect_printf(const char* format, ...);
int stdio_redirect_vprintf(const char* format, va_list args);
/// Formats to stream and flushes it; text for the standard error stream goes
/// to the debugger channel when a debugger is attached.
int stdio_redirect_fprintf(FILE* stream, const char* format, ...);

// ---- Report channels --------------------------------------------------------

/// Serious-error report: 0 at once while the debug switch is 0.
int dbg_err_crash(const char* name, const char* format, ...);
int dbg_err_crash_va(const char* name, const char* format, va_list args);
/// Debug message: 0 at once while the debug switch is 0.
int dbg_order_debug_msg(const char* name, const char* format, ...);
int dbg_order_debug_msg_va(const char* name, const char* format, va_list args);
/// With no run mode set: 0. Otherwise prints "name:", the message and
/// " (INFO MESSAGE)\n" (only "\n" for a null name) to standard output; 1.
int dbg_info_msg(const char* name, const char* format, ...);
int dbg_info_msg_va(const char* name, const char* format, va_list args);

/// Hands the report channels, the message output and the run mode to the
/// older text layer below; the starts of the programs and layers above call it.
void dbg_ctw_services_start();

/// The debug and suppress switches (both 0).
int dbg_debug_switch();
int dbg_suppress_switch();
/// The crash-report block: while it is set, the main-thread callback runner
/// of the trail coordinator runs nothing. Off at start.
int dbg_crash_blocked();
void dbg_set_crash_blocked(int on);

/// Forwarders to the message and text hooks; nothing sets the hooks, so
/// they give 0 and do nothing.
using dbg_message_hook_fn = int (*)(const char*, const char*, int, int, int, int, int, int, int,
                                    int, int);
using dbg_text_hook_fn = void (*)(void*, int, int, int, int, int, int, int, int, int, int);
int dbg_message_hook_call(const char* text1, const char* text2, int a1, int a2, int a3, int a4,
                          int a5, int a6, int a7, int a8, int a9);
void dbg_text_hook_call(void* pointer, int a1, int a2, int a3, int a4, int a5, int a6, int a7,
                        int a8, int a9, int a10);

/// Prints "%s:  %s\n" with name and text to standard output.
void dbg_print_name_text(const char* name, const char* text);

/// With SPG_BREAKPOINT_STACK_DEPTH above 0 (read once): prints the title
/// and at most that many frames of the current stack on standard error; 0.
int dbg_breakpoint_stack(const char* title);

// ---- The non-continuable stop -----------------------------------------------

/// Sets the stop form switch: when set, raise_noncontinuable raises signal
/// 11 instead of printing and exiting.
void zel_set_signal_stop(int on);
/// Stops the process. There are no structured exceptions here, so the stop
/// always takes its fall-back: signal 11 with the stop form switch set;
/// otherwise "Serious internal error; cannot continue.\n" on standard
/// output, the exit functions with code 4 and zel_exit (2).
[[noreturn]] void raise_noncontinuable();

// ---- Crash reporter ---------------------------------------------------------

/// Catches the fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
/// SIGSYS) on an alternate stack of the calling thread: writes a report line
/// and a stack trace with symbol names to standard error, then ends the
/// process by the same signal with its default action. A thread other than
/// the caller gets the handler without the alternate stack. Once per process;
/// 1 when the handlers are in place.
int dbg_crash_reporter_install();
