// Icons and cursors written (a palette DIB or a PNG inside), judged by a
// python3 reader of the format, read back; the octree palette.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "image_fixture.h"
#include "plat/crtfile.h"
#include "rtlcore/memmgr.h"
#include "testkit/capture.h"
#include "testkit/child.h"
#include "testkit/tempdir.h"
#include "uikernel/db.h"
#include "uikernel/images.h"
#include "uiplatform/colors.h"
#include "uistyles/image_files.h"
#include "uistyles/image_formats.h"
#include "uistyles/image_pixels.h"
#include "uistyles/images.h"

namespace {

// Encodes pixels as icon and cursor files and checks the result from two sides: a python3 script
// that prints one line for each file, and the program's own reader. keep() stores a file and
// returns its index; judge() runs the script over the files kept so far, returns their lines in
// the same order and empties the list, so an index is good only for the next judge() call. The
// last test writes no file and checks the palette reduction alone, which rewrites the pixels in
// place.
class ImageIcoWrite : public image_tests::ImageDbTest {
 protected:

  // Keeps a file for the judge; its number.
  size_t keep(const uint8_t* bytes, size_t size) {
    const std::string path = dir_.path() + "/f" + std::to_string(files_.size()) + ".ico";
    FILE* f = plat::open_file_stream(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f != nullptr) {
      std::fwrite(bytes, 1, size, f);
      std::fclose(f);
    }
    // Added even if the file could not be opened, so the returned number still matches the judge's
    // line.
    files_.push_back(path);
    return files_.size() - 1;
  }
  // The judge's lines for the files kept, in one run.
  std::vector<std::string> judge() {
    std::string command = std::string("python3 ") + ZV_TEST_DATA + "/ico_judge.py";
    for (const std::string& f : files_) command += " " + f;
    // The marker is printed only if the script exits with 0; without it no line is taken and the
    // callers get empty strings.
    const std::string out = zvt::shell_output(command + " && echo judged");
    const size_t mark = out.rfind("judged\n");
    EXPECT_NE(mark, std::string::npos) << out;
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t nl; mark != std::string::npos && (nl = out.find('\n', at)) != std::string::npos && at < mark;
         at = nl + 1) {
      lines.push_back(out.substr(at, nl + 1 - at));
    }
    // One entry for each file whatever the script printed, so callers may index without a check.
    lines.resize(files_.size());
    files_.clear();
    return lines;
  }

  std::vector<std::string> files_;
  zvt::TempDir dir_{"icow"};
};

std::string ico_hex(const std::vector<uint8_t>& v) {
  static const char d[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : v) {
    out += d[b >> 4];
    out += d[b & 15];
  }
  return out;
}

// Depth-32 pixels of n x 1: pixel i is {r, g, b, a} from the list.
std::vector<uint8_t> rgba(std::initializer_list<std::vector<uint8_t>> px) {
  std::vector<uint8_t> v;
  for (const auto& p : px) v.insert(v.end(), p.begin(), p.end());
  return v;
}

TEST_F(ImageIcoWrite, PaletteDibsReadElsewhereAndBack) {
  // 33 wide: the AND rows need 8 bytes and the 4-bit rows 20, beyond a
  // plain width * bits / 8.
  std::vector<uint8_t> one(33 * 2, 1);
  // The values that differ sit at the row edges. Pixel 32 ends row 0 and is the only one of that
  // row in the second group of four AND bytes; 33 + 31 is column 31 of row 1, the last bit of the
  // first group.
  one[0] = 0;
  one[32] = 255;
  one[33 + 31] = 0;
  std::vector<uint8_t> deep = rgba({{10, 20, 30, 255}, {10, 20, 30, 0}, {200, 100, 0, 255}});
  std::vector<uint8_t> index8 = {0, 15, 255, 12};
  struct Case {
    const char* what;
    ui_image_desc_t desc;
    int cursor;
    std::string want;  // the judge's line; "*" ends a prefix
  } cases[] = {
      {"depth 1 icon", {0x17, 33, 2, 1, -1, -1, one.data()}, 0, ""},
      {"depth 32 cursor", {0x1f, 3, 1, 32, 5, 7, deep.data()}, 1,
       "2 3 1 5 7 dib 8 2 0a141eff00000000c86400ff\n"},
      {"depth 8 icon", {0x17, 4, 1, 8, -1, -1, index8.data()}, 0, "1 4 1 16 0 dib 8 *"},
  };
  // The depth-1 image in the judge's terms: black, white and transparent.
  std::string want1 = "1 33 2 16 0 dib 4 1 ";
  for (int i = 0; i < 66; ++i) {
    const int v = one[i];
    want1 += v == 255 ? "00000000" : v == 0 ? "000000ff" : "ffffffff";
  }
  cases[0].want = want1 + "\n";
  for (const Case& c : cases) {
    uint8_t* bytes = nullptr;
    size_t size = 0;
    ASSERT_EQ(_ui_ico_write_bmp(&c.desc, c.cursor, &bytes, &size), 0) << c.what;
    // The number is not needed: files are kept in the order of the cases, so line i belongs to
    // case i.
    keep(bytes, size);
    if (c.desc.depth == 1) {
      // 16 table entries: black, white, then black.
      const uint8_t* table = bytes + 62;
      // The table starts at 62, after 6 bytes of file header, a 16-byte directory entry and the
      // 40-byte DIB header. Its 16 entries take 64 bytes: 8 are checked here, the other 56 below.
      EXPECT_EQ(ico_hex(std::vector<uint8_t>(table, table + 8)), "00000000ffffff00");
      EXPECT_EQ(std::vector<uint8_t>(table + 8, table + 64), std::vector<uint8_t>(56, 0));
    }
    // Our reader takes back what we wrote.
    ui_image_desc_t* frames = nullptr;
    ASSERT_EQ(_ui_image_sniff("f", bytes, size, &frames, nullptr), 1) << c.what;
    EXPECT_EQ(frames[0].width, c.desc.width);
    // Only the cursor carries its hotspot through the file; an icon reads back as -1.
    EXPECT_EQ(frames[0].hot_x, c.cursor != 0 ? 5 : -1);
    EXPECT_EQ(frames[0].hot_y, c.cursor != 0 ? 7 : -1);
    freemem(frames[0].pixels);
    freemem(frames);
    freemem(bytes);
  }
  const std::vector<std::string> said = judge();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string& want = cases[i].want;
    // Without a star, find gives npos and substr the whole line, so the comparison is exact.
    const size_t star = want.find('*');
    EXPECT_EQ(said[i].substr(0, star), want.substr(0, star)) << cases[i].what;
  }
}

TEST_F(ImageIcoWrite, DeepImagesQuantizedBelow256Colours) {
  // 40 x 10 distinct colours and a transparent column.
  const int w = 40, h = 10;
  std::vector<uint8_t> px(w * h * 4);
  for (int i = 0; i < w * h; ++i) {
    uint8_t* p = px.data() + 4 * i;
    // Red repeats only after 256 pixels, and by then blue has grown by 128, so no two of the 400
    // pixels share a colour. The 390 opaque ones are more than 8 bits can index, which forces a
    // reduction.
    p[0] = static_cast<uint8_t>(i * 7);
    p[1] = static_cast<uint8_t>(i * 13);
    p[2] = static_cast<uint8_t>(i >> 1);
    p[3] = i % w == 0 ? 0 : 255;
  }
  ui_image_desc_t d{0x17, w, h, 32, -1, -1, px.data()};
  uint8_t* bytes = nullptr;
  size_t size = 0;
  ASSERT_EQ(_ui_ico_write_bmp(&d, 0, &bytes, &size), 0);
  keep(bytes, size);
  const std::string said = judge()[0];
  int bits = 0, used = 0;
  // 400 pixels of eight hex digits make 3200 characters, plus the terminator. The width in the
  // scan format below must match.
  char pixels[w * h * 8 + 1] = {};
  ASSERT_EQ(std::sscanf(said.c_str(), "1 40 10 16 0 dib %d %d %3200s", &bits, &used, pixels), 3) << said;
  EXPECT_EQ(bits, 8);
  EXPECT_LE(used, 255);
  EXPECT_GT(used, 100);
  // Transparent where the source was; every colour near its source.
  for (int i = 0; i < w * h; ++i) {
    unsigned r = 0, g = 0, b = 0, a = 0;
    ASSERT_EQ(std::sscanf(pixels + 8 * i, "%2x%2x%2x%2x", &r, &g, &b, &a), 4);
    EXPECT_EQ(a, i % w == 0 ? 0u : 255u) << i;
    if (a == 0) continue;
    const uint8_t* p = px.data() + 4 * i;
    // The distance is summed over three channels, so 96 allows 32 in each on average.
    EXPECT_LE(std::abs(static_cast<int>(r) - p[0]) + std::abs(static_cast<int>(g) - p[1]) +
                  std::abs(static_cast<int>(b) - p[2]),
              96)
        << i;
  }
  freemem(bytes);
}

TEST_F(ImageIcoWrite, PngInsideAndTheWriterRefusals) {
  std::vector<uint8_t> px = rgba({{1, 2, 3, 255}, {4, 5, 6, 255}});
  std::vector<uint8_t> big(256 * 256 * 4, 9);
  std::vector<uint8_t> wide(300 * 20 * 4, 9);
  const unsigned hot = 0x1f, plain = 0x17, strict = UI_IMG_STRICT;
  struct Case {
    // As the wanted lines show, 4 and 5 write an icon and a cursor with a DIB inside, 11 and 12
    // the same with a PNG. These refuse a side of 300, since a directory entry has one byte for
    // each side; 7 has no such limit.
    unsigned code;
    // Each case passes the hotspot 5, 7, but only hot declares it. An icon has no place for one,
    // so with strict the codes 4 and 11 fail rather than drop it.
    unsigned flags;
    int w, h;
    uint8_t* pixels;
    int result;
    std::string want;  // the judge's line up to the byte count
  } cases[] = {
      {11, plain, 2, 1, px.data(), 0, "1 2 1 16 0 png"},
      {12, hot, 2, 1, px.data(), 0, "2 2 1 5 7 png"},
      {12, hot | strict, 2, 1, px.data(), 0, "2 2 1 5 7 png"},
      {11, hot | strict, 2, 1, px.data(), -1, ""},
      {4, hot | strict, 2, 1, px.data(), -1, ""},
      {5, hot | strict, 2, 1, px.data(), 0, "2 2 1 5 7 dib"},
      {4, plain, 256, 256, big.data(), 0, "1 256 256 16 0 dib"},
      {11, plain, 256, 256, big.data(), 0, "1 256 256 16 0 png"},
      {4, plain, 300, 20, wide.data(), -1, ""},
      {12, plain, 20, 300, wide.data(), -1, ""},
      {7, plain, 300, 20, wide.data(), 0, ""},
  };
  // For each case its index among the judge's lines, or SIZE_MAX if no file was kept, because
  // refused cases would otherwise shift the numbering.
  std::vector<size_t> judged;
  for (const Case& c : cases) {
    ui_image_desc_t d{c.flags | (c.code << 24), c.w, c.h, 32, 5, 7, c.pixels};
    uint8_t* bytes = nullptr;
    size_t size = 0;
    ASSERT_EQ(_ui_image_encode("i", &d, &bytes, &size), c.result) << c.code << " " << c.w;
    if (c.result == 0 && !c.want.empty()) {
      judged.push_back(keep(bytes, size));
      // The size bytes of 256 are 0.
      if (c.w == 256) {
        // Bytes 6 and 7 are the width and height in the first directory entry, right after the
        // 6-byte header.
        EXPECT_EQ(bytes[6] | bytes[7], 0);
      }
    } else {
      judged.push_back(SIZE_MAX);
    }
    freemem(bytes);
  }
  const std::vector<std::string> said = judge();
  for (size_t i = 0; i < std::size(cases); ++i) {
    if (judged[i] == SIZE_MAX) continue;
    EXPECT_EQ(said[judged[i]].substr(0, cases[i].want.size()), cases[i].want) << cases[i].code;
  }
}

TEST_F(ImageIcoWrite, OctreePalette) {
  struct Case {
    const char* what;
    std::vector<uint8_t> px;
    // With keep 1 the fourth byte passes through, like the 9 in the first case. With keep 0 a
    // transparent pixel comes back as four zeros, and the entry reserved for it makes the count
    // the full max_colors.
    int max_colors, levels, keep;
    int entries;
    // Merged leaves become averages. With two colours allowed, {0, 0, 0} and {0, 0, 2} meet in {0,
    // 0, 1}. With one level only the top bit of a channel separates colours, so {250, 10, 10} and
    // {240, 0, 0} become {245, 5, 5}, or f50505.
    std::string palette;  // the first entries, hex
    std::string after;    // the pixels after
  } cases[] = {
      {"few colours: leaves in child order", rgba({{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 0, 0, 9}}), 256, 8, 1,
       3, "000000ffff0000ffffffffff", "ffffffff000000ffff000009"},
      {"deepest merged into its average", rgba({{255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0, 2, 255}}), 2, 8, 1, 2,
       "000001ffffffffff", "ffffffff000001ff000001ff"},
      {"reserved transparent entry", rgba({{9, 9, 9, 0}, {200, 0, 0, 255}}), 4, 8, 0, 4,
       "090909ffc80000ff00000000", "00000000c80000ff"},
      {"one level", rgba({{10, 10, 10, 255}, {250, 10, 10, 255}, {240, 0, 0, 255}}), 256, 1, 1, 2,
       "0a0a0afff50505ff", "0a0a0afff50505fff50505ff"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> px = c.px;
    uint8_t palette[4 * 256];
    ui_image_quantize_t q{static_cast<int>(px.size() / 4), 1, px.data(), c.max_colors, c.levels, c.keep, palette};
    EXPECT_EQ(_ui_image_quantize(&q), c.entries) << c.what;
    // Compares as many bytes as the expected text covers, two digits a byte: in the reserved case
    // three of the four entries.
    EXPECT_EQ(ico_hex(std::vector<uint8_t>(palette, palette + c.palette.size() / 2)), c.palette) << c.what;
    EXPECT_EQ(ico_hex(px), c.after) << c.what;
  }
  // More than 255 colours with transparent pixels: 256 entries, the last 0,
  // taken by every transparent pixel.
  std::vector<uint8_t> many(600 * 4);
  // Every fifth pixel is transparent, 120 of 600. The 480 opaque ones all differ in colour, so
  // they cannot fit beside the reserved entry without merging.
  for (int i = 0; i < 600; ++i) {
    many[4 * i] = static_cast<uint8_t>(i);
    many[4 * i + 1] = static_cast<uint8_t>(i * 3);
    many[4 * i + 2] = static_cast<uint8_t>(i / 3);
    many[4 * i + 3] = i % 5 == 0 ? 0 : 255;
  }
  uint8_t palette[4 * 256];
  ui_image_quantize_t q{600, 1, many.data(), 256, 8, 0, palette};
  ASSERT_EQ(_ui_image_quantize(&q), 256);
  EXPECT_EQ(ico_hex(std::vector<uint8_t>(palette + 4 * 255, palette + 4 * 256)), "00000000");
  std::set<uint32_t> distinct;
  for (int i = 0; i < 600; ++i) {
    const uint8_t* p = many.data() + 4 * i;
    if (i % 5 == 0) {
      EXPECT_EQ(p[0] | p[1] | p[2] | p[3], 0) << i;
    } else {
      distinct.insert(p[0] | (p[1] << 8) | (p[2] << 16));
    }
  }
  // One of the 256 entries belongs to the transparent pixels, which leaves 255 for colours.
  EXPECT_LE(distinct.size(), 255u);
}

}  // namespace
