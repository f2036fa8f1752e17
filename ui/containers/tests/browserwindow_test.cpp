// The BrowserWindow with the test's own browser bound by name: the browser
// made in the component's window and placed inside its frame, addresses
// loaded through Value, the dialog's move loop, browser actions recorded as
// Trail lines and played back, the focus taken by a click, keys typed into
// the browser's own windows, and the browser destroyed with the component.
#include <algorithm>
#include <string>
#include <vector>

#include "browserwindow_internal.h"
#include "plat/sizemove.h"
#include "plat/wm_input.h"
#include "rtlcore/memmgr.h"
#include "testkit/capture.h"
#include "uikernel/arglist.h"
#include "uiplatform/focus.h"
#include "uikernel/attr_ids.h"
#include "uiresources/trail.h"
#include "view_fixture.h"

namespace view_tests {
namespace {

using browser_host::host;
using Calls = std::vector<std::string>;

DBHandle browser(ViewWindowTest& t, const std::string& more = "") { return t.make("BrowserWindow", more); }

int get_border(DBHandle c, int side) { return ViewWindowTest::get(c, side); }
bool called(const std::string& line) {
  return std::find(host().calls.begin(), host().calls.end(), line) != host().calls.end();
}
// The calls that begin with prefix, in order.
Calls calls_of(const std::string& prefix) {
  Calls out;
  for (const std::string& c : host().calls)
    if (c.rfind(prefix, 0) == 0) out.push_back(c);
  return out;
}
std::string inquired_value(DBHandle c) {
  WCHAR* v = nullptr;
  EXPECT_EQ(_ui_krn_inquire(c, UI_value_Attr, &v, 0), 0);
  std::string out = browser_host::narrow(v);
  freemem(v);
  return out;
}
std::string resize_line(DBHandle c, int live) {
  int d[4] = {get_border(c, UI_left_decor_dim_Attr), get_border(c, UI_top_decor_dim_Attr),
              get_border(c, UI_right_decor_dim_Attr), get_border(c, UI_bottom_decor_dim_Attr)};
  return "resize " + std::to_string(d[0]) + " " + std::to_string(d[1]) + " " +
         std::to_string(ViewWindowTest::get(c, UI_width_Attr) - d[0] - d[2]) + " " +
         std::to_string(ViewWindowTest::get(c, UI_height_Attr) - d[1] - d[3]) + " live " + std::to_string(live);
}

TEST_P(ViewWindowTest, BrowserWindowMakesItsBrowserAndLoadsWhatValueNames) {
  const DBHandle c = browser(*this);
  ASSERT_NE(c, DB_HANDLE_ERROR);
  const std::string device = db_key_name(_ui_krn_get_device(c));
  // Made at 100 x 100 at 100 %, in the component's own window.
  EXPECT_TRUE(called(std::string("create 0 0 100 100 context 0 scale 100 ") +
                     (windowed() ? "parent" : "no parent")))
      << host().calls.front();
  EXPECT_TRUE(called("names " + device + " v"));
  EXPECT_TRUE(called("focusable 1"));
  // The default address is not loaded by itself.
  EXPECT_TRUE(calls_of("load").empty());
  if (windowed()) {
    EXPECT_EQ(calls_of("resize").back(), resize_line(c, 0));
    EXPECT_EQ(ViewWindowTest::get(c, UI_browser_width_Attr), ViewWindowTest::get(c, UI_width_Attr) -
                                                             get_border(c, UI_left_decor_dim_Attr) -
                                                             get_border(c, UI_right_decor_dim_Attr));
  }
  listen(c, {UI_Update_Action});
  EXPECT_EQ(modify(c, UI_value_Attr, reinterpret_cast<intptr_t>(u"https://example.org/a")), "");
  EXPECT_EQ(calls_of("load"), Calls{"load https://example.org/a"});
  // Stored empty; asked, the browser's address.
  EXPECT_EQ(browser_host::narrow(static_cast<const WCHAR*>(_ui_attr_retrieve_ptr(c, UI_value_Attr))), "");
  EXPECT_EQ(inquired_value(c), "https://example.org/a");
  host().url = u"https://example.org/b";
  EXPECT_EQ(inquired_value(c), "https://example.org/b");
  // The navigation the browser reported comes as one Update; a right
  // press in the page, as Popup at once.
  pump();
  EXPECT_EQ(count(UI_Update_Action), 1);
  listen(c, {UI_Popup_Action});
  ASSERT_NE(host().popup, nullptr);
  host().popup(browser_host::handle_of(host().handles), c);
  EXPECT_EQ(count(UI_Popup_Action), 1);
  // The browser goes before the component: its trail callback first.
  host().calls.clear();
  close_dialogs();
  EXPECT_EQ(host().calls, (Calls{"no trail callback", "destroy"}));
}

TEST_P(ViewWindowTest, BrowserWindowWithoutItsBrowserKeepsValueAndRefusesBrowserActions) {
  host().fail = true;
  const DBHandle c = browser(*this);
  ASSERT_NE(c, DB_HANDLE_ERROR);
  host().calls.clear();
  EXPECT_EQ(modify(c, UI_value_Attr, reinterpret_cast<intptr_t>(u"https://example.org/")), "");
  EXPECT_TRUE(host().calls.empty());
  EXPECT_EQ(inquired_value(c), "https://example.org/");
  const std::string line = "~ Trail `" + std::string(db_key_name(_ui_krn_get_device(c))) + "` `v` `click`\n";
  const std::u16string wide(line.begin(), line.end());
  zvt::CaptureStd capture(2);
  _ui_trail_replay_line(wide.c_str());
  pump();
  const std::string said = capture.text();
  EXPECT_NE(said.find("BrowserWindow: Cannot replay trail file as no browser has been created for "),
            std::string::npos)
      << said;
  EXPECT_TRUE(host().calls.empty());
}

TEST_P(ViewWindowTest, BrowserWindowRefusesAnotherNativeWindowOnceManaged) {
  const DBHandle c = browser(*this);
  ASSERT_NE(c, DB_HANDLE_ERROR);
  void* before = _ui_attr_retrieve_ptr(c, UI_naked_window_Attr);
  EXPECT_EQ(before, browser_host::handle_of(host().handles));
  const std::string said = modify(c, UI_naked_window_Attr, 1234);
  EXPECT_NE(said.find("BrowserWindow: Cannot modify _NakedWindow of "), std::string::npos) << said;
  EXPECT_EQ(_ui_attr_retrieve_ptr(c, UI_naked_window_Attr), before);
}

TEST_P(ViewWindowTest, BrowserWindowResizesLiveDuringTheDialogsMoveLoop) {
  // A dialog of views hears of its size loop from its window object.
  if (GetParam() != Mode::windows) GTEST_SKIP() << "the dialog's own window only";
  const DBHandle c = browser(*this);
  ASSERT_NE(c, DB_HANDLE_ERROR);
  const HWND dialog = top_window(c);
  RECT r{};
  ASSERT_TRUE(GetWindowRect(dialog, &r));
  SendMessageW(dialog, WM_ENTERSIZEMOVE, 0, 0);
  pump();
  host().calls.clear();
  SetWindowPos(dialog, nullptr, 0, 0, r.right - r.left + 40, r.bottom - r.top + 30, SWP_NOMOVE | SWP_NOZORDER);
  pump();
  ASSERT_FALSE(calls_of("resize").empty());
  EXPECT_EQ(calls_of("resize").back(), resize_line(c, 1));
  host().calls.clear();
  SendMessageW(dialog, WM_EXITSIZEMOVE, 0, 0);
  pump();
  EXPECT_EQ(calls_of("resize"), Calls{resize_line(c, 0)});
}

// A Trail callback that writes itself down among the browser's calls.
void trail_seen(void* data, void* /*action*/) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  browser_host::note("Trail " + std::string(static_cast<const char*>(_ui_attr_retrieve_ptr(c, UI_trail_name_Attr))) +
                     " " + browser_host::narrow(static_cast<const WCHAR*>(_ui_attr_retrieve_ptr(c, UI_trail_data_Attr))));
}

std::vector<std::string>& written() {
  static std::vector<std::string> w;
  return w;
}
int write_line(const WCHAR* text) {
  written().push_back(browser_host::narrow(text));
  return 0;
}

TEST_P(ViewWindowTest, BrowserWindowRecordsItsBrowsersActionsAsTrailLines) {
  if (!windowed()) GTEST_SKIP() << "the trail output begins with a windowed start";
  const DBHandle c = browser(*this);
  ASSERT_NE(c, DB_HANDLE_ERROR);
  _ui_krn_add_action_callback(c, UI_Trail_Action, trail_seen, reinterpret_cast<void*>(static_cast<uintptr_t>(c)),
                              nullptr);
  ASSERT_NE(host().trail_cb, nullptr);
  written().clear();
  const ui_trail_writer_fn before = _ui_trail_set_output_writer(write_line);
  host().calls.clear();
  EXPECT_EQ(host().trail_cb(browser_host::handle_of(host().handles), u"click `a` \"x\"", c), 0);
  pump();
  _ui_trail_set_output_writer(before);
  EXPECT_EQ(host().calls, Calls{"Trail  click `a` \"x\""});
  std::string all;
  for (const std::string& w : written()) all += w;
  EXPECT_NE(all.find("Trail"), std::string::npos) << all;
  EXPECT_NE(all.find("click"), std::string::npos) << all;
}

TEST_P(ViewWindowTest, BrowserWindowHandsAPlayedTrailLineToItsBrowserFirst) {
  const DBHandle c = browser(*this);
  ASSERT_NE(c, DB_HANDLE_ERROR);
  _ui_krn_add_action_callback(c, UI_Trail_Action, trail_seen, reinterpret_cast<void*>(static_cast<uintptr_t>(c)),
                              nullptr);
  const std::string device = db_key_name(_ui_krn_get_device(c));
  struct Played {
    const char* values;
    Calls calls;
  } const lines[] = {
      // The browser's own action, before the callbacks see it.
      {"`go back`", {"replay go back", "Trail  go back"}},
      // A named action is the application's: the browser is not asked.
      {"`nav` `home`", {"Trail nav home"}},
  };
  for (const Played& p : lines) {
    SCOPED_TRACE(p.values);
    host().calls.clear();
    const std::string line = "~ Trail `" + device + "` `v` " + p.values + "\n";
    const std::u16string wide(line.begin(), line.end());
    _ui_trail_replay_line(wide.c_str());
    pump();
    EXPECT_EQ(host().calls, p.calls);
  }
}

}  // namespace
}  // namespace view_tests

namespace view_tests {
namespace {

// The keys a window of the browser's own received: "down <key>".
Calls& page_keys() {
  static Calls keys;
  return keys;
}
LRESULT page_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_KEYDOWN) page_keys().push_back("down " + std::to_string(wparam));
  return DefWindowProcW(w, message, wparam, lparam);
}

// A window of the browser's own inside the component's window.
HWND page_in(HWND parent) {
  static ATOM atom = 0;
  if (atom == 0) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = page_proc;
    wc.lpszClassName = reinterpret_cast<LPCWSTR>(u"TestBrowserPage");
    atom = RegisterClassW(&wc);
  }
  return CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(atom)), nullptr, WS_CHILD | WS_VISIBLE, 0,
                         0, 10, 10, parent, nullptr, nullptr, nullptr);
}

TEST_P(ViewWindowTest, BrowserWindowTakesTheFocusOnlyFromOutsideItsBrowser) {
  if (GetParam() != Mode::windows) GTEST_SKIP() << "a view takes the focus on every press: only the window keeps it for the browser's own windows";
  const DBHandle c = browser(*this, "(v.NakedWidth 120) (v.NakedHeight 80)");
  ASSERT_NE(c, DB_HANDLE_ERROR);
  const auto w = static_cast<HWND>(host().parent);
  ASSERT_NE(w, nullptr);
  // The focus elsewhere, then a click into the area.
  SetFocus(nullptr);
  pump();
  ASSERT_NE(GetFocus(), w);
  point_at(c, 60, 40);
  press(true);
  press(false);
  EXPECT_EQ(GetFocus(), w);
  EXPECT_TRUE(called("focus " + std::to_string(WM_SETFOCUS)));
  // A window of the browser's keeps the focus through a click beside it.
  HWND page = page_in(w);
  ASSERT_NE(page, nullptr);
  SetFocus(page);
  pump();
  point_at(c, 60, 40);
  press(true);
  press(false);
  EXPECT_EQ(GetFocus(), page);
  DestroyWindow(page);
}

TEST_P(ViewWindowTest, BrowserWindowOffersTheKeysOfItsBrowsersWindowsToIt) {
  if (GetParam() != Mode::windows) GTEST_SKIP() << "only the window procedure takes the keys of the browser's own windows (0x7403)";
  const DBHandle c = browser(*this);
  ASSERT_NE(c, DB_HANDLE_ERROR);
  const auto w = static_cast<HWND>(host().parent);
  HWND page = page_in(w);
  ASSERT_NE(page, nullptr);
  // F5 the browser keeps; an unused key goes the component's way.
  for (WPARAM key : {WPARAM{0x74}, WPARAM{'A'}}) {
    MSG m{};
    m.hwnd = page, m.message = WM_KEYDOWN, m.wParam = key;
    EXPECT_EQ(SendMessageW(w, 0x7403, 0, reinterpret_cast<LPARAM>(&m)), key == 0x74 ? 1 : 0);
    EXPECT_TRUE(called("key " + std::to_string(WM_KEYDOWN) + " " + std::to_string(key))) << testing::PrintToString(host().calls);
  }
  DestroyWindow(page);
}

// Typed into a window of the browser's, a key reaches the browser through
// the component (the event loop forwards it): the one the browser uses
// goes no further, the others reach the browser's window as well.
TEST_P(ViewWindowTest, BrowserWindowGetsTheKeysTypedIntoItsBrowsersWindows) {
  if (GetParam() != Mode::windows) GTEST_SKIP() << "only the window procedure takes the keys of the browser's own windows (0x7403)";
  const DBHandle c = browser(*this);
  ASSERT_NE(c, DB_HANDLE_ERROR);
  HWND page = page_in(static_cast<HWND>(host().parent));
  ASSERT_NE(page, nullptr);
  SetFocus(page);
  pump();
  ASSERT_EQ(GetFocus(), page);
  struct Typed {
    int key;
    Calls offered;  // to the browser, press and release
    Calls reached;  // the browser's window
  };
  const std::string down = std::to_string(WM_KEYDOWN), up = std::to_string(WM_KEYUP);
  const Typed typed[] = {
      {0x74 /* F5, kept by the browser */, {"key " + down + " 116", "key " + up + " 116"}, {}},
      {'A', {"key " + down + " 65", "key " + up + " 65"}, {"down 65"}},
  };
  for (const Typed& t : typed) {
    host().calls.clear();
    page_keys().clear();
    plat::inject_key(t.key, true);
    plat::inject_key(t.key, false);
    pump();
    EXPECT_EQ(calls_of("key "), t.offered) << t.key;
    EXPECT_EQ(page_keys(), t.reached) << t.key;
  }
  DestroyWindow(page);
}

// A key typed while the BrowserWindow has the keyboard focus reaches the
// component in its window and in its view's own native window alike: an
// accelerator of a button beside it presses that button.
int g_pressed = 0;
void note_pressed(void*, void*) { ++g_pressed; }

TEST_P(ViewWindowTest, AKeyTypedIntoTheBrowsersHostReachesTheComponent) {
  if (!windowed()) GTEST_SKIP() << "no keys without graphics";
  const DBHandle d = dialog("bkeys", "(Dialog bkeys (Components (BrowserWindow v) (PushButton ok)) (Resources "
                                     "(.Layout (Grid (Rows 1 1) (Cols 1) v ok)) (v.NakedWidth 120) "
                                     "(v.NakedHeight 80) (ok.Label \"OK\") (ok.Accelerator \"Ctrl+K\")))");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle c = find(d, "v"), ok = find(d, "ok");
  ASSERT_NE(c, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_krn_add_action_callback(ok, UI_Activate_Action, note_pressed, nullptr, nullptr), 0);
  ASSERT_EQ(_ui_krn_set_focus(c), 0);
  pump();
  ASSERT_EQ(_ui_focus_get_deferred(), c);
  // The keyboard in the window the browser was given to live in.
  const auto w = static_cast<HWND>(host().parent);
  ASSERT_NE(w, nullptr);
  SetFocus(w);
  pump();
  ASSERT_EQ(GetFocus(), w);
  g_pressed = 0;
  plat::inject_key(VK_CONTROL, true);
  plat::inject_key('K', true);
  plat::inject_key('K', false);
  plat::inject_key(VK_CONTROL, false);
  pump();
  EXPECT_EQ(g_pressed, 1) << "the button's accelerator, typed into the browser's host";
}

}  // namespace
}  // namespace view_tests
