// The ProgressBar's native part: one child window (real or virtual) of
// class "ProgressBar", or one windowless view, painting the bar through a
// buffer and feeding hover help.
#include "plat/gdi.h"
#include "plat/nonclient.h"
#include "plat/window.h"
#include "progressbar_internal.h"
#include "uicomponents/comp_window.h"
#include "uicomponents/view_rows.h"
#include "uikernel/attr_ids.h"
#include "uikernel/geometry.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"

namespace pbar {

using vals::get;

namespace {

ATOM g_atom = 0;

// Each case that handles a message returns by itself; a break leads to the default procedure after
// the switch. The three pointer messages differ just in the code they hand to the help event: 1 on
// entering, 3 on moving, 2 on leaving.
LRESULT wnd_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  const DBHandle c = comp::from_window(w);
  // Messages can reach the window while no live component is tied to it, during creation or
  // teardown. They take the default path here, so the cases below can use c without testing it.
  if (!vals::alive(c)) return _uint_vwin_default_proc(w, message, wparam, lparam);
  switch (message) {
    case WM_PAINT: return _uint_vwin_paint_by_print(w);
    case WM_PRINTCLIENT: vals::print_client(c, w, wparam, lparam, draw_full); return 0;
    case WM_SETCURSOR:
      ctnr::show_cursor(c);
      return 1;
    // Claiming the background as erased keeps it from being filled before the buffered paint,
    // which would show as flicker.
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEMOVE: uit()._ui_help_event(c, 3); return 0;
    case UINT_VWIN_ENTER: uit()._ui_help_event(c, 1); return 0;
    case UINT_VWIN_LEAVE: uit()._ui_help_event(c, 2); return 0;
    default: break;
  }
  return _uint_vwin_default_proc(w, message, wparam, lparam);
}

int window_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  const ATOM atom =
      comp::register_class(&g_atom, u"ProgressBar", wnd_proc, COLOR_WINDOW, "_uint_progressbar_register",
                           "%s - failed to register ProgressBar class");
  // The style has no WS_VISIBLE, so the window starts hidden; window_modified shows it when the
  // visible attribute is set.
  if (comp::create_child(c, atom, WS_CHILD | WS_CLIPSIBLINGS, nullptr) == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create ProgressBar control: %s",
                  "_uint_progressbar_create", name != nullptr ? name : "");
    return -1;
  }
  return 0;
}

// A case that ends in break changed what the parent shows and goes on to the child notification. A
// case that returns 0 skips it, as do attributes the bar does not know and calls made before the
// window exists.
int window_modified(DBHandle c, int id) {
  HWND w = comp::window_of(c);
  if (w == nullptr) return 0;
  switch (id) {
    case UI_visible_Attr:
      _uint_vwin_show_window(w, get(c, UI_visible_Attr) != 0 ? SW_SHOW : SW_HIDE);
      break;
    case UI_style_aware_Attr:
    case UI_min_integer_Attr:
    case UI_max_integer_Attr:
    case UI_foreground_color_Attr:
    case UI_background_color_Attr:
    case UI_comp_style_Attr: _uint_vwin_invalidate_rect(w, nullptr, FALSE); break;
    case UI_cursor_Attr:
      // The new cursor is shown at once if the pointer is already over the bar; otherwise the next
      // WM_SETCURSOR picks it up.
      if (_uint_vwin_get_hot() == w)
        ctnr::show_cursor(c);
      return 0;
    default: return 0;
  }
  _ui_krn_child_notify(c, nullptr);
  return 0;
}

const vals::ops kWindows = {window_create, window_modified, _uint_destroy_main_vwin,
                            _uint_set_main_window_geometry};

// ---- Windowless views -----------------------------------------------------------------------

void view_paint(ui_view_t* v, ui_gc_t* target) {
  const DBHandle c = comp::owner_of(v);
  // There is no window to name here, hence the null; draw_full is the same routine the window mode
  // prints with, so both modes give one picture.
  if (vals::alive(c)) vals::paint_buffered(c, nullptr, target, draw_full);
}
void view_enter(ui_view_t* v, ui_winobj_event_t*) { uit()._ui_help_event(comp::owner_of(v), 1); }

int view_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  ui_view_methods m{};
  m.Paint = view_paint;
  m.Enter = view_enter;
  m.Move = _ui_view_enter_help;
  m.Exit = _ui_view_leave_help;
  return ctnr::create_main_view(c, &m, "%s - failed to create ProgressBar control: %s",
                                "_ui_progressbar_view_create", name);
}

int view_modified(DBHandle c, int id) {
  ui_view_t* v = comp::main_view(c);
  if (v == nullptr) return 0;
  switch (id) {
    // The flag of _ui_view_show means hidden, the reverse of the attribute: visible 1 passes 0,
    // visible 0 passes 1.
    case UI_visible_Attr: _ui_view_show(v, get(c, UI_visible_Attr) != 0 ? 0 : 1); break;
    case UI_style_aware_Attr:
    case UI_min_integer_Attr:
    case UI_max_integer_Attr:
    case UI_foreground_color_Attr:
    case UI_background_color_Attr:
    case UI_comp_style_Attr: _ui_view_invalidate(v, nullptr); break;
    case UI_cursor_Attr: comp::update_view_cursor(c, v); return 0;
    default: return 0;
  }
  _ui_krn_child_notify(c, nullptr);
  return 0;
}

const vals::ops kViews = {view_create, view_modified, _ui_destroy_main_views,
                          _ui_set_main_view_geometry};

}  // namespace

const vals::ops* platform() { return vals::pick(&kWindows, &kViews); }

}  // namespace pbar
