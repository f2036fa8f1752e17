// Stretching, tiling and nine-slicing into buffers, rows as RGB bytes and
// the simplification of 32-bit reader results.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "testkit/capture.h"
#include "uikernel/db.h"
#include "uikernel/fonts.h"
#include "uiplatform/colors.h"
#include "uistyles/image_rows.h"

namespace {

// A one-byte-unit buffer of width x height, every unit 0xEE.
struct Canvas {
  int width, height;
  std::vector<uint8_t> px;
  // The fill value differs from all source values used in these tests, so a unit that was never
  // written shows up in the comparison.
  Canvas(int w, int h) : width(w), height(h), px(static_cast<size_t>(w * h), 0xEE) {}
  // Widened to int so that a failure prints numbers instead of characters. y must be below height.
  std::vector<int> row(int y) const {
    return std::vector<int>(px.begin() + y * width, px.begin() + (y + 1) * width);
  }
};

TEST(ImageRows, StretchingAndTilingPickSourceUnits) {
  const uint8_t src[] = {0, 1, 2};
  struct Case {
    // Only the first sw of the three source units are used. Type 0 stretches and type 1 repeats
    // across. Stretching 3 onto 2 gives units 1 and 2, so it is the first one that is dropped.
    int sw, dw, type, skip;
    std::vector<int> want;
  } cases[] = {
      {2, 4, 0, 0, {0, 0, 1, 1}},
      {3, 2, 0, 0, {1, 2}},
      {3, 6, 0, 3, {0xEE, 0xEE, 0xEE, 1, 2, 2}},  // clipped units count
      {3, 8, 1, 4, {0xEE, 0xEE, 0xEE, 0xEE, 1, 2, 0, 1}},  // tiling starts at column 1
      {3, 7, 1, 0, {0, 1, 2, 0, 1, 2, 0}},
      {3, 4, 9, 0, {0xEE, 0xEE, 0xEE, 0xEE}},  // no such piece
  };
  for (const Case& c : cases) {
    Canvas canvas(c.dw, 1);
    // Clips the first skip columns away. Positions still count from the destination's left edge:
    // with 4 skipped, tiling 3 units goes on at 4 % 3 = 1.
    const ui_image_rect_t visible{c.skip, 0, c.dw - c.skip, 1};
    _ui_image_blit_piece(canvas.px.data(), c.dw, 0, 0, c.dw, 1, src, 3, 0, 0, c.sw, 1, visible, c.type, 0);
    EXPECT_EQ(canvas.row(0), c.want) << c.sw << " onto " << c.dw << " type " << c.type;
  }
}

TEST(ImageRows, VerticalTilingRepeatsRowsOfFourByteUnits) {
  const uint32_t src[] = {1, 2};  // one column, two rows
  std::vector<uint32_t> out(5, 0);
  const ui_image_rect_t visible{0, 0, 1, 5};
  // The line lengths are in bytes, so one column of four-byte units has a length of 4. The last
  // argument is 2 for these units and 0 for the one-byte units above. Row y takes source row y %
  // 2, which gives 1, 2, 1, 2, 1.
  _ui_image_blit_piece(reinterpret_cast<uint8_t*>(out.data()), 4, 0, 0, 1, 5, reinterpret_cast<const uint8_t*>(src),
                       4, 0, 0, 1, 2, visible, 2, 2);
  EXPECT_EQ(out, (std::vector<uint32_t>{1, 2, 1, 2, 1}));
}

TEST(ImageRows, NineSlicesKeepCornersAndOverlapWhenNarrow) {
  // 3 x 3 source: corners 1..4 around a centre 9, edges 5..8.
  const uint8_t src[] = {1, 5, 2, 6, 9, 7, 3, 8, 4};
  const ui_image_rect_t size{0, 0, 3, 3};
  const ui_image_margins_t margins{1, 1, 1, 1};
  Canvas wide(5, 4);
  const ui_image_rect_t dest{0, 0, 5, 4};
  ASSERT_EQ(_ui_image_stretch_into(wide.px.data(), 5, &dest, src, 3, &size, nullptr, &margins, 0, 1, 0), 0);
  // Margins of 1 on each side leave 5 - 2 = 3 columns and 4 - 2 = 2 rows for the middle: the edges
  // stretch along one direction, the centre along both, and the corners keep their size.
  EXPECT_EQ(wide.row(0), (std::vector<int>{1, 5, 5, 5, 2}));
  EXPECT_EQ(wide.row(1), (std::vector<int>{6, 9, 9, 9, 7}));
  EXPECT_EQ(wide.row(2), (std::vector<int>{6, 9, 9, 9, 7}));
  EXPECT_EQ(wide.row(3), (std::vector<int>{3, 8, 8, 8, 4}));
  // Margins 2 and 2 into a width of 3: no middle, the right piece overlaps.
  const uint8_t strip[] = {1, 2, 3, 4, 5};
  const ui_image_rect_t strip_size{0, 0, 5, 1};
  const ui_image_margins_t wide_margins{2, 0, 2, 0};
  Canvas narrow(3, 1);
  const ui_image_rect_t small{0, 0, 3, 1};
  ASSERT_EQ(_ui_image_stretch_into(narrow.px.data(), 3, &small, strip, 5, &strip_size, nullptr, &wide_margins, 0, 0, 0),
            0);
  // The left piece puts 1, 2 in columns 0 and 1, the right piece puts 4, 5 in columns 1 and 2. The
  // right one wins the shared column, and source unit 3 never appears.
  EXPECT_EQ(narrow.row(0), (std::vector<int>{1, 4, 5}));
  // A visible rectangle outside the destination draws nothing.
  Canvas none(3, 1);
  const ui_image_rect_t away{10, 0, 2, 1};
  // Nothing to draw is a success, not an error: the result is 0 and the buffer keeps its fill.
  ASSERT_EQ(_ui_image_stretch_into(none.px.data(), 3, &small, strip, 5, &strip_size, &away, nullptr, 0, 0, 0), 0);
  EXPECT_EQ(none.row(0), (std::vector<int>{0xEE, 0xEE, 0xEE}));
}

class ImageRowColors : public ::testing::Test {
 protected:
  // The order matters: the colour database needs its key in the open database, and the system
  // colours are set up on top of it. db_initialize reports success with 1, the colour calls with
  // 0.
  void SetUp() override {
    ASSERT_EQ(db_initialize(29), 1);
    const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    ASSERT_EQ(_ui_krn_init_color_db(db_add_subkey(ui, "UI_KERNEL", DB_STORAGE_PLAIN)), 0);
    // Holds back what the colour setup writes to standard error until SetUp returns.
    zvt::CaptureStd quiet(2);
    ASSERT_EQ(_ui_color_init_system(), 0);
  }
  void TearDown() override {
    // Colours go first, while the database they were set up on is still open.
    _ui_color_reset();
    db_terminate();
  }
  // Red, green, blue of a colour index, with alpha when asked.
  static std::vector<uint8_t> color(int index, int alpha = -1) {
    // A failed lookup is reported but does not stop the test; the colour then reads as black.
    int rgb = 0;
    EXPECT_EQ(_ui_color_by_index(index, &rgb), 0);
    std::vector<uint8_t> out{static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb >> 16)};
    if (alpha >= 0) out.push_back(static_cast<uint8_t>(alpha));
    return out;
  }
  static std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  }
};

TEST_F(ImageRowColors, RowsOfEachDepth) {
  // Distinct colours, or the table would not tell indexes apart.
  ASSERT_NE(color(9), color(10));
  ASSERT_NE(color(0), color(15));
  struct Case {
    // Depth of the input pixels, then bits per output pixel: 24 writes three bytes, 32 adds alpha.
    // At 32 bits, depth-1 black is written as 0, 0, 1 and not as pure black, a mark that the way
    // back to one bit relies on.
    int depth, bits;
    std::vector<uint8_t> in;
    std::vector<uint8_t> want;
  } cases[] = {
      {1, 32, {255, 0, 1}, {0, 0, 0, 0, 0, 0, 1, 255, 255, 255, 255, 255}},
      {1, 24, {0, 1}, cat({color(0), color(15)})},
      {2, 24, {1, 2}, cat({color(8), color(7)})},
      {3, 24, {1}, color(9)},
      {3, 32, {255, 2}, cat({{0, 0, 0, 0}, color(10, 255)})},
      {4, 32, {13}, color(13, 255)},
      {8, 32, {20}, color(20, 255)},
      {24, 32, {1, 2, 3, 1, 1, 2, 3, 3, 9, 0, 0, 0, 255, 0, 0, 0},
       cat({{1, 2, 3, 255, 1, 2, 3, 0}, color(9, 255), {0, 0, 0, 0}})},
      {24, 24, {1, 2, 3, 1, 20, 0, 0, 0}, cat({{1, 2, 3}, color(20)})},
      {32, 24, {1, 2, 3, 4}, {1, 2, 3}},
      {32, 32, {1, 2, 3, 4}, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    const int unit = c.depth < 24 ? 1 : 4;
    const int count = static_cast<int>(c.in.size()) / unit;
    std::vector<uint8_t> out(c.want.size(), 0xEE);
    const uint8_t* at = c.in.data();
    // The call moves the source pointer past the pixels it has read, so a caller can go from row
    // to row with the same pointer; the last check holds it to exactly count pixels.
    _ui_image_row_to_rgb(out.data(), c.bits, &at, c.depth, count);
    EXPECT_EQ(out, c.want) << "depth " << c.depth << " to " << c.bits;
    EXPECT_EQ(at, c.in.data() + c.in.size());
  }
}

TEST_F(ImageRowColors, OneBitThroughThirtyTwoBitsComesBackOneBit) {
  const std::vector<uint8_t> bits{0, 1, 255, 1};
  auto* px = static_cast<uint8_t*>(getmem(16));
  const uint8_t* at = bits.data();
  _ui_image_row_to_rgb(px, 32, &at, 1, 4);
  // The 16 bytes written as one row of 4 pixels are now described as a 2 x 2 picture of depth 32.
  ui_image_desc_t d{0x17, 2, 2, 32, -1, -1, px};
  ASSERT_EQ(_ui_image_simplify_result(&d), 0);
  EXPECT_EQ(d.depth, 1);
  EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(d.pixels), static_cast<uint8_t*>(d.pixels) + 4), bits);
  // Frees the descriptor's pixels and not px, because simplifying may leave another block there.
  freemem(d.pixels);
}

// The result takes the smallest form that loses nothing: alpha of only 0 or 255 fits depth 24 as
// last byte 3 or 1, while an alpha of 128 needs 32. An empty picture has no pixel that speaks
// against depth 1.
TEST(ImageRows, SimplifyingReaderResults) {
  struct Case {
    std::vector<uint8_t> px;
    int depth;
    std::vector<uint8_t> want;
  } cases[] = {
      {{0, 0, 0, 255, 5, 6, 7, 0}, 24, {0, 0, 0, 1, 5, 6, 7, 3}},  // pure black is no depth-1 black
      {{0, 0, 0, 128}, 32, {0, 0, 0, 128}},                      // partial alpha stays
      {{}, 1, {}},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.px.size()) / 4;
    // The empty case passes a null pixel pointer with width and height 0, which the call must
    // accept.
    auto* px = n > 0 ? static_cast<uint8_t*>(getmem(c.px.size())) : nullptr;
    if (px != nullptr) std::memcpy(px, c.px.data(), c.px.size());
    ui_image_desc_t d{0x17, n, n > 0 ? 1 : 0, 32, -1, -1, px};
    ASSERT_EQ(_ui_image_simplify_result(&d), 0);
    EXPECT_EQ(d.depth, c.depth);
    const auto* out = static_cast<uint8_t*>(d.pixels);
    EXPECT_EQ(std::vector<uint8_t>(out, out + c.want.size()), c.want);
    freemem(d.pixels);
  }
}

}  // namespace
