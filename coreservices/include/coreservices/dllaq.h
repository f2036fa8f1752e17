// Dynamic libraries (load, unload, exported functions, the module that
// holds an address) and the widget toolkit's action queue: a ring of typed
// actions executed one at a time on the main thread, with listeners that
// may hold the next execution back. The queue is not locked.
#pragma once

#include "plat/types.h"

// ---- Dynamic libraries ------------------------------------------------------

/// 1 with *module set, or 0 when the library does not load (with
/// ZEL_TK_DBG_DLL_LOAD set the system error is printed).
int dll_load(const char* path, HMODULE* module);
/// 1, or 0 when the system refuses.
int dll_unload(HMODULE module, const WCHAR* name);
/// 1 with *function set when module exports name; else 0 and null.
int dll_get_func_ptr(HMODULE module, const WCHAR* module_name, const char* name, FARPROC* function);
/// The same, reporting a miss only when D_KTOR_DLLSYM_MSGS is set.
int dll_get_func_ptr_msgq(HMODULE module, const WCHAR* module_name, const char* name, FARPROC* function);
/// 1 with the file name of the module whose image holds address (cut to
/// size units with the terminator), or 0.
int dll_module_path_of_address(const void* address, WCHAR* path, int size);

// ---- Action queue -----------------------------------------------------------

using aq_execute_fn = int (*)(int type, void* data);
using aq_free_fn = void (*)(int type, void* data);
/// A listener answers 0 to hold the next action back.
using aq_listener_fn = int (*)(void* user_data);
/// A filter answers 2 to drop the action (its free function runs), 1 to
/// stop, anything else to go on.
using aq_filter_fn = int (*)(int type, void* data, void* user_data);

/// One saved action.
struct aq_action {
  int type;
  void* data;
};

/// The new type's index, or -1.
int aq_register_action_type(aq_execute_fn execute, aq_free_fn free, const char* name);
/// Appends at the tail (growing a full ring by 16); 1, or 0 for an invalid type.
int aq_enqueue_action(int type, void* data);
/// Puts the action before all queued ones; 1, or 0 for an invalid type.
int aq_insert_action(int type, void* data);
/// The head action without removing it; 1, or 0 when empty.
int aq_peek_action(int* type, void** data);
/// The head action's type, or -1.
int aq_next_type();
int aq_count();
/// When the listeners allow it, removes the head action and gives its
/// execute function's answer; 0 when empty or held back.
int aq_execute_next();
/// Moves every queued action, in order, into a new extensible array of
/// aq_action (free with xar_free) and empties the queue; 0 when saved is
/// null. When the array cannot be made *saved is null and the queue stays.
int aq_take_all(aq_action** saved);
/// Puts saved actions back in front of the queue in their order and frees
/// the array (*saved becomes null); 0 when they do not fit.
int aq_restore_queue(aq_action** saved);
/// Walks the queue from the head with function; 1, or 0 for null.
int aq_filter(aq_filter_fn function, void* user_data);
int aq_add_listener(aq_listener_fn function, void* user_data);
int aq_remove_listener(void* user_data, aq_listener_fn function);
/// Calls the event's listeners until one answers 0; the last answer, 1
/// when there are none.
int aq_ask_listeners(int event);
/// The ring's current size (256 at first, growing by 16).
int aq_capacity();
