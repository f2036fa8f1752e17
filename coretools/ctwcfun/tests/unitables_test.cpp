// The code tables, the safe encoding, the florin and the label splitter.
#include "ctwcfun/unitables.h"

#include <string>

#include "ctw_test_support.h"
#include "ctwcfun/lang.h"
#include "intl/conv.h"
#include "rtlcore/memmgr.h"

namespace {

// Call this before any conversion. The tables are built on first use from the language then
// current, and a later language change does not rebuild them.
void legacy_english() {
  btk_unicode_disable();
  lang_set_current(0);
}

// The '#' filling makes a missing terminator visible. The returned count is the length needed,
// which can exceed what was stored, hence the GE check.
std::u16string to_wide(const std::u16string& uni, int safe, int size = 64) {
  std::u16string out(static_cast<size_t>(size), u'#');
  int n = ZelsafeUnicodeToSizedWstr_low(uni.c_str(), static_cast<int>(uni.size()), safe, out.data(), size);
  out.resize(std::char_traits<char16_t>::length(out.c_str()));
  EXPECT_GE(n, static_cast<int>(out.size()));
  return out;
}

// The opposite direction of to_wide. Through n it hands back the number of units stored.
std::u16string to_unicode(const std::u16string& wide, int safe, int* n = nullptr) {
  std::u16string out(64, u'#');
  int r = ZelsafeWstrToSizedUnicode_low(wide.c_str(), safe, out.data(), 64);
  if (n != nullptr) *n = r;
  out.resize(std::char_traits<char16_t>::length(out.c_str()));
  return out;
}

TEST(SafeEncoding, CharactersOutsideTheLocaleTravelSafely) {
  legacy_english();
  // 0x4e2d is 20013 = 19*1024 + 17*32 + 13, and the digits 19, 17 and 13 are written I, G and C.
  EXPECT_EQ(to_wide(u"a\u4e2db", 1), u"a=%%%IGC%=b");
  // Neighbouring encoded characters share one pair of markers.
  EXPECT_EQ(to_wide(u"\u4e2d\u4e2d", 1), u"=%%%IGCIGC%=");
  EXPECT_EQ(to_unicode(u"a=%%%IGC%=b", 1), u"a\u4e2db");
  // The euro has a byte of its own in this locale.
  EXPECT_EQ(to_wide(u"\u20ac", 1), u"\u20ac");
  EXPECT_EQ(to_unicode(u"\u20ac", 1), u"\u20ac");
  // Every Unicode unit survives the round trip.
  std::u16string all;
  // Values at the edges of the one-byte, two-byte and digit ranges; the surrogate range is left
  // out.
  for (char16_t u : {u'\x01', u'\x7f', u'\x80', u'\xff', u'\u0100', u'\u7fff', u'\ud7ff', u'\ufffd'})
    all.push_back(u);
  std::u16string wide(200, u'#');
  ZelsafeUnicodeToSizedWstr_low(all.c_str(), static_cast<int>(all.size()), 1, wide.data(), 200);
  EXPECT_EQ(to_unicode(wide.c_str(), 1), all);
}

TEST(SafeEncoding, ErrorsAreReported) {
  legacy_english();
  Capture cap;
  int n = 0;
  // A missing end marker is reported, yet the characters decoded so far are kept, so the count is
  // 2.
  EXPECT_EQ(to_unicode(u"x=%%%IGC", 1, &n), u"x\u4e2d");
  EXPECT_EQ(n, 2);
  EXPECT_EQ(cap.reports, "ZelsafeWstrToSizedUnicode_low  :string ended in encoded mode\n");
  cap.reports.clear();
  // The terminator comes where the third digit should be. Decoding stops while still in encoded
  // mode, which is why a second report follows.
  EXPECT_EQ(to_unicode(u"=%%%IG", 1), u"");
  EXPECT_EQ(cap.reports,
            "ZelsafeWstrToSizedUnicode_low  :input too short(2)\n"
            "ZelsafeWstrToSizedUnicode_low  :string ended in encoded mode\n");
  cap.reports.clear();
  EXPECT_EQ(to_unicode(u"=%%%Izz%=", 1), u"");
  // 'z' is digit 63, but the second and third digits may not exceed 31. Only the start of the text
  // is compared, as the report about the missing end follows it.
  EXPECT_EQ(cap.reports.rfind("ZelsafeWstrToSizedUnicode_low  :invalid input(1a): 63\n", 0), 0u) << cap.reports;
  cap.reports.clear();
  EXPECT_EQ(to_unicode(u"=%%%IGC%=", 0), u"\u4e2d");
  EXPECT_EQ(cap.reports,
            "ZelsafeWstrToSizedUnicode_low  :BEGIN_SAFEMODE_MARK found in allegedly unencoded "
            "widestring '=%%%IGC%='\n");
  cap.reports.clear();
  // Without permission to encode, the conversion ends at the first character that the locale
  // lacks.
  EXPECT_EQ(to_wide(u"a\u4e2db", 0), u"a");
  EXPECT_EQ(cap.reports, "ZelsafeUnicodeToSizedWstr_low  :received out-of-locale Unicode 4e2d\n");
  cap.reports.clear();
  WCHAR out[4];
  EXPECT_EQ(ZelUnicodeToWstr(-1, u"a", out), -1);
  EXPECT_EQ(ZelUnicodeToWstr(1, nullptr, out), -1);
  EXPECT_EQ(ZelsafeWstrToSizedUnicode_low(u"a", 1, nullptr, 4), -1);
  EXPECT_EQ(cap.reports,
            "ZelUnicodeToWstr  :illegal in_len\n"
            "ZelUnicodeToWstr  :illegal NULL input\n"
            "ZelsafeWstrToSizedUnicode_low  :illegal NULL output\n");
}

TEST(SafeEncoding, OutputBoundAndNeededCount) {
  legacy_english();
  WCHAR out[5];
  // Four units of begin marker, three digits and two units of end marker make 9, though only four
  // fit. The other direction returns what it stored, 4 of 6.
  EXPECT_EQ(ZelsafeUnicodeToSizedWstr_low(u"\u4e2d", 1, 1, out, 5), 9);
  EXPECT_EQ(std::u16string(out), u"=%%%");
  EXPECT_EQ(ZelsafeWstrToSizedUnicode_low(u"abcdef", 1, out, 5), 4);
  EXPECT_EQ(std::u16string(out), u"abcd");
}

TEST(SafeEncoding, TablesAreBuiltOnce) {
  legacy_english();
  Capture cap;
  EXPECT_EQ(unicode_to_wchar(u'a'), u'a');
  EXPECT_EQ(unicode_to_wchar(0x4e2d), 0);
  EXPECT_EQ(wchar_to_unicode(0x20ac), 0x20ac);
  // The lookups above have already built the tables, so this explicit call only reports them.
  SetUpTables();
  EXPECT_EQ(cap.reports,
            "SetUpTables  :wchr2uni_tbl already allocated!\n"
            "SetUpTables  :safe2uni already allocated!\n");
}

TEST(Florin, SettingChoosesTheEuro) {
  legacy_english();
  EXPECT_EQ(get__display_florin(), 1);
  EXPECT_EQ(to_unicode(u"\u00a4", 1), u"\u00a4");
  // The setter returns the new flag, reduced to 0 or 1, so 7 gives 1. That last call also puts the
  // default back.
  EXPECT_EQ(set__display_florin(0), 0);
  EXPECT_EQ(to_unicode(u"\u00a4", 1), u"\u20ac");
  WCHAR out[4];
  EXPECT_EQ(ZelWstrToUnicode_force(u"x\u00a4", out), 2);
  EXPECT_EQ(std::u16string(out), u"x\u20ac");
  EXPECT_EQ(set__display_florin(7), 1);
  EXPECT_EQ(to_unicode(u"\u00a4", 1), u"\u00a4");
}

TEST(ModeEntries, UnicodeModeCopies) {
  WCHAR out[8];
  EXPECT_EQ(ZelUnicodeToSizedWstr(u"\u4e2d\u6587", 2, out, 8), 2);
  EXPECT_EQ(std::u16string(out), u"\u4e2d\u6587");
  EXPECT_EQ(ZelWstrToSizedUnicode(u"abc", out, 3), 3);  // no room for the terminator
  // The input length limits this copy to two units; further down, a length of 5 ends early at the
  // terminator.
  EXPECT_EQ(ZelUnicodeToWstr_cast(u"abcdef", 2, out, 8), 2);
  EXPECT_EQ(std::u16string(out), u"ab");
  EXPECT_EQ(ZelWstrToUnicode(u"\u00e9", out), 1);
  EXPECT_EQ(ZelUnicodeToWstr(5, u"ab", out), 2);
  EXPECT_EQ(std::u16string(out), u"ab");
}

TEST(CodeRows, ReadersFillTheTable) {
  legacy_english();
  // Columns are Unicode, native code and one unused here. The second row fails for its two-byte
  // code and the third for Unicode 0, so one is read and two fail.
  const int rows[][3] = {{0x4e2d, 0x41, 0}, {0x4e2e, 0x4142, 0}, {0, 0x43, 0}};
  int failed = -1;
  // Two-byte codes do not read in this locale; single bytes do.
  EXPECT_EQ(unicode_read_code_rows(rows, 3, 0, 1, 0, &failed), 1);
  EXPECT_EQ(failed, 2);
  EXPECT_EQ(unicode_to_wchar(0x4e2d), u'A');
  Capture cap;
  // The row number in the report counts from the pointer passed in, hence 0 for what is the second
  // row of the array.
  EXPECT_EQ(unicode_parse_chinese_tw_tbl(rows + 1, 1), 0);
  EXPECT_EQ(cap.reports, "unicode_parse_chinese_tw_tbl  :Unable to convert char-#[0] [4142] \n\n");
}

TEST(Switches, StartAtOneAndSplitModeAtZero) {
  EXPECT_EQ(get_text_switch_1(), 1);
  EXPECT_EQ(get_text_switch_4(), 1);
  // The setters return the previous value, so the 1 here is the old setting.
  EXPECT_EQ(set_text_switch_2(0), 1);
  EXPECT_EQ(get_text_switch_2(), 0);
  EXPECT_EQ(get_text_switch_3(), 1);
  EXPECT_EQ(get_text_split_mode(), 0);
}

// The result is copied into a string before its block is freed.
std::string split(const char* text, int mode) {
  set_text_split_mode(mode);
  char* r = label_text_split(text);
  std::string out = r != nullptr ? r : "<null>";
  freemem(r);
  return out;
}

TEST(LabelSplit, Modes) {
  // Mode 0 keeps what precedes the last unescaped quote and mode 1 what follows it; mode 2 is like
  // 1 but gives null when there is no quote.
  EXPECT_EQ(split("Name'Label", 0), "Name");
  EXPECT_EQ(split("Name'  Label", 1), "Label");
  EXPECT_EQ(split("it\\'s'x", 0), "it's");
  EXPECT_EQ(split("no quote", 1), "no quote");
  EXPECT_EQ(split("no quote", 2), "<null>");
  EXPECT_EQ(split("a'b'c", 2), "c");
  EXPECT_EQ(split("keep'all", 3), "keep'all");
  EXPECT_EQ(split("keep'all", 7), "keep'all");
  // The part after the quote begins with a bar once blanks are skipped, so the text up to the next
  // unescaped bar is taken, and the escaped one becomes plain.
  EXPECT_EQ(split("x' |in\\|side|after", 1), "in|side");
  EXPECT_EQ(label_text_split(nullptr), nullptr);
}

TEST(CodeSets, SymbolsAndEucPacking) {
  // The low byte must lie from 0x40 to 0xFC: 0xF041 less 0x40 is 0xF001, while 0x3F and 0xFD fall
  // just outside.
  EXPECT_EQ(pua_symbol_code(0xF041), 0xF001);
  EXPECT_EQ(pua_symbol_code(0xF03F), 0);
  EXPECT_EQ(pua_symbol_code(0xF8FD), 0);
  EXPECT_EQ(pua_symbol_code(0x0041), 0);
  unsigned char b[4];
  EXPECT_EQ(euc_encode_wchar(b, 0xB0A1), 2);
  EXPECT_EQ(b[0], 0xB0);
  EXPECT_EQ(b[1], 0xA1);
  EXPECT_EQ(euc_encode_wchar(b, 0x00B1), 2);
  EXPECT_EQ(b[0], 0x8E);
  EXPECT_EQ(b[1], 0xB1);
  // Only bit 15 is set, so the prefix 0x8F is written and the low byte 0x21 gets its high bit back
  // as 0xA1.
  EXPECT_EQ(euc_encode_wchar(b, 0xB021), 3);
  EXPECT_EQ(b[0], 0x8F);
  EXPECT_EQ(b[1], 0xB0);
  EXPECT_EQ(b[2], 0xA1);
  EXPECT_EQ(euc_encode_wchar(b, 0x41), 1);
  EXPECT_EQ(b[0], 0x41);
  // The packers produce the very forms that the encoder above tells apart: both high bits set, or
  // only the upper one.
  EXPECT_EQ(jis_pack_cs1(0x3021), 0xB0A1u);
  EXPECT_EQ(jis_pack_cs3(0x3021), 0xB021u);
  EXPECT_EQ(jis_pack_cs1(0x41), 0x41u);
}

}  // namespace
