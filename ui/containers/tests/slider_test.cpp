// The Slider made from resource texts: its value on the grid of its
// intervals, the refused changes, the pointer, keys and wheel with the
// Arm, Update and Disarm they fire, trail lines, and the thumb drawn
// exactly where its value puts it.
#include <cstring>

#include "slider_internal.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiresources/trail.h"
#include "uistyles/styles.h"
#include "value_fixture.h"

namespace value_tests {
namespace {

DBHandle slider(ValueTest& t, const std::string& resources, std::string* messages = nullptr) {
  return t.make("Slider", "(v.Length 30) " + resources, messages);
}
const std::string kQuarters = "(v.MinInteger 0) (v.MaxInteger 100) (v.Intervals 4) ";

struct SnapCase {
  const char* resources;
  int made;     // Integer after the set-up
  int set;      // then set by the application to
  int snapped;  // and stored as
};

TEST_P(ValueTest, SliderKeepsItsValueOnTheGridOfItsIntervals) {
  const SnapCase cases[] = {
      // No value: 0 in the default range, else MinInteger.
      {"", 0, 7, 7},
      {"(v.MinInteger 10) (v.MaxInteger 20)", 10, 13, 13},
      // Quarters: a value goes down to the step below it.
      {"(v.MinInteger 0) (v.MaxInteger 100) (v.Intervals 4) (v.Integer 60)", 50, 99, 75},
      // Inverted: 100 at the start, steps toward it.
      {"(v.MinInteger 100) (v.MaxInteger 0) (v.Intervals 4) (v.Integer 60)", 75, 10, 25},
      // No intervals: one per integer, never a division by 0.
      {"(v.MinInteger 0) (v.MaxInteger 10) (v.Intervals 0) (v.Integer 7)", 7, 3, 3},
  };
  for (const SnapCase& t : cases) {
    SCOPED_TRACE(t.resources);
    std::string said;
    const DBHandle s = slider(*this, t.resources, &said);
    ASSERT_NE(s, DB_HANDLE_ERROR) << said;
    EXPECT_EQ(get(s, UI_integer_Attr), t.made);
    EXPECT_EQ(modify(s, UI_integer_Attr, t.set), "");
    EXPECT_EQ(get(s, UI_integer_Attr), t.snapped);
  }
  // A key step or increment moves by whole steps within the bounds.
  const DBHandle s = slider(*this, kQuarters + "(v.Integer 50)");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_do_operation(s, UI_increment_integer_Op, 30), 0);
  EXPECT_EQ(get(s, UI_integer_Attr), 75);
  EXPECT_EQ(_ui_krn_do_operation(s, UI_increment_integer_Op, 2147483647), 0);
  EXPECT_EQ(get(s, UI_integer_Attr), 100);
  EXPECT_EQ(sldr::snap(s, 62, true), 50);
  EXPECT_EQ(sldr::snap(s, 63, true), 75);
}

TEST_P(ValueTest, SliderRefusesChangesWithTheirMessages) {
  const DBHandle s = slider(*this, kQuarters + "(v.Integer 50)");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  const RefusalCase cases[] = {
      {UI_integer_Attr, 101,
       "slider_validate - integer value specified is outside of the current range for slider"},
      {UI_integer_Attr, 65535, "outside of the current range for slider"},
      {UI_min_integer_Attr, -32769,
       "slider_validate - invalid integer value -32769 for attribute: MinInteger"},
      {UI_max_integer_Attr, 0, "cannot set the maximum value to be the same as the minimum value"},
      {UI_min_integer_Attr, 100, "cannot set the minimum value to be the same as the maximum value"},
      {UI_intervals_Attr, 101,
       "slider_validate - number of intervals specified is greater than the range of the slider"},
      {UI_orientation_Attr, 1, "Cannot modify Orientation after managing Slider"},
  };
  for (const RefusalCase& t : cases) {
    if (!windowed() && std::strstr(t.message, "after managing") != nullptr) continue;
    SCOPED_TRACE(t.message);
    const int before = get(s, t.attribute);
    const std::string said = modify(s, t.attribute, t.value);
    EXPECT_NE(said.find(t.message), std::string::npos) << said;
    EXPECT_EQ(get(s, t.attribute), before);
  }
  // A narrower range lowers the intervals and the value into it.
  EXPECT_EQ(modify(s, UI_max_integer_Attr, 2), "");
  EXPECT_EQ(get(s, UI_intervals_Attr), 2);
  EXPECT_EQ(get(s, UI_integer_Attr), 2);
}

// A style whose thumb is a red block of 10 pixels on a blue bar of 4.
void load_colours() {
  ASSERT_GE(_ui_style_load_file("slcolours.sdf", 0, -1,
                                "[SliderHorzButton]\nBGColor = Red\nSize = 10, 0\n"
                                "[SliderHorzButton(Pressed)]\nBGColor = Green\n"
                                "[SliderHorzButton(Disabled)]\nBGColor = Yellow\n"
                                "[SliderVertButton]\nBGColor = Red\nSize = 0, 10\n"
                                "[SliderHorzBar]\nBGColor = Blue\nSize = 0, 4\n"
                                "[SliderVertBar]\nBGColor = Blue\nSize = 4, 0\n"),
            0);
}

// The bounding box of a colour in the component's first 130 x 130 pixels.
RECT box(const picture& p, uint32_t colour) {
  RECT r{1000, 1000, -1, -1};
  for (int y = 0; y < 130; ++y) {
    for (int x = 0; x < 130; ++x) {
      if (p.at(x, y) != colour) continue;
      r.left = std::min<int>(r.left, x), r.top = std::min<int>(r.top, y);
      r.right = std::max<int>(r.right, x + 1), r.bottom = std::max<int>(r.bottom, y + 1);
    }
  }
  return r;
}
::testing::AssertionResult same(const RECT& a, const RECT& b) {
  if (a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.left << ", " << a.top << ", " << a.right << ", "
                                       << a.bottom << ")";
}

TEST_P(ValueTest, SliderThumbIsDrawnExactlyWhereItsValuePutsIt) {
  if (!windowed()) GTEST_SKIP() << "nothing shows without graphics";
  load_colours();
  for (bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    std::string said;
    const DBHandle s = slider(*this,
                              kQuarters + "(v.Integer 25) (v.Style \"slcolours.sdf\") (v.Orientation " +
                                  (vertical ? "1)" : "0)"),
                              &said);
    ASSERT_NE(s, DB_HANDLE_ERROR) << said;
    place(s, vertical ? 24 : 124, vertical ? 124 : 24);
    const picture p = snap(s, vertical ? "slider_vertical" : "slider_horizontal");
    // 120 pixels inside; the thumb's 10 leave 110 of travel, a quarter
    // of which is 27 (from the bottom when vertical).
    const RECT thumb = vertical ? RECT{2, 2 + 110 - 27, 22, 2 + 120 - 27} : RECT{29, 2, 39, 22};
    EXPECT_TRUE(same(box(p, argb(9)), thumb));
    // The bar runs the whole length, 4 across, beside the thumb.
    const RECT bar = vertical ? RECT{10, 2, 14, 122} : RECT{2, 10, 122, 14};
    EXPECT_TRUE(same(box(p, argb(12)), bar));
  }
}

// The thumb's change into a state the style gives a transition time fades
// over that time on the window system's clock; views change at once.
TEST_P(ValueTest, SliderThumbFadesIntoItsHotState) {
  if (!windowed()) GTEST_SKIP() << "nothing shows without graphics";
  ASSERT_GE(_ui_style_load_file("slfade.sdf", 0, -1,
                                "[SliderHorzButton]\nBGColor = Blue\nSize = 10, 0\n"
                                "[SliderHorzButton(Hot)]\nBGColor = Red\nTransitionDuration = 200\n"),
            0);
  const DBHandle s = slider(*this, kQuarters + "(v.Integer 50) (v.Style \"slfade.sdf\")");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  place(s, 124, 24);
  plat::inject_mouse_move(1900, 1000);
  pump();
  // The thumb covers 57 to 67 across the middle row.
  expect_fade(s, 62, 12, "slider");
}

TEST_P(ValueTest, SliderClickInTheTrackJumpsThereAndDragsOn) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  load_colours();
  const DBHandle s = slider(*this, kQuarters + "(v.Integer 50) (v.Style \"slcolours.sdf\")");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  place(s, 124, 24);
  bind(s, {UI_Arm_Action, UI_Disarm_Action, UI_Update_Action});
  // Travel from 7 over 110 pixels: 90 lies nearest 75, 34 nearest 25.
  point_at(s, 90, 5);
  press(true);
  EXPECT_EQ(get(s, UI_integer_Attr), 75);
  const picture pressed = snap(s, "slider_pressed");
  // Windowless views frame the view under the pointer by 2 pixels.
  const int ring = started_mode() == Mode::views ? 2 : 0;
  EXPECT_TRUE(same(box(pressed, argb(10)), RECT{84 + ring, 2 + ring, 94 - ring, 22 - ring}));
  point_at(s, 34, 5);
  EXPECT_EQ(get(s, UI_integer_Attr), 25);
  press(false);
  // The click's Update at once, Arm for the drag, the release's Update.
  EXPECT_EQ(seen(), (std::vector<std::string>{"Update=75", "Arm=75", "Update=25", "Disarm=25"}));
  EXPECT_TRUE(same(box(snap(s, "slider_released"), argb(9)), RECT{29, 2, 39, 22}));
  // Insensitive: drawn so, and a click changes nothing.
  modify(s, UI_sensitive_Attr, 0);
  ASSERT_EQ(get(s, UI_sensitive_Attr), 0);
  EXPECT_TRUE(same(box(snap(s, "slider_insensitive"), argb(11)), RECT{29, 2, 39, 22}));
  point_at(s, 90, 5);
  press(true);
  press(false);
  EXPECT_EQ(get(s, UI_integer_Attr), 25);
}

TEST_P(ValueTest, SliderTrackingFiresUpdateTheDelayAfterTheLastMove) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  load_colours();
  const DBHandle s = slider(*this, kQuarters + "(v.Integer 50) (v.Style \"slcolours.sdf\") "
                                               "(v.Tracking 1) (v.UpdateDelay 200)");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  place(s, 124, 24);
  bind(s, {UI_Arm_Action, UI_Disarm_Action, UI_Update_Action});
  point_at(s, 62, 10);  // the thumb at 50
  press(true);
  point_at(s, 90, 10);
  wait_ms(150);
  point_at(s, 117, 10);
  wait_ms(150);
  EXPECT_EQ(seen(), (std::vector<std::string>{"Arm=50"}));
  wait_ms(60);
  EXPECT_EQ(seen(), (std::vector<std::string>{"Arm=50", "Update=100"}));
  press(false);
  EXPECT_EQ(seen(), (std::vector<std::string>{"Arm=50", "Update=100", "Disarm=100"}));
}

TEST_P(ValueTest, SliderOverNoTravelLeavesItsValue) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  load_colours();
  const DBHandle s = slider(*this, kQuarters + "(v.Integer 50) (v.Style \"slcolours.sdf\")");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  // 6 pixels inside, less than the thumb's 10.
  place(s, 10, 24);
  point_at(s, 2, 10);
  press(true);
  point_at(s, 8, 10);
  press(false);
  EXPECT_EQ(get(s, UI_integer_Attr), 50);
  EXPECT_FALSE(sldr::value_from_point(s, 5, 5));
}

struct WheelCase {
  bool vertical;
  int delta;  // wheel units, positive away from the user
  int integer;
};

TEST_P(ValueTest, SliderWheelTowardTheUserRaisesAHorizontalOneAndLowersAVerticalOne) {
  if (!windowed()) GTEST_SKIP() << "no wheel without graphics";
  const WheelCase cases[] = {{false, -120, 75}, {false, 120, 25}, {true, -120, 25}, {true, 120, 75}};
  for (const WheelCase& t : cases) {
    SCOPED_TRACE(std::to_string(t.vertical) + " " + std::to_string(t.delta));
    seen().clear();
    const DBHandle s = slider(*this, kQuarters + "(v.Integer 50) (v.Orientation " +
                                         (t.vertical ? "1)" : "0)"));
    ASSERT_NE(s, DB_HANDLE_ERROR);
    place(s, t.vertical ? 24 : 124, t.vertical ? 124 : 24);
    bind(s, {UI_Arm_Action, UI_Disarm_Action, UI_Update_Action});
    _ui_focus_update(s);
    point_at(s, 10, 10);
    plat::inject_wheel(t.delta);
    pump();
    EXPECT_EQ(get(s, UI_integer_Attr), t.integer);
    // The interaction ends the double-click time after the last notch.
    const std::string v = std::to_string(t.integer);
    EXPECT_EQ(seen(), (std::vector<std::string>{"Arm=" + v}));
    wait_ms(_ui_get_double_click_time());
    EXPECT_EQ(seen(), (std::vector<std::string>{"Arm=" + v, "Update=" + v, "Disarm=" + v}));
  }
}

TEST_P(ValueTest, SliderArrowKeysStepAndTheApplicationWaitsForTheirRelease) {
  if (!windowed()) GTEST_SKIP() << "no keys without graphics";
  const DBHandle s = slider(*this, kQuarters + "(v.Integer 50)");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  place(s, 124, 24);
  // A press on the thumb gives it the focus.
  point_at(s, 62, 10);
  press(true);
  press(false);
  bind(s, {UI_Arm_Action, UI_Disarm_Action, UI_Update_Action});
  plat::inject_key(VK_RIGHT, true);
  pump();
  EXPECT_EQ(get(s, UI_integer_Attr), 75);
  // Held: the application's value is refused without the slider's word.
  EXPECT_EQ(modify(s, UI_integer_Attr, 0).find("slider_validate"), std::string::npos);
  EXPECT_EQ(get(s, UI_integer_Attr), 75);
  plat::inject_key(VK_RIGHT, false);
  pump();
  EXPECT_EQ(seen(), (std::vector<std::string>{"Arm=75", "Update=75", "Disarm=75"}));
  EXPECT_EQ(modify(s, UI_integer_Attr, 0), "");
  EXPECT_EQ(get(s, UI_integer_Attr), 0);
}

TEST_P(ValueTest, SliderWheelInteractionEndsWithOrWithoutADoubleClickTime) {
  const DBHandle s = slider(*this, kQuarters + "(v.Integer 50) (v.Orientation 1)");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  bind(s, {UI_Arm_Action, UI_Disarm_Action, UI_Update_Action});
  // Up on a vertical slider: one LineIntervals step up.
  EXPECT_EQ(_ui_krn_mousewheel(s, 0, 0, UI_KEY_ID_UP << 16, 3, nullptr), 1);
  pump();
  EXPECT_EQ(get(s, UI_integer_Attr), 75);
  // Without a double-click time (no display) it ends with its step.
  if (_ui_get_double_click_time() > 0) {
    EXPECT_EQ(seen(), (std::vector<std::string>{"Arm=75"}));
    wait_ms(_ui_get_double_click_time());
  }
  EXPECT_EQ(seen(), (std::vector<std::string>{"Arm=75", "Update=75", "Disarm=75"}));
  // At the end nothing moves and nothing is said.
  seen().clear();
  EXPECT_EQ(modify(s, UI_integer_Attr, 100), "");
  EXPECT_EQ(_ui_krn_mousewheel(s, 0, 0, UI_KEY_ID_UP << 16, 3, nullptr), 0);
  pump();
  EXPECT_TRUE(seen().empty());
}

struct TrailCase {
  const char* action;
  const char* value;
  int integer;          // Integer after the line
  const char* message;  // said, "" for nothing
};

TEST_P(ValueTest, SliderTrailLinesCarryTheValueThroughTheClassesChecks) {
  const DBHandle s = slider(*this, kQuarters + "(v.Integer 50)");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  const std::string device = db_key_name(_ui_krn_get_device(s));
  const TrailCase cases[] = {
      {"Update", "75", 75, ""},
      {"Disarm", "25", 25, ""},
      {"Update", "500", 25, "integer value specified is outside of the current range for slider"},
      {"Disarm", "-3", 25, "integer value specified is outside of the current range for slider"},
      {"Update", "65535", 25, "integer value specified is outside of the current range for slider"},
  };
  for (const TrailCase& t : cases) {
    SCOPED_TRACE(std::string(t.action) + " " + t.value);
    const std::string line = std::string("~ ") + t.action + " `" + device + "` `v` " + t.value + "\n";
    const std::u16string wide(line.begin(), line.end());
    zvt::CaptureStd capture(2);
    _ui_trail_replay_line(wide.c_str());
    pump();
    const std::string said = capture.text();
    EXPECT_EQ(get(s, UI_integer_Attr), t.integer);
    if (*t.message == 0) {
      EXPECT_EQ(said.find("slider"), std::string::npos) << said;
    } else {
      EXPECT_NE(said.find(t.message), std::string::npos) << said;
    }
  }
}

}  // namespace
}  // namespace value_tests
