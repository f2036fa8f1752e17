// Glob matching of file-name patterns and the name-character checks.
#include <cctype>
#include <cstring>

#include "fileaccess/zfaglob.h"
#include "intl/conv.h"

namespace {

// Matches file names against glob patterns and checks names for characters that are not allowed.
// The matcher walks pattern and text together in match, which hands stars and braces to helpers
// that call match again for the rest of the pattern. The name checks build on one function that
// finds the first bad character, the narrow version widening its text first.
constexpr int kNameSize = 260;

bool g_trace = false;  // the matcher's trace lines, for debugging only

int match(const char* p, const char* s, const char* start, int period);

// p points at '['. 1 when c is in the set, 0 when not, -1 when the set has
// no closing ']' (which matches nothing). *pp moves behind the ']'.
int match_set(const char** pp, char c) {
  const char* p = *pp + 1;
  bool negate = false;
  if (*p == '!') {
    negate = true;
    ++p;
  }
  bool matched = false;
  bool first = true;
  // Bytes are compared as signed values, so those from 128 up sort below ASCII: 0xE9 counts as
  // -23.
  auto value = static_cast<signed char>(c);
  for (;;) {
    if (*p == '\0') return -1;
    // A ']' directly after the opening or after '!' is an ordinary member, so "[]a]" matches "]"
    // or "a".
    if (*p == ']' && !first) break;
    first = false;
    if (*p == '\\' && p[1] != '\0') ++p;
    auto low = static_cast<signed char>(*p++);
    // A '-' right before the closing bracket is no range: "[a-]" matches "a" or "-".
    if (*p == '-' && p[1] != ']' && p[1] != '\0') {
      ++p;
      if (*p == '\\' && p[1] != '\0') ++p;
      auto high = static_cast<signed char>(*p++);
      if (low <= value && value <= high) matched = true;
    } else if (value == low) {
      matched = true;
    }
  }
  *pp = p + 1;
  return matched != negate ? 1 : 0;
}

bool is_plain(char c) { return c != '\0' && std::strchr("*?[{\\", c) == nullptr; }

int after_star(const char* p, const char* s, const char* start, int period) {
  if (g_trace) std::printf("zel_glob_match_after_star: pattern=%s string=%s\n", p, s);
  if (period && s == start && *s == '.') return 0;
  // Runs of stars and question marks collapse here: each '?' uses up one character, and further
  // stars add nothing.
  while (*p == '*' || *p == '?') {
    if (*p == '?') {
      if (*s == '\0') return 0;
      ++s;
    }
    ++p;
  }
  if (*p == '\0') return 1;
  char next = *p;
  for (const char* t = s;; ++t) {
    // Positions that can't start a match are skipped when the next pattern character is literal.
    // For "*.prt" on "a.prt.prt" the first dot fails and the second succeeds.
    if (!is_plain(next) || *t == next) {
      if (match(p, t, start, period)) return 1;
    }
    if (*t == '\0') return 0;
  }
}

int alternatives(const char* p, const char* s, const char* start, int period) {
  if (g_trace) std::printf("'{' pattern=%s string=%s\n", p, s);
  const char* close = std::strchr(p, '}');
  // Without a closing brace, '{' is an ordinary character.
  if (close == nullptr) return *s == '{' ? match(p + 1, s + 1, start, period) : 0;
  const char* alt = p + 1;
  // Alternatives are compared literally. For "{prt,asm}" on "asm.1", "prt" fails at once, "asm"
  // fits, and matching goes on at ".1". The bound includes the closing brace, so "{a,}" has an
  // empty last alternative.
  while (alt <= close) {
    const char* end = alt;
    while (end < close && *end != ',') ++end;
    const char* t = s;
    bool fits = true;
    for (const char* a = alt; a < end; ++a, ++t) {
      if (*t == '\0') return 0;  // the text ends inside an alternative
      if (*a != *t) {
        fits = false;
        break;
      }
    }
    if (fits) return match(close + 1, t, start, period);
    alt = end + 1;
  }
  return 0;
}

int match(const char* p, const char* s, const char* start, int period) {
  if (g_trace) std::printf("zel_glob_match: pattern=%s string=%s\n", p, s);
  for (;;) {
    switch (*p) {
      case '\0':
        return *s == '\0';
      case '*':
        return after_star(p, s, start, period);
      case '?':
        if (*s == '\0' || (period && s == start && *s == '.')) return 0;
        ++p;
        ++s;
        break;
      case '[': {
        if (*s == '\0' || match_set(&p, *s) != 1) return 0;
        ++s;
        break;
      }
      case '{':
        return alternatives(p, s, start, period);
      case '\\':
        // The escaped character is compared literally; a backslash at the end of the pattern
        // stands for itself.
        if (p[1] != '\0') ++p;
        [[fallthrough]];
      default:
        if (*s != *p) return 0;
        ++p;
        ++s;
    }
  }
}

bool allowed(WCHAR c, int allow_non_ascii) {
  if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) return true;
  if (c == u'_' || c == u'-') return true;
  return allow_non_ascii && c >= 128;
}

}  // namespace

// With period set, a dot at the start of the text is not matched by '*' or '?'.
int zel_glob_match(const char* pattern, const char* text, int period) {
  if (pattern == nullptr || text == nullptr) return 0;
  return match(pattern, text, text, period) ? 1 : 0;
}

// Returns the index of the first bad character, or the length if there is none. Null, empty and
// names starting with '-' give 0.
int zfa_name_bad_char_index(const WCHAR* name, int allow_non_ascii) {
  if (name == nullptr || name[0] == 0 || name[0] == u'-') return 0;
  int i = 0;
  for (; name[i] != 0; ++i)
    if (!allowed(name[i], allow_non_ascii)) return i;
  return i;
}

int zfa_name_has_bad_char(const WCHAR* name, int allow_non_ascii) {
  if (name == nullptr) return 0;
  // The index lands on the terminator for a good name and on the character itself for a bad one;
  // thus "-a" is bad and an empty name is not.
  return name[zfa_name_bad_char_index(name, allow_non_ascii)] != 0 ? 1 : 0;
}

int zfa_name_has_bad_char_narrow(const char* name) {
  if (name == nullptr) return 0;
  WCHAR wide[kNameSize];
  size_t len = std::strlen(name);
  if (len >= static_cast<size_t>(kNameSize)) return 1;
  if (btk_unicode_enabled()) {
    int used = 0;
    if (btk_native_to_wide(wide, kNameSize, &used, name, -1) != 0) return 1;
  } else {
    // Without Unicode each byte becomes one unit from 0 to 255, so bytes from 128 up pass as
    // non-ASCII.
    for (size_t i = 0; i <= len; ++i) wide[i] = static_cast<unsigned char>(name[i]);
  }
  return zfa_name_has_bad_char(wide, 1);
}

int zfa_is_name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' ? 1 : 0;
}

// Accepts just spaces and tabs as blank, while the narrow form below takes everything isspace
// does, line ends included.
int zfa_wtext_is_blank(const WCHAR* text) {
  if (text == nullptr) return 1;
  for (; *text != 0; ++text)
    if (*text != u' ' && *text != u'\t') return 0;
  return 1;
}

int zfa_text_is_blank(const char* text) {
  if (text == nullptr) return 1;
  for (; *text != '\0'; ++text)
    if (!std::isspace(static_cast<unsigned char>(*text))) return 0;
  return 1;
}
