// Hover help over kernel components in a plain dialog, on the virtual
// clock: when the popup shows and hides (the "Help" window, or the
// windowless popup's window object), what the help text hook is told, where
// the popup goes, and the events a component's owner keeps from help.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "plat/gdi.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "plat/metrics.h"
#include "plat/thread.h"
#include "plat/window.h"
#include "plat/wm_hook.h"
#include "plat/wm_input.h"
#include "plat/wm_timer.h"
#include "testkit/fonts.h"
#include "uikernel/action_list.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uikernel/event_loop.h"
#include "uikernel/fonts.h"
#include "uikernel/global.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/styles_upcalls.h"
#include "uip_test_support.h"
#include "uiplatform/cursors.h"
#include "uiplatform/fonts.h"
#include "uiplatform/help.h"
#include "uiplatform/services.h"
#include "uiplatform/text.h"
#include "uiplatform/textutil.h"
#include "uiplatform/timers.h"
#include "uiplatform/uint.h"
#include "uiplatform/winobj.h"

namespace {

// What the help text hook was told: "<device>|<text>".
std::vector<std::string>& hook_seen() {
  static std::vector<std::string> s;
  return s;
}
int record_hook(const char* text, void* device) {
  hook_seen().push_back(std::string(static_cast<const char*>(device)) + "|" + text);
  return 0;
}

constexpr int kHelpText = 25, kHelpTimer = 26, kHelpReset = 27, kHelpType = 28, kShadow = 146, kHelpX = 153,
              kHelpY = 154;

class HelpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    zvt::pin_plain_fonts();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"HelpTestFront";
    RegisterClassW(&wc);
  }
  void SetUp() override {
    plat::use_virtual_clock(true);
    saved_type_ = _ui_display_type();
    _ui_set_display_type(display_type());
    _ui_set_windowless(windowless());
    ASSERT_NO_FATAL_FAILURE(uip_start_window_db(&ui_));
    ASSERT_EQ(_ui_krn_init_font_db(db_add_subkey(ui_, "UI_KERNEL", DB_STORAGE_PLAIN)), 0);
    uip_stderr_of([] { ASSERT_EQ(_ui_font_init_system(), 0); });
    root_ = uip_instance_root_start(ui_);
    _ui_krn_set_class_parent(db_add_subkey(ui_, "UI_CLASS", DB_STORAGE_PLAIN));
    ASSERT_EQ(_ui_krn_init_classes(), 0);
    ASSERT_EQ(_ui_help_init_popup(), 0);
    _ui_help_set_enabled(1);
    _ui_set_help_lookup_hook(record_hook);
    hook_seen().clear();
    dlg_ = device("dlg");
    a_ = component(dlg_, "a", 20);
    b_ = component(dlg_, "b", 20);
    for (DBHandle c : {a_, b_}) set_text(c, c == a_ ? u"Help of a" : u"Help of b");
    _ui_set_cursor_pos(100, 100);
  }
  void TearDown() override {
    _ui_set_help_lookup_hook(nullptr);
    _ui_help_free_popup();
    uip_free_name_hashes(made_);
    _ui_krn_reset_classes();
    _ui_krn_set_class_parent(DB_HANDLE_ERROR);
    uip_instance_root_stop();
    _ui_font_terminate();
    db_terminate();
    _ui_timer_kill_all();
    _uint_destroy_app_window();
    _ui_set_display_type(saved_type_);
    _ui_set_windowless(0);
    plat::use_virtual_clock(false);
  }
  virtual int windowless() const { return 0; }
  virtual int display_type() const { return 2; }

  static void set(DBHandle key, int id, intptr_t value) { ASSERT_TRUE(uip_set_attr(key, id, value)) << id; }
  static void set_text(DBHandle c, const char16_t* text) {
    if (db_value_by_name(c, kHelpText) != DB_HANDLE_ERROR) db_del_value(c, kHelpText);
    int type = -1;
    ASSERT_EQ(_ui_krn_attr_type_number(kHelpText, &type), 0);
    ASSERT_NE(db_add_value(c, kHelpText, type, text, 0), DB_HANDLE_ERROR);
  }
  DBHandle component(DBHandle parent, const char* name, int class_id) {
    const DBHandle c = uip_add_component(root_, parent, name, class_id);
    int type = -1;
    _ui_krn_attr_type_number(747, &type);
    db_add_value(c, 747, type, nullptr, 0);  // no platform parts
    made_.push_back(c);
    return c;
  }
  // A dialog showing popups and hook texts, with a help timer of 1000 ms
  // and a help reset of 500 ms.
  DBHandle device(const char* name) {
    const DBHandle d = uip_add_device(root_, name);
    made_.push_back(d);
    set(d, kHelpType, 2);
    set(d, kHelpTimer, 1000);
    set(d, kHelpReset, 500);
    return d;
  }
  static void tick(DWORD ms) {
    plat::advance_clock(ms);
    MSG m{};
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageW(&m);
  }
  // Whether the popup shows, as its window or window object says.
  bool popup_visible() const {
    if (windowless() != 0) {
      const ui_winobj_t* host = _ui_help_view_host();
      return host != nullptr && host->hidden == 0;
    }
    return IsWindowVisible(_uint_help_window()) != FALSE;
  }
  RECT popup_rect() const {
    RECT r{};
    GetWindowRect(windowless() != 0 ? _ui_help_view_host()->window : _uint_help_window(), &r);
    return r;
  }
  static std::vector<std::string> hooked() { return std::exchange(hook_seen(), {}); }
  // The popup's window takes the shape of its style's part at its whole
  // size: the row given here cuts a one-pixel border off what it is asked
  // to cover, as a style whose part has transparent edges does.
  void expect_the_popup_shaped_by_its_style() {
    constexpr int kStyleID = 520;
    static std::vector<std::vector<int>> asked;
    asked.clear();
    ui_styles_upcalls rows{};
    rows._ui_style_window_shape = [](void* window, int style, int part, int state, const int* r) {
      asked.push_back({style, part, state, r[0], r[1], r[2], r[3]});
      SetWindowRgn(static_cast<HWND>(window), CreateRectRgn(r[0] + 1, r[1] + 1, r[0] + r[2] - 1, r[1] + r[3] - 1),
                   FALSE);
      return 0;
    };
    const ui_styles_upcalls saved = ui_styles_upcalls_install(rows);
    set(a_, kStyleID, 3);
    _ui_help_event(a_, UI_HELP_ENTER);
    _ui_help_event(a_, UI_HELP_MOVE);
    tick(1000);
    ui_styles_upcalls_install(saved);
    ASSERT_TRUE(popup_visible());
    const RECT at = popup_rect();
    const int w = at.right - at.left, h = at.bottom - at.top;
    const int state = _ui_use_overlay_plane() != 0 ? 7 : 0;
    EXPECT_EQ(asked, (std::vector<std::vector<int>>{{3, 192, state, 0, 0, w, h}}));
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    const HWND window = windowless() != 0 ? _ui_help_view_host()->window : _uint_help_window();
    EXPECT_EQ(GetWindowRgn(window, region), SIMPLEREGION);
    RECT box{};
    GetRgnBox(region, &box);
    DeleteObject(region);
    EXPECT_EQ(std::vector<LONG>({box.left, box.top, box.right, box.bottom}), std::vector<LONG>({1, 1, w - 1, h - 1}));
  }
  using Seen = std::vector<std::string>;
  // Rules both back ends follow.
  void expect_placement();
  void expect_no_popup_in_popup_menus();

  int saved_type_ = 0;
  DBHandle ui_ = 0, root_ = 0, dlg_ = 0, a_ = 0, b_ = 0;
  std::vector<DBHandle> made_;
};

TEST_F(HelpTest, TheHookAloneGetsTheTextOnEnterAndNothingOnLeave) {
  set(a_, kHelpType, 1);
  _ui_help_event(a_, UI_HELP_ENTER);
  _ui_help_event(a_, UI_HELP_MOVE);
  EXPECT_EQ(hooked(), Seen{"dlg|Help of a"});
  const char* device = nullptr;
  const char* component = nullptr;
  EXPECT_EQ(_ui_help_get_component_names(&device, &component), 0);
  EXPECT_STREQ(device, "dlg");
  EXPECT_STREQ(component, "a");
  tick(3000);
  EXPECT_FALSE(popup_visible()) << "help type 1 shows no popup";
  _ui_help_event(a_, UI_HELP_LEAVE);
  EXPECT_EQ(hooked(), Seen{"dlg|"});
  EXPECT_EQ(_ui_help_get_component_names(&device, &component), -1);
  EXPECT_EQ(device, nullptr);
}

TEST_F(HelpTest, ThePopupWaitsForThePointerToRest) {
  _ui_help_event(a_, UI_HELP_ENTER);
  for (int i = 0; i < 4; ++i) {
    _ui_help_event(a_, UI_HELP_MOVE);
    tick(900);
    EXPECT_FALSE(popup_visible()) << "each motion restarts the wait, " << i;
  }
  _ui_help_event(a_, UI_HELP_MOVE);
  tick(999);
  EXPECT_FALSE(popup_visible());
  tick(1);
  EXPECT_TRUE(popup_visible());
  EXPECT_EQ(_ui_help_is_shown(), 1);
  // A press hides it; resting again without leaving shows it again.
  _ui_help_event(DB_HANDLE_ERROR, UI_HELP_PRESS);
  EXPECT_FALSE(popup_visible());
  EXPECT_EQ(_ui_help_current(), a_) << "the component stays current";
  _ui_help_event(a_, UI_HELP_MOVE);
  tick(999);
  EXPECT_FALSE(popup_visible());
  tick(1);
  EXPECT_TRUE(popup_visible());
  // A dismissal hides it until the pointer leaves.
  _ui_help_event(a_, UI_HELP_DISMISS);
  EXPECT_FALSE(popup_visible());
  _ui_help_event(a_, UI_HELP_MOVE);
  tick(3000);
  EXPECT_FALSE(popup_visible());
}

// The "Help" window paints its text inside the one-pixel left edge: dark
// text pixels on the white it is printed onto, none in the edge column.
// Asked to print only while visible, the hidden window prints nothing.
TEST_F(HelpTest, ThePopupWindowPaintsItsText) {
  _ui_help_event(a_, UI_HELP_ENTER);
  _ui_help_event(a_, UI_HELP_MOVE);
  tick(1000);
  ASSERT_TRUE(popup_visible());
  const HWND w = _uint_help_window();
  RECT r{};
  GetClientRect(w, &r);
  ASSERT_GT(r.right, 2);
  // Dark pixels printed: (in the edge column, elsewhere).
  auto printed = [&](LPARAM flags) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(r.right, r.bottom, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, r.right, r.bottom, WHITENESS);
    SendMessageW(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), flags);
    std::pair<int, int> dark{0, 0};
    for (int y = 0; y < r.bottom; ++y) {
      for (int x = 0; x < r.right; ++x) {
        const COLORREF c = GetPixel(dc, x, y);
        if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128) (x == 0 ? dark.first : dark.second) += 1;
      }
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return dark;
  };
  const std::pair<int, int> shown = printed(PRF_CLIENT | PRF_CHECKVISIBLE);
  EXPECT_EQ(shown.first, 0);
  EXPECT_GT(shown.second, 0);
  _ui_help_event(a_, UI_HELP_PRESS);
  ASSERT_FALSE(popup_visible());
  EXPECT_EQ(printed(PRF_CLIENT | PRF_CHECKVISIBLE), std::make_pair(0, 0));
  EXPECT_GT(printed(PRF_CLIENT).second, 0) << "printed when asked regardless";
}

// HelpTextColumns breaks the text at blanks into lines no wider than that
// many average characters (a longer word keeps its own line); an override
// replaces every component's text.
TEST_F(HelpTest, ColumnsWrapTheTextAndAnOverrideReplacesIt) {
  const DBHandle font = _ui_krn_font_by_id(2);
  const int column = _ui_font_char_width(font), line = _ui_font_height(font);
  ASSERT_GT(column, 0);
  const char16_t* const word = u"unbreakablewordthatislong";
  const int word_width = _ui_text_width(word, UI_TEXT_ALL, 0, font);
  struct Row {
    const char16_t* text;
    int columns;
    int lines;      // 0: more than one
    int max_width;  // of the text, 0: any
    int min_width;
  };
  const Row rows[] = {{u"one two three four five six", 0, 1, 0, 0},
                      {u"one two three four five six", 9, 0, 9 * column, 0},
                      {u"one\ntwo", 0, 2, 0, 0},
                      {u"unbreakablewordthatislong ok", 5, 2, 0, word_width}};
  for (const Row& r : rows) {
    set_text(a_, r.text);
    set(a_, 546, r.columns);
    _ui_help_event(a_, UI_HELP_ENTER);
    _ui_help_event(a_, UI_HELP_MOVE);
    tick(1000);
    ASSERT_TRUE(popup_visible());
    const RECT p = popup_rect();
    const int height = p.bottom - p.top - 1, width = p.right - p.left - 2;
    if (r.lines > 0) {
      EXPECT_EQ(height, r.lines * line) << r.columns;
    } else {
      EXPECT_GT(height, line) << r.columns;
    }
    if (r.max_width > 0) {
      EXPECT_LE(width, r.max_width);
    }
    EXPECT_GE(width, r.min_width);
    _ui_help_event(a_, UI_HELP_LEAVE);
    tick(1000);
  }
  set(a_, 546, 0);
  EXPECT_EQ(_ui_help_set_text_override(u"Instead"), nullptr);
  _ui_help_event(b_, UI_HELP_ENTER);
  EXPECT_EQ(hooked().back(), "dlg|Instead");
  _ui_help_event(b_, UI_HELP_LEAVE);
  EXPECT_EQ(std::u16string(_ui_help_set_text_override(nullptr)), u"Instead");
  _ui_help_event(b_, UI_HELP_ENTER);
  EXPECT_EQ(hooked().back(), "dlg|Help of b");
}

// After a popup is hidden by leaving, a neighbour entered within the help
// reset shows its popup 50 ms later; after the reset the full wait again.
TEST_F(HelpTest, ANeighbourEnteredSoonShowsItsPopupQuickly) {
  struct Row {
    DWORD gap;  // after the leave
    DWORD wait;  // until the neighbour's popup shows
  };
  for (const Row& r : {Row{100, 50}, Row{499, 50}, Row{500, 1000}}) {
    _ui_help_event(a_, UI_HELP_ENTER);
    _ui_help_event(a_, UI_HELP_MOVE);
    tick(1000);
    ASSERT_TRUE(popup_visible());
    _ui_help_event(a_, UI_HELP_LEAVE);
    EXPECT_FALSE(popup_visible());
    tick(r.gap);
    _ui_help_event(b_, UI_HELP_ENTER);
    _ui_help_event(b_, UI_HELP_MOVE);
    tick(r.wait - 1);
    EXPECT_FALSE(popup_visible()) << r.gap;
    tick(1);
    EXPECT_TRUE(popup_visible()) << r.gap;
    _ui_help_event(b_, UI_HELP_LEAVE);
    tick(1000);  // the reset time passes
  }
}

TEST_F(HelpTest, ShowTagsPutTheNamesBeforeTheText) {
  auto show_tags = [](intptr_t on) {
    const intptr_t words[] = {on};
    ui_arg_cursor args(words);
    return _ui_krn_global_modify(4013, &args);
  };
  // The popup's width with the tags on and off.
  auto popup_width = [&] {
    _ui_help_event(b_, UI_HELP_ENTER);
    _ui_help_event(b_, UI_HELP_MOVE);
    tick(1000);
    const RECT p = popup_rect();
    EXPECT_TRUE(popup_visible());
    _ui_help_event(b_, UI_HELP_LEAVE);
    tick(1000);
    return p.right - p.left;
  };
  ASSERT_EQ(show_tags(1), 0);
  const int tagged = popup_width();
  EXPECT_EQ(hooked(), (Seen{"dlg|<dlg><b>Help of b", "dlg|"}));
  ASSERT_EQ(show_tags(0), 0);
  const int plain = popup_width();
  const DBHandle font = _ui_krn_font_by_id(2);
  EXPECT_EQ(tagged - plain, _ui_text_width(u"<dlg><b>Help of b", UI_TEXT_ALL, 0, font) -
                                _ui_text_width(u"Help of b", UI_TEXT_ALL, 0, font));
}

// The popup's place: below the pointer's cursor, above the pointer near the
// work area's bottom, at the pointer for a half-set explicit position, at
// the explicit position relative to the component (above it near the
// bottom), centred below a class 9 component, and pushed left to stay on
// the work area at its right edge.
void HelpTest::expect_placement() {
  ui_rect_t area{};
  const ui_rect_t probe{100, 100, 1, 1};
  _ui_get_monitor_area(DB_HANDLE_ERROR, &probe, &area);
  int l = 0, t = 0, r = 0, below = 0;
  _ui_get_cursor_extent(&l, &t, &r, &below);
  if (below <= 0) below = 21;
  const int bottom = area.y + area.height, right = area.x + area.width;
  int cx = 0, cy = 0;
  _ui_get_screen_pos(a_, &cx, &cy);
  enum Where { kBelowPointer, kAbovePointer, kExplicit, kAboveExplicit, kCentred, kRightEdge };
  struct Row {
    const char* what;
    POINT pointer;
    int help_x, help_y;
    Where where;
  };
  const Row rows[] = {
      {"middle", {100, 100}, -32768, -32768, kBelowPointer},
      {"half set", {120, 140}, 5, -32768, kBelowPointer},
      {"near the bottom", {100, bottom - below - 10}, -32768, -32768, kAbovePointer},
      {"explicit", {100, 100}, 7, 9, kExplicit},
      {"explicit near the bottom", {100, 100}, 7, bottom - cy - 10, kAboveExplicit},
      {"centred below", {100, 100}, -32768, -32768, kCentred},
      {"at the right edge", {right - 3, 100}, -32768, -32768, kRightEdge},
  };
  for (const Row& row : rows) {
    set(a_, 551, row.where == kCentred ? 9 : 20);
    set(a_, 70, 80);
    set(a_, 71, 20);
    set(a_, kHelpX, row.help_x);
    set(a_, kHelpY, row.help_y);
    _ui_set_cursor_pos(row.pointer.x, row.pointer.y);
    _ui_help_event(a_, UI_HELP_ENTER);
    _ui_help_event(a_, UI_HELP_MOVE);
    tick(1000);
    ASSERT_TRUE(popup_visible()) << row.what;
    const RECT p = popup_rect();
    const int width = p.right - p.left, height = p.bottom - p.top;
    EXPECT_GT(height, 0) << row.what;
    POINT want{row.pointer.x, row.pointer.y + below};
    switch (row.where) {
      case kBelowPointer: break;
      case kAbovePointer: want.y = row.pointer.y - height - 1; break;
      case kExplicit: want = {cx + row.help_x, cy + row.help_y}; break;
      case kAboveExplicit: want = {cx + row.help_x, cy + row.help_y - height - 1}; break;
      case kCentred: want = {cx + (80 - width) / 2, cy + 20 + 1}; break;
      case kRightEdge: want.x = right - width; break;
    }
    EXPECT_EQ(std::make_pair(p.left, p.top), std::make_pair(want.x, want.y)) << row.what;
    _ui_help_event(a_, UI_HELP_LEAVE);
    tick(1000);
  }
}

// The kernel's global attributes reach the hover help: the switch (4063)
// and the names of the component the hook heard last (4014, 4015).
TEST_F(HelpTest, TheGlobalAttributesReadAndSwitchHelp) {
  auto inquire_text = [](int id) {
    const char* text = nullptr;
    const intptr_t words[] = {reinterpret_cast<intptr_t>(&text)};
    ui_arg_cursor args(words);
    EXPECT_EQ(_ui_krn_global_inquire(id, &args), 0) << id;
    return std::string(text != nullptr ? text : "(null)");
  };
  auto switch_help = [](intptr_t on) {
    const intptr_t words[] = {on};
    ui_arg_cursor args(words);
    return _ui_krn_global_modify(4063, &args);
  };
  _ui_help_event(b_, UI_HELP_ENTER);
  EXPECT_EQ(inquire_text(4014), "dlg");
  EXPECT_EQ(inquire_text(4015), "b");
  _ui_help_event(b_, UI_HELP_LEAVE);
  EXPECT_EQ(inquire_text(4014), "");
  ASSERT_EQ(switch_help(0), 0);
  int on = -1;
  const intptr_t words[] = {reinterpret_cast<intptr_t>(&on)};
  ui_arg_cursor args(words);
  ASSERT_EQ(_ui_krn_global_inquire(4063, &args), 0);
  EXPECT_EQ(on, 0);
  hooked();
  _ui_help_event(b_, UI_HELP_ENTER);
  EXPECT_EQ(hooked(), Seen{}) << "switched off";
  ASSERT_EQ(switch_help(1), 0);
}

// During trail playback no popup appears: type 0 counts as 3 and type 2
// as 1 (the hook alone).
TEST_F(HelpTest, PlaybackShowsNoPopup) {
  struct Row {
    int type, reading;
    bool hooked, popup;
  };
  const Row rows[] = {{0, 0, false, true}, {1, 0, true, false}, {2, 0, true, true}, {3, 0, false, false},
                      {0, 1, false, false}, {1, 1, true, false}, {2, 1, true, false}, {3, 1, false, false}};
  static int reading = 0;
  ui_resources_upcalls trail{};
  trail.trail_reading = [] { return reading; };
  const ui_resources_upcalls saved = ui_resources_upcalls_install(trail);
  for (const Row& r : rows) {
    reading = r.reading;
    set(dlg_, kHelpType, r.type);
    _ui_help_event(a_, UI_HELP_ENTER);
    _ui_help_event(a_, UI_HELP_MOVE);
    reading = 0;  // the held timers run
    _ui_timer_restart_timers();
    tick(1000);
    EXPECT_EQ(!hooked().empty(), r.hooked) << r.type << " " << r.reading;
    EXPECT_EQ(popup_visible(), r.popup) << r.type << " " << r.reading;
    _ui_help_event(a_, UI_HELP_LEAVE);
    tick(1000);
    hooked();
  }
  ui_resources_upcalls_install(saved);
}

// While texts show where they come from, a help text that begins with "["
// is listed once per enter, after twice the help timer.
TEST_F(HelpTest, AnIdentifierInTheHelpTextIsListedOncePerEnter) {
  static std::vector<std::u16string> listed;
  listed.clear();
  ui_resources_upcalls rows{};
  rows.help_id_mode = [] { return 1; };
  rows.help_id_record = [](const WCHAR* text) { listed.emplace_back(text); };
  const ui_resources_upcalls saved = ui_resources_upcalls_install(rows);
  set_text(a_, u"[texts::name = 'Name']");
  for (int round = 0; round < 2; ++round) {
    _ui_help_event(a_, UI_HELP_ENTER);
    _ui_help_event(a_, UI_HELP_MOVE);
    tick(1999);
    EXPECT_EQ(listed.size(), static_cast<size_t>(round));
    tick(1);
    EXPECT_EQ(listed.size(), static_cast<size_t>(round + 1));
    _ui_help_event(a_, UI_HELP_MOVE);
    tick(5000);
    EXPECT_EQ(listed.size(), static_cast<size_t>(round + 1)) << "once per enter";
    _ui_help_event(a_, UI_HELP_LEAVE);
  }
  EXPECT_EQ(listed.back(), u"[texts::name = 'Name']");
  // Leaving early, or a text without an identifier, lists nothing.
  _ui_help_event(a_, UI_HELP_ENTER);
  tick(1000);
  _ui_help_event(a_, UI_HELP_LEAVE);
  _ui_help_event(b_, UI_HELP_ENTER);
  tick(5000);
  _ui_help_event(b_, UI_HELP_LEAVE);
  // A dismissal ends the wait as leaving does.
  _ui_help_event(a_, UI_HELP_ENTER);
  tick(1000);
  _ui_help_event(a_, UI_HELP_DISMISS);
  tick(5000);
  EXPECT_EQ(listed.size(), 2u);
  ui_resources_upcalls_install(saved);
}

// The owner decides: a component whose owner has a shadow gives no help,
// one with a sub-component copy speaks for the copy.
TEST_F(HelpTest, EventsGoToTheHelpOwner) {
  const DBHandle copy = b_;
  set(a_, 741, static_cast<intptr_t>(copy));
  _ui_help_event(a_, UI_HELP_ENTER);
  EXPECT_EQ(_ui_help_current(), copy);
  EXPECT_EQ(hooked(), Seen{"dlg|Help of b"});
  _ui_help_event(a_, UI_HELP_LEAVE);
  hooked();
  set(b_, kShadow, static_cast<intptr_t>(a_));
  _ui_help_event(b_, UI_HELP_ENTER);
  EXPECT_EQ(_ui_help_current(), DB_HANDLE_ERROR);
  EXPECT_EQ(hooked(), Seen{});
  _ui_help_set_enabled(0);
  _ui_help_event(dlg_, UI_HELP_ENTER);
  EXPECT_EQ(_ui_help_current(), DB_HANDLE_ERROR) << "help switched off";
}

// A sub-component whose help text is its owner's (held on the parent key)
// takes its owner's help settings, its place among them; one with a text
// of its own keeps its own. The hook names the owner either way.
TEST_F(HelpTest, ASubComponentSharingItsOwnersTextTakesTheOwnersSettings) {
  constexpr int kClassId = 551, kDevice = 737, kRelations = 736;
  const int ids[] = {kClassId, kDevice, kRelations, kHelpX, kHelpY, kHelpText};
  // A key layout of the component values; the text on the parent or not.
  auto layout = [&](const char* name, bool text_on_parent) {
    const DBHandle t = db_add_subkey(ui_, name, DB_STORAGE_PLAIN);
    for (int id : ids) {
      int type = -1;
      _ui_krn_attr_type_number(id, &type);
      db_add_value(t, id, type, nullptr, 0);
    }
    int keyclass = -1;
    EXPECT_EQ(db_add_keyclass(t, &keyclass), 1);
    if (!text_on_parent) return keyclass;
    const int shared = db_dup_keyclass(keyclass);
    const int text[] = {kHelpText};
    db_set_keyclass_shared(shared, 1, text);
    return shared;
  };
  set(a_, kHelpX, 7);
  set(a_, kHelpY, 9);
  int ax = 0, ay = 0;
  _ui_get_screen_pos(a_, &ax, &ay);
  struct Row {
    const char* what;
    bool text_on_parent;
    DBHandle owner;  // 0: the part itself
    const char* hook;
  };
  const Row rows[] = {{"the owner's text", true, a_, "dlg|Help of a"}, {"a text of its own", false, 0, "dlg|Own"}};
  for (const Row& r : rows) {
    const DBHandle part = db_add_subkey(a_, r.what, layout(r.what, r.text_on_parent));
    ASSERT_NE(part, DB_HANDLE_ERROR);
    set(part, kClassId, 20 | UI_SUB_COMPONENT_BIT);
    set(part, kDevice, static_cast<intptr_t>(dlg_));
    set(part, kHelpX, -32768);
    set(part, kHelpY, -32768);
    if (!r.text_on_parent) {
      ASSERT_NE(db_modify_value_by_name(part, kHelpText, u"Own", 0), 0);
    }
    EXPECT_EQ(_ui_help_owner(part), r.owner != 0 ? r.owner : part) << r.what;
    _ui_help_event(part, UI_HELP_ENTER);
    _ui_help_event(part, UI_HELP_MOVE);
    EXPECT_EQ(hooked(), Seen{r.hook}) << r.what;
    const char* component = nullptr;
    EXPECT_EQ(_ui_help_get_component_names(nullptr, &component), 0);
    EXPECT_STREQ(component, "a") << r.what;
    tick(1000);
    ASSERT_TRUE(popup_visible()) << r.what;
    int px = 0, py = 0;
    _ui_get_screen_pos(part, &px, &py);
    if (r.text_on_parent) {
      EXPECT_EQ(std::make_pair(popup_rect().left, popup_rect().top), std::make_pair(LONG{px + 7}, LONG{py + 9}));
    } else {
      EXPECT_EQ(popup_rect().left, 100) << "at the pointer";
    }
    _ui_help_event(part, UI_HELP_LEAVE);
    tick(1000);
    hooked();
  }
}

// The component refreshes its help text when it is asked for it: the
// popup and the hook show the fresh text.
TEST_F(HelpTest, TheComponentRefreshesItsTextBeforeItIsRead) {
  ui_instance_methods* methods = _ui_krn_get_methods(a_);
  ASSERT_NE(methods, nullptr);
  static std::vector<int> asked;
  asked.clear();
  const ui_method saved = methods->inquire_notify;
  auto refresh = [](DBHandle c, int id) {
    asked.push_back(id);
    int type = -1;
    _ui_krn_attr_type_number(kHelpText, &type);
    db_del_value(c, kHelpText);
    db_add_value(c, kHelpText, type, u"Fresh text", 0);
    return 0;
  };
  methods->inquire_notify = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(+refresh));
  _ui_help_event(a_, UI_HELP_ENTER);
  _ui_help_event(a_, UI_HELP_MOVE);
  tick(1000);
  methods->inquire_notify = saved;
  EXPECT_EQ(hooked(), Seen{"dlg|Fresh text"});
  EXPECT_TRUE(popup_visible());
  EXPECT_FALSE(asked.empty());
  EXPECT_EQ(asked, std::vector<int>(asked.size(), kHelpText)) << "asked for the help text only";
}

// A changed text while the popup shows: hidden and shown again 50 ms later
// with the new text, the hook told the new text.
TEST_F(HelpTest, AChangedTextShowsAgain) {
  _ui_help_event(a_, UI_HELP_ENTER);
  _ui_help_event(a_, UI_HELP_MOVE);
  tick(1000);
  ASSERT_TRUE(popup_visible());
  const RECT before = popup_rect();
  hooked();
  set_text(a_, u"A much longer help text of a");
  _ui_help_event(a_, UI_HELP_TEXT_CHANGED);
  EXPECT_FALSE(popup_visible());
  EXPECT_EQ(hooked(), Seen{"dlg|A much longer help text of a"});
  tick(50);
  ASSERT_TRUE(popup_visible());
  EXPECT_GT(popup_rect().right - popup_rect().left, before.right - before.left);
}

// A window of another thread in front for as long as it lives.
class FrontWindowOfAnotherThread {
 public:
  FrontWindowOfAnotherThread()
      : made_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), done_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    other_ = std::thread([this] {
      const HWND front = CreateWindowExW(0, u"HelpTestFront", u"", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                                         nullptr, nullptr);
      ShowWindow(front, SW_SHOW);
      SetForegroundWindow(front);
      SetEvent(made_);
      WaitForSingleObject(done_, INFINITE);
      DestroyWindow(front);
    });
    WaitForSingleObject(made_, INFINITE);
  }
  ~FrontWindowOfAnotherThread() {
    SetEvent(done_);
    other_.join();
    CloseHandle(made_);
    CloseHandle(done_);
    if (GetForegroundWindow() != nullptr) SetForegroundWindow(_uint_get_app_window());
  }
  FrontWindowOfAnotherThread(const FrontWindowOfAnotherThread&) = delete;
  FrontWindowOfAnotherThread& operator=(const FrontWindowOfAnotherThread&) = delete;

 private:
  HANDLE made_, done_;
  std::thread other_;
};

// The popup's class casts a shadow while the system's setting asks for
// one; a layered popup leaves its class as it is.
TEST_F(HelpTest, ThePopupsShadowFollowsTheSystemsSetting) {
  struct Row {
    const char* what;
    bool setting, layered, shadow;
  };
  const Row rows[] = {{"on", true, false, true}, {"off", false, false, false}, {"layered", true, true, false}};
  const HWND w = _uint_help_window();
  for (const Row& r : rows) {
    SetWindowLongPtrW(w, GWL_EXSTYLE, r.layered ? WS_EX_LAYERED : 0);
    plat::set_drop_shadow(r.setting);
    _ui_help_event(a_, UI_HELP_ENTER);
    _ui_help_event(a_, UI_HELP_MOVE);
    tick(1000);
    ASSERT_TRUE(popup_visible()) << r.what;
    EXPECT_EQ((GetClassLongPtrW(w, GCL_STYLE) & CS_DROPSHADOW) != 0, r.shadow) << r.what;
    _ui_help_event(a_, UI_HELP_LEAVE);
    tick(1000);
  }
  plat::set_drop_shadow(true);
  SetWindowLongPtrW(w, GWL_EXSTYLE, 0);
}

// With another program's window in front the popup stays away and the
// state does not claim it; once ours is in front again it shows.
TEST_F(HelpTest, NoPopupWhileAnotherThreadsWindowIsInFront) {
  {
    const FrontWindowOfAnotherThread front;
    ASSERT_NE(GetForegroundWindow(), nullptr);
    _ui_help_event(a_, UI_HELP_ENTER);
    _ui_help_event(a_, UI_HELP_MOVE);
    tick(1000);
    EXPECT_FALSE(popup_visible());
    EXPECT_EQ(_ui_help_is_shown(), 0);
  }
  _ui_help_event(a_, UI_HELP_MOVE);
  tick(1000);
  EXPECT_TRUE(popup_visible());
}

// A neighbour's quick popup that cannot show when its 50 ms are up (another
// program came to the front) leaves no popup claimed: resting on the
// neighbour later shows it.
TEST_F(HelpTest, AQuickPopupThatCannotShowIsNotClaimed) {
  _ui_help_event(a_, UI_HELP_ENTER);
  _ui_help_event(a_, UI_HELP_MOVE);
  tick(1000);
  ASSERT_TRUE(popup_visible());
  _ui_help_event(a_, UI_HELP_LEAVE);
  _ui_help_event(b_, UI_HELP_ENTER);
  _ui_help_event(b_, UI_HELP_MOVE);
  EXPECT_EQ(_ui_help_is_shown(), 1) << "on its way";
  {
    const FrontWindowOfAnotherThread front;
    tick(50);
    EXPECT_FALSE(popup_visible());
    EXPECT_EQ(_ui_help_is_shown(), 0);
  }
  _ui_help_event(b_, UI_HELP_MOVE);
  tick(1000);
  EXPECT_TRUE(popup_visible());
}

// A procedure that refuses its window's creation: FALSE to WM_NCCREATE or
// -1 to WM_CREATE, put in by a CBT hook for windows of the "Help" class.
UINT g_refused_at = WM_NCCREATE;
HHOOK g_refusing = nullptr;
LRESULT refuse_creation(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == g_refused_at) return message == WM_NCCREATE ? FALSE : -1;
  return DefWindowProcW(w, message, wparam, lparam);
}
LRESULT refuse_help_windows(int code, WPARAM wparam, LPARAM lparam) {
  const auto w = reinterpret_cast<HWND>(wparam);
  char16_t name[8] = {};
  if (code == HCBT_CREATEWND && GetClassNameW(w, name, 8) > 0 && std::u16string(name) == u"Help") {
    SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(refuse_creation));
  }
  return CallNextHookEx(g_refusing, code, wparam, lparam);
}

TEST_F(HelpTest, APopupWindowThatCannotBeMadeIsReportedAndHelpRunsOnWithoutIt) {
  for (UINT at : {WM_NCCREATE, WM_CREATE}) {
    SCOPED_TRACE(at == WM_NCCREATE ? "WM_NCCREATE" : "WM_CREATE");
    _ui_help_free_popup();
    g_refused_at = at;
    g_refusing = SetWindowsHookExW(WH_CBT, refuse_help_windows, nullptr, GetCurrentThreadId());
    ASSERT_NE(g_refusing, nullptr);
    const std::string err = uip_stderr_of([] { EXPECT_EQ(_ui_help_init_popup(), -1); });
    UnhookWindowsHookEx(g_refusing);
    EXPECT_NE(err.find("_uint_help_initialize - failed to create help popup window"), std::string::npos) << err;
    EXPECT_EQ(_uint_help_window(), nullptr);
    hooked();
    _ui_help_event(a_, UI_HELP_ENTER);
    _ui_help_event(a_, UI_HELP_MOVE);
    tick(1000);
    EXPECT_EQ(hooked(), Seen{"dlg|Help of a"}) << "the hook still hears the text";
    EXPECT_EQ(_ui_help_is_shown(), 0) << "no popup is claimed";
    _ui_help_event(a_, UI_HELP_LEAVE);
    tick(1000);
  }
  // Made again once nothing refuses.
  _ui_help_free_popup();
  EXPECT_EQ(_ui_help_init_popup(), 0);
  _ui_help_event(b_, UI_HELP_ENTER);
  _ui_help_event(b_, UI_HELP_MOVE);
  tick(1000);
  EXPECT_TRUE(popup_visible());
}

// Inside a menu that was opened from a popup menu (a popup root that is
// its own parent) no popup shows, while the hook still hears the text;
// menus of a menu bar and other popups show theirs, and so does a menu
// whose way up runs in a loop.
void HelpTest::expect_no_popup_in_popup_menus() {
  constexpr int kMenuPane = UI_MenuPane_Class, kParent = UI_parent_Attr,
                kPopupAncestor = UI_popup_ancestor_Attr;
  auto pane = [&](DBHandle parent, const char* name, bool own_parent) {
    const DBHandle p = component(parent, name, kMenuPane);
    set(p, kPopupAncestor, static_cast<intptr_t>(p));
    if (own_parent) set(p, kParent, static_cast<intptr_t>(p));
    return p;
  };
  auto item = [&](DBHandle parent, const char* name, DBHandle popup) {
    const DBHandle c = component(parent, name, UI_PushButton_Class);
    set(c, kPopupAncestor, static_cast<intptr_t>(popup));
    set_text(c, u"Help of an item");
    return c;
  };
  const DBHandle pulldown = pane(dlg_, "pulldown", false);
  const DBHandle context = pane(dlg_, "context", true);
  const DBHandle cascade = item(context, "cascade", context);
  const DBHandle sub = pane(cascade, "sub", false);
  const DBHandle box = item(context, "box", context);
  // Parents and popup ancestors in a loop that reaches no popup root.
  const DBHandle loop_a = pane(dlg_, "loop_a", false);
  const DBHandle loop_b = pane(dlg_, "loop_b", false);
  const DBHandle looped = item(loop_a, "looped", loop_a);
  set(loop_a, kParent, static_cast<intptr_t>(item(loop_b, "hop", loop_b)));
  set(loop_b, kParent, static_cast<intptr_t>(looped));
  struct Row {
    const char* what;
    DBHandle c;
    bool popup;
  };
  const Row rows[] = {
      {"an item of a menu bar's menu", item(pulldown, "open", pulldown), true},
      {"an item of a popup menu", item(context, "copy", context), false},
      {"an item of a menu opened from a popup menu", item(sub, "paste", sub), false},
      {"a component of a popup that is no menu", item(box, "field", context), true},
      {"an item whose popup ancestors and parents run in a loop", looped, true},
  };
  for (const Row& r : rows) {
    hooked();
    _ui_help_event(r.c, UI_HELP_ENTER);
    _ui_help_event(r.c, UI_HELP_MOVE);
    tick(1000);
    EXPECT_EQ(popup_visible(), r.popup) << r.what;
    EXPECT_EQ(hooked(), Seen{"dlg|Help of an item"}) << r.what;
    _ui_help_event(r.c, UI_HELP_LEAVE);
    tick(1000);
  }
}

// The help owner's action 45 runs just before its popup shows; pointer
// moves that only repeat where the pointer stands, queued while the popup
// appears or goes, are dropped: they are no motion of the user's.
int g_moves_heard = 0;
LRESULT count_moves(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_MOUSEMOVE) ++g_moves_heard;
  return DefWindowProcW(w, message, wparam, lparam);
}

TEST_F(HelpTest, TheOwnersActionRunsBeforeThePopupAndItsAppearanceIsNoMotion) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = count_moves;
  wc.lpszClassName = u"HelpTestMoves";
  RegisterClassW(&wc);
  static HWND below;
  below = CreateWindowExW(0, u"HelpTestMoves", u"", WS_POPUP, 0, 0, 400, 400, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(below, nullptr);
  static POINT posted;
  static int actions;
  actions = 0;
  ASSERT_EQ(_ui_krn_set_action_callback(
                a_, 45,
                [](void*, void*) {
                  ++actions;
                  PostMessageW(below, WM_MOUSEMOVE, 0, MAKELPARAM(posted.x, posted.y));
                },
                nullptr, nullptr),
            0);
  struct Row {
    const char* what;
    POINT move;  // the move queued while the popup appears and goes
    int heard;
  };
  const Row rows[] = {{"at the pointer", {100, 100}, 0}, {"elsewhere", {130, 100}, 2}};
  for (const Row& r : rows) {
    posted = r.move;
    g_moves_heard = 0;
    actions = 0;
    _ui_help_event(a_, UI_HELP_ENTER);
    _ui_help_event(a_, UI_HELP_MOVE);
    tick(999);
    EXPECT_EQ(actions, 0) << r.what;
    tick(1);
    ASSERT_TRUE(popup_visible()) << r.what;
    EXPECT_EQ(actions, 1) << r.what;
    PostMessageW(below, WM_MOUSEMOVE, 0, MAKELPARAM(posted.x, posted.y));
    _ui_help_event(a_, UI_HELP_PRESS);
    EXPECT_FALSE(popup_visible()) << r.what;
    tick(0);
    EXPECT_EQ(g_moves_heard, r.heard) << r.what;
    _ui_help_event(a_, UI_HELP_LEAVE);
    tick(1000);
  }
  _ui_krn_free_action_list(a_);
  DestroyWindow(below);
}

class HelpWindowlessTest : public HelpTest {
 protected:
  int windowless() const override { return 1; }
};

// Without graphics (and so without timers) the hook still hears the texts;
// the popup's back end only answers and makes no window.
class HelpNoGraphicsTest : public HelpTest {
 protected:
  int display_type() const override { return 0; }
};

TEST_F(HelpNoGraphicsTest, TheHookHearsTheTextsAndNoWindowIsMade) {
  EXPECT_EQ(_uint_help_window(), nullptr);
  _ui_help_event(a_, UI_HELP_ENTER);
  _ui_help_event(a_, UI_HELP_LEAVE);
  _ui_help_event(b_, UI_HELP_ENTER);
  EXPECT_EQ(hooked(), (Seen{"dlg|Help of a", "dlg|", "dlg|Help of b"}));
  EXPECT_EQ(_uint_help_window(), nullptr);
}

TEST_F(HelpTest, ThePopupTakesItsStylesShape) { expect_the_popup_shaped_by_its_style(); }
TEST_F(HelpWindowlessTest, ThePopupTakesItsStylesShape) { expect_the_popup_shaped_by_its_style(); }
TEST_F(HelpTest, ThePopupIsPlacedByThePointerAndTheWorkArea) { expect_placement(); }
TEST_F(HelpWindowlessTest, ThePopupIsPlacedByThePointerAndTheWorkArea) { expect_placement(); }
TEST_F(HelpTest, NoPopupInAMenuReachedFromAPopupMenu) { expect_no_popup_in_popup_menus(); }
TEST_F(HelpWindowlessTest, NoPopupInAMenuReachedFromAPopupMenu) { expect_no_popup_in_popup_menus(); }

TEST_F(HelpWindowlessTest, ThePopupIsAWindowObject) {
  ASSERT_NE(_ui_help_view_host(), nullptr);
  _ui_help_event(a_, UI_HELP_ENTER);
  _ui_help_event(a_, UI_HELP_MOVE);
  tick(999);
  EXPECT_FALSE(popup_visible());
  tick(1);
  EXPECT_TRUE(popup_visible());
  EXPECT_EQ(popup_rect().left, 100);
  _ui_help_event(a_, UI_HELP_LEAVE);
  EXPECT_FALSE(popup_visible());
  // The end removes the popup that was made even after the mode changed.
  _ui_set_windowless(0);
  EXPECT_EQ(_ui_help_free_popup(), 0);
  EXPECT_EQ(_ui_help_view_host(), nullptr);
}

// Hiding repaints what the popup covered; a window that invalidates itself
// on every paint does not hold the hiding forever.
LRESULT self_invalidating(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps{};
    BeginPaint(w, &ps);
    EndPaint(w, &ps);
    InvalidateRect(w, nullptr, FALSE);
    return 0;
  }
  return DefWindowProcW(w, message, wparam, lparam);
}

TEST_F(HelpTest, HidingEndsBesideAWindowThatKeepsInvalidatingItself) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = self_invalidating;
  wc.lpszClassName = u"HelpTestRepaint";
  ASSERT_NE(RegisterClassW(&wc), 0);
  const HWND w = CreateWindowExW(0, u"HelpTestRepaint", u"", WS_POPUP, 90, 90, 200, 200, nullptr, nullptr,
                                 nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  ShowWindow(w, SW_SHOWNA);
  _ui_help_event(a_, UI_HELP_ENTER);
  _ui_help_event(a_, UI_HELP_MOVE);
  plat::advance_clock(1000);
  MSG m{};
  while (PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE) != FALSE) DispatchMessageW(&m);
  ASSERT_TRUE(popup_visible());
  InvalidateRect(w, nullptr, FALSE);
  _ui_help_event(a_, UI_HELP_PRESS);
  EXPECT_FALSE(popup_visible());
  DestroyWindow(w);
}

}  // namespace
