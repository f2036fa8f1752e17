// Styled text runs: reading the markup and RTF forms, writing them, the
// round trip between them, and the markup judged by python3's html module.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "richtext_fixture.h"
#include "testkit/child.h"
#include "uistyles/richtext.h"

namespace {

using rtt::read;
using rtt::u8;
using rtt::w;

struct ReadCase {
  const char* src;
  const char* text;
  // Runs in text order, joined by " | ", each as its attributes, a colon and its length in
  // characters of the read text. The last run always has length 0 here and covers whatever is
  // left: "img:5 | :0" on "a.pngb" is five characters of image name, then a plain "b".
  const char* runs;
};

TEST(RichTextRead, MarkupTagsEntitiesAndOrdinaryText) {
  // Tag names ignore case, entities do not and need their semicolon. A tag that is not recognised
  // stays as text, while a recognised one with a bad value vanishes without effect: <USER9> is
  // kept, <USER1abc> is swallowed. Superscript and subscript replace each other, so </SUB> after
  // <SUP>x<SUB>y returns to plain, not to superscript. Neighbouring runs of equal style are not
  // merged.
  const ReadCase cases[] = {
      {"a&amp;b&lt;c&gt;", "a&b<c>", ":0"},
      {"&amp x &LT; &am;", "&amp x &LT; &am;", ":0"},
      {"<b>x</B>y", "xy", "b:1 | :0"},
      {"<i><u>x</I></u>", "x", "i u:1 | :0"},
      {"<STRIKE>x</strike>", "x", "s:1 | :0"},
      {"<SUP>x<SUB>y</SUB>z", "xyz", "^:1 | _:1 | :0"},
      {"<FONT color=#abc>x</FONT>y", "xy", "#01ccbbaa:1 | :0"},
      {"<FONT color=#ff0000>x<font COLOR=#00ff00>y", "xy", "#010000ff:1 | #0100ff00:0"},
      {"<FONT color=red>x", "x", ":0"},
      {"<FONT color=#abcde>x", "x", ":0"},
      {"<SPAN style=\"background:#0000ff\">x</SPAN>y", "xy", "bg#01ff0000:1 | :0"},
      {"<USER3>x", "x", ":0"},
      {"<USER9>x", "<USER9>x", ":0"},
      {"<USERx>", "<USERx>", ":0"},
      {"<USER1abc>x", "x", ":0"},
      {"<USER2000000ff>x<USER2>y", "xy", "u2=ff:1 | :0"},
      {"<IMG src=\"a.png\">b", "a.pngb", "img:5 | :0"},
      {"<b><IMG src=\"a\"></b>", "a", "b img:1 | :0"},
      {"<IMG src=\">x", "x", ":0"},
      {"x<y <<B>z", "x<y <z", ":5 | b:0"},
      {"<>a<b", "<>a<b", ":0"},
      {"<b>a</b><b>b", "ab", "b:1 | b:0"},
      {"<Q>x</Q>", "<Q>x</Q>", ":0"},
  };
  for (const ReadCase& c : cases) {
    const rtt::Read r = read(c.src, 0);
    EXPECT_EQ(r.text, c.text) << c.src;
    EXPECT_EQ(r.runs, c.runs) << c.src;
  }
}

TEST(RichTextRead, RtfControlWords) {
  // One space after a control word belongs to the word and a second one is text, hence " x" from
  // the unknown word. Words are case-sensitive, and \bold still turns bold on. A picture name runs
  // up to the next space and keeps its backslash: "my\~icon" counts 8.
  const ReadCase cases[] = {
      {"\\b x\\b0y", "xy", "b:1 | :0"},
      {"\\b0x", "x", ":0"},
      {"\\bold x", "x", "b:0"},
      {"\\B x", "x", ":0"},
      {"\\i\\strike x\\strike0 y", "xy", "i s:1 | i:0"},
      {"\\ul x\\ulnone y", "xy", "u:1 | :0"},
      {"\\super x\\sub y\\nosupersub z", "xyz", "^:1 | _:1 | :0"},
      {"\\caps x\\caps0 y", "xy", "C:1 | :0"},
      {"\\cf00ff00 x\\cf0 y", "xy", "#0100ff00:1 | :0"},
      {"\\cbabc x\\cb0y", "xy", "bg#01ccbbaa:1 | :0"},
      {"\\user1000000ab x\\user1 y", "xy", "u1=ab:1 | :0"},
      {"\\user9 x", "x", ":0"},
      {"a\\\\b", "a\\b", ":0"},
      {"\\picta.png b", "a.pngb", "img:5 | :0"},
      {"\\pictmy\\~icon x", "my\\~iconx", "img:8 | :0"},
      {"\\pict x", "x", ":0"},
      {"\\unknown  x", " x", ":0"},
  };
  for (const ReadCase& c : cases) {
    const rtt::Read r = read(c.src, 1);
    EXPECT_EQ(r.text, c.text) << c.src;
    EXPECT_EQ(r.runs, c.runs) << c.src;
  }
}

TEST(RichTextRead, WithoutAFirstRunOnlyThePlainTextRemains) {
  // The image name goes too, not just the styling: with runs the same markup would give "xa.pngy",
  // so indexes into the two texts differ.
  EXPECT_EQ(read("<b>x</b><IMG src=\"a.png\">y", 0, false).text, "xy");
  EXPECT_EQ(read("\\b x\\picta.png y", 1, false).text, "xy");
}

TEST(RichTextRead, SupIsATokenWhenItNamesASymbol) {
  const char* names[] = {"SUB", "SUP"};
  ui_text_info_t info{};
  info.token_start = u'<';
  info.token_end = u'>';
  info.symbol_count = 2;
  info.symbol_names = names;
  info.symbol_images = names;
  // Only the exact spelling is the symbol: <SUP> stays in the text as a token, five characters
  // that with "x" make the run of 6, while <sup> still starts superscript.
  const rtt::Read r = read("<SUP>x<sup>y", 0, true, &info);
  EXPECT_EQ(r.text, "<SUP>xy");
  EXPECT_EQ(r.runs, ":6 | ^:0");
}

// Reads the markup into runs and writes those out again, as markup for kind 0 and as RTF for kind
// 1.
std::string write(const std::string& markup, int kind, const ui_text_run_t** previous = nullptr) {
  ui_text_run_t first = ui_run_plain();
  WCHAR* plain = nullptr;
  const std::u16string src = w(markup);
  EXPECT_EQ(_ui_markup_to_runs(src.c_str(), nullptr, &first, nullptr, &plain), 0);
  WCHAR* out = nullptr;
  EXPECT_EQ(_ui_rich_text_write_as(plain, kind, &first, previous, &out), 0);
  std::string s = u8(out);
  if (previous != nullptr && *previous == &first) *previous = nullptr;  // the run dies here
  freemem(out);
  freemem(plain);
  // The first run lives on the stack, so only the runs chained after it are freed.
  _ui_runs_free(&first.next);
  return s;
}

TEST(RichTextWrite, MarkupAndRtfFormsReadBackTheSame) {
  // The written form is normalised: tags in capitals, equal neighbours joined, and no closing tags
  // at the end of the text, so "<B>x</B>" comes back as "<B>x".
  const struct {
    const char* markup_in;
    const char* markup;
    const char* rtf;
  } cases[] = {
      {"a&amp;b&lt;c", "a&amp;b&lt;c", "a&b<c"},
      {"<B>x<I>y", "<B>x<I>y", "\\b x\\i y"},
      {"<SUP>x</SUP><SUB>y</SUB>z", "<SUP>x</SUP><SUB>y</SUB>z", "\\super x\\sub y\\nosupersub z"},
      {"<SUB>x<SUP>y", "<SUB>x</SUB><SUP>y", "\\sub x\\super y"},
      {"<U><STRIKE>x</U></STRIKE>y", "<U><STRIKE>x</U></STRIKE>y", "\\strike\\ul x\\strike0\\ulnone y"},
      {"<B>x</B>", "<B>x", "\\b x"},
      {"<FONT color=#ff0000>x<FONT color=#00ff00>y</FONT>z",
       "<FONT color=#ff0000>x</FONT><FONT color=#00ff00>y</FONT>z", "\\cfff0000 x\\cf00ff00 y\\cf0 z"},
      {"<SPAN style=\"background:#102030\">x</SPAN>y", "<SPAN style=\"background:#102030\">x</SPAN>y",
       "\\cb102030 x\\cb0 y"},
      {"<USER2000000ff>x<USER2>y", "<USER2000000ff>x<USER2>y", "\\user2000000ff x\\user2 y"},
      {"a<IMG src=\"b.png\">c\\d", "a<IMG src=\"b.png\">c\\d", "a\\pictb.png c\\\\d"},
      {"<IMG src=\"a&b\">", "<IMG src=\"a&b\">", "\\picta&b "},
      {"<b>a</b><b>b", "<B>ab", "\\b ab"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(write(c.markup_in, 0), c.markup) << c.markup_in;
    EXPECT_EQ(write(c.markup_in, 1), c.rtf) << c.markup_in;
    const rtt::Read m = read(c.markup, 0);
    const rtt::Read r = read(c.rtf, 1);
    const rtt::Read again = read(write(c.markup, 0), 0);
    EXPECT_EQ(r.text, m.text) << c.rtf;
    EXPECT_EQ(r.runs, m.runs) << c.rtf;
    // Runs would be too strict here: "<b>a</b><b>b" reads as "b:1 | b:0", but its written form
    // "<B>ab" as a single "b:0".
    EXPECT_EQ(again.chars, rtt::read(c.markup_in, 0).chars) << c.markup;
  }
}

TEST(RichTextWrite, ThePreviousStyleDecidesTheFirstTagsAndIsHandedBack) {
  ui_text_run_t bold = ui_run_plain();
  bold.flags = UI_RUN_BOLD;
  const std::u16string text = u"xy";
  ui_text_run_t second = ui_run_plain();
  second.flags = UI_RUN_BOLD | UI_RUN_ITALIC;
  ui_text_run_t first = bold;
  first.length = 1;
  first.next = &second;
  // In, the style already in force; out, the last run written. The first run is bold like this
  // one, so no <B> appears and only the italic of the second needs a tag. The result points at the
  // caller's own run, not at a copy.
  const ui_text_run_t* previous = &bold;
  WCHAR* out = nullptr;
  ASSERT_EQ(_ui_runs_to_markup(text.c_str(), nullptr, &first, &previous, &out), 0);
  EXPECT_EQ(u8(out), "x<I>y");
  EXPECT_EQ(previous, &second);
  freemem(out);
  // Without runs the text is written untagged, even after a bold style, and null is handed back.
  previous = &bold;
  ASSERT_EQ(_ui_runs_to_markup(text.c_str(), nullptr, nullptr, &previous, &out), 0);
  EXPECT_EQ(u8(out), "xy");
  EXPECT_EQ(previous, nullptr);
  freemem(out);
  EXPECT_EQ(_ui_rich_text_write_as(nullptr, 0, &first, nullptr, &out), -1);
  EXPECT_EQ(_ui_rich_text_read_as(text.c_str(), 1, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(_ui_runs_free(nullptr), -1);
}

TEST(RichTextHex, ColoursOfTwoThreeFourAndSixDigits) {
  // Digits are red, green, blue, but red lands in the low byte, under a top byte of 01. Three
  // digits are doubled, abc becoming aa bb cc and so 0x01ccbbaa; with two or four, the absent
  // components are 0. A string shorter than its count fails, as "12" with 3 does.
  const struct {
    const char* digits;
    int count;
    ui_color_t colour;
  } cases[] = {{"abc", 3, 0x01ccbbaa}, {"ff8000", 6, 0x010080ff}, {"1234", 4, 0x00003412 | 0x01000000},
               {"7f", 2, 0x0100007f}, {"abcde", 5, -1}, {"ag", 2, -1}, {"a", 1, -1}, {"12", 3, -1}};
  for (const auto& c : cases) {
    const std::u16string d = w(c.digits);
    EXPECT_EQ(_ui_color_from_hex(d.c_str(), c.count), c.colour) << c.digits;
  }
  uint32_t v = 0;
  EXPECT_EQ(_ui_hex_parse(u"DEADbeef", 8, &v), 0);
  EXPECT_EQ(v, 0xDEADBEEFu);
  // Unlike the colour form, a string that ends before the count is accepted with the digits it
  // has. Nine digits would not fit 32 bits and are refused.
  EXPECT_EQ(_ui_hex_parse(u"12", 8, &v), 0);
  EXPECT_EQ(v, 0x12u);
  EXPECT_EQ(_ui_hex_parse(u"123456789", 9, &v), -1);
  EXPECT_EQ(_ui_hex_parse(u"x1", 2, &v), -1);
}

// python3's html.unescape reads our markup of plain text back to the text.
TEST(RichTextWrite, PythonUnescapesTheMarkupOfPlainText) {
  // Texts that already look like entities show that the ampersand itself is escaped: "&#65;" left
  // alone would come back as "A". No text may hold a newline, since each travels as one line.
  const std::vector<std::string> texts = {"a&b<c>d", "&amp;&lt;", "<<>>&&", "x;&;y", "\xc3\xa9\xe2\x82\xac<b>",
                                          "&#65;", "plain"};
  std::string input;
  for (const std::string& t : texts) {
    const std::u16string src = w(t);
    ui_text_run_t run = ui_run_plain();
    WCHAR* out = nullptr;
    ASSERT_EQ(_ui_runs_to_markup(src.c_str(), nullptr, &run, nullptr, &out), 0);
    input += u8(out) + "\n";
    freemem(out);
  }
  // The input ends in a newline, so split leaves an empty last piece; [:-1] drops it, or an extra
  // blank line would be printed.
  const std::string script =
      "import sys, html\n"
      "for line in sys.stdin.read().split('\\n')[:-1]: print(html.unescape(line))\n";
  const zvt::ChildResult r = zvt::run_child({"python3", "-I", "-S", "-c", script}, {"PYTHONIOENCODING=utf-8"}, input);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string expected;
  for (const std::string& t : texts) expected += t + "\n";
  EXPECT_EQ(r.out, expected);
}

}  // namespace
