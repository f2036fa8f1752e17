// The public conversion functions over ICU: escapes, the euro rule,
// substitution, statuses, and agreement with python3's codecs and iconv.
// Each test is a process of its own (CTest).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "intl/encconv.h"
#include "intl/i18n.h"
#include "intl/uconverter.h"
#include "intl_rt.h"
#include "lang_internal.h"
#include "oracle.h"
#include "plat/env.h"
#include "testkit/child.h"
#include "intl_env.h"

namespace {

using namespace intl_test;

class EncConv : public ::testing::Test {
 protected:
  void SetUp() override {
    clean_env();
    i18n_static_start();
  }
};

std::u16string decode(const std::string& bytes, int row, int* status = nullptr) {
  WCHAR buf[4096];
  int used = -1;
  const int st = btk_encoding_to_wide(buf, 4096, &used, bytes.data(),
                                      static_cast<int>(bytes.size()), row);
  if (status) *status = st;
  return std::u16string(buf, static_cast<size_t>(used < 0 ? 0 : used));
}

std::string encode(const std::u16string& text, int row, int subst, int* lossy,
                   int* status = nullptr) {
  char buf[8192];
  int used = -1;
  const int st = btk_wide_to_encoding(buf, 8192, &used, row, text.data(),
                                      static_cast<int>(text.size()), subst, lossy);
  if (status) *status = st;
  return std::string(buf, static_cast<size_t>(used < 0 ? 0 : used));
}

TEST(EncConvStatus, IcuErrorsAsStatusCodes) {
  const struct {
    int icu, status;
  } cases[] = {{-124, 0}, {0, 0},    {1, 35},   {2, 43},   {3, 38},  {4, 43},  {5, 1},
               {6, 432},  {7, 112},  {8, 66},   {9, 432},  {10, 368}, {11, 368}, {12, 368},
               {13, 38},  {14, 43},  {15, 68},  {16, 34},  {17, 1},  {18, 368}, {19, 368},
               {20, 68},  {30, 193}, {65536, 1}};
  for (const auto& c : cases) EXPECT_EQ(btk_status_of_icu_error(c.icu), c.status) << c.icu;
}

TEST_F(EncConv, EuroBecomesTheEuroByteWithoutLoss) {
  for (int subst : {0, -1, -2, int{'?'}}) {
    int lossy = -1;
    int st = -1;
    EXPECT_EQ(encode(u"a\u20ACb", kLatin1, subst, &lossy, &st), "a\x80" "b") << subst;
    EXPECT_EQ(st, 0);
    EXPECT_EQ(lossy, 0);
  }
}

TEST_F(EncConv, EscapeCallbackWritesEscapeB) {
  int lossy = 0, st = -1;
  EXPECT_EQ(encode(u"x\u4E00y", kLatin1, -1, &lossy, &st), "x=%%%IF-%=y");
  EXPECT_EQ(st, 0);
  EXPECT_EQ(lossy, 1);
  // A supplementary character is two triples, high surrogate first.
  EXPECT_EQ(encode(u"\U0001F600", kLatin1, -1, &lossy, &st), "=%%%q0SrF-%=");
  // And decoding gives the characters back.
  EXPECT_EQ(decode("x=%%%IF-%=y=%%%q0SrF-%=", kLatin1), u"x\u4E00y\U0001F600");
}

TEST_F(EncConv, SubstitutionValues) {
  int lossy = 0, st = -1;
  EXPECT_EQ(encode(u"\u4E00", kLatin1, -2, &lossy, &st), std::string("\x01\x6F\x02", 3));
  EXPECT_EQ(lossy, 1);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(encode(u"a\u4E00b", kLatin1, '?', &lossy, &st), "a?b");
  EXPECT_EQ(lossy, 1);
  // Stop: what came before stays, the status says why.
  EXPECT_EQ(encode(u"ab\u00E9\u4E00c", kLatin1, 0, &lossy, &st), "ab\xE9");
  EXPECT_EQ(st, 368);
  EXPECT_EQ(lossy, 1);
  // An unpaired surrogate stops whatever the substitution.
  for (int subst : {-1, -2, int{'?'}}) {
    encode(u"a\xD800" "b", kLatin1, subst, &lossy, &st);
    EXPECT_EQ(st, 368) << subst;
  }
  // Nothing lost: the flag is cleared first.
  lossy = 1;
  EXPECT_EQ(encode(u"plain", kLatin1, 0, &lossy, &st), "plain");
  EXPECT_EQ(lossy, 0);
}

TEST_F(EncConv, EuroRuleWhenDecoding) {
  // The row's euro byte and, in a single-byte row, 0xA4.
  EXPECT_EQ(decode("\x80|\xA4|\xE9", kLatin1), u"\u20AC|\u20AC|\u00E9");
  EXPECT_EQ(decode("\xA4", kLatin9), u"\u20AC");
  // In a multibyte row 0xA4 is a lead byte like any other.
  EXPECT_EQ(decode("\xA4\xA1", kEucKr), u"\u3131");
  WCHAR* w = nullptr;
  int len = -1;
  ASSERT_EQ(btk_encoding_to_wide_alloc(&w, &len, "\xA4x", -1, kLatin1), 0);
  EXPECT_EQ(std::u16string(w, static_cast<size_t>(len)), u"\u20ACx");
  freemem(w);
}

TEST_F(EncConv, EscapeBForms) {
  EXPECT_EQ(decode("=%%%0-0%=", kLatin1), u"\u0401");
  // Without its closing "%=" it is ordinary text.
  EXPECT_EQ(decode("=%%%0-0", kLatin1), u"=%%%0-0");
  // A broken first triple: consumed whole, nothing comes of it.
  EXPECT_EQ(decode("<=%%%ab%=>", kLatin1), u"<>");
  // Whatever stands between the last triple and "%=" is skipped.
  EXPECT_EQ(decode("=%%%0-0zz%=!", kLatin1), u"\u0401!");
  // A lone low surrogate is an invalid character.
  int st = 0;
  decode("a=%%%r--%=", kLatin1, &st);  // 0xDC00
  EXPECT_EQ(st, 368);
}

TEST_F(EncConv, EscapeAForms) {
  // Empty content, copied unchanged.
  EXPECT_EQ(decode(std::string("a\x01\x02z"), kLatin1), std::u16string(u"a\x01\x02z"));
  // C1 content keeps its value: windows-1252 would make 0x85 an ellipsis.
  EXPECT_EQ(decode("\x01" "A\x85" "B\x02", kCp1252), std::u16string(u"\x01" u"A\x85" u"B\x02"));
  EXPECT_EQ(decode("\x85", kCp1252), u"\u2026");
  // Eighteen content characters make no escape: the bytes are text.
  std::string e18 = "\x01" + std::string(17, 'x') + "\x85\x02";
  std::u16string w18 = u"\x01" + std::u16string(17, u'x') + u"\u2026\x02";
  EXPECT_EQ(decode(e18, kCp1252), w18);
  // Not complete: the scan goes on at the '=' inside, so the escape B
  // there is still decoded.
  EXPECT_EQ(decode("\x01" "ab=%%%0-0%=", kLatin1), u"\x01" u"ab\u0401");
}

TEST_F(EncConv, DestinationSizes) {
  WCHAR buf[8];
  int used = -1;
  EXPECT_EQ(btk_legacy_to_wide(buf, 2, &used, "\xE9", 1), 0);
  EXPECT_EQ(buf[0], 0xE9);
  EXPECT_EQ(buf[1], 0);
  EXPECT_EQ(btk_legacy_to_wide(buf, 1, &used, "\xE9", 1), 68);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(used, 0);
  // Capacity 0: a bad argument, unless the source is empty.
  EXPECT_EQ(btk_legacy_to_wide(buf, 0, &used, "a", 1), 35);
  EXPECT_EQ(btk_legacy_to_wide(buf, 0, &used, "", 0), 0);
  // A null destination counts.
  EXPECT_EQ(btk_legacy_to_wide(nullptr, 0, &used, "ab\xE9=%%%0-0%=", -1), 0);
  EXPECT_EQ(used, 4);
  // A pair whose first half would take the last free unit stays out whole.
  buf[0] = 0x7777;
  EXPECT_EQ(btk_encoding_to_wide(buf, 2, &used, "\xF0\x9F\x98\x80", 4, 1), 68);
  EXPECT_EQ(used, 0);
  EXPECT_EQ(buf[0], 0);
  // An escape A that does not fit ends shortened but closed.
  EXPECT_EQ(btk_legacy_to_wide(buf, 8, &used, "\x01" "abcdef\x02", -1), 68);
  EXPECT_EQ(std::u16string(buf, 8), std::u16string(u"\x01" u"abcde\x02\0", 8));
}

TEST_F(EncConv, ToNativeIsUtf8) {
  char buf[64];
  int used = -1;
  ASSERT_EQ(btk_legacy_to_native(buf, 64, &used, "caf\xE9 \x80 \x01\x85\x02", -1), 0);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(used)),
            "caf\xC3\xA9 \xE2\x82\xAC \x01\xC2\x85\x02");
  // Cut at a character boundary, one byte kept for the terminator.
  ASSERT_EQ(btk_legacy_to_native(buf, 5, &used, "ab\xE9\xE9", -1), 68);
  EXPECT_EQ(std::string(buf), "ab\xC3\xA9");
  // And back, with the escapes.
  int lossy = -1;
  ASSERT_EQ(btk_native_to_legacy(buf, 64, &used, "caf\xC3\xA9 \xE2\x82\xAC \x01\xC2\x85\x02", -1,
                                 0, &lossy),
            0);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(used)), "caf\xE9 \x80 \x01\x85\x02");
  // Invalid UTF-8 stops.
  EXPECT_EQ(btk_native_to_legacy(buf, 64, &used, "ab\xC3", -1, '?', &lossy), 368);
}

TEST_F(EncConv, EncoderCutsAtCharacterBoundaries) {
  char buf[16];
  int used = -1, lossy = 0;
  // Capacity 6: room for five bytes. The escape (nine bytes) goes whole or not at all.
  ASSERT_EQ(btk_wide_to_encoding(buf, 6, &used, kLatin1, u"ab\u4E00", -1, -1, &lossy), 68);
  EXPECT_EQ(std::string(buf), "ab");
  ASSERT_EQ(btk_wide_to_encoding(buf, 6, &used, kSjis, u"a\u3042\u3044\u3046", -1, 0, &lossy),
            68);
  EXPECT_EQ(std::string(buf), "a\x82\xA0\x82\xA2");
  // Exactly full: the terminator still fits.
  ASSERT_EQ(btk_wide_to_encoding(buf, 6, &used, kSjis, u"a\u3042\u3044", -1, 0, &lossy), 0);
  EXPECT_EQ(used, 5);
  // The length needed, by counting.
  ASSERT_EQ(btk_wide_to_encoding(nullptr, 0, &used, kLatin1, u"ab\u4E00", -1, -1, &lossy), 0);
  EXPECT_EQ(used, 11);
}

TEST_F(EncConv, RowsThatAreNotScanned) {
  // UTF-16: the bytes are no ASCII text, and the terminator is a zero unit.
  char buf[32];
  int used = -1, lossy = 0;
  ASSERT_EQ(btk_wide_to_encoding(buf, 32, &used, kUtf16le, u"A\u20AC\x01", -1, 0, &lossy), 0);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(used) + 2), std::string("A\0\xAC\x20\x01\0\0\0", 8));
  EXPECT_EQ(decode(std::string("\0A\x20\xAC", 4), kUtf16be), u"A\u20AC");
  EXPECT_EQ(decode(std::string("A\0=\0%\0%\0%\0", 10), kUtf16le), u"A=%%%");
  // ISO-2022-JP is stateful: its escape sequences are ASCII.
  EXPECT_EQ(decode("\x1B$B$\"\x1B(B", kIso2022jp), u"\u3042");
  const std::string jis = encode(u"a\u3042b", kIso2022jp, 0, &lossy);
  EXPECT_EQ(jis, "a\x1B$B$\"\x1B(Bb");
}

TEST_F(EncConv, AsciiAfterALeadByteGoesToTheConverter) {
  // 0x40 is a trail byte here; copied alone it would break the character.
  EXPECT_EQ(decode("\x83\x40z", kSjis), u"\u30A1z");
}

TEST_F(EncConv, EucJpRowsRetryThroughShiftJis) {
  // NEC row 13 is missing from the IBM EUC-JP table: windows-932 has it.
  int st = -1;
  EXPECT_EQ(decode("\xAD\xA1", kIbm954, &st), u"\u2460");
  EXPECT_EQ(st, 0);
  EXPECT_EQ(decode("\xAD\xA1", kEucJp, &st), u"\u2460");
  // A JIS X 0212 sequence is not retried as X 0208.
  decode("\x8F\xF3\xF3", kEucJp, &st);
  EXPECT_EQ(st, 368);
}

TEST_F(EncConv, SelectorsAndMissingRows) {
  WCHAR buf[8];
  int used = 5;
  EXPECT_EQ(btk_encoding_to_wide(buf, 8, &used, "a", 1, 77), 35);
  EXPECT_EQ(used, 0);
  EXPECT_EQ(btk_encoding_to_wide(buf, 8, &used, "a\xE9", -1, 6), 43);  // no name
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(btk_encoding_row(BTK_ROW_NATIVE), 0);
  EXPECT_EQ(btk_encoding_row(BTK_ROW_NATIVE_TEXT), 1);
  EXPECT_EQ(btk_encoding_row(BTK_ROW_LEGACY), kLatin1);  // the English legacy row
}

TEST_F(EncConv, ConverterSlots) {
  UErrorCode e = U_ZERO_ERROR;
  UConverter* a = btk_converter_take(kLatin1, &e);
  UConverter* b = btk_converter_take(kLatin1, &e);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  btk_converter_release(a, kLatin1);
  btk_converter_release(b, kLatin1);  // the slot is taken: closed
  EXPECT_EQ(intl::g_encodings[kLatin1].cached, a);
  EXPECT_EQ(btk_converter_take(kLatin1, &e), a);
  btk_converter_release(a, kLatin1);
  btk_converter_release(nullptr, kLatin1);
  btkUConverter* c = reinterpret_cast<btkUConverter*>(1);
  EXPECT_EQ(btk_uconverter_open(nullptr, kLatin1, 0), 35);
  EXPECT_EQ(btk_uconverter_open(&c, 6, 0), 371);
  EXPECT_EQ(c, nullptr);
}

TEST_F(EncConv, AllocatedForms) {
  WCHAR* w = reinterpret_cast<WCHAR*>(1);
  int len = -1;
  EXPECT_EQ(btk_legacy_to_wide_alloc(&w, &len, nullptr, -1), 0);
  EXPECT_EQ(w, nullptr);
  ASSERT_EQ(btk_legacy_to_wide_alloc(&w, &len, "", -1), 0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w[0], 0);
  freemem(w);
  // Longer than the first chunk of the accumulator.
  std::string big;
  for (int i = 0; i < 3000; ++i) big += i % 7 ? "x" : "\xE9";
  ASSERT_EQ(btk_legacy_to_wide_alloc(&w, &len, big.c_str(), -1), 0);
  ASSERT_EQ(len, 3000);
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(w[i], i % 7 ? u'x' : u'\u00E9') << i;
  EXPECT_EQ(w[3000], 0);
  freemem(w);
  // A null result pointer counts.
  EXPECT_EQ(btk_legacy_to_wide_alloc(nullptr, &len, "ab\x01\x02", -1), 0);
  EXPECT_EQ(len, 4);
  char* n = nullptr;
  ASSERT_EQ(btk_codepage_to_native_alloc(&n, &len, "caf\xC3\xA9", -1), 0);  // a UTF-8 locale: a copy
  EXPECT_STREQ(n, "caf\xC3\xA9");
  freemem(n);
}

TEST_F(EncConv, LongTextsGiveWhatShortOnesGive) {
  // Long sources take other paths (whole chunks, ICU's UTF-8 fast path,
  // no flush at a euro byte the code page maps itself): same results.
  std::string utf8;
  std::u16string wide;
  for (int i = 0; i < 4000; ++i) {
    utf8 += "\xE3\x81\x82z\xE4\xB8\x80 \xC3\xA9";
    wide += u"\u3042z\u4E00 \u00E9";
  }
  std::string a(utf8.size() * 3, '\0'), b(utf8.size() * 3, '\0');
  int ua = 0, ub = 0, la = 0, lb = 0;
  for (int subst : {-1, -2, int{'?'}}) {
    ASSERT_EQ(btk_native_to_encoding(a.data(), static_cast<int>(a.size()), &ua, kSjis, utf8.c_str(),
                                     -1, subst, &la),
              0);
    ASSERT_EQ(btk_wide_to_encoding(b.data(), static_cast<int>(b.size()), &ub, kSjis, wide.c_str(),
                                   -1, subst, &lb),
              0);
    EXPECT_EQ(a.substr(0, static_cast<size_t>(ua)), b.substr(0, static_cast<size_t>(ub)));
    EXPECT_EQ(la, 1);  // the e-acute is not in Shift_JIS
  }
  // A destination that ends inside the text: cut at a character, both ways.
  const int cap = ua - 5;
  EXPECT_EQ(btk_native_to_encoding(a.data(), cap, &ua, kSjis, utf8.c_str(), -1, -1, &la), 68);
  EXPECT_EQ(btk_wide_to_encoding(b.data(), cap, &ub, kSjis, wide.c_str(), -1, -1, &lb), 68);
  EXPECT_EQ(ua, ub);
  EXPECT_EQ(a.substr(0, static_cast<size_t>(ua)), b.substr(0, static_cast<size_t>(ub)));
  EXPECT_EQ(a[static_cast<size_t>(ua)], 0);
  // Invalid text far from the end stops there, the text before it kept,
  // in both directions. (Compared as booleans: the texts are long.)
  std::string jp;
  for (int i = 0; i < 4000; ++i) jp += "\xE3\x81\x82z\xE4\xB8\x80 ";
  std::string bad = jp;
  bad.replace(3000, 3, "\xED\xA0\x80");  // an encoded surrogate, on a character boundary
  for (int row : {kSjis, kEucJp}) {
    EXPECT_EQ(btk_native_to_encoding(a.data(), static_cast<int>(a.size()), &ua, row, bad.c_str(),
                                     -1, '?', &la),
              368);
    std::string prefix(a.size(), '\0');
    int up = 0;
    ASSERT_EQ(btk_native_to_encoding(prefix.data(), static_cast<int>(prefix.size()), &up, row,
                                     jp.c_str(), 3000, 0, &la),
              0);
    EXPECT_TRUE(a.substr(0, static_cast<size_t>(ua)) == prefix.substr(0, static_cast<size_t>(up)))
        << row;
    // And back: a character cut off after long encoded text.
    const std::string enc =
        prefix.substr(0, static_cast<size_t>(up)) + (row == kSjis ? "\x82" : "\xA4");
    std::string u8(enc.size() * 3, '\0');
    int uu = 0;
    EXPECT_EQ(btk_encoding_to_native(u8.data(), static_cast<int>(u8.size()), &uu, enc.c_str(), -1,
                                     row),
              368);
    EXPECT_TRUE(u8.substr(0, static_cast<size_t>(uu)) == jp.substr(0, 3000)) << row;
    // Long text into a UTF-8 destination that ends inside a character.
    EXPECT_EQ(btk_encoding_to_native(u8.data(), 2000, &uu, enc.c_str(), -1, row), 68);
    EXPECT_GE(uu, 1990);
    EXPECT_LE(uu, 1999);
    EXPECT_TRUE(u8.substr(0, static_cast<size_t>(uu)) == jp.substr(0, static_cast<size_t>(uu)));
    EXPECT_EQ(u8[static_cast<size_t>(uu)], 0);
  }
  // windows-1252 maps 0x80 to the euro sign itself.
  std::string cp(300, 'x');
  for (size_t i = 0; i < cp.size(); i += 7) cp[i] = '\x80';
  cp[150] = '\xE9';
  std::u16string want;
  for (char c : cp) want += c == '\x80' ? u'\u20AC' : c == '\xE9' ? u'\u00E9' : u'x';
  EXPECT_EQ(decode(cp, kCp1252), want);
}

// ---- python3's codecs and iconv ---------------------------------------------

using Repertoire = std::vector<std::pair<uint32_t, std::string>>;

// Every character below top that python's codecs round-trip, per codec (one
// python run for all).
std::map<std::string, Repertoire> python_repertoires(const std::vector<std::string>& codecs,
                                                     int top) {
  const std::string script = R"(
import sys
for enc in sys.stdin.read().split():
    for cp in range(0x80, )" + std::to_string(top) + R"():
        if 0xD800 <= cp < 0xE000: continue
        c = chr(cp)
        try:
            b = c.encode(enc)
            if b.decode(enc) == c: print(enc, cp, b.hex())
        except Exception:
            pass
)";
  std::map<std::string, Repertoire> out;
  for (const std::string& line : intl_test::run_python(script, codecs)) {
    const size_t a = line.find(' '), b = line.find(' ', a + 1);
    out[line.substr(0, a)].emplace_back(
        static_cast<uint32_t>(std::stoul(line.substr(a + 1, b - a - 1))),
        intl_test::unhex(line.substr(b + 1)));
  }
  return out;
}

// Where ICU's tables and python's differ, ICU holds; each codec says where.
struct Differences {
  std::set<uint32_t> decode;  // python's bytes decode to another character
  std::set<uint32_t> encode;  // the character encodes to other bytes (or none)
  // Characters of python's JIS X 0212 (three bytes from 0x8F) that ICU's
  // EUC-JP table lacks or places elsewhere.
  bool x0212_elsewhere = false;
};

void check_codec(int row, const std::string& codec, const Repertoire& chars,
                 const Differences& known) {
  ASSERT_GT(chars.size(), 50u) << codec;
  std::set<uint32_t> decode_diff, encode_diff;
  for (const auto& [cp, bytes] : chars) {
    const std::u16string text(1, static_cast<char16_t>(cp));
    int st = -1, lossy = 0;
    const std::u16string back = decode(bytes, row, &st);
    // The euro rule of single-byte rows is ours, not the code page's.
    if (!intl::g_encodings[row].multibyte && (bytes == "\xA4" || bytes == "\x80")) {
      EXPECT_EQ(back, u"\u20AC") << codec << " " << cp;
      continue;
    }
    if (back != text) decode_diff.insert(cp);
    if (encode(text, row, 0, &lossy, &st) != bytes) {
      if (known.x0212_elsewhere && static_cast<uint8_t>(bytes[0]) == 0x8F) continue;
      encode_diff.insert(cp);
    }
  }
  EXPECT_EQ(decode_diff, known.decode) << codec;
  EXPECT_EQ(encode_diff, known.encode) << codec;
}

// Single-byte code pages hold nothing from U+2200 up.
TEST_F(EncConv, AgreesWithPythonSingleByte) {
  std::vector<std::pair<int, std::string>> rows = {{kCp1252, "cp1252"}, {kLatin9, "iso8859_15"}};
  for (int k = 1; k <= 9; ++k) rows.emplace_back(kLatin1 + k - 1, "iso8859_" + std::to_string(k));
  std::vector<std::string> names;
  for (const auto& r : rows) names.push_back(r.second);
  auto all = python_repertoires(names, 0x2200);
  for (const auto& [row, name] : rows) check_codec(row, name, all[name], {});
}

// ICU's Japanese tables take the Windows forms (fullwidth signs, U+2225,
// U+FF5E) for six characters of rows 1 and 2, where python keeps the JIS
// ones.
const std::set<uint32_t> kJisSix = {0x00A2, 0x00A3, 0x00AC, 0x2016, 0x2212, 0x301C};

TEST_F(EncConv, AgreesWithPythonMultibyte) {
  auto all = python_repertoires({"shift_jis", "euc_jp", "gb2312"}, 0x10000);
  Differences sjis;
  sjis.decode = sjis.encode = kJisSix;
  check_codec(kSjis, "shift_jis", all["shift_jis"], sjis);
  Differences eucjp;
  eucjp.decode = eucjp.encode = kJisSix;
  eucjp.x0212_elsewhere = true;
  check_codec(kEucJp, "euc_jp", all["euc_jp"], eucjp);
  // One character: GB2312 0xA3A7 is U+FF07 in python, U+00B4 in ICU.
  Differences gb;
  gb.decode = gb.encode = {0xFF07};
  check_codec(kGb2312, "gb2312", all["gb2312"], gb);
}

TEST_F(EncConv, AgreesWithPythonUtf16) {
  // Round-trip text with supplementary characters, both byte orders.
  const std::u16string text = u"Grüße, 日本語, \U0001F600 and € ";
  for (const auto& [row, codec] : {std::pair{kUtf16le, "utf_16_le"}, std::pair{kUtf16be, "utf_16_be"}}) {
    int lossy = 0, st = -1;
    const std::string bytes = encode(text, row, 0, &lossy, &st);
    ASSERT_EQ(st, 0);
    const auto lines = intl_test::run_python(
        std::string("import sys\nfor l in sys.stdin: print(bytes.fromhex(l.strip()).decode('") +
            codec + "').encode('utf-8').hex())\n",
        {intl_test::hex(bytes.data(), bytes.size())});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(intl_test::unhex(lines[0]), "Grüße, 日本語, \U0001F600 and € ");
    EXPECT_EQ(decode(bytes, row), text);
  }
}

// iconv as a second judge, on a line of running text per encoding.
std::string iconv_bytes(const char* to, const std::string& utf8) {
  const zvt::ChildResult r = zvt::run_child({"iconv", "-f", "UTF-8", "-t", to}, {}, utf8);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

TEST_F(EncConv, AgreesWithIconv) {
  const struct {
    int row;
    const char* iconv;
    const char* utf8;
  } cases[] = {
      {kCp1252, "CP1252", "Voilà “quoted” — €5, naïve façade"},
      {kLatin1 + 1, "ISO-8859-2", "Zażółć gęślą jaźń"},
      {kLatin1 + 4, "ISO-8859-5", "Съешь же ещё этих мягких"},
      {kLatin1 + 6, "ISO-8859-7", "Ξεσκεπάζω την ψυχοφθόρα"},
      {kSjis, "SHIFT_JIS", "いろはにほへと ちりぬるを カタカナ 漢字"},
      {kEucJp, "EUC-JP", "いろはにほへと ちりぬるを カタカナ 漢字"},
      {kGb2312, "GB2312", "中华人民共和国 汉字 简体"},
  };
  for (const auto& c : cases) {
    std::u16string wide;
    {
      WCHAR buf[256];
      int used = 0;
      ASSERT_EQ(btk_native_to_wide(buf, 256, &used, c.utf8, -1), 0);
      wide.assign(buf, static_cast<size_t>(used));
    }
    int lossy = 0, st = -1;
    const std::string ours = encode(wide, c.row, 0, &lossy, &st);
    EXPECT_EQ(st, 0) << c.iconv;
    EXPECT_EQ(ours, iconv_bytes(c.iconv, c.utf8)) << c.iconv;
    EXPECT_EQ(decode(ours, c.row), wide) << c.iconv;
  }
}

}  // namespace
