// Touch (plat/touch.h): the fingers of the touch screen as the other system
// hands them on. A touch's points are queued as they come for the thread of
// the window where its first finger landed, and read when that thread takes
// its input: so the window has chosen its gestures (WM_GESTURENOTIFY) before
// the touch's later points are read.
#include "plat/touch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <numbers>
#include <vector>

#include "plat/error.h"
#include "wm_internal.h"

namespace {

using namespace wm;
using plat::TouchPhase;
using TouchPoint = InputMsg::TouchPoint;

// A finger that moves no further than this (in x and in y) is still where
// it landed.
constexpr int kTouchSlop = 4;
// Two fingers that land this close in time tap together; a second finger
// that lands later taps beside a press.
constexpr ULONGLONG kTouchTogetherMs = 150;
// A tap lifts within this of landing.
constexpr ULONGLONG kTouchTapMs = 500;
// What two fingers do to begin a gesture: the distance between them
// changes, the point between them moves, or the line through them turns
// this much.
constexpr double kTouchZoomStart = 8, kTouchPanStart = 8, kTouchRotateStart = 0.12;
constexpr double kTouchPi = std::numbers::pi;

constexpr DWORD touch_bit(DWORD gid) { return DWORD{1} << gid; }
constexpr DWORD kTouchAllGestures =
    touch_bit(GID_ZOOM) | touch_bit(GID_PAN) | touch_bit(GID_ROTATE) | touch_bit(GID_TWOFINGERTAP) | touch_bit(GID_PRESSANDTAP);
constexpr DWORD kTouchDefaultGestures = kTouchAllGestures & ~touch_bit(GID_ROTATE);

// What the thread makes of the touch it reads (TouchReading::mode).
enum TouchMode {
  kTouchIdle,
  kTouchOne,      // one finger down, no press yet
  kTouchMouse,    // the finger is the mouse
  kTouchTwo,      // two fingers, no gesture yet
  kTouchGesture,  // two fingers make r.gesture
  kTouchSpent,    // nothing more comes of this touch
};

// Open gesture records, by handle; the manager's lock guards them.
struct TouchInfo {
  DWORD thread;
  GESTUREINFO info;
};
std::map<uintptr_t, TouchInfo> g_touch_infos;
uintptr_t g_touch_last_info = 0;
DWORD g_touch_instances = 0;
constexpr size_t kTouchOpenPerThread = 64;

HGESTUREINFO touch_open_info(const GESTUREINFO& gi, DWORD thread) {
  size_t mine = 0;
  auto oldest = g_touch_infos.end();
  for (auto it = g_touch_infos.begin(); it != g_touch_infos.end(); ++it)
    if (it->second.thread == thread) {
      if (mine++ == 0) oldest = it;
    }
  if (mine >= kTouchOpenPerThread) g_touch_infos.erase(oldest);
  // Odd: never a heap address, nor a handle of another kind.
  const uintptr_t h = (++g_touch_last_info << 4) | 0x9;
  g_touch_infos.emplace(h, TouchInfo{thread, gi});
  return reinterpret_cast<HGESTUREINFO>(h);
}

POINTS touch_points(POINT p) {
  return POINTS{static_cast<SHORT>(std::clamp<LONG>(p.x, -32768, 32767)),
                static_cast<SHORT>(std::clamp<LONG>(p.y, -32768, 32767))};
}
double touch_distance(POINT a, POINT b) { return std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y)); }
POINT touch_middle(POINT a, POINT b) {
  return POINT{static_cast<LONG>(std::lround((a.x + b.x) / 2.0)), static_cast<LONG>(std::lround((a.y + b.y) / 2.0))};
}
// The line from a to b, counter-clockwise as seen positive (y grows down).
double touch_angle(POINT a, POINT b) {
  return std::atan2(-static_cast<double>(b.y - a.y), static_cast<double>(b.x - a.x));
}
double touch_wrapped(double a) {
  while (a > kTouchPi) a -= 2 * kTouchPi;
  while (a <= -kTouchPi) a += 2 * kTouchPi;
  return a;
}
bool touch_beyond(POINT a, POINT b) { return std::abs(a.x - b.x) > kTouchSlop || std::abs(a.y - b.y) > kTouchSlop; }
bool touch_same(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }
LPARAM touch_extra(unsigned id) { return MI_WP_SIGNATURE | 0x80 | static_cast<LPARAM>(id & 0x7F); }

DWORD touch_gestures(Manager& m, HWND window) {
  const Window* w = find(m, window);
  if (w == nullptr) return 0;
  return w->gestures_set ? w->gestures : kTouchDefaultGestures;
}

TouchFinger touch_finger(const TouchPoint& p) { return TouchFinger{p.id, p.at, p.at, p.time, false, false}; }

// One touch point read: what it makes goes into `made`, in its place in
// the thread's queue (pointer messages for another thread's window go to
// that thread's queue).
class TouchReader {
 public:
  TouchReader(Manager& m, Queue& q, const TouchPoint& p, std::vector<InputMsg>& made)
      : m_(m), q_(q), r_(q.touch), p_(p), made_(made) {}

  // False when the thread must first take the window's WM_GESTURENOTIFY.
  bool read(HWND window) {
    if (p_.phase == TouchPhase::down && p_.sequence != r_.sequence) {
      if (!p_.notified) {
        r_.notify = GESTURENOTIFYSTRUCT{sizeof(GESTURENOTIFYSTRUCT), 0, window, touch_points(p_.at), 0};
        made_.push_back(InputMsg{MSG{window, WM_GESTURENOTIFY, 0, reinterpret_cast<LPARAM>(&r_.notify),
                                     static_cast<DWORD>(p_.time), p_.at},
                                 next_serial()});
        InputMsg again{MSG{window, WM_NULL, 0, 0, static_cast<DWORD>(p_.time), p_.at}, next_serial()};
        again.touch = true;
        again.point = p_;
        again.point.notified = true;
        made_.push_back(again);
        return false;
      }
      r_ = TouchReading{};
      r_.sequence = p_.sequence;
      r_.window = window;
      r_.mode = kTouchOne;
      r_.first = touch_finger(p_);
      return true;
    }
    if (p_.sequence != r_.sequence || r_.mode == kTouchIdle || r_.mode == kTouchSpent) return true;
    if (p_.phase == TouchPhase::down) {
      if (r_.mode == kTouchOne) {  // fingers after the second, or after a press, make nothing
        r_.second = touch_finger(p_);
        r_.mode = kTouchTwo;
        r_.distance0 = touch_distance(r_.first.at, r_.second.at);
        r_.angle0 = r_.angle = touch_angle(r_.first.at, r_.second.at);
        r_.center0 = touch_middle(r_.first.at, r_.second.at);
      }
      return true;
    }
    TouchFinger* f = nullptr;
    if (p_.id == r_.first.id && !r_.first.lifted) f = &r_.first;
    else if ((r_.mode == kTouchTwo || r_.mode == kTouchGesture) && p_.id == r_.second.id && !r_.second.lifted) f = &r_.second;
    if (f == nullptr) return true;
    f->at = p_.at;
    if (touch_beyond(f->at, f->start)) f->moved = true;
    if (p_.phase == TouchPhase::move) {
      moved();
      return true;
    }
    f->lifted = true;
    lifted(f);
    return true;
  }

 private:
  void moved() {
    switch (r_.mode) {
      case kTouchOne:
        if (!r_.first.moved) return;
        r_.mode = kTouchMouse;
        mouse(r_.first.start, VK_LBUTTON, true);
        mouse(p_.at, 0, false);
        return;
      case kTouchMouse: mouse(p_.at, 0, false); return;
      case kTouchTwo:
      case kTouchGesture: {
        if (r_.first.lifted || r_.second.lifted) return;
        const double a = touch_angle(r_.first.at, r_.second.at);
        r_.turned += touch_wrapped(a - r_.angle);
        r_.angle = a;
        if (r_.mode == kTouchTwo)
          try_gesture();
        else
          gesture_step(0);
        return;
      }
      default: return;
    }
  }

  void lifted(const TouchFinger* f) {
    switch (r_.mode) {
      case kTouchOne:
        // A tap: the press where it landed, the release where it lifted.
        mouse(r_.first.start, VK_LBUTTON, true);
        mouse(p_.at, VK_LBUTTON, false);
        r_.mode = kTouchSpent;
        return;
      case kTouchMouse:
        mouse(p_.at, VK_LBUTTON, false);
        r_.mode = kTouchSpent;
        return;
      case kTouchGesture:
        gesture_step(GF_END);
        r_.mode = kTouchSpent;
        return;
      case kTouchTwo: taps(f); return;
      default: return;
    }
  }

  // Two fingers lifting without a gesture: a tap of both, or one beside a
  // press.
  void taps(const TouchFinger* f) {
    if (r_.first.moved || r_.second.moved) {
      r_.mode = kTouchSpent;
      return;
    }
    const DWORD wanted = touch_gestures(m_, r_.window);
    const bool together = r_.second.down - r_.first.down < kTouchTogetherMs;
    if (f == &r_.second && !r_.first.lifted) {
      if (together) return;  // the first finger's lift ends the tap
      if (p_.time - r_.second.down <= kTouchTapMs && (wanted & touch_bit(GID_PRESSANDTAP)) != 0) {
        const POINTS offset{static_cast<SHORT>(r_.second.start.x - r_.first.at.x),
                            static_cast<SHORT>(r_.second.start.y - r_.first.at.y)};
        const ULONGLONG args = static_cast<WORD>(offset.x) | (static_cast<ULONGLONG>(static_cast<WORD>(offset.y)) << 16);
        begin_instance(GID_PRESSANDTAP);
        gesture(GF_BEGIN, r_.first.at, args);
        gesture(GF_END, r_.first.at, args);
      }
      r_.mode = kTouchSpent;
      return;
    }
    if (!r_.first.lifted || !r_.second.lifted) return;
    if (together && p_.time - r_.first.down <= kTouchTapMs && (wanted & touch_bit(GID_TWOFINGERTAP)) != 0) {
      const POINT at = touch_middle(r_.first.start, r_.second.start);
      const auto args = static_cast<ULONGLONG>(std::llround(touch_distance(r_.first.start, r_.second.start)));
      begin_instance(GID_TWOFINGERTAP);
      gesture(GF_BEGIN, at, args);
      gesture(GF_END, at, args);
    }
    r_.mode = kTouchSpent;
  }

  // The gesture that the fingers' motion makes first, among the window's.
  void try_gesture() {
    const DWORD wanted = touch_gestures(m_, r_.window);
    const POINT c = touch_middle(r_.first.at, r_.second.at);
    const double scores[3] = {
        std::abs(touch_distance(r_.first.at, r_.second.at) - r_.distance0) / kTouchZoomStart,
        std::abs(r_.turned) / kTouchRotateStart,
        std::max(std::abs(c.x - r_.center0.x), std::abs(c.y - r_.center0.y)) / kTouchPanStart,
    };
    const DWORD ids[3] = {GID_ZOOM, GID_ROTATE, GID_PAN};
    DWORD best = 0;
    double score = 1;
    for (int i = 0; i < 3; ++i)
      if ((wanted & touch_bit(ids[i])) != 0 && scores[i] >= score) best = ids[i], score = scores[i];
    if (best == 0) return;
    begin_instance(best);
    r_.mode = kTouchGesture;
    // It begins where the fingers were when the second landed.
    const ULONGLONG args = best == GID_ROTATE ? GID_ROTATE_ANGLE_TO_ARGUMENT(r_.angle0)
                                              : static_cast<ULONGLONG>(std::llround(r_.distance0));
    gesture(GF_BEGIN, r_.center0, args);
    gesture_step(0);
  }

  // A step of the gesture under way at the fingers' places; only a change
  // makes one, but the end always comes.
  void gesture_step(DWORD flags) {
    const POINT at = touch_middle(r_.first.at, r_.second.at);
    const ULONGLONG args =
        r_.gesture == GID_ROTATE
            ? GID_ROTATE_ANGLE_TO_ARGUMENT(std::clamp(r_.turned, -2 * kTouchPi, 2 * kTouchPi))
            : static_cast<ULONGLONG>(std::llround(touch_distance(r_.first.at, r_.second.at)));
    if (flags == 0 && args == r_.sent_arguments && touch_same(at, r_.sent_at)) return;
    gesture(flags, at, args);
  }

  void begin_instance(DWORD id) {
    r_.gesture = id;
    r_.instance = ++g_touch_instances;
  }

  void gesture(DWORD flags, POINT at, ULONGLONG args) {
    if (find(m_, r_.window) == nullptr) return;
    GESTUREINFO gi{};
    gi.cbSize = sizeof gi;
    gi.dwFlags = flags;
    gi.dwID = r_.gesture;
    gi.hwndTarget = r_.window;
    gi.ptsLocation = touch_points(at);
    gi.dwInstanceID = r_.instance;
    gi.dwSequenceID = ++r_.step;
    gi.ullArguments = args;
    const HGESTUREINFO h = touch_open_info(gi, q_.thread);
    made_.push_back(InputMsg{MSG{r_.window, WM_GESTURE, r_.gesture, reinterpret_cast<LPARAM>(h),
                                 static_cast<DWORD>(p_.time), at},
                             next_serial()});
    r_.sent_arguments = args;
    r_.sent_at = at;
  }

  // The pointer message the finger makes as the mouse.
  void mouse(POINT at, int vk, bool down) {
    InputMsg in;
    if (!pointer_input(m_, at, vk, down, in)) return;
    in.msg.time = static_cast<DWORD>(p_.time);
    in.extra = touch_extra(p_.id);
    const Window* w = find(m_, in.msg.hwnd);
    if (w->queue.get() == &q_)
      made_.push_back(in);
    else
      queue_pointer(m_, in);
  }

  Manager& m_;
  Queue& q_;
  TouchReading& r_;
  const TouchPoint& p_;
  std::vector<InputMsg>& made_;
};

}  // namespace

namespace wm {

void read_touches(Manager& m, Queue& q) {
  for (size_t i = 0; i < q.input.size();) {
    if (q.input[i].msg.message == WM_GESTURENOTIFY) return;
    if (!q.input[i].touch) {
      ++i;
      continue;
    }
    const HWND window = q.input[i].msg.hwnd;
    const TouchPoint p = q.input[i].point;
    std::vector<InputMsg> made;
    const bool go_on = TouchReader(m, q, p, made).read(window);
    q.input.erase(q.input.begin() + static_cast<std::ptrdiff_t>(i));
    q.input.insert(q.input.begin() + static_cast<std::ptrdiff_t>(i), made.begin(), made.end());
    if (!go_on) return;
    i += made.size();
  }
}

bool touch_default(HWND, UINT message, WPARAM, LPARAM lparam, LRESULT& result) {
  switch (message) {
    case WM_GESTURE:
      CloseGestureInfoHandle(reinterpret_cast<HGESTUREINFO>(lparam));
      result = 0;
      return true;
    case WM_GESTURENOTIFY: result = 0; return true;
    default: return false;
  }
}

}  // namespace wm

BOOL GetGestureInfo(HGESTUREINFO info, PGESTUREINFO out) {
  if (out == nullptr || out->cbSize != sizeof(GESTUREINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  auto it = g_touch_infos.find(reinterpret_cast<uintptr_t>(info));
  if (it == g_touch_infos.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *out = it->second.info;
  return TRUE;
}

BOOL CloseGestureInfoHandle(HGESTUREINFO info) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  if (g_touch_infos.erase(reinterpret_cast<uintptr_t>(info)) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL SetGestureConfig(HWND window, DWORD, UINT count, PGESTURECONFIG configs, UINT size) {
  if (size != sizeof(GESTURECONFIG) || count == 0 || configs == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (UINT i = 0; i < count; ++i)
    if (configs[i].dwID != 0 && (configs[i].dwID < GID_ZOOM || configs[i].dwID > GID_PRESSANDTAP)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  Window* w = find(m, window);
  if (w == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  DWORD on = w->gestures_set ? w->gestures : kTouchDefaultGestures;
  for (UINT i = 0; i < count; ++i) {
    const DWORD bits = configs[i].dwID == 0 ? kTouchAllGestures : touch_bit(configs[i].dwID);
    if ((configs[i].dwWant & GC_ALLGESTURES) != 0) on |= bits;
    if ((configs[i].dwBlock & GC_ALLGESTURES) != 0) on &= ~bits;
  }
  w->gestures = on;
  w->gestures_set = true;
  return TRUE;
}

void plat::inject_touch(unsigned id, TouchPhase phase, int x, int y) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  const RECT screen = virtual_screen(m);
  const POINT at{std::clamp(x, static_cast<int>(screen.left), static_cast<int>(screen.right) - 1),
                 std::clamp(y, static_cast<int>(screen.top), static_cast<int>(screen.bottom) - 1)};
  std::vector<unsigned>& ids = m.touch_ids;
  const auto known = std::find(ids.begin(), ids.end(), id);
  if (phase == TouchPhase::down) {
    if (known != ids.end()) return;
    if (ids.empty()) {
      ++m.touch_sequence;
      m.touch_window = window_at(m, at, true);
    }
    ids.push_back(id);
  } else {
    if (known == ids.end()) return;
    if (phase == TouchPhase::up) ids.erase(known);
  }
  const HWND window = m.touch_window;
  if (ids.empty()) m.touch_window = nullptr;
  Window* w = find(m, window);
  if (w == nullptr) return;  // the window it began on is gone: so is the touch
  const ULONGLONG now = now_ms();
  InputMsg raw{MSG{window, WM_NULL, 0, 0, static_cast<DWORD>(now), at}, next_serial()};
  raw.touch = true;
  raw.point = TouchPoint{m.touch_sequence, id, phase, at, now, false};
  w->queue->input.push_back(raw);
  w->queue->wake(QS_MOUSEBUTTON);
}
