// Window painting: pictures of top-level windows, window device contexts,
// update regions, BeginPaint and EndPaint, redrawing, scrolling, window
// regions and reading pictures back.
//
// Locks: the drawing table's lock may be held while the window manager's is
// taken, never the other way round.
#include <algorithm>
#include <map>

#include "gdi/gdi_internal.h"
#include "plat/error.h"
#include "plat/gdi.h"
#include "wm_internal.h"
#include "x11/present_internal.h"

using namespace gdi;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;
using WmLock = std::lock_guard<std::mutex>;

// Pixels of the top-level windows, keyed by window; children draw on the picture of the window at
// the top. The table lock must be held. The map is never destroyed, so it can still be used while
// the process ends.
std::map<HWND, Picture>& pictures() {
  static auto* p = new std::map<HWND, Picture>;
  return *p;
}

RECT size_rect(const wm::Window* w) { return RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top}; }

// Lock held: looks a window up for painting. Message-only windows count as missing, since they
// have nothing to paint, and the last error is set for both cases.
wm::Window* live(wm::Manager& m, HWND window) {
  wm::Window* w = wm::find(m, window);
  if (w == nullptr || w->message_only) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w != nullptr && !w->message_only ? w : nullptr;
}

rgn::Region shape_at(const wm::Window* w, LONG x, LONG y) {
  rgn::Region r = w->has_shape ? w->shape : rgn::from_rect(size_rect(w));
  // A region set on the window may reach beyond it, so it is cut to the window's rectangle before
  // it is moved to (x, y).
  if (w->has_shape) r = rgn::combine(r, rgn::from_rect(size_rect(w)), rgn::Op::And);
  r.offset(x, y);
  return r;
}

// Lock held: what a context of the window may reach, in its coordinates
// (client coordinates; window coordinates for DCX_WINDOW).
rgn::Region visible_area(wm::Manager& m, wm::Window* w, DWORD flags) {
  const bool whole = (flags & DCX_WINDOW) != 0;
  // Where the window's own origin lies in the context's coordinates.
  LONG wx = whole ? 0 : -w->client.left, wy = whole ? 0 : -w->client.top;
  // With a client area that starts at (8, 31), the window's corner lies at (-8, -31) in client
  // coordinates, and its shape is placed there before being cut to the client area.
  rgn::Region vis = shape_at(w, wx, wy);
  if (!whole) vis = rgn::combine(vis, rgn::from_rect(wm::client_size(w)), rgn::Op::And);
  // As on Windows, a whole-window context takes no clipping of children from
  // the style: only DCX_CLIPCHILDREN leaves them out.
  if ((flags & DCX_CLIPCHILDREN) != 0 || (!whole && (w->style & WS_CLIPCHILDREN) != 0))
    for (HWND c : w->children) {
      wm::Window* cw = wm::find(m, c);
      if (cw != nullptr && (cw->style & WS_VISIBLE) != 0)
        vis = rgn::combine(vis,
                           shape_at(cw, wx + w->client.left + cw->rect.left, wy + w->client.top + cw->rect.top),
                           rgn::Op::Diff);
    }
  // Up through the ancestors: inside each parent's client area, without
  // the siblings above where asked.
  bool siblings = (flags & DCX_CLIPSIBLINGS) != 0 || (w->style & WS_CLIPSIBLINGS) != 0;
  // At each step wx and wy hold the corner of the current window in the context's coordinates. The
  // region only ever shrinks on the way up, so the order of the cuts does not matter to the
  // result.
  for (wm::Window* at = w; at->parent != nullptr;) {
    wm::Window* p = wm::find(m, at->parent);
    if (p == nullptr) break;
    const LONG px = wx - at->rect.left, py = wy - at->rect.top;  // the parent's client origin
    if (siblings)
      for (HWND s : p->children) {
        // Children are listed from the top of the z-order down, so what comes before this window
        // lies above it and the rest cannot cover it.
        if (s == at->self) break;
        wm::Window* sw = wm::find(m, s);
        if (sw != nullptr && (sw->style & WS_VISIBLE) != 0)
          vis = rgn::combine(vis, shape_at(sw, px + sw->rect.left, py + sw->rect.top), rgn::Op::Diff);
      }
    RECT pc = wm::client_size(p);
    pc = RECT{pc.left + px, pc.top + py, pc.right + px, pc.bottom + py};
    vis = rgn::combine(vis, rgn::from_rect(pc), rgn::Op::And);
    // Steps from the parent's client corner to its window corner, ready for its own shape and the
    // next turn.
    wx = px - p->client.left;
    wy = py - p->client.top;
    vis = rgn::combine(vis, shape_at(p, wx, wy), rgn::Op::And);
    // From here on each ancestor's own style decides about its siblings; the flag passed in spoke
    // only for the window itself.
    siblings = (p->style & WS_CLIPSIBLINGS) != 0;
    at = p;
  }
  return vis;
}

// Lock held: the top-level window and the offset of the window's client
// area on its picture.
wm::Window* top_of(wm::Manager& m, wm::Window* w, POINT& offset) {
  // Each level adds the window's place in its parent's client area and that client area's place in
  // the parent. A child at (10, 10) in a parent whose client area starts at (8, 31) has its corner
  // at (18, 41) on the picture.
  offset = POINT{w->client.left, w->client.top};
  wm::Window* at = w;
  while (at->parent != nullptr) {
    offset.x += at->rect.left;
    offset.y += at->rect.top;
    wm::Window* p = wm::find(m, at->parent);
    // An ancestor that is gone leaves the window without a picture to draw on.
    if (p == nullptr) return nullptr;
    offset.x += p->client.left;
    offset.y += p->client.top;
    at = p;
  }
  return at;
}

// Table lock held: resizes a picture, keeping what fits.
void fit(Picture& p, int w, int h) {
  Bitmap& b = p.bitmap;
  if (b.width == w && b.height == h) return;
  // The new pixels start as zeros, so the part that was not there before is blank. Rows are copied
  // one at a time because the row length changes with the width. Any raw pointer into the old
  // buffer is dead after this.
  std::unique_ptr<uint32_t[]> px(new uint32_t[static_cast<size_t>(w) * static_cast<size_t>(h)]());
  for (int y = 0; y < std::min(h, b.height); ++y)
    std::copy_n(b.own.get() + static_cast<size_t>(y) * static_cast<size_t>(b.width), std::min(w, b.width),
                px.get() + static_cast<size_t>(y) * static_cast<size_t>(w));
  b.own = std::move(px);
  b.width = w;
  b.height = h;
}

// Opens a context on the window's top-level picture. The optional region, in the context's
// coordinates, is cut in or cut out. Null is returned only when the window is missing; a locked
// window gets a context with an empty region, so callers need no special case.
HDC window_dc(HWND window, DWORD flags, const rgn::Region* with, bool exclude) {
  // Taken before the manager's lock, and held until the context is complete. It is recursive, so
  // callers may already hold it.
  Lock g(table().lock);
  rgn::Region vis;
  {
    wm::Manager& m = wm::manager();
    WmLock wg(m.lock);
    wm::Window* w = live(m, window);
    if (w == nullptr) return nullptr;
    // A locked window's contexts draw nothing.
    if (!wm::update_locked(m, w)) vis = visible_area(m, w, flags);
  }
  if (with != nullptr) vis = rgn::combine(vis, *with, exclude ? rgn::Op::Diff : rgn::Op::And);
  HDC dc = new_dc(false, window, window_target);
  Dc* d = find_dc(dc);
  d->vis = std::move(vis);
  d->whole = (flags & DCX_WINDOW) != 0;
  // Done after the manager's lock is released, because window_target takes that lock itself and it
  // is not recursive.
  WindowTarget t;
  if (window_target(window, d->whole, t)) d->offset = t.offset;
  return dc;
}

// A screen context: a memory picture of the screen as it showed when it was
// opened, and the shown windows then (top first), so that what is drawn on
// it can be handed to the windows that show those pixels when it is let go.
struct ScreenDc {
  HBITMAP bitmap = nullptr;
  uint32_t* bits = nullptr;
  // The pixels as they were at the start. ReleaseDC compares them with bits to find out what was
  // drawn.
  std::vector<uint32_t> before;
  std::vector<std::pair<HWND, RECT>> shown;
  int width = 0, height = 0;
};

std::map<HDC, ScreenDc>& desktop_dcs() {
  static auto* d = new std::map<HDC, ScreenDc>;
  return *d;
}

// A memory context holding the screen as it shows now: each top-level window
// keeps its own picture, so the screen is only ever put together on demand.
HDC desktop_dc() {
  std::vector<std::pair<HWND, RECT>> shown;  // bottom first
  int width = 0, height = 0;
  {
    // Only the list of windows and their places is taken under the lock; window_pixels takes the
    // table lock, which must not be asked for while this one is held.
    wm::Manager& m = wm::manager();
    WmLock g(m.lock);
    width = m.screen_w;
    height = m.screen_h;
    for (auto it = m.tops.rbegin(); it != m.tops.rend(); ++it)
      if (wm::Window* w = wm::find(m, *it); w != nullptr && !w->message_only && wm::is_visible(m, w))
        shown.emplace_back(*it, w->rect);
  }
  uint32_t* screen = nullptr;
  HBITMAP bitmap = plat::top_down_section(nullptr, width, height, &screen);
  if (bitmap == nullptr) return nullptr;
  for (const auto& [window, rect] : shown) {
    plat::Pixels p;
    // A window may vanish or have no picture between the listing and this call; it is then left
    // out.
    if (!plat::window_pixels(window, true, p)) continue;
    for (int y = 0; y < p.height; ++y) {
      const int sy = rect.top + y;
      // Windows can lie partly off the screen.
      if (sy < 0 || sy >= height) continue;
      for (int x = 0; x < p.width; ++x) {
        const int sx = rect.left + x;
        if (sx < 0 || sx >= width) continue;
        const uint32_t v = p.argb[static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)];
        uint32_t& d = screen[static_cast<size_t>(sy) * static_cast<size_t>(width) + static_cast<size_t>(sx)];
        // Blends the window over what is below it, with rounding. A channel of 255 at alpha 128
        // over 0 gives (255 * 128 + 127) / 255 = 128. The result's top byte stays 0.
        const uint32_t a = v >> 24;
        uint32_t out = 0;
        for (int sh = 0; sh < 24; sh += 8)
          out |= ((((v >> sh) & 0xFF) * a + ((d >> sh) & 0xFF) * (255 - a) + 127) / 255) << sh;
        d = out;
      }
    }
  }
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) {
    DeleteObject(bitmap);
    return nullptr;
  }
  SelectObject(dc, bitmap);
  ScreenDc record;
  record.bitmap = bitmap;
  record.bits = screen;
  // Must be copied after the windows are composed and before the caller can draw.
  record.before.assign(screen, screen + static_cast<size_t>(width) * static_cast<size_t>(height));
  // Composing went from the bottom up, but the search for the window under a pixel wants the
  // topmost first.
  record.shown.assign(shown.rbegin(), shown.rend());
  record.width = width;
  record.height = height;
  Lock g(table().lock);
  desktop_dcs()[dc] = std::move(record);
  return dc;
}

// Table lock held: what was drawn on a screen context reaches the window
// that shows each changed pixel, as the change of its colour bits, so that
// an inversion inverts what is seen (and a second one restores it, under
// a translucent window too); pixels over no window keep nothing.
void hand_to_windows(const ScreenDc& s) {
  std::map<HWND, present::Rect> touched;
  std::map<HWND, WindowTarget> targets;
  for (int y = 0; y < s.height; ++y) {
    const size_t row = static_cast<size_t>(y) * static_cast<size_t>(s.width);
    for (int x = 0; x < s.width; ++x) {
      // The top byte is no colour and is masked off. An inverted pixel, 0x102030 turned into
      // 0xEFDFCF, differs in all 24 bits.
      const uint32_t change = (s.before[row + static_cast<size_t>(x)] ^ s.bits[row + static_cast<size_t>(x)]) & 0xFFFFFF;
      if (change == 0) continue;
      for (const auto& [window, rect] : s.shown) {
        if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom) continue;
        auto it = targets.find(window);
        // The target is looked up once for each window, not for each pixel. A failed lookup is
        // stored with a null row0, so it is not tried again.
        if (it == targets.end()) {
          WindowTarget t;
          if (!window_target(window, true, t)) t.surface.row0 = nullptr;
          it = targets.emplace(window, t).first;
        }
        const Surface& px = it->second.surface;
        const int wx = x - rect.left, wy = y - rect.top;
        // The window may have shrunk since the context was opened. The pixel is dropped rather
        // than passed on to a window below.
        if (px.row0 == nullptr || wx >= px.width || wy >= px.height) break;
        // Applying the difference instead of the new colour keeps what the window drew in the
        // meantime and keeps blended colours out of its picture.
        px.row(wy)[wx] ^= change;
        // Grows one bounding rectangle for each window, so it is reported as damaged once, at the
        // end.
        present::Rect& r = touched[window];
        r = r.empty() ? present::Rect{wx, wy, wx + 1, wy + 1}
                      : present::Rect{std::min(r.left, wx), std::min(r.top, wy), std::max(r.right, wx + 1),
                                      std::max(r.bottom, wy + 1)};
        break;
      }
    }
  }
  for (const auto& [window, r] : touched) present::note_damage(reinterpret_cast<std::uintptr_t>(window), r);
}

// Table lock held: frees a window context; what it may have drawn is shown
// when it is let go.
void release_window_dc(HDC dc) {
  Dc* d = find_dc(dc);
  // Memory contexts show nothing on the screen, and without a running presenter there is nobody to
  // tell. The context is freed in either case.
  if (d != nullptr && !d->memory && d->window != nullptr && present::running()) {
    WindowTarget t;
    if (window_target(d->window, d->whole, t) && !d->vis.empty()) {
      // The whole visible box counts as drawn on, moved from the context's coordinates to those of
      // the picture.
      const RECT& b = d->vis.box;
      present::note_damage(reinterpret_cast<std::uintptr_t>(t.top),
                           present::Rect{b.left + t.offset.x, b.top + t.offset.y, b.right + t.offset.x,
                                         b.bottom + t.offset.y});
    }
  }
  free_dc(dc);
}

}  // namespace

namespace gdi {

Picture* picture_of(HWND top) {
  auto it = pictures().find(top);
  return it != pictures().end() ? &it->second : nullptr;
}

// Finds the picture a window draws on and where the window lies on it; whole asks for the window's
// corner rather than that of its client area. The table lock must be held and the manager's lock
// must not. A missing picture is made here, and one of the wrong size is refitted, so the surface
// is good only until the next resize.
bool window_target(HWND window, bool whole, WindowTarget& out) {
  int w = 0, h = 0;
  {
    wm::Manager& m = wm::manager();
    WmLock g(m.lock);
    wm::Window* win = wm::find(m, window);
    if (win == nullptr || win->message_only) return false;
    wm::Window* top = top_of(m, win, out.offset);
    if (top == nullptr) return false;
    if (whole) {
      out.offset.x -= win->client.left;
      out.offset.y -= win->client.top;
    }
    out.top = top->self;
    w = top->rect.right - top->rect.left;
    h = top->rect.bottom - top->rect.top;
  }
  // The product is formed in 64 bits, so that large sizes cannot overflow and slip past the limit.
  if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > kMaxBitmapPixels) return false;
  Picture& p = pictures()[out.top];
  fit(p, w, h);
  out.surface = p.bitmap.surface();
  return true;
}

}  // namespace gdi

namespace wm {

bool update_locked(Manager& m, const Window* w) {
  if (m.update_lock == nullptr) return false;
  // Locking the desktop window locks every window.
  if (m.update_lock == desktop_window()) return true;
  for (const Window* at = w; at != nullptr; at = at->parent != nullptr ? find(m, at->parent) : nullptr)
    if (at->self == m.update_lock) return true;
  return false;
}

void note_update(Manager& m, Window* w) {
  // Must be called, with the lock held, after each change to update or internal_paint, because
  // has_update is derived from them. A hidden window keeps its flag but does not wake its queue.
  w->has_update = !w->update.empty() || w->internal_paint;
  if (w->has_update && is_visible(m, w)) w->queue->wake(QS_PAINT);
}

bool in_shape(const Window* w, POINT p) { return !w->has_shape || w->shape.contains(p.x, p.y); }

void drop_pictures(const std::vector<HWND>& windows) {
  // Takes the table lock, so the caller must not hold the manager's lock here.
  Lock g(table().lock);
  for (HWND h : windows) pictures().erase(h);
}

}  // namespace wm

HDC GetDC(HWND window) {
  return window == wm::desktop_window() ? desktop_dc() : window_dc(window, 0, nullptr, false);
}

HDC GetWindowDC(HWND window) {
  return window == wm::desktop_window() ? desktop_dc() : window_dc(window, DCX_WINDOW, nullptr, false);
}

HDC GetDCEx(HWND window, HRGN clip, DWORD flags) {
  if (window == wm::desktop_window()) return desktop_dc();
  // Held across the call to window_dc, which is possible because this lock is recursive.
  Lock g(table().lock);
  if ((flags & (DCX_EXCLUDERGN | DCX_INTERSECTRGN)) != 0) {
    Object* r = find(clip, Kind::Region);
    if (r == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    // A copy, so that the context does not depend on the caller's region object.
    const rgn::Region with = r->region;
    return window_dc(window, flags, &with, (flags & DCX_EXCLUDERGN) != 0);
  }
  return window_dc(window, flags, nullptr, false);
}

int ReleaseDC(HWND, HDC dc) {
  Lock g(table().lock);
  if (auto it = desktop_dcs().find(dc); it != desktop_dcs().end()) {
    // Comes first, while the bitmap's pixels and the record still exist.
    hand_to_windows(it->second);
    const HBITMAP bitmap = it->second.bitmap;
    desktop_dcs().erase(it);
    // The bitmap is still selected into the context, so the context has to go before it.
    DeleteDC(dc);
    DeleteObject(bitmap);
    return 1;
  }
  Dc* d = find_dc(dc);
  // Memory contexts and those from BeginPaint are refused with 0; the latter end in EndPaint,
  // which also brings the caret back.
  if (d == nullptr || d->memory || d->paint) return 0;
  release_window_dc(dc);
  return 1;
}

namespace {

enum class Change { Invalidate, Validate };

// Lock held: changes the update state of the window and, by the flags, its
// children, with the area in the window's client coordinates.
void redraw_tree(wm::Manager& m, wm::Window* w, const rgn::Region& area, UINT flags, std::vector<HWND>* touched) {
  // The part of the area that lies in this window. Children are given this cut area, not the full
  // one, so nothing outside the parent is ever marked in them.
  const rgn::Region mine = rgn::combine(area, rgn::from_rect(wm::client_size(w)), rgn::Op::And);
  if ((flags & RDW_INVALIDATE) != 0 && wm::update_locked(m, w)) {
    // While updates are locked, the area is set aside instead of becoming due; LockWindowUpdate
    // puts it back when the lock ends.
    w->locked_update = rgn::combine(w->locked_update, mine, rgn::Op::Or);
    if ((flags & RDW_ERASE) != 0 && !w->locked_update.empty()) w->locked_erase = true;
  } else if ((flags & RDW_INVALIDATE) != 0) {
    w->update = rgn::combine(w->update, mine, rgn::Op::Or);
    if ((flags & RDW_ERASE) != 0 && !w->update.empty()) w->erase = true;
  }
  if ((flags & RDW_INTERNALPAINT) != 0) w->internal_paint = true;
  if ((flags & RDW_VALIDATE) != 0) {
    w->update = rgn::combine(w->update, mine, rgn::Op::Diff);
    if ((flags & RDW_NOINTERNALPAINT) != 0) w->internal_paint = false;
    if ((flags & RDW_NOERASE) != 0) w->erase = false;
  }
  // Erasing only makes sense with an area to erase, so the flag never outlives the update region.
  if (w->update.empty()) w->erase = false;
  wm::note_update(m, w);
  if (touched != nullptr) touched->push_back(w->self);
  // Unless a flag says otherwise, a parent that clips its children leaves them out, since its own
  // painting does not cover them.
  const bool children =
      (flags & RDW_NOCHILDREN) == 0 && ((flags & RDW_ALLCHILDREN) != 0 || (w->style & WS_CLIPCHILDREN) == 0);
  if (!children) return;
  for (HWND c : w->children) {
    wm::Window* cw = wm::find(m, c);
    if (cw == nullptr || (cw->style & WS_VISIBLE) == 0) continue;
    rgn::Region sub = rgn::combine(mine, rgn::from_rect(cw->rect), rgn::Op::And);
    if (sub.empty()) continue;
    // From the parent's client coordinates to the child's window corner.
    sub.offset(-cw->rect.left, -cw->rect.top);
    redraw_tree(m, cw, sub, flags, touched);
  }
}

// Works in two steps: it changes the update state under the lock, then, if asked, sends the
// messages with the lock released. The area is in client coordinates, or in screen coordinates
// when the window is null or the desktop; a null area means everything.
BOOL redraw(HWND window, const rgn::Region* area, UINT flags) {
  std::vector<HWND> touched;
  {
    wm::Manager& m = wm::manager();
    WmLock g(m.lock);
    if (window == nullptr || window == wm::desktop_window()) {
      // Every top-level window, the area in screen coordinates.
      const rgn::Region screen = area != nullptr ? *area : rgn::from_rect(RECT{0, 0, m.screen_w, m.screen_h});
      const std::vector<HWND> tops = m.tops;
      for (HWND h : tops) {
        wm::Window* w = wm::find(m, h);
        if (w == nullptr || w->message_only) continue;
        rgn::Region mine = screen;
        const POINT o = wm::origin(m, w);
        // From screen coordinates to those of the window's client area.
        mine.offset(-o.x, -o.y);
        redraw_tree(m, w, mine, flags | RDW_ALLCHILDREN, &touched);
      }
    } else {
      wm::Window* w = live(m, window);
      if (w == nullptr) return FALSE;
      redraw_tree(m, w, area != nullptr ? *area : rgn::from_rect(wm::client_size(w)), flags, &touched);
    }
  }
  if ((flags & (RDW_UPDATENOW | RDW_ERASENOW)) == 0) return TRUE;
  for (HWND h : touched) {
    bool paint = false, erase = false;
    rgn::Region update;
    {
      wm::Manager& m = wm::manager();
      WmLock g(m.lock);
      wm::Window* w = wm::find(m, h);
      // Checked anew for each window, since the procedure called for an earlier one may have
      // destroyed or hidden it.
      if (w == nullptr || !wm::is_visible(m, w)) continue;
      paint = w->has_update;
      erase = w->erase;
      update = w->update;
      // Cleared before the message is sent, so that a later BeginPaint does not erase a second
      // time. The update region stays, and the painting itself is still due.
      if ((flags & RDW_UPDATENOW) == 0 && erase) w->erase = false;
    }
    // When both flags are given, painting now takes precedence, as BeginPaint sends the erase
    // message itself.
    if ((flags & RDW_UPDATENOW) != 0) {
      if (paint) SendMessageW(h, WM_PAINT, 0, 0);
    } else if (erase) {
      // No lock is held while the procedure runs.
      HDC dc = window_dc(h, 0, &update, false);
      if (dc != nullptr) {
        SendMessageW(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        Lock gl(table().lock);
        release_window_dc(dc);
      }
    }
  }
  return TRUE;
}

bool region_arg(HRGN region, rgn::Region& out) {
  Lock g(table().lock);
  Object* o = find(region, Kind::Region);
  if (o == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  out = o->region;
  return true;
}

}  // namespace

// The window core's InvalidateRect reaches children the same way.
BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags) {
  rgn::Region area;
  // A region takes precedence over a rectangle. With neither, the null area stands for the whole
  // window.
  if (region != nullptr) {
    if (!region_arg(region, area)) return FALSE;
  } else if (rect != nullptr) {
    area = rgn::from_rect(*rect);
  } else {
    return redraw(window, nullptr, flags);
  }
  return redraw(window, &area, flags);
}

BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase) {
  return RedrawWindow(window, nullptr, region, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRgn(HWND window, HRGN region) {
  // Children keep what is due in them; only this window's region is reduced.
  return RedrawWindow(window, nullptr, region, RDW_VALIDATE | RDW_NOCHILDREN);
}

int GetUpdateRgn(HWND window, HRGN region, BOOL) {
  // The table lock comes first and the manager's second, which is the order the rest of the code
  // keeps.
  Lock g(table().lock);
  Object* o = find(region, Kind::Region);
  if (o == nullptr) return ERROR;
  wm::Manager& m = wm::manager();
  WmLock wg(m.lock);
  wm::Window* w = live(m, window);
  if (w == nullptr) return ERROR;
  o->region = w->update;
  return o->region.kind();
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  if (paint == nullptr) return nullptr;
  rgn::Region update;
  bool erase;
  {
    wm::Manager& m = wm::manager();
    WmLock g(m.lock);
    wm::Window* w = live(m, window);
    if (w == nullptr) return nullptr;
    // The window may have shrunk since the area was marked, so what lies outside the client area
    // is dropped.
    update = rgn::combine(w->update, rgn::from_rect(wm::client_size(w)), rgn::Op::And);
    erase = w->erase;
    // The update state is cleared before anything is drawn. An invalidation made while the window
    // paints therefore counts as new and leads to another WM_PAINT instead of being lost.
    w->update.clear();
    w->erase = w->internal_paint = false;
    wm::note_update(m, w);
  }
  // Called before the context exists, and undone by EndPaint or by the failure path below, so the
  // two calls stay paired.
  caret_paint(window, true);
  HDC dc;
  {
    Lock g(table().lock);
    dc = window_dc(window, 0, &update, false);
    if (dc == nullptr) {
      caret_paint(window, false);
      return nullptr;
    }
    // Marks the context as one that only EndPaint may free.
    find_dc(dc)->paint = true;
  }
  *paint = PAINTSTRUCT{};
  paint->hdc = dc;
  paint->rcPaint = update.box;
  // Sent without a lock, with the context already clipped to the update region. fErase ends up
  // true only when an erase was due and the procedure answered 0, which leaves the erasing to the
  // painter.
  paint->fErase = erase ? SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0 : FALSE;
  return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
  if (paint == nullptr) return FALSE;
  {
    Lock g(table().lock);
    Dc* d = find_dc(paint->hdc);
    // A context that did not come from BeginPaint is refused, and the caret is then left alone.
    if (d == nullptr || !d->paint) return FALSE;
    release_window_dc(paint->hdc);
  }
  caret_paint(window, false);
  return TRUE;
}

// Moves the pixels, then the update region, then the children. Each step takes the locks it needs
// and lets them go, so the window is looked up again before its state is changed.
BOOL ScrollWindow(HWND window, int dx, int dy, const RECT* rect, const RECT* clip) {
  rgn::Region area;
  std::vector<std::pair<HWND, POINT>> children;
  {
    wm::Manager& m = wm::manager();
    WmLock g(m.lock);
    wm::Window* w = live(m, window);
    if (w == nullptr) return FALSE;
    area = rgn::from_rect(rect != nullptr ? *rect : wm::client_size(w));
    if (clip != nullptr) area = rgn::combine(area, rgn::from_rect(*clip), rgn::Op::And);
    // Children move along only when the whole client area scrolls. Their new positions are noted
    // now and applied at the end, when no lock is held.
    if (rect == nullptr)
      for (HWND c : w->children)
        if (wm::Window* cw = wm::find(m, c)) children.emplace_back(c, POINT{cw->rect.left + dx, cw->rect.top + dy});
  }
  {
    Lock g(table().lock);
    // The context is limited to the area, so pixels moved beyond its edge are not drawn.
    HDC dc = window_dc(window, 0, &area, false);
    if (dc != nullptr) {
      const RECT b = area.box;
      BitBlt(dc, b.left + dx, b.top + dy, b.right - b.left, b.bottom - b.top, dc, b.left, b.top, SRCCOPY);
      release_window_dc(dc);
    }
  }
  {
    wm::Manager& m = wm::manager();
    WmLock g(m.lock);
    wm::Window* w = live(m, window);
    if (w == nullptr) return FALSE;
    // For an area of rows 0 to 100 and dy = -10, the moved area is -10 to 90 and covered is 0 to
    // 90. Rows 90 to 100 received no pixels and become due below.
    rgn::Region moved = area;
    moved.offset(dx, dy);
    const rgn::Region covered = rgn::combine(moved, area, rgn::Op::And);
    // What was due inside the area moves with the pixels.
    rgn::Region due = rgn::combine(w->update, area, rgn::Op::And);
    due.offset(dx, dy);
    due = rgn::combine(due, area, rgn::Op::And);
    // What was due outside the area stays where it was; inside, the moved part replaces the old
    // one.
    w->update = rgn::combine(rgn::combine(w->update, area, rgn::Op::Diff), due, rgn::Op::Or);
    w->update = rgn::combine(w->update, rgn::combine(area, covered, rgn::Op::Diff), rgn::Op::Or);
    if (!w->update.empty()) w->erase = true;
    wm::note_update(m, w);
  }
  for (const auto& c : children)
    SetWindowPos(c.first, nullptr, c.second.x, c.second.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

int SetWindowRgn(HWND window, HRGN region, BOOL redraw_now) {
  rgn::Region shape;
  // The region is copied before the window is looked at, so a bad handle changes nothing.
  if (region != nullptr && !region_arg(region, shape)) return 0;
  {
    wm::Manager& m = wm::manager();
    WmLock g(m.lock);
    wm::Window* w = live(m, window);
    if (w == nullptr) return 0;
    w->has_shape = region != nullptr;
    w->shape = std::move(shape);
  }
  // Deleted only on success. When the call fails, the handle is still the caller's.
  if (region != nullptr) DeleteObject(region);  // the system owns it now
  if (redraw_now) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  return 1;
}

int GetWindowRgn(HWND window, HRGN region) {
  Lock g(table().lock);
  Object* o = find(region, Kind::Region);
  if (o == nullptr) return ERROR;
  wm::Manager& m = wm::manager();
  WmLock wg(m.lock);
  wm::Window* w = live(m, window);
  // A window without a region of its own reports ERROR and leaves the caller's region untouched.
  if (w == nullptr || !w->has_shape) return ERROR;
  o->region = w->shape;
  return o->region.kind();
}

// Reads a window back as straight, not premultiplied, ARGB. Each picture kind is converted to that
// form, so desktop_dc can blend them all alike. For a child, the pixels come from its top-level
// window's picture.
bool plat::window_pixels(HWND window, bool whole, Pixels& out) {
  Lock g(table().lock);
  WindowTarget t;
  if (!window_target(window, whole, t)) return false;
  RECT r{};
  if (whole) {
    if (!GetWindowRect(window, &r)) return false;
    r = RECT{0, 0, r.right - r.left, r.bottom - r.top};
  } else if (!GetClientRect(window, &r)) {
    return false;
  }
  const Picture& p = pictures()[t.top];
  out.width = r.right;
  out.height = r.bottom;
  // Pixels that lie outside the picture keep this zero, which is fully transparent.
  out.argb.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const int px = x + t.offset.x, py = y + t.offset.y;
      if (px < 0 || py < 0 || px >= t.surface.width || py >= t.surface.height) continue;
      uint32_t v = t.surface.row(py)[px];
      switch (p.layered) {
        case Picture::Plain: v |= 0xFF000000u; break;
        case Picture::Updated: {
          // Premultiplied pixels shown straight.
          const uint32_t a = v >> 24;
          uint32_t s = a << 24;
          // Divides the alpha out again: a channel of 64 at alpha 128 becomes (64 * 255 + 64) /
          // 128 = 128. A channel larger than its alpha is capped at 255, and alpha 0 stays 0
          // without a division.
          if (a != 0)
            for (int sh = 0; sh < 24; sh += 8)
              s |= std::min<uint32_t>((((v >> sh) & 0xFF) * 255 + a / 2) / a, 255) << sh;
          v = s;
          break;
        }
        case Picture::Attributes:
          // One alpha holds for the whole window, whatever the top byte held. A pixel of the key
          // colour is then made fully transparent.
          v = (v & 0xFFFFFF) | (static_cast<uint32_t>(p.alpha) << 24);
          if (p.keyed && (v & 0xFFFFFF) == to_pixel(p.key)) v = 0;
          break;
      }
      out.argb[static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)] = v;
    }
  return true;
}

void wm::print_window(HWND window, HDC dc, LPARAM flags) {
  if ((flags & PRF_CHECKVISIBLE) != 0 && !IsWindowVisible(window)) return;
  // PRF_NONCLIENT draws nothing: windows have no frame yet.
  if ((flags & PRF_ERASEBKGND) != 0) SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  // The window draws itself before its children, so that they end up over it.
  if ((flags & PRF_CLIENT) != 0) SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), flags);
  if ((flags & PRF_CHILDREN) == 0) return;
  std::vector<std::pair<HWND, RECT>> children;
  {
    wm::Manager& m = wm::manager();
    WmLock g(m.lock);
    wm::Window* w = wm::find(m, window);
    if (w == nullptr) return;
    // Bottom of the z-order first, so that the top child ends on top.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
      if (wm::Window* c = wm::find(m, *it); c != nullptr && (c->style & WS_VISIBLE) != 0)
        children.emplace_back(*it, RECT{c->rect.left + c->client.left, c->rect.top + c->client.top,
                                        c->rect.left + c->client.right, c->rect.top + c->client.bottom});
  }
  // Runs on the copied list with no lock held, because the children's procedures are called. The
  // saved state keeps one child's origin and clip from reaching the next.
  for (const auto& [child, r] : children) {
    const int saved = SaveDC(dc);
    POINT org{};
    GetWindowOrgEx(dc, &org);
    // Moving the window origin back moves the drawing forward: with an origin of 0 and a child at
    // 30, it becomes -30, and the child's 0 lands on 30.
    SetWindowOrgEx(dc, org.x - r.left, org.y - r.top, nullptr);
    IntersectClipRect(dc, 0, 0, r.right - r.left, r.bottom - r.top);
    SendMessageW(child, WM_PRINT, reinterpret_cast<WPARAM>(dc), flags);
    RestoreDC(dc, saved);
  }
}

HWND GetDesktopWindow() { return wm::desktop_window(); }

BOOL LockWindowUpdate(HWND window) {
  wm::Manager& m = wm::manager();
  WmLock g(m.lock);
  if (window == nullptr) {
    m.update_lock = nullptr;
    // Ending the lock merges what was set aside into the normal update state and wakes the queues,
    // so the windows repaint what they missed.
    for (auto& w : m.slots) {
      if (!w || w->locked_update.empty()) continue;
      w->update = rgn::combine(w->update, w->locked_update, rgn::Op::Or);
      if (w->locked_erase) w->erase = true;
      w->locked_update = rgn::Region{};
      w->locked_erase = false;
      wm::note_update(m, w.get());
    }
    return TRUE;
  }
  // Only one window can be locked at a time; a second request fails until the first is ended with
  // a null window.
  if (m.update_lock != nullptr) return FALSE;
  if (window != wm::desktop_window() && live(m, window) == nullptr) return FALSE;
  m.update_lock = window;
  return TRUE;
}
