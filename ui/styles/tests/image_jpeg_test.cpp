// JPEG written and read back through libjpeg.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "testkit/allocations.h"
#include "uistyles/image_formats.h"

// After the platform's names, whose TRUE and FALSE libjpeg's then keep.
#include <jpeglib.h>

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

// A flat grey progressive picture, written by libjpeg, whose last scan is
// given again `repeats` times before its end: a bogus progression libjpeg
// only warns about, each repeat one more pass over the whole picture.
std::vector<uint8_t> progressive_with_repeats(int repeats) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = 256;
  info.image_height = 256;
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(256, 90);
  JSAMPROW rows[] = {row.data()};
  while (info.next_scanline < info.image_height) jpeg_write_scanlines(&info, rows, 1);
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> file(out, out + size);
  std::free(out);
  size_t last = 0;
  for (size_t i = 0; i + 1 < file.size(); ++i)
    if (file[i] == 0xFF && file[i + 1] == 0xDA) last = i;
  const std::vector<uint8_t> scan(file.begin() + static_cast<long>(last), file.end() - 2);  // up to the end marker
  for (int i = 0; i < repeats; ++i) file.insert(file.end() - 2, scan.begin(), scan.end());
  return file;
}

// A progressive file may repeat its scans, but not without end: a few
// hundred decode, thousands are refused while they are read.
TEST(ImageJpeg, ScansOfAProgressiveFileAreLimited) {
  const struct {
    int repeats;
    int result;
  } cases[] = {{0, 0}, {400, 0}, {600, -1}, {10000, -1}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> file = progressive_with_repeats(c.repeats);
    const uint8_t* at = file.data();
    size_t n = file.size();
    ui_image_desc_t out{};
    EXPECT_EQ(_ui_image_jpeg_read(&at, &n, &out, nullptr, nullptr), c.result) << c.repeats;
    if (c.result == 0) {
      ASSERT_NE(out.pixels, nullptr);
      EXPECT_EQ(out.width, 256);
      EXPECT_NEAR(static_cast<const uint8_t*>(out.pixels)[0], 90, 2) << c.repeats;
    }
    freemem(out.pixels);
  }
}

// A progressive picture of three components, written by libjpeg at 16 x 16
// and then made to name a picture of width x height, its last scan given
// again until it has `scans` scans: each scan a pass over every block of
// the components it names, whatever few bytes it holds.
std::vector<uint8_t> colour_progressive(int width, int height, int scans) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = 16;
  info.image_height = 16;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(16 * 3, 90);
  JSAMPROW rows[] = {row.data()};
  while (info.next_scanline < info.image_height) jpeg_write_scanlines(&info, rows, 1);
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> file(out, out + size);
  std::free(out);
  size_t last = 0;
  int count = 0;
  for (size_t i = 0; i + 1 < file.size(); ++i) {
    if (file[i] == 0xFF && file[i + 1] == 0xDA) last = i, ++count;
    if (file[i] == 0xFF && file[i + 1] == 0xC2) {
      file[i + 5] = static_cast<uint8_t>(height >> 8), file[i + 6] = static_cast<uint8_t>(height);
      file[i + 7] = static_cast<uint8_t>(width >> 8), file[i + 8] = static_cast<uint8_t>(width);
    }
  }
  const std::vector<uint8_t> scan(file.begin() + static_cast<long>(last), file.end() - 2);
  for (; count < scans; ++count) file.insert(file.end() - 2, scan.begin(), scan.end());
  return file;
}

// What a progressive file costs is the blocks its scans pass over: a few
// kilobytes naming the largest picture with 499 scans of its three
// components are refused before any of it is decoded (nothing of the
// picture's size is allocated), as are 501 scans of any picture; the same
// scans of a small picture, or a large picture's usual scans, decode.
TEST(ImageJpeg, ProgressiveScansAreCountedByTheBlocksTheyPass) {
  const struct {
    int side, scans, result;
  } cases[] = {{8192, 499, -1}, {8192, 501, -1}, {256, 501, -1}, {256, 499, 0}, {2048, 10, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.side) + " x " + std::to_string(c.side) + ", " + std::to_string(c.scans) + " scans");
    const std::vector<uint8_t> file = colour_progressive(c.side, c.side, c.scans);
    EXPECT_LT(file.size(), 64u << 10);
    const uint8_t* at = file.data();
    size_t n = file.size();
    ui_image_desc_t out{};
    zvt::PeakAllocation peak;
    EXPECT_EQ(_ui_image_jpeg_read(&at, &n, &out, nullptr, nullptr), c.result);
    if (c.result != 0) {
      EXPECT_LT(peak.bytes(), size_t{4} << 20);
    } else {
      ASSERT_NE(out.pixels, nullptr);
      EXPECT_EQ(out.width, c.side);
      EXPECT_EQ(out.height, c.side);
    }
    freemem(out.pixels);
  }
}

}  // namespace
