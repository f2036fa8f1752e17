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

#include "coreservices/runmode.h"
#include "fileaccess/zfa.h"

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

/// Captures what the code under test prints on standard output.
class StdoutCapture {
 public:
  StdoutCapture() { ::testing::internal::CaptureStdout(); }
  std::string Take() { return ::testing::internal::GetCapturedStdout(); }
};

/// Sets a run mode for the scope of a test and restores interactive mode.
class RunModeScope {
 public:
  explicit RunModeScope(int mode) { set_run_mode(mode); }
  ~RunModeScope() { set_run_mode(0); }
  RunModeScope(const RunModeScope&) = delete;
  RunModeScope& operator=(const RunModeScope&) = delete;
};

/// Whether a pointer still names a live object.
inline bool zfa_valid_for_test(const Zfa* z) { return z != nullptr && z->magic == ZFA_MAGIC; }

/// A component's text.
inline std::string component(const Zfa* z, int i) {
  return std::string(z->name + z->components[i].start, static_cast<size_t>(z->components[i].end - z->components[i].start));
}

/// Frees an object at the end of a scope.
struct ZfaHolder {
  Zfa* z = nullptr;
  explicit ZfaHolder(Zfa* p = nullptr) : z(p) {}
  ~ZfaHolder();
  Zfa* operator->() const { return z; }
  operator Zfa*() const { return z; }
};
