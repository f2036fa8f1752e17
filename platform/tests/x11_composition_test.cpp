// Desktop composition on a real X server: the suite's own Xvfb, with a
// compositing manager from Debian (xcompmgr) started and ended by the test.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "plat/dwmapi.h"
#include "plat/handle.h"
#include "plat/module.h"
#include "plat/nonclient.h"
#include "plat/present.h"
#include "plat/process.h"
#include "testkit/eventually.h"
#include "testkit/xserver.h"
#include "x11_test_util.h"

namespace {

using namespace wmt;

using Query = HRESULT (*)(BOOL*);

class X11Composition : public OwnXServer<X11Composition> {
 protected:
  // The composition query as a program finds it: the module's function.
  static Query query() {
    HMODULE dwm = LoadLibraryW(u"DWMAPI");
    EXPECT_NE(dwm, nullptr);
    if (dwm == nullptr) return nullptr;
    EXPECT_EQ(GetProcAddress(dwm, "DwmExtendFrameIntoClientArea"), nullptr) << "nothing beyond what is written";
    EXPECT_EQ(GetModuleHandleW(u"dwmapi.dll"), dwm);
    return reinterpret_cast<Query>(GetProcAddress(dwm, "DwmIsCompositionEnabled"));
  }

  static BOOL composited(Query q) {
    BOOL on = 7;
    EXPECT_EQ(q(&on), S_OK);
    return on;
  }

  // Takes this thread's messages until the window has heard of `count`
  // composition changes; false when it never does (a hang).
  static bool heard(HWND window, size_t count) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(zvt::kHangMs);
    for (;;) {
      pump();
      if (seen_by(window, {WM_DWMCOMPOSITIONCHANGED}).size() >= count) return true;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left.count()), QS_ALLINPUT, 0);
    }
  }
};

TEST_F(X11Composition, TheQueryFollowsACompositingManagerComingAndGoing) {
  const Query q = query();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q(nullptr), E_INVALIDARG);
  EXPECT_EQ(composited(q), FALSE) << "no compositing manager runs yet";
  // A hidden top-level window hears of the changes too, as on a desktop.
  HWND top = windows_.make(recording_class(u"ZvComposition"), WS_OVERLAPPEDWINDOW, 20, 20, 200, 120);
  ASSERT_TRUE(plat::interactive());

  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION manager{};
  std::string line = "xcompmgr";
  if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &manager) == FALSE)
    GTEST_SKIP() << "xcompmgr not installed (scripts/setup.sh installs it)";
  const bool came = heard(top, 1);
  const BOOL while_running = composited(q);
  TerminateProcess(manager.hProcess, 0);
  WaitForSingleObject(manager.hProcess, INFINITE);
  CloseHandle(manager.hProcess);
  CloseHandle(manager.hThread);
  ASSERT_TRUE(came) << "the window heard nothing of the compositing manager's start";
  EXPECT_EQ(while_running, TRUE);

  ASSERT_TRUE(heard(top, 2)) << "the window heard nothing of the compositing manager's end";
  EXPECT_EQ(composited(q), FALSE);
  EXPECT_EQ(seen_by(top, {WM_DWMCOMPOSITIONCHANGED}).size(), 2u) << "one change each way";
}

}  // namespace
