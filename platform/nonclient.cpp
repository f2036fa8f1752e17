// The frame: its sizes from the system metrics, where the client area lies
// in it, and what a point on it is (WM_NCHITTEST).
#include "plat/nonclient.h"

#include <algorithm>
#include <mutex>

#include "plat/error.h"
#include "plat/metrics.h"
#include "wm_internal.h"

namespace {

// The width of the outer frame on each side (no edges, no caption).
POINT outer_frame(DWORD style, DWORD ex_style) {
  if ((style & WS_THICKFRAME) != 0)
    return POINT{GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER),
                 GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER)};
  if ((style & WS_DLGFRAME) != 0 || (ex_style & WS_EX_DLGMODALFRAME) != 0)
    return POINT{GetSystemMetrics(SM_CXFIXEDFRAME), GetSystemMetrics(SM_CYFIXEDFRAME)};
  if ((style & WS_BORDER) != 0) return POINT{GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER)};
  return POINT{0, 0};
}

bool has_caption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }
bool is_tool(DWORD ex_style) { return (ex_style & WS_EX_TOOLWINDOW) != 0; }

bool inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Where the caption's parts lie, in window coordinates; empty rectangles
// for parts the styles leave out.
struct CaptionParts {
  RECT caption{};
  RECT icon{};
  RECT close{};
  RECT max{};
  RECT min{};
  RECT help{};
};

CaptionParts caption_parts(DWORD style, DWORD ex_style, int width) {
  CaptionParts c;
  if (!has_caption(style)) return c;
  const POINT f = outer_frame(style, ex_style);
  const bool tool = is_tool(ex_style);
  const int height = GetSystemMetrics(tool ? SM_CYSMCAPTION : SM_CYCAPTION);
  c.caption = RECT{f.x, f.y, width - f.x, f.y + height};
  if ((style & WS_SYSMENU) == 0) return c;
  const int bw = GetSystemMetrics(tool ? SM_CXSMSIZE : SM_CXSIZE);
  const int bh = GetSystemMetrics(tool ? SM_CYSMSIZE : SM_CYSIZE);
  LONG right = c.caption.right;
  auto take = [&](RECT& r) {
    r = RECT{right - bw, f.y, right, f.y + bh};
    right -= bw;
  };
  take(c.close);
  if (tool) return c;
  if ((style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0) {
    take(c.max);
    take(c.min);
  } else if ((ex_style & WS_EX_CONTEXTHELP) != 0) {
    take(c.help);
  }
  if ((ex_style & WS_EX_DLGMODALFRAME) == 0) c.icon = RECT{f.x, f.y, f.x + bh, f.y + bh};
  return c;
}

// A point of a window of that size, in window coordinates.
LRESULT hit_of(DWORD style, DWORD ex_style, const RECT& client, int width, int height, POINT p) {
  if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) return HTNOWHERE;
  if (inside(client, p)) return HTCLIENT;
  const POINT f = outer_frame(style, ex_style);
  const bool on_frame = p.x < f.x || p.y < f.y || p.x >= width - f.x || p.y >= height - f.y;
  if ((style & WS_THICKFRAME) != 0 && on_frame) {
    // Within a small icon's size of a corner the frame sizes both ways.
    const int kx = f.x + GetSystemMetrics(SM_CXSMICON), ky = f.y + GetSystemMetrics(SM_CYSMICON);
    const bool left = p.x < kx, right = p.x >= width - kx, top = p.y < ky, bottom = p.y >= height - ky;
    if (p.y < f.y) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (p.y >= height - f.y) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    if (p.x < f.x) return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
    return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
  }
  const CaptionParts c = caption_parts(style, ex_style, width);
  if (inside(c.caption, p)) {
    if (inside(c.close, p)) return HTCLOSE;
    if (inside(c.max, p)) return HTMAXBUTTON;
    if (inside(c.min, p)) return HTMINBUTTON;
    if (inside(c.help, p)) return HTHELP;
    if (inside(c.icon, p)) return HTSYSMENU;
    return HTCAPTION;
  }
  return HTBORDER;
}

}  // namespace

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD ex_style) {
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const POINT f = outer_frame(style, ex_style);
  int x = f.x;
  int y = f.y;
  if ((ex_style & WS_EX_CLIENTEDGE) != 0) {
    x += GetSystemMetrics(SM_CXEDGE);
    y += GetSystemMetrics(SM_CYEDGE);
  }
  if ((ex_style & WS_EX_STATICEDGE) != 0) {
    x += GetSystemMetrics(SM_CXBORDER);
    y += GetSystemMetrics(SM_CYBORDER);
  }
  int top = y;
  if (has_caption(style)) top += GetSystemMetrics(is_tool(ex_style) ? SM_CYSMCAPTION : SM_CYCAPTION);
  if (menu) top += GetSystemMetrics(SM_CYMENU);
  rect->left -= x;
  rect->top -= top;
  rect->right += x;
  rect->bottom += y;
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

namespace wm {

RECT client_for(DWORD style, DWORD ex_style, int width, int height) {
  RECT in{0, 0, 0, 0};
  AdjustWindowRectEx(&in, style, FALSE, ex_style);
  RECT c{-in.left, -in.top, width - in.right, height - in.bottom};
  c.right = std::max(c.right, c.left);
  c.bottom = std::max(c.bottom, c.top);
  return c;
}

namespace {

// The cursor of a hit code outside the client area.
WORD frame_cursor(LRESULT hit) {
  switch (hit) {
    case HTLEFT:
    case HTRIGHT: return IDC_SIZEWE;
    case HTTOP:
    case HTBOTTOM: return IDC_SIZENS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return IDC_SIZENWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return IDC_SIZENESW;
    default: return IDC_ARROW;
  }
}

// WM_SETCURSOR: the parent of a child decides first; then the class
// cursor in the client area, the sizing arrows on a sizing frame, the
// arrow elsewhere; a press on a disabled window (HTERROR) beeps.
LRESULT set_cursor(HWND window, WPARAM wparam, LPARAM lparam) {
  HWND parent = nullptr;
  HCURSOR class_cursor = nullptr;
  {
    Manager& m = manager();
    std::lock_guard<std::mutex> g(m.lock);
    Window* w = find(m, window);
    if (w == nullptr) return FALSE;
    parent = w->parent;
    class_cursor = w->cls->info.hCursor;
  }
  if (parent != nullptr && SendMessageW(parent, WM_SETCURSOR, wparam, lparam) != 0) return TRUE;
  const auto hit = static_cast<short>(LOWORD(static_cast<uintptr_t>(lparam)));
  const UINT mouse = HIWORD(static_cast<uintptr_t>(lparam));
  if (hit == HTERROR) {
    if (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN) MessageBeep(0);
    return FALSE;
  }
  if (hit == HTCLIENT) {
    if (class_cursor == nullptr) return FALSE;
    SetCursor(class_cursor);
    return TRUE;
  }
  SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(frame_cursor(hit))));
  return TRUE;
}

}  // namespace

bool frame_default(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  if (message == WM_SETCURSOR) {
    result = set_cursor(window, wparam, lparam);
    return true;
  }
  if (message != WM_NCCALCSIZE && message != WM_NCHITTEST) return false;
  DWORD style = 0, ex_style = 0;
  RECT client{};
  RECT screen{};  // the window's rectangle on the screen
  {
    Manager& m = manager();
    std::lock_guard<std::mutex> g(m.lock);
    Window* w = find(m, window);
    if (w == nullptr) return false;
    style = w->style;
    ex_style = w->ex_style;
    client = w->client;
    POINT o = origin(m, w);
    o.x -= w->client.left;
    o.y -= w->client.top;
    screen = RECT{o.x, o.y, o.x + w->rect.right - w->rect.left, o.y + w->rect.bottom - w->rect.top};
  }
  result = 0;
  if (message == WM_NCCALCSIZE) {
    // The new window rectangle becomes the client rectangle.
    RECT* r = wparam != 0 ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0] : reinterpret_cast<RECT*>(lparam);
    if (r == nullptr) return true;
    const RECT c = client_for(style, ex_style, r->right - r->left, r->bottom - r->top);
    *r = RECT{r->left + c.left, r->top + c.top, r->left + c.right, r->top + c.bottom};
    return true;
  }
  const POINT p{GET_X_LPARAM(lparam) - screen.left, GET_Y_LPARAM(lparam) - screen.top};
  result = hit_of(style, ex_style, client, screen.right - screen.left, screen.bottom - screen.top, p);
  return true;
}

}  // namespace wm
