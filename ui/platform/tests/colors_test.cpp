// The colour table in the kernel's colour database, the built-in schemes
// and their text, and the system's colour changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "coreservices/zelfunc.h"
#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/thread.h"
#include "rtlcore/memmgr.h"
#include "uikernel/actions.h"
#include "uikernel/db.h"
#include "uikernel/event_loop.h"
#include "uikernel/fonts.h"
#include "uikernel/global_upcalls.h"
#include "uip_test_support.h"
#include "uiplatform/colors.h"
#include "uiplatform/uint.h"

namespace {

// Gives each test a database of its own, with the true-colour table built in it and the changes of
// that start-up already collected, so a later change report speaks only of what the test itself
// did.
class ColorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT here leaves SetUp at once and gtest skips the test body, but TearDown still
    // runs.
    ASSERT_EQ(db_initialize(29), 1);
    const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    const DBHandle kernel = db_add_subkey(ui, "UI_KERNEL", DB_STORAGE_PLAIN);
    ASSERT_EQ(_ui_krn_init_color_db(kernel), 0);
    _uint_set_main_thread_id(GetCurrentThreadId());
    // The display type has to be set before the colour system starts: with type 0 the start takes
    // the path without graphics, which gives other values for the same entries.
    _ui_set_display_type(2);
    ASSERT_EQ(_uint_create_app_window(), 0);
    std::string said = uip_stderr_of([] { EXPECT_EQ(_ui_color_init_system(), 0); });
    EXPECT_NE(said.find("Using True Colors"), std::string::npos) << said;
    // Takes the changes that the start itself recorded; left pending, they would show up in the
    // first report a test asks for.
    _ui_color_changes(1);
  }
  // Undoes SetUp from the top down: the colour state goes first, while the database that holds the
  // table is still open, and the database goes last.
  void TearDown() override {
    _ui_color_reset();
    _uint_destroy_app_window();
    _ui_set_display_type(0);
    db_terminate();
  }
  // The native value of an entry has red in the low byte and no 01 flag in the top byte, so entry
  // 9, red, reads 0x000000FF here.
  static int value(int entry) { return _ui_krn_color_value(entry); }
  // The writer hands over an allocated string, so the text is copied before it is freed. If no
  // text comes back, the result is empty.
  static std::string text_of(const ui_color_scheme_t& s) {
    char* text = nullptr;
    EXPECT_EQ(_ui_color_scheme_write(&s, &text), 0);
    std::string out = text != nullptr ? text : "";
    freemem(text);
    return out;
  }
};

TEST_F(ColorTest, TransparentColoursConvertToTheStandIn) {
  EXPECT_EQ(_ui_color_to_rgb(255), 0x00A5ECFDu);
  EXPECT_EQ(_ui_color_to_rgb(-1), 0x00A5ECFDu);
  // A top byte of 01 marks a direct colour, and its low 24 bits are the answer. Small numbers
  // without it, such as 9 and 42, are looked up as table entries.
  EXPECT_EQ(_ui_color_to_rgb(0x01123456), 0x00123456u);
  EXPECT_EQ(_ui_color_to_rgb(9), 0x000000FFu);  // RED
  EXPECT_EQ(_ui_color_to_rgb(42), static_cast<COLORREF>(value(42)));
  int rgb = 0;
  EXPECT_EQ(_ui_color_by_index(12, &rgb), 0);
  // Reading an entry by index puts the 01 flag back on. With blue in the third byte, 0x01FF0000 is
  // full blue.
  EXPECT_EQ(rgb, 0x01FF0000);
  // The kernel's rows reach the table.
  EXPECT_STREQ(uig_color_scheme_name(), "Standard");
}

TEST_F(ColorTest, StoredSchemesCanBeDeletedButStandardStays) {
  const char** names = nullptr;
  EXPECT_EQ(_ui_color_scheme_names(&names), 23);
  ASSERT_NE(names, nullptr);
  EXPECT_STREQ(names[0], "Brick");
  EXPECT_STREQ(names[22], "Wheat");
  freemem(names);
  EXPECT_EQ(_ui_color_scheme_delete("Standard"), -1);
  EXPECT_EQ(_ui_color_scheme_delete(""), -1);
  EXPECT_EQ(_ui_color_scheme_delete("Nowhere"), -1);
  // The flag alone is black that has been set; the remaining entries are plain zero, without the
  // flag.
  ui_color_scheme_t mine{"Mine", {0x01010203, UI_COLOR_FLAG}, {}};
  ASSERT_EQ(_ui_color_scheme_save(&mine), 0);
  // A scheme saved at run time reports 1, a built-in one 0.
  EXPECT_EQ(_ui_color_scheme_flags("Mine"), 1);
  EXPECT_EQ(_ui_color_scheme_flags("Brick"), 0);
  // Selected first, so that the deletion hits the scheme in use and has to fall back to Standard.
  ASSERT_EQ(_ui_color_scheme_select("Mine"), 0);
  EXPECT_EQ(_ui_color_scheme_delete("Mine"), 0);
  const char* current = nullptr;
  ASSERT_EQ(_ui_color_scheme_name(&current), 0);
  EXPECT_STREQ(current, "Standard");
  ui_color_scheme_t gone{"Mine", {}, {}};
  EXPECT_EQ(_ui_color_scheme_get_colors(&gone), -1);
}

TEST_F(ColorTest, EverySchemeReadsBackFromItsText) {
  const char** names = nullptr;
  const int count = _ui_color_scheme_names(&names);
  for (int i = 0; i < count; ++i) {
    // The name is the lookup key and the call fills in both colour arrays. The names are read
    // through the list, so it is freed only after the loop.
    ui_color_scheme_t stored{names[i], {}, {}};
    ASSERT_EQ(_ui_color_scheme_get_colors(&stored), 0) << names[i];
    const std::string text = text_of(stored);
    const char* cursor = text.c_str();
    ui_color_scheme_t read{};
    ASSERT_EQ(_ui_color_scheme_parse(&cursor, &read), 0) << text;
    // The reader must stop exactly at the terminator, with nothing of the written text left over.
    EXPECT_EQ(cursor, text.c_str() + text.size());
    EXPECT_STREQ(read.name, names[i]);
    EXPECT_EQ(std::memcmp(read.user, stored.user, sizeof read.user), 0) << text;
    EXPECT_EQ(std::memcmp(read.window, stored.window, sizeof read.window), 0) << text;
  }
  freemem(names);
  ui_color_scheme_t standard{"Standard", {}, {}};
  ASSERT_EQ(_ui_color_scheme_get_colors(&standard), 0);
  const std::string text = text_of(standard);
  // The text puts red first and the stored value puts red in the low byte: FFFFE1 stands for
  // 0x01E1FFFF.
  EXPECT_EQ(text.rfind("(Scheme Standard\n    (.User      FFFFE1)\n    (.Window    0F07", 0), 0u)
      << text;
  // 12 is the length of "(.Window" and its four spaces, so the search result moves to the first
  // digit. The 58 characters up to the bracket are 29 two-digit values.
  const size_t window = text.find("(.Window    ") + 12;
  EXPECT_EQ(text.find(')', window) - window, 58u);
}

TEST_F(ColorTest, TheReaderTakesUpperCaseDigitsAndFillsTheLaterColours) {
  const std::string text =
      "junk\n  (Scheme Short one  \n    (.User FF0000 0a0B0C)\n"
      "    (.Window 0a 01 02 03 04 05 06)\n)\nafter";
  const char* cursor = text.c_str();
  ui_color_scheme_t s{};
  // The reader skips the junk line before the scheme and drops the blanks after its name.
  ASSERT_EQ(_ui_color_scheme_parse(&cursor, &s), 0);
  EXPECT_STREQ(s.name, "Short one");
  EXPECT_EQ(s.user[0], 0x010000FF);
  EXPECT_EQ(s.user[1], UI_COLOR_FLAG);  // "0a" is no pair, so one byte is missing
  // The lower-case "0a" is passed over here as well, so the list starts with 01.
  EXPECT_EQ(std::vector<int>(s.window, s.window + 6), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  // Only six values were read, yet entries 20 and 21 are filled too, with the 6 and 5 that also
  // stand at positions 5 and 4.
  EXPECT_EQ(s.window[21], 5);
  EXPECT_EQ(s.window[20], 6);
  EXPECT_STREQ(cursor, "after");
}

TEST_F(ColorTest, AThirtiethWindowColourIsRefused) {
  std::string colours;
  // These 29 values fill the list. The count runs on over a second .Window line, so its single 0F
  // is the thirtieth.
  for (int i = 0; i < 29; ++i) colours += "07";
  const std::string text =
      "(Scheme Long\n (.Window " + colours + ")\n (.Window 0F)\n (.User 010203)\n)\n";
  const char* cursor = text.c_str();
  ui_color_scheme_t s{};
  EXPECT_EQ(_ui_color_scheme_parse(&cursor, &s), -1);
  // A refusal still moves the cursor: it stands just after the offending line, with the rest of
  // the scheme unread.
  EXPECT_STREQ(cursor, " (.User 010203)\n)\n");
}

TEST_F(ColorTest, HighContrastSchemesChangeTheLooks) {
  ASSERT_EQ(_ui_high_contrast_in_effect(1), 0);
  ASSERT_EQ(_ui_color_scheme_select("High Contrast Black"), 0);
  // Bit 2 reports a change of looks. It is set on entering high contrast and again on leaving it
  // for Modern, but not between the two ordinary schemes Modern and Brick.
  EXPECT_EQ(_ui_color_changes(1) & 2, 2);
  EXPECT_EQ(_ui_high_contrast_in_effect(0), 1);
  ASSERT_EQ(_ui_color_scheme_select("Modern"), 0);
  EXPECT_EQ(_ui_color_changes(1) & 2, 2);
  ASSERT_EQ(_ui_color_scheme_select("Brick"), 0);
  EXPECT_EQ(_ui_color_changes(1) & 2, 0);
  EXPECT_EQ(_ui_color_scheme_select("Nowhere"), -1);
}

TEST_F(ColorTest, UserColoursReachTheEntriesThatShowThem) {
  ASSERT_EQ(_ui_color_scheme_select("Modern"), 0);
  // Modern's second window colour is its first user colour.
  EXPECT_EQ(value(17), 0x00C8D0D4);
  _ui_color_changes(1);
  // Entry 136 is Modern's first user colour, so setting it must show through at entry 17 without
  // selecting the scheme again.
  EXPECT_EQ(_ui_color_set_user(136, 0x01123456), 0);
  EXPECT_EQ(value(17), 0x00123456);
  // Bit 1 reports changed colour values.
  EXPECT_EQ(_ui_color_changes(1) & 1, 1);
  EXPECT_EQ(_ui_color_set_user(127, 0x01123456), -1);
  // The target comes first and the source second: entry 5 may not be written, and 256 lies past
  // the last entry, 255.
  EXPECT_EQ(_ui_color_copy_entry(5, 9), -1);
  EXPECT_EQ(_ui_color_copy_entry(20, 256), -1);
  EXPECT_EQ(_ui_color_copy_entry(200, 17), 0);
  EXPECT_EQ(value(200), 0x00123456);
  int rgb = 0;
  _ui_color_by_index(200, &rgb);
  EXPECT_EQ(rgb, 0x01123456);  // read back from the native value
}

TEST_F(ColorTest, ASystemColourChangeMovesOnlyUnchangedEntries) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  ASSERT_EQ(_ui_color_scheme_select("Standard"), 0);
  ASSERT_EQ(value(38), static_cast<int>(face));
  // Entries 38, 39 and 20 all show the button face. Overwriting 38 with red marks it as modified,
  // which shields it from the system change below.
  ASSERT_EQ(_ui_color_copy_entry(38, 9), 0);
  EXPECT_EQ(_ui_color_is_modified(38), 1);
  EXPECT_EQ(_ui_color_is_modified(39), 0);
  _ui_color_changes(1);
  plat::set_sys_colors({COLOR_BTNFACE}, {RGB(1, 2, 3)});
  EXPECT_EQ(value(38), 0x000000FF);
  EXPECT_EQ(value(39), static_cast<int>(RGB(1, 2, 3)));
  EXPECT_EQ(value(20), static_cast<int>(RGB(1, 2, 3)));
  // Both bits at once, 1 for the values and 2 for the looks.
  EXPECT_EQ(_ui_color_changes(1), 3);
  // The system colours are not part of the fixture, so the test puts back what it changed.
  plat::set_sys_colors({COLOR_BTNFACE}, {face});
}

// Each role entry shows its own system colour: every system colour is made
// distinct, and each role reads back the one the table of roles names.
TEST_F(ColorTest, EachRoleEntryFollowsItsSystemColour) {
  const struct {
    int entry, sys;
  } kRoles[] = {{16, COLOR_BTNHIGHLIGHT}, {17, COLOR_3DLIGHT},         {18, COLOR_BTNSHADOW},
                {19, COLOR_3DDKSHADOW},   {20, COLOR_BTNFACE},         {21, COLOR_WINDOWTEXT},
                {22, COLOR_WINDOW},       {23, COLOR_GRAYTEXT},        {24, COLOR_MENU},
                {25, COLOR_MENUTEXT},     {26, COLOR_HIGHLIGHT},       {27, COLOR_HIGHLIGHTTEXT},
                {28, COLOR_INFOBK},       {29, COLOR_INFOTEXT},        {30, COLOR_ACTIVECAPTION},
                {31, COLOR_CAPTIONTEXT},  {32, COLOR_ACTIVEBORDER},    {33, COLOR_INACTIVECAPTION},
                {34, COLOR_INACTIVECAPTIONTEXT}, {35, COLOR_INACTIVEBORDER}, {36, COLOR_BTNTEXT},
                {37, COLOR_SCROLLBAR},    {43, COLOR_GRADIENTACTIVECAPTION}, {44, COLOR_GRADIENTINACTIVECAPTION}};
  std::vector<int> indexes;
  std::vector<COLORREF> before, distinct;
  for (const auto& r : kRoles) {
    indexes.push_back(r.sys);
    before.push_back(GetSysColor(r.sys));
    // The colour is derived from the index, so a role wired to the wrong system colour shows.
    // COLOR_WINDOW, index 5, becomes RGB(35, 195, 3).
    distinct.push_back(RGB(r.sys * 7, 200 - r.sys, 3));
  }
  plat::set_sys_colors(indexes, distinct);
  ASSERT_EQ(_ui_color_scheme_select("Standard"), 0);
  for (const auto& r : kRoles)
    EXPECT_EQ(value(r.entry), static_cast<int>(RGB(r.sys * 7, 200 - r.sys, 3))) << "entry " << r.entry;
  plat::set_sys_colors(indexes, before);
  ASSERT_EQ(_ui_color_scheme_select("Standard"), 0);
}

// A call count kept in a pointer and never dereferenced; null means no calls yet.
void* g_global74_calls = nullptr;
void* count_global74(void* /*data*/, void* /*data2*/) {
  g_global74_calls = reinterpret_cast<void*>(reinterpret_cast<intptr_t>(g_global74_calls) + 1);
  return nullptr;
}

TEST_F(ColorTest, ChangesAreAppliedOnceAtTheLevelTheyNeed) {
  _ui_krn_global_add_action(74, count_global74, nullptr, nullptr);
  EXPECT_EQ(_ui_color_apply_changes(), 0);
  EXPECT_EQ(g_global74_calls, nullptr);
  _ui_color_copy_entry(200, 12);
  _ui_color_copy_entry(201, 9);
  // Two copied entries give one application at level 1 and one run of the action.
  EXPECT_EQ(_ui_color_apply_changes(), 1);
  _ui_color_mark_changed();
  // Marking everything changed raises the level to 3. The applications that return 0 do not run
  // the action, hence two calls in all.
  EXPECT_EQ(_ui_color_apply_changes(), 3);
  EXPECT_EQ(_ui_color_apply_changes(), 0);
  EXPECT_EQ(reinterpret_cast<intptr_t>(g_global74_calls), 2);
  _ui_krn_global_actions_reset();
}

TEST_F(ColorTest, ATemporarySchemeIsPutBackWhole) {
  ASSERT_EQ(_ui_color_scheme_select("Standard"), 0);
  _ui_color_changes(1);
  // A copy, because the pointer leads to the live table that the temporary scheme overwrites.
  std::vector<int> before(_ui_krn_color_values(), _ui_krn_color_values() + 256);
  ASSERT_EQ(uint_color_scheme_temp("Brick", 1), 0);
  EXPECT_EQ(value(16), 0x00D2E0E1);  // Brick's first user colour
  // A failed request in between must not spoil the saved state: the restore below still brings
  // back all 256 values.
  EXPECT_EQ(uint_color_scheme_temp("Nowhere", 1), -1);
  ASSERT_EQ(uint_color_scheme_temp("Brick", 0), 0);
  EXPECT_EQ(std::vector<int>(_ui_krn_color_values(), _ui_krn_color_values() + 256), before);
  EXPECT_EQ(_ui_color_changes(0), 0) << "nothing changed for the components";
  const char* current = nullptr;
  _ui_color_scheme_name(&current);
  EXPECT_STREQ(current, "Standard");
}

TEST_F(ColorTest, ThePaletteTranslationHoldsTheBasicColoursAndTheCube) {
  RGBQUAD table[256];
  uint8_t identity[256];
  int basic_and_user[32], user[16], cube[216];
  ASSERT_EQ(_ui_color_build_palette(table, identity, basic_and_user, user, cube), 0);
  // Packs a slot with red in the high byte, the reverse of the native order used elsewhere in
  // these tests.
  const auto rgb = [&](int slot) {
    return table[slot].rgbRed << 16 | table[slot].rgbGreen << 8 | table[slot].rgbBlue;
  };
  EXPECT_EQ(rgb(4 + 1), 0x800000);    // DK_RED
  EXPECT_EQ(rgb(244 + 7), 0xFFFFFF);  // WHITE
  EXPECT_EQ(rgb(12 + 1), 0x800000);
  // The cube starts at slot 20 and counts blue fastest, in steps of 51. Red 5, green 1, blue 3 is
  // slot 209, which holds 255, 51, 153.
  EXPECT_EQ(rgb(20 + 36 * 5 + 6 * 1 + 3), 255 << 16 | 51 << 8 | 153);
  EXPECT_EQ(cube[0], 20);
  EXPECT_EQ(cube[215], 235);
  // The user slots are split around the cube: the ninth comes right after its last slot, 235.
  EXPECT_EQ(user[8], 236);
  EXPECT_EQ(basic_and_user[31], 243);
  EXPECT_EQ(identity[77], 77);
}

// The test does not unbind the function, so this switch makes it leave colours alone once the test
// is done.
bool g_square_gamma = false;
void square_gamma(double* rgb) {
  if (g_square_gamma) rgb[0] *= rgb[0];
}

TEST_F(ColorTest, TheHostsGammaCorrectsFlaggedColours) {
  ASSERT_EQ(zel_bind("clrMgrGetDegammaRgb", reinterpret_cast<zel_function>(square_gamma)), 1);
  // The switch is on only during the start, yet the colours stay corrected afterwards: the
  // correction is worked out at the start and kept until the next one.
  g_square_gamma = true;
  uip_stderr_of([] { EXPECT_EQ(_ui_color_init_system(), 0); });
  g_square_gamma = false;
  // 128 / 255 squared, times 255, rounded down after adding a half: 64.
  EXPECT_EQ(_ui_color_to_rgb(0x01808080), 0x00404040u);
  // White is 1.0 in each channel, and squaring leaves it as it is.
  EXPECT_EQ(_ui_color_to_rgb(0x01FFFFFF), 0x00FFFFFFu);
  uip_stderr_of([] { EXPECT_EQ(_ui_color_init_system(), 0); });
  EXPECT_EQ(_ui_color_to_rgb(0x01808080), 0x00808080u);
}

// Stands outside the fixture, whose SetUp would turn graphics on and create the window.
TEST(ColorNoGraphics, TheTableHoldsTheBasicColoursWithoutGraphics) {
  ASSERT_EQ(db_initialize(29), 1);
  const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
  ASSERT_EQ(_ui_krn_init_color_db(db_add_subkey(ui, "UI_KERNEL", DB_STORAGE_PLAIN)), 0);
  _ui_set_display_type(0);
  uip_stderr_of([] { EXPECT_EQ(_ui_color_init_system(), 0); });
  EXPECT_EQ(_ui_krn_color_depth(), 24);
  // Without graphics the conversion keeps the 01 flag; with graphics the same direct colour came
  // back as 0x00123456.
  EXPECT_EQ(_ui_color_to_rgb(12), static_cast<COLORREF>(0x01FF0000));
  EXPECT_EQ(_ui_color_to_rgb(0x01123456), static_cast<COLORREF>(0x01123456));
  // Without graphics the start selects "Modern", and colours read from the cache.
  const char* current = nullptr;
  _ui_color_scheme_name(&current);
  EXPECT_STREQ(current, "Modern");
  int rgb = 0;
  _ui_color_by_index(17, &rgb);
  EXPECT_EQ(rgb, 0x01C8D0D4);
  _ui_color_reset();
  db_terminate();
}

}  // namespace
