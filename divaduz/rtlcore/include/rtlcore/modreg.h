// The module registry, module notifications and exit handlers.
//
// Libraries of the process announce themselves by name ("rtlcore", "i18n",
// "asyncore") with a record of entry points, and ask to be told when a
// library of a given name arrives or leaves; that is how they exchange their
// tables without linking to each other. The registry lives in the root
// library context, so all modules share it, and runs under the run-time
// mutex. Callbacks run while it is held: a registration or removal made from
// a callback is deferred until the running dispatch ends.
//
// Per module the context also keeps exit handlers, run when the module is
// unloaded or the process exits, and per thread the handlers that run when
// the thread ends.
//
// Statuses: 0, 2 no library context, 35 bad argument, 43 not found, 112 out
// of memory; identifiers are -1 on failure.
#pragma once

#include "plat/types.h"

struct btk_libs_ctx;

/// The key of all module registrations and notifications of the system.
constexpr int BTK_DLM_KEY = 1023;
constexpr int BTK_DLM_KEY_MAX = 16382;
/// Events of a notification callback.
constexpr int BTK_DLM_ARRIVAL = 0x4000;
constexpr int BTK_DLM_DEPARTURE = 0x8000;
/// Scope flags: local registrations (0) meet only those of their own
/// library context; process-wide ones meet other process-wide ones too.
constexpr int BTK_DLM_LOCAL = 0;
constexpr int BTK_DLM_PROCESS = 1;

using btk_dlm_callback = void (*)(int id, int key, const char* name, void* module, void* data, void* user,
                                  int event);
using btk_dlm_notify_fn = void (*)(const char* name, void* module, void* data, void* user);
using btk_dlm_free_fn = void (*)(void* user);
using btk_exit_handler = void (*)(void* arg);

/// Registers a module under BTK_DLM_KEY (local). An empty name or a null
/// object gives -1 with status 35.
int btk_dlm_module_register(const char* name, void* module, void* data, void* extra, int* status);
int btk_dlm_module_add(int key, void* module, const char* name, void* data, void* extra, int scope, int* status);
/// 0, or 43 when there is no such registration (or it is being removed).
int btk_dlm_module_unregister(int id);

/// Registers a callback for modules of that key whose name equals the filter
/// (null: every name). Existing modules are delivered at once.
int btk_dlm_ntf_add(int key, const char* filter, btk_dlm_callback callback, void* user, btk_dlm_free_fn free_fn,
                    int scope, int* status);
/// One-shot notifications for the module of that name under BTK_DLM_KEY:
/// on its arrival (or departure) the registration removes itself, calls
/// function (name, module, data, user), then free_fn (user) when both are
/// set. An arrival notification for a module already there fires at once.
int btk_dlm_ntf_register(const char* name, btk_dlm_notify_fn function, void* user, btk_dlm_free_fn free_fn,
                         int* status);
int btk_dlm_ntf_register_fini(const char* name, btk_dlm_notify_fn function, void* user, btk_dlm_free_fn free_fn,
                              int* status);
int btk_dlm_ntf_unregister(int id);

/// Registers a handler to run when the module holding the address is
/// unloaded: 1 for the module's first handler (the caller then registers
/// the module's exit function with atexit), 0 for a further one, -1 on
/// failure. The first handler takes a use of the run time.
int btk_atexit_module(const void* address, btk_exit_handler handler, void* arg);
/// Runs the module's exit handlers (and its threads' handlers) last to
/// first, drops them and gives back the run-time use.
void btk_module_unload(const void* address);
/// The allocation base of the module holding the address: 0, 35 for a null
/// argument, 156 when it lies in no mapping.
int btk_module_base(void** base, const void* address);
/// A handler that runs when the calling thread ends: 1, 0 or -1 as above
/// (-1 also for a thread without a run-time thread record). Without the
/// flag, the root module's handlers go to the record's main list.
int btk_thread_atexit_add(const void* address, btk_exit_handler handler, void* arg, int flag);
/// 1 when a registration of that handler was removed (its argument stored), else 0.
int btk_thread_atexit_remove(const void* address, btk_exit_handler handler, void** arg, int flag);

/// The run-time core's exit function for atexit: unloads its own module.
void rtlcore_module_exit();

/// Releases the registry tables and the deferred-command queue of a root
/// context, and the exit registry of any context (the context's destruction
/// calls them).
void btk_dlm_tables_free(btk_libs_ctx* root);
void btk_exit_registry_free(btk_libs_ctx* ctx);
