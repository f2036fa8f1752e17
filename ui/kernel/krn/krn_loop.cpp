// The event loop and the event back end's message wait: passes that run the
// queued actions first, nested loops by level, the idle timer, working
// dialogs, the held-back message, input sources, the message filter and the
// trail playback through the resource layer's rows.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "coreservices/dbg.h"
#include "coreservices/dllaq.h"
#include "coreservices/zelfunc.h"
#include "plat/handle.h"
#include "plat/wm_input.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/main_thread.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/window_upcalls.h"

namespace {

constexpr int kLoopActInput = UI_Input_Action;
constexpr int kLoopActIdle = UI_Idle_Action;
constexpr int kLoopActExit = UI_Exit_Action;
// Handled like WM_TIMER in _uint_krn_process_event: finding one at the front of the queue does not
// end an idle spell.
constexpr UINT kSystemTimer = 0x118;
constexpr int kUsageReady = 1;

// In milliseconds. At 0 no idle timer is armed, since _uint_krn_process_event asks for a value
// above 0.
int g_idle_delay = 0;
// 0 means that no timer is armed; arming, killing and the timeout callback all test it.
UINT_PTR g_idle_timer = 0;
int g_in_event = 0;
// A message already taken off the queue while actions were queued during the same wait. It is kept
// here so that the actions run first. child is what uiw_routed_child gave at that moment, to be
// compared when the message is handed out.
struct HeldBack {
  bool present = false;
  MSG msg{};
  void* child = nullptr;
} g_held;
// The dialog whose work starts once the queue goes quiet; _uint_krn_process_event clears it when
// UINT_WORKING_MESSAGE comes through.
DBHandle g_working = DB_HANDLE_ERROR;
int g_working_countdown = 0;
// Runs parallel to g_source_handles: entry i of both belongs to the same source, because the wait
// returns an index into the handle array and _uint_peek_msg looks up the record with it.
std::vector<uint_input_source*> g_sources;
std::vector<HANDLE> g_source_handles;
int (*g_filter)(MSG*, void*) = nullptr;
void* g_filter_data = nullptr;
// Raised after each processed action and cleared once uiw_palette_update returns 0, so a nonzero
// return is tried again on the next pass.
int g_palette_update = 1;
// The dialog waiting to be raised and activated by _ui_krn_activate_pending_dialog, or
// DB_HANDLE_ERROR.
DBHandle g_state_word = DB_HANDLE_ERROR;

// A loop lives as long as its word equals its level; whoever changes the word ends the loop at its
// next check.
bool loop_holds(const int* word, int level) { return *word == level; }

void loop_flush_and_activate() {
  uig_redraw_list_free();
  _ui_krn_activate_pending_dialog();
}

// Runs every queued action; one the listeners hold back ends the round.
void loop_run_queued() {
  while (_ui_queued_action_count() > 0) {
    void* head = nullptr;
    int type = 0;
    aq_peek_action(&type, &head);
    _ui_process_queued_action();
    g_palette_update = 1;
    void* now = nullptr;
    // The same pointer at the head before and after means the action was not consumed. Without
    // this test the loop would spin on it, as the count stays above 0.
    if (aq_peek_action(&type, &now) != 0 && now == head) break;
  }
}

void loop_update_palettes() {
  if (g_palette_update != 0 && uiw_palette_update() == 0) g_palette_update = 0;
}

// Bound hooks, looked up once.
template <typename Fn>
Fn loop_bound_hook(const char* name, Fn* cache, int* looked) {
  // The flag is set whether or not the name is bound, so a miss is remembered too: a hook bound
  // after the first call is not noticed. The cache and flag are statics of the calling function,
  // one pair per hook.
  if (*looked == 0) {
    *looked = 1;
    *cache = zel_is_bound(name) != 0 ? reinterpret_cast<Fn>(zel_call(name)) : nullptr;
  }
  return *cache;
}

void loop_exit_device_cb(void* data, void* /*data2*/);

}  // namespace

// ---- Trail playback and hooks -------------------------------------------------------

int _ui_loop_reading_trail() { return uires_trail_reading(); }

int _ui_krn_replay_action(DBHandle component, int action, uiCmdContext* context, uiCmdCommand* command,
                          const uiCmdValue* value) {
  return _ui_krn_callback_regardless(component, action, context, command, value, 0, 0);
}

// Nonzero means the hook took the message and the caller must not dispatch it. With no hook bound
// the answer is 0.
int _ui_call_external_msg_hook(void* m) {
  using Fn = int (*)(void*);
  static Fn fn = nullptr;
  static int looked = 0;
  Fn f = loop_bound_hook("_ui_process_external_msgs", &fn, &looked);
  return f != nullptr ? f(m) : 0;
}
int _ui_call_allow_blocked_input(void* m) {
  using Fn = int (*)(void*);
  static Fn fn = nullptr;
  static int looked = 0;
  Fn f = loop_bound_hook("_ui_allow_blocked_input", &fn, &looked);
  return f != nullptr ? f(m) : 0;
}

// ---- The loop -----------------------------------------------------------------------

void _ui_krn_event_loop(int level, int* level_word) {
  if (!loop_holds(level_word, level)) return;
  do {
    // Actions go before the wait because they may change the level word, and the step below can
    // block for a message. Hence the second check of the word right after them.
    loop_run_queued();
    if (!loop_holds(level_word, level)) return;
    loop_flush_and_activate();
    loop_update_palettes();
    _uint_event_step(nullptr, nullptr, nullptr, nullptr);
    if (!loop_holds(level_word, level)) return;
    // The next trail record is played only when the queue is empty, so that it cannot overtake
    // actions that earlier records or messages have queued.
    if (_ui_queued_action_count() == 0 && uires_trail_reading() != 0 && uires_tc_tags_ready() != 0) {
      uires_trail_single_step_check();
      DBHandle component = DB_HANDLE_ERROR;
      int action = 0;
      uiCmdContext* context = nullptr;
      uiCmdCommand* command = nullptr;
      uiCmdValue value{};
      // Reading is asked again because the single-step check ran in between; a playback that ended
      // there replays nothing.
      if (uires_trail_reading() != 0 && uires_trail_play_next(&component, &action, &context, &command, &value) != 0) {
        _ui_krn_replay_action(component, action, context, command, &value);
        _uicmd_value_free(&value);  // the delivery took its own copy
      }
    }
  } while (loop_holds(level_word, level));
}

void _ui_krn_main_loop() {
  // The word is local and the loop just reads it, so it stays 0 and the level 0 loop does not end
  // by itself.
  int word = 0;
  for (;;) _ui_krn_event_loop(0, &word);
}

void _ui_krn_sub_loop() {
  // In playback or replay the pending work is handled once and control returns, without taking
  // steps of the live event loop.
  if (uires_trail_reading() != 0 || uiw_is_replaying() != 0) {
    uiw_color_apply_changes();
    if (_ui_display_type() == 2) {
      _uint_process_pending();
    } else {
      _uint_null_process_pending();
    }
    return;
  }
  // Drains waiting input without starting a wait on an empty queue. Here the actions run after the
  // step, so what a message queued is done before the next one is looked for. For display types
  // other than 2 the loop ends at once.
  while ((_ui_display_type() == 2 ? _uint_input_pending() : 0) != 0) {
    loop_update_palettes();
    _uint_event_step(nullptr, nullptr, nullptr, nullptr);
    loop_run_queued();
  }
}

int _ui_process_pending_changes() {
  uiw_color_apply_changes();
  // Unlike the playback branch of _ui_krn_sub_loop, a display type other than 2 and 0 does nothing
  // here.
  if (_ui_display_type() == 2) {
    _uint_process_pending();
  } else if (_ui_display_type() == 0) {
    _uint_null_process_pending();
  }
  return 0;
}

// A negative value is reported and leaves the old delay in force. A timer that is already armed
// keeps its delay; the new one counts from the next arming.
int _ui_krn_set_idle_delay(int ms) {
  if (ms < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - %d is not a valid delay", "_ui_krn_set_idle_delay", ms);
    return -1;
  }
  g_idle_delay = ms;
  return 0;
}
int _ui_krn_get_idle_delay() { return g_idle_delay; }
// Zeroing the id makes a second call harmless and lets _uint_krn_process_event arm a new timer.
void _ui_krn_kill_idle_timer() {
  if (g_idle_timer == 0) return;
  uiw_timer_remove(g_idle_timer);
  g_idle_timer = 0;
}
void _ui_krn_idle_timeout(void* /*data*/) {
  // A timeout that still arrives after the timer was killed is ignored.
  if (g_idle_timer == 0) return;
  // Once per idle spell: the next one arms it anew.
  _ui_krn_kill_idle_timer();
  _ui_krn_global_call_action(kLoopActIdle);
}

int _ui_krn_get_palette_update() { return g_palette_update; }
int _ui_krn_set_palette_update(int on) {
  g_palette_update = on != 0 ? 1 : 0;
  return 0;
}

int _ui_krn_set_working_dialog(DBHandle component) {
  switch (_ui_display_type()) {
    case 2: return _uint_set_working_dialog(component);
    case 0: return 0;
    default: return -1;
  }
}
int _ui_krn_post_quit() { return _ui_display_type() == 2 ? uiw_post_quit() : 0; }

// Returns the earlier value so that calls can nest: an inner _uint_krn_process_event saves 1 and
// puts 1 back, and the outer one then restores its own 0.
int _ui_krn_set_in_event(int on) {
  const int before = g_in_event;
  g_in_event = on;
  return before;
}
int _ui_krn_in_event() { return g_in_event; }

DBHandle _ui_krn_swap_state_word(DBHandle value) { return std::exchange(g_state_word, value); }

void _ui_krn_activate_pending_dialog() {
  // The word is emptied before any operation runs, so a nested call made while raising or
  // activating finds nothing pending.
  const DBHandle dialog = _ui_krn_swap_state_word(DB_HANDLE_ERROR);
  if (db_key_is_valid(dialog) == 0) return;
  const DBHandle replacement = uiw_dialog_activation_target(dialog);
  const bool has_replacement = db_key_is_valid(replacement) != 0;
  if (!has_replacement) {
    const int style = _ui_attr_retrieve_int(dialog, UI_dialog_style_Attr);
    // Without a replacement, styles 0, 2, 3 and 6 go on. A dialog of style 1, for example, is
    // dropped here for good, since the pending word is already cleared.
    if (style != 0 && style != 2 && style != 3 && style != 6) return;
  }
  // The replacement is raised after the dialog, and just one of the two gets the activation.
  uiw_class_do_operation(dialog, UI_raise_dialog_Op);
  if (has_replacement) uiw_class_do_operation(replacement, UI_raise_dialog_Op);
  uiw_class_do_operation(has_replacement ? replacement : dialog, UI_activate_dialog_Op);
}

namespace {
// Works once per registration: it removes itself with the same function and data that
// _ui_krn_stop_working set, then calls the bound exit hook. data is the handle itself packed into
// a pointer, so there is nothing to free.
void loop_exit_device_cb(void* data, void* /*data2*/) {
  const auto device = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  _ui_krn_remove_action_callback(device, kLoopActExit, loop_exit_device_cb, data, nullptr);
  using Fn = int (*)(DBHandle, int);
  static Fn fn = nullptr;
  static int looked = 0;
  if (Fn f = loop_bound_hook("_ui_exit_device", &fn, &looked); f != nullptr) f(device, 0);
}
}  // namespace

// An invalid device is reported and replaced by the top blocking dialog. If there is none either,
// nothing is queued and the result is still 0.
int _ui_krn_stop_working(DBHandle device) {
  if (db_key_is_valid(device) == 0) {
    const DBHandle blocking = uiw_dialog_blocking_top();
    const char* name = db_key_is_valid(blocking) != 0 ? db_key_name(blocking) : "";
    _ui_msg_error(UI_MSG_APPLICATION, "Cannot stop device %08x, stopping %08x (%s)", device, blocking, name);
    dbg_err_crash("_ui_krn_stop_working", "Cannot stop device %08x, stopping %08x (%s)", device, blocking, name);
    device = blocking;
  }
  if (db_key_is_valid(device) == 0) return 0;
  void* data = reinterpret_cast<void*>(static_cast<uintptr_t>(device));
  set_action_func(device, kLoopActExit, loop_exit_device_cb, data, nullptr);
  // The exit is queued rather than carried out here, so the device is still there when this
  // returns; the callback runs when the queue is processed.
  _ui_krn_push_action(device, kLoopActExit, 0, 0);
  return 0;
}

DBHandle _uint_working_dialog() { return g_working; }

void _ui_krn_loop_reset() {
  // Must come before anything that would lose the timer id. The source vectors are emptied without
  // deleting their records, and hooks already looked up stay cached.
  _ui_krn_kill_idle_timer();
  g_idle_delay = 0;
  g_in_event = 0;
  g_held = HeldBack{};
  g_working = DB_HANDLE_ERROR;
  g_working_countdown = 0;
  g_sources.clear();
  g_source_handles.clear();
  g_filter = nullptr;
  g_filter_data = nullptr;
  g_palette_update = 1;
  g_state_word = DB_HANDLE_ERROR;
}

// ---- The Windows event back end -----------------------------------------------------

int _uint_event_step(MSG* /*message*/, void* /*unused1*/, void* /*unused2*/, int* out) {
  if (_ui_display_type() == 0) {
    _main_thread_call_callbacks();
    // GetMessageW below blocks, so the step returns first if a callback, a queued action or a
    // ready trail still has work for the next pass.
    if ((uires_trail_reading() != 0 && uires_trail_tags_ready() != 0) || main_thread_count_callbacks() > 0 ||
        _ui_queued_action_count() > 0) {
      return 1;
    }
    uires_tc_arm_tag_timers();
    MSG m{};
    if (GetMessageW(&m, nullptr, 0, 0) > 0 && _ui_call_external_msg_hook(&m) == 0) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    return 1;
  }
  if (out != nullptr) *out = 0;
  uiw_color_apply_changes();
  // Ready tags drain the queue without blocking. Otherwise a blocking update starts only when no
  // callback and no action is waiting; if one is, the step returns so that the loop can run it.
  if (uires_trail_reading() != 0) {
    _main_thread_call_callbacks();
    if (uires_trail_tags_ready() != 0) {
      uint_update(nullptr, 0);
    } else if (main_thread_count_callbacks() == 0 && _ui_queued_action_count() == 0) {
      uires_tc_arm_tag_timers();
      uint_update(nullptr, 1);
    }
    return 1;
  }
  if (uiw_run_host_loop() != 0) return 1;
  return _uint_krn_process_event(nullptr, nullptr, nullptr);
}

int _uint_input_pending() {
  MSG m{};
  return PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE) != FALSE ? 1 : 0;
}

// The component needs an existing window, read as the first field of its class parts. On -1 an
// earlier working dialog stays set.
int _uint_set_working_dialog(DBHandle component) {
  auto* parts = static_cast<HWND*>(_ui_attr_retrieve_ptr(component, UI_class_parts_Attr));
  if (parts == nullptr || *parts == nullptr) return -1;
  g_working = component;
  g_working_countdown = 32;
  return 0;
}

void _uint_process_pending() {
  if ((uiw_is_replaying() != 0 || uires_trail_reading() != 0) && GetCapture() != nullptr) ReleaseCapture();
  uint_update(nullptr, 0);
}
void _uint_null_process_pending() { loop_flush_and_activate(); }

// Adding a record twice or removing an unknown one returns -1 and changes nothing.
int _uint_input_source_register(uint_input_source* record, int add) {
  const auto it = std::find(g_sources.begin(), g_sources.end(), record);
  if (add != 0) {
    if (it != g_sources.end()) return -1;
    g_sources.push_back(record);
    // The handle is copied, so a later change of record->handle does not reach the wait.
    g_source_handles.push_back(record->handle);
    return 0;
  }
  if (it == g_sources.end()) return -1;
  // The handle goes first because its index is computed from it, which erasing from g_sources
  // would invalidate.
  g_source_handles.erase(g_source_handles.begin() + (it - g_sources.begin()));
  g_sources.erase(it);
  return 0;
}

// Deletes the record, so it must come from new and must not be used after a return of 0.
int _uint_input_source_free(uint_input_source* record) {
  if (record == nullptr) return -1;
  // Deleting now would pull the record from under _uint_peek_msg, which still writes in_callback
  // after the call. The null handle marks it for deletion there.
  if (record->in_callback != 0) {
    // The wait loop frees it once the callback is back.
    record->handle = nullptr;
    return 0;
  }
  _uint_input_source_register(record, 0);
  delete record;
  return 0;
}

int _uint_set_msg_filter(int (*filter)(MSG*, void*), void* data) {
  g_filter = filter;
  g_filter_data = filter != nullptr ? data : nullptr;
  return 0;
}

BOOL _uint_peek_msg(MSG* m, HWND window, UINT first, UINT last, UINT remove, DWORD timeout, DWORD wait_flags) {
  uiw_report_usage(kUsageReady);
  BOOL result = 0;
  // Without sources an infinite timeout blocks in GetMessageW, which removes the message whatever
  // remove says. Any other timeout becomes a plain peek that returns at once.
  if (g_sources.empty()) {
    result = timeout == INFINITE ? GetMessageW(m, window, first, last) : PeekMessageW(m, window, first, last, remove);
  } else {
    for (;;) {
      // Count and array are read anew each round, as a callback may have added or removed sources.
      const auto count = static_cast<DWORD>(g_source_handles.size());
      // With two sources, index 0 or 1 is a signalled handle and 2 means message input. Anything
      // else, such as WAIT_TIMEOUT (258), ends the wait with 0.
      const DWORD index = MsgWaitForMultipleObjectsEx(count, g_source_handles.data(), timeout, QS_ALLINPUT, wait_flags);
      if (index < count) {
        uint_input_source* record = g_sources[index];
        if (record != nullptr && record->handle != nullptr && record->callback != nullptr) {
          record->in_callback = 1;
          const int kept = record->callback(record->data, record->second);
          record->in_callback = 0;
          // A callback returning 0 gives up its source. in_callback must be back at 0 by now, or
          // the free would merely mark the record again.
          if (kept == 0 || record->handle == nullptr) _uint_input_source_free(record);
        }
        // Waiting on with an empty message queue would leave the queued actions lying, so the wait
        // ends with 0 and leaves m as the caller filled it.
        if (_ui_queued_action_count() > 0 && GetQueueStatus(QS_ALLEVENTS) == 0) {
          PostMessageW(uiw_get_app_window(), WM_NULL, 0, 0);
          result = 0;
          break;
        }
        continue;
      }
      if (index == count) {
        if (timeout == INFINITE) {
          MSG peek{};
          // The wait can wake without a message that matches. GetMessageW would then block and
          // leave the sources unserved, so the wait starts over.
          if (PeekMessageW(&peek, window, first, last, PM_NOREMOVE) == FALSE) continue;
          result = GetMessageW(m, window, first, last);
        } else {
          result = PeekMessageW(m, window, first, last, remove);
        }
        break;
      }
      result = 0;
      break;
    }
  }
  _uint_trace_msg(m, "return", "_uint_peek_msg");
  return result;
}

// Returns 1 for a message, 0 for WM_QUIT and -1 for a failed wait. The held-back message goes
// first, then a working message, then the real queue; a message turned down at the end is dropped
// and the search starts again.
int _uint_get_next_msg(MSG* m, HWND window, UINT first, UINT last) {
  loop_flush_and_activate();
  for (;;) {
    int result = 0;
    bool have = false;
    if (g_held.present) {
      HeldBack held = g_held;
      g_held = HeldBack{};
      // The actions run in the meantime may have destroyed the window or changed the routing; such
      // a message is dropped. One without a window skips the test.
      const bool gone = held.msg.hwnd != nullptr &&
                        (IsWindow(held.msg.hwnd) == FALSE || uiw_routed_child(&held.msg) != held.child);
      if (!gone) {
        *m = held.msg;
        result = m->message == WM_QUIT ? 0 : 1;
        have = true;
      }
    }
    // The high word tells what is in the queue right now. The working message is made up only when
    // no input or paint is waiting.
    if (!have && g_working != DB_HANDLE_ERROR &&
        HIWORD(GetQueueStatus(QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON | QS_PAINT | QS_RAWINPUT)) == 0) {
      const bool timers = HIWORD(GetQueueStatus(QS_TIMER)) != 0;
      // Pending timers delay it, but not forever: from 32, the first 31 passes leave the countdown
      // above 0 and the 32nd delivers.
      if (!timers || --g_working_countdown <= 0) {
        *m = MSG{};
        m->hwnd = uiw_get_app_window();
        m->message = UINT_WORKING_MESSAGE;
        result = 1;
        have = true;
      }
    }
    if (!have) {
      const int before = _ui_queued_action_count();
      *m = MSG{};
      result = _uint_peek_msg(m, window, first, last, PM_REMOVE, INFINITE, MWMO_INPUTAVAILABLE);
      if (result == -1) return -1;
      if (result == 0 && m->message != WM_QUIT) {
        // An input source queued actions and nothing else is waiting.
        *m = MSG{};
        m->hwnd = uiw_get_app_window();
        // An empty message for the application window counts as a normal one, which brings control
        // back to the loop, where the actions run.
        result = 1;
      } else if (m->message != WM_NULL && _ui_queued_action_count() > before) {
        // Handling sent messages during the wait can queue actions. The fetched message is put
        // aside and an empty one returned in its place. WM_QUIT is held the same way and comes
        // back as 0 on the next call.
        g_held.present = true;
        g_held.msg = *m;
        g_held.child = m->hwnd != nullptr ? uiw_routed_child(m) : nullptr;
        *m = MSG{};
        m->hwnd = uiw_get_app_window();
        result = 1;
      }
    }
    if (_ui_sysdep_index() == 4 || uiw_msg_check(m) != 0) {
      // The filter also sees the made-up messages and WM_QUIT; a return of 0 discards the message.
      if (g_filter == nullptr || g_filter(m, g_filter_data) != 0) return result;
    }
  }
}

// With a message given it just processes that one; with null it fetches the next. Returns 1 on
// WM_QUIT and otherwise 0, a failed wait included.
int _uint_krn_process_event(MSG* message, WNDPROC proc, LRESULT* result) {
  const int saved = _ui_krn_set_in_event(1);
  MSG m{};
  if (message == nullptr) {
    MSG peek{};
    // Looks without removing: anything but a timer message counts as activity and ends the idle
    // spell.
    if (_uint_peek_msg(&peek, nullptr, 0, 0, PM_NOREMOVE, 0, 0) != FALSE && peek.message != WM_TIMER &&
        peek.message != kSystemTimer) {
      _ui_krn_kill_idle_timer();
    } else {
      const int before = _ui_queued_action_count();
      _main_thread_call_callbacks();
      const int now = _ui_queued_action_count();
      // Callbacks that queued actions send control back to the loop, as the fetch below could
      // block with those actions waiting.
      if (now != before && now >= 1) {
        _ui_krn_set_in_event(saved);
        return 0;
      }
      // Armed before the blocking fetch so that its timeout can end the wait.
      if (g_idle_delay > 0 && g_idle_timer == 0) {
        g_idle_timer = uiw_timer_add(static_cast<UINT>(g_idle_delay), _ui_krn_idle_timeout, nullptr);
      }
    }
    const int got = _uint_get_next_msg(&m, nullptr, 0, 0);
    if (got != 1) {
      _ui_krn_set_in_event(saved);
      return got == 0 ? 1 : 0;
    }
  } else {
    m = *message;
  }
  uiw_process_message(&m, proc, result);
  if (g_working != DB_HANDLE_ERROR && m.message == UINT_WORKING_MESSAGE && m.hwnd == uiw_get_app_window()) {
    // Cleared before stopping, so that a working dialog set during the stop is kept.
    const DBHandle working = std::exchange(g_working, DB_HANDLE_ERROR);
    _ui_krn_stop_working(working);
  }
  _ui_krn_set_in_event(saved);
  return 0;
}

// ---- Playback's message pump --------------------------------------------------------

void uint_update(const MSG* message, int block) {
  MSG m{};
  bool in_hand = message != nullptr;
  if (in_hand) m = *message;
  loop_flush_and_activate();
  for (;;) {
    if (!in_hand) {
      if (block != 0) {
        if (GetMessageW(&m, nullptr, 0, 0) <= 0) return;
      } else if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) == FALSE) {
        return;
      }
    }
    in_hand = false;
    // Ends just the blocking form; with block 0 a WM_APP is dispatched like others.
    if (block != 0 && m.message == WM_APP) {
      _uint_trace_msg(&m, "app", "uint_update");
      return;
    }
    if (_ui_call_external_msg_hook(&m) != 0) {
      _uint_trace_msg(&m, "ext", "uint_update");
      return;
    }
    // The ranges cover keyboard and client-area mouse messages: WM_LBUTTONDOWN (0x201) is held
    // off, while WM_NCLBUTTONDOWN (0xA1) is dispatched.
    const bool key = m.message >= 0x100 && m.message <= 0x109;
    const bool mouse = m.message >= 0x200 && m.message <= 0x20E;
    if (!key && !mouse && m.message != WM_SETFOCUS) {
      _uint_trace_msg(&m, "Dispatch", "uint_update");
      uiw_fix_message(&m);
      TranslateMessage(&m);
      DispatchMessageW(&m);
      continue;
    }
    // Live input is thrown away so that it does not mix with the playback. Key and button presses
    // still raise the input action; releases and moves are merely traced.
    switch (m.message) {
      case WM_KEYDOWN: case WM_SYSKEYDOWN: case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK:
      case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK:
        _uint_trace_msg(&m, "junk2", "uint_update");
        _ui_krn_global_call_action(kLoopActInput);
        break;
      default:
        _uint_trace_msg(&m, "junk", "uint_update");
        break;
    }
  }
}

void _uint_trace_msg(const MSG* m, const char* verb, const char* function) {
  // Read once, at the first call; later changes of the variable have no effect. "0x100, 513"
  // traces messages 256 and 513, since base 0 accepts hex and decimal. The list is sorted for the
  // binary search below.
  static std::vector<long> traced = [] {
    std::vector<long> list;
    if (const char* text = _ui_getenv_hidden("UI_TRACE_MESSAGES"); text != nullptr) {
      const char* p = text;
      for (;;) {
        char* end = nullptr;
        const long v = std::strtol(p, &end, 0);
        // Text that is no number, or a negative one, ends the list; the ids before it stay.
        if (end == p || v < 0) break;
        list.push_back(v);
        p = end;
        while (*p == ' ' || *p == ',' || *p == '\t') ++p;
      }
    }
    std::sort(list.begin(), list.end());
    return list;
  }();
  if (traced.empty() || m == nullptr) return;
  if (!std::binary_search(traced.begin(), traced.end(), static_cast<long>(m->message))) return;
  stdio_redirect_printf("%s: About to %s msg id %x; Window is %x\n", function != nullptr ? function : "<Unknown>",
                        verb != nullptr ? verb : "<Unknown>", m->message,
                        static_cast<unsigned>(reinterpret_cast<uintptr_t>(m->hwnd)));
}
