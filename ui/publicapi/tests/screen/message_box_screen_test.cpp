// The message box as a person sees it. The toolkit starts through
// ui_initialize on an Xvfb server of the test's own; a Yes/No warning box
// is found by its title from outside the process (xprobe), judged from the
// server's pixels (its icon, its text wrapped onto a second line, its two
// buttons in the table's order), kept as a PNG, and answered with Enter, which presses
// the default button: the call returns Yes. Tab carries the default button
// along with the focus: Enter then answers No.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "plat/present.h"
#include "plat/window.h"
#include "testkit/xserver.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/relations.h"
#include "uiplatform/timers.h"
#include "uipublicapi/ui.h"
#include "uiresources/instances.h"

namespace {

constexpr const char* kBox = "UI Message Dialog";
constexpr const char16_t* kTitle = u"Unsaved drawing";

zvt::XServer g_x;

std::string rect_text(const RECT& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + " " +
         std::to_string(r.bottom - r.top);
}

HWND window_of(DBHandle c) {
  const auto* parts = static_cast<HWND const*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  return parts != nullptr ? parts[0] : nullptr;
}

int attr(DBHandle c, int id) { return _ui_attr_retrieve_int(c, id); }

// A component's rectangle on the screen: each place in its parent's client
// area, up to the dialog's.
RECT on_screen(DBHandle c, DBHandle dialog) {
  POINT at{0, 0};
  for (DBHandle k = c; k != dialog && db_key_is_valid(k) != 0; k = _ui_krn_get_parent(k)) {
    at.x += attr(k, UI_x_Attr);
    at.y += attr(k, UI_y_Attr);
  }
  ClientToScreen(window_of(dialog), &at);
  return RECT{at.x, at.y, at.x + attr(c, UI_width_Attr), at.y + attr(c, UI_height_Attr)};
}

int brightness(uint32_t p) { return static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)); }

// Pixels that stand out from the rectangle's commonest colour.
int ink(const zvt::ScreenShot& s, const RECT& r) {
  std::map<uint32_t, int> counts;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) ++counts[s.pixel(x, y)];
  uint32_t face = 0;
  int most = 0;
  for (const auto& [colour, n] : counts)
    if (n > most) face = colour, most = n;
  int out = 0;
  for (const auto& [colour, n] : counts)
    if (std::abs(brightness(colour) - brightness(face)) > 150) out += n;
  return out;
}

struct Judged {
  bool done = false;
  std::string found, expected;
  int icon_ink = 0, text_top = 0, text_bottom = 0, yes_ink = 0, no_ink = 0;
  bool yes_left_of_no = false;
  bool pressed = false;
};
Judged g_judged;

// Once the box shows and is drawn: judged from the server, then Enter.
int judge(void*, void*) {
  const DBHandle d = _ui_mgr_find_component(kBox, kBox);
  HWND w = window_of(d);
  if (w == nullptr || IsWindowVisible(w) == FALSE || HIWORD(GetQueueStatus(QS_PAINT)) != 0) return 1;
  plat::present_flush();
  Judged& j = g_judged;
  j.done = true;
  RECT r{};
  GetWindowRect(w, &r);
  j.expected = rect_text(r);
  j.found = g_x.probe("find Unsaved drawing");
  const zvt::ScreenShot s =
      g_x.shot(r.left, r.top, r.right - r.left, r.bottom - r.top, std::string(ZV_SCREEN_DIR) + "/message_box.png");
  if (s.rgb.empty()) return 0;
  const RECT icon = on_screen(_ui_mgr_find_component(kBox, "icon"), d);
  const RECT text = on_screen(_ui_mgr_find_component(kBox, "message"), d);
  const RECT yes = on_screen(_ui_mgr_find_component(kBox, "yes"), d);
  const RECT no = on_screen(_ui_mgr_find_component(kBox, "no"), d);
  j.icon_ink = ink(s, icon);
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
  HWND w = window_of(_ui_mgr_find_component(kBox, kBox));
  if (w == nullptr || IsWindowVisible(w) == FALSE || HIWORD(GetQueueStatus(QS_PAINT)) != 0) return 1;
  plat::present_flush();
  g_tabbed = g_x.probe("key Tab tap") + " ";
  ui_set_timer(5, enter_when_moved, nullptr, nullptr);
  return 0;
}

TEST(MessageBoxOnScreen, AWarningIsSeenAndEnterAnswersTheDefault) {
  if (!g_x.start("-screen 0 1280x1024x24 -br", ZV_XPROBE)) GTEST_SKIP() << "xvfb not installed (scripts/setup.sh installs it)";
  static std::string program = "uipublicapi_screen_tests";
  static char* args[] = {program.data(), nullptr};
  int count = 1;
  ASSERT_EQ(ui_initialize(&count, args, "ZvScreen", "zvscreen"), 0);
  ASSERT_TRUE(plat::interactive());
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
