// The Table's windows: the window class "Table", an outer window holding
// the frame and, inside it, four panes of cells and four header strips,
// placed where the layout puts them, repainted on demand, and the window
// procedures that turn their messages into the table's events; in the
// windowless mode nine views that do the same.
#include <algorithm>

#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "rtlcore/memmgr.h"
#include "table_internal.h"
#include "uikernel/action_ids.h"
#include "uiresources/instances.h"
#include "uicomponents/value_helpers.h"
#include "uicomponents/view_rows.h"
#include "uikernel/action_list.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uikernel/operations.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/graphics.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"
#include "uiplatform/views.h"
#include "uiplatform/vwin.h"

namespace tbl {

namespace {

// Zero until register_class succeeds, after which later calls return this atom at once. A failed
// registration leaves it zero, so the next table created tries again.
ATOM g_atom = 0;

// Asked both when a message arrives and again after an event has run, because the code behind
// table_event may destroy the table. Both 0 and DB_HANDLE_ERROR are ruled out before the handle
// reaches db_key_is_valid.
bool alive(DBHandle c) { return c != 0 && c != DB_HANDLE_ERROR && db_key_is_valid(c) != 0; }

HWND hwnd(void* p) { return static_cast<HWND>(p); }
ui_view_t* view(void* p) { return static_cast<ui_view_t*>(p); }

// The outer window and the panes are real windows, the header strips
// maybe virtual ones: each call goes where its window lives.
bool real(HWND w) { return w != nullptr && IsWindow(w) != FALSE; }
LONG_PTR w_get_long(HWND w, int i) { return real(w) ? GetWindowLongPtrW(w, i) : _uint_vwin_get_window_long(w, i); }
void w_set_long(HWND w, int i, LONG_PTR v) {
  if (real(w))
    SetWindowLongPtrW(w, i, v);
  else
    _uint_vwin_set_window_long(w, i, v);
}
// A null window is ignored, so callers may pass slots that were not filled. The erase flag is
// FALSE because the window procedures answer WM_ERASEBKGND with 1 and paint their whole area
// themselves.
void w_invalidate(HWND w) {
  if (real(w))
    InvalidateRect(w, nullptr, FALSE);
  else if (w != nullptr)
    _uint_vwin_invalidate_rect(w, nullptr, FALSE);
}
void w_validate(HWND w) {
  if (real(w))
    ValidateRect(w, nullptr);
  else
    _uint_vwin_validate_rect(w, nullptr);
}
// The insert-after window is passed as null, so flags must hold SWP_NOZORDER as both callers'
// flags do. Without it the null would mean the top of the z-order.
void w_set_pos(HWND w, int x, int y, int width, int height, UINT flags) {
  if (real(w))
    _uint_set_window_pos(w, nullptr, x, y, width, height, flags);
  else
    _uint_vwin_set_window_pos(w, nullptr, x, y, width, height, flags);
}
void w_show(HWND w, int show) {
  if (real(w))
    ShowWindow(w, show);
  else
    _uint_vwin_show_window(w, show);
}
void w_enable(HWND w, bool on) {
  if (real(w))
    EnableWindow(w, on ? TRUE : FALSE);
  else
    _uint_vwin_enable_window(w, on ? TRUE : FALSE);
}
bool w_visible(HWND w) { return (real(w) ? IsWindowVisible(w) : _uint_vwin_is_visible(w)) != FALSE; }
void w_destroy(HWND w) {
  if (real(w))
    DestroyWindow(w);
  else
    _uint_vwin_destroy_window(w);
}
// The window's place in its parent.
RECT w_place(HWND w) {
  RECT r{};
  if (!real(w)) {
    _uint_vwin_get_rect(w, &r);
    return r;
  }
  // GetWindowRect answers in screen coordinates, so both corners are moved into the parent's
  // client area. A window at 110,220 to 310,320 in a parent whose client area starts at 100,200
  // gives 10,20 to 210,120. For a virtual window the layer's own rectangle is returned as it is.
  GetWindowRect(w, &r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  if (HWND parent = GetParent(w); parent != nullptr) {
    ScreenToClient(parent, &a);
    ScreenToClient(parent, &b);
  }
  return RECT{a.x, a.y, b.x, b.y};
}
HDC w_get_dc(HWND w) { return real(w) ? GetDC(w) : _uint_vwin_get_dc(w); }
void w_release_dc(HWND w, HDC dc) {
  if (real(w))
    ReleaseDC(w, dc);
  else
    _uint_vwin_release_dc(w, dc);
}
// Has the window draw itself into dc by the same WM_PRINTCLIENT path a repaint takes.
// PRF_CHECKVISIBLE is left out, so print_client does not skip a hidden window here.
LRESULT w_print(HWND w, HDC dc) {
  return real(w) ? SendMessageW(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT)
                 : _uint_vwin_call_proc(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
}
// BeginPaint marks the update region valid, without which Windows would keep sending WM_PAINT. The
// drawing is left to the window's own WM_PRINTCLIENT case, so a repaint and a print share one
// path.
LRESULT paint_real(HWND w) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(w, &ps);
  SendMessageW(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  EndPaint(w, &ps);
  return 0;
}
HWND w_capture() { return _uint_vwin_get_capture(); }
bool w_has_capture(HWND w) { return real(w) ? GetCapture() == w : _uint_vwin_get_capture() == w; }
void w_set_capture(HWND w) {
  if (real(w))
    _uint_set_capture(w);
  else
    _uint_vwin_set_capture(w);
}
// The window just selects the layer; nothing here checks that it holds the capture. The pane
// procedure therefore asks w_has_capture first.
void w_release_capture(HWND w) {
  if (real(w))
    _uint_release_capture();
  else
    _uint_vwin_release_capture();
}
HWND w_parent(HWND w) { return real(w) ? GetParent(w) : _uint_vwin_get_parent(w); }

// Reads the handle that windows_create stores with its tag lambda. Messages sent while
// CreateWindowExW still runs find 0 here, so alive fails and they go to the default handling.
DBHandle owner(HWND w) { return static_cast<DBHandle>(w_get_long(w, GWLP_USERDATA)); }

// The cursor over the cells: the link cursor while a link is highlighted.
const char* pane_cursor(DBHandle c) {
  return get(c, UI_highlight_Attr) != 0 ? "UI link cursor image" : _ui_krn_get_cursor(c);
}

int id_of(HWND w) { return static_cast<int>(w_get_long(w, GWLP_ID)); }

// The table's column or row header event of a kind.
int column_event(int kind) { return kEvColumnHeaders + kind; }
int row_event(int kind) { return kEvRowHeaders + kind; }

// The toolkit's key decoder takes a whole MSG, so one is rebuilt from the parts a window procedure
// receives.
int key_of(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  MSG m{};
  _uint_vwin_init_msg(&m, w, message, wparam, lparam);
  return static_cast<int>(_ui_key_from_msg(&m));
}

int held_keys();
// Shift and Ctrl are taken from the message or from the keyboard, whichever reports them. Alt can
// come from held_keys alone, because the MK_ flags of a mouse message have no bit for it.
int mouse_keys(WPARAM wparam) {
  return ((wparam & MK_SHIFT) != 0 ? kShift : 0) | ((wparam & MK_CONTROL) != 0 ? kCtrl : 0) | held_keys();
}

// The high bit, 0x8000, says that the key is down. The low bit reports the toggle state and has to
// be masked off, or a key pressed an odd number of times would look held.
int held_keys() {
  return ((GetKeyState(VK_SHIFT) & 0x8000) != 0 ? kShift : 0) |
         ((GetKeyState(VK_CONTROL) & 0x8000) != 0 ? kCtrl : 0) |
         ((GetKeyState(VK_MENU) & 0x8000) != 0 ? kAlt : 0);
}

// Called after events and drawing, when the table may already be gone, hence the test before the
// kernel is told.
void notify(DBHandle c) {
  if (alive(c)) _ui_krn_child_notify(c, nullptr);
}

// The outer window is created with WS_CHILD and so needs a parent from the start. The third entry
// of the nursery's parts serves when there is one; with no nursery, no parts or a null entry, the
// application window does.
HWND nursery_window(DBHandle c) {
  DBHandle nursery = DB_HANDLE_ERROR;
  if (_ui_krn_get_nursery(_ui_krn_get_parent(c), c, &nursery) == 0 && nursery != DB_HANDLE_ERROR &&
      nursery != 0) {
    const auto* p = static_cast<HWND const*>(_ui_attr_retrieve_ptr(nursery, UI_class_parts_Attr));
    if (p != nullptr && p[2] != nullptr) return p[2];
  }
  return _uint_get_app_window();
}

// Every window of a table, the outer one first.
int all_windows(const Parts* p, void** out) {
  int n = 0;
  out[n++] = p->outer;
  for (void* w : p->panes->pane) out[n++] = w;
  for (void* w : p->panes->column_headers) out[n++] = w;
  for (void* w : p->panes->row_headers) out[n++] = w;
  return n;
}

// ---- Painting -----------------------------------------------------------------------------------

int paint_frame(DBHandle c, ui_gc_t* target, void* window) {
  ui_gc_t gc{};
  if (_ui_gr_open_buffered_gc(hwnd(window), target, &gc) != 0) return -1;
  ui_rect_t b{};
  _ui_gr_get_bounds(&gc, &b);
  const int result = table_draw_frame(c, Rect{b.x, b.y, b.width, b.height}, nullptr, nullptr, &gc, true);
  _ui_gr_close_gc(&gc);
  notify(c);
  return result;
}

// A pane's cells through an offscreen picture of the pane's size.
int paint_cells(DBHandle c, ui_gc_t* target, void* window, int id, bool focus) {
  ui_gc_t gc{};
  // Drawing goes straight into the caller's context unless the buffer opens, so a lack of memory
  // for the picture costs smoothness and not the cells. The buffer is closed below just when it
  // was opened.
  ui_gc_t* into = target;
  const bool buffered = _ui_gr_open_buffered_gc(hwnd(window), target, &gc) == 0;
  if (buffered) into = &gc;
  ui_rect_t b{};
  _ui_gr_get_bounds(into, &b);
  Rect focus_rect;
  const int result = table_draw_cells(c, Rect{b.x, b.y, b.width, b.height}, into, id, focus, &focus_rect);
  if (buffered) _ui_gr_close_gc(&gc);
  // The caret (and an input method's window) follow the focus cell, so
  // that assistive tools find it.
  if (result == 0 && focus && window != nullptr) {
    const Parts* p = table_parts(c);
    // The caret belongs to the outer window, so the focus cell, measured within its pane, is
    // shifted by the pane's place there. With a pane at 40,20 and a cell at 10,30 sized 60 by 18,
    // the cell becomes 50,50 to 110,68 and the caret goes to its middle, 80,59.
    const RECT at = w_place(hwnd(window));
    const RECT cell{at.left + focus_rect.x, at.top + focus_rect.y, at.left + focus_rect.x + focus_rect.w,
                    at.top + focus_rect.y + focus_rect.h};
    const int x = (cell.left + cell.right) / 2, y = (cell.top + cell.bottom) / 2;
    SetCaretPos(x, y);
    if (p != nullptr) _uint_ime_set_position(hwnd(p->outer), x, y, &cell);
  }
  notify(c);
  return result;
}

// Works like paint_cells, with the same fallback when no buffer opens, but has no focus and leaves
// the caret alone. The id tells the scrolling strip, 0, from the locked one.
int paint_headers(DBHandle c, ui_gc_t* target, void* window, bool columns, int id) {
  ui_gc_t gc{};
  ui_gc_t* into = target;
  const bool buffered = _ui_gr_open_buffered_gc(hwnd(window), target, &gc) == 0;
  if (buffered) into = &gc;
  ui_rect_t b{};
  _ui_gr_get_bounds(into, &b);
  const Rect strip{b.x, b.y, b.width, b.height};
  notify(c);
  const int result = columns ? table_draw_column_headers(c, strip, into, id)
                             : table_draw_row_headers(c, strip, into, id);
  if (buffered) _ui_gr_close_gc(&gc);
  return result;
}

// ---- Windows ------------------------------------------------------------------------------------

LRESULT print_client(HWND w, WPARAM wparam, LPARAM lparam, int kind);

// Used when an event returns nonzero, which asks for the frame to be drawn again. The parts are
// looked up afresh, since the event ran in between.
void repaint_outer(DBHandle c) {
  if (Parts* p = table_parts(c); p != nullptr) w_invalidate(hwnd(p->outer));
  notify(c);
}

// Handles keyboard, focus and crossing for the whole table, while the panes and strips take the
// mouse. The virtual-window layer sees a message first, because strips living inside this window
// have no window of their own to receive it; when it answers, its result is returned untouched.
LRESULT outer_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT filtered = 0;
  if (_uint_vwin_parent_proc(w, message, wparam, lparam, &filtered) != 0) return filtered;
  const DBHandle c = owner(w);
  if (!alive(c)) return DefWindowProcW(w, message, wparam, lparam);
  switch (message) {
    case WM_SETFOCUS:
      // The input method is attached only if the table has a key action. This is decided anew at
      // each focus gain, so an action set while the table has the focus counts from the next one.
      _uint_vwin_ime_associate(w, _ui_krn_action_is_set(c, UI_Key_Action) != 0 ? TRUE : FALSE);
      // A new caret starts hidden and is not shown here, so nothing blinks. It has to exist for
      // the SetCaretPos call in paint_cells to have something to move.
      CreateCaret(w, nullptr, 0, 0);
      if (table_event(c, 0, kEvFocusIn, 0, 0, nullptr) != 0) repaint_outer(c);
      return 0;
    case WM_KILLFOCUS: {
      DestroyCaret();
      // A drag cannot outlive the focus. If the outer window or a direct child of it holds the
      // mouse, the table is told the grab is lost before it hears of the focus loss. The first
      // event may destroy the table, so the handle is tested again before the second.
      const HWND capture = GetCapture();
      if (capture != nullptr && (capture == w || GetParent(capture) == w))
        table_event(c, 0, kEvGrabLost, 0, 0, nullptr);
      if (alive(c) && table_event(c, 0, kEvFocusOut, 0, 0, nullptr) != 0) repaint_outer(c);
      return 0;
    }
    case WM_PAINT: return paint_real(w);
    case WM_PRINTCLIENT: return print_client(w, wparam, lparam, 0);
    case WM_SETCURSOR:
      // The frame shows the cursor of the table's parent, not the table's own, which is kept for
      // the cells. Returning 1 stops further cursor handling from replacing it.
      SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(_ui_krn_get_cursor(_ui_krn_get_parent(c)))));
      return 1;
    case WM_ERASEBKGND: return 1;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      const int key = key_of(w, message, wparam, lparam);
      // Zero means the table made no use of the key, which is then offered to the toolkit's
      // translation, provided the table still exists. Apart from an unused Tab, the message goes
      // on to DefWindowProcW in either case.
      if (table_event(c, 0, kEvKey, 0, key, nullptr) == 0 && alive(c)) {
        // Tab the table leaves is the focus's business, not the window's.
        if (ui_key_id(static_cast<ui_keycode_t>(key)) == UI_KEY_ID_TAB) return 0;
        MSG m{};
        _uint_vwin_init_msg(&m, w, message, wparam, lparam);
        _ui_key_translate(c, &m);
      }
      break;
    }
    case WM_CHAR:
      if (wparam == '\t') return 0;
      break;
    case WM_SYSCHAR: {
      const int key = key_of(w, message, wparam, lparam);
      const int modifiers = key & (kShift | kCtrl | kAlt);
      // Swallowing an Alt character here keeps DefWindowProcW from searching for a menu mnemonic
      // and beeping when it finds none. The limits are strict, so a code of 0x20, the space,
      // passes on, and Alt+Space can still open the system menu. Alt together with Shift or Ctrl
      // also passes on.
      if (modifiers == kAlt && (ui_key_id(static_cast<ui_keycode_t>(key)) > 0x20 || (key & 0xFFFF) > 0x20))
        return 0;
      break;
    }
    case UINT_POINTER_ENTER:
    case UINT_POINTER_LEAVE: {
      // Detail 4 is dropped before the table hears of it. Otherwise the event's number is 1 when
      // the 2 bit is clear and 0 when it is set: detail 1 gives 1, details 2 and 3 give 0.
      const int detail = HIWORD(wparam);
      if (detail == 4) return 0;
      const int crossing = (detail & 2) == 0 ? 1 : 0;
      if (table_event(c, 0, message == UINT_POINTER_ENTER ? kEvEnter : kEvLeave, 0, crossing,
                      nullptr) != 0)
        repaint_outer(c);
      return 0;
    }
    default: break;
  }
  return DefWindowProcW(w, message, wparam, lparam);
}

// Panes are created with the class's outer_proc and switched to this procedure by windows_create
// once they are tagged. Keys are not handled here, because a press gives the focus to the table
// and not to the pane.
LRESULT pane_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT filtered = 0;
  if (_uint_vwin_parent_proc(w, message, wparam, lparam, &filtered) != 0) return filtered;
  const DBHandle c = owner(w);
  if (!alive(c)) return DefWindowProcW(w, message, wparam, lparam);
  const int id = id_of(w);
  // The halves are read as signed, since a captured mouse can be left of or above the pane. A low
  // word of 0xFFFB would otherwise read as 65531 instead of -5. The values mean a position just
  // for the mouse messages.
  const int point[2] = {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  switch (message) {
    case WM_PAINT: return paint_real(w);
    case WM_PRINTCLIENT: return print_client(w, wparam, lparam, 1);
    case WM_SETCURSOR: SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(pane_cursor(c)))); return 1;
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEMOVE: table_event(c, id, kEvMotion, 0, 0, point); return 0;
    case WM_LBUTTONDOWN:
      // The table gets a chance to act before the focus moves, and that code may destroy it, so
      // the handle is tested before it is used again. The capture is taken before the press event,
      // so that the drag and the button's release reach this pane even from outside it.
      table_event(c, id, kEvBeforePress, 0, 0, nullptr);
      if (!alive(c)) return 0;
      _ui_krn_set_focus(c);
      w_set_capture(w);
      table_event(c, id, kEvPress, static_cast<unsigned>(GetMessageTime()), mouse_keys(wparam), point);
      return 0;
    case WM_LBUTTONUP:
      // A release counts only if this pane still holds the mouse, so a press made elsewhere, or a
      // drag already cut off, does not end as a click here. The capture is given up before the
      // event, leaving its handler free to take it anew.
      if (!w_has_capture(w)) return 0;
      w_release_capture(w);
      table_event(c, id, kEvRelease, 0, mouse_keys(wparam), point);
      return 0;
    // The right button takes no capture and sends one press event with no matching release.
    case WM_RBUTTONDOWN:
      table_event(c, id, kEvBeforePress, 0, 0, nullptr);
      if (!alive(c)) return 0;
      _ui_krn_set_focus(c);
      table_event(c, id, kEvRightPress, 0, mouse_keys(wparam), point);
      return 0;
    case WM_CANCELMODE:
      if (w_has_capture(w)) table_event(c, id, kEvGrabLost, 0, 0, nullptr);
      return 0;
    case WM_CAPTURECHANGED:
      // The parameter names the window gaining the mouse. It is zero after a plain release, so the
      // pane's own release on button up is not reported as a lost grab.
      if (lparam != 0) {
        table_event(c, id, kEvGrabLost, 0, 0, nullptr);
        return 0;
      }
      break;
    default: break;
  }
  return DefWindowProcW(w, message, wparam, lparam);
}

// The four numbers of a header point: in the window, then on the screen.
void header_point(HWND w, LPARAM lparam, int* point) {
  point[0] = static_cast<short>(LOWORD(lparam));
  point[1] = static_cast<short>(HIWORD(lparam));
  POINT s{point[0], point[1]};
  _uint_vwin_client_to_screen(w, &s);
  point[2] = s.x;
  point[3] = s.y;
}

// Serves both kinds of strip: the flag picks the event group, the axis that matters and the
// cursor. Drags use the virtual layer's capture, so calls here go to that layer directly instead
// of through the w_ helpers.
LRESULT header_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam, bool columns) {
  const DBHandle c = owner(w);
  if (!alive(c)) return _uint_vwin_default_proc(w, message, wparam, lparam);
  const int id = id_of(w);
  const auto ev = [columns](int kind) { return columns ? column_event(kind) : row_event(kind); };
  int point[4] = {};
  switch (message) {
    case WM_PAINT: return _uint_vwin_paint_by_print(w);
    case WM_PRINTCLIENT: return print_client(w, wparam, lparam, columns ? 2 : 3);
    case WM_SETCURSOR: {
      POINT p{};
      GetCursorPos(&p);
      _uint_vwin_screen_to_client(w, &p);
      // WM_SETCURSOR carries no position, so the pointer is asked for and converted. The
      // coordinate across the strip becomes -1: a pointer at 57,8 over column headers is sent as
      // 57,-1 with 57 as the number. A nonzero answer means it is on a border that can be dragged.
      const int at[2] = {columns ? p.x : -1, columns ? -1 : p.y};
      const int on_border = table_event(c, id, ev(kHdrHover), 0, columns ? p.x : p.y, at);
      const char* cursor = on_border != 0 ? (columns ? "UI vert header cursor image" : "UI horz header cursor image")
                                          : _ui_krn_get_cursor(_ui_krn_get_parent(c));
      SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(cursor)));
      return 1;
    }
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEMOVE:
      header_point(w, lparam, point);
      // The number passed with the event differs by case: a drag sends the modifier keys, a hover
      // sends the position along the strip, x for columns and y for rows.
      if (_uint_vwin_get_capture() == w) {
        table_event(c, id, ev(kHdrDrag), 0, mouse_keys(wparam), point);
      } else {
        const int at = columns ? point[0] : point[1];
        table_event(c, id, ev(kHdrHover), 0, at, point);
      }
      return 0;
    case WM_LBUTTONDOWN:
      header_point(w, lparam, point);
      // The mouse is captured only if the table accepts the press and outlives it. After a refused
      // press, moves remain hovers and the button's release is ignored below.
      if (table_event(c, id, ev(kHdrPress), static_cast<unsigned>(GetMessageTime()), mouse_keys(wparam),
                      point) != 0 &&
          alive(c))
        _uint_vwin_set_capture(w);
      return 0;
    case WM_LBUTTONUP:
      if (_uint_vwin_get_capture() != w) return 0;
      header_point(w, lparam, point);
      // Unlike a pane, the strip still holds the capture while the release event runs. The handler
      // may have changed that, for instance through a new layout that hands the capture to the
      // locked strip, so it is given up only if this strip still has it.
      table_event(c, id, ev(kHdrRelease), 0, mouse_keys(wparam), point);
      if (_uint_vwin_get_capture() == w) _uint_vwin_release_capture();
      return 0;
    case WM_RBUTTONDOWN: {
      header_point(w, lparam, point);
      // Right presses share the panes' event code. The coordinate across the strip is replaced by
      // -32768, the lowest value of a signed 16-bit number, so a press at 120,6 over column
      // headers arrives as 120,-32768. The focus is not moved and no kEvBeforePress is sent.
      const int at[2] = {columns ? point[0] : -32768, columns ? -32768 : point[1]};
      table_event(c, id, kEvRightPress, 0, mouse_keys(wparam), at);
      return 0;
    }
    case WM_CANCELMODE:
      if (_uint_vwin_get_capture() == w) table_event(c, id, ev(kHdrCancel), 0, 0, nullptr);
      return 0;
    case UINT_VWIN_LEAVE: {
      // A hover at -1 lies outside the strip and so ends the hover at the last position. The
      // break, in place of a return, lets the default handling see the message too.
      const int at[2] = {-1, -1};
      table_event(c, id, ev(kHdrHover), 0, -1, at);
      break;
    }
    default: break;
  }
  return _uint_vwin_default_proc(w, message, wparam, lparam);
}

// A window procedure has no room for an extra argument, so the strip's direction is bound by
// having two procedures.
LRESULT column_header_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  return header_proc(w, message, wparam, lparam, true);
}
LRESULT row_header_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  return header_proc(w, message, wparam, lparam, false);
}

// kind: 0 the frame, 1 a pane, 2 column headers, 3 row headers.
LRESULT print_client(HWND w, WPARAM wparam, LPARAM lparam, int kind) {
  const DBHandle c = owner(w);
  // Visibility matters only when the sender asks for it with PRF_CHECKVISIBLE; the table's own
  // repaints do not, and are drawn regardless.
  if ((lparam & PRF_CHECKVISIBLE) != 0 && !w_visible(w)) return 0;
  ui_gc_t target{};
  if (_ui_gr_open_dc_gc(w, reinterpret_cast<HDC>(wparam), &target) != 0) return 0;
  switch (kind) {
    case 0: paint_frame(c, &target, w); break;
    case 1: {
      const Parts* p = table_parts(c);
      // The focus is worked out just for panes. Passing it on with a window also makes paint_cells
      // move the caret, so printing a pane of the focused table updates the caret's place as well.
      const bool focus = p != nullptr && table_has_focus(c);
      paint_cells(c, &target, w, id_of(w), focus);
      break;
    }
    default: paint_headers(c, &target, w, kind == 2, id_of(w)); break;
  }
  _ui_gr_close_gc(&target);
  return 0;
}

// One class serves the outer window, the panes and the strips; what sets them apart is the
// procedure installed after creation.
ATOM register_class() {
  if (g_atom != 0) return g_atom;
  WNDCLASSW wc{};
  wc.style = CS_PARENTDC;
  wc.lpfnWndProc = outer_proc;
  wc.hInstance = _uint_get_instance();
  // Windows reads a small number here as a system colour index plus one, since zero would mean no
  // brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1));
  wc.lpszClassName = u"Table";
  g_atom = _uint_register_class(&wc);
  if (g_atom == 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to register Table class", "_uint_table_register");
    return 0;
  }
  // Panes and strips swap the class's procedure for their own, so all four procedures are recorded
  // under the atom and not just the one in the class.
  for (WNDPROC proc : {outer_proc, pane_proc, column_header_proc, row_header_proc})
    _uint_register_wnd_proc(proc, g_atom);
  return g_atom;
}

// Builds all nine windows at zero size; windows_set_geometry gives them their places. Returns 0,
// or -1 after reporting which window could not be made.
int windows_create(DBHandle c) {
  static const char* const fn = "_uint_table_create";
  const ATOM atom = register_class();
  const bool sensitive = get(c, UI_sensitive_Attr) != 0;
  const DWORD off = sensitive ? 0 : WS_DISABLED;
  // The inner windows are created visible and the outer one is not, so nothing shows until
  // windows_modify or windows_set_geometry shows the outer window.
  const DWORD inner = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | off;
  // The block is owned by the table through its class parts attribute and is given back with
  // freemem in windows_destroy. It arrives raw and is cleared by the assignment below.
  auto* p = static_cast<Parts*>(getmem(sizeof(Parts)));
  *p = Parts{};
  // This self-reference is what table_parts checks before it accepts a block. It is set before
  // anything can fail, so that even a half-built table is recognised.
  p->panes = &p->store;
  const auto fail = [&](const char* what) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create %s: %s", fn, what, _ui_msg_component_path(c));
    // The parts are stored on failure too, which keeps the windows made so far within reach of
    // windows_destroy; it skips the slots that are still null.
    _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(p));
    return -1;
  };
  const auto tag = [c](HWND w, int id) {
    w_set_long(w, GWLP_USERDATA, static_cast<LONG_PTR>(c));
    w_set_long(w, GWLP_ID, id);
  };
  // The outer window and the panes are real windows; the header strips
  // are real or virtual as the virtual-window layer decides.
  HWND outer = atom != 0 ? CreateWindowExW(0, MAKEINTATOM(atom), nullptr,
                                           WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | off, 0, 0, 0, 0,
                                           nursery_window(c), nullptr, _uint_get_instance(), nullptr)
                         : nullptr;
  // A class that could not be registered ends here as well, because an atom of 0 leaves outer null
  // without a call to create it.
  if (outer == nullptr) return fail("outer window");
  tag(outer, 0);
  p->outer = p->active = outer;
  struct Inner {
    int id;
    const char* what;
  };
  // A pane's id is a combination of the two locking flags and also its index in the pane array, so
  // the combinations must stay within 0 to 3. The kPaneAreas tables in the geometry functions are
  // listed in that same index order.
  static const Inner kPanes[] = {{0, "active window"},
                                 {kLockedColumnsFlag, "locked columns active window"},
                                 {kLockedRowsFlag, "locked rows active window"},
                                 {kLockedRowsFlag | kLockedColumnsFlag, "locked active window"}};
  for (const Inner& k : kPanes) {
    HWND w = CreateWindowExW(0, MAKEINTATOM(atom), nullptr, inner, 0, 0, 0, 0, outer, nullptr,
                             _uint_get_instance(), nullptr);
    if (w == nullptr) return fail(k.what);
    tag(w, k.id);
    _uint_set_window_proc(w, pane_proc);
    p->panes->pane[k.id] = w;
  }
  p->main = p->panes->pane[0];
  struct Header {
    bool columns;
    int id;
    const char* what;
  };
  static const Header kHeaders[] = {{true, 0, "column headers"},
                                    {true, kLockedColumnsFlag, "locked column headers"},
                                    {false, 0, "row headers"},
                                    {false, kLockedRowsFlag, "locked row headers"}};
  for (const Header& k : kHeaders) {
    HWND w = _uint_vwin_create_window(MAKEINTATOM(atom), nullptr, inner, 0, 0, 0, 0, outer, nullptr,
                                      _uint_get_instance(), nullptr);
    if (w == nullptr) return fail(k.what);
    tag(w, k.id);
    // The procedure is installed after the tag, so header_proc finds its owner from its first
    // message on. Slot 0 of each pair holds the scrolling strip and slot 1 the locked one,
    // whatever the flag's value.
    _uint_vwin_set_window_long(
        w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(k.columns ? column_header_proc : row_header_proc));
    (k.columns ? p->panes->column_headers : p->panes->row_headers)[k.id != 0 ? 1 : 0] = w;
  }
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(p));
  return 0;
}

// Brings the windows in line with one changed attribute. Attributes not listed change nothing on
// screen and return before the notification, as do the cursor cases.
int windows_modify(DBHandle c, int attribute) {
  Parts* p = table_parts(c);
  if (p == nullptr || p->outer == nullptr) return 0;
  switch (attribute) {
    case UI_visible_Attr:
      w_show(hwnd(p->outer), get(c, UI_visible_Attr) != 0 ? SW_SHOW : SW_HIDE);
      break;
    case UI_sensitive_Attr: {
      // Each window was created with its own WS_DISABLED style, so enabling the outer one alone
      // would leave the inner ones disabled.
      void* all[9] = {};
      const int n = all_windows(p, all);
      for (int i = 0; i < n; ++i)
        if (all[i] != nullptr) w_enable(hwnd(all[i]), get(c, UI_sensitive_Attr) != 0);
      w_invalidate(hwnd(p->outer));
      break;
    }
    case UI_foreground_color_Attr:
    case UI_background_color_Attr:
    case UI_link_color_Attr:
    case UI_alternate_color_Attr:
      for (void* w : p->panes->pane)
        if (w != nullptr) w_invalidate(hwnd(w));
      break;
    case UI_cursor_Attr:
    case UI_highlight_Attr: {
      // At once while the pointer is over a pane or the table holds it.
      const HWND hover = _uint_get_hover_window(), capture = GetCapture();
      // SetCursor changes the pointer at once wherever it is, so it is called only when the
      // pointer is this table's to set. Otherwise the next WM_SETCURSOR over a pane picks up the
      // new cursor.
      bool ours = capture != nullptr && owner(capture) == c;
      for (void* w : p->panes->pane) ours = ours || (w != nullptr && hwnd(w) == hover);
      if (ours) SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(pane_cursor(c))));
      return 0;
    }
    default: return 0;
  }
  notify(c);
  return 0;
}

// Harmless to call twice: the attribute is cleared at the end, so table_parts then answers null
// and the function returns at once.
int windows_destroy(DBHandle c) {
  Parts* p = table_parts(c);
  if (p == nullptr) return 0;
  void* all[9] = {};
  const int n = all_windows(p, all);
  // The inner windows go before the one that holds them.
  for (int i = n - 1; i >= 0; --i)
    if (all[i] != nullptr) w_destroy(hwnd(all[i]));
  freemem(p);
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

bool empty(const Rect& r) { return r.w <= 0 || r.h <= 0; }

// An empty area hides its window and any other shows it, so the layout controls visibility just by
// its sizes. A width of -5 is clamped to 0 for the call and counts as empty.
void place(HWND w, const Rect& r) {
  const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (empty(r) ? SWP_HIDEWINDOW : SWP_SHOWWINDOW);
  w_set_pos(w, r.x, r.y, std::max(r.w, 0), std::max(r.h, 0), flags);
  w_invalidate(w);
}

// A null outer keeps the frame where it is, null areas leaves the inner windows alone, and a null
// entry within areas leaves that one window untouched. An empty rectangle is different: it hides
// the window.
int windows_set_geometry(DBHandle c, const Rect* outer, const Rect* const* areas) {
  Parts* p = table_parts(c);
  if (p == nullptr || p->outer == nullptr) return 0;
  const bool visible = get(c, UI_visible_Attr) != 0;
  if (outer != nullptr) {
    if (visible) w_invalidate(hwnd(p->outer));
    // The layout cannot bring up a table whose visible attribute is off; it is moved and stays
    // hidden.
    const bool show = visible && !empty(*outer);
    w_set_pos(hwnd(p->outer), outer->x, outer->y, std::max(outer->w, 0), std::max(outer->h, 0),
              SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  }
  const Rect* main = areas != nullptr ? areas[kMainPane] : nullptr;
  static const Area kPaneAreas[] = {kMainPane, kLockedRowsPane, kLockedColumnsPane, kCornerPane};
  // The main pane stands for the whole layout: if its rectangle is unchanged, the windows are
  // repainted and none is moved. A pane now at 40,20 to 440,220 matches an area at 40,20 sized 400
  // by 200. An empty main area does not take this path.
  const RECT now = w_place(hwnd(p->main));
  if (main != nullptr && !empty(*main) && now.right - now.left == main->w && now.bottom - now.top == main->h) {
    if (now.left == main->x && now.top == main->y) {
      // Same place and size: only new pictures.
      for (int id = 0; id < 4; ++id)
        if (areas[kPaneAreas[id]] != nullptr) w_invalidate(hwnd(p->panes->pane[id]));
      for (Area a : {kColumnHeaderStrip, kLockedColumnHeaders, kRowHeaderStrip, kLockedRowHeaders})
        if (areas[a] != nullptr) {
          HWND w = hwnd(a == kColumnHeaderStrip   ? p->panes->column_headers[0]
                        : a == kLockedColumnHeaders ? p->panes->column_headers[1]
                        : a == kRowHeaderStrip      ? p->panes->row_headers[0]
                                                    : p->panes->row_headers[1]);
          w_invalidate(w);
        }
      if (visible) notify(c);
      return 0;
    }
  }
  if (areas != nullptr) {
    for (int id = 0; id < 4; ++id)
      if (areas[kPaneAreas[id]] != nullptr) place(hwnd(p->panes->pane[id]), *areas[kPaneAreas[id]]);
    struct Strip {
      Area area;
      void* window;
      void* locked;
    };
    // Pairs each scrolling strip with the locked one that can take over its drag; a locked strip
    // has no partner. In the loop the capture moves before place is called, because place hides an
    // empty strip, and the partner is judged by its visibility at that moment.
    const Strip strips[] = {{kColumnHeaderStrip, p->panes->column_headers[0], p->panes->column_headers[1]},
                            {kLockedColumnHeaders, p->panes->column_headers[1], nullptr},
                            {kRowHeaderStrip, p->panes->row_headers[0], p->panes->row_headers[1]},
                            {kLockedRowHeaders, p->panes->row_headers[1], nullptr}};
    for (const Strip& s : strips) {
      const Rect* r = areas[s.area];
      if (r == nullptr) continue;
      // A border dragged in a strip that goes carries on in the locked one.
      if (empty(*r) && s.locked != nullptr && w_capture() == hwnd(s.window) && w_visible(hwnd(s.locked)))
        w_set_capture(hwnd(s.locked));
      place(hwnd(s.window), *r);
    }
  }
  if (visible) notify(c);
  return 0;
}

int windows_focus(DBHandle c) { return _uint_focus_main_window(c); }

// Answers 0 when the event is aimed at one of the panes and 1 for anything else, including a
// missing event or a table without windows. The virtual layer is asked for the target first, and
// the message's own window is the fallback.
int windows_allow_event(DBHandle c, const void* event) {
  const Parts* p = table_parts(c);
  const auto* m = static_cast<const MSG*>(event);
  if (p == nullptr || m == nullptr) return 1;
  HWND target = _uint_vwin_translate_mouse_msg(m);
  if (target == nullptr) target = m->hwnd;
  for (void* w : p->panes->pane)
    if (hwnd(w) == target) return 0;
  return 1;
}

int windows_redraw(DBHandle c, int flags) {
  Parts* p = table_parts(c);
  if (p == nullptr) return 0;
  // Version 6.2 is Windows 8. Before it, repaints are drawn directly on the window's device
  // context and the window is then validated, so that no WM_PAINT repeats the work. If no context
  // is available, the window is invalidated like on later systems.
  const bool at_once = _uint_get_os_version() < 6.2;
  const auto repaint = [at_once](void* w) {
    if (w == nullptr) return;
    if (at_once) {
      if (HDC dc = w_get_dc(hwnd(w)); dc != nullptr) {
        w_print(hwnd(w), dc);
        w_release_dc(hwnd(w), dc);
        w_validate(hwnd(w));
        return;
      }
    }
    w_invalidate(hwnd(w));
  };
  if ((flags & kUpdateColumnHeaders) != 0)
    for (void* w : p->panes->column_headers) repaint(w);
  if ((flags & kUpdateRowHeaders) != 0)
    for (void* w : p->panes->row_headers) repaint(w);
  // kUpdateCells alone decides whether cells are drawn at once. With just kUpdateCellsLater the
  // panes are invalidated on older systems too, and wait for their WM_PAINT.
  if ((flags & kUpdateCells) != 0 && at_once) {
    for (int id : {0, 2, 1, 3}) repaint(p->panes->pane[id]);
  } else if ((flags & (kUpdateCells | kUpdateCellsLater)) != 0) {
    for (void* w : p->panes->pane) w_invalidate(hwnd(w));
  }
  notify(c);
  return 0;
}

// Moves a child's main window into the pane its cell belongs to. The mask keeps the index within
// the four panes and drops other bits: region 6 gives pane 2. A child already in that pane is left
// alone, and a failed query is returned as the result.
int windows_place_child(DBHandle c, DBHandle child, int region) {
  Parts* p = table_parts(c);
  if (p == nullptr) return 0;
  HINSTANCE instance = nullptr;
  HWND main = nullptr, active = nullptr;
  const int result = _ui_krn_class_do_operation(child, UI_get_comp_dep_info_Op, &instance, &main, &active);
  if (result != 0 || main == nullptr) return result;
  HWND pane = hwnd(p->panes->pane[region & 3]);
  if (w_parent(main) == pane) return 0;
  if (real(main) && GetParent(main) == pane) return 0;
  if (real(main))
    SetParent(main, pane);
  else
    _uint_vwin_set_parent(main, pane);
  return 0;
}

// ---- Views --------------------------------------------------------------------------------------

// A pane or header view: its id, and for headers whether it holds column
// headers.
struct TableView {
  // Must stay the first member: the toolkit hands out a pointer to this part, and view_id and
  // view_columns cast it back to the whole structure.
  ui_view_t v;
  int id;
  int columns;
};

int view_id(ui_view_t* v) { return reinterpret_cast<TableView*>(v)->id; }
bool view_columns(ui_view_t* v) { return reinterpret_cast<TableView*>(v)->columns != 0; }

// Folds a dead or missing owner into DB_HANDLE_ERROR, so the callbacks below have a single value
// to test.
DBHandle view_owner(ui_view_t* v) {
  const DBHandle c = comp::owner_of(v);
  return alive(c) ? c : DB_HANDLE_ERROR;
}

void view_point(ui_view_t* v, const ui_winobj_event_t* e, int* point) {
  int x = 0, y = 0;
  // Finds where the view's corner lies in event coordinates and subtracts it. With the corner at
  // 40,100, an event at 57,108 gives the point 17,8 followed by the original 57,108. The windowed
  // twin, header_point, puts screen coordinates in the last two places.
  _ui_view_translate(nullptr, v, &x, &y);
  point[0] = e->x - x;
  point[1] = e->y - y;
  point[2] = e->x;
  point[3] = e->y;
}

// The modifiers are read from the keyboard as it is now, not from the event.
int event_keys(const ui_winobj_event_t* e) {
  (void)e;
  return held_keys();
}

void frame_paint(ui_view_t* v, ui_gc_t* gc) {
  // Views pass no window, here and in the other paint callbacks; in paint_cells that also skips
  // the caret and input method step.
  if (const DBHandle c = view_owner(v); c != DB_HANDLE_ERROR) paint_frame(c, gc, nullptr);
}

void frame_crossing(ui_view_t* v, ui_winobj_event_t* e, bool enter) {
  const DBHandle c = view_owner(v);
  // Moves between the frame and the views inside it are not crossings of the table, so they are
  // dropped. Otherwise the number sent is 1, or 0 when the virtual bit is set.
  if (c == DB_HANDLE_ERROR || e->detail == UI_VIEW_INFERIOR) return;
  const int crossing = (e->detail & UI_VIEW_VIRTUAL) == 0 ? 1 : 0;
  if (table_event(c, 0, enter ? kEvEnter : kEvLeave, 0, crossing, nullptr) != 0)
    _ui_view_invalidate(v, nullptr);
}
void frame_enter(ui_view_t* v, ui_winobj_event_t* e) { frame_crossing(v, e, true); }
void frame_leave(ui_view_t* v, ui_winobj_event_t* e) { frame_crossing(v, e, false); }

void frame_focus(ui_view_t* v, bool in) {
  const DBHandle c = view_owner(v);
  if (c == DB_HANDLE_ERROR) return;
  if (table_event(c, 0, in ? kEvFocusIn : kEvFocusOut, 0, 0, nullptr) != 0) _ui_view_invalidate(v, nullptr);
}
void frame_focus_in(ui_view_t* v, ui_winobj_event_t*) { frame_focus(v, true); }
void frame_focus_out(ui_view_t* v, ui_winobj_event_t*) { frame_focus(v, false); }

void frame_key(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = view_owner(v);
  if (c == DB_HANDLE_ERROR) return;
  const int key = static_cast<int>(e->key);
  // As in outer_proc, a key the table leaves is passed on if the table still exists, except Tab,
  // which is left to the focus handling.
  if (table_event(c, 0, kEvKey, 0, key, nullptr) == 0 && alive(c) &&
      ui_key_id(static_cast<ui_keycode_t>(key)) != UI_KEY_ID_TAB)
    _ui_key_predispatch(c, static_cast<ui_keycode_t>(key));
}

void pane_paint(ui_view_t* v, ui_gc_t* gc) {
  const DBHandle c = view_owner(v);
  if (c == DB_HANDLE_ERROR) return;
  const Parts* p = table_parts(c);
  // The focus sits on the outer view, not on a pane, so each pane asks about that one and leaves
  // it to the drawing code to decide whether the focus cell is its own.
  const bool focus = p != nullptr && _ui_view_get_focus() == view(p->outer);
  paint_cells(c, gc, nullptr, view_id(v), focus);
}

void view_cursor(DBHandle c);

void pane_motion(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = view_owner(v);
  // A disabled window gets no mouse input from Windows, but a view has no such filter, so the
  // pointer callbacks test the sensitive attribute themselves.
  if (c == DB_HANDLE_ERROR || get(c, UI_sensitive_Attr) == 0) return;
  int point[4] = {};
  view_point(v, e, point);
  table_event(c, view_id(v), kEvMotion, 0, 0, point);
  // The move may have changed which link is highlighted, and with it the cursor, so the cursor is
  // chosen again after the event.
  if (alive(c)) view_cursor(c);
}

void pane_press(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = view_owner(v);
  if (c == DB_HANDLE_ERROR || get(c, UI_sensitive_Attr) == 0) return;
  // Keeps the order of the windowed press: the early event, the test that the table survived it,
  // then the focus and the grab, and the press itself last.
  table_event(c, view_id(v), kEvBeforePress, 0, 0, nullptr);
  if (!alive(c)) return;
  _ui_krn_set_focus(c);
  _ui_view_set_grab(v, 1);
  int point[4] = {};
  view_point(v, e, point);
  table_event(c, view_id(v), kEvPress, static_cast<unsigned>(e->time), event_keys(e), point);
}

void pane_release(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = view_owner(v);
  // The sensitive attribute is deliberately not part of this test: a grab already held still ends
  // properly if the table was made insensitive during the drag.
  if (c == DB_HANDLE_ERROR || _ui_view_get_grab() != v) return;
  _ui_view_set_grab(v, 0);
  int point[4] = {};
  view_point(v, e, point);
  table_event(c, view_id(v), kEvRelease, 0, event_keys(e), point);
}

void pane_right_press(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = view_owner(v);
  // A right press during a left-button drag in the same pane is ignored, so the two do not mix.
  if (c == DB_HANDLE_ERROR || get(c, UI_sensitive_Attr) == 0 || _ui_view_get_grab() == v) return;
  table_event(c, view_id(v), kEvBeforePress, 0, 0, nullptr);
  if (!alive(c)) return;
  _ui_krn_set_focus(c);
  int point[4] = {};
  view_point(v, e, point);
  table_event(c, view_id(v), kEvRightPress, 0, event_keys(e), point);
}

void pane_cancel(ui_view_t* v, ui_winobj_event_t*) {
  if (const DBHandle c = view_owner(v); c != DB_HANDLE_ERROR) table_event(c, view_id(v), kEvGrabLost, 0, 0, nullptr);
}

int header_code(ui_view_t* v, int kind) { return view_columns(v) ? column_event(kind) : row_event(kind); }

void header_paint(ui_view_t* v, ui_gc_t* gc) {
  if (const DBHandle c = view_owner(v); c != DB_HANDLE_ERROR)
    paint_headers(c, gc, nullptr, view_columns(v), view_id(v));
}

void header_motion(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = view_owner(v);
  if (c == DB_HANDLE_ERROR || get(c, UI_sensitive_Attr) == 0) return;
  int point[4] = {};
  view_point(v, e, point);
  // This callback serves both plain moves and moves with the button down; the grab, not the
  // button, tells them apart. A press that the table refused therefore goes on as hovering.
  if (_ui_view_get_grab() == v) {
    table_event(c, view_id(v), header_code(v, kHdrDrag), 0, event_keys(e), point);
    return;
  }
  const bool columns = view_columns(v);
  const int on_border = table_event(c, view_id(v), header_code(v, kHdrHover), 0, columns ? point[0] : point[1], point);
  if (alive(c))
    _ui_view_set_cursor(v, on_border != 0 ? (columns ? "UI vert header cursor image" : "UI horz header cursor image")
                                          : nullptr);
}

void header_enter(ui_view_t* v, ui_winobj_event_t* e) {
  // Entering is treated as a first move, which sets the cursor before the pointer moves again.
  // During a grab it is skipped, since header_motion would report it as a drag.
  if (_ui_view_get_grab() != v) header_motion(v, e);
}

void header_leave(ui_view_t* v, ui_winobj_event_t*) {
  const DBHandle c = view_owner(v);
  if (c == DB_HANDLE_ERROR || get(c, UI_sensitive_Attr) == 0) return;
  const int at[4] = {-1, -1, -1, -1};
  table_event(c, view_id(v), header_code(v, kHdrHover), 0, -1, at);
}

void header_press(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = view_owner(v);
  if (c == DB_HANDLE_ERROR || get(c, UI_sensitive_Attr) == 0) return;
  int point[4] = {};
  view_point(v, e, point);
  // The grab follows only if the table accepted the press and still exists, because header_motion
  // and header_release take the grab as proof of a drag.
  if (table_event(c, view_id(v), header_code(v, kHdrPress), static_cast<unsigned>(e->time), event_keys(e),
                  point) != 0 &&
      alive(c))
    _ui_view_set_grab(v, 1);
}

void header_release(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = view_owner(v);
  if (c == DB_HANDLE_ERROR || _ui_view_get_grab() != v) return;
  int point[4] = {};
  view_point(v, e, point);
  table_event(c, view_id(v), header_code(v, kHdrRelease), 0, event_keys(e), point);
  // The grab is dropped after the event and only if this view still has it, since the handler may
  // have passed it to the locked strip through a new layout.
  if (_ui_view_get_grab() == v) _ui_view_set_grab(v, 0);
}

void header_right_press(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = view_owner(v);
  if (c == DB_HANDLE_ERROR || get(c, UI_sensitive_Attr) == 0 || _ui_view_get_grab() == v) return;
  int point[4] = {};
  view_point(v, e, point);
  const bool columns = view_columns(v);
  const int at[2] = {columns ? point[0] : -32768, columns ? -32768 : point[1]};
  table_event(c, view_id(v), kEvRightPress, 0, event_keys(e), at);
}

void header_cancel(ui_view_t* v, ui_winobj_event_t*) {
  if (const DBHandle c = view_owner(v); c != DB_HANDLE_ERROR)
    table_event(c, view_id(v), header_code(v, kHdrCancel), 0, 0, nullptr);
}

// Allocates room for the whole TableView, so the id and columns fields lie behind the toolkit's
// own part. Returns null when the view cannot be created.
ui_view_t* new_view(DBHandle c, const ui_view_methods* m, int id, int columns) {
  auto* v = reinterpret_cast<TableView*>(_ui_view_create(sizeof(TableView), m));
  if (v == nullptr) return nullptr;
  v->v.base.component = c;
  v->id = id;
  v->columns = columns;
  return &v->v;
}

void view_cursor(DBHandle c) {
  Parts* p = table_parts(c);
  if (p == nullptr) return;
  // An insensitive table gives its panes no cursor of their own. The strips are not touched here;
  // header_motion sets theirs.
  const char* cursor = get(c, UI_sensitive_Attr) == 0 ? nullptr : pane_cursor(c);
  for (void* v : p->panes->pane)
    if (v != nullptr) _ui_view_set_cursor(view(v), cursor);
}

// Builds the same arrangement as windows_create out of views, with the same ids and slots, so that
// shared code can use the parts without knowing the mode.
int views_create(DBHandle c) {
  ui_view_t* nursery = comp::nursery_view(c);
  if (nursery == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create outer window: %s", "_uint_table_view_create",
                  _ui_msg_component_path(c));
    return -1;
  }
  // The method tables are static because views keep using them after this function returns, and
  // those of all tables can share them; each is filled on the first call.
  static const ui_view_methods kOuter = [] {
    ui_view_methods m{};
    m.Paint = frame_paint;
    m.Enter = frame_enter;
    m.Exit = frame_leave;
    m.FocusIn = frame_focus_in;
    m.FocusOut = frame_focus_out;
    m.KeyDown = frame_key;
    return m;
  }();
  static const ui_view_methods kPane = [] {
    ui_view_methods m{};
    m.Paint = pane_paint;
    m.Move = pane_motion;
    m.LeftDown = pane_press;
    m.LeftDrag = pane_motion;
    m.LeftUp = pane_release;
    m.RightDown = pane_right_press;
    m.ResignGrab = pane_cancel;
    return m;
  }();
  static const ui_view_methods kHeader = [] {
    ui_view_methods m{};
    m.Paint = header_paint;
    m.Enter = header_enter;
    m.Move = header_motion;
    m.Exit = header_leave;
    m.LeftDown = header_press;
    m.LeftDrag = header_motion;
    m.LeftUp = header_release;
    m.RightDown = header_right_press;
    m.ResignGrab = header_cancel;
    return m;
  }();
  auto* p = static_cast<Parts*>(getmem(sizeof(Parts)));
  *p = Parts{};
  p->panes = &p->store;
  ui_view_t* outer = new_view(c, &kOuter, 0, 0);
  _ui_view_insert(nursery, outer, 0, nullptr);
  // The frame starts hidden and is shown by views_modify or views_set_geometry once the table is
  // visible.
  outer->hidden = 1;
  p->outer = p->active = outer;
  for (int id : {0, kLockedColumnsFlag, kLockedRowsFlag, kLockedRowsFlag | kLockedColumnsFlag}) {
    ui_view_t* v = new_view(c, &kPane, id, 0);
    _ui_view_insert(outer, v, UI_VIEW_AFTER, outer->last_child);
    p->panes->pane[id] = v;
  }
  p->main = p->panes->pane[0];
  for (int id : {0, kLockedColumnsFlag}) {
    ui_view_t* v = new_view(c, &kHeader, id, 1);
    _ui_view_insert(outer, v, UI_VIEW_AFTER, outer->last_child);
    p->panes->column_headers[id != 0 ? 1 : 0] = v;
  }
  for (int id : {0, kLockedRowsFlag}) {
    ui_view_t* v = new_view(c, &kHeader, id, 0);
    _ui_view_insert(outer, v, UI_VIEW_AFTER, outer->last_child);
    p->panes->row_headers[id != 0 ? 1 : 0] = v;
  }
  // Stored before view_cursor runs, because that function finds the panes through the attribute
  // and would do nothing without it.
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(p));
  view_cursor(c);
  return 0;
}

int views_modify(DBHandle c, int attribute) {
  Parts* p = table_parts(c);
  if (p == nullptr) return 0;
  switch (attribute) {
    case UI_visible_Attr: {
      const int hidden = get(c, UI_visible_Attr) != 0 ? 0 : 1;
      if (view(p->outer)->hidden != hidden) {
        // The second argument is the hidden state, not the shown one: 0 shows the view and 1 hides
        // it. The comparison before it avoids a needless call and notification.
        _ui_view_show(view(p->outer), hidden);
        notify(c);
      }
      return 0;
    }
    case UI_sensitive_Attr:
      _ui_view_invalidate(view(p->outer), nullptr);
      notify(c);
      view_cursor(c);
      return 0;
    case UI_cursor_Attr:
    case UI_highlight_Attr: view_cursor(c); return 0;
    case UI_foreground_color_Attr:
    case UI_background_color_Attr:
    case UI_link_color_Attr:
    case UI_alternate_color_Attr:
      for (void* v : p->panes->pane) _ui_view_invalidate(view(v), nullptr);
      notify(c);
      return 0;
    default: return 0;
  }
}

int views_destroy(DBHandle c) {
  Parts* p = table_parts(c);
  if (p == nullptr) return 0;
  // The inner views go before the outer one that contains them. A local copy is passed, since the
  // destroy call takes the address of the pointer.
  for (void** v : {&p->panes->column_headers[0], &p->panes->column_headers[1], &p->panes->row_headers[0],
                   &p->panes->row_headers[1], &p->panes->pane[0], &p->panes->pane[2], &p->panes->pane[1],
                   &p->panes->pane[3], &p->outer}) {
    auto* one = view(*v);
    if (one != nullptr) _ui_view_destroy(&one);
  }
  freemem(p);
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

// Invalidates the old place in the parent before the rectangle changes, because afterwards it
// would be lost and the uncovered area would keep its old picture. A view that was hidden had no
// picture there, so that step is skipped. An empty area then hides the view.
void view_take(ui_view_t* v, const Rect& r) {
  if (auto* parent = reinterpret_cast<ui_view_t*>(v->base.parent); parent != nullptr && v->hidden == 0) {
    const ui_rect_t old{v->base.x, v->base.y, v->base.width, v->base.height};
    _ui_view_invalidate(parent, &old);
  }
  _ui_view_set_rect(v, {r.x, r.y, std::max(r.w, 0), std::max(r.h, 0)});
  _ui_view_show(v, empty(r) ? 1 : 0);
  _ui_view_invalidate(v, nullptr);
}

// Follows the same rules for null arguments as the windowed version, but has no shortcut for an
// unchanged layout.
int views_set_geometry(DBHandle c, const Rect* outer, const Rect* const* areas) {
  Parts* p = table_parts(c);
  if (p == nullptr) return 0;
  if (outer != nullptr) {
    ui_view_t* o = view(p->outer);
    // The scroll bars, made later in the same parent, stand over the frame.
    if (auto* parent = reinterpret_cast<ui_view_t*>(o->base.parent); parent != nullptr && parent->last_child != o)
      _ui_view_insert(parent, o, 0, nullptr);
    if (auto* parent = reinterpret_cast<ui_view_t*>(o->base.parent); parent != nullptr && o->hidden == 0) {
      const ui_rect_t old{o->base.x, o->base.y, o->base.width, o->base.height};
      _ui_view_invalidate(parent, &old);
    }
    _ui_view_set_rect(o, {outer->x, outer->y, std::max(outer->w, 0), std::max(outer->h, 0)});
    _ui_view_invalidate(o, nullptr);
  }
  if (areas != nullptr) {
    static const Area kPaneAreas[] = {kMainPane, kLockedRowsPane, kLockedColumnsPane, kCornerPane};
    for (int id = 0; id < 4; ++id)
      if (areas[kPaneAreas[id]] != nullptr) view_take(view(p->panes->pane[id]), *areas[kPaneAreas[id]]);
    // A border dragged in a strip that goes carries on in the locked one.
    const auto hand_over = [&](Area area, void* strip, void* locked) {
      if (areas[area] != nullptr && empty(*areas[area]) && _ui_view_get_grab() == view(strip) &&
          view(locked)->hidden == 0)
        _ui_view_set_grab(view(locked), 1);
    };
    // Both hand-overs come before the strips are moved, because view_take hides an empty strip and
    // the grab has to leave it while it is still there.
    hand_over(kColumnHeaderStrip, p->panes->column_headers[0], p->panes->column_headers[1]);
    hand_over(kRowHeaderStrip, p->panes->row_headers[0], p->panes->row_headers[1]);
    if (areas[kColumnHeaderStrip] != nullptr) view_take(view(p->panes->column_headers[0]), *areas[kColumnHeaderStrip]);
    if (areas[kLockedColumnHeaders] != nullptr)
      view_take(view(p->panes->column_headers[1]), *areas[kLockedColumnHeaders]);
    if (areas[kRowHeaderStrip] != nullptr) view_take(view(p->panes->row_headers[0]), *areas[kRowHeaderStrip]);
    if (areas[kLockedRowHeaders] != nullptr) view_take(view(p->panes->row_headers[1]), *areas[kLockedRowHeaders]);
  }
  if (get(c, UI_visible_Attr) != 0) {
    // The frame is shown last, once its contents have their places, so it does not appear with the
    // old layout.
    if (view(p->outer)->hidden != 0) _ui_view_show(view(p->outer), 0);
    notify(c);
  }
  return 0;
}

int views_focus(DBHandle c) {
  if (Parts* p = table_parts(c); p != nullptr) _ui_view_set_focus(view(p->outer));
  return 0;
}

int views_allow_event(DBHandle c, const void* event) {
  const Parts* p = table_parts(c);
  if (p == nullptr || event == nullptr) return 1;
  ui_view_t* target = _ui_view_event_target(static_cast<ui_winobj_event_t*>(const_cast<void*>(event)));
  if (target == nullptr) return 1;
  for (void* v : p->panes->pane)
    if (view(v) == target) return 0;
  return 1;
}

int views_redraw(DBHandle c, int flags) {
  Parts* p = table_parts(c);
  if (p == nullptr) return 0;
  if ((flags & kUpdateColumnHeaders) != 0)
    for (void* v : p->panes->column_headers) _ui_view_invalidate(view(v), nullptr);
  if ((flags & kUpdateRowHeaders) != 0)
    for (void* v : p->panes->row_headers) _ui_view_invalidate(view(v), nullptr);
  // Borrows the colour case of views_modify, which invalidates the four panes. Both cell flags are
  // treated alike, as views are repainted later in either case.
  if ((flags & (kUpdateCells | kUpdateCellsLater)) != 0) views_modify(c, UI_background_color_Attr);
  notify(c);
  return 0;
}

// Takes the first entry of the child's class parts as its outermost view and moves it into the
// pane. The casts to HWND are there because the reparenting call uses that type for views as well.
int views_place_child(DBHandle c, DBHandle child, int region) {
  Parts* p = table_parts(c);
  const auto* parts = static_cast<void* const*>(_ui_attr_retrieve_ptr(child, UI_class_parts_Attr));
  if (p == nullptr || parts == nullptr || parts[0] == nullptr) return 0;
  _ui_window_reparent(static_cast<HWND>(parts[0]), static_cast<HWND>(p->panes->pane[region & 3]));
  return 0;
}

// The entries are matched to PlatformOps by position, so both tables must keep the same order and
// change together.
const PlatformOps kWindows = {windows_create, windows_modify,      windows_destroy, windows_set_geometry,
                              windows_focus,  windows_allow_event, windows_redraw,  windows_place_child};
const PlatformOps kViews = {views_create, views_modify,      views_destroy, views_set_geometry,
                            views_focus,  views_allow_event, views_redraw,  views_place_child};

}  // namespace

// Accepts a block only if its panes pointer leads back to its own store, as both create functions
// set it up. Anything else counts as a table without windows, which callers handle as null.
Parts* table_parts(DBHandle c) {
  auto* p = static_cast<Parts*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  return p != nullptr && p->panes == &p->store ? p : nullptr;
}

// Gives null for any display type or mode without a table implementation, so callers have to be
// ready for that.
const PlatformOps* table_platform() {
  if (_ui_display_type() != 2) return nullptr;
  const int mode = _ui_sysdep_index();
  return mode == 2 ? &kWindows : mode == 4 ? &kViews : nullptr;
}

// In both modes the outer window or view carries the focus for the whole table. A table without
// parts has none.
bool table_has_focus(DBHandle c) {
  const Parts* p = table_parts(c);
  if (p == nullptr) return false;
  if (_ui_sysdep_index() == 4) return _ui_view_get_focus() == view(p->outer);
  return _uint_has_focus(hwnd(p->outer)) != 0;
}

}  // namespace tbl
