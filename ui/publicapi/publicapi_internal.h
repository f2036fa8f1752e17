// What the public layer's sources share: packing a call into its task
// record and handing it over, the frame every body opens with, the owning
// thread, and the forms of the calls that take an argument cursor (the rows
// of the tools' table build their cursor from words).
#pragma once

#include <cstdint>
#include <type_traits>

#include "baselib/thr.h"
#include "coreservices/mttask.h"
#include "uikernel/arglist.h"
#include "uikernel/db.h"
#include "uikernel/uimsg.h"
#include "uipublicapi/ui.h"

namespace pub {

/// The flags of the messages the bodies report for a caller's fault.
constexpr int kCallerFault = UI_MSG_APPLICATION | UI_MSG_SEVERE;

template <typename T>
intptr_t word(T value) {
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<intptr_t>(reinterpret_cast<const void*>(value));
  } else if constexpr (std::is_null_pointer_v<T>) {
    return 0;
  } else {
    return static_cast<intptr_t>(value);
  }
}

template <typename T>
T arg(const void* task, int slot) {
  const intptr_t w = static_cast<const MTtask*>(task)->args[slot];
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<T>(w);
  } else {
    return static_cast<T>(w);
  }
}

inline void set_result(void* task, int value) { static_cast<MTtask*>(task)->result.value = value; }
inline void set_pointer(void* task, void* value) { static_cast<MTtask*>(task)->result.pointer = value; }

/// Packs the arguments in slot order behind the body; the rest stays zero.
template <typename... A>
MTtask task(void (*body)(void*), A... args) {
  MTtask t{};
  t.body = body;
  int i = 0;
  ((t.args[i++] = word(args)), ...);
  (void)i;
  return t;
}

/// Hands the record to the task runner under the call's name: 1 when the
/// body ran.
inline int hand_over(const char* name, MTtask* t, int type = MT_TASK_SYNC) {
  return MainThread_do_task(name, t, type);
}

/// Hands the record over and answers its result's int; -1 when the runner
/// ran nothing, which a zero result would report as success.
inline int run(const char* name, MTtask t, int type = MT_TASK_SYNC) {
  if (hand_over(name, &t, type) == 0) return -1;
  return t.result.value;
}

/// The thread that ran ui_initialize owns the toolkit; before it no thread
/// does.
void set_owner();
bool on_owner_thread();

/// The opening of a body: refuses on any thread but the owner's (result
/// -1), else clears the error latch. True when refused.
bool refused(void* task, const char* name);
/// The refusal alone, for the bodies whose result is not -1.
bool wrong_thread(const char* name);

/// Holds the thread's asynchronous-call delivery for a body's work when it
/// is on, so that a queued cross-thread call does not run in the middle; a
/// held delivery runs when the hold ends. A body nested inside another's
/// hold finds it off and leaves it so.
class AsyncHold {
 public:
  AsyncHold() : was_on_(thr_async_calls_enabled() != 0) {
    if (was_on_) thr_async_calls_block();
  }
  ~AsyncHold() {
    if (was_on_) thr_async_calls_unblock();
  }
  AsyncHold(const AsyncHold&) = delete;
  AsyncHold& operator=(const AsyncHold&) = delete;

 private:
  bool was_on_;
};

/// The component-list calls over a cursor (ui_modify's list and the rest).
int vmodify(const char* device, const char* component, ui_arg_cursor* args);
int vinquire(const char* device, const char* component, ui_arg_cursor* args);
int vretrieve(const char* device, const char* component, ui_arg_cursor* args);
int vdo_operation(const char* device, const char* component, int operation, ui_arg_cursor* args);
int global_do_voperation(int operation, ui_arg_cursor* args);

/// The pre-manage hook ui_initialize sets.
using premanage_fn = int (*)(DBHandle dialog);
void set_premanage_hook(premanage_fn hook);

/// The loop's functions ui_initialize binds by name.
int activate_device(DBHandle dialog);
int event_loop(DBHandle dialog);
int exit_device(DBHandle dialog, int value);
int dialog_loop_end(DBHandle dialog, int value);
int dialog_style_adjust(DBHandle dialog);
int global_hook_voperation(int operation, ui_arg_cursor* args);

/// What ui_begin_point_help kept for the help handler.
int point_help_saved(const char** device, ui_help_fn* function, int* a, int* b);

}  // namespace pub
