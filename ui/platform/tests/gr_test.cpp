// Graphic contexts and the GDI row on the platform's rasters: the pixels
// are read back from the windows' pictures and the 32-bit sections' bits.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gr_test_support.h"
#include "plat/gdi.h"
#include "uikernel/platform_upcalls.h"
#include "uip_test_support.h"

namespace {

// Drives the _ui_gr_ calls on window contexts and offscreen pictures, then compares the pixels
// read back with exact colours, alphas and counts. The usual path is to open a window context,
// make an offscreen picture from it, set the foreground, draw, read the bits and release the
// contexts. Several tests change state shared by the whole process, namely the display type, row 2
// of the backend table or the table behind _uint_gdi_calls(), and must put it back before later
// tests draw. The last test does without the fixture: it starts and ends the toolkit itself.
class GrTest : public GrWindowTest {};

// ---- Dispatch guards ------------------------------------------------------------------

TEST_F(GrTest, NoGraphicsRowAnswersEverythingWithoutDrawing) {
  HWND w = top_window(60, 40);
  const std::vector<uint32_t> before = pixels(w);
  ui_gc_t gc{};
  ASSERT_EQ(_ui_gr_open_window_gc(w, 0, &gc), 0);
  ASSERT_NE(gc.dc, nullptr);
  // The context is opened and coloured while the display type is still 2, so gc holds a real dc.
  // The refusals below therefore come from the type and not from an empty context.
  _ui_gr_set_foreground(&gc, kRed);
  _ui_set_display_type(0);
  ui_gc_t none{};
  EXPECT_EQ(_ui_gr_open_window_gc(w, 0, &none), -1);
  EXPECT_EQ(none.dc, nullptr);
  const ui_rect_t r{5, 5, 20, 10};
  const ui_point_t pts[3] = {{0, 0}, {30, 20}, {0, 20}};
  // A braced list is evaluated left to right, so these calls run in the order written, and the
  // names let a failure say which call broke.
  const std::vector<std::pair<const char*, int>> results = {
      {"fill rectangle", _ui_gr_fill_rectangle(&gc, 0, 5, 5, 20, 10)},
      {"fill rectangles", _ui_gr_fill_rectangles(&gc, 0, &r, 1)},
      {"draw line", _ui_gr_draw_line(&gc, 0, 0, 0, 50, 30)},
      {"fill polygon", _ui_gr_fill_polygon(&gc, 0, pts, 3)},
      {"frame", _ui_gr_draw_frame(&gc, 0, &r, 2)},
      {"gradient", _ui_gr_fill_gradient(&gc, &r, nullptr, 1, kRed, kBlue)},
      {"invert", _ui_gr_invert_rect(&gc, &r)},
      {"clip", _ui_gr_set_clip_rects(&gc, &r, 1)},
      {"set foreground", _ui_gr_set_foreground(&gc, kBlue)},
      {"render", _ui_gr_render_animation(&gc)},
  };
  // Matched with results by index, so a call added there needs its answer at the same place here.
  // The last entry, the animation call, answers 0 where the others answer -1.
  const std::vector<int> expected = {-1, -1, -1, -1, -1, -1, -1, -1, -1, 0};
  for (size_t i = 0; i < results.size(); ++i)
    EXPECT_EQ(results[i].second, expected[i]) << results[i].first;
  EXPECT_EQ(_ui_gr_create_rect_region(&r), nullptr);
  EXPECT_EQ(_ui_gr_create_bitmap(&gc, 4, 4), nullptr);
  EXPECT_EQ(_ui_gr_create_pen(&gc, kRed, 0, 1), nullptr);
  // The type returns to 2 before the close, so that gc is released under the type that opened it.
  _ui_set_display_type(2);
  _ui_gr_close_gc(&gc);
  EXPECT_EQ(pixels(w), before);
}

// A counting stand-in for one slot of the GDI row, put back at the end.
template <typename Slot>
class SlotSpy {
 public:
  // The initializer list reads the slot's present pointer before the body overwrites it. Users
  // name Slot explicitly, because a lambda passed as spy would otherwise make the two deductions
  // of Slot disagree. The lambda must capture nothing in order to convert to a function pointer.
  SlotSpy(Slot ui_gr_backend_t::*slot, Slot spy)
      : slot_(slot), saved_(_ui_gr_backend_row(2)->*slot) {
    _ui_gr_backend_row(2)->*slot = spy;
  }
  // Runs on early exits from the scope as well, so a failed ASSERT does not leave the spy in the
  // shared row.
  ~SlotSpy() { _ui_gr_backend_row(2)->*slot_ = saved_; }
  // A copy would put the saved pointer back at its own end and so stop the spying while the first
  // object still lives.
  SlotSpy(const SlotSpy&) = delete;
  SlotSpy& operator=(const SlotSpy&) = delete;

 private:
  Slot ui_gr_backend_t::*slot_;
  Slot saved_;
};

// A global because the spies are lambdas without captures and have no other way to report their
// calls.
int g_slot_calls = 0;

TEST_F(GrTest, PointlessCallsReachNoSlot) {
  HWND w = top_window(40, 30);
  ui_gc_t gc{};
  ASSERT_EQ(_ui_gr_open_window_gc(w, 0, &gc), 0);
  g_slot_calls = 0;
  {
    SlotSpy<decltype(ui_gr_backend_t::fill_rectangle)> fill(
        &ui_gr_backend_t::fill_rectangle,
        [](ui_gc_t*, ui_paint_t, int, int, int, int) { return ++g_slot_calls; });
    SlotSpy<decltype(ui_gr_backend_t::alpha_blend)> blend(
        &ui_gr_backend_t::alpha_blend, [](ui_gc_t*, int, int, int, int, const ui_gc_t*, int, int,
                                          int, int, int, int) { return ++g_slot_calls; });
    // An empty width or height counts as success, answering 0 rather than -1. The spy would have
    // answered 1 here, so the result and the counter both show that the slot was skipped.
    EXPECT_EQ(_ui_gr_fill_rectangle(&gc, 0, 1, 1, 0, 5), 0);
    EXPECT_EQ(_ui_gr_fill_rectangle(&gc, 0, 1, 1, 5, 0), 0);
    // The last argument but one is the blend's alpha. At 0 the source would leave no trace, so the
    // call ends early; with 1 in the same place it reaches the slot below.
    EXPECT_EQ(_ui_gr_alpha_blend(&gc, 0, 0, 5, 5, &gc, 0, 0, 5, 5, 0, 1), 0);
    EXPECT_EQ(g_slot_calls, 0);
    // The spies return the counter after raising it, so 1 and then 2 prove that each call reached
    // its slot once and that the slot's answer comes back unchanged.
    EXPECT_EQ(_ui_gr_fill_rectangle(&gc, 0, 1, 1, 5, 5), 1);
    EXPECT_EQ(_ui_gr_alpha_blend(&gc, 0, 0, 5, 5, &gc, 0, 0, 5, 5, 1, 1), 2);
  }
  // A handle that is no live window gives a context that draws nothing.
  ui_gc_t stray{};
  EXPECT_EQ(_ui_gr_open_window_gc(reinterpret_cast<HWND>(829), 0, &stray), 0);
  EXPECT_EQ(stray.dc, nullptr);
  EXPECT_EQ(_ui_gr_fill_rectangle(&stray, 0, 0, 0, 5, 5), 0);
  // With a null dc the two calls differ: the fill answers 0 and the line -1. Callers cannot treat
  // them alike.
  EXPECT_EQ(_ui_gr_draw_line(&stray, 0, 0, 0, 5, 5), -1);
  _ui_gr_close_gc(&gc);
}

TEST_F(GrTest, DepthChangesOnlyToKnownDepths) {
  HWND w = top_window(40, 30);
  ui_gc_t win{}, off{};
  ASSERT_EQ(_ui_gr_open_window_gc(w, 0, &win), 0);
  ASSERT_EQ(_ui_gr_create_offscreen(&win, 8, 8, &off), 0);
  EXPECT_EQ(off.depth, 24);
  EXPECT_EQ(_ui_gr_set_depth(&off, 12), -1);
  // Asking for the depth the picture already has succeeds, while an unknown depth such as 12 is
  // refused.
  EXPECT_EQ(_ui_gr_set_depth(&off, 24), 0);
  EXPECT_EQ(_ui_gr_set_depth(&win, 32), -1);  // holds no bitmap
  ASSERT_EQ(_ui_gr_set_depth(&off, 32), 0);
  // section_bits answers null unless GetObjectW fills a whole DIBSECTION, so a non-null pointer
  // shows that the picture now has a section with readable bits.
  EXPECT_NE(section_bits(off.bitmap), nullptr);
  _ui_gr_destroy_offscreen(&off);
  _ui_gr_close_gc(&win);
}

TEST_F(GrTest, EqualGradientColoursFillAndKeepTheForeground) {
  HWND w = top_window(40, 30);
  ui_gc_t gc{};
  ASSERT_EQ(_ui_gr_open_window_gc(w, 0, &gc), 0);
  // A colour that differs from the gradient's, so that a foreground left behind by the fill would
  // show in the check below.
  _ui_gr_set_foreground_rgb(&gc, RGB(1, 2, 3));
  const ui_rect_t r{2, 3, 10, 4};
  EXPECT_EQ(_ui_gr_fill_gradient(&gc, &r, nullptr, 1, kRed, kRed), 0);
  EXPECT_EQ(_ui_gr_get_foreground(&gc), RGB(1, 2, 3));
  _ui_gr_close_gc(&gc);
  // 10 wide by 4 high gives 40 pixels. The readers give 0xAARRGGBB, whereas kRed holds its red in
  // the low byte as a COLORREF does, hence the different spelling of the same colour.
  EXPECT_EQ(count_color(pixels(w), 0xFFFF0000u), 40);
}

TEST_F(GrTest, AlphaPaintOnA24BitContextDrawsNothing) {
  HWND w = top_window(40, 30);
  const std::vector<uint32_t> before = pixels(w);
  ui_gc_t gc{};
  ASSERT_EQ(_ui_gr_open_window_gc(w, 0, &gc), 0);
  _ui_gr_set_foreground(&gc, kRed);
  // The paint value 128 asks for a partial alpha. At depth 24 the call still answers 0, so the
  // unchanged picture is the sole sign that nothing was drawn.
  EXPECT_EQ(_ui_gr_fill_rectangle(&gc, 128, 0, 0, 30, 20), 0);
  EXPECT_EQ(_ui_gr_draw_line(&gc, 128, 0, 0, 30, 20), 0);
  _ui_gr_close_gc(&gc);
  EXPECT_EQ(pixels(w), before);
}

// ---- Pixels of the GDI row --------------------------------------------------------------

TEST_F(GrTest, FillsAndOutlinesCoverTheirPixelsAndMakeThemOpaque) {
  HWND w = top_window(40, 30);
  ui_gc_t off = offscreen32(w, 30, 20);
  _ui_gr_set_foreground(&off, kRed);
  ASSERT_EQ(_ui_gr_fill_rectangle(&off, 0, 10, 10, 5, 3), 0);
  std::vector<uint32_t> px = section_pixels(off.bitmap, 30, 20);
  EXPECT_EQ(count_color(px, 0xFFFF0000u), 15);
  // Pixels are indexed as row * width + column, so this is column 12 of row 11, in the middle of
  // the filled rectangle.
  EXPECT_EQ(px[11 * 30 + 12], 0xFFFF0000u);
  // The section starts with zero bits, so the opaque pixels are just those that a drawing call has
  // touched: 5 * 3 = 15.
  EXPECT_EQ(count_alpha(px, 255), 15);
  save_on_failure(px, 30, 20, "fill");

  ui_gc_t other = offscreen32(w, 30, 20);
  _ui_gr_set_foreground(&other, kBlue);
  const ui_rect_t r{10, 10, 5, 3};
  ASSERT_EQ(_ui_gr_draw_rectangles(&other, 0, &r, 1), 0);
  px = section_pixels(other.bitmap, 30, 20);
  // The outline stays within the 5 x 3 rectangle: two rows of 5 and one pixel at each end of the
  // middle row make 12, leaving 3 inside.
  EXPECT_EQ(count_color(px, 0xFF0000FFu), 12);
  EXPECT_EQ(count_alpha(px, 255), 12);
  EXPECT_EQ(px[11 * 30 + 12], 0u);  // the inside stays untouched
  save_on_failure(px, 30, 20, "outline");
  _ui_gr_destroy_offscreen(&off);
  _ui_gr_destroy_offscreen(&other);
}

// Points at a local set of the running test. LineDDA calls walk_pixel before it returns, so the
// set outlives its use.
std::set<std::pair<int, int>>* g_walk = nullptr;
void walk_pixel(int x, int y, LPARAM) { g_walk->insert({x, y}); }

TEST_F(GrTest, AnAlphaLineSetsOnlyTheAlphaOfItsPixels) {
  HWND w = top_window(40, 30);
  ui_gc_t off = offscreen32(w, 30, 20);
  _ui_gr_set_foreground(&off, kGreen);
  // An opaque green ground under the whole picture lets the line be found by its alpha alone,
  // since it is drawn in the same green.
  ASSERT_EQ(_ui_gr_fill_rectangle(&off, 0, 0, 0, 30, 20), 0);
  ASSERT_EQ(_ui_gr_draw_line(&off, 128, 2, 3, 25, 11), 0);
  std::set<std::pair<int, int>> line;
  g_walk = &line;
  // Serves as the reference for which pixels the line covers. LineDDA leaves out the end point, as
  // a GDI line does.
  LineDDA(2, 3, 25, 11, walk_pixel, 0);
  const std::vector<uint32_t> px = section_pixels(off.bitmap, 30, 20);
  int green = 0;
  for (uint32_t p : px) green += (p & 0xFFFFFFu) == 0x00FF00u ? 1 : 0;
  // All 30 * 20 = 600 pixels keep full green, so the alpha of 128 was not multiplied into the
  // colour.
  EXPECT_EQ(green, 600);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) {
      const uint32_t alpha = px[static_cast<size_t>(y * 30 + x)] >> 24;
      EXPECT_EQ(alpha, line.count({x, y}) != 0 ? 128u : 255u) << x << "," << y;
    }
  }
  // The line runs mainly along x, one pixel for each column from 2 to 24, which makes 25 - 2 = 23
  // with the end point left out.
  EXPECT_EQ(line.size(), 23u);
  _ui_gr_destroy_offscreen(&off);
}

// What the fix-up makes opaque is exactly what the drawing coloured.
TEST_F(GrTest, EveryPrimitiveMakesOpaqueWhatItDraws) {
  HWND w = top_window(40, 30);
  const ui_rect_t rects[2] = {{2, 3, 9, 7}, {15, 12, 11, 13}};
  const ui_point_t zigzag[4] = {{1, 1}, {20, 4}, {5, 18}, {5, 2}};
  const ui_arc_t arcs[1] = {{4, 4, 24, 18, 28, 4, 4, 4}};
  const struct {
    const char* name;
    std::function<void(ui_gc_t*)> draw;
  } cases[] = {
      {"fill rectangles", [&](ui_gc_t* gc) { _ui_gr_fill_rectangles(gc, 0, rects, 2); }},
      {"rectangle outlines", [&](ui_gc_t* gc) { _ui_gr_draw_rectangles(gc, 0, rects, 2); }},
      {"frame", [&](ui_gc_t* gc) { _ui_gr_draw_frame(gc, 0, &rects[1], 3); }},
      {"fill ellipses", [&](ui_gc_t* gc) { _ui_gr_fill_ellipses(gc, 0, rects, 2); }},
      {"pies",
       [&](ui_gc_t* gc) {
         // The chords case below sets no mode and relies on the one a new context starts with.
         _ui_gr_set_arc_mode(gc, 0);
         _ui_gr_fill_arcs(gc, 0, arcs, 1);
       }},
      {"chords", [&](ui_gc_t* gc) { _ui_gr_fill_arcs(gc, 0, arcs, 1); }},
      {"lines", [&](ui_gc_t* gc) { _ui_gr_draw_lines(gc, 0, zigzag, 4); }},
      {"closed outline", [&](ui_gc_t* gc) { _ui_gr_draw_polyline(gc, 0, zigzag, 4); }},
      {"points", [&](ui_gc_t* gc) { _ui_gr_draw_points(gc, -1, zigzag, 4); }},
      {"region",
       [&](ui_gc_t* gc) {
         // The region belongs to this case, which destroys it after the fill.
         HRGN r = _ui_gr_create_ellipse_region(&rects[1]);
         _ui_gr_fill_region(gc, 0, r);
         _ui_gr_destroy_region(&r);
       }},
      {"gradient",
       [&](ui_gc_t* gc) { _ui_gr_fill_gradient(gc, &rects[0], nullptr, 0, kRed, kBlue); }},
  };
  for (const auto& c : cases) {
    // A new picture for each case, so neither pixels nor settings such as the arc mode carry over
    // to the next one.
    ui_gc_t off = offscreen32(w, 30, 30);
    _ui_gr_set_foreground(&off, kGreen);
    c.draw(&off);
    const std::vector<uint32_t> px = section_pixels(off.bitmap, 30, 30);
    int drawn = 0, mismatched = 0;
    for (uint32_t p : px) {
      // Works because the ground is zero and no colour used here is black. Even the middle of the
      // red to blue gradient keeps some red and blue. A case drawing in black would be miscounted.
      const bool coloured = (p & 0xFFFFFFu) != 0;
      drawn += coloured ? 1 : 0;
      // Counts errors in both directions: a coloured pixel that is not opaque, and an opaque pixel
      // that has no colour.
      mismatched += coloured != ((p >> 24) == 255) ? 1 : 0;
    }
    // Without this check a primitive that draws nothing would pass, having no mismatches.
    EXPECT_GT(drawn, 0) << c.name;
    EXPECT_EQ(mismatched, 0) << c.name;
    save_on_failure(px, 30, 30, "primitives");
    _ui_gr_destroy_offscreen(&off);
  }
}

TEST_F(GrTest, NineClipRectanglesAreRefusedAndTheClipStays) {
  HWND w = top_window(40, 30);
  ui_gc_t off = offscreen32(w, 30, 20);
  const ui_rect_t one{2, 2, 4, 4};
  ASSERT_EQ(_ui_gr_set_clip_rects(&off, &one, 1), 0);
  // Each of the nine covers the whole picture, so had they been applied the fill below would
  // colour 600 pixels instead of the 4 * 4 = 16 of the first clip.
  std::vector<ui_rect_t> nine(9, ui_rect_t{0, 0, 30, 20});
  EXPECT_EQ(_ui_gr_set_clip_rects(&off, nine.data(), 9), -1);
  _ui_gr_set_foreground(&off, kRed);
  _ui_gr_fill_rectangle(&off, 0, 0, 0, 30, 20);
  const std::vector<uint32_t> px = section_pixels(off.bitmap, 30, 20);
  EXPECT_EQ(count_color(px, 0xFFFF0000u), 16);
  EXPECT_EQ(px[3 * 30 + 3], 0xFFFF0000u);
  _ui_gr_destroy_offscreen(&off);
}

TEST_F(GrTest, ACopyOntoALayeredBufferIsOpaqueOnlyInsideTheClip) {
  HWND layered = top_window(40, 30);
  // Once the window has a layered size, contexts opened on it have depth 32, and the alpha of its
  // pixels can be checked.
  ASSERT_EQ(_ui_gr_set_window_layered_size(layered, 40, 30), 0);
  HWND plain = top_window(40, 30);
  ui_gc_t win{}, shallow{};
  ASSERT_EQ(_ui_gr_open_window_gc(plain, 0, &win), 0);
  ASSERT_EQ(_ui_gr_create_offscreen(&win, 20, 20, &shallow), 0);
  ASSERT_EQ(shallow.depth, 24);
  _ui_gr_set_foreground(&shallow, kRed);
  _ui_gr_fill_rectangle(&shallow, 0, 0, 0, 20, 20);

  ui_gc_t buffer{};
  ASSERT_EQ(_ui_gr_open_window_gc(layered, 0, &buffer), 0);
  ASSERT_EQ(buffer.depth, 32);
  const ui_rect_t clip{5, 5, 10, 10};
  ASSERT_EQ(_ui_gr_set_clip_rects(&buffer, &clip, 1), 0);
  // The copy covers 20 x 20, but the clip lets through columns and rows 5 to 14. Making the full
  // copied rectangle opaque would give alpha 255 to pixels that received no colour.
  _ui_gr_copy_area(&buffer, 0, 0, 20, 20, &shallow, 0, 0, 0);
  _ui_gr_close_gc(&buffer);
  const std::vector<uint32_t> px = pixels(layered);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      const bool inside = x >= 5 && x < 15 && y >= 5 && y < 15;
      EXPECT_EQ(px[static_cast<size_t>(y * 40 + x)] >> 24, inside ? 255u : 0u) << x << "," << y;
    }
  }
  EXPECT_EQ(px[7 * 40 + 7], 0xFFFF0000u);
  snapshot_on_failure(layered, "layered_copy");
  _ui_gr_destroy_offscreen(&shallow);
  _ui_gr_close_gc(&win);
}

// A 20 x 20 red source copied at (10, 5) onto a window whose context is
// clipped to (12, 7)-(28, 23): the pixels that land are those inside both
// the source's clip (moved with the copy) and the destination's.
TEST_F(GrTest, ACopyKeepsToTheSourcesClipAndTheDestinations) {
  struct Case {
    const char* name;
    std::vector<ui_rect_t> source_clip;  // source coordinates
    int red;
  };
  // The copy would cover columns 10 to 29 and rows 5 to 24, and the window's clip leaves columns
  // 12 to 27 and rows 7 to 22, which is 16 x 16. A source clip 10 wide lands on columns 10 to 19,
  // of which 12 to 19 remain: 8 * 16. The two strips land on 10 to 13 and 26 to 29, and each keeps
  // 2 columns.
  const Case cases[] = {
      {"a clip holding the whole source", {{0, 0, 20, 20}}, 16 * 16},
      {"a clip larger than the source", {{-5, -5, 40, 40}}, 16 * 16},
      {"a clip inside the source", {{0, 0, 10, 20}}, 8 * 16},
      {"a clip of two rectangles", {{0, 0, 4, 20}, {16, 0, 4, 20}}, 2 * 2 * 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND w = top_window(40, 30);
    ui_gc_t win{}, src{};
    ASSERT_EQ(_ui_gr_open_window_gc(w, 0, &win), 0);
    ASSERT_EQ(_ui_gr_create_offscreen(&win, 20, 20, &src), 0);
    _ui_gr_set_foreground(&src, kRed);
    _ui_gr_fill_rectangle(&src, 0, 0, 0, 20, 20);
    // Drops the clip the new picture came with and leaves the field null, which the loop below
    // takes as the sign of the first rectangle.
    _ui_gr_destroy_region(&src.clip);
    for (const ui_rect_t& r : c.source_clip) {
      HRGN one = _ui_gr_create_rect_region(&r);
      if (src.clip == nullptr) {
        // The first region is handed over to src.clip and so is not destroyed here. Later ones are
        // merged in by mode 3, the union, and then freed.
        src.clip = one;
      } else {
        _ui_gr_combine_region(&src.clip, src.clip, one, 3);
        _ui_gr_destroy_region(&one);
      }
    }
    const ui_rect_t clip{12, 7, 16, 16};
    ASSERT_EQ(_ui_gr_set_clip_rects(&win, &clip, 1), 0);
    EXPECT_EQ(_ui_gr_copy_area(&win, 10, 5, 20, 20, &src, 0, 0, 0), 0);
    const std::vector<uint32_t> px = pixels(w);
    EXPECT_EQ(count_color(px, 0xFFFF0000u), c.red);
    // Nothing outside the destination's clip.
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        if (x >= 12 && x < 28 && y >= 7 && y < 23) continue;
        EXPECT_NE(px[static_cast<size_t>(y * 40 + x)], 0xFFFF0000u) << x << "," << y;
      }
    }
    // The destination keeps its own clip after the copy.
    _ui_gr_set_foreground(&win, kBlue);
    // Fills the whole window, so the 256 blue pixels show that the source's clip was not left
    // selected in the destination.
    _ui_gr_fill_rectangle(&win, 0, 0, 0, 40, 30);
    EXPECT_EQ(count_color(pixels(w), 0xFF0000FFu), 16 * 16);
    _ui_gr_destroy_offscreen(&src);
    _ui_gr_close_gc(&win);
  }
}

TEST_F(GrTest, AMaskOfOnesKeepsTheDestination) {
  HWND w = top_window(40, 30);
  ui_gc_t win{}, src{};
  ASSERT_EQ(_ui_gr_open_window_gc(w, 0, &win), 0);
  ASSERT_EQ(_ui_gr_create_offscreen(&win, 16, 16, &src), 0);
  _ui_gr_set_foreground(&src, kRed);
  _ui_gr_fill_rectangle(&src, 0, 0, 0, 16, 16);
  ui_gc_t dest = offscreen32(w, 16, 16);
  // One bit a pixel and 16 pixels a row make 2 bytes a row, so 16 rows take 32 bytes.
  std::vector<BYTE> ones(32, 0xFF);
  HBITMAP mask = CreateBitmap(16, 16, 1, 1, ones.data());
  EXPECT_EQ(_ui_gr_copy_area_masked(&dest, 0, 0, 16, 16, &src, 0, 0, mask, 0, 0, 0), 0);
  const std::vector<uint32_t> px = section_pixels(dest.bitmap, 16, 16);
  // Compares whole pixels with 0, so the alpha must stay untouched too: a masked-out pixel may not
  // become opaque.
  EXPECT_EQ(count_color(px, 0u), 256);
  DeleteObject(mask);
  _ui_gr_destroy_offscreen(&dest);
  _ui_gr_destroy_offscreen(&src);
  _ui_gr_close_gc(&win);
}

TEST_F(GrTest, ABufferedContextReachesTheWindowWhenClosed) {
  HWND w = top_window(40, 30);
  ui_gc_t buffered{};
  ASSERT_EQ(_ui_gr_open_buffered_gc(w, nullptr, &buffered), 0);
  _ui_gr_set_foreground(&buffered, kBlue);
  _ui_gr_fill_rectangle(&buffered, 0, 0, 0, 40, 30);
  // Until the close the drawing lives in the buffer alone; closing is what copies it to the
  // window.
  EXPECT_EQ(count_color(pixels(w), 0xFF0000FFu), 0);
  EXPECT_EQ(_ui_gr_close_gc(&buffered), 0);
  EXPECT_EQ(count_color(pixels(w), 0xFF0000FFu), 1200);
  // Without a device context the buffered context is the window's own.
  ui_gc_t none = _ui_gr_template(), direct{};
  none.window = w;
  none.bounds = {0, 0, 40, 30};
  EXPECT_EQ(_ui_gr_open_buffered_gc(w, &none, &direct), 0);
  EXPECT_NE(direct.flags & UI_GC_BORROWED, 0u);
  EXPECT_EQ(_ui_gr_close_gc(&direct), 0);
}

TEST_F(GrTest, ABufferedContextLeavesVisibleChildrenAlone) {
  HWND w = top_window(40, 30);
  HWND child = child_window(w, 10, 10, 8, 6);
  ui_gc_t win{};
  ASSERT_EQ(_ui_gr_open_window_gc(child, 0, &win), 0);
  _ui_gr_set_foreground(&win, kRed);
  _ui_gr_fill_rectangle(&win, 0, 0, 0, 8, 6);
  _ui_gr_close_gc(&win);
  ui_gc_t buffered{};
  ASSERT_EQ(_ui_gr_open_buffered_gc(w, nullptr, &buffered), 0);
  _ui_gr_set_foreground(&buffered, kBlue);
  // The fill also covers the child's place in the buffer, so the child is spared by the copy at
  // close and not by the drawing.
  _ui_gr_fill_rectangle(&buffered, 0, 0, 0, 40, 30);
  ASSERT_EQ(_ui_gr_close_gc(&buffered), 0);
  const std::vector<uint32_t> px = pixels(w);
  // The child takes 8 * 6 = 48 of the window's 1200 pixels, and the picture read from the parent
  // includes it.
  EXPECT_EQ(count_color(px, 0xFF0000FFu), 1200 - 48);
  EXPECT_EQ(count_color(px, 0xFFFF0000u), 48);
  snapshot_on_failure(w, "buffered_children");
}

TEST_F(GrTest, RegionsAnswerInTheirOwnRectangles) {
  const ui_rect_t a{0, 0, 10, 10}, b{5, 5, 10, 10};
  HRGN ra = _ui_gr_create_rect_region(&a);
  HRGN rb = _ui_gr_create_rect_region(&b);
  HRGN out = nullptr;
  // The squares overlap in 5 x 5. Mode 1 is a without b, an L of 2 rectangles; 2 is the overlap; 3
  // is the union, split into 3 bands; 4 is the parts in just one square, 1 + 2 + 1 rectangles; 0
  // copies a.
  const struct {
    int mode;
    int rects;
    ui_rect_t box;
  } cases[] = {{1, 2, {0, 0, 10, 10}},
               {2, 1, {5, 5, 5, 5}},
               {3, 3, {0, 0, 15, 15}},
               {4, 4, {0, 0, 15, 15}},
               {0, 1, {0, 0, 10, 10}}};
  for (const auto& c : cases) {
    // out is null on the first pass and holds the previous result afterwards, so the call has to
    // cope with both.
    ASSERT_EQ(_ui_gr_combine_region(&out, ra, rb, c.mode), 0);
    ui_rect_t box{};
    _ui_gr_region_box(out, &box);
    // A null second argument asks for the number of rectangles alone.
    EXPECT_EQ(_ui_gr_region_rects(out, nullptr), c.rects) << c.mode;
    EXPECT_EQ(std::vector<int>({box.x, box.y, box.width, box.height}),
              std::vector<int>({c.box.x, c.box.y, c.box.width, c.box.height}))
        << c.mode;
  }
  const ui_rect_t inside{6, 6, 1, 1}, outside{11, 0, 3, 3};
  EXPECT_EQ(_ui_gr_rect_in_region(ra, &inside), 1);
  EXPECT_EQ(_ui_gr_rect_in_region(ra, &outside), 0);
  HRGN copy = _ui_gr_copy_region(ra);
  _ui_gr_offset_region(copy, 3, 4);
  ui_rect_t moved{};
  _ui_gr_region_box(copy, &moved);
  EXPECT_EQ(std::vector<int>({moved.x, moved.y}), std::vector<int>({3, 4}));
  for (HRGN* r : {&ra, &rb, &out, &copy}) {
    _ui_gr_destroy_region(r);
    // Destroying goes through a pointer to the handle and nulls it, so the caller is not left
    // holding a dead region.
    EXPECT_EQ(*r, nullptr);
  }
}

TEST_F(GrTest, StipplesDrawTheirZeroBitsInTheForeground) {
  HWND w = top_window(40, 30);
  ui_gc_t win{}, off{};
  ASSERT_EQ(_ui_gr_open_window_gc(w, 0, &win), 0);
  ASSERT_EQ(_ui_gr_create_offscreen(&win, 8, 8, &off), 0);
  _ui_gr_set_foreground_rgb(&off, RGB(0, 0, 0));
  _ui_gr_set_background_rgb(&off, RGB(255, 255, 255));
  const uint8_t rows[3][2] = {{0xEE, 0xBB}, {0x55, 0xAA}, {0x11, 0x44}};
  for (int stipple = 1; stipple <= 3; ++stipple) {
    HBRUSH brush = _ui_gr_create_brush(&off, 0, stipple);
    ASSERT_NE(brush, nullptr);
    // The paint argument can carry a brush handle instead of a small number, in which case the
    // brush decides the pixels.
    _ui_gr_fill_rectangle(&off, reinterpret_cast<ui_paint_t>(brush), 0, 0, 8, 8);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        // The highest bit is the leftmost pixel, and the two bytes alternate by row. 0xEE is
        // 11101110, so on even rows of the first stipple columns 3 and 7 take the black
        // foreground.
        const bool one = ((rows[stipple - 1][y % 2] >> (7 - x)) & 1) != 0;
        EXPECT_EQ(GetPixel(off.dc, x, y), one ? RGB(255, 255, 255) : RGB(0, 0, 0))
            << stipple << ": " << x << "," << y;
      }
    }
    EXPECT_EQ(_ui_gr_destroy_brush(&brush), 0);
    EXPECT_EQ(brush, nullptr);
  }
  // A detached bitmap outlives its context.
  HBITMAP kept = _ui_gr_detach_bitmap(&off);
  ASSERT_NE(kept, nullptr);
  // With the flag cleared, destroying the offscreen context leaves the bitmap to the caller, who
  // must then destroy it.
  EXPECT_EQ(off.flags & UI_GC_OWNS_BITMAP, 0u);
  _ui_gr_destroy_offscreen(&off);
  BITMAP bm{};
  EXPECT_NE(GetObjectW(kept, sizeof bm, &bm), 0);
  EXPECT_EQ(bm.bmWidth, 8);
  EXPECT_EQ(_ui_gr_destroy_bitmap(&kept), 0);
  EXPECT_EQ(kept, nullptr);
  _ui_gr_close_gc(&win);
}

TEST_F(GrTest, TheOriginMovesDrawingAndTheContextsClip) {
  HWND w = top_window(40, 30);
  ui_gc_t off = offscreen32(w, 20, 20);
  ASSERT_EQ(_ui_gr_set_origin(&off, 10, 5), 0);
  // The origin is stored negated: it is the amount added to a coordinate, so (10, 5) falls on
  // pixel (0, 0) of the section.
  EXPECT_EQ(off.origin_x, -10);
  EXPECT_EQ(off.origin_y, -5);
  ui_rect_t box{};
  _ui_gr_region_box(off.clip, &box);
  EXPECT_EQ(std::vector<int>({box.x, box.y, box.width, box.height}),
            std::vector<int>({10, 5, 20, 20}));
  _ui_gr_set_foreground(&off, kRed);
  _ui_gr_fill_rectangle(&off, 0, 10, 5, 2, 2);
  const ui_rect_t hole{10, 5, 1, 1};
  _ui_gr_exclude_rect(&off, &hole);
  _ui_gr_set_foreground(&off, kBlue);
  // Blue covers (10, 5) and (11, 5), but the first was just cut out of the clip. Pixel 0 therefore
  // stays red, pixel 1 turns blue, and pixel 20, the start of the second row, keeps its red.
  _ui_gr_fill_rectangle(&off, 0, 10, 5, 2, 1);
  const std::vector<uint32_t> px = section_pixels(off.bitmap, 20, 20);
  EXPECT_EQ(px[0], 0xFFFF0000u);
  EXPECT_EQ(px[1], 0xFF0000FFu);
  EXPECT_EQ(px[20], 0xFFFF0000u);
  EXPECT_EQ(count_alpha(px, 255), 4);
  _ui_gr_destroy_offscreen(&off);
}

// ---- Fallbacks ---------------------------------------------------------------------------

TEST_F(GrTest, RefusedGradientsAreDrawnFromAStrip) {
  HWND w = top_window(40, 30);
  const auto saved = _uint_gdi_calls();
  // Answering FALSE stands for a refusal by GDI and forces the fallback path.
  _uint_gdi_calls().gradient_fill = [](HDC, const TRIVERTEX*, ULONG, const void*, ULONG,
                                       ULONG) -> BOOL { return FALSE; };
  ui_gc_t off = offscreen32(w, 20, 10);
  // One row high, so the gradient has a single step and the whole row takes the start colour. A
  // division by height - 1 would fail here.
  const ui_rect_t thin{0, 0, 20, 1};
  EXPECT_EQ(_ui_gr_fill_gradient(&off, &thin, nullptr, 1, kRed, kBlue), 0);
  const ui_rect_t tall{0, 2, 1, 5};
  EXPECT_EQ(_ui_gr_fill_gradient(&off, &tall, nullptr, 1, kRed, kBlue), 0);
  _uint_gdi_calls() = saved;
  const std::vector<uint32_t> px = section_pixels(off.bitmap, 20, 10);
  for (int x = 0; x < 20; ++x) EXPECT_EQ(px[static_cast<size_t>(x)], 0xFFFF0000u) << x;
  // Row i of 5: red (255 (0xFFFF - u) + 0) / 0xFFFF, blue 255 u / 0xFFFF.
  for (int i = 0; i < 5; ++i) {
    // For i = 1, u is 16383, red is 255 * 49152 / 65535 = 191 and blue is 63. Both divisions round
    // down, so the two need not add up to 255.
    const long long u = i * 0xFFFFLL / 4;
    const uint32_t red = static_cast<uint32_t>(255 * (0xFFFF - u) / 0xFFFF);
    const uint32_t blue = static_cast<uint32_t>(255 * u / 0xFFFF);
    EXPECT_EQ(px[static_cast<size_t>((2 + i) * 20)], 0xFF000000u | red << 16 | blue) << i;
  }
  _ui_gr_destroy_offscreen(&off);
}

TEST_F(GrTest, RefusedBlendsFollowTheFixedPointFormula) {
  HWND w = top_window(40, 30);
  ui_gc_t win{}, src{}, dest{};
  ASSERT_EQ(_ui_gr_open_window_gc(w, 0, &win), 0);
  ASSERT_EQ(_ui_gr_create_offscreen(&win, 4, 4, &src), 0);
  ASSERT_EQ(_ui_gr_create_offscreen(&win, 8, 8, &dest), 0);
  _ui_gr_set_foreground_rgb(&src, RGB(200, 0, 0));
  _ui_gr_fill_rectangle(&src, 0, 0, 0, 2, 4);
  _ui_gr_set_foreground_rgb(&src, RGB(0, 0, 90));
  _ui_gr_fill_rectangle(&src, 0, 2, 0, 2, 4);
  _ui_gr_set_foreground_rgb(&dest, RGB(10, 100, 30));
  _ui_gr_fill_rectangle(&dest, 0, 0, 0, 8, 8);
  const auto saved = _uint_gdi_calls();
  _uint_gdi_calls().alpha_blend = [](HDC, int, int, int, int, HDC, int, int, int, int,
                                     BLENDFUNCTION) -> BOOL { return FALSE; };
  EXPECT_EQ(_ui_gr_alpha_blend(&dest, 0, 0, 8, 8, &src, 0, 0, 4, 4, 77, 1), 0);
  // A negative width is an error on the fallback path, answered with -1.
  EXPECT_EQ(_ui_gr_alpha_blend(&dest, 0, 0, -1, 8, &src, 0, 0, 4, 4, 77, 1), -1);
  _uint_gdi_calls() = saved;
  // Integer arithmetic that rounds down. For the red source over the ground, (10 * 178 + 200 * 77)
  // / 255 = 67.
  const auto mix = [](int d, int s) { return (d * (255 - 77) + s * 77) / 255; };
  // Source pixel x / 2 (step 4 * 8192 / 8): columns 0-3 red, 4-7 blue.
  for (int x = 0; x < 8; ++x) {
    const COLORREF s = x < 4 ? RGB(200, 0, 0) : RGB(0, 0, 90);
    EXPECT_EQ(GetPixel(dest.dc, x, 5),
              RGB(mix(10, GetRValue(s)), mix(100, 0), mix(30, GetBValue(s))))
        << x;
  }
  _ui_gr_destroy_offscreen(&dest);
  _ui_gr_destroy_offscreen(&src);
  _ui_gr_close_gc(&win);
}

TEST_F(GrTest, RefusedMaskedCopiesComposeTheSamePicture) {
  HWND w = top_window(40, 30);
  ui_gc_t win{};
  ASSERT_EQ(_ui_gr_open_window_gc(w, 0, &win), 0);
  // A monochrome source and a colour one showing it in black and white.
  std::vector<BYTE> bits(32, 0);
  // Even rows set pixels 0 to 3 and odd rows pixels 2 to 5, so the rows differ and a copy shifted
  // by one row would show.
  for (int row = 0; row < 16; ++row)
    bits[static_cast<size_t>(row * 2)] = row % 2 == 0 ? 0xF0 : 0x3C;
  HBITMAP mono = CreateBitmap(16, 16, 1, 1, bits.data());
  ui_gc_t mono_gc{}, color_gc{};
  ASSERT_EQ(_ui_gr_open_bitmap_gc(&win, mono, &mono_gc), 0);
  ASSERT_EQ(_ui_gr_create_offscreen(&win, 16, 16, &color_gc), 0);
  // These colours must be set before the BitBlt: from a monochrome source, GDI turns 0 bits into
  // the destination's text colour and 1 bits into its background colour.
  _ui_gr_set_foreground_rgb(&color_gc, RGB(0, 0, 0));
  _ui_gr_set_background_rgb(&color_gc, RGB(255, 255, 255));
  BitBlt(color_gc.dc, 0, 0, 16, 16, mono_gc.dc, 0, 0, SRCCOPY);
  // The mask lets the left half through.
  std::vector<BYTE> mask_bits(32, 0);
  // The second byte of each row holds pixels 8 to 15. Their ones keep the destination, while the
  // zeros in the first byte let the source through.
  for (int row = 0; row < 16; ++row) mask_bits[static_cast<size_t>(row * 2 + 1)] = 0xFF;
  HBITMAP mask = CreateBitmap(16, 16, 1, 1, mask_bits.data());

  const auto saved = _uint_gdi_calls();
  std::vector<std::vector<COLORREF>> pictures;
  // Round 0 uses the real MaskBlt as reference, round 1 refuses it with the monochrome source, and
  // round 2 refuses it with the colour source.
  for (int round = 0; round < 3; ++round) {
    _uint_gdi_calls() = saved;
    if (round > 0) {
      _uint_gdi_calls().mask_blt = [](HDC, int, int, int, int, HDC, int, int, HBITMAP, int, int,
                                      DWORD) -> BOOL { return FALSE; };
    }
    ui_gc_t dest{};
    ASSERT_EQ(_ui_gr_create_offscreen(&win, 16, 16, &dest), 0);
    _ui_gr_set_foreground_rgb(&dest, RGB(0, 0, 0));
    _ui_gr_set_background_rgb(&dest, RGB(255, 255, 255));
    const ui_gc_t& src = round == 2 ? color_gc : mono_gc;
    _ui_gr_copy_area_masked(&dest, 0, 0, 16, 16, &src, 0, 0, mask, 0, 0, 0);
    std::vector<COLORREF> picture;
    for (int y = 0; y < 16; ++y) {
      // Reads the left 8 columns alone, since the mask keeps the source out of the others and
      // nothing is drawn there first.
      for (int x = 0; x < 8; ++x) picture.push_back(GetPixel(dest.dc, x, y));
    }
    pictures.push_back(picture);
    _ui_gr_destroy_offscreen(&dest);
  }
  _uint_gdi_calls() = saved;
  EXPECT_EQ(pictures[1], pictures[0]);
  EXPECT_EQ(pictures[2], pictures[0]);
  EXPECT_EQ(pictures[0][0], RGB(255, 255, 255));  // a 1 bit: the background colour
  EXPECT_EQ(pictures[0][4], RGB(0, 0, 0));        // a 0 bit: the text colour
  DeleteObject(mask);
  _ui_gr_destroy_offscreen(&color_gc);
  _ui_gr_destroy_offscreen(&mono_gc);
  DeleteObject(mono);
  _ui_gr_close_gc(&win);
}

// The windowless display mode is chosen at the toolkit's start: a fresh process.
TEST(GrWindowless, ABufferedContextDrawsStraightToTheWindow) {
  ui_platform_upcalls options{};
  // Answers null for other names, so the variables of the machine running the test cannot change
  // the start.
  options._ui_getenv_hidden = [](const char* name) -> const char* {
    const std::string n = name;
    if (n == "UI_WINDOWLESS") return "T";
    return n == "UI_MSG_AUDIENCE" ? "HOOKWORM" : nullptr;
  };
  const ui_platform_upcalls saved = ui_platform_upcalls_install(options);
  std::vector<std::string> args{"prog"};
  char* argv[] = {args[0].data(), nullptr};
  int argc = 1;
  int started = -1;
  uip_manager_stand_in();
  // What the start writes to stderr is caught and shown if the next check fails.
  const std::string said =
      uip_stderr_of([&] { started = _ui_initialize(&argc, argv, "Test", "grtest"); });
  ASSERT_EQ(started, 0) << said;
  ASSERT_EQ(_ui_sysdep_index(), 4);
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"GrWindowless";
  const ATOM atom = RegisterClassW(&wc);
  HWND w = CreateWindowExW(0, MAKEINTATOM(atom), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 20, 10,
                           nullptr, nullptr, nullptr, nullptr);
  ui_gc_t win{}, given{};
  ASSERT_EQ(_ui_gr_open_window_gc(w, 0, &win), 0);
  ASSERT_EQ(_ui_gr_open_buffered_gc(w, &win, &given), 0);
  // Sharing the dc means there is no buffer between, which is why the pixels below can be read
  // before the close.
  EXPECT_EQ(given.dc, win.dc);
  _ui_gr_set_foreground(&given, kBlue);
  _ui_gr_fill_rectangle(&given, 0, 0, 0, 20, 10);
  EXPECT_EQ(GrWindowTest::count_color(GrWindowTest::pixels(w), 0xFF0000FFu), 200);
  EXPECT_EQ(_ui_gr_close_gc(&given), 0);
  EXPECT_NE(win.dc, nullptr);  // still the owner's
  _ui_gr_close_gc(&win);
  // Opened without a window context, it hands back the one it opened.
  ui_gc_t own{};
  ASSERT_EQ(_ui_gr_open_buffered_gc(w, nullptr, &own), 0);
  // Here the context owns the dc it opened, so closing it releases the dc and leaves the field
  // null.
  EXPECT_EQ(own.flags & UI_GC_BORROWED, 0u);
  _ui_gr_set_foreground(&own, kRed);
  _ui_gr_fill_rectangle(&own, 0, 0, 0, 20, 10);
  EXPECT_EQ(GrWindowTest::count_color(GrWindowTest::pixels(w), 0xFFFF0000u), 200);
  EXPECT_EQ(_ui_gr_close_gc(&own), 0);
  EXPECT_EQ(own.dc, nullptr);
  DestroyWindow(w);
  uip_stderr_of([] { _ui_terminate(); });
  uip_instance_root_stop();
  // Put back last, so that the toolkit's end still runs with the hooks it was started with.
  ui_platform_upcalls_install(saved);
}

}  // namespace
