// The image text: run-length and LZSS data, size lines, several blocks in
// one text, and what a damaged text gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "uistyles/image_text.h"

namespace {

// Outcome of one read. pixels is a copy taken before the library's buffer is released, so tests
// compare this vector and not desc.pixels. It stays empty when result is not 0.
struct Read {
  int result;
  ui_image_desc_t desc;
  std::vector<uint8_t> pixels;
  size_t consumed;
};
// Runs the reader once from the start of the text. The call moves p and lowers n, so the
// difference between the old and new n is the number of bytes consumed.
Read read_text(const std::string& text) {
  Read r{};
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  size_t n = text.size();
  r.result = _ui_image_text_read(&p, &n, &r.desc, nullptr, nullptr);
  r.consumed = text.size() - n;
  if (r.result == 0) {
    // Depths below 24 hold one byte per pixel, whatever the depth; 24 and 32 both hold four. A 2
    // by 2 image of depth 4 is thus 4 bytes, and a 1 by 1 image of depth 32 is 4 as well.
    const size_t bytes = static_cast<size_t>(r.desc.width) * r.desc.height * (r.desc.depth < 24 ? 1 : 4);
    r.pixels.assign(static_cast<uint8_t*>(r.desc.pixels), static_cast<uint8_t*>(r.desc.pixels) + bytes);
    freemem(r.desc.pixels);
  }
  return r;
}

// Wraps size lines and data in the smallest complete block. Each size line must bring its own line
// feed; the one after the data is added here.
std::string image(const std::string& sizes, const std::string& data) {
  return "(Image t\n(Resources\n" + sizes + ")\n(Data\n" + data + "\n)\n)\n";
}

// Writes an image to text, or gives an empty string when the writer fails. A hot spot is passed
// on, and its flag bit 0x8 set, when hx is not negative.
std::string write_text(const char* name, int w, int h, int depth, std::vector<uint8_t> px, int hx = -1) {
  ui_image_desc_t d{0x17u | (hx >= 0 ? 0x8u : 0u), w, h, depth, hx, 0, px.data()};
  char* text = nullptr;
  size_t length = 0;
  if (_ui_image_text_write(name, &d, &text, &length) != 0) return "";
  // The returned length counts the closing NUL, so the text proper is one character shorter.
  std::string out(text, length - 1);
  EXPECT_EQ(text[length - 1], '\0');
  freemem(text);
  return out;
}

// Runs below three are written out byte by byte. From three up, run - 3 is split into groups of
// five bits, lowest first, each added to C0. Run 34 gives 31, hence DF; run 35 gives 32, whose low
// five bits are 0 and whose next group is 1, hence C0 C1.
TEST(ImageText, RunsAreWrittenAsPrefixesLowestBitsFirst) {
  struct Case {
    size_t run;
    std::string data;
  } cases[] = {{1, "07"}, {2, "0707"}, {3, "C007"}, {35, "C0C107"}, {34, "DF07"}};
  for (const Case& c : cases) {
    const std::string text = write_text("r", static_cast<int>(c.run), 1, 8, std::vector<uint8_t>(c.run, 7));
    // The needle includes the indentation and the closing lines, so extra bytes before or after
    // the expected data would fail the test.
    EXPECT_NE(text.find("(Data\n        " + c.data + "\n    )\n)\n"), std::string::npos) << text;
    const Read r = read_text(text);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.pixels, std::vector<uint8_t>(c.run, 7));
  }
}

TEST(ImageText, TheWriterLinesUpItsValues) {
  const std::string text = write_text("UI x", 2, 2, 4, {0, 1, 2, 3}, 1);
  EXPECT_EQ(text,
            "(Image UI x\n    (Resources\n        (.Width     2)\n        (.Height    2)\n"
            "        (.Depth     4)\n        (.HotSpot   1)\n    )\n    (Data\n        00010203\n    )\n)\n");
  const Read r = read_text(text);
  ASSERT_EQ(r.result, 0);
  // 0x17 as passed in, plus 0x8 for the hot spot.
  EXPECT_EQ(r.desc.flags, 0x1Fu);
  EXPECT_EQ(r.desc.hot_x, 1);
  EXPECT_EQ(r.desc.hot_y, 0);
}

TEST(ImageText, DeepImagesRoundTripThroughLzss) {
  // Noise, a long run and repeats beyond one window.
  std::vector<uint8_t> px(64 * 80 * 4);
  // A fixed seed with wrapping 32-bit arithmetic gives the same noise on each run.
  uint32_t seed = 12345;
  for (size_t i = 0; i < px.size(); ++i) {
    seed = seed * 1103515245 + 12345;
    // The first third is noise, which hardly compresses. After it each value stands seven times
    // and the pattern repeats every 35 bytes, which gives the encoder matches to find.
    px[i] = i < px.size() / 3 ? static_cast<uint8_t>(seed >> 24) : static_cast<uint8_t>((i / 7) % 5);
  }
  for (int depth : {24, 32}) {
    const std::string text = write_text("deep", 64, 80, depth, px);
    // Every data line holds at most 32 bytes.
    EXPECT_EQ(text.find(std::string(65, 'A')), std::string::npos);
    const Read r = read_text(text);
    ASSERT_EQ(r.result, 0) << depth;
    EXPECT_EQ(r.pixels, px);
  }
}

TEST(ImageText, ReadsTheBuiltInLayoutAndTwoBlocksByTwoCalls) {
  const std::string one = "(Image UI arrow cursor image\n(Resources\n(.Width 2)\n(.Height 1)\n(.Depth 3)\n"
                          "(.HotSpot 0)\n)\n\n(Data\n0507\n)\n)\n";
  const std::string two = one + image("(.Width 1)\n(.Height 1)\n(.Depth 1)\n", "01");
  const auto* p = reinterpret_cast<const uint8_t*>(two.data());
  size_t n = two.size();
  ui_image_desc_t d{};
  ASSERT_EQ(_ui_image_text_read(&p, &n, &d, nullptr, nullptr), 0);
  EXPECT_EQ(d.depth, 3);
  EXPECT_EQ(static_cast<uint8_t*>(d.pixels)[1], 7);
  freemem(d.pixels);
  // The remainder is the second block plus that one line break, so the next call has to skip white
  // space before its block.
  EXPECT_EQ(n, two.size() - one.size() + 1);  // the cursor rests on the first block's last line break
  ASSERT_EQ(_ui_image_text_read(&p, &n, &d, nullptr, nullptr), 0);
  EXPECT_EQ(d.depth, 1);
  freemem(d.pixels);
  // With both blocks read, a further call fails instead of giving an empty image.
  EXPECT_EQ(_ui_image_text_read(&p, &n, &d, nullptr, nullptr), -1);
}

TEST(ImageText, DamagedTexts) {
  // A valid 2 by 2 image needing four data bytes; several cases below spoil it in one place.
  const std::string sizes = "(.Width 2)\n(.Height 2)\n(.Depth 4)\n";
  const std::string cases[] = {
      image("(.HotSpot 0)\n" + sizes, "00010203"),      // hot spot before the size
      image(sizes + "(.HotSpot 4)\n", "00010203"),      // hot spot outside
      image(sizes, "000102"),                           // one byte short
      image(sizes, "0001020304"),                       // one byte long
      image(sizes, "C0FF"),                             // a run past the end
      image("(.Width 2)\n(.Height 2)\n(.Depth 5)\n", "00010203"),
      image("(.Width 16385)\n(.Height 1)\n(.Depth 8)\n", "00"),
      image("(.Width 0)\n(.Height 1)\n(.Depth 8)\n", "00"),
      "(Image t\n(Resources\n" + sizes + ")\n(Data\n00010203\n)\n",  // never closed
      "(Image t\n)\n",                                               // no data
      image("(.Width 2)\n(.Height 2)\n(.Depth 32)\n", "FF41"),     // LZSS too short
      image(sizes, "DFDFDFDFDFDFDF00"),                            // count past 31 bits
  };
  for (const std::string& text : cases) EXPECT_EQ(read_text(text).result, -1) << text;
  // A second data block starts the data again.
  const Read twice = read_text("(Image t\n(Resources\n(.Width 1)\n(.Height 1)\n(.Depth 32)\n)\n(Data\n0F01020304\n)\n"
                               "(Data\n0F05060708\n)\n)\n");
  // In 0F the four low bits are set, which marks four literals: exactly one 32-bit pixel. The
  // second block's 5 6 7 8 replace the first block's bytes instead of being added to them.
  ASSERT_EQ(twice.result, 0);
  EXPECT_EQ(twice.pixels, (std::vector<uint8_t>{5, 6, 7, 8}));
  // ".Depth 3" is a depth; lower-case digits are no digits.
  EXPECT_EQ(read_text(image("(.Width 1)\n(.Height 1)\n(.Depth 3)\n", "06")).result, 0);
  const Read lower = read_text(image("(.Width 1)\n(.Height 1)\n(.Depth 8)\n", "0a"));
  ASSERT_EQ(lower.result, 0);
  // The text is accepted, but the digit pair must not come out as the value ten.
  EXPECT_NE(lower.pixels[0], 0x0A);
}

TEST(ImageText, LzssDecodesLiteralsAndReferencesInTheBlankWindow) {
  // A flag byte 0xFF and eight literals; then a reference into the blanks.
  const uint8_t literals[] = {0xFF, 1, 2, 3, 4, 5, 6, 7, 8};
  uint8_t out[32];
  ASSERT_EQ(_ui_lzss_decode(out, sizeof out, literals, sizeof literals), 8u);
  EXPECT_EQ(std::memcmp(out, literals + 1, 8), 0);
  // The clear flag bit announces a two-byte reference. The low four bits of its second byte hold
  // the length less three, so 2 means five bytes, copied from a window that starts out filled with
  // blanks.
  const uint8_t blanks[] = {0x00, 0x00, 0x02};  // position 0, length 5
  ASSERT_EQ(_ui_lzss_decode(out, sizeof out, blanks, sizeof blanks), 5u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 5), "     ");
  // The capacity stops the output.
  ASSERT_EQ(_ui_lzss_decode(out, 3, literals, sizeof literals), 3u);
  EXPECT_EQ(_ui_image_text_write("", nullptr, nullptr, nullptr), -1);
}

}  // namespace
