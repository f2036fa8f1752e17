// The colour-scheme editor as its callers meet it: opened through its
// entry, driven while it is up (and through the dialogs it opens: the
// colour choice, the name question, the message boxes) by injected keys and
// pointer with windows or by the components' actions without graphics,
// one step at a time; judged from what it returns and from the schemes the
// colour layer holds afterwards.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "../file_dialog_internal.h"
#include "on_screen.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "pubapi_fixture.h"
#include "script_steps.h"
#include "rtlcore/memmgr.h"
#include "testkit/capture.h"
#include "uicomponents/drawingarea.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/global_names.h"
#include "uikernel/op_ids.h"
#include "uikernel/actions.h"
#include "uiplatform/colors.h"
#include "uipublicapi/color_dialogs.h"
#include "uiresources/instances.h"

using pubapi_tests::Mode;

// Named: the folder's tests compile together.
namespace scheme_tests {

constexpr const char* kEditor = "UI Appearance Dialog";
constexpr const char* kSave = "UI Save Scheme Dialog";
constexpr const char* kColor = "UI Color Select Dialog";
constexpr const char* kBox = "UI Message Dialog";
constexpr const char* kScratch = " - UNSAVED SCHEME - ";

constexpr int rgb(int r, int g, int b) { return 0x01000000 | (b << 16) | (g << 8) | r; }

using namespace pubapi_script;

// ---- Reading the dialogs ----------------------------------------------------------------------

bool managed(const char* device) {
  int there = 0, on = 0;
  ui_global_do_operation(UI_global_component_exist_Op, device, device, &there);
  if (there != 0) ui_do_operation(device, device, UI_dialog_managed_Op, &on);
  return on != 0;
}

std::vector<std::string> names_of(const char* device, const char* component, int attribute) {
  int count = 0;
  char** names = nullptr;
  ui_inquire(device, component, attribute, &count, &names, 0);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.emplace_back(names[i]);
  if (names != nullptr) ui_free(attribute, count, &names, 0);
  return out;
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : "|") + n;
  return out;
}

std::string text_of(const char* device, const char* component, int attribute) {
  char16_t* value = nullptr;
  ui_inquire(device, component, attribute, &value, 0);
  std::string out = value != nullptr ? pub::narrow(value) : "";
  if (value != nullptr) ui_free(attribute, &value, 0);
  return out;
}

bool sensitive(const char* component) {
  int on = 0;
  ui_inquire(kEditor, component, UI_sensitive_Attr, &on, 0);
  return on != 0;
}

std::vector<std::string> schemes() {
  int count = 0;
  const char** names = nullptr;
  ui_global_inquire(UI_color_schemes_Attr, &count, &names, 0);
  std::vector<std::string> out(names, names + (names != nullptr ? count : 0));
  freemem(names);
  return out;
}
bool has_scheme(const std::string& name) {
  const std::vector<std::string> all = schemes();
  return std::find(all.begin(), all.end(), name) != all.end();
}
std::string current() {
  const char* name = nullptr;
  ui_global_inquire(UI_color_scheme_Attr, &name, 0);
  return name != nullptr ? name : "";
}
ui_color_scheme_t record(const char* name) {
  ui_color_scheme_t r{name, {}, {}};
  ui_global_do_operation(UI_global_get_color_scheme_Op, &r);
  return r;
}
int entry_color(int entry) {
  int c = 0;
  ui_global_do_operation(UI_global_get_color_Op, entry, &c);
  return c;
}

// What is up, as a log line: the message box's text or "no box".
void note_box() {
  g_log.push_back(managed(kBox) ? "box: " + text_of(kBox, "message", UI_label_Attr) : "no box");
}
// The editor's scheme menu: its names, the selection and the buttons.
void note_schemes() {
  std::string line = "first=" + names_of(kEditor, "scheme", UI_names_Attr)[0] +
                     " selected=" + joined(names_of(kEditor, "scheme", UI_selected_names_Attr));
  for (const char* b : {"apply", "save_as", "delete"})
    line += std::string(" ") + b + "=" + (sensitive(b) ? "1" : "0");
  g_log.push_back(line);
}

// ---- Input -------------------------------------------------------------------------------------

void click_at(int x, int y) {
  plat::inject_mouse_move(x, y);
  plat::inject_button(VK_LBUTTON, true);
  plat::inject_button(VK_LBUTTON, false);
}

void key(int vk, bool shift = false) {
  if (shift) plat::inject_key(VK_SHIFT, true);
  plat::inject_key(vk, true);
  plat::inject_key(vk, false);
  if (shift) plat::inject_key(VK_SHIFT, false);
}

// Presses a button: the pointer on it, or its Activate.
void press(const char* device, const char* button) {
  if (windowed()) {
    const RECT r = pubapi_tests::on_screen(_ui_mgr_find_component(device, button));
    click_at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  } else {
    ui_push_action(device, button, UI_Activate_Action);
  }
}

// A point of a drawing area on the screen.
POINT area_point(const char* device, const char* area, int x, int y) {
  const DBHandle c = _ui_mgr_find_component(device, area);
  auto* parts = static_cast<ui_drawarea_parts_t*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  POINT p{x, y};
  ClientToScreen(static_cast<HWND>(parts->drawing), &p);
  return p;
}

// Types a name into the save question's field over what it holds, then
// Enter: keys, or the value and the Activate they give.
void type_name(const std::string& text) {
  if (!windowed()) {
    ui_modify(kSave, "name", UI_value_Attr, pub::widen(text).c_str(), 0);
    ui_push_action(kSave, "name", UI_Activate_Action);
    return;
  }
  if (GetFocus() != pubapi_tests::window_of(_ui_mgr_find_component(kSave, "name"))) {
    const RECT r = pubapi_tests::on_screen(_ui_mgr_find_component(kSave, "name"));
    click_at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    g_again = true;
    return;
  }
  key(VK_END);
  key(VK_HOME, true);
  for (char ch : text) {
    if (ch >= 'a' && ch <= 'z')
      key(ch - 'a' + 'A');
    else if (ch >= 'A' && ch <= 'Z')
      key(ch, true);
    else if (ch == ' ')
      key(VK_SPACE);
    else if (ch == '-')
      key(VK_OEM_MINUS);
    else
      ADD_FAILURE() << "no key for " << ch;
  }
  key(VK_RETURN);
}

// The colour choice dialog picks basic entry 9 (with windows; without, its
// OK keeps the entry it opened with).
void pick_red() {
  if (windowed()) {
    // Cells of 20 by 17 pixels, 5 apart, from (2, 2) in 199 by 43.
    const POINT p = area_point(kColor, "basic_colors", 2 + 1 * 25 + 10, 2 + 1 * 22 + 8);
    click_at(p.x, p.y);
  }
}

// Chooses the first scheme of the menu: Home where the focus is, or the
// selection and the Select they give.
void choose_first_scheme() {
  if (!windowed()) {
    const std::vector<std::string> names = names_of(kEditor, "scheme", UI_names_Attr);
    const char* first = names[0].c_str();
    ui_modify(kEditor, "scheme", UI_selected_names_Attr, 1, &first, 0);
    ui_push_action(kEditor, "scheme", UI_Select_Action);
    return;
  }
  key(VK_HOME);
}

class SchemeDialogTest : public ::testing::TestWithParam<Mode> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(pubapi_tests::start(GetParam()));
    g_mode = GetParam();
    before_ = current();
  }
  void TearDown() override {
    if (current() != before_) ui_global_modify(UI_color_scheme_Attr, before_.c_str(), 0);
  }
  static void TearDownTestSuite() {
    zvt::CaptureStd quiet(2);
    for (const char* d : {kEditor, kSave, kColor, kBox}) ui_destroy_device(d);
  }

  std::string before_;
};

TEST_P(SchemeDialogTest, CancelAtOnceChangesNothingAndApplyBeforeItStays) {
  zvt::CaptureStd capture(2);
  const std::vector<std::string> all = schemes();
  script({
      [] {
        note_schemes();
        g_log.push_back(text_of(kEditor, kEditor, UI_label_Attr));
      },
      // With windows Escape, where the focus is: in the scheme menu.
      [] {
        if (windowed()) {
          key(VK_ESCAPE);
        } else {
          press(kEditor, "cancel");
        }
      },
  });
  EXPECT_EQ(ui_appearance_dialog(nullptr), 0) << capture.text();
  EXPECT_EQ(current(), before_);
  EXPECT_EQ(schemes(), all) << "no scheme made or removed";
  EXPECT_EQ(g_log,
            (std::vector<std::string>{
                "first=Brick selected=" + before_ + " apply=0 save_as=0 delete=0", "Appearance"}));
  ASSERT_EQ(g_next, g_steps.size());

  // Another scheme chosen and applied: Cancel afterwards leaves it current.
  script({
      [] { choose_first_scheme(); },
      [] { note_schemes(); },
      [] { press(kEditor, "apply"); },
      [] { note_schemes(); },
      [] { press(kEditor, "cancel"); },
  });
  EXPECT_EQ(ui_appearance_dialog(u"Schemes"), 1) << capture.text();
  EXPECT_EQ(current(), "Brick");
  EXPECT_EQ(g_log,
            (std::vector<std::string>{"first=Brick selected=Brick apply=1 save_as=0 delete=0",
                                      "first=Brick selected=Brick apply=0 save_as=0 delete=0"}))
      << capture.text();
}

// A changed item goes into the scratch scheme, which the menu then shows
// selected; OK asks whether to keep it, and No removes it and leaves the
// scheme that was current.
TEST_P(SchemeDialogTest, ChangingAnItemMakesTheScratchSchemeAndNoRemovesIt) {
  zvt::CaptureStd capture(2);
  static int slot = -1;
  script({
      [] { press(kEditor, "change"); },
      [] {
        g_log.push_back(managed(kColor) ? "color dialog" : "no color dialog");
        pick_red();
      },
      [] { press(kColor, "ok"); },
      [] {
        note_schemes();
        slot = record(kScratch).window[4];
      },
      [] { press(kEditor, "ok"); },
      [] {
        note_box();
        press(kBox, "no");
      },
  });
  EXPECT_EQ(ui_appearance_dialog(nullptr), 0) << capture.text();
  ASSERT_EQ(g_next, g_steps.size());
  EXPECT_EQ(g_log, (std::vector<std::string>{"color dialog",
                                             std::string("first=") + kScratch + " selected=" +
                                                 kScratch + " apply=1 save_as=1 delete=1",
                                             "box: There is an unsaved color scheme which will be "
                                             "removed.\nDo you wish to save it ?"}));
  if (windowed()) {
    EXPECT_EQ(slot, 9) << "the window background's slot";
  }
  EXPECT_FALSE(has_scheme(kScratch));
  EXPECT_EQ(current(), before_);
}

// The name question refuses the scratch name and asks before it replaces a
// scheme; a new name saves the scratch scheme under it, which Delete then
// removes.
TEST_P(SchemeDialogTest, SaveAsRefusesTheScratchNameAndAsksBeforeOverwriting) {
  zvt::CaptureStd capture(2);
  static std::string preset;
  static bool stayed = false;
  script({
      [] { press(kEditor, "change"); },
      [] { press(kColor, "ok"); },
      [] { press(kEditor, "save_as"); },
      [] {
        preset = text_of(kSave, "name", UI_value_Attr);
        type_name(kScratch);
      },
      [] {
        note_box();
        press(kBox, "ok");
      },
      [] { type_name("Brick"); },
      [] {
        note_box();
        press(kBox, "no");
      },
      [] {
        stayed = managed(kSave);
        type_name("Mine");
      },
      [] {
        g_log.push_back(managed(kSave) ? "question up" : "question gone");
        note_schemes();
        g_log.push_back(has_scheme(kScratch) ? "scratch kept" : "no scratch");
      },
      [] { press(kEditor, "delete"); },
      [] {
        g_log.push_back(has_scheme("Mine") ? "Mine kept" : "Mine deleted");
        press(kEditor, "cancel");
      },
  });
  EXPECT_EQ(ui_appearance_dialog(nullptr), 0) << capture.text();
  ASSERT_EQ(g_next, g_steps.size());
  EXPECT_EQ(preset, "User-Defined Scheme");
  EXPECT_TRUE(stayed);
  EXPECT_EQ(g_log, (std::vector<std::string>{
                       "box: Invalid scheme name",
                       "box: Scheme already exists.\nDo you want to overwrite it ?",
                       "question gone", "first=Brick selected=Mine apply=1 save_as=0 delete=1",
                       "no scratch", "Mine deleted"}))
      << capture.text();
  EXPECT_FALSE(has_scheme("Mine"));
  EXPECT_EQ(current(), before_);
}

// The custom colours become the scheme's user colours, except those equal
// to a basic colour or to one kept before them: the slots that named them
// name their equal, and the later indexes move down.
TEST_P(SchemeDialogTest, CustomColourEqualToABasicColourIsStoredAsTheBasicIndex) {
  zvt::CaptureStd capture(2);
  int saved[8];
  for (int i = 0; i < 8; ++i) saved[i] = entry_color(128 + i);
  const int customs[8] = {rgb(1, 2, 3), rgb(4, 5, 6),    entry_color(9),  rgb(1, 2, 3),
                          rgb(7, 8, 9), rgb(10, 11, 12), rgb(13, 14, 15), rgb(16, 17, 18)};
  for (int i = 0; i < 8; ++i)
    ui_global_do_operation(UI_global_set_user_color_Op, 128 + i, customs[i]);
  ui_color_scheme_t start = record("Standard");
  start.name = "Custom Test";
  start.window[4] = 130;  // the basic colour's equal: item 4, which the editor shows first
  start.window[5] = 132;
  start.window[6] = 131;  // the first one's equal
  start.window[7] = 128;
  ASSERT_EQ(ui_global_do_operation(UI_global_save_color_scheme_Op, &start), 0);
  ui_global_modify(UI_color_scheme_Attr, "Custom Test", 0);
  static ui_color_scheme_t changed;
  script({
      [] { press(kEditor, "change"); },
      [] { press(kColor, "ok"); },
      [] { changed = record(kScratch); },
      [] { press(kEditor, "cancel"); },
  });
  EXPECT_EQ(ui_appearance_dialog(nullptr), 0) << capture.text();
  ASSERT_EQ(g_next, g_steps.size());
  EXPECT_FALSE(has_scheme(kScratch)) << "Cancel removes it too";
  EXPECT_EQ(current(), "Custom Test");
  ui_global_modify(UI_color_scheme_Attr, before_.c_str(), 0);
  ui_global_do_operation(UI_global_delete_color_scheme_Op, "Custom Test");
  for (int i = 0; i < 8; ++i)
    ui_global_do_operation(UI_global_set_user_color_Op, 128 + i, saved[i]);

  EXPECT_EQ(std::vector<int>(changed.window + 4, changed.window + 8),
            (std::vector<int>{9, 130, 128, 128}));
  EXPECT_EQ(std::vector<int>(changed.user, changed.user + 8),
            (std::vector<int>{customs[0], customs[1], customs[4], customs[5], customs[6],
                              customs[7], 0x01000000, 0x01000000}));
}

// A double click on the active window's title bar in the preview selects
// its item, shows its second colour and opens the colour choice, whose
// Cancel changes nothing.
TEST_P(SchemeDialogTest, DoubleClickOnTheActiveTitleBarChoosesItsColour) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  zvt::CaptureStd capture(2);
  static POINT bar;
  script({
      [] {
        // The title bar lies 21 pixels below the inactive one's height:
        // the taller of the logo and of its title in the title-bar font.
        int logo[2] = {0, 0}, title[2] = {0, 0}, width = 0;
        ui_do_operation(kEditor, "preview", UI_get_image_size_Op, "VRQ small logo image", logo);
        ui_modify(kEditor, "preview", UI_font_class_Attr, 4, 0);
        ui_do_operation(kEditor, "preview", UI_get_string_size_Op, u"Inactive Window", title);
        ui_modify(kEditor, "preview", UI_font_class_Attr, 0, 0);
        ui_inquire(kEditor, "preview", UI_drawing_width_Attr, &width, 0);
        bar = area_point(kEditor, "preview", width - 60, std::max(logo[1], title[1]) + 22);
        click_at(bar.x, bar.y);
      },
      // The second press comes later than the first: a step of its own.
      [] { click_at(bar.x, bar.y); },
      [] {
        g_log.push_back("item=" + joined(names_of(kEditor, "item", UI_selected_names_Attr)));
        int shown = 0;
        ui_inquire(kEditor, "color2", UI_visible_Attr, &shown, 0);
        g_log.push_back(shown != 0 ? "second colour shown" : "no second colour");
        g_log.push_back(managed(kColor) ? "color dialog" : "no color dialog");
        press(kColor, "cancel");
      },
      [] { press(kEditor, "cancel"); },
  });
  EXPECT_EQ(ui_appearance_dialog(nullptr), 0) << capture.text();
  ASSERT_EQ(g_next, g_steps.size());
  EXPECT_EQ(g_log, (std::vector<std::string>{"item=14", "second colour shown", "color dialog"}));
  EXPECT_FALSE(has_scheme(kScratch));
}

INSTANTIATE_TEST_SUITE_P(NoGraphics, SchemeDialogTest, ::testing::Values(Mode::none));
INSTANTIATE_TEST_SUITE_P(Windows, SchemeDialogTest, ::testing::Values(Mode::windows));

}  // namespace scheme_tests
