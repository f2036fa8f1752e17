// Helpers of the platform tests: outside programs as judges, and scratch
// directories with the paths the W calls take.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "plat/text.h"
#include "testkit/child.h"
#include "testkit/tempdir.h"

// Output of a shell command (the test's own fixed text), "" when it cannot run.
inline std::string run_capture(const std::string& command) {
  return zvt::run_child({"sh", "-c", command}).out;
}

inline bool have_program(const std::string& name) {
  return !run_capture("command -v " + name + " 2>/dev/null").empty();
}

// Makes a directory with exactly these permission bits; false when it exists.
inline bool make_dir(const std::string& path, unsigned mode) {
  if (!std::filesystem::create_directory(path)) return false;
  std::filesystem::permissions(path, static_cast<std::filesystem::perms>(mode));
  return true;
}

// The permission bits of a file or directory (a link is followed); ~0u when
// it does not exist.
inline unsigned mode_of(const std::string& path) {
  std::error_code ec;
  const auto st = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(st)) return ~0u;
  return static_cast<unsigned>(st.permissions()) & 0777u;
}

// A scratch directory, removed with everything in it, read-only parts too.
class Scratch : public zvt::TempDir {
 public:
  explicit Scratch(std::string_view prefix = "zv_plat") : zvt::TempDir(prefix) {}
  std::string path(const std::string& name = "") const { return name.empty() ? zvt::TempDir::path() : file(name); }
  std::u16string wpath(const std::string& name = "") const { return plat::to_utf16(path(name)); }
  // Writes as a program would: nothing is made above the file.
  void write(const std::string& name, const std::string& body) const { std::ofstream(path(name)) << body; }
  std::string read(const std::string& name) const {
    std::ifstream in(path(name));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};
