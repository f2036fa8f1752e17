// Application Restart in the launcher's own process: the hidden window and
// its procedure, the restart arguments and their registration through a
// restart service supplied to "kernel32.dll".
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "intl/i18n.h"
#include "launcher/qsvcmdline.h"
#include "launcher/qsvrestart.h"
#include "plat/error.h"
#include "plat/module.h"
#include "plat/process.h"
#include "plat/text.h"
#include "restart_support.h"
#include "testkit/tempdir.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace qsv_test;

// The supplied restart service: records what it was given, answers g_answer.
std::u16string g_registered;
DWORD g_flags = 0;
int g_calls = 0;
HRESULT g_answer = S_OK;

HRESULT recording_restart_service(const WCHAR* command_line, DWORD flags) {
  ++g_calls;
  g_registered = command_line;
  g_flags = flags;
  return g_answer;
}

class Restart : public testing::Test {
 protected:
  void SetUp() override {
    i18n_static_start();
    g_registered.clear();
    g_flags = 0;
    g_calls = 0;
    g_answer = S_OK;
    qsvRestarted = false;
    fs::current_path(dir_path(dir_));
    ASSERT_TRUE(plat::set_kernel32_test_export("RegisterApplicationRestart",
                                               reinterpret_cast<FARPROC>(&recording_restart_service)));
  }
  void TearDown() override {
    plat::set_kernel32_test_export("RegisterApplicationRestart", nullptr);
    qsvRestarted = false;
    fs::current_path("/");
  }

  std::string Registered() const { return plat::to_utf8(g_registered); }

  TempDir dir_;
};

TEST_F(Restart, AFirstStartRegistersItsArgumentsRestartAndTheQuotedDirectory) {
  LogCapture log;
  EXPECT_TRUE(qsvRestartServiceAvailable());
  btkString args("model.prt ");
  qsvRegisterRestart(args);
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(Registered(), "model.prt -restart \"" + dir_path(dir_).string() + "\"");
  EXPECT_EQ(g_flags, 3u) << "no restart after a crash or a hang";
  EXPECT_EQ(std::string(args.Text()), Registered());
  EXPECT_THAT(log.Text(), HasSubstr("Application registered for restart\n"));
  EXPECT_THAT(log.Text(), Not(HasSubstr("ERROR")));
}

TEST_F(Restart, ARestartedLauncherRegistersItsArgumentsUnchanged) {
  qsvRestarted = true;
  const std::string given = "model.prt -restart \"/some where\" ";
  btkString args(given.c_str());
  qsvRegisterRestart(args);
  EXPECT_EQ(Registered(), given);
}

TEST_F(Restart, FailuresAreLoggedAndTheStartGoesOn) {
  struct Case {
    HRESULT answer;
    bool supplied;
    std::string second;  // the line after the first error line, "" for none
  };
  const Case cases[] = {
      {E_FAIL, true, "ERROR: Internal error\n"},
      {E_INVALIDARG, true, "ERROR: The specified command line is too long\n"},
      {static_cast<HRESULT>(0x80070005u), true, ""},
      {S_OK, false, "ERROR: Internal error\n"},  // no service at all counts as E_FAIL
  };
  for (const Case& c : cases) {
    g_answer = c.answer;
    if (!c.supplied) plat::set_kernel32_test_export("RegisterApplicationRestart", nullptr);
    EXPECT_EQ(qsvRestartServiceAvailable(), c.supplied);
    LogCapture log;
    btkString args("model.prt ");
    qsvRegisterRestart(args);
    const std::string first = "ERROR: Application failed to REGISTER for RESTART\n";
    EXPECT_EQ(log.Text(), first + c.second) << c.answer;
  }
}

TEST_F(Restart, TheRegisteredTextIsCutWholeAtTheServicesSize) {
  // 2,046 units, then a character outside the basic plane: the pair would
  // straddle the last place, so it is left out.
  std::string args(2046, 'a');
  args += "\xF0\x9F\x98\x80 tail";
  qsvRestarted = true;
  btkString text(args.c_str());
  qsvRegisterRestart(text);
  ASSERT_EQ(g_registered.size(), 2046u);
  EXPECT_EQ(g_registered, std::u16string(2046, u'a'));

  args = std::string(2045, 'a') + "\xF0\x9F\x98\x80" + std::string(10, 'b');
  text = args.c_str();
  qsvRegisterRestart(text);
  ASSERT_EQ(g_registered.size(), 2047u);
  EXPECT_EQ(g_registered.substr(2045), u"\U0001F600");

  // Text that is not native text is reported; the registration still runs.
  LogCapture log;
  text = "bad\xFF.prt ";
  qsvRegisterRestart(text);
  EXPECT_THAT(log.Text(),
              HasSubstr("Failed to convert sequence of multibyte characters to sequence of wide characters\n"));
  EXPECT_THAT(log.Text(), HasSubstr("Application registered for restart\n"));
}

// The restart service splits the registered line by the Windows command-line
// rules: each argument must come back whole.
TEST_F(Restart, RestartArgumentsComeBackWholeThroughTheServicesRules) {
  const std::vector<std::vector<std::string>> lines = {
      {"model.prt"},
      {"gear box.prt", "-v"},
      {"tab\there", "", "say \"hi\""},
      {"back\\slash", "ends\\", "both \\\" and\\\\"},
      {"mod\xC3\xA8le.prt", "https://example.com/a?b=c&d"},
  };
  for (const auto& line : lines) {
    std::vector<std::string> text{"/opt/zelvo/bin/zelvo"};
    text.insert(text.end(), line.begin(), line.end());
    std::vector<char*> argv;
    for (auto& t : text) argv.push_back(t.data());
    const btkString args = qsvRestartArguments(static_cast<int>(argv.size()), argv.data());
    ASSERT_TRUE(std::string(args.Text()).ends_with(" "));
    std::vector<std::string> back;
    for (const auto& piece : plat::split_command_line(u"zelvo " + plat::to_utf16(args.Text())))
      back.push_back(plat::to_utf8(piece));
    back.erase(back.begin());
    EXPECT_EQ(back, line) << args.Text();
  }
  // Arguments that need no quotes are given exactly as on the command line.
  std::string a = "x", b = "model.prt", c = "-v";
  char* plain[] = {a.data(), b.data(), c.data()};
  EXPECT_STREQ(qsvRestartArguments(3, plain).Text(), "model.prt -v ");
}

// The directory is quoted by the same rules, whatever it holds.
TEST_F(Restart, TheDirectoryComesBackWhole) {
  const fs::path odd = dir_path(dir_) / "my dir \"x\" \\";
  fs::create_directories(odd);
  fs::current_path(odd);
  btkString args("model.prt ");
  qsvRegisterRestart(args);
  const auto back = plat::split_command_line(u"zelvo " + g_registered);
  ASSERT_EQ(back.size(), 4u) << Registered();
  EXPECT_EQ(plat::to_utf8(back[2]), "-restart");
  EXPECT_EQ(plat::to_utf8(back[3]), odd.string());
}

TEST_F(Restart, TheHiddenWindowAndItsProcedure) {
  LogCapture log;
  HWND window = nullptr;
  ASSERT_TRUE(qsvCreateRestartWindow(&window, GetModuleHandleW(nullptr)));
  EXPECT_EQ(qsvRestartWindow(), window);
  // The CAD application finds it by class and title.
  EXPECT_EQ(FindWindowW(u"ZelvoMainWinClass", u"ZelvoMainWindow"), window);
  EXPECT_EQ(qsvLauncherExitCode(), 0);

  EXPECT_EQ(qsvRestartWndProc(window, WM_QUERYENDSESSION, 0, 0), 1);
  EXPECT_EQ(qsvRestartWndProc(window, WM_ENDSESSION, 1, 0), 0);
  ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 7));
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, window, 0, 0, PM_REMOVE));
  EXPECT_EQ(DispatchMessageW(&msg), 0);
  EXPECT_EQ(qsvLauncherExitCode(), 7);
  EXPECT_EQ(FindWindowW(u"ZelvoMainWinClass", nullptr), nullptr) << "destroyed";
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 0u);

  // The class exists once per process: a second window cannot be made.
  EXPECT_FALSE(qsvCreateRestartWindow(&window, GetModuleHandleW(nullptr)));
  EXPECT_EQ(log.Text(), "Failed to Register Window Class\n");
}

}  // namespace
