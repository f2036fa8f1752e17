// The small text services: visual order, text for the system's drawing
// calls, mnemonics, character classes, scratch buffers, line ends and
// pointer texts.
#include "uiplatform/textutil.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <utility>
#include <vector>

#include "coreservices/msg.h"
#include "coreservices/textorigin.h"
#include "intl/conv.h"
#include "intl/utf8.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/wrappers.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/services.h"

namespace {

constexpr WCHAR kLRM = 0x200E, kRLM = 0x200F, kLRE = 0x202A, kRLE = 0x202B, kPDF = 0x202C,
                kLRO = 0x202D, kRLO = 0x202E;

size_t wlen(const WCHAR* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

bool is_arabic_number_sign(WCHAR c) {
  return c == 0x060E || c == 0x060F || c == 0x06DE || c == 0x06E9 || c == 0x06FD || c == 0x06FE;
}

bool is_rtl_letter(WCHAR c) { return btk_iswrtl(c) != 0; }

// A text-owned buffer that grows and never shrinks.
template <typename T>
struct growing {
  std::vector<T> units;
  T* room(size_t n) {
    if (units.size() < n) units.resize(n);
    return units.data();
  }
};

// The shared scratch buffers: grow to exactly what is asked, start at
// 1024 units, and give back a very large buffer on the next small request.
template <typename T>
struct scratch {
  T* data = nullptr;
  size_t size = 0;
  T* get(size_t n) {
    constexpr size_t kFirst = 1024, kLarge = 0x10000;
    size_t want = size;
    if (data == nullptr) {
      want = n > kFirst ? n : kFirst;
    } else if (n > size) {
      want = n;
    } else if (size >= kLarge) {
      want = n > kFirst ? n : kFirst;
    }
    if (data != nullptr && want == size) return data;
    // The contents need not be kept.
    T* fresh = static_cast<T*>(std::malloc(want * sizeof(T)));
    if (fresh == nullptr) return nullptr;
    std::free(data);
    data = fresh;
    size = want;
    return data;
  }
};

scratch<char>& narrow_scratch() {
  static scratch<char> s;
  return s;
}
scratch<WCHAR>& wide_scratch() {
  static scratch<WCHAR> s;
  return s;
}

}  // namespace

// ---- Character classes -------------------------------------------------------------

int _ui_char_is_digit(WCHAR c) {
  const bool arabic = (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9);
  return (c >= '0' && c <= '9') || arabic ? 1 : 0;
}

int _ui_char_is_numeric_punct(WCHAR c) {
  switch (c) {
    case '#':
    case '$':
    case '%':
    case ',':
    case '.':
    case '/':
    case ':': return 1;
    default: return _ui_char_is_digit(c);
  }
}

int _ui_char_is_delimiter(WCHAR c) {
  if (_ui_char_is_digit(c) != 0) return 0;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return 0;
  if (is_rtl_letter(c)) return 0;
  if (c > 127 && btk_unicode_enabled() != 0 && btk_iswpunct(c) == 0) return 0;
  return 1;
}

int _ui_char_direction(WCHAR c, int current) {
  if (_ui_char_is_digit(c) != 0 || is_arabic_number_sign(c)) return current;
  return is_rtl_letter(c) ? 1 : 0;
}

// ---- Visual order ------------------------------------------------------------------

int _ui_bidi_to_visual(const WCHAR* text, int flags, WCHAR** out) {
  if (out != nullptr) *out = nullptr;
  if (text == nullptr || out == nullptr || (flags & UI_TEXT_VISUAL) != 0) return 0;
  if (_ui_lang_is_hebrew() == 0 && btk_unicode_enabled() == 0 &&
      (flags & UI_TEXT_RTL) == 0)
    return 0;
  const size_t total = wlen(text);
  size_t n = 0;
  while (n < total && text[n] != '\n') ++n;

  // Direction runs: a change is the first position of a run.
  const int base = (flags & UI_TEXT_RTL) != 0 ? 1 : 0;
  int current = base;
  std::vector<size_t> changes;
  size_t strong_end = 0;  // just after the last character that had a direction
  int forced = -1;        // an override's direction, -1 none
  int marked = -1;        // a mark's direction for the next character
  bool leading_digits = true;
  for (size_t i = 0; i < n; ++i) {
    const WCHAR c = text[i];
    int d = -1;
    if (c == kLRO || c == kRLO) {
      forced = c == kRLO ? 1 : 0;
      continue;
    }
    if (c == kPDF) {
      forced = -1;
      continue;
    }
    if (c == kLRM || c == kRLM) {
      marked = c == kRLM ? 1 : 0;
      continue;
    }
    if (c == '\t' || c == '\b') continue;
    const bool digit = _ui_char_is_digit(c) != 0;
    if (forced >= 0) {
      d = forced;
    } else if (marked >= 0) {
      d = marked;
    } else if (c == kLRE || c == kRLE) {
      d = c == kRLE ? 1 : 0;
    } else if (!digit && !is_arabic_number_sign(c) && _ui_char_is_delimiter(c) != 0) {
      d = -1;
    } else {
      d = _ui_char_direction(c, current);
    }
    marked = -1;
    if (d < 0) {
      leading_digits = false;
      continue;
    }
    if (d != current) {
      size_t at = i;
      if (d == base) {
        at = strong_end;
      } else if (changes.empty() && leading_digits) {
        at = 0;
      }
      changes.push_back(at);
      current = d;
    }
    if (!digit) leading_digits = false;
    strong_end = i + 1;
  }
  if (current != base && strong_end < n) changes.push_back(strong_end);

  // The right-to-left runs: those starting at even changes of a
  // left-to-right line, the others (and the start) of a right-to-left one.
  std::vector<std::pair<size_t, size_t>> reversed, rtl;
  for (size_t k = 0; k < changes.size(); k += 2)
    reversed.emplace_back(changes[k], k + 1 < changes.size() ? changes[k + 1] : n);
  if (base == 0) {
    rtl = reversed;
  } else {
    size_t from = 0;
    for (const auto& r : reversed) {
      if (r.first > from) rtl.emplace_back(from, r.first);
      from = r.second;
    }
    if (from < n) rtl.emplace_back(from, n);
  }

  // Numbers inside the right-to-left runs.
  std::vector<std::pair<size_t, size_t>> numbers;
  for (const auto& r : rtl) {
    size_t i = r.first;
    while (i < r.second) {
      if (_ui_char_is_digit(text[i]) == 0) {
        ++i;
        continue;
      }
      size_t end = i + 1, last_digit = i + 1;
      while (end < r.second && _ui_char_is_numeric_punct(text[end]) != 0) {
        if (_ui_char_is_digit(text[end]) != 0) last_digit = end + 1;
        ++end;
      }
      numbers.emplace_back(i, last_digit);
      i = end;
    }
  }
  if (changes.empty() && numbers.empty()) return 0;

  WCHAR* copy = static_cast<WCHAR*>(getmem_null((total + 1) * sizeof(WCHAR)));
  if (copy == nullptr) return 0;
  std::memcpy(copy, text, (total + 1) * sizeof(WCHAR));
  auto reverse = [copy](size_t a, size_t b) {
    while (b > a + 1) std::swap(copy[a++], copy[--b]);
  };
  for (const auto& num : numbers)
    if (num.second - num.first > 1) reverse(num.first, num.second);
  for (const auto& r : reversed) {
    size_t piece = r.first;
    for (size_t i = r.first; i <= r.second; ++i) {
      if (i == r.second || copy[i] == '\t' || copy[i] == '\b') {
        reverse(piece, i);
        piece = i + 1;
      }
    }
  }
  for (const auto& r : rtl) {
    for (size_t i = r.first; i < r.second; ++i) {
      switch (copy[i]) {
        case '(': copy[i] = ')'; break;
        case ')': copy[i] = '('; break;
        case '<': copy[i] = '>'; break;
        case '>': copy[i] = '<'; break;
        case '[': copy[i] = ']'; break;
        case ']': copy[i] = '['; break;
        case '{': copy[i] = '}'; break;
        case '}': copy[i] = '{'; break;
        default: break;
      }
    }
  }
  *out = copy;
  return 1;
}

// ---- Text for the system -----------------------------------------------------------

const WCHAR* _ui_text_to_native(const WCHAR* text, int length, int flags, int override_marks,
                                const WCHAR* line_end) {
  static growing<WCHAR> buffer;
  static growing<WCHAR> lines;
  if (text == nullptr) return nullptr;
  text = text_origin_strip(text);
  size_t n = wlen(text);
  if (length >= 0 && static_cast<size_t>(length) < n) n = static_cast<size_t>(length);
  const WCHAR* source = text;
  if ((flags & UI_TEXT_RTL) != 0) {
    // Each line reversed, surrogate pairs kept in order.
    WCHAR* r = lines.room(n + 1);
    size_t start = 0;
    for (size_t i = 0; i <= n; ++i) {
      if (i < n && text[i] != '\n') continue;
      size_t out = start;
      for (size_t j = i; j > start;) {
        --j;
        if (j > start && text[j] >= 0xDC00 && text[j] <= 0xDFFF && text[j - 1] >= 0xD800 &&
            text[j - 1] <= 0xDBFF) {
          r[out++] = text[j - 1];
          r[out++] = text[j];
          --j;
        } else {
          r[out++] = text[j];
        }
      }
      if (i < n) r[i] = '\n';
      start = i + 1;
    }
    source = r;
  }
  const size_t end_length = line_end != nullptr ? wlen(line_end) : 0;
  // Each character may become three: a doubled "&" or a line end, and an
  // override mark before it.
  const size_t per = end_length + 1 > 3 ? end_length + 1 : 3;
  if (n > (SIZE_MAX / sizeof(WCHAR) - 2) / per) return nullptr;
  WCHAR* out = buffer.room(per * n + 2);
  size_t o = 0;
  bool open = false;
  for (size_t i = 0; i < n; ++i) {
    WCHAR c = source[i];
    if (c == '\r' || c == kLRM || c == kRLM || (c >= kLRE && c <= kRLO)) continue;
    if ((flags & UI_TEXT_ASCII_QUOTES) != 0) {
      if (c == 0x91 || c == 0x92)
        c = '\'';
      else if (c == 0x93 || c == 0x94)
        c = '"';
    }
    if (c == '\n') {
      for (size_t k = 0; k < end_length; ++k) out[o++] = line_end[k];
      continue;
    }
    if (override_marks != 0) {
      if (!open && is_rtl_letter(c)) {
        out[o++] = kLRO;
        open = true;
      } else if (open && !is_rtl_letter(c) && _ui_char_is_digit(c) == 0 &&
                 !is_arabic_number_sign(c)) {
        out[o++] = kLRM;
        open = false;
      }
    }
    out[o++] = c;
    if (c == '&' && (flags & UI_TEXT_MNEMONIC) != 0 && (i + 1 == n || source[i + 1] == ' '))
      out[o++] = '&';
  }
  out[o] = 0;
  return out;
}

// ---- Mnemonics ---------------------------------------------------------------------

int _ui_mnemonic_index(const WCHAR* label, WCHAR* character) {
  if (character != nullptr) *character = 0;
  if (label == nullptr) return -1;
  for (int i = 0; label[i] != 0; ++i) {
    if (label[i] != '&') continue;
    const WCHAR next = label[i + 1];
    if (next == '&') {
      ++i;
      continue;
    }
    if (next == 0 || next == ' ') continue;
    if (character != nullptr) *character = next;
    return i + 1;
  }
  return -1;
}

const WCHAR* _ui_text_strip_mnemonic(const WCHAR* text, int length, WCHAR* mnemonic, int* index) {
  static growing<WCHAR> buffer;
  if (mnemonic != nullptr) *mnemonic = 0;
  if (index != nullptr) *index = -1;
  if (text == nullptr) return nullptr;
  size_t n = 0;
  while ((length < 0 || n < static_cast<size_t>(length)) && text[n] != 0) ++n;
  bool marked = false;
  for (size_t i = 0; i < n && !marked; ++i) marked = text[i] == '&';
  if (!marked) return text;
  WCHAR* out = buffer.room(n + 1);
  size_t o = 0;
  bool found = false;
  for (size_t i = 0; i < n; ++i) {
    if (text[i] == '&' && i + 1 < n && text[i + 1] != ' ') {
      ++i;
      if (!found && text[i] != '&') {
        found = true;
        if (mnemonic != nullptr) *mnemonic = text[i];
        if (index != nullptr) *index = static_cast<int>(o);
      }
    }
    out[o++] = text[i];
  }
  out[o] = 0;
  return out;
}

// ---- Scratch buffers ---------------------------------------------------------------

char* _ui_scratch_str(size_t bytes) { return narrow_scratch().get(bytes); }
WCHAR* _ui_scratch_wstr(size_t characters) { return wide_scratch().get(characters); }
size_t _ui_scratch_str_size() { return narrow_scratch().size; }
size_t _ui_scratch_wstr_size() { return wide_scratch().size; }

char* _ui_scratch_strdup(const char* text) {
  if (text == nullptr) return nullptr;
  const size_t n = std::strlen(text);
  char* out = _ui_scratch_str(n + 1);
  if (out != nullptr) std::memcpy(out, text, n + 1);
  return out;
}

WCHAR* _ui_scratch_wstrdup(const WCHAR* text) {
  if (text == nullptr) return nullptr;
  const size_t n = wlen(text);
  WCHAR* out = _ui_scratch_wstr(n + 1);
  if (out != nullptr) std::memcpy(out, text, (n + 1) * sizeof(WCHAR));
  return out;
}

WCHAR* _ui_scratch_wstr_from_str(const char* text) {
  if (text == nullptr) return nullptr;
  const size_t n = std::strlen(text);
  WCHAR* out = _ui_scratch_wstr(n + 1);
  if (out == nullptr) return nullptr;
  int used = 0;
  if (btk_native_to_wide(out, static_cast<int>(n + 1), &used, text, -1) != 0) used = 0;
  out[used] = 0;
  return out;
}

char* _ui_scratch_str_from_wstr(const WCHAR* text) {
  if (text == nullptr) return nullptr;
  const size_t n = wlen(text);
  char* out = _ui_scratch_str(3 * n + 1);
  if (out == nullptr) return nullptr;
  int used = 0;
  if (btk_wide_to_native(out, static_cast<int>(3 * n + 1), &used, text, -1) != 0) used = 0;
  out[used] = 0;
  return out;
}

// ---- Line ends ---------------------------------------------------------------------

WCHAR* _ui_wstr_strip_cr(WCHAR* buffer, const WCHAR* text) {
  static growing<WCHAR> shared;
  if (text == nullptr) return nullptr;
  const size_t n = wlen(text);
  WCHAR* out = buffer != nullptr ? buffer : shared.room(n + 1);
  size_t o = 0;
  for (size_t i = 0; i < n; ++i)
    if (!(text[i] == '\r' && text[i + 1] == '\n')) out[o++] = text[i];
  out[o] = 0;
  return out;
}

const WCHAR* _ui_wstr_to_crlf(WCHAR* buffer, const WCHAR* text, int length, int flags) {
  const WCHAR* prepared = _ui_text_to_native(text, length, flags, 0, u"\r\n");
  if (prepared == nullptr || buffer == nullptr) return prepared;
  std::memcpy(buffer, prepared, (wlen(prepared) + 1) * sizeof(WCHAR));
  return buffer;
}

// ---- Pointers in text --------------------------------------------------------------

namespace {
std::unordered_set<const void*>& issued_pointers() {
  static std::unordered_set<const void*> s;
  return s;
}
}  // namespace

const WCHAR* _ui_wstr_from_pointer(const void* pointer) {
  static WCHAR text[40];
  char narrow[40];
  const int n = std::snprintf(narrow, sizeof narrow, "\r%pL", pointer);
  for (int i = 0; i <= n; ++i) text[i] = static_cast<unsigned char>(narrow[i]);
  issued_pointers().insert(pointer);
  return text;
}

void* _ui_wstr_get_pointer(const WCHAR* text) {
  if (text == nullptr || text[0] != '\r') return nullptr;
  char narrow[40];
  size_t i = 0;
  for (; i + 1 < sizeof narrow && text[i + 1] != 0; ++i) {
    if (text[i + 1] > 127) return nullptr;
    narrow[i] = static_cast<char>(text[i + 1]);
  }
  narrow[i] = 0;
  void* pointer = nullptr;
  int used = 0;
  if (std::sscanf(narrow, "%p%n", &pointer, &used) != 1) return nullptr;
  // Only pointers this process wrote are handed back: any other text is
  // outside input, not an address.
  return issued_pointers().count(pointer) != 0 ? pointer : nullptr;
}

// ---- Catalogue messages ----------------------------------------------------------------------

const WCHAR* _ui_text_msg_text(int id, int untranslated) {
  if (id == 0) return nullptr;
  WCHAR* text = nullptr;
  // The formatted message comes from the same lookup: none without it.
  if (msg_translate(id, &text) != 1) return nullptr;
  if (untranslated == 0) return text;
  // A message that takes arguments cannot be formatted without them; it
  // stands as it is stored.
  for (const WCHAR* p = text; *p != 0; ++p) {
    if (p[0] == u'%' && p[1] >= u'0' && p[1] <= u'9') return text;
  }
  static WCHAR formatted[MSG_DEFAULT_FORMAT_CHARS];
  return msg_get_formatted(formatted, MSG_DEFAULT_FORMAT_CHARS, id);
}
