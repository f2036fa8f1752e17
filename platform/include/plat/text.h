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

/// Decodes the UTF-8 character at s within n bytes (n >= 1): returns its
/// length (1 to 4) and sets *cp. For an ill-formed part it returns minus the
/// part's length (the longest start of a well-formed sequence, at least one
/// byte) and leaves *cp alone. Does not stop at a null byte. Inline: the
/// converters' loops call it once per character.
inline int utf8_decode(const unsigned char* s, size_t n, char32_t* cp) {
  const char32_t b = s[0];
  if (b < 0x80) {
    *cp = b;
    return 1;
  }
  if (b < 0xC2 || b > 0xF4) return -1;
  if (b < 0xE0) {
    const char32_t t = n >= 2 ? s[1] ^ 0x80u : 0xFF;
    if (t > 0x3F) return -1;
    *cp = ((b & 0x1F) << 6) | t;
    return 2;
  }
  // The second byte's range rules out overlongs (E0, F0), surrogates (ED)
  // and values above U+10FFFF (F4).
  const unsigned lo = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
  const unsigned hi = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
  if (n < 2 || s[1] < lo || s[1] > hi) return -1;
  const char32_t t1 = s[1] & 0x3Fu;
  const char32_t t2 = n >= 3 ? s[2] ^ 0x80u : 0xFF;
  if (t2 > 0x3F) return -2;
  if (b < 0xF0) {
    *cp = ((b & 0x0F) << 12) | (t1 << 6) | t2;
    return 3;
  }
  const char32_t t3 = n >= 4 ? s[3] ^ 0x80u : 0xFF;
  if (t3 > 0x3F) return -3;
  *cp = ((b & 0x07) << 18) | (t1 << 12) | (t2 << 6) | t3;
  return 4;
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
