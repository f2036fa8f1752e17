// Desktop composition on a real X server, as the styles hear of it: the
// suite's own Xvfb, a compositing manager from Debian (xcompmgr) started
// by the test, and the application window the glass builder listens on.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "plat/dwmapi.h"
#include "plat/env.h"
#include "plat/handle.h"
#include "plat/present.h"
#include "plat/process.h"
#include "plat/window.h"
#include "style_fixture.h"
#include "style_internal.h"
#include "testkit/eventually.h"
#include "testkit/xserver.h"
#include "uiplatform/colors.h"
#include "uiplatform/uint.h"

namespace {

class GlassOnX : public style_tests::StyleTest {
 protected:
  static void SetUpTestSuite() {
    SetEnvironmentVariableA("UI_NO_THEME", "1");  // GTK stays unstarted: nothing here draws a theme
    x_.start("-screen 0 640x480x24", ZV_XPROBE);
  }
  static void TearDownTestSuite() { x_.stop(); }
  void SetUp() override {
    if (!x_.running()) GTEST_SKIP() << "xvfb not installed (scripts/setup.sh installs it)";
    StyleTest::SetUp();
  }
  // Takes this thread's messages until done holds; false on a hang.
  static bool until(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(zvt::kHangMs);
    for (;;) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      if (done()) return true;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left.count()), QS_ALLINPUT, 0);
    }
  }
  static inline zvt::XServer x_;
};

TEST_F(GlassOnX, ACompositingManagerComingMarksTheColoursChanged) {
  ASSERT_TRUE(plat::interactive());
  ASSERT_EQ(_uint_create_app_window(), 0);
  ui_style_t glass{};
  EXPECT_EQ(uis_platform_glass(&glass), -1) << "windows show no alpha: the glass style is refused";
  _ui_color_changes(1);

  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION manager{};
  std::string line = "xcompmgr";
  if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &manager) == FALSE) {
    _uint_destroy_app_window();
    GTEST_SKIP() << "xcompmgr not installed (scripts/setup.sh installs it)";
  }
  const bool heard = until([] { return (_ui_color_changes(0) & 1) != 0; });
  TerminateProcess(manager.hProcess, 0);
  WaitForSingleObject(manager.hProcess, INFINITE);
  CloseHandle(manager.hProcess);
  CloseHandle(manager.hThread);
  EXPECT_TRUE(heard) << "the application window heard nothing of the compositing manager";
  _uint_destroy_app_window();
}

}  // namespace
