// The command line: sorting the arguments, the launcher's own location,
// the installation directories and relative paths.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "baselib/outchan.h"
#include "intl/i18n.h"
#include "launcher/qsvcmdline.h"
#include "qsv_test_support.h"
#include "testkit/env.h"

namespace {

using ::testing::HasSubstr;
using namespace qsv_test;

// Replaces {root}, {work} and {home} in a text.
std::string expand(std::string text, const fs::path& root) {
  const std::pair<std::string, std::string> names[] = {
      {"{root}", root.string()}, {"{work}", (root / "work").string()}, {"{home}", (root / "home").string()}};
  for (const auto& [name, value] : names) {
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name)) text.replace(at, name.size(), value);
  }
  return text;
}

class CommandLine : public testing::Test {
 protected:
  void SetUp() override {
    i18n_static_start();
    root_ = dir_path(dir_);
    for (const char* name : {"model.prt", "my model.prt", "mod\xC3\xA8le.prt", "a.hnd", "b.hnd", "c.hnd", "notes.txt", "open.prt"})
      write_file(root_ / "work" / name, "x");
    write_file(root_ / "x.kcf", "!!! VRQ - KCF: Zelvo\n");
    write_file(root_ / "inst" / "bin" / "zelvo", "launcher");
    write_file(root_ / "inst" / "bin" / "Kestrovane.exe", "launcher");
    fs::create_directories(root_ / "home");
    zvt::env_set("HOME", (root_ / "home").c_str());
    for (const char* name : {"QSV_BIN_DIR", "ZEL_DIRECTORY", "ZORV_OPENWITH_FILE_PATH", "ZORV_OPENWITH_IS_HND_FORMAT",
                             "R_QRUN_WAIT"})
      zvt::env_set(name, nullptr);
    fs::current_path((root_ / "work"));
    captured().clear();
    btk_outchan_set_function(0, capture);
  }
  void TearDown() override {
    btk_outchan_release_all();
    fs::current_path("/");
  }

  // Parses argv0 and args with restart awareness on to start with.
  int Parse(const std::string& argv0, const std::vector<std::string>& args, qsvCommandLine& out) {
    std::vector<std::string> text{argv0};
    for (const std::string& a : args) text.push_back(expand(a, root_));
    std::vector<char*> argv;
    for (auto& t : text) argv.push_back(t.data());
    argv.push_back(nullptr);
    qsvRestartAware = true;
    qsvRestarted = false;
    return qsvParseCommandLine(static_cast<int>(text.size()), argv.data(), out);
  }

  std::string Launcher() const { return (root_ / "inst" / "bin" / "zelvo").string(); }

  TempDir dir_;
  fs::path root_;
};

std::vector<std::string> list_of(const qsvArguments& arguments) {
  std::vector<std::string> out;
  for (int i = 0; i < arguments.list.Count(); ++i) out.emplace_back(arguments.list[i].Text());
  return out;
}

TEST_F(CommandLine, ArgumentsAreSortedByTheFirstRuleThatApplies) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    std::string obj, hnd, acf, passed, url;
    int wait;
    bool aware;
    std::vector<std::string> list;  // checked when not empty
  };
  const Case cases[] = {
      {"an object file is passed on; -v waits", {"model.prt", "-v"}, {},
       "model.prt", "", "", "model.prt", "", 1, false, {"model.prt"}},
      {"the second hand-over file is the object file", {"a.hnd", "b.hnd"}, {},
       "b.hnd", "a.hnd", "", "b.hnd", "", 0, true, {}},
      {"-url as the last argument is passed on", {"-url"}, {},
       "", "", "", "-url", "", 0, true, {}},
      {"only the first -url takes a value", {"-url", "x", "-url", "y"}, {},
       "", "", "", "-url y", "x", 0, true, {"-url", "y"}},
      {"-H is passed on and -V waits", {"-H", "-V"}, {},
       "", "", "", "-H", "", 1, false, {}},
      {"a name with a blank is quoted", {"my model.prt", "two words"}, {},
       "my model.prt", "", "", "\"my model.prt\" \"two words\"", "", 0, true, {"my model.prt", "two words"}},
      {"https is passed on without open-with", {"https://example.com/a b"}, {},
       "", "", "", "\"https://example.com/a b\"", "", 0, true, {"https://example.com/a b"}},
      {"http arguments are dropped with open-with, whose file is passed on",
       {"https://example.com/a", "HTTP://x", "model.prt"}, {{"ZORV_OPENWITH_FILE_PATH", "{work}/open.prt"}},
       "model.prt", "", "", "model.prt {work}/open.prt", "", 0, true, {"model.prt", "{work}/open.prt"}},
      {"an open-with hand-over file", {"http://x"},
       {{"ZORV_OPENWITH_FILE_PATH", "{work}/c.hnd"}, {"ZORV_OPENWITH_IS_HND_FORMAT", ""}},
       "", "{work}/c.hnd", "", "", "", 0, true, {}},
      {"a hand-over file on the command line wins over open-with", {"a.hnd"},
       {{"ZORV_OPENWITH_FILE_PATH", "{work}/c.hnd"}, {"ZORV_OPENWITH_IS_HND_FORMAT", "1"}},
       "", "a.hnd", "", "", "", 0, true, {}},
      {"a missing open-with file is not passed on", {"https://x"},
       {{"ZORV_OPENWITH_FILE_PATH", "{work}/missing.prt"}},
       "", "", "", "", "", 0, true, {}},
      {"../x.kcf is found relative to the current directory", {"../x.kcf"}, {},
       "", "", "{root}/x.kcf", "", "", 0, true, {}},
      {"a second existing configuration file is the object file", {"../x.kcf", "{root}/x.kcf"}, {},
       "{root}/x.kcf", "", "{root}/x.kcf", "{root}/x.kcf", "", 0, true, {}},
      {"missing .kcf and .hnd files are consumed", {"none.kcf", "none.HND", "model.prt"}, {},
       "model.prt", "", "", "model.prt", "", 0, true, {}},
      {"a .txt file is never the object file", {"notes.txt", "model.prt"}, {},
       "model.prt", "", "", "notes.txt model.prt", "", 0, true, {}},
      {"zel_wait waits and -batch_mode is passed on", {"ZEL_WAIT", "-batch_mode"}, {},
       "", "", "", "-batch_mode", "", 1, false, {}},
      {"-batch_mode alone only ends restart awareness", {"-Batch_Mode"}, {},
       "", "", "", "-Batch_Mode", "", 0, false, {}},
      {"R_QRUN_WAIT waits, even empty", {}, {{"R_QRUN_WAIT", ""}},
       "", "", "", "", "", 1, false, {}},
      {"-restart as the last argument is ignored", {"model.prt", "-restart"}, {},
       "model.prt", "", "", "model.prt", "", 0, true, {"model.prt"}},
      {"a name beyond ASCII is a file name like any other", {"mod\xC3\xA8le.prt"}, {},
       "mod\xC3\xA8le.prt", "", "", "mod\xC3\xA8le.prt", "", 0, true, {}},
      {"an empty argument is not passed on", {"", "x"}, {},
       "", "", "", "x", "", 0, true, {"x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [name, value] : c.env) zvt::env_set(name.c_str(), expand(value, root_).c_str());
    qsvCommandLine out;
    ASSERT_EQ(Parse(Launcher(), c.args, out), 1);
    EXPECT_EQ(out.objFile.GetPath().Text(), expand(c.obj, root_));
    EXPECT_EQ(out.hndFile.GetPath().Text(), expand(c.hnd, root_));
    EXPECT_EQ(out.acfFile.GetPath().Text(), expand(c.acf, root_));
    EXPECT_EQ(out.passedOn.text.Text(), expand(c.passed, root_));
    EXPECT_EQ(out.url.Text(), c.url);
    EXPECT_EQ(out.wait, c.wait);
    EXPECT_EQ(qsvRestartAware, c.aware);
    EXPECT_FALSE(qsvRestarted);
    if (!c.list.empty()) {
      std::vector<std::string> expected;
      for (const std::string& item : c.list) expected.push_back(expand(item, root_));
      EXPECT_EQ(list_of(out.passedOn), expected);
    }
    EXPECT_EQ(fs::current_path(), root_ / "work");
    for (const auto& [name, value] : c.env) zvt::env_set(name.c_str(), nullptr);
  }
}

TEST_F(CommandLine, RestartChangesToItsDirectoryAndEveryArgumentIsKept) {
  qsvCommandLine out;
  ASSERT_EQ(Parse(Launcher(), {"model.prt", "-restart", "{root}", "a b", "-v"}, out), 1);
  EXPECT_TRUE(qsvRestarted);
  EXPECT_EQ(fs::current_path(), root_);
  // model.prt came before the change; "a b" is looked for in the new place.
  EXPECT_EQ(out.objFile.GetPath().Text(), std::string("model.prt"));
  EXPECT_EQ(out.passedOn.text.Text(), std::string("model.prt \"a b\""));
  EXPECT_EQ(out.restartArgs.Text(), "model.prt -restart " + root_.string() + " a b -v ");
}

TEST_F(CommandLine, TheLauncherFileGivesTheDirectoriesAndTheType) {
  qsvCommandLine out;
  ASSERT_EQ(Parse((root_ / "inst" / "bin" / "Kestrovane.exe").string(), {}, out), 1);
  EXPECT_EQ(out.applType.Text(), std::string("kestrovane"));
  EXPECT_EQ(out.binDir.GetPath().Text(), (root_ / "inst" / "bin").string());
  EXPECT_EQ(out.loadPoint.GetPath().Text(), (root_ / "inst").string());
  EXPECT_THAT(captured(), HasSubstr("\nhovelmark path = " + (root_ / "inst" / "bin" / "Kestrovane").string() + "\n"));

  // Without an extension the path stays as it is.
  qsvCommandLine plain;
  ASSERT_EQ(Parse(Launcher(), {}, plain), 1);
  EXPECT_EQ(plain.applType.Text(), std::string("zelvo"));
  EXPECT_THAT(captured(), HasSubstr("\nhovelmark path = " + Launcher() + "\n"));

  // Relative to the current directory.
  fs::current_path(root_);
  qsvCommandLine relative;
  ASSERT_EQ(Parse("inst/bin/zelvo", {}, relative), 1);
  EXPECT_EQ(relative.binDir.GetPath().Text(), (root_ / "inst" / "bin").string());
}

TEST_F(CommandLine, WhereArgumentZeroDoesNotNameTheFileTheRunningProgramTells) {
  // Here the running program is the test program.
  const fs::path image = fs::canonical("/proc/self/exe");
  fs::create_symlink(root_ / "inst" / "bin" / "zelvo", root_ / "link");
  fs::current_path((root_ / "inst" / "bin"));
  // A bare name is what a start through PATH gives, even where the current
  // directory holds a file of that name; a link is not the file it leads to.
  for (const std::string& argv0 : {std::string("zelvo"), std::string("./missing"), (root_ / "link").string(),
                                   (root_ / "nowhere" / "zelvo").string(), std::string()}) {
    qsvCommandLine out;
    ASSERT_EQ(Parse(argv0, {}, out), 1) << argv0;
    EXPECT_EQ(out.binDir.GetPath().Text(), image.parent_path().string()) << argv0;
    EXPECT_EQ(out.applType.Text(), image.filename().string()) << argv0;
  }
  EXPECT_THAT(captured(), HasSubstr("\nhovelmark path = " + image.string() + "\n"));
  // With a directory, argument 0 names the file, links on its way included.
  fs::create_directory_symlink(root_ / "inst", root_ / "current");
  qsvCommandLine through_directory_link;
  ASSERT_EQ(Parse((root_ / "current" / "bin" / "zelvo").string(), {}, through_directory_link), 1);
  EXPECT_EQ(through_directory_link.binDir.GetPath().Text(), (root_ / "current" / "bin").string());
  qsvCommandLine here;
  ASSERT_EQ(Parse("./zelvo", {}, here), 1);
  EXPECT_EQ(here.binDir.GetPath().Text(), (root_ / "inst" / "bin").string());
}

TEST_F(CommandLine, BinDirectoryAndLoadPointVariables) {
  const fs::path other = root_ / "other";
  fs::create_directories(other / "bin");
  zvt::env_set("QSV_BIN_DIR", (other / "bin").c_str());
  qsvCommandLine out;
  ASSERT_EQ(Parse(Launcher(), {}, out), 1);
  EXPECT_EQ(out.binDir.GetPath().Text(), (other / "bin").string());
  EXPECT_EQ(out.loadPoint.GetPath().Text(), other.string());

  zvt::env_set("ZEL_DIRECTORY", "/opt/cad__2024");
  qsvCommandLine with_lp;
  ASSERT_EQ(Parse(Launcher(), {}, with_lp), 1);
  EXPECT_EQ(with_lp.loadPoint.GetPath().Text(), std::string("/opt/cad__2024"));

  zvt::env_set("QSV_BIN_DIR", (root_ / "work" / "model.prt").c_str());
  qsvCommandLine invalid;
  ASSERT_EQ(Parse(Launcher(), {}, invalid), 1);
  EXPECT_TRUE(invalid.binDir.IsEmptyOrDrive());
  EXPECT_THAT(captured(), HasSubstr("\nInvalid QSV_BIN_DIR value: " + (root_ / "work" / "model.prt").string() +
                                    "\nBin = \nSet Lp = ZEL_DIRECTORY = /opt/cad__2024\n"));

  zvt::env_set("QSV_BIN_DIR", nullptr);
  qsvCommandLine no_bin_var;
  ASSERT_EQ(Parse(Launcher(), {}, no_bin_var), 1);
  EXPECT_EQ(no_bin_var.loadPoint.GetPath().Text(), (root_ / "inst").string());
}

TEST_F(CommandLine, NoArgumentsAtAllLeaveEverythingEmpty) {
  qsvCommandLine out;
  qsvRestartAware = true;
  EXPECT_EQ(qsvParseCommandLine(0, nullptr, out), 1);
  EXPECT_TRUE(out.binDir.IsEmpty());
  EXPECT_TRUE(out.applType.IsEmpty());
  EXPECT_EQ(captured(), "");
}

TEST_F(CommandLine, RelativePathsAreResolvedAgainstHomeAndCurrentDirectory) {
  const std::string work = (root_ / "work").string();
  const std::string home = (root_ / "home").string();
  struct Case {
    const char* path;
    bool keep_relative;
    std::string expected;
  } cases[] = {
      {"/abs/x.kcf", true, "/abs/x.kcf"},
      {"~/x.kcf", true, home + "/x.kcf"},
      {"~", true, home},
      {"./x.kcf", true, work + "/x.kcf"},
      {"../x.kcf", true, root_.string() + "/x.kcf"},
      {".././../x.kcf", true, root_.parent_path().string() + "/x.kcf"},
      {"..", true, root_.string()},
      {"x.kcf", true, "x.kcf"},
      {"x.kcf", false, work + "/x.kcf"},
      {"...x.kcf", true, "...x.kcf"},
      {"sub/../x.kcf", false, work + "/x.kcf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qsvMakeAbsolute(c.path, c.keep_relative).GetPath().Text(), c.expected) << c.path;
  }
}

TEST_F(CommandLine, UsageEndsTheProcessWithZero) {
  qsvCommandLine out;
  EXPECT_EXIT(Parse(Launcher(), {"-help"}, out), testing::ExitedWithCode(0), "");
}

}  // namespace
