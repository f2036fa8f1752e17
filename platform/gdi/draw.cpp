// Drawing calls: pixels, lines, shapes, fills, paths and gradients.
#include <algorithm>
#include <atomic>
#include <utility>
#include <cmath>

#include "gdi_internal.h"
#include "plat/error.h"

using namespace gdi;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;
using Figure = std::vector<rgn::PointD>;
constexpr double kPi = 3.14159265358979323846;

// Takes no lock despite its name: the caller must already hold table().lock and keep it while
// using the result.
Dc* lock_dc(HDC dc) {
  Dc* d = find_dc(dc);
  if (d == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return d;
}

POINT dev(const Dc& d, LONG x, LONG y) { return POINT{x - d.st.org.x, y - d.st.org.y}; }

// Device rectangle of logical corners, ordered.
RECT dev_rect(const Dc& d, int l, int t, int r, int b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return RECT{l - d.st.org.x, t - d.st.org.y, r - d.st.org.x, b - d.st.org.y};
}

// After sorting, neighbours join into runs and duplicates collapse: x = 3, 4, 4, 7 in one row
// becomes [3, 5) and [7, 8). Rows without pixels stay as empty entries, because a row is found by
// y - top.
rgn::Region pixels_region(std::vector<POINT> pixels) {
  std::sort(pixels.begin(), pixels.end(), [](POINT a, POINT b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  if (pixels.empty()) return rgn::Region{};
  const LONG top = pixels.front().y;
  std::vector<std::vector<std::pair<LONG, LONG>>> rows(static_cast<size_t>(pixels.back().y - top + 1));
  for (const POINT& p : pixels) {
    auto& row = rows[static_cast<size_t>(p.y - top)];
    if (!row.empty() && row.back().second >= p.x)
      row.back().second = std::max(row.back().second, p.x + 1);
    else
      row.emplace_back(p.x, p.x + 1);
  }
  return rgn::from_rows(top, rows);
}

// The pen of the context, or null for a null pen.
const Pen* pen_of(Dc& d) {
  Object* o = find(d.st.pen, Kind::Pen);
  if (o == nullptr || o->pen.style == PS_NULL) return nullptr;
  return &o->pen;
}

COLORREF pen_color(Dc& d, const Pen& p) { return p.dc_pen ? d.st.dc_pen : p.color; }

// The area a pen wider than a pixel covers along the points: a
// square-capped band per segment, dashed for PS_DOT.
rgn::Region wide_stroke(const std::vector<POINT>& pts, bool closed, const Pen& pen) {
  std::vector<Figure> bands;
  // A pen 3 wide from (10, 10) to (20, 10) has h = 1.5 and covers (9, 9) to (22, 12): half the
  // width is added past both ends and both sides, and 0.5 moves the band onto pixel centres.
  const double h = pen.width / 2.0;
  const size_t n = pts.size();
  const size_t segs = closed ? n : (n > 0 ? n - 1 : 0);
  double walked = 0;
  auto band = [&](double ax, double ay, double bx, double by, double ux, double uy) {
    const double nx = -uy * h, ny = ux * h;
    const double ex = ux * h, ey = uy * h;
    bands.push_back(Figure{{ax - ex + nx + 0.5, ay - ey + ny + 0.5},
                           {bx + ex + nx + 0.5, by + ey + ny + 0.5},
                           {bx + ex - nx + 0.5, by + ey - ny + 0.5},
                           {ax - ex - nx + 0.5, ay - ey - ny + 0.5}});
  };
  for (size_t i = 0; i < segs; ++i) {
    const POINT a = pts[i], b = pts[(i + 1) % n];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    // Without length there is no direction to divide out, so the point becomes a square as wide as
    // the pen.
    if (len == 0) {
      band(a.x, a.y, a.x, a.y, 1, 0);
      continue;
    }
    const double ux = dx / len, uy = dy / len;
    if (pen.style != PS_DOT) {
      band(a.x, a.y, b.x, b.y, ux, uy);
      continue;
    }
    // Dashes as long as the pen is wide, the pattern running on over corners.
    const double w = pen.width;
    double t = 0;
    while (t < len) {
      const double phase = std::fmod(walked + t, 2 * w);
      const double run = std::min((phase < w ? w : 2 * w) - phase, len - t);
      if (phase < w && run > 0)
        band(a.x + ux * t, a.y + uy * t, a.x + ux * (t + run), a.y + uy * (t + run), ux, uy);
      t += run;
    }
    walked += len;
  }
  // The bands have the same orientation and the winding rule is used, so where they overlap at
  // corners they join instead of cancelling out.
  return rgn::from_polygons(bands, true);
}

// Strokes the device points with the context's pen. `skip` collects what
// the outline covers (so fills leave it alone); `draw` false only collects.
void stroke(Dc& d, const std::vector<POINT>& pts, bool closed, rgn::Region* covered, bool draw = true) {
  // With a null pen or no points *covered is left as it was, so callers that read it pass in an
  // empty region.
  const Pen* pen = pen_of(d);
  if (pen == nullptr || pts.empty()) return;
  const Fill fill = fill_of_color(d, pen_color(d, *pen));
  if (pen->width > 1) {
    rgn::Region area = wide_stroke(pts, closed, *pen);
    if (draw) paint_region(d, area, fill);
    if (covered != nullptr) *covered = std::move(area);
    return;
  }
  std::vector<POINT> pixels;
  const size_t n = pts.size();
  const size_t segs = closed ? n : n - 1;
  for (size_t i = 0; i < segs; ++i) line_pixels(pts[i], pts[(i + 1) % n], pixels);
  if (pen->style == PS_ALTERNATE || pen->style == PS_DOT) {
    std::vector<POINT> every_other;
    // Counting runs over the whole outline rather than per segment, so the dots do not start
    // afresh at a corner. At this width PS_DOT and PS_ALTERNATE give the same pixels.
    for (size_t i = 0; i < pixels.size(); i += 2) every_other.push_back(pixels[i]);
    pixels.swap(every_other);
  }
  if (draw) paint_pixels(d, pixels, fill);
  if (covered != nullptr) *covered = pixels_region(std::move(pixels));
}

// Fills an area with the selected brush, leaving out what the outline covers.
void fill_area(Dc& d, const rgn::Region& area, const rgn::Region& outline) {
  Fill f;
  if (!fill_of_brush(d, d.st.brush, f)) return;
  // Pixels the pen will paint are left out because a raster operation that reads the destination
  // would otherwise act on them twice. With a dotted thin pen just the dots are left out.
  paint_region(d, outline.empty() ? area : rgn::combine(area, outline, rgn::Op::Diff), f);
}

// Close points on a curve often round to the same pixel; a repeat would add a segment of no
// length. Only neighbours are compared, so the last point may still equal the first.
std::vector<POINT> rounded(const Figure& f) {
  std::vector<POINT> out;
  out.reserve(f.size());
  for (const auto& p : f) {
    const POINT q{static_cast<LONG>(std::lround(p.x)), static_cast<LONG>(std::lround(p.y))};
    if (out.empty() || out.back().x != q.x || out.back().y != q.y) out.push_back(q);
  }
  return out;
}

// Points of the ellipse inscribed in the device corners (l, t), (r - 1,
// b - 1) from angle a0 over `sweep` radians (math angles, y up).
Figure ellipse_points(const RECT& r, double a0, double sweep) {
  const double cx = (r.left + r.right - 1) / 2.0, cy = (r.top + r.bottom - 1) / 2.0;
  const double rx = (r.right - 1 - r.left) / 2.0, ry = (r.bottom - 1 - r.top) / 2.0;
  // One step per two pixels or so along the larger radius: radius 50 and a full turn give 157
  // steps. Both ends are included, so there are n + 1 points.
  const int n = std::clamp(static_cast<int>(std::fabs(sweep) * std::max(rx, ry) / 2), 8, 4096);
  Figure out;
  out.reserve(static_cast<size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) {
    const double a = a0 + sweep * i / n;
    out.push_back({cx + rx * std::cos(a), cy - ry * std::sin(a)});
  }
  return out;
}

// The ellipse angle where the ray from the centre towards (x, y) meets it.
double ray_angle(const RECT& r, POINT p) {
  const double cx = (r.left + r.right - 1) / 2.0, cy = (r.top + r.bottom - 1) / 2.0;
  const double rx = std::max((r.right - 1 - r.left) / 2.0, 0.5), ry = std::max((r.bottom - 1 - r.top) / 2.0, 0.5);
  // Dividing by the radii turns the ellipse into a circle, so this is the angle ellipse_points()
  // expects, not the one seen on screen. With radii 100 and 50, a point 100 right of and 50 above
  // the centre gives 45 degrees. The minimum radius of 0.5 avoids dividing by zero.
  return std::atan2(-(p.y - cy) / ry, (p.x - cx) / rx);
}

enum class ArcKind { Arc, Pie, Chord };

Figure arc_figure(Dc& d, const RECT& r, POINT s, POINT e, ArcKind kind) {
  const double a0 = ray_angle(r, s), a1 = ray_angle(r, e);
  // The sweep must be positive for counterclockwise and negative for clockwise. From 90 degrees to
  // 0 the difference is -90: clockwise keeps it, counterclockwise adds a turn and goes 270 the
  // other way. Equal angles give a full turn in either direction.
  double sweep = a1 - a0;
  if (d.st.arc_dir == AD_COUNTERCLOCKWISE) {
    if (sweep <= 0) sweep += 2 * kPi;
  } else if (sweep >= 0) {
    sweep -= 2 * kPi;
  }
  Figure f = ellipse_points(r, a0, sweep);
  // The centre as last point makes the closing edges the two radii. A chord needs no extra point,
  // since closing the figure joins its ends.
  if (kind == ArcKind::Pie) f.push_back({(r.left + r.right - 1) / 2.0, (r.top + r.bottom - 1) / 2.0});
  return f;
}

// A closed figure: recorded into the path, or filled and outlined.
void shape(Dc& d, const Figure& figure, const rgn::Region& fill_area_region, const std::vector<POINT>& outline) {
  if (d.in_path) {
    d.path.push_back(figure);
    return;
  }
  rgn::Region covered;
  // A first pass without drawing finds what the pen will cover, the fill leaves that out, and the
  // last pass paints it. With a null pen `covered` stays empty and the whole area is filled.
  stroke(d, outline, true, &covered, false);
  fill_area(d, fill_area_region, covered);
  stroke(d, outline, true, nullptr);
}

Figure as_figure(const std::vector<POINT>& pts) {
  Figure f;
  for (const POINT& p : pts) f.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
  return f;
}

}  // namespace

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  Lock g(table().lock);
  Dc* d = lock_dc(dc);
  if (d == nullptr) return CLR_INVALID;
  const POINT p = dev(*d, x, y);
  if (!effective_clip(*d).contains(p.x, p.y)) return CLR_INVALID;
  Fill f = fill_of_color(*d, color);
  // A single pixel is written as it is, whatever SetROP2 has set. The result is read back from the
  // fill, not from the argument.
  f.rop2 = R2_COPYPEN;
  paint_pixels(*d, {p}, f);
  return to_colorref(f.color);
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF color) { return SetPixel(dc, x, y, color) != CLR_INVALID; }

COLORREF GetPixel(HDC dc, int x, int y) {
  Lock g(table().lock);
  Dc* d = lock_dc(dc);
  if (d == nullptr) return CLR_INVALID;
  const POINT p = dev(*d, x, y);
  if (!effective_clip(*d).contains(p.x, p.y)) return CLR_INVALID;
  const Surface s = surface_of(*d);
  // The contains() test above keeps this access in bounds, because effective_clip() starts from
  // the surface's own bounds; with no surface it has nothing inside.
  return to_colorref(s.row(p.y + d->offset.y)[p.x + d->offset.x]);
}

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old) {
  Lock g(table().lock);
  Dc* d = lock_dc(dc);
  if (d == nullptr) return FALSE;
  if (old != nullptr) *old = d->st.pos;
  d->st.pos = POINT{x, y};
  if (d->in_path) {
    const POINT p = dev(*d, x, y);
    // Each move opens a new figure. If no line follows, it stays a single point and take_path()
    // drops it.
    d->path.push_back(Figure{{static_cast<double>(p.x), static_cast<double>(p.y)}});
  }
  return TRUE;
}

BOOL PolylineTo(HDC dc, const POINT* points, DWORD count) {
  Lock g(table().lock);
  Dc* d = lock_dc(dc);
  if (d == nullptr || (points == nullptr && count > 0)) return FALSE;
  std::vector<POINT> pts{dev(*d, d->st.pos.x, d->st.pos.y)};
  for (DWORD i = 0; i < count; ++i) pts.push_back(dev(*d, points[i].x, points[i].y));
  if (count > 0) d->st.pos = points[count - 1];
  if (d->in_path) {
    // BeginPath does not record the current position, so a first line without a MoveToEx has to
    // open its figure there.
    if (d->path.empty()) d->path.push_back(Figure{{static_cast<double>(pts[0].x), static_cast<double>(pts[0].y)}});
    for (size_t i = 1; i < pts.size(); ++i)
      d->path.back().push_back({static_cast<double>(pts[i].x), static_cast<double>(pts[i].y)});
    return TRUE;
  }
  stroke(*d, pts, false, nullptr);
  return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
  const POINT p{x, y};
  return PolylineTo(dc, &p, 1);
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
  if (points == nullptr || count < 2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Lock g(table().lock);
  Dc* d = lock_dc(dc);
  if (d == nullptr) return FALSE;
  const POINT keep = d->st.pos;
  d->st.pos = points[0];
  // Inside a path this call starts a separate figure, so the polyline is not joined to the
  // previous one. The nested calls work because the lock is recursive.
  MoveToEx(dc, points[0].x, points[0].y, nullptr);
  const BOOL ok = PolylineTo(dc, points + 1, static_cast<DWORD>(count - 1));
  d->st.pos = keep;  // Polyline leaves the current position alone
  return ok;
}

BOOL LineDDA(int x1, int y1, int x2, int y2, LINEDDAPROC proc, LPARAM data) {
  if (proc == nullptr) return FALSE;
  std::vector<POINT> pixels;
  // Pixels are collected first and no table lock is taken here, so `proc` runs without this call
  // holding it.
  line_pixels(POINT{x1, y1}, POINT{x2, y2}, pixels);
  for (const POINT& p : pixels) proc(p.x, p.y, data);
  return TRUE;
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
  if (points == nullptr || count < 2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Lock g(table().lock);
  Dc* d = lock_dc(dc);
  if (d == nullptr) return FALSE;
  std::vector<POINT> pts;
  for (int i = 0; i < count; ++i) pts.push_back(dev(*d, points[i].x, points[i].y));
  const Figure f = as_figure(pts);
  shape(*d, f, rgn::from_polygons({f}, d->st.fill_mode == WINDING), pts);
  return TRUE;
}

BOOL Rectangle(HDC dc, int l, int t, int r, int b) {
  Lock g(table().lock);
  Dc* d = lock_dc(dc);
  if (d == nullptr) return FALSE;
  const RECT q = dev_rect(*d, l, t, r, b);
  // The right and bottom edges are exclusive: a device rectangle (0, 0, 10, 5) has its outline
  // corners at x 0 and 9 and y 0 and 4.
  const std::vector<POINT> pts{{q.left, q.top}, {q.right - 1, q.top}, {q.right - 1, q.bottom - 1}, {q.left, q.bottom - 1}};
  const Figure f = as_figure(pts);
  shape(*d, f, rgn::from_polygons({f}, false), pts);
  return TRUE;
}

BOOL Ellipse(HDC dc, int l, int t, int r, int b) {
  Lock g(table().lock);
  Dc* d = lock_dc(dc);
  if (d == nullptr) return FALSE;
  const RECT q = dev_rect(*d, l, t, r, b);
  Figure f = ellipse_points(q, 0, 2 * kPi);
  // The last point of a full turn repeats the first, and shape() closes the outline by itself.
  f.pop_back();
  shape(*d, f, rgn::ellipse(q.left, q.top, q.right, q.bottom), rounded(f));
  return TRUE;
}

namespace {

BOOL arc_call(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye, ArcKind kind) {
  Lock g(table().lock);
  Dc* d = lock_dc(dc);
  if (d == nullptr) return FALSE;
  const RECT q = dev_rect(*d, l, t, r, b);
  const Figure f = arc_figure(*d, q, dev(*d, xs, ys), dev(*d, xe, ye), kind);
  // An arc is open: it gets no closing edge and the brush is not used.
  if (kind == ArcKind::Arc) {
    if (d->in_path)
      d->path.push_back(f);
    else
      stroke(*d, rounded(f), false, nullptr);
    return TRUE;
  }
  shape(*d, f, rgn::from_polygons({f}, false), rounded(f));
  return TRUE;
}

}  // namespace

BOOL Arc(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return arc_call(dc, l, t, r, b, xs, ys, xe, ye, ArcKind::Arc);
}
BOOL Pie(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return arc_call(dc, l, t, r, b, xs, ys, xe, ye, ArcKind::Pie);
}
BOOL Chord(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return arc_call(dc, l, t, r, b, xs, ys, xe, ye, ArcKind::Chord);
}

namespace {

// The Windows 10 default scheme; entry 25 is unused.
constexpr COLORREF kDefaultSysColors[] = {
    RGB(200, 200, 200), RGB(0, 120, 215),   RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(0, 120, 215),
    RGB(240, 240, 240)};
// A longer colour table also needs the initialiser list below and the limit in brush_arg()
// extended, since both spell out the current size.
constexpr int kSysColorCount = static_cast<int>(sizeof kDefaultSysColors / sizeof kDefaultSysColors[0]);

// Read without the table lock; written under it.
std::atomic<COLORREF> g_sys_colors[kSysColorCount] = {
    kDefaultSysColors[0],  kDefaultSysColors[1],  kDefaultSysColors[2],  kDefaultSysColors[3],
    kDefaultSysColors[4],  kDefaultSysColors[5],  kDefaultSysColors[6],  kDefaultSysColors[7],
    kDefaultSysColors[8],  kDefaultSysColors[9],  kDefaultSysColors[10], kDefaultSysColors[11],
    kDefaultSysColors[12], kDefaultSysColors[13], kDefaultSysColors[14], kDefaultSysColors[15],
    kDefaultSysColors[16], kDefaultSysColors[17], kDefaultSysColors[18], kDefaultSysColors[19],
    kDefaultSysColors[20], kDefaultSysColors[21], kDefaultSysColors[22], kDefaultSysColors[23],
    kDefaultSysColors[24], kDefaultSysColors[25], kDefaultSysColors[26], kDefaultSysColors[27],
    kDefaultSysColors[28], kDefaultSysColors[29], kDefaultSysColors[30]};
// One brush per colour, made once and kept as a stock object (table lock).
HBRUSH g_sys_brushes[kSysColorCount] = {};

}  // namespace

DWORD GetSysColor(int index) {
  if (index < 0 || index >= kSysColorCount) return 0;
  return g_sys_colors[index].load(std::memory_order_relaxed);
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= kSysColorCount) return nullptr;
  Lock g(table().lock);
  // Creating the brush under the lock keeps set_sys_color() from changing the colour between
  // reading it and storing the handle.
  if (g_sys_brushes[index] == nullptr) {
    g_sys_brushes[index] = CreateSolidBrush(GetSysColor(index));
    // As a stock object the brush survives DeleteObject, which reports success without freeing it.
    // Otherwise an application deleting it would leave a dead handle in the cache.
    find(g_sys_brushes[index], Kind::Brush)->stock = true;
  }
  return g_sys_brushes[index];
}

namespace gdi {

void set_sys_color(int index, COLORREF color) {
  if (index < 0 || index >= kSysColorCount) return;
  Lock g(table().lock);
  g_sys_colors[index].store(color & 0xFFFFFF, std::memory_order_relaxed);
  // The brush is recoloured in place, so handles given out earlier paint in the new colour.
  if (g_sys_brushes[index] != nullptr) find(g_sys_brushes[index], Kind::Brush)->brush.color = color & 0xFFFFFF;
}

}  // namespace gdi

namespace {

// The brush argument of FillRect and friends: a handle or COLOR_x + 1.
HGDIOBJ brush_arg(HBRUSH brush) {
  const auto v = reinterpret_cast<uintptr_t>(brush);
  // Real handles start at 0x10005, so values from 1 to 31 cannot be mistaken for one. A value of
  // 6, for example, means system colour 5.
  if (v >= 1 && v <= 31) return GetSysColorBrush(static_cast<int>(v - 1));
  return brush;
}

// Takes the area either as `rect` or as `logical`, both in logical coordinates; `logical` is read
// just when `rect` is null, so one of them must be given.
BOOL fill_with(HDC dc, const rgn::Region* logical, const RECT* rect, HGDIOBJ brush, int rop2) {
  Lock g(table().lock);
  Dc* d = lock_dc(dc);
  if (d == nullptr) return FALSE;
  Fill f;
  if (brush == nullptr) {
    f = fill_of_color(*d, 0xFFFFFF);  // only the colour-free operations come here
  } else if (!fill_of_brush(*d, brush, f)) {
    // Nothing to paint still counts as success if the handle is a real brush, such as the null
    // brush; for other handles the call fails.
    return find(brush, Kind::Brush) != nullptr;
  }
  f.rop2 = rop2;
  rgn::Region area;
  if (rect != nullptr) {
    area.set_rect(RECT{rect->left - d->st.org.x, rect->top - d->st.org.y, rect->right - d->st.org.x,
                       rect->bottom - d->st.org.y});
  } else {
    area = *logical;
    area.offset(-d->st.org.x, -d->st.org.y);
  }
  paint_region(*d, area, f);
  return TRUE;
}

}  // namespace

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (rect == nullptr) return 0;
  return fill_with(dc, nullptr, rect, brush_arg(brush), R2_COPYPEN);
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (rect == nullptr || rect->left >= rect->right || rect->top >= rect->bottom) return 0;
  // The frame is one unit wide and lies inside the rectangle: (0, 0, 10, 5) minus (1, 1, 9, 4). It
  // stays in logical coordinates because fill_with() applies the origin.
  const RECT inner{rect->left + 1, rect->top + 1, rect->right - 1, rect->bottom - 1};
  const rgn::Region frame = rgn::combine(rgn::from_rect(*rect), rgn::from_rect(inner), rgn::Op::Diff);
  return fill_with(dc, &frame, nullptr, brush_arg(brush), R2_COPYPEN);
}

BOOL InvertRect(HDC dc, const RECT* rect) {
  if (rect == nullptr) return FALSE;
  return fill_with(dc, nullptr, rect, nullptr, R2_NOT);
}

namespace {

BOOL region_call(HDC dc, HRGN region, HGDIOBJ brush, int rop2, bool use_selected) {
  Lock g(table().lock);
  Object* r = find(region, Kind::Region);
  Dc* d = lock_dc(dc);
  if (r == nullptr || d == nullptr) return FALSE;
  const rgn::Region area = r->region;
  return fill_with(dc, &area, nullptr, use_selected ? d->st.brush : brush, rop2);
}

}  // namespace

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush) {
  return region_call(dc, region, brush_arg(brush), R2_COPYPEN, false);
}

BOOL PaintRgn(HDC dc, HRGN region) {
  Lock g(table().lock);
  Dc* d = lock_dc(dc);
  if (d == nullptr) return FALSE;
  // This uses the selected brush with the context's own raster operation, where FillRgn overwrites
  // with the brush it is given.
  return region_call(dc, region, nullptr, d->st.rop2, true);
}

BOOL InvertRgn(HDC dc, HRGN region) { return region_call(dc, region, nullptr, R2_NOT, false); }

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
  if (rect == nullptr) return FALSE;
  Lock g(table().lock);
  Dc* d = lock_dc(dc);
  if (d == nullptr) return FALSE;
  const RECT q = dev_rect(*d, rect->left, rect->top, rect->right, rect->bottom);
  std::vector<POINT> pixels;
  auto dot = [&](LONG x, LONG y) {
    // Keeps every other pixel by device position, not by distance along the edge. For (0, 0, 4, 3)
    // that is x 0 and 2 in the top and bottom rows and x 3 in the middle one.
    if (((x + y) & 1) == 0) pixels.push_back(POINT{x, y});
  };
  for (LONG x = q.left; x < q.right; ++x) {
    dot(x, q.top);
    // A rectangle one pixel high has a single row. Adding it twice would list pixels twice for an
    // XOR, where the second pass undoes the first; the same goes for the columns below.
    if (q.bottom - 1 > q.top) dot(x, q.bottom - 1);
  }
  for (LONG y = q.top + 1; y < q.bottom - 1; ++y) {
    dot(q.left, y);
    if (q.right - 1 > q.left) dot(q.right - 1, y);
  }
  Fill f = fill_of_color(*d, 0xFFFFFF);
  // XOR with white flips the pixels, so drawing the same rectangle a second time removes it.
  f.rop2 = R2_XORPEN;
  paint_pixels(*d, pixels, f);
  return TRUE;
}

BOOL BeginPath(HDC dc) {
  Lock g(table().lock);
  Dc* d = lock_dc(dc);
  if (d == nullptr) return FALSE;
  d->in_path = true;
  d->path_done = false;
  d->path.clear();
  return TRUE;
}

BOOL EndPath(HDC dc) {
  Lock g(table().lock);
  Dc* d = lock_dc(dc);
  if (d == nullptr || !d->in_path) return FALSE;
  d->in_path = false;
  d->path_done = true;
  return TRUE;
}

BOOL AbortPath(HDC dc) {
  Lock g(table().lock);
  Dc* d = lock_dc(dc);
  if (d == nullptr) return FALSE;
  d->in_path = d->path_done = false;
  d->path.clear();
  return TRUE;
}

namespace {

// Hands over a finished path once and clears it, so a second FillPath or PathToRegion fails. A
// path still being recorded is refused and left alone.
bool take_path(Dc& d, rgn::Region& out) {
  if (!d.path_done) return false;
  std::vector<Figure> figures;
  // Fewer than three points enclose no area, which also drops the lone points left by moves.
  for (auto& f : d.path)
    if (f.size() >= 3) figures.push_back(std::move(f));
  // The fill mode is read here, so a change made after EndPath still counts.
  out = rgn::from_polygons(figures, d.st.fill_mode == WINDING);
  d.path.clear();
  d.path_done = false;
  return true;
}

}  // namespace

HRGN PathToRegion(HDC dc) {
  Lock g(table().lock);
  Dc* d = lock_dc(dc);
  rgn::Region area;
  if (d == nullptr || !take_path(*d, area)) return nullptr;
  HGDIOBJ h;
  // The area is worked out before a slot is taken, so a failed call leaves no empty region behind.
  // It is in device coordinates, as SelectClipRgn expects.
  create(Kind::Region, &h).region = std::move(area);
  return static_cast<HRGN>(h);
}

BOOL FillPath(HDC dc) {
  Lock g(table().lock);
  Dc* d = lock_dc(dc);
  rgn::Region area;
  if (d == nullptr || !take_path(*d, area)) return FALSE;
  fill_area(*d, area, rgn::Region{});
  return TRUE;
}

BOOL GradientFill(HDC dc, const TRIVERTEX* v, ULONG nv, const void* mesh, ULONG nm, ULONG mode) {
  // Modes beyond the two rectangle ones are refused because the mesh is read as GRADIENT_RECT
  // entries.
  if (v == nullptr || mesh == nullptr || mode > GRADIENT_FILL_RECT_V) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Lock g(table().lock);
  Dc* d = lock_dc(dc);
  if (d == nullptr) return FALSE;
  const Surface s = surface_of(*d);
  const rgn::Region clip = effective_clip(*d);
  const bool mono = mono_target(*d);
  const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
  for (ULONG i = 0; i < nm; ++i) {
    // Indexes are checked one rectangle at a time, so those before a bad one are already painted
    // when the call fails.
    if (rects[i].UpperLeft >= nv || rects[i].LowerRight >= nv) return FALSE;
    TRIVERTEX a = v[rects[i].UpperLeft], b = v[rects[i].LowerRight];
    const bool vertical = mode == GRADIENT_FILL_RECT_V;
    // The colours run from the lower coordinate to the higher one.
    if ((vertical ? a.y > b.y : a.x > b.x)) std::swap(a, b);
    // The swap above orders just the axis the colours run along; dev_rect() puts the other one in
    // order.
    const RECT q = dev_rect(*d, a.x, a.y, b.x, b.y);
    const rgn::Region area = rgn::combine(rgn::from_rect(q), clip, rgn::Op::And);
    const long long n = vertical ? q.bottom - q.top : q.right - q.left;
    auto channel = [&](COLOR16 c0, COLOR16 c1, long long k) {
      // Signed 64-bit arithmetic lets a channel fall as well as rise, and the shift reduces 16
      // bits to 8. From 0 to 0xFF00 over 4 pixels the values are 0, 63, 127 and 191, so the end
      // colour itself is not reached.
      return static_cast<uint32_t>((c0 + (static_cast<long long>(c1) - c0) * k / std::max(n, 1LL)) >> 8);
    };
    for (const RECT& r : area.rects)
      for (LONG y = r.top; y < r.bottom; ++y) {
        uint32_t* row = s.row(y + d->offset.y) + d->offset.x;
        for (LONG x = r.left; x < r.right; ++x) {
          // Measured from the unclipped rectangle, so a clip hides part of the gradient without
          // shifting its colours.
          const long long k = vertical ? y - q.top : x - q.left;
          uint32_t c = (channel(a.Red, b.Red, k) << 16) | (channel(a.Green, b.Green, k) << 8) |
                       channel(a.Blue, b.Blue, k);
          if (mono) c = mono_of(c);
          row[x] = (row[x] & 0xFF000000u) | c;
        }
      }
  }
  return TRUE;
}
