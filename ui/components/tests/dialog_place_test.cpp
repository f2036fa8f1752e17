// Dialog placement from the dialogs' attributes: per-mille and relative
// places with their reports, and cascading among the open devices.
#include <gtest/gtest.h>

#include <string>

#include "comp_fixture.h"
#include "uicomponents/dialog_position.h"
#include "uiplatform/services.h"

namespace dialog_place_tests {

using comp_tests::CompTest;
using comp_tests::Mode;

// Attribute ids as the tests hand them to put, put_text and get; the numbers must match the
// attributes the placement functions read, or a row would set something that has no effect on the
// place.
constexpr int kXPos = 21, kYPos = 22, kWidth = 70, kHeight = 71, kLeftDecor = 151, kRightDecor = 152,
              kTopDecor = 149, kBottomDecor = 150, kHorzPoint = 218, kHorzMethod = 219, kHorzPosition = 220,
              kHorzDialog = 221, kHorzAtPoint = 222, kHorzPosOffset = 223, kVertPoint = 224, kVertPosition = 226;

// Tests write straight into the metrics struct that _ui_get_frame_metrics points to, so the
// fixture copies it before a test and writes the copy back before the base fixture is torn down.
class PlaceTest : public CompTest {
 protected:
  void SetUp() override {
    CompTest::SetUp();
    saved_frame_ = *_ui_get_frame_metrics();
  }
  void TearDown() override {
    *_ui_get_frame_metrics() = saved_frame_;
    CompTest::TearDown();
  }
  static void put(DBHandle key, int id, int value) { set(key, id, value); }
  static void put_text(DBHandle key, int id, const char* text) {
    ASSERT_EQ(_ui_attr_modify_int(key, id, text), 0);
  }
  // The decorations add 4 + 6 across and 20 + 5 down, so a dialog of 200 by 100 has an outer size
  // of 210 by 125, which many expectations below subtract. EXPECT is used because an ASSERT cannot
  // stand in a function that returns a value.
  static DBHandle dialog(const char* name, int width, int height) {
    const DBHandle d = add(_ui_krn_get_desktop(), name, "Dialog");
    EXPECT_NE(d, DB_HANDLE_ERROR);
    put(d, kWidth, width);
    put(d, kHeight, height);
    put(d, kLeftDecor, 4);
    put(d, kRightDecor, 6);
    put(d, kTopDecor, 20);
    put(d, kBottomDecor, 5);
    return d;
  }
  ui_frame_metrics saved_frame_{};
};

TEST_P(PlaceTest, PerMilleAndRelativePlaces) {
  const ui_rect_t monitor{100, 50, 1000, 800};
  _ui_get_frame_metrics()->origin_y = 30;
  const DBHandle d = dialog("d", 200, 100);  // full 210 by 125
  struct Case {
    int position, point;
    bool vertical;
    int expect;
    const char* why;
  };
  // A place is the monitor's origin plus the per-mille share of its extent, less the part of the
  // outer size before the chosen point. Vertically the frame origin of 30 is taken off first: 770
  // remain, half is 385, and centring 125 there gives 50 + 30 + 322 = 402, the half pixel dropped.
  const Case cases[] = {
      {500, 2, false, 100 + 500 - 105, "centred on the monitor's width"},
      {1000, 1, false, 100 + 1000 - 210, "the right edge at the monitor's"},
      {-1, 0, false, UI_POS_UNSET, "no position"},
      {0, 3, true, 50 + 30, "the top below the frame origin"},
      {500, 4, true, 50 + 30 + 385 - 125, "the bottom at the middle of what the origin leaves"},
      {500, 2, true, 50 + 30 + 385 - 63, "centred"},
  };
  for (const Case& c : cases) {
    put(d, c.vertical ? kVertPosition : kHorzPosition, c.position);
    put(d, c.vertical ? kVertPoint : kHorzPoint, c.point);
    int v = 0;
    EXPECT_EQ(c.vertical ? _ui_absolute_ypos(d, &monitor, &v) : _ui_absolute_xpos(d, &monitor, &v), 0);
    EXPECT_EQ(v, c.expect) << c.why;
  }
  // Relative to another dialog: its x, the offset per mille of the width,
  // from its right edge, this dialog's left edge.
  const DBHandle ref = dialog("ref", 100, 100);
  // The offset of 100 per mille is measured on the monitor's width of 1000, not on the reference,
  // and the monitor's own x is not added, as the reference's 300 is already a screen coordinate:
  // 300 + 100 + 110 = 510.
  put(ref, kXPos, 300);
  put(d, kHorzMethod, 1);
  put_text(d, kHorzDialog, "ref");
  put(d, kHorzPosOffset, 100);
  put(d, kHorzPoint, 0);
  put(d, kHorzAtPoint, 1);
  int x = 0;
  EXPECT_EQ(_ui_precise_xpos(d, &monitor, &x), 0);
  EXPECT_EQ(x, 300 + 100 + 110);
  // Now the reference's middle, 110 / 2 = 55, meets this dialog's right edge, so the full 210
  // comes off: 455 - 210 = 245.
  put(d, kHorzAtPoint, 2);
  put(d, kHorzPoint, 1);
  EXPECT_EQ(_ui_relative_xpos(d, &monitor, &x), 0);
  EXPECT_EQ(x, 300 + 100 + 55 - 210);
}

// The failure is reported at each level it passes, from the relative lookup through the x function
// to the whole position, while the y axis is worked out regardless. Both outputs start at 77 so
// that an untouched one would show.
TEST_P(PlaceTest, ARelativePlaceWithoutADialogIsReportedAndZero) {
  const ui_rect_t monitor{0, 0, 1000, 800};
  const DBHandle d = dialog("d", 200, 100);
  put(d, kHorzMethod, 1);
  put_text(d, kHorzDialog, "");
  put(d, kVertPosition, 0);
  put(d, kVertPoint, 3);
  struct Case {
    const char* name;
    const char* message;
  };
  const Case cases[] = {
      {"", "_ui_relative_xpos - no dialog name given for relative positioning of dialog: "},
      {"nowhere", "_ui_relative_xpos - error finding dialog: nowhere, for relative positiong of dialog: "},
  };
  for (const Case& c : cases) {
    put_text(d, kHorzDialog, c.name);
    int x = 77, y = 77;
    int result = 0;
    const std::string err = comp_tests::stderr_of([&] { result = _ui_precise_position(d, &monitor, &x, &y); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(x, 0) << "a known coordinate, not unset";
    EXPECT_EQ(y, _ui_get_frame_metrics()->origin_y) << "the other axis is still computed";
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_NE(err.find("_ui_precise_xpos - error calculating relative x position for dialog: "), std::string::npos)
        << err;
    EXPECT_NE(err.find("_ui_precise_position - error calculating precise x position for dialog: "),
              std::string::npos)
        << err;
  }
}

// The step is top plus title height, 4 + 20. c2 meets c1 at 300, 200 and moves to 324, 224; c3
// steps past c1 and then past c2 to 348, 248.
TEST_P(PlaceTest, CascadableDialogsStepAwayFromEachOther) {
  _ui_get_frame_metrics()->top = 4;
  _ui_get_frame_metrics()->title_height = 20;  // a step of 24 each way
  std::vector<std::pair<int, int>> placed;
  for (const char* name : {"c1", "c2", "c3"}) {
    const DBHandle d = dialog(name, 100, 100);
    put(d, kXPos, UI_POS_UNSET);
    put(d, kYPos, UI_POS_UNSET);
    int x = 300, y = 200;
    comp_tests::stderr_of([&] { _ui_cascade_dialog(d, &x, &y); });
    // The next dialog is compared with the stored places, so the result has to be written back
    // before the following round.
    put(d, kXPos, x);
    put(d, kYPos, y);
    placed.emplace_back(x, y);
  }
  EXPECT_EQ(placed, (std::vector<std::pair<int, int>>{{300, 200}, {324, 224}, {348, 248}}));
  int x = UI_POS_UNSET, y = 10;
  EXPECT_EQ(_ui_cascade_dialog(dlg_, &x, &y), 0);
  EXPECT_EQ(y, 10);
}

// Google Test expands the parameters when it initialises, so PlaceTest cases defined further down
// run in both modes as well.
INSTANTIATE_TEST_SUITE_P(Modes, PlaceTest, ::testing::Values(Mode{0, false}, Mode{2, false}));

}  // namespace dialog_place_tests

namespace dialog_place_tests {

constexpr int kMinWidth = 192, kGravity = 340, kTopOffset = 380, kBottomOffset = 381, kLeftOffset = 382,
              kRightOffset = 383;

TEST_P(PlaceTest, ARememberedPositionAndTheScreenKeepTheDialogVisible) {
  const DBHandle d = dialog("d", 200, 100);  // outer 210 by 125
  ui_rect_t monitor{};
  ASSERT_EQ(_ui_get_monitor_area(d, nullptr, &monitor), 0);
  ASSERT_GT(monitor.width, 300);
  ASSERT_GT(monitor.height, 200);
  // Offsets from the monitor's edges place it there; unknown ones keep
  // the position.
  put(d, kLeftOffset, 40);
  // Near offset 40, far offset width - 240 and the dialog's width of 200 add up to the monitor
  // exactly, so both offsets lead to the same x; vertically both are -1 and the incoming 6
  // survives.
  put(d, kRightOffset, monitor.width - 240);
  put(d, kTopOffset, -1);
  put(d, kBottomOffset, -1);
  put(d, kGravity, 1);
  int x = 5, y = 6;
  ui_rect_t screen{};
  EXPECT_EQ(_ui_dialog_remembered_position(d, &x, &y, &screen), 0);
  EXPECT_EQ(x, monitor.x + 40);
  EXPECT_EQ(y, 6);
  EXPECT_EQ(screen.width, monitor.width);
  struct Case {
    int x, y, width, height, min_width;
    int expect_x, expect_y, expect_width, expect_height, fitted;
    const char* why;
  };
  const int right = monitor.x + monitor.width, bottom = monitor.y + monitor.height;
  // The outer size decides the fit: right - 50 becomes right - 210. A dialog that is too wide is
  // cut to the monitor's width less the 10 pixels of side decoration. The result is 1 when the
  // size was cut and 0 when the dialog was merely moved or left as it was.
  const Case cases[] = {
      {right - 50, bottom - 10, 200, 100, 0, right - 210, bottom - 125, 200, 100, 0, "moved back inside"},
      {monitor.x - 30, monitor.y - 30, 200, 100, 0, monitor.x, monitor.y, 200, 100, 0, "moved in from the top left"},
      {monitor.x, monitor.y, monitor.width + 50, 100, 0, monitor.x, monitor.y, monitor.width - 10, 100, 1,
       "too wide: cut to the screen"},
      {monitor.x + 7, monitor.y, monitor.width + 50, 100, monitor.width + 1, monitor.x + 7, monitor.y,
       monitor.width + 50, 100, 0, "a minimum wider than the screen stays"},
  };
  for (const Case& c : cases) {
    put(d, kMinWidth, c.min_width);
    int cx = c.x, cy = c.y, cw = c.width, ch = c.height;
    EXPECT_EQ(_ui_dialog_fit_on_screen(d, &cx, &cy, &cw, &ch), c.fitted) << c.why;
    EXPECT_EQ(cx, c.expect_x) << c.why;
    EXPECT_EQ(cy, c.expect_y) << c.why;
    EXPECT_EQ(cw, c.expect_width) << c.why;
    EXPECT_EQ(ch, c.expect_height) << c.why;
  }
}

}  // namespace dialog_place_tests

// ---- Where a dialog goes before it is shown ---------------------------------------------------

#include "uicomponents/dialog_blocking.h"
#include "uiplatform/cursors.h"
#include "uiresources/trail.h"

namespace dialog_place_tests {

constexpr int kDialogStyle = 16, kCascade = 17, kStartLocation = 35, kPlacedX = 749, kInsideHorz = 560,
              kScreenRectWidth = 581;

// Expectations are built from the real monitor, with the frame origin set to 0 so that it drops
// out; the base fixture restores it. The minimum sizes asserted keep fixed pointer places such as
// 400, 300 on the screen.
class PositionTest : public PlaceTest {
 protected:
  void SetUp() override {
    PlaceTest::SetUp();
    _ui_get_frame_metrics()->origin_y = 0;
    ASSERT_EQ(_ui_get_monitor_area(dlg_, nullptr, &monitor_), 0);
    ASSERT_GT(monitor_.width, 600);
    ASSERT_GT(monitor_.height, 500);
  }
  // The blocking lists and the trail query outlive a test, so a test that set them would otherwise
  // influence the next one.
  void TearDown() override {
    _ui_block_lists_reset();
    _ui_trail_set_reading_query(nullptr);
    PlaceTest::TearDown();
  }
  // A 200 by 100 dialog (outer 210 by 125) whose remembered offsets are
  // unknown.
  static DBHandle placed_dialog(const char* name) {
    const DBHandle d = dialog(name, 200, 100);
    for (int id : {kTopOffset, kBottomOffset, kLeftOffset, kRightOffset, kHorzPosition, kVertPosition}) put(d, id, -1);
    return d;
  }
  // The place is read back from the dialog's attributes, where _ui_position_dialog leaves it; its
  // return value and messages are handed out on request.
  static std::pair<int, int> position(DBHandle d, int style, int* result = nullptr, std::string* err = nullptr) {
    int r = 0;
    const std::string text = comp_tests::stderr_of([&] { r = _ui_position_dialog(d, style, 200, 100, nullptr); });
    if (result != nullptr) *result = r;
    if (err != nullptr) *err = text;
    return {get(d, kXPos), get(d, kYPos)};
  }
  ui_rect_t monitor_{};
};

TEST_P(PositionTest, ModalDialogsCentreOnWhatTheyBlockModelessOnesComeBack) {
  const DBHandle ref = dialog("ref", 400, 300);
  put(ref, kXPos, 100);
  put(ref, kYPos, 80);
  const DBHandle d = placed_dialog("d");
  // Here the inner size of 200 by 100 is centred, without the decorations. On the reference this
  // gives 100 + (400 - 200) / 2 = 200 and 80 + (300 - 100) / 2 = 180.
  const int centre_x = monitor_.x + (monitor_.width - 200) / 2, centre_y = monitor_.y + (monitor_.height - 100) / 2;
  struct Case {
    int style;
    bool blocking, remembered;
    std::pair<int, int> expect;
    const char* why;
  };
  const Case cases[] = {
      {2, true, true, {200, 180}, "parent-modal: centred on the dialog below it, not where it was"},
      {0, true, true, {200, 180}, "menu-modal likewise"},
      {1, true, true, {300, 250}, "modeless: back where it was"},
      {1, true, false, {centre_x, centre_y}, "modeless without a place: the monitor's centre"},
      {2, false, true, {300, 250}, "parent-modal with nothing to centre on keeps its place"},
      {2, false, false, {centre_x, centre_y}, "parent-modal alone: the monitor's centre"},
  };
  for (const Case& c : cases) {
    _ui_block_lists_reset();
    if (c.blocking) {
      _ui_block_stack_push(ref);
      _ui_block_stack_push(d);
    }
    put(d, kXPos, c.remembered ? 300 : UI_POS_UNSET);
    put(d, kYPos, c.remembered ? 250 : UI_POS_UNSET);
    put(d, kScreenRectWidth, -1);
    put(d, kInsideHorz, 0);
    EXPECT_EQ(position(d, c.style), c.expect) << c.why;
    EXPECT_EQ(get(d, kPlacedX), c.expect.first) << c.why;
    EXPECT_EQ(get(d, kScreenRectWidth), monitor_.width) << c.why;
    EXPECT_EQ(get(d, kInsideHorz), 1) << c.why;
    EXPECT_EQ(get(d, kWidth), 200) << c.why;
  }
}

TEST_P(PositionTest, StartLocationsAroundThePointerFlipToFit) {
  const DBHandle d = placed_dialog("d");
  put(d, kXPos, UI_POS_UNSET);
  const int left = monitor_.x, right = monitor_.x + monitor_.width;
  struct Case {
    int code, px, py;
    std::pair<int, int> expect;
    const char* why;
  };
  // An outer width of 210 does not fit left of left + 10, so code 12 turns into 10 and the left
  // edge lands on the pointer. Code 11 subtracts half of 210 across and half of the title's 20
  // down.
  const Case cases[] = {
      {12, left + 10, 300, {left + 10, 300}, "no room to the pointer's left: flipped to code 10"},
      {10, right - 10, 300, {right - 220, 300}, "no room to its right: flipped to code 12"},
      {16, 400, 300, {400, 300 - 125}, "the bottom left corner at the pointer"},
      {11, 400, 300, {400 - 105, 300 - 10}, "the top middle, raised by half the title"},
  };
  // Without graphics the pointer stays at 0, 0.
  for (const Case& c : cases) {
    if (GetParam().display != 2) break;
    put(d, kXPos, UI_POS_UNSET);
    put(d, kYPos, UI_POS_UNSET);
    put(d, kStartLocation, c.code);
    ASSERT_EQ(_ui_set_cursor_pos(c.px, c.py), 0);
    EXPECT_EQ(position(d, 1), c.expect) << c.why;
  }
  // While a trail is read the pointer does not count: the monitor's centre.
  _ui_trail_set_reading_query([] { return 1; });
  ASSERT_EQ(_ui_is_reading_trail(), 1);
  put(d, kXPos, UI_POS_UNSET);
  put(d, kYPos, UI_POS_UNSET);
  put(d, kStartLocation, 14);
  // Unlike the centring of modal dialogs, a start location centres the outer size, 210 by 125.
  EXPECT_EQ(position(d, 1), std::make_pair(monitor_.x + (monitor_.width - 210) / 2,
                                           monitor_.y + (monitor_.height - 125) / 2));
}

// Start location 1 is the monitor's top left corner, so the three dialogs collide there; each call
// of position stores its place, which makes the next dialog step 24 pixels further.
TEST_P(PositionTest, CascadableDialogsOpenedAtOnePlaceStepAway) {
  _ui_get_frame_metrics()->top = 4;
  _ui_get_frame_metrics()->title_height = 20;
  std::vector<std::pair<int, int>> places;
  for (const char* name : {"c1", "c2", "c3"}) {
    const DBHandle d = placed_dialog(name);
    put(d, kXPos, UI_POS_UNSET);
    put(d, kYPos, UI_POS_UNSET);
    put(d, kStartLocation, 1);
    put(d, kCascade, 1);
    places.push_back(position(d, 1));
  }
  const int x = monitor_.x, y = monitor_.y;
  EXPECT_EQ(places, (std::vector<std::pair<int, int>>{{x, y}, {x + 24, y + 24}, {x + 48, y + 48}}));
}

// A failed precise position gives -1 and its messages, yet placing goes on with the later rules,
// so the dialog still gets coordinates.
TEST_P(PositionTest, ARelativePlaceWithoutADialogFailsButStillPlaces) {
  const DBHandle d = placed_dialog("d");
  put(d, kXPos, UI_POS_UNSET);
  put(d, kYPos, UI_POS_UNSET);
  put(d, kHorzMethod, 1);
  put_text(d, kHorzDialog, "");
  put(d, kDialogStyle, 1);
  int result = 0;
  std::string err;
  std::pair<int, int> at = position(d, 1, &result, &err);
  EXPECT_EQ(result, -1);
  EXPECT_NE(err.find("no dialog name given for relative positioning of dialog"), std::string::npos) << err;
  EXPECT_NE(err.find("_ui_position_dialog - error getting precise position for dialog: "), std::string::npos) << err;
  // The precise x is a known 0 but y is unset: the dialog is centred.
  EXPECT_EQ(at, std::make_pair(monitor_.x + (monitor_.width - 200) / 2, monitor_.y + (monitor_.height - 100) / 2));
  // A proposal from the host's function fills what nothing else placed.
  put(d, kHorzMethod, 0);
  put(d, kXPos, UI_POS_UNSET);
  put(d, kYPos, UI_POS_UNSET);
  // The setter returns the function installed before, which is put back at the end because the
  // setting outlasts the test. The checks in between are EXPECTs, so a failed one does not skip
  // that restore.
  const ui_default_pos_fn before = _ui_set_default_dialog_pos_func([](DBHandle, int, DBHandle, int* x, int* y) {
    *x = 33;
    *y = 44;
    return 0;
  });
  EXPECT_EQ(position(d, 1, &result), std::make_pair(33, 44));
  EXPECT_EQ(result, 0);
  _ui_set_default_dialog_pos_func([](DBHandle, int, DBHandle, int*, int*) { return -1; });
  put(d, kXPos, UI_POS_UNSET);
  put(d, kYPos, UI_POS_UNSET);
  position(d, 1, &result, &err);
  EXPECT_EQ(result, -1);
  EXPECT_NE(err.find("_ui_default_dialog_pos - error getting default position for dialog: "), std::string::npos);
  _ui_set_default_dialog_pos_func(before);
}

// A derived fixture is a suite of its own and needs its own instantiation; the cases of PlaceTest
// are not repeated for it.
INSTANTIATE_TEST_SUITE_P(Modes, PositionTest, ::testing::Values(Mode{0, false}, Mode{2, false}));

}  // namespace dialog_place_tests
