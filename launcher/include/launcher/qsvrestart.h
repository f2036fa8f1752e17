// Application Restart: while restart-aware, the launcher stays alive as long
// as the CAD application runs, owns a hidden window ("ZelvoMainWinClass",
// "ZelvoMainWindow") and registers its command line with the system's
// restart service, so that after an update or reboot it is started again
// with the same arguments in the same directory. The CAD application hands
// the launcher its final exit code as the lParam of a WM_CLOSE to that
// window.
//
// The service is RegisterApplicationRestart, looked up in "kernel32.dll" at
// run time. Linux has no such service, so there the launcher is never
// restart-aware and logs "Application Restart not activated/supported by
// OS."; everything else here runs when a test supplies the function
// (plat::set_kernel32_test_export).
#pragma once

#include "baselib/btkstring.h"
#include "launcher/qsvmain.h"
#include "plat/window.h"

/// Whether the restart service's function can be found.
bool qsvRestartServiceAvailable();

/// Registers the window class and creates the hidden window; false (with
/// "Failed to Register Window Class" or "Failed to Create Window" logged)
/// when either fails.
bool qsvCreateRestartWindow(HWND* window, HINSTANCE instance);
/// The hidden window's procedure: WM_CLOSE makes its lParam the launcher
/// exit code and destroys the window, WM_DESTROY posts WM_QUIT,
/// WM_QUERYENDSESSION lets the session end.
LRESULT qsvRestartWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
/// The hidden window, null until it was made.
HWND qsvRestartWindow();
/// The launcher exit code: 0 until a WM_CLOSE reached the hidden window.
int qsvLauncherExitCode();

/// The restart arguments of a command line: every argument after the
/// program, each followed by one blank. An argument with a blank, tab or
/// double quote (or an empty one) is quoted by the rules the restart
/// service splits command lines with, so that it comes back whole.
btkString qsvRestartArguments(int argc, char** argv);
/// Completes the arguments (unless the launcher was itself restarted) with
/// "-restart" and the quoted current directory and registers them
/// (at most 2,047 UTF-16 units) with the flags "no restart after a crash or
/// a hang"; a failure is logged and the start goes on.
void qsvRegisterRestart(btkString& arguments);

/// Step of the main flow: when restart-aware, the hidden window (-1 when it
/// cannot be made) and the registration; otherwise the log says that
/// Application Restart is not active.
int qsvRestartWindowStep(qsvLaunch& run);
/// Step of the main flow: when still restart-aware after the launch, waits
/// for the CAD application that the command runner started, handling the
/// hidden window's messages between waits of at most 60 seconds; then the
/// launcher exit code becomes the start's exit code.
int qsvWaitForApplicationStep(qsvLaunch& run);
