// Small wide-text helpers shared by the zel_ name services of this layer.
#pragma once

#include <string>

#include "fileaccess/zfa.h"
#include "intl/utf8.h"

namespace zel_wide {

using u16 = std::u16string;

inline int len(const WCHAR* text) {
  return text == nullptr ? 0 : static_cast<int>(std::char_traits<WCHAR>::length(text));
}
inline bool empty(const WCHAR* text) { return text == nullptr || text[0] == 0; }
inline u16 str(const WCHAR* text) { return text == nullptr ? u16() : u16(text); }

/// Copies text into out of size units; false (out emptied) when it does not fit.
inline bool put(WCHAR* out, int size, const u16& text) {
  if (out == nullptr) return true;
  if (static_cast<int>(text.size()) >= size) {
    if (size > 0) out[0] = 0;
    return false;
  }
  std::char_traits<WCHAR>::copy(out, text.c_str(), text.size() + 1);
  return true;
}

/// Native text of at most 259 bytes.
inline bool to_native(const WCHAR* text, char* out, int size = ZFA_NAME_SIZE) {
  if (text == nullptr) return false;
  int used = 0;
  return btk_wide_to_native(out, size, &used, text, -1) == 0;
}
inline bool to_wide(const char* text, WCHAR* out, int size = ZFA_NAME_SIZE) {
  if (text == nullptr) return false;
  int used = 0;
  return btk_native_to_wide(out, size, &used, text, -1) == 0;
}

inline bool ends_with_delim(const u16& text) {
  return !text.empty() && (text.back() == u'\\' || text.back() == u'/');
}

inline u16 ascii(const char* text) {
  u16 out;
  for (const char* c = text; *c != '\0'; ++c) out.push_back(static_cast<unsigned char>(*c));
  return out;
}
inline u16 number(int value) { return ascii(std::to_string(value).c_str()); }

inline u16 lower(u16 text) {
  for (auto& c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<WCHAR>(c + 32);
  return text;
}
inline u16 upper(u16 text) {
  for (auto& c : text)
    if (c >= u'a' && c <= u'z') c = static_cast<WCHAR>(c - 32);
  return text;
}

}  // namespace zel_wide
