// The BrowserWindow's native part: a real child window of class
// "BrowserWindow" for the browser to live in, or a windowless view with a
// window object of its own; both paint the framed area, pass the focus on
// to the browser and offer it the keys of its own windows.
#include "browserwindow_internal.h"
#include "container_common.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/window.h"
#include "uicomponents/comp_window.h"
#include "uicomponents/display_flags.h"
#include "uicomponents/view_rows.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/geometry.h"
#include "uikernel/relations.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/focus.h"
#include "uiplatform/keys.h"
#include "uiplatform/uint.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/vwin.h"
#include "uiplatform/winobj.h"
#include "rtlcore/memmgr.h"

namespace brow {

using vals::get;

namespace {

// A key message of a foreign window inside a toolkit window, forwarded by
// the event loop with the address of its message record.
constexpr UINT kForeignKey = 0x7403;
// Bit 1 of the high word of an enter or leave message's wParam: not the
// pointer's own crossing.

ATOM g_atom = 0;

// Passes the window message on in the browser's own record, which lives on the stack and is valid
// only during the call. Without a browser or a bound focus function it does nothing.
void tell_focus(DBHandle c, HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  void* b = browser_of(c);
  if (b == nullptr || bound().focus == nullptr) return;
  const ui_browser_msg_t m{w, message, wparam, lparam};
  bound().focus(b, &m);
}

// A key pressed while the component has the focus.
void key_down(DBHandle c, HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  // The key translation takes a whole MSG, so one is rebuilt from the parts; its time and pointer
  // position stay zero.
  MSG m{};
  m.hwnd = w, m.message = message, m.wParam = wparam, m.lParam = lparam;
  const ui_keycode_t key = _ui_key_from_msg(&m);
  // Key id 9 goes to the focus handling, after display bit 3 is set; other keys go to the general
  // dispatch.
  if (ui_key_id(key) == 9) {
    _ui_comp_set_display_bit3(c, 1);
    _ui_focus_key(c, static_cast<int>(key));
  } else {
    _ui_key_dispatch(c, key, 0);
  }
}

// Whether the focus lies in w or in a child window of it.
bool focus_within(HWND w) {
  // Climbs from the focus window towards its ancestors and stops at the first one without
  // WS_CHILD. GetParent would return the owner of a popup, and a popup owned by w must not count
  // as lying inside it.
  for (HWND f = GetFocus(); f != nullptr; f = (GetWindowLongPtrW(f, GWL_STYLE) & WS_CHILD) != 0 ? GetParent(f) : nullptr)
    if (f == w) return true;
  return false;
}

LRESULT wnd_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  // Virtual children get the first look at each message; if one takes it, its result is the
  // answer.
  if (LRESULT r = 0; _uint_vwin_parent_proc(w, message, wparam, lparam, &r) != 0) return r;
  // A real window: its user data is its own, never a virtual child's.
  const auto c = static_cast<DBHandle>(GetWindowLongPtrW(w, GWLP_USERDATA));
  // The user data is 0 until window_create stores the handle after CreateWindowExW returns, so
  // messages sent during creation get the default handling.
  if (!vals::alive(c)) return DefWindowProcW(w, message, wparam, lparam);
  switch (message) {
    case WM_SETFOCUS:
      // The kernel learns of the focus before the browser does, and the same order holds when it
      // is lost.
      uit()._ui_help_event(c, 5);
      _ui_focus_in(c);
      tell_focus(c, w, message, wparam, lparam);
      return 0;
    case WM_KILLFOCUS:
      _ui_focus_out(c);
      tell_focus(c, w, message, wparam, lparam);
      return 0;
    case WM_PAINT: return ctnr::paint_by_print(w);
    case WM_PRINTCLIENT: vals::print_client(c, w, wparam, lparam, draw_with_background); return 0;
    case WM_SETCURSOR: ctnr::show_cursor(c); return 1;
    // Claims the erase without doing it, so Windows does not fill the window first;
    // draw_with_background paints the background with the rest.
    case WM_ERASEBKGND: return 1;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Handled only if this window itself has the focus, not a child. The message then still
      // reaches DefWindowProcW, which keeps system keys such as Alt+F4 working.
      if (GetFocus() == w) key_down(c, w, message, wparam, lparam);
      break;
    case WM_MOUSEMOVE: uit()._ui_help_event(c, 3); return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      uit()._ui_help_event(c, 4);
      // If the focus is already in the browser's own child window, a click here must not pull it
      // away.
      if (!focus_within(w)) _ui_krn_set_focus(c);
      return 0;
    case UINT_VWIN_ENTER:
    case UINT_VWIN_LEAVE:
      if ((wparam & UINT_CROSSING_VIRTUAL_BIT) == 0) uit()._ui_help_event(c, message == UINT_VWIN_ENTER ? 1 : 2);
      return 0;
    case kForeignKey: {
      // lparam is the address of the event loop's own record, so changing it below changes what
      // the loop goes on with.
      auto* m = reinterpret_cast<MSG*>(lparam);
      if (m == nullptr) return 0;
      const bool press = m->message == WM_KEYDOWN || m->message == WM_SYSKEYDOWN;
      // Only key presses and releases are offered to the browser; other messages are left alone.
      if (!press && m->message != WM_KEYUP && m->message != WM_SYSKEYUP) return 0;
      void* b = browser_of(c);
      const ui_browser_msg_t record{m->hwnd, m->message, m->wParam, m->lParam};
      const bool used = b != nullptr && bound().accelerator != nullptr && bound().accelerator(b, &record) != 0;
      // The browser has first choice. A press it leaves is treated as pressed in this window; a
      // release it leaves needs nothing further here.
      if (press && !used) key_down(c, w, m->message, m->wParam, m->lParam);
      // A key the browser used goes nowhere else, its own window included.
      if (used) m->message = WM_NULL;
      // The 1 tells the sender that the key is used up.
      return used ? 1 : 0;
    }
    default: break;
  }
  return DefWindowProcW(w, message, wparam, lparam);
}

int window_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  const ATOM atom = ctnr::register_class(&g_atom, u"BrowserWindow", wnd_proc, {}, COLOR_WINDOW,
                                         "_uint_browserwin_register", "%s - failed to register BrowserWindow class");
  // WS_CLIPCHILDREN keeps this window's painting off the browser's child window. WS_VISIBLE is
  // left out, so nothing shows until the geometry or visibility is set.
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  if (get(c, UI_sensitive_Attr) == 0) style |= WS_DISABLED;
  // A class atom may stand in for the class name when passed in the low word of the pointer. A
  // failed registration skips the call and shares the error path below.
  HWND w = atom != 0 ? CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(atom)), nullptr, style, 0,
                                       0, 0, 0, comp::nursery_window(c), nullptr, _uint_get_instance(), nullptr)
                     : nullptr;
  if (w == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create BrowserWindow window: %s", "_uint_browserwin_create",
                  name != nullptr ? name : "");
    return -1;
  }
  SetWindowLongPtrW(w, GWLP_USERDATA, static_cast<LONG_PTR>(c));
  // All three slots name the same window, since it has no separate frame or inner window. The
  // array stays with the component until window_destroy hands it to drop_parts.
  auto* parts = static_cast<HWND*>(getmem(3 * sizeof(HWND)));
  parts[0] = parts[1] = parts[2] = w;
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(parts));
  _ui_attr_modify_value(c, UI_naked_window_Attr, static_cast<void*>(w));
  return 0;
}

int window_modified(DBHandle c, int id) {
  HWND w = comp::window_of(c);
  if (w == nullptr) return 0;
  switch (id) {
    case UI_visible_Attr: ShowWindow(w, get(c, UI_visible_Attr) != 0 ? SW_SHOW : SW_HIDE); break;
    case UI_sensitive_Attr: EnableWindow(w, get(c, UI_sensitive_Attr) != 0 ? TRUE : FALSE); break;
    case UI_foreground_color_Attr:
    case UI_background_color_Attr: InvalidateRect(w, nullptr, TRUE); break;
    case UI_cursor_Attr:
      // The cursor is changed at once only while the pointer is over the window or captured by it;
      // otherwise the next WM_SETCURSOR picks up the new one.
      if (_uint_get_hover_window() == w || _uint_has_capture(w) != 0) ctnr::show_cursor(c);
      break;
    default: break;
  }
  return 0;
}

int window_destroy(DBHandle c) {
  HWND w = comp::window_of(c);
  // DestroyWindow sends messages to wnd_proc before it returns, so the parts are dropped only
  // afterwards. They are dropped even if there is no window.
  if (w != nullptr) DestroyWindow(w);
  ctnr::drop_parts(c, vals::get_ptr(c, UI_class_parts_Attr));
  return 0;
}

int window_set_geometry(DBHandle c, int x, int y, int width, int height) {
  HWND w = comp::window_of(c);
  if (w == nullptr) return -1;
  const bool visible = get(c, UI_visible_Attr) != 0;
  // The first call also shows a visible component, because the window was created hidden. Focus
  // activation and stacking order are left as they are.
  SetWindowPos(w, nullptr, x, y, width, height, SWP_NOACTIVATE | SWP_NOZORDER | (visible ? SWP_SHOWWINDOW : 0));
  if (visible) InvalidateRect(w, nullptr, FALSE);
  return 0;
}

const vals::ops kWindows = {window_create, window_modified, window_destroy, window_set_geometry};

// ---- Windowless views -------------------------------------------------------------------------

void view_paint(ui_view_t* v, ui_gc_t* target) {
  // A view can be asked to paint after its component has gone, so the owner is checked first.
  const DBHandle c = comp::owner_of(v);
  if (vals::alive(c)) vals::paint_buffered(c, nullptr, target, draw_with_background);
}
void view_down(ui_view_t* v, ui_winobj_event_t*) {
  const DBHandle c = comp::owner_of(v);
  // A view has no disabled state from Windows to hold clicks back, as WS_DISABLED does for the
  // real window, so sensitivity is tested here.
  if (get(c, UI_sensitive_Attr) == 0) return;
  uit()._ui_help_event(c, 4);
  _ui_krn_set_focus(c);
}
void view_focus_in(ui_view_t* v, ui_winobj_event_t*) {
  const DBHandle c = comp::owner_of(v);
  uit()._ui_help_event(c, 5);
  _ui_focus_in(c);
}
void view_focus_out(ui_view_t* v, ui_winobj_event_t*) { _ui_focus_out(comp::owner_of(v)); }
void view_key_down(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = comp::owner_of(v);
  // A missing event counts as key 0.
  const auto key = static_cast<ui_keycode_t>(e != nullptr ? e->key : 0);
  if (ui_key_id(key) == 9) {
    _ui_focus_key(c, static_cast<int>(key));
  } else {
    _ui_key_dispatch(c, key, 0);
  }
}
void view_key_up(ui_view_t*, ui_winobj_event_t*) {}

int view_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  ui_view_methods m{};
  m.Paint = view_paint;
  m.Enter = _ui_view_enter_help;
  m.Move = _ui_view_enter_help;
  m.Exit = _ui_view_leave_help;
  // All three buttons do the same: raise the help event and take the focus.
  m.LeftDown = view_down;
  m.MiddleDown = view_down;
  m.RightDown = view_down;
  m.FocusIn = view_focus_in;
  m.FocusOut = view_focus_out;
  m.KeyDown = view_key_down;
  m.KeyUp = view_key_up;
  if (ctnr::create_main_view(c, &m, "%s - failed to create BrowserWindow window: %s", "_ui_browserwin_view_create",
                             name) != 0)
    return -1;
  // The browser needs a native window of its own to live in.
  ui_view_t* v = comp::main_view(c);
  // Must come before the host is read. The host's instance and window are then published as the
  // naked attributes; without a host those attributes stay as they were.
  _ui_view_ensure_host(v);
  if (v->host != nullptr) {
    _ui_attr_modify_value(c, UI_naked_display_Attr, static_cast<void*>(v->host->instance));
    _ui_attr_modify_value(c, UI_naked_window_Attr, static_cast<void*>(v->host->window));
  }
  return 0;
}

int view_modified(DBHandle c, int id) {
  ui_view_t* v = comp::main_view(c);
  // The flag runs opposite to the attribute: 0 shows the view and 1 hides it.
  if (v != nullptr && id == UI_visible_Attr) _ui_view_show(v, get(c, UI_visible_Attr) != 0 ? 0 : 1);
  return 0;
}

int view_set_geometry(DBHandle c, int x, int y, int width, int height) {
  ui_view_t* v = comp::main_view(c);
  if (v == nullptr) return -1;
  const int r[4] = {x, y, width, height};
  ctnr::place_view(v, r);
  // Shown only after it has been placed, so it does not appear at its old position.
  if (get(c, UI_visible_Attr) != 0) _ui_view_show(v, 0);
  return 0;
}

const vals::ops kViews = {view_create, view_modified, _ui_destroy_main_views, view_set_geometry};

}  // namespace

// Hands both tables to vals::pick, so the rest of the class calls the same four functions
// whichever kind is in use.
const vals::ops* platform() { return vals::pick(&kWindows, &kViews); }

}  // namespace brow
