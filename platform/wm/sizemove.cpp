// The move and size loops, and GetGUIThreadInfo, which reports them.
#include "plat/sizemove.h"

#include <algorithm>
#include <mutex>

#include "gdi/gdi_internal.h"
#include "plat/error.h"
#include "plat/thread.h"
#include "plat/wm_input.h"
#include "wm_internal.h"
#include "x11/present_internal.h"

namespace {

bool sizemove_left(WPARAM edge) { return edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT; }
bool sizemove_right(WPARAM edge) { return edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT; }
bool sizemove_top(WPARAM edge) { return edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT; }
bool sizemove_bottom(WPARAM edge) {
  return edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT;
}

// The rectangle after the pointer went (dx, dy) from where the loop
// started: moved (edge 0), or the edge's sides moved within the tracking
// sizes, the opposite sides staying.
RECT sizemove_track(const RECT& start, WPARAM edge, LONG dx, LONG dy, const MINMAXINFO& limits) {
  RECT r = start;
  if (edge == 0) {
    r = RECT{start.left + dx, start.top + dy, start.right + dx, start.bottom + dy};
    return r;
  }
  const LONG min_w = limits.ptMinTrackSize.x, max_w = std::max(limits.ptMaxTrackSize.x, min_w);
  const LONG min_h = limits.ptMinTrackSize.y, max_h = std::max(limits.ptMaxTrackSize.y, min_h);
  if (sizemove_left(edge)) r.left = std::clamp(start.left + dx, start.right - max_w, start.right - min_w);
  if (sizemove_right(edge)) r.right = std::clamp(start.right + dx, start.left + min_w, start.left + max_w);
  if (sizemove_top(edge)) r.top = std::clamp(start.top + dy, start.bottom - max_h, start.bottom - min_h);
  if (sizemove_bottom(edge)) r.bottom = std::clamp(start.bottom + dy, start.top + min_h, start.top + max_h);
  return r;
}

// Where the pointer goes when an arrow key chooses the edge to size:
// the middle of that side (screen coordinates).
POINT sizemove_edge_point(const RECT& screen, WPARAM edge) {
  const POINT mid{(screen.left + screen.right) / 2, (screen.top + screen.bottom) / 2};
  switch (edge) {
    case WMSZ_LEFT: return POINT{screen.left, mid.y};
    case WMSZ_RIGHT: return POINT{screen.right - 1, mid.y};
    case WMSZ_TOP: return POINT{mid.x, screen.top};
    default: return POINT{mid.x, screen.bottom - 1};
  }
}

bool sizemove_same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Moves the window from one rectangle to the other; what stays the same is
// not announced (no WM_SIZE for a move).
void sizemove_place(HWND window, const RECT& from, const RECT& to) {
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  if (from.left == to.left && from.top == to.top) flags |= SWP_NOMOVE;
  if (from.right - from.left == to.right - to.left && from.bottom - from.top == to.bottom - to.top) flags |= SWP_NOSIZE;
  SetWindowPos(window, nullptr, to.left, to.top, to.right - to.left, to.bottom - to.top, flags);
}

void sizemove_mark(HWND window, bool on) {
  wm::Manager& m = wm::manager();
  std::lock_guard<std::mutex> g(m.lock);
  std::shared_ptr<wm::Queue> q = wm::own_queue(m);
  q->move_size = on ? window : nullptr;
}

// The system command of a caption button; 0 for a button that is greyed
// (no such box in the styles, or Close greyed in the system menu).
WPARAM caption_button_command(HWND window, LRESULT hit) {
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  switch (hit) {
    case HTCLOSE: return wm::system_close_greyed(window) ? 0 : SC_CLOSE;
    case HTMINBUTTON: return (style & WS_MINIMIZEBOX) != 0 ? SC_MINIMIZE : 0;
    case HTMAXBUTTON:
      return (style & WS_MAXIMIZEBOX) == 0 ? 0
             : (style & WS_MAXIMIZE) != 0  ? SC_RESTORE
                                           : SC_MAXIMIZE;
    case HTHELP: return SC_CONTEXTHELP;
    default: return 0;
  }
}

// A press on a caption button holds the pointer until the release, which
// carries out the button's command when it comes over the button; Esc or
// a lost capture give it up.
void caption_button_track(HWND window, LRESULT hit, WPARAM command) {
  SetCapture(window);
  bool over = true;
  POINT at{};
  GetCursorPos(&at);
  MSG msg{};
  for (;;) {
    if (!IsWindow(window) || GetCapture() != window) {
      over = false;
      break;
    }
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {  // WM_QUIT ends the press and stays for the caller's loop
      PostQuitMessage(static_cast<int>(msg.wParam));
      over = false;
      break;
    }
    if (got < 0) {
      over = false;
      break;
    }
    const UINT message = msg.message;
    if (message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
      over = false;
      break;
    }
    if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
        message == WM_SYSKEYUP || message == WM_CHAR || message == WM_SYSCHAR)
      continue;
    if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
        (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK)) {
      at = msg.pt;
      over = SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)) == hit;
      if (message == WM_LBUTTONUP || message == WM_NCLBUTTONUP) break;
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (GetCapture() == window) ReleaseCapture();
  if (over && IsWindow(window))
    SendMessageW(window, WM_SYSCOMMAND, command, MAKELPARAM(at.x, at.y));
}

// A drag the desktop's window manager carries out: it moves or sizes the
// window, its word comes back as the window's changes, and the loop lasts
// until it lets the pointer go. False where it does not move windows for
// us; then the loop below does.
bool sizemove_by_manager(HWND window, WPARAM edge, POINT from) {
  if (!present::manager_moves()) return false;
  std::shared_ptr<wm::Queue> q;
  {
    wm::Manager& m = wm::manager();
    std::lock_guard<std::mutex> g(m.lock);
    q = wm::own_queue(m);
    q->drag_ended = false;
  }
  if (!present::note_move_size(reinterpret_cast<std::uintptr_t>(window), from.x, from.y, static_cast<int>(edge)))
    return false;
  sizemove_mark(window, true);
  SendMessageW(window, WM_ENTERSIZEMOVE, 0, 0);
  MSG msg{};
  for (;;) {
    {
      wm::Manager& m = wm::manager();
      std::lock_guard<std::mutex> g(m.lock);
      if (q->drag_ended) break;
    }
    if (!IsWindow(window)) break;
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {  // WM_QUIT ends the loop and stays for the caller's loop
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got < 0) break;
    // The pointer and the keys are the manager's meanwhile.
    if ((msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ||
        (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST))
      continue;
    DispatchMessageW(&msg);
  }
  {
    // The release of the button went to the manager.
    wm::Manager& m = wm::manager();
    std::lock_guard<std::mutex> g(m.lock);
    wm::forget_buttons(m, *q);
    q->drag_ended = false;
  }
  if (IsWindow(window)) SendMessageW(window, WM_EXITSIZEMOVE, 0, 0);
  sizemove_mark(window, false);
  return true;
}

}  // namespace

namespace wm {

void move_size_loop(HWND window, WPARAM command, LPARAM lparam) {
  const bool sizing = (command & 0xFFF0) == SC_SIZE;
  WPARAM edge = sizing ? (command & 0x000F) : 0;
  if (sizing && edge > WMSZ_BOTTOMRIGHT) return;
  const bool by_pointer = (command & 0x000F) != 0;
  RECT start{};     // in the parent's client coordinates
  POINT offset{};   // from those to the screen
  DWORD style = 0, ex_style = 0;
  bool top_level = false;
  {
    Manager& m = manager();
    std::lock_guard<std::mutex> g(m.lock);
    Window* w = find(m, window);
    // A minimised or maximised window keeps its place.
    if (w == nullptr || (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) != 0 || w->queue->thread != GetCurrentThreadId())
      return;
    style = w->style;
    ex_style = w->ex_style;
    top_level = w->parent == nullptr;
    start = w->rect;
    const POINT o = origin(m, w);
    offset = POINT{o.x - w->client.left - w->rect.left, o.y - w->client.top - w->rect.top};
  }
  const MINMAXINFO limits = min_max_info(window, style, ex_style);
  auto to_screen = [&](RECT r) {
    return RECT{r.left + offset.x, r.top + offset.y, r.right + offset.x, r.bottom + offset.y};
  };
  POINT from{};
  if (by_pointer) {
    from = POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  } else {
    // From the keyboard the pointer first goes to the middle of the caption
    // (or of the window, for sizing and for windows without one).
    const RECT s = to_screen(start);
    from = POINT{(s.left + s.right) / 2, (s.top + s.bottom) / 2};
    RECT c = wm::client_for(style, ex_style, s.right - s.left, s.bottom - s.top);
    if (!sizing && (style & WS_CAPTION) == WS_CAPTION && c.top > 0) from.y = s.top + c.top / 2;
    SetCursorPos(from.x, from.y);
  }
  const bool button_held = GetAsyncKeyState(VK_LBUTTON) != 0;
  if (by_pointer && button_held && top_level && sizemove_by_manager(window, edge, from)) return;

  sizemove_mark(window, true);
  SetCapture(window);
  SendMessageW(window, WM_ENTERSIZEMOVE, 0, 0);
  RECT now = start;
  POINT last = from;
  bool cancel = false;
  MSG msg{};
  for (;;) {
    if (!IsWindow(window) || GetCapture() != window) break;
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {  // WM_QUIT ends the loop and stays for the caller's loop
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got < 0) break;
    const UINT message = msg.message;
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
      const int key = static_cast<int>(msg.wParam);
      if (key == VK_ESCAPE) {
        cancel = true;
        break;
      }
      if (key == VK_RETURN) break;
      if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) {
        POINT p{};
        GetCursorPos(&p);
        if (sizing && edge == 0) {
          // The first arrow chooses the edge; the pointer goes onto it.
          edge = key == VK_LEFT ? WMSZ_LEFT : key == VK_RIGHT ? WMSZ_RIGHT : key == VK_UP ? WMSZ_TOP : WMSZ_BOTTOM;
          p = sizemove_edge_point(to_screen(now), edge);
          start = now;
          from = last = p;
        } else {
          p.x += key == VK_LEFT ? -plat::kSizeMoveKeyStep : key == VK_RIGHT ? plat::kSizeMoveKeyStep : 0;
          p.y += key == VK_UP ? -plat::kSizeMoveKeyStep : key == VK_DOWN ? plat::kSizeMoveKeyStep : 0;
        }
        SetCursorPos(p.x, p.y);
      }
      continue;
    }
    if (message == WM_KEYUP || message == WM_SYSKEYUP || message == WM_CHAR || message == WM_SYSCHAR) continue;
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
      if (message == WM_LBUTTONUP || (message == WM_LBUTTONDOWN && !button_held)) break;
      if (message != WM_MOUSEMOVE || (msg.pt.x == last.x && msg.pt.y == last.y)) continue;
      last = msg.pt;
      if (sizing && edge == 0) continue;  // no edge chosen yet
      const RECT want = sizemove_track(start, edge, msg.pt.x - from.x, msg.pt.y - from.y, limits);
      RECT screen = to_screen(want);
      SendMessageW(window, sizing ? WM_SIZING : WM_MOVING, edge, reinterpret_cast<LPARAM>(&screen));
      const RECT next{screen.left - offset.x, screen.top - offset.y, screen.right - offset.x, screen.bottom - offset.y};
      if (sizemove_same(next, now)) continue;
      sizemove_place(window, now, next);
      now = next;
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  const bool alive = IsWindow(window) != FALSE;
  if (alive && cancel && !sizemove_same(now, start)) sizemove_place(window, now, start);
  if (GetCapture() == window) ReleaseCapture();
  if (alive) SendMessageW(window, WM_EXITSIZEMOVE, 0, 0);
  sizemove_mark(window, false);
}

bool move_size_default(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  if (message == WM_CANCELMODE) {
    // Giving up the capture ends a move or size loop where the window is.
    if (GetCapture() == window) ReleaseCapture();
    result = 0;
    return true;
  }
  if (message == WM_NCLBUTTONDBLCLK) {
    // A double click on the caption maximises or restores; on the system
    // menu's icon it closes.
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    result = 0;
    if (static_cast<LRESULT>(wparam) == HTCAPTION) {
      if ((style & (WS_MINIMIZE | WS_MAXIMIZE)) != 0)
        SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, lparam);
      else if ((style & WS_MAXIMIZEBOX) != 0)
        SendMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE, lparam);
    } else if (static_cast<LRESULT>(wparam) == HTSYSMENU) {
      SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, lparam);
    }
    return true;
  }
  if (message != WM_NCLBUTTONDOWN) return false;
  const auto hit = static_cast<LRESULT>(wparam);
  result = 0;
  if (hit == HTCAPTION) {
    SendMessageW(window, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lparam);
    return true;
  }
  if (hit == HTCLOSE || hit == HTMINBUTTON || hit == HTMAXBUTTON || hit == HTHELP) {
    if (const WPARAM command = caption_button_command(window, hit))
      caption_button_track(window, hit, command);
    return true;
  }
  // HTLEFT ... HTBOTTOMRIGHT are WMSZ_LEFT ... WMSZ_BOTTOMRIGHT + 9.
  if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) {
    SendMessageW(window, WM_SYSCOMMAND, SC_SIZE + static_cast<WPARAM>(hit - HTLEFT + WMSZ_LEFT), lparam);
    return true;
  }
  return false;
}

}  // namespace wm

BOOL GetGUIThreadInfo(DWORD thread, GUITHREADINFO* info) {
  if (info == nullptr || info->cbSize != sizeof(GUITHREADINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  GUITHREADINFO out{};
  out.cbSize = sizeof out;
  {
    wm::Manager& m = wm::manager();
    std::lock_guard<std::mutex> g(m.lock);
    if (thread == 0) {
      const wm::Window* active = wm::find(m, m.active);
      if (active == nullptr) {
        *info = out;
        return TRUE;
      }
      thread = active->queue->thread;
    }
    auto q = m.queues.find(thread);
    if (q == m.queues.end()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    auto of_thread = [&](HWND h) -> HWND {
      const wm::Window* w = wm::find(m, h);
      return w != nullptr && w->queue->thread == thread ? h : nullptr;
    };
    out.hwndActive = of_thread(m.active);
    out.hwndFocus = of_thread(m.focus);
    out.hwndCapture = of_thread(m.capture);
    out.hwndMoveSize = q->second->move_size;
    if (out.hwndMoveSize != nullptr) out.flags |= GUI_INMOVESIZE;
  }
  bool shown = false;
  if (thread == GetCurrentThreadId() && gdi::own_caret(out.hwndCaret, out.rcCaret, shown) && shown)
    out.flags |= GUI_CARETBLINKING;
  *info = out;
  return TRUE;
}
