// The ThumbWheel made from resource texts: turned by drags over its usable
// length and by wheel notches, clamped where it must be, its ribs turning
// with every change of the value, its refused changes and trail lines.
#include <cstring>

#include "plat/metrics.h"
#include "thumbwheel_internal.h"
#include "uikernel/action_ids.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/relations.h"
#include "uiplatform/keys.h"
#include "uiresources/trail.h"
#include "value_fixture.h"

namespace value_tests {
namespace {

DBHandle wheel(ValueTest& t, const std::string& resources, std::string* messages = nullptr) {
  return t.make("ThumbWheel", "(v.Length 30) " + resources, messages);
}

// A wheel 112 wide: its frame of 2 and 8 more leave 100 usable pixels.
constexpr int kWide = 112, kHigh = 24;

void drag_by(DBHandle c, int pixels) {
  const int from = pixels >= 0 ? 6 : kWide - 6;
  ValueTest::point_at(c, from, 10);
  ValueTest::press(true);
  ValueTest::point_at(c, from + pixels / 2, 10);
  ValueTest::point_at(c, from + pixels, 10);
  ValueTest::press(false);
}

struct DragCase {
  const char* resources;
  int pixels;
  int integer;
  int degrees;
};

TEST_P(ValueTest, ThumbWheelTurnsByItsDrag) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  const DragCase cases[] = {
      // The whole usable length turns 150 degrees.
      {"", 100, 150, 150},
      {"(v.UnitsPerRotation 720)", 100, 300, 150},
      {"", -50, -75, 285},
      // Without the infinite range the value stops at the bound and the
      // ribs with it.
      {"(v.InfiniteRange 0) (v.MinInteger 0) (v.MaxInteger 100)", 100, 100, 100},
      {"(v.MinInteger 0) (v.MaxInteger 100)", 100, 150, 150},
      // Turning a large UnitsPerRotation saturates instead of overflowing.
      {"(v.UnitsPerRotation 2147483647) (v.Integer 2147480000)", 100, 2147483647, 150},
      {"(v.UnitsPerRotation 2147483647) (v.Integer -2147480000)", -100, -2147483647, 210},
  };
  for (const DragCase& t : cases) {
    SCOPED_TRACE(std::string(t.resources) + " " + std::to_string(t.pixels));
    std::string said;
    const DBHandle w = wheel(*this, t.resources, &said);
    ASSERT_NE(w, DB_HANDLE_ERROR) << said;
    place(w, kWide, kHigh);
    drag_by(w, t.pixels);
    EXPECT_EQ(get(w, UI_integer_Attr), t.integer);
    EXPECT_EQ(get(w, UI_thumb_wheel_degrees_Attr), t.degrees);
  }
}

TEST_P(ValueTest, ThumbWheelPastItsBoundClampsOnTheNextNotch) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  const DBHandle w = wheel(*this, "(v.MinInteger 0) (v.MaxInteger 100)");
  ASSERT_NE(w, DB_HANDLE_ERROR);
  place(w, kWide, kHigh);
  bind(w, {UI_Arm_Action, UI_Disarm_Action, UI_Update_Action});
  drag_by(w, 100);
  EXPECT_EQ(get(w, UI_integer_Attr), 150);
  // Tracking: Updates while it turns, none more at the release.
  EXPECT_EQ(seen(), (std::vector<std::string>{"Arm=0", "Update=75", "Update=150", "Disarm=150"}));
  seen().clear();
  EXPECT_EQ(_ui_krn_mousewheel(w, 0, 0, UI_KEY_ID_UP << 16, 3, nullptr), 1);
  pump();
  EXPECT_EQ(get(w, UI_integer_Attr), 100);
  EXPECT_EQ(seen(), (std::vector<std::string>{"Update=100"}));
}

TEST_P(ValueTest, ThumbWheelWithoutTrackingUpdatesOnceAtTheRelease) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  const DBHandle w = wheel(*this, "(v.Tracking 0)");
  ASSERT_NE(w, DB_HANDLE_ERROR);
  place(w, kWide, kHigh);
  bind(w, {UI_Update_Action});
  drag_by(w, 40);
  EXPECT_EQ(seen(), (std::vector<std::string>{"Update=60"}));
}

TEST_P(ValueTest, ThumbWheelTooSmallToTurnKeepsItsValue) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  const DBHandle w = wheel(*this, "");
  ASSERT_NE(w, DB_HANDLE_ERROR);
  // 12 pixels: its frame and 8 leave nothing to turn it over.
  place(w, 12, kHigh);
  point_at(w, 2, 10);
  press(true);
  point_at(w, 11, 10);
  press(false);
  EXPECT_EQ(get(w, UI_integer_Attr), 0);
  EXPECT_EQ(get(w, UI_thumb_wheel_degrees_Attr), 0);
}

struct NotchCase {
  int key_id;  // of the wheel's key code
  int integer;
};

TEST_P(ValueTest, ThumbWheelNotchTurnsTenDegreesAndAPageOneHundredFifty) {
  const NotchCase cases[] = {{6, 110}, {7, 90}, {10, 250}, {11, -50}};
  for (const NotchCase& t : cases) {
    SCOPED_TRACE(t.key_id);
    const DBHandle w = wheel(*this, "(v.Integer 100)");
    ASSERT_NE(w, DB_HANDLE_ERROR);
    EXPECT_EQ(_ui_krn_mousewheel(w, 0, 0, t.key_id << 16, 3, nullptr), 1);
    EXPECT_EQ(get(w, UI_integer_Attr), t.integer);
  }
  // At a bound the notch changes nothing and says so.
  const DBHandle w = wheel(*this, "(v.Integer 100) (v.MinInteger 0) (v.MaxInteger 100)");
  ASSERT_NE(w, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_mousewheel(w, 0, 0, UI_KEY_ID_UP << 16, 3, nullptr), 0);
}

TEST_P(ValueTest, ThumbWheelRefusesChangesWithTheirMessages) {
  const DBHandle w = wheel(*this, "(v.MinInteger -50) (v.MaxInteger 50)");
  ASSERT_NE(w, DB_HANDLE_ERROR);
  const RefusalCase cases[] = {
      {UI_integer_Attr, 51,
       "thumbwheel_validate - integer value specified is outside of the current range for "
       "thumbwheel"},
      {UI_min_integer_Attr, -2147483647 - 1,
       "invalid integer value -2147483648 for attribute: MinInteger"},
      {UI_max_integer_Attr, -50, "cannot set the maximum value to be the same as the minimum value"},
      {UI_units_per_rotation_Attr, 0, "integer value specified is zero or too large"},
      {UI_length_Attr, 3, "Cannot modify Length after managing ThumbWheel"},
  };
  for (const RefusalCase& t : cases) {
    if (!windowed() && std::strstr(t.message, "after managing") != nullptr) continue;
    SCOPED_TRACE(t.message);
    const int before = get(w, t.attribute);
    const std::string said = modify(w, t.attribute, t.value);
    EXPECT_NE(said.find(t.message), std::string::npos) << said;
    EXPECT_EQ(get(w, t.attribute), before);
  }
  // The application's value turns the ribs; narrower bounds take it along.
  EXPECT_EQ(modify(w, UI_integer_Attr, -30), "");
  EXPECT_EQ(get(w, UI_thumb_wheel_degrees_Attr), 330);
  EXPECT_EQ(modify(w, UI_min_integer_Attr, -10), "");
  EXPECT_EQ(get(w, UI_integer_Attr), -10);
  EXPECT_EQ(get(w, UI_thumb_wheel_degrees_Attr), 350);
}

TEST_P(ValueTest, ThumbWheelTrailLinesCarryTheValueThroughTheClassesChecks) {
  const DBHandle w = wheel(*this, "(v.MinInteger -50) (v.MaxInteger 50)");
  ASSERT_NE(w, DB_HANDLE_ERROR);
  const std::string device = db_key_name(_ui_krn_get_device(w));
  struct WheelTrailCase {
    const char* action;
    const char* value;
    int integer;
    bool refused;
  };
  const WheelTrailCase cases[] = {{"Update", "20", 20, false},
                             {"Disarm", "-40", -40, false},
                             {"Update", "51", -40, true},
                             {"Disarm", "-2147483648", -40, true}};
  for (const WheelTrailCase& t : cases) {
    SCOPED_TRACE(std::string(t.action) + " " + t.value);
    const std::string line = std::string("~ ") + t.action + " `" + device + "` `v` " + t.value + "\n";
    const std::u16string text(line.begin(), line.end());
    zvt::CaptureStd capture(2);
    _ui_trail_replay_line(text.c_str());
    pump();
    const std::string said = capture.text();
    EXPECT_EQ(get(w, UI_integer_Attr), t.integer);
    EXPECT_EQ(said.find("outside of the current range for thumbwheel") != std::string::npos,
              t.refused)
        << said;
  }
}

struct EdgeCase {
  int kind;
  int left[2], right[2];  // the system colours of the outer and inner rings
};

uint32_t system_argb(int index) {
  const COLORREF c = GetSysColor(index);
  return 0xFF000000u | (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) |
         GetBValue(c);
}

// The frame is a 3-D edge of the DecoratedStyle's kind: sunken, raised.
TEST_P(ValueTest, ThumbWheelFrameIsTheDecoratedStylesEdge) {
  if (!windowed()) GTEST_SKIP() << "nothing shows without graphics";
  const EdgeCase cases[] = {{0, {COLOR_BTNSHADOW, COLOR_3DDKSHADOW}, {COLOR_BTNHIGHLIGHT, COLOR_3DLIGHT}},
                            {1, {COLOR_3DLIGHT, COLOR_BTNHIGHLIGHT}, {COLOR_3DDKSHADOW, COLOR_BTNSHADOW}}};
  for (const EdgeCase& t : cases) {
    SCOPED_TRACE(t.kind);
    const DBHandle w = wheel(*this, "(v.DecoratedStyle " + std::to_string(t.kind) + ")");
    ASSERT_NE(w, DB_HANDLE_ERROR);
    place(w, kWide, kHigh);
    const picture p = snap(w, "wheel_edge_" + std::to_string(t.kind));
    for (int ring : {0, 1}) {
      EXPECT_EQ(p.at(ring, kHigh / 2), system_argb(t.left[ring])) << ring;
      EXPECT_EQ(p.at(kWide / 2, ring), system_argb(t.left[ring])) << ring;
      EXPECT_EQ(p.at(kWide - 1 - ring, kHigh / 2), system_argb(t.right[ring])) << ring;
      EXPECT_EQ(p.at(kWide / 2, kHigh - 1 - ring), system_argb(t.right[ring])) << ring;
    }
  }
}

TEST_P(ValueTest, ThumbWheelRibsTurnWithTheValueHoweverItChanges) {
  if (!windowed()) GTEST_SKIP() << "nothing shows without graphics";
  const DBHandle w = wheel(*this, "");
  ASSERT_NE(w, DB_HANDLE_ERROR);
  place(w, kWide, kHigh);
  const RECT all{0, 0, kWide, kHigh};
  // Away from the wheel: windowless views frame the view under the pointer
  // (and leave the frame of a grab's view until the next paint).
  const auto away = [w] {
    plat::inject_mouse_move(1900, 1000);
    InvalidateRect(top_window(w), nullptr, FALSE);
    pump();
  };
  away();
  const picture rest = snap(w, "wheel_rest");
  // At 0 degrees the ribs of 0 and 12 degrees lie 48 and 47 (the radius
  // by their cosines) before the middle of the 108 pixels inside the
  // frame; the second, drawn over the first, has its lines at 8, 9, 10.
  EXPECT_EQ(rest.at(8, 12), argb(17));
  EXPECT_EQ(rest.at(9, 12), argb(19));
  EXPECT_EQ(rest.at(10, 12), argb(18));
  drag_by(w, 100);
  away();
  const picture turned = snap(w, "wheel_dragged");
  EXPECT_NE(turned.area(all), rest.area(all));
  // Back to 0 and to 150 by the application: the ribs where the drag put
  // them.
  EXPECT_EQ(modify(w, UI_integer_Attr, 0), "");
  EXPECT_EQ(snap(w, "wheel_back").area(all), rest.area(all));
  EXPECT_EQ(modify(w, UI_integer_Attr, 150), "");
  EXPECT_EQ(snap(w, "wheel_set").area(all), turned.area(all));
  // Insensitive: the ribs etched, no line in the darkest pen.
  EXPECT_EQ(modify(w, UI_sensitive_Attr, 0).find("ERROR"), std::string::npos);
  const picture off = snap(w, "wheel_insensitive");
  int darkest = 0, dark = 0;
  for (uint32_t px : off.area(RECT{2, 2, kWide - 2, kHigh - 2})) {
    darkest += px == argb(19) ? 1 : 0;
    dark += px == argb(18) ? 1 : 0;
  }
  EXPECT_EQ(darkest, 0);
  EXPECT_GT(dark, 0);
}

}  // namespace
}  // namespace value_tests
