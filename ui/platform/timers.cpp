// Toolkit timers: records kept in a list sorted by address, driven by a
// back end chosen by the display type. The Windows back end arms a window
// timer on the application window whose id is the record's address; its
// WM_TIMER comes back through the application window's handler.
#include "uiplatform/timers.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "ctwcfun/systime.h"
#include "options.h"
#include "plat/error.h"
#include "plat/time.h"
#include "plat/wm_timer.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/event_loop.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/uint.h"

namespace {

struct timer_backend {
  int (*init)(int tracing);
  int (*shutdown)();
  int (*start)(ui_timer_t* timer);
  int (*stop)(ui_timer_t* timer);
  int (*now)(ui_timeval* out);
};

std::vector<ui_timer_t*> g_timers;  // sorted by address
uint32_t g_serial = 0;
int g_tracing = 0;

int fail_int() { return -1; }
int fail_tracing(int /*tracing*/) { return -1; }
int fail_timer(ui_timer_t* /*timer*/) { return -1; }
int fail_now(ui_timeval* /*out*/) { return -1; }
int zero_int() { return 0; }
int zero_tracing(int /*tracing*/) { return 0; }
int zero_timer(ui_timer_t* /*timer*/) { return 0; }

// WM_TIMER of the application window: ids from 0x10000 are records.
LRESULT win32_timer_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_TIMER && wparam >= 0x10000) {
    _ui_timer_fire(reinterpret_cast<ui_timer_t*>(wparam));
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

int win32_init(int /*tracing*/) {
  _uint_add_app_message_handler(WM_TIMER, win32_timer_message);
  return 0;
}

int win32_start(ui_timer_t* timer) {
  const UINT_PTR id = SetTimer(_uint_get_app_window(), reinterpret_cast<UINT_PTR>(timer),
                               static_cast<UINT>(timer->duration), nullptr);
  if (id == 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "_uint_timer_set: Failed to set timer (Error = %d)",
                  static_cast<int>(GetLastError()));
    return -1;
  }
  timer->native_id = id;
  timer->id_flags |= UI_TIMER_ARMED;
  return 0;
}

int win32_stop(ui_timer_t* timer) {
  if (timer->native_id == 0 || timer->native_id == static_cast<uintptr_t>(-1)) return -1;
  const HWND app = _uint_get_app_window();
  if (KillTimer(app, timer->native_id) == FALSE) {
    _ui_msg_error(UI_MSG_INTERNAL, "_uint_timer_kill: Failed to kill timer (Error = %d)",
                  static_cast<int>(GetLastError()));
    timer->native_id = 0;
    return -1;
  }
  // A WM_TIMER already queued for the timer must not reach a freed record.
  MSG m{};
  while (PeekMessageW(&m, app, WM_TIMER, WM_TIMER, PM_NOREMOVE) != FALSE && m.wParam == timer->native_id) {
    PeekMessageW(&m, app, WM_TIMER, WM_TIMER, PM_REMOVE);
  }
  timer->native_id = 0;
  return 0;
}

int win32_now(ui_timeval* out) {
  const DWORD ticks = GetTickCount();
  out->seconds = static_cast<long>(ticks / 1000);
  out->microseconds = static_cast<long>(ticks % 1000) * 1000;
  return 0;
}

const timer_backend& backend() {
  static const timer_backend kNoGraphics{zero_tracing, zero_int, fail_timer, zero_timer, fail_now};
  static const timer_backend kWin32{win32_init, zero_int, win32_start, win32_stop, win32_now};
  static const timer_backend kAbsent{fail_tracing, fail_int, fail_timer, fail_timer, fail_now};
  switch (_ui_display_type()) {
    case 0: return kNoGraphics;
    case 2: return kWin32;
    default: return kAbsent;
  }
}

std::vector<ui_timer_t*>::iterator find(ui_timer_t* timer) {
  const auto it = std::lower_bound(g_timers.begin(), g_timers.end(), timer, std::less<ui_timer_t*>());
  return it != g_timers.end() && *it == timer ? it : g_timers.end();
}

bool listed(ui_timer_t* timer) { return find(timer) != g_timers.end(); }

// Removes, stops and frees the listed timer; the back end's stop (0 when
// it was never started).
int kill_at(std::vector<ui_timer_t*>::iterator it) {
  ui_timer_t* timer = *it;
  g_timers.erase(it);
  timer->callback = nullptr;
  const int stopped = (timer->id_flags & UI_TIMER_STARTED) != 0 ? backend().stop(timer) : 0;
  delete timer;
  return stopped;
}

// Timers wait while a trail is read, so that recorded input replays alike.
bool held_back() { return _ui_loop_reading_trail() != 0; }

}  // namespace

ui_timer_t* _ui_timer_set(uint32_t flags, int duration, ui_timer_callback callback, void* data, void* argument) {
  if (duration <= 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "_ui_timer_set: duration must be > 0");
    return nullptr;
  }
  if (callback == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "_ui_timer_set: function must not be NULL");
    return nullptr;
  }
  auto* timer = new ui_timer_t{};
  timer->id_flags = (g_serial << 8) | (flags & 0xFF);
  g_serial = (g_serial + 1) & 0xFFFFFF;
  timer->duration = duration;
  timer->callback = callback;
  timer->data = data;
  timer->argument = argument;
  if (held_back()) {
    _ui_msg_info(UI_MSG_INTERNAL, "Timer (id = %08x) will not be processed until end of trail file",
                 timer->id_flags);
  } else if (backend().start(timer) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to start timer\n", "_ui_timer_set");
    delete timer;
    return nullptr;
  } else {
    timer->id_flags |= UI_TIMER_STARTED;
  }
  g_timers.insert(std::upper_bound(g_timers.begin(), g_timers.end(), timer, std::less<ui_timer_t*>()), timer);
  return timer;
}

ui_timer_t* _ui_timer_add(int duration, ui_timer_callback callback, void* data, void* argument) {
  return _ui_timer_set(0, duration, callback, data, argument);
}

ui_timer_t* _ui_timer_add_traced(int duration, ui_timer_callback callback, void* data, void* argument) {
  return _ui_timer_set(UI_TIMER_APPLICATION, duration, callback, data, argument);
}

int _ui_timer_kill(ui_timer_t* timer) {
  if (timer == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "_ui_timer_kill: timer_id must not be NULL");
    return -1;
  }
  const auto it = find(timer);
  return it == g_timers.end() ? 0 : kill_at(it);
}

int _ui_timer_kill_all() {
  while (!g_timers.empty()) kill_at(g_timers.end() - 1);
  g_timers.shrink_to_fit();
  return backend().shutdown();
}

int _ui_timer_restart_timers() {
  if (held_back()) return -1;
  for (ui_timer_t* timer : g_timers) {
    if ((timer->id_flags & UI_TIMER_STARTED) != 0) continue;
    if (backend().start(timer) == -1) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to restart timer (id = %08x)\n", "_ui_timer_restart_timers",
                    timer->id_flags);
    } else {
      _ui_msg_info(UI_MSG_INTERNAL, "Restarted timer (id = %08x)\n", timer->id_flags);
      timer->id_flags |= UI_TIMER_STARTED;
    }
  }
  return 0;
}

int _ui_timer_set_tracing() {
  const int previous = g_tracing;
  const char* option = _ui_getenv_hidden(kOptTimerTrace);
  g_tracing = option != nullptr && std::toupper(static_cast<unsigned char>(*option)) == 'T' ? 1 : 0;
  return backend().init(previous);
}

int _ui_timer_fire(ui_timer_t* timer) {
  // Membership first: a record no longer listed may be freed.
  if (!listed(timer) || timer->callback == nullptr) return 0;
  if (_ui_queued_action_count() > 0) return 1;
  const uint32_t id_flags = timer->id_flags;
  const bool application = (id_flags & UI_TIMER_APPLICATION) != 0;
  const ui_timer_callback callback = timer->callback;
  const char* name = nullptr;
  if (application) {
    _ui_krn_push_inquire_frame();
    if (g_tracing != 0) {
      name = _ui_function_name(reinterpret_cast<const void*>(callback));
      _ui_msg_info(UI_MSG_INTERNAL, "Entering timer callback %s() for %08x\n", name != nullptr ? name : "?",
                   id_flags);
    }
  }
  const int kept = callback(timer->data, timer->argument);
  if (application) {
    if (name != nullptr) _ui_msg_info(UI_MSG_INTERNAL, "Leaving timer callback %s() for %08x\n", name, id_flags);
    _ui_krn_pop_inquire_frame();
  }
  int result = 0;
  // The callback may have killed the timer, or a new one taken its place.
  if (const auto it = find(timer); it != g_timers.end() && timer->id_flags == id_flags) {
    if (kept != 0) {
      result = kept;
    } else {
      if ((timer->id_flags & UI_TIMER_ARMED) == 0) timer->id_flags &= ~UI_TIMER_STARTED;
      kill_at(it);
    }
  }
  if (application) _ui_flush_pending();
  if (result != 0 && listed(timer) && (timer->id_flags & (UI_TIMER_STARTED | UI_TIMER_ARMED)) == UI_TIMER_STARTED) {
    backend().start(timer);
  }
  return result;
}

int _ui_timer_now(ui_timeval* out) {
  if (out == nullptr) return -1;
  if (const int got = backend().now(out); got != -1) return got;
  sys_time_val now{};
  const int got = sys_time_now(&now);
  out->seconds = now.sec;
  out->microseconds = now.usec;
  return got;
}

long long _ui_timer_elapsed_ms(const ui_timeval& start) {
  ui_timeval now{};
  _ui_timer_now(&now);
  return (static_cast<long long>(now.seconds) - start.seconds) * 1000 +
         (static_cast<long long>(now.microseconds) - start.microseconds) / 1000;
}

int _ui_timer_count() { return static_cast<int>(g_timers.size()); }

void _ui_timer_set_next_serial(uint32_t serial) { g_serial = serial & 0xFFFFFF; }
