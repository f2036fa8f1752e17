// What the List shows, read back from its top-level window's pixels: the
// rows' colours (item colours, the alternate colour of odd items, a solid
// selection) in the style the toolkit started with.
#include "list_fixture.h"
#include "uikernel/global.h"
#include "uikernel/global_names.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uistyles/images.h"

namespace list_tests {
namespace {

// The colour in the middle of row i, right of its label.
uint32_t row_colour(const Picture& p, DBHandle l, int i) {
  const int x = ListTest::get(l, UI_width_Attr) - ListTest::get(l, UI_right_decor_dim_Attr) - 3;
  const int y = ListTest::get(l, UI_top_decor_dim_Attr) + ListTest::get(l, kHeaderHeight) +
                i * ListTest::get(l, kCellHeight) + ListTest::get(l, kCellHeight) / 2;
  return p.at(x, y);
}

TEST_F(ListTest, OddRowsTakeTheAlternateColourAndTheSelectionIsSolid) {
  const DBHandle l = list("(l.Names " + texts({"a", "b", "c", "d", "e", "f"}) + ") (l.Labels " +
                          texts({"a", "b", "ccc", "d", "e", "f"}) +
                          ") (l.AlternateColor 19) (l.ItemBackgroundColors -1 -1 -1 255 -1 18) " +
                          "(l.HighlightStyle 1) (l.VisibleRows 6)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  static const char* const kPicked[] = {"c"};
  std::string said;
  ASSERT_EQ(modify(l, {UI_selected_names_Attr, 1, word(kPicked)}, &said), 0) << said;
  const Picture p = snap(l);
  const uint32_t plain = rgb_of(get(l, UI_background_color_Attr));
  ASSERT_NE(plain, rgb_of(19));
  // Item 3's colour 255 falls back to the alternate colour; item 5 has its
  // own; item 2 is selected, which shows on its label only.
  const std::vector<uint32_t> want = {plain, rgb_of(19), plain, rgb_of(19), plain, rgb_of(18)};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(row_colour(p, l, i), want[static_cast<size_t>(i)]) << i;
  // Along the selected row, below the focus rectangle's top: the selection
  // colour in one run around the label, the label's width.
  const int left = get(l, UI_left_decor_dim_Attr);
  const int right = get(l, UI_width_Attr) - get(l, UI_right_decor_dim_Attr);
  constexpr int kShadow = 764;
  const int top = get(l, UI_top_decor_dim_Attr) + get(l, kShadow) + 2 * get(l, kCellHeight) + 1;
  std::vector<int> selection;
  for (int x = left; x < right; ++x)
    if (p.at(x, top) == rgb_of(26)) selection.push_back(x);
  ASSERT_FALSE(selection.empty());
  EXPECT_EQ(selection.back() - selection.front() + 1, static_cast<int>(selection.size()));
  EXPECT_GT(selection.size(), 8u);
  EXPECT_LT(static_cast<int>(selection.size()), (right - left) / 4);
}

TEST_F(ListTest, WithoutALabelHighlightTheWholeRowShowsTheSelection) {
  const DBHandle l = list("(l.Names " + texts({"a", "b", "c"}) +
                          ") (l.HighlightStyle 0) (l.SelectionVisible 1) (l.VisibleRows 3)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  static const char* const kPicked[] = {"b"};
  std::string said;
  ASSERT_EQ(modify(l, {UI_selected_names_Attr, 1, word(kPicked)}, &said), 0) << said;
  const Picture p = snap(l);
  EXPECT_EQ(row_colour(p, l, 1), rgb_of(26));
  EXPECT_EQ(row_colour(p, l, 0), rgb_of(get(l, UI_background_color_Attr)));
}

TEST_F(ListTest, TheHeaderShowsACellWithItsLabelPerColumn) {
  const DBHandle l = list("(l.Names " + texts({"a", "b"}) + ") (l.Labels \"1\t2\" \"3\t4\") " +
                          "(l.ListType 1) (l.ColumnLabel \"WWWW\tMMMM\") (l.TabStops 12)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  const int header = get(l, kHeaderHeight);
  ASSERT_GT(header, 0);
  const Picture p = snap(l);
  const uint32_t plain = rgb_of(get(l, UI_background_color_Attr));
  const int left = get(l, UI_left_decor_dim_Attr), top = get(l, UI_top_decor_dim_Attr);
  const std::vector<int> stops = ints(l, kColumnStops);
  ASSERT_GE(stops.size(), 2u);
  // Each column's cell is drawn, not the body, and holds its label's ink:
  // more than the cell's own colours along its middle line.
  for (const auto& [from, to] : {std::pair{left + 1, left + stops[0] - 1},
                                 std::pair{left + stops[0] + 2, left + stops[0] + stops[0] - 2}}) {
    SCOPED_TRACE(from);
    std::vector<uint32_t> seen;
    for (int x = from; x < to; ++x) {
      const uint32_t c = p.at(x, top + header / 2);
      if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
    }
    EXPECT_NE(p.at(from + 1, top + 1), plain);
    EXPECT_GE(seen.size(), 2u);
  }
  // The rows start below it.
  EXPECT_EQ(p.at(get(l, UI_width_Attr) - get(l, UI_right_decor_dim_Attr) - 3,
                 top + header + get(l, kCellHeight) / 2),
            plain);
}

// The top band of the items, a heading high, as colours.
std::vector<uint32_t> top_band(const Picture& p, DBHandle l, int height) {
  std::vector<uint32_t> out;
  const int left = ListTest::get(l, UI_left_decor_dim_Attr);
  const int right = ListTest::get(l, UI_width_Attr) - ListTest::get(l, UI_right_decor_dim_Attr);
  const int top = ListTest::get(l, UI_top_decor_dim_Attr);
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < right; ++x) out.push_back(p.at(x, y));
  return out;
}

TEST_F(ListTest, AScrolledAwayHeadingStaysAtTheTopSeeThroughWhenAsked) {
  const DBHandle l =
      list("(l.Names " + texts({"a", "b", "c", "d", "e", "f", "g", "h"}) + ") (l.GroupNames " +
           texts({"one", "two"}) + ") (l.GroupLabels " + texts({"WWWW", "MMMM"}) +
           ") (l.GroupItems " + texts({"a", "h"}) + ") (l.VisibleRows 3) (l.SelectionPolicy 0)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  constexpr int kGroupHeight = 585;
  const int heading = get(l, kGroupHeight);
  ASSERT_GT(heading, 0);
  // Down to item e: heading "one" leaves the top, its items stay.
  std::string said;
  ASSERT_EQ(modify(l, {UI_focus_item_Attr, 0}, &said), 0) << said;
  for (int k = 0; k < 5; ++k)
    ASSERT_EQ(_ui_krn_do_operation(l, UI_insert_key_Op, static_cast<int>(7u << 16)), 0);
  pump();
  ASSERT_GT(get(l, kVScrollPos), heading);
  const std::vector<uint32_t> plain = top_band(snap(l), l, heading);
  ASSERT_EQ(modify(l, {UI_show_group_heading_Attr, 1}, &said), 0) << said;
  const Picture p = snap(l);
  const std::vector<uint32_t> sticky = top_band(p, l, heading);
  EXPECT_NE(sticky, plain);
  // Blended at half: where the heading's ink changed the band, nothing
  // is darker than half of black over the white rows.
  ASSERT_EQ(sticky.size(), plain.size());
  for (size_t k = 0; k < sticky.size(); ++k)
    if (sticky[k] != plain[k]) {
      EXPECT_GE(sticky[k] & 0xFF, 0x70u) << std::hex << sticky[k];
    }
}

// A label that begins with a symbol's name between the token marks shows
// the symbol's image there; a name that is no symbol stays text.
TEST_F(ListTest, ASymbolBetweenTheTokenMarksShowsItsImage) {
  constexpr int kSide = 8, kBlue = 12;
  std::vector<uint8_t> pixels(kSide * kSide, kBlue);
  ui_image_desc_t d{0x17u, kSide, kSide, 4, -1, -1, pixels.data()};
  ASSERT_EQ(
      _ui_krn_global_do_operation(UI_global_make_image_Op, "List test box image", &d, nullptr), 0);
  const DBHandle l =
      list("(l.Names " + texts({"a", "b"}) + ") (l.Labels " + texts({"<box> a", "<nobox> b"}) +
           ") (l.SymbolNames \"box\") (l.SymbolImages \"List test box image\") (l.VisibleRows 2)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  const Picture p = snap(l);
  const uint32_t blue = rgb_of(kBlue);
  const int left = get(l, UI_left_decor_dim_Attr),
            right = get(l, UI_width_Attr) - get(l, UI_right_decor_dim_Attr);
  const int top = get(l, UI_top_decor_dim_Attr) + get(l, kHeaderHeight), cell = get(l, kCellHeight);
  // The blue pixels of each row's cell, as a box.
  struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1, pixels = 0;
  };
  Box rows[2];
  for (int i = 0; i < 2; ++i) {
    for (int y = top + i * cell; y < top + (i + 1) * cell; ++y) {
      for (int x = left; x < right; ++x) {
        if (p.at(x, y) != blue) continue;
        Box& b = rows[i];
        b.left = std::min(b.left, x), b.top = std::min(b.top, y);
        b.right = std::max(b.right, x + 1), b.bottom = std::max(b.bottom, y + 1);
        ++b.pixels;
      }
    }
  }
  EXPECT_EQ(rows[0].right - rows[0].left, kSide) << "the image, not \"<box>\"";
  EXPECT_EQ(rows[0].bottom - rows[0].top, kSide);
  EXPECT_EQ(rows[0].pixels, kSide * kSide) << "whole";
  EXPECT_LT(rows[0].left - left, 8) << "where the label begins";
  EXPECT_EQ(rows[1].pixels, 0) << "no symbol, no image";
}

}  // namespace
}  // namespace list_tests
