// Checking a DoubleFormat before it reaches printf.
#include "uicomponents/double_format.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Where the '*' of the one conversion is (npos without); ok only for
// exactly one f, e or g conversion among text and "%%".
struct checked_format {
  std::string text;
  std::size_t star = std::string::npos;
  bool ok = false;
};

checked_format check(const char* format, int digits) {
  checked_format out;
  std::string f = format != nullptr ? format : "";
  // With no format, digits picks the default: 0 gives "%lf" with printf's six decimals, 2 gives
  // "%.*lf" with two.
  if (f.empty()) f = digits < 1 ? "%lf" : "%.*lf";
  int conversions = 0;
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') continue;
    if (i + 1 < f.size() && f[i + 1] == '%') {
      ++i;
      continue;
    }
    // This and the other early returns leave ok false and text empty.
    if (++conversions > 1) return out;
    std::size_t j = i + 1;
    while (j < f.size() && std::strchr("-+ #0", f[j]) != nullptr) ++j;
    // Reads a width or a precision: a '*', up to three digits, or nothing. A second '*' is refused
    // because the caller passes a single int for it; "%*.*f" would make printf read an argument
    // that is not there.
    const auto number = [&] {
      if (j < f.size() && f[j] == '*') {
        if (out.star != std::string::npos) return false;
        out.star = j++;
        return true;
      }
      // A width or precision beyond any text a field shows.
      std::size_t count = 0;
      while (j < f.size() && f[j] >= '0' && f[j] <= '9') {
        ++j;
        if (++count > 3) return false;
      }
      return true;
    };
    if (!number()) return out;
    if (j < f.size() && f[j] == '.') {
      ++j;
      if (!number()) return out;
    }
    if (j < f.size() && f[j] == 'l') ++j;
    // One 'l' makes no difference to a double, but "%Lf" would read a long double and is refused.
    if (j >= f.size() || (f[j] != 'f' && f[j] != 'e' && f[j] != 'g')) return out;
    i = j;
  }
  if (conversions != 1) return out;
  out.text = std::move(f);
  out.ok = true;
  return out;
}

}  // namespace

// The 1 matters for an empty format alone, which passes with either default.
bool _ui_double_format_ok(const char* format) { return check(format, 1).ok; }

std::string _ui_format_double(const char* format, int digits, double value) {
  checked_format parsed = check(format, digits);
  // A refused format, a NaN and an infinity all give an empty string.
  if (!parsed.ok || !std::isfinite(value)) return {};
  bool with_star = parsed.star != std::string::npos;
  if (with_star && digits < 1) {
    // Without digits the '*' goes, along with a dot before it: in "%.*lf" star is 2, from becomes
    // 1, and erasing two characters leaves "%lf".
    std::size_t from = parsed.star;
    if (from > 0 && parsed.text[from - 1] == '.') --from;
    parsed.text.erase(from, parsed.star + 1 - from);
    with_star = false;
  }
  // Checked above: one double conversion and at most one '*'.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int n = with_star ? std::snprintf(nullptr, 0, parsed.text.c_str(), digits, value)
                          : std::snprintf(nullptr, 0, parsed.text.c_str(), value);
  if (n <= 0) return {};
  // One byte more than the text, for the terminator snprintf writes; the resize below drops it.
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  if (with_star) {
    std::snprintf(out.data(), out.size(), parsed.text.c_str(), digits, value);
  } else {
    std::snprintf(out.data(), out.size(), parsed.text.c_str(), value);
  }
#pragma GCC diagnostic pop
  out.resize(static_cast<std::size_t>(n));
  // Padding on the left is cut: "%8.2f" of 3.14159 gives "3.14".
  const std::size_t first = out.find_first_not_of(" \t\n\r\f\v");
  return first == std::string::npos ? std::string() : out.substr(first);
}
