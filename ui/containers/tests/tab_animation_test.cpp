// A collapsable Tab that switches to a page of another size moves to the
// new size over the back end's tween, frame by frame on the virtual
// clock: the new page is laid out for the end size at once, a new switch
// stops the running animation, and a trail being read resizes at once. These
// cases run in a process of their own, with resize animation switched on.
#include <algorithm>
#include <string>
#include <vector>

#include "tab_fixture.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uiplatform/timers.h"
#include "uiresources/trail.h"
#include "uistyles/styles.h"
#include "plat/gdi.h"
#include "plat/window.h"
#include "uiplatform/view_tree.h"

namespace tab_tests {
namespace {

const char* (*g_options)(const char*) = nullptr;
const char* with_animation(const char* name) {
  if (std::string(name) == "UI_RESIZE_ANIMATION") return "T";
  return g_options != nullptr ? g_options(name) : nullptr;
}

class TabAnimationTest : public TabTest {
 public:
  void SetUp() override {
    TabTest::SetUp();
    if (HasFatalFailure()) return;
    if (g_options == nullptr) {
      g_options = ui_platform_upcalls_current()._ui_getenv_hidden;
      ui_platform_upcalls rows{};
      rows._ui_getenv_hidden = with_animation;
      ui_platform_upcalls_install(rows);
    }
    ASSERT_EQ(_ui_use_resize_animation(), 1) << "the switch is read once, before any dialog";
  }

  /// p1 holds four buttons, p2 and p3 one: p1 is the tallest page. The
  /// pages show at once, so that only the Tab animates.
  DBHandle collapsable() {
    page_buttons = 4;
    return tab(std::string(kThree) + "(t.Collapsable 1) (t.FixedWidth 1)", nullptr, "p1 p2 p3",
               {" (.Mapped 1)", " (.Mapped 1)", " (.Mapped 1)"});
  }
  static bool running(DBHandle t) { return _ui_attr_retrieve_ptr(t, UI_tab_animation_data_Attr) != nullptr; }
  static void switch_to(DBHandle t, char16_t mnemonic) {
    _ui_krn_get_methods(t)->mnemonic(t, mnemonic);
    pump();
  }
  /// The Tab's height after each 5 ms of the clock until the animation
  /// ends (at most limit frames).
  static std::vector<int> run_out(DBHandle t, int limit = 100) {
    std::vector<int> heights;
    while (running(t) && static_cast<int>(heights.size()) < limit) {
      zvt::wait_ms(5);
      heights.push_back(box(t).h);
    }
    return heights;
  }
};

TEST_P(TabAnimationTest, ASwitchMovesTheSizeFrameByFrame) {
  const DBHandle t = collapsable();
  ASSERT_NE(t, DB_HANDLE_ERROR);
  const Box tall = box(t);
  switch_to(t, u't');
  ASSERT_EQ(selected(t), "p2");
  ASSERT_TRUE(running(t));
  EXPECT_EQ(box(t), tall) << "no frame has run yet";
  const int target = box(find(t, "p2")).h;
  EXPECT_LT(target, tall.h) << "the new page is laid out for the end size at once";
  EXPECT_EQ(box(find(t, "p1")).h, tall.h) << "the old page keeps its size";
  const std::vector<int> heights = run_out(t);
  EXPECT_EQ(heights.size(), 30u) << "150 ms of the virtual clock in steps of 5 ms";
  ASSERT_GE(heights.size(), 3u);
  EXPECT_LT(heights[1], tall.h);
  EXPECT_GT(heights[1], target) << "between the two sizes";
  EXPECT_TRUE(std::is_sorted(heights.rbegin(), heights.rend())) << "shrinking all the way";
  EXPECT_EQ(heights.back(), target) << "the last frame gives the end size";
  EXPECT_EQ(box(t).w, tall.w) << "the widest page's width stays";
  EXPECT_EQ(get(t, UI_min_height_Attr), get(find(t, "p2"), UI_min_height_Attr));
}

TEST_P(TabAnimationTest, ANewSwitchStopsTheRunningAnimation) {
  const DBHandle t = collapsable();
  ASSERT_NE(t, DB_HANDLE_ERROR);
  const int tall = box(t).h;
  switch_to(t, u't');
  zvt::wait_ms(5);
  zvt::wait_ms(5);
  const int midway = box(t).h;
  ASSERT_LT(midway, tall);
  switch_to(t, u'o');
  ASSERT_EQ(selected(t), "p1");
  ASSERT_TRUE(running(t)) << "a new animation, back to the tall page";
  EXPECT_EQ(box(t).h, midway) << "it starts where the stopped one was";
  const std::vector<int> heights = run_out(t);
  EXPECT_EQ(heights.size(), 30u);
  EXPECT_TRUE(std::is_sorted(heights.begin(), heights.end()));
  EXPECT_EQ(box(t).h, tall);
}

TEST_P(TabAnimationTest, APlayedSelectionResizesAtOnce) {
  const DBHandle t = collapsable();
  ASSERT_NE(t, DB_HANDLE_ERROR);
  const int tall = box(t).h;
  const std::string line =
      "~ Select `" + std::string(db_key_name(_ui_krn_get_device(t))) + "` `t` 1 `p3`\n";
  // The host says a trail is read while the line plays.
  _ui_trail_set_reading_query([] { return 1; });
  _ui_trail_replay_line(std::u16string(line.begin(), line.end()).c_str());
  _ui_trail_set_reading_query(nullptr);
  pump();
  ASSERT_EQ(selected(t), "p3");
  EXPECT_FALSE(running(t));
  EXPECT_LT(box(t).h, tall);
  EXPECT_EQ(box(t).h, box(find(t, "p3")).h);
}

}  // namespace

// The Tab's colour at (x, y) of its own, as its top-level window shows it.
uint32_t shown(DBHandle t, int x, int y) {
  auto** p = static_cast<void**>(_ui_attr_retrieve_ptr(t, UI_class_parts_Attr));
  POINT at{x, y};
  HWND top = nullptr;
  if (zvt::started_ui_mode() == Mode::views) {
    auto* v = static_cast<ui_view_t*>(p[0]);
    _ui_view_translate(nullptr, v, &at.x, &at.y);
    top = _ui_view_root_host(v)->window;
  } else {
    MapWindowPoints(static_cast<HWND>(p[0]), GetAncestor(static_cast<HWND>(p[0]), GA_ROOT), &at, 1);
    top = GetAncestor(static_cast<HWND>(p[0]), GA_ROOT);
  }
  plat::Pixels px;
  if (!plat::window_pixels(top, false, px) || at.x < 0 || at.y < 0 || at.x >= px.width || at.y >= px.height)
    return 0;
  return px.argb[static_cast<size_t>(at.y * px.width + at.x)] & 0xFFFFFF;
}

// A decorated Tab draws the style's Body part under its page and its Page
// part round it. While it shrinks to a shorter page the page has its end
// size at once: the frame is painted up to the page's own edge, not up to
// the edge of the Tab's page area of the moment.
TEST_P(TabAnimationTest, WhileTheSizeRunsThePageKeepsItsOwnSize) {
  ASSERT_GE(_ui_style_load_file("tabparts.sdf", 0, -1,
                                "[TabTopPage]\nBGColor = Green\n[TabTopBody]\nBGColor = Blue\n"),
            0);
  page_buttons = 4;
  const DBHandle t = tab(std::string(kThree) + "(t.Collapsable 1) (t.FixedWidth 1) (t.Decorated 1) "
                             "(t.Style \"tabparts.sdf\")",
                         nullptr, "p1 p2 p3", {" (.Mapped 1)", " (.Mapped 1)", " (.Mapped 1)"});
  ASSERT_NE(t, DB_HANDLE_ERROR);
  constexpr uint32_t kGreen = 0x00FF00, kBlue = 0x0000FF;
  const Box tall = box(find(t, "p1"));
  // Beside the page's buttons, inside the page.
  EXPECT_EQ(shown(t, tall.right() - 2, tall.bottom() - 2), kBlue) << "the Body under the page";
  switch_to(t, u't');
  ASSERT_TRUE(running(t));
  zvt::wait_ms(5);
  zvt::wait_ms(5);
  pump();
  ASSERT_TRUE(running(t));
  const Box page = box(find(t, "p2")), now = box(t);
  ASSERT_LT(page.bottom() + 4, tall.bottom()) << "the new page is the shorter";
  ASSERT_GT(now.h, page.bottom() + 8) << "midway the Tab is taller than the page and its frame";
  EXPECT_EQ(shown(t, page.right() - 2, page.bottom() - 2), kBlue) << "the Body under the new page";
  EXPECT_EQ(shown(t, page.right() - 2, page.bottom() + 4), kGreen) << "the frame below the page's own edge";
  run_out(t);
  EXPECT_EQ(shown(t, page.right() - 2, page.bottom() - 2), kBlue);
}

INSTANTIATE_TEST_SUITE_P(Windows, TabAnimationTest, ::testing::Values(Mode::windows));
INSTANTIATE_TEST_SUITE_P(Views, TabAnimationTest, ::testing::Values(Mode::views));

}  // namespace tab_tests
