// Private to rtlcore: the module exit registry that the registry and the
// thread records share, and the handler-stack operations.
#pragma once

#include "rtlcore/modreg.h"
#include "rtlcore/thread_record.h"

/// One module of a context's exit registry: its base, its exit handlers and
/// the thread records (sorted by address) that hold thread-exit handlers of it.
struct btk_exit_entry {
  void* base;
  btk_handler_stack handlers;
  btk_ptrvec threads;
};

/// Entries sorted by module base.
struct btk_exit_registry {
  int count;
  int capacity;
  btk_exit_entry* entries;
};

/// Pushes a handler; false when memory is out.
bool rtl_handler_stack_push(btk_handler_stack* stack, btk_exit_handler handler, void* arg);
/// Runs the handlers last to first, then frees them (count 0 afterwards).
void rtl_handler_stack_run(btk_handler_stack* stack);
/// Frees the items without running them.
void rtl_handler_stack_free(btk_handler_stack* stack);

/// Removes the record from the thread list of every entry of the context's
/// exit registry (each list searched from its end).
void rtl_exit_registry_forget_thread(btk_libs_ctx* ctx, btk_thread_rec* record);
/// Runs and removes the last entry of that owner in a handler list; true
/// when the list became empty.
bool rtl_list_drop_owner(btk_entryvec* list, void* owner);
/// Runs every entry of a list last to first and frees it.
void rtl_list_run_all(btk_entryvec* list);
