// Helpers of the logging tests: a scratch directory, environment variables
// put back after a test, the lines of a written file and the configuration
// form of one key.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "baselib/btklogconfig.h"

namespace log_test {

/// A new directory under /tmp named from prefix; empty when none was made.
inline std::string make_temp_dir(const char* prefix) {
  std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
  return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

/// Removes the directory and everything below it, locked entries too.
inline void remove_temp_dir(const std::string& dir) {
  std::error_code ec;
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(dir, ec);
}

/// Remembers environment variables and puts them back as they were.
class SavedEnv {
 public:
  /// Remembers the variable's value, or that it is unset.
  void Save(const char* name) {
    const char* value = std::getenv(name);
    saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
  }
  /// Sets or unsets every remembered variable as it was.
  void Restore() {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

/// The lines of a file, without their line ends.
inline std::vector<std::string> lines_of(const std::filesystem::path& path) {
  std::ifstream in(path);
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
