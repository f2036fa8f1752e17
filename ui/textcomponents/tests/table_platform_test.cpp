// The Table's windows (or views): nine of them live with the table, take
// its sensitivity, show and hide with their rectangles, hold the cell
// components of their panes, and keep Tab to the keyboard focus.
#include "table_screen_fixture.h"

namespace table_screen {
namespace {

// The nine windows of a table, the outer one first.
std::vector<void*> nine(DBHandle t) {
  const tbl::Parts* p = parts(t);
  std::vector<void*> out = {p->outer};
  for (void* w : p->panes->pane) out.push_back(w);
  for (void* w : p->panes->column_headers) out.push_back(w);
  for (void* w : p->panes->row_headers) out.push_back(w);
  return out;
}

bool enabled(void* w) {
  const HWND h = static_cast<HWND>(w);
  return (IsWindow(h) != FALSE ? IsWindowEnabled(h) : _uint_vwin_is_enabled(h)) != FALSE;
}

bool pane_shown(DBHandle t, int id) {
  void* w = parts(t)->panes->pane[id];
  if (views()) return static_cast<ui_view_t*>(w)->hidden == 0;
  return IsWindowVisible(static_cast<HWND>(w)) != FALSE;
}

// The pixels of a cell in one colour, its grid lines left out.
int inked(const Picture& p, DBHandle t, int position, int colour) {
  const tbl::Rect r = cell_rect(t, position);
  int n = 0;
  for (int y = r.y; y < r.y + r.h - 1; ++y)
    for (int x = r.x; x < r.x + r.w - 1; ++x) n += p.at(x, y) == rgb_of(colour) ? 1 : 0;
  return n;
}

TEST_F(TableScreenTest, AnInsensitiveTableTakesNoClickUntilItIsSensitive) {
  constexpr int kText = 21, kDisabledText = 23;
  const DBHandle t = grid_table(3, 3, "(t.Sensitive 0) (t.SelectionPolicy 1)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  if (!views()) {
    for (void* w : nine(t)) EXPECT_FALSE(enabled(w));
  }
  const Picture dim = snap(t);
  EXPECT_GT(inked(dim, t, 4, kDisabledText), 0);
  click(cell_point(t, 4));
  EXPECT_TRUE(ints(t, UI_selected_items_Attr).empty());
  ASSERT_EQ(modify(t, {UI_sensitive_Attr, 1}), 0);
  if (!views()) {
    for (void* w : nine(t)) EXPECT_TRUE(enabled(w));
  }
  // Painted again in the sensitive look.
  const Picture lit = snap(t);
  EXPECT_EQ(inked(lit, t, 4, kDisabledText), 0);
  EXPECT_GT(inked(lit, t, 4, kText), inked(dim, t, 4, kText)) << "the label in the text colour";
  click(cell_point(t, 4));
  EXPECT_EQ(ints(t, UI_selected_items_Attr), (std::vector<int>{4}));
}

TEST_F(TableScreenTest, ThePaneOfLockedRowsShowsOnlyWhileRowsAreLocked) {
  const DBHandle t = grid_table(6, 3, "(t.VisibleRows 4)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  EXPECT_TRUE(pane_shown(t, 0));
  EXPECT_FALSE(pane_shown(t, tbl::kLockedRowsFlag));
  ASSERT_EQ(modify(t, {UI_locked_rows_Attr, 2}), 0);
  EXPECT_TRUE(pane_shown(t, tbl::kLockedRowsFlag));
  EXPECT_FALSE(pane_shown(t, tbl::kLockedColumnsFlag));
  ASSERT_EQ(modify(t, {UI_locked_rows_Attr, 0}), 0);
  EXPECT_FALSE(pane_shown(t, tbl::kLockedRowsFlag));
}

// The pane (window or view) a cell component's window lives in.
void* home_of(DBHandle child) {
  auto** p = static_cast<void**>(_ui_attr_retrieve_ptr(child, UI_class_parts_Attr));
  if (p == nullptr || p[0] == nullptr) return nullptr;
  if (views()) return static_cast<ui_view_t*>(p[0])->base.parent;
  const HWND w = static_cast<HWND>(p[0]);
  return IsWindow(w) != FALSE ? GetParent(w) : _uint_vwin_get_parent(w);
}

TEST_F(TableScreenTest, AComponentInALockedRowLivesInThatPaneAndMovesWhenItScrolls) {
  const DBHandle t = grid_table(6, 3, "(t.VisibleRows 5) (t.LockedRows 2)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  std::string said;
  ASSERT_EQ(op(t, UI_cell_index_add_component_Op, {1, 1, word("b"), word("PushButton"), 0}, &said), 0) << said;
  tbl::table_update(t, tbl::kUpdateAll);
  pump();
  const DBHandle b = find(t, "b");
  ASSERT_NE(b, DB_HANDLE_ERROR);
  EXPECT_EQ(home_of(b), parts(t)->panes->pane[tbl::kLockedRowsFlag]);
  ASSERT_EQ(modify(t, {UI_locked_rows_Attr, 1}), 0);
  EXPECT_EQ(home_of(b), parts(t)->panes->pane[0]);
}

TEST_F(TableScreenTest, TabMovesTheFocusOnlyWhenTheTableLeavesItToTheDialog) {
  struct Case {
    int allow_tab;
    bool table_keeps_focus;
  };
  for (const Case k : {Case{0, false}, Case{1, true}}) {
    SCOPED_TRACE(k.allow_tab);
    const DBHandle t =
        table("(t.RowNames \"a\" \"b\") (t.ColumnNames \"x\" \"y\")", "(PushButton p)", "(Rows 1 1) (Cols 1) t p");
    ASSERT_NE(t, DB_HANDLE_ERROR);
    _ui_attr_modify_int(t, UI_allow_tab_Attr, reinterpret_cast<const void*>(static_cast<intptr_t>(k.allow_tab)));
    click(cell_point(t, 0));
    ASSERT_EQ(_ui_krn_get_focus(t), t);
    key(VK_TAB);
    EXPECT_EQ(_ui_krn_get_focus(t) == t, k.table_keeps_focus);
  }
}

}  // namespace
}  // namespace table_screen
