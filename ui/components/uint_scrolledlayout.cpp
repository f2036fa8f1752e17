// The ScrolledLayout's native parts: three windows (or views), the outer
// one in the parent, a clip area inside it and the work area inside the
// clip area that holds the instances; scrolling moves the work area.
#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/window.h"
#include "rtlcore/memmgr.h"
#include "scrolledlayout_internal.h"
#include "uicomponents/view_rows.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uikernel/relations.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/focus.h"
#include "uiplatform/graphics.h"
#include "uiplatform/keys.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"
#include "plat/wm_input.h"

namespace scrl {

ATOM g_atom = 0;

// ---- Windows -------------------------------------------------------------------------------

HWND* window_parts(DBHandle l) { return static_cast<HWND*>(_ui_attr_retrieve_ptr(l, UI_class_parts_Attr)); }
HWND outer_window(DBHandle l) {
  HWND* p = window_parts(l);
  return p != nullptr ? p[0] : nullptr;
}
HWND work_window(DBHandle l) {
  HWND* p = window_parts(l);
  return p != nullptr ? p[2] : nullptr;
}

LRESULT wnd_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam);

ATOM register_window_class() {
  return comp::register_class(&g_atom, u"ScrolledLayout", wnd_proc, COLOR_BTNFACE, "_uint_scrlayout_register",
                              "%s - failed to register ScrolledLayout class_uint_scrlayout_register");
}

HWND make_window(DBHandle l, HWND parent, DWORD style) {
  const ATOM atom = register_window_class();
  if (atom == 0) return nullptr;
  HWND w = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(atom)), nullptr, style, 0, 0, 0, 0,
                           parent, nullptr, _uint_get_instance(), nullptr);
  if (w != nullptr) SetWindowLongPtrW(w, GWLP_USERDATA, static_cast<LONG_PTR>(l));
  return w;
}

int uint_modify(DBHandle l, int attribute);

int uint_realize(DBHandle l) {
  static const char* const fn = "_uint_scrlayout_realize";
  HWND outer = make_window(l, comp::nursery_window(l), WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  if (outer == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create layout control: %s", fn, path(l));
    return -1;
  }
  HWND clip = make_window(l, outer, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  if (clip == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error creating clip region for layout: %s", fn, path(l));
    DestroyWindow(outer);
    return -1;
  }
  HWND work = make_window(l, clip, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  if (work == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error creating work region for layout: %s", fn, path(l));
    DestroyWindow(outer);
    return -1;
  }
  auto* parts = static_cast<HWND*>(getmem(3 * sizeof(HWND)));
  parts[0] = parts[1] = outer;
  parts[2] = work;
  _ui_attr_modify_value(l, UI_class_parts_Attr, static_cast<void*>(parts));
  if (uint_modify(l, UI_visible_Attr) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error initializing UI_visible_Attr for layout: %s", fn, path(l));
    return -1;
  }
  return 0;
}

int uint_modify(DBHandle l, int attribute) {
  HWND w = outer_window(l);
  if (w == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to retrieve class parts for dialog: %s", "_uint_scrlayout_modify",
                  path(l));
    return -1;
  }
  switch (attribute) {
    case UI_visible_Attr:
      if (get(l, UI_visible_Attr) != 0) {
        const BOOL was = IsWindowVisible(w);
        ShowWindow(w, SW_SHOW);
        if (was == FALSE) {
          InvalidateRect(w, nullptr, TRUE);
          _ui_krn_child_notify(l, nullptr);
        }
      } else {
        ShowWindow(w, SW_HIDE);
        _ui_krn_child_notify(l, nullptr);
      }
      break;
    case UI_cursor_Attr:
      if (_uint_has_capture(w) != 0) SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(_ui_krn_get_cursor(l))));
      break;
    case UI_background_color_Attr:
      InvalidateRect(w, nullptr, TRUE);
      RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
      break;
    default: break;
  }
  return 0;
}

int uint_unmanage(DBHandle l) {
  HWND w = outer_window(l);
  if (w == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to retrieve class parts for layout: %s", "_uint_scrlayout_unmanage",
                  path(l));
    return -1;
  }
  ShowWindow(w, SW_HIDE);
  return 0;
}

int uint_destroy(DBHandle l) {
  HWND* parts = window_parts(l);
  if (parts == nullptr) return 0;
  HWND work = parts[2], outer = parts[0];
  HWND clip = work != nullptr ? GetParent(work) : nullptr;
  if (work != nullptr) DestroyWindow(work);
  if (clip != nullptr && clip != outer) DestroyWindow(clip);
  if (outer != nullptr) DestroyWindow(outer);
  freemem(parts);
  _ui_attr_modify_value(l, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

int uint_set_geometry(DBHandle l, const ui_rect_t& outer, const ui_rect_t& work) {
  HWND o = outer_window(l), wk = work_window(l);
  if (o == nullptr || wk == nullptr) return -1;
  _uint_set_window_pos(wk, nullptr, work.x, work.y, work.width, work.height, SWP_NOACTIVATE | SWP_NOZORDER);
  RECT old{};
  GetWindowRect(o, &old);
  MapWindowPoints(nullptr, GetParent(o), reinterpret_cast<LPPOINT>(&old), 2);
  const bool changed = old.left != outer.x || old.top != outer.y || old.right - old.left != outer.width ||
                       old.bottom - old.top != outer.height;
  if (get(l, UI_decorated_Attr, 1) != 0 && changed) InvalidateRect(o, nullptr, TRUE);
  const bool visible = get(l, UI_visible_Attr, 1) != 0;
  _uint_set_window_pos(o, nullptr, outer.x, outer.y, outer.width, outer.height,
                       SWP_NOACTIVATE | SWP_NOZORDER | (visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  if (visible) _ui_krn_child_notify(l, nullptr);
  return 0;
}

int uint_scroll(DBHandle l, int x, int y, int width, int height) {
  HWND wk = work_window(l);
  if (wk == nullptr) return -1;
  _uint_set_window_pos(wk, nullptr, -x, -y, x + width, y + height, SWP_NOACTIVATE | SWP_NOZORDER);
  _uint_set_window_pos(GetParent(wk), nullptr, 0, 0, width, height, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
  _ui_krn_child_notify(l, nullptr);
  return 0;
}

int uint_set_clip(DBHandle l, int x, int y, int width, int height) {
  HWND wk = work_window(l);
  if (wk == nullptr) return -1;
  _uint_set_window_pos(GetParent(wk), nullptr, x, y, width, height, SWP_NOACTIVATE | SWP_NOZORDER);
  _ui_krn_child_notify(l, nullptr);
  return 0;
}

const scrlayout_ops kWin32 = {uint_realize, uint_unmanage, uint_destroy, uint_modify,
                              uint_set_geometry, uint_scroll, uint_set_clip, nullptr};

void fill_background(DBHandle l, HWND w, HDC dc) {
  ui_gc_t gc{};
  if (_ui_gr_open_dc_gc(w, dc, &gc) != 0) return;
  const int color = get(l, UI_background_color_Attr, 20);
  if (color != comp::kNoColor && color != -1) {
    RECT r{};
    GetClientRect(w, &r);
    _ui_gr_set_foreground(&gc, color);
    _ui_gr_fill_rectangle(&gc, 0, 0, 0, r.right, r.bottom);
  }
  _ui_gr_close_gc(&gc);
}

LRESULT wnd_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT handled = 0;
  if (_uint_vwin_parent_proc(w, message, wparam, lparam, &handled) != 0) return handled;
  const auto l = static_cast<DBHandle>(GetWindowLongPtrW(w, GWLP_USERDATA));
  if (!comp::valid(l) || window_parts(l) == nullptr) {
    if (comp::valid(l)) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error retrieving UI_class_parts_Attr for Layout <%s>",
                    "_uint_scrlayout_wnd_proc", path(l));
    }
    return DefWindowProcW(w, message, wparam, lparam);
  }
  const bool outer = w == outer_window(l);
  switch (message) {
    case WM_PAINT: {
      // The windows are always real ones: they host the instances' windows.
      PAINTSTRUCT ps{};
      ui_gc_t gc{};
      _ui_gr_begin_paint(w, &ps, &gc);
      SendMessageW(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(ps.hdc), PRF_CLIENT);
      _ui_gr_end_paint(w, &ps, &gc);
      return 0;
    }
    case WM_PRINTCLIENT: {
      if ((lparam & PRF_CHECKVISIBLE) != 0 && IsWindowVisible(w) == FALSE) return 0;
      if (outer && get(l, UI_decorated_Attr, 1) != 0) {
        ui_gc_t gc{};
        if (_ui_gr_open_dc_gc(w, reinterpret_cast<HDC>(wparam), &gc) == 0) {
          scrlayout_paint(l, &gc);
          _ui_gr_close_gc(&gc);
        }
      } else {
        fill_background(l, w, reinterpret_cast<HDC>(wparam));
      }
      return 0;
    }
    case WM_SETCURSOR: SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(_ui_krn_get_cursor(l)))); return 1;
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEMOVE:
      if (outer) uit()._ui_help_event(l, 3);
      return 0;
    case UINT_POINTER_ENTER:
      if (outer && (wparam & comp::kNoHelp) == 0) uit()._ui_help_event(l, 1);
      return 0;
    case UINT_POINTER_LEAVE:
      if (outer && (wparam & comp::kNoHelp) == 0) uit()._ui_help_event(l, 2);
      return 0;
    case WM_KEYDOWN:
      if (wparam == VK_TAB) {
        const int shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0 ? static_cast<int>(UI_KEY_SHIFT) : 0;
        _ui_focus_key(l, (9 << 16) | 9 | shift);
        return 0;
      }
      [[fallthrough]];
    case WM_SYSKEYDOWN: {
      MSG m{};
      m.hwnd = w, m.message = message, m.wParam = wparam, m.lParam = lparam;
      _ui_key_translate(l, &m);
      break;
    }
    default: break;
  }
  return DefWindowProcW(w, message, wparam, lparam);
}

// ---- Views ----------------------------------------------------------------------------------

ui_view_t** view_parts(DBHandle l) { return static_cast<ui_view_t**>(_ui_attr_retrieve_ptr(l, UI_class_parts_Attr)); }
ui_view_t* work_view(DBHandle l) {
  ui_view_t** p = view_parts(l);
  return p != nullptr ? p[2] : nullptr;
}
ui_view_t* clip_of(ui_view_t* work) { return work != nullptr ? reinterpret_cast<ui_view_t*>(work->base.parent) : nullptr; }

void view_draw(ui_view_t* v, ui_gc_t* gc) {
  const DBHandle l = comp::owner_of(v);
  if (get(l, UI_decorated_Attr, 1) != 0) {
    scrlayout_paint(l, gc);
    return;
  }
  const int color = get(l, UI_background_color_Attr, 20);
  if (color == -1 || color == comp::kNoColor) return;
  ui_rect_t b{};
  _ui_gr_get_bounds(gc, &b);
  _ui_gr_set_foreground(gc, color);
  _ui_gr_fill_rectangle(gc, 0, b.x, b.y, b.width, b.height);
}

// The clip and work views paint the content's background.
void inner_draw(ui_view_t* v, ui_gc_t* gc) {
  const int color = get(comp::owner_of(v), UI_background_color_Attr, 20);
  if (color == -1 || color == comp::kNoColor) return;
  ui_rect_t b{};
  _ui_gr_get_bounds(gc, &b);
  _ui_gr_set_foreground(gc, color);
  _ui_gr_fill_rectangle(gc, 0, b.x, b.y, b.width, b.height);
}

void view_enter(ui_view_t* v, ui_winobj_event_t* e) {
  if (e == nullptr || (e->detail & 2) == 0) uit()._ui_help_event(comp::owner_of(v), 1);
}
void view_exit(ui_view_t* v, ui_winobj_event_t* e) {
  if (e == nullptr || (e->detail & 2) == 0) uit()._ui_help_event(comp::owner_of(v), 2);
}

ui_view_t* inner_view(DBHandle l, ui_view_t* parent) {
  ui_view_methods m{};
  m.Paint = inner_draw;
  ui_view_t* v = _ui_view_create(sizeof(ui_view_t), &m);
  if (v == nullptr) return nullptr;
  v->base.component = l;
  _ui_view_insert(parent, v, 0, nullptr);
  return v;
}

int view_create(DBHandle l) {
  static const char* const fn = "_uint_scrlayout_view_create";
  ui_view_methods m{};
  m.Paint = view_draw;
  m.Enter = view_enter;
  m.Move = _ui_view_enter_help;
  m.Exit = view_exit;
  ui_view_t* outer = comp::create_main_view(l, &m);
  if (outer == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create layout control: %s", fn, path(l));
    return -1;
  }
  ui_view_t* clip = inner_view(l, outer);
  ui_view_t* work = clip != nullptr ? inner_view(l, clip) : nullptr;
  if (work == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error creating work region for layout: %s", fn, path(l));
    if (clip != nullptr) _ui_view_destroy(&clip);
    _ui_destroy_main_views(l);
    return -1;
  }
  view_parts(l)[2] = work;
  comp::update_view_cursor(l, outer);
  return 0;
}

int view_modify(DBHandle l, int attribute) {
  ui_view_t* v = comp::main_view(l);
  if (v == nullptr) return 0;
  switch (attribute) {
    case UI_visible_Attr: _ui_view_show(v, get(l, UI_visible_Attr) != 0 ? 0 : 1); break;
    case UI_cursor_Attr:
    case UI_sensitive_Attr: comp::update_view_cursor(l, v); return 0;
    case UI_foreground_color_Attr:
    case UI_background_color_Attr: _ui_view_invalidate(v, nullptr); break;
    default: return 0;
  }
  _ui_krn_child_notify(l, nullptr);
  return 0;
}

int view_destroy(DBHandle l) {
  ui_view_t** parts = view_parts(l);
  if (parts == nullptr) return 0;
  ui_view_t* work = parts[2];
  ui_view_t* clip = clip_of(work);
  if (work != nullptr && work != parts[0]) _ui_view_destroy(&work);
  if (clip != nullptr && clip != parts[0]) _ui_view_destroy(&clip);
  parts[2] = parts[0];
  return _ui_destroy_main_views(l);
}

void place_view(ui_view_t* v, const ui_rect_t& r) {
  if (v == nullptr) return;
  if (auto* parent = reinterpret_cast<ui_view_t*>(v->base.parent); parent != nullptr) {
    const ui_rect_t old{v->base.x, v->base.y, v->base.width, v->base.height};
    _ui_view_invalidate(parent, &old);
  }
  _ui_view_set_rect(v, r);
  _ui_view_invalidate(v, nullptr);
}

int view_set_geometry(DBHandle l, const ui_rect_t& outer, const ui_rect_t& work) {
  place_view(work_view(l), work);
  return _ui_set_main_view_geometry(l, outer.x, outer.y, outer.width, outer.height);
}

int view_scroll(DBHandle l, int x, int y, int width, int height) {
  ui_view_t* work = work_view(l);
  if (work == nullptr) return -1;
  place_view(work, {-x, -y, x + width, y + height});
  ui_view_t* clip = clip_of(work);
  if (clip != nullptr) place_view(clip, {clip->base.x, clip->base.y, width, height});
  _ui_krn_child_notify(l, nullptr);
  return 0;
}

int view_set_clip(DBHandle l, int x, int y, int width, int height) {
  ui_view_t* clip = clip_of(work_view(l));
  if (clip == nullptr) return -1;
  place_view(clip, {x, y, width, height});
  _ui_krn_child_notify(l, nullptr);
  return 0;
}

// A new view goes below its siblings: the bar, made after the outer view
// in the same parent, would lie under it, hidden and out of the pointer's
// reach.
int view_stack_bar(DBHandle l, DBHandle b) {
  ui_view_t* outer = comp::main_view(l);
  ui_view_t* bar = comp::main_view(b);
  if (outer == nullptr || bar == nullptr || outer->base.parent == nullptr ||
      bar->base.parent != outer->base.parent)
    return -1;
  for (ui_view_t* v = outer->previous; v != nullptr; v = v->previous) {
    if (v == bar) return 0;  // already above
  }
  _ui_view_insert(reinterpret_cast<ui_view_t*>(outer->base.parent), bar, 0, outer);
  return 0;
}

const scrlayout_ops kViews = {view_create, _ui_hide_main_view, view_destroy, view_modify,
                              view_set_geometry, view_scroll, view_set_clip, view_stack_bar};

}  // namespace scrl

const scrlayout_ops* scrlayout_platform() {
  if (_ui_display_type() != 2) return nullptr;
  return comp::windowless() ? &scrl::kViews : &scrl::kWin32;
}
