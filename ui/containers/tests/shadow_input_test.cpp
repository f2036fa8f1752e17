// What a Shadow makes of its input: the resize mark under the pointer,
// double clicks, the targets crossed with Enter, Exit and Move, and the
// target record a trail line carries and playback reads back.
#include <algorithm>
#include <climits>

#include "plat/wm_input.h"
#include "shadow_fixture.h"
#include "uikernel/attrcore.h"
#include "uiplatform/services.h"
#include "uiresources/trail.h"

namespace shadow_tests {
namespace {

using Sbar = sbar_tests::ScrollBarTest;

TEST_P(ShadowTest, TheResizeMarkUnderThePointerIsTheSquareOnTheBorder) {
  const DBHandle d = two_buttons();
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle s = find(d, "s");
  constexpr int kTop = 1, kBottom = 2, kLeft = 4, kRight = 8;
  // A 100 x 50 shadow: mark 1 spans x 48 to 52, marks 3 and 4 y 23 to 27.
  struct Row {
    int x, y, mark;
  } const rows[] = {
      {0, 0, kTop | kLeft}, {48, 0, kTop},
      {52, 4, kTop},        {53, 0, 0},
      {50, 25, 0},          {96, 0, kTop | kRight},
      {0, 23, kLeft},       {0, 22, 0},
      {100, 27, kRight},    {4, 46, kBottom | kLeft},
      {50, 50, kBottom},    {100, 50, kBottom | kRight},
  };
  for (const Row& row : rows) {
    ASSERT_EQ(shadow::input_entry(s, UI_LButtonArm_Action, row.x, row.y, 100, 50), 0);
    EXPECT_EQ(get(s, UI_shadow_resize_mark_Attr), row.mark) << row.x << "," << row.y;
    // Hovering keeps it up to date too.
    shadow_motion(s, 0, 0, 100, 50);
    EXPECT_EQ(get(s, UI_shadow_resize_mark_Attr), kTop | kLeft);
    shadow_motion(s, row.x, row.y, 100, 50);
    EXPECT_EQ(get(s, UI_shadow_resize_mark_Attr), row.mark) << row.x << "," << row.y;
  }
  // A press outside the shadow leaves the mark alone.
  ASSERT_EQ(shadow::input_entry(s, UI_LButtonArm_Action, -1, 0, 100, 50), 0);
  EXPECT_EQ(get(s, UI_shadow_resize_mark_Attr), kBottom | kRight);
}

TEST_P(ShadowTest, TwoReleasesInTheDoubleClickTimeMakeADoubleClick) {
  const DBHandle d =
      make("(PushButton a) (PushButton b)",
           "(.Layout (Grid (Rows 1) (Cols 1 1) a b)) (a.Label \"Go\") (b.Label \"Stop\")");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle s = add_shadow(d, "s", "a"), t = add_shadow(d, "t", "b");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  bind(s, {UI_LButtonDisarm_Action, UI_LButtonActivate_Action, UI_LButtonDblClk_Action});
  bind(t, {UI_LButtonActivate_Action, UI_LButtonDblClk_Action});
  const auto release = [](DBHandle c) {
    ASSERT_EQ(shadow::input_entry(c, UI_LButtonDisarm_Action, 5, 5, 20, 20), 0);
  };
  using Seen = std::vector<std::string>;
  if (!windowed()) {
    // Without graphics there is no double-click time: clicks stand alone.
    release(s);
    release(s);
    EXPECT_EQ(take_seen(),
              (Seen{"LButtonDisarm", "LButtonActivate", "LButtonDisarm", "LButtonActivate"}));
    return;
  }
  release(s);
  release(s);
  release(s);
  EXPECT_EQ(take_seen(), (Seen{"LButtonDisarm", "LButtonActivate", "LButtonDisarm", "LButtonDblClk",
                               "LButtonDisarm", "LButtonActivate"}));
  // The time runs out: the next release starts a new pair.
  zvt::wait_ms(_ui_get_double_click_time() + 1);
  release(s);
  EXPECT_EQ(take_seen(), (Seen{"LButtonDisarm", "LButtonActivate"}));
  // A click on another shadow starts over as well.
  release(t);
  release(s);
  EXPECT_EQ(take_seen(), (Seen{"LButtonActivate", "LButtonDisarm", "LButtonActivate"}));
  // A release outside the shadow is no click.
  zvt::wait_ms(_ui_get_double_click_time() + 1);
  ASSERT_EQ(shadow::input_entry(s, UI_LButtonDisarm_Action, 30, 5, 20, 20), 0);
  EXPECT_EQ(take_seen(), (Seen{"LButtonDisarm"}));
}

// A layout container's shadow takes over its window: the pointer crossing
// from one child to the other is an Exit from the first (its offsets in
// the first's coordinates) and an Enter of the second, and no Move.
TEST_P(ShadowTest, CrossingFromOneTargetToAnotherIsAnExitAndAnEnter) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  std::string messages;
  const DBHandle d =
      make("(SubLayout box)", "(.Layout (Grid (Rows 1) (Cols 1) box))", &messages,
           "(Layout box (Components (PushButton pa) (PushButton pb)) (Resources (.Layout (Grid "
           "(Rows 1) (Cols 1 1) pa pb)) (pa.Label \"A\") (pb.Label \"B\")))");
  ASSERT_NE(d, DB_HANDLE_ERROR) << messages;
  const DBHandle box = find(d, "box"), pa = find(d, "pa"), pb = find(d, "pb");
  const DBHandle s = add_shadow(d, "s", "box");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  bind(s, {UI_Enter_Action, UI_Exit_Action, UI_Move_Action});
  bind(pa, {UI_Activate_Action});
  Sbar::point_at(pa, 4, 4);
  Sbar::point_at(pa, 5, 5);
  EXPECT_EQ(take_seen().back(), "Move@pa(5,5)");
  const POINT a0 = Sbar::screen_point(pa, 0, 0), b0 = Sbar::screen_point(pb, 0, 0);
  Sbar::point_at(pb, 6, 7);
  const std::string exit =
      "Exit@pa(" + std::to_string(6 + b0.x - a0.x) + "," + std::to_string(7 + b0.y - a0.y) + ")";
  EXPECT_EQ(take_seen(), (std::vector<std::string>{exit, "Enter@pb(6,7)"}));
  Sbar::point_at(pb, 8, 9);
  EXPECT_EQ(take_seen(), (std::vector<std::string>{"Move@pb(8,9)"}));
  // The children take no input meanwhile.
  Sbar::point_at(pa, 5, 5);
  Sbar::press(true);
  Sbar::press(false);
  for (const std::string& line : take_seen()) EXPECT_NE(line, "Activate");
  EXPECT_EQ(handle(box, UI_shadow_Attr), s);
}

// A left press arms drag and drop over the whole shadow: with the button
// held the pointer leaving it starts a drag when the shadow is a drag site,
// and the motion that starts it goes no further. Other buttons, or a
// shadow that is no drag site, keep sending motion.
TEST_P(ShadowTest, LeavingTheShadowWithTheLeftButtonHeldStartsADrag) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  struct Case {
    const char* what;
    int button;
    int drag_site;
    bool drags;
  };
  for (const Case& k : {Case{"left button, drag site", VK_LBUTTON, 1, true},
                        Case{"left button, no drag site", VK_LBUTTON, 0, false},
                        Case{"right button, drag site", VK_RBUTTON, 1, false}}) {
    SCOPED_TRACE(k.what);
    const DBHandle d = two_buttons();
    ASSERT_NE(d, DB_HANDLE_ERROR);
    const DBHandle s = find(d, "s"), a = find(d, "a"), b = find(d, "b");
    ASSERT_EQ(_ui_krn_modify(s, UI_valid_drag_site_Attr, k.drag_site, 0), 0);
    bind(s, {UI_Move_Action, UI_Exit_Action, UI_Drag_Action, UI_DragFinished_Action,
             UI_DropOverNothing_Action});
    Sbar::point_at(a, 10, 10);
    plat::inject_button(k.button, true);
    pump();
    Sbar::point_at(a, 20, 20);
    EXPECT_EQ(take_seen(), (std::vector<std::string>{"Move@a(20,20)"})) << "inside, no drag yet";
    // Past the right edge, over the neighbour.
    Sbar::point_at(b, 5, 5);
    const std::vector<std::string> left = take_seen();
    const bool dragged = std::find(left.begin(), left.end(), "Drag") != left.end();
    EXPECT_EQ(dragged, k.drags);
    if (k.drags) {
      for (const std::string& line : left)
        EXPECT_EQ(line.find('@'), std::string::npos) << line << ": the drag took the motion";
    } else {
      EXPECT_EQ(left, (std::vector<std::string>{"Exit@a(" +
                                                std::to_string(5 + Sbar::screen_point(b, 0, 0).x -
                                                               Sbar::screen_point(a, 0, 0).x) +
                                                ",5)"}))
          << "the motion still reaches the shadow";
    }
    plat::inject_button(k.button, false);
    pump();
    if (k.drags) {
      const std::vector<std::string> end = take_seen();
      EXPECT_NE(std::find(end.begin(), end.end(), "DragFinished"), end.end())
          << "release ends the drag";
    }
    // The drag over, a new left press arms and starts again.
    close_dialogs();
    seen().clear();
  }
}

// The target record of a button line: the target's dialog and name, the
// offsets in thousandths of its size and the key state; read back against
// the component as it is now.
TEST_P(ShadowTest, ATargetRecordIsReadAgainstTheTargetsSizeNow) {
  const DBHandle d = two_buttons();
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle s = find(d, "s"), a = find(d, "a");
  const std::string dev = db_key_name(d);
  const auto size = [&](int w, int h) {
    _ui_attr_modify_int(a, UI_width_Attr, reinterpret_cast<const void*>(intptr_t{w}));
    _ui_attr_modify_int(a, UI_height_Attr, reinterpret_cast<const void*>(intptr_t{h}));
  };
  struct Row {
    std::string data;
    int width, height;
    DBHandle target;
    int x, y, key;
  } const rows[] = {
      {"5 `" + dev + "` `a` `500` `250` `7`", 100, 50, a, 50, 12, 7},
      // Twice as wide: twice the offset.
      {"5 `" + dev + "` `a` `500` `250` `7`", 200, 50, a, 100, 12, 7},
      {"5 `" + dev + "` `a` `-1000` `1000` `0`", 200, 50, a, -200, 50, 0},
      // Far beyond the int range: clamped, never wrapped.
      {"5 `" + dev + "` `a` `2147483647` `-2147483648` `1`", 32767, 32767, a, INT_MAX, INT_MIN, 1},
      {"5 `" + dev + "` `a` `99999999999999999999` `5` `1`", 32767, 0, a, INT_MAX, 0, 1},
      // Texts that are not numbers count 0.
      {"5 `" + dev + "` `a` `12abc` `` `key`", 100, 50, a, 0, 0, 0},
      {"5 `" + dev + "` `gone` `500` `500` `3`", 100, 50, DB_HANDLE_ERROR, 0, 0, 3},
      {"3 `" + dev + "` `a` `500`", 100, 50, DB_HANDLE_ERROR, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.data);
    size(row.width, row.height);
    const std::string line = "~ LButtonArm `" + dev + "` `s` " + row.data + "\n";
    const std::u16string wide(line.begin(), line.end());
    const std::string text = said([&] {
      _ui_trail_replay_line(wide.c_str());
      run_actions();
    });
    EXPECT_EQ(handle(s, UI_shadow_target_Attr), row.target) << text;
    EXPECT_EQ(get(s, UI_shadow_target_x_Attr), row.x);
    EXPECT_EQ(get(s, UI_shadow_target_y_Attr), row.y);
    EXPECT_EQ(get(s, UI_key_pressed_Attr), row.key);
  }
}

}  // namespace
}  // namespace shadow_tests

namespace shadow_tests {
namespace {

// While a band runs the shadow has the keyboard: a Key callback gets each
// key; without one, Escape takes the grab away, which ends the band.
TEST_P(ShadowTest, EscapeWithoutAKeyCallbackEndsTheBand) {
  if (!windowed()) GTEST_SKIP() << "no keyboard without graphics";
  const DBHandle d = two_buttons();
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle s = find(d, "s"), a = find(d, "a");
  Sbar::point_at(a, 5, 5);
  bind(s, {UI_Key_Action, UI_GrabRemoved_Action});
  ASSERT_EQ(_ui_krn_class_do_operation(s, UI_start_move_Op), 0);
  plat::inject_key(VK_ESCAPE, true);
  plat::inject_key(VK_ESCAPE, false);
  pump();
  EXPECT_EQ(take_seen(), (std::vector<std::string>{"Key"}));
  EXPECT_EQ(get(s, UI_banding_Attr), 2);
  _ui_krn_remove_action_callbacks(s, UI_Key_Action, nullptr);
  plat::inject_key(VK_ESCAPE, true);
  plat::inject_key(VK_ESCAPE, false);
  pump();
  EXPECT_EQ(take_seen(), (std::vector<std::string>{"GrabRemoved"}));
  EXPECT_EQ(get(s, UI_banding_Attr), 0);
  // The band is over: another may start.
  EXPECT_EQ(_ui_krn_class_do_operation(s, UI_start_band_Op), 0);
  EXPECT_EQ(_ui_krn_class_do_operation(s, UI_end_band_Op, nullptr), 0);
}

}  // namespace
}  // namespace shadow_tests

namespace shadow_tests {
namespace {

// Over its own window or view the shadow helps with its associate's help:
// the associate's text at the pointer becomes the shadow's.
TEST_P(ShadowTest, TheShadowHelpsWithItsAssociatesHelpText) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  const DBHandle d = two_buttons();
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle s = find(d, "s"), a = find(d, "a"), b = find(d, "b");
  const auto help = [](DBHandle c) {
    const auto* t = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(c, UI_help_text_Attr));
    return std::u16string(t != nullptr ? t : u"");
  };
  ASSERT_EQ(_ui_attr_modify_int(a, UI_help_text_Attr, u"Press me"), 0);
  Sbar::point_at(b, 5, 5);
  Sbar::point_at(a, 5, 5);
  EXPECT_EQ(help(s), u"Press me");
  ASSERT_EQ(_ui_attr_modify_int(a, UI_help_text_Attr, u"Or not"), 0);
  Sbar::point_at(a, 6, 6);
  EXPECT_EQ(help(s), u"Or not");
}

}  // namespace
}  // namespace shadow_tests

namespace shadow_tests {
namespace {

std::u16string& trail_written() {
  static std::u16string w;
  return w;
}
int keep_trail(const WCHAR* text) {
  trail_written() += text;
  return 0;
}

// A click writes its button lines with the target record; read back
// against a target twice as wide, the offset doubles.
TEST_P(ShadowTest, AClicksTrailLinesCarryTheTargetAndReplayOnItsSizeNow) {
  if (GetParam() != Mode::windows) GTEST_SKIP() << "the trail's output runs with windows";
  const DBHandle d =
      make("(SubLayout box)", "(.Layout (Grid (Rows 1) (Cols 1) box))", nullptr,
           "(Layout box (Components (PushButton pa) (PushButton pb)) (Resources (.Layout (Grid "
           "(Rows 1) (Cols 1 1) pa pb)) (pa.Label \"A\") (pb.Label \"B\")))");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle pa = find(d, "pa");
  const DBHandle s = add_shadow(d, "s", "box");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  bind(s, {UI_LButtonDisarm_Action});
  const int w = get(pa, UI_width_Attr), h = get(pa, UI_height_Attr);
  ASSERT_GT(w, 10);
  trail_written().clear();
  const ui_trail_writer_fn writer = _ui_trail_set_output_writer(keep_trail);
  const int was = _ui_trail_set_output(1);
  Sbar::point_at(pa, 10, 5);
  Sbar::press(true);
  Sbar::press(false);
  run_actions();
  _ui_trail_set_output(was);
  _ui_trail_set_output_writer(writer);
  const std::string dev = db_key_name(d);
  const std::string x = std::to_string(10 * 1000 / w), y = std::to_string(5 * 1000 / h);
  const std::string record = "5 `" + dev + "` `pa` `" + x + "` `" + y + "` `";
  const std::string text(trail_written().begin(), trail_written().end());
  const size_t at = text.find("LButtonDisarm `" + dev + "` `s` " + record);
  ASSERT_NE(at, std::string::npos) << text;
  // Played back on a target twice as wide: twice the offset.
  std::string line = "~ " + text.substr(at, text.find('\n', at) - at + 1);
  _ui_attr_modify_int(pa, UI_width_Attr, reinterpret_cast<const void*>(intptr_t{2 * w}));
  const std::u16string wide(line.begin(), line.end());
  _ui_trail_replay_line(wide.c_str());
  run_actions();
  EXPECT_EQ(handle(s, UI_shadow_target_Attr), pa);
  EXPECT_EQ(get(s, UI_shadow_target_x_Attr), (10 * 1000 / w) * 2 * w / 1000);
  EXPECT_EQ(get(s, UI_shadow_target_y_Attr), (5 * 1000 / h) * h / 1000);
}

}  // namespace
}  // namespace shadow_tests
