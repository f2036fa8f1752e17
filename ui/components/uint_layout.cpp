// The Layout's Windows part: its window class, its child window (always a
// real one: it hosts virtual children), visibility, geometry and painting, and its window procedure.
#include <cstring>

#include "comp_common.h"
#include "layout_internal.h"
#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/window.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/layout.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "plat/wm_input.h"
#include "uiplatform/focus.h"
#include "uiplatform/graphics.h"
#include "uiplatform/keys.h"
#include "uiplatform/redraw.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"
#include "uicomponents/view_rows.h"

using namespace lay;

namespace {

using comp::kNoHelp;
constexpr int kInferior = 4;
// SetWindowPos: the old contents are not kept.
constexpr UINT kNoCopyBits = 0x0100;

ATOM g_layout_atom = 0;

HWND* window_parts(DBHandle layout) {
  return static_cast<HWND*>(_ui_attr_retrieve_ptr(layout, UI_class_parts_Attr));
}
HWND layout_window(DBHandle layout) {
  HWND* parts = window_parts(layout);
  return parts != nullptr ? parts[0] : nullptr;
}

void set_parts(DBHandle layout, HWND window) {
  auto* parts = static_cast<HWND*>(getmem(3 * sizeof(HWND)));
  parts[0] = parts[1] = parts[2] = window;
  _ui_attr_modify_value(layout, UI_class_parts_Attr, static_cast<void*>(parts));
}

DBHandle layout_from(HWND window) {
  return static_cast<DBHandle>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

HWND nursery_of(DBHandle layout) {
  DBHandle nursery = DB_HANDLE_ERROR;
  const DBHandle parent = _ui_krn_get_parent(layout);
  if (_ui_krn_get_nursery(parent, layout, &nursery) != 0 || nursery == DB_HANDLE_ERROR || nursery == 0) {
    return _uint_get_app_window();
  }
  const auto* parts = static_cast<HWND const*>(_ui_attr_retrieve_ptr(nursery, UI_class_parts_Attr));
  return parts != nullptr && parts[2] != nullptr ? parts[2] : _uint_get_app_window();
}

int uint_layout_modify(DBHandle layout, int attribute) {
  HWND w = layout_window(layout);
  if (w == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to retrieve class parts for dialog: %s", "_uint_layout_modify",
                  db_key_name(layout));
    return -1;
  }
  switch (attribute) {
    case UI_visible_Attr:
      if (get(layout, UI_visible_Attr) != 0) {
        const BOOL was_visible = IsWindowVisible(w);
        ShowWindow(w, SW_SHOW);
        if (was_visible == FALSE) {
          InvalidateRect(w, nullptr, TRUE);
          _ui_krn_child_notify(layout, nullptr);
        }
      } else {
        ShowWindow(w, SW_HIDE);
        _ui_krn_child_notify(layout, nullptr);
      }
      break;
    case UI_cursor_Attr:
      if (_uint_has_capture(w) != 0 || _uint_is_hover_window(w) != 0) {
        SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(_ui_krn_get_cursor(layout))));
      }
      break;
    case UI_bitmap_Attr:
    case UI_label_Attr:
    case UI_sensitive_Attr:
    case UI_foreground_color_Attr:
    case UI_background_color_Attr:
      InvalidateRect(w, nullptr, TRUE);
      _ui_krn_child_notify(layout, nullptr);
      break;
    default: break;
  }
  return 0;
}

int uint_layout_realize(DBHandle layout) {
  const ATOM atom = _uint_layout_register();
  // A Layout is always a real window: it hosts the virtual children.
  HWND w = atom != 0 ? CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(atom)), nullptr,
                                       WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0, nursery_of(layout),
                                       nullptr, _uint_get_instance(), nullptr)
                     : nullptr;
  if (w == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create layout control: %s", "_uint_layout_realize", path(layout));
    return -1;
  }
  SetWindowLongPtrW(w, GWLP_USERDATA, static_cast<LONG_PTR>(layout));
  set_parts(layout, w);
  if (uint_layout_modify(layout, UI_visible_Attr) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error initializing UI_visible_Attr for layout: %s", "_uint_layout_realize",
                  path(layout));
    return -1;
  }
  return 0;
}

int uint_layout_unmanage(DBHandle layout) {
  HWND w = layout_window(layout);
  if (w == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to retrieve class parts for layout: %s", "_uint_layout_unmanage",
                  path(layout));
    return -1;
  }
  ShowWindow(w, SW_HIDE);
  return 0;
}

int uint_layout_destroy(DBHandle layout) {
  HWND* parts = window_parts(layout);
  if (parts == nullptr) return 0;
  DestroyWindow(parts[0]);
  freemem(parts);
  _ui_attr_modify_value(layout, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

void invalidate(HWND w, int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return;
  const RECT r{x, y, x + width, y + height};
  InvalidateRect(w, &r, TRUE);
}

int uint_layout_set_geometry(DBHandle layout, int x, int y, int width, int height) {
  HWND w = layout_window(layout);
  if (w == nullptr) return -1;
  RECT old{};
  GetWindowRect(w, &old);
  MapWindowPoints(nullptr, GetParent(w), reinterpret_cast<LPPOINT>(&old), 2);
  const int old_w = old.right - old.left, old_h = old.bottom - old.top;
  const bool visible = get(layout, UI_visible_Attr) != 0;
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
  const bool moves = old.left != x || old.top != y, sizes = old_w != width || old_h != height;
  if (!moves) flags |= SWP_NOMOVE;
  if (!sizes) flags |= SWP_NOSIZE;
  if (moves && sizes) flags |= kNoCopyBits;
  _uint_set_window_pos(w, nullptr, x, y, width, height, flags);
  if (!visible) return 0;
  const int background = get(layout, UI_background_color_Attr);
  if (get(layout, UI_decorated_Attr) != 0 && background != kNoColor && sizes) {
    const int min_w = width < old_w ? width : old_w, min_h = height < old_h ? height : old_h;
    if (old_h != height) {
      const int band = get(layout, UI_bottom_decor_dim_Attr);
      invalidate(w, 0, min_h - band, min_w, band);
    }
    if (old_w != width) {
      const int band = get(layout, UI_right_decor_dim_Attr);
      invalidate(w, min_w - band, 0, band, min_h);
    }
    int was[4] = {}, now[4] = {};
    const int had = layout_label_rect(layout, old_w, was), has_now = layout_label_rect(layout, width, now);
    if (had != has_now || std::memcmp(was, now, sizeof was) != 0) {
      if (had == 1) invalidate(w, was[0], was[1], was[2], was[3]);
      if (has_now == 1) invalidate(w, now[0], now[1], now[2], now[3]);
    }
  } else if (background == kNoColor) {
    InvalidateRect(w, nullptr, FALSE);
  }
  _ui_krn_child_notify(layout, nullptr);
  return 0;
}

const layout_ops kLayoutWin32 = {uint_layout_realize, uint_layout_unmanage, uint_layout_destroy,
                                 uint_layout_modify, uint_layout_set_geometry};

LRESULT uint_layout_wnd_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT handled = 0;
  if (_uint_vwin_parent_proc(w, message, wparam, lparam, &handled) != 0) return handled;
  const DBHandle layout = layout_from(w);
  if (layout == 0 || layout == DB_HANDLE_ERROR || db_key_is_valid(layout) == 0 ||
      window_parts(layout) == nullptr) {
    if (layout != 0 && layout != DB_HANDLE_ERROR && db_key_is_valid(layout) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error retrieving UI_class_parts_Attr for Layout <%s>",
                    "_uint_layout_wnd_proc", path(layout));
    }
    return DefWindowProcW(w, message, wparam, lparam);
  }
  switch (message) {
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
        layout_paint(layout, &gc);
        _ui_gr_close_gc(&gc);
      }
      return 0;
    }
    case WM_SETCURSOR: SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(_ui_krn_get_cursor(layout)))); return 1;
    case WM_ERASEBKGND: return 1;
    case WM_NCHITTEST: {
      if (get(layout, UI_style_id_Attr) == 1 || get(layout, UI_system_function_Attr) != 0)
        return HTTRANSPARENT;
      POINT p{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      ScreenToClient(w, &p);
      HWND hit = ChildWindowFromPointEx(w, p, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
      if (hit == w || hit == nullptr) return DefWindowProcW(w, message, wparam, lparam);
      return HTTRANSPARENT;
    }
    case WM_KEYDOWN:
      if (wparam == VK_TAB) {
        // Tab moves the focus on, Shift+Tab back.
        const int shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0 ? static_cast<int>(UI_KEY_SHIFT) : 0;
        _ui_focus_key(layout, (9 << 16) | 9 | shift);
        return 0;
      }
      [[fallthrough]];
    case WM_SYSKEYDOWN: {
      // Other keys go to the toolkit's key dispatch.
      MSG m{};
      m.hwnd = w, m.message = message, m.wParam = wparam, m.lParam = lparam;
      _ui_key_translate(layout, &m);
      break;
    }
    case WM_SYSCHAR: {
      // Alt with a character is a mnemonic the window must not beep at.
      MSG m{};
      m.hwnd = w, m.message = message, m.wParam = wparam, m.lParam = lparam;
      const ui_keycode_t key = _ui_key_from_msg(&m);
      if ((key & (UI_KEY_SHIFT | UI_KEY_CTRL | UI_KEY_ALT)) == UI_KEY_ALT &&
          !(ui_key_id(key) <= 0x20 && (key & 0xFFFF) < 33)) {
        return 0;
      }
      break;
    }
    case WM_MOUSEMOVE: uit()._ui_help_event(layout, 3); return 0;
    case UINT_POINTER_ENTER:
      if (HIWORD(wparam) != kInferior) layout_enter_exit(layout, kActEnter);
      if ((wparam & kNoHelp) == 0) uit()._ui_help_event(layout, 1);
      return 0;
    case UINT_POINTER_LEAVE:
      if ((wparam & kNoHelp) == 0) uit()._ui_help_event(layout, 2);
      if (HIWORD(wparam) != kInferior) layout_enter_exit(layout, kActExit);
      return 0;
    default: break;
  }
  return DefWindowProcW(w, message, wparam, lparam);
}

// ---- Windowless views --------------------------------------------------------

DBHandle layout_of(ui_view_t* v) { return comp::owner_of(v); }

void uint_layout_view_draw(ui_view_t* v, ui_gc_t* gc) { layout_paint(layout_of(v), gc); }

void uint_layout_view_enter(ui_view_t* v, ui_winobj_event_t* e) {
  if (e == nullptr || e->detail != UI_VIEW_INFERIOR) layout_enter_exit(layout_of(v), kActEnter);
  uit()._ui_help_event(layout_of(v), 1);
}

void uint_layout_view_exit(ui_view_t* v, ui_winobj_event_t* e) {
  uit()._ui_help_event(layout_of(v), 2);
  if (e == nullptr || e->detail != UI_VIEW_INFERIOR) layout_enter_exit(layout_of(v), kActExit);
}

int uint_layout_view_create(DBHandle layout) {
  ui_view_methods m{};
  m.Paint = uint_layout_view_draw;
  m.Enter = uint_layout_view_enter;
  m.Move = _ui_view_enter_help;
  m.Exit = uint_layout_view_exit;
  ui_view_t* v = comp::create_main_view(layout, &m);
  if (v == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create layout control: %s", "_uint_layout_view_create",
                  path(layout));
    return -1;
  }
  comp::update_view_cursor(layout, v);
  return 0;
}

int uint_layout_view_modify(DBHandle layout, int attribute) {
  ui_view_t* v = comp::main_view(layout);
  if (v == nullptr) return 0;
  switch (attribute) {
    case UI_visible_Attr: _ui_view_show(v, get(layout, UI_visible_Attr) != 0 ? 0 : 1); break;
    case UI_cursor_Attr: comp::update_view_cursor(layout, v); return 0;
    case UI_sensitive_Attr:
      comp::update_view_cursor(layout, v);
      _ui_view_invalidate(v, nullptr);
      break;
    case UI_bitmap_Attr:
    case UI_label_Attr:
    case UI_foreground_color_Attr:
    case UI_background_color_Attr: _ui_view_invalidate(v, nullptr); break;
    default: return 0;
  }
  _ui_krn_child_notify(layout, nullptr);
  return 0;
}

int uint_layout_view_destroy(DBHandle layout) { return _ui_destroy_main_views(layout); }

const layout_ops kLayoutViews = {uint_layout_view_create, _ui_hide_main_view,
                                 uint_layout_view_destroy, uint_layout_view_modify,
                                 _ui_set_main_view_geometry};

}  // namespace

ATOM _uint_layout_register() {
  return comp::register_class(&g_layout_atom, u"Layout", uint_layout_wnd_proc, COLOR_BTNFACE,
                              "_uint_layout_register",
                              "%s - failed to register Layout class_uint_layout_register");
}

const layout_ops* layout_platform() {
  if (_ui_display_type() != 2) return nullptr;
  return comp::windowless() ? &kLayoutViews : &kLayoutWin32;
}

void layout_redraw_window(DBHandle layout) {
  if (comp::windowless()) {
    _ui_view_invalidate(comp::main_view(layout), nullptr);
  } else if (HWND w = layout_window(layout); w != nullptr) {
    _ui_window_redraw(w, 0);
  }
}
