// The segment converters' primitives and accumulator.
#include <gtest/gtest.h>

#include <string>

#include "intl/segconv.h"

namespace {

// The len column is the expected return value: the bytes consumed, or BTK_CVT_INVALID for a
// rejected sequence.
TEST(SegPrimitives, StrictUtf8Decoding) {
  const struct {
    const char* bytes;
    int len;
    uint32_t cp;
  } cases[] = {
      {"A", 1, 0x41},
      {"\xC3\xA9", 2, 0xE9},
      {"\xE2\x82\xAC", 3, 0x20AC},
      {"\xF0\x9F\x98\x80", 4, 0x1F600},
      {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"\xC0\x80", BTK_CVT_INVALID, 0},          // overlong
      {"\xC1\xBF", BTK_CVT_INVALID, 0},          // overlong
      {"\xE0\x80\xAF", BTK_CVT_INVALID, 0},      // overlong three bytes
      {"\xF0\x80\x80\xAF", BTK_CVT_INVALID, 0},  // overlong four bytes
      {"\xED\xA0\x80", BTK_CVT_INVALID, 0},      // a surrogate
      {"\xF4\x90\x80\x80", BTK_CVT_INVALID, 0},  // above U+10FFFF
      {"\xF8\x88\x80\x80", BTK_CVT_INVALID, 0},  // lead above 0xF7
      {"\xE2\x82", BTK_CVT_INVALID, 0},          // cut short
      {"\x80", BTK_CVT_INVALID, 0},              // a trail byte
  };
  for (const auto& c : cases) {
    uint32_t cp = 0;
    // The length stops at the first zero byte, so no case can contain one. The cut-short case
    // passes n = 2 although its lead byte 0xE2 announces three.
    const int n = static_cast<int>(std::char_traits<char>::length(c.bytes));
    EXPECT_EQ(btk_utf8_decode(reinterpret_cast<const uint8_t*>(c.bytes), n, &cp), c.len)
        << c.bytes;
    // The code point is compared only after a successful decode; the 0 in the rejected rows is a
    // filler.
    if (c.len > 0) {
      EXPECT_EQ(cp, c.cp);
    }
  }
}

TEST(SegPrimitives, Encoders) {
  uint8_t b[4];
  char16_t u[2];
  // The last argument is the room in the output. The pair gives 0x10000 + (0x3D << 10) + 0x200 =
  // 0x1F600, which takes four bytes, so a room of 3 reports BTK_CVT_FULL.
  EXPECT_EQ(btk_utf16_to_utf8_unit(0xD83D, 0xDE00, b, 4), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 4), "\xF0\x9F\x98\x80");
  EXPECT_EQ(btk_utf16_to_utf8_unit(0xD83D, 0xDE00, b, 3), BTK_CVT_FULL);
  EXPECT_EQ(btk_utf16_to_utf8_unit(0xD83D, 0x0041, b, 4), BTK_CVT_INVALID);  // lone high
  EXPECT_EQ(btk_utf16_to_utf8_unit(0xDE00, 0xD83D, b, 4), BTK_CVT_INVALID);  // reversed
  // A unit outside the surrogate range stands alone, with 0 passed as the second; three bytes
  // exactly fill the room.
  EXPECT_EQ(btk_utf16_to_utf8_unit(0x20AC, 0, b, 3), 3);
  EXPECT_EQ(btk_cp_to_utf16(0x1F600, u, 2), 2);
  EXPECT_EQ(u[0], 0xD83D);
  EXPECT_EQ(u[1], 0xDE00);
  EXPECT_EQ(btk_cp_to_utf16(0x1F600, u, 1), BTK_CVT_FULL);
  EXPECT_EQ(btk_cp_to_utf16(0xDC00, u, 2), BTK_CVT_INVALID);
  EXPECT_EQ(btk_cp_to_utf16(0x110000, u, 2), BTK_CVT_INVALID);
  EXPECT_EQ(btk_cp_to_utf8(0xE9, b, 2), 2);
  EXPECT_EQ(btk_cp_to_utf8(0x10000, b, 3), BTK_CVT_FULL);
  EXPECT_EQ(btk_cp_to_utf8(0xD800, b, 4), BTK_CVT_INVALID);
}

TEST(SegPrimitives, EucJpPacking) {
  // The 0x8E prefix is dropped and the kana byte gets its high bit: 0x31 | 0x80 = 0xB1.
  const uint8_t kana[] = {0x8E, 0x31};
  EXPECT_EQ(btk_euc_jp_pack(kana, 2), 0xB1);
  const uint8_t x0208[] = {0xAD, 0xA1};
  EXPECT_EQ(btk_euc_jp_pack(x0208, 2), 0xADA1);  // JIS 0x2D21 with both high bits
  // Without its 0x8F prefix and with both high bits cleared, B0 A1 becomes 0x3021, so it can't
  // collide with a two-byte character, which keeps those bits.
  const uint8_t x0212[] = {0x8F, 0xB0, 0xA1};
  EXPECT_EQ(btk_euc_jp_pack(x0212, 3), 0x3021);
  const uint8_t one[] = {0xA4};
  EXPECT_EQ(btk_euc_jp_pack(one, 1), 0xA4);
}

TEST(SegPrimitives, StatusesOfInternalResults) {
  // A positive result is a count, hence success.
  EXPECT_EQ(btk_cvt_status(3), 0);
  EXPECT_EQ(btk_cvt_status(BTK_CVT_FULL), 68);
  EXPECT_EQ(btk_cvt_status(BTK_CVT_INVALID), 368);
  EXPECT_EQ(btk_cvt_status(BTK_CVT_NOMEM), 112);
}

TEST(SegPrimitives, AccumulatorChunks) {
  btkCvtAccumulator<char16_t> acc;
  std::u16string want;
  for (int i = 0; i < 5000; ++i) {
    // The repeating alphabet makes a lost or shifted unit show up in the comparison.
    const char16_t c = static_cast<char16_t>(u'a' + i % 26);
    ASSERT_TRUE(acc.Put(c));
    want.push_back(c);
  }
  const std::u16string more(3000, u'z');
  ASSERT_TRUE(acc.Append(more.data(), more.size()));
  want += more;
  EXPECT_EQ(acc.Length(), want.size());
  size_t len = 0;
  // The caller owns the collected buffer and releases it with freemem; len leaves out the
  // terminating zero.
  char16_t* out = acc.Collect(&len);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::u16string(out, len), want);
  EXPECT_EQ(out[len], 0);
  freemem(out);
}

}  // namespace
