// The DrawingArea made from resource texts in each display mode: its
// drawing size, its drawing operations judged from the window system's
// pixels (and from capture_image), and the pointer input with the actions
// it fires.
#include <algorithm>
#include <cstring>

#include "da_fixture.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "uikernel/attrcore.h"
#include "uikernel/styles_upcalls.h"
#include "uiresources/trail.h"

namespace da_tests {
namespace {

// Colours come in two forms. The rgb() ints go into colour attributes and operations, while the
// argb() values are what pixel() yields for a picture of the screen. They are separate encodings,
// so an attribute is set from kRed but a pixel is compared with kRedPixel.
constexpr int kRed = rgb(255, 0, 0), kBlue = rgb(0, 0, 255);
constexpr uint32_t kRedPixel = argb(255, 0, 0), kBluePixel = argb(0, 0, 255);

TEST_P(DrawingAreaTest, TheCursorPositionIsUnsetBeforeAnyPointerEvent) {
  const DBHandle da = area();
  ASSERT_NE(da, DB_HANDLE_ERROR);
  // The array starts at 7 so that reading -1 in both places proves the operation wrote them. A
  // call that returned 0 and left its output alone would fail here.
  int point[2] = {7, 7};
  EXPECT_EQ(_ui_krn_do_operation(da, UI_get_cursor_pos_Op, point), 0);
  EXPECT_EQ(point[0], -1);
  EXPECT_EQ(point[1], -1);
  // A null output pointer is refused with -1. The capture on descriptor 2 keeps the message of an
  // expected failure out of the test's own output.
  zvt::CaptureStd capture(2);
  EXPECT_EQ(_ui_krn_do_operation(da, UI_get_cursor_pos_Op, nullptr), -1);
}

TEST_P(DrawingAreaTest, TheDrawingSizeFollowsTheResourcesAndTheParentsResize) {
  const DBHandle da = area("(da.DrawingWidth 120) (da.DrawingHeight 80)");
  ASSERT_NE(da, DB_HANDLE_ERROR);
  EXPECT_EQ(get(da, UI_width_Attr), 120);
  EXPECT_EQ(get(da, UI_height_Attr), 80);
  int w = 0, h = 0;
  // The size of the drawing and the component's width and height agree here, so no frame is
  // counted in. The test of the frame builds its own dialog, where the two differ by the style's
  // margins.
  EXPECT_EQ(_ui_krn_do_operation(da, UI_get_naked_size_Op, &w, &h), 0);
  EXPECT_EQ(w, 120);
  EXPECT_EQ(h, 80);
  // A new width is asked of the parent; once it resized the component the
  // attribute holds the width the drawing has.
  EXPECT_EQ(modify(da, UI_drawing_width_Attr, 150), "");
  // The modify call only asks for the width. The resize that fills in the attributes needs the
  // events run first, so the checks must stay behind this call.
  pump();
  EXPECT_EQ(get(da, UI_width_Attr), 150);
  EXPECT_EQ(get(da, UI_drawing_width_Attr), 150);
  EXPECT_EQ(get(da, UI_drawing_height_Attr), 80);
}

TEST_P(DrawingAreaTest, ANewDrawingShowsItsBackgroundColour) {
  if (!windowed()) GTEST_SKIP() << "nothing is shown without graphics";
  // 16777471 is 0x010000FF: a flag bit above the three colour bytes, with red in the lowest byte.
  // Without the flag the value would be plain 255, which the tests below use for no colour at all.
  const DBHandle da = area("(da.DrawingWidth 30) (da.DrawingHeight 20) (da.BackgroundColor 16777471)");
  ASSERT_NE(da, DB_HANDLE_ERROR);  // the flagged RGB of pure red
  const plat::Pixels px = picture(da);
  EXPECT_EQ(pixel(px, da, 0, 0), argb(255, 0, 0));
  // The last pixel of a drawing 30 wide and 20 high is (29, 19). With (0, 0) it shows that the
  // background reaches both opposite corners.
  EXPECT_EQ(pixel(px, da, 29, 19), argb(255, 0, 0));
}

// Fills the drawing with one colour through the operations.
void fill(DBHandle da, int color, const ui_arg_rect& rect) {
  // The rectangle operation takes no colour, so the foreground is set first, and it stays set when
  // this function returns. A test that draws something else afterwards must set its own colour.
  // ASSERT leaves only this function: the calling test is marked failed but goes on.
  ASSERT_EQ(DrawingAreaTest::modify(da, UI_fg_color_Attr, color), "");
  ASSERT_EQ(_ui_krn_do_operation(da, UI_fill_rect_Op, rect), 0);
}

TEST_P(DrawingAreaTest, FilledRectanglesShowInTheWindowAndTheNoColourShowsTheParent) {
  // A wide label under the drawing leaves the dialog's background beside it.
  std::string messages;
  // The two components share one column, so the label's width stretches it past the 60 pixels of
  // the drawing. That leaves a strip of bare dialog beside the drawing, from which the parent's
  // colour can be read.
  const DBHandle d = dialog("wide", "(Dialog wide (Components (DrawingArea da) (Label l)) (Resources (.Layout (Grid "
                                    "(Rows 1 1) (Cols 1) da l)) (da.Decorated 0) (da.DrawingWidth 60) "
                                    "(da.DrawingHeight 40) (l.Label \"A label far wider than the drawing\")))",
                            &messages);
  ASSERT_NE(d, DB_HANDLE_ERROR) << messages;
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle da = find(d, "da");
  ASSERT_NE(da, DB_HANDLE_ERROR);
  if (!windowed()) {
    // Nothing to draw into: the operations draw nothing and succeed.
    EXPECT_EQ(_ui_krn_do_operation(da, UI_fill_rect_Op, ui_arg_rect{0, 0, 10, 10}), 0);
    // Without graphics the component has no window parts at all, so code that uses parts() has to
    // ask windowed() first.
    EXPECT_EQ(parts(da), nullptr);
    return;
  }
  // The parent's look where the drawing is not.
  const plat::Pixels before = picture(da);
  // The strip may lie on either side of the drawing. The pixel left of it is tried first; if that
  // reads 0, the first column to its right is used, x = 60 for a drawing that covers 0 to 59.
  const uint32_t parent = pixel(before, da, -1, 20) != 0 ? pixel(before, da, -1, 20) : pixel(before, da, 60, 20);
  fill(da, kRed, {0, 0, 60, 40});
  // Rectangles are x, y, width and height. This one covers x 10 to 29 and y 10 to 19, so (29, 19)
  // is the last blue pixel and (30, 19) is red again.
  fill(da, kBlue, {10, 10, 20, 10});
  const plat::Pixels px = picture(da);
  EXPECT_EQ(pixel(px, da, 0, 0), kRedPixel);
  EXPECT_EQ(pixel(px, da, 59, 39), kRedPixel);
  EXPECT_EQ(pixel(px, da, 10, 10), kBluePixel);
  EXPECT_EQ(pixel(px, da, 29, 19), kBluePixel);
  EXPECT_EQ(pixel(px, da, 30, 19), kRedPixel);
  // No colour: the parent shows through, over the earlier drawing.
  fill(da, 255, {20, 0, 20, 40});
  const plat::Pixels erased = picture(da);
  // If the parent happened to be red, the erased part could not be told from the drawing, and the
  // checks around it would prove nothing.
  EXPECT_NE(parent, kRedPixel);
  // The erased rectangle {20, 0, 20, 40} covers x 20 to 39. Both its first and last columns show
  // the parent, and the columns next to it, 19 and 40, keep the red.
  EXPECT_EQ(pixel(erased, da, 20, 5), parent);
  EXPECT_EQ(pixel(erased, da, 39, 39), parent);
  EXPECT_EQ(pixel(erased, da, 19, 5), kRedPixel);
  EXPECT_EQ(pixel(erased, da, 40, 5), kRedPixel);
  // A repaint comes from the backing store: the same picture.
  InvalidateRect(top_window(da), nullptr, TRUE);
  // The whole pictures are compared, the erased strip included. A repaint that brought back the
  // red under the strip, or lost the blue rectangle, would show here.
  EXPECT_EQ(picture(da).argb, erased.argb);
}

TEST_P(DrawingAreaTest, EllipsesPolygonsAndPiesFillTheirShapeInColourOrBackground) {
  if (!windowed()) GTEST_SKIP() << "nothing is drawn without graphics";
  std::string messages;
  const DBHandle d = dialog("shapes", "(Dialog shapes (Components (DrawingArea da) (Label l)) (Resources (.Layout "
                                      "(Grid (Rows 1 1) (Cols 1) da l)) (da.Decorated 0) (da.DrawingWidth 60) "
                                      "(da.DrawingHeight 50) (l.Label \"A label far wider than the drawing\")))",
                            &messages);
  ASSERT_NE(d, DB_HANDLE_ERROR) << messages;
  const DBHandle da = find(d, "da");
  const plat::Pixels before = picture(da);
  const uint32_t parent = pixel(before, da, -1, 20) != 0 ? pixel(before, da, -1, 20) : pixel(before, da, 60, 20);
  // Each case tells the shape from the red ground around it, so a red parent would make the erased
  // shapes invisible to the test.
  ASSERT_NE(parent, kRedPixel);
  // A right-angled triangle with its corner at (10, 10). On its long side y is 10 + (50 - x) * 30
  // / 40. At x = 15 that is 36.25, so (15, 15) is inside; at x = 45 it is 13.75, so (45, 35) is
  // outside.
  const ui_arg_point triangle[3] = {{10, 10}, {50, 10}, {10, 40}};
  struct ShapeCase {
    const char* what;
    int color;
    // A plain function pointer, so the lambdas in the table can capture nothing. The triangle is
    // passed as an argument for that reason, and the cases that do not need it ignore it.
    void (*draw)(DBHandle da, const ui_arg_point* triangle);
    int inside_x, inside_y, outside_x, outside_y;
  };
  const ShapeCase cases[] = {
      {"filled ellipse", kBlue, [](DBHandle c, const ui_arg_point*) {
         // The box {10, 10, 40, 30} has its centre at (30, 25), which must be filled. The point
         // (11, 11) lies within the box but outside the curve, so filling the whole box would fail
         // the case.
         _ui_krn_do_operation(c, UI_fill_ellipse_Op, ui_arg_rect{10, 10, 40, 30});
       }, 30, 25, 11, 11},
      {"erased ellipse", 255, [](DBHandle c, const ui_arg_point*) {
         _ui_krn_do_operation(c, UI_fill_ellipse_Op, ui_arg_rect{10, 10, 40, 30});
       }, 30, 25, 11, 11},
      {"ellipse outline", kBlue, [](DBHandle c, const ui_arg_point*) {
         // For the outline, the "inside" point is on the line itself, the top of the curve at (30,
         // 10). The centre is the point that must stay red, which tells an outline from a filled
         // ellipse.
         _ui_krn_do_operation(c, UI_draw_ellipse_Op, ui_arg_rect{10, 10, 40, 30});
       }, 30, 10, 30, 25},
      {"filled triangle", kBlue, [](DBHandle c, const ui_arg_point* t) {
         _ui_krn_do_operation(c, UI_fill_polygon_Op, t, 3);
       }, 15, 15, 45, 35},
      {"erased triangle", 255, [](DBHandle c, const ui_arg_point* t) {
         _ui_krn_do_operation(c, UI_fill_polygon_Op, t, 3);
       }, 15, 15, 45, 35},
      // A pie from the right going clockwise (ArcDirection 0) to the top:
      // all but the top-right quarter.
      {"pie", kBlue, [](DBHandle c, const ui_arg_point*) {
         // The box is 40 by 40 at (10, 5), so its centre is (30, 25). The arc starts at (50, 25),
         // right of the centre, and ends at (30, 5), above it. (20, 35) is in the lower left and
         // gets filled; (38, 15) is in the quarter left out.
         _ui_krn_do_operation(c, UI_fill_arc_Op, ui_arg_arc{10, 5, 40, 40, 50, 25, 30, 5});
       }, 20, 35, 38, 15},
      {"erased pie", 255, [](DBHandle c, const ui_arg_point*) {
         _ui_krn_do_operation(c, UI_fill_arc_Op, ui_arg_arc{10, 5, 40, 40, 50, 25, 30, 5});
       }, 20, 35, 38, 15},
  };
  for (const ShapeCase& t : cases) {
    SCOPED_TRACE(t.what);
    // One drawing serves all the cases, so it is covered in red before each shape, which removes
    // the shape of the case before. This also leaves the foreground red, so the case's colour has
    // to be set after it.
    fill(da, kRed, {0, 0, 60, 50});
    ASSERT_EQ(modify(da, UI_fg_color_Attr, t.color), "");
    t.draw(da, triangle);
    const plat::Pixels px = picture(da);
    // The colour 255 means no colour: the shape cuts a hole through which the parent shows. In the
    // other cases the same point holds the blue of the shape.
    EXPECT_EQ(pixel(px, da, t.inside_x, t.inside_y), t.color == 255 ? parent : kBluePixel);
    EXPECT_EQ(pixel(px, da, t.outside_x, t.outside_y), kRedPixel);
  }
}

TEST_P(DrawingAreaTest, GradientsRunBetweenTheirColoursAndShadowsEdgeTheirRectangle) {
  if (!windowed()) GTEST_SKIP() << "nothing is drawn without graphics";
  const DBHandle da = area("(da.DrawingWidth 100) (da.DrawingHeight 60)");
  ASSERT_NE(da, DB_HANDLE_ERROR);
  fill(da, rgb(255, 255, 255), {0, 0, 100, 60});
  EXPECT_EQ(_ui_krn_do_operation(da, UI_fill_gradient_rect_Op, ui_arg_rect{0, 0, 100, 20}, 0, kRed, kBlue), 0);
  // The shadow rectangle covers x 20 to 59 and y 30 to 49. The gradient ends at y = 19, so the two
  // do not touch and the pixels around the shadow are still the white of the fill.
  EXPECT_EQ(_ui_krn_do_operation(da, UI_draw_shadow_rect_Op, ui_arg_rect{20, 30, 40, 20}), 0);
  const plat::Pixels px = picture(da);
  const uint32_t left = pixel(px, da, 1, 10), right = pixel(px, da, 98, 10), middle = pixel(px, da, 50, 10);
  // Bits 16 to 23 are red and the low byte is blue. The ends are sampled a little inside the
  // rectangle and checked against bounds, not exact values, because a gradient may have moved a
  // few steps from its end colour by then.
  EXPECT_GT((left >> 16) & 0xFF, 0xE0u);
  EXPECT_LT(left & 0xFF, 0x20u);
  EXPECT_GT(right & 0xFF, 0xE0u);
  EXPECT_LT((right >> 16) & 0xFF, 0x20u);
  // Halfway, both colours must be present. A hard change from red to blue in the middle would
  // leave one of the two near 0.
  EXPECT_GT((middle >> 16) & 0xFF, 0x40u);
  EXPECT_GT(middle & 0xFF, 0x40u);
  // The edge lies on the rectangle's border; inside and outside stay white.
  EXPECT_NE(pixel(px, da, 20, 40) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_NE(pixel(px, da, 40, 30) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(pixel(px, da, 40, 40) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(pixel(px, da, 10, 40) & 0xFFFFFF, 0xFFFFFFu);
}

// The pixels of the drawing, as capture_image reads them from the store.
std::vector<uint32_t> captured(DBHandle da, const ui_arg_rect& rect, int* width = nullptr, int* height = nullptr) {
  // The operation hands over a block of 32-bit pixels, row after row, which the caller must
  // release with freemem. It is copied into the vector first. When the operation fails the result
  // is empty, and the width and height given by the caller are left untouched.
  ui_drawarea_image_t image{};
  if (_ui_krn_do_operation(da, UI_capture_image_Op, rect, &image) != 0) return {};
  std::vector<uint32_t> out(static_cast<const uint32_t*>(image.pixels),
                            static_cast<const uint32_t*>(image.pixels) + image.width * image.height);
  if (width != nullptr) *width = image.width;
  if (height != nullptr) *height = image.height;
  freemem(image.pixels);
  return out;
}

TEST_P(DrawingAreaTest, SeventeenRectanglesDrawAsSixteenAndOne) {
  if (!windowed()) GTEST_SKIP() << "nothing is drawn without graphics";
  const DBHandle one = area("(da.DrawingWidth 90) (da.DrawingHeight 30)");
  const DBHandle two = area("(da.DrawingWidth 90) (da.DrawingHeight 30)");
  ASSERT_NE(one, DB_HANDLE_ERROR);
  ASSERT_NE(two, DB_HANDLE_ERROR);
  // Outlines of 17 rectangles along the drawing, the last beyond the 16
  // that scale without memory of their own.
  std::vector<ui_arg_rect> rects;
  // Position, width and height vary with i so that a rectangle drawn with a neighbour's numbers
  // would show. The last one, i = 16, is at x = 80, y = 1, 4 wide and 4 high.
  for (int i = 0; i < 17; ++i) rects.push_back({i * 5, i % 3, 4 + i % 2, 20 - i});
  for (DBHandle da : {one, two}) ASSERT_EQ(modify(da, UI_fg_color_Attr, kBlue), "");
  // The same 17 rectangles go to one drawing in a single call and to the other as 16 and 1. Any
  // difference in the results then comes from the way the larger count is handled.
  EXPECT_EQ(_ui_krn_do_operation(one, UI_draw_rects_Op, rects.data(), 17), 0);
  EXPECT_EQ(_ui_krn_do_operation(two, UI_draw_rects_Op, rects.data(), 16), 0);
  EXPECT_EQ(_ui_krn_do_operation(two, UI_draw_rects_Op, &rects[16], 1), 0);
  {
    zvt::CaptureStd capture(2);
    // A count of 0 is an error, not an empty success. It is tried before the capture, so the
    // comparison below also shows that the refused call drew nothing.
    EXPECT_EQ(_ui_krn_do_operation(two, UI_draw_rects_Op, rects.data(), 0), -1);
  }
  const std::vector<uint32_t> a = captured(one, {0, 0, 90, 30}), b = captured(two, {0, 0, 90, 30});
  // A failed capture gives an empty vector, and two of those would be equal. Checking the size
  // first rules that out and keeps the index below within range.
  ASSERT_EQ(a.size(), 90u * 30u);
  EXPECT_EQ(a, b);
  // The last rectangle's left edge is drawn.
  EXPECT_EQ(a[static_cast<size_t>(2 * 90 + 80)] & 0xFFFFFF, 0x0000FFu);
  // The store and the window are compared separately: the captures above read the store, and these
  // pictures read the screen. ASSERT stops at the first pixel that differs and names it.
  const plat::Pixels px = picture(one), py = picture(two);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 90; ++x) ASSERT_EQ(pixel(px, one, x, y), pixel(py, two, x, y)) << x << "," << y;
  }
}

TEST_P(DrawingAreaTest, WithoutRedrawOnlyTheStoreChangesUntilRedrawIsSetAgain) {
  if (!windowed()) GTEST_SKIP() << "nothing is drawn without graphics";
  const DBHandle da = area("(da.DrawingWidth 40) (da.DrawingHeight 40)");
  ASSERT_NE(da, DB_HANDLE_ERROR);
  fill(da, kRed, {0, 0, 40, 40});
  ASSERT_EQ(modify(da, UI_redraw_Attr, 0), "");
  fill(da, kBlue, {0, 0, 40, 40});
  // With redraw off the two places disagree: the window still shows the red fill, while the
  // capture reads the blue one from the store.
  EXPECT_EQ(shown(da, 20, 20), kRedPixel);
  // The vector is compared whole, so the capture must be exactly one pixel with 0 in its top byte.
  // It cannot be compared with kBluePixel, which comes from argb().
  EXPECT_EQ(captured(da, {20, 20, 1, 1}), std::vector<uint32_t>{0x0000FFu});
  ASSERT_EQ(modify(da, UI_redraw_Attr, 1), "");
  // Nothing is drawn between setting the attribute and this look at the window, so setting it is
  // itself what brings the stored drawing to the screen.
  EXPECT_EQ(shown(da, 20, 20), kBluePixel);
}

TEST_P(DrawingAreaTest, OverlappingCopiesMoveTheDrawingWhole) {
  if (!windowed()) GTEST_SKIP() << "nothing is drawn without graphics";
  const DBHandle da = area("(da.DrawingWidth 40) (da.DrawingHeight 10)");
  ASSERT_NE(da, DB_HANDLE_ERROR);
  // Stripes of 1 pixel: red at even x, blue at odd x, over 0..19.
  fill(da, rgb(0, 255, 0), {0, 0, 40, 10});
  for (int x = 0; x < 20; ++x) fill(da, x % 2 == 0 ? kRed : kBlue, {x, 0, 1, 10});
  // Moved right by 3 over itself.
  EXPECT_EQ(_ui_krn_do_operation(da, UI_copy_area_Op, ui_arg_rect{0, 0, 20, 10}, ui_arg_point{3, 0}), 0);
  const plat::Pixels px = picture(da);
  for (int x = 0; x < 23; ++x) {
    // Columns 0 to 2 are outside the target and keep their stripes; from 3 on, column x shows what
    // was at x - 3. Column 6 must have the blue of column 3. A copy that overwrote its own source
    // from left to right would put the red of column 0 there.
    const uint32_t want = x < 3 ? (x % 2 == 0 ? kRedPixel : kBluePixel) : ((x - 3) % 2 == 0 ? kRedPixel : kBluePixel);
    EXPECT_EQ(pixel(px, da, x, 5), want) << x;
  }
  // The source ends at column 19, so the copy ends at 22. Column 23 is the first that must still
  // be green.
  EXPECT_EQ(pixel(px, da, 23, 5), argb(0, 255, 0));
}

// One rectangle asked for and what the capture makes of it. The width and height are compared only
// when the result is 0.
struct CaptureCase {
  ui_arg_rect rect;
  int result, width, height;
};

TEST_P(DrawingAreaTest, CapturesAreClippedToTheDrawing) {
  const DBHandle da = area("(da.DrawingWidth 100) (da.DrawingHeight 50)");
  ASSERT_NE(da, DB_HANDLE_ERROR);
  if (!windowed()) {
    ui_drawarea_image_t image{};
    zvt::CaptureStd capture(2);
    EXPECT_EQ(_ui_krn_do_operation(da, UI_capture_image_Op, ui_arg_rect{0, 0, 10, 10}, &image), -1);
    return;
  }
  fill(da, kRed, {0, 0, 100, 50});
  fill(da, kBlue, {95, 45, 5, 5});
  // The drawing is 100 by 50. {90, 40, 50, 50} keeps only x 90 to 99 and y 40 to 49, so 10 by 10.
  // {-5, -5, 10, 10} keeps 0 to 4 both ways, so 5 by 5. A rectangle with no pixel in the drawing
  // fails and does not give an empty image.
  const CaptureCase cases[] = {
      {{90, 40, 50, 50}, 0, 10, 10},  // beyond the corner: the inside part
      {{-5, -5, 10, 10}, 0, 5, 5},    // before the origin: from 0
      {{100, 0, 10, 10}, -1, 0, 0},   // starts beyond the drawing
      {{0, 50, 10, 10}, -1, 0, 0},
      {{10, 10, 0, 5}, -1, 0, 0},     // empty
      {{-20, 0, 10, 10}, -1, 0, 0},   // ends before it
  };
  for (const CaptureCase& t : cases) {
    // Puts both coordinates into one number for a failure message: the case at (90, 40) is
    // reported as 90040.
    SCOPED_TRACE(t.rect.x * 1000 + t.rect.y);
    ui_drawarea_image_t image{};
    zvt::CaptureStd capture(2);
    ASSERT_EQ(_ui_krn_do_operation(da, UI_capture_image_Op, t.rect, &image), t.result);
    // A refused capture yields no image, so there is nothing to look at or release.
    if (t.result != 0) continue;
    EXPECT_EQ(image.width, t.width);
    EXPECT_EQ(image.height, t.height);
    const auto* p = static_cast<const uint32_t*>(image.pixels);
    EXPECT_EQ(p[0] & 0xFFFFFF, 0xFF0000u);
    // This capture is the one that reaches the blue square at (95, 45). Its first pixel is red and
    // its last is blue, which shows that the clipped part was taken from the right place.
    if (t.rect.x == 90) {
      EXPECT_EQ(p[t.width * t.height - 1] & 0xFFFFFF, 0x0000FFu);
    }
    freemem(image.pixels);
  }
}

TEST_P(DrawingAreaTest, WithoutTheStoreAPaintAsksTheApplicationOrLeavesThePixels) {
  if (!windowed()) GTEST_SKIP() << "nothing is painted without graphics";
  const DBHandle da = area("(da.DrawingWidth 40) (da.DrawingHeight 40) (da.DoubleBuffered 0)");
  ASSERT_NE(da, DB_HANDLE_ERROR);
  const bool views = GetParam() == Mode::views;
  fill(da, kRed, {0, 0, 40, 40});
  // No Update callback: a repaint paints nothing over what is there (views
  // are composed afresh, so their drawing is gone; a window keeps it).
  repaint(da);
  if (!views) {
    EXPECT_EQ(shown(da, 5, 5), kRedPixel);
  }
  EXPECT_NE(shown(da, 5, 5), argb(0xD4, 0xD0, 0xC8));
  // The repaint above ran before a callback was added, so nothing may have been recorded yet.
  EXPECT_TRUE(seen().empty());
  // With one, the repaint runs it and its drawing shows.
  ASSERT_EQ(_ui_krn_add_action_callback(
                da, UI_Update_Action,
                [](void* data, void* action) {
                  record(data, action);
                  // The callback's data pointer carries the component's handle, packed in when the
                  // callback is added. The conversions here undo those steps in reverse order;
                  // both ends have to change together.
                  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
                  _ui_krn_do_operation(c, UI_fill_rect_Op, ui_arg_rect{0, 0, 10, 10});
                },
                reinterpret_cast<void*>(static_cast<uintptr_t>(da)),
                reinterpret_cast<void*>(static_cast<intptr_t>(UI_Update_Action))),
            0);
  // The callback fills its rectangle in whatever foreground is set when it runs. Blue is set
  // before the repaint, so a blue pixel can only come from the callback, because the earlier fill
  // was red.
  ASSERT_EQ(modify(da, UI_fg_color_Attr, kBlue), "");
  repaint(da);
  EXPECT_EQ(seen(), std::vector<std::string>{"Update"});
  EXPECT_EQ(shown(da, 5, 5), kBluePixel);
}

// The array behind an initializer_list lives as long as the list that was initialised with the
// braces. Here that is the whole run, so the tests can pass this list on freely.
const std::initializer_list<int> kPointer = {
    UI_LButtonArm_Action, UI_LButtonDisarm_Action, UI_LButtonActivate_Action, UI_LButtonDblClk_Action,
    UI_RButtonArm_Action, UI_RButtonDisarm_Action, UI_RButtonActivate_Action, UI_RButtonDblClk_Action};

TEST_P(DrawingAreaTest, PressesAndReleasesMakeClicksAndDoubleClicks) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  const DBHandle da = area("(da.DrawingWidth 60) (da.DrawingHeight 40)");
  ASSERT_NE(da, DB_HANDLE_ERROR);
  bind(da, kPointer);
  // The pause separates this click from any press of an earlier test, which could otherwise count
  // as the first half of a double click.
  wait_ms(1000);
  click(da, 10, 10);
  EXPECT_EQ(seen(), (std::vector<std::string>{"LButtonArm", "LButtonDisarm", "LButtonActivate"}));
  int point[2] = {};
  EXPECT_EQ(_ui_krn_do_operation(da, UI_get_cursor_pos_Op, point), 0);
  EXPECT_EQ(point[0], 10);
  EXPECT_EQ(point[1], 10);
  // Within the double-click time and 5 pixels: a double click; a third
  // press starts afresh.
  seen().clear();
  wait_ms(100);
  // (15, 5) is 5 pixels from (10, 10) both ways, the largest distance that still counts. The
  // double click uses up the pair, so the third press ends in LButtonActivate although it comes at
  // the same place and soon after.
  click(da, 15, 5);
  wait_ms(100);
  click(da, 15, 5);
  EXPECT_EQ(seen(), (std::vector<std::string>{"LButtonArm", "LButtonDisarm", "LButtonDblClk", "LButtonArm",
                                              "LButtonDisarm", "LButtonActivate"}));
  // 6 pixels away, or too late, is a click of its own.
  seen().clear();
  wait_ms(100);
  // The last press was at x = 15, so 21 is one pixel too far although the time is short. The click
  // after it is at the same place but 2000 ms later, so it is the time that parts the two.
  click(da, 21, 5);
  wait_ms(2000);
  click(da, 21, 5);
  EXPECT_EQ(seen(), (std::vector<std::string>{"LButtonArm", "LButtonDisarm", "LButtonActivate", "LButtonArm",
                                              "LButtonDisarm", "LButtonActivate"}));
}

TEST_P(DrawingAreaTest, AReleaseOutsideTheDrawingOrOfAnotherButtonActivatesNothing) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  const DBHandle d = dialog("out", "(Dialog out (Components (DrawingArea da) (Label l)) (Resources (.Layout (Grid "
                                   "(Rows 1 1) (Cols 1) da l)) (da.Decorated 0) (da.DrawingWidth 30) "
                                   "(da.DrawingHeight 20) (l.Label \"A label wider than the drawing\")))");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle da = find(d, "da");
  bind(da, kPointer);
  wait_ms(1000);
  // The press is inside the drawing, which is 20 high, and the release comes at y = 25. The
  // drawing still gets the release, as LButtonDisarm, so a press is closed even when it activates
  // nothing.
  point_at(da, 10, 10);
  button(VK_LBUTTON, true);
  point_at(da, 10, 25);  // below the drawing, over the label
  button(VK_LBUTTON, false);
  EXPECT_EQ(seen(), (std::vector<std::string>{"LButtonArm", "LButtonDisarm"}));
  // A left press ended by the right button's release (the window object of
  // the views passes on no release of a button it saw no press of).
  if (GetParam() == Mode::views) return;
  seen().clear();
  wait_ms(1000);
  point_at(da, 10, 10);
  button(VK_LBUTTON, true);
  button(VK_RBUTTON, false);
  // Only the first two actions are fixed here. What else may follow is left open, apart from the
  // check below that RButtonActivate is not among them.
  ASSERT_GE(seen().size(), 2u);
  EXPECT_EQ(seen()[0], "LButtonArm");
  EXPECT_EQ(seen()[1], "RButtonDisarm");
  // Releases the button that is still down, so that the next test does not begin with a held one.
  button(VK_LBUTTON, false);
  for (const std::string& s : seen()) EXPECT_NE(s, "RButtonActivate");
}

TEST_P(DrawingAreaTest, APressThatLosesThePointerEndsWithItsReleaseOrGrabRemoved) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  const DBHandle da = area("(da.DrawingWidth 60) (da.DrawingHeight 40)");
  ASSERT_NE(da, DB_HANDLE_ERROR);
  bind(da, kPointer);
  wait_ms(1000);
  point_at(da, 10, 10);
  button(VK_RBUTTON, true);
  cancel_mode(da);
  EXPECT_EQ(seen(), (std::vector<std::string>{"RButtonArm", "RButtonDisarm"}));
  button(VK_RBUTTON, false);
  // The press already ended when the pointer was taken away. The late release adds no second
  // RButtonDisarm, so the count stays at 2.
  EXPECT_EQ(seen().size(), 2u);
  // With a GrabRemoved callback that one runs instead.
  bind(da, {UI_GrabRemoved_Action});
  seen().clear();
  wait_ms(1000);
  // The pointer is still at (10, 10) from the start of the test. The callbacks bound earlier
  // remain, which is why LButtonArm is seen beside GrabRemoved.
  button(VK_LBUTTON, true);
  cancel_mode(da);
  EXPECT_EQ(seen(), (std::vector<std::string>{"LButtonArm", "GrabRemoved"}));
  button(VK_LBUTTON, false);
}

TEST_P(DrawingAreaTest, TrackingDecidesWhetherMotionIsDelivered) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  for (int tracking : {0, 1}) {
    SCOPED_TRACE(tracking);
    const DBHandle da = area("(da.DrawingWidth 60) (da.DrawingHeight 40) (da.Tracking " + std::to_string(tracking) + ")");
    ASSERT_NE(da, DB_HANDLE_ERROR);
    bind(da, {UI_Move_Action, UI_Enter_Action, UI_Exit_Action});
    point_at(da, 5, 5);
    point_at(da, 20, 10);
    int point[2] = {};
    EXPECT_EQ(_ui_krn_do_operation(da, UI_get_cursor_pos_Op, point), 0);
    if (tracking == 0) {
      EXPECT_TRUE(seen().empty());
      // Without tracking the motion is not even noted: the position is still the -1 of a new
      // component.
      EXPECT_EQ(point[0], -1);
    } else {
      ASSERT_FALSE(seen().empty());
      // Only the first and last actions are checked. How many moves arrive in between is left
      // open, so the test does not depend on how the two pointer steps are delivered.
      EXPECT_EQ(seen().front(), "Enter");
      EXPECT_EQ(seen().back(), "Move");
      EXPECT_EQ(point[0], 20);
      EXPECT_EQ(point[1], 10);
    }
    // Takes the pointer off the drawing so that the next pass starts with a real entry. The
    // actions this causes are cleared away before they can mix with those of the next component.
    point_at(da, 500, 500);
    seen().clear();
    // Ends this pass's component so that the next one starts fresh. The framework runs TearDown
    // once more after the test, so it has to bear being called repeatedly.
    TearDown();
  }
}

TEST_P(DrawingAreaTest, APressTakesTheFocusOnlyWithKeyboardInput) {
  if (!windowed()) GTEST_SKIP() << "no focus without graphics";
  for (int keys : {0, 1}) {
    SCOPED_TRACE(keys);
    const DBHandle da = area("(da.DrawingWidth 60) (da.DrawingHeight 40) (da.KeyboardInput " + std::to_string(keys) + ")");
    ASSERT_NE(da, DB_HANDLE_ERROR);
    // The click is the same in both passes; the KeyboardInput resource alone decides whether it
    // moves the focus.
    click(da, 5, 5);
    EXPECT_EQ(focused(da), keys == 1);
    TearDown();
  }
}

TEST_P(DrawingAreaTest, KeysGoToTheCallbackOrMoveTheFocusOn) {
  if (!windowed()) GTEST_SKIP() << "no keys without graphics";
  const DBHandle d = dialog("keys", "(Dialog keys (Components (DrawingArea da) (PushButton b)) (Resources (.Layout "
                                    "(Grid (Rows 1 1) (Cols 1) da b)) (da.Decorated 0) (da.DrawingWidth 40) "
                                    "(da.DrawingHeight 30) (da.KeyboardInput 1) (b.Label \"Next\")))");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle da = find(d, "da");
  // Injected keys go to whatever has the focus, so the drawing must take it by a click before any
  // key is sent.
  click(da, 5, 5);
  ASSERT_TRUE(focused(da));
  // A key with a Key callback: the action with the key's code.
  bind(da, {UI_Key_Action});
  // Both the press and the release are sent, yet one Key action is expected for the pair.
  plat::inject_key('A', true);
  plat::inject_key('A', false);
  pump();
  EXPECT_EQ(seen(), std::vector<std::string>{"Key"});
  int key = 0;
  EXPECT_EQ(_ui_krn_do_operation(da, UI_get_key_pressed_Op, &key), 0);
  // The key's code sits in bits 16 to 23 of the value, so it has to be shifted down and masked
  // before it is compared.
  EXPECT_EQ((key >> 16) & 0xFF, 'A');
  // Tab left as it came: the focus moves on after the callback.
  seen().clear();
  plat::inject_key(VK_TAB, true);
  plat::inject_key(VK_TAB, false);
  pump();
  EXPECT_EQ(seen(), std::vector<std::string>{"Key"});
  EXPECT_FALSE(focused(da));
}

TEST_P(DrawingAreaTest, TheWheelRunsWheelAtThePointer) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  const DBHandle da = area("(da.DrawingWidth 60) (da.DrawingHeight 40)");
  ASSERT_NE(da, DB_HANDLE_ERROR);
  bind(da, {UI_Wheel_Action});
  point_at(da, 12, 7);
  // 120 is one notch of the wheel. The pointer is placed first because the action must report the
  // position (12, 7).
  plat::inject_wheel(120);
  pump();
  EXPECT_EQ(seen(), std::vector<std::string>{"Wheel"});
  int point[2] = {};
  EXPECT_EQ(_ui_krn_do_operation(da, UI_get_cursor_pos_Op, point), 0);
  EXPECT_EQ(point[0], 12);
  EXPECT_EQ(point[1], 7);
}

TEST_P(DrawingAreaTest, TheNakedWindowIsANativeWindowOfTheDrawing) {
  const DBHandle da = area();
  ASSERT_NE(da, DB_HANDLE_ERROR);
  void* native = nullptr;
  int count = 0;
  // The attribute is a pointer, so it is read through the component's own inquire method into a
  // void pointer that starts as null.
  ASSERT_EQ(_ui_krn_get_methods(da)->inquire(da, UI_naked_window_Attr, &native, &count), 0);
  if (!windowed()) {
    EXPECT_EQ(native, nullptr);
    return;
  }
  ASSERT_NE(native, nullptr);
  EXPECT_NE(IsWindow(static_cast<HWND>(native)), FALSE);
  // With windows, the handle must be that of the drawing itself. With views, it is enough that it
  // is a live window of the system.
  if (GetParam() == Mode::windows) {
    EXPECT_EQ(native, parts(da)->drawing);
  }
  // The application cannot set it.
  EXPECT_EQ(_ui_krn_get_methods(da)->modify(da, UI_naked_window_Attr, nullptr, 0), -1);
}

TEST_P(DrawingAreaTest, StringsAreMeasuredAndDrawnInTheForeground) {
  const DBHandle da = area("(da.DrawingWidth 100) (da.DrawingHeight 30)");
  ASSERT_NE(da, DB_HANDLE_ERROR);
  int size[2] = {};
  EXPECT_EQ(_ui_krn_do_operation(da, UI_get_string_size_Op, u"", size), 0);
  EXPECT_EQ(size[0], 0);
  EXPECT_EQ(_ui_krn_do_operation(da, UI_get_string_size_Op, u"Wide text", size), 0);
  if (!windowed()) return;  // nothing measures without graphics
  EXPECT_GT(size[0], 20);
  EXPECT_GT(size[1], 5);
  fill(da, rgb(255, 255, 255), {0, 0, 100, 30});
  ASSERT_EQ(modify(da, UI_fg_color_Attr, kRed), "");
  ASSERT_EQ(modify(da, UI_bg_color_Attr, rgb(255, 255, 255)), "");
  EXPECT_EQ(_ui_krn_do_operation(da, UI_draw_string_Op, u"Wide text", ui_arg_point{2, 2}), 0);
  // Red pixels inside the text's box, none beyond it.
  const plat::Pixels px = picture(da);
  // Counts red pixels in and out of the box that starts at (2, 2) and has the measured size. This
  // ties the measuring operation to the drawing one: text wider than it was measured would leave
  // red beyond the box.
  int inside = 0, beyond = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 100; ++x) {
      const uint32_t p = pixel(px, da, x, y);
      // Smoothed edges mix the text's red with the white ground, so a range is accepted. White has
      // a blue byte of 255 and does not count.
      const bool reddish = ((p >> 16) & 0xFF) > 0x80 && (p & 0xFF) < 0x80;
      const bool in = x >= 2 && x < 2 + size[0] && y >= 2 && y < 2 + size[1];
      (in ? inside : beyond) += reddish ? 1 : 0;
    }
  }
  EXPECT_GT(inside, 20);
  EXPECT_EQ(beyond, 0);
  int baseline = 0;
  EXPECT_EQ(_ui_krn_do_operation(da, UI_get_string_baseline_Op, u"Wide text", &baseline), 0);
  EXPECT_GT(baseline, 0);
  // The baseline is measured down from the top of the text, so it must lie within the height
  // measured for the same string.
  EXPECT_LE(baseline, size[1]);
}

TEST_P(DrawingAreaTest, PointsWithoutAColourTakeTheContextsForeground) {
  if (!windowed()) GTEST_SKIP() << "nothing is drawn without graphics";
  const DBHandle da = area("(da.DrawingWidth 20) (da.DrawingHeight 20)");
  ASSERT_NE(da, DB_HANDLE_ERROR);
  fill(da, rgb(255, 255, 255), {0, 0, 20, 20});
  // The fill left the foreground white, and white points could not be seen on it. The value -1
  // takes the colour away, and the points come out black. This is not the 255 of the other tests,
  // which lets the parent show through.
  ASSERT_EQ(modify(da, UI_fg_color_Attr, -1), "");
  const ui_arg_point points[2] = {{3, 4}, {10, 11}};
  EXPECT_EQ(_ui_krn_do_operation(da, UI_draw_points_Op, points, 2), 0);
  const plat::Pixels px = picture(da);
  EXPECT_EQ(pixel(px, da, 3, 4), argb(0, 0, 0));
  EXPECT_EQ(pixel(px, da, 10, 11), argb(0, 0, 0));
  EXPECT_EQ(pixel(px, da, 4, 4), argb(255, 255, 255));
}

TEST_P(DrawingAreaTest, AMinimumSizeWidensASmallerDrawing) {
  const DBHandle da = area("(da.DrawingWidth 100) (da.DrawingHeight 40)");
  ASSERT_NE(da, DB_HANDLE_ERROR);
  // The -1 leaves the height without a minimum, and it is read back below as -1. The width of 150
  // exceeds the current 100, so the component has to grow.
  EXPECT_EQ(_ui_krn_do_operation(da, UI_set_component_min_size_Op, 150, -1), 0);
  pump();
  EXPECT_EQ(get(da, UI_width_Attr), 150);
  EXPECT_EQ(get(da, UI_drawing_width_Attr), 150);
  EXPECT_EQ(get(da, UI_min_width_Attr), 150);
  int w = 0, h = 0;
  EXPECT_EQ(_ui_krn_do_operation(da, UI_get_naked_min_size_Op, &w, &h), 0);
  EXPECT_EQ(w, 150);
  EXPECT_EQ(h, -1);
  // A smaller minimum leaves the drawing as it is.
  EXPECT_EQ(_ui_krn_do_operation(da, UI_set_component_min_size_Op, 80, -1), 0);
  pump();
  EXPECT_EQ(get(da, UI_width_Attr), 150);
  // The new minimum is stored even though nothing is resized: 80 is below the present width of
  // 150, and a lower minimum does not shrink the component.
  EXPECT_EQ(get(da, UI_min_width_Attr), 80);
}

TEST_P(DrawingAreaTest, TheFrameSurroundsTheDrawingAndGoesWithDecorated) {
  static int count = 0;
  // The test runs once in each display mode, possibly within one process. The counter gives every
  // run a dialog name of its own: framed1, framed2 and so on.
  const std::string name = "framed" + std::to_string(++count);
  const DBHandle d = dialog(name, "(Dialog " + name + " (Components (DrawingArea da)) (Resources (.Layout (Grid "
                                  "(Rows 1) (Cols 1) da)) (da.DrawingWidth 50) (da.DrawingHeight 30)))");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle da = find(d, "da");
  int margins[4] = {};
  _ui_style_get_margins(get(da, UI_style_id_Attr), 190, margins);
  // Entries 0 and 2 are the horizontal margins and 1 and 3 the vertical ones. With margins of 2 on
  // every side, a drawing of 50 by 30 would make a component of 54 by 34.
  const int across = margins[0] + margins[2], down = margins[1] + margins[3];
  if (across + down == 0) GTEST_SKIP() << "the style draws no frame";
  EXPECT_EQ(get(da, UI_width_Attr), 50 + across);
  EXPECT_EQ(get(da, UI_height_Attr), 30 + down);
  // Without the frame the drawing keeps its size and the component shrinks.
  EXPECT_EQ(modify(da, UI_decorated_Attr, 0), "");
  pump();
  EXPECT_EQ(get(da, UI_drawing_width_Attr), 50);
  EXPECT_EQ(get(da, UI_drawing_height_Attr), 30);
  EXPECT_EQ(get(da, UI_width_Attr), 50);
  EXPECT_EQ(get(da, UI_height_Attr), 30);
}

// The box of the pixels that are not white in the drawing.
RECT ink(DBHandle da, int width, int height) {
  const plat::Pixels px = DrawingAreaTest::picture(da);
  // The box starts inside out, so the first pixel found sets all four sides. Right and bottom are
  // one past the ink: a single pixel at (5, 6) gives {5, 6, 6, 7}. With no ink at all, left stays
  // greater than right.
  RECT box{width, height, 0, 0};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if ((DrawingAreaTest::pixel(px, da, x, y) & 0xFFFFFF) == 0xFFFFFF) continue;
      box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                 std::max<LONG>(box.bottom, y + 1)};
    }
  }
  return box;
}

TEST_P(DrawingAreaTest, ImagesAreDrawnAtTheirPointOrStretchedIntoTheirRectangle) {
  if (!windowed()) GTEST_SKIP() << "nothing is drawn without graphics";
  const DBHandle da = area("(da.DrawingWidth 120) (da.DrawingHeight 100)");
  ASSERT_NE(da, DB_HANDLE_ERROR);
  const char* image = "UI warning image";
  int size[2] = {};
  ASSERT_EQ(_ui_krn_do_operation(da, UI_get_image_size_Op, image, size), 0);
  ASSERT_GT(size[0], 0);
  ASSERT_GT(size[1], 0);
  {
    zvt::CaptureStd capture(2);
    EXPECT_EQ(_ui_krn_do_operation(da, UI_get_image_size_Op, "", size), -1);
  }
  fill(da, rgb(255, 255, 255), {0, 0, 120, 100});
  EXPECT_EQ(_ui_krn_do_operation(da, UI_draw_image_Op, image, ui_arg_point{5, 6}, 0), 0);
  const RECT at = ink(da, 120, 100);
  // The ink may be smaller than the image, whose clear parts leave the white as it is. So the box
  // is only required to lie within the image's rectangle at (5, 6).
  EXPECT_GE(at.left, 5);
  EXPECT_GE(at.top, 6);
  EXPECT_LE(at.right, 5 + size[0]);
  EXPECT_LE(at.bottom, 6 + size[1]);
  // An empty box would pass the four checks above for many sizes. This one makes sure that
  // something was drawn.
  EXPECT_LT(at.left, at.right);
  // Stretched to three times its size it reaches beyond it.
  fill(da, rgb(255, 255, 255), {0, 0, 120, 100});
  // A width and height of -1 in the inner rectangle take in the whole image. The target must fit
  // into the 120 by 100 drawing for the comparison to hold, since ink() looks no further: the
  // image may be at most 40 by 33.
  const ui_arg_rect into{0, 0, 3 * size[0], 3 * size[1]}, inner{0, 0, -1, -1};
  EXPECT_EQ(_ui_krn_do_operation(da, UI_stretch_image_Op, image, into, inner, 0), 0);
  const RECT stretched = ink(da, 120, 100);
  EXPECT_GT(stretched.right - stretched.left, at.right - at.left);
  EXPECT_GT(stretched.bottom - stretched.top, at.bottom - at.top);
  // Three times the image's own ink, and still clear where it is clear.
  EXPECT_NEAR(stretched.left, 3 * (at.left - 5), 2);
  EXPECT_NEAR(stretched.top, 3 * (at.top - 6), 2);
  EXPECT_NEAR(stretched.right, 3 * (at.right - 5), 2);
  EXPECT_NEAR(stretched.bottom, 3 * (at.bottom - 6), 2);
  EXPECT_EQ(shown(da, 0, 0) & 0xFFFFFF, 0xFFFFFFu);
}

// Adds a PushButton child through the operation, sized and placed.
DBHandle add_button(DBHandle da, const char* name, int x, int y) {
  // Holds back what the operations report so that it can be attached to a failed check below.
  zvt::CaptureStd capture(2);
  // After the class name come pairs of an attribute and its value, ended by 0. The child is then
  // looked up by its name, since the operation returns a status and not the handle.
  if (_ui_krn_do_operation(da, UI_add_component_Op, name, "PushButton", UI_label_Attr, u"B", 0) != 0)
    return DB_HANDLE_ERROR;
  const DBHandle child = DrawingAreaTest::find(da, name);
  if (child == DB_HANDLE_ERROR) return child;
  EXPECT_EQ(_ui_krn_do_operation(child, UI_set_component_size_Op, 30, 24), 0) << capture.text();
  EXPECT_EQ(_ui_krn_do_operation(child, UI_set_component_pos_Op, x, y), 0) << capture.text();
  pump();
  return child;
}

// Reads the children's stacking order, topmost first. The pointer received belongs to the
// attribute store: it is copied here and not freed, unlike the values that inquire hands out. A
// count of 0 or less gives an empty vector.
std::vector<DBHandle> stacking(DBHandle da) {
  void* raw = nullptr;
  const int n = _ui_attr_retrieve(da, UI_item_states_Attr, &raw);
  const auto* list = static_cast<const DBHandle*>(raw);
  return n > 0 ? std::vector<DBHandle>(list, list + n) : std::vector<DBHandle>{};
}

TEST_P(DrawingAreaTest, ChildrenKeepTheirHoldersWhenAnEarlierOneIsDeleted) {
  const DBHandle da = area("(da.DrawingWidth 200) (da.DrawingHeight 60)");
  ASSERT_NE(da, DB_HANDLE_ERROR);
  DBHandle children[4];
  for (int i = 0; i < 4; ++i) {
    const std::string name = "b" + std::to_string(i);
    // The buttons are 30 wide and stand 40 apart, at x = 0, 40, 80 and 120, so they do not
    // overlap. The stacking order checked below therefore comes from the order of placing alone.
    children[i] = add_button(da, name.c_str(), i * 40, 10);
    ASSERT_NE(children[i], DB_HANDLE_ERROR);
    EXPECT_EQ(get(children[i], UI_x_Attr), i * 40);
    EXPECT_EQ(get(children[i], UI_y_Attr), 10);
  }
  if (windowed()) {
    // The shown children are stacked, the one placed last on top.
    EXPECT_EQ(stacking(da), (std::vector<DBHandle>{children[3], children[2], children[1], children[0]}));
    ui_drawarea_parts_t* p = parts(da);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->holders, nullptr);
    ASSERT_EQ(xar_count(&p->holders), 4);
    // Entries hold whole window handles or view addresses.
    int size = 0, growth = 0, count = 0, maximum = 0;
    xar_params(&p->holders, &size, &growth, &count, &maximum);
    // An entry must be as wide as a pointer. A smaller one would cut off handles and addresses on
    // a 64-bit system.
    EXPECT_EQ(size, static_cast<int>(sizeof(void*)));
    // The entries are copied because the deletion below changes the array itself. The copies are
    // afterwards compared as values, to see which holder moved where.
    std::vector<void*> before(p->holders, p->holders + 4);
    for (void* h : before) EXPECT_NE(h, nullptr);
    // The holder of the third child lies at its place in the drawing.
    if (GetParam() == Mode::windows) {
      RECT r{}, origin{};
      GetWindowRect(static_cast<HWND>(before[2]), &r);
      GetWindowRect(static_cast<HWND>(p->drawing), &origin);
      // GetWindowRect gives screen coordinates, so the corner of the drawing's window is taken
      // off. The third child, i = 2, was placed at 2 * 40 = 80.
      EXPECT_EQ(r.left - origin.left, 80);
      EXPECT_EQ(r.top - origin.top, 10);
      EXPECT_EQ(r.right - r.left, 30);
    } else {
      const auto* v = static_cast<ui_view_t*>(before[2]);
      // A view keeps its position relative to its parent, so nothing has to be subtracted here.
      EXPECT_EQ(v->base.x, 80);
      EXPECT_EQ(v->base.y, 10);
      EXPECT_EQ(v->base.width, 30);
    }
    EXPECT_EQ(_ui_krn_do_operation(da, UI_delete_component_Op, "b2"), 0);
    // Deleting the third child closes the gap: the first two holders stay in place and the fourth
    // moves from index 3 to 2. The handle in children[2] is dead from here on and must not be used
    // again.
    ASSERT_EQ(xar_count(&p->holders), 3);
    EXPECT_EQ(p->holders[0], before[0]);
    EXPECT_EQ(p->holders[1], before[1]);
    EXPECT_EQ(p->holders[2], before[3]);
    if (GetParam() == Mode::windows) {
      EXPECT_EQ(IsWindow(static_cast<HWND>(before[2])), FALSE);
    }
  } else {
    EXPECT_EQ(_ui_krn_do_operation(da, UI_delete_component_Op, "b2"), 0);
  }
  EXPECT_EQ(find(da, "b2"), DB_HANDLE_ERROR);
  if (windowed()) {
    EXPECT_EQ(stacking(da), (std::vector<DBHandle>{children[3], children[1], children[0]}));
    // A child always on top stays above those placed after it.
    _ui_attr_modify_int(children[0], UI_always_on_top_Attr, reinterpret_cast<const void*>(intptr_t{1}));
    EXPECT_EQ(_ui_krn_do_operation(children[0], UI_set_component_pos_Op, 0, 12), 0);
    // Placing a child raises it, so children[1] would now be on top. It stops below children[0],
    // which is marked as always on top, and comes above children[3].
    EXPECT_EQ(_ui_krn_do_operation(children[1], UI_set_component_pos_Op, 40, 12), 0);
    EXPECT_EQ(stacking(da), (std::vector<DBHandle>{children[0], children[1], children[3]}));
    // Hidden, a child leaves the stack.
    EXPECT_EQ(modify(children[3], UI_visible_Attr, 0), "");
    // The child is placed again after it was hidden. Even so it must not come back into the stack.
    EXPECT_EQ(_ui_krn_do_operation(children[3], UI_set_component_pos_Op, 120, 12), 0);
    EXPECT_EQ(stacking(da), (std::vector<DBHandle>{children[0], children[1]}));
  }
  // A name that is not there, and none.
  std::string messages;
  {
    zvt::CaptureStd capture(2);
    EXPECT_EQ(_ui_krn_do_operation(da, UI_delete_component_Op, "b2"), -1);
    EXPECT_EQ(_ui_krn_do_operation(da, UI_add_component_Op, nullptr, "PushButton", 0), -1);
    messages = capture.text();
  }
  EXPECT_NE(messages.find("DrawingArea DeleteComponent: Could not find component named <b2>"), std::string::npos)
      << messages;
  EXPECT_NE(messages.find("DrawingArea AddComponent: New component name is NULL"), std::string::npos) << messages;
}

TEST_P(DrawingAreaTest, ClipChildrenKeepsTheWindowDrawingOffTheChildren) {
  if (!windowed()) GTEST_SKIP() << "nothing is drawn without graphics";
  // The window manager keeps a window with WS_CLIPCHILDREN off its children
  // whatever context is asked for: only views are drawn over.
  const std::vector<int> clips = GetParam() == Mode::views ? std::vector<int>{1, 0} : std::vector<int>{1};
  for (int clip : clips) {
    SCOPED_TRACE(clip);
    const DBHandle da =
        area("(da.DrawingWidth 100) (da.DrawingHeight 40) (da.ClipChildren " + std::to_string(clip) + ")");
    ASSERT_NE(da, DB_HANDLE_ERROR);
    ASSERT_NE(add_button(da, "b", 10, 5), DB_HANDLE_ERROR);
    // The button's own colour is noted before the fill. The point (20, 15) lies within the button,
    // which covers x 10 to 39 and y 5 to 28.
    const uint32_t button = shown(da, 20, 15);
    fill(da, kRed, {0, 0, 100, 40});
    const plat::Pixels px = picture(da);
    EXPECT_EQ(pixel(px, da, 5, 5), kRedPixel);
    // With clipping on, the fill goes around the button and its colour stays. With clipping off,
    // the red covers it.
    EXPECT_EQ(pixel(px, da, 20, 15), clip == 1 ? button : kRedPixel);
    TearDown();
  }
}

// Collects what the trail writes. The writer is a plain function pointer with no data argument, so
// keep_trail can reach its buffer only through something static like this.
std::u16string& written() {
  static std::u16string text;
  return text;
}
int keep_trail(const char16_t* text) {
  written() += text;
  return 0;
}

TEST_P(DrawingAreaTest, TrailDataCarriesThePointAndTheKey) {
  // The trail holds its lines back until an application window opens.
  if (!windowed()) GTEST_SKIP() << "no application window without graphics";
  const DBHandle da = area("(da.DrawingWidth 60) (da.DrawingHeight 40)");
  ASSERT_NE(da, DB_HANDLE_ERROR);
  using writer = int (*)(DBHandle, int);
  using reader = int (*)(DBHandle, int, const WCHAR**);
  const ui_instance_methods* m = _ui_krn_get_methods(da);
  // Both entries are cast to the signatures under which they are called. The compiler cannot check
  // this, so a change to the arguments of the trail methods must be repeated in the two aliases
  // above.
  const auto write = reinterpret_cast<writer>(reinterpret_cast<void (*)()>(m->write_trail_data));
  const auto read = reinterpret_cast<reader>(reinterpret_cast<void (*)()>(m->read_trail_data));
  for (int action : {UI_LButtonActivate_Action, UI_Move_Action, UI_Wheel_Action, UI_Key_Action}) {
    SCOPED_TRACE(action);
    const int point[2] = {21, 13};
    _ui_attr_modify(da, UI_cursor_pos_Attr, point, 2);
    _ui_attr_modify_int(da, UI_key_pressed_Attr, reinterpret_cast<const void*>(intptr_t{0x2060000}));
    written().clear();
    const ui_trail_writer_fn before = _ui_trail_set_output_writer(keep_trail);
    EXPECT_EQ(write(da, action), 0);
    // The former writer is put back before the next ASSERT, which may leave the test. Otherwise
    // later trail output would still run into this buffer.
    _ui_trail_set_output_writer(before);
    ASSERT_FALSE(written().empty());
    // Read back onto other values.
    const int other[2] = {1, 1};
    // Both attributes are overwritten after writing, so the values found below can only have come
    // from the text that was read back.
    _ui_attr_modify(da, UI_cursor_pos_Attr, other, 2);
    _ui_attr_modify_int(da, UI_key_pressed_Attr, reinterpret_cast<const void*>(intptr_t{0}));
    // The reader works through a pointer into this string, so the copy has to live until it
    // returns.
    const std::u16string line = written();
    const WCHAR* cursor = line.c_str();
    EXPECT_EQ(read(da, action, &cursor), 0);
    EXPECT_EQ(get(da, UI_key_pressed_Attr), 0x2060000);
    if (action == UI_Key_Action) continue;  // the key alone
    int at[2] = {};
    EXPECT_EQ(_ui_krn_do_operation(da, UI_get_cursor_pos_Op, at), 0);
    EXPECT_EQ(at[0], 21);
    EXPECT_EQ(at[1], 13);
  }
}

TEST_P(DrawingAreaTest, APlayedPointerActionPutsThePointerWhereItWas) {
  const DBHandle da = area("(da.DrawingWidth 60) (da.DrawingHeight 40)");
  ASSERT_NE(da, DB_HANDLE_ERROR);
  {
    // The pointer itself is moved by the desktop's class, which is not
    // built yet: its refusal is said.
    zvt::CaptureStd capture(2);
    // The return value is left unchecked, since moving the real pointer may be refused. What
    // counts is that the position is noted in the component all the same.
    _ui_krn_class_do_operation(da, UI_replay_action_Op, UI_LButtonArm_Action, 12, 7);
  }
  int point[2] = {};
  EXPECT_EQ(_ui_krn_do_operation(da, UI_get_cursor_pos_Op, point), 0);
  EXPECT_EQ(point[0], 12);
  EXPECT_EQ(point[1], 7);
  // A played Drag keeps its item, the application's own text.
  EXPECT_EQ(_ui_krn_class_do_operation(da, UI_replay_action_Op, UI_Drag_Action, "piece 7"), 0);
  char* item = nullptr;
  ASSERT_EQ(_ui_krn_get_methods(da)->inquire(da, UI_drag_item_Attr, &item, nullptr), 0);
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(item, "piece 7");
  // The text that inquire hands out belongs to the caller and is released here.
  freemem(item);
}

// The Move callback of a DrawingArea in a menu names the child under the
// pointer as the entered item.
void enter_child(void* data, void* /*action*/) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  void* raw = nullptr;
  _ui_attr_retrieve(c, UI_cursor_pos_Attr, &raw);
  const auto* point = static_cast<const int*>(raw);
  // The second button starts at x = 40, so that is the border: 50 names b1 and 5 names b0. The
  // height is ignored, and a missing position counts as b0.
  const char* name = point != nullptr && point[0] >= 40 ? "b1" : "b0";
  // This attribute is how the callback answers the selecting operation, which turns the name into
  // the child's index.
  _ui_krn_get_methods(c)->modify(c, UI_last_entered_item_Attr, name, 0);
  seen().emplace_back(name);
}

TEST_P(DrawingAreaTest, AsAMenuItemTheEnteredChildIsSelected) {
  const DBHandle da = area("(da.DrawingWidth 100) (da.DrawingHeight 40)");
  ASSERT_NE(da, DB_HANDLE_ERROR);
  // The order of adding matters: b0 gets index 0 and b1 index 1, the numbers the selection
  // attribute is compared with below.
  ASSERT_NE(add_button(da, "b0", 0, 5), DB_HANDLE_ERROR);
  ASSERT_NE(add_button(da, "b1", 40, 5), DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_krn_add_action_callback(da, UI_Move_Action, enter_child,
                                        reinterpret_cast<void*>(static_cast<uintptr_t>(da)), nullptr),
            0);
  bind(da, {UI_Exit_Action});
  // Without graphics the buttons start no highlight timers, and say so.
  zvt::CaptureStd quiet(2);
  // Reads the entered item's name. The text is copied into a string before it is freed, and
  // "(none)" keeps a null pointer apart from an empty name.
  const auto entered = [&] {
    char* name = nullptr;
    int count = 0;
    _ui_krn_get_methods(da)->inquire(da, UI_last_entered_item_Attr, &name, &count);
    std::string out = name != nullptr ? name : "(none)";
    freemem(name);
    return out;
  };
  EXPECT_EQ(entered(), "");
  int result = -1;
  EXPECT_EQ(_ui_krn_class_do_operation(da, UI_select_item_Op, 1, &result, 50, 10, 0), 0);
  EXPECT_EQ(seen(), std::vector<std::string>{"b1"});
  // The point (50, 10) is over b1. The operation runs the Move callback, which names b1, and the
  // selection becomes that child's index, 1.
  EXPECT_EQ(get(da, UI_menu_selection_Attr), 1);
  EXPECT_EQ(entered(), "b1");
  // Beyond the drawing: Exit, and no selection whatever the callbacks said.
  seen().clear();
  EXPECT_EQ(_ui_krn_class_do_operation(da, UI_select_item_Op, 1, &result, 150, 10, 0), 0);
  EXPECT_EQ(seen(), std::vector<std::string>{"Exit"});
  // x = 150 is outside the drawing's width of 100. The Move callback is not run, so the name b1 it
  // set earlier has to be cleared as well, or it would pass for the current item.
  EXPECT_EQ(get(da, UI_menu_selection_Attr), -1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(entered(), "");
  // Selected again, then deselected.
  EXPECT_EQ(_ui_krn_class_do_operation(da, UI_select_item_Op, 1, &result, 5, 10, 0), 0);
  EXPECT_EQ(get(da, UI_menu_selection_Attr), 0);
  // The first argument is 0 instead of 1, which takes the selection away. It goes from 0, the
  // index of b0, back to -1.
  EXPECT_EQ(_ui_krn_class_do_operation(da, UI_select_item_Op, 0, &result, -1, -1, 0), 0);
  EXPECT_EQ(get(da, UI_menu_selection_Attr), -1);
}

}  // namespace

// Every TEST_P above runs once for each of these three suites. The separate prefixes let one mode
// be picked by name, such as Views/DrawingAreaTest.*, and a test that needs a screen skips itself
// or ends early under NoGraphics.
INSTANTIATE_TEST_SUITE_P(NoGraphics, DrawingAreaTest, ::testing::Values(Mode::none));
INSTANTIATE_TEST_SUITE_P(Windows, DrawingAreaTest, ::testing::Values(Mode::windows));
INSTANTIATE_TEST_SUITE_P(Views, DrawingAreaTest, ::testing::Values(Mode::views));

}  // namespace da_tests
