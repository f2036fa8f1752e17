// A Table's class methods as other components call them: the whole table
// drawn into a picture of its own (as a snapshot or a windowless parent
// draws it), the background it gives its cell components, and the minimum
// size it tells its parent.
#include "table_screen_fixture.h"
#include "uikernel/geometry.h"
#include "uiplatform/graphics.h"

namespace table_screen {
namespace {

constexpr int kStripeColour = 19;

// The table drawn by its draw_foreground method into an offscreen picture
// the size of the top-level window, at the table's place in it.
struct DrawnTable {
  ui_gc_t window{};
  ui_gc_t off{};
  bool ok = false;
  int result = -2;
  DrawnTable(DBHandle t, const Picture& p) {
    if (_ui_gr_open_window_gc(top_of(t), 0, &window) != 0) return;
    if (_ui_gr_create_offscreen(&window, p.px.width + 2, p.px.height, &off) != 0) return;
    // An area at x 0 counts as none: two columns in, which keeps the
    // phase of dithered patterns.
    const int area[4] = {static_cast<int>(p.origin.x) + 2, static_cast<int>(p.origin.y), get(t, UI_width_Attr),
                         get(t, UI_height_Attr)};
    result = _ui_krn_draw_foreground(t, &off, area);
    ok = area[0] != 0 && result == 0;
  }
  ~DrawnTable() {
    if (off.dc != nullptr) _ui_gr_destroy_offscreen(&off);
    if (window.dc != nullptr) _ui_gr_close_gc(&window);
  }
  uint32_t at(const Picture& p, int x, int y) const {
    const COLORREF c = GetPixel(off.dc, p.origin.x + 2 + x, p.origin.y + y);
    return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
  }
  static int get(DBHandle c, int id) { return _ui_attr_retrieve_int(c, id); }
};

TEST_F(TableScreenTest, ItsForegroundDrawsWhatTheScreenShows) {
  const DBHandle t = grid_table(12, 5,
                                "(t.VisibleRows 5) (t.LockedRows 1) (t.LockedColumns 1) (t.AlternateColor 19) "
                                "(t.ColumnLabels \"A\" \"B\" \"C\" \"D\" \"E\") (t.RowLabels \"1\" \"2\" \"3\" \"4\" "
                                "\"5\" \"6\" \"7\" \"8\" \"9\" \"10\" \"11\" \"12\") (t.ColumnSelectionPolicy 3) "
                                "(t.ShowGrid 1) (t.ScrollBarPosition 9) (t.ColumnWidths 8 8 8 8 8)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  const int arrows[] = {0, 2, 1, 0, 0};
  _ui_attr_modify(t, tbl::kColumnSortArrows, arrows, 5);
  static const char* const kPick[] = {"r4", "c1"};
  ASSERT_EQ(modify(t, {UI_selected_names_Attr, 2, word(kPick)}), 0);
  tbl::table_scroll_rows(t, 0, 0, 2, true);
  tbl::table_update(t, tbl::kUpdateAll);
  const Picture p = snap(t);
  ASSERT_GT(get(t, UI_bottom_pos_Attr), 0);
  const DrawnTable d(t, p);
  ASSERT_TRUE(d.ok) << d.result << " at " << p.origin.x;
  const int w = get(t, UI_width_Attr), h = get(t, UI_height_Attr);
  // A scroll bar in a window of its own paints its trough in a pattern of
  // its own there: its rectangle is compared only when drawn into views.
  tbl::Rect parts[tbl::kAreaCount];
  tbl::table_area_rects(t, tbl::Rect{0, 0, w, h}, parts);
  const auto skipped = [&](int x, int y) {
    if (views()) return false;
    for (const tbl::Rect& b : {parts[tbl::kHorzBar], parts[tbl::kVertBar]})
      if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) return true;
    return false;
  };
  ASSERT_GT(parts[tbl::kVertBar].w, 0);
  int differ = 0, first_x = -1, first_y = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (!skipped(x, y) && d.at(p, x, y) != p.at(x, y) && differ++ == 0) {
        first_x = x;
        first_y = y;
      }
  EXPECT_EQ(differ, 0) << "of " << w * h << ", first at " << first_x << "," << first_y;
  // Not a blank picture on both sides: the alternate row is there.
  const tbl::Rect r = cell_rect(t, 5 * 5);
  EXPECT_EQ(d.at(p, r.x + r.w - 4, r.y + r.h / 2), rgb_of(kStripeColour));
}

}  // namespace
}  // namespace table_screen

namespace table_screen {
namespace {

// A Label has its parent paint what lies behind it: in a locked row and in
// the scrolled rows alike it stands on the table's background, not on the
// dialog's.
TEST_F(TableScreenTest, ACellComponentStandsOnTheTablesBackground) {
  constexpr int kTableColour = 18, kDialogColour = 26;
  const DBHandle t = grid_table(8, 2,
                                "(t.VisibleRows 4) (t.LockedRows 1) (t.BackgroundColor 18) (.BackgroundColor 26) "
                                "(t.ColumnWidths 8 8)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  for (int row : {0, 4})
    ASSERT_EQ(op(t, UI_cell_index_add_component_Op,
                 {row, 1, word(("l" + std::to_string(row)).c_str()), word("Label"), UI_attach_left_Attr, 1,
                  UI_attach_right_Attr, 1, UI_attach_top_Attr, 1, UI_attach_bottom_Attr, 1, 0}),
              0);
  tbl::table_scroll_rows(t, 0, 0, 3, true);
  tbl::table_update(t, tbl::kUpdateAll);
  const Picture p = snap(t);
  for (int row : {0, 4}) {
    SCOPED_TRACE(row);
    const DBHandle l = find(t, ("l" + std::to_string(row)).c_str());
    ASSERT_NE(l, DB_HANDLE_ERROR);
    ASSERT_EQ(_ui_krn_is_realized(l), 1);
    const tbl::Rect r = cell_rect(t, row * 2 + 1);
    ASSERT_GT(r.w, 4);
    EXPECT_EQ(p.at(r.x + 3, r.y + 1), rgb_of(kTableColour));
    EXPECT_NE(p.at(r.x + 3, r.y + 1), rgb_of(kDialogColour));
  }
}

}  // namespace
}  // namespace table_screen

namespace table_screen {
namespace {

// At its smallest a table shows MinRows rows; once they no longer hold all
// rows the vertical bar belongs to that size too.
TEST_F(TableScreenTest, TheMinimumSizeTakesTheBarItsRowsComeToNeed) {
  const DBHandle t = grid_table(1, 1, "(t.VisibleRows 4) (t.MinRows 1) (t.MinColumns 1) (t.ColumnWidths 5)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  ASSERT_NE(get(t, UI_scroll_bars_when_needed_Attr), 0);
  const int width = get(t, UI_min_width_Attr), height = get(t, UI_min_height_Attr);
  ASSERT_GT(width, 0);
  ASSERT_GT(height, 0);
  static const char* const kMore[] = {"x", "y", "z"};
  ASSERT_EQ(op(t, UI_insert_rows_by_index_Op, {-1, 3, word(kMore), UI_relative_placement_Attr, 0, 0}), 0);
  tbl::table_update(t, tbl::kUpdateLayout);
  pump();
  EXPECT_EQ(get(t, UI_min_width_Attr), width + get(t, UI_vert_scroll_width_Attr));
  EXPECT_EQ(get(t, UI_min_height_Attr), height);
}

}  // namespace
}  // namespace table_screen
