// The frame: its sizes from the system metrics, where the client area lies
// in it, and what a point on it is (WM_NCHITTEST).
#include "plat/nonclient.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "plat/error.h"
#include "plat/metrics.h"
#include "wm_internal.h"

namespace {

// The width of the outer frame on each side (no edges, no caption).
POINT outer_frame(DWORD style, DWORD ex_style) {
  // The order of the tests matters. WS_CAPTION contains both the WS_DLGFRAME and WS_BORDER bits,
  // so a captioned window without a sizing frame must be caught by the second test, and a sizing
  // frame wins over both. The padding has a single metric, which serves for both axes.
  if ((style & WS_THICKFRAME) != 0)
    return POINT{GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER),
                 GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER)};
  if ((style & WS_DLGFRAME) != 0 || (ex_style & WS_EX_DLGMODALFRAME) != 0)
    return POINT{GetSystemMetrics(SM_CXFIXEDFRAME), GetSystemMetrics(SM_CYFIXEDFRAME)};
  if ((style & WS_BORDER) != 0) return POINT{GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER)};
  return POINT{0, 0};
}

// WS_CAPTION is two bits, and both must be set. A test for non-zero would take a window with only
// WS_BORDER for a captioned one.
bool has_caption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }
bool is_tool(DWORD ex_style) { return (ex_style & WS_EX_TOOLWINDOW) != 0; }

// Left and top belong to the rectangle, right and bottom do not, so neighbouring parts never claim
// the same pixel and an empty rectangle contains no point.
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

// The single source for the caption's geometry: hit testing, painting and title_bar_info call it
// with the same styles and width, so a button is hit exactly where it is drawn. A change here
// moves all three together.
CaptionParts caption_parts(DWORD style, DWORD ex_style, int width) {
  CaptionParts c;
  if (!has_caption(style)) return c;
  const POINT f = outer_frame(style, ex_style);
  const bool tool = is_tool(ex_style);
  const int height = GetSystemMetrics(tool ? SM_CYSMCAPTION : SM_CYCAPTION);
  c.caption = RECT{f.x, f.y, width - f.x, f.y + height};
  if ((style & WS_SYSMENU) == 0) return c;
  // Tool windows have a lower caption and smaller buttons, with metrics of their own.
  const int bw = GetSystemMetrics(tool ? SM_CXSMSIZE : SM_CXSIZE);
  const int bh = GetSystemMetrics(tool ? SM_CYSMSIZE : SM_CYSIZE);
  LONG right = c.caption.right;
  // Hands out one button's width at a time from the right end. With a window 300 wide, a frame of
  // 8 and buttons of 36, close gets 256 to 292, maximise 220 to 256 and minimise 184 to 220.
  auto take = [&](RECT& r) {
    r = RECT{right - bw, f.y, right, f.y + bh};
    right -= bw;
  };
  take(c.close);
  if (tool) return c;
  // One of the two styles is enough to give both boxes their place; callers show the other one as
  // unusable. The help button gets a place only when neither box is there.
  if ((style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0) {
    take(c.max);
    take(c.min);
  } else if ((ex_style & WS_EX_CONTEXTHELP) != 0) {
    take(c.help);
  }
  // The icon's place is a square as high as the buttons. Tool windows have already returned, and
  // dialog frames show no icon, so for them the rectangle stays empty.
  if ((ex_style & WS_EX_DLGMODALFRAME) == 0) c.icon = RECT{f.x, f.y, f.x + bh, f.y + bh};
  return c;
}

// WM_GETTITLEBARINFOEX's answer for a window of that size whose top left
// corner is at origin on the screen.
void title_bar_info(DWORD style, DWORD ex_style, int width, POINT origin, bool close_greyed,
                    TITLEBARINFOEX& info) {
  const CaptionParts c = caption_parts(style, ex_style, width);
  // An empty part must stay all zeros. Adding the origin to it would yield an empty rectangle
  // somewhere on the screen.
  const auto on_screen = [&](const RECT& r) {
    return r.right > r.left
               ? RECT{r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y}
               : RECT{0, 0, 0, 0};
  };
  info.rcTitleBar = on_screen(c.caption);
  // With an icon, the title bar is reported from the icon's right edge onwards.
  if (c.icon.right > c.icon.left) info.rcTitleBar.left = c.icon.right + origin.x;
  info.rgstate[TITLEBAR_ELEMENT_BAR] = c.caption.right > c.caption.left ? 0 : STATE_SYSTEM_INVISIBLE;
  info.rgstate[1] = 0;
  info.rgrect[0] = info.rgrect[1] = RECT{0, 0, 0, 0};
  // The order must follow the element numbers, which run on from TITLEBAR_ELEMENT_MINIMIZE:
  // minimise, maximise, help, close. The loop relies on it to index both arrays.
  const RECT* parts[] = {&c.min, &c.max, &c.help, &c.close};
  for (int k = 0; k < 4; ++k) {
    const int e = TITLEBAR_ELEMENT_MINIMIZE + k;
    info.rgrect[e] = on_screen(*parts[k]);
    info.rgstate[e] = parts[k]->right > parts[k]->left ? 0 : STATE_SYSTEM_INVISIBLE;
  }
  // The boxes show as a pair: the one without its style cannot be used.
  DWORD& minimize = info.rgstate[TITLEBAR_ELEMENT_MINIMIZE];
  DWORD& maximize = info.rgstate[TITLEBAR_ELEMENT_MAXIMIZE];
  DWORD& close = info.rgstate[TITLEBAR_ELEMENT_CLOSE];
  // A state of 0 means the part is present. Testing for it first keeps an invisible part from
  // being reported as merely unavailable.
  if (minimize == 0 && (style & WS_MINIMIZEBOX) == 0) minimize = STATE_SYSTEM_UNAVAILABLE;
  if (maximize == 0 && (style & WS_MAXIMIZEBOX) == 0) maximize = STATE_SYSTEM_UNAVAILABLE;
  if (close == 0 && close_greyed) close = STATE_SYSTEM_UNAVAILABLE;
}

// Where a scroll bar lies (window coordinates): beside or below the client
// area, as long as it; empty without its style.
RECT scroll_room(DWORD style, const RECT& client, bool vertical) {
  // The bar lies just outside the client rectangle, in the room that client_for took off for it,
  // so the metrics used in both places must agree.
  if (vertical)
    return (style & WS_VSCROLL) != 0
               ? RECT{client.right, client.top, client.right + GetSystemMetrics(SM_CXVSCROLL), client.bottom}
               : RECT{0, 0, 0, 0};
  return (style & WS_HSCROLL) != 0
             ? RECT{client.left, client.bottom, client.right, client.bottom + GetSystemMetrics(SM_CYHSCROLL)}
             : RECT{0, 0, 0, 0};
}

// A point of a window of that size, in window coordinates.
LRESULT hit_of(DWORD style, DWORD ex_style, const RECT& client, int width, int height, POINT p) {
  // The tests run from the inside out and the first match wins: client area, scroll bars, sizing
  // frame, caption, then plain border for what is left. Callers pass the client rectangle in
  // window coordinates too.
  if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) return HTNOWHERE;
  if (inside(client, p)) return HTCLIENT;
  const RECT vbar = scroll_room(style, client, true), hbar = scroll_room(style, client, false);
  if (inside(vbar, p)) return HTVSCROLL;
  if (inside(hbar, p)) return HTHSCROLL;
  // When one of the bars is missing, its rectangle is all zeros, which leaves this one without
  // width or height, so the corner is only hit when both bars exist.
  if (inside(RECT{vbar.left, hbar.top, vbar.right, hbar.bottom}, p))
    return (style & WS_THICKFRAME) != 0 ? HTSIZE : HTBORDER;  // the corner between them
  const POINT f = outer_frame(style, ex_style);
  const bool on_frame = p.x < f.x || p.y < f.y || p.x >= width - f.x || p.y >= height - f.y;
  if ((style & WS_THICKFRAME) != 0 && on_frame) {
    // Within a small icon's size of a corner the frame sizes both ways.
    const int kx = f.x + GetSystemMetrics(SM_CXSMICON), ky = f.y + GetSystemMetrics(SM_CYSMICON);
    // With a frame of 8 and a small icon of 16, the corner reaches 24 pixels along each edge: the
    // point (20, 3) is top left, while (30, 3) is plain top.
    const bool left = p.x < kx, right = p.x >= width - kx, top = p.y < ky, bottom = p.y >= height - ky;
    if (p.y < f.y) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (p.y >= height - f.y) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    if (p.x < f.x) return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
    return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
  }
  const CaptionParts c = caption_parts(style, ex_style, width);
  // The buttons and the icon lie inside the caption rectangle, so they have to be tried before the
  // caption itself is the answer.
  if (inside(c.caption, p)) {
    if (inside(c.close, p)) return HTCLOSE;
    if (inside(c.max, p)) return HTMAXBUTTON;
    if (inside(c.min, p)) return HTMINBUTTON;
    if (inside(c.help, p)) return HTHELP;
    if (inside(c.icon, p)) return HTSYSMENU;
    return HTCAPTION;
  }
  // Reached on a frame that cannot size, and on the edges between the frame and the client area.
  return HTBORDER;
}

// What the frame painter needs to know of a window.
struct FrameLook {
  // Filled by look_of under the manager's lock and then used without it, so the painter can call
  // drawing functions freely. Rectangles and sizes are in window coordinates.
  DWORD style = 0;
  DWORD ex_style = 0;
  RECT client{};
  int width = 0;
  int height = 0;
  bool active = false;
  std::u16string title;
  HICON icon = nullptr;
  bool close_greyed = false;  // Close is greyed in the system menu
};

void fill(HDC dc, const RECT& r, int color) { FillRect(dc, &r, GetSysColorBrush(color)); }

// LineTo leaves out the end point, so a line from 0 to 10 colours pixels 0 to 9. The glyph
// coordinates count on this.
void line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

// Draws a caption button's glyph, 10 pixels square, in its rectangle.
void glyph(HDC dc, const RECT& r, LRESULT kind, COLORREF color) {
  // Parts that the styles leave out have empty rectangles, so paint_frame can ask for every glyph
  // without testing.
  if (r.right <= r.left) return;
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ old = SelectObject(dc, pen);
  const int x = (r.left + r.right) / 2 - 5, y = (r.top + r.bottom) / 2 - 5;
  switch (kind) {
    case HTCLOSE:
      line(dc, x, y, x + 10, y + 10);
      // The mirror of the first stroke: it starts at the last column and ends one pixel before the
      // first, since the end point is not drawn.
      line(dc, x + 9, y, x - 1, y + 10);
      break;
    case HTMAXBUTTON:
      // With the null brush only the outline is drawn and the caption colour shows through.
      SelectObject(dc, GetStockObject(NULL_BRUSH));
      Rectangle(dc, x, y, x + 10, y + 10);
      break;
    case HTMINBUTTON: line(dc, x, y + 5, x + 10, y + 5); break;
    case HTHELP: {
      line(dc, x + 2, y + 1, x + 8, y + 1);
      line(dc, x + 8, y + 1, x + 8, y + 5);
      line(dc, x + 8, y + 5, x + 5, y + 5);
      line(dc, x + 5, y + 5, x + 5, y + 7);
      line(dc, x + 5, y + 9, x + 5, y + 10);
      break;
    }
    default: break;
  }
  // The pen has to leave the context before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Paints from back to front, each layer over the last: frame colour, outline, client edges, scroll
// bar room, caption, icon, title and glyphs. It fills the whole window rectangle, so the caller
// must have clipped out the client area.
void paint_frame(HDC dc, const FrameLook& f) {
  const RECT all{0, 0, f.width, f.height};
  const bool sizing = (f.style & WS_THICKFRAME) != 0;
  const bool dialog = (f.style & WS_DLGFRAME) != 0 || (f.ex_style & WS_EX_DLGMODALFRAME) != 0;
  // Uses the same order of styles as outer_frame. Only a sizing frame changes its colour with
  // activation.
  fill(dc, all, sizing ? (f.active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER) : dialog ? COLOR_BTNFACE : COLOR_WINDOWFRAME);
  if (sizing || dialog) {
    // A one-pixel outline around the window.
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
    HGDIOBJ old_pen = SelectObject(dc, pen);
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 0, 0, f.width, f.height);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(pen);
  }
  // Edges around the client area: shadow above and left, light below and right.
  const LONG edge = ((f.ex_style & WS_EX_CLIENTEDGE) != 0 ? 2 : 0) + ((f.ex_style & WS_EX_STATICEDGE) != 0 ? 1 : 0);
  if (edge > 0) {
    const RECT e{f.client.left - edge, f.client.top - edge, f.client.right + edge, f.client.bottom + edge};
    // The light colour fills the whole rectangle first, then shadow covers all but the last column
    // and row. What is left is a light line to the right and below.
    fill(dc, e, COLOR_BTNHIGHLIGHT);
    fill(dc, RECT{e.left, e.top, e.right - 1, e.bottom - 1}, COLOR_BTNSHADOW);
  }
  // The scroll bars' room, their corner included, in the scroll bar colour.
  const RECT vbar = scroll_room(f.style, f.client, true), hbar = scroll_room(f.style, f.client, false);
  fill(dc, vbar, COLOR_SCROLLBAR);
  fill(dc, hbar, COLOR_SCROLLBAR);
  // The corner needs both bars; with just one of them it belongs to nobody.
  if ((f.style & (WS_VSCROLL | WS_HSCROLL)) == (WS_VSCROLL | WS_HSCROLL))
    fill(dc, RECT{vbar.left, hbar.top, vbar.right, hbar.bottom}, COLOR_BTNFACE);
  const CaptionParts c = caption_parts(f.style, f.ex_style, f.width);
  // Without a caption there is no icon, title or button either.
  if (c.caption.right <= c.caption.left) return;
  fill(dc, c.caption, f.active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  const COLORREF text_color = GetSysColor(f.active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT);
  LONG text_left = c.caption.left + 4;
  if (c.icon.right > c.icon.left) {
    const int size = GetSystemMetrics(SM_CXSMICON);
    if (f.icon != nullptr)
      DrawIconEx(dc, (c.icon.left + c.icon.right - size) / 2, (c.icon.top + c.icon.bottom - size) / 2, f.icon, size, size,
                 0, nullptr, DI_NORMAL);
    text_left = c.icon.right + 2;
  }
  // The title ends at the leftmost button. Absent buttons are skipped, because the zero in their
  // empty rectangles would otherwise win the minimum and leave the title no room.
  LONG text_right = c.caption.right;
  for (const RECT* b : {&c.close, &c.max, &c.min, &c.help})
    if (b->right > b->left) text_right = std::min(text_right, b->left);
  // In a narrow window the buttons can reach the icon, and then the title is left out.
  if (!f.title.empty() && text_right > text_left) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
    HGDIOBJ old_font = SelectObject(dc, font);
    SetTextColor(dc, text_color);
    SetBkMode(dc, TRANSPARENT);
    RECT text{text_left, c.caption.top, text_right, c.caption.bottom};
    DrawTextW(dc, f.title.c_str(), static_cast<int>(f.title.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, old_font);
    DeleteObject(font);
  }
  glyph(dc, c.close, HTCLOSE, f.close_greyed ? GetSysColor(COLOR_GRAYTEXT) : text_color);
  glyph(dc, c.help, HTHELP, text_color);
  // A box the style leaves out shows greyed beside the one it has.
  glyph(dc, c.max, HTMAXBUTTON, (f.style & WS_MAXIMIZEBOX) != 0 ? text_color : GetSysColor(COLOR_GRAYTEXT));
  glyph(dc, c.min, HTMINBUTTON, (f.style & WS_MINIMIZEBOX) != 0 ? text_color : GetSysColor(COLOR_GRAYTEXT));
}

}  // namespace

// Turns a client rectangle into the window rectangle around it by growing each side. Scroll bars
// are not counted here; client_for subtracts their room itself. The menu adds the height of one
// row.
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
  // Only the top side carries the caption and the menu, so it is tracked apart from the bottom.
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

// The inverse of AdjustWindowRectEx: an empty rectangle is grown by the frame and the result read
// back as insets. A frame of 8 and a caption of 23 turn it into (-8, -31, 8, 8), so the client
// area runs from (8, 31) to (width - 8, height - 8).
RECT client_for(DWORD style, DWORD ex_style, int width, int height) {
  RECT in{0, 0, 0, 0};
  AdjustWindowRectEx(&in, style, FALSE, ex_style);
  RECT c{-in.left, -in.top, width - in.right, height - in.bottom};
  // Room for the scroll bars inside the frame, right of and below the client area.
  if ((style & WS_VSCROLL) != 0) c.right -= GetSystemMetrics(SM_CXVSCROLL);
  if ((style & WS_HSCROLL) != 0) c.bottom -= GetSystemMetrics(SM_CYHSCROLL);
  // A window smaller than its frame gets an empty client area, never one with right before left.
  c.right = std::max(c.right, c.left);
  c.bottom = std::max(c.bottom, c.top);
  return c;
}

namespace {

// The cursor of a hit code outside the client area.
WORD frame_cursor(LRESULT hit) {
  // Only the eight sizing edges and corners have cursors of their own; the caption, the buttons
  // and the border show the arrow.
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
// arrow elsewhere; a press on a disabled window (HTERROR) beeps and
// activates the window it last activated among those it owns.
LRESULT set_cursor(HWND window, WPARAM wparam, LPARAM lparam) {
  HWND parent = nullptr;
  HCURSOR class_cursor = nullptr;
  {
    // The parent and the cursor are copied out and the lock let go before any message is sent,
    // since the parent's procedure may call back into the window manager and the mutex is not
    // recursive.
    Manager& m = manager();
    std::lock_guard<std::mutex> g(m.lock);
    Window* w = find(m, window);
    if (w == nullptr) return FALSE;
    parent = w->parent;
    class_cursor = w->cls->info.hCursor;
  }
  if (parent != nullptr && SendMessageW(parent, WM_SETCURSOR, wparam, lparam) != 0) return TRUE;
  // The hit code has to be read as signed: HTERROR is -2 and would otherwise arrive as 65534 and
  // match nothing.
  const auto hit = static_cast<short>(LOWORD(static_cast<uintptr_t>(lparam)));
  const UINT mouse = HIWORD(static_cast<uintptr_t>(lparam));
  if (hit == HTERROR) {
    if (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN) {
      MessageBeep(0);
      // A window disabled under a modal one brings that one forward.
      const HWND popup = GetLastActivePopup(window);
      // GetLastActivePopup gives the window itself when there is no popup to bring forward.
      if (popup != window && IsWindowEnabled(popup) && IsWindowVisible(popup)) SetForegroundWindow(popup);
    }
    return FALSE;
  }
  if (hit == HTCLIENT) {
    // A class without a cursor leaves the choice to the window, so FALSE is reported and nothing
    // is set.
    if (class_cursor == nullptr) return FALSE;
    SetCursor(class_cursor);
    return TRUE;
  }
  SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(frame_cursor(hit))));
  return TRUE;
}

}  // namespace

namespace {

// Lock not held: what the painter needs, or false when the window has no
// frame to paint.
bool look_of(HWND window, FrameLook& f) {
  // Copies all that is needed while the lock is held, the title included, so the painter never
  // touches the Window afterwards.
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  Window* w = find(m, window);
  if (w == nullptr || !has_frame(w) || !is_visible(m, w)) return false;
  f.style = w->style;
  f.ex_style = w->ex_style;
  f.client = w->client;
  f.width = w->rect.right - w->rect.left;
  f.height = w->rect.bottom - w->rect.top;
  f.active = w->frame_active;
  f.title = w->title;
  // The window's own small icon comes first, then the class's small one, then the window's big
  // one. The class's big icon is tried last, and with none at all the caption is painted without a
  // picture.
  f.icon = w->icon_small != nullptr ? w->icon_small : w->cls->info.hIconSm != nullptr ? w->cls->info.hIconSm : w->icon_big;
  if (f.icon == nullptr) f.icon = w->cls->info.hIcon;
  return true;
}

void paint_frame_of(HWND window) {
  FrameLook f;
  if (!look_of(window, f)) return;
  // Asked after look_of has returned, when the manager's lock is free again.
  f.close_greyed = system_close_greyed(window);
  HDC dc = GetWindowDC(window);
  if (dc == nullptr) return;
  // A window context covers the client area too, and paint_frame begins by filling everything.
  // Without this clip each frame repaint would wipe what the window has drawn.
  ExcludeClipRect(dc, f.client.left, f.client.top, f.client.right, f.client.bottom);
  paint_frame(dc, f);
  ReleaseDC(window, dc);
}

}  // namespace

void repaint_frame(HWND window) {
  {
    Manager& m = manager();
    std::lock_guard<std::mutex> g(m.lock);
    Window* w = find(m, window);
    if (w == nullptr || !has_frame(w) || !is_visible(m, w)) return;
  }
  // Goes through the window's own procedure rather than straight to the painter, so a window that
  // draws its own frame keeps doing so. The value 1 stands for the whole frame.
  SendMessageW(window, WM_NCPAINT, 1, 0);
}

// The default handling of frame messages. True means the message was dealt with and result holds
// the answer; false leaves it to the caller, also when the window no longer exists.
bool frame_default(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  switch (message) {
    case WM_SETCURSOR: result = set_cursor(window, wparam, lparam); return true;
    case WM_MOUSEACTIVATE: {
      HWND parent = GetAncestor(window, GA_PARENT);
      // A child lets its parent decide, which passes the question up the chain; an answer of 0
      // from above counts as none and becomes MA_ACTIVATE.
      result = parent != nullptr ? SendMessageW(parent, WM_MOUSEACTIVATE, wparam, lparam) : 0;
      if (result == 0) result = MA_ACTIVATE;
      return true;
    }
    case WM_NCPAINT:
      paint_frame_of(window);
      result = 0;
      return true;
    case WM_NCACTIVATE: {
      {
        Manager& m = manager();
        std::lock_guard<std::mutex> g(m.lock);
        Window* w = find(m, window);
        if (w == nullptr) return false;
        // The state is stored before painting because look_of reads it back to choose the
        // caption's colours.
        w->frame_active = wparam != FALSE;
      }
      paint_frame_of(window);
      // TRUE allows the change of activation to go on.
      result = TRUE;
      return true;
    }
    case WM_SETICON:
    case WM_GETICON: {
      bool repaint = false;
      {
        Manager& m = manager();
        std::lock_guard<std::mutex> g(m.lock);
        Window* w = find(m, window);
        if (w == nullptr) return false;
        // Any wparam other than ICON_BIG means the small icon. The reference points into the
        // Window, so it may only be used while the lock is held.
        HICON& slot = wparam == ICON_BIG ? w->icon_big : w->icon_small;
        if (message == WM_GETICON) {
          HICON icon = slot;
          // Only ICON_SMALL2 falls back to the big icon; ICON_SMALL reports a missing one as null.
          if (wparam == ICON_SMALL2 && icon == nullptr) icon = w->icon_big;
          result = reinterpret_cast<LRESULT>(icon);
          return true;
        }
        // The answer is the icon that was set before; the caller still owns it.
        result = reinterpret_cast<LRESULT>(slot);
        slot = reinterpret_cast<HICON>(lparam);
        repaint = (w->style & WS_CAPTION) == WS_CAPTION;
      }
      // Sent only after the lock is released, because repaint_frame takes it again.
      if (repaint) repaint_frame(window);
      return true;
    }
    default: break;
  }
  if (message != WM_NCCALCSIZE && message != WM_NCHITTEST && message != WM_GETTITLEBARINFOEX)
    return false;
  // The three remaining messages all work from the same copy of the window's styles and
  // rectangles, taken in one go under the lock.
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
    // This is the client area's corner on the screen; taking off the client offset gives the
    // corner of the window itself.
    POINT o = origin(m, w);
    o.x -= w->client.left;
    o.y -= w->client.top;
    screen = RECT{o.x, o.y, o.x + w->rect.right - w->rect.left, o.y + w->rect.bottom - w->rect.top};
  }
  result = 0;
  // With a frame of 8 and a caption of 23, a window at (100, 100, 500, 400) gets the client
  // rectangle (108, 131, 492, 392), in the same coordinates as the one passed in.
  if (message == WM_NCCALCSIZE) {
    // The new window rectangle becomes the client rectangle.
    RECT* r = wparam != 0 ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0] : reinterpret_cast<RECT*>(lparam);
    if (r == nullptr) return true;
    // A minimised window has no client area.
    const RECT c = (style & WS_MINIMIZE) != 0 ? RECT{0, 0, 0, 0}
                                              : client_for(style, ex_style, r->right - r->left, r->bottom - r->top);
    *r = RECT{r->left + c.left, r->top + c.top, r->left + c.right, r->top + c.bottom};
    return true;
  }
  if (message == WM_GETTITLEBARINFOEX) {
    auto* info = reinterpret_cast<TITLEBARINFOEX*>(lparam);
    // A structure of another size is left untouched, and the result stays 0 to say so.
    if (info == nullptr || info->cbSize != sizeof(TITLEBARINFOEX)) return true;
    title_bar_info(style, ex_style, screen.right - screen.left, POINT{screen.left, screen.top},
                   system_close_greyed(window), *info);
    result = 1;
    return true;
  }
  // The message carries screen coordinates, read as signed since a point can lie left of or above
  // the screen's origin. hit_of wants them relative to the window's corner.
  const POINT p{GET_X_LPARAM(lparam) - screen.left, GET_Y_LPARAM(lparam) - screen.top};
  result = hit_of(style, ex_style, client, screen.right - screen.left, screen.bottom - screen.top, p);
  return true;
}

}  // namespace wm
