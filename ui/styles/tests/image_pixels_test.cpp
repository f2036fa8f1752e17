// Depth conversion, cropping and padding, and smooth resampling; scaled
// variants of records.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "image_fixture.h"
#include "rtlcore/memmgr.h"
#include "testkit/capture.h"
#include "uikernel/db.h"
#include "uikernel/fonts.h"
#include "uikernel/images.h"
#include "uiplatform/colors.h"
#include "uistyles/image_pixels.h"
#include "uistyles/images.h"

namespace {

// The calls under test are handed this block as their input and the tests never free it
// themselves, so it has to come from getmem, not from a vector's own storage.
uint8_t* buffer_of(const std::vector<uint8_t>& v) {
  auto* p = static_cast<uint8_t*>(getmem(v.size()));
  std::memcpy(p, v.data(), v.size());
  return p;
}
// Copies the n bytes out before the block is freed, so callers can compare the result without
// owning it. The block must hold at least n bytes.
std::vector<uint8_t> take(uint8_t* p, size_t n) {
  std::vector<uint8_t> out(p, p + n);
  freemem(p);
  return out;
}

class ImagePixels : public image_tests::ImageDbTest {
 protected:
  // The colour comes back as one int with red in the lowest byte, then green, then blue. The
  // lookup's result is not looked at here: v starts at 0, so a lookup that leaves it alone reads
  // as black.
  static std::vector<uint8_t> rgb(int index) {
    int v = 0;
    _ui_color_by_index(index, &v);
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16)};
  }
  // Converts px as one row of n pixels. The depth reached can differ from the one asked for, and
  // it decides the size of the result: asking for 16 gives 24, so one pixel comes back as four
  // bytes, while depths under 24 give one byte per pixel.
  static std::vector<uint8_t> convert(int from, int to, const std::vector<uint8_t>& px, int n, int* reached) {
    ui_image_convert_t c{from, to, buffer_of(px), nullptr, n, 1, 0};
    *reached = _ui_image_convert_depth(&c);
    return take(c.out, static_cast<size_t>(n) * (*reached < 24 ? 1 : 4));
  }
};

TEST_F(ImagePixels, DepthConversions) {
  int reached = 0;
  // Alpha 0 to depth 24 is an RGB pixel marked transparent, and back.
  std::vector<uint8_t> deep = convert(32, 24, {9, 8, 7, 0, 9, 8, 7, 255}, 2, &reached);
  EXPECT_EQ(reached, 24);
  // The last byte of a depth-24 pixel tells its kind: 1 is an RGB pixel, 3 is the same with the
  // transparent bit (2) added, and 0 means that the first byte is a colour index. The colour
  // survives under the transparent bit, which lets the way back restore 9, 8, 7 with alpha 0.
  EXPECT_EQ(deep, (std::vector<uint8_t>{9, 8, 7, 3, 9, 8, 7, 1}));
  EXPECT_EQ(convert(24, 32, deep, 2, &reached), (std::vector<uint8_t>{9, 8, 7, 0, 9, 8, 7, 255}));
  // Index pixels take their colour; 255 is transparent.
  std::vector<uint8_t> want = rgb(10);
  // Value 2 at depth 3 stands for colour 10, so the expected pixel is that colour with full alpha,
  // followed by four zero bytes for the transparent 255.
  want.push_back(255);
  want.insert(want.end(), {0, 0, 0, 0});
  EXPECT_EQ(convert(3, 32, {2, 255}, 2, &reached), want);
  EXPECT_EQ(convert(2, 24, {1, 255}, 2, &reached), (std::vector<uint8_t>{8, 0, 0, 0, 255, 0, 0, 0}));
  // Upwards at depths to 8: through the colour to the target's palette.
  EXPECT_EQ(convert(1, 3, {0, 1, 255}, 3, &reached), (std::vector<uint8_t>{0, 7, 255}));
  // Value 1 at depth 3 is colour 9, and at depth 8 a pixel is the colour index itself.
  EXPECT_EQ(convert(3, 8, {1}, 1, &reached), (std::vector<uint8_t>{9}));
  // To the display's 256 slots in place: a cube colour as its RGB.
  EXPECT_EQ(convert(32, 16, {100, 150, 200, 255}, 1, &reached), (std::vector<uint8_t>{102, 153, 204, 1}));
  // Done in place, the reduction to the slots keeps four-byte pixels, so the depth reported is 24
  // and not 16.
  EXPECT_EQ(reached, 24);
}

// The display's 256 slots: each pixel takes the nearest of the corners of
// its colour-cube cell and the basic colours; role colours the slot of
// their basic colour. In place, basic colours become index pixels.
TEST_F(ImagePixels, ColourReductionToTheDisplaysSlots) {
  // Both tables receive slot numbers. The cube has 6 levels per channel in steps of 51, and its
  // entry is red * 36 + green * 6 + blue: 100, 150, 200 lies nearest to 102, 153, 204, which are
  // levels 2, 3 and 4, so entry 94.
  int basic[32], cube[216];
  ASSERT_EQ(_ui_color_build_palette(nullptr, nullptr, basic, nullptr, cube), 0);
  const std::vector<uint8_t> silver = rgb(7);
  struct Case {
    const char* what;
    std::vector<uint8_t> px;  // one depth-24 pixel
    int slot;
    // What the pixel itself holds after the call without an output pointer: still four bytes,
    // snapped to the chosen colour, with the transparent bit kept.
    std::vector<uint8_t> in_place;
  } const cases[] = {
      {"a cube colour", {255, 0, 0, 1}, cube[5 * 36], {255, 0, 0, 1}},
      {"the nearest cube corner", {100, 150, 200, 1}, cube[2 * 36 + 3 * 6 + 4], {102, 153, 204, 1}},
      {"a basic colour off the cube", {silver[0], silver[1], silver[2], 1}, basic[7], {7, 0, 0, 0}},
      {"a transparent pixel", {100, 150, 200, 3}, 255, {102, 153, 204, 3}},
      {"a role colour", {20, 0, 0, 0}, basic[_ui_image_vga_map(20)], {20, 0, 0, 0}},
      {"a transparent index", {255, 0, 0, 0}, 255, {255, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> px = c.px;
    uint8_t* out = nullptr;
    // The call with an output pointer comes first and writes one slot byte per pixel to a new
    // block; the second call gets no pointer and works on px itself, which is why px is a copy of
    // the case's pixel.
    ASSERT_EQ(_ui_image_reduce_colors(1, 1, 24, px.data(), 16, 0, &out), 0) << c.what;
    EXPECT_EQ(take(out, 1), std::vector<uint8_t>{static_cast<uint8_t>(c.slot)}) << c.what;
    ASSERT_EQ(_ui_image_reduce_colors(1, 1, 24, px.data(), 16, 0, nullptr), 0) << c.what;
    EXPECT_EQ(px, c.in_place) << c.what;
  }
  std::vector<uint8_t> px = {1, 2, 3, 1};
  uint8_t* out = nullptr;
  EXPECT_EQ(_ui_image_reduce_colors(1, 1, 24, px.data(), 5, 0, &out), -1) << "no such target";
  // Depth 8 is a valid target when an output pointer is given, as the next test shows through
  // convert; without one it is refused.
  EXPECT_EQ(_ui_image_reduce_colors(1, 1, 24, px.data(), 8, 0, nullptr), -1) << "in place only for the slots";
}

TEST_F(ImagePixels, ColourReductionToSmallPalettes) {
  // The colours are looked up instead of written out, so the expected indexes hold whatever RGB
  // values the colour table gives them.
  const std::vector<uint8_t> c12 = rgb(12), white = rgb(15);
  const std::vector<uint8_t> rgb12{c12[0], c12[1], c12[2], 1};
  struct Case {
    const char* what;
    int from, to;
    std::vector<uint8_t> px, want;
  } cases[] = {
      {"role colours and transparent indexes stay", 24, 8, {20, 0, 0, 0, 255, 0, 0, 0, 33, 0, 0, 0}, {20, 255, 33}},
      {"an index past the roles is black", 24, 8, {90, 0, 0, 0}, {0}},
      {"a basic colour's RGB is that colour", 24, 8, rgb12, {12}},
      {"the same through the 16 colours", 32, 4, {c12[0], c12[1], c12[2], 255}, {12}},
      {"alpha 0 and the RGB transparent bit", 32, 8, {1, 2, 3, 0}, {255}},
      {"", 24, 8, {1, 2, 3, 3}, {255}},
      {"white and black to one bit", 32, 1, {white[0], white[1], white[2], 255, 0, 0, 0, 255}, {1, 0}},
      {"8 to 4: past the roles transparent", 8, 4, {3, 50, 255}, {3, 255, 255}},
      {"4 to 1 through the colours", 4, 1, {15, 0, 255}, {1, 0, 255}},
  };
  for (const Case& c : cases) {
    int reached = 0;
    // Depths under 24 use one byte per pixel, 24 and 32 use four: the 12 bytes of the first case
    // are 3 pixels.
    const int n = static_cast<int>(c.from < 24 ? c.px.size() : c.px.size() / 4);
    EXPECT_EQ(convert(c.from, c.to, c.px, n, &reached), c.want) << c.what;
    EXPECT_EQ(reached, c.to) << c.what;
  }
  // Mid grey to one bit: one colour without dithering, a mix with it.
  const int side = 16;
  std::vector<uint8_t> grey(side * side * 4);
  for (size_t i = 0; i < grey.size(); i += 4) {
    grey[i] = grey[i + 1] = grey[i + 2] = 128;
    // Marks an RGB pixel. With 0 here the first byte would be taken as colour index 128 instead of
    // a grey level.
    grey[i + 3] = 1;
  }
  for (int dither = 0; dither < 2; ++dither) {
    uint8_t* out = nullptr;
    ASSERT_EQ(_ui_image_reduce_colors(side, side, 24, grey.data(), 1, dither, &out), 0);
    int ones = 0;
    // Adding up the output counts the white pixels, as each opaque pixel is 0 or 1 at depth 1.
    for (int i = 0; i < side * side; ++i) ones += out[i];
    freemem(out);
    if (dither == 0) {
      // Without dithering equal pixels must all get the same answer, but which of the two colours
      // wins is left open.
      EXPECT_TRUE(ones == 0 || ones == side * side) << ones;
    } else {
      // Of 256 pixels, 77 to 178 must be white: near half, with room for the dithering pattern to
      // vary.
      EXPECT_GT(ones, side * side * 3 / 10);
      EXPECT_LT(ones, side * side * 7 / 10);
    }
  }
}

TEST_F(ImagePixels, CropAndPadLeaveTheNewAreaTransparent) {
  struct Case {
    int depth;
    std::vector<uint8_t> px, want;
  } cases[] = {
      {8, {5}, {5, 255}},
      {24, {1, 2, 3, 1}, {1, 2, 3, 1, 255, 0, 0, 0}},
      {32, {1, 2, 3, 4}, {1, 2, 3, 4, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // No scale flag is set, so going from 1 to 2 pixels wide adds an empty column instead of
    // stretching. What counts as empty depends on the depth: 255 for index pixels, index 255 with
    // a zero last byte at 24, and four zero bytes at 32.
    const ui_image_desc_t how{0, 0, 0, c.depth, -1, -1, nullptr};
    ui_image_resample_t r{&how, 1, 1, 2, 1, buffer_of(c.px), nullptr};
    ASSERT_EQ(_ui_image_resample(&r), 0);
    EXPECT_EQ(take(r.out, c.want.size()), c.want);
  }
}

TEST_F(ImagePixels, SmoothResamplingGoesThroughBicubicAndABox) {
  std::vector<uint8_t> src(25 * 4);
  // Colours wrap around at 256, which gives the filter sharp jumps, and alpha falls from 252 to
  // 156, so that no two pixels weigh the same.
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 - i : i * 7);
  const ui_image_desc_t how{UI_IMG_SCALE | UI_IMG_SMOOTH, 0, 0, 32, -1, -1, nullptr};
  // 25 -> 10: bicubic to 30, then boxes of 3.
  ui_image_resample_t down{&how, 25, 1, 10, 1, buffer_of(src), nullptr};
  ASSERT_EQ(_ui_image_resample(&down), 0);
  // 30 is the smallest multiple of 10 that is not below 25. The expected row is built by calling
  // the two filter steps directly, so this checks how they are combined, not the filters' own
  // arithmetic.
  std::vector<uint8_t> wide(30 * 4);
  _ui_image_bicubic(wide.data(), 30, 1, src.data(), 25, 1);
  // Source and target are the same buffer: the 10 resulting pixels end up at its start, and the
  // resize below cuts off the rest.
  _ui_image_box_reduce(wide.data(), 10, 1, wide.data(), 30, 1);
  wide.resize(10 * 4);
  EXPECT_EQ(take(down.out, 40), wide);
  // 10 -> 25: bicubic alone; the samples on source positions are kept.
  std::vector<uint8_t> ten(src.begin(), src.begin() + 40);
  ui_image_resample_t up{&how, 10, 1, 25, 1, buffer_of(ten), nullptr};
  ASSERT_EQ(_ui_image_resample(&up), 0);
  std::vector<uint8_t> direct(25 * 4);
  _ui_image_bicubic(direct.data(), 25, 1, ten.data(), 10, 1);
  const std::vector<uint8_t> got = take(up.out, 100);
  EXPECT_EQ(got, direct);
  // Target pixel 5 falls on source position 5 * 10 / 25 = 2 exactly, so bytes 20 to 23 must equal
  // source bytes 8 to 11.
  EXPECT_EQ(std::vector<uint8_t>(got.begin() + 20, got.begin() + 24), std::vector<uint8_t>(ten.begin() + 8, ten.begin() + 12));
  // Box averaging weighs colours by alpha.
  std::vector<uint8_t> pair{200, 0, 0, 255, 0, 200, 0, 0};
  // The second pixel has alpha 0, so its green adds nothing and red stays 200; a plain average
  // would give 100, 100. Alpha itself is averaged: 255 / 2 = 127.
  _ui_image_box_reduce(pair.data(), 1, 1, pair.data(), 2, 1);
  EXPECT_EQ(std::vector<uint8_t>(pair.begin(), pair.begin() + 4), (std::vector<uint8_t>{200, 0, 0, 127}));
}

TEST_F(ImagePixels, ScaledShrinkingKeepsWhatStandsOut) {
  // The two greys differ by 1 in red, so no two of the three pixels are equal and the choice has
  // to rest on how far each is from the others.
  const std::vector<uint8_t> grey{200, 200, 200, 255}, blue{0, 0, 255, 255}, grey2{201, 200, 200, 255};
  const std::vector<uint8_t> red{255, 0, 0, 255}, none{0, 0, 0, 0};
  const auto cat = [](std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
  };
  // Sizes are source width and height, then target width and height. In the case going from 2 x 4
  // to 4 x 2, the rows 1 2, 1 2, 3 4, 3 4 lose one of each equal pair, and then each remaining
  // pixel is doubled across.
  struct Case {
    const char* what;
    int depth, sw, sh, tw, th;
    std::vector<uint8_t> px, want;
  } cases[] = {
      {"A B A B C: the first pair of the pattern goes", 8, 5, 1, 3, 1, {1, 2, 1, 2, 3}, {1, 2, 3}},
      {"A B A B to 2", 8, 4, 1, 2, 1, {1, 2, 1, 2}, {1, 2}},
      {"three equal, then pairs", 8, 4, 1, 2, 1, {5, 5, 5, 6}, {5, 6}},
      {"equal rows: from both ends", 8, 1, 4, 1, 2, {7, 7, 8, 8}, {7, 8}},
      {"the pixel that stands out wins", 32, 3, 1, 1, 1, cat({grey, blue, grey2}), blue},
      {"opaque over transparent", 32, 1, 3, 1, 1, cat({none, red, none}), red},
      {"width stretched, height shrunk", 8, 2, 4, 4, 2, {1, 2, 1, 2, 3, 4, 3, 4}, {1, 1, 2, 2, 3, 3, 4, 4}},
      {"height stretched, width shrunk", 8, 4, 1, 2, 2, {1, 1, 2, 2}, {1, 2, 1, 2}},
  };
  for (const Case& c : cases) {
    // Scaling without the smooth flag picks existing pixels and never blends them, which is why
    // index pixels can be used here.
    const ui_image_desc_t how{UI_IMG_SCALE, 0, 0, c.depth, -1, -1, nullptr};
    ui_image_resample_t r{&how, c.sw, c.sh, c.tw, c.th, buffer_of(c.px), nullptr};
    ASSERT_EQ(_ui_image_resample(&r), 0) << c.what;
    EXPECT_EQ(take(r.out, c.want.size()), c.want) << c.what;
  }
}

TEST_F(ImagePixels, VariantsAreMadeOnceAndDieWithTheirBase) {
  std::vector<uint8_t> px(16 * 16, 3);
  ui_image_desc_t d{0x1F, 16, 16, 8, 8, 8, px.data()};
  ASSERT_EQ(_ui_image_make("icon", &d, nullptr), 0);
  ui_image_ref_t ref = _ui_image_ref("icon");
  ASSERT_EQ(_ui_image_resolve_unscaled(&ref), 0);
  const ui_image_variant_t v{&ref, 24, 24, 1, 0};
  const DBHandle made = _ui_image_variant(&v);
  ASSERT_NE(made, DB_HANDLE_ERROR);
  EXPECT_STREQ(_ui_krn_image_name(made), "icon:24x24");
  // Asking again must return the same handle, not make a second record of that size.
  EXPECT_EQ(_ui_image_variant(&v), made);
  // The base is stored at depth 8, but its scaled variant is at 32.
  EXPECT_EQ(_ui_image_depth_by_name("icon:24x24"), 32);
  ui_image_desc_t info{UI_IMG_HOTSPOT | UI_IMG_WIDTH, 0, 0, 0, 0, 0, nullptr};
  ASSERT_EQ(_ui_image_get_info("icon:24x24", &info, nullptr), 0);
  EXPECT_EQ(info.width, 24);
  // The base's hot spot 8 on a width of 16 becomes 8 * 24 / 16 = 12.
  EXPECT_EQ(info.hot_x, 12);  // moved with the scale
  // Without create a size that does not exist gives the nearest smaller one.
  const ui_image_variant_t near{&ref, 30, 30, 0, 1};
  EXPECT_EQ(_ui_image_variant(&near), made);
  ui_image_ref_t fit = _ui_image_ref("icon");
  // Cleared so that the 12 expected below can only come from the fit, which also switches the
  // reference's name to the variant.
  fit.hot_x = fit.hot_y = 0;
  ASSERT_EQ(_ui_image_resolve_unscaled(&fit), 0);
  EXPECT_EQ(_ui_image_fit(&fit, 24, 24, 0), 1);
  EXPECT_STREQ(fit.name, "icon:24x24");
  EXPECT_EQ(fit.hot_x, 12);
  // New pixels drop the variant.
  ASSERT_EQ(_ui_image_make("icon", &d, nullptr), 0);
  // The base was made again from the same descriptor, so even unchanged pixels drop the variant.
  // The handle in made must not be used after this.
  EXPECT_EQ(_ui_krn_image_find("icon:24x24"), DB_HANDLE_ERROR);
}

}  // namespace
