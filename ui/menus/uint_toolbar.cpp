// The ToolBar's native part: its window and drag button (or views in the
// windowless mode), their painting and the drag of the whole toolbar from
// the drag button.
#include <algorithm>

#include "plat/gdi.h"
#include "plat/nonclient.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "rtlcore/memmgr.h"
#include "flyout_internal.h"
#include "toolbar_internal.h"
#include "uicomponents/comp_window.h"
#include "uicomponents/view_rows.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uikernel/menus.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/graphics.h"
#include "uiplatform/help.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"

namespace tbar {

namespace {

ATOM g_atom = 0;

int button_part(DBHandle tb) { return part(vertical(tb) ? "ToolBarVertButton" : "ToolBarHorzButton"); }
int toolbar_part(DBHandle tb) {
  const int id = get(tb, UI_style_part_id_Attr, -1);
  return id != -1 ? id : part(vertical(tb) ? "ToolBarVert" : "ToolBarHorz");
}

void part_size(DBHandle tb, int p, int* size) {
  size[0] = size[1] = 0;
  if (_ui_style_get_part_size(get(tb, UI_style_id_Attr, -1), p, size) != 0) size[0] = size[1] = 0;
}

const char* size_cursor(DBHandle tb) {
  return vertical(tb) ? "UI vert size cursor image" : "UI horz size cursor image";
}

bool windowless() { return comp::windowless(); }

// A FlyOutButton's popup copy lives in the button's popup, not in the
// button's window.
void* copy_host(DBHandle tb) {
  const DBHandle owner = _ui_krn_get_db_parent(tb);
  if (!is_flyout(owner) || fly::popup_copy(owner) != tb) return nullptr;
  return fly::popup_host(owner);
}

void** parts_of(DBHandle tb) { return static_cast<void**>(_ui_attr_retrieve_ptr(tb, UI_class_parts_Attr)); }

bool separate_button(DBHandle tb) {
  void** p = parts_of(tb);
  return p != nullptr && p[1] != p[0];
}

// The drag button's rectangle in the toolbar, none without one.
bool button_rect(DBHandle tb, int width, int height, int* r) {
  if (!separate_button(tb)) return false;
  int m[4];
  margins(tb, m);
  int size[2];
  part_size(tb, button_part(tb), size);
  r[0] = m[0];
  r[1] = m[1];
  r[2] = vertical(tb) ? width - m[0] - m[2] : size[0];
  r[3] = vertical(tb) ? size[1] : height - m[1] - m[3];
  return true;
}

int draw_button(DBHandle tb, const int* rect, void* gc, bool with_background) {
  const int style = get(tb, UI_style_id_Attr, -1), p = button_part(tb);
  if (with_background && _ui_style_part_flag(style, p, 0) == 0) {
    int m[4];
    margins(tb, m);
    const int origin[2] = {rect[0] - m[0], rect[1] - m[1]};
    draw_background(tb, tb, rect, nullptr, origin, gc);
  }
  return _ui_style_draw_part(gc, style, p, 0, rect, rect, nullptr);
}

// The toolbar's background through a buffer over the target.
void paint_background(DBHandle tb, HWND w, ui_gc_t* target) {
  ui_gc_t gc{};
  if (_ui_gr_open_buffered_gc(w, target, &gc) != 0) return;
  ui_rect_t b{};
  _ui_gr_get_bounds(&gc, &b);
  const int rect[4] = {b.x, b.y, b.width, b.height};
  draw_background(tb, tb, rect, nullptr, nullptr, &gc);
  _ui_gr_close_gc(&gc);
  _ui_krn_child_notify(tb, nullptr);
}

void paint_button(DBHandle tb, HWND w, ui_gc_t* target) {
  ui_gc_t gc{};
  if (_ui_gr_open_buffered_gc(w, target, &gc) != 0) return;
  ui_rect_t b{};
  _ui_gr_get_bounds(&gc, &b);
  const int rect[4] = {b.x, b.y, b.width, b.height};
  draw_button(tb, rect, &gc, true);
  _ui_gr_close_gc(&gc);
  _ui_krn_child_notify(tb, nullptr);
}

LRESULT erase(DBHandle tb, HWND w, WPARAM dc) {
  const int color = get(tb, UI_background_color_Attr, kNoColor);
  if (color == -1 || color == kNoColor) return 1;
  ui_gc_t gc{};
  if (_ui_gr_open_dc_gc(w, reinterpret_cast<HDC>(dc), &gc) == 0) {
    ui_rect_t b{};
    _ui_gr_get_bounds(&gc, &b);
    _ui_gr_set_foreground(&gc, color);
    _ui_gr_fill_rectangle(&gc, 0, b.x, b.y, b.width, b.height);
    _ui_gr_close_gc(&gc);
  }
  return 1;
}

LRESULT print_client(DBHandle tb, HWND w, WPARAM wparam, LPARAM lparam, bool button) {
  if ((lparam & PRF_CHECKVISIBLE) != 0 && _uint_vwin_is_visible(w) == FALSE) return 0;
  ui_gc_t target{};
  if (_ui_gr_open_dc_gc(w, reinterpret_cast<HDC>(wparam), &target) != 0) return 0;
  if (button) {
    paint_button(tb, w, &target);
  } else {
    paint_background(tb, w, &target);
  }
  _ui_gr_close_gc(&target);
  return 0;
}

// A virtual child paints through its host; a real window through its own
// paint.
LRESULT paint(HWND w) {
  PAINTSTRUCT ps{};
  if (IsWindow(w) != FALSE) {
    ui_gc_t gc{};
    _ui_gr_begin_paint(w, &ps, &gc);
    SendMessageW(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(ps.hdc), PRF_CLIENT);
    _ui_gr_end_paint(w, &ps, &gc);
    return 0;
  }
  HDC dc = _uint_vwin_begin_paint(w, &ps);
  _uint_vwin_call_proc(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  _uint_vwin_end_paint(w, &ps);
  return 0;
}

LRESULT toolbar_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT handled = 0;
  if (_uint_vwin_parent_proc(w, message, wparam, lparam, &handled) != 0) return handled;
  // The toolbar's own window is a real one.
  const auto tb = static_cast<DBHandle>(GetWindowLongPtrW(w, GWLP_USERDATA));
  if (!live(tb)) return DefWindowProcW(w, message, wparam, lparam);
  switch (message) {
    case WM_SETCURSOR:
      SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(_ui_krn_get_cursor(tb))));
      return 1;
    case WM_PAINT: return paint(w);
    case WM_ERASEBKGND: return erase(tb, w, wparam);
    case WM_PRINTCLIENT: return print_client(tb, w, wparam, lparam, false);
    default: return DefWindowProcW(w, message, wparam, lparam);
  }
}

POINT to_toolbar(HWND button, LPARAM lparam) {
  POINT p{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  const DBHandle tb = comp::from_window(button);
  _uint_vwin_client_to_screen(button, &p);
  ScreenToClient(comp::window_of(tb), &p);
  return p;
}

LRESULT button_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  const DBHandle tb = comp::from_window(w);
  if (!live(tb)) return _uint_vwin_default_proc(w, message, wparam, lparam);
  switch (message) {
    case WM_MOUSEMOVE:
      if ((wparam & MK_LBUTTON) != 0 && _uint_vwin_get_capture() == w) {
        const POINT p = to_toolbar(w, lparam);
        if (_ui_dnd_check_start(tb, p.x, p.y) == 0) return 0;
      }
      _ui_help_event(tb, 3);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      _ui_help_event(tb, 4);
      _uint_vwin_set_capture(w);
      _ui_dnd_arm(tb, nullptr);
      return 0;
    case WM_LBUTTONUP:
      if (_uint_vwin_get_capture() == w) {
        _uint_vwin_release_capture();
        _ui_help_event(tb, 4);
      }
      return 0;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: _ui_help_event(tb, 4); return 0;
    case WM_PAINT: return paint(w);
    case WM_ERASEBKGND: return erase(tb, w, wparam);
    case WM_SETCURSOR: SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(size_cursor(tb)))); return 1;
    case WM_PRINTCLIENT: return print_client(tb, w, wparam, lparam, true);
    case UINT_POINTER_ENTER: _ui_help_event(tb, 1); return 0;
    case UINT_POINTER_LEAVE: _ui_help_event(tb, 2); return 0;
    default: return _uint_vwin_default_proc(w, message, wparam, lparam);
  }
}

ATOM register_class() {
  if (g_atom != 0) return g_atom;
  g_atom = comp::register_class(&g_atom, u"ToolBar", toolbar_proc, 15, "_uint_toolbar_register",
                                "%s - failed to register ToolBar class");
  if (g_atom != 0) {
    _uint_register_wnd_proc(button_proc);
  }
  return g_atom;
}

int win_create(DBHandle tb) {
  const ATOM atom = register_class();
  HWND w = atom != 0 ? CreateWindowExW(0, MAKEINTATOM(atom), nullptr,
                                       WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0,
                                       copy_host(tb) != nullptr ? static_cast<HWND>(copy_host(tb))
                                                                : comp::nursery_window(tb),
                                       nullptr, _uint_get_instance(), nullptr)
                     : nullptr;
  if (w == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create ToolBar window: %s", "_uint_toolbar_create",
                  db_key_name(tb));
    return -1;
  }
  SetWindowLongPtrW(w, GWLP_USERDATA, static_cast<LONG_PTR>(tb));
  HWND button = w;
  if (get(tb, UI_valid_drag_site_Attr) != 0) {
    button = _uint_vwin_create_window(MAKEINTATOM(atom), nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, w,
                                      nullptr, _uint_get_instance(), nullptr);
    if (button == nullptr) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create toolbar button: %s", "_uint_toolbar_create",
                    db_key_name(tb));
      DestroyWindow(w);
      return -1;
    }
    _uint_vwin_set_window_long(button, GWLP_USERDATA, static_cast<LONG_PTR>(tb));
    _uint_vwin_set_window_long(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(button_proc));
  }
  auto* parts = static_cast<HWND*>(getmem(3 * sizeof(HWND)));
  parts[0] = parts[2] = w;
  parts[1] = button;
  _ui_attr_modify_value(tb, UI_class_parts_Attr, static_cast<void*>(parts));
  return 0;
}

int win_modify(DBHandle tb, int attribute) {
  auto** parts = reinterpret_cast<HWND*>(parts_of(tb));
  if (parts == nullptr) return 0;
  HWND w = parts[0];
  switch (attribute) {
    case UI_visible_Attr:
      ShowWindow(w, get(tb, UI_visible_Attr, 1) != 0 ? SW_SHOW : SW_HIDE);
      _ui_krn_child_notify(tb, nullptr);
      break;
    case UI_foreground_color_Attr:
    case UI_background_color_Attr:
    case UI_comp_style_Attr:
    case UI_style_aware_Attr:
      InvalidateRect(w, nullptr, TRUE);
      if (parts[1] != w) _uint_vwin_invalidate_rect(parts[1], nullptr, TRUE);
      _ui_krn_child_notify(tb, nullptr);
      break;
    case UI_cursor_Attr:
      if (_uint_is_hover_window(w) != 0)
        SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(_ui_krn_get_cursor(tb))));
      break;
    default: break;
  }
  return 0;
}

int win_destroy(DBHandle tb) {
  auto** parts = reinterpret_cast<HWND*>(parts_of(tb));
  if (parts == nullptr) return 0;
  if (parts[1] != parts[0]) _uint_vwin_destroy_window(parts[1]);
  DestroyWindow(parts[0]);
  freemem(parts);
  _ui_attr_modify_value(tb, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

int win_geometry(DBHandle tb, const int* r, const int* button) {
  auto** parts = reinterpret_cast<HWND*>(parts_of(tb));
  if (parts == nullptr) return -1;
  const bool visible = get(tb, UI_visible_Attr, 1) != 0;
  UINT flags = SWP_NOACTIVATE | SWP_NOZORDER | (visible ? SWP_SHOWWINDOW : 0);
  if (visible && get(tb, kDrawShadow) != 0) InvalidateRect(parts[0], nullptr, FALSE);
  _uint_set_window_pos(parts[0], nullptr, r[0], r[1], r[2], r[3], flags);
  if (button != nullptr) {
    flags = SWP_NOACTIVATE | SWP_NOZORDER | (button[2] > 0 && button[3] > 0 ? SWP_SHOWWINDOW : 0);
    _uint_vwin_set_window_pos(parts[1], nullptr, button[0], button[1], button[2], button[3], flags);
  }
  if (visible) _ui_krn_child_notify(tb, nullptr);
  return 0;
}

// ---- Views -----------------------------------------------------------------------------------

void view_paint(ui_view_t* v, ui_gc_t* target) { paint_background(comp::owner_of(v), nullptr, target); }
void button_paint(ui_view_t* v, ui_gc_t* target) { paint_button(comp::owner_of(v), nullptr, target); }
void button_enter(ui_view_t* v, ui_winobj_event_t*) { _ui_help_event(comp::owner_of(v), 1); }
void button_move(ui_view_t* v, ui_winobj_event_t*) { _ui_help_event(comp::owner_of(v), 3); }
void button_exit(ui_view_t* v, ui_winobj_event_t*) { _ui_help_event(comp::owner_of(v), 2); }
void button_click(ui_view_t* v, ui_winobj_event_t*) { _ui_help_event(comp::owner_of(v), 4); }
void button_down(ui_view_t* v, ui_winobj_event_t*) {
  const DBHandle tb = comp::owner_of(v);
  _ui_help_event(tb, 4);
  _ui_view_set_grab(v, 1);
  _ui_dnd_arm(tb, nullptr);
}
void button_drag(ui_view_t* v, ui_winobj_event_t* e) {
  if (_ui_view_get_grab() != v) return;
  const DBHandle tb = comp::owner_of(v);
  int x = e->x, y = e->y;
  _ui_view_translate(comp::main_view(tb), v, &x, &y);
  if (_ui_dnd_check_start(tb, x, y) != 0) _ui_help_event(tb, 3);
}
void button_up(ui_view_t* v, ui_winobj_event_t*) {
  if (_ui_view_get_grab() != v) return;
  _ui_view_set_grab(v, 0);
  _ui_help_event(comp::owner_of(v), 4);
}

int view_create(DBHandle tb) {
  ui_view_methods m{};
  m.Paint = view_paint;
  ui_view_t* v = nullptr;
  if (auto* host = static_cast<ui_view_t*>(copy_host(tb)); host != nullptr) {
    v = _ui_view_create(sizeof(ui_view_t), &m);
    if (v != nullptr) {
      v->base.component = tb;
      _ui_view_insert(host, v, 0, nullptr);
      auto** parts = static_cast<ui_view_t**>(getmem(3 * sizeof(ui_view_t*)));
      parts[0] = parts[1] = parts[2] = v;
      _ui_attr_modify_value(tb, UI_class_parts_Attr, static_cast<void*>(parts));
    }
  } else {
    v = comp::create_main_view(tb, &m);
  }
  if (v == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create ToolBar window: %s", "_ui_toolbar_view_create",
                  db_key_name(tb));
    return -1;
  }
  _ui_view_set_cursor(v, text(tb, UI_cursor_Attr));
  if (get(tb, UI_valid_drag_site_Attr) != 0) {
    ui_view_methods b{};
    b.Paint = button_paint;
    b.Enter = button_enter;
    b.Move = button_move;
    b.Exit = button_exit;
    b.LeftDown = button_down;
    b.LeftDrag = button_drag;
    b.LeftUp = button_up;
    b.MiddleDown = button_click;
    b.RightDown = button_click;
    ui_view_t* button = _ui_view_create(sizeof(ui_view_t), &b);
    if (button != nullptr) {
      button->base.component = tb;
      _ui_view_set_cursor(button, size_cursor(tb));
      _ui_view_insert(v, button, 0, nullptr);
      static_cast<ui_view_t**>(_ui_attr_retrieve_ptr(tb, UI_class_parts_Attr))[1] = button;
    }
  }
  return 0;
}

int view_modify(DBHandle tb, int attribute) {
  auto** parts = reinterpret_cast<ui_view_t**>(parts_of(tb));
  if (parts == nullptr) return 0;
  switch (attribute) {
    case UI_visible_Attr:
      _ui_view_show(parts[0], get(tb, UI_visible_Attr, 1) != 0 ? 0 : 1);
      _ui_krn_child_notify(tb, nullptr);
      break;
    case UI_style_aware_Attr:
    case UI_foreground_color_Attr:
    case UI_background_color_Attr:
    case UI_comp_style_Attr:
      _ui_view_invalidate(parts[0], nullptr);
      if (parts[1] != parts[0]) _ui_view_invalidate(parts[1], nullptr);
      _ui_krn_child_notify(tb, nullptr);
      break;
    case UI_cursor_Attr: _ui_view_set_cursor(parts[0], text(tb, UI_cursor_Attr)); break;
    default: break;
  }
  return 0;
}

int view_destroy(DBHandle tb) {
  auto** parts = reinterpret_cast<ui_view_t**>(parts_of(tb));
  if (parts == nullptr) return 0;
  if (parts[1] != parts[0]) {
    ui_view_t* button = parts[1];
    _ui_view_destroy(&button);
    parts[1] = parts[0];
  }
  return _ui_destroy_main_views(tb);
}

int view_geometry(DBHandle tb, const int* r, const int* button) {
  auto** parts = reinterpret_cast<ui_view_t**>(parts_of(tb));
  if (parts == nullptr) return -1;
  _ui_set_main_view_geometry(tb, r[0], r[1], r[2], r[3]);
  if (button != nullptr && parts[1] != parts[0]) {
    _ui_view_set_rect(parts[1], ui_rect_t{button[0], button[1], button[2], button[3]});
    _ui_view_invalidate(parts[1], nullptr);
  }
  return 0;
}

}  // namespace

int platform_create(DBHandle tb) {
  if (_ui_display_type() != 2) return -1;
  return windowless() ? view_create(tb) : win_create(tb);
}

int platform_modify(DBHandle tb, int attribute) {
  if (_ui_display_type() != 2) return -1;
  return windowless() ? view_modify(tb, attribute) : win_modify(tb, attribute);
}

int platform_destroy(DBHandle tb) {
  if (_ui_display_type() != 2) return -1;
  return windowless() ? view_destroy(tb) : win_destroy(tb);
}

int set_geometry(DBHandle tb, int x, int y, int width, int height) {
  if (_ui_display_type() != 2 || parts_of(tb) == nullptr) return -1;
  const int r[4] = {x, y, width, height};
  int b[4];
  const int* button = button_rect(tb, width, height, b) ? b : nullptr;
  return windowless() ? view_geometry(tb, r, button) : win_geometry(tb, r, button);
}

void update_decor_dims(DBHandle tb) {
  int m[4];
  margins(tb, m);
  put(tb, kDrawShadow, m[0] != 0 || m[1] != 0 || m[2] != 0 || m[3] != 0 ? 1 : 0);
  int size[2];
  part_size(tb, button_part(tb), size);
  const bool drag = get(tb, UI_valid_drag_site_Attr) != 0;
  if (!vertical(tb)) {
    put(tb, UI_left_decor_dim_Attr, drag ? (m[0] > 0 ? 0 : 2) + size[0] : 0);
    put(tb, UI_top_decor_dim_Attr, 0);
  } else {
    put(tb, UI_left_decor_dim_Attr, 0);
    put(tb, UI_top_decor_dim_Attr, drag ? (m[1] > 0 ? 0 : 2) + size[1] : 0);
  }
}

int draw_background(DBHandle tb, DBHandle asking, const int* rect, void* excluded, const int* origin,
                    void* gc) {
  const auto super = [&] {
    return g_super_background != nullptr
               ? reinterpret_cast<int (*)(DBHandle, DBHandle, const int*, void*, const int*, void*)>(
                     reinterpret_cast<void (*)()>(g_super_background))(tb, asking, rect, excluded, origin, gc)
               : 0;
  };
  const int style = get(tb, UI_style_id_Attr, -1), p = toolbar_part(tb);
  if (get(tb, UI_decorated_Attr) == 0 || _ui_style_defines_part(style, p, 0) == 0) return super();
  if (_ui_style_part_flag(style, p, 0) == 0) super();
  const int area[4] = {origin != nullptr ? origin[0] : 0, origin != nullptr ? origin[1] : 0,
                       get(tb, UI_width_Attr), get(tb, UI_height_Attr)};
  return _ui_style_draw_part(gc, style, p, 0, area, rect, excluded);
}

int draw_foreground(DBHandle tb, void* gc, const void* area) {
  const auto* rect = static_cast<const int*>(area);
  const int color = get(tb, UI_background_color_Attr, kNoColor);
  if (color != kNoColor) {
    _ui_gr_set_foreground(static_cast<ui_gc_t*>(gc), color);
    _ui_gr_fill_rectangle(static_cast<ui_gc_t*>(gc), 0, rect[0], rect[1], rect[2], rect[3]);
  }
  if (get(tb, UI_decorated_Attr) != 0) {
    const int origin[2] = {rect[0], rect[1]};
    draw_background(tb, tb, rect, nullptr, origin, gc);
  }
  int b[4];
  if (button_rect(tb, rect[2], rect[3], b)) {
    const int r[4] = {rect[0] + b[0], rect[1] + b[1], b[2], b[3]};
    draw_button(tb, r, gc, false);
  }
  const DBHandle shown = shown_item(tb);
  for (DBHandle c : items(tb)) {
    if (shown != DB_HANDLE_ERROR && c != shown) continue;
    if (get(c, UI_visible_Attr, 1) == 0) continue;
    const int box[4] = {rect[0] + get(c, UI_x_Attr), rect[1] + get(c, UI_y_Attr), get(c, UI_width_Attr),
                        get(c, UI_height_Attr)};
    _ui_krn_draw_foreground(c, gc, box);
  }
  return 0;
}

}  // namespace tbar
