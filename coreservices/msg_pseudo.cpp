// Pseudo-translation (run mode 744): texts stay readable but get accented
// vowels, brackets and a tail of double-byte characters, so that texts that
// bypass the catalogs, fields too small for longer translations and code that
// cannot take non-ASCII characters show up on screen.
#include <cstring>
#include <string>

#include "coreservices/dbg.h"
#include "coreservices/msg.h"
#include "intl/conv.h"
#include "msg_internal.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/wrappers.h"

namespace {

constexpr WCHAR kDefaultTail[] = {0x30BD, 0x2116, 0x5341, 0x7533, 0x52C9, 0x5F37,
                                  0x906E, 0x7E2E, 0x7C9B, 0x5DCC, 0x63E1, 0};

bool g_started = false;
std::u16string g_tail;
bool g_replace_vowels = true;

void start() {
  g_started = true;
  g_tail = kDefaultTail;
  const char* tail = btk_getenv("PIGLATIN_TAIL");
  if (tail != nullptr && tail[0] != '\0') {
    WCHAR* wide = btk_native_to_wide_dup(tail);
    if (wide != nullptr && wide[0] != 0) g_tail = wide;
    freemem(wide);
  }
  // The replacement is on in any case; the variable only confirms it.
  if (btk_getenv("PIGLATIN_REPLACE_CHARS") != nullptr) g_replace_vowels = true;
  zel_set_signal_stop(1);
}

bool white(WCHAR c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

WCHAR accented(WCHAR c) {
  switch (c) {
    case u'a': return 0x00E1;
    case u'e': return 0x00E9;
    case u'i': return 0x00ED;
    case u'o': return 0x00F3;
    case u'u': return 0x00FA;
    case u'A': return 0x00C1;
    case u'E': return 0x00C9;
    case u'I': return 0x00CD;
    case u'O': return 0x00D3;
    case u'U': return 0x00DA;
    default: return c;
  }
}

bool equals(const WCHAR* a, const char16_t* b) { return std::u16string_view(a) == b; }

void put_word(WCHAR* dest, const char16_t* word, int capacity) {
  int i = 0;
  for (; word[i] != 0 && i < capacity - 1; ++i) dest[i] = word[i];
  if (capacity > 0) dest[i] = 0;
}

// Replaces the vowels of text in [0, end) outside markup and conversions;
// the position where text starts (end when there is none).
int walk(WCHAR* text, int end) {
  int start = -1;
  int i = 0;
  while (i < end) {
    const WCHAR c = text[i];
    if (white(c)) {
      ++i;
      continue;
    }
    if (c == u'<' && i + 1 < end && !white(text[i + 1])) {
      int j = i + 1;
      while (j < end && !white(text[j]) && text[j] != u'>') ++j;
      if (j < end && text[j] == u'>') {
        i = j + 1;
        continue;
      }
    }
    if (c == u'%' && !(i + 1 < end && text[i + 1] == u'%')) {
      while (i < end && !white(text[i])) ++i;
      continue;
    }
    if (start < 0) start = i;
    if (g_replace_vowels) text[i] = accented(c);
    ++i;
  }
  return start < 0 ? end : start;
}

}  // namespace

int msg_pseudo_translate(WCHAR* dest, const WCHAR* source, int capacity) {
  if (!g_started) start();
  if (dest == nullptr || source == nullptr) return 0;
  if (equals(source, u"yes") || equals(source, u"YES") || equals(source, u"SPG ANSWER YES")) {
    put_word(dest, u"YES", capacity);
    return 0;
  }
  if (equals(source, u"no") || equals(source, u"NO") || equals(source, u"SPG ANSWER NO")) {
    put_word(dest, u"NO", capacity);
    return 0;
  }
  const int length = static_cast<int>(std::char_traits<char16_t>::length(source));
  const int m = length < capacity - 1 ? length : capacity - 1;
  if (m < 0) return 0;
  std::memmove(dest, source, sizeof(WCHAR) * m);
  dest[m] = 0;

  std::u16string_view copy(dest, m);
  const size_t found = copy.find(u"|||");
  int sep = found == std::u16string_view::npos ? -1 : static_cast<int>(found);
  const int text_start = walk(dest, sep >= 0 ? sep : m);

  if (m + 3 > capacity) return 1;
  std::memmove(dest + text_start + 1, dest + text_start, sizeof(WCHAR) * (m - text_start + 1));
  dest[text_start] = u'[';
  if (sep >= 0) ++sep;
  const int len = m + 1;

  int t = (m + 1) * 20 / 100;
  if (t < 1) t = 1;
  if (t > 10) t = 10;
  if (t > capacity - (m + 1) - 1) t = capacity - (m + 1) - 1;
  // A tail from the environment may be shorter than wanted.
  if (t - 1 > static_cast<int>(g_tail.size())) t = static_cast<int>(g_tail.size()) + 1;

  const int at = sep >= 0 ? sep : len;
  std::memmove(dest + at + t, dest + at, sizeof(WCHAR) * (len - at + 1));
  for (int i = 0; i < t - 1; ++i) dest[at + i] = g_tail[i];
  dest[at + t - 1] = u']';
  return 1;
}
