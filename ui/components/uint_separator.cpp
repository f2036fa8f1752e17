// The Separator's Windows part: its window class and child window (real or
// virtual) and its window procedure.
#include "comp_common.h"
#include "plat/gdi.h"
#include "plat/nonclient.h"
#include "separator_internal.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/graphics.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"
#include "uiresources/genclass_methods.h"
#include "uicomponents/view_rows.h"

using comp::get;

namespace {

ATOM g_separator_atom = 0;

// The parent's background, then the line, through a buffer over the
// target (w: the window, or null for a view); false when no buffer opened.
bool paint_buffered(DBHandle c, HWND w, ui_gc_t* target) {
  ui_gc_t gc{};
  if (_ui_gr_open_buffered_gc(w, target, &gc) != 0) return false;
  ui_rect_t b{};
  _ui_gr_get_bounds(&gc, &b);
  const int rect[4] = {b.x, b.y, b.width, b.height};
  // A virtual child's context is its host's: its rectangle and place there.
  const int origin[2] = {b.x, b.y};
  _ui_krn_parent_draw_background(c, rect, nullptr, origin, &gc);
  separator_draw(c, &gc, rect);
  _ui_gr_close_gc(&gc);
  return true;
}

LRESULT uint_separator_wnd_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  const DBHandle c = comp::from_window(w);
  if (c == 0 || db_key_is_valid(c) == 0) return _uint_vwin_default_proc(w, message, wparam, lparam);
  switch (message) {
    case WM_PAINT: return comp::paint_through_print_client(w);
    case WM_ERASEBKGND: return comp::erase_background(c, w, wparam);
    case WM_SETCURSOR: SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(_ui_krn_get_cursor(c)))); return 1;
    case WM_PRINTCLIENT: {
      if ((lparam & PRF_CHECKVISIBLE) != 0 && _uint_vwin_is_visible(w) == FALSE) return 0;
      ui_gc_t target{};
      if (_ui_gr_open_dc_gc(w, reinterpret_cast<HDC>(wparam), &target) != 0) return 0;
      paint_buffered(c, w, &target);
      _ui_gr_close_gc(&target);
      _ui_krn_child_notify(c, nullptr);
      return 0;
    }
    default: break;
  }
  return _uint_vwin_default_proc(w, message, wparam, lparam);
}

int uint_separator_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  const ATOM atom = comp::register_class(
      &g_separator_atom, u"Separator", uint_separator_wnd_proc, 15, "_uint_separator_register",
      "%s - failed to register Separator class_uint_separator_register");
  if (comp::create_child(c, atom, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, nullptr) == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create separator: %s", "_uint_separator_create",
                  name != nullptr ? name : "");
    return -1;
  }
  return 0;
}

int uint_separator_modify(DBHandle c, int id) {
  HWND w = comp::window_of(c);
  if (w == nullptr) return 0;
  switch (id) {
    case UI_visible_Attr:
      _uint_vwin_show_window(w, get(c, UI_visible_Attr) != 0 ? SW_SHOW : SW_HIDE);
      _ui_krn_child_notify(c, nullptr);
      break;
    case UI_style_aware_Attr:
    case UI_foreground_color_Attr:
    case UI_background_color_Attr:
    case UI_comp_style_Attr:
      _uint_vwin_invalidate_rect(w, nullptr, FALSE);
      _ui_krn_child_notify(c, nullptr);
      break;
    case UI_cursor_Attr:
      if (_uint_vwin_get_hot() == w) SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(_ui_krn_get_cursor(c))));
      break;
    default: break;
  }
  return 0;
}

const separator_ops kSeparatorWin32 = {uint_separator_create, uint_separator_modify,
                                       _uint_destroy_main_vwin, _uint_set_main_window_geometry};

// ---- Windowless views --------------------------------------------------------

void uint_separator_view_draw(ui_view_t* v, ui_gc_t* target) {
  const DBHandle c = comp::owner_of(v);
  if (!paint_buffered(c, nullptr, target)) return;
  _ui_krn_child_notify(c, nullptr);
}

int uint_separator_view_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  ui_view_methods m{};
  m.Paint = uint_separator_view_draw;
  ui_view_t* v = comp::create_main_view(c, &m);
  if (v == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create separator: %s", "_uint_separator_view_create",
                  name != nullptr ? name : "");
    return -1;
  }
  _ui_view_set_cursor(v, comp::text(c, UI_cursor_Attr));
  return 0;
}

int uint_separator_view_modify(DBHandle c, int id) {
  ui_view_t* v = comp::main_view(c);
  if (v == nullptr) return 0;
  switch (id) {
    case UI_visible_Attr: _ui_view_show(v, get(c, UI_visible_Attr) != 0 ? 0 : 1); break;
    case UI_style_aware_Attr:
    case UI_foreground_color_Attr:
    case UI_background_color_Attr:
    case UI_comp_style_Attr:
      _ui_view_invalidate(v, nullptr);
      _ui_krn_child_notify(c, nullptr);
      break;
    case UI_cursor_Attr: _ui_view_set_cursor(v, comp::text(c, UI_cursor_Attr)); break;
    default: break;
  }
  return 0;
}

const separator_ops kSeparatorViews = {uint_separator_view_create, uint_separator_view_modify,
                                       _ui_destroy_main_views, _ui_set_main_view_geometry};

}  // namespace

const separator_ops* separator_platform() {
  if (_ui_display_type() != 2) return nullptr;
  return comp::windowless() ? &kSeparatorViews : &kSeparatorWin32;
}
