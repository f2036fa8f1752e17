// A tutorial shows a dialog's recorded Move and Resize as a user would make
// them: the pointer takes the frame's zone with its sizing cursor, an
// outline travels to the new rectangle on the toolkit's clock, then the
// dialog takes the rectangle. The desktop's outline and pointer operations
// are heard by a probe standing in for the desktop's class.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "comp_fixture.h"
#include "plat/crtfile.h"
#include "plat/wm_timer.h"
#include "testkit/tempdir.h"
#include "uicomponents/dialog.h"
#include "uikernel/attrcore.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uiplatform/cursors.h"
#include "uiplatform/graphics.h"
#include "uiplatform/services.h"
#include "uiresources/playback_upcalls.h"
#include "uiresources/trail.h"
#include "uiresources/trailcoord.h"

namespace dialog_replay_tests {
namespace {

using comp_tests::CompTest;
using comp_tests::Mode;
using comp_tests::stderr_of;

constexpr int kOpReplay = 2182, kActResize = 6, kActMove = 12, kKeep = -32768;
constexpr int kXPos = 21, kYPos = 22, kDelay = 122, kDialogStyle = 16, kModeless = 1, kTopDecor = 149,
              kBottomDecor = 150, kLeftDecor = 151, kRightDecor = 152, kListItemHeight = 290;

// What the desktop was asked: each outline (its rectangles) with the
// cursor shown then, and each pointer motion (x, y, flag).
struct Heard {
  std::vector<std::vector<ui_rect_t>> outlines;
  std::vector<std::string> cursors;
  std::vector<std::vector<int>> moves;
  std::vector<DWORD> times;  // the clock at each outline
};
Heard g_heard;
DWORD g_elapsed = 0;
int desktop_probe(DBHandle, int operation, ui_arg_cursor* args) {
  if (operation == 2064) {
    ui_arg_cursor peek(*args);
    const auto* rects = static_cast<const ui_rect_t*>(peek.next_ptr());
    const int count = peek.next_int();
    g_heard.outlines.emplace_back(rects, rects + count);
    g_heard.times.push_back(g_elapsed);
    const char* cursor = _ui_get_cursor_name();
    g_heard.cursors.emplace_back(cursor != nullptr ? cursor : "");
    return 0;
  }
  if (operation == 2185) {
    ui_arg_cursor peek(*args);
    const int x = peek.next_int(), y = peek.next_int();
    g_heard.moves.push_back({x, y, peek.next_int()});
    return 0;
  }
  return 0;
}

// The desktop's stand-in class with a Delay, its operations heard.
int desktop_setup(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b, ui_instance_methods* m) {
  if (comp_tests::dialog_setup(class_key, a, b, m) != 0) return -1;
  comp_tests::value(class_key, kDelay, comp_tests::word(0));
  m->do_operation = desktop_probe;
  return 0;
}

// The clock moves while the windows are redrawn during a wait: by g_tick
// milliseconds, and once by g_jump after the first step was drawn.
DWORD g_tick = 0, g_jump = 0;
void clock_redraw() {
  DWORD step = g_tick;
  if (g_heard.outlines.size() >= 2) {
    step += g_jump;
    g_jump = 0;
  }
  g_elapsed += step;
  plat::advance_clock(step);
}

const char* g_tutorial = nullptr;
const char* replay_options(const char* name) {
  const std::string n = name;
  if (n == "UI_TRAIL_TUTORIAL") return g_tutorial;
  if (n == "UI_SIMULATED_CURSOR") return "F";
  return comp_tests::lt_options(name);
}
int a_display() { return 1; }
double as_pixels(double value, int) { return value; }

int* g_loop_word = nullptr;
void* trail_ended(void*, void*) {
  if (g_loop_word != nullptr) *g_loop_word = -1;
  return nullptr;
}

class ReplayTest : public CompTest {
 protected:
  ui_get_methods_fn dialog_provider() const override { return _ui_dialog_get_methods; }
  ui_get_methods_fn desktop_provider() const override { return desktop_setup; }
  void SetUp() override {
    _ui_trail_reset();
    CompTest::SetUp();
    if (HasFatalFailure()) return;
    g_tutorial = nullptr;
    ui_platform_upcalls options{};
    options._ui_getenv_hidden = replay_options;
    saved_options_ = ui_platform_upcalls_install(options);
    ui_playback_upcalls playback{};
    playback.display_present = a_display;
    playback.units_to_pixels = as_pixels;
    saved_playback_ = ui_playback_upcalls_install(playback);
    g_tick = 0;
    g_jump = 0;
    g_elapsed = 0;
    const DBHandle desktop = _ui_krn_get_desktop();
    g_heard = {};
    d_ = add(desktop, "rp", "Dialog");
    ASSERT_NE(d_, DB_HANDLE_ERROR);
    set(d_, kDialogStyle, kModeless);
    const DBHandle b = add(d_, "rp_box", "Slider");
    for (auto [id, v] : {std::pair{comp_tests::kInitWidth, 160}, {comp_tests::kInitHeight, 100},
                         {comp_tests::kAttachLeft, 1}, {comp_tests::kAttachRight, 1}, {comp_tests::kAttachTop, 1},
                         {comp_tests::kAttachBottom, 1}}) {
      set(b, id, v);
    }
    ASSERT_EQ(_ui_krn_grid_insert(b, nullptr, 0, 0, 1, 1, 1, 1), 0);
    stderr_of([&] {
      EXPECT_EQ(_ui_krn_realize_sub_tree(d_, nullptr), 0);
      EXPECT_EQ(_ui_krn_manage_sub_tree(d_), 0);
    });
    place_at({200, 150, 160, 100});
  }
  void TearDown() override {
    _ui_krn_global_remove_action(56, trail_ended);
    _ui_trail_reset();
    tc_close_input();
    ui_playback_upcalls_install(saved_playback_);
    ui_platform_upcalls_install(saved_options_);
    _ui_set_cursor_name(nullptr, 0);
    CompTest::TearDown();
  }
  void place_at(const ui_rect_t& r) {
    set(d_, kXPos, r.x);
    set(d_, kYPos, r.y);
    stderr_of([&] { ASSERT_EQ(_ui_krn_resize(d_, r.x, r.y, r.width, r.height), 0); });
    g_heard = {};
  }
  ui_rect_t rect() const {
    return {get(d_, kXPos), get(d_, kYPos), get(d_, comp_tests::kWidth), get(d_, comp_tests::kHeight)};
  }
  int replay(int action, int x, int y, int width = kKeep, int height = kKeep) {
    // The windows' redraw moves the clock while the replay runs.
    ui_tools_upcalls tools{};
    tools._ui_redraw_all_windows = clock_redraw;
    const ui_tools_upcalls before = ui_tools_upcalls_install(tools);
    int result = -9;
    last_err_ = stderr_of([&] {
      result = action == kActMove ? _ui_krn_class_do_operation(d_, kOpReplay, action, x, y)
                                  : _ui_krn_class_do_operation(d_, kOpReplay, action, x, y, width, height);
    });
    ui_tools_upcalls_install(before);
    return result;
  }
  // The width of the outline's frame drawn by each step, in order.
  static std::vector<int> step_widths() {
    std::vector<int> widths;
    for (const auto& o : g_heard.outlines) {
      if (o.size() == 8) widths.push_back(o[4].width);
    }
    return widths;
  }

  DBHandle d_ = DB_HANDLE_ERROR;
  std::string last_err_;
  ui_platform_upcalls saved_options_{};
  ui_playback_upcalls saved_playback_{};
};

bool same(const ui_rect_t& a, const ui_rect_t& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

TEST_P(ReplayTest, ATutorialTrailMovesAndResizesTheDialogToTheRecordedRectangle) {
  g_tutorial = "1";
  // A directory of its own: test programs of other runs play trails too.
  const zvt::TempDir dir("dialog_replay");
  const std::string file = dir.file("dialog_replay.txt");
  zvt::FileText(file) << "!UI trail file version 1\n!Application name  `app`\n"
                       << "~ Resize `rp` `rp` 4 230.0 170.0 260.0 150.0\n";
  ASSERT_EQ(_ui_krn_global_add_action(56, trail_ended, nullptr, nullptr), 0);
  const std::string err = stderr_of([&] {
    zvt::CaptureStd echo(1);
    ASSERT_EQ(_ui_trail_set_input_file(file.c_str()), 0);
    int word = 0;
    g_loop_word = &word;
    _ui_krn_event_loop(0, &word);
    g_loop_word = nullptr;
  });
  plat::remove_name(file.c_str());
  EXPECT_TRUE(same(rect(), {230, 170, 260, 150}))
      << rect().x << " " << rect().y << " " << rect().width << " " << rect().height << "\n" << err;
  ASSERT_FALSE(g_heard.outlines.empty()) << "the frame was shown travelling\n" << err;
  EXPECT_EQ(g_heard.cursors.front(), "UI NWSE size cursor image");
}

// The zone a user would drag for each change: the pointer goes to its
// point on the frame with the zone's cursor, and the dialog ends at the
// new rectangle; -32768 keeps a value, and no change does nothing.
TEST_P(ReplayTest, EachChangeTakesTheFrameAtItsZoneWithItsCursor) {
  struct Case {
    const char* what;
    int action, x, y, width, height;
    int zone;  // 0: nothing happens
    const char* cursor;
    ui_rect_t after;
  };
  const Case cases[] = {
      {"taller", kActResize, kKeep, kKeep, kKeep, 130, 8, "UI vert size cursor image", {200, 150, 160, 130}},
      {"wider", kActResize, kKeep, kKeep, 190, kKeep, 6, "UI horz size cursor image", {200, 150, 190, 100}},
      {"wider to the left", kActResize, 170, kKeep, 190, kKeep, 4, "UI horz size cursor image", {170, 150, 190, 100}},
      {"bottom right", kActResize, kKeep, kKeep, 190, 130, 9, "UI NWSE size cursor image", {200, 150, 190, 130}},
      {"bottom left", kActResize, 170, kKeep, 190, 130, 7, "UI NESW size cursor image", {170, 150, 190, 130}},
      {"top right", kActResize, kKeep, 120, 190, 130, 3, "UI NESW size cursor image", {200, 120, 190, 130}},
      {"top left", kActResize, 170, 120, 190, 130, 1, "UI NWSE size cursor image", {170, 120, 190, 130}},
      {"moved", kActMove, 230, 180, 0, 0, 5, "UI all size cursor image", {230, 180, 160, 100}},
      {"moved down only", kActMove, kKeep, 180, 0, 0, 5, "UI all size cursor image", {200, 180, 160, 100}},
      {"taller from the top", kActResize, kKeep, 120, kKeep, 130, 2, "UI vert size cursor image",
       {200, 120, 160, 130}},
      {"the same rectangle", kActResize, 200, 150, 160, 100, 0, "", {200, 150, 160, 100}},
      {"a move to where it is", kActMove, 200, kKeep, 0, 0, 0, "", {200, 150, 160, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    place_at({200, 150, 160, 100});
    int sx = 0, sy = 0;
    _ui_get_screen_pos(d_, &sx, &sy);
    EXPECT_EQ(replay(c.action, c.x, c.y, c.width, c.height), 0) << last_err_;
    EXPECT_TRUE(same(rect(), c.after)) << rect().x << " " << rect().y << " " << rect().width << " " << rect().height;
    if (c.zone == 0) {
      EXPECT_TRUE(g_heard.outlines.empty() && g_heard.moves.empty());
      continue;
    }
    const int column = (c.zone - 1) % 3, row = (c.zone - 1) / 3;
    const int zx = column == 0 ? -get(d_, kLeftDecor) : column == 2 ? 160 + get(d_, kRightDecor) : 80;
    const int zy = row == 0   ? -get(d_, kTopDecor)
                   : row == 2 ? 100 + get(d_, kListItemHeight) + get(d_, kBottomDecor)
                              : 50;
    // Without a display the dialog cannot be seen: the pointer stays.
    if (GetParam().display != 0) {
      ASSERT_FALSE(g_heard.moves.empty()) << last_err_;
      EXPECT_EQ(g_heard.moves.front(), (std::vector<int>{sx + zx, sy + zy, 1}));
    }
    ASSERT_FALSE(g_heard.cursors.empty());
    EXPECT_EQ(g_heard.cursors.front(), c.cursor);
    EXPECT_EQ(_ui_get_cursor_name(), nullptr) << "the cursor is reset at the end";
  }
}

// The steps follow the clock: on time every step is drawn in order; a
// clock that runs ahead skips the steps whose time has passed; without a
// Delay one step is drawn. The toolkit's clock is the window system's
// (the virtual clock here) only where there is a display.
using ReplayClockTest = ReplayTest;
TEST_P(ReplayClockTest, StepsFollowTheClockAndLateStepsAreSkipped) {
  // A tutorial redraws the windows while it waits, which moves the clock.
  g_tutorial = "1";
  _ui_trail_reset();
  const DBHandle desktop = _ui_krn_get_desktop();
  const int decor = get(d_, kLeftDecor) + get(d_, kRightDecor);
  std::vector<int> all;
  for (int w = 161; w <= 200; ++w) all.push_back(w + decor);

  // Without a Delay: one step, then the final rectangle.
  set(desktop, kDelay, 0);
  EXPECT_EQ(replay(kActResize, kKeep, kKeep, 200, kKeep), 0);
  EXPECT_EQ(step_widths(), std::vector<int>{all.front()});
  EXPECT_EQ(g_heard.outlines.back().size(), 4u) << "the last outline is erased";
  EXPECT_EQ(get(d_, comp_tests::kWidth), 200);

  // On time: all forty steps, one pixel apart, the last drawn late in
  // the animation.
  set(desktop, kDelay, 2000);
  place_at({200, 150, 160, 100});
  g_tick = 1;
  g_elapsed = 0;
  EXPECT_EQ(replay(kActResize, kKeep, kKeep, 200, kKeep), 0);
  EXPECT_EQ(step_widths(), all);
  EXPECT_EQ(get(d_, comp_tests::kWidth), 200);
  ASSERT_GE(g_heard.times.size(), 3u);
  const DWORD whole = g_heard.times[g_heard.times.size() - 2];
  ASSERT_GE(whole, 39u) << "a step waits its turn on the clock";

  // The clock jumps half the way during the first step: the steps before
  // the half are skipped.
  place_at({200, 150, 160, 100});
  g_jump = whole / 2;
  EXPECT_EQ(replay(kActResize, kKeep, kKeep, 200, kKeep), 0);
  const std::vector<int> jumped = step_widths();
  ASSERT_GE(jumped.size(), 2u);
  EXPECT_EQ(jumped[0], all[0]);
  EXPECT_GE(jumped[1], all[15]);
  EXPECT_LE(jumped[1], all[23]);
  EXPECT_LT(jumped.size(), 30u);
  EXPECT_EQ(get(d_, comp_tests::kWidth), 200);

  // A jump past the end: the first step only.
  place_at({200, 150, 160, 100});
  g_jump = whole * 4;
  EXPECT_EQ(replay(kActResize, kKeep, kKeep, 200, kKeep), 0);
  EXPECT_EQ(step_widths(), std::vector<int>{all.front()});
  EXPECT_EQ(get(d_, comp_tests::kWidth), 200);
}

INSTANTIATE_TEST_SUITE_P(Modes, ReplayTest, ::testing::Values(Mode{0, false}, Mode{2, false}));
INSTANTIATE_TEST_SUITE_P(Windows, ReplayClockTest, ::testing::Values(Mode{2, false}));

}  // namespace
}  // namespace dialog_replay_tests
