// The ZGLWindow's native part: a frame window with the drawing window the
// host draws into, the host's own windows inside it hooked so that their
// pointer input becomes the component's; or a frame view with a drawing
// view that keeps a native window of its own.
#include <cstdint>
#include <iterator>

#include "container_common.h"
#include "ctwcfun/lang.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/ole.h"
#include "plat/touch.h"
#include "plat/window.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/comp_window.h"
#include "uicomponents/value_helpers.h"
#include "uicomponents/view_rows.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/fonts.h"
#include "uikernel/geometry.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/focus.h"
#include "uiplatform/keys.h"
#include "uiplatform/uint.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/vwin.h"
#include "uiplatform/winobj.h"
#include "values_internal.h"
#include "viewwin_common.h"
#include "zglwindow_internal.h"

namespace zgl {

namespace {

// The toolkit's message of a character an input method inserted.
constexpr UINT kComposedKey = 0x7402;

DBHandle owner(HWND w) { return static_cast<DBHandle>(GetWindowLongPtrW(w, GWLP_USERDATA)); }

int buttons_of(WPARAM wparam) {
  return ((wparam & MK_LBUTTON) != 0 ? kLeft : 0) | ((wparam & MK_MBUTTON) != 0 ? kMiddle : 0) |
         ((wparam & MK_RBUTTON) != 0 ? kRight : 0);
}
// The modifiers held.
int key_of(HWND, UINT, WPARAM, LPARAM) { return static_cast<int>(_ui_key_from_msg(nullptr)); }
int x_of(LPARAM l) { return static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(l))); }
int y_of(LPARAM l) { return static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(l))); }

// ---- Windows ----------------------------------------------------------------------------------

ATOM g_atom = 0;

LRESULT hosted_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam);

// The host's window holding the capture, when it is one of c's.
bool host_has_capture(DBHandle c) {
  HWND k = GetCapture();
  if (k == nullptr || owner(k) != c) return false;
  const LONG_PTR id = GetWindowLongPtrW(k, GWLP_ID);
  return id != 0 && id != 1;
}

// Whether c takes keys itself: KeyboardInput and a Key callback.
bool takes_keys(DBHandle c) {
  return get(c, UI_keyboard_input_Attr) != 0 && _ui_krn_action_is_set(c, UI_Key_Action) == 1;
}

// The frame's input context: the thread's while c takes keys, else none.
void associate_ime(DBHandle c, HWND frame) { _uint_vwin_ime_associate(frame, takes_keys(c) ? TRUE : FALSE); }

// The composition window at _ZGLIMEPosition: its point, then its area
// (x, y, width, height), the window's client area when it gives none.
void ime_position(DBHandle c, HWND w) {
  const auto* v = static_cast<const int*>(ctnr::get_ptr(c, UI_zgl_ime_position_Attr));
  const int n = v != nullptr ? _ui_attr_count(c, UI_zgl_ime_position_Attr) : 0;
  RECT area{0, 0, 0, 0};
  if (n >= 6) area = RECT{v[2], v[3], v[2] + v[4], v[3] + v[5]};
  if (area.left >= area.right || area.top >= area.bottom) _uint_vwin_get_client_rect(w, &area);
  _uint_vwin_ime_set_position(w, n >= 2 ? v[0] : 0, n >= 2 ? v[1] : 0, &area);
}

// The key code of a character message goes to the event step as Key.
void char_key(DBHandle c, HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  MSG m{};
  m.hwnd = w, m.message = message, m.wParam = wparam, m.lParam = lparam;
  key(c, static_cast<int>(_ui_key_from_msg(&m)));
}

void key_down(DBHandle c, HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  MSG m{};
  m.hwnd = w, m.message = message, m.wParam = wparam, m.lParam = lparam;
  const ui_keycode_t k = _ui_key_from_msg(&m);
  if (k == 0) return;
  if (host_has_capture(c)) {
    if (ui_key_id(k) == kEscape) {
      ReleaseCapture();
      cancel_press(c, true);
      return;
    }
    if (get(c, UI_allow_key_chording_Attr) == 0) return;
  }
  if (key(c, static_cast<int>(k)) != 0) return;
  if (!host_has_capture(c)) _ui_key_translate(c, &m);
}

LRESULT wnd_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  if (LRESULT r = 0; _uint_vwin_parent_proc(w, message, wparam, lparam, &r) != 0) return r;
  const DBHandle c = owner(w);
  if (!alive(c)) return DefWindowProcW(w, message, wparam, lparam);
  const bool drawing = GetWindowLongPtrW(w, GWLP_ID) == 1;
  switch (message) {
    case WM_SETFOCUS:
      if (takes_keys(c)) {
        // A Key callback bound after creation still gets the input method.
        associate_ime(c, w);
        HWND top = w;
        while (top != nullptr && (_uint_vwin_get_window_long(top, GWL_STYLE) & (WS_CHILD | WS_POPUP)) == WS_CHILD)
          top = _uint_vwin_get_parent(top);
        if (top != nullptr) _uint_vwin_ime_associate(top, TRUE);
        ime_position(c, w);
      }
      uit()._ui_help_event(c, 4);
      _ui_focus_in(c);
      break;
    case WM_KILLFOCUS: _ui_focus_out(c); break;
    case WM_PAINT: return ctnr::paint_by_print(w);
    case WM_PRINTCLIENT:
      if (drawing) {
        if (handle_of(c) == nullptr) vals::print_client(c, w, wparam, lparam, paint_background);
      } else {
        vals::print_client(c, w, wparam, lparam, paint_frame_full);
      }
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR:
      SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(_ui_krn_get_cursor(_ui_krn_get_parent(c)))));
      return 1;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: key_down(c, w, message, wparam, lparam); break;
    case WM_CHAR:
      // A character entered with Alt and the keypad's digits.
      if (MapVirtualKeyW((static_cast<UINT>(lparam) >> 16) & 0xFF, MAPVK_VSC_TO_VK) == VK_MENU &&
          (!host_has_capture(c) || get(c, UI_allow_key_chording_Attr) != 0))
        char_key(c, w, message, wparam, lparam);
      break;
    case WM_IME_STARTCOMPOSITION:
      if (auto* font = static_cast<HFONT>(_ui_krn_font_data(static_cast<DBHandle>(get(c, UI_font_Attr))))) {
        LOGFONTW lf{};
        if (GetObjectW(font, sizeof lf, &lf) != 0) _uint_vwin_ime_set_font(w, &lf);
      }
      break;
    case WM_IME_COMPOSITION:
      if (_ui_lang_uses_ime() != 0 && lang_current() != 1 && (lparam & CS_INSERTCHAR) != 0 &&
          (lparam & CS_NOMOVECARET) != 0)
        PostMessageW(w, kComposedKey, wparam, lparam);
      break;
    case kComposedKey:
      // The character inserted, then the caret moved back over it and the
      // character selected, as the input method keeps it.
      char_key(c, w, message, wparam, lparam);
      key(c, 0x40000);
      key(c, 0x1050000);
      break;
    case WM_IME_CHAR: char_key(c, w, message, wparam, lparam); break;
    case WM_SYSCHAR: {
      // Alt with a letter or a digit is no menu key here: no beep.
      const int ch = static_cast<int>(wparam);
      if ((GetKeyState(VK_CONTROL) & 0x8000) == 0 && (GetKeyState(VK_SHIFT) & 0x8000) == 0 && ch > 0x20) return 0;
      break;
    }
    case UINT_VWIN_ENTER:
    case UINT_VWIN_LEAVE:
      if ((wparam & UINT_CROSSING_VIRTUAL_BIT) == 0 &&
          _ui_style_defines_part(get(c, UI_style_id_Attr), _ui_style_part_by_name("Border"), 1) != 0) {
        intptr_t on = message == UINT_VWIN_ENTER ? 1 : 0;
        _ui_krn_get_methods(c)->modify(c, UI_highlight_Attr, reinterpret_cast<const void*>(on), 0);
      }
      break;
    default: break;
  }
  return DefWindowProcW(w, message, wparam, lparam);
}

// Whether the message being handled came from a touch screen.
bool from_touch() { return (GetMessageExtraInfo() & 0xFFFFFF80) == static_cast<LPARAM>(0xFF515780); }

// The gestures a host window wants: all the platform has, the pan with two
// fingers only (one finger is the pointer); and the gestures themselves.
// 1 when it took the message.
int gesture_message(HWND w, UINT message, WPARAM, LPARAM lparam) {
  if (message == WM_GESTURENOTIFY) {
    constexpr DWORD kSingleFingerPanGutterInertia = GC_PAN_WITH_SINGLE_FINGER_VERTICALLY |
                                                    GC_PAN_WITH_SINGLE_FINGER_HORIZONTALLY | GC_PAN_WITH_GUTTER |
                                                    GC_PAN_WITH_INERTIA;
    GESTURECONFIG configs[] = {{GID_ZOOM, GC_ZOOM, 0},
                               {GID_PAN, GC_PAN, kSingleFingerPanGutterInertia},
                               {GID_ROTATE, GC_ROTATE, 0},
                               {GID_TWOFINGERTAP, GC_TWOFINGERTAP, 0},
                               {GID_PRESSANDTAP, GC_PRESSANDTAP, 0}};
    SetGestureConfig(w, 0, static_cast<UINT>(std::size(configs)), configs, sizeof(GESTURECONFIG));
    return 0;
  }
  if (message != WM_GESTURE) return 0;
  const auto handle = reinterpret_cast<HGESTUREINFO>(lparam);
  GESTUREINFO info{};
  info.cbSize = sizeof info;
  if (GetGestureInfo(handle, &info) == FALSE) return 0;
  const auto argument = static_cast<int>(static_cast<uint32_t>(info.ullArguments));
  double angle = 0;
  int kind;
  switch (info.dwID) {
    case GID_ZOOM: kind = kGestureZoom; break;
    case GID_PAN: kind = kGesturePan; break;
    case GID_ROTATE:
      kind = kGestureRotate;
      angle = GID_ROTATE_ANGLE_FROM_ARGUMENT(static_cast<uint32_t>(info.ullArguments));
      break;
    case GID_TWOFINGERTAP: kind = kGestureTwoFingerTap; break;
    case GID_PRESSANDTAP: kind = kGesturePressAndTap; break;
    default: return 0;
  }
  const int phase = (info.dwFlags & GF_BEGIN) != 0 ? kGestureBegin : (info.dwFlags & GF_END) != 0 ? kGestureEnd
                                                                                                 : kGestureMove;
  const DBHandle c = owner(w);
  parts* p = alive(c) ? parts_of(c) : nullptr;
  if (GetCapture() == nullptr && p != nullptr) {
    // The point in the drawing area, as every point of the component is.
    POINT at{info.ptsLocation.x, info.ptsLocation.y};
    ScreenToClient(static_cast<HWND>(p->drawing), &at);
    gesture(c, phase << 8 | kind, static_cast<int>(GetMessageTime()), 0, at.x, at.y, argument, angle);
  }
  CloseGestureInfoHandle(handle);
  return 1;
}

// A second press of the same button already queued for w is dropped.
void drop_second_press(HWND w, UINT message) {
  MSG next{};
  if (PeekMessageW(&next, w, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE) == FALSE) return;
  const UINT pair = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK   ? WM_LBUTTONDOWN
                    : message == WM_MBUTTONDOWN || message == WM_MBUTTONDBLCLK ? WM_MBUTTONDOWN
                                                                               : WM_RBUTTONDOWN;
  if (next.message == pair || next.message == pair + 2) PeekMessageW(&next, w, next.message, next.message, PM_REMOVE);
}

// The point of a hosted window's message in the drawing window.
POINT drawing_point(DBHandle c, HWND w, LPARAM lparam) {
  POINT p{x_of(lparam), y_of(lparam)};
  if (parts* pr = parts_of(c); pr != nullptr) MapWindowPoints(w, static_cast<HWND>(pr->drawing), &p, 1);
  return p;
}

LRESULT hosted_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  const DBHandle c = owner(w);
  const auto own = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(w, GWLP_ID));
  if (!alive(c)) return own != nullptr ? CallWindowProcW(own, w, message, wparam, lparam) : DefWindowProcW(w, message, wparam, lparam);
  const POINT p = drawing_point(c, w, lparam);
  const int buttons = buttons_of(wparam);
  switch (message) {
    case WM_CANCELMODE:
      if (GetCapture() == w) event(c, kGrabLost, 0, 0, 0, 0, 0);
      break;
    case WM_SETCURSOR:
      SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(_ui_krn_get_cursor(c))));
      return 1;
    case UINT_VWIN_ENTER:
    case UINT_VWIN_LEAVE:
      if ((wparam & UINT_CROSSING_VIRTUAL_BIT) == 0)
        event(c, message == UINT_VWIN_ENTER ? UI_Enter_Action : UI_Exit_Action, 0, key_of(w, message, wparam, lparam),
              0, p.x, p.y);
      break;
    case WM_GESTURENOTIFY:
    case WM_GESTURE:
      if (get(c, UI_allow_gestures_Attr) == 0)
        return own != nullptr ? CallWindowProcW(own, w, message, wparam, lparam)
                              : DefWindowProcW(w, message, wparam, lparam);
      if (gesture_message(w, message, wparam, lparam) != 0) return 0;
      break;
    case WM_MOUSEMOVE:
      // One finger of a touch screen dragging, when the component takes
      // gestures.
      if (from_touch() && (buttons & (kLeft | kMiddle | kRight)) == kLeft && GetCapture() == w &&
          get(c, UI_allow_gestures_Attr) != 0)
        gesture(c, kGestureMove << 8 | kGestureOneFinger, static_cast<int>(GetMessageTime()),
                key_of(w, message, wparam, lparam), p.x, p.y, 0, 0.0);
      else
        event(c, UI_Move_Action, 0, key_of(w, message, wparam, lparam), buttons, p.x, p.y);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: {
      const bool touch = message <= WM_LBUTTONDBLCLK && from_touch() && (buttons & (kMiddle | kRight)) == 0 &&
                         get(c, UI_allow_gestures_Attr) != 0;
      drop_second_press(w, message);
      if (GetCapture() != w) SetCapture(w);
      const int action = message <= WM_LBUTTONDBLCLK   ? UI_LButtonArm_Action
                         : message <= WM_RBUTTONDBLCLK ? UI_RButtonArm_Action
                                                       : UI_MButtonArm_Action;
      if (touch)
        gesture(c, kGestureBegin << 8 | kGestureOneFinger, static_cast<int>(GetMessageTime()),
                key_of(w, message, wparam, lparam), p.x, p.y, 0, 0.0);
      else
        event(c, action, static_cast<int>(GetMessageTime()), key_of(w, message, wparam, lparam), buttons, p.x, p.y);
      break;
    }
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP: {
      if (GetCapture() != w) break;
      const int action = message == WM_LBUTTONUP   ? UI_LButtonDisarm_Action
                         : message == WM_RBUTTONUP ? UI_RButtonDisarm_Action
                                                   : UI_MButtonDisarm_Action;
      const int others = message == WM_LBUTTONUP   ? (kMiddle | kRight)
                         : message == WM_RBUTTONUP ? (kLeft | kMiddle)
                                                   : (kLeft | kRight);
      if ((buttons & others) == 0) ReleaseCapture();
      if (message == WM_LBUTTONUP && from_touch() && (buttons & others) == 0 && get(c, UI_allow_gestures_Attr) != 0)
        gesture(c, kGestureEnd << 8 | kGestureOneFinger, static_cast<int>(GetMessageTime()),
                key_of(w, message, wparam, lparam), p.x, p.y, 0, 0.0);
      else
        event(c, action, static_cast<int>(GetMessageTime()), key_of(w, message, wparam, lparam), buttons, p.x, p.y);
      break;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: break;
    case WM_CAPTURECHANGED:
      if (lparam != 0) cancel_press(c, false);
      break;
    default:
      return own != nullptr ? CallWindowProcW(own, w, message, wparam, lparam) : DefWindowProcW(w, message, wparam, lparam);
  }
  return DefWindowProcW(w, message, wparam, lparam);
}

int window_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  ctnr::register_class(&g_atom, u"ZGLWindow", wnd_proc, {hosted_proc}, COLOR_BTNFACE, "_uint_zglwin_register",
                       "%s - failed to register ZGLWindow class");
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  if (get(c, UI_sensitive_Attr) == 0) style |= WS_DISABLED;
  HWND frame = g_atom != 0 ? ctnr::make_window(g_atom, c, comp::nursery_window(c), style, 0) : nullptr;
  const DWORD drawing_style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  HWND drawing = frame != nullptr ? ctnr::make_window(g_atom, c, frame, drawing_style, 1) : nullptr;
  if (drawing == nullptr) {
    if (frame != nullptr) DestroyWindow(frame);
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create ZGLWindow window: %s", "_uint_zglwin_create",
                  name != nullptr ? name : "");
    return -1;
  }
  set_parts(c, frame, drawing);
  associate_ime(c, frame);
  _ui_attr_modify_value(c, UI_container_Attr, static_cast<void*>(_uint_get_instance()));
  _ui_attr_modify_value(c, UI_zgl_window_Attr, static_cast<void*>(drawing));
  return 0;
}

// Every window below w, depth first.
template <typename Fn>
void each_below(HWND w, Fn fn) {
  for (HWND k = GetWindow(w, GW_CHILD); k != nullptr; k = GetWindow(k, GW_HWNDNEXT)) {
    each_below(k, fn);
    fn(k);
  }
}

void window_hook(DBHandle c, bool on) {
  parts* p = parts_of(c);
  if (p == nullptr) return;
  const auto drawing = static_cast<HWND>(p->drawing);
  each_below(drawing, [&](HWND k) {
    if (on) {
      if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(k, GWLP_WNDPROC)) == hosted_proc) return;
      SetWindowLongPtrW(k, GWLP_ID, GetWindowLongPtrW(k, GWLP_WNDPROC));
      SetWindowLongPtrW(k, GWLP_USERDATA, static_cast<LONG_PTR>(c));
      SetWindowLongPtrW(k, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hosted_proc));
    } else if (owner(k) == c && reinterpret_cast<WNDPROC>(GetWindowLongPtrW(k, GWLP_WNDPROC)) == hosted_proc) {
      SetWindowLongPtrW(k, GWLP_WNDPROC, GetWindowLongPtrW(k, GWLP_ID));
      SetWindowLongPtrW(k, GWLP_ID, 0);
      SetWindowLongPtrW(k, GWLP_USERDATA, 0);
    }
  });
}

int window_modified(DBHandle c, int id) {
  parts* p = parts_of(c);
  if (p == nullptr) return 0;
  const auto frame = static_cast<HWND>(p->frame), drawing = static_cast<HWND>(p->drawing);
  switch (id) {
    case UI_visible_Attr: ShowWindow(frame, get(c, UI_visible_Attr) != 0 ? SW_SHOW : SW_HIDE); break;
    case UI_sensitive_Attr: EnableWindow(frame, get(c, UI_sensitive_Attr) != 0 ? TRUE : FALSE); break;
    case UI_foreground_color_Attr:
    case UI_background_color_Attr:
      InvalidateRect(frame, nullptr, TRUE);
      InvalidateRect(drawing, nullptr, TRUE);
      break;
    case UI_keyboard_input_Attr: associate_ime(c, frame); break;
    case UI_zgl_ime_position_Attr:
      if (_uint_vwin_get_focus() == frame) ime_position(c, frame);
      break;
    case UI_cursor_Attr: {
      HWND hover = _uint_get_hover_window();
      if (hover == drawing || IsChild(drawing, hover) != FALSE || host_has_capture(c))
        SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(_ui_krn_get_cursor(c))));
      break;
    }
    default: break;
  }
  return 0;
}

int window_destroy(DBHandle c) {
  parts* p = parts_of(c);
  if (p == nullptr) return 0;
  DestroyWindow(static_cast<HWND>(p->frame));
  drop_parts(c);
  return 0;
}

int window_set_geometry(DBHandle c, const int* frame, const int* drawing) {
  parts* p = parts_of(c);
  if (p == nullptr) return -1;
  const auto f = static_cast<HWND>(p->frame), d = static_cast<HWND>(p->drawing);
  const bool visible = get(c, UI_visible_Attr) != 0;
  SetWindowPos(f, nullptr, frame[0], frame[1], frame[2], frame[3],
               SWP_NOACTIVATE | SWP_NOZORDER | (visible ? SWP_SHOWWINDOW : 0));
  SetWindowPos(d, nullptr, drawing[0], drawing[1], drawing[2], drawing[3], SWP_NOACTIVATE | SWP_NOZORDER);
  if (_uint_vwin_get_focus() == f) ime_position(c, f);
  if (visible) {
    InvalidateRect(f, nullptr, TRUE);
    InvalidateRect(d, nullptr, TRUE);
  }
  return 0;
}

int window_focus(DBHandle c) {
  parts* p = parts_of(c);
  if (p != nullptr) SetFocus(static_cast<HWND>(p->frame));
  return 0;
}

// A child's own window: what it covers of the graphics is the child's.
LRESULT child_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  if (LRESULT r = 0; _uint_vwin_parent_proc(w, message, wparam, lparam, &r) != 0) return r;
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProcW(w, message, wparam, lparam);
}

int window_create_child(DBHandle c, DBHandle child, void** out) {
  parts* p = parts_of(c);
  HWND w = p != nullptr && g_atom != 0 ? ctnr::make_window(g_atom, c, static_cast<HWND>(p->frame),
                                                           WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0)
                                       : nullptr;
  if (w == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create child window: %s", "_uint_zglwin_create_child",
                  db_key_name(child));
    return -1;
  }
  _uint_set_window_proc(w, child_proc);
  *out = w;
  return 0;
}

void window_destroy_child(DBHandle, void* w) { DestroyWindow(static_cast<HWND>(w)); }

void window_place_child(DBHandle, void* w, void* in_front, const int* r) {
  HWND after = in_front != nullptr ? static_cast<HWND>(in_front) : HWND_TOP;
  if (r != nullptr) {
    _uint_set_window_pos(static_cast<HWND>(w), after, r[0], r[1], r[2], r[3],
                         SWP_NOACTIVATE | (r[2] > 0 && r[3] > 0 ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  } else {
    // Not shown: the graphics under it show again.
    SetWindowPos(static_cast<HWND>(w), after, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW);
  }
}

const ops kWindows = {window_create,       window_hook,          window_modified,    window_destroy,
                      window_set_geometry, window_focus,         window_create_child, window_destroy_child,
                      window_place_child};

// ---- Windowless views -------------------------------------------------------------------------

DBHandle owner(ui_view_t* v) { return comp::owner_of(v); }

void local_point(ui_view_t* v, const ui_winobj_event_t* e, int* x, int* y) {
  int ox = 0, oy = 0;
  _ui_view_translate(nullptr, v, &ox, &oy);
  *x = e->x - ox;
  *y = e->y - oy;
}
int view_buttons(const ui_winobj_event_t* e) {
  return ((e->buttons & 1) != 0 ? kLeft : 0) | ((e->buttons & 2) != 0 ? kMiddle : 0) |
         ((e->buttons & 4) != 0 ? kRight : 0);
}

void view_paint_frame(ui_view_t* v, ui_gc_t* gc) {
  const DBHandle c = owner(v);
  if (alive(c)) vals::paint_buffered(c, nullptr, gc, paint_frame_full);
}
void view_paint_drawing(ui_view_t* v, ui_gc_t* gc) {
  const DBHandle c = owner(v);
  if (alive(c) && handle_of(c) == nullptr) vals::paint_buffered(c, nullptr, gc, paint_background);
}

void view_crossing(ui_view_t* v, ui_winobj_event_t* e, int action) {
  const DBHandle c = owner(v);
  if ((e->detail & UI_VIEW_VIRTUAL) != 0 || get(c, UI_sensitive_Attr) == 0) return;
  int x = 0, y = 0;
  local_point(v, e, &x, &y);
  event(c, action, 0, e->key, view_buttons(e), x, y);
}
void view_enter(ui_view_t* v, ui_winobj_event_t* e) { view_crossing(v, e, UI_Enter_Action); }
void view_exit(ui_view_t* v, ui_winobj_event_t* e) { view_crossing(v, e, UI_Exit_Action); }
void view_motion(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = owner(v);
  if (get(c, UI_sensitive_Attr) == 0) return;
  int x = 0, y = 0;
  local_point(v, e, &x, &y);
  event(c, UI_Move_Action, 0, e->key, view_buttons(e), x, y);
}
void view_press(ui_view_t* v, ui_winobj_event_t* e, int action) {
  const DBHandle c = owner(v);
  if (get(c, UI_sensitive_Attr) == 0) return;
  if (_ui_view_get_grab() != v) _ui_view_set_grab(v, 1);
  int x = 0, y = 0;
  local_point(v, e, &x, &y);
  event(c, action, static_cast<int>(e->time), e->key, view_buttons(e), x, y);
}
void view_left_down(ui_view_t* v, ui_winobj_event_t* e) { view_press(v, e, UI_LButtonArm_Action); }
void view_middle_down(ui_view_t* v, ui_winobj_event_t* e) { view_press(v, e, UI_MButtonArm_Action); }
void view_right_down(ui_view_t* v, ui_winobj_event_t* e) { view_press(v, e, UI_RButtonArm_Action); }
void view_release(ui_view_t* v, ui_winobj_event_t* e, int action, int others) {
  const DBHandle c = owner(v);
  if (_ui_view_get_grab() != v || get(c, UI_sensitive_Attr) == 0) return;
  if ((view_buttons(e) & others) == 0) _ui_view_set_grab(v, 0);
  int x = 0, y = 0;
  local_point(v, e, &x, &y);
  event(c, action, 0, e->key, view_buttons(e), x, y);
}
void view_left_up(ui_view_t* v, ui_winobj_event_t* e) {
  view_release(v, e, UI_LButtonDisarm_Action, kMiddle | kRight);
}
void view_middle_up(ui_view_t* v, ui_winobj_event_t* e) {
  view_release(v, e, UI_MButtonDisarm_Action, kLeft | kRight);
}
void view_right_up(ui_view_t* v, ui_winobj_event_t* e) { view_release(v, e, UI_RButtonDisarm_Action, kLeft | kMiddle); }
void view_resign(ui_view_t* v, ui_winobj_event_t*) { cancel_press(owner(v), true); }

void view_focus_in(ui_view_t* v, ui_winobj_event_t*) {
  const DBHandle c = owner(v);
  uit()._ui_help_event(c, 4);
  _ui_focus_in(c);
}
void view_focus_out(ui_view_t* v, ui_winobj_event_t*) { _ui_focus_out(owner(v)); }
void view_key_down(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = owner(v);
  if (e == nullptr || e->key == 0) return;
  parts* p = parts_of(c);
  const bool grabbed = p != nullptr && _ui_view_get_grab() == static_cast<ui_view_t*>(p->drawing);
  if (grabbed) {
    if (ui_key_id(static_cast<ui_keycode_t>(e->key)) == kEscape) {
      _ui_view_set_grab(static_cast<ui_view_t*>(p->drawing), 0);
      cancel_press(c, true);
      return;
    }
    if (get(c, UI_allow_key_chording_Attr) == 0) return;
  }
  if (key(c, e->key) == 0 && !grabbed) _ui_key_predispatch(c, static_cast<ui_keycode_t>(e->key));
}

int view_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  ui_view_methods fm{};
  fm.Paint = view_paint_frame;
  fm.FocusIn = view_focus_in;
  fm.FocusOut = view_focus_out;
  fm.KeyDown = view_key_down;
  ui_view_methods dm{};
  dm.Paint = view_paint_drawing;
  dm.Enter = view_enter;
  dm.Exit = view_exit;
  dm.Move = dm.LeftDrag = dm.MiddleDrag = dm.RightDrag = view_motion;
  dm.LeftDown = view_left_down;
  dm.MiddleDown = view_middle_down;
  dm.RightDown = view_right_down;
  dm.LeftUp = view_left_up;
  dm.MiddleUp = view_middle_up;
  dm.RightUp = view_right_up;
  dm.ResignGrab = view_resign;
  ui_view_t *frame = nullptr, *drawing = nullptr;
  if (ctnr::create_nested_views(c, &fm, &dm, "%s - failed to create ZGLWindow window: %s", "_ui_zglwin_view_create",
                                name, &frame, &drawing) != 0)
    return -1;
  set_parts(c, frame, drawing);
  // The host draws into a native window of the drawing view's own.
  _ui_view_ensure_host(drawing);
  if (drawing->host != nullptr) {
    _ui_attr_modify_value(c, UI_container_Attr, static_cast<void*>(drawing->host->instance));
    _ui_attr_modify_value(c, UI_zgl_window_Attr, static_cast<void*>(drawing->host->window));
  }
  comp::update_view_cursor(c, frame);
  return 0;
}

int view_modified(DBHandle c, int id) {
  parts* p = parts_of(c);
  if (p == nullptr) return 0;
  auto* frame = static_cast<ui_view_t*>(p->frame);
  switch (id) {
    case UI_visible_Attr: {
      const int hidden = get(c, UI_visible_Attr) != 0 ? 0 : 1;
      if ((frame->hidden != 0) != (hidden != 0)) _ui_view_show(frame, hidden);
      break;
    }
    case UI_sensitive_Attr:
    case UI_cursor_Attr: comp::update_view_cursor(c, frame); break;
    case UI_foreground_color_Attr:
    case UI_background_color_Attr:
      _ui_view_invalidate(frame, nullptr);
      _ui_view_invalidate(static_cast<ui_view_t*>(p->drawing), nullptr);
      break;
    default: break;
  }
  return 0;
}

int view_set_geometry(DBHandle c, const int* frame, const int* drawing) {
  if (_ui_set_views_geometry(c, frame, drawing) != 0) return -1;
  parts* p = parts_of(c);
  auto* f = static_cast<ui_view_t*>(p->frame);
  _ui_view_invalidate(f, nullptr);
  if (get(c, UI_visible_Attr) != 0 && f->hidden != 0) _ui_view_show(f, 0);
  return 0;
}

int view_destroy(DBHandle c) {
  if (parts* p = parts_of(c); p != nullptr) {
    // A view's children are their owners' to destroy.
    if (p->children != nullptr) {
      for (void* own : *p->children) {
        auto* v = static_cast<ui_view_t*>(own);
        _ui_view_destroy(&v);
      }
    }
    delete p->children;
    p->children = nullptr;
  }
  return _ui_destroy_main_views(c);
}

int view_focus(DBHandle c) {
  parts* p = parts_of(c);
  if (p != nullptr) _ui_view_set_focus(static_cast<ui_view_t*>(p->frame));
  return 0;
}

// A child's own view, filled with the child's colour unless it has none.
struct child_view {
  ui_view_t view;
  DBHandle child;
};

void child_paint(ui_view_t* v, ui_gc_t* gc) {
  const DBHandle child = reinterpret_cast<child_view*>(v)->child;
  if (!alive(child)) return;
  const int colour = get(child, UI_background_color_Attr, -1);
  if (colour == -1 || colour == 255) return;
  _ui_gr_set_foreground(gc, colour);
  ui_rect_t bounds{};
  _ui_gr_get_bounds(gc, &bounds);
  _ui_gr_fill_rectangle(gc, 0, bounds.x, bounds.y, bounds.width, bounds.height);
}

int view_create_child(DBHandle c, DBHandle child, void** out) {
  parts* p = parts_of(c);
  ui_view_methods m{};
  m.Paint = child_paint;
  ui_view_t* v = p != nullptr ? _ui_view_create(sizeof(child_view), &m) : nullptr;
  if (v == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create child window: %s", "_ui_zglwin_view_create_child",
                  db_key_name(child));
    return -1;
  }
  v->base.component = c;
  reinterpret_cast<child_view*>(v)->child = child;
  v->hidden = 1;
  _ui_view_insert(static_cast<ui_view_t*>(p->frame), v, UI_VIEW_AFTER, nullptr);
  *out = v;
  return 0;
}

void view_destroy_child(DBHandle, void* w) {
  auto* v = static_cast<ui_view_t*>(w);
  _ui_view_destroy(&v);
}

void view_place_child(DBHandle, void* w, void* in_front, const int* r) {
  auto* v = static_cast<ui_view_t*>(w);
  if (r != nullptr) {
    _ui_view_set_rect(v, {r[0], r[1], r[2], r[3]});
    _ui_view_invalidate(v, nullptr);
    if (v->hidden != 0 && r[2] > 0 && r[3] > 0) _ui_view_show(v, 0);
  } else if (v->hidden == 0) {
    _ui_view_show(v, 1);
  }
  if (auto* parent = reinterpret_cast<ui_view_t*>(v->base.parent); parent != nullptr)
    _ui_view_insert(parent, v, UI_VIEW_AFTER, static_cast<ui_view_t*>(in_front));
}

const ops kViews = {view_create,       nullptr,           view_modified,     view_destroy,    view_set_geometry,
                    view_focus,        view_create_child, view_destroy_child, view_place_child};

}  // namespace

const ops* platform() {
  if (_ui_display_type() != 2) return nullptr;
  return vals::windowless() ? &kViews : &kWindows;
}

}  // namespace zgl
