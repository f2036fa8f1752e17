// UTF-8 <-> UTF-16 for the W functions of platform/ (no ICU needed).
#pragma once

#include <string>
#include <string_view>

#include "plat/types.h"

namespace plat {

/// Bytes of the UTF-8 sequence that starts with `lead`: 1 for ASCII, 2 to 4
/// for C2-F4, 0 for a byte no well-formed sequence starts with (a
/// continuation byte, C0, C1, F5-FF). Does not look at the bytes that follow.
constexpr int utf8_sequence_length(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
}

/// Length of the ill-formed part at s within n bytes (n >= 1): the longest
/// start of a well-formed sequence, at least one byte. utf8_decode's slow path.
[[gnu::cold]] int utf8_ill_formed_length(const unsigned char* s, size_t n);

/// Decodes the well-formed UTF-8 character at s within n bytes (n >= 1):
/// returns its length (1 to 4) and sets *cp, or returns 0 for an ill-formed
/// part and leaves *cp alone. Does not stop at a null byte. Inline: the
/// converters' loops call it once per character and only need to know "bad".
inline int utf8_decode_valid(const unsigned char* s, size_t n, char32_t* cp) {
  const char32_t b = s[0];
  if (b < 0x80) {
    *cp = b;
    return 1;
  }
  if (b - 0xC2 < 0x1E) {
    if (n >= 2) {
      const char32_t t = s[1] ^ 0x80u;
      if (t < 0x40) {
        *cp = ((b & 0x1F) << 6) | t;
        return 2;
      }
    }
  } else if (b - 0xE0 < 0x10) {
    if (n >= 3) {
      // E0 would be overlong below A0, ED a surrogate from A0.
      const char32_t t1 = s[1], t2 = s[2] ^ 0x80u;
      const char32_t lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
      if (t1 >= lo && t1 <= hi && t2 < 0x40) {
        *cp = ((b & 0x0F) << 12) | ((t1 & 0x3F) << 6) | t2;
        return 3;
      }
    }
  } else if (b - 0xF0 < 5) {
    if (n >= 4) {
      // F0 would be overlong below 90, F4 above U+10FFFF from 90.
      const char32_t t1 = s[1], t2 = s[2] ^ 0x80u, t3 = s[3] ^ 0x80u;
      const char32_t lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
      if (t1 >= lo && t1 <= hi && t2 < 0x40 && t3 < 0x40) {
        *cp = ((b & 0x07) << 18) | ((t1 & 0x3F) << 12) | (t2 << 6) | t3;
        return 4;
      }
    }
  }
  return 0;
}

/// As utf8_decode_valid, but an ill-formed part returns minus its length
/// (see utf8_ill_formed_length).
inline int utf8_decode(const unsigned char* s, size_t n, char32_t* cp) {
  const int len = utf8_decode_valid(s, n, cp);
  return len != 0 ? len : -utf8_ill_formed_length(s, n);
}

/// Decodes UTF-8 into UTF-16. Each ill-formed part (the longest valid prefix
/// of a broken sequence, or a single bad byte) becomes one U+FFFD, and the
/// result is false. No other normalisation is done.
bool utf8_to_utf16(std::string_view in, std::u16string& out);
/// Encodes UTF-16 as UTF-8. A lone surrogate becomes U+FFFD and the result is false.
bool utf16_to_utf8(std::u16string_view in, std::string& out);
/// Lossy conveniences of the two above.
std::u16string to_utf16(std::string_view in);
std::string to_utf8(std::u16string_view in);
/// Names of files, programs and arguments are bytes, not always UTF-8. These
/// two carry them through UTF-16 without loss: each byte of an ill-formed
/// part becomes the lone surrogate U+DC00 + byte (U+DC80-U+DCFF), which
/// turns back into that byte; all else converts as above. name_to_bytes is
/// false (and writes U+FFFD) for any other lone surrogate.
std::u16string name_to_utf16(std::string_view bytes);
bool name_to_bytes(std::u16string_view wide, std::string& out);
/// Length of a null-terminated wide text in units; 0 for null.
size_t wide_length(LPCWSTR s);

}  // namespace plat
