// Helpers of the logging tests: a scratch directory, environment variables
// put back after a test, the lines of a written file and the configuration
// form of one key.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <sstream>

#include "baselib/btklogconfig.h"
#include "testkit/env.h"
#include "testkit/tempdir.h"

namespace log_test {

/// Gives the owner full rights on the directory again, so that its removal
/// is not held off when a test has locked it.
inline void unlock_temp_dir(const std::string& dir) {
  std::error_code ec;
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
}

/// Remembers environment variables and puts them back as they were.
class SavedEnv {
 public:
  /// Remembers the variable's value, or that it is unset.
  void Save(const char* name) {
    saved_.emplace_back(name, zvt::env_get(name));
  }
  /// Sets or unsets every remembered variable as it was.
  void Restore() {
    for (const auto& [name, value] : saved_) {
      zvt::env_set(name.c_str(), value ? value->c_str() : nullptr);
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

/// The lines of a file, without their line ends.
inline std::vector<std::string> lines_of(const std::filesystem::path& path) {
  std::istringstream in(zvt::file_bytes(path));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// The key's configuration-line form, or "<status>" when it has none.
inline std::string formatted(btkLogConfig& config, const char* key) {
  btkString out;
  const int status = config.Format(key, &out);
  return status == 0 ? std::string(out.Text()) : "<" + std::to_string(status) + ">";
}

}  // namespace log_test
