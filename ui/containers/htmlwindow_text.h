// The HTMLWindow's text operations on plain wide text: finding a pattern in
// the document's text from the selection, and the text that replacing a
// range of String gives. Pure functions; the class gives them the text.
#pragma once

#include <string>
#include <string_view>

namespace htmlw {

// find_text's flags.
constexpr int kFindAfterSelection = 0x2, kFindWholeWords = 0x10, kFindMatchCase = 0x20, kFindNoWrap = 0x80;

struct find_request {
  std::u16string_view text;
  std::u16string_view pattern;
  int anchor = 0, caret = 0;  // the selection's ends in text
  bool forward = true;
  int flags = 0;
};
/// Where the pattern is found first from the selection, wrapping once
/// unless kFindNoWrap; -1 when it is not (also for an empty pattern, or
/// one longer than the text).
int find(const find_request& r);

/// s with [min(start, end), max(start, end)) replaced by text, each end
/// clamped to the text (a negative end is its end).
std::u16string replaced(std::u16string_view s, int start, int end, std::u16string_view text);

}  // namespace htmlw
