// Where things lie in a Table and how it is laid out: locked rows and
// columns, rows and columns on screen, rectangles of cells and headers,
// what lies under a point, column edges, horizontal scrolling; the column
// widths, spare width shared by weight, the panes and scroll bars of each
// ScrollBarPosition, the scroll ranges and the clamped positions.
#include "table_fixture.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/services.h"
#include "uistyles/richtext.h"

namespace table_tests {
namespace {

using tbl::Rect;

// A table of n rows and m columns, managed, whose row height, column
// widths and header sizes are then set to round numbers.
class TableGeometry : public TableTest {
 protected:
  // Builds the resource text with names r0, r1, ... and c0, c1, ..., so the number of names fixes
  // the number of rows and columns. Whatever is passed in more is appended to that text. The sizes
  // are overwritten once the table exists, so a test that needs bars, headers or decoration puts
  // them after this call.
  DBHandle grid(int rows, int columns, const std::string& more = "") {
    std::string row_names, column_names;
    for (int r = 0; r < rows; ++r) row_names += " \"r" + std::to_string(r) + "\"";
    for (int k = 0; k < columns; ++k) column_names += " \"c" + std::to_string(k) + "\"";
    const DBHandle t = table("(t.RowNames" + row_names + ") (t.ColumnNames" + column_names + ") " + more, true);
    // A fatal ASSERT cannot be used here, because it returns without a value and this method
    // returns a handle.
    EXPECT_TRUE(tbl::managed(t));
    put(t, UI_list_item_height_Attr, 20);
    // With decoration, headers, bars and scroll positions all at 0, cell (0, 0) starts at the
    // table's own corner and expected coordinates are plain multiples of 20 and 50.
    for (int id : {UI_left_decor_dim_Attr, UI_top_decor_dim_Attr, UI_right_decor_dim_Attr,
                   UI_bottom_decor_dim_Attr, tbl::kInnerShadow, tbl::kRowHeaderWidth,
                   tbl::kColumnHeaderHeight, UI_vert_scroll_Attr, UI_horz_scroll_Attr,
                   UI_horz_scroll_height_Attr, UI_vert_scroll_width_Attr})
      put(t, id, 0);
    widths(t, std::vector<int>(static_cast<size_t>(columns), 50));
    return t;
  }
  // Writes the same widths to both attributes, so the starting widths and the ones stretching
  // works on agree. A test of stretching then begins from known numbers.
  static void widths(DBHandle t, const std::vector<int>& w) {
    _ui_attr_modify(t, tbl::kInitColumnWidths, w.data(), static_cast<int>(w.size()));
    _ui_attr_modify(t, tbl::kFineColumnWidths, w.data(), static_cast<int>(w.size()));
  }
  // Writes one flag per row or column to the attribute given. It serves any such list, the
  // resizable flags of columns as well as the visibilities.
  static void visibilities(DBHandle t, int attribute, const std::vector<int>& v) {
    _ui_attr_modify(t, attribute, v.data(), static_cast<int>(v.size()));
  }
  // Sized and laid out as its parent would.
  static void size(DBHandle t, int width, int height) {
    // Width and height are those of the whole table, bars and headers included. The scroll extents
    // are computed before the layout, and bar or header sizes must be put before this call to
    // count in it.
    put(t, UI_x_Attr, 0);
    put(t, UI_y_Attr, 0);
    put(t, UI_width_Attr, width);
    put(t, UI_height_Attr, height);
    tbl::table_scroll_extents(t, false);
    tbl::table_layout(t);
  }
};

// A lock count takes effect only while it is below the number of entries. In a 3 by 3 table, 1 row
// and 2 columns stay locked, while 3 or 7 rows and 3 or 4 columns give 0 rather than a smaller
// count.
TEST_F(TableGeometry, LockingAsManyRowsAsThereAreLocksNothing) {
  const DBHandle t = grid(3, 3);
  struct Case {
    int rows, columns, locked_rows, locked_columns;
  };
  for (const Case c : {Case{1, 2, 1, 2}, Case{3, 3, 0, 0}, Case{7, 4, 0, 0}}) {
    put(t, UI_locked_rows_Attr, c.rows);
    put(t, UI_locked_columns_Attr, c.columns);
    EXPECT_EQ(tbl::table_locked_rows(t), c.locked_rows) << c.rows;
    EXPECT_EQ(tbl::table_locked_columns(t), c.locked_columns) << c.columns;
    Rect parts[tbl::kAreaCount];
    // The rectangles themselves are not checked here. The call is made because the locked height
    // and width read next are expected to follow from it, for example 20 and 100 for 1 row and 2
    // columns.
    tbl::table_area_rects(t, Rect{0, 0, 300, 200}, parts);
    EXPECT_EQ(get(t, tbl::kLockedRowHeight), 20 * c.locked_rows);
    EXPECT_EQ(get(t, tbl::kLockedColumnWidth), 50 * c.locked_columns);
  }
}

TEST_F(TableGeometry, StepsCountOnlyVisibleEntries) {
  const DBHandle t = grid(7, 1);
  // Row 4 is hidden, so a step from 3 goes straight to 5.
  visibilities(t, UI_row_visibilities_Attr, {1, 1, 1, 1, 0, 1, 1});
  struct Case {
    int start, n, reached;
  };
  // Two steps from 3 pass 5 and reach 6, and ten steps stop at the last row, 6. Two steps back
  // from 6 pass 5 and reach 3. A start of -1 stands before the first row, so five steps visit 0,
  // 1, 2, 3 and 5.
  for (const Case c : {Case{3, 2, 6}, Case{3, 10, 6}, Case{3, 0, 3}, Case{6, -2, 3}, Case{-1, 5, 5}})
    EXPECT_EQ(tbl::table_step_visible_rows(t, c.start, c.n), c.reached) << c.start << " by " << c.n;
  // The second argument is an exclusive end: rows 0 to 4 without the hidden one make 4. With -1
  // the whole table is counted.
  EXPECT_EQ(tbl::table_visible_row_count(t, 5), 4);
  EXPECT_EQ(tbl::table_visible_row_count(t, -1), 6);
}

TEST_F(TableGeometry, RowsUnderAPointStrictOrNot) {
  const DBHandle t = grid(10, 2);
  size(t, 100, 60);  // three rows shown
  // The vertical position counts rows, not pixels, so rows 2 to 4 are now on screen at y 0 to 59.
  put(t, UI_vert_scroll_Attr, 2);
  ASSERT_EQ(get(t, UI_visible_rows_Attr), 3);
  struct Case {
    int y;
    bool strict;
    int row;
  };
  const Case cases[] = {
      {5, true, 2},  {45, true, 4},  {65, true, -1}, {65, false, 5},
      {-5, true, -1}, {-5, false, 1}, {-45, false, 1},
  };
  // A strict test gives -1 outside the rows shown. Otherwise a point outside gives the row just
  // beyond that edge: y 65 gives 5, and y -45 gives 1 just as -5 does, however far away the point
  // is.
  for (const Case& c : cases) EXPECT_EQ(tbl::table_hit_row(t, c.y, c.strict), c.row) << c.y << " " << c.strict;
  // A hidden row takes no slot.
  visibilities(t, UI_row_visibilities_Attr, {1, 1, 1, 0, 1, 1, 1, 1, 1, 1});
  // The slots now hold rows 2, 4 and 5, so y 25, in the second slot, is row 4.
  EXPECT_EQ(tbl::table_hit_row(t, 25, true), 4);
}

TEST_F(TableGeometry, ColumnsUnderAPointStrictOrNot) {
  const DBHandle t = grid(2, 6);
  size(t, 150, 100);
  // The horizontal position is in pixels: 100 hides two columns of 50, and the 150 pixels of width
  // show the next three.
  put(t, UI_horz_scroll_Attr, 100);  // columns 2 .. 4 on show
  int first = 0, last = 0;
  tbl::table_visible_columns(t, &first, &last);
  ASSERT_EQ(first, 2);
  ASSERT_EQ(last, 4);
  const int cw = tbl::table_char_width(t);
  // The cases below place points by the character width. It has to exceed 1 so that x = -1 lies
  // clearly within one character of the edge.
  ASSERT_GT(cw, 1);
  struct Case {
    int x;
    bool strict;
    int column, left;
  };
  const Case cases[] = {
      {10, true, 2, 0},        {60, true, 3, 50},      {149, true, 4, 100},
      {-cw - 1, false, 1, -1}, {-cw - 1, true, -1, -1}, {-1, false, 2, -1},
      {150 + cw, false, 4, -1}, {150 + cw, true, -1, -1},
  };
  // Without strictness, a point up to one character outside still belongs to the outermost column
  // shown, and one further left moves on to the column before it. So x = -1 gives 2, but -cw - 1
  // gives 1.
  for (const Case& c : cases) {
    int left = -1;
    EXPECT_EQ(tbl::table_hit_column(t, c.x, &left, c.strict), c.column) << c.x << " " << c.strict;
    // A left of -1 in a case means that the value is not checked. Elsewhere it is the column's
    // left edge on screen, so column 3 starts at 150 - 100 = 50.
    if (c.left >= 0) {
      EXPECT_EQ(left, c.left) << c.x;
    }
  }
  // A cell position is row * columns + column: y 25 is row 1 and x 60 is column 3, which makes 9.
  EXPECT_EQ(tbl::table_hit_cell(t, 60, 25, true, &first, &last), 1 * 6 + 3);
}

TEST_F(TableGeometry, AColumnEdgeIsForResizingOnlyCloseToIt) {
  const DBHandle t = grid(1, 3);
  visibilities(t, UI_column_resizables_Attr, {1, 0, 1});
  // The reach around an edge is scaled, so the cases are built from it instead of from a fixed
  // pixel count.
  const int near = _ui_scale_table(5);
  struct Case {
    int x, column, resizable;
  };
  const Case cases[] = {
      {50, 0, 1}, {50 + near - 1, 0, 1}, {50 + near, 0, 0}, {100, 1, 0}, {148, 2, 1}, {75, 1, 0},
  };
  // The column edges lie at 50, 100 and 150. The nearest one decides the column, and x 75, halfway
  // between two, goes to column 1. Resizing needs both a distance below near and a column whose
  // flag is set, so x 100 gives 0 although it is exactly on an edge.
  for (const Case& c : cases) {
    int resizable = -1;
    EXPECT_EQ(tbl::table_column_edge(t, 2, c.x, &resizable), c.column) << c.x;
    EXPECT_EQ(resizable, c.resizable) << c.x;
  }
}

TEST_F(TableGeometry, RectanglesFollowLockedPanesHeadersAndHiddenRows) {
  const DBHandle t = grid(6, 4, "(t.LockedRows 1) (t.LockedColumns 1)");
  put(t, tbl::kRowHeaderWidth, 30);
  put(t, tbl::kColumnHeaderHeight, 16);
  put(t, UI_left_decor_dim_Attr, 2);
  put(t, UI_top_decor_dim_Attr, 2);
  put(t, UI_scroll_bar_position_Attr, 5);
  // Cells start at x = 2 + 30 = 32 and y = 2 + 16 = 18. The locked column and row push the
  // scrolling pane to (82, 38).
  size(t, 300, 200);
  visibilities(t, UI_row_visibilities_Attr, {1, 1, 0, 1, 1, 1});
  struct Case {
    const char* what;
    int position;
    Rect rect;
  };
  const Case cases[] = {
      {"corner cell", 0, {32, 18, 50, 20}},
      {"locked row, scrolled column", 2, {132, 18, 50, 20}},
      {"locked column, scrolled row", 4, {32, 38, 50, 20}},
      {"after a hidden row", 3 * 4 + 1, {82, 58, 50, 20}},
      {"row header", tbl::kRowBit + 4, {2, 78, 30, 20}},
      {"locked row header", tbl::kRowBit + 0, {2, 18, 30, 20}},
      {"column header", tbl::kColumnBit + 2, {132, 2, 50, 16}},
      {"locked column header", tbl::kColumnBit + 0, {32, 2, 50, 16}},
  };
  // Position 13 is row 3, column 1. With row 2 hidden it comes right after row 1, at y = 38 + 20 =
  // 58. Headers are addressed by their own bit plus the row or column index.
  for (const Case& c : cases) {
    Rect r;
    tbl::table_element_rect(t, c.position, false, &r);
    EXPECT_EQ(r, c.rect) << c.what << ": " << r.x << "," << r.y << " " << r.w << "x" << r.h;
  }
  // Scrolled by a row and 20 pixels, the scrolling parts move.
  put(t, UI_vert_scroll_Attr, 1);
  put(t, UI_horz_scroll_Attr, 20);
  Rect r;
  tbl::table_element_rect(t, 4 * 4 + 2, false, &r);
  EXPECT_EQ(r, (Rect{112, 58, 50, 20}));
  // With true the rectangle is relative to the pane that holds the cell: (112, 58) less the pane's
  // origin (82, 38) is (30, 20).
  tbl::table_element_rect(t, 4 * 4 + 2, true, &r);
  EXPECT_EQ(r, (Rect{30, 20, 50, 20}));
}

TEST_F(TableGeometry, HorizontalScrollingStopsAtItsEnds) {
  const DBHandle t = grid(1, 6, "(t.ScrollBarsWhenNeeded False)");
  put(t, UI_horz_scroll_height_Attr, 10);
  size(t, 120, 50);
  // Six columns of 50 make 300, and the vertical bar has width 0 here, so the whole 120 is view
  // and 180 is the furthest position.
  ASSERT_EQ(get(t, UI_right_pos_Attr), 300 - 120);
  struct Case {
    int code, keys, amount, position, scroll, result;
  };
  const int ctrl = tbl::kCtrl, line = tbl::table_char_width(t);
  const Case cases[] = {
      {11, 0, 0, 0, 120, 1},          // page right
      {11, 0, 0, 0, 180, 1},          // to the end
      {11, 0, 0, 0, 180, 0},          // at the end nothing moves
      {4, 0, 2, 0, 180 - 2 * line, 1}, {12, 0, 0, 0, 0, 1}, {5, ctrl, 1, 0, 180, 1},
      {0, 0, 0, 999, 180, 0},         {0, 0, 0, 30, 30, 1},
  };
  // The cases form a sequence, each starting where the last one ended, so their order matters. The
  // first page goes from 0 to 120, and the second would reach 240 but stops at 180. The result is
  // 1 only when the position changed, which is why asking for 999 while already at 180 gives 0.
  for (const Case& c : cases) {
    EXPECT_EQ(tbl::table_scroll_horizontal(t, (c.code << 16) | c.keys, c.amount, c.position, false), c.result)
        << c.code;
    EXPECT_EQ(get(t, UI_horz_scroll_Attr), c.scroll) << c.code;
    // The drawing offset must follow each scroll as the negative of the position.
    EXPECT_EQ(get(t, tbl::kXOffset), -c.scroll);
  }
}

// ---- Layout --------------------------------------------------------------------------------

struct StretchCase {
  const char* what;
  std::vector<int> weights;
  int view;
  std::vector<int> fine;
};

// Spare width is the view less the sum of the widths, divided by weight in whole pixels, with
// leftover pixels going to the front. For 9 spare and weights 1, 2, 1 the shares are 2, 4 and 2,
// and the remaining pixel makes the first column 53. A view narrower than the columns does not
// shrink them.
TEST_F(TableGeometry, SpareWidthIsSharedByWeight) {
  const StretchCase cases[] = {
      {"weights 1 and 1, 11 spare", {1, 1, 0}, 161, {56, 55, 50}},
      {"no weights: blank space", {0, 0, 0}, 200, {50, 50, 50}},
      {"weights 1, 2, 1, 9 spare", {1, 2, 1}, 159, {53, 54, 52}},
      {"no spare", {1, 1, 1}, 140, {50, 50, 50}},
  };
  for (const StretchCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh table for each case keeps one case's stretched widths out of the next.
    const DBHandle t = grid(1, 3);
    _ui_attr_modify(t, UI_column_resizings_Attr, c.weights.data(), 3);
    widths(t, {50, 50, 50});
    tbl::table_scroll_extents(t, false);
    // The view width is put directly in the attribute the stretching reads, so no layout is needed
    // and the function is tested by itself.
    put(t, UI_left_pos_Attr, c.view);
    tbl::table_stretch_columns(t);
    EXPECT_EQ(ints(t, tbl::kFineColumnWidths), c.fine);
  }
}

TEST_F(TableGeometry, ColumnWidthsComeFromCharactersOrContents) {
  const DBHandle t = three_by_three("(t.ColumnWidths 0 4 8)", true);
  ASSERT_TRUE(tbl::managed(t));
  const int cw = tbl::table_char_width(t), spacing = get(t, tbl::kHorzSpacing);
  // A width given in characters gets the spacing on both sides, but a width of 0 stays 0 with no
  // spacing added.
  EXPECT_EQ(ints(t, tbl::kInitColumnWidths), (std::vector<int>{0, 4 * cw + 2 * spacing, 8 * cw + 2 * spacing}));
  // Sized by its contents: the widest label with the spacing, measured as
  // the text layer measures it.
  ASSERT_EQ(op(t, UI_cell_index_modify_Op, {1, 1, UI_label_Attr, word(u"A much longer label"), 0}), 0);
  ASSERT_EQ(op(t, UI_column_index_modify_Op, {1, UI_width_Attr, tbl::kSizedByContents, 0}), 0);
  // These settings must match the ones the table measures its labels with, or the extent compared
  // below would differ from the column's.
  ui_text_info_t info{};
  info.style = get(t, UI_style_id_Attr);
  info.style_part = 83;
  info.color_switch = -1;
  info.token_start = '<';
  info.token_end = '>';
  SIZE size{};
  const DBHandle font = _ui_style_get_metric(get(t, UI_style_id_Attr), 83, static_cast<DBHandle>(get(t, UI_font_Attr)));
  ASSERT_EQ(_ui_rich_text_extent(u"A much longer label", &info, 0, font, &size), 0);
  EXPECT_EQ(ints(t, tbl::kInitColumnWidths)[1], size.cx + 2 * spacing);
  // The public attribute keeps the request to size by contents, and only the internal list holds
  // the measured pixels.
  EXPECT_EQ(ints(t, UI_column_widths_Attr)[1], tbl::kSizedByContents);
  // A header label wider than every cell decides.
  static const char16_t* const kHeads[] = {u"", u"", u"A header wider than anything below it"};
  ASSERT_EQ(modify(t, {UI_column_labels_Attr, 3, word(kHeads)}), 0);
  ASSERT_EQ(op(t, UI_column_index_modify_Op, {2, UI_width_Attr, tbl::kSizedByContents, 0}), 0);
  // Compares with the long cell label of the other column, so the check shows that the header
  // counted without measuring it exactly.
  EXPECT_GT(ints(t, tbl::kInitColumnWidths)[2], size.cx + 2 * spacing);
}

struct BarCase {
  int position;
  bool horizontal, vertical;
  Rect main, bar_h, bar_v;
};

TEST_F(TableGeometry, ScrollBarsGoWhereTheirPositionSays) {
  // 300 x 200 with 10-pixel bars: always there where allowed.
  const BarCase cases[] = {
      {9, true, true, {0, 0, 288, 190}, {0, 190, 288, 10}, {288, 0, 12, 190}},
      {1, true, true, {12, 10, 288, 190}, {12, 0, 288, 10}, {0, 10, 12, 190}},
      {2, true, false, {0, 10, 300, 190}, {0, 0, 300, 10}, {0, 10, 0, 0}},
      {6, false, true, {0, 0, 288, 200}, {0, 0, 0, 0}, {288, 0, 12, 200}},
      {5, false, false, {0, 0, 300, 200}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {0, false, false, {0, 0, 300, 200}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {12, false, false, {0, 0, 300, 200}, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  // The horizontal bar is 10 high and the vertical one 12 wide, so both together leave 288 by 190.
  // Each bar spans only the main pane's side, leaving the corner between them free. For an absent
  // bar the empty rectangle's origin is compared too, as with the y of 10 at position 2.
  for (const BarCase& c : cases) {
    SCOPED_TRACE(c.position);
    const DBHandle t = grid(3, 2, "(t.ScrollBarsWhenNeeded False)");
    put(t, UI_scroll_bar_position_Attr, c.position);
    put(t, UI_horz_scroll_height_Attr, 10);
    put(t, UI_vert_scroll_width_Attr, 12);
    Rect parts[tbl::kAreaCount];
    ASSERT_EQ(tbl::table_area_rects(t, Rect{0, 0, 300, 200}, parts), 0);
    EXPECT_EQ(parts[tbl::kMainPane], c.main);
    EXPECT_EQ(parts[tbl::kHorzBar], c.bar_h);
    EXPECT_EQ(parts[tbl::kVertBar], c.bar_v);
  }
  // A negative width is refused with -1, where the usable areas above gave 0.
  const DBHandle t = grid(1, 1);
  Rect parts[tbl::kAreaCount];
  EXPECT_EQ(tbl::table_area_rects(t, Rect{0, 0, -1, 10}, parts), -1);
}

TEST_F(TableGeometry, BarsComeWhenNeeded) {
  struct Case {
    const char* what;
    int width, height;
    bool horizontal, vertical;
  };
  // Two columns of 50 and five rows of 20, 10-pixel bars.
  const Case cases[] = {
      {"everything fits", 100, 100, false, false},
      {"too narrow", 99, 120, true, false},
      {"too low", 150, 99, false, true},
      {"the vertical bar makes it too narrow", 105, 99, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DBHandle t = grid(5, 2, "(t.ScrollBarsWhenNeeded True)");
    put(t, UI_horz_scroll_height_Attr, 10);
    put(t, UI_vert_scroll_width_Attr, 10);
    // Whether a bar is needed depends on the extent of the contents, so this is computed before
    // the areas are asked for.
    tbl::table_scroll_extents(t, false);
    Rect parts[tbl::kAreaCount];
    ASSERT_EQ(tbl::table_area_rects(t, Rect{0, 0, c.width, c.height}, parts), 0);
    // An exact fit of 100 by 100 needs no bar. At 105 by 99 the rows need the vertical bar, which
    // leaves 95 for 100 pixels of columns and so brings the horizontal one as well.
    EXPECT_EQ(parts[tbl::kHorzBar].h > 0, c.horizontal);
    EXPECT_EQ(parts[tbl::kVertBar].w > 0, c.vertical);
  }
}

TEST_F(TableGeometry, ScrollRangesCountFullRowsAndShrinkingClampsThePositions) {
  const DBHandle t = grid(10, 4, "(t.ScrollBarsWhenNeeded False)");
  put(t, UI_horz_scroll_height_Attr, 10);
  put(t, UI_vert_scroll_width_Attr, 10);
  size(t, 110, 110);  // a view of 100 x 100: five rows
  // The left and top attributes hold the size of the view, while the right and bottom ones hold
  // the furthest scroll positions: 200 - 100 = 100 pixels and 10 - 5 = 5 rows.
  EXPECT_EQ(get(t, UI_left_pos_Attr), 100);
  EXPECT_EQ(get(t, UI_top_pos_Attr), 100);
  EXPECT_EQ(get(t, UI_visible_rows_Attr), 5);
  EXPECT_EQ(get(t, UI_bottom_pos_Attr), 5);
  EXPECT_EQ(get(t, UI_right_pos_Attr), 100);
  put(t, UI_vert_scroll_Attr, 5);
  put(t, UI_horz_scroll_Attr, 100);
  // 95 pixels show four rows in full: one more to scroll.
  size(t, 110, 105);
  // The partly shown fifth row still counts as visible, but the range uses full rows only, 10 - 4
  // = 6, so that the last row can be brought fully into view. The position of 5 remains valid and
  // is kept.
  EXPECT_EQ(get(t, UI_visible_rows_Attr), 5);
  EXPECT_EQ(get(t, UI_bottom_pos_Attr), 6);
  EXPECT_EQ(get(t, UI_vert_scroll_Attr), 5);
  // Larger: the positions are clamped to the smaller ranges.
  size(t, 160, 170);
  // The view is now 150 by 160, which holds 8 full rows and leaves 2 rows and 50 pixels to scroll.
  // The offsets follow the clamped positions, the vertical one in pixels: -2 * 20 = -40.
  EXPECT_EQ(get(t, UI_bottom_pos_Attr), 2);
  EXPECT_EQ(get(t, UI_vert_scroll_Attr), 2);
  EXPECT_EQ(get(t, UI_right_pos_Attr), 50);
  EXPECT_EQ(get(t, UI_horz_scroll_Attr), 50);
  EXPECT_EQ(get(t, tbl::kXOffset), -50);
  EXPECT_EQ(get(t, tbl::kYOffset), -40);
}

TEST_F(TableGeometry, ThePreferredSizeHoldsTheRowsAndColumnsAsked) {
  const DBHandle t = grid(10, 4, "(t.ScrollBarsWhenNeeded False) (t.VisibleRows 6) (t.Columns 20)");
  put(t, UI_horz_scroll_height_Attr, 10);
  put(t, UI_vert_scroll_width_Attr, 12);
  put(t, tbl::kRowHeaderWidth, 30);
  put(t, tbl::kColumnHeaderHeight, 16);
  const int cw = tbl::table_char_width(t);
  // This local array hides the fixture's size method inside the test. No layout is run before the
  // call, so the answer comes from the attributes alone.
  int size[2] = {}, minimum[2] = {};
  tbl::table_preferred_size(t, size, minimum);
  // The width asked for is in characters and does not depend on the four columns of 50. Bar and
  // header are added to it, and likewise to the height: 6 * 20 + 10 + 16 = 146. The minimum keeps
  // both but allows for just 4 characters and 1 row.
  EXPECT_EQ(size[0], 20 * cw + 12 + 30);
  EXPECT_EQ(size[1], 6 * 20 + 10 + 16);
  EXPECT_EQ(minimum[0], 4 * cw + 12 + 30);
  EXPECT_EQ(minimum[1], 1 * 20 + 10 + 16);
}

}  // namespace
}  // namespace table_tests
