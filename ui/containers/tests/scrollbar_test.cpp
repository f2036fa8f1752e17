// The ScrollBar made from resource texts: its position snapped to the
// intervals and the page, the refused changes and their messages, the
// layout of its parts as the window system holds them, and presses,
// drags, keys and the wheel with the actions they fire.
#include <cstring>

#include "sbar_fixture.h"
#include "uicomponents/dialog_blocking.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/operations.h"

namespace sbar_tests {
namespace {

constexpr int kTop = UI_max_integer_Attr;

// A range of 0 to 100 in that many intervals with that page.
std::string percent(int intervals = 100, int page = 20) {
  return "(sb.MinInteger 0) (sb.MaxInteger 100) (sb.Intervals " + std::to_string(intervals) +
         ") (sb.PageIntervals " + std::to_string(page) + ") ";
}

void store(DBHandle c, int attribute, int value);

struct ValueCase {
  const char* resources;
  int made;     // Integer after the set-up
  int set;      // then set by the application to
  int snapped;  // and stored as
};

TEST_P(ScrollBarTest, ThePositionIsSnappedToTheIntervalsAndThePage) {
  const ValueCase cases[] = {
      // The largest position leaves room for the page.
      {"(sb.MinInteger 0) (sb.MaxInteger 100) (sb.Intervals 100) (sb.PageIntervals 20) (sb.Integer "
       "95)",
       80, 10, 10},
      // Bounds in either order: the range runs down from 100.
      {"(sb.MinInteger 100) (sb.MaxInteger 0) (sb.Intervals 100) (sb.PageIntervals 20) (sb.Integer "
       "5)",
       20, 97, 97},
      // Steps of 10: 37 lies nearer 40, which is beyond it, so 30.
      {"(sb.MinInteger 0) (sb.MaxInteger 100) (sb.Intervals 10) (sb.PageIntervals 2) (sb.Integer "
       "37)",
       30, 79, 70},
      // No position given: Min, or 0 in the default range.
      // Page 1 of 10 intervals leaves 19; 65535 intervals with a page of 6553
      // leave 58982.
      {"(sb.MinInteger 10) (sb.MaxInteger 20)", 10, 20, 19},
      {"", 0, 32767, 26214},
  };
  for (const ValueCase& t : cases) {
    SCOPED_TRACE(t.resources);
    const DBHandle sb = bar(t.resources);
    ASSERT_NE(sb, DB_HANDLE_ERROR);
    EXPECT_EQ(get(sb, UI_integer_Attr), t.made);
    EXPECT_EQ(modify(sb, UI_integer_Attr, t.set), "");
    EXPECT_EQ(get(sb, UI_integer_Attr), t.snapped);
  }
}

// Intervals 0 as a containing component stores it (the Tree gives the
// range of an empty tree; resource texts and the application's checks
// refuse it): one position is left, the Min end, never one computed from a
// division by 0.
void store(DBHandle c, int attribute, int value) {
  _ui_attr_modify_int(c, attribute, reinterpret_cast<const void*>(static_cast<intptr_t>(value)));
}

TEST_P(ScrollBarTest, NoIntervalsLeaveOnePositionTheMinEnd) {
  const DBHandle sb = bar("(sb.MinInteger 10) (sb.MaxInteger 110) (sb.Integer 60)");
  ASSERT_NE(sb, DB_HANDLE_ERROR);
  store(sb, UI_intervals_Attr, 0);
  EXPECT_EQ(modify(sb, UI_integer_Attr, 70), "");
  EXPECT_EQ(get(sb, UI_integer_Attr), 10);
  EXPECT_EQ(_ui_krn_do_operation(sb, UI_increment_integer_Op, 30), 0);
  EXPECT_EQ(get(sb, UI_integer_Attr), 10);
}

TEST_P(ScrollBarTest, RangeChangesKeepTheIntervalsThePageAndThePositionInside) {
  const DBHandle sb = bar(percent() + "(sb.Integer 60) (sb.LineIntervals 5)");
  ASSERT_NE(sb, DB_HANDLE_ERROR);
  // A smaller range lowers the intervals to it, the page to those, and the
  // position into what is left.
  EXPECT_EQ(modify(sb, kTop, 10), "");
  EXPECT_EQ(get(sb, UI_intervals_Attr), 10);
  EXPECT_EQ(get(sb, UI_page_intervals_Attr), 10);
  EXPECT_EQ(get(sb, UI_integer_Attr), 0);
  EXPECT_EQ(modify(sb, UI_line_intervals_Attr, 50), "");
  EXPECT_EQ(get(sb, UI_line_intervals_Attr), 10);
  // The operation steps by a delta, within the page.
  EXPECT_EQ(modify(sb, kTop, 100), "");
  EXPECT_EQ(get(sb, UI_intervals_Attr), 10);
  EXPECT_EQ(modify(sb, UI_intervals_Attr, 100), "");
  EXPECT_EQ(modify(sb, UI_page_intervals_Attr, 20), "");
  EXPECT_EQ(_ui_krn_do_operation(sb, UI_increment_integer_Op, 30), 0);
  EXPECT_EQ(get(sb, UI_integer_Attr), 30);
  EXPECT_EQ(_ui_krn_do_operation(sb, UI_increment_integer_Op, 500), 0);
  EXPECT_EQ(get(sb, UI_integer_Attr), 80);
}

struct RefusalCase {
  int attribute;
  intptr_t value;
  const char* message;
};

TEST_P(ScrollBarTest, RefusedChangesSayWhyAndChangeNothing) {
  std::string messages;
  // Too many intervals in the resources: said, and the set-up goes on.
  const DBHandle wide = bar("(sb.MinInteger 0) (sb.MaxInteger 10) (sb.Intervals 20)", &messages);
  EXPECT_NE(
      messages.find(
          "scrollbar_init_resource - number of intervals specified is > range of the scrollbar"),
      std::string::npos)
      << messages;
  ASSERT_NE(wide, DB_HANDLE_ERROR);
  EXPECT_EQ(modify(wide, UI_integer_Attr, 7), "");
  EXPECT_EQ(get(wide, UI_integer_Attr), 7);

  const DBHandle sb = bar(percent() + "(sb.Integer 40)");
  ASSERT_NE(sb, DB_HANDLE_ERROR);
  // Without graphics nothing is managed below the dialog: the bar's shape
  // may still change there.
  ASSERT_EQ(_ui_krn_is_managed(sb), windowed() ? 1 : 0);
  const RefusalCase cases[] = {
      {UI_orientation_Attr, 1, "Cannot modify Orientation after managing ScrollBar"},
      {UI_length_Attr, 20, "Cannot modify Length after managing ScrollBar"},
      {UI_font_class_Attr, 1, "Cannot modify FontClass after managing ScrollBar"},
      {UI_integer_Attr, 101,
       "scrollbar_validate - integer value specified is outside of the current range"},
      {UI_intervals_Attr, 101,
       "scrollbar_validate - number of intervals specified is greater than the range"},
  };
  for (const RefusalCase& t : cases) {
    if (!windowed() && std::strstr(t.message, "after managing") != nullptr) continue;
    SCOPED_TRACE(t.message);
    const int before = get(sb, t.attribute);
    const std::string said = modify(sb, t.attribute, t.value);
    EXPECT_NE(said.find(t.message), std::string::npos) << said;
    EXPECT_EQ(get(sb, t.attribute), before);
  }
  EXPECT_EQ(get(sb, UI_integer_Attr), 40);
}

TEST_P(ScrollBarTest, ItAsksForItsLengthInCharactersAlongAndItsWidestPartAcross) {
  if (!windowed()) GTEST_SKIP() << "no fonts or parts to measure without graphics";
  auto size_of = [this](const char* resources) {
    const DBHandle sb = bar(resources);
    int size[2] = {}, preferred[2] = {};
    EXPECT_EQ(_ui_krn_get_size(sb, size, preferred), 0);
    EXPECT_EQ(size[0], preferred[0]);
    EXPECT_EQ(size[1], preferred[1]);
    return std::pair{size[0], size[1]};
  };
  const auto [w10, h10] = size_of("(sb.Orientation 1) (sb.Length 10)");
  const auto [w20, h20] = size_of("(sb.Orientation 1) (sb.Length 20)");
  const auto [along, across] = size_of("(sb.Orientation 0) (sb.Length 10)");
  EXPECT_GT(w10, 0);
  EXPECT_GT(h10, 0);
  EXPECT_EQ(h20, 2 * h10);
  EXPECT_EQ(w20, w10);
  EXPECT_EQ(along, h10);
  EXPECT_EQ(across, w10);
}

// ---- Layout ------------------------------------------------------------------------------------

struct LayoutCase {
  std::string resources;
  int width, height;
  RECT increase, decrease, thumb;
  int intervals = -1;  // stored by a containing component when not -1
};

TEST_P(ScrollBarTest, ThePartsLieWhereTheLayoutPutsThem) {
  if (!windowed()) GTEST_SKIP() << "no native parts without graphics";
  // Arrows and the natural thumb of 20, as the MenuPane asks; a trough of
  // 160 whose thumb is at least 8 and moves over 160 - thumb.
  const std::string v = "(sb.Orientation 1) ";
  const LayoutCase cases[] = {
      {percent() + v + "(sb.Integer 0)",
       20,
       200,
       {0, 0, 20, 20},
       {0, 180, 20, 200},
       {0, 148, 20, 180}},
      {percent() + v + "(sb.Integer 40)",
       20,
       200,
       {0, 0, 20, 20},
       {0, 180, 20, 200},
       {0, 84, 20, 116}},
      {percent() + v + "(sb.Integer 80)",
       20,
       200,
       {0, 0, 20, 20},
       {0, 180, 20, 200},
       {0, 20, 20, 52}},
      {percent(100, 100) + v, 20, 200, {0, 0, 20, 20}, {0, 180, 20, 200}, {0, 20, 20, 180}},
      {percent(100, 1) + v + "(sb.Integer 99)",
       20,
       200,
       {0, 0, 20, 20},
       {0, 180, 20, 200},
       {0, 20, 20, 28}},
      // No intervals: the thumb fills the trough.
      {percent() + v, 20, 200, {0, 0, 20, 20}, {0, 180, 20, 200}, {0, 20, 20, 180}, 0},
      // Shorter than its arrows: two halves, no thumb.
      {percent() + v, 20, 30, {0, 0, 20, 15}, {0, 15, 20, 30}, {}},
      // Insensitive: no thumb.
      {percent() + v + "(sb.Sensitive False)", 20, 200, {0, 0, 20, 20}, {0, 180, 20, 200}, {}},
      // Horizontal: Min at the left.
      {percent() + "(sb.Integer 40)", 200, 20, {180, 0, 200, 20}, {0, 0, 20, 20}, {84, 0, 116, 20}},
  };
  for (const LayoutCase& t : cases) {
    SCOPED_TRACE(t.resources);
    const DBHandle sb = bar(t.resources);
    ASSERT_NE(sb, DB_HANDLE_ERROR);
    item_height_20(sb);
    if (t.intervals != -1) store(sb, UI_intervals_Attr, t.intervals);
    place(sb, t.width, t.height);
    const RECT want[] = {t.increase, t.decrease, t.thumb};
    for (int part = 0; part < 3; ++part) {
      const RECT got = part_rect(sb, part);
      EXPECT_EQ(std::memcmp(&got, &want[part], sizeof got), 0)
          << "part " << part << ": " << got.left << "," << got.top << "," << got.right << ","
          << got.bottom;
    }
  }
}

// ---- Input -------------------------------------------------------------------------------------

TEST_P(ScrollBarTest, HoldingAnArrowStepsThenRepeatsWhileThePointerStaysOnIt) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  const DBHandle sb = item_height_20(bar(percent() + "(sb.Orientation 1) (sb.Integer 0)"));
  place(sb, 20, 200);
  bind(sb, {1, 2, 7});
  point_at(sb, 10, 10);
  press(true);
  EXPECT_EQ(get(sb, UI_integer_Attr), 1);
  EXPECT_EQ(seen(), (std::vector<std::string>{"Arm=1"}));
  // Again after the double-click time, then every 50 ms.
  wait_ms(_ui_get_double_click_time() - 1);
  EXPECT_EQ(get(sb, UI_integer_Attr), 1);
  wait_ms(1);
  EXPECT_EQ(get(sb, UI_integer_Attr), 2);
  wait_ms(50);
  wait_ms(50);
  EXPECT_EQ(get(sb, UI_integer_Attr), 4);
  // Off the arrow the repeat stops; back on it, it steps and goes on.
  point_at(sb, 10, 100);
  wait_ms(200);
  EXPECT_EQ(get(sb, UI_integer_Attr), 4);
  point_at(sb, 10, 10);
  EXPECT_EQ(get(sb, UI_integer_Attr), 5);
  wait_ms(50);
  EXPECT_EQ(get(sb, UI_integer_Attr), 6);
  press(false);
  wait_ms(200);
  EXPECT_EQ(get(sb, UI_integer_Attr), 6);
  EXPECT_EQ(seen(), (std::vector<std::string>{"Arm=1", "Update=6", "Disarm=6"}));
}

TEST_P(ScrollBarTest, ATroughPressPagesUntilTheThumbIsUnderThePointer) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  // Page 10: a thumb of 16 over a track of 144 in 90 steps.
  const DBHandle sb = item_height_20(bar(percent(100, 10) + "(sb.Orientation 1)"));
  place(sb, 20, 200);
  bind(sb, {7});
  point_at(sb, 10, 104);
  press(true);
  EXPECT_EQ(get(sb, UI_integer_Attr), 10);
  wait_ms(_ui_get_double_click_time());
  for (int i = 0; i < 4; ++i) wait_ms(50);
  // At 40 the thumb (100..116) lies under the pointer.
  EXPECT_EQ(get(sb, UI_integer_Attr), 40);
  EXPECT_EQ(part_rect(sb, 2).top, 100);
  press(false);
  EXPECT_EQ(seen(), (std::vector<std::string>{"Update=40"}));
}

TEST_P(ScrollBarTest, TheThumbFollowsADragByPixelsAndSnapsAtTheRelease) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  // Horizontal 200 by 20: a thumb of 32 over 128 pixels for 80 steps.
  const DBHandle sb = item_height_20(bar(percent() + "(sb.Integer 0) (sb.Tracking True)"));
  place(sb, 200, 20);
  bind(sb, {1, 2, 7});
  point_at(sb, 30, 10);
  press(true);
  EXPECT_EQ(seen(), (std::vector<std::string>{"Arm=0"}));
  // 21 pixels right: the thumb moves 21, the position 21 * 80 / 128 = 13.
  point_at(sb, 51, 10);
  EXPECT_EQ(part_rect(sb, 2).left, 41);
  EXPECT_EQ(get(sb, UI_integer_Attr), 13);
  press(false);
  // At the release the thumb snaps to 13's place: 13 * 128 / 80 = 20.
  EXPECT_EQ(part_rect(sb, 2).left, 40);
  EXPECT_EQ(seen(), (std::vector<std::string>{"Arm=0", "Update=13", "Disarm=13"}));
}

TEST_P(ScrollBarTest, KeysOnTheFocusedThumbStepAndTheirReleaseEndsTheInteraction) {
  if (!windowed()) GTEST_SKIP() << "no keys without graphics";
  const DBHandle sb =
      item_height_20(bar(percent() + "(sb.Orientation 1) (sb.Integer 50) (sb.LineIntervals 3)"));
  place(sb, 20, 200);
  bind(sb, {1, 2, 7});
  _ui_focus_update(sb);
  pump();
  // A held key repeats as the keyboard repeats it; its release ends it.
  plat::inject_key(VK_UP, true);
  pump();
  plat::inject_key(VK_UP, true);
  pump();
  EXPECT_EQ(get(sb, UI_integer_Attr), 56);
  plat::inject_key(VK_UP, false);
  pump();
  EXPECT_EQ(seen(), (std::vector<std::string>{"Arm=53", "Update=56", "Disarm=56"}));
  // Page and the ends; the ends fire Update at once.
  seen().clear();
  for (int key : {VK_NEXT, VK_END}) {
    plat::inject_key(key, true);
    pump();
    plat::inject_key(key, false);
    pump();
  }
  EXPECT_EQ(get(sb, UI_integer_Attr), 100 - 20);
  EXPECT_EQ(seen(), (std::vector<std::string>{"Arm=36", "Update=36", "Disarm=36", "Update=80"}));
}

TEST_P(ScrollBarTest, AWheelTurnStepsForwardUpAndEndsAfterTheDoubleClickTime) {
  if (!windowed()) GTEST_SKIP() << "no wheel without graphics";
  for (const char* orientation : {"(sb.Orientation 1)", "(sb.Orientation 0)"}) {
    SCOPED_TRACE(orientation);
    seen().clear();
    const DBHandle sb =
        item_height_20(bar(percent() + orientation + " (sb.Integer 50) (sb.LineIntervals 2)"));
    place(sb, 20, 20);
    bind(sb, {1, 2, 7});
    _ui_focus_update(sb);
    point_at(sb, 10, 10);
    // A notch turns three lines (the system's setting) of 2 intervals.
    plat::inject_wheel(120);
    pump();
    EXPECT_EQ(get(sb, UI_integer_Attr), 56);
    plat::inject_wheel(-360);
    pump();
    EXPECT_EQ(get(sb, UI_integer_Attr), 38);
    EXPECT_EQ(seen(), (std::vector<std::string>{"Arm=56"}));
    wait_ms(_ui_get_double_click_time() - 1);
    EXPECT_EQ(seen(), (std::vector<std::string>{"Arm=56"}));
    wait_ms(1);
    EXPECT_EQ(seen(), (std::vector<std::string>{"Arm=56", "Update=38", "Disarm=38"}));
  }
}

TEST_P(ScrollBarTest, AnotherComponentsActionEndsAWheelTurnAndFiresItsPendingUpdate) {
  if (!windowed()) GTEST_SKIP() << "no wheel without graphics";
  std::string said;
  const DBHandle d = dialog(
      "wpress",
      "(Dialog wpress (Components (ScrollBar sb) (PushButton b)) (Resources (.Layout (Grid "
      "(Rows 1) (Cols 1 1) sb b)) " +
          percent() +
          "(sb.Orientation 1) (sb.Integer 50) (sb.LineIntervals 2) (sb.Tracking True) "
          "(sb.UpdateDelay 500) (sb.Length 40) (b.Label \"Go\")))",
      &said);
  ASSERT_NE(d, DB_HANDLE_ERROR) << said;
  const DBHandle sb = item_height_20(find(d, "sb")), b = find(d, "b");
  place(sb, 20, 200);
  bind(sb, {1, 2, 7});
  _ui_focus_update(sb);
  pump();
  point_at(sb, 10, 10);
  plat::inject_wheel(120);
  pump();
  EXPECT_EQ(seen(), (std::vector<std::string>{"Arm=56"}));
  // A click on the button takes the focus from the bar and ends the turn
  // at once: neither the Update delay nor the double-click time has passed.
  point_at(b, 5, 5);
  press(true);
  press(false);
  EXPECT_EQ(seen(), (std::vector<std::string>{"Arm=56", "Update=56", "Disarm=56"}));
  // Nothing is left to fire later.
  wait_ms(_ui_get_double_click_time() + 500);
  EXPECT_EQ(seen().size(), 3u);
}

TEST_P(ScrollBarTest, WhileAnotherDialogBlocksItsOwnTheBarsActionsWaitInTheQueue) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  const DBHandle sb =
      item_height_20(bar(percent() + "(sb.Orientation 1) (sb.AlwaysAvailable True)"));
  place(sb, 20, 200);
  bind(sb, {1, 2, 7});
  const DBHandle blocker = dialog("blocker", "(Dialog blocker (Components (Label l)) (Resources))");
  ASSERT_NE(blocker, DB_HANDLE_ERROR);
  _ui_block_stack_push(blocker);
  point_at(sb, 10, 10);
  // The press reaches the bar (it is always available) and steps; its
  // actions are queued, not run, until the queue is processed.
  const POINT pt = screen_point(sb, 10, 10);
  plat::inject_mouse_move(pt.x, pt.y);
  plat::inject_button(VK_LBUTTON, true);
  plat::inject_button(VK_LBUTTON, false);
  MSG m{};
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    LRESULT result = 0;
    _uint_krn_process_event(&m, nullptr, &result);
  }
  EXPECT_EQ(get(sb, UI_integer_Attr), 1);
  EXPECT_EQ(seen(), std::vector<std::string>{});
  EXPECT_EQ(_ui_queued_action_count(), 3);
  _ui_block_dialog_remove(blocker);
  pump();
  EXPECT_EQ(seen(), (std::vector<std::string>{"Arm=1", "Update=1", "Disarm=1"}));
}

INSTANTIATE_TEST_SUITE_P(NoGraphics, ScrollBarTest, ::testing::Values(Mode::none));
INSTANTIATE_TEST_SUITE_P(Windows, ScrollBarTest, ::testing::Values(Mode::windows));
INSTANTIATE_TEST_SUITE_P(Views, ScrollBarTest, ::testing::Values(Mode::views));

}  // namespace
}  // namespace sbar_tests
