// The ScrollBar's Windows part: a real bar window hosting three child
// windows (increase arrow, decrease arrow, thumb; virtual when the switch
// is on), whose pointer, keys, focus and crossings feed the interaction.
#include <algorithm>
#include <map>

#include "plat/gdi.h"
#include "plat/nonclient.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "rtlcore/memmgr.h"
#include "scrollbar_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/focus.h"
#include "uiplatform/graphics.h"
#include "uiplatform/keys.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"
#include "uistyles/tracking.h"

namespace sbar {

namespace {

// _ClassParts: the bar, the children's record and the bar again; the
// children and their places in the bar follow.
struct window_parts {
  // The first three members have a fixed order, since other code reads class parts as an array of
  // pointers. All handles in the record belong to this scroll bar and end with it in destroy.
  HWND bar;
  // Points at child in this same record, so a copy of the record would still refer to the
  // original's array.
  HWND* children;
  // The third slot is the one nursery_window reads from a parent's record to find the window for
  // new children.
  HWND host;
  // Indexed by part: increase, decrease, thumb, the order of the rectangles in set_geometry.
  HWND child[3];
  // Kept as edges in the bar's coordinates. child_proc adds the corner to turn its points into bar
  // points, and press_at hit-tests against them.
  RECT place[3];
};

ATOM g_atom = 0;
// Hover bits of each window: 1 the pointer is inside, 2 pressed. The bar
// keeps its own; a child's are the last answer of the one tracker of
// button-like windows.
std::map<HWND, int>& hover() {
  static std::map<HWND, int> h;
  return h;
}
int bits(HWND w) {
  // Looks up without inserting, so asking about an unknown window adds no entry; the answer is
  // then 0.
  const auto it = hover().find(w);
  return it != hover().end() ? it->second : 0;
}
// The two bits are independent: with 1 set, turning 2 on gives 3, and turning 1 off afterwards
// leaves 2. The result tells whether anything changed.
bool set_bit(HWND w, int bit, bool on) {
  int& v = hover()[w];
  const int before = v;
  v = on ? (v | bit) : (v & ~bit);
  return v != before;
}

// A child's bits after the message, from the tracker; a change repaints it.
void track(HWND w, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
  // A negative answer counts as no bits, so that no stray flags end up in the map. The map then
  // serves as the old value to compare with, and a mouse move that changes nothing causes no
  // repaint.
  const int now = std::max(0, _uint_track_hover_press(w, message, wparam, lparam));
  int& v = hover()[w];
  if (v == now) return;
  v = now;
  _uint_vwin_invalidate_rect(w, nullptr, FALSE);
}

window_parts* parts_of(DBHandle c) {
  return static_cast<window_parts*>(get_ptr(c, UI_class_parts_Attr));
}
DBHandle owner(HWND w, bool child) {
  // A child may be virtual, with its data held by the virtual window layer, so the caller must say
  // which kind of window w is.
  return static_cast<DBHandle>(child ? _uint_vwin_get_window_long(w, GWLP_USERDATA)
                                     : GetWindowLongPtrW(w, GWLP_USERDATA));
}

HWND nursery_window(DBHandle c) {
  DBHandle nursery = DB_HANDLE_ERROR;
  if (_ui_krn_get_nursery(_ui_krn_get_parent(c), c, &nursery) == 0 && nursery != DB_HANDLE_ERROR &&
      nursery != 0) {
    const auto* p = static_cast<HWND const*>(_ui_attr_retrieve_ptr(nursery, UI_class_parts_Attr));
    if (p != nullptr && p[2] != nullptr) return p[2];
  }
  // Each way of not finding a nursery window ends here, so the bar gets the application window as
  // parent instead of failing.
  return _uint_get_app_window();
}

// Paints part of c into the window's context through a buffer, the parent's
// background behind; origin is the bar's corner in the context.
void paint(DBHandle c, HWND w, HDC dc, int part, POINT origin) {
  ui_gc_t target{};
  if (_ui_gr_open_dc_gc(w, dc, &target) != 0) return;
  ui_gc_t gc{};
  if (_ui_gr_open_buffered_gc(w, &target, &gc) == 0) {
    ui_rect_t b{};
    _ui_gr_get_bounds(&gc, &b);
    const int rect[4] = {b.x, b.y, b.width, b.height};
    const int corner[2] = {origin.x, origin.y};
    const int flags =
        part == kBar ? bits(w) : std::max(0, _uint_track_hover_press(w, UI_TRACK_QUERY, 0, 0));
    draw_part(c, &gc, rect, part, flags, corner, true);
    _ui_gr_close_gc(&gc);
  }
  _ui_gr_close_gc(&target);
}

void repaint_children(DBHandle c) {
  if (window_parts* p = parts_of(c); p != nullptr) {
    for (HWND w : p->child) _uint_vwin_invalidate_rect(w, nullptr, FALSE);
  }
}

void repaint_all(DBHandle c) {
  // The bar clips its children, so invalidating it does not reach them; they are invalidated one
  // by one after it.
  if (window_parts* p = parts_of(c); p != nullptr) InvalidateRect(p->bar, nullptr, FALSE);
  repaint_children(c);
}

// The capture goes back to the window that held it before the press.
void give_back_capture(DBHandle c) {
  auto* previous = static_cast<HWND>(get_ptr(c, UI_scroll_bar_dependent_data_Attr));
  // The slot is cleared before the capture moves, so one press gives the capture back at most once
  // even if the change sends messages back into the procedures.
  put_ptr(c, UI_scroll_bar_dependent_data_Attr, nullptr);
  if (previous == nullptr) return;
  // The remembered handle may be a system window or a virtual one. IsWindow tells them apart, as a
  // virtual window is unknown to the system.
  if (IsWindow(previous) != FALSE) {
    _uint_set_capture(previous);
  } else {
    _uint_vwin_set_capture(previous);
  }
}

void remember_capture(DBHandle c) { put_ptr(c, UI_scroll_bar_dependent_data_Attr, _uint_vwin_get_capture()); }

// Crossing messages the bar and its children ignore: virtual crossings,
// crossings with the left button down, and those while w holds the capture.
bool ignored_crossing(WPARAM wparam, bool captured) {
  return (wparam & UINT_CROSSING_VIRTUAL_BIT) != 0 || (LOWORD(wparam) & 1) != 0 || captured;
}

// The pointer entered or left the bar (part 3) or a child: every part
// repaints when the style's highlighted look follows the pointer.
void cross(DBHandle c, HWND w, int part, bool enter, int x, int y) {
  // Just the bar's hover bit is set here; a child's bits were already brought up to date by track
  // before the call.
  if (part == kBar) set_bit(w, 1, enter);
  event(c, enter ? kEnter : kExit, 0, x, y, part);
  // The event can run code that destroys the scroll bar, so nothing below may touch c or w until
  // this test has passed.
  if (!alive(c)) return;
  if (part == kBar) {
    InvalidateRect(w, nullptr, FALSE);
  } else {
    _uint_vwin_invalidate_rect(w, nullptr, FALSE);
  }
  // Leaving repaints all parts whatever the style, while entering does so just with the highlight
  // attribute set; otherwise the entered window alone is repainted.
  if (get(c, UI_highlight_Attr) != 0 || !enter) repaint_all(c);
  uit()._ui_help_event(c, enter ? 1 : 2);
}

ui_keycode_t key_of(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  MSG m{};
  _uint_vwin_init_msg(&m, w, message, wparam, lparam);
  return _ui_key_from_msg(&m);
}

LRESULT child_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  // create stores the owner and the part number before installing this procedure, so both can be
  // relied on here.
  const DBHandle c = owner(w, true);
  if (!alive(c)) return _uint_vwin_default_proc(w, message, wparam, lparam);
  const int part = static_cast<int>(_uint_vwin_get_window_long(w, GWLP_ID));
  window_parts* p = parts_of(c);
  // The parts are attached at the very end of create, so an early message finds none and uses 0,0.
  // Later, a thumb at 40,0 turns its local point 5,3 into 45,3 in the bar.
  const POINT at = p != nullptr ? POINT{p->place[part].left, p->place[part].top} : POINT{0, 0};
  const int x = static_cast<short>(LOWORD(lparam)) + at.x,
            y = static_cast<short>(HIWORD(lparam)) + at.y;
  const bool captured = _uint_vwin_has_capture(w) != FALSE;
  switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (message == WM_SETFOCUS) {
        _ui_focus_in(c);
      } else {
        _ui_focus_out(c);
      }
      _uint_vwin_invalidate_rect(w, nullptr, FALSE);
      return 0;
    case WM_PAINT: return _uint_vwin_paint_by_print(w);
    case WM_PRINTCLIENT:
      if ((lparam & PRF_CHECKVISIBLE) != 0 && _uint_vwin_is_visible(w) == FALSE) return 0;
      // A virtual child's context is its host's: the bar's own.
      paint(c, w, reinterpret_cast<HDC>(wparam), part,
            _uint_use_virtual_windows() != 0 ? POINT{0, 0} : POINT{-at.x, -at.y});
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_KEYDOWN: {
      const auto key = key_of(w, message, wparam, lparam);
      // A result of 0 means the scroll bar had no use for the key. Tab then moves the focus, and
      // other keys go on to the general key translation.
      if (event(c, kKey, static_cast<int>(key), 0, 0, part) == 0 && alive(c)) {
        if (wparam == VK_TAB) {
          _ui_focus_key(c, static_cast<int>(key));
        } else {
          MSG m{};
          _uint_vwin_init_msg(&m, w, message, wparam, lparam);
          _ui_key_translate(c, &m);
        }
      }
      if (alive(c)) uit()._ui_help_event(c, 4);
      return 0;
    }
    case WM_KEYUP:
      event(c, kDisarm, static_cast<int>(key_of(w, message, wparam, lparam)), 0, 0, part);
      return 0;
    case WM_SYSKEYDOWN: {
      MSG m{};
      _uint_vwin_init_msg(&m, w, message, wparam, lparam);
      _ui_key_translate(c, &m);
      return 0;
    }
    case WM_MOUSEMOVE:
      track(w, message, wparam, lparam);
      // track has just refreshed the bits, so this sees the current state; hover help is held back
      // while the child is pressed.
      if ((hover()[w] & UI_TRACK_PRESSED) == 0) uit()._ui_help_event(c, 3);
      if ((wparam & MK_LBUTTON) != 0 && captured) event(c, kDrag, 0, x, y, part);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (get(c, UI_sensitive_Attr, 1) == 0) return 0;
      // The previous holder has to be noted before the capture is taken, or the child would be
      // remembered as its own predecessor.
      remember_capture(c);
      _uint_vwin_set_capture(w);
      track(w, message, wparam, lparam);
      event(c, kArm, 0, x, y, part);
      if (alive(c)) uit()._ui_help_event(c, 4);
      return 0;
    case WM_LBUTTONUP:
      if (!captured) return 0;
      _uint_vwin_release_capture();
      // The own capture is released first; doing it after this call would drop the capture just
      // given back.
      give_back_capture(c);
      track(w, message, wparam, lparam);
      event(c, kDisarm, 0, x, y, part);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      if (!captured) event(c, kRButtonArm, 0, x, y, part);
      return 0;
    case WM_MBUTTONDOWN: uit()._ui_help_event(c, 4); return 0;
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED:
      // A press that has already ended shows no pressed bit, so a later cancel or capture message
      // does not send another disarm.
      if ((bits(w) & UI_TRACK_PRESSED) != 0) {
        // A press ended by a lost capture ends as a release.
        track(w, WM_LBUTTONUP);
        event(c, kDisarm, 0, x, y, part);
      }
      return 0;
    case UINT_VWIN_ENTER:
    case UINT_VWIN_LEAVE:
      // The tracker hears of all crossings, even those ignored next, so the hover bits stay right
      // while the events are held back.
      track(w, message, wparam, lparam);
      if (!ignored_crossing(wparam, captured)) cross(c, w, part, message == UINT_VWIN_ENTER, x, y);
      return 0;
    default: break;
  }
  return _uint_vwin_default_proc(w, message, wparam, lparam);
}

LRESULT bar_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT handled = 0;
  // The children may be virtual windows living inside the bar, so the virtual window layer gets
  // each message first and may settle it.
  if (_uint_vwin_parent_proc(w, message, wparam, lparam, &handled) != 0) return handled;
  const DBHandle c = owner(w, false);
  if (!alive(c)) return DefWindowProcW(w, message, wparam, lparam);
  const int x = static_cast<short>(LOWORD(lparam)), y = static_cast<short>(HIWORD(lparam));
  const bool captured = GetCapture() == w;
  switch (message) {
    case WM_PAINT: return ctnr::paint_by_print(w);
    case WM_PRINTCLIENT:
      if ((lparam & PRF_CHECKVISIBLE) != 0 && IsWindowVisible(w) == FALSE) return 0;
      paint(c, w, reinterpret_cast<HDC>(wparam), kBar, POINT{0, 0});
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR:
      ctnr::show_cursor(c);
      return 1;
    case WM_MOUSEMOVE:
      // A move with the left button down but without the capture belongs to a press made elsewhere
      // and is ignored. Otherwise a captured move is a drag and a free one a plain move; the bar
      // is repainted only if the event reports a change.
      if ((wparam & MK_LBUTTON) == 0 || captured) {
        if (event(c, captured ? kDrag : kMove, 0, x, y, kBar) != 0 && alive(c))
          InvalidateRect(w, nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (get(c, UI_sensitive_Attr, 1) == 0) return 0;
      remember_capture(c);
      _uint_set_capture(w);
      // The bar keeps its own pressed bit, which paint passes on as flags and the capture loss
      // case below tests.
      set_bit(w, 2, true);
      event(c, kArm, 0, x, y, kBar);
      if (alive(c)) {
        InvalidateRect(w, nullptr, FALSE);
        uit()._ui_help_event(c, 4);
      }
      return 0;
    case WM_LBUTTONUP:
      if (!captured) return 0;
      ReleaseCapture();
      give_back_capture(c);
      set_bit(w, 2, false);
      event(c, kDisarm, 0, x, y, kBar);
      if (alive(c)) InvalidateRect(w, nullptr, FALSE);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      if (captured) return 0;
      event(c, kRButtonArm, 0, x, y, kBar);
      if (alive(c)) uit()._ui_help_event(c, 4);
      return 0;
    case WM_MBUTTONDOWN: uit()._ui_help_event(c, 4); return 0;
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED:
      if ((message == WM_CANCELMODE && captured) ||
          (message == WM_CAPTURECHANGED && lparam != 0 && reinterpret_cast<HWND>(lparam) != w &&
           (bits(w) & 2) != 0)) {
        set_bit(w, 2, false);
        event(c, kDisarm, 0, x, y, kBar);
      }
      return 0;
    case UINT_VWIN_ENTER:
    case UINT_VWIN_LEAVE:
      if (!ignored_crossing(wparam, captured)) cross(c, w, kBar, message == UINT_VWIN_ENTER, x, y);
      return 0;
    default: break;
  }
  return DefWindowProcW(w, message, wparam, lparam);
}

ATOM register_class() {
  // The class belongs to bar_proc. The children are made from it too and get child_proc in create.
  return ctnr::register_class(&g_atom, u"ScrollBarWindow", bar_proc, {child_proc}, COLOR_WINDOW,
                              "_uint_scrollbar_register", "%s - failed to register ScrollBar class");
}

int create(DBHandle /*parent*/, DBHandle c, const char* name) {
  static const char* const fn = "_uint_scrollbar_create";
  const char* n = name != nullptr ? name : "";
  const ATOM atom = register_class();
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  if (get(c, UI_sensitive_Attr, 1) == 0) style |= WS_DISABLED;
  HWND bar = atom != 0 ? CreateWindowExW(0, MAKEINTATOM(atom), nullptr, style, 0, 0, 0, 0,
                                         nursery_window(c), nullptr, _uint_get_instance(), nullptr)
                       : nullptr;
  if (bar == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create scrollbar control: %s", fn, n);
    return -1;
  }
  SetWindowLongPtrW(bar, GWLP_USERDATA, static_cast<LONG_PTR>(c));
  auto* p = static_cast<window_parts*>(getmem(sizeof(window_parts)));
  *p = window_parts{bar, nullptr, bar, {}, {}};
  // Set after the assignment above, because that would overwrite the member with null.
  p->children = p->child;
  static const char* const kFailures[] = {"%s - failed to create increase button: %s",
                                          "%s - failed to create decrease button: %s",
                                          "%s - failed to create thumbtrack button: %s"};
  for (int part = kIncrease; part <= kThumb; ++part) {
    HWND w = _uint_vwin_create_window(MAKEINTATOM(atom), nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                      bar, nullptr, _uint_get_instance(), nullptr);
    if (w == nullptr) {
      _ui_msg_error(UI_MSG_INTERNAL, kFailures[part], fn, n);
      // Destroying the bar takes along the children made so far. The record was not attached to
      // the component yet, so freeing it leaves no dangling pointer behind.
      DestroyWindow(bar);
      freemem(p);
      return -1;
    }
    _uint_vwin_set_window_long(w, GWLP_USERDATA, static_cast<LONG_PTR>(c));
    _uint_vwin_set_window_long(w, GWLP_ID, part);
    // Installed last, since child_proc reads both the owner and the part number on its way to the
    // switch.
    _uint_vwin_set_window_long(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(child_proc));
    p->child[part] = w;
  }
  put_ptr(c, UI_class_parts_Attr, p);
  return 0;
}

int modified(DBHandle c, int attribute) {
  window_parts* p = parts_of(c);
  if (p == nullptr) return 0;
  switch (attribute) {
    case UI_visible_Attr:
      ShowWindow(p->bar, get(c, UI_visible_Attr) != 0 ? SW_SHOW : SW_HIDE);
      break;
    case UI_sensitive_Attr:
      EnableWindow(p->bar, get(c, UI_sensitive_Attr, 1) != 0 ? TRUE : FALSE);
      // Enabling or disabling changes the look too, so it shares the repaint of the other
      // attributes.
      [[fallthrough]];
    case UI_style_aware_Attr:
    case UI_foreground_color_Attr:
    case UI_background_color_Attr:
    case UI_comp_style_Attr:
    case UI_auto_sensitive_Attr: repaint_all(c); break;
    case UI_cursor_Attr: {
      const HWND hot = _uint_vwin_get_hot();
      // The cursor is set at once if the pointer is over the bar or a child, or if one of them
      // holds the capture; otherwise the next WM_SETCURSOR shows it.
      bool over = hot == p->bar || GetCapture() == p->bar;
      for (HWND w : p->child) over = over || hot == w || _uint_vwin_has_capture(w) != FALSE;
      if (over) ctnr::show_cursor(c);
      return 0;
    }
    default: return 0;
  }
  _ui_krn_child_notify(c, nullptr);
  return 0;
}

int destroy(DBHandle c) {
  window_parts* p = parts_of(c);
  if (p == nullptr) return 0;
  for (HWND w : p->child) {
    _ui_gr_stop_animations(w, 0);
    hover().erase(w);
  }
  _ui_gr_stop_animations(p->bar, 0);
  hover().erase(p->bar);
  // The record is freed after this call, not before, because messages sent during the destruction
  // can still reach the procedures, which read it through parts_of.
  DestroyWindow(p->bar);
  freemem(p);
  put_ptr(c, UI_class_parts_Attr, nullptr);
  return 0;
}

int set_geometry(DBHandle c, const int* bar, const int* increase, const int* decrease,
                 const int* thumb) {
  window_parts* p = parts_of(c);
  if (p == nullptr) return -1;
  const bool visible = get(c, UI_visible_Attr) != 0;
  // Null rectangles mean no change, so a caller can move the thumb alone without touching the bar
  // or the arrows.
  if (bar != nullptr) {
    _uint_set_window_pos(p->bar, nullptr, bar[0], bar[1], bar[2], bar[3],
                         SWP_NOACTIVATE | SWP_NOZORDER | (visible ? SWP_SHOWWINDOW : 0));
  }
  const int* rects[3] = {increase, decrease, thumb};
  for (int part = kIncrease; part <= kThumb; ++part) {
    const int* r = rects[part];
    if (r == nullptr) continue;
    HWND w = p->child[part];
    _ui_gr_stop_animations(w, 1);
    // The input is x, y, width and height, the stored form is edges: 80,0,20,16 becomes 80,0 to
    // 100,16.
    p->place[part] = RECT{r[0], r[1], r[0] + r[2], r[1] + r[3]};
    UINT flags = SWP_NOACTIVATE | SWP_NOZORDER;
    // A thumb without width or height is hidden, and it is shown again as soon as it has both. The
    // arrows keep their visibility.
    if (part == kThumb) flags |= r[2] <= 0 || r[3] <= 0 ? SWP_HIDEWINDOW : SWP_SHOWWINDOW;
    _uint_vwin_set_window_pos(w, nullptr, r[0], r[1], r[2], r[3], flags);
  }
  if (visible) _ui_krn_child_notify(c, nullptr);
  return 0;
}

int focus_thumb(DBHandle c) {
  if (window_parts* p = parts_of(c); p != nullptr) _uint_vwin_set_focus(p->child[kThumb]);
  return 0;
}

int press_at(DBHandle c, int x, int y) {
  window_parts* p = parts_of(c);
  if (p == nullptr) return 0;
  put_ptr(c, UI_scroll_bar_dependent_data_Attr, _uint_vwin_get_capture());
  // The thumb is tried first, so it wins wherever its place overlaps an arrow's. A point on none
  // of the three goes to the bar itself.
  for (int part : {kThumb, kIncrease, kDecrease}) {
    const RECT& r = p->place[part];
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
      // The press is played through the child's own procedure, so it takes the same path as a real
      // click. The point is made local first: 90,5 in a child placed at 80,0 becomes 10,5, and
      // child_proc adds the corner back.
      _uint_vwin_call_proc(p->child[part], WM_LBUTTONDOWN, MK_LBUTTON,
                           MAKELPARAM(x - r.left, y - r.top));
      return 0;
    }
  }
  _uint_send_message(p->bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  return 0;
}

const ops kWindows = {create, modified, destroy, set_geometry, focus_thumb, press_at};

}  // namespace

// Gives code outside the unnamed namespace access to the table; platform below picks between it
// and the windowless one.
const ops* window_ops() { return &kWindows; }

const ops* platform() {
  if (_ui_display_type() != 2) return nullptr;
  return _ui_sysdep_index() == 4 ? view_ops() : window_ops();
}

}  // namespace sbar
