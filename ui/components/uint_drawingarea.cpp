// The DrawingArea's platform part: with windows, a frame window and inside
// it the drawing window (both of the class "DrawingArea"), plain holder
// windows for the children, and their window procedure; without windows,
// the same as a frame view and a drawing view with their input methods.
#include <cstdint>

#include "comp_common.h"
#include "drawingarea_internal.h"
#include "holder_view.h"
#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/ole.h"
#include "plat/window.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/value_helpers.h"
#include "uicomponents/view_rows.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/graphics.h"
#include "uiplatform/keys.h"
#include "uiplatform/redraw.h"
#include "uiplatform/uint.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/vwin.h"
#include "view_fillers.h"

namespace darea {

int uint_read_pixels(HBITMAP bitmap, int width, int height, uint32_t* out) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return -1;
  HGDIOBJ before = SelectObject(dc, bitmap);
  if (before == nullptr) {
    DeleteDC(dc);
    return -1;
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const COLORREF p = GetPixel(dc, x, y);
      // Blue, green, red and a fourth byte, as a picture's pixel lies in memory.
      out[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          (static_cast<uint32_t>(GetRValue(p)) << 16) | (static_cast<uint32_t>(GetGValue(p)) << 8) | GetBValue(p);
    }
  }
  SelectObject(dc, before);
  DeleteDC(dc);
  return 0;
}

namespace {

constexpr int kFrameId = 0, kDrawingId = 1;

// ---- Painting, shared by windows and views -----------------------------------------------------

void paint(DBHandle c, ui_gc_t* target, bool drawing, HWND window) {
  // Nothing to paint the drawing from: what the window shows stays.
  if (drawing && !has_buffer(c) && _ui_krn_action_is_set(c, UI_Update_Action) != 1) return;
  ui_gc_t gc{};
  if (_ui_gr_open_buffered_gc(window, target, &gc) != 0) return;
  ui_rect_t bounds{};
  _ui_gr_get_bounds(&gc, &bounds);
  const int rect[4] = {bounds.x, bounds.y, bounds.width, bounds.height};
  if (drawing) {
    const int whole[4] = {0, 0, get(c, UI_drawing_area_width_Attr), get(c, UI_drawing_area_height_Attr)};
    draw_contents(c, whole, &gc, 1);
  } else {
    draw_frame(c, rect, &gc, 1);
  }
  _ui_gr_close_gc(&gc);
  if (comp::valid(c)) _ui_krn_child_notify(c, nullptr);
}

// ---- Windows ---------------------------------------------------------------------------------

ATOM g_atom = 0;

LRESULT wnd_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT holder_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam);

ATOM register_class() {
  if (g_atom != 0) return g_atom;
  if (comp::register_class(&g_atom, u"DrawingArea", wnd_proc, COLOR_BTNFACE, "_uint_drawarea_register",
                           "%s - failed to register DrawingArea class_uint_drawarea_register") != 0) {
    _uint_register_wnd_proc(holder_proc, g_atom);
  }
  return g_atom;
}

HWND make_window(DWORD ex_style, DWORD style, HWND parent, DBHandle c, int id) {
  const ATOM atom = register_class();
  HWND w = atom != 0 ? CreateWindowExW(ex_style, MAKEINTATOM(atom), nullptr, style, 0, 0, 0, 0, parent, nullptr,
                                       _uint_get_instance(), nullptr)
                     : nullptr;
  if (w == nullptr) return nullptr;
  SetWindowLongPtrW(w, GWLP_ID, id);
  SetWindowLongPtrW(w, GWLP_USERDATA, static_cast<LONG_PTR>(c));
  return w;
}

HWND frame_window(DBHandle c) {
  ui_drawarea_parts_t* p = parts_of(c);
  return p != nullptr ? static_cast<HWND>(p->frame) : nullptr;
}
HWND drawing_window(DBHandle c) {
  ui_drawarea_parts_t* p = parts_of(c);
  return p != nullptr ? static_cast<HWND>(p->drawing) : nullptr;
}

int create(DBHandle /*parent*/, DBHandle c, const char* name) {
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  if (get(c, UI_sensitive_Attr, 1) == 0) style |= WS_DISABLED;
  HWND frame = make_window(0, style, comp::nursery_window(c), c, kFrameId);
  HWND drawing = frame != nullptr ? make_window(0, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, frame,
                                                c, kDrawingId)
                                  : nullptr;
  auto* p = drawing != nullptr ? static_cast<ui_drawarea_parts_t*>(getmem(sizeof(ui_drawarea_parts_t))) : nullptr;
  if (p == nullptr) {
    if (frame != nullptr) DestroyWindow(frame);
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create DrawingArea window: %s", "_uint_drawarea_create",
                  name != nullptr ? name : "");
    return -1;
  }
  ImmAssociateContext(drawing, nullptr);
  *p = ui_drawarea_parts_t{frame, drawing, drawing, nullptr};
  put_ptr(c, UI_class_parts_Attr, p);
  return 0;
}

void set_cursor_now(DBHandle c) { SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(_ui_krn_get_cursor(c)))); }

int modified(DBHandle c, int attribute) {
  HWND frame = frame_window(c), drawing = drawing_window(c);
  if (frame == nullptr) return 0;
  switch (attribute) {
    case UI_visible_Attr:
      ShowWindow(frame, get(c, UI_visible_Attr, 1) != 0 ? SW_SHOW : SW_HIDE);
      break;
    case UI_sensitive_Attr:
      EnableWindow(frame, get(c, UI_sensitive_Attr, 1) != 0 ? TRUE : FALSE);
      InvalidateRect(frame, nullptr, FALSE);
      break;
    case UI_redraw_Attr:
      if (get(c, UI_redraw_Attr, 1) != 0) _ui_window_redraw(drawing, 1);
      break;
    case UI_highlight_Attr: _ui_window_redraw(frame, 0); break;
    case UI_cursor_Attr:
      if (_uint_is_hover_window(drawing) != 0 || GetCapture() == drawing) set_cursor_now(c);
      return 0;
    default: return 0;
  }
  _ui_krn_child_notify(c, nullptr);
  return 0;
}

int destroy_windows(DBHandle c) {
  ui_drawarea_parts_t* p = parts_of(c);
  if (p == nullptr) return 0;
  DestroyWindow(static_cast<HWND>(p->frame));
  freemem(p);
  put_ptr(c, UI_class_parts_Attr, nullptr);
  return 0;
}

int refresh(DBHandle c, int flags) {
  if (flags == 2 && frame_window(c) != nullptr) InvalidateRect(frame_window(c), nullptr, FALSE);
  return 0;
}

int set_geometry(DBHandle c, const int* frame_rect, const int* drawing_rect) {
  HWND frame = frame_window(c), drawing = drawing_window(c);
  if (frame == nullptr) return 0;
  const bool visible = get(c, UI_visible_Attr, 1) != 0;
  RECT now{};
  const bool frame_sized = GetClientRect(frame, &now) != FALSE && (now.right != frame_rect[2] || now.bottom != frame_rect[3]);
  const bool drawing_sized =
      GetClientRect(drawing, &now) != FALSE && (now.right != drawing_rect[2] || now.bottom != drawing_rect[3]);
  _uint_set_window_pos(drawing, nullptr, drawing_rect[0], drawing_rect[1], drawing_rect[2], drawing_rect[3],
                       SWP_NOACTIVATE | SWP_NOZORDER);
  _uint_set_window_pos(frame, nullptr, frame_rect[0], frame_rect[1], frame_rect[2], frame_rect[3],
                       SWP_NOACTIVATE | SWP_NOZORDER | (visible ? SWP_SHOWWINDOW : 0));
  // Once shown at a new size both are painted whole: the frame, and the
  // drawing from its new store or by the application.
  if (visible && frame_sized && get(c, UI_decorated_Attr, 1) != 0) InvalidateRect(frame, nullptr, FALSE);
  if (visible && drawing_sized) InvalidateRect(drawing, nullptr, FALSE);
  if (visible) _ui_krn_child_notify(c, nullptr);
  return 0;
}

int take_focus(DBHandle c) {
  if (HWND drawing = drawing_window(c); drawing != nullptr) _uint_set_focus_if_active(drawing);
  return 0;
}

int create_holder(DBHandle c, const char* child_name, void** out) {
  HWND w = make_window(WS_EX_TOPMOST, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, drawing_window(c), c, 0);
  if (w == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create child window: %s", "_uint_drawarea_create_child",
                  child_name != nullptr ? child_name : "");
    return -1;
  }
  SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(holder_proc));
  *out = w;
  return 0;
}

int destroy_holder(DBHandle /*c*/, void* holder) {
  DestroyWindow(static_cast<HWND>(holder));
  return 0;
}

int place_holder(DBHandle c, void* holder, void* above, const int* rect) {
  auto w = static_cast<HWND>(holder);
  HWND after = above != nullptr ? static_cast<HWND>(above) : HWND_TOP;
  if (rect != nullptr) {
    _uint_set_window_pos(w, after, rect[0], rect[1], rect[2], rect[3],
                         SWP_NOACTIVATE | (rect[2] > 0 && rect[3] > 0 ? SWP_SHOWWINDOW : 0));
  } else {
    SetWindowPos(w, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  _ui_krn_child_notify(c, nullptr);
  return 0;
}

ui_keycode_t key_of(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  MSG m{};
  m.hwnd = w;
  m.message = message;
  m.wParam = wparam;
  m.lParam = lparam;
  m.time = static_cast<DWORD>(GetMessageTime());
  return _ui_key_from_msg(&m);
}

// A press: the focus when keys are taken, the capture, the arm action.
LRESULT press(DBHandle c, HWND w, int action, UINT message, WPARAM wparam, LPARAM lparam) {
  if (_ui_krn_accepts_keyboard_input(c) == 1) SetFocus(w);
  _uint_set_capture(w);
  deliver_event(c, action, static_cast<int>(GetMessageTime()), static_cast<int>(key_of(w, message, wparam, lparam)),
                static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam)));
  return 0;
}

// A release while this window holds the capture; the capture stays while
// another button is down.
LRESULT release(DBHandle c, HWND w, int action, WPARAM others, UINT message, WPARAM wparam, LPARAM lparam) {
  if (GetCapture() != w) return 0;
  if ((wparam & others) == 0) _uint_release_capture();
  deliver_event(c, action, 0, static_cast<int>(key_of(w, message, wparam, lparam)),
                static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam)));
  return 0;
}

LRESULT print_client(DBHandle c, HWND w, WPARAM wparam, LPARAM lparam, bool drawing) {
  if ((lparam & PRF_CHECKVISIBLE) != 0 && IsWindowVisible(w) == FALSE) return 0;
  ui_gc_t target{};
  if (_ui_gr_open_dc_gc(w, reinterpret_cast<HDC>(wparam), &target) != 0) return 0;
  paint(c, &target, drawing, w);
  _ui_gr_close_gc(&target);
  return 0;
}

// Paints through the window's own WM_PRINTCLIENT.
LRESULT paint_message(HWND w) {
  PAINTSTRUCT ps{};
  ui_gc_t gc{};
  _ui_gr_begin_paint(w, &ps, &gc);
  SendMessageW(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(ps.hdc), PRF_CLIENT);
  _ui_gr_end_paint(w, &ps, &gc);
  return 0;
}

LRESULT frame_proc(DBHandle c, HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: return paint_message(w);
    case WM_PRINTCLIENT: return print_client(c, w, wparam, lparam, false);
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR:
      SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(_ui_krn_get_cursor(_ui_krn_get_parent(c)))));
      return 1;
    default: return DefWindowProcW(w, message, wparam, lparam);
  }
}

LRESULT wnd_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT filtered = 0;
  if (_uint_vwin_parent_proc(w, message, wparam, lparam, &filtered) != 0) return filtered;
  const auto c = static_cast<DBHandle>(GetWindowLongPtrW(w, GWLP_USERDATA));
  if (c == 0 || !comp::valid(c)) return DefWindowProcW(w, message, wparam, lparam);
  if (GetWindowLongPtrW(w, GWLP_ID) == kFrameId) return frame_proc(c, w, message, wparam, lparam);
  const int x = static_cast<short>(LOWORD(lparam)), y = static_cast<short>(HIWORD(lparam));
  switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      deliver_event(c, message == WM_SETFOCUS ? UI_FocusIn_Action : UI_FocusOut_Action, 0, 0, 0, 0);
      return 0;
    case WM_PAINT: return paint_message(w);
    case WM_PRINTCLIENT: return print_client(c, w, wparam, lparam, true);
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR: set_cursor_now(c); return 1;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      const ui_keycode_t key = key_of(w, message, wparam, lparam);
      if (deliver_event(c, UI_Key_Action, 0, static_cast<int>(key), 0, 0) == 0 && comp::valid(c)) {
        MSG m{};
        m.hwnd = w;
        m.message = message;
        m.wParam = wparam;
        m.lParam = lparam;
        _ui_key_translate(c, &m);
      }
      return DefWindowProcW(w, message, wparam, lparam);
    }
    case WM_CHAR:
      // Only the character of the Alt key itself is a key of its own.
      if (MapVirtualKeyW((static_cast<UINT>(lparam) >> 16) & 0xFF, MAPVK_VSC_TO_VK) == VK_MENU)
        deliver_event(c, UI_Key_Action, 0, static_cast<int>(key_of(w, message, wparam, lparam)), 0, 0);
      return DefWindowProcW(w, message, wparam, lparam);
    case WM_SYSCHAR: {
      const ui_keycode_t key = key_of(w, message, wparam, lparam);
      if ((key & (UI_KEY_SHIFT | UI_KEY_CTRL | UI_KEY_ALT)) == UI_KEY_ALT &&
          (ui_key_id(key) > 32 || (key & 0xFFFF) > 32)) {
        return 0;
      }
      return DefWindowProcW(w, message, wparam, lparam);
    }
    case WM_MOUSEMOVE:
      deliver_event(c, UI_Move_Action, 0, static_cast<int>(key_of(w, message, wparam, lparam)), x, y);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return press(c, w, UI_LButtonArm_Action, message, wparam, lparam);
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: return press(c, w, UI_MButtonArm_Action, message, wparam, lparam);
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: return press(c, w, UI_RButtonArm_Action, message, wparam, lparam);
    case WM_LBUTTONUP:
      return release(c, w, UI_LButtonDisarm_Action, MK_MBUTTON | MK_RBUTTON, message, wparam, lparam);
    case WM_MBUTTONUP:
      return release(c, w, UI_MButtonDisarm_Action, MK_LBUTTON | MK_RBUTTON, message, wparam, lparam);
    case WM_RBUTTONUP:
      return release(c, w, UI_RButtonDisarm_Action, MK_LBUTTON | MK_MBUTTON, message, wparam, lparam);
    case WM_CANCELMODE:
      if (GetCapture() != w) return DefWindowProcW(w, message, wparam, lparam);
      // The press ends here: no release follows.
      _uint_release_capture();
      deliver_event(c, UI_GrabRemoved_Action, 0, 0, 0, 0);
      return 0;
    case WM_CAPTURECHANGED:
      if (lparam == 0) return DefWindowProcW(w, message, wparam, lparam);
      deliver_event(c, UI_GrabRemoved_Action, 0, 0, 0, 0);
      return 0;
    case UINT_POINTER_ENTER:
      if ((wparam & comp::kNoHelp) == 0) crossing(c, true, x, y);
      return 0;
    case UINT_POINTER_LEAVE:
      if ((wparam & comp::kNoHelp) == 0) crossing(c, false, x, y);
      return 0;
    default: return DefWindowProcW(w, message, wparam, lparam);
  }
}

LRESULT holder_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT filtered = 0;
  if (_uint_vwin_parent_proc(w, message, wparam, lparam, &filtered) != 0) return filtered;
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProcW(w, message, wparam, lparam);
}

const platform_ops kWindows = {create,    modified,      destroy_windows,        refresh,     set_geometry,
                               take_focus, create_holder, destroy_holder, place_holder};

// ---- Views -----------------------------------------------------------------------------------

DBHandle owner(ui_view_t* v) { return comp::owner_of(v); }

void local_point(ui_view_t* v, const ui_winobj_event_t* e, int* x, int* y) {
  int ox = 0, oy = 0;
  _ui_view_translate(nullptr, v, &ox, &oy);
  *x = e->x - ox;
  *y = e->y - oy;
}

ui_view_t* frame_view(DBHandle c) {
  ui_drawarea_parts_t* p = parts_of(c);
  return p != nullptr ? static_cast<ui_view_t*>(p->frame) : nullptr;
}
ui_view_t* drawing_view(DBHandle c) {
  ui_drawarea_parts_t* p = parts_of(c);
  return p != nullptr ? static_cast<ui_view_t*>(p->drawing) : nullptr;
}

void view_paint_frame(ui_view_t* v, ui_gc_t* gc) { paint(owner(v), gc, false, nullptr); }
void view_paint_drawing(ui_view_t* v, ui_gc_t* gc) { paint(owner(v), gc, true, nullptr); }

void view_crossing(ui_view_t* v, ui_winobj_event_t* e, bool enter) {
  const DBHandle c = owner(v);
  if ((e->detail & UI_VIEW_VIRTUAL) != 0 || get(c, UI_sensitive_Attr, 1) == 0) return;
  int x = 0, y = 0;
  local_point(v, e, &x, &y);
  crossing(c, enter, x, y);
}
void view_enter(ui_view_t* v, ui_winobj_event_t* e) { view_crossing(v, e, true); }
void view_exit(ui_view_t* v, ui_winobj_event_t* e) { view_crossing(v, e, false); }

void view_motion(ui_view_t* v, ui_winobj_event_t* e) {
  int x = 0, y = 0;
  local_point(v, e, &x, &y);
  deliver_event(owner(v), UI_Move_Action, 0, e->key, x, y);
}

void view_press(ui_view_t* v, ui_winobj_event_t* e, int action) {
  const DBHandle c = owner(v);
  if (get(c, UI_sensitive_Attr, 1) == 0) return;
  if (_ui_krn_accepts_keyboard_input(c) == 1) _ui_view_set_focus(v);
  if (_ui_view_get_grab() != v) _ui_view_set_grab(v, 1);
  int x = 0, y = 0;
  local_point(v, e, &x, &y);
  deliver_event(c, action, static_cast<int>(e->time), e->key, x, y);
}
void view_left_down(ui_view_t* v, ui_winobj_event_t* e) { view_press(v, e, UI_LButtonArm_Action); }
void view_middle_down(ui_view_t* v, ui_winobj_event_t* e) { view_press(v, e, UI_MButtonArm_Action); }
void view_right_down(ui_view_t* v, ui_winobj_event_t* e) { view_press(v, e, UI_RButtonArm_Action); }

void view_release(ui_view_t* v, ui_winobj_event_t* e, int action) {
  const DBHandle c = owner(v);
  if (_ui_view_get_grab() != v || get(c, UI_sensitive_Attr, 1) == 0) return;
  _ui_view_set_grab(v, 0);
  int x = 0, y = 0;
  local_point(v, e, &x, &y);
  deliver_event(c, action, static_cast<int>(e->time), e->key, x, y);
}
void view_left_up(ui_view_t* v, ui_winobj_event_t* e) { view_release(v, e, UI_LButtonDisarm_Action); }
void view_middle_up(ui_view_t* v, ui_winobj_event_t* e) { view_release(v, e, UI_MButtonDisarm_Action); }
void view_right_up(ui_view_t* v, ui_winobj_event_t* e) { view_release(v, e, UI_RButtonDisarm_Action); }

void view_resign(ui_view_t* v, ui_winobj_event_t*) { deliver_event(owner(v), UI_GrabRemoved_Action, 0, 0, 0, 0); }
void view_focus_in(ui_view_t* v, ui_winobj_event_t*) { deliver_event(owner(v), UI_FocusIn_Action, 0, 0, 0, 0); }
void view_focus_out(ui_view_t* v, ui_winobj_event_t*) { deliver_event(owner(v), UI_FocusOut_Action, 0, 0, 0, 0); }
void view_key_down(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = owner(v);
  const auto key = static_cast<ui_keycode_t>(e->key);
  if (deliver_event(c, UI_Key_Action, 0, e->key, 0, 0) == 0 && comp::valid(c) && ui_key_id(key) != 9)
    _ui_key_predispatch(c, key);
}

void update_view_cursor(DBHandle c) {
  if (ui_view_t* v = drawing_view(c); v != nullptr)
    _ui_view_set_cursor(v, get(c, UI_sensitive_Attr, 1) != 0 ? comp::text(c, UI_cursor_Attr) : nullptr);
}

int view_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  ui_view_t* host = comp::nursery_view(c);
  ui_view_methods frame_methods{};
  frame_methods.Paint = view_paint_frame;
  ui_view_methods drawing_methods{};
  drawing_methods.Paint = view_paint_drawing;
  drawing_methods.Enter = view_enter;
  drawing_methods.Exit = view_exit;
  drawing_methods.Move = drawing_methods.LeftDrag = drawing_methods.MiddleDrag = drawing_methods.RightDrag =
      view_motion;
  drawing_methods.LeftDown = view_left_down;
  drawing_methods.MiddleDown = view_middle_down;
  drawing_methods.RightDown = view_right_down;
  drawing_methods.LeftUp = view_left_up;
  drawing_methods.MiddleUp = view_middle_up;
  drawing_methods.RightUp = view_right_up;
  drawing_methods.ResignGrab = view_resign;
  drawing_methods.FocusIn = view_focus_in;
  drawing_methods.FocusOut = view_focus_out;
  drawing_methods.KeyDown = view_key_down;
  ui_view_t* frame = host != nullptr ? _ui_view_create(sizeof(ui_view_t), &frame_methods) : nullptr;
  ui_view_t* drawing = frame != nullptr ? _ui_view_create(sizeof(ui_view_t), &drawing_methods) : nullptr;
  auto* p = drawing != nullptr ? static_cast<ui_drawarea_parts_t*>(getmem(sizeof(ui_drawarea_parts_t))) : nullptr;
  if (p == nullptr) {
    _ui_view_destroy(&drawing);
    _ui_view_destroy(&frame);
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create DrawingArea window: %s", "_uint_drawarea_view_create",
                  name != nullptr ? name : "");
    return -1;
  }
  frame->base.component = c;
  drawing->base.component = c;
  frame->hidden = 1;
  _ui_view_insert(host, frame, 0, nullptr);
  _ui_view_insert(frame, drawing, 0, nullptr);
  *p = ui_drawarea_parts_t{frame, drawing, drawing, nullptr};
  put_ptr(c, UI_class_parts_Attr, p);
  update_view_cursor(c);
  return 0;
}

int view_modified(DBHandle c, int attribute) {
  ui_view_t* frame = frame_view(c);
  ui_view_t* drawing = drawing_view(c);
  if (frame == nullptr) return 0;
  switch (attribute) {
    case UI_visible_Attr: {
      const int hidden = get(c, UI_visible_Attr, 1) != 0 ? 0 : 1;
      if ((frame->hidden != 0) != (hidden != 0)) {
        _ui_view_show(frame, hidden);
        _ui_krn_child_notify(c, nullptr);
      }
      return 0;
    }
    case UI_sensitive_Attr:
      _ui_view_invalidate(frame, nullptr);
      _ui_krn_child_notify(c, nullptr);
      update_view_cursor(c);
      return 0;
    case UI_cursor_Attr: update_view_cursor(c); return 0;
    case UI_redraw_Attr:
      // Turned on, the drawing shows the store again.
      if (get(c, UI_redraw_Attr, 1) != 0) _ui_view_invalidate(drawing, nullptr);
      _ui_krn_child_notify(c, nullptr);
      return 0;
    case UI_highlight_Attr:
      _ui_view_invalidate(frame, nullptr);
      _ui_krn_child_notify(c, nullptr);
      return 0;
    case UI_naked_window_Attr:
      _ui_view_ensure_host(drawing);
      if (ui_winobj_t* host = drawing->host; host != nullptr) put_ptr(c, UI_naked_window_Attr, host->window);
      return 0;
    default: return 0;
  }
}

int view_refresh(DBHandle c, int flags) {
  if (flags == 2 && frame_view(c) != nullptr) _ui_view_invalidate(frame_view(c), nullptr);
  return 0;
}

int view_set_geometry(DBHandle c, const int* frame, const int* drawing) {
  if (parts_of(c) == nullptr) return 0;
  return _ui_set_views_geometry(c, frame, drawing);
}

int view_create_holder(DBHandle c, const char* /*child_name*/, void** out) {
  return _ui_view_create_holder(c, drawing_view(c), out);
}

int view_destroy_holder(DBHandle /*c*/, void* holder) {
  auto* v = static_cast<ui_view_t*>(holder);
  _ui_view_destroy(&v);
  return 0;
}

const platform_ops kViews = {view_create,  view_modified,      _ui_destroy_main_views, view_refresh,
                             view_set_geometry, _ui_focus_active_view, view_create_holder, view_destroy_holder,
                             _ui_view_place_holder};

}  // namespace

void exclude_child_views(DBHandle c, ui_gc_t* gc) {
  if (!comp::windowless()) return;
  ui_drawarea_parts_t* p = parts_of(c);
  if (p == nullptr || p->drawing == nullptr) return;
  for (ui_view_t* v = static_cast<ui_view_t*>(p->drawing)->first_child; v != nullptr; v = v->next) {
    if (v->hidden != 0 || v->base.width <= 0 || v->base.height <= 0) continue;
    const ui_rect_t r{v->base.x, v->base.y, v->base.width, v->base.height};
    _ui_gr_exclude_rect(gc, &r);
  }
}

const platform_ops* platform() {
  if (_ui_display_type() != 2) return nullptr;
  return comp::windowless() ? &kViews : &kWindows;
}

}  // namespace darea
