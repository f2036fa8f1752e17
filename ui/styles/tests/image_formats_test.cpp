// PCX read and written, BMP written, TIFF turned away.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "rtlcore/memmgr.h"
#include "testkit/capture.h"
#include "uikernel/db.h"
#include "uikernel/fonts.h"
#include "uiplatform/colors.h"
#include "uistyles/image_formats.h"

namespace {

// Files exist only in memory here: write() turns pixels into file bytes and read() turns bytes
// back into pixels, so a test can change single bytes in between. The stderr capture in SetUp
// lasts until SetUp returns and keeps the colour setup's messages out of the test output.
class ImageFormats : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(db_initialize(29), 1);
    const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    ASSERT_EQ(_ui_krn_init_color_db(db_add_subkey(ui, "UI_KERNEL", DB_STORAGE_PLAIN)), 0);
    zvt::CaptureStd quiet(2);
    ASSERT_EQ(_ui_color_init_system(), 0);
  }
  void TearDown() override {
    _ui_color_reset();
    db_terminate();
  }
  // Runs one writer with the extra flags added. px is taken by value to give the descriptor a
  // writable buffer. A refused write returns an empty vector; pass result to get the writer's
  // code.
  static std::vector<uint8_t> write(ui_image_writer writer, int w, int h, int depth, std::vector<uint8_t> px,
                                    unsigned extra = 0, int* result = nullptr) {
    ui_image_desc_t d{0x17u | extra, w, h, depth, 0, 0, px.data()};
    uint8_t* bytes = nullptr;
    size_t length = 0;
    const int r = writer("x", &d, &bytes, &length);
    if (result != nullptr) *result = r;
    if (r != 0) return {};
    std::vector<uint8_t> out(bytes, bytes + length);
    freemem(bytes);
    return out;
  }
  // Use pixels, not desc.pixels: read() frees the reader's buffer after copying it, and the
  // pointer in desc is left stale.
  struct Read {
    int result;
    ui_image_desc_t desc;
    std::vector<uint8_t> pixels;
  };
  // Readers answer 0 for success, -1 for a file of their format that they can't read, and -2 for
  // one they don't recognise.
  static Read read(ui_image_reader reader, const std::vector<uint8_t>& file) {
    Read r{};
    const uint8_t* p = file.data();
    size_t n = file.size();
    r.result = reader(&p, &n, &r.desc, nullptr, nullptr);
    if (r.result == 0) {
      // One byte per pixel below depth 24 and four from there on, as a depth 24 pixel carries a
      // flag byte: 2x1 pixels take 8 bytes.
      const size_t bytes = static_cast<size_t>(r.desc.width) * r.desc.height * (r.desc.depth < 24 ? 1 : 4);
      r.pixels.assign(static_cast<uint8_t*>(r.desc.pixels), static_cast<uint8_t*>(r.desc.pixels) + bytes);
      freemem(r.desc.pixels);
    }
    return r;
  }
};

TEST_F(ImageFormats, PcxRoundTrips) {
  // Two colours: depth 1 with its set pixels transparent.
  Read one = read(_ui_image_pcx_read, write(_ui_image_pcx_write, 3, 2, 1, {0, 1, 0, 1, 1, 0}));
  ASSERT_EQ(one.result, 0);
  EXPECT_EQ(one.desc.depth, 1);
  EXPECT_EQ(one.desc.flags, 0x17u);
  EXPECT_EQ(one.pixels, (std::vector<uint8_t>{0, 255, 0, 255, 255, 0}));
  // Sixteen basic colours: depth 4, the same indexes.
  std::vector<uint8_t> sixteen(20);
  // 7 and 16 share no factor, so the first sixteen pixels (0, 7, 14, 5, ...) use each index once.
  for (size_t i = 0; i < sixteen.size(); ++i) sixteen[i] = static_cast<uint8_t>((i * 7) % 16);
  const std::vector<uint8_t> file4 = write(_ui_image_pcx_write, 10, 2, 4, sixteen);
  Read four = read(_ui_image_pcx_read, file4);
  ASSERT_EQ(four.result, 0);
  EXPECT_EQ(four.desc.depth, 4);
  EXPECT_EQ(four.pixels, sixteen);
  // Entries in another order still match; one differing entry gives depth 24.
  std::vector<uint8_t> swapped = file4;
  // The header's palette starts at byte 16 with three bytes an entry, so offset 45 is entry 15,
  // swapped with entry 0.
  for (int c = 0; c < 3; ++c) std::swap(swapped[16 + c], swapped[16 + 45 + c]);
  EXPECT_EQ(read(_ui_image_pcx_read, swapped).desc.depth, 4);
  std::vector<uint8_t> odd = file4;
  odd[16 + 3 * 5] ^= 0x11;
  Read deep = read(_ui_image_pcx_read, odd);
  ASSERT_EQ(deep.result, 0);
  EXPECT_EQ(deep.desc.depth, 24);
  EXPECT_EQ(deep.pixels[3], 1);  // flagged RGB
  // Depth 32 as three 8-bit planes: RGB pixels, alpha dropped.
  Read rgb = read(_ui_image_pcx_read, write(_ui_image_pcx_write, 2, 1, 32, {1, 2, 3, 255, 200, 200, 200, 255}));
  ASSERT_EQ(rgb.result, 0);
  EXPECT_EQ(rgb.desc.depth, 24);
  EXPECT_EQ(rgb.pixels, (std::vector<uint8_t>{1, 2, 3, 1, 200, 200, 200, 1}));
}

TEST_F(ImageFormats, PcxBytesAndDamage) {
  // PCX reads a byte of 192 or more as a run count in its low six bits, so 0xC2 means two. A bare
  // 200 is 0xC8 and would be taken for a count of eight; it needs 0xC1 in front.
  const std::vector<uint8_t> file = write(_ui_image_pcx_write, 3, 1, 32, {5, 5, 5, 255, 5, 5, 5, 255, 200, 0, 0, 255});
  ASSERT_GE(file.size(), 128u);
  EXPECT_EQ(file[0], 10);
  EXPECT_EQ(file[1], 5);
  EXPECT_EQ(file[65], 3);
  EXPECT_EQ(file[66], 4);  // bytes per line raised to an even number
  // The red plane: a run of two 5s, 200 (above 191) as a run of one, a pad 0.
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 128, file.begin() + 133),
            (std::vector<uint8_t>{0xC2, 5, 0xC1, 200, 0}));
  std::vector<uint8_t> cut(file.begin(), file.end() - 1);
  EXPECT_EQ(read(_ui_image_pcx_read, cut).result, -1);
  std::vector<uint8_t> v6 = file;
  v6[1] = 6;
  EXPECT_EQ(read(_ui_image_pcx_read, v6).result, -2);
  // A 256-colour file must hold its 768-byte palette.
  std::vector<uint8_t> indexed(file.begin(), file.begin() + 128);
  indexed[3] = 8;
  indexed[65] = 1;
  // A run of four ones fills the single line of four bytes, so only the palette is missing.
  indexed.insert(indexed.end(), {0xC4, 1});
  EXPECT_EQ(read(_ui_image_pcx_read, indexed).result, -1);
  // The added bytes are all 9, so palette entry 1 is (9, 9, 9) and the first pixel's red is 9.
  indexed.resize(128 + 2 + 768, 9);
  Read ok = read(_ui_image_pcx_read, indexed);
  ASSERT_EQ(ok.result, 0);
  EXPECT_EQ(ok.pixels[0], 9);
  std::vector<uint8_t> empty = file;
  // Right edge 0 with left edge 1 gives a width of 0 - 1 + 1 = 0.
  empty[8] = 0;
  empty[9] = 0;
  empty[4] = 1;
  EXPECT_EQ(read(_ui_image_pcx_read, empty).result, -1);
}

TEST_F(ImageFormats, StrictWritersRefuse) {
  int r = 0;
  // Strict mode refuses what the format would lose, here the transparent 255; the same pixels pass
  // without the flag.
  write(_ui_image_pcx_write, 2, 1, 8, {1, 255}, UI_IMG_STRICT, &r);
  EXPECT_EQ(r, -1);  // not opaque
  write(_ui_image_pcx_write, 2, 1, 8, {1, 255}, 0, &r);
  EXPECT_EQ(r, 0);
  write(_ui_image_pcx_write, 1, 1, 8, {20}, UI_IMG_STRICT, &r);
  EXPECT_EQ(r, -1);  // a role colour
  write(_ui_image_bmp_write, 1, 1, 8, {1}, UI_IMG_STRICT | UI_IMG_HOTSPOT, &r);
  EXPECT_EQ(r, -1);
  write(_ui_image_bmp_write, 1, 1, 8, {255}, UI_IMG_STRICT, &r);
  EXPECT_EQ(r, 0);  // BMP holds transparency
}

TEST_F(ImageFormats, BmpLayout) {
  // bits is the depth in the file, and row the bytes of a line padded to a multiple of four: ten
  // 1-bit pixels need 2 and take 4, three 24-bit pixels need 9 and take 12.
  struct Case {
    int w, h, depth;
    std::vector<uint8_t> px;
    int bits;
    size_t row;
  } cases[] = {
      {10, 2, 1, std::vector<uint8_t>(20, 1), 1, 4},
      {3, 1, 8, {0, 15, 9}, 24, 12},
      {1, 1, 32, {1, 2, 3, 128}, 32, 4},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> f = write(_ui_image_bmp_write, c.w, c.h, c.depth, c.px);
    // File header 14 and info header 40 make 54; two palette entries of four bytes bring a 1-bit
    // file to 62.
    const size_t header = c.bits == 1 ? 62 : 54;
    ASSERT_EQ(f.size(), header + c.row * c.h);
    const auto u32 = [&](size_t at) { return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | f[at + 3] << 24; };
    EXPECT_EQ(f[0], 'B');
    EXPECT_EQ(u32(2), f.size());
    EXPECT_EQ(u32(10), header);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), static_cast<unsigned>(c.w));
    EXPECT_EQ(f[28], c.bits);
    EXPECT_EQ(u32(30), 0u);
  }
  // 32 bits: blue, green, red, alpha.
  const std::vector<uint8_t> f = write(_ui_image_bmp_write, 1, 1, 32, {1, 2, 3, 128});
  EXPECT_EQ(std::vector<uint8_t>(f.begin() + 54, f.end()), (std::vector<uint8_t>{3, 2, 1, 128}));
  // Rows bottom-up.
  const std::vector<uint8_t> two = write(_ui_image_bmp_write, 1, 2, 32, {1, 1, 1, 255, 2, 2, 2, 255});
  EXPECT_EQ(two[54], 2);
}

// The byte order mark and the 42 must agree: 2A 00 after II, 00 2A after MM. A match is known but
// refused, -1; the wrong order or just two bytes is not TIFF, -2.
TEST_F(ImageFormats, TiffIsTurnedAwayAndOthersAreNotTiff) {
  EXPECT_EQ(read(_ui_image_tiff_read, {0x49, 0x49, 0x2A, 0}).result, -1);
  EXPECT_EQ(read(_ui_image_tiff_read, {0x4D, 0x4D, 0, 0x2A}).result, -1);
  EXPECT_EQ(read(_ui_image_tiff_read, {0x4D, 0x4D, 0x2A, 0}).result, -2);
  EXPECT_EQ(read(_ui_image_tiff_read, {0x49, 0x49}).result, -2);
}

}  // namespace
