// Direction analysis and reordering of rich-text lines: changes, numbers,
// mirrored brackets, and units (tokens, image names, surrogate pairs) that
// keep their order, with the runs following their characters.
#include <gtest/gtest.h>

#include <string>

#include "intl/i18n.h"
#include "richtext_fixture.h"
#include "rtlcore/memmgr.h"
#include "uiplatform/textutil.h"
#include "uistyles/richtext.h"

namespace {

using rtt::u8;
using rtt::w;

// Hebrew alef, bet, gimel.
const std::string kAlef = "\xd7\x90";
const std::string kBet = "\xd7\x91";
const std::string kGimel = "\xd7\x92";
// One code point outside the basic plane, so it takes two UTF-16 units. Reversing it unit by unit
// would swap the surrogates and break the character.
const std::string kSmile = "\xf0\x9f\x98\x80";

// Right-to-left letters are known once the text module's Unicode classes
// are in place.
class Bidi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { i18n_static_start(); }
};

// Joins the positions returned by the analysis as "3,6" and its number list as "(start,length)"
// pairs. For "12" followed by two Hebrew letters the numbers read "(0,2)": two digits from index
// 0.
std::string changes_of(const std::string& text, int flags, const ui_text_info_t* info = nullptr,
                       std::string* numbers = nullptr) {
  const std::u16string t = w(text);
  int* changes = nullptr;
  int count = 0;
  int* nums = nullptr;
  const int n = _ui_bidi_analyze(t.c_str(), info, flags, &changes, &count, &nums);
  std::string s;
  for (int i = 0; i < n; ++i) s += (i > 0 ? "," : "") + std::to_string(changes[i]);
  if (numbers != nullptr) {
    numbers->clear();
    // count is the number of ints, not of pairs, so the loop steps by two and stops before a half
    // pair.
    for (int i = 0; i + 1 < count; i += 2) *numbers += "(" + std::to_string(nums[i]) + "," + std::to_string(nums[i + 1]) + ")";
  }
  freemem(changes);
  freemem(nums);
  return s;
}

std::string reorder(const std::string& text, int flags, const ui_text_info_t* info = nullptr,
                    std::string* runs = nullptr) {
  const std::u16string t = w(text);
  WCHAR* out = nullptr;
  ui_text_run_t* r = nullptr;
  // A zero return gives "(same)" and leaves *runs unwritten. That differs from a reordering that
  // yields the same characters: "ab", U+200F, "cd" has changes at 3 and 4 and comes back as its
  // own text, not as "(same)".
  if (_ui_bidi_reorder(t.c_str(), info, flags, &out, &r) == 0) return "(same)";
  const std::string s = u8(out);
  if (runs != nullptr) *runs = rtt::dump_runs(r);
  freemem(out);
  _ui_runs_free(&r);
  return s;
}

TEST_F(Bidi, ChangesNumbersAndReorderedLines) {
  // Changes are indices where the direction flips, starting from left-to-right unless UI_TEXT_RTL
  // is given. In "abc", three Hebrew letters, " xyz" it flips at 3 and back at 6. With UI_TEXT_RTL
  // the roles swap: Hebrew stays in place while Latin stretches and digits are reversed, so "12"
  // becomes "21".
  const struct {
    std::string text;
    int flags;
    const char* changes;
    const char* numbers;
    std::string visual;
  } cases[] = {
      {"plain latin text", 0, "", "", "(same)"},
      {"abc" + kAlef + kBet + kGimel + " xyz", 0, "3,6", "", "abc" + kGimel + kBet + kAlef + " xyz"},
      {"12" + kAlef + kBet, 0, "0", "(0,2)", kBet + kAlef + "12"},
      {"abc " + kAlef + kBet + " ", 0, "4,6", "", "abc " + kBet + kAlef + " "},
      {kAlef + "(" + kBet + ")", 0, "0,3", "", kBet + ")" + kAlef + ")"},
      {kAlef + " 12, " + kBet, 0, "0", "(2,2)", kBet + " ,12 " + kAlef},
      {"a" + kSmile + "b", UI_TEXT_RTL, "0", "", "b" + kSmile + "a"},
      {kAlef + "x\ty" + kBet, 0, "0,1,4", "", kAlef + "x\ty" + kBet},
      {"ab\xe2\x80\x8f" "cd", 0, "3,4", "", "ab\xe2\x80\x8f" "cd"},
      {"abc" + kAlef + kBet, UI_TEXT_VISUAL, "", "", "(same)"},
      {kAlef + kBet + "12", UI_TEXT_RTL, "", "(2,2)", kAlef + kBet + "21"},
  };
  for (const auto& c : cases) {
    std::string numbers;
    EXPECT_EQ(changes_of(c.text, c.flags, nullptr, &numbers), c.changes) << c.text;
    EXPECT_EQ(numbers, c.numbers) << c.text;
    EXPECT_EQ(reorder(c.text, c.flags), c.visual) << c.text;
  }
}

TEST_F(Bidi, TokenDelimitersStayAndImageNamesAreUnits) {
  const char* names[] = {"CUT", "COPY"};
  ui_text_info_t info{};
  info.token_start = u'[';
  info.token_end = u']';
  info.symbol_count = 2;
  info.symbol_names = names;
  info.symbol_images = names;
  // The same brackets under three conditions: around a known image name the whole "[CUT]" stays
  // readable; without info they are mirrored as punctuation; as token delimiters around other text
  // they move but keep their shape.
  EXPECT_EQ(reorder(kAlef + "[CUT]" + kBet, 0, &info), kBet + "[CUT]" + kAlef);
  EXPECT_EQ(reorder(kAlef + "[" + kBet + "]" + kGimel, 0, nullptr), kGimel + "[" + kBet + "]" + kAlef);
  EXPECT_EQ(reorder(kAlef + "[" + kBet + "]" + kGimel, 0, &info), kGimel + "]" + kBet + "[" + kAlef);

  // The runs cover alef (1), the image "a(b)" (4) and bet, which is bold. After reordering bet
  // leads, so the bold run comes first with length 1, and the plain run now ends the list with
  // length 0, covering what remains.
  ui_text_run_t first = ui_run_plain();
  first.length = 1;
  ui_text_run_t image = ui_run_plain();
  image.flags = UI_RUN_IMAGE;
  image.length = 4;
  ui_text_run_t rest = ui_run_plain();
  rest.flags = UI_RUN_BOLD;
  first.next = &image;
  image.next = &rest;
  ui_text_decor_t decor{};
  decor.runs = &first;
  ui_text_info_t with_runs{};
  with_runs.decor = &decor;
  std::string runs;
  EXPECT_EQ(reorder(kAlef + "a(b)" + kBet, 0, &with_runs, &runs), kBet + "a(b)" + kAlef);
  EXPECT_EQ(runs, "b:1 | img:4 | :0");
}

}  // namespace
