// The desktop's drawing on the screen: every shape inverts the pixels it
// touches, so drawing it again takes it away. The filled rectangles stay
// in a cache (_RectangleCache), so that clear_area can take them all away
// and the frame-shaped feedback (rubber bands, drop indicators) is drawn
// again only when it changes.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "desktop_internal.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/op_ids.h"

namespace desk {
namespace {

using rect_list = std::vector<ui_rect_t>;

// Null means the same to the callers whether the attribute is absent or holds a null pointer:
// nothing is cached. The list belongs to the functions here, which allocate it with new and delete
// it themselves.
rect_list* cache_of(DBHandle c) {
  if (db_value_by_name(c, UI_desktop_rectangle_cache_Attr) == DB_HANDLE_ERROR) return nullptr;
  return static_cast<rect_list*>(_ui_attr_retrieve_ptr(c, UI_desktop_rectangle_cache_Attr));
}
// Only stores the pointer. The list that was there before is not freed, so a caller that replaces
// or drops it deletes it first.
void set_cache(DBHandle c, rect_list* list) {
  _ui_attr_modify_value(c, UI_desktop_rectangle_cache_Attr, static_cast<void*>(list));
}

// Equality is by the four numbers, not by the pixels covered: {0, 0, 10, 2} does not cancel
// against {0, 0, 5, 2} and {5, 0, 5, 2}, though they cover the same area.
bool same(const ui_rect_t& a, const ui_rect_t& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// A rectangle drawn twice leaves the cache as it leaves the screen: pairs
// of equal rectangles cancel, the rest keep their order (the cached ones
// first).
void toggle(DBHandle c, const ui_rect_t* list, int count) {
  if (count <= 0 || list == nullptr) return;
  rect_list* cached = cache_of(c);
  const rect_list before = cached != nullptr ? *cached : rect_list{};
  // One flag for each rectangle, so that it pairs at most once. With A, A, B cached and A, C
  // drawn, the first A pairs off and the cache becomes A, B, C.
  std::vector<bool> paired_old(before.size()), paired_new(static_cast<size_t>(count));
  for (size_t i = 0; i < before.size(); ++i)
    for (size_t j = 0; j < paired_new.size(); ++j)
      if (!paired_new[j] && same(before[i], list[j])) {
        paired_old[i] = paired_new[j] = true;
        // Without the break, one cached rectangle would use up several equal new ones, and the
        // cache would no longer match the number of times the pixels were inverted.
        break;
      }
  rect_list next;
  for (size_t i = 0; i < before.size(); ++i)
    if (!paired_old[i]) next.push_back(before[i]);
  for (size_t j = 0; j < paired_new.size(); ++j)
    if (!paired_new[j]) next.push_back(list[j]);
  // Reached only with an old list: without one, no new rectangle finds a partner and next cannot
  // be empty. The attribute is set to null after the delete so that cache_of never returns the
  // freed list.
  if (next.empty()) {
    delete cached;
    set_cache(c, nullptr);
  } else if (cached != nullptr) {
    *cached = std::move(next);
  } else {
    set_cache(c, new rect_list(std::move(next)));
  }
}

// The bounding box {x0, y0, x1, y1} of rectangles, in 64 bits so that no
// far corner wraps.
void box_of(const ui_rect_t* list, int count, int* box) {
  // The limits start reversed, so the first rectangle replaces all four, and an empty list leaves
  // x1 below x0 and falls into the zero box below.
  int64_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
  for (int i = 0; list != nullptr && i < count; ++i) {
    x0 = std::min<int64_t>(x0, list[i].x);
    y0 = std::min<int64_t>(y0, list[i].y);
    x1 = std::max<int64_t>(x1, int64_t{list[i].x} + list[i].width);
    y1 = std::max<int64_t>(y1, int64_t{list[i].y} + list[i].height);
  }
  // A box without area becomes four zeros, which open_screen takes as the whole screen. A single
  // rectangle at x 5 with width 0 gives x0 = x1 = 5 and ends here.
  if (x1 <= x0 || y1 <= y0) {
    box[0] = box[1] = box[2] = box[3] = 0;
    return;
  }
  box[0] = static_cast<int>(x0);
  box[1] = static_cast<int>(y0);
  // Only the far corner can leave the int range: x 2147483000 with width 1000 makes 2147484000,
  // which is cut to 2147483647. The near corner is copied from an int and needs no limit.
  box[2] = static_cast<int>(std::min<int64_t>(x1, INT32_MAX));
  box[3] = static_cast<int>(std::min<int64_t>(y1, INT32_MAX));
}

// The points are drawn with none: their call takes the graphic context alone and no paint.
enum class tool { none, pen, brush };

// One drawing: the context opened over the box, a pen or brush made of the
// desktop's attributes; all let go at the end. Without a context (another
// display type, nothing to draw on) nothing is drawn.
class drawing {
 public:
  // Callers must ask open() before they draw. When the context cannot be opened the constructor
  // returns early, with no pen or brush made and nothing for the destructor to let go.
  drawing(DBHandle c, const int* box, tool t) {
    const ops* o = platform();
    open_ = o != nullptr && o->open_screen(c, box, &s_) == 0;
    if (!open_) return;
    if (t == tool::pen)
      pen_ = _ui_gr_create_pen(&s_.gc, -1, get(c, UI_line_style_Attr), get(c, UI_line_width_Attr, 1));
    if (t == tool::brush) brush_ = _ui_gr_create_brush(&s_.gc, -1, get(c, UI_fill_mode_Attr));
  }
  // The pen and brush were made on the graphic context, so they are destroyed before close_screen
  // lets that context go.
  ~drawing() {
    if (pen_ != nullptr) _ui_gr_destroy_pen(&pen_);
    if (brush_ != nullptr) _ui_gr_destroy_brush(&brush_);
    if (open_) close_screen(&s_);
  }
  // A copy would destroy the same pen, brush and context a second time.
  drawing(const drawing&) = delete;
  drawing& operator=(const drawing&) = delete;
  bool open() const { return open_; }
  ui_gc_t* gc() { return &s_.gc; }
  // At most one of the two handles is set, since the constructor is given a single tool. With
  // tool::none the result is a null paint, so those callers do not use it.
  ui_paint_t paint() const {
    return pen_ != nullptr ? reinterpret_cast<ui_paint_t>(pen_) : reinterpret_cast<ui_paint_t>(brush_);
  }

 private:
  screen_gc s_{};
  bool open_ = false;
  HPEN pen_ = nullptr;
  HBRUSH brush_ = nullptr;
};

// The empty box, which opens the whole screen. It serves the shapes whose extent is not worked out
// here: points, lines, polylines, polygons and arcs.
const int kNoBox[4] = {0, 0, 0, 0};

// Draws and leaves the cache alone. Whoever changes what is on the screen for good calls toggle
// with the same list, or cache and screen drift apart.
void fill(DBHandle c, const ui_rect_t* list, int count) {
  if (list == nullptr || count <= 0) return;
  int box[4];
  box_of(list, count, box);
  drawing d(c, box, tool::brush);
  if (d.open()) _ui_gr_fill_rectangles(d.gc(), d.paint(), list, count);
}

void clear_area(DBHandle c) {
  rect_list* cached = cache_of(c);
  if (cached == nullptr || cached->empty()) return;
  // A copy is needed because toggle deletes the cached list while it is handed these same
  // rectangles. Each one pairs with its equal in the cache, so the cache ends empty and freed.
  const rect_list all = *cached;
  fill(c, all.data(), static_cast<int>(all.size()));
  toggle(c, all.data(), static_cast<int>(all.size()));
}

// The shape last built by a band or an indicator; one at a time.
ui_rect_t g_frame[5] = {};

// A frame-shaped feedback of count rectangles (none when built is false):
// nothing when the cache holds it already, else the old one goes and the
// new one is drawn.
void show_frame(DBHandle c, bool built, int count) {
  rect_list* cached = cache_of(c);
  // The size is compared first because std::equal reads as many entries of g_frame as the cache
  // holds, and a long cache would run past its five. The order counts too: the same rectangles in
  // another order are drawn again.
  if (built && cached != nullptr && static_cast<int>(cached->size()) == count &&
      std::equal(cached->begin(), cached->end(), g_frame, same))
    return;
  // This empties the whole cache, so rectangles left there by the fill operations go from the
  // screen together with the old frame. The cached pointer must not be used after it.
  if (cached != nullptr && !cached->empty()) clear_area(c);
  if (built) {
    // The cache is empty by now, so toggle simply stores the new frame, and the next call can
    // compare against it.
    toggle(c, g_frame, count);
    fill(c, g_frame, count);
  }
}

// The side bars leave out the corners, because a pixel covered twice would be inverted back. For
// {10, 20, 100, 50} and t 2 the bars are {10, 20, 100, 2}, {10, 68, 100, 2}, {10, 22, 2, 46} and
// {108, 22, 2, 46}. An empty rectangle builds nothing and only takes the old band away.
void rubber_band(DBHandle c, ui_arg_rect r, int t) {
  const bool built = r.width > 0 && r.height > 0;
  if (built) {
    g_frame[0] = {r.x, r.y, r.width, t};
    g_frame[1] = {r.x, r.y + r.height - t, r.width, t};
    g_frame[2] = {r.x, r.y + t, t, r.height - 2 * t};
    g_frame[3] = {r.x + r.width - t, r.y + t, t, r.height - 2 * t};
  }
  show_frame(c, built, 4);
}

void drop_indicator(DBHandle c, ui_arg_rect r, int orientation) {
  bool built = true;
  // A horizontal bar two pixels thick with flared ends; the height of r is not used. For x 10, y
  // 20, width 100 the parts are {10, 18, 1, 6}, {11, 19, 1, 4}, {12, 20, 96, 2}, {108, 19, 1, 4}
  // and {109, 18, 1, 6}, side by side without overlap.
  if (orientation == 0) {
    built = r.width > 0;
    if (built) {
      g_frame[0] = {r.x, r.y - 2, 1, 6};
      g_frame[1] = {r.x + 1, r.y - 1, 1, 4};
      g_frame[2] = {r.x + 2, r.y, r.width - 4, 2};
      g_frame[3] = {r.x + r.width - 2, r.y - 1, 1, 4};
      g_frame[4] = {r.x + r.width - 1, r.y - 2, 1, 6};
    }
  } else if (orientation == 1) {
    // The same shape turned upright, with the width of r unused: for x 10, y 20, height 50 the
    // long part is {10, 22, 2, 46}, between caps at y 20, 21, 68 and 69.
    built = r.height > 0;
    if (built) {
      g_frame[0] = {r.x - 2, r.y, 6, 1};
      g_frame[1] = {r.x - 1, r.y + 1, 4, 1};
      g_frame[2] = {r.x, r.y + 2, 2, r.height - 4};
      g_frame[3] = {r.x - 1, r.y + r.height - 2, 4, 1};
      g_frame[4] = {r.x - 2, r.y + r.height - 1, 6, 1};
    }
  }
  show_frame(c, built, 5);
}

ui_rect_t as_rect(ui_arg_rect r) { return {r.x, r.y, r.width, r.height}; }

}  // namespace

void erase_cache(DBHandle c) {
  rect_list* cached = cache_of(c);
  if (cached == nullptr) return;
  // An unrealized Desktop has its list freed without any drawing.
  if (realized(c)) fill(c, cached->data(), static_cast<int>(cached->size()));
  delete cached;
  set_cache(c, nullptr);
}

// The drawing operations draw only on a realized Desktop; each answers 0.
int draw_clear_area(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  if (realized(c)) clear_area(c);
  return 0;
}

// Points, like lines, arcs, ellipses and outlines, never enter the cache: clear_area does not
// remove them, only drawing the same shape again does.
int draw_point(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  if (!realized(c)) return 0;
  const ui_arg_point p = args->next_point();
  const ui_point_t one{p.x, p.y};
  drawing d(c, kNoBox, tool::none);
  if (d.open()) _ui_gr_draw_points(d.gc(), -1, &one, 1);
  return 0;
}

int draw_points(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  if (!realized(c)) return 0;
  const auto* points = static_cast<const ui_point_t*>(args->next_ptr());
  const int count = args->next_int();
  if (points == nullptr || count <= 0) return 0;
  drawing d(c, kNoBox, tool::none);
  if (d.open()) _ui_gr_draw_points(d.gc(), -1, points, count);
  return 0;
}

int draw_line(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  if (!realized(c)) return 0;
  // Declared one after the other, the two reads happen in this order. As arguments of a single
  // call their order would be left to the compiler.
  const ui_arg_point from = args->next_point(), to = args->next_point();
  drawing d(c, kNoBox, tool::pen);
  if (d.open()) _ui_gr_draw_line(d.gc(), d.paint(), from.x, from.y, to.x, to.y);
  return 0;
}

int draw_lines(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  if (!realized(c)) return 0;
  const auto* from = static_cast<const ui_point_t*>(args->next_ptr());
  const auto* to = static_cast<const ui_point_t*>(args->next_ptr());
  const int count = args->next_int();
  if (from == nullptr || to == nullptr || count <= 0) return 0;
  drawing d(c, kNoBox, tool::pen);
  for (int i = 0; d.open() && i < count; ++i)
    _ui_gr_draw_line(d.gc(), d.paint(), from[i].x, from[i].y, to[i].x, to[i].y);
  return 0;
}

int draw_polyline(DBHandle c, int operation, ui_arg_cursor* args) {
  if (!realized(c)) return 0;
  const auto* points = static_cast<const ui_point_t*>(args->next_ptr());
  const int count = args->next_int();
  if (points == nullptr || count <= 0) return 0;
  const bool filled = operation == UI_fill_polygon_Op;
  drawing d(c, kNoBox, filled ? tool::brush : tool::pen);
  if (!d.open()) return 0;
  // The two unfilled operations part here: UI_draw_polyline_Op goes to _ui_gr_draw_lines, the
  // other one to _ui_gr_draw_polyline.
  if (operation == UI_draw_polyline_Op) {
    _ui_gr_draw_lines(d.gc(), d.paint(), points, count);
  } else if (!filled) {
    _ui_gr_draw_polyline(d.gc(), d.paint(), points, count);
  } else {
    // The context is opened anew for each drawing, so the rule is set each time, before the fill
    // that uses it.
    _ui_gr_set_fill_rule(d.gc(), get(c, UI_polygon_fill_mode_Attr));
    _ui_gr_fill_polygon(d.gc(), d.paint(), points, count);
  }
  return 0;
}

int draw_box(DBHandle c, int operation, ui_arg_cursor* args) {
  if (!realized(c)) return 0;
  const ui_rect_t one = as_rect(args->next_rect());
  // Filled rectangles alone go through the cache. The first call stores and inverts the rectangle;
  // an equal second call cancels the entry and inverts the pixels back.
  if (operation == UI_fill_rect_Op) {
    toggle(c, &one, 1);
    fill(c, &one, 1);
    return 0;
  }
  int box[4];
  box_of(&one, 1, box);
  const bool filled = operation == UI_fill_ellipse_Op;
  drawing d(c, box, filled ? tool::brush : tool::pen);
  if (!d.open()) return 0;
  if (operation == UI_draw_rect_Op) _ui_gr_draw_rectangles(d.gc(), d.paint(), &one, 1);
  if (operation == UI_draw_ellipse_Op) _ui_gr_draw_ellipses(d.gc(), d.paint(), &one, 1);
  if (filled) _ui_gr_fill_ellipses(d.gc(), d.paint(), &one, 1);
  return 0;
}

int draw_boxes(DBHandle c, int operation, ui_arg_cursor* args) {
  if (!realized(c)) return 0;
  const auto* list = static_cast<const ui_rect_t*>(args->next_ptr());
  const int count = args->next_int();
  if (operation == UI_fill_rects_Op && list == nullptr) {
    // The cached rectangles drawn again, the cache kept.
    if (count >= 0) return 0;
    rect_list* cached = cache_of(c);
    if (cached != nullptr) {
      const rect_list all = *cached;
      // Without toggle, each such call flips the rectangles on the screen while the cache still
      // lists them, so a second call restores what the first one changed.
      fill(c, all.data(), static_cast<int>(all.size()));
    }
    return 0;
  }
  if (list == nullptr || count <= 0) return 0;
  if (operation == UI_fill_rects_Op) {
    toggle(c, list, count);
    fill(c, list, count);
    return 0;
  }
  int box[4];
  box_of(list, count, box);
  const bool filled = operation == UI_fill_ellipses_Op;
  drawing d(c, box, filled ? tool::brush : tool::pen);
  if (!d.open()) return 0;
  if (operation == UI_draw_rects_Op) _ui_gr_draw_rectangles(d.gc(), d.paint(), list, count);
  if (operation == UI_draw_ellipses_Op) _ui_gr_draw_ellipses(d.gc(), d.paint(), list, count);
  if (filled) _ui_gr_fill_ellipses(d.gc(), d.paint(), list, count);
  return 0;
}

int draw_arcs(DBHandle c, int operation, ui_arg_cursor* args) {
  if (!realized(c)) return 0;
  ui_arc_t one{};
  const ui_arc_t* arcs = &one;
  int count = 1;
  // The single operations carry the arc itself in the arguments, copied into the local one; the
  // others carry a pointer and a count. From here on both are an array with a length.
  if (operation == UI_draw_arc_Op || operation == UI_fill_arc_Op) {
    const ui_arg_arc a = args->next_arc();
    one = {a.x, a.y, a.width, a.height, a.x1, a.y1, a.x2, a.y2};
  } else {
    arcs = static_cast<const ui_arc_t*>(args->next_ptr());
    count = args->next_int();
  }
  if (arcs == nullptr || count <= 0) return 0;
  const bool filled = operation == UI_fill_arc_Op || operation == UI_fill_arcs_Op;
  drawing d(c, kNoBox, filled ? tool::brush : tool::pen);
  if (!d.open()) return 0;
  _ui_gr_set_arc_direction(d.gc(), get(c, UI_arc_direction_Attr));
  if (filled) {
    _ui_gr_set_arc_mode(d.gc(), get(c, UI_arc_fill_mode_Attr));
    _ui_gr_fill_arcs(d.gc(), d.paint(), arcs, count);
  } else {
    _ui_gr_draw_arcs(d.gc(), d.paint(), arcs, count);
  }
  return 0;
}

int draw_rubber_band(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  if (!realized(c)) return 0;
  // The rectangle is read into a local first because the arguments come in order, rectangle and
  // then thickness, and each read moves the cursor on.
  const ui_arg_rect r = args->next_rect();
  rubber_band(c, r, args->next_int());
  return 0;
}

int draw_drag_drop_indicator(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  if (!realized(c)) return 0;
  const ui_arg_rect r = args->next_rect();
  drop_indicator(c, r, args->next_int());
  return 0;
}

}  // namespace desk
