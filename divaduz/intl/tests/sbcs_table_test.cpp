// The single-byte code pages, converted through their own byte tables:
// every byte of every page against python3's codecs both ways, and the
// cases the tables leave to ICU (a character they lack, a full output, bad
// UTF-8) still converted as ICU converts them.
#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <string>
#include <vector>

#include "intl/encconv.h"
#include "intl/i18n.h"
#include "intl_env.h"
#include "lang_internal.h"
#include "oracle.h"

namespace {

using namespace intl_test;

class SbcsTables : public testing::Test {
 protected:
  void SetUp() override {
    clean_env();
    i18n_static_start();
  }
};

// "none": no outside judge. ICU's CP874 is IBM's Thai table, which
// neither python (Windows' cp874) nor glibc (its IBM874 differs again) has;
// that page is held to ICU's own converter above ASCII, both ways.
struct Page {
  int row;
  const char* python;
};
const Page kPages[] = {{11, "iso8859_1"}, {12, "iso8859_2"}, {13, "iso8859_3"}, {14, "iso8859_4"},
                       {15, "iso8859_5"}, {16, "iso8859_6"}, {17, "iso8859_7"}, {18, "iso8859_8"},
                       {19, "iso8859_9"}, {25, "iso8859_15"}, {30, "none"},   {35, "cp1250"},
                       {36, "cp1251"},    {37, "cp1252"},    {38, "cp1253"},    {39, "cp1254"},
                       {55, "koi8_r"}};

// Per page, per byte: "<code point hex>:<bytes hex>" (the character and
// python's encoding of it), or "-" where python maps no character.
constexpr const char* kScript = R"(
import sys
for name in sys.stdin.read().split():
    if name == 'none':
        print(' '.join(['?'] * 256))
        continue
    out = []
    for b in range(256):
        try:
            c = bytes([b]).decode(name)
            out.append('%x:%s' % (ord(c), c.encode(name).hex()))
        except UnicodeError:
            out.append('-')
    print(' '.join(out))
)";

std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end; (end = s.find(' ', start)) != std::string::npos; start = end + 1)
    out.push_back(s.substr(start, end - start));
  out.push_back(s.substr(start));
  return out;
}

std::u16string to_wide(const std::string& bytes, int row, int* status) {
  std::u16string out(bytes.size() + 1, u'\0');
  int used = 0;
  *status = btk_encoding_to_wide(out.data(), static_cast<int>(out.size()), &used, bytes.data(),
                                 static_cast<int>(bytes.size()), row);
  out.resize(static_cast<size_t>(used));
  return out;
}

std::string to_utf8(const std::string& bytes, int row, int* status) {
  std::string out(bytes.size() * 3 + 1, '\0');
  int used = 0;
  *status = btk_encoding_to_native(out.data(), static_cast<int>(out.size()), &used, bytes.data(),
                                   static_cast<int>(bytes.size()), row);
  out.resize(static_cast<size_t>(used));
  return out;
}

std::string from_wide(const std::u16string& text, int row, int cap, int subst, int* lossy, int* status) {
  std::string out(static_cast<size_t>(cap), '\0');
  int used = 0;
  *status = btk_wide_to_encoding(out.data(), cap, &used, row, text.data(), static_cast<int>(text.size()),
                                 subst, lossy);
  out.resize(static_cast<size_t>(used));
  return out;
}

std::string from_utf8(const std::string& text, int row, int cap, int subst, int* lossy, int* status) {
  std::string out(static_cast<size_t>(cap), '\0');
  int used = 0;
  *status = btk_native_to_encoding(out.data(), cap, &used, row, text.data(), static_cast<int>(text.size()),
                                   subst, lossy);
  out.resize(static_cast<size_t>(used));
  return out;
}

std::string utf8_of(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// What ICU's own converter of the row makes of one byte, strictly.
std::u16string icu_byte(int row, char b) {
  UErrorCode e = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open(intl::g_encodings[row].name, &e);
  ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
  UChar u[4];
  const int32_t k = ucnv_toUChars(cnv, u, 4, &b, 1, &e);
  ucnv_close(cnv);
  return U_SUCCESS(e) ? std::u16string(u, u + k) : std::u16string();
}

// And what it makes of one character, strictly.
std::string icu_char(int row, char16_t c) {
  UErrorCode e = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open(intl::g_encodings[row].name, &e);
  ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
  char out[8];
  const int32_t k = ucnv_fromUChars(cnv, out, 8, reinterpret_cast<const UChar*>(&c), 1, &e);
  ucnv_close(cnv);
  return U_SUCCESS(e) ? std::string(out, static_cast<size_t>(k)) : std::string();
}

TEST_F(SbcsTables, EveryPageIsListed) {
  for (int row = 1; row < intl::kEncodings; ++row) {
    const intl::EncodingRecord& r = intl::g_encodings[row];
    if (r.name == nullptr || r.is_unicode || r.multibyte || r.stateful) continue;
    bool listed = false;
    for (const Page& p : kPages) listed = listed || p.row == row;
    EXPECT_TRUE(listed) << r.name;
  }
}

TEST_F(SbcsTables, EveryByteAgainstPython) {
  std::vector<std::string> names;
  for (const Page& p : kPages) names.push_back(p.python);
  const std::vector<std::string> lines = run_python(kScript, names);
  ASSERT_EQ(lines.size(), std::size(kPages));
  for (size_t i = 0; i < std::size(kPages); ++i) {
    const int row = kPages[i].row;
    const unsigned euro = intl::g_encodings[row].euro_byte;
    ASSERT_NE(euro, 0u);
    const std::vector<std::string> bytes = split(lines[i]);
    ASSERT_EQ(bytes.size(), 256u) << kPages[i].python;
    std::string run, run_utf8;  // the page's mapped bytes, and their text
    std::u16string run_wide;
    for (unsigned b = 1; b < 256; ++b) {  // 0 ends the text
      SCOPED_TRACE(std::string(kPages[i].python) + " byte " + std::to_string(b));
      const std::string one(1, static_cast<char>(b));
      int st = -1, st8 = -1;
      const std::u16string wide = to_wide(one, row, &st);
      const std::string utf8 = to_utf8(one, row, &st8);
      if (b == euro || b == 0xA4) {
        // The row's euro byte and 0xA4 stand for U+20AC whatever the page
        // says.
        EXPECT_EQ(wide, u"\u20AC");
        EXPECT_EQ(utf8, "\xE2\x82\xAC");
        continue;
      }
      // Where python and ICU's converter of the row disagree on whether
      // the byte is a character (ICU's CP874 is IBM's, without Windows'
      // additions), ours is ICU's, or nothing.
      const std::u16string icu = icu_byte(row, static_cast<char>(b));
      if (bytes[b] == "-" || icu.empty()) {
        EXPECT_EQ(wide, icu);
        EXPECT_EQ(st == 0, !icu.empty());
        EXPECT_EQ(st8 == 0, !icu.empty());
        continue;
      }
      char32_t cp = icu[0];
      std::string back = icu_char(row, icu[0]);
      if (bytes[b] != "?") {
        const size_t colon = bytes[b].find(':');
        cp = static_cast<char32_t>(std::stoul(bytes[b].substr(0, colon), nullptr, 16));
        back = unhex(bytes[b].substr(colon + 1));
      } else if (b < 0x80) {
        continue;  // plain ASCII passes through as it is (IBM's swaps 1A, 1C and 7F)
      }
      EXPECT_EQ(st, 0);
      EXPECT_EQ(st8, 0);
      EXPECT_EQ(wide, std::u16string(1, static_cast<char16_t>(cp)));
      EXPECT_EQ(utf8, utf8_of(cp));
      int lossy = -1;
      EXPECT_EQ(from_wide(wide, row, 8, 0, &lossy, &st), back);
      EXPECT_EQ(st, 0);
      EXPECT_EQ(lossy, 0);
      EXPECT_EQ(from_utf8(utf8, row, 8, 0, &lossy, &st), back);
      EXPECT_EQ(st, 0);
      // The run leaves out the controls and the escapes' own characters.
      if (back == one && b >= 0x20 && b != '=' && b != '%') {
        run += one;
        run_wide += static_cast<char16_t>(cp);
        run_utf8 += utf8_of(cp);
      }
    }
    // The whole page at once, twice over (runs long enough for the block
    // paths), both ways.
    SCOPED_TRACE(kPages[i].python);
    run += run;
    run_wide += run_wide;
    run_utf8 += run_utf8;
    int st = -1, lossy = -1;
    EXPECT_EQ(to_wide(run, row, &st), run_wide);
    EXPECT_EQ(to_utf8(run, row, &st), run_utf8);
    EXPECT_EQ(from_wide(run_wide, row, static_cast<int>(run.size()) + 1, 0, &lossy, &st), run);
    EXPECT_EQ(from_utf8(run_utf8, row, static_cast<int>(run.size()) + 1, 0, &lossy, &st), run);
    EXPECT_EQ(lossy, 0);
  }
}

// Long text (past the block width) with something the table cannot do at
// its end: the result is what the ICU road makes of it.
TEST_F(SbcsTables, WhatTheTablesLackStaysWithIcu) {
  const std::string head(40, 'a');
  const std::u16string whead(40, u'a');
  // Blocks where most units are letters above ASCII.
  const std::u16string e10(10, u'\u00E9');
  std::string e10_utf8;
  for (int i = 0; i < 10; ++i) e10_utf8 += "\xC3\xA9";
  const std::string e10_bytes(10, '\xE9');
  struct Case {
    const char* what;
    std::u16string wide;
    std::string utf8;
    int cap, subst;
    std::string out;
    int status, lossy;
  } cases[] = {
      {"a missing character, substituted", whead + u"\u00E9\u4E00", head + "\xC3\xA9\xE4\xB8\x80", 64, '?',
       head + "\xE9?", 0, 1},
      {"a missing character, escaped", whead + u"\u4E00", head + "\xE4\xB8\x80", 64, -1, head + "=%%%IF-%=", 0,
       1},
      {"a missing character, refused", whead + u"\u4E00", head + "\xE4\xB8\x80", 64, 0, head, 368, 1},
      {"the euro sign of a page without it", whead + u"\u20AC", head + "\xE2\x82\xAC", 64, 0, head + "\x80", 0,
       0},
      {"an output too small", whead + u"\u00E9", head + "\xC3\xA9", 41, 0, head, 68, 0},
      {"a missing letter among the page's own", whead + e10 + u"\u0100" + e10, head + e10_utf8 + "\xC4\x80" + e10_utf8,
       64, '?', head + e10_bytes + "?" + e10_bytes, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int st = -1, lossy = -1;
    EXPECT_EQ(from_wide(c.wide, kLatin1, c.cap, c.subst, &lossy, &st), c.out);
    EXPECT_EQ(st, c.status);
    EXPECT_EQ(lossy, c.lossy);
    st = lossy = -1;
    EXPECT_EQ(from_utf8(c.utf8, kLatin1, c.cap, c.subst, &lossy, &st), c.out);
    EXPECT_EQ(st, c.status);
    EXPECT_EQ(lossy, c.lossy);
  }
  // Bad UTF-8 after a long run, and bytes that decode to nothing.
  int st = -1, lossy = -1;
  from_utf8(head + "\xC3(", kLatin1, 64, '?', &lossy, &st);
  EXPECT_NE(st, 0);
  const std::string undefined = head + "\xA5";  // no character in ISO-8859-3
  EXPECT_NE((to_wide(undefined, 13, &st), st), 0);
  EXPECT_NE((to_utf8(undefined, 13, &st), st), 0);
}

}  // namespace
