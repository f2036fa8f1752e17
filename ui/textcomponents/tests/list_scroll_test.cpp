// The List's scroll bars: real ScrollBars shown as ScrollBarPosition and
// ScrollBarsWhenNeeded ask, placed beside the items, following the keys and
// the wheel, and moving the items when they move; judged from the bars'
// attributes and the window's pixels.
#include "list_fixture.h"
#include "rtlcore/memmgr.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uiresources/instances.h"

namespace list_tests {

namespace {

constexpr int kBarUpdate = 7;

DBHandle bar(DBHandle l, bool vertical) { return _ui_krn_get_sub_component(l, vertical ? 1 : 0); }
bool shown(DBHandle l, bool vertical) {
  const DBHandle b = bar(l, vertical);
  return b != DB_HANDLE_ERROR && ListTest::get(b, UI_visible_Attr) != 0;
}

// Where the thumb's shaded lower edge lies below the bar's first arrow.
int thumb_end(const Picture& p, int x, int top, int height) {
  constexpr uint32_t kShade = 0x808080;
  for (int y = height / 4 + 2; y < height; ++y)
    if (p.at(x, top + y) == kShade) return y;
  return -1;
}

std::string items(int n) {
  std::string out = "(l.Names";
  for (int i = 0; i < n; ++i) out += " \"i" + std::to_string(i) + "\"";
  return out + ") ";
}

TEST_F(ListTest, ScrollBarsShowWhereAndWhenTheyAreAsked) {
  struct Row {
    int names, position, when_needed;
    bool horizontal, vertical;
  } const rows[] = {
      {3, 9, 1, false, false}, {8, 9, 1, false, true}, {3, 9, 0, true, true},
      {8, 6, 0, false, true},  {3, 8, 0, true, false}, {8, 5, 0, false, false},
      {8, 4, 1, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.names) + " items at " + std::to_string(row.position));
    const DBHandle l = list(items(row.names) + "(l.VisibleRows 4) (l.ScrollBarPosition " +
                            std::to_string(row.position) + ") (l.ScrollBarsWhenNeeded " +
                            std::to_string(row.when_needed) + ")");
    ASSERT_NE(l, DB_HANDLE_ERROR);
    pump();
    EXPECT_EQ(shown(l, false), row.horizontal);
    EXPECT_EQ(shown(l, true), row.vertical);
    if (!row.vertical) continue;
    const DBHandle v = bar(l, true);
    EXPECT_EQ(_ui_krn_get_class_id(v), UI_ScrollBar_Class);
    // Its whole height beside the items, on the side the keypad key names.
    const int width = get(l, UI_vert_scroll_width_Attr);
    ASSERT_GT(width, 0);
    EXPECT_EQ(get(v, UI_width_Attr), width);
    const int left = get(l, UI_left_decor_dim_Attr);
    const int right = get(l, UI_width_Attr) - get(l, UI_right_decor_dim_Attr) - width;
    EXPECT_EQ(get(v, UI_x_Attr) - get(l, UI_x_Attr), row.position == 4 ? left : right);
    // It counts from its bottom: the whole range down to 0.
    EXPECT_EQ(get(v, UI_min_integer_Attr) - get(v, UI_page_intervals_Attr), get(l, kVScrollMax));
    EXPECT_EQ(get(l, kVScrollMax), std::max(row.names - get(l, UI_visible_lines_Attr), 0));
  }
}

// The name of the item at a point of the List, "" for none.
std::string item_at(DBHandle l, int x, int y) {
  const ui_arg_point at{x, y};
  char* name = nullptr;
  EXPECT_EQ(_ui_krn_class_do_operation(l, UI_get_item_from_position_Op, &at, &name), 0);
  std::string out = name != nullptr ? name : "";
  freemem(name);
  return out;
}

// A bar on the left or at the top stands beside the items, not over them:
// the first row's label shows whole with the bar on the left as with the
// bar on the right; a point just past the bar (right of it, or below it)
// finds the first item and a point on the bar none; in the windows and in
// the views alike.
TEST_F(ListTest, ABarOnTheLeftOrAtTheTopLeavesTheItemsBesideIt) {
  const struct {
    int position;
    bool vertical;
  } rows[] = {{6, true}, {4, true}, {2, false}};
  int right_bar_ink = -1;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.position);
    const DBHandle l = list("(l.Names \"first\" \"second\") (l.Labels \"WMWMWM\" \"WMWMWM\") "
                            "(l.VisibleRows 2) (l.ScrollBarsWhenNeeded 0) (l.ScrollBarPosition " +
                            std::to_string(row.position) + ")");
    ASSERT_NE(l, DB_HANDLE_ERROR);
    pump();
    const DBHandle b = bar(l, row.vertical);
    ASSERT_TRUE(shown(l, row.vertical));
    const int bx = get(b, UI_x_Attr) - get(l, UI_x_Attr), by = get(b, UI_y_Attr) - get(l, UI_y_Attr);
    const int cell_h = get(l, kCellHeight);
    const int mid = get(l, UI_top_decor_dim_Attr) + cell_h / 2;
    if (row.vertical) {
      // The label's ink in the middle of its row, off the bar and off the
      // row's ends (where a focus frame may run).
      const Picture p = snap(l);
      const int from = row.position == 4 ? bx + get(b, UI_width_Attr) + 2 : get(l, UI_left_decor_dim_Attr) + 2;
      const int to = row.position == 4 ? get(l, UI_width_Attr) - get(l, UI_right_decor_dim_Attr) - 2 : bx - 2;
      const uint32_t plain = p.at(to - 1, mid);
      int ink = 0;
      for (int x = from; x < to; ++x)
        for (int y = mid - 2; y <= mid + 2; ++y) ink += p.at(x, y) != plain ? 1 : 0;
      if (row.position == 6) {
        right_bar_ink = ink;
        ASSERT_GT(ink, 20);
        continue;
      }
      EXPECT_EQ(ink, right_bar_ink) << "the whole label shows beside the bar";
    }
    const int end = row.vertical ? bx + get(b, UI_width_Attr) : by + get(b, UI_height_Attr);
    const int at_x = row.vertical ? end + 4 : get(l, UI_left_decor_dim_Attr) + 4;
    const int at_y = row.vertical ? mid : end + cell_h / 2;
    EXPECT_EQ(item_at(l, at_x, at_y), "first");
    EXPECT_EQ(item_at(l, row.vertical ? end - 2 : at_x, row.vertical ? at_y : end - 2), "")
        << "nothing under the bar";
  }
}

TEST_F(ListTest, KeysTheWheelAndTheBarScrollTogether) {
  const DBHandle l = list(items(8) + "(l.VisibleRows 4) (l.AlternateColor 19)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  pump();
  const DBHandle v = bar(l, true);
  ASSERT_NE(v, DB_HANDLE_ERROR);
  const int max = get(l, kVScrollMax);
  ASSERT_EQ(max, 8 - get(l, UI_visible_lines_Attr));
  // End brings the last item into view; the bar's thumb goes along.
  ASSERT_EQ(_ui_krn_do_operation(l, UI_insert_key_Op, kEnd << 16), 0);
  pump();
  EXPECT_EQ(get(l, kVScrollPos), max);
  EXPECT_EQ(get(v, UI_integer_Attr) - get(v, UI_page_intervals_Attr), max);
  // The wheel turns back a line at a time.
  DBHandle target = DB_HANDLE_ERROR;
  EXPECT_EQ(_ui_krn_mousewheel(l, 0, 0, kUp << 16, 2, &target), 1);
  pump();
  EXPECT_EQ(get(l, kVScrollPos), max - 2);
  EXPECT_EQ(get(v, UI_integer_Attr) - get(v, UI_page_intervals_Attr), max - 2);
  // The bar moved by the user moves the items: row 0 then shows item 1,
  // an odd one in the alternate colour.
  const int page = get(v, UI_page_intervals_Attr);
  ASSERT_EQ(_ui_krn_do_operation(v, UI_replay_action_Op, kBarUpdate, 1 + page), 0);
  pump();
  EXPECT_EQ(get(l, kVScrollPos), 1);
  const Picture p = snap(l);
  const int x = get(l, UI_left_decor_dim_Attr) + 3;
  const uint32_t plain = rgb_of(get(l, UI_background_color_Attr));
  const int row = get(l, kCellHeight);
  const int y = get(l, UI_top_decor_dim_Attr) + row / 2;
  EXPECT_EQ(p.at(x, y), rgb_of(19));
  EXPECT_EQ(p.at(x, y + row), plain);
  // The bar is drawn in its place; scrolled to the end its thumb moves
  // down by most of the free run.
  const int bx = get(v, UI_x_Attr) - get(l, UI_x_Attr) + get(v, UI_width_Attr) / 2;
  const int top = get(v, UI_y_Attr) - get(l, UI_y_Attr), height = get(v, UI_height_Attr);
  ASSERT_GT(height, 8);
  const int near_top = thumb_end(p, bx, top, height);
  EXPECT_GT(near_top, 0);
  EXPECT_EQ(_ui_krn_mousewheel(l, 0, 0, kDown << 16, 20, &target), 1);
  EXPECT_EQ(get(l, kVScrollPos), max);
  EXPECT_GT(thumb_end(snap(l), bx, top, height), near_top + height / 8);
}

// A List away from its parent's corner (below and beside other components,
// as in a page of a dialog) keeps its bar at its own right edge and over
// its whole inner height: its place is no part of its size.
TEST_F(ListTest, TheBarFollowsAListAwayFromItsParentsCorner) {
  const DBHandle d = dialog("(Label a) (Label b) (Label c) (List l)", "(Rows 0 1) (Cols 0 1) a b c l",
                            items(8) + "(a.Label \"Wide label here\") (b.Label \"b\") (c.Label \"c\") "
                                       "(l.VisibleRows 4) (l.Columns 12)");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle l = find(d, "l");
  pump();
  ASSERT_GT(get(l, UI_x_Attr), 20);
  ASSERT_GT(get(l, UI_y_Attr), 5);
  ASSERT_TRUE(shown(l, true));
  const DBHandle v = bar(l, true);
  const int width = get(v, UI_width_Attr);
  const int inner_right = get(l, UI_width_Attr) - get(l, UI_right_decor_dim_Attr);
  const int inner_top = get(l, UI_top_decor_dim_Attr);
  const int inner_bottom = get(l, UI_height_Attr) - get(l, UI_bottom_decor_dim_Attr);
  EXPECT_EQ(get(v, UI_x_Attr) - get(l, UI_x_Attr), inner_right - width);
  EXPECT_EQ(get(v, UI_y_Attr) - get(l, UI_y_Attr), inner_top);
  EXPECT_EQ(get(v, UI_height_Attr), inner_bottom - inner_top);
  // On the screen: its two arrow buttons' faces at the top and the bottom
  // of the inner right edge, the items beside them.
  const Picture p = snap(l);
  const uint32_t plain = rgb_of(get(l, UI_background_color_Attr));
  EXPECT_EQ(p.at(inner_right - 3, inner_top + 3), rgb_of(20)) << "the up arrow's button";
  EXPECT_EQ(p.at(inner_right - 3, inner_bottom - 4), rgb_of(20)) << "the down arrow's button";
  EXPECT_EQ(p.at(inner_right - width - 3, inner_bottom - 3), plain) << "the items beside it";
}

}  // namespace
}  // namespace list_tests
