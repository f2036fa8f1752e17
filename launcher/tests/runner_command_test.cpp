// The command runner in the launcher's own process, judged by what the
// stand-in CAD application (qrun) reports it received: the interpreter
// script of RUN texts with references, the launcher's line, waits, skipped
// programs, restart-aware lines and the user commands of a configuration.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "baselib/outchan.h"
#include "intl/i18n.h"
#include "launcher/acf_env.h"
#include "launcher/acf_file.h"
#include "launcher/acf_run.h"
#include "qsv_test_support.h"
#include "plat/process.h"
#include "testkit/env.h"
#include "testkit/tempdir.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace qsv_test;

// Where a forked child of a death test writes its log.
std::string& log_file() {
  static std::string path;
  return path;
}
void capture_to_file(const char* text) {
  zvt::FileText(log_file(), true) << text;
}

// A value as qrun writes it: control bytes and '\' as \xNN.
std::string escaped(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f || c == '\\') {
      char code[5];
      std::snprintf(code, sizeof code, "\\x%02X", c);
      out += code;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

qsvArguments arguments(const std::vector<std::string>& list) {
  qsvArguments a;
  for (const std::string& s : list) qsvAppendArgument(a, s.c_str());
  return a;
}

class Runner : public testing::Test {
 protected:
  void SetUp() override {
    i18n_static_start();
    root_ = dir_path(dir_);
    ASSERT_TRUE(fs::exists(QSV_QRUN_EXE)) << "the stand-in is built with the target qrun: " << QSV_QRUN_EXE;
    qrun_ = (root_ / "inst" / "x86e_linux64" / "obj" / "qrun").string();
    fs::create_directories(fs::path(qrun_).parent_path());
    fs::copy_file(QSV_QRUN_EXE, qrun_);
    report_ = root_ / "qrun.report";
    zvt::env_set("QRUN_REPORT", report_.c_str());
    for (const char* name : {"QRUN_EXIT_CODE", "QRUN_SLEEP", "QRUN_SHOW", "COMSPEC", "EMPTY"}) zvt::env_set(name, nullptr);
    // Commands left running may outlive the test's directory: they start
    // in one that stays.
    fs::current_path(fs::temp_directory_path());
    qsvRestartAware = false;
    qsvRestarted = false;
    captured().clear();
    btk_outchan_set_function(0, capture);
  }
  void TearDown() override {
    btk_outchan_release_all();
    fs::current_path("/");
  }

  // Expands and runs text; the result of the runner.
  int Run(const std::string& text, const std::vector<std::string>& args, bool last, int wait) {
    qsvExpansion command;
    EXPECT_TRUE(qsvExpandReferences(text.c_str(), command)) << text;
    int id = 0;
    return qsvRunCommand(command, arguments(args), last, wait, id);
  }

  TempDir dir_;
  fs::path root_, report_;
  std::string qrun_;
};

TEST_F(Runner, ReferenceValuesArriveAsTextWhateverTheirQuoting) {
  zvt::env_set("X", "a;touch INJ1 b");
  zvt::env_set("Y", "$(touch INJ2)`touch INJ3`");
  zvt::env_set("Q", "it's \"q\" \\ $HOME");
  zvt::env_set("EMPTY", "");
  zvt::env_set("A", "1");
  zvt::env_set("B", "two");
  fs::current_path(root_);  // where an injected command would write
  struct Case {
    std::string run;  // after the program
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      // Outside quotes a value splits into words at blanks, as text would.
      {"%X%", {"a;touch", "INJ1", "b"}},
      {"\"%X%\"", {"a;touch INJ1 b"}},
      {"'%X%'", {"a;touch INJ1 b"}},
      {"%Y%", {"$(touch", "INJ2)`touch", "INJ3`"}},
      {"\"%Y%\" '{$Y}'", {"$(touch INJ2)`touch INJ3`", "$(touch INJ2)`touch INJ3`"}},
      {"\"<%Q%>\" '<%Q%>' %Q%", {"<it's \"q\" \\ $HOME>", "<it's \"q\" \\ $HOME>", "it's", "\"q\"", "\\", "$HOME"}},
      {"x%EMPTY%y \"%EMPTY%\"", {"xy", ""}},
      {"\"%A%\"%B% pre{$A}post", {"1two", "pre1post"}},
      // A backslash before a reference escapes its first character only.
      {"\\%X% \"\\%Q%\" \"\\%Y%\"", {"a;touch", "INJ1", "b", "\\it's \"q\" \\ $HOME", "$(touch INJ2)`touch INJ3`"}},
      {"'$A' \"$A\"", {"$A", "1"}},  // the installation's own shell text stays shell text
  };
  for (const Case& c : cases) {
    fs::remove(report_);
    captured().clear();
    EXPECT_EQ(Run(qrun_ + " " + c.run, {"model.prt"}, false, 1), 0) << c.run;
    std::vector<std::string> expected;
    for (const std::string& a : c.args) expected.push_back(escaped(a));
    expected.push_back("model.prt");
    EXPECT_EQ(reported_args(read_file(report_)), expected) << c.run;
    EXPECT_THAT(captured(), HasSubstr("\nExitCode = 0\n")) << c.run;
  }
  for (const char* name : {"INJ1", "INJ2", "INJ3"}) EXPECT_FALSE(fs::exists(root_ / name)) << name;
}

TEST_F(Runner, TheLoggedLineIsTheExpandedTextWithTheArguments) {
  zvt::env_set("A", "1");
  EXPECT_EQ(Run(qrun_ + " -x %A%", {"my model.prt", "-y"}, false, 0), 1);
  EXPECT_THAT(captured(), HasSubstr("\n\nCmdLine: [" + qrun_ + " -x 1 \"my model.prt\" -y &]\n"));
  EXPECT_EQ(reported_args(finished_report(report_)),
            (std::vector<std::string>{"-x", "1", "my model.prt", "-y"}));
  EXPECT_THAT(captured(), Not(HasSubstr("ExitCode")));
}

TEST_F(Runner, WaitModeWaitsAndLogsTheExitCode) {
  zvt::env_set("QRUN_EXIT_CODE", "7");
  EXPECT_EQ(Run(qrun_, {}, false, 1), 0);
  // Waited for: the report is complete when the runner returns.
  EXPECT_THAT(read_file(report_), HasSubstr("qrun: exit code = 7\n"));
  EXPECT_THAT(captured(), HasSubstr("\nCmdLine: [" + qrun_ + " ]\nExitCode = 7\n"));
}

TEST_F(Runner, ALastWaitedCommandEndsTheProcessWithItsCode) {
  zvt::env_set("QRUN_EXIT_CODE", "7");
  log_file() = (root_ / "child.log").string();
  EXPECT_EXIT(
      {
        btk_outchan_set_function(0, capture_to_file);
        Run(qrun_, {}, true, 1);
        std::exit(99);  // not reached
      },
      testing::ExitedWithCode(7), "");
  EXPECT_THAT(read_file(log_file()), HasSubstr("\nExitCode = 7\n"));
  // A code beyond the 8 bits of an exit status, as the system gives it.
  zvt::env_set("QRUN_EXIT_CODE", "-1");
  EXPECT_EXIT(Run(qrun_, {}, true, 1), testing::ExitedWithCode(255), "");
}

TEST_F(Runner, ATrailingAmpersandIsNeverWaitedFor) {
  for (bool last : {false, true}) {
    fs::remove(report_);
    captured().clear();
    EXPECT_EQ(Run(qrun_ + " -b &", {"model.prt"}, last, 1), 1);
    EXPECT_THAT(captured(), HasSubstr("\nCmdLine: [" + qrun_ + " -b model.prt &]\n"));
    EXPECT_THAT(captured(), Not(HasSubstr("ExitCode"))) << "waited for";
    // The shell was not asked to background it: the program got no "&".
    EXPECT_EQ(reported_args(finished_report(report_)), (std::vector<std::string>{"-b", "model.prt"}));
  }
  // "&&" is the installation's shell text, not a request.
  fs::remove(report_);
  captured().clear();
  EXPECT_EQ(Run("/bin/true && " + qrun_ + " -c", {}, false, 1), 0);
  EXPECT_THAT(captured(), HasSubstr("ExitCode = 0\n"));
  EXPECT_EQ(reported_args(read_file(report_)), (std::vector<std::string>{"-c"}));
}

TEST_F(Runner, AMissingProgramIsLoggedAndSkipped) {
  const std::string missing = (root_ / "nowhere" / "qrun").string();
  EXPECT_EQ(Run(missing + " -x", {"model.prt"}, true, 1), 1);
  EXPECT_EQ(captured(), missing + " -x DOESN'T SEEM TO EXIST!!\n" + missing + " DOESN'T SEEM TO EXIST!!\n");
  // A quoted program is the text between the quotes; the whole command
  // without its outer quotes is tested first.
  captured().clear();
  EXPECT_EQ(Run("\"" + missing + "\"", {}, false, 0), 1);
  EXPECT_EQ(captured(), missing + " DOESN'T SEEM TO EXIST!!\n" + missing + " DOESN'T SEEM TO EXIST!!\n");
  captured().clear();
  EXPECT_EQ(Run("\"" + qrun_ + "\" -q", {}, false, 1), 0);
  EXPECT_THAT(captured(), HasSubstr(qrun_ + "\" -q DOESN'T SEEM TO EXIST!!\n\nCmdLine: [\"" + qrun_ + "\" -q ]\n"));
  EXPECT_EQ(reported_args(read_file(report_)), (std::vector<std::string>{"-q"}));
}

// A command the system refuses to start (the kernel takes no argument of
// 200,000 bytes) is logged with the system's words; not waited for, the
// launcher goes on, and only a waited-for command ends as -1.
TEST_F(Runner, ACommandThatCannotStartIsLoggedWithTheSystemsReason) {
  const std::string too_long = qrun_ + " " + std::string(200000, 'a');
  EXPECT_EQ(Run(too_long, {"model.prt"}, true, 0), 0);
  EXPECT_THAT(captured(), HasSubstr("]\nERROR: Unable to start the command: " + std::string(std::strerror(E2BIG)) + "\n"));
  EXPECT_THAT(captured(), Not(HasSubstr("ExitCode")));
  captured().clear();
  EXPECT_EQ(Run(too_long, {}, false, 1), 0);
  EXPECT_THAT(captured(), HasSubstr("\nERROR: Unable to start the command: " + std::string(std::strerror(E2BIG)) +
                                    "\nExitCode = -1\n"));
  EXPECT_FALSE(fs::exists(report_));
}

TEST_F(Runner, RestartAwareLinesOfTheCadApplicationGetTheLauncherId) {
  const std::string pid = std::to_string(GetCurrentProcessId());
  qsvRestartAware = true;
  qsvExpansion command;
  ASSERT_TRUE(qsvExpandReferences(qrun_.c_str(), command));
  int id = 0;
  EXPECT_EQ(qsvRunCommand(command, arguments({"model.prt"}), true, 0, id), 1);
  EXPECT_THAT(captured(), HasSubstr("\nCmdLine: [" + qrun_ + " model.prt -ppid " + pid + " &]\n"));
  EXPECT_TRUE(qsvRestartAware);
  // The id and the process object are those of the started child.
  EXPECT_NE(id, 0);
  EXPECT_TRUE(qsvCadProcess().IsActive());
  EXPECT_EQ(static_cast<int>(qsvCadProcess().ProcessId()), id);
  std::string report = finished_report(report_);
  EXPECT_EQ(reported_args(report), (std::vector<std::string>{"model.prt", "-ppid", pid}));
  // Its parent is the started interpreter (or this process, should the
  // interpreter replace itself with its last command).
  const bool parent = report.find("qrun: parent = " + std::to_string(id) + " ") != std::string::npos ||
                      report.find("qrun: parent = " + pid + " ") != std::string::npos;
  EXPECT_TRUE(parent) << report;
  ASSERT_TRUE(qsvCadProcess().WaitTimeout(20, 0));

  fs::remove(report_);
  captured().clear();
  qsvRestarted = true;
  id = 0;
  EXPECT_EQ(qsvRunCommand(command, arguments({}), true, 0, id), 1);
  EXPECT_THAT(captured(), HasSubstr("\nCmdLine: [" + qrun_ + "  -ppid " + pid + " -restart &]\n"));
  EXPECT_EQ(reported_args(finished_report(report_)), (std::vector<std::string>{"-ppid", pid, "-restart"}));

  // Not restart-aware: no id, nothing kept.
  qsvRestartAware = false;
  fs::remove(report_);
  captured().clear();
  id = 0;
  EXPECT_EQ(qsvRunCommand(command, arguments({}), true, 0, id), 1);
  EXPECT_EQ(id, 0);
  EXPECT_THAT(captured(), HasSubstr("CmdLine: [" + qrun_ + "  &]\n"));
  EXPECT_EQ(reported_args(finished_report(report_)), std::vector<std::string>{});
}

TEST_F(Runner, ALastCommandThatIsNotTheCadApplicationEndsRestartAwareness) {
  qsvRestartAware = true;
  EXPECT_EQ(Run("/bin/true", {}, false, 0), 1);
  EXPECT_TRUE(qsvRestartAware);  // not the last one
  EXPECT_EQ(Run("/bin/true", {"model.prt"}, true, 0), 1);
  EXPECT_FALSE(qsvRestartAware);
  EXPECT_THAT(captured(), HasSubstr("CmdLine: [/bin/true model.prt &]\n"));
  EXPECT_THAT(captured(), Not(HasSubstr("-ppid")));
  // A last command that cannot start ends it too.
  qsvRestartAware = true;
  zvt::env_set("COMSPEC", "");  // no interpreter
  EXPECT_EQ(Run(qrun_, {}, true, 0), 0);
  EXPECT_FALSE(qsvRestartAware);
}

TEST_F(Runner, AConfigurationRunsUserCommandsUnwaitedThenVendorCommands) {
  // One report for all: the order of its lines is the order of events.
  const fs::path file = root_ / "inst" / "bin" / "zelvo.kcf";
  Gate gate(root_ / "gate");  // the user command runs until the test has looked
  write_file(file, "!!! VRQ - KCF: Zelvo\nENV=QRUN_EXIT_CODE=5\nRUN=/nowhere/tool\nRUN=\"" + qrun_ +
                       "\" vendor\nRUN=/bin/true &\n!!! USER - KCF\nRUN=/usr/bin/env " + gate.Variable() +
                       " QRUN_EXIT_CODE=9 " + qrun_ + " user\nRUN=" + qrun_ + " %UNDEFINED_ONE%\n");
  ACF_File acf(file.c_str(), (root_ / "inst").c_str(), 0);
  EXPECT_EQ(acf.Process(acf.loadPoint, 1, arguments({"model.prt"})), 1);
  // The vendor command was waited for; the user command before it, still
  // at its gate, was not.
  std::string report = read_file(report_);
  EXPECT_THAT(report, HasSubstr("qrun: arg[1] = vendor\nqrun: arg[2] = model.prt\n"));
  EXPECT_THAT(report, HasSubstr("qrun: exit code = 5\n"));
  EXPECT_THAT(report, Not(HasSubstr("qrun: exit code = 9\n")));
  gate.Open();
  report = finished_report(report_, 2);
  EXPECT_THAT(report, HasSubstr("qrun: arg[1] = user\nqrun: arg[2] = model.prt\n"));
  EXPECT_LT(report.find("exit code = 5"), report.find("exit code = 9"));
  const std::string log = captured();
  EXPECT_THAT(log, HasSubstr("CmdLine: [/usr/bin/env " + gate.Variable() + " QRUN_EXIT_CODE=9 " + qrun_ +
                             " user model.prt &]\n"));
  EXPECT_THAT(log, HasSubstr("\nFailed to GetEnv UNDEFINED_ONE\n"));
  EXPECT_THAT(log, HasSubstr("\n/nowhere/tool DOESN'T SEEM TO EXIST!!\n"));
  EXPECT_THAT(log, HasSubstr("CmdLine: [\"" + qrun_ + "\" vendor model.prt]\nExitCode = 5\n"));
  EXPECT_THAT(log, HasSubstr("CmdLine: [/bin/true model.prt &]\n"));
  EXPECT_EQ(count_of(log, "ExitCode"), 1);
  EXPECT_EQ(count_of(log, "CmdLine"), 3);

  // Applied once: the lists are empty afterwards.
  const fs::path once = root_ / "inst" / "bin" / "once.kcf";
  write_file(once, "!!! VRQ - KCF: Once\nENV=ONCE_SEEN=1\nRUN=/bin/true\n!!! USER - KCF\nRUN=/bin/true\n");
  ACF_File acf_once(once.c_str(), (root_ / "inst").c_str(), 0);
  EXPECT_EQ(acf_once.Process(acf_once.loadPoint, 0, arguments({})), 1);
  EXPECT_EQ(acf_once.env.Count() + acf_once.userCommands.Count() + acf_once.vendorCommands.Count(), 0);
  EXPECT_EQ(zvt::env_get("ONCE_SEEN"), "1");
}

}  // namespace
