// The ThumbWheel's native part: one child window (real or virtual) of
// class "ThumbWheel", or one windowless view, painting the wheel and
// turning presses and drags into the wheel's interaction.
#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/window.h"
#include "thumbwheel_internal.h"
#include "uicomponents/comp_window.h"
#include "uicomponents/view_rows.h"
#include "uikernel/attr_ids.h"
#include "uikernel/geometry.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/focus.h"
#include "uiplatform/keys.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"

namespace twhl {

using vals::get;

namespace {

constexpr int kTabId = UI_KEY_ID_TAB;

ATOM g_atom = 0;

bool sensitive(DBHandle c) { return get(c, UI_sensitive_Attr, 1) != 0; }

void draw_framed(DBHandle c, ui_gc_t* gc, const int* rect) { draw(c, gc, rect, true); }

// Tab moves the focus, the arrows only feed help (the wheel takes no value
// from the keyboard), other keys go on; true when the key was used.
bool key_down(DBHandle c, int code) {
  const int id = ui_key_id(static_cast<ui_keycode_t>(code));
  if (id == kTabId) {
    _ui_focus_key(c, code);
    return true;
  }
  return id >= 4 && id <= 7;
}

LRESULT wnd_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  const DBHandle c = comp::from_window(w);
  if (!vals::alive(c)) return _uint_vwin_default_proc(w, message, wparam, lparam);
  const int x = static_cast<short>(LOWORD(lparam)), y = static_cast<short>(HIWORD(lparam));
  const bool captured = _uint_vwin_has_capture(w) != FALSE;
  switch (message) {
    case WM_SETFOCUS: _ui_focus_in(c); return 0;
    case WM_KILLFOCUS:
      if (dragging(c)) event(c, kRelease, x, y);
      if (vals::alive(c)) _ui_focus_out(c);
      return 0;
    case WM_PAINT: return _uint_vwin_paint_by_print(w);
    case WM_PRINTCLIENT: vals::print_client(c, w, wparam, lparam, draw_framed); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_CANCELMODE: event(c, kGrabLost, x, y); return 0;
    case WM_CAPTURECHANGED:
      if (lparam != 0) event(c, kGrabLost, x, y);
      return 0;
    case WM_SETCURSOR:
      ctnr::show_cursor(c);
      return 1;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      MSG m{};
      _uint_vwin_init_msg(&m, w, message, wparam, lparam);
      if (!key_down(c, static_cast<int>(_ui_key_from_msg(&m))) && vals::alive(c))
        _ui_key_translate(c, &m);
      if (vals::alive(c)) uit()._ui_help_event(c, 4);
      return 0;
    }
    case WM_MOUSEMOVE:
      if ((wparam & MK_LBUTTON) != 0 && captured) event(c, kDrag, x, y);
      if (vals::alive(c)) uit()._ui_help_event(c, 3);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!sensitive(c)) return 0;
      _uint_vwin_set_focus(w);
      _uint_vwin_set_capture(w);
      event(c, kPress, x, y);
      if (vals::alive(c)) uit()._ui_help_event(c, 4);
      return 0;
    case WM_LBUTTONUP:
      if (!captured) return 0;
      _uint_vwin_release_capture();
      event(c, kRelease, x, y);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: uit()._ui_help_event(c, 4); return 0;
    case UINT_VWIN_ENTER:
    case UINT_VWIN_LEAVE: uit()._ui_help_event(c, message == UINT_VWIN_ENTER ? 1 : 2); return 0;
    default: break;
  }
  return _uint_vwin_default_proc(w, message, wparam, lparam);
}

int window_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  const ATOM atom =
      comp::register_class(&g_atom, u"ThumbWheel", wnd_proc, COLOR_BTNFACE, "_uint_thumbwheel_register",
                           "%s - failed to register ThumbWheel class");
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  if (!sensitive(c)) style |= WS_DISABLED;
  if (comp::create_child(c, atom, style, nullptr) == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "_uint_thumbwheel_create - failed to create thumbwheel: %s",
                  name != nullptr ? name : "");
    return -1;
  }
  return 0;
}

int window_modified(DBHandle c, int id) {
  HWND w = comp::window_of(c);
  if (w == nullptr) return 0;
  switch (id) {
    case UI_visible_Attr:
      _uint_vwin_show_window(w, get(c, UI_visible_Attr) != 0 ? SW_SHOW : SW_HIDE);
      _ui_krn_child_notify(c, nullptr);
      return 0;
    case UI_sensitive_Attr:
      _uint_vwin_enable_window(w, sensitive(c) ? TRUE : FALSE);
      [[fallthrough]];
    case UI_decorated_Attr:
    case UI_decorated_style_Attr:
    case UI_comp_style_Attr: _uint_vwin_invalidate_rect(w, nullptr, FALSE); return 0;
    case UI_cursor_Attr:
      if (_uint_vwin_get_hot() == w || _uint_vwin_has_capture(w) != FALSE)
        ctnr::show_cursor(c);
      return 0;
    default: return 0;
  }
}

int window_focus(DBHandle c) {
  if (HWND w = comp::window_of(c); w != nullptr) _uint_vwin_set_focus(w);
  return 0;
}

const vals::ops kWindows = {window_create, window_modified, _uint_destroy_main_vwin,
                            _uint_set_main_window_geometry, window_focus};

// ---- Windowless views -----------------------------------------------------------------------

// The event's point in wheel coordinates.
void wheel_point(ui_view_t* v, const ui_winobj_event_t* e, int* x, int* y) {
  int ox = 0, oy = 0;
  _ui_view_translate(nullptr, v, &ox, &oy);
  *x = e->x - ox;
  *y = e->y - oy;
}

void view_paint(ui_view_t* v, ui_gc_t* target) {
  const DBHandle c = comp::owner_of(v);
  if (vals::alive(c)) vals::paint_buffered(c, nullptr, target, draw_framed);
}
void view_enter(ui_view_t* v, ui_winobj_event_t*) {
  if (sensitive(comp::owner_of(v))) uit()._ui_help_event(comp::owner_of(v), 1);
}
void view_exit(ui_view_t* v, ui_winobj_event_t*) {
  if (sensitive(comp::owner_of(v))) uit()._ui_help_event(comp::owner_of(v), 2);
}
void view_move(ui_view_t* v, ui_winobj_event_t*) {
  if (sensitive(comp::owner_of(v))) uit()._ui_help_event(comp::owner_of(v), 3);
}
void view_left_down(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = comp::owner_of(v);
  if (!sensitive(c)) return;
  _ui_view_set_focus(v);
  _ui_view_set_grab(v, 1);
  int x = 0, y = 0;
  wheel_point(v, e, &x, &y);
  event(c, kPress, x, y);
  if (vals::alive(c)) uit()._ui_help_event(c, 4);
}
void view_left_drag(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = comp::owner_of(v);
  if (_ui_view_get_grab() != v) return;
  int x = 0, y = 0;
  wheel_point(v, e, &x, &y);
  event(c, kDrag, x, y);
  if (vals::alive(c) && sensitive(c)) uit()._ui_help_event(c, 3);
}
void view_left_up(ui_view_t* v, ui_winobj_event_t* e) {
  if (_ui_view_get_grab() == v) _ui_view_set_grab(v, 0);
  int x = 0, y = 0;
  wheel_point(v, e, &x, &y);
  event(comp::owner_of(v), kRelease, x, y);
}
void view_resign_grab(ui_view_t* v, ui_winobj_event_t*) {
  event(comp::owner_of(v), kGrabLost, 0, 0);
}
void press_help(ui_view_t* v, ui_winobj_event_t*) { uit()._ui_help_event(comp::owner_of(v), 4); }
void view_focus_in(ui_view_t* v, ui_winobj_event_t*) { _ui_focus_in(comp::owner_of(v)); }
void view_focus_out(ui_view_t* v, ui_winobj_event_t*) {
  const DBHandle c = comp::owner_of(v);
  if (dragging(c)) event(c, kRelease, 0, 0);
  if (vals::alive(c)) _ui_focus_out(c);
}
void view_key_down(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = comp::owner_of(v);
  if (!key_down(c, e->key) && vals::alive(c))
    _ui_key_predispatch(c, static_cast<ui_keycode_t>(e->key));
  if (vals::alive(c)) uit()._ui_help_event(c, 4);
}

int view_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  ui_view_methods m{};
  m.Paint = view_paint;
  m.Enter = view_enter;
  m.Exit = view_exit;
  m.Move = view_move;
  m.LeftDown = view_left_down;
  m.LeftDrag = view_left_drag;
  m.LeftUp = view_left_up;
  m.ResignGrab = view_resign_grab;
  m.MiddleDown = press_help;
  m.RightDown = press_help;
  m.FocusIn = view_focus_in;
  m.FocusOut = view_focus_out;
  m.KeyDown = view_key_down;
  return ctnr::create_main_view(c, &m, "%s - failed to create thumbwheel: %s", "_ui_thumbwheel_view_create",
                                name);
}

int view_modified(DBHandle c, int id) {
  ui_view_t* v = comp::main_view(c);
  if (v == nullptr) return 0;
  switch (id) {
    case UI_visible_Attr:
      _ui_view_show(v, get(c, UI_visible_Attr) != 0 ? 0 : 1);
      _ui_krn_child_notify(c, nullptr);
      return 0;
    case UI_sensitive_Attr: comp::update_view_cursor(c, v); [[fallthrough]];
    case UI_decorated_Attr:
    case UI_decorated_style_Attr:
    case UI_comp_style_Attr: _ui_view_invalidate(v, nullptr); return 0;
    case UI_cursor_Attr: comp::update_view_cursor(c, v); return 0;
    default: return 0;
  }
}

int view_focus(DBHandle c) {
  if (ui_view_t* v = comp::main_view(c); v != nullptr) _ui_view_set_focus(v);
  return 0;
}

const vals::ops kViews = {view_create, view_modified, _ui_destroy_main_views,
                          _ui_set_main_view_geometry, view_focus};

}  // namespace

const vals::ops* platform() { return vals::pick(&kWindows, &kViews); }

}  // namespace twhl
