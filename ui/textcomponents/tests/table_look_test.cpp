// What a Table shows, read back from its top-level window's pixels: cell
// backgrounds and the grid, the selection, alternate rows, headers with
// sort arrows and a selected column, the focus rectangle of an empty
// table; and a picture of a table with locked rows and columns kept as a
// PNG file that python3 decodes.
#include <cstdio>

#include "png_probe.h"
#include "table_screen_fixture.h"
#include "testkit/child.h"
#include "uicomponents/display_flags.h"
#include "uikernel/styles_upcalls.h"
#include "uiresources/genclass_methods.h"
#include "uistyles/styles.h"

namespace table_screen {
namespace {

constexpr int kBackground = 22, kAlternate = 19, kSelection = 26;
constexpr int kSeparatorPart = 84;

// A point well inside a cell, right of a short label.
uint32_t inside(const Picture& p, DBHandle t, int position) {
  const tbl::Rect r = cell_rect(t, position);
  return p.at(r.x + 40, r.y + r.h / 2);
}

TEST_F(TableScreenTest, CellsShowTheirColoursTheGridAndTheSelection) {
  const DBHandle t = grid_table(4, 3, "(t.VisibleRows 4) (t.AlternateColor 19)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  const int rows[] = {-1, -1, -1, 18};
  _ui_attr_modify(t, UI_row_background_colors_Attr, rows, 4);
  static const char* const kPick[] = {"r2", "c1"};
  ASSERT_EQ(modify(t, {UI_selected_names_Attr, 2, word(kPick)}), 0);
  const Picture p = snap(t);
  const int separator = _ui_style_get_text_color(get(t, UI_style_id_Attr), kSeparatorPart, 0);
  ASSERT_GE(separator, 0);
  struct Case {
    int position;
    uint32_t colour;
  };
  // Row 1 is odd and has no colour of its own; row 3 is odd with its own.
  const Case cases[] = {{0, rgb_of(kBackground)}, {3, rgb_of(kAlternate)}, {6, rgb_of(kBackground)},
                        {7, rgb_of(kSelection)},  {9, rgb_of(18)},         {10, rgb_of(18)}};
  for (const Case& k : cases) EXPECT_EQ(inside(p, t, k.position), k.colour) << k.position;
  // The grid: the last pixel column and row of each cell.
  for (int position : {0, 3}) {
    const tbl::Rect r = cell_rect(t, position);
    EXPECT_EQ(p.at(r.x + r.w - 1, r.y + r.h / 2), rgb_of(separator)) << position;
    EXPECT_EQ(p.at(r.x + 40, r.y + r.h - 1), rgb_of(separator)) << position;
    EXPECT_NE(p.at(r.x + r.w - 2, r.y + r.h / 2), rgb_of(separator)) << position;
  }
}

TEST_F(TableScreenTest, WithoutSelectionVisibleTheSelectionDimsWhenTheFocusLeaves) {
  struct Case {
    int visible;
    bool same_as_focused;
  };
  for (const Case k : {Case{1, true}, Case{0, false}}) {
    SCOPED_TRACE(k.visible);
    const DBHandle t = table("(t.RowNames \"a\" \"b\") (t.ColumnNames \"x\" \"y\") (t.SelectionVisible " +
                                 std::to_string(k.visible) + ")",
                             "(PushButton p)", "(Rows 1 1) (Cols 1) t p");
    ASSERT_NE(t, DB_HANDLE_ERROR);
    click(cell_point(t, 1));
    ASSERT_EQ(ints(t, UI_selected_items_Attr), (std::vector<int>{1}));
    const uint32_t focused = inside(snap(t), t, 1);
    EXPECT_EQ(focused, rgb_of(kSelection));
    _ui_krn_set_focus(find(_ui_krn_get_device(t), "p"));
    pump();
    ASSERT_NE(_ui_krn_get_focus(t), t);
    const uint32_t away = inside(snap(t), t, 1);
    EXPECT_EQ(away == focused, k.same_as_focused);
    EXPECT_NE(away, rgb_of(kBackground));
  }
}

// The pixels of a header's top edge, where raised and pressed looks differ.
// (Its left and bottom edges: the top one may lie under the focus ring.)
std::vector<uint32_t> header_edge(const Picture& p, DBHandle t, int column) {
  const tbl::Rect r = cell_rect(t, column | tbl::kColumnBit);
  std::vector<uint32_t> out;
  for (int x = r.x + 4; x < r.x + 30; ++x) out.push_back(p.at(x, r.y + r.h - 1));
  for (int y = r.y + 4; y < r.y + r.h - 2; ++y) out.push_back(p.at(r.x, y));
  return out;
}

TEST_F(TableScreenTest, ASelectedColumnsHeaderStaysPressedUnderThePointer) {
  const DBHandle t = grid_table(2, 3, "(t.ColumnLabels \"A\" \"B\" \"C\") (t.ColumnSelectionPolicy 1)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  watch(t, {UI_ColumnSelect_Action});
  const std::vector<uint32_t> raised = header_edge(snap(t), t, 1);
  const tbl::Rect r = cell_rect(t, 1 | tbl::kColumnBit);
  click(on_screen(t, r.x + 20, r.y + r.h / 2));
  EXPECT_EQ(ints(t, UI_selected_columns_Attr), (std::vector<int>{1}));
  EXPECT_EQ(seen(), (std::vector<std::string>{"ColumnSelect"}));
  const std::vector<uint32_t> hot_pressed = header_edge(snap(t), t, 1);
  EXPECT_EQ(get(t, UI_drag_item_index_Attr), 1 | tbl::kColumnBit);
  move_to(on_screen(t, -40, -40));
  const std::vector<uint32_t> pressed = header_edge(snap(t), t, 1);
  EXPECT_NE(pressed, raised);
  EXPECT_EQ(hot_pressed, pressed);
  // A plain click on a cell ends the column selection and redraws the
  // headers.
  click(cell_point(t, 0));
  EXPECT_TRUE(ints(t, UI_selected_columns_Attr).empty());
  EXPECT_EQ(header_edge(snap(t), t, 1), raised);
}

// The pixels of the right half of a column's header.
std::vector<uint32_t> right_half(const Picture& p, DBHandle t, int column) {
  const tbl::Rect r = cell_rect(t, column | tbl::kColumnBit);
  std::vector<uint32_t> out;
  for (int y = r.y + 3; y < r.y + r.h - 3; ++y)
    for (int x = r.x + 20; x < r.x + 60; ++x) out.push_back(p.at(x, y));
  return out;
}

TEST_F(TableScreenTest, ASortedColumnShowsItsArrowAfterTheLabel) {
  const DBHandle t = grid_table(2, 2, "(t.ColumnLabels \"A\" \"B\")");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  const Picture plain = snap(t);
  std::vector<std::vector<uint32_t>> arrows_seen;
  for (int arrow : {1, 2}) {
    const int arrows[] = {arrow, 0};
    _ui_attr_modify(t, tbl::kColumnSortArrows, arrows, 2);
    tbl::table_update(t, tbl::kUpdateColumnHeaders);
    const Picture p = snap(t);
    arrows_seen.push_back(right_half(p, t, 0));
    EXPECT_NE(right_half(p, t, 0), right_half(plain, t, 0)) << arrow;
    EXPECT_EQ(right_half(p, t, 1), right_half(plain, t, 1)) << arrow;
  }
  // Up and down differ.
  EXPECT_NE(arrows_seen[0], arrows_seen[1]);
}

TEST_F(TableScreenTest, AnEmptyFocusedTableShowsItsFocusRectangleOnceKeysWereUsed) {
  const DBHandle t = table("(t.VisibleRows 3) (t.Columns 10)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  click(on_screen(t, get(t, UI_width_Attr) / 2, get(t, UI_height_Attr) / 2));
  ASSERT_EQ(_ui_krn_get_focus(t), t);
  // No cues yet on the device.
  const DBHandle device = _ui_krn_get_device(t);
  _ui_attr_modify_int(device, UI_display_flags_Attr,
                      reinterpret_cast<const void*>(static_cast<intptr_t>(get(device, UI_display_flags_Attr) & ~12)));
  tbl::table_update(t, tbl::kUpdateCells);
  ASSERT_NE(_ui_comp_display_bits23_clear(t), 0);
  // The bottom edge of the first row's space (the top one may lie under
  // the focus ring).
  const int s = get(t, UI_left_decor_dim_Attr) + get(t, tbl::kInnerShadow) + 1;
  const int y = get(t, UI_top_decor_dim_Attr) + get(t, tbl::kInnerShadow) + get(t, UI_list_item_height_Attr) - 1;
  ASSERT_GT(get(t, UI_list_item_height_Attr), 4);
  const auto top_row = [&](const Picture& p) {
    std::vector<uint32_t> out;
    for (int x = s + 4; x < s + 30; ++x) out.push_back(p.at(x, y));
    return out;
  };
  const std::vector<uint32_t> before = top_row(snap(t));
  EXPECT_EQ(before, std::vector<uint32_t>(before.size(), rgb_of(kBackground)));
  key(VK_DOWN);
  const std::vector<uint32_t> after = top_row(snap(t));
  EXPECT_NE(after, before);
}

TEST_F(TableScreenTest, APictureOfLockedRowsAndColumnsDecodesToWhatTheScreenShows) {
  const DBHandle t = grid_table(8, 5,
                                "(t.VisibleRows 5) (t.LockedRows 1) (t.LockedColumns 1) (t.AlternateColor 19) "
                                "(t.ColumnLabels \"A\" \"B\" \"C\" \"D\" \"E\") (t.RowLabels \"1\" \"2\" \"3\" \"4\" "
                                "\"5\" \"6\" \"7\" \"8\") (t.ColumnSelectionPolicy 3)",
                                "(PushButton p)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  const int arrows[] = {0, 2, 0, 0, 0};
  _ui_attr_modify(t, tbl::kColumnSortArrows, arrows, 5);
  ASSERT_EQ(op(t, UI_cell_index_add_component_Op, {3, 2, word("b"), word("PushButton"), 0}), 0);
  const tbl::Rect h = cell_rect(t, 3 | tbl::kColumnBit);
  click(on_screen(t, h.x + 10, h.y + h.h / 2));
  static const char* const kPick[] = {"r2", "c1"};
  ASSERT_EQ(modify(t, {UI_selected_names_Attr, 2, word(kPick)}), 0);
  tbl::table_update(t, tbl::kUpdateAll);
  const Picture p = snap(t);
  const std::string file = std::string(ZV_SNAP_DIR) + "/table_" + (views() ? "views" : "windows") + ".png";
  ASSERT_TRUE(plat::snapshot_png(top_of(t), false, file.c_str())) << file;
  // Probes: the locked corner cell, a locked row's cell, the selected
  // cell, an alternate row.
  std::vector<std::string> args = {"python3", "-c", textcomp_tests::kPngProbe};
  std::string want;
  for (int position : {0, 1, 11, 5, 16}) {
    const tbl::Rect r = cell_rect(t, position);
    const int x = p.origin.x + r.x + 40, y = p.origin.y + r.y + r.h / 2;
    args.push_back(file + "," + std::to_string(x) + "," + std::to_string(y));
    char colour[8];
    std::snprintf(colour, sizeof colour, "%06x", p.at(r.x + 40, r.y + r.h / 2));
    want += std::to_string(p.px.width) + " " + std::to_string(p.px.height) + " " + colour + "\n";
  }
  EXPECT_EQ(inside(p, t, 11), rgb_of(kSelection));
  EXPECT_EQ(inside(p, t, 5), rgb_of(kAlternate));
  const zvt::ChildResult decoded = zvt::run_child(args);
  ASSERT_EQ(decoded.exit_code, 0) << decoded.err;
  EXPECT_EQ(decoded.out, want);
}

TEST_F(TableScreenTest, TheFramePartFollowsDecorationAndTheBarsShown) {
  struct Case {
    const char* resources;
    int part;
  };
  const Case cases[] = {
      {"(t.Decorated 0)", -1},
      {"(t.ScrollBarPosition 9) (t.VisibleRows 3)", 80},
      {"(t.ScrollBarPosition 9) (t.VisibleRows 8)", 78},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.resources);
    const DBHandle t = grid_table(5, 1, k.resources);
    ASSERT_NE(t, DB_HANDLE_ERROR);
    if (k.part == -1) {
      ASSERT_EQ(get(t, UI_left_decor_dim_Attr), 0);
      ASSERT_EQ(get(t, UI_top_decor_dim_Attr), 0);
    }
    EXPECT_EQ(tbl::table_border_part(t), k.part);
  }
}

}  // namespace
}  // namespace table_screen

namespace table_screen {
namespace {

TEST_F(TableScreenTest, AStyleRefreshTakesTheFrameSizesAgain) {
  const DBHandle t = grid_table(3, 2, kNarrow);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  const int left = get(t, UI_left_decor_dim_Attr);
  ASSERT_GT(left, 0);
  const uint32_t frame = snap(t).at(0, get(t, UI_height_Attr) / 2);
  // Undecorated as a new style would leave it: no frame part at all.
  _ui_attr_modify_int(t, UI_decorated_Attr, reinterpret_cast<const void*>(intptr_t{0}));
  ASSERT_EQ(_ui_krn_refresh_colors(t, 2), 1);
  pump();
  EXPECT_EQ(get(t, UI_left_decor_dim_Attr), 0);
  EXPECT_EQ(get(t, UI_top_decor_dim_Attr), 0);
  EXPECT_EQ(tbl::table_border_part(t), -1);
  const tbl::Rect r = cell_rect(t, 0);
  EXPECT_EQ(r.x, 0);
  EXPECT_NE(snap(t).at(0, r.y + r.h / 2), frame);
}

}  // namespace
}  // namespace table_screen
