// The UI Desktop as the toolkit makes it at its start, without graphics
// and with windows: the screen and the pointer, the Move target captured
// by Ctrl+Shift+F1 and carried through trail lines, Power, the deferred
// showing of dialogs and the inverting drawing, judged from the windows'
// pixels.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "plat/metrics.h"
#include "rtlcore/memmgr.h"
#include "plat/placement.h"
#include "plat/present.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "sbar_fixture.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/op_ids.h"
#include "uikernel/tools_upcalls.h"
#include "uiplatform/cursors.h"
#include "uiplatform/graphics.h"
#include "uiresources/trail.h"

namespace sbar_tests {
namespace {

class DesktopTest : public ScrollBarTest {
 public:
  void SetUp() override {
    ScrollBarTest::SetUp();
    desk_ = _ui_krn_get_desktop();
    ASSERT_NE(desk_, DB_HANDLE_ERROR);
    _ui_krn_remove_action_callbacks(desk_, UI_Move_Action, nullptr);
    _ui_krn_remove_action_callbacks(desk_, UI_Delay_Action, nullptr);
    _ui_krn_remove_action_callbacks(desk_, UI_Power_Action, nullptr);
    // The pace of a visible move; the virtual clock stands still unless a
    // test moves it.
    _ui_attr_modify_int(desk_, UI_delay_Attr, reinterpret_cast<const void*>(intptr_t{0}));
  }
  void TearDown() override {
    op(UI_clear_area_Op);
    _ui_attr_modify_int(desk_, UI_redraw_Attr, reinterpret_cast<const void*>(intptr_t{1}));
    ScrollBarTest::TearDown();
  }
  template <typename... A>
  int op(int operation, A... args) {
    return _ui_krn_class_do_operation(desk_, operation, args...);
  }
  std::vector<ui_rect_t> cache() const {
    auto* list = static_cast<std::vector<ui_rect_t>*>(_ui_attr_retrieve_ptr(desk_, UI_desktop_rectangle_cache_Attr));
    return list != nullptr ? *list : std::vector<ui_rect_t>{};
  }
  static POINT pointer() {
    POINT p{};
    GetCursorPos(&p);
    return p;
  }
  /// A dialog with one push button "b" of the width; the button.
  DBHandle button(int width) {
    static int count = 0;
    const std::string name = "desk" + std::to_string(++count);
    const DBHandle d = dialog(name, "(Dialog " + name + " (Components (PushButton b)) (Resources (.Layout (Grid (Rows 1) (Cols 1) b)) (b.Label \"Go\")))");
    if (d == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
    const DBHandle b = find(d, "b");
    if (width > 0) place(b, width, 30);
    return b;
  }

  /// A managed modeless dialog with one push button, which blocks no other.
  DBHandle modeless() {
    static int count = 0;
    const std::string name = "free" + std::to_string(++count);
    return dialog(name, "(Dialog " + name + " (Components (PushButton b)) (Resources (.DialogStyle 1) (.Layout (Grid (Rows 1) (Cols 1) b)) (b.Label \"Go\")))");
  }

  DBHandle desk_ = DB_HANDLE_ERROR;
};

bool same(const ui_rect_t& a, const ui_rect_t& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// What the callbacks saw.
std::vector<std::string>& heard() {
  static std::vector<std::string> h;
  return h;
}
void on_move(void* data, void*) {
  const auto d = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  heard().push_back("Move " + std::to_string(_ui_attr_retrieve_int(d, UI_desktop_target_defined_Attr)) + " " +
                    std::to_string(static_cast<int>(_ui_attr_retrieve_int(d, UI_desktop_target_Attr))) + " " +
                    std::to_string(_ui_attr_retrieve_int(d, UI_desktop_target_x_Attr)) + "," +
                    std::to_string(_ui_attr_retrieve_int(d, UI_desktop_target_y_Attr)));
}
void* as_data(DBHandle d) { return reinterpret_cast<void*>(static_cast<uintptr_t>(d)); }

TEST_P(DesktopTest, TheClassKeepsItsPaceAndItsKey) {
  EXPECT_EQ(get(desk_, UI_accelerator_code_Attr), 0x030F0000) << "Ctrl+Shift+F1";
  EXPECT_EQ(get(desk_, UI_redraw_Attr), 1);
  int pace = 0;
  ASSERT_EQ(_ui_krn_inquire_class_default(0, UI_delay_Attr, &pace), 1);
  EXPECT_EQ(pace, 4000);
  _ui_attr_modify_int(desk_, UI_delay_Attr, reinterpret_cast<const void*>(intptr_t{4000}));
  EXPECT_EQ(modify(desk_, UI_delay_Attr, 10), "");
  EXPECT_EQ(get(desk_, UI_delay_Attr), 4000) << "the application does not set the pace";
  EXPECT_EQ(_ui_krn_is_realized(desk_), windowed() ? 1 : 0);
}

TEST_P(DesktopTest, TheScreenIsTheMonitorsWorkArea) {
  ui_rect_t r{-1, -1, -1, -1};
  ASSERT_EQ(op(UI_get_screen_rect_Op, &r), 0);
  if (windowed()) {
    EXPECT_EQ(r.width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(r.height, GetSystemMetrics(SM_CYSCREEN));
  }
  EXPECT_EQ(get(desk_, UI_width_Attr), r.width) << "kept as the desktop's size";
  int w = 0, h = 0;
  ASSERT_EQ(op(UI_get_component_size_Op, &w, &h), 0);
  EXPECT_EQ(w, r.width);
  EXPECT_EQ(h, r.height);
  int count = 0;
  ui_rect_t* monitors = nullptr;
  ASSERT_EQ(op(UI_get_screen_rects_Op, &count, &monitors), 0);
  ASSERT_EQ(count, 1);
  ASSERT_NE(monitors, nullptr);
  EXPECT_TRUE(same(monitors[0], r));
  freemem(monitors);
  zvt::CaptureStd capture(2);
  EXPECT_EQ(op(UI_get_screen_rect_Op, static_cast<ui_rect_t*>(nullptr)), -1);
  EXPECT_NE(capture.text().find("GetScreenRect: NULL rectangle specified"), std::string::npos);
}

// At the centre already, a move to the centre takes no step and no wait
// (with the clock standing still and a pace, a wait would never end).
TEST_P(DesktopTest, AMoveToWhereThePointerIsTakesNoStepAndNoWait) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  _ui_attr_modify_int(desk_, UI_delay_Attr, reinterpret_cast<const void*>(intptr_t{4000}));
  ui_rect_t r{};
  op(UI_get_screen_rect_Op, &r);
  plat::inject_mouse_move(r.width / 2, r.height / 2);
  pump();
  EXPECT_EQ(op(UI_move_cursor_Op, -32768, -32768, 1), 0);
  EXPECT_EQ(pointer().x, r.width / 2);
  EXPECT_EQ(pointer().y, r.height / 2);
}

// Every flush of the windows a visible move makes lets one millisecond
// pass, so the steps are seen as the clock sees them.
std::vector<POINT>& path() {
  static std::vector<POINT> p;
  return p;
}
void flush_one_ms() {
  path().push_back(DesktopTest::pointer());
  plat::advance_clock(1);
}

TEST_P(DesktopTest, AMoveTakesTheStraightPathAtThePaceOfTheDelay) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  ui_rect_t r{};
  op(UI_get_screen_rect_Op, &r);
  const int longest = std::max(r.width, r.height);
  plat::inject_mouse_move(100, 100);
  pump();
  ui_tools_upcalls rows{};
  rows._ui_redraw_all_windows = flush_one_ms;
  const ui_tools_upcalls before = ui_tools_upcalls_install(rows);
  path().clear();
  _ui_attr_modify_int(desk_, UI_delay_Attr, reinterpret_cast<const void*>(intptr_t{4000}));
  // 300 across and 400 down: 500 long, 400 steps.
  EXPECT_EQ(op(UI_move_cursor_Op, 400, 500, 0), 0);
  ui_tools_upcalls_install(before);
  EXPECT_EQ(pointer().x, 400);
  EXPECT_EQ(pointer().y, 500);
  // The time the path takes: 500 pixels of the screen's length at 4 s.
  const int64_t want_ms = int64_t{500} * 1000 / longest * 4000 / 1000;
  // The virtual clock moves only at the flushes: one before the path
  // starts, then one for each millisecond the path takes.
  EXPECT_EQ(static_cast<int64_t>(path().size()) - 1, want_ms);
  for (size_t i = 1; i < path().size(); ++i) {
    const POINT& p = path()[i];
    // On the line from (100, 100), never going back.
    EXPECT_LT(std::abs((p.x - 100) * 4 - (p.y - 100) * 3), 4) << i;
    EXPECT_GE(p.y, path()[i - 1].y);
  }
}

void on_delay(void*, void*) { heard().push_back("Delay"); }

TEST_P(DesktopTest, ADelayCallbackGetsThePathAndMovesThePointerItself) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  plat::inject_mouse_move(10, 20);
  pump();
  heard().clear();
  _ui_krn_add_action_callback(desk_, UI_Delay_Action, on_delay, nullptr, nullptr);
  EXPECT_EQ(op(UI_move_cursor_Op, 300, 200, 0), 0);
  EXPECT_EQ(heard(), std::vector<std::string>{"Delay"});
  EXPECT_EQ(pointer().x, 10) << "the callback's to move";
  int from[2] = {}, to[2] = {};
  ASSERT_EQ(op(UI_get_cursor_path_Op, from, to), 0);
  EXPECT_EQ(std::vector<int>(from, from + 2), (std::vector<int>{10, 20}));
  EXPECT_EQ(std::vector<int>(to, to + 2), (std::vector<int>{300, 200}));
}

// Ctrl+Shift+F1 over a push button: Move with the button and the offset,
// and no target defined once the callbacks ran.
TEST_P(DesktopTest, TheAcceleratorFiresMoveWithTheComponentUnderThePointer) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  const DBHandle b = button(0);
  ASSERT_NE(b, DB_HANDLE_ERROR);
  heard().clear();
  _ui_krn_add_action_callback(desk_, UI_Move_Action, on_move, as_data(desk_), nullptr);
  point_at(b, 7, 5);
  for (int key : {VK_CONTROL, VK_SHIFT, VK_F1}) plat::inject_key(key, true);
  pump();
  for (int key : {VK_F1, VK_SHIFT, VK_CONTROL}) plat::inject_key(key, false);
  pump();
  EXPECT_EQ(heard(), std::vector<std::string>{"Move 1 " + std::to_string(static_cast<int>(b)) + " 7,5"});
  EXPECT_EQ(get(desk_, UI_desktop_target_defined_Attr), 0);
  const char* device = nullptr;
  const char* name = nullptr;
  int offset[2] = {};
  ASSERT_EQ(op(UI_get_target_info_Op, &device, &name, offset), 0);
  EXPECT_STREQ(name, "b");
  EXPECT_STREQ(device, db_key_name(_ui_krn_get_device(b)));
}

std::u16string& written() {
  static std::u16string w;
  return w;
}
int keep_written(const WCHAR* text) {
  written() += text;
  return 0;
}

// The offset travels as thousandths of the target's size: recorded at 50
// of 200 it replays at 100 of 400. Lines from files are checked: short
// lists fail the line, and any numbers give an offset an int holds.
TEST_P(DesktopTest, MoveLinesCarryTheOffsetAsAShareOfTheTarget) {
  const DBHandle b = button(200);
  ASSERT_NE(b, DB_HANDLE_ERROR);
  ASSERT_EQ(get(b, UI_width_Attr), 200);
  const std::string device = db_key_name(_ui_krn_get_device(b));
  _ui_krn_class_modify(desk_, UI_desktop_target_Attr, static_cast<intptr_t>(b), UI_desktop_target_x_Attr, 50, UI_desktop_target_y_Attr, 15, 0);
  written().clear();
  using writer_method = int (*)(DBHandle, int);
  const auto write = reinterpret_cast<writer_method>(
      reinterpret_cast<void (*)()>(_ui_krn_get_methods(desk_)->write_trail_data));
  const ui_trail_writer_fn writer = _ui_trail_set_output_writer(keep_written);
  const int was = _ui_trail_set_output(1);
  EXPECT_EQ(write(desk_, UI_Move_Action), 0);
  _ui_trail_set_output(was);
  _ui_trail_set_output_writer(writer);
  const std::string data = " 2 `" + device + "` `b` 2 250 500\n";
  // Without graphics the trail's output stage is not started.
  if (windowed()) {
    EXPECT_EQ(std::string(written().begin(), written().end()), data);
  }
  const std::string line = "~ Move `UI Desktop` `UI Desktop`" + data;
  place(b, 400, 30);
  struct Case {
    std::string line;
    int target, x, y;
  } cases[] = {
      {line, static_cast<int>(b), 100, 15},
      {"~ Move `UI Desktop` `UI Desktop` 2 `" + device + "` `b` 2 2147483647 -2147483648\n", static_cast<int>(b),
       858993458, -64424509},
      {"~ Move `UI Desktop` `UI Desktop` 2 `" + device + "` `gone` 2 500 500\n", static_cast<int>(DB_HANDLE_ERROR),
       0, 0},
      // Refused: the target stays as the line before left it.
      {"~ Move `UI Desktop` `UI Desktop` 2 `" + device + "` `b` 1 500\n", static_cast<int>(DB_HANDLE_ERROR), 0, 0},
      {"~ Move `UI Desktop` `UI Desktop` 1 `" + device + "` 2 500 500\n", static_cast<int>(DB_HANDLE_ERROR), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::u16string wide(c.line.begin(), c.line.end());
    zvt::CaptureStd capture(2);
    _ui_trail_replay_line(wide.c_str());
    pump();
    EXPECT_EQ(static_cast<int>(get(desk_, UI_desktop_target_Attr)), c.target) << capture.text();
    EXPECT_EQ(get(desk_, UI_desktop_target_x_Attr), c.x);
    EXPECT_EQ(get(desk_, UI_desktop_target_y_Attr), c.y);
  }
}

int g_deny_to = 0;
void on_power(void* data, void*) {
  const auto d = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  heard().push_back("Power " + std::to_string(_ui_attr_retrieve_int(d, UI_power_state_Attr)));
  if (g_deny_to != 0)
    _ui_attr_modify_int(d, UI_power_state_Attr, reinterpret_cast<const void*>(intptr_t{g_deny_to}));
}

// The system's power events become Power with the state; a callback that
// changes the state during a suspend query refuses the suspend. The queue
// runs out at each event, an action queued before it first, unless the
// system is resuming: a resume leaves the queue alone, and the Power it
// fires waits there behind the queued action.
TEST_P(DesktopTest, PowerEventsFirePowerAndACallbackMayRefuseTheSuspend) {
  if (!windowed()) GTEST_SKIP() << "no application window without graphics";
  _ui_krn_add_action_callback(desk_, UI_Power_Action, on_power, as_data(desk_), nullptr);
  const DBHandle b = button(0);
  ASSERT_NE(b, DB_HANDLE_ERROR);
  const ui_action_fn queued = [](void*, void*) { heard().push_back("queued"); };
  _ui_krn_add_action_callback(b, UI_Activate_Action, queued, nullptr, nullptr);
  using Heard = std::vector<std::string>;
  struct Case {
    WPARAM event;
    LPARAM data;
    int deny_to;
    bool granted;
    int state;
    Heard at_event;
    int left;  // actions still queued after the event
  } cases[] = {
      {PBT_APMQUERYSUSPEND, 0, 0, true, 1, {"queued", "Power 1"}, 0},
      {PBT_APMQUERYSUSPEND, 1, 0, true, 2, {"queued", "Power 2"}, 0},
      {PBT_APMQUERYSUSPEND, 1, 7, false, 7, {"queued", "Power 2"}, 0},
      {PBT_APMSUSPEND, 0, 0, true, 3, {"queued", "Power 3"}, 0},
      {PBT_APMRESUMECRITICAL, 0, 0, true, 5, {}, 2},
      {PBT_APMRESUMESUSPEND, 0, 0, true, 5, {}, 2},
      {PBT_APMRESUMEAUTOMATIC, 0, 0, true, 4, {}, 2},
      {PBT_APMPOWERSTATUSCHANGE, 0, 0, true, 4, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    pump();
    heard().clear();
    g_deny_to = c.deny_to;
    ASSERT_EQ(_ui_krn_push_action(b, UI_Activate_Action, 0, 1), 0);
    EXPECT_EQ(plat::broadcast_power(c.event, c.data), c.granted);
    EXPECT_EQ(heard(), c.at_event);
    EXPECT_EQ(_ui_queued_action_count(), c.left);
    pump();
    g_deny_to = 0;
    EXPECT_EQ(get(desk_, UI_power_state_Attr), c.state) << "another event leaves the state";
    if (c.left == 2) {
      EXPECT_EQ(heard(), (Heard{"queued", "Power " + std::to_string(c.state)}));
    } else if (c.left == 1) {
      EXPECT_EQ(heard(), Heard{"queued"}) << "no Power for another event";
    }
  }
  _ui_krn_remove_action_callbacks(b, UI_Activate_Action, nullptr);
}

// While _Redraw is false managed dialogs keep their windows hidden; turning
// it true shows them together, activating none.
TEST_P(DesktopTest, DialogsManagedWhileRedrawIsOffAppearTogether) {
  if (!windowed()) GTEST_SKIP() << "no windows without graphics";
  const DBHandle first = button(0);
  ASSERT_NE(first, DB_HANDLE_ERROR);
  const HWND active = GetActiveWindow();
  EXPECT_EQ(modify(desk_, UI_redraw_Attr, 0), "");
  const DBHandle a = _ui_krn_get_device(button(0)), b = _ui_krn_get_device(button(0));
  auto window = [](DBHandle d) {
    void* first_out = nullptr;
    void* w = nullptr;
    void* third = nullptr;
    _ui_krn_class_do_operation(d, UI_get_comp_dep_info_Op, &first_out, &w, &third);
    return static_cast<HWND>(w);
  };
  ASSERT_NE(window(a), nullptr);
  ASSERT_NE(window(b), nullptr);
  EXPECT_FALSE(IsWindowVisible(window(a)));
  EXPECT_FALSE(IsWindowVisible(window(b)));
  EXPECT_EQ(modify(desk_, UI_redraw_Attr, 1), "");
  pump();
  EXPECT_TRUE(IsWindowVisible(window(a)));
  EXPECT_TRUE(IsWindowVisible(window(b)));
  EXPECT_EQ(GetActiveWindow(), active) << "neither is activated";
  EXPECT_EQ(modify(desk_, UI_redraw_Attr, 1), "");
  EXPECT_TRUE(IsWindowVisible(window(a)));
}

// Focus names the active dialog; a name no dialog has is refused with a
// message.
TEST_P(DesktopTest, FocusNamesTheActiveDialogAndRefusesUnknownNames) {
  if (!windowed()) GTEST_SKIP() << "no active dialog without graphics";
  const DBHandle d = _ui_krn_get_device(button(0));
  ASSERT_NE(d, DB_HANDLE_ERROR);
  wait_ms(1000);  // the new dialog's activation is done
  auto focus = [this] {
    char* name = nullptr;
    _ui_krn_class_inquire(desk_, UI_focus_Attr, &name, 0);
    const std::string out = name != nullptr ? name : "(null)";
    if (name != nullptr) freemem(name);
    return out;
  };
  void* parts = nullptr;
  void* window = nullptr;
  void* third = nullptr;
  _ui_krn_class_do_operation(d, UI_get_comp_dep_info_Op, &parts, &window, &third);
  ASSERT_EQ(GetActiveWindow(), static_cast<HWND>(window));
  EXPECT_EQ(focus(), db_key_name(d));
  const std::string said = modify(desk_, UI_focus_Attr, reinterpret_cast<intptr_t>("nowhere"));
  EXPECT_NE(said.find("Cannot set Focus on to nowhere"), std::string::npos) << said;
  EXPECT_EQ(focus(), db_key_name(d));
}

// Focus set to another open modeless dialog moves the activation there.
TEST_P(DesktopTest, FocusActivatesTheNamedDialog) {
  if (!windowed()) GTEST_SKIP() << "no active dialog without graphics";
  const DBHandle first = modeless(), second = modeless();
  ASSERT_NE(first, DB_HANDLE_ERROR);
  ASSERT_NE(second, DB_HANDLE_ERROR);
  auto window = [](DBHandle d) {
    void* parts = nullptr;
    void* w = nullptr;
    void* third = nullptr;
    _ui_krn_class_do_operation(d, UI_get_comp_dep_info_Op, &parts, &w, &third);
    return static_cast<HWND>(w);
  };
  ASSERT_EQ(GetActiveWindow(), window(second));
  EXPECT_EQ(modify(desk_, UI_focus_Attr, reinterpret_cast<intptr_t>(db_key_name(first))), "");
  pump();
  EXPECT_EQ(GetActiveWindow(), window(first));
  EXPECT_EQ(modify(desk_, UI_focus_Attr, reinterpret_cast<intptr_t>(db_key_name(second))), "");
  pump();
  EXPECT_EQ(GetActiveWindow(), window(second));
}

// ---- Drawing on the screen ---------------------------------------------------------------------

TEST_P(DesktopTest, FillsAreCachedAndABandTakesAnIndicatorsPlace) {
  const ui_rect_t a{10, 10, 5, 5}, b{30, 30, 5, 5};
  if (!windowed()) {
    EXPECT_EQ(op(UI_fill_rect_Op, a), 0) << "nothing to draw on, and no failure";
    EXPECT_TRUE(cache().empty());
    return;
  }
  const ui_rect_t two[2] = {a, b};
  ASSERT_EQ(op(UI_fill_rects_Op, two, 2), 0);
  ASSERT_EQ(op(UI_fill_rect_Op, a), 0);
  ASSERT_EQ(cache().size(), 1u);
  EXPECT_TRUE(same(cache()[0], b)) << "the rectangle drawn twice left";
  op(UI_clear_area_Op);
  EXPECT_TRUE(cache().empty());
  op(UI_draw_rubber_band_Op, ui_rect_t{0, 0, 10, 10}, 3);
  const ui_rect_t edges[4] = {{0, 0, 10, 3}, {0, 7, 10, 3}, {0, 3, 3, 4}, {7, 3, 3, 4}};
  ASSERT_EQ(cache().size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(same(cache()[static_cast<size_t>(i)], edges[i])) << i;
  op(UI_draw_rubber_band_Op, ui_rect_t{0, 0, 0, 10}, 3);
  EXPECT_TRUE(cache().empty()) << "a band of no width only clears";
}

// A shape over a dialog is drawn on the dialog's own window: it inverts
// what the window shows, and drawing it again restores every pixel.
TEST_P(DesktopTest, FillingTwiceRestoresThePixelsAndTheCache) {
  if (!windowed()) GTEST_SKIP() << "no pixels without graphics";
  const DBHandle b = button(120);
  ASSERT_NE(b, DB_HANDLE_ERROR);
  const auto* parts = static_cast<void**>(_ui_attr_retrieve_ptr(_ui_krn_get_device(b), UI_class_parts_Attr));
  ASSERT_NE(parts, nullptr);
  HWND w = nullptr;
  {
    void* first = nullptr;
    void* win = nullptr;
    void* third = nullptr;
    _ui_krn_class_do_operation(_ui_krn_get_device(b), UI_get_comp_dep_info_Op, &first, &win, &third);
    w = static_cast<HWND>(win);
  }
  ASSERT_NE(w, nullptr);
  pump();
  RECT wr{};
  GetWindowRect(w, &wr);
  plat::Pixels before;
  ASSERT_TRUE(plat::window_pixels(w, true, before));
  const ui_rect_t r{wr.left + 4, wr.top + 6, 20, 10};
  ASSERT_EQ(op(UI_fill_rect_Op, r), 0);
  plat::Pixels inverted;
  ASSERT_TRUE(plat::window_pixels(w, true, inverted));
  int changed = 0, wrong = 0;
  for (int y = 0; y < before.height; ++y)
    for (int x = 0; x < before.width; ++x) {
      const size_t i = static_cast<size_t>(y * before.width + x);
      const bool inside = x >= 4 && x < 24 && y >= 6 && y < 16;
      const uint32_t want = inside ? before.argb[i] ^ 0xFFFFFF : before.argb[i];
      if ((inverted.argb[i] & 0xFFFFFF) != (want & 0xFFFFFF)) ++wrong;
      if (inside) ++changed;
    }
  EXPECT_EQ(changed, 200);
  EXPECT_EQ(wrong, 0) << "exactly the rectangle inverted";
  ASSERT_EQ(cache().size(), 1u);
  ASSERT_EQ(op(UI_fill_rect_Op, r), 0);
  plat::Pixels after;
  ASSERT_TRUE(plat::window_pixels(w, true, after));
  EXPECT_TRUE(after.argb == before.argb);
  EXPECT_TRUE(cache().empty());
  // A drop indicator, then a band elsewhere: the indicator is gone.
  op(UI_draw_drag_drop_indicator_Op, ui_rect_t{wr.left + 10, wr.top + 20, 30, 0}, 0);
  EXPECT_EQ(cache().size(), 5u);
  op(UI_draw_rubber_band_Op, ui_rect_t{wr.left + 2, wr.top + 2, 12, 12}, 1);
  op(UI_draw_rubber_band_Op, ui_rect_t{wr.left + 2, wr.top + 2, 12, 12}, 1);  // drawn once
  plat::Pixels banded;
  ASSERT_TRUE(plat::window_pixels(w, true, banded));
  wrong = 0;
  for (int y = 0; y < before.height; ++y)
    for (int x = 0; x < before.width; ++x) {
      const size_t i = static_cast<size_t>(y * before.width + x);
      const bool in_box = x >= 2 && x < 14 && y >= 2 && y < 14;
      const bool on_band = in_box && !(x >= 3 && x < 13 && y >= 3 && y < 13);
      const uint32_t want = on_band ? before.argb[i] ^ 0xFFFFFF : before.argb[i];
      if ((banded.argb[i] & 0xFFFFFF) != (want & 0xFFFFFF)) ++wrong;
    }
  EXPECT_EQ(wrong, 0) << "only the band shows";
}

INSTANTIATE_TEST_SUITE_P(NoGraphics, DesktopTest, ::testing::Values(Mode::none));
INSTANTIATE_TEST_SUITE_P(Windows, DesktopTest, ::testing::Values(Mode::windows));

}  // namespace
}  // namespace sbar_tests
