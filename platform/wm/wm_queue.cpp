// Per-thread message queues: posting, sending between threads, taking
// messages in their order, and waiting for them.
//
// Each queue has an eventfd. A thread that finds nothing marks itself
// sleeping under the lock and sleeps on it; whoever adds to its queue
// counts the arrival and writes the eventfd only for a sleeper, so a busy
// exchange costs no more system calls than a pipe.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>

#include "kernel/kernel_internal.h"
#include "plat/error.h"
#include "plat/handle.h"
#include "plat/thread.h"
#include "plat/wm_hook.h"
#include "plat/wm_input.h"
#include "wm_internal.h"

namespace wm {

Queue::Queue() : fd(eventfd(0, EFD_CLOEXEC)) {}

Queue::~Queue() {
  if (fd >= 0) close(fd);
}

void Queue::wake(UINT kinds) {
  if (note(kinds)) kick();
}

bool Queue::note(UINT kinds) {
  changed |= kinds;
  arrivals.fetch_add(1);
  return sleeping.load();
}

void Queue::kick() {
  const uint64_t one = 1;
  ssize_t r = write(fd, &one, sizeof one);
  (void)r;  // a full counter already wakes
}

bool Queue::sleep(unsigned long long seen, int timeout_ms, ::pollfd* extra, size_t extra_count) {
  sleeping.store(true);
  if (arrivals.load() != seen) {
    sleeping.store(false);
    return false;
  }
  bool other = false;
  uint64_t v;
  ssize_t r = 0;
  if (timeout_ms < 0 && extra_count == 0) {
    r = read(fd, &v, sizeof v);
  } else {
    pollfd fds[MAXIMUM_WAIT_OBJECTS + 1];
    for (size_t i = 0; i < extra_count; ++i) fds[i] = extra[i];
    fds[extra_count] = pollfd{fd, POLLIN, 0};
    if (poll(fds, extra_count + 1, timeout_ms) > 0) {
      for (size_t i = 0; i < extra_count; ++i) other = other || (fds[i].revents & (POLLIN | POLLHUP)) != 0;
      // Readable, so the read cannot block: only this thread reads it.
      if ((fds[extra_count].revents & POLLIN) != 0) r = read(fd, &v, sizeof v);
    }
  }
  (void)r;  // woken or interrupted alike: the caller looks again
  sleeping.store(false);
  return other;
}

unsigned long long next_serial() {
  static unsigned long long serial = 0;  // lock held
  return ++serial;
}

namespace {

constexpr size_t kMaxPosted = 10000;
const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(intptr_t{-1});

void drop_windows_of(DWORD thread);

// Ends with its thread: the thread's windows and queue go (no messages are
// sent; the thread can no longer run their procedures), and whoever waits
// for it to run a sent message gets 0.
struct ThreadQueueHolder {
  std::shared_ptr<Queue> queue;
  ~ThreadQueueHolder() {
    // The main thread's locals end inside exit(), before the exit handlers,
    // which may still use its windows (a toolkit closing itself at exit):
    // the process's end takes them instead.
    if (queue && static_cast<pid_t>(queue->thread) != getpid()) drop_windows_of(queue->thread);
  }
};
thread_local ThreadQueueHolder t_holder;

void drop_windows_of(DWORD thread) {
  Manager& m = manager();
  std::vector<std::unique_ptr<Window>> gone;  // freed outside the lock
  std::lock_guard<std::mutex> g(m.lock);
  std::vector<HWND> mine;
  for (auto& w : m.slots)
    if (w && w->queue->thread == thread) mine.push_back(w->self);
  gone = unlink(m, mine);
  auto it = m.queues.find(thread);
  if (it == m.queues.end()) return;
  for (auto& s : it->second->sent) {
    s->done = true;
    if (s->sender) s->sender->wake(0);
  }
  it->second->sent.clear();
  m.queues.erase(it);
}

bool is_press(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
         message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK;
}

// The press message of a press or the second press of a double click.
UINT down_of(UINT message) {
  return message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK
             ? message - (WM_LBUTTONDBLCLK - WM_LBUTTONDOWN)
             : message;
}

bool matches(const MSG& msg, HWND window, UINT filter_min, UINT filter_max) {
  if (window == kThreadMessagesOnly) {
    if (msg.hwnd != nullptr) return false;
  } else if (window != nullptr && msg.hwnd != window) {
    return false;
  }
  if (filter_min == 0 && filter_max == 0) return true;
  return msg.message >= filter_min && msg.message <= filter_max;
}

UINT input_kind(const InputMsg& in) {
  const UINT message = in.msg.message;
  if (message == WM_MOUSEMOVE) return QS_MOUSEMOVE;
  // Touch comes with the pointer's buttons.
  if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || in.touch || message == WM_GESTURE ||
      message == WM_GESTURENOTIFY)
    return QS_MOUSEBUTTON;
  return QS_KEY;
}

MSG made(HWND window, UINT message, WPARAM wparam, LPARAM lparam, Manager& m) {
  MSG msg{};
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wparam;
  msg.lParam = lparam;
  msg.time = static_cast<DWORD>(now_ms());
  msg.pt = m.cursor;
  return msg;
}

// Lock held; *kick tells the caller to kick the queue after unlocking.
BOOL post_to(Queue& q, const MSG& msg, bool* kick) {
  if (q.posted.size() >= kMaxPosted) {
    SetLastError(ERROR_NOT_ENOUGH_QUOTA);
    return FALSE;
  }
  q.posted.push_back(msg);
  *kick = q.note(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
  return TRUE;
}

bool filter_ok(Manager& m, HWND window) {
  if (window != nullptr && window != kThreadMessagesOnly && find(m, window) == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  return true;
}

void taken(Queue& q, const MSG& msg) {
  q.msg_time = msg.time;
  q.msg_pt = msg.pt;
}

// What GetMessageExtraInfo answers once a message is taken off the queue.
void removed(Queue& q, LPARAM extra = 0) { q.msg_extra = extra; }

// What a look found nothing to take saw: the arrival count before the look
// and when the next timer is due.
struct Looked {
  unsigned long long seen = 0;
  ULONGLONG until = ~0ull;
};

// One look at the calling thread's queue, after running what was sent to it:
// 1 a message, 0 none, -1 the filter's window does not exist.
int take(LPMSG out, HWND window, UINT filter_min, UINT filter_max, UINT remove, Looked* looked = nullptr) {
  Manager& m = manager();
  for (;;) {
    std::unique_lock<std::mutex> g(m.lock);
    std::shared_ptr<Queue> qp = own_queue(m);
    Queue& q = *qp;
    if (!q.sent.empty()) {
      g.unlock();
      run_sent();
      continue;
    }
    if (looked != nullptr) looked->seen = q.arrivals;
    if (!filter_ok(m, window)) return -1;
    q.changed = 0;
    const ULONGLONG now = now_ms();
    note_due_timers(q, now);
    // The system's own timers (a caret's blink) run here, unlocked.
    auto sys = std::find_if(q.timers.begin(), q.timers.end(), [](const Timer& t) { return t.system && t.pending; });
    if (sys != q.timers.end()) {
      sys->pending = false;
      const Timer due = *sys;
      g.unlock();
      due.proc(due.hwnd, WM_TIMER, due.id, static_cast<DWORD>(now));
      continue;
    }
    const bool take_it = (remove & PM_REMOVE) != 0;
    const UINT kinds = remove >> 16;
    auto wanted = [kinds](UINT kind) { return kinds == 0 || (kinds & kind) != 0; };

    for (auto it = q.posted.begin(); it != q.posted.end() && wanted(QS_POSTMESSAGE); ++it) {
      if (!matches(*it, window, filter_min, filter_max)) continue;
      *out = *it;
      if (take_it) {
        q.posted.erase(it);
        removed(q);
      }
      taken(q, *out);
      return 1;
    }

    // Pointer input the capture took goes, once the capture has moved on,
    // where it would go now: to the new capture, or to the window under the
    // point where it happened. A click that came while the thread had not
    // yet taken the release ending a drag belongs to what it was made over.
    for (InputMsg& i : q.input) {
      if (!i.captured || i.msg.hwnd == m.capture) continue;
      i.captured = m.capture != nullptr;
      Window* to = find(m, m.capture != nullptr ? m.capture : window_at(m, i.msg.pt, true));
      if (to == nullptr || to->queue.get() != &q) continue;
      const POINT o = origin(m, to);
      i.msg.hwnd = to->self;
      i.msg.lParam = MAKELPARAM(i.msg.pt.x - o.x, i.msg.pt.y - o.y);
    }
    // Pointer input queued for a child that has been disabled since goes to
    // its nearest enabled ancestor, as a new press over it would.
    if (m.capture == nullptr) {
      for (InputMsg& i : q.input) {
        MSG& msg = i.msg;
        if (msg.message < WM_MOUSEFIRST || msg.message > WM_MOUSELAST || msg.message == WM_MOUSEWHEEL ||
            msg.message == WM_MOUSEHWHEEL)
          continue;
        Window* to = find(m, msg.hwnd);
        while (to != nullptr && to->parent != nullptr && (to->style & WS_DISABLED) != 0) to = find(m, to->parent);
        if (to == nullptr || to->self == msg.hwnd || to->queue.get() != &q) continue;
        const POINT o = origin(m, to);
        msg.hwnd = to->self;
        msg.lParam = MAKELPARAM(msg.pt.x - o.x, msg.pt.y - o.y);
      }
    }
    // A key goes to the focus the thread has when it takes the key, as
    // keys typed ahead do: a menu that took the focus from the key before
    // gets the next one. A key that found no focus becomes the key it
    // would have been (a box shown a moment before the key came has the
    // focus by the time its thread looks).
    if (m.focus != nullptr)
      if (Window* f = find(m, m.focus); f != nullptr && f->queue.get() == &q)
        for (InputMsg& i : q.input) {
          if (i.focused_message != 0) {
            i.msg.hwnd = m.focus;
            i.msg.message = i.focused_message;
            i.focused_message = 0;
          } else if (i.msg.message >= WM_KEYDOWN && i.msg.message <= WM_SYSKEYUP) {
            i.msg.hwnd = m.focus;
          }
        }
    read_touches(m, q);
    auto in = std::find_if(q.input.begin(), q.input.end(), [&](const InputMsg& i) {
      return !i.touch && wanted(input_kind(i)) && matches(i.msg, window, filter_min, filter_max);
    });
    if (in != q.input.end()) {
      const InputMsg candidate = *in;
      if (candidate.msg.message >= WM_MOUSEFIRST && candidate.msg.message <= WM_MOUSELAST) {
        // Without a capture the window says what lies under the pointer and
        // sets the cursor; outside its client area the message becomes the
        // frame's.
        const bool pointer = candidate.msg.message != WM_MOUSEWHEEL && candidate.msg.message != WM_MOUSEHWHEEL;
        const bool hit_test = pointer && m.capture == nullptr;
        g.unlock();
        LRESULT hit = HTCLIENT;
        bool eat = false;
        // The pointer over a disabled window only sets the cursor: the
        // window hears of it in WM_SETCURSOR (HTERROR) and the message goes.
        const bool refused = hit_test && !IsWindowEnabled(candidate.msg.hwnd);
        if (refused) {
          const MSG& c = candidate.msg;
          SendMessageW(c.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(c.hwnd),
                       MAKELPARAM(static_cast<WORD>(HTERROR), c.message));
          g.lock();
          auto again = std::find_if(q.input.begin(), q.input.end(),
                                    [&](const InputMsg& i) { return i.serial == candidate.serial; });
          if (again != q.input.end()) q.input.erase(again);
          continue;
        }
        if (hit_test) {
          const MSG& c = candidate.msg;
          hit = SendMessageW(c.hwnd, WM_NCHITTEST, 0, MAKELPARAM(c.pt.x, c.pt.y));
          // A press (taken, not peeked at) tells the parents of a child,
          // then on an inactive top-level window asks whether to activate
          // it and keep the press.
          if (take_it && is_press(c.message)) {
            notify_parents(c.hwnd, static_cast<WORD>(down_of(c.message)), &c.pt);
            HWND root = GetAncestor(c.hwnd, GA_ROOT);
            if (root != nullptr && root != GetActiveWindow()) {
              const LRESULT ma = SendMessageW(c.hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root),
                                              MAKELPARAM(static_cast<WORD>(hit), c.message));
              const bool no_activate = (GetWindowLongPtrW(root, GWL_EXSTYLE) & WS_EX_NOACTIVATE) != 0;
              if ((ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT) && !no_activate) activate_by_click(root);
              eat = ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT;
            }
          }
          SendMessageW(c.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(c.hwnd),
                       MAKELPARAM(static_cast<WORD>(hit), c.message));
        }
        MOUSEHOOKSTRUCT hs{candidate.msg.pt, candidate.msg.hwnd, static_cast<UINT>(hit), 0};
        const LRESULT veto = call_hooks(WH_MOUSE, take_it ? HC_ACTION : HC_NOREMOVE, candidate.msg.message,
                                        reinterpret_cast<LPARAM>(&hs));
        g.lock();
        auto again = std::find_if(q.input.begin(), q.input.end(),
                                  [&](const InputMsg& i) { return i.serial == candidate.serial; });
        if ((veto != 0 || eat) && take_it) {
          if (again != q.input.end()) q.input.erase(again);
          continue;
        }
        if (again == q.input.end()) continue;  // a move merged into a later one meanwhile
        in = again;
        *out = in->msg;
        if (hit != HTCLIENT) {
          if (in->second && (out->message == WM_LBUTTONDOWN || out->message == WM_RBUTTONDOWN ||
                             out->message == WM_MBUTTONDOWN))
            out->message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
          out->message = out->message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
          out->wParam = static_cast<WPARAM>(hit);
          out->lParam = MAKELPARAM(out->pt.x, out->pt.y);
        }
        if (take_it) {
          const InputMsg taken_in = std::move(*in);
          q.input.erase(in);
          note_input_taken(q, *out, taken_in);
          removed(q, taken_in.extra);
        }
        taken(q, *out);
        return 1;
      }
      *out = in->msg;
      if (take_it) {
        const InputMsg taken_in = std::move(*in);
        q.input.erase(in);
        note_input_taken(q, *out, taken_in);
        removed(q, taken_in.extra);
      }
      taken(q, *out);
      return 1;
    }

    // WM_QUIT belongs to no window: a window filter never sees it.
    if (q.quit && wanted(QS_POSTMESSAGE) && (window == nullptr || window == kThreadMessagesOnly)) {
      *out = made(nullptr, WM_QUIT, static_cast<WPARAM>(static_cast<intptr_t>(q.quit_code)), 0, m);
      if (take_it) {
        q.quit = false;
        removed(q);
      }
      taken(q, *out);
      return 1;
    }

    auto range_has = [&](UINT message) {
      return (filter_min == 0 && filter_max == 0) || (message >= filter_min && message <= filter_max);
    };
    if (window != kThreadMessagesOnly && wanted(QS_PAINT) && range_has(WM_PAINT)) {
      for (auto& w : m.slots) {
        if (!w || w->queue.get() != &q || !w->has_update || w->destroying) continue;
        if (window != nullptr && w->self != window) continue;
        if (!is_visible(m, w.get())) continue;
        *out = made(w->self, WM_PAINT, 0, 0, m);
        if (take_it) removed(q);
        taken(q, *out);
        return 1;
      }
    }
    if (wanted(QS_TIMER) && range_has(WM_TIMER)) {
      for (Timer& t : q.timers) {
        if (!t.pending || t.system) continue;
        if (window == kThreadMessagesOnly ? t.hwnd != nullptr : window != nullptr && t.hwnd != window) continue;
        *out = made(t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), m);
        if (take_it) {
          t.pending = false;
          removed(q);
        }
        taken(q, *out);
        return 1;
      }
    }
    if (looked != nullptr) looked->until = next_due(q);
    return 0;
  }
}

ULONGLONG real_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<ULONGLONG>(ts.tv_sec) * 1000 + static_cast<ULONGLONG>(ts.tv_nsec) / 1000000;
}

int poll_timeout(ULONGLONG until) {
  if (until == ~0ull) return -1;
  const ULONGLONG now = now_ms();
  if (until <= now) return 0;
  return static_cast<int>(std::min<ULONGLONG>(until - now, INT_MAX));
}

}  // namespace

std::shared_ptr<Queue> own_queue(Manager& m) {
  if (!t_holder.queue) {
    auto q = std::make_shared<Queue>();
    q->thread = GetCurrentThreadId();
    m.queues[q->thread] = q;
    t_holder.queue = q;
  }
  return t_holder.queue;
}

UINT current_kinds(Manager& m, Queue& q) {
  UINT kinds = 0;
  if (!q.posted.empty() || q.quit) kinds |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  if (!q.sent.empty()) kinds |= QS_SENDMESSAGE;
  for (const InputMsg& i : q.input) kinds |= input_kind(i);
  for (const Timer& t : q.timers)
    if (t.pending) kinds |= QS_TIMER;
  for (auto& w : m.slots)
    if (w && w->queue.get() == &q && w->has_update && !w->destroying && is_visible(m, w.get())) kinds |= QS_PAINT;
  return kinds;
}

void run_sent() {
  Manager& m = manager();
  for (;;) {
    std::shared_ptr<Sent> s;
    WNDPROC proc = nullptr;
    {
      std::lock_guard<std::mutex> g(m.lock);
      std::shared_ptr<Queue> q = own_queue(m);
      if (q->sent.empty()) return;
      s = q->sent.front();
      q->sent.pop_front();
      Window* w = find(m, s->hwnd);
      if (w != nullptr && w->queue == q) proc = w->proc;
    }
    LRESULT r = 0;
    if (s->task) {
      if (proc != nullptr) s->task();
    } else if (proc != nullptr) {
      r = proc(s->hwnd, s->message, s->wparam, s->lparam);
    }
    std::lock_guard<std::mutex> g(m.lock);
    s->result = r;
    s->done = true;
    if (s->sender) s->sender->wake(0);
  }
}

void post_task(Manager& m, HWND window, std::function<void()> task) {
  Window* w = find(m, window);
  if (w == nullptr) return;
  auto s = std::make_shared<Sent>();
  s->hwnd = window;
  s->task = std::move(task);
  w->queue->sent.push_back(s);
  w->queue->wake(QS_SENDMESSAGE);
}

}  // namespace wm

using namespace wm;

BOOL PostMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Manager& m = manager();
  std::shared_ptr<Queue> queue;
  bool kick = false;
  BOOL ok;
  {
    std::lock_guard<std::mutex> g(m.lock);
    if (window == nullptr) {
      queue = own_queue(m);
    } else {
      Window* w = find(m, window);
      if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
      }
      queue = w->queue;
    }
    ok = post_to(*queue, made(window, message, wparam, lparam, m), &kick);
  }
  if (kick) queue->kick();
  return ok;
}

BOOL PostThreadMessageW(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam) {
  Manager& m = manager();
  std::shared_ptr<Queue> queue;
  bool kick = false;
  BOOL ok;
  {
    std::lock_guard<std::mutex> g(m.lock);
    auto it = m.queues.find(thread_id);
    if (it == m.queues.end()) {
      SetLastError(ERROR_INVALID_THREAD_ID);
      return FALSE;
    }
    queue = it->second;
    ok = post_to(*queue, made(nullptr, message, wparam, lparam, m), &kick);
  }
  if (kick) queue->kick();
  return ok;
}

namespace {

// Sends to a window; waits for the answer unless notify.
LRESULT send(HWND window, UINT message, WPARAM wparam, LPARAM lparam, bool notify, bool& ok) {
  Manager& m = manager();
  std::shared_ptr<Sent> s;
  std::shared_ptr<Queue> me;
  {
    std::unique_lock<std::mutex> g(m.lock);
    Window* w = find(m, window);
    if (w == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      ok = false;
      return 0;
    }
    ok = true;
    if (w->queue->thread == GetCurrentThreadId()) {
      WNDPROC proc = w->proc;
      g.unlock();
      return proc(window, message, wparam, lparam);
    }
    s = std::make_shared<Sent>();
    s->hwnd = window;
    s->message = message;
    s->wparam = wparam;
    s->lparam = lparam;
    if (!notify) {
      me = own_queue(m);
      s->sender = me;
    }
    w->queue->sent.push_back(s);
    w->queue->wake(QS_SENDMESSAGE);
  }
  if (notify) return 0;
  for (;;) {
    unsigned long long seen;
    {
      std::lock_guard<std::mutex> g(m.lock);
      seen = me->arrivals;
    }
    run_sent();  // whatever is sent to this thread meanwhile runs here
    {
      std::lock_guard<std::mutex> g(m.lock);
      if (s->done) return s->result;
    }
    me->sleep(seen, -1);
  }
}

}  // namespace

LRESULT SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  bool ok;
  return send(window, message, wparam, lparam, false, ok);
}

BOOL SendNotifyMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  bool ok;
  send(window, message, wparam, lparam, true, ok);
  return ok;
}

BOOL PeekMessageW(LPMSG msg, HWND window, UINT filter_min, UINT filter_max, UINT remove) {
  if (msg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return take(msg, window, filter_min, filter_max, remove) == 1;
}

BOOL GetMessageW(LPMSG msg, HWND window, UINT filter_min, UINT filter_max) {
  if (msg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  std::shared_ptr<Queue> q = t_holder.queue;
  if (!q) {
    Manager& m = manager();
    std::lock_guard<std::mutex> g(m.lock);
    q = own_queue(m);
  }
  for (;;) {
    Looked looked;
    const int got = take(msg, window, filter_min, filter_max, PM_REMOVE, &looked);
    if (got < 0) return -1;
    if (got > 0) return msg->message == WM_QUIT ? 0 : 1;
    q->sleep(looked.seen, poll_timeout(looked.until));
  }
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (msg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Manager& m = manager();
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    const auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    bool live;
    {
      std::lock_guard<std::mutex> g(m.lock);
      live = timer_has_proc(*own_queue(m), msg->hwnd, msg->wParam, proc);
    }
    // Only a procedure this thread gave SetTimer is called: a posted
    // WM_TIMER cannot make the thread jump to an address of its choosing.
    if (live) proc(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(now_ms()));
    return 0;
  }
  if (msg->hwnd == nullptr) return 0;
  WNDPROC proc = nullptr;
  {
    std::lock_guard<std::mutex> g(m.lock);
    Window* w = find(m, msg->hwnd);
    if (w == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (w->queue->thread != GetCurrentThreadId()) {
      SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
      return 0;
    }
    proc = w->proc;
  }
  return proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exit_code) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  std::shared_ptr<Queue> queue = own_queue(m);
  queue->quit = true;
  queue->quit_code = exit_code;
  queue->wake(QS_POSTMESSAGE);
}

DWORD GetQueueStatus(UINT flags) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  std::shared_ptr<Queue> q = own_queue(m);
  note_due_timers(*q, now_ms());
  const UINT now = current_kinds(m, *q) & flags;
  const UINT arrived = q->changed & flags;
  q->changed &= ~flags;
  return (now << 16) | arrived;
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD ms, DWORD wake_mask, DWORD flags) {
  if (count >= MAXIMUM_WAIT_OBJECTS || (count > 0 && handles == nullptr) || (flags & MWMO_WAITALL) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<PlatRef> objs(count);
  for (DWORD i = 0; i < count; ++i) {
    objs[i] = plat_handle_get(handles[i]);
    if (!objs[i] || objs[i]->wait_fd() < 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
  }
  Manager& m = manager();
  std::shared_ptr<Queue> q;
  {
    std::lock_guard<std::mutex> g(m.lock);
    q = own_queue(m);
  }
  const ULONGLONG deadline = ms == INFINITE ? ~0ull : real_ms() + ms;  // waits stay real
  std::vector<pollfd> fds(count);
  for (;;) {
    unsigned long long seen;
    {
      std::lock_guard<std::mutex> g(m.lock);
      seen = q->arrivals;
    }
    for (DWORD i = 0; i < count; ++i) {
      const int r = objs[i]->try_acquire();
      if (r == 1) return WAIT_OBJECT_0 + i;
      if (r == 2) return WAIT_ABANDONED_0 + i;
    }
    ULONGLONG timer_due;
    {
      std::lock_guard<std::mutex> g(m.lock);
      note_due_timers(*q, now_ms());
      UINT kinds = q->changed;
      if ((flags & MWMO_INPUTAVAILABLE) != 0) kinds |= current_kinds(m, *q);
      if ((kinds & wake_mask) != 0) return WAIT_OBJECT_0 + count;
      timer_due = (wake_mask & QS_TIMER) != 0 ? next_due(*q) : ~0ull;
    }
    int timeout = -1;
    if (deadline != ~0ull) {
      const ULONGLONG real_now = real_ms();
      if (real_now >= deadline) return WAIT_TIMEOUT;
      timeout = static_cast<int>(std::min<ULONGLONG>(deadline - real_now, INT_MAX));
    }
    const int timer_wait = poll_timeout(timer_due);
    if (timer_wait >= 0 && (timeout < 0 || timer_wait < timeout)) timeout = timer_wait;
    for (DWORD i = 0; i < count; ++i) fds[i] = pollfd{objs[i]->wait_fd(), POLLIN, 0};
    q->sleep(seen, timeout, fds.data(), count);
  }
}

DWORD GetMessagePos() {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  std::shared_ptr<Queue> q = own_queue(m);
  return (static_cast<DWORD>(q->msg_pt.x) & 0xFFFF) | (static_cast<DWORD>(q->msg_pt.y) << 16);
}

LPARAM GetMessageExtraInfo() {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  return own_queue(m)->msg_extra;
}

LONG GetMessageTime() {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  return static_cast<LONG>(own_queue(m)->msg_time);
}

bool plat::broadcast_power(WPARAM event, LPARAM data) {
  std::vector<HWND> tops;
  {
    wm::Manager& m = wm::manager();
    std::lock_guard<std::mutex> g(m.lock);
    for (HWND h : m.tops)
      if (wm::Window* w = wm::find(m, h); w != nullptr && !w->message_only) tops.push_back(h);
  }
  std::vector<HWND> asked;
  for (HWND h : tops) {
    if (IsWindow(h) == FALSE) continue;  // gone while an earlier one answered
    const LRESULT answer = SendMessageW(h, WM_POWERBROADCAST, event, data);
    if (event == PBT_APMQUERYSUSPEND && answer == BROADCAST_QUERY_DENY) {
      for (HWND before : asked)
        if (IsWindow(before) != FALSE) SendMessageW(before, WM_POWERBROADCAST, PBT_APMQUERYSUSPENDFAILED, 0);
      return false;
    }
    asked.push_back(h);
  }
  return true;
}
