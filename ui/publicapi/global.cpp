// The global calls (operations, attributes and actions that address no
// component) and the services: beeps, clipboard, cursor, timers, images,
// search paths and the output trail.
#include "coreservices/zelfunc.h"
#include "publicapi_internal.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/event_loop.h"
#include "uikernel/global.h"
#include "uikernel/global_upcalls.h"
#include "uiplatform/cursors.h"
#include "uiplatform/services.h"
#include "uiplatform/timers.h"
#include "uiresources/respath.h"
#include "uiresources/trail.h"
#include "uistyles/clipboard.h"
#include "uistyles/image_files.h"

namespace {

using pub::arg;
using pub::kCallerFault;
using pub::set_result;

// Action id that global_action_body substitutes whenever slot 4 is 2, so for that kind the body
// does not depend on what the entry put in slot 0.
constexpr int kTrailAction = UI_Trail_Action;

// Slot 0 holds the operation, slot 1 the argument cursor and slot 2 whether a bound hook may take
// the call. The cursor is a local of the entry or of its caller, so the body has to be done with
// it before the entry returns.
void global_op_body(void* t) {
  const int operation = arg<int>(t, 0);
  auto* args = arg<ui_arg_cursor*>(t, 1);
  const bool hooked = arg<int>(t, 2) != 0;
  if (pub::refused(t, hooked ? "ui_global_do_operation" : "ui_global_do_voperation")) return;
  // Taken only after the refusal test, so a refused call takes no hold. It lasts until the body
  // returns and so covers the kernel or hook call and the storing of its result.
  const pub::AsyncHold hold;
  if (!hooked) {
    set_result(t, _ui_krn_global_do_voperation(operation, args));
    return;
  }
  // A module that bound the name before the toolkit started takes the
  // operations; looked up once.
  using op_fn = int (*)(int, ui_arg_cursor*);
  // The static is settled by the first hooked call that is not refused; a name bound after that is
  // ignored for the rest of the process. What the bound name answers is cast to a function
  // address, so it must yield a function with exactly the op_fn signature.
  static const op_fn hook = zel_is_bound("_ui_global_do_voperation") != 0
                                ? reinterpret_cast<op_fn>(zel_call("_ui_global_do_voperation"))
                                : pub::global_hook_voperation;
  set_result(t, hook(operation, args));
}

// Slot 0 the first attribute (0: the first comes from the list), slot 2
// whether it is an inquiry.
void global_attrs_body(void* t) {
  // The v entries pass 0 here. The plain entries pass the attribute they were given and return
  // early when it is 0, so 0 can serve as the mark for "still in the list".
  int first = arg<int>(t, 0);
  auto* args = arg<ui_arg_cursor*>(t, 1);
  const bool inquire = arg<int>(t, 2) != 0;
  if (pub::refused(t, inquire ? "ui_global_inquire" : "ui_global_modify")) return;
  const pub::AsyncHold hold;
  int r = 0;
  if (inquire) {
    // For ui_global_vinquire the first id is pulled off the cursor, leaving it at what follows
    // that id. A list that starts with the terminating 0 answers 0 without asking the kernel.
    if (first == 0) first = args->next_int();
    r = first == 0 ? 0 : _ui_krn_global_vinquire(first, args);
  } else {
    // Both calls share one cursor, so the second goes on where the first stopped. With (A, 5, B,
    // 7, 0) the first call gets A with the cursor at 5, and the list call then carries on from B.
    // If the first fails, the rest of the list is not tried.
    if (first != 0) r = _ui_krn_global_modify(first, args);
    if (r == 0) r = _ui_krn_global_vmodify(args);
  }
  // Every nonzero kernel answer is folded into -1, so callers see only 0 or -1.
  if (r != 0) {
    _ui_msg_error(kCallerFault, inquire ? "Failed to inquire global attributes" : "Failed to modify global attributes");
    r = -1;
  }
  set_result(t, r);
}

// Slot 4: 0 set, 1 remove, 2 the trail action.
void global_action_body(void* t) {
  const int action = arg<int>(t, 0);
  // The entries store the function as an intptr_t to fit the slot, so it is cast back here to the
  // same type before use.
  const auto function = reinterpret_cast<ui_global_action_fn>(static_cast<const MTtask*>(t)->args[1]);
  void* data = arg<void*>(t, 2);
  void* data2 = arg<void*>(t, 3);
  // Indexes both tables below, so their order must follow the kind numbers, and a new kind needs a
  // row in each.
  const int kind = arg<int>(t, 4);
  static const char* const kCalls[] = {"ui_global_set_action", "ui_global_remove_action", "ui_set_trail_action"};
  static const char* const kFailed[] = {"Failed to set global action", "Failed to remove global action",
                                        "Failed to set trail action"};
  if (pub::refused(t, kCalls[kind])) return;
  const pub::AsyncHold hold;
  // Failure is stored first, so the early returns below answer -1 without setting it again; only
  // the last line turns it into 0.
  set_result(t, -1);
  if (function == nullptr) {
    _ui_msg_error(kCallerFault, "No function specified for %s", kCalls[kind]);
    return;
  }
  // Removal goes by action and function alone; the data words, null from ui_global_remove_action,
  // are not handed on. Kinds 0 and 2 share the setter and differ in where the action id comes
  // from.
  const int r = kind == 1 ? _ui_krn_global_remove_action(action, function)
                          : _ui_krn_global_set_action(kind == 2 ? kTrailAction : action, function, data, data2);
  if (r != 0) {
    _ui_msg_error(kCallerFault, kFailed[kind]);
    return;
  }
  set_result(t, 0);
}

// Stores no result: ui_beep answers what hand_over returns, so a 1 tells that the body ran, not
// that a sound was heard.
void beep_body(void* t) {
  if (pub::wrong_thread("ui_beep")) return;
  (void)t;
  _ui_msg_clear_error();
  _ui_do_beep(0);
}

void message_beep_body(void* t) {
  if (pub::wrong_thread("ui_message_beep")) return;
  _ui_msg_clear_error();
  // Silent while a trail is being played, though the call still answers 1 because the body ran.
  // ui_beep makes no such test.
  if (_ui_is_reading_trail() == 0) _ui_play_kind_sound(arg<int>(t, 0));
}

void update_body(void*) {
  if (pub::wrong_thread("ui_update")) return;
  _ui_msg_clear_error();
  _ui_process_pending_changes();
}

void clipboard_body(void* t) {
  const int kind = arg<int>(t, 0);
  // The list travels by address because a va_list may be an array type that cannot be stored in a
  // slot by value. It belongs to the entry, which keeps it open until this body has finished.
  auto* args = arg<va_list*>(t, 1);
  const bool set = arg<int>(t, 2) != 0;
  if (pub::refused(t, set ? "ui_set_clipboard" : "ui_get_clipboard")) return;
  set_result(t, set ? _ui_clipboard_set(kind, *args) : _ui_clipboard_get(kind, *args));
}

// Call it only between va_start and va_end on args, since the body reads the caller's own list and
// not a copy.
int clipboard(const char* name, int kind, va_list* args, bool set) {
  return pub::run(name, pub::task(clipboard_body, kind, args, set ? 1 : 0));
}

void cursor_body(void* t) {
  if (pub::refused(t, "ui_set_cursor")) return;
  set_result(t, _ui_set_cursor_name(arg<const char*>(t, 0), 0));
}

void set_timer_body(void* t) {
  const int ms = arg<int>(t, 0);
  const auto function = reinterpret_cast<ui_timer_callback>(static_cast<const MTtask*>(t)->args[1]);
  // The entry reads the result as a pointer, so a refusal has to store null; an int -1 in the same
  // union would look like a timer. That is why the thread test and the clearing of the error are
  // separate steps here.
  if (pub::wrong_thread("ui_set_timer")) {
    pub::set_pointer(t, nullptr);
    return;
  }
  _ui_msg_clear_error();
  const pub::AsyncHold hold;
  pub::set_pointer(t, _ui_timer_add_traced(ms, function, arg<void*>(t, 2), arg<void*>(t, 3)));
}

void kill_timer_body(void* t) {
  if (pub::refused(t, "ui_kill_timer")) return;
  const pub::AsyncHold hold;
  set_result(t, _ui_timer_kill(arg<ui_timer_t*>(t, 0)));
}

void preload_body(void* t) {
  // The entry's name comes in slot 0, so that the refusal and the message for a missing file name
  // the call the application made.
  const char* call = arg<const char*>(t, 0);
  const char* file = arg<const char*>(t, 1);
  if (pub::refused(t, call)) return;
  const pub::AsyncHold hold;
  set_result(t, -1);
  if (file == nullptr || file[0] == '\0') {
    _ui_msg_error(UI_MSG_APPLICATION, "No image file specified for %s", call);
  } else if (_ui_image_preload(file, 0) != 0) {
    // Reported as a user message, since the file itself could not be loaded; a missing name above
    // is reported as the application's mistake.
    _ui_msg_error(UI_MSG_USER, "Failed to preload image %s", file);
  } else {
    set_result(t, 0);
  }
}

void search_path_body(void* t) {
  const int count = arg<int>(t, 0);
  const auto* folders = arg<const char* const*>(t, 1);
  if (pub::refused(t, "ui_create_search_path")) return;
  set_result(t, -1);
  if (folders == nullptr) {
    _ui_msg_error(kCallerFault, "NULL directories list specified in ui_create_search_path");
    return;
  }
  const int r = _ui_create_search_path(count, folders);
  // The answer is an id, so only -1 counts as failure and any other value goes back unchanged,
  // unlike the bodies that fold success into 0.
  if (r == -1) {
    _ui_msg_error(kCallerFault, "Failed to create search path");
    return;
  }
  set_result(t, r);
}

void read_trail_body(void* t) {
  if (pub::refused(t, "ui_read_trail")) return;
  auto** line = arg<char16_t**>(t, 0);
  set_result(t, -1);
  // Answers -1 without a message of its own. On every -1 *line keeps its old content, so callers
  // must test the answer before they read or free the line.
  if (line == nullptr || _ui_is_reading_trail() == 0) return;
  WCHAR* taken = nullptr;
  // Only 1 means a line was delivered. It is taken into a local first, so *line is written on
  // success alone.
  if (_ui_trail_get_line(&taken) != 1) return;
  *line = reinterpret_cast<char16_t*>(taken);
  set_result(t, 0);
}

void write_trail_body(void* t) {
  if (pub::refused(t, "ui_write_trail")) return;
  const auto* line = arg<const char16_t*>(t, 0);
  if (line == nullptr || _ui_trail_write_raw_line(reinterpret_cast<const WCHAR*>(line)) != 0) {
    set_result(t, -1);
    return;
  }
  // A ghost session replays the line as the application wrote it.
  if (uig_ghost_recording() != 0) uig_ghost_record_trail(line);
  set_result(t, 0);
}

// No thread check and no reset of the error latch: comments are written
// from anywhere the trail is.
void trail_comment_body(void* t) {
  const char* format = arg<const char*>(t, 0);
  auto* args = arg<va_list*>(t, 1);
  // A null format answers -1 without touching the argument list.
  set_result(t, format != nullptr ? _ui_trail_vprintf_comment(format, *args) : -1);
}

}  // namespace

// Entry for callers that already hold a cursor; the 1 in slot 2 routes the call through the hook.
// A hook that called this again would come back to itself, whereas ui_global_do_voperation passes
// 0 and goes straight to the kernel.
int pub::global_do_voperation(int operation, ui_arg_cursor* args) {
  return pub::run("ui_global_do_operation", pub::task(global_op_body, operation, args, 1));
}

int ui_global_do_operation(int operation, ...) {
  va_list args;
  va_start(args, operation);
  ui_arg_cursor cursor(args);
  // The list is closed before the cursor is read, so this relies on the cursor holding its own
  // copy of the list. The other variadic entries that build a cursor do the same.
  va_end(args);
  return pub::global_do_voperation(operation, &cursor);
}
int ui_global_do_voperation(int operation, va_list args) {
  ui_arg_cursor cursor(args);
  return pub::run("ui_global_do_voperation", pub::task(global_op_body, operation, &cursor, 0));
}
int ui_global_inquire(int first, ...) {
  va_list args;
  va_start(args, first);
  ui_arg_cursor cursor(args);
  va_end(args);
  // Must not reach the body: a 0 there means "take the first id from the list", and
  // ui_global_inquire(0) has no further argument to read.
  if (first == 0) return 0;
  return pub::run("ui_global_inquire", pub::task(global_attrs_body, first, &cursor, 1));
}
int ui_global_vinquire(va_list args) {
  ui_arg_cursor cursor(args);
  return pub::run("ui_global_vinquire", pub::task(global_attrs_body, 0, &cursor, 1));
}
int ui_global_modify(int first, ...) {
  va_list args;
  va_start(args, first);
  ui_arg_cursor cursor(args);
  va_end(args);
  // As for the inquiry, an empty list ends here; passed on, the 0 would make the body read a list
  // that holds nothing.
  if (first == 0) return 0;
  return pub::run("ui_global_modify", pub::task(global_attrs_body, first, &cursor, 0));
}
int ui_global_vmodify(va_list args) {
  ui_arg_cursor cursor(args);
  return pub::run("ui_global_vmodify", pub::task(global_attrs_body, 0, &cursor, 0));
}
int ui_global_set_action(int action, ui_global_action_fn function, void* data, void* data2) {
  return pub::run("ui_global_set_action", pub::task(global_action_body, action, reinterpret_cast<intptr_t>(function),
                                                data, data2, 0));
}
int ui_global_remove_action(int action, ui_global_action_fn function) {
  return pub::run("ui_global_remove_action",
             pub::task(global_action_body, action, reinterpret_cast<intptr_t>(function), nullptr, nullptr, 1));
}
int ui_set_trail_action(ui_global_action_fn function, void* data, void* data2) {
  return pub::run("ui_set_trail_action",
             pub::task(global_action_body, kTrailAction, reinterpret_cast<intptr_t>(function), data, data2, 2));
}

int ui_beep() {
  MTtask t = pub::task(beep_body);
  return pub::hand_over("ui_beep", &t);
}
int ui_message_beep(int kind) {
  MTtask t = pub::task(message_beep_body, kind);
  return pub::hand_over("ui_message_beep", &t);
}
int ui_update() {
  MTtask t = pub::task(update_body);
  return pub::hand_over("ui_update", &t);
}
int ui_get_clipboard(int kind, ...) {
  va_list args;
  va_start(args, kind);
  // Here va_end has to wait until the call is over, because the body works on args itself through
  // its address.
  const int r = clipboard("ui_get_clipboard", kind, &args, false);
  va_end(args);
  return r;
}
int ui_set_clipboard(int kind, ...) {
  va_list args;
  va_start(args, kind);
  const int r = clipboard("ui_set_clipboard", kind, &args, true);
  va_end(args);
  return r;
}
int ui_set_cursor(const char* image) { return pub::run("ui_set_cursor", pub::task(cursor_body, image)); }
ui_timer_t* ui_set_timer(int milliseconds, ui_timer_callback function, void* data, void* argument) {
  MTtask t = pub::task(set_timer_body, milliseconds, reinterpret_cast<intptr_t>(function), data, argument);
  pub::hand_over("ui_set_timer", &t);
  // The answer of hand_over is dropped and the pointer is read from the record on this stack. When
  // the body was not run, the cleared record still holds null, so both kinds of refusal look the
  // same to the caller.
  return static_cast<ui_timer_t*>(t.result.pointer);
}
int ui_kill_timer(ui_timer_t* timer) { return pub::run("ui_kill_timer", pub::task(kill_timer_body, timer)); }
int ui_preload_image(const char* image_file) {
  return pub::run("ui_preload_image", pub::task(preload_body, "ui_preload_image", image_file, 0));
}
int ui_create_search_path(int count, const char* const* folders) {
  return pub::run("ui_create_search_path", pub::task(search_path_body, count, folders));
}
int ui_read_trail(char16_t** line) { return pub::run("ui_read_trail", pub::task(read_trail_body, line)); }
int ui_write_trail(const char16_t* line) { return pub::run("ui_write_trail", pub::task(write_trail_body, line)); }
int ui_trail_printf_comment(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int r = pub::run("ui_trail_printf_comment", pub::task(trail_comment_body, format, &args));
  va_end(args);
  return r;
}
