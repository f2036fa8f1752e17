// The legacy event dispatcher.
#include "baselib/eventdisp.h"

#include <vector>

#include "baselib/procutil.h"
#include "baselib/thr.h"
#include "plat/handle.h"
#include "plat/time.h"

int btkEvent::CurrentKind = 0;

// ---- base events ------------------------------------------------------------

int btkBaseEvent::Reserved0() { return 0; }
btkSelectEvent* btkBaseEvent::AsSelect() { return nullptr; }
btkMOEvent* btkBaseEvent::AsMO() { return nullptr; }
btkAlwaysEvent* btkBaseEvent::AsAlways() { return nullptr; }
btkAppEvent* btkBaseEvent::AsApp() { return nullptr; }
btkBaseEvent::~btkBaseEvent() = default;

btkSelectEvent* btkSelectEvent::AsSelect() { return this; }
btkMOEvent* btkMOEvent::AsMO() { return this; }
btkAlwaysEvent* btkAlwaysEvent::AsAlways() { return this; }
btkAppEvent* btkAppEvent::AsApp() { return this; }

// ---- events -----------------------------------------------------------------

bool btkEvent::Confirm() { return true; }
void btkEvent::Prepare() {}
btkEvent::~btkEvent() { delete base_; }
int btkEvent::Reserved3() { return 0; }
int btkEvent::Reserved4() { return 0; }

void btkEvent::SetBase(btkBaseEvent* base) {
  if (base == base_) return;
  delete base_;
  base_ = base;
}

int btkEvent::NewKind() {
  thr_global_lock();
  int kind = ++CurrentKind;
  thr_global_unlock();
  return kind;
}

// ---- socket sets ------------------------------------------------------------

int btk_ev_select(btk_socket_set* read, btk_socket_set* write, btk_socket_set* error, const TIMEVAL* timeout) {
  return btk_select_sockets(read, write, error, timeout);
}

void btk_ev_fd_set(btk_sock socket, btk_socket_set* set) { btk_fdset_add(socket, set); }

void btk_ev_fd_zero(btk_socket_set* set) { btk_fdset_clear(set); }

// ---- the wait ---------------------------------------------------------------

namespace {

bool is_zero(const btkTimeVal& t) { return t.seconds == 0 && t.microseconds == 0; }

// Time spans are measured on the monotonic clock, so that a change of the
// time of day neither ends a wait early nor stretches it.
btkTimeVal monotonic_now() {
  ULONGLONG ms = GetTickCount64();
  return btkTimeVal{static_cast<int32_t>(ms / 1000), static_cast<int32_t>(ms % 1000) * 1000};
}

DWORD to_milliseconds(const btkTimeVal& t) {
  if (t.IsForever()) return INFINITE;
  int64_t ms = btk_timeval_ms(t);
  if (ms < 0) return 0;
  if (ms >= static_cast<int64_t>(INFINITE)) return INFINITE - 1;
  return static_cast<DWORD>(ms);
}

struct SelectEntry {
  btkSelectEvent* event;
  int direction;
};

struct MOWait {
  std::vector<btkMOEvent*> events;
  std::vector<HANDLE> handles;  // parallel to positions
  std::vector<int> positions;   // into events
};

// Waits up to ms on the handles; at most one event fires. A signalled
// handle that does not fire goes to the end, so the others get their turn.
bool wait_objects(MOWait& mo, DWORD ms) {
  const DWORD count = static_cast<DWORD>(mo.handles.size());
  DWORD not_firing = 0;
  for (;;) {
    DWORD r = WaitForMultipleObjects(count, mo.handles.data(), FALSE, ms);
    if (r >= WAIT_OBJECT_0 + count) return false;  // time-out or failure
    DWORD index = r - WAIT_OBJECT_0;
    btkMOEvent* event = mo.events[static_cast<size_t>(mo.positions[index])];
    bool fires = false;
    switch (event->Kind()) {
      case BTK_MO_PIPE: fires = btk_pipe_bytes_available(event->OwnHandle()); break;
      case BTK_MO_CONSOLE: fires = btk_console_read_key(event->OwnHandle()); break;
      default: fires = true; break;
    }
    if (fires) {
      event->SetFired(true);
      return true;
    }
    HANDLE h = mo.handles[index];
    int position = mo.positions[index];
    mo.handles.erase(mo.handles.begin() + index);
    mo.positions.erase(mo.positions.begin() + index);
    mo.handles.push_back(h);
    mo.positions.push_back(position);
    if (++not_firing >= count) return false;
  }
}

}  // namespace

int btkEvent::Wait(List& list, const btkTimeVal& timeout, const btkTimeVal& interval) {
  const btkTimeVal T = timeout;
  if (list.Count() == 0) {
    if (!T.IsForever()) btk_sleep_timeval(T);
    return 0;
  }

  // Sort the events by kind.
  MOWait mo;
  std::vector<SelectEntry> selects;
  std::vector<btkAlwaysEvent*> always;
  std::vector<btkAppEvent*> apps;
  btk_socket_set sets[3];
  for (auto& s : sets) btk_ev_fd_zero(&s);
  for (int i = 0; i < list.Count(); ++i) {
    btkEvent* e = list[i];
    if (e == nullptr) continue;
    e->Prepare();
    btkBaseEvent* b = e->Base();
    if (b == nullptr) continue;
    b->SetFired(false);
    if (btkMOEvent* m = b->AsMO()) {
      mo.events.push_back(m);
    } else if (btkSelectEvent* s = b->AsSelect()) {
      int direction = s->Direction();
      if (direction < BTK_EV_READABLE || direction > BTK_EV_EXCEPTION) continue;
      selects.push_back({s, direction});
      btk_ev_fd_set(s->Socket(), &sets[direction]);
    } else if (btkAlwaysEvent* a = b->AsAlways()) {
      always.push_back(a);
    } else if (btkAppEvent* p = b->AsApp()) {
      apps.push_back(p);
    }
  }
  for (size_t i = 0; i < mo.events.size(); ++i) {
    mo.handles.push_back(mo.events[i]->WaitHandle());
    mo.positions.push_back(static_cast<int>(i));
  }
  const bool any_mo = !mo.events.empty();
  const bool any_select = !selects.empty();
  const int k = static_cast<int>(apps.size()) + (any_select ? 1 : 0) + (any_mo ? 1 : 0);

  // Each kind blocks for its slice of the poll interval in turn.
  btkTimeVal slice{0, 0};
  if (!is_zero(T)) {
    btkTimeVal step = is_zero(interval) ? T : interval;
    slice = k > 0 ? btk_timeval_div(step, k) : step;
  }

  const btkTimeVal start = monotonic_now();
  const btkTimeVal deadline = T.IsForever() ? T : btk_timeval_add(start, T);
  btkTimeVal previous = start;
  btkTimeVal W{0, 0};  // the first pass only polls
  int count = 0;

  for (;;) {
    const btkTimeVal planned = W;  // W drops to 0 once something fires
    bool fired = false;

    if (any_select) {
      btk_socket_set ready[3] = {sets[0], sets[1], sets[2]};
      TIMEVAL tv;
      tv.tv_sec = W.seconds;
      tv.tv_usec = W.microseconds;
      if (btk_ev_select(&ready[0], &ready[1], &ready[2], W.IsForever() ? nullptr : &tv) > 0) {
        for (auto& s : selects) {
          if (btk_fd_isset(s.event->Socket(), &ready[s.direction])) {
            s.event->SetFired(true);
            fired = true;
          }
        }
      }
    }
    if (fired) W = btkTimeVal{0, 0};

    if (any_mo && wait_objects(mo, to_milliseconds(W))) {
      fired = true;
      W = btkTimeVal{0, 0};  // the app events below then only poll
    }

    for (btkAlwaysEvent* a : always) {
      a->SetFired(true);
      fired = true;
    }

    for (btkAppEvent* p : apps) {
      if (p->Poll(W.seconds, W.microseconds)) {
        p->SetFired(true);
        fired = true;
      }
    }

    if (fired) {
      count = 0;
      for (int i = 0; i < list.Count(); ++i) {
        btkEvent* e = list[i];
        btkBaseEvent* b = e != nullptr ? e->Base() : nullptr;
        if (b == nullptr || !b->Fired()) continue;
        if (e->Confirm())
          ++count;
        else
          b->SetFired(false);
      }
      if (count > 0) break;
    }

    if (is_zero(T)) break;

    // A pass that did not block for its whole wait (nothing to block on, a
    // pipe at its end that stays signalled, a refused confirmation, a
    // failing select) sleeps out the rest instead of spinning.
    btkTimeVal now = monotonic_now();
    if (!planned.IsForever()) {
      btkTimeVal rest = btk_timeval_sub(btk_timeval_add(previous, planned), now);
      if (btk_timeval_greater(rest, btkTimeVal{0, 0})) {
        btk_sleep_timeval(rest);
        now = monotonic_now();
      }
    }
    previous = now;

    if (!deadline.IsForever() && !btk_timeval_greater(deadline, now)) {
      // A last pass without waiting gives every kind its look, unless this
      // one already was such a pass.
      if (is_zero(W) || k < 2) break;
      W = btkTimeVal{0, 0};
      continue;
    }
    W = slice;
    if (!deadline.IsForever() && !slice.IsForever() && btk_timeval_greater(btk_timeval_add(now, slice), deadline))
      W = btk_timeval_sub(deadline, now);
  }
  return count;
}

bool btkEvent::WaitOne(btkEvent& event, int seconds, int microseconds) {
  List list;
  btkEvent* e = &event;
  list.Append(e);
  return Wait(list, btkTimeVal{seconds, microseconds}, btkTimeVal{0, 10000}) == 1;
}
