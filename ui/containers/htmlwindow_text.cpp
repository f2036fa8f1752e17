/*
 * Searches and splices UTF-16 text and keeps no state between calls. find turns the selection and
 * the flags into a first start position, then walks one position at a time in the wanted direction
 * while matches judges the text there. A walk that reaches the end may go round once and stops
 * before its first position comes up again. replaced cuts a range out of a string and puts another
 * text in its place.
 */
#include "htmlwindow_text.h"

#include <algorithm>
#include <cwctype>

namespace htmlw {

namespace {

char16_t folded(char16_t c) { return static_cast<char16_t>(std::towlower(static_cast<wint_t>(c))); }
bool white(char16_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

// Reads text[at + i] without a bounds check, so the caller must keep at + pattern size within the
// text; find does so by holding at between 0 and last.
bool matches(const find_request& r, size_t at) {
  const size_t m = r.pattern.size();
  for (size_t i = 0; i < m; ++i) {
    const char16_t a = r.text[at + i], b = r.pattern[i];
    if ((r.flags & kFindMatchCase) != 0 ? a != b : folded(a) != folded(b)) return false;
  }
  if ((r.flags & kFindWholeWords) == 0) return true;
  if (at > 0 && !white(r.text[at - 1])) return false;
  return at + m >= r.text.size() || white(r.text[at + m]);
}

}  // namespace

int find(const find_request& r) {
  const auto n = static_cast<long long>(r.text.size()), m = static_cast<long long>(r.pattern.size());
  // A pattern longer than the text has no place to start: nothing is read.
  if (m == 0 || m > n) return -1;
  const long long last = n - m;
  const long long wrap = r.forward ? 0 : last;
  const long long low = std::min(r.anchor, r.caret), high = std::max(r.anchor, r.caret);
  long long s = r.forward && (r.flags & kFindAfterSelection) != 0 ? high : low;
  const bool no_wrap = (r.flags & kFindNoWrap) != 0;
  if (s < 0) s = 0;
  // Going round to the start is a wrap too.
  if (s > last) {
    if (no_wrap && r.forward) return -1;
    s = wrap;
  }
  if ((r.flags & kFindAfterSelection) != 0 && !r.forward) {
    s -= 1;
    if (s < 0) {
      if (no_wrap) return -1;
      s = last;
    }
  }
  bool wrapped = false;
  for (long long at = s;;) {
    if (matches(r, static_cast<size_t>(at))) return static_cast<int>(at);
    long long next = at + (r.forward ? 1 : -1);
    if (next < 0 || next > last) {
      // A walk that began at the wrap position has already covered the whole text. Otherwise, with
      // last 7 and a forward start at 5, the order is 5, 6, 7, 0 to 4, and the walk ends when next
      // is 5 again.
      if (no_wrap || s == wrap || wrapped) return -1;
      next = wrap;
      wrapped = true;
    }
    if (next == s) return -1;
    at = next;
  }
}

std::u16string replaced(std::u16string_view s, int start, int end, std::u16string_view text) {
  const auto length = static_cast<long long>(s.size());
  // The ends may come in either order: replacing 4 to 1 of "abcdef" by "X" gives "aXef".
  const long long a = std::clamp<long long>(start, 0, length);
  const long long b = end < 0 ? length : std::clamp<long long>(end, 0, length);
  std::u16string out(s.substr(0, static_cast<size_t>(std::min(a, b))));
  out += text;
  out += s.substr(static_cast<size_t>(std::max(a, b)));
  return out;
}

}  // namespace htmlw
