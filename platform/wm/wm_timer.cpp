// Window and thread timers, and the virtual clock.
//
// A timer is noticed due when its thread looks at its queue (or, on the
// virtual clock, when the clock is moved); it then holds one pending
// WM_TIMER and starts its next period.
#include <algorithm>
#include <atomic>

#include "kernel/kernel_internal.h"
#include "plat/error.h"
#include "plat/thread.h"
#include "plat/time.h"
#include "plat/wm_timer.h"
#include "wm_internal.h"

namespace {

// The kernel's clock reads the virtual one (kernel/time.cpp holds it).
std::atomic<bool>& g_virtual = plat_virtual_clock_on;
std::atomic<ULONGLONG>& g_virtual_now = plat_virtual_clock_now;
// Thread timers count from here, far from the small ids windows use.
UINT_PTR g_next_thread_timer = 0x7FFE0000;  // lock held

}  // namespace

namespace wm {

ULONGLONG now_ms() { return GetTickCount64(); }

void note_due_timers(Queue& q, ULONGLONG now) {
  for (Timer& t : q.timers) {
    if (now < t.due) continue;
    if (!t.pending) {
      t.pending = true;
      q.wake(QS_TIMER);
    }
    t.due = now + t.interval;
  }
}

ULONGLONG next_due(const Queue& q) {
  if (g_virtual.load()) return ~0ull;  // only advance_clock brings timers due
  ULONGLONG due = ~0ull;
  for (const Timer& t : q.timers)
    if (!t.pending) due = std::min(due, t.due);
  return due;
}

void drop_timers(Queue& q, HWND window) {
  q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(), [window](const Timer& t) { return t.hwnd == window; }),
                 q.timers.end());
}

bool timer_has_proc(const Queue& q, HWND window, UINT_PTR id, TIMERPROC proc) {
  return std::any_of(q.timers.begin(), q.timers.end(),
                     [&](const Timer& t) { return t.hwnd == window && t.id == id && t.proc == proc; });
}

}  // namespace wm

using namespace wm;

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT interval, TIMERPROC proc) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  if (window != nullptr) {
    Window* w = find(m, window);
    if (w == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (w->queue->thread != GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
  }
  Queue& q = *own_queue(m);
  interval = std::clamp(interval, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  auto same = std::find_if(q.timers.begin(), q.timers.end(),
                           [&](const Timer& t) { return t.hwnd == window && t.id == id; });
  if (window == nullptr && (id == 0 || same == q.timers.end())) {
    id = ++g_next_thread_timer;
    same = q.timers.end();
  }
  Timer t{window, id, interval, now_ms() + interval, proc, false};
  if (same != q.timers.end())
    *same = t;
  else
    q.timers.push_back(t);
  return id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  Queue& q = *own_queue(m);
  auto it = std::find_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return t.hwnd == window && t.id == id; });
  if (it == q.timers.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  q.timers.erase(it);
  return TRUE;
}

namespace plat {

void use_virtual_clock(bool on) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  if (on == g_virtual.load()) return;
  if (on) g_virtual_now.store(GetTickCount64());
  g_virtual.store(on, std::memory_order_release);
  // Periods start again on the clock now in force.
  const ULONGLONG now = GetTickCount64();
  for (auto& [thread, q] : m.queues)
    for (Timer& t : q->timers) t.due = now + t.interval;
}

void advance_clock(DWORD ms) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  if (!g_virtual.load()) return;
  const ULONGLONG now = g_virtual_now.load() + ms;
  g_virtual_now.store(now, std::memory_order_release);
  for (auto& [thread, q] : m.queues) note_due_timers(*q, now);
}

}  // namespace plat
