// The message side of the virtual child windows: the child under a point,
// the child a host's message is for, and the host's filter that paints,
// erases and routes input, focus, capture and crossing to the children.
#include <algorithm>
#include <cstring>
#include <vector>

#include "plat/gdi.h"
#include "plat/nonclient.h"
#include "plat/thread.h"
#include "plat/wm_input.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"
#include "vwin_internal.h"

namespace {

constexpr UINT kSwpNoClientSize = 0x0800;
constexpr UINT kImeStartComposition = 0x010D;
constexpr UINT kImeComposition = 0x010F;
constexpr UINT kImeChar = 0x0286;

// Against re-entry while the erase is sent to the host again.
bool g_erasing = false;

// The right and bottom edges lie outside, so two rectangles side by side never both claim a point:
// x = 10 is outside {0,0,10,10} and inside {10,0,20,10}.
bool contains(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Sharing only an edge is no touch: for {0,0,10,10} and {10,0,20,10} the larger left, 10, is not
// below the smaller right, 10. An empty rectangle touches nothing.
bool touches(const RECT& a, const RECT& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

bool enabled(const ui_vwin_t* child) { return (child->style & WS_DISABLED) == 0; }

// Messages that follow the focus child and not the pointer; route tests for them before it applies
// the point rule.
bool key_message(UINT message) {
  return (message >= WM_KEYDOWN && message <= 0x107) || (message >= kImeStartComposition && message <= kImeComposition) ||
         message == WM_INPUTLANGCHANGE || message == kImeChar || message == UINT_VWIN_KEY;
}

// The point rule: the capture child, the host while it holds the system
// capture, else the child under the point.
HWND by_point(HWND host, ui_vwin_list_t* list, int x, int y) {
  // Capture wins even when the point is outside the child, so a drag that leaves it still reaches
  // it.
  if (list->capture != nullptr) return uvw_handle(list->capture);
  if (GetCapture() == host) return host;
  // The answer is null when the point is outside the host's client area; callers treat that like
  // the host itself.
  return _uint_vwin_child_from_point(host, x, y, CWP_SKIPDISABLED | CWP_SKIPINVISIBLE);
}

HWND screen_point_rule(HWND host, ui_vwin_list_t* list, LPARAM lparam) {
  // The signed macros matter here: a screen coordinate is negative on a monitor left of or above
  // the primary one.
  POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  ScreenToClient(host, &p);
  return by_point(host, list, p.x, p.y);
}

// Picks the receiver and delivers nothing. The host's own handle means that no child is concerned.
// It is not purely a query: WM_SETFOCUS may drop the remembered focus child.
HWND route(HWND host, ui_vwin_list_t* list, UINT message, WPARAM wparam, LPARAM lparam) {
  const auto child_or_host = [host](ui_vwin_t* child) { return child != nullptr ? uvw_handle(child) : host; };
  switch (message) {
    case WM_SETFOCUS:
      // One comparison tests both bits: visible must be set and disabled clear.
      if (list->focus != nullptr && (list->focus->style & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE) {
        return uvw_handle(list->focus);
      }
      // A hidden or disabled child loses the focus for good, so later key messages go to the host
      // too.
      list->focus = nullptr;
      return host;
    case WM_KILLFOCUS:
      // wparam is the window that gains the focus. When that is the host itself, the child is not
      // told.
      return reinterpret_cast<HWND>(wparam) == host ? host : child_or_host(list->focus);
    case WM_CANCELMODE:
      return GetCapture() == host ? child_or_host(list->capture) : host;
    case WM_CAPTURECHANGED:
      return child_or_host(list->capture);
    case WM_SETCURSOR: {
      // The lparam of WM_SETCURSOR holds a hit code and a message number, not a point, so the
      // position comes from the last message retrieved, in screen coordinates.
      const DWORD pos = GetMessagePos();
      return screen_point_rule(host, list, static_cast<LPARAM>(pos));
    }
    case WM_NCHITTEST:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      return screen_point_rule(host, list, lparam);
    case UINT_VWIN_ENTER:
      // crossing_from_outside sends the host messages with this bit set; they are about the host
      // itself and must not be routed down to a child again.
      if ((wparam & UINT_CROSSING_VIRTUAL_BIT) != 0) return host;
      return by_point(host, list, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
    case UINT_VWIN_LEAVE:
      if ((wparam & UINT_CROSSING_VIRTUAL_BIT) != 0) return host;
      if (GetCapture() == host && list->capture == nullptr) return host;
      // On a leave the pointer is already elsewhere, so the child last entered is the receiver,
      // not the one under the point.
      return child_or_host(list->hot);
    default:
      break;
  }
  if (key_message(message)) return child_or_host(list->focus);
  if (uvw_point_message(message)) return by_point(host, list, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
  return host;
}

// The target must be a live virtual child, since its record is used at once. Points become
// relative to the child: with its corner at (40, 10), host point (50, 30) arrives as (10, 20).
LRESULT call_child(HWND target, UINT message, WPARAM wparam, LPARAM lparam) {
  ui_vwin_t* child = _uint_vwin_record(target);
  if (uvw_point_message(message)) lparam = uvw_shift_point(lparam, -child->rect.left, -child->rect.top);
  return _uint_vwin_call_proc(target, message, wparam, lparam);
}

// Routes the message; 1 with the child's answer when a child took it.
int forward(HWND host, ui_vwin_list_t* list, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  const HWND target = route(host, list, message, wparam, lparam);
  // In both cases *result stays untouched and the host handles the message itself.
  if (target == host || target == nullptr) return 0;
  *result = call_child(target, message, wparam, lparam);
  return 1;
}

// The detail goes in the high word and the low word is kept: wparam 0x0001 with detail 3 gives
// 0x00030001.
WPARAM with_detail(WPARAM wparam, int detail) { return (wparam & 0xFFFF) | static_cast<WPARAM>(detail) << 16; }

LPARAM into(const ui_vwin_t* child, LPARAM lparam) {
  return uvw_shift_point(lparam, -child->rect.left, -child->rect.top);
}

void recompute_all(ui_vwin_list_t* list) {
  list->recompute = 0;
  for (ui_vwin_t* child : list->children) uvw_recompute_shown(list, child);
}

// Compares the child that would get this move with the hot one and sends the leave and enter
// between them; null stands for the host's own area. From host to child A, the host gets a leave
// with INFERIOR and A an enter with ANCESTOR; from A to B both get NONLINEAR.
void crossing_on_move(HWND host, ui_vwin_list_t* list, WPARAM wparam, LPARAM lparam) {
  const HWND target = route(host, list, WM_MOUSEMOVE, wparam, lparam);
  ui_vwin_t* n = target != host ? _uint_vwin_record(target) : nullptr;
  ui_vwin_t* o = list->hot;
  if (n == o) return;
  if (o == nullptr) {
    _uint_send_message(host, UINT_VWIN_LEAVE, with_detail(wparam, UINT_DETAIL_INFERIOR), lparam);
  } else if (enabled(o)) {
    const int detail = n == nullptr ? UINT_DETAIL_ANCESTOR : UINT_DETAIL_NONLINEAR;
    o->proc(uvw_handle(o), UINT_VWIN_LEAVE, with_detail(wparam, detail), into(o, lparam));
  }
  // The leave handler may have destroyed the host's list or the new child, so both are looked up
  // again before use. If the child is gone, the host counts as entered.
  list = uvw_list_of(host);
  if (list == nullptr) return;
  if (n != nullptr && _uint_vwin_record(uvw_handle(n)) == nullptr) n = nullptr;
  // Set before the enter is sent, so its handler already finds the new hot child.
  list->hot = n;
  if (n == nullptr) {
    _uint_send_message(host, UINT_VWIN_ENTER, with_detail(wparam, UINT_DETAIL_INFERIOR), lparam);
  } else if (enabled(n)) {
    const int detail = o == nullptr ? UINT_DETAIL_ANCESTOR : UINT_DETAIL_NONLINEAR;
    n->proc(uvw_handle(n), UINT_VWIN_ENTER, with_detail(wparam, detail), into(n, lparam));
  }
}

// Handles the pointer entering or leaving the host from another window while a child is concerned:
// one incoming message becomes one for the host, marked virtual, and one for the child. Returns 0
// when the host should take the message as it came.
int crossing_from_outside(HWND host, ui_vwin_list_t* list, UINT message, WPARAM wparam, LPARAM lparam,
                          LRESULT* result) {
  const HWND target = route(host, list, message, wparam, lparam);
  if (target == host || target == nullptr) return 0;
  ui_vwin_t* child = _uint_vwin_record(target);
  if (message == UINT_VWIN_ENTER) list->hot = child;
  // The point rule skips disabled children, so one can only get here through capture or as the hot
  // child. An enter is then swallowed, while a leave goes on to the host.
  if (!enabled(child)) {
    if (message == UINT_VWIN_LEAVE) list->hot = nullptr;
    return message == UINT_VWIN_ENTER ? 1 : 0;
  }
  const int incoming = static_cast<int>(HIWORD(wparam));
  // The details follow the X11 crossing scheme, with the host as the window passed through. An
  // incoming INFERIOR means that the pointer was within the host's tree already, so the host
  // crosses nothing: for_host 0 suppresses its message.
  int for_child = incoming, for_host = UINT_DETAIL_NONLINEAR_VIRTUAL;
  if (incoming == UINT_DETAIL_ANCESTOR) {
    for_child = UINT_DETAIL_ANCESTOR;
    for_host = UINT_DETAIL_VIRTUAL;
  } else if (incoming == UINT_DETAIL_INFERIOR) {
    for_child = UINT_DETAIL_NONLINEAR;
    for_host = 0;
  }
  const LPARAM point = into(child, lparam);
  const WPARAM host_wparam = with_detail(wparam, for_host) | UINT_CROSSING_VIRTUAL_BIT;
  // Outer before inner on the way in; the leave below runs inner before outer.
  if (message == UINT_VWIN_ENTER && for_host != 0) _uint_send_message(host, message, host_wparam, point);
  // The host's handler may have destroyed the child; its procedure must not be called then.
  if (_uint_vwin_record(target) == nullptr) return 1;
  *result = child->proc(target, message, with_detail(wparam, for_child), point);
  if (message == UINT_VWIN_LEAVE) {
    if (for_host != 0) _uint_send_message(host, message, host_wparam, point);
    if (ui_vwin_list_t* now = uvw_list_of(host)) now->hot = nullptr;
  }
  return 1;
}

// Rectangles, overlapping or not, as one region.
HRGN region_of(const std::vector<RECT>& rects) {
  // The buffer is laid out as RGNDATA: the header, then the rectangles with no gap. The caller
  // owns the region returned and must delete it.
  std::vector<unsigned char> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  RGNDATAHEADER header{};
  header.dwSize = sizeof header;
  header.iType = RDH_RECTANGLES;
  header.nCount = static_cast<DWORD>(rects.size());
  header.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
  std::memcpy(data.data(), &header, sizeof header);
  if (!rects.empty()) std::memcpy(data.data() + sizeof header, rects.data(), rects.size() * sizeof(RECT));
  HRGN made = ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<const RGNDATA*>(data.data()));
  if (made != nullptr) return made;
  // Slower way to the same area, one union at a time, for when ExtCreateRegion fails.
  made = CreateRectRgn(0, 0, 0, 0);
  HRGN one = CreateRectRgn(0, 0, 0, 0);
  for (const RECT& r : rects) {
    SetRectRgn(one, r.left, r.top, r.right, r.bottom);
    CombineRgn(made, made, one, RGN_OR);
  }
  DeleteObject(one);
  return made;
}

// Paints the children first, each through WM_PRINTCLIENT on the host's dc with its own clip, then
// the host in what is left of the update region.
void paint(HWND host, ui_vwin_list_t* list, LRESULT* result) {
  PAINTSTRUCT ps{};
  HRGN update = CreateRectRgn(0, 0, 0, 0);
  // Must come before BeginPaint, which validates the window and leaves the update region empty.
  GetUpdateRgn(host, update, FALSE);
  HDC dc = BeginPaint(host, &ps);
  // Clip regions are in device units while child rectangles are in client coordinates. With the
  // dc's origin at (5, 7), every region is moved by (5, 7) before it is selected.
  const POINT origin = [dc] {
    POINT p{0, 0};
    LPtoDP(dc, &p, 1);
    return p;
  }();
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  // What the children painted leaves the host's update region: the update
  // less each painted child's rectangle (a clean child's clip being its
  // rectangle within the update). Gathered and made one region at the end:
  // a union per child grows quadratically with the children.
  std::vector<RECT> painted;
  // A copy: a child's procedure may change the list.
  const std::vector<ui_vwin_t*> children = list->children;
  painted.reserve(children.size());
  for (ui_vwin_t* child : children) {
    // An earlier child's procedure may have destroyed or hidden this one since the copy was made.
    if (_uint_vwin_record(uvw_handle(child)) == nullptr || child->shown == 0) continue;
    const bool touching = RectInRegion(update, &child->rect) != FALSE;
    if (child->dirty == 0 && !touching) continue;
    SetRectRgn(clip, child->rect.left, child->rect.top, child->rect.right, child->rect.bottom);
    if (child->dirty != 0) {
      // Cleared before the procedure runs, so a mark set during the painting survives. The clip of
      // a dirty child is not narrowed to the update region.
      child->dirty = 0;
    } else {
      CombineRgn(clip, clip, update, RGN_AND);
    }
    painted.push_back(child->rect);
    OffsetRgn(clip, origin.x, origin.y);
    SelectClipRgn(dc, clip);
    child->proc(uvw_handle(child), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  }
  HRGN covered = region_of(painted);
  // The host is not asked to paint when the children covered the whole update.
  if (CombineRgn(update, update, covered, RGN_DIFF) != NULLREGION) {
    OffsetRgn(update, origin.x, origin.y);
    SelectClipRgn(dc, update);
    _uint_send_message(host, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  }
  SelectClipRgn(dc, nullptr);
  EndPaint(host, &ps);
  DeleteObject(clip);
  DeleteObject(covered);
  DeleteObject(update);
  *result = 0;
}

// Sends the erase to the host again with the affected children cut out of the clip, so the
// background is not drawn over them first. Returns 0, for an ordinary erase, when the host lacks
// WS_CLIPCHILDREN, no child is affected, or this is the repeated message.
int erase(HWND host, ui_vwin_list_t* list, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  if (g_erasing || (GetWindowLongPtrW(host, GWL_STYLE) & WS_CLIPCHILDREN) == 0) return 0;
  HDC dc = reinterpret_cast<HDC>(wparam);
  HRGN update = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(host, update, FALSE);
  HRGN saved = nullptr;
  int had_clip = 0;
  for (const ui_vwin_t* child : list->children) {
    if (child->shown == 0 || (child->dirty == 0 && RectInRegion(update, &child->rect) == FALSE)) continue;
    // The clip is saved just before the first exclusion; saved staying null also tells, after the
    // loop, that no child was affected.
    if (saved == nullptr) {
      saved = CreateRectRgn(0, 0, 0, 0);
      had_clip = GetClipRgn(dc, saved);
    }
    ExcludeClipRect(dc, child->rect.left, child->rect.top, child->rect.right, child->rect.bottom);
  }
  DeleteObject(update);
  if (saved == nullptr) return 0;
  g_erasing = true;
  *result = _uint_send_message(host, WM_ERASEBKGND, wparam, lparam);
  g_erasing = false;
  // GetClipRgn answers 1 only if there was a clip; otherwise selecting null restores the state of
  // having none.
  SelectClipRgn(dc, had_clip == 1 ? saved : nullptr);
  DeleteObject(saved);
  return 1;
}

void print_children(HWND host, ui_vwin_list_t* list, WPARAM wparam, LPARAM lparam) {
  if ((lparam & PRF_CHILDREN) == 0) return;
  if ((lparam & PRF_CHECKVISIBLE) != 0 && (GetWindowLongPtrW(host, GWL_STYLE) & WS_VISIBLE) == 0) return;
  HDC dc = reinterpret_cast<HDC>(wparam);
  SelectClipRgn(dc, nullptr);
  // A host that was resized while hidden may still have this work pending when it is printed.
  recompute_all(list);
  const std::vector<ui_vwin_t*> children = list->children;
  for (ui_vwin_t* child : children) {
    if (_uint_vwin_record(uvw_handle(child)) == nullptr || child->shown == 0) continue;
    child->proc(uvw_handle(child), WM_PRINT, wparam, lparam);
    // The list runs front to back, so excluding each printed child keeps those behind it from
    // drawing over it. The exclusions stay on the dc when the host goes on to print itself.
    ExcludeClipRect(dc, child->rect.left, child->rect.top, child->rect.right, child->rect.bottom);
  }
}

// Lets the toolkit's top window decide on activation, or, inside a foreign top window, the
// outermost toolkit ancestor on this thread. -1 means no answer, so the host handles the message.
// A window never asks itself, which ends the chain.
LRESULT mouse_activate(HWND host, WPARAM wparam, LPARAM lparam) {
  const HWND top = reinterpret_cast<HWND>(wparam);
  if (top == nullptr || top == host) return -1;
  if (_uint_is_toolkit_window(top) != 0) return _uint_send_message(top, WM_MOUSEACTIVATE, wparam, lparam);
  HWND outermost = nullptr;
  const DWORD thread = GetCurrentThreadId();
  for (HWND w = GetAncestor(host, GA_PARENT); w != nullptr; w = GetAncestor(w, GA_PARENT)) {
    if (GetWindowThreadProcessId(w, nullptr) == thread && _uint_is_toolkit_window(w) != 0) outermost = w;
    // Tested after the window was considered, so the first ancestor that is not a child still
    // counts, but its owner does not.
    if ((GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD) == 0) break;
  }
  if (outermost == nullptr || outermost == top) return -1;
  return _uint_send_message(outermost, WM_MOUSEACTIVATE, wparam, lparam);
}

// Marks the shown children of window's list that the rectangle (client
// coordinates of from) touches; whole: also those it leaves partly
// uncovered.
void mark_children(HWND window, HWND from, const RECT& rect, bool clipped) {
  // The child lists are used only from the thread that owns the window.
  if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId() || IsWindowVisible(window) == FALSE) return;
  ui_vwin_list_t* list = _uint_vwin_child_data(window);
  if (list == nullptr) return;
  POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  MapWindowPoints(from, window, corners, 2);
  const RECT r{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  for (ui_vwin_t* child : list->children) {
    if (child->shown == 0 || child->dirty != 0) continue;
    const RECT& c = child->rect;
    const bool whole_inside = c.left >= r.left && c.top >= r.top && c.right <= r.right && c.bottom <= r.bottom;
    // With clipped, the rectangle is the visible area and children wholly inside it are left
    // alone; otherwise it is a cover and any touched child is marked. For {0,0,100,100}, child
    // {90,0,120,20} is marked either way, child {10,10,30,30} only without clipped.
    if (clipped ? whole_inside : !touches(c, r)) continue;
    child->dirty = 1;
    RECT cut{std::max(c.left, r.left), std::max(c.top, r.top), std::min(c.right, r.right), std::min(c.bottom, r.bottom)};
    // Only the common part is invalidated; a child wholly outside the rectangle is marked dirty
    // without any invalidation.
    if (cut.right > cut.left && cut.bottom > cut.top) InvalidateRect(window, &cut, FALSE);
  }
}

// Carries mark_tree's arguments through the one LPARAM of EnumChildWindows. It may live on the
// stack because the enumeration ends before the call returns.
struct MarkWalk {
  HWND from;
  RECT rect;
  bool clipped;
};

BOOL mark_descendant(HWND w, LPARAM data) {
  const auto* walk = reinterpret_cast<const MarkWalk*>(data);
  mark_children(w, walk->from, walk->rect, walk->clipped);
  return TRUE;
}

void mark_tree(HWND window, HWND from, const RECT& rect, bool clipped) {
  mark_children(window, from, rect, clipped);
  MarkWalk walk{from, rect, clipped};
  // The enumeration covers descendants at every depth, so mark_descendant need not recurse.
  EnumChildWindows(window, mark_descendant, reinterpret_cast<LPARAM>(&walk));
}

}  // namespace

// Null means another thread's window, no child list, or a point outside the client area; the
// window itself means that no child was hit. The first match in the list wins, as the frontmost.
HWND _uint_vwin_child_from_point(HWND window, int x, int y, UINT flags) {
  if (_uint_use_virtual_windows() == 0) return ChildWindowFromPointEx(window, POINT{x, y}, flags);
  if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) return nullptr;
  ui_vwin_list_t* list = _uint_vwin_child_data(window);
  if (list == nullptr) return nullptr;
  RECT client{};
  GetClientRect(window, &client);
  if (!contains(client, x, y)) return nullptr;
  for (ui_vwin_t* child : list->children) {
    if ((flags & CWP_SKIPINVISIBLE) != 0 && (child->style & WS_VISIBLE) == 0) continue;
    if ((flags & CWP_SKIPDISABLED) != 0 && (child->style & WS_DISABLED) != 0) continue;
    if (contains(child->rect, x, y)) return uvw_handle(child);
  }
  return window;
}

// Tells which handle a queued message is meant for, by the same routing as the host's filter,
// without delivering it.
HWND _uint_vwin_translate_mouse_msg(const MSG* m) {
  if (_uint_use_virtual_windows() == 0) return m->hwnd;
  ui_vwin_list_t* list = _uint_vwin_child_data(m->hwnd);
  if (list == nullptr) return m->hwnd;
  const HWND target = route(m->hwnd, list, m->message, m->wParam, m->lParam);
  return target != nullptr ? target : m->hwnd;
}

// Returns 1 when the message is finished, with the answer in *result, and 0 when the host's own
// procedure should still see it. Position changes and activation come before the list test because
// they matter for hosts without virtual children too.
int _uint_vwin_parent_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  if (_uint_use_virtual_windows() == 0) return 0;
  ui_vwin_list_t* list = _uint_vwin_child_data(window);
  if (message == WM_WINDOWPOSCHANGED) {
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(lparam);
    if (pos == nullptr) return 0;
    // Either flag missing counts as a resize, so a frame change that alters only the client area
    // is included.
    const bool resized = (pos->flags & SWP_NOSIZE) == 0 || (pos->flags & kSwpNoClientSize) == 0;
    const bool shown = (pos->flags & SWP_SHOWWINDOW) != 0;
    const bool visible = (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0;
    if (list != nullptr) {
      if (resized) list->recompute = 1;
      // While the host is hidden the resize is only noted; the work is done once it is shown, here
      // or at WM_SHOWWINDOW.
      if ((shown || (resized && visible)) && list->recompute != 0) recompute_all(list);
    }
    const bool moved = (pos->flags & SWP_NOMOVE) == 0 || (pos->flags & SWP_NOSIZE) == 0;
    if (shown || (moved && visible)) {
      RECT client{};
      GetClientRect(window, &client);
      _uint_vwin_mark_overlapped(window, &client);
    }
    return 0;
  }
  if (message == WM_MOUSEACTIVATE) {
    const LRESULT answer = mouse_activate(window, wparam, lparam);
    if (answer == -1) return 0;
    *result = answer;
    return 1;
  }
  if (list == nullptr) return 0;
  switch (message) {
    case WM_DESTROY:
      uvw_free_list(window);
      return 0;
    case WM_NCHITTEST: {
      LRESULT answer = 0;
      // HTTRANSPARENT from a child would make the system look beneath the whole host, so the host
      // answers for itself instead.
      if (forward(window, list, message, wparam, lparam, &answer) == 0 || answer == HTTRANSPARENT) return 0;
      *result = answer;
      return 1;
    }
    case WM_KILLFOCUS: {
      const HWND target = route(window, list, message, wparam, lparam);
      // After route, which reads the focus child, and before the call, so a focus set by the
      // child's handler is kept.
      list->focus = nullptr;
      if (target == window) return 0;
      *result = call_child(target, message, wparam, lparam);
      return 1;
    }
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED: {
      const int took = forward(window, list, message, wparam, lparam, result);
      // The capture child is forgotten whether or not it took the message; the list is fetched
      // again because the handler may have freed it.
      if (ui_vwin_list_t* now = uvw_list_of(window)) now->capture = nullptr;
      return took;
    }
    case WM_PAINT: {
      HRGN update = CreateRectRgn(0, 0, 0, 0);
      GetUpdateRgn(window, update, FALSE);
      bool any = false;
      for (const ui_vwin_t* child : list->children) {
        if (child->shown != 0 && (child->dirty != 0 || RectInRegion(update, &child->rect) != FALSE)) any = true;
      }
      DeleteObject(update);
      // With no child concerned the host paints in its usual way. The update region has only been
      // read so far, so it is still intact for that or for paint.
      if (!any) return 0;
      paint(window, list, result);
      return 1;
    }
    case WM_ERASEBKGND:
      return erase(window, list, wparam, lparam, result);
    case WM_SHOWWINDOW:
      if (wparam == 0) {
        // Hiding drops capture and hot without telling the children.
        list->capture = nullptr;
        list->hot = nullptr;
      } else if (list->recompute != 0) {
        recompute_all(list);
      }
      return 0;
    case WM_MOUSEMOVE: {
      crossing_on_move(window, list, wparam, lparam);
      // The crossing handlers may have freed the list. The move then goes to the hot child just
      // settled, with no second routing.
      list = uvw_list_of(window);
      if (list == nullptr || list->hot == nullptr || !enabled(list->hot)) return 0;
      *result = call_child(uvw_handle(list->hot), message, wparam, lparam);
      return 1;
    }
    case WM_PRINT:
      print_children(window, list, wparam, lparam);
      return 0;
    case UINT_VWIN_ENTER:
    case UINT_VWIN_LEAVE:
      return crossing_from_outside(window, list, message, wparam, lparam, result);
    default:
      break;
  }
  if (message == WM_SETFOCUS || message == WM_SETCURSOR || key_message(message)) {
    return forward(window, list, message, wparam, lparam, result);
  }
  // Only left, right and middle button messages are in this range; the extra buttons and the wheel
  // are left to the host here.
  if (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK) {
    const HWND target = route(window, list, message, wparam, lparam);
    if (target == window || target == nullptr) return 0;
    ui_vwin_t* child = _uint_vwin_record(target);
    // Only a capture child can be disabled here, as the point rule skips such children. The press
    // gets default handling on the host and does not reach the child.
    if (!enabled(child)) {
      *result = DefWindowProcW(window, message, wparam, lparam);
      return 1;
    }
    // As with real windows, a class without CS_DBLCLKS gets a second plain press in place of a
    // double click.
    if ((child->wc.style & CS_DBLCLKS) == 0) {
      if (message == WM_LBUTTONDBLCLK) message = WM_LBUTTONDOWN;
      if (message == WM_RBUTTONDBLCLK) message = WM_RBUTTONDOWN;
      if (message == WM_MBUTTONDBLCLK) message = WM_MBUTTONDOWN;
    }
    *result = call_child(target, message, wparam, lparam);
    return 1;
  }
  return 0;
}

// After a window is shown, moved or resized, marks the virtual children whose pixels it may have
// disturbed: those in its own tree that its client area cuts off, the parent's beneath it, and
// those in sibling windows behind it.
void _uint_vwin_mark_overlapped(HWND window, const RECT* client) {
  if (_uint_use_virtual_windows() == 0 || client == nullptr) return;
  if (IsWindowVisible(window) != FALSE) mark_tree(window, window, *client, true);
  if ((GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) == 0) return;
  if (HWND parent = GetParent(window)) mark_children(parent, window, *client, false);
  RECT own{};
  GetWindowRect(window, &own);
  const DWORD thread = GetCurrentThreadId();
  // GW_HWNDNEXT steps down the z-order, so siblings in front are not visited. Both rectangles are
  // in screen coordinates and can be compared directly.
  for (HWND w = GetWindow(window, GW_HWNDNEXT); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
    if (GetWindowThreadProcessId(w, nullptr) != thread || IsWindowVisible(w) == FALSE) continue;
    RECT other{};
    GetWindowRect(w, &other);
    if (touches(own, other)) mark_tree(w, window, *client, false);
  }
}
