// Whole starts of the main flow, each in a child process, with and without
// a restart service: the hidden window, the registration, " -ppid", the
// wait on the CAD application and the exit code a WM_CLOSE carries.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "launcher/qsvcmdline.h"
#include "launcher/qsvmain.h"
#include "launcher/qsvrestart.h"
#include "launcher/qsvstatic.h"
#include "plat/error.h"
#include "plat/module.h"
#include "plat/process.h"
#include "plat/text.h"
#include "plat/window.h"
#include "restart_support.h"
#include "testkit/eventually.h"
#include "testkit/tempdir.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace qsv_test;

// What the supplied restart service does when it is called, in the child.
enum class Close { never, at_registration, from_another_thread };
struct Service {
  std::string record;  // file that receives the registered line and flags
  HRESULT answer = S_OK;
  Close close = Close::never;
  std::string started;  // from_another_thread: the application's report, there once it runs
  std::string gate;     // and the file it waits for before it ends
};
Service g_service;

void post_close_7() {
  // As the CAD application does: find the launcher's window, hand it the code.
  HWND window = FindWindowW(u"ZelvoMainWinClass", u"ZelvoMainWindow");
  if (window != nullptr) PostMessageW(window, WM_CLOSE, 0, 7);
}

HRESULT restart_service(const WCHAR* command_line, DWORD flags) {
  zvt::FileText(g_service.record) << plat::to_utf8(command_line) << "\nflags=" << flags << "\n";
  if (g_service.close == Close::at_registration) post_close_7();
  if (g_service.close == Close::from_another_thread) {
    // While the application runs: once it has started, and before it may end.
    std::thread([] {
      zvt::eventually([] { return fs::exists(g_service.started); });
      post_close_7();
      zvt::FileText(g_service.gate) << "open\n";
    }).detach();
  }
  return g_service.answer;
}

class RestartFlow : public testing::Test {
 protected:
  void SetUp() override {
    g_service = Service{};
    g_service.record = (dir_path(dir_) / "registered.txt").string();
  }

  // One start in a child: the service supplied or not, the environment as
  // given, the current directory `cwd`; the child's exit code.
  int Start(const std::vector<std::string>& args, bool service,
            const std::vector<std::pair<std::string, std::string>>& env = {}, const fs::path& cwd = {}) {
    return in_child([&] {
      inst_.Environment(env);
      if (std::error_code ec; fs::current_path((cwd.empty() ? inst_.work : cwd), ec), ec) return 100;
      if (service)
        plat::set_kernel32_test_export("RegisterApplicationRestart", reinterpret_cast<FARPROC>(&restart_service));
      qsvStaticStart();
      Argv argv(inst_, args);
      return qsvWinMain(GetModuleHandleW(nullptr), nullptr, argv.argc(), argv.argv());
    });
  }

  std::string Registered() const {
    return fs::exists(g_service.record) ? read_file(g_service.record) : "";
  }

  TempDir dir_;
  Installation inst_{dir_path(dir_)};
};

TEST_F(RestartFlow, AFirstStartRegistersAndTheCadApplicationGetsPpid) {
  const int code = Start({"model.prt"}, true);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Registered(), "model.prt -restart \"" + inst_.work.string() + "\"\nflags=3\n");
  const std::string log = inst_.Log();
  EXPECT_THAT(log, HasSubstr("\nApplication registered for restart\n"));
  EXPECT_THAT(log, Not(HasSubstr("Application Restart not activated")));
  EXPECT_THAT(log, Not(HasSubstr("Invalid Process ID")));
  EXPECT_THAT(log, HasSubstr("\nExiting with exit code = 0\n"));
  // The CAD application learns whom to hand its exit code to.
  const std::string report = inst_.Report();
  EXPECT_THAT(report, HasSubstr("arg=model.prt\narg=-ppid\narg="));
  EXPECT_THAT(report, Not(HasSubstr("arg=-restart")));
}

TEST_F(RestartFlow, WmCloseCarriesTheExitCodeOnceTheCadApplicationHasEnded) {
  struct Case {
    const char* what;
    Close close;
    bool gated;  // the application runs until the WM_CLOSE is posted
  };
  const Case cases[] = {
      {"posted while the application runs", Close::from_another_thread, true},
      {"posted before the application was started, which ends at once", Close::at_registration, false},
  };
  for (const Case& c : cases) {
    g_service.close = c.close;
    g_service.started = inst_.report.string();
    g_service.gate = (dir_path(dir_) / "gate").string();
    fs::remove(inst_.report);
    fs::remove(g_service.gate);
    std::vector<std::pair<std::string, std::string>> env{{"QRUN_EXIT_CODE", "3"}};
    if (c.gated) env.emplace_back("QRUN_GATE", g_service.gate);
    const auto started = std::chrono::steady_clock::now();
    const int code = Start({"model.prt"}, true, env);
    EXPECT_EQ(code, 7) << c.what;
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_THAT(inst_.Report(), HasSubstr("\nended\n")) << "the wait lasts until the application ends";
    // An application that has ended is reaped and never looks alive: no
    // 60-second wait on it, whatever its image is called (here a script).
    EXPECT_LT(took, std::chrono::seconds(50)) << c.what;
    EXPECT_THAT(inst_.Log(), HasSubstr("\nExiting with exit code = 7\n")) << c.what;
    EXPECT_THAT(inst_.Report(), HasSubstr("arg=-ppid")) << c.what;
  }
}

TEST_F(RestartFlow, ARestartedLauncherWorksInItsDirectoryAndRegistersItsArgumentsUnchanged) {
  const fs::path elsewhere = dir_path(dir_) / "elsewhere";
  fs::create_directories(elsewhere);
  const int code = Start({"model.prt", "-restart", inst_.work.string()}, true, {}, elsewhere);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Registered(), "model.prt -restart " + inst_.work.string() + " \nflags=3\n");
  const std::string report = inst_.Report();
  EXPECT_THAT(report, HasSubstr("cwd=" + inst_.work.string() + "\n"));
  EXPECT_THAT(report, HasSubstr("arg=-ppid"));
  EXPECT_THAT(report, HasSubstr("arg=-restart\n"));
}

TEST_F(RestartFlow, ARegistrationThatFailsIsLoggedAndTheStartGoesOn) {
  g_service.answer = E_FAIL;
  EXPECT_EQ(Start({"model.prt"}, true), 0);
  EXPECT_THAT(inst_.Log(), HasSubstr("\nERROR: Application failed to REGISTER for RESTART\nERROR: Internal error\n"));
  EXPECT_THAT(inst_.Report(), HasSubstr("arg=model.prt\n"));
}

TEST_F(RestartFlow, WithoutTheServiceOrWhenSuppressedNothingOfThisHappens) {
  struct Case {
    const char* what;
    bool service;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    int code;
  };
  const Case cases[] = {
      {"Linux has no restart service", false, {"model.prt"}, {}, 0},
      {"-v waits instead", true, {"model.prt", "-v"}, {{"QRUN_EXIT_CODE", "5"}}, 5},
      {"the variable suppresses, also empty", true, {"model.prt"}, {{"VRQ_SUPPRESS_RESTART_AWARE", ""}}, 0},
  };
  for (const Case& c : cases) {
    fs::remove(g_service.record);
    auto env = c.env;
    env.emplace_back("QRUN_SLEEP", "0");
    g_service.close = Close::at_registration;
    const int code = in_child([&] {
      const int started = [&] {
        inst_.Environment(env);
        if (std::error_code ec; fs::current_path(inst_.work, ec), ec) return 100;
        if (c.service)
          plat::set_kernel32_test_export("RegisterApplicationRestart", reinterpret_cast<FARPROC>(&restart_service));
        qsvStaticStart();
        Argv argv(inst_, c.args);
        return qsvWinMain(GetModuleHandleW(nullptr), nullptr, argv.argc(), argv.argv());
      }();
      // No hidden window was made: its class is still free.
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = DefWindowProcW;
      wc.lpszClassName = u"ZelvoMainWinClass";
      return RegisterClassExW(&wc) != 0 ? started : 99;
    });
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_EQ(Registered(), "") << c.what;
    const std::string log = inst_.Log();
    EXPECT_THAT(log, HasSubstr("\nApplication Restart not activated/supported by OS.\n")) << c.what;
    EXPECT_THAT(inst_.Report(), Not(HasSubstr("arg=-ppid"))) << c.what;
  }
}

TEST_F(RestartFlow, AHiddenWindowThatCannotBeMadeEndsTheStartWithMinusOne) {
  const int code = in_child([&] {
    inst_.Environment();
    if (std::error_code ec; fs::current_path(inst_.work, ec), ec) return 100;
    plat::set_kernel32_test_export("RegisterApplicationRestart", reinterpret_cast<FARPROC>(&restart_service));
    // Someone else holds the class name.
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"ZelvoMainWinClass";
    if (RegisterClassExW(&wc) == 0) return 101;
    qsvStaticStart();
    Argv argv(inst_, {"model.prt"});
    return qsvWinMain(GetModuleHandleW(nullptr), nullptr, argv.argc(), argv.argv());
  });
  EXPECT_EQ(code, 255);
  EXPECT_THAT(inst_.Log(), HasSubstr("\nFailed to Register Window Class\n"));
  EXPECT_EQ(Registered(), "");
  EXPECT_EQ(inst_.Report(), "") << "nothing was started";
}

}  // namespace
