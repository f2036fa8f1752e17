/*
 * Runs the UTF-8 and UTF-16 converters over hand-picked and random byte strings and holds every
 * result against python3's codecs. Samples go to python as hex, one per line in a scratch file,
 * and its answers are read back in the same order, so both sides must keep one line per sample.
 * The tests that need python3 skip without it. The last test needs no judge: its table fixes what
 * the decoder returns when the byte count cuts a character or a null byte stands inside one.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "plat/text.h"
#include "test_util.h"
#include "testkit/child.h"
#include "testkit/tempdir.h"

namespace {

// Two lowercase digits per byte in memory order, high half first. A UTF-16 buffer is passed with
// its size doubled, so on a little-endian machine u"a" gives "6100", the same as python's
// utf-16-le.
std::string hex(const void* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    unsigned char b = static_cast<const unsigned char*>(p)[i];
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

// The listed edge cases come first, then 400 random strings of 0 to 11 bytes. The seed is fixed
// and mt19937's sequence is set by the standard, so a failing sample comes up again on the next
// run.
std::vector<std::string> samples() {
  std::vector<std::string> v = {
      "", "ascii", "Grüße €", "\xF0\x9D\x84\x9E", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80",
      "\xF4\x90\x80\x80", "\xF0\x9F\x98", "a\x80" "b", "\xE2\x82", "\xFF\xFE", "\xC3", "\xEF\xBF\xBF",
      "\xF5\x80\x80\x80", "\xE1\x80\xE2\x82\xAC",
  };
  std::mt19937 rng(12345);
  // Bytes at the edges of the lead and continuation ranges. Strings drawn from them are often
  // almost valid, which evenly spread bytes would seldom be.
  const unsigned char pool[] = {0x41, 0x7F, 0x80, 0xBF, 0xC2, 0xC3, 0xDF, 0xE0, 0xE1, 0xED,
                                0xEF, 0xF0, 0xF3, 0xF4, 0xF5, 0xA0, 0x90, 0x8F, 0x9F, 0xFF};
  for (int i = 0; i < 400; ++i) {
    std::string s;
    int len = static_cast<int>(rng() % 12);
    for (int k = 0; k < len; ++k) s.push_back(static_cast<char>(pool[rng() % sizeof pool]));
    v.push_back(s);
  }
  return v;
}

// python3's codecs are the judge: UTF-8 with "replace" decoding, and UTF-16
// with lone surrogates replaced.
TEST(Text, Utf8ToUtf16AgreesWithPython) {
  if (!have_program("python3")) GTEST_SKIP() << "python3 not installed";
  zvt::TempDir scratch("zv_plat_text");
  const std::string path = scratch.file("lines");
  auto in = samples();
  {
    std::ofstream f(path);
    // An empty sample still writes its line, which fromhex reads as no bytes. The answers stay in
    // step with the samples.
    for (auto& s : in) f << hex(s.data(), s.size()) << "\n";
  }
  // The leading x keeps the first column from being empty: without it, an empty sample would make
  // >> take the next word and shift every later pair. The second column is 1 when encoding the
  // decoded text gives the input back. For C0 AF both bytes are replaced, so the line reads
  // "xfdfffdff 0".
  std::string script =
      "import sys\n"
      "for l in open(sys.argv[1]):\n"
      "  b = bytes.fromhex(l.strip())\n"
      "  t = b.decode('utf-8', 'replace')\n"
      "  print('x' + t.encode('utf-16-le').hex(), int(t.encode('utf-8', 'surrogatepass') == b))\n";
  const zvt::ChildResult r = zvt::run_child({"python3", "-c", script, path});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string& out = r.out;
  std::istringstream lines(out);
  for (auto& s : in) {
    std::string want, clean;
    ASSERT_TRUE(lines >> want >> clean);
    std::u16string got;
    bool ok = plat::utf8_to_utf16(s, got);
    // The text is compared whether or not the call reported success: malformed input must still
    // yield the replaced form.
    EXPECT_EQ("x" + hex(got.data(), got.size() * 2), want) << hex(s.data(), s.size());
    EXPECT_EQ(ok, clean == "1") << hex(s.data(), s.size());
  }
}

TEST(Text, Utf16ToUtf8AgreesWithPython) {
  if (!have_program("python3")) GTEST_SKIP() << "python3 not installed";
  const std::u16string cases[] = {u"", u"abc", u"Grüße €", u"\U0001D11E", {char16_t(0xD800)},
                                  {u'a', char16_t(0xDC00), u'b'}, {char16_t(0xDBFF), char16_t(0xDFFF)},
                                  {char16_t(0xD800), char16_t(0xD800), char16_t(0xDC00)}};
  for (auto& c : cases) {
    std::string want = run_capture("python3 -c \"import sys; sys.stdout.write(bytes.fromhex('" +
                                   hex(c.data(), c.size() * 2) +
                                   "').decode('utf-16-le','replace').encode('utf-8').hex())\"");
    std::string got;
    bool clean = plat::utf16_to_utf8(c, got);
    EXPECT_EQ(hex(got.data(), got.size()), want) << hex(c.data(), c.size() * 2);
    // No case holds U+FFFD itself, so its bytes EF BF BD turn up in the output exactly when
    // something was replaced.
    EXPECT_EQ(clean, got.find("\xEF\xBF\xBD") == std::string::npos);
    // Only clean input can make the round trip, since a replaced surrogate would come back as
    // U+FFFD.
    if (clean) {
      EXPECT_EQ(plat::to_utf16(got), c);
    }
  }
  EXPECT_EQ(plat::wide_length(nullptr), 0u);
  EXPECT_EQ(plat::wide_length(u"abc"), 3u);
}

// Names: python3's "surrogateescape" is the judge of the bytes that are not
// UTF-8, and every byte string comes back whole.
TEST(Text, NamesCrossUtf16WithoutLossAsPythonEscapesThem) {
  if (!have_program("python3")) GTEST_SKIP() << "python3 not installed";
  zvt::TempDir scratch("zv_plat_name");
  const std::string path = scratch.file("lines");
  auto in = samples();
  // E9 opens a three-byte sequence that '/' cannot continue. surrogateescape writes it as the
  // single unit 0xDCE9, and name_to_bytes has to turn that back into E9.
  in.push_back("/opt/caf\xE9/bin");
  in.push_back("inst\xE9 \xFF/x86e_linux64");
  {
    std::ofstream f(path);
    for (auto& s : in) f << hex(s.data(), s.size()) << "\n";
  }
  std::string script =
      "import sys\n"
      "for l in open(sys.argv[1]):\n"
      "  t = bytes.fromhex(l.strip()).decode('utf-8', 'surrogateescape')\n"
      "  print('x' + t.encode('utf-16-le', 'surrogatepass').hex())\n";
  const zvt::ChildResult r = zvt::run_child({"python3", "-c", script, path});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string& out = r.out;
  std::istringstream lines(out);
  for (auto& s : in) {
    std::string want;
    ASSERT_TRUE(lines >> want);
    const std::u16string wide = plat::name_to_utf16(s);
    EXPECT_EQ("x" + hex(wide.data(), wide.size() * 2), want) << hex(s.data(), s.size());
    std::string back;
    EXPECT_TRUE(plat::name_to_bytes(wide, back)) << hex(s.data(), s.size());
    EXPECT_EQ(back, s);
  }
  // Surrogates that stand for no byte have no name.
  for (const std::u16string& bad : {std::u16string{char16_t(0xD800)}, std::u16string{u'a', char16_t(0xDC7F)},
                                    std::u16string{char16_t(0xDD00)}}) {
    // Escaped bytes 0x80 to 0xFF take the units 0xDC80 to 0xDCFF. 0xDC7F lies just below that
    // range, 0xDD00 just above it, and 0xD800 is a high surrogate without a partner.
    std::string back;
    EXPECT_FALSE(plat::name_to_bytes(bad, back)) << hex(bad.data(), bad.size() * 2);
  }
}

// python3 is the judge of which bytes start a character and how long it is:
// a lead byte of length L is one that some continuation bytes after it make
// one strict UTF-8 character of L bytes.
TEST(Text, SequenceLengthOfEveryByteAgreesWithPython) {
  if (!have_program("python3")) GTEST_SKIP() << "python3 not installed";
  // The second byte runs through all continuation values because some leads accept only part of
  // them: E0 80 80 is refused but E0 A0 80 decodes, so E0 has length 3. A byte that starts
  // nothing, such as C0 or F5, gives 0.
  const std::string script =
      "import sys\n"
      "def length(b):\n"
      "  for n in range(1, 5):\n"
      "    for x in range(0x80, 0xC0):\n"
      "      try:\n"
      "        if len(bytes([b] + [x] * (n > 1) + [0x80] * (n - 2)).decode('utf-8')) == 1: return n\n"
      "      except UnicodeDecodeError: pass\n"
      "  return 0\n"
      "sys.stdout.write(' '.join(str(length(b)) for b in range(256)))\n";
  // The script stands in double quotes for the shell, so it may hold no double quote, dollar sign
  // or backquote.
  std::istringstream lines(run_capture("python3 -c \"" + script + "\""));
  for (int b = 0; b < 256; ++b) {
    int want = -1;
    ASSERT_TRUE(lines >> want) << b;
    EXPECT_EQ(plat::utf8_sequence_length(static_cast<unsigned char>(b)), want) << b;
  }
}

// What the converters' loops rely on beyond the python-judged walks above:
// the byte count bounds the character, and a null byte is a character.
TEST(Text, DecodeStopsAtTheGivenLengthNotAtANullByte) {
  // A positive len is the length of a whole character. A negative one counts the leading bytes
  // that still made a valid start: E2 82 cut at two bytes gives -2, while E2 00 gives -1 because
  // 00 cannot continue E2.
  struct Case {
    const char* bytes;
    size_t n;
    int len;
    char32_t cp;
  } const cases[] = {
      {"\x00", 1, 1, 0},
      {"\xE2\x82\xAC", 3, 3, 0x20AC},
      {"\xE2\x82\xAC", 2, -2, 0},  // cut by the bound, though the byte is there
      {"\xF0\x9F\x98\x80", 3, -3, 0},
      {"\xF0\x9F\x98\x80", 1, -1, 0},
      {"\xC3\xA9", 1, -1, 0},
      {"\xC3\x00", 2, -1, 0},
      {"\xE2\x00\xAC", 3, -1, 0},
      {"\xF4\x8F\xBF\xBF", 4, 4, 0x10FFFF},
      {"\xF4\x90\x80\x80", 4, -1, 0},
      {"\xED\x9F\xBF", 3, 3, 0xD7FF},
      {"\xED\xA0\x80", 3, -1, 0},
  };
  for (const Case& c : cases) {
    // A marker that no row expects: after a failed decode it must still be there, so the decoder
    // may write the character only on success.
    char32_t cp = 0x7777;
    const int len = plat::utf8_decode(reinterpret_cast<const unsigned char*>(c.bytes), c.n, &cp);
    EXPECT_EQ(len, c.len) << hex(c.bytes, c.n);
    EXPECT_EQ(cp, len > 0 ? c.cp : char32_t{0x7777}) << hex(c.bytes, c.n);
  }
}

}  // namespace
