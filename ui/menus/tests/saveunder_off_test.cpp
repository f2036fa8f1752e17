// The save-under switched off: by the toolkit-wide setting, by the option
// (a text beginning with "F" or "f"), or by the host's answer. The setting
// is decided once per process, so each case runs in a process of its own.
#include <string>

#include "menu_fixture.h"
#include "plat/gdi.h"
#include "uikernel/global.h"
#include "uikernel/global_names.h"
#include "uimenus/saveunder.h"

namespace menu_tests {
namespace {

int host_says_no() { return 0; }

class SaveUnderOff : public MenuTest {
 protected:
  // The screen behind a plain popup is not kept, the window shows and
  // hides all the same, and a posted menu's window keeps nothing either.
  void expect_nothing_saved() {
    zvt::CaptureStd said(2);
    EXPECT_EQ(_ui_saveunder_enabled(), 0);
    static ATOM atom = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = DefWindowProcW;
      wc.lpszClassName = u"ZvSaveUnderOff";
      return RegisterClassW(&wc);
    }();
    HWND w = CreateWindowExW(0, MAKEINTATOM(atom), nullptr, WS_POPUP, 10, 10, 40, 30, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    _ui_saveunder_show_window(w, SW_SHOWNA);
    EXPECT_NE(IsWindowVisible(w), FALSE);
    EXPECT_EQ(_ui_saveunder_bitmap(w), nullptr);
    _ui_saveunder_show_window(w, SW_HIDE);
    EXPECT_EQ(IsWindowVisible(w), FALSE);
    DestroyWindow(w);
    item("a", "PushButton", u"Not saved");
    post(menu_, 100, 100);
    ASSERT_NE(outer(menu_), nullptr);
    EXPECT_NE(IsWindowVisible(outer(menu_)), FALSE);
    EXPECT_EQ(_ui_saveunder_bitmap(outer(menu_)), nullptr);
    EXPECT_EQ(said.text().find("Using software save-under for popup windows"), std::string::npos)
        << said.text();
  }
};
INSTANTIATE_TEST_SUITE_P(Windows, SaveUnderOff, ::testing::Values(Mode::windows));

TEST_P(SaveUnderOff, TheToolkitWideSetting) {
  intptr_t words[] = {0, 0};
  ui_arg_cursor args(words);
  ASSERT_EQ(_ui_krn_global_modify(UI_trail_option_4059_Attr, &args), 0);
  expect_nothing_saved();
}

TEST_P(SaveUnderOff, AnOptionBeginningWithF) {
  test_options().emplace_back("UI_POPUP_SAVEUNDER", "False");
  // Asked, the host would have said yes: the option comes first.
  zel_bind("get_saveunders_enabled", reinterpret_cast<zel_function>(+[] { return 1; }));
  expect_nothing_saved();
}

TEST_P(SaveUnderOff, TheHostsAnswer) {
  zel_bind("get_saveunders_enabled", reinterpret_cast<zel_function>(&host_says_no));
  expect_nothing_saved();
}

}  // namespace
}  // namespace menu_tests
