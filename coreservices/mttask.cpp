// Main-thread tasks. The utility that would carry a task from another
// thread to the main thread is off and nothing turns it on.
#include "baselib/thr.h"
#include "coreservices/dbg.h"
#include "coreservices/mttask.h"

int MainThread_do_task(const char* name, void* task, int flags) {
  int type = flags & MT_TASK_TYPE_MASK;
  if (type != MT_TASK_ASYNC && type != MT_TASK_SYNC) dbg_err_crash(name, "Illegal MTtask type");
  if (task == nullptr) return 0;
  if (!thr_is_main_thread()) {
    if ((flags & MT_TASK_QUIET) == 0)
      dbg_err_crash("MainThread_do_task", "MT Utility not enabled and detected non main thread");
    return 0;
  }
  static_cast<MT_task*>(task)->function(task);
  return 1;
}
