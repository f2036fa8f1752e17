// The TextArea's rectangles, scroll ranges, sizes, scrolling and word wrap,
// computed from its attributes as the layout leaves them.
#include "textarea_fixture.h"
#include "uicomponents/value_helpers.h"
#include "uistyles/styles.h"

namespace ta_tests {
namespace {

// Sets sizes and scroll attributes on a TextArea, runs its layout, scroll or wrap functions, and
// checks the rectangles and positions they leave. Expected numbers are mostly built from the
// component's own row height, spacings and text widths, so they hold for whatever font is
// measured. The helper sized writes straight to the database and triggers no layout, so tests that
// scroll or wrap must call textarea_update_scroll_ranges after it. Shorter tests cover ranges of
// text, a clamped double and sizing by contents.
constexpr int kGeoBar = 15;
constexpr int kGeoShadow = 582, kGeoHorzSpacing = 583, kGeoVertSpacing = 584;

// A TextArea of that outer size with bars of kGeoBar pixels and no frame.
DBHandle sized(DBHandle c, int width, int height) {
  // The number itself travels in the pointer argument; it is never an address to read from. The
  // same holds for the other calls of this kind, where nullptr stores 0.
  _ui_attr_modify_int(c, UI_horz_scroll_height_Attr, reinterpret_cast<const void*>(intptr_t{kGeoBar}));
  _ui_attr_modify_int(c, UI_vert_scroll_width_Attr, reinterpret_cast<const void*>(intptr_t{kGeoBar}));
  _ui_attr_modify_int(c, UI_width_Attr, reinterpret_cast<const void*>(intptr_t{width}));
  _ui_attr_modify_int(c, UI_height_Attr, reinterpret_cast<const void*>(intptr_t{height}));
  // Handing the component back allows wrapping make in a call; calling it again on the same
  // component just resizes it.
  return c;
}

// The average character width the sizes count in.
int textarea_char_width_of(DBHandle c) {
  // The average columns are counted in comes from the font found through the style, so the
  // expected sizes use that lookup too.
  const auto font = static_cast<DBHandle>(_ui_attr_retrieve_int(c, UI_font_Attr));
  return _ui_font_char_width(
      _ui_style_get_font(_ui_attr_retrieve_int(c, UI_style_id_Attr), 90, font));
}

// Rectangles of the text, the horizontal bar and the vertical bar, each as x, y, width and height.
// A bar that isn't shown has thickness 0.
struct Layout {
  int text[4], h[4], v[4];
};
Layout layout_of(DBHandle c) {
  Layout l{};
  // The outer rectangle starts at 0, 0, so all results are relative to the component's own corner.
  const int outer[4] = {0, 0, _ui_attr_retrieve_int(c, UI_width_Attr),
                        _ui_attr_retrieve_int(c, UI_height_Attr)};
  textarea_layout(c, outer, l.text, l.h, l.v);
  return l;
}

// On a keypad 9 is the lower right, so both bars show at the bottom and right; 8 keeps the bottom
// one, 6 the right one, 5 none, and 1 puts them at the top and left. Reading order 1 moves the
// vertical bar to the left. With both bars of 15 pixels, 200 by 100 leaves 185 by 85 for text.
TEST_P(TextAreaTest, ScrollBarPositionPlacesTheBarsLikeAKeypad) {
  struct Case {
    int position, reading_order;
    bool horizontal, vertical, vertical_left, horizontal_top;
  } const cases[] = {{9, 0, true, true, false, false},  {8, 0, true, false, false, false},
                     {6, 0, false, true, false, false}, {5, 0, false, false, false, false},
                     {1, 0, true, true, true, true},    {9, 1, true, true, true, false},
                     {6, 1, false, true, true, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.position) + "/" + std::to_string(k.reading_order));
    const DBHandle c = sized(make(u"abc"), 200, 100);
    set(c, UI_scroll_bar_position_Attr, k.position);
    set(c, UI_reading_order_Attr, k.reading_order);
    const Layout l = layout_of(c);
    EXPECT_EQ(l.h[3], k.horizontal ? kGeoBar : 0);
    EXPECT_EQ(l.v[2], k.vertical ? kGeoBar : 0);
    EXPECT_EQ(l.text[2], 200 - (k.vertical ? kGeoBar : 0));
    EXPECT_EQ(l.text[3], 100 - (k.horizontal ? kGeoBar : 0));
    if (k.vertical) {
      EXPECT_EQ(l.v[0], k.vertical_left ? 0 : 200 - kGeoBar);
      // A bar on the left pushes the text over by its own width.
      EXPECT_EQ(l.text[0], k.vertical_left ? kGeoBar : 0);
      // The vertical bar is as tall as the text only, which leaves the corner between two bars
      // free.
      EXPECT_EQ(l.v[3], l.text[3]);
    }
    if (k.horizontal) {
      EXPECT_EQ(l.h[1], k.horizontal_top ? 0 : 100 - kGeoBar);
    }
    // Without decorations there is no frame part.
    EXPECT_EQ(textarea_frame_part(c), -1);
  }
}

// Position 5 shows no bars and gives the base size. Position 9 adds one bar's thickness each way,
// and bars shown only when needed add nothing.
TEST_P(TextAreaTest, SizesCountTheBarsOnlyWhereTheyAlwaysShow) {
  const DBHandle c = sized(make(u"abc"), 200, 100);
  int plain[2] = {}, minimum[2] = {};
  set(c, UI_scroll_bar_position_Attr, 5);
  textarea_compute_size(c, plain, minimum);
  int with_bars[2] = {};
  set(c, UI_scroll_bar_position_Attr, 9);
  textarea_compute_size(c, with_bars, minimum);
  EXPECT_EQ(with_bars[0], plain[0] + kGeoBar);
  EXPECT_EQ(with_bars[1], plain[1] + kGeoBar);
  int needed[2] = {};
  set(c, UI_scroll_bars_when_needed_Attr, 1);
  textarea_compute_size(c, needed, minimum);
  EXPECT_EQ(needed[0], plain[0]);
  EXPECT_EQ(needed[1], plain[1]);
  // Columns and rows of the font, the spacings on both sides.
  const int lh = get(c, UI_list_item_height_Attr);
  // The default size asks for 4 rows and the minimum for 1, with vertical spacing and shadow
  // counted above and below.
  EXPECT_EQ(plain[1], 4 * lh + 2 * (get(c, kGeoVertSpacing) + get(c, kGeoShadow)));
  EXPECT_EQ(minimum[1], 1 * lh + 2 * (get(c, kGeoVertSpacing) + get(c, kGeoShadow)));
}

// Tests both sides of the limit, so a comparison that is off by one pixel fails. The two bars also
// depend on each other: one takes room the other direction may need.
TEST_P(TextAreaTest, BarsWhenNeededComeOnePixelPastTheRoom) {
  const DBHandle c = sized(make(u"wide text"), 200, 100);
  set(c, UI_scroll_bars_when_needed_Attr, 1);
  // What the spacing and shadow take on both sides; a text fits if its width plus this is at most
  // the component's width.
  const int room_x = 2 * (get(c, kGeoHorzSpacing) + get(c, kGeoShadow));
  const int widest = get(c, UI_max_width_Attr);
  const int lh = get(c, UI_list_item_height_Attr);
  // Just as wide as the room: no bar.
  sized(c, widest + room_x, 100);
  Layout l = layout_of(c);
  EXPECT_EQ(l.h[3], 0);
  EXPECT_EQ(l.v[2], 0);
  // One pixel narrower: the horizontal bar.
  sized(c, widest + room_x - 1, 100);
  l = layout_of(c);
  EXPECT_EQ(l.h[3], kGeoBar);
  EXPECT_EQ(l.v[2], 0);
  // Just tall enough for the line until the horizontal bar takes its room:
  // then the vertical one comes too.
  const int room_y = 2 * (get(c, kGeoVertSpacing) + get(c, kGeoShadow));
  // Without a bar the single line has 14 pixels to spare. The horizontal bar takes 15, so the line
  // lacks one pixel and the vertical bar appears as well.
  sized(c, widest + room_x - 1, lh + room_y + kGeoBar - 1);
  l = layout_of(c);
  EXPECT_EQ(l.h[3], kGeoBar);
  EXPECT_EQ(l.v[2], kGeoBar);
}

// Gravity 9 holds on to the lower right: growing reveals rows above and text to the left instead
// of blank space past the end.
TEST_P(TextAreaTest, GravityNineKeepsTheLastLineAndRightEdgeWhenGrowing) {
  const DBHandle c = make(u"1 long long long line\n2\n3\n4\n5\n6\n7\n8");
  set(c, UI_scroll_bar_position_Attr, 5);
  set(c, UI_gravity_Attr, 9);
  const int lh = get(c, UI_list_item_height_Attr);
  const int room_y = 2 * (get(c, kGeoVertSpacing) + get(c, kGeoShadow));
  const int room_x = 2 * (get(c, kGeoHorzSpacing) + get(c, kGeoShadow));
  // Room for three of the eight rows and about half of the widest one, so both directions can
  // scroll.
  sized(c, room_x + get(c, UI_max_width_Attr) / 2, room_y + 3 * lh);
  // Sizes were stored without a layout, so the ranges must be brought up to date before scrolling
  // uses them.
  textarea_update_scroll_ranges(c);
  // Scrolled to the end both ways.
  textarea_scroll_vertical(c, key(14), 1, 0, 0);
  textarea_scroll_horizontal(c, key(14), 1, 0, 0);
  // Eight rows less the three that show.
  ASSERT_EQ(get(c, UI_vert_scroll_Attr), 5);
  // Scroll position plus UI_left_pos_Attr is the right edge of what shows; at the end it equals
  // the widest row.
  const int right = get(c, UI_horz_scroll_Attr) + get(c, UI_left_pos_Attr);
  ASSERT_EQ(right, get(c, UI_max_width_Attr));
  // Two more rows and more width: the last row and the right edge stay.
  sized(c, room_x + get(c, UI_max_width_Attr) * 3 / 4, room_y + 5 * lh);
  textarea_update_scroll_ranges(c);
  // Eight rows less the five that now fit, so the last row stays at the bottom.
  EXPECT_EQ(get(c, UI_vert_scroll_Attr), 3);
  EXPECT_EQ(get(c, UI_horz_scroll_Attr) + get(c, UI_left_pos_Attr), right);
}

TEST_P(TextAreaTest, PageDownStopsAtTheLastPageAndHomeGoesBack) {
  const DBHandle c = make(u"1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
  set(c, UI_scroll_bar_position_Attr, 5);
  const int lh = get(c, UI_list_item_height_Attr);
  sized(c, 100, 2 * (get(c, kGeoVertSpacing) + get(c, kGeoShadow)) + 4 * lh);
  textarea_update_scroll_ranges(c);
  // The last valid scroll position: ten rows less the four that fit.
  ASSERT_EQ(get(c, UI_bottom_pos_Attr), 6);
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    textarea_scroll_vertical(c, key(kPageDown), 1, 0, 0);
    seen.push_back(get(c, UI_vert_scroll_Attr));
  }
  // A page is four rows: 0 to 4, then 8 is cut back to 6, and a further key stays there.
  EXPECT_EQ(seen, (std::vector<int>{4, 6, 6}));
  textarea_scroll_vertical(c, key(kHome), 1, 0, 0);
  EXPECT_EQ(get(c, UI_vert_scroll_Attr), 0);
  // The wheel scrolls the rows while there is a vertical range.
  EXPECT_EQ(textarea_mousewheel(c, 0, 0, key(kDown), 2), 1);
  EXPECT_EQ(get(c, UI_vert_scroll_Attr), 2);
}

// The first line breaks at a blank, while the second has none and must be split inside the word.
// Wrapping changes only the rows: the value keeps its one real break.
TEST_P(TextAreaTest, WrappingBreaksAfterABlankOrAtTheLastFittingCharacter) {
  const DBHandle c = make(u"alpha beta gamma\nabcdefghijklmnop");
  set(c, UI_scroll_bar_position_Attr, 5);
  const int room_x = 2 * (get(c, kGeoHorzSpacing) + get(c, kGeoShadow));
  // Room for "alpha beta" but not for " gamma".
  const int w = textarea_x_of_column(c, 0, 10) + 1;
  sized(c, room_x + w, 200);
  textarea_update_scroll_ranges(c);
  ASSERT_EQ(set(c, UI_wrap_Attr, 1), 0);
  // A last row of -1 stands for the rest of the text.
  textarea_wrap_lines(c, 0, -1);
  const std::vector<std::u16string> rows = lines(c);
  // Two rows for the first line and at least two for the long word. This also guards the indexing
  // below and makes sure the first part is shorter than the word.
  ASSERT_GE(rows.size(), 4u);
  // The blank at the break is the row's break character.
  EXPECT_EQ(rows[0], u"alpha beta ");
  EXPECT_EQ(rows[1], u"gamma\n");
  // The long word: as many characters as fit, the last of them its break.
  const std::u16string& first_part = rows[2];
  EXPECT_EQ(first_part, std::u16string(u"abcdefghijklmnop").substr(0, first_part.size()));
  // A second, unwrapped component, since column n + 1 has to be measured in a row that still goes
  // on.
  const DBHandle word = make(u"abcdefghijklmnop");
  const int n = static_cast<int>(first_part.size());
  // The split is exact: n characters fit in the width and one more does not.
  EXPECT_LE(textarea_x_of_column(word, 0, n), w);
  EXPECT_GT(textarea_x_of_column(word, 0, n + 1), w);
  EXPECT_EQ(value(c), u"alpha beta gamma\nabcdefghijklmnop");
  // Offsets still count every character once.
  EXPECT_EQ(get(c, kValueLength), 33);
}

// Wrapping is switched on and asked for directly, and the rich text still stays on its one row.
TEST_P(TextAreaTest, RichTextIsNotWrapped) {
  const DBHandle c = make(u"alpha beta gamma");
  set(c, UI_rich_text_Attr, 1);
  set(c, UI_scroll_bar_position_Attr, 5);
  sized(c, 40, 200);
  textarea_update_scroll_ranges(c);
  set(c, UI_wrap_Attr, 1);
  textarea_wrap_lines(c, 0, -1);
  EXPECT_EQ(lines(c).size(), 1u);
}

// Offsets 1 to 6 run from "b" to "e", and the rectangle covers just "bc", so the end comes back as
// 3, the end of the first row.
TEST_P(TextAreaTest, ARangeOverTwoRowsGivesItsPartOnTheFirst) {
  const DBHandle c = make(u"abc\ndef");
  int rect[4] = {}, start = -1, end = -1;
  ASSERT_EQ(textarea_range_rect(c, 1, 6, rect, &start, &end), 0);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 3);
  EXPECT_EQ(rect[2], textarea_x_of_column(c, 0, 3) - textarea_x_of_column(c, 0, 1));
  EXPECT_EQ(rect[3], get(c, UI_list_item_height_Attr));
  WCHAR* text = nullptr;
  // Bounds outside the text are cut to it: -4 becomes 0 and 99 becomes 7. The text is handed over,
  // and take frees it.
  ASSERT_EQ(textarea_range_text(c, -4, 99, &text, &start, &end), 0);
  EXPECT_EQ(take(text), u"abc\ndef");
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 7);
}

}  // namespace
}  // namespace ta_tests

namespace ta_tests {
namespace {

// Bounds given in reverse still work as a range: with 10 and 0, 11 becomes 10 and -3 becomes 0.
// Equal bounds mean no limit, so 9 passes through 4 and 4 unchanged.
TEST_P(TextAreaTest, ADoubleIsKeptInsideItsRangeGivenEitherWay) {
  // A plain key holding the two bounds, as a value component's does.
  const DBHandle v = db_add_subkey(instances(), "value", DB_STORAGE_PLAIN);
  ASSERT_NE(v, DB_HANDLE_ERROR);
  const double zero = 0.0;
  // Both bounds are created once with 0; the loop then gives them each case's values.
  ASSERT_NE(db_add_value(v, UI_min_double_Attr, DB_TYPE_FLOAT, &zero, 0), DB_HANDLE_ERROR);
  ASSERT_NE(db_add_value(v, UI_max_double_Attr, DB_TYPE_FLOAT, &zero, 0), DB_HANDLE_ERROR);
  struct Case {
    double min, max, x, want;
  } const cases[] = {{0, 10, 5, 5},  {0, 10, -1, 0}, {0, 10, 11, 10},
                     {10, 0, 11, 10}, {10, 0, -3, 0}, {4, 4, 9, 9}};
  for (const Case& k : cases) {
    ASSERT_EQ(_ui_attr_modify_value(v, UI_min_double_Attr, k.min), 0);
    ASSERT_EQ(_ui_attr_modify_value(v, UI_max_double_Attr, k.max), 0);
    EXPECT_EQ(_ui_clamp_to_range(v, k.x), k.want) << k.min << ".." << k.max << " " << k.x;
  }
}

}  // namespace
}  // namespace ta_tests

namespace ta_tests {
namespace {

TEST_P(TextAreaTest, AFieldWithoutAFixedWidthGrowsToItsText) {
  const DBHandle c = make(u"a text wider than its field");
  set(c, UI_scroll_bar_position_Attr, 5);
  const int room_x = 2 * (get(c, kGeoHorzSpacing) + get(c, kGeoShadow));
  // Leaves 20 pixels for a text that is much wider.
  sized(c, room_x + 20, 40);
  textarea_update_scroll_ranges(c);
  // The class's default keeps the size.
  EXPECT_EQ(textarea_size_by_contents(c), 0);
  EXPECT_EQ(get(c, UI_width_Attr), room_x + 20);
  // Stores 0 and so releases the width; the height isn't touched.
  _ui_attr_modify_int(c, UI_fixed_width_Attr, nullptr);
  // Returns 1 when the size was changed and 0 when it was kept.
  EXPECT_EQ(textarea_size_by_contents(c), 1);
  EXPECT_EQ(get(c, UI_width_Attr), room_x + get(c, UI_max_width_Attr));
  EXPECT_EQ(get(c, UI_height_Attr), 40) << "the height stays fixed";
}

}  // namespace
}  // namespace ta_tests

namespace ta_tests {
namespace {

// The wanted size follows the widest row and all rows, and then MaxColumns caps the width.
TEST_P(TextAreaTest, SizingByContentsAsksForTheTextCappedAtMaxColumns) {
  const DBHandle c = make(u"a line of some length\nand another");
  set(c, UI_scroll_bar_position_Attr, 5);
  const int room_x = 2 * (get(c, kGeoHorzSpacing) + get(c, kGeoShadow));
  const int room_y = 2 * (get(c, kGeoVertSpacing) + get(c, kGeoShadow));
  int size[2] = {}, minimum[2] = {};
  _ui_attr_modify_int(c, UI_size_by_contents_Attr, reinterpret_cast<const void*>(intptr_t{1}));
  textarea_compute_size(c, size, minimum);
  EXPECT_EQ(size[0], get(c, UI_max_width_Attr) + room_x);
  EXPECT_EQ(size[1], get(c, UI_max_height_Attr) + room_y);
  // At most MaxColumns average characters wide, never below the minimum.
  _ui_attr_modify_int(c, UI_max_columns_Attr, reinterpret_cast<const void*>(intptr_t{5}));
  textarea_compute_size(c, size, minimum);
  // The minimum wins over the cap: if UI_min_columns_Attr were 8, the width would be 8 average
  // characters, not 5.
  EXPECT_EQ(size[0], std::max(5 * textarea_char_width_of(c), get(c, UI_min_columns_Attr) *
                                                                  textarea_char_width_of(c)) +
                         room_x);
  EXPECT_EQ(minimum[0], get(c, UI_min_columns_Attr) * textarea_char_width_of(c) + room_x);
}

}  // namespace
}  // namespace ta_tests
