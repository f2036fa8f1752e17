// Converters between UTF-8 native text and wide text: the cases that define
// them, escapes, buffer edges, and python3's strict codecs as the judge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "intl/utf8.h"
#include "intl_rt.h"
#include "oracle.h"
#include "utf8_core.h"

namespace {

using std::string;
using std::u16string;

// What one conversion to wide text gave. The used value is kept apart from the text because with
// BTK_CONV_FULL_LENGTH it can exceed what was stored.
struct N2W {
  int status;
  int used;
  u16string text;  // up to the terminator
};

// Converts into a buffer filled with 0x7777, so that a zero found in it was written by the
// converter. An empty text in the result thus also proves the terminator, given a capacity above
// zero. The -99 in used would show if the converter left it unset.
N2W n2w(const string& src, int cap, int flags = 0, int src_len = -1) {
  std::vector<WCHAR> buf(static_cast<size_t>(cap) + 4, 0x7777);
  N2W r{};
  r.used = -99;
  r.status = btk_native_to_wide_flags(buf.data(), cap, &r.used, src.c_str(), src_len, flags);
  size_t n = 0;
  // Without a terminator only the used count says where the text ends; otherwise the first zero
  // does. The scan stays below cap in both cases, so filler behind the target is never taken for
  // text.
  const size_t lim = (flags & BTK_CONV_NO_TERMINATOR) ? static_cast<size_t>(r.used) : buf.size();
  while (n < lim && n < static_cast<size_t>(cap) && buf[n] != 0) ++n;
  r.text.assign(buf.data(), n);
  return r;
}

struct W2N {
  int status;
  int used;
  string text;
};

// The same for the way back, with byte filler; capacity and used count bytes here, while src_len
// counts wide units.
W2N w2n(const u16string& src, int cap, int flags = 0, int src_len = -1) {
  std::vector<char> buf(static_cast<size_t>(cap) + 4, 0x77);
  W2N r{};
  r.used = -99;
  r.status = btk_wide_to_native_flags(buf.data(), cap, &r.used, src.c_str(), src_len, flags);
  size_t n = 0;
  const size_t lim = (flags & BTK_CONV_NO_TERMINATOR) ? static_cast<size_t>(r.used) : buf.size();
  while (n < lim && n < static_cast<size_t>(cap) && buf[n] != 0) ++n;
  r.text.assign(buf.data(), n);
  return r;
}

TEST(Utf8Convert, DefiningCases) {
  EXPECT_EQ(n2w("\xE2\x82\xAC", 8).text, u"\u20AC");
  N2W sur = n2w("\xED\xA0\x80", 8);
  // The text is expected empty and terminated even though the conversion failed on its first
  // character.
  EXPECT_EQ(sur.status, BTK_E_INVALID_CHAR_SEQUENCE);
  EXPECT_EQ(sur.text, u"");

  N2W pair = n2w("\xF0\x9F\x98\x80", 8);
  EXPECT_EQ(pair.status, 0);
  EXPECT_EQ(pair.text, u"\xD83D\xDE00");
  // Two units with the terminator kept: the pair does not fit at all.
  N2W tight = n2w("\xF0\x9F\x98\x80", 2);
  // One of the two units is reserved for the terminator, which leaves one for a pair that needs
  // two. Half a pair is never stored.
  EXPECT_EQ(tight.status, BTK_E_BUFFER_OVERFLOW);
  EXPECT_EQ(tight.text, u"");
  EXPECT_EQ(tight.used, 0);

  // Three ways to treat a target of two: by default a and the terminator with used 1; without a
  // terminator both letters fit; with the full length the text is cut just the same, but used
  // gives the 2 units the whole would need.
  N2W ab = n2w("ab", 2);
  EXPECT_EQ(ab.status, BTK_E_BUFFER_OVERFLOW);
  EXPECT_EQ(ab.text, u"a");
  EXPECT_EQ(ab.used, 1);
  N2W ab2 = n2w("ab", 2, BTK_CONV_NO_TERMINATOR);
  EXPECT_EQ(ab2.status, 0);
  EXPECT_EQ(ab2.text, u"ab");
  EXPECT_EQ(ab2.used, 2);
  N2W ab1 = n2w("ab", 2, BTK_CONV_FULL_LENGTH);
  EXPECT_EQ(ab1.status, BTK_E_BUFFER_OVERFLOW);
  EXPECT_EQ(ab1.used, 2);
  EXPECT_EQ(ab1.text, u"a");

  W2N lone = w2n(u"\xD83D", 8);
  EXPECT_EQ(lone.status, BTK_E_INVALID_CHAR_SEQUENCE);
  W2N lone_low = w2n(u"a\xDE00z", 8);
  EXPECT_EQ(lone_low.status, BTK_E_INVALID_CHAR_SEQUENCE);
  // What precedes the bad unit is kept and terminated, and used counts it, so a caller can tell
  // where the error lies.
  EXPECT_EQ(lone_low.text, "a");
  EXPECT_EQ(lone_low.used, 1);
}

TEST(Utf8Convert, EmptyNullAndZeroCapacity) {
  WCHAR w[4] = {0x7777, 0x7777};
  int used = -1;
  EXPECT_EQ(btk_native_to_wide(w, 4, &used, "", -1), 0);
  EXPECT_EQ(w[0], 0);
  EXPECT_EQ(used, 0);
  w[0] = 0x7777;
  // A null source counts as empty even when a length is given with it, and the target is still
  // terminated.
  EXPECT_EQ(btk_native_to_wide(w, 4, &used, nullptr, 5), 0);
  EXPECT_EQ(w[0], 0);
  w[0] = 0x7777;
  EXPECT_EQ(btk_native_to_wide_flags(w, 4, &used, "abc", 0, BTK_CONV_NO_TERMINATOR), 0);
  EXPECT_EQ(w[0], 0x7777);  // empty by length, and no terminator asked for
  // No capacity is an invalid argument when there is text to store, but an empty source succeeds,
  // as the last of these native calls shows. In both cases used is 0.
  EXPECT_EQ(btk_native_to_wide(w, 0, &used, "abc", -1), BTK_E_INVALID_ARG);
  EXPECT_EQ(used, 0);
  EXPECT_EQ(btk_native_to_wide(w, 0, &used, "", -1), 0);
  char n[4];
  EXPECT_EQ(btk_wide_to_native(n, 0, &used, u"abc", -1), BTK_E_INVALID_ARG);
  EXPECT_EQ(btk_wide_to_native(n, 4, nullptr, u"", -1), 0);
  EXPECT_EQ(n[0], 0);
}

TEST(Utf8Convert, SourceLengthStopsAtTerminatorOrCount) {
  const char text[] = "abc\0def";
  // The seven bytes are copied with their inner zero, so the source really goes on after it and
  // the conversion has to stop by itself.
  EXPECT_EQ(n2w(string(text, 7), 16, 0, 7).text, u"abc");
  EXPECT_EQ(n2w("abcdef", 16, 0, 2).text, u"ab");
  // The bound is far larger than the text, so the converter must find the terminator and not read
  // up to the bound.
  EXPECT_EQ(n2w("abcdef", 16, 0, 0x7fffffff).text, u"abcdef");
  // A length that cuts a character leaves it incomplete.
  EXPECT_EQ(n2w("a\xE2\x82\xAC", 16, 0, 3).status, BTK_E_INVALID_CHAR_SEQUENCE);
  // Three units end between the halves of the pair, which leaves a lone high surrogate; four units
  // take it whole.
  EXPECT_EQ(w2n(u"ab\xD83D\xDE00", 16, 0, 3).status, BTK_E_INVALID_CHAR_SEQUENCE);
  EXPECT_EQ(w2n(u"ab\xD83D\xDE00", 16, 0, 4).text, "ab\xF0\x9F\x98\x80");
}

// A terminator within a bounded length ends wide text where it stands, as
// a length cut there would and as an unbounded one does, on every block
// road, after whatever came before it and however full the target.
TEST(Utf8Convert, TerminatorWithinTheBoundEndsWideText) {
  // The block width is a setting that outlives the test, so the destructor puts it back on every
  // way out, a failed assertion included.
  struct Restore {
    int width = intl::utf8_block_width();
    ~Restore() { intl::utf8_set_block_width(width); }
  } restore;
  // Pieces of one, two, three and four bytes per character and an escape, mixed so that plain runs
  // and other characters meet at varying offsets.
  const u16string pieces[] = {u"plain ascii text ", u"caf\u00E9 ", u"\u4E2D\u6587", u"\xD83D\xDE00",
                              u"\x0001\u00E9x\x0002", u"a"};
  std::mt19937 rng(99);
  std::vector<u16string> texts;
  for (int t = 0; t < 12; ++t) {
    u16string text;
    while (text.size() < 40 + 6u * static_cast<size_t>(t)) text += pieces[rng() % 6];
    texts.push_back(text);
  }
  // Compares all three results, as a wrong count could hide behind equal text, or the other way
  // round.
  const auto same = [](const W2N& a, const W2N& b) {
    return a.status == b.status && a.used == b.used && a.text == b.text;
  };
  for (int width : {512, 256, 0}) {
    // A width the setter refuses is skipped, so the test covers what the machine offers. 0 is
    // tried last.
    if (!intl::utf8_set_block_width(width)) continue;
    SCOPED_TRACE("blocks " + std::to_string(width));
    for (const u16string& text : texts) {
      const int bound = static_cast<int>(text.size());
      // The zero goes to every position in turn, also into the middle of a pair or an escape. Such
      // a cut may be invalid text; that is fine, because the expected result comes from converting
      // the same cut by its length.
      for (int at = 0; at < bound; ++at) {
        u16string ended = text;
        ended[static_cast<size_t>(at)] = 0;
        const u16string cut = text.substr(0, static_cast<size_t>(at));
        for (int flags : {0, BTK_CONV_FULL_LENGTH}) {
          // The first capacity holds everything, at three bytes for each unit and a terminator.
          // The others run short: with the zero at 20 they are 11, about half, and 21, enough only
          // if every unit before it is ASCII.
          for (int cap : {bound * 3 + 1, 1 + at / 2, 1 + at}) {
            const W2N want = w2n(cut, cap, flags, at);
            EXPECT_TRUE(same(w2n(ended, cap, flags, bound), want)) << at << " " << cap << " " << flags;
            // With -1 the same zero has to end the text without the help of a bound.
            EXPECT_TRUE(same(w2n(ended, cap, flags, -1), want)) << at << " " << cap << " " << flags;
          }
        }
      }
    }
  }
}

TEST(Utf8Convert, CountingWithNullDestination) {
  int used = -1;
  // With a null target the capacity plays no part, be it 0 here or 1 below. The units are 1 + 1 +
  // 1 + 2 = 5, and the bytes on the way back 1 + 2 + 3 + 4 = 10.
  EXPECT_EQ(btk_native_to_wide(nullptr, 0, &used, "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", -1), 0);
  EXPECT_EQ(used, 5);
  EXPECT_EQ(btk_wide_to_native(nullptr, 1, &used, u"a\u00E9\u4E2D\xD83D\xDE00", -1), 0);
  EXPECT_EQ(used, 10);
  EXPECT_EQ(btk_native_to_wide(nullptr, 0, &used, "ab\xC3", -1), BTK_E_INVALID_CHAR_SEQUENCE);
  // Counting stops at the incomplete character and reports the two good units before it.
  EXPECT_EQ(used, 2);
}

TEST(Utf8Convert, EscapesRoundTripUnitForUnit) {
  // An escape is 0x01, some text and 0x02. Its marks are carried over as units of their own, so
  // that the way back can restore the same bytes.
  const string esc =
      "x\x01"
      "AB\x02y";
  N2W w = n2w(esc, 16);
  EXPECT_EQ(w.text,
            u"x\x0001"
            "AB\x0002y");
  W2N back = w2n(w.text, 16);
  EXPECT_EQ(back.text, esc);

  // C1 controls inside an escape: two-byte UTF-8 by default, single bytes
  // with the flag.
  const string c1_utf8 = "\x01\xC2\x85Z\x02";
  EXPECT_EQ(n2w(c1_utf8, 16).text, u"\x0001\x0085Z\x0002");
  // The wide text looks the same whichever form it came from, so the caller must pass the same
  // flag both ways to get the original bytes again.
  EXPECT_EQ(w2n(u"\x0001\x0085Z\x0002", 16).text, c1_utf8);
  const string c1_byte = "\x01\x85Z\x02";
  EXPECT_EQ(n2w(c1_byte, 16, BTK_CONV_C1_SINGLE_BYTE).text, u"\x0001\x0085Z\x0002");
  EXPECT_EQ(w2n(u"\x0001\x0085Z\x0002", 16, BTK_CONV_C1_SINGLE_BYTE).text, c1_byte);
  // Without the flag a lone 0x85 is no escape and invalid UTF-8.
  EXPECT_EQ(n2w(c1_byte, 16).status, BTK_E_INVALID_CHAR_SEQUENCE);
}

TEST(Utf8Convert, OnlyWellFormedEscapesAreEscapes) {
  // Seventeen characters make an escape, eighteen plain text; both convert
  // to the same units, but only the escape is kept whole when space runs out.
  const string e17 = "\x01" + string(17, 'q') + "\x02";
  const string e18 = "\x01" + string(18, 'q') + "\x02";
  EXPECT_EQ(n2w(e17, 64).text.size(), 19u);
  EXPECT_EQ(n2w(e18, 64).text.size(), 20u);
  // Asked for the full length, the converter does not shorten the escape as it would by default:
  // nothing is stored, and used reports the 19 units needed.
  N2W cut17 = n2w(e17, 10, BTK_CONV_FULL_LENGTH);
  EXPECT_EQ(cut17.text, u"");  // rolled back whole
  EXPECT_EQ(cut17.used, 19);
  N2W cut18 = n2w(e18, 10, BTK_CONV_FULL_LENGTH);
  // Ten units less the terminator leave nine, which plain text fills without regard to its 0x01.
  EXPECT_EQ(cut18.text.size(), 9u);  // plain text fills what it can
  EXPECT_EQ(cut18.used, 20);
  // A control character or an unclosed 0x01 is plain text as well.
  EXPECT_EQ(n2w("\x01"
                "a\x03"
                "b\x02",
                16)
                .text,
            u"\x0001"
            "a\x0003"
            "b\x0002");
  EXPECT_EQ(n2w("\x01"
                "abc",
                16)
                .text,
            u"\x0001"
            "abc");
}

TEST(Utf8Convert, EscapeThatDoesNotFitIsCut) {
  // Eight units of escape into eight units with the terminator kept: its
  // first six units, then 0x0002 and the terminator.
  const string esc =
      "\x01"
      "ABCDEF\x02";
  N2W cut = n2w(esc, 8);
  EXPECT_EQ(cut.status, BTK_E_BUFFER_OVERFLOW);
  EXPECT_EQ(cut.text,
            u"\x0001"
            "ABCDE\x0002");
  // Counts 0x01, five letters and the closing 0x02; the terminator takes the eighth unit. A cut
  // escape thus stays a well-formed escape.
  EXPECT_EQ(cut.used, 7);
  W2N cutn =
      w2n(u"\x0001"
          "ABCDEF\x0002",
          8);
  EXPECT_EQ(cutn.text,
            "\x01"
            "ABCDE\x02");
  // Three units left are too few for a cut escape: it is dropped.
  N2W drop = n2w("ab" + esc, 5);
  EXPECT_EQ(drop.text, u"ab");
  EXPECT_EQ(drop.status, BTK_E_BUFFER_OVERFLOW);
  // A two-byte C1 character is never split by a cut.
  W2N c1 = w2n(u"\x0001\x0085\x0085\x0085\x0002", 6);
  EXPECT_EQ(c1.text, "\x01\xC2\x85\x02");
}

TEST(Utf8Convert, WholeCharactersOnly) {
  // A pair needs two units; a three-byte character three bytes.
  EXPECT_EQ(n2w("a\xF0\x9F\x98\x80", 3).text, u"a");
  // The text is exactly five bytes. With the terminator only two remain after ab, too few for the
  // third character; without it the same capacity holds everything.
  W2N three = w2n(u"ab\u4E2D", 5);
  EXPECT_EQ(three.text, "ab");
  EXPECT_EQ(three.status, BTK_E_BUFFER_OVERFLOW);
  W2N full = w2n(u"ab\u4E2D", 5, BTK_CONV_FULL_LENGTH);
  // The full length leaves out the terminator, so a caller has to add one byte when sizing a
  // buffer from it.
  EXPECT_EQ(full.used, 5);
  W2N noterm = w2n(u"ab\u4E2D", 5, BTK_CONV_NO_TERMINATOR);
  EXPECT_EQ(noterm.status, 0);
  EXPECT_EQ(noterm.used, 5);
  EXPECT_EQ(noterm.text, "ab\xE4\xB8\xAD");
}

TEST(Utf8Convert, AllocatedAndDuplicatingForms) {
  WCHAR* w = nullptr;
  int len = -1;
  EXPECT_EQ(btk_utf8_to_wide_alloc(&w, &len, "", -1), 0);
  // An empty source still yields a buffer, holding just the terminator, which the caller frees. A
  // null source yields a null pointer instead.
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w[0], 0);
  EXPECT_EQ(len, 0);
  freemem(w);
  // A value that is neither null nor a real buffer, to show that the call overwrites the pointer.
  // It is never dereferenced or freed.
  w = reinterpret_cast<WCHAR*>(1);
  EXPECT_EQ(btk_utf8_to_wide_alloc(&w, &len, nullptr, -1), 0);
  EXPECT_EQ(w, nullptr);
  // Without a place for the pointer only the length is reported, so there is nothing to free.
  EXPECT_EQ(btk_utf8_to_wide_alloc(nullptr, &len, "\xE4\xB8\xAD\xE6\x96\x87", -1), 0);
  EXPECT_EQ(len, 2);

  // Long enough to leave the stack buffer.
  string big;
  u16string big_w;
  // Each round adds 10 bytes or 5 units, which makes 4000 bytes and 2000 units.
  for (int i = 0; i < 400; ++i) {
    big += "x\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";
    big_w += u"x\u00E9\u4E2D\xD83D\xDE00";
  }
  EXPECT_EQ(btk_utf8_to_wide_alloc(&w, &len, big.c_str(), -1), 0);
  EXPECT_EQ(u16string(w, static_cast<size_t>(len)), big_w);
  EXPECT_EQ(w[len], 0);
  char* n = nullptr;
  // len is both input and output: its value is passed as the source length before the call stores
  // the byte count in it. w must stay allocated until this call is done.
  EXPECT_EQ(btk_wide_to_utf8_alloc(&n, &len, w, len), 0);
  EXPECT_EQ(string(n, static_cast<size_t>(len)), big);
  freemem(w);
  freemem(n);

  WCHAR* d = btk_native_to_wide_dup("caf\xC3\xA9");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(u16string(d), u"caf\u00E9");
  char* nd = btk_wide_to_native_dup(d);
  EXPECT_STREQ(nd, "caf\xC3\xA9");
  freemem(d);
  freemem(nd);
  EXPECT_EQ(btk_native_to_wide_dup(nullptr), nullptr);
  errno = 0;
  // The valid start is not returned as a partial copy. These forms have no status, so a null
  // result with EILSEQ in errno is how bad text shows.
  EXPECT_EQ(btk_native_to_wide_dup("ab\xC0\x80"), nullptr);
  EXPECT_EQ(errno, EILSEQ);
  errno = 0;
  EXPECT_EQ(btk_wide_to_native_dup(u"\xDC00"), nullptr);
  EXPECT_EQ(errno, EILSEQ);
  WCHAR* e = btk_native_to_wide_dup("");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e[0], 0);
  freemem(e);
}

// ---- python3's strict codecs as the judge -----------------------------------

// Random native text from every width of UTF-8, escapes and, in part of the
// cases, damage that makes it invalid.
string random_native(std::mt19937& rng, bool damage) {
  // Ten kinds: three of ten give ASCII, one each the longer widths and the two escape forms, and
  // the last a bare 0x01. A length of 0 is possible, so empty texts occur.
  std::uniform_int_distribution<int> kind(0, 9), len(0, 40);
  auto pick = [&](uint32_t lo, uint32_t hi) {
    return std::uniform_int_distribution<uint32_t>(lo, hi)(rng);
  };
  string s;
  const int n = len(rng);
  for (int i = 0; i < n; ++i) {
    uint32_t cp;
    switch (kind(rng)) {
      case 0:
      case 1:
      case 2:
        // Zero is left out because it would end the text, and 0x01 because it may open an escape
        // and has a case of its own.
        cp = pick(0x02, 0x7F);
        break;
      case 3:
        cp = pick(0x80, 0x7FF);
        break;
      case 4:
        // This range and the next one leave a gap for the surrogates, which have no valid UTF-8
        // form.
        cp = pick(0x800, 0xD7FF);
        break;
      case 5:
        cp = pick(0xE000, 0xFFFF);
        break;
      case 6:
        cp = pick(0x10000, 0x10FFFF);
        break;
      case 7:
        // 0 to 19 letters lie on both sides of the limit of 17, so some of these are escapes and
        // some plain text.
        s += "\x01" + string(static_cast<size_t>(pick(0, 19)), 'e') + "\x02";
        continue;
      case 8:
        s += "\x01\xC2\x90\x02";
        continue;
      default:
        cp = 0x01;
        break;
    }
    char buf[4];
    // Encodes by hand, so the input does not depend on the converter under test. For 0x4E2D k is
    // 3: the lead is 0xE0 | 4 = 0xE4, then 0x80 | 0x38 = 0xB8 and 0x80 | 0x2D = 0xAD.
    const int k = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    if (k == 1) buf[0] = static_cast<char>(cp);
    if (k == 2) buf[0] = static_cast<char>(0xC0 | (cp >> 6));
    if (k == 3) buf[0] = static_cast<char>(0xE0 | (cp >> 12));
    if (k == 4) buf[0] = static_cast<char>(0xF0 | (cp >> 18));
    for (int j = 1; j < k; ++j)
      buf[j] = static_cast<char>(0x80 | ((cp >> (6 * (k - 1 - j))) & 0x3F));
    s.append(buf, static_cast<size_t>(k));
  }
  if (damage && !s.empty()) {
    static const char* bad[] = {
        "\x80",         "\xC0\xAF",         "\xC1\xBF",         "\xE0\x80\xAF",     "\xED\xA0\x80",
        "\xED\xBF\xBF", "\xF0\x80\x80\x80", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFE",
        "\xFF",         "\xE2\x82",         "\xF0\x9F\x98"};
    // The position may be the very end or inside a character, so the bytes around the damage can
    // be broken as well. An empty text is left undamaged.
    const size_t at = std::uniform_int_distribution<size_t>(0, s.size())(rng);
    s.insert(at, bad[std::uniform_int_distribution<size_t>(0, std::size(bad) - 1)(rng)]);
  }
  return s;
}

u16string random_wide(std::mt19937& rng, bool damage) {
  std::uniform_int_distribution<int> kind(0, 7), len(0, 40);
  auto pick = [&](uint32_t lo, uint32_t hi) {
    return static_cast<char16_t>(std::uniform_int_distribution<uint32_t>(lo, hi)(rng));
  };
  u16string s;
  const int n = len(rng);
  for (int i = 0; i < n; ++i) {
    switch (kind(rng)) {
      case 0:
      case 1:
        s += pick(0x02, 0x7F);
        break;
      case 2:
        s += pick(0x80, 0x7FF);
        break;
      case 3:
        s += pick(0x800, 0xD7FF);
        break;
      case 4:
        s += pick(0xE000, 0xFFFF);
        break;
      case 5:
        // Two separate statements fix the order, high half first; the other order would be two
        // lone surrogates.
        s += pick(0xD800, 0xDBFF);
        s += pick(0xDC00, 0xDFFF);
        break;
      case 6:
        s += u'\x0001';
        s += u16string(pick(0, 19), u'k');
        s += u'\x0002';
        break;
      default:
        s += u'\x0001';
        break;
    }
  }
  if (damage) {
    const size_t at = std::uniform_int_distribution<size_t>(0, s.size())(rng);
    // One more surrogate always makes the text invalid: without it they come in pairs, and an odd
    // number cannot be paired up. This holds for an empty text too.
    s.insert(at, 1, pick(0xD800, 0xDFFF));
  }
  return s;
}

// Takes one hex line for each case and prints one line back: OK and the UTF-16 as hex, or ERR and
// the number of units before the first bad byte. That number is what the converter must report as
// used; the division by 2 turns bytes into units.
const char* kDecodeScript = R"(
import sys
for line in sys.stdin:
    b = bytes.fromhex(line.strip())
    try:
        print('OK', b.decode('utf-8').encode('utf-16-le').hex())
    except UnicodeDecodeError as e:
        print('ERR', len(b[:e.start].decode('utf-8').encode('utf-16-le')) // 2)
)";

// The way back: ERR here carries the number of UTF-8 bytes that the valid start would take.
const char* kEncodeScript = R"(
import sys
for line in sys.stdin:
    b = bytes.fromhex(line.strip())
    try:
        print('OK', b.decode('utf-16-le').encode('utf-8').hex())
    except UnicodeDecodeError as e:
        print('ERR', len(b[:e.start].decode('utf-16-le').encode('utf-8')))
)";

// Joins each pair of bytes with the low one first: 0x2D, 0x4E become 0x4E2D. The casts through
// unsigned char keep a byte such as 0xE9 from being sign-extended over the upper half.
u16string from_le(const string& bytes) {
  u16string s;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    s.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  return s;
}

string to_le(const u16string& s) {
  string b;
  for (char16_t u : s) {
    b.push_back(static_cast<char>(u & 0xFF));
    b.push_back(static_cast<char>(u >> 8));
  }
  return b;
}

TEST(Utf8Convert, NativeToWideAgreesWithPython) {
  // A fixed seed gives the same cases in every run, so a failure can be repeated.
  std::mt19937 rng(20240611);
  std::vector<string> cases, lines;
  for (int i = 0; i < 3000; ++i) cases.push_back(random_native(rng, i % 3 == 0));
  // Hex keeps each case on one line even if it contains line breaks or invalid bytes.
  for (const auto& c : cases) lines.push_back(intl_test::hex(c.data(), c.size()));
  const auto verdicts = intl_test::run_python(kDecodeScript, lines);
  // The loop below pairs verdicts with cases by index, so a missing or short answer has to end the
  // test here.
  ASSERT_EQ(verdicts.size(), cases.size()) << "python3 did not answer";
  int invalid = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const string& c = cases[i];
    // No byte yields more than one unit, so the size in bytes plus a terminator is always enough.
    const N2W got = n2w(c, static_cast<int>(c.size()) + 1);
    if (verdicts[i].rfind("OK", 0) == 0) {
      // Skips "OK " with its space. For an empty case nothing follows, so the answer has to keep
      // that space or substr would throw.
      const u16string want = from_le(intl_test::unhex(verdicts[i].substr(3)));
      ASSERT_EQ(got.status, 0) << intl_test::hex(c.data(), c.size());
      ASSERT_EQ(got.text, want) << intl_test::hex(c.data(), c.size());
      int counted = -1;
      ASSERT_EQ(btk_native_to_wide(nullptr, 0, &counted, c.c_str(), -1), 0);
      ASSERT_EQ(counted, static_cast<int>(want.size()));
      // Every smaller capacity: the longest prefix of whole characters.
      for (int cap = 1; cap <= static_cast<int>(want.size()); ++cap) {
        const N2W part = n2w(c, cap);
        // One unit goes to the terminator. If the last unit kept is a high surrogate its partner
        // would be cut off, so the pair goes as a whole: for a pair alone and cap 2, keep falls
        // from 1 to 0.
        size_t keep = static_cast<size_t>(cap - 1);
        if (keep > 0 && keep < want.size() && want[keep - 1] >= 0xD800 && want[keep - 1] <= 0xDBFF)
          --keep;
        if (c.find('\x01') == string::npos) {
          ASSERT_EQ(part.text, want.substr(0, keep))
              << cap << " " << intl_test::hex(c.data(), c.size());
        } else {
          ASSERT_LE(part.text.size(), keep);  // escapes may be cut or dropped
        }
        // Even a capacity equal to the length fails, as the terminator has no room.
        ASSERT_EQ(part.status, BTK_E_BUFFER_OVERFLOW);
        ASSERT_EQ(part.used, static_cast<int>(part.text.size()));
      }
    } else {
      ++invalid;
      const int good = std::stoi(verdicts[i].substr(4));
      ASSERT_EQ(got.status, BTK_E_INVALID_CHAR_SEQUENCE) << intl_test::hex(c.data(), c.size());
      ASSERT_EQ(got.used, good) << intl_test::hex(c.data(), c.size());
    }
  }
  // A third of the cases, 1000, are picked for damage. The floor makes sure that the error branch
  // was really exercised.
  EXPECT_GT(invalid, 500);
}

TEST(Utf8Convert, WideToNativeAgreesWithPython) {
  std::mt19937 rng(77);
  std::vector<u16string> cases;
  std::vector<string> lines;
  for (int i = 0; i < 3000; ++i) cases.push_back(random_wide(rng, i % 3 == 0));
  for (const auto& c : cases) {
    const string le = to_le(c);
    lines.push_back(intl_test::hex(le.data(), le.size()));
  }
  const auto verdicts = intl_test::run_python(kEncodeScript, lines);
  ASSERT_EQ(verdicts.size(), cases.size()) << "python3 did not answer";
  int invalid = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const u16string& c = cases[i];
    // A unit takes at most three bytes, and a pair takes four for its two units.
    const W2N got = w2n(c, static_cast<int>(c.size()) * 3 + 1);
    if (verdicts[i].rfind("OK", 0) == 0) {
      const string want = intl_test::unhex(verdicts[i].substr(3));
      ASSERT_EQ(got.status, 0);
      ASSERT_EQ(got.text, want);
      // Back again, unit for unit.
      ASSERT_EQ(n2w(want, static_cast<int>(want.size()) + 1).text, c);
      for (int cap = 1; cap <= static_cast<int>(want.size()); ++cap) {
        const W2N part = w2n(c, cap);
        size_t keep = static_cast<size_t>(cap - 1);
        // want[keep] is the first byte left out. While it is a trail byte, the cut lies inside a
        // character. For a and U+4E2D with cap 3, keep goes from 2 to 1, which leaves just the a.
        while (keep > 0 && keep < want.size() &&
               (static_cast<unsigned char>(want[keep]) & 0xC0) == 0x80)
          --keep;
        if (c.find(u'\x0001') == u16string::npos) {
          ASSERT_EQ(part.text, want.substr(0, keep)) << cap;
        }
        ASSERT_EQ(part.status, BTK_E_BUFFER_OVERFLOW);
        ASSERT_EQ(part.used, static_cast<int>(part.text.size()));
      }
    } else {
      ++invalid;
      ASSERT_EQ(got.status, BTK_E_INVALID_CHAR_SEQUENCE);
      ASSERT_EQ(got.used, std::stoi(verdicts[i].substr(4)));
    }
  }
  EXPECT_GT(invalid, 500);
}

// Long texts: runs of one width at a time, as real text comes, so that
// whole blocks of each kind and their edges are met; escapes, a plain
// U+0001 and damage fall anywhere, block edges included.
string long_native(std::mt19937& rng, bool damage) {
  // Both bounds are included, and every choice draws from the one generator passed in.
  auto pick = [&](uint32_t lo, uint32_t hi) { return std::uniform_int_distribution<uint32_t>(lo, hi)(rng); };
  static const uint32_t ranges[][2] = {{0x02, 0x7F}, {0x80, 0x7FF}, {0x800, 0xD7FF}, {0xE000, 0xFFFF},
                                       {0x10000, 0x10FFFF}};
  string s;
  const size_t target = pick(66, 400);
  // The size is checked between runs, so the text can grow past the target by the length of the
  // last run.
  while (s.size() < target) {
    const uint32_t kind = pick(0, 12);
    if (kind == 11) {
      s += "\x01" + string(pick(0, 19), 'q') + "\x02";
      continue;
    }
    if (kind == 12) {
      s += '\x01';
      continue;
    }
    // Maps kinds 0 to 10 to a row of ranges: four to ASCII, two to two bytes, three to the parts
    // below and above the surrogates, two to four bytes. Kinds 11 and 12 must have left the loop
    // body before this, or the index would run past the table.
    static const int width[] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 4, 4};
    const uint32_t* r = ranges[width[kind]];
    for (uint32_t run = pick(1, 70); run > 0; --run) {
      const uint32_t cp = pick(r[0], r[1]);
      const int k = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
      static const uint8_t lead[] = {0, 0, 0xC0, 0xE0, 0xF0};
      // Shifting by six bits for each trail byte leaves the bits of the lead: for 0x10FFFF that is
      // 4, giving 0xF4.
      s.push_back(static_cast<char>(k == 1 ? cp : lead[k] | (cp >> (6 * (k - 1)))));
      for (int j = 1; j < k; ++j) s.push_back(static_cast<char>(0x80 | ((cp >> (6 * (k - 1 - j))) & 0x3F)));
    }
  }
  if (damage) {
    static const char* bad[] = {"\x80",         "\xBF\xBF",     "\xC0\xAF",         "\xC1\xBF",
                                "\xE0\x9F\xBF", "\xED\xA0\x80", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80",
                                "\xF5\x80\x80\x80", "\xFF",     "\xE2\x82",         "\xF0\x9F\x98"};
    s.insert(pick(0, static_cast<uint32_t>(s.size())), bad[pick(0, std::size(bad) - 1)]);
  }
  return s;
}

u16string long_wide(std::mt19937& rng, bool damage) {
  auto pick = [&](uint32_t lo, uint32_t hi) { return std::uniform_int_distribution<uint32_t>(lo, hi)(rng); };
  u16string s;
  const size_t target = pick(33, 300);
  while (s.size() < target) {
    const uint32_t kind = pick(0, 7);
    if (kind == 6) {
      s += u'\x0001' + u16string(pick(0, 19), u'k') + u'\x0002';
      continue;
    }
    if (kind == 7) {
      s += u'\x0001';
      continue;
    }
    // The kind is fixed for the whole run, so a run of pairs adds two units for each step and the
    // others one.
    for (uint32_t run = pick(1, 40); run > 0; --run) {
      switch (kind) {
        case 0:
        case 1:
          s += static_cast<char16_t>(pick(0x02, 0x7F));
          break;
        case 2:
          s += static_cast<char16_t>(pick(0x80, 0x7FF));
          break;
        case 3:
          s += static_cast<char16_t>(pick(0x800, 0xD7FF));
          break;
        case 4:
          s += static_cast<char16_t>(pick(0xE000, 0xFFFF));
          break;
        default:
          s += static_cast<char16_t>(pick(0xD800, 0xDBFF));
          s += static_cast<char16_t>(pick(0xDC00, 0xDFFF));
          break;
      }
    }
  }
  if (damage) s.insert(pick(0, static_cast<uint32_t>(s.size())), 1, static_cast<char16_t>(pick(0xD800, 0xDFFF)));
  return s;
}

// The long texts against what python3 made of them.
void check_long_texts(const std::vector<string>& natives, const std::vector<string>& decoded,
                      const std::vector<u16string>& wides, const std::vector<string>& encoded, std::mt19937& rng) {
  // Counts the invalid cases of both directions together. An ASSERT here leaves only this
  // function; a caller that loops over widths goes on with the next one.
  int invalid = 0;
  for (size_t i = 0; i < natives.size(); ++i) {
    const string& c = natives[i];
    const N2W got = n2w(c, static_cast<int>(c.size()) + 1);
    if (decoded[i].rfind("OK", 0) != 0) {
      ++invalid;
      EXPECT_EQ(got.status, BTK_E_INVALID_CHAR_SEQUENCE) << intl_test::hex(c.data(), c.size());
      EXPECT_EQ(got.used, std::stoi(decoded[i].substr(4))) << intl_test::hex(c.data(), c.size());
      continue;
    }
    const u16string want = from_le(intl_test::unhex(decoded[i].substr(3)));
    ASSERT_EQ(got.status, 0) << intl_test::hex(c.data(), c.size());
    ASSERT_EQ(got.text, want) << intl_test::hex(c.data(), c.size());
    // A target that ends inside the text: the longest prefix of whole
    // characters (escapes may be cut or dropped).
    const int cap = static_cast<int>(std::uniform_int_distribution<size_t>(1, want.size())(rng));
    const N2W part = n2w(c, cap);
    size_t keep = static_cast<size_t>(cap - 1);
    if (keep > 0 && want[keep - 1] >= 0xD800 && want[keep - 1] <= 0xDBFF) --keep;
    EXPECT_EQ(part.status, BTK_E_BUFFER_OVERFLOW);
    EXPECT_EQ(part.used, static_cast<int>(part.text.size()));
    if (c.find('\x01') == string::npos) {
      EXPECT_EQ(part.text, want.substr(0, keep)) << cap << " " << intl_test::hex(c.data(), c.size());
    } else {
      EXPECT_LE(part.text.size(), keep);
    }
  }
  for (size_t i = 0; i < wides.size(); ++i) {
    const u16string& c = wides[i];
    const W2N got = w2n(c, static_cast<int>(c.size()) * 3 + 1);
    if (encoded[i].rfind("OK", 0) != 0) {
      ++invalid;
      EXPECT_EQ(got.status, BTK_E_INVALID_CHAR_SEQUENCE);
      EXPECT_EQ(got.used, std::stoi(encoded[i].substr(4)));
      continue;
    }
    const string want = intl_test::unhex(encoded[i].substr(3));
    ASSERT_EQ(got.status, 0);
    ASSERT_EQ(got.text, want);
    const int cap = static_cast<int>(std::uniform_int_distribution<size_t>(1, want.size())(rng));
    const W2N part = w2n(c, cap);
    // cap is at most the size, so want[keep] in the loop below is always a valid index.
    size_t keep = static_cast<size_t>(cap - 1);
    while (keep > 0 && (static_cast<unsigned char>(want[keep]) & 0xC0) == 0x80) --keep;
    EXPECT_EQ(part.status, BTK_E_BUFFER_OVERFLOW);
    EXPECT_EQ(part.used, static_cast<int>(part.text.size()));
    if (c.find(u'\x0001') == u16string::npos) {
      EXPECT_EQ(part.text, want.substr(0, keep)) << cap;
    }
  }
  // Of 400 texts each way 134 are picked for damage, 268 in all, so most of them must really have
  // been found invalid.
  EXPECT_GT(invalid, 200);
}

// A bounded length stops at the first terminator within the bound, or at
// the bound, wherever the steps of each width fall.
TEST(Utf8Convert, BoundedWideLengthStopsAtTheTerminatorOrTheBound) {
  // The lengths lie on, just below and just above 8, 32 and 64, where a step of a fixed width
  // would end or leave a rest.
  for (size_t n : {0, 1, 7, 8, 9, 31, 32, 33, 63, 64, 65, 100}) {
    for (size_t nul = 0; nul <= n + 1; ++nul) {
      // The text goes on for 40 units past the bound, so a zero right behind the bound, at n + 1,
      // is there to be found by mistake. With n = 8 a zero at 3 gives 3, and one at 9 gives 8.
      u16string text(n + 40, u'a');
      if (nul < text.size()) text[nul] = 0;
      const size_t want = std::min(nul, n);
      EXPECT_EQ(intl::wide_length(text.data(), n), want) << n << " " << nul;
    }
    // Nothing within the bound is a terminator: the bound.
    const u16string text(n, u'\x00e9');
    EXPECT_EQ(intl::wide_length(text.data(), n), n);
  }
}

TEST(Utf8Convert, LongTextAgreesWithPython) {
  std::mt19937 rng(4711);
  std::vector<string> natives, lines;
  std::vector<u16string> wides;
  for (int i = 0; i < 400; ++i) natives.push_back(long_native(rng, i % 3 == 0));
  for (int i = 0; i < 400; ++i) wides.push_back(long_wide(rng, i % 3 == 0));
  for (const auto& c : natives) lines.push_back(intl_test::hex(c.data(), c.size()));
  // python3 is asked once for each direction, and its answers serve every block width below.
  const auto decoded = intl_test::run_python(kDecodeScript, lines);
  ASSERT_EQ(decoded.size(), natives.size()) << "python3 did not answer";
  lines.clear();
  for (const auto& c : wides) {
    const string le = to_le(c);
    lines.push_back(intl_test::hex(le.data(), le.size()));
  }
  const auto encoded = intl_test::run_python(kEncodeScript, lines);
  ASSERT_EQ(encoded.size(), wides.size()) << "python3 did not answer";
  // Every block road the processor has, and the characters alone.
  struct Restore {
    int width = intl::utf8_block_width();
    ~Restore() { intl::utf8_set_block_width(width); }
  } restore;
  for (int width : {512, 256, 0}) {
    if (!intl::utf8_set_block_width(width)) continue;
    SCOPED_TRACE("blocks " + std::to_string(width));
    // The generator is shared and runs on, so each width tries other capacities on the same texts.
    check_long_texts(natives, decoded, wides, encoded, rng);
  }
}

}  // namespace
