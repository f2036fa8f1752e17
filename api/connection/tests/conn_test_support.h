// Shared helpers of the connection runtime's tests: a log switched on into a
// scratch directory, and a private registry and runtime directory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "plat/process.h"
#include "plat/registry.h"
#include "testkit/env.h"
#include "testkit/tempdir.h"
#include "zelconn/zel_comm_log.h"

namespace conntest {

/// Writes text to a new name and renames it into place, so that a process
/// watching path sees all of it or nothing.
inline void write_file_whole(const std::string& path, const std::string& text) {
  zvt::FileText(path + ".tmp") << text;
  std::filesystem::rename(path + ".tmp", path);
}

/// ZEL_NET_LOG names a scratch directory while it lives; the logger starts
/// afresh on both ends. route() sends a module's level to the log file.
class LogToFile {
 public:
  LogToFile() : env_("ZEL_NET_LOG", dir_.path().c_str()) { zel_comm_log_restart(); }
  ~LogToFile() { zel_comm_log_restart(); }
  void route(int module, int level) {
    zel_log_status_update(2, module, level, zel_comm_log_stream(), "test", "");
  }
  std::string path() const {
    return dir_.path() + "/zelnet_" + std::to_string(GetCurrentProcessId()) + ".log";
  }
  std::string text() const {
    std::error_code ec;
    if (!std::filesystem::exists(path(), ec)) return "";
    std::string text = dir_.read("zelnet_" + std::to_string(GetCurrentProcessId()) + ".log");
    // The file-access layer starts a text file it writes with a UTF-8 mark.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    return text;
  }
  const zvt::TempDir& dir() const { return dir_; }

 private:
  zvt::TempDir dir_{"connlog"};
  zvt::ScopedEnv env_;
};

/// A registry and a runtime directory (named mutexes) of the test's own.
class PrivateMachine {
 public:
  PrivateMachine() : run_("XDG_RUNTIME_DIR", make_run().c_str()) {
    plat::set_registry_directory(dir_.path() + "/reg");
  }
  ~PrivateMachine() { plat::set_registry_directory(""); }

 private:
  std::string make_run() {
    std::filesystem::create_directory(dir_.path() + "/run");
    return dir_.path() + "/run";
  }
  zvt::TempDir dir_{"connmachine"};
  zvt::ScopedEnv run_;
};

/// The same through the environment, so that child processes (a message
/// module) share the registry and the named mutexes.
class SharedMachine {
 public:
  SharedMachine()
      : run_("XDG_RUNTIME_DIR", make(dir_.path() + "/run").c_str()),
        config_("XDG_CONFIG_HOME", make(dir_.path() + "/config").c_str()) {}

 private:
  static std::string make(const std::string& path) {
    std::filesystem::create_directory(path);
    return path;
  }
  zvt::TempDir dir_{"connshared"};
  zvt::ScopedEnv run_;
  zvt::ScopedEnv config_;
};

}  // namespace conntest
