// CheckButtons and a RadioGroup as a person sees and uses them. The toolkit
// starts as a program starts it (the layers' own rows, no test row); a
// dialog from resource text shows on an Xvfb server through the X11
// presenter, is clicked through the server (XTest, by xprobe) and is
// judged from the server's own pixels, which stay beside the test's
// output. The run's UI_VIRTUAL_WINDOWS picks virtual or real child windows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "plat/env.h"
#include "plat/present.h"
#include "plat/uxtheme.h"
#include "plat/window.h"
#include "rtlcore/memmgr.h"
#include "testkit/eventually.h"
#include "testkit/tempdir.h"
#include "testkit/xserver.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/device_hash.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uiplatform/timers.h"
#include "uiresources/mgr_devices.h"

namespace {

zvt::XServer g_x;
bool g_shown = false, g_toolkit = false;

std::string probe(const std::string& command) { return g_x.probe(command); }

zvt::ScreenShot screen(const RECT& r, const std::string& name) {
  const char* virtual_windows = plat::environment_storage("UI_VIRTUAL_WINDOWS");
  const bool real = virtual_windows != nullptr && (virtual_windows[0] == 'F' || virtual_windows[0] == 'f');
  return g_x.shot(r.left, r.top, r.right - r.left, r.bottom - r.top,
                  std::string(ZV_SCREEN_DIR) + "/" + name + (real ? "_real" : "_virtual") + ".png");
}

int brightness(uint32_t p) { return static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)); }

// Pixels of a rectangle much darker than its commonest colour: ink.
int ink_of(const zvt::ScreenShot& s, const RECT& r) {
  std::map<uint32_t, int> counts;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) ++counts[s.pixel(x, y)];
  uint32_t face = 0;
  int most = 0;
  for (const auto& [colour, n] : counts)
    if (n > most) face = colour, most = n;
  int ink = 0;
  for (const auto& [colour, n] : counts)
    if (brightness(face) - brightness(colour) > 250) ink += n;
  return ink;
}

struct Waiting {
  std::function<bool()> done;
  std::chrono::steady_clock::time_point hang;
  int word = 1;
};

// A timer's message comes once nothing is posted and no input waits: the
// wait ends when the toolkit got there and no window needs painting (or
// when the hang guard runs out).
int waiting_check(void* data, void*) {
  auto* w = static_cast<Waiting*>(data);
  if (!(w->done() && HIWORD(GetQueueStatus(QS_PAINT)) == 0) && std::chrono::steady_clock::now() < w->hang) return 1;
  w->word = 0;
  return 0;
}

bool run_until(std::function<bool()> done) {
  Waiting w{std::move(done), std::chrono::steady_clock::now() + std::chrono::milliseconds(zvt::kHangMs)};
  if (_ui_timer_add(1, waiting_check, &w, nullptr) == nullptr) return false;
  _ui_krn_event_loop(1, &w.word);
  plat::present_flush();
  return w.done();
}

int attr(DBHandle c, int id) { return _ui_attr_retrieve_int(c, id); }

HWND window_of(DBHandle c) {
  const auto* parts = static_cast<HWND const*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  return parts != nullptr ? parts[0] : nullptr;
}

// A component's rectangle on the screen, from the places the toolkit
// reports up to the dialog's client area.
RECT on_screen(DBHandle c, DBHandle dialog) {
  POINT at{0, 0};
  for (DBHandle k = c; k != dialog && db_key_is_valid(k) != 0; k = _ui_krn_get_parent(k)) {
    at.x += attr(k, UI_x_Attr);
    at.y += attr(k, UI_y_Attr);
  }
  ClientToScreen(window_of(dialog), &at);
  return RECT{at.x, at.y, at.x + attr(c, UI_width_Attr), at.y + attr(c, UI_height_Attr)};
}

std::string selected(DBHandle c) {
  void* p = nullptr;
  return _ui_attr_retrieve(c, UI_selected_names_Attr, &p) > 0 ? static_cast<const char* const*>(p)[0] : "";
}

// The indicator: the left end of a check box or radio item, as high as it.
RECT indicator(const RECT& r) { return RECT{r.left, r.top, r.left + 18, r.bottom}; }

class ChoicesOnScreen : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_shown = g_x.start("-screen 0 1024x768x24 -br", ZV_XPROBE);
    if (!g_shown) return;
    static std::string program = "uicomponents_choices_screen_tests";
    static char* args[] = {program.data(), nullptr};
    int count = 1;
    ASSERT_EQ(_ui_initialize(&count, args, "ZvChoices", "zvchoices"), 0);
    g_toolkit = true;
    ASSERT_EQ(_ui_open_application("ZvChoices", "zvchoices"), 0);
    ASSERT_EQ(_ui_display_type(), 2);
  }
  static void TearDownTestSuite() {
    if (g_toolkit) _ui_terminate();
    g_x.stop();
  }
  void SetUp() override {
    if (!g_shown) GTEST_SKIP() << "xvfb not installed (scripts/setup.sh installs it)";
  }
};

TEST_F(ChoicesOnScreen, ClicksCheckABoxAndMoveTheRadioDot) {
  const std::string text =
      "(Dialog choices (Components (CheckButton wrap) (CheckButton bold) (RadioGroup units))\n"
      " (Resources (.Label \"Choices\") (.X_Pos 100) (.Y_Pos 100)\n"
      "  (wrap.Label \"Wrap lines\") (bold.Label \"Bold text\") (bold.Set 1)\n"
      "  (units.Names \"mm\" \"in\" \"pt\") (units.Labels \"Millimetres\" \"Inches\" \"Points\")\n"
      "  (.Layout (Grid (Rows 1 1 1) (Cols 1) wrap bold units))))\n";
  const DBHandle d = _ui_mgr_create_device_from_string("choices", "choices", text.c_str(), 0);
  ASSERT_NE(d, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_mgr_manage("choices"), 0);
  HWND w = window_of(_ui_krn_global_device_hash_find("choices"));
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(run_until([w] { return IsWindowVisible(w) != FALSE; }));
  const DBHandle wrap = db_subkey_by_name(d, "wrap"), bold = db_subkey_by_name(d, "bold"),
                 units = db_subkey_by_name(d, "units");
  ASSERT_NE(wrap, DB_HANDLE_ERROR);
  ASSERT_NE(bold, DB_HANDLE_ERROR);
  ASSERT_NE(units, DB_HANDLE_ERROR);
  const RECT at_wrap = on_screen(wrap, d), at_bold = on_screen(bold, d), at_units = on_screen(units, d);
  int item_rect[3][4] = {};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(_ui_krn_class_do_operation(units, UI_item_index_inquire_Op, i, UI_rectangle_Attr, item_rect[i], 0), 0);
  }
  const auto item_on_screen = [&](int i) {
    return RECT{at_units.left + item_rect[i][0], at_units.top + item_rect[i][1],
                at_units.left + item_rect[i][0] + item_rect[i][2], at_units.top + item_rect[i][1] + item_rect[i][3]};
  };
  RECT all{};
  GetWindowRect(w, &all);
  zvt::ScreenShot before = screen(all, "choices_before");
  ASSERT_FALSE(before.rgb.empty());
  // The set box carries its check mark, the unset one none; each label shows.
  EXPECT_GT(ink_of(before, indicator(at_bold)), ink_of(before, indicator(at_wrap)) + 6);
  EXPECT_GE(ink_of(before, RECT{at_wrap.left + 18, at_wrap.top, at_wrap.right, at_wrap.bottom}), 20) << "Wrap lines";
  EXPECT_EQ(selected(units), "mm");
  EXPECT_GT(ink_of(before, indicator(item_on_screen(0))), ink_of(before, indicator(item_on_screen(2))) + 2)
      << "the dot in the first ring";
  // In the desktop's theme the indicators are the theme's own pictures:
  // its checked and unchecked boxes, its selected and plain rings.
  if (IsThemeActive() != FALSE) {
    constexpr int kRadio = 2, kCheckBox = 3, kUnchecked = 1, kChecked = 5;
    EXPECT_TRUE(zvt::shows_theme_part(before, indicator(at_bold), u"BUTTON", kCheckBox, kChecked));
    EXPECT_TRUE(zvt::shows_theme_part(before, indicator(at_wrap), u"BUTTON", kCheckBox, kUnchecked));
    EXPECT_TRUE(zvt::shows_theme_part(before, indicator(item_on_screen(0)), u"BUTTON", kRadio, kChecked));
    EXPECT_TRUE(zvt::shows_theme_part(before, indicator(item_on_screen(2)), u"BUTTON", kRadio, kUnchecked));
  }

  // A click on the unset box through the server sets it; one on the third
  // item selects it.
  const auto middle = [](const RECT& r) {
    return std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
  };
  ASSERT_EQ(probe("click " + middle(at_wrap) + " 1"), "ok");
  EXPECT_TRUE(run_until([wrap] { return attr(wrap, UI_set_Attr) == 1; }));
  ASSERT_EQ(probe("click " + middle(item_on_screen(2)) + " 1"), "ok");
  EXPECT_TRUE(run_until([units] { return selected(units) == "pt"; }));
  const zvt::ScreenShot after = screen(all, "choices_after");
  ASSERT_FALSE(after.rgb.empty());
  EXPECT_GT(ink_of(after, indicator(at_wrap)), ink_of(before, indicator(at_wrap)) + 6) << "now checked";
  EXPECT_GT(ink_of(after, indicator(item_on_screen(2))), ink_of(after, indicator(item_on_screen(0))) + 2)
      << "the dot moved to the third ring";
  // Hidden again and the resource dropped, as a program drops it.
  _ui_mgr_unmanage("choices");
  _ui_msg_destroy_dialog_resource("choices");
  plat::present_flush();
}

// Pixels of a rectangle in pure red.
int red_of(const zvt::ScreenShot& s, const RECT& r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += (s.pixel(x, y) & 0xFFFFFF) == 0xFF0000 ? 1 : 0;
  return n;
}

// An item given a style of its own is drawn in it; the others keep the
// group's (toggle buttons: their style part is their face).
TEST_F(ChoicesOnScreen, AnItemShowsInItsOwnStyle) {
  // A style file named by its full path.
  zvt::TempDir dir("radiostyle");
  dir.write("red.sdf", "[ToggleButton]\nBGColor = Red\n");
  const std::string red = dir.file("red.sdf");
  const std::string text =
      "(Dialog styled (Components (RadioGroup units))\n"
      " (Resources (.Label \"Styled\") (.X_Pos 100) (.Y_Pos 100)\n"
      "  (units.Names \"mm\" \"in\" \"pt\") (units.Labels \"Millimetres\" \"Inches\" \"Points\")\n"
      "  (units.ButtonStyle 1) (.Layout (Grid (Rows 1) (Cols 1) units))))\n";
  const DBHandle d = _ui_mgr_create_device_from_string("styled", "styled", text.c_str(), 0);
  ASSERT_NE(d, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_mgr_manage("styled"), 0);
  HWND w = window_of(_ui_krn_global_device_hash_find("styled"));
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(run_until([w] { return IsWindowVisible(w) != FALSE; }));
  const DBHandle units = db_subkey_by_name(d, "units");
  ASSERT_NE(units, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_krn_class_do_operation(units, UI_item_modify_Op, "pt", UI_comp_style_Attr, red.c_str(), 0), 0);
  const RECT at_units = on_screen(units, d);
  RECT items[3]{};
  for (int i = 0; i < 3; ++i) {
    int r[4] = {};
    ASSERT_EQ(_ui_krn_class_do_operation(units, UI_item_index_inquire_Op, i, UI_rectangle_Attr, r, 0), 0);
    items[i] = RECT{at_units.left + r[0], at_units.top + r[1], at_units.left + r[0] + r[2], at_units.top + r[1] + r[3]};
  }
  ASSERT_TRUE(run_until([] { return true; }));
  RECT all{};
  GetWindowRect(w, &all);
  const zvt::ScreenShot shot = screen(all, "styled_item");
  ASSERT_FALSE(shot.rgb.empty());
  EXPECT_GT(red_of(shot, items[2]), 20) << "the third item in its own style";
  EXPECT_EQ(red_of(shot, items[1]), 0) << "the second in the group's";
  EXPECT_EQ(red_of(shot, items[0]), 0) << "the selected first one in the group's";
  _ui_mgr_unmanage("styled");
  _ui_msg_destroy_dialog_resource("styled");
  plat::present_flush();
}

}  // namespace
