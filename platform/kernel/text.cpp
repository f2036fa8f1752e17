// UTF-8 and UTF-16 conversion with U+FFFD for each maximal ill-formed part,
// the practice Unicode recommends (and python3's "replace" handler follows).
#include "plat/text.h"

namespace plat {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

void put_utf16(char32_t c, std::u16string& out) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

void put_utf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

int utf8_ill_formed_length(const unsigned char* s, size_t n) {
  const int len = utf8_sequence_length(s[0]);
  if (len < 2) return 1;
  // The second byte's range rules out overlongs (E0, F0), surrogates (ED)
  // and values above U+10FFFF (F4).
  const unsigned lo = s[0] == 0xE0 ? 0xA0 : s[0] == 0xF0 ? 0x90 : 0x80;
  const unsigned hi = s[0] == 0xED ? 0x9F : s[0] == 0xF4 ? 0x8F : 0xBF;
  int k = 1;
  if (n > 1 && s[1] >= lo && s[1] <= hi) {
    k = 2;
    while (k < len && static_cast<size_t>(k) < n && (s[k] & 0xC0) == 0x80) ++k;
  }
  return k < len ? k : len - 1;
}

namespace {

// Decodes UTF-8; an ill-formed part becomes one U+FFFD, or with `escape`
// each of its bytes the lone surrogate U+DC00 + byte.
bool decode(std::string_view in, std::u16string& out, bool escape) {
  auto bad = [&](size_t from, size_t to) {
    if (!escape) {
      out.push_back(kReplacement);
      return;
    }
    for (size_t k = from; k < to; ++k) out.push_back(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(in[k])));
  };
  out.clear();
  out.reserve(in.size());
  bool clean = true;
  size_t i = 0;
  const size_t n = in.size();
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  while (i < n) {
    char32_t c = 0;
    const int len = utf8_decode(p + i, n - i, &c);
    if (len > 0) {
      put_utf16(c, out);
      i += static_cast<size_t>(len);
    } else {
      bad(i, i + static_cast<size_t>(-len));
      clean = false;
      i += static_cast<size_t>(-len);
    }
  }
  return clean;
}

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD and makes the result
// unclean, except that with escapes U+DC80..U+DCFF give back the byte of a
// name that was not UTF-8.
bool encode(std::u16string_view in, std::string& out, bool escapes) {
  out.clear();
  out.reserve(in.size());
  bool clean = true;
  for (size_t i = 0; i < in.size(); ++i) {
    char32_t c = in[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (escapes && c >= 0xDC80 && c <= 0xDCFF) {
      out.push_back(static_cast<char>(c - 0xDC00));
      continue;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
      clean = false;
    }
    put_utf8(c, out);
  }
  return clean;
}

}  // namespace

bool utf8_to_utf16(std::string_view in, std::u16string& out) { return decode(in, out, false); }

std::u16string name_to_utf16(std::string_view bytes) {
  std::u16string out;
  decode(bytes, out, true);
  return out;
}

bool name_to_bytes(std::u16string_view in, std::string& out) { return encode(in, out, true); }

bool utf16_to_utf8(std::u16string_view in, std::string& out) { return encode(in, out, false); }

std::u16string to_utf16(std::string_view in) {
  std::u16string out;
  utf8_to_utf16(in, out);
  return out;
}

std::string to_utf8(std::u16string_view in) {
  std::string out;
  utf16_to_utf8(in, out);
  return out;
}

size_t wide_length(LPCWSTR s) {
  if (s == nullptr) return 0;
  size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

}  // namespace plat
