// The stacks of other threads of the process.
//
// A thread's registers cannot be read from outside on Linux, so the thread
// is asked: a real-time signal sent to it runs a handler that walks its own
// stack into a buffer of this layer, and the asking thread waits for it,
// with async-signal-safe calls only, so that a crash handler may ask.
#pragma once

#include "plat/types.h"

namespace plat {

/// Installs the handler; call it early, outside any signal handler
/// (capture_thread_stack installs the handler on its first use only).
/// Installing again takes the signal back from whatever handler was set
/// for it since. False when the handler cannot be set.
bool prepare_thread_stacks();
/// The signal number the capture uses; a program must not take it.
int thread_stack_signal();
/// Stores at most max return addresses of the thread (innermost first: the
/// code the signal interrupted, then its callers) and answers how many;
/// -1 when the thread cannot be captured: no such thread of this process,
/// the signal blocked or ignored there, no answer within timeout_ms, or
/// another capture under way. Does not capture the calling thread (see
/// capture_stack).
int capture_thread_stack(DWORD thread_id, void** frames, int max, DWORD timeout_ms);

}  // namespace plat
