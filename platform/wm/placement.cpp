// Minimising, maximising and restoring, placements, batched moves, and the
// default handling of the system commands that change them.
#include "plat/placement.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <vector>

#include "plat/error.h"
#include "plat/metrics.h"
#include "plat/thread.h"
#include "plat/wm_input.h"
#include "wm_internal.h"
#include "x11/present_internal.h"

namespace {

// Moves windows between normal, minimised and maximised states, reports and sets placements, and
// applies queued moves in one call. A window's state lives in its style bits, while the rectangle
// to go back to and the restore-to-maximised flag live in the manager's window record under
// m.lock. show_in_state makes the transitions, asking min_max_info for the maximised size and
// next_active for the window to activate after a minimise. The lock is dropped before messages are
// sent or windows moved, so records are looked up again afterwards. Batches are separate, with
// their own lock and registry.
enum class PlacementState { Normal, Minimized, Maximized };

// Minimised wins if both bits are set.
PlacementState state_of(DWORD style) {
  return (style & WS_MINIMIZE) != 0 ? PlacementState::Minimized : (style & WS_MAXIMIZE) != 0 ? PlacementState::Maximized : PlacementState::Normal;
}

// The minimised window's place: off every screen, as Windows keeps it.
constexpr LONG kMinimizedAt = -32000;

std::mutex g_batch_lock;
// Handles are Batch addresses, so membership here is what tells a live handle from a stale one
// before it is dereferenced.
std::set<HDWP__*> g_batches;  // g_batch_lock

struct Batch {
  struct Move {
    HWND window;
    HWND after;
    int x, y, cx, cy;
    UINT flags;
  };
  std::vector<Move> moves;
};

Batch* batch_of(HDWP h) {
  std::lock_guard<std::mutex> g(g_batch_lock);
  return g_batches.count(h) != 0 ? reinterpret_cast<Batch*>(h) : nullptr;
}

void free_batch(HDWP h) {
  {
    std::lock_guard<std::mutex> g(g_batch_lock);
    // Unregister before deleting: in the other order, a new Batch could be given the same address
    // and then lose its registration here.
    g_batches.erase(h);
  }
  delete reinterpret_cast<Batch*>(h);
}

}  // namespace

namespace wm {

HWND next_active(HWND leaving, bool owner_first) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  const DWORD thread = GetCurrentThreadId();
  const auto takes = [&](HWND h) {
    const Window* w = find(m, h);
    // One masked compare demands visible, not disabled and not minimised together. Only parentless
    // windows of the calling thread qualify.
    return h != leaving && w != nullptr && w->queue->thread == thread && w->parent == nullptr &&
           (w->style & (WS_VISIBLE | WS_DISABLED | WS_MINIMIZE)) == WS_VISIBLE;
  };
  if (const Window* w = find(m, leaving); owner_first && w != nullptr && takes(w->owner)) return w->owner;
  for (HWND h : m.tops)
    if (takes(h)) return h;
  return nullptr;
}

// Call without m.lock: the message below runs the window's own handler, which may call functions
// that take it.
MINMAXINFO min_max_info(HWND window, DWORD style, DWORD ex_style) {
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &mi);
  const RECT work = mi.rcWork;
  // The frame hangs outside the work area; the caption stays on it.
  const RECT client = wm::client_for(style & ~WS_CAPTION, ex_style, 0, 0);
  const LONG fx = client.left, fy = client.top;
  MINMAXINFO info{};
  // With a work area 1920 wide starting at 0 and a frame of 8, the window sits at x = -8 and is
  // 1920 + 16 = 1936 wide, so just the frame falls outside on each side.
  info.ptMaxPosition = POINT{work.left - fx, work.top - fy};
  info.ptMaxSize = POINT{work.right - work.left + 2 * fx, work.bottom - work.top + 2 * fy};
  info.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  info.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  // The defaults are filled in first, so a handler that ignores the message leaves them standing
  // and one that edits them has the last word.
  SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  {
    // The desktop's manager keeps to the same sizes.
    Manager& m = manager();
    std::lock_guard<std::mutex> g(m.lock);
    if (Window* w = find(m, window)) {
      const bool changed = w->min_track.x != info.ptMinTrackSize.x || w->min_track.y != info.ptMinTrackSize.y ||
                           w->max_track.x != info.ptMaxTrackSize.x || w->max_track.y != info.ptMaxTrackSize.y;
      w->min_track = info.ptMinTrackSize;
      w->max_track = info.ptMaxTrackSize;
      if (changed && w->parent == nullptr) present::note_changed();
    }
  }
  return info;
}

// Always ends by showing the window, so a command meant to hide it must not reach here. The result
// is the earlier visibility, not success; an unknown window also gives FALSE, with the last error
// set.
BOOL show_in_state(HWND window, int command) {
  DWORD style = 0, ex_style = 0;
  bool was_visible = false, restore_to_max = false, active = false;
  RECT rect{}, normal{};
  {
    Manager& m = manager();
    std::lock_guard<std::mutex> g(m.lock);
    Window* w = find(m, window);
    if (w == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    style = w->style;
    ex_style = w->ex_style;
    was_visible = (style & WS_VISIBLE) != 0;
    rect = w->rect;
    normal = w->has_normal ? w->normal : w->rect;
    restore_to_max = w->restore_to_max;
    // Taken before anything changes, because the minimise step at the end needs to know whether
    // activation was in this window to begin with.
    active = m.active != nullptr && contains(m, window, m.active);
  }
  const PlacementState from = state_of(style);
  PlacementState to = PlacementState::Normal;
  switch (command) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE: to = PlacementState::Minimized; break;
    case SW_SHOWMAXIMIZED: to = PlacementState::Maximized; break;
    case SW_RESTORE:
    case SW_SHOWNOACTIVATE:  // restores as SW_RESTORE does, without the activation
      // A window minimised from maximised returns to maximised; a second restore then takes it to
      // normal. SW_SHOWNORMAL goes straight to normal instead.
      to = from == PlacementState::Minimized && restore_to_max ? PlacementState::Maximized
                                                               : PlacementState::Normal;
      break;
    default: to = PlacementState::Normal; break;
  }
  const bool activate = command == SW_SHOWMINIMIZED || command == SW_SHOWMAXIMIZED || command == SW_RESTORE ||
                        command == SW_SHOWNORMAL;
  RECT target = rect;
  if (to != from) {
    if (to == PlacementState::Minimized) {
      target = RECT{kMinimizedAt, kMinimizedAt, kMinimizedAt + GetSystemMetrics(SM_CXMINIMIZED),
                    kMinimizedAt + GetSystemMetrics(SM_CYMINIMIZED)};
    } else if (to == PlacementState::Maximized) {
      const MINMAXINFO info = min_max_info(window, style, ex_style);
      target = RECT{info.ptMaxPosition.x, info.ptMaxPosition.y, info.ptMaxPosition.x + info.ptMaxSize.x,
                    info.ptMaxPosition.y + info.ptMaxSize.y};
    } else {
      target = normal;
    }
    Manager& m = manager();
    std::lock_guard<std::mutex> g(m.lock);
    Window* w = find(m, window);
    // The lock was released and a handler may have run since the first lookup, so the window can
    // be gone.
    if (w == nullptr) return FALSE;
    // Saved only when leaving normal. Going from maximised to minimised must keep the older
    // rectangle, or the maximised one would become the restore size.
    if (from == PlacementState::Normal) {
      w->normal = w->rect;
      w->has_normal = true;
    }
    w->restore_to_max = to == PlacementState::Minimized && from == PlacementState::Maximized;
    // The state bits change before SetWindowPos, so GetWindowPlacement already reports the new
    // state to code run during the move.
    w->style = (w->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | (to == PlacementState::Minimized   ? WS_MINIMIZE
                                                            : to == PlacementState::Maximized ? WS_MAXIMIZE
                                                                                     : 0);
  }
  if (!was_visible) SendMessageW(window, WM_SHOWWINDOW, TRUE, 0);
  UINT flags = SWP_NOZORDER | SWP_SHOWWINDOW | SWP_FRAMECHANGED | (activate ? 0 : SWP_NOACTIVATE);
  // With no change of state the window is shown where it is, and target is ignored.
  if (to == from) flags |= SWP_NOMOVE | SWP_NOSIZE;
  SetWindowPos(window, nullptr, target.left, target.top, target.right - target.left, target.bottom - target.top,
               flags);
  // SW_SHOWMINIMIZED keeps activation on the window; the other minimise commands hand it on, and
  // only if this window had it.
  if (to == PlacementState::Minimized && command != SW_SHOWMINIMIZED && active) SetActiveWindow(wm::next_active(window, false));
  else if (activate && was_visible) SetActiveWindow(window);
  if (to != from) InvalidateRect(window, nullptr, TRUE);
  return was_visible;
}

// Returns false, leaving result untouched, for anything but WM_SYSCOMMAND. Every system command
// counts as handled, including those with no action here.
bool placement_default(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  if (message != WM_SYSCOMMAND) return false;
  result = 0;
  // The low four bits carry extra detail: 0xF012 masks to 0xF010, SC_MOVE. The move loop gets the
  // unmasked value.
  switch (wparam & 0xFFF0) {
    case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); return true;
    case SC_MAXIMIZE: ShowWindow(window, SW_SHOWMAXIMIZED); return true;
    case SC_RESTORE: ShowWindow(window, SW_RESTORE); return true;
    case SC_CLOSE: SendMessageW(window, WM_CLOSE, 0, 0); return true;
    case SC_MOVE:
    case SC_SIZE: move_size_loop(window, wparam, lparam); return true;
    default: return true;
  }
}

}  // namespace wm

BOOL IsIconic(HWND window) { return (GetWindowLongPtrW(window, GWL_STYLE) & WS_MINIMIZE) != 0; }

BOOL IsZoomed(HWND window) { return (GetWindowLongPtrW(window, GWL_STYLE) & WS_MAXIMIZE) != 0; }

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) {
  // The caller must set length before the call, even though the structure is otherwise output.
  if (placement == nullptr || placement->length != sizeof(WINDOWPLACEMENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  wm::Manager& m = wm::manager();
  std::lock_guard<std::mutex> g(m.lock);
  wm::Window* w = wm::find(m, window);
  if (w == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const PlacementState s = state_of(w->style);
  placement->flags = s == PlacementState::Minimized && w->restore_to_max ? WPF_RESTORETOMAXIMIZED : 0;
  placement->showCmd = s == PlacementState::Minimized ? SW_SHOWMINIMIZED : s == PlacementState::Maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  placement->ptMinPosition = POINT{-1, -1};
  placement->ptMaxPosition = POINT{-1, -1};
  // While minimised or maximised, the current rectangle is not the normal one, so the saved one is
  // reported if there is one.
  placement->rcNormalPosition = s != PlacementState::Normal && w->has_normal ? w->normal : w->rect;
  return TRUE;
}

BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement) {
  if (placement == nullptr || placement->length != sizeof(WINDOWPLACEMENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  bool normal_now = false;
  {
    wm::Manager& m = wm::manager();
    std::lock_guard<std::mutex> g(m.lock);
    wm::Window* w = wm::find(m, window);
    if (w == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    // Stored before ShowWindow so that a later return to normal uses the new rectangle.
    w->normal = placement->rcNormalPosition;
    w->has_normal = true;
    normal_now = state_of(w->style) == PlacementState::Normal;
  }
  const RECT& r = placement->rcNormalPosition;
  // A window already normal must be moved now: show_in_state does not move it when the state stays
  // the same, and overwrites the saved rectangle with the current one when it leaves normal.
  if (normal_now)
    SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(window, static_cast<int>(placement->showCmd));
  return TRUE;
}

HDWP BeginDeferWindowPos(int count) {
  if (count < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* b = new Batch;
  // The count is just a capacity hint; zero is fine and more moves than announced still fit.
  b->moves.reserve(static_cast<size_t>(count));
  auto* h = reinterpret_cast<HDWP>(b);
  std::lock_guard<std::mutex> g(g_batch_lock);
  g_batches.insert(h);
  return h;
}

// Queues a move without touching the window. A window that is not the calling thread's ends the
// whole batch: it is freed and null returned, so the old handle must not be used again.
HDWP DeferWindowPos(HDWP batch, HWND window, HWND insert_after, int x, int y, int width, int height, UINT flags) {
  Batch* b = batch_of(batch);
  if (b == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  DWORD thread = 0;
  if (window != nullptr) thread = GetWindowThreadProcessId(window, nullptr);
  if (thread == 0 || thread != GetCurrentThreadId()) {
    if (thread != 0) SetLastError(ERROR_ACCESS_DENIED);
    free_batch(batch);
    return nullptr;
  }
  b->moves.push_back(Batch::Move{window, insert_after, x, y, width, height, flags});
  return batch;
}

BOOL EndDeferWindowPos(HDWP batch) {
  Batch* b = batch_of(batch);
  if (b == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Copied because freeing the batch destroys its list. The handle is dead before the first window
  // moves.
  const std::vector<Batch::Move> moves = b->moves;
  free_batch(batch);
  BOOL all = TRUE;
  // Moves run in the order queued. A failure does not stop or undo the others; it only turns the
  // result to FALSE.
  for (const Batch::Move& mv : moves)
    if (!SetWindowPos(mv.window, mv.after, mv.x, mv.y, mv.cx, mv.cy, mv.flags)) all = FALSE;
  return all;
}
