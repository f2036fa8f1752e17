// The demo as a reader meets it: its installation staged the way the build
// stages it, under a path with blanks and letters beyond ASCII, run through
// demo/run.sh and directly, with the variables the README documents.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qsv_test_support.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace qsv_test;

class DemoRun : public testing::Test {
 protected:
  void SetUp() override {
    build_ = dir_path(dir_) / "D\xC3\xA9mo build \xC3\x98l\xC3\xA9";
    demo_ = build_ / "demo";
    bin_ = demo_ / "install" / "bin";
    models_ = demo_ / "models";
    home_ = dir_path(dir_) / "home";
    qrun_ = demo_ / "install" / "x86e_linux64" / "obj" / "qrun";
    fs::create_directories(bin_);
    fs::create_directories(qrun_.parent_path());
    fs::create_directories(home_);
    fs::copy(fs::path(QSV_DEMO_DIR) / "install", demo_ / "install", fs::copy_options::recursive);
    fs::copy(fs::path(QSV_DEMO_DIR) / "models", models_, fs::copy_options::recursive);
    install_launcher(bin_);
    fs::copy_file(QSV_QRUN_EXE, qrun_);
  }

  RunResult RunScript(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    std::vector<std::string> all{(fs::path(QSV_DEMO_DIR) / "run.sh").string(), build_.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<std::string> environment{"HOME=" + home_.string(), "PATH=/usr/bin:/bin", "USER=demo"};
    environment.insert(environment.end(), env.begin(), env.end());
    return run_program("/bin/bash", "bash", all, environment, dir_path(dir_), dir_path(scratch_));
  }

  TempDir dir_;
  TempDir scratch_;
  fs::path build_, demo_, bin_, models_, home_, qrun_;
};

TEST_F(DemoRun, TheScriptShowsWhatTheStandInReceivedAndEndsWithItsCode) {
  const std::string obj = qrun_.parent_path().string();
  const std::string install = (demo_ / "install").string();
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> env;
    int code;
    std::vector<std::string> lines;  // lines of the script's output
  } cases[] = {
      {"the model in wait mode",
       {(models_ / "gear box.prt").string(), "-v"},
       {"QRUN_EXIT_CODE=5", "QRUN_SLEEP=0"},
       5,
       {"qrun: arg[0] = " + qrun_.string(), "qrun: arg[1] = " + (models_ / "gear box.prt").string(),
        "qrun: env ZEL_DIRECTORY = " + install, "qrun: env ZELVO_DEMO = 1",
        "qrun: env ZELVO_TEXT_PATH = " + install + "/text/x86e_linux64:" + install + "/text",
        "qrun: env ZELVO_SITE = home", "qrun: env PATH = /usr/bin:/bin:" + obj, "qrun: env QRUN_EXIT_CODE = 5",
        "qrun: env QRUN_SLEEP = 0", "qrun: exit code = 5", "ExitCode = 5", "== exit code: 5"}},
      {"the viewer through a hand-over file",
       {(models_ / "markup.hnd").string(), "-v"},
       {"QRUN_EXIT_CODE=3"},
       3,
       {"Reset ApplType b/c a hnd file specified its own value",
        ".hnd kcf_filename was found: set Acf to " + (bin_ / "viewer_markup.kcf").string(),
        "qrun: arg[0] = " + qrun_.string(), "qrun: env ZELVO_DEMO = viewer with mark-up", "qrun: exit code = 3",
        "== exit code: 3"}},
      {"a URL through a hand-over file",
       {(models_ / "welcome.hnd").string(), (models_ / "bracket.prt").string(), "-v"},
       {},
       0,
       {"qrun: arg[1] = " + (models_ / "bracket.prt").string(), "qrun: arg[2] = -url",
        "qrun: env HND_STARTUP_URL = https://example.com/zelvo/welcome.html", "qrun: exit code = 0",
        "== exit code: 0"}},
  };
  for (const Case& c : cases) {
    RunResult r = RunScript(c.args, c.env);
    EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.out << r.err;
    for (const std::string& line : c.lines) EXPECT_THAT(r.out, HasSubstr("\n" + line + "\n")) << c.what;
  }
  // Not set, the stand-in's variables stay out of its environment.
  RunResult r = RunScript({(models_ / "gear box.prt").string(), "-v"});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_THAT(r.out, Not(HasSubstr("QRUN_EXIT_CODE")));
  EXPECT_THAT(r.out, HasSubstr("\nqrun: exit code = 0\n"));
}

TEST_F(DemoRun, TheStagedLauncherHonoursTheDocumentedVariables) {
  const std::string launcher = (bin_ / "zelvo").string();
  const fs::path report = dir_path(scratch_) / "qrun.report";
  const fs::path log = dir_path(dir_) / "logs \xC3\xA9" / "zelvo.log";
  // A copy of the launcher elsewhere, started through PATH, told where the
  // installation lies.
  const fs::path elsewhere = dir_path(dir_) / "else where";
  fs::create_directories(elsewhere);
  install_launcher(elsewhere);
  const std::vector<std::string> base = {"HOME=" + home_.string(), "QRUN_REPORT=" + report.string()};
  struct Case {
    const char* what;
    std::string program;  // empty: "zelvo" through PATH
    std::vector<std::string> env;
    int code;
    fs::path log;                    // where the log must be
    std::vector<std::string> lines;  // in the log
  } cases[] = {
      {"R_QRUN_WAIT waits without -v", launcher, {"R_QRUN_WAIT=", "QRUN_EXIT_CODE=4", "QSV_LOG=" + log.string()}, 4,
       log, {"Bin = " + bin_.string(), "ExitCode = 4"}},
      {"QSV_DEBUG logs to ~/hovelmark.log", launcher, {"QSV_DEBUG=1", "R_QRUN_WAIT=1"}, 0, home_ / "hovelmark.log",
       {"Using Loadpoint: [" + (demo_ / "install").string() + "]", "ExitCode = 0"}},
      {"QSV_BIN_DIR and ZEL_DIRECTORY",
       "",
       {"PATH=" + elsewhere.string() + ":/usr/bin:/bin", "QSV_BIN_DIR=" + bin_.string(),
        "ZEL_DIRECTORY=" + (demo_ / "install").string(), "R_QRUN_WAIT=1", "QRUN_EXIT_CODE=6",
        "QSV_LOG=" + log.string()},
       6,
       log,
       {"hovelmark path = " + (elsewhere / "zelvo").string(), "Using QSV_BIN_DIR: " + bin_.string(),
        "Set Lp = ZEL_DIRECTORY = " + (demo_ / "install").string(), "ExitCode = 6"}},
  };
  for (const Case& c : cases) {
    fs::remove(report);
    std::vector<std::string> env = base;
    env.insert(env.end(), c.env.begin(), c.env.end());
    if (!c.program.empty()) env.push_back("PATH=/usr/bin:/bin");
    const std::string model = (models_ / "gear box.prt").string();
    RunResult r = c.program.empty()
                      ? run_program("/bin/sh", "sh", {"-c", "zelvo \"$1\"", "sh", model}, env, home_, dir_path(scratch_))
                      : run_program(c.program, c.program, {model}, env, home_, dir_path(scratch_));
    EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.err;
    const std::string text = read_file(c.log);
    for (const std::string& line : c.lines) EXPECT_THAT(text, HasSubstr("\n" + line + "\n")) << c.what;
    EXPECT_THAT(read_file(report), HasSubstr("\nqrun: arg[1] = " + model + "\n")) << c.what;
    fs::remove(c.log);
  }
}

}  // namespace
