// Regions in banded form: rectangles sorted by top, then left; the
// rectangles of one band share top and bottom, touching ones are merged,
// and neighbouring bands with equal spans are joined. Every operation
// keeps that form, so two equal areas have equal rectangle lists.
#pragma once

#include <cstdint>
#include <vector>

#include "plat/types.h"

namespace rgn {

enum class Op { And, Or, Xor, Diff };

struct Region {
  std::vector<RECT> rects;  // banded
  RECT box{0, 0, 0, 0};     // empty: all zero

  bool empty() const { return rects.empty(); }
  void clear() {
    rects.clear();
    box = RECT{0, 0, 0, 0};
  }
  void set_rect(const RECT& r);
  bool contains(LONG x, LONG y) const;
  /// Whether any part of the rectangle lies inside.
  bool touches(const RECT& r) const;
  void offset(LONG dx, LONG dy);
  /// 1 empty, 2 one rectangle, 3 more (NULLREGION, SIMPLEREGION, COMPLEXREGION).
  int kind() const { return rects.empty() ? 1 : rects.size() == 1 ? 2 : 3; }
  bool operator==(const Region& o) const;
  /// Rebuilds the bounding box from the rectangles.
  void rebox();
};

Region combine(const Region& a, const Region& b, Op op);
/// A rectangle list's memory kept for the next combine of this thread.
void recycle(std::vector<RECT>&& rects);
std::vector<RECT> take_spare();
Region from_rect(const RECT& r);
/// Any rectangles (overlapping, unsorted) as one region.
Region from_rects(const RECT* rects, size_t count);
/// Rows of spans, one per pixel row from top: each row a list of [x0, x1)
/// pairs, sorted and disjoint.
Region from_rows(LONG top, const std::vector<std::vector<std::pair<LONG, LONG>>>& rows);
/// Pixels whose centres lie inside the polygons (several figures), by the
/// even-odd rule (winding false) or the non-zero rule; a centre on a left or
/// top edge is inside, on a right or bottom edge outside.
struct PointD {
  double x;
  double y;
};
Region from_polygons(const std::vector<std::vector<PointD>>& figures, bool winding);
/// Pixels whose centres lie inside the ellipse inscribed in the corners
/// (l, t) and (r - 1, b - 1).
Region ellipse(LONG l, LONG t, LONG r, LONG b);

}  // namespace rgn
