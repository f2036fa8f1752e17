// JPEG written and read back through libjpeg.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "rtlcore/memmgr.h"
#include "uistyles/image_formats.h"

namespace {

TEST(ImageJpeg, NoisyPicturesRoundTripCloseToTheirColours) {
  // Noise defeats compression: the output outgrows any fixed first buffer.
  std::vector<uint8_t> px(96 * 64 * 4);
  uint32_t seed = 99;
  // Grey noise: chroma subsampling leaves it alone.
  for (size_t i = 0; i < px.size(); i += 4) {
    seed = seed * 1664525 + 1013904223;
    px[i] = px[i + 1] = px[i + 2] = static_cast<uint8_t>(seed >> 24);
    px[i + 3] = 255;
  }
  ui_image_desc_t d{0x17 | UI_IMG_STRICT, 96, 64, 32, -1, -1, px.data()};
  uint8_t* file = nullptr;
  size_t size = 0;
  ASSERT_EQ(_ui_image_jpeg_write("j", &d, &file, &size), 0);
  EXPECT_GT(size, 1024u);
  const uint8_t* at = file;
  size_t left = size;
  ui_image_desc_t back{};
  ASSERT_EQ(_ui_image_jpeg_read(&at, &left, &back, nullptr, nullptr), 0);
  EXPECT_EQ(back.width, 96);
  EXPECT_EQ(back.height, 64);
  EXPECT_EQ(back.depth, 24);
  const auto* out = static_cast<const uint8_t*>(back.pixels);
  long error = 0;
  for (size_t i = 0; i < px.size(); ++i) {
    if (i % 4 == 3) {
      EXPECT_EQ(out[i], 1);
    } else {
      error += std::labs(static_cast<long>(out[i]) - px[i]);
    }
  }
  EXPECT_LT(error / static_cast<long>(96 * 64 * 3), 4);  // quality 100 keeps colours close
  freemem(back.pixels);
  freemem(file);
}

TEST(ImageJpeg, StrictRefusalsAndDamage) {
  std::vector<uint8_t> px{1, 2, 3, 0, 4, 5, 6, 255};
  ui_image_desc_t d{0x17 | UI_IMG_STRICT, 2, 1, 32, -1, -1, px.data()};
  uint8_t* file = nullptr;
  size_t size = 0;
  EXPECT_EQ(_ui_image_jpeg_write("j", &d, &file, &size), -1);  // transparent pixels
  d.flags = 0x17;
  ASSERT_EQ(_ui_image_jpeg_write("j", &d, &file, &size), 0);
  freemem(file);
  std::vector<uint8_t> bits{0, 1};
  ui_image_desc_t one{0x17 | UI_IMG_STRICT, 2, 1, 1, -1, -1, bits.data()};
  EXPECT_EQ(_ui_image_jpeg_write("j", &one, &file, &size), -1);
  struct Case {
    std::vector<uint8_t> bytes;
    int result;
  } cases[] = {{{0xFF, 0xD8, 0xFF, 0xE0, 0, 2, 9, 9}, -1}, {{0xFF, 0xD8}, -2}, {{0x89, 'P'}, -2}};
  for (const Case& c : cases) {
    const uint8_t* at = c.bytes.data();
    size_t n = c.bytes.size();
    ui_image_desc_t out{};
    EXPECT_EQ(_ui_image_jpeg_read(&at, &n, &out, nullptr, nullptr), c.result);
  }
}

}  // namespace
