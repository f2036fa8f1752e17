// Drawing images through the image back end: masks and silhouettes, the
// rows of the display types, drawing and fitting into a 32-bit surface,
// reading bitmaps back, pictures from two renderings, and cursors.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "plat/gdi.h"
#include "rtlcore/memmgr.h"
#include "style_fixture.h"
#include "testkit/capture.h"
#include "uikernel/fonts.h"
#include "uikernel/images.h"
#include "uiplatform/colors.h"
#include "uiplatform/services.h"
#include "uistyles/image_builtin.h"
#include "uistyles/image_draw.h"
#include "uistyles/images.h"

namespace {

using style_tests::StyleTest;
using style_tests::Surface;

// ---- Masks and silhouettes -----------------------------------------------------------------

struct MonoCase {
  const char* what;
  int depth, width;
  std::vector<uint8_t> pixels;  // one row
  // 0 asks for the mask, where a 0 bit is a visible pixel; 1 asks for the silhouette, where a 0
  // bit is a dark one.
  int extra;
  // The leftmost pixel is the top bit and unused bits are 1. For the mask of {0, 255, 7} the bits
  // are 0 1 0 and then ones, 0101 1111, which is 0x5F.
  std::vector<uint8_t> row;  // the bytes of the 1-bit row
};

TEST(ImageMonoBits, MasksAndSilhouettesFollowVisibilityAndDarkness) {
  const std::vector<MonoCase> cases = {
      {"mask: transparent and padding bits are 1", 8, 3, {0, 255, 7}, 0, {0x5F, 0xFF}},
      {"mask: a 24-bit pixel marked transparent", 24, 2, {1, 2, 3, 1, 1, 2, 3, 3}, 0, {0x7F, 0xFF}},
      {"mask: alpha 0 only is transparent", 32, 2, {0, 0, 0, 1, 9, 9, 9, 0}, 0, {0x7F, 0xFF}},
      {"extra: index 0 dark, 7 light, 255 not dark", 8, 3, {0, 7, 255}, 1, {0x7F, 0xFF}},
      {"extra: index 1 light at depth 1", 1, 2, {0, 1}, 1, {0x7F, 0xFF}},
      {"extra: index 1 dark at depth 8", 8, 1, {1}, 1, {0x7F, 0xFF}},
      {"extra: one luminance is all dark", 24, 2, {10, 20, 30, 1, 10, 20, 30, 1}, 1, {0x3F, 0xFF}},
      {"extra: black below the mean, white above", 24, 2, {0, 0, 0, 1, 255, 255, 255, 1}, 1, {0x7F, 0xFF}},
      {"extra: weighted by alpha", 32, 2, {255, 255, 255, 255, 255, 255, 255, 51}, 1, {0xBF, 0xFF}},
      {"extra: 17 pixels take two words", 8, 17, std::vector<uint8_t>(17, 0), 1, {0, 0, 0x7F, 0xFF}},
  };
  for (const MonoCase& c : cases) {
    std::vector<uint8_t> px = c.pixels;
    // The ref is filled by hand and has no record behind it, so these cases need no database. The
    // pixels are copied first because the case is const and the ref takes a plain pointer.
    ui_image_ref_t ref = _ui_image_ref("m");
    ref.width = c.width, ref.height = 1, ref.depth = c.depth, ref.pixels = px.data();
    // Rows are made of 16-bit words: 17 pixels need (17 + 15) / 16 = 2 of them, or 4 bytes. No
    // expected row contains 0xAA, so a byte left unwritten shows up.
    std::vector<uint8_t> out(static_cast<size_t>((c.width + 15) / 16) * 2, 0xAA);
    _uint_image_mono_bits(&ref, c.extra, out.data());
    EXPECT_EQ(out, c.row) << c.what;
  }
}

// ---- Rows -------------------------------------------------------------------------------

TEST(ImageBackendRows, WithoutGraphicsNativesAreMarkersAndTheOthersRefuse) {
  // Row 0 reports success without drawing. The handles it stores are the value 1, which only says
  // "made" and must not be used as a pointer; free_natives() clears the mask's marker again.
  ui_image_backend_t& none = _ui_image_backend_row(0);
  ui_image_ref_t ref = _ui_image_ref("n");
  EXPECT_EQ(none.make_mask(&ref), 0);
  EXPECT_EQ(none.make_extra(&ref), 0);
  EXPECT_EQ(none.make_image(&ref, nullptr, nullptr, nullptr, 0, nullptr), 0);
  EXPECT_EQ(none.make_cursor(&ref), 0);
  EXPECT_EQ(ref.native_image, reinterpret_cast<void*>(1));
  EXPECT_EQ(ref.native_cursor, reinterpret_cast<void*>(1));
  EXPECT_EQ(none.free_natives(&ref), 0);
  EXPECT_EQ(ref.native_mask, nullptr);
  EXPECT_EQ(none.draw(&ref, 0), 0);
  ui_image_desc_t d{};
  // Where a real answer would have to be produced, the row fails instead of pretending: there is
  // no bitmap to read and no check mark to measure.
  EXPECT_EQ(none.read_back(nullptr, &d), -1);
  EXPECT_EQ(none.menu_check_size(nullptr, nullptr), -1);
  for (int row : {1, 3}) {
    EXPECT_EQ(_ui_image_backend_row(row).make_mask(&ref), -1) << row;
    EXPECT_EQ(_ui_image_backend_row(row).draw(&ref, 0), -1) << row;
  }
}

// A 32-bit top-down DIB section of 0x00RRGGBB (or 0xAARRGGBB) words.
HBITMAP section_of(const std::vector<uint32_t>& argb, int w, int h) {
  uint32_t* bits = nullptr;
  HBITMAP b = plat::top_down_section(nullptr, w, h, &bits);
  // The vector must hold exactly w * h words, since its whole length is copied into the section.
  // Top-down order makes word 0 the top left pixel. The tests that keep the bitmap delete it with
  // DeleteObject().
  std::memcpy(bits, argb.data(), argb.size() * 4);
  return b;
}

// ---- Drawing ----------------------------------------------------------------------------

class ImageDraw : public StyleTest {
 protected:
  void TearDown() override {
    // The option goes first and the remembered scaling after it, so that the next look at the
    // scaling finds no option. Otherwise a test run after the 150 percent one would draw enlarged
    // pictures.
    style_tests::options().erase("UI_SCALING");
    _ui_scaling_forget();
    StyleTest::TearDown();
  }
  /// A depth-24 RGB image of w x h pixels 0xRRGGBB (0xFF000000: transparent).
  static void rgb_image(const char* name, int w, int h, const std::vector<uint32_t>& px) {
    std::vector<uint8_t> bytes;
    for (uint32_t p : px) {
      // The fourth byte is a mark, not an alpha: 1 for a visible pixel, 3 for a transparent one.
      // Any non-zero top byte in the word means transparent, so 0xFF000000 becomes 0 0 0 3, the
      // opposite of its sense in section_of().
      bytes.insert(bytes.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
                                 static_cast<uint8_t>((p >> 24) != 0 ? 3 : 1)});
    }
    ui_image_desc_t d{0x17, w, h, 24, -1, -1, bytes.data()};
    // A fatal failure in a helper only leaves the helper; the calling test goes on and would then
    // fail on the image it could not make.
    ASSERT_EQ(_ui_image_make(name, &d, nullptr), 0);
  }
  // The ref points into the surface's graphics context, so the surface must outlive it.
  static ui_image_ref_t at(const char* name, Surface& s, int x, int y) {
    ui_image_ref_t ref = _ui_image_ref(name);
    ref.gc = &s.gc;
    ref.x = x, ref.y = y;
    return ref;
  }
  static std::vector<uint32_t> row(const Surface& s, int y, int from, int count) {
    std::vector<uint32_t> out;
    for (int x = from; x < from + count; ++x) out.push_back(s.at(x, y));
    return out;
  }
};

TEST_F(ImageDraw, PixelsLandAtTheirPlaceAndTransparentOnesKeepTheBackground) {
  rgb_image("pic", 3, 2, {0xFF0000, 0xFF000000, 0x0000FF, 0x00FF00, 0x123456, 0xFF000000});
  Surface s(8, 6);
  ui_image_ref_t ref = at("pic", s, 2, 3);
  ASSERT_EQ(_ui_image_draw(&ref, 0), 0);
  // Five columns from 1 are read while the picture covers 2 to 4, so the result also shows one
  // untouched pixel on either side.
  EXPECT_EQ(row(s, 3, 1, 5), (std::vector<uint32_t>{0xFFFFFF, 0xFF0000, 0xFFFFFF, 0x0000FF, 0xFFFFFF}));
  EXPECT_EQ(row(s, 4, 1, 5), (std::vector<uint32_t>{0xFFFFFF, 0x00FF00, 0x123456, 0xFFFFFF, 0xFFFFFF}));
  EXPECT_EQ(row(s, 2, 0, 8), std::vector<uint32_t>(8, 0xFFFFFF));
  // The natives were made once and kept in the record.
  void* native = nullptr;
  _ui_krn_image_get_handles(_ui_krn_image_find("pic"), &native, nullptr, nullptr, nullptr);
  ASSERT_NE(native, nullptr);
  Surface second(8, 6);
  ui_image_ref_t moved = at("pic", second, 0, 0);
  ASSERT_EQ(_ui_image_draw(&moved, 0), 0);
  void* again = nullptr;
  _ui_krn_image_get_handles(_ui_krn_image_find("pic"), &again, nullptr, nullptr, nullptr);
  // The second drawing goes to another surface and still finds the same handle: natives belong to
  // the image record, not to the surface or the ref that first needed them.
  EXPECT_EQ(again, native);
  EXPECT_EQ(row(second, 1, 0, 3), (std::vector<uint32_t>{0x00FF00, 0x123456, 0xFFFFFF}));
}

TEST_F(ImageDraw, AnUnknownNameFailsWithOneMessage) {
  Surface s(4, 4);
  ui_image_ref_t ref = at("no such picture", s, 0, 0);
  zvt::CaptureStd said(2);
  EXPECT_EQ(_ui_image_draw(&ref, 0), -1);
  const std::string text = said.text();
  const std::string message = "Failed to find image \"no such picture\"";
  ASSERT_NE(text.find(message), std::string::npos) << text;
  // Searching again from one past the first hit must find nothing, which proves that the message
  // was printed once and not by each step that noticed the failure.
  EXPECT_EQ(text.find(message, text.find(message) + 1), std::string::npos) << text;
  EXPECT_TRUE(s.untouched());
}

TEST_F(ImageDraw, AMaskOnlyPictureTakesTheForegroundWithItsAlpha) {
  // Black at alpha 255 and 128: mask-only.
  std::vector<uint8_t> px = {0, 0, 0, 255, 0, 0, 0, 128};
  ui_image_desc_t d{0x17, 2, 1, 32, -1, -1, px.data()};
  ASSERT_EQ(_ui_image_make("mask", &d, nullptr), 0);
  Surface s(4, 1);
  _ui_gr_set_foreground_rgb(&s.gc, RGB(255, 0, 0));
  ui_image_ref_t ref = at("mask", s, 1, 0);
  ASSERT_EQ(_ui_image_draw(&ref, 0), 0);
  EXPECT_EQ(s.at(1, 0), 0xFF0000u);
  // Black pixels that differ only in alpha act as a stencil, so red appears instead. At alpha 128
  // over white, red stays 255 while green and blue drop to 255 * 127 / 255 = 127; the tolerance of
  // 1 allows for rounding.
  const uint32_t half = s.at(2, 0);
  EXPECT_EQ(half >> 16, 0xFFu);
  EXPECT_NEAR(static_cast<int>((half >> 8) & 0xFF), 127, 1);
  EXPECT_NEAR(static_cast<int>(half & 0xFF), 127, 1);
  EXPECT_EQ(s.at(0, 0), 0xFFFFFFu);
  EXPECT_EQ(s.at(3, 0), 0xFFFFFFu);
}

TEST_F(ImageDraw, EmbossingPaintsTheDarkPixelsTwice) {
  // One dark pixel (index 0) and one light one (index 15).
  std::vector<uint8_t> px = {0, 15};
  ui_image_desc_t d{0x17, 2, 1, 8, -1, -1, px.data()};
  ASSERT_EQ(_ui_image_make("emboss", &d, nullptr), 0);
  Surface s(4, 3);
  ui_image_ref_t ref = at("emboss", s, 0, 0);
  ASSERT_EQ(_ui_image_draw(&ref, UI_DRAW_EMBOSS), 0);
  // The dark pixel shows in place in colour 18 and once more, one step right and down, in colour
  // 16. The light pixel paints neither (1, 0) nor its shifted place (2, 1).
  EXPECT_EQ(s.at(0, 0), style_tests::rgb_of(18));
  EXPECT_EQ(s.at(1, 1), style_tests::rgb_of(16));
  EXPECT_EQ(s.at(1, 0), 0xFFFFFFu);
  EXPECT_EQ(s.at(2, 1), 0xFFFFFFu);
}

struct FlagCase {
  const char* what;
  int flags;
  std::vector<uint32_t> row;  // surface row 0, columns 0..2
};

TEST_F(ImageDraw, RenderingFlagsDrawTheSilhouetteOrBlendTheImage) {
  // A dark pixel (index 0) and a light one (index 15) at depth 8; an
  // opaque red and blue pair at depth 24.
  std::vector<uint8_t> px = {0, 15};
  ui_image_desc_t d{0x17, 2, 1, 8, -1, -1, px.data()};
  ASSERT_EQ(_ui_image_make("shape", &d, nullptr), 0);
  rgb_image("pair", 2, 1, {0xFF0000, 0x0000FF});
  const uint32_t W = 0xFFFFFF, G = 0x00FF00;
  const std::vector<FlagCase> cases = {
      {"silhouette in the text colour", UI_DRAW_SILHOUETTE, {G, W, W}},
      {"inverted but the dark pixels", UI_DRAW_INVERT, {W, 0x000000, W}},
      {"flat disabled in the dark shadow", UI_DRAW_EMBOSS | UI_DRAW_SILHOUETTE, {style_tests::rgb_of(18), W, W}},
  };
  // The silhouette paints only the dark pixel, in the green foreground. Inverting leaves the dark
  // pixel out and turns the light one black. Emboss and silhouette together paint one flat shape
  // in colour 18 with no shifted second copy. Column 2 lies outside the picture and stays white.
  for (const FlagCase& c : cases) {
    Surface s(3, 1);
    _ui_gr_set_foreground_rgb(&s.gc, RGB(0, 255, 0));
    ui_image_ref_t ref = at("shape", s, 0, 0);
    ASSERT_EQ(_ui_image_draw(&ref, c.flags), 0) << c.what;
    EXPECT_EQ(row(s, 0, 0, 3), c.row) << c.what;
  }
  // Highlighted: half way to the background colour.
  Surface s(3, 1);
  _ui_gr_set_background_rgb(&s.gc, RGB(255, 255, 255));
  ui_image_ref_t ref = at("pair", s, 0, 0);
  ASSERT_EQ(_ui_image_draw(&ref, UI_DRAW_HIGHLIGHT), 0);
  for (int x = 0; x < 2; ++x) {
    // Half way from red to white leaves red at 255 and lifts the other channels from 0 to 127, or
    // 128 if rounded up, hence the tolerance of 1 per channel.
    const uint32_t want = x == 0 ? 0xFF7F7F : 0x7F7FFF;
    for (int sh : {16, 8, 0}) {
      EXPECT_NEAR(static_cast<int>((s.at(x, 0) >> sh) & 0xFF), static_cast<int>((want >> sh) & 0xFF), 1) << x;
    }
  }
  EXPECT_EQ(s.at(2, 0), W);
}

struct RectCase {
  const char* what;
  int depth;  // 24 opaque or 32 opaque
  // 0 stretches across the rectangle and 1 repeats the picture at its own width, cutting the last
  // copy: two pixels tiled over five columns give R B R B R.
  int hmode;
  ui_rect_t rect;
  std::vector<uint32_t> row;  // surface row 0, columns 0..5
};

TEST_F(ImageDraw, PicturesStretchAndTileIntoRectangles) {
  const uint32_t W = 0xFFFFFF, R = 0xFF0000, B = 0x0000FF;
  const std::vector<RectCase> cases = {
      {"stretched to twice its width", 24, 0, {1, 0, 4, 1}, {W, R, R, B, B, W}},
      {"tiled across", 24, 1, {0, 0, 5, 1}, {R, B, R, B, R, W}},
      {"32-bit stretched", 32, 0, {0, 0, 4, 1}, {R, R, B, B, W, W}},
      {"32-bit tiled in software", 32, 1, {1, 0, 5, 1}, {W, R, B, R, B, R}},
  };
  for (const RectCase& c : cases) {
    if (c.depth == 24) {
      rgb_image("two", 2, 1, {R, B});
    } else {
      std::vector<uint8_t> px = {255, 0, 0, 255, 0, 0, 255, 255};
      ui_image_desc_t d{0x17, 2, 1, 32, -1, -1, px.data()};
      ASSERT_EQ(_ui_image_make("two", &d, nullptr), 0);
    }
    Surface s(6, 1);
    ui_image_ref_t ref = at("two", s, 0, 0);
    // The ref stays at (0, 0) in all cases while some rectangles start at column 1, so the
    // expected rows show that the rectangle decides the place.
    const ui_image_draw_rect_t d{&ref, 0, &c.rect, nullptr, nullptr, c.hmode, 0};
    EXPECT_EQ(_ui_image_draw_in_rect(&d), 0) << c.what;
    EXPECT_EQ(row(s, 0, 0, 6), c.row) << c.what;
    // The next case uses the name again, at times with another depth. Removing the record makes it
    // start without the pixels and natives of this one.
    _ui_image_remove_by_name("two");
  }
}

TEST_F(ImageDraw, ASolidPictureFillsOnlyWhereTheClipAllows) {
  rgb_image("solid", 2, 2, {0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00});
  Surface s(6, 1);
  ui_image_ref_t ref = at("solid", s, 0, 0);
  const ui_rect_t rect{0, 0, 6, 1}, clip_rect{2, 0, 2, 1};
  // The rectangle spans all six columns but the region only columns 2 and 3, so just those two may
  // turn green. The region stays the test's own and is destroyed once the drawing is done.
  HRGN clip = _ui_gr_create_rect_region(&clip_rect);
  const ui_image_draw_rect_t d{&ref, 0, &rect, clip, nullptr, 0, 0};
  EXPECT_EQ(_ui_image_draw_in_rect(&d), 0);
  _ui_gr_destroy_region(&clip);
  EXPECT_EQ(row(s, 0, 0, 6), (std::vector<uint32_t>{0xFFFFFF, 0xFFFFFF, 0x00FF00, 0x00FF00, 0xFFFFFF, 0xFFFFFF}));
}

TEST_F(ImageDraw, AtOneAndAHalfTimesAPictureDrawsThroughItsVariant) {
  style_tests::options()["UI_SCALING"] = "150";
  // The scaling is remembered once read, so it has to be forgotten for the new option to count.
  _ui_scaling_forget();
  std::vector<uint32_t> px(256, 0x0000FF);
  // One pixel of another colour keeps the picture from being solid, so a plain fill could not
  // stand in for the scaled variant.
  px[0] = 0xFF0000;
  rgb_image("sixteen", 16, 16, px);
  Surface s(30, 30);
  ui_image_ref_t ref = at("sixteen", s, 1, 1);
  zvt::CaptureStd quiet(2);
  ASSERT_EQ(_ui_image_draw(&ref, 0), 0);
  // 16 * 1.5 = 24, and the variant is an ordinary record named after its base and size. Drawn at
  // (1, 1) it covers 1 to 24, so (24, 24) is its last pixel and (25, 25) is background.
  const DBHandle variant = _ui_krn_image_find("sixteen:24x24");
  ASSERT_NE(variant, DB_HANDLE_ERROR);
  EXPECT_EQ(s.at(24, 24), 0x0000FFu);
  EXPECT_EQ(s.at(25, 25), 0xFFFFFFu);
  EXPECT_EQ(s.at(0, 0), 0xFFFFFFu);
  int count = 0;
  _ui_krn_image_list(&count, nullptr, nullptr);
  ui_image_ref_t again = at("sixteen", s, 1, 1);
  ASSERT_EQ(_ui_image_draw(&again, 0), 0);
  int after = 0;
  _ui_krn_image_list(&after, nullptr, nullptr);
  // The record count is taken after the first drawing has made the variant. An equal count after
  // the second one means that the variant was found again and not built anew.
  EXPECT_EQ(after, count);
  EXPECT_EQ(_ui_krn_image_find("sixteen:24x24"), variant);
}

// On a display of 8 bits a deep picture shows in the display's slots: the
// colour cube's nearest corner rather than a basic colour.
TEST_F(ImageDraw, AnEightBitDisplayShowsTheColourCube) {
  const int saved = _ui_krn_color_depth();
  ASSERT_EQ(_ui_krn_set_color_depth(8), 0);
  std::vector<uint8_t> px = {100, 150, 200, 255, 255, 0, 0, 255};
  ui_image_desc_t d{0x17, 2, 1, 32, -1, -1, px.data()};
  ASSERT_EQ(_ui_image_make("cube", &d, nullptr), 0);
  Surface s(2, 1, 0x010203);
  ui_image_ref_t ref = at("cube", s, 0, 0);
  const int drawn = _ui_image_draw(&ref, 0);
  // The depth is restored before the drawing's result is asserted, because a failing assertion
  // leaves the test at once and would keep later tests at 8 bits.
  _ui_krn_set_color_depth(saved);
  ASSERT_EQ(drawn, 0);
  // The cube's levels are 0x33 apart, so 100, 150 and 200 go to the nearest ones: 102, 153 and
  // 204, or 0x66, 0x99 and 0xCC. Pure red is a corner already.
  EXPECT_EQ(row(s, 0, 0, 2), (std::vector<uint32_t>{0x6699CC, 0xFF0000}));
}

TEST_F(ImageDraw, ARefreshMakesColourTablePicturesAnew) {
  // Depth 8: role colour 20 and a transparent pixel, so that the picture
  // is no single colour.
  std::vector<uint8_t> px = {20, 255};
  ui_image_desc_t d{0x17, 2, 1, 8, -1, -1, px.data()};
  ASSERT_EQ(_ui_image_make("role", &d, nullptr), 0);
  // Depth 7 and below keep their natives.
  std::vector<uint8_t> low = {4, 255};
  ui_image_desc_t shallow{0x17, 2, 1, 4, -1, -1, low.data()};
  ASSERT_EQ(_ui_image_make("fixed", &shallow, nullptr), 0);
  // A background no colour of the table has: every check sees a drawing.
  Surface s(4, 1, 0x010203);
  zvt::CaptureStd said(2);
  ui_image_ref_t role = at("role", s, 0, 0), kept = at("fixed", s, 2, 0);
  ASSERT_EQ(_ui_image_draw(&role, 0), 0);
  ASSERT_EQ(_ui_image_draw(&kept, 0), 0);
  const uint32_t before = s.at(0, 0);
  EXPECT_EQ(before, style_tests::rgb_of(20));
  // The role shows another entry of the table, as a colour scheme does.
  ASSERT_EQ(_ui_color_copy_entry(20, style_tests::rgb_of(4) != before ? 4 : 2), 0);
  const uint32_t now = style_tests::rgb_of(20);
  ASSERT_NE(now, before);
  // The native picture keeps the colour it was made with until a refresh.
  Surface unrefreshed(4, 1, 0x010203);
  ui_image_ref_t again = at("role", unrefreshed, 0, 0);
  // Changing the table alone does not touch the native already made, so a drawing on a fresh
  // surface still shows the old colour.
  ASSERT_EQ(_ui_image_draw(&again, 0), 0);
  EXPECT_EQ(unrefreshed.at(0, 0), before);
  void* held = nullptr;
  // The handle is noted before the changes are applied, to compare with the one held afterwards.
  _ui_krn_image_get_handles(_ui_krn_image_find("fixed"), &held, nullptr, nullptr, nullptr);
  // Applying the colour change refreshes the images.
  EXPECT_GT(_ui_color_apply_changes(), 0);
  ASSERT_EQ(_ui_image_draw(&role, 0), 0);
  EXPECT_EQ(s.at(0, 0), now);
  void* shallow_native = nullptr;
  _ui_krn_image_get_handles(_ui_krn_image_find("fixed"), &shallow_native, nullptr, nullptr, nullptr);
  EXPECT_EQ(shallow_native, held);
  // Two null handles would also compare equal, so the handle must be shown to exist.
  EXPECT_NE(held, nullptr);
  const std::string text = said.text();
  EXPECT_NE(text.find("Refreshing image \"role\""), std::string::npos) << text;
  EXPECT_EQ(text.find("Refreshing image \"fixed\""), std::string::npos) << text;
}

// A system picture larger than its built-in canvas keeps its hot spot on
// the canvas: 48 x 48 with the hot spot at (40, 40) lands at -16, -16.
int system_48(ui_image_ref_t* ref, HBITMAP* black, HBITMAP* white) {
  // Any other image is declined with -1, and the loader then keeps the built-in picture, as the
  // busy cursor shows at the end of the test.
  if (std::string(_ui_krn_image_name(ref->key)) != "UI arrow cursor image") return -1;
  ref->width = ref->height = 48;
  ref->hot_x = ref->hot_y = 40;
  // Opaque blue at (40, 40), (47, 47) and (0, 0); transparent elsewhere.
  for (HBITMAP* out : {black, white}) {
    // The same picture is given over black and over white. An opaque pixel is equal in both, while
    // a transparent one shows the ground and so differs; that difference is how transparency is
    // recognised.
    const uint32_t under = out == black ? 0x000000 : 0xFFFFFF;
    std::vector<uint32_t> px(48 * 48, under);
    for (int at : {40 * 48 + 40, 47 * 48 + 47, 0}) px[static_cast<size_t>(at)] = 0x0000FF;
    *out = section_of(px, 48, 48);
  }
  return 0;
}

TEST_F(ImageDraw, ALargerSystemCursorKeepsItsHotSpotOnTheCanvas) {
  ui_image_backend_t& row = _ui_image_backend_row(2);
  const ui_image_backend_t saved = row;
  // The row is a reference into the live table, so the replacement is in force while the built-ins
  // load. The saved copy puts the whole row back afterwards.
  row.system_image = system_48;
  {
    zvt::CaptureStd quiet(2);
    ASSERT_EQ(_ui_image_load_builtin(), 0);
  }
  row = saved;
  const DBHandle arrow = _ui_krn_image_find("UI arrow cursor image");
  int w = 0, h = 0, depth = 0, hot = -1;
  void* pixels = nullptr;
  _ui_krn_image_get_info(arrow, &w, &h, &depth, &hot, &pixels);
  ASSERT_EQ(w, 32);
  ASSERT_EQ(h, 32);
  // The 48 x 48 picture is moved by 32 - 48 = -16 on both axes, which takes the hot spot from 40
  // to 24. The record packs it as x + 32 * y.
  EXPECT_EQ(hot, 24 + 32 * 24);
  ASSERT_EQ(depth, 24);
  const auto* p = static_cast<const uint8_t*>(pixels);
  auto rgb = [&](int x, int y) {
    const uint8_t* q = p + (y * 32 + x) * 4;
    return std::vector<int>{q[0], q[1], q[2], q[3]};
  };
  EXPECT_EQ(rgb(24, 24), (std::vector<int>{0, 0, 255, 1}));
  // The picture's last pixel (47, 47) becomes the canvas's last, (31, 31), so the right and lower
  // edges are kept while the upper left part is lost.
  EXPECT_EQ(rgb(31, 31), (std::vector<int>{0, 0, 255, 1}));
  EXPECT_EQ(rgb(0, 0)[3], 3);  // the picture's own (0, 0) fell off
  EXPECT_EQ(rgb(23, 23)[3], 3);
  // Other built-ins kept their own pictures.
  _ui_krn_image_get_info(_ui_krn_image_find("UI busy cursor image"), &w, &h, &depth, &hot, nullptr);
  EXPECT_EQ(depth, 4);
  EXPECT_EQ(hot, 15 + 32 * 15);
}

// ---- Reading back and two renderings ---------------------------------------------------------

TEST_F(ImageDraw, BitmapsReadBackAsTwentyFourOrThirtyTwoBits) {
  ui_image_desc_t d{};
  d.depth = 32;
  EXPECT_EQ(_ui_image_get_pixels(reinterpret_cast<HBITMAP>(-1), &d), -1);
  // A failed read leaves a width of -1 in the description besides returning -1.
  EXPECT_EQ(d.width, -1);
  // No alpha anywhere: depth 24, every flags byte 1.
  HBITMAP plain = section_of({0x00112233, 0x00445566}, 2, 1);
  d = ui_image_desc_t{0, 0, 0, 32, 0, 0, nullptr};
  ASSERT_EQ(_ui_image_get_pixels(plain, &d), 0);
  // 32 bits were asked for and 24 came back, so a caller has to read the depth from the result
  // before making sense of each pixel's fourth byte.
  EXPECT_EQ(d.depth, 24);
  EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(d.pixels), static_cast<uint8_t*>(d.pixels) + 8),
            (std::vector<uint8_t>{0x11, 0x22, 0x33, 1, 0x44, 0x55, 0x66, 1}));
  freemem(d.pixels);
  DeleteObject(plain);
  // Full and partial alpha, 32 bits asked: un-premultiplied.
  HBITMAP soft = section_of({0xFF102030, 0x80400000, 0x00000000}, 3, 1);
  d = ui_image_desc_t{0, 0, 0, 32, 0, 0, nullptr};
  ASSERT_EQ(_ui_image_get_pixels(soft, &d), 0);
  EXPECT_EQ(d.depth, 32);
  EXPECT_EQ(d.hot_x, -1);
  // The section holds colours multiplied by alpha, and reading divides again: 0x40 at alpha 0x80
  // is 64 * 255 / 128 = 127. A pixel with alpha 0 has nothing to divide by and comes back as all
  // zeros.
  EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(d.pixels), static_cast<uint8_t*>(d.pixels) + 12),
            (std::vector<uint8_t>{0x10, 0x20, 0x30, 255, 127, 0, 0, 128, 0, 0, 0, 0}));
  freemem(d.pixels);
  // The same asked as 24 bits: alpha 0 beside full alpha is transparent.
  d = ui_image_desc_t{0, 0, 0, 24, 0, 0, nullptr};
  ASSERT_EQ(_ui_image_get_pixels(soft, &d), 0);
  EXPECT_EQ(d.depth, 24);
  // Byte 11 is the fourth byte of the third pixel, 2 * 4 + 3, and byte 3 that of the first: marks
  // of 3 for transparent and 1 for visible, not alphas.
  EXPECT_EQ(static_cast<uint8_t*>(d.pixels)[11], 3);
  EXPECT_EQ(static_cast<uint8_t*>(d.pixels)[3], 1);
  freemem(d.pixels);
  DeleteObject(soft);
}

TEST_F(ImageDraw, TwoRenderingsGiveBackAlphaAndColour) {
  // Pixels {colour, alpha}: shown over black and white by the formula.
  struct Px {
    int c, a;
  };
  const std::vector<Px> px = {{200, 255}, {0, 0}, {255, 128}, {60, 200}};
  std::vector<uint32_t> black, white;
  for (const Px& p : px) {
    // White minus black is 255 - a, which gives the alpha back, and the black rendering divided by
    // it gives the colour. For {255, 128} the two are 128 and 255: alpha is 255 - 127 = 128 and
    // the colour 128 * 255 / 128 = 255.
    const uint32_t b = static_cast<uint32_t>(p.c * p.a / 255);
    const uint32_t w = static_cast<uint32_t>((255 * (255 - p.a) + p.c * p.a) / 255);
    black.push_back(b << 16 | b << 8 | b);
    white.push_back(w << 16 | w << 8 | w);
  }
  HBITMAP over_black = section_of(black, 4, 1), over_white = section_of(white, 4, 1);
  ui_image_desc_t d{};
  ASSERT_EQ(_ui_image_from_renderings(over_black, over_white, &d), 0);
  ASSERT_EQ(d.depth, 32);
  const auto* out = static_cast<const uint8_t*>(d.pixels);
  for (size_t i = 0; i < px.size(); ++i) {
    // The renderings were rounded down to whole numbers, so small errors are allowed. The colour
    // gets more room because dividing by the alpha enlarges them, and at alpha 0 no colour is left
    // to compare.
    EXPECT_NEAR(out[i * 4 + 3], px[i].a, 2) << i;
    if (px[i].a != 0) {
      EXPECT_NEAR(out[i * 4], px[i].c, 3) << i;
    }
  }
  freemem(d.pixels);
  // The same picture twice: depth 24, opaque.
  ASSERT_EQ(_ui_image_from_renderings(over_black, over_black, &d), 0);
  // Two equal renderings show no ground through any pixel, so the alpha is dropped and each pixel
  // is marked visible.
  EXPECT_EQ(d.depth, 24);
  EXPECT_EQ(static_cast<uint8_t*>(d.pixels)[3], 1);
  freemem(d.pixels);
  DeleteObject(over_black);
  DeleteObject(over_white);
}

// ---- Cursors ------------------------------------------------------------------------------

TEST_F(ImageDraw, CursorsComeFromImagesOrTheSystem) {
  {
    zvt::CaptureStd quiet(2);
    ASSERT_EQ(_ui_image_load_builtin(), 0);
  }
  const HCURSOR arrow = LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW));
  EXPECT_EQ(_ui_cursor_by_name_row("UI arrow cursor image"), arrow);
  // A missing image gives the arrow.
  const DBHandle gone = _ui_krn_image_add("gone cursor", 0);
  // The record exists but is flagged as missing, which leads to the arrow by handle; the unknown
  // name below reaches the arrow too, with a message.
  _ui_krn_image_set_flags(gone, UI_IMAGE_MISSING);
  EXPECT_EQ(_ui_cursor_get(gone), arrow);
  {
    zvt::CaptureStd said(2);
    EXPECT_EQ(_ui_cursor_by_name_row("never loaded"), arrow);
    EXPECT_NE(said.text().find("Failed to find image \"never loaded\""), std::string::npos);
  }
  // An invalid handle is the exception: it gives null and not the arrow, so a caller working with
  // handles has to expect that.
  EXPECT_EQ(_ui_cursor_get(DB_HANDLE_ERROR), nullptr);
  // An image of its own with a hot spot.
  std::vector<uint32_t> px(32 * 32, 0xFF000000);
  px[6 * 32 + 5] = 0x000000;
  rgb_image("own cursor", 32, 32, px);
  ui_image_desc_t hot{UI_IMG_HOTSPOT, 0, 0, 0, 5, 6, nullptr};
  // Only the hot spot is flagged, so this changes the existing record and keeps its size and
  // pixels; the zeros and the null pointer are not read as new values.
  ASSERT_EQ(_ui_image_make("own cursor", &hot, nullptr), 0);
  const HCURSOR own = _ui_cursor_get(_ui_krn_image_find("own cursor"));
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, arrow);
  // Asking twice gives the same cursor, so it is made once and kept for the image instead of being
  // created on each call.
  EXPECT_EQ(_ui_cursor_get(_ui_krn_image_find("own cursor")), own);
  EXPECT_EQ(style_tests::hot_spot_of(own), (std::vector<int>{5, 6}));
}

}  // namespace
