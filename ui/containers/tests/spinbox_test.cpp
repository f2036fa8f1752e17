// The SpinBox made from resource texts: the text its field shows, the
// buttons stepping, repeating and going fast while held, the wheel, typed
// expressions, the refused changes, and its buttons' looks.
#include <cstring>

#include "rtlcore/memmgr.h"
#include "spinbox_internal.h"
#include "uikernel/action_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uiplatform/services.h"
#include "uikernel/platform_upcalls.h"
#include "uiresources/instances.h"
#include "uiresources/trail.h"
#include "uistyles/styles.h"
#include "value_fixture.h"

namespace value_tests {
namespace {

// Tests make their box here from resource lines addressed to the name v, so every resource text
// must use the prefix "v.". A failed make gives DB_HANDLE_ERROR, with the reasons in messages when
// a string is passed. The box then lives through the test, so steps on the same handle build on
// each other.
DBHandle spinbox(ValueTest& t, const std::string& resources, std::string* messages = nullptr) {
  return t.make("SpinBox", resources, messages);
}

// Text collected by keep_written, which is handed over as a plain function pointer and so can
// carry no state of its own. It only grows; clear it before a capture.
std::string& written_text() {
  static std::string s;
  return s;
}

// The text the field shows.
std::string shown(DBHandle c) {
  // The text belongs to an inner field component, not to the box, so this checks what the user
  // would see rather than the stored value. The two bracketed results differ from any text the
  // tests expect, so a missing field fails a comparison instead of passing as empty.
  const DBHandle f = spin::field_of(c);
  if (f == DB_HANDLE_ERROR) return "<no field>";
  char16_t* text = nullptr;
  // A successful inquiry hands over an allocated string, which must go back through freemem after
  // the copy. The narrowing cast below suffices because the expected texts are plain ASCII.
  if (_ui_krn_class_inquire(f, UI_value_Attr, &text, 0) != 0 || text == nullptr) return "<none>";
  std::string out;
  for (const char16_t* p = text; *p != 0; ++p) out += static_cast<char>(*p);
  freemem(text);
  return out;
}

struct ShowCase {
  const char* resources;
  const char* text;
};

TEST_P(ValueTest, SpinBoxShowsItsValueInItsField) {
  // With no Integer given, the value starts at 0, or at the minimum when the range is 5 to 9.
  // Digits pads with zeros (5 becomes 05), and ShowSign adds only a plus, leaving -5 as it is. The
  // two double cases differ only in format: 2.5 gives 2.50 or 2.500e+00.
  const ShowCase cases[] = {
      {"", "0"},
      {"(v.MinInteger 5) (v.MaxInteger 9)", "5"},
      {"(v.Integer 5) (v.Digits 2)", "05"},
      {"(v.Integer 5) (v.ShowSign 1)", "+5"},
      {"(v.Integer -5) (v.ShowSign 1)", "-5"},
      {"(v.InputType 3) (v.Double 2.5) (v.DoubleFormat \"%.2f\")", "2.50"},
      {"(v.InputType 3) (v.Double 2.5) (v.DoubleFormat \"%.3e\")", "2.500e+00"},
  };
  for (const ShowCase& t : cases) {
    SCOPED_TRACE(t.resources);
    std::string said;
    const DBHandle s = spinbox(*this, t.resources, &said);
    ASSERT_NE(s, DB_HANDLE_ERROR) << said;
    EXPECT_EQ(shown(s), t.text) << said;
  }
  // The mixed state shows no text; a step ends it.
  const DBHandle s = spinbox(*this, "(v.Integer 7)");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  // modify returns the messages it caused, so an empty string means the change was accepted. The 7
  // survives under the mixed state: the step below gives 8, not 1.
  EXPECT_EQ(modify(s, UI_mixed_value_Attr, 1), "");
  EXPECT_EQ(shown(s), "");
  EXPECT_EQ(_ui_krn_do_operation(s, UI_increment_integer_Op, 1), 0);
  EXPECT_EQ(get(s, UI_mixed_value_Attr), 0);
  EXPECT_EQ(shown(s), "8");
}

TEST_P(ValueTest, SpinBoxTakesOnlyAFormatOfOneDoubleConversion) {
  // From a resource a bad format gives way to the default.
  const DBHandle plain = spinbox(*this, "(v.InputType 3) (v.Double 2.5)");
  const DBHandle bad = spinbox(*this, "(v.InputType 3) (v.Double 2.5) (v.DoubleFormat \"%d\")");
  ASSERT_NE(bad, DB_HANDLE_ERROR);
  EXPECT_EQ(shown(bad), shown(plain));
  // The stored default takes its precision as a separate argument ahead of the double, so code
  // that prints with it must pass both.
  EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(bad, UI_double_format_Attr)), "%.*lf");
  // From the application it is refused with its reason.
  for (const char* format : {"%d", "%s", "%f %f", "%n", "%.5000f", "%*.*f", "abc"}) {
    SCOPED_TRACE(format);
    const std::string said = modify(plain, UI_double_format_Attr, reinterpret_cast<intptr_t>(format));
    // The refused ones include a wrong type, two conversions, none at all, a precision of 5000 and
    // a starred width. Each would otherwise reach a print call whose arguments don't match it, or
    // ask for an enormous text.
    EXPECT_NE(said.find(std::string("Invalid value '") + format +
                        "' given for attribute: DoubleFormat, component:"),
              std::string::npos)
        << said;
  }
  // Flags, width, an l modifier, a starred precision and literal text around the conversion are
  // all allowed, and %% doesn't count as a conversion.
  for (const char* format : {"%g", "%+8.3lf", "x = %.*e %%"}) {
    SCOPED_TRACE(format);
    EXPECT_EQ(modify(plain, UI_double_format_Attr, reinterpret_cast<intptr_t>(format)), "");
  }
  // An empty one stands for the default, as in the other numeric fields.
  EXPECT_EQ(modify(plain, UI_double_format_Attr, reinterpret_cast<intptr_t>("")), "");
  // The last format accepted was "x = %.*e %%", so matching the box that fell back to the default
  // shows that the empty string really replaced it.
  EXPECT_EQ(shown(plain), shown(bad));
}

TEST_P(ValueTest, SpinBoxRefusesChangesWithTheirMessages) {
  const DBHandle s = spinbox(*this, "(v.MinInteger 0) (v.MaxInteger 10) (v.Integer 5)");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  // Each value is wrong only against this box: 11 lies above its maximum of 10, a minimum of 10
  // would equal that maximum, and "%f" is a good format but the box holds integers.
  const RefusalCase cases[] = {
      {UI_integer_Attr, 11, "Integer value: 11 is outside of the current range for component"},
      {UI_max_integer_Attr, 40000, "Invalid MaxInteger value: 40000, component:"},
      {UI_min_integer_Attr, 10, "Cannot set the MinInteger to be the same as the MaxInteger"},
      {UI_input_type_Attr, 1, "Must be either UI_INTEGER or UI_DOUBLE"},
      {UI_double_format_Attr, reinterpret_cast<intptr_t>("%f"),
       "DoubleFormat cannot be modified for the current input type"},
  };
  for (const RefusalCase& t : cases) {
    SCOPED_TRACE(t.message);
    // Reading the attribute before and after shows that a refusal leaves the old value in place
    // and doesn't merely print a message.
    const int before = get(s, t.attribute);
    const std::string said = modify(s, t.attribute, t.value);
    EXPECT_NE(said.find(t.message), std::string::npos) << said;
    EXPECT_EQ(get(s, t.attribute), before);
  }
  // The box must still work after the refusals: 5 plus a step of 3 is 8, which also shows that the
  // refused 11 left nothing behind.
  EXPECT_EQ(_ui_krn_do_operation(s, UI_increment_integer_Op, 3), 0);
  EXPECT_EQ(get(s, UI_integer_Attr), 8);
  EXPECT_EQ(shown(s), "8");
}

// The up (0) or down (1) button's rectangle in the box as the window
// system holds it.
RECT button_rect(DBHandle c, int button) {
  // Reads the class's private parts: p[0] is the box's window and p[1] an array of its buttons,
  // indexed by kUp and kDown. A change to that layout in the class must be followed here.
  auto** p = static_cast<void**>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  if (started_mode() == Mode::views) {
    // In views mode the array holds views instead of windows, and their base position is used
    // without any shift.
    auto* v = static_cast<ui_view_t**>(p[1])[button];
    return RECT{v->base.x, v->base.y, v->base.x + v->base.width, v->base.y + v->base.height};
  }
  HWND w = static_cast<HWND*>(p[1])[button];
  RECT r{}, b{};
  _uint_vwin_get_window_rect(w, &r);
  // Both rectangles are taken in the same outer coordinates, so subtracting the box's corner makes
  // the result relative to the box: a button at 130 in a box at 100 gives 30.
  GetWindowRect(static_cast<HWND>(p[0]), &b);
  return RECT{r.left - b.left, r.top - b.top, r.right - b.left, r.bottom - b.top};
}
POINT middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Leaves the button down, so repeats run as time passes; the caller ends the hold with
// press(false).
void press_button(DBHandle s, int button) {
  const POINT m = middle(button_rect(s, button));
  ValueTest::point_at(s, m.x, m.y);
  ValueTest::press(true);
}

TEST_P(ValueTest, SpinBoxHeldButtonStepsRepeatsAndGoesFast) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  const DBHandle s = spinbox(*this, "(v.MinInteger 0) (v.MaxInteger 1000) (v.Integer 0)");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  bind(s, {UI_Arm_Action, UI_Disarm_Action, UI_Update_Action});
  // The wait before the first repeat is the double-click time, so the checks are built from it and
  // not from a fixed number.
  const int click = _ui_get_double_click_time();
  press_button(s, spin::kUp);
  EXPECT_EQ(get(s, UI_integer_Attr), 1);
  // One millisecond short of the delay nothing more may happen; the next millisecond brings the
  // first repeat.
  wait_ms(click - 1);
  EXPECT_EQ(get(s, UI_integer_Attr), 1);
  wait_ms(1);
  EXPECT_EQ(get(s, UI_integer_Attr), 2);
  // Then Rate (10) steps a second.
  for (int i = 0; i < 5; ++i) wait_ms(100);
  // Five waits of 100 ms, one repeat in each: 2 + 5 = 7.
  EXPECT_EQ(get(s, UI_integer_Attr), 7);
  // Delay (2000 ms) after the first repeat the steps are FastIncrement.
  for (int i = 0; i < 15; ++i) wait_ms(100);
  // Fifteen more single steps, 7 + 15 = 22, bring the time since the first repeat to 5 * 100 + 15
  // * 100 = 2000 ms, the whole Delay.
  EXPECT_EQ(get(s, UI_integer_Attr), 22);
  wait_ms(100);
  wait_ms(100);
  // Two repeats at the same pace but 10 at a time: 22 + 2 * 10 = 42.
  EXPECT_EQ(get(s, UI_integer_Attr), 42);
  EXPECT_EQ(shown(s), "42");
  press(false);
  // Arm (its callbacks run after the first step), then without Tracking one
  // Update, at the release.
  EXPECT_EQ(seen(), (std::vector<std::string>{"Arm=1", "Update=42", "Disarm=42"}));
  // A second is ten repeat periods, enough to show a repeat timer that outlived the release.
  wait_ms(1000);
  EXPECT_EQ(get(s, UI_integer_Attr), 42);
}

TEST_P(ValueTest, SpinBoxTrackingUpdatesTheDelayAfterARepeatAndAtTheRelease) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  const DBHandle s = spinbox(*this, "(v.MinInteger 0) (v.MaxInteger 100) (v.Integer 0) "
                                    "(v.Tracking 1) (v.UpdateDelay 50)");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  bind(s, {UI_Update_Action});
  press_button(s, spin::kUp);
  wait_ms(_ui_get_double_click_time());
  EXPECT_EQ(get(s, UI_integer_Attr), 2);
  // The first repeat schedules an Update, due UpdateDelay after it.
  wait_ms(100);
  EXPECT_EQ(get(s, UI_integer_Attr), 3);
  EXPECT_TRUE(seen().empty());
  wait_ms(50);
  // Only one Update has come for the hold so far, and it carries 3, the value now, not the 2 of
  // the first repeat.
  EXPECT_EQ(seen(), (std::vector<std::string>{"Update=3"}));
  // The release reports once more although the value is still the 3 already reported.
  press(false);
  EXPECT_EQ(seen(), (std::vector<std::string>{"Update=3", "Update=3"}));
}

struct StepCase {
  const char* resources;
  int button;
  int integer;  // after one press
};

TEST_P(ValueTest, SpinBoxButtonsStepTowardTheirEndOfTheRange) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  // Without Wrap a press at the end leaves the 10 alone; with Wrap it goes to the other end, 10 to
  // 0 or 0 to 10.
  const StepCase cases[] = {
      {"(v.MinInteger 0) (v.MaxInteger 10) (v.Integer 5)", spin::kUp, 6},
      {"(v.MinInteger 0) (v.MaxInteger 10) (v.Integer 5)", spin::kDown, 4},
      // Inverted bounds: up goes toward MaxInteger, down.
      {"(v.MinInteger 10) (v.MaxInteger 0) (v.Integer 5)", spin::kUp, 4},
      {"(v.MinInteger 0) (v.MaxInteger 10) (v.Integer 10)", spin::kUp, 10},
      {"(v.MinInteger 0) (v.MaxInteger 10) (v.Integer 10) (v.Wrap 1)", spin::kUp, 0},
      {"(v.MinInteger 0) (v.MaxInteger 10) (v.Integer 0) (v.Wrap 1)", spin::kDown, 10},
  };
  for (const StepCase& t : cases) {
    SCOPED_TRACE(std::string(t.resources) + " " + std::to_string(t.button));
    const DBHandle s = spinbox(*this, t.resources);
    ASSERT_NE(s, DB_HANDLE_ERROR);
    // No time is waited between press and release, so no repeat can add to the single step.
    press_button(s, t.button);
    press(false);
    EXPECT_EQ(get(s, UI_integer_Attr), t.integer);
  }
}

TEST_P(ValueTest, SpinBoxRateOfNoneRepeatsOnceASecond) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  // Resources refuse a Rate of 0; an owner may store one.
  const DBHandle s = spinbox(*this, "(v.MinInteger 0) (v.MaxInteger 100) (v.Integer 0)");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  _ui_attr_modify_int(s, UI_rate_Attr, reinterpret_cast<const void*>(intptr_t{0}));
  press_button(s, spin::kUp);
  wait_ms(_ui_get_double_click_time());
  EXPECT_EQ(get(s, UI_integer_Attr), 2);
  // Rate 10 means 100 ms between steps, but 1000 / Rate has no value at 0. The period is then
  // exactly 1000 ms: nothing after 999, a step after one more.
  wait_ms(999);
  EXPECT_EQ(get(s, UI_integer_Attr), 2);
  wait_ms(1);
  EXPECT_EQ(get(s, UI_integer_Attr), 3);
  press(false);
}

TEST_P(ValueTest, SpinBoxTypedExpressionBecomesItsValue) {
  if (!windowed()) GTEST_SKIP() << "the field's beep needs the display";
  _ui_set_default_beep();
  const DBHandle s = spinbox(*this, "(v.MinInteger 0) (v.MaxInteger 100) (v.Integer 5)");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  bind(s, {UI_Activate_Action});
  const DBHandle f = spin::field_of(s);
  ASSERT_NE(f, DB_HANDLE_ERROR);
  struct TypedCase {
    const char16_t* text;
    int integer;
    bool beeps;
  };
  // The cases share one box, so their order matters. 2*3+1 is evaluated to 7, 1000 is brought down
  // to the maximum of 100 without a beep, and abc beeps and leaves that 100.
  const TypedCase cases[] = {{u"2*3+1", 7, false}, {u"1000", 100, false}, {u"abc", 100, true}};
  for (const TypedCase& t : cases) {
    SCOPED_TRACE(t.integer);
    seen().clear();
    // The list of beeps isn't cleared between cases, so only its growth counts.
    const size_t before = plat::beeps().size();
    ASSERT_EQ(_ui_krn_class_modify(f, UI_value_Attr, reinterpret_cast<intptr_t>(t.text), 0), 0);
    // The action is done on the field while the callback is bound to the box, so the Activate seen
    // below has passed through the box. It comes even for abc, with the value kept.
    _ui_krn_do_action(f, UI_Activate_Action);
    pump();
    EXPECT_EQ(get(s, UI_integer_Attr), t.integer);
    EXPECT_EQ(shown(s), std::to_string(t.integer));
    EXPECT_EQ(plat::beeps().size() > before, t.beeps);
    EXPECT_EQ(seen(), (std::vector<std::string>{"Activate=" + std::to_string(t.integer)}));
    // The value shown whole selected, ready to be typed over.
    int start = -1, end = -1;
    ASSERT_EQ(_ui_krn_class_do_operation(f, UI_get_selection_position_Op, &start, &end), 0);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, static_cast<int>(std::to_string(t.integer).size()));
  }
}

TEST_P(ValueTest, SpinBoxButtonsShowTheirPressAndInsensitivity) {
  if (!windowed()) GTEST_SKIP() << "nothing shows without graphics";
  // The sheet is given as text under a file name, and must be loaded before the box that names it
  // in its Style is made. The down button has no Pressed section.
  ASSERT_GE(_ui_style_load_file("spcolours.sdf", 0, -1,
                                "[SpinBoxUpButton]\nBGColor = Red\n"
                                "[SpinBoxUpButton(Pressed)]\nBGColor = Green\n"
                                "[SpinBoxUpButton(Disabled)]\nBGColor = Yellow\n"
                                "[SpinBoxDownButton]\nBGColor = Blue\n"
                                "[SpinBoxDownButton(Disabled)]\nBGColor = Yellow\n"),
            0);
  const DBHandle s = spinbox(*this, "(v.MinInteger 0) (v.MaxInteger 100) (v.Integer 5) "
                                    "(v.Style \"spcolours.sdf\")");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  pump();
  const RECT up = button_rect(s, spin::kUp), down = button_rect(s, spin::kDown);
  ASSERT_GT(up.right - up.left, 0);
  // Beside each other, the up button above the down one, at the right.
  EXPECT_EQ(up.left, down.left);
  EXPECT_LE(up.bottom, down.top);
  // Two pixels are left off each side so that a border doesn't count, and one pixel of another
  // colour is enough to fail.
  const auto only = [](const picture& p, const RECT& r, uint32_t colour) {
    for (uint32_t px : p.area(RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}))
      if (px != colour) return false;
    return true;
  };
  // Moves the pointer well away, so that the first picture shows the buttons at rest and not under
  // the pointer.
  plat::inject_mouse_move(1900, 1000);
  pump();
  const picture rest = snap(s, "spinbox_rest");
  // Going by the sheet above, argb 9 is its Red, 10 Green, 11 Yellow and 12 Blue.
  EXPECT_TRUE(only(rest, up, argb(9)));
  EXPECT_TRUE(only(rest, down, argb(12)));
  press_button(s, spin::kUp);
  const picture pressed = snap(s, "spinbox_pressed");
  EXPECT_TRUE(only(pressed, up, argb(10)));
  EXPECT_TRUE(only(pressed, down, argb(12)));
  press(false);
  // Only the box is made insensitive, yet both buttons must turn to their Disabled colour.
  modify(s, UI_sensitive_Attr, 0);
  const picture off = snap(s, "spinbox_insensitive");
  EXPECT_TRUE(only(off, up, argb(11)));
  EXPECT_TRUE(only(off, down, argb(11)));
}

// A button's change into a state the style gives a transition time fades
// over that time on the window system's clock; views change at once.
TEST_P(ValueTest, SpinBoxButtonFadesIntoItsHotState) {
  if (!windowed()) GTEST_SKIP() << "nothing shows without graphics";
  ASSERT_GE(_ui_style_load_file("spfade.sdf", 0, -1,
                                "[SpinBoxUpButton]\nBGColor = Blue\n"
                                "[SpinBoxUpButton(Hot)]\nBGColor = Red\nTransitionDuration = 200\n"),
            0);
  const DBHandle s = spinbox(*this, "(v.MinInteger 0) (v.MaxInteger 100) (v.Integer 5) (v.Style \"spfade.sdf\")");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  // The pointer must start outside the button, or there would be no change into Hot left to fade.
  plat::inject_mouse_move(1900, 1000);
  pump();
  const RECT up = button_rect(s, spin::kUp);
  const POINT m = middle(up);
  expect_fade(s, m.x, m.y, "spinbox");
}

// A new style with other frame margins: the frame's widths are measured
// again, the box grows by their change and the field moves inside.
TEST_P(ValueTest, SpinBoxFrameFromANewStyleGrowsTheBox) {
  if (!windowed()) GTEST_SKIP() << "only a realized SpinBox refreshes";
  ASSERT_GE(_ui_style_load_file("spwideframe.sdf", 0, -1, "[SpinBox]\nContentMargins = 6, 5, 7, 4\n"), 0);
  const DBHandle s = spinbox(*this, "(v.MinInteger 0) (v.MaxInteger 100) (v.Integer 5)");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  const auto dims = [&] {
    return std::vector<int>{get(s, UI_left_decor_dim_Attr), get(s, UI_top_decor_dim_Attr),
                            get(s, UI_right_decor_dim_Attr), get(s, UI_bottom_decor_dim_Attr)};
  };
  const std::vector<int> before = dims();
  // If the default frame already had these margins, the change of style would move nothing and the
  // checks below would prove nothing.
  ASSERT_NE(before, (std::vector<int>{6, 5, 7, 4})) << "the default style's frame";
  const int w = get(s, UI_width_Attr), h = get(s, UI_height_Attr);
  EXPECT_EQ(modify(s, UI_comp_style_Attr, reinterpret_cast<intptr_t>("spwideframe.sdf")), "");
  pump();
  EXPECT_EQ(dims(), (std::vector<int>{6, 5, 7, 4}));
  // 13 is the new left plus right, 6 + 7, and the old pair comes off: old margins of 2 and 2 would
  // widen the box by 9. The height does the same with 5 + 4 = 9.
  EXPECT_EQ(get(s, UI_width_Attr), w + 13 - before[0] - before[2]);
  EXPECT_EQ(get(s, UI_height_Attr), h + 9 - before[1] - before[3]);
  EXPECT_EQ(get(spin::field_of(s), UI_x_Attr), 6) << "the field inside the new frame";
}

TEST_P(ValueTest, SpinBoxTrailLinesCarryTheValueThroughTheClassesChecks) {
  const DBHandle s = spinbox(*this, "(v.MinInteger 0) (v.MaxInteger 100) (v.Integer 5)");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  // A trail line finds the box by its device's name and then its own name, v, so the line is built
  // from the device this box was really made on.
  const std::string device = db_key_name(_ui_krn_get_device(s));
  struct SpinTrailCase {
    const char* action;
    const char* value;
    int integer;
    bool refused;
  };
  // Run in order on one box: the two refused values, 101 and -1, lie just outside 0 to 100 and
  // must leave the 40 set before them.
  const SpinTrailCase cases[] = {{"Update", "20", 20, false},
                                 {"Activate", "40", 40, false},
                                 {"Update", "101", 40, true},
                                 {"Activate", "-1", 40, true}};
  for (const SpinTrailCase& t : cases) {
    SCOPED_TRACE(std::string(t.action) + " " + t.value);
    const std::string line = std::string("~ ") + t.action + " `" + device + "` `v` " + t.value + "\n";
    const std::u16string text(line.begin(), line.end());
    // The refusal is printed to the standard error stream, so the capture must be open before the
    // replay and be read after the pump.
    zvt::CaptureStd capture(2);
    _ui_trail_replay_line(text.c_str());
    pump();
    const std::string said = capture.text();
    EXPECT_EQ(get(s, UI_integer_Attr), t.integer);
    EXPECT_EQ(shown(s), std::to_string(t.integer));
    EXPECT_EQ(said.find("is outside of the current range for component") != std::string::npos, t.refused)
        << said;
  }
}

// Up and Down held in the field are the buttons held: a step at once, the
// repeat after the double-click time, the caret hidden meanwhile, and
// the interaction's actions; other keys leave the value.
TEST_P(ValueTest, SpinBoxUpAndDownKeysInItsFieldHoldTheButtons) {
  if (!windowed()) GTEST_SKIP() << "no keyboard without graphics";
  const DBHandle s = spinbox(*this, "(v.MinInteger 0) (v.MaxInteger 100) (v.Integer 50)");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  bind(s, {UI_Arm_Action, UI_Disarm_Action, UI_Update_Action});
  ASSERT_EQ(_ui_krn_set_focus(s), 0);
  pump();
  // The caret belongs to the field's first sub-component, not to the field itself, so its
  // visibility is asked there.
  const DBHandle text = _ui_krn_get_sub_component(spin::field_of(s), 0);
  ASSERT_NE(text, DB_HANDLE_ERROR);
  // The key goes down and isn't released until after the wait, which is what makes it a hold.
  plat::inject_key(VK_UP, true);
  pump();
  EXPECT_EQ(get(s, UI_integer_Attr), 51);
  EXPECT_EQ(get(text, UI_caret_visible_Attr), 0);
  wait_ms(_ui_get_double_click_time());
  EXPECT_EQ(get(s, UI_integer_Attr), 52);
  plat::inject_key(VK_UP, false);
  pump();
  EXPECT_EQ(get(text, UI_caret_visible_Attr), 1);
  EXPECT_EQ(seen(), (std::vector<std::string>{"Arm=51", "Update=52", "Disarm=52"}));
  // The presses follow each other on a box at 52: Down gives 51, then Left and Page Down must
  // leave it there.
  for (auto [vk, integer] : {std::pair{VK_DOWN, 51}, {VK_LEFT, 51}, {VK_NEXT, 51}}) {
    SCOPED_TRACE(vk);
    plat::inject_key(vk, true);
    pump();
    plat::inject_key(vk, false);
    pump();
    EXPECT_EQ(get(s, UI_integer_Attr), integer);
    EXPECT_EQ(shown(s), std::to_string(integer));
  }
}

// Appends, so a line handed over in several pieces still comes out whole. Each UTF-16 unit is
// narrowed to one char, enough for the ASCII lines compared here.
int keep_written(const WCHAR* text) {
  written_text() += std::string(text, text + std::char_traits<char16_t>::length(text));
  return 0;
}

// A double box's lines carry its Double: written as the value, read back
// through the class's checks.
TEST_P(ValueTest, SpinBoxDoubleTrailLinesCarryTheDouble) {
  const DBHandle s = spinbox(*this, "(v.InputType 3) (v.MinDouble 0) (v.MaxDouble 10) (v.Double 2.5) "
                                    "(v.DoubleFormat \"%.2f\")");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  const std::string device = db_key_name(_ui_krn_get_device(s));
  int first = 0, second = 0;
  // In a double box the action must carry the Double attribute; an integer one would lose the
  // fraction in the trail.
  EXPECT_EQ(_ui_krn_get_action_attrs(s, UI_Update_Action, &first, &second), 0);
  EXPECT_EQ(first, UI_double_Attr);
  struct DoubleTrailCase {
    const char* action;
    const char* value;
    const char* shown;
    bool refused;
  };
  // The value goes in as written and is shown through DoubleFormat, so 0.5 appears as 0.50. The
  // 10.5 is above the maximum of 10 and leaves that 0.50 standing.
  const DoubleTrailCase cases[] = {{"Update", "7.25", "7.25", false},
                                   {"Activate", "0.5", "0.50", false},
                                   {"Input", "10.5", "0.50", true}};
  for (const DoubleTrailCase& t : cases) {
    SCOPED_TRACE(std::string(t.action) + " " + t.value);
    const std::string line = std::string("~ ") + t.action + " `" + device + "` `v` " + t.value + "\n";
    const std::u16string text(line.begin(), line.end());
    zvt::CaptureStd capture(2);
    _ui_trail_replay_line(text.c_str());
    pump();
    const std::string said = capture.text();
    EXPECT_EQ(shown(s), t.shown);
    EXPECT_EQ(said.find("is outside of the current range for component") != std::string::npos, t.refused)
        << said;
  }
  // Without graphics the trail's output stage is not started.
  if (!windowed()) return;
  written_text().clear();
  // The writer and the output setting are shared by the whole toolkit, so both old ones are kept
  // and put back before the check, where a failure can't leave them changed for later tests.
  const ui_trail_writer_fn writer = _ui_trail_set_output_writer(keep_written);
  const int was = _ui_trail_set_output(1);
  _ui_trail_write_action(s, UI_Update_Action);
  _ui_trail_set_output(was);
  _ui_trail_set_output_writer(writer);
  // The trail writes six decimals, 0.500000, and not the 0.50 of the box's DoubleFormat, so a
  // recorded value doesn't depend on how the box displays it.
  EXPECT_EQ(written_text(), "~ Update `" + device + "` `v` 0.500000\n");
}

struct SpinWheelCase {
  int key_id;
  int integer;
};

TEST_P(ValueTest, SpinBoxWheelStepsAndEndsItsInteractionAfterTheDoubleClickTime) {
  // Up and down by Increment, the page keys by FastIncrement.
  const SpinWheelCase cases[] = {{6, 51}, {7, 49}, {10, 60}, {11, 40}};
  for (const SpinWheelCase& t : cases) {
    SCOPED_TRACE(t.key_id);
    seen().clear();
    const DBHandle s = spinbox(*this, "(v.MinInteger 0) (v.MaxInteger 100) (v.Integer 50)");
    ASSERT_NE(s, DB_HANDLE_ERROR);
    bind(s, {UI_Arm_Action, UI_Disarm_Action, UI_Update_Action});
    // The key id travels in the upper 16 bits of this argument: 6 is passed as 393216. The call
    // must answer 1.
    EXPECT_EQ(_ui_krn_mousewheel(s, 0, 0, t.key_id << 16, 3, nullptr), 1);
    pump();
    EXPECT_EQ(get(s, UI_integer_Attr), t.integer);
    const std::string v = std::to_string(t.integer);
    // Without a double-click time (no display) it ends with its step.
    if (_ui_get_double_click_time() > 0) {
      // The step is already made when Arm is heard, so Arm carries the new value, while Update and
      // Disarm wait for the double-click time to pass.
      EXPECT_EQ(seen(), (std::vector<std::string>{"Arm=" + v}));
      wait_ms(_ui_get_double_click_time());
    }
    EXPECT_EQ(seen(), (std::vector<std::string>{"Arm=" + v, "Update=" + v, "Disarm=" + v}));
  }
}

}  // namespace
}  // namespace value_tests
