// The toolkit's windows: which windows are its own and which component a
// window stands for, capture and focus, careful wrappers of window calls
// (position, region, showing, redrawing, direct sending) and the input
// method's composition.
#include <cctype>

#include "ctwcfun/lang.h"
#include "options.h"
#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/ole.h"
#include "plat/sizemove.h"
#include "plat/thread.h"
#include "plat/wm_input.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/resources_upcalls.h"
#include "uiplatform/dialog_input.h"
#include "uiplatform/services.h"
#include "uiplatform/theme.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"

namespace {

int g_use_capture = -1;

// A window of this thread and of this module.
bool is_own(HWND window) {
  return GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId() &&
         reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE)) == _uint_get_instance();
}

LONG_PTR style_of(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }

HWND top_level(HWND window) {
  HWND w = window;
  while (w != nullptr && (style_of(w) & WS_CHILD) != 0) w = GetParent(w);
  return w;
}

void redraw_one(HWND window, const RECT* screen, int now) {
  RECT area{};
  const RECT* client = nullptr;
  if (screen != nullptr) {
    area = *screen;
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&area), 2);
    client = &area;
  }
  if (now != 0) {
    RedrawWindow(window, client, nullptr, RDW_UPDATENOW | RDW_NOCHILDREN | RDW_INTERNALPAINT | RDW_INVALIDATE);
  } else {
    InvalidateRect(window, client, FALSE);
  }
}

}  // namespace

DBHandle _ui_comp_from_window(HWND window) {
  HWND start = window;
  // A virtual child answers with its own handle, else through its host.
  if (start != nullptr && IsWindow(start) == FALSE) {
    ui_vwin_t* child = _uint_vwin_record(start);
    if (child == nullptr) return DB_HANDLE_ERROR;
    if (_uint_is_toolkit_window(start) != 0 && child->user_data != 0) return static_cast<DBHandle>(child->user_data);
    start = child->host;
  }
  for (HWND w = start; w != nullptr; w = GetAncestor(w, GA_PARENT)) {
    if (_uint_is_toolkit_window(w) == 0) continue;
    if (const LONG_PTR stored = GetWindowLongPtrW(w, GWLP_USERDATA); stored != 0) {
      return static_cast<DBHandle>(stored);
    }
  }
  return DB_HANDLE_ERROR;
}

DBHandle _ui_comp_at_screen_point(int x, int y) {
  HWND w = WindowFromPoint(POINT{x, y});
  const DWORD thread = GetCurrentThreadId();
  while (w != nullptr && (GetWindowThreadProcessId(w, nullptr) != thread ||
                          reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(w, GWLP_HINSTANCE)) !=
                              _uint_get_instance())) {
    w = GetAncestor(w, GA_PARENT);
  }
  if (w == nullptr) return DB_HANDLE_ERROR;
  POINT p{x, y};
  ScreenToClient(w, &p);
  if (HWND child = _uint_vwin_child_from_point(w, p.x, p.y, CWP_SKIPINVISIBLE); child != nullptr) w = child;
  const DBHandle c = _ui_comp_from_window(w);
  if (c == DB_HANDLE_ERROR || db_key_is_valid(c) == 0) return DB_HANDLE_ERROR;
  return _ui_env_comp_accepts_input(c) == 1 ? c : DB_HANDLE_ERROR;
}

DBHandle _ui_comp_from_mouse_msg(const MSG* m) {
  return m != nullptr ? _ui_comp_from_window(_uint_vwin_translate_mouse_msg(m)) : DB_HANDLE_ERROR;
}

int _uint_window_can_activate(HWND window, DBHandle* device) {
  if (device != nullptr) *device = DB_HANDLE_ERROR;
  if (window == nullptr || IsWindow(window) == FALSE || _ui_window_veto(window) != 0) return 0;
  const DWORD thread = GetCurrentThreadId();
  for (HWND w = window; w != nullptr; w = GetAncestor(w, GA_PARENT)) {
    if (GetWindowThreadProcessId(w, nullptr) != thread || _uint_is_toolkit_window(w) == 0) continue;
    if (device != nullptr) {
      const auto component = static_cast<DBHandle>(GetWindowLongPtrW(w, GWLP_USERDATA));
      *device = component != 0 ? _ui_krn_get_device(component) : DB_HANDLE_ERROR;
    }
    return 1;
  }
  return 0;
}

HWND _uint_capture_window() {
  const HWND w = GetCapture();
  return w != nullptr && is_own(w) ? w : nullptr;
}

HWND _uint_focus_window() {
  const HWND w = GetFocus();
  return w != nullptr && is_own(w) ? w : nullptr;
}

// The virtual children's capture and focus are the system's, or the child
// of the system's window that holds them.
int _uint_has_capture(HWND window) { return window != nullptr && _uint_vwin_get_capture() == window ? 1 : 0; }
int _uint_has_focus(HWND window) { return window != nullptr && _uint_vwin_get_focus() == window ? 1 : 0; }

int _ui_use_capture() {
  if (uires_trail_reading() != 0 && uires_trail_tutorial_mode() != 0) return 0;
  if (g_use_capture == -1) {
    const char* text = _ui_getenv_hidden(kOptNoCapture);
    const char c = text != nullptr ? static_cast<char>(std::toupper(static_cast<unsigned char>(*text))) : '\0';
    g_use_capture = c == 'T' || c == 'Y' ? 0 : 1;
  }
  return g_use_capture;
}

int _ui_set_capture_mode(int value) {
  const int was = _ui_use_capture();
  g_use_capture = value;
  return was;
}

HWND _uint_set_capture(HWND window) {
  const HWND previous = _ui_use_capture() != 0 ? SetCapture(window) : GetCapture();
  _ui_krn_global_call_action(UI_GrabSet_Action);
  return previous;
}

BOOL _uint_release_capture() {
  const BOOL released = _ui_use_capture() != 0 ? ReleaseCapture() : TRUE;
  _ui_krn_global_call_action(UI_GrabRemoved_Action);
  return released;
}

HWND _uint_set_focus_if_active(HWND window) {
  const HWND top = top_level(window);
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  const DWORD thread = GetWindowThreadProcessId(top, nullptr);
  const HWND active = GetGUIThreadInfo(thread, &info) != FALSE ? info.hwndActive : GetActiveWindow();
  if (top == nullptr || active != top) return GetFocus();
  return SetFocus(window);
}

int _uint_forward_mouse_msg(HWND source, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message < 512 || message > 526) return 0;
  POINT p{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  ClientToScreen(source, &p);
  HWND target = GetCapture();
  if (target != nullptr) {
    ScreenToClient(target, &p);
  } else {
    target = WindowFromPoint(p);
    if (target == nullptr) return 0;
    ScreenToClient(target, &p);
    for (HWND child = ChildWindowFromPointEx(target, p, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
         child != nullptr && child != target; child = ChildWindowFromPointEx(target, p, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED)) {
      MapWindowPoints(target, child, &p, 1);
      target = child;
    }
  }
  const LPARAM moved = MAKELPARAM(p.x, p.y);
  if (GetWindowThreadProcessId(target, nullptr) == GetCurrentThreadId() &&
      GetWindowLongPtrW(target, GWLP_HINSTANCE) == GetWindowLongPtrW(source, GWLP_HINSTANCE)) {
    PostMessageW(target, message, wparam, moved);
  } else {
    SendNotifyMessageW(target, message, wparam, moved);
  }
  return 0;
}

BOOL _uint_set_window_pos(HWND window, HWND after, int x, int y, int width, int height, UINT flags) {
  bool layered = false;
  if ((style_of(window) & WS_CHILD) != 0 && (flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
    RECT client{};
    GetClientRect(window, &client);
    RECT placed = client;
    MapWindowPoints(window, GetParent(window), reinterpret_cast<POINT*>(&placed), 2);
    if ((flags & SWP_NOMOVE) == 0 && placed.left == x && placed.top == y) flags |= SWP_NOMOVE;
    if ((flags & SWP_NOSIZE) == 0 && client.right == width && client.bottom == height) flags |= SWP_NOSIZE;
    const HWND top = top_level(window);
    layered = (flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE) && top != nullptr &&
              (GetWindowLongPtrW(top, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
  }
  if (layered) InvalidateRect(window, nullptr, FALSE);
  const BOOL done = SetWindowPos(window, after, x, y, width, height, flags);
  if (layered) InvalidateRect(window, nullptr, FALSE);
  return done;
}

int _uint_set_window_region(HWND window, HRGN region, BOOL redraw) {
  if (region != nullptr) {
    HRGN current = CreateRectRgn(0, 0, 0, 0);
    const int kind = GetWindowRgn(window, current);
    const bool same = kind != ERROR && kind != NULLREGION && EqualRgn(current, region) != FALSE;
    DeleteObject(current);
    if (same) {
      DeleteObject(region);
      return kind;
    }
  }
  return SetWindowRgn(window, region, redraw);
}

int _uint_get_window_region(HWND window, HRGN region) { return GetWindowRgn(window, region); }

BOOL _uint_animate_window(HWND window, DWORD ms, DWORD flags) {
  const bool child = (style_of(window) & WS_CHILD) != 0;
  const bool layered = (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
  if (!child && !layered) {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    const bool has_region = GetWindowRgn(window, region) != ERROR;
    DeleteObject(region);
    BOOL composed = FALSE;
    const bool composition = _uint_ux_dwm_is_composition_enabled(&composed) == 0 && composed != FALSE;
    if (!(has_region && composition)) return AnimateWindow(window, ms, flags);
  }
  if ((flags & AW_HIDE) != 0) return ShowWindow(window, SW_HIDE);
  const bool was_hidden = (style_of(window) & WS_VISIBLE) == 0;
  ShowWindow(window, (flags & AW_ACTIVATE) != 0 ? SW_SHOW : SW_SHOWNA);
  return was_hidden ? TRUE : FALSE;
}

void _uint_redraw_tree(HWND window, const RECT* screen, int now) {
  if ((style_of(window) & WS_VISIBLE) == 0 || GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId() ||
      _uint_is_toolkit_window(window) == 0) {
    return;
  }
  redraw_one(window, screen, now);
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    _uint_redraw_tree(child, screen, now);
  }
}

// For accessibility tools.
void _uint_notify_focus_event(HWND window) { NotifyWinEvent(EVENT_OBJECT_FOCUS, window, 0, 0); }

int _uint_wheel_scroll_lines() {
  UINT lines = 0;
  return SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0) != FALSE ? static_cast<int>(lines) : 3;
}

int _uint_wheel_scroll_chars() {
  UINT chars = 0;
  return SystemParametersInfoW(SPI_GETWHEELSCROLLCHARS, 0, &chars, 0) != FALSE ? static_cast<int>(chars) : 3;
}

int _ui_lang_uses_ime() {
  static const int uses = [] {
    const int language = lang_current();
    return (lang_is_multibyte(language) != 0 || lang_is_generic(language) != 0) && lang_is_hebrew(language) == 0
               ? 1
               : 0;
  }();
  return uses;
}

int _uint_ime_get_composition(HWND window, WCHAR* buffer, int length) {
  HIMC context = ImmGetContext(window);
  if (context == nullptr) return -1;
  const LONG got = ImmGetCompositionStringW(context, GCS_COMPSTR, buffer, static_cast<DWORD>(length) * 2);
  ImmReleaseContext(window, context);
  return got < 0 ? -1 : 0;
}

int _uint_ime_set_font(HWND window, const LOGFONTW* font) {
  HIMC context = ImmGetContext(window);
  if (context == nullptr) return -1;
  LOGFONTW copy = *font;
  const BOOL set = ImmSetCompositionFontW(context, &copy);
  ImmReleaseContext(window, context);
  return set != FALSE ? 0 : -1;
}

int _uint_ime_set_position(HWND window, int x, int y, const RECT* area) {
  HIMC context = ImmGetContext(window);
  if (context == nullptr) return -1;
  COMPOSITIONFORM current{};
  int result = 0;
  const bool same = ImmGetCompositionWindow(context, &current) != FALSE && current.dwStyle == CFS_POINT &&
                    current.ptCurrentPos.x == x && current.ptCurrentPos.y == y &&
                    current.rcArea.left == area->left && current.rcArea.top == area->top &&
                    current.rcArea.right == area->right && current.rcArea.bottom == area->bottom;
  if (!same) {
    COMPOSITIONFORM form{CFS_POINT, {x, y}, *area};
    result = ImmSetCompositionWindow(context, &form) != FALSE ? 0 : -1;
  }
  ImmReleaseContext(window, context);
  return result;
}
