// Graphic contexts and the drawing back end. Every drawing of the toolkit
// goes through the _ui_gr_ functions: they check what would make a call
// pointless and hand it to one slot of the back-end row of the current
// display type (row 0 no graphics, row 2 the platform's GDI; rows 1 and 3
// are placeholders). Offscreen pictures, buffered contexts, layered
// windows and cross-fades build on the same contexts. Toolkit thread only.
#pragma once

#include <cstdint>

#include "plat/gdi.h"

/// {x, y, width, height}.
struct ui_rect_t {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
};
struct ui_point_t {
  int32_t x;
  int32_t y;
};
/// The bounding rectangle and the points where the arc starts and ends.
struct ui_arc_t {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
  int32_t start_x;
  int32_t start_y;
  int32_t end_x;
  int32_t end_y;
};

/// Context flags.
constexpr uint32_t UI_GC_OWNS_BITMAP = 0x2;
constexpr uint32_t UI_GC_CLOSES_WINDOW_GC = 0x4;
constexpr uint32_t UI_GC_CLIP_SIBLINGS = 0x8;
constexpr uint32_t UI_GC_PIE = 0x10;
constexpr uint32_t UI_GC_BORROWED = 0x40;
/// Bits 16-23: the transition a picture belongs to.
constexpr int UI_GC_TRANSITION_SHIFT = 16;
constexpr uint32_t UI_GC_TRANSITION_MASK = 0xFF0000;

/// A graphic context: a plain record copied by value from the template,
/// whose fields are zero but the two doubles (1.0).
struct ui_gc_t {
  HDC dc;
  HWND window;
  PAINTSTRUCT* paint;
  HBITMAP bitmap;
  HRGN clip;  // logical coordinates
  /// The window's device context behind a buffered context; a transition
  /// picture holds its own address here.
  void* saved_dc;
  HBITMAP saved_bitmap;
  int32_t saved_depth;
  int32_t origin_x;  // the negated origin last set
  int32_t origin_y;
  ui_rect_t bounds;
  int32_t depth;
  double scale_x;
  double scale_y;
  uint32_t flags;
};

/// The paint argument of the primitives: 0 the foreground; 1..255 only
/// the alpha of the covered pixels (32-bit contexts); else a pen or brush.
using ui_paint_t = intptr_t;

// The back end's slots, in order: (number, name, parameters). Every slot
// answers an int: 0, or -1 for a refusal.
// clang-format off
#define UI_GR_SLOT_LIST(X)                                                                                    \
  X(0, open_window, (HWND window, ui_gc_t * gc))                                                              \
  X(1, close_window, (ui_gc_t * gc))                                                                          \
  X(2, open_dc, (HWND window, HDC dc, ui_gc_t * gc))                                                          \
  X(3, open_bitmap, (const ui_gc_t* reference, HBITMAP bitmap, int flag, ui_gc_t* gc))                        \
  X(4, open_offscreen, (const ui_gc_t* reference, int width, int height, ui_gc_t* gc))                        \
  X(5, close_bitmap, (ui_gc_t * gc, int flag))                                                                \
  X(6, begin_paint, (HWND window, PAINTSTRUCT * paint, ui_gc_t * gc))                                         \
  X(7, end_paint, (ui_gc_t * gc))                                                                             \
  X(8, begin_system_animation,                                                                                \
    (ui_gc_t * gc, const ui_rect_t* area, const ui_rect_t* excluded, int ms, ui_gc_t** from, ui_gc_t** to))   \
  X(9, end_system_animation, (ui_gc_t * *from, ui_gc_t * *to))                                                \
  X(10, stop_system_animations, (HWND window))                                                                \
  X(11, repaint_now, (HWND window, const ui_rect_t* area, int running))                                       \
  X(12, render_system_animation, (ui_gc_t * gc))                                                              \
  X(13, window_rect, (HWND window, ui_rect_t * out))                                                          \
  X(14, make_bitmap_available, (ui_gc_t * gc))                                                                \
  X(15, set_origin, (ui_gc_t * gc, int x, int y))                                                             \
  X(16, copy_area,                                                                                            \
    (ui_gc_t * dest, int x, int y, int width, int height, const ui_gc_t* src, int sx, int sy, int function))  \
  X(17, stretch_area,                                                                                         \
    (ui_gc_t * dest, int x, int y, int width, int height, const ui_gc_t* src, int sx, int sy, int swidth,     \
     int sheight, int function))                                                                              \
  X(18, copy_area_masked,                                                                                     \
    (ui_gc_t * dest, int x, int y, int width, int height, const ui_gc_t* src, int sx, int sy, HBITMAP mask,   \
     int mx, int my, int function))                                                                           \
  X(19, alpha_blend,                                                                                          \
    (ui_gc_t * dest, int x, int y, int width, int height, const ui_gc_t* src, int sx, int sy, int swidth,     \
     int sheight, int alpha, int format))                                                                     \
  X(20, rect_region, (const ui_rect_t* rect, HRGN* out))                                                      \
  X(21, polygon_region, (const ui_point_t* points, int count, int rule, HRGN* out))                           \
  X(22, ellipse_region, (const ui_rect_t* rect, HRGN* out))                                                   \
  X(23, arc_region, (const ui_arc_t* arc, int chord, int ccw, HRGN* out))                                     \
  X(24, destroy_region, (HRGN * region))                                                                      \
  X(25, region_box, (HRGN region, ui_rect_t * out))                                                           \
  X(26, region_rects, (HRGN region, int* count, ui_rect_t* rects))                                            \
  X(27, offset_region, (HRGN region, int dx, int dy))                                                         \
  X(28, combine_region, (HRGN * result, HRGN a, HRGN b, int mode))                                            \
  X(29, combine_child_areas, (HRGN * result, HRGN region, HWND window, int mode, int always))                 \
  X(30, rect_in_region, (HRGN region, const ui_rect_t* rect))                                                 \
  X(31, clip_rects, (ui_gc_t * gc, const ui_rect_t* rects, int count))                                        \
  X(32, clip_region, (ui_gc_t * gc, HRGN region, int mode))                                                   \
  X(33, exclude_rect, (ui_gc_t * gc, const ui_rect_t* rect))                                                  \
  X(34, create_bitmap, (const ui_gc_t* gc, int width, int height, HBITMAP* out))                              \
  X(35, destroy_bitmap, (HBITMAP * bitmap))                                                                   \
  X(36, create_brush, (const ui_gc_t* gc, int color, int stipple, HBRUSH* out))                               \
  X(37, destroy_brush, (HBRUSH * brush))                                                                      \
  X(38, create_pen, (const ui_gc_t* gc, int color, int style, int width, HPEN* out))                          \
  X(39, destroy_pen, (HPEN * pen))                                                                            \
  X(40, set_depth, (ui_gc_t * gc, int depth))                                                                 \
  X(41, set_foreground, (ui_gc_t * gc, int color))                                                            \
  X(42, set_foreground_rgb, (ui_gc_t * gc, COLORREF rgb))                                                     \
  X(43, get_foreground, (const ui_gc_t* gc, COLORREF* out))                                                   \
  X(44, set_background, (ui_gc_t * gc, int color))                                                            \
  X(45, set_background_rgb, (ui_gc_t * gc, COLORREF rgb))                                                     \
  X(46, get_background, (const ui_gc_t* gc, COLORREF* out))                                                   \
  X(47, set_function, (ui_gc_t * gc, int function))                                                           \
  X(48, set_fill_rule, (ui_gc_t * gc, int rule))                                                              \
  X(49, set_arc_mode, (ui_gc_t * gc, int mode))                                                               \
  X(50, set_arc_direction, (ui_gc_t * gc, int direction))                                                     \
  X(51, draw_point, (ui_gc_t * gc, int color, int x, int y))                                                  \
  X(52, draw_points, (ui_gc_t * gc, int color, const ui_point_t* points, int count))                          \
  X(53, draw_line, (ui_gc_t * gc, ui_paint_t paint, int x1, int y1, int x2, int y2))                          \
  X(54, draw_lines, (ui_gc_t * gc, ui_paint_t paint, const ui_point_t* points, int count))                    \
  X(55, draw_polyline, (ui_gc_t * gc, ui_paint_t paint, const ui_point_t* points, int count))                 \
  X(56, fill_polygon, (ui_gc_t * gc, ui_paint_t paint, const ui_point_t* points, int count))                  \
  X(57, draw_rectangle, (ui_gc_t * gc, ui_paint_t paint, int x, int y, int width, int height))                \
  X(58, draw_rectangles, (ui_gc_t * gc, ui_paint_t paint, const ui_rect_t* rects, int count))                 \
  X(59, fill_rectangle, (ui_gc_t * gc, ui_paint_t paint, int x, int y, int width, int height))                \
  X(60, fill_rectangles, (ui_gc_t * gc, ui_paint_t paint, const ui_rect_t* rects, int count))                 \
  X(61, draw_ellipse, (ui_gc_t * gc, ui_paint_t paint, int x, int y, int width, int height))                  \
  X(62, draw_ellipses, (ui_gc_t * gc, ui_paint_t paint, const ui_rect_t* rects, int count))                   \
  X(63, fill_ellipse, (ui_gc_t * gc, ui_paint_t paint, int x, int y, int width, int height))                  \
  X(64, fill_ellipses, (ui_gc_t * gc, ui_paint_t paint, const ui_rect_t* rects, int count))                   \
  X(65, draw_arcs, (ui_gc_t * gc, ui_paint_t paint, const ui_arc_t* arcs, int count))                         \
  X(66, fill_arcs, (ui_gc_t * gc, ui_paint_t paint, const ui_arc_t* arcs, int count))                         \
  X(67, draw_frame, (ui_gc_t * gc, ui_paint_t paint, const ui_rect_t* rect, int thickness))                   \
  X(68, draw_focus_rect, (ui_gc_t * gc, const ui_rect_t* rect))                                               \
  X(69, fill_region, (ui_gc_t * gc, ui_paint_t paint, HRGN region))                                           \
  X(70, invert_rect, (ui_gc_t * gc, const ui_rect_t* rect))                                                   \
  X(71, invert_region, (ui_gc_t * gc, HRGN region))                                                           \
  X(72, fill_gradient,                                                                                        \
    (ui_gc_t * gc, const ui_rect_t* rect, HRGN clip, int vertical, int color1, int color2))                   \
  X(73, set_window_layered_size, (HWND window, int width, int height))                                        \
  X(74, set_window_alpha, (HWND window, int alpha))
// clang-format on

#define UI_GR_SLOT_FIELD(number, name, params) int(*name) params;
/// One row of the back end: 75 slots.
struct ui_gr_backend_t {
  UI_GR_SLOT_LIST(UI_GR_SLOT_FIELD)
};
#undef UI_GR_SLOT_FIELD
constexpr int UI_GR_SLOTS = 75;

/// The row of a display type (0 to 3; others give row 0).
ui_gr_backend_t* _ui_gr_backend_row(int display_type);
/// The platform GDI row.
const ui_gr_backend_t& _uint_gdi_row();

/// The template: zero, the doubles 1.0.
ui_gc_t _ui_gr_template();

// ---- Contexts ------------------------------------------------------------------------

int _ui_gr_open_window_gc(HWND window, int clip_siblings, ui_gc_t* gc);
int _ui_gr_begin_paint(HWND window, PAINTSTRUCT* paint, ui_gc_t* gc);
int _ui_gr_end_paint(HWND window, PAINTSTRUCT* paint, ui_gc_t* gc);
int _ui_gr_open_dc_gc(HWND window, HDC dc, ui_gc_t* gc);
int _ui_gr_open_bitmap_gc(const ui_gc_t* reference, HBITMAP bitmap, ui_gc_t* gc);
int _ui_gr_create_offscreen(const ui_gc_t* reference, int width, int height, ui_gc_t* gc);
int _ui_gr_open_buffered_gc(HWND window, ui_gc_t* window_gc, ui_gc_t* gc);
int _ui_gr_close_gc(ui_gc_t* gc);
int _ui_gr_destroy_offscreen(ui_gc_t* gc);
int _ui_gr_flush_buffered(ui_gc_t* gc, ui_gc_t* window_gc);
/// Narrows a buffered context's clip to what its window's device context
/// lets through (its clip region: the update region, less the children
/// that paint themselves), so that a painter may pass over what could not
/// show; unchanged while a cross-fade waits for the whole picture. 1 when
/// narrowed, 0 when not, -1 for a context that is not buffered.
int _ui_gr_clip_to_target(ui_gc_t* gc);
int _ui_gr_get_bounds(ui_gc_t* gc, ui_rect_t* out);
int _ui_gr_set_origin(ui_gc_t* gc, int x, int y);
/// The bitmap, now the caller's; null when there is none to give.
HBITMAP _ui_gr_detach_bitmap(ui_gc_t* gc);
int _ui_gr_set_depth(ui_gc_t* gc, int depth);

// ---- Copies -------------------------------------------------------------------------

/// Raster functions: 1 not, 2 and, 3 or, 4 exclusive or, other copy.
int _ui_gr_copy_area(ui_gc_t* dest, int x, int y, int width, int height, const ui_gc_t* src, int sx,
                     int sy, int function);
int _ui_gr_copy_area_masked(ui_gc_t* dest, int x, int y, int width, int height, const ui_gc_t* src,
                            int sx, int sy, HBITMAP mask, int mx, int my, int function);
/// format 0: the source carries premultiplied alpha; other: constant alpha only.
int _ui_gr_alpha_blend(ui_gc_t* dest, int x, int y, int width, int height, const ui_gc_t* src,
                       int sx, int sy, int swidth, int sheight, int alpha, int format);

// ---- Regions ------------------------------------------------------------------------

HRGN _ui_gr_create_rect_region(const ui_rect_t* rect);
HRGN _ui_gr_create_polygon_region(const ui_point_t* points, int count, int rule);
HRGN _ui_gr_create_ellipse_region(const ui_rect_t* rect);
HRGN _ui_gr_create_arc_region(const ui_arc_t* arc, int chord, int ccw);
HRGN _ui_gr_copy_region(HRGN region);
int _ui_gr_destroy_region(HRGN* region);
int _ui_gr_region_box(HRGN region, ui_rect_t* out);
/// The number of rectangles (filled when rects is given), -1 on failure.
int _ui_gr_region_rects(HRGN region, ui_rect_t* rects);
int _ui_gr_offset_region(HRGN region, int dx, int dy);
/// Modes: 1 a - b, 2 a and b, 3 a or b, 4 exclusive or, other a copy of a.
int _ui_gr_combine_region(HRGN* result, HRGN a, HRGN b, int mode);
int _ui_gr_combine_region_rect(HRGN* region, const ui_rect_t* rect, int mode);
int _ui_gr_combine_child_areas(HRGN* result, HRGN region, HWND window, int mode, int always);
/// 1 when the rectangle touches the region.
int _ui_gr_rect_in_region(HRGN region, const ui_rect_t* rect);
int _ui_gr_set_clip_rects(ui_gc_t* gc, const ui_rect_t* rects, int count);
int _ui_gr_set_clip_region(ui_gc_t* gc, HRGN region, int mode);
int _ui_gr_exclude_rect(ui_gc_t* gc, const ui_rect_t* rect);

// ---- Objects and state ----------------------------------------------------------------

HBITMAP _ui_gr_create_bitmap(const ui_gc_t* gc, int width, int height);
int _ui_gr_destroy_bitmap(HBITMAP* bitmap);
/// Stipples 1 to 3 are patterns; colour -1 the foreground.
HBRUSH _ui_gr_create_brush(const ui_gc_t* gc, int color, int stipple);
int _ui_gr_destroy_brush(HBRUSH* brush);
/// Styles: 1 every other pixel, 2 dotted, other solid.
HPEN _ui_gr_create_pen(const ui_gc_t* gc, int color, int style, int width);
int _ui_gr_destroy_pen(HPEN* pen);
int _ui_gr_set_foreground(ui_gc_t* gc, int color);
int _ui_gr_set_foreground_rgb(ui_gc_t* gc, COLORREF rgb);
COLORREF _ui_gr_get_foreground(const ui_gc_t* gc);
int _ui_gr_set_background(ui_gc_t* gc, int color);
int _ui_gr_set_background_rgb(ui_gc_t* gc, COLORREF rgb);
COLORREF _ui_gr_get_background(const ui_gc_t* gc);
int _ui_gr_set_function(ui_gc_t* gc, int function);
int _ui_gr_set_fill_rule(ui_gc_t* gc, int rule);
int _ui_gr_set_arc_mode(ui_gc_t* gc, int mode);
int _ui_gr_set_arc_direction(ui_gc_t* gc, int direction);

// ---- Drawing ------------------------------------------------------------------------

int _ui_gr_draw_points(ui_gc_t* gc, int color, const ui_point_t* points, int count);
int _ui_gr_draw_line(ui_gc_t* gc, ui_paint_t paint, int x1, int y1, int x2, int y2);
int _ui_gr_draw_lines(ui_gc_t* gc, ui_paint_t paint, const ui_point_t* points, int count);
int _ui_gr_draw_polyline(ui_gc_t* gc, ui_paint_t paint, const ui_point_t* points, int count);
int _ui_gr_fill_polygon(ui_gc_t* gc, ui_paint_t paint, const ui_point_t* points, int count);
int _ui_gr_draw_rectangles(ui_gc_t* gc, ui_paint_t paint, const ui_rect_t* rects, int count);
int _ui_gr_fill_rectangle(ui_gc_t* gc, ui_paint_t paint, int x, int y, int width, int height);
int _ui_gr_fill_rectangles(ui_gc_t* gc, ui_paint_t paint, const ui_rect_t* rects, int count);
int _ui_gr_draw_ellipses(ui_gc_t* gc, ui_paint_t paint, const ui_rect_t* rects, int count);
int _ui_gr_fill_ellipses(ui_gc_t* gc, ui_paint_t paint, const ui_rect_t* rects, int count);
int _ui_gr_draw_arcs(ui_gc_t* gc, ui_paint_t paint, const ui_arc_t* arcs, int count);
int _ui_gr_fill_arcs(ui_gc_t* gc, ui_paint_t paint, const ui_arc_t* arcs, int count);
int _ui_gr_draw_frame(ui_gc_t* gc, ui_paint_t paint, const ui_rect_t* rect, int thickness);
int _ui_gr_draw_focus_rect(ui_gc_t* gc, const ui_rect_t* rect);
int _ui_gr_fill_region(ui_gc_t* gc, ui_paint_t paint, HRGN region);
int _ui_gr_invert_rect(ui_gc_t* gc, const ui_rect_t* rect);
int _ui_gr_fill_gradient(ui_gc_t* gc, const ui_rect_t* rect, HRGN clip, int vertical, int color1,
                         int color2);

// ---- Layered windows and transitions --------------------------------------------------

int _ui_gr_set_window_layered_size(HWND window, int width, int height);
int _ui_gr_set_window_alpha(HWND window, int alpha);

struct ui_transition_t;
/// 0: draw the two pictures handed out, then end; -1: paint normally.
int _ui_gr_begin_animation(ui_gc_t* window_gc, const ui_rect_t* area, const ui_rect_t* excluded,
                           int ms, ui_gc_t** old_picture, ui_gc_t** new_picture);
int _ui_gr_end_animation(ui_gc_t** old_picture, ui_gc_t** new_picture);
/// 1 when the current frame of a fade was drawn into the paint context.
int _ui_gr_render_animation(ui_gc_t* gc);
/// One frame; 1 to go on, 0 at the end.
int _ui_gr_transition_step(int alpha, ui_transition_t* record);
int _ui_gr_release_transition(ui_transition_t* record);
int _ui_gr_stop_animations(HWND window, int redraw);

/// The system calls the GDI row makes through pointers, so that a test can
/// make them fail and watch the fallbacks.
struct uint_gdi_calls_t {
  decltype(&::AlphaBlend) alpha_blend;
  decltype(&::GradientFill) gradient_fill;
  decltype(&::MaskBlt) mask_blt;
};
uint_gdi_calls_t& _uint_gdi_calls();

/// Resource DLLs' bitmaps (type 2), icons (3) and cursors (1) as images of
/// the platform; null for other data.
HANDLE _uint_make_resource_image(int type, const void* data, DWORD size, DWORD version);
/// Makes the factory above the resource DLLs' image factory.
void _uint_install_image_factory();
