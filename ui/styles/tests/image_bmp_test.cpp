// BMP files read, ICO and CUR files with their DIBs, masks and hot spots.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "rtlcore/memmgr.h"
#include "uistyles/image_files.h"
#include "uistyles/image_formats.h"

namespace {

void put16(std::vector<uint8_t>& v, size_t at, int x) {
  v[at] = static_cast<uint8_t>(x);
  v[at + 1] = static_cast<uint8_t>(x >> 8);
}
void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

// A DIB (info header, colour table, bits, mask) of w x h at 32 or 24 bits:
// pixel (x, y) is {x, y, 7} (and alpha 200); the mask sets pixel (0, 0).
std::vector<uint8_t> dib(int w, int h, int bits, bool icon) {
  const size_t row = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
  const size_t mask_row = ((static_cast<size_t>(w) + 31) / 32) * 4;
  std::vector<uint8_t> v(40 + row * h + (icon ? mask_row * h : 0), 0);
  put32(v, 0, 40);
  put32(v, 4, static_cast<uint32_t>(w));
  put32(v, 8, static_cast<uint32_t>(icon ? 2 * h : h));
  put16(v, 12, 1);
  put16(v, 14, bits);
  for (int y = 0; y < h; ++y) {
    uint8_t* r = v.data() + 40 + row * (h - 1 - y);
    for (int x = 0; x < w; ++x) {
      uint8_t* p = r + x * (bits / 8);
      p[0] = 7;
      p[1] = static_cast<uint8_t>(y);
      p[2] = static_cast<uint8_t>(x);
      if (bits == 32) p[3] = 200;
    }
  }
  if (icon) v[40 + row * h + mask_row * (h - 1)] = 0x80;  // top row, first pixel
  return v;
}

std::vector<uint8_t> ico(int type, const std::vector<std::vector<uint8_t>>& images, const std::vector<int>& sizes) {
  std::vector<uint8_t> v(6 + 16 * images.size(), 0);
  put16(v, 2, type);
  put16(v, 4, static_cast<int>(images.size()));
  for (size_t i = 0; i < images.size(); ++i) {
    uint8_t* e = v.data() + 6 + 16 * i;
    e[0] = e[1] = static_cast<uint8_t>(sizes[i]);
    e[2] = 5;  // hot spot of a cursor
    e[3] = 7;
    const size_t at = v.size();
    put32(v, 6 + 16 * i + 8, static_cast<uint32_t>(images[i].size()));
    put32(v, 6 + 16 * i + 12, static_cast<uint32_t>(at));
    v.insert(v.end(), images[i].begin(), images[i].end());
  }
  return v;
}

std::vector<uint8_t> bmp_file(const std::vector<uint8_t>& d) {
  std::vector<uint8_t> v(14, 0);
  v[0] = 'B';
  v[1] = 'M';
  put32(v, 2, static_cast<uint32_t>(14 + d.size()));
  put32(v, 10, 54);
  v.insert(v.end(), d.begin(), d.end());
  return v;
}

struct Frames {
  int count;
  std::vector<ui_image_desc_t> list;
  ~Frames() {
    for (auto& f : list) freemem(f.pixels);
  }
};
void sniff(const std::vector<uint8_t>& bytes, Frames* out) {
  ui_image_desc_t* list = nullptr;
  out->count = _ui_image_sniff("f", bytes.data(), bytes.size(), &list, nullptr);
  for (int i = 0; i < out->count; ++i) out->list.push_back(list[i]);
  freemem(list);
}
const uint8_t* px(const ui_image_desc_t& d, int x, int y) {
  return static_cast<const uint8_t*>(d.pixels) + (static_cast<size_t>(y) * d.width + x) * 4;
}

TEST(ImageBmp, BmpFilesReadBottomUpAndOpaque) {
  Frames f;
  sniff(bmp_file(dib(3, 2, 32, false)), &f);
  ASSERT_EQ(f.count, 1);
  // 32-bit BMP files are forced opaque, which simplifies to depth 24.
  EXPECT_EQ(f.list[0].depth, 24);
  EXPECT_EQ(std::vector<uint8_t>(px(f.list[0], 2, 1), px(f.list[0], 2, 1) + 4), (std::vector<uint8_t>{2, 1, 7, 1}));
  Frames g;
  sniff(bmp_file(dib(3, 2, 24, false)), &g);
  ASSERT_EQ(g.count, 1);
  EXPECT_EQ(std::vector<uint8_t>(px(g.list[0], 1, 0), px(g.list[0], 1, 0) + 4), (std::vector<uint8_t>{1, 0, 7, 1}));
  // What our writer writes reads back: a 1-bit image of width 10.
  std::vector<uint8_t> bits(10 * 2, 1);
  bits[3] = 0;
  ui_image_desc_t d{0x17, 10, 2, 1, -1, -1, bits.data()};
  uint8_t* file = nullptr;
  size_t size = 0;
  ASSERT_EQ(_ui_image_bmp_write("b", &d, &file, &size), 0);
  ASSERT_EQ(size, 62u + 2 * 4);  // rows of 4 bytes
  // Entries {B, G, R, 0}: distinct colours for the two bit values.
  const uint8_t entries[] = {3, 2, 1, 0, 6, 5, 4, 0};
  std::memcpy(file + 54, entries, sizeof entries);
  const uint8_t* at = file;
  ui_image_desc_t back{};
  ASSERT_EQ(_ui_image_bmp_read(&at, &size, &back, nullptr, nullptr), 0);
  EXPECT_EQ(back.width, 10);
  EXPECT_EQ(std::vector<uint8_t>(px(back, 3, 0), px(back, 3, 0) + 4), (std::vector<uint8_t>{1, 2, 3, 1}));
  EXPECT_EQ(std::vector<uint8_t>(px(back, 9, 1), px(back, 9, 1) + 4), (std::vector<uint8_t>{4, 5, 6, 1}));
  freemem(back.pixels);
  freemem(file);
}

TEST(ImageBmp, DamagedAndCompressedBmps) {
  std::vector<uint8_t> rle = bmp_file(dib(2, 2, 8, false));
  put32(rle, 30, 1);
  std::vector<uint8_t> cut = bmp_file(dib(3, 2, 24, false));
  cut.resize(cut.size() - 1);
  std::vector<uint8_t> table = bmp_file(dib(2, 1, 8, false));
  table.resize(54 + 100);  // 256 table entries do not fit
  struct Case {
    std::vector<uint8_t> bytes;
    int result;
  } cases[] = {{rle, -2}, {cut, -1}, {table, -1}, {{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, -1}};
  for (const Case& c : cases) {
    const uint8_t* at = c.bytes.data();
    size_t n = c.bytes.size();
    ui_image_desc_t d{};
    EXPECT_EQ(_ui_image_bmp_read(&at, &n, &d, nullptr, nullptr), c.result);
  }
}

TEST(ImageBmp, CursorsCarryTheirHotSpotAndMask) {
  Frames f;
  sniff(ico(2, {dib(16, 16, 32, true)}, {16}), &f);
  ASSERT_EQ(f.count, 1);
  const ui_image_desc_t& cur = f.list[0];
  EXPECT_EQ(cur.width, 16);
  EXPECT_NE(cur.flags & 0x8u, 0u);
  EXPECT_EQ(cur.hot_x, 5);
  EXPECT_EQ(cur.hot_y, 7);
  EXPECT_EQ(cur.depth, 32);  // alpha 200 is kept in icons
  EXPECT_EQ(px(cur, 0, 0)[3], 0);  // masked
  EXPECT_EQ(std::vector<uint8_t>(px(cur, 3, 2), px(cur, 3, 2) + 4), (std::vector<uint8_t>{3, 2, 7, 200}));
}

TEST(ImageBmp, IconsGiveTheirLargeImageThenEveryImage) {
  Frames f;
  sniff(ico(1, {dib(16, 16, 24, true), dib(32, 32, 24, true)}, {16, 32}), &f);
  ASSERT_EQ(f.count, 3);
  EXPECT_EQ(f.list[0].width, 32);
  EXPECT_EQ(f.list[1].width, 16);
  EXPECT_EQ(f.list[2].width, 32);
  EXPECT_EQ(f.list[0].flags & 0x8u, 0u);  // an icon has no hot spot
  EXPECT_EQ(px(f.list[0], 0, 0)[3], 3);   // masked: the transparent bit
  // An entry that points outside the file fails.
  std::vector<uint8_t> bad = ico(1, {dib(16, 16, 24, true)}, {16});
  put32(bad, 6 + 12, 100000);
  Frames g;
  sniff(bad, &g);
  EXPECT_EQ(g.count, -1);
}

}  // namespace
