// The built launcher run in a temporary installation with a clean
// environment: exit codes, standard output and error, and the log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "plat/error.h"
#include "plat/file.h"
#include "plat/handle.h"
#include "plat/pipe.h"
#include "plat/process.h"
#include "plat/thread.h"
#include "qsv_test_support.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace qsv_test;

class LauncherRun : public testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_path(dir_);
    inst_ = root_ / "inst";
    bin_ = inst_ / "bin";
    home_ = root_ / "home";
    work_ = root_ / "work";
    fs::create_directories(bin_);
    fs::create_directories(home_);
    fs::create_directories(work_);
    install_launcher(bin_);
    // The demo's text directory: the launcher's catalog.
    fs::copy(fs::path(QSV_DEMO_DIR) / "install" / "text", inst_ / "text", fs::copy_options::recursive);
    write_file(bin_ / "zelvo.kcf", "!!! VRQ - KCF: Zelvo\nRUN=%ZEL_DIRECTORY%/x86e_linux64/obj/qrun\n");
    write_file(work_ / "model.prt", "model\n");
  }

  RunResult Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    return RunAs((bin_ / "zelvo").string(), args, env, work_);
  }

  RunResult RunAs(const std::string& argv0, const std::vector<std::string>& args, const std::vector<std::string>& env,
                  const fs::path& cwd) {
    std::vector<std::string> all{"HOME=" + home_.string(), "PATH=/usr/bin:/bin"};
    all.insert(all.end(), env.begin(), env.end());
    return run_program((bin_ / "zelvo").string(), argv0, args, all, cwd, dir_path(scratch_));
  }

  std::string Log() const { return read_file(log_); }

  TempDir dir_;
  TempDir scratch_;
  fs::path root_, inst_, bin_, home_, work_;
  fs::path log_ = dir_path(dir_) / "logs" / "zelvo.log";
};

TEST_F(LauncherRun, UsageIsExactlyTwoLinesForHAndHelpOnly) {
  const std::string usage = "Usage: " + (bin_ / "zelvo").string() +
                            " [-h] [-help] [path to .hnd file] [full path to .kcf file] [path to CAD object file] "
                            "[-v Or zel_wait] [zero or more application specific agrs]\n"
                            "Please note that order of optional files matter\n";
  for (const char* option : {"-h", "-help"}) {
    RunResult r = Run({"model.prt", option, "-v"});
    EXPECT_EQ(r.code, 0) << option;
    EXPECT_EQ(r.out, usage) << option;
    EXPECT_EQ(r.err, "") << option;
  }
  // Compared with case: these are arguments for the CAD application.
  for (const char* option : {"-H", "-HELP", "--help"}) {
    RunResult r = Run({option});
    EXPECT_EQ(r.code, 0) << option;
    EXPECT_EQ(r.out, "") << option;
  }
}

TEST_F(LauncherRun, TheLogShowsTheBannerTheArgumentsAndTheInstallation) {
  RunResult r = Run({"model.prt", "-v"}, {"QSV_LOG=" + log_.string()});
  EXPECT_EQ(r.out, "Zelvo LogFile: " + log_.string() + "\n");
  const std::string log = Log();
  EXPECT_EQ(log.rfind("\n -------------------------------------------- \n", 0), 0u) << log;
  EXPECT_THAT(log, HasSubstr("\n Time: "));
  EXPECT_THAT(log, HasSubstr("\n CurDir: " + work_.string() + "\n"));
  EXPECT_THAT(log, HasSubstr("\n get_internal_version(): 3402016380\n --------------------------------------------\n\n"));
  EXPECT_THAT(log, HasSubstr("\nargc = 3\nargv[0] = " + (bin_ / "zelvo").string() +
                             "\nargv[1] = model.prt\nargv[2] = -v\n"));
  EXPECT_THAT(log, HasSubstr("\nhovelmark path = " + (bin_ / "zelvo").string() + "\n"));
  EXPECT_THAT(log, HasSubstr("\nBin = " + bin_.string() + "\n"));
  EXPECT_THAT(log, HasSubstr("\nUsing Loadpoint: [" + inst_.string() + "]\n"));
  // The installation's configuration is chosen and applied.
  EXPECT_THAT(log, HasSubstr("\nExiting with exit code = 0\n"));
  EXPECT_EQ(r.code, 0);
  EXPECT_THAT(r.err, Not(HasSubstr("nothing was started")));
}

TEST_F(LauncherRun, AnInvalidBinDirectoryEndsWithMinusOne) {
  write_file(root_ / "plain-file", "x");
  for (const std::string& value : {(root_ / "missing").string(), (root_ / "plain-file").string(), std::string()}) {
    fs::remove(log_);
    RunResult r = Run({"model.prt"}, {"QSV_LOG=" + log_.string(), "QSV_BIN_DIR=" + value});
    EXPECT_EQ(r.code, 255) << value;
    const std::string log = Log();
    EXPECT_THAT(log, HasSubstr("\nInvalid QSV_BIN_DIR value: " + value + "\nBin = \n")) << value;
    EXPECT_THAT(log, HasSubstr("\nUsing Loadpoint: []\nExiting because Bin dir is empty: \n")) << value;
    EXPECT_THAT(log, Not(HasSubstr("No configuration"))) << value;
  }
}

TEST_F(LauncherRun, BinDirectoryAndLoadPointFromTheEnvironment) {
  const fs::path other_bin = root_ / "other" / "bin";
  const fs::path other_lp = root_ / "lp";
  fs::create_directories(other_bin);
  RunResult r = Run({}, {"QSV_LOG=" + log_.string(), "QSV_BIN_DIR=" + other_bin.string(),
                         "ZEL_DIRECTORY=" + other_lp.string()});
  // No configuration there, and a load point without the launcher's catalog
  // for the message: the message system cannot start.
  EXPECT_EQ(r.code, 2);
  EXPECT_THAT(r.out, HasSubstr("Cannot initialize message system; index file qsvmsg.ndx not found.\n"));
  std::string log = Log();
  EXPECT_THAT(log, HasSubstr("\nset QSV_UI_DIRECTORY to: " + other_lp.string() + "\n"));
  EXPECT_THAT(log, HasSubstr("\nUsing QSV_BIN_DIR: " + other_bin.string() + "\nBin = " + other_bin.string() +
                             "\nSet Lp = ZEL_DIRECTORY = " + other_lp.string() + "\nUsing Loadpoint: [" +
                             other_lp.string() + "]\n"));
  // ZEL_DIRECTORY alone does not move the load point.
  r = Run({}, {"QSV_LOG=" + log_.string(), "ZEL_DIRECTORY=" + other_lp.string()});
  log = Log();
  EXPECT_THAT(log, HasSubstr("\nBin = " + bin_.string() + "\nUsing Loadpoint: [" + inst_.string() + "]\n"));
  EXPECT_THAT(log, Not(HasSubstr("Set Lp")));
}

TEST_F(LauncherRun, WithoutALogVariableNoFileIsMade) {
  const auto before = tree(root_);
  RunResult r = Run({"model.prt"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(tree(root_), before);
  // Echo alone writes to standard output and still makes no file.
  r = Run({"model.prt"}, {"QSV_COUTHOOK="});
  // The banner's facts are gathered for an echo as for a file.
  EXPECT_THAT(r.out, HasSubstr("\n CurDir: " + work_.string() + "\n"));
  EXPECT_THAT(r.out, HasSubstr("\n get_internal_version(): 3402016380\n"));
  EXPECT_THAT(r.out, HasSubstr("\nargc = 2\n"));
  EXPECT_THAT(r.out, HasSubstr("\nUsing Loadpoint: [" + inst_.string() + "]\n"));
  EXPECT_THAT(r.out, Not(HasSubstr("LogFile")));
  EXPECT_EQ(tree(root_), before);
}

TEST_F(LauncherRun, TheDefaultLogIsInTheHomeDirectory) {
  for (const char* variable : {"QSV_DEBUG=", "HOVELMARK_LOG=1"}) {
    fs::remove(home_ / "hovelmark.log");
    RunResult r = Run({"model.prt"}, {variable});
    EXPECT_EQ(r.out, "Zelvo LogFile: " + (home_ / "hovelmark.log").string() + "\n") << variable;
    EXPECT_THAT(read_file(home_ / "hovelmark.log"), HasSubstr("\nargv[1] = model.prt\n")) << variable;
  }
  // QSV_LOG wins over the others.
  fs::remove(home_ / "hovelmark.log");
  Run({}, {"QSV_DEBUG=1", "QSV_LOG=" + log_.string()});
  EXPECT_FALSE(fs::exists(home_ / "hovelmark.log"));
  EXPECT_THAT(Log(), HasSubstr("\nargc = 1\n"));
}

TEST_F(LauncherRun, QsvLogInAMissingDirectoryCreatesIt) {
  const fs::path deep = root_ / "a" / "b c" / "d" / "zelvo.log";
  RunResult r = Run({"model.prt"}, {"QSV_LOG=" + deep.string()});
  EXPECT_EQ(r.out, "Zelvo LogFile: " + deep.string() + "\n");
  EXPECT_THAT(read_file(deep), HasSubstr("\nargv[1] = model.prt\n"));
  // A relative name lies in the current directory.
  r = Run({}, {"QSV_LOG=rel.log"});
  EXPECT_THAT(read_file(work_ / "rel.log"), HasSubstr("\nargc = 1\n"));
}

TEST_F(LauncherRun, NamesBeyondAsciiReachTheLogAndTheFileSystem) {
  const fs::path log = root_ / "journal \xC3\xA9t\xC3\xA9" / "zelvo \xE2\x9C\x93.log";
  RunResult r = Run({"mod\xC3\xA8le.prt"}, {"QSV_LOG=" + log.string()});
  EXPECT_EQ(r.out, "Zelvo LogFile: " + log.string() + "\n");
  EXPECT_THAT(read_file(log), HasSubstr("\nargv[1] = mod\xC3\xA8le.prt\n"));
}

TEST_F(LauncherRun, ASecondStartBeginsANewLog) {
  Run({"first.prt"}, {"QSV_LOG=" + log_.string()});
  Run({"second.prt"}, {"QSV_LOG=" + log_.string()});
  const std::string log = Log();
  EXPECT_EQ(count_of(log, "\n Time: "), 1) << log;
  EXPECT_THAT(log, HasSubstr("\nargv[1] = second.prt\n"));
  EXPECT_THAT(log, Not(HasSubstr("first.prt")));
}

// The log lists every value the launcher sets: a new one is its owner's
// alone whatever the umask, in the home directory and at QSV_LOG; one that
// exists keeps the permissions its owner gave it.
TEST_F(LauncherRun, ANewLogIsTheOwnersAloneAndAnOldOneKeepsItsPermissions) {
  const fs::perms owner = fs::perms::owner_read | fs::perms::owner_write;
  const std::string launcher = (bin_ / "zelvo").string();
  const struct {
    std::string variable;
    fs::path log;
  } rows[] = {{"QSV_DEBUG=1", home_ / "hovelmark.log"}, {"QSV_LOG=" + log_.string(), log_}};
  for (const auto& row : rows) {
    fs::remove(row.log);
    const RunResult r = run_program("/bin/sh", "sh", {"-c", "umask 0 && exec \"$0\" \"$@\"", launcher, "model.prt"},
                                    {"HOME=" + home_.string(), "PATH=/usr/bin:/bin", row.variable}, work_,
                                    dir_path(scratch_));
    EXPECT_EQ(r.code, 0) << row.variable << r.err;
    EXPECT_EQ(fs::status(row.log).permissions() & fs::perms::mask, owner) << row.variable;
    EXPECT_THAT(read_file(row.log), HasSubstr("\nargv[1] = model.prt\n")) << row.variable;
  }
  const fs::perms shared = owner | fs::perms::group_read;
  fs::permissions(log_, shared);
  Run({"second.prt"}, {"QSV_LOG=" + log_.string()});
  EXPECT_EQ(fs::status(log_).permissions() & fs::perms::mask, shared);
  EXPECT_THAT(Log(), HasSubstr("\nargv[1] = second.prt\n"));
}

TEST_F(LauncherRun, QsvLogNamingADirectoryLogsNothingAndRemovesNothing) {
  const fs::path directory = root_ / "logdir";
  write_file(directory / "keep.txt", "keep");
  RunResult r = Run({"model.prt"}, {"QSV_LOG=" + directory.string()});
  EXPECT_EQ(r.code, 0);
  EXPECT_THAT(r.err, HasSubstr(" ERROR: Unable to initialize logfile: " + directory.string() + "\n"));
  EXPECT_THAT(r.err, HasSubstr(" ERROR: Unable to write to: " + directory.string() + "\n"));
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(read_file(directory / "keep.txt"), "keep");
  EXPECT_FALSE(fs::exists(home_ / "hovelmark.log"));
}

// A link at the log's name, to a file or to nowhere, is left as it is: the
// launcher says why it writes no log and runs on.
TEST_F(LauncherRun, ALinkAtTheLogNameIsNeitherFollowedNorRemoved) {
  const fs::path precious = root_ / "precious.txt";
  write_file(precious, "keep");
  fs::create_directories(log_.parent_path());
  const fs::path dangling = root_ / "logs" / "dangling.log";
  fs::create_symlink(precious, log_);
  fs::create_symlink(root_ / "nowhere" / "x.log", dangling);
  for (const fs::path& link : {log_, dangling}) {
    const RunResult r = Run({"model.prt"}, {"QSV_LOG=" + link.string()});
    EXPECT_EQ(r.code, 0) << link;
    EXPECT_EQ(r.err, " ERROR: Unable to initialize logfile: " + link.string() +
                         "\n ERROR: The log file is a symbolic link; a link is not followed: " + link.string() +
                         "\n ERROR: Unable to write to: " + link.string() + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(fs::is_symlink(link)) << link;
  }
  EXPECT_EQ(fs::read_symlink(log_), precious);
  EXPECT_EQ(read_file(precious), "keep");
  EXPECT_FALSE(fs::exists(root_ / "nowhere"));
  EXPECT_FALSE(fs::exists(home_ / "hovelmark.log"));
}

TEST_F(LauncherRun, TheInstallationIsFoundHoweverTheLauncherIsStarted) {
  const fs::path links = root_ / "links";
  const fs::path decoy = root_ / "decoy";
  fs::create_directories(links);
  fs::create_directories(decoy / "zelvo");  // a name in the current directory is no start
  fs::create_symlink(bin_ / "zelvo", links / "zelvo");
  fs::create_symlink("../inst/bin/zelvo", links / "relative");
  fs::create_directory_symlink(inst_, root_ / "current");
  const std::string launcher = (bin_ / "zelvo").string();
  struct Case {
    const char* how;
    std::string program;  // started as it stands; empty: by name through PATH
    std::string argv0;    // argument 0, or the name PATH finds
    std::string path;     // PATH
    fs::path cwd;
    fs::path bin;         // the bin directory it must find
  } cases[] = {
      {"by its full path", launcher, launcher, "/usr/bin:/bin", work_, bin_},
      {"through PATH", "", "zelvo", bin_.string() + ":/usr/bin:/bin", decoy, bin_},
      {"through a relative PATH entry", "", "zelvo", "../inst/bin:/usr/bin:/bin", work_, bin_},
      {"through a link in PATH", "", "zelvo", links.string() + ":/usr/bin:/bin", decoy, bin_},
      {"through a link", (links / "zelvo").string(), (links / "zelvo").string(), "/usr/bin:/bin", work_, bin_},
      {"through a relative link", (links / "relative").string(), "../links/relative", "/usr/bin:/bin", work_, bin_},
      {"by a relative path", launcher, "../inst/./bin/zelvo", "/usr/bin:/bin", work_, bin_},
      {"by ./ in its directory", launcher, "./zelvo", "/usr/bin:/bin", bin_, bin_},
      {"with a bare name", launcher, "zelvo", "/usr/bin:/bin", decoy, bin_},
      {"with an empty argument 0", launcher, "", "/usr/bin:/bin", work_, bin_},
      {"with an argument 0 naming nothing", launcher, "/nowhere/zelvo", "/usr/bin:/bin", work_, bin_},
      {"through a linked directory", (root_ / "current" / "bin" / "zelvo").string(),
       (root_ / "current" / "bin" / "zelvo").string(), "/usr/bin:/bin", work_, root_ / "current" / "bin"},
  };
  for (const Case& c : cases) {
    fs::remove(log_);
    const std::vector<std::string> env = {"HOME=" + home_.string(), "PATH=" + c.path, "QSV_LOG=" + log_.string()};
    RunResult r = c.program.empty()
                      ? run_program("/bin/sh", "sh", {"-c", c.argv0 + " \"$@\"", "sh", "model.prt"}, env, c.cwd,
                                    dir_path(scratch_))
                      : run_program(c.program, c.argv0, {"model.prt"}, env, c.cwd, dir_path(scratch_));
    EXPECT_EQ(r.code, 0) << c.how << "\n" << r.err;
    const std::string log = Log();
    EXPECT_THAT(log, HasSubstr("\nargv[0] = " + c.argv0 + "\n")) << c.how;
    EXPECT_THAT(log, HasSubstr("\nhovelmark path = " + (c.bin / "zelvo").string() + "\nBin = " + c.bin.string() +
                               "\nUsing Loadpoint: [" + c.bin.parent_path().string() + "]\n"))
        << c.how << "\n" << log;
    EXPECT_THAT(log, HasSubstr("\nExiting with exit code = 0\n")) << c.how;
  }
  // The usage needs no installation, but it is found all the same.
  RunResult r = run_program("/bin/sh", "sh", {"-c", "zelvo -h"}, {"PATH=" + bin_.string() + ":/usr/bin:/bin"}, decoy,
                            dir_path(scratch_));
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out.rfind("Usage: zelvo [-h] [-help] ", 0), 0u) << r.out;
  EXPECT_EQ(r.err, "");
}

TEST_F(LauncherRun, ALauncherWhoseFileIsGoneBeforeItLooksEndsWithFatalError) {
  // Standard output is a full pipe: the launcher's first line ("LogFile")
  // blocks until its file has been removed, before it looks for itself. A
  // thread keeps the pipe full with bytes the launcher never writes.
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  constexpr char kFiller = '\x01';
  std::thread filler([write_end] {
    const std::string bytes(1 << 20, kFiller);
    DWORD written = 0;
    WriteFile(write_end, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(write_end);
  });
  // Full once the waiting bytes stop growing.
  DWORD waiting = 0;
  for (int steady = 0; steady < 10;) {
    Sleep(20);
    DWORD now = 0;
    ASSERT_TRUE(PeekNamedPipe(read_end, nullptr, 0, nullptr, &now, nullptr));
    steady = now == waiting && now > 0 ? steady + 1 : 0;
    waiting = now;
  }

  const std::string err_file = (dir_path(scratch_) / "stderr.txt").string();
  const HANDLE err = CreateFileA(err_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(err, INVALID_HANDLE_VALUE);
  std::string line = "zelvo";
  std::string block = "HOME=" + home_.string() + '\0' + "PATH=" + bin_.string() + ":/usr/bin:/bin" + '\0' +
                      "QSV_LOG=" + log_.string() + '\0' + '\0';
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end;
  startup.hStdError = err;
  PROCESS_INFORMATION info{};
  // Returns once the program runs: its file can go.
  const BOOL started = CreateProcessA((bin_ / "zelvo").c_str(), line.data(), nullptr, nullptr, FALSE, 0,
                                      block.data(), work_.c_str(), &startup, &info);
  CloseHandle(err);
  if (!started) {
    CloseHandle(read_end);  // the filler's write fails and the thread ends
    filler.join();
    FAIL() << "cannot start zelvo (error " << GetLastError() << ")";
  }
  CloseHandle(info.hThread);
  fs::remove(bin_ / "zelvo");
  std::string out;
  char buffer[4096];
  for (DWORD n = 0; ReadFile(read_end, buffer, sizeof buffer, &n, nullptr) && n > 0;) out.append(buffer, n);
  CloseHandle(read_end);
  filler.join();
  DWORD code = 0;
  ASSERT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  CloseHandle(info.hProcess);
  EXPECT_EQ(code, 1u);
  std::erase(out, kFiller);
  EXPECT_EQ(out, "Zelvo LogFile: " + log_.string() + "\n");
  EXPECT_EQ(read_file(err_file),
            "Fatal Error\nUnable to determine the installation directory.\nPlease start the application using the "
            "shortcut(s)\nprovided in the Start menu\n");
  EXPECT_THAT(Log(), HasSubstr("\nargv[0] = zelvo\n"));
  EXPECT_THAT(Log(), Not(HasSubstr("hovelmark path")));
}

TEST_F(LauncherRun, WithoutALogTheReasonOfAnErrorEndGoesToStandardError) {
  const fs::path empty_bin = root_ / "empty" / "bin";
  fs::create_directories(empty_bin);
  fs::copy(inst_ / "text", empty_bin.parent_path() / "text", fs::copy_options::recursive);
  write_file(root_ / "other.kcf", "!!! VRQ - KCF: Other\nRUN=/bin/true\n");
  const std::string bad = (root_ / "missing").string() + "\x1b[2J";
  const std::string bad_lines = "Invalid QSV_BIN_DIR value: " + (root_ / "missing").string() +
                                "\\x1B[2J\nExiting because Bin dir is empty: \n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> env;
    int code;
    std::string err;  // all of standard error, or its end after "..."
  } cases[] = {
      {"invalid bin directory", {"model.prt"}, {"QSV_BIN_DIR=" + bad}, 255, bad_lines},
      {"echo is no log", {"model.prt"}, {"QSV_BIN_DIR=" + bad, "QSV_COUTHOOK="}, 255, bad_lines},
      {"a log takes the lines", {"model.prt"}, {"QSV_BIN_DIR=" + bad, "QSV_LOG=" + log_.string()}, 255, ""},
      {"no error, no lines", {"model.prt", "-h"}, {"QSV_BIN_DIR=" + bad}, 0, ""},
      {"no configuration",
       {},
       {"QSV_BIN_DIR=" + empty_bin.string()},
       254,
       "...\"zelvo\" in " + empty_bin.string() + "\nExiting with exit code -2\n"},
      {"a configuration outside the bin directory",
       {(root_ / "other.kcf").string()},
       {},
       254,
       "...\nA kcf file was specified (" + (root_ / "other.kcf").string() +
           "), but it wasn't found in the bin directory (" + bin_.string() +
           ")\nAn attemp will be made to launch the GUI!!\nExiting with exit code -2\n"},
      {"a good start", {"model.prt"}, {}, 0, ""},
  };
  for (const Case& c : cases) {
    RunResult r = Run(c.args, c.env);
    EXPECT_EQ(r.code, c.code) << c.what;
    if (c.err.rfind("...", 0) == 0) {
      const std::string end = c.err.substr(3);
      ASSERT_GE(r.err.size(), end.size()) << c.what << "\n" << r.err;
      EXPECT_EQ(r.err.substr(r.err.size() - end.size()), end) << c.what << "\n" << r.err;
    } else {
      EXPECT_EQ(r.err, c.err) << c.what;
    }
  }
}

}  // namespace
