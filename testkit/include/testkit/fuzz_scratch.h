// A fuzz target's scratch folder (header only: the libFuzzer build links
// no test kit).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace zvt {

// One folder per process, so that parallel jobs write apart: made at the
// first call (named by `stem` and a random number), removed with what it
// holds at exit. The name is never destroyed: the exit handler that removes
// the folder may run after static objects are gone.
inline const std::string& fuzz_scratch(const char* stem) {
  static const std::string* const dir = [stem] {
    const auto d = std::filesystem::temp_directory_path() / (std::string(stem) + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(d);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(fuzz_scratch(nullptr), ignored);
    });
    return new std::string(d.string());
  }();
  return *dir;
}

}  // namespace zvt
