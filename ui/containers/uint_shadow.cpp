// The Shadow's native part: with windows, a child window of class
// "Shadow" over the associate painting a snapshot of it (a dialog or a
// layout container has its own window taken over instead); windowless, a
// view over the associate's view painting that view. Both turn the
// pointer and keys into the input entries, take the pointer while a band
// runs (or, with AlwaysAllowEvents, see every event through the toolkit's
// message filter), and show the outlines inverted on the screen.
#include <algorithm>
#include <cstdlib>
#include <map>

#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/ole.h"
#include "plat/show_window.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "rtlcore/xar.h"
#include "shadow_internal.h"
#include "uicomponents/comp_window.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/event_loop.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/graphics.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/vwin.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/trail.h"

namespace shadow {
namespace {

// The key id of Escape.
constexpr int kEscapeId = UI_KEY_ID_ESCAPE;
// Mark squares are this many pixels past their corner.
constexpr int kMarkSize = 4;

bool playing() { return _ui_is_reading_trail() != 0; }
int banding(DBHandle c) { return get(c, UI_banding_Attr); }
bool allows_events(DBHandle c) { return get(c, UI_always_allow_events_Attr) != 0; }
const char* text(DBHandle c, int id) {
  const char* t = static_cast<const char*>(get_ptr(c, id));
  return t != nullptr ? t : "";
}
const char* drag_cursor(DBHandle c) {
  const char* name = text(c, UI_drag_cursor_Attr);
  return *name != 0 ? name : "UI arrow cursor image";
}

// ---- Outlines ----------------------------------------------------------------------
// Every outline is inverted on the screen: drawn a second time, it goes.

void invert_frame(int x, int y, int w, int h, int thickness) {
  if (w == 0) w = 1;
  if (h == 0) h = 1;
  if (w < 0) {
    x += w;
    w = -w;
  }
  if (h < 0) {
    y += h;
    h = -h;
  }
  ui_rect_t frame[4];
  int count = 1;
  if (w <= 2 * thickness || h <= 2 * thickness) {
    frame[0] = {x, y, w, h};
  } else {
    frame[0] = {x, y, w, thickness};
    frame[1] = {x, y + h - thickness, w, thickness};
    frame[2] = {x, y + thickness, thickness, h - 2 * thickness};
    frame[3] = {x + w - thickness, y + thickness, thickness, h - 2 * thickness};
    count = 4;
  }
  // Pending paints first, so that none paints over the outline later.
  MSG m{};
  for (int guard = 0;
       guard < 256 && PeekMessageW(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE) != FALSE; ++guard)
    UpdateWindow(m.hwnd);
  // The screen's context reaches every window under the outline, child
  // windows included.
  const HWND screen = GetDesktopWindow();
  HDC dc = GetWindowDC(screen);
  if (dc == nullptr) return;
  for (int i = 0; i < count; ++i) {
    const RECT r{frame[i].x, frame[i].y, frame[i].x + frame[i].width, frame[i].y + frame[i].height};
    InvertRect(dc, &r);
  }
  ReleaseDC(screen, dc);
}

// The band of c as the screen shows it: the move outline in screen
// coordinates two pixels wide; the rubber band (in the shadow's
// coordinates) and the resize outline (in the associate's parent's) one.
void draw_band(DBHandle c, HWND surface, HWND parent_window) {
  const int* r = band_rect(c);
  if (r == nullptr || r[0] == kUnset || r[1] == kUnset) return;
  POINT origin{0, 0};
  switch (banding(c)) {
    case kMoveBand: invert_frame(r[0], r[1], r[2], r[3], 2); return;
    case kRubberBand:
      if (surface == nullptr) return;
      ClientToScreen(surface, &origin);
      break;
    case kResizeBand:
      if (parent_window == nullptr) return;
      ClientToScreen(parent_window, &origin);
      break;
    default: return;
  }
  invert_frame(r[0] + origin.x, r[1] + origin.y, r[2], r[3], 1);
}

// ---- Windows -----------------------------------------------------------------------

ATOM g_atom = 0;
// Taken-over windows and the procedures they had.
std::map<HWND, WNDPROC>& taken() {
  static std::map<HWND, WNDPROC> t;
  return t;
}

bool real(HWND w) { return w != nullptr && IsWindow(w) != FALSE; }
void show(HWND w, int command) {
  if (w == nullptr) return;
  if (real(w))
    ShowWindow(w, command);
  else
    _uint_vwin_show_window(w, command);
}
bool screen_rect(HWND w, RECT* r) {
  if (w == nullptr) return false;
  return (real(w) ? GetWindowRect(w, r) : _uint_vwin_get_window_rect(w, r)) != FALSE;
}

HWND nursery_window(DBHandle parent, DBHandle c) {
  DBHandle nursery = DB_HANDLE_ERROR;
  if (_ui_krn_get_nursery(parent, c, &nursery) == 0 && nursery != DB_HANDLE_ERROR && nursery != 0) {
    const auto* p = static_cast<HWND const*>(_ui_attr_retrieve_ptr(nursery, UI_class_parts_Attr));
    if (p != nullptr && p[2] != nullptr) return p[2];
  }
  const auto* p = static_cast<HWND const*>(_ui_attr_retrieve_ptr(parent, UI_class_parts_Attr));
  return p != nullptr && p[2] != nullptr ? p[2] : _uint_get_app_window();
}

// The shadow whose procedure a window runs; own tells whether the window
// is the shadow's own (else a taken-over associate window).
DBHandle shadow_of(HWND w, bool* own) {
  const auto c = static_cast<DBHandle>(GetWindowLongPtrW(w, GWLP_USERDATA));
  *own = false;
  if (!live(c)) return DB_HANDLE_ERROR;
  if (_ui_krn_get_class_id(c) == UI_Shadow_Class) {
    *own = true;
    return c;
  }
  const DBHandle s = handle(c, UI_shadow_Attr);
  return live(s) ? s : DB_HANDLE_ERROR;
}

HWND surface_window(DBHandle c) {
  const parts* p = parts_of(c);
  return p != nullptr ? static_cast<HWND>(p->surface) : nullptr;
}

HWND parent_window_of_associate(DBHandle c) {
  const DBHandle a = handle(c, UI_associate_Attr);
  if (!live(a)) return nullptr;
  const parts* p = parts_of(c);
  if (p == nullptr || p->associate == nullptr) return nullptr;
  const auto w = static_cast<HWND>(p->associate);
  return real(w) ? GetAncestor(w, GA_PARENT) : _uint_vwin_get_parent(w);
}

SIZE client_size(HWND w) {
  RECT r{};
  if (GetClientRect(w, &r) == FALSE)
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get client rectangle of shadow: %s (error: %d)",
                  "_uint_shadow_wnd_proc", "", static_cast<int>(GetLastError()));
  return {r.right - r.left, r.bottom - r.top};
}

void pointer_input(DBHandle c, HWND w, int action, int x, int y) {
  const SIZE s = client_size(w);
  put(c, UI_key_pressed_Attr, static_cast<int>(_ui_key_from_msg(nullptr)));
  capture_target(c);
  if (input_entry(c, action, x, y, s.cx, s.cy) != 0)
    _ui_msg_error(UI_MSG_INTERNAL,
                  "%s - error calling independent level input callback for shadow: %s",
                  "_uint_shadow_wnd_proc", path(c));
}

void grab_removed(DBHandle c, HWND w) {
  POINT at{};
  GetCursorPos(&at);
  ScreenToClient(w, &at);
  pointer_input(c, w, UI_GrabRemoved_Action, at.x, at.y);
}

// The associate's picture, with the marks over it when asked for.
int redraw(DBHandle c, HWND w, HDC target) {
  static const char* const fn = "_uint_shadow_redraw";
  const parts* p = parts_of(c);
  if (p == nullptr || p->surface == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - invalid UI_class_parts_Attr found for shadow: %s", fn,
                  path(c));
    return -1;
  }
  const auto associate = static_cast<HWND>(p->associate);
  const SIZE size = client_size(w);
  if (associate != nullptr && associate != w) {
    // The associate, hidden under the shadow, prints its own picture.
    HDC memory = CreateCompatibleDC(target);
    HBITMAP picture =
        memory != nullptr ? CreateCompatibleBitmap(target, size.cx, size.cy) : nullptr;
    HGDIOBJ old = picture != nullptr ? SelectObject(memory, picture) : nullptr;
    if (picture != nullptr) {
      const auto dc = reinterpret_cast<WPARAM>(memory);
      // Where it lets its parent show (a Label's own colour), the parent's
      // background, not the new bitmap's black.
      const DBHandle a = handle(c, UI_associate_Attr);
      ui_gc_t gc{};
      if (live(a) && _ui_gr_open_dc_gc(associate, memory, &gc) == 0) {
        const int area[4] = {0, 0, static_cast<int>(size.cx), static_cast<int>(size.cy)};
        _ui_krn_parent_draw_background(a, area, nullptr, nullptr, &gc);
        _ui_gr_close_gc(&gc);
      }
      // Then its own background and picture, with the windows inside it
      // (a DrawingArea draws in a child of its frame). A virtual child
      // draws where it lies in its host: that corner is the bitmap's origin.
      if (real(associate)) {
        SendMessageW(associate, WM_PRINT, dc, PRF_ERASEBKGND | PRF_CLIENT | PRF_CHILDREN);
      } else {
        const ui_vwin_t* v = _uint_vwin_record(associate);
        POINT was{};
        if (v != nullptr) SetWindowOrgEx(memory, v->rect.left, v->rect.top, &was);
        _uint_vwin_call_proc(associate, WM_ERASEBKGND, dc, 0);
        _uint_vwin_call_proc(associate, WM_PRINTCLIENT, dc, PRF_CLIENT);
        if (v != nullptr) SetWindowOrgEx(memory, was.x, was.y, nullptr);
      }
      BitBlt(target, 0, 0, size.cx, size.cy, memory, 0, 0, SRCCOPY);
    }
    if (old != nullptr) SelectObject(memory, old);
    if (picture != nullptr) DeleteObject(picture);
    if (memory != nullptr) DeleteDC(memory);
  }
  if (get(c, UI_show_resize_marks_Attr) == 0) return 0;
  const COLORREF colour = GetSysColor(COLOR_HIGHLIGHT);
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HBRUSH brush = CreateSolidBrush(colour);
  if (pen == nullptr || brush == nullptr) {
    _ui_msg_error(
        UI_MSG_INTERNAL,
        pen == nullptr ? "%s - failed to create pen" : "%s - failed to create solid brush",
        "_uint_draw_resize_marks");
    if (pen != nullptr) DeleteObject(pen);
    if (brush != nullptr) DeleteObject(brush);
    return -1;
  }
  HGDIOBJ old_pen = SelectObject(target, pen);
  HGDIOBJ old_brush = SelectObject(target, brush);
  for (int i = 0; i < 8; ++i) {
    int mx = 0, my = 0;
    mark_corner(i, size.cx, size.cy, &mx, &my);
    Rectangle(target, mx, my, mx + kMarkSize, my + kMarkSize);
  }
  SelectObject(target, old_pen);
  SelectObject(target, old_brush);
  DeleteObject(pen);
  DeleteObject(brush);
  return 0;
}

// The outlines of _RectangleList on the shadow's window: in the pen's
// colour to draw, in the brush's to remove.
int draw_rect_list(DBHandle c, bool remove) {
  const HWND w = surface_window(c);
  const auto* list = static_cast<const int*>(get_ptr(c, UI_rectangle_list_Attr));
  const int count = list != nullptr ? xar_count(&list) : 0;
  if (w == nullptr || count <= 0) return 0;
  HDC dc = GetDC(w);
  if (dc == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL,
                  "%s - failed to get device context of associate window of shadow: %s",
                  "_uint_shadow_modify", path(c));
    return -1;
  }
  // The context's own pen is the black one; its brush tells the colour
  // that removes.
  LOGBRUSH brush_info{};
  if (GetObjectW(GetCurrentObject(dc, OBJ_BRUSH), sizeof brush_info, &brush_info) == 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get details of brush for shadow: %s",
                  "_uint_shadow_draw_rects", path(c));
    ReleaseDC(w, dc);
    return -1;
  }
  HPEN pen = CreatePen(PS_SOLID, 1, remove ? brush_info.lbColor : RGB(0, 0, 0));
  HGDIOBJ old_pen = SelectObject(dc, pen);
  // Outlines only: what lies inside stays as it shows.
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  SetROP2(dc, R2_COPYPEN);
  for (int i = 0; i < count; ++i) {
    const int* r = list + 4 * i;
    Rectangle(dc, r[0], r[1], r[0] + r[2], r[1] + r[3]);
  }
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(pen);
  ReleaseDC(w, dc);
  return 0;
}

// ---- The message filter of AlwaysAllowEvents ----------------------------------------

struct hook_state {
  bool installed = false;
  DBHandle shadow = DB_HANDLE_ERROR;
  HWND window = nullptr;  // the shadow's window, or the root host's of its view
  HWND top = nullptr;
  ui_view_t* view = nullptr;  // windowless: the shadow's view
  POINT last{INT32_MIN, INT32_MIN};
};
hook_state g_hook;

void forced_capture(HWND w, bool take) {
  _ui_set_capture_mode(1);
  if (take)
    _uint_set_capture(w);
  else if (w == nullptr || _uint_has_capture(w) != 0)
    _uint_release_capture();
  _ui_set_capture_mode(0);
}

// The hook's pointer capture: the window's, or the view's grab.
bool hook_has_capture() {
  if (g_hook.view != nullptr) return _ui_view_get_grab() == g_hook.view;
  return _uint_has_capture(g_hook.window) != 0;
}
void hook_capture(bool take) {
  if (g_hook.view == nullptr) {
    forced_capture(g_hook.window, take);
    return;
  }
  _ui_set_capture_mode(1);
  _ui_view_set_grab(g_hook.view, take ? 1 : 0);
  _ui_set_capture_mode(0);
}

int hook_filter(MSG* m, void* /*data*/) {
  const DBHandle c = g_hook.shadow;
  if (!g_hook.installed || !live(c)) return 1;
  int action = 0;
  bool motion = false;
  switch (m->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: action = UI_Key_Action; break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: action = UI_LButtonArm_Action; break;
    case WM_LBUTTONUP: action = UI_LButtonDisarm_Action; break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: action = UI_RButtonArm_Action; break;
    case WM_RBUTTONUP: action = UI_RButtonDisarm_Action; break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: action = UI_MButtonArm_Action; break;
    case WM_MBUTTONUP: action = UI_MButtonDisarm_Action; break;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: return 0;
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE: motion = true; break;
    default: return 1;
  }
  const HWND w = g_hook.window;
  POINT at{};
  GetCursorPos(&at);
  RECT client{};
  GetClientRect(w, &client);
  POINT local = at;
  ScreenToClient(w, &local);
  const bool inside = local.x >= client.left && local.x < client.right && local.y >= client.top &&
                      local.y < client.bottom;
  if (motion && at.x == g_hook.last.x && at.y == g_hook.last.y) return 1;
  g_hook.last = at;
  if (inside && hook_has_capture()) hook_capture(false);
  if (!inside && !hook_has_capture()) hook_capture(true);
  SIZE s{};
  if (g_hook.view != nullptr) {
    // Points relative to the shadow's view, which lies in the host.
    int ox = 0, oy = 0;
    _ui_view_translate(nullptr, g_hook.view, &ox, &oy);
    local.x -= ox;
    local.y -= oy;
    s = {g_hook.view->base.width, g_hook.view->base.height};
    if (!inside) _ui_view_set_cursor(g_hook.view, drag_cursor(c));
  } else {
    s = client_size(w);
  }
  int x = local.x, y = local.y;
  if (action == UI_Key_Action) {
    x = static_cast<int>(_ui_key_from_msg(m));
  } else {
    put(c, UI_key_pressed_Attr, static_cast<int>(_ui_key_from_msg(nullptr)));
  }
  if (inside) {
    capture_target(c);
  } else {
    put(c, UI_shadow_target_Attr, static_cast<intptr_t>(DB_HANDLE_ERROR));
    put(c, UI_shadow_target_x_Attr, local.x);
    put(c, UI_shadow_target_y_Attr, local.y);
  }
  if (motion) {
    motion_entry(c, x, y, s.cx, s.cy);
    return 1;
  }
  input_entry(c, action, x, y, s.cx, s.cy);
  // A key whose handling changed _KeyPressed goes no further.
  if (action == UI_Key_Action && live(c) && get(c, UI_key_pressed_Attr) != x) return 0;
  return 1;
}

void install_hook(DBHandle c, HWND w, ui_view_t* view) {
  HWND top = w;
  while (top != nullptr && (GetWindowLongPtrW(top, GWL_STYLE) & WS_CHILD) != 0)
    top = GetAncestor(top, GA_PARENT);
  g_hook = hook_state{true, c, w, top, view, {INT32_MIN, INT32_MIN}};
  _uint_set_msg_filter(hook_filter, nullptr);
}

void remove_hook() {
  if (!g_hook.installed) return;
  _uint_set_msg_filter(nullptr, nullptr);
  if (hook_has_capture()) hook_capture(false);
  g_hook = hook_state{};
}

void show_cursor(const char* name) { SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(name))); }

int window_band(DBHandle c) {
  static const char* const fn = "_uint_shadow_band";
  const HWND w = surface_window(c);
  if (w == nullptr) return 0;
  const bool grabbing = get_ptr(c, UI_shadow_dependent_data_Attr) != nullptr;
  const int value = banding(c);
  if (value == kNoBand) {
    if (grabbing) {
      if (g_hook.installed && g_hook.shadow == c)
        remove_hook();
      else
        forced_capture(w, false);
    }
    if (!playing()) capture_target(c);
    show_cursor("UI arrow cursor image");
  } else {
    if (!allows_events(c)) SetFocus(w);
    if (grabbing) {
      if (allows_events(c))
        install_hook(c, w, nullptr);
      else
        forced_capture(w, true);
    }
    show_cursor(drag_cursor(c));
    if (value == kMoveBand && get(c, UI_tracking_Attr, 1) != 0) {
      RECT r{};
      if (GetWindowRect(w, &r) == FALSE) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to start move for shadow: %s", fn, path(c));
        return -1;
      }
      if (int* b = band_rect(c); b != nullptr) {
        b[0] = r.left;
        b[1] = r.top;
        b[2] = r.right - r.left;
        b[3] = r.bottom - r.top;
      }
    }
  }
  POINT at{};
  if (GetCursorPos(&at) == FALSE) {
    _ui_msg_error(UI_MSG_INTERNAL,
                  "%s - failed to get current cursor position for shadow: %s (error: %d)", fn,
                  path(c), static_cast<int>(GetLastError()));
    return -1;
  }
  ScreenToClient(w, &at);
  put(c, UI_x_Attr, at.x);
  put(c, UI_y_Attr, at.y);
  return 0;
}

LRESULT shadow_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  bool own = false;
  const DBHandle c = shadow_of(w, &own);
  const auto saved = taken().find(w);
  const auto pass = [&]() {
    if (!own && saved != taken().end() && saved->second != nullptr)
      return CallWindowProcW(saved->second, w, message, wparam, lparam);
    return DefWindowProcW(w, message, wparam, lparam);
  };
  if (c == DB_HANDLE_ERROR) return pass();
  const int x = static_cast<int16_t>(LOWORD(lparam)), y = static_cast<int16_t>(HIWORD(lparam));
  const auto press = [&](int action) {
    if (own) help(c, 4, x, y);
    if (banding(c) == kNoBand) {
      _uint_set_capture(w);
      SetFocus(w);
    }
    // Only the left button may start a drag; it does once the pointer
    // leaves the shadow with the button held.
    if (action == UI_LButtonArm_Action) _ui_dnd_arm(c, nullptr);
    pointer_input(c, w, action, x, y);
    return LRESULT{0};
  };
  const auto release = [&](int action) {
    if (banding(c) == kNoBand) _uint_release_capture();
    pointer_input(c, w, action, x, y);
    return LRESULT{0};
  };
  switch (message) {
    case UINT_POINTER_ENTER:
    case UINT_POINTER_LEAVE:
      if (!own) return pass();
      if ((wparam & UINT_CROSSING_VIRTUAL_BIT) == 0) help(c, message == UINT_POINTER_ENTER ? 1 : 2, x, y);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return press(UI_LButtonArm_Action);
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: return press(UI_MButtonArm_Action);
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: return press(UI_RButtonArm_Action);
    case WM_LBUTTONUP: return release(UI_LButtonDisarm_Action);
    case WM_MBUTTONUP: return release(UI_MButtonDisarm_Action);
    case WM_RBUTTONUP: return release(UI_RButtonDisarm_Action);
    case WM_MOUSEMOVE: {
      if (own) help(c, 3, x, y);
      // A drag that starts takes the pointer: the shadow sees no motion.
      if ((wparam & MK_LBUTTON) != 0 && _uint_has_capture(w) != 0 &&
          _ui_dnd_check_start(c, x, y) == 0)
        return 0;
      capture_target(c);
      if (banding(c) == kMoveBand) {
        const char* name = text(
            c, live(handle(c, UI_shadow_target_Attr)) ? UI_drag_cursor_Attr : UI_illegal_drag_cursor_Attr);
        show_cursor(*name != 0 ? name : "UI arrow cursor image");
      }
      put(c, UI_key_pressed_Attr, static_cast<int>(_ui_key_from_msg(nullptr)));
      const SIZE s = client_size(w);
      if (motion_entry(c, x, y, s.cx, s.cy) != 0)
        _ui_msg_error(UI_MSG_INTERNAL,
                      "%s - error calling independent level move callback for shadow: %s",
                      "_uint_shadow_wnd_proc", path(c));
      return 0;
    }
    case WM_KILLFOCUS:
      if (_uint_has_capture(w) != 0 && banding(c) != kNoBand && !playing()) grab_removed(c, w);
      return DefWindowProcW(w, message, wparam, lparam);
    case WM_CANCELMODE:
      if (banding(c) != kNoBand) grab_removed(c, w);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      if (banding(c) == kNoBand || _uint_has_capture(w) == 0) return 0;
      MSG m{w, message, wparam, lparam, 0, {}};
      const auto key = _ui_key_from_msg(&m);
      const SIZE s = client_size(w);
      if (input_entry(c, UI_Key_Action, static_cast<int>(key), 0, s.cx, s.cy) != 0 &&
          ui_key_id(key) == kEscapeId)
        grab_removed(c, w);
      return 0;
    }
    case WM_PAINT: {
      if (!own) return pass();
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(w, &ps);
      if (dc != nullptr && redraw(c, w, dc) != 0)
        _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to redraw shadow component: %s",
                      "_uint_shadow_wnd_proc", path(c));
      EndPaint(w, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return own ? 1 : pass();
    case WM_SETCURSOR:
      if (!own) break;
      show_cursor(_ui_krn_get_cursor(c));
      return 1;
    default: break;
  }
  if (own) return DefWindowProcW(w, message, wparam, lparam);
  // The associate never sees the keyboard, the pointer or the focus.
  const bool input = (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
                     (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
                     message == WM_SETFOCUS || message == WM_KILLFOCUS || message == UINT_VWIN_KEY;
  return input ? DefWindowProcW(w, message, wparam, lparam) : pass();
}

ATOM register_class() {
  return comp::register_class(&g_atom, u"Shadow", shadow_proc, COLOR_BTNFACE, "_uint_shadow_register",
                              "%s - failed to register Shadow class", CS_HREDRAW | CS_VREDRAW);
}

parts* ensure_parts(DBHandle c) {
  if (parts* p = parts_of(c); p != nullptr) return p;
  auto* p = static_cast<parts*>(std::calloc(1, sizeof(parts)));
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(p));
  return p;
}

int window_create(DBHandle parent, DBHandle c, const char* name) {
  static const char* const fn = "_uint_shadow_realize";
  const ATOM atom = register_class();
  HWND w = atom != 0
               ? CreateWindowExW(0, MAKEINTATOM(atom), nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                 nursery_window(parent, c), nullptr, _uint_get_instance(), nullptr)
               : nullptr;
  if (w == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create window for shadow: %s", fn,
                  name != nullptr ? name : "");
    return -1;
  }
  SetWindowLongPtrW(w, GWLP_USERDATA, static_cast<LONG_PTR>(c));
  ImmAssociateContext(w, nullptr);
  parts* p = ensure_parts(c);
  if (p == nullptr) {
    DestroyWindow(w);
    _ui_msg_error(UI_MSG_INTERNAL, "%s - invalid UI_class_parts_Attr found for shadow: %s", fn,
                  path(c));
    return -1;
  }
  *p = parts{w, nullptr, nullptr};
  return 0;
}

void give_back(HWND w) {
  const auto it = taken().find(w);
  if (it == taken().end()) return;
  if (IsWindow(w) != FALSE) _uint_set_window_proc(w, it->second);
  taken().erase(it);
}

int window_destroy(DBHandle c) {
  parts* p = parts_of(c);
  if (p == nullptr || p->surface == nullptr) return 0;
  const auto w = static_cast<HWND>(p->surface);
  if (g_hook.installed && g_hook.shadow == c) remove_hook();
  if (taken().count(w) != 0) {
    give_back(w);
  } else {
    if (live(handle(c, UI_associate_Attr))) show(static_cast<HWND>(p->associate), SW_SHOWNA);
    DestroyWindow(w);
  }
  *p = parts{};
  return 0;
}

int position(DBHandle c) {
  const parts* p = parts_of(c);
  if (p == nullptr || p->surface == nullptr || p->associate == nullptr) return 0;
  const auto w = static_cast<HWND>(p->surface);
  RECT r{};
  if (!screen_rect(static_cast<HWND>(p->associate), &r)) return 0;
  POINT corner{r.left, r.top};
  ScreenToClient(GetAncestor(w, GA_PARENT), &corner);
  if (SetWindowPos(w, HWND_TOP, corner.x, corner.y, r.right - r.left, r.bottom - r.top,
                   SWP_NOREDRAW | SWP_NOACTIVATE) == FALSE) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to set position of shadow (error: %d)",
                  "_uint_shadow_position", static_cast<int>(GetLastError()));
    return -1;
  }
  InvalidateRect(w, nullptr, FALSE);
  return 0;
}

int window_resize(DBHandle c) {
  const HWND w = surface_window(c);
  if (w == nullptr || taken().count(w) != 0) return 0;
  if (position(c) == 0) return 0;
  _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to position Widget of shadow: %s",
                "_uint_shadow_resize", path(c));
  return -1;
}

int window_associate(DBHandle c) {
  static const char* const fn = "_uint_shadow_modify";
  parts* p = parts_of(c);
  if (p == nullptr) return 0;
  const auto old = static_cast<HWND>(p->associate);
  const auto surface = static_cast<HWND>(p->surface);
  if (old != nullptr) {
    if (taken().count(old) != 0) {
      give_back(old);
      *p = parts{};
    } else {
      show(old, SW_SHOWNA);
      p->associate = nullptr;
    }
  }
  const DBHandle a = handle(c, UI_associate_Attr);
  const auto* theirs =
      live(a) ? static_cast<void* const*>(get_ptr(a, UI_class_parts_Attr)) : nullptr;
  if (theirs == nullptr) return 0;
  if (p->surface != nullptr && p->surface == surface && taken().count(surface) == 0) {
    p->associate = theirs[0];
    show(static_cast<HWND>(p->associate), SW_HIDE);
    if (position(c) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to position window of shadow: %s", fn, path(c));
      return -1;
    }
    return 0;
  }
  // A dialog or layout container: its own window runs the shadow's
  // procedure; it keeps painting through the one it had.
  register_class();
  const auto w = static_cast<HWND>(theirs[2] != nullptr ? theirs[2] : theirs[0]);
  if (w == nullptr || IsWindow(w) == FALSE) return 0;
  p->surface = w;
  p->associate = w;
  if (taken().count(w) == 0) {
    taken()[w] = _uint_get_window_proc(w);
    _uint_set_window_proc(w, shadow_proc);
  }
  p->saved = reinterpret_cast<void*>(taken()[w]);
  return 0;
}

int window_modified(DBHandle c, int attribute) {
  static const char* const fn = "_uint_shadow_modify";
  switch (attribute) {
    case UI_rectangle_list_Attr:
      if (draw_rect_list(c, false) == 0) return 0;
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to draw rectangles for shadow: %s", fn, path(c));
      return -1;
    case UI_show_resize_marks_Attr: {
      const HWND w = surface_window(c);
      if (w == nullptr || taken().count(w) != 0) return 0;
      HDC dc = GetDC(w);
      if (dc == nullptr) {
        _ui_msg_error(UI_MSG_INTERNAL,
                      "%s - failed to get device context of associate window of shadow: %s", fn,
                      path(c));
        return -1;
      }
      const int r = redraw(c, w, dc);
      ReleaseDC(w, dc);
      if (r == 0) return 0;
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to redraw shadow: %s", fn, path(c));
      return -1;
    }
    case UI_banding_Attr:
      if (window_band(c) == 0) return 0;
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to start/stop banding on shadow: %s", fn,
                    path(c));
      return -1;
    case UI_rectangle_Attr:
      draw_band(c, surface_window(c), parent_window_of_associate(c));
      return 0;
    case UI_associate_Attr: return window_associate(c);
    default: return 0;
  }
}

int window_do_operation(DBHandle c, int operation) {
  if (operation == UI_clear_area_Op) {
    if (draw_rect_list(c, true) == 0) return 0;
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to remove rectangles from shadow: %s",
                  "_uint_shadow_do_operation", path(c));
    return -1;
  }
  if (operation == UI_redraw_component_Op) {
    if (const HWND w = surface_window(c); w != nullptr) InvalidateRect(w, nullptr, FALSE);
  }
  return 0;
}

// Over the shadow's own window the associate (hidden meanwhile) is what
// the pointer is over.
DBHandle window_beneath(DBHandle c) { return handle(c, UI_associate_Attr); }

const ops kWindows = {window_create, window_destroy,      window_modified,
                      window_resize, window_do_operation, window_beneath};

// ---- Views -------------------------------------------------------------------------

// The shadow's view; inside when it lies within the associate's view.
struct shadow_view {
  ui_view_t view;
  int inside;
  int painting;
};

shadow_view* own_view(DBHandle c) {
  const parts* p = parts_of(c);
  return p != nullptr ? static_cast<shadow_view*>(p->surface) : nullptr;
}
DBHandle view_owner(ui_view_t* v) { return v->base.component; }

// The associate's view while its owner still holds it (a dialog's views may
// go before its components).
ui_view_t* associate_view(DBHandle c) {
  const parts* p = parts_of(c);
  if (p == nullptr || p->associate == nullptr) return nullptr;
  const DBHandle a = handle(c, UI_associate_Attr);
  auto* const* theirs =
      live(a) ? static_cast<ui_view_t* const*>(get_ptr(a, UI_class_parts_Attr)) : nullptr;
  if (theirs == nullptr || (theirs[0] != p->associate && theirs[2] != p->associate)) return nullptr;
  return static_cast<ui_view_t*>(p->associate);
}
bool inside(ui_view_t* v) { return reinterpret_cast<shadow_view*>(v)->inside != 0; }

void view_point(ui_view_t* v, const ui_winobj_event_t* e, int* x, int* y) {
  int ox = 0, oy = 0;
  _ui_view_translate(nullptr, v, &ox, &oy);
  *x = e->x - ox;
  *y = e->y - oy;
}

void view_paint(ui_view_t* v, ui_gc_t* gc) {
  auto* sv = reinterpret_cast<shadow_view*>(v);
  const DBHandle c = view_owner(v);
  if (sv->inside != 0 || sv->painting != 0 || !live(c)) return;
  ui_view_t* associate = associate_view(c);
  if (associate == nullptr) return;
  sv->painting = 1;
  const int hidden = v->hidden;
  v->hidden = 1;
  _ui_view_paint(associate, gc);
  v->hidden = hidden;
  sv->painting = 0;
}

void view_crossing(ui_view_t* v, ui_winobj_event_t* e, int kind) {
  if (inside(v) || (e->detail & UI_VIEW_VIRTUAL) != 0) return;
  int x = 0, y = 0;
  view_point(v, e, &x, &y);
  help(view_owner(v), kind, x, y);
}
void view_enter(ui_view_t* v, ui_winobj_event_t* e) { view_crossing(v, e, 1); }
void view_exit(ui_view_t* v, ui_winobj_event_t* e) { view_crossing(v, e, 2); }

void view_motion(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = view_owner(v);
  if (!live(c)) return;
  int x = 0, y = 0;
  view_point(v, e, &x, &y);
  if (!inside(v)) help(c, 3, x, y);
  // As with the shadow's own window: the press that armed the drag took
  // the grab, so a drag starts only from the view holding it.
  if (e != nullptr && e->type == UI_WINOBJ_LEFT_DRAG && _ui_view_get_grab() == v &&
      _ui_dnd_check_start(c, x, y) == 0)
    return;
  capture_target(c);
  if (banding(c) == kMoveBand) {
    const char* name =
        text(c, live(handle(c, UI_shadow_target_Attr)) ? UI_drag_cursor_Attr : UI_illegal_drag_cursor_Attr);
    _ui_view_set_cursor(v, *name != 0 ? name : "UI arrow cursor image");
  }
  put(c, UI_key_pressed_Attr, static_cast<int>(_ui_key_from_msg(nullptr)));
  motion_entry(c, x, y, v->base.width, v->base.height);
}

void view_input(ui_view_t* v, ui_winobj_event_t* e, int action) {
  const DBHandle c = view_owner(v);
  int x = 0, y = 0;
  view_point(v, e, &x, &y);
  capture_target(c);
  put(c, UI_key_pressed_Attr, static_cast<int>(_ui_key_from_msg(nullptr)));
  input_entry(c, action, x, y, v->base.width, v->base.height);
}

void view_press(ui_view_t* v, ui_winobj_event_t* e, int action) {
  const DBHandle c = view_owner(v);
  if (!live(c)) return;
  if (!inside(v)) {
    int x = 0, y = 0;
    view_point(v, e, &x, &y);
    help(c, 4, x, y);
  }
  if (banding(c) == kNoBand) {
    _ui_view_set_grab(v, 1);
    _ui_view_set_focus(v);
  }
  if (action == UI_LButtonArm_Action) _ui_dnd_arm(c, nullptr);
  view_input(v, e, action);
}
void view_release(ui_view_t* v, ui_winobj_event_t* e, int action) {
  const DBHandle c = view_owner(v);
  if (!live(c)) return;
  if (banding(c) == kNoBand && _ui_view_get_grab() == v) _ui_view_set_grab(v, 0);
  view_input(v, e, action);
}
void view_left_down(ui_view_t* v, ui_winobj_event_t* e) { view_press(v, e, UI_LButtonArm_Action); }
void view_middle_down(ui_view_t* v, ui_winobj_event_t* e) {
  view_press(v, e, UI_MButtonArm_Action);
}
void view_right_down(ui_view_t* v, ui_winobj_event_t* e) { view_press(v, e, UI_RButtonArm_Action); }
void view_left_up(ui_view_t* v, ui_winobj_event_t* e) {
  view_release(v, e, UI_LButtonDisarm_Action);
}
void view_middle_up(ui_view_t* v, ui_winobj_event_t* e) {
  view_release(v, e, UI_MButtonDisarm_Action);
}
void view_right_up(ui_view_t* v, ui_winobj_event_t* e) {
  view_release(v, e, UI_RButtonDisarm_Action);
}

void view_resign_grab(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = view_owner(v);
  if (!live(c) || banding(c) == kNoBand) return;
  view_input(v, e, UI_GrabRemoved_Action);
}

void view_key_down(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = view_owner(v);
  if (!live(c) || banding(c) == kNoBand || _ui_view_get_grab() != v) return;
  if (input_entry(c, UI_Key_Action, e->key, 0, v->base.width, v->base.height) == 0 ||
      ui_key_id(static_cast<ui_keycode_t>(e->key)) != kEscapeId)
    return;
  // Escape with no one to hear it gives the grab up, which ends the band.
  _ui_view_set_grab(v, 0);
  if (live(c) && banding(c) != kNoBand) view_input(v, e, UI_GrabRemoved_Action);
}

ui_view_methods view_methods() {
  ui_view_methods m{};
  m.Paint = view_paint;
  m.Enter = view_enter;
  m.Exit = view_exit;
  m.Move = view_motion;
  m.LeftDrag = view_motion;
  m.MiddleDrag = view_motion;
  m.RightDrag = view_motion;
  m.LeftDown = view_left_down;
  m.MiddleDown = view_middle_down;
  m.RightDown = view_right_down;
  m.LeftUp = view_left_up;
  m.MiddleUp = view_middle_up;
  m.RightUp = view_right_up;
  m.ResignGrab = view_resign_grab;
  m.KeyDown = view_key_down;
  return m;
}

ui_view_t* nursery_view(DBHandle parent, DBHandle c) {
  DBHandle nursery = DB_HANDLE_ERROR;
  if (_ui_krn_get_nursery(parent, c, &nursery) == 0 && nursery != DB_HANDLE_ERROR && nursery != 0) {
    auto** p = static_cast<ui_view_t**>(_ui_attr_retrieve_ptr(nursery, UI_class_parts_Attr));
    if (p != nullptr && p[2] != nullptr) return p[2];
  }
  auto** p = static_cast<ui_view_t**>(_ui_attr_retrieve_ptr(parent, UI_class_parts_Attr));
  return p != nullptr ? p[2] : nullptr;
}

shadow_view* make_view(DBHandle c, ui_view_t* parent, int is_inside) {
  static const ui_view_methods methods = view_methods();
  ui_view_t* v = parent != nullptr ? _ui_view_create(sizeof(shadow_view), &methods) : nullptr;
  if (v == nullptr) return nullptr;
  v->base.component = c;
  auto* sv = reinterpret_cast<shadow_view*>(v);
  sv->inside = is_inside;
  sv->painting = 0;
  _ui_view_insert(parent, v, UI_VIEW_AFTER, nullptr);
  return sv;
}

int view_create(DBHandle parent, DBHandle c, const char* name) {
  shadow_view* sv = make_view(c, nursery_view(parent, c), 0);
  parts* p = sv != nullptr ? ensure_parts(c) : nullptr;
  if (p == nullptr) {
    if (sv != nullptr) {
      auto* v = &sv->view;
      _ui_view_destroy(&v);
    }
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create window for shadow: %s",
                  "_uint_shadow_realize", name != nullptr ? name : "");
    return -1;
  }
  _ui_view_show(&sv->view, 1);
  *p = parts{sv, nullptr, nullptr};
  return 0;
}

int view_destroy(DBHandle c) {
  parts* p = parts_of(c);
  if (p == nullptr || p->surface == nullptr) return 0;
  auto* v = static_cast<ui_view_t*>(p->surface);
  if (g_hook.installed && g_hook.shadow == c) remove_hook();
  if (!inside(v)) {
    if (ui_view_t* a = associate_view(c); a != nullptr) _ui_view_invalidate(a, nullptr);
  }
  _ui_view_destroy(&v);
  *p = parts{};
  return 0;
}

int view_resize(DBHandle c) {
  const parts* p = parts_of(c);
  ui_view_t* a = associate_view(c);
  if (p == nullptr || p->surface == nullptr || a == nullptr) return 0;
  auto* v = static_cast<ui_view_t*>(p->surface);
  if (inside(v)) {
    _ui_view_set_rect(v, {0, 0, a->base.width, a->base.height});
    return 0;
  }
  auto* parent = reinterpret_cast<ui_view_t*>(v->base.parent);
  if (parent != nullptr && v->hidden == 0) {
    const ui_rect_t old{v->base.x, v->base.y, v->base.width, v->base.height};
    _ui_view_invalidate(parent, &old);
  }
  int x = 0, y = 0;
  _ui_view_translate(parent, a, &x, &y);
  _ui_view_set_rect(v, {x, y, a->base.width, a->base.height});
  _ui_view_invalidate(v, nullptr);
  if (v->hidden != 0) _ui_view_show(v, 0);
  return 0;
}

int view_associate(DBHandle c) {
  parts* p = parts_of(c);
  if (p == nullptr) return 0;
  auto* v = static_cast<ui_view_t*>(p->surface);
  const DBHandle a = handle(c, UI_associate_Attr);
  auto* const* theirs =
      live(a) ? static_cast<ui_view_t* const*>(get_ptr(a, UI_class_parts_Attr)) : nullptr;
  if (theirs == nullptr) {
    if (v != nullptr && inside(v)) {
      _ui_view_destroy(&v);
      *p = parts{};
    }
    p->associate = nullptr;
    return 0;
  }
  if (v == nullptr || inside(v)) {
    if (v != nullptr) _ui_view_destroy(&v);
    ui_view_t* host = theirs[2] != nullptr ? theirs[2] : theirs[0];
    shadow_view* sv = make_view(c, host, 1);
    if (sv == nullptr) return -1;
    _ui_view_show(&sv->view, 0);
    *p = parts{sv, nullptr, host};
    return view_resize(c);
  }
  p->associate = theirs[0];
  return view_resize(c);
}

int view_band(DBHandle c) {
  auto* sv = own_view(c);
  if (sv == nullptr) return 0;
  ui_view_t* v = &sv->view;
  const bool grabbing = get_ptr(c, UI_shadow_dependent_data_Attr) != nullptr;
  const int value = banding(c);
  if (value == kNoBand) {
    if (grabbing && g_hook.installed && g_hook.shadow == c) {
      remove_hook();
    } else if (grabbing && _ui_view_get_grab() == v) {
      _ui_set_capture_mode(1);
      _ui_view_set_grab(v, 0);
      _ui_set_capture_mode(0);
    }
    if (!playing()) capture_target(c);
    _ui_view_set_cursor(v, "UI arrow cursor image");
  } else {
    if (!allows_events(c)) _ui_view_set_focus(v);
    if (grabbing && allows_events(c)) {
      ui_winobj_t* host = _ui_view_root_host(v);
      install_hook(c, host != nullptr ? host->window : nullptr, v);
    } else if (grabbing) {
      _ui_set_capture_mode(1);
      _ui_view_set_grab(v, 1);
      _ui_set_capture_mode(0);
    }
    _ui_view_set_cursor(v, drag_cursor(c));
    if (value == kMoveBand && get(c, UI_tracking_Attr, 1) != 0) {
      int sx = 0, sy = 0;
      _ui_get_screen_pos(c, &sx, &sy);
      if (int* b = band_rect(c); b != nullptr) {
        b[0] = sx;
        b[1] = sy;
        b[2] = v->base.width;
        b[3] = v->base.height;
      }
    }
  }
  return 0;
}

int view_modified(DBHandle c, int attribute) {
  auto* sv = own_view(c);
  switch (attribute) {
    case UI_show_resize_marks_Attr:
      if (sv != nullptr && sv->inside == 0) _ui_view_invalidate(&sv->view, nullptr);
      return 0;
    case UI_banding_Attr: return view_band(c);
    case UI_associate_Attr: return view_associate(c);
    default: return 0;
  }
}

int view_do_operation(DBHandle c, int operation) {
  auto* sv = own_view(c);
  if (operation == UI_redraw_component_Op && sv != nullptr && sv->inside == 0)
    _ui_view_invalidate(&sv->view, nullptr);
  return 0;
}

// A view inside the associate's covers its children: what lies beneath it
// is asked with the view out of the way.
DBHandle view_beneath(DBHandle c) {
  shadow_view* sv = own_view(c);
  if (sv == nullptr || sv->inside == 0) return handle(c, UI_associate_Attr);
  sv->view.hidden = 1;
  const DBHandle under = _ui_comp_under_pointer(0);
  sv->view.hidden = 0;
  return under;
}

const ops kViews = {view_create, view_destroy,      view_modified,
                    view_resize, view_do_operation, view_beneath};

}  // namespace

const ops* platform() {
  switch (_ui_sysdep_index()) {
    case 2: return &kWindows;
    case 4: return &kViews;
    default: return nullptr;
  }
}

}  // namespace shadow
