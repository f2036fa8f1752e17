// How a managed List measures itself: column stops from TabStops and
// DefaultTab, the cell and preferred sizes, computed image sizes, and the
// changes a managed List refuses.
#include "list_fixture.h"
#include "uikernel/op_ids.h"
#include "uistyles/richtext.h"

namespace list_tests {
namespace {

TEST_F(ListTest, ColumnStopsFollowTabStopsThenDefaultTab) {
  // Four columns but only two tab stops, at 10 and 30, so the third stop has to come from
  // DefaultTab.
  const DBHandle l =
      list("(l.Names " + texts({"a"}) + ") (l.Labels \"1\t2\t3\t4\") " +
           "(l.ListType 1) (l.ColumnLabel \"A\tB\") (l.TabStops 10 30) " + "(l.DefaultTab 10)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_krn_is_managed(l), 1);
  const std::vector<int> stops = ints(l, kColumnStops);
  ASSERT_EQ(stops.size(), 4u);
  // Twenty characters between the given stops, ten beyond them.
  const int twenty = stops[1] - stops[0];
  ASSERT_GT(twenty, 0);
  EXPECT_EQ(stops[2] - stops[1], twenty / 2);
  // Twenty characters must take a whole number of units each.
  EXPECT_EQ(twenty % 20, 0);
  // The last column takes the rest of the cell.
  EXPECT_LT(stops[3], 0);
  // The last stop is no position: it holds the cell's width, negated.
  EXPECT_EQ(-stops[3], get(l, kCellWidth));
}

TEST_F(ListTest, ThePreferredSizeCountsCharactersAndRows) {
  const std::string items = "(l.Names " + texts({"a", "b"}) + ") ";
  // The two Lists differ only in columns and rows, so margins and borders cancel out in the
  // differences below: 6 - 3 leaves three rows, and 20 - 10 leaves ten characters.
  const DBHandle small = list(items + "(l.Columns 10) (l.VisibleRows 3)");
  const DBHandle large = list(items + "(l.Columns 20) (l.VisibleRows 6)");
  ASSERT_NE(small, DB_HANDLE_ERROR);
  ASSERT_NE(large, DB_HANDLE_ERROR);
  const int row = get(small, kCellHeight);
  ASSERT_GT(row, 0);
  EXPECT_EQ(get(large, kCellHeight), row);
  EXPECT_EQ(get(large, UI_height_Attr) - get(small, UI_height_Attr), 3 * row);
  const int ten = get(large, UI_width_Attr) - get(small, UI_width_Attr);
  EXPECT_GT(ten, 0);
  EXPECT_EQ(ten % 10, 0);
}

TEST_F(ListTest, AnItemImageSetsTheComputedImageWidth) {
  const DBHandle l = list("(l.Names " + texts({"a", "b"}) + ")");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  // Without images the width reads -32768, meaning that none is set.
  EXPECT_EQ(get(l, UI_image_width_Attr), -32768);
  const int row = get(l, kCellHeight);
  const char* image = "UI CheckButton sel image";
  ASSERT_EQ(_ui_krn_class_do_operation(l, UI_insert_item_Op, "b", "c", UI_bitmap_Attr, image, 0),
            0);
  SIZE size{};
  ASSERT_EQ(_ui_elem_image_size(image, get(l, UI_style_id_Attr), 68, &size), 0);
  ASSERT_GT(size.cx, 0);
  // The retrieved value carries 0x10000 on top of the size to mark it as computed; an image 13
  // wide would read 0x1000D.
  EXPECT_EQ(get(l, UI_image_width_Attr), 0x10000 | size.cx);
  EXPECT_EQ(get(l, UI_image_height_Attr), 0x10000 | size.cy);
  EXPECT_GE(get(l, kCellHeight), std::max(row, static_cast<int>(size.cy)));
  int width = 0;
  ASSERT_EQ(_ui_krn_class_inquire(l, UI_image_width_Attr, &width, 0), 0);
  // An inquiry returns the plain size instead, unscaled and without that mark.
  EXPECT_EQ(width, _ui_unscale(size.cx));
}

TEST_F(ListTest, AManagedListKeepsItsHeaderAndSize) {
  // words holds one attribute and its value; an empty said means that no message may appear.
  struct Case {
    const char* what;
    std::vector<intptr_t> words;
    int result;
    const char* said;
  } const cases[] = {
      {"check boxes", {UI_list_type_Attr, 2}, 0, ""},
      {"a header",
       {UI_list_type_Attr, 1},
       -1,
       "Cannot modify ListType to 1 after managing List: l@"},
      {"more rows", {UI_rows_Attr, 9}, -1, "Cannot modify VisibleRows after managing List: l@"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    // Each change gets a List of its own, so a change that is accepted cannot affect the next
    // case.
    const DBHandle l = list("(l.Names " + texts({"a", "b"}) + ")");
    ASSERT_NE(l, DB_HANDLE_ERROR);
    std::string said;
    EXPECT_EQ(modify(l, {t.words[0], t.words[1]}, &said), t.result);
    if (*t.said == 0) {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_NE(said.find(t.said), std::string::npos) << said;
    }
  }
  // A resizeable one takes more rows.
  const DBHandle l = list("(l.Names " + texts({"a", "b"}) + ") (l.Resizeable True)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  std::string said;
  // The same change that was refused above; only Resizeable differs.
  EXPECT_EQ(modify(l, {UI_rows_Attr, 9}, &said), 0) << said;
  EXPECT_EQ(get(l, UI_visible_rows_Attr), 9);
}

}  // namespace
}  // namespace list_tests
