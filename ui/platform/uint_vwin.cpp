// Virtual child windows: the records, their host's list, and the window
// calls emulated on them. With the switch off every call is the window
// manager's own.
#include <algorithm>
#include <unordered_set>

#include "plat/atom.h"
#include "plat/gdi.h"
#include "plat/nonclient.h"
#include "plat/ole.h"
#include "plat/show_window.h"
#include "plat/thread.h"
#include "plat/wm_input.h"
#include "uikernel/actions.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/window_upcalls.h"
#include "uiplatform/graphics.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"
#include "vwin_internal.h"

namespace {

constexpr UINT kSwpNoCopyBits = 0x0100;
constexpr UINT kImeStartComposition = 0x010D;
constexpr UINT kImeComposition = 0x010F;
constexpr UINT kImeChar = 0x0286;

// -1 means the switch has not been read yet, 0 off and 1 on.
int g_use = -1;
// Stays 0 until the first list is set up. uvw_list_of and _uint_vwin_child_data take 0 to mean
// that no host has a list.
ATOM g_list_atom = 0;
// Every live record: a handle not in here is no virtual child.
std::unordered_set<const void*> g_live;

bool on() { return _uint_use_virtual_windows() != 0; }

ATOM list_atom() { return _uint_kept_atom(&g_list_atom, u"UINT Child Window Data"); }

RECT client_of(HWND host) {
  RECT r{};
  GetClientRect(host, &r);
  return r;
}

// Right and bottom are exclusive, so equal edges make a rectangle empty.
bool empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Rectangles that merely touch do not intersect: {0,0,10,10} and {10,0,20,10} give left 10 and
// right 10. In that case out is set to all zeros, which callers can pass on as an empty area.
bool intersect(RECT* out, const RECT& a, const RECT& b) {
  out->left = std::max(a.left, b.left);
  out->top = std::max(a.top, b.top);
  out->right = std::min(a.right, b.right);
  out->bottom = std::min(a.bottom, b.bottom);
  if (empty(*out)) {
    *out = RECT{};
    return false;
  }
  return true;
}

bool inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

RECT offset(RECT r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// The device point of the logical origin.
POINT dc_origin(HDC dc) {
  POINT p{0, 0};
  LPtoDP(dc, &p, 1);
  return p;
}

// Takes the child out of the list without freeing the child. When it was the last one, the list
// itself is deleted and its property removed, so the caller must not touch list afterwards.
void remove_from_list(HWND host, ui_vwin_list_t* list, ui_vwin_t* child) {
  auto& kids = list->children;
  kids.erase(kids.begin() + child->index);
  // Each child's index is its place in the list. After index 1 of three is erased, the former
  // index 2 has to become 1, or a later removal would erase the wrong entry.
  for (size_t k = static_cast<size_t>(child->index); k < kids.size(); ++k) kids[k]->index = static_cast<int>(k);
  if (kids.empty()) {
    delete list;
    RemovePropW(host, MAKEINTATOM(list_atom()));
  }
}

// Creates the host's list with its first child. The caller is expected to add a child at once,
// since an empty list is otherwise removed.
ui_vwin_list_t* list_for_new_child(HWND host) {
  ui_vwin_list_t* list = uvw_list_of(host);
  if (list == nullptr) {
    list = new ui_vwin_list_t{};
    SetPropW(host, MAKEINTATOM(list_atom()), list);
  }
  return list;
}

// Forgets the list's references to a child that goes away, is hidden,
// disabled or moved: the host takes the focus back when it holds it.
void drop_refs(ui_vwin_list_t* list, ui_vwin_t* child) {
  const HWND host = child->host;
  if (list->focus == child) {
    // This comes before focus is cleared, because _uint_vwin_set_focus_default reads the list to
    // find the child it has to send WM_KILLFOCUS to.
    if (GetFocus() == host) _uint_vwin_set_focus_default(host);
    list->focus = nullptr;
  }
  if (list->capture == child) {
    if (GetCapture() == host) _uint_release_capture();
    list->capture = nullptr;
  }
  if (list->hot == child) list->hot = nullptr;
}

// Screen rectangle of r (host client coordinates) hidden by anything: a
// hidden or too small ancestor, the screen's edge, or a visible window
// above the host or above its top-level window.
bool is_obscured(HWND host, const RECT& r) {
  POINT origin{0, 0};
  ClientToScreen(host, &origin);
  const RECT screen_rect = offset(r, origin.x, origin.y);
  HWND top = host;
  for (HWND w = host; w != nullptr; w = GetParent(w)) {
    if (IsWindowVisible(w) == FALSE) return true;
    RECT wr{};
    GetWindowRect(w, &wr);
    if (!inside(screen_rect, wr)) return true;
    top = w;
    // The walk ends at the first window that is not a child, since GetParent would go on to the
    // owner of a popup, which does not clip it.
    if ((GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD) == 0) break;
  }
  // These metrics describe the primary screen, so a rectangle on another one counts as hidden and
  // gets repainted.
  const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (!inside(screen_rect, screen)) return true;
  const DWORD thread = GetCurrentThreadId();
  RECT cut{};
  if (host != top) {
    // GW_HWNDPREV leads towards the top of the stacking order, so just the siblings above the host
    // are looked at, and of those the visible ones of this thread.
    for (HWND w = GetWindow(host, GW_HWNDPREV); w != nullptr; w = GetWindow(w, GW_HWNDPREV)) {
      RECT wr{};
      if (GetWindowThreadProcessId(w, nullptr) != thread || IsWindowVisible(w) == FALSE) continue;
      GetWindowRect(w, &wr);
      if (intersect(&cut, wr, screen_rect)) return true;
    }
  }
  // Top-level windows are tested whatever thread they belong to, since each of them can cover the
  // host.
  for (HWND w = GetWindow(top, GW_HWNDPREV); w != nullptr; w = GetWindow(w, GW_HWNDPREV)) {
    RECT wr{};
    if (IsWindowVisible(w) == FALSE) continue;
    GetWindowRect(w, &wr);
    if (intersect(&cut, wr, screen_rect)) return true;
  }
  return false;
}

bool update_region_touches(HWND host, const RECT& r) {
  HRGN update = CreateRectRgn(0, 0, 0, 0);
  // FALSE keeps the call from having the background erased; the update region is read and stays as
  // it is.
  const int kind = GetUpdateRgn(host, update, FALSE);
  const bool touches = kind != NULLREGION && kind != ERROR && RectInRegion(update, &r) != FALSE;
  DeleteObject(update);
  return touches;
}

// Copies the child's pixels from old to its place now, through an
// offscreen context of the child's size.
void copy_pixels(HWND host, const RECT& old, const RECT& now) {
  const int w = old.right - old.left;
  const int h = old.bottom - old.top;
  ui_gc_t window = _ui_gr_template();
  if (_ui_gr_open_window_gc(host, 0, &window) == -1) return;
  ui_gc_t offscreen = _ui_gr_template();
  // The whole area is read into the offscreen context before anything is written, so the old and
  // new places may overlap. If either context can't be had, nothing is copied.
  if (_ui_gr_create_offscreen(&window, w, h, &offscreen) != -1) {
    _ui_gr_copy_area(&offscreen, 0, 0, w, h, &window, old.left, old.top, 0);
    _ui_gr_copy_area(&window, now.left, now.top, w, h, &offscreen, 0, 0, 0);
    _ui_gr_destroy_offscreen(&offscreen);
  }
  _ui_gr_close_gc(&window);
}

}  // namespace

// ---- Shared with the routing ------------------------------------------------

ui_vwin_list_t* uvw_list_of(HWND host) {
  // The atom is read directly rather than through list_atom(), so a mere lookup does not create
  // it.
  if (g_list_atom == 0 || host == nullptr) return nullptr;
  return static_cast<ui_vwin_list_t*>(GetPropW(host, MAKEINTATOM(g_list_atom)));
}

// Turns a point from the child's coordinates into the host's: (3, 4) in a child at (10, 20)
// becomes (13, 24). The coordinates are read as signed, so a point left of the child, such as x =
// -5, comes out right as 5.
LPARAM uvw_shift_point(LPARAM lparam, int dx, int dy) {
  return MAKELPARAM(GET_X_LPARAM(lparam) + dx, GET_Y_LPARAM(lparam) + dy);
}

// The range stops before the wheel messages, whose lparam holds screen coordinates and must not be
// shifted.
bool uvw_point_message(UINT message) { return message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK; }

// shown is the cached answer to whether the child has any pixel in the host's client area;
// painting and invalidation rely on it. A non-zero recompute in the list, or no list at all,
// forces it to 0. Nothing is repainted here, and the host's own visibility is not part of it.
void uvw_recompute_shown(ui_vwin_list_t* list, ui_vwin_t* child) {
  RECT cut{};
  child->shown = list != nullptr && list->recompute == 0 && (child->style & WS_VISIBLE) != 0 && !empty(child->rect) &&
                         intersect(&cut, child->rect, client_of(child->host))
                     ? 1
                     : 0;
}

// Frees all records of a host together with the list. The children's procedures get no message.
// Each record leaves g_live before it is deleted, so handles still kept elsewhere are no longer
// recognised.
void uvw_free_list(HWND host) {
  ui_vwin_list_t* list = uvw_list_of(host);
  if (list == nullptr) return;
  for (ui_vwin_t* child : list->children) {
    g_live.erase(child);
    delete child;
  }
  delete list;
  RemovePropW(host, MAKEINTATOM(g_list_atom));
}

// ---- The switch and the records ---------------------------------------------

int _uint_use_virtual_windows() {
  if (g_use < 0) {
    const char* value = _ui_getenv_hidden("UI_VIRTUAL_WINDOWS");
    // Unset, empty or anything not starting with f or F means on: "false" and "F" switch it off,
    // "0" does not. The message comes out as "Using" or "Not using".
    g_use = value != nullptr && (value[0] == 'f' || value[0] == 'F') ? 0 : 1;
    _ui_msg_info(UI_MSG_INTERNAL, "%ssing virtual-windows for simple windows", g_use != 0 ? "U" : "Not u");
  }
  return g_use;
}

// The next call of _uint_use_virtual_windows reads the environment again. Records that exist by
// then are not converted.
void _uint_vwin_forget_switch() { g_use = -1; }

ui_vwin_list_t* _uint_vwin_child_data(HWND window) {
  if (!on() || g_list_atom == 0 || IsWindow(window) == FALSE) return nullptr;
  // A window of another instance answers null, so a property it may hold under the same atom is
  // not taken for a list of ours.
  if (reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE)) != _uint_get_instance()) return nullptr;
  return uvw_list_of(window);
}

// The handle is compared as a bare address and is not followed until it is found in g_live.
// Destroyed children and real windows thus give null, and the functions below rely on that to tell
// them apart.
ui_vwin_t* _uint_vwin_record(HWND child) {
  const void* p = child;
  return g_live.count(p) != 0 ? const_cast<ui_vwin_t*>(static_cast<const ui_vwin_t*>(p)) : nullptr;
}

// With the switch on, no system window is made: the class is looked up and its data copied into a
// record appended to the parent's list, and the record's address serves as the handle. No creation
// message is sent from here. The result is null when the parent is no window or the class is
// unknown.
HWND _uint_vwin_create_window(LPCWSTR class_name, LPCWSTR title, DWORD style, int x, int y, int width,
                              int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter) {
  if (!on()) {
    HWND w = CreateWindowExW(0, class_name, title, style, x, y, width, height, parent, menu, instance, parameter);
    if (w != nullptr) ImmAssociateContext(w, nullptr);
    return w;
  }
  WNDCLASSEXW info{};
  const ATOM atom = static_cast<ATOM>(GetClassInfoExW(instance, class_name, &info));
  if (IsWindow(parent) == FALSE || atom == 0) return nullptr;
  ui_vwin_list_t* list = list_for_new_child(parent);
  auto* child = new ui_vwin_t{};
  // CW_USEDEFAULT counts as 0 for each value, so a child created with default sizes is empty and
  // not shown until it is sized.
  child->rect.left = x == CW_USEDEFAULT ? 0 : x;
  child->rect.top = y == CW_USEDEFAULT ? 0 : y;
  child->rect.right = child->rect.left + (width == CW_USEDEFAULT ? 0 : width);
  child->rect.bottom = child->rect.top + (height == CW_USEDEFAULT ? 0 : height);
  child->class_atom = atom;
  child->wc = WNDCLASSW{info.style,     info.lpfnWndProc, info.cbClsExtra,    info.cbWndExtra,   info.hInstance,
                        info.hIcon,     info.hCursor,     info.hbrBackground, info.lpszMenuName, info.lpszClassName};
  child->style = style;
  child->proc = info.lpfnWndProc;
  child->instance = instance;
  child->host = parent;
  // This needs host, rect and style, so it comes after they are set.
  uvw_recompute_shown(list, child);
  child->index = static_cast<int>(list->children.size());
  list->children.push_back(child);
  // The input context is taken from the host, because the child has no window of its own that
  // could hold one.
  ImmAssociateContext(parent, nullptr);
  g_live.insert(child);
  return uvw_handle(child);
}

BOOL _uint_vwin_destroy_window(HWND window) {
  if (!on()) return DestroyWindow(window);
  ui_vwin_t* child = _uint_vwin_record(window);
  if (child == nullptr) return FALSE;
  const HWND host = child->host;
  ui_vwin_list_t* list = uvw_list_of(host);
  if (list == nullptr) return FALSE;
  // The area is invalidated while the record still has its rectangle. After that the references
  // go, then the list entry, which may delete the list, and the record last.
  if (child->shown != 0) InvalidateRect(host, &child->rect, TRUE);
  drop_refs(list, child);
  remove_from_list(host, list, child);
  g_live.erase(child);
  delete child;
  return TRUE;
}

// Stands in for DefWindowProcW. Some messages are answered from the record, keyboard, composition
// and mouse messages go on to the host's default handling, and the rest get 0.
LRESULT _uint_vwin_default_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!on()) return DefWindowProcW(window, message, wparam, lparam);
  ui_vwin_t* child = _uint_vwin_record(window);
  if (child == nullptr) return 0;
  const HWND host = child->host;
  switch (message) {
    case WM_ERASEBKGND:
      // The context is the host's, so the fill uses the child's rectangle in host coordinates.
      FillRect(reinterpret_cast<HDC>(wparam), &child->rect, child->wc.hbrBackground);
      return 1;
    case WM_NCCREATE:
    case WM_NCHITTEST:
      // HTCLIENT is 1, so it serves as the hit-test answer and also as the non-zero result that
      // lets WM_NCCREATE succeed.
      return HTCLIENT;
    case WM_SETCURSOR:
      SetCursor(child->wc.hCursor);
      return 0;
    case WM_CANCELMODE: {
      ui_vwin_list_t* list = uvw_list_of(host);
      // The capture is given up just when this child holds it; the system's capture is released
      // just when the host has it.
      if (list != nullptr && list->capture == child) {
        if (GetCapture() == host) _uint_release_capture();
        list->capture = nullptr;
      }
      return DefWindowProcW(host, message, wparam, lparam);
    }
    case WM_PRINT:
      if ((lparam & PRF_CHECKVISIBLE) != 0 && child->shown == 0) return 0;
      // Printing the client area goes through the child's own procedure, not this one, so that a
      // class's WM_PRINTCLIENT handler does the drawing.
      if ((lparam & PRF_CLIENT) != 0) child->proc(window, WM_PRINTCLIENT, wparam, lparam);
      return 0;
    default:
      break;
  }
  if ((message >= WM_KEYFIRST && message <= 0x107) || (message >= kImeStartComposition && message <= kImeComposition) ||
      message == kImeChar || message == UINT_VWIN_KEY || message == WM_CAPTURECHANGED) {
    return DefWindowProcW(host, message, wparam, lparam);
  }
  if (uvw_point_message(message)) {
    // The host expects its own client coordinates, so the point is shifted by the child's corner
    // first.
    return DefWindowProcW(host, message, wparam, uvw_shift_point(lparam, child->rect.left, child->rect.top));
  }
  return 0;
}

// Calls the child's procedure directly. The focus caret is set up before the child sees
// WM_SETFOCUS and destroyed before it sees WM_KILLFOCUS, so a handler may replace it with its own.
LRESULT _uint_vwin_call_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!on()) return _uint_send_message(window, message, wparam, lparam);
  ui_vwin_t* child = _uint_vwin_record(window);
  if (child == nullptr) return 0;
  if (message == WM_SETFOCUS) _uint_vwin_notify_focus(window);
  if (message == WM_KILLFOCUS) DestroyCaret();
  return child->proc(window, message, wparam, lparam);
}

LRESULT _uint_vwin_send_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!on()) return _uint_forward_mouse_msg(window, message, wparam, lparam);
  ui_vwin_t* child = _uint_vwin_record(window);
  // Just the mouse range is forwarded to the host; other messages answer 0.
  if (child == nullptr || message < 0x200 || message > 0x20E) return 0;
  return _uint_forward_mouse_msg(child->host, message, wparam, uvw_shift_point(lparam, child->rect.left, child->rect.top));
}

BOOL _uint_vwin_post_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!on()) return PostMessageW(window, message, wparam, lparam);
  ui_vwin_t* child = _uint_vwin_record(window);
  if (child == nullptr) return FALSE;
  // The message is queued for the host, so a mouse point has to be in host coordinates by then;
  // other parameters pass unchanged.
  if (uvw_point_message(message)) lparam = uvw_shift_point(lparam, child->rect.left, child->rect.top);
  return PostMessageW(child->host, message, wparam, lparam);
}

// The queue knows the host alone, so a peek for a child may also return messages meant for the
// host or its other children. A null window keeps its usual meaning, while an unknown handle gives
// FALSE.
BOOL _uint_vwin_peek_message(MSG* m, HWND window, UINT first, UINT last, UINT remove) {
  if (on() && window != nullptr) {
    ui_vwin_t* child = _uint_vwin_record(window);
    if (child == nullptr) return FALSE;
    window = child->host;
  }
  return PeekMessageW(m, window, first, last, remove);
}

void _uint_vwin_init_msg(MSG* m, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  *m = MSG{};
  // With the switch on, the message names the host, or null for an unknown child. The point in
  // lparam is taken as given.
  m->hwnd = window;
  if (on()) {
    ui_vwin_t* child = _uint_vwin_record(window);
    m->hwnd = child != nullptr ? child->host : nullptr;
  }
  m->message = message;
  m->wParam = wparam;
  m->lParam = lparam;
}

// ---- State ------------------------------------------------------------------

BOOL _uint_vwin_enable_window(HWND window, BOOL enable) {
  if (!on()) return EnableWindow(window, enable);
  ui_vwin_t* child = _uint_vwin_record(window);
  if (child == nullptr) return FALSE;
  const BOOL was_disabled = (child->style & WS_DISABLED) != 0 ? TRUE : FALSE;
  if (enable != FALSE) {
    child->style &= ~WS_DISABLED;
  } else if (was_disabled == FALSE) {
    child->proc(window, WM_CANCELMODE, 0, 0);
    // The procedure just called may have destroyed the child, so the record is looked up again
    // before it is used.
    if (_uint_vwin_record(window) == nullptr) return FALSE;
    if (ui_vwin_list_t* list = uvw_list_of(child->host)) drop_refs(list, child);
    child->style |= WS_DISABLED;
  }
  return was_disabled;
}

BOOL _uint_vwin_is_enabled(HWND window) {
  if (!on()) return IsWindowEnabled(window);
  ui_vwin_t* child = _uint_vwin_record(window);
  return child != nullptr && (child->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

BOOL _uint_vwin_is_visible(HWND window) {
  if (!on()) return IsWindowVisible(window);
  ui_vwin_t* child = _uint_vwin_record(window);
  // The host must be visible too, but a child scrolled out of the client area still counts as
  // visible, unlike with shown.
  return child != nullptr && (child->style & WS_VISIBLE) != 0 && IsWindowVisible(child->host) != FALSE ? TRUE : FALSE;
}

BOOL _uint_vwin_show_window(HWND window, int show) {
  if (!on()) return ShowWindow(window, show);
  ui_vwin_t* child = _uint_vwin_record(window);
  if (child == nullptr) return FALSE;
  const bool visible = (child->style & WS_VISIBLE) != 0;
  // Any command other than SW_HIDE shows the child, as it has no minimised or maximised state.
  const bool showing = show != SW_HIDE;
  if (visible == showing) return visible ? TRUE : FALSE;
  ui_vwin_list_t* list = uvw_list_of(child->host);
  if (showing) {
    child->style |= WS_VISIBLE;
    // shown has to be up to date first, since _uint_vwin_invalidate_rect does nothing for a child
    // that is not shown.
    uvw_recompute_shown(list, child);
    _uint_vwin_invalidate_rect(window, nullptr, TRUE);
  } else {
    // Hiding goes the other way round: the area is invalidated while shown is still 1, and then
    // shown is cleared.
    if (child->shown != 0) _uint_vwin_invalidate_rect(window, nullptr, TRUE);
    child->shown = 0;
    if (list != nullptr) drop_refs(list, child);
    child->style &= ~WS_VISIBLE;
  }
  return visible ? TRUE : FALSE;
}

// Moves, sizes, shows or hides a child and works out the least repainting: a plain move copies the
// pixels when they are known to be good, anything else invalidates. The flags gathered on the way
// are turned into invalidation at the end, once the new rectangle and shown are final.
BOOL _uint_vwin_set_window_pos(HWND window, HWND insert_after, int x, int y, int width, int height, UINT flags) {
  if (!on()) {
    if ((flags & (SWP_NOSIZE | kSwpNoCopyBits)) == 0) {
      RECT r{};
      GetClientRect(window, &r);
      // For a real window, an unchanged client size becomes SWP_NOSIZE, while a new size discards
      // the old pixels so that the window is drawn afresh.
      flags |= r.right == width && r.bottom == height ? SWP_NOSIZE : kSwpNoCopyBits;
    }
    return _uint_set_window_pos(window, insert_after, x, y, width, height, flags);
  }
  ui_vwin_t* child = _uint_vwin_record(window);
  if (child == nullptr) return FALSE;
  const HWND host = child->host;
  const RECT old = child->rect;
  const RECT client = client_of(host);
  // An unchanged position or size is turned into its "no" flag, so a call that changes nothing
  // returns early without touching the screen.
  if (x == old.left && y == old.top) flags |= SWP_NOMOVE;
  if ((flags & SWP_NOSIZE) != 0) {
    width = old.right - old.left;
    height = old.bottom - old.top;
  } else if (width == old.right - old.left && height == old.bottom - old.top) {
    flags |= SWP_NOSIZE;
  }
  bool erase_old = false, paint_new = false, erase_child = false, moved = false, changed = false;
  ui_vwin_list_t* list = uvw_list_of(host);
  if ((flags & SWP_NOMOVE) == 0) {
    moved = changed = true;
    // The move keeps the old size for now; the sizing step below sets right and bottom from the
    // new corner.
    child->rect = RECT{x, y, x + (old.right - old.left), y + (old.bottom - old.top)};
    erase_old = child->shown != 0;
    RECT cut{};
    // The pixels are copied when the size stays, the child was shown with nothing pending, and its
    // old rectangle lies in the client area, uncovered on the screen. Were one of these untrue,
    // foreign or outdated pixels would be carried along. The costly window walk comes last.
    const bool copy = (flags & kSwpNoCopyBits) == 0 && (flags & SWP_NOSIZE) != 0 && child->shown != 0 &&
                      (flags & SWP_HIDEWINDOW) == 0 && child->dirty == 0 && inside(old, client) &&
                      IsWindowVisible(host) != FALSE && !update_region_touches(host, old) && !is_obscured(host, old);
    if (copy) {
      copy_pixels(host, old, child->rect);
    } else {
      paint_new = intersect(&cut, child->rect, client);
    }
  }
  if ((flags & SWP_NOSIZE) == 0) {
    changed = true;
    child->rect.right = child->rect.left + width;
    child->rect.bottom = child->rect.top + height;
    paint_new = true;
    // The old area needs erasing when either side shrinks, as the new rectangle no longer covers
    // all of it.
    if (width < old.right - old.left || height < old.bottom - old.top) erase_old = erase_old || child->shown != 0;
    // A class that asks for a redraw on size changes gets its background erased too; others are
    // repainted over what is there.
    erase_child = (child->wc.style & (CS_HREDRAW | CS_VREDRAW)) != 0;
  }
  if ((flags & SWP_HIDEWINDOW) != 0 && (child->style & WS_VISIBLE) != 0) {
    child->style &= ~WS_VISIBLE;
    // shown still holds the state before this call, as it is recomputed further down, so it tells
    // whether there is something to erase.
    erase_old = child->shown != 0;
    changed = true;
  } else if ((flags & SWP_SHOWWINDOW) != 0 && (child->style & WS_VISIBLE) == 0) {
    child->style |= WS_VISIBLE;
    paint_new = true;
    changed = true;
  }
  (void)moved;
  if (!changed) return TRUE;
  uvw_recompute_shown(list, child);
  if (list == nullptr || IsWindowVisible(host) == FALSE) return TRUE;
  RECT cut{};
  for (ui_vwin_t* other : list->children) {
    // A sibling under the child's new place may no longer have its own pixels on the screen.
    // Marking it dirty keeps a later move from copying them.
    if (other != child && other->shown != 0 && intersect(&cut, other->rect, child->rect)) other->dirty = 1;
  }
  if (erase_old) InvalidateRect(host, &old, TRUE);
  if (child->shown == 0) {
    drop_refs(list, child);
  } else if (!paint_new && child->dirty == 0) {
    // Copied pixels are already right, so the new place is validated, and this has to follow the
    // invalidation of the old one. For a child moved from {10,10,60,30} to {30,10,80,30}, the
    // strip from 30 to 60 is in both and becomes valid again, leaving 10 to 30 to be erased.
    _uint_vwin_validate_rect(window, nullptr);
  } else if ((flags & SWP_NOREDRAW) == 0) {
    _uint_vwin_invalidate_rect(window, nullptr, erase_child ? TRUE : FALSE);
  }
  return TRUE;
}

// Moves the record to the end of another host's list and returns the old host, or null when the
// child is unknown or the new host is no window. The handle stays the same.
HWND _uint_vwin_set_parent(HWND window, HWND host) {
  if (!on()) return SetParent(window, host);
  ui_vwin_t* child = _uint_vwin_record(window);
  if (child == nullptr || IsWindow(host) == FALSE) return nullptr;
  const HWND old_host = child->host;
  if (old_host == host) return old_host;
  bool had_focus = false;
  if (ui_vwin_list_t* list = uvw_list_of(old_host)) {
    if (child->shown != 0) InvalidateRect(old_host, &child->rect, TRUE);
    if (list->focus == child) {
      // Remembers whether the child really had the focus, not just its old host's entry, so that
      // the focus can follow it to the new host.
      had_focus = GetFocus() == old_host;
      list->focus = nullptr;
    }
    if (list->capture == child) {
      if (GetCapture() == old_host) _uint_release_capture();
      list->capture = nullptr;
    }
    if (list->hot == child) list->hot = nullptr;
    // The old list may be deleted by this call, so its references to the child are cleared before
    // it.
    remove_from_list(old_host, list, child);
  }
  ui_vwin_list_t* list = list_for_new_child(host);
  child->index = static_cast<int>(list->children.size());
  list->children.push_back(child);
  child->host = host;
  // The child must already be in the new list and have its new host, because _uint_vwin_set_focus
  // works through both.
  if (had_focus) _uint_vwin_set_focus(window);
  uvw_recompute_shown(list, child);
  if (child->shown != 0) InvalidateRect(host, &child->rect, TRUE);
  return old_host;
}

HWND _uint_vwin_get_parent(HWND window) {
  if (!on()) return GetParent(window);
  ui_vwin_t* child = _uint_vwin_record(window);
  return child != nullptr ? child->host : nullptr;
}

// A child's siblings are found by its index, so stacking order is list order. An index outside the
// list, or a command not handled here, gives null: the next of the last child, for instance. For a
// real window just GW_CHILD is answered, with the first child.
HWND _uint_vwin_get_window(HWND window, UINT command) {
  if (!on()) return GetWindow(window, command);
  if (ui_vwin_t* child = _uint_vwin_record(window)) {
    ui_vwin_list_t* list = uvw_list_of(child->host);
    if (list == nullptr) return nullptr;
    const auto& kids = list->children;
    const int n = static_cast<int>(kids.size());
    int at = -1;
    if (command == GW_HWNDFIRST) at = 0;
    if (command == GW_HWNDLAST) at = n - 1;
    if (command == GW_HWNDNEXT) at = child->index + 1;
    if (command == GW_HWNDPREV) at = child->index - 1;
    return at >= 0 && at < n ? uvw_handle(kids[static_cast<size_t>(at)]) : nullptr;
  }
  if (command != GW_CHILD) return nullptr;
  ui_vwin_list_t* list = _uint_vwin_child_data(window);
  return list != nullptr && !list->children.empty() ? uvw_handle(list->children.front()) : nullptr;
}

LONG_PTR _uint_vwin_get_window_long(HWND window, int index) {
  if (!on()) return GetWindowLongPtrW(window, index);
  ui_vwin_t* child = _uint_vwin_record(window);
  if (child == nullptr) return 0;
  switch (index) {
    case GWLP_USERDATA: return child->user_data;
    case GWL_STYLE: return static_cast<LONG_PTR>(child->style);
    case GWLP_ID: return child->id;
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(child->host);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(child->instance);
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(child->proc);
    default: return 0;
  }
}

LONG_PTR _uint_vwin_set_window_long(HWND window, int index, LONG_PTR value) {
  if (!on()) return SetWindowLongPtrW(window, index, value);
  ui_vwin_t* child = _uint_vwin_record(window);
  if (child == nullptr) return 0;
  // The former value is read before the change and returned, as SetWindowLongPtrW does; an index
  // that is not handled changes nothing and gives 0.
  const LONG_PTR before = _uint_vwin_get_window_long(window, index);
  switch (index) {
    case GWLP_USERDATA: child->user_data = value; break;
    case GWL_STYLE: child->style = static_cast<DWORD>(value); break;
    case GWLP_ID: child->id = value; break;
    // Setting the parent goes through the full move between hosts, whose result, the old host, is
    // already the former value.
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(_uint_vwin_set_parent(window, reinterpret_cast<HWND>(value)));
    case GWLP_HINSTANCE: child->instance = reinterpret_cast<HINSTANCE>(value); break;
    case GWLP_WNDPROC:
      // A null procedure is replaced by the default one, so proc can be called without a test
      // elsewhere.
      child->proc = value != 0 ? reinterpret_cast<WNDPROC>(value) : _uint_vwin_default_proc;
      break;
    default: return 0;
  }
  return before;
}

LONG_PTR _uint_vwin_get_style(HWND window, int index) {
  if (!on()) return GetWindowLongPtrW(window, index);
  ui_vwin_t* child = _uint_vwin_record(window);
  return child != nullptr && index == GWL_STYLE ? static_cast<LONG_PTR>(child->style) : 0;
}

WORD _uint_vwin_get_class_word(HWND window, int index) {
  if (!on()) return static_cast<WORD>(GetClassLongPtrW(window, index));
  ui_vwin_t* child = _uint_vwin_record(window);
  return child != nullptr && index == GCW_ATOM ? child->class_atom : 0;
}

HANDLE _uint_vwin_get_prop(HWND window, LPCWSTR name) {
  if (!on()) return GetPropW(window, name);
  ui_vwin_t* child = _uint_vwin_record(window);
  if (child == nullptr) return nullptr;
  for (const ui_vwin_prop& p : child->props)
    if (p.name == name) return p.value;
  return nullptr;
}

BOOL _uint_vwin_set_prop(HWND window, LPCWSTR name, HANDLE value) {
  if (!on()) return SetPropW(window, name, value);
  ui_vwin_t* child = _uint_vwin_record(window);
  if (child == nullptr) return FALSE;
  // An existing entry is overwritten, so a name occurs at most once. A null value is stored like
  // any other and does not remove the entry.
  for (ui_vwin_prop& p : child->props) {
    if (p.name == name) {
      p.value = value;
      return TRUE;
    }
  }
  child->props.push_back({name, value});
  return TRUE;
}

// ---- Geometry ---------------------------------------------------------------

BOOL _uint_vwin_get_client_rect(HWND window, RECT* rect) {
  if (!on()) return GetClientRect(window, rect);
  ui_vwin_t* child = _uint_vwin_record(window);
  if (child == nullptr) return FALSE;
  *rect = RECT{0, 0, child->rect.right - child->rect.left, child->rect.bottom - child->rect.top};
  return TRUE;
}

// Gives the child's place within the context it draws in. A virtual child draws in the host's
// context, so its corner matters: {10,10,60,30}. A real window has a context of its own, and its
// client rectangle starts at 0, 0.
BOOL _uint_vwin_get_rect(HWND window, RECT* rect) {
  if (!on()) return GetClientRect(window, rect);
  ui_vwin_t* child = _uint_vwin_record(window);
  if (child == nullptr) return FALSE;
  *rect = child->rect;
  return TRUE;
}

BOOL _uint_vwin_get_window_rect(HWND window, RECT* rect) {
  if (!on()) return GetWindowRect(window, rect);
  ui_vwin_t* child = _uint_vwin_record(window);
  if (child == nullptr) return FALSE;
  POINT origin{0, 0};
  ClientToScreen(child->host, &origin);
  *rect = offset(child->rect, origin.x, origin.y);
  return TRUE;
}

BOOL _uint_vwin_client_to_screen(HWND window, POINT* point) {
  if (!on()) return ClientToScreen(window, point);
  ui_vwin_t* child = _uint_vwin_record(window);
  if (child == nullptr) return FALSE;
  // The point goes from child to host coordinates first and then to the screen;
  // _uint_vwin_screen_to_client takes the same steps backwards.
  point->x += child->rect.left;
  point->y += child->rect.top;
  return ClientToScreen(child->host, point);
}

BOOL _uint_vwin_screen_to_client(HWND window, POINT* point) {
  if (!on()) return ScreenToClient(window, point);
  ui_vwin_t* child = _uint_vwin_record(window);
  if (child == nullptr || ScreenToClient(child->host, point) == FALSE) return FALSE;
  point->x -= child->rect.left;
  point->y -= child->rect.top;
  return TRUE;
}

// ---- Painting ---------------------------------------------------------------

namespace {

// The host's area that rect (the child's coordinates; null: all of it)
// covers of a shown child; false when it covers nothing.
bool shown_area(const ui_vwin_t* child, const RECT* rect, RECT* out) {
  if (child->shown == 0) return false;
  *out = child->rect;
  if (rect != nullptr && !intersect(out, offset(*rect, child->rect.left, child->rect.top), child->rect)) return false;
  return !empty(*out);
}

}  // namespace

BOOL _uint_vwin_invalidate_rect(HWND window, const RECT* rect, BOOL erase) {
  if (!on()) return InvalidateRect(window, rect, erase);
  ui_vwin_t* child = _uint_vwin_record(window);
  if (child == nullptr) return FALSE;
  RECT r;
  // A child that is not shown, or a rectangle outside it, is no error: there is nothing to
  // invalidate, and the answer is TRUE.
  if (!shown_area(child, rect, &r)) return TRUE;
  // dirty records that the pixels are outdated, which stops _uint_vwin_set_window_pos from copying
  // them until the child is validated.
  child->dirty = 1;
  return InvalidateRect(child->host, &r, erase);
}

BOOL _uint_vwin_validate_rect(HWND window, const RECT* rect) {
  if (!on()) return ValidateRect(window, rect);
  ui_vwin_t* child = _uint_vwin_record(window);
  if (child == nullptr) return FALSE;
  RECT r;
  if (!shown_area(child, rect, &r)) return TRUE;
  child->dirty = 0;
  return ValidateRect(child->host, &r);
}

BOOL _uint_vwin_redraw_window(HWND window, const RECT* rect, HRGN region, UINT flags) {
  if (!on()) return RedrawWindow(window, rect, region, flags);
  ui_vwin_t* child = _uint_vwin_record(window);
  if (child == nullptr) return FALSE;
  if (child->shown == 0) return TRUE;
  RECT r{};
  const RECT* use = nullptr;
  if (rect != nullptr) {
    // Without overlap r becomes all zeros. It is passed on still, because a null rectangle would
    // mean the whole host.
    intersect(&r, offset(*rect, child->rect.left, child->rect.top), child->rect);
    use = &r;
  } else if (region == nullptr) {
    r = child->rect;
    use = &r;
  }
  return RedrawWindow(child->host, use, region, flags);
}

BOOL _uint_vwin_update_window(HWND window) {
  if (!on()) return UpdateWindow(window);
  ui_vwin_t* child = _uint_vwin_record(window);
  if (child == nullptr) return FALSE;
  // The child is painted at once just when the host's update region reaches it, as UpdateWindow
  // does for a real window.
  if (child->shown != 0 && IsWindowVisible(child->host) != FALSE && update_region_touches(child->host, child->rect)) {
    child->proc(window, WM_PAINT, 0, 0);
    // The procedure may have destroyed the child, hence the new lookup. Validating keeps the area
    // from being painted again with the host.
    if (_uint_vwin_record(window) != nullptr) _uint_vwin_validate_rect(window, nullptr);
  }
  return TRUE;
}

BOOL _uint_vwin_scroll_window(HWND window, int dx, int dy, const RECT* rect, const RECT* clip) {
  const BOOL done = ScrollWindow(window, dx, dy, rect, clip);
  // Children move along just when the whole client area was scrolled, that is with no rectangle
  // given. The window here is the host, which is a real one.
  if (!on() || done == FALSE || rect != nullptr) return done;
  if (ui_vwin_list_t* list = _uint_vwin_child_data(window)) {
    for (ui_vwin_t* child : list->children) child->rect = offset(child->rect, dx, dy);
  }
  return done;
}

// Builds by hand what BeginPaint gives a real window: the host's context clipped to the part of
// its update region inside the child. The update region is left as it is until
// _uint_vwin_end_paint validates the child, so the two calls belong together.
HDC _uint_vwin_begin_paint(HWND window, PAINTSTRUCT* paint) {
  if (!on()) return BeginPaint(window, paint);
  ui_vwin_t* child = _uint_vwin_record(window);
  if (child == nullptr) return nullptr;
  *paint = PAINTSTRUCT{};
  HDC dc = GetDC(child->host);
  if (dc == nullptr) return nullptr;
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(child->host, clip, FALSE);
  HRGN area = CreateRectRgnIndirect(&child->rect);
  CombineRgn(clip, clip, area, RGN_AND);
  DeleteObject(area);
  // Taken before the offset below, so rcPaint is in the host's client coordinates, not relative to
  // the child's corner.
  GetRgnBox(clip, &paint->rcPaint);
  const POINT origin = dc_origin(dc);
  // A clip region is in device units, so it is moved by the device point of the logical origin.
  // With an origin at (5, 5), a region starting at 10 has to start at 15.
  OffsetRgn(clip, origin.x, origin.y);
  SelectClipRgn(dc, clip);
  DeleteObject(clip);
  paint->hdc = dc;
  return dc;
}

BOOL _uint_vwin_end_paint(HWND window, const PAINTSTRUCT* paint) {
  if (!on()) return EndPaint(window, paint);
  ui_vwin_t* child = _uint_vwin_record(window);
  if (child == nullptr) return FALSE;
  if (paint->hdc != nullptr) {
    // The clipping is removed before the context is released, so it does not outlast this child's
    // painting.
    SelectClipRgn(paint->hdc, nullptr);
    _uint_vwin_validate_rect(window, nullptr);
    ReleaseDC(child->host, paint->hdc);
  }
  return TRUE;
}

// Paints a window by having it print its client area into the paint context, so one drawing
// routine serves both WM_PAINT and WM_PRINTCLIENT.
LRESULT _uint_vwin_paint_by_print(HWND window) {
  PAINTSTRUCT ps{};
  HDC dc = _uint_vwin_begin_paint(window, &ps);
  _uint_vwin_call_proc(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  _uint_vwin_end_paint(window, &ps);
  return 0;
}

// Selects the child's rectangle, cut by region if there is one, so drawing can't leave the child
// whatever the caller passes. region is expected in device units, and the child's corners are
// converted to match. The caller keeps region; the temporary one is deleted here.
int _uint_vwin_select_clip_rgn(HWND window, HDC dc, HRGN region, int mode) {
  if (!on()) return ExtSelectClipRgn(dc, region, mode);
  ui_vwin_t* child = _uint_vwin_record(window);
  if (child == nullptr) return ERROR;
  POINT corners[2] = {{child->rect.left, child->rect.top}, {child->rect.right, child->rect.bottom}};
  LPtoDP(dc, corners, 2);
  HRGN clip = CreateRectRgn(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
  if (region != nullptr) CombineRgn(clip, clip, region, RGN_AND);
  const int kind = ExtSelectClipRgn(dc, clip, mode);
  DeleteObject(clip);
  return kind;
}

HDC _uint_vwin_get_dc(HWND window) {
  if (!on()) return GetDC(window);
  ui_vwin_t* child = _uint_vwin_record(window);
  if (child == nullptr) return nullptr;
  HDC dc = GetDC(child->host);
  // The context is the host's and keeps the host's origin; it is just clipped to the child.
  // Callers have to add the child's corner when they draw.
  if (dc != nullptr) _uint_vwin_select_clip_rgn(window, dc, nullptr, RGN_COPY);
  return dc;
}

int _uint_vwin_release_dc(HWND window, HDC dc) {
  if (!on()) return ReleaseDC(window, dc);
  ui_vwin_t* child = _uint_vwin_record(window);
  if (child == nullptr) return 0;
  SelectClipRgn(dc, nullptr);
  return ReleaseDC(child->host, dc);
}

HDC _uint_vwin_get_dc_ex(HWND window, HRGN region, DWORD flags) {
  if (!on()) return GetDCEx(window, region, flags);
  ui_vwin_t* child = _uint_vwin_record(window);
  if (child == nullptr) return nullptr;
  // The region is not handed to GetDCEx but selected afterwards, so it gets cut to the child's
  // rectangle.
  HDC dc = GetDCEx(child->host, nullptr, flags);
  if (dc != nullptr) _uint_vwin_select_clip_rgn(window, dc, region, RGN_COPY);
  return dc;
}

// Used for drawing the host itself: the shown children are cut out of the clipping so that the
// host does not paint over them. With the switch off there is no list, and just the given region
// is selected.
int _uint_vwin_exclude_children(HWND window, HDC dc, HRGN region, int mode) {
  int kind = ExtSelectClipRgn(dc, region, mode);
  if (ui_vwin_list_t* list = _uint_vwin_child_data(window)) {
    for (const ui_vwin_t* child : list->children) {
      if (child->shown != 0) {
        kind = ExcludeClipRect(dc, child->rect.left, child->rect.top, child->rect.right, child->rect.bottom);
      }
    }
  }
  return kind;
}

HDC _uint_vwin_get_host_dc(HWND window) {
  HDC dc = GetDC(window);
  if (dc != nullptr) _uint_vwin_exclude_children(window, dc, nullptr, RGN_COPY);
  return dc;
}

// ---- Capture, focus and the pointer -----------------------------------------

namespace {

// The child the list names for a toolkit window other than the
// application window, else the window.
HWND listed_child(HWND window, ui_vwin_t* ui_vwin_list_t::*field) {
  if (window == nullptr || window == _uint_get_app_window()) return window;
  // A window without a list, or with nothing in that field, stands for itself, so the caller gets
  // either a child's handle or the real window.
  ui_vwin_list_t* list = _uint_vwin_child_data(window);
  return list != nullptr && list->*field != nullptr ? uvw_handle(list->*field) : window;
}

BOOL is_listed(HWND window, HWND system, ui_vwin_t* ui_vwin_list_t::*field) {
  if (!on()) return window != nullptr && window == system ? TRUE : FALSE;
  ui_vwin_t* child = _uint_vwin_record(window);
  // The system knows the host alone, so two things must hold: the host has the state in question,
  // and its list names this child for it.
  if (child == nullptr || child->host != system) return FALSE;
  ui_vwin_list_t* list = uvw_list_of(child->host);
  return list != nullptr && list->*field == child ? TRUE : FALSE;
}

}  // namespace

HWND _uint_vwin_get_capture() {
  if (!on()) return GetCapture();
  return listed_child(_uint_capture_window(), &ui_vwin_list_t::capture);
}

HWND _uint_vwin_get_focus() {
  if (!on()) return GetFocus();
  return listed_child(_uint_focus_window(), &ui_vwin_list_t::focus);
}

HWND _uint_vwin_get_hot() {
  if (!on()) return _uint_get_hover_window();
  return listed_child(_uint_get_hover_window(), &ui_vwin_list_t::hot);
}

BOOL _uint_vwin_has_capture(HWND window) { return is_listed(window, GetCapture(), &ui_vwin_list_t::capture); }

BOOL _uint_vwin_has_focus(HWND window) { return is_listed(window, GetFocus(), &ui_vwin_list_t::focus); }

BOOL _uint_vwin_is_hot(HWND window) { return is_listed(window, _uint_get_hover_window(), &ui_vwin_list_t::hot); }

HWND _uint_vwin_set_capture(HWND window) {
  if (!on()) return _uint_set_capture(window);
  ui_vwin_t* child = _uint_vwin_record(window);
  if (child == nullptr) return nullptr;
  const HWND before = _uint_vwin_get_capture();
  if (before == window) return before;
  const HWND host = child->host;
  ui_vwin_list_t* list = uvw_list_of(host);
  if (list == nullptr) return before;
  // The entry is made before the host takes the capture, so that messages caused by that already
  // find the child. The former holder was read above, since it comes from this same entry.
  list->capture = child;
  if (GetCapture() != host) {
    _uint_set_capture(host);
  } else if (ui_vwin_t* old = _uint_vwin_record(before); old != nullptr && old->host == host) {
    // The host keeps the capture, so the system reports no change; the child that loses it to a
    // sibling is told by hand.
    old->proc(before, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(host));
  }
  return before;
}

BOOL _uint_vwin_release_capture() {
  if (on()) {
    const HWND w = _uint_capture_window();
    if (w != nullptr && w != _uint_get_app_window()) {
      // The entry is cleared first, so that handlers running during the release no longer see a
      // child with the capture.
      if (ui_vwin_list_t* list = _uint_vwin_child_data(w)) list->capture = nullptr;
    }
  }
  return _uint_release_capture();
}

HWND _uint_vwin_set_focus(HWND window) {
  if (!on()) return _uint_set_focus_if_active(window);
  ui_vwin_t* child = _uint_vwin_record(window);
  // The child must be visible and not disabled: of the two bits, just WS_VISIBLE may be set.
  if (child == nullptr || (child->style & (WS_VISIBLE | WS_DISABLED)) != WS_VISIBLE) return nullptr;
  const HWND before = _uint_vwin_get_focus();
  const HWND host = child->host;
  ui_vwin_list_t* list = uvw_list_of(host);
  if (list == nullptr) return before;
  if (GetFocus() != host) {
    // The host does not have the focus yet. The child is entered first, so it can be found as soon
    // as the host gets WM_SETFOCUS.
    list->focus = child;
    _uint_set_focus_if_active(host);
  } else if (list->focus != child) {
    ui_vwin_t* old = list->focus;
    // The host already has the focus, so the system sends nothing and both messages are sent by
    // hand. The entry is empty in between, so a handler that asks for the focus during
    // WM_KILLFOCUS does not get the old child.
    list->focus = nullptr;
    if (old != nullptr) {
      DestroyCaret();
      old->proc(uvw_handle(old), WM_KILLFOCUS, reinterpret_cast<WPARAM>(host), 0);
    } else {
      _uint_send_message(host, WM_KILLFOCUS, 0, 0);
    }
    // The handler of WM_KILLFOCUS may have destroyed the child or the whole list, so both are
    // looked up again.
    if (_uint_vwin_record(window) == nullptr) return before;
    list = uvw_list_of(host);
    if (list == nullptr) return before;
    list->focus = child;
    // The procedure is called directly below, past _uint_vwin_call_proc, so the notification it
    // would make is made here.
    _uint_vwin_notify_focus(window);
    child->proc(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(host), 0);
  }
  return before;
}

// Gives the focus to the host itself rather than to one of its children. If the host already has
// it, the focused child gets WM_KILLFOCUS and the host WM_SETFOCUS by hand, as the system sees no
// change.
HWND _uint_vwin_set_focus_default(HWND window) {
  if (!on()) return _uint_set_focus_if_active(window);
  if (IsWindowVisible(window) == FALSE || IsWindowEnabled(window) == FALSE) return nullptr;
  ui_vwin_list_t* list = _uint_vwin_child_data(window);
  if (list == nullptr) return _uint_set_focus_if_active(window);
  if (GetFocus() != window) {
    list->focus = nullptr;
    return _uint_set_focus_if_active(window);
  }
  if (ui_vwin_t* child = list->focus) {
    list->focus = nullptr;
    DestroyCaret();
    child->proc(uvw_handle(child), WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    _uint_send_message(window, WM_SETFOCUS, 0, 0);
  }
  return window;
}

void _uint_vwin_notify_focus(HWND window) {
  if (!on()) {
    _uint_notify_focus_event(window);
    return;
  }
  ui_vwin_t* child = _uint_vwin_record(window);
  if (child == nullptr) return;
  NotifyWinEvent(EVENT_OBJECT_FOCUS, child->host, OBJID_CARET, CHILDID_SELF);
  // The caret has no size and is not shown; it marks the focused child's place for the system. It
  // sits at the child's centre: {10,10,60,30} gives (35, 20).
  CreateCaret(child->host, nullptr, 0, 0);
  SetCaretPos((child->rect.left + child->rect.right) / 2, (child->rect.top + child->rect.bottom) / 2);
}

// A real window answers for itself, with the switch on too.
void _uint_vwin_ime_associate(HWND window, BOOL turn_on) {
  HWND target = window;
  if (ui_vwin_t* child = on() ? _uint_vwin_record(window) : nullptr; child != nullptr) target = child->host;
  // IACE_DEFAULT restores the window's default input context, while 0 with a null context takes it
  // away. For a child this affects the host, and so all children in it.
  ImmAssociateContextEx(target, nullptr, turn_on != FALSE ? IACE_DEFAULT : 0);
}

int _uint_vwin_ime_set_font(HWND window, const LOGFONTW* font) {
  ui_vwin_t* child = on() ? _uint_vwin_record(window) : nullptr;
  return _uint_ime_set_font(child != nullptr ? child->host : window, font);
}

int _uint_vwin_ime_set_position(HWND window, int x, int y, const RECT* area) {
  ui_vwin_t* child = on() ? _uint_vwin_record(window) : nullptr;
  if (child == nullptr) return _uint_ime_set_position(window, x, y, area);
  const int dx = child->rect.left;
  const int dy = child->rect.top;
  // For a child, both the point and the area are shifted to host coordinates, so area must not be
  // null here.
  const RECT moved{area->left + dx, area->top + dy, area->right + dx, area->bottom + dy};
  return _uint_ime_set_position(child->host, x + dx, y + dy, &moved);
}
