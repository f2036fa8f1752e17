// Input: the one pointer and keyboard of the process, their routing into
// the threads' input queues, focus, activation, capture, key state and the
// characters of keys: those the input method typed, else the layout's.
#include "plat/wm_input.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "plat/error.h"
#include "plat/ole.h"
#include "plat/thread.h"
#include "wm_internal.h"
#include "x11/present_internal.h"

namespace {

constexpr UINT kDoubleClickTime = 500;
// The user's setting (SetDoubleClickTime); 0 asks for the default.
std::atomic<UINT> g_double_click_time{kDoubleClickTime};
constexpr int kDoubleClickBox = 4;

struct LastClick {
  int button = 0;
  HWND window = nullptr;
  ULONGLONG time = 0;
  POINT pt{0, 0};
};
LastClick g_last_click;  // lock held

std::mutex g_beep_lock;
std::vector<UINT> g_beeps;

// The generic key of a left or right one (VK_LSHIFT: VK_SHIFT), else 0.
int generic_of(int vk) {
  switch (vk) {
    case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU: case VK_RMENU: return VK_MENU;
    default: return 0;
  }
}

// Bit 0x80 down, bit 0x01 toggled by every press that is not a repeat.
void set_key(BYTE* keys, int vk, bool down) {
  BYTE& k = keys[vk & 0xFF];
  if (down) {
    if ((k & 0x80) == 0) k ^= 0x01;
    k |= 0x80;
  } else {
    k &= static_cast<BYTE>(~0x80);
  }
}

bool is_down(const BYTE* keys, int vk) { return (keys[vk & 0xFF] & 0x80) != 0; }

using namespace wm;

WPARAM mouse_flags(const Manager& m) {
  WPARAM f = 0;
  if (is_down(m.async_keys, VK_LBUTTON)) f |= MK_LBUTTON;
  if (is_down(m.async_keys, VK_RBUTTON)) f |= MK_RBUTTON;
  if (is_down(m.async_keys, VK_MBUTTON)) f |= MK_MBUTTON;
  if (is_down(m.async_keys, VK_SHIFT)) f |= MK_SHIFT;
  if (is_down(m.async_keys, VK_CONTROL)) f |= MK_CONTROL;
  return f;
}

// Lock held. Queues an input message on the queue; a move after a move
// replaces it.
InputMsg* push_input(Queue& q, const InputMsg& in) {
  const UINT message = in.msg.message;
  if (message == WM_MOUSEMOVE && !q.input.empty() && q.input.back().msg.message == WM_MOUSEMOVE)
    q.input.back() = in;
  else
    q.input.push_back(in);
  q.wake(message == WM_MOUSEMOVE                                        ? QS_MOUSEMOVE
         : message >= WM_MOUSEFIRST && message <= WM_MOUSELAST ? QS_MOUSEBUTTON
                                                                         : QS_KEY);
  return &q.input.back();
}

// Lock held. Queues an input message for the window's thread.
InputMsg* queue_input(Manager& m, HWND target, UINT message, WPARAM wparam, LPARAM lparam, bool second = false,
                      UINT focused_message = 0) {
  Window* w = find(m, target);
  if (w == nullptr) return nullptr;
  MSG msg{target, message, wparam, lparam, static_cast<DWORD>(now_ms()), m.cursor};
  const bool pointer = message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && message != WM_MOUSEWHEEL &&
                       message != WM_MOUSEHWHEEL;
  const bool captured = pointer && m.capture != nullptr && target == m.capture;
  return push_input(*w->queue, InputMsg{msg, next_serial(), second, focused_message, captured});
}

// Lock held. The point in the window's client coordinates, as lParam.
LPARAM client_lparam(Manager& m, HWND window) {
  const POINT o = origin(m, find(m, window));
  return MAKELPARAM(m.cursor.x - o.x, m.cursor.y - o.y);
}

bool contains_point(const RECT& r, LONG x, LONG y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

HWND root_of(Manager& m, HWND window) {
  Window* w = find(m, window);
  while (w != nullptr && w->parent != nullptr) w = find(m, w->parent);
  return w != nullptr ? w->self : nullptr;
}

// Lock held on entry and exit; released while the windows are told.
// Lock held: the top-level windows of a thread.
std::vector<HWND> tops_of(Manager& m, DWORD thread) {
  std::vector<HWND> out;
  for (HWND h : m.tops)
    if (Window* w = find(m, h); w != nullptr && w->queue->thread == thread) out.push_back(h);
  return out;
}

HWND activate(std::unique_lock<std::mutex>& g, Manager& m, HWND root, WPARAM how = WA_ACTIVE) {
  const HWND old = m.active;
  if (old == root) return old;
  m.active = root;
  present::note_changed();  // X's input focus follows
  Window* ow = old != nullptr ? find(m, old) : nullptr;
  Window* nw = root != nullptr ? find(m, root) : nullptr;
  const DWORD old_thread = ow != nullptr ? ow->queue->thread : 0;
  const DWORD new_thread = nw != nullptr ? nw->queue->thread : 0;
  if (nw != nullptr) {
    // The first owner remembers which of its windows was active last.
    Window* first = nw;
    while (Window* o = find(m, first->owner)) first = o;
    first->last_active = root;
  }
  const bool raise = nw != nullptr && !nw->message_only && raise_moves(m, nw);
  std::vector<HWND> leaving, coming;
  if (old_thread != new_thread) {
    if (old_thread != 0) leaving = tops_of(m, old_thread);
    if (new_thread != 0) coming = tops_of(m, new_thread);
  }
  g.unlock();
  // The window comes to the top of its band, its owned windows above it:
  // a change that activates, which the window may keep in place
  // (SWP_NOZORDER from WM_WINDOWPOSCHANGING).
  if (raise) SetWindowPos(root, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  if (old != nullptr) {
    SendMessageW(old, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(root));
    SendMessageW(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(root));
  }
  // Another thread's windows hear of it through their queue, without a wait.
  for (HWND h : leaving) SendNotifyMessageW(h, WM_ACTIVATEAPP, FALSE, static_cast<LPARAM>(new_thread));
  for (HWND h : coming) SendNotifyMessageW(h, WM_ACTIVATEAPP, TRUE, static_cast<LPARAM>(old_thread));
  if (root != nullptr) {
    SendMessageW(root, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(old));
    SendMessageW(root, WM_ACTIVATE, how, reinterpret_cast<LPARAM>(old));
  }
  g.lock();
  return old;
}

// Lock held. Whether two threads share their input state.
bool shares_input(Manager& m, DWORD a, DWORD b) {
  if (a == b) return true;
  for (const auto& [x, y] : m.attached)
    if ((x == a && y == b) || (x == b && y == a)) return true;
  return false;
}

HWND mine_or_null(Manager& m, HWND window) {
  Window* w = find(m, window);
  return w != nullptr && shares_input(m, w->queue->thread, GetCurrentThreadId()) ? window : nullptr;
}

}  // namespace

namespace wm {

void activate_by_click(HWND root) {
  Manager& m = manager();
  std::unique_lock<std::mutex> g(m.lock);
  if (find(m, root) != nullptr) activate(g, m, root, WA_CLICKACTIVE);
}

HWND window_at(Manager& m, POINT screen, bool disabled_tops) {
  for (HWND top : m.tops) {
    Window* w = find(m, top);
    if ((w->style & WS_VISIBLE) == 0 || !contains_point(w->rect, screen.x, screen.y) ||
        !in_shape(w, POINT{screen.x - w->rect.left, screen.y - w->rect.top}))
      continue;
    if ((w->style & WS_DISABLED) != 0) {
      if (disabled_tops) return top;
      continue;
    }
    for (;;) {
      const POINT o = origin(m, w);
      Window* inner = nullptr;
      const RECT client = client_size(w);
      // Children show only inside their parent's client area.
      if (contains_point(client, screen.x - o.x, screen.y - o.y))
      for (HWND c : w->children) {
        Window* cw = find(m, c);
        if ((cw->style & (WS_VISIBLE | WS_DISABLED)) != WS_VISIBLE) continue;
        if (contains_point(cw->rect, screen.x - o.x, screen.y - o.y) &&
            in_shape(cw, POINT{screen.x - o.x - cw->rect.left, screen.y - o.y - cw->rect.top})) {
          inner = cw;
          break;
        }
      }
      if (inner == nullptr) return w->self;
      w = inner;
    }
  }
  return nullptr;
}

void note_input_taken(Queue& q, const MSG& msg, const InputMsg& in) {
  if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST)
    q.last_input_key = true;
  else if (msg.message != WM_MOUSEMOVE && msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST)
    q.last_input_key = false;
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
      set_key(q.keys, static_cast<int>(msg.wParam), down);
      // The side of a modifier, as its scan code tells it.
      const bool extended = ((msg.lParam >> 24) & 1) != 0;
      switch (msg.wParam) {
        case VK_SHIFT: set_key(q.keys, ((msg.lParam >> 16) & 0xFF) == 0x36 ? VK_RSHIFT : VK_LSHIFT, down); break;
        case VK_CONTROL: set_key(q.keys, extended ? VK_RCONTROL : VK_LCONTROL, down); break;
        case VK_MENU: set_key(q.keys, extended ? VK_RMENU : VK_LMENU, down); break;
        default: break;
      }
      if (down) q.last_key = TakenKey{msg, in.typed, in.text};
      return;
    }
    case WM_IME_COMPOSITION: q.ime.result = in.text; return;
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: set_key(q.keys, VK_LBUTTON, true); return;
    case WM_LBUTTONUP: set_key(q.keys, VK_LBUTTON, false); return;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: set_key(q.keys, VK_RBUTTON, true); return;
    case WM_RBUTTONUP: set_key(q.keys, VK_RBUTTON, false); return;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: set_key(q.keys, VK_MBUTTON, true); return;
    case WM_MBUTTONUP: set_key(q.keys, VK_MBUTTON, false); return;
    default: return;
  }
}

void key_input(int virtual_key, bool down, int scan, bool extended, bool typed, const std::u16string& text) {
  if (virtual_key <= 0 || virtual_key > 0xFE) return;
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  // Messages carry the generic key; the state keeps both.
  int generic = generic_of(virtual_key);
  int side = virtual_key;
  if (generic == 0 && (virtual_key == VK_SHIFT || virtual_key == VK_CONTROL || virtual_key == VK_MENU)) {
    generic = virtual_key;
    side = virtual_key == VK_SHIFT ? VK_LSHIFT : virtual_key == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
  }
  const int key = generic != 0 ? generic : virtual_key;
  const bool was_down = is_down(m.async_keys, key);
  const bool alt_before = is_down(m.async_keys, VK_MENU);
  set_key(m.async_keys, side, down);
  if (generic != 0) {
    const int left = side == VK_LSHIFT || side == VK_RSHIFT ? VK_LSHIFT : side == VK_LCONTROL || side == VK_RCONTROL ? VK_LCONTROL : VK_LMENU;
    set_key(m.async_keys, generic, is_down(m.async_keys, left) || is_down(m.async_keys, left + 1));
  }
  const bool alt = is_down(m.async_keys, VK_MENU);
  const bool ctrl = is_down(m.async_keys, VK_CONTROL);
  HWND target = m.focus;
  const bool sys_key = key == VK_MENU || key == VK_F10 || ((alt || alt_before) && !ctrl);
  bool sys = sys_key;
  if (target == nullptr) {  // with nothing focused the active window gets system keys
    target = m.active;
    sys = true;
  }
  if (target == nullptr) return;
  // The right Ctrl and Alt are extended keys wherever the layout has them.
  if (side == VK_RCONTROL || side == VK_RMENU) {
    extended = true;
    if (scan == 0) scan = side == VK_RCONTROL ? 0x1D : 0x38;
  } else if (side == VK_RSHIFT && scan == 0) {
    scan = 0x36;
  }
  LPARAM lparam = 1 | (static_cast<LPARAM>(scan & 0xFF) << 16);
  if (extended) lparam |= LPARAM{1} << 24;
  if (alt) lparam |= LPARAM{1} << 29;
  if (was_down || !down) lparam |= LPARAM{1} << 30;
  if (!down) lparam |= LPARAM{1} << 31;
  const UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  const UINT focused = down ? (sys_key ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys_key ? WM_SYSKEYUP : WM_KEYUP);
  InputMsg* in = queue_input(m, target, message, static_cast<WPARAM>(key), lparam, false, m.focus == nullptr ? focused : 0);
  if (in != nullptr && down) {
    in->typed = typed;
    in->text = text;
  }
}

void lose_activation() {
  Manager& m = manager();
  std::unique_lock<std::mutex> g(m.lock);
  if (m.active == nullptr) return;
  activate(g, m, nullptr);
  const HWND focus = m.focus;
  if (focus == nullptr || m.active != nullptr) return;
  m.focus = nullptr;
  if (Window* f = find(m, focus)) f->queue->focus_kept = focus;
  g.unlock();
  SendMessageW(focus, WM_KILLFOCUS, 0, 0);
}

void regain_activation(HWND window) {
  HWND kept = nullptr;
  {
    Manager& m = manager();
    std::lock_guard<std::mutex> g(m.lock);
    Queue& q = *own_queue(m);
    kept = q.focus_kept;
    q.focus_kept = nullptr;
    if (m.active == window) return;
  }
  SetActiveWindow(window);
  // The default activation focuses the window itself.
  if (kept != nullptr && kept != window && IsChild(window, kept) && GetFocus() == window && IsWindowVisible(kept))
    SetFocus(kept);
}

void forget_buttons(Manager& m, Queue& q) {
  for (int vk : {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON}) {
    set_key(m.async_keys, vk, false);
    set_key(q.keys, vk, false);
  }
}

bool pointer_input(Manager& m, POINT at, int vk, bool down, InputMsg& out) {
  UINT down_message = 0, up_message = 0, double_message = 0;
  switch (vk) {
    case 0: break;
    case VK_LBUTTON: down_message = WM_LBUTTONDOWN, up_message = WM_LBUTTONUP, double_message = WM_LBUTTONDBLCLK; break;
    case VK_RBUTTON: down_message = WM_RBUTTONDOWN, up_message = WM_RBUTTONUP, double_message = WM_RBUTTONDBLCLK; break;
    case VK_MBUTTON: down_message = WM_MBUTTONDOWN, up_message = WM_MBUTTONUP, double_message = WM_MBUTTONDBLCLK; break;
    default: return false;
  }
  const RECT screen = virtual_screen(m);
  m.cursor = POINT{std::clamp(static_cast<int>(at.x), static_cast<int>(screen.left), static_cast<int>(screen.right) - 1),
                   std::clamp(static_cast<int>(at.y), static_cast<int>(screen.top), static_cast<int>(screen.bottom) - 1)};
  const HWND under = window_at(m, m.cursor, true);
  if (vk == 0) {
    if (m.leave_track != nullptr && m.leave_track != under) {
      if (Window* w = find(m, m.leave_track)) {
        w->queue->posted.push_back(MSG{m.leave_track, WM_MOUSELEAVE, 0, 0, static_cast<DWORD>(now_ms()), m.cursor});
        w->queue->wake(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
      }
      m.leave_track = nullptr;
    }
  } else {
    set_key(m.async_keys, vk, down);
  }
  const HWND target = m.capture != nullptr ? m.capture : under;
  Window* tw = find(m, target);
  if (tw == nullptr) return false;
  UINT message = WM_MOUSEMOVE;
  bool second = false;
  if (vk != 0) {
    message = down ? down_message : up_message;
    if (down) {
      const ULONGLONG now = now_ms();
      const LONG dx = m.cursor.x - g_last_click.pt.x, dy = m.cursor.y - g_last_click.pt.y;
      if (g_last_click.button == vk && g_last_click.window == target && now - g_last_click.time <= g_double_click_time.load() &&
          dx >= -kDoubleClickBox / 2 && dx < kDoubleClickBox / 2 && dy >= -kDoubleClickBox / 2 && dy < kDoubleClickBox / 2) {
        if ((tw->cls->info.style & CS_DBLCLKS) != 0) message = double_message;
        second = true;
        g_last_click = LastClick{};  // a third press starts again
      } else {
        g_last_click = LastClick{vk, target, now, m.cursor};
      }
    }
  }
  const MSG msg{target, message, mouse_flags(m), client_lparam(m, target), static_cast<DWORD>(now_ms()), m.cursor};
  out = InputMsg{msg, next_serial(), second, 0, m.capture != nullptr && target == m.capture};
  return true;
}

InputMsg* queue_pointer(Manager& m, const InputMsg& in) {
  Window* w = find(m, in.msg.hwnd);
  return w != nullptr ? push_input(*w->queue, in) : nullptr;
}

void forget_input_of(Manager& m, HWND window) {
  if (m.focus == window) m.focus = nullptr;
  if (m.active == window) m.active = nullptr;
  if (m.capture == window) m.capture = nullptr;
  if (m.leave_track == window) m.leave_track = nullptr;
  if (g_last_click.window == window) g_last_click = LastClick{};
}

}  // namespace wm

HWND WindowFromPoint(POINT point) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  return window_at(m, point);
}

HWND SetFocus(HWND window) {
  Manager& m = manager();
  std::unique_lock<std::mutex> g(m.lock);
  const HWND before = mine_or_null(m, m.focus);
  if (window != nullptr) {
    Window* w = find(m, window);
    if (w == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    if (!shares_input(m, w->queue->thread, GetCurrentThreadId())) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    const HWND root = root_of(m, window);
    if (m.active != root && !w->message_only) activate(g, m, root);
    if (find(m, window) == nullptr) return nullptr;  // gone while it was activated
  }
  // The activation may have moved the focus already: the messages name the
  // window that has it now, the answer the one that had it at the call.
  const HWND old = m.focus;
  if (old == window) return before;
  m.focus = window;
  g.unlock();
  if (old != nullptr) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  if (window != nullptr) SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return before;
}

HWND GetFocus() {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  return mine_or_null(m, m.focus);
}

HWND SetActiveWindow(HWND window) {
  Manager& m = manager();
  std::unique_lock<std::mutex> g(m.lock);
  HWND root = nullptr;
  if (window != nullptr) {
    Window* w = find(m, window);
    if (w == nullptr || w->message_only) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    if (!shares_input(m, w->queue->thread, GetCurrentThreadId())) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    root = root_of(m, window);
  }
  return activate(g, m, root);
}

HWND GetActiveWindow() {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  return mine_or_null(m, m.active);
}

BOOL SetForegroundWindow(HWND window) {
  Manager& m = manager();
  std::unique_lock<std::mutex> g(m.lock);
  Window* w = find(m, window);
  if (w == nullptr || w->message_only) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const HWND root = root_of(m, window);
  activate(g, m, root);
  return m.active == root;
}

BOOL AttachThreadInput(DWORD attach, DWORD attach_to, BOOL on) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  const auto pair = std::find_if(m.attached.begin(), m.attached.end(), [&](const std::pair<DWORD, DWORD>& p) {
    return (p.first == attach && p.second == attach_to) || (p.first == attach_to && p.second == attach);
  });
  if (attach == attach_to || attach == 0 || attach_to == 0 || (on == FALSE && pair == m.attached.end())) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (on == FALSE)
    m.attached.erase(pair);
  else if (pair == m.attached.end())
    m.attached.emplace_back(attach, attach_to);
  return TRUE;
}

HWND GetForegroundWindow() {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  return m.active;
}

HWND SetCapture(HWND window) {
  Manager& m = manager();
  std::unique_lock<std::mutex> g(m.lock);
  if (find(m, window) == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  const HWND old = m.capture;
  m.capture = window;
  g.unlock();
  if (old != nullptr && old != window) SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
  return old;
}

BOOL ReleaseCapture() {
  Manager& m = manager();
  std::unique_lock<std::mutex> g(m.lock);
  const HWND holder = mine_or_null(m, m.capture);
  if (holder == nullptr) return TRUE;
  m.capture = nullptr;
  g.unlock();
  SendMessageW(holder, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  return mine_or_null(m, m.capture);
}

BOOL GetCursorPos(LPPOINT point) {
  if (point == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  *point = m.cursor;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  plat::inject_mouse_move(x, y);
  POINT at{};
  GetCursorPos(&at);  // clamped to the screen
  present::note_warp(at.x, at.y);
  return TRUE;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* request) {
  if (request == nullptr || request->cbSize != sizeof(TRACKMOUSEEVENT) || (request->dwFlags & TME_HOVER) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  if ((request->dwFlags & TME_QUERY) != 0) {
    request->dwFlags = m.leave_track != nullptr ? TME_LEAVE : 0;
    request->hwndTrack = m.leave_track;
    request->dwHoverTime = 0;
    return TRUE;
  }
  if ((request->dwFlags & TME_LEAVE) == 0) return TRUE;
  Window* w = find(m, request->hwndTrack);
  if (w == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if ((request->dwFlags & TME_CANCEL) != 0) {
    if (m.leave_track == request->hwndTrack) m.leave_track = nullptr;
    return TRUE;
  }
  if (window_at(m, m.cursor) != request->hwndTrack) {
    m.leave_track = nullptr;
    w->queue->posted.push_back(MSG{request->hwndTrack, WM_MOUSELEAVE, 0, 0, static_cast<DWORD>(now_ms()), m.cursor});
    w->queue->wake(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
    return TRUE;
  }
  m.leave_track = request->hwndTrack;
  return TRUE;
}

UINT GetDoubleClickTime() { return g_double_click_time.load(); }

BOOL SetDoubleClickTime(UINT milliseconds) {
  g_double_click_time.store(milliseconds == 0 ? kDoubleClickTime : milliseconds);
  return TRUE;
}

short GetKeyState(int virtual_key) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  const BYTE k = own_queue(m)->keys[virtual_key & 0xFF];
  return static_cast<short>(((k & 0x80) != 0 ? 0x8000 : 0) | (k & 0x01));
}

short GetAsyncKeyState(int virtual_key) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  return static_cast<short>(is_down(m.async_keys, virtual_key) ? 0x8000 : 0);
}

BOOL TranslateMessage(const MSG* msg) {
  if (msg == nullptr) return FALSE;
  const UINT message = msg->message;
  if (message != WM_KEYDOWN && message != WM_KEYUP && message != WM_SYSKEYDOWN && message != WM_SYSKEYUP) return FALSE;
  if (message == WM_KEYUP || message == WM_SYSKEYUP) return TRUE;
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  Queue& q = *own_queue(m);
  const int vk = static_cast<int>(msg->wParam & 0xFF);
  const TakenKey& k = q.last_key;
  const bool same = k.msg.hwnd == msg->hwnd && k.msg.message == message && k.msg.wParam == msg->wParam &&
                    k.msg.lParam == msg->lParam && k.msg.time == msg->time;
  // What the input method typed, but Ctrl alone makes control characters,
  // and the keys below type the same on every layout.
  const bool control = is_down(q.keys, VK_CONTROL) && !is_down(q.keys, VK_MENU);
  const bool fixed = vk == VK_SPACE || vk == VK_RETURN || vk == VK_BACK || vk == VK_TAB || vk == VK_ESCAPE;
  std::u16string text;
  if (same && k.typed && !control && !fixed) {
    text = k.text;
  } else if (const WCHAR ch = layout_char(vk, q.keys); ch != 0) {
    text.assign(1, ch);
  }
  if (text.empty()) return TRUE;
  const UINT char_message = message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  // Come before anything else posted, in order: they belong to the key just
  // taken. A character beyond the 16 bits comes as its two surrogates.
  for (auto it = text.rbegin(); it != text.rend(); ++it)
    q.posted.push_front(MSG{msg->hwnd, char_message, static_cast<WPARAM>(*it), msg->lParam, msg->time, msg->pt});
  q.wake(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
  return TRUE;
}

BOOL MessageBeep(UINT type) {
  {
    std::lock_guard<std::mutex> g(g_beep_lock);
    g_beeps.push_back(type);
  }
  present::note_bell();
  return TRUE;
}

namespace plat {

std::vector<UINT> beeps() {
  std::lock_guard<std::mutex> g(g_beep_lock);
  return g_beeps;
}

void set_screen_size(int width, int height) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  m.screen_w = std::max(width, 1);
  m.screen_h = std::max(height, 1);
  m.monitors.clear();
  m.cursor.x = std::min(m.cursor.x, static_cast<LONG>(m.screen_w - 1));
  m.cursor.y = std::min(m.cursor.y, static_cast<LONG>(m.screen_h - 1));
}

void inject_mouse_move(int x, int y) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  InputMsg in;
  if (pointer_input(m, POINT{x, y}, 0, false, in)) queue_pointer(m, in);
}

void inject_button(int virtual_key, bool down) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  InputMsg in;
  if (pointer_input(m, m.cursor, virtual_key, down, in)) queue_pointer(m, in);
}

void inject_wheel(int delta, bool horizontal) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  const HWND target = m.focus != nullptr ? m.focus : m.active;
  if (target == nullptr) return;
  const WPARAM wparam = (mouse_flags(m) & 0xFFFF) | (static_cast<WPARAM>(static_cast<WORD>(delta)) << 16);
  queue_input(m, target, horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL, wparam, MAKELPARAM(m.cursor.x, m.cursor.y));
}

void inject_key(int virtual_key, bool down) {
  bool extended = false;
  const BYTE scan = scan_code(virtual_key, &extended);
  wm::key_input(virtual_key, down, scan, extended, false, {});
}

}  // namespace plat
