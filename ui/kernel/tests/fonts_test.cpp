// The font and colour databases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "uik_test_support.h"
#include "uikernel/fonts.h"

namespace {

const std::string kInfo = "%UIMSG-UI-INTERNAL-INFO, ";

class KernelDbs : public UikDbTest {
 protected:
  void SetUp() override {
    UikDbTest::SetUp();
    const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    kernel_ = db_add_subkey(ui, "UI_KERNEL", DB_STORAGE_PLAIN);
    ASSERT_EQ(_ui_krn_init_font_db(kernel_), 0);
    ASSERT_EQ(_ui_krn_init_color_db(kernel_), 0);
  }
  static DBHandle add(const char* family, int style, double size) {
    DBHandle e = DB_HANDLE_ERROR;
    uik_stderr_of([&] { e = _ui_krn_add_font(family, style, size, nullptr); });
    return e;
  }
  static std::vector<DBHandle> entries(DBHandle family) {
    int n = 0;
    DBHandle* list = nullptr;
    EXPECT_EQ(_ui_krn_font_entries(family, &n, &list), 0);
    std::vector<DBHandle> v(list, list + n);
    freemem(list);
    return v;
  }
  static int style_of(DBHandle e) {
    int style = 0;
    _ui_krn_font_entry_info(e, nullptr, &style, nullptr, nullptr);
    return style;
  }
  static double size_of(DBHandle e) {
    double size = 0;
    _ui_krn_font_entry_info(e, nullptr, nullptr, &size, nullptr);
    return size;
  }
  static std::string family_of(DBHandle e) {
    DBHandle f = DB_HANDLE_ERROR;
    _ui_krn_font_entry_info(e, &f, nullptr, nullptr, nullptr);
    return f == DB_HANDLE_ERROR ? "" : db_key_name(f);
  }
  DBHandle kernel_ = 0;
};

// ---- Fonts ----------------------------------------------------------------------------

TEST_F(KernelDbs, RolesStartUnsetWithTheirNames) {
  EXPECT_NE(db_key_by_name("/UI/UI_KERNEL/UI_FONT/UI_FONT_FONTS"), DB_HANDLE_ERROR);
  const char* names[] = {"default", "menu", "popuphelp", "message", "titlebar", "fixed", "desktop"};
  for (int role = 0; role < 7; ++role) {
    EXPECT_EQ(_ui_krn_font_by_id(role), DB_HANDLE_ERROR) << role;
    EXPECT_STREQ(_ui_krn_font_role_name(role), names[role]);
  }
  EXPECT_EQ(db_num_values(db_key_by_name("/UI/UI_KERNEL/UI_FONT")), 7);
  for (int role : {-1, 7, 100}) {
    EXPECT_STREQ(_ui_krn_font_role_name(role), "default");
    EXPECT_EQ(_ui_krn_font_by_id(role), DB_HANDLE_ERROR);
  }
  const DBHandle e = add("Arial", UI_FONT_BOLD, 12);
  EXPECT_EQ(uik_stderr_of([&] { EXPECT_EQ(_ui_krn_set_role_font(UI_FONT_ROLE_MENU, e), 0); }),
            kInfo + "Using \"Arial\" bold 12.0 point as the menu font\n");
  EXPECT_EQ(_ui_krn_font_by_id(UI_FONT_ROLE_MENU), e);
  const DBHandle plain = add("Courier", 0, 9.5);
  EXPECT_EQ(uik_stderr_of([&] { _ui_krn_set_role_font(UI_FONT_ROLE_FIXED, plain); }),
            kInfo + "Using \"Courier\" regular 9.5 point as the fixed font\n");
  const DBHandle both = add("Courier", UI_FONT_CONDENSED | UI_FONT_ITALIC, 8);
  EXPECT_EQ(uik_stderr_of([&] { _ui_krn_set_role_font(UI_FONT_ROLE_DESKTOP, both); }),
            kInfo + "Using \"Courier\" condensed italic 8.0 point as the desktop font\n");
}

TEST_F(KernelDbs, FamiliesAreFoundByCaseAndByPart) {
  EXPECT_EQ(_ui_krn_font_family("anything"), DB_HANDLE_ERROR);  // no families yet
  EXPECT_EQ(uik_stderr_of([] { _ui_krn_font_family_add("Times New Roman"); }), kInfo + "Adding font \"Times New Roman\"\n");
  for (const char* name : {"DejaVu Sans Mono", "DejaVu Sans", "Arial", "Courier New"}) add(name, 0, 10);
  const DBHandle arial = _ui_krn_font_family_by_name("Arial");
  ASSERT_NE(arial, DB_HANDLE_ERROR);
  EXPECT_EQ(uik_stderr_of([&] { EXPECT_EQ(_ui_krn_font_family_add("Arial"), arial); }), "");
  EXPECT_EQ(_ui_krn_font_family_by_name("arial"), DB_HANDLE_ERROR);
  const struct {
    const char* asked;
    const char* found;
  } rows[] = {
      {"arial", "Arial"},           {"ARIAL", "Arial"},         {"sans", "DejaVu Sans"},
      {"MONO", "DejaVu Sans Mono"}, {"new", "Courier New"},     {"dejavu sans", "DejaVu Sans"},
      {"helvetica", "Arial"},       {"zzz", "Arial"},           {"", "Arial"},
  };
  for (const auto& row : rows) EXPECT_STREQ(db_key_name(_ui_krn_font_family(row.asked)), row.found) << row.asked;
}

TEST_F(KernelDbs, WithoutAnyFallbackTheFirstFamilyAnswers) {
  for (const char* name : {"Zeta", "Alpha", "Mono"}) add(name, 0, 10);
  EXPECT_STREQ(db_key_name(_ui_krn_font_family("qqq")), "Zeta");
  // A fallback family that exists is preferred to the first.
  add("Terminal Bold", 0, 10);
  EXPECT_STREQ(db_key_name(_ui_krn_font_family("qqq")), "Terminal Bold");
  int n = 0;
  DBHandle* families = nullptr;
  EXPECT_EQ(_ui_krn_font_family_names(&n, &families), 0);
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back(db_key_name(families[i]));
  freemem(families);
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Mono", "Terminal Bold", "Zeta"}));
}

TEST_F(KernelDbs, EntriesAreKeptInSizeThenStyleOrderWithUniqueNames) {
  const DBHandle a = add("Arial", UI_FONT_BOLD, 12);
  EXPECT_EQ(add("Arial", UI_FONT_BOLD, 12), a);
  const DBHandle small = add("Arial", 0, 8);
  const DBHandle big = add("Arial", 0, 20);
  const DBHandle plain12 = add("Arial", 0, 12);
  const DBHandle charset12 = add("Arial", static_cast<int>(0xEE000000u), 12);
  const DBHandle mid = add("Arial", UI_FONT_ITALIC, 14.5);
  EXPECT_EQ(entries(_ui_krn_font_family_by_name("Arial")),
            (std::vector<DBHandle>{small, plain12, a, charset12, mid, big}));
  std::vector<std::string> names;
  for (DBHandle e : entries(_ui_krn_font_family_by_name("Arial"))) names.push_back(db_key_name(e));
  EXPECT_EQ(names, (std::vector<std::string>{"1", "3", "0", "4", "5", "2"}));
  EXPECT_EQ(add("Arial", 0, 8), small);
  EXPECT_EQ(entries(_ui_krn_font_family_by_name("Arial")).size(), 6u);

  int object = 0;
  EXPECT_EQ(_ui_krn_font_data(a), nullptr);
  EXPECT_EQ(_ui_krn_set_font_data(a, &object), 0);
  EXPECT_EQ(_ui_krn_font_data(a), &object);
  int n = -1;
  EXPECT_EQ(_ui_krn_font_entries(_ui_krn_font_family_by_name("Arial"), &n, nullptr), 0);
  EXPECT_EQ(n, 6);
}

TEST_F(KernelDbs, AWildcardEntryGivesAConcreteEntryOnce) {
  int description = 0;
  DBHandle wild = DB_HANDLE_ERROR;
  uik_stderr_of([&] { wild = _ui_krn_add_font("Symbol", UI_FONT_ANY_STYLE, 0, &description); });
  const DBHandle got = _ui_krn_font_match("symbol", UI_FONT_BOLD, 12);
  ASSERT_NE(got, DB_HANDLE_ERROR);
  EXPECT_NE(got, wild);
  EXPECT_EQ(style_of(got), UI_FONT_BOLD);
  EXPECT_EQ(size_of(got), 12.0);
  void* kept = nullptr;
  _ui_krn_font_entry_info(got, nullptr, nullptr, nullptr, &kept);
  EXPECT_EQ(kept, &description);
  EXPECT_EQ(_ui_krn_font_match("Symbol", UI_FONT_BOLD, 12), got);
  EXPECT_EQ(entries(_ui_krn_font_family_by_name("Symbol")).size(), 2u);
  // Italic at 12 is another concrete entry.
  const DBHandle italic = _ui_krn_font_match("Symbol", UI_FONT_ITALIC, 12);
  EXPECT_EQ(style_of(italic), UI_FONT_ITALIC);
  EXPECT_EQ(entries(_ui_krn_font_family_by_name("Symbol")).size(), 3u);
}

TEST_F(KernelDbs, TheMetricsRecordIsMadeUnknownOnceAndKept) {
  int description = 0;
  DBHandle entry = DB_HANDLE_ERROR;
  uik_stderr_of([&] { entry = _ui_krn_add_font("Metric Sans", UI_FONT_BOLD, 10, &description); });
  ASSERT_NE(entry, DB_HANDLE_ERROR);
  UiFontMetrics* record = _ui_krn_font_metrics_record(entry);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->ascent, -1);
  EXPECT_EQ(record->max_width, -1);
  EXPECT_EQ(record->widths[0], -1);
  EXPECT_EQ(record->widths[255], -1);
  EXPECT_EQ(record->measuring_font, nullptr);
  record->widths['a'] = 7;
  EXPECT_EQ(_ui_krn_font_metrics_record(entry), record);
  EXPECT_EQ(_ui_krn_font_metrics_record(entry)->widths['a'], 7);
  // A family key is no font entry.
  EXPECT_EQ(_ui_krn_font_metrics_record(_ui_krn_font_family_by_name("Metric Sans")), nullptr);
}

// A back end whose language asks for character set 0x0B.
struct Language {
  static int current() { return 7; }
  static unsigned charset(int language) { return language == 7 ? 0x0B000000u : 0xFC000000u; }
};

TEST_F(KernelDbs, MatchingWeighsSizeStyleAndCharacterSet) {
  const DBHandle near = add("Arial", static_cast<int>(0x30000000u), 12);
  const DBHandle western = add("Arial", 0x0B000000, 20);
  const DBHandle other = add("Courier", 0x19000000, 12);
  const DBHandle courier_bold = add("Courier", 0x19000000 | UI_FONT_BOLD, 16);
  const DBHandle narrow = add("Arial Narrow", 0x0C000000, 11);
  const struct {
    const char* family;
    int style;
    double size;
    DBHandle expected;
  } rows[] = {
      {"Arial", 0, 12, near},                            // no code asked: every code serves
      {"Arial", 0x0B000000, 12, western},                // the code decides before the size
      {"Arial", 0x25000000, 12, western},                // an equivalent code serves
      {"Arial", 0x55000000, 12, near},                   // nothing serves: the last pass takes any
      {"Arial", 0x0B000000, 30, western},
      {"Cour", 0x19000000 | UI_FONT_BOLD, 12, courier_bold},  // the closer style wins
      {"Courier", 0x19000000, 14, other},
      {"Arial", 0x0C000000, 12, narrow},  // families containing the name serve next
      {"Arial", 0x23000000, 12, narrow},
      {"Times", 0x19000000, 12, western},  // no such family: the fallback family serves
  };
  for (const auto& row : rows) {
    EXPECT_EQ(_ui_krn_font_match(row.family, row.style, row.size), row.expected)
        << row.family << " " << std::hex << row.style << " " << row.size;
  }

  ui_platform_upcalls fake = ui_platform_upcalls_current();
  fake._ui_current_language = Language::current;
  fake._ui_font_charset_for_language = Language::charset;
  const ui_platform_upcalls saved = ui_platform_upcalls_install(fake);
  // The language's code applies unless the family was named exactly.
  EXPECT_EQ(_ui_krn_font_match("aria", 0, 12), western);
  EXPECT_EQ(_ui_krn_font_match("arial", 0, 12), near);
  ui_platform_upcalls_install(saved);
}

// ---- Colours --------------------------------------------------------------------------

TEST_F(KernelDbs, CurrentColoursStartUnsetAndTakeTables) {
  EXPECT_EQ(_ui_krn_color_table(), nullptr);
  EXPECT_EQ(_ui_krn_color_palette(), nullptr);
  EXPECT_EQ(_ui_krn_color_depth(), 0);
  const DBHandle current = db_key_by_name("/UI/UI_KERNEL/UI_COLOR/UI_COLOR_CURRENT_COLORS");
  ASSERT_NE(current, DB_HANDLE_ERROR);
  const struct {
    int* (*array)();
    int number;
    int count;
  } arrays[] = {{_ui_krn_color_basic, 3, 16},
                {_ui_krn_color_defaults, 4, 256},
                {_ui_krn_color_values, 5, 256},
                {_ui_krn_color_refs, 6, 256}};
  for (const auto& a : arrays) {
    int n = 0;
    db_value_info_count(db_value_by_name(current, a.number), &n);
    EXPECT_EQ(n, a.count) << a.number;
    ASSERT_NE(a.array(), nullptr);
    for (int i = 0; i < a.count; ++i) EXPECT_EQ(a.array()[i], -1) << a.number << "[" << i << "]";
  }
  std::vector<int> colors(256);
  for (int i = 0; i < 256; ++i) colors[i] = 0x10000 + i * 3;
  EXPECT_EQ(_ui_krn_set_color_values(colors.data()), 0);
  const struct {
    int index;
    int value;
  } rows[] = {{5, 0x1000F}, {255, 0x10000 + 765}, {0, 0x10000}, {300, 0x10000}, {-1, 0x10000}, {256, 0x10000}};
  for (const auto& row : rows) EXPECT_EQ(_ui_krn_color_value(row.index), row.value) << row.index;
  EXPECT_EQ(_ui_krn_set_color_basic(colors.data()), 0);
  EXPECT_EQ(_ui_krn_color_basic()[15], 0x10000 + 45);
  EXPECT_EQ(_ui_krn_set_color_defaults(colors.data()), 0);
  EXPECT_EQ(_ui_krn_color_defaults()[100], 0x10000 + 300);
  int table = 0, palette = 0;
  EXPECT_EQ(_ui_krn_set_color_table(&table), 0);
  EXPECT_EQ(_ui_krn_set_color_palette(&palette), 0);
  EXPECT_EQ(_ui_krn_set_color_depth(24), 0);
  EXPECT_EQ(_ui_krn_color_table(), &table);
  EXPECT_EQ(_ui_krn_color_palette(), &palette);
  EXPECT_EQ(_ui_krn_color_depth(), 24);
}

TEST_F(KernelDbs, SchemesAreKeptListedAndReplaced) {
  DBHandle zed = DB_HANDLE_ERROR;
  EXPECT_EQ(uik_stderr_of([&] { zed = _ui_krn_color_scheme_add("Zed"); }), kInfo + "Adding color scheme \"Zed\"\n");
  uik_stderr_of([] {
    _ui_krn_color_scheme_add("alpha");
    _ui_krn_color_scheme_add("Beta");
    _ui_krn_color_scheme_add("beta");
  });
  EXPECT_EQ(uik_stderr_of([&] { EXPECT_EQ(_ui_krn_color_scheme_add("Zed"), zed); }), "");
  EXPECT_EQ(_ui_krn_color_scheme_by_name("Zed"), zed);
  EXPECT_EQ(_ui_krn_color_scheme_by_name("zed"), DB_HANDLE_ERROR);

  int n = 0;
  DBHandle* schemes = nullptr;
  const char** names = nullptr;
  EXPECT_EQ(_ui_krn_color_scheme_list(&n, &schemes, &names), 0);
  ASSERT_EQ(n, 4);
  std::vector<std::string> listed(names, names + n);
  EXPECT_EQ(listed, (std::vector<std::string>{"alpha", "Beta", "beta", "Zed"}));
  EXPECT_EQ(schemes[3], zed);
  EXPECT_EQ(names[3], db_key_name(zed));  // the key's own name
  freemem(schemes);
  freemem(names);

  int flags = -1, user[8] = {}, window[29] = {};
  EXPECT_EQ(_ui_krn_color_scheme_get(zed, &flags, user, window), 0);
  EXPECT_EQ(flags, 0);
  std::vector<int> u(8), w(29);
  for (int i = 0; i < 8; ++i) u[i] = 100 + i;
  for (int i = 0; i < 29; ++i) w[i] = 200 + i;
  EXPECT_EQ(_ui_krn_color_scheme_set(zed, 3, u.data(), w.data()), 0);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(_ui_krn_color_scheme_get(zed, &flags, user, window), 0);
    EXPECT_EQ(flags, 3 + round);
    EXPECT_EQ(std::vector<int>(user, user + 8), u);
    EXPECT_EQ(std::vector<int>(window, window + 29), w);
    int count = 0;
    db_value_info_count(db_value_by_name(zed, 2), &count);
    EXPECT_EQ(count, 29);
    u[0] = -7;  // new user colours; the window colours stay
    EXPECT_EQ(_ui_krn_color_scheme_set(zed, 4, u.data(), nullptr), 0);
  }
  EXPECT_EQ(_ui_krn_color_scheme_delete(zed), 0);
  EXPECT_EQ(_ui_krn_color_scheme_by_name("Zed"), DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_color_scheme_list(&n, nullptr, nullptr), 0);
  EXPECT_EQ(n, 3);
}

}  // namespace
