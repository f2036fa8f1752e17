// The theme functions over GTK on an X server of the test's own: classes
// and parts of the map, handles that turn stale, and drawing that keeps to
// its rectangle.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "plat/env.h"
#include "plat/gdi.h"
#include "plat/module.h"
#include "plat/text.h"
#include "plat/uxtheme.h"
#include "testkit/xserver.h"

// GTK and the libraries under it keep their caches until the process ends.
extern "C" const char* __lsan_default_suppressions() {
  // The leak checker calls this hook for its suppressions. Each "leak:" line is matched as part of
  // a name, so "leak:libpango" covers every library whose name starts that way, and a leak is
  // passed over when any frame of its allocation stack matches.
  return "leak:libgtk-3.so\nleak:libgdk-3.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libgio-2.0.so\n"
         "leak:libpango\nleak:libcairo.so\nleak:libfontconfig.so\nleak:libharfbuzz.so\nleak:libX11.so\n"
         "leak:libdbus-1.so\n";
}

namespace {

// A 32-bit top-down section in a memory context, filled with one pixel.
struct Section {
  // Member initialisers run before the constructor body, so the context exists by the time the
  // section is made for it.
  HDC dc = CreateCompatibleDC(nullptr);
  uint32_t* bits = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ before = nullptr;
  int width, height;
  Section(int w, int h, uint32_t fill) : width(w), height(h) {
    // Rows run from the top and 32-bit pixels need no padding, so pixel x,y is bits[y * width +
    // x].
    bitmap = plat::top_down_section(dc, w, h, &bits);
    // The context's first bitmap is kept so that the destructor can put it back; a bitmap still
    // selected into a context cannot be deleted.
    before = SelectObject(dc, bitmap);
    for (int i = 0; i < w * h; ++i) bits[i] = fill;
  }
  ~Section() {
    SelectObject(dc, before);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // Counts the pixels that differ from the fill. Drawing in exactly the fill colour would go
  // unnoticed, so tests pick a fill the theme is unlikely to use.
  int changed(uint32_t fill) const {
    int n = 0;
    for (int i = 0; i < width * height; ++i) n += bits[i] != fill;
    return n;
  }
};

class UxTheme : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One server serves the whole suite. If it does not start, shown_ stays false and SetUp skips
    // each test instead of failing it.
    shown_ = x_.start("-screen 0 640x480x24", ZV_XPROBE);
  }
  static void TearDownTestSuite() { x_.stop(); }
  void SetUp() override {
    if (!shown_) GTEST_SKIP() << "xvfb not installed (scripts/setup.sh installs it)";
    ASSERT_TRUE(IsThemeActive()) << "the GTK module did not start on the test's display";
  }
  // Shared by all tests of the suite, as is the theme chosen on it, so a test that changes the
  // theme has to put it back.
  static inline zvt::XServer x_;
  static inline bool shown_ = false;
};

TEST_F(UxTheme, TheBuiltInModuleAnswersTheThemeFunctions) {
  HMODULE m = LoadLibraryW(u"UXTHEME");
  ASSERT_NE(m, nullptr);
  // The address must be that of the function linked into this program, which shows that the module
  // is built in and no library was loaded from disk.
  EXPECT_EQ(GetProcAddress(m, "OpenThemeData"), reinterpret_cast<FARPROC>(&OpenThemeData));
  EXPECT_EQ(GetProcAddress(m, "BufferedPaintInit"), nullptr) << "nothing beyond what is written";
  EXPECT_TRUE(FreeLibrary(m));
}

TEST_F(UxTheme, ClassListsOpenTheFirstKnownClassAndPartsFollowTheMap) {
  EXPECT_EQ(OpenThemeData(nullptr, u"NoSuchClass"), nullptr);
  HTHEME edit = OpenThemeData(nullptr, u"NoSuchClass;Edit");
  ASSERT_NE(edit, nullptr) << "names compare without case; the first known one opens";
  EXPECT_TRUE(IsThemePartDefined(edit, 1, 0));
  EXPECT_TRUE(CloseThemeData(edit) == S_OK);
  // State 0 asks about the part alone, any other about that state of it. Button part 3 knows state
  // 8 but not 21, and tree view part 2 knows state 2 but not 3.
  const struct {
    const char16_t* cls;
    int part, state;
    bool defined;
  } cases[] = {
      {u"BUTTON", 1, 0, true},      {u"BUTTON", 3, 8, true},        {u"BUTTON", 3, 21, false},
      {u"BUTTON", 7, 0, false},     {u"SCROLLBAR", 1, 16, true},    {u"SCROLLBAR", 10, 0, false},
      {u"STATUS", 3, 0, false},     {u"WINDOW", 23, 0, false},      {u"PROGRESS", 5, 0, true},
      {u"TREEVIEW", 2, 2, true},    {u"TREEVIEW", 2, 3, false},
  };
  for (const auto& c : cases) {
    HTHEME t = OpenThemeData(nullptr, c.cls);
    ASSERT_NE(t, nullptr) << plat::to_utf8(c.cls);
    EXPECT_EQ(IsThemePartDefined(t, c.part, c.state) != FALSE, c.defined)
        << plat::to_utf8(c.cls) << " part " << c.part << " state " << c.state;
    CloseThemeData(t);
  }
}

TEST_F(UxTheme, AClosedOrStaleHandleAnswersEHandle) {
  Section s(40, 30, 0);
  const RECT r{0, 0, 40, 30};
  HTHEME t = OpenThemeData(nullptr, u"BUTTON");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(CloseThemeData(t), S_OK);
  EXPECT_EQ(CloseThemeData(t), E_HANDLE);
  EXPECT_EQ(DrawThemeBackground(t, s.dc, 1, 1, &r, nullptr), E_HANDLE);
  EXPECT_FALSE(IsThemePartDefined(t, 1, 0));
  HTHEME again = OpenThemeData(nullptr, u"BUTTON");
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, t) << "a slot used again carries a new serial";
  // The slot may now belong to the handle in again, so closing the old one must fail without
  // touching the new one.
  EXPECT_EQ(CloseThemeData(t), E_HANDLE);

  // A theme change makes every handle stale; new ones draw the new theme.
  WCHAR name[64], colour[16];
  ASSERT_EQ(GetCurrentThemeName(name, 64, colour, 16, nullptr, 0), S_OK);
  const std::string before = plat::to_utf8(name);
  ASSERT_TRUE(plat::select_desktop_theme("Numix", false));
  SIZE size{};
  // The handle in again was never closed; the change of theme alone makes it stale, and closing it
  // then reports the same error.
  EXPECT_EQ(GetThemePartSize(again, nullptr, 1, 1, nullptr, TS_TRUE, &size), E_HANDLE);
  EXPECT_EQ(CloseThemeData(again), E_HANDLE);
  ASSERT_EQ(GetCurrentThemeName(name, 64, colour, 16, nullptr, 0), S_OK);
  EXPECT_EQ(plat::to_utf8(name), "Numix");
  HTHEME fresh = OpenThemeData(nullptr, u"BUTTON");
  EXPECT_EQ(DrawThemeBackground(fresh, s.dc, 1, 1, &r, nullptr), S_OK);
  EXPECT_GT(s.changed(0), 0);
  CloseThemeData(fresh);
  // Restores the theme for the tests that follow in this process.
  ASSERT_TRUE(plat::select_desktop_theme(before.c_str(), false));
}

TEST_F(UxTheme, AnEmptyOrNegativeRectangleDrawsNothing) {
  constexpr uint32_t kFill = 0xFF204060;
  Section s(30, 30, kFill);
  HTHEME t = OpenThemeData(nullptr, u"BUTTON");
  ASSERT_NE(t, nullptr);
  // In turn: no width, no height, right edge before left, bottom before top. Each call still
  // succeeds, it just leaves the pixels alone.
  for (const RECT& r : {RECT{5, 5, 5, 20}, RECT{5, 5, 20, 5}, RECT{20, 5, 5, 25}, RECT{5, 25, 25, 5}}) {
    EXPECT_EQ(DrawThemeBackground(t, s.dc, 1, 1, &r, nullptr), S_OK);
    EXPECT_EQ(s.changed(kFill), 0) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
  // The clip rectangle holds too: only its pixels change.
  const RECT whole{0, 0, 30, 30}, clip{0, 0, 30, 10};
  EXPECT_EQ(DrawThemeBackground(t, s.dc, 1, 1, &whole, &clip), S_OK);
  EXPECT_GT(s.changed(kFill), 0);
  // The clip covers rows 0 to 9, which are indices 0 to 299, so everything from 300 on must keep
  // the fill.
  for (int i = 30 * 10; i < 30 * 30; ++i) ASSERT_EQ(s.bits[i], kFill) << "pixel " << i << " is outside the clip";
  CloseThemeData(t);
}

TEST_F(UxTheme, SizesAndColoursComeFromTheNodes) {
  HTHEME t = OpenThemeData(nullptr, u"BUTTON");
  ASSERT_NE(t, nullptr);
  SIZE check{};
  // Part 3 is the check box, and state 1 its plain unchecked look.
  ASSERT_EQ(GetThemePartSize(t, nullptr, 3, 1, nullptr, TS_TRUE, &check), S_OK);
  EXPECT_GT(check.cx, 4);
  EXPECT_EQ(check.cx, check.cy) << "a check box is square";
  const RECT outer{10, 10, 110, 50};
  RECT content{}, back{};
  ASSERT_EQ(GetThemeBackgroundContentRect(t, nullptr, 1, 1, &outer, &content), S_OK);
  EXPECT_GT(content.left, outer.left);
  // Goes back from the content rectangle to the outer one, so both calls must use the same margins
  // for the edges to meet again.
  ASSERT_EQ(GetThemeBackgroundExtent(t, nullptr, 1, 1, &content, &back), S_OK);
  EXPECT_TRUE(back.left == outer.left && back.top == outer.top && back.right == outer.right &&
              back.bottom == outer.bottom)
      << "the extent undoes the content rectangle";
  COLORREF normal = 0, disabled = 0;
  ASSERT_EQ(GetThemeColor(t, 1, 1, TMT_TEXTCOLOR, &normal), S_OK);
  // State 4 is the disabled push button, against the normal state 1 above.
  ASSERT_EQ(GetThemeColor(t, 1, 4, TMT_TEXTCOLOR, &disabled), S_OK);
  EXPECT_NE(normal, disabled) << "a disabled button's label is dimmed";
  LOGFONTW font{};
  ASSERT_EQ(GetThemeFont(t, nullptr, 1, 1, TMT_FONT, &font), S_OK);
  // A negative lfHeight gives the height of the characters, a positive one that of the whole cell.
  EXPECT_LT(font.lfHeight, 0);
  EXPECT_NE(font.lfFaceName[0], 0);
  CloseThemeData(t);
}

}  // namespace
