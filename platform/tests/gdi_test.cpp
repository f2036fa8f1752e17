// Drawing on memory contexts: pixel rules, raster operations, regions,
// clipping, bitmaps, blits and alpha.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "plat/error.h"
#include "plat/gdi.h"
#include "testkit/child.h"
#include "testkit/pe_file.h"

namespace {

// Draws on small in-memory bitmaps through GDI calls, then checks the pixels, region data and
// return codes against values worked out by hand, by a second drawing route or by a Python child
// process. A Canvas pairs a context with a pointer straight into its pixels, so a test draws with
// calls and reads the result from memory; changed() turns that memory into a coordinate set to
// compare with rect_pixels(). Selected puts an object into a context for a scope, so the object is
// free again before it is deleted. Region tests read rectangles back with rects_of() and check
// their layout with expect_banded(). Pixels are 0xAARRGGBB words while a COLORREF keeps red in its
// low byte, so the two notations differ in byte order.
constexpr uint32_t kWhite = 0x00FFFFFF;

// The sign of h sets the row order: a positive height describes bottom-up rows, a negative one
// top-down rows. No size is checked here, which lets the bad-size test pass zero and extreme
// values through.
BITMAPINFO info32(int w, int h) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_BITFIELDS;
  // With BI_BITFIELDS the masks follow the header in the order red, green, blue. These put blue in
  // the lowest byte, so a pixel reads as 0x00RRGGBB, and the top byte belongs to no mask.
  const DWORD masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
  std::memcpy(bi.bmiColors, masks, sizeof masks);
  return bi;
}

// A memory context holding a top-down 32-bit section.
struct Canvas {
  int w, h;
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  // The bitmap the context started with. It has to go back in before bmp can be deleted.
  HGDIOBJ old = nullptr;
  uint32_t* bits = nullptr;
  // The height is negated for info32(), so row 0 in memory is the top row and bits[y * w + x] is
  // the pixel at (x, y). The bits are filled by hand because a new section starts at zero, which
  // would be black with alpha 0.
  explicit Canvas(int width, int height, uint32_t fill = kWhite) : w(width), h(height) {
    dc = CreateCompatibleDC(nullptr);
    const BITMAPINFO bi = info32(w, -h);
    void* p = nullptr;
    bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    old = SelectObject(dc, bmp);
    for (int i = 0; i < w * h; ++i) bits[i] = fill;
  }
  // The order matters: a selected bitmap can't be deleted, so the old one is selected first, then
  // the bitmap goes, then the context. bits points into the bitmap and dies with it.
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  // A copy would share the context and bitmap, and both destructors would release them.
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  // Plain index arithmetic with no range check: x must be below w and y below h. It returns a
  // reference, so tests also use it to set source pixels.
  uint32_t& at(int x, int y) { return bits[y * w + x]; }
  // Compares whole words, alpha included, with the colour the canvas was filled with. A pixel
  // drawn in exactly that colour doesn't count as changed, so tests on white canvases draw in
  // other colours.
  std::set<std::pair<int, int>> changed(uint32_t from = kWhite) const {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (bits[y * w + x] != from) out.insert({x, y});
    return out;
  }
  std::vector<uint32_t> pixels() const { return std::vector<uint32_t>(bits, bits + w * h); }
};

// Selects an object for a scope.
struct Selected {
  HDC dc;
  HGDIOBJ old;
  Selected(HDC d, HGDIOBJ o) : dc(d), old(SelectObject(d, o)) {}
  ~Selected() { SelectObject(dc, old); }
};

// The half-open rectangle [l, r) x [t, b) as a pixel set. An empty or inverted rectangle gives an
// empty set, which some cases rely on: (0, 0, 19, 0) holds nothing.
std::set<std::pair<int, int>> rect_pixels(int l, int t, int r, int b) {
  std::set<std::pair<int, int>> out;
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x) out.insert({x, y});
  return out;
}

// ---- Pixel rules

TEST(GdiPixels, FillRectCoversLeftTopButNotRightBottom) {
  // Columns 10 to 14 and rows 10 to 12 are filled, 5 x 3 = 15 pixels; column 15 and row 13 stay
  // white.
  Canvas c(32, 32);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  const RECT r{10, 10, 15, 13};
  ASSERT_TRUE(FillRect(c.dc, &r, red));
  EXPECT_EQ(c.changed(), rect_pixels(10, 10, 15, 13));
  EXPECT_EQ(c.changed().size(), 15u);
  EXPECT_EQ(c.at(10, 10), 0x00FF0000u) << "colour bytes only: the alpha stays";
  DeleteObject(red);
}

TEST(GdiPixels, RectangleOutlineAndFillSizes) {
  struct Case {
    // The shapes include thin ones where outline and fill collapse: 2 x 2 is all border, {0, 0,
    // 20, 1} is a single row and {5, 5, 6, 9} a single column. The first case is 5 x 3, with 12
    // border pixels around 3 inside.
    int l, t, r, b;
  } cases[] = {{10, 10, 15, 13}, {2, 3, 4, 5}, {0, 0, 20, 1}, {5, 5, 6, 9}, {3, 4, 13, 24}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.l << "," << k.t << "," << k.r << "," << k.b);
    {
      Canvas c(32, 32);
      // With the null brush the inside stays white, so changed() shows the outline alone. The
      // default pen of the context draws it in black.
      Selected b(c.dc, GetStockObject(NULL_BRUSH));
      ASSERT_TRUE(Rectangle(c.dc, k.l, k.t, k.r, k.b));
      // The border of [l, r - 1] x [t, b - 1].
      std::set<std::pair<int, int>> border;
      for (auto p : rect_pixels(k.l, k.t, k.r, k.b))
        if (p.first == k.l || p.first == k.r - 1 || p.second == k.t || p.second == k.b - 1) border.insert(p);
      EXPECT_EQ(c.changed(), border);
    }
    {
      Canvas c(32, 32);
      Selected p(c.dc, GetStockObject(NULL_PEN));
      Selected b(c.dc, GetStockObject(BLACK_BRUSH));
      ASSERT_TRUE(Rectangle(c.dc, k.l, k.t, k.r, k.b));
      // Without a pen the figure loses its last column and row: {10, 10, 15, 13} fills 4 x 2
      // pixels. For {0, 0, 20, 1} the height drops to 0, so the expected set is empty.
      EXPECT_EQ(c.changed(), rect_pixels(k.l, k.t, k.r - 1, k.b - 1)) << "null pen: one less each way";
    }
    {
      // Pen and brush: the outline in pen colour, the inside in brush colour.
      Canvas c(32, 32);
      HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
      HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
      {
        // The block ends before DeleteObject below, so pen and brush are out of the context by
        // then.
        Selected p(c.dc, pen);
        Selected b(c.dc, brush);
        Rectangle(c.dc, k.l, k.t, k.r, k.b);
      }
      for (auto q : rect_pixels(k.l, k.t, k.r, k.b)) {
        const bool edge = q.first == k.l || q.first == k.r - 1 || q.second == k.t || q.second == k.b - 1;
        EXPECT_EQ(c.at(q.first, q.second), edge ? 0x00FF0000u : 0x000000FFu) << q.first << "," << q.second;
      }
      // Guards the outside: the loop above looks inside the rectangle only, and this count would
      // grow if a pixel beyond it had been touched.
      EXPECT_EQ(c.changed().size(), static_cast<size_t>((k.r - k.l) * (k.b - k.t)));
      DeleteObject(pen);
      DeleteObject(brush);
    }
  }
}

// The counterpart of the null-pen rule above: to cover w x h pixels the caller passes right and
// bottom one larger. For w = 2, h = 3 the call is (3, 4, 6, 8), and columns 3 to 4 and rows 4 to 6
// are filled.
TEST(GdiPixels, NullPenRectangleOfSizePlusOneCoversExactlyTheSize) {
  for (int w = 1; w < 6; ++w)
    for (int h = 1; h < 6; ++h) {
      Canvas c(16, 16);
      Selected p(c.dc, GetStockObject(NULL_PEN));
      Selected b(c.dc, GetStockObject(BLACK_BRUSH));
      Rectangle(c.dc, 3, 4, 3 + w + 1, 4 + h + 1);
      EXPECT_EQ(c.changed(), rect_pixels(3, 4, 3 + w, 4 + h)) << w << "x" << h;
    }
}

// Callback for LineDDA. The LPARAM carries the address of the caller's vector, which must outlive
// the LineDDA call; points are appended in the order they are reported.
void collect(int x, int y, LPARAM data) { reinterpret_cast<std::vector<POINT>*>(data)->push_back(POINT{x, y}); }

TEST(GdiPixels, LineToAndLineDdaSetTheSamePixelsWithoutTheEnd) {
  // Every end point around the start (all slopes and directions), and a few long lines.
  std::vector<std::pair<POINT, POINT>> lines;
  // Both offsets run from -9 to 9 and include 0, 0. That degenerate line has no steps, so neither
  // LineTo nor LineDDA may report a pixel, and the division further down is not reached because
  // dda is empty.
  for (int dx = -9; dx <= 9; ++dx)
    for (int dy = -9; dy <= 9; ++dy) lines.push_back({POINT{20, 20}, POINT{20 + dx, 20 + dy}});
  lines.push_back({POINT{1, 2}, POINT{38, 9}});
  lines.push_back({POINT{38, 1}, POINT{3, 37}});
  lines.push_back({POINT{5, 39}, POINT{6, 0}});
  for (const auto& [a, b] : lines) {
    SCOPED_TRACE(::testing::Message() << a.x << "," << a.y << " -> " << b.x << "," << b.y);
    Canvas c(40, 40);
    MoveToEx(c.dc, a.x, a.y, nullptr);
    ASSERT_TRUE(LineTo(c.dc, b.x, b.y));
    POINT pos{};
    // MoveToEx hands back the previous position, which makes it a way to read where LineTo left
    // the pen: on the end point, although that pixel is not drawn.
    MoveToEx(c.dc, 0, 0, &pos);
    EXPECT_EQ(pos.x, b.x);
    EXPECT_EQ(pos.y, b.y);
    std::vector<POINT> dda;
    ASSERT_TRUE(LineDDA(a.x, a.y, b.x, b.y, collect, reinterpret_cast<LPARAM>(&dda)));
    std::set<std::pair<int, int>> from_dda;
    for (const POINT& p : dda) from_dda.insert({p.x, p.y});
    EXPECT_EQ(c.changed(), from_dda);
    EXPECT_EQ(from_dda.count({b.x, b.y}), 0u) << "the end point is never set";
    // The larger of the two distances. From (1, 2) to (38, 9) that is max(37, 7) = 37 pixels.
    // Comparing the vector's size and not the set's also catches a pixel reported twice.
    const int n = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
    ASSERT_EQ(dda.size(), static_cast<size_t>(n)) << "one pixel per step of the major axis";
    // Each pixel lies within half a pixel of the true line on the minor axis.
    const bool x_major = std::abs(b.x - a.x) >= std::abs(b.y - a.y);
    for (const POINT& p : dda) {
      // t is the share of the major axis covered so far, from 0 at the start. The minor coordinate
      // of the true line follows from it, and rounding to the nearest pixel can't be off by more
      // than 0.5.
      const double t = x_major ? double(p.x - a.x) / (b.x - a.x) : double(p.y - a.y) / (b.y - a.y);
      const double ideal = x_major ? a.y + t * (b.y - a.y) : a.x + t * (b.x - a.x);
      EXPECT_LE(std::fabs((x_major ? p.y : p.x) - ideal), 0.5);
    }
  }
}

TEST(GdiPixels, PolylineAndAlternatePen) {
  Canvas c(40, 10);
  const POINT pts[] = {{2, 2}, {12, 2}, {12, 7}};
  Polyline(c.dc, pts, 3);
  // The first segment sets x 2 to 11 and leaves out its end (12, 2), but the second segment starts
  // there and sets it. Only the last point (12, 7) stays blank, so 10 + 5 = 15 pixels change.
  auto expect = rect_pixels(2, 2, 12, 3);
  for (auto p : rect_pixels(12, 2, 13, 7)) expect.insert(p);
  EXPECT_EQ(c.changed(), expect);

  Canvas d(40, 10);
  LOGBRUSH lb{BS_SOLID, 0, 0};
  HPEN alt = ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &lb, 0, nullptr);
  ASSERT_NE(alt, nullptr);
  {
    Selected s(d.dc, alt);
    MoveToEx(d.dc, 0, 5, nullptr);
    LineTo(d.dc, 20, 5);
  }
  std::set<std::pair<int, int>> every_other;
  // The alternate pen starts with a set pixel, so x = 0, 2, ... 18 are drawn and the odd columns
  // keep the background.
  for (int x = 0; x < 20; x += 2) every_other.insert({x, 5});
  EXPECT_EQ(d.changed(), every_other);
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_ALTERNATE, 1, &lb, 0, nullptr), nullptr) << "cosmetic only";
  DeleteObject(alt);
}

TEST(GdiPixels, WidePenCoversItsWidth) {
  Canvas c(40, 20);
  LOGBRUSH lb{BS_SOLID, 0, 0};
  // The end caps and join belong to geometric pens, whose width is honoured. The thin lines
  // elsewhere stop before their end point, while this one covers it and goes past it.
  HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE | PS_JOIN_MITER, 3, &lb, 0, nullptr);
  ASSERT_NE(pen, nullptr);
  {
    Selected s(c.dc, pen);
    MoveToEx(c.dc, 5, 10, nullptr);
    LineTo(c.dc, 25, 10);
  }
  // A square-capped band three pixels high, half the width past each end.
  EXPECT_EQ(c.changed(), rect_pixels(4, 9, 27, 12));
  DeleteObject(pen);
}

// Two images of the same size drawn two ways must match.
void expect_same(const std::function<void(HDC)>& one, const std::function<void(HDC)>& two, const char* what) {
  Canvas a(48, 48), b(48, 48);
  one(a.dc);
  two(b.dc);
  EXPECT_EQ(a.pixels(), b.pixels()) << what;
  // Two empty canvases would compare equal, so this makes sure the drawing really happened.
  EXPECT_FALSE(a.changed().empty()) << what << " draws something";
}

TEST(GdiPixels, EllipsePieAndChordEqualTheirRegions) {
  struct Box {
    // Sizes go from wide through a 7 x 7 circle to a box 3 wide and 43 high, where rounding of the
    // curve is most likely to differ between drawing and region code. All fit in the 48 x 48
    // canvases.
    int l, t, r, b;
  } boxes[] = {{2, 3, 40, 30}, {5, 5, 12, 12}, {0, 0, 47, 20}, {10, 2, 13, 45}, {7, 7, 30, 10}};
  struct Ends {
    // Points that only give the directions of the two radial lines from the box centre; they
    // needn't lie on the ellipse. The last pair is nearly the same direction, so one arc direction
    // gives a sliver and the other almost the full ellipse.
    int xs, ys, xe, ye;
  } ends[] = {{47, 20, 0, 20}, {0, 0, 47, 47}, {30, 0, 0, 30}, {20, 47, 21, 47}};
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  for (const Box& k : boxes) {
    SCOPED_TRACE(::testing::Message() << k.l << "," << k.t << "," << k.r << "," << k.b);
    expect_same(
        [&](HDC dc) {
          Selected p(dc, GetStockObject(NULL_PEN));
          Selected b(dc, blue);
          Ellipse(dc, k.l, k.t, k.r, k.b);
        },
        [&](HDC dc) {
          HRGN r = CreateEllipticRgn(k.l, k.t, k.r, k.b);
          FillRgn(dc, r, blue);
          DeleteObject(r);
        },
        "ellipse");
    for (const Ends& e : ends)
      for (int dir : {AD_COUNTERCLOCKWISE, AD_CLOCKWISE})
        for (bool pie : {true, false}) {
          SCOPED_TRACE(::testing::Message() << "ends " << e.xs << "," << e.ys << " " << e.xe << "," << e.ye
                                            << " dir " << dir << (pie ? " pie" : " chord"));
          // One drawing routine used twice, once painting on a and once between BeginPath and
          // EndPath on b. The arc direction is a setting of the context, so it is set on both.
          auto figure = [&](HDC dc) {
            SetArcDirection(dc, dir);
            (pie ? Pie : Chord)(dc, k.l, k.t, k.r, k.b, e.xs, e.ys, e.xe, e.ye);
          };
          Canvas a(48, 48), b(48, 48);
          {
            Selected p(a.dc, GetStockObject(NULL_PEN));
            Selected s(a.dc, blue);
            figure(a.dc);
          }
          // Between BeginPath and EndPath the figure is recorded and not painted. PathToRegion
          // then turns the closed path into a region that the test owns and deletes, and filling
          // that region has to give the pixels of the painted figure.
          BeginPath(b.dc);
          figure(b.dc);
          EndPath(b.dc);
          HRGN r = PathToRegion(b.dc);
          ASSERT_NE(r, nullptr);
          FillRgn(b.dc, r, blue);
          DeleteObject(r);
          EXPECT_EQ(a.pixels(), b.pixels());
        }
  }
  DeleteObject(blue);
}

TEST(GdiPixels, ArcDirectionPicksTheOtherSide) {
  // From the right middle to the left middle: counter-clockwise goes over the top.
  Canvas ccw(40, 40), cw(40, 40);
  // The box centre is (20, 20). The start ray points right to (40, 20) and the end ray left to (0,
  // 20). A new context runs counter-clockwise, so the first arc crosses the rows above 15 and the
  // clockwise one stays in the lower half.
  Arc(ccw.dc, 0, 0, 40, 40, 40, 20, 0, 20);
  SetArcDirection(cw.dc, AD_CLOCKWISE);
  Arc(cw.dc, 0, 0, 40, 40, 40, 20, 0, 20);
  int ccw_top = 0, cw_top = 0;
  for (auto p : ccw.changed()) ccw_top += p.second < 15;
  for (auto p : cw.changed()) cw_top += p.second < 15;
  EXPECT_GT(ccw_top, 10);
  EXPECT_EQ(cw_top, 0);
}

// The coverage python3 computes with exact fractions: pixel centres inside
// by the rule, a centre on a left edge inside, on a right edge outside,
// edges half-open at their lower end.
std::vector<std::string> python_coverage(const std::vector<std::pair<int, std::vector<POINT>>>& polys, int size) {
  // One input line per polygon: the fill mode first, then x and y of each point in turn. The
  // script answers with one line per polygon of size * size characters, '1' for inside, rows from
  // the top.
  std::ostringstream in;
  for (const auto& [mode, pts] : polys) {
    in << mode;
    for (const POINT& p : pts) in << ' ' << p.x << ' ' << p.y;
    in << '\n';
  }
  // For each row the script collects where edges cross the centre line y + 1/2, with +1 for an
  // edge going down and -1 for one going up. It then walks the pixel centres from left to right:
  // mode 1 counts crossings and tests for odd, any other mode adds the directions and tests for
  // non-zero. Fractions keep the comparison with a centre exact, so centres lying on an edge are
  // decided by the rule and not by rounding.
  const std::string script = R"(
import sys
from fractions import Fraction as F
size = int(sys.argv[1])
for line in sys.stdin:
    v = list(map(int, line.split()))
    mode, pts = v[0], list(zip(v[1::2], v[2::2]))
    out = []
    for y in range(size):
        yc = F(2 * y + 1, 2)
        cross = []
        for i in range(len(pts)):
            (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % len(pts)]
            if y0 == y1:
                continue
            d = 1 if y1 > y0 else -1
            if y0 > y1:
                x0, y0, x1, y1 = x1, y1, x0, y0
            if y0 <= yc < y1:
                cross.append((x0 + (yc - y0) * (x1 - x0) / F(y1 - y0), d))
        cross.sort()
        at, count = 0, 0
        for x in range(size):
            xc = F(2 * x + 1, 2)
            while at < len(cross) and cross[at][0] <= xc:
                count += 1 if mode == 1 else cross[at][1]
                at += 1
            inside = (count % 2 == 1) if mode == 1 else (count != 0)
            out.append('1' if inside else '0')
    print(''.join(out))
)";
  const auto r = zvt::run_child({"python3", "-c", script, std::to_string(size)}, {}, in.str());
  std::vector<std::string> lines;
  std::istringstream s(r.out);
  // If the child gives no output the result is empty. The caller compares the number of lines with
  // the number of polygons and stops there.
  for (std::string l; std::getline(s, l);) lines.push_back(l);
  return lines;
}

TEST(GdiPixels, PolygonsFollowPixelCentresByBothRules) {
  constexpr int kSize = 40;
  std::vector<std::vector<POINT>> shapes = {
      {{2, 2}, {30, 5}, {10, 33}},                                 // a triangle
      {{1, 1}, {20, 1}, {20, 8}, {8, 8}, {8, 30}, {1, 30}},        // concave
      {{20, 1}, {31, 36}, {2, 13}, {38, 13}, {9, 36}},             // a star: the rules differ
      {{3, 3}, {36, 36}, {36, 3}, {3, 36}},                        // a bow tie
      {{0, 0}, {39, 0}, {39, 39}, {0, 39}, {0, 0}, {5, 5}, {5, 30}, {30, 30}, {30, 5}, {5, 5}},  // a hole
  };
  // A fixed seed, so a failing polygon comes back on the next run with the same library.
  std::mt19937 rng(57);
  std::uniform_int_distribution<int> coord(0, kSize - 1), count(3, 8);
  for (int i = 0; i < 10; ++i) {
    std::vector<POINT> pts(static_cast<size_t>(count(rng)));
    for (POINT& p : pts) p = POINT{coord(rng), coord(rng)};
    shapes.push_back(pts);
  }
  std::vector<std::pair<int, std::vector<POINT>>> polys;
  for (const auto& s : shapes)
    for (int mode : {ALTERNATE, WINDING}) polys.push_back({mode, s});
  const auto judged = python_coverage(polys, kSize);
  ASSERT_EQ(judged.size(), polys.size()) << "python3 must judge";
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  for (size_t i = 0; i < polys.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "polygon " << i / 2 << " mode " << polys[i].first);
    const auto& pts = polys[i].second;
    Canvas a(kSize, kSize), b(kSize, kSize);
    SetPolyFillMode(a.dc, polys[i].first);
    {
      Selected p(a.dc, GetStockObject(NULL_PEN));
      Selected s(a.dc, black);
      // The null pen keeps an outline out of the picture, so what is compared is the fill alone.
      Polygon(a.dc, pts.data(), static_cast<int>(pts.size()));
    }
    HRGN r = CreatePolygonRgn(pts.data(), static_cast<int>(pts.size()), polys[i].first);
    FillRgn(b.dc, r, black);
    DeleteObject(r);
    EXPECT_EQ(a.pixels(), b.pixels()) << "Polygon equals its region";
    std::string ours;
    // Row by row from the top, the same order in which the script prints, so the two strings can
    // be compared directly.
    for (uint32_t v : a.pixels()) ours += v == kWhite ? '0' : '1';
    EXPECT_EQ(ours, judged[i]);
  }
  // Checks the test data itself: a star's centre is wound twice, which is even and so outside by
  // the alternate rule, and non-zero and so inside by winding.
  EXPECT_NE(judged[4], judged[5]) << "the star's centre is inside only by winding";
}

// ---- Raster operations

TEST(GdiRaster, BinaryRasterOperationsCombineColourBytes) {
  const COLORREF pen = RGB(0x0F, 0xF0, 0x33);
  const uint32_t dst = 0x80 << 24 | 0x50A0C0;  // alpha 0x80, R 0x50, G 0xA0, B 0xC0
  struct Case {
    int rop;
    // Worked out with the pen as the word 0x0FF033 and the destination as 0x50A0C0. For XOR: 0F ^
    // 50 = 5F, F0 ^ A0 = 50, 33 ^ C0 = F3. For AND: 00, A0, 00.
    uint32_t want;  // colour bytes
  } cases[] = {
      {R2_NOT, 0xAF5F3F},   {R2_MASKPEN, 0x00A000},  {R2_MERGEPEN, 0x5FF0F3}, {R2_XORPEN, 0x5F50F3},
      {R2_COPYPEN, 0x0FF033}, {R2_NOP, 0x50A0C0},   {R2_BLACK, 0},           {R2_WHITE, 0xFFFFFF},
  };
  for (const Case& k : cases) {
    Canvas c(8, 8, dst);
    HPEN p = CreatePen(PS_SOLID, 1, pen);
    {
      Selected s(c.dc, p);
      // SetROP2 returns the previous mode, so this also shows that a new context starts with
      // R2_COPYPEN.
      EXPECT_EQ(SetROP2(c.dc, k.rop), R2_COPYPEN);
      MoveToEx(c.dc, 0, 3, nullptr);
      LineTo(c.dc, 8, 3);
    }
    // The destination's alpha byte 0x80 survives every one of these modes, even R2_WHITE and
    // R2_BLACK, since only the colour bytes are combined.
    EXPECT_EQ(c.at(4, 3), 0x80000000u | k.want) << "rop2 " << k.rop;
    EXPECT_EQ(c.at(4, 4), dst);
    DeleteObject(p);
  }
  Canvas c(2, 2);
  // 17 is outside the range of modes: the call returns 0 and the mode in force stays.
  EXPECT_EQ(SetROP2(c.dc, 17), 0);
  EXPECT_EQ(GetROP2(c.dc), R2_COPYPEN);
}

TEST(GdiRaster, BlitOperationsAndTheAlphaByte) {
  const uint32_t src = 0x40123456, dst = 0xC0F0F0F0;
  const COLORREF brush = RGB(0x11, 0x22, 0x33);
  struct Case {
    DWORD rop;
    // SRCCOPY brings the source's alpha 0x40 along; the other operations leave the destination's
    // 0xC0. Examples for the colour bytes: 12 & F0 = 10 for SRCAND, 12 ^ F0 = E2 for SRCINVERT,
    // and 11 ^ F0 = E1 for PATINVERT with the brush.
    uint32_t want;
  } cases[] = {
      {SRCCOPY, 0x40123456},                   // all four bytes
      {NOTSRCCOPY, 0xC0EDCBA9},                // colour bytes only from here on
      {SRCAND, 0xC0103050},   {SRCPAINT, 0xC0F2F4F6}, {SRCINVERT, 0xC0E2C4A6},
      {PATCOPY, 0xC0112233},  {BLACKNESS, 0xC0000000}, {DSTINVERT, 0xC00F0F0F},
      {PATINVERT, 0xC0E1D2C3},
  };
  for (const Case& k : cases) {
    Canvas s(4, 4, src), d(4, 4, dst);
    HBRUSH b = CreateSolidBrush(brush);
    {
      Selected sel(d.dc, b);
      // Writes (1, 1) to (2, 2) of a 4 x 4 canvas, which leaves a border one pixel wide on all
      // sides to show any write outside.
      ASSERT_TRUE(BitBlt(d.dc, 1, 1, 2, 2, s.dc, 0, 0, k.rop));
    }
    EXPECT_EQ(d.at(1, 1), k.want) << std::hex << k.rop;
    EXPECT_EQ(d.at(2, 2), k.want);
    EXPECT_EQ(d.at(0, 0), dst) << "outside the rectangle";
    EXPECT_EQ(d.at(3, 3), dst);
    DeleteObject(b);
  }
}

TEST(GdiRaster, PatternBrushUsesTheColoursAtTheTimeOfUse) {
  // Rows alternate 0x55 and 0xAA: a checkerboard.
  const BYTE rows[16] = {0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0};
  HBITMAP pat = CreateBitmap(8, 8, 1, 1, rows);
  ASSERT_NE(pat, nullptr);
  HBRUSH brush = CreatePatternBrush(pat);
  ASSERT_NE(brush, nullptr);
  DeleteObject(pat);  // the brush keeps its own copy
  Canvas c(16, 4);
  // The same brush is used twice with different text and background colours. If the colours were
  // fixed when the brush was made, the second round would still show red and blue.
  for (int round = 0; round < 2; ++round) {
    const COLORREF text = round == 0 ? RGB(255, 0, 0) : RGB(0, 255, 0);
    const COLORREF back = round == 0 ? RGB(0, 0, 255) : RGB(255, 255, 0);
    SetTextColor(c.dc, text);
    SetBkColor(c.dc, back);
    const RECT r{0, 0, 16, 4};
    FillRect(c.dc, &r, brush);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 16; ++x) {
        // The highest bit is the leftmost pixel. For y = 0 the row is 0x55 = 01010101: x = 0 is a
        // 0 bit and gets the text colour, x = 1 is a 1 bit and gets the background.
        const bool bit = ((y % 2 == 0 ? 0x55 : 0xAA) >> (7 - x % 8)) & 1;
        const COLORREF want = bit ? back : text;
        // The COLORREF is taken apart and put together again because it holds red in the low byte
        // while the pixel word holds blue there.
        EXPECT_EQ(c.at(x, y) & 0xFFFFFF, (GetRValue(want) << 16) | (GetGValue(want) << 8) | GetBValue(want))
            << x << "," << y << " round " << round;
      }
  }
  DeleteObject(brush);
}

TEST(GdiRaster, MaskBltTakesTheForegroundWhereTheMaskIsOne) {
  const BYTE ones[8] = {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0};
  const BYTE zeros[8] = {};
  const BYTE left_half[8] = {0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0};
  // The raster operation that leaves the destination as it is. Paired with SRCCOPY in MAKEROP4 it
  // makes the mask decide which columns are copied.
  const DWORD keep_dest = 0x00AA0029;
  struct Case {
    const BYTE* mask;
    DWORD rop;
    int copied_columns;  // from the left, of 8
  } cases[] = {{ones, MAKEROP4(keep_dest, SRCCOPY), 0},
               {zeros, MAKEROP4(keep_dest, SRCCOPY), 8},
               {left_half, MAKEROP4(keep_dest, SRCCOPY), 4},
               {left_half, MAKEROP4(SRCCOPY, keep_dest), -4}};
  for (const Case& k : cases) {
    Canvas s(8, 4, 0x7F102030), d(8, 4, 0x00FFFFFF);
    HBITMAP mask = CreateBitmap(8, 4, 1, 1, k.mask);
    ASSERT_TRUE(MaskBlt(d.dc, 0, 0, 8, 4, s.dc, 0, 0, mask, 0, 0, k.rop));
    for (int x = 0; x < 8; ++x) {
      // A positive value counts copied columns at the right edge, a negative one at the left. The
      // mask 0xF0 has its ones in columns 0 to 3: with SRCCOPY for zeros columns 4 to 7 are copied
      // (x >= 8 - 4), with the operations swapped columns 0 to 3 are (x < 4).
      const bool copied = k.copied_columns >= 0 ? x >= 8 - k.copied_columns : x < -k.copied_columns;
      EXPECT_EQ(d.at(x, 1), copied ? 0x7F102030u : 0x00FFFFFFu) << "column " << x;
    }
    DeleteObject(mask);
  }
}

TEST(GdiRaster, MonochromeAndColourConversions) {
  // A monochrome source: 0 bits take the destination's text colour, 1 bits its background.
  const BYTE rows[4] = {0xA0, 0, 0x50, 0};
  HBITMAP mono = CreateBitmap(4, 2, 1, 1, rows);
  HDC mdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mdc, mono);
  Canvas d(4, 2);
  // The colours are set on the destination, the colour side of this copy. In the opposite
  // direction further down the background colour is set on the source context.
  SetTextColor(d.dc, RGB(255, 0, 0));
  SetBkColor(d.dc, RGB(0, 0, 255));
  ASSERT_TRUE(BitBlt(d.dc, 0, 0, 4, 2, mdc, 0, 0, SRCCOPY));
  EXPECT_EQ(d.at(0, 0) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(d.at(1, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(d.at(1, 1) & 0xFFFFFF, 0x0000FFu);
  // Colour onto monochrome: the source's background colour becomes 1 (white).
  Canvas s(4, 2, 0x00123456);
  // One pixel out of eight has the background colour, so exactly that one should turn white in the
  // monochrome bitmap and the rest black.
  s.at(2, 1) = 0x00ABCDEF;
  SetBkColor(s.dc, RGB(0xAB, 0xCD, 0xEF));
  ASSERT_TRUE(BitBlt(mdc, 0, 0, 4, 2, s.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(mdc, 2, 1), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(mdc, 0, 0), RGB(0, 0, 0));
  // The bitmap has to leave its context before it can be deleted.
  SelectObject(mdc, old);
  DeleteObject(mono);
  DeleteDC(mdc);
}

TEST(GdiRaster, StretchBltAndStretchDibits) {
  Canvas s(2, 2);
  s.at(0, 0) = 0xFF000001;
  s.at(1, 0) = 0xFF000002;
  s.at(0, 1) = 0xFF000003;
  s.at(1, 1) = 0xFF000004;
  Canvas d(4, 4, 0);
  ASSERT_TRUE(StretchBlt(d.dc, 0, 0, 4, 4, s.dc, 0, 0, 2, 2, SRCCOPY));
  // Doubling both ways turns each source pixel into a 2 x 2 block.
  const uint32_t want[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(d.at(x, y), 0xFF000000u | want[y][x]);
  // Mirrored by a negative width.
  ASSERT_TRUE(StretchBlt(d.dc, 4, 0, -4, 4, s.dc, 0, 0, 2, 2, SRCCOPY));
  EXPECT_EQ(d.at(0, 0), 0xFF000002u);
  EXPECT_EQ(d.at(3, 0), 0xFF000001u);
  // Bottom-up rows: the first row in memory is the bottom one.
  const uint32_t rows[4] = {0x00000003, 0x00000004, 0x00000001, 0x00000002};
  BITMAPINFO bi = info32(2, 2);
  Canvas e(2, 2, 0);
  // The result is the number of rows copied, 2. The picture has a positive height, so rows[2] and
  // rows[3] form the top row: (0, 0) reads 1 and (1, 1) reads rows[1] = 4.
  EXPECT_EQ(StretchDIBits(e.dc, 0, 0, 2, 2, 0, 0, 2, 2, rows, &bi, DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(e.at(0, 0), 1u);
  EXPECT_EQ(e.at(1, 1), 4u);
  // A source area outside the picture fails.
  EXPECT_FALSE(BitBlt(d.dc, 0, 0, 3, 3, s.dc, 0, 0, SRCCOPY));
}

// A stretched copy takes the same source pixels as the per-pixel path of
// another raster operation (SRCPAINT onto black keeps the source): shrunk,
// grown by uneven ratios, mirrored either way, and clipped.
TEST(GdiRaster, StretchedCopiesSampleAsEveryOtherOperation) {
  Canvas s(6, 4);
  // The low byte y * 16 + x + 1 is different for each source pixel and never 0, so a wrong sample
  // shows as a wrong value and an untouched destination pixel as 0.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) s.at(x, y) = 0xFF000000u | static_cast<uint32_t>(y * 16 + x + 1);
  const struct {
    int x, y, w, h;
    // With it set, drawing is limited to columns 3 to 12 and rows 2 to 8, so the copy starts
    // partway into the source and its sampling must still line up with the unclipped one.
    bool clip;
  } cases[] = {{0, 0, 3, 2, false}, {0, 0, 4, 3, false}, {0, 0, 11, 9, false}, {1, 2, 20, 13, false}, {12, 0, -11, 9, false},
               {0, 12, 11, -9, false}, {2, 1, 17, 11, true}, {0, 0, 7, 23, false}, {19, 14, -19, -14, true}};
  for (const auto& c : cases) {
    Canvas copied(20, 15, 0), painted(20, 15, 0);
    for (Canvas* d : {&copied, &painted}) {
      if (c.clip) {
        HRGN clip = CreateRectRgn(3, 2, 13, 9);
        SelectClipRgn(d->dc, clip);
        // The context works from its own copy of the region, so the handle can go right after
        // SelectClipRgn.
        DeleteObject(clip);
      }
      ASSERT_TRUE(StretchBlt(d->dc, c.x, c.y, c.w, c.h, s.dc, 0, 0, 6, 4, d == &copied ? SRCCOPY : SRCPAINT));
    }
    int differing = 0;
    // The alpha byte is masked out because SRCCOPY writes the source's alpha and SRCPAINT does
    // not.
    for (int i = 0; i < 20 * 15; ++i) differing += (copied.bits[i] & 0xFFFFFF) != (painted.bits[i] & 0xFFFFFF);
    EXPECT_EQ(differing, 0) << c.x << "," << c.y << " " << c.w << "x" << c.h << (c.clip ? " clipped" : "");
    // The first pixel that must be drawn. For {19, 14, -19, -14} the area starts at min(19, 0) = 0
    // and the clip moves it to (3, 2); for {12, 0, -11, 9} without a clip it is (1, 0). Checking
    // it keeps two blank canvases from passing as equal.
    const int left = std::max(std::min(c.x, c.x + c.w), c.clip ? 3 : 0),
              top = std::max(std::min(c.y, c.y + c.h), c.clip ? 2 : 0);
    EXPECT_NE(copied.at(left, top) & 0xFFFFFF, 0u) << "drawn: " << c.w << "x" << c.h;
  }
}

// Copies reach exactly the pixels inside the destination, the picture and
// the clip, whatever the clip's shape: none, one rectangle, empty, two
// rectangles, reaching past the picture, and with the window origin moved.
TEST(GdiRaster, CopiesLandOnlyInsideTheClip) {
  Canvas s(6, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) s.at(x, y) = 0xFF000000u | static_cast<uint32_t>(y * 16 + x + 1);
  // An empty clip and no clip are opposites: the empty one lets nothing through, having none
  // limits drawing to the picture only.
  enum Clip { kNoClip, kOneRect, kEmptyClip, kTwoRects, kPastPicture };
  const struct {
    Clip clip;
    int origin;  // window origin, both axes
    int w, h;    // destination size at (2, 1); 6 x 4 is a plain copy
  } cases[] = {{kNoClip, 0, 6, 4}, {kOneRect, 0, 6, 4}, {kEmptyClip, 0, 6, 4}, {kTwoRects, 0, 6, 4}, {kPastPicture, 0, 6, 4},
               {kOneRect, 0, 11, 9}, {kTwoRects, 0, 11, 9}, {kPastPicture, 0, 13, 7}, {kOneRect, 2, 6, 4}, {kTwoRects, -1, 11, 9}};
  for (const auto& c : cases) {
    Canvas d(12, 10, 0);
    HRGN clip = nullptr;
    switch (c.clip) {
      case kNoClip: break;
      case kOneRect: clip = CreateRectRgn(3, 2, 9, 6); break;
      case kEmptyClip: clip = CreateRectRgn(0, 0, 0, 0); break;
      case kTwoRects: {
        clip = CreateRectRgn(0, 0, 4, 3);
        HRGN other = CreateRectRgn(6, 4, 12, 10);
        CombineRgn(clip, clip, other, RGN_OR);
        DeleteObject(other);
        break;
      }
      case kPastPicture: clip = CreateRectRgn(5, 3, 40, 40); break;
    }
    if (clip != nullptr) SelectClipRgn(d.dc, clip);
    SetWindowOrgEx(d.dc, c.origin, c.origin, nullptr);
    // Success is expected even when the clip is empty or part of the destination lies outside the
    // picture; clipping away pixels isn't a failure.
    ASSERT_TRUE(StretchBlt(d.dc, 2, 1, c.w, c.h, s.dc, 0, 0, 6, 4, SRCCOPY));
    const std::string what = std::to_string(c.clip) + " origin " + std::to_string(c.origin) + " " +
                             std::to_string(c.w) + "x" + std::to_string(c.h);
    for (int y = 0; y < d.h; ++y)
      for (int x = 0; x < d.w; ++x) {
        // Device pixel (x, y) is logical (x + origin, y + origin); the clip is in device pixels.
        const int lx = x + c.origin, ly = y + c.origin;
        const bool in_dst = lx >= 2 && lx < 2 + c.w && ly >= 1 && ly < 1 + c.h;
        // The test keeps its own region handle alive until after this loop, since it is asked
        // about every pixel.
        const bool in_clip = clip == nullptr || PtInRegion(clip, x, y) != FALSE;
        EXPECT_EQ(d.at(x, y) != 0, in_dst && in_clip) << what << " at " << x << "," << y;
      }
    if (clip != nullptr) DeleteObject(clip);
  }
}

// ---- Alpha

TEST(GdiAlpha, SectionsStartZeroedAndDrawingKeepsAlpha) {
  Canvas c(32, 32);
  const BITMAPINFO bi = info32(4, -4);
  void* bits = nullptr;
  HBITMAP fresh = CreateDIBSection(c.dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(fresh, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(static_cast<uint32_t*>(bits)[i], 0u);
  DIBSECTION ds{};
  // Asking with the larger DIBSECTION returns the section's details; the size written comes back
  // as the result. bmBits must be the same address that CreateDIBSection gave out.
  ASSERT_EQ(GetObjectW(fresh, sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmBits, bits);
  EXPECT_EQ(ds.dsBitfields[0], 0x00FF0000u);
  DeleteObject(fresh);

  // An alpha of 0x40 is one that no brush, pen or gradient below carries, so a drawing call that
  // wrote the whole word would be noticed.
  for (int i = 0; i < 32 * 32; ++i) c.bits[i] = 0x40FFFFFF;
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // Selected for the polygon and ellipse, which fill with the context's brush; FillRect takes its
  // brush as an argument.
  Selected b(c.dc, red);
  const RECT r{0, 0, 10, 10};
  FillRect(c.dc, &r, red);
  MoveToEx(c.dc, 0, 20, nullptr);
  LineTo(c.dc, 31, 25);
  Ellipse(c.dc, 10, 0, 30, 20);
  const POINT tri[] = {{0, 31}, {15, 12}, {31, 31}};
  Polygon(c.dc, tri, 3);
  // Vertex colours are 16 bits per channel: red on the left at x = 0 and blue on the right at x =
  // 32. The second vertex has an alpha of 0xFF00, which must not reach the pixels.
  TRIVERTEX v[2] = {{0, 0, 0xFF00, 0, 0, 0}, {32, 32, 0, 0, 0xFF00, 0xFF00}};
  GRADIENT_RECT gr{0, 1};
  const RECT inv{5, 5, 25, 25};
  InvertRect(c.dc, &inv);
  size_t changed = 0;
  for (int i = 0; i < 32 * 32; ++i) {
    EXPECT_EQ(c.bits[i] >> 24, 0x40u) << i;
    changed += (c.bits[i] & 0xFFFFFF) != 0xFFFFFF;
  }
  // The alpha check alone would pass if nothing had been drawn, so a fair share of the 1024 pixels
  // must have a new colour.
  EXPECT_GT(changed, 300u);
  ASSERT_TRUE(GradientFill(c.dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_H));
  EXPECT_EQ(c.at(0, 5), 0x40FF0000u) << "the first column has the first colour";
  // At x = 16 of 32 red has fallen to half and blue risen to half, 0x7F80 each, and the high byte
  // 0x7F is what is stored.
  EXPECT_EQ(c.at(16, 5), 0x407F007Fu) << "halfway: 0xFF00 / 2 is 0x7F80";
  for (int i = 0; i < 32 * 32; ++i) EXPECT_EQ(c.bits[i] >> 24, 0x40u);
  // The red brush is still selected until the end of the scope, and a selected object isn't
  // deleted, so another brush takes its place first.
  SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
}

TEST(GdiAlpha, TopDownSectionsHoldTheTopRowFirst) {
  HDC dc = CreateCompatibleDC(nullptr);
  uint32_t* bits = nullptr;
  HBITMAP b = plat::top_down_section(dc, 3, 2, &bits);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(bits, nullptr);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(bits[i], 0u) << i;
  HGDIOBJ old = SelectObject(dc, b);
  SetPixel(dc, 2, 0, RGB(0x12, 0x34, 0x56));
  SetPixel(dc, 0, 1, RGB(0xAB, 0, 0));
  // Ends any batched drawing before the pixels are read straight from memory.
  GdiFlush();
  EXPECT_EQ(bits[2], 0x123456u) << "the top row first, 0x00RRGGBB";
  // Index 3 is the first pixel of the second row, since the section is 3 wide.
  EXPECT_EQ(bits[3], 0xAB0000u);
  SelectObject(dc, old);
  DeleteObject(b);
  // Points bits at something non-null, so the check below shows that a failed call clears it and
  // doesn't just leave an old null.
  bits = reinterpret_cast<uint32_t*>(&old);
  EXPECT_EQ(plat::top_down_section(dc, 0, 2, &bits), nullptr);
  EXPECT_EQ(bits, nullptr) << "no pixels without a bitmap";
  DeleteDC(dc);
}

TEST(GdiAlpha, AlphaBlendIsPremultipliedSourceOver) {
  struct Case {
    uint32_t src, dst;
    BYTE constant;
    BYTE format;
    // Source colours are already multiplied by their alpha. First case: alpha 0x80 = 128 leaves
    // 127/255 of the destination, so blue is 0x10 + 127 = 0x8F. Fourth case: a constant of 128
    // halves all four bytes, FF to 80 and 30 to 18.
    uint32_t want;
  } cases[] = {
      {0x80402010, 0xFF0000FF, 255, AC_SRC_ALPHA, 0xFF40208F},   // half-covered source over blue
      {0x00000000, 0x12345678, 255, AC_SRC_ALPHA, 0x12345678},   // transparent source
      {0xFF102030, 0x12345678, 255, AC_SRC_ALPHA, 0xFF102030},   // opaque source
      {0xFF102030, 0x00000000, 128, AC_SRC_ALPHA, 0x80081018},   // scaled by the constant
      {0x00FF0000, 0xFF0000FF, 128, 0, 0x8080007F},              // no per-pixel alpha: constant only
  };
  for (const Case& k : cases) {
    Canvas s(2, 2, k.src), d(2, 2, k.dst);
    ASSERT_TRUE(AlphaBlend(d.dc, 0, 0, 2, 2, s.dc, 0, 0, 2, 2, BLENDFUNCTION{AC_SRC_OVER, 0, k.constant, k.format}));
    for (int sh = 0; sh < 32; sh += 8)
      EXPECT_NEAR(static_cast<int>((d.at(1, 1) >> sh) & 0xFF), static_cast<int>((k.want >> sh) & 0xFF), 1)
          << std::hex << k.src << " over " << k.dst << " byte " << sh / 8;
  }
  Canvas s(2, 2), d(2, 2);
  // A negative width mirrors in StretchBlt, but AlphaBlend refuses it. The second call reads
  // source columns 1 and 2 of a picture only 2 wide.
  EXPECT_FALSE(AlphaBlend(d.dc, 0, 0, -1, 2, s.dc, 0, 0, 2, 2, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}));
  EXPECT_FALSE(AlphaBlend(d.dc, 0, 0, 2, 2, s.dc, 1, 0, 2, 2, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}))
      << "the source area leaves the source";
}

// Rows wide enough for the four-pixel road and a tail, every pixel exact,
// with per-pixel alpha, with it scaled by a constant, and with the constant
// alone.
TEST(GdiAlpha, AlphaBlendRowsAreExactOnEveryRoad) {
  // 11 pixels make two groups of four and a tail of three in each row.
  constexpr int kWide = 11, kHigh = 3;
  const BLENDFUNCTION blends[] = {{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA},
                                  {AC_SRC_OVER, 0, 128, AC_SRC_ALPHA},
                                  {AC_SRC_OVER, 0, 77, 0}};
  // Multiplies two bytes as fractions of 255, rounded to the nearest. For example 255 * 128 / 255
  // = 128 and 128 * 128 / 255 = 64.25, which gives 64.
  auto scaled = [](uint32_t v, uint32_t k) { return static_cast<uint32_t>(std::lround(v * k / 255.0)); };
  for (const BLENDFUNCTION& bf : blends) {
    Canvas s(kWide, kHigh), d(kWide, kHigh);
    std::vector<uint32_t> before(kWide * kHigh);
    uint32_t seed = 12345;
    // A small generator with a fixed seed. Callers that need a byte take the top one, since the
    // low bits of such a generator repeat after short runs.
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < kWide * kHigh; ++i) {
      // Every fifth pixel is fully transparent and, of the others, every seventh fully opaque, so
      // those edge values turn up among the random ones.
      const uint32_t a = i % 5 == 0 ? 0 : i % 7 == 0 ? 255 : next() >> 24;
      uint32_t px = a << 24;
      // The remainder by a + 1 keeps each colour byte at or below the alpha, as premultiplied
      // pixels need: with a = 100 the byte is 0 to 100.
      for (int sh = 0; sh < 24; sh += 8) px |= (a == 0 ? 0 : (next() >> 24) % (a + 1)) << sh;
      s.bits[i] = px;
      // The destination is copied aside, because the blend overwrites it and the expected value
      // needs the old pixel.
      d.bits[i] = before[i] = next();
    }
    ASSERT_TRUE(AlphaBlend(d.dc, 0, 0, kWide, kHigh, s.dc, 0, 0, kWide, kHigh, bf));
    const uint32_t k = bf.SourceConstantAlpha;
    for (int i = 0; i < kWide * kHigh; ++i) {
      // The share of the destination that stays. With per-pixel alpha it is what the scaled source
      // alpha leaves: alpha 255 and constant 128 give 255 - 128 = 127. Without it the constant
      // alone counts: 255 - 77 = 178 for every pixel.
      const uint32_t inv = bf.AlphaFormat == AC_SRC_ALPHA ? 255 - scaled(s.bits[i] >> 24, k) : 255 - k;
      uint32_t want = 0;
      for (int sh = 0; sh < 32; sh += 8) {
        // Each product is rounded on its own before the sum. Alpha goes through the same formula
        // as the colours, and the sum is capped at 255 so it can't carry into the next byte.
        const uint32_t v = scaled((s.bits[i] >> sh) & 0xFF, k) + scaled((before[i] >> sh) & 0xFF, inv);
        want |= std::min<uint32_t>(v, 255) << sh;
      }
      EXPECT_EQ(d.bits[i], want) << "constant " << k << ", pixel " << i << std::hex << ": " << s.bits[i] << " over "
                                 << before[i];
    }
  }
}

// ---- Regions

std::vector<RECT> rects_of(HRGN r) {
  const DWORD n = GetRegionData(r, 0, nullptr);
  std::vector<char> buf(n);
  auto* data = reinterpret_cast<RGNDATA*>(buf.data());
  EXPECT_EQ(GetRegionData(r, n, data), n);
  std::vector<RECT> out(data->rdh.nCount);
  std::memcpy(out.data(), buf.data() + sizeof(RGNDATAHEADER), out.size() * sizeof(RECT));
  return out;
}

// The order counts: the same rectangles in another order compare as different. Comparing bytes
// works because a RECT is four LONGs without gaps.
bool same_rects(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::memcmp(&a[i], &b[i], sizeof(RECT)) != 0) return false;
  return true;
}

TEST(GdiRegion, CombineAnswersTheKind) {
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), far = CreateRectRgn(20, 20, 30, 30);
  // d is only a destination: CombineRgn needs an existing region to write into. none has its left
  // edge equal to its right edge and so holds no pixels despite its height.
  HRGN d = CreateRectRgn(0, 0, 0, 0), none = CreateRectRgn(3, 3, 3, 9);
  struct Case {
    HRGN x, y;
    // The kind describes the result. a AND b is the single rectangle (5, 5, 10, 10) and so simple;
    // their union and difference need several rectangles; a minus itself is empty.
    int mode, kind;
  } cases[] = {{a, b, RGN_AND, SIMPLEREGION}, {a, far, RGN_AND, NULLREGION}, {a, b, RGN_OR, COMPLEXREGION},
               {a, b, RGN_XOR, COMPLEXREGION}, {a, b, RGN_DIFF, COMPLEXREGION}, {a, a, RGN_DIFF, NULLREGION},
               {a, nullptr, RGN_COPY, SIMPLEREGION}, {none, none, RGN_OR, NULLREGION}};
  for (const Case& k : cases) EXPECT_EQ(CombineRgn(d, k.x, k.y, k.mode), k.kind) << k.mode;
  // 9 is not a combine mode.
  EXPECT_EQ(CombineRgn(d, a, b, 9), ERROR);
  RECT box{};
  CombineRgn(d, a, b, RGN_OR);
  EXPECT_EQ(GetRgnBox(d, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.bottom, 15);
  for (HRGN r : {a, b, far, d, none}) DeleteObject(r);
}

TEST(GdiRegion, DataIsBanded) {
  // Two overlapping rectangles: three bands.
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15);
  // The destination may also be a source; the result replaces what a held.
  CombineRgn(a, a, b, RGN_OR);
  // The union is cut at every row where its outline changes: rows 0 to 4 hold 0 to 10, rows 5 to 9
  // hold the merged span 0 to 15, and rows 10 to 14 hold 5 to 15.
  EXPECT_TRUE(same_rects(rects_of(a), {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}));
  // Touching rectangles merge; equal neighbouring bands join.
  HRGN c = CreateRectRgn(0, 0, 5, 5), e = CreateRectRgn(5, 0, 9, 5), f = CreateRectRgn(0, 5, 9, 8);
  CombineRgn(c, c, e, RGN_OR);
  CombineRgn(c, c, f, RGN_OR);
  EXPECT_TRUE(same_rects(rects_of(c), {{0, 0, 9, 8}}));
  // A hole: sorted by top, then left.
  HRGN g = CreateRectRgn(0, 0, 9, 9), hole = CreateRectRgn(3, 3, 6, 6);
  EXPECT_EQ(CombineRgn(g, g, hole, RGN_DIFF), COMPLEXREGION);
  // The rows beside the hole form one band of two rectangles, so four rectangles in three bands.
  EXPECT_TRUE(same_rects(rects_of(g), {{0, 0, 9, 3}, {0, 3, 3, 6}, {6, 3, 9, 6}, {0, 6, 9, 9}}));

  // Size rules: a null buffer asks, a small one gets 0 and no writes.
  const DWORD need = GetRegionData(g, 0, nullptr);
  EXPECT_EQ(need, sizeof(RGNDATAHEADER) + 4 * sizeof(RECT));
  // One byte short, filled with a pattern, to show that a refused call writes nothing, not even
  // the header.
  std::vector<unsigned char> small(need - 1, 0xCD);
  EXPECT_EQ(GetRegionData(g, need - 1, reinterpret_cast<RGNDATA*>(small.data())), 0u);
  for (unsigned char ch : small) EXPECT_EQ(ch, 0xCD);
  // ExtCreateRegion gives the same region back.
  std::vector<char> buf(need);
  GetRegionData(g, need, reinterpret_cast<RGNDATA*>(buf.data()));
  HRGN back = ExtCreateRegion(nullptr, need, reinterpret_cast<RGNDATA*>(buf.data()));
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(EqualRgn(back, g));
  // A count beyond the size is refused.
  reinterpret_cast<RGNDATA*>(buf.data())->rdh.nCount = 1000;
  EXPECT_EQ(ExtCreateRegion(nullptr, need, reinterpret_cast<RGNDATA*>(buf.data())), nullptr);
  reinterpret_cast<RGNDATA*>(buf.data())->rdh.nCount = 0xFFFFFFFF;
  EXPECT_EQ(ExtCreateRegion(nullptr, need, reinterpret_cast<RGNDATA*>(buf.data())), nullptr);
  for (HRGN r : {a, b, c, e, f, g, hole, back}) DeleteObject(r);
}

// The banded form's rules, checked on the data.
void expect_banded(const std::vector<RECT>& rs) {
  for (size_t i = 0; i < rs.size(); ++i) {
    const RECT& r = rs[i];
    ASSERT_LT(r.left, r.right);
    ASSERT_LT(r.top, r.bottom);
    if (i == 0) continue;
    const RECT& p = rs[i - 1];
    if (p.top == r.top) {
      ASSERT_EQ(p.bottom, r.bottom) << "one band, one height";
      // Strictly less, because two rectangles of a band that touch would have to be one.
      ASSERT_LT(p.right, r.left) << "sorted, touching ones merged";
    } else {
      ASSERT_GE(r.top, p.bottom) << "bands do not overlap";
    }
  }
  // Neighbouring bands that touch differ.
  size_t start = 0;
  std::vector<std::pair<size_t, size_t>> bands;
  // Collects the bands as index ranges [start, end). The loop runs one step past the last
  // rectangle to close the final band, and both the push and the move of start belong to the if.
  for (size_t i = 1; i <= rs.size(); ++i)
    if (i == rs.size() || rs[i].top != rs[start].top) bands.push_back({start, i}), start = i;
  for (size_t k = 1; k < bands.size(); ++k) {
    const auto [a0, a1] = bands[k - 1];
    const auto [b0, b1] = bands[k];
    // Bands with a gap between them, or with different numbers of rectangles, can't be joined, so
    // they need no closer look.
    if (rs[a0].bottom != rs[b0].top || a1 - a0 != b1 - b0) continue;
    bool same = true;
    for (size_t i = 0; i < a1 - a0; ++i) same = same && rs[a0 + i].left == rs[b0 + i].left && rs[a0 + i].right == rs[b0 + i].right;
    ASSERT_FALSE(same) << "equal touching bands are joined";
  }
}

// Intersections of one rectangle with a rectangle or with a region of
// several: the pixels both hold, in banded form, with their box.
TEST(GdiRegion, ARectangleIntersectsToThePixelsBothHold) {
  struct Case {
    const char* name;
    RECT a;
    std::vector<RECT> b;
  };
  const Case cases[] = {
      {"overlapping", {2, 3, 12, 10}, {{6, 1, 20, 7}}},
      {"one inside the other", {2, 3, 12, 10}, {{4, 4, 6, 6}}},
      {"the same", {2, 3, 12, 10}, {{2, 3, 12, 10}}},
      {"edges touching", {2, 3, 12, 10}, {{12, 3, 20, 10}}},
      {"apart", {2, 3, 12, 10}, {{14, 12, 20, 20}}},
      {"holding a region", {0, 0, 24, 24}, {{1, 1, 5, 5}, {8, 2, 12, 20}, {3, 15, 22, 18}}},
      {"cutting a region", {4, 4, 10, 16}, {{1, 1, 5, 5}, {8, 2, 12, 20}, {3, 15, 22, 18}}},
  };
  for (const Case& k : cases) {
    // Both argument orders are tried because the result must not depend on which side is the
    // single rectangle.
    for (const bool rect_first : {true, false}) {
      SCOPED_TRACE(std::string(k.name) + (rect_first ? ", rectangle first" : ", rectangle second"));
      HRGN a = CreateRectRgnIndirect(&k.a);
      HRGN b = CreateRectRgn(0, 0, 0, 0);
      for (const RECT& q : k.b) {
        HRGN one = CreateRectRgnIndirect(&q);
        // Built up by union, so an entry with several overlapping rectangles becomes one region in
        // banded form.
        CombineRgn(b, b, one, RGN_OR);
        DeleteObject(one);
      }
      HRGN d = CreateRectRgn(0, 0, 0, 0);
      CombineRgn(d, rect_first ? a : b, rect_first ? b : a, RGN_AND);
      expect_banded(rects_of(d));
      // Starts inside out, so the first shared pixel sets all four sides. For (2, 3, 12, 10) with
      // (6, 1, 20, 7) it ends as (6, 3, 12, 7).
      RECT want_box{25, 25, 0, 0};
      for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 25; ++x) {
          const bool want = PtInRegion(a, x, y) != 0 && PtInRegion(b, x, y) != 0;
          ASSERT_EQ(PtInRegion(d, x, y) != 0, want) << x << "," << y;
          if (want) {
            want_box = RECT{std::min<LONG>(want_box.left, x), std::min<LONG>(want_box.top, y),
                            std::max<LONG>(want_box.right, x + 1), std::max<LONG>(want_box.bottom, y + 1)};
          }
        }
      }
      // Right is x + 1 for any pixel found and so at least 1; a 0 means there was none, and an
      // empty region reports a box of zeros.
      if (want_box.right == 0) want_box = RECT{0, 0, 0, 0};
      // Filled with -1 so that a box left unwritten for an empty region is noticed.
      RECT box{-1, -1, -1, -1};
      GetRgnBox(d, &box);
      EXPECT_TRUE(same_rects({box}, {want_box}));
      DeleteObject(d);
      DeleteObject(b);
      DeleteObject(a);
    }
  }
}

TEST(GdiRegion, RandomCombinationsMatchPixelSets) {
  std::mt19937 rng(1957);
  // Edges go up to 24, so pixels 0 to 24 in the 25 x 25 scan cover all regions and one row and
  // column beyond them.
  std::uniform_int_distribution<int> c(0, 24);
  const int modes[] = {RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF};
  for (int round = 0; round < 60; ++round) {
    // From one rectangle (the whole bands above and below it pass through)
    // to eight.
    auto random_region = [&](std::vector<RECT>& rs, int count) {
      HRGN r = CreateRectRgn(0, 0, 0, 0);
      for (int i = 0; i < count; ++i) {
        RECT q{c(rng), c(rng), c(rng), c(rng)};
        // Puts the edges in order. Equal edges are left in, so some rectangles are empty and must
        // add nothing.
        if (q.left > q.right) std::swap(q.left, q.right);
        if (q.top > q.bottom) std::swap(q.top, q.bottom);
        rs.push_back(q);
        HRGN one = CreateRectRgnIndirect(&q);
        CombineRgn(r, r, one, RGN_OR);
        DeleteObject(one);
      }
      return r;
    };
    std::vector<RECT> ra, rb;
    // The number of rectangles in a goes through 1 to 8 and the one in b rises after every eight
    // rounds: round 0 has 1 and 1, round 9 has 2 and 2, round 59 has 4 and 8.
    HRGN a = random_region(ra, 1 + round % 8), b = random_region(rb, 1 + (round / 8) % 8);
    // Membership is worked out from the plain rectangles, not from the region code being tested,
    // so an error in the unions above shows up too.
    auto in = [](const std::vector<RECT>& rs, int x, int y) {
      for (const RECT& q : rs)
        if (x >= q.left && x < q.right && y >= q.top && y < q.bottom) return true;
      return false;
    };
    for (int mode : modes) {
      HRGN d = CreateRectRgn(0, 0, 0, 0);
      CombineRgn(d, a, b, mode);
      const auto rs = rects_of(d);
      expect_banded(rs);
      RECT want_box{25, 25, 0, 0};
      for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 25; ++x) {
          const bool ia = in(ra, x, y), ib = in(rb, x, y);
          const bool want = mode == RGN_AND ? ia && ib : mode == RGN_OR ? ia || ib : mode == RGN_XOR ? ia != ib : ia && !ib;
          ASSERT_EQ(PtInRegion(d, x, y) != 0, want) << "round " << round << " mode " << mode << " at " << x << "," << y;
          if (want) want_box = RECT{std::min<LONG>(want_box.left, x), std::min<LONG>(want_box.top, y),
                                    std::max<LONG>(want_box.right, x + 1), std::max<LONG>(want_box.bottom, y + 1)};
        }
      if (want_box.right == 0) want_box = RECT{0, 0, 0, 0};
      RECT box{-1, -1, -1, -1};
      GetRgnBox(d, &box);
      EXPECT_TRUE(same_rects({box}, {want_box})) << "round " << round << " mode " << mode;
      DeleteObject(d);
    }
    DeleteObject(a);
    DeleteObject(b);
  }
}

// ---- Clipping

TEST(GdiClip, SelectExtSelectExcludeAndWindowOrigin) {
  Canvas c(20, 20);
  HRGN r = CreateRectRgn(2, 2, 12, 12);
  // 0 means the context has no clip region; r keeps its content and is selected next.
  EXPECT_EQ(GetClipRgn(c.dc, r), 0) << "no clip yet";
  EXPECT_EQ(SelectClipRgn(c.dc, r), SIMPLEREGION);
  EXPECT_EQ(ExcludeClipRect(c.dc, 4, 4, 6, 6), COMPLEXREGION);
  HRGN got = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(c.dc, got), 1);
  HRGN want = CreateRectRgn(2, 2, 12, 12), hole = CreateRectRgn(4, 4, 6, 6);
  CombineRgn(want, want, hole, RGN_DIFF);
  EXPECT_TRUE(EqualRgn(got, want));
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  const RECT all{0, 0, 20, 20};
  FillRect(c.dc, &all, black);
  // The clip is 10 x 10 with a 2 x 2 hole, and the fill asks for the whole canvas.
  EXPECT_EQ(c.changed().size(), 100u - 4u);

  // Modes with a region, and a null region with RGN_COPY.
  struct Case {
    int mode;
    size_t pixels;
  } cases[] = {{RGN_AND, 16}, {RGN_OR, 100 + 36 - 16}, {RGN_XOR, 100 + 36 - 32}, {RGN_DIFF, 100 - 16}, {RGN_COPY, 36}};
  HRGN other = CreateRectRgn(8, 8, 14, 14);
  for (const Case& k : cases) {
    Canvas d(20, 20);
    SelectClipRgn(d.dc, r);
    EXPECT_NE(ExtSelectClipRgn(d.dc, other, k.mode), ERROR);
    FillRect(d.dc, &all, black);
    EXPECT_EQ(d.changed().size(), k.pixels) << "mode " << k.mode;
  }
  Canvas d(20, 20);
  SelectClipRgn(d.dc, r);
  EXPECT_EQ(ExtSelectClipRgn(d.dc, nullptr, RGN_AND), ERROR) << "a null region only copies";
  // Copying a null region removes the clip, so the context is limited by its bitmap alone and
  // GetClipRgn answers 0 again.
  EXPECT_EQ(ExtSelectClipRgn(d.dc, nullptr, RGN_COPY), SIMPLEREGION);
  EXPECT_EQ(GetClipRgn(d.dc, got), 0);

  // Clip regions stay in device units; ExcludeClipRect takes logical ones.
  Canvas e(20, 20);
  SetWindowOrgEx(e.dc, 5, 5, nullptr);
  SelectClipRgn(e.dc, r);
  ExcludeClipRect(e.dc, 7, 7, 9, 9);  // device 2..4
  // The rectangle is logical: with the origin at 5 it covers device -5 to 15, still more than the
  // clip, so the clip alone shapes the result.
  FillRect(e.dc, &all, black);
  std::set<std::pair<int, int>> expect = rect_pixels(2, 2, 12, 12);
  for (auto p : rect_pixels(2, 2, 4, 4)) expect.erase(p);
  EXPECT_EQ(e.changed(), expect);
  RECT box{};
  EXPECT_EQ(GetClipBox(e.dc, &box), COMPLEXREGION);
  // The clip starts at device column 2, as its lower rows reach that far left despite the removed
  // corner, and 2 + 5 = 7 in logical units.
  EXPECT_EQ(box.left, 7) << "logical";
  for (HRGN x : {r, got, want, hole, other}) DeleteObject(x);
}

// ---- Objects and sizes

TEST(GdiObjects, SelectedObjectsAreNotDeleted) {
  Canvas c(4, 4);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  HGDIOBJ old = SelectObject(c.dc, pen);
  // Refused while the pen is in a context. The handle still works afterwards, and deleting
  // succeeds once the old pen is back.
  EXPECT_FALSE(DeleteObject(pen)) << "selected";
  EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
  SelectObject(c.dc, old);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_EQ(GetObjectType(pen), 0u);
  EXPECT_FALSE(DeleteObject(c.bmp)) << "the canvas bitmap is selected";
  // Deleting a stock object reports success yet changes nothing, so code may delete whatever
  // handle it holds.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN))) << "stock objects stay";
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), OBJ_PEN);
  EXPECT_EQ(GetObjectType(c.dc), OBJ_MEMDC);
  // Handles are neither kernel handles nor windows.
  const auto v = reinterpret_cast<uintptr_t>(c.dc);
  // Kernel handles are multiples of four, so a value that isn't one can't be taken for one of
  // them.
  EXPECT_NE(v % 4, 0u);
  EXPECT_GE(v, 0x10000u);
}

// A bitmap is in one memory context at a time, but the stock bitmap that
// new contexts start with goes back into any of them.
TEST(GdiObjects, ABitmapIsInOneContextTheStockBitmapInAny) {
  const HDC a = CreateCompatibleDC(nullptr);
  const HDC b = CreateCompatibleDC(nullptr);
  const HGDIOBJ stock = GetCurrentObject(b, OBJ_BITMAP);
  EXPECT_EQ(GetCurrentObject(a, OBJ_BITMAP), stock);
  const HBITMAP own = CreateCompatibleBitmap(a, 4, 4);
  EXPECT_EQ(SelectObject(a, own), stock);
  // The refusal leaves b as it was. Once a has its stock bitmap back, own is free and can be
  // deleted.
  EXPECT_EQ(SelectObject(b, own), nullptr) << "already in a";
  EXPECT_EQ(SelectObject(a, stock), own);
  EXPECT_EQ(GetCurrentObject(a, OBJ_BITMAP), stock);
  EXPECT_TRUE(DeleteObject(own));
  for (HDC dc : {a, b}) EXPECT_TRUE(DeleteDC(dc));
}

TEST(GdiObjects, ScreenCapsAndBadSizes) {
  Canvas c(2, 2);
  EXPECT_EQ(GetDeviceCaps(c.dc, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(c.dc, RASTERCAPS) & RC_PALETTE, 0);
  EXPECT_EQ(GetDeviceCaps(c.dc, LOGPIXELSX), 96);
  EXPECT_EQ(GetNearestColor(c.dc, RGB(1, 2, 3)), RGB(1, 2, 3));
  HBITMAP compat = CreateCompatibleBitmap(c.dc, 3, 3);
  BITMAP bm{};
  ASSERT_EQ(GetObjectW(compat, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmBitsPixel, 32);
  // A compatible bitmap is not a section, so there is no address for its pixels.
  EXPECT_EQ(bm.bmBits, nullptr);
  DeleteObject(compat);

  struct Case {
    LONG w, h;
  } bad[] = {{0, 4}, {-4, 4}, {4, 0}, {40000, 4}, {32767, 32767}, {0x7FFFFFFF, -0x7FFFFFFF}, {1, INT32_MIN}};
  for (const Case& k : bad) {
    const BITMAPINFO bi = info32(k.w, k.h);
    // A non-null start value shows that the failed call sets the pointer to null.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(c.dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr) << k.w << "x" << k.h;
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(CreateBitmap(k.w, k.h, 1, 32, nullptr), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(c.dc, k.w == 0 ? -1 : k.w, k.h), nullptr);
    const uint32_t px = 0;
    const BITMAPINFO dib = info32(k.w, k.h);
    EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 2, 2, 0, 0, 1, 1, &px, &dib, DIB_RGB_COLORS, SRCCOPY), 0);
  }
  BITMAPINFO wrong = info32(2, 2);
  // The red and blue masks are swapped compared with info32(); sections accept one layout only.
  const DWORD masks[3] = {0xFF, 0xFF00, 0xFF0000};
  std::memcpy(wrong.bmiColors, masks, sizeof masks);
  void* bits = nullptr;
  EXPECT_EQ(CreateDIBSection(c.dc, &wrong, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr) << "other masks";
}

// ---- Icons and cursors

TEST(GdiIcon, MonochromeMasksAndColourImages) {
  // Four columns: AND 0 XOR 0 (black), AND 0 XOR 1 (white), AND 1 XOR 0 (kept), AND 1 XOR 1 (inverted).
  const BYTE bits[16] = {0x30, 0, 0x30, 0, 0x30, 0, 0x30, 0, 0x50, 0, 0x50, 0, 0x50, 0, 0x50, 0};
  HBITMAP mask = CreateBitmap(4, 8, 1, 1, bits);
  ICONINFO ii{FALSE, 2, 3, mask, nullptr};
  HICON mono = CreateIconIndirect(&ii);
  ASSERT_NE(mono, nullptr);
  Canvas c(8, 8, 0x7F123456);
  ASSERT_TRUE(DrawIconEx(c.dc, 1, 1, mono, 0, 0, 0, nullptr, DI_NORMAL));
  // The result is (pixel AND mask) XOR image on the colour bytes: column 3 turns 123456 into
  // EDCBA9. The alpha 0x7F stays throughout.
  const uint32_t want[4] = {0x7F000000, 0x7FFFFFFF, 0x7F123456, 0x7FEDCBA9};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(c.at(1 + x, 2), want[x]) << "column " << x;
  EXPECT_EQ(c.at(5, 2), 0x7F123456u) << "outside";
  ICONINFO back{};
  ASSERT_TRUE(GetIconInfo(mono, &back));
  EXPECT_EQ(back.xHotspot, 2u);
  EXPECT_EQ(back.yHotspot, 3u);
  EXPECT_EQ(back.hbmColor, nullptr);
  BITMAP bm{};
  GetObjectW(back.hbmMask, sizeof bm, &bm);
  EXPECT_EQ(bm.bmHeight, 8);
  // GetIconInfo hands out bitmaps that belong to the caller, so they are deleted here.
  DeleteObject(back.hbmMask);

  // A colour image with a mask; a 32-bit image with alpha is blended.
  Canvas img(4, 4, 0x00FF0000);
  const BYTE left_half[8] = {0x30, 0, 0x30, 0, 0x30, 0, 0x30, 0};
  HBITMAP half = CreateBitmap(4, 4, 1, 1, left_half);
  SelectObject(img.dc, img.old);  // the bitmap leaves its context to become the icon's
  ICONINFO ci{TRUE, 0, 0, half, img.bmp};
  HICON color = CreateIconIndirect(&ci);
  // Back into its context, with old renewed, so the Canvas destructor finds things as it left
  // them.
  img.old = SelectObject(img.dc, img.bmp);
  ASSERT_NE(color, nullptr);
  Canvas d(4, 4, 0x00000FF0);
  DrawIconEx(d.dc, 0, 0, color, 0, 0, 0, nullptr, DI_NORMAL);
  EXPECT_EQ(d.at(0, 0), 0x00FF0000u);
  // The mask 0x30 has ones in columns 2 and 3, where the destination 0x0FF0 is kept and XORed with
  // FF0000, giving FF0FF0. In column 0 the mask is 0, so the image replaces the pixel.
  EXPECT_EQ(d.at(3, 0), 0x00FF0FF0u) << "kept under the mask, then XORed";
  ASSERT_TRUE(GetIconInfo(color, &back));
  // The icon was made with hot spot 0, 0; for an icon that is ignored and 4 / 2 = 2 is reported.
  // The cursor above kept its 2, 3.
  EXPECT_EQ(back.xHotspot, 2u) << "an icon's hot spot is its centre";
  DeleteObject(back.hbmMask);
  DeleteObject(back.hbmColor);
  for (int i = 0; i < 16; ++i) img.bits[i] = 0x80400000;  // premultiplied half red
  HICON blended = CreateIconIndirect(&ci);
  Canvas e(4, 4, 0xFF0000FF);
  DrawIconEx(e.dc, 0, 0, blended, 8, 8, 0, nullptr, DI_NORMAL);
  // Red is 0x40 + 0 and blue 255 * 127 / 255 = 0x7F. The image is the same everywhere, so
  // stretching it to 8 x 8 doesn't change the value.
  EXPECT_EQ(e.at(1, 1), 0xFF40007Fu);
  EXPECT_TRUE(DestroyIcon(mono));
  EXPECT_TRUE(DestroyIcon(color));
  EXPECT_TRUE(DestroyIcon(blended));
  // The handle is no longer valid after the first call.
  EXPECT_FALSE(DestroyIcon(mono));
  DeleteObject(mask);
  DeleteObject(half);
}

std::vector<BYTE> directory(int kind, const std::vector<zvt::pe::GroupEntry>& entries, int reserved = 0) {
  const std::string b = zvt::pe::group_directory(kind, entries, -1, reserved);
  return {b.begin(), b.end()};
}

TEST(GdiIcon, TheGroupsImageThatFitsIsTheNearestSizeThenTheMostBits) {
  const std::vector<zvt::pe::GroupEntry> four = {{16, 16, 8, 1}, {32, 32, 4, 2}, {32, 32, 32, 3}, {48, 48, 32, 4}};
  struct Case {
    const char* name;
    std::vector<BYTE> dir;
    BOOL icon;
    int cx, cy;
    // The id of the chosen image, or 0 when the directory is refused or has nothing to choose
    // from.
    int want;
  };
  // A size of 0 asks for the default, 32 here. At 40 the sizes 32 and 48 are both 8 away, and the
  // larger wins. At 200 an entry of 0 counts as 256 and is 56 away, against 72 for 128. A colour
  // count of 16 means 4 bits and a count of 0 means 8, so id 8 beats id 7.
  const Case cases[] = {
      {"the screen's icon size, most bits", directory(1, four), TRUE, 0, 0, 3},
      {"an exact small size", directory(1, four), TRUE, 16, 16, 1},
      {"an exact large size", directory(1, four), TRUE, 48, 48, 4},
      {"halfway: the larger", directory(1, four), TRUE, 40, 40, 4},
      {"halfway: the larger, then its most bits", directory(1, four), TRUE, 24, 24, 3},
      {"0 counts as 256", directory(1, {{0, 0, 32, 5}, {128, 128, 32, 6}}), TRUE, 200, 200, 5},
      {"bits from the colour count", directory(1, {{32, 32, 0, 7, 16}, {32, 32, 0, 8, 0}}), TRUE, 0, 0, 8},
      {"more bits than the screen's come last", directory(1, {{32, 32, 64, 9}, {32, 32, 8, 10}}), TRUE, 0, 0, 10},
      {"a tie to the first listed", directory(1, {{32, 32, 8, 11}, {32, 32, 8, 12}}), TRUE, 0, 0, 11},
      {"a cursor's doubled height", directory(2, {{48, 96, 1, 13}, {32, 64, 1, 14}}), FALSE, 0, 0, 14},
      {"a cursor's plain height", directory(2, {{32, 32, 1, 15}, {16, 32, 1, 16}}), FALSE, 0, 0, 15},
      {"a cursor group asked as icons", directory(2, {{32, 32, 1, 15}}), TRUE, 0, 0, 0},
      {"an icon group asked as cursors", directory(1, four), FALSE, 0, 0, 0},
      {"a reserved word that is not 0", directory(1, four, 1), TRUE, 0, 0, 0},
      {"no image", directory(1, {}), TRUE, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The lookup takes a pointer to writable bytes, and the table is const.
    std::vector<BYTE> dir = c.dir;
    EXPECT_EQ(LookupIconIdFromDirectoryEx(dir.data(), c.icon, c.cx, c.cy, LR_DEFAULTCOLOR), c.want) << c.name;
  }
  std::vector<BYTE> dir = directory(1, four);
  SetLastError(0);
  EXPECT_EQ(LookupIconIdFromDirectoryEx(dir.data(), TRUE, 0, 0, 1), 0) << "monochrome is not chosen";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(GdiIcon, StockCursorsStayValidWhileTheProcessEnds) {
  // The presenter's thread looks cursors up while static destructors run;
  // an exit handler registered before the first lookup runs after them.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Exit handlers and static destructors run in reverse order of registration. The handler is
  // registered first, then the IDC_WAIT lookup creates what it needs, so the handler runs last and
  // its lookup has to work even then. Exit code 2 means the first lookup failed, 3 the late one,
  // and 0 that both worked.
  EXPECT_EXIT(
      {
        std::atexit([] {
          // _exit ends the process at once; calling exit again from an exit handler is undefined.
          if (LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW)) == nullptr) _exit(3);
        });
        if (LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_WAIT)) == nullptr) _exit(2);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(GdiIcon, StockShapesAndTheCurrentCursor) {
  const WORD cursors[] = {IDC_ARROW, IDC_IBEAM, IDC_WAIT, IDC_CROSS, IDC_UPARROW, IDC_SIZENWSE, IDC_SIZENESW,
                          IDC_SIZEWE, IDC_SIZENS, IDC_SIZEALL, IDC_NO, IDC_HAND, IDC_APPSTARTING, IDC_HELP};
  // Plain shapes are white on black; the message icons show their fill
  // and the mark on it.
  const struct {
    WORD id;
    uint32_t fill, mark;
  } icons[] = {{IDI_APPLICATION, 0xFFFFFF, 0},        {IDI_HAND, 0xCC0000, 0xFFFFFF},
               {IDI_QUESTION, 0x0054B4, 0xFFFFFF},    {IDI_EXCLAMATION, 0xFAC800, 0},
               {IDI_ASTERISK, 0x0054B4, 0xFFFFFF},    {IDI_WINLOGO, 0xFFFFFF, 0}};
  std::set<HICON> seen;
  // Run for each stock shape with its expected colours, which default to white on black for
  // cursors and plain icons. The ASSERT lines leave the lambda, not the test.
  auto check = [&](HICON h, bool cursor, uint32_t fill = 0xFFFFFF, uint32_t mark = 0) {
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(seen.insert(h).second) << "one handle per shape";
    ICONINFO ii{};
    ASSERT_TRUE(GetIconInfo(h, &ii));
    EXPECT_EQ(ii.fIcon, cursor ? FALSE : TRUE);
    EXPECT_LT(ii.xHotspot, 32u);
    EXPECT_LT(ii.yHotspot, 32u);
    // Drawn on grey, a shape shows black, white and the grey around it.
    Canvas c(32, 32, 0x00808080);
    DrawIconEx(c.dc, 0, 0, h, 0, 0, 0, nullptr, DI_NORMAL);
    int marked = 0, filled = 0, grey = 0;
    for (int i = 0; i < 32 * 32; ++i) {
      // Only the colour bytes are compared, because drawing may set the alpha of a coloured icon's
      // pixels.
      const uint32_t rgb = c.bits[i] & 0xFFFFFF;  // a coloured icon leaves its alpha
      marked += rgb == mark;
      filled += rgb == fill;
      grey += rgb == 0x808080;
    }
    EXPECT_GT(marked, 10);
    EXPECT_GT(filled, 3);
    // Enough grey must be left to show that the shape is masked and not a filled 32 x 32 block.
    EXPECT_GT(grey, 100);
    DeleteObject(ii.hbmMask);
  };
  for (WORD id : cursors) {
    SCOPED_TRACE(id);
    HCURSOR h = LoadCursorW(nullptr, MAKEINTRESOURCEW(id));
    check(h, true);
    // A second lookup gives the same handle, so callers can compare cursors by handle.
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(id)), h);
  }
  for (const auto& i : icons) {
    SCOPED_TRACE(i.id);
    check(LoadIconW(nullptr, MAKEINTRESOURCEW(i.id)), false, i.fill, i.mark);
  }
  ICONINFO arrow{};
  GetIconInfo(LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW)), &arrow);
  EXPECT_EQ(arrow.xHotspot, 1u);
  DeleteObject(arrow.hbmMask);
  EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  // Stock shapes are found with a null instance; the same id with a module handle fails.
  EXPECT_EQ(LoadCursorW(reinterpret_cast<HINSTANCE>(uintptr_t{0x1000}), MAKEINTRESOURCEW(IDC_ARROW)), nullptr);

  HCURSOR wait = LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_WAIT));
  const HCURSOR before = SetCursor(wait);
  EXPECT_EQ(plat::current_cursor(), wait);
  EXPECT_EQ(GetCursor(), wait);
  // SetCursor returns the cursor it replaces, so this both checks the current one and puts back
  // what was set before the test.
  EXPECT_EQ(SetCursor(before), wait);
  EXPECT_TRUE(DestroyCursor(wait)) << "stock cursors stay";
  // After DestroyCursor reported success, the lookup must still give the same handle.
  EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_WAIT)), wait);
}

}  // namespace
