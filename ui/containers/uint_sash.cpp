// The Sash's native part: in the window mode a main window of class "Sash"
// (the children's nursery) with the bar as a virtual child window; in the
// windowless mode a main view with a bar view inside it. Both feed the
// bar's input and paint the bar and the main area.
#include <algorithm>

#include "container_common.h"
#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "rtlcore/memmgr.h"
#include "sash_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/graphics.h"
#include "uiplatform/redraw.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/vwin.h"
#include "uiplatform/winobj.h"

namespace sash {

namespace {

// Zero is ruled out before the key is looked up. Handlers call this again after feeding input,
// because the code that runs in response may destroy the component.
bool alive(DBHandle c) { return c != 0 && db_key_is_valid(c) != 0; }

// _ClassParts: the main window or view, the bar, the main again (the
// nursery).
struct parts {
  // The slot order matters: parent_nursery reads a container's record as a plain array of pointers
  // and takes index 2, so nursery has to stay third. The pointers are HWNDs in the window mode and
  // views in the windowless one.
  void* main;
  void* bar;
  void* nursery;
};
parts* parts_of(DBHandle c) { return static_cast<parts*>(get_ptr(c, UI_class_parts_Attr)); }

// The record is allocated here and from then on hangs on the component's class parts attribute
// until free_parts drops it. The main pointer is stored twice, as the main part and as the
// nursery.
void store_parts(DBHandle c, void* main, void* bar) {
  auto* p = static_cast<parts*>(getmem(sizeof(parts)));
  *p = parts{main, bar, main};
  _ui_attr_modify_value(c, UI_class_parts_Attr, p);
}
void free_parts(DBHandle c) {
  ctnr::drop_parts(c, parts_of(c));
}

// The nursery of the sash's parent: its third part.
void* parent_nursery(DBHandle c) {
  DBHandle nursery = DB_HANDLE_ERROR;
  // A failing call, the error handle and a zero handle all end as null. The callers treat null
  // differently: window_create falls back to the application window, while view_create fails.
  if (_ui_krn_get_nursery(_ui_krn_get_parent(c), c, &nursery) != 0 || nursery == DB_HANDLE_ERROR ||
      nursery == 0)
    return nullptr;
  auto** p = static_cast<void**>(_ui_attr_retrieve_ptr(nursery, UI_class_parts_Attr));
  return p != nullptr ? p[2] : nullptr;
}

// Fills r with x, y, width and height of the bar in the sash's own coordinates, the system that
// bar_input is fed in.
int rect_in_sash(DBHandle c, int* r) {
  bar_rect(c, nullptr, r);
  return 0;
}

// ---- Windows -----------------------------------------------------------------------------

ATOM g_atom = 0;

DBHandle owner_of_main(HWND w) { return static_cast<DBHandle>(GetWindowLongPtrW(w, GWLP_USERDATA)); }
// The bar may be a virtual window without a system handle of its own, so its data is read through
// the virtual window layer, while the main window is asked directly.
DBHandle owner_of_bar(HWND w) {
  return static_cast<DBHandle>(_uint_vwin_get_window_long(w, GWLP_USERDATA));
}

// Here rect is where the bar lies in the context and origin is where the sash's corner lies in it.
// With the bar at 100,0 and 4 by 200, a real child gets rect 0,0,4,200 and origin -100,0; a
// virtual child gets rect 100,0,4,200 and origin 0,0.
void paint_bar_window(DBHandle c, HWND w, HDC dc, bool virtual_child) {
  ui_gc_t target{};
  if (_ui_gr_open_dc_gc(w, dc, &target) != 0) return;
  int bar[4];
  rect_in_sash(c, bar);
  // A virtual child draws into its host's context: the sash's own.
  const int rect[4] = {virtual_child ? bar[0] : 0, virtual_child ? bar[1] : 0, bar[2], bar[3]};
  const int origin[2] = {virtual_child ? 0 : -bar[0], virtual_child ? 0 : -bar[1]};
  ui_gc_t gc{};
  // When animate_bar answers true it has taken over the drawing, and the plain buffered drawing is
  // skipped. The buffered context is opened on target, so it is closed before target is.
  if (!animate_bar(c, &target, rect, origin) && _ui_gr_open_buffered_gc(w, &target, &gc) == 0) {
    draw_bar(c, &gc, rect, origin);
    _ui_gr_close_gc(&gc);
  }
  _ui_gr_close_gc(&target);
  _ui_krn_child_notify(c, nullptr);
}

// A frame of a running fade is the whole picture of the bar.
LRESULT paint_bar(HWND w) {
  PAINTSTRUCT ps{};
  HDC dc = _uint_vwin_begin_paint(w, &ps);
  ui_gc_t gc{};
  bool frame = false;
  if (_ui_gr_open_dc_gc(w, dc, &gc) == 0) {
    // The running animation is asked first. If it rendered a frame, printing the bar afterwards
    // would cover the half-faded picture with the final one.
    frame = _ui_gr_render_animation(&gc) == 1;
    _ui_gr_close_gc(&gc);
  }
  // The print request goes to the window's own procedure with the paint context. PRF_CHECKVISIBLE
  // is left out, so the visibility test in the WM_PRINTCLIENT case does not apply.
  if (!frame) _uint_vwin_call_proc(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  _uint_vwin_end_paint(w, &ps);
  return 0;
}

LRESULT bar_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  const DBHandle c = owner_of_bar(w);
  if (!alive(c)) return _uint_vwin_default_proc(w, message, wparam, lparam);
  int bar[4];
  rect_in_sash(c, bar);
  // The halves of lparam are read as signed, because a captured pointer can lie left of or above
  // the bar. With the bar at x 100, a pointer 5 to its left arrives as -5 and becomes 95 in the
  // sash. For messages without a point, x and y mean nothing.
  const int x = static_cast<short>(LOWORD(lparam)) + bar[0];
  const int y = static_cast<short>(HIWORD(lparam)) + bar[1];
  const bool captured = _uint_vwin_has_capture(w) != FALSE;
  switch (message) {
    case WM_PAINT: return paint_bar(w);
    case WM_PRINTCLIENT:
      // A caller that asks for the visibility check gets nothing drawn for a hidden bar.
      if ((lparam & PRF_CHECKVISIBLE) != 0 && _uint_vwin_is_visible(w) == FALSE) return 0;
      paint_bar_window(c, w, reinterpret_cast<HDC>(wparam), _uint_use_virtual_windows() != 0);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR: {
      const char* name = bar_cursor(c);
      SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(name != nullptr ? name : "")));
      return 1;
    }
    case WM_MOUSEMOVE:
      // Moves count as a drag just while the bar holds the capture, so moving over it with a
      // button pressed elsewhere does not shift the sash.
      if (captured) bar_input(c, bar_event::drag, x, y, 0);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The capture is taken only if bar_input accepts the press and the component survived it.
      // The message time goes along with the press; the other events pass 0.
      if (bar_input(c, bar_event::press, x, y, static_cast<unsigned>(GetMessageTime())) && alive(c))
        _uint_vwin_set_capture(w);
      return 0;
    case WM_LBUTTONUP:
      // A release without the capture belongs to a press that was refused or made elsewhere, so it
      // is dropped.
      if (!captured) return 0;
      bar_input(c, bar_event::release, x, y, 0);
      _uint_vwin_release_capture();
      return 0;
    case WM_CANCELMODE:
      // A cancelled drag is reported as grab_removed rather than release, which lets bar_input
      // tell the two endings apart.
      if (captured) bar_input(c, bar_event::grab_removed, x, y, 0);
      return 0;
    case UINT_VWIN_ENTER:
    case UINT_VWIN_LEAVE:
      bar_input(c, message == UINT_VWIN_ENTER ? bar_event::enter : bar_event::leave, x, y, 0);
      return 0;
    default: break;
  }
  return _uint_vwin_default_proc(w, message, wparam, lparam);
}

// The main area starts at 0,0 of its own window, so the size comes straight from the width and
// height attributes and no origin is needed.
void paint_main(DBHandle c, HWND w, HDC dc) {
  ui_gc_t target{};
  if (_ui_gr_open_dc_gc(w, dc, &target) != 0) return;
  ui_gc_t gc{};
  if (_ui_gr_open_buffered_gc(w, &target, &gc) == 0) {
    const int rect[4] = {0, 0, get(c, UI_width_Attr), get(c, UI_height_Attr)};
    draw_main(c, &gc, rect);
    _ui_gr_close_gc(&gc);
  }
  _ui_gr_close_gc(&target);
  _ui_krn_child_notify(c, nullptr);
}

LRESULT main_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT handled = 0;
  // The virtual window layer sees each message first, since input and paints for a virtual bar
  // arrive at this real window. What it handles is returned unchanged and does not reach the cases
  // below.
  if (_uint_vwin_parent_proc(w, message, wparam, lparam, &handled) != 0) return handled;
  const DBHandle c = owner_of_main(w);
  // While CreateWindowExW runs, the user data is still 0, so the creation messages end up here.
  if (!alive(c)) return DefWindowProcW(w, message, wparam, lparam);
  switch (message) {
    case WM_PAINT: return ctnr::paint_by_print(w);
    case WM_PRINTCLIENT:
      if ((lparam & PRF_CHECKVISIBLE) != 0 && IsWindowVisible(w) == FALSE) return 0;
      paint_main(c, w, reinterpret_cast<HDC>(wparam));
      return 0;
    case WM_SETCURSOR:
      ctnr::show_cursor(c);
      return 1;
    case WM_ERASEBKGND: return 1;
    case WM_NCHITTEST: {
      // Clicks on the sash's own background go to what lies beneath.
      POINT p{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      // The hit test carries a screen point, but ChildWindowFromPointEx wants client coordinates.
      // It answers null outside the client area and w itself where no eligible child lies; over a
      // child the code falls through to the default answer.
      ScreenToClient(w, &p);
      HWND hit = ChildWindowFromPointEx(w, p, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
      if (hit == nullptr || hit == w) return HTTRANSPARENT;
      break;
    }
    default: break;
  }
  return DefWindowProcW(w, message, wparam, lparam);
}

ATOM register_class() {
  // The class is registered with main_proc. The bar is created from the same class and is switched
  // to bar_proc afterwards.
  return ctnr::register_class(&g_atom, u"Sash", main_proc, {bar_proc}, COLOR_BTNFACE,
                              "_uint_sash_register", "%s - failed to register Sash class");
}

int window_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  static const char* const fn = "_uint_sash_create";
  const char* n = name != nullptr ? name : "";
  const ATOM atom = register_class();
  auto* nursery = static_cast<HWND>(parent_nursery(c));
  // The window starts with no size and without WS_VISIBLE. window_set_geometry places it and shows
  // it if the visible attribute is set.
  HWND main = atom != 0 ? CreateWindowExW(0, MAKEINTATOM(atom), nullptr,
                                          WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0,
                                          nursery != nullptr ? nursery : _uint_get_app_window(),
                                          nullptr, _uint_get_instance(), nullptr)
                        : nullptr;
  if (main == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create Sash window: %s", fn, n);
    return -1;
  }
  // The owner is stored before the bar is created, so that messages the main window receives from
  // then on find their component.
  SetWindowLongPtrW(main, GWLP_USERDATA, static_cast<LONG_PTR>(c));
  // The bar is visible from the start, yet it does not appear until the main window around it
  // does.
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  if (get(c, UI_sensitive_Attr, 1) == 0) style |= WS_DISABLED;
  HWND bar = _uint_vwin_create_window(MAKEINTATOM(atom), nullptr, style, 0, 0, 0, 0, main, nullptr,
                                      _uint_get_instance(), nullptr);
  if (bar == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create Sash button: %s", fn, n);
    // Without a bar the sash is of no use, so the main window is taken down again. The parts have
    // not been stored yet, and later calls such as window_destroy find null and return.
    DestroyWindow(main);
    return -1;
  }
  _uint_vwin_set_window_long(bar, GWLP_USERDATA, static_cast<LONG_PTR>(c));
  // The owner has to be in place before the procedure is swapped, because bar_proc looks it up on
  // each message.
  _uint_vwin_set_window_long(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(bar_proc));
  store_parts(c, main, bar);
  return 0;
}

int window_modified(DBHandle c, int attribute) {
  parts* p = parts_of(c);
  if (p == nullptr) return 0;
  auto* main = static_cast<HWND>(p->main);
  auto* bar = static_cast<HWND>(p->bar);
  switch (attribute) {
    case UI_visible_Attr: ShowWindow(main, get(c, UI_visible_Attr) != 0 ? SW_SHOW : SW_HIDE); break;
    case UI_sensitive_Attr:
      _uint_vwin_enable_window(bar, get(c, UI_sensitive_Attr, 1) != 0 ? TRUE : FALSE);
      // Sensitivity changes the look of the bar as well, so it shares the redraw of the display
      // flags. Just the bar's rectangle is redrawn, and the function returns without notifying the
      // parent.
      [[fallthrough]];
    case UI_display_flags_Attr: {
      int r[4];
      rect_in_sash(c, r);
      _ui_comp_redraw_area(c, main, r[0], r[1], r[2], r[3], 0);
      return 0;
    }
    case UI_foreground_color_Attr:
    case UI_background_color_Attr:
      _uint_vwin_invalidate_rect(bar, nullptr, TRUE);
      InvalidateRect(main, nullptr, TRUE);
      break;
    case UI_drag_cursor_Attr:
      // The drag cursor matters at once only during a drag, when the capture is held. Otherwise
      // the next WM_SETCURSOR over the bar asks for the current name.
      if (_uint_vwin_has_capture(bar) != FALSE) {
        const char* name = bar_cursor(c);
        SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(name != nullptr ? name : "")));
      }
      return 0;
    default: return 0;
  }
  _ui_krn_child_notify(c, nullptr);
  return 0;
}

int window_destroy(DBHandle c) {
  parts* p = parts_of(c);
  if (p == nullptr) return 0;
  // Animations refer to the bar's window, so they are stopped while it still exists. The bar goes
  // with the main window, its parent, and the record is freed last because both handles are read
  // from it.
  _ui_gr_stop_animations(static_cast<HWND>(p->bar), 0);
  DestroyWindow(static_cast<HWND>(p->main));
  free_parts(c);
  return 0;
}

// Both rectangles hold x, y, width and height; main is relative to the window around the sash and
// bar to the sash itself.
int window_set_geometry(DBHandle c, const int* main, const int* bar) {
  parts* p = parts_of(c);
  if (p == nullptr) return -1;
  const bool visible = get(c, UI_visible_Attr) != 0;
  _uint_set_window_pos(static_cast<HWND>(p->main), nullptr, main[0], main[1], main[2], main[3],
                       SWP_NOACTIVATE | SWP_NOZORDER | (visible ? SWP_SHOWWINDOW : 0));
  // A fade drawn for the old place and size must not go on once the bar moves, so it is stopped
  // before the new position is set.
  _ui_gr_stop_animations(static_cast<HWND>(p->bar), 1);
  _uint_vwin_set_window_pos(static_cast<HWND>(p->bar), nullptr, bar[0], bar[1], bar[2], bar[3],
                            SWP_NOACTIVATE | SWP_NOZORDER);
  if (visible) _ui_krn_child_notify(c, nullptr);
  return 0;
}

// The outline crosses the children: a context that clips siblings only.
int invert_on(void* window, const int* r) {
  ui_gc_t gc{};
  if (_ui_gc_for_window(static_cast<HWND>(window), 1, &gc) != 0) return -1;
  const ui_rect_t rect{r[0], r[1], r[2], r[3]};
  _ui_gr_invert_rect(&gc, &rect);
  _ui_gr_close_gc(&gc);
  return 0;
}

// Inverts the part of r (screen coordinates) that lies over window w, and
// the parts over its descendants through their own contexts: a window's
// context leaves out the children it clips.
void invert_through(HWND w, const RECT& r) {
  RECT client{};
  GetClientRect(w, &client);
  POINT origin{0, 0};
  ClientToScreen(w, &origin);
  // Cuts r down to this window's client area, still in screen coordinates. A client area of 300 by
  // 200 at 100,100 and an r from 50,150 to 150,160 leave 100,150 to 150,160, which becomes 0,50
  // with size 50 by 10 in the window.
  const RECT on{std::max(r.left, origin.x), std::max(r.top, origin.y),
                std::min(r.right, origin.x + client.right), std::min(r.bottom, origin.y + client.bottom)};
  // Returning here also skips the descendants. That loses nothing, as children are clipped to
  // their parent and are hidden along with it.
  if (on.right <= on.left || on.bottom <= on.top || IsWindowVisible(w) == FALSE) return;
  if (HDC dc = GetDC(w); dc != nullptr) {
    ui_gc_t gc{};
    if (_ui_gr_open_dc_gc(w, dc, &gc) == 0) {
      const ui_rect_t rect{on.left - origin.x, on.top - origin.y, on.right - on.left, on.bottom - on.top};
      _ui_gr_invert_rect(&gc, &rect);
      // The drawing context is built on dc, so it has to be closed before ReleaseDC hands dc back.
      _ui_gr_close_gc(&gc);
    }
    ReleaseDC(w, dc);
  }
  // The uncut r is passed down; each child cuts it to its own area, so no coordinates need
  // converting between levels.
  for (HWND child = GetWindow(w, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    invert_through(child, r);
}

// The outline crosses the children's windows.
int window_invert(DBHandle c, const int* r) {
  parts* p = parts_of(c);
  if (p == nullptr) return -1;
  auto* main = static_cast<HWND>(p->main);
  // Pending paints go first, so that none covers the outline afterwards.
  MSG m{};
  // The message is only peeked at; UpdateWindow then paints its window directly, which normally
  // takes the WM_PAINT away. The limit of 256 rounds ends the loop even if some window keeps its
  // update region and the same message keeps coming back.
  for (int guard = 0; guard < 256 && PeekMessageW(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE) != FALSE;
       ++guard)
    UpdateWindow(m.hwnd);
  POINT at{r[0], r[1]};
  if (ClientToScreen(main, &at) == FALSE) return -1;
  // r holds x, y, width and height in the sash, while invert_through wants screen edges. A corner
  // that maps to 400,300 with size 4 by 200 gives 400,300 to 404,500.
  invert_through(main, RECT{at.x, at.y, at.x + r[2], at.y + r[3]});
  return 0;
}

// The entries are matched by position, so this table and kViews must keep the order of the fields
// in ops.
const ops kWindows = {window_create, window_modified, window_destroy, window_set_geometry,
                      window_invert};

// ---- Views --------------------------------------------------------------------------------

DBHandle owner(ui_view_t* v) { return v->base.component; }

// The event's point in the sash's coordinates.
void sash_point(ui_view_t* v, const ui_winobj_event_t* e, int* x, int* y) {
  int ox = 0, oy = 0;
  // The offset found for the main view is taken off the event's point: with ox 200, an event at x
  // 350 lies at 150 in the sash. The bar's handlers use the main view too, not their own, so that
  // bar_input gets the same coordinates in both modes.
  _ui_view_translate(nullptr, static_cast<ui_view_t*>(parts_of(owner(v))->main), &ox, &oy);
  *x = e->x - ox;
  *y = e->y - oy;
}

void view_paint_main(ui_view_t* v, ui_gc_t* target) {
  const DBHandle c = owner(v);
  if (!alive(c)) return;
  ui_gc_t gc{};
  if (_ui_gr_open_buffered_gc(nullptr, target, &gc) != 0) return;
  const int rect[4] = {0, 0, v->base.width, v->base.height};
  draw_main(c, &gc, rect);
  _ui_gr_close_gc(&gc);
  _ui_krn_child_notify(c, nullptr);
}

void view_paint_bar(ui_view_t* v, ui_gc_t* target) {
  const DBHandle c = owner(v);
  if (!alive(c)) return;
  ui_gc_t gc{};
  if (_ui_gr_open_buffered_gc(nullptr, target, &gc) != 0) return;
  const int rect[4] = {0, 0, v->base.width, v->base.height};
  // The context starts at the bar view's corner, so the sash's corner lies at the negated
  // position: a bar at 120,0 gives origin -120,0, as for a real child window.
  const int origin[2] = {-v->base.x, -v->base.y};
  draw_bar(c, &gc, rect, origin);
  _ui_gr_close_gc(&gc);
  _ui_krn_child_notify(c, nullptr);
}

void view_enter(ui_view_t* v, ui_winobj_event_t* e) {
  int x = 0, y = 0;
  sash_point(v, e, &x, &y);
  bar_input(owner(v), bar_event::enter, x, y, 0);
}
void view_exit(ui_view_t* v, ui_winobj_event_t* e) {
  int x = 0, y = 0;
  sash_point(v, e, &x, &y);
  bar_input(owner(v), bar_event::leave, x, y, 0);
}
// Giving up the grab makes the view layer forget the view under the
// pointer, so the bar hears no exit once a drag or click on it ends: the
// pointer coming into the main area off the bar leaves it.
void view_main_enter(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = owner(v);
  if (!alive(c) || e == nullptr) return;
  int x = 0, y = 0;
  sash_point(v, e, &x, &y);
  int bar[4];
  rect_in_sash(c, bar);
  // The right and bottom edges do not belong to the bar: at x 100 and width 4, 103 is on it and
  // 104 is off.
  const bool on_bar = x >= bar[0] && x < bar[0] + bar[2] && y >= bar[1] && y < bar[1] + bar[3];
  // The leave is sent just for a bar still marked hot, so an ordinary entry into the main area
  // causes no extra event.
  if (!on_bar && get(c, UI_display_flags_Attr) == kHot) bar_input(c, bar_event::leave, x, y, 0);
}
void view_left_down(ui_view_t* v, ui_winobj_event_t* e) {
  int x = 0, y = 0;
  sash_point(v, e, &x, &y);
  // The grab plays the part of the window mode's capture: the drag and release handlers ignore
  // events unless this view holds it, so a refused press starts nothing.
  if (bar_input(owner(v), bar_event::press, x, y, static_cast<unsigned>(e->time)) && alive(owner(v)))
    _ui_view_set_grab(v, 1);
}
void view_left_drag(ui_view_t* v, ui_winobj_event_t* e) {
  if (_ui_view_get_grab() != v) return;
  int x = 0, y = 0;
  sash_point(v, e, &x, &y);
  bar_input(owner(v), bar_event::drag, x, y, 0);
}
void view_left_up(ui_view_t* v, ui_winobj_event_t* e) {
  if (_ui_view_get_grab() != v) return;
  int x = 0, y = 0;
  sash_point(v, e, &x, &y);
  _ui_view_set_grab(v, 0);
  bar_input(owner(v), bar_event::release, x, y, 0);
}
void view_resign_grab(ui_view_t* v, ui_winobj_event_t*) {
  // Losing the grab carries no usable point, so 0,0 is passed.
  bar_input(owner(v), bar_event::grab_removed, 0, 0, 0);
}

void update_bar_cursor(DBHandle c, ui_view_t* bar) {
  // An insensitive bar cannot be dragged, so it gets no cursor of its own. This has to run again
  // when the sensitivity or the drag cursor changes, which view_modified sees to.
  _ui_view_set_cursor(bar, get(c, UI_sensitive_Attr, 1) != 0 ? bar_cursor(c) : nullptr);
}

int view_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  auto* nursery = static_cast<ui_view_t*>(parent_nursery(c));
  ui_view_methods main_methods{};
  main_methods.Paint = view_paint_main;
  main_methods.Enter = view_main_enter;
  // Unlike the window mode there is no fallback parent: without a nursery view nothing is created
  // and the failure is reported.
  ui_view_t* main = nursery != nullptr ? _ui_view_create(sizeof(ui_view_t), &main_methods) : nullptr;
  if (main == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create Sash window: %s", "_ui_sash_view_create",
                  name != nullptr ? name : "");
    return -1;
  }
  main->base.component = c;
  _ui_view_insert(nursery, main, 0, nullptr);
  // The second argument means hidden: the main view starts hidden until view_set_geometry or
  // view_modified shows it, while the bar is shown within it from the start.
  _ui_view_show(main, 1);
  ui_view_methods bar_methods{};
  bar_methods.Paint = view_paint_bar;
  bar_methods.Enter = view_enter;
  bar_methods.Exit = view_exit;
  bar_methods.LeftDown = view_left_down;
  bar_methods.LeftDrag = view_left_drag;
  bar_methods.LeftUp = view_left_up;
  bar_methods.ResignGrab = view_resign_grab;
  ui_view_t* bar = _ui_view_create(sizeof(ui_view_t), &bar_methods);
  bar->base.component = c;
  _ui_view_insert(main, bar, 0, nullptr);
  _ui_view_show(bar, 0);
  store_parts(c, main, bar);
  _ui_view_set_cursor(main, static_cast<const char*>(get_ptr(c, UI_cursor_Attr)));
  update_bar_cursor(c, bar);
  return 0;
}

int view_modified(DBHandle c, int attribute) {
  parts* p = parts_of(c);
  if (p == nullptr) return 0;
  auto* main = static_cast<ui_view_t*>(p->main);
  auto* bar = static_cast<ui_view_t*>(p->bar);
  switch (attribute) {
    case UI_visible_Attr: {
      const int hidden = get(c, UI_visible_Attr) != 0 ? 0 : 1;
      // Calling _ui_view_show only on a real change spares needless work when view_set_geometry
      // has already shown the view.
      if (main->hidden != hidden) _ui_view_show(main, hidden);
      break;
    }
    // Falls through, because a change of sensitivity alters the bar's look as well as its cursor.
    case UI_sensitive_Attr: update_bar_cursor(c, bar); [[fallthrough]];
    case UI_display_flags_Attr: _ui_view_invalidate(bar, nullptr); return 0;
    case UI_foreground_color_Attr:
    case UI_background_color_Attr:
      _ui_view_invalidate(main, nullptr);
      _ui_view_invalidate(bar, nullptr);
      break;
    case UI_cursor_Attr:
      _ui_view_set_cursor(main, static_cast<const char*>(get_ptr(c, UI_cursor_Attr)));
      return 0;
    case UI_drag_cursor_Attr: update_bar_cursor(c, bar); return 0;
    default: return 0;
  }
  _ui_krn_child_notify(c, nullptr);
  return 0;
}

int view_destroy(DBHandle c) {
  parts* p = parts_of(c);
  if (p == nullptr) return 0;
  auto* bar = static_cast<ui_view_t*>(p->bar);
  auto* main = static_cast<ui_view_t*>(p->main);
  // The bar lies inside the main view and goes first. The calls get the addresses of local copies,
  // so the record itself stays readable until free_parts.
  _ui_view_destroy(&bar);
  _ui_view_destroy(&main);
  free_parts(c);
  return 0;
}

int view_set_geometry(DBHandle c, const int* main, const int* bar) {
  parts* p = parts_of(c);
  if (p == nullptr) return -1;
  auto* m = static_cast<ui_view_t*>(p->main);
  // A null main leaves the main view where it is and moves just the bar.
  if (main != nullptr) ctnr::place_view(m, main);
  ctnr::place_view(static_cast<ui_view_t*>(p->bar), bar);
  if (get(c, UI_visible_Attr) != 0) {
    // The main view was created hidden, so the first placement of a visible sash is what brings it
    // up.
    if (m->hidden != 0) _ui_view_show(m, 0);
    _ui_krn_child_notify(c, nullptr);
  }
  return 0;
}

int view_invert(DBHandle c, const int* r) {
  parts* p = parts_of(c);
  return p != nullptr ? invert_on(p->main, r) : -1;
}

const ops kViews = {view_create, view_modified, view_destroy, view_set_geometry, view_invert};

}  // namespace

const ops* platform() {
  // Null tells the caller that this display type has no native part here.
  if (_ui_display_type() != 2) return nullptr;
  return _ui_sysdep_index() == 4 ? &kViews : &kWindows;
}

}  // namespace sash
