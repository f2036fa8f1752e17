// The URL check.
#include <cstring>

#include "launcher/qsvchoose.h"

namespace {

// The characters RFC 3986 lets a URI hold: unreserved, reserved and the
// '%' of a percent-encoded octet.
bool url_char(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return c != 0 && std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr;
}

}  // namespace

bool qsvUrlIsLegal(const btkString& url) {
  const char* text = url.Text();
  if (std::strncmp(text, "http://", 7) != 0 && std::strncmp(text, "https://", 8) != 0) return false;
  // Every character is one byte here, so the length in bytes is the length.
  size_t length = 0;
  for (const char* p = text; *p != 0; ++p, ++length) {
    if (length >= static_cast<size_t>(QSV_URL_MAX) || !url_char(static_cast<unsigned char>(*p))) return false;
  }
  return true;
}
