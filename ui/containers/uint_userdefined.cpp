// The native part of the application-defined classes: windows of class
// "UserDefined" (a main window, and a host window for each hosted child) or
// windowless views; the background by BackgroundColor (255 the parent's,
// -1 nothing), Tab and Shift+Tab moving the focus, help and the drag start.
#include <cstdint>

#include "container_common.h"
#include "plat/nonclient.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "uicomponents/comp_attrs.h"
#include "uicomponents/comp_window.h"
#include "uicomponents/view_rows.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/cursors.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/focus.h"
#include "uiplatform/graphics.h"
#include "uiplatform/keys.h"
#include "uiplatform/uint.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/vwin.h"
#include "uiplatform/winobj.h"
#include "uiresources/genclass_methods.h"
#include "userdefined_internal.h"

namespace userdef {
namespace {

using comp::get;

constexpr int kParentsBackground = 255, kNoColor = -1;
constexpr WPARAM kNoHelp = 0x20000;
// Key codes: the key id in bits 16-23, Shift in the modifier field.
constexpr int kTabKey = UI_KEY_ID_TAB << 16, kShiftTabKey = UI_KEY_SHIFT | UI_KEY_ID_TAB << 16;

ATOM g_atom = 0;

// Fills the context's bounds in the colour, or has the parent draw behind
// the component for 255; -1 draws nothing.
int paint_background(DBHandle c, ui_gc_t* gc, bool parents_too) {
  const int color = get(c, UI_background_color_Attr, kParentsBackground);
  if (color == kNoColor) return -1;
  ui_rect_t b{};
  _ui_gr_get_bounds(gc, &b);
  if (color != kParentsBackground) {
    _ui_gr_set_foreground(gc, color);
    _ui_gr_fill_rectangle(gc, 0, b.x, b.y, b.width, b.height);
    return 0;
  }
  if (!parents_too) return 0;
  ui_gc_t buffered{};
  if (_ui_gr_open_buffered_gc(nullptr, gc, &buffered) != 0) return 0;
  _ui_gr_get_bounds(&buffered, &b);
  const int area[4] = {b.x, b.y, b.width, b.height};
  _ui_krn_parent_draw_background(c, area, nullptr, nullptr, &buffered);
  _ui_gr_close_gc(&buffered);
  return 0;
}

DBHandle owner(HWND w) { return static_cast<DBHandle>(GetWindowLongPtrW(w, GWLP_USERDATA)); }
bool live(DBHandle c) { return c != 0 && c != DB_HANDLE_ERROR && db_key_is_valid(c) != 0; }

// ---- Windows ------------------------------------------------------------------------------

LRESULT wnd_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT child_wnd_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam);

ATOM register_window_class() {
  if (g_atom != 0) return g_atom;
  const ATOM atom = comp::register_class(&g_atom, u"UserDefined", wnd_proc, COLOR_WINDOW, "_uint_userdef_register",
                                         "%s - failed to register UserDefined class");
  if (atom != 0) _uint_register_wnd_proc(child_wnd_proc, atom);
  return atom;
}

LPCWSTR class_of(ATOM atom) { return reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(atom)); }

int uint_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  const ATOM atom = register_window_class();
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  if (get(c, UI_sensitive_Attr, 1) == 0) style |= WS_DISABLED;
  HWND w = atom != 0 ? CreateWindowExW(0, class_of(atom), nullptr, style, 0, 0, 0, 0, comp::nursery_window(c), nullptr,
                                       _uint_get_instance(), nullptr)
                     : nullptr;
  if (w == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create User Defined class window: %s", "_uint_userdef_create",
                  name != nullptr ? name : "");
    return -1;
  }
  SetWindowLongPtrW(w, GWLP_USERDATA, static_cast<LONG_PTR>(c));
  userdef_set_parts(c, w);
  return 0;
}

int uint_modify(DBHandle c, int attribute) {
  HWND w = comp::window_of(c);
  if (w == nullptr) return 0;
  switch (attribute) {
    case UI_visible_Attr: ShowWindow(w, get(c, UI_visible_Attr) != 0 ? SW_SHOW : SW_HIDE); break;
    case UI_sensitive_Attr: EnableWindow(w, get(c, UI_sensitive_Attr) != 0 ? TRUE : FALSE); break;
    case UI_foreground_color_Attr:
    case UI_background_color_Attr: InvalidateRect(w, nullptr, TRUE); break;
    case UI_cursor_Attr: {
      HWND hover = _uint_get_hover_window();
      bool over = hover == w;
      for (HWND k = hover; !over && k != nullptr; k = GetParent(k)) {
        if (GetParent(k) == w) over = _uint_is_toolkit_window(k) == 0;
      }
      if (over || _uint_has_capture(w) != 0)
        ctnr::show_cursor(c);
      break;
    }
    default: break;
  }
  return 0;
}

int uint_destroy(DBHandle c) {
  if (HWND w = comp::window_of(c); w != nullptr) DestroyWindow(w);
  return 0;
}

int uint_set_geometry(DBHandle c, const int* r) {
  HWND w = comp::window_of(c);
  if (w == nullptr) return 0;
  const bool visible = get(c, UI_visible_Attr, 1) != 0;
  _uint_set_window_pos(w, nullptr, r[0], r[1], r[2], r[3],
                       SWP_NOACTIVATE | SWP_NOZORDER | (visible ? SWP_SHOWWINDOW : 0));
  return 0;
}

int nothing(DBHandle) { return 0; }

int uint_create_child(DBHandle c, const char* child_name, void** out) {
  HWND main = comp::window_of(c);
  const ATOM atom = register_window_class();
  HWND host = main != nullptr && atom != 0
                  ? CreateWindowExW(WS_EX_TOPMOST, class_of(atom), nullptr, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                    0, 0, 0, 0, main, nullptr, _uint_get_instance(), nullptr)
                  : nullptr;
  if (host == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create child window: %s", "_uint_userdef_create_child",
                  child_name != nullptr ? child_name : "");
    return -1;
  }
  _uint_set_window_proc(host, child_wnd_proc);
  SetWindowLongPtrW(host, GWLP_USERDATA, static_cast<LONG_PTR>(c));
  *out = host;
  return 0;
}

int uint_destroy_child(DBHandle, void* host) {
  DestroyWindow(static_cast<HWND>(host));
  return 0;
}

// A host is never hidden here: one not shown is 0 by 0.
int uint_place_child(DBHandle, void* host, void* in_front, const int* r) {
  HWND after = in_front != nullptr ? static_cast<HWND>(in_front) : HWND_TOP;
  if (r != nullptr) {
    _uint_set_window_pos(static_cast<HWND>(host), after, r[0], r[1], r[2], r[3],
                         SWP_NOACTIVATE | (r[2] > 0 && r[3] > 0 ? SWP_SHOWWINDOW : 0));
  } else {
    SetWindowPos(static_cast<HWND>(host), after, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    // What it covers now shows.
    InvalidateRect(static_cast<HWND>(host), nullptr, TRUE);
  }
  return 0;
}

LRESULT erase(HWND w, DBHandle c, HDC dc, bool parents_too) {
  ui_gc_t gc{};
  if (_ui_gr_open_dc_gc(w, dc, &gc) == 0) {
    paint_background(c, &gc, parents_too);
    _ui_gr_close_gc(&gc);
  }
  return 1;
}

LRESULT wnd_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  const DBHandle c = owner(w);
  if (!live(c)) return DefWindowProcW(w, message, wparam, lparam);
  switch (message) {
    case WM_ERASEBKGND: return erase(w, c, reinterpret_cast<HDC>(wparam), true);
    case WM_SETCURSOR: ctnr::show_cursor(c); return 1;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      if (wparam == VK_TAB) {
        _ui_focus_key(c, GetKeyState(VK_SHIFT) < 0 ? kShiftTabKey : kTabKey);
        return 0;
      }
      MSG m{};
      m.hwnd = w, m.message = message, m.wParam = wparam, m.lParam = lparam;
      _ui_key_translate(c, &m);
      return DefWindowProcW(w, message, wparam, lparam);
    }
    case WM_SYSCHAR: {
      MSG m{};
      m.hwnd = w, m.message = message, m.wParam = wparam, m.lParam = lparam;
      const auto key = static_cast<unsigned>(_ui_key_from_msg(&m));
      // Alt with a key of its own: no menu bar takes it here.
      if (((key >> 24) & 7) == 4 && (((key >> 16) & 0xFF) > 0x20 || (key & 0xFFFF) > 32)) return 0;
      return DefWindowProcW(w, message, wparam, lparam);
    }
    case WM_MOUSEMOVE:
      if ((wparam & MK_LBUTTON) != 0)
        _ui_dnd_check_start(c, static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam)));
      uit()._ui_help_event(c, 3);
      return 0;
    case UINT_POINTER_ENTER:
      if ((wparam & kNoHelp) == 0) uit()._ui_help_event(c, 1);
      return 0;
    case UINT_POINTER_LEAVE:
      if ((wparam & kNoHelp) == 0) uit()._ui_help_event(c, 2);
      return 0;
    default: break;
  }
  return DefWindowProcW(w, message, wparam, lparam);
}

LRESULT child_wnd_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  if (_uint_vwin_parent_proc(w, message, wparam, lparam, &result) != 0) return result;
  const DBHandle c = owner(w);
  if (message == WM_ERASEBKGND) return live(c) ? erase(w, c, reinterpret_cast<HDC>(wparam), false) : 1;
  return DefWindowProcW(w, message, wparam, lparam);
}

const userdef_ops kWin32 = {uint_create,       uint_modify,        uint_destroy,    uint_set_geometry,
                            nothing,           uint_create_child,  uint_destroy_child, uint_place_child};

// ---- Views --------------------------------------------------------------------------------

ui_view_t* main_view(DBHandle c) {
  const userdef_parts* parts = userdef_parts_of(c);
  return parts != nullptr ? static_cast<ui_view_t*>(parts->main) : nullptr;
}
bool sensitive(ui_view_t* v) { return get(comp::owner_of(v), UI_sensitive_Attr, 1) != 0; }

void view_paint(ui_view_t* v, ui_gc_t* gc) { paint_background(comp::owner_of(v), gc, true); }
void host_paint(ui_view_t* v, ui_gc_t* gc) { paint_background(comp::owner_of(v), gc, false); }
void view_enter(ui_view_t* v, ui_winobj_event_t* e) {
  if (sensitive(v) && (e == nullptr || (e->detail & UI_VIEW_VIRTUAL) == 0)) uit()._ui_help_event(comp::owner_of(v), 1);
}
void view_exit(ui_view_t* v, ui_winobj_event_t* e) {
  if (sensitive(v) && (e == nullptr || (e->detail & UI_VIEW_VIRTUAL) == 0)) uit()._ui_help_event(comp::owner_of(v), 2);
}
void view_move(ui_view_t* v, ui_winobj_event_t*) {
  if (sensitive(v)) uit()._ui_help_event(comp::owner_of(v), 3);
}
void view_left_drag(ui_view_t* v, ui_winobj_event_t* e) {
  if (!sensitive(v) || e == nullptr) return;
  _ui_dnd_check_start(comp::owner_of(v), e->x, e->y);
  uit()._ui_help_event(comp::owner_of(v), 3);
}
void view_key(ui_view_t* v, ui_winobj_event_t* e) {
  if (e == nullptr) return;
  const DBHandle c = comp::owner_of(v);
  const auto key = static_cast<ui_keycode_t>(e->key);
  if (ui_key_id(key) == 9) {
    _ui_focus_key(c, static_cast<int>(key));
  } else {
    _ui_key_predispatch(c, key);
  }
}

int view_create(DBHandle /*parent*/, DBHandle c, const char* /*name*/) {
  ui_view_t* parent = comp::nursery_view(c);
  if (parent == nullptr) return 0;
  ui_view_methods m{};
  m.Paint = view_paint;
  m.Enter = view_enter;
  m.Move = view_move;
  m.Exit = view_exit;
  m.LeftDrag = view_left_drag;
  m.KeyDown = view_key;
  ui_view_t* v = _ui_view_create(sizeof(ui_view_t), &m);
  if (v == nullptr) return 0;
  v->base.component = c;
  _ui_view_insert(parent, v, UI_VIEW_AFTER, nullptr);
  userdef_set_parts(c, v);
  comp::update_view_cursor(c, v);
  return 0;
}

int view_modify(DBHandle c, int attribute) {
  ui_view_t* v = main_view(c);
  if (v == nullptr) return 0;
  switch (attribute) {
    case UI_visible_Attr: {
      const int hidden = get(c, UI_visible_Attr) != 0 ? 0 : 1;
      if (v->hidden != hidden) _ui_view_show(v, hidden);
      break;
    }
    case UI_sensitive_Attr:
    case UI_cursor_Attr: comp::update_view_cursor(c, v); break;
    case UI_foreground_color_Attr:
    case UI_background_color_Attr: _ui_view_invalidate(v, nullptr); break;
    default: break;
  }
  return 0;
}

int view_destroy(DBHandle c) {
  userdef_parts* parts = userdef_parts_of(c);
  if (parts == nullptr) return 0;
  if (parts->hosts != nullptr) {
    for (void*& host : *parts->hosts) {
      auto* v = static_cast<ui_view_t*>(host);
      if (v != nullptr) _ui_view_destroy(&v);
      host = nullptr;
    }
  }
  auto* main = static_cast<ui_view_t*>(parts->main);
  _ui_view_destroy(&main);
  parts->main = parts->same = parts->nursery = nullptr;
  return 0;
}

int view_set_geometry(DBHandle c, const int* r) {
  ui_view_t* v = main_view(c);
  if (v == nullptr) return 0;
  ctnr::place_view(v, r);
  if (v->hidden != 0 && get(c, UI_visible_Attr, 1) != 0) _ui_view_show(v, 0);
  return 0;
}

int view_create_child(DBHandle c, const char* /*child_name*/, void** out) {
  ui_view_t* main = main_view(c);
  if (main == nullptr) return 0;
  ui_view_methods m{};
  m.Paint = host_paint;
  ui_view_t* v = _ui_view_create(sizeof(ui_view_t), &m);
  if (v == nullptr) return 0;
  v->base.component = c;
  _ui_view_insert(main, v, UI_VIEW_AFTER, nullptr);
  *out = v;
  return 0;
}

int view_destroy_child(DBHandle, void* host) {
  auto* v = static_cast<ui_view_t*>(host);
  _ui_view_destroy(&v);
  return 0;
}

int view_place_child(DBHandle, void* host, void* in_front, const int* r) {
  auto* v = static_cast<ui_view_t*>(host);
  if (r != nullptr) {
    _ui_view_set_rect(v, {r[0], r[1], r[2], r[3]});
    _ui_view_invalidate(v, nullptr);
    if (v->hidden != 0 && r[2] > 0 && r[3] > 0) _ui_view_show(v, 0);
  }
  if (auto* parent = reinterpret_cast<ui_view_t*>(v->base.parent); parent != nullptr)
    _ui_view_insert(parent, v, UI_VIEW_AFTER, static_cast<ui_view_t*>(in_front));
  return 0;
}

const userdef_ops kViews = {view_create,       view_modify,        view_destroy,    view_set_geometry,
                            nothing,           view_create_child,  view_destroy_child, view_place_child};

}  // namespace
}  // namespace userdef

const userdef_ops* userdef_platform() {
  if (_ui_display_type() != 2) return nullptr;
  return comp::windowless() ? &userdef::kViews : &userdef::kWin32;
}
