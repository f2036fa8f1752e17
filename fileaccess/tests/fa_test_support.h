// Helpers shared by the file-access tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include "coreservices/runmode.h"
#include "fileaccess/zfa.h"
#include "testkit/tempdir.h"
#include "zfa_internal.h"  // zfa_valid, comp_str

/// Sets a run mode for the scope of a test and restores interactive mode.
class RunModeScope {
 public:
  explicit RunModeScope(int mode) { set_run_mode(mode); }
  ~RunModeScope() { set_run_mode(0); }
  RunModeScope(const RunModeScope&) = delete;
  RunModeScope& operator=(const RunModeScope&) = delete;
};

/// ASCII text as wide text and back, for names in expectations.
inline std::u16string w(const std::string& text) { return std::u16string(text.begin(), text.end()); }
inline std::string n(const WCHAR* text) {
  std::string out;
  for (; *text != 0; ++text) out.push_back(static_cast<char>(*text));
  return out;
}

inline void write_bytes(const std::string& path, const std::string& bytes) { zvt::FileText(path) << bytes; }

inline std::string read_bytes(const std::string& path) { return zvt::file_bytes(path); }

// New text files of the layer may begin with a byte-order mark.
inline std::string without_bom(const std::string& text) {
  return text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text;
}

inline bool file_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

/// Frees an object at the end of a scope.
struct ZfaHolder {
  Zfa* z = nullptr;
  explicit ZfaHolder(Zfa* p = nullptr) : z(p) {}
  ~ZfaHolder();
  Zfa* operator->() const { return z; }
  operator Zfa*() const { return z; }
};
