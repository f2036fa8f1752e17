// The SpinBox's native part: an outer window of class "SpinBox" (the
// nursery of its text field) holding the up and down buttons as child
// windows (virtual when the switch is on), or an outer view holding two
// button views. A press on a button arms it, the release disarms it.
#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/window.h"
#include "rtlcore/memmgr.h"
#include "spinbox_internal.h"
#include "uicomponents/comp_window.h"
#include "uicomponents/view_rows.h"
#include "uikernel/attr_ids.h"
#include "uikernel/geometry.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"

namespace spin {

using vals::get;

namespace {

bool sensitive(DBHandle c) { return get(c, UI_sensitive_Attr, 1) != 0; }

// ---- Windows ------------------------------------------------------------------------------

// _ClassParts: the outer window, the buttons' record, the outer window
// again (the text field's nursery); then the buttons, their places and
// marks (1 over, 2 pressed).
struct window_parts {
  HWND outer;
  // Set to the button array inside the same block, so the block must stay where it was allocated:
  // a copy would still point into the old one.
  HWND* buttons;
  HWND host;
  HWND button[2];
  // Edges in the outer window's client coordinates, filled by window_place. Until the first
  // placement they are zero, so a button has no size and no pointer position counts as inside it.
  RECT place[2];
  int marks[2];
};

ATOM g_atom = 0;

window_parts* parts_of(DBHandle c) {
  return static_cast<window_parts*>(vals::get_ptr(c, UI_class_parts_Attr));
}

void paint_frame(DBHandle c, ui_gc_t* gc, const int* rect) { draw_frame(c, gc, rect, true); }

// Repaints the button when its marks really change, so a stream of mouse moves over a button that
// is already lit costs no painting.
void set_marks(DBHandle c, int button, int marks) {
  window_parts* p = parts_of(c);
  if (p == nullptr || p->marks[button] == marks) return;
  p->marks[button] = marks;
  _uint_vwin_invalidate_rect(p->button[button], nullptr, FALSE);
}

// Turns a button's messages into marks and into calls of arm and disarm. A press sets the marks to
// 3, dragging off the button leaves 2, coming back gives 3 again, and the release clears the 2.
// Dragging off does not disarm; the release or the loss of the capture does.
LRESULT button_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  const DBHandle c = comp::from_window(w);
  if (!vals::alive(c)) return _uint_vwin_default_proc(w, message, wparam, lparam);
  const int button = static_cast<int>(_uint_vwin_get_window_long(w, GWLP_ID));
  window_parts* p = parts_of(c);
  // window_create stores the parts after both buttons exist, so a message that arrives earlier
  // ends in the default procedure.
  if (p == nullptr) return _uint_vwin_default_proc(w, message, wparam, lparam);
  // The coordinates are signed: with the capture held the pointer can be left of or above the
  // button, and a low word of 0xFFFB has to read as -5, not 65531.
  const int x = static_cast<short>(LOWORD(lparam)), y = static_cast<short>(HIWORD(lparam));
  const RECT& at = p->place[button];
  const bool captured = _uint_vwin_has_capture(w) != FALSE;
  switch (message) {
    case WM_PAINT: return vals::paint_animated(w);
    case WM_PRINTCLIENT: {
      if ((lparam & PRF_CHECKVISIBLE) != 0 && _uint_vwin_is_visible(w) == FALSE) return 0;
      ui_gc_t target{};
      if (_ui_gr_open_dc_gc(w, reinterpret_cast<HDC>(wparam), &target) != 0) return 0;
      // A virtual child draws in its host's coordinates.
      const bool hosted = _uint_vwin_record(w) != nullptr;
      // With a place of left 60, top 11, right 78 and bottom 22, a virtual button draws at {60,
      // 11, 18, 11} and a real child window at {0, 0, 18, 11}.
      const int whole[4] = {hosted ? at.left : 0, hosted ? at.top : 0, at.right - at.left, at.bottom - at.top};
      ui_gc_t gc{};
      if (animate_button(c, &target, whole, button, p->marks[button])) {
        // The transition draws its frames.
      } else if (_ui_gr_open_buffered_gc(w, &target, &gc) == 0) {
        ui_rect_t b{};
        _ui_gr_get_bounds(&gc, &b);
        const int rect[4] = {b.x, b.y, b.width, b.height};
        draw_button(c, &gc, rect, button, p->marks[button]);
        _ui_gr_close_gc(&gc);
      }
      _ui_gr_close_gc(&target);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR: return 1;
    case WM_MOUSEMOVE: {
      // Captured moves arrive from outside the button too, so the test is made here. The right and
      // bottom edges are exclusive: in a button 18 wide, x 17 is inside and x 18 is not.
      const bool inside = x >= 0 && y >= 0 && x < at.right - at.left && y < at.bottom - at.top;
      set_marks(c, button, inside ? (p->marks[button] | 1) : (p->marks[button] & ~1));
      if ((p->marks[button] & 2) == 0) uit()._ui_help_event(c, 3);
      return 0;
    }
    case WM_LBUTTONDOWN:
    // For a class that asks for double clicks Windows reports the second press of a quick pair as
    // one. It has to count as a press, or fast clicking would lose every second one.
    case WM_LBUTTONDBLCLK:
      _uint_vwin_set_capture(w);
      uit()._ui_help_event(c, 4);
      if (!sensitive(c)) return 0;
      set_marks(c, button, 3);
      arm(c, button);
      return 0;
    case WM_LBUTTONUP:
      // The press takes the capture on an insensitive SpinBox too, so it is given back before the
      // sensitivity test.
      if (captured) _uint_vwin_release_capture();
      if (!sensitive(c)) return 0;
      set_marks(c, button, p->marks[button] & ~2);
      disarm(c);
      return 0;
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED:
      // A press can end without a button-up, for instance when another window takes the capture.
      // It is then ended like a release, or the button would stay armed. Testing the pressed mark
      // keeps a capture change from disarming when this button was not down.
      if ((p->marks[button] & 2) != 0 && sensitive(c)) {
        set_marks(c, button, 0);
        disarm(c);
      }
      return 0;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: uit()._ui_help_event(c, 4); return 0;
    case UINT_VWIN_ENTER:
    case UINT_VWIN_LEAVE:
      set_marks(c, button,
                message == UINT_VWIN_ENTER ? (p->marks[button] | 1) : (p->marks[button] & ~1));
      return 0;
    default: break;
  }
  return _uint_vwin_default_proc(w, message, wparam, lparam);
}

LRESULT outer_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT handled = 0;
  // Has to stay first: a nonzero result means that the message has been dealt with, and handled
  // holds the value to return.
  if (_uint_vwin_parent_proc(w, message, wparam, lparam, &handled) != 0) return handled;
  const auto c = static_cast<DBHandle>(GetWindowLongPtrW(w, GWLP_USERDATA));
  if (!vals::alive(c)) return DefWindowProcW(w, message, wparam, lparam);
  switch (message) {
    case WM_PAINT: return ctnr::paint_by_print(w);
    case WM_PRINTCLIENT: vals::print_client(c, w, wparam, 0, paint_frame); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR:
      SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(_ui_krn_get_cursor(_ui_krn_get_parent(c)))));
      return 1;
    case UINT_VWIN_ENTER:
    case UINT_VWIN_LEAVE: {
      const int detail = HIWORD(wparam);
      // A detail of 4 drops the crossing entirely. With bit 2 set the help event is left out, but
      // the hover flag and the frame still follow the pointer.
      if (detail == 4) return 0;
      if ((detail & 2) == 0) uit()._ui_help_event(c, message == UINT_VWIN_ENTER ? 1 : 2);
      if (sensitive(c)) {
        vals::put(c, UI_display_flags_Attr, message == UINT_VWIN_ENTER ? 1 : 0);
        InvalidateRect(w, nullptr, FALSE);
      }
      return 0;
    }
    default: break;
  }
  return DefWindowProcW(w, message, wparam, lparam);
}

ATOM register_class() {
  return ctnr::register_class(&g_atom, u"SpinBox", outer_proc, {button_proc}, COLOR_BTNFACE,
                              "_uint_spinbox_register", "%s - failed to register SpinBox class");
}

int window_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  static const char* const fn = "_uint_spinbox_create";
  const char* n = name != nullptr ? name : "";
  const ATOM atom = register_class();
  // Created without a size and without WS_VISIBLE; window_place sizes and shows it later. A failed
  // class registration takes the same error path as a failed creation.
  HWND outer = atom != 0 ? CreateWindowExW(0, MAKEINTATOM(atom), nullptr,
                                           WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0,
                                           comp::nursery_window(c), nullptr, _uint_get_instance(), nullptr)
                         : nullptr;
  if (outer == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create outer window: %s", fn, n);
    return -1;
  }
  SetWindowLongPtrW(outer, GWLP_USERDATA, static_cast<LONG_PTR>(c));
  auto* p = static_cast<window_parts*>(getmem(sizeof(window_parts)));
  *p = window_parts{outer, nullptr, outer, {}, {}, {0, 0}};
  p->buttons = p->button;
  static const char* const kFailures[] = {"%s - failed to create up button window: %s",
                                          "%s - failed to create down button window: %s"};
  // kUp and kDown index kFailures, button, place and marks alike, so they must stay 0 and 1 in
  // this order.
  for (int b : {kUp, kDown}) {
    HWND w = _uint_vwin_create_window(MAKEINTATOM(atom), nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                      outer, nullptr, _uint_get_instance(), nullptr);
    if (w == nullptr) {
      _ui_msg_error(UI_MSG_INTERNAL, kFailures[b], fn, n);
      DestroyWindow(outer);
      // The block is not attached to the component yet, so it is freed directly; window_destroy
      // would not find it.
      freemem(p);
      return -1;
    }
    _uint_vwin_set_window_long(w, GWLP_USERDATA, static_cast<LONG_PTR>(c));
    _uint_vwin_set_window_long(w, GWLP_ID, b);
    // The buttons are created from the outer window's class and switched to button_proc as the
    // last step, when the component and the index that it reads are in place.
    _uint_vwin_set_window_long(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(button_proc));
    p->button[b] = w;
  }
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(p));
  return 0;
}

int window_modified(DBHandle c, int id) {
  window_parts* p = parts_of(c);
  if (p == nullptr) return 0;
  switch (id) {
    case UI_visible_Attr: ShowWindow(p->outer, get(c, UI_visible_Attr) != 0 ? SW_SHOW : SW_HIDE); break;
    case UI_sensitive_Attr:
    case UI_comp_style_Attr:
      InvalidateRect(p->outer, nullptr, FALSE);
      for (HWND w : p->button) _uint_vwin_invalidate_rect(w, nullptr, FALSE);
      break;
    default: return 0;
  }
  _ui_krn_child_notify(c, nullptr);
  return 0;
}

int window_destroy(DBHandle c) {
  window_parts* p = parts_of(c);
  if (p == nullptr) return 0;
  // Animations are stopped while their windows still exist. The parts go last, because messages
  // sent during DestroyWindow may still look them up.
  for (HWND w : p->button) _ui_gr_stop_animations(w, 0);
  _ui_gr_stop_animations(p->outer, 0);
  DestroyWindow(p->outer);
  ctnr::drop_parts(c, p);
  return 0;
}

// The rectangles are x, y, width, height, those of the buttons relative to the outer window. One
// without area hides its window, so a visible SpinBox of width 0 leaves nothing on the screen.
int window_place(DBHandle c, const int* outer, const int* up, const int* down) {
  window_parts* p = parts_of(c);
  if (p == nullptr) return -1;
  const bool visible = get(c, UI_visible_Attr) != 0;
  _uint_set_window_pos(p->outer, nullptr, outer[0], outer[1], outer[2], outer[3],
                       SWP_NOACTIVATE | SWP_NOZORDER |
                           (visible && outer[2] > 0 && outer[3] > 0 ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  InvalidateRect(p->outer, nullptr, FALSE);
  const int* rects[2] = {up, down};
  for (int b : {kUp, kDown}) {
    const int* r = rects[b];
    // Turns the size into edges: {60, 11, 18, 11} becomes 60, 11, 78, 22. It is stored before the
    // window moves, so a message sent during the move already finds the new place.
    p->place[b] = RECT{r[0], r[1], r[0] + r[2], r[1] + r[3]};
    _ui_gr_stop_animations(p->button[b], 1);
    _uint_vwin_set_window_pos(p->button[b], nullptr, r[0], r[1], r[2], r[3],
                              SWP_NOACTIVATE | SWP_NOZORDER |
                                  (r[2] > 0 && r[3] > 0 ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  }
  if (visible) _ui_krn_child_notify(c, nullptr);
  return 0;
}

int window_set_geometry(DBHandle c, int x, int y, int width, int height) {
  layout_t l{};
  if (!layout(c, width, height, &l)) return -1;
  const int outer[4] = {x, y, width, height};
  return window_place(c, outer, l.up, l.down);
}

const ops kWindows = {{window_create, window_modified, window_destroy, window_set_geometry}, window_place};

// ---- Windowless views -----------------------------------------------------------------------

struct button_view {
  // Must stay the first member: button_of casts a view pointer to the whole record, and
  // view_create asks for sizeof(button_view) to make room for the index behind it.
  ui_view_t view;
  int button;
};
struct view_parts {
  ui_view_t* outer;
  ui_view_t** buttons;
  ui_view_t* host;
  ui_view_t* button[2];
};

view_parts* view_parts_of(DBHandle c) {
  return static_cast<view_parts*>(vals::get_ptr(c, UI_class_parts_Attr));
}
int button_of(ui_view_t* v) { return reinterpret_cast<button_view*>(v)->button; }

void outer_paint(ui_view_t* v, ui_gc_t* target) {
  const DBHandle c = comp::owner_of(v);
  if (vals::alive(c)) vals::paint_buffered(c, nullptr, target, paint_frame);
}
void outer_crossing(ui_view_t* v, ui_winobj_event_t* e, bool enter) {
  const DBHandle c = comp::owner_of(v);
  // A virtual crossing raises no help event but still switches the hover flag below.
  if ((e->detail & UI_VIEW_VIRTUAL) == 0) uit()._ui_help_event(c, enter ? 1 : 2);
  if (!sensitive(c)) return;
  vals::put(c, UI_display_flags_Attr, enter ? 1 : 0);
  _ui_view_invalidate(v, nullptr);
}
void outer_enter(ui_view_t* v, ui_winobj_event_t* e) { outer_crossing(v, e, true); }
void outer_exit(ui_view_t* v, ui_winobj_event_t* e) { outer_crossing(v, e, false); }

void button_paint(ui_view_t* v, ui_gc_t* target) {
  const DBHandle c = comp::owner_of(v);
  if (!vals::alive(c)) return;
  ui_gc_t gc{};
  if (_ui_gr_open_buffered_gc(nullptr, target, &gc) != 0) return;
  ui_rect_t b{};
  _ui_gr_get_bounds(&gc, &b);
  const int rect[4] = {b.x, b.y, b.width, b.height};
  draw_button(c, &gc, rect, button_of(v), v->state & (UI_VIEW_HOVER | UI_VIEW_PRESSED));
  _ui_gr_close_gc(&gc);
}
void mark(ui_view_t* v, int bits, bool on) {
  const int before = v->state;
  v->state = on ? (v->state | bits) : (v->state & ~bits);
  if (v->state != before) _ui_view_invalidate(v, nullptr);
}
void button_enter(ui_view_t* v, ui_winobj_event_t*) { mark(v, UI_VIEW_HOVER, true); }
void button_exit(ui_view_t* v, ui_winobj_event_t*) { mark(v, UI_VIEW_HOVER, false); }
void button_down(ui_view_t* v, ui_winobj_event_t*) {
  const DBHandle c = comp::owner_of(v);
  if (!sensitive(c)) return;
  // The grab brings the release to this view even when the pointer has left it. Unlike the window
  // version, an insensitive SpinBox returns before taking it.
  _ui_view_set_grab(v, 1);
  uit()._ui_help_event(c, 4);
  mark(v, UI_VIEW_PRESSED | UI_VIEW_HOVER, true);
  arm(c, button_of(v));
}
void button_up(ui_view_t* v, ui_winobj_event_t*) {
  const DBHandle c = comp::owner_of(v);
  if (!sensitive(c)) return;
  if (_ui_view_get_grab() == v) _ui_view_set_grab(v, 0);
  mark(v, UI_VIEW_PRESSED, false);
  disarm(c);
}
// Ends the press when the view loses the grab, as WM_CAPTURECHANGED does for a window.
void button_resign(ui_view_t* v, ui_winobj_event_t*) {
  mark(v, UI_VIEW_PRESSED, false);
  disarm(comp::owner_of(v));
}
void press_help(ui_view_t* v, ui_winobj_event_t*) { uit()._ui_help_event(comp::owner_of(v), 4); }

int view_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  ui_view_methods om{};
  om.Paint = outer_paint;
  om.Enter = outer_enter;
  om.Exit = outer_exit;
  ui_view_t* nursery = comp::nursery_view(c);
  ui_view_t* outer = nursery != nullptr ? _ui_view_create(sizeof(ui_view_t), &om) : nullptr;
  if (outer == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create outer window: %s", "_ui_spinbox_view_create",
                  name != nullptr ? name : "");
    return -1;
  }
  // The component is set before the view joins the tree, because the handlers find the SpinBox
  // through the view.
  outer->base.component = c;
  _ui_view_insert(nursery, outer, 0, nullptr);
  auto* p = static_cast<view_parts*>(getmem(sizeof(view_parts)));
  *p = view_parts{outer, nullptr, outer, {}};
  p->buttons = p->button;
  ui_view_methods bm{};
  bm.Paint = button_paint;
  bm.Enter = button_enter;
  bm.Exit = button_exit;
  bm.LeftDown = button_down;
  bm.LeftUp = button_up;
  bm.ResignGrab = button_resign;
  bm.MiddleDown = press_help;
  bm.RightDown = press_help;
  for (int b : {kUp, kDown}) {
    ui_view_t* v = _ui_view_create(sizeof(button_view), &bm);
    v->base.component = c;
    reinterpret_cast<button_view*>(v)->button = b;
    _ui_view_insert(outer, v, 0, nullptr);
    _ui_view_show(v, 0);
    p->button[b] = v;
  }
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(p));
  return 0;
}

int view_modified(DBHandle c, int id) {
  view_parts* p = view_parts_of(c);
  if (p == nullptr) return 0;
  switch (id) {
    // The second argument works the other way round from the attribute: 0 shows the view and 1
    // hides it.
    case UI_visible_Attr: _ui_view_show(p->outer, get(c, UI_visible_Attr) != 0 ? 0 : 1); break;
    case UI_sensitive_Attr:
    case UI_comp_style_Attr:
      _ui_view_invalidate(p->outer, nullptr);
      for (ui_view_t* v : p->button) _ui_view_invalidate(v, nullptr);
      break;
    default: return 0;
  }
  _ui_krn_child_notify(c, nullptr);
  return 0;
}

int view_destroy(DBHandle c) {
  view_parts* p = view_parts_of(c);
  if (p == nullptr) return 0;
  // The buttons are destroyed before the outer view that holds them.
  for (ui_view_t*& v : p->button) _ui_view_destroy(&v);
  _ui_view_destroy(&p->outer);
  ctnr::drop_parts(c, p);
  return 0;
}

int view_place(DBHandle c, const int* outer, const int* up, const int* down) {
  view_parts* p = view_parts_of(c);
  if (p == nullptr) return -1;
  ctnr::place_view(p->outer, outer);
  ctnr::place_view(p->button[kUp], up);
  ctnr::place_view(p->button[kDown], down);
  if (get(c, UI_visible_Attr) != 0) {
    if (p->outer->hidden != 0) _ui_view_show(p->outer, 0);
    _ui_krn_child_notify(c, nullptr);
  }
  return 0;
}

int view_set_geometry(DBHandle c, int x, int y, int width, int height) {
  layout_t l{};
  if (!layout(c, width, height, &l)) return -1;
  const int outer[4] = {x, y, width, height};
  return view_place(c, outer, l.up, l.down);
}

const ops kViews = {{view_create, view_modified, view_destroy, view_set_geometry}, view_place};

}  // namespace

const ops* platform() {
  // The choice is made between the base tables, and the address of the chosen one tells which full
  // table it belongs to. Null, when neither is chosen, is passed on to the caller.
  const vals::ops* o = vals::pick(&kWindows.base, &kViews.base);
  return o == nullptr ? nullptr : o == &kWindows.base ? &kWindows : &kViews;
}

}  // namespace spin
