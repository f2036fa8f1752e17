// The GifWindow's native part: one child window (real or virtual) of class
// "GifWindow", or one windowless view, painting the framed picture through
// a buffer, firing Input on keys and presses and feeding hover help.
#include "container_common.h"
#include "gifwindow_internal.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/window.h"
#include "uicomponents/comp_window.h"
#include "uicomponents/view_rows.h"
#include "uikernel/attr_ids.h"
#include "uikernel/geometry.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"

namespace gifw {

using vals::get;

namespace {

ATOM g_atom = 0;

void pressed(DBHandle c) {
  uit()._ui_help_event(c, 4);
  input(c);
}

LRESULT wnd_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  const DBHandle c = comp::from_window(w);
  if (!vals::alive(c)) return _uint_vwin_default_proc(w, message, wparam, lparam);
  switch (message) {
    case WM_PAINT: return _uint_vwin_paint_by_print(w);
    case WM_PRINTCLIENT: vals::print_client(c, w, wparam, lparam, draw_framed); return 0;
    case WM_SETCURSOR: ctnr::show_cursor(c); return 1;
    case WM_ERASEBKGND: return 1;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_SYSCHAR: input(c); break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: pressed(c); return 0;
    case WM_MOUSEMOVE: uit()._ui_help_event(c, 3); return 0;
    case UINT_VWIN_ENTER: uit()._ui_help_event(c, 1); return 0;
    case UINT_VWIN_LEAVE: uit()._ui_help_event(c, 2); return 0;
    default: break;
  }
  return _uint_vwin_default_proc(w, message, wparam, lparam);
}

int window_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  const ATOM atom = comp::register_class(&g_atom, u"GifWindow", wnd_proc, COLOR_BTNFACE, "_uint_gifwin_register",
                                         "%s - failed to register GifWindow class");
  const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (get(c, UI_sensitive_Attr) == 0 ? WS_DISABLED : 0);
  if (comp::create_child(c, atom, style, nullptr) == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create GifWindow window: %s", "_uint_gifwin_create",
                  name != nullptr ? name : "");
    return -1;
  }
  return 0;
}

int window_modified(DBHandle c, int id) {
  HWND w = comp::window_of(c);
  if (w == nullptr) return 0;
  switch (id) {
    case UI_visible_Attr: _uint_vwin_show_window(w, get(c, UI_visible_Attr) != 0 ? SW_SHOW : SW_HIDE); break;
    case UI_sensitive_Attr: _uint_vwin_enable_window(w, get(c, UI_sensitive_Attr) != 0 ? TRUE : FALSE); break;
    case UI_foreground_color_Attr:
    case UI_background_color_Attr:
    case UI_gif_image_Attr: _uint_vwin_invalidate_rect(w, nullptr, TRUE); break;
    case UI_cursor_Attr:
      if (_uint_vwin_get_hot() == w || _uint_vwin_get_capture() == w) ctnr::show_cursor(c);
      break;
    default: break;
  }
  return 0;
}

const vals::ops kWindows = {window_create, window_modified, _uint_destroy_main_vwin, _uint_set_main_window_geometry};

// ---- Windowless views -----------------------------------------------------------------------

void view_paint(ui_view_t* v, ui_gc_t* target) {
  const DBHandle c = comp::owner_of(v);
  if (vals::alive(c)) vals::paint_buffered(c, nullptr, target, draw_framed);
}
void view_help(ui_view_t* v, int event) { uit()._ui_help_event(comp::owner_of(v), event); }
void view_enter(ui_view_t* v, ui_winobj_event_t*) { view_help(v, 1); }
void view_move(ui_view_t* v, ui_winobj_event_t*) { view_help(v, 3); }
void view_exit(ui_view_t* v, ui_winobj_event_t*) { view_help(v, 2); }
void view_down(ui_view_t* v, ui_winobj_event_t*) { pressed(comp::owner_of(v)); }

int view_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  ui_view_methods m{};
  m.Paint = view_paint;
  m.Enter = view_enter;
  m.Move = view_move;
  m.Exit = view_exit;
  m.LeftDown = view_down;
  m.MiddleDown = view_down;
  m.RightDown = view_down;
  return ctnr::create_main_view(c, &m, "%s - failed to create GifWindow window: %s", "_ui_gifwin_view_create",
                                name);
}

int view_modified(DBHandle c, int id) {
  ui_view_t* v = comp::main_view(c);
  if (v == nullptr) return 0;
  switch (id) {
    case UI_visible_Attr: _ui_view_show(v, get(c, UI_visible_Attr) != 0 ? 0 : 1); break;
    case UI_sensitive_Attr:
    case UI_cursor_Attr: comp::update_view_cursor(c, v); break;
    case UI_foreground_color_Attr:
    case UI_background_color_Attr:
    case UI_gif_image_Attr: _ui_view_invalidate(v, nullptr); break;
    default: break;
  }
  return 0;
}

const vals::ops kViews = {view_create, view_modified, _ui_destroy_main_views, _ui_set_main_view_geometry};

}  // namespace

const vals::ops* platform() { return vals::pick(&kWindows, &kViews); }

}  // namespace gifw
