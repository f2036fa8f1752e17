// python3 as the judge of conversions: runs a script over lines of input and
// returns its output lines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/child.h"

namespace intl_test {

// An element that itself holds a newline reaches the script as several lines.
inline std::vector<std::string> run_python(const std::string& script,
                                           const std::vector<std::string>& lines) {
  std::string input;
  for (const auto& l : lines) input += l + '\n';
  // The script travels in the -c argument, which leaves standard input free for the data.
  const zvt::ChildResult r = zvt::run_child({"python3", "-c", script}, {}, input);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> out;
  size_t start = 0;
  // Only text ended by a newline counts: "a\n\nb" gives "a" and "", and the "b" is dropped.
  for (size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1)
    out.push_back(r.out.substr(start, end - start));
  return out;
}

// Hex digits hold no newline, so bytes of any value fit on one line for run_python.
inline std::string hex(const void* data, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  // Unsigned bytes keep the shifted index within 0 to 15: 0xE9 gives 'e', then '9'.
  const auto* b = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) {
    s.push_back(digits[b[i] >> 4]);
    s.push_back(digits[b[i] & 15]);
  }
  return s;
}

inline std::string unhex(const std::string& h) {
  std::string s;
  for (size_t i = 0; i + 1 < h.size(); i += 2)
    s.push_back(static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16)));
  return s;
}

}  // namespace intl_test
