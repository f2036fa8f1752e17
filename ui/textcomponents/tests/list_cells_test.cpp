// A List below whole attributes, through its operations: a cell's label
// field and child component, a column's label, width and arrow, a group's
// attributes and deletion; the point and text queries.
#include "ctwcfun/wstrfun.h"
#include "list_fixture.h"
#include "rtlcore/memmgr.h"
#include "uikernel/arglist.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/relations.h"

namespace list_tests {
namespace {

// An operation's result and what it said.
template <typename... A>
int op(DBHandle l, int operation, std::string* said, A... args) {
  // Opened before the operation and still open during the pump, so messages raised while the List
  // redraws are collected together with those of the call itself.
  zvt::CaptureStd capture(2);
  // The arguments are passed on as given, so the caller must match what the operation expects:
  // texts of the right width, addresses for answers, and the closing 0 after attribute pairs.
  const int result = _ui_krn_do_operation(l, operation, args...);
  pump();
  if (said != nullptr) *said = list_lines(capture.text());
  return result;
}

// Three outcomes stay distinguishable: a refusal gives "<refused>", a missing field gives an empty
// text, and anything else is the field. The inquired text is the caller's, hence the copy before
// freemem.
std::u16string cell_label(DBHandle l, int item, int column) {
  char16_t* text = nullptr;
  if (op(l, UI_cell_index_inquire_Op, nullptr, item, column, UI_label_Attr, &text, 0) != 0)
    return u"<refused>";
  std::u16string out = text != nullptr ? text : u"";
  freemem(text);
  return out;
}

// An empty result means that the cell exists and holds no child; a cell outside the List would
// give "<refused>".
std::string cell_component(DBHandle l, int item, int column) {
  char* name = nullptr;
  if (op(l, UI_cell_index_inquire_Op, nullptr, item, column, UI_component_Attr, &name, 0) != 0)
    return "<refused>";
  std::string out = name != nullptr ? name : "";
  freemem(name);
  return out;
}

// Three items with two, one and three tab-separated fields, so the tests have both filled cells
// and cells beyond the end of an item's label.
const std::string kColumns = "(l.Names " + texts({"a", "b", "c"}) + ") (l.Labels " +
                             texts({"a\tb", "c", "d\te\tf"}) + ") (l.TabStops 4 8 12) ";

TEST_F(ListTest, ACellsLabelIsItsFieldOfTheItemsLabel) {
  const DBHandle l = list(kColumns);
  ASSERT_NE(l, DB_HANDLE_ERROR);
  EXPECT_EQ(cell_label(l, 0, 1), u"b");
  // Item 1 has the single field "c", but column 2 is a valid column, so the answer is empty text.
  // The two lines below leave the List, by item and by column, and are refused.
  EXPECT_EQ(cell_label(l, 1, 2), u"");
  EXPECT_EQ(cell_label(l, 3, 0), u"<refused>");
  EXPECT_EQ(cell_label(l, 0, 9), u"<refused>");
  std::string said;
  ASSERT_EQ(op(l, UI_cell_index_modify_Op, &said, 0, 3, UI_label_Attr, u"x", 0), 0) << said;
  // Item 0 had two fields. Writing field 3 first pads the label with an empty field 2, which is
  // why two tabs stand between b and x.
  EXPECT_EQ(wide(l, UI_labels_Attr)[0], u"a\tb\t\tx");
  // A bitmap cannot be changed through a cell. The call fails as a whole, and the message names
  // the attribute.
  EXPECT_EQ(op(l, UI_cell_index_modify_Op, &said, 0, 1, UI_bitmap_Attr, "x.png", 0), -1);
  EXPECT_NE(said.find("List CellModify: Cannot modify Bitmap\n"), std::string::npos) << said;
}

TEST_F(ListTest, AColumnsWidthLabelAndArrowAreItsOwn) {
  const DBHandle l = list(kColumns + "(l.ListType 1) (l.ColumnLabel \"One\tTwo\")");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  std::string said;
  // The stops are pixel positions, counted from the left decoration, while the widths set below
  // are in characters. That is why the results are compared by direction and difference and not
  // with fixed numbers.
  const std::vector<int> before = ints(l, kColumnStops);
  ASSERT_EQ(op(l, UI_column_index_modify_Op, &said, 0, UI_width_Attr, 6, 0), 0) << said;
  const std::vector<int> after = ints(l, kColumnStops);
  ASSERT_EQ(after.size(), before.size());
  // Column 0 is six characters wide; the columns right of it move along.
  EXPECT_GT(after[0], before[0]);
  // Column 1 keeps its own width: its right and left edges moved by the same amount when column 0
  // grew from 4 to 6 characters.
  EXPECT_EQ(after[1] - after[0], before[1] - before[0]);
  EXPECT_EQ(op(l, UI_column_index_modify_Op, &said, 1, UI_width_Attr, 512, 0), 0) << said;
  EXPECT_EQ(op(l, UI_column_index_modify_Op, &said, 1, UI_width_Attr, 513, 0), -1);
  EXPECT_NE(said.find("List ColumnModify: _Width must be <= 512, modifying List: l@"),
            std::string::npos)
      << said;
  // Column 0's header cell's right end, where a sorted column shows its
  // arrow.
  const auto header_end = [&] {
    // Takes a new picture at each call and reads the stops again, so two results can be compared
    // as long as the column's width is not changed between the calls.
    const Picture p = snap(l);
    std::vector<uint32_t> out;
    const int right = get(l, UI_left_decor_dim_Attr) + ints(l, kColumnStops)[0];
    const int top = get(l, UI_top_decor_dim_Attr);
    // The compared area is a square with the header's height as its side, flush with column 0's
    // right edge. Pixels are gathered row by row, so equal vectors mean equal pictures.
    for (int y = top; y < top + get(l, kHeaderHeight); ++y)
      for (int x = right - get(l, kHeaderHeight); x < right; ++x) out.push_back(p.at(x, y));
    return out;
  };
  // Must come after the width changes above, since they move the area being read, and before any
  // arrow is set, as it is the reference for both comparisons.
  const std::vector<uint32_t> unsorted = header_end();
  // Two attributes of one column in a single call. The inquiry further down asks for both in the
  // same way, so a column operation has to work through all pairs up to the 0.
  ASSERT_EQ(
      op(l, UI_column_index_modify_Op, &said, 1, UI_sort_arrow_Attr, 2, UI_label_Attr, u"Size", 0),
      0)
      << said;
  EXPECT_EQ(header_end(), unsorted) << "column 1's arrow is not column 0's";
  ASSERT_EQ(op(l, UI_column_index_modify_Op, &said, 0, UI_sort_arrow_Attr, 1, 0), 0) << said;
  EXPECT_NE(header_end(), unsorted);
  int arrow = -1;
  char16_t* label = nullptr;
  ASSERT_EQ(op(l, UI_column_index_inquire_Op, &said, 1, UI_sort_arrow_Attr, &arrow, UI_label_Attr,
               &label, 0),
            0);
  EXPECT_EQ(arrow, 2);
  EXPECT_EQ(std::u16string(label), u"Size");
  freemem(label);
  int width = -1;
  ASSERT_EQ(op(l, UI_column_index_inquire_Op, &said, 1, UI_width_Attr, &width, 0), 0);
  EXPECT_EQ(width, 4) << "from TabStops, in characters";
}

TEST_F(ListTest, GroupAttributesLiveInArraysOnlyWhileSomeGroupNeedsThem) {
  // Each of the five items begins a group of its own, so group indexes 0 to 4 match item indexes
  // and each state can be traced to one group.
  const DBHandle l = list("(l.Names " + texts({"a", "b", "c", "d", "e"}) + ") (l.GroupNames " +
                          texts({"g0", "g1", "g2", "g3", "g4"}) + ") (l.GroupItems " +
                          texts({"a", "b", "c", "d", "e"}) + ")");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  std::string said;
  ASSERT_EQ(op(l, UI_group_index_modify_Op, &said, 2, UI_expanded_Attr, 0, 0), 0) << said;
  // Collapsing one group creates the array, and the others are filled in as expanded: only index 2
  // is 0.
  EXPECT_EQ(ints(l, UI_group_states_Attr), (std::vector<int>{1, 1, 0, 1, 1}));
  // Index -1 addresses every group. Once all are expanded again the states say nothing beyond the
  // default, and the array is expected to be gone, not to hold five ones.
  ASSERT_EQ(op(l, UI_group_index_modify_Op, &said, -1, UI_expanded_Attr, 1, 0), 0) << said;
  EXPECT_EQ(ints(l, UI_group_states_Attr), std::vector<int>{});
  // A taken name is reported, the rest still applied, the result 0.
  ASSERT_EQ(op(l, UI_group_modify_Op, &said, "g1", UI_name_Attr, "g3", UI_label_Attr, u"One", 0),
            0);
  EXPECT_NE(said.find("already contains a group named g3"), std::string::npos) << said;
  EXPECT_EQ(wide(l, UI_group_labels_Attr)[1], u"One");
  int expanded = -1, index = -1;
  char* name = nullptr;
  ASSERT_EQ(op(l, UI_group_inquire_Op, &said, "g3", UI_expanded_Attr, &expanded, UI_index_Attr,
               &index, UI_name_Attr, &name, 0),
            0)
      << said;
  EXPECT_EQ(expanded, 1);
  // Looking up "g3" still finds index 3. Had the refused rename of g1 gone through, the name would
  // have matched at index 1 first.
  EXPECT_EQ(index, 3);
  EXPECT_STREQ(name, "g3");
  freemem(name);
  // Help and user data for one group, then for all (-1).
  static int data = 0;
  ASSERT_EQ(op(l, UI_group_index_modify_Op, &said, 4, UI_help_text_Attr, u"\u0100 help",
               UI_user_data_Attr, &data, 0),
            0)
      << said;
  // U+0100 does not fit in one byte, so this text would come back changed if help passed through a
  // narrow string on its way.
  EXPECT_EQ(wide(l, UI_group_help_text_Attr)[4], u"\u0100 help");
  void* back = nullptr;
  ASSERT_EQ(op(l, UI_group_index_inquire_Op, &said, 4, UI_user_data_Attr, &back, 0), 0) << said;
  EXPECT_EQ(back, &data);
  ASSERT_EQ(op(l, UI_group_index_inquire_Op, &said, 3, UI_user_data_Attr, &back, 0), 0) << said;
  // Group 3 never got user data. Now that an array exists for group 4, its neighbours must answer
  // null rather than be refused.
  EXPECT_EQ(back, nullptr);
  ASSERT_EQ(op(l, UI_group_index_modify_Op, &said, -1, UI_user_data_Attr, nullptr, 0), 0) << said;
  // Counts the stored array itself, which an inquiry for one group could not tell apart from an
  // array full of nulls.
  EXPECT_EQ(_ui_attr_count(l, 720), 0) << "every group back to none";
  EXPECT_EQ(op(l, UI_group_modify_Op, &said, "nope", UI_expanded_Attr, 0, 0), -1);
  EXPECT_NE(said.find("does not contain a group named nope"), std::string::npos) << said;
}

TEST_F(ListTest, DeletingGroupsKeepsEveryItem) {
  // GroupItems names the item at which each group begins: g starts at a, h at b and therefore also
  // covers c, and k starts at d.
  const DBHandle l = list("(l.Names " + texts({"a", "b", "c", "d"}) + ") (l.GroupNames " +
                          texts({"g", "h", "k"}) + ") (l.GroupItems " + texts({"a", "b", "d"}) +
                          ") (l.GroupLabels " + texts({"G", "H", "K"}) + ")");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  std::string said;
  // Puts the focus on d, inside group k, so that the deletion below touches the group holding the
  // focus.
  ASSERT_EQ(modify(l, {UI_focus_item_Attr, 3}, &said), 0) << said;
  static const char* const kGone[] = {"k", "h"};
  // The count comes before the array, and the names are deliberately not in the List's order, so
  // each has to be looked up by itself while indexes shift.
  ASSERT_EQ(op(l, UI_delete_groups_Op, &said, 2, kGone), 0) << said;
  EXPECT_EQ(strings(l, UI_group_names_Attr), std::vector<std::string>{"g"});
  EXPECT_EQ(wide(l, UI_group_labels_Attr), std::vector<std::u16string>{u"G"});
  EXPECT_EQ(strings(l, UI_names_Attr), (std::vector<std::string>{"a", "b", "c", "d"}));
  // The focus returns to the first item, although d, which had it, is still in the List.
  EXPECT_EQ(get(l, UI_focus_item_Attr), 0);
  // An unknown name deletes nothing.
  static const char* const kUnknown[] = {"g", "zz"};
  // The known name comes first in the array. That g survives shows that all names are checked
  // before anything is deleted.
  EXPECT_EQ(op(l, UI_delete_groups_Op, &said, 2, kUnknown), -1);
  EXPECT_EQ(strings(l, UI_group_names_Attr), std::vector<std::string>{"g"});
}

TEST_F(ListTest, ACellHoldsOneChildAndAClearedCellNone) {
  const DBHandle l = list(kColumns + "(l.VisibleRows 3)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  std::string said;
  // Added to the List without a cell. They are its children from now on, but a cell shows one only
  // after naming it.
  for (const char* name : {"first", "second"})
    ASSERT_EQ(op(l, UI_add_component_Op, &said, name, "Label", UI_label_Attr, u"x", 0), 0) << said;
  const DBHandle first = find(l, "first"), second = find(l, "second");
  ASSERT_NE(first, DB_HANDLE_ERROR);
  ASSERT_EQ(op(l, UI_cell_index_modify_Op, &said, 1, 1, UI_component_Attr, "first", 0), 0) << said;
  EXPECT_EQ(cell_component(l, 1, 1), "first");
  // Filled as x, y, width and height. The same layout is used by the item rectangle and by the
  // display text query in the other tests.
  int cell[4] = {};
  ASSERT_EQ(op(l, UI_cell_index_inquire_Op, &said, 1, 1, UI_rectangle_Attr, cell, 0), 0);
  EXPECT_GT(cell[2], 0);
  // In its cell: at the column's left edge, centred in the row.
  EXPECT_EQ(get(first, UI_x_Attr), cell[0]);
  // Centring divides an odd remainder by two, so one pixel of tolerance is allowed above the cell
  // and, on the next line, below it.
  EXPECT_GE(get(first, UI_y_Attr), cell[1] - 1);
  EXPECT_LE(get(first, UI_y_Attr) + get(first, UI_height_Attr), cell[1] + cell[3] + 1);
  // A second child takes the cell; the first leaves the view.
  ASSERT_EQ(op(l, UI_cell_index_modify_Op, &said, 1, 1, UI_component_Attr, "second", 0), 0) << said;
  EXPECT_EQ(cell_component(l, 1, 1), "second");
  // The displaced child is not destroyed. It is moved up until its lower edge is at or above 0,
  // and could be named by a cell again.
  EXPECT_LE(get(first, UI_y_Attr) + get(first, UI_height_Attr), 0);
  EXPECT_EQ(get(second, UI_x_Attr), cell[0]);
  // Cleared: the cell names nothing, and redrawing asks nothing of it.
  ASSERT_EQ(op(l, UI_cell_index_modify_Op, &said, 1, 1, UI_component_Attr, "", 0), 0) << said;
  EXPECT_EQ(cell_component(l, 1, 1), "");
  // Changes an unrelated cell to make the List redraw. The empty message text afterwards shows
  // that the cleared cell no longer leads to a search for a child.
  ASSERT_EQ(op(l, UI_cell_index_modify_Op, &said, 0, 0, UI_label_Attr, u"z", 0), 0);
  EXPECT_EQ(said, "");
  EXPECT_EQ(op(l, UI_cell_index_modify_Op, &said, 0, 0, UI_component_Attr, "nobody", 0), -1);
  EXPECT_NE(said.find("has no child named nobody"), std::string::npos) << said;
}

TEST_F(ListTest, AnItemNamesItsChildAndItsRectangle) {
  const DBHandle l = list(kColumns + "(l.VisibleRows 3)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  std::string said;
  ASSERT_EQ(op(l, UI_add_component_Op, &said, "tag", "Label", UI_label_Attr, u"t", 0), 0) << said;
  ASSERT_EQ(op(l, UI_item_modify_Op, &said, "c", UI_component_Attr, "tag", 0), 0) << said;
  char* name = nullptr;
  int rect[4] = {};
  ASSERT_EQ(
      op(l, UI_item_inquire_Op, &said, "c", UI_component_Attr, &name, UI_rectangle_Attr, rect, 0),
      0)
      << said;
  EXPECT_STREQ(name, "tag");
  freemem(name);
  const int h = get(l, kCellHeight);
  // The List has no column labels and no groups here, so the third item begins exactly two rows
  // below the top decoration.
  EXPECT_EQ(rect[1], get(l, UI_top_decor_dim_Attr) + 2 * h);
  EXPECT_EQ(rect[3], h);
  EXPECT_EQ(cell_component(l, 2, 0), "tag") << "the item's child sits in its first cell";
  // Refusals name what is wrong.
  EXPECT_EQ(op(l, UI_item_modify_Op, &said, "c", UI_component_Attr, "nobody", 0), -1);
  EXPECT_NE(said.find("List ItemModify: "), std::string::npos) << said;
  EXPECT_NE(said.find("has no child named nobody"), std::string::npos) << said;
  // The id is chosen so that no message has it. The text prints it in hexadecimal without a
  // prefix, which is the form the search below must use.
  EXPECT_EQ(op(l, UI_item_modify_Op, &said, "c", UI_label_msg_id_Attr, 0x7ffffff1, 0), -1);
  EXPECT_NE(said.find("Cannot find message id 7ffffff1 found modifying component: "),
            std::string::npos)
      << said;
}

TEST_F(ListTest, APointNamesTheItemUnderItAndATextItsSize) {
  const DBHandle l = list("(l.Names " + texts({"a", "b", "c"}) + ") (l.VisibleRows 3)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  const int h = get(l, kCellHeight), top = get(l, UI_top_decor_dim_Attr);
  struct Case {
    int y;
    const char* name;
  };
  // The middle of the first row, the middle of the third, and one pixel above the rows. The last
  // shows that a miss is answered with a null name and still a result of 0.
  const Case cases[] = {{top + h / 2, "a"}, {top + 2 * h + h / 2, "c"}, {top - 1, nullptr}};
  for (const Case& k : cases) {
    POINT at{get(l, UI_width_Attr) / 2, k.y};
    char* name = nullptr;
    ASSERT_EQ(op(l, UI_get_item_from_position_Op, nullptr, &at, &name), 0);
    // EXPECT_STREQ accepts null on both sides as equal and null against a text as different, so
    // the miss needs no separate branch.
    EXPECT_STREQ(name, k.name) << k.y;
    freemem(name);
  }
  int size[2] = {};
  ASSERT_EQ(op(l, UI_get_string_size_Op, nullptr, u"WWWW", size), 0);
  int one[2] = {};
  ASSERT_EQ(op(l, UI_get_string_size_Op, nullptr, u"WW", one), 0);
  // The answer is width, then height. Four letters must be wider than two but no taller, which
  // holds for any font and needs no fixed pixel numbers.
  EXPECT_GT(size[0], one[0]);
  EXPECT_EQ(size[1], one[1]);
  EXPECT_EQ(op(l, UI_get_string_size_Op, nullptr, nullptr, size), -1);
}

// Callers add the full message to the failure output themselves, because a bool alone would not
// show what was said instead.
bool says(const std::string& said, const char* text) {
  return said.find(text) != std::string::npos;
}

TEST_F(ListTest, ObsoleteOperationsSayWhatReplacedThemAndWorkByName) {
  const DBHandle l = list("(l.Names " + texts({"a", "b", "c"}) + ") (l.Labels " +
                          texts({"A", "B", "C"}) + ") (l.ListType 2) (l.VisibleRows 3)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  std::string said;
  // Done twice because the notice must come at each call, not just at the first use in the
  // process.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(op(l, UI_change_item_label_Op, &said, "b", u"Bee"), 0) << said;
    EXPECT_TRUE(says(said, "List UI_change_item_label_Op is obsolete - use UI_item_modify_Op"))
        << round << said;
  }
  EXPECT_EQ(wide(l, UI_labels_Attr), (std::vector<std::u16string>{u"A", u"Bee", u"C"}));
  ASSERT_EQ(op(l, UI_set_item_state_Op, &said, "c", 1), 0) << said;
  EXPECT_TRUE(says(said, "List UI_set_item_state_Op is obsolete - use UI_item_modify_Op")) << said;
  EXPECT_EQ(ints(l, UI_item_states_Attr), (std::vector<int>{0, 0, 1}));
  int state = -1;
  ASSERT_EQ(op(l, UI_get_item_state_Op, &said, "c", &state), 0) << said;
  EXPECT_TRUE(says(said, "List UI_get_item_state_Op is obsolete - use UI_item_inquire_Op")) << said;
  EXPECT_EQ(state, 1);
  int rect[4] = {};
  ASSERT_EQ(op(l, UI_get_item_rect_Op, &said, "c", rect), 0) << said;
  EXPECT_TRUE(says(said, "List UI_get_item_rect_Op is obsolete - use UI_item_inquire_Op")) << said;
  // The old operation fills the same four numbers as the rectangle attribute: item c is the third
  // row, so its top lies two rows below the decoration.
  EXPECT_EQ(rect[1], get(l, UI_top_decor_dim_Attr) + 2 * get(l, kCellHeight));
  // An unknown name fails as the replacement does.
  EXPECT_EQ(op(l, UI_change_item_label_Op, &said, "zz", u"Z"), -1);
  EXPECT_TRUE(says(said, "does not contain an item named zz")) << said;
}

// What get_display_text answered at a point.
struct Shown {
  std::vector<int> rect;
  std::u16string text, help;
  // Tells a null answer from an empty one: text and help become empty in either case, but this is
  // true if at least one pointer came back.
  bool texts = false;
};
Shown shown_at(DBHandle l, int x, int y) {
  POINT at{x, y};
  // Starts at -1 so that a rectangle of four zeros is known to have been written by the operation
  // and not left over.
  int rect[4] = {-1, -1, -1, -1};
  char16_t* text = nullptr;
  char16_t* help = nullptr;
  Shown out;
  // The operation succeeds even where nothing lies under the point; the absence is told by the
  // rectangle and the null texts. EXPECT is used because the function returns a value.
  EXPECT_EQ(op(l, UI_get_display_text_Op, nullptr, &at, rect, &text, &help), 0);
  out.rect.assign(rect, rect + 4);
  out.texts = text != nullptr || help != nullptr;
  out.text = text != nullptr ? text : u"";
  out.help = help != nullptr ? help : u"";
  freemem(text);
  freemem(help);
  return out;
}

TEST_F(ListTest, DisplayTextNamesTheColumnHeadingOrItemUnderAPoint) {
  const DBHandle l =
      list("(l.Names " + texts({"a", "b", "c"}) + ") (l.Labels " + texts({"A\tx", "B\ty", "C\tz"}) +
           ") (l.ListType 1) (l.ColumnLabel \"One\tTwo\") (l.TabStops 10) (l.HelpText "
           "\"Pick one\") (l.GroupNames \"g\") (l.GroupLabels \"Group\") (l.GroupHelpText \"Its "
           "items\") (l.GroupItems \"b\") (l.VisibleRows 6)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  const int top = get(l, UI_top_decor_dim_Attr), header = get(l, kHeaderHeight);
  // Four pixels inside the left edge, so the x position stays within the first column for each
  // point asked about.
  const int h = get(l, kCellHeight), x = get(l, UI_left_decor_dim_Attr) + 4;
  ASSERT_GT(header, 0);
  constexpr int kHeadingHeight = 585;
  const int heading = get(l, kHeadingHeight);
  ASSERT_GT(heading, 0);
  // The points go from top to bottom: the header, row a, the group's heading, then rows b and c.
  // The heading follows a because GroupItems names b as the group's first item.
  const Shown column = shown_at(l, x, top + header / 2);
  EXPECT_EQ(column.text, u"One");
  EXPECT_EQ(column.rect[1], top);
  EXPECT_EQ(column.rect[3], header);
  const Shown item = shown_at(l, x, top + header + h / 2);
  // The whole label comes back, tab included, although the point lies in the first column. The
  // header differs: it answers with the one column's text.
  EXPECT_EQ(item.text, u"A\tx");
  EXPECT_EQ(item.help, u"Pick one") << "an item without help of its own";
  EXPECT_EQ(item.rect[1], top + header);
  EXPECT_EQ(item.rect[3], h);
  const Shown group = shown_at(l, x, top + header + h + heading / 2);
  EXPECT_EQ(group.text, u"Group");
  EXPECT_EQ(group.help, u"Its items");
  EXPECT_EQ(group.rect[3], heading);
  // The content ends three rows and one heading below the header. This point lies five rows
  // further down, so neither an item nor a heading can be under it.
  const Shown nothing = shown_at(l, x, top + header + 2 * h + heading + 6 * h);
  EXPECT_EQ(nothing.rect, (std::vector<int>{0, 0, 0, 0}));
  EXPECT_FALSE(nothing.texts);
}

// A child made or copied straight into a cell: the cell names it and it
// lies in the cell; a cell outside the List makes nothing.
TEST_F(ListTest, AChildMadeOrCopiedForACellTakesTheCell) {
  std::string made;
  const DBHandle source = dialog("(Label tag)", "(Rows 1) (Cols 1) tag", "(tag.Label \"Tag\")", &made);
  ASSERT_NE(source, DB_HANDLE_ERROR) << made;
  // Copies name their source by device name and component name, not by handle, so the source
  // dialog has to stay alive until they are done.
  const std::string device = db_key_name(source);
  const DBHandle l = list(kColumns + "(l.VisibleRows 3)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  std::string said;
  // Item and column come first, then the new child's name and class, then its attributes closed by
  // 0. Unlike the add and modify steps used elsewhere, one call both makes the child and fills the
  // cell.
  ASSERT_EQ(op(l, UI_cell_index_add_component_Op, &said, 2, 1, "made", "Label", UI_label_Attr, u"m", 0), 0)
      << said;
  ASSERT_EQ(op(l, UI_cell_index_copy_component_Op, &said, 0, 2, device.c_str(), "tag", "copied"), 0) << said;
  struct Placed {
    const char* name;
    int item, column;
  } const placed[] = {{"made", 2, 1}, {"copied", 0, 2}};
  for (const Placed& p : placed) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(cell_component(l, p.item, p.column), p.name);
    const DBHandle child = find(l, p.name);
    ASSERT_NE(child, DB_HANDLE_ERROR);
    int cell[4] = {};
    ASSERT_EQ(op(l, UI_cell_index_inquire_Op, &said, p.item, p.column, UI_rectangle_Attr, cell, 0), 0);
    EXPECT_EQ(get(child, UI_x_Attr), cell[0]);
    EXPECT_GE(get(child, UI_y_Attr), cell[1] - 1);
  }
  // Outside the List, or a refused copy: nothing is made.
  EXPECT_EQ(op(l, UI_cell_index_add_component_Op, &said, 3, 0, "late", "Label", 0), -1);
  EXPECT_EQ(find(l, "late"), DB_HANDLE_ERROR);
  EXPECT_EQ(op(l, UI_cell_index_copy_component_Op, &said, 1, 0, device.c_str(), "nobody", "x"), -1);
  EXPECT_TRUE(says(said, "Could not find component named <nobody> in device <")) << said;
  // A refused copy must leave its target untouched: the cell still exists and names no child.
  EXPECT_EQ(cell_component(l, 1, 0), "");
}

TEST_F(ListTest, ACopiedComponentBecomesAChildForACell) {
  std::string made;
  const DBHandle source = dialog("(Label tag) (MenuBar inner)", "(Rows 1 1) (Cols 1) tag inner",
                                 "(tag.Label \"Tag\")", &made);
  ASSERT_NE(source, DB_HANDLE_ERROR) << made;
  const std::string device = db_key_name(source);
  const DBHandle l = list(kColumns + "(l.VisibleRows 3)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  std::string said;
  // This form takes no cell, so the copy becomes a child that no cell names yet. The cell
  // operation below then places it by its name.
  ASSERT_EQ(op(l, UI_copy_component_Op, &said, device.c_str(), "tag", "copy"), 0) << said;
  const DBHandle copy = find(l, "copy");
  ASSERT_NE(copy, DB_HANDLE_ERROR);
  EXPECT_EQ(get(copy, UI_x_Attr), -32768) << "the List places it";
  ASSERT_EQ(op(l, UI_cell_index_modify_Op, &said, 1, 0, UI_component_Attr, "copy", 0), 0) << said;
  EXPECT_EQ(cell_component(l, 1, 0), "copy");
  struct Refusal {
    const char* device;
    const char* component;
    const char* name;
    const char* message;
  };
  // Each row breaks one condition: a missing device, component or new name, an unknown component,
  // a name already taken, and a class the List does not accept. The row with the taken name works
  // only because "copy" was made above.
  const Refusal refusals[] = {
      {nullptr, "tag", "x", "List CopyComponent: Source device name is NULL"},
      {device.c_str(), nullptr, "x", "List CopyComponent: Source component name is NULL"},
      {device.c_str(), "nobody", "x", "Could not find component named <nobody> in device <"},
      {device.c_str(), "tag", nullptr, "List CopyComponent: New component name is NULL"},
      {device.c_str(), "tag", "copy", "List CopyComponent: A component called \"copy\" already"},
      {device.c_str(), "inner", "x", "List CopyComponent: MenuBar is not a valid component class"},
  };
  // The null entries go through members of type const char*, so the operation receives them as
  // pointers, just like the valid names beside them.
  for (const Refusal& r : refusals) {
    EXPECT_EQ(op(l, UI_copy_component_Op, &said, r.device, r.component, r.name), -1) << r.message;
    EXPECT_TRUE(says(said, r.message)) << said;
  }
}

}  // namespace
}  // namespace list_tests
