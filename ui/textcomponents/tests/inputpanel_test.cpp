// The InputPanel in dialogs made from resource texts, with the toolkit
// started as a program starts it (once per process, drawing into windows,
// or into views with ZV_INPUT_WINDOWLESS set): text typed through the
// TextArea child's keys, values set and inquired as an application does,
// and what is said about refused changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "plat/env.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "plat/wm_timer.h"
#include "rtlcore/memmgr.h"
#include "started_toolkit.h"
#include "testkit/capture.h"
#include "testkit/fonts.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uiplatform/fraction.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_devices.h"
#include "uiresources/trail.h"
#include "uitextcomponents/inputpanel.h"

namespace {

// The callback is registered and the action raised under this one number, so both calls must keep
// using the same constant.
constexpr int kActivate = 4;

// Handed to start_toolkit as its option lookup. It adds the environment variable's name to each
// lookup, which is how a run is switched between windows and views.
const char* options(const char* name) { return textcomp_tests::hidden_option(name, "ZV_INPUT_WINDOWLESS"); }

using textcomp_tests::pump;

// Attribute values travel as intptr_t words, so texts and addresses of doubles pass through here.
// No ownership goes with the word: what it points at must live at least until the call returns.
intptr_t word(const void* p) { return reinterpret_cast<intptr_t>(p); }

// The data pointer given at registration must point to an int that outlives the callback. The test
// keeps that int on its own stack and compares it after pumping.
void count_action(void* data, void*) { ++*static_cast<int*>(data); }

class InputPanelTest : public ::testing::Test {
 public:
  void SetUp() override {
    static bool started = false;
    if (started) return;
    // Set before the start is attempted, so a start that fails is reported by one test and is not
    // tried again by the later ones in the process.
    started = true;
    ASSERT_NO_FATAL_FAILURE(textcomp_tests::start_toolkit(options, "inputtest"));
    // Beeps are counted.
    _ui_set_default_beep();
  }
  // Events are pumped on both sides of the destruction: once while the dialogs still exist, and
  // once more for whatever destroying them left queued. The capture keeps messages of either phase
  // out of the test output.
  void TearDown() override {
    zvt::CaptureStd capture(2);
    pump();
    for (DBHandle d : devices_) _ui_krn_destroy_tree(d);
    devices_.clear();
    pump();
  }

  /// A dialog holding one InputPanel "ip" with the resources given as
  /// "(ip.Name value)" texts, managed; the panel.
  DBHandle panel(const std::string& resources, std::string* messages = nullptr) {
    // Counts over the whole process and not per test, so a test that asks for two panels, or a
    // later test, gets a fresh dialog name: ipd1, ipd2 and so on.
    static int count = 0;
    const std::string name = "ipd" + std::to_string(++count);
    DBHandle d = DB_HANDLE_ERROR;
    {
      zvt::CaptureStd capture(2);
      // The resource texts are appended inside the Resources list after the layout. With
      // "(ip.InputType 2)" the first dialog's list reads (.Layout (Grid (Rows 1) (Cols 1) ip))
      // (ip.InputType 2), so an unbalanced parenthesis in the argument would spoil the whole
      // dialog.
      d = _ui_mgr_create_device_from_string(
          name.c_str(), (name + ".res").c_str(),
          ("(Dialog " + name + " (Components (InputPanel ip)) (Resources (.Layout (Grid (Rows 1) (Cols 1) ip)) " +
           resources + "))")
              .c_str(),
          0);
      _ui_mgr_manage(name.c_str());
      pump();
      // Must be read while the capture is alive, which is why it happens inside the block. It
      // covers creating, managing and the first pump together.
      if (messages != nullptr) *messages = capture.text();
    }
    // A gtest ASSERT cannot be used in a function that returns a value, so failure is recorded
    // here and the error handle returned; callers follow with their own ASSERT_NE to stop.
    EXPECT_NE(d, DB_HANDLE_ERROR);
    if (d == DB_HANDLE_ERROR) return d;
    // From here on TearDown owns the dialog, so tests hand out child handles freely and destroy
    // nothing themselves.
    devices_.push_back(d);
    return find(d, "ip");
  }
  // Depth first: a child's own name is compared before its subtree is searched, and its subtree
  // before the next sibling. With equal names at different places the first one met in that order
  // wins.
  static DBHandle find(DBHandle root, const char* name) {
    for (DBHandle k = db_first_subkey(root); k != DB_HANDLE_ERROR; k = db_next_subkey(root, k)) {
      if (std::string(db_key_name(k)) == name) return k;
      if (const DBHandle found = find(k, name); found != DB_HANDLE_ERROR) return found;
    }
    return DB_HANDLE_ERROR;
  }

  /// Replaces the field's text as a user does: everything selected, then
  /// each character typed (Delete for no text).
  static void type(DBHandle ip, const std::u16string& text) {
    // A dialog that is not shown says so at each key.
    zvt::CaptureStd quiet(2);
    // A failing ASSERT leaves this helper but not the calling test, so callers that depend on the
    // typing compare the shown text afterwards. The selection makes the first key replace the old
    // text instead of adding to it.
    ASSERT_EQ(_ui_krn_do_operation(ip, UI_set_selection_Op), 0);
    if (text.empty()) {
      ASSERT_EQ(_ui_krn_do_operation(ip, UI_insert_key_Op, ui_key_code(3, 0)), 0);
    }
    for (char16_t ch : text) ASSERT_EQ(_ui_krn_do_operation(ip, UI_insert_key_Op, static_cast<int>(ch)), 0);
    pump();
  }
  // The key id sits above the low 16 bits and the modifiers in them: ui_key_code(3, 0) is 0x30000.
  // A typed character is at most 0xFFFF, so a key with a nonzero id cannot be mistaken for one.
  static int ui_key_code(int id, ui_keycode_t modifiers) {
    return static_cast<int>((static_cast<ui_keycode_t>(id) << 16) | modifiers);
  }
  /// Stores through the class, as an application does; the result and
  /// what was said.
  static int modify(DBHandle c, int id, intptr_t value, std::string* said = nullptr) {
    zvt::CaptureStd capture(2);
    // Id and value pairs closed by a 0 in the id position. The cursor walks this local array, so
    // it must not be used after the function returns.
    intptr_t words[] = {id, value, 0};
    ui_arg_cursor args(words);
    const int result = _ui_krn_class_vmodify(c, &args);
    if (said != nullptr) *said = capture.text();
    return result;
  }
  // The double is passed by address, here that of the parameter, which stays alive until modify
  // has returned.
  static int modify_real(DBHandle c, int id, double value, std::string* said = nullptr) {
    return modify(c, id, word(&value), said);
  }
  // Inquiring is what evaluates typed text, so this call can beep and can change the remembered
  // number. -12345 coming back means the inquiry succeeded without writing an answer; -99999 means
  // it was refused.
  static int integer(DBHandle c, std::string* said = nullptr) {
    zvt::CaptureStd capture(2);
    int out = -12345;
    const int result = _ui_krn_class_inquire(c, UI_integer_Attr, &out, 0);
    if (said != nullptr) *said = capture.text();
    return result == 0 ? out : -99999;
  }
  // Uses the same two marker values as integer(). The id can be replaced because a relation is
  // also answered as a double.
  static double real(DBHandle c, int id = UI_double_Attr) {
    zvt::CaptureStd capture(2);
    double out = -12345;
    return _ui_krn_class_inquire(c, id, &out, 0) == 0 ? out : -99999;
  }
  /// Value as the application inquires it, and the text the child shows.
  static std::u16string value(DBHandle c) {
    char16_t* text = nullptr;
    if (_ui_krn_class_inquire(c, UI_value_Attr, &text, 0) != 0 || text == nullptr) return u"<none>";
    std::u16string out = text;
    freemem(text);
    return out;
  }
  // Asks the TextArea child rather than the panel. Comparing shown() with value() tells whether
  // the stored value and the visible text agree.
  static std::u16string shown(DBHandle c) {
    const DBHandle child = _ui_krn_get_sub_component(c, 0);
    if (child == DB_HANDLE_ERROR) return u"<no child>";
    return value(child);
  }
  // Tests take two readings and compare them; an absolute count would depend on which tests ran
  // before.
  static size_t beeps() { return plat::beeps().size(); }

  std::vector<DBHandle> devices_;
};

// Narrows unit by unit, which is right for ASCII only. It serves to label trace output, and the
// texts passed to it are ASCII.
std::string ascii(const std::u16string& s) { return std::string(s.begin(), s.end()); }

TEST_F(InputPanelTest, TheChildIsATextAreaOfOneRowWithoutBars) {
  const DBHandle ip = panel("(ip.Value \"hello\")");
  ASSERT_NE(ip, DB_HANDLE_ERROR);
  const DBHandle child = _ui_krn_get_sub_component(ip, 0);
  ASSERT_NE(child, DB_HANDLE_ERROR);
  EXPECT_STREQ(db_key_name(child), ".TextArea");
  EXPECT_EQ(_ui_attr_retrieve_int(child, UI_rows_Attr), 1);
  EXPECT_EQ(_ui_attr_retrieve_int(child, UI_scroll_bar_position_Attr), 5);
  EXPECT_EQ(shown(ip), u"hello");
  // Typed into the child, read back through the panel: without an InputType the panel's Value is
  // simply the text.
  type(ip, u"typed");
  EXPECT_EQ(value(ip), u"typed");
}

TEST_F(InputPanelTest, AnIntegerFieldTakesExpressionsWithinItsLimits) {
  const DBHandle ip =
      panel("(ip.InputType 2) (ip.MinInteger 0) (ip.MaxInteger 10) (ip.Integer 5) (ip.MaxLen 1000)");
  ASSERT_NE(ip, DB_HANDLE_ERROR);
  EXPECT_EQ(shown(ip), u"5");
  // The rows share one field, so their order matters. 2*7 gives 14 and is limited to 10; 3.5
  // rounds to 4; "abc", 1/0 and the undefined difference beep and leave the 7 stored just before.
  // Empty text also leaves 7, but silently. Moving a row changes what the next refusal falls back
  // to.
  struct Row {
    std::u16string text;
    int value;
    bool beeps;
  } const rows[] = {
      {u"2*7", 10, false},
      {u"3.5", 4, false},
      {u"-0.5", 0, false},
      {u"7", 7, false},
      {u"abc", 7, true},
      {u"", 7, false},
      {u"exp(1000)-exp(1000)", 7, true},
      {u"1/0", 7, true},
      {u" +3 ", 3, false},
      {u"if(2>1, 9, 1)", 9, false},
      // Too long for an expression, and far beyond the integers.
      {std::u16string(600, u'9'), 10, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ascii(row.text));
    type(ip, row.text);
    // Confirms that the whole text arrived before its value is judged. The 600 nines fit because
    // MaxLen was set to 1000.
    ASSERT_EQ(shown(ip), row.text);
    // Read after the typing, so that a beep caused by a key is not counted as one caused by the
    // inquiry on the next line.
    const size_t before = beeps();
    EXPECT_EQ(integer(ip), row.value);
    EXPECT_EQ(beeps() > before, row.beeps);
  }
}

TEST_F(InputPanelTest, TheChildsActivateReachesTheApplication) {
  // Actions reach only a component that is shown.
  const DBHandle ip = panel("(ip.InputType 2)");
  ASSERT_NE(ip, DB_HANDLE_ERROR);
  const DBHandle child = _ui_krn_get_sub_component(ip, 0);
  int activated = 0;
  ASSERT_EQ(_ui_krn_set_action_callback(ip, kActivate, count_action, &activated, nullptr), 0);
  type(ip, u"6*7");
  // Raised on the child while the callback is registered on the panel, so a count of 1 shows that
  // the panel passed the action on exactly once.
  _ui_krn_do_action(child, kActivate);
  pump();
  EXPECT_EQ(activated, 1);
  EXPECT_EQ(integer(ip), 42);
  // Evaluating does not rewrite the field: Integer answers 42 while Value still holds the
  // expression as typed.
  EXPECT_EQ(value(ip), u"6*7");

  // A field showing a value that differs across a selection passes no
  // Activate on and shows nothing.
  ASSERT_EQ(modify(ip, UI_mixed_value_Attr, 1), 0);
  EXPECT_EQ(shown(ip), u"");
  std::string said;
  // -99999 is the helper's marker for a refused inquiry: a mixed field has no single integer to
  // answer, and it says so instead of returning the earlier 42.
  EXPECT_EQ(integer(ip, &said), -99999);
  EXPECT_NE(said.find("Cannot inquire attribute Integer, of component: "), std::string::npos) << said;
  _ui_krn_do_action(child, kActivate);
  pump();
  EXPECT_EQ(activated, 1);
}

TEST_F(InputPanelTest, ShowSignMarksPositiveValuesOnly) {
  const DBHandle ip = panel("(ip.InputType 2) (ip.ShowSign 1)");
  ASSERT_NE(ip, DB_HANDLE_ERROR);
  const struct {
    int value;
    const char16_t* text;
  } rows[] = {{0, u"0"}, {1, u"+1"}, {-3, u"-3"}, {25, u"+25"}};
  // Each value makes a round trip: 25 is stored, shown as "+25", and read back from that text as
  // 25, so the added sign must be acceptable on input. Zero gets no sign.
  for (const auto& row : rows) {
    ASSERT_EQ(modify(ip, UI_integer_Attr, row.value), 0);
    EXPECT_EQ(shown(ip), row.text);
    EXPECT_EQ(value(ip), row.text);
    EXPECT_EQ(integer(ip), row.value);
  }
  ASSERT_EQ(modify(ip, UI_digits_Attr, 4), 0);
  ASSERT_EQ(modify(ip, UI_integer_Attr, 7), 0);
  // Digits pads the number to four places and the sign comes in addition, giving five characters.
  EXPECT_EQ(shown(ip), u"+0007");
}

TEST_F(InputPanelTest, LimitsThatMeetAreRefused) {
  const DBHandle ip = panel("(ip.InputType 2) (ip.MinInteger 0) (ip.MaxInteger 10) (ip.Integer 8)");
  ASSERT_NE(ip, DB_HANDLE_ERROR);
  std::string said;
  // The range is 0 to 10, so a minimum of 10 would leave no width. Refused changes must leave the
  // range as it was, since the steps below still count on a minimum of 0.
  EXPECT_EQ(modify(ip, UI_min_integer_Attr, 10, &said), -1);
  EXPECT_NE(said.find("Cannot set the minimum value to be the same as the maximum value: "), std::string::npos)
      << said;
  EXPECT_EQ(modify(ip, UI_max_integer_Attr, 0, &said), -1);
  EXPECT_NE(said.find("Cannot set the maximum value to be the same as the minimum value: "), std::string::npos)
      << said;
  // A stored value outside the range is refused, unlike a typed one: typing 2*7 under a maximum of
  // 10 is quietly limited to 10.
  EXPECT_EQ(modify(ip, UI_integer_Attr, 11, &said), -1);
  EXPECT_NE(said.find("Invalid integer value 11 for attribute: Integer"), std::string::npos) << said;
  // A narrower range takes the value with it.
  ASSERT_EQ(modify(ip, UI_max_integer_Attr, 4), 0);
  // The field held 8, above the new maximum, so the stored value and the shown text both move down
  // to 4.
  EXPECT_EQ(integer(ip), 4);
  EXPECT_EQ(shown(ip), u"4");
  // Another type's attributes are not this field's.
  EXPECT_EQ(modify_real(ip, UI_double_Attr, 1.5, &said), -1);
  EXPECT_NE(said.find("Attribute: Double cannot be modified for the current input type"), std::string::npos)
      << said;
  // What an integer field answers, and what it does not.
  const struct {
    int id;
    bool answered;
  } rows[] = {{UI_double_Attr, false},    {UI_max_double_Attr, false}, {UI_double_format_Attr, false},
              {UI_relation_Attr, false},  {UI_ordinal_Attr, false},    {UI_digits_Attr, true},
              {UI_show_sign_Attr, true},  {UI_max_integer_Attr, true}};
  for (const auto& row : rows) {
    zvt::CaptureStd capture(2);
    // One buffer receives whatever type an attribute answers with, an int, a double or a pointer,
    // so it must be at least as large as the largest of them.
    double out[2] = {0, 0};
    const int result = _ui_krn_class_inquire(ip, row.id, out, 0);
    const std::string text = capture.text();
    EXPECT_EQ(result == 0, row.answered) << row.id << text;
    if (!row.answered) {
      EXPECT_NE(text.find("cannot be inquired for the current input type"), std::string::npos);
    }
  }
}

TEST_F(InputPanelTest, ADoubleFieldFormatsByDigits) {
  const DBHandle ip = panel("(ip.InputType 3) (ip.Digits 2)");
  ASSERT_NE(ip, DB_HANDLE_ERROR);
  ASSERT_EQ(modify_real(ip, UI_double_Attr, 3.14159), 0);
  EXPECT_EQ(shown(ip), u"3.14");
  ASSERT_EQ(modify(ip, UI_digits_Attr, -1), 0);
  // The decimals dropped earlier do not come back: 3.14159 was shown as 3.14, and with Digits at
  // -1 that becomes 3.140000, not 3.141590.
  EXPECT_EQ(shown(ip), u"3.140000");
  type(ip, u"sqrt(2)/2");
  // The literal is cut after eight decimals, so it differs from the true root by a little over
  // 1e-9; the tolerance leaves room for that.
  EXPECT_NEAR(real(ip), 0.70710678, 1e-8);
  type(ip, u"1.5e3");
  EXPECT_EQ(real(ip), 1500.0);
  // A plain number the evaluator's exponents do not reach.
  type(ip, u" 2.5e35 ");
  EXPECT_EQ(real(ip), 2.5e35);
  // Beyond the default range: the value is limited to it.
  type(ip, u"1e32*1e32");
  // The product is 1e64, which a double can hold, so it is the field's default maximum that
  // applies here and not an overflow.
  EXPECT_EQ(real(ip), 8.5070586659632215e37);
  // A range given upside down limits all the same.
  ASSERT_EQ(modify_real(ip, UI_min_double_Attr, 10.0), 0);
  ASSERT_EQ(modify_real(ip, UI_max_double_Attr, -10.0), 0);
  // With a minimum of 10 and a maximum of -10 the huge value from the previous step lands on 10.
  // The rows below show the pair acting as the range -10 to 10.
  EXPECT_EQ(real(ip), 10.0);
  const struct {
    const char16_t* text;
    double value;
  } rows[] = {{u"-50", -10.0}, {u"2.5", 2.5}, {u"50", 10.0}};
  for (const auto& row : rows) {
    type(ip, row.text);
    EXPECT_EQ(real(ip), row.value);
  }
}

TEST_F(InputPanelTest, DoubleFormatTakesOneRealConversion) {
  const DBHandle ip = panel("(ip.InputType 3) (ip.Digits 3)");
  ASSERT_NE(ip, DB_HANDLE_ERROR);
  ASSERT_EQ(modify_real(ip, UI_double_Attr, 2.5), 0);
  // An accepted format has one conversion taking a double, at most one star, and otherwise plain
  // text or %%. The star in "%.*lf" takes Digits, so 2.5 shows as 2.500. Padding is not shown:
  // "%8.2f" gives "2.50". Refused rows would need other arguments, contain no complete conversion,
  // or ask for too great a width.
  struct Row {
    const char* format;
    const char16_t* shown;  // null: refused
  } const rows[] = {
      {"%.*lf", u"2.500"},
      {"%8.2f", u"2.50"},
      {"x = %e %%", u"x = 2.500000e+00 %"},
      {"%-+#0*g", u"+2.50000"},
      {"%.*e", u"2.500e+00"},
      {"%s%n", nullptr},
      {"%d", nullptr},
      {"%f%f", nullptr},
      {"%", nullptr},
      {"plain", nullptr},
      {"%*.*f", nullptr},
      {"%1000f", nullptr},
      {"%Lf", nullptr},
      {"%n", nullptr},
      {"%lf %s", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.format);
    std::string said;
    const int result = modify(ip, UI_double_format_Attr, word(row.format), &said);
    if (row.shown == nullptr) {
      EXPECT_EQ(result, -1);
      // The message quotes the refused format unchanged, percent signs included, so the format
      // must not itself be interpreted while the message is built.
      EXPECT_NE(said.find("Invalid value \"" + std::string(row.format) + "\" given for attribute: DoubleFormat"),
                std::string::npos)
          << said;
    } else {
      EXPECT_EQ(result, 0) << said;
      EXPECT_EQ(shown(ip), row.shown);
    }
  }
  // Text wider than any fixed buffer is shown whole.
  ASSERT_EQ(modify(ip, UI_double_format_Attr, word("%300.1f")), 0);
  // The format yields 297 blanks before the number, and the blanks are dropped for display, as
  // with "%8.2f" above.
  EXPECT_EQ(shown(ip), u"2.5");
  ASSERT_EQ(modify(ip, UI_double_format_Attr, word("%.200f|%%")), 0);
  // "2." is two characters, the decimals are 200, and "|" and "%" add two more: 204.
  EXPECT_EQ(shown(ip).size(), 204u);
}

TEST_F(InputPanelTest, AFractionFieldShowsItsParts) {
  const DBHandle ip = panel("(ip.InputType 4)");
  ASSERT_NE(ip, DB_HANDLE_ERROR);
  const struct {
    int whole, numerator, denominator;
    const char16_t* text;
  } rows[] = {{0, 0, 1, u"0"}, {0, 1, 2, u"1/2"}, {1, 1, 2, u"1 1/2"}, {3, 0, 1, u"3"}};
  for (const auto& row : rows) {
    ASSERT_EQ(_ui_krn_do_operation(ip, UI_set_fraction_value_Op, ui_arg_fraction{row.whole, row.numerator, row.denominator}), 0);
    EXPECT_EQ(shown(ip), row.text);
    // Filled with -1 so that a part the operation fails to write shows up as a mismatch, even in
    // the rows where 0 is expected.
    ui_fraction_t f{-1, -1, -1};
    ASSERT_EQ(_ui_krn_do_operation(ip, UI_get_fraction_value_Op, &f), 0);
    EXPECT_EQ(f.whole, row.whole);
    EXPECT_EQ(f.numerator, row.numerator);
    EXPECT_EQ(f.denominator, row.denominator);
  }
  // The way back from text: whole part, blank, then numerator and denominator, the same form in
  // which {1, 1, 2} was shown as "1 1/2".
  type(ip, u"2 3/4");
  ui_fraction_t f{};
  ASSERT_EQ(_ui_krn_do_operation(ip, UI_get_fraction_value_Op, &f), 0);
  EXPECT_EQ(f.whole, 2);
  EXPECT_EQ(f.numerator, 3);
  EXPECT_EQ(f.denominator, 4);

  const DBHandle other = panel("(ip.InputType 2)");
  ASSERT_NE(other, DB_HANDLE_ERROR);
  zvt::CaptureStd capture(2);
  // Type 2 is an integer field. The operation exists for it too but fails with -1, and the message
  // names the type.
  EXPECT_EQ(_ui_krn_do_operation(other, UI_set_fraction_value_Op, ui_arg_fraction{1, 1, 2}), -1);
  EXPECT_NE(capture.text().find("Cannot set a fraction into an InputPanel of type 2"), std::string::npos);
}

TEST_F(InputPanelTest, RelationTextIsNeverValidWithoutTheHostsParser) {
  const DBHandle ip = panel("(ip.InputType 5)");
  ASSERT_NE(ip, DB_HANDLE_ERROR);
  EXPECT_EQ(input_text_valid(ip, u"1.5"), 0);
  type(ip, u"1.5");
  const size_t before = beeps();
  // 0.0 and not -99999: the inquiry itself succeeds. The unusable text is reported by the beep and
  // answered with the stored zero.
  EXPECT_EQ(real(ip, UI_relation_Attr), 0.0);
  EXPECT_GT(beeps(), before);
}

}  // namespace

namespace {

TEST_F(InputPanelTest, TextFieldsKeepTheTextAsTheirValue) {
  const DBHandle narrow_field = panel("(ip.InputType 0) (ip.String \"from resources\")");
  ASSERT_NE(narrow_field, DB_HANDLE_ERROR);
  EXPECT_EQ(shown(narrow_field), u"from resources");
  // This field's String is narrow text, while Value, read on the next line, is wide. Both names
  // reach the same content, so setting one must update the other.
  ASSERT_EQ(modify(narrow_field, UI_string_Attr, word("set")), 0);
  EXPECT_EQ(value(narrow_field), u"set");
  EXPECT_EQ(shown(narrow_field), u"set");
  type(narrow_field, u"typed");
  char* text = nullptr;
  ASSERT_EQ(_ui_krn_class_inquire(narrow_field, UI_string_Attr, &text, 0), 0);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "typed");
  // An inquired String belongs to the caller, just like the wide text in value().
  freemem(text);

  const DBHandle wide_field = panel("(ip.WideString \"wide\")");
  ASSERT_NE(wide_field, DB_HANDLE_ERROR);
  EXPECT_EQ(shown(wide_field), u"wide");
  // Only the first line is kept.
  ASSERT_EQ(modify(wide_field, UI_value_Attr, word(u"one\ntwo")), 0);
  // The cut is made in the stored value and not just in the display, so "two" is gone for the
  // application as well.
  EXPECT_EQ(value(wide_field), u"one");
  EXPECT_EQ(shown(wide_field), u"one");
  std::string said;
  EXPECT_EQ(modify(wide_field, UI_integer_Attr, 3, &said), -1);
  EXPECT_NE(said.find("Attribute: Integer cannot be modified for the current input type"), std::string::npos)
      << said;
}

TEST_F(InputPanelTest, AlwaysHasFocusMakesThePanelItsDialogsFocus) {
  const DBHandle ip = panel("(ip.InputType 2)");
  ASSERT_NE(ip, DB_HANDLE_ERROR);
  const DBHandle dialog = _ui_krn_get_device(ip);
  ASSERT_EQ(modify(ip, UI_always_has_focus_Attr, 1), 0);
  // The dialog stores its focus as a component name, not a handle. The retrieved pointer is not
  // freed here, unlike the text an inquiry returns.
  const auto* focus = static_cast<const char*>(_ui_attr_retrieve_ptr(dialog, UI_focus_Attr));
  ASSERT_NE(focus, nullptr);
  EXPECT_STREQ(focus, "ip");
  EXPECT_EQ(_ui_attr_retrieve_int(dialog, UI_auto_focus_Attr), 1);
}

}  // namespace

namespace {

TEST_F(InputPanelTest, ReplayedLinesTypeTheText) {
  const DBHandle ip = panel("(ip.InputType 2) (ip.Integer 5)");
  ASSERT_NE(ip, DB_HANDLE_ERROR);
  const std::string dialog = db_key_name(_ui_krn_get_device(ip));
  // Together with the pieces below this builds a line such as ~ Update `ipd7` `ip` "6*7" with a
  // newline at its end: action, dialog, component, then the quoted text.
  const std::u16string prefix = u"` `ip` \"";
  const struct {
    const char16_t* action;
    const char16_t* text;
    int value;
  } rows[] = {{u"Update", u"6*7", 42}, {u"Update", u"max(3, 4)", 4}, {u"Update", u"abc", 4}};
  // The order matters for the last row: "abc" cannot be evaluated, so Integer still answers the 4
  // left by max(3, 4), while Value shows the replayed text.
  for (const auto& row : rows) {
    const std::u16string line = u"~ " + std::u16string(row.action) + u" `" +
                                std::u16string(dialog.begin(), dialog.end()) + prefix + row.text + u"\"\n";
    zvt::CaptureStd capture(2);
    EXPECT_EQ(_ui_trail_replay_line(line.c_str()), 0) << capture.text();
    pump();
    EXPECT_EQ(value(ip), row.text);
    EXPECT_EQ(integer(ip), row.value);
  }
}

}  // namespace

namespace {

TEST_F(InputPanelTest, SettingTheValueAgainReplacesTypedText) {
  const DBHandle ip = panel("(ip.InputType 2) (ip.Integer 5)");
  ASSERT_NE(ip, DB_HANDLE_ERROR);
  type(ip, u"abc");
  EXPECT_EQ(shown(ip), u"abc");
  // The stored Integer is still 5; the text is what differs.
  intptr_t words[] = {UI_integer_Attr, 5, 0};
  ui_arg_cursor args(words);
  zvt::CaptureStd capture(2);
  // Goes through _ui_krn_vmodify and not through the modify() helper, which calls
  // _ui_krn_class_vmodify. Skipping the change because 5 equals the stored 5 would leave "abc" on
  // display.
  ASSERT_EQ(_ui_krn_vmodify(ip, &args), 0) << capture.text();
  EXPECT_EQ(shown(ip), u"5");
  EXPECT_EQ(integer(ip), 5);
}

}  // namespace
