// Other programs started by a test: their output, error output and exit code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zvt {

struct ChildResult {
  /// The exit code (128 + signal number for a death by signal); -1 when the
  /// program could not be started (`err` says why), -2 when it was killed
  /// for running past the timeout.
  int exit_code;
  std::string out, err;
};

/// Runs argv (argv[0] is looked up in PATH when it holds no '/') with the
/// given standard input, collecting both outputs, and waits at most
/// timeout_ms. env_changes ("NAME=value" sets, "NAME" unsets; the last one
/// for a name wins) apply to the child only. A program that cannot start
/// gives exit code -1, a timeout -2. Does not wait for grandchildren that
/// keep the outputs open for longer than 2 s after the child ends.
ChildResult run_child(const std::vector<std::string>& argv,
                      const std::vector<std::string>& env_changes = {},
                      std::string_view stdin_text = {}, int timeout_ms = 60000);

/// The standard output of `/bin/sh -c command`.
std::string shell_output(const std::string& command);
/// The same without its trailing newlines.
std::string shell_line(const std::string& command);

/// The path of `rel` in the build tree (ZV_BUILD_DIR).
std::string build_path(std::string_view rel);
/// The running test program's full path.
std::string self_exe();

}  // namespace zvt
