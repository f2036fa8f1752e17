// Captions measured and drawn on the platform's fonts and the Classic
// style, judged by the pixels of the surface they were drawn on.
#include <gtest/gtest.h>

#include <string>

#include "style_fixture.h"
#include "uikernel/fonts.h"
#include "uiplatform/fonts.h"
#include "uiplatform/text.h"
#include "uiplatform/textutil.h"
#include "uistyles/caption.h"
#include "uistyles/richtext.h"
#include "uiplatform/services.h"
#include "rtlcore/memmgr.h"

namespace {

// Narrows a label for failure messages; a unit outside ASCII becomes '?'.
std::string rtt_label(const char16_t* label) {
  std::string s;
  for (const char16_t* c = label; *c != 0; ++c) s += static_cast<char>(*c < 0x80 ? *c : '?');
  return s;
}

using style_tests::rgb_of;
using style_tests::StyleTest;
using style_tests::Surface;

constexpr int kGap = 4;
constexpr int kPushButton = 0, kNormal = 0, kPressed = 2, kDisabled = 4;

// The corners start beyond any surface coordinate on one side and at -1 on the other, so the first
// matching pixel sets all four. Both ends count: x0 = 10 and x1 = 17 give a width of 8. The width
// of an empty box means nothing, so check empty() first.
struct Box {
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;  // inclusive
  bool empty() const { return x1 < 0; }
  int width() const { return x1 - x0 + 1; }
};

// Where the surface holds the colour.
Box ink(const Surface& s, uint32_t colour) {
  Box b;
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      if (s.at(x, y) != colour) continue;
      b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x),
      b.y1 = std::max(b.y1, y);
    }
  }
  return b;
}

// Where text lies: dark pixels (the edges of glyphs are smoothed), at
// least inset pixels inside the surface's edges.
Box text_ink(const Surface& s, int inset = 0) {
  Box b;
  for (int y = inset; y < s.height - inset; ++y) {
    for (int x = inset; x < s.width - inset; ++x) {
      const uint32_t p = s.at(x, y);
      // All three channels must be at most 0x60. The pure red image fails on its red channel, so
      // one surface can be searched with ink() for the image and with this for the text.
      if (((p >> 16) & 0xFF) > 0x60 || ((p >> 8) & 0xFF) > 0x60 || (p & 0xFF) > 0x60) continue;
      b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x),
      b.y1 = std::max(b.y1, y);
    }
  }
  return b;
}

class CaptionTest : public StyleTest {
 protected:
  void SetUp() override {
    StyleTest::SetUp();
    const DBHandle kernel = db_subkey_by_name(db_subkey_by_name(DB_ROOT_KEY, "UI"), "UI_KERNEL");
    // The font database has to be loaded from the kernel key before the font system starts, and
    // font_ can be looked up only after that. A failed ASSERT here ends SetUp, and the test body
    // is then skipped.
    ASSERT_EQ(_ui_krn_init_font_db(kernel), 0);
    zvt::CaptureStd quiet(2);
    ASSERT_EQ(_ui_font_init_system(), 0);
    font_ = _ui_krn_font_by_id(0);
    ASSERT_NE(font_, DB_HANDLE_ERROR);
    init();
    // An opaque red image of 8 x 6.
    rgba_image("red", 8, 6, std::vector<uint32_t>(48, 0xFF0000FF));
  }
  // Undoes SetUp in reverse: the fonts go before the base fixture they were started on.
  void TearDown() override {
    _ui_font_terminate();
    StyleTest::TearDown();
  }
  // Builds a record with its rectangle at the origin, zero margins, the normal state and no style
  // part (-1). Tests change single fields afterwards, so a new default here shifts the expected
  // sizes of every test that uses it.
  ui_caption_t caption(const char16_t* label, const char* image, int code, int w, int h) const {
    ui_caption_t c{};
    c.label = label;
    c.image = image;
    c.font = font_;
    c.alignment_code = code;
    c.foreground = 0;  // black
    c.image_fg = c.image_bg = -1;
    c.part = -1;
    c.rect[2] = w;
    c.rect[3] = h;
    c.gaps[0] = c.gaps[1] = kGap;
    return c;
  }
  // Measures with the caption's own font and with mnemonics handled, so that expected sizes can be
  // written in terms of the result. A failure is only recorded and the size is still returned.
  SIZE text_size(const char16_t* text) const {
    SIZE s{};
    EXPECT_EQ(_ui_text_extent(reinterpret_cast<const WCHAR*>(text), UI_TEXT_ALL, UI_TEXT_MNEMONIC,
                              font_, &s),
              0);
    return s;
  }
  DBHandle font_ = DB_HANDLE_ERROR;
};

TEST_F(CaptionTest, NeededSizeFollowsTheArrangementAndThePartsShown) {
  const SIZE t = text_size(u"Go");
  ASSERT_GT(t.cx, 0);
  // The four margins differ, so mixing up the axes shows: 2 + 4 makes 6 across, 3 + 5 makes 8
  // down.
  constexpr int m = 2 + 4, n = 3 + 5;  // margins left + right, top + bottom
  // The first digit of a code is the image's cell and the second the text's, counted row by row
  // from 1 at the top left to 9 at the bottom right. Cells in different columns add their widths,
  // and cells in different rows add their heights: 159 adds both, while 141 shares a column and
  // takes the wider part. A fourth digit selects the parts shown.
  struct Row {
    int code, flags;
    int width, height;
  } const rows[] = {
      {551, 0, m + 8 + kGap + t.cx, n + std::max<int>(6, t.cy)},   // side by side
      {0, 0, m + 8 + kGap + t.cx, n + std::max<int>(6, t.cy)},     // 0 is 551
      {553, 0, m + std::max<int>(8, t.cx), n + 6 + kGap + t.cy},   // image above text
      {159, 0, m + 8 + kGap + t.cx, n + 6 + kGap + t.cy},          // diagonal cells
      {141, 0, m + std::max<int>(8, t.cx), n + 6 + kGap + t.cy},   // one column
      {5513, 0, m + t.cx, n + t.cy},                               // text only
      {5512, 0, m + 8, n + 6},                                     // image only
      {5512, 8, m + 8 + kGap + t.cx, n + std::max<int>(6, t.cy)},  // a menu shows its text
      {5514, 0, m + 8 + kGap + t.cx, n + std::max<int>(6, t.cy)},
  };
  for (const Row& row : rows) {
    // The rectangle is empty on purpose: the needed size must come from the content and margins
    // alone. Layout writes its results into the record, so each row starts with a fresh one.
    ui_caption_t c = caption(u"Go", "red", row.code, 0, 0);
    c.margins[0] = 2, c.margins[1] = 3, c.margins[2] = 4, c.margins[3] = 5;
    ASSERT_EQ(_ui_caption_layout_row(&c, row.flags), 0);
    EXPECT_EQ(c.width, row.width) << row.code << " flags " << row.flags;
    EXPECT_EQ(c.height, row.height) << row.code << " flags " << row.flags;
  }
}

TEST_F(CaptionTest, TheCodePlacesTheTextInItsCell) {
  const SIZE t = text_size(u"Go");
  constexpr int W = 120, H = 40;
  struct Row {
    int code;
    int x, y;  // the text box's corner
  } const rows[] = {
      {441, 0, (H - t.cy) / 2},        {551, (W - t.cx) / 2, (H - t.cy) / 2},
      {661, W - t.cx, (H - t.cy) / 2}, {111, 0, 0},
      {991, W - t.cx, H - t.cy},       {4, 0, (H - t.cy) / 2},  // 4 is 441
  };
  for (const Row& row : rows) {
    Surface s(W, H);
    ui_caption_t c = caption(u"Go", nullptr, row.code, W, H);
    ASSERT_EQ(_ui_caption_draw_row(&s.gc, &c, 0), 0);
    const Box b = text_ink(s);
    ASSERT_FALSE(b.empty()) << row.code;
    // Glyph ink may begin inside the text box, so the test asks only that it lies within the box.
    // b.x1 is inclusive, hence the strict comparison with the box's right edge.
    EXPECT_GE(b.x0, row.x) << row.code;
    EXPECT_LT(b.x1, row.x + t.cx) << row.code;
    EXPECT_GE(b.y0, row.y) << row.code;
    EXPECT_LT(b.y1, row.y + t.cy) << row.code;
  }
}

TEST_F(CaptionTest, ImageAndTextShareACellOrMoveOutOfEachOthersWay) {
  const SIZE t = text_size(u"Go");
  constexpr int W = 120, H = 40;
  const uint32_t red = 0xFF0000;
  // With 551 the image and text are centred as one group. If the text were 18 wide, the group
  // would be 8 + 4 + 18 = 30, the image would start at (120 - 30) / 2 = 45 and the text at 57.
  // With 451 the same text would be centred by itself at 51, well clear of the image's 12 pixels.
  struct Row {
    int code;
    int image_x, image_y;
    int text_x0;  // the text's ink starts here or later
  } const rows[] = {
      {551, (W - (8 + kGap + t.cx)) / 2, (H - 6) / 2, (W - (8 + kGap + t.cx)) / 2 + 8 + kGap},
      {441, 0, (H - 6) / 2, 8 + kGap},
      // Image at the left, text centred: the text is pushed right of it when they meet.
      {451, 0, (H - 6) / 2, std::max<int>((W - t.cx) / 2, 8 + kGap)},
      {553, (W - 8) / 2, (H - (6 + kGap + t.cy)) / 2, (W - t.cx) / 2},
  };
  for (const Row& row : rows) {
    Surface s(W, H);
    ui_caption_t c = caption(u"Go", "red", row.code, W, H);
    ASSERT_EQ(_ui_caption_draw_row(&s.gc, &c, 0), 0);
    const Box image = ink(s, red);
    ASSERT_FALSE(image.empty()) << row.code;
    // Image pixels are unsmoothed and can be compared exactly, whereas the text gets only a lower
    // bound.
    EXPECT_EQ(image.x0, row.image_x) << row.code;
    EXPECT_EQ(image.y0, row.image_y) << row.code;
    EXPECT_EQ(image.width(), 8) << row.code;
    const Box text = text_ink(s);
    ASSERT_FALSE(text.empty()) << row.code;
    EXPECT_GE(text.x0, row.text_x0) << row.code;
    if (row.code == 553) {
      EXPECT_GT(text.y0, image.y1) << "the text under the image";
    }
  }
}

TEST_F(CaptionTest, ALongTextIsShortenedUnlessTold) {
  // The surface is much wider than the 40-pixel rectangle, so text running past the rectangle
  // still lands on pixels that can be examined.
  constexpr int W = 200, H = 30, R = 40;
  for (int flags : {0, 0x20}) {
    Surface s(W, H);
    ui_caption_t c = caption(u"A rather long caption", nullptr, 441, R, H);
    ASSERT_EQ(_ui_caption_draw_row(&s.gc, &c, flags), 0);
    const Box b = text_ink(s);
    ASSERT_FALSE(b.empty());
    if (flags == 0) {
      EXPECT_LT(b.x1, R) << "shortened into the rectangle";
    } else {
      EXPECT_GE(b.x1, R) << "drawn whole";
    }
  }
  // The dots are the shortened text's: drawn as the platform cuts it.
  {
    // Code 111 puts the text at the rectangle's corner, which is why the direct drawing at (0, 0)
    // can match it pixel for pixel. Font, mnemonic flag and black foreground must agree as well.
    Surface mine(W, H), theirs(W, H);
    ui_caption_t c = caption(u"A rather long caption", nullptr, 111, R, H);
    ASSERT_EQ(_ui_caption_draw_row(&mine.gc, &c, 0), 0);
    WCHAR* cut = _ui_text_truncate(u"A rather long caption", UI_TEXT_MNEMONIC, font_, R);
    SIZE size{};
    _ui_text_extent(cut, UI_TEXT_ALL, UI_TEXT_MNEMONIC, font_, &size);
    _ui_gr_set_foreground(&theirs.gc, 0);
    _ui_text_draw(cut, UI_TEXT_MNEMONIC, font_, POINT{0, 0}, size, 0, &theirs.gc);
    freemem(cut);
    bool same = true;
    // The top byte of a pixel is masked off, so only the colour is compared.
    for (int i = 0; i < W * H; ++i)
      same = same && (mine.bits[i] & 0xFFFFFF) == (theirs.bits[i] & 0xFFFFFF);
    EXPECT_TRUE(same);
  }
  Surface s(W, H);
  ui_caption_t c = caption(u"Go", nullptr, 551, 0, H);
  EXPECT_EQ(_ui_caption_draw_row(&s.gc, &c, 1), 0);
  EXPECT_TRUE(s.untouched()) << "an empty rectangle draws nothing";
}

// The record's default margin, gaps, and labels that are styled, wrapped
// or HTML, measured as the rich text they are.
TEST_F(CaptionTest, RichLabelsDefaultMarginsAndGapsSetTheNeededSize) {
  const SIZE t = text_size(u"Go");
  SIZE bold{}, html{};
  ui_text_run_t b = ui_run_plain();
  b.flags = UI_RUN_BOLD;
  ASSERT_EQ(_ui_run_text_extent(u"Go", -1, &b, 0, font_, 0, -1, &bold), 0);
  // If bold and plain text had the same width, the "<B>Go" row below could pass without the markup
  // being honoured.
  ASSERT_NE(bold.cx, t.cx);
  ASSERT_EQ(_ui_rich_text_extent(u"<html>Go <b>on</b>", nullptr, 0x100, font_, &html), 0);
  const SIZE word = text_size(u"aaa");
  // A default margin of 4 applies on each side and adds 8 to both dimensions. The second row keeps
  // a gap of 3 but has no image, so the gap must not be counted. The last row's wrap width is one
  // pixel more than a single word, which forces two lines, and the space at the break adds nothing
  // to the width.
  struct Row {
    const char16_t* label;
    const char* image;
    int flags, default_margin, gap, wrap;
    int width, height;
  } const rows[] = {
      {u"Go", "red", 0, 4, 3, 0, 8 + 8 + 3 + t.cx, 8 + std::max<int>(6, t.cy)},
      {u"Go", nullptr, 0, 0, 3, 0, t.cx, t.cy},
      {u"<B>Go", nullptr, 0x800, 0, 0, 0, bold.cx, bold.cy},
      {u"<html>Go <b>on</b>", nullptr, 0x800, 0, 0, 0, html.cx, html.cy},
      {u"aaa aaa", nullptr, 0, 0, 0, word.cx + 1, word.cx, 2 * word.cy},
  };
  for (const Row& row : rows) {
    ui_caption_t c = caption(row.label, row.image, 551, 0, 0);
    c.default_margin = row.default_margin;
    c.gaps[0] = row.gap;
    c.wrap_width = row.wrap;
    ASSERT_EQ(_ui_caption_layout_row(&c, row.flags), 0);
    EXPECT_EQ(c.width, row.width) << rtt_label(row.label);
    EXPECT_EQ(c.height, row.height) << rtt_label(row.label);
  }
  // A negative gap is a size, scaled once and kept.
  ui_caption_t c = caption(u"Go", "red", 551, 0, 0);
  c.gaps[0] = -5;
  ASSERT_EQ(_ui_caption_layout_row(&c, 0), 0);
  EXPECT_EQ(c.gaps[0], _ui_scale(5));
  EXPECT_EQ(c.width, 8 + _ui_scale(5) + t.cx);
}

// The caption's frame is its style part; a pressed part moves its content
// by the style's offset; a state with a colour of its own keeps it.
TEST_F(CaptionTest, TheStylePartFramesTheCaption) {
  constexpr int W = 60, H = 24;
  const ui_rect_t r{0, 0, W, H};
  // The reference: the part drawn by the style without any caption.
  Surface alone(W, H);
  ASSERT_EQ(_ui_style_draw_part(&alone.gc, 0, kPushButton, kNormal, &r, nullptr, nullptr), 0);
  Surface s(W, H);
  ui_caption_t c = caption(u"Go", nullptr, 551, W, H);
  c.part = kPushButton;
  ASSERT_EQ(_ui_caption_draw_row(&s.gc, &c, 1), 0);
  for (int x = 0; x < W; ++x) {
    // Only the two outermost rows at the top and bottom are compared, where the centred text does
    // not reach.
    for (int y : {0, 1, H - 2, H - 1}) ASSERT_EQ(s.at(x, y), alone.at(x, y)) << x << "," << y;
  }
  // The inset of 3 keeps dark pixels of the frame from being taken for text.
  const Box text = text_ink(s, 3);
  ASSERT_FALSE(text.empty());

  // Pressed: the content moves by the style's offset.
  int offset[2] = {};
  ASSERT_EQ(_ui_style_get_content_offset(0, kPushButton, kPressed, offset), 0);
  Surface pressed(W, H);
  c.state = kPressed;
  ASSERT_EQ(_ui_caption_draw_row(&pressed.gc, &c, 1), 0);
  const Box moved = text_ink(pressed, 3);
  ASSERT_FALSE(moved.empty());
  // Both surfaces hold the same glyphs, so the distance between their ink corners is exactly the
  // shift of the content.
  EXPECT_EQ(moved.x0 - text.x0, offset[0]);
  EXPECT_EQ(moved.y0 - text.y0, offset[1]);

  // The focus cue: a dotted rectangle 3 pixels in.
  Surface focused(W, H);
  c.state = kNormal;
  ASSERT_EQ(_ui_caption_draw_row(&focused.gc, &c, 3), 0);
  int changed = 0;
  // Dots change only some of the pixels, so the row is not expected to differ throughout: of the
  // 54 columns from 3 to 56, more than 18 must change.
  for (int x = 3; x < W - 3; ++x) changed += focused.at(x, 3) != s.at(x, 3) ? 1 : 0;
  EXPECT_GT(changed, (W - 6) / 3) << "the row of the focus rectangle";
  EXPECT_EQ(focused.at(W / 2, 2), s.at(W / 2, 2)) << "nothing outside it";

  // Disabled: the style's own text colour, not the caption's.
  const int grey = _ui_style_get_text_color(0, kPushButton, kDisabled);
  // The two colours have to differ, or the disabled drawing could not be told from the normal one.
  ASSERT_NE(grey, _ui_style_get_text_color(0, kPushButton, kNormal));
  Surface disabled(W, H);
  c.state = kDisabled;
  ASSERT_EQ(_ui_caption_draw_row(&disabled.gc, &c, 1), 0);
  EXPECT_TRUE(text_ink(disabled, 3).empty()) << "no black text";
  // ink() wants an exact match, which the solid parts of the glyphs provide; their smoothed edges
  // are blends and do not count.
  EXPECT_FALSE(ink(disabled, rgb_of(grey)).empty());
}

}  // namespace
