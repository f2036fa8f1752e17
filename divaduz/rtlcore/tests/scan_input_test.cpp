// Formatted input from strings, wide strings and streams.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "plat/crtfile.h"
#include "rtlcore/scan.h"
#include "test_support.h"

namespace {

TEST(ScanInput, ReturnCounts) {
  int i = -1;
  char s[16] = "";
  EXPECT_EQ(btk_sscanf("12abc", "%d%s", &i, s), 2);
  EXPECT_EQ(i, 12);
  EXPECT_STREQ(s, "abc");
  EXPECT_EQ(btk_sscanf("", "%d", &i), -1);
  EXPECT_EQ(btk_sscanf("   ", "%d", &i), -1);
  EXPECT_EQ(btk_sscanf("x", "%d", &i), 0);
  EXPECT_EQ(btk_sscanf("7", "%d %d", &i, &i), 1);  // input ends after the first
  EXPECT_EQ(btk_sscanf("5 x", "%d %d", &i, &i), 1);
  EXPECT_EQ(btk_sscanf("ab", "ab"), 0);
  EXPECT_EQ(btk_sscanf("a", "ab"), -1);
  EXPECT_EQ(btk_sscanf("5", "%d%", &i), -1);  // a lone '%' at the end, whatever was assigned
  EXPECT_EQ(btk_sscanf("5%", "%d%%", &i), 1);
  EXPECT_EQ(btk_sscanf("5 %", "%d%%", &i), 1);  // "%%" skips no white space: mismatch
}

TEST(ScanInput, IntegerConversions) {
  const struct {
    const char* text;
    const char* fmt;
    long long want;
    int result;
  } cases[] = {
      {"0x1A", "%i", 26, 1},      {"017", "%i", 15, 1},        {"19", "%i", 19, 1},
      {"-0x10", "%i", -16, 1},    {"0x1A", "%x", 26, 1},       {"1a", "%X", 26, 1},
      {"007", "%d", 7, 1},        {"-12", "%d", -12, 1},       {"+5", "%u", 5, 1},
      {"778", "%o", 63, 1},       {"99999999999", "%d", INT32_MAX, 1},
      {"-99999999999", "%d", INT32_MIN, 1},
      {"0xg", "%x", -1, 0},       {"-", "%d", -1, 0},          {"+x", "%d", -1, 0},
      {"42", "%y", 42, 1},
  };
  for (const auto& c : cases) {
    int v = -1;
    EXPECT_EQ(btk_sscanf(c.text, c.fmt, &v), c.result) << c.text << " " << c.fmt;
    EXPECT_EQ(v, c.want) << c.text << " " << c.fmt;
  }
  unsigned u = 0;
  EXPECT_EQ(btk_sscanf("-1", "%u", &u), 1);
  EXPECT_EQ(u, 0xFFFFFFFFu);
  // "0xg": the 'x' is given back, the '0' stays consumed.
  int v = 0;
  char rest[8] = "";
  EXPECT_EQ(btk_sscanf("0xg", "%x%s", &v, rest), 0);
  EXPECT_EQ(btk_sscanf("0xg", "%*1d%s", rest), 1);
  EXPECT_STREQ(rest, "xg");
}

TEST(ScanInput, SizesOnLp64) {
  // Each store writes exactly its size: the bytes around stay untouched.
  struct {
    std::uint64_t before;
    union {
      std::uint64_t all;
      std::uint8_t bytes[8];
    } v;
    std::uint64_t after;
  } slot;
  auto scan = [&](const char* fmt, const char* text) {
    slot.before = slot.after = 0xAAAAAAAAAAAAAAAAULL;
    slot.v.all = 0xCCCCCCCCCCCCCCCCULL;
    EXPECT_EQ(btk_sscanf(text, fmt, &slot.v), 1) << fmt;
    EXPECT_EQ(slot.before, 0xAAAAAAAAAAAAAAAAULL);
    EXPECT_EQ(slot.after, 0xAAAAAAAAAAAAAAAAULL);
    return slot.v.all;
  };
  EXPECT_EQ(scan("%ld", "-2"), 0xFFFFFFFFFFFFFFFEULL);  // 8 bytes
  EXPECT_EQ(scan("%lld", "-2"), 0xFFFFFFFFFFFFFFFEULL);
  EXPECT_EQ(scan("%zu", "5"), 5u);
  EXPECT_EQ(scan("%I64d", "-3"), 0xFFFFFFFFFFFFFFFDULL);
  EXPECT_EQ(scan("%p", "0x7fff12345678"), 0x7fff12345678ULL);
  EXPECT_EQ(scan("%Y", "-1"), 0xFFFFFFFFFFFFFFFFULL);  // unknown upper case: a long
  EXPECT_EQ(scan("%I32d", "-2"), 0xCCCCCCCCFFFFFFFEULL);  // 4 bytes
  EXPECT_EQ(scan("%d", "-2"), 0xCCCCCCCCFFFFFFFEULL);
  EXPECT_EQ(scan("%hd", "-2"), 0xCCCCCCCCCCCCFFFEULL);  // 2 bytes
  EXPECT_EQ(scan("%hhd", "-2"), 0xCCCCCCCCCCCCCCFEULL);  // 1 byte
  EXPECT_EQ(scan("%ld", "9223372036854775807"), 0x7FFFFFFFFFFFFFFFULL);
}

TEST(ScanInput, WidthSuppressionAndPositions) {
  int a = 0, b = 0;
  EXPECT_EQ(btk_sscanf("1 2", "%*d %d", &a), 1);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(btk_sscanf("1 2", "%2$d %1$d", &a, &b), 2);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
  char rest[8] = "";
  EXPECT_EQ(btk_sscanf("12345", "%3d%s", &a, rest), 2);
  EXPECT_EQ(a, 123);
  EXPECT_STREQ(rest, "45");
  char word[8] = "";
  EXPECT_EQ(btk_sscanf("abcdefgh", "%3s%s", word, rest), 2);
  EXPECT_STREQ(word, "abc");
  EXPECT_STREQ(rest, "defgh");
  // Leading zeros beyond the 31 kept characters are consumed without loss.
  std::string zeros(60, '0');
  EXPECT_EQ(btk_sscanf((zeros + "42").c_str(), "%d", &a), 1);
  EXPECT_EQ(a, 42);
}

TEST(ScanInput, FloatingConversions) {
  float f = 0;
  double d = 0;
  EXPECT_EQ(btk_sscanf("1.5e3", "%f", &f), 1);
  EXPECT_EQ(f, 1500.0f);
  char rest[8] = "";
  EXPECT_EQ(btk_sscanf("1e", "%lf%s", &d, rest), 2);
  EXPECT_EQ(d, 1.0);
  EXPECT_STREQ(rest, "e");
  EXPECT_EQ(btk_sscanf("2e+x", "%lf%s", &d, rest), 2);
  EXPECT_EQ(d, 2.0);
  EXPECT_STREQ(rest, "e+x");
  EXPECT_EQ(btk_sscanf("nan", "%lf", &d), 1);
  EXPECT_TRUE(std::isinf(d) && d > 0);
  EXPECT_EQ(btk_sscanf("NaN", "%f", &f), 1);
  EXPECT_TRUE(std::isinf(f) && f > 0);
  EXPECT_EQ(btk_sscanf("-nan", "%f", &f), 0);
  EXPECT_EQ(btk_sscanf("na", "%f%s", &f, rest), 0);
  EXPECT_EQ(btk_sscanf("0.000123e2", "%lf", &d), 1);
  EXPECT_DOUBLE_EQ(d, 0.0123);
  EXPECT_EQ(btk_sscanf("-0.000", "%lf", &d), 1);
  EXPECT_TRUE(d == 0 && std::signbit(d));
  EXPECT_EQ(btk_sscanf(".5", "%lf", &d), 1);
  EXPECT_EQ(d, 0.5);
  EXPECT_EQ(btk_sscanf(".x", "%lf", &d), 0);
  EXPECT_EQ(btk_sscanf("3.25abc", "%4lf%s", &d, rest), 2);
  EXPECT_EQ(d, 3.25);
  EXPECT_STREQ(rest, "abc");
  // Correctly rounded through the C library's strtod, also with many digits.
  std::string many = "0." + std::string(150, '0') + "1234567890123456789";
  EXPECT_EQ(btk_sscanf(many.c_str(), "%lf", &d), 1);
  EXPECT_EQ(d, std::strtod(many.c_str(), nullptr));
}

TEST(ScanInput, CharactersStringsAndSets) {
  char c = 0;
  EXPECT_EQ(btk_sscanf(" x", "%c", &c), 1);
  EXPECT_EQ(c, ' ');
  EXPECT_EQ(btk_sscanf(" x", " %c", &c), 1);
  EXPECT_EQ(c, 'x');
  char two[2];
  EXPECT_EQ(btk_sscanf("abc", "%2c", two), 1);
  EXPECT_EQ(std::memcmp(two, "ab", 2), 0);
  char set[16] = "";
  char rest[16] = "";
  EXPECT_EQ(btk_sscanf("abcd", "%[a-c]%s", set, rest), 2);
  EXPECT_STREQ(set, "abc");
  EXPECT_STREQ(rest, "d");
  EXPECT_EQ(btk_sscanf("x,y", "%[^,]", set), 1);
  EXPECT_STREQ(set, "x");
  EXPECT_EQ(btk_sscanf("]a]b", "%[]a]", set), 1);
  EXPECT_STREQ(set, "]a]");
  EXPECT_EQ(btk_sscanf("a-z", "%[a-]", set), 1);
  EXPECT_STREQ(set, "a-");
  EXPECT_EQ(btk_sscanf("zz", "%[a-c]", set), 0);
  EXPECT_EQ(btk_sscanf("aaaa", "%2[a]", set), 1);
  EXPECT_STREQ(set, "aa");
}

TEST(ScanInput, CountOfConsumed) {
  int n = -1;
  int v = 0;
  EXPECT_EQ(btk_sscanf("ab", "ab%n", &n), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(btk_sscanf("  12  x", "%d%n", &v, &n), 1);
  EXPECT_EQ(n, 4);
  long long big = -1;
  EXPECT_EQ(btk_sscanf("xyz", "xy%lln", &big), 0);
  EXPECT_EQ(big, 2);
}

TEST(ScanInput, WideEntries) {
  Utf8Locale utf8;
  int v = 0;
  char16_t word[16] = {};
  EXPECT_EQ(btk_swscanf(u"42 \u00e9t\u00e9 x", u"%d %ls", &v, word), 2);
  EXPECT_EQ(v, 42);
  EXPECT_EQ(std::u16string(word), u"\u00e9t\u00e9");
  char16_t wc[2] = {};
  EXPECT_EQ(btk_swscanf(u"\u20acz", u"%C", wc), 1);
  EXPECT_EQ(wc[0], u'\u20ac');
  // A no-break space is not white space for a wide string.
  EXPECT_EQ(btk_sscanf("a\xC2\xA0" "b c", "%S", word), 1);
  EXPECT_EQ(std::u16string(word), u"a\u00a0b");
  // An invalid sequence ends a wide string conversion.
  EXPECT_EQ(btk_sscanf("\xFF", "%S", word), -1);
  // The input is read as at most 511 bytes.
  std::u16string longer(600, u'a');
  char narrow[700];
  EXPECT_EQ(btk_swscanf(longer.c_str(), u"%s", narrow), 1);
  EXPECT_EQ(std::strlen(narrow), 511u);
}

TEST(ScanInput, StreamsKeepWhatIsNotConsumed) {
  FILE* f = plat::temporary_stream();
  ASSERT_NE(f, nullptr);
  std::fputs("42\nrest", f);
  std::rewind(f);
  int v = 0;
  EXPECT_EQ(btk_fscanf(f, "%d", &v), 1);
  EXPECT_EQ(v, 42);
  EXPECT_EQ(std::fgetc(f), '\n');
  std::rewind(f);
  auto wide_scan = [&](const char16_t* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int n = btk_vfwscanf(f, fmt, args);
    va_end(args);
    return n;
  };
  EXPECT_EQ(wide_scan(u"%d", &v), 1);
  EXPECT_EQ(std::fgetc(f), 'r');  // the '\n' read after 42 is gone
  std::fclose(f);
}

TEST(ScanInput, StreamGivesBackBytesInOrder) {
  // "%f" reads '-', then 'x' ends the field: both go back, in their order.
  FILE* f = plat::temporary_stream();
  ASSERT_NE(f, nullptr);
  std::fputs("-x", f);
  std::rewind(f);
  float x = 0;
  EXPECT_EQ(btk_fscanf(f, "%f", &x), 0);
  char rest[8] = "";
  ASSERT_NE(std::fgets(rest, sizeof rest, f), nullptr);
  EXPECT_STREQ(rest, "-x");
  // The same through a stream that holds a letter after digits.
  std::rewind(f);
  std::fputs("42z", f);
  std::rewind(f);
  int v = 0;
  EXPECT_EQ(btk_fscanf(f, "%d", &v), 1);
  EXPECT_EQ(v, 42);
  EXPECT_EQ(std::fgetc(f), 'z');
  std::fclose(f);
}

TEST(ScanInput, EngineOverOwnSource) {
  // A caller's source: the engine reads the buffer and asks fill for more.
  struct chunked {
    btk_stream_buffer sb;
    const char* parts[3];
    int next;
    char buf[8];
  } src{};
  src.parts[0] = "12";
  src.parts[1] = "34 5";
  src.parts[2] = nullptr;
  src.sb = {nullptr, src.buf, src.buf, src.buf};
  static const btk_sink_ops ops = {
      nullptr, nullptr, [](int, void*) { return -1; },
      [](void* ctx) {
        auto* s = static_cast<chunked*>(ctx);
        const char* part = s->parts[s->next];
        if (part == nullptr) return -1;
        ++s->next;
        std::size_t n = std::strlen(part);
        std::memcpy(s->buf, part, n);
        s->sb.pos = s->buf;
        s->sb.end = s->buf + n;
        return static_cast<int>(n);
      }};
  auto run = [&](const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int consumed = -1;
    int n = btk_scanf_engine(&src.sb, &ops, fmt, args, &consumed);
    va_end(args);
    EXPECT_EQ(consumed, 6);
    return n;
  };
  int a = 0, b = 0;
  EXPECT_EQ(run("%d %d", &a, &b), 2);
  EXPECT_EQ(a, 1234);
  EXPECT_EQ(b, 5);
}

}  // namespace
