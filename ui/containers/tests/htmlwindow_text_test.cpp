// The HTMLWindow's find and replace on plain text: each flag and direction
// against a table of cases, a pattern longer than the document (read from
// a buffer of exactly the document's size, so a read past its end is
// caught), and the ranges replace_text takes in either order.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "htmlwindow_text.h"

namespace {

using htmlw::find_request;

// The selection's ends are signed offsets and may lie outside the text. The expected result is the
// offset where the match begins, or -1 for none.
struct FindCase {
  const char* what;
  const char16_t* text;
  const char16_t* pattern;
  int anchor, caret;
  bool forward;
  int flags;
  int found;
};

TEST(HtmlWindowText, FindsFromTheSelectionByItsFlags) {
  using namespace htmlw;
  // With "one two one" and 0 to 3 selected, a forward search after the selection passes the match
  // at 0 and gives 8. kFindNoWrap alone also respects the position: from 5, "two" at 4 lies
  // behind, so the result is -1.
  const FindCase cases[] = {
      {"forward from the start", u"one two one", u"one", 0, 0, true, 0, 0},
      {"after the selection", u"one two one", u"one", 0, 3, true, kFindAfterSelection, 8},
      {"wraps to the start", u"one two one", u"one", 9, 9, true, kFindAfterSelection, 0},
      {"no wrap stops at the end", u"one two one", u"one", 9, 9, true, kFindAfterSelection | kFindNoWrap, -1},
      {"backward from the selection", u"one two one", u"one", 8, 11, false, kFindAfterSelection, 0},
      {"backward wraps to the end", u"one two", u"one", 0, 0, false, kFindAfterSelection, 0},
      {"backward without wrap stops at the start", u"one two", u"one", 0, 0, false,
       kFindAfterSelection | kFindNoWrap, -1},
      {"no wrap from the middle", u"one two one", u"two", 5, 5, true, kFindNoWrap, -1},
      {"case ignored", u"One two", u"one", 0, 0, true, 0, 0},
      {"case kept", u"One two one", u"one", 0, 0, true, kFindMatchCase, 8},
      {"whole words skip a longer word", u"someone one", u"one", 0, 0, true, kFindWholeWords, 8},
      {"whole words only inside a word", u"someone", u"one", 0, 0, true, kFindWholeWords, -1},
      {"not there", u"abc", u"x", 0, 0, true, 0, -1},
      {"empty pattern", u"abc", u"", 0, 0, true, 0, -1},
      {"selection beyond the text", u"abc abc", u"abc", 50, 60, true, kFindAfterSelection, 0},
      {"selection before the text", u"abc abc", u"abc", -5, -2, false, 0, 0},
  };
  for (const FindCase& t : cases) {
    // A failed EXPECT_EQ does not end the loop, so the trace tells which row failed.
    SCOPED_TRACE(t.what);
    EXPECT_EQ(find(find_request{t.text, t.pattern, t.anchor, t.caret, t.forward, t.flags}), t.found);
  }
}

TEST(HtmlWindowText, APatternLongerThanTheDocumentIsNotFound) {
  // The document in a block of exactly its size.
  const std::u16string source = u"abc";
  // A u16string keeps a terminator after its last character, so reading one unit too far there
  // would stay in bounds; this block has none.
  const auto block = std::make_unique<char16_t[]>(source.size());
  source.copy(block.get(), source.size());
  const std::u16string_view text(block.get(), source.size());
  // The selection covers all three characters, so a forward search after it starts at the very
  // end.
  for (int flags : {0, htmlw::kFindAfterSelection, htmlw::kFindNoWrap, htmlw::kFindWholeWords}) {
    for (bool forward : {true, false}) {
      EXPECT_EQ(htmlw::find(find_request{text, u"abcd", 0, 3, forward, flags}), -1) << flags << forward;
    }
  }
}

struct ReplaceCase {
  int start, end;
  const char16_t* result;
};

TEST(HtmlWindowText, ReplacesTheRangeInEitherOrder) {
  // An end of -1 means the text's end: {2, -1} gives "abX". Taken as a plain offset and swapped,
  // it would give "Xcde". A negative start counts as 0, and offsets beyond the text stop at 5, so
  // {9, 99} appends.
  const ReplaceCase cases[] = {
      {1, 3, u"aXde"},   {3, 1, u"aXde"},     {2, -1, u"abX"},  {-4, 2, u"Xcde"},
      {9, 99, u"abcdeX"}, {0, 0, u"Xabcde"}, {5, 5, u"abcdeX"},
  };
  for (const ReplaceCase& t : cases) {
    EXPECT_EQ(htmlw::replaced(u"abcde", t.start, t.end, u"X"), t.result) << t.start << " " << t.end;
  }
}

}  // namespace
