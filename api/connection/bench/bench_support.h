// What the connection benchmarks share: the message module they start, and
// the first line of a file that their serving process writes.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "plat/env.h"
#include "plat/thread.h"

namespace connbench {

/// The message module built beside the benchmark, unless one is named.
inline void default_msg_module() {
  char exe[8];
  if (GetEnvironmentVariableA("ZEL_COMM_MSG_EXE", exe, sizeof exe) == 0)
    SetEnvironmentVariableA("ZEL_COMM_MSG_EXE", ZEL_COMM_MSG_PATH);
}

/// Waits up to a minute for path and reads its first line.
inline std::string read_when_there(const std::string& path) {
  for (int i = 0; i < 6000 && !std::filesystem::exists(path); ++i) Sleep(10);
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  return text;
}

}  // namespace connbench
