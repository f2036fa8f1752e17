// Row 2 of the graphics back end: the platform's GDI. 32-bit surfaces carry
// an alpha channel that GDI drawing leaves alone, so every operation that
// draws colour on one sets the alpha of what it covered afterwards, writing
// the section's bits directly.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "gr_internal.h"
#include "plat/gdi.h"
#include "plat/window.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/colors.h"
#include "uiplatform/graphics.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"

namespace {

// ---- The section registry, sorted by handle ------------------------------------------

std::vector<gdi_section>& gdi_sections() {
  // Built on first use, so creation order between translation units does not matter. The vector is
  // kept sorted by handle, and gdi_find_section hands out pointers into it; an insert or erase can
  // move the entries, so such a pointer must not be kept across the creation or destruction of a
  // section.
  static std::vector<gdi_section> s;
  return s;
}

// A binary search for the first entry whose handle is not below the given one. That is either the
// match or the place where the handle would be inserted, possibly end(), so callers compare the
// handle before they use the entry.
std::vector<gdi_section>::iterator gdi_section_at(HBITMAP bitmap) {
  auto& list = gdi_sections();
  return std::lower_bound(list.begin(), list.end(), bitmap,
                          [](const gdi_section& s, HBITMAP b) { return s.bitmap < b; });
}

// ---- Mapped values ------------------------------------------------------------------

DWORD gdi_rop(int function) {
  // Values outside 1 to 4, 0 included, mean a plain copy; gdi_rop2 and gdi_region_mode treat
  // unknown values the same way. These codes combine source and destination of a blit, while
  // gdi_rop2 gives the matching modes for pens and brushes.
  switch (function) {
    case 1: return NOTSRCCOPY;
    case 2: return SRCAND;
    case 3: return SRCPAINT;
    case 4: return SRCINVERT;
    default: return SRCCOPY;
  }
}

int gdi_rop2(int function) {
  switch (function) {
    case 1: return R2_NOT;
    case 2: return R2_MASKPEN;
    case 3: return R2_MERGEPEN;
    case 4: return R2_XORPEN;
    default: return R2_COPYPEN;
  }
}

// The result serves both CombineRgn and ExtSelectClipRgn. With RGN_COPY CombineRgn takes its first
// source and ignores the second, so mode 0 replaces rather than combines.
int gdi_region_mode(int mode) {
  switch (mode) {
    case 1: return RGN_DIFF;
    case 2: return RGN_AND;
    case 3: return RGN_OR;
    case 4: return RGN_XOR;
    default: return RGN_COPY;
  }
}

// The value -1 stands for the context's foreground. That colour is not a field of ui_gc_t but is
// kept as the text colour of the device context, which is why code that changes the text colour
// for a while has to put it back.
COLORREF gdi_native(const ui_gc_t* gc, int color) {
  return color == -1 ? GetTextColor(gc->dc) : _ui_color_to_rgb(color);
}

// A paint argument has three readings: 0 draws with the foreground, 1 to 255 is an alpha value to
// write without drawing, and anything else is a GDI pen or brush handle cast to a number.
bool gdi_is_alpha_paint(ui_paint_t paint) { return paint >= 1 && paint <= 255; }

// The D operand kept: the foreground of MaskBlt's four-part operation.
constexpr DWORD kKeepDest = 0x00AA0029;
// D and not S.
constexpr DWORD kDestAndNotSource = 0x00220326;

// The logical point that falls on device pixel (0, 0). Device is logical minus this origin: with
// an origin of (10, 5), logical (12, 5) is device (2, 0). The fix-ups use it to turn logical
// coordinates into offsets within the section.
POINT gdi_origin(HDC dc) {
  POINT p{0, 0};
  GetWindowOrgEx(dc, &p);
  return p;
}

// A copy of the region moved from logical to device coordinates of dc.
HRGN gdi_device_copy(HDC dc, HRGN region) {
  // Clip calls take device units while the toolkit's regions are logical. Mapping the point (0, 0)
  // yields the shift, which is enough as long as the mapping is a pure translation: a window
  // origin of 10 maps 0 to -10, so the copy moves by -10. The caller deletes the copy; the region
  // passed in stays as it was.
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(copy, region, nullptr, RGN_COPY);
  POINT p{0, 0};
  LPtoDP(dc, &p, 1);
  if (p.x != 0 || p.y != 0) OffsetRgn(copy, p.x, p.y);
  return copy;
}

// The device context's clip, or null.
HRGN gdi_save_clip(HDC dc) {
  HRGN saved = CreateRectRgn(0, 0, 0, 0);
  // GetClipRgn returns 1 when there is a clip, 0 when there is none and -1 on error; the last two
  // both end as null. A region that is returned is in device coordinates and belongs to the
  // caller, who passes it to gdi_restore_clip or deletes it.
  if (GetClipRgn(dc, saved) != 1) {
    DeleteObject(saved);
    return nullptr;
  }
  return saved;
}

void gdi_restore_clip(HDC dc, HRGN saved) {
  // SelectClipRgn works on a copy, so the saved region can be deleted right after. A null one
  // removes the clip, which is the state that null stood for when it was saved.
  SelectClipRgn(dc, saved);
  if (saved != nullptr) DeleteObject(saved);
}

// ---- Alpha fix-ups --------------------------------------------------------------------

// The clip a fix-up keeps to, in logical coordinates: the device context's
// clip, the context's own, the section. Null when nothing would be written.
HRGN gdi_fix_limit(const ui_gc_t* gc, const gdi_section& s, POINT org) {
  // The surface's rectangle in logical coordinates: for an origin of (10, 5) and a 100 by 50
  // section it runs from (10, 5) to (110, 55). Intersecting with it keeps the later direct writes
  // inside the section's memory. The result may be an empty region, and the caller deletes it.
  HRGN limit = CreateRectRgn(org.x, org.y, org.x + s.width, org.y + s.height);
  HRGN dc_clip = gdi_save_clip(gc->dc);
  if (dc_clip != nullptr) {
    // The device context's clip comes in device units and is shifted by the origin to match; the
    // context's own clip below is already logical and needs no shift.
    OffsetRgn(dc_clip, org.x, org.y);
    CombineRgn(limit, limit, dc_clip, RGN_AND);
    DeleteObject(dc_clip);
  }
  if (gc->clip != nullptr) CombineRgn(limit, limit, gc->clip, RGN_AND);
  return limit;
}

// A null result turns a fix-up into a no-op: the context is not 32 bits deep, or the bitmap
// selected in it is not a registered section, so there are no bits to write to.
const gdi_section* gdi_section_of(const ui_gc_t* gc) {
  if (gc->depth != 32) return nullptr;
  return gdi_find_section(static_cast<HBITMAP>(GetCurrentObject(gc->dc, OBJ_BITMAP)));
}

// Four pixels at a time in a vector register, then the rest one by one.
void gdi_write_alpha(const gdi_section& s, POINT org, const RECT& r, BYTE alpha) {
  using gdi_quad = uint32_t __attribute__((vector_size(16)));
  // Alpha is the top byte of the 32-bit pixel. Each write masks that byte out, keeps the three
  // colour bytes and puts the new value in.
  const uint32_t a = static_cast<uint32_t>(alpha) << 24;
  const gdi_quad keep = {0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu};
  const gdi_quad put = {a, a, a, a};
  // The rectangle must be ordered and lie inside the section, because nothing is checked here and
  // a negative width would turn into a huge unsigned count. gdi_fix_region meets this by passing
  // rectangles of an area already cut to the section.
  const size_t width = static_cast<size_t>(r.right - r.left);
  for (LONG y = r.top; y < r.bottom; ++y) {
    // Coordinates are logical, so the origin is taken off before indexing. With origin (10, 20), a
    // stride of 400 and a rectangle starting at (12, 23), the row begins at byte 3 * 400 + 2 * 4 =
    // 1208.
    uint8_t* row = s.bits + static_cast<size_t>(y - org.y) * static_cast<size_t>(s.stride) +
                   static_cast<size_t>(r.left - org.x) * 4;
    size_t x = 0;
    // A width of 10 takes two vector steps, for pixels 0 to 3 and 4 to 7, and leaves pixels 8 and
    // 9 to the loop below. The memcpy calls make the access valid at addresses that are not
    // aligned to 16 bytes.
    for (; x + 4 <= width; x += 4) {
      gdi_quad q;
      std::memcpy(&q, row + x * 4, sizeof q);
      q = (q & keep) | put;
      std::memcpy(row + x * 4, &q, sizeof q);
    }
    for (; x < width; ++x) {
      uint32_t p;
      std::memcpy(&p, row + x * 4, sizeof p);
      p = (p & 0x00FFFFFFu) | a;
      std::memcpy(row + x * 4, &p, sizeof p);
    }
  }
}

// What gdi_line_pixel needs, handed through LineDDA's single LPARAM. It lives on the stack of
// gdi_fix_line, which is long enough because LineDDA makes its callbacks before it returns.
struct gdi_line_fix {
  const gdi_section* section;
  HRGN clip;  // device coordinates, or null
  BYTE alpha;
};

void gdi_line_pixel(int x, int y, LPARAM data) {
  const auto* f = reinterpret_cast<const gdi_line_fix*>(data);
  // LineDDA walks the whole line, including parts outside the surface or the clip. This test must
  // come before the write, which goes straight to memory.
  if (x < 0 || y < 0 || x >= f->section->width || y >= f->section->height) return;
  if (f->clip != nullptr && PtInRegion(f->clip, x, y) == FALSE) return;
  // The alpha is the last of the pixel's four bytes in memory. For x = 2, y = 1 and a stride of 40
  // that is byte 40 + 8 + 3 = 51.
  f->section->bits[static_cast<size_t>(y) * static_cast<size_t>(f->section->stride) +
                   static_cast<size_t>(x) * 4 + 3] = f->alpha;
}

// The pixels LineTo sets: from the start point up to the end point, which
// it leaves out whichever way the line runs.
void gdi_fix_line(const ui_gc_t* gc, int x1, int y1, int x2, int y2, BYTE alpha) {
  // Straight lines become one-pixel-wide rectangles, which is cheaper than a callback per pixel. A
  // line from y1 = 10 up to y2 = 4 sets rows 10 down to 5, so the rectangle starts at y2 + 1 = 5
  // and is 6 high. A line of length zero gives height 0, which gdi_fix_rect ignores.
  if (x1 == x2) {
    gdi_fix_rect(gc, x1, y1 <= y2 ? y1 : y2 + 1, 1, std::abs(y2 - y1), alpha);
    return;
  }
  if (y1 == y2) {
    gdi_fix_rect(gc, x1 <= x2 ? x1 : x2 + 1, y1, std::abs(x2 - x1), 1, alpha);
    return;
  }
  const gdi_section* s = gdi_section_of(gc);
  if (s == nullptr) return;
  // GDI may still hold drawing calls in its batch. They have to reach the bitmap before its bits
  // are touched directly, or late drawing could land on top of the new alpha.
  GdiFlush();
  const POINT org = gdi_origin(gc->dc);
  HRGN clip = gdi_save_clip(gc->dc);
  // The context's clip is logical and has to stay unchanged, so a copy is shifted into device
  // units and joined with the device context's clip. If there was no device clip, the copy itself
  // becomes the limit.
  if (gc->clip != nullptr) {
    HRGN own = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(own, gc->clip, nullptr, RGN_COPY);
    OffsetRgn(own, -org.x, -org.y);
    if (clip == nullptr) {
      clip = own;
    } else {
      CombineRgn(clip, clip, own, RGN_AND);
      DeleteObject(own);
    }
  }
  gdi_line_fix fix{s, clip, alpha};
  // The points are passed in device units so the callback can index the section from 0. LineDDA
  // leaves out the end point, as LineTo does.
  LineDDA(x1 - org.x, y1 - org.y, x2 - org.x, y2 - org.y, gdi_line_pixel,
          reinterpret_cast<LPARAM>(&fix));
  if (clip != nullptr) DeleteObject(clip);
}

void gdi_fix_points(const ui_gc_t* gc, const ui_point_t* points, int count, bool closed,
                    BYTE alpha) {
  // One fix per segment; count points make count - 1 segments, and the closed form adds one from
  // the last point back to the first. Three closed points give 0-1, 1-2 and 2-0, while a single
  // point gives none.
  for (int i = 0; i + 1 < count; ++i) {
    gdi_fix_line(gc, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, alpha);
  }
  if (closed && count > 1) {
    gdi_fix_line(gc, points[count - 1].x, points[count - 1].y, points[0].x, points[0].y, alpha);
  }
}

void gdi_fix_rects(const ui_gc_t* gc, const ui_rect_t* rects, int count, BYTE alpha) {
  // The rectangles are merged into one region first, so the limits are worked out once and
  // overlapping pixels are written once.
  HRGN area = CreateRectRgn(0, 0, 0, 0);
  for (int i = 0; i < count; ++i) {
    const ui_rect_t& r = rects[i];
    HRGN one = CreateRectRgn(r.x, r.y, r.x + r.width, r.y + r.height);
    CombineRgn(area, area, one, RGN_OR);
    DeleteObject(one);
  }
  gdi_fix_region(gc, area, alpha);
  DeleteObject(area);
}

void gdi_fix_edges(const ui_gc_t* gc, const ui_rect_t& r, int n, BYTE alpha) {
  // Top, left, right and bottom strips, n pixels thick and inside the rectangle. For {0, 0, 10, 8}
  // and n = 1 these are row 0, column 0, column 9 and row 7; the corners shared by two strips are
  // merged by gdi_fix_rects.
  const ui_rect_t edges[4] = {{r.x, r.y, r.width, n},
                              {r.x, r.y, n, r.height},
                              {r.x + r.width - n, r.y, n, r.height},
                              {r.x, r.y + r.height - n, r.width, n}};
  gdi_fix_rects(gc, edges, 4, alpha);
}

// ---- Pens and brushes of the primitives ---------------------------------------------

// Selects the object a primitive draws with and the null one of the other
// kind; the destructor puts back what was there and deletes what it made.
class gdi_tools {
 public:
  // A paint of 0 means the foreground colour. The stock DC brush or pen can be recoloured without
  // creating an object; if the system has none, a solid one is made and remembered in made_ for
  // deletion. A handle passed in by the caller is never put in made_, so it stays the caller's.
  gdi_tools(const ui_gc_t* gc, ui_paint_t paint, bool fill) : dc_(gc->dc) {
    const COLORREF text = GetTextColor(dc_);
    HGDIOBJ tool = nullptr;
    if (paint != 0) {
      tool = reinterpret_cast<HGDIOBJ>(paint);
    } else if (fill) {
      tool = GetStockObject(DC_BRUSH);
      if (tool != nullptr) {
        SetDCBrushColor(dc_, text);
      } else {
        made_ = tool = CreateSolidBrush(text);
      }
    } else {
      tool = GetStockObject(DC_PEN);
      if (tool != nullptr) {
        SetDCPenColor(dc_, text);
      } else {
        const LOGBRUSH lb{BS_SOLID, text, 0};
        made_ = tool = ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 1, &lb, 0, nullptr);
      }
    }
    // With the null pen or brush selected, a shape call such as Rectangle draws either its outline
    // or its inside, not both.
    old_other_ = SelectObject(dc_, GetStockObject(fill ? NULL_PEN : NULL_BRUSH));
    old_tool_ = SelectObject(dc_, tool);
  }
  ~gdi_tools() {
    // The old objects go back first, since GDI does not delete a pen or brush properly while it is
    // selected in a device context.
    SelectObject(dc_, old_tool_);
    SelectObject(dc_, old_other_);
    if (made_ != nullptr) DeleteObject(made_);
  }
  gdi_tools(const gdi_tools&) = delete;
  gdi_tools& operator=(const gdi_tools&) = delete;

 private:
  HDC dc_;
  HGDIOBJ made_ = nullptr;
  HGDIOBJ old_other_ = nullptr;
  HGDIOBJ old_tool_ = nullptr;
};

// Runs one primitive: an alpha value only fixes the area; anything else
// draws and makes the area opaque.
template <typename Draw, typename Fix>
int gdi_primitive(ui_gc_t* gc, ui_paint_t paint, bool fill, bool takes_alpha, Draw draw, Fix fix) {
  // Alpha paints never reach GDI, as a small number is not a handle. On a context that is not 32
  // bits deep they have no effect and still report success.
  if (gdi_is_alpha_paint(paint)) {
    if (takes_alpha && gc->depth == 32) fix(static_cast<BYTE>(paint));
    return 0;
  }
  {
    // The inner scope ends the life of the tools before the fix step runs, so the device context
    // has its former objects back by then.
    gdi_tools tools(gc, paint, fill);
    draw();
  }
  if (gc->depth == 32) fix(static_cast<BYTE>(255));
  return 0;
}

std::vector<POINT> gdi_points(const ui_point_t* points, int count) {
  // A negative count is raised to 0 before the conversion to an unsigned size, and the loop then
  // copies nothing.
  std::vector<POINT> out(static_cast<size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) out[static_cast<size_t>(i)] = {points[i].x, points[i].y};
  return out;
}

// The bitmaps that memory device contexts held before the toolkit's.
std::unordered_map<HDC, HGDIOBJ>& gdi_replaced() {
  // Filled by gdi_open_bitmap and emptied by gdi_close_bitmap. A bitmap can be selected in one
  // memory device context at a time, so the earlier bitmap has to be kept to push the toolkit's
  // out again.
  static std::unordered_map<HDC, HGDIOBJ> m;
  return m;
}

// ---- Slots: contexts -------------------------------------------------------------------

int gdi_open_window(HWND window, ui_gc_t* gc) {
  gc->window = window;
  // If the window draws into a buffer, the context is used as grx_draw_into_buffer left it and no
  // window device context is fetched. For a handle that is no live window the call succeeds
  // without setting a device context, and the closing functions accept a null one.
  if (grx_draw_into_buffer(window, gc)) return 0;
  if (IsWindow(window) == FALSE) return 0;  // not a live window: no device context
  gc->dc = (gc->flags & UI_GC_CLIP_SIBLINGS) != 0
               ? GetDCEx(window, nullptr, DCX_CLIPSIBLINGS | DCX_CACHE)
               : GetDC(window);
  // A window's own device context counts as 24 bits deep, which switches off the alpha fix-ups for
  // it.
  gc->depth = 24;
  return gc->dc != nullptr ? 0 : -1;
}

// Selecting the stock null objects takes the caller's pen and brush out of the device context, so
// they can be deleted afterwards. The modes are reset as well because a device context may be used
// again with its state intact.
void gdi_reset_dc(HDC dc) {
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  SelectObject(dc, GetStockObject(NULL_PEN));
  SetROP2(dc, R2_COPYPEN);
  SetPolyFillMode(dc, ALTERNATE);
  SetArcDirection(dc, AD_CLOCKWISE);
}

int gdi_close_window(ui_gc_t* gc) {
  if (gc->dc == nullptr) return 0;
  gdi_reset_dc(gc->dc);
  // The device context is released only if no buffer takes the context and the window still
  // exists. The fields are cleared in either case, so a second close returns at the null test
  // above.
  if (!grx_push_buffer(gc) && IsWindow(gc->window) != FALSE) {
    ReleaseDC(gc->window, gc->dc);
    if ((gc->flags & UI_GC_CLIP_SIBLINGS) != 0 &&
        (GetWindowLongPtrW(gc->window, GWL_STYLE) & WS_CLIPCHILDREN) != 0) {
      ReleaseDC(gc->window, GetDC(gc->window));
    }
  }
  gc->dc = nullptr;
  gc->window = nullptr;
  return 0;
}

int gdi_open_dc(HWND window, HDC dc, ui_gc_t* gc) {
  gc->window = window;
  gc->dc = dc;
  if (grx_remembered_buffer(window, dc, gc)) return 0;
  gc->depth = 24;
  // The depth follows from the bitmap found in the device context: a registered section means 32
  // and alpha fix-ups, anything else stays at 24. The bounds are set only for a section that comes
  // with a window, to that window's client area.
  if (gdi_find_section(static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP))) != nullptr) {
    gc->depth = 32;
    if (window != nullptr) {
      RECT r{};
      GetClientRect(window, &r);
      gc->bounds = {0, 0, r.right, r.bottom};
    }
  }
  return 0;
}

int gdi_open_bitmap(const ui_gc_t* reference, HBITMAP bitmap, int /*flag*/, ui_gc_t* gc) {
  // With a null bitmap the call takes the current one out of the context: the bitmap the device
  // context started with is selected again, which frees the toolkit's for use elsewhere. The table
  // entry stays, so gdi_close_bitmap still finds it.
  if (bitmap == nullptr) {
    const auto it = gdi_replaced().find(gc->dc);
    if (it == gdi_replaced().end()) return -1;
    SelectObject(gc->dc, it->second);
    gc->bitmap = nullptr;
    return 0;
  }
  HDC dc = CreateCompatibleDC(reference->dc);
  if (dc == nullptr) return -1;
  // SelectObject fails, for example, when the bitmap is already selected in another device
  // context. The new device context is then deleted and neither gc nor the table has been touched.
  HGDIOBJ before = SelectObject(dc, bitmap);
  if (before == nullptr) {
    DeleteDC(dc);
    return -1;
  }
  gdi_replaced()[dc] = before;
  gc->dc = dc;
  gc->bitmap = bitmap;
  // The incoming depth is a request. At 32 it holds only if the bitmap is a registered section,
  // because the fix-ups need its bits; a plain bitmap is lowered to 24, and 0 for unknown becomes
  // 24 too.
  if (gc->depth > 31 && gdi_find_section(bitmap) == nullptr) gc->depth = 24;
  if (gc->depth == 0) gc->depth = 24;
  return 0;
}

int gdi_close_bitmap(ui_gc_t* gc, int /*flag*/) {
  if (gc->dc == nullptr) return 0;
  // The original bitmap goes back before DeleteDC, which leaves the toolkit's bitmap free to be
  // selected again or deleted; it is not destroyed here. The entry must be erased, as the system
  // may later give the same handle value to a new device context.
  const auto it = gdi_replaced().find(gc->dc);
  if (it != gdi_replaced().end()) {
    SelectObject(gc->dc, it->second);
    gdi_replaced().erase(it);
  }
  DeleteDC(gc->dc);
  gc->dc = nullptr;
  gc->bitmap = nullptr;
  gc->window = nullptr;
  return 0;
}

int gdi_begin_paint(HWND window, PAINTSTRUCT* paint, ui_gc_t* gc) {
  // Without a paint structure or a live window just the window is recorded, and success is
  // reported with no device context set. gdi_end_paint returns early in that case if the context
  // had none before.
  if (paint == nullptr || IsWindow(window) == FALSE) {
    gc->window = window;
    return 0;
  }
  HDC dc = BeginPaint(window, paint);
  gc->window = window;
  if (grx_draw_into_buffer(window, gc)) {
    // EndPaint has to come before paint->hdc is replaced, since it releases the device context
    // named there. The handler then sees the buffer's device context and the whole client area as
    // its paint rectangle, not just the part that was invalid.
    EndPaint(window, paint);
    paint->hdc = gc->dc;
    RECT r{};
    GetClientRect(window, &r);
    paint->rcPaint = r;
    return 0;
  }
  gc->dc = dc;
  gc->paint = paint;
  gc->depth = 24;
  return 0;
}

int gdi_end_paint(ui_gc_t* gc) {
  if (gc->dc == nullptr) return 0;
  // A buffered paint already had its EndPaint in gdi_begin_paint, so it is closed like an ordinary
  // window context, as is one that has no paint structure.
  if (grx_is_buffer_context(gc) || gc->paint == nullptr) return gdi_close_window(gc);
  gdi_reset_dc(gc->dc);
  PAINTSTRUCT* paint = gc->paint;
  SelectClipRgn(paint->hdc, nullptr);
  EndPaint(gc->window, paint);
  gc->dc = nullptr;
  gc->window = nullptr;
  gc->paint = nullptr;
  return 0;
}

// No theme library: the system's buffered animations are never there.
int gdi_begin_system_animation(ui_gc_t* /*gc*/, const ui_rect_t* /*area*/,
                               const ui_rect_t* /*excluded*/, int /*ms*/, ui_gc_t** /*from*/,
                               ui_gc_t** /*to*/) {
  return -1;
}
int gdi_end_system_animation(ui_gc_t** /*from*/, ui_gc_t** /*to*/) { return -1; }
int gdi_stop_system_animations(HWND /*window*/) { return 0; }
int gdi_render_system_animation(ui_gc_t* /*gc*/) { return 0; }

int gdi_repaint_now(HWND window, const ui_rect_t* /*area*/, int /*running*/) {
  if (_uint_vwin_record(window) != nullptr) {
    // A virtual child repaints through its host's update region.
    if (_uint_vwin_is_visible(window) == FALSE) return 0;
    _uint_vwin_invalidate_rect(window, nullptr, FALSE);
    _uint_vwin_update_window(window);
    return 0;
  }
  if (IsWindow(window) == FALSE || IsWindowVisible(window) == FALSE) return 0;
  RECT pending{};
  // If something is already invalid, a WM_PAINT is due anyway and nothing is sent. Otherwise the
  // whole client area is invalidated, so that BeginPaint does not return an empty clip, and the
  // message is sent at once. ValidateRect afterwards prevents a second paint if the handler left
  // the area invalid.
  if (GetUpdateRect(window, &pending, FALSE) != FALSE) return 0;
  InvalidateRect(window, nullptr, FALSE);
  _uint_send_message(window, WM_PAINT, 0, 0);
  ValidateRect(window, nullptr);
  return 0;
}

// A virtual child window draws on its host's device context: its bounds
// are its rectangle in the host's client area.
int gdi_window_rect(HWND window, ui_rect_t* out) {
  RECT r{};
  if (out == nullptr) return -1;
  const BOOL known = IsWindow(window) != FALSE              ? GetClientRect(window, &r)
                     : _uint_vwin_record(window) != nullptr ? _uint_vwin_get_rect(window, &r)
                                                            : FALSE;
  if (known == FALSE) return -1;
  *out = {r.left, r.top, r.right - r.left, r.bottom - r.top};
  return 0;
}

int gdi_make_bitmap_available(ui_gc_t* /*gc*/) { return -1; }

int gdi_set_origin(ui_gc_t* gc, int x, int y) {
  POINT old{0, 0};
  SetWindowOrgEx(gc->dc, x, y, &old);
  // The context's clip is held in logical coordinates, so it moves with the origin to stay over
  // the same pixels. Going from origin 0 to 10 turns a clip edge at 5 into 15, which is device
  // pixel 5 both times. The stored origin has the opposite sign.
  if (gc->clip != nullptr) OffsetRgn(gc->clip, x - old.x, y - old.y);
  gc->origin_x = -x;
  gc->origin_y = -y;
  return 0;
}

// ---- Slots: copies --------------------------------------------------------------------

// Applies the source's clip region, moved onto the destination; the saved
// clip for gdi_restore_clip.
HRGN gdi_apply_source_clip(ui_gc_t* dest, int x, int y, const ui_gc_t* src, int sx, int sy,
                           bool* applied) {
  *applied = false;
  // The separate flag is needed because a null return has two meanings: nothing was applied, or a
  // clip was applied where there was none before. The caller restores only when the flag is set.
  if (src->clip == nullptr) return nullptr;
  HRGN saved = gdi_save_clip(dest->dc);
  HRGN moved = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(moved, src->clip, nullptr, RGN_COPY);
  // The source clip follows the copied pixels. Copying from sx = 10 to x = 50 shifts it by 40;
  // then it is turned into device units and intersected with the clip already present.
  if (x != sx || y != sy) OffsetRgn(moved, x - sx, y - sy);
  HRGN device = gdi_device_copy(dest->dc, moved);
  ExtSelectClipRgn(dest->dc, device, RGN_AND);
  DeleteObject(device);
  DeleteObject(moved);
  *applied = true;
  return saved;
}

bool gdi_opaque_source_on() {
  // Worked out once per process, so later changes to the display or the environment have no
  // effect. The option counts when it is present at all; its value is not read.
  static const bool on = [] {
    HDC screen = GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    const char* option = _ui_getenv_hidden("UI_OPAQUE_SOURCE");
    return bits > 31 && _uint_get_os_version() >= 6.0 && option != nullptr;
  }();
  return on;
}

void gdi_make_source_opaque(const ui_gc_t* src, int sx, int sy, int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 1;
  info.bmiHeader.biHeight = -1;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // One black pixel with full alpha is stretched over the source rectangle and combined by OR. Its
  // colour bits are 0 and change nothing, so just the top byte of each pixel is raised. Note that
  // this writes to the source, not the destination.
  const uint32_t opaque = 0xFF000000u;
  StretchDIBits(src->dc, sx, sy, width, height, 0, 0, 1, 1, &opaque, &info, DIB_RGB_COLORS,
                SRCPAINT);
}

// The source rectangle inside the source's clip, moved onto the destination.
void gdi_fix_copied(ui_gc_t* dest, int x, int y, int width, int height, const ui_gc_t* src, int sx,
                    int sy) {
  // A 32-bit source brings its own alpha along with the blit, and overwriting it would lose it.
  // Only pixels from a source without alpha are set to 255, within the source's clip moved to the
  // destination.
  if (dest->depth != 32 || src->depth >= 32) return;
  HRGN area = CreateRectRgn(sx, sy, sx + width, sy + height);
  if (src->clip != nullptr) CombineRgn(area, area, src->clip, RGN_AND);
  OffsetRgn(area, x - sx, y - sy);
  gdi_fix_region(dest, area, 255);
  DeleteObject(area);
}

// Whether the region is one rectangle that holds all of r.
bool gdi_region_holds(HRGN region, const RECT& r) {
  RECT box{};
  // A region of several rectangles is refused even if together they cover r. The answer is then
  // merely cautious: the caller applies the clip as usual.
  return GetRgnBox(region, &box) == SIMPLEREGION && box.left <= r.left && box.top <= r.top &&
         box.right >= r.right && box.bottom >= r.bottom;
}

int gdi_copy_area(ui_gc_t* dest, int x, int y, int width, int height, const ui_gc_t* src, int sx,
                  int sy, int function) {
  bool clipped = false;
  // A source clip that holds the whole copied area would change nothing:
  // the destination's clip is left as it is.
  const bool held = src->clip != nullptr && width > 0 && height > 0 &&
                    gdi_region_holds(src->clip, RECT{sx, sy, sx + width, sy + height});
  // With a clip of 0 to 100 and a copy of 10 to 30, held is true, nothing is selected and clipped
  // stays false, so the restore further down is skipped.
  HRGN saved = held ? nullptr : gdi_apply_source_clip(dest, x, y, src, sx, sy, &clipped);
  if (dest->depth < 32 && dest->bitmap == nullptr && src->depth < 32 && gdi_opaque_source_on()) {
    gdi_make_source_opaque(src, sx, sy, width, height);
  }
  const DWORD rop = gdi_rop(function);
  // A copy from a bitmap or with another raster operation goes through BitBlt. A plain copy from a
  // window goes through the replaceable MaskBlt entry with no mask and SRCCOPY in both parts,
  // which gives the picture of an ordinary copy.
  if (src->bitmap != nullptr || rop != SRCCOPY) {
    BitBlt(dest->dc, x, y, width, height, src->dc, sx, sy, rop);
  } else {
    _uint_gdi_calls().mask_blt(dest->dc, x, y, width, height, src->dc, sx, sy, nullptr, 0, 0,
                               MAKEROP4(SRCCOPY, SRCCOPY));
  }
  // This must run before the clip is restored, because gdi_fix_region limits itself by the clip
  // that the device context has at that moment.
  gdi_fix_copied(dest, x, y, width, height, src, sx, sy);
  if (clipped) gdi_restore_clip(dest->dc, saved);
  return 0;
}

int gdi_stretch_area(ui_gc_t* dest, int x, int y, int width, int height, const ui_gc_t* src, int sx,
                     int sy, int swidth, int sheight, int function) {
  bool clipped = false;
  HRGN saved = gdi_apply_source_clip(dest, x, y, src, sx, sy, &clipped);
  if (dest->depth < 32 && dest->bitmap == nullptr && src->depth < 32 && gdi_opaque_source_on()) {
    gdi_make_source_opaque(src, sx, sy, swidth, sheight);
  }
  // The stretch mode stays set on the destination's device context after the call. HALFTONE
  // averages source pixels when shrinking instead of dropping rows and columns.
  SetStretchBltMode(dest->dc, HALFTONE);
  StretchBlt(dest->dc, x, y, width, height, src->dc, sx, sy, swidth, sheight, gdi_rop(function));
  // The whole destination rectangle is passed, and the source clip that is still selected narrows
  // it. The restore therefore has to come after.
  if (dest->depth == 32 && src->depth < 32) gdi_fix_rect(dest, x, y, width, height, 255);
  if (clipped) gdi_restore_clip(dest->dc, saved);
  return 0;
}

bool gdi_is_monochrome(const ui_gc_t* gc) {
  BITMAP bm{};
  HGDIOBJ current = GetCurrentObject(gc->dc, OBJ_BITMAP);
  return current != nullptr && GetObjectW(current, sizeof bm, &bm) != 0 && bm.bmPlanes == 1 &&
         bm.bmBitsPixel == 1;
}

// The pixels of the mask's 0 bits inside the copied rectangle, as a region
// in destination coordinates: runs per row merged over rows.
HRGN gdi_mask_zero_region(HDC mask_dc, int mx, int my, int width, int height, int x, int y) {
  HRGN area = CreateRectRgn(0, 0, 0, 0);
  for (int row = 0; row < height; ++row) {
    int col = 0;
    while (col < width) {
      // The mask's 1 bits are skipped, and so are points outside the mask, for which GetPixel
      // returns CLR_INVALID and the low 24 bits are not 0. A row with bits 1 0 0 1 yields one run
      // from column 1 up to, but not including, column 3.
      if ((GetPixel(mask_dc, mx + col, my + row) & 0xFFFFFF) != 0) {
        ++col;
        continue;
      }
      const int start = col;
      while (col < width && (GetPixel(mask_dc, mx + col, my + row) & 0xFFFFFF) == 0) ++col;
      HRGN run = CreateRectRgn(x + start, y + row, x + col, y + row + 1);
      CombineRgn(area, area, run, RGN_OR);
      DeleteObject(run);
    }
  }
  return area;
}

// MaskBlt's picture from plain blits: clear what the mask lets through,
// then bring the source in.
void gdi_compose_masked(ui_gc_t* dest, int x, int y, int width, int height, const ui_gc_t* src,
                        int sx, int sy, HDC mask_dc, int mx, int my) {
  HDC d = dest->dc;
  const COLORREF text = GetTextColor(d), back = GetBkColor(d);
  // In a blit from a monochrome bitmap to a colour one, 0 bits take the text colour and 1 bits the
  // background colour. With white and black set here, "D and not S" clears the pixels under the
  // mask's 0 bits and keeps those under its 1 bits.
  SetTextColor(d, RGB(255, 255, 255));
  SetBkColor(d, RGB(0, 0, 0));
  BitBlt(d, x, y, width, height, mask_dc, mx, my, kDestAndNotSource);
  if (gdi_is_monochrome(src)) {
    // A monochrome source needs its two colours brought in separately. First the cleared area is
    // filled with the background colour, then the pixels of the source's 0 bits are cleared, and
    // last the text colour is put there. Each colour pair has to be set before its blit, as GDI
    // reads the colours at that moment.
    SetTextColor(d, back);
    SetBkColor(d, RGB(0, 0, 0));
    BitBlt(d, x, y, width, height, mask_dc, mx, my, SRCPAINT);
    SetTextColor(d, RGB(255, 255, 255));
    SetBkColor(d, RGB(0, 0, 0));
    BitBlt(d, x, y, width, height, src->dc, sx, sy, kDestAndNotSource);
    SetTextColor(d, text);
    SetBkColor(d, RGB(0, 0, 0));
    BitBlt(d, x, y, width, height, src->dc, sx, sy, SRCPAINT);
  } else {
    // OR leaves a destination pixel alone only where the source is black, so a colour source
    // should be black wherever the mask keeps the destination.
    BitBlt(d, x, y, width, height, src->dc, sx, sy, SRCPAINT);
  }
  // The text colour is the context's foreground, so leaving a working colour behind would change
  // what later calls draw with.
  SetTextColor(d, text);
  SetBkColor(d, back);
}

int gdi_copy_area_masked(ui_gc_t* dest, int x, int y, int width, int height, const ui_gc_t* src,
                         int sx, int sy, HBITMAP mask, int mx, int my, int function) {
  bool clipped = false;
  HRGN saved = gdi_apply_source_clip(dest, x, y, src, sx, sy, &clipped);
  // MaskBlt uses the first operation where the mask is 1 and the second where it is 0. So 1 bits
  // keep the destination and 0 bits receive the source.
  const BOOL done = _uint_gdi_calls().mask_blt(dest->dc, x, y, width, height, src->dc, sx, sy, mask,
                                               mx, my, MAKEROP4(kKeepDest, gdi_rop(function)));
  HDC mask_dc = nullptr;
  HGDIOBJ mask_before = nullptr;
  // The mask gets a device context of its own only when it must be read: by the fallback, or to
  // find out which pixels need their alpha set. At most one is made for both uses.
  if (done == FALSE || dest->depth == 32) {
    mask_dc = CreateCompatibleDC(dest->dc);
    mask_before = SelectObject(mask_dc, mask);
  }
  if (done == FALSE) gdi_compose_masked(dest, x, y, width, height, src, sx, sy, mask_dc, mx, my);
  if (dest->depth == 32) {
    HRGN area = gdi_mask_zero_region(mask_dc, mx, my, width, height, x, y);
    if (src->clip != nullptr) {
      HRGN moved = CreateRectRgn(0, 0, 0, 0);
      CombineRgn(moved, src->clip, nullptr, RGN_COPY);
      OffsetRgn(moved, x - sx, y - sy);
      CombineRgn(area, area, moved, RGN_AND);
      DeleteObject(moved);
    }
    // The pixels under the mask's 0 bits are made opaque whatever the source's depth, unlike in
    // gdi_copy_area. The clip is restored only after this, since the fix-up reads it.
    gdi_fix_region(dest, area, 255);
    DeleteObject(area);
  }
  if (mask_dc != nullptr) {
    SelectObject(mask_dc, mask_before);
    DeleteDC(mask_dc);
  }
  if (clipped) gdi_restore_clip(dest->dc, saved);
  return 0;
}

// The blend pixel by pixel: the source stepped in fixed point, 13 bits of
// fraction.
int gdi_blend_by_pixels(ui_gc_t* dest, int x, int y, int width, int height, const ui_gc_t* src,
                        int sx, int sy, int swidth, int sheight, int alpha) {
  if (width < 0 || height < 0 || swidth < 0 || sheight < 0) return -1;
  const int a = std::clamp(alpha, 0, 255);
  const bool mono = gdi_is_monochrome(src);
  const COLORREF mono_white = GetTextColor(src->dc), mono_black = GetBkColor(src->dc);
  // The step is source pixels per destination pixel, times 8192. Shrinking 10 columns to 4 gives
  // 20480, that is 2.5, and destination columns 0 to 3 read source columns 0, 2, 5 and 7. The wide
  // type keeps the products from overflowing.
  const long long step_x = static_cast<long long>(swidth) * 8192 / width;
  const long long step_y = static_cast<long long>(sheight) * 8192 / height;
  for (int j = 0; j < height; ++j) {
    const int syy = sy + static_cast<int>((j * step_y) >> 13);
    for (int i = 0; i < width; ++i) {
      const int sxx = sx + static_cast<int>((i * step_x) >> 13);
      COLORREF s = GetPixel(src->dc, sxx, syy);
      // For a monochrome source the pixel read is just white or black, and is replaced by the text
      // or background colour of the source's device context.
      if (mono) s = (s & 0xFFFFFF) == 0xFFFFFF ? mono_white : mono_black;
      const COLORREF d = GetPixel(dest->dc, x + i, y + j);
      const auto mix = [a](int dc, int sc) {
        // A weighted mean that drops the fraction. With a = 128, a destination of 0 and a source
        // of 255 the result is 255 * 128 / 255 = 128. The clamp above keeps both weights within 0
        // to 255, so the sum always fits in a byte.
        return static_cast<BYTE>((dc * (255 - a) + sc * a) / 255);
      };
      SetPixelV(dest->dc, x + i, y + j,
                RGB(mix(GetRValue(d), GetRValue(s)), mix(GetGValue(d), GetGValue(s)),
                    mix(GetBValue(d), GetBValue(s))));
    }
  }
  return 0;
}

int gdi_alpha_blend(ui_gc_t* dest, int x, int y, int width, int height, const ui_gc_t* src, int sx,
                    int sy, int swidth, int sheight, int alpha, int format) {
  // Format 0 asks for the source's own alpha on top of the constant one; other values use the
  // constant alone. An alpha of 300 is clamped to 255 rather than wrapped to 44 by the cast.
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(std::clamp(alpha, 0, 255)),
                            static_cast<BYTE>(format == 0 ? AC_SRC_ALPHA : 0)};
  if (_uint_gdi_calls().alpha_blend(dest->dc, x, y, width, height, src->dc, sx, sy, swidth, sheight,
                                    blend) != FALSE) {
    return 0;
  }
  // Reached when the system call reports failure. The fallback is not told the format and blends
  // by the constant alpha.
  return gdi_blend_by_pixels(dest, x, y, width, height, src, sx, sy, swidth, sheight, alpha);
}

// ---- Slots: regions -------------------------------------------------------------------

int gdi_rect_region(const ui_rect_t* r, HRGN* out) {
  *out = CreateRectRgn(r->x, r->y, r->x + r->width, r->y + r->height);
  return *out != nullptr ? 0 : -1;
}

int gdi_polygon_region(const ui_point_t* points, int count, int rule, HRGN* out) {
  // Rule 1 is the alternate (even-odd) rule and anything else is winding, the same reading as in
  // gdi_set_fill_rule.
  const std::vector<POINT> p = gdi_points(points, count);
  *out = CreatePolygonRgn(p.data(), count, rule == 1 ? ALTERNATE : WINDING);
  return *out != nullptr ? 0 : -1;
}

int gdi_ellipse_region(const ui_rect_t* r, HRGN* out) {
  *out = CreateEllipticRgn(r->x, r->y, r->x + r->width, r->y + r->height);
  return *out != nullptr ? 0 : -1;
}

HRGN gdi_arc_path_region(HDC dc, const ui_arc_t& a, bool chord) {
  // The shape is recorded as a path instead of being drawn, and PathToRegion turns it into a
  // region in device units. The point (0, 0) mapped back gives the shift to logical coordinates.
  // The result is null on failure; otherwise the caller owns it.
  BeginPath(dc);
  if (chord) {
    Chord(dc, a.x, a.y, a.x + a.width, a.y + a.height, a.start_x, a.start_y, a.end_x, a.end_y);
  } else {
    Pie(dc, a.x, a.y, a.x + a.width, a.y + a.height, a.start_x, a.start_y, a.end_x, a.end_y);
  }
  EndPath(dc);
  HRGN region = PathToRegion(dc);
  POINT p{0, 0};
  DPtoLP(dc, &p, 1);
  if (region != nullptr && (p.x != 0 || p.y != 0)) OffsetRgn(region, p.x, p.y);
  AbortPath(dc);
  return region;
}

int gdi_arc_region(const ui_arc_t* arc, int chord, int ccw, HRGN* out) {
  // A temporary memory device context is used, so neither the path nor the arc direction disturbs
  // a context that is being drawn on. The direction has to be set before the path is recorded, as
  // it decides which side of the ellipse is taken.
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  if (dc == nullptr) return -1;
  SetArcDirection(dc, ccw != 0 ? AD_COUNTERCLOCKWISE : AD_CLOCKWISE);
  *out = gdi_arc_path_region(dc, *arc, chord != 0);
  DeleteDC(dc);
  return *out != nullptr ? 0 : -1;
}

int gdi_destroy_region(HRGN* region) {
  // A null handle is accepted, and the variable is cleared afterwards, so destroying twice through
  // the same variable does nothing the second time.
  if (*region != nullptr) DeleteObject(*region);
  *region = nullptr;
  return 0;
}

int gdi_region_box(HRGN region, ui_rect_t* out) {
  RECT r{};
  if (out == nullptr || GetRgnBox(region, &r) == ERROR) return -1;
  *out = {r.left, r.top, r.right - r.left, r.bottom - r.top};
  return 0;
}

// Callers that do not know the size ask twice: first with null rects for the count alone, then
// with an array that holds at least that many. The array's length is not checked here.
int gdi_region_rects(HRGN region, int* count, ui_rect_t* rects) {
  // One buffer shared by the calls for small regions, so two threads must not be in here at once.
  // The rectangles are copied out before returning, and nothing points into it later. Bigger data
  // goes to a vector that lives as long as the call.
  alignas(RGNDATA) static char fixed[1024];
  const DWORD size = GetRegionData(region, 0, nullptr);
  if (size == 0) return -1;
  std::vector<char> large;
  char* buffer = fixed;
  if (size > sizeof fixed) {
    large.resize(size);
    buffer = large.data();
  }
  auto* data = reinterpret_cast<RGNDATA*>(buffer);
  if (GetRegionData(region, size, data) == 0 || data->rdh.iType != RDH_RECTANGLES) return -1;
  const int n = static_cast<int>(data->rdh.nCount);
  if (rects != nullptr) {
    const auto* r = reinterpret_cast<const RECT*>(data->Buffer);
    for (int i = 0; i < n; ++i)
      rects[i] = {r[i].left, r[i].top, r[i].right - r[i].left, r[i].bottom - r[i].top};
  }
  *count = n;
  return 0;
}

int gdi_offset_region(HRGN region, int dx, int dy) {
  return OffsetRgn(region, dx, dy) == ERROR ? -1 : 0;
}

int gdi_combine_region(HRGN* result, HRGN a, HRGN b, int mode) {
  // A null result variable is given a new region, which the caller then owns. An existing one is
  // overwritten in place and may also be one of the two operands.
  if (*result == nullptr) *result = CreateRectRgn(0, 0, 0, 0);
  return CombineRgn(*result, a, b, gdi_region_mode(mode)) == ERROR ? -1 : 0;
}

int gdi_combine_child_areas(HRGN* result, HRGN region, HWND window, int mode, int always) {
  if (IsWindow(window) == FALSE) return -1;
  // Subtracting children from a window with WS_CLIPCHILDREN is refused unless forced, because the
  // system already keeps drawing on that window out of them.
  if (mode == 1 && always == 0 && (GetWindowLongPtrW(window, GWL_STYLE) & WS_CLIPCHILDREN) != 0)
    return -1;
  bool combined = false;
  HRGN current = region;
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    // The style bit of the child itself is tested, not its real visibility, so the result is the
    // same while a parent is hidden. Transparent children are passed over because the parent shows
    // through them.
    if ((GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE) == 0 ||
        (GetWindowLongPtrW(child, GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0) {
      continue;
    }
    RECT r{};
    GetClientRect(child, &r);
    MapWindowPoints(child, window, reinterpret_cast<POINT*>(&r), 2);
    HRGN area = CreateRectRgn(0, 0, 0, 0);
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    // ERROR and NULLREGION are the two lowest results, so anything above means a shaped child. Its
    // region is relative to the corner of the whole window, hence GetWindowRect for the offset; a
    // child without a shape contributes its client rectangle.
    if (GetWindowRgn(child, shape) > NULLREGION) {
      RECT w{};
      GetWindowRect(child, &w);
      POINT at{w.left, w.top};
      ScreenToClient(window, &at);
      OffsetRgn(shape, at.x, at.y);
      CombineRgn(area, shape, nullptr, RGN_COPY);
    } else {
      SetRectRgn(area, r.left, r.top, r.right, r.bottom);
    }
    DeleteObject(shape);
    if (*result == nullptr) *result = CreateRectRgn(0, 0, 0, 0);
    // In mode 0 the first child replaces whatever the result held and later ones are added. In the
    // other modes each step starts from the last result: subtracting children A and B gives region
    // - A, then (region - A) - B. With no suitable child the result is left alone and -1 is
    // returned.
    if (mode == 0) {
      CombineRgn(*result, combined ? *result : area, area, RGN_OR);
    } else if (current != nullptr) {
      CombineRgn(*result, current, area, gdi_region_mode(mode));
    }
    DeleteObject(area);
    current = *result;
    combined = true;
  }
  return combined ? 0 : -1;
}

int gdi_rect_in_region(HRGN region, const ui_rect_t* r) {
  const RECT rect{r->x, r->y, r->x + r->width, r->y + r->height};
  // 0 means that some part of the rectangle lies in the region and -1 that none does, so the
  // return value must not be read as a boolean.
  return region != nullptr && RectInRegion(region, &rect) != FALSE ? 0 : -1;
}

int gdi_clip_rects(ui_gc_t* gc, const ui_rect_t* rects, int count) {
  // More than eight rectangles are refused before the clip is touched. A count of 0 or less, or a
  // null array, removes the clip instead of clipping everything away.
  if (count > 8) return -1;
  if (count <= 0 || rects == nullptr) {
    SelectClipRgn(gc->dc, nullptr);
    return 0;
  }
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  for (int i = 0; i < count; ++i) {
    POINT corners[2] = {{rects[i].x, rects[i].y},
                        {rects[i].x + rects[i].width, rects[i].y + rects[i].height}};
    // SelectClipRgn takes device units, so both corners are mapped first. It copies the region,
    // which lets the local one be deleted right after.
    LPtoDP(gc->dc, corners, 2);
    HRGN one = CreateRectRgn(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
    CombineRgn(region, region, one, RGN_OR);
    DeleteObject(one);
  }
  SelectClipRgn(gc->dc, region);
  DeleteObject(region);
  return 0;
}

int gdi_clip_region(ui_gc_t* gc, HRGN region, int mode) {
  if (region == nullptr) {
    // Only a copy selects no region.
    return gdi_region_mode(mode) == RGN_COPY ? (SelectClipRgn(gc->dc, nullptr), 0) : 0;
  }
  HRGN device = gdi_device_copy(gc->dc, region);
  // Modes 1 to 4 combine with the clip already there, and any other replaces it. The device
  // context takes a copy, so the caller's region is neither changed nor kept.
  ExtSelectClipRgn(gc->dc, device, gdi_region_mode(mode));
  DeleteObject(device);
  return 0;
}

int gdi_exclude_rect(ui_gc_t* gc, const ui_rect_t* r) {
  // This call takes logical coordinates, so no conversion is needed, unlike in the region calls
  // above.
  ExcludeClipRect(gc->dc, r->x, r->y, r->x + r->width, r->y + r->height);
  return 0;
}

// ---- Slots: objects -------------------------------------------------------------------

int gdi_create_bitmap(const ui_gc_t* gc, int width, int height, HBITMAP* out) {
  *out = gc->depth >= 32 ? gdi_create_section(width, height)
                         : CreateCompatibleBitmap(gc->dc, width, height);
  // At depth 32 the bitmap comes from gdi_create_section, which registers it so that the fix-ups
  // can later find its bits. At lower depths it takes the format of the device context.
  return *out != nullptr ? 0 : -1;
}

int gdi_destroy_bitmap(HBITMAP* bitmap) {
  // The registry entry has to go first: once the bitmap is deleted its bits are gone, and a new
  // bitmap could get the same handle value. For a bitmap that was never registered this step does
  // nothing.
  gdi_forget_section(*bitmap);
  DeleteObject(*bitmap);
  *bitmap = nullptr;
  return 0;
}

int gdi_create_brush(const ui_gc_t* gc, int color, int stipple, HBRUSH* out) {
  static const BYTE kStipples[3][2] = {{0xEE, 0xBB}, {0x55, 0xAA}, {0x11, 0x44}};
  if (stipple >= 1 && stipple <= 3) {
    BYTE rows[16] = {};
    // Rows of a bitmap passed to CreateBitmap are padded to 16 bits, so an 8-pixel row takes two
    // bytes and the second stays 0. The pattern is monochrome: its colours come from the device
    // context at drawing time, and the color argument plays no part.
    for (int r = 0; r < 8; ++r) rows[r * 2] = kStipples[stipple - 1][r % 2];
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
    *out = CreatePatternBrush(pattern);
    DeleteObject(pattern);
  } else {
    *out = CreateSolidBrush(gdi_native(gc, color));
  }
  return *out != nullptr ? 0 : -1;
}

int gdi_destroy_brush(HBRUSH* brush) {
  DeleteObject(*brush);
  *brush = nullptr;
  return 0;
}

int gdi_create_pen(const ui_gc_t* gc, int color, int style, int width, HPEN* out) {
  const LOGBRUSH lb{BS_SOLID, gdi_native(gc, color), 0};
  DWORD kind = PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE | PS_JOIN_MITER;
  // Alternate-pixel lines exist only for cosmetic pens, and those must be 1 wide, so the requested
  // width is overridden. For the other styles a width below 1 is raised to 1.
  if (style == 1) {
    kind = PS_COSMETIC | PS_ALTERNATE;
    width = 1;
  } else if (style == 2) {
    kind = PS_GEOMETRIC | PS_DOT | PS_ENDCAP_SQUARE | PS_JOIN_MITER;
  }
  *out = ExtCreatePen(kind, static_cast<DWORD>(std::max(width, 1)), &lb, 0, nullptr);
  return *out != nullptr ? 0 : -1;
}

int gdi_destroy_pen(HPEN* pen) {
  DeleteObject(*pen);
  *pen = nullptr;
  return 0;
}

int gdi_set_depth(ui_gc_t* gc, int depth) {
  BITMAP bm{};
  HGDIOBJ current = GetCurrentObject(gc->dc, OBJ_BITMAP);
  if (current == nullptr || GetObjectW(current, sizeof bm, &bm) == 0) return -1;
  // The new depth must be set before gdi_create_bitmap, which chooses between a section and a
  // plain bitmap by it.
  gc->depth = depth;
  HBITMAP made = nullptr;
  if (gdi_create_bitmap(gc, bm.bmWidth, bm.bmHeight, &made) == -1) return -1;
  // Selecting the new bitmap releases the old one, which can then be destroyed. The old picture is
  // not copied over, and handles to the old bitmap held elsewhere are no longer valid.
  SelectObject(gc->dc, made);
  HBITMAP old = static_cast<HBITMAP>(current);
  gdi_destroy_bitmap(&old);
  gc->bitmap = made;
  return 0;
}

// ---- Slots: state ---------------------------------------------------------------------

int gdi_set_foreground(ui_gc_t* gc, int color) {
  SetTextColor(gc->dc, _ui_color_to_rgb(color));
  return 0;
}
int gdi_set_foreground_rgb(ui_gc_t* gc, COLORREF rgb) {
  SetTextColor(gc->dc, rgb);
  return 0;
}
int gdi_get_foreground(const ui_gc_t* gc, COLORREF* out) {
  *out = GetTextColor(gc->dc);
  return 0;
}
int gdi_set_background(ui_gc_t* gc, int color) {
  SetBkColor(gc->dc, _ui_color_to_rgb(color));
  // Both transparent flags must be set together, or the colour be 255. The background mode then
  // makes text and gaps in styled lines leave the surface as it is; gdi_set_background_rgb changes
  // the colour without touching this mode.
  const bool transparent =
      color == 255 || (color & UI_COLOR_TRANSPARENT_FLAGS) == UI_COLOR_TRANSPARENT_FLAGS;
  SetBkMode(gc->dc, transparent ? TRANSPARENT : OPAQUE);
  return 0;
}
int gdi_set_background_rgb(ui_gc_t* gc, COLORREF rgb) {
  SetBkColor(gc->dc, rgb);
  return 0;
}
int gdi_get_background(const ui_gc_t* gc, COLORREF* out) {
  *out = GetBkColor(gc->dc);
  return 0;
}
int gdi_set_function(ui_gc_t* gc, int function) {
  SetROP2(gc->dc, gdi_rop2(function));
  return 0;
}
int gdi_set_fill_rule(ui_gc_t* gc, int rule) {
  SetPolyFillMode(gc->dc, rule == 1 ? ALTERNATE : WINDING);
  return 0;
}
int gdi_set_arc_mode(ui_gc_t* gc, int mode) {
  // GDI has no such mode, so the choice is kept as a flag that gdi_fill_arcs reads to choose
  // between Pie and Chord.
  if (mode == 0) {
    gc->flags |= UI_GC_PIE;
  } else {
    gc->flags &= ~UI_GC_PIE;
  }
  return 0;
}
int gdi_set_arc_direction(ui_gc_t* gc, int direction) {
  SetArcDirection(gc->dc, direction == 0 ? AD_CLOCKWISE : AD_COUNTERCLOCKWISE);
  return 0;
}

// ---- Slots: drawing -------------------------------------------------------------------

int gdi_draw_point(ui_gc_t* gc, int color, int x, int y) {
  SetPixelV(gc->dc, x, y, gdi_native(gc, color));
  if (gc->depth == 32) gdi_fix_rect(gc, x, y, 1, 1, 255);
  return 0;
}

int gdi_draw_points(ui_gc_t* gc, int color, const ui_point_t* points, int count) {
  const COLORREF c = gdi_native(gc, color);
  for (int i = 0; i < count; ++i) SetPixelV(gc->dc, points[i].x, points[i].y, c);
  // Each point becomes a 1 by 1 rectangle, so one merged fix-up replaces a separate one per point.
  if (gc->depth == 32) {
    std::vector<ui_rect_t> dots;
    for (int i = 0; i < count; ++i) dots.push_back({points[i].x, points[i].y, 1, 1});
    gdi_fix_rects(gc, dots.data(), count, 255);
  }
  return 0;
}

int gdi_draw_line(ui_gc_t* gc, ui_paint_t paint, int x1, int y1, int x2, int y2) {
  // The two lambdas must cover the same pixels. The second gets 255 after a real drawing, or the
  // paint value itself when no drawing took place.
  return gdi_primitive(
      gc, paint, false, true,
      [&] {
        MoveToEx(gc->dc, x1, y1, nullptr);
        LineTo(gc->dc, x2, y2);
      },
      [&](BYTE a) { gdi_fix_line(gc, x1, y1, x2, y2, a); });
}

int gdi_draw_lines(ui_gc_t* gc, ui_paint_t paint, const ui_point_t* points, int count) {
  const std::vector<POINT> p = gdi_points(points, count);
  return gdi_primitive(
      gc, paint, false, true, [&] { Polyline(gc->dc, p.data(), count); },
      [&](BYTE a) { gdi_fix_points(gc, points, count, false, a); });
}

int gdi_draw_polyline(ui_gc_t* gc, ui_paint_t paint, const ui_point_t* points, int count) {
  // An empty list has to stop here, because the drawing step reads the last point.
  if (count < 1) return 0;
  const std::vector<POINT> p = gdi_points(points, count);
  return gdi_primitive(
      gc, paint, false, true,
      [&] {
        // Starting at the last point closes the figure: with three points the lines run 2-0, 0-1
        // and 1-2. The fix-up is asked for the closed form to match.
        MoveToEx(gc->dc, p.back().x, p.back().y, nullptr);
        PolylineTo(gc->dc, p.data(), static_cast<DWORD>(count));
      },
      [&](BYTE a) { gdi_fix_points(gc, points, count, true, a); });
}

int gdi_fill_polygon(ui_gc_t* gc, ui_paint_t paint, const ui_point_t* points, int count) {
  if (gdi_is_alpha_paint(paint)) return 0;
  const std::vector<POINT> p = gdi_points(points, count);
  gdi_tools tools(gc, paint, true);
  Polygon(gc->dc, p.data(), count);
  return 0;
}

int gdi_draw_rectangles(ui_gc_t* gc, ui_paint_t paint, const ui_rect_t* rects, int count) {
  return gdi_primitive(
      gc, paint, false, true,
      [&] {
        for (int i = 0; i < count; ++i) {
          const ui_rect_t& r = rects[i];
          // Right and bottom are exclusive, so a width of 10 at x = 0 has its border in columns 0
          // and 9, the same columns that gdi_fix_edges writes with a thickness of 1.
          Rectangle(gc->dc, r.x, r.y, r.x + r.width, r.y + r.height);
        }
      },
      [&](BYTE a) {
        for (int i = 0; i < count; ++i) gdi_fix_edges(gc, rects[i], 1, a);
      });
}

int gdi_draw_rectangle(ui_gc_t* gc, ui_paint_t paint, int x, int y, int width, int height) {
  const ui_rect_t r{x, y, width, height};
  return gdi_draw_rectangles(gc, paint, &r, 1);
}

int gdi_fill_rectangles(ui_gc_t* gc, ui_paint_t paint, const ui_rect_t* rects, int count) {
  return gdi_primitive(
      gc, paint, true, true,
      [&] {
        for (int i = 0; i < count; ++i) {
          const ui_rect_t& r = rects[i];
          // With the null pen Rectangle stops one pixel short at the right and bottom. Adding 1
          // makes up for that: a width of 10 at x = 0 passes 11 and fills columns 0 to 9, as the
          // fix-up expects. gdi_fill_ellipses adds 1 for the same reason.
          Rectangle(gc->dc, r.x, r.y, r.x + r.width + 1, r.y + r.height + 1);
        }
      },
      [&](BYTE a) { gdi_fix_rects(gc, rects, count, a); });
}

int gdi_fill_rectangle(ui_gc_t* gc, ui_paint_t paint, int x, int y, int width, int height) {
  const ui_rect_t r{x, y, width, height};
  return gdi_fill_rectangles(gc, paint, &r, 1);
}

int gdi_draw_ellipses(ui_gc_t* gc, ui_paint_t paint, const ui_rect_t* rects, int count) {
  if (gdi_is_alpha_paint(paint)) return 0;
  gdi_tools tools(gc, paint, false);
  for (int i = 0; i < count; ++i) {
    const ui_rect_t& r = rects[i];
    // Arc draws the full ellipse when its start and end points are the same, so both are set to
    // the middle of the right edge.
    const int ex = r.x + r.width, ey = r.y + r.height / 2;
    Arc(gc->dc, r.x, r.y, r.x + r.width, r.y + r.height, ex, ey, ex, ey);
  }
  return 0;
}

int gdi_draw_ellipse(ui_gc_t* gc, ui_paint_t paint, int x, int y, int width, int height) {
  const ui_rect_t r{x, y, width, height};
  return gdi_draw_ellipses(gc, paint, &r, 1);
}

int gdi_fill_ellipses(ui_gc_t* gc, ui_paint_t paint, const ui_rect_t* rects, int count) {
  return gdi_primitive(
      gc, paint, true, true,
      [&] {
        for (int i = 0; i < count; ++i) {
          const ui_rect_t& r = rects[i];
          Ellipse(gc->dc, r.x, r.y, r.x + r.width + 1, r.y + r.height + 1);
        }
      },
      [&](BYTE a) {
        // A region is built from the same bounds as the drawn ellipse, so the alpha follows the
        // curve rather than the bounding box.
        HRGN area = CreateRectRgn(0, 0, 0, 0);
        for (int i = 0; i < count; ++i) {
          const ui_rect_t& r = rects[i];
          HRGN one = CreateEllipticRgn(r.x, r.y, r.x + r.width + 1, r.y + r.height + 1);
          CombineRgn(area, area, one, RGN_OR);
          DeleteObject(one);
        }
        gdi_fix_region(gc, area, a);
        DeleteObject(area);
      });
}

int gdi_fill_ellipse(ui_gc_t* gc, ui_paint_t paint, int x, int y, int width, int height) {
  const ui_rect_t r{x, y, width, height};
  return gdi_fill_ellipses(gc, paint, &r, 1);
}

int gdi_draw_arcs(ui_gc_t* gc, ui_paint_t paint, const ui_arc_t* arcs, int count) {
  if (gdi_is_alpha_paint(paint)) return 0;
  gdi_tools tools(gc, paint, false);
  for (int i = 0; i < count; ++i) {
    const ui_arc_t& a = arcs[i];
    Arc(gc->dc, a.x, a.y, a.x + a.width, a.y + a.height, a.start_x, a.start_y, a.end_x, a.end_y);
  }
  return 0;
}

int gdi_fill_arcs(ui_gc_t* gc, ui_paint_t paint, const ui_arc_t* arcs, int count) {
  const bool pie = (gc->flags & UI_GC_PIE) != 0;
  return gdi_primitive(
      gc, paint, true, true,
      [&] {
        for (int i = 0; i < count; ++i) {
          const ui_arc_t& a = arcs[i];
          if (pie) {
            Pie(gc->dc, a.x, a.y, a.x + a.width, a.y + a.height, a.start_x, a.start_y, a.end_x,
                a.end_y);
          } else {
            Chord(gc->dc, a.x, a.y, a.x + a.width, a.y + a.height, a.start_x, a.start_y, a.end_x,
                  a.end_y);
          }
        }
      },
      [&](BYTE alpha) {
        // The region is built on another device context inside gdi_arc_region, so the direction
        // set on this one has to be read and passed on; otherwise the complementary part of the
        // ellipse could be marked. Arcs for which no region can be made are skipped.
        const int ccw = GetArcDirection(gc->dc) == AD_COUNTERCLOCKWISE ? 1 : 0;
        HRGN area = CreateRectRgn(0, 0, 0, 0);
        for (int i = 0; i < count; ++i) {
          HRGN one = nullptr;
          if (gdi_arc_region(&arcs[i], pie ? 0 : 1, ccw, &one) == 0) {
            CombineRgn(area, area, one, RGN_OR);
            DeleteObject(one);
          }
        }
        gdi_fix_region(gc, area, alpha);
        DeleteObject(area);
      });
}

int gdi_draw_frame(ui_gc_t* gc, ui_paint_t paint, const ui_rect_t* rect, int thickness) {
  const ui_rect_t r = *rect;
  const int n = std::max(thickness, 0);
  return gdi_primitive(
      gc, paint, false, true,
      [&] {
        // The frame is a set of nested one-pixel rectangles, each one pixel further in. A width of
        // 10 and a thickness of 2 give spans 0 to 10 and 1 to 9. A thickness of 0 or less draws
        // nothing.
        for (int i = 0; i < n; ++i)
          Rectangle(gc->dc, r.x + i, r.y + i, r.x + r.width - i, r.y + r.height - i);
      },
      [&](BYTE a) { gdi_fix_edges(gc, r, n, a); });
}

int gdi_draw_focus_rect(ui_gc_t* gc, const ui_rect_t* r) {
  // DrawFocusRect combines its pattern with the surface by XOR, so drawing it again at the same
  // place removes it. Fixed black and white keep the pattern independent of the context's colours,
  // which are put back afterwards.
  const COLORREF text = SetTextColor(gc->dc, RGB(0, 0, 0));
  const COLORREF back = SetBkColor(gc->dc, RGB(255, 255, 255));
  const RECT rect{r->x, r->y, r->x + r->width, r->y + r->height};
  DrawFocusRect(gc->dc, &rect);
  SetTextColor(gc->dc, text);
  SetBkColor(gc->dc, back);
  return 0;
}

int gdi_fill_region(ui_gc_t* gc, ui_paint_t paint, HRGN region) {
  if (region == nullptr) return -1;
  if (gdi_is_alpha_paint(paint)) {
    if (gc->depth == 32) gdi_fix_region(gc, region, static_cast<BYTE>(paint));
    return 0;
  }
  HBRUSH made = nullptr;
  HBRUSH brush = reinterpret_cast<HBRUSH>(paint);
  // The same choice as in gdi_tools, but FillRgn takes the brush as an argument, so nothing is
  // selected and a brush made here can be deleted straight away.
  if (paint == 0) {
    brush = static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
    if (brush != nullptr) {
      SetDCBrushColor(gc->dc, GetTextColor(gc->dc));
    } else {
      made = brush = CreateSolidBrush(GetTextColor(gc->dc));
    }
  }
  FillRgn(gc->dc, region, brush);
  if (made != nullptr) DeleteObject(made);
  if (gc->depth == 32) gdi_fix_region(gc, region, 255);
  return 0;
}

int gdi_invert_rect(ui_gc_t* gc, const ui_rect_t* r) {
  const RECT rect{r->x, r->y, r->x + r->width, r->y + r->height};
  InvertRect(gc->dc, &rect);
  return 0;
}

int gdi_invert_region(ui_gc_t* gc, HRGN region) {
  InvertRgn(gc->dc, region);
  return 0;
}

// The gradient as a strip of pixels spread by a pattern brush.
void gdi_gradient_strip(ui_gc_t* gc, const ui_rect_t& r, bool vertical, COLORREF c1, COLORREF c2) {
  const int n = vertical ? r.height : r.width;
  ui_gc_t strip = _ui_gr_template();
  HBITMAP bitmap = nullptr;
  if (gdi_create_bitmap(gc, vertical ? 1 : n, vertical ? n : 1, &bitmap) == -1) return;
  // The strip inherits the depth and other settings of gc, while gdi_open_bitmap replaces its
  // device context and bitmap. The clip is cleared so that the strip does not refer to the region
  // handle of gc.
  strip = *gc;
  strip.clip = nullptr;
  if (gdi_open_bitmap(gc, bitmap, 0, &strip) == -1) {
    gdi_destroy_bitmap(&bitmap);
    return;
  }
  const auto channel = [](int a, int b, long long u) {
    return static_cast<BYTE>((a * (0xFFFF - u) + b * u) / 0xFFFF);
  };
  for (int i = 0; i < n; ++i) {
    // The position along the strip, scaled to 0 to 65535. With n = 5, pixel 2 has u = 32767, and a
    // channel running from 0 to 200 gets 99 there; the last pixel reaches the second colour
    // exactly. The max avoids dividing by zero for a single pixel.
    const long long u = static_cast<long long>(i) * 0xFFFF / std::max(n - 1, 1);
    const COLORREF c =
        RGB(channel(GetRValue(c1), GetRValue(c2), u), channel(GetGValue(c1), GetGValue(c2), u),
            channel(GetBValue(c1), GetBValue(c2), u));
    SetPixelV(strip.dc, vertical ? 0 : i, vertical ? i : 0, c);
  }
  // The bitmap has to leave its device context before the brush is made from it. Further down the
  // brush is deselected before it is deleted, and the bitmap is destroyed last.
  gdi_close_bitmap(&strip, 0);
  HBRUSH brush = CreatePatternBrush(bitmap);
  POINT old{};
  SetBrushOrgEx(gc->dc, r.x, r.y, &old);
  HGDIOBJ before = SelectObject(gc->dc, brush);
  PatBlt(gc->dc, r.x, r.y, r.width, r.height, PATCOPY);
  SelectObject(gc->dc, before);
  SetBrushOrgEx(gc->dc, old.x, old.y, nullptr);
  DeleteObject(brush);
  gdi_destroy_bitmap(&bitmap);
}

int gdi_fill_gradient(ui_gc_t* gc, const ui_rect_t* rect, HRGN clip, int vertical, int color1,
                      int color2) {
  const ui_rect_t r = *rect;
  HRGN saved = nullptr;
  const bool clipped = clip != nullptr || gc->clip != nullptr;
  if (clipped) {
    saved = gdi_save_clip(gc->dc);
    // Both limits are optional and each one present narrows the clip further. Their originals are
    // logical, so a device copy is made and deleted per pass.
    for (HRGN limit : {clip, gc->clip}) {
      if (limit == nullptr) continue;
      HRGN device = gdi_device_copy(gc->dc, limit);
      ExtSelectClipRgn(gc->dc, device, RGN_AND);
      DeleteObject(device);
    }
  }
  const COLORREF c1 = _ui_color_to_rgb(color1), c2 = _ui_color_to_rgb(color2);
  // The vertices carry 16-bit channels, so an 8-bit value goes into the high byte: 0xFF becomes
  // 0xFF00. The mesh below names vertex 0 as the upper left corner and vertex 1 as the lower
  // right.
  TRIVERTEX v[2] = {
      {r.x, r.y, static_cast<COLOR16>(GetRValue(c1) << 8), static_cast<COLOR16>(GetGValue(c1) << 8),
       static_cast<COLOR16>(GetBValue(c1) << 8), 0},
      {r.x + r.width, r.y + r.height, static_cast<COLOR16>(GetRValue(c2) << 8),
       static_cast<COLOR16>(GetGValue(c2) << 8), static_cast<COLOR16>(GetBValue(c2) << 8), 0}};
  GRADIENT_RECT mesh{0, 1};
  int result = 0;
  if (_uint_gdi_calls().gradient_fill(
          gc->dc, v, 2, &mesh, 1, vertical != 0 ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H) ==
      FALSE) {
    // A negative size cannot be drawn by the fallback and is reported as failure; any other failed
    // system call falls back to the strip and counts as success.
    if (r.width < 0 || r.height < 0) {
      result = -1;
    } else {
      gdi_gradient_strip(gc, r, vertical != 0, c1, c2);
    }
  }
  // Only the explicit clip is applied here, because gdi_fix_region already respects the context's
  // own. The saved clip is restored last.
  if (result == 0 && gc->depth == 32) {
    HRGN area = CreateRectRgn(r.x, r.y, r.x + r.width, r.y + r.height);
    if (clip != nullptr) CombineRgn(area, area, clip, RGN_AND);
    gdi_fix_region(gc, area, 255);
    DeleteObject(area);
  }
  if (clipped) gdi_restore_clip(gc->dc, saved);
  return result;
}

// The entries are matched to the fields of ui_gr_backend_t by position. Swapping two with the same
// signature, such as gdi_draw_rectangle and gdi_fill_rectangle, would still compile, so a new slot
// must go at the same place in the struct and here.
const ui_gr_backend_t kGdiRow = {
    gdi_open_window,
    gdi_close_window,
    gdi_open_dc,
    gdi_open_bitmap,
    [](const ui_gc_t*, int, int, ui_gc_t*) { return -1; },
    gdi_close_bitmap,
    gdi_begin_paint,
    gdi_end_paint,
    gdi_begin_system_animation,
    gdi_end_system_animation,
    gdi_stop_system_animations,
    gdi_repaint_now,
    gdi_render_system_animation,
    gdi_window_rect,
    gdi_make_bitmap_available,
    gdi_set_origin,
    gdi_copy_area,
    gdi_stretch_area,
    gdi_copy_area_masked,
    gdi_alpha_blend,
    gdi_rect_region,
    gdi_polygon_region,
    gdi_ellipse_region,
    gdi_arc_region,
    gdi_destroy_region,
    gdi_region_box,
    gdi_region_rects,
    gdi_offset_region,
    gdi_combine_region,
    gdi_combine_child_areas,
    gdi_rect_in_region,
    gdi_clip_rects,
    gdi_clip_region,
    gdi_exclude_rect,
    gdi_create_bitmap,
    gdi_destroy_bitmap,
    gdi_create_brush,
    gdi_destroy_brush,
    gdi_create_pen,
    gdi_destroy_pen,
    gdi_set_depth,
    gdi_set_foreground,
    gdi_set_foreground_rgb,
    gdi_get_foreground,
    gdi_set_background,
    gdi_set_background_rgb,
    gdi_get_background,
    gdi_set_function,
    gdi_set_fill_rule,
    gdi_set_arc_mode,
    gdi_set_arc_direction,
    gdi_draw_point,
    gdi_draw_points,
    gdi_draw_line,
    gdi_draw_lines,
    gdi_draw_polyline,
    gdi_fill_polygon,
    gdi_draw_rectangle,
    gdi_draw_rectangles,
    gdi_fill_rectangle,
    gdi_fill_rectangles,
    gdi_draw_ellipse,
    gdi_draw_ellipses,
    gdi_fill_ellipse,
    gdi_fill_ellipses,
    gdi_draw_arcs,
    gdi_fill_arcs,
    gdi_draw_frame,
    gdi_draw_focus_rect,
    gdi_fill_region,
    gdi_invert_rect,
    gdi_invert_region,
    gdi_fill_gradient,
    grx_set_layered_size,
    grx_set_window_alpha,
};

}  // namespace

const ui_gr_backend_t& _uint_gdi_row() { return kGdiRow; }

uint_gdi_calls_t& _uint_gdi_calls() {
  // The three calls sit in a table returned by non-const reference, so an entry can be replaced at
  // run time. Masked copies, blends and gradients go through it and use their own fallbacks when
  // an entry returns FALSE.
  static uint_gdi_calls_t calls{::AlphaBlend, ::GradientFill, ::MaskBlt};
  return calls;
}

HBITMAP gdi_create_section(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height stores the top row first, so row y starts at y times the stride, as
  // gdi_write_alpha and gdi_line_pixel assume.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_BITFIELDS;
  const DWORD masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
  std::memcpy(info.bmiColors, masks, sizeof masks);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr || bits == nullptr) return nullptr;
  GdiFlush();
  // The section starts as black with alpha 0, that is, fully transparent. The flush before it lets
  // pending GDI work finish before the memory is written directly.
  std::memset(bits, 0, static_cast<size_t>(width) * 4 * static_cast<size_t>(height));
  // Inserting at the place found by gdi_section_at keeps the list sorted, which the binary search
  // depends on. At four bytes per pixel a row needs no padding, so the stride is simply width * 4.
  gdi_sections().insert(gdi_section_at(bitmap),
                        {bitmap, static_cast<uint8_t*>(bits), width * 4, width, height});
  return bitmap;
}

const gdi_section* gdi_find_section(HBITMAP bitmap) {
  if (bitmap == nullptr) return nullptr;
  const auto it = gdi_section_at(bitmap);
  // The search may stop at a neighbouring handle or at the end, hence the check. The pointer is
  // valid until the next section is registered or forgotten.
  return it != gdi_sections().end() && it->bitmap == bitmap ? &*it : nullptr;
}

void gdi_forget_section(HBITMAP bitmap) {
  const auto it = gdi_section_at(bitmap);
  if (it != gdi_sections().end() && it->bitmap == bitmap) gdi_sections().erase(it);
}

void gdi_fix_region(const ui_gc_t* gc, HRGN area, BYTE alpha) {
  // The common end of the fix-ups apart from slanted lines. The area is logical and is only read,
  // so the caller still owns it; with no section behind the context, nothing happens.
  const gdi_section* s = gdi_section_of(gc);
  if (s == nullptr || area == nullptr) return;
  const POINT org = gdi_origin(gc->dc);
  HRGN limit = gdi_fix_limit(gc, *s, org);
  // Cutting the area to the limit is what makes the unchecked writes below valid. For a 100 by 100
  // section at origin (10, 10), an area from (0, 0) to (30, 30) is reduced to (10, 10) to (30,
  // 30), which is the section's first 20 rows and columns.
  CombineRgn(limit, limit, area, RGN_AND);
  RECT box{};
  if (GetRgnBox(limit, &box) == NULLREGION) {
    DeleteObject(limit);
    return;
  }
  GdiFlush();
  ui_rect_t few[64];
  int count = 0;
  // The first call just counts. Up to 64 rectangles fit in the array on the stack, so simple areas
  // need no allocation here; larger ones use the vector. The second call fills in the rectangles.
  if (gdi_region_rects(limit, &count, nullptr) == 0) {
    std::vector<ui_rect_t> many;
    ui_rect_t* rects = few;
    if (count > 64) {
      many.resize(static_cast<size_t>(count));
      rects = many.data();
    }
    gdi_region_rects(limit, &count, rects);
    for (int i = 0; i < count; ++i) {
      const RECT r{rects[i].x, rects[i].y, rects[i].x + rects[i].width,
                   rects[i].y + rects[i].height};
      gdi_write_alpha(*s, org, r, alpha);
    }
  }
  DeleteObject(limit);
}

void gdi_fix_rect(const ui_gc_t* gc, int x, int y, int width, int height, BYTE alpha) {
  // Empty sizes are normal input, for example from a line whose two ends are equal, and leave the
  // surface untouched.
  if (width <= 0 || height <= 0) return;
  HRGN area = CreateRectRgn(x, y, x + width, y + height);
  gdi_fix_region(gc, area, alpha);
  DeleteObject(area);
}
