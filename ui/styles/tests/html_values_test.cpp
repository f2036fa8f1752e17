// HTML attribute values and text: the readers' tables of cases, markers,
// font sizes and the STYLE attribute, entities and charsets judged by
// python3's html.entities and codecs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "richtext_fixture.h"
#include "rtlcore/memmgr.h"
#include "testkit/child.h"
#include "testkit/tempdir.h"
#include "uistyles/html.h"
#include "uistyles/markup.h"

namespace {

using rtt::u8;
using rtt::w;

TEST(HtmlValues, Colours) {
  const struct {
    const char* text;
    int result;
    // Colours are stored with 01 in the top byte, then blue, green and red. Short hex fills from
    // red upwards: #12 is red 12, and #1234 is red 12, green 34, giving 0x01003412.
    ui_color_t colour;
  } cases[] = {
      {"#fff", 0, 0x01ffffff},      {"red", 0, 0x010000ff},       {"RED", 0, 0x010000ff},
      {"fab", 0, 0x01bbaaff},       {"#F0A", 0, 0x01aa00ff},      {"#12345", 0, 7},
      {"#1234567", 0, 7},           {"#12", 0, 0x01000012},       {"#1234", 0, 0x01003412},
      {"#12g", -1, 7},              {"#ff0000x", -1, 7},          {"", -1, 7},
      {"#", -1, 7},                 {"LightGrey", 0, 0x01d3d3d3}, {"lightgray", -1, 7},
      {"grey", -1, 7},              {"gray", 0, 0x01808080},      {"YellowGreen", 0, 0x0132cd9a},
      {"AliceBlue", 0, 0x01fff8f0}, {"notacolour", -1, 7},
  };
  for (const auto& c : cases) {
    // 7 is a value that no case produces, so finding it afterwards shows that nothing was written.
    // Five or seven hex digits return 0 and still leave it, so a result of 0 alone does not prove
    // that a colour was stored.
    ui_color_t colour = 7;
    EXPECT_EQ(_ui_html_read_color(c.text, &colour), c.result) << c.text;
    EXPECT_EQ(colour, c.colour) << c.text;
  }
}

TEST(HtmlValues, LengthsAlignmentsListTypesAndFontSizes) {
  struct Case {
    int (*read)(const char*, int*);
    const char* text;
    // What the variable holds before the call. A failing reader must leave it alone, and a signed
    // font size counts from it: +1 on 7 gives 8.
    int start;
    int result;
    // Percentages come back negative, 50% as -50, which tells them from pixels. An unsigned font
    // size is stored plus 4, so 7 gives 11, and sizes are held within 0 to 14: +9 on 7 stops at
    // 14, -9 at 0. List type words ignore case, but for single letters case picks the type.
    int value;
  };
  const Case cases[] = {
      {_ui_html_read_length, "50%", 9, 0, -50},       {_ui_html_read_length, "120", 9, 0, 120},
      {_ui_html_read_length, "%50", 9, -1, 9},        {_ui_html_read_length, "12px", 9, 0, 12},
      {_ui_html_read_align, "justify", 9, 0, 0},      {_ui_html_read_align, "Right", 9, 0, 1},
      {_ui_html_read_align, "absCenter", 9, 0, 2},    {_ui_html_read_align, "top", 9, -1, 9},
      {_ui_html_read_valign, "TEXT-TOP", 9, 0, 3},    {_ui_html_read_valign, "bottom", 9, 0, 4},
      {_ui_html_read_valign, "baseline", 9, 0, 0},    {_ui_html_read_valign, "middle", 9, 0, 2},
      {_ui_html_read_list_type, "Circle", 9, 0, 2},   {_ui_html_read_list_type, "a", 9, 0, 4},
      {_ui_html_read_list_type, "I", 9, 0, 5},        {_ui_html_read_list_type, "1", 9, 0, 7},
      {_ui_html_read_list_type, "2", 9, -1, 9},       {_ui_html_read_font_size, "7", 7, 0, 11},
      {_ui_html_read_font_size, "0", 7, 0, 4},        {_ui_html_read_font_size, "10", 7, 0, 14},
      {_ui_html_read_font_size, "-9", 7, 0, 0},       {_ui_html_read_font_size, "+9", 7, 0, 14},
      {_ui_html_read_font_size, "+1", 7, 0, 8},       {_ui_html_read_font_size, "big", 7, -1, 7},
  };
  for (const Case& c : cases) {
    int v = c.start;
    EXPECT_EQ(c.read(c.text, &v), c.result) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST(HtmlValues, ListMarkersPastTheTables) {
  const struct {
    int type;
    int number;
    // Letters count without a zero: 26 is z, 27 is aa, 702 (26 + 26 * 26) is zz and 703 starts
    // aaa. Numbers below 1 have no letter or Roman form and fall back to decimal, as does the
    // unknown type 9. Types 0 and 1 are bullets, here with the number 3 ignored.
    const char* text;
  } cases[] = {{5, 28, "XXVIII"}, {6, 4, "iv"},     {6, 999, "cmxcix"}, {5, 1000, "M"},   {6, 2024, "mmxxiv"},
               {3, 1, "A"},       {4, 26, "z"},     {4, 27, "aa"},      {3, 28, "AB"},    {4, 702, "zz"},
               {4, 703, "aaa"},   {7, 12, "12"},    {0, 3, "o"},        {1, 3, "x"},      {6, 0, "0"},
               {3, -2, "-2"},     {9, 5, "5"}};
  for (const auto& c : cases) EXPECT_EQ(u8(_ui_html_marker_text(c.type, c.number)), c.text) << c.type << " " << c.number;
}

TEST(HtmlValues, FontStyleWeightAndDecoration) {
  const struct {
    // The style pointer comes before the flags pointer. Both have the same type, so the compiler
    // would not notice a swap.
    int (*read)(const char*, uint32_t*, uint32_t*);
    const char* text;
    uint32_t flags;
    // In these cases 0 goes with a font style that changed and -1 with one that did not, whether
    // the text was refused, asked for what was already set, or was a decoration, which alters only
    // the flags.
    int result;
    // Weights from 101 to 900 are read: 600 clears bold, while 650 and 700 set it. 100 and 901 lie
    // outside and change nothing.
    uint32_t flags_after;
    uint32_t style_after;
  } cases[] = {
      {_ui_html_read_font_weight, "600", UI_HTML_BOLD, 0, 0, 0},
      {_ui_html_read_font_weight, "700", 0, 0, UI_HTML_BOLD, UI_HTML_FONT_BOLD},
      {_ui_html_read_font_weight, "100", UI_HTML_BOLD, -1, UI_HTML_BOLD, UI_HTML_FONT_BOLD},
      {_ui_html_read_font_weight, "650", 0, 0, UI_HTML_BOLD, UI_HTML_FONT_BOLD},
      // The range's ends, and past them; a long number stays past the end
      // (4294967996 wraps to 700 in an int).
      {_ui_html_read_font_weight, "101", UI_HTML_BOLD, 0, 0, 0},
      {_ui_html_read_font_weight, "900", 0, 0, UI_HTML_BOLD, UI_HTML_FONT_BOLD},
      {_ui_html_read_font_weight, "901", 0, -1, 0, 0},
      {_ui_html_read_font_weight, "4294967996", 0, -1, 0, 0},
      {_ui_html_read_font_weight, "00000000000000000000700", 0, 0, UI_HTML_BOLD, UI_HTML_FONT_BOLD},
      {_ui_html_read_font_weight, "bold", UI_HTML_BOLD, -1, UI_HTML_BOLD, UI_HTML_FONT_BOLD},
      {_ui_html_read_font_weight, "normal", UI_HTML_BOLD, 0, 0, 0},
      {_ui_html_read_font_style, "italic", 0, 0, UI_HTML_ITALIC, UI_HTML_FONT_ITALIC},
      {_ui_html_read_font_style, "NORMAL", UI_HTML_ITALIC, 0, 0, 0},
      {_ui_html_read_text_decoration, "underline", 0, -1, UI_HTML_UNDERLINE, 0},
      {_ui_html_read_text_decoration, "none", UI_HTML_UNDERLINE | UI_HTML_STRIKE, -1, 0, 0},
  };
  for (const auto& c : cases) {
    uint32_t flags = c.flags;
    // The starting style is derived from the starting flags, so the pair agrees as it would in a
    // real state. Underline and strike have no counterpart in the style.
    uint32_t style = (c.flags & UI_HTML_BOLD) != 0 ? UI_HTML_FONT_BOLD : (c.flags & UI_HTML_ITALIC) != 0 ? UI_HTML_FONT_ITALIC : 0;
    EXPECT_EQ(c.read(c.text, &style, &flags), c.result) << c.text;
    EXPECT_EQ(flags, c.flags_after) << c.text;
    EXPECT_EQ(style, c.style_after) << c.text;
  }
}

TEST(HtmlValues, TheStyleAttributeAndScripts) {
  ui_markup_node_t* root = _ui_markup_parse(
      nullptr,
      "<SPAN style=\"color: #00ff00; background-color:navy; font-weight:bold; text-decoration: underline;"
      "vertical-align:middle; text-align:right; unknown:1\" id=a title=\"\" onclick=go()>");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->child_count, 1);
  ui_html_state_t state{};
  // -1 stands for no colour yet, so each colour checked below must have come from the attribute.
  state.p.text_color = -1;
  state.p.background = -1;
  // Any handle other than DB_HANDLE_ERROR will do here; the point is to see it dropped.
  state.font = 77;
  state.title = "kept";
  _ui_html_read_style_attributes(root->children[0], &state);
  EXPECT_EQ(state.p.text_color, 0x0100ff00);
  // Navy is 000080 in red, green, blue order, so its 80 lands in the blue byte.
  EXPECT_EQ(state.p.background, 0x01800000);
  EXPECT_EQ(state.p.run_flags, UI_HTML_BOLD | UI_HTML_UNDERLINE);
  EXPECT_EQ(state.p.font_style, UI_HTML_FONT_BOLD);
  // The weight changed the font style, so the font held before no longer fits and its handle is
  // cleared.
  EXPECT_EQ(state.font, DB_HANDLE_ERROR);
  // The state's number for middle is 1, while _ui_html_read_valign gives 2 for the same word; the
  // two are not interchangeable.
  EXPECT_EQ(state.valign, 1);
  EXPECT_EQ(state.align, 1);
  EXPECT_STREQ(state.id, "a");
  // An empty title attribute does not replace the title already in the state.
  EXPECT_STREQ(state.title, "kept");
  EXPECT_STREQ(state.onclick, "go()");
  _ui_markup_free(&root);
}

TEST(HtmlValues, DecodingEntitiesAndWhiteSpace) {
  const struct {
    const char* text;
    // Decoding is a single pass, so &amp;lt; ends as &lt; and is not decoded again. Names are
    // case-sensitive and need their semicolon. Character numbers for white space, surrogates or
    // anything past 65535 stay as written, and a run of white space becomes one space.
    const char* decoded;
  } cases[] = {
      {"&amp;lt;", "&lt;"},     {"&AMP;", "&AMP;"},   {"&am", "&am"},         {"&#x41;&#66;", "AB"},
      {"a\tb", "a b"},          {"a \n\t b", "a b"},  {"&#32;&#10;", "&#32;&#10;"}, {"&#xD800;", "&#xD800;"},
      {"&&lt;", "&<"},          {"x;y", "x;y"},       {"&Auml;&auml;", "\xc3\x84\xc3\xa4"},
      {"&lt x", "&lt x"},       {"&#65536;", "&#65536;"}, {"&euro;&hearts;", "\xe2\x82\xac\xe2\x99\xa5"},
  };
  for (const auto& c : cases) {
    const std::u16string t = w(c.text);
    WCHAR* d = _ui_html_decode_text(t.c_str());
    EXPECT_EQ(u8(d), c.decoded) << c.text;
    // When nothing has to change the input pointer itself comes back; otherwise the result is a
    // new block for the caller to free. Freeing without this test would release the string's own
    // buffer.
    if (d != t.c_str()) freemem(d);
  }
  const std::u16string same = u"no change here";
  EXPECT_EQ(_ui_html_decode_text(same.c_str()), same.c_str());
}

// Every name python3 knows as an HTML 4.01 entity decodes to its character.
TEST(HtmlValues, PythonAgreesOnEveryEntity) {
  // -I and -S keep the user's environment and site packages out of the child, so only the standard
  // library answers.
  const zvt::ChildResult r = zvt::run_child(
      {"python3", "-I", "-S", "-c",
       "import html.entities as e\nfor n, c in sorted(e.name2codepoint.items()): print(n, c)\n"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  size_t count = 0;
  size_t at = 0;
  while (at < r.out.size()) {
    // print ends every line with a newline, so the search always finds one and the loop stops
    // exactly at the end of the output.
    const size_t end = r.out.find('\n', at);
    const std::string line = r.out.substr(at, end - at);
    at = end + 1;
    const std::string name = line.substr(0, line.find(' '));
    const int code = std::stoi(line.substr(line.find(' ') + 1));
    const std::u16string t = w("&" + name + ";");
    WCHAR* d = _ui_html_decode_text(t.c_str());
    // A result equal to the input would mean an unknown name. Stopping here also keeps freemem
    // below away from the string's buffer.
    ASSERT_NE(d, t.c_str()) << name;
    // One 16-bit unit is enough for every character in this set, so the next unit must be the
    // terminator.
    EXPECT_EQ(d[0], code) << name;
    EXPECT_EQ(d[1], 0) << name;
    freemem(d);
    ++count;
  }
  // Guards against passing on empty or cut output, where the loop would check little or nothing.
  EXPECT_EQ(count, 252u);
}

// python3's codecs encode a sample; the charset's name gives it back.
TEST(HtmlValues, PythonEncodedTextReadsBackThroughTheCharsetTable) {
  const struct {
    const char* name;
    // The codec need not be the named charset, only agree with it on the sample: the Hebrew
    // letters have the same bytes in windows-1255 and ISO 8859-8.
    const char* codec;
    const char* sample;
  } cases[] = {
      {"utf-8", "utf-8", "caf\xc3\xa9 \xe2\x82\xac"},
      {"Latin1", "latin-1", "caf\xc3\xa9"},
      {"x-cp1251", "cp1251", "\xd0\x9f\xd1\x80\xd0\xb8"},
      {"greek", "iso8859-7", "\xce\xb1\xce\xb2"},
      {"SHIFT_JIS", "shift_jis", "\xe6\x97\xa5\xe6\x9c\xac"},
      {"euc-kr", "euc-kr", "\xed\x95\x9c"},
      {"koi8-r", "koi8-r", "\xd0\x9c\xd0\xb8\xd1\x80"},
      {"windows-1255", "iso8859-8", "\xd7\xa9\xd7\x9c"},
      {"GB2312", "gb2312", "\xe4\xb8\xad\xe6\x96\x87"},
  };
  std::string input;
  // Samples travel as hex, so the pipe carries plain ASCII and the child's locale cannot alter
  // them.
  for (const auto& c : cases) input += std::string(c.codec) + " " + zvt::hex(c.sample) + "\n";
  const zvt::ChildResult r = zvt::run_child(
      {"python3", "-I", "-S", "-c",
       "import sys\nfor l in sys.stdin.read().split('\\n')[:-1]:\n"
       "  c, h = l.split(' ')\n  print(bytes.fromhex(h).decode('utf-8').encode(c).hex())\n"},
      {}, input);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  size_t at = 0;
  for (const auto& c : cases) {
    const size_t end = r.out.find('\n', at);
    const std::vector<char> bytes = zvt::unhex(r.out.substr(at, end - at));
    at = end + 1;
    ui_html_state_t state{};
    // The code is written straight into the state, from which the conversion below takes its
    // charset.
    ASSERT_EQ(_ui_html_find_charset(c.name, &state.p.charset), 0) << c.name;
    // The vector has no terminating zero; the string supplies the one that the conversion needs.
    const std::string narrow(bytes.begin(), bytes.end());
    WCHAR* wide = _ui_html_text_to_wide(&state, narrow.c_str());
    EXPECT_EQ(u8(wide), c.sample) << c.name;
    freemem(wide);
  }
  int code = 0;
  EXPECT_EQ(_ui_html_find_charset("nonesuch", &code), -1);
  EXPECT_EQ(_ui_html_find_charset("unicodefffe", &code), 0);
  EXPECT_EQ(code, 3);
}

}  // namespace
