// The Slider's native part: a track window of class "Slider" holding the
// thumb as a child window (virtual when the switch is on), or a track view
// holding a thumb view. The track takes clicks, the thumb presses and
// drags; keys and focus go to the thumb.
#include <algorithm>
#include <map>

#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/window.h"
#include "rtlcore/memmgr.h"
#include "slider_internal.h"
#include "uicomponents/comp_window.h"
#include "uicomponents/view_rows.h"
#include "uikernel/attr_ids.h"
#include "uikernel/geometry.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/focus.h"
#include "uiplatform/keys.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"
#include "uistyles/tracking.h"

namespace sldr {

using vals::get;

namespace {

constexpr int kTabId = UI_KEY_ID_TAB;
// The slider whose thumb is dragged: one at a time in the process.
DBHandle g_dragged = 0;

// An unset attribute counts as 1, so a slider takes input until it is explicitly made insensitive.
bool sensitive(DBHandle c) { return get(c, UI_sensitive_Attr, 1) != 0; }

// ---- Windows ------------------------------------------------------------------------------

// _ClassParts: the track, the thumb and the thumb again; then the
// thumb's marks last answered by the tracker (1 the pointer is over it,
// 2 pressed).
struct window_parts {
  // window_create stores the thumb in both thumb and active, so the two handles name the same
  // window.
  HWND track, thumb, active;
  int marks;
};

ATOM g_atom = 0;

// The same attribute holds a window_parts here and a view_parts in the view code, so the two
// accessors must not be mixed. It is null before creation finishes, which is why callers test it.
window_parts* parts_of(DBHandle c) {
  return static_cast<window_parts*>(vals::get_ptr(c, UI_class_parts_Attr));
}

// State -1 asks draw for the bar alone, while the thumb's painters pass a real thumb_state. The
// rectangle's corner serves as the track's origin.
void paint_bar(DBHandle c, ui_gc_t* gc, const int* rect) {
  const int origin[2] = {rect[0], rect[1]};
  draw(c, gc, origin, -1, true);
}

// The thumb through a buffer: the bar behind it, then the thumb.
void paint_thumb(DBHandle c, HWND w, HDC dc) {
  window_parts* p = parts_of(c);
  ui_gc_t target{};
  if (p == nullptr || _ui_gr_open_dc_gc(w, dc, &target) != 0) return;
  // A virtual child's context is its host's: the track's own.
  const geometry g = layout(c);
  // draw takes the track's corner in the context's coordinates. With the thumb at (40, 2), a real
  // child window has its own (0, 0) there, so the track starts at (-40, -2). A virtual thumb
  // paints in the track's own context, so the origin stays (0, 0).
  const int origin[2] = {_uint_use_virtual_windows() != 0 ? 0 : -g.thumb[0],
                         _uint_use_virtual_windows() != 0 ? 0 : -g.thumb[1]};
  // A negative answer from the tracker is raised to 0, so thumb_state sees a plain set of marks.
  const int state = thumb_state(c, std::max(0, _uint_track_hover_press(w, UI_TRACK_QUERY, 0, 0)));
  ui_gc_t gc{};
  if (animate_thumb(c, &target, origin, state)) {
    // The transition draws its frames.
  } else if (_ui_gr_open_buffered_gc(w, &target, &gc) == 0) {
    draw(c, &gc, origin, state, true);
    _ui_gr_close_gc(&gc);
  }
  // The target is closed on each path that opened it, whether the transition drew, the buffer was
  // used or the buffer failed to open.
  _ui_gr_close_gc(&target);
}

void repaint(DBHandle c) {
  if (window_parts* p = parts_of(c); p != nullptr) {
    // The thumb needs its own invalidation: the track has WS_CLIPCHILDREN, so invalidating it
    // leaves a real child window untouched.
    InvalidateRect(p->track, nullptr, TRUE);
    _uint_vwin_invalidate_rect(p->thumb, nullptr, FALSE);
  }
}

// The thumb's marks after the message, from the one tracker of
// button-like windows; a change repaints it.
void track_thumb(DBHandle c, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
  window_parts* p = parts_of(c);
  if (p == nullptr) return;
  const int marks = std::max(0, _uint_track_hover_press(p->thumb, message, wparam, lparam));
  // Mouse moves come through here too. Comparing with the last answer keeps a move that changes no
  // mark from repainting the thumb.
  if (p->marks == marks) return;
  p->marks = marks;
  _uint_vwin_invalidate_rect(p->thumb, nullptr, FALSE);
}

ui_keycode_t key_of(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  MSG m{};
  // The key functions take a whole MSG, while a window procedure has only its four parameters, so
  // the message is rebuilt first.
  _uint_vwin_init_msg(&m, w, message, wparam, lparam);
  return _ui_key_from_msg(&m);
}

void translate(DBHandle c, HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  MSG m{};
  _uint_vwin_init_msg(&m, w, message, wparam, lparam);
  _ui_key_translate(c, &m);
}

void end_drag(DBHandle c) {
  // Button up, lost capture, cancelled mode and lost focus can all lead here for one drag. The
  // first to arrive clears g_dragged before it raises kEnd, so later or nested calls return at
  // once and kEnd is raised once per drag.
  if (g_dragged != c) return;
  g_dragged = 0;
  // A drag ended by a lost capture or focus ends as a release.
  track_thumb(c, WM_LBUTTONUP);
  event(c, kEnd, 0, 0);
}

LRESULT thumb_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  const DBHandle c = comp::from_window(w);
  if (!vals::alive(c)) return _uint_vwin_default_proc(w, message, wparam, lparam);
  const geometry g = layout(c);
  // The cast to short keeps the sign. While captured, the pointer can lie left of or above the
  // thumb: a low word of 65531 becomes -5, where a plain LOWORD would place it far to the right.
  const int x = static_cast<short>(LOWORD(lparam)), y = static_cast<short>(HIWORD(lparam));
  const bool captured = _uint_vwin_has_capture(w) != FALSE;
  switch (message) {
    case WM_PAINT: return vals::paint_animated(w);
    case WM_PRINTCLIENT:
      // A print request carrying PRF_CHECKVISIBLE is skipped for a hidden thumb, and other
      // requests paint regardless of visibility.
      if ((lparam & PRF_CHECKVISIBLE) == 0 || _uint_vwin_is_visible(w) != FALSE)
        paint_thumb(c, w, reinterpret_cast<HDC>(wparam));
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR:
      ctnr::show_cursor(c);
      return 1;
    case WM_MOUSEMOVE: {
      track_thumb(c, message, wparam, lparam);
      // Both tests are needed: g_dragged says this slider began a drag, and capture says the moves
      // still belong to it.
      if (g_dragged == c && captured) {
        // Mouse coordinates are relative to the thumb, but drag expects them relative to the
        // track. With the thumb at x 40 and the pointer 5 inside it, drag gets 45. The layout is
        // read afresh for each message, so the sum stays right as the thumb moves.
        drag(c, g.thumb[0] + x, g.thumb[1] + y);
      } else {
        // The help event codes used here are 1 for entering, 2 for leaving, 3 for moving and 4 for
        // a press or key. The view handlers send the same ones.
        uit()._ui_help_event(c, 3);
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!sensitive(c)) return 0;
      if (get(c, UI_keyboard_input_Attr) != 0) _uint_vwin_set_focus(w);
      // Capture keeps moves and the release coming to the thumb once the pointer has left it.
      // Without it a drag would stop at the thumb's edge.
      _uint_vwin_set_capture(w);
      track_thumb(c, message, wparam, lparam);
      g_dragged = c;
      event(c, kBegin, 0, 0);
      // event may leave the slider destroyed, so the handle is checked again before it is used.
      // The same check follows the other events in these handlers.
      if (vals::alive(c)) uit()._ui_help_event(c, 4);
      return 0;
    case WM_LBUTTONUP:
      // A release without capture belongs to no drag of this thumb, for instance one whose capture
      // was already lost and ended by WM_CAPTURECHANGED.
      if (!captured) return 0;
      _uint_vwin_release_capture();
      end_drag(c);
      return 0;
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED: end_drag(c); return 0;
    case WM_SETFOCUS:
      _ui_focus_in(c);
      if (vals::alive(c)) event(c, kFocusIn, 0, 0);
      return 0;
    case WM_KILLFOCUS:
      // Losing the focus during a drag ends it as a release would.
      if (g_dragged == c) {
        _uint_vwin_release_capture();
        end_drag(c);
      }
      _ui_focus_out(c);
      if (vals::alive(c)) event(c, kFocusOut, 0, 0);
      return 0;
    case WM_KEYDOWN: {
      const auto code = key_of(w, message, wparam, lparam);
      // Tab goes to focus traversal and is not offered to the slider. Other keys go to key first
      // and are translated as ordinary input only if it declines them and the slider still exists.
      if (ui_key_id(code) == kTabId) {
        _ui_focus_key(c, static_cast<int>(code));
      } else if (!key(c, static_cast<int>(code), true) && vals::alive(c)) {
        translate(c, w, message, wparam, lparam);
      }
      if (vals::alive(c)) uit()._ui_help_event(c, 4);
      return 0;
    }
    case WM_KEYUP: key(c, static_cast<int>(key_of(w, message, wparam, lparam)), false); return 0;
    case WM_SYSKEYDOWN: translate(c, w, message, wparam, lparam); return 0;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: uit()._ui_help_event(c, 4); return 0;
    case UINT_VWIN_ENTER:
    case UINT_VWIN_LEAVE:
      track_thumb(c, message, wparam, lparam);
      // Crossings repaint the thumb even when track_thumb found the marks unchanged.
      _uint_vwin_invalidate_rect(w, nullptr, FALSE);
      uit()._ui_help_event(c, message == UINT_VWIN_ENTER ? 1 : 2);
      return 0;
    default: break;
  }
  return _uint_vwin_default_proc(w, message, wparam, lparam);
}

LRESULT track_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT handled = 0;
  // Messages meant for a virtual thumb arrive at its host window, so the virtual window layer gets
  // the first look. A nonzero return means it dealt with the message and left the result in
  // handled.
  if (_uint_vwin_parent_proc(w, message, wparam, lparam, &handled) != 0) return handled;
  // Messages sent during CreateWindowExW arrive before window_create stores the handle, so they
  // read 0 here.
  const auto c = static_cast<DBHandle>(GetWindowLongPtrW(w, GWLP_USERDATA));
  if (!vals::alive(c)) return DefWindowProcW(w, message, wparam, lparam);
  const int x = static_cast<short>(LOWORD(lparam)), y = static_cast<short>(HIWORD(lparam));
  switch (message) {
    case WM_PAINT: return ctnr::paint_by_print(w);
    case WM_PRINTCLIENT:
      if ((lparam & PRF_CHECKVISIBLE) != 0 && IsWindowVisible(w) == FALSE) return 0;
      vals::print_client(c, w, wparam, 0, paint_bar);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR:
      ctnr::show_cursor(c);
      return 1;
    case WM_KEYDOWN:
    // After translation the key still goes on to DefWindowProcW, unlike in thumb_proc, which
    // returns 0.
    case WM_SYSKEYDOWN: translate(c, w, message, wparam, lparam); break;
    case WM_MOUSEMOVE: uit()._ui_help_event(c, 3); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!sensitive(c)) return 0;
      // The thumb jumps under the pointer and the drag starts there.
      event(c, kTrackClick, x, y);
      // The press is passed on by calling the thumb's procedure, which takes focus and capture and
      // raises kBegin, so later moves go to the thumb. The point is sent as 0 because the press
      // handler starts the drag without using it. The slider may have gone during kTrackClick,
      // hence the check.
      if (window_parts* p = parts_of(c); p != nullptr && vals::alive(c))
        _uint_vwin_call_proc(p->thumb, WM_LBUTTONDOWN, wparam, 0);
      if (vals::alive(c)) uit()._ui_help_event(c, 4);
      return 0;
    }
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: uit()._ui_help_event(c, 4); return 0;
    case UINT_VWIN_ENTER:
    case UINT_VWIN_LEAVE:
      // Crossings flagged as virtual are left out, so they raise no help event for the track.
      if ((wparam & UINT_CROSSING_VIRTUAL_BIT) == 0) uit()._ui_help_event(c, message == UINT_VWIN_ENTER ? 1 : 2);
      return 0;
    default: break;
  }
  return DefWindowProcW(w, message, wparam, lparam);
}

ATOM register_class() {
  return ctnr::register_class(&g_atom, u"Slider", track_proc, {thumb_proc}, COLOR_BTNFACE,
                              "_uint_slider_register", "%s - failed to register Slider class");
}

int window_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  static const char* const fn = "_uint_slider_create";
  const char* n = name != nullptr ? name : "";
  const ATOM atom = register_class();
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  if (!sensitive(c)) style |= WS_DISABLED;
  // The track starts hidden and with zero size under the nursery window. window_set_geometry later
  // gives it its size and, if the slider is visible, shows it.
  HWND track = atom != 0 ? CreateWindowExW(0, MAKEINTATOM(atom), nullptr, style, 0, 0, 0, 0,
                                           comp::nursery_window(c), nullptr, _uint_get_instance(),
                                           nullptr)
                         : nullptr;
  if (track == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create slider control: %s", fn, n);
    return -1;
  }
  SetWindowLongPtrW(track, GWLP_USERDATA, static_cast<LONG_PTR>(c));
  // The thumb is created visible, so showing or hiding the track is enough to show or hide both.
  HWND thumb = _uint_vwin_create_window(MAKEINTATOM(atom), nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0,
                                        0, track, nullptr, _uint_get_instance(), nullptr);
  if (thumb == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create slider button: %s", fn, n);
    // No parts have been stored on the component yet, so window_destroy would find nothing to
    // release and the track must be destroyed here.
    DestroyWindow(track);
    return -1;
  }
  _uint_vwin_set_window_long(thumb, GWLP_USERDATA, static_cast<LONG_PTR>(c));
  // The thumb shares the track's window class, whose procedure is track_proc, so its own procedure
  // is put in afterwards. The handle is stored first, so thumb_proc finds its slider from its
  // first message.
  _uint_vwin_set_window_long(thumb, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(thumb_proc));
  auto* p = static_cast<window_parts*>(getmem(sizeof(window_parts)));
  *p = window_parts{track, thumb, thumb, 0};
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(p));
  return 0;
}

void place_thumb(DBHandle c) {
  window_parts* p = parts_of(c);
  if (p == nullptr) return;
  const geometry g = layout(c);
  _ui_gr_stop_animations(p->thumb, 1);
  _uint_vwin_set_window_pos(p->thumb, nullptr, g.thumb[0], g.thumb[1], g.thumb[2], g.thumb[3],
                            SWP_NOACTIVATE | SWP_NOZORDER);
  _uint_vwin_invalidate_rect(p->thumb, nullptr, FALSE);
}

// Cases that break out of the switch changed the look or place of the slider and end in a child
// notification. A cursor change or an unhandled attribute returns without one.
int window_modified(DBHandle c, int id) {
  window_parts* p = parts_of(c);
  if (p == nullptr) return 0;
  switch (id) {
    case UI_visible_Attr: ShowWindow(p->track, get(c, UI_visible_Attr) != 0 ? SW_SHOW : SW_HIDE); break;
    case UI_sensitive_Attr:
      EnableWindow(p->track, sensitive(c) ? TRUE : FALSE);
      repaint(c);
      break;
    case UI_style_aware_Attr:
    case UI_foreground_color_Attr:
    case UI_background_color_Attr:
    case UI_comp_style_Attr: repaint(c); break;
    case UI_integer_Attr:
    case UI_min_integer_Attr:
    case UI_max_integer_Attr:
    case UI_intervals_Attr: place_thumb(c); break;
    case UI_cursor_Attr: {
      const HWND hot = _uint_vwin_get_hot();
      // A new cursor is applied at once only if the pointer is on the slider or the thumb holds
      // capture. Otherwise the next WM_SETCURSOR picks it up.
      if (hot == p->track || hot == p->thumb || _uint_vwin_has_capture(p->thumb) != FALSE)
        ctnr::show_cursor(c);
      return 0;
    }
    default: return 0;
  }
  _ui_krn_child_notify(c, nullptr);
  return 0;
}

int window_destroy(DBHandle c) {
  window_parts* p = parts_of(c);
  if (p == nullptr) return 0;
  // Cleared before the windows go, so a loss of capture or focus during DestroyWindow finds no
  // drag to end and raises no kEnd on a dying slider.
  if (g_dragged == c) g_dragged = 0;
  _ui_gr_stop_animations(p->thumb, 0);
  // Destroying the track takes its child thumb along. Animations were stopped above while the
  // thumb still existed, and the parts block goes last because both steps read it.
  DestroyWindow(p->track);
  ctnr::drop_parts(c, p);
  return 0;
}

int window_set_geometry(DBHandle c, int x, int y, int width, int height) {
  window_parts* p = parts_of(c);
  // Missing parts are a failure here, while the other operations treat them as nothing to do and
  // return 0.
  if (p == nullptr) return -1;
  const bool visible = get(c, UI_visible_Attr) != 0;
  _uint_set_window_pos(p->track, nullptr, x, y, width, height,
                       SWP_NOACTIVATE | SWP_NOZORDER | (visible ? SWP_SHOWWINDOW : 0));
  if (visible) InvalidateRect(p->track, nullptr, TRUE);
  place_thumb(c);
  if (visible) _ui_krn_child_notify(c, nullptr);
  return 0;
}

int window_focus(DBHandle c) {
  if (window_parts* p = parts_of(c); p != nullptr) _uint_vwin_set_focus(p->thumb);
  return 0;
}

const vals::ops kWindows = {window_create, window_modified, window_destroy, window_set_geometry,
                            window_focus};

// ---- Windowless views ---------------------------------------------------------------------

struct view_parts {
  ui_view_t *track, *thumb, *active;
};

view_parts* view_parts_of(DBHandle c) {
  return static_cast<view_parts*>(vals::get_ptr(c, UI_class_parts_Attr));
}

// The event's point in track coordinates.
void track_point(DBHandle c, const ui_winobj_event_t* e, int* x, int* y) {
  // Translating (0, 0) gives the track's corner in the event's coordinates. With the corner at x
  // 100, an event at x 130 becomes 30.
  int ox = 0, oy = 0;
  _ui_view_translate(nullptr, view_parts_of(c)->track, &ox, &oy);
  *x = e->x - ox;
  *y = e->y - oy;
}

void view_paint(ui_view_t* v, ui_gc_t* target) {
  const DBHandle c = comp::owner_of(v);
  view_parts* p = view_parts_of(c);
  if (!vals::alive(c) || p == nullptr) return;
  ui_gc_t gc{};
  if (_ui_gr_open_buffered_gc(nullptr, target, &gc) != 0) return;
  ui_rect_t b{};
  _ui_gr_get_bounds(&gc, &b);
  // One painter serves both views. The origin is the track's corner in the buffer: for a thumb at
  // x 40 and a buffer starting at b.x it is b.x - 40, so the bar drawn behind the thumb lines up
  // with the track's own.
  const bool thumb = v == p->thumb;
  // The track's corner: the thumb lies at its place in the track.
  const int origin[2] = {b.x - (thumb ? v->base.x : 0), b.y - (thumb ? v->base.y : 0)};
  draw(c, &gc, origin, thumb ? thumb_state(c, v->state & (UI_VIEW_HOVER | UI_VIEW_PRESSED)) : -1,
       true);
  _ui_gr_close_gc(&gc);
}

void view_set_mark(ui_view_t* v, int bits, bool on) {
  const int before = v->state;
  v->state = on ? (v->state | bits) : (v->state & ~bits);
  // Repaints only when a bit really changed, so repeated moves over the thumb cost nothing.
  if (v->state != before) _ui_view_invalidate(v, nullptr);
}

void track_crossing(ui_view_t* v, ui_winobj_event_t* e, bool enter) {
  const DBHandle c = comp::owner_of(v);
  if (sensitive(c) && (e->detail & UI_VIEW_VIRTUAL) == 0) uit()._ui_help_event(c, enter ? 1 : 2);
}
void track_enter(ui_view_t* v, ui_winobj_event_t* e) { track_crossing(v, e, true); }
void track_exit(ui_view_t* v, ui_winobj_event_t* e) { track_crossing(v, e, false); }
void track_move(ui_view_t* v, ui_winobj_event_t*) {
  if (sensitive(comp::owner_of(v))) uit()._ui_help_event(comp::owner_of(v), 3);
}
void press_help(ui_view_t* v, ui_winobj_event_t*) { uit()._ui_help_event(comp::owner_of(v), 4); }

void thumb_left_down(ui_view_t* v, ui_winobj_event_t*) {
  const DBHandle c = comp::owner_of(v);
  if (!sensitive(c)) return;
  if (get(c, UI_keyboard_input_Attr) != 0) _ui_view_set_focus(v);
  // The grab sends later drags and the release to the thumb, and thumb_left_drag and thumb_left_up
  // ignore events without it.
  _ui_view_set_grab(v, 1);
  // Hover is set along with pressed because the press may come from track_left_down, before the
  // thumb has had an Enter of its own.
  view_set_mark(v, UI_VIEW_PRESSED | UI_VIEW_HOVER, true);
  g_dragged = c;
  event(c, kBegin, 0, 0);
  if (vals::alive(c)) uit()._ui_help_event(c, 4);
}

void track_left_down(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = comp::owner_of(v);
  if (!sensitive(c)) return;
  int x = 0, y = 0;
  track_point(c, e, &x, &y);
  event(c, kTrackClick, x, y);
  // The click event runs first and may move the thumb or destroy the slider. The track's event is
  // handed on unchanged because thumb_left_down does not read it.
  if (view_parts* p = view_parts_of(c); p != nullptr && vals::alive(c)) thumb_left_down(p->thumb, e);
}

void thumb_crossing(ui_view_t* v, bool enter) {
  const DBHandle c = comp::owner_of(v);
  if (!sensitive(c)) return;
  view_set_mark(v, UI_VIEW_HOVER, enter);
  uit()._ui_help_event(c, enter ? 1 : 2);
}
void thumb_enter(ui_view_t* v, ui_winobj_event_t*) { thumb_crossing(v, true); }
void thumb_exit(ui_view_t* v, ui_winobj_event_t*) { thumb_crossing(v, false); }
void thumb_move(ui_view_t* v, ui_winobj_event_t*) {
  const DBHandle c = comp::owner_of(v);
  if (!sensitive(c)) return;
  view_set_mark(v, UI_VIEW_HOVER, true);
  uit()._ui_help_event(c, 3);
}
void thumb_left_drag(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = comp::owner_of(v);
  if (_ui_view_get_grab() != v || g_dragged != c) return;
  int x = 0, y = 0;
  // View events are converted straight to track coordinates, so the thumb's offset is not added as
  // it is in thumb_proc.
  track_point(c, e, &x, &y);
  drag(c, x, y);
}
void view_end_drag(ui_view_t* v) {
  const DBHandle c = comp::owner_of(v);
  // The pressed mark is cleared even if no drag is on record. A second call for the same release,
  // through ResignGrab, then changes nothing and stops at the g_dragged test.
  view_set_mark(v, UI_VIEW_PRESSED, false);
  if (g_dragged != c) return;
  g_dragged = 0;
  event(c, kEnd, 0, 0);
}
void thumb_left_up(ui_view_t* v, ui_winobj_event_t*) {
  if (_ui_view_get_grab() != v) return;
  _ui_view_set_grab(v, 0);
  view_end_drag(v);
}
void thumb_resign_grab(ui_view_t* v, ui_winobj_event_t*) { view_end_drag(v); }
void thumb_focus_in(ui_view_t* v, ui_winobj_event_t*) {
  const DBHandle c = comp::owner_of(v);
  _ui_focus_in(c);
  if (vals::alive(c)) event(c, kFocusIn, 0, 0);
}
void thumb_focus_out(ui_view_t* v, ui_winobj_event_t*) {
  const DBHandle c = comp::owner_of(v);
  // The drag is closed before the focus leaves, so kEnd comes ahead of kFocusOut, as in the window
  // version.
  if (g_dragged == c) {
    _ui_view_set_grab(v, 0);
    view_end_drag(v);
  }
  _ui_focus_out(c);
  if (vals::alive(c)) event(c, kFocusOut, 0, 0);
}
void thumb_key_down(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = comp::owner_of(v);
  if (!sensitive(c)) return;
  if (ui_key_id(static_cast<ui_keycode_t>(e->key)) == kTabId) {
    _ui_focus_key(c, e->key);
  } else if (!key(c, e->key, true) && vals::alive(c)) {
    _ui_key_predispatch(c, static_cast<ui_keycode_t>(e->key));
  }
  if (vals::alive(c)) uit()._ui_help_event(c, 4);
}
void thumb_key_up(ui_view_t* v, ui_winobj_event_t* e) {
  // Events without a key code, and releases on an insensitive slider, are dropped.
  if (e->key != 0 && sensitive(comp::owner_of(v))) key(comp::owner_of(v), e->key, false);
}

void update_cursor(DBHandle c, ui_view_t* track) {
  _ui_view_set_cursor(track, sensitive(c) ? vals::text(c, UI_cursor_Attr) : nullptr);
}

int view_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  ui_view_methods tm{};
  tm.Paint = view_paint;
  tm.Enter = track_enter;
  tm.Exit = track_exit;
  tm.Move = track_move;
  tm.LeftDown = track_left_down;
  tm.MiddleDown = press_help;
  tm.RightDown = press_help;
  ui_view_t* nursery = comp::nursery_view(c);
  // A missing nursery skips the creation, so both failures share the one error path below.
  ui_view_t* track = nursery != nullptr ? _ui_view_create(sizeof(ui_view_t), &tm) : nullptr;
  if (track == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create slider control: %s",
                  "_ui_slider_view_create", name != nullptr ? name : "");
    return -1;
  }
  // The component is set before the view is inserted, so handlers called from then on can find
  // their slider.
  track->base.component = c;
  _ui_view_insert(nursery, track, 0, nullptr);
  ui_view_methods hm{};
  hm.Paint = view_paint;
  hm.Enter = thumb_enter;
  hm.Exit = thumb_exit;
  hm.Move = thumb_move;
  hm.LeftDown = thumb_left_down;
  hm.LeftDrag = thumb_left_drag;
  hm.LeftUp = thumb_left_up;
  hm.ResignGrab = thumb_resign_grab;
  hm.MiddleDown = press_help;
  hm.RightDown = press_help;
  hm.FocusIn = thumb_focus_in;
  hm.FocusOut = thumb_focus_out;
  hm.KeyDown = thumb_key_down;
  hm.KeyUp = thumb_key_up;
  ui_view_t* thumb = _ui_view_create(sizeof(ui_view_t), &hm);
  thumb->base.component = c;
  _ui_view_insert(track, thumb, 0, nullptr);
  // The second argument is the hidden flag, so 0 shows the thumb. The track is left for
  // view_set_geometry to show.
  _ui_view_show(thumb, 0);
  auto* p = static_cast<view_parts*>(getmem(sizeof(view_parts)));
  *p = view_parts{track, thumb, thumb};
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(p));
  update_cursor(c, track);
  return 0;
}

void view_repaint(view_parts* p) {
  _ui_view_invalidate(p->track, nullptr);
  _ui_view_invalidate(p->thumb, nullptr);
}

int view_modified(DBHandle c, int id) {
  view_parts* p = view_parts_of(c);
  if (p == nullptr) return 0;
  switch (id) {
    case UI_visible_Attr: _ui_view_show(p->track, get(c, UI_visible_Attr) != 0 ? 0 : 1); break;
    // Sensitivity affects the cursor as well as the look, so this case updates the cursor and then
    // falls through to the repaint.
    case UI_sensitive_Attr: update_cursor(c, p->track); [[fallthrough]];
    case UI_style_aware_Attr:
    case UI_foreground_color_Attr:
    case UI_background_color_Attr:
    case UI_comp_style_Attr: view_repaint(p); break;
    case UI_integer_Attr:
    case UI_min_integer_Attr:
    case UI_max_integer_Attr:
    case UI_intervals_Attr: ctnr::place_view(p->thumb, layout(c).thumb); break;
    case UI_cursor_Attr: update_cursor(c, p->track); return 0;
    default: return 0;
  }
  _ui_krn_child_notify(c, nullptr);
  return 0;
}

int view_destroy(DBHandle c) {
  view_parts* p = view_parts_of(c);
  if (p == nullptr) return 0;
  // Forgetting the drag first keeps a grab lost during destruction from raising kEnd. The thumb is
  // then destroyed before the track that contains it.
  if (g_dragged == c) g_dragged = 0;
  _ui_view_destroy(&p->thumb);
  _ui_view_destroy(&p->track);
  ctnr::drop_parts(c, p);
  return 0;
}

int view_set_geometry(DBHandle c, int x, int y, int width, int height) {
  view_parts* p = view_parts_of(c);
  if (p == nullptr) return -1;
  const int r[4] = {x, y, width, height};
  ctnr::place_view(p->track, r);
  ctnr::place_view(p->thumb, layout(c).thumb);
  if (get(c, UI_visible_Attr) != 0) {
    // A visible slider whose track is still hidden, as after creation, is shown once it has been
    // placed.
    if (p->track->hidden != 0) _ui_view_show(p->track, 0);
    _ui_krn_child_notify(c, nullptr);
  }
  return 0;
}

int view_focus(DBHandle c) {
  if (view_parts* p = view_parts_of(c); p != nullptr) _ui_view_set_focus(p->thumb);
  return 0;
}

const vals::ops kViews = {view_create, view_modified, view_destroy, view_set_geometry, view_focus};

}  // namespace

// Both tables follow the same order of operations, so callers work through the chosen one without
// knowing whether the slider is made of windows or views.
const vals::ops* platform() { return vals::pick(&kWindows, &kViews); }

}  // namespace sldr
