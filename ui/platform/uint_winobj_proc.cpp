// The window procedure of the window objects' classes: input, focus and
// paint messages become events, window-manager messages method calls, and
// a custom frame is hit-tested by the toolkit instead of the system.
#include "plat/gdi.h"
#include "plat/menu.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/placement.h"
#include "plat/wm_input.h"
#include "uikernel/window_upcalls.h"
#include "uiplatform/graphics.h"
#include "uiplatform/uint.h"
#include "uiplatform/winobj.h"

namespace {

constexpr UINT kNcUahDrawCaption = 0x00AE;
constexpr UINT kNcUahDrawFrame = 0x00AF;
constexpr WPARAM kCrossingVirtualBit = 0x20000;

ui_winobj_t* object_of(HWND w) { return _ui_winobj_find(w); }

bool top_level(HWND w) { return (GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD) == 0; }

bool custom(const ui_winobj_t* o) { return (o->flags & UI_WINOBJ_CUSTOM_FRAME) != 0; }

void call(ui_winobj_t* o, ui_winobj_method method) {
  if (method != nullptr) method(o);
}

// The usable area of the monitor that shows most of the window.
RECT usable_area(HWND w) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST), &info);
  return info.rcWork;
}

LRESULT hit_test(HWND w, ui_winobj_t* o, WPARAM wparam, LPARAM lparam) {
  LRESULT code = 0;
  if (!custom(o)) {
    code = DefWindowProcW(w, WM_NCHITTEST, wparam, lparam);
  } else {
    POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    ScreenToClient(w, &p);
    ui_winobj_event_t e{};
    e.type = UI_WINOBJ_NONE;
    e.target = o;
    e.x = p.x;
    e.y = p.y;
    o->m.HitTest(&e);
    static constexpr LRESULT kZones[10] = {0, HTTOPLEFT, HTTOP, HTTOPRIGHT, HTLEFT, 0, HTRIGHT, HTBOTTOMLEFT, HTBOTTOM,
                                           HTBOTTOMRIGHT};
    if (e.detail >= 1 && e.detail <= 9 && e.detail != 5) {
      code = kZones[e.detail];
    } else {
      code = ChildWindowFromPointEx(w, p, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED) == w
                 ? DefWindowProcW(w, WM_NCHITTEST, wparam, lparam)
                 : HTCAPTION;
    }
  }
  const bool wide = (o->flags & UI_WINOBJ_WIDTH_RESIZABLE) != 0;
  const bool tall = (o->flags & UI_WINOBJ_HEIGHT_RESIZABLE) != 0;
  if (!wide && !tall) {
    if (code == HTSIZE || (code >= HTLEFT && code <= HTBORDER)) code = HTCAPTION;
  } else if (!wide) {
    if (code == HTLEFT || code == HTRIGHT) code = HTCAPTION;
    if (code == HTTOPLEFT || code == HTTOPRIGHT) code = HTTOP;
    if (code == HTBOTTOMLEFT || code == HTBOTTOMRIGHT) code = HTBOTTOM;
  } else if (!tall) {
    if (code == HTTOP || code == HTBOTTOM) code = HTCAPTION;
    if (code == HTTOPLEFT || code == HTBOTTOMLEFT) code = HTLEFT;
    if (code == HTTOPRIGHT || code == HTBOTTOMRIGHT) code = HTRIGHT;
  }
  return code;
}

void position_changed(HWND w, ui_winobj_t* o, const WINDOWPOS* pos) {
  if (o->minimised != 0 && IsIconic(w) == FALSE) {
    o->minimised = 0;
    call(o, o->m.RestoreUp);
  }
  if ((IsZoomed(w) != FALSE) != (o->maximised != 0)) {
    o->maximised = o->maximised != 0 ? 0 : 1;
    call(o, o->maximised != 0 ? o->m.Maximize : o->m.RestoreDown);
  }
  const bool frame_changed = custom(o) && ((pos->flags & SWP_NOSIZE) == 0 || (pos->flags & SWP_FRAMECHANGED) != 0);
  HRGN old_region = nullptr;
  if (frame_changed) {
    old_region = CreateRectRgn(0, 0, 0, 0);
    if (GetWindowRgn(w, old_region) == ERROR) SetRectRgn(old_region, 0, 0, o->geometry.width, o->geometry.height);
  }
  ui_winobj_rect g = o->geometry;
  if ((pos->flags & SWP_NOMOVE) == 0) {
    g.x = pos->x;
    g.y = pos->y;
  }
  if ((pos->flags & SWP_NOSIZE) == 0) {
    auto style = static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE));
    if (custom(o) && o->maximised == 0) style &= ~(WS_CAPTION | WS_THICKFRAME);
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, style, FALSE, static_cast<DWORD>(GetWindowLongPtrW(w, GWL_EXSTYLE)));
    if (custom(o) && o->maximised != 0) frame.top = -frame.bottom;
    g.width = pos->cx - (frame.right - frame.left);
    g.height = pos->cy - (frame.bottom - frame.top);
  }
  if (g.width != o->geometry.width || g.height != o->geometry.height) {
    o->geometry = g;
    call(o, o->m.Resize);
  } else if (g.x != o->geometry.x || g.y != o->geometry.y) {
    o->geometry = g;
    call(o, o->m.Move);
  }
  if (!frame_changed) return;
  RECT now{};
  GetWindowRect(w, &now);
  HRGN bounds = CreateRectRgn(0, 0, now.right - now.left, now.bottom - now.top);
  CombineRgn(old_region, old_region, bounds, RGN_AND);
  HRGN current = CreateRectRgn(0, 0, 0, 0);
  const int kind = GetWindowRgn(w, current);
  HRGN part = CreateRectRgn(0, 0, 0, 0);
  if (kind == COMPLEXREGION && CombineRgn(part, old_region, current, RGN_DIFF) != NULLREGION) {
    OffsetRgn(part, now.left, now.top);
    RedrawWindow(nullptr, nullptr, part, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_ERASENOW | RDW_FRAME);
  }
  if ((kind == SIMPLEREGION || kind == COMPLEXREGION) && CombineRgn(part, current, old_region, RGN_DIFF) != NULLREGION) {
    RedrawWindow(w, nullptr, part, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
  }
  for (HRGN r : {old_region, bounds, current, part}) DeleteObject(r);
}

LRESULT sys_command(HWND w, ui_winobj_t* o, WPARAM wparam, LPARAM lparam) {
  WPARAM command = wparam;
  if ((wparam & 0xF000) == 0xF000) command = wparam & 0xFFF0;
  switch (command) {
    case SC_MOVE:
    case SC_SIZE: {
      const bool move = command == SC_MOVE;
      o->moving = move ? 1 : 0;
      o->sizing = move ? 0 : 1;
      call(o, move ? o->m.BeginMove : o->m.BeginResize);
      const LRESULT r = DefWindowProcW(w, WM_SYSCOMMAND, wparam, lparam);
      if ((move ? o->moving : o->sizing) == 1) {
        call(o, move ? o->m.EndMove : o->m.EndResize);
        o->moving = o->sizing = 0;
      }
      return r;
    }
    case SC_KEYMENU:
      if (LOWORD(static_cast<uintptr_t>(lparam)) != u' ') return 0;
      if (GetCapture() == nullptr && custom(o)) return 0;
      return DefWindowProcW(w, WM_SYSCOMMAND, wparam, lparam);
    case SC_CONTEXTHELP:
      call(o, o->m.Help);
      return 1;
    default:
      return DefWindowProcW(w, WM_SYSCOMMAND, wparam, lparam);
  }
}

void init_menu(HWND w, ui_winobj_t* o, HMENU menu) {
  const unsigned f = o->flags;
  const bool zoomed = o->maximised != 0, iconic = o->minimised != 0;
  for (int k = GetMenuItemCount(menu) - 1; k >= 0; --k) {
    const UINT id = GetMenuItemID(menu, k);
    int state = -1;  // -1 leaves the item as it is
    switch (id) {
      case SC_SIZE:
        if ((f & (UI_WINOBJ_WIDTH_RESIZABLE | UI_WINOBJ_HEIGHT_RESIZABLE)) == 0 || zoomed) state = 0;
        break;
      case SC_MOVE:
        if ((f & UI_WINOBJ_MOVABLE) == 0 || zoomed) state = 0;
        break;
      case SC_MINIMIZE:
        if ((f & UI_WINOBJ_MINIMIZE_BOX) == 0 || iconic) state = 0;
        break;
      case SC_MAXIMIZE:
        if ((f & UI_WINOBJ_MAXIMIZE_BOX) == 0 || zoomed) state = 0;
        break;
      case SC_CLOSE:
        state = (f & UI_WINOBJ_CLOSE_ITEM) != 0 ? 1 : 0;
        break;
      case SC_RESTORE:
        state = iconic || zoomed ? 1 : 0;
        break;
      case SC_CONTEXTHELP:
        state = (f & UI_WINOBJ_HELP_BUTTON) != 0 ? 1 : 0;
        break;
      default:
        break;
    }
    if (state >= 0) EnableMenuItem(menu, static_cast<UINT>(k), MF_BYPOSITION | (state != 0 ? MF_ENABLED : MF_GRAYED));
  }
  (void)w;
}

}  // namespace

void _uint_winobj_msg_info(const MSG* m, ui_winobj_event_t* e) {
  if (IsWindow(m->hwnd) == FALSE) return;
  ui_winobj_t* o = object_of(m->hwnd);
  if (o == nullptr) return;
  int type = UI_WINOBJ_NONE;
  switch (m->message) {
    case WM_PAINT:
    case WM_PRINTCLIENT: type = UI_WINOBJ_PAINT; break;
    case 0x7400: type = (m->wParam & kCrossingVirtualBit) == 0 ? UI_WINOBJ_ENTER : UI_WINOBJ_NONE; break;
    case WM_MOUSEMOVE: type = UI_WINOBJ_MOVE; break;
    // The hover tracking turns the window manager's leave into its own
    // notice, which carries the pointer's place.
    case WM_MOUSELEAVE:
    case UINT_POINTER_LEAVE:
      type = (m->wParam & kCrossingVirtualBit) == 0 ? UI_WINOBJ_EXIT : UI_WINOBJ_NONE;
      break;
    case WM_LBUTTONDOWN: type = UI_WINOBJ_LEFT_DOWN; break;
    case WM_LBUTTONUP: type = UI_WINOBJ_LEFT_UP; break;
    case WM_MBUTTONDOWN: type = UI_WINOBJ_MIDDLE_DOWN; break;
    case WM_MBUTTONUP: type = UI_WINOBJ_MIDDLE_UP; break;
    case WM_RBUTTONDOWN: type = UI_WINOBJ_RIGHT_DOWN; break;
    case WM_RBUTTONUP: type = UI_WINOBJ_RIGHT_UP; break;
    case WM_CANCELMODE: type = UI_WINOBJ_RESIGN_GRAB; break;
    case WM_SETFOCUS: type = UI_WINOBJ_FOCUS_IN; break;
    case WM_KILLFOCUS: type = UI_WINOBJ_FOCUS_OUT; break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: type = UI_WINOBJ_KEY_DOWN; break;
    case WM_KEYUP:
    case WM_SYSKEYUP: type = UI_WINOBJ_KEY_UP; break;
    default: break;
  }
  e->type = type;
  if (type == UI_WINOBJ_NONE) return;
  e->target = o;
  if (type == UI_WINOBJ_KEY_DOWN || type == UI_WINOBJ_KEY_UP) {
    e->key = uiw_key_from_msg(m);
    if (type == UI_WINOBJ_KEY_DOWN) e->repeat = (m->lParam & (LPARAM{1} << 30)) != 0 ? 1 : 0;
    e->scan = static_cast<int>((m->lParam >> 16) & 0xFF);
  } else if (type >= UI_WINOBJ_ENTER && type <= UI_WINOBJ_RIGHT_UP) {
    e->time = GetMessageTime();
    e->x = GET_X_LPARAM(m->lParam);
    e->y = GET_Y_LPARAM(m->lParam);
    e->buttons = ((m->wParam & MK_LBUTTON) != 0 ? 1 : 0) | ((m->wParam & MK_MBUTTON) != 0 ? 2 : 0) |
                 ((m->wParam & MK_RBUTTON) != 0 ? 4 : 0);
    e->key = uiw_key_from_msg(m);
  }
}

LRESULT _uint_winobj_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  ui_winobj_t* o = object_of(w);
  switch (message) {
    case WM_SETFOCUS: case WM_KILLFOCUS: case WM_CANCELMODE: case WM_KEYDOWN: case WM_KEYUP: case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: case WM_MOUSEMOVE: case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MOUSELEAVE: case 0x7400:
    case UINT_POINTER_LEAVE: {
      MSG m{};
      m.hwnd = w;
      m.message = message;
      m.wParam = wparam;
      m.lParam = lparam;
      ui_winobj_event_t e{};
      _ui_winobj_msg_info(&m, &e);
      if (e.type == UI_WINOBJ_NONE) break;
      _ui_winobj_dispatch_event(&e);
      return 0;
    }
    case WM_PAINT: {
      if (o == nullptr) return 0;
      HRGN update = CreateRectRgn(0, 0, 0, 0);
      GetUpdateRgn(w, update, FALSE);
      PAINTSTRUCT ps{};
      ui_winobj_event_t e{};
      e.type = UI_WINOBJ_PAINT;
      e.target = o;
      _ui_gr_begin_paint(w, &ps, &e.gc);
      // The visible child windows paint themselves.
      HRGN area = nullptr;
      _ui_gr_combine_child_areas(&area, update, w, 1, 1);
      e.gc.clip = area != nullptr ? area : update;
      _ui_winobj_dispatch_event(&e);
      e.gc.clip = nullptr;
      _ui_gr_end_paint(w, &ps, &e.gc);
      if (area != nullptr && area != update) DeleteObject(area);
      DeleteObject(update);
      return 0;
    }
    case WM_PRINTCLIENT: {
      if ((lparam & PRF_CHECKVISIBLE) != 0 && IsWindowVisible(w) == FALSE) return 0;
      if (o != nullptr && wparam != 0) {
        ui_winobj_event_t e{};
        e.type = UI_WINOBJ_PAINT;
        e.target = o;
        // The context borrows the caller's device context: nothing to close.
        if (_ui_gr_open_dc_gc(w, reinterpret_cast<HDC>(wparam), &e.gc) != -1) _ui_winobj_dispatch_event(&e);
      }
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_SETCURSOR: {
      if (o == nullptr) break;
      LPCWSTR shape = nullptr;
      switch (static_cast<LRESULT>(LOWORD(static_cast<uintptr_t>(lparam)))) {
        case HTLEFT: case HTRIGHT: shape = MAKEINTRESOURCEW(IDC_SIZEWE); break;
        case HTTOP: case HTBOTTOM: shape = MAKEINTRESOURCEW(IDC_SIZENS); break;
        case HTTOPLEFT: case HTBOTTOMRIGHT: shape = MAKEINTRESOURCEW(IDC_SIZENWSE); break;
        case HTTOPRIGHT: case HTBOTTOMLEFT: shape = MAKEINTRESOURCEW(IDC_SIZENESW); break;
        default: break;
      }
      SetCursor(shape != nullptr ? LoadCursorW(nullptr, shape) : o->cursor);
      return 1;
    }
    case WM_CLOSE:
      if (o != nullptr && top_level(w)) call(o, o->m.Close);
      return 0;
    default:
      break;
  }
  if (o == nullptr || !top_level(w)) return DefWindowProcW(w, message, wparam, lparam);
  switch (message) {
    case WM_SIZE:
      if (IsWindowVisible(w) == FALSE) break;
      if (wparam == SIZE_RESTORED || wparam == SIZE_MAXIMIZED) {
        if (o->minimised != 0) {
          o->minimised = 0;
          call(o, o->m.RestoreUp);
        }
        if (wparam == SIZE_MAXIMIZED && o->maximised == 0) {
          o->maximised = 1;
          call(o, o->m.Maximize);
        } else if (wparam == SIZE_RESTORED && o->maximised != 0) {
          o->maximised = 0;
          call(o, o->m.RestoreDown);
        }
      } else if (wparam == SIZE_MINIMIZED && o->minimised == 0) {
        o->minimised = 1;
        call(o, o->m.Minimize);
      }
      break;
    case WM_WINDOWPOSCHANGED:
      if (IsWindowVisible(w) != FALSE && lparam != 0) position_changed(w, o, reinterpret_cast<const WINDOWPOS*>(lparam));
      break;
    case WM_GETMINMAXINFO: {
      if (lparam == 0) break;
      const LRESULT r = DefWindowProcW(w, message, wparam, lparam);
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      if (custom(o)) {
        const RECT area = usable_area(w);
        info->ptMaxSize = POINT{area.right - area.left, area.bottom - area.top};
        if ((o->flags & UI_WINOBJ_CAPTION) == 0) info->ptMaxPosition = POINT{area.left, area.top};
      }
      info->ptMinTrackSize = POINT{o->min_width + o->inset_left + o->inset_right,
                                   o->min_height + o->inset_top + o->inset_bottom};
      (void)r;
      return 0;
    }
    case WM_NCCALCSIZE: {
      if (lparam == 0 || !custom(o)) break;
      if (o->maximised == 0) return 0;
      const LRESULT r = DefWindowProcW(w, message, wparam, lparam);
      const RECT area = usable_area(w);
      RECT* client = reinterpret_cast<RECT*>(lparam);  // the first rectangle either way
      client->top = area.top;
      client->bottom = area.top + (area.bottom - area.top) - 1;
      return r;
    }
    case WM_NCHITTEST:
      return hit_test(w, o, wparam, lparam);
    case WM_NCPAINT:
    case kNcUahDrawCaption:
    case kNcUahDrawFrame:
      if (custom(o)) return 0;
      break;
    case WM_NCACTIVATE: {
      const int active = LOWORD(wparam) != 0 ? 1 : 0;
      if (active != o->active) {
        o->active = active;
        call(o, active != 0 ? o->m.Activate : o->m.Deactivate);
      }
      if (custom(o)) return 1;
      break;
    }
    case WM_SETTEXT:
    case WM_SETICON: {
      const auto style = static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE));
      if (!custom(o) || IsWindowVisible(w) == FALSE || (style & (WS_VISIBLE | WS_CAPTION)) != (WS_VISIBLE | WS_CAPTION)) {
        break;
      }
      SetWindowLongPtrW(w, GWL_STYLE, static_cast<LONG_PTR>(style & ~WS_VISIBLE));
      const LRESULT r = DefWindowProcW(w, message, wparam, lparam);
      SetWindowLongPtrW(w, GWL_STYLE, static_cast<LONG_PTR>(style));
      return r;
    }
    case WM_SYSCOMMAND:
      return sys_command(w, o, wparam, lparam);
    case WM_INITMENU:
      if (custom(o)) {
        init_menu(w, o, reinterpret_cast<HMENU>(wparam));
        return 0;
      }
      if ((o->flags & (UI_WINOBJ_WIDTH_RESIZABLE | UI_WINOBJ_HEIGHT_RESIZABLE)) == 0) {
        EnableMenuItem(reinterpret_cast<HMENU>(wparam), SC_SIZE, MF_BYCOMMAND | MF_GRAYED);
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(w, message, wparam, lparam);
}
