// Elements of a rich-text line: tokens, symbols, value tokens, keywords,
// image runs and capitals, the source length of each element, and the
// caret moved out of tokens and image names.
#include <gtest/gtest.h>

#include <string>

#include "richtext_fixture.h"
#include "rtlcore/memmgr.h"
#include "uistyles/richtext.h"

namespace {

using rtt::u8;
using rtt::w;

// Order matters: the expected strings print symbols by index, so "CUT" must stay I#0 and "COPY"
// I#1.
const char* kSymbols[] = {"CUT", "COPY"};
const WCHAR* const kKeywords[] = {u"IF", u"THEN"};

// Keeps the decoration and the line info that points to it in one object, so both live as long as
// the test's local variable.
struct LineInfo {
  ui_text_decor_t decor{};
  ui_text_info_t info{};
  LineInfo(bool symbols, WCHAR value, bool keywords, ui_text_run_t* runs) {
    info.token_start = u'[';
    info.token_end = u']';
    if (symbols) {
      info.symbol_count = 2;
      info.symbol_names = kSymbols;
      info.symbol_images = kSymbols;
    }
    decor.value_char = value;
    decor.value_color = -1;
    if (keywords) {
      decor.keyword_count = 2;
      decor.keywords = kKeywords;
      // These characters end a keyword: in "IF(x) IFFY THEN" the "(" lets "IF" match, while "IFFY"
      // stays text because "F" is no delimiter.
      for (int c : {' ', '(', ')'}) decor.delimiters[c] = 1;
    }
    decor.runs = runs;
    // This points into the object itself, so a copied LineInfo would still refer to the decor of
    // the one it was copied from.
    info.decor = &decor;
  }
};

// T(text) I(name) I#index V(token) K#index, a "b" after bold ones.
std::string elems_of(const std::string& text, const ui_text_info_t* info, std::string* lengths = nullptr) {
  const std::u16string t = w(text);
  ui_text_elem_t* elems = nullptr;
  int count = 0;
  if (_ui_text_to_elems(t.c_str(), info, &elems, &count) != 0) return "(none)";
  std::string s;
  for (int i = 0; i < count; ++i) {
    const ui_text_elem_t& e = elems[i];
    s += i > 0 ? " " : "";
    switch (e.kind) {
      case UI_ELEM_TEXT: s += "T(" + u8(e.text) + ")"; break;
      // An element from an image run carries a name, while one from a symbol is told apart by its
      // null image and printed by index.
      case UI_ELEM_IMAGE: s += e.image != nullptr ? "I(" + std::string(e.image) + ")" : "I#" + std::to_string(e.index); break;
      case UI_ELEM_VALUE: s += "V(" + u8(e.text) + ")"; break;
      default: s += "K#" + std::to_string(e.index); break;
    }
    if ((e.run.flags & UI_RUN_BOLD) != 0) s += "b";
    // Lengths count source characters, brackets included, so "[CUT]" gives 5. They must be taken
    // before the elements are freed.
    if (lengths != nullptr) *lengths += (i > 0 ? "," : "") + std::to_string(_ui_elem_source_length(&e, info));
  }
  _ui_elems_free(&elems, count);
  EXPECT_EQ(elems, nullptr);
  return s;
}

TEST(TextElements, TokensSymbolsValuesAndKeywords) {
  const LineInfo symbols(true, 0, false, nullptr);
  const LineInfo values(true, u'=', false, nullptr);
  const LineInfo keywords(false, 0, true, nullptr);
  // In each row the lengths add up to the length of the text: "a[x[CUT]]" gives 3 + 5 + 1 = 9.
  // Symbol names match by case, an unclosed token stays text, and an inner "[" restarts the token.
  const struct {
    const char* text;
    const ui_text_info_t* info;
    const char* elems;
    const char* lengths;
  } cases[] = {
      {"a[CUT]b", &symbols.info, "T(a) I#0 T(b)", "1,5,1"},
      {"a[cut]b", &symbols.info, "T(a[cut]b)", "7"},
      {"a[CUT", &symbols.info, "T(a[CUT)", "5"},
      {"a[x[CUT]]", &symbols.info, "T(a[x) I#0 T(])", "3,5,1"},
      {"[COPY][CUT]", &symbols.info, "I#1 I#0", "6,5"},
      {"x[w=5]y", &values.info, "T(x) V(w=5) T(y)", "1,5,1"},
      {"IF(x) IFFY THEN", &keywords.info, "K#0 T((x) IFFY ) K#1", "2,9,4"},
      {"plain", nullptr, "T(plain)", "5"},
      {"", &symbols.info, "T()", "0"},
  };
  for (const auto& c : cases) {
    std::string lengths;
    EXPECT_EQ(elems_of(c.text, c.info, &lengths), c.elems) << c.text;
    EXPECT_EQ(lengths, c.lengths) << c.text;
  }
  ui_text_elem_t* elems = nullptr;
  // Starts at a nonzero value so that the check for 0 proves the failing call resets the count.
  int count = 5;
  EXPECT_EQ(_ui_text_to_elems(nullptr, &symbols.info, &elems, &count), -1);
  EXPECT_EQ(count, 0);
}

TEST(TextElements, RunsGiveImagesCapitalsAndStylesAfterKeywords) {
  ui_text_run_t image = ui_run_plain();
  image.flags = UI_RUN_IMAGE;
  // The source "my\~icon" has 8 characters although the name "my icon" has 7, so both the run and
  // the reported length count the backslash.
  image.length = 8;
  ui_text_run_t caps = ui_run_plain();
  caps.flags = UI_RUN_CAPS;
  // The last run sets no length and takes the rest of the text, here "abc", which comes out as
  // capitals.
  image.next = &caps;
  const LineInfo with_image(false, 0, false, &image);
  std::string lengths;
  EXPECT_EQ(elems_of("my\\~iconabc", &with_image.info, &lengths), "I(my icon) T(ABC)");
  EXPECT_EQ(lengths, "8,3");

  ui_text_run_t plain = ui_run_plain();
  // Covers "IF ", so the blank after the keyword is a plain element and bold starts at "x". The
  // run boundary splits text that would otherwise be one element.
  plain.length = 3;
  ui_text_run_t bold = ui_run_plain();
  bold.flags = UI_RUN_BOLD;
  plain.next = &bold;
  const LineInfo with_keywords(false, 0, true, &plain);
  EXPECT_EQ(elems_of("IF x THEN y", &with_keywords.info), "K#0 T( ) T(x )b K#1b T( y)b");
}

TEST(TextElements, TheCaretLeavesTokensAndImageNames) {
  LineInfo values(true, u'=', false, nullptr);
  const struct {
    const char* text;
    int caret;
    int forward;
    // The token in "x[w=5]y" spans positions 1 to 6: a caret at 3 goes forward to 6 or back to 1,
    // and one already at 1 stays. "[cut]" is neither symbol nor value, so the caret stays inside
    // it.
    int after;
  } cases[] = {{"x[w=5]y", 3, 1, 6}, {"x[w=5]y", 3, 0, 1}, {"x[w=5]y", 1, 1, 1}, {"x[CUT]y", 2, 1, 6},
               {"x[cut]y", 2, 1, 2}, {"x]w=5]y", 3, 1, 3}};
  for (const auto& c : cases) {
    const std::u16string t = w(c.text);
    values.info.caret = c.caret;
    EXPECT_EQ(_ui_text_skip_token(t.c_str(), &values.info, c.forward), 0);
    EXPECT_EQ(values.info.caret, c.after) << c.text << " " << c.caret;
  }
  ui_text_run_t lead = ui_run_plain();
  lead.length = 2;
  ui_text_run_t image = ui_run_plain();
  image.flags = UI_RUN_IMAGE;
  // The run covers positions 2 to 7, "pic.p", so the caret at 4 leaves to 7 or 2. The run's length
  // decides this, not where the file name seems to end.
  image.length = 5;
  lead.next = &image;
  LineInfo runs(false, 0, false, &lead);
  const std::u16string t = u"abpic.pngcd";
  runs.info.caret = 4;
  _ui_text_skip_token(t.c_str(), &runs.info, 1);
  EXPECT_EQ(runs.info.caret, 7);
  // The call moves the caret in place, so it is put back inside the image before the other
  // direction is tried.
  runs.info.caret = 4;
  _ui_text_skip_token(t.c_str(), &runs.info, 0);
  EXPECT_EQ(runs.info.caret, 2);
}

}  // namespace
