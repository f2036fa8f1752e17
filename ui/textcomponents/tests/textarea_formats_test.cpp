// Character formats of a rich TextArea: summaries of a range, the list of
// its stretches, formats applied to runs, and the short records of
// version-1 callers.
#include <cstring>

#include "textarea_fixture.h"

namespace ta_tests {
namespace {

// Builds rich TextAreas from markup, reads or changes their formats through records, and compares
// the result with an expected list of stretches. In a record the mask says which flags are meant
// and the values say whether they are on. Calls on the selection need it set beforehand and take
// their range from it, while the other calls use the record's start and length. The record's
// version decides how many bytes are exchanged, so the tests check both sizes and refuse an
// unknown one.
constexpr uint32_t kBoldMask = 0x4, kItalicMask = 0x8, kBold = 0x1, kItalic = 0x2;
constexpr uint32_t kUser1 = 0x10000, kUserBits = 0xFF0000;

// A suite of its own, so it needs its own instantiation at the end over the same display types.
class FormatTest : public TextAreaTest {
 protected:
  /// A TextArea that reads its text as markup.
  DBHandle rich(const char16_t* markup) {
    const DBHandle c = make(markup);
    // The markup is stored before this mode is set, so switching it on has to read the text
    // already held. Afterwards the value no longer contains the tags.
    EXPECT_EQ(set(c, UI_rich_text_Attr, 2), 0);
    return c;
  }
};

// The defaults name no range and no flag, with all value bits set. Fields without a parameter,
// such as the user values, start at zero.
ui_text_format_t record(int version, int start = -1, int length = -1, uint32_t mask = 0,
                        uint32_t values = ~0u) {
  ui_text_format_t f{};
  f.version = version;
  f.start = start;
  f.length = length;
  f.mask = mask;
  f.values = values;
  return f;
}

// The part of a listed record that the tests compare; version and user values are left out.
struct Stretch {
  int start, length;
  uint32_t mask, values;
  bool operator==(const Stretch&) const = default;
};

// Lets a failed comparison print readable stretches instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Stretch& s) {
  return os << "{" << s.start << "," << s.length << "," << s.mask << "," << s.values << "}";
}

// The stretches of the whole text as get_text_format lists them.
std::vector<Stretch> stretches(DBHandle c, int version = 2) {
  // A length of -1 from start 0 reaches to the end of the text.
  ui_text_format_t f = record(version, 0, -1);
  int count = -1;
  void* list = nullptr;
  EXPECT_EQ(textarea_get_text_format(c, &f, &count, &list), 0);
  std::vector<Stretch> out;
  // The list is packed by the size of the version asked for. Stepping by the size of the full
  // struct would miss the second entry of a version-1 list.
  const size_t size = version == 1 ? UI_TEXT_FORMAT_V1_SIZE : UI_TEXT_FORMAT_V2_SIZE;
  for (int i = 0; i < count; ++i) {
    ui_text_format_t r{};
    // Copies only the bytes the entry has; the rest of r stays zero.
    std::memcpy(&r, static_cast<const char*>(list) + static_cast<size_t>(i) * size, size);
    EXPECT_EQ(r.version, version);
    out.push_back({r.start, r.length, r.mask, r.values});
  }
  // The list is allocated for the caller, who frees it.
  freemem(list);
  return out;
}

// The text is "bold plain" and "x", with the break at 10 and "x" at 11. A flag stays in the mask
// only if the whole range agrees on it: 2 to 6 takes in "ld" and " p", so bold drops out of the
// mask and its value is 0.
TEST_P(FormatTest, TheSelectionIsSummarisedFlagByFlag) {
  struct Row {
    int anchor, caret;
    uint32_t bold_mask, bold_value;
    const char* why;
  } const rows[] = {
      {0, 4, kBoldMask, kBold, "bold throughout"},
      {2, 6, 0, 0, "bold and plain"},
      {6, 9, kBoldMask, 0, "plain throughout"},
      {3, 3, kBoldMask, kBold, "empty: the character before"},
      {5, 5, kBoldMask, 0, "empty after the blank: the blank"},
      {11, 11, kBoldMask, kBold, "empty at a line start: the character after"},
  };
  const DBHandle c = rich(u"<B>bold</B> plain\n<B>x</B>");
  for (const Row& r : rows) {
    textarea_set_selection_quiet(c, r.anchor, r.caret);
    // The 7s and zeros are there to be overwritten: start and length must come back as -1.
    ui_text_format_t f = record(2, 7, 7, 0, 0);
    ASSERT_EQ(textarea_get_selection_format(c, &f), 0);
    EXPECT_EQ(f.mask & kBoldMask, r.bold_mask) << r.why;
    EXPECT_EQ(f.values & kBold, r.bold_value) << r.why;
    // Italic is off everywhere: uniformly off.
    EXPECT_EQ(f.mask & kItalicMask, kItalicMask) << r.why;
    EXPECT_EQ(f.values & kItalic, 0u) << r.why;
    EXPECT_EQ(std::make_pair(f.start, f.length), std::make_pair(-1, -1)) << r.why;
  }
}

TEST_P(FormatTest, TheTextIsListedStretchByStretch) {
  const DBHandle c = rich(u"<B>ab</B>cd<I>e</I>");
  // A listed stretch names just the flags that are on, so plain text has mask 0. The summary of a
  // selection differs: there a flag that is off throughout is in the mask.
  const std::vector<Stretch> want = {
      {0, 2, kBoldMask, kBold}, {2, 2, 0, 0}, {4, 1, kItalicMask, kItalic}};
  EXPECT_EQ(stretches(c), want);
  EXPECT_EQ(stretches(c, 1), want);
  // Applied to a plain text the list gives the same formatting.
  const DBHandle copy = rich(u"vwxyz");
  ui_text_format_t f = record(2, 0, -1);
  int count = 0;
  void* list = nullptr;
  ASSERT_EQ(textarea_get_text_format(c, &f, &count, &list), 0);
  ASSERT_EQ(textarea_set_text_format(copy, &f, count, list), 0);
  freemem(list);
  EXPECT_EQ(stretches(copy), want);
}

// The text is "bix", a break and "yz", six characters in all. Clearing bold over the first four
// must leave the italic of "bi" alone, which is why the list then has an italic stretch and a
// plain one.
TEST_P(FormatTest, AFormatChangesOnlyWhatItsMaskNames) {
  const DBHandle c = rich(u"<B><I>bi</I></B>x\nyz");
  textarea_set_selection_quiet(c, 0, 4);
  // Start and length 0 don't matter here: the selection, 0 to 4, is what gets changed.
  const ui_text_format_t unbold = record(2, 0, 0, kBoldMask, 0);
  ASSERT_EQ(textarea_set_selection_format(c, &unbold), 0);
  EXPECT_EQ(stretches(c), (std::vector<Stretch>{{0, 2, kItalicMask, kItalic}, {2, 4, 0, 0}}));
  // Across a line break: bold from "x" to "y", the break included.
  const ui_text_format_t bold = record(2, 2, 3, kBoldMask, kBold);
  ASSERT_EQ(textarea_apply_format(c, &bold, 0), 1);
  EXPECT_EQ(
      stretches(c),
      (std::vector<Stretch>{{0, 2, kItalicMask, kItalic}, {2, 3, kBoldMask, kBold}, {5, 1, 0, 0}}));
  // The lines are measured as a TextArea given the same markup measures them.
  const DBHandle fresh = rich(value(c, UI_rich_value_Attr).c_str());
  EXPECT_EQ(ints(c, kValueWidths), ints(fresh, kValueWidths));
  EXPECT_EQ(value(c), u"bix\nyz");
}

TEST_P(FormatTest, TheSameFormatTwiceChangesNothing) {
  const DBHandle c = rich(u"abc");
  const ui_text_format_t bold = record(2, 0, 2, kBoldMask, kBold);
  EXPECT_EQ(textarea_apply_format(c, &bold, 0), 1);
  EXPECT_EQ(get(c, UI_value_changed_Attr), 3);
  // Called for its effect only: inquiring the rich value resets the changed mark, so that a later
  // change can be seen.
  value(c, UI_rich_value_Attr);
  ASSERT_EQ(get(c, UI_value_changed_Attr), 0);
  // Returns 0 because nothing differs, and the changed mark must stay 0 as well.
  EXPECT_EQ(textarea_apply_format(c, &bold, 0), 0);
  EXPECT_EQ(get(c, UI_value_changed_Attr), 0);
  // Not editable: only forced.
  ASSERT_EQ(set(c, UI_editable_Attr, 0), 0);
  const ui_text_format_t italic = record(2, 0, 1, kItalicMask, kItalic);
  EXPECT_EQ(textarea_apply_format(c, &italic, 0), 0);
  // The last argument forces the change on a component that isn't editable.
  EXPECT_EQ(textarea_apply_format(c, &italic, 1), 1);
}

// A user value is a flag bit together with a number in the user array. Version-1 records have no
// room for the number, so they neither report the bit nor clear it.
TEST_P(FormatTest, VersionOneCallersNeverSeeUserValues) {
  const DBHandle c = rich(u"abc");
  ui_text_format_t tag = record(2, 0, 0, kUser1, kUser1);
  tag.user[0] = 7;
  textarea_set_selection_quiet(c, 0, 2);
  ASSERT_EQ(textarea_set_selection_format(c, &tag), 0);
  ui_text_format_t v2 = record(2);
  ASSERT_EQ(textarea_get_selection_format(c, &v2), 0);
  EXPECT_EQ(v2.mask & kUser1, kUser1);
  EXPECT_EQ(v2.user[0], 7u);
  ui_text_format_t v1 = record(1);
  // A marker beyond the end of the short record; it must still be 99 after the call.
  v1.user[0] = 99;
  ASSERT_EQ(textarea_get_selection_format(c, &v1), 0);
  EXPECT_EQ(v1.mask & kUserBits, 0u);
  EXPECT_EQ(v1.values & kUserBits, 0u);
  EXPECT_EQ(v1.user[0], 99u) << "past the short record nothing is written";
  EXPECT_EQ(v1.version, 1);
  for (const Stretch& s : stretches(c, 1)) EXPECT_EQ((s.mask | s.values) & kUserBits, 0u);
  EXPECT_EQ(stretches(c, 2).front(), (Stretch{0, 2, kUser1, kUser1}));
  // A version-1 record cannot take a user value away.
  const ui_text_format_t untag = record(1, 0, 0, kUser1, 0);
  // The call succeeds, yet the user bit in its mask has no effect.
  ASSERT_EQ(textarea_set_selection_format(c, &untag), 0);
  EXPECT_EQ(stretches(c, 2).front(), (Stretch{0, 2, kUser1, kUser1}));
}

TEST_P(FormatTest, PlainTextAndUnknownRecords) {
  const DBHandle c = make(u"abc");
  textarea_set_selection_quiet(c, 0, 3);
  // Values start at 0, so finding all bits set afterwards proves that the call wrote the record
  // even for plain text.
  ui_text_format_t f = record(2, 5, 5, 0, 0);
  ASSERT_EQ(textarea_get_selection_format(c, &f), 0);
  EXPECT_EQ(f.mask, 0u) << "the record as made";
  EXPECT_EQ(f.values, ~0u);
  const ui_text_format_t bold = record(2, 0, 0, kBoldMask, kBold);
  // On plain text this is accepted without doing anything, and the component doesn't count as
  // changed.
  EXPECT_EQ(textarea_set_selection_format(c, &bold), 0);
  EXPECT_EQ(get(c, UI_value_changed_Attr), 0);
  // Any version other than the known ones is refused with -1, as are a missing record and a
  // missing count.
  ui_text_format_t v3 = record(3);
  int count = 0;
  void* list = nullptr;
  EXPECT_EQ(textarea_get_selection_format(c, &v3), -1);
  EXPECT_EQ(textarea_set_selection_format(c, nullptr), -1);
  EXPECT_EQ(textarea_get_text_format(c, &v3, &count, &list), -1);
  EXPECT_EQ(textarea_set_text_format(c, &v3, 1, &bold), -1);
  ui_text_format_t v2 = record(2);
  EXPECT_EQ(textarea_get_text_format(c, &v2, nullptr, &list), -1);
}

INSTANTIATE_TEST_SUITE_P(Types, FormatTest, display_types(), display_name);

}  // namespace
}  // namespace ta_tests
