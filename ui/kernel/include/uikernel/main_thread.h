// The main-thread callback queue through which other threads run functions
// on the toolkit's thread: entries are added and removed from any thread
// and run when the event loop calls them on the main thread; adding one
// wakes the main thread through the wake-up function the toolkit's start
// installs. The trail coordinator wakes it the same way when a tag times
// out.
#pragma once

using tc_main_thread_fn = void (*)(void* data, void* key);
using tc_wakeup_fn = void (*)();

// ---- Main-thread callbacks (any thread) -------------------------------------

/// 1, or 0 for a null function; wakes the main thread.
int main_thread_add_callback(tc_main_thread_fn function, void* data, void* key);
/// 1 when an entry with all three equal was removed.
int main_thread_remove_callback(tc_main_thread_fn function, void* data, void* key);
int main_thread_count_callbacks();
/// Runs the queued callbacks on the calling thread; 1 when some were queued.
int _main_thread_call_callbacks();
/// Installs the wake-up function unless one is installed.
void main_thread_set_wakeup(tc_wakeup_fn function);
/// Calls the installed wake-up function, if any.
void main_thread_wake();
