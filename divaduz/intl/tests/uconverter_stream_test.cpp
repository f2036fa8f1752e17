// The streaming converter: pieces, escapes split between calls, full
// targets, the corrections of the Chinese and Japanese rows, the converter
// cache and the pivot conversion.
#include <gtest/gtest.h>

#include <string>

#include "intl/encconv.h"
#include "intl/i18n.h"
#include "intl/uconverter.h"
#include "intl_rt.h"
#include "lang_internal.h"
#include "oracle.h"
#include "plat/env.h"
#include "intl_env.h"

namespace {

using namespace intl_test;

class UConv : public ::testing::Test {
 protected:
  void SetUp() override {
    clean_env();
    i18n_static_start();
  }
};

// Bytes to UTF-16 in pieces of `piece` bytes and a target of `room` units.
std::u16string to_unicode(btkUConverter& c, const std::string& bytes, size_t piece, size_t room,
                          bool flush_each = false) {
  std::u16string out;
  size_t pos = 0;
  for (;;) {
    const size_t end = std::min(bytes.size(), pos + piece);
    const bool last = end == bytes.size();
    const char* s = bytes.data() + pos;
    const char* const limit = bytes.data() + end;
    int st;
    do {
      WCHAR buf[64];
      WCHAR* t = buf;
      st = c.ToUnicode(&t, buf + room, &s, limit, last || flush_each);
      out.append(buf, static_cast<size_t>(t - buf));
      EXPECT_TRUE(st == 0 || st == 68) << st;
      if (st != 0 && st != 68) return out;
    } while (st == 68 || s < limit);
    pos = end;
    if (last) return out;
  }
}

std::string from_unicode(btkUConverter& c, const std::u16string& text, size_t piece,
                         size_t room) {
  std::string out;
  size_t pos = 0;
  for (;;) {
    const size_t end = std::min(text.size(), pos + piece);
    const bool last = end == text.size();
    const WCHAR* s = text.data() + pos;
    const WCHAR* const limit = text.data() + end;
    int st;
    do {
      char buf[64];
      char* t = buf;
      st = c.FromUnicode(&t, buf + room, &s, limit, last);
      out.append(buf, static_cast<size_t>(t - buf));
      EXPECT_TRUE(st == 0 || st == 68) << st;
      if (st != 0 && st != 68) return out;
    } while (st == 68 || s < limit);
    pos = end;
    if (last) return out;
  }
}

TEST_F(UConv, EscapeASplitBetweenCalls) {
  btkUConverter c(kCp1252, 0);
  ASSERT_TRUE(c.Ok());
  // Without flush the escape waits for its end and comes out whole.
  const std::string text = "a\x01" "b\x85" "c\x02" "d";
  const std::u16string escaped = u"a\x01" u"b\x85" u"c\x02" u"d";
  for (size_t piece = 1; piece <= text.size(); ++piece) {
    c.Reset();
    EXPECT_EQ(to_unicode(c, text, piece, 64), escaped) << piece;
  }
  // With flush in the first call, the part seen so far is ordinary text
  // (0x85 is an ellipsis in windows-1252).
  c.Reset();
  EXPECT_EQ(to_unicode(c, text, 4, 64, true), u"a\x01" u"b\u2026c\x02" u"d");
}

TEST_F(UConv, EscapeBAndEuroInPieces) {
  btkUConverter c(kLatin1, 0);
  ASSERT_TRUE(c.Ok());
  const std::string text = "x=%%%0-0%=y\x80z\xA4=%%%q0SrF-%=!";
  const std::u16string want = u"x\u0401y\u20ACz\u20AC\U0001F600!";
  for (size_t piece = 1; piece <= text.size(); ++piece) {
    for (size_t room : {1, 2, 5, 64}) {
      c.Reset();
      EXPECT_EQ(to_unicode(c, text, piece, room), want) << piece << " " << room;
    }
  }
  // Stricter than the engines: anything between the last triple and "%="
  // makes it ordinary text.
  c.Reset();
  EXPECT_EQ(to_unicode(c, "=%%%0-0z%=", 64, 64), u"=%%%0-0z%=");
  c.Reset();
  EXPECT_EQ(to_unicode(c, "=%%%%=", 64, 64), u"=%%%%=");
}

TEST_F(UConv, OffsetsCountFromTheCallsSource) {
  btkUConverter c(kLatin1, 0);
  const std::string text = "ab\xE9\x01x\x02=%%%0-0%=";
  WCHAR buf[32];
  int32_t offs[32];
  WCHAR* t = buf;
  const char* s = text.data();
  ASSERT_EQ(c.ToUnicodeWithOffsets(&t, buf + 32, &s, text.data() + text.size(), offs, 1), 0);
  ASSERT_EQ(t - buf, 7);
  const int32_t want[] = {0, 1, 2, 3, 3, 3, 6};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(offs[i], want[i]) << i;
}

TEST_F(UConv, LongTextThroughSmallTargets) {
  std::string bytes;
  std::u16string wide;
  for (int i = 0; i < 300; ++i) {
    bytes += "\x82\xA0z\x83\x40 ";  // あ z ァ
    wide += u"\u3042z\u30A1 ";
  }
  btkUConverter c(kSjis, 0);
  ASSERT_TRUE(c.Ok());
  for (size_t piece : {1, 3, 7, 1000}) {
    for (size_t room : {1, 2, 3, 17}) {
      c.Reset();
      EXPECT_EQ(to_unicode(c, bytes, piece, room), wide) << piece << " " << room;
      c.Reset();
      EXPECT_EQ(from_unicode(c, wide, piece, room), bytes) << piece << " " << room;
    }
  }
}

TEST_F(UConv, FromUnicodeEscapesAndSubstitution) {
  btkUConverter esc(kLatin1, -1);
  EXPECT_EQ(from_unicode(esc, u"a\x01" u"b\x85\x02\u4E00\u20AC", 2, 3),
            "a\x01" "b\x85\x02=%%%IF-%=\x80");
  btkUConverter marks(kLatin1, -2);
  EXPECT_EQ(from_unicode(marks, u"\u4E00", 1, 64), std::string("\x01\x6F\x02", 3));
  btkUConverter q(kLatin1, '?');
  // Substitute-all: an unpaired surrogate is replaced too.
  EXPECT_EQ(from_unicode(q, u"a\xD800" u"b\u4E00", 64, 64), "a?b?");
  btkUConverter stop(kLatin1, 0);
  const WCHAR* s = u"a\u4E00";
  char buf[8];
  char* t = buf;
  EXPECT_EQ(stop.FromUnicode(&t, buf + 8, &s, s + 2, 1), 368);
  // UTF-16: U+FFFD for what cannot be written, in the row's byte order.
  btkUConverter u16(kUtf16le, 0);
  EXPECT_EQ(from_unicode(u16, u"A\xDC00", 64, 64), std::string("A\0\xFD\xFF", 4));
}

TEST_F(UConv, UndecodableBytesBecomeUnits) {
  btkUConverter c(kSjis, 0);
  EXPECT_EQ(to_unicode(c, "a\xA0" "b", 64, 64), u"a\xA0" u"b");
}

TEST_F(UConv, ChineseAndJapaneseCorrections) {
  // GB2312: what ICU decodes to U+2015 comes out as U+2014.
  btkUConverter gb(kGb2312, 0);
  EXPECT_EQ(to_unicode(gb, "\xA1\xAA", 64, 64), u"\u2014");
  // EUC-JP: the JIS forms become the Windows ones.
  btkUConverter ibm(kIbm954, 0);
  EXPECT_EQ(to_unicode(ibm, "\xA1\xBD\xA1\xC1\xA1\xC2\xA1\xDD", 64, 64),
            u"\u2015\uFF5E\u2225\uFF0D");
  // And the vendor rows through windows-932.
  btkUConverter euc(kEucJp, 0);
  EXPECT_EQ(to_unicode(euc, "\xAD\xA1", 64, 64), u"\u2460");
}

TEST_F(UConv, TheCacheHandsOneConverterToOneUser) {
  intl::EncodingRecord& rec = intl::g_encodings[kCp1252];
  {
    btkUConverter a(kCp1252, 0);
    ASSERT_TRUE(a.Ok());
  }
  UConverter* kept = rec.cached;
  ASSERT_NE(kept, nullptr);
  {
    // One after the other: the same ICU converter.
    btkUConverter b(kCp1252, 0);
    EXPECT_EQ(rec.cached, nullptr);
  }
  EXPECT_EQ(rec.cached, kept);
  {
    // Together: the second gets a new one; one goes back, one is closed.
    btkUConverter b(kCp1252, 0), c(kCp1252, 0);
    ASSERT_TRUE(b.Ok() && c.Ok());
  }
  EXPECT_NE(rec.cached, nullptr);
}

TEST_F(UConv, CloneAndMissingRows) {
  btkUConverter none(6, 0);
  EXPECT_FALSE(none.Ok());
  EXPECT_EQ(none.Clone(), nullptr);
  WCHAR buf[4];
  WCHAR* t = buf;
  const char* s = "a";
  EXPECT_EQ(none.ToUnicode(&t, buf + 4, &s, s + 1, 1), 33);
  btkUConverter c(kLatin1, '?');
  btkUConverter* d = c.Clone();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(from_unicode(*d, u"\u4E00", 64, 64), "?");
  btk_uconverter_free(&d);
  EXPECT_EQ(d, nullptr);
  btk_uconverter_free(&d);
}

TEST_F(UConv, CFunctions) {
  btkUConverter* c = nullptr;
  ASSERT_EQ(btk_uconverter_open(&c, kLatin1, 0), 0);
  const char* src = "\x01" "ab";
  WCHAR buf[8];
  WCHAR* t = buf;
  ASSERT_EQ(btk_uconverter_to_unicode_offsets(c, &t, buf + 8, &src, src + 3, nullptr, 0), 0);
  EXPECT_EQ(t, buf);  // the escape waits for its end
  EXPECT_EQ(btk_uconverter_pending_to(c), 3);
  btk_uconverter_reset(c);
  EXPECT_EQ(btk_uconverter_pending_to(c), 0);
  const WCHAR* w = u"\xD83D";
  char out[8];
  char* o = out;
  ASSERT_EQ(btk_uconverter_from_unicode(c, &o, out + 8, &w, w + 1, 0), 0);
  EXPECT_EQ(btk_uconverter_pending_from(c), 1);  // ICU holds the high surrogate
  EXPECT_EQ(btk_uconverter_pending_from(nullptr), 0);
  EXPECT_EQ(btk_uconverter_from_unicode(nullptr, &o, out + 8, &w, w, 1), 35);
  btk_uconverter_free(&c);
}

TEST_F(UConv, PivotConversionAgreesWithPython) {
  btkUConverter* from = nullptr;
  btkUConverter* to = nullptr;
  ASSERT_EQ(btk_uconverter_open(&from, kEucJp, 0), 0);
  ASSERT_EQ(btk_uconverter_open(&to, kSjis, 0), 0);
  std::string text;
  for (int i = 0; i < 200; ++i) text += "\xA4\xA4\xA4\xED\xA4\xCF abc \xB4\xC1\xBB\xFA ";
  char out[4096];
  char* t = out;
  const char* s = text.c_str();
  ASSERT_EQ(btk_uconverter_convert(to, &t, out + sizeof out, from, &s, nullptr, 1, 1, 1), 0);
  EXPECT_EQ(*t, 0);
  const auto lines = intl_test::run_python(
      "import sys\nfor l in sys.stdin: print(bytes.fromhex(l.strip()).decode('euc_jp')"
      ".encode('shift_jis').hex())\n",
      {intl_test::hex(text.data(), text.size())});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(std::string(out, static_cast<size_t>(t - out)), intl_test::unhex(lines[0]));
  // A target too small: 68.
  t = out;
  s = text.c_str();
  EXPECT_EQ(btk_uconverter_convert(to, &t, out + 10, from, &s, nullptr, 1, 1, 1), 68);
  // A caller's pivot keeps its content across calls.
  WCHAR pivot[4];
  WCHAR* ps = pivot;
  WCHAR* pt = pivot;
  std::string all;
  s = text.c_str();
  const char* const end = s + text.size();
  int st;
  bool first = true;
  do {
    char small[7];
    t = small;
    st = btk_uconverter_convert_ex(to, &t, small + 7, from, &s, end, pivot, &ps, &pt, pivot + 4,
                                   first ? 1 : 0, 1, 0);
    first = false;
    all.append(small, static_cast<size_t>(t - small));
  } while (st == 68);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(all, intl_test::unhex(lines[0]));
  btk_uconverter_free(&from);
  btk_uconverter_free(&to);
}

}  // namespace
