// The toolkit's dialogs on a desktop with a window manager (openbox, or
// the one ZV_TEST_MANAGER names) as a person meets them: the toolkit
// started through ui_initialize on an Xvfb of the test's own, the manager
// started there by the test, and the dialogs judged from outside through
// xprobe (what the manager knows of them, where they show, the server's
// pixels) and from the attributes the components report. The choosers open
// centred and the manager's close ends them as their close box does; a
// dialog moved and sized by the manager reads its place back and draws at
// its new size; the focus leaves for another program and comes back to the
// text field; the manager minimises and restores; a modal
// dialog stays above its owner, which takes no input meanwhile; a dialog
// placed at the pointer fits the monitor the pointer is on.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <string>

#include "plat/env.h"
#include "plat/metrics.h"
#include "plat/placement.h"
#include "plat/sizemove.h"
#include "plat/thread.h"
#include "screen_kit.h"
#include "testkit/eventually.h"
#include "testkit/ui_screen.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uiplatform/cursors.h"
#include "uiplatform/timers.h"
#include "uipublicapi/color_dialogs.h"
#include "uipublicapi/ui.h"
#include "uiresources/instances.h"

namespace {

using pubapi_tests::g_x;

std::string manager_name() {
  char name[64] = {};
  return GetEnvironmentVariableA("ZV_TEST_MANAGER", name, sizeof name) > 0 ? name : "openbox";
}

// The server, its window manager and the toolkit, once for the program.
bool started() {
  static int state = 0;  // 0 not tried, 1 running, 2 no server
  if (state == 0) {
    state = 2;
    if (pubapi_tests::start_server() && g_x.start_manager(manager_name() + " --sm-disable")) {
      pubapi_tests::start_toolkit("uipublicapi_desktop_screen_tests");
      state = 1;
    }
  }
  return state == 1;
}

std::string field(const std::string& line, const std::string& key) {
  std::istringstream in(line);
  for (std::string word; in >> word;)
    if (word.rfind(key + "=", 0) == 0) return word.substr(key.size() + 1);
  return "";
}

RECT rect_of(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return r;
}

// ---- The choosers ----------------------------------------------------------------------------

struct Chooser {
  const char* title = nullptr;
  RECT window{};
  RECT work{};
  RECT screen{};  // the monitor rectangle the placement used
  int width = 0, height = 0;
  std::string found, closed;
  bool judged = false;
};
Chooser* g_chooser = nullptr;

// Once the chooser shows, drawn: where it is, then the manager's close.
int judge_and_close(void*, void*) {
  Chooser& c = *g_chooser;
  std::u16string title(c.title, c.title + std::char_traits<char>::length(c.title));
  HWND w = FindWindowW(nullptr, title.c_str());
  if (!pubapi_tests::drawn(w) || g_x.probe(std::string("client ") + c.title) == "none") return 1;
  c.window = rect_of(w);
  const DBHandle d = static_cast<DBHandle>(GetWindowLongPtrW(w, GWLP_USERDATA));
  const int x = _ui_attr_retrieve_int(d, UI_dialog_screen_rect_x_Attr), y = _ui_attr_retrieve_int(d, UI_dialog_screen_rect_y_Attr);
  c.screen = RECT{x, y, x + _ui_attr_retrieve_int(d, UI_dialog_screen_rect_width_Attr),
                  y + _ui_attr_retrieve_int(d, UI_dialog_screen_rect_height_Attr)};
  c.width = _ui_attr_retrieve_int(d, UI_width_Attr);
  c.height = _ui_attr_retrieve_int(d, UI_height_Attr);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  GetMonitorInfoW(MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST), &mi);
  c.work = mi.rcWork;
  c.found = g_x.probe(std::string("find ") + c.title);
  c.closed = g_x.probe(std::string("close ") + c.title);
  c.judged = true;
  return 0;
}

TEST(DesktopOnScreen, TheChoosersOpenCentredAndTheManagersCloseEndsThem) {
  if (!started()) GTEST_SKIP() << pubapi_tests::kNoServer;
  // A panel along the bottom: the usable area ends above it.
  ASSERT_EQ(g_x.probe("panel 40"), "ok");
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  ASSERT_TRUE(zvt::run_until([&] {
    return GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi) && mi.rcWork.bottom == 1024 - 40;
  }));
  struct Case {
    const char* title;
    int (*open)(const char16_t*);
    Chooser chooser{};
  };
  Case cases[] = {
      {"Font", [](const char16_t* t) { return ui_font_select_dialog(t, nullptr, nullptr, nullptr); }},
      {"Mix", [](const char16_t* t) { return ui_rgb_select_dialog(t, 0x01336699); }},
      {"Colour", [](const char16_t* t) { return ui_color_select_dialog(t, 3); }},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.title);
    c.chooser.title = c.title;
    g_chooser = &c.chooser;
    ASSERT_NE(ui_set_timer(5, judge_and_close, nullptr, nullptr), nullptr);
    const std::u16string title(c.chooser.title, c.chooser.title + std::char_traits<char>::length(c.chooser.title));
    EXPECT_EQ(c.open(title.c_str()), -1) << "the manager's close is the close box";
    const Chooser& seen = c.chooser;
    ASSERT_TRUE(seen.judged);
    EXPECT_EQ(seen.closed, "ok");
    EXPECT_EQ(seen.found, pubapi_tests::rect_text(seen.window)) << "shown where the toolkit put it";
    const RECT& r = seen.window;
    EXPECT_FALSE(r.left == 0 && r.top == 0) << "not in the corner";
    // Centred on the monitor's area that the desktop's panels leave.
    EXPECT_EQ(pubapi_tests::rect_text(seen.screen), pubapi_tests::rect_text(seen.work));
    const RECT& m = seen.screen;
    EXPECT_EQ(r.left, m.left + (m.right - m.left - seen.width) / 2);
    EXPECT_EQ(r.top, m.top + (m.bottom - m.top - seen.height) / 2);
  }
}

// ---- A dialog and its modal child -------------------------------------------------------------

constexpr const char* kMainDevice = "zv_desktop_main";
constexpr const char* kChildDevice = "zv_desktop_child";
const char* const kMainText =
    "(Dialog zv_desktop_main (Components (InputPanel text) (PushButton open))"
    " (Resources (.Label \"Main\") (.DialogStyle 1) (.Resizeable 1) (.Focus \"text\") (.X_Pos 200) (.Y_Pos 150)"
    " (text.Columns 20) (open.Label \"Open\")"
    " (.Layout (Grid (Rows 1 1) (Cols 1) text open))))";
const char* const kChildText =
    "(Dialog zv_desktop_child (Components (Label note))"
    " (Resources (.Label \"Child\") (.DialogStyle 2) (note.Label \"A modal question\")"
    " (.Layout (Grid (Rows 1) (Cols 1) note))))";

int g_opened = 0;
void open_child(void*, void*) {
  ++g_opened;
  ui_manage_device(kChildDevice);
}

DBHandle dialog(const char* device) { return _ui_mgr_find_component(device, device); }
int attr_of(const char* device, int attr) { return _ui_attr_retrieve_int(dialog(device), attr); }

// The dialog has the window focus and its Focus is the text field.
bool text_focused() {
  char* focus = nullptr;
  ui_inquire(kMainDevice, kMainDevice, UI_focus_Attr, &focus, 0);
  const bool in_text = focus != nullptr && std::string(focus) == "text";
  ui_free(UI_focus_Attr, &focus, 0);
  return in_text && attr_of(kMainDevice, UI_dialog_focused_Attr) == 1;
}

std::string focus_state() {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetCurrentThreadId(), &info);
  char* focus = nullptr;
  ui_inquire(kMainDevice, kMainDevice, UI_focus_Attr, &focus, 0);
  std::string out = std::string("Focus ") + (focus != nullptr ? focus : "none") + ", _Focused " +
                    std::to_string(attr_of(kMainDevice, UI_dialog_focused_Attr)) + ", caret " +
                    (info.hwndCaret != nullptr ? "shown" : "none");
  ui_free(UI_focus_Attr, &focus, 0);
  return out;
}

TEST(DesktopOnScreen, ADialogLivesWithTheManager) {
  if (!started()) GTEST_SKIP() << pubapi_tests::kNoServer;
  ASSERT_EQ(ui_create_device_from_string(kMainDevice, kMainDevice, kMainText), 0);
  ASSERT_EQ(ui_create_device_from_string(kChildDevice, kChildDevice, kChildText), 0);
  ui_set_action(kMainDevice, "open", UI_Activate_Action, open_child, nullptr, nullptr);
  ASSERT_EQ(ui_manage_device(kMainDevice), 0);
  HWND main = zvt::window_of(dialog(kMainDevice));
  ASSERT_TRUE(zvt::run_until([&] { return IsWindowVisible(main) && g_x.probe("client Main") != "none"; }));

  // What the manager knows of it.
  const std::string line = g_x.probe("client Main");
  EXPECT_EQ(field(line, "class"), std::string(program_invocation_short_name) + ".ZvScreen");
  EXPECT_EQ(field(line, "type"), "_NET_WM_WINDOW_TYPE_NORMAL");
  EXPECT_EQ(field(line, "motif"), "0");
  g_x.shot(rect_of(main).left, rect_of(main).top, rect_of(main).right - rect_of(main).left,
           rect_of(main).bottom - rect_of(main).top, std::string(ZV_SCREEN_DIR) + "/desktop_" + manager_name() + ".png");

  // The manager moves and sizes it: the dialog reads its place back and
  // draws at the new size.
  ASSERT_EQ(g_x.probe("place Main 320 260 460 300"), "ok");
  EXPECT_TRUE(zvt::run_until([&] {
    return attr_of(kMainDevice, UI_x_pos_Attr) == 320 && attr_of(kMainDevice, UI_y_pos_Attr) == 260 &&
           pubapi_tests::rect_text(rect_of(main)) == "320 260 460 300";
  })) << pubapi_tests::rect_text(rect_of(main));
  EXPECT_EQ(attr_of(kMainDevice, UI_width_Attr) + attr_of(kMainDevice, UI_left_decor_dim_Attr) +
                attr_of(kMainDevice, UI_right_decor_dim_Attr),
            460);
  EXPECT_EQ(attr_of(kMainDevice, UI_height_Attr) + attr_of(kMainDevice, UI_top_decor_dim_Attr) +
                attr_of(kMainDevice, UI_bottom_decor_dim_Attr),
            300);
  std::string rect;
  const zvt::ScreenShot grown = pubapi_tests::shot_of(main, ("desktop_sized_" + manager_name() + ".png").c_str(), rect);
  ASSERT_FALSE(grown.rgb.empty());
  // Its far corner shows the dialog's face, not what lay there before.
  const zvt::Look corner = zvt::look_of(grown, RECT{320 + 400, 260 + 240, 320 + 450, 260 + 290});
  const zvt::Look near = zvt::look_of(grown, RECT{320 + 10, 260 + 240, 320 + 60, 260 + 290});
  EXPECT_EQ(corner.face, near.face) << "the grown part is drawn";

  // The focus goes to another program and comes back to the text field,
  // which a click gave it.
  const POINT text = zvt::origin_on_screen(_ui_mgr_find_component(kMainDevice, "text"), dialog(kMainDevice));
  ASSERT_EQ(g_x.probe("click " + std::to_string(text.x + 8) + " " + std::to_string(text.y + 6) + " 1"), "ok");
  EXPECT_TRUE(zvt::run_until([&] { return g_x.probe("focus") == "Main" && text_focused(); }))
      << g_x.probe("focus") << " " << focus_state();
  ASSERT_EQ(g_x.probe("window Other 900 700 200 150"), "ok");
  ASSERT_TRUE(zvt::eventually([&] { return g_x.probe("client Other") != "none"; }));
  ASSERT_EQ(g_x.probe("activate Other"), "ok");
  EXPECT_TRUE(zvt::run_until([&] {
    return GetForegroundWindow() == nullptr && attr_of(kMainDevice, UI_dialog_focused_Attr) == 0;
  }));
  ASSERT_EQ(g_x.probe("activate Main"), "ok");
  EXPECT_TRUE(zvt::run_until([&] { return GetForegroundWindow() == main && text_focused(); }))
      << focus_state();

  // The manager minimises and restores it.
  ASSERT_EQ(g_x.probe("iconify Main"), "ok");
  EXPECT_TRUE(zvt::run_until([&] { return (attr_of(kMainDevice, UI_minimized_Attr) & 0x7F) == 1; }));
  ASSERT_EQ(g_x.probe("activate Main"), "ok");
  EXPECT_TRUE(zvt::run_until([&] { return (attr_of(kMainDevice, UI_minimized_Attr) & 0x7F) == 0 && IsIconic(main) == FALSE; }));
  // The click below is the server's: the window must show there first.
  EXPECT_TRUE(zvt::run_until([&] { return g_x.probe("focus") == "Main"; })) << g_x.probe("focus");

  // A modal child, opened from the dialog's button, stays above it; a click
  // on the dialog reaches none of its components.
  const POINT open = zvt::origin_on_screen(_ui_mgr_find_component(kMainDevice, "open"), dialog(kMainDevice));
  const std::string at = std::to_string(open.x + 10) + " " + std::to_string(open.y + 5);
  ASSERT_EQ(g_x.probe("click " + at + " 1"), "ok");
  HWND child = nullptr;
  EXPECT_TRUE(zvt::run_until([&] {
    child = zvt::window_of(dialog(kChildDevice));
    return child != nullptr && IsWindowVisible(child) && g_x.probe("client Child") != "none";
  }));
  EXPECT_EQ(g_opened, 1);
  const std::string child_line = g_x.probe("client Child");
  EXPECT_EQ(field(child_line, "type"), "_NET_WM_WINDOW_TYPE_DIALOG");
  EXPECT_EQ(field(child_line, "transient"), "Main");
  EXPECT_NE(field(child_line, "net").find("_NET_WM_STATE_MODAL"), std::string::npos) << child_line;
  EXPECT_TRUE(zvt::run_until([&] { return g_x.probe("above Child Main") == "yes"; }));
  ASSERT_EQ(g_x.probe("click " + at + " 1"), "ok");
  EXPECT_TRUE(zvt::run_until([&] { return g_x.probe("focus") == "Child"; })) << g_x.probe("focus");
  EXPECT_EQ(g_opened, 1) << "the owner took the click";
  EXPECT_EQ(g_x.probe("above Child Main"), "yes");

  ui_unmanage_device(kChildDevice);
  ui_unmanage_device(kMainDevice);
  ui_destroy_device(kChildDevice);
  ui_destroy_device(kMainDevice);
}

// ---- A dialog at the pointer, on a screen of two monitors ------------------------------------

TEST(DesktopOnScreen, ADialogAtThePointerFitsTheMonitorThePointerIsOn) {
  if (!started()) GTEST_SKIP() << pubapi_tests::kNoServer;
  ASSERT_EQ(g_x.probe("monitors 0 0 640 1024 640 0 640 1024"), "ok");
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  ASSERT_TRUE(zvt::run_until([&] {
    return GetMonitorInfoW(MonitorFromPoint(POINT{900, 300}, MONITOR_DEFAULTTONULL), &mi) && mi.rcMonitor.left == 640;
  }));
  // Not remembered: each time the dialog starts from the pointer.
  constexpr const char* kDevice = "zv_desktop_pointer";
  const char* const text =
      "(Dialog zv_desktop_pointer (Components (Label note))"
      " (Resources (.Label \"Pointer\") (.DialogStyle 1) (.StartLocation 10) (.RememberPosition 0) (note.Label \"At the pointer\")"
      " (.Layout (Grid (Rows 1) (Cols 1) note))))";
  struct Case {
    int px;
    bool flipped;  // no room to the pointer's right on its monitor
    int monitor_x;
    const char* why;
  };
  const Case cases[] = {
      {600, true, 0, "near the left monitor's edge: its left side at the pointer would cross onto the right one"},
      {700, false, 640, "room enough on the right monitor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_EQ(ui_create_device_from_string(kDevice, kDevice, text), 0);
    ASSERT_EQ(_ui_set_cursor_pos(c.px, 300), 0);
    ASSERT_EQ(ui_manage_device(kDevice), 0);
    HWND w = zvt::window_of(dialog(kDevice));
    ASSERT_TRUE(zvt::run_until([&] { return IsWindowVisible(w) && g_x.probe("client Pointer") != "none"; }));
    const RECT r = rect_of(w);
    const int full = r.right - r.left;
    POINT at{};
    GetCursorPos(&at);
    EXPECT_EQ(r.left, c.flipped ? c.px - full : c.px) << pubapi_tests::rect_text(r) << " pointer " << at.x << "," << at.y;
    EXPECT_EQ(r.top, 300);
    EXPECT_EQ(attr_of(kDevice, UI_dialog_screen_rect_x_Attr), c.monitor_x);
    EXPECT_EQ(attr_of(kDevice, UI_dialog_screen_rect_width_Attr), 640);
    std::string found;
    EXPECT_TRUE(zvt::run_until([&] { return (found = g_x.probe("find Pointer")) == pubapi_tests::rect_text(r); }))
        << found;
    ui_unmanage_device(kDevice);
    ui_destroy_device(kDevice);
  }
  ASSERT_EQ(g_x.probe("monitors off"), "ok");
}

}  // namespace
