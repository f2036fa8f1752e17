// python3 as the judge of conversions: runs a script over lines of input and
// returns its output lines.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace intl_test {

inline std::vector<std::string> run_python(const std::string& script,
                                           const std::vector<std::string>& lines) {
  char dir_template[] = "/tmp/intl_oracle_XXXXXX";
  const char* dir = mkdtemp(dir_template);
  if (dir == nullptr) return {};
  const std::string script_path = std::string(dir) + "/oracle.py";
  const std::string input_path = std::string(dir) + "/input.txt";
  std::ofstream(script_path) << script;
  {
    std::ofstream in(input_path);
    for (const auto& l : lines) in << l << '\n';
  }
  std::vector<std::string> out;
  const std::string cmd = "python3 " + script_path + " < " + input_path;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    std::string line;
    int c;
    while ((c = std::fgetc(p)) != EOF) {
      if (c == '\n') {
        out.push_back(line);
        line.clear();
      } else {
        line.push_back(static_cast<char>(c));
      }
    }
    pclose(p);
  }
  std::remove(script_path.c_str());
  std::remove(input_path.c_str());
  rmdir(dir);
  return out;
}

inline std::string hex(const void* data, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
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
