// Pointer hover tracking: the window under the pointer, and enter and leave
// notifications with a hov_crossing detail for the toolkit windows along the
// two window chains of a move.
#include <vector>

#include "plat/thread.h"
#include "plat/wm_input.h"
#include "uikernel/window_upcalls.h"
#include "uiplatform/uint.h"

namespace {

constexpr int kDetailAncestor = 1;
constexpr int kDetailBetween = 2;
constexpr int kDetailDescendant = 4;
constexpr int kDetailOtherChain = 8;
constexpr int kDetailBetweenChains = 10;

// Stands in the new chain for a window with no toolkit window: it matches
// no window.
const HWND kNoMatch = reinterpret_cast<HWND>(intptr_t{-7});

HWND g_hover = nullptr;
int g_leave_request = 0;
MSG g_last_move{};
std::vector<HWND> g_old_chain;
std::vector<HWND> g_new_chain;

void hov_request_leave(HWND window, DWORD flags) {
  TRACKMOUSEEVENT t{sizeof(TRACKMOUSEEVENT), flags, window, 0};
  TrackMouseEvent(&t);
}

void hov_cancel_when_captured(HWND hover) {
  if (hover != nullptr && GetCapture() == hover && g_leave_request != 0) {
    hov_request_leave(hover, TME_CANCEL | TME_LEAVE);
    g_leave_request = 0;
  }
}

WPARAM hov_key_flags() {
  WPARAM flags = 0;
  if (GetKeyState(VK_LBUTTON) < 0) flags |= MK_LBUTTON;
  if (GetKeyState(VK_RBUTTON) < 0) flags |= MK_RBUTTON;
  if (GetKeyState(VK_SHIFT) < 0) flags |= MK_SHIFT;
  if (GetKeyState(VK_CONTROL) < 0) flags |= MK_CONTROL;
  if (GetKeyState(VK_MBUTTON) < 0) flags |= MK_MBUTTON;
  return flags;
}

bool hov_is_child(HWND w) {
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE));
  return (style & (WS_CHILD | WS_POPUP)) == WS_CHILD;
}

// The window and its parents while each belongs to this thread and is a
// child window; outermost first. Capacity grows by 32s.
void hov_window_chain(HWND window, std::vector<HWND>* chain) {
  chain->clear();
  for (HWND w = window; w != nullptr;) {
    if (chain->size() == chain->capacity()) chain->reserve(chain->capacity() + 32);
    chain->insert(chain->begin(), w);
    if (GetWindowThreadProcessId(w, nullptr) != GetCurrentThreadId() || !hov_is_child(w)) break;
    w = GetParent(w);
  }
}

// The toolkit window that stands for a window: itself inside a toolkit
// window of this thread, else its toolkit ancestor.
HWND hov_target(HWND window) {
  return uiw_window_can_activate(window, nullptr) != 0 && _uint_is_toolkit_window(window) != 0
             ? window
             : _uint_toolkit_ancestor(window);
}

LPARAM hov_mapped_point(const MSG* m, HWND from, HWND to) {
  POINT p{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
  if (from != to) MapWindowPoints(from, to, &p, 1);
  return MAKELPARAM(p.x, p.y);
}

bool hov_routes_to_child(const MSG* m, HWND end, UINT message) {
  if (end == nullptr) return false;
  MSG copy = *m;
  copy.hwnd = end;
  copy.message = message;
  return uiw_vwin_translate_mouse_msg(&copy) != nullptr;
}

void hov_crossing(MSG* m) {
  const HWND old_hover = g_hover;
  const HWND n = m->hwnd;
  HWND o = nullptr;
  LPARAM o_point = 0;
  g_old_chain.clear();
  if (old_hover != nullptr && GetCapture() != old_hover) {
    if (g_leave_request != 0) hov_request_leave(old_hover, TME_CANCEL | TME_LEAVE);
    g_leave_request = 0;
    if (IsWindow(old_hover) != FALSE) {
      o = hov_target(old_hover);
      if (o != nullptr) {
        o_point = hov_mapped_point(m, n, o);
        hov_window_chain(o, &g_old_chain);
      }
    }
  }
  g_hover = n;
  // The move that entered is the first one seen for the new window.
  g_last_move = *m;
  g_last_move.time = 0;
  HWND w = nullptr;
  LPARAM w_point = 0;
  g_new_chain.clear();
  if (n != nullptr) {
    w = hov_target(n);
    if (w != nullptr) {
      w_point = hov_mapped_point(m, n, w);
      hov_window_chain(w, &g_new_chain);
    } else {
      g_new_chain.push_back(kNoMatch);
    }
  }
  size_t shared = 0;
  while (shared < g_old_chain.size() && shared < g_new_chain.size() && g_old_chain[shared] == g_new_chain[shared]) {
    ++shared;
  }
  int d_old = kDetailOtherChain, d_between = kDetailBetweenChains, d_new = kDetailOtherChain;
  if (shared == g_old_chain.size()) {
    d_old = kDetailDescendant;
    d_between = kDetailBetween;
    d_new = kDetailAncestor;
    if (hov_routes_to_child(m, o, UINT_POINTER_LEAVE)) {
      d_new = kDetailOtherChain;
      d_between = kDetailBetweenChains;
    }
  } else if (shared == g_new_chain.size()) {
    d_old = kDetailAncestor;
    d_between = kDetailBetween;
    d_new = kDetailDescendant;
    if (hov_routes_to_child(m, w, UINT_POINTER_ENTER)) {
      d_old = kDetailOtherChain;
      d_between = kDetailBetweenChains;
    }
  }
  const WPARAM flags = m->wParam & 0xFFFF;
  auto detail = [flags](int d) { return static_cast<WPARAM>(d) << 16 | flags; };
  if (o != nullptr) {
    _uint_send_message(o, UINT_POINTER_LEAVE, detail(d_old), o_point);
    for (size_t k = g_old_chain.size() - 1; k-- > shared;) {
      _uint_send_message(g_old_chain[k], UINT_POINTER_LEAVE, detail(d_between), 0);
    }
  }
  if (w != nullptr) {
    for (size_t k = shared; k + 1 < g_new_chain.size(); ++k) {
      _uint_send_message(g_new_chain[k], UINT_POINTER_ENTER, detail(d_between), 0);
    }
    _uint_send_message(w, UINT_POINTER_ENTER, detail(d_new), w_point);
    hov_request_leave(n, TME_LEAVE);
    g_leave_request = 1;
  }
}

}  // namespace

void _uint_track_hover(MSG* m) {
  const HWND hover = g_hover;
  if (m->message == WM_MOUSELEAVE) {
    if (hover != nullptr && IsWindow(hover) == FALSE) {
      g_hover = nullptr;
      if (GetCapture() == nullptr) g_leave_request = 0;
      return;
    }
    if (m->hwnd != hover || (g_leave_request != 0 && (m->pt.x > 65536 || m->pt.y > 65536))) {
      hov_cancel_when_captured(hover);
      return;
    }
    // The window manager posts the leave ahead of the move that caused it
    // (into a child, say): that move does the crossing.
    MSG waiting{};
    if (PeekMessageW(&waiting, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE) != FALSE) return;
    const DWORD pos = GetMessagePos();
    MSG move{};
    move.message = WM_MOUSEMOVE;
    move.wParam = hov_key_flags();
    move.lParam = static_cast<LPARAM>(pos);
    move.pt = POINT{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
    move.time = m->time;
    *m = move;
    hov_crossing(m);
    return;
  }
  if (m->hwnd == hover) {
    if (g_leave_request != 0 && hover != nullptr && GetCapture() == hover) {
      hov_request_leave(hover, TME_CANCEL | TME_LEAVE);
      g_leave_request = 0;
      // Passed on: a later move back to where the last one was is new.
      g_last_move = *m;
      g_last_move.time = 0;
      return;
    }
    const MSG& last = g_last_move;
    if (last.hwnd == m->hwnd && last.message == m->message && last.wParam == m->wParam &&
        last.lParam == m->lParam && last.pt.x == m->pt.x && last.pt.y == m->pt.y) {
      m->message = WM_NULL;
      return;
    }
    g_last_move = *m;
    g_last_move.time = 0;
    if (g_leave_request == 0 && GetCapture() == nullptr && hover != nullptr) {
      hov_request_leave(hover, TME_LEAVE);
      g_leave_request = 1;
    }
    return;
  }
  hov_crossing(m);
}

void _uint_hover_reset(HWND window) {
  const DWORD pos = GetMessagePos();
  MSG move{};
  move.hwnd = window;
  move.message = WM_MOUSEMOVE;
  move.wParam = hov_key_flags();
  move.lParam = static_cast<LPARAM>(pos);
  move.pt = POINT{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
  _uint_track_hover(&move);
}

HWND _uint_get_hover_window() { return g_hover; }

int _uint_is_hover_window(HWND window) {
  return window != nullptr && window == g_hover && uiw_vwin_get_hot() == static_cast<void*>(window) ? 1 : 0;
}

void _uint_post_pointer_move() {
  POINT p{};
  if (GetCursorPos(&p) == FALSE) return;
  HWND target = GetCapture();
  if (target == nullptr) target = WindowFromPoint(p);
  if (target == nullptr || GetWindowThreadProcessId(target, nullptr) != GetCurrentThreadId()) return;
  POINT client = p;
  ScreenToClient(target, &client);
  PostMessageW(target, WM_MOUSEMOVE, hov_key_flags(), MAKELPARAM(client.x, client.y));
}

namespace {
uint_mouse_filter_t g_mouse_filter = nullptr;
}  // namespace

uint_mouse_filter_t _uint_set_mouse_filter(uint_mouse_filter_t filter) {
  const uint_mouse_filter_t before = g_mouse_filter;
  g_mouse_filter = filter;
  return before;
}

int _uint_call_mouse_filter(const MSG* m) {
  const bool mouse = m->message >= WM_MOUSEFIRST && m->message <= WM_MOUSELAST;
  const bool key = m->message >= WM_KEYFIRST && m->message <= WM_KEYLAST;
  if (g_mouse_filter == nullptr || (!mouse && !key)) return 1;
  return g_mouse_filter(m->hwnd, m->message, m->wParam, m->pt, m->time);
}

void _uint_hover_forget() {
  g_hover = nullptr;
  g_leave_request = 0;
  g_last_move = MSG{};
  g_old_chain.clear();
  g_new_chain.clear();
}
