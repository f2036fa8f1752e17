// Searches, wildcard matches, copies that change the text, fields, Replace
// and numbers of the shared string. Positions count characters (multibyte
// aware for narrow text, units for wide text).
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "btkstring_internal.h"
#include "btkxarray.h"
#include "rtlcore/print.h"

namespace {

// Searches, matches, cuts, edits and formats the string for both widths, leaving everything that
// depends on the width to the rules type. Searches work on unit offsets and turn them into
// character positions at the end; edits turn positions into offsets first, through Bytes. The
// field methods share one walker that reports each field's offsets to a callback. Methods that
// write in place call MakeUnique beforehand, since the buffer may be shared with other strings,
// and results that could overlap their source are built in a separate string and then moved in.
template <class Ch>
using rules = btk_str_rules<Ch>;

// Needs no length for text: its terminator differs from any unit of a prefix without zeros, so the
// loop stops there.
template <class Ch>
bool starts_with_at(const Ch* text, const Ch* prefix, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (text[i] != prefix[i]) return false;
  return true;
}

// One pattern element against the character at t; next gets the pattern
// position after the element.
template <class Ch>
bool match_one(const Ch* p, const Ch* t, const Ch** next) {
  // Advances one pattern unit only; the caller steps over the whole text character, however many
  // bytes it has.
  if (*p == '?') {
    *next = p + 1;
    return true;
  }
  // Makes the next character literal, so "\*" matches a star. A backslash that ends the pattern
  // falls through and matches itself.
  if (*p == '\\' && p[1] != 0) {
    const Ch* literal = p + 1;
    *next = literal + rules<Ch>::char_length(literal);
    return rules<Ch>::compare_char(literal, t) == 0;
  }
  if (*p == '[') {
    // The first ']' closes the set, even right after the '[', so "[]" is a set that matches
    // nothing.
    const Ch* close = p + 1;
    while (*close != 0 && *close != ']') close += rules<Ch>::char_length(close);
    if (*close == ']') {
      bool hit = false;
      for (const Ch* q = p + 1; q < close;) {
        const Ch* low = q;
        const Ch* after = q + rules<Ch>::char_length(q);
        // A '-' makes a range only with a character after it inside the set: "[a-c]" takes a to c,
        // while "[a-]" takes a or '-'.
        if (*after == '-' && after + 1 < close) {
          const Ch* high = after + 1;
          q = high + rules<Ch>::char_length(high);
          if (rules<Ch>::compare_char(t, low) >= 0 && rules<Ch>::compare_char(t, high) <= 0) hit = true;
        } else {
          q = after;
          if (rules<Ch>::compare_char(t, low) == 0) hit = true;
        }
      }
      *next = close + 1;
      return hit;
    }
    // An unclosed '[' is an ordinary character.
  }
  *next = p + rules<Ch>::char_length(p);
  return rules<Ch>::compare_char(p, t) == 0;
}

// Every '*' but the last tried can only ever need to take more characters,
// so backtracking to the last '*' gives the same answer as trying every
// split recursively, in O(text x pattern).
template <class Ch>
bool wildcard_match(const Ch* t, const Ch* p) {
  const Ch* star_p = nullptr;
  const Ch* star_t = nullptr;
  while (*t != 0) {
    if (*p == '*') {
      while (*p == '*') ++p;
      // Records where to resume: the pattern after the star and the first text character it has
      // not taken.
      star_p = p;
      star_t = t;
      continue;
    }
    const Ch* next;
    // A pattern used up while text remains counts as a mismatch and goes to the backtracking
    // below.
    if (*p != 0 && match_one(p, t, &next)) {
      p = next;
      t += rules<Ch>::char_length(t);
      continue;
    }
    if (star_p == nullptr) return false;
    star_t += rules<Ch>::char_length(star_t);
    t = star_t;
    p = star_p;
  }
  while (*p == '*') ++p;
  return *p == 0;
}

// Walks the fields of text (len units) and calls visit(index, start, end)
// for each, in order, until visit returns false. Returns the fields visited.
template <class Ch, class Visit>
int walk_fields(const Ch* text, int len, const Ch* separator, int flags, Visit visit) {
  if (len == 0) return 0;
  const bool whole = (flags & BTK_FIELD_STRING) != 0;
  const bool every = (flags & BTK_FIELD_EVERY) != 0;
  const size_t seplen = separator == nullptr ? 0 : rules<Ch>::length(separator);
  // Without a separator nothing can split, so the whole text is field 0.
  if (seplen == 0) {
    visit(0, 0, len);
    return 1;
  }
  int count = 0;
  bool any_text = false;  // a non-empty field was seen
  // An empty piece before the first separator or after the last one is a
  // field only when its flag says so; with a character set and runs, the
  // trailing one counts only for a text made of separators alone.
  auto piece = [&](int start, int end, bool first, bool last) {
    if (start == end) {
      // Returning true without calling visit skips the piece, and it uses up no index.
      if (first && !(flags & BTK_FIELD_LEADING)) return true;
      if (last) {
        if (!(flags & BTK_FIELD_TRAILING)) return true;
        if (!whole && !every && any_text) return true;
      }
    } else {
      any_text = true;
    }
    // The index advances before visit can stop the walk, so the returned count includes the field
    // it stopped at.
    return visit(count++, start, end);
  };
  int start = 0;
  bool first = true;
  for (;;) {
    int sep_begin = -1, sep_end = -1;
    if (whole) {
      const Ch* hit = rules<Ch>::find(text + start, separator);
      if (hit != nullptr && hit < text + len) {
        sep_begin = static_cast<int>(hit - text);
        sep_end = sep_begin + static_cast<int>(seplen);
        // Joins adjacent separators into one: with "ab" in "xababy" the separator grows from 1..3
        // to 1..5, leaving "x" and "y".
        if (!every)
          while (sep_end + static_cast<int>(seplen) <= len && starts_with_at(text + sep_end, separator, seplen))
            sep_end += static_cast<int>(seplen);
      }
    } else {
      const int skip = rules<Ch>::cspan(text + start, separator);
      if (start + skip < len) {
        sep_begin = start + skip;
        // Steps over the whole separator character, which may take several bytes in narrow text.
        sep_end = sep_begin + rules<Ch>::char_length(text + sep_begin);
        if (!every) sep_end += rules<Ch>::span(text + sep_end, separator);
      }
    }
    if (sep_begin < 0) {
      // With no separator at all the one piece is the non-empty text.
      if (first)
        visit(count++, start, len);
      else
        piece(start, len, false, true);
      return count;
    }
    if (!piece(start, sep_begin, first, false)) return count;
    first = false;
    // The separator has at least one unit, so start moves forward on each round and the walk ends.
    start = sep_end;
  }
}

}  // namespace

// Turns a count of characters into a count of units, stopping at the end of the text. Substring
// and ReplaceRange rely on this to clamp positions that lie too far right.
template <class Ch>
int btkStringT<Ch>::Bytes(const Ch* text, int n) {
  return n <= 0 ? 0 : rules<Ch>::byte_count(text, n);
}

template <class Ch>
bool btkStringT<Ch>::StartsWith(const Ch* text) const {
  // No prefix is treated like an empty one, which any text starts with.
  if (text == nullptr) return true;
  return starts_with_at(Text(), text, rules<Ch>::length(text));
}

template <class Ch>
bool btkStringT<Ch>::EndsWith(const Ch* text) const {
  if (text == nullptr) return true;
  const size_t n = rules<Ch>::length(text);
  const size_t own = static_cast<size_t>(Length());
  if (n > own) return false;
  return starts_with_at(Text() + own - n, text, n);
}

template <class Ch>
int btkStringT<Ch>::CharCount() const {
  return rules<Ch>::char_count(Text());
}

template <class Ch>
int btkStringT<Ch>::Find(const Ch* text) const {
  if (text == nullptr) return -1;
  const Ch* s = Text();
  const Ch* hit = rules<Ch>::find(s, text);
  // The offset becomes a character position: after one two-byte character, a hit at offset 2 is
  // position 1.
  return hit == nullptr ? -1 : rules<Ch>::char_count_n(s, static_cast<int>(hit - s));
}

template <class Ch>
int btkStringT<Ch>::FindLast(const Ch* text) const {
  if (text == nullptr) return -1;
  const Ch* s = Text();
  const Ch* last = nullptr;
  for (const Ch* from = s;;) {
    const Ch* hit = rules<Ch>::find(from, text);
    if (hit == nullptr) break;
    last = hit;
    // An empty search text hits at every position; stopping at the terminator keeps the next step
    // inside the buffer and yields the end position.
    if (*hit == 0) break;
    // Moves on by one character, not by the length of the hit, so overlapping hits count: "aa" is
    // last found in "aaa" at 1.
    from = hit + rules<Ch>::char_length(hit);
  }
  return last == nullptr ? -1 : rules<Ch>::char_count_n(s, static_cast<int>(last - s));
}

template <class Ch>
int btkStringT<Ch>::FindChar(Ch c) const {
  const Ch* s = Text();
  const int n = Length();
  // The terminator is outside the range, so searching for 0 gives -1.
  for (int i = 0; i < n; ++i)
    if (s[i] == c) return rules<Ch>::char_count_n(s, i);
  return -1;
}

template <class Ch>
bool btkStringT<Ch>::Matches(const Ch* pattern) const {
  if (pattern == nullptr) return false;
  return wildcard_match(Text(), pattern);
}

// Both ends are included, and a negative to means the end of the text: 1 to 3 of "hello" is "ell".
// A start past the end gives an empty string.
template <class Ch>
btkStringT<Ch> btkStringT<Ch>::Substring(int from, int to) const {
  if (from < 0) from = 0;
  btkStringT out;
  if (to >= 0 && to < from) {
    out.InitEmpty();
    return out;
  }
  const Ch* s = Text();
  const int begin = Bytes(s, from);
  const int end = to < 0 ? Length() : begin + Bytes(s + begin, to - from + 1);
  out.Assign(s + begin, end - begin);
  return out;
}

// The two ends differ: newlines are removed only at the back, so "\n a \n" becomes "\n a".
template <class Ch>
btkStringT<Ch> btkStringT<Ch>::Trimmed() const {
  const Ch* s = Text();
  int begin = 0, end = Length();
  while (begin < end && (s[begin] == ' ' || s[begin] == '\t')) ++begin;
  while (end > begin && (s[end - 1] == '\t' || s[end - 1] == '\n' || s[end - 1] == ' ')) --end;
  btkStringT out;
  out.Assign(s + begin, end - begin);
  return out;
}

template <class Ch>
btkStringT<Ch> btkStringT<Ch>::Lowered() const {
  btkStringT out(*this);
  if (out.IsEmpty()) {
    out.InitEmpty();
    return out;
  }
  // The copy still shares its buffer with this string; a private one of the same size must exist
  // before the letters are changed in place.
  out.MakeUnique(out.Rep()->size);
  rules<Ch>::lower(out.text_);
  return out;
}

template <class Ch>
btkStringT<Ch> btkStringT<Ch>::Uppered() const {
  btkStringT out(*this);
  if (out.IsEmpty()) {
    out.InitEmpty();
    return out;
  }
  // As in Lowered, the shared buffer must be split before it is written.
  out.MakeUnique(out.Rep()->size);
  rules<Ch>::upper(out.text_);
  return out;
}

template <class Ch>
void btkStringT<Ch>::Field(btkStringT& out, int index, const Ch* separator, int flags) const {
  const Ch* s = Text();
  int begin = 0, end = 0;
  // When no field has this index, both offsets stay 0 and the result is empty.
  walk_fields(s, Length(), separator, flags, [&](int i, int b, int e) {
    if (i != index) return true;
    begin = b;
    end = e;
    return false;
  });
  // Built apart from out, because out may be this very string, whose text is still being read.
  btkStringT result;
  result.Assign(s + begin, end - begin);
  out = std::move(result);
}

template <class Ch>
btkStringT<Ch> btkStringT<Ch>::Extract(int index, const Ch* separator, int flags) const {
  btkStringT out;
  Field(out, index, separator, flags);
  return out;
}

template <class Ch>
bool btkStringT<Ch>::HasNoneOf(const btkStringT& text, const Ch* set) {
  // The first field, split at any character of the set, is the whole text
  // only when the set occurs nowhere in it.
  btkStringT first;
  text.Field(first, 0, set, BTK_FIELD_LEADING | BTK_FIELD_EVERY);
  return first.Length() == text.Length();
}

// Takes n fields from index on as one stretch, with the separators between them: fields 1 and 2 of
// "a,b,c,d" give "b,c". A negative n runs to the last field, and if fewer than n exist, the
// stretch ends at the last one found.
template <class Ch>
void btkStringT<Ch>::Fields(btkStringT& out, int index, int n, const Ch* separator, int flags) const {
  const Ch* s = Text();
  int begin = -1, end = -1;
  if (n != 0 && index >= 0) {
    walk_fields(s, Length(), separator, flags, [&](int i, int b, int e) {
      if (i < index) return true;
      if (i == index) begin = b;
      end = e;
      return n < 0 || i < index + n - 1;
    });
  }
  btkStringT result;
  if (begin >= 0)
    result.Assign(s + begin, end - begin);
  else
    result.InitEmpty();
  out = std::move(result);
}

template <class Ch>
int btkStringT<Ch>::CountFields(const Ch* separator, int flags) const {
  return walk_fields(Text(), Length(), separator, flags, [](int, int, int) { return true; });
}

// Occurrences are numbered from 1, and a negative count means all from first on. Replacing "-" by
// "+" in "a-b-c-d" with first 2 and count 1 gives "a-b+c-d" and returns 1.
template <class Ch>
int btkStringT<Ch>::Replace(const Ch* old_text, const Ch* new_text, int first, int count) {
  if (old_text == nullptr || *old_text == 0 || count == 0) return 0;
  if (new_text == nullptr) new_text = EmptyText();
  const int old_len = static_cast<int>(rules<Ch>::length(old_text));
  const int new_len = static_cast<int>(rules<Ch>::length(new_text));
  // Equal texts would change nothing, so no replacement is reported and a shared buffer stays
  // shared.
  if (old_len == new_len && starts_with_at(old_text, new_text, static_cast<size_t>(old_len))) return 0;
  if (first < 1) first = 1;

  // One search pass: the offsets of the occurrences that go (numbers first
  // to first + count - 1); the text is then rebuilt from them.
  const Ch* s = Text();
  btkXArray<int> hits;
  int seen = 0;
  for (const Ch* from = s;;) {
    const Ch* hit = rules<Ch>::find(from, old_text);
    if (hit == nullptr) break;
    if (++seen >= first) {
      hits.Append(static_cast<int>(hit - s));
      if (count > 0 && hits.Count() == count) break;
    }
    // Continues after the hit, so occurrences never overlap and their offsets are ascending, as
    // rewrite needs.
    from = hit + old_len;
  }
  const int replaced = hits.Count();
  if (replaced == 0) return 0;

  // Computed in 64 bits, since many growing replacements can exceed int before the limit is
  // checked.
  const int64_t length = static_cast<int64_t>(Length()) + static_cast<int64_t>(replaced) * (new_len - old_len);
  if (length > INT_MAX / static_cast<int>(sizeof(Ch)) - 1) return 0;  // would not fit any buffer
  const int total = static_cast<int>(length);
  const int source_len = Length();

  // Copies the text with the occurrences replaced from src to dst; dst may
  // be src itself when the text does not grow (writing never overtakes
  // reading then).
  auto rewrite = [&](const Ch* src, Ch* dst) {
    // With "aa" replaced by "b" in "xaay", the hit is at 1: x is copied, b written, reading
    // resumes at 3 and y follows, giving "xby".
    int read = 0;
    Ch* write = dst;
    for (int i = 0; i < replaced; ++i) {
      const size_t gap = static_cast<size_t>(hits[i] - read);
      std::memmove(write, src + read, gap * sizeof(Ch));
      write += gap;
      std::memcpy(write, new_text, static_cast<size_t>(new_len) * sizeof(Ch));
      write += new_len;
      read = hits[i] + old_len;
    }
    const size_t rest = static_cast<size_t>(source_len - read);
    std::memmove(write, src + read, rest * sizeof(Ch));
    write[rest] = 0;
  };

  if (total == 0) {
    SetEmpty();
  } else if (total > Length()) {
    // Growing text needs a second buffer, because in place the writes would run over text not yet
    // read.
    btkStringT result;
    result.Resize(total);
    rewrite(s, result.text_);
    *this = std::move(result);
  } else {
    // Must come before the rewrite so that other sharers keep their text. It may replace the
    // buffer, so text_ is passed below, not s.
    MakeUnique(Rep()->size);
    rewrite(text_, text_);
    MakeUnique(static_cast<uint32_t>(total + 1) * sizeof(Ch));
  }
  return replaced;
}

// Replaces n characters from position: inserts when n is 0, deletes when text is null or empty,
// and appends when position is past the end. For "hello" with position 1, n 3 and "a", the result
// is "hao".
template <class Ch>
void btkStringT<Ch>::ReplaceRange(int position, int n, const Ch* text) {
  if (position < 0) position = 0;
  if (n < 0) n = 0;
  // Text of our own is read from a copy: the buffer is rewritten below.
  btkStringT keep;
  if (text != nullptr && text_ != nullptr && text >= text_ && text <= text_ + Length()) {
    keep.Assign(text);
    text = keep.Text();
  }
  if (text == nullptr) text = EmptyText();
  const int old_len = Length();
  const int offset = Bytes(Text(), position);
  const int removed = Bytes(Text() + offset, n);
  const int added = static_cast<int>(rules<Ch>::length(text));
  const int new_len = old_len - removed + added;
  if (new_len == 0) {
    SetEmpty();
    return;
  }
  // Sized for the longer of the two texts: a smaller buffer could lose the tail before it has been
  // moved.
  MakeUnique(static_cast<uint32_t>((old_len > new_len ? old_len : new_len) + 1) * sizeof(Ch));
  // The tail moves first, since the new text may be written over its old place; the two ranges can
  // overlap, hence memmove.
  std::memmove(text_ + offset + added, text_ + offset + removed,
               static_cast<size_t>(old_len - offset - removed) * sizeof(Ch));
  std::memcpy(text_ + offset, text, static_cast<size_t>(added) * sizeof(Ch));
  if (new_len < old_len) MakeUnique(static_cast<uint32_t>(new_len + 1) * sizeof(Ch));
  // Needed after every path, as the tail is moved without its terminator.
  Terminate(new_len);
}

template <class Ch>
btkStringT<Ch> btkStringT<Ch>::FromInt(int value) {
  char digits[16];
  const int n = btk_snprintf(digits, sizeof digits, "%d", value);
  btkStringT out;
  out.Resize(n);
  // The digits are formatted as narrow ASCII and widened one by one, so both widths share the
  // code.
  for (int i = 0; i < n; ++i) out.text_[i] = static_cast<Ch>(digits[i]);
  return out;
}

// Reads a leading decimal number and ignores what follows: "12abc" gives 12. On failure out keeps
// its value.
template <class Ch>
bool btkStringT<Ch>::ToInt(int* out) const {
  // Digits, blanks and signs are ASCII in both widths; anything else ends
  // the number anyway.
  char ascii[64];
  const Ch* s = Text();
  while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
  int i = 0;
  // The cast turns a negative char into a large value, so bytes above ASCII end the copy even
  // where char is signed.
  for (; i < 63 && s[i] != 0 && static_cast<unsigned>(s[i]) < 0x80; ++i) ascii[i] = static_cast<char>(s[i]);
  ascii[i] = 0;
  const int saved = errno;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(ascii, &end, 10);
  // Covers text without digits, overflow of long, and values beyond int where long is wider.
  const bool ok = end != ascii && errno == 0 && value >= INT_MIN && value <= INT_MAX;
  errno = saved;
  if (ok) *out = static_cast<int>(value);
  return ok;
}

// Every member defined here, for both widths.
#define BTK_STRING_OPS(Ch)                                                       \
  template int btkStringT<Ch>::Bytes(const Ch*, int);                            \
  template bool btkStringT<Ch>::StartsWith(const Ch*) const;                     \
  template bool btkStringT<Ch>::EndsWith(const Ch*) const;                       \
  template int btkStringT<Ch>::CharCount() const;                                \
  template int btkStringT<Ch>::Find(const Ch*) const;                            \
  template int btkStringT<Ch>::FindLast(const Ch*) const;                        \
  template int btkStringT<Ch>::FindChar(Ch) const;                               \
  template bool btkStringT<Ch>::Matches(const Ch*) const;                        \
  template btkStringT<Ch> btkStringT<Ch>::Substring(int, int) const;             \
  template btkStringT<Ch> btkStringT<Ch>::Trimmed() const;                       \
  template btkStringT<Ch> btkStringT<Ch>::Lowered() const;                       \
  template btkStringT<Ch> btkStringT<Ch>::Uppered() const;                       \
  template void btkStringT<Ch>::Field(btkStringT<Ch>&, int, const Ch*, int) const; \
  template btkStringT<Ch> btkStringT<Ch>::Extract(int, const Ch*, int) const;    \
  template void btkStringT<Ch>::Fields(btkStringT<Ch>&, int, int, const Ch*, int) const; \
  template bool btkStringT<Ch>::HasNoneOf(const btkStringT<Ch>&, const Ch*);             \
  template int btkStringT<Ch>::CountFields(const Ch*, int) const;                \
  template int btkStringT<Ch>::Replace(const Ch*, const Ch*, int, int);          \
  template void btkStringT<Ch>::ReplaceRange(int, int, const Ch*);               \
  template btkStringT<Ch> btkStringT<Ch>::FromInt(int);                          \
  template bool btkStringT<Ch>::ToInt(int*) const;
// The member definitions are visible only in this file, so a new member needs its line in the
// macro for other files to link.
BTK_STRING_OPS(char)
BTK_STRING_OPS(char16_t)

// ---- formatting -------------------------------------------------------------

btkString& btk_string_vformat(btkString& out, const char* format, va_list args) {
  char small[1024];
  va_list again;
  // The first formatting pass uses up args, so the second needs its own copy, made before it.
  va_copy(again, args);
  const int n = btk_vsnprintf(small, sizeof small, format, args);
  if (n < 0) {
    out = btk_empty_string();
  } else if (n < static_cast<int>(sizeof small)) {
    out.Assign(small, n);
  } else {
    // Measured: format again into a buffer of the full length. A fresh
    // string, since the arguments may point into out.
    btkString result;
    result.Resize(n);
    btk_vsnprintf(result.Buffer(), static_cast<size_t>(n) + 1, format, again);
    out = std::move(result);
  }
  va_end(again);
  return out;
}

// An argument may point into out itself, as out is assigned only after formatting is complete.
btkString& btk_string_format(btkString& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  btk_string_vformat(out, format, args);
  va_end(args);
  return out;
}
