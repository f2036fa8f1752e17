// The message box as a person sees it. The toolkit starts through
// ui_initialize on an Xvfb server of the test's own; a Yes/No warning box
// is found by its title from outside the process (xprobe), judged from the
// server's pixels (its icon, its text wrapped onto a second line, its two
// buttons in the table's order), kept as a PNG, and answered with Enter, which presses
// the default button: the call returns Yes. Tab carries the default button
// along with the focus: Enter then answers No.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plat/gdi.h"
#include "plat/metrics.h"
#include "screen_kit.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uiplatform/timers.h"
#include "uipublicapi/ui.h"
#include "uiresources/instances.h"

namespace {

constexpr const char* kBox = "UI Message Dialog";
constexpr const char16_t* kTitle = u"Unsaved drawing";

using pubapi_tests::g_x;
using pubapi_tests::window_of;

// Pixels that stand out from the rectangle's commonest colour.
int ink(const zvt::ScreenShot& s, const RECT& r) { return zvt::look_of(s, r).ink; }

struct Judged {
  bool done = false;
  std::string found, expected;
  int icon_ink = 0, text_top = 0, text_bottom = 0, yes_ink = 0, no_ink = 0;
  bool yes_left_of_no = false;
  testing::AssertionResult icon_shown = testing::AssertionFailure();
  int icon_filled = 0;
  bool pressed = false;
};
Judged g_judged;

// Once the box shows and is drawn: judged from the server, then Enter.
int judge(void*, void*) {
  const DBHandle d = _ui_mgr_find_component(kBox, kBox);
  HWND w = window_of(d);
  if (!pubapi_tests::drawn(w)) return 1;
  Judged& j = g_judged;
  j.done = true;
  j.found = g_x.probe("find Unsaved drawing");
  const zvt::ScreenShot s = pubapi_tests::shot_of(w, "message_box.png", j.expected);
  if (s.rgb.empty()) return 0;
  const RECT icon = pubapi_tests::on_screen_in(_ui_mgr_find_component(kBox, "icon"), d);
  const RECT text = pubapi_tests::on_screen_in(_ui_mgr_find_component(kBox, "message"), d);
  const RECT yes = pubapi_tests::on_screen_in(_ui_mgr_find_component(kBox, "yes"), d);
  const RECT no = pubapi_tests::on_screen_in(_ui_mgr_find_component(kBox, "no"), d);
  j.icon_ink = ink(s, icon);
  // The system's warning picture (the desktop icon theme's in its theme),
  // a filled one: most of what it covers is neither white nor black.
  HICON warning = LoadIconW(nullptr, MAKEINTRESOURCEW(IDI_WARNING));
  const int side = GetSystemMetrics(SM_CXICON);
  const uint32_t under = s.pixel(icon.left, icon.top);
  const std::vector<uint32_t> picture = zvt::icon_picture(warning, side, under);
  j.icon_shown = zvt::shows_picture(s, icon, picture, side, side);
  for (uint32_t p : picture) j.icon_filled += p != under && p != 0xFFFFFF && p != 0 ? 1 : 0;
  const int middle = (text.top + text.bottom) / 2;
  j.text_top = ink(s, RECT{text.left, text.top, text.right, middle});
  j.text_bottom = ink(s, RECT{text.left, middle, text.right, text.bottom});
  j.yes_ink = ink(s, RECT{yes.left + 3, yes.top + 3, yes.right - 3, yes.bottom - 3});
  j.no_ink = ink(s, RECT{no.left + 3, no.top + 3, no.right - 3, no.bottom - 3});
  j.yes_left_of_no = yes.right <= no.left;
  j.pressed = g_x.probe("key Return tap") == "ok";
  return 0;
}

// Once the box shows: Tab, then Enter once the Tab has moved the focus.
std::string g_tabbed;
int enter_when_moved(void*, void*) {
  char* default_button = nullptr;
  ui_inquire(kBox, kBox, UI_default_button_Attr, &default_button, 0);
  const bool moved = default_button != nullptr && std::string(default_button) == "no";
  ui_free(UI_default_button_Attr, &default_button, 0);
  if (!moved) return 1;
  g_tabbed += g_x.probe("key Return tap");
  return 0;
}
int tab_then_enter(void*, void*) {
  if (!pubapi_tests::drawn(window_of(_ui_mgr_find_component(kBox, kBox)))) return 1;
  g_tabbed = g_x.probe("key Tab tap") + " ";
  ui_set_timer(5, enter_when_moved, nullptr, nullptr);
  return 0;
}

TEST(MessageBoxOnScreen, AWarningIsSeenAndEnterAnswersTheDefault) {
  if (!pubapi_tests::start_server()) GTEST_SKIP() << pubapi_tests::kNoServer;
  ASSERT_NO_FATAL_FAILURE(pubapi_tests::start_toolkit("uipublicapi_screen_tests"));
  ASSERT_NE(ui_set_timer(5, judge, nullptr, nullptr), nullptr);
  const int answer = ui_message_dialog(
      UI_MSGBOX_WARNING, kTitle,
      u"The drawing has changes that were never saved. Closing it now loses every one of them for good; save it "
      u"first to keep them, or close it anyway and start again from the last copy that was saved to the disk.",
      nullptr, UI_MSGBOX_YES | UI_MSGBOX_NO, UI_MSGBOX_YES);
  const Judged& j = g_judged;
  ASSERT_TRUE(j.done);
  EXPECT_EQ(j.found, j.expected) << "the box's X window, found by its title";
  EXPECT_GE(j.icon_ink, 40) << "the warning icon's outline";
  EXPECT_TRUE(j.icon_shown) << "the system's warning picture";
  EXPECT_GE(j.icon_filled, 100) << "a filled picture, not an outline";
  EXPECT_GE(j.text_top, 40) << "the text's first line";
  EXPECT_GE(j.text_bottom, 40) << "the text wrapped onto a second line";
  EXPECT_GE(j.yes_ink, 8) << "Yes";
  EXPECT_GE(j.no_ink, 8) << "No";
  EXPECT_TRUE(j.yes_left_of_no) << "the buttons in the table's order";
  EXPECT_TRUE(j.pressed);
  EXPECT_EQ(answer, UI_MSGBOX_YES) << "Enter presses the default button";

  // Tab takes the focus, and the default button with it, to No.
  ASSERT_NE(ui_set_timer(5, tab_then_enter, nullptr, nullptr), nullptr);
  EXPECT_EQ(ui_message_dialog(UI_MSGBOX_QUESTION, kTitle, u"Close it anyway?", nullptr, UI_MSGBOX_YES | UI_MSGBOX_NO,
                              UI_MSGBOX_YES),
            UI_MSGBOX_NO);
  EXPECT_EQ(g_tabbed, "ok ok");
  ui_destroy_device(kBox);
  g_x.stop();
}

}  // namespace
