// Carets: each thread's one caret, drawn by inverting its rectangle in its
// window; a system timer of the thread's queue makes it blink.
#include <algorithm>
#include <atomic>
#include <mutex>

#include "gdi/gdi_internal.h"
#include "plat/error.h"
#include "plat/thread.h"
#include "wm_internal.h"

namespace {

// Keeps the caret's state in a thread-local record and changes pixels through set_on, which flips
// them when the wanted state differs from the recorded one. CreateCaret starts a hidden caret and
// its timer; ShowCaret and HideCaret move a hide count, and blink toggles the picture while that
// count is 0. While the window lives, the picture must come off before the position changes or the
// shape is freed, because a second flip restores the window only with the same rectangle and
// shape. The blink time is shared by the process's threads.
constexpr UINT kDefaultBlink = 530;
std::atomic<UINT> g_blink{kDefaultBlink};
// Raised before use, so the first id is 0x7FFF0001; being atomic, it gives two threads different
// ids.
std::atomic<UINT_PTR> g_next_timer{0x7FFF0000};

struct Caret {
  HWND window = nullptr;
  POINT pos{0, 0};
  int width = 0, height = 0;
  HBITMAP shape = nullptr;  // our copy; null: solid
  // A new caret needs one ShowCaret to appear, and each further HideCaret needs one more.
  int hidden = 1;           // shown at 0
  bool on = false;          // inverted on the window now
  UINT_PTR timer = 0;
};

thread_local Caret t_caret;

// Inverts the caret's rectangle (or XORs its shape) in the window.
void flip(Caret& c) {
  HDC dc = GetDC(c.window);
  if (dc == nullptr) return;
  if (c.shape == nullptr) {
    // Inverting the same pixels twice brings them back, so one call serves for both drawing and
    // erasing; the XOR below has the same property.
    PatBlt(dc, c.pos.x, c.pos.y, c.width, c.height, DSTINVERT);
  } else {
    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(src, c.shape);
    BitBlt(dc, c.pos.x, c.pos.y, c.width, c.height, src, 0, 0, SRCINVERT);
    // The shape must leave the DC before the DC is deleted, so that it can be selected again at
    // the next flip.
    SelectObject(src, old);
    DeleteDC(src);
  }
  ReleaseDC(c.window, dc);
}

// Does nothing if the state already matches; an extra flip would leave the window and the flag in
// opposite states.
void set_on(Caret& c, bool on) {
  if (c.on == on) return;
  flip(c);
  c.on = on;
}

// Takes the manager's lock, which is not recursive, so no caller may hold it. That is why
// restart_timer calls this before locking.
void stop_timer(Caret& c) {
  if (c.timer == 0) return;
  wm::Manager& m = wm::manager();
  std::lock_guard<std::mutex> g(m.lock);
  auto q = wm::own_queue(m);
  // The system flag is checked too, so a timer of the program that happens to have the same id
  // stays.
  q->timers.erase(std::remove_if(q->timers.begin(), q->timers.end(),
                                 [&](const wm::Timer& t) { return t.system && t.id == c.timer; }),
                  q->timers.end());
  c.timer = 0;
}

void blink(HWND, UINT, UINT_PTR id, DWORD);

// A new blink period from now: the caret stays as it is for a whole one.
void restart_timer(Caret& c) {
  stop_timer(c);
  wm::Manager& m = wm::manager();
  std::lock_guard<std::mutex> g(m.lock);
  auto q = wm::own_queue(m);
  const UINT interval = g_blink.load();
  wm::Timer t{nullptr, ++g_next_timer, interval, wm::now_ms() + interval, blink, false};
  t.system = true;
  q->timers.push_back(t);
  c.timer = t.id;
}

// Erases while the window still exists, then resets the record, which puts the hide count back to
// 1 and the position to 0, 0. With no caret it does nothing, so CreateCaret can call it
// unconditionally.
void destroy(Caret& c) {
  if (c.window == nullptr) return;
  if (IsWindow(c.window)) set_on(c, false);
  stop_timer(c);
  if (c.shape != nullptr) DeleteObject(c.shape);
  c = Caret{};
}

void blink(HWND, UINT, UINT_PTR id, DWORD) {
  Caret& c = t_caret;
  // A tick from a timer that has since been replaced carries an old id and must not toggle the
  // present caret.
  if (c.timer != id) return;
  if (!IsWindow(c.window)) {
    // The window went: so does its caret.
    c.on = false;
    destroy(c);
    return;
  }
  if (c.hidden == 0) set_on(c, !c.on);
}

// True if this thread has a caret and it belongs to the window; a null window accepts whichever
// window the caret is in.
bool mine(HWND window) {
  const Caret& c = t_caret;
  return c.window != nullptr && (window == nullptr || window == c.window);
}

// Copies the bitmap so that the caret does not depend on the caller's handle afterwards. The sizes
// are written only on success, and the caller owns the result.
HBITMAP copy_shape(HBITMAP bitmap, int& width, int& height) {
  BITMAP bm{};
  if (GetObjectW(bitmap, sizeof bm, &bm) != static_cast<int>(sizeof bm)) return nullptr;
  HDC from = CreateCompatibleDC(nullptr), to = CreateCompatibleDC(nullptr);
  HBITMAP copy = CreateCompatibleBitmap(to, bm.bmWidth, bm.bmHeight);
  HGDIOBJ old_from = SelectObject(from, bitmap);
  HGDIOBJ old_to = SelectObject(to, copy);
  const bool ok = old_from != nullptr && BitBlt(to, 0, 0, bm.bmWidth, bm.bmHeight, from, 0, 0, SRCCOPY);
  if (old_from != nullptr) SelectObject(from, old_from);
  SelectObject(to, old_to);
  DeleteDC(from);
  DeleteDC(to);
  if (!ok) {
    DeleteObject(copy);
    return nullptr;
  }
  width = bm.bmWidth;
  height = bm.bmHeight;
  return copy;
}

}  // namespace

void gdi::caret_paint(HWND window, bool begin) {
  if (!mine(window) || window == nullptr) return;
  if (begin)
    HideCaret(window);
  else
    ShowCaret(window);
}

// Reports the rectangle even while the caret is hidden. Position 10, 20 and size 2 by 16 give 10,
// 20, 12, 36, with right and bottom exclusive.
bool gdi::own_caret(HWND& window, RECT& rect, bool& shown) {
  const Caret& c = t_caret;
  if (c.window == nullptr) return false;
  window = c.window;
  rect = RECT{c.pos.x, c.pos.y, c.pos.x + c.width, c.pos.y + c.height};
  shown = c.hidden == 0;
  return true;
}

BOOL CreateCaret(HWND window, HBITMAP bitmap, int width, int height) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Bitmap handles 0 and 1 (a grey caret, drawn solid here) take the sizes.
  HBITMAP shape = nullptr;
  if (reinterpret_cast<uintptr_t>(bitmap) > 1) {
    shape = copy_shape(bitmap, width, height);
    if (shape == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  // The old caret goes only after the checks and the shape copy succeeded, so a failed call leaves
  // it as it was.
  destroy(t_caret);
  Caret& c = t_caret;
  c.window = window;
  c.width = width > 0 ? width : 1;
  c.height = height > 0 ? height : 1;
  c.shape = shape;
  restart_timer(c);
  return TRUE;
}

BOOL DestroyCaret() {
  if (!mine(nullptr)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  destroy(t_caret);
  return TRUE;
}

BOOL ShowCaret(HWND window) {
  if (!mine(window)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  Caret& c = t_caret;
  if (c.hidden == 0) return TRUE;
  // Only the step from 1 to 0 draws; from 2 to 1 the caret stays hidden.
  if (--c.hidden == 0) {
    set_on(c, true);
    restart_timer(c);
  }
  return TRUE;
}

BOOL HideCaret(HWND window) {
  if (!mine(window)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  Caret& c = t_caret;
  set_on(c, false);
  ++c.hidden;
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  if (!mine(nullptr)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  Caret& c = t_caret;
  // Erase at the old position first: once pos has changed, a flip would hit other pixels and leave
  // the old picture behind.
  set_on(c, false);
  c.pos = POINT{x, y};
  if (c.hidden == 0) {
    set_on(c, true);
    restart_timer(c);
  }
  return TRUE;
}

BOOL GetCaretPos(LPPOINT point) {
  if (point == nullptr || !mine(nullptr)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  *point = t_caret.pos;
  return TRUE;
}

UINT GetCaretBlinkTime() { return g_blink.load(); }

BOOL SetCaretBlinkTime(UINT ms) {
  if (ms == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  g_blink.store(ms);
  // Restarts the calling thread's timer only; another thread's caret takes the new period when its
  // own timer is next restarted.
  if (mine(nullptr)) restart_timer(t_caret);
  return TRUE;
}
