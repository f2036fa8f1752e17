// Shared helpers of the rich-text tests: wide text from UTF-8 and back,
// and a canonical dump of a run list.
#pragma once

#include <cstdio>
#include <string>

#include "plat/types.h"
#include "rtlcore/memmgr.h"
#include "uistyles/richtext.h"

namespace rtt {

// Decodes UTF-8 without validating it: the lead byte gives the length, and each following byte
// adds six bits. A sequence cut off by the end of the string yields what was gathered so far.
inline std::u16string w(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    char32_t cp = c;
    size_t n = 1;
    if (c >= 0xF0) cp = c & 0x07, n = 4;
    else if (c >= 0xE0) cp = c & 0x0F, n = 3;
    else if (c >= 0xC0) cp = c & 0x1F, n = 2;
    for (size_t k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += n;
    // Code points above FFFF need a surrogate pair. For 1F600 the rest is F600; its upper bits 3D
    // give D83D and its low ten bits 200 give DE00.
    if (cp >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// The inverse of w. A surrogate without its partner is not joined and comes out as three bytes of
// its own.
inline std::string u8(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      // E9, for example, gives C0 | 3 = C3 and 80 | 29 = A9.
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// Null gets a visible text, so a failed call shows up in a comparison instead of crashing it.
inline std::string u8(const WCHAR* s) { return s == nullptr ? "(null)" : u8(std::u16string(s)); }

/// One run: its flags as letters (b i u s ^ _ C img), colours, user values
/// and length, e.g. "b #ff0000:3".
inline std::string dump_run(const ui_text_run_t& r) {
  static const char* const kNames[] = {"b", "i", "u", "s", "^", "_", "C", "img"};
  std::string s;
  for (int k = 0; k < 8; ++k) {
    if ((r.flags & (1u << k)) != 0) s += std::string(s.empty() ? "" : " ") + kNames[k];
  }
  char buf[32];
  if (r.foreground != -1) std::snprintf(buf, sizeof buf, "%s#%08x", s.empty() ? "" : " ", static_cast<unsigned>(r.foreground)), s += buf;
  if (r.background != -1) std::snprintf(buf, sizeof buf, "%sbg#%08x", s.empty() ? "" : " ", static_cast<unsigned>(r.background)), s += buf;
  for (int i = 1; i <= 8; ++i) {
    if ((r.flags & ui_run_user_bit(i)) != 0) {
      std::snprintf(buf, sizeof buf, "%su%d=%x", s.empty() ? "" : " ", i, r.user[i - 1]);
      s += buf;
    }
  }
  return s + ":" + std::to_string(r.length);
}

inline std::string dump_runs(const ui_text_run_t* r) {
  std::string s;
  for (; r != nullptr; r = r->next) s += (s.empty() ? "" : " | ") + dump_run(*r);
  return s;
}

/// Plain text and runs read from one form; frees what it was given.
struct Read {
  std::string text;
  std::string runs;
  std::string chars;  // the style of each character, run boundaries aside
};

/// The style of each of n characters, one dump per character.
inline std::string char_styles(const ui_text_run_t* r, size_t n) {
  std::string s;
  // A length of 0 means the run reaches to the end, so it is given all n characters.
  size_t left = r != nullptr && r->length > 0 ? static_cast<size_t>(r->length) : n;
  for (size_t i = 0; i < n && r != nullptr; ++i) {
    ui_text_run_t style = *r;
    style.length = 0;
    s += "[" + dump_run(style) + "]";
    // When the last run is used up, r stays on it, and its style covers the characters that
    // remain.
    if (--left == 0 && r->next != nullptr) {
      r = r->next;
      left = r->length > 0 ? static_cast<size_t>(r->length) : n;
    }
  }
  return s;
}
// Kind 1 reads RTF, any other value markup. With styled false no run is passed in, and runs and
// chars stay empty.
inline Read read(const std::string& src, int kind, bool styled = true, const ui_text_info_t* info = nullptr) {
  ui_text_run_t first = ui_run_plain();
  WCHAR* out = nullptr;
  const std::u16string t = w(src);
  if (kind == 1) _ui_rtf_to_runs(t.c_str(), info, styled ? &first : nullptr, nullptr, &out);
  else _ui_markup_to_runs(t.c_str(), info, styled ? &first : nullptr, nullptr, &out);
  // Counts UTF-16 units, so a surrogate pair gets two entries in chars.
  size_t n = 0;
  while (out[n] != 0) ++n;
  Read r{u8(out), styled ? dump_runs(&first) : "", styled ? char_styles(&first, n) : ""};
  freemem(out);
  // The first run lives on the stack; just the runs linked after it are freed, and only once the
  // dumps have been made.
  _ui_runs_free(&first.next);
  return r;
}

}  // namespace rtt
