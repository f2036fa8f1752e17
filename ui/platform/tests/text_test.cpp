// Text measured from cached advances and drawn on the platform's fonts,
// without graphics (every character 10 pixels) and on the DejaVu faces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/gdi.h"
#include "rtlcore/memmgr.h"
#include "testkit/fonts.h"
#include "uikernel/event_loop.h"
#include "uikernel/fonts.h"
#include "uip_test_support.h"
#include "uiplatform/fonts.h"
#include "uiplatform/text.h"
#include "uiplatform/textutil.h"

namespace {

// Measures, cuts and draws text through the toolkit and compares the results with computed widths,
// the platform's own measuring and the pixels of a memory bitmap. The fixture builds the font
// database and then the font system for each test and takes them down in the reverse order; its
// parameter is the display type, 0 without graphics or 2. TabbedText and Drawing derive from it so
// that each can run with one display type alone. The two plain tests repeat the setup by hand.
class Text : public testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() { zvt::pin_plain_fonts(); }
  void SetUp() override {
    ASSERT_EQ(db_initialize(29), 1);
    const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    ASSERT_EQ(_ui_krn_init_font_db(db_add_subkey(ui, "UI_KERNEL", DB_STORAGE_PLAIN)), 0);
    _ui_set_display_type(GetParam());
    uip_stderr_of([] { ASSERT_EQ(_ui_font_init_system(), 0); });
    font_ = _ui_krn_font_by_id(0);
    ASSERT_NE(font_, DB_HANDLE_ERROR);
  }
  void TearDown() override {
    _ui_font_terminate();
    db_terminate();
    _ui_set_display_type(0);
  }
  // The toolkit returns a buffer that the caller owns, so it is copied and then released with
  // freemem. A null result turns into (null), which keeps it apart from the valid empty result.
  std::u16string truncated(const char16_t* text, int width, int flags = 0) {
    WCHAR* t = _ui_text_truncate(text, flags, font_, width);
    std::u16string r = t != nullptr ? t : u"(null)";
    freemem(t);
    return r;
  }
  int width(const char16_t* text, int flags = 0) {
    return _ui_text_width(text, UI_TEXT_ALL, flags, font_);
  }
  DBHandle font_ = DB_HANDLE_ERROR;
};

TEST_P(Text, Measuring) {
  SIZE two{};
  // The width is that of the widest line, cde, and the height that of two lines. Without graphics
  // this makes 3 * 10 = 30 by 2 * 10 = 20.
  ASSERT_EQ(_ui_text_extent(u"ab\ncde", UI_TEXT_ALL, 0, font_, &two), 0);
  EXPECT_EQ(two.cx, width(u"cde"));
  EXPECT_EQ(two.cy, 2 * _ui_font_height(font_));
  EXPECT_EQ(width(u"&Save", UI_TEXT_MNEMONIC), width(u"Save"));
  EXPECT_EQ(width(u"A&&B", UI_TEXT_MNEMONIC), width(u"A&B"));
  EXPECT_EQ(_ui_text_width(u"abcdef", 3, 0, font_), width(u"abc"));
  // The directional marks take no room.
  EXPECT_EQ(width(u"a\x200E"
                  u"b"),
            width(u"ab"));
  SIZE none{};
  EXPECT_EQ(_ui_text_extent(u"", UI_TEXT_ALL, 0, font_, &none), 0);
  EXPECT_EQ(none.cx, 0);
  if (GetParam() == 0) {
    EXPECT_EQ(width(u"cde"), 30);
    EXPECT_EQ(two.cy, 20);
    // Three UTF-16 units but two characters, since the last two units are a surrogate pair: 2 * 10
    // = 20.
    EXPECT_EQ(width(u"\u4E2D\xD83D\xDE00"), 20);
  }
}

TEST_P(Text, Truncating) {
  const char16_t* text = u"Truncated label";
  const int full = width(text);
  EXPECT_EQ(truncated(text, full), text);
  const std::u16string cut = truncated(text, full - 1);
  ASSERT_GT(cut.size(), 3u);
  EXPECT_EQ(cut.substr(cut.size() - 3), u"...");
  EXPECT_EQ(std::u16string(text).rfind(cut.substr(0, cut.size() - 3), 0), 0u);
  EXPECT_LE(width(cut.c_str()), full - 1);
  // One more character would not have fitted.
  const std::u16string longer = cut.substr(0, cut.size() - 3) + text[cut.size() - 3] + u"...";
  EXPECT_GT(width(longer.c_str()), full - 1);
  EXPECT_EQ(truncated(text, width(u".") - 1), u"");
  EXPECT_EQ(truncated(text, width(u"..")), u"..");
  if (GetParam() == 0) {
    // The text is 60 wide. Five characters fit into 59, three of them dots, which leaves ab;
    // abc... would need 60 again.
    EXPECT_EQ(truncated(u"abcdef", 59), u"ab...");
  }
}

// Measured in whole characters of 10 pixels, without graphics.
class TabbedText : public Text {};

TEST_P(TabbedText, Extents) {
  const int stops[] = {50, 120};
  // count is how many entries of stops are used. A positive tab_width is in pixels, a negative one
  // counts characters.
  struct Case {
    const char16_t* text;
    int flags;
    int count;
    int tab_width;
    int width;
    int height;
  };
  // First row: ab ends at 20, the tab goes to 50, c ends at 60, the tab goes to 120 and d ends at
  // 130. Second: b ends at 60, the tab goes to 50 + 30 = 80 and c ends at 90. Third: abcde ends at
  // 50, the next multiple of 4 * 10 is 80 and x ends at 90. With the gap flag a tab adds its width
  // instead: 20 + 5 + 10 = 35.
  const Case cases[] = {
      {u"ab\tc\td", 0, 2, 0, 130, 10},
      {u"a\tb\tc", 0, 1, 30, 90, 10},   // beyond the last position, a tab width on
      {u"abcde\tx", 0, 0, -4, 90, 10},  // the next multiple of 4 characters
      {u"ab\t", 0, 0, -4, 40, 10},      // a trailing tab reaches it
      {u"a\tb\tc", 0, 0, 30, 70, 10},
      {u"ab\tc", 0, 0, 0, 30, 10},
      {u"ab\tc", UI_TEXT_TAB_GAP, 0, 5, 35, 10},
      {u"a\tb\nc", 0, 1, 0, 60, 20},
  };
  for (const Case& c : cases) {
    SIZE size{};
    EXPECT_EQ(_ui_text_tabbed_extent(c.text, c.flags, c.count, stops, c.tab_width, font_, &size),
              0);
    EXPECT_EQ(size.cx, c.width) << c.width;
    EXPECT_EQ(size.cy, c.height) << c.width;
  }
}

INSTANTIATE_TEST_SUITE_P(NoGraphics, TabbedText, testing::Values(0));

// The cached sum against the platform's own measuring of the same font.
TEST(TextOnThePlatform, WidthsAgreeWithThePlatform) {
  zvt::pin_plain_fonts();
  ASSERT_EQ(db_initialize(29), 1);
  const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
  ASSERT_EQ(_ui_krn_init_font_db(db_add_subkey(ui, "UI_KERNEL", DB_STORAGE_PLAIN)), 0);
  _ui_set_display_type(2);
  uip_stderr_of([] { ASSERT_EQ(_ui_font_init_system(), 0); });
  HDC dc = CreateCompatibleDC(nullptr);
  for (int role : {0, 5}) {
    const DBHandle font = _ui_krn_font_by_id(role);
    HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(_ui_font_native(font)));
    for (const char16_t* text :
         {u"Hello, world", u"WAVE fill", u"i", u"\u00C5ngstr\u00F6m \u4E2D"}) {
      SIZE platform{};
      ASSERT_NE(
          GetTextExtentPoint32W(
              dc, text, static_cast<int>(std::char_traits<char16_t>::length(text)), &platform),
          FALSE);
      EXPECT_EQ(_ui_text_width(text, UI_TEXT_ALL, UI_TEXT_NO_OVERHANG, font), platform.cx) << role;
    }
    // The former font goes back before the next one is chosen and before the font system ends, so
    // the context holds none of the toolkit's fonts by then.
    SelectObject(dc, old);
  }
  DeleteDC(dc);
  _ui_font_terminate();
  db_terminate();
  _ui_set_display_type(0);
}

INSTANTIATE_TEST_SUITE_P(DisplayTypes, Text, testing::Values(0, 2));

// A 32-bit surface in a memory context, filled with one pixel value.
struct Surface {
  // The body runs after bits got its null initializer, so the address that top_down_section stores
  // there stays. Rows of 32-bit pixels need no padding, so one fill covers them.
  Surface(int w, int h, uint32_t fill) : width(w), height(h) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = plat::top_down_section(dc, w, h, &bits);
    old = SelectObject(dc, bitmap);
    std::fill(bits, bits + w * h, fill);
  }
  // A bitmap cannot be deleted while it is selected into a context, so the former one goes back
  // first.
  ~Surface() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  uint32_t at(int x, int y) const { return bits[y * width + x]; }
  // A graphic context on the surface with the colours and raster function
  // set on its device context.
  ui_gc_t context(int rop2, int depth, COLORREF text, COLORREF back) const {
    // Raster function and colours live in the device context, so a later call also changes what an
    // earlier result draws. The result must not outlive the Surface, whose destructor deletes the
    // context.
    SetROP2(dc, rop2);
    SetTextColor(dc, text);
    SetBkColor(dc, back);
    ui_gc_t gc{};
    gc.dc = dc;
    gc.depth = depth;
    gc.scale_x = gc.scale_y = 1.0;
    return gc;
  }
  int width, height;
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  uint32_t* bits = nullptr;
};

class Drawing : public Text {};

TEST_P(Drawing, UnderlineAndComposition) {
  const uint32_t former = 0x40102030;
  Surface s(120, 60, former);
  const COLORREF red = RGB(255, 0, 0);
  const ui_gc_t target = s.context(R2_COPYPEN, 32, red, 0);
  const char16_t* text = u"HHH";
  SIZE size{};
  _ui_text_extent(text, UI_TEXT_ALL, 0, font_, &size);
  ASSERT_EQ(_ui_text_draw(text, UI_TEXT_UNDERLINE, font_, POINT{10, 20}, size, 0, &target), 0);
  // GDI may hold drawing back in a batch; the flush completes it before the bitmap's memory is
  // read directly.
  GdiFlush();
  const int y = 20 + _ui_font_ascent(font_) + 1;
  for (int x = 10; x < 10 + size.cx; ++x) EXPECT_EQ(s.at(x, y) & 0xFFFFFF, 0xFF0000u) << x;
  EXPECT_EQ(s.at(9, y), former);
  EXPECT_EQ(s.at(10 + size.cx, y), former);
  // The text: a stem of the H fully covered, opaque and red; pixels without
  // coverage keep their former value and alpha.
  int full = 0;
  for (int yy = 0; yy < s.height; ++yy) {
    for (int x = 0; x < s.width; ++x) {
      const uint32_t p = s.at(x, yy);
      if (yy == y) continue;
      // Outside the text's box no pixel may change. Inside it alpha may rise but not fall, since
      // partly covered pixels are blended.
      if (x < 10 || x >= 10 + size.cx || yy < 20 || yy >= 20 + size.cy) {
        EXPECT_EQ(p, former) << x << "," << yy;
        continue;
      }
      EXPECT_GE(p >> 24, former >> 24) << x << "," << yy;
      if (p == 0xFFFF0000u) ++full;
    }
  }
  EXPECT_GT(full, 10);
  // Without a text, nothing.
  EXPECT_EQ(_ui_text_draw(nullptr, 0, font_, POINT{0, 0}, size, 0, &target), -1);
}

TEST_P(Drawing, RightToLeftStartsAtTheRightEdge) {
  Surface s(120, 40, 0xFF000000u);
  const ui_gc_t target = s.context(R2_COPYPEN, 24, RGB(255, 255, 255), 0);
  const char16_t* text = u"\u05D0\u05D1 12";
  SIZE size{};
  _ui_text_extent(text, UI_TEXT_ALL, UI_TEXT_RTL, font_, &size);
  // For right-to-left text the x of 100 is the right edge, so ink is expected from 100 - size.cx
  // up to 99.
  ASSERT_EQ(_ui_text_draw(text, UI_TEXT_RTL, font_, POINT{100, 5}, size, 0, &target), 0);
  GdiFlush();
  int left = s.width, right = -1;
  for (int yy = 0; yy < s.height; ++yy)
    for (int x = 0; x < s.width; ++x)
      if ((s.at(x, yy) & 0xFFFFFF) != 0) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  EXPECT_GE(left, 100 - size.cx);
  EXPECT_LT(right, 100);
  EXPECT_GT(right, 100 - size.cx / 2);
}

// Inverting text twice gives the surface back; merging only adds bits.
TEST_P(Drawing, RasterFunctions) {
  const uint32_t former = 0xFF336699u;
  Surface s(80, 30, former);
  SIZE size{};
  _ui_text_extent(u"HHH", UI_TEXT_ALL, 0, font_, &size);
  // R2_NOT inverts what is there and ignores the text colour, so red must not show: 0x336699
  // becomes 0xCC9966.
  const ui_gc_t invert = s.context(R2_NOT, 32, RGB(255, 0, 0), RGB(0, 0, 0));
  ASSERT_EQ(_ui_text_draw(u"HHH", 0, font_, POINT{5, 2}, size, 0, &invert), 0);
  GdiFlush();
  int inverted = 0;
  for (int i = 0; i < s.width * s.height; ++i) {
    if (s.bits[i] == former) continue;
    EXPECT_EQ(s.bits[i] & 0xFFFFFF, ~former & 0xFFFFFF) << i;
    ++inverted;
  }
  EXPECT_GT(inverted, 10);
  ASSERT_EQ(_ui_text_draw(u"HHH", 0, font_, POINT{5, 2}, size, 0, &invert), 0);
  GdiFlush();
  for (int i = 0; i < s.width * s.height; ++i) ASSERT_EQ(s.bits[i], former) << i;
  // Blue is the low byte of a pixel, so merging gives 0x336699 | 0x0000FF = 0x3366FF. This differs
  // from the former value, so the covered pixels can be counted and must be as many as the
  // inverted ones.
  const ui_gc_t merge = s.context(R2_MERGEPEN, 32, RGB(0, 0, 0xFF), RGB(0, 0, 0));
  ASSERT_EQ(_ui_text_draw(u"HHH", 0, font_, POINT{5, 2}, size, 0, &merge), 0);
  GdiFlush();
  int merged = 0;
  for (int i = 0; i < s.width * s.height; ++i) {
    if ((s.bits[i] & 0xFFFFFF) == (former & 0xFFFFFF)) continue;
    EXPECT_EQ(s.bits[i] & 0xFFFFFF, (former | 0x0000FF) & 0xFFFFFF) << i;
    ++merged;
  }
  EXPECT_EQ(merged, inverted);
}

// The columns of ink along the surface's rows.
std::vector<bool> ink_columns(const Surface& s) {
  // A column counts as inked when a pixel in it is not black; alpha is left out, so the surface
  // must start black.
  std::vector<bool> ink(static_cast<size_t>(s.width), false);
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      if ((s.at(x, y) & 0xFFFFFF) != 0) ink[static_cast<size_t>(x)] = true;
  return ink;
}

TEST_P(Drawing, TabbedCells) {
  const int w = width(u"W");
  const int stops[] = {40};
  {
    Surface s(100, 30, 0xFF000000u);
    const ui_gc_t target = s.context(R2_COPYPEN, 24, RGB(255, 255, 255), 0);
    ASSERT_EQ(_ui_text_draw_tabbed(u"W\tW", 0, 1, stops, 0, font_, POINT{0, 0}, 0, &target), 0);
    GdiFlush();
    const std::vector<bool> ink = ink_columns(s);
    // The gap between the first W and the stop must stay black, with one pixel spared for the
    // letter's edge. The second W starts at 40, so its middle is near 40 + w / 2.
    for (int x = w + 1; x < 40; ++x) EXPECT_FALSE(ink[static_cast<size_t>(x)]) << x;
    EXPECT_TRUE(ink[static_cast<size_t>(40 + w / 2)]);
  }
  {
    // A cell too wide for its room is cut with "...".
    Surface s(100, 30, 0xFF000000u);
    const ui_gc_t target = s.context(R2_COPYPEN, 24, RGB(255, 255, 255), 0);
    // The eight letters do not fit before the stop at 40; the cut keeps the cell out of the
    // columns from there on.
    ASSERT_EQ(_ui_text_draw_tabbed(u"WWWWWWWW\t", 0, 1, stops, 0, font_, POINT{0, 0}, 0, &target),
              0);
    GdiFlush();
    const std::vector<bool> ink = ink_columns(s);
    for (int x = 40; x < 100; ++x) EXPECT_FALSE(ink[static_cast<size_t>(x)]) << x;
  }
  {
    // After a backspace the text is set against the next cell's start.
    Surface s(100, 30, 0xFF000000u);
    const ui_gc_t target = s.context(R2_COPYPEN, 24, RGB(255, 255, 255), 0);
    const int far[] = {80};
    ASSERT_EQ(_ui_text_draw_tabbed(u"\bW\tx", 0, 1, far, 0, font_, POINT{0, 0}, 0, &target), 0);
    GdiFlush();
    const std::vector<bool> ink = ink_columns(s);
    // The W ends at 80, so it begins at 80 - w, with one more pixel spared for its edge. Its
    // middle, 80 - w / 2, must have ink.
    for (int x = 0; x < 80 - w - 1; ++x) EXPECT_FALSE(ink[static_cast<size_t>(x)]) << x;
    EXPECT_TRUE(ink[static_cast<size_t>(80 - w / 2)]);
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, Drawing, testing::Values(2));

TEST(TextWithoutGraphics, DrawsNothing) {
  _ui_set_display_type(0);
  Surface s(10, 10, 0);
  const ui_gc_t target = s.context(R2_COPYPEN, 32, 0, 0);
  ASSERT_EQ(db_initialize(29), 1);
  const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
  ASSERT_EQ(_ui_krn_init_font_db(db_add_subkey(ui, "UI_KERNEL", DB_STORAGE_PLAIN)), 0);
  uip_stderr_of([] { ASSERT_EQ(_ui_font_init_system(), 0); });
  // Drawing without graphics counts as success, 0, and leaves the surface alone; a null text gave
  // -1 above.
  EXPECT_EQ(_ui_text_draw(u"x", 0, _ui_krn_font_by_id(0), POINT{0, 0}, SIZE{10, 10}, 0, &target),
            0);
  EXPECT_EQ(s.at(5, 5), 0u);
  _ui_font_terminate();
  db_terminate();
}

}  // namespace
