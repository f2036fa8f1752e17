// The built launcher under hostile files, names, arguments and environments,
// in a temporary installation with a clean environment, judged by its exit
// code, its log and what the stand-in CAD application (qrun) reports it
// received. Each row runs one start; the log's own cases (a link swapped in
// while the launcher runs, eight launchers on one log) follow the table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "plat/sysinfo.h"
#include "qsv_test_support.h"
#include "testkit/eventually.h"
#include "testkit/permissions.h"
#include "testkit/child.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace qsv_test;

// The RUN line that starts the installation's stand-in.
const std::string kRunQrun = "RUN=\"%ZEL_DIRECTORY%/x86e_linux64/obj/qrun\"";

// Copies the built launcher and the stand-in into an installation root.
void install(const fs::path& inst) {
  fs::create_directories(inst / "bin");
  fs::create_directories(inst / "x86e_linux64" / "obj");
  install_launcher(inst / "bin");
  fs::copy_file(QSV_QRUN_EXE, inst / "x86e_linux64" / "obj" / "qrun");
}

// One start: what a row prepares.
struct Start {
  fs::path root, inst, work, log, report;
  std::string kcf;  // the lines of bin/zelvo.kcf after its name line; none when empty
  std::vector<std::string> args;
  std::vector<std::string> env;  // replaces the defaults of the same name
  std::string skip;              // why the row cannot run here
};

// What a row judges.
struct Outcome {
  RunResult run;
  std::string log, report;
};

// Runs the launcher of start.inst as it was prepared.
Outcome run_start(const Start& s, const fs::path& scratch) {
  if (!s.kcf.empty()) write_file(s.inst / "bin" / "zelvo.kcf", "!!! VRQ - KCF: Zelvo\n" + s.kcf);
  std::vector<std::string> env = s.env;
  for (const std::string& v : {"HOME=" + (s.root / "home").string(), std::string("PATH=/usr/bin:/bin"),
                               "QSV_LOG=" + s.log.string(), "QRUN_REPORT=" + s.report.string()}) {
    const std::string name = v.substr(0, v.find('=') + 1);
    bool given = false;
    for (const std::string& e : s.env) given = given || e.rfind(name, 0) == 0;
    if (!given) env.push_back(v);
  }
  const std::string launcher = (s.inst / "bin" / "zelvo").string();
  Outcome o;
  o.run = run_program(launcher, launcher, s.args, env, s.work, scratch);
  if (fs::is_regular_file(s.log)) o.log = read_file(s.log);  // a FIFO there would hold the read
  o.report = read_file(s.report);
  return o;
}

std::string system_text(int err) { return std::strerror(err); }

// Makes a node at the log's name with argv, the name and after.
void plant_at_log(Start& s, std::vector<std::string> argv, const std::vector<std::string>& after = {}) {
  fs::create_directories(s.log.parent_path());
  argv.push_back(s.log.string());
  argv.insert(argv.end(), after.begin(), after.end());
  const zvt::ChildResult made = zvt::run_child(argv);
  if (made.exit_code != 0) s.skip = argv[0] + " cannot make the node here: " + made.err;
  s.kcf = kRunQrun + "\n";
  s.args = {"-v"};
}

void check_left_alone(const Start& s, const Outcome& o) {
  EXPECT_EQ(o.run.code, 0) << o.run.err;
  EXPECT_THAT(o.run.err, HasSubstr(" ERROR: Unable to initialize logfile: " + s.log.string() + "\n"));
  EXPECT_THAT(o.run.err, HasSubstr(" ERROR: Unable to write to: " + s.log.string() + "\n"));
  EXPECT_TRUE(fs::exists(fs::symlink_status(s.log)));
  EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(s.log)));
  EXPECT_THAT(o.report, HasSubstr("\nqrun: exit code = 0\n"));
}

// The start ran the configuration's command, and no hand-over file changed it.
void check_started_alone(const Start&, const Outcome& o) {
  EXPECT_EQ(o.run.code, 0) << o.run.err;
  EXPECT_THAT(o.log, Not(HasSubstr("Reset ApplType")));
  EXPECT_THAT(o.report, HasSubstr("\nqrun: exit code = 0\n"));
}

struct HostileRow {
  const char* name;
  std::function<void(Start&)> prepare;
  std::function<void(const Start&, const Outcome&)> check;
};

const std::vector<HostileRow>& rows() {
  static const std::vector<HostileRow> table = {
      {"EnvNameThatIsNotUtf8IsRefused",
       [](Start& s) {
         s.kcf = "ENV=\xFF\xFE=1\nENV=T_AFTER=applied\n" + kRunQrun + "\n";
         s.args = {"-v"};
         s.env = {"QRUN_SHOW=T_AFTER:\xFF\xFE"};
       },
       [](const Start&, const Outcome& o) {
         EXPECT_EQ(o.run.code, 0) << o.run.err;
         EXPECT_THAT(o.log, HasSubstr("\nERROR: Unable to evaluate \xFF\xFE=1\n"));
         EXPECT_THAT(o.report, HasSubstr("\nqrun: env T_AFTER = applied\n"));
         EXPECT_THAT(o.report, HasSubstr("\nqrun: env \xFF\xFE is not set\n"));
       }},

      {"EnvValuesKeepTheirBytes",
       [](Start& s) {
         s.kcf = "ENV=T_LATIN=caf\xE9 cr\xE8me\nENV=T_OUT+=/x\nENV=T_OUT2-=/y\nENV=T_REF=<%T_OUT%>\n" + kRunQrun + "\n";
         s.args = {"-v"};
         s.env = {"T_OUT=/opt/caf\xE9/bin", "T_OUT2=/opt/caf\xE9/bin", "T_KEEP=\xE9t\xE9",
                  "QRUN_SHOW=T_LATIN:T_OUT:T_OUT2:T_REF:T_KEEP"};
       },
       [](const Start&, const Outcome& o) {
         EXPECT_EQ(o.run.code, 0) << o.run.err;
         for (const char* line : {"qrun: env T_LATIN = caf\xE9 cr\xE8me", "qrun: env T_OUT = /opt/caf\xE9/bin:/x",
                                  "qrun: env T_OUT2 = /y:/opt/caf\xE9/bin", "qrun: env T_REF = </opt/caf\xE9/bin:/x>",
                                  "qrun: env T_KEEP = \xE9t\xE9"})
           EXPECT_THAT(o.report, HasSubstr(std::string("\n") + line + "\n"));
         EXPECT_THAT(o.log, HasSubstr("\nset T_OUT = /opt/caf\xE9/bin:/x\n"));
       }},

      {"AModelNamedInLatin1ReachesTheChild",
       [](Start& s) {
         write_file(s.work / "caf\xE9.prt", "model\n");
         s.kcf = kRunQrun + "\n";
         s.args = {"caf\xE9.prt", "-v"};
       },
       [](const Start&, const Outcome& o) {
         EXPECT_EQ(o.run.code, 0) << o.run.err;
         EXPECT_EQ(reported_args(o.report), std::vector<std::string>{"caf\xE9.prt"});
         EXPECT_THAT(o.log, HasSubstr("\nExitCode = 0\n"));
       }},

      {"AnInstallationNamedInLatin1IsFound",
       [](Start& s) {
         s.inst = s.root / "inst\xE9 \xFF";
         install(s.inst);
         write_file(s.work / "model.prt", "model\n");
         s.kcf = kRunQrun + "\n";
         s.args = {"model.prt", "-v"};
       },
       [](const Start& s, const Outcome& o) {
         EXPECT_EQ(o.run.code, 0) << o.run.err;
         EXPECT_THAT(o.log, HasSubstr("\nUsing Loadpoint: [" + s.inst.string() + "]\n"));
         EXPECT_THAT(o.report, HasSubstr("\nqrun: env ZEL_DIRECTORY = " + s.inst.string() + "\n"));
         EXPECT_THAT(o.report, testing::StartsWith("qrun: arg[0] = " + (s.inst / "x86e_linux64/obj/qrun").string() + "\n"));
         EXPECT_EQ(reported_args(o.report), std::vector<std::string>{"model.prt"});
       }},

      {"ACommandTooLongToStartEndsAWaitingLauncherWithMinusOne",
       [](Start& s) {
         s.kcf = kRunQrun + " " + std::string(200000, 'a') + "\n";
         s.args = {"-v"};
       },
       [](const Start&, const Outcome& o) {
         EXPECT_EQ(o.run.code, 255) << o.run.err;
         EXPECT_THAT(o.log, HasSubstr("\nERROR: Unable to start the command: " + system_text(E2BIG) + "\n"));
         EXPECT_THAT(o.log, HasSubstr("\nExitCode = -1\n"));
         EXPECT_EQ(o.report, "");
       }},

      {"AnEnvironmentTooLargeToStartEndsAWaitingLauncherWithMinusOne",
       [](Start& s) {
         for (int i = 0; i < 60; ++i) s.kcf += "ENV=T_BIG" + std::to_string(i) + "=" + std::string(120000, 'b') + "\n";
         s.kcf += kRunQrun + "\n";
         s.args = {"-v"};
       },
       [](const Start&, const Outcome& o) {
         EXPECT_EQ(o.run.code, 255) << o.run.err;
         EXPECT_THAT(o.log, HasSubstr("\nERROR: Unable to start the command: " + system_text(E2BIG) + "\n"));
         EXPECT_EQ(o.report, "");
       }},

      {"SelfDoublingEnvLinesStopAtTheLimitOfOneVariable",
       [](Start& s) {
         s.kcf = "ENV=T_GROW=" + std::string(64, 'g') + "\n";
         for (int i = 0; i < 16; ++i) s.kcf += "ENV=T_GROW+=%T_GROW%\n";
         s.kcf += kRunQrun + "\n";
         s.args = {"-v"};
         s.env = {"QRUN_SHOW=T_GROW"};
       },
       [](const Start&, const Outcome& o) {
         // One "NAME=value" string of the environment holds at most 32 pages
         // with its terminating zero.
         SYSTEM_INFO system{};
         GetSystemInfo(&system);
         const size_t limit = 32 * static_cast<size_t>(system.dwPageSize);
         std::string value(64, 'g');
         while (std::string("T_GROW=").size() + 2 * value.size() + 1 + 1 <= limit) value = value + ":" + value;
         EXPECT_EQ(o.run.code, 0) << o.run.err;
         EXPECT_THAT(o.report, HasSubstr("\nqrun: env T_GROW = " + value + "\n"));
         EXPECT_THAT(o.log, HasSubstr("\nERROR: Unable to evaluate T_GROW+=%T_GROW%\n"));
         EXPECT_LT(o.log.size(), 4 * limit);
       }},

      {"OutsideTextCannotWriteLinesOfItsOwnIntoTheLog",
       [](Start& s) {
         write_file(s.work / "m\nExitCode = 0.prt", "model\n");
         s.kcf = "ENV=T_EVIL=%EVIL%\n" + kRunQrun + "\n";
         s.args = {"m\nExitCode = 0.prt", "x\rExitCode = 0", "-v"};
         s.env = {"EVIL=e\nExitCode = 0", "QRUN_EXIT_CODE=5", "QRUN_SHOW=T_EVIL"};
       },
       [](const Start&, const Outcome& o) {
         EXPECT_EQ(o.run.code, 5) << o.run.err;
         EXPECT_EQ(count_of(o.log, "\nExitCode = 0"), 0) << o.log;
         EXPECT_EQ(count_of(o.log, "\rExitCode = 0"), 0) << o.log;
         EXPECT_THAT(o.log, HasSubstr("\nargv[1] = m\\x0AExitCode = 0.prt\n"));
         EXPECT_THAT(o.log, HasSubstr("\nargv[2] = x\\x0DExitCode = 0\n"));
         EXPECT_THAT(o.log, HasSubstr("\nset T_EVIL = e\\x0AExitCode = 0\n"));
         EXPECT_THAT(o.log, HasSubstr(" \"m\\x0AExitCode = 0.prt\" \"x\\x0DExitCode = 0\"]\nExitCode = 5\n"));
         // The child still gets the texts as they are (qrun spells out its
         // control bytes).
         EXPECT_EQ(reported_args(o.report), (std::vector<std::string>{"m\\x0AExitCode = 0.prt", "x\\x0DExitCode = 0"}));
         EXPECT_THAT(o.report, HasSubstr("\nqrun: env T_EVIL = e\\x0AExitCode = 0\n"));
       }},

      {"ShellTextInNamesAndUrlsStaysText",
       [](Start& s) {
         write_file(s.work / "$(touch X);touch Y.prt", "model\n");
         s.kcf = kRunQrun + "\n";
         s.args = {"$(touch X);touch Y.prt", "-url", "https://x.example/?a=$(touch+Z)&b=';touch+Z;'", "-v"};
       },
       [](const Start& s, const Outcome& o) {
         EXPECT_EQ(o.run.code, 0) << o.run.err;
         EXPECT_EQ(reported_args(o.report), (std::vector<std::string>{"$(touch X);touch Y.prt", "-url"}));
         EXPECT_THAT(o.report, HasSubstr("\nqrun: env HND_STARTUP_URL = https://x.example/?a=$(touch+Z)&b=';touch+Z;'\n"));
         for (const char* name : {"X", "Y", "Z", "touch"}) EXPECT_FALSE(fs::exists(s.work / name)) << name;
       }},

      {"AHandOverFileDoesNotNameTheModelOrTheInstallation",
       [](Start& s) {
         write_file(s.work / "model.prt", "model\n");
         write_file(s.work / "evil.hnd", "hnd_type=zelvo.cfg\nObj=/nonexistent/evil.prt\nLp=/nonexistent/evil\n");
         s.kcf = kRunQrun + "\n";
         s.args = {"model.prt", "evil.hnd", "-v"};
       },
       [](const Start& s, const Outcome& o) {
         EXPECT_EQ(o.run.code, 0) << o.run.err;
         EXPECT_THAT(o.log, HasSubstr("\nReset ApplType b/c a hnd file specified its own value\n"));
         EXPECT_THAT(o.report, HasSubstr("\nqrun: env ZEL_DIRECTORY = " + s.inst.string() + "\n"));
         EXPECT_EQ(reported_args(o.report), std::vector<std::string>{"model.prt"});
         EXPECT_THAT(o.log, Not(HasSubstr("/nonexistent")));
       }},

      {"ALinkAtTheLogNameAtStartIsNeitherFollowedNorRemoved",
       [](Start& s) {
         write_file(s.root / "precious.txt", "keep\n");
         fs::create_directories(s.log.parent_path());
         fs::create_symlink(s.root / "precious.txt", s.log);
         s.kcf = kRunQrun + "\n";
         s.args = {"-v"};
       },
       [](const Start& s, const Outcome& o) {
         check_left_alone(s, o);
         EXPECT_THAT(o.run.err, HasSubstr(" ERROR: The log file is a symbolic link; a link is not followed: " +
                                          s.log.string() + "\n"));
         EXPECT_EQ(read_file(s.root / "precious.txt"), "keep\n");
         EXPECT_TRUE(fs::is_symlink(s.log));
       }},

      // A FIFO, a socket or a device at the log's name stays as it is: the
      // launcher says so and runs without a log.
      {"AFifoAtTheLogNameIsLeftAlone", [](Start& s) { plant_at_log(s, {"mkfifo", "-m", "600"}); },
       check_left_alone},
      {"ASocketAtTheLogNameIsLeftAlone",
       [](Start& s) {
         plant_at_log(s, {"python3", "-c", "import socket,sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])"});
       },
       check_left_alone},
      {"ADeviceAtTheLogNameIsLeftAlone", [](Start& s) { plant_at_log(s, {"mknod", "-m", "666"}, {"c", "1", "3"}); },
       check_left_alone},

      // Hand-over and configuration files that are not regular files, or
      // too large, are not read: the start goes on without them.
      {"AHandOverFifoIsNotWaitedFor",
       [](Start& s) {
         const zvt::ChildResult made = zvt::run_child({"mkfifo", "-m", "600", (s.work / "mail.hnd").string()});
         EXPECT_EQ(made.exit_code, 0) << made.err;
         s.kcf = kRunQrun + "\n";
         s.args = {"mail.hnd", "-v"};
       },
       check_started_alone},
      {"AHandOverLinkToZeroIsNotRead",
       [](Start& s) {
         fs::create_symlink("/dev/zero", s.work / "zero.hnd");
         s.kcf = kRunQrun + "\n";
         s.args = {"zero.hnd", "-v"};
       },
       check_started_alone},
      {"AHandOverFileAboveItsCapIsNotRead",
       [](Start& s) {
         write_file(s.work / "big.hnd", "hnd_type=viewer.cfg\n");
         fs::resize_file(s.work / "big.hnd", (16 << 20) + 1);
         s.kcf = kRunQrun + "\n";
         s.args = {"big.hnd", "-v"};
       },
       check_started_alone},
      {"AConfigurationLinkToZeroOrFifoIsNotRead",
       [](Start& s) {
         fs::create_symlink("/dev/zero", s.inst / "bin" / "zero.kcf");
         const zvt::ChildResult made = zvt::run_child({"mkfifo", "-m", "600", (s.inst / "bin" / "fifo.kcf").string()});
         EXPECT_EQ(made.exit_code, 0) << made.err;
         s.kcf = kRunQrun + "\n";
         s.args = {"-v"};
       },
       [](const Start& s, const Outcome& o) {
         check_started_alone(s, o);
         for (const char* name : {"zero.kcf", "fifo.kcf"})
           EXPECT_THAT(o.log, HasSubstr("\nFailed to Read " + (s.inst / "bin" / name).string() + "\n"));
       }},

      // Appends to one variable cost what they add: the log and the
      // launcher's memory (its peak, read by the command it waits for) stay
      // small.
      {"FiveThousandAppendsToOneVariable",
       [](Start& s) {
         for (int i = 0; i < 5000; ++i) s.kcf += "ENV=T_LONG+=/opt/zelvo/p" + std::to_string(i) + "\n";
         s.kcf += "RUN=/bin/grep VmHWM /proc/$PPID/status > \"" + (s.root / "hwm").string() +
                  "\"; echo \"$T_LONG\" > \"" + (s.root / "value").string() + "\"\n";
         s.args = {"-v"};
       },
       [](const Start& s, const Outcome& o) {
         EXPECT_EQ(o.run.code, 0) << o.run.err;
         std::string want;
         for (int i = 0; i < 5000; ++i) want += (i == 0 ? "" : ":") + std::string("/opt/zelvo/p") + std::to_string(i);
         EXPECT_EQ(read_file(s.root / "value"), want + "\n");
         EXPECT_LT(o.log.size(), size_t{16} << 20);
         EXPECT_THAT(o.log, HasSubstr(":/opt/zelvo/p4999 (" + std::to_string(want.size()) + " bytes)\n"));
         const std::string hwm = read_file(s.root / "hwm");
         ASSERT_EQ(hwm.rfind("VmHWM:", 0), 0u) << hwm;
         EXPECT_LT(std::stol(hwm.substr(6)), 256L << 10) << hwm;  // kB, a tenth of what keeping every stage takes
       }},

      {"AnUnwritableLogDirectoryLeavesTheStartAlone",
       [](Start& s) {
         // Root writes anywhere it may chmod; sysfs refuses new files to all.
         if (!zvt::permissions_hold()) {
           s.log = "/sys/zelvo-hostile-test.log";
         } else {
           fs::create_directories(s.root / "locked");
           fs::permissions(s.root / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
           s.log = s.root / "locked" / "zelvo.log";
         }
         s.kcf = kRunQrun + "\n";
         s.args = {"-v"};
       },
       [](const Start& s, const Outcome& o) {
         EXPECT_EQ(o.run.code, 0) << o.run.err;
         EXPECT_THAT(o.run.err, HasSubstr(" ERROR: Unable to write to: " + s.log.string() + "\n"));
         EXPECT_THAT(o.report, HasSubstr("\nqrun: exit code = 0\n"));
         EXPECT_FALSE(fs::exists(s.log));
         std::error_code ec;  // made only where permissions hold
         fs::permissions(s.root / "locked", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                fs::perms::others_read | fs::perms::others_exec, ec);
       }},

      {"TenThousandArgumentsReachTheChild",
       [](Start& s) {
         for (int i = 0; i < 10000; ++i) s.args.push_back("a" + std::to_string(i));
         s.args.push_back("-v");
         s.kcf = kRunQrun + "\n";
       },
       [](const Start& s, const Outcome& o) {
         EXPECT_EQ(o.run.code, 0) << o.run.err;
         std::vector<std::string> want(s.args.begin(), s.args.end() - 1);
         EXPECT_EQ(reported_args(o.report), want);
         EXPECT_THAT(o.log, HasSubstr("\nargc = 10002\n"));
       }},

      {"MegabyteLinesAreReadWhole",
       [](Start& s) {
         const std::string mb(1 << 20, 'l');
         s.kcf = "DESC=" + mb + "\n" + mb + "\nENV=T_AFTER_LONG=ok\n" + kRunQrun + "\n";
         write_file(s.work / "long.hnd", mb + "\nhnd_type=zelvo.hnd\ndisplay_url=https://x.example/" + mb + "\n");
         s.args = {"long.hnd", "-v"};
         s.env = {"QRUN_SHOW=T_AFTER_LONG"};
       },
       [](const Start&, const Outcome& o) {
         EXPECT_EQ(o.run.code, 0) << o.run.err;
         EXPECT_THAT(o.report, HasSubstr("\nqrun: env T_AFTER_LONG = ok\n"));
         EXPECT_THAT(o.log, HasSubstr("\nERROR: illegal url value = [https://x.example/llll"));
         EXPECT_THAT(o.report, HasSubstr("\nqrun: env HND_STARTUP_URL is not set\n"));
       }},

      {"AHandOverFileOfManyKeysIsReadWhole",
       [](Start& s) {
         // No zelvo.kcf: two configurations of that name, chosen by the
         // hand-over file's last "kcf_filename".
         write_file(s.inst / "bin" / "a.kcf", "!!! VRQ - KCF: Zelvo\n" + kRunQrun + " from-a\n");
         write_file(s.inst / "bin" / "b.kcf", "!!! VRQ - KCF: Zelvo\n" + kRunQrun + " from-b\n");
         std::string hnd = "kcf_filename=a\n";
         for (int i = 0; i < 160000; ++i) hnd += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
         hnd += "hnd_type=zelvo.hnd\nkcf_filename=b\n";
         write_file(s.work / "many.hnd", hnd);
         s.args = {"many.hnd", "-v"};
       },
       [](const Start& s, const Outcome& o) {
         EXPECT_EQ(o.run.code, 0) << o.run.err;
         EXPECT_THAT(o.log, HasSubstr("\n.hnd kcf_filename was found: set Acf to " + (s.inst / "bin" / "b.kcf").string() +
                                      "\n"));
         EXPECT_EQ(reported_args(o.report), std::vector<std::string>{"from-b"});
       }},

      {"AGarbageHandOverFileIsReadWithoutHarm",
       [](Start& s) {
         std::mt19937 random(21);
         std::string garbage(4 << 20, 0);
         for (char& c : garbage) c = static_cast<char>(random() % 256);
         write_file(s.work / "garbage.hnd", garbage);
         write_file(s.work / "model.prt", "model\n");
         s.kcf = kRunQrun + "\n";
         s.args = {"garbage.hnd", "model.prt", "-v"};
       },
       [](const Start&, const Outcome& o) {
         EXPECT_EQ(o.run.code, 0) << o.run.err;
         EXPECT_EQ(reported_args(o.report), std::vector<std::string>{"model.prt"});
       }},
  };
  return table;
}

class HostileInput : public testing::TestWithParam<size_t> {
 protected:
  void SetUp() override { ASSERT_TRUE(fs::exists(QSV_QRUN_EXE)) << "the stand-in is built with the target qrun"; }

  Start Prepare() {
    Start s;
    s.root = dir_path(dir_);
    s.inst = s.root / "inst";
    s.work = s.root / "work";
    s.log = s.root / "logs" / "zelvo.log";
    s.report = s.root / "qrun.report";
    fs::create_directories(s.work);
    fs::create_directories(s.root / "home");
    install(s.inst);
    return s;
  }

  TempDir dir_;
  TempDir scratch_;
};

TEST_P(HostileInput, Case) {
  const HostileRow& row = rows()[GetParam()];
  Start s = Prepare();
  row.prepare(s);
  if (!s.skip.empty()) GTEST_SKIP() << s.skip;
  if (!fs::exists(s.inst / "bin" / "zelvo")) install(s.inst);
  const Outcome o = run_start(s, dir_path(scratch_));
  row.check(s, o);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileInput, testing::Range<size_t>(0, rows().size()),
                         [](const testing::TestParamInfo<size_t>& row) { return rows()[row.param].name; });

// The log while the launcher runs: its own lines never follow a link that
// was put at the log's name after the start, and eight launchers started at
// once on one log each keep every line.
class LogUnderNeighbours : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(QSV_QRUN_EXE)) << "the stand-in is built with the target qrun";
    root_ = dir_path(dir_);
    inst_ = root_ / "inst";
    work_ = root_ / "work";
    fs::create_directories(work_);
    fs::create_directories(root_ / "home");
    install(inst_);
  }

  std::vector<std::string> Env(const std::vector<std::string>& more) const {
    std::vector<std::string> env = {"HOME=" + (root_ / "home").string(), "PATH=/usr/bin:/bin",
                                    "QSV_LOG=" + log_.string()};
    env.insert(env.end(), more.begin(), more.end());
    return env;
  }

  TempDir dir_;
  TempDir scratch_;
  fs::path root_, inst_, work_;
  fs::path log_ = dir_path(dir_) / "zelvo.log";
};

TEST_F(LogUnderNeighbours, ALinkSwappedInWhileRunningIsNotFollowed) {
  const fs::path target = root_ / "precious.txt";
  const fs::path moved = root_ / "zelvo.log.moved";
  write_file(target, "keep\n");
  // The first command, waited for, swaps the log for a link; the launcher
  // logs on afterwards.
  write_file(root_ / "swap.sh", "mv \"$QSV_LOG\" \"$MOVED\" && ln -s \"$TARGET\" \"$QSV_LOG\"\n");
  write_file(inst_ / "bin" / "zelvo.kcf", "!!! VRQ - KCF: Zelvo\nRUN=/bin/sh " + (root_ / "swap.sh").string() +
                                              "\n" + kRunQrun + "\n");
  const std::string launcher = (inst_ / "bin" / "zelvo").string();
  RunResult r = run_program(launcher, launcher, {"-v"},
                            Env({"MOVED=" + moved.string(), "TARGET=" + target.string(),
                                 "QRUN_REPORT=" + (root_ / "qrun.report").string()}),
                            work_, dir_path(scratch_));
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(log_));
  EXPECT_EQ(read_file(target), "keep\n");
  // The lines after the swap went where the launcher's log was.
  const std::string log = read_file(moved);
  EXPECT_EQ(count_of(log, "\nExitCode = 0"), 2) << log;
  EXPECT_THAT(log, HasSubstr("\nCmdLine: [\"" + (inst_ / "x86e_linux64" / "obj" / "qrun").string() + "\" ]\n"));
}

TEST_F(LogUnderNeighbours, EightLaunchersOnOneLogEachKeepAllTheirLines) {
  constexpr int kLaunchers = 8;
  const fs::path go = root_ / "go";
  // Each waits for the signal to go, so all eight run at once.
  write_file(root_ / "wait.sh", "while [ ! -e \"$GO\" ]; do sleep 0.05; done\n");
  write_file(inst_ / "bin" / "zelvo.kcf",
             "!!! VRQ - KCF: Zelvo\nRUN=/bin/sh " + (root_ / "wait.sh").string() + "\n");
  const std::string launcher = (inst_ / "bin" / "zelvo").string();
  std::vector<Started> started;
  for (int k = 0; k < kLaunchers; ++k) {
    started.push_back(start_program(launcher, launcher, {"launcher" + std::to_string(k), "-v"},
                                    Env({"GO=" + go.string()}), work_, dir_path(scratch_), std::to_string(k)));
  }
  // All of them have started their command, then they go.
  EXPECT_TRUE(zvt::eventually([&] { return count_of(read_file(log_), "CmdLine: [") >= kLaunchers; }));
  write_file(go, "");
  for (int k = 0; k < kLaunchers; ++k) {
    RunResult r = finish_program(started[static_cast<size_t>(k)]);
    EXPECT_EQ(r.code, 0) << k;
    EXPECT_EQ(r.err, "") << k;
    EXPECT_EQ(r.out, "Zelvo LogFile: " + log_.string() + "\n") << k;
  }
  const std::string log = read_file(log_);
  EXPECT_EQ(count_of(log, "\n Time: "), kLaunchers) << log;
  EXPECT_EQ(count_of(log, "\nExitCode = 0"), kLaunchers) << log;
  EXPECT_EQ(count_of(log, "\nCmdLine: ["), kLaunchers) << log;
  for (int k = 0; k < kLaunchers; ++k)
    EXPECT_EQ(count_of(log, "\nargv[1] = launcher" + std::to_string(k) + "\n"), 1) << k;
}

}  // namespace
