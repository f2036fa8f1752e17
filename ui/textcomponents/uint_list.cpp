// The List's windows: its window class "List", the child window that
// shows it, placed where the kernel puts the List and painted on demand;
// in the windowless mode its view instead.
#include "list_internal.h"
#include "plat/gdi.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/view_rows.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiplatform/graphics.h"
#include "uiplatform/keys.h"
#include "uiplatform/redraw.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"

namespace lst {

namespace {

ATOM g_atom = 0;

HWND window_of(DBHandle c) {
  const auto* parts = static_cast<HWND const*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  return parts != nullptr ? parts[0] : nullptr;
}

DBHandle list_of(HWND w) {
  return static_cast<DBHandle>(_uint_vwin_get_window_long(w, GWLP_USERDATA));
}

HWND nursery_window(DBHandle c) {
  DBHandle nursery = DB_HANDLE_ERROR;
  if (_ui_krn_get_nursery(_ui_krn_get_parent(c), c, &nursery) == 0 && nursery != DB_HANDLE_ERROR &&
      nursery != 0) {
    const auto* p = static_cast<HWND const*>(_ui_attr_retrieve_ptr(nursery, UI_class_parts_Attr));
    if (p != nullptr && p[2] != nullptr) return p[2];
  }
  return _uint_get_app_window();
}

LRESULT list_wnd_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  const DBHandle c = list_of(w);
  if (c == 0 || db_key_is_valid(c) == 0) return _uint_vwin_default_proc(w, message, wparam, lparam);
  switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return _uint_vwin_paint_by_print(w);
    case WM_LBUTTONDOWN: {
      const int modifiers = ((wparam & MK_SHIFT) != 0 ? static_cast<int>(UI_KEY_SHIFT) : 0) |
                            ((wparam & MK_CONTROL) != 0 ? static_cast<int>(UI_KEY_CTRL) : 0);
      _uint_vwin_set_capture(w);
      list_press(c, GetMessageTime(), modifiers, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      return 0;
    }
    case WM_MOUSEMOVE:
      list_motion(c, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      return 0;
    case UINT_VWIN_ENTER:
      list_enter(c, nullptr);
      break;
    case UINT_VWIN_LEAVE:
      list_leave(c);
      break;
    case WM_LBUTTONUP:
      if (_uint_vwin_get_capture() == w) _uint_vwin_release_capture();
      list_release(c);
      return 0;
    case WM_CAPTURECHANGED:
      if (lparam != 0) list_grab_lost(c);  // another window took the pointer
      return 0;
    case WM_SETFOCUS:
      CreateCaret(w, nullptr, 0, 0);
      list_focus_change(c, true);
      return 0;
    case WM_KILLFOCUS:
      DestroyCaret();
      if (_uint_vwin_get_capture() == w) list_grab_lost(c);
      if (db_key_is_valid(c) != 0) list_focus_change(c, false);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      MSG m{};
      _uint_vwin_init_msg(&m, w, message, wparam, lparam);
      const int key = static_cast<int>(_ui_key_from_msg(&m));
      if (list_key_event(c, GetMessageTime(), key) == 0 && db_key_is_valid(c) != 0) _ui_key_translate(c, &m);
      return 0;
    }
    case WM_SYSCHAR: {
      // Alt with a character is a mnemonic: not the List's to beep at.
      MSG m{};
      _uint_vwin_init_msg(&m, w, message, wparam, lparam);
      const auto key = static_cast<int>(_ui_key_from_msg(&m));
      const int modifiers = key & static_cast<int>(UI_KEY_SHIFT | UI_KEY_CTRL | UI_KEY_ALT);
      if (modifiers == static_cast<int>(UI_KEY_ALT) && ((key & 0xFFFF) >= 33 || ((key >> 16) & 0xFF) > 0x20))
        return 0;
      break;
    }
    case WM_CANCELMODE:
      if (_uint_vwin_get_capture() != w) break;
      _uint_vwin_release_capture();
      list_grab_lost(c);
      return 0;
    case WM_PRINTCLIENT: {
      if ((lparam & PRF_CHECKVISIBLE) != 0 && _uint_vwin_is_visible(w) == FALSE) return 0;
      ui_gc_t target{};
      if (_ui_gr_open_dc_gc(w, reinterpret_cast<HDC>(wparam), &target) != 0) return 0;
      ui_gc_t gc{};
      if (_ui_gr_open_buffered_gc(w, &target, &gc) == 0) {
        ui_rect_t b{};
        _ui_gr_get_bounds(&gc, &b);
        const int rect[4] = {b.x, b.y, b.width, b.height};
        list_paint(c, rect, &gc, _uint_vwin_has_focus(w) != FALSE);
        _ui_gr_close_gc(&gc);
      }
      _ui_gr_close_gc(&target);
      return 0;
    }
    default: break;
  }
  return _uint_vwin_default_proc(w, message, wparam, lparam);
}

ATOM register_class() {
  if (g_atom != 0) return g_atom;
  WNDCLASSW wc{};
  // Drawn in the device context of the window it lives in.
  wc.style = CS_PARENTDC;
  wc.lpfnWndProc = list_wnd_proc;
  wc.hInstance = _uint_get_instance();
  wc.lpszClassName = u"List";
  g_atom = _uint_register_class(&wc);
  if (g_atom == 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to register List class", "_uint_list_register");
    return 0;
  }
  _uint_register_wnd_proc(list_wnd_proc, g_atom);
  return g_atom;
}

}  // namespace

bool list_has_windows() { return _ui_display_type() == 2 && !comp::windowless(); }

int list_realize(DBHandle c) {
  if (comp::windowless()) return comp::main_view(c) != nullptr ? 0 : list_view_create(c);
  // Until then the List may share the empty parts record of components
  // without windows.
  if (window_of(c) != nullptr || !list_has_windows()) return 0;
  const ATOM atom = register_class();
  HWND w = atom != 0 ? _uint_vwin_create_window(
                           MAKEINTATOM(atom), nullptr, WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                           nursery_window(c), nullptr, _uint_get_instance(), nullptr)
                     : nullptr;
  if (w == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "_uint_list_create - failed to create List window: %s", path(c));
    return -1;
  }
  _uint_vwin_set_window_long(w, GWLP_USERDATA, static_cast<LONG_PTR>(c));
  // The outer window, the window that takes the focus, the nursery of
  // cell children: one window holds all three.
  auto* parts = static_cast<HWND*>(getmem(3 * sizeof(HWND)));
  parts[0] = parts[1] = parts[2] = w;
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(parts));
  return 0;
}

int list_place(DBHandle c) {
  list_reposition_cell_children(c);
  if (comp::windowless()) {
    if (comp::main_view(c) == nullptr) return 0;
    if (get(c, UI_visible_Attr) == 0) return _ui_hide_main_view(c);
    return _ui_set_main_view_geometry(c, get(c, UI_x_Attr), get(c, UI_y_Attr),
                                      get(c, UI_width_Attr), get(c, UI_height_Attr));
  }
  HWND w = window_of(c);
  if (w == nullptr) return 0;
  const bool visible = get(c, UI_visible_Attr) != 0;
  const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
  if (_uint_vwin_set_window_pos(w, nullptr, get(c, UI_x_Attr), get(c, UI_y_Attr),
                                get(c, UI_width_Attr), get(c, UI_height_Attr), flags) == FALSE)
    return -1;
  _uint_vwin_invalidate_rect(w, nullptr, FALSE);
  return 0;
}

void list_repaint(DBHandle c) {
  list_reposition_cell_children(c);
  if (comp::windowless()) {
    if (ui_view_t* v = comp::main_view(c); v != nullptr) _ui_view_invalidate(v, nullptr);
    return;
  }
  HWND w = window_of(c);
  if (w == nullptr) return;
  // Older systems paint at once; from 6.2 on the paint waits for the next
  // WM_PAINT.
  if (_uint_get_os_version() < 6.2) {
    if (HDC dc = _uint_vwin_get_dc(w); dc != nullptr) {
      _uint_vwin_call_proc(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
      _uint_vwin_release_dc(w, dc);
      return;
    }
  }
  _uint_vwin_invalidate_rect(w, nullptr, FALSE);
}

void list_invert_column_line(DBHandle c, int x) {
  const ui_rect_t line{x, 0, 2, get(c, UI_height_Attr)};
  ui_gc_t gc{};
  if (comp::windowless()) {
    auto* view = reinterpret_cast<HWND>(comp::main_view(c));
    if (view != nullptr && _ui_gc_for_window(view, 0, &gc) == 0) _ui_gr_invert_rect(&gc, &line);
    return;
  }
  // A virtual window draws in the context of the window it lives in.
  HWND w = window_of(c);
  if (w == nullptr) return;
  HDC dc = _uint_vwin_get_dc(w);
  if (dc == nullptr) return;
  if (_ui_gr_open_dc_gc(w, dc, &gc) == 0) {
    _ui_gr_invert_rect(&gc, &line);
    _ui_gr_close_gc(&gc);
  }
  _uint_vwin_release_dc(w, dc);
}

int list_unrealize(DBHandle c) {
  if (comp::windowless()) return _ui_destroy_main_views(c);
  HWND w = window_of(c);
  if (w == nullptr) return 0;
  _uint_vwin_destroy_window(w);
  freemem(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

}  // namespace lst
