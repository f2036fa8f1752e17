// The built launcher applying a configuration in a temporary installation
// with a clean environment, judged by what the stand-in CAD application
// (qrun) reports it received: the environment rules, the command runner in
// wait mode, outside names that must never become shell text, and the demo
// installation's own configuration.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "qsv_test_support.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace qsv_test;

class LaunchFlow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(QSV_QRUN_EXE)) << "the stand-in is built with the target qrun: " << QSV_QRUN_EXE;
    root_ = dir_path(dir_);
    inst_ = root_ / "inst";
    bin_ = inst_ / "bin";
    work_ = root_ / "work";
    qrun_ = (inst_ / "x86e_linux64" / "obj" / "qrun").string();
    fs::create_directories(bin_);
    fs::create_directories(work_);
    fs::create_directories(root_ / "home");
    fs::create_directories(fs::path(qrun_).parent_path());
    install_launcher(bin_);
    fs::copy_file(QSV_QRUN_EXE, qrun_);
    write_file(work_ / "model.prt", "model\n");
  }

  void Configure(const std::string& lines) { write_file(bin_ / "zelvo.kcf", "!!! VRQ - KCF: Zelvo\n" + lines); }

  RunResult Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    // The test's own variables replace the defaults of the same name.
    std::vector<std::string> all = env;
    for (const std::string& v : {"HOME=" + (root_ / "home").string(), std::string("PATH=/usr/bin:/bin"),
                                 "QSV_LOG=" + log_.string(), "QRUN_REPORT=" + report_.string()}) {
      const std::string name = v.substr(0, v.find('=') + 1);
      bool given = false;
      for (const std::string& e : env) given = given || e.rfind(name, 0) == 0;
      if (!given) all.push_back(v);
    }
    return run_program((bin_ / "zelvo").string(), (bin_ / "zelvo").string(), args, all, work_, dir_path(scratch_));
  }

  TempDir dir_;
  TempDir scratch_;
  fs::path root_, inst_, bin_, work_;
  std::string qrun_;
  fs::path log_ = dir_path(dir_) / "zelvo.log";
  fs::path report_ = dir_path(dir_) / "qrun.report";
};

TEST_F(LaunchFlow, EnvEntriesReachTheChild) {
  const std::string long_type(100, 'p');  // longer than any fixed buffer for it
  struct Row {
    const char* entry;     // the ENV line's text, or null for none
    const char* variable;  // what the child is asked about
    const char* value;     // what it has, or null when unset
    const char* logged;    // a log line of the entry, or null
  };
  const std::vector<Row> rows = {
      {"T_SET=plain value", "T_SET", "plain value", "set T_SET = plain value"},
      {"T_INHERIT+=/opt/x", "T_INHERIT", nullptr, nullptr},  // checked after the prepend
      {"T_INHERIT-=/first", "T_INHERIT", "/first:/usr/lib:/opt/x", nullptr},
      {"T_APPEND+=only", "T_APPEND", "only", nullptr},
      {"T_PREPEND-=only", "T_PREPEND", "only", nullptr},
      {"T_IFDEF:HOME:=home-set", "T_IFDEF", "home-set", "HOME was defined continuing "},
      {"T_IFDEF_NO:NO_SUCH:=x", "T_IFDEF_NO", nullptr, "ERROR: Unable to evaluate T_IFDEF_NO:NO_SUCH:=x"},
      {"T_IFNOT:!NO_SUCH:=not-set", "T_IFNOT", "not-set", "NO_SUCH was NOT defined continuing "},
      {"T_IFNOT_NO:!HOME:=x", "T_IFNOT_NO", nullptr, nullptr},
      {"T_OME:HOME:=a!b", "T_OME", "a!b", "OME was NOT defined continuing "},
      {"A=1", "A", nullptr, "ERROR: Unable to evaluate A=1"},
      {"T_UNDEF=%NO_SUCH%", "T_UNDEF", nullptr, "Failed to GetEnv NO_SUCH"},
      {"T_TWO=%T_SET%-%T_APPEND%", "T_TWO", "plain value-only", nullptr},
      {"T_BOTH={$T_SET}-%T_PREPEND%", "T_BOTH", "plain value-only", nullptr},
      {"T_URL=%PCT_URL%", "T_URL", "https://x.example/a%20b%41", nullptr},
      {"T_LOOP=50%A", "T_LOOP", "50%A", nullptr},
      {"T__SKIP=x", "T__SKIP", nullptr, nullptr},
      {"T_UNDER=/opt/cad__2024", "T_UNDER", "/opt/cad__2024", nullptr},
      {nullptr, "ZEL_MACHINE_TYPE", long_type.c_str(), nullptr},
      {nullptr, "ZEL_DIRECTORY", nullptr, nullptr},  // checked below: the load point
  };
  std::string kcf, show;
  for (const Row& row : rows) {
    if (row.entry != nullptr) kcf += std::string("ENV=") + row.entry + "\n";
    show += std::string(row.variable) + ":";
  }
  Configure(kcf + "RUN=\"%ZEL_DIRECTORY%/x86e_linux64/obj/qrun\"\n");
  RunResult r = Run({"model.prt", "-v"}, {"QRUN_SHOW=" + show, "T_INHERIT=/usr/lib", "FORCE_PMT=" + long_type,
                                          "PCT_URL=https://x.example/a%20b%41"});
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string report = read_file(report_);
  const std::string log = read_file(log_);
  for (const Row& row : rows) {
    if (row.value != nullptr) {
      EXPECT_THAT(report, HasSubstr(std::string("\nqrun: env ") + row.variable + " = " + row.value + "\n"));
    } else if (row.entry != nullptr && std::string(row.variable) != "T_INHERIT") {
      EXPECT_THAT(report, HasSubstr(std::string("\nqrun: env ") + row.variable + " is not set\n"));
    }
    if (row.logged != nullptr) {
      EXPECT_THAT(log, HasSubstr(std::string("\n") + row.logged + "\n"));
    }
  }
  EXPECT_THAT(log, HasSubstr("\nFailed to GetEnv NO_SUCH\nERROR: Unable to evaluate T_UNDEF=%NO_SUCH%\n"));
  EXPECT_THAT(log, HasSubstr("\nPMT: [" + long_type + "]\nset ZEL_MACHINE_TYPE = " + long_type + "\n"));
  EXPECT_THAT(report, HasSubstr("\nqrun: env ZEL_DIRECTORY = " + inst_.string() + "\n"));
  EXPECT_THAT(report, HasSubstr("\nqrun: env ZORVAPP_DIRECTORY = " + inst_.string() + "\n"));
  EXPECT_THAT(log, Not(HasSubstr("T__SKIP")));
  EXPECT_EQ(reported_args(report), std::vector<std::string>{"model.prt"});
}

TEST_F(LaunchFlow, WaitModeEndsWithTheLastVendorCommandsCode) {
  const fs::path user_report = root_ / "user.report";
  const fs::path background_report = root_ / "background.report";
  // The commands left running wait for the gate: the launcher ends first.
  Gate gate(root_ / "gate");
  Configure("RUN=/nowhere/tool -x\n"
            "RUN=/usr/bin/env QRUN_EXIT_CODE=3 " + qrun_ + " first\n"
            "RUN=/usr/bin/env " + gate.Variable() + " QRUN_REPORT=" + background_report.string() + " " + qrun_ +
            " background &\n"
            "RUN=\"%ZEL_DIRECTORY%/x86e_linux64/obj/qrun\" second\n"
            "!!! USER - KCF\n"
            "RUN=/usr/bin/env " + gate.Variable() + " QRUN_REPORT=" + user_report.string() + " " + qrun_ + " user\n");
  RunResult r = Run({"model.prt", "-v"}, {"QRUN_EXIT_CODE=7"});
  EXPECT_EQ(r.code, 7) << r.err;
  const std::string model = "model.prt";  // as given
  const std::string log = read_file(log_);
  EXPECT_THAT(log, HasSubstr("\n/nowhere/tool DOESN'T SEEM TO EXIST!!\n"));
  // Its exit code logged before the next command line: it was waited for.
  EXPECT_THAT(log, HasSubstr("CmdLine: [/usr/bin/env QRUN_EXIT_CODE=3 " + qrun_ + " first " + model +
                             "]\nExitCode = 3\n"));
  EXPECT_THAT(log, HasSubstr(qrun_ + " background " + model + " &]\n"));
  EXPECT_THAT(log, HasSubstr("CmdLine: [\"" + qrun_ + "\" second " + model + "]\nExitCode = 7\n"));
  EXPECT_THAT(log, HasSubstr(qrun_ + " user " + model + " &]\n"));
  EXPECT_EQ(count_of(log, "ExitCode = "), 2);
  EXPECT_THAT(log, Not(HasSubstr("Exiting with exit code")));  // ended inside the runner
  // One vendor command after the other; the user command and the one
  // ending in '&' were left running (they wait for the gate).
  const std::string report = read_file(report_);
  EXPECT_LT(report.find("qrun: exit code = 3"), report.find("qrun: arg[1] = second"));
  EXPECT_THAT(report, HasSubstr("qrun: exit code = 7\n"));
  EXPECT_THAT(read_file(user_report), Not(HasSubstr("exit code")));
  EXPECT_THAT(read_file(background_report), Not(HasSubstr("exit code")));
  gate.Open();
  EXPECT_EQ(reported_args(finished_report(user_report)), (std::vector<std::string>{"user", model}));
  EXPECT_EQ(reported_args(finished_report(background_report)), (std::vector<std::string>{"background", model}));
}

TEST_F(LaunchFlow, OutsideNamesArriveByteForByteAndNothingElseRuns) {
  const std::vector<std::string> names = {"a;touch X.prt", "$(touch X).prt", "it's.prt", "`touch X` \"q\".prt",
                                          "back\\slash & more|x.prt"};
  for (const std::string& name : names) write_file(work_ / name, "model\n");
  // A value that an installation's ENV line gives a reference is text too.
  Configure("ENV=EVIL=v;touch Y $(touch Z)\n"
            "RUN=\"%ZEL_DIRECTORY%/x86e_linux64/obj/qrun\" \"%EVIL%\" %EVIL%\n");
  const auto before = tree(root_);
  RunResult r = Run(names, {"QSV_LOG=" + (dir_path(scratch_) / "zelvo.log").string(),
                            "QRUN_REPORT=" + (dir_path(scratch_) / "qrun.report").string()});
  EXPECT_EQ(r.code, 0) << r.err;
  std::vector<std::string> expected = {"v;touch Y $(touch Z)", "v;touch", "Y", "$(touch", "Z)"};
  for (size_t i = 0; i < names.size(); ++i) {
    std::string escaped = names[i];
    for (size_t at = escaped.find('\\'); at != std::string::npos; at = escaped.find('\\', at + 4))
      escaped.replace(at, 1, "\\x5C");
    expected.push_back(escaped);
  }
  // Not waited for (no "-v"): the report is complete once qrun ends.
  const std::string report = finished_report(dir_path(scratch_) / "qrun.report");
  EXPECT_EQ(reported_args(report), expected);
  EXPECT_EQ(tree(root_), before);  // no X, Y or Z anywhere
}

TEST_F(LaunchFlow, TheDemoConfigurationStartsTheStandIn) {
  const fs::path source = fs::path(ZV_TEST_DATA).parent_path().parent_path().parent_path();
  fs::copy_file(source / "demo" / "install" / "bin" / "zelvo.kcf", bin_ / "zelvo.kcf");
  write_file(work_ / "gear box.prt", "model\n");
  RunResult r = Run({"gear box.prt", "-v"}, {"QRUN_SHOW=ZELVO_DEMO:ZELVO_TEXT_PATH:ZELVO_SITE:PATH"});
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string model = "gear box.prt";
  EXPECT_THAT(read_file(log_),
              HasSubstr("\nCmdLine: [/bin/echo Zelvo demo: the user command was given \"" + model + "\" &]\n"));
  const std::string report = read_file(report_);
  EXPECT_EQ(reported_args(report), std::vector<std::string>{model});
  const std::string obj = (inst_ / "x86e_linux64" / "obj").string();
  const std::string text = (inst_ / "text").string();
  for (const std::string& line : std::vector<std::string>{
           "qrun: env ZEL_MACHINE_TYPE = x86e_linux64", "qrun: env ZEL_DIRECTORY = " + inst_.string(),
        "qrun: env ZELVO_DEMO = 1", "qrun: env ZELVO_TEXT_PATH = " + text + "/x86e_linux64:" + text,
        "qrun: env ZELVO_SITE = home", "qrun: env PATH = /usr/bin:/bin:" + obj})
    EXPECT_THAT(report, HasSubstr("\n" + line + "\n"));
  EXPECT_THAT(read_file(log_), HasSubstr("\nExitCode = 0\n"));
}

}  // namespace
