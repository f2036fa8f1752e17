// Helpers of the restart, pre-launch and hand-off tests: the launcher log
// caught in memory, a start of the main flow in a child process, a small
// installation whose CAD application is a shell script, and a restart
// service supplied to "kernel32.dll".
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "baselib/outchan.h"
#include "plat/env_block.h"
#include "qsv_test_support.h"
#include "testkit/env.h"
#include "testkit/forked.h"

namespace qsv_test {

/// The launcher log of this process, caught from output channel 0 while
/// the object lives.
class LogCapture {
 public:
  LogCapture() {
    text().clear();
    btk_outchan_set_function(0, [](const char* piece) { text() += piece; });
  }
  ~LogCapture() { btk_outchan_release_all(); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::string& Text() const { return text(); }

 private:
  static std::string& text() {
    static std::string t;
    return t;
  }
};

/// Runs body in a child process that ends with its result through exit(),
/// so exit handlers (and the leak check) run as in the program; the exit
/// code, or 128 + signal. State the body changes stays in the child.
inline int in_child(const std::function<int()>& body) {
  std::fflush(nullptr);
  return zvt::exit_code_in_fork(body);
}

/// Leaves only the given variables in the environment.
inline void only_environment(const std::vector<std::pair<std::string, std::string>>& variables) {
  std::vector<std::string> names;
  LPSTR block = GetEnvironmentStringsA();
  ASSERT_NE(block, nullptr);
  for (const char* text = block; *text != '\0'; text += std::strlen(text) + 1) {
    const char* eq = std::strchr(text + 1, '=');  // a name may begin with '='
    names.emplace_back(text, eq != nullptr ? eq : text + std::strlen(text));
  }
  FreeEnvironmentStringsA(block);
  for (const std::string& name : names) zvt::env_set(name.c_str(), nullptr);
  for (const auto& [name, value] : variables) zvt::env_set(name.c_str(), value.c_str());
}

/// An installation under root: bin/zelvo (a file standing for the
/// launcher), bin/zelvo.kcf naming "Zelvo" whose one command is the stand-in
/// x86e_linux64/obj/qrun, a shell script that writes "cwd=" and one "arg="
/// line per argument to $QRUN_OUT, waits for the file $QRUN_GATE when that is
/// set, sleeps $QRUN_SLEEP seconds, adds "ended" and exits with
/// $QRUN_EXIT_CODE; and work/model.prt.
struct Installation {
  explicit Installation(const fs::path& top) : root(top) {
    write_file(bin / "zelvo", "launcher\n");
    write_file(bin / "zelvo.kcf", "!!! VRQ - KCF: Zelvo\nRUN=%ZEL_DIRECTORY%/x86e_linux64/obj/qrun\n");
    write_file(qrun,
               "#!/bin/sh\n"
               "{ echo \"cwd=$(pwd)\"; for a in \"$@\"; do echo \"arg=$a\"; done; } > \"$QRUN_OUT\"\n"
               "while [ -n \"$QRUN_GATE\" ] && [ ! -e \"$QRUN_GATE\" ]; do sleep 0.01; done\n"
               "sleep \"${QRUN_SLEEP:-0}\"\n"
               "echo ended >> \"$QRUN_OUT\"\n"
               "exit \"${QRUN_EXIT_CODE:-0}\"\n");
    fs::permissions(qrun, fs::perms::owner_all);
    write_file(work / "model.prt", "model\n");
    fs::create_directories(home);
  }

  /// A clean environment for a start: HOME, PATH, the log file and the
  /// stand-in's report, and the extra variables.
  void Environment(const std::vector<std::pair<std::string, std::string>>& extra = {}) const {
    std::vector<std::pair<std::string, std::string>> all{
        {"HOME", home.string()}, {"PATH", "/usr/bin:/bin"}, {"QSV_LOG", log.string()}, {"QRUN_OUT", report.string()}};
    all.insert(all.end(), extra.begin(), extra.end());
    only_environment(all);
  }

  std::string Log() const { return read_file(log); }
  std::string Report() const { return fs::exists(report) ? read_file(report) : ""; }

  fs::path root;
  fs::path bin = root / "inst" / "bin";
  fs::path qrun = root / "inst" / "x86e_linux64" / "obj" / "qrun";
  fs::path work = root / "work";
  fs::path home = root / "home";
  fs::path log = root / "zelvo.log";
  fs::path report = root / "qrun.report";
};

/// Argument vector of a start: bin/zelvo and args.
class Argv {
 public:
  Argv(const Installation& inst, const std::vector<std::string>& args) {
    text_.push_back((inst.bin / "zelvo").string());
    text_.insert(text_.end(), args.begin(), args.end());
    for (auto& t : text_) argv_.push_back(t.data());
    argv_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(text_.size()); }
  char** argv() { return argv_.data(); }

 private:
  std::vector<std::string> text_;
  std::vector<char*> argv_;
};

}  // namespace qsv_test
