// Attribute value validation and accelerator texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "uik_component.h"
#include "uikernel/accelerator.h"
#include "uikernel/validate.h"

namespace {

const std::string kErr = "%UIMSG-APPLICATION-ERROR, ";

class Validate : public UikComponentTest {};

TEST_F(Validate, IntegerRulesAcceptAndRefuse) {
  const struct {
    int id;
    int value;
    bool ok;
  } rows[] = {
      {10, 5, true},       {10, 6, false},      {10, -1, false},     {491, 5, false},     {491, 4, true},
      {465, 0, true},      {35, 99, false},     {35, 100, true},     {35, 18, true},      {35, 19, false},
      {16, 21, true},      {16, 7, false},      {16, 6, true},       {20, 1, true},       {20, 2, false},
      {30, 3, true},       {30, 4, false},      {42, 4, true},       {42, 3, false},      {42, 2, true},
      {126, 0x13, true},   {126, 0x14, false},  {126, 0x73, true},   {121, 0, false},     {121, 1000, true},
      {121, 1001, false},  {302, 100, true},    {302, 101, false},   {182, 0, false},     {183, 127, true},
      {182, 128, false},   {188, 0x8000, false}, {188, 0x18000, false}, {188, 0x7FFF, true}, {220, 1000, true},
      {226, -1, false},    {241, 1001, false},  {223, -1000, true},  {229, -1001, false}, {218, 2, true},
      {222, 3, false},     {224, 1, false},     {228, 2, true},      {219, 1, true},      {225, 2, false},
      {259, 5, true},      {259, 6, false},     {270, 0, false},     {340, 9, true},      {362, 0, true},
      {362, 10, false},    {329, 5, true},      {378, 6, false},     {333, 3, false},     {360, 6, true},
      {360, 7, false},     {428, 2, true},      {428, 3, false},     {473, 1, true},      {474, 2, false},
      {475, -1, false},    {505, 2, true},      {505, 3, false},     {124, 4, true},      {545, 3, false},
      {36, 4, true},       {40, 2, false},      {88, 3, true},       {135, 3, false},     {136, 4, true},
      {322, 4, false},     {70, 0, false},      {70, 1, true},       {257, -3, false},    {11, -1, false},
      {11, 0, true},       {756, 0, true},      {115, -99999, true}, {343, 1 << 30, true}, {3, 2, false},
      {3, 1, true},        {31, 2, true},       {31, 3, false},      {547, 2, true},      {142, -1, false},
      {2, 5, true},        {551, 0, false},     {429, 40, true},     {430, -33, true},    {434, 0, true},
      {435, 33, true},     {310, 0, true},      {310, 0x410000, true}, {310, 0x41, false},
  };
  for (const auto& row : rows) {
    int result = 9;
    const std::string err = uik_stderr_of([&] { result = _ui_krn_validate_int_attr(row.id, row.value); });
    EXPECT_EQ(result, row.ok ? 0 : -1) << row.id << " = " << row.value;
    if (row.ok) {
      EXPECT_EQ(err.find("ERROR"), std::string::npos) << row.id << " = " << row.value << ": " << err;
    } else {
      EXPECT_EQ(err.rfind(kErr, 0), 0u) << row.id << " = " << row.value << ": " << err;
    }
  }
}

TEST_F(Validate, ButtonAlignmentDigits) {
  for (int v : {5, 21, 124, 1111, 2344, 1, 9, 99, 914, 1944}) {
    uik_stderr_of([&] { EXPECT_EQ(_ui_krn_validate_int_attr(235, v), 0) << v; });
  }
  for (int v : {20, 105, 125, 1051, 1151, 10000, 0, -5, 90, 100, 1015, 9999}) {
    EXPECT_EQ(uik_stderr_of([&] { EXPECT_EQ(_ui_krn_validate_int_attr(235, v), -1) << v; }),
              kErr + "Invalid button alignment attribute: " + std::to_string(v) + "\n");
  }
}

TEST_F(Validate, MessagesNameTheAttributeAndWhatItTakes) {
  const struct {
    int id;
    int value;
    const char* message;
  } rows[] = {
      {10, 6,
       "Invalid value: 6, found for attribute: SelectionPolicy. Must be one of: UI_NO_SELECT (0), "
       "UI_SINGLE_SELECT (1), UI_BROWSE_SELECT (2), UI_MULTIPLE_SELECT (3), UI_EXTENDED_SELECT (4)"},
      {16, 7,
       "Invalid style: 7, found for attribute: DialogStyle. Must be one of: UI_MENU_MODAL (0), UI_MODELESS "
       "(1), UI_MESSAGE_MODELESS (4), UI_MENU_MODELESS (5), UI_PARENT_MODAL (2), UI_APPLICATION_MODAL (3), "
       "UI_WORKING (6)"},
      {30, 4,
       "Invalid user input state: 4. Must be UI_ACTIVE (0) or combination of UI_BLOCKED (2) and "
       "UI_IN_CALLBACK (1)"},
      {42, 3,
       "Invalide modal override value, must be one of UI_NORMAL (0), UI_ASYNC (1), UI_ALWAYS_DISMISS_MENUS "
       "(4), UI_CAN_DISMISS_MENUS (2)"},
      {35, 99,
       "Invalid value: 99, found for attribute: StartLocation. Must be one of: UI_DEFAULT_LOCATION (0), "
       "UI_TOP_LEFT (1) to UI_BOTTOM_RIGHT (9), UI_CURSOR_LOCATION_TOP_LEFT (10) to "
       "UI_CURSOR_LOCATION_BOTTOM_RIGHT (18) or > 100 for user defined start locations"},
      {340, 0,
       "Invalid value: 0, found for attribute: Gravity. Must be one of: UI_TOP_LEFT (1), UI_TOP_MIDDLE (2), "
       "UI_TOP_RIGHT (3) , UI_MIDDLE_LEFT (4), UI_MIDDLE_MIDDLE (5), UI_MIDDLE_RIGHT (6), UI_BOTTOM_LEFT (7), "
       "UI_BOTTOM_MIDDLE (8), UI_BOTTOM_RIGHT (9)"},
      {121, 0, "Invalid value: 0, found for attribute: Rate. Must be in the range: 1 to 1000"},
      {223, 2000,
       "Out of range value (2000), found for attribute: HorzPosOffset. Must be between -1000 and +1000"},
      {240, -1, "Out of range value (-1), found for attribute: _HorzSize. Must be between 0 and 1000"},
      {182, 0, "Invalid value: 0, for attribute: _TokenStart. Must be ASCII value > 0"},
      {70, 0, "Negative or zero value (0), found for attribute: _Width. Must be > 0"},
      {13, -2, "Negative value (-2), found for attribute: MaxLen. Must be >= 0"},
      {3, 2, "Value: 2, found for attribute: Visible. Must be TRUE or FALSE"},
      {551, 3, "UI_class_id_Attr cannot be modified"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(uik_stderr_of([&] { EXPECT_EQ(_ui_krn_validate_int_attr(row.id, row.value), -1); }),
              kErr + row.message + "\n")
        << row.id;
  }
  // This one ends its own line.
  EXPECT_EQ(uik_stderr_of([] { EXPECT_EQ(_ui_krn_validate_int_attr(310, 0x41), -1); }),
            kErr + "Invalid Accelerator \"\"\n");
  // Grid places outside the grid are told about and kept.
  EXPECT_EQ(uik_stderr_of([] { EXPECT_EQ(_ui_krn_validate_int_attr(429, 40), 0); }),
            "%UIMSG-APPLICATION-INFO, Invalid value (40),found for attribute: _GridRow, Must be >= -32 and < 32\n");
  EXPECT_EQ(uik_stderr_of([] { EXPECT_EQ(_ui_krn_validate_int_attr(435, 0), 0); }),
            "%UIMSG-APPLICATION-INFO, Invalid value (0),found for attribute: _GridVertCells, Must be > 0 and <= "
            "32\n");
}

// A back end that knows its command keys and their names.
struct KeyNames {
  static std::vector<int>& asked() {
    static std::vector<int> a;
    return a;
  }
  static int is_command(int key) {
    asked().push_back(key);
    return key == 0x2510000 ? 1 : 0;
  }
  static const char16_t* text(int key) { return key == 0x2000051 ? u"Ctrl+Q" : u"?"; }
};

TEST_F(Validate, AcceleratorCodesAskTheBackEnd) {
  ui_platform_upcalls fake = ui_platform_upcalls_current();
  fake._ui_key_is_command = KeyNames::is_command;
  fake._ui_accelerator_text = KeyNames::text;
  const ui_platform_upcalls saved = ui_platform_upcalls_install(fake);
  KeyNames::asked().clear();
  EXPECT_EQ(_ui_krn_validate_int_attr(310, 0x2510000), 0);
  EXPECT_EQ(uik_stderr_of([] { EXPECT_EQ(_ui_krn_validate_int_attr(310, 0x2000051), -1); }),
            kErr + "Invalid Accelerator \"Ctrl+Q\"\n");
  EXPECT_EQ(_ui_krn_validate_int_attr(310, 0), 0);
  EXPECT_EQ(KeyNames::asked(), (std::vector<int>{0x2510000, 0x2000051}));
  ui_platform_upcalls_install(saved);
}

TEST_F(Validate, BooleanRuleAloneGivesNoMessage) {
  const struct {
    int id;
    int value;
    int result;
  } rows[] = {{20, 2, -1}, {30, 1, 0}, {30, 2, -1}, {3, -1, -1}, {31, 2, 0}, {142, 3, -1}, {2, 7, 0}, {10, 9, 0}};
  for (const auto& row : rows) {
    EXPECT_EQ(uik_stderr_of([&] { EXPECT_EQ(_ui_krn_validate_bool_attr(row.id, row.value), row.result) << row.id; }),
              "");
  }
}

TEST_F(Validate, DoubleRules) {
  constexpr double kLimit = 8.5070586659632215e37;
  const struct {
    int id;
    double value;
    bool ok;
  } rows[] = {{252, kLimit, true}, {253, -kLimit, true}, {254, 8.6e37, false}, {252, -8.6e37, false},
              {410, 0.0, true},    {411, -0.5, false},   {410, 1e300, true},   {309, -5.0, true}};
  for (const auto& row : rows) {
    const std::string err = uik_stderr_of([&] { EXPECT_EQ(_ui_krn_validate_double_attr(row.id, row.value), row.ok ? 0 : -1); });
    EXPECT_EQ(err.empty(), row.ok) << row.id << ": " << err;
  }
  EXPECT_EQ(uik_stderr_of([] { _ui_krn_validate_double_attr(411, -0.5); }),
            kErr + "Negative value (-0.500000), found for attribute: FastDoubleIncrement. Must be >= 0.0\n");
  // The C library's printf judges the numbers.
  char expected[256];
  std::snprintf(expected, sizeof expected,
                "Invalid double: %lf, found for attribute: Double. Must be in the range: %lf to %lf", 1e38,
                -kLimit, kLimit);
  EXPECT_EQ(uik_stderr_of([] { _ui_krn_validate_double_attr(252, 1e38); }), kErr + expected + "\n");
}

TEST_F(Validate, TextRules) {
  std::u16string text = u"Ctrl+AB";
  const struct {
    int id;
    const void* text;
    const char* message;  // null: accepted
  } rows[] = {
      {263, nullptr, "Attribute <FileName> has Null value"},
      {7, nullptr, "Attribute <EntryFocus> has Null value"},
      {758, nullptr, "Attribute <_PlaceHolderButton> has Null value"},
      {209, nullptr, "Attribute <Accelerator> has Null value"},
      {209, text.c_str(), "<Ctrl+AB> has incorrect format for attribute <Accelerator>"},
      {209, u"Ctrl+1", "<Ctrl+1> has incorrect format for attribute <Accelerator>"},
      {209, u"Ctrl+A", nullptr},
      {263, "name", nullptr},
      {2, nullptr, nullptr},
      {29, nullptr, nullptr},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(uik_stderr_of([&] {
                EXPECT_EQ(_ui_krn_validate_string_attr(row.id, row.text), row.message ? -1 : 0) << row.id;
              }),
              row.message != nullptr ? kErr + row.message + "\n" : "")
        << row.id;
  }
  // The refused text is the caller's: it stays as it was.
  EXPECT_EQ(text, u"Ctrl+AB");
}

TEST_F(Validate, ArrayRules) {
  const int images[] = {3, -1, -2};
  EXPECT_EQ(uik_stderr_of([&] { EXPECT_EQ(_ui_krn_validate_array_attr(85, DB_TYPE_INT_ARRAY, images, 3), -1); }),
            kErr + "Negative value (-1), found for item #1, for attribute: _ItemImageBG. Must be >= 0\n" + kErr +
                "Negative value (-2), found for item #2, for attribute: _ItemImageBG. Must be >= 0\n" + kErr +
                "Invalid value found in array for attribute: _ItemImageBG\n");
  const int fine[] = {0, 7};
  const struct {
    int id;
    int type;
    const void* values;
    int count;
    int result;
    std::string output;
  } rows[] = {
      {86, DB_TYPE_INT_ARRAY, fine, 2, 0, ""},
      {6, DB_TYPE_INT_ARRAY, images, 3, 0, ""},
      {67, DB_TYPE_ASCII_ARRAY, images, -1, -1, kErr + "Negative count for attribute: Names\n"},
      {67, DB_TYPE_ASCII_ARRAY, nullptr, 2, -1, kErr + "No values found but count is: 2, for attribute: Names\n"},
      {85, DB_TYPE_INT_ARRAY, images, 0, 0,
       "%UIMSG-UI-INTERNAL-INFO, Values found but count is zero, for attribute: _ItemImageBG\n"},
      {85, DB_TYPE_INT_ARRAY, nullptr, 0, 0, ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(uik_stderr_of([&] {
                EXPECT_EQ(_ui_krn_validate_array_attr(row.id, row.type, row.values, row.count), row.result) << row.id;
              }),
              row.output)
        << row.id;
  }
}

TEST_F(Validate, TheEntryRoutesByDataType) {
  const double big = 1e38, fine = 2.0;
  const std::u16string bad = u"Alt+A";
  const int images[] = {3, -1};
  const struct {
    const char* what;
    int id;
    const void* value;
    int count;
    int result;
    const char* first_line;  // of the output; null: none
  } rows[] = {
      {"option out of range", 10, uik_int(300), 0, -1,
       "%UIMSG-APPLICATION-ERROR, Value 300 out of range for attribute: SelectionPolicy"},
      {"option in range, refused", 10, uik_int(6), 0, -1, "%UIMSG-APPLICATION-ERROR, Invalid value: 6"},
      {"option below range", 16, uik_int(-129), 0, -1,
       "%UIMSG-APPLICATION-ERROR, Value -129 out of range for attribute: DialogStyle"},
      {"dimension out of range", 11, uik_int(65536), 0, -1,
       "%UIMSG-APPLICATION-ERROR, Value 65536 out of range for attribute: Rows"},
      {"dimension in range", 11, uik_int(65535), 0, 0, nullptr},
      {"boolean reduced", 3, uik_int(5), 0, 0, nullptr},
      {"integer", 121, uik_int(0), 0, -1, "%UIMSG-APPLICATION-ERROR, Invalid value: 0, found for attribute: Rate"},
      {"float", 252, &big, 0, -1, "%UIMSG-APPLICATION-ERROR, Invalid double: "},
      {"float fine", 252, &fine, 0, 0, nullptr},
      {"float null", 252, nullptr, 0, -1, "%UIMSG-APPLICATION-ERROR, Float value is NULL for attribute: Double"},
      {"void", 260, nullptr, 0, 0, nullptr},
      {"wide text", 209, bad.c_str(), 0, -1, "%UIMSG-APPLICATION-ERROR, <Alt+A> has incorrect format"},
      {"array", 85, images, 2, -1, "%UIMSG-APPLICATION-ERROR, Negative value (-1), found for item #1"},
      {"unknown id", 769, nullptr, 0, -1,
       "%UIMSG-UI-INTERNAL-ERROR, _ui_krn_attr_validate - attempt to modify unknown attribute: 769"},
      {"unused id", 84, nullptr, 0, 0,
       "%UIMSG-UI-INTERNAL-INFO, _ui_krn_attr_validate - don't know how to validate attribute: "},
  };
  for (const auto& row : rows) {
    const std::string err = uik_stderr_of([&] { EXPECT_EQ(_ui_krn_attr_validate(row.id, row.value, row.count), row.result) << row.what; });
    if (row.first_line == nullptr) {
      EXPECT_EQ(err, "") << row.what;
      continue;
    }
    EXPECT_EQ(err.rfind(row.first_line, 0), 0u) << row.what << ": " << err;
    if (row.result == -1 && row.id != 769) {
      const std::string last = std::string("Error validating attribute: ") + _ui_krn_attr_name(comp_, row.id) + "\n";
      EXPECT_EQ(err.substr(err.size() - last.size()), last) << row.what;
    }
  }
}

// ---- Accelerator texts ----------------------------------------------------------------

TEST(AcceleratorText, OnlyTheFourPrefixesAndOneLetter) {
  const struct {
    const char16_t* text;
    int valid;
  } rows[] = {
      {u"Ctrl+A", 0},  {u"ctrl-z", 0},  {u"Ctrl-b", 0},  {u"ctrl+Q", 0},   {u"Ctrl+1", -1},
      {u"Ctrl+", -1},  {u"Ctrl+AB", -1}, {u"CTRL+A", -1}, {u"Alt+A", -1},  {u"Ctrl A", -1},
      {u"Ctrl+\u00E9", -1}, {u"", -1},  {nullptr, -1},   {u"Ctrl+[", -1},
  };
  for (const auto& row : rows) EXPECT_EQ(_ui_krn_accelerator_text_valid(row.text), row.valid);
}

TEST(AcceleratorText, TheKeyCharacterAndKeyWord) {
  const struct {
    const char16_t* text;
    int result;
    char16_t c;
    int key;
  } rows[] = {
      {u"ctrl+a", 0, u'a', 0x02410000}, {u"Ctrl-z", 0, u'z', 0x025A0000}, {u"Ctrl+12", 0, u'1', 0x02310000},
      {u"Ctrl+", 0, 0, 0x02000000},     {u"Shift+A", -1, u'#', 0},        {u"ctrl", -1, u'#', 0},
      {nullptr, -1, u'#', 0},
  };
  for (const auto& row : rows) {
    char16_t c = u'#';
    EXPECT_EQ(_ui_krn_accelerator_text_char(row.text, &c), row.result);
    EXPECT_EQ(c, row.c);
    EXPECT_EQ(_ui_krn_accelerator_key_from_text(row.text), row.key);
  }
}

}  // namespace
