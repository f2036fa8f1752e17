// A Table's scrolling and its cell components: pages by key, rows and
// columns brought into view, the wheel, scroll positions from outside kept
// in range, components spanning cells, and components scrolled out of
// sight put away.
#include "table_screen_fixture.h"
#include "uikernel/classes.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/services.h"

namespace table_screen {
namespace {

TEST_F(TableScreenTest, PageDownOnTheLastPageStaysAtTheBottom) {
  const DBHandle t = grid_table(20, 2, kNarrow + "(t.VisibleRows 5)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  const int bottom = get(t, UI_bottom_pos_Attr);
  ASSERT_GT(bottom, 0);
  EXPECT_EQ(tbl::table_scroll_rows(t, 14 << 16, 1, 0, false), 1);
  EXPECT_EQ(get(t, UI_vert_scroll_Attr), bottom);
  EXPECT_EQ(tbl::table_scroll_rows(t, 11 << 16, 1, 0, false), 0);
  EXPECT_EQ(get(t, UI_vert_scroll_Attr), bottom);
}

TEST_F(TableScreenTest, ALockedRowIsAlwaysInView) {
  const DBHandle t = grid_table(20, 2, kNarrow + "(t.VisibleRows 6) (t.LockedRows 3)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  tbl::table_scroll_rows(t, 0, 0, 5, false);
  ASSERT_EQ(get(t, UI_vert_scroll_Attr), 5);
  EXPECT_EQ(tbl::table_show_row(t, 1, true, false), 0);
  EXPECT_EQ(get(t, UI_vert_scroll_Attr), 5);
  EXPECT_EQ(tbl::table_show_row(t, 3, true, false), 1);
  EXPECT_EQ(get(t, UI_vert_scroll_Attr), 0);
}

TEST_F(TableScreenTest, AColumnRightOfTheViewScrollsToMeetItsRightEdge) {
  const DBHandle t = grid_table(2, 8, "(t.ColumnWidths 6 6 6 6 6 6 6 30) (t.Columns 16)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  const std::vector<int> w = ints(t, tbl::kFineColumnWidths);
  const int view = get(t, UI_left_pos_Attr);
  ASSERT_GT(w[7], view);
  struct Case {
    int column;
    int offset;
  };
  int x6 = 0;
  for (int k = 0; k < 6; ++k) x6 += w[k];
  const Case cases[] = {{6, x6 + w[6] - view}, {7, x6 + w[6]}, {0, 0}};
  for (const Case& k : cases) {
    tbl::table_show_column(t, k.column, false, false);
    EXPECT_EQ(get(t, UI_horz_scroll_Attr), std::min(k.offset, get(t, UI_right_pos_Attr))) << k.column;
  }
}

TEST_F(TableScreenTest, TheWheelScrollsSidewaysOnlyWhenTheTableCan) {
  struct Case {
    const char* widths;
    bool horizontal;
    int rows, columns;
    bool moves;
  };
  const Case cases[] = {
      {"(t.ColumnWidths 5 5)", true, 30, 2, false},
      {"(t.ColumnWidths 40 40 40 40)", true, 30, 4, true},
      {"(t.ColumnWidths 5 5 5 5)", false, 30, 4, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.widths) + (k.horizontal ? " sideways" : " down"));
    const DBHandle t = grid_table(k.rows, k.columns, std::string(k.widths) + " (t.VisibleRows 3)");
    ASSERT_NE(t, DB_HANDLE_ERROR);
    EXPECT_EQ(get(t, k.horizontal ? UI_right_pos_Attr : UI_bottom_pos_Attr) > 0, k.moves);
    click(cell_point(t, 0));
    move_to(cell_point(t, 0));
    {
      zvt::CaptureStd quiet(2);
      // Down, or to the right.
      plat::inject_wheel(k.horizontal ? 120 : -120, k.horizontal);
      pump();
    }
    const int moved = get(t, k.horizontal ? UI_horz_scroll_Attr : UI_vert_scroll_Attr);
    EXPECT_EQ(moved > 0, k.moves);
    if (k.horizontal) {
      EXPECT_EQ(get(t, UI_vert_scroll_Attr), 0);
    }
  }
}

TEST_F(TableScreenTest, ScrollPositionsFromOutsideStayInsideTheTable) {
  const DBHandle t = grid_table(30, 8, "(t.ColumnWidths 20 20 20 20 20 20 20 20) (t.VisibleRows 5)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  const int bottom = get(t, UI_bottom_pos_Attr), right = get(t, UI_right_pos_Attr);
  ASSERT_GT(bottom, 0);
  ASSERT_GT(right, 0);
  struct Case {
    int code;
    int value;
    int attribute;
    int want;
  };
  const Case cases[] = {{tbl::kEvVertBar, 100000, UI_vert_scroll_Attr, bottom},
                        {tbl::kEvVertBar, -7, UI_vert_scroll_Attr, 0},
                        {tbl::kEvHorzBar, 1 << 30, UI_horz_scroll_Attr, right},
                        {tbl::kEvHorzBar, -1, UI_horz_scroll_Attr, 0}};
  for (const Case& k : cases) {
    const int at[2] = {k.value, 0};
    tbl::table_event(t, 0, k.code, 0, 0, at);
    EXPECT_EQ(get(t, k.attribute), k.want) << k.value;
  }
  // A replayed bar move lands in range and moves the bar.
  tbl::table_vsb_replay(t, 9999);
  pump();
  EXPECT_EQ(get(t, UI_vert_scroll_Attr), bottom);
  tbl::table_hsb_replay(t, -50);
  pump();
  EXPECT_EQ(get(t, UI_horz_scroll_Attr), 0);
  // A trail line naming a cell, row or column the table does not have is
  // refused, and changes nothing.
  static const char* const kOutside[] = {"r99", "c0"};
  struct Line {
    std::vector<intptr_t> words;
    int answer;
  };
  const Line lines[] = {
      {{UI_Disarm_Action, word("r99"), word("c0")}, -1}, {{UI_Arm_Action, word(""), word("c99")}, -1},
      {{UI_Arm_Action, word("r99"), word("")}, -1},      {{UI_Select_Action, 2, word(kOutside)}, -1},
      {{UI_Disarm_Action, word("r3"), word("c1")}, 0},
  };
  for (const Line& line : lines) {
    const int focus = get(t, UI_focus_item_Attr);
    std::vector<intptr_t> words = line.words;
    words.insert(words.end(), {0, 0});
    zvt::CaptureStd capture(2);
    ui_arg_cursor args(words.data());
    EXPECT_EQ(_ui_krn_do_voperation(t, UI_replay_action_Op, &args), line.answer) << line.words[1];
    pump();
    if (line.answer < 0) {
      EXPECT_EQ(get(t, UI_focus_item_Attr), focus) << line.words[1];
      EXPECT_TRUE(ints(t, UI_selected_items_Attr).empty()) << line.words[1];
    }
  }
  EXPECT_EQ(get(t, UI_focus_item_Attr), 3 * 8 + 1);
}

TEST_F(TableScreenTest, AComponentAcrossTwoCellsCoversBoth) {
  struct Case {
    int grid;
    int less;
  };
  for (const Case k : {Case{0, 0}, Case{1, 1}}) {
    SCOPED_TRACE(k.grid);
    const DBHandle t = grid_table(3, 3, kNarrow + "(t.ShowGrid " + std::to_string(k.grid) + ")");
    ASSERT_NE(t, DB_HANDLE_ERROR);
    ASSERT_EQ(op(t, UI_cell_index_add_component_Op,
                 {0, 1, word("b"), word("PushButton"), UI_attach_left_Attr, 1, UI_attach_right_Attr, 1,
                  UI_attach_top_Attr, 1, UI_attach_bottom_Attr, 1, 0}),
              0);
    const DBHandle b = find(t, "b");
    ASSERT_NE(b, DB_HANDLE_ERROR);
    tbl::Cell* cell = tbl::table_cell(t, 0, 2);
    ASSERT_NE(cell, nullptr);
    cell->component = b;
    tbl::table_place_cell_components(t, true);
    pump();
    const std::vector<int> w = ints(t, tbl::kFineColumnWidths);
    const int offsets = std::max(get(t, UI_left_offset_Attr), 0) + std::max(get(t, UI_right_offset_Attr), 0);
    EXPECT_EQ(get(b, UI_width_Attr), w[1] + w[2] - k.less - offsets);
    const int heights = std::max(get(t, UI_top_offset_Attr), 0) + std::max(get(t, UI_bottom_offset_Attr), 0);
    EXPECT_EQ(get(b, UI_height_Attr), get(t, UI_list_item_height_Attr) - k.less - heights);
  }
}

TEST_F(TableScreenTest, AComponentScrolledOutOfSightIsMovedAway) {
  const DBHandle t = grid_table(30, 2, kNarrow + "(t.VisibleRows 4)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  for (int r = 0; r < 10; ++r)
    ASSERT_EQ(op(t, UI_cell_index_add_component_Op,
                 {r, 1, word(("b" + std::to_string(r)).c_str()), word("PushButton"), 0}),
              0);
  tbl::table_update(t, tbl::kUpdateAll);
  pump();
  const DBHandle first = find(t, "b0");
  ASSERT_NE(first, DB_HANDLE_ERROR);
  EXPECT_NE(get(first, UI_x_Attr), tbl::kUnplaced);
  key(VK_END);
  tbl::table_scroll_rows(t, 0, 0, get(t, UI_bottom_pos_Attr), true);
  pump();
  EXPECT_EQ(get(first, UI_x_Attr), tbl::kUnplaced);
  EXPECT_EQ(get(first, UI_y_Attr), tbl::kUnplaced);
  EXPECT_EQ(_ui_krn_is_realized(first), 1);
}

}  // namespace
}  // namespace table_screen

namespace table_screen {
namespace {

TEST_F(TableScreenTest, ADragNearTheLastRowScrollsTheTableEveryFiftyMilliseconds) {
  const DBHandle t = grid_table(30, 2, kNarrow + "(t.VisibleRows 5) (t.ColumnLabels \"A\" \"B\")");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  // The last row on the page, through the drag operations.
  const tbl::Rect r = cell_rect(t, 4 * 2);
  int hit = 0;
  ASSERT_EQ(_ui_krn_class_do_operation(t, UI_drag_over_Op, r.x + 3, r.y + r.h / 2, &hit), 0);
  EXPECT_EQ(hit, 1);
  EXPECT_EQ(get(t, UI_drop_item_index_Attr), 8);
  EXPECT_EQ(get(t, UI_vert_scroll_Attr), 0);
  wait_ms(50);
  EXPECT_EQ(get(t, UI_vert_scroll_Attr), 1);
  wait_ms(50);
  EXPECT_EQ(get(t, UI_vert_scroll_Attr), 2);
  // The drag leaves: no more scrolling.
  ASSERT_EQ(_ui_krn_class_do_operation(t, UI_drag_leave_Op), 0);
  wait_ms(200);
  EXPECT_EQ(get(t, UI_vert_scroll_Attr), 2);
  // Over the column headers there is no cell, only a column.
  ASSERT_EQ(_ui_krn_class_do_operation(t, UI_drag_over_Op, r.x + 3, get(t, UI_top_decor_dim_Attr) + 1, &hit), 0);
  EXPECT_EQ(get(t, UI_drop_item_index_Attr), tbl::kColumnBit | 0);
  ASSERT_EQ(_ui_krn_class_do_operation(t, UI_drag_leave_Op), 0);
}

}  // namespace
}  // namespace table_screen

namespace table_screen {
namespace {

TEST_F(TableScreenTest, InATableOfManyComponentsOneScrolledAwayGivesUpItsWindow) {
  constexpr int kMany = 260;
  const DBHandle t = grid_table(kMany, 1, kNarrow + "(t.VisibleRows 4)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  for (int r = 0; r < kMany; ++r)
    ASSERT_EQ(op(t, UI_cell_index_add_component_Op,
                 {r, 0, word(("b" + std::to_string(r)).c_str()), word("Label"), UI_attach_left_Attr, 1,
                  UI_attach_right_Attr, 1, UI_attach_top_Attr, 1, UI_attach_bottom_Attr, 1, 0}),
              0);
  tbl::table_update(t, tbl::kUpdateAll);
  pump();
  const DBHandle first = find(t, "b0");
  ASSERT_NE(first, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_is_realized(first), 1);
  tbl::table_scroll_rows(t, 0, 0, get(t, UI_bottom_pos_Attr), true);
  pump();
  EXPECT_EQ(_ui_krn_is_realized(first), 0);
  EXPECT_EQ(get(first, UI_x_Attr), tbl::kUnplaced);
}

}  // namespace
}  // namespace table_screen

namespace table_screen {
namespace {

// A Label that is not realized knows no natural size yet; laid out at that
// size it would stay hidden for good once scrolled away and back.
TEST_F(TableScreenTest, AComponentWithoutANaturalSizeFillsItsCellWhenItComesBack) {
  constexpr int kMany = 260;
  const DBHandle t = grid_table(kMany, 1, kNarrow + "(t.VisibleRows 4)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  for (int r = 0; r < kMany; ++r)
    ASSERT_EQ(op(t, UI_cell_index_add_component_Op, {r, 0, word(("b" + std::to_string(r)).c_str()), word("Label")}), 0);
  tbl::table_update(t, tbl::kUpdateAll);
  pump();
  const DBHandle first = find(t, "b0");
  ASSERT_NE(first, DB_HANDLE_ERROR);
  tbl::table_scroll_rows(t, 0, 0, get(t, UI_bottom_pos_Attr), true);
  pump();
  ASSERT_EQ(_ui_krn_is_realized(first), 0);
  tbl::table_scroll_rows(t, 0, 0, 0, true);
  pump();
  const tbl::Rect cell = cell_rect(t, 0);
  EXPECT_EQ(_ui_krn_is_realized(first), 1);
  EXPECT_NE(get(first, UI_x_Attr), tbl::kUnplaced);
  EXPECT_GT(get(first, UI_width_Attr), 0);
  EXPECT_LE(get(first, UI_width_Attr), cell.w);
  EXPECT_GT(get(first, UI_height_Attr), 0);
  EXPECT_LE(get(first, UI_height_Attr), cell.h);
}

}  // namespace
}  // namespace table_screen

namespace table_screen {
namespace {

// Drop feedback inverts the screen over the table while a drag is over
// it; a repaint of the table in between takes the feedback away first and
// puts it back after. Only a system that repaints at once shows it at the
// redraw itself.
TEST_F(TableScreenTest, DropFeedbackOverTheTableOutlivesItsRedraw) {
  const DBHandle t =
      grid_table(6, 2, kNarrow + "(t.VisibleRows 6) (t.ValidDragSite 1) (t.ValidDropSite 1) (t.ValidDropTypes 8)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  wait_ms(_ui_get_double_click_time() + 1);
  move_to(cell_point(t, 0));
  button(true);
  move_to(cell_point(t, 4));
  move_to(cell_point(t, 6));
  ASSERT_EQ(_ui_dnd_target(), t);
  const tbl::Rect r = cell_rect(t, 8);
  const Picture before = snap(t);
  // The screen as it is now, nothing repainted first.
  const auto now = [&] {
    plat::Pixels px;
    const HWND top = top_of(t);
    EXPECT_TRUE(plat::window_pixels(top, true, px));
    RECT wr{};
    GetWindowRect(top, &wr);
    const POINT at = on_screen(t, r.x + r.w / 2, r.y + 4);
    const size_t i = static_cast<size_t>((at.y - wr.top) * px.width + at.x - wr.left);
    return i < px.argb.size() ? px.argb[i] & 0xFFFFFF : 0u;
  };
  // Drawn on the dialog's window, the feedback reaches over the table's
  // windows only when that window does not clip its children.
  const HWND top = top_of(t);
  const LONG_PTR style = GetWindowLongPtrW(top, GWL_STYLE);
  SetWindowLongPtrW(top, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_CLIPCHILDREN));
  const uint32_t plain = before.at(r.x + r.w / 2, r.y + 4);
  const POINT at = on_screen(t, r.x + r.w / 2, r.y + 2);
  ui_rect_t band{at.x - 6, at.y, 12, 6};
  const DBHandle desktop = _ui_krn_get_desktop();
  _ui_krn_class_do_operation(desktop, UI_fill_rects_Op, static_cast<void*>(&band), 1);
  const uint32_t shown = now();
  EXPECT_EQ(shown, plain ^ 0xFFFFFFu);
  tbl::table_update(t, tbl::kUpdateCells);
  pump();
  EXPECT_EQ(now(), shown);
  _ui_krn_class_do_operation(desktop, UI_fill_rects_Op, static_cast<void*>(&band), 1);
  EXPECT_EQ(now(), plain);
  SetWindowLongPtrW(top, GWL_STYLE, style);
  key(VK_ESCAPE);
  button(false);
}

}  // namespace
}  // namespace table_screen
