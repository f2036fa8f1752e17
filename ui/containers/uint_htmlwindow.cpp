// The HTMLWindow's native part: an outer window painting the frame with
// the text window inside it, or an outer view with the text view; their
// pointer, key and focus input handed to the event core.
#include "container_common.h"
#include "htmlwindow_internal.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/comp_window.h"
#include "uicomponents/value_helpers.h"
#include "uicomponents/view_rows.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/geometry.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/event_loop.h"
#include "uiplatform/focus.h"
#include "uiplatform/keys.h"
#include "uiplatform/uint.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/vwin.h"
#include "uiplatform/winobj.h"
#include "values_internal.h"

namespace htmw {

namespace {

struct parts {
  void* outer;
  void* active;
  void* again;
};
parts* parts_of(DBHandle c) { return static_cast<parts*>(ctnr::get_ptr(c, UI_class_parts_Attr)); }

void paint_active(DBHandle c, ui_gc_t* gc, const int* rect) {
  paint_inner_edge(c, gc, rect);
  paint_text(c, gc, rect);
}

// ---- Windows --------------------------------------------------------------------------------

ATOM g_atom = 0;

DBHandle owner(HWND w) { return static_cast<DBHandle>(GetWindowLongPtrW(w, GWLP_USERDATA)); }
int x_of(LPARAM l) { return static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(l))); }
int y_of(LPARAM l) { return static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(l))); }

void key_down(DBHandle c, HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  MSG m{};
  m.hwnd = w, m.message = message, m.wParam = wparam, m.lParam = lparam;
  const ui_keycode_t k = _ui_key_from_msg(&m);
  if ((k & 0xFFFFFF) == 0 || key(c, static_cast<int>(k), true) == 0) _ui_key_translate(c, &m);
}

LRESULT active_proc(DBHandle c, HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  const POINT p{x_of(lparam), y_of(lparam)};
  switch (message) {
    case WM_SETFOCUS: event(c, UI_FocusIn_Action, 0, 0, nullptr); return 0;
    case WM_KILLFOCUS: event(c, UI_FocusOut_Action, 0, 0, nullptr); return 0;
    case WM_PAINT: return ctnr::paint_by_print(w);
    case WM_PRINTCLIENT: vals::print_client(c, w, wparam, lparam, paint_active); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR: {
      const char* name = static_cast<const char*>(ctnr::get_ptr(c, UI_html_cursor_Attr));
      if (name == nullptr || *name == 0) name = _ui_krn_get_cursor(c);
      SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(name)));
      return 1;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: key_down(c, w, message, wparam, lparam); return 0;
    case WM_MOUSEMOVE: event(c, UI_Move_Action, 0, 0, &p); return 0;
    case WM_LBUTTONDOWN:
      if (GetFocus() != w) SetFocus(w);
      SetCapture(w);
      event(c, UI_Arm_Action, GetMessageTime(), static_cast<int>(_ui_key_from_msg(nullptr)), &p);
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() != w) return 0;
      ReleaseCapture();
      event(c, UI_Disarm_Action, GetMessageTime(), static_cast<int>(_ui_key_from_msg(nullptr)), &p);
      return 0;
    case WM_CANCELMODE:
      if (GetCapture() == w) event(c, UI_GrabRemoved_Action, 0, 0, nullptr);
      return 0;
    case WM_CAPTURECHANGED:
      if (lparam != 0) event(c, UI_GrabRemoved_Action, 0, 0, nullptr);
      return 0;
    case UINT_VWIN_ENTER: event(c, UI_Enter_Action, 0, 0, nullptr); return 0;
    case UINT_VWIN_LEAVE: event(c, UI_Exit_Action, 0, 0, nullptr); return 0;
    default: break;
  }
  return DefWindowProcW(w, message, wparam, lparam);
}

LRESULT wnd_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  if (LRESULT r = 0; _uint_vwin_parent_proc(w, message, wparam, lparam, &r) != 0) return r;
  const DBHandle c = owner(w);
  if (!alive(c)) return DefWindowProcW(w, message, wparam, lparam);
  if (GetWindowLongPtrW(w, GWLP_ID) == 1) return active_proc(c, w, message, wparam, lparam);
  switch (message) {
    case WM_PAINT: return ctnr::paint_by_print(w);
    case WM_PRINTCLIENT: vals::print_client(c, w, wparam, lparam, paint_frame_full); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR:
      SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(_ui_krn_get_cursor(_ui_krn_get_parent(c)))));
      return 1;
    default: break;
  }
  return DefWindowProcW(w, message, wparam, lparam);
}

int window_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  ctnr::register_class(&g_atom, u"HTMLWindow", wnd_proc, {}, COLOR_BTNFACE, "_uint_htmlwin_register",
                       "%s - failed to register HTMLWindow class");
  const DWORD outer_style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  HWND outer = g_atom != 0 ? ctnr::make_window(g_atom, c, comp::nursery_window(c), outer_style, 0) : nullptr;
  if (outer == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create outer window: %s", "_uint_htmlwin_create",
                  name != nullptr ? name : "");
    return -1;
  }
  const DWORD active_style = WS_CHILD | WS_VISIBLE | (get(c, UI_sensitive_Attr) == 0 ? WS_DISABLED : 0);
  HWND active = ctnr::make_window(g_atom, c, outer, active_style, 1);
  if (active == nullptr) {
    DestroyWindow(outer);
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create active window: %s", "_uint_htmlwin_create",
                  name != nullptr ? name : "");
    return -1;
  }
  auto* p = static_cast<parts*>(getmem(sizeof(parts)));
  *p = parts{outer, active, outer};
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(p));
  return 0;
}

int window_modified(DBHandle c, int id) {
  parts* p = parts_of(c);
  if (p == nullptr) return 0;
  const auto outer = static_cast<HWND>(p->outer), active = static_cast<HWND>(p->active);
  switch (id) {
    case UI_visible_Attr:
      ShowWindow(outer, get(c, UI_visible_Attr) != 0 ? SW_SHOW : SW_HIDE);
      _ui_krn_child_notify(c, nullptr);
      break;
    case UI_sensitive_Attr: EnableWindow(active, get(c, UI_sensitive_Attr) != 0 ? TRUE : FALSE); break;
    case UI_cursor_Attr:
      if (_uint_get_hover_window() == active || GetCapture() == active)
        SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(_ui_krn_get_cursor(c))));
      break;
    default: break;
  }
  return 0;
}

int window_destroy(DBHandle c) {
  parts* p = parts_of(c);
  if (p == nullptr) return 0;
  DestroyWindow(static_cast<HWND>(p->outer));
  ctnr::drop_parts(c, p);
  return 0;
}

int window_set_geometry(DBHandle c, const int* outer, const int* text) {
  parts* p = parts_of(c);
  if (p == nullptr) return -1;
  const auto o = static_cast<HWND>(p->outer), a = static_cast<HWND>(p->active);
  const bool visible = get(c, UI_visible_Attr) != 0;
  if (outer != nullptr) {
    SetWindowPos(o, nullptr, outer[0], outer[1], outer[2], outer[3],
                 SWP_NOACTIVATE | SWP_NOZORDER |
                     (visible && outer[2] > 0 && outer[3] > 0 ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    if (visible) InvalidateRect(o, nullptr, TRUE);
  }
  const bool shown = text[2] > 0 && text[3] > 0;
  SetWindowPos(a, nullptr, text[0], text[1], text[2], text[3],
               SWP_NOACTIVATE | SWP_NOZORDER | (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  InvalidateRect(a, nullptr, TRUE);
  if (visible) _ui_krn_child_notify(c, nullptr);
  return 0;
}

int window_focus(DBHandle c) {
  parts* p = parts_of(c);
  if (p != nullptr) SetFocus(static_cast<HWND>(p->active));
  return 0;
}

int window_redraw(DBHandle c) {
  parts* p = parts_of(c);
  if (p == nullptr) return 0;
  const auto a = static_cast<HWND>(p->active);
  // Systems before 6.2 repaint the text at once.
  if (_uint_get_os_version() >= 6.2) {
    InvalidateRect(a, nullptr, FALSE);
  } else {
    InvalidateRect(a, nullptr, FALSE);
    UpdateWindow(a);
  }
  _ui_krn_child_notify(c, nullptr);
  return 0;
}

void window_raise_bar(DBHandle /*c*/, DBHandle bar) {
  if (HWND b = comp::window_of(bar); b != nullptr)
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

const ops kWindows = {window_create, window_modified, window_destroy, window_set_geometry,
                      window_focus,  window_redraw,   window_raise_bar};

// ---- Windowless views -----------------------------------------------------------------------

DBHandle owner(ui_view_t* v) { return comp::owner_of(v); }

POINT local(ui_view_t* v, const ui_winobj_event_t* e) {
  int ox = 0, oy = 0;
  _ui_view_translate(nullptr, v, &ox, &oy);
  return POINT{e->x - ox, e->y - oy};
}

void view_paint_outer(ui_view_t* v, ui_gc_t* gc) {
  const DBHandle c = owner(v);
  if (alive(c)) vals::paint_buffered(c, nullptr, gc, paint_frame_full);
}
void view_paint_active(ui_view_t* v, ui_gc_t* gc) {
  const DBHandle c = owner(v);
  if (alive(c)) vals::paint_buffered(c, nullptr, gc, paint_active);
}
bool sensitive(DBHandle c) { return get(c, UI_sensitive_Attr) != 0; }
void view_enter(ui_view_t* v, ui_winobj_event_t*) {
  if (sensitive(owner(v))) event(owner(v), UI_Enter_Action, 0, 0, nullptr);
}
void view_exit(ui_view_t* v, ui_winobj_event_t*) {
  if (sensitive(owner(v))) event(owner(v), UI_Exit_Action, 0, 0, nullptr);
}
void view_move(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = owner(v);
  if (!sensitive(c)) return;
  const POINT p = local(v, e);
  event(c, UI_Move_Action, 0, 0, &p);
  if (!alive(c)) return;
  const char* name = static_cast<const char*>(ctnr::get_ptr(c, UI_html_cursor_Attr));
  if (name == nullptr || *name == 0) name = static_cast<const char*>(ctnr::get_ptr(c, UI_cursor_Attr));
  _ui_view_set_cursor(v, name);
}
void view_left_down(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = owner(v);
  if (!sensitive(c)) return;
  if (_ui_view_get_focus() != v) _ui_view_set_focus(v);
  if (_ui_view_get_grab() != v) _ui_view_set_grab(v, 1);
  const POINT p = local(v, e);
  event(c, UI_Arm_Action, static_cast<long>(e->time), static_cast<int>(_ui_key_from_msg(nullptr)), &p);
}
void view_left_up(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = owner(v);
  if (_ui_view_get_grab() != v) return;
  _ui_view_set_grab(v, 0);
  const POINT p = local(v, e);
  event(c, UI_Disarm_Action, static_cast<long>(e->time), static_cast<int>(_ui_key_from_msg(nullptr)), &p);
}
void view_other_down(ui_view_t* v, ui_winobj_event_t*) {
  if (sensitive(owner(v)) && _ui_view_get_focus() != v) _ui_view_set_focus(v);
}
void view_resign(ui_view_t* v, ui_winobj_event_t*) { end_selection(owner(v)); }
void view_focus_in(ui_view_t* v, ui_winobj_event_t*) { event(owner(v), UI_FocusIn_Action, 0, 0, nullptr); }
void view_focus_out(ui_view_t* v, ui_winobj_event_t*) {
  const DBHandle c = owner(v);
  if (_ui_view_get_grab() == v) {
    _ui_view_set_grab(v, 0);
    end_selection(c);
  }
  event(c, UI_FocusOut_Action, 0, 0, nullptr);
}
void view_key_down(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = owner(v);
  if (!sensitive(c) || e == nullptr || (e->key & 0xFFFFFF) == 0) return;
  if (key(c, e->key, true) == 0) _ui_key_predispatch(c, static_cast<ui_keycode_t>(e->key));
}

int view_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  ui_view_methods om{};
  om.Paint = view_paint_outer;
  ui_view_methods am{};
  am.Paint = view_paint_active;
  am.Enter = view_enter;
  am.Exit = view_exit;
  am.Move = am.LeftDrag = view_move;
  am.LeftDown = view_left_down;
  am.LeftUp = view_left_up;
  am.MiddleDown = am.RightDown = view_other_down;
  am.ResignGrab = view_resign;
  am.FocusIn = view_focus_in;
  am.FocusOut = view_focus_out;
  am.KeyDown = view_key_down;
  ui_view_t *outer = nullptr, *active = nullptr;
  if (ctnr::create_nested_views(c, &om, &am, "%s - failed to create outer window: %s", "_ui_htmlwin_view_create", name,
                                &outer, &active) != 0)
    return -1;
  auto* p = static_cast<parts*>(getmem(sizeof(parts)));
  *p = parts{outer, active, outer};
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(p));
  comp::update_view_cursor(c, active);
  return 0;
}

int view_modified(DBHandle c, int id) {
  parts* p = parts_of(c);
  if (p == nullptr) return 0;
  auto* outer = static_cast<ui_view_t*>(p->outer);
  switch (id) {
    case UI_visible_Attr: {
      const int hidden = get(c, UI_visible_Attr) != 0 ? 0 : 1;
      if ((outer->hidden != 0) != (hidden != 0)) {
        _ui_view_show(outer, hidden);
        _ui_krn_child_notify(c, nullptr);
      }
      break;
    }
    case UI_sensitive_Attr:
    case UI_cursor_Attr: comp::update_view_cursor(c, static_cast<ui_view_t*>(p->active)); break;
    default: break;
  }
  return 0;
}

int view_set_geometry(DBHandle c, const int* outer, const int* text) {
  return _ui_set_views_geometry(c, outer, text);
}

int view_focus(DBHandle c) {
  parts* p = parts_of(c);
  if (p != nullptr) _ui_view_set_focus(static_cast<ui_view_t*>(p->active));
  return 0;
}

int view_redraw(DBHandle c) {
  parts* p = parts_of(c);
  if (p == nullptr) return 0;
  _ui_view_invalidate(static_cast<ui_view_t*>(p->active), nullptr);
  _ui_krn_child_notify(c, nullptr);
  return 0;
}

// A new view goes below its siblings: a bar made before the outer view
// would lie under it.
void view_raise_bar(DBHandle c, DBHandle bar) {
  ui_view_t* outer = comp::main_view(c);
  ui_view_t* b = comp::main_view(bar);
  if (outer == nullptr || b == nullptr || outer->base.parent == nullptr || b->base.parent != outer->base.parent)
    return;
  for (ui_view_t* v = outer->previous; v != nullptr; v = v->previous)
    if (v == b) return;
  _ui_view_insert(reinterpret_cast<ui_view_t*>(outer->base.parent), b, 0, outer);
}

const ops kViews = {view_create, view_modified, _ui_destroy_main_views, view_set_geometry,
                    view_focus,  view_redraw,   view_raise_bar};

}  // namespace

const ops* platform() {
  if (_ui_display_type() != 2) return nullptr;
  return vals::windowless() ? &kViews : &kWindows;
}

}  // namespace htmw
