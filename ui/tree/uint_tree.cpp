// A Tree's windows: the window class "Tree" (registered once), its
// container with the body inside it and, with an attribute window, that
// window and its header strip; every one carries the Tree's record in its
// "UINT Tree Data" property and the component in its user data. Their
// procedures paint and hand the pointer, keys and focus to the Tree.
#include <cstdint>

#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "tree_ops_internal.h"
#include "tree_window_internal.h"
#include "uicomponents/comp_window.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/graphics.h"
#include "uiplatform/keys.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"
#include "uitree/tree_window.h"

namespace {

ATOM g_atom = 0;

LPCWSTR property() { return reinterpret_cast<LPCWSTR>(UI_TREE_WINDOW_PROPERTY); }

// The container, the body and the attribute window are real windows; the
// header strips may be virtual ones.
bool real(HWND w) { return w != nullptr && IsWindow(w) != FALSE; }
HWND hwnd(void* area) { return static_cast<HWND>(area); }

uiTreeWinData* record_of(HWND w) {
  if (w == nullptr) return nullptr;
  return static_cast<uiTreeWinData*>(real(w) ? GetPropW(w, property()) : _uint_vwin_get_prop(w, property()));
}

bool live(const uiTreeWinData* win) {
  return win != nullptr && win->component != DB_HANDLE_ERROR && db_key_is_valid(win->component) != 0;
}

int modifiers_of(WPARAM wparam) {
  return ((wparam & MK_SHIFT) != 0 ? 1 : 0) | ((wparam & MK_CONTROL) != 0 ? 2 : 0) |
         ((GetKeyState(VK_MENU) & 0x8000) != 0 ? 4 : 0);
}

bool visible(HWND w) { return (real(w) ? IsWindowVisible(w) : _uint_vwin_is_visible(w)) != FALSE; }

// With the keyboard focus the caret follows the active node's label, so
// that tools that track the caret find the node.
void place_caret(uiTreeWinData* win, HWND w, const ui_rect_t& painted) {
  uiGraphTop* graph = win->graph;
  if (w != win->body || graph == nullptr || graph->active == nullptr || GetFocus() != w) return;
  const ui_rect_t box = tree_label_box(win, graph->active);
  if (box.x >= painted.x + painted.width || painted.x >= box.x + box.width || box.y >= painted.y + painted.height ||
      painted.y >= box.y + box.height)
    return;
  SetCaretPos(box.x + box.width / 2, box.y + box.height / 2);
}

LRESULT print(HWND w, HDC dc, LPARAM flags = PRF_CLIENT) {
  uiTreeWinData* win = record_of(w);
  if (!live(win)) return 0;
  if ((flags & PRF_CHECKVISIBLE) != 0 && !visible(w)) return 0;
  ui_gc_t gc{};
  if (_ui_gr_open_dc_gc(w, dc, &gc) != 0) return 0;
  ui_rect_t painted{};
  _ui_gr_get_bounds(&gc, &painted);
  tree_area_paint(win, w, &gc);
  place_caret(win, w, painted);
  _ui_gr_close_gc(&gc);
  return 0;
}

// The cursor of a component by name.
void show_cursor(const char* name) { SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(name))); }
constexpr const char* kBorderCursor = "UI vert header cursor image";

// The pointer's place in a window's client area.
POINT pointer_in(HWND w) {
  POINT p{};
  GetCursorPos(&p);
  if (real(w))
    ScreenToClient(w, &p);
  else
    _uint_vwin_screen_to_client(w, &p);
  return p;
}

// Set while a pane paints the other one, which must not paint it back.
bool g_painting_other = false;

LRESULT paint(HWND w) {
  if (!real(w)) return _uint_vwin_paint_by_print(w);
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(w, &ps);
  print(w, dc);
  EndPaint(w, &ps);
  // The two panes show the same rows: what is pending in the other one is
  // painted now, so that a row never shows half old, half new.
  uiTreeWinData* win = record_of(w);
  if (!g_painting_other && live(win) && win->attr_window != nullptr && (w == win->body || w == win->attr_window)) {
    HWND other = static_cast<HWND>(w == win->body ? win->attr_window : win->body);
    g_painting_other = true;
    if (real(other)) UpdateWindow(other);
    g_painting_other = false;
  }
  return 0;
}

LRESULT default_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  return real(w) ? DefWindowProcW(w, message, wparam, lparam) : _uint_vwin_default_proc(w, message, wparam, lparam);
}

LRESULT header_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam);

bool has_capture(HWND w) { return real(w) ? GetCapture() == w : _uint_vwin_get_capture() == w; }

// The pointer left one of the Tree's windows: once it is outside the
// Tree altogether the frame is no longer hot.
void left(uiTreeWinData* win) {
  if (!live(win) || !real(static_cast<HWND>(win->container))) return;
  POINT p{};
  RECT r{};
  GetCursorPos(&p);
  GetWindowRect(static_cast<HWND>(win->container), &r);
  if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return;
  _ui_tree_event(win->component, UI_Exit_Action);
}

LRESULT container_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  // A virtual header strip may reach its class's procedure.
  if (const uiTreeWinData* win = record_of(w); win != nullptr && (w == win->body_header || w == win->attr_header))
    return header_proc(w, message, wparam, lparam);
  // While a header strip drags a border the cursor is its own, wherever the
  // pointer is.
  if (const uiTreeWinData* win = record_of(w); message == WM_SETCURSOR && live(win)) {
    for (void* header : {win->body_header, win->attr_header})
      if (header != nullptr && has_capture(hwnd(header))) return header_proc(hwnd(header), message, wparam, lparam);
  }
  LRESULT result = 0;
  if (_uint_vwin_parent_proc(w, message, wparam, lparam, &result) != 0) return result;
  switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return paint(w);
    case WM_PRINTCLIENT: return print(w, reinterpret_cast<HDC>(wparam), lparam);
    case UINT_POINTER_LEAVE: left(record_of(w)); break;
    case WM_SETCURSOR:
      // Over the frame the Tree shows its parent's cursor.
      if (const uiTreeWinData* win = record_of(w); live(win))
        show_cursor(_ui_krn_get_cursor(_ui_krn_get_parent(win->component)));
      return 1;
    default: break;
  }
  return default_proc(w, message, wparam, lparam);
}

// The pointer over a header strip: a column drag while it holds the
// capture, else the hover, with the sizing cursor over a border.
void header_motion(uiTreeWinData* win, HWND w, int side, int x) {
  if (has_capture(w)) {
    tree_header_motion(win, side, x, true);
    return;
  }
  const int border = tree_header_motion(win, side, x, false);
  if (live(win)) show_cursor(border != 0 ? kBorderCursor : _ui_krn_get_cursor(_ui_krn_get_parent(win->component)));
}

LRESULT header_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  uiTreeWinData* win = record_of(w);
  const bool ok = live(win);
  const int side = ok && w == win->attr_header ? 1 : 0;
  switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return paint(w);
    case WM_PRINTCLIENT: return print(w, reinterpret_cast<HDC>(wparam), lparam);
    case WM_MOUSEMOVE:
      if (ok) header_motion(win, w, side, GET_X_LPARAM(lparam));
      return 0;
    case WM_SETCURSOR:
      if (ok && !has_capture(w)) header_motion(win, w, side, pointer_in(w).x);
      return 1;
    case UINT_POINTER_ENTER:
      if (!ok) break;
      if (!has_capture(w)) header_motion(win, w, side, pointer_in(w).x);
      if (live(win)) _ui_tree_event(win->component, UI_Enter_Action);
      break;
    case WM_LBUTTONDOWN:
      if (ok && (wparam & (MK_RBUTTON | MK_MBUTTON)) == 0 && tree_header_press(win, side, GET_X_LPARAM(lparam), static_cast<int>(GetMessageTime()),
                                    modifiers_of(wparam)) != 0) {
        if (real(w)) _uint_set_capture(w); else _uint_vwin_set_capture(w);
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      // A drag begun by a right press on a border in a pane ends with that
      // button, unless the left one is down.
      if (ok && has_capture(w) && (message == WM_LBUTTONUP || (wparam & MK_LBUTTON) == 0)) {
        if (real(w)) _uint_release_capture(); else _uint_vwin_release_capture();
        tree_header_release(win, side, GET_X_LPARAM(lparam));
      }
      return 0;
    case WM_RBUTTONDOWN:
      if (ok && (wparam & (MK_LBUTTON | MK_MBUTTON)) == 0)
        _ui_tree_event(win->component, UI_TREE_EV_HEADER_BUTTON3, side, GET_X_LPARAM(lparam), modifiers_of(wparam));
      return 0;
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      if (ok) _ui_tree_event(win->component, UI_TREE_EV_SIZING_CANCEL);
      return 0;
    case UINT_POINTER_LEAVE:
      if (ok) _ui_tree_event(win->component, UI_TREE_EV_HEADER_HOVER, side, -1);
      left(win);
      break;
    default: break;
  }
  return default_proc(w, message, wparam, lparam);
}

// A header strip holds the pointer while it drags a border.
bool header_dragging(const uiTreeWinData* win) {
  for (void* header : {win->body_header, win->attr_header})
    if (header != nullptr && has_capture(hwnd(header))) return true;
  return false;
}

// Over a column border in a pane the sizing cursor shows, as over the
// header strip; 1 then. Off it the component's cursor comes back, but a
// WM_SETCURSOR keeps the sizing cursor: the motion after it decides. A
// border drag keeps the cursor it began with.
int boundary_cursor(uiTreeWinData* win, HWND w, int side, int x, bool set_cursor = false) {
  if (has_capture(w) || header_dragging(win) || win->attr_window == nullptr ||
      !visible(static_cast<HWND>(win->attr_window)))
    return 0;
  if (x >= 0 && tree_pane_on_border(win, side, x)) {
    win->border_cursor = 1;
    show_cursor(kBorderCursor);
    return 1;
  }
  if (win->border_cursor != 0 && set_cursor) {
    show_cursor(kBorderCursor);
    return 1;
  }
  if (win->border_cursor != 0) {
    win->border_cursor = 0;
    show_cursor(_ui_krn_get_cursor(win->component));
  }
  return 0;
}

// The body and the attribute window.
LRESULT pane_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  uiTreeWinData* win = record_of(w);
  // The caret goes with the focus, even when the Tree went meanwhile.
  if (message == WM_KILLFOCUS) DestroyCaret();
  if (!live(win)) return default_proc(w, message, wparam, lparam);
  // The children shown in rows and cells are virtual windows of the panes.
  if (LRESULT result = 0; _uint_vwin_parent_proc(w, message, wparam, lparam, &result) != 0) return result;
  const int side = w == win->attr_window ? 1 : 0;
  const int x = GET_X_LPARAM(lparam), y = GET_Y_LPARAM(lparam);
  switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return paint(w);
    case WM_PRINTCLIENT: return print(w, reinterpret_cast<HDC>(wparam), lparam);
    case WM_SETCURSOR:
      if (boundary_cursor(win, w, side, pointer_in(w).x, true) == 0) show_cursor(_ui_krn_get_cursor(win->component));
      return 1;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // A press while another button is down belongs to the first one's
      // gesture.
      if ((wparam & (MK_MBUTTON | (message == WM_LBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON))) != 0) return 0;
      tree_area_press(win, w, side, message == WM_LBUTTONDOWN ? 1 : 3, x, y, static_cast<int>(GetMessageTime()),
                      modifiers_of(wparam));
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      // A right release while the left button is down is part of the left
      // one's gesture.
      if (message == WM_RBUTTONUP && (wparam & MK_LBUTTON) != 0) return 0;
      const bool held = GetCapture() == w;
      if (held) _uint_release_capture();
      tree_area_release(win, side, x, y, modifiers_of(wparam), held);
      return 0;
    }
    case WM_MOUSEMOVE:
      boundary_cursor(win, w, side, x);
      tree_area_motion(win, side, x, y, modifiers_of(wparam), (wparam & MK_LBUTTON) != 0);
      return 0;
    case UINT_POINTER_ENTER:
      if ((wparam & UINT_CROSSING_VIRTUAL_BIT) != 0) break;
      boundary_cursor(win, w, side, x);
      tree_area_enter(win, side, x, y, modifiers_of(wparam));
      break;
    case UINT_POINTER_LEAVE:
      if ((wparam & UINT_CROSSING_VIRTUAL_BIT) != 0) break;
      boundary_cursor(win, w, side, -1);
      tree_area_exit(win, side);
      left(win);
      break;
    case WM_SETFOCUS:
      // A caret of no size marks where the keyboard works.
      CreateCaret(w, nullptr, 0, 0);
      tree_area_focus(win, w, true);
      return 0;
    case WM_KILLFOCUS:
      tree_area_focus(win, w, false);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      // The Tree's own keys first; what it leaves goes to the toolkit.
      MSG m{};
      m.hwnd = w, m.message = message, m.wParam = wparam, m.lParam = lparam;
      const int key = static_cast<int>(_ui_key_from_msg(&m));
      if (tree_process_key(win->data, side, static_cast<int>(GetMessageTime()), key) == 0 && live(win))
        _ui_key_translate(win->component, &m);
      break;
    }
    case WM_SYSCHAR: {
      // Alt with a character is a mnemonic of the dialog, not the Tree's.
      MSG m{};
      m.hwnd = w, m.message = message, m.wParam = wparam, m.lParam = lparam;
      const ui_keycode_t key = _ui_key_from_msg(&m);
      if (((key >> 24) & 7) == 4 && !(ui_key_id(key) <= 32 && (key & 0xFFFF) < 33)) return 0;
      break;
    }
    default: break;
  }
  return default_proc(w, message, wparam, lparam);
}

ATOM register_class() {
  if (g_atom != 0) return g_atom;
  const ATOM atom = comp::register_class(&g_atom, u"Tree", container_proc, COLOR_BTNFACE, "_uint_tree_register",
                                         "%s - failed to register Tree class");
  if (atom != 0) {
    _uint_register_wnd_proc(pane_proc, atom);
    _uint_register_wnd_proc(header_proc, atom);
  }
  return atom;
}

void* make(uiTreeWinData* win, void* parent, TreeArea kind) {
  const ATOM atom = register_class();
  if (atom == 0) return nullptr;
  const LPCWSTR cls = MAKEINTATOM(atom);
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  HWND w = nullptr;
  if (kind == TreeArea::body_header || kind == TreeArea::attr_header) {
    w = _uint_vwin_create_window(cls, nullptr, style | WS_VISIBLE, 0, 0, 0, 0, hwnd(parent), nullptr,
                                 _uint_get_instance(), nullptr);
    if (w == nullptr) return nullptr;
    if (real(w)) {
      _uint_set_window_proc(w, header_proc);
      SetPropW(w, property(), win);
    } else {
      _uint_vwin_set_window_long(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(header_proc));
      _uint_vwin_set_prop(w, property(), win);
    }
    _uint_vwin_set_window_long(w, GWLP_USERDATA, static_cast<LONG_PTR>(win->component));
    return w;
  }
  if (kind == TreeArea::body) style |= WS_VISIBLE;
  w = CreateWindowExW(0, cls, nullptr, style, 0, 0, 0, 0, hwnd(parent), nullptr, _uint_get_instance(), nullptr);
  if (w == nullptr) return nullptr;
  if (kind != TreeArea::container) _uint_set_window_proc(w, pane_proc);
  SetWindowLongPtrW(w, GWLP_USERDATA, static_cast<LONG_PTR>(win->component));
  SetPropW(w, property(), win);
  return w;
}

void destroy(void* area) {
  HWND w = hwnd(area);
  if (real(w)) {
    RemovePropW(w, property());
    DestroyWindow(w);
  } else if (w != nullptr) {
    _uint_vwin_destroy_window(w);
  }
}

void place(void* area, const int* r) {
  HWND w = hwnd(area);
  if (w == nullptr) return;
  const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  if (real(w))
    _uint_set_window_pos(w, nullptr, r[0], r[1], r[2], r[3], flags);
  else
    _uint_vwin_set_window_pos(w, nullptr, r[0], r[1], r[2], r[3], flags);
}

void show(void* area, bool on) {
  HWND w = hwnd(area);
  if (real(w))
    ShowWindow(w, on ? SW_SHOW : SW_HIDE);
  else if (w != nullptr)
    _uint_vwin_show_window(w, on ? SW_SHOW : SW_HIDE);
}

bool shown(void* area) {
  HWND w = hwnd(area);
  return (real(w) ? IsWindowVisible(w) : _uint_vwin_is_visible(w)) != FALSE;
}

void invalidate(void* area, const ui_rect_t* r) {
  HWND w = hwnd(area);
  RECT rect{};
  if (r != nullptr) rect = RECT{r->x, r->y, r->x + r->width, r->y + r->height};
  if (real(w))
    InvalidateRect(w, r != nullptr ? &rect : nullptr, FALSE);
  else if (w != nullptr)
    _uint_vwin_invalidate_rect(w, r != nullptr ? &rect : nullptr, FALSE);
}

void scroll(void* area, int dx, int dy, const ui_rect_t* r) {
  const RECT rect{r->x, r->y, r->x + r->width, r->y + r->height};
  _uint_vwin_scroll_window(hwnd(area), dx, dy, &rect, &rect);
}

int open_gc(void* area, ui_gc_t* gc) {
  HWND w = hwnd(area);
  HDC dc = real(w) ? GetDC(w) : _uint_vwin_get_dc(w);
  if (dc == nullptr) return -1;
  if (_ui_gr_open_dc_gc(w, dc, gc) != 0) {
    if (real(w)) ReleaseDC(w, dc); else _uint_vwin_release_dc(w, dc);
    return -1;
  }
  return 0;
}

void close_gc(void* area, ui_gc_t* gc) {
  HWND w = hwnd(area);
  HDC dc = gc->dc;
  _ui_gr_close_gc(gc);
  if (real(w)) ReleaseDC(w, dc); else _uint_vwin_release_dc(w, dc);
}

void set_focus(void* area) { _uint_set_focus_if_active(hwnd(area)); }

// The cursor shows when the pointer is next over a pane.
void update_cursor(uiTreeWinData*) {}

const TreeAreaOps kWindows = {make, destroy, place, show, shown, invalidate, scroll, open_gc, close_gc,
                              set_focus, update_cursor};

}  // namespace

const TreeAreaOps& tree_window_areas() { return kWindows; }

uiTreeWinData* tree_win_of_window(HWND window) {
  uiTreeWinData* win = record_of(window);
  return win != nullptr && win->container == window ? win : nullptr;
}
