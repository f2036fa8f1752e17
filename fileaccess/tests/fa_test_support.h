// Helpers shared by the file-access tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

// StdoutCapture and RunModeScope come from the core services' tests.
#include "../../coreservices/tests/cs_test_support.h"
#include "fileaccess/zfa.h"
#include "zfa_internal.h"  // zfa_valid, comp_str

/// A scratch directory removed with its contents at the end of the test.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/zfa_test_XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempDir() {
    std::string command = "rm -rf '" + path_ + "'";
    int ignored = std::system(command.c_str());
    (void)ignored;
  }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

/// ASCII text as wide text and back, for names in expectations.
inline std::u16string w(const std::string& text) { return std::u16string(text.begin(), text.end()); }
inline std::string n(const WCHAR* text) {
  std::string out;
  for (; *text != 0; ++text) out.push_back(static_cast<char>(*text));
  return out;
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline bool file_exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

/// Runs a shell command line of the test's own making; its standard output.
inline std::string run_command(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[256];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

/// Frees an object at the end of a scope.
struct ZfaHolder {
  Zfa* z = nullptr;
  explicit ZfaHolder(Zfa* p = nullptr) : z(p) {}
  ~ZfaHolder();
  Zfa* operator->() const { return z; }
  operator Zfa*() const { return z; }
};
