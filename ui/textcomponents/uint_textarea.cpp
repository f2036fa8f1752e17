// The TextArea on screen: its two windows of the class "TextArea" (or, in
// the windowless mode, two views), the class's size, resize, focus and wheel
// methods, and the event core that turns pointer, key, focus and scroll-bar
// events into caret moves, selections, key commands and typed text.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "plat/dialog.h"
#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "rtlcore/memmgr.h"
#include "textarea_internal.h"
#include "uicomponents/value_helpers.h"
#include "uicomponents/view_rows.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/action_list.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/cursors.h"
#include "uiplatform/focus.h"
#include "uiplatform/graphics.h"
#include "uiplatform/help.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiplatform/timers.h"
#include "uiplatform/uint.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/vwin.h"
#include "uiplatform/winobj.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/genclass_upcalls.h"
#include "uiresources/instances.h"
#include "uiresources/trail.h"
#include "uitextcomponents/textarea.h"

using namespace ta;

namespace {

// Event core codes.
constexpr int kPress = 1, kRelease = 2, kText = 8, kTimer = 9, kMotion = 12, kMenuPress = 21,
              kFocusIn = UI_FocusIn_Action, kFocusOut = UI_FocusOut_Action, kKey = UI_Key_Action,
              kEnter = UI_Enter_Action, kExit = UI_Exit_Action, kKeyDown = UI_KeyDown_Action,
              kKeyUp = UI_KeyUp_Action, kGrabRemoved = UI_GrabRemoved_Action, kPreamble = 0x8000,
              kCompose = 0x8003, kReadingOrder = 0x8004;
// Actions.
constexpr int kActionArm = UI_Arm_Action, kActionFocus = UI_Focus_Action,
              kActionKey = UI_Key_Action, kActionEnter = UI_Enter_Action,
              kActionExit = UI_Exit_Action, kActionLink = UI_Link_Action;
// Redraw flags.
constexpr int kRedrawText = 1, kRedrawHorz = 2, kRedrawVert = 4, kRedrawBars = 6,
              kRedrawWhole = 16, kRedrawCaret = 32, kRedrawCaretLine = 64;
// Key ids.
constexpr int kIdLeft = 4, kIdRight = 5, kIdHome = 12, kIdEnd = 14, kIdCopy = 151, kIdF4 = 18;
// Timer details.
constexpr int kBlink = 1, kAutoScroll = 2;
constexpr int kClickSlop = 5;

// The state of the pointer and keys that all TextAreas share.
struct InputState {
  long time = 0;
  int count = 0;
  int x = 0, y = 0;
  DBHandle component = DB_HANDLE_ERROR;
  bool drag_select = false;
  ui_timer_t* auto_scroll = nullptr;
  DBHandle auto_scroll_component = DB_HANDLE_ERROR;
  int scroll_x = 0, scroll_y = 0;
  UINT shift_scan = 0;
};
InputState g_input;

ATOM g_atom = 0;
int (*g_super_destroy)(DBHandle) = nullptr;

bool alive(DBHandle c) { return c != DB_HANDLE_ERROR && c != 0 && db_key_is_valid(c) != 0; }

bool views() { return comp::windowless(); }

// The class parts record: outer, active, outer.
void* const* parts_of(DBHandle c) {
  return static_cast<void* const*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
}
HWND outer_window(DBHandle c) {
  void* const* p = parts_of(c);
  return p != nullptr && !views() ? static_cast<HWND>(p[0]) : nullptr;
}
HWND active_window(DBHandle c) {
  void* const* p = parts_of(c);
  return p != nullptr && !views() ? static_cast<HWND>(p[1]) : nullptr;
}
ui_view_t* outer_view(DBHandle c) {
  void* const* p = parts_of(c);
  return p != nullptr && views() ? static_cast<ui_view_t*>(p[0]) : nullptr;
}
ui_view_t* active_view(DBHandle c) {
  void* const* p = parts_of(c);
  return p != nullptr && views() ? static_cast<ui_view_t*>(p[1]) : nullptr;
}
bool realized(DBHandle c) { return parts_of(c) != nullptr; }

bool has_focus(DBHandle c) {
  if (views()) return active_view(c) != nullptr && _ui_view_get_focus() == active_view(c);
  HWND w = active_window(c);
  return w != nullptr && _uint_vwin_has_focus(w) != FALSE;
}

CaretGeometry* caret_record(DBHandle c) {
  return static_cast<CaretGeometry*>(_ui_attr_retrieve_ptr(c, kDependentData));
}

// The text rectangle in the component's coordinates.
void text_rect(DBHandle c, int* text, int* hbar = nullptr, int* vbar = nullptr) {
  const int outer[4] = {0, 0, get(c, UI_width_Attr), get(c, UI_height_Attr)};
  int h[4] = {}, v[4] = {};
  if (textarea_layout(c, outer, text, h, v) < 0) std::fill(text, text + 4, 0);
  if (hbar != nullptr) std::copy(h, h + 4, hbar);
  if (vbar != nullptr) std::copy(v, v + 4, vbar);
}

void invalidate_text(DBHandle c, const RECT* area) {
  if (views()) {
    if (ui_view_t* v = active_view(c); v != nullptr) {
      if (area == nullptr) {
        _ui_view_invalidate(v, nullptr);
      } else {
        const ui_rect_t r{area->left, area->top, area->right - area->left,
                          area->bottom - area->top};
        _ui_view_invalidate(v, &r);
      }
    }
  } else if (HWND w = active_window(c); w != nullptr) {
    _uint_vwin_invalidate_rect(w, area, FALSE);
  }
}

void invalidate_outer(DBHandle c) {
  if (views()) {
    if (ui_view_t* v = outer_view(c); v != nullptr) _ui_view_invalidate(v, nullptr);
  } else if (HWND w = outer_window(c); w != nullptr) {
    InvalidateRect(w, nullptr, FALSE);
  }
}

// ---- The caret --------------------------------------------------------------------------------

// The blink timers by component; _CaretTimer tells that one runs.
std::map<DBHandle, ui_timer_t*>& blink_timers() {
  static std::map<DBHandle, ui_timer_t*> timers;
  return timers;
}

void stop_blink(DBHandle c) {
  auto& timers = blink_timers();
  if (const auto it = timers.find(c); it != timers.end()) {
    _ui_timer_kill(it->second);
    timers.erase(it);
  }
  if (alive(c)) _ui_attr_modify_value(c, kCaretTimer, static_cast<void*>(nullptr));
}

int timer_cb(void* data, void* argument) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  if (!alive(c)) return 0;
  const int detail = static_cast<int>(reinterpret_cast<intptr_t>(argument));
  if (detail == kAutoScroll && g_input.auto_scroll == nullptr) return 0;
  return textarea_event(c, kTimer, 0, detail, nullptr) != 0 ? 1 : 0;
}

void start_blink(DBHandle c) {
  stop_blink(c);
  if (CaretGeometry* g = caret_record(c); g != nullptr) g->shown = 1;
  ui_timer_t* t = _ui_timer_add(_ui_get_caret_blink_time(), timer_cb,
                                reinterpret_cast<void*>(static_cast<uintptr_t>(c)),
                                reinterpret_cast<void*>(static_cast<intptr_t>(kBlink)));
  if (t == nullptr) return;
  blink_timers()[c] = t;
  _ui_attr_modify_value(c, kCaretTimer, static_cast<void*>(t));
}

void stop_auto_scroll() {
  if (g_input.auto_scroll != nullptr) _ui_timer_kill(g_input.auto_scroll);
  g_input.auto_scroll = nullptr;
}

// The caret's rectangle in the active window, and the system caret and the
// input method moved there.
void place_caret(DBHandle c) {
  int caret[4] = {};
  int text[4] = {};
  text_rect(c, text);
  const int rect[4] = {0, 0, text[2], text[3]};
  if (textarea_toggle_caret(c, nullptr, rect, caret) != 0) return;
  if (HWND w = active_window(c); w != nullptr) {
    // The system caret lives in the real window a virtual one is part of.
    RECT in_host{};
    if (_uint_vwin_get_rect(w, &in_host) == FALSE) in_host = RECT{};
    SetCaretPos(in_host.left + caret[0], in_host.top + caret[1] + caret[3] / 2);
    RECT area{};
    _uint_vwin_get_client_rect(w, &area);
    _uint_vwin_ime_set_position(w, caret[0], caret[1], &area);
  }
}

void redraw_caret(DBHandle c) {
  int caret[4] = {}, text[4] = {};
  text_rect(c, text);
  const int rect[4] = {0, 0, text[2], text[3]};
  if (textarea_toggle_caret(c, nullptr, rect, caret) != 0) return;
  const RECT r{caret[0], caret[1], caret[0] + caret[2], caret[1] + caret[3]};
  invalidate_text(c, &r);
}

// ---- Painting -----------------------------------------------------------------------------------

// The text into the active window (w; null for the view), its rectangle
// the bounds of the context: a virtual window paints in its host's
// coordinates.
void paint_active(DBHandle c, HWND w, ui_gc_t* target, bool focused) {
  ui_gc_t gc{};
  if (_ui_gr_open_buffered_gc(w, target, &gc) != 0) return;
  ui_rect_t b{};
  _ui_gr_get_bounds(&gc, &b);
  const int rect[4] = {b.x, b.y, b.width, b.height};
  // A transparent area shows what its parent shows behind the text; the
  // text window sits at the text rectangle.
  if (const int bg = get(c, UI_background_color_Attr); bg < 0 || bg == 255) {
    int text[4] = {};
    text_rect(c, text);
    const int origin[2] = {b.x - text[0], b.y - text[1]};
    _ui_krn_parent_draw_background(c, rect, nullptr, origin, &gc);
  }
  textarea_draw_text(c, rect, &gc, focused ? 1 : 0);
  const CaretGeometry* g = caret_record(c);
  if (focused && g != nullptr && g->shown != 0) textarea_toggle_caret(c, &gc, rect, nullptr);
  _ui_gr_close_gc(&gc);
}

void paint_outer(DBHandle c, ui_gc_t* target) {
  ui_gc_t gc{};
  if (_ui_gr_open_buffered_gc(nullptr, target, &gc) != 0) return;
  ui_rect_t b{};
  _ui_gr_get_bounds(&gc, &b);
  const int rect[4] = {b.x, b.y, get(c, UI_width_Attr), get(c, UI_height_Attr)};
  const int bg = get(c, UI_background_color_Attr);
  if (bg >= 0 && bg != 255 && textarea_frame_part(c) < 0) {
    _ui_gr_set_foreground(&gc, bg);
    _ui_gr_fill_rectangle(&gc, 0, rect[0], rect[1], rect[2], rect[3]);
  }
  textarea_draw_background(c, rect, &gc, true);
  _ui_gr_close_gc(&gc);
}

// ---- Windows ------------------------------------------------------------------------------------

DBHandle component_of(HWND w) {
  return static_cast<DBHandle>(_uint_vwin_get_window_long(w, GWLP_USERDATA));
}

ui_keycode_t key_of(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  MSG m{};
  _uint_vwin_init_msg(&m, w, message, wparam, lparam);
  return _ui_key_from_msg(&m);
}

// Looks at the character message the key put in the queue.
bool peek_char(HWND w, MSG* m, UINT remove) {
  for (int i = 0; i < 8; ++i) {
    if (_uint_vwin_peek_message(m, w, WM_CHAR, WM_CHAR, remove) != FALSE) return true;
    if (_uint_vwin_peek_message(m, w, WM_SYSCHAR, WM_SYSCHAR, remove) != FALSE) return true;
  }
  return false;
}

void crossing(DBHandle c, HWND w, bool enter, int detail) {
  if (detail == UI_VIEW_INFERIOR) return;
  if (textarea_event(c, enter ? kEnter : kExit, 0, (detail & UI_VIEW_VIRTUAL) == 0 ? 1 : 0,
                     nullptr) != 0 &&
      alive(c)) {
    if (w != nullptr) InvalidateRect(w, nullptr, FALSE);
    _ui_krn_child_notify(c, nullptr);
  }
}

// Painted as its host paints it: through WM_PRINTCLIENT.
LRESULT paint_window(HWND w) { return _uint_vwin_paint_by_print(w); }

LRESULT outer_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message >= WM_MOUSEFIRST && message <= 0x20E && GetCapture() == w &&
      _ui_pointer_hide(w, 1) == 0) {
    // The capture that hid the pointer while typing: the pointer comes back
    // and the message goes where it points.
    _uint_forward_mouse_msg(w, message, wparam, lparam);
    return 0;
  }
  LRESULT result = 0;
  if (_uint_vwin_parent_proc(w, message, wparam, lparam, &result) != 0) return result;
  const auto c = static_cast<DBHandle>(GetWindowLongPtrW(w, GWLP_USERDATA));
  if (!alive(c)) return DefWindowProcW(w, message, wparam, lparam);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(w, &ps);
      SendMessageW(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
      EndPaint(w, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR:
      SetCursor(static_cast<HCURSOR>(
          _ui_cursor_by_name(_ui_krn_get_cursor(_ui_krn_get_parent(c)))));
      return 1;
    case WM_PRINTCLIENT: {
      if ((lparam & PRF_CHECKVISIBLE) != 0 && IsWindowVisible(w) == FALSE) return 0;
      ui_gc_t gc{};
      if (_ui_gr_open_dc_gc(w, reinterpret_cast<HDC>(wparam), &gc) == 0) {
        paint_outer(c, &gc);
        _ui_gr_close_gc(&gc);
      }
      return 0;
    }
    case UINT_POINTER_ENTER:
    case UINT_POINTER_LEAVE:
      crossing(c, w, message == UINT_POINTER_ENTER, HIWORD(wparam));
      return 0;
    default: break;
  }
  return DefWindowProcW(w, message, wparam, lparam);
}

POINT point_of(LPARAM lparam) {
  return POINT{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
}

void key_message(DBHandle c, HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  const ui_keycode_t k = key_of(w, message, wparam, lparam);
  const int id = ui_key_id(k);
  if ((k & UI_KEY_ALT) != 0 && id == kIdF4) _ui_pointer_hide(outer_window(c), 1);
  if ((lparam & (1 << 30)) == 0) textarea_event(c, kKeyDown, 0, static_cast<int>(k), nullptr);
  bool to_default = false;
  MSG pending{};
  // A character beyond ASCII that the key message also brings as WM_CHAR
  // arrives as typed text, once.
  if (alive(c) && _ui_key_native_char(k) > 127 && peek_char(w, &pending, PM_NOREMOVE) &&
      (pending.wParam < 32 || pending.wParam > 126))
    to_default = true;
  if (!to_default && alive(c)) {
    const int r = textarea_event(c, kKey, 0, static_cast<int>(k), nullptr);
    if (alive(c)) {
      bool handled = false;
      if (r == 0 && !((k & UI_KEY_ALT) != 0 && id == 126)) {
        if (get(c, UI_editable_Attr) != 0) {
          const int used = _ui_key_dispatch(c, k, 0);
          handled = message == WM_KEYDOWN || used != 0;
        } else {
          MSG m{};
          _uint_vwin_init_msg(&m, w, message, wparam, lparam);
          _ui_key_translate(c, &m);
        }
      }
      if (alive(c) && (r != 0 || (handled && get(c, UI_editable_Attr) != 0)))
        peek_char(w, &pending, PM_REMOVE);
    }
  }
  const bool shift = wparam == VK_SHIFT || wparam == VK_LSHIFT || wparam == VK_RSHIFT;
  g_input.shift_scan = shift && (GetKeyState(VK_CONTROL) & 0x8000) != 0
                           ? static_cast<UINT>((lparam >> 16) & 0xFF)
                           : 0;
}

UINT shift_scan_code(int vk) { return MapVirtualKeyExW(vk, MAPVK_VK_TO_VSC, GetKeyboardLayout(0)); }

// Ctrl with a Shift pressed and released alone: the Shift's side sets the
// reading order.
void reading_order_key_up(DBHandle c, UINT scan) {
  if (g_input.shift_scan != 0 && scan == g_input.shift_scan && alive(c))
    textarea_event(c, kReadingOrder, 0, scan == shift_scan_code(VK_RSHIFT) ? 1 : 0, nullptr);
  g_input.shift_scan = 0;
}

LRESULT active_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  const DBHandle c = component_of(w);
  if (!alive(c)) return _uint_vwin_default_proc(w, message, wparam, lparam);
  switch (message) {
    case WM_SETFOCUS: {
      HWND host = w;
      while (host != nullptr && IsWindow(host) == FALSE) host = _uint_vwin_get_parent(host);
      // An invisible caret: it keeps the input method and the
      // accessibility tools at the text's caret; the TextArea draws its own.
      if (host != nullptr) CreateCaret(host, nullptr, 0, 0);
      if (textarea_event(c, kFocusIn, 0, 0, nullptr) != 0 && alive(c)) {
        invalidate_outer(c);
        _ui_krn_child_notify(c, nullptr);
      }
      return 0;
    }
    case WM_KILLFOCUS:
      DestroyCaret();
      if (_uint_vwin_get_capture() == w) textarea_event(c, kGrabRemoved, 0, 0, nullptr);
      if (alive(c) && textarea_event(c, kFocusOut, 0, 0, nullptr) != 0 && alive(c)) {
        invalidate_outer(c);
        _ui_krn_child_notify(c, nullptr);
      }
      return 0;
    case WM_PAINT: return paint_window(w);
    case WM_CANCELMODE:
      if (_uint_vwin_get_capture() == w) {
        textarea_event(c, kGrabRemoved, 0, 0, nullptr);
        return 0;
      }
      break;
    case WM_SETCURSOR:
      SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(
          get(c, UI_highlight_Attr) != 0 ? "UI link cursor image" : _ui_krn_get_cursor(c))));
      return 1;
    case WM_ERASEBKGND: return 1;
    case WM_INPUTLANGCHANGE:
      textarea_event(c, kCompose, 0, 0, nullptr);
      if (alive(c)) textarea_event(c, kCompose, 0, 1, nullptr);
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      key_message(c, w, message, wparam, lparam);
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      const ui_keycode_t k = key_of(w, message, wparam, lparam);
      textarea_event(c, kKeyUp, 0, static_cast<int>(k), nullptr);
      reading_order_key_up(c, static_cast<UINT>((lparam >> 16) & 0xFF));
      break;
    }
    case WM_CHAR: {
      // Windows are Unicode: the character is the text.
      const WCHAR text[2] = {static_cast<WCHAR>(wparam), 0};
      if (text[0] == u'\r') return 0;
      textarea_event(c, kText, 0, 0, const_cast<WCHAR*>(text));
      return 0;
    }
    case WM_MOUSEMOVE: {
      POINT p = point_of(lparam);
      textarea_event(c, kMotion, 0, 0, &p);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      const bool want_focus = get(c, UI_sensitive_Attr) != 0 && _uint_vwin_has_focus(w) == FALSE;
      textarea_event(c, kPreamble, 0, 0, nullptr);
      if (!alive(c)) return 0;
      if (want_focus && _uint_vwin_has_focus(w) == FALSE) {
        _uint_vwin_set_focus(w);
        if (!alive(c)) return 0;
        if (get(c, UI_auto_highlight_Attr) != 0)
          return _uint_vwin_default_proc(w, message, wparam, lparam);
      }
      _uint_vwin_set_capture(w);
      POINT p = point_of(lparam);
      textarea_event(c, kPress, GetMessageTime(),
                     static_cast<int>(key_of(w, message, wparam, lparam)), &p);
      return 0;
    }
    case WM_LBUTTONUP:
      if (_uint_vwin_get_capture() == w) {
        _uint_vwin_release_capture();
        POINT p = point_of(lparam);
        textarea_event(c, kRelease, 0, static_cast<int>(key_of(w, message, wparam, lparam)), &p);
      }
      return 0;
    case WM_RBUTTONDOWN:
      textarea_event(c, kPreamble, 0, 0, nullptr);
      if (!alive(c)) return 0;
      if (get(c, UI_sensitive_Attr) != 0 && _uint_vwin_has_focus(w) == FALSE)
        _uint_vwin_set_focus(w);
      if (alive(c)) textarea_event(c, kMenuPress, 0, 0, nullptr);
      return 0;
    case WM_CAPTURECHANGED:
      if (lparam != 0 && reinterpret_cast<HWND>(lparam) != w) {
        textarea_event(c, kGrabRemoved, 0, 0, nullptr);
        return 0;
      }
      break;
    case WM_PRINTCLIENT: {
      if ((lparam & PRF_CHECKVISIBLE) != 0 && _uint_vwin_is_visible(w) == FALSE) return 0;
      ui_gc_t gc{};
      if (_ui_gr_open_dc_gc(w, reinterpret_cast<HDC>(wparam), &gc) != 0) return 0;
      put(c, kTextAreaCanDraw, 1);
      const bool focused = _uint_vwin_has_focus(w) != FALSE;
      paint_active(c, w, &gc, focused);
      _ui_gr_close_gc(&gc);
      if (focused) place_caret(c);
      return 0;
    }
    default: break;
  }
  return _uint_vwin_default_proc(w, message, wparam, lparam);
}

ATOM register_class() {
  if (g_atom != 0) return g_atom;
  WNDCLASSW wc{};
  wc.style = CS_PARENTDC;
  wc.lpfnWndProc = outer_proc;
  wc.hInstance = _uint_get_instance();
  wc.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(IDI_APPLICATION));
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_IBEAM));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1));
  wc.lpszClassName = u"TextArea";
  g_atom = _uint_register_class(&wc);
  if (g_atom == 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to register TextArea class",
                  "_uint_textarea_register");
    return 0;
  }
  _uint_register_wnd_proc(outer_proc, g_atom);
  _uint_register_wnd_proc(active_proc, g_atom);
  return g_atom;
}

HWND nursery_window(DBHandle c) {
  DBHandle nursery = DB_HANDLE_ERROR;
  if (_ui_krn_get_nursery(_ui_krn_get_parent(c), c, &nursery) == 0 &&
      nursery != DB_HANDLE_ERROR && nursery != 0) {
    const auto* p = static_cast<HWND const*>(_ui_attr_retrieve_ptr(nursery, UI_class_parts_Attr));
    if (p != nullptr && p[2] != nullptr) return p[2];
  }
  return _uint_get_app_window();
}

int create_windows(DBHandle c) {
  static const char* const fn = "_uint_textarea_create";
  const ATOM atom = register_class();
  if (_uint_get_os_version() >= 6.2) put(c, kTextAreaCanDraw, 0);
  // A real window: the active one may be a virtual child of it.
  HWND outer = atom != 0 ? CreateWindowExW(0, MAKEINTATOM(atom), nullptr,
                                           WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0,
                                           0, nursery_window(c), nullptr, _uint_get_instance(),
                                           nullptr)
                         : nullptr;
  if (outer == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create outer window: %s", fn,
                  _ui_msg_component_path(c));
    return -1;
  }
  SetWindowLongPtrW(outer, GWLP_USERDATA, static_cast<LONG_PTR>(c));
  HWND active = _uint_vwin_create_window(MAKEINTATOM(atom), nullptr, WS_CHILD | WS_VISIBLE, 0, 0,
                                         0, 0, outer, nullptr, _uint_get_instance(), nullptr);
  if (active == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create active window: %s", fn,
                  _ui_msg_component_path(c));
    DestroyWindow(outer);
    return -1;
  }
  _uint_vwin_set_window_long(active, GWLP_USERDATA, static_cast<LONG_PTR>(c));
  _uint_vwin_set_window_long(active, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(active_proc));
  auto* parts = static_cast<HWND*>(getmem(3 * sizeof(HWND)));
  parts[0] = outer;
  parts[1] = active;
  parts[2] = outer;
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(parts));
  _uint_vwin_ime_associate(active, get(c, UI_editable_Attr) != 0 ? TRUE : FALSE);
  return 0;
}

// ---- Views --------------------------------------------------------------------------------------

DBHandle view_owner(const ui_view_t* v) {
  const DBHandle c = comp::owner_of(v);
  return alive(c) ? c : DB_HANDLE_ERROR;
}

POINT view_point(ui_view_t* v, const ui_winobj_event_t* e) {
  int x = 0, y = 0;
  _ui_view_translate(nullptr, v, &x, &y);
  return POINT{e->x - x, e->y - y};
}

int held_keys() {
  return ((GetKeyState(VK_SHIFT) & 0x8000) != 0 ? static_cast<int>(UI_KEY_SHIFT) : 0) |
         ((GetKeyState(VK_CONTROL) & 0x8000) != 0 ? static_cast<int>(UI_KEY_CTRL) : 0) |
         ((GetKeyState(VK_MENU) & 0x8000) != 0 ? static_cast<int>(UI_KEY_ALT) : 0);
}

void outer_view_paint(ui_view_t* v, ui_gc_t* gc) {
  if (const DBHandle c = view_owner(v); c != DB_HANDLE_ERROR) paint_outer(c, gc);
}
void outer_view_enter(ui_view_t* v, ui_winobj_event_t* e) {
  if (const DBHandle c = view_owner(v); c != DB_HANDLE_ERROR) crossing(c, nullptr, true, e->detail);
}
void outer_view_exit(ui_view_t* v, ui_winobj_event_t* e) {
  if (const DBHandle c = view_owner(v); c != DB_HANDLE_ERROR) crossing(c, nullptr, false, e->detail);
}

void active_view_paint(ui_view_t* v, ui_gc_t* gc) {
  const DBHandle c = view_owner(v);
  if (c == DB_HANDLE_ERROR) return;
  put(c, kTextAreaCanDraw, 1);
  paint_active(c, nullptr, gc, _ui_view_get_focus() == v);
}
void active_view_motion(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = view_owner(v);
  if (c == DB_HANDLE_ERROR) return;
  POINT p = view_point(v, e);
  textarea_event(c, kMotion, 0, 0, &p);
}
void focus_view(DBHandle c, ui_view_t* v) {
  if (get(c, UI_sensitive_Attr) != 0 && _ui_view_get_focus() != v) _ui_view_set_focus(v);
}
void active_view_press(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = view_owner(v);
  if (c == DB_HANDLE_ERROR) return;
  POINT p = view_point(v, e);
  textarea_event(c, kPreamble, 0, 0, nullptr);
  if (!alive(c)) return;
  if (get(c, UI_sensitive_Attr) != 0 && _ui_view_get_focus() != v) {
    _ui_view_set_focus(v);
    if (!alive(c) || get(c, UI_auto_highlight_Attr) != 0) return;
  }
  _ui_view_set_grab(v, 1);
  textarea_event(c, kPress, e->time, held_keys(), &p);
}
void active_view_release(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = view_owner(v);
  if (c == DB_HANDLE_ERROR) return;
  if (_ui_view_get_grab() == v) _ui_view_set_grab(v, 0);
  POINT p = view_point(v, e);
  textarea_event(c, kRelease, 0, held_keys(), &p);
}
void active_view_menu(ui_view_t* v, ui_winobj_event_t* /*e*/) {
  const DBHandle c = view_owner(v);
  if (c == DB_HANDLE_ERROR) return;
  textarea_event(c, kPreamble, 0, 0, nullptr);
  if (!alive(c)) return;
  focus_view(c, v);
  if (alive(c)) textarea_event(c, kMenuPress, 0, 0, nullptr);
}
void active_view_resign(ui_view_t* v, ui_winobj_event_t* /*e*/) {
  if (const DBHandle c = view_owner(v); c != DB_HANDLE_ERROR)
    textarea_event(c, kGrabRemoved, 0, 0, nullptr);
}
void active_view_focus_in(ui_view_t* v, ui_winobj_event_t* /*e*/) {
  const DBHandle c = view_owner(v);
  if (c == DB_HANDLE_ERROR) return;
  if (textarea_event(c, kFocusIn, 0, 0, nullptr) != 0 && alive(c)) _ui_krn_child_notify(c, nullptr);
  if (alive(c)) _ui_view_invalidate(v, nullptr);
}
void active_view_focus_out(ui_view_t* v, ui_winobj_event_t* /*e*/) {
  const DBHandle c = view_owner(v);
  if (c == DB_HANDLE_ERROR) return;
  if (_ui_view_get_grab() == v) {
    _ui_view_set_grab(v, 0);
    textarea_event(c, kGrabRemoved, 0, 0, nullptr);
  }
  if (alive(c) && textarea_event(c, kFocusOut, 0, 0, nullptr) != 0 && alive(c))
    _ui_krn_child_notify(c, nullptr);
  if (alive(c)) _ui_view_invalidate(v, nullptr);
}
void active_view_key(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = view_owner(v);
  if (c == DB_HANDLE_ERROR) return;
  if (e->repeat == 0) textarea_event(c, kKeyDown, 0, e->key, nullptr);
  if (!alive(c)) return;
  if (textarea_event(c, kKey, 0, e->key, nullptr) == 0 && alive(c)) {
    if (get(c, UI_editable_Attr) != 0)
      _ui_key_dispatch(c, static_cast<ui_keycode_t>(e->key), 0);
    else
      _ui_key_predispatch(c, static_cast<ui_keycode_t>(e->key));
  }
  // A lone modifier's code has no key id; its scan code names the key.
  const auto scan = static_cast<UINT>(e->scan);
  const bool shift = ui_key_id(static_cast<ui_keycode_t>(e->key)) == 0 && scan != 0 &&
                     (scan == shift_scan_code(VK_LSHIFT) || scan == shift_scan_code(VK_RSHIFT));
  g_input.shift_scan = shift && (e->key & static_cast<int>(UI_KEY_CTRL)) != 0 ? scan : 0;
}
void active_view_key_up(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = view_owner(v);
  if (c == DB_HANDLE_ERROR) return;
  textarea_event(c, kKeyUp, 0, e->key, nullptr);
  reading_order_key_up(c, static_cast<UINT>(e->scan));
}

void update_active_cursor(DBHandle c) {
  if (ui_view_t* v = active_view(c); v != nullptr) comp::update_view_cursor(c, v);
}

int create_views(DBHandle c) {
  ui_view_t* parent = comp::nursery_view(c);
  if (parent == nullptr) return -1;
  ui_view_methods om{};
  om.Paint = outer_view_paint;
  om.Enter = outer_view_enter;
  om.Exit = outer_view_exit;
  ui_view_methods am{};
  am.Paint = active_view_paint;
  am.Move = active_view_motion;
  am.LeftDrag = active_view_motion;
  am.LeftDown = active_view_press;
  am.LeftUp = active_view_release;
  am.RightDown = active_view_menu;
  am.ResignGrab = active_view_resign;
  am.FocusIn = active_view_focus_in;
  am.FocusOut = active_view_focus_out;
  am.KeyDown = active_view_key;
  am.KeyUp = active_view_key_up;
  ui_view_t* outer = _ui_view_create(sizeof(ui_view_t), &om);
  ui_view_t* active = _ui_view_create(sizeof(ui_view_t), &am);
  if (outer == nullptr || active == nullptr) {
    _ui_view_destroy(&outer);
    _ui_view_destroy(&active);
    return -1;
  }
  outer->base.component = c;
  active->base.component = c;
  _ui_view_insert(parent, outer, 0, nullptr);
  _ui_view_insert(outer, active, 0, nullptr);
  auto** parts = static_cast<ui_view_t**>(getmem(3 * sizeof(ui_view_t*)));
  parts[0] = outer;
  parts[1] = active;
  parts[2] = outer;
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(parts));
  update_active_cursor(c);
  return 0;
}

// ---- Platform operations ------------------------------------------------------------------------

int platform_create(DBHandle c) {
  if (realized(c)) return 0;
  if (_ui_display_type() != 2) return 0;
  return views() ? create_views(c) : create_windows(c);
}

void platform_destroy(DBHandle c) {
  if (!realized(c)) return;
  stop_blink(c);
  if (g_input.component == c) {
    g_input.component = DB_HANDLE_ERROR;
    g_input.drag_select = false;
  }
  if (g_input.auto_scroll_component == c) stop_auto_scroll();
  if (views()) {
    _ui_destroy_main_views(c);
    return;
  }
  if (_uint_get_os_version() >= 6.2) put(c, kTextAreaCanDraw, 0);
  auto* parts = const_cast<void**>(parts_of(c));
  if (HWND outer = static_cast<HWND>(parts[0]); outer != nullptr) {
    if (GetCapture() == outer) _ui_pointer_hide(outer, 1);
    DestroyWindow(outer);
  }
  freemem(parts);
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
}

// Platform slot 4: the outer rectangle (null: unchanged) and the active one
// inside it.
void platform_set_geometry(DBHandle c, const int* outer, const int* active) {
  if (views()) {
    _ui_set_views_geometry(c, outer, active);
    return;
  }
  HWND o = outer_window(c), a = active_window(c);
  if (o == nullptr) return;
  const bool visible = get(c, UI_visible_Attr) != 0;
  if (outer != nullptr) {
    if (visible) InvalidateRect(o, nullptr, FALSE);
    const bool show = visible && outer[2] > 0 && outer[3] > 0;
    SetWindowPos(o, nullptr, outer[0], outer[1], outer[2], outer[3],
                              SWP_NOACTIVATE | SWP_NOZORDER |
                                  (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  }
  const bool show = active[2] > 0 && active[3] > 0;
  _uint_vwin_set_window_pos(a, nullptr, active[0], active[1], active[2], active[3],
                            SWP_NOACTIVATE | SWP_NOZORDER |
                                (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  _uint_vwin_invalidate_rect(a, nullptr, FALSE);
  if (visible) _ui_krn_child_notify(c, nullptr);
}

// Places the shown bars beside the text, hides the others, and keeps them
// at the ranges.
void place_scroll_bars(DBHandle c) {
  int text[4] = {}, h[4] = {}, v[4] = {};
  text_rect(c, text, h, v);
  const bool realized_now = _ui_krn_is_realized(c) == 1;
  for (const bool vertical : {false, true}) {
    const DBHandle bar = scroll_bar(c, vertical);
    if (bar == DB_HANDLE_ERROR) continue;
    const int* r = vertical ? v : h;
    const bool show = r[2] > 0 && r[3] > 0;
    if (_ui_attr_retrieve_int(bar, UI_visible_Attr) != (show ? 1 : 0))
      _ui_krn_class_modify(bar, UI_visible_Attr, show ? 1 : 0, 0);
    if (!show) continue;
    if (realized_now && _ui_krn_is_realized(bar) != 1) _ui_krn_create_instance(bar);
    _ui_krn_resize(bar, r[0], r[1], r[2], r[3]);
  }
  textarea_sync_horz_scroll_bar(c);
  textarea_sync_vert_scroll_bar(c);
}

// Platform slot 8.
int platform_refresh(DBHandle c, int flags) {
  if ((flags & kRedrawText) != 0) {
    invalidate_text(c, nullptr);
    if (has_focus(c)) flags |= kRedrawCaret;
  } else if ((flags & kRedrawCaretLine) != 0) {
    const CaretGeometry* g = caret_record(c);
    int text[4] = {};
    text_rect(c, text);
    if (g != nullptr) {
      const int lh = g->height;
      const int y = get(c, kListInnerShadow) + get(c, kVertSpacing) +
                    (g->row - get(c, UI_vert_scroll_Attr)) * lh;
      const RECT r{0, y, text[2], y + lh};
      invalidate_text(c, &r);
    }
  }
  if ((flags & kRedrawCaret) != 0) {
    redraw_caret(c);
    place_caret(c);
  }
  return 0;
}

int redraw_op(DBHandle c, int flags) {
  if ((flags & (kRedrawLayout | kRedrawWhole)) != 0) {
    // What an edit changed: ranges, wraps and the caret's place in view.
    textarea_update_scroll_ranges(c);
    if (get(c, UI_wrap_Attr) != 0) textarea_wrap_lines(c, get(c, kCaretRow), get(c, kCaretRow));
    textarea_show_caret(c, nullptr, 0);
    if (get(c, UI_width_Attr) >= 1 && get(c, UI_height_Attr) >= 1) {
      int text[4] = {};
      text_rect(c, text);
      if (get(c, UI_visible_lines_Attr) >= 1) put(c, UI_rows_Attr, get(c, UI_visible_lines_Attr));
      platform_set_geometry(c, nullptr, text);
      place_scroll_bars(c);
    }
    if ((flags & kRedrawWhole) != 0) {
      invalidate_outer(c);
      _ui_krn_child_notify(c, nullptr);
    }
    flags = (flags & ~(kRedrawLayout | kRedrawWhole)) | kRedrawBars | kRedrawText;
  }
  if (get(c, UI_width_Attr) < 0 || get(c, UI_height_Attr) < 0) return 0;
  if (_ui_focus_get_deferred() != c) flags &= ~kRedrawCaret;
  platform_refresh(c, flags);
  if ((flags & kRedrawHorz) != 0) textarea_sync_horz_scroll_bar(c);
  if ((flags & kRedrawVert) != 0) textarea_sync_vert_scroll_bar(c);
  return 0;
}

// ---- Class methods ------------------------------------------------------------------------------

int textarea_init_instance(DBHandle /*parent*/, DBHandle c, const char* /*name*/) {
  uigc_comp_load_style(c);
  uigc_comp_reset_font(c);
  put(c, kHorzSpacing, _ui_scale_table(get(c, kHorzSpacing)));
  put(c, kVertSpacing, _ui_scale_table(get(c, kVertSpacing)));
  textarea_split_value(c, *wtext(c, UI_rich_value_Attr) != 0 ? 1 : 0);
  textarea_update_metrics(c, 1);
  textarea_update_caret_geometry(c);
  return 0;
}

int textarea_get_size(DBHandle c, int* size, const void* minimum_out) {
  textarea_sync_value(c, 0);
  textarea_split_value(c, *wtext(c, UI_rich_value_Attr) != 0 && get(c, UI_rich_text_Attr) != 0);
  textarea_update_metrics(c, 1);
  textarea_decoration_margins(c);
  textarea_update_scroll_ranges(c);
  textarea_wrap_lines(c, 0, -1);
  textarea_make_scroll_bars(c, 1);
  textarea_set_selection_quiet(c, get(c, UI_sel_anchor_pos_Attr), get(c, kCaretPos));
  int minimum[2] = {};
  if (get(c, UI_width_Attr) <= 0 || get(c, UI_height_Attr) <= 0) {
    textarea_compute_size(c, size, minimum);
  } else {
    size[0] = get(c, UI_width_Attr);
    size[1] = get(c, UI_height_Attr);
    minimum[0] = get(c, UI_min_width_Attr);
    minimum[1] = get(c, UI_min_height_Attr);
  }
  if (auto* m = static_cast<int*>(const_cast<void*>(minimum_out)); m != nullptr) {
    m[0] = minimum[0];
    m[1] = minimum[1];
  }
  return 0;
}

int textarea_resize(DBHandle c) {
  if (!realized(c) && platform_create(c) != 0) return -1;
  if (!realized(c)) return 0;
  const int old_left = get(c, UI_left_pos_Attr);
  textarea_update_scroll_ranges(c);
  if (get(c, UI_left_pos_Attr) != old_left) {
    textarea_wrap_lines(c, 0, -1);
    textarea_update_scroll_ranges(c);
  }
  const int outer[4] = {get(c, UI_x_Attr), get(c, UI_y_Attr), get(c, UI_width_Attr),
                        get(c, UI_height_Attr)};
  int text[4] = {};
  text_rect(c, text);
  // The rows that show are its Rows from now on.
  if (get(c, UI_visible_lines_Attr) >= 1) put(c, UI_rows_Attr, get(c, UI_visible_lines_Attr));
  platform_set_geometry(c, outer, text);
  place_scroll_bars(c);
  textarea_redraw(c, kRedrawBars | kRedrawText);
  return 0;
}

int textarea_create_instance(DBHandle /*device*/, DBHandle c, const char* /*name*/) {
  textarea_decoration_margins(c);
  // Where the layout has put the TextArea already.
  if (realized(c) && get(c, UI_width_Attr) >= 0 && get(c, UI_height_Attr) >= 0)
    return textarea_resize(c);
  return 0;
}

int textarea_get_nursery(DBHandle c, DBHandle /*child*/, DBHandle* nursery) {
  // The bars live in the outer window (view).
  *nursery = c;
  return 0;
}

// While its dialog is busy a TextArea still takes the pointer, and keys
// when they cannot edit it; the middle button never.
int textarea_allow_event(DBHandle c, const void* event) {
  const auto* m = static_cast<const MSG*>(event);
  if (m == nullptr || !realized(c)) return 0;
  const bool editable = get(c, UI_editable_Attr) != 0;
  if (views()) {
    ui_winobj_event_t e{};
    _ui_winobj_msg_info(m, &e);
    if (e.type == UI_WINOBJ_MIDDLE_DOWN || e.type == UI_WINOBJ_MIDDLE_UP) return 0;
    if (e.type == UI_WINOBJ_KEY_DOWN || e.type == UI_WINOBJ_KEY_UP) return editable ? 0 : 1;
    return 1;
  }
  if (m->hwnd != outer_window(c) && m->hwnd != active_window(c)) return 1;
  switch (m->message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: return editable ? 0 : 1;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: return 0;
    default: return 1;
  }
}

int textarea_set_focus(DBHandle c) {
  if (views()) {
    if (ui_view_t* v = active_view(c); v != nullptr) _ui_view_set_focus(v);
  } else if (HWND w = active_window(c); w != nullptr) {
    _uint_vwin_set_focus(w);
  }
  return 0;
}

int textarea_unrealize(DBHandle c) {
  stop_blink(c);
  if (!realized(c)) return 0;
  for (const bool vertical : {false, true})
    if (const DBHandle bar = scroll_bar(c, vertical); bar != DB_HANDLE_ERROR) _ui_krn_unrealize(bar);
  platform_destroy(c);
  return 0;
}

int textarea_unmanage(DBHandle c) {
  if (!realized(c)) return 0;
  if (views()) {
    if (ui_view_t* v = active_view(c); v != nullptr && _ui_view_get_grab() == v)
      _ui_view_set_grab(v, 0);
    return 0;
  }
  if (_uint_get_os_version() >= 6.2) put(c, kTextAreaCanDraw, 0);
  if (HWND o = outer_window(c); o != nullptr && GetCapture() == o)
    _ui_pointer_hide(o, 1);
  return 0;
}

// Platform slot 1.
int attr_changed(DBHandle c, int attribute) {
  if (!realized(c)) return 0;
  switch (attribute) {
    case UI_visible_Attr:
      if (views()) {
        _ui_view_show(outer_view(c), get(c, UI_visible_Attr) != 0 ? 0 : 1);
      } else {
        ShowWindow(outer_window(c), get(c, UI_visible_Attr) != 0 ? SW_SHOW : SW_HIDE);
      }
      _ui_krn_child_notify(c, nullptr);
      return 0;
    case UI_sensitive_Attr:
      invalidate_outer(c);
      invalidate_text(c, nullptr);
      _ui_krn_child_notify(c, nullptr);
      update_active_cursor(c);
      return 0;
    case UI_editable_Attr:
      if (HWND a = active_window(c); a != nullptr)
        _uint_vwin_ime_associate(a, get(c, UI_editable_Attr) != 0 ? TRUE : FALSE);
      return 0;
    case UI_cursor_Attr: update_active_cursor(c); return 0;
    case UI_shown_Attr:
      // Typing hides the pointer until it moves.
      if (HWND o = outer_window(c); o != nullptr && get(c, UI_shown_Attr) != 0)
        _ui_pointer_hide(o, 0);
      return 0;
    default: return 0;
  }
}

int textarea_modify_notify(DBHandle c, int attribute) {
  if (_ui_genclass_modify_notify(c, attribute, attr_changed) != 0) return -1;
  return textarea_post_modify(c, attribute);
}

int textarea_destroy_all(DBHandle c) {
  textarea_unrealize(c);
  if (g_input.component == c) g_input = InputState{};
  if (g_input.auto_scroll_component == c) stop_auto_scroll();
  return g_super_destroy != nullptr ? g_super_destroy(c) : 0;
}

// ---- The event core's parts ---------------------------------------------------------------------

int input_state(DBHandle c) {
  if (get(c, UI_sensitive_Attr) == 0) return 3;
  return _ui_krn_has_attr(c, UI_user_input_Attr) != 0 ? get(c, UI_user_input_Attr) : 0;
}

bool link_bound(DBHandle c) { return _ui_krn_action_is_set(c, kActionLink) == 1; }

int frame_state(DBHandle c) {
  const int part = textarea_frame_part(c);
  if (part == -1) return 0;
  const int style = get(c, UI_style_id_Attr);
  const int state = _ui_comp_draw_state(c, style, part);
  return _ui_style_defines_part(style, part, state) != 0 ? state : 0;
}

bool pointer_hidden_while_typing() { return _ui_get_mouse_vanish() != 0; }

void key_command(DBHandle c, int key) { textarea_key_command(c, key, 1, nullptr); }

int press(DBHandle c, long time, int keys, POINT p) {
  _ui_help_event(c, UI_HELP_PRESS);
  int row = 0, column = 0, before = 0;
  int pos = textarea_position_at_point(c, p.x, p.y, 1, &row, &column, nullptr);
  const bool multi = g_input.component == c && g_input.count >= 1 && g_input.time != 0 &&
                     time > g_input.time && time - g_input.time <= _ui_get_double_click_time() &&
                     std::abs(p.x - g_input.x) <= kClickSlop &&
                     std::abs(p.y - g_input.y) <= kClickSlop;
  if (multi) {
    ++g_input.count;
    g_input.time = time;
    pos = textarea_position_at_point(c, p.x, p.y, 1, &row, &column, &before);
    if (g_input.count == 2) {
      if (before == 0) key_command(c, static_cast<int>((kIdRight << 16) | UI_KEY_SHIFT | UI_KEY_CTRL));
      key_command(c, static_cast<int>((kIdLeft << 16) | UI_KEY_CTRL));
      key_command(c, static_cast<int>((kIdRight << 16) | UI_KEY_SHIFT | UI_KEY_CTRL));
    } else if (g_input.count == 3) {
      key_command(c, kIdHome << 16);
      key_command(c, static_cast<int>((kIdEnd << 16) | UI_KEY_SHIFT));
    } else {
      g_input.count = 0;
    }
    const int lo = std::min(get(c, kCaretPos), get(c, UI_sel_anchor_pos_Attr));
    const int hi = std::max(get(c, kCaretPos), get(c, UI_sel_anchor_pos_Attr));
    if (pos < lo || pos > hi) textarea_move_caret(c, pos, row, column, 0, 0);
    textarea_redraw(c, kRedrawAll);
  } else if (link_bound(c) && textarea_link_at_point(c, p.x, p.y, nullptr) != 0) {
    // The link fires on the release.
    g_input.count = 0;
  } else {
    textarea_move_caret(c, pos, row, column, keys, 0);
    textarea_show_caret(c, nullptr, 0);
    textarea_redraw(c, kRedrawCaret | kRedrawText);
    g_input.drag_select = true;
    g_input.time = time;
    g_input.count = 1;
  }
  g_input.x = p.x;
  g_input.y = p.y;
  g_input.component = c;
  return 1;
}

int release(DBHandle c, int code, POINT* p) {
  if (g_input.drag_select) {
    g_input.drag_select = false;
    stop_auto_scroll();
    if (get(c, UI_auto_copy_Attr) != 0) key_command(c, kIdCopy << 16);
    return 1;
  }
  if (code != kRelease || p == nullptr || !link_bound(c)) return 0;
  char* link = nullptr;
  if (textarea_link_at_point(c, p->x, p->y, &link) == 0) return 0;
  _ui_krn_class_modify(c, UI_link_Attr, reinterpret_cast<intptr_t>(link), 0);
  freemem(link);
  textarea_raise_action(c, kActionLink);
  return 1;
}

void drag_to(DBHandle c, POINT p) {
  stop_auto_scroll();
  int row = 0, column = 0;
  const int p0 = textarea_position_at_point(c, p.x, p.y, 0, &row, &column, nullptr);
  const int p1 = textarea_position_at_point(c, p.x, p.y, 1, nullptr, nullptr, nullptr);
  textarea_move_caret(c, p0, row, column, UI_KEY_SHIFT, 0);
  textarea_show_caret(c, nullptr, 0);
  textarea_redraw(c, kRedrawText);
  if (p0 != p1) {
    g_input.scroll_x = p.x;
    g_input.scroll_y = p.y;
    g_input.auto_scroll_component = c;
    g_input.auto_scroll =
        _ui_timer_add(UI_AUTO_SCROLL_PERIOD, timer_cb, reinterpret_cast<void*>(static_cast<uintptr_t>(c)),
                      reinterpret_cast<void*>(static_cast<intptr_t>(kAutoScroll)));
  }
}

int focus_in(DBHandle c) {
  bool fresh = false;
  if (get(c, UI_shown_Attr) == 0) {
    fresh = _ui_focus_take_deferred() != c;
    _ui_focus_in(c);
  }
  _ui_help_event(c, UI_HELP_DISMISS);
  stop_blink(c);
  if (fresh && get(c, UI_auto_highlight_Attr) != 0) {
    const int length = get(c, kValueLength), gravity = get(c, UI_gravity_Attr);
    if (gravity == 7 || gravity == 9)
      textarea_set_selection(c, 0, length);
    else
      textarea_set_selection(c, length, 0);
  }
  int flags = get(c, kCaretPos) != get(c, UI_sel_anchor_pos_Attr) ? kRedrawAll : 0;
  if (get(c, UI_caret_visible_Attr) != 0) {
    flags |= kRedrawCaret | kRedrawText;
    start_blink(c);
  }
  if (get(c, kValueLength) == 0 && *wtext(c, UI_label_Attr) != 0) flags |= kRedrawText;
  textarea_redraw(c, flags);
  return frame_state(c);
}

int focus_out(DBHandle c) {
  if (get(c, UI_shown_Attr) == 0) _ui_focus_out(c);
  _ui_help_event(c, UI_HELP_DISMISS);
  stop_blink(c);
  if (g_input.auto_scroll_component == c) stop_auto_scroll();
  if (g_input.component == c) g_input.drag_select = false;
  textarea_redraw(c, kRedrawText);
  textarea_raise_action(c, kActionUpdate);
  return alive(c) ? frame_state(c) : 0;
}

// Typing hides the pointer when the system says so, until it moves.
void hide_pointer_while_typing(DBHandle c) {
  if (!pointer_hidden_while_typing() || _ui_is_reading_trail() != 0) return;
  _ui_help_event(c, UI_HELP_PRESS);
  put(c, UI_shown_Attr, 1);
  attr_changed(c, UI_shown_Attr);
  put(c, UI_shown_Attr, 0);
}

int text_input(DBHandle c, const WCHAR* text) {
  if (text == nullptr || *text == 0) return 0;
  const bool was_blinking = blinking(c);
  stop_blink(c);
  textarea_view_state_t saved{};
  textarea_save_view_state(c, &saved);
  // The requests of the change come together; an outer collection goes on.
  const int outer_collect = get(c, kTextAreaRedraw);
  put(c, kTextAreaRedraw, 0x10000);
  const int before = get(c, kValueLength);
  const int inserted = textarea_replace_selection(c, text, 0, 1, 1, 0);
  if (!alive(c)) return inserted;
  const int collected = get(c, kTextAreaRedraw) & ~0x10000;
  put(c, kTextAreaRedraw, outer_collect);
  if (inserted != 0) {
    if (get(c, UI_auto_copy_Attr) != 0) key_command(c, kIdCopy << 16);
    hide_pointer_while_typing(c);
  }
  // The view after the edit, anchored where it was.
  textarea_update_scroll_ranges(c);
  if (get(c, UI_wrap_Attr) != 0) textarea_wrap_lines(c, get(c, kCaretRow), get(c, kCaretRow));
  textarea_show_caret(c, &saved, 0);
  if (was_blinking) start_blink(c);
  textarea_redraw(c, (collected & ~kRedrawLayout) | kRedrawText | kRedrawBars | kRedrawCaret);
  if (inserted != 0 || get(c, kValueLength) != before) {
    textarea_auto_complete(c);
    textarea_raise_action(c, kActionInput);
  }
  return inserted;
}

int key(DBHandle c, int code) {
  if (input_state(c) != 0) return 0;
  if (_ui_krn_action_is_set(c, kActionKey) == 1) {
    put(c, UI_key_pressed_Attr, code);
    _ui_krn_deliver_action(c, kActionKey, 1);
    if (!alive(c) || get(c, UI_key_pressed_Attr) != code) return 1;
    code = get(c, UI_key_pressed_Attr);
  }
  const auto k = static_cast<ui_keycode_t>(code);
  if (ui_key_id(k) == 0 && _ui_key_native_char(k) == 0) return 0;
  const bool was_blinking = blinking(c);
  stop_blink(c);
  textarea_view_state_t saved{};
  textarea_save_view_state(c, &saved);
  // The requests of the change come together; an outer collection goes on.
  const int outer_collect = get(c, kTextAreaRedraw);
  put(c, kTextAreaRedraw, 0x10000);
  const int length_before = get(c, kValueLength), rows_before = Lines(c).n;
  const int r = textarea_key_command(c, code, 1, nullptr);
  if (!alive(c)) return r;
  const int collected = get(c, kTextAreaRedraw) & ~0x10000;
  put(c, kTextAreaRedraw, outer_collect);
  if (r != 0 && get(c, UI_auto_copy_Attr) != 0) key_command(c, kIdCopy << 16);
  // A typed character, not an edit key.
  if (r != 0 && get(c, kValueLength) > length_before && ui_key_id(k) >= 32 &&
      (k & (UI_KEY_CTRL | UI_KEY_ALT)) == 0)
    hide_pointer_while_typing(c);
  // An edit that changed the lines' number or the text may move every
  // row below the caret.
  const bool edited = (collected & kRedrawLayout) != 0 || get(c, kValueLength) != length_before ||
                      Lines(c).n != rows_before;
  if (edited) {
    textarea_update_scroll_ranges(c);
    if (get(c, UI_wrap_Attr) != 0) textarea_wrap_lines(c, get(c, kCaretRow), get(c, kCaretRow));
  }
  int flags = collected & ~kRedrawLayout;
  if (r != 0) {
    textarea_show_caret(c, &saved, 0);
    // A move that leaves the view as it was redraws the caret's line alone.
    flags |= (edited && Lines(c).n != rows_before) || textarea_view_state_changed(c, &saved) != 0
                 ? kRedrawAll
                 : kRedrawCaretLine;
    if (edited) flags |= kRedrawBars;
  }
  if (get(c, UI_shown_Attr) == 0 && was_blinking && _ui_focus_get_deferred() == c) {
    start_blink(c);
    flags |= kRedrawCaret;
  }
  textarea_redraw(c, flags);
  return r;
}

}  // namespace

// ---- The event core -----------------------------------------------------------------------------

int textarea_event(DBHandle c, int code, long time, int detail, void* data) {
  if (!alive(c)) return 0;
  int s = input_state(c);
  auto* p = static_cast<POINT*>(data);
  switch (code) {
    case kPress: return s == 0 && p != nullptr ? press(c, time, detail, *p) : 0;
    case kRelease:
    case kGrabRemoved: return s == 0 ? release(c, code, p) : 0;
    case kText: return s == 0 ? text_input(c, static_cast<const WCHAR*>(data)) : 0;
    case kTimer:
      if (detail == kBlink) {
        if (!blinking(c)) return 0;
        if (CaretGeometry* g = caret_record(c); g != nullptr) g->shown ^= 1;
        redraw_caret(c);
        return 1;
      }
      if (detail == kAutoScroll) {
        const int p0 = textarea_position_at_point(c, g_input.scroll_x, g_input.scroll_y, 0,
                                                  nullptr, nullptr, nullptr);
        const int p1 = textarea_position_at_point(c, g_input.scroll_x, g_input.scroll_y, 1,
                                                  nullptr, nullptr, nullptr);
        if (p0 == p1) {
          g_input.auto_scroll = nullptr;
          return 0;
        }
        int row = 0, column = 0;
        textarea_offset_to_row_column(c, p0, &row, &column);
        textarea_move_caret(c, p0, row, column, UI_KEY_SHIFT, 0);
        textarea_show_caret(c, nullptr, 0);
        textarea_redraw(c, kRedrawText);
        return 1;
      }
      return 0;
    case kMotion:
      if (s != 0) {
        _ui_help_event(c, UI_HELP_MOVE);
        return 0;
      }
      if (g_input.drag_select && g_input.component == c && p != nullptr) {
        drag_to(c, *p);
        return 1;
      }
      _ui_help_event(c, UI_HELP_MOVE);
      if (p != nullptr && link_bound(c)) {
        const int over = textarea_link_at_point(c, p->x, p->y, nullptr) != 0 ? 1 : 0;
        if (over != (get(c, UI_highlight_Attr) != 0 ? 1 : 0)) {
          put(c, UI_highlight_Attr, over);
          textarea_redraw(c, kRedrawText);
        }
      }
      return 0;
    case kMenuPress: {
      if (s == 3 && get(c, UI_popup_when_insen_Attr) != 0) s = 0;
      if (s != 0) return 0;
      const DBHandle own = _ui_krn_get_popup_menu(c);
      if (own != DB_HANDLE_ERROR && _ui_comp_accepts_input(c) != 0 &&
          get(c, UI_inherit_popup_menu_Attr) == 0)
        return 0;
      const DBHandle menu = textarea_popup_menu(c);
      if (menu != DB_HANDLE_ERROR) _ui_krn_class_do_operation(menu, UI_menu_popup_Op);
      return 0;
    }
    case kFocusIn: return focus_in(c);
    case kFocusOut: return focus_out(c);
    case kKey: return key(c, detail);
    case kEnter:
      if (s == 3) return 0;
      put(c, UI_display_flags_Attr, 1);
      {
        const int r = frame_state(c);
        textarea_raise_action(c, kActionEnter);
        if (alive(c)) _ui_help_event(c, UI_HELP_ENTER);
        return r;
      }
    case kExit: {
      _ui_help_event(c, UI_HELP_LEAVE);
      if (s == 3) return 0;
      put(c, UI_display_flags_Attr, 0);
      const int r = frame_state(c);
      textarea_raise_action(c, kActionExit);
      if (alive(c) && get(c, UI_highlight_Attr) != 0) {
        put(c, UI_highlight_Attr, 0);
        textarea_redraw(c, kRedrawText);
      }
      return r;
    }
    case kKeyDown:
    case kKeyUp:
      put(c, UI_key_pressed_Attr, detail);
      textarea_raise_action(c, code);
      return 0;
    case kPreamble: {
      if (s != 0) return 0;
      const DBHandle d = _ui_krn_get_device(c);
      if (d != DB_HANDLE_ERROR && d != _ui_focus_allowed()) {
        _ui_krn_set_device_focus(_ui_krn_get_owner(c));
        _ui_krn_class_do_operation(d, UI_activate_dialog_Op);
      }
      if (!alive(c)) return 0;
      if (_ui_krn_action_is_set(c, kActionFocus) == 1)
        textarea_raise_action(c, kActionFocus);
      else if (_ui_krn_action_is_set(c, kActionArm) == 1)
        textarea_raise_action(c, kActionArm);
      return 0;
    }
    case kEventHorzScroll:
      if (s != 0) return 0;
      textarea_scroll_horizontal(c, 0, 0, detail, 1);
      return 1;
    case kEventVertScroll:
      if (s != 0) return 0;
      textarea_scroll_vertical(c, 0, 0, detail, 1);
      return 1;
    case kCompose:
      if (detail == 1) {
        if (!blinking(c) && get(c, UI_caret_visible_Attr) != 0 &&
            _ui_focus_get_deferred() == c) {
          start_blink(c);
          textarea_redraw(c, kRedrawCaret);
        }
      } else {
        textarea_redraw(c, kRedrawText);
        stop_blink(c);
      }
      return 0;
    case kReadingOrder:
      if (detail != get(c, UI_reading_order_Attr))
        _ui_krn_class_modify(c, UI_reading_order_Attr, detail, 0);
      return 0;
    default: return 0;
  }
}

void ta::install_window_methods(ui_class_part_b* b, ui_instance_methods* m) {
  b->init_instance = textarea_init_instance;
  b->create_instance = textarea_create_instance;
  m->get_size = textarea_get_size;
  m->resize = textarea_resize;
  m->mousewheel = textarea_mousewheel;
  m->get_nursery = textarea_get_nursery;
  m->set_focus = textarea_set_focus;
  m->allow_event = textarea_allow_event;
  m->unrealize = textarea_unrealize;
  m->unmanage = textarea_unmanage;
  m->modify_notify = textarea_modify_notify;
  g_super_destroy = m->destroy;
  m->destroy = textarea_destroy_all;
  platform_ops().redraw = redraw_op;
}

