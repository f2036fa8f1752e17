// Fonts: descriptions resolved on a database of Windows family names, the
// roles with their overrides, and the system fonts of the platform.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>

#include "plat/gdi.h"
#include "rtlcore/memmgr.h"
#include "testkit/fonts.h"
#include "uikernel/attr.h"
#include "uikernel/event_loop.h"
#include "uikernel/fonts.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/window_upcalls.h"
#include "uip_test_support.h"
#include "uiplatform/fonts.h"

namespace {

// The options a test sets, in place of the environment.
const char* g_default_font = nullptr;
// Any other name counts as unset, so the options of the machine that runs the tests do not reach
// them. UI_DEFAULT_FONT follows g_default_font at the time of the call, which lets a test change
// it between start and reload.
const char* options(const char* name) {
  if (std::strcmp(name, "UI_MSG_AUDIENCE") == 0) return "HOOKWORM";
  if (std::strcmp(name, "UI_DEFAULT_FONT") == 0) return g_default_font;
  return nullptr;
}

class Fonts : public testing::Test {
 protected:
  static void SetUpTestSuite() { zvt::pin_plain_fonts(); }
  void SetUp() override {
    // The font database lives under the UI key, so the order is database, key, fonts. The options
    // and the display type come before any test starts the system fonts, which depend on both.
    ASSERT_EQ(db_initialize(29), 1);
    const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    ASSERT_EQ(_ui_krn_init_font_db(db_add_subkey(ui, "UI_KERNEL", DB_STORAGE_PLAIN)), 0);
    ui_platform_upcalls rows{};
    rows._ui_getenv_hidden = options;
    saved_ = ui_platform_upcalls_install(rows);
    _ui_set_display_type(2);
  }
  void TearDown() override {
    _ui_font_terminate();
    db_terminate();
    _ui_set_display_type(0);
    g_default_font = nullptr;
    ui_platform_upcalls_install(saved_);
  }
  // Families as Windows names them, each one scalable face for every style.
  void windows_families() {
    // A deque, since growing at the end leaves its elements where they are: the address given to
    // _ui_krn_add_font stays good while later families are added. In a vector the descriptions
    // could move.
    for (const char16_t* face : {u"Arial", u"Courier New", u"Tahoma", u"MS Sans Serif"}) {
      descriptions_.emplace_back();
      LOGFONTW& lf = descriptions_.back();
      // Copied without a terminator; emplace_back() has zeroed the structure, so the name still
      // ends in a zero.
      std::char_traits<char16_t>::copy(lf.lfFaceName, face,
                                       std::char_traits<char16_t>::length(face));
      lf.lfWeight = FW_NORMAL;
      lf.lfItalic = 255;
      // Taking each char16_t as a char is enough because these family names are plain ASCII.
      std::string name(face, face + std::char_traits<char16_t>::length(face));
      uip_stderr_of([&] { _ui_krn_add_font(name.c_str(), 0x19000000 | 0xFFFFFF, 0, &lf); });
    }
  }
  struct Info {
    std::string family;
    int style;
    double size;
  };
  // When the inquiry fails the family stays empty and the numbers 0, so a font that did not
  // resolve shows up as a failed comparison and a null name is never turned into a string.
  static Info info(DBHandle font) {
    const char* name = nullptr;
    Info i{"", 0, 0};
    if (_ui_font_get_info(font, &name, &i.style, &i.size) == 0) i.family = name;
    return i;
  }
  ui_platform_upcalls saved_{};
  std::deque<LOGFONTW> descriptions_;
};

TEST_F(Fonts, DescriptionsResolveAgainstTheBase) {
  windows_families();
  // Asked for in lower case, found as "MS Sans Serif": the first case below expects the family's
  // own spelling.
  const DBHandle regular9 = _ui_font_find("ms sans serif", 0x19000001, 9);
  const DBHandle italic12 = _ui_font_find("Tahoma", 0x19000001 | 0x4, 12);
  const DBHandle plain10 = _ui_font_find("Tahoma", 0x19000001, 10);
  ASSERT_EQ(info(regular9).size, 9);
  struct Case {
    DBHandle base;
    const char* description;
    const char* family;
    int style;  // low byte
    double size;
    int decoration;
  };
  // "+2" and "-8" are relative to the base: 9 + 2 = 11, while 10 - 8 = 2 is held at 4. "<10"
  // lowers 12 to 10 and ">12" raises 10 to 12. "-italic" takes 0x4 out of 0x5. Underline (0x8000)
  // and strikeout (0x4000) come back as the decoration, together 0xC000, and not in the low byte
  // of the style.
  const Case cases[] = {
      {regular9, "bold, +2", "MS Sans Serif", 0x9, 11, 0},
      {italic12, "arial, -italic, <10", "Arial", 0x1, 10, 0},
      {plain10, "-8", "Tahoma", 0x1, 4, 0},
      {plain10, ">12", "Tahoma", 0x1, 12, 0},
      {plain10, "Courier New, italic underlined strikeout", "Courier New", 0x5, 10, 0xC000},
      // Of several style tokens the last counts.
      {plain10, "bold, italic", "Tahoma", 0x5, 10, 0},
      // After an exact family a second name does not replace it, and what
      // follows it is not applied.
      {plain10, "arial, tahoma, 20", "Arial", 0x1, 10, 0},
      // A name of no family changes nothing.
      {plain10, "nosuchfont, 14", "Tahoma", 0x1, 14, 0},
  };
  for (const Case& c : cases) {
    // Starts at -1, so a decoration left unset fails even where 0 is expected.
    int decoration = -1;
    const Info got = info(_ui_font_resolve(c.base, c.description, &decoration));
    EXPECT_EQ(got.family, c.family) << c.description;
    EXPECT_EQ(got.style & 0xFF, c.style) << c.description;
    EXPECT_EQ(got.size, c.size) << c.description;
    EXPECT_EQ(decoration, c.decoration) << c.description;
  }
  // Names are tried in turn: the first has no family, so the second is taken.
  EXPECT_EQ(info(_ui_font_find("nosuchfont, Courier New", 0x19000001, 10)).family, "Courier New");
  // Every entry drawn with has its native font.
  EXPECT_NE(_ui_font_native(regular9), nullptr);
}

TEST(FontStyles, StyleWords) {
  struct Case {
    int style;
    const char* text;
    int expected;
  };
  // In the low byte 0x1 is regular, 0x5 italic, 0x9 bold and 0xD both. "-bold" therefore goes back
  // to 0x1, and "-regular" turns 0x1 into bold. A word that is no style, such as "large", gives 0
  // whatever the style was. "condensed" adds 0x2 and leaves the high byte 0x19 alone.
  const Case cases[] = {
      {0x9, "-bold", 0x1},         {0x1, "large", 0},      {0x1, "bold italic", 0xD},
      {0x5, "roman italic", 0x1},  {0x1, "-regular", 0x9}, {0x19000001, "condensed", 0x19000003},
      {0x1, "Underlined", 0x8001},
  };
  for (const Case& c : cases)
    EXPECT_EQ(_ui_font_parse_style(c.style, c.text), c.expected) << c.text;
}

TEST_F(Fonts, TheDefaultFontOptionReachesTheRolesThatFallBackToIt) {
  // Tahoma has to be in the font database before the system fonts are started, as the option names
  // it.
  windows_families();
  g_default_font = "Tahoma, 10";
  uip_stderr_of([] { ASSERT_EQ(_ui_font_init_system(), 0); });
  // The table ends with an entry of role 100, which has no font to check.
  for (const ui_font_role_t* r = _ui_font_system_fonts(); r->role != 100; ++r) {
    const Info got = info(r->font);
    EXPECT_EQ(_ui_krn_font_by_id(r->role), r->font);
    // The fixed font is the one role here that does not fall back to the default font; it keeps
    // its monospaced face.
    if (r->role == 5) {
      EXPECT_EQ(got.family, "DejaVu Sans Mono");
    } else {
      EXPECT_EQ(got.family, "Tahoma") << r->role;
      EXPECT_EQ(got.size, 10) << r->role;
    }
  }
}

TEST_F(Fonts, SystemFontsOfThePlatform) {
  const std::string log = uip_stderr_of([] { ASSERT_EQ(_ui_font_init_system(), 0); });
  const char* expected[] = {
      "Using \"DejaVu Sans\" regular 8.0 point as the default font",
      "Using \"DejaVu Sans\" regular 9.0 point as the menu font",
      "Using \"DejaVu Sans\" regular 9.0 point as the desktop font",
      "Using \"DejaVu Sans\" regular 9.0 point as the popuphelp font",
      "Using \"DejaVu Sans\" regular 9.0 point as the message font",
      "Using \"DejaVu Sans\" regular 9.0 point as the titlebar font",
      "Using \"DejaVu Sans Mono\" regular 10.0 point as the fixed font",
  };
  // Each search starts at the line found before, so the messages have to appear in this order.
  // After a miss the position stays where it was and the remaining lines are still checked.
  size_t at = 0;
  for (const char* line : expected) {
    const size_t found = log.find(line, at);
    EXPECT_NE(found, std::string::npos) << line << "\n" << log;
    if (found != std::string::npos) at = found;
  }
  EXPECT_NE(log.find("Adding font \"DejaVu Serif\""), std::string::npos) << log;
  int width = 0, height = 0;
  ASSERT_EQ(_ui_font_get_metrics(_ui_krn_font_by_id(0), &width, &height), 0);
  EXPECT_GT(height, 8);
  EXPECT_EQ(_ui_font_ascent(_ui_krn_font_by_id(0)) + _ui_font_descent(_ui_krn_font_by_id(0)),
            height);
}

TEST_F(Fonts, WithoutGraphicsEveryRoleIsTheDefaultAtTenPoints) {
  // Has to come before the start, which chooses the fonts by the display type.
  _ui_set_display_type(0);
  uip_stderr_of([] { ASSERT_EQ(_ui_font_init_system(), 0); });
  for (const ui_font_role_t* r = _ui_font_system_fonts(); r->role != 100; ++r) {
    const Info got = info(r->font);
    EXPECT_EQ(got.family, "default");
    EXPECT_EQ(got.size, 10);
  }
  int width = 0, height = 0;
  // Without graphics the metrics are fixed numbers: role 3 is 10 wide with an ascent of 8. A
  // handle that names no font has the height -1.
  ASSERT_EQ(_ui_font_get_metrics(_ui_krn_font_by_id(3), &width, &height), 0);
  EXPECT_EQ(width, 10);
  EXPECT_EQ(_ui_font_ascent(_ui_krn_font_by_id(3)), 8);
  EXPECT_EQ(_ui_font_height(DB_HANDLE_ERROR), -1);
}

TEST(FontCharsets, Languages) {
  // The charset sits in the top byte and the lower 24 bits are 0, the same place where the styles
  // above carry their 0x19.
  EXPECT_EQ(_uint_font_charset_for_language(0), 0x0B000000u);
  EXPECT_EQ(_uint_font_charset_for_language(1), 0x31000000u);
  EXPECT_EQ(_uint_font_charset_for_language(16), 0x0C000000u);
  EXPECT_EQ(_uint_font_charset_for_language(99), 0xFC000000u);
}

}  // namespace

namespace {

TEST_F(Fonts, TheFontDialogsLists) {
  windows_families();
  uip_stderr_of([] {
    // Added out of order and with repeats on purpose: three entries have to come back as one name,
    // two styles (0x19000001 before 0x19000009) and, for regular, the sizes 10 and 12 in rising
    // order.
    _ui_krn_add_font("Fixed", 0x19000001, 12, nullptr);
    _ui_krn_add_font("Fixed", 0x19000009, 10, nullptr);
    _ui_krn_add_font("Fixed", 0x19000001, 10, nullptr);
  });
  int n = 0;
  char** names = nullptr;
  ASSERT_EQ(uig_font_list_names(&n, &names), 0);
  std::string joined;
  for (int i = 0; i < n; ++i) {
    joined += std::string(names[i]) + ";";
    // The caller owns the strings as well as the array that holds them, so each name is freed and
    // then the array.
    freemem(names[i]);
  }
  freemem(names);
  EXPECT_EQ(joined, "Arial;Courier New;Fixed;MS Sans Serif;Tahoma;");
  int* styles = nullptr;
  ASSERT_EQ(uig_font_list_styles("Fixed", &n, &styles), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(styles[0], 0x19000001);
  EXPECT_EQ(styles[1], 0x19000009);
  freemem(styles);
  double* sizes = nullptr;
  ASSERT_EQ(uig_font_list_sizes("Fixed", "regular", &n, &sizes), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(sizes[0], 10);
  EXPECT_EQ(sizes[1], 12);
  freemem(sizes);
  ASSERT_EQ(uig_font_list_sizes("Fixed", "bold", &n, &sizes), 0);
  ASSERT_EQ(n, 1);
  freemem(sizes);
  // Without a style the sizes of all styles are counted together: 12, 10 and 10 make 2 different
  // ones. With no place for the array only the number comes back, and there is nothing to free.
  ASSERT_EQ(uig_font_list_sizes("Fixed", nullptr, &n, nullptr), 0);
  EXPECT_EQ(n, 2);
}

}  // namespace

namespace {

TEST_F(Fonts, NativeFontsBecomeEntries) {
  uip_stderr_of([] { ASSERT_EQ(_ui_font_init_system(), 0); });
  LOGFONTW serif{};
  // 12 is the length of "DejaVu Serif"; the terminator is there already because serif{} is all
  // zeros.
  std::char_traits<char16_t>::copy(serif.lfFaceName, u"DejaVu Serif", 12);
  // A negative height is the character height in pixels. At 96 pixels to the inch 16 of them are
  // 16 * 72 / 96 = 12 points, and the 20 used further down are 15.
  serif.lfHeight = -16;
  serif.lfWeight = FW_BOLD;
  HFONT native = CreateFontIndirectW(&serif);
  const DBHandle from_native = _ui_font_from_native(native);
  const Info got = info(from_native);
  EXPECT_EQ(got.family, "DejaVu Serif");
  EXPECT_EQ(got.style & 0xFF, 0x9);
  EXPECT_EQ(got.size, 12);
  // The entry keeps the very handle it was made from instead of creating a second font.
  EXPECT_EQ(_ui_font_native(from_native), native);

  serif.lfHeight = -20;
  serif.lfWeight = FW_NORMAL;
  const DBHandle system = _ui_font_from_system_font(DB_HANDLE_ERROR, "caption", &serif);
  const Info made = info(system);
  EXPECT_EQ(made.family, "DejaVu Serif");
  EXPECT_EQ(made.size, 15);
  void* description = nullptr;
  _ui_krn_font_entry_info(system, nullptr, nullptr, nullptr, &description);
  ASSERT_NE(description, nullptr);
  // The entry's description still has the height in pixels as it was given, although its size is
  // stated in points.
  EXPECT_EQ(static_cast<LOGFONTW*>(description)->lfHeight, -20);
  EXPECT_NE(_ui_font_native(system), nullptr);
}

TEST_F(Fonts, ReloadingSetsTheRolesAgain) {
  uip_stderr_of([] { ASSERT_EQ(_ui_font_init_system(), 0); });
  const DBHandle menu = _ui_krn_font_by_id(1);
  // Set only after the start, so nothing but the reload can bring it into the roles.
  g_default_font = "DejaVu Serif, 14";
  const std::string log = uip_stderr_of([] { EXPECT_EQ(_ui_font_reload_system(), 0); });
  EXPECT_NE(log.find("Using \"DejaVu Serif\" regular 14.0 point as the menu font"),
            std::string::npos)
      << log;
  // The role points to another entry after the reload, so a handle fetched before it is no longer
  // the menu font.
  EXPECT_NE(_ui_krn_font_by_id(1), menu);
  EXPECT_EQ(info(_ui_krn_font_by_id(5)).family, "DejaVu Sans Mono");
  // Without graphics the table cannot be filled again: nothing changes.
  const DBHandle now = _ui_krn_font_by_id(1);
  _ui_set_display_type(0);
  EXPECT_EQ(_ui_font_reload_system(), 0);
  EXPECT_EQ(_ui_krn_font_by_id(1), now);
  _ui_set_display_type(2);
}

}  // namespace

namespace {

// Attribute values are handed over in a pointer argument, so a number is cast to one and never
// points at anything.
const void* word(intptr_t v) { return reinterpret_cast<const void*>(v); }
int g_scale_percent = 100;

// A component made as the kernel makes them, with the font attributes.
class ComponentFonts : public Fonts {
 protected:
  enum : int { kName = 307, kStyle = 308, kSize = 309, kClass = 360, kHighDpi = 490, kFont = 751 };
  void SetUp() override {
    Fonts::SetUp();
    const DBHandle ui = db_key_by_name("UI");
    ASSERT_EQ(_ui_krn_init_attr_db(ui), 0);
    const DBHandle device = db_add_subkey(ui, "dev", DB_STORAGE_PLAIN);
    const DBHandle t = db_add_subkey(ui, "template", DB_STORAGE_PLAIN);
    // The template gets each attribute with the type the attribute database gives for it, which is
    // why that database is set up first. The values themselves are empty.
    for (int id :
         {int{kName}, int{kStyle}, int{kSize}, int{kClass}, int{kHighDpi}, int{kFont}, 551, 737}) {
      int type = -1;
      ASSERT_EQ(_ui_krn_attr_type_number(id, &type), 0) << id;
      ASSERT_NE(db_add_value(t, id, type, nullptr, 0), DB_HANDLE_ERROR) << id;
    }
    int keyclass = -1;
    // The key class is made from the finished template, and a component added with it has all of
    // the template's values. That is why the lines below can modify them without adding them
    // first.
    ASSERT_EQ(db_add_keyclass(t, &keyclass), 1);
    comp_ = db_add_subkey(device, "comp", keyclass);
    ASSERT_NE(db_modify_value_by_name(comp_, 737, word(static_cast<intptr_t>(device)), 0), 0);
    // DB_HANDLE_ERROR marks a component whose font has not been resolved yet.
    ASSERT_EQ(_ui_attr_modify_int(comp_, kFont, word(static_cast<intptr_t>(DB_HANDLE_ERROR))), 0);
    ASSERT_EQ(_ui_attr_modify_int(comp_, kClass, word(UI_FONT_ROLE_MESSAGE)), 0);
    uip_stderr_of([] { ASSERT_EQ(_ui_font_init_system(), 0); });
    ui_window_upcalls rows{};
    // Whole-number scaling by a global the test can change: at 150 percent 12 becomes 12 * 150 /
    // 100 = 18.
    rows.display_scale = [](int pixels) { return pixels * g_scale_percent / 100; };
    saved_window_ = ui_window_upcalls_install(rows);
  }
  void TearDown() override {
    // This fixture's own upcalls and scale go back before the base class ends the fonts and the
    // database.
    ui_window_upcalls_install(saved_window_);
    g_scale_percent = 100;
    Fonts::TearDown();
  }
  Info comp_info() {
    const char* name = nullptr;
    Info i{"", 0, 0};
    if (_ui_comp_font_info(comp_, &name, &i.style, &i.size) == 0) i.family = name;
    return i;
  }
  DBHandle comp_ = DB_HANDLE_ERROR;
  ui_window_upcalls saved_window_{};
};

TEST_F(ComponentFonts, ResolvedFromTheRoleAndTheFontAttributes) {
  // No font is resolved yet, so the inquiry fails; null outputs are allowed.
  EXPECT_EQ(_ui_comp_font_info(comp_, nullptr, nullptr, nullptr), -1);
  // Nothing of its own: the font of its role.
  EXPECT_EQ(_ui_font_attr_changed(comp_), 1);
  EXPECT_EQ(static_cast<DBHandle>(_ui_attr_retrieve_int(comp_, kFont)),
            _ui_krn_font_by_id(UI_FONT_ROLE_MESSAGE));
  // Asked again with nothing changed, it finds the same font and answers 0.
  EXPECT_EQ(_ui_font_attr_changed(comp_), 0);
  ASSERT_EQ(_ui_attr_modify_int(comp_, kName, "DejaVu Serif"), 0);
  ASSERT_EQ(_ui_attr_modify_int(comp_, kStyle, word(0x19000009)), 0);
  // The size is a double, so it goes through the modify call that takes a value and not through
  // the integer one.
  ASSERT_EQ(_ui_attr_modify_value(comp_, kSize, 12.0), 0);
  EXPECT_EQ(_ui_font_attr_changed(comp_), 1);
  Info got = comp_info();
  EXPECT_EQ(got.family, "DejaVu Serif");
  EXPECT_EQ(got.style & 0xFF, 0x9);
  EXPECT_EQ(got.size, 12);
  // An argument wins over the attribute.
  EXPECT_EQ(_ui_comp_update_font(comp_, nullptr, 0, 16), 1);
  EXPECT_EQ(comp_info().size, 16);
  // Reset: from scratch, the size scaled with the display.
  g_scale_percent = 150;
  // The reset drops the 16 given as an argument and starts again from the attribute: 12 * 150 /
  // 100 = 18.
  EXPECT_EQ(_ui_font_attr_reset(comp_), 0);
  got = comp_info();
  EXPECT_EQ(got.family, "DejaVu Serif");
  EXPECT_EQ(got.size, 18);
  // A component that scales itself keeps its size.
  ASSERT_EQ(_ui_attr_modify_int(comp_, kHighDpi, word(1)), 0);
  // The display is still at 150 percent, so the 12 comes from the attribute set just above, not
  // from a scale of 100.
  EXPECT_EQ(_ui_comp_reset_font(comp_), 0);
  EXPECT_EQ(comp_info().size, 12);
}

}  // namespace
