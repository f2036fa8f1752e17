// The NakedWindow's native part: one window of class "NakedWindow" (or one
// view, given a window of its own when the application asks for it), its
// painting of the background only, and its input: help, keys, the drag
// armed by a left press; never a pointer action.
#include "holder_view.h"
#include "nakedwindow_internal.h"
#include "plat/nonclient.h"
#include "view_fillers.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/comp_attrs.h"
#include "uicomponents/view_rows.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uikernel/relations.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/focus.h"
#include "uiplatform/graphics.h"
#include "uiplatform/keys.h"
#include "uiplatform/uint.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/vwin.h"
#include "uiplatform/winobj.h"
#include "uiresources/genclass_methods.h"

namespace naked {
namespace {

using comp::get;

ATOM g_atom = 0;

void set_parts(DBHandle c, void* native) {
  auto* parts = static_cast<nakedwin_parts*>(getmem(sizeof(nakedwin_parts)));
  parts->main = parts->active = parts->nursery = native;
  parts->holders = nullptr;
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(parts));
}

void point_at(DBHandle c, int x, int y) {
  const int point[2] = {x, y};
  _ui_attr_modify(c, UI_cursor_pos_Attr, point, 2);
}
void clear_point(DBHandle c) {
  static const int none = 0;
  _ui_attr_modify(c, UI_cursor_pos_Attr, &none, 0);
}

// A left press arms drag and drop with _Rectangle (the whole window
// without one).
void arm(DBHandle c, int x, int y) {
  point_at(c, x, y);
  _ui_dnd_arm(c, static_cast<const ui_arg_rect*>(_ui_attr_retrieve_ptr(c, UI_rectangle_Attr)));
}

// ---- Windows ------------------------------------------------------------------------------

LRESULT wnd_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT holder_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam);

ATOM register_window_class() {
  if (g_atom != 0) return g_atom;
  if (comp::register_class(&g_atom, u"NakedWindow", wnd_proc, COLOR_WINDOW, "_uint_nakedwin_register",
                           "%s - failed to register NakedWindow class_uint_nakedwin_register") != 0) {
    _uint_register_wnd_proc(holder_proc, g_atom);
  }
  return g_atom;
}

int uint_create(DBHandle c) {
  const ATOM atom = register_window_class();
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  if (get(c, UI_sensitive_Attr, 1) == 0) style |= WS_DISABLED;
  HWND w = atom != 0 ? CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(atom)), nullptr, style, 0,
                                       0, 0, 0, comp::nursery_window(c), nullptr, _uint_get_instance(), nullptr)
                     : nullptr;
  if (w == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create NakedWindow window: %s", "_uint_nakedwin_create",
                  db_key_name(c));
    return -1;
  }
  SetWindowLongPtrW(w, GWLP_USERDATA, static_cast<LONG_PTR>(c));
  set_parts(c, w);
  _ui_attr_modify_value(c, UI_naked_display_Attr, static_cast<void*>(nullptr));
  _ui_attr_modify_value(c, UI_naked_window_Attr, static_cast<void*>(w));
  return 0;
}

int uint_modified(DBHandle c, int attribute) {
  HWND w = comp::window_of(c);
  if (w == nullptr) return 0;
  switch (attribute) {
    case UI_visible_Attr:
      ShowWindow(w, get(c, UI_visible_Attr) != 0 ? SW_SHOW : SW_HIDE);
      _ui_krn_child_notify(c, nullptr);
      break;
    case UI_sensitive_Attr: EnableWindow(w, get(c, UI_sensitive_Attr) != 0 ? TRUE : FALSE); break;
    case UI_foreground_color_Attr:
    case UI_background_color_Attr:
      InvalidateRect(w, nullptr, TRUE);
      _ui_krn_child_notify(c, nullptr);
      break;
    case UI_cursor_Attr: {
      // Also over a foreign window inside it: the first window below the
      // NakedWindow's on the way up is not the toolkit's.
      HWND hover = _uint_get_hover_window();
      bool over = hover == w;
      for (HWND k = hover; !over && k != nullptr; k = GetParent(k)) {
        if (GetParent(k) == w) over = _uint_is_toolkit_window(k) == 0;
      }
      if (over || _uint_has_capture(w) != 0)
        SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(_ui_krn_get_cursor(c))));
      break;
    }
    default: break;
  }
  return 0;
}

int uint_set_geometry(DBHandle c, int x, int y, int width, int height) {
  HWND w = comp::window_of(c);
  if (w == nullptr) return -1;
  const bool visible = get(c, UI_visible_Attr, 1) != 0;
  _uint_set_window_pos(w, nullptr, x, y, width, height,
                       SWP_NOACTIVATE | SWP_NOZORDER | (visible ? SWP_SHOWWINDOW : 0));
  if (visible) _ui_krn_child_notify(c, nullptr);
  return 0;
}

// A holder: a plain window of the same class inside the NakedWindow's.
int uint_create_holder(DBHandle c, const char* child_name, void** out) {
  const ATOM atom = register_window_class();
  const auto* p = nakedwin_parts_of(c);
  HWND w = atom != 0 && p != nullptr
               ? CreateWindowExW(WS_EX_TOPMOST, reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(atom)), nullptr,
                                 WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0, static_cast<HWND>(p->main),
                                 nullptr, _uint_get_instance(), nullptr)
               : nullptr;
  if (w == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create child window: %s", "_uint_nakedwin_create_child",
                  child_name != nullptr ? child_name : "");
    return -1;
  }
  SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(holder_proc));
  SetWindowLongPtrW(w, GWLP_USERDATA, static_cast<LONG_PTR>(c));
  *out = w;
  return 0;
}

// A shown holder that goes away or hides has the NakedWindow's window
// drawn again where it stood: the window manager redraws only what a move
// uncovers.
void expose_below(HWND holder) {
  HWND parent = GetParent(holder);
  if (parent == nullptr || (GetWindowLongPtrW(holder, GWL_STYLE) & WS_VISIBLE) == 0) return;
  RECT r{};
  GetWindowRect(holder, &r);
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  ScreenToClient(parent, &corners[0]);
  ScreenToClient(parent, &corners[1]);
  const RECT area{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  InvalidateRect(parent, &area, TRUE);
}

int uint_destroy_holder(DBHandle /*c*/, void* holder) {
  expose_below(static_cast<HWND>(holder));
  DestroyWindow(static_cast<HWND>(holder));
  return 0;
}

// As the DrawingArea's, except that an empty holder is hidden.
int uint_place_holder(DBHandle c, void* holder, void* above, const int* rect) {
  auto w = static_cast<HWND>(holder);
  HWND after = above != nullptr ? static_cast<HWND>(above) : HWND_TOP;
  if (rect != nullptr) {
    const UINT show = rect[2] > 0 && rect[3] > 0 ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
    if (show == SWP_HIDEWINDOW) expose_below(w);
    _uint_set_window_pos(w, after, rect[0], rect[1], rect[2], rect[3], SWP_NOACTIVATE | show);
  } else {
    SetWindowPos(w, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  _ui_krn_child_notify(c, nullptr);
  return 0;
}

const nakedwin_ops kWin32 = {uint_create,        uint_modified,       _uint_destroy_main_window, uint_set_geometry,
                             uint_create_holder, uint_destroy_holder, uint_place_holder};

// Holders paint the NakedWindow's background and let the pointer through
// to whatever lies below them.
LRESULT holder_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT filtered = 0;
  if (_uint_vwin_parent_proc(w, message, wparam, lparam, &filtered) != 0) return filtered;
  switch (message) {
    case WM_ERASEBKGND: {
      const auto c = static_cast<DBHandle>(GetWindowLongPtrW(w, GWLP_USERDATA));
      const int color = comp::valid(c) ? get(c, UI_background_color_Attr, 22) : -1;
      ui_gc_t gc{};
      if (color != -1 && color != comp::kNoColor && _ui_gr_open_dc_gc(w, reinterpret_cast<HDC>(wparam), &gc) == 0) {
        RECT r{};
        GetClientRect(w, &r);
        _ui_gr_set_foreground(&gc, color);
        _ui_gr_fill_rectangle(&gc, 0, 0, 0, r.right, r.bottom);
        _ui_gr_close_gc(&gc);
      }
      return 1;
    }
    case WM_NCHITTEST: return HTTRANSPARENT;
    default: return DefWindowProcW(w, message, wparam, lparam);
  }
}

LRESULT wnd_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  const auto c = static_cast<DBHandle>(GetWindowLongPtrW(w, GWLP_USERDATA));
  if (!comp::valid(c)) return DefWindowProcW(w, message, wparam, lparam);
  const int x = static_cast<short>(LOWORD(lparam)), y = static_cast<short>(HIWORD(lparam));
  switch (message) {
    case WM_SETFOCUS:
      if (get(c, UI_keyboard_input_Attr) != 0) _ui_focus_in(c);
      return 0;
    case WM_KILLFOCUS:
      if (get(c, UI_keyboard_input_Attr) != 0) _ui_focus_out(c);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      ui_gc_t gc{};
      _ui_gr_begin_paint(w, &ps, &gc);
      SendMessageW(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(ps.hdc), PRF_CLIENT);
      _ui_gr_end_paint(w, &ps, &gc);
      return 0;
    }
    case WM_PRINTCLIENT: {
      if ((lparam & PRF_CHECKVISIBLE) != 0 && IsWindowVisible(w) == FALSE) return 0;
      ui_gc_t gc{};
      if (_ui_gr_open_dc_gc(w, reinterpret_cast<HDC>(wparam), &gc) == 0) {
        nakedwin_paint_background(c, &gc);
        _ui_gr_close_gc(&gc);
      }
      return 0;
    }
    case WM_SETCURSOR: SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(_ui_krn_get_cursor(c)))); return 1;
    case WM_ERASEBKGND: return 1;
    case WM_NCHITTEST: {
      // Transparent over windows inside it, the application's included.
      POINT p{x, y};
      ScreenToClient(w, &p);
      HWND hit = ChildWindowFromPointEx(w, p, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
      if (hit == w || hit == nullptr) return DefWindowProcW(w, message, wparam, lparam);
      return HTTRANSPARENT;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      MSG m{};
      m.hwnd = w, m.message = message, m.wParam = wparam, m.lParam = lparam;
      if (nakedwin_key_event(c, UI_Key_Action, static_cast<int>(_ui_key_from_msg(&m))) == 0) _ui_key_translate(c, &m);
      return DefWindowProcW(w, message, wparam, lparam);
    }
    case WM_MOUSEMOVE:
      if ((wparam & MK_LBUTTON) != 0) _ui_dnd_check_start(c, x, y);
      uit()._ui_help_event(c, 3);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      arm(c, x, y);
      uit()._ui_help_event(c, 4);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      uit()._ui_help_event(c, 4);
      clear_point(c);
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      uit()._ui_help_event(c, 2);
      clear_point(c);
      return 0;
    case UINT_POINTER_ENTER:
      if ((wparam & comp::kNoHelp) == 0) uit()._ui_help_event(c, 1);
      return 0;
    case UINT_POINTER_LEAVE:
      if ((wparam & comp::kNoHelp) == 0) uit()._ui_help_event(c, 2);
      return 0;
    default: break;
  }
  return DefWindowProcW(w, message, wparam, lparam);
}

// ---- Views ------------------------------------------------------------------------------------

bool sensitive(ui_view_t* v) { return get(comp::owner_of(v), UI_sensitive_Attr, 1) != 0; }

void view_paint(ui_view_t* v, ui_gc_t* gc) { nakedwin_paint_background(comp::owner_of(v), gc); }
void view_enter(ui_view_t* v, ui_winobj_event_t* e) {
  if (sensitive(v) && (e == nullptr || (e->detail & 2) == 0)) uit()._ui_help_event(comp::owner_of(v), 1);
}
void view_exit(ui_view_t* v, ui_winobj_event_t* e) {
  if (sensitive(v) && (e == nullptr || (e->detail & 2) == 0)) uit()._ui_help_event(comp::owner_of(v), 2);
}
void view_move(ui_view_t* v, ui_winobj_event_t*) {
  if (sensitive(v)) uit()._ui_help_event(comp::owner_of(v), 3);
}
void view_left_down(ui_view_t* v, ui_winobj_event_t* e) {
  if (!sensitive(v) || e == nullptr) return;
  // The event's point is in the view's own coordinates.
  arm(comp::owner_of(v), e->x, e->y);
  uit()._ui_help_event(comp::owner_of(v), 4);
}
void view_left_drag(ui_view_t* v, ui_winobj_event_t* e) {
  if (!sensitive(v) || e == nullptr) return;
  _ui_dnd_check_start(comp::owner_of(v), e->x, e->y);
  uit()._ui_help_event(comp::owner_of(v), 3);
}
void view_other_down(ui_view_t* v, ui_winobj_event_t*) {
  if (!sensitive(v)) return;
  uit()._ui_help_event(comp::owner_of(v), 4);
  clear_point(comp::owner_of(v));
}
void view_up(ui_view_t* v, ui_winobj_event_t*) {
  if (!sensitive(v)) return;
  uit()._ui_help_event(comp::owner_of(v), 2);
  clear_point(comp::owner_of(v));
}
void view_focus_in(ui_view_t* v, ui_winobj_event_t*) {
  if (get(comp::owner_of(v), UI_keyboard_input_Attr) != 0) _ui_focus_in(comp::owner_of(v));
}
void view_focus_out(ui_view_t* v, ui_winobj_event_t*) {
  if (get(comp::owner_of(v), UI_keyboard_input_Attr) != 0) _ui_focus_out(comp::owner_of(v));
}
void view_key_down(ui_view_t* v, ui_winobj_event_t* e) {
  if (e == nullptr) return;
  const DBHandle c = comp::owner_of(v);
  const auto key = static_cast<ui_keycode_t>(e->key);
  if (nakedwin_key_event(c, UI_Key_Action, static_cast<int>(key)) == 0) _ui_key_predispatch(c, key);
}

int view_create(DBHandle c) {
  ui_view_methods m{};
  m.Paint = view_paint;
  m.Enter = view_enter;
  m.Move = view_move;
  m.Exit = view_exit;
  m.LeftDown = view_left_down;
  m.LeftDrag = view_left_drag;
  m.LeftUp = view_up;
  m.MiddleDown = view_other_down;
  m.MiddleUp = view_up;
  m.RightDown = view_other_down;
  m.RightUp = view_up;
  m.FocusIn = view_focus_in;
  m.FocusOut = view_focus_out;
  m.KeyDown = view_key_down;
  ui_view_t* v = comp::create_main_view(c, &m);
  if (v == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create NakedWindow window: %s", "_uint_nakedwin_view_create",
                  db_key_name(c));
    return -1;
  }
  // The shared record has no place for the holders.
  freemem(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  set_parts(c, v);
  _ui_attr_modify_value(c, UI_naked_window_Attr, static_cast<void*>(nullptr));
  comp::update_view_cursor(c, v);
  return 0;
}

int view_modified(DBHandle c, int attribute) {
  ui_view_t* v = comp::main_view(c);
  if (v == nullptr) return 0;
  switch (attribute) {
    case UI_visible_Attr: {
      const int hidden = get(c, UI_visible_Attr) != 0 ? 0 : 1;
      if (v->hidden != hidden) _ui_view_show(v, hidden);
      _ui_krn_child_notify(c, nullptr);
      break;
    }
    case UI_sensitive_Attr:
    case UI_cursor_Attr: comp::update_view_cursor(c, v); break;
    case UI_foreground_color_Attr:
    case UI_background_color_Attr:
      _ui_view_invalidate(v, nullptr);
      _ui_krn_child_notify(c, nullptr);
      break;
    case UI_naked_window_Attr:
      // The application's window: the view gets a window object of its
      // own, through which the toolkit's views inside it still draw.
      _ui_view_ensure_host(v);
      _ui_view_set_host_passthrough(v, 1);
      if (v->host != nullptr) {
        _ui_attr_modify_value(c, UI_naked_display_Attr, static_cast<void*>(v->host->instance));
        _ui_attr_modify_value(c, UI_naked_window_Attr, static_cast<void*>(v->host->window));
      }
      break;
    default: break;
  }
  return 0;
}

int view_destroy(DBHandle c) { return _ui_destroy_main_views(c); }

// A holder view paints the background the NakedWindow's children draw on.
int view_create_holder(DBHandle c, const char* /*child_name*/, void** out) {
  return _ui_view_create_holder(c, comp::main_view(c), out);
}

int view_destroy_holder(DBHandle /*c*/, void* holder) {
  auto* v = static_cast<ui_view_t*>(holder);
  // What lay below it is shown again.
  if (auto* parent = reinterpret_cast<ui_view_t*>(v->base.parent); parent != nullptr && v->hidden == 0) {
    const ui_rect_t old{v->base.x, v->base.y, v->base.width, v->base.height};
    _ui_view_invalidate(parent, &old);
  }
  _ui_view_destroy(&v);
  return 0;
}

const nakedwin_ops kViews = {view_create,        view_modified,       view_destroy,     _ui_set_main_view_geometry,
                             view_create_holder, view_destroy_holder, _ui_view_place_holder};

}  // namespace
}  // namespace naked

void nakedwin_paint_background(DBHandle c, ui_gc_t* gc) {
  const int color = comp::get(c, UI_background_color_Attr, 22);
  if (color != comp::kNoColor) {
    ui_rect_t b{};
    _ui_gr_get_bounds(gc, &b);
    _ui_gr_set_foreground(gc, color);
    _ui_gr_fill_rectangle(gc, 0, b.x, b.y, b.width, b.height);
  } else {
    ui_gc_t buffered{};
    if (_ui_gr_open_buffered_gc(nullptr, gc, &buffered) == 0) {
      ui_rect_t b{};
      _ui_gr_get_bounds(&buffered, &b);
      const int area[4] = {b.x, b.y, b.width, b.height};
      _ui_krn_parent_draw_background(c, area, nullptr, nullptr, &buffered);
      _ui_gr_close_gc(&buffered);
    }
  }
  _ui_krn_child_notify(c, nullptr);
}

int nakedwin_key_event(DBHandle c, int event, int key) {
  if (event < 31) return 0;
  if (event == 31 || event == 32) {
    if (comp::get(c, UI_keyboard_input_Attr) != 0) {
      if (event == 31) {
        _ui_focus_in(c);
      } else {
        _ui_focus_out(c);
      }
    }
    return 0;
  }
  if (event != UI_Key_Action) return 0;
  if (comp::get(c, UI_keyboard_input_Attr) != 0 && _ui_krn_action_is_set(c, UI_Key_Action) == 1) {
    comp::put(c, UI_key_pressed_Attr, key);
    comp::put(c, UI_last_key_pressed_Attr, key);
    _ui_krn_call_action(c, UI_Key_Action);
    return 1;
  }
  if (ui_key_id(static_cast<ui_keycode_t>(key)) == 9) {
    _ui_focus_key(c, key);
    uit()._ui_help_event(c, 4);
    return 1;
  }
  return 0;
}

const nakedwin_ops* nakedwin_platform() {
  if (_ui_display_type() != 2) return nullptr;
  return comp::windowless() ? &naked::kViews : &naked::kWin32;
}
