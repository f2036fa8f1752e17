// Main-thread tasks: work packed into a task record and handed to
// MainThread_do_task runs at once when the caller is the main thread. The
// utility that would carry tasks from other threads to the main thread is
// off in this system, so a task handed over on another thread is not run.
#pragma once

/// A task record begins with its function, which is called with the
/// record's address; the rest of the record holds arguments and result.
using mt_task_fn = void (*)(void* task);
struct MT_task {
  mt_task_fn function;
};

/// Task flags: bits 0-3 the type, 0x40 and 0x80 quiet.
constexpr int MT_TASK_ASYNC = 1;
constexpr int MT_TASK_SYNC = 2;
constexpr int MT_TASK_TYPE_MASK = 0xF;
constexpr int MT_TASK_QUIET = 0xC0;

/// 1 when the task ran (on the main thread, or on any thread before the
/// thread library starts), 0 when it was not run (another thread, or a null
/// task). A type other than 1 or 2 is reported under name and then treated
/// like them.
int MainThread_do_task(const char* name, void* task, int flags);
