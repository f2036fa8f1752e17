// The DrawingArea's drawing operations: their arguments taken from the
// list and scaled to device pixels, then drawn into the backing store and
// (unless _Redraw is 0) into the drawing window or view, with the colours,
// line and fill settings of the component's attributes. The colour 255
// lays the component's background into the shape instead of a colour.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "comp_common.h"
#include "drawingarea_internal.h"
#include "rtlcore/memmgr.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/op_ids.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/edges.h"
#include "uiplatform/redraw.h"
#include "uiplatform/services.h"

namespace darea {

/// Reads a bitmap's pixels (0x00RRGGBB, rows top-down) into out; 0 or -1.
int uint_read_pixels(HBITMAP bitmap, int width, int height, uint32_t* out);

namespace {

// What a drawing needs of the context: nothing, the raster function only,
// a pen, a brush, or the text colours.
enum class kind { none, points, pen, brush, text, text_points };

// What a drawing operation draws.
enum class figure {
  // Single and plural operations share a figure and differ in count alone. Images, stretched
  // images and strings are all captions; draw_captions tells them apart by which arrays of the
  // request are set.
  none, points, lines, polyline, polygon, fill_polygon, rect, fill_rect, ellipse, fill_ellipse,
  gradient, shadow, caption, arc, fill_arc
};

// Scaled arguments of up to 16 elements use these; longer lists are
// scaled into memory of their own.
constexpr int kScratch = 16;
// Shared by all requests, so a scaled array kept here holds until the next request of up to 16
// elements is scaled.
ui_point_t g_points[kScratch];
ui_rect_t g_rects[kScratch];
ui_arc_t g_arcs[kScratch];

// The vector belongs to the request and keeps a longer array alive as long as the request itself.
// A count of 16 still fits the scratch array; 17 takes the vector.
template <typename T>
T* scratch_or(std::vector<T>& own, T* scratch, int count) {
  if (count <= kScratch) return scratch;
  own.resize(static_cast<size_t>(count));
  return own.data();
}

// One operation's arguments, scaled.
struct request {
  // The pointers below may point into this same object, at point, rect, arc, name or text. A
  // copied request would still refer to the original, so it is passed by reference or pointer
  // throughout.
  figure fig = figure::none;
  kind k = kind::none;
  // The readers of single elements leave this at 1, which lets the drawing code loop over one
  // element and over many in the same way.
  int count = 1;
  const ui_point_t* points = nullptr;
  const ui_point_t* ends = nullptr;  // the end points of lines, unscaled
  const ui_rect_t* rects = nullptr;
  const ui_rect_t* inner = nullptr;  // stretch borders, as given
  const ui_arc_t* arcs = nullptr;
  const char* const* names = nullptr;
  const char16_t* const* texts = nullptr;
  int flags = 0;
  int vertical = 0, color1 = 0, color2 = 0;
  // Copies of single elements.
  ui_point_t point[2]{};
  ui_rect_t rect[2]{};
  ui_arc_t arc{};
  const char* name = nullptr;
  const char16_t* text = nullptr;
  std::vector<ui_point_t> own_points;
  std::vector<ui_rect_t> own_rects;
  std::vector<ui_arc_t> own_arcs;
};

ui_point_t to_point(const ui_arg_point& p) { return {p.x, p.y}; }
ui_rect_t to_rect(const ui_arg_rect& r) { return {r.x, r.y, r.width, r.height}; }
ui_arc_t to_arc(const ui_arg_arc& a) { return {a.x, a.y, a.width, a.height, a.x1, a.y1, a.x2, a.y2}; }

// The readers of the operations' arguments, by their layout.
void read_points(ui_arg_cursor* args, request* r) {
  // The caller's array is used in place, not copied, so it must have the layout of ui_point_t and
  // stay valid until the drawing is done. The array comes before its count in the list.
  r->points = static_cast<const ui_point_t*>(args->next_ptr());
  r->count = args->next_int();
}
void read_rects(ui_arg_cursor* args, request* r) {
  r->rects = static_cast<const ui_rect_t*>(args->next_ptr());
  r->count = args->next_int();
}
void read_arcs(ui_arg_cursor* args, request* r) {
  r->arcs = static_cast<const ui_arc_t*>(args->next_ptr());
  r->count = args->next_int();
}
void read_point(ui_arg_cursor* args, request* r) {
  r->point[0] = to_point(args->next_point());
  r->points = r->point;
}
void read_line(ui_arg_cursor* args, request* r) {
  // Each next call moves the cursor on, so the two points are read in separate statements to keep
  // start and end in order.
  r->point[0] = to_point(args->next_point());
  r->point[1] = to_point(args->next_point());
  r->points = &r->point[0];
  r->ends = &r->point[1];
}
void read_lines(ui_arg_cursor* args, request* r) {
  // Start points and end points are two parallel arrays with one count. A non-null ends is also
  // what tells scale_args to leave the points alone.
  r->points = static_cast<const ui_point_t*>(args->next_ptr());
  r->ends = static_cast<const ui_point_t*>(args->next_ptr());
  r->count = args->next_int();
}
void read_rect(ui_arg_cursor* args, request* r) {
  r->rect[0] = to_rect(args->next_rect());
  r->rects = r->rect;
}
void read_gradient(ui_arg_cursor* args, request* r) {
  read_rect(args, r);
  r->vertical = args->next_int();
  r->color1 = args->next_int();
  r->color2 = args->next_int();
}
void read_image(ui_arg_cursor* args, request* r) {
  r->name = static_cast<const char*>(args->next_ptr());
  r->names = &r->name;
  read_point(args, r);
  r->flags = args->next_int();
}
void read_images(ui_arg_cursor* args, request* r) {
  // The order in the list is names, points, count, flags; read_points takes the middle two.
  r->names = static_cast<const char* const*>(args->next_ptr());
  read_points(args, r);
  r->flags = args->next_int();
}
void read_stretch_image(ui_arg_cursor* args, request* r) {
  r->name = static_cast<const char*>(args->next_ptr());
  r->names = &r->name;
  // The first rectangle is where the image goes, the second its stretching middle, measured from
  // the corner of the first.
  r->rect[0] = to_rect(args->next_rect());
  r->rect[1] = to_rect(args->next_rect());
  r->rects = &r->rect[0];
  r->inner = &r->rect[1];
  r->flags = args->next_int();
}
void read_stretch_images(ui_arg_cursor* args, request* r) {
  r->names = static_cast<const char* const*>(args->next_ptr());
  r->rects = static_cast<const ui_rect_t*>(args->next_ptr());
  r->inner = static_cast<const ui_rect_t*>(args->next_ptr());
  r->count = args->next_int();
  r->flags = args->next_int();
}
void read_string(ui_arg_cursor* args, request* r) {
  r->text = static_cast<const char16_t*>(args->next_ptr());
  r->texts = &r->text;
  read_point(args, r);
}
void read_strings(ui_arg_cursor* args, request* r) {
  r->texts = static_cast<const char16_t* const*>(args->next_ptr());
  read_points(args, r);
}
void read_arc(ui_arg_cursor* args, request* r) {
  r->arc = to_arc(args->next_arc());
  r->arcs = &r->arc;
}

// The drawing operations: how each reads its arguments, what it needs of
// the context and what it draws.
struct drawing_op {
  // A new operation needs a row here. The reader must consume exactly the arguments its callers
  // pass, and the figure must be handled in draw_into; changed_area falls back to false for a
  // figure it does not list.
  int op;
  void (*read)(ui_arg_cursor* args, request* r);
  kind k;
  figure fig;
};
// clang-format off
const drawing_op kDrawingOps[] = {
    {UI_draw_point_Op, read_point, kind::points, figure::points},
    {UI_draw_points_Op, read_points, kind::points, figure::points},
    {UI_draw_line_Op, read_line, kind::pen, figure::lines},
    {UI_draw_lines_Op, read_lines, kind::pen, figure::lines},
    {UI_draw_polyline_Op, read_points, kind::pen, figure::polyline},
    {UI_draw_polygon_Op, read_points, kind::pen, figure::polygon},
    {UI_fill_polygon_Op, read_points, kind::brush, figure::fill_polygon},
    {UI_draw_rect_Op, read_rect, kind::pen, figure::rect},
    {UI_draw_ellipse_Op, read_rect, kind::pen, figure::ellipse},
    {UI_fill_rect_Op, read_rect, kind::brush, figure::fill_rect},
    {UI_fill_ellipse_Op, read_rect, kind::brush, figure::fill_ellipse},
    {UI_draw_rects_Op, read_rects, kind::pen, figure::rect},
    {UI_draw_ellipses_Op, read_rects, kind::pen, figure::ellipse},
    {UI_fill_rects_Op, read_rects, kind::brush, figure::fill_rect},
    {UI_fill_ellipses_Op, read_rects, kind::brush, figure::fill_ellipse},
    {UI_fill_gradient_rect_Op, read_gradient, kind::none, figure::gradient},
    {UI_draw_shadow_rect_Op, read_rect, kind::none, figure::shadow},
    {UI_draw_shadow_rects_Op, read_rects, kind::none, figure::shadow},
    {UI_draw_image_Op, read_image, kind::text, figure::caption},
    {UI_draw_images_Op, read_images, kind::text, figure::caption},
    {UI_stretch_image_Op, read_stretch_image, kind::text, figure::caption},
    {UI_stretch_images_Op, read_stretch_images, kind::text, figure::caption},
    {UI_draw_string_Op, read_string, kind::text_points, figure::caption},
    {UI_draw_strings_Op, read_strings, kind::text_points, figure::caption},
    {UI_draw_arc_Op, read_arc, kind::pen, figure::arc},
    {UI_draw_arcs_Op, read_arcs, kind::pen, figure::arc},
    {UI_fill_arc_Op, read_arc, kind::brush, figure::fill_arc},
    {UI_fill_arcs_Op, read_arcs, kind::brush, figure::fill_arc}};
// clang-format on

// Reads the arguments; false for a count of 0 or less.
bool read(int op, ui_arg_cursor* args, request* r) {
  // An operation without a row leaves the defaults, a count of 1 and figure::none, so it passes as
  // readable and draws nothing.
  for (const drawing_op& d : kDrawingOps) {
    if (d.op != op) continue;
    d.read(args, r);
    r->k = d.k;
    r->fig = d.fig;
    break;
  }
  return r->count > 0;
}

// Scales the primary array of the request to device pixels.
void scale_args(DBHandle c, request* r) {
  // With HighDPIEnabled the application already works in device pixels, and the arguments are
  // drawn from where they are.
  if (get(c, UI_high_dpi_enabled_Attr) != 0) return;
  const int n = r->count;
  // Lines are left out because they have two arrays. draw_into and changed_area scale both ends
  // themselves, and scaling the starts here would apply the factor to them twice.
  if (r->points != nullptr && r->ends == nullptr) {
    ui_point_t* out = scratch_or(r->own_points, g_points, n);
    for (int i = 0; i < n; ++i) out[i] = {_ui_scale(r->points[i].x), _ui_scale(r->points[i].y)};
    r->points = out;
  }
  if (r->rects != nullptr) {
    ui_rect_t* out = scratch_or(r->own_rects, g_rects, n);
    for (int i = 0; i < n; ++i) {
      const ui_rect_t& s = r->rects[i];
      // Positions and extents go through different functions, so a width is scaled as a length and
      // not as a point on the screen.
      out[i] = {_ui_scale(s.x), _ui_scale(s.y), _ui_scale_delta(s.width), _ui_scale_delta(s.height)};
    }
    r->rects = out;
  }
  if (r->arcs != nullptr) {
    ui_arc_t* out = scratch_or(r->own_arcs, g_arcs, n);
    for (int i = 0; i < n; ++i) {
      const ui_arc_t& s = r->arcs[i];
      out[i] = {_ui_scale(s.x),       _ui_scale(s.y),       _ui_scale_delta(s.width), _ui_scale_delta(s.height),
                _ui_scale(s.start_x), _ui_scale(s.start_y), _ui_scale(s.end_x),       _ui_scale(s.end_y)};
    }
    r->arcs = out;
  }
}

// Where the component's background comes from: the drawing sits inside the
// frame.
void frame_offset(DBHandle c, int* offset) {
  int m[4];
  margins(c, m);
  // The drawing's origin lies inside the frame, so its distance to the component's origin is
  // negated: margins of 3 and 2 give the offset (-3, -2).
  offset[0] = -m[0];
  offset[1] = -m[1];
}

// The background through a region of the context's clip.
void background_in_region(DBHandle c, ui_gc_t* gc, HRGN region, const ui_rect_t& box) {
  // Takes over the region and destroys it at the end, so callers pass a fresh one and do not free
  // it. A null region, from a shape that could not be made, draws nothing.
  if (region == nullptr) return;
  if (gc->clip != nullptr) _ui_gr_combine_region(&region, region, gc->clip, 2);
  // The clip in force is copied before it is replaced, and put back after the background is drawn.
  // If there was none, null is put back.
  HRGN before = gc->clip != nullptr ? _ui_gr_copy_region(gc->clip) : nullptr;
  _ui_gr_set_clip_region(gc, region, 0);
  int offset[2];
  frame_offset(c, offset);
  const int rect[4] = {box.x, box.y, box.width, box.height};
  parent_background(c, rect, nullptr, offset, gc);
  _ui_gr_set_clip_region(gc, before, 0);
  _ui_gr_destroy_region(&before);
  _ui_gr_destroy_region(&region);
}

// The shapes of the request filled with the background (no colour).
void erase_shapes(DBHandle c, ui_gc_t* gc, const request& r) {
  int offset[2];
  frame_offset(c, offset);
  const int l = get(c, UI_line_width_Attr, 1);
  // The rectangle within an outline, one line width in from each side: {10, 10, 100, 50} with a
  // width of 2 becomes {12, 12, 96, 46}.
  const auto inner = [&](const ui_rect_t& s) { return ui_rect_t{s.x + l, s.y + l, s.width - 2 * l, s.height - 2 * l}; };
  for (int i = 0; i < r.count; ++i) {
    switch (r.fig) {
      case figure::rect: {
        const ui_rect_t& s = r.rects[i];
        const ui_rect_t in = inner(s);
        // With the inner rectangle excluded, the background replaces the outline and leaves what
        // is drawn inside it.
        const int rect[4] = {s.x, s.y, s.width, s.height}, excluded[4] = {in.x, in.y, in.width, in.height};
        parent_background(c, rect, excluded, offset, gc);
        break;
      }
      case figure::fill_rect: {
        const ui_rect_t& s = r.rects[i];
        const int rect[4] = {s.x, s.y, s.width, s.height};
        parent_background(c, rect, nullptr, offset, gc);
        break;
      }
      case figure::ellipse:
      case figure::fill_ellipse: {
        // An ellipse has no excluded rectangle to pass, so its outline is made as a region with
        // the inner ellipse combined into it. A filled ellipse uses the whole region.
        HRGN region = _ui_gr_create_ellipse_region(&r.rects[i]);
        if (region != nullptr && r.fig == figure::ellipse) {
          const ui_rect_t in = inner(r.rects[i]);
          HRGN hole = _ui_gr_create_ellipse_region(&in);
          if (hole != nullptr) {
            _ui_gr_combine_region(&region, region, hole, 1);
            _ui_gr_destroy_region(&hole);
          }
        }
        background_in_region(c, gc, region, r.rects[i]);
        break;
      }
      case figure::fill_arc: {
        const ui_arc_t& a = r.arcs[i];
        // Fill mode and direction come from the attributes that draw_into uses for a coloured arc,
        // so both cover the same shape.
        background_in_region(c, gc,
                             _ui_gr_create_arc_region(&a, get(c, UI_arc_fill_mode_Attr) != 0 ? 1 : 0,
                                                      get(c, UI_arc_direction_Attr)),
                             ui_rect_t{a.x, a.y, a.width, a.height});
        break;
      }
      case figure::fill_polygon: {
        HRGN region = _ui_gr_create_polygon_region(r.points, r.count,
                                                   get(c, UI_polygon_fill_mode_Attr) == 1 ? 1 : 2);
        ui_rect_t box{};
        // A polygon brings no rectangle of its own, so the area for the background is the bounding
        // box of its region.
        if (region != nullptr) _ui_gr_region_box(region, &box);
        background_in_region(c, gc, region, box);
        return;  // one polygon of all the points
      }
      default: return;
    }
  }
}

// The image reference flags of the drawing operation's flags.
int image_flags(DBHandle c, int flags) {
  // 0x200 is tested first and wins: 0x600 gives 1, as 0x200 does, and 0x400 alone gives 2.
  // HighDPIEnabled adds 64, so 0x200 then gives 65.
  int out = (flags & 0x200) != 0 ? 1 : (flags & 0x400) != 0 ? 2 : 0;
  if (get(c, UI_high_dpi_enabled_Attr) != 0) out |= 64;
  return out;
}

// One image drawn whole into a 32-bit picture of its own size (transparent
// where it is), then blended into the rectangle: its border strips keep
// their size along the edge, the middle stretches.
void stretch_image(DBHandle c, ui_gc_t* gc, const char* name, int flags, const ui_rect_t& into,
                   const ui_rect_t* inner) {
  ui_caption_t cap{};
  comp::fill_caption(c, &cap);
  cap.part = -1;
  cap.alignment_code = 441;
  cap.label = nullptr;
  cap.image = name;
  cap.image_fg = cap.image_bg = -1;
  // The layout measures the image and leaves its size in width and height, which the picture and
  // the strips below are built from.
  _ui_caption_layout(&cap, flags);
  const int w = cap.width, h = cap.height;
  if (w <= 0 || h <= 0 || into.width <= 0 || into.height <= 0) return;
  // The depth is changed in a copy, so the target's own context keeps its depth.
  ui_gc_t reference = *gc;
  reference.depth = 32;
  ui_gc_t picture{};
  if (_ui_gr_create_offscreen(&reference, w, h, &picture) != 0) return;
  cap.rect[0] = cap.rect[1] = 0;
  cap.rect[2] = w;
  cap.rect[3] = h;
  _ui_caption_draw(&picture, &cap, flags);
  // Without a usable inner rectangle all borders stay 0, and the loop below makes a single blend
  // of the whole image.
  int left = 0, top = 0, right = 0, bottom = 0;
  if (inner != nullptr && inner->width >= 0 && inner->height >= 0) {
    left = inner->x;
    top = inner->y;
    // What remains beyond the inner rectangle: in a target 200 wide, an inner x of 10 and width of
    // 180 leave 10 on the right.
    right = into.width - inner->x - inner->width;
    bottom = into.height - inner->y - inner->height;
  }
  // Borders no wider than the image or the rectangle.
  left = std::clamp(left, 0, std::min(w, into.width));
  // The left border takes its share first and the right gets what is left. With an image 12 wide
  // and borders of 10 and 10, they become 10 and 2, so the cuts below stay in ascending order.
  right = std::clamp(right, 0, std::min(w, into.width) - left);
  top = std::clamp(top, 0, std::min(h, into.height));
  bottom = std::clamp(bottom, 0, std::min(h, into.height) - top);
  // The cuts between strips, in the image and in the target. An image 50 wide drawn 200 wide with
  // borders of 10 has cuts at 0, 10, 40, 50 and 0, 10, 190, 200, so 30 middle pixels stretch over
  // 180.
  const int sx[4] = {0, left, w - right, w}, dx[4] = {0, left, into.width - right, into.width};
  const int sy[4] = {0, top, h - bottom, h}, dy[4] = {0, top, into.height - bottom, into.height};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const int sw = sx[col + 1] - sx[col], sh = sy[row + 1] - sy[row];
      const int dw = dx[col + 1] - dx[col], dh = dy[row + 1] - dy[row];
      // A border of 0 or a middle without extent gives an empty cell, which has nothing to blend.
      if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
      _ui_gr_alpha_blend(gc, into.x + dx[col], into.y + dy[row], dw, dh, &picture, sx[col], sy[row], sw, sh, 255, 0);
    }
  }
  _ui_gr_destroy_offscreen(&picture);
}

void draw_captions(DBHandle c, ui_gc_t* gc, const request& r) {
  // Rectangles without texts mean the stretch operations, whose readers alone set names and rects
  // together.
  if (r.texts == nullptr && r.rects != nullptr) {
    for (int i = 0; i < r.count; ++i) {
      if (r.names[i] != nullptr && *r.names[i] != 0)
        stretch_image(c, gc, r.names[i], image_flags(c, r.flags), r.rects[i], r.inner != nullptr ? &r.inner[i] : nullptr);
    }
    return;
  }
  for (int i = 0; i < r.count; ++i) {
    ui_caption_t cap{};
    // A fresh caption for each element, since the layout writes its measurements into it.
    comp::fill_caption(c, &cap);
    cap.part = -1;
    cap.alignment_code = 441;
    cap.foreground = get(c, UI_fg_color_Attr, -1);
    cap.background = get(c, UI_bg_color_Attr, -1);
    int flags = 0;
    if (r.texts != nullptr) {
      cap.label = r.texts[i];
      cap.image = nullptr;
      const int rich = get(c, UI_rich_text_Attr);
      flags = rich == 2 ? 256 : rich == 1 ? 32 : 0;
      // A null text is skipped, while an empty one still goes through layout and drawing. For
      // images, both null and an empty name are skipped.
      if (cap.label == nullptr) continue;
    } else {
      cap.label = nullptr;
      cap.image = r.names[i];
      cap.image_fg = cap.image_bg = -1;
      flags = image_flags(c, r.flags);
      if (cap.image == nullptr || *cap.image == 0) continue;
    }
    // Must come before the rectangle is set, because a caption placed by a point takes its extents
    // from this measurement.
    _ui_caption_layout(&cap, flags);
    if (r.rects != nullptr) {
      const ui_rect_t& s = r.rects[i];
      cap.rect[0] = s.x;
      cap.rect[1] = s.y;
      cap.rect[2] = s.width;
      cap.rect[3] = s.height;
    } else {
      cap.rect[0] = r.points[i].x;
      cap.rect[1] = r.points[i].y;
      cap.rect[2] = cap.width;
      cap.rect[3] = cap.height;
    }
    _ui_caption_draw(gc, &cap, flags);
  }
}

// One target: objects made, the drawing, objects gone.
void draw_into(DBHandle c, ui_gc_t* gc, const request& r) {
  const int fg = get(c, UI_fg_color_Attr, -1), bg = get(c, UI_bg_color_Attr, -1);
  const int mode = get(c, UI_drawing_mode_Attr);
  if (r.k == kind::text || r.k == kind::text_points) {
    _ui_gr_set_foreground(gc, fg);
    _ui_gr_set_background(gc, bg);
  }
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  // The kinds whose figures obey _DrawingMode. Captions, gradients and shadows draw with the
  // function the context already has.
  const bool raster = r.k == kind::points || r.k == kind::pen || r.k == kind::brush;
  if (raster) _ui_gr_set_function(gc, mode);
  if (r.k == kind::brush) {
    const int fill = get(c, UI_fill_mode_Attr);
    // Without a colour no brush or pen is made, and the fills, rectangles and ellipses below go to
    // erase_shapes instead.
    if (fg != comp::kNoColor) brush = _ui_gr_create_brush(gc, fg, fill);
    // For these fill modes the context gets both colours in addition to the brush.
    if (fill >= 1 && fill <= 3) {
      _ui_gr_set_foreground(gc, fg);
      _ui_gr_set_background(gc, bg);
    }
  } else if (r.k == kind::pen) {
    if (fg != comp::kNoColor)
      pen = _ui_gr_create_pen(gc, fg, get(c, UI_line_style_Attr), get(c, UI_line_width_Attr, 1));
    _ui_gr_set_background(gc, bg);
  }
  const auto pen_paint = reinterpret_cast<ui_paint_t>(pen);
  const auto brush_paint = reinterpret_cast<ui_paint_t>(brush);
  const bool no_colour = fg == comp::kNoColor;
  switch (r.fig) {
    case figure::points: _ui_gr_draw_points(gc, fg, r.points, r.count); break;
    case figure::lines: {
      const bool hd = get(c, UI_high_dpi_enabled_Attr) != 0;
      // Both ends are scaled here, since scale_args passes lines through unscaled. changed_area
      // must apply the same rule, or the copied area would miss the line.
      const auto s = [hd](int v) { return hd ? v : _ui_scale(v); };
      for (int i = 0; i < r.count; ++i)
        _ui_gr_draw_line(gc, pen_paint, s(r.points[i].x), s(r.points[i].y), s(r.ends[i].x), s(r.ends[i].y));
      break;
    }
    case figure::polyline: _ui_gr_draw_lines(gc, pen_paint, r.points, r.count); break;
    case figure::polygon: _ui_gr_draw_polyline(gc, pen_paint, r.points, r.count); break;
    case figure::rect:
      if (no_colour) {
        erase_shapes(c, gc, r);
      } else {
        _ui_gr_draw_rectangles(gc, pen_paint, r.rects, r.count);
      }
      break;
    case figure::fill_rect:
      if (no_colour) {
        erase_shapes(c, gc, r);
      } else {
        _ui_gr_fill_rectangles(gc, brush_paint, r.rects, r.count);
      }
      break;
    case figure::ellipse:
      if (no_colour) {
        erase_shapes(c, gc, r);
      } else {
        _ui_gr_draw_ellipses(gc, pen_paint, r.rects, r.count);
      }
      break;
    case figure::fill_ellipse:
      if (no_colour) {
        erase_shapes(c, gc, r);
      } else {
        _ui_gr_fill_ellipses(gc, brush_paint, r.rects, r.count);
      }
      break;
    case figure::gradient: _ui_gr_fill_gradient(gc, r.rects, nullptr, r.vertical, r.color1, r.color2); break;
    case figure::shadow:
      for (int i = 0; i < r.count; ++i) {
        const ui_rect_t& s = r.rects[i];
        // A RECT holds edges and not extents, so width and height are added to the corner.
        const RECT edge{s.x, s.y, s.x + s.width, s.y + s.height};
        _ui_draw_edge(gc->window, gc->dc, &edge, 2, get(c, UI_shadow_style_Attr));
      }
      break;
    case figure::caption: draw_captions(c, gc, r); break;
    case figure::arc:
      _ui_gr_set_arc_direction(gc, get(c, UI_arc_direction_Attr));
      _ui_gr_draw_arcs(gc, pen_paint, r.arcs, r.count);
      break;
    case figure::fill_arc:
      if (no_colour) {
        erase_shapes(c, gc, r);
      } else {
        _ui_gr_set_arc_mode(gc, get(c, UI_arc_fill_mode_Attr));
        _ui_gr_set_arc_direction(gc, get(c, UI_arc_direction_Attr));
        _ui_gr_fill_arcs(gc, brush_paint, r.arcs, r.count);
      }
      break;
    case figure::fill_polygon:
      if (no_colour) {
        erase_shapes(c, gc, r);
      } else {
        // The same choice of rule as in erase_shapes, so that a polygon erased with no colour
        // covers what a coloured one fills.
        _ui_gr_set_fill_rule(gc, get(c, UI_polygon_fill_mode_Attr) == 1 ? 1 : 2);
        _ui_gr_fill_polygon(gc, brush_paint, r.points, r.count);
      }
      break;
    default: break;
  }
  // The context can outlive this call, as the one in _DrawingAreaContext does, so a changed raster
  // function is set back to 0 for whoever draws next.
  if (raster && mode != 0) _ui_gr_set_function(gc, 0);
  if (pen != nullptr) _ui_gr_destroy_pen(&pen);
  if (brush != nullptr) _ui_gr_destroy_brush(&brush);
}

// The area the request can change, in device pixels; false when it cannot
// be told (text and images measure themselves while they draw).
bool changed_area(DBHandle c, const request& r, ui_rect_t* out) {
  // Start values that the first point replaces. The figures measured below come with a count of at
  // least 1, which read has checked.
  int x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
  // Takes two opposite corners in either order, so a line drawn from right to left is measured
  // correctly.
  const auto add = [&](int ax, int ay, int bx, int by) {
    x0 = std::min({x0, ax, bx});
    y0 = std::min({y0, ay, by});
    x1 = std::max({x1, ax, bx});
    y1 = std::max({y1, ay, by});
  };
  const bool hd = get(c, UI_high_dpi_enabled_Attr) != 0;
  const auto s = [hd](int v) { return hd ? v : _ui_scale(v); };
  switch (r.fig) {
    case figure::lines:
      for (int i = 0; i < r.count; ++i) add(s(r.points[i].x), s(r.points[i].y), s(r.ends[i].x), s(r.ends[i].y));
      break;
    case figure::points:
    case figure::polyline:
    case figure::polygon:
    case figure::fill_polygon:
      for (int i = 0; i < r.count; ++i) add(r.points[i].x, r.points[i].y, r.points[i].x, r.points[i].y);
      break;
    case figure::rect:
    case figure::fill_rect:
    case figure::ellipse:
    case figure::fill_ellipse:
    case figure::gradient:
      for (int i = 0; i < r.count; ++i) {
        const ui_rect_t& e = r.rects[i];
        add(e.x, e.y, e.x + e.width, e.y + e.height);
      }
      break;
    case figure::arc:
    case figure::fill_arc:
      for (int i = 0; i < r.count; ++i) {
        const ui_arc_t& a = r.arcs[i];
        add(a.x, a.y, a.x + a.width, a.y + a.height);
      }
      break;
    // Besides captions, this takes in the shadow rectangles; the caller then draws the figure into
    // both targets.
    default: return false;
  }
  // Wide pens reach beyond the figures' points.
  const int margin = std::max(get(c, UI_line_width_Attr, 1), 1) + 1;
  x0 = std::max(x0 - margin, 0);
  y0 = std::max(y0 - margin, 0);
  // Cut to the drawing area. A figure wholly outside it ends with an extent of 0, which draw_op
  // takes as nothing to copy.
  x1 = std::min(x1 + margin, get(c, UI_drawing_area_width_Attr));
  y1 = std::min(y1 + margin, get(c, UI_drawing_area_height_Attr));
  *out = ui_rect_t{x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
  return true;
}

void clear_area(DBHandle c, ui_gc_t* gc) {
  // Clearing must replace what is there, so the raster function is set to 0 whatever _DrawingMode
  // says.
  _ui_gr_set_function(gc, 0);
  const int w = get(c, UI_drawing_area_width_Attr), h = get(c, UI_drawing_area_height_Attr);
  const int bg = get(c, UI_bg_color_Attr, -1);
  if (bg == comp::kNoColor) {
    int offset[2];
    frame_offset(c, offset);
    const int rect[4] = {0, 0, w, h};
    parent_background(c, rect, nullptr, offset, gc);
  } else {
    _ui_gr_set_foreground(gc, bg);
    _ui_gr_fill_rectangle(gc, 0, 0, 0, w, h);
  }
}

// The rectangle and the point are passed by value because draw_op calls this once for each target;
// scaling them in place would scale them again for the second.
void copy_area(DBHandle c, ui_gc_t* gc, ui_rect_t rect, ui_point_t to) {
  if (get(c, UI_high_dpi_enabled_Attr) == 0) {
    rect = {_ui_scale(rect.x), _ui_scale(rect.y), _ui_scale_delta(rect.width), _ui_scale_delta(rect.height)};
    to = {_ui_scale(to.x), _ui_scale(to.y)};
  }
  if (rect.width <= 0 || rect.height <= 0) return;
  // Through a picture of its own: source and destination may overlap.
  ui_gc_t between{};
  if (_ui_gr_create_offscreen(gc, rect.width, rect.height, &between) != 0) return;
  _ui_gr_copy_area(&between, 0, 0, rect.width, rect.height, gc, rect.x, rect.y, 0);
  _ui_gr_copy_area(gc, to.x, to.y, rect.width, rect.height, &between, 0, 0, 0);
  _ui_gr_destroy_offscreen(&between);
}

}  // namespace

int draw_op(DBHandle c, void* drawing, int operation, ui_arg_cursor* args) {
  request r;
  ui_rect_t copy_from{};
  ui_point_t copy_to{};
  if (operation == UI_copy_area_Op) {
    copy_from = to_rect(args->next_rect());
    copy_to = to_point(args->next_point());
  } else if (operation != UI_clear_area_Op) {
    // The arguments are read before the drawing is looked at, so a count of 0 or less gives -1
    // even when there is nowhere to draw.
    if (!read(operation, args, &r)) return -1;
    scale_args(c, &r);
  }
  if (drawing == nullptr) return 0;
  // The targets: the store first, then the window unless _Redraw is 0.
  ui_gc_t window{};
  // A context already in the attribute is used as it is and stays open. One made here is marked by
  // opened and closed at the end.
  ui_gc_t* window_gc = static_cast<ui_gc_t*>(get_ptr(c, UI_drawing_area_context_Attr));
  bool opened = false;
  if (window_gc == nullptr &&
      _ui_gc_for_window(static_cast<HWND>(drawing), get(c, UI_clip_children_Attr, 1) == 0 ? 1 : 0, &window) == 0) {
    window_gc = &window;
    opened = true;
    if (get(c, UI_clip_children_Attr, 1) != 0) exclude_child_views(c, window_gc);
  }
  ui_gc_t store{};
  // Falls back to the empty context as reference when no window context could be had, so the store
  // can still be drawn into.
  const bool stored = has_buffer(c) && buffer_gc(c, window_gc != nullptr ? window_gc : &window, &store) == 0;
  // The order matters, as the copy across needs the store drawn first. Without a store the window
  // is drawn even when _Redraw is 0, since the drawing would otherwise go nowhere.
  ui_gc_t* targets[2] = {stored ? &store : nullptr,
                         window_gc != nullptr && (get(c, UI_redraw_Attr, 1) != 0 || !has_buffer(c)) ? window_gc
                                                                                                      : nullptr};
  // The window shows the store: what the figures changed there is copied
  // across once instead of drawing every figure twice.
  ui_rect_t changed{};
  // Applies when both targets exist and the window context was opened here. Clearing and copying
  // run on each target separately, and changed_area is asked last because it fills the rectangle
  // that the copy uses.
  const bool copy_across = stored && targets[1] != nullptr && get_ptr(c, UI_drawing_area_context_Attr) == nullptr &&
                           operation != UI_clear_area_Op && operation != UI_copy_area_Op &&
                           changed_area(c, r, &changed);
  for (ui_gc_t* gc : targets) {
    if (gc == nullptr) continue;
    if (copy_across && gc == targets[1]) {
      if (changed.width > 0 && changed.height > 0)
        _ui_gr_copy_area(gc, changed.x, changed.y, changed.width, changed.height, &store, changed.x, changed.y, 0);
    } else if (operation == UI_clear_area_Op) {
      clear_area(c, gc);
    } else if (operation == UI_copy_area_Op) {
      copy_area(c, gc, copy_from, copy_to);
    } else {
      draw_into(c, gc, r);
    }
  }
  // The store's context was made to match the window's, so it is released before that one is
  // closed.
  if (stored) release_buffer_gc(c, &store);
  if (opened) _ui_gr_close_gc(&window);
  return 0;
}

int capture_image(DBHandle c, void* drawing, const ui_arg_rect& given, ui_drawarea_image_t* out) {
  // The pixels are taken from the store and not from the window, so a DrawingArea without one has
  // no image to give.
  if (!has_buffer(c) || out == nullptr) return -1;
  const int dw = get(c, UI_drawing_width_Attr), dh = get(c, UI_drawing_height_Attr);
  if (given.width <= 0 || given.height <= 0 || given.x >= dw || given.y >= dh) return -1;
  // The part left of or above the drawing is cut off: x -10 with a width of 50 becomes x 0 with a
  // width of 40.
  int x = std::max(given.x, 0), y = std::max(given.y, 0);
  int w = std::min(given.x + given.width, dw) - x, h = std::min(given.y + given.height, dh) - y;
  if (w <= 0 || h <= 0) return -1;
  x = scale(c, x);
  y = scale(c, y);
  // Position and extent are scaled separately and may together pass the edge by rounding, so they
  // are cut again in device pixels.
  w = std::min(scale_delta(c, w), get(c, UI_drawing_area_width_Attr) - x);
  h = std::min(scale_delta(c, h), get(c, UI_drawing_area_height_Attr) - y);
  if (w <= 0 || h <= 0) return -1;
  ui_gc_t window{};
  if (_ui_gc_for_window(static_cast<HWND>(drawing), 0, &window) != 0) return -1;
  int result = -1;
  ui_gc_t picture{};
  if (_ui_gr_create_offscreen(&window, w, h, &picture) == 0) {
    ui_gc_t store{};
    if (buffer_gc(c, &window, &store) == 0) {
      _ui_gr_copy_area(&picture, 0, 0, w, h, &store, x, y, 0);
      release_buffer_gc(c, &store);
    }
    // The bitmap is taken out first so that it survives the picture; from here it is this
    // function's to destroy.
    HBITMAP bitmap = _ui_gr_detach_bitmap(&picture);
    _ui_gr_destroy_offscreen(&picture);
    if (bitmap != nullptr) {
      // Four bytes a pixel, multiplied as size_t so that a large picture does not overflow int. On
      // success the memory passes to the caller through out, otherwise it is freed below.
      auto* pixels = static_cast<uint32_t*>(getmem(static_cast<size_t>(w) * static_cast<size_t>(h) * 4));
      if (pixels != nullptr && uint_read_pixels(bitmap, w, h, pixels) == 0) {
        // Four bytes each; the fourth's bit of value 2 is clear.
        for (int i = 0; i < w * h; ++i) pixels[i] &= ~(2u << 24);
        *out = ui_drawarea_image_t{0, w, h, 24, 0, 0, pixels};
        // The one place that reports success; a failure at any step before it leaves -1 and does
        // not touch out.
        result = 0;
      } else {
        freemem(pixels);
      }
      _ui_gr_destroy_bitmap(&bitmap);
    }
  }
  _ui_gr_close_gc(&window);
  return result;
}

}  // namespace darea
