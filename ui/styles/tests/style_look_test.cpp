// The Windows Classic look of the main parts in their states, kept as a
// PNG picture (data/classic_look.png) and judged by python3's decoder. A
// changed look is written beside the test as classic_look.actual.png; with
// ZV_UPDATE_SNAPSHOTS set the kept picture is written anew.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "plat/crtfile.h"
#include "rtlcore/memmgr.h"
#include "style_fixture.h"
#include "testkit/child.h"
#include "testkit/env.h"
#include "uistyles/image_formats.h"
#include "uistyles/styles.h"

namespace {

using style_tests::StyleTest;
using style_tests::Surface;

// Draws a fixed list of part and state pairs with style 0 into a grid on one in-memory surface and
// compares its pixels with a kept PNG. The surface is turned into hex text, python3 decodes the
// kept file into the same form, and the two strings must be equal. The PNG encoder runs just to
// renew the kept file or to save a differing picture.
struct Cell {
  int part, state;
};
// A pair's index fixes its place in the picture, so inserting, removing or reordering pairs calls
// for a renewed kept file.
constexpr Cell kCells[] = {
    {0, 0},   {0, 1},   {0, 2},   {0, 4},   {1, 0},   {1, 2},   {1, 4},   {2, 5},   {3, 1},   {3, 2},   {3, 5},
    {4, 0},   {4, 2},   {4, 4},   {5, 0},   {5, 4},   {6, 0},   {7, 0},   {8, 0},   {8, 4},   {45, 0},  {45, 2},
    {45, 4},  {49, 0},  {50, 0},  {54, 0},  {46, 0},  {47, 0},  {55, 0},  {56, 0},  {56, 2},  {63, 0},  {95, 0},
    {95, 6},  {102, 0}, {109, 0}, {116, 0}, {99, 0},  {122, 0}, {123, 0}, {125, 0}, {131, 0}, {132, 0}, {133, 0},
    {139, 0}, {159, 0}, {164, 1}, {164, 2}, {173, 0}, {174, 0}, {176, 0}, {188, 0}, {192, 0}, {197, 0}, {200, 0},
    {200, 2}, {203, 0}, {210, 0}, {212, 0}, {226, 0}, {228, 0}, {9, 0},   {13, 0},  {16, 0},  {17, 0},
};
constexpr int kCellW = 26, kCellH = 18, kColumns = 8;

std::string hex_of(const Surface& s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < s.width * s.height; ++i) {
    for (int shift : {16, 8, 0}) {
      const unsigned v = (s.bits[i] >> shift) & 0xFF;
      out += digits[v >> 4];
      out += digits[v & 15];
    }
  }
  return out;
}

// Encodes before opening the file, so a failed encoding leaves an existing picture as it was. The
// encoder's buffer belongs to the caller and is freed even when the file cannot be opened.
bool write_png(const Surface& s, const std::string& path) {
  std::vector<uint8_t> rgba;
  for (int i = 0; i < s.width * s.height; ++i) {
    rgba.insert(rgba.end(), {static_cast<uint8_t>(s.bits[i] >> 16), static_cast<uint8_t>(s.bits[i] >> 8),
                             static_cast<uint8_t>(s.bits[i]), 255});
  }
  ui_image_desc_t d{0x17, s.width, s.height, 32, -1, -1, rgba.data()};
  uint8_t* bytes = nullptr;
  size_t size = 0;
  if (_ui_png_write(&d, 24, &bytes, &size) != 0) return false;
  FILE* f = plat::open_file_stream(path.c_str(), "wb");
  const bool ok = f != nullptr && std::fwrite(bytes, 1, size, f) == size;
  if (f != nullptr) std::fclose(f);
  freemem(bytes);
  return ok;
}

TEST_F(StyleTest, ClassicLookOfTheMainParts) {
  init();
  ASSERT_STREQ(_ui_style_record_name(0), "Windows Classic");
  // Rounds up: 65 pairs in 8 columns give (65 + 7) / 8 = 9 rows, hence a surface of 208 x 162
  // pixels.
  const int rows = (static_cast<int>(std::size(kCells)) + kColumns - 1) / kColumns;
  Surface s(kColumns * kCellW, rows * kCellH, 0x00C0C0C0);
  for (size_t i = 0; i < std::size(kCells); ++i) {
    const ui_rect_t rect{static_cast<int>(i % kColumns) * kCellW + 2, static_cast<int>(i / kColumns) * kCellH + 2,
                         kCellW - 4, kCellH - 4};
    EXPECT_EQ(_ui_style_draw_part(&s.gc, 0, kCells[i].part, kCells[i].state, &rect, nullptr, nullptr), 0)
        << kCells[i].part;
  }
  const std::string kept = std::string(ZV_TEST_DATA) + "/classic_look.png";
  // A renewed file still goes through the comparison below, which checks the encoder's output
  // against the independent decoder.
  if (zvt::env_get("ZV_UPDATE_SNAPSHOTS").has_value()) {
    ASSERT_TRUE(write_png(s, kept));
  }
  const std::string judged =
      zvt::shell_output("python3 " + std::string(ZV_TEST_DATA) + "/png_judge.py decode " + kept);
  const std::string expected =
      std::to_string(s.width) + " " + std::to_string(s.height) + " 2 " + hex_of(s) + "\n";
  const bool same = judged == expected;
  // The path is relative, so the picture lands in the working directory.
  if (!same) write_png(s, "classic_look.actual.png");
  EXPECT_TRUE(same) << "the Classic look changed: see classic_look.actual.png (" << judged.substr(0, 40) << ")";
}

}  // namespace
