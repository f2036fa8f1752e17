// The built launcher on Linux, as a user meets it: no restart service and
// no API runtime. The pre-launch decision tries the hand-off (which cannot
// connect) and starts the stand-in CAD application (qrun) normally; the
// "vrqvconf" rule ends without starting anything; Application Restart is
// reported as not active.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "qsv_test_support.h"
#include "testkit/child.h"
#include "testkit/eventually.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace qsv_test;

class PreLaunchRun : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(QSV_QRUN_EXE)) << "the stand-in is built with the target qrun: " << QSV_QRUN_EXE;
    fs::create_directories(bin_);
    fs::create_directories(work_);
    fs::create_directories(home_);
    fs::create_directories(qrun_.parent_path());
    install_launcher(bin_);
    fs::copy_file(QSV_QRUN_EXE, qrun_);
    // The demo's text directory: the launcher's catalog.
    fs::copy(fs::path(QSV_DEMO_DIR) / "install" / "text", bin_.parent_path() / "text", fs::copy_options::recursive);
    write_file(bin_ / "zelvo.kcf", "!!! VRQ - KCF: Zelvo\nRUN=%ZEL_DIRECTORY%/%ZEL_MACHINE_TYPE%/obj/qrun\n");
    write_file(work_ / "model.prt", "model\n");
  }

  RunResult RunAs(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& env = {}) {
    std::vector<std::string> all{"HOME=" + home_.string(), "PATH=/usr/bin:/bin", "QSV_LOG=" + log_.string(),
                                 "QRUN_REPORT=" + report_.string(), "QRUN_SHOW=ZEL_COMM_MSG_EXE",
                                 // No name server answers there: no running session is found.
                                 "VRQNMSPORT=1"};
    // A given entry takes the place of a default of the same name.
    for (const std::string& e : env) {
      const std::string name = e.substr(0, e.find('=') + 1);
      std::erase_if(all, [&](const std::string& d) { return d.rfind(name, 0) == 0; });
      all.push_back(e);
    }
    return run_program((bin_ / program).string(), (bin_ / program).string(), args, all, work_, dir_path(scratch_));
  }
  RunResult Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    return RunAs("zelvo", args, env);
  }

  // The stand-in's report once it has ended (the launcher does not wait
  // for it); "" when it was never started.
  std::string Report() const {
    std::string text;
    zvt::eventually([&] {
      text = fs::exists(report_) ? read_file(report_) : "";
      return text.find("qrun: exit code = ") != std::string::npos;
    });
    return text;
  }
  std::string Log() const { return read_file(log_); }

  // The launcher run once against a name server listing the given records;
  // false when the name server did not start.
  bool RunListing(const std::string& records, const std::function<void(const RunResult&)>& check) {
    write_file(dir_path(scratch_) / "records", records);
    fs::remove(dir_path(scratch_) / "ready");
    plat::ChildStart start;
    start.program = zvt::build_path("standins/nameserver/zv_nameserver");
    start.args = {start.program, "0", "--records", (dir_path(scratch_) / "records").string(), "--log",
                  (dir_path(scratch_) / "nms.log").string(), "--ready", (dir_path(scratch_) / "ready").string()};
    const long pid = plat::start_child(start);
    if (pid <= 0) return false;
    std::string port;
    zvt::eventually([&] { return !(port = read_file(dir_path(scratch_) / "ready")).empty(); });
    if (!port.empty()) {
      fs::remove(log_);
      fs::remove(report_);
      check(Run({"model.prt"}, {"VRQNMSPORT=" + port.substr(0, port.find('\n'))}));
    }
    HANDLE server = OpenProcess(PROCESS_ALL_ACCESS, FALSE, static_cast<DWORD>(pid));
    if (server != nullptr) {
      TerminateProcess(server, 0);
      CloseHandle(server);
    }
    plat::wait_child(pid);
    return !port.empty();
  }

  TempDir dir_;
  TempDir scratch_;
  fs::path inst_ = dir_path(dir_) / "inst";
  fs::path bin_ = inst_ / "bin";
  fs::path work_ = dir_path(dir_) / "work";
  fs::path home_ = dir_path(dir_) / "home";
  fs::path qrun_ = inst_ / "x86e_linux64" / "obj" / "qrun";
  fs::path log_ = dir_path(dir_) / "zelvo.log";
  fs::path report_ = dir_path(dir_) / "qrun.report";
};

TEST_F(PreLaunchRun, NoRunningSessionMeansTheCadApplicationStartsNormally) {
  const std::string msg = (inst_ / "x86e_linux64" / "obj" / "zel_comm_msg").string();
  RunResult r = Run({"model.prt"});
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string log = Log();
  EXPECT_THAT(log, HasSubstr("\nqsvPreLaunchApp for ApplType: zelvo\nSetting ZEL_COMM_MSG_EXE: [" + msg +
                             "]\nTKConnectLoad failed with Error -4\nqsvPreLaunchApp set launch_app to [1]\n"));
  EXPECT_EQ(count_of(log, "Setting ZEL_COMM_MSG_EXE"), 1);
  // Linux has no restart service: no hidden window, no " -ppid".
  EXPECT_THAT(log, HasSubstr("\nApplication Restart not activated/supported by OS.\n"));
  EXPECT_THAT(log, HasSubstr("\nExiting with exit code = 0\n"));
  const std::string report = Report();
  EXPECT_THAT(report, HasSubstr("qrun: arg[1] = model.prt\n"));
  EXPECT_THAT(report, Not(HasSubstr("-ppid")));
  // The children inherit the message module's name.
  EXPECT_THAT(report, HasSubstr("qrun: env ZEL_COMM_MSG_EXE = " + msg + "\n"));
}

// The session module is loaded only once the name server (the stand-in,
// listing a session or not) names a session to hand off to. Without the
// module the launcher then says why and starts the CAD application as when
// none runs.
TEST_F(PreLaunchRun, AMissingSessionModuleMattersOnlyWhenASessionIsListed) {
  fs::remove(bin_ / "zelvo_session.so");
  const std::string module_line = "]\nSession module not loaded: " + (bin_ / "zelvo_session.so").string();
  for (const bool listed : {false, true}) {
    const bool started = RunListing(
        std::string("4242\t_ProcessName=") + (listed ? "Zelvo" : "Other") + "\t_PeerType=1\t_ContactFlag=1\n",
        [&](const RunResult& r) {
          EXPECT_EQ(r.code, 0) << r.err;
          const std::string log = Log();
          EXPECT_EQ(log.find(module_line) != std::string::npos, listed) << log;
          EXPECT_THAT(log, HasSubstr("\nTKConnectLoad failed with Error -4\nqsvPreLaunchApp set launch_app to [1]\n"));
          EXPECT_THAT(Report(), HasSubstr("qrun: arg[1] = model.prt\n"));
        });
    ASSERT_TRUE(started) << "the name server did not start";
  }
}

// A listed session of this release but older than a version marker the
// session module carries is refused by the module's own skew check (-96),
// before its address is even read; one at the launcher's own version gets
// as far as its missing address (-4). The CAD application starts either way.
TEST_F(PreLaunchRun, TheSessionModuleRefusesAnOlderSessionByItsMarkers) {
  const struct {
    const char* datecode;
    const char* status;
  } cases[] = {{"2013100", "-96"}, {"2016380", "-4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.datecode);
    const bool started = RunListing(
        std::string("4242\t_ProcessName=Zelvo\t_PeerType=1\t_ContactFlag=1\t_Version=33\t_Datecode=") + c.datecode +
            "\n",
        [&](const RunResult& r) {
          EXPECT_EQ(r.code, 0) << r.err;
          EXPECT_THAT(Log(), HasSubstr(std::string("\nTKConnectLoad failed with Error ") + c.status + "\n"));
          EXPECT_THAT(Report(), HasSubstr("qrun: arg[1] = model.prt\n"));
        });
    ASSERT_TRUE(started) << "the name server did not start";
  }
}

TEST_F(PreLaunchRun, ASetMessageModuleIsLeftAsItIs) {
  RunResult r = Run({"model.prt"}, {"ZEL_COMM_MSG_EXE=/opt/other/msg"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_THAT(Log(), Not(HasSubstr("Setting ZEL_COMM_MSG_EXE")));
  EXPECT_THAT(Log(), HasSubstr("\nTKConnectLoad failed with Error -4\n"));
  EXPECT_THAT(Report(), HasSubstr("qrun: env ZEL_COMM_MSG_EXE = /opt/other/msg\n"));
}

TEST_F(PreLaunchRun, AUrlAloneIsTriedToo) {
  RunResult r = Run({"-url", "https://example.com/zelvo"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_THAT(Log(), HasSubstr("\nTKConnectLoad failed with Error -4\n"));
  const std::string report = Report();
  EXPECT_THAT(report, HasSubstr("qrun: arg[1] = -url\n"));
  EXPECT_THAT(report, HasSubstr("qrun: env HND_STARTUP_URL = https://example.com/zelvo\n"));
}

TEST_F(PreLaunchRun, ANamedMatchingConfigurationIsNeverHandedOff) {
  RunResult r = Run({"model.prt", (bin_ / "zelvo.kcf").string()});
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string log = Log();
  EXPECT_THAT(log, HasSubstr("\nqsvPreLaunchApp for ApplType: zelvo\nqsvPreLaunchApp set launch_app to [1]\n"));
  EXPECT_THAT(log, Not(HasSubstr("TKConnectLoad")));
  EXPECT_THAT(log, Not(HasSubstr("ZEL_COMM_MSG_EXE")));
  EXPECT_THAT(Report(), HasSubstr("qrun: arg[1] = model.prt\n"));
}

TEST_F(PreLaunchRun, VrqvconfFromAHandOverFileEndsWithZeroAndStartsNothing) {
  write_file(bin_ / "vrqvconf.kcf", "!!! VRQ - KCF: vrqvconf\nRUN=%ZEL_DIRECTORY%/%ZEL_MACHINE_TYPE%/obj/qrun\n");
  write_file(work_ / "v.hnd", "hnd_type=vrqvconf.cfg\nhnd_file=/data/v.cfg\n");
  RunResult r = Run({"v.hnd"});
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string log = Log();
  EXPECT_THAT(log, HasSubstr("\nqsvPreLaunchApp for ApplType: vrqvconf\nqsvPreLaunchVrqvconf hnd_mode = [1]\n"
                             "qsvPreLaunchVrqvconf hnd_file = [/data/v.cfg]\n"));
  EXPECT_THAT(log, HasSubstr("\nqsvPreLaunchVrqvconf set launch_app to [0]\nqsvPreLaunchApp set launch_app to [0]\n"
                             "Exiting because launch_app is FALSE\n"));
  EXPECT_THAT(log, Not(HasSubstr("CmdLine")));
  EXPECT_FALSE(fs::exists(report_)) << "nothing was started";

  // The same type by the launcher's own name (no hand-over file): started.
  fs::copy_file(bin_ / "zelvo", bin_ / "vrqvconf");
  r = RunAs("vrqvconf", {"model.prt"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_THAT(Log(), HasSubstr("\nqsvPreLaunchVrqvconf hnd_mode = [0]\nqsvPreLaunchVrqvconf set launch_app to [1]\n"));
  EXPECT_THAT(Report(), HasSubstr("qrun: arg[1] = model.prt\n"));
}

}  // namespace
