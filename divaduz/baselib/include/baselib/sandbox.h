// The record-and-replay sandbox's hooks. In this system the sandbox's mode
// flags are never set and no controller exists, so every hook answers "no
// sandbox" and wrapped calls run their real function; what remains is the
// per-thread suspension count, the ZEL_SANDBOX start-up rule and the
// installation of the process operations.
#pragma once

#include "rtlcore/thread_record.h"

/// The sandbox's controller; never created in this system.
class btkSbController;

/// Mode flags: 1 recording, 2 replaying (waits become soft-sync exchanges).
constexpr unsigned BTK_SB_RECORD = 1;
constexpr unsigned BTK_SB_REPLAY = 2;

/// The process-wide mode flags: 0 here.
unsigned btkSbModeFlags();
/// The controller, or null: always null here (and null for a thread that
/// has no run-time record or is suspended).
btkSbController* btkSbControllerInstance();
inline btkSbController* btkSbGetController() { return btkSbControllerInstance(); }
/// raise != 0 adds one to the calling thread's suspension count, 0 takes one
/// away; the thread's run-time record, or null when it has none.
btk_thread_rec* btkSbThreadSuspend(int raise);
/// Without a controller: function(text, value).
int btkSbSoftSyncCall(const char* call_name, int (*function)(const char*, int), const char* text, int value);

/// One use of the sandbox; the first runs the start (state 162 meanwhile):
/// when this module made the process-wide library context and ZEL_SANDBOX
/// is exactly "true", the environment gets ZEL_SANDBOX=false so that
/// children never inherit a recording; the process operations get their
/// defaults. Returns the state (0 once started).
int btkSbUseSandbox();
/// Drops one use; the last stops the sandbox and sets the state back to 33.
void btk_sandbox_release();
/// The state: 33, 162 or the start's result.
int btkSbState();
