// The OptionMenu made from resource texts: names, labels and the choice in
// step, typed items from value lists with their texts, the mixed state,
// the refused changes and their messages.
#include <cstring>

#include "optm_fixture.h"
#include "plat/wm_input.h"
#include "uicontainers/optionmenu.h"
#include "uikernel/arglist.h"
#include "uikernel/appl_modify.h"
#include "uikernel/op_ids.h"
#include "uiplatform/services.h"
#include "uistyles/styles.h"

namespace optm_tests {
namespace {

// One row: the resources the component is made from, the item that must come out chosen, and the
// text the component must then show.
struct ChoiceCase {
  const char* resources;
  const char* chosen;  // _SelectedNames after the set-up, "" for none
  const char16_t* shown;
};

// No row names a choice, so the component has to pick one itself. The order of Names decides, not
// the order of SelectableNames: with "c" "b" selectable, "b" is taken because it stands before "c"
// in Names.
TEST_P(OptionMenuTest, NamesWithoutAChoiceTakeTheFirstSelectableItem) {
  const ChoiceCase cases[] = {
      {"(om.Names \"a\" \"b\" \"c\") (om.Labels \"Ant\" \"Bee\" \"Cat\")", "a", u"Ant"},
      // Only the listed names may be chosen.
      {"(om.Names \"a\" \"b\" \"c\") (om.Labels \"Ant\" \"Bee\" \"Cat\") (om.SelectableNames \"c\" \"b\")", "b", u"Bee"},
      // No names: nothing chosen, nothing shown.
      {"", "", u""},
      // Labels that do not match the names are dropped: empty labels.
      {"(om.Names \"a\" \"b\" \"c\") (om.Labels \"Ant\")", "a", u""},
      // Leading blanks of the shown label go with TruncateLabel.
      {"(om.Names \"a\" \"b\") (om.Labels \"  Ant\" \"Bee\") (om.TruncateLabel 1)", "a", u"Ant"},
  };
  for (const ChoiceCase& t : cases) {
    SCOPED_TRACE(t.resources);
    std::string said;
    // The messages written while the component is made land in said, so a failed creation reports
    // its reason in the assertion below.
    const DBHandle om = option(t.resources, &said);
    ASSERT_NE(om, DB_HANDLE_ERROR) << said;
    EXPECT_EQ(selected(om), t.chosen);
    EXPECT_EQ(value(om), t.shown);
  }
}

// One row: resources with a typed value list, the complete list of item names in order, and the
// chosen one.
struct TextCase {
  const char* resources;
  std::vector<std::string> names;
  const char* chosen;  // the typed value's item
};

// Typed items get their names by formatting, so Digits, ShowSign and DoubleFormat change the names
// themselves: with Digits 2 the integer 5 is named "05" and -5 "-05". In the row with Digits 1,
// -2.25 lies exactly between two results and gives "-2.2". No Double is given there and 0 is not
// in the list, so the first item ends up chosen. The field width 8 of "%8.*e" adds no blanks, as
// "+1.50e+00" already has nine characters.
TEST_P(OptionMenuTest, TypedItemsAreNamedByTheirTexts) {
  const TextCase cases[] = {
      // The typed value, 0 unless given, chooses its item.
      {"(om.InputType 2) (om.Integers 5 -5 0)", {"5", "-5", "0"}, "0"},
      {"(om.InputType 2) (om.Integers 5 -5 0) (om.Digits 2) (om.Integer 5)", {"05", "-05", "00"}, "05"},
      // Zero gets no sign.
      {"(om.InputType 2) (om.Integers 5 -5 0) (om.ShowSign 1)", {"+5", "-5", "0"}, "0"},
      // Without Digits the '*' goes with the point before it.
      {"(om.InputType 3) (om.Doubles 1.5 -2.25) (om.Double -2.25)", {"1.500000", "-2.250000"}, "-2.250000"},
      {"(om.InputType 3) (om.Doubles 1.5 -2.25) (om.Digits 1)", {"1.5", "-2.2"}, "1.5"},
      {"(om.InputType 3) (om.Doubles 1.5) (om.Digits 2) (om.ShowSign 1) (om.DoubleFormat \"%8.*e\")",
       {"+1.50e+00"}, "+1.50e+00"},
      {"(om.InputType 0) (om.Strings \"x\" \"y\") (om.String \"y\")", {"x", "y"}, "y"},
  };
  for (const TextCase& t : cases) {
    SCOPED_TRACE(t.resources);
    std::string said;
    const DBHandle om = option(t.resources, &said);
    ASSERT_NE(om, DB_HANDLE_ERROR) << said;
    EXPECT_EQ(names(om), t.names);
    EXPECT_EQ(selected(om), t.chosen);
  }
}

// A style whose selected OptionMenu part has no background (as desktop
// themes give it) must still let the OptionMenu make its choice list.
TEST_P(OptionMenuTest, AStyleWithAClearSelectedBackgroundStillMakesTheChoiceList) {
  // The style text addresses a state by name, so the part and state numbers are first turned into
  // the name for the section heading.
  const int part = _ui_style_part_by_name("OptionMenu");
  const char* state = _ui_style_state_name(part, 6);
  ASSERT_NE(state, nullptr);
  const std::string text = std::string("[OptionMenu(") + state + ")]\nBGColor = Clear\n";
  // The style text is registered under the name omclear.sdf, and the Style resource below refers
  // to that name, so loading has to come before the component is made.
  ASSERT_GE(_ui_style_load_file("omclear.sdf", 0, -1, text.c_str()), 0);
  std::string said;
  const DBHandle om = option("(om.Names \"a\" \"b\") (om.Style \"omclear.sdf\")", &said);
  ASSERT_NE(om, DB_HANDLE_ERROR) << said;
  // Sub-component 1 is the list showing the current choice; sub-component 0 is the text field of a
  // combo box.
  const DBHandle list = _ui_krn_get_sub_component(om, 1);
  ASSERT_NE(list, DB_HANDLE_ERROR) << said;
  // The component could be made and still have complained about its style, so the messages are
  // searched as well.
  EXPECT_EQ(said.find("Invalid style"), std::string::npos) << said;
  EXPECT_EQ(get(list, UI_highlight_style_Attr), 0) << "drawn across the row, as the list draws any style but 1";
  EXPECT_EQ(names(om), (std::vector<std::string>{"a", "b"}));
}

// Runs once for a plain menu and once for a combo box; both must hide the choice, refuse to report
// it, and leave the state when a new choice is made.
TEST_P(OptionMenuTest, TheMixedStateHidesTheChoice) {
  for (const bool editable : {false, true}) {
    SCOPED_TRACE(editable);
    const DBHandle om = option(std::string("(om.Names \"a\" \"b\") (om.Labels \"Ant\" \"Bee\") (om.Label \"various\") ") +
                               "(om.Editable " + (editable ? "1" : "0") + ")");
    ASSERT_NE(om, DB_HANDLE_ERROR);
    EXPECT_EQ(modify(om, UI_mixed_value_Attr, 1), "");
    // The capture starts after the state is set, so the text searched below does not include
    // anything written by that change.
    zvt::CaptureStd capture(2);
    char** out = nullptr;
    int count = 0;
    // In the mixed state, asking for the chosen names is an error with a message, not an empty
    // list.
    EXPECT_NE(_ui_krn_class_inquire(om, UI_selected_names_Attr, &out, &count, 0), 0);
    EXPECT_NE(capture.text().find("when it is in mixed-value state"), std::string::npos) << capture.text();
    EXPECT_EQ(value(om), u"");
    // The current-choice list shows the component's Label instead.
    const DBHandle choice = _ui_krn_get_sub_component(om, 1);
    // The labels are read straight from the attribute slot of the choice list; its first row
    // carries the text the user sees.
    const auto* labels = static_cast<char16_t**>(_ui_attr_retrieve_ptr(choice, UI_labels_Attr));
    ASSERT_NE(labels, nullptr);
    EXPECT_EQ(std::u16string(labels[0]), u"various");
    // Choosing ends it.
    const char* name = "b";
    // A changed choice alone clears MixedValue; nobody sets it back to 0. The arguments are the
    // attribute, the number of names, the names, and a 0 that ends the list.
    EXPECT_EQ(_ui_krn_class_modify(om, UI_selected_names_Attr, 1, &name, 0), 0);
    EXPECT_EQ(get(om, UI_mixed_value_Attr), 0);
    EXPECT_EQ(value(om), u"Bee");
  }
}

// The text is cut at the line break first and compared with the labels afterwards: "Bee\nsecond
// line" becomes "Bee", the label of "b". Compared whole, it would match neither label.
TEST_P(OptionMenuTest, AValueShowsItsFirstLineAndChoosesItsLabel) {
  const DBHandle om = option("(om.Names \"a\" \"b\") (om.Labels \"Ant\" \"Bee\")");
  ASSERT_NE(om, DB_HANDLE_ERROR);
  const std::u16string text = u"Bee\nsecond line";
  EXPECT_EQ(modify(om, UI_value_Attr, reinterpret_cast<intptr_t>(text.c_str())), "");
  EXPECT_EQ(value(om), u"Bee");
  EXPECT_EQ(selected(om), "b");
}

// The value is a machine word that holds either an integer or a string pointer, depending on the
// attribute. An empty message marks a change that must be accepted.
struct RefusalCase {
  const char* resources;
  int attribute;
  intptr_t value;
  const char* message;
};

// Each row gets a fresh component, so one change cannot affect the next. With bounds 0 and 10, the
// value 11 is one too high, a minimum of 10 would meet the maximum, and a maximum of 0 would meet
// the minimum. "%d" is refused because it formats an int, not a double. An ImageWidth of 70000
// does not fit below 0x10000, the bit that marks a width taken from the image.
TEST_P(OptionMenuTest, RefusedChangesSayWhyAndKeepTheValue) {
  static const char* const kBadFormat = "%d";
  static const char* const kGoodFormat = "%.3e";
  // The rows keep pointers into this string, so it must stay alive and unchanged until the loop
  // ends.
  const std::string ints = "(om.InputType 2) (om.MinInteger 0) (om.MaxInteger 10) (om.Integers 1 2) ";
  const RefusalCase cases[] = {
      {ints.c_str(), UI_integer_Attr, 11, "Invalid integer value 11 for attribute: Integer"},
      {ints.c_str(), UI_min_integer_Attr, 10, "Cannot set the minimum value to be the same as the maximum value"},
      {ints.c_str(), UI_max_integer_Attr, 0, "Cannot set the maximum value to be the same as the minimum value"},
      {ints.c_str(), UI_string_Attr, reinterpret_cast<intptr_t>("x"),
       "Attribute: String cannot be modified for the current input type"},
      {"(om.InputType 3)", UI_double_format_Attr, reinterpret_cast<intptr_t>(kBadFormat),
       "Invalid value '%d' given for attribute: DoubleFormat"},
      {"(om.InputType 3)", UI_double_format_Attr, reinterpret_cast<intptr_t>(kGoodFormat), ""},
      {"(om.Names \"a\" \"b\")", UI_image_width_Attr, 70000, "Cannot modify ImageWidth to 70000"},
  };
  for (const RefusalCase& t : cases) {
    SCOPED_TRACE(t.message);
    const DBHandle om = option(t.resources);
    ASSERT_NE(om, DB_HANDLE_ERROR);
    // The raw slot is read before the change, to be compared with the slot after the refusal.
    const intptr_t before = reinterpret_cast<intptr_t>(_ui_attr_retrieve_ptr(om, t.attribute));
    const std::string said = modify(om, t.attribute, t.value);
    if (*t.message == 0) {
      EXPECT_EQ(said, "");
      continue;
    }
    EXPECT_NE(said.find(t.message), std::string::npos) << said;
    // For the integer attributes the slot is compared as a plain number. The rows for DoubleFormat
    // and String check the message only.
    if (t.attribute != UI_double_format_Attr && t.attribute != UI_string_Attr) {
      EXPECT_EQ(reinterpret_cast<intptr_t>(_ui_attr_retrieve_ptr(om, t.attribute)), before);
    }
  }
}

// An application's list with a refused entry fails, and its other entries
// still apply.
TEST_P(OptionMenuTest, AListWithARefusedFormatFails) {
  // With Digits 2 set here, the 3 in the list below is a real change.
  const DBHandle om = option("(om.InputType 3) (om.Doubles 2.5) (om.Digits 2)");
  ASSERT_NE(om, DB_HANDLE_ERROR);
  const struct {
    const char* format;
    int result;
  } cases[] = {{"%s", -1}, {"%.1f", 0}};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.format);
    // The format stands before Digits in the list, so finding Digits at 3 afterwards proves that
    // the entries behind a refused one are still applied. The 0 ends the list.
    const intptr_t words[] = {UI_double_format_Attr, reinterpret_cast<intptr_t>(t.format), UI_digits_Attr, 3, 0};
    ui_arg_cursor list(words);
    zvt::CaptureStd capture(2);
    EXPECT_EQ(_ui_krn_appl_vmodify(om, 1, &list), t.result);
    // The message must appear exactly when the call fails: for "%s", and not for "%.1f".
    EXPECT_EQ(capture.text().find("Invalid value") != std::string::npos, t.result != 0) << capture.text();
    EXPECT_EQ(get(om, UI_digits_Attr), 3);
    // Digits goes back to 2 so that the next round again has something to change.
    ASSERT_EQ(_ui_krn_class_modify(om, UI_digits_Attr, 2, 0), 0);
  }
  // The accepted "%.1f" has a fixed precision, so Digits 2 has no effect and the name is "2.5".
  // The default format would have given "2.50".
  EXPECT_EQ(names(om), (std::vector<std::string>{"2.5"}));
}

// A new component's refused attribute is reported and left out: the
// component is made, added or copied, without it; the application's own
// modification list with it fails (below).
TEST_P(OptionMenuTest, ARefusedAttributeOfANewOneIsLeftOut) {
  const DBHandle om = option("(om.Names \"a\" \"b\")");
  ASSERT_NE(om, DB_HANDLE_ERROR);
  const DBHandle parent = _ui_krn_get_parent(om);
  static const char* const kNames[] = {"a", "b"};
  static const char* const kNoSuch[] = {"nosuch"};
  // Names come before SelectedNames, each with its count, and the 0 ends the list. "nosuch" is not
  // among the names, so just the second entry is refused.
  const intptr_t words[] = {UI_names_Attr, 2, reinterpret_cast<intptr_t>(kNames),
                            UI_selected_names_Attr, 1, reinterpret_cast<intptr_t>(kNoSuch), 0};
  const struct {
    const char* name;
    bool copy;
  } roads[] = {{"added", false}, {"copied", true}};
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    zvt::CaptureStd capture(2);
    DBHandle made = DB_HANDLE_ERROR;
    if (road.copy) {
      // The copy operation expects the dialog's name, the source component and the new name ahead
      // of the attribute list, so the same words are appended behind these three.
      std::vector<intptr_t> copy = {reinterpret_cast<intptr_t>(db_key_name(_ui_krn_get_device(om))),
                                    reinterpret_cast<intptr_t>("om"), reinterpret_cast<intptr_t>(road.name)};
      copy.insert(copy.end(), std::begin(words), std::end(words));
      ui_arg_cursor list(copy.data());
      // The operation returns a status and no handle, so the copy is looked up by its name
      // afterwards. The status is 0 despite the refused entry.
      EXPECT_EQ(_ui_krn_class_do_voperation(parent, UI_copy_component_Op, &list), 0);
      made = find(_ui_krn_get_device(om), road.name);
    } else {
      ui_arg_cursor list(words);
      made = _ui_krn_vadd_component(parent, road.name, "OptionMenu", &list);
    }
    const std::string said = capture.text();
    ASSERT_NE(made, DB_HANDLE_ERROR) << said;
    // The refused entry must be reported by its own message, while the general message about a
    // failed new component must not appear.
    EXPECT_NE(said.find("Did not find item <nosuch>"), std::string::npos) << said;
    EXPECT_EQ(said.find("failed to modify attributes of new"), std::string::npos) << said;
    EXPECT_EQ(names(made), (std::vector<std::string>{"a", "b"}));
  }
}

// A value list is taken whole or not at all: 3 and 5 lie within 0 to 10, but the 40 between them
// keeps both out and the old items stay. This differs from a list of attributes, where the other
// entries still apply.
TEST_P(OptionMenuTest, AValueListWithOneValueOutOfRangeIsRefusedWhole) {
  const DBHandle om = option("(om.InputType 2) (om.MinInteger 0) (om.MaxInteger 10) (om.Integers 1 2)");
  ASSERT_NE(om, DB_HANDLE_ERROR);
  const int list[] = {3, 40, 5};
  zvt::CaptureStd capture(2);
  EXPECT_NE(_ui_krn_class_modify(om, UI_integers_Attr, 3, list, 0), 0);
  EXPECT_NE(capture.text().find("Invalid integer value 40"), std::string::npos) << capture.text();
  EXPECT_EQ(names(om), (std::vector<std::string>{"1", "2"}));
}

// A bad format given as a resource does not stop the component from being made. It is reported,
// and the default format with Digits 2 turns 2.5 into "2.50".
TEST_P(OptionMenuTest, ABadFormatFromAResourceFormatsAsTheDefault) {
  std::string said;
  const DBHandle om = option("(om.InputType 3) (om.Doubles 2.5) (om.Digits 2) (om.DoubleFormat \"%s%s\")", &said);
  ASSERT_NE(om, DB_HANDLE_ERROR);
  EXPECT_NE(said.find("Invalid DoubleFormat %s%s for component"), std::string::npos) << said;
  EXPECT_EQ(names(om), std::vector<std::string>{"2.50"});
}

TEST_P(OptionMenuTest, SettingAnEqualValueStillChooses) {
  const DBHandle om = option("(om.InputType 2) (om.Integers 1 2 3) (om.Integer 2)");
  ASSERT_NE(om, DB_HANDLE_ERROR);
  EXPECT_EQ(selected(om), "2");
  const char* first = "1";
  // Choosing by name does not write the typed value back, so from here on the choice and Integer
  // disagree. Skipping a change to an equal value would leave "1" chosen below.
  EXPECT_EQ(_ui_krn_class_modify(om, UI_selected_names_Attr, 1, &first, 0), 0);
  EXPECT_EQ(selected(om), "1");
  // Integer still holds 2 from before: setting it again chooses "2".
  EXPECT_EQ(modify(om, UI_integer_Attr, 2), "");
  EXPECT_EQ(selected(om), "2");
  EXPECT_EQ(value(om), u"2");
  // A value in no list is shown as it is.
  EXPECT_EQ(modify(om, UI_integer_Attr, 7), "");
  EXPECT_EQ(value(om), u"7");
}


// The message identifies the operation by number, so the expected text depends on the numbering of
// the operation ids.
TEST_P(OptionMenuTest, OnlyAComboBoxTakesTextOperations) {
  const DBHandle om = option("(om.Names \"a\") (om.Labels \"Ant\")");
  ASSERT_NE(om, DB_HANDLE_ERROR);
  zvt::CaptureStd capture(2);
  EXPECT_NE(_ui_krn_class_do_operation(om, UI_insert_text_Op, u"x"), 0);
  EXPECT_NE(capture.text().find("Attempt to perform operation: 2046, on non-editable OptionMenu"),
            std::string::npos)
      << capture.text();
}

// The expected value is given as formatted text, so one field serves both integers and doubles.
struct TypedCase {
  const char* resources;
  const char16_t* typed;
  const char* value;  // the typed value after the text, as the component shows it
  bool beeps;
};

// A typed text is evaluated; one that is no number beeps and keeps the value.
TEST_P(OptionMenuTest, TypedExpressionsGiveTheirValue) {
  // Both strings must outlive the rows that point into them, and their addresses later tell the
  // integer rows from the double rows.
  const std::string ints = "(om.Editable 1) (om.InputType 2) (om.MinInteger 0) (om.MaxInteger 100) "
                           "(om.Integers 1 6) (om.Integer 1) ";
  const std::string reals = "(om.Editable 1) (om.InputType 3) (om.Doubles 0.5) (om.Double 0.5) (om.Digits 2) ";
  _ui_set_default_beep();
  // Angles are in degrees: sin(30) is 0.50, and tan(90) has no value, so it is treated like text
  // that is no number. 7/2 is 3.5 and becomes 4; 10^20 is far above the maximum and becomes 100.
  // Rows that beep keep the starting value, 1 or 0.50.
  const TypedCase cases[] = {
      {ints.c_str(), u"2*(1+2)", "6", false},
      {ints.c_str(), u" 42 ", "42", false},
      {ints.c_str(), u"if(1==1, 5, 6)", "5", false},
      // Rounded half away from zero, then held inside the bounds.
      {ints.c_str(), u"7/2", "4", false},
      {ints.c_str(), u"10^20", "100", false},
      {ints.c_str(), u"abc", "1", true},
      {ints.c_str(), u"tan(90)", "1", true},
      {reals.c_str(), u"sin(30)", "0.50", false},
      {reals.c_str(), u"1/4", "0.25", false},
      {reals.c_str(), u"2 +", "0.50", true},
  };
  for (const TypedCase& t : cases) {
    SCOPED_TRACE(std::string(t.typed, t.typed + std::char_traits<char16_t>::length(t.typed)));
    const DBHandle om = option(t.resources);
    ASSERT_NE(om, DB_HANDLE_ERROR);
    const size_t before = plat::beeps().size();
    // Setting the text gives no message even when it cannot be evaluated; such a text shows itself
    // by the beep and the kept value.
    ASSERT_EQ(modify(om, UI_value_Attr, reinterpret_cast<intptr_t>(t.typed)), "");
    // This compares addresses, not contents: integer rows hold the very pointer that ints returns.
    if (t.resources == ints.c_str()) {
      int v = -1;
      ASSERT_EQ(_ui_krn_class_inquire(om, UI_integer_Attr, &v, 0), 0);
      EXPECT_EQ(_ui_option_format_integer(om, v), t.value);
    } else {
      double v = -1;
      ASSERT_EQ(_ui_krn_class_inquire(om, UI_double_Attr, &v, 0), 0);
      EXPECT_EQ(_ui_option_format_double(om, v), t.value);
    }
    // Without graphics the beep has no sound to make.
    if (windowed()) {
      // The count is taken before the text is set and compared after the value has been asked for,
      // so a beep from either step is noticed.
      EXPECT_EQ(plat::beeps().size() > before, t.beeps);
    }
  }
}

// One row: the resources added to the common items, the text put into the field, and the name it
// must choose.
struct MatchCase {
  const char* resources;
  const char16_t* typed;
  const char* chosen;  // "" when nothing matched
};

// Typed text of a combo box chooses the item whose whole label it is.
TEST_P(OptionMenuTest, TypedTextChoosesTheItemItSpells) {
  const std::string items =
      "(om.Editable 1) (om.Names \"p\" \"q\" \"r\") (om.Labels \"Apple\" \"Banana\" \"Cherry\") ";
  // "Banana" has six letters, so it reaches a MatchLength of 3 but not one of 7. Upper and lower
  // case count unless MatchCase is 0.
  const MatchCase cases[] = {
      {"(om.MatchLength 3)", u"Banana", "q"},
      {"(om.MatchLength 3) (om.MatchCase 0)", u"bAnAnA", "q"},
      {"(om.MatchLength 3)", u"bAnAnA", ""},
      // Shorter than MatchLength, or matching off.
      {"(om.MatchLength 7)", u"Banana", ""},
      {"", u"Banana", ""},
      // Only selectable items are candidates.
      {"(om.MatchLength 3) (om.SelectableNames \"p\" \"r\")", u"Banana", ""},
  };
  for (const MatchCase& t : cases) {
    SCOPED_TRACE(std::string(t.resources));
    const DBHandle om = option(items + t.resources);
    ASSERT_NE(om, DB_HANDLE_ERROR);
    const DBHandle input = _ui_krn_get_sub_component(om, 0);
    // The text goes directly into the field, sub-component 0, and not through the component's own
    // Value. The matching is then started by hand with the call below, whose result is nonzero
    // when an item was chosen.
    ASSERT_EQ(_ui_krn_class_modify(input, UI_value_Attr, t.typed, 0), 0);
    const bool matched = _ui_option_match_label(om) != 0;
    EXPECT_EQ(matched, *t.chosen != 0);
    if (matched) {
      EXPECT_EQ(selected(om), t.chosen);
    }
  }
}

}  // namespace

// Every test above runs once in each of the three modes; the prefix lets a test filter pick one
// mode.
INSTANTIATE_TEST_SUITE_P(NoGraphics, OptionMenuTest, ::testing::Values(Mode::none));
INSTANTIATE_TEST_SUITE_P(Windows, OptionMenuTest, ::testing::Values(Mode::windows));
INSTANTIATE_TEST_SUITE_P(Views, OptionMenuTest, ::testing::Values(Mode::views));

}  // namespace optm_tests
