// The region engine: one band sweep serves every set operation.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdi_internal.h"
#include "plat/error.h"
#include "region_internal.h"

namespace rgn {

namespace {

using Spans = std::vector<std::pair<LONG, LONG>>;

// Appends a band, joining it to the band above when that ends where it
// starts and has the same spans.
void push_band(Region& out, LONG top, LONG bottom, const Spans& spans, size_t& last_band) {
  // An empty span list adds nothing and leaves last_band alone; the gap in y then keeps the next
  // band from joining the one above.
  if (spans.empty() || top >= bottom) return;
  const size_t n = out.rects.size();
  // last_band is the index of the first rectangle of the newest band, or SIZE_MAX before there is
  // one, which fails this first test. Spans are compared only when the bands touch in y and hold
  // equally many rectangles.
  if (last_band < n && out.rects[last_band].bottom == top && n - last_band == spans.size()) {
    bool same = true;
    for (size_t i = 0; i < spans.size() && same; ++i)
      same = out.rects[last_band + i].left == spans[i].first && out.rects[last_band + i].right == spans[i].second;
    if (same) {
      // Joining only moves the bottom: a band [0, 10) over rows 0 to 5 followed by the same span
      // over rows 5 to 8 becomes one rectangle over rows 0 to 8. The box needs no widening, as the
      // spans are unchanged.
      for (size_t i = last_band; i < n; ++i) out.rects[i].bottom = bottom;
      return;
    }
  }
  last_band = n;
  for (const auto& s : spans) out.rects.push_back(RECT{s.first, top, s.second, bottom});
  // The spans are sorted, so the first holds the least left and the last the greatest right. Top
  // and bottom of the box are left to the caller, through finish_box or rebox.
  out.box.left = std::min(out.box.left, spans.front().first);
  out.box.right = std::max(out.box.right, spans.back().second);
}

// push_band for the spans of a band of another region.
void push_rects(Region& out, LONG top, LONG bottom, const RECT* r, size_t n, size_t& last_band) {
  // combine may pass a band whose rows are already used up, cut so that top reaches or passes
  // bottom; it is dropped here.
  if (n == 0 || top >= bottom) return;
  const size_t have = out.rects.size();
  if (last_band < have && out.rects[last_band].bottom == top && have - last_band == n) {
    bool same = true;
    for (size_t i = 0; i < n && same; ++i)
      same = out.rects[last_band + i].left == r[i].left && out.rects[last_band + i].right == r[i].right;
    if (same) {
      for (size_t i = last_band; i < have; ++i) out.rects[i].bottom = bottom;
      return;
    }
  }
  last_band = have;
  for (size_t i = 0; i < n; ++i) out.rects.push_back(RECT{r[i].left, top, r[i].right, bottom});
  out.box.left = std::min(out.box.left, r[0].left);
  out.box.right = std::max(out.box.right, r[n - 1].right);
}

// Decides whether a point inside a, b, both or neither belongs to the result. Diff is the one
// operation where the order of the operands matters.
bool keep(Op op, bool a, bool b) {
  switch (op) {
    case Op::And: return a && b;
    case Op::Or: return a || b;
    case Op::Xor: return a != b;
    case Op::Diff: return a && !b;
  }
  return false;
}

// The union of two sorted, disjoint span lists: spans taken in order of
// their left edges, each joined to the last one kept when they meet.
void union_spans(const RECT* a, size_t na, const RECT* b, size_t nb, Spans& out) {
  out.clear();
  size_t i = 0, j = 0;
  while (i < na || j < nb) {
    // The bounds tests come first so that an exhausted list is not read; on equal left edges a
    // goes first, which does not change the result.
    const RECT& q = j == nb || (i < na && a[i].left <= b[j].left) ? a[i++] : b[j++];
    // The >= also joins spans that merely touch: [0, 5) and [5, 9) give [0, 9). The max is needed
    // because the new span may end inside the last one, as [2, 4) does in [0, 10).
    if (!out.empty() && out.back().second >= q.left) {
      out.back().second = std::max(out.back().second, q.right);
    } else {
      out.emplace_back(q.left, q.right);
    }
  }
}

// Combines two sorted, disjoint span lists.
void combine_spans(const RECT* a, size_t na, const RECT* b, size_t nb, Op op, Spans& out) {
  if (op == Op::Or) return union_spans(a, na, b, nb, out);
  out.clear();
  size_t i = 0, j = 0;
  bool in_a = false, in_b = false;
  LONG start = 0;
  bool on = false;
  // i and j count edges, not spans: an even index is the left edge of span i / 2, an odd one its
  // right edge. An exhausted list reports INT32_MAX, so a smaller edge of the other list is taken
  // first.
  while (i < na * 2 || j < nb * 2) {
    const LONG xa = i < na * 2 ? ((i & 1) ? a[i / 2].right : a[i / 2].left) : INT32_MAX;
    const LONG xb = j < nb * 2 ? ((j & 1) ? b[j / 2].right : b[j / 2].left) : INT32_MAX;
    const LONG x = std::min(xa, xb);
    // Both lists advance when their edges share x, before the operation is asked again. For Xor of
    // [0, 5) and [5, 9), a ends and b begins in one step at 5, so the result stays on and comes
    // out as [0, 9).
    if (xa == x) {
      in_a = !(i & 1);
      ++i;
    }
    if (xb == x) {
      in_b = !(j & 1);
      ++j;
    }
    const bool now = keep(op, in_a, in_b);
    if (now == on) continue;
    if (now) {
      // Touching spans within one input list close and reopen the result at the same x in two
      // steps. Taking the last span back and keeping its start makes them one span.
      if (!out.empty() && out.back().second == x) {
        start = out.back().first;
        out.pop_back();
      } else {
        start = x;
      }
    } else if (x > start) {
      out.emplace_back(start, x);
    }
    on = now;
  }
}

// Appends whole bands of another banded region (n rectangles, starting at a
// band) as they are: the caller has dealt with the band above them, and
// bands of one banded region never join each other. With widen, the box's
// left and right take them in (a union leaves that to its caller).
void append_bands(Region& out, const RECT* r, size_t n, size_t& last_band, bool widen) {
  if (n == 0) return;
  const size_t have = out.rects.size();
  out.rects.insert(out.rects.end(), r, r + n);
  if (widen) {
    LONG left = out.box.left, right = out.box.right;
    for (size_t i = 0; i < n; ++i) {
      left = std::min(left, r[i].left);
      right = std::max(right, r[i].right);
    }
    out.box.left = left;
    out.box.right = right;
  }
  // Steps back to the first rectangle of the last band appended, so that the next push_band or
  // push_rects can compare itself with that whole band.
  const LONG top = r[n - 1].top;
  size_t k = n - 1;
  while (k > 0 && r[k - 1].top == top) --k;
  last_band = have + k;
}

}  // namespace

void Region::rebox() {
  if (rects.empty()) {
    box = RECT{0, 0, 0, 0};
    return;
  }
  // Top and bottom can be read off the first and last rectangles because bands are in order of y.
  // Left and right need the scan, since any band may be the widest.
  box = RECT{rects.front().left, rects.front().top, rects.front().right, rects.back().bottom};
  for (const RECT& r : rects) {
    box.left = std::min(box.left, r.left);
    box.right = std::max(box.right, r.right);
  }
}

void Region::set_rect(const RECT& r) {
  rects.clear();
  // A rectangle without width or height, or with swapped edges, is not stored; the region becomes
  // empty and its box all zero. Callers that accept corners in any order must sort them first.
  if (r.left < r.right && r.top < r.bottom) rects.push_back(r);
  rebox();
}

bool Region::contains(LONG x, LONG y) const {
  // Right and bottom are exclusive. The all-zero box of an empty region rejects every point here.
  if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) return false;
  // Bottoms never decrease along the list, so a binary search finds the first rectangle ending
  // below y. The loop then stays within that band: with bands over rows 0 to 5 and 8 to 10, y = 6
  // lands on the second, whose top 8 ends the loop at once.
  auto it = std::upper_bound(rects.begin(), rects.end(), y, [](LONG v, const RECT& r) { return v < r.bottom; });
  for (; it != rects.end() && it->top <= y; ++it)
    if (x >= it->left && x < it->right) return true;
  return false;
}

// Rectangles that share only an edge do not touch, as all edges are half-open. An empty or
// inverted query gives false.
bool Region::touches(const RECT& q) const {
  if (q.left >= q.right || q.top >= q.bottom) return false;
  for (const RECT& r : rects) {
    // The list is sorted by top, so no later rectangle can reach q either.
    if (r.top >= q.bottom) break;
    if (r.bottom > q.top && r.left < q.right && r.right > q.left) return true;
  }
  return false;
}

// Shifting every rectangle by the same amount keeps the order and the joins of the bands, so only
// the box has to be rebuilt.
void Region::offset(LONG dx, LONG dy) {
  for (RECT& r : rects) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
  rebox();
}

// Comparing the lists is enough because the banded form is unique for an area. The boxes are left
// out, since they follow from the rectangles.
bool Region::operator==(const Region& o) const {
  if (rects.size() != o.rects.size()) return false;
  for (size_t i = 0; i < rects.size(); ++i) {
    const RECT& p = rects[i];
    const RECT& q = o.rects[i];
    if (p.left != q.left || p.top != q.top || p.right != q.right || p.bottom != q.bottom) return false;
  }
  return true;
}

namespace {

// The end of the band that starts at index i.
size_t band_end(const std::vector<RECT>& r, size_t i) {
  // Needs i to be a valid index; the callers test this before they ask for the next band.
  const LONG top = r[i].top;
  while (i < r.size() && r[i].top == top) ++i;
  return i;
}

}  // namespace

namespace {
// One buffer for each thread, so take_spare and recycle need no lock. It may still hold old
// rectangles, which take_spare clears.
thread_local std::vector<RECT> t_spare;
}  // namespace

// The box of a region whose left and right the bands kept up to date.
void finish_box(Region& r) {
  // An empty result still has the INT32_MAX and INT32_MIN starting values in its box, so they are
  // replaced by zeros here.
  if (r.rects.empty()) {
    r.box = RECT{0, 0, 0, 0};
    return;
  }
  r.box.top = r.rects.front().top;
  r.box.bottom = r.rects.back().bottom;
}

// The swap leaves the spare without memory until the next recycle, so two results never share a
// buffer. Clearing drops the rectangles but keeps the capacity, which is the point of the reuse.
std::vector<RECT> take_spare() {
  std::vector<RECT> v;
  v.swap(t_spare);
  v.clear();
  return v;
}

// Only a larger buffer replaces the spare. Otherwise the argument is not moved from, and its
// memory stays with the caller.
void recycle(std::vector<RECT>&& rects) {
  if (rects.capacity() > t_spare.capacity()) t_spare = std::move(rects);
}

// Walks the bands of both regions together: parts of a band that only one
// region covers are kept or dropped by the operation, overlapping parts are
// combined span by span.
Region combine(const Region& a, const Region& b, Op op) {
  Region out;
  // Quick answers that keep the common cases cheap.
  if (op == Op::And && (a.empty() || b.empty())) return out;
  // With b empty, Or, Xor and Diff all leave a as it is. With a empty, Or and Xor give b, while
  // Diff has nothing to take from.
  if (b.empty() && op != Op::And) return a;
  if (a.empty()) {
    if (op == Op::Or || op == Op::Xor) return b;
    return out;
  }
  if (op == Op::And && a.rects.size() == 1 && b.rects.size() == 1) {
    const RECT& p = a.rects[0];
    const RECT& q = b.rects[0];
    // If the two rectangles do not overlap, the maxima pass the minima and set_rect turns the
    // result into an empty region.
    out.set_rect(RECT{std::max(p.left, q.left), std::max(p.top, q.top), std::min(p.right, q.right),
                      std::min(p.bottom, q.bottom)});
    return out;
  }
  // A rectangle that holds the other region's box leaves it whole.
  const auto holds = [](const Region& r, const RECT& box) {
    // Both regions have at least one rectangle by now, since the returns above dealt with the
    // empty ones, so rects[0] may be read before the size is tested.
    const RECT& p = r.rects[0];
    return r.rects.size() == 1 && p.left <= box.left && p.top <= box.top && p.right >= box.right &&
           p.bottom >= box.bottom;
  };
  if (op == Op::And && holds(a, b.box)) return b;
  if (op == Op::And && holds(b, a.box)) return a;
  if (op == Op::Or && b.rects.size() == 1 && a.rects.size() == 1) {
    const RECT& p = a.rects[0];
    const RECT& q = b.rects[0];
    if (q.left >= p.left && q.right <= p.right && q.top >= p.top && q.bottom <= p.bottom) return a;
    if (p.left >= q.left && p.right <= q.right && p.top >= q.top && p.bottom <= q.bottom) return b;
  }
  // keep_a and keep_b say whether area covered by that region alone survives: And drops both, Diff
  // keeps only a's, Or and Xor keep both.
  const bool keep_a = op != Op::And;
  const bool keep_b = op == Op::Or || op == Op::Xor;
  const std::vector<RECT>& ra = a.rects;
  const std::vector<RECT>& rb = b.rects;
  out.rects = take_spare();
  out.rects.reserve(ra.size() + rb.size() + 8);
  out.box = RECT{INT32_MAX, 0, INT32_MIN, 0};  // left and right follow the bands
  Spans spans;
  size_t last_band = SIZE_MAX;
  size_t i = 0, j = 0;
  // Rows above ybot are finished. Every later piece starts at ybot or below, which keeps the
  // output in order and free of overlaps.
  LONG ybot = std::min(ra[0].top, rb[0].top);
  // The box of a union is the boxes' union; other results widen theirs as
  // bands are added.
  const bool widen = op != Op::Or;
  // The bands of one region that end above the other's first band are
  // kept or dropped whole; the bands are sorted by bottom too.
  auto above = [](const std::vector<RECT>& r, LONG limit) {
    return static_cast<size_t>(
        std::partition_point(r.begin(), r.end(), [limit](const RECT& q) { return q.bottom <= limit; }) - r.begin());
  };
  // At most one region can have bands wholly above the other's first, hence the else. The count
  // always covers whole bands, because the rectangles of a band share their bottom.
  if (const size_t n = above(ra, rb[0].top); n > 0) {
    if (keep_a) append_bands(out, ra.data(), n, last_band, widen);
    ybot = ra[n - 1].bottom;
    i = n;
  } else if (const size_t m = above(rb, ra[0].top); m > 0) {
    if (keep_b) append_bands(out, rb.data(), m, last_band, widen);
    ybot = rb[m - 1].bottom;
    j = m;
  }
  // ie and je are the ends of the current bands. The tests guard band_end, which reads the
  // rectangle at its start index.
  size_t ie = i < ra.size() ? band_end(ra, i) : i, je = j < rb.size() ? band_end(rb, j) : j;
  // Each pass emits the part that one band has alone, then the rows both share, then steps past
  // whichever band ended. For a over rows 0 to 10 and b over 5 to 20, it emits a alone for 0 to 5
  // and the combination for 5 to 10; rest then handles b from 10 to 20.
  while (i < ra.size() && j < rb.size()) {
    const LONG at = ra[i].top, bt = rb[j].top;
    LONG ytop;
    if (at < bt) {
      // A long band can meet several of the other's, so its used rows are cut off by ybot. If a
      // spans rows 0 to 30 and b has bands at 5 to 10 and 20 to 25, the second pass pushes a alone
      // for rows 10 to 20.
      const LONG top = std::max(at, ybot), bot = std::min(ra[i].bottom, bt);
      if (keep_a) push_rects(out, top, bot, &ra[i], ie - i, last_band);
      ytop = bt;
    } else if (bt < at) {
      const LONG top = std::max(bt, ybot), bot = std::min(rb[j].bottom, at);
      if (keep_b) push_rects(out, top, bot, &rb[j], je - j, last_band);
      ytop = at;
    } else {
      ytop = at;
    }
    ybot = std::min(ra[i].bottom, rb[j].bottom);
    // False when the upper band ends before the lower one starts; there are then no shared rows to
    // combine.
    if (ybot > ytop) {
      combine_spans(&ra[i], ie - i, &rb[j], je - j, op, spans);
      push_band(out, ytop, ybot, spans, last_band);
    }
    // Both regions advance when their bands end on the same row. Otherwise the longer band stays
    // current and its remaining rows are handled in the next pass.
    if (ra[i].bottom == ybot) {
      i = ie;
      if (i < ra.size()) ie = band_end(ra, i);
    }
    if (rb[j].bottom == ybot) {
      j = je;
      if (j < rb.size()) je = band_end(rb, j);
    }
  }
  // What is left of one region lies below the other: its first band may
  // have been cut at ybot and may join the band above; the rest pass whole.
  auto rest = [&](const std::vector<RECT>& r, size_t k) {
    if (k >= r.size()) return;
    const size_t ke = band_end(r, k);
    // This goes through push_rects rather than append_bands because the cut band can have the same
    // spans as the last one written and must then join it.
    push_rects(out, std::max(r[k].top, ybot), r[k].bottom, &r[k], ke - k, last_band);
    append_bands(out, r.data() + ke, r.size() - ke, last_band, widen);
  };
  if (keep_a) rest(ra, i);
  if (keep_b) rest(rb, j);
  if (!widen) {
    out.box.left = std::min(a.box.left, b.box.left);
    out.box.right = std::max(a.box.right, b.box.right);
  }
  finish_box(out);
  return out;
}

Region from_rect(const RECT& r) {
  Region out;
  out.set_rect(r);
  return out;
}

Region from_rects(const RECT* rects, size_t count) {
  // Pairwise unions keep the work near n log n.
  std::vector<Region> parts;
  parts.reserve(count);
  // Empty and inverted rectangles are skipped, so each part holds exactly one rectangle.
  for (size_t i = 0; i < count; ++i)
    if (rects[i].left < rects[i].right && rects[i].top < rects[i].bottom) parts.push_back(from_rect(rects[i]));
  if (parts.empty()) return Region{};
  while (parts.size() > 1) {
    std::vector<Region> next;
    next.reserve(parts.size() / 2 + 1);
    // Each round about halves the number of parts: five become three, then two, then one. An odd
    // part at the end is carried over unchanged.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) next.push_back(combine(parts[i], parts[i + 1], Op::Or));
    if (parts.size() & 1) next.push_back(std::move(parts.back()));
    parts.swap(next);
  }
  return std::move(parts[0]);
}

Region from_rows(LONG top, const std::vector<Spans>& rows) {
  Region out;
  out.box = RECT{INT32_MAX, 0, INT32_MIN, 0};
  size_t last_band = SIZE_MAX;
  for (size_t i = 0; i < rows.size(); ++i)
    push_band(out, top + static_cast<LONG>(i), top + static_cast<LONG>(i) + 1, rows[i], last_band);
  // push_band tracked only left and right. rebox also fills in top and bottom, and zeros the box
  // if no row had a span.
  out.rebox();
  return out;
}

namespace {

// The first pixel whose centre is at or right of x.
LONG first_centre_at(double x) { return static_cast<LONG>(std::ceil(x - 0.5)); }

// A polygon side turned so that y0 < y1. dir keeps the direction it was drawn in, 1 for increasing
// y and -1 for decreasing, which the winding rule adds up.
struct Edge {
  double x0, y0, x1, y1;
  int dir;
};

// Sorts crossings and turns them into spans by the fill rule.
void spans_of_row(std::vector<std::pair<double, int>>& cross, bool winding, Spans& out) {
  out.clear();
  std::sort(cross.begin(), cross.end());
  int count = 0;
  bool in = false;
  double start = 0;
  for (const auto& c : cross) {
    // Take crossings at 0, 2, 6 and 8 with directions 1, 1, -1, -1. Winding counts 1, 2, 1, 0 and
    // gives one span [0, 8); even-odd flips at each and gives [0, 2) and [6, 8).
    count += winding ? c.second : 1;
    const bool now = winding ? count != 0 : (count & 1) != 0;
    if (now && !in) start = c.first;
    if (!now && in) {
      const LONG x0 = first_centre_at(start);
      const LONG x1 = first_centre_at(c.first);
      // A span that covers no pixel centre disappears: 1.6 to 2.4 rounds to 2 and 2.
      if (x1 > x0) {
        // Spans apart in exact coordinates can meet after rounding: 0 to 2.6 and 2.8 to 5 become
        // [0, 3) and [3, 5). They are joined, as the banded form requires.
        if (!out.empty() && out.back().second >= x0)
          out.back().second = std::max(out.back().second, x1);
        else
          out.emplace_back(x0, x1);
      }
    }
    in = now;
  }
}

}  // namespace

Region from_polygons(const std::vector<std::vector<PointD>>& figures, bool winding) {
  std::vector<Edge> edges;
  double ymin = 1e300, ymax = -1e300;
  for (const auto& f : figures) {
    for (size_t i = 0; i < f.size(); ++i) {
      const PointD& p = f[i];
      // The modulo closes the figure by linking its last point to its first.
      const PointD& q = f[(i + 1) % f.size()];
      ymin = std::min(ymin, p.y);
      ymax = std::max(ymax, p.y);
      // A level side has no height to interpolate over and would divide by zero below. The sides
      // next to it supply the crossings.
      if (p.y == q.y) continue;
      edges.push_back(p.y < q.y ? Edge{p.x, p.y, q.x, q.y, 1} : Edge{q.x, q.y, p.x, p.y, -1});
    }
  }
  if (edges.empty()) return Region{};
  const LONG top = first_centre_at(ymin);
  const LONG bottom = first_centre_at(ymax);
  std::vector<Spans> rows(static_cast<size_t>(std::max<LONG>(bottom - top, 0)));
  std::vector<std::pair<double, int>> cross;
  for (LONG y = top; y < bottom; ++y) {
    const double yc = y + 0.5;
    cross.clear();
    for (const Edge& e : edges) {
      // The upper end counts and the lower one does not, so a vertex at the height of a pixel
      // centre, shared by one side ending there and another starting there, is crossed once rather
      // than twice.
      if (yc < e.y0 || yc >= e.y1) continue;
      cross.emplace_back(e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir);
    }
    spans_of_row(cross, winding, rows[static_cast<size_t>(y - top)]);
  }
  return from_rows(top, rows);
}

Region ellipse(LONG l, LONG t, LONG r, LONG b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  // The - 1 puts the far corner at (r - 1, b - 1). For 0, 0, 10, 10 the centre and radii are 4.5:
  // row 0 gets [2, 7), row 4 gets [0, 9), and row 9 gets nothing, since its centre 9.5 lies beyond
  // the ellipse.
  const double cx = (l + r - 1) / 2.0, cy = (t + b - 1) / 2.0;
  const double rx = (r - 1 - l) / 2.0, ry = (b - 1 - t) / 2.0;
  // A width or height of one pixel or less gives an empty region, and the divisions by ry below
  // never see zero.
  if (rx <= 0 || ry <= 0) return Region{};
  std::vector<Spans> rows(static_cast<size_t>(b - t));
  for (LONG y = t; y < b; ++y) {
    const double dy = (y + 0.5 - cy) / ry;
    if (dy * dy >= 1) continue;
    const double half = rx * std::sqrt(1 - dy * dy);
    const LONG x0 = first_centre_at(cx - half), x1 = first_centre_at(cx + half);
    if (x1 > x0) rows[static_cast<size_t>(y - t)].emplace_back(x0, x1);
  }
  return from_rows(t, rows);
}

}  // namespace rgn

// The region objects.

using namespace gdi;

namespace {

using RgnLock = std::lock_guard<std::recursive_mutex>;

HRGN new_region(rgn::Region r) {
  // The lock is held until the rectangles are moved in, so other threads that take it do not find
  // the new object still unfilled.
  RgnLock g(table().lock);
  HGDIOBJ h;
  create(Kind::Region, &h).region = std::move(r);
  return static_cast<HRGN>(h);
}

// The pointer leads into the object itself, so callers take the table lock first and hold it for
// as long as they use the result.
rgn::Region* region_of(HRGN h) {
  Object* o = find(h, Kind::Region);
  if (o == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return &o->region;
}

// Puts the corners in order so that set_rect does not treat a swapped rectangle as empty: 10, 10,
// 0, 0 becomes 0, 0, 10, 10.
RECT ordered(int l, int t, int r, int b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return RECT{l, t, r, b};
}

}  // namespace

HRGN CreateRectRgn(int l, int t, int r, int b) { return new_region(rgn::from_rect(ordered(l, t, r, b))); }

HRGN CreateRectRgnIndirect(const RECT* rect) {
  if (rect == nullptr) return nullptr;
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreateEllipticRgn(int l, int t, int r, int b) { return new_region(rgn::ellipse(l, t, r, b)); }

HRGN CreatePolygonRgn(const POINT* points, int count, int mode) {
  if (points == nullptr || count < 0 || count > 1000000 || (mode != ALTERNATE && mode != WINDING)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<rgn::PointD> f;
  for (int i = 0; i < count; ++i) f.push_back({static_cast<double>(points[i].x), static_cast<double>(points[i].y)});
  // Fewer than three points enclose no area; the caller still gets a valid handle, to an empty
  // region.
  return new_region(count >= 3 ? rgn::from_polygons({f}, mode == WINDING) : rgn::Region{});
}

BOOL SetRectRgn(HRGN region, int l, int t, int r, int b) {
  RgnLock g(table().lock);
  rgn::Region* rg = region_of(region);
  if (rg == nullptr) return FALSE;
  rg->set_rect(ordered(l, t, r, b));
  return TRUE;
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  RgnLock g(table().lock);
  rgn::Region* d = region_of(dest);
  rgn::Region* ra = region_of(a);
  // A copy ignores b, so its handle is not looked up and an invalid one neither fails the call nor
  // sets an error.
  rgn::Region* rb = mode == RGN_COPY ? ra : region_of(b);
  if (d == nullptr || ra == nullptr || rb == nullptr || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  if (mode == RGN_COPY) {
    *d = *ra;
  } else {
    // Ordered to match RGN_AND, RGN_OR, RGN_XOR and RGN_DIFF, which run from 1 to 4. The mode
    // check above keeps the index in range.
    static constexpr rgn::Op ops[] = {rgn::Op::And, rgn::Op::Or, rgn::Op::Xor, rgn::Op::Diff};
    // The result is built apart from the operands, so dest may be the same region as a or b.
    rgn::Region r = rgn::combine(*ra, *rb, ops[mode - 1]);
    std::swap(d->rects, r.rects);
    d->box = r.box;
    rgn::recycle(std::move(r.rects));  // the old rectangles' memory serves the next result
  }
  return d->kind();
}

int OffsetRgn(HRGN region, int dx, int dy) {
  RgnLock g(table().lock);
  rgn::Region* r = region_of(region);
  if (r == nullptr) return ERROR;
  r->offset(dx, dy);
  return r->kind();
}

int GetRgnBox(HRGN region, LPRECT box) {
  RgnLock g(table().lock);
  rgn::Region* r = region_of(region);
  if (r == nullptr || box == nullptr) return ERROR;
  *box = r->box;
  return r->kind();
}

BOOL EqualRgn(HRGN a, HRGN b) {
  RgnLock g(table().lock);
  rgn::Region* ra = region_of(a);
  rgn::Region* rb = region_of(b);
  if (ra == nullptr || rb == nullptr) return FALSE;
  return *ra == *rb;
}

BOOL PtInRegion(HRGN region, int x, int y) {
  RgnLock g(table().lock);
  rgn::Region* r = region_of(region);
  return r != nullptr && r->contains(x, y);
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
  RgnLock g(table().lock);
  rgn::Region* r = region_of(region);
  return r != nullptr && rect != nullptr && r->touches(ordered(rect->left, rect->top, rect->right, rect->bottom));
}

DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* data) {
  RgnLock g(table().lock);
  rgn::Region* r = region_of(region);
  if (r == nullptr) return 0;
  const size_t body = r->rects.size() * sizeof(RECT);
  const size_t need = sizeof(RGNDATAHEADER) + body;
  // Without a buffer the call only reports the size needed: three rectangles take a 32-byte header
  // plus 3 * 16, 80 bytes. A buffer that is too small gets 0 and is not written.
  if (data == nullptr) return static_cast<DWORD>(need);
  if (size < need) return 0;
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = static_cast<DWORD>(r->rects.size());
  data->rdh.nRgnSize = static_cast<DWORD>(body);
  data->rdh.rcBound = r->box;
  if (body != 0) std::memcpy(reinterpret_cast<char*>(data) + sizeof(RGNDATAHEADER), r->rects.data(), body);
  return static_cast<DWORD>(need);
}

HRGN ExtCreateRegion(const XFORM* transform, DWORD size, const RGNDATA* data) {
  constexpr uint64_t kMaxRects = 1000000;
  // The order matters: size must cover the header before its fields are read. The last sum is done
  // in 64 bits so that a large dwSize cannot wrap round and pass. Transforms are not supported and
  // are refused.
  if (transform != nullptr || data == nullptr || size < sizeof(RGNDATAHEADER) ||
      data->rdh.dwSize < sizeof(RGNDATAHEADER) || data->rdh.iType != RDH_RECTANGLES || data->rdh.nCount > kMaxRects ||
      uint64_t{data->rdh.dwSize} + uint64_t{data->rdh.nCount} * sizeof(RECT) > size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<RECT> rects(data->rdh.nCount);
  if (!rects.empty())
    std::memcpy(rects.data(), reinterpret_cast<const char*>(data) + data->rdh.dwSize, rects.size() * sizeof(RECT));
  // The caller's rectangles may be inverted, overlapping or unsorted. Ordering the corners here
  // keeps inverted ones from being dropped by from_rects, which sorts out the rest.
  for (RECT& q : rects) q = ordered(q.left, q.top, q.right, q.bottom);
  return new_region(rgn::from_rects(rects.data(), rects.size()));
}
