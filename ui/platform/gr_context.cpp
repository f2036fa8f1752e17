// The graphics back-end table and the dispatchers: each checks what would
// make its call pointless and hands the rest to the slot of the row of
// the current display type.
#include <cstdlib>
#include <vector>

#include "gr_internal.h"
#include "plat/gdi.h"
#include "uikernel/event_loop.h"
#include "uiplatform/colors.h"
#include "uiplatform/graphics.h"

namespace {

template <typename F>
struct gr_refuse;
template <typename... A>
struct gr_refuse<int (*)(A...)> {
  static int call(A...) { return -1; }
};
int gr_not_drawn(ui_gc_t* /*gc*/) { return 0; }

#define GR_REFUSE_SLOT(number, name, params) gr_refuse<decltype(ui_gr_backend_t::name)>::call,
constexpr ui_gr_backend_t kRefusingRow = {UI_GR_SLOT_LIST(GR_REFUSE_SLOT)};
#undef GR_REFUSE_SLOT
static_assert(sizeof(ui_gr_backend_t) == UI_GR_SLOTS * sizeof(void*), "a row has 75 slots");

ui_gr_backend_t* gr_rows() {
  static ui_gr_backend_t rows[4] = {kRefusingRow, kRefusingRow, _uint_gdi_row(), kRefusingRow};
  static const bool placeholders = [] {
    rows[1].render_system_animation = gr_not_drawn;
    rows[3].render_system_animation = gr_not_drawn;
    return true;
  }();
  (void)placeholders;
  return rows;
}

const ui_gr_backend_t& gr_row() { return *_ui_gr_backend_row(_ui_display_type()); }

bool gr_unusable(const ui_gc_t* gc) { return gc == nullptr || gc->dc == nullptr; }

void gr_reset(ui_gc_t* gc) { *gc = _ui_gr_template(); }

// The window context behind a buffered one.
ui_gc_t gr_target_of(const ui_gc_t* buffered) {
  ui_gc_t w = _ui_gr_template();
  w.dc = static_cast<HDC>(buffered->saved_dc);
  w.bitmap = buffered->saved_bitmap;
  w.depth = buffered->saved_depth;
  w.window = buffered->window;
  return w;
}

}  // namespace

ui_gr_backend_t* _ui_gr_backend_row(int display_type) {
  return &gr_rows()[display_type >= 0 && display_type < 4 ? display_type : 0];
}

ui_gc_t _ui_gr_template() {
  ui_gc_t gc{};
  gc.scale_x = 1.0;
  gc.scale_y = 1.0;
  return gc;
}

// ---- Contexts ------------------------------------------------------------------------

int _ui_gr_open_window_gc(HWND window, int clip_siblings, ui_gc_t* gc) {
  if (gc == nullptr) return -1;
  gr_reset(gc);
  if (clip_siblings != 0) gc->flags |= UI_GC_CLIP_SIBLINGS;
  return gr_row().open_window(window, gc);
}

int _ui_gr_begin_paint(HWND window, PAINTSTRUCT* paint, ui_gc_t* gc) {
  if (gc == nullptr) return -1;
  gr_reset(gc);
  return gr_row().begin_paint(window, paint, gc);
}

int _ui_gr_end_paint(HWND /*window*/, PAINTSTRUCT* /*paint*/, ui_gc_t* gc) {
  if (gc == nullptr) return -1;
  return gr_row().end_paint(gc);
}

int _ui_gr_open_dc_gc(HWND window, HDC dc, ui_gc_t* gc) {
  if (gc == nullptr) return -1;
  gr_reset(gc);
  return gr_row().open_dc(window, dc, gc);
}

int _ui_gr_open_bitmap_gc(const ui_gc_t* reference, HBITMAP bitmap, ui_gc_t* gc) {
  if (gr_unusable(reference) || gc == nullptr) return -1;
  *gc = *reference;
  // The copy owns nothing of the reference.
  gc->flags &= ~(UI_GC_OWNS_BITMAP | UI_GC_CLOSES_WINDOW_GC | UI_GC_TRANSITION_MASK);
  gc->origin_x = gc->origin_y = 0;
  gc->clip = nullptr;
  gc->saved_dc = nullptr;
  gc->saved_bitmap = nullptr;
  gc->paint = nullptr;
  return gr_row().open_bitmap(reference, bitmap, 0, gc);
}

int _ui_gr_create_offscreen(const ui_gc_t* reference, int width, int height, ui_gc_t* gc) {
  if (reference == nullptr || gc == nullptr) return -1;
  const ui_gr_backend_t& row = gr_row();
  const ui_rect_t bounds{0, 0, width, height};
  ui_gc_t made = _ui_gr_template();
  const int direct = row.open_offscreen(reference, width, height, &made);
  if (direct != -1) {
    made.flags |= UI_GC_OWNS_BITMAP;
    made.origin_x = made.origin_y = 0;
    made.bounds = bounds;
    made.clip = _ui_gr_create_rect_region(&bounds);
    *gc = made;
    return direct;
  }
  if (reference->dc == nullptr) {
    *gc = *reference;
    gc->flags |= UI_GC_BORROWED;
    return direct;
  }
  HBITMAP bitmap = _ui_gr_create_bitmap(reference, width, height);
  if (bitmap == nullptr) return -1;
  if (_ui_gr_open_bitmap_gc(reference, bitmap, &made) == -1) {
    _ui_gr_destroy_bitmap(&bitmap);
    return -1;
  }
  made.flags |= UI_GC_OWNS_BITMAP;
  made.origin_x = made.origin_y = 0;
  made.bounds = bounds;
  made.clip = _ui_gr_create_rect_region(&bounds);
  *gc = made;
  return 0;
}

int _ui_gr_open_buffered_gc(HWND window, ui_gc_t* window_gc, ui_gc_t* gc) {
  if (gc == nullptr) return -1;
  gr_reset(gc);
  const ui_gr_backend_t& row = gr_row();
  ui_gc_t temporary = _ui_gr_template();
  const bool opened_here = window_gc == nullptr;
  if (opened_here) {
    row.open_window(window, &temporary);
    window_gc = &temporary;
  }
  if (window_gc->bounds.width <= 0 || window_gc->bounds.height <= 0) {
    row.window_rect(window_gc->window != nullptr ? window_gc->window : window, &window_gc->bounds);
  }
  if (_ui_sysdep_index() == 4 || window_gc->dc == nullptr) {
    *gc = *window_gc;
    // A window context opened here is the caller's to close, so that its
    // device context goes back; a given one stays its owner's.
    if (!opened_here || window_gc->dc == nullptr) gc->flags |= UI_GC_BORROWED;
    return 0;
  }
  const ui_rect_t wb = window_gc->bounds;
  const int made = _ui_gr_create_offscreen(window_gc, wb.width, wb.height, gc);
  if (made == -1) {
    if (opened_here) _ui_gr_close_gc(&temporary);
    return made;
  }
  gc->window = window_gc->window;
  gc->saved_dc = window_gc->dc;
  gc->saved_bitmap = window_gc->bitmap;
  gc->saved_depth = window_gc->depth;
  if (opened_here) gc->flags |= UI_GC_CLOSES_WINDOW_GC;
  if (wb.x != 0 || wb.y != 0) {
    gc->bounds.x = wb.x;
    gc->bounds.y = wb.y;
    _ui_gr_set_origin(gc, wb.x, wb.y);
  }
  _ui_gr_combine_child_areas(&gc->clip, gc->clip, gc->window, 1, 1);
  return 0;
}

int _ui_gr_flush_buffered(ui_gc_t* gc, ui_gc_t* window_gc) {
  if (gc == nullptr || window_gc == nullptr) return -1;
  *window_gc = gr_target_of(gc);
  gc->saved_dc = nullptr;
  gc->saved_bitmap = nullptr;
  gc->saved_depth = 0;
  ui_rect_t wb{};
  _ui_gr_get_bounds(window_gc, &wb);
  ui_transition_t* pending = grx_find_transition(window_gc->window, wb);
  if (pending != nullptr && wb.width > 0 && wb.height > 0) {
    _ui_gr_copy_area(grx_new_picture(pending), 0, 0, wb.width, wb.height, gc, wb.x, wb.y, 0);
  } else if (wb.width > 0 && wb.height > 0 && window_gc->dc != nullptr) {
    _ui_gr_copy_area(window_gc, wb.x, wb.y, wb.width, wb.height, gc, wb.x, wb.y, 0);
  }
  if (wb.x != 0 || wb.y != 0) _ui_gr_set_origin(gc, 0, 0);
  return _ui_gr_destroy_offscreen(gc);
}

int _ui_gr_clip_to_target(ui_gc_t* gc) {
  if (gc == nullptr || gc->clip == nullptr || gc->saved_dc == nullptr || gc->saved_dc == gc) return -1;
  // The flush looks for a cross-fade by the target's bounds as it finds them.
  ui_gc_t flushed_to = gr_target_of(gc);
  ui_rect_t wb{};
  _ui_gr_get_bounds(&flushed_to, &wb);
  if (grx_find_transition(gc->window, wb) != nullptr || grx_find_transition(gc->window, gc->bounds) != nullptr) {
    return 0;
  }
  HDC target = static_cast<HDC>(gc->saved_dc);
  HRGN shown = CreateRectRgn(0, 0, 0, 0);
  const bool clipped = GetClipRgn(target, shown) == 1;
  if (clipped) {
    // The region is in the target's device coordinates; the two contexts
    // share their logical ones.
    POINT origin{0, 0};
    LPtoDP(target, &origin, 1);
    OffsetRgn(shown, -origin.x, -origin.y);
    CombineRgn(gc->clip, gc->clip, shown, RGN_AND);
  }
  DeleteObject(shown);
  return clipped ? 1 : 0;
}

int _ui_gr_close_gc(ui_gc_t* gc) {
  if (gc == nullptr) return -1;
  if ((gc->flags & UI_GC_BORROWED) != 0) return 0;
  if (gc->saved_dc != nullptr && gc->saved_dc != gc) {
    const bool close_target = (gc->flags & UI_GC_CLOSES_WINDOW_GC) != 0;
    ui_gc_t target = _ui_gr_template();
    const int flushed = _ui_gr_flush_buffered(gc, &target);
    if (close_target) return gr_row().close_window(&target);
    return flushed;
  }
  return gr_row().close_window(gc);
}

int _ui_gr_destroy_offscreen(ui_gc_t* gc) {
  if (gc == nullptr) return -1;
  if (gc->dc == nullptr) return 0;
  const ui_gr_backend_t& row = gr_row();
  if (gc->clip != nullptr) row.destroy_region(&gc->clip);
  HBITMAP bitmap = gc->bitmap;
  const bool owned = (gc->flags & UI_GC_OWNS_BITMAP) != 0;
  const int closed = row.close_bitmap(gc, 0);
  if (owned && bitmap != nullptr) row.destroy_bitmap(&bitmap);
  return closed;
}

int _ui_gr_get_bounds(ui_gc_t* gc, ui_rect_t* out) {
  if (gc == nullptr) return -1;
  if (gc->bounds.width <= 0 || gc->bounds.height <= 0)
    gr_row().window_rect(gc->window, &gc->bounds);
  if (out != nullptr) *out = gc->bounds;
  return 0;
}

int _ui_gr_set_origin(ui_gc_t* gc, int x, int y) {
  if (gr_unusable(gc)) return -1;
  return gr_row().set_origin(gc, x, y);
}

HBITMAP _ui_gr_detach_bitmap(ui_gc_t* gc) {
  if (gr_unusable(gc)) return nullptr;
  if (gc->bitmap == nullptr &&
      ((gc->flags & UI_GC_OWNS_BITMAP) == 0 || gr_row().make_bitmap_available(gc) == -1)) {
    return nullptr;
  }
  gc->flags &= ~UI_GC_OWNS_BITMAP;
  return gc->bitmap;
}

int _ui_gr_set_depth(ui_gc_t* gc, int depth) {
  if (gr_unusable(gc)) return -1;
  if (depth == gc->depth) return 0;
  if ((gc->flags & UI_GC_OWNS_BITMAP) == 0 && gc->bitmap == nullptr) return -1;
  if (depth != 1 && depth != 8 && depth != 16 && depth != 24 && depth != 32) return -1;
  return gr_row().set_depth(gc, depth);
}

// ---- Copies -------------------------------------------------------------------------

int _ui_gr_copy_area(ui_gc_t* dest, int x, int y, int width, int height, const ui_gc_t* src, int sx,
                     int sy, int function) {
  if (width <= 0 || height <= 0 || gr_unusable(dest) || gr_unusable(src)) return 0;
  return gr_row().copy_area(dest, x, y, width, height, src, sx, sy, function);
}

int _ui_gr_copy_area_masked(ui_gc_t* dest, int x, int y, int width, int height, const ui_gc_t* src,
                            int sx, int sy, HBITMAP mask, int mx, int my, int function) {
  if (width <= 0 || height <= 0 || gr_unusable(dest) || gr_unusable(src)) return 0;
  if (mask == nullptr) return gr_row().copy_area(dest, x, y, width, height, src, sx, sy, function);
  return gr_row().copy_area_masked(dest, x, y, width, height, src, sx, sy, mask, mx, my, function);
}

int _ui_gr_alpha_blend(ui_gc_t* dest, int x, int y, int width, int height, const ui_gc_t* src,
                       int sx, int sy, int swidth, int sheight, int alpha, int format) {
  if (alpha <= 0 || width == 0 || height == 0 || swidth == 0 || sheight == 0 || gr_unusable(dest) ||
      gr_unusable(src)) {
    return 0;
  }
  return gr_row().alpha_blend(dest, x, y, width, height, src, sx, sy, swidth, sheight, alpha,
                              format);
}

// ---- Regions ------------------------------------------------------------------------

HRGN _ui_gr_create_rect_region(const ui_rect_t* rect) {
  HRGN out = nullptr;
  return rect != nullptr && gr_row().rect_region(rect, &out) != -1 ? out : nullptr;
}

HRGN _ui_gr_create_polygon_region(const ui_point_t* points, int count, int rule) {
  HRGN out = nullptr;
  return points != nullptr && gr_row().polygon_region(points, count, rule, &out) != -1 ? out
                                                                                       : nullptr;
}

HRGN _ui_gr_create_ellipse_region(const ui_rect_t* rect) {
  HRGN out = nullptr;
  return rect != nullptr && gr_row().ellipse_region(rect, &out) != -1 ? out : nullptr;
}

HRGN _ui_gr_create_arc_region(const ui_arc_t* arc, int chord, int ccw) {
  HRGN out = nullptr;
  return arc != nullptr && gr_row().arc_region(arc, chord, ccw, &out) != -1 ? out : nullptr;
}

HRGN _ui_gr_copy_region(HRGN region) {
  const ui_rect_t empty{0, 0, 0, 0};
  HRGN out = _ui_gr_create_rect_region(&empty);
  if (out != nullptr && region != nullptr) gr_row().combine_region(&out, region, nullptr, 0);
  return out;
}

int _ui_gr_destroy_region(HRGN* region) {
  if (region == nullptr || *region == nullptr) return 0;
  const int result = gr_row().destroy_region(region);
  *region = nullptr;
  return result;
}

int _ui_gr_region_box(HRGN region, ui_rect_t* out) { return gr_row().region_box(region, out); }

int _ui_gr_region_rects(HRGN region, ui_rect_t* rects) {
  int count = 0;
  return gr_row().region_rects(region, &count, rects) == -1 ? -1 : count;
}

int _ui_gr_offset_region(HRGN region, int dx, int dy) {
  return gr_row().offset_region(region, dx, dy);
}

int _ui_gr_combine_region(HRGN* result, HRGN a, HRGN b, int mode) {
  return gr_row().combine_region(result, a, b, mode);
}

int _ui_gr_combine_region_rect(HRGN* region, const ui_rect_t* rect, int mode) {
  if (region == nullptr) return -1;
  HRGN r = _ui_gr_create_rect_region(rect);
  if (r == nullptr) return -1;
  const int result = mode == 0 || *region == nullptr
                         ? gr_row().combine_region(region, r, nullptr, 0)
                         : gr_row().combine_region(region, *region, r, mode);
  _ui_gr_destroy_region(&r);
  return result;
}

int _ui_gr_combine_child_areas(HRGN* result, HRGN region, HWND window, int mode, int always) {
  if (result == nullptr) return 0;
  if (gr_row().combine_child_areas(result, region, window, mode, always) == -1 &&
      *result != nullptr && *result != region && region != nullptr) {
    gr_row().combine_region(result, region, nullptr, 0);
  }
  return 0;
}

int _ui_gr_rect_in_region(HRGN region, const ui_rect_t* rect) {
  return gr_row().rect_in_region(region, rect) == 0 ? 1 : 0;
}

int _ui_gr_set_clip_rects(ui_gc_t* gc, const ui_rect_t* rects, int count) {
  if (gr_unusable(gc)) return -1;
  return gr_row().clip_rects(gc, rects, count);
}

int _ui_gr_set_clip_region(ui_gc_t* gc, HRGN region, int mode) {
  if (gr_unusable(gc)) return -1;
  return gr_row().clip_region(gc, region, mode);
}

int _ui_gr_exclude_rect(ui_gc_t* gc, const ui_rect_t* rect) {
  if (gr_unusable(gc) || rect == nullptr) return -1;
  return gr_row().exclude_rect(gc, rect);
}

// ---- Objects and state ----------------------------------------------------------------

HBITMAP _ui_gr_create_bitmap(const ui_gc_t* gc, int width, int height) {
  if (width <= 0 || height <= 0 || gr_unusable(gc)) return nullptr;
  HBITMAP out = nullptr;
  return gr_row().create_bitmap(gc, width, height, &out) != -1 ? out : nullptr;
}

int _ui_gr_destroy_bitmap(HBITMAP* bitmap) {
  if (bitmap == nullptr || *bitmap == nullptr) return 0;
  return gr_row().destroy_bitmap(bitmap);
}

HBRUSH _ui_gr_create_brush(const ui_gc_t* gc, int color, int stipple) {
  if (gr_unusable(gc)) return nullptr;
  HBRUSH out = nullptr;
  return gr_row().create_brush(gc, color, stipple, &out) != -1 ? out : nullptr;
}

int _ui_gr_destroy_brush(HBRUSH* brush) {
  if (brush == nullptr || *brush == nullptr) return 0;
  return gr_row().destroy_brush(brush);
}

HPEN _ui_gr_create_pen(const ui_gc_t* gc, int color, int style, int width) {
  if (gr_unusable(gc)) return nullptr;
  HPEN out = nullptr;
  return gr_row().create_pen(gc, color, style, width, &out) != -1 ? out : nullptr;
}

int _ui_gr_destroy_pen(HPEN* pen) {
  if (pen == nullptr || *pen == nullptr) return 0;
  return gr_row().destroy_pen(pen);
}

#define GR_STATE_SETTER(function, slot, type) \
  int function(ui_gc_t* gc, type value) { return gr_unusable(gc) ? -1 : gr_row().slot(gc, value); }
GR_STATE_SETTER(_ui_gr_set_foreground, set_foreground, int)
GR_STATE_SETTER(_ui_gr_set_foreground_rgb, set_foreground_rgb, COLORREF)
GR_STATE_SETTER(_ui_gr_set_background, set_background, int)
GR_STATE_SETTER(_ui_gr_set_background_rgb, set_background_rgb, COLORREF)
GR_STATE_SETTER(_ui_gr_set_function, set_function, int)
GR_STATE_SETTER(_ui_gr_set_fill_rule, set_fill_rule, int)
GR_STATE_SETTER(_ui_gr_set_arc_mode, set_arc_mode, int)
GR_STATE_SETTER(_ui_gr_set_arc_direction, set_arc_direction, int)
#undef GR_STATE_SETTER

COLORREF _ui_gr_get_foreground(const ui_gc_t* gc) {
  COLORREF out = 0;
  if (gr_unusable(gc) || gr_row().get_foreground(gc, &out) == -1) return 0;
  return out;
}

COLORREF _ui_gr_get_background(const ui_gc_t* gc) {
  COLORREF out = 0;
  if (gr_unusable(gc) || gr_row().get_background(gc, &out) == -1) return 0;
  return out;
}

// ---- Drawing ------------------------------------------------------------------------

int _ui_gr_draw_points(ui_gc_t* gc, int color, const ui_point_t* points, int count) {
  return gr_unusable(gc) ? -1 : gr_row().draw_points(gc, color, points, count);
}

int _ui_gr_draw_line(ui_gc_t* gc, ui_paint_t paint, int x1, int y1, int x2, int y2) {
  return gr_unusable(gc) ? -1 : gr_row().draw_line(gc, paint, x1, y1, x2, y2);
}

#define GR_LIST_DRAW(function, slot, type)                                    \
  int function(ui_gc_t* gc, ui_paint_t paint, const type* items, int count) { \
    return gr_unusable(gc) ? -1 : gr_row().slot(gc, paint, items, count);     \
  }
GR_LIST_DRAW(_ui_gr_draw_lines, draw_lines, ui_point_t)
GR_LIST_DRAW(_ui_gr_draw_polyline, draw_polyline, ui_point_t)
GR_LIST_DRAW(_ui_gr_fill_polygon, fill_polygon, ui_point_t)
GR_LIST_DRAW(_ui_gr_draw_rectangles, draw_rectangles, ui_rect_t)
GR_LIST_DRAW(_ui_gr_fill_rectangles, fill_rectangles, ui_rect_t)
GR_LIST_DRAW(_ui_gr_draw_ellipses, draw_ellipses, ui_rect_t)
GR_LIST_DRAW(_ui_gr_fill_ellipses, fill_ellipses, ui_rect_t)
GR_LIST_DRAW(_ui_gr_draw_arcs, draw_arcs, ui_arc_t)
GR_LIST_DRAW(_ui_gr_fill_arcs, fill_arcs, ui_arc_t)
#undef GR_LIST_DRAW

int _ui_gr_fill_rectangle(ui_gc_t* gc, ui_paint_t paint, int x, int y, int width, int height) {
  if (width <= 0 || height <= 0 || gr_unusable(gc)) return 0;
  return gr_row().fill_rectangle(gc, paint, x, y, width, height);
}

int _ui_gr_draw_frame(ui_gc_t* gc, ui_paint_t paint, const ui_rect_t* rect, int thickness) {
  if (rect == nullptr || rect->width <= 0 || rect->height <= 0 || gr_unusable(gc)) return 0;
  return gr_row().draw_frame(gc, paint, rect, thickness);
}

int _ui_gr_draw_focus_rect(ui_gc_t* gc, const ui_rect_t* rect) {
  if (rect == nullptr || rect->width <= 0 || rect->height <= 0 || gr_unusable(gc)) return 0;
  return gr_row().draw_focus_rect(gc, rect);
}

int _ui_gr_fill_region(ui_gc_t* gc, ui_paint_t paint, HRGN region) {
  return gr_unusable(gc) ? -1 : gr_row().fill_region(gc, paint, region);
}

int _ui_gr_invert_rect(ui_gc_t* gc, const ui_rect_t* rect) {
  if (rect == nullptr || rect->width <= 0 || rect->height <= 0 || gr_unusable(gc)) return 0;
  return gr_row().invert_rect(gc, rect);
}

int _ui_gr_fill_gradient(ui_gc_t* gc, const ui_rect_t* rect, HRGN clip, int vertical, int color1,
                         int color2) {
  if (rect == nullptr || rect->width <= 0 || rect->height <= 0 || gr_unusable(gc)) return -1;
  for (int* c : {&color1, &color2}) {
    if ((*c & UI_COLOR_FLAG) == 0) _ui_color_by_index(*c, c);
  }
  const ui_gr_backend_t& row = gr_row();
  if (color1 != color2) return row.fill_gradient(gc, rect, clip, vertical, color1, color2);
  COLORREF before = 0;
  row.get_foreground(gc, &before);
  row.set_foreground(gc, color1);
  int result = 0;
  if (clip == nullptr) {
    result = row.fill_rectangles(gc, 0, rect, 1);
  } else {
    HRGN area = _ui_gr_create_rect_region(rect);
    row.combine_region(&area, area, clip, 2);
    ui_rect_t few[4];
    const int n = _ui_gr_region_rects(area, nullptr);
    if (n > 0 && n <= 4) {
      _ui_gr_region_rects(area, few);
      result = row.fill_rectangles(gc, 0, few, n);
    } else if (n > 4) {
      std::vector<ui_rect_t> many(static_cast<size_t>(n));
      _ui_gr_region_rects(area, many.data());
      result = row.fill_rectangles(gc, 0, many.data(), n);
    }
    _ui_gr_destroy_region(&area);
  }
  row.set_foreground_rgb(gc, before);
  return result;
}

// ---- Layered windows ------------------------------------------------------------------

int _ui_gr_set_window_layered_size(HWND window, int width, int height) {
  return gr_row().set_window_layered_size(window, width, height);
}

int _ui_gr_set_window_alpha(HWND window, int alpha) {
  return gr_row().set_window_alpha(window, alpha);
}
