// The FlyOutButton's native part: the outer window that holds the toolbar,
// the arrow beside it and the popup that holds the toolbar's copy (or their
// views and window object in the windowless mode), their painting and
// input.
#include <algorithm>

#include "flyout_internal.h"
#include "plat/gdi.h"
#include "plat/present.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/thread.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "rtlcore/memmgr.h"
#include "toolbar_internal.h"
#include "uicomponents/comp_window.h"
#include "uicomponents/view_rows.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uikernel/op_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uimenus/saveunder.h"
#include "uiplatform/keys.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/trail.h"
#include "uiplatform/graphics.h"
#include "uiplatform/help.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"
#include "uiplatform/winobj.h"
#include "uistyles/tracking.h"

namespace fly {

using tbar::get;
using tbar::kDependentData;
using tbar::kNoColor;
using tbar::live;
using tbar::part;
using tbar::put;
using tbar::realized;

namespace {

constexpr int kKeyEscape = UI_KEY_ID_ESCAPE;
// A popup fades in, or slides out of the button.
constexpr DWORD kSlideTime = 100, kFadeTime = 200;
// Zero means the class is not registered yet. The atoms serve the whole process, so
// register_classes does its work once and, after a failure, tries again when the next button is
// created.
ATOM g_button_atom = 0, g_popup_atom = 0;
// Whether the pointer is over the arrow window, from the one tracker of
// button-like windows after the message.
bool arrow_hot(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  // The tracker has to see the message even when the answer is not needed, since it keeps its
  // state from call to call. The sign test comes before the mask because a negative result such as
  // -1 has all its bits set and would pass as hot.
  const int bits = _uint_track_hover_press(w, message, wparam, lparam);
  return bits > 0 && (bits & UI_TRACK_HOT) != 0;
}

bool windowless() { return comp::windowless(); }
// Three pointers, HWNDs or ui_view_t pointers depending on windowless(): slot 0 the outer part,
// slot 1 the arrow, slot 2 the outer part again. The pointer is null before creation and after
// destruction, and the functions below test it for that.
void** parts_of(DBHandle b) { return static_cast<void**>(_ui_attr_retrieve_ptr(b, UI_class_parts_Attr)); }

// ---- Drawing -----------------------------------------------------------------------------------

int arrow_state(DBHandle b, bool hover) {
  // The low byte is split in two: the low seven bits are the kind, 0x80 is a mark of its own.
  // Flags 0x85, for example, give kind 5 with the mark set.
  const int flags = get(b, UI_display_flags_Attr) & 255, kind = flags & 0x7F;
  // Insensitivity is tested first, so neither an open popup nor the pointer changes the look of an
  // insensitive arrow. With flags 0x80 a SplitToolButtonHorzButton arrow gives 8; with flags 0, or
  // with another part, it gives 4.
  if (get(b, UI_sensitive_Attr, 1) == 0) {
    const bool tool = arrow_part(b) == part("SplitToolButtonHorzButton") || arrow_part(b) == part("SplitToolButtonVertButton");
    return tool && (flags & 0x80) != 0 ? 8 : 4;
  }
  // An open popup wins over the kind and the pointer. It returns here, so a kind 5 button with its
  // popup open draws state 2 and not one of the row's states 5 and 6.
  if (popup_open(b)) return 2;
  // The rest is a ranking: kind 2 gives 2, then hover 1, then highlight 7, else 0. Hover and
  // highlight together give 1. For kind 5 a result of 1 or 7 turns into 6 and a plain 0 into 5.
  int state = 0;
  if (kind == 2) {
    state = 2;
  } else if (hover) {
    state = 1;
  } else if (get(b, UI_highlight_Attr) != 0) {
    state = 7;
  }
  // A button drawn as part of a selected row keeps to the row's states.
  if (kind == 5) return state == 1 || state == 7 ? 6 : 5;
  return state;
}

// Paints the arrow in both modes: w is null when a view paints, and target is the context the
// buffered one is opened on. If that fails, nothing is drawn, no states are stored and no notice
// goes out.
void paint_arrow(DBHandle b, HWND w, ui_gc_t* target, bool hover) {
  ui_gc_t gc{};
  if (_ui_gr_open_buffered_gc(w, target, &gc) != 0) return;
  ui_rect_t r{};
  _ui_gr_get_bounds(&gc, &r);
  const int rect[4] = {r.x, r.y, r.width, r.height};
  const int style = get(b, UI_style_id_Attr, -1), part = arrow_part(b), state = arrow_state(b, hover);
  // Where the style reports 0 for this part and state, the parent's background is laid down first.
  // It has to come before the part, which is drawn over it.
  if (_ui_style_part_flag(style, part, state) == 0) {
    const int origin[2] = {r.x, r.y};
    _ui_krn_parent_draw_background(b, rect, nullptr, origin, &gc);
  }
  _ui_style_draw_part(&gc, style, part, state, rect, rect, nullptr);
  _ui_gr_close_gc(&gc);
  // Keeps what this paint was based on, in a fixed order: open, highlight, sensitive, hover,
  // display flags. A sensitive arrow under the pointer with its popup shut, no highlight and flags
  // 5 stores 0, 0, 1, 1, 5.
  const int states[5] = {popup_open(b) ? 1 : 0, get(b, UI_highlight_Attr), get(b, UI_sensitive_Attr, 1),
                         hover ? 1 : 0, get(b, UI_display_flags_Attr)};
  _ui_attr_modify(b, UI_style_states_Attr, states, 5);
  _ui_krn_child_notify(b, nullptr);
}

// Fills the outer area with the button's own background colour. With kNoColor, also the default
// when the attribute is missing, the parent draws its background there instead, so the button
// blends in with what surrounds it.
void fill_background(DBHandle b, HWND w, ui_gc_t* target) {
  ui_gc_t gc{};
  if (_ui_gr_open_buffered_gc(w, target, &gc) != 0) return;
  ui_rect_t r{};
  _ui_gr_get_bounds(&gc, &r);
  const int color = get(b, UI_background_color_Attr, kNoColor);
  if (color != kNoColor) {
    _ui_gr_set_foreground(&gc, color);
    _ui_gr_fill_rectangle(&gc, 0, r.x, r.y, r.width, r.height);
  } else {
    const int rect[4] = {r.x, r.y, r.width, r.height};
    const int origin[2] = {r.x, r.y};
    _ui_krn_parent_draw_background(b, rect, nullptr, origin, &gc);
  }
  _ui_gr_close_gc(&gc);
  _ui_krn_child_notify(b, nullptr);
}

// The popup frame over the popup's whole area.
void paint_frame(DBHandle b, HWND w, ui_gc_t* target) {
  ui_gc_t gc{};
  if (_ui_gr_open_buffered_gc(w, target, &gc) != 0) return;
  ui_rect_t r{};
  _ui_gr_get_bounds(&gc, &r);
  const int rect[4] = {r.x, r.y, r.width, r.height};
  if (get(b, UI_decorated_Attr, 1) != 0) {
    // win_show_popup and view_show_popup shape the popup's window from this same style, part and
    // state 0. Change them together, or the outline of the window and the frame painted in it no
    // longer agree.
    _ui_style_draw_part(&gc, get(b, UI_style_id_Attr, -1), popup_part(b), 0, rect, rect, nullptr);
  } else {
    // draw_popup_frame_behind fills with the same colour 20 when the button is not decorated, so
    // the popup and the area behind the toolbar's copy look alike.
    _ui_gr_set_foreground(&gc, 20);
    _ui_gr_fill_rectangle(&gc, 0, r.x, r.y, r.width, r.height);
  }
  _ui_gr_close_gc(&gc);
}

// ---- Windows -------------------------------------------------------------------------------------

HWND* window_parts(DBHandle b) { return reinterpret_cast<HWND*>(parts_of(b)); }
// The popup is stored apart from the three parts because it is a top-level window and not a child
// of the outer one.
HWND popup_window(DBHandle b) { return static_cast<HWND>(_ui_attr_retrieve_ptr(b, kDependentData)); }

// A virtual child paints through its host; a real window through its own
// paint.
LRESULT paint_through(HWND w) {
  PAINTSTRUCT ps{};
  // The system does not know the handle of a virtual window, so IsWindow picks the path. Both
  // paths end in WM_PRINTCLIENT, which keeps the drawing in one place: painting on the screen and
  // printing into another DC run the same code.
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

// Wraps the DC from wparam in a graphics context for the time of one draw call. A window that is
// not visible is skipped when PRF_CHECKVISIBLE asks for it. The result is 0 in all cases, so the
// sender cannot tell whether anything was drawn.
template <typename F>
LRESULT print_client(HWND w, WPARAM wparam, LPARAM lparam, F draw) {
  if ((lparam & PRF_CHECKVISIBLE) != 0 && _uint_vwin_is_visible(w) == FALSE) return 0;
  ui_gc_t target{};
  if (_ui_gr_open_dc_gc(w, reinterpret_cast<HDC>(wparam), &target) != 0) return 0;
  draw(&target);
  _ui_gr_close_gc(&target);
  return 0;
}

void set_cursor(DBHandle b) { SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(_ui_krn_get_cursor(b)))); }

// Repaints the arrow alone, in either mode. Without parts it does nothing, so handlers call it
// without checking first. The mode must be asked before slot 1 is used, as it decides the type of
// the pointer.
void invalidate_arrow(DBHandle b) {
  if (HWND* p = window_parts(b); p != nullptr && !windowless()) _uint_vwin_invalidate_rect(p[1], nullptr, TRUE);
  if (windowless()) {
    if (auto** v = reinterpret_cast<ui_view_t**>(parts_of(b)); v != nullptr) _ui_view_invalidate(v[1], nullptr);
  }
}

// The outer and the popup windows are real ones.
DBHandle owner_of(HWND w) { return static_cast<DBHandle>(GetWindowLongPtrW(w, GWLP_USERDATA)); }

LRESULT outer_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT handled = 0;
  // The arrow is a virtual child that lives inside this window, so its input and painting arrive
  // here. A nonzero return means the message was dealt with for a child and handled is the answer.
  // This has to run before the outer window's own cases.
  if (_uint_vwin_parent_proc(w, message, wparam, lparam, &handled) != 0) return handled;
  const DBHandle b = owner_of(w);
  // CreateWindowExW sends messages before win_create has stored the component in GWLP_USERDATA,
  // and the component may be gone when the last ones come. Such messages get the default treatment
  // and no attribute is read.
  if (!live(b)) return DefWindowProcW(w, message, wparam, lparam);
  switch (message) {
    // Returning 1 stops further cursor processing; DefWindowProcW could put the class cursor back
    // over the one just set.
    case WM_SETCURSOR: set_cursor(b); return 1;
    case WM_PAINT: return paint_through(w);
    case WM_PRINTCLIENT:
      return print_client(w, wparam, lparam, [&](ui_gc_t* t) { fill_background(b, w, t); });
    // Says that the background is taken care of. Painting covers the whole area through a buffer,
    // so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case UINT_VWIN_ENTER:
    case UINT_VWIN_LEAVE:
      // The detail is in bits 16 to 23 of wparam. UINT_DETAIL_INFERIOR is a move between this
      // window and its own child: the pointer is still on the button, so sending kEvExit when it
      // reaches the arrow would be wrong.
      if (((wparam >> 16) & 0xFF) != UINT_DETAIL_INFERIOR) {
        handle_event(b, message == UINT_VWIN_ENTER ? kEvEnter : kEvExit, 0, 0, 0);
        invalidate_arrow(b);
        _ui_krn_child_notify(b, nullptr);
      }
      return 0;
    default: return DefWindowProcW(w, message, wparam, lparam);
  }
}

// With the popup shut, the toolbar is told of the crossing by its operation, with 1 or 0; with the
// popup open, the button's own highlight follows the pointer instead. Leaving sends help event 2
// before the change, entering sends help event 1 after it. A button without a toolbar skips the
// operation and is still repainted.
void arrow_crossing(DBHandle b, bool enter) {
  const DBHandle tb = toolbar_of(b);
  if (!enter) _ui_help_event(b, 2);
  if (!popup_open(b)) {
    if (tb != DB_HANDLE_ERROR) _ui_krn_class_do_operation(tb, UI_toolbar_selection_Op, enter ? 1 : 0, 0, 0);
  } else {
    put(b, UI_highlight_Attr, enter ? 1 : 0);
  }
  invalidate_arrow(b);
  if (enter) _ui_help_event(b, 1);
  _ui_krn_child_notify(b, nullptr);
}

// Both modes end up here: the window procedures turn VK_ESCAPE into kKeyEscape, the views take the
// id out of their key code. With the popup shut, Escape does nothing here.
void key(DBHandle b, int key_id) {
  if (popup_open(b) && key_id == kKeyEscape) popup(b, 0, false);
}

LRESULT arrow_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  // The arrow can be a virtual window, so its component comes from comp::from_window; owner_of
  // reads the long of a real window.
  const DBHandle b = comp::from_window(w);
  if (!live(b)) return _uint_vwin_default_proc(w, message, wparam, lparam);
  switch (message) {
    case WM_MOUSEMOVE:
      // Called for its effect on the tracker; the answer is not needed until the arrow is painted.
      arrow_hot(w, message, wparam, lparam);
      _ui_help_event(b, 3);
      return 0;
    case WM_PAINT: return paint_through(w);
    case WM_PRINTCLIENT:
      return print_client(w, wparam, lparam,
                          [&](ui_gc_t* t) { paint_arrow(b, w, t, arrow_hot(w, UI_TRACK_QUERY, 0, 0)); });
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR: set_cursor(b); return 1;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (wparam == VK_ESCAPE) key(b, kKeyEscape);
      // Escape goes on to the default procedure too, after the popup has been told to close.
      return _uint_vwin_default_proc(w, message, wparam, lparam);
    case WM_LBUTTONDOWN:
    // The second of two quick clicks can arrive as this message in place of WM_LBUTTONDOWN.
    // Without the label that click would be lost.
    case WM_LBUTTONDBLCLK:
      if (get(b, UI_sensitive_Attr, 1) == 0) return 0;
      // The popup that opens takes the pointer: the arrow keeps none.
      arrow_hot(w, message, wparam, lparam);
      invalidate_arrow(b);
      _ui_help_event(b, 4);
      handle_event(b, kEvPress, static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam)),
                   static_cast<int>(wparam));
      return 0;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: _ui_help_event(b, 4); return 0;
    case UINT_VWIN_ENTER:
    case UINT_VWIN_LEAVE:
      // The tracker takes the crossing before arrow_crossing asks for a repaint, so the paint that
      // follows finds the new hover state when it queries.
      arrow_hot(w, message, wparam, lparam);
      arrow_crossing(b, message == UINT_VWIN_ENTER);
      return 0;
    default: return _uint_vwin_default_proc(w, message, wparam, lparam);
  }
}

// Another thread's window took the pointer: the popup closes.
bool capture_lost_abroad(HWND to) {
  // For WM_CAPTURECHANGED the window is the one that gains the pointer, and null when the capture
  // was just released, as win_grab does. Neither that nor another window of this thread counts as
  // a loss.
  return to != nullptr && GetWindowThreadProcessId(to, nullptr) != GetCurrentThreadId();
}

LRESULT popup_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  const DBHandle b = owner_of(w);
  const bool mouse = message >= WM_MOUSEFIRST && message <= WM_MOUSELAST;
  LRESULT handled = 0;
  // Mouse messages are not offered to virtual children. While the popup has the capture they may
  // belong to any point of the screen, and handle_event judges them by popup coordinates.
  if (!mouse && _uint_vwin_parent_proc(w, message, wparam, lparam, &handled) != 0) return handled;
  if (!live(b)) return DefWindowProcW(w, message, wparam, lparam);
  // The casts to short keep the sign, which matters because a captured pointer can be left of or
  // above the popup. A low word of 0xFFF6 gives x = -10; without the cast it would be 65526, far
  // to the right.
  const int x = static_cast<short>(LOWORD(lparam)), y = static_cast<short>(HIWORD(lparam));
  switch (message) {
    case WM_MOUSEMOVE: handle_event(b, kEvMove, x, y, 0); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: handle_event(b, kEvPress, x, y, 0); return 0;
    case WM_LBUTTONUP: handle_event(b, kEvRelease, x, y, 0); return 0;
    case WM_MBUTTONDOWN: handle_event(b, kEvMiddle, x, y, 0); return 0;
    case WM_CANCELMODE:
      // The point -1, -1 lies outside the popup's client area, so a cancelled mode takes the same
      // path as a press beside the popup. If the popup does not have the capture, there is nothing
      // to cancel.
      if (GetCapture() == w) handle_event(b, kEvPress, -1, -1, 0);
      return 0;
    case WM_CAPTURECHANGED:
      if (capture_lost_abroad(reinterpret_cast<HWND>(lparam))) handle_event(b, kEvPress, -1, -1, 0);
      return 0;
    case WM_KEYDOWN:
      if (wparam == VK_ESCAPE) key(b, kKeyEscape);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR: set_cursor(b); return 1;
    case WM_PAINT: return paint_through(w);
    case WM_PRINTCLIENT: return print_client(w, wparam, lparam, [&](ui_gc_t* t) { paint_frame(b, w, t); });
    default: return DefWindowProcW(w, message, wparam, lparam);
  }
}

bool register_classes() {
  if (g_button_atom == 0) {
    g_button_atom = comp::register_class(&g_button_atom, u"FlyOutButton", outer_proc, 15, "_uint_flyout_register",
                                         "%s - failed to register FlyOutButton class");
    // Inside the block that runs while the atom is still 0, so arrow_proc is registered once,
    // together with the class.
    if (g_button_atom != 0) _uint_register_wnd_proc(arrow_proc);
  }
  if (g_popup_atom == 0) {
    // CS_SAVEBITS lets the system keep the picture below the popup, so the windows under it need
    // not repaint when a short-lived popup goes away.
    g_popup_atom = comp::register_class(&g_popup_atom, u"FlyOutButtonPopup", popup_proc, 15,
                                        "_uint_flyout_register", "%s - failed to register FlyOutButtonPopup class",
                                        CS_SAVEBITS);
  }
  return g_button_atom != 0 && g_popup_atom != 0;
}

// Makes the outer window, the arrow in it and the popup. Each failure destroys what was made
// before it and returns -1 with no attribute stored, so the other functions still find no parts.
// All sizes are 0 until win_geometry and win_show_popup set them.
int win_create(DBHandle b) {
  if (!register_classes()) return -1;
  HWND outer = CreateWindowExW(0, MAKEINTATOM(g_button_atom), nullptr, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                               0, 0, 0, 0, comp::nursery_window(b), nullptr, _uint_get_instance(), nullptr);
  if (outer == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "_uint_flyout_create - failed to create outer window: %s", db_key_name(b));
    return -1;
  }
  SetWindowLongPtrW(outer, GWLP_USERDATA, static_cast<LONG_PTR>(b));
  // The arrow starts out disabled if the button is insensitive; win_modify enables or disables it
  // when the attribute changes later.
  const DWORD style = WS_CHILD | WS_VISIBLE | (get(b, UI_sensitive_Attr, 1) == 0 ? WS_DISABLED : 0);
  HWND arrow = _uint_vwin_create_window(MAKEINTATOM(g_button_atom), nullptr, style, 0, 0, 0, 0, outer, nullptr,
                                        _uint_get_instance(), nullptr);
  if (arrow == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "_uint_flyout_create - failed to create button window: %s", db_key_name(b));
    DestroyWindow(outer);
    return -1;
  }
  _uint_vwin_set_window_long(arrow, GWLP_USERDATA, static_cast<LONG_PTR>(b));
  // The arrow is made from the outer window's class, whose procedure is outer_proc. Its own
  // procedure has to be set on the window itself, or its presses would be handled as the outer
  // window's.
  _uint_vwin_set_window_long(arrow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(arrow_proc));
  // A WS_POPUP window owned by the application's window: it is not clipped to the dialog and can
  // reach past its edge. It does not go away with the outer window either, so win_destroy destroys
  // it by itself.
  HWND pop = CreateWindowExW(WS_EX_TOPMOST, MAKEINTATOM(g_popup_atom), nullptr, WS_POPUP, 0, 0, 0, 0,
                             _uint_get_app_window(), nullptr, _uint_get_instance(), nullptr);
  if (pop == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "_uint_flyout_create - failed to create popup window: %s", db_key_name(b));
    _uint_vwin_destroy_window(arrow);
    DestroyWindow(outer);
    return -1;
  }
  plat::DesktopHints hints;
  hints.role = plat::DesktopRole::DropDown;
  plat::set_desktop_hints(pop, hints);
  SetWindowLongPtrW(pop, GWLP_USERDATA, static_cast<LONG_PTR>(b));
  auto* parts = static_cast<HWND*>(getmem(3 * sizeof(HWND)));
  // Slot 2 repeats slot 0 and is no third window. Destroying must go through slot 0 alone, or the
  // outer window would be destroyed twice.
  parts[0] = parts[2] = outer;
  parts[1] = arrow;
  _ui_attr_modify_value(b, UI_class_parts_Attr, static_cast<void*>(parts));
  _ui_attr_modify_value(b, kDependentData, static_cast<void*>(pop));
  return 0;
}

// Runs after the attribute has its new value and carries that value over to the windows. With no
// windows yet it returns 0, which loses nothing: win_create reads the sensitivity and win_geometry
// the visibility for themselves.
int win_modify(DBHandle b, int attribute) {
  HWND* p = window_parts(b);
  if (p == nullptr) return 0;
  switch (attribute) {
    case UI_visible_Attr:
      ShowWindow(p[0], get(b, UI_visible_Attr, 1) != 0 ? SW_SHOW : SW_HIDE);
      _ui_krn_child_notify(b, nullptr);
      break;
    case UI_sensitive_Attr:
      _uint_vwin_enable_window(p[1], get(b, UI_sensitive_Attr, 1) != 0 ? TRUE : FALSE);
      // Enabling alone does not change the picture, while arrow_state gives 4 or 8 for an
      // insensitive button, so the arrow is painted again.
      _uint_vwin_invalidate_rect(p[1], nullptr, TRUE);
      _ui_krn_child_notify(b, nullptr);
      break;
    case UI_highlight_Attr:
    case UI_bold_shadow_Attr:
    case UI_comp_style_Attr:
    case UI_foreground_color_Attr:
    case UI_background_color_Attr:
      _uint_vwin_invalidate_rect(p[1], nullptr, TRUE);
      _ui_krn_child_notify(b, nullptr);
      break;
    default: break;
  }
  return 0;
}

int win_destroy(DBHandle b) {
  HWND* p = window_parts(b);
  if (p == nullptr) return 0;
  if (HWND pop = popup_window(b); pop != nullptr) DestroyWindow(pop);
  // The virtual arrow goes while the outer window that hosts it still exists.
  _uint_vwin_destroy_window(p[1]);
  DestroyWindow(p[0]);
  freemem(p);
  // Both attributes are cleared because the array is freed and the windows are gone. A second
  // call, or a late invalidate_arrow, then finds null and does nothing.
  _ui_attr_modify_value(b, UI_class_parts_Attr, static_cast<void*>(nullptr));
  _ui_attr_modify_value(b, kDependentData, static_cast<void*>(nullptr));
  return 0;
}

int win_geometry(DBHandle b, const int* r, const int* a) {
  HWND* p = window_parts(b);
  if (p == nullptr) return -1;
  const bool visible = get(b, UI_visible_Attr, 1) != 0;
  // An empty rectangle hides the window even when the button is visible: r = {10, 10, 0, 22} gives
  // SWP_HIDEWINDOW. The arrow rectangle a follows the same rule and is relative to the outer
  // window.
  const UINT show = visible && r[2] > 0 && r[3] > 0 ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
  _uint_set_window_pos(p[0], nullptr, r[0], r[1], r[2], r[3], SWP_NOZORDER | SWP_NOACTIVATE | show);
  const UINT arrow_show = a[2] > 0 && a[3] > 0 ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
  _uint_vwin_set_window_pos(p[1], nullptr, a[0], a[1], a[2], a[3], SWP_NOZORDER | SWP_NOACTIVATE | arrow_show);
  if (visible) _ui_krn_child_notify(b, nullptr);
  return 0;
}

bool system_setting(UINT action) {
  // Starts as FALSE, so if the call fails the setting counts as off and the popup appears without
  // animation.
  BOOL on = FALSE;
  SystemParametersInfoW(action, 0, &on, 0);
  return on != FALSE;
}

// A slide goes away from the button, towards the side the popup is on;
// none when the popup overlaps the button.
DWORD slide_flags(DBHandle b, const int* r) {
  HWND* p = window_parts(b);
  RECT button{};
  if (p == nullptr || GetWindowRect(p[0], &button) == FALSE) return 0;
  // r is x, y, width, height in screen coordinates, and touching edges count as beside. With the
  // button from 100,100 to 200,120, a popup {100, 120, 150, 80} fails both sideways tests and
  // slides down. One that is both to the right and below slides to the right, as the sideways
  // tests come first.
  if (r[0] >= button.right) return AW_SLIDE | AW_HOR_POSITIVE;
  if (r[0] + r[2] <= button.left) return AW_SLIDE | AW_HOR_NEGATIVE;
  if (r[1] >= button.bottom) return AW_SLIDE | AW_VER_POSITIVE;
  if (r[1] + r[3] <= button.top) return AW_SLIDE | AW_VER_NEGATIVE;
  return 0;
}

int win_show_popup(DBHandle b, bool animate, const int* r) {
  HWND pop = popup_window(b);
  if (pop == nullptr) return -1;
  // The popup gets its final place and size while it is still hidden, since the shape and the
  // animation work on that size. SWP_NOACTIVATE here and SW_SHOWNA below leave the active window
  // as it is.
  SetWindowPos(pop, HWND_TOPMOST, r[0], r[1], r[2], r[3], SWP_NOACTIVATE);
  const int whole[4] = {0, 0, r[2], r[3]};
  if (get(b, UI_decorated_Attr, 1) != 0)
    _ui_style_window_shape(pop, get(b, UI_style_id_Attr, -1), popup_part(b), 0, whole);
  const DWORD slide = slide_flags(b, r);
  // The popup appears at once if the caller wants no animation, if a trail is being read or if
  // menu animation is turned off in the system.
  if (animate && _ui_is_reading_trail() == 0 && system_setting(SPI_GETMENUANIMATION)) {
    // Fading is preferred to sliding. With fading off, a popup that overlaps the button has no
    // slide direction, slide is 0 and the plain show below is used.
    if (system_setting(SPI_GETMENUFADE)) {
      _ui_saveunder_animate_window(pop, kFadeTime, AW_BLEND);
      return 0;
    }
    if (slide != 0) {
      _ui_saveunder_animate_window(pop, kSlideTime, slide);
      return 0;
    }
  }
  _ui_saveunder_show_window(pop, SW_SHOWNA);
  return 0;
}

int win_hide_popup(DBHandle b) {
  HWND pop = popup_window(b);
  if (pop == nullptr) return -1;
  _ui_saveunder_show_window(pop, SW_HIDE);
  // The arrow draws state 2 as long as popup_open holds, so it needs a repaint when the popup
  // goes.
  invalidate_arrow(b);
  _ui_krn_child_notify(b, nullptr);
  return 0;
}

// A nonzero take gives the pointer to the popup and the keyboard to the arrow; 0 hands both back.
// UI_container_Attr keeps the window that had the focus before.
int win_grab(DBHandle b, int take) {
  HWND pop = popup_window(b);
  HWND* p = window_parts(b);
  if (pop == nullptr || p == nullptr) return -1;
  if (take != 0) {
    set_cursor(b);
    _uint_set_capture(pop);
    // The focus is saved on the first take only. On a second one it is already on the arrow, and
    // saving that would lose the window the focus has to return to.
    if (_ui_attr_retrieve_ptr(b, UI_container_Attr) == nullptr) {
      _ui_attr_modify_value(b, UI_container_Attr, static_cast<void*>(_uint_vwin_get_focus()));
      _uint_vwin_set_focus(p[1]);
    }
    return 0;
  }
  // The capture is released only if the popup still has it, so a window that took the pointer in
  // the meantime keeps it.
  if (GetCapture() == pop) ReleaseCapture();
  if (auto* back = static_cast<HWND>(_ui_attr_retrieve_ptr(b, UI_container_Attr)); back != nullptr)
    _uint_vwin_set_focus(back);
  // Null again, so that the next take saves the focus of its own moment.
  _ui_attr_modify_value(b, UI_container_Attr, static_cast<void*>(nullptr));
  return 0;
}

// ---- Views ----------------------------------------------------------------------------------------

ui_view_t** view_parts(DBHandle b) { return reinterpret_cast<ui_view_t**>(parts_of(b)); }
ui_view_t* popup_view(DBHandle b) { return static_cast<ui_view_t*>(_ui_attr_retrieve_ptr(b, kDependentData)); }

void v_outer_paint(ui_view_t* v, ui_gc_t* t) { fill_background(comp::owner_of(v), nullptr, t); }
// Does for the views what outer_proc does for UINT_VWIN_ENTER and UINT_VWIN_LEAVE, with the same
// exception for moves between the outer view and the arrow inside it.
void v_outer_cross(ui_view_t* v, ui_winobj_event_t* e, bool enter) {
  if (e->detail == UI_VIEW_INFERIOR) return;
  const DBHandle b = comp::owner_of(v);
  handle_event(b, enter ? kEvEnter : kEvExit, 0, 0, 0);
  invalidate_arrow(b);
  _ui_krn_child_notify(b, nullptr);
}
void v_outer_enter(ui_view_t* v, ui_winobj_event_t* e) { v_outer_cross(v, e, true); }
void v_outer_exit(ui_view_t* v, ui_winobj_event_t* e) { v_outer_cross(v, e, false); }

// A view carries its hover bit in its own state, so the tracker behind arrow_hot plays no part in
// this mode.
bool view_hover(ui_view_t* v) { return (v->state & UI_VIEW_HOVER) != 0; }
void v_arrow_paint(ui_view_t* v, ui_gc_t* t) { paint_arrow(comp::owner_of(v), nullptr, t, view_hover(v)); }
// win_modify disables the arrow window, but view_modify gives the arrow view nothing of the kind.
// The arrow's pointer handlers therefore ask here before they act.
bool sensitive(ui_view_t* v) { return get(comp::owner_of(v), UI_sensitive_Attr, 1) != 0; }
void v_arrow_enter(ui_view_t* v, ui_winobj_event_t*) {
  if (sensitive(v)) arrow_crossing(comp::owner_of(v), true);
}
void v_arrow_exit(ui_view_t* v, ui_winobj_event_t*) {
  if (sensitive(v)) arrow_crossing(comp::owner_of(v), false);
}
void v_arrow_move(ui_view_t* v, ui_winobj_event_t*) {
  if (sensitive(v)) _ui_help_event(comp::owner_of(v), 3);
}
void v_arrow_down(ui_view_t* v, ui_winobj_event_t* e) {
  if (!sensitive(v)) return;
  const DBHandle b = comp::owner_of(v);
  invalidate_arrow(b);
  _ui_help_event(b, 4);
  handle_event(b, kEvPress, e->x, e->y, 0);
}
void v_arrow_other(ui_view_t* v, ui_winobj_event_t*) {
  if (sensitive(v)) _ui_help_event(comp::owner_of(v), 4);
}
// The key id is in bits 16 to 23 of the event's key: 0x00250041 gives 0x25.
void v_arrow_key(ui_view_t* v, ui_winobj_event_t* e) { key(comp::owner_of(v), (e->key >> 16) & 0xFF); }

void v_popup_paint(ui_view_t* v, ui_gc_t* t) { paint_frame(comp::owner_of(v), nullptr, t); }
void v_popup_move(ui_view_t* v, ui_winobj_event_t* e) { handle_event(comp::owner_of(v), kEvMove, e->x, e->y, 0); }
void v_popup_down(ui_view_t* v, ui_winobj_event_t* e) { handle_event(comp::owner_of(v), kEvPress, e->x, e->y, 0); }
void v_popup_up(ui_view_t* v, ui_winobj_event_t* e) { handle_event(comp::owner_of(v), kEvRelease, e->x, e->y, 0); }
void v_popup_middle(ui_view_t* v, ui_winobj_event_t* e) {
  handle_event(comp::owner_of(v), kEvMiddle, e->x, e->y, 0);
}
// Losing the grab counts as a press outside the popup, the same -1, -1 that popup_proc sends for
// WM_CANCELMODE.
void v_popup_resign(ui_view_t* v, ui_winobj_event_t*) { handle_event(comp::owner_of(v), kEvPress, -1, -1, 0); }
void v_popup_key(ui_view_t* v, ui_winobj_event_t* e) { key(comp::owner_of(v), (e->key >> 16) & 0xFF); }

ui_view_t* new_view(DBHandle b, const ui_view_methods& m) {
  ui_view_t* v = _ui_view_create(sizeof(ui_view_t), &m);
  if (v != nullptr) v->base.component = b;
  return v;
}

// Makes three views and a window object for the popup. Nothing is inserted or stored until all
// four exist, so after a failure the loose pieces can simply be destroyed.
int view_create(DBHandle b) {
  ui_view_t* nursery = comp::nursery_view(b);
  if (nursery == nullptr) return -1;
  ui_view_methods om{};
  om.Paint = v_outer_paint;
  om.Enter = v_outer_enter;
  om.Exit = v_outer_exit;
  ui_view_methods am{};
  am.Paint = v_arrow_paint;
  am.Enter = v_arrow_enter;
  am.Move = v_arrow_move;
  am.Exit = v_arrow_exit;
  am.LeftDown = v_arrow_down;
  am.MiddleDown = v_arrow_other;
  am.RightDown = v_arrow_other;
  am.KeyDown = v_arrow_key;
  ui_view_methods pm{};
  pm.Paint = v_popup_paint;
  pm.Move = v_popup_move;
  // With the button held down, moves come as drags. They share the move handler, so the popup can
  // follow a press that is dragged to an entry and released there.
  pm.LeftDrag = v_popup_move;
  pm.LeftDown = v_popup_down;
  pm.LeftUp = v_popup_up;
  pm.MiddleDown = v_popup_middle;
  pm.RightDown = v_popup_down;
  pm.ResignGrab = v_popup_resign;
  pm.KeyDown = v_popup_key;
  ui_view_t* outer = new_view(b, om);
  ui_view_t* arrow = new_view(b, am);
  ui_view_t* pop = new_view(b, pm);
  ui_winobj_t* o = _ui_winobj_create(sizeof(ui_winobj_t), nullptr, 0, nullptr);
  if (outer == nullptr || arrow == nullptr || pop == nullptr || o == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "_uint_flyout_create - failed to create outer window: %s", db_key_name(b));
    for (ui_view_t* v : {outer, arrow, pop}) {
      if (v != nullptr) _ui_view_destroy(&v);
    }
    if (o != nullptr) _ui_winobj_destroy(&o);
    return -1;
  }
  _ui_view_insert(nursery, outer, 0, nullptr);
  _ui_view_insert(outer, arrow, 0, nullptr);
  // The second argument is the hidden state, so 0 shows the view. The popup view stays shown for
  // good; opening and closing show and hide the window object around it.
  _ui_view_show(pop, 0);
  _ui_view_set_host(pop, o);
  _ui_view_set_cursor(arrow, get(b, UI_sensitive_Attr, 1) != 0 ? tbar::text(b, UI_cursor_Attr) : nullptr);
  _ui_view_set_cursor(pop, tbar::text(b, UI_cursor_Attr));
  auto** parts = static_cast<ui_view_t**>(getmem(3 * sizeof(ui_view_t*)));
  parts[0] = parts[2] = outer;
  parts[1] = arrow;
  _ui_attr_modify_value(b, UI_class_parts_Attr, static_cast<void*>(parts));
  _ui_attr_modify_value(b, kDependentData, static_cast<void*>(pop));
  return 0;
}

int view_modify(DBHandle b, int attribute) {
  ui_view_t** p = view_parts(b);
  if (p == nullptr) return 0;
  switch (attribute) {
    case UI_visible_Attr:
      _ui_view_show(p[0], get(b, UI_visible_Attr, 1) != 0 ? 0 : 1);
      _ui_krn_child_notify(b, nullptr);
      break;
    case UI_sensitive_Attr:
    case UI_cursor_Attr:
      _ui_view_invalidate(p[1], nullptr);
      _ui_view_set_cursor(p[1], get(b, UI_sensitive_Attr, 1) != 0 ? tbar::text(b, UI_cursor_Attr) : nullptr);
      // The popup view keeps its cursor whatever the sensitivity is; only the arrow loses its
      // cursor when the button is insensitive.
      if (ui_view_t* pop = popup_view(b); pop != nullptr) _ui_view_set_cursor(pop, tbar::text(b, UI_cursor_Attr));
      _ui_krn_child_notify(b, nullptr);
      break;
    case UI_highlight_Attr:
    case UI_bold_shadow_Attr:
    case UI_comp_style_Attr:
    case UI_foreground_color_Attr:
    case UI_background_color_Attr:
      _ui_view_invalidate(p[1], nullptr);
      _ui_krn_child_notify(b, nullptr);
      break;
    default: break;
  }
  return 0;
}

int view_destroy(DBHandle b) {
  ui_view_t** p = view_parts(b);
  if (p == nullptr) return 0;
  if (ui_view_t* pop = popup_view(b); pop != nullptr) {
    // The grab is given up first, so that it does not go on pointing to a destroyed view.
    if (_ui_view_get_grab() == pop) _ui_view_set_grab(pop, 0);
    // The host is read before the view is detached from it, as it is needed once more to destroy
    // the window object after the view.
    ui_winobj_t* o = pop->host;
    _ui_view_set_host(pop, nullptr);
    _ui_view_destroy(&pop);
    if (o != nullptr) _ui_winobj_destroy(&o);
  }
  ui_view_t* arrow = p[1];
  ui_view_t* outer = p[0];
  _ui_view_destroy(&arrow);
  _ui_view_destroy(&outer);
  freemem(p);
  _ui_attr_modify_value(b, UI_class_parts_Attr, static_cast<void*>(nullptr));
  _ui_attr_modify_value(b, kDependentData, static_cast<void*>(nullptr));
  return 0;
}

int view_geometry(DBHandle b, const int* r, const int* a) {
  ui_view_t** p = view_parts(b);
  if (p == nullptr) return -1;
  _ui_set_main_view_geometry(b, r[0], r[1], r[2], r[3]);
  _ui_view_set_rect(p[1], ui_rect_t{a[0], a[1], a[2], a[3]});
  // An arrow without width or height is hidden: a = {80, 0, 0, 22} passes 1.
  _ui_view_show(p[1], a[2] > 0 && a[3] > 0 ? 0 : 1);
  _ui_view_invalidate(p[1], nullptr);
  return 0;
}

// There is no animation in this mode: fly_show_popup drops its animate argument before it calls
// this.
int view_show_popup(DBHandle b, const int* r) {
  ui_view_t* pop = popup_view(b);
  if (pop == nullptr) return -1;
  _ui_view_set_rect(pop, ui_rect_t{r[0], r[1], r[2], r[3]});
  ui_winobj_t* o = pop->host;
  // The shape needs a real window. If the host has none at this point, the popup is shown without
  // being shaped.
  if (o != nullptr && o->window != nullptr && get(b, UI_decorated_Attr, 1) != 0) {
    const int whole[4] = {0, 0, r[2], r[3]};
    _ui_style_window_shape(o->window, get(b, UI_style_id_Attr, -1), popup_part(b), 0, whole);
  }
  _ui_view_invalidate(pop, nullptr);
  if (o != nullptr) _ui_winobj_show(o, 0);
  return 0;
}

int view_hide_popup(DBHandle b) {
  ui_view_t* pop = popup_view(b);
  if (pop == nullptr) return -1;
  if (pop->host != nullptr) _ui_winobj_show(pop->host, 1);
  invalidate_arrow(b);
  _ui_krn_child_notify(b, nullptr);
  return 0;
}

// Keeps the rules of win_grab, but UI_container_Attr holds a view here and a window there, so a
// value saved in one mode means nothing in the other.
int view_grab(DBHandle b, int take) {
  ui_view_t* pop = popup_view(b);
  ui_view_t** p = view_parts(b);
  if (pop == nullptr || p == nullptr) return -1;
  if (take != 0) {
    _ui_view_set_grab(pop, 1);
    if (_ui_attr_retrieve_ptr(b, UI_container_Attr) == nullptr) {
      _ui_attr_modify_value(b, UI_container_Attr, static_cast<void*>(_ui_view_get_focus()));
      _ui_view_set_focus(p[1]);
    }
    return 0;
  }
  if (_ui_view_get_grab() == pop) _ui_view_set_grab(pop, 0);
  if (auto* back = static_cast<ui_view_t*>(_ui_attr_retrieve_ptr(b, UI_container_Attr)); back != nullptr)
    _ui_view_set_focus(back);
  _ui_attr_modify_value(b, UI_container_Attr, static_cast<void*>(nullptr));
  return 0;
}

// The fly_ functions check this before they choose a mode, and return -1 on any display type other
// than 2 without touching the button.
bool ready() { return _ui_display_type() == 2; }

}  // namespace

int fly_create(DBHandle b) {
  if (!ready()) return -1;
  return windowless() ? view_create(b) : win_create(b);
}
int fly_modify(DBHandle b, int attribute) {
  if (!ready()) return -1;
  return windowless() ? view_modify(b, attribute) : win_modify(b, attribute);
}
int fly_destroy(DBHandle b) {
  if (!ready()) return -1;
  return windowless() ? view_destroy(b) : win_destroy(b);
}
int fly_geometry(DBHandle b, int x, int y, int width, int height, const int* arrow) {
  if (!ready()) return -1;
  const int r[4] = {x, y, width, height};
  return windowless() ? view_geometry(b, r, arrow) : win_geometry(b, r, arrow);
}
int fly_show_popup(DBHandle b, bool animate, const int* rect) {
  if (!ready()) return -1;
  return windowless() ? view_show_popup(b, rect) : win_show_popup(b, animate, rect);
}
int fly_hide_popup(DBHandle b) {
  if (!ready()) return -1;
  return windowless() ? view_hide_popup(b) : win_hide_popup(b);
}
int fly_grab(DBHandle b, int take) {
  if (!ready()) return -1;
  return windowless() ? view_grab(b, take) : win_grab(b, take);
}

// An HWND or a ui_view_t pointer, depending on the mode; the caller has to know which. Null while
// the button has no native part.
void* popup_host(DBHandle b) { return _ui_attr_retrieve_ptr(b, kDependentData); }

int draw_popup_frame_behind(DBHandle b, const int* rect, void* excluded, const int* origin, void* gc) {
  const DBHandle copy = popup_copy(b);
  if (get(b, UI_decorated_Attr, 1) == 0) {
    _ui_gr_set_foreground(static_cast<ui_gc_t*>(gc), 20);
    _ui_gr_fill_rectangle(static_cast<ui_gc_t*>(gc), 0, rect[0], rect[1], rect[2], rect[3]);
    return 0;
  }
  int m[4];
  // The margins widen the copy's size to that of the frame. With a copy of 120 by 60 and margins
  // {3, 4, 3, 4} the frame is 126 by 68. The style gets this whole frame as the area and rect as
  // the piece to draw.
  popup_margins(b, m);
  const int ox = origin != nullptr ? origin[0] : 0, oy = origin != nullptr ? origin[1] : 0;
  // The copy's _X and _Y hold its size, so the origin lands on the frame.
  const int area[4] = {ox + get(copy, UI_width_Attr) - m[0], oy + get(copy, UI_height_Attr) - m[1],
                       get(copy, UI_width_Attr) + m[0] + m[2], get(copy, UI_height_Attr) + m[1] + m[3]};
  return _ui_style_draw_part(gc, get(b, UI_style_id_Attr, -1), popup_part(b), 0, area, rect, excluded);
}

}  // namespace fly
