// The ToolBar: its items inserted, moved and deleted with their messages,
// the item it shows, its orientation, the chevron's item operations, the
// hot item, its layouts (balanced rows, fixed cells, the chevron and its
// overflow menu) and its drag button.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "toolbar_fixture.h"
#include "uikernel/geometry.h"
#include "uiresources/instances.h"
#include "uiresources/key_table.h"
#include "uiresources/trail.h"

namespace menu_tests {
namespace {

// Checks a toolbar from the outside: a case builds a dialog from resource text, drives the toolbar
// through kernel operations, attribute changes and resizes, then reads back attributes, parents
// and item names. bar() makes the dialog and keeps it in d_, which find(d_, ...) needs to reach
// the items, so a second bar() call redirects those lookups. op() and modify() pair a call's
// result with the messages it wrote, since a refusal has to show both. The suite is instantiated
// twice, so the same expectations hold with real windows and with views; sizes are therefore
// mostly compared with measured widths instead of fixed pixels.
class ToolBarTest : public ToolBarFixture {
 protected:
  // A dialog with one toolbar "tb" of the given components and resources.
  DBHandle bar(const std::string& components, const std::string& resources,
               const std::string& dialog_resources = "") {
    std::string said;
    // dialog() replaces the first NAME in this text with a fresh name, so the dialog's own name
    // has to come before any component text. The fresh name is what lets one case call bar()
    // several times. The extra dialog resources land inside the Dialog's Resources, not the
    // toolbar's.
    d_ = dialog("(Dialog NAME (Components (SubToolBar tb)) (Resources (.Layout (Grid (Rows 1) (Cols 1) tb))" +
                    dialog_resources + "))(ToolBar tb (Components " + components + ") (Resources " + resources + "))",
                &said);
    // A fatal gtest assertion needs a function returning void, so this one only records the
    // failure. The callers stop on the returned DB_HANDLE_ERROR instead.
    EXPECT_NE(d_, DB_HANDLE_ERROR) << said;
    return d_ == DB_HANDLE_ERROR ? DB_HANDLE_ERROR : find(d_, "tb");
  }
  // The names of the toolbar's items in order (sub-components left out).
  static std::vector<std::string> names(DBHandle tb) {
    char** list = nullptr;
    int count = 0;
    // The inquiry fills in both the count and the list; the same pair goes back to _ui_krn_free
    // below.
    _ui_krn_inquire(tb, UI_child_names_Attr, &count, &list, 0);
    std::vector<std::string> out;
    // Copied into strings first, because the list is released before the names are returned.
    for (int i = 0; i < count; ++i) out.emplace_back(list[i]);
    _ui_krn_free(UI_child_names_Attr, count, &list, 0);
    return out;
  }
  // An operation's result and the messages it gave.
  template <typename... A>
  static std::pair<int, std::string> op(DBHandle c, int operation, A... args) {
    // The capture starts before the operation and is read before it goes out of scope, so the text
    // holds just this call's messages. The arguments are taken by value, which turns string
    // literals into plain pointers before they reach the variadic call.
    zvt::CaptureStd capture(2);
    const int result = _ui_krn_do_operation(c, operation, args...);
    return {result, capture.text()};
  }
  // Sets one attribute: the single pair is closed by the 0 that ends the list. Pointer values come
  // in cast to intptr_t, so numbers and strings share this signature.
  static std::pair<int, std::string> modify(DBHandle c, int attribute, intptr_t value) {
    zvt::CaptureStd capture(2);
    const int result = _ui_krn_modify(c, attribute, value, 0);
    return {result, capture.text()};
  }
  // The dialog of the latest bar() call. Earlier ones stay alive in devices_ until TearDown
  // destroys them.
  DBHandle d_ = DB_HANDLE_ERROR;
};

// A TEST_P body runs only through an instantiation, so these two lines are what runs every case
// below in both modes.
INSTANTIATE_TEST_SUITE_P(Windows, ToolBarTest, ::testing::Values(Mode::windows));
INSTANTIATE_TEST_SUITE_P(Views, ToolBarTest, ::testing::Values(Mode::views));

// Plain char pointers, so a case that adds items or resources has to wrap one operand in
// std::string before using +.
const char* const kThree = "(PushButton a) (PushButton b) (PushButton c)";
const char* const kThreeLabels = "(a.Label \"Alpha\") (b.Label \"Beta\") (c.Label \"Gamma\")";

// All eight operations run while the table is being built, in the order written; the loop only
// examines their results. The item names are compared last, so an operation that reported failure
// but still changed the toolbar would show up there.
TEST_P(ToolBarTest, ItemOperationsRefuseBadArgumentsWithTheirMessages) {
  const DBHandle tb = bar(kThree, kThreeLabels);
  ASSERT_NE(tb, DB_HANDLE_ERROR);
  // A typed null makes op() deduce const char* and pass a pointer. A bare 0 would be deduced as
  // int and travel through the variadic call with the wrong type.
  const char* none = nullptr;
  struct Case {
    const char* what;
    std::pair<int, std::string> got;
    const char* message;
  };
  // A position is 0 for before or 1 for after, so 2 and 3 are out of range. The argument orders
  // differ: an insert takes the position, the reference and then the new name, while a move takes
  // the moved item, the position and then the reference.
  const Case cases[] = {
      {"insert where 2", op(tb, UI_insert_component_Op, 2, "a", "n", "PushButton", 0),
       "ToolBar InsertComponent: New component must be inserted before (UI_BEFORE) or after (UI_AFTER) an "
       "existing component"},
      {"insert without reference", op(tb, UI_insert_component_Op, 0, none, "n", "PushButton", 0),
       "ToolBar InsertComponent: Existing component name is NULL"},
      {"add without name", op(tb, UI_add_component_Op, none, "PushButton", 0),
       "ToolBar AddComponent: New component name is NULL"},
      {"add without class", op(tb, UI_add_component_Op, "n", none, 0),
       "ToolBar AddComponent: New component class is NULL"},
      {"delete unknown", op(tb, UI_delete_component_Op, "zz"),
       "ToolBar DeleteComponent: Could not find component named <zz>"},
      {"move where 3", op(tb, UI_move_component_Op, "a", 3, "b"),
       "ToolBar MoveComponent: Component must be moved before (UI_BEFORE) or after (UI_AFTER) an existing "
       "component"},
      {"move unknown reference", op(tb, UI_move_component_Op, "a", 1, "zz"),
       "ToolBar MoveComponent: Could not find component named <zz>"},
      {"item_modify of an item", op(tb, UI_item_modify_Op, "a", UI_help_text_Attr, u"x", 0),
       "Toolbar ItemModify: Invalid item name for"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The message is searched for as a part of the output, which may hold more text around it.
    EXPECT_EQ(c.got.first, -1);
    EXPECT_NE(c.got.second.find(c.message), std::string::npos) << c.got.second;
  }
  EXPECT_EQ(names(tb), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_P(ToolBarTest, InsertedItemsGoBeforeOrAfterTheirReferenceAndMovedOnesFollow) {
  const DBHandle tb = bar(kThree, kThreeLabels);
  ASSERT_NE(tb, DB_HANDLE_ERROR);
  // Both inserts use b as their reference, first with 0 (before) and then with 1 (after), so b
  // ends up enclosed by the two new items.
  EXPECT_EQ(op(tb, UI_insert_component_Op, 0, "b", "before", "PushButton", UI_label_Attr, u"Before", 0).first, 0);
  EXPECT_EQ(op(tb, UI_insert_component_Op, 1, "b", "after", "PushButton", UI_label_Attr, u"After", 0).first, 0);
  EXPECT_EQ(names(tb), (std::vector<std::string>{"a", "before", "b", "after", "c"}));
  // Moving a from the front to behind c also shows that its old place closes up: "before" becomes
  // the first item.
  EXPECT_EQ(op(tb, UI_move_component_Op, "a", 1, "c").first, 0);
  EXPECT_EQ(names(tb), (std::vector<std::string>{"before", "b", "after", "c", "a"}));
  // The new items are laid out in their order, one after the other.
  pump();
  // Where one item's right edge equals the next one's x, the layout has followed the new order
  // without leaving a gap for the moved item.
  const DBHandle before = find(d_, "before"), b = find(d_, "b");
  EXPECT_EQ(get(before, UI_x_Attr) + get(before, UI_width_Attr), get(b, UI_x_Attr));
}

TEST_P(ToolBarTest, ItemVisibleNamesAChildAndFollowsADeletedOne) {
  const DBHandle tb = bar(kThree, kThreeLabels + std::string(" (.ItemVisible \"b\")"));
  ASSERT_NE(tb, DB_HANDLE_ERROR);
  // The toolbar shows just that item, at its start.
  EXPECT_EQ(get(find(d_, "b"), UI_x_Attr), 0);
  // Both values are refused, and the attribute has to keep "b" after each attempt, so a failed
  // change leaves the shown item alone.
  const struct {
    const char* value;
    const char* message;
  } refused[] = {
      {"", "ToolBar: tb@"},
      {"zz", "has no child named zz"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.value);
    const auto got = modify(tb, UI_item_visible_Attr, reinterpret_cast<intptr_t>(r.value));
    EXPECT_EQ(got.first, -1);
    EXPECT_NE(got.second.find(r.message), std::string::npos) << got.second;
    EXPECT_EQ(text(tb, UI_item_visible_Attr), "b");
  }
  // The table matched only the part of this message that carries the toolbar's name; the same
  // value is set again to check the reason given after it.
  EXPECT_NE(modify(tb, UI_item_visible_Attr, reinterpret_cast<intptr_t>("")).second.find("Must specify a selection"),
            std::string::npos);
  // Deleting the shown item must not leave its name behind in ItemVisible. The attribute passes to
  // a, the first of the remaining items.
  EXPECT_EQ(op(tb, UI_delete_component_Op, "b").first, 0);
  EXPECT_EQ(text(tb, UI_item_visible_Attr), "a");
}

TEST_P(ToolBarTest, OrientationIsFixedOnceManagedButTheDockingOperationTurnsIt) {
  const DBHandle tb = bar(kThree, kThreeLabels + std::string(" (.ValidDragSite True)"));
  ASSERT_NE(tb, DB_HANDLE_ERROR);
  // bar() returns a toolbar that is already managed, so a plain attribute change comes too late
  // here.
  const auto got = modify(tb, UI_orientation_Attr, 1);
  EXPECT_EQ(got.first, -1);
  EXPECT_NE(got.second.find("Cannot modify Orientation after managing"), std::string::npos) << got.second;
  EXPECT_EQ(get(tb, UI_orientation_Attr), 0);
  // The decoration holds the drag button plus two pixels, so a value above 2 proves that the
  // button itself has some width.
  const int drag = get(tb, UI_left_decor_dim_Attr);
  EXPECT_GT(drag, 2);
  // The operation's argument is not the Orientation value: called with 0, it leaves the attribute
  // at 1.
  EXPECT_EQ(_ui_krn_class_do_operation(tb, UI_set_orientation_Op, 0), 0);
  EXPECT_EQ(get(tb, UI_orientation_Attr), 1);
  // After the turn the width and the initial height read -1, so the sizes of the old orientation
  // are not carried over to the new one.
  EXPECT_EQ(get(tb, UI_width_Attr), -1);
  EXPECT_EQ(get(tb, UI_init_height_Attr), -1);
  // The drag button's room moves to the top.
  EXPECT_EQ(get(tb, UI_left_decor_dim_Attr), 0);
  EXPECT_GT(get(tb, UI_top_decor_dim_Attr), 2);
}

TEST_P(ToolBarTest, TheDragButtonTakesItsRoomBeforeTheFirstItem) {
  const DBHandle tb = bar(kThree, kThreeLabels + std::string(" (.ValidDragSite True)"));
  ASSERT_NE(tb, DB_HANDLE_ERROR);
  // Without a margin two pixels more than the button's part.
  const int drag = get(tb, UI_left_decor_dim_Attr);
  // The first item starts exactly where the left decoration ends, so it neither overlaps the
  // button nor leaves a gap.
  EXPECT_EQ(get(find(d_, "a"), UI_x_Attr), drag);
  // Part 0 is the toolbar's own window or view, the one screen_point() starts from. A drag button
  // gives part 1 a value of its own; without one the slot repeats part 0. Comparing the two is
  // therefore the test for a button, not a check for null.
  auto** parts = static_cast<void**>(_ui_attr_retrieve_ptr(tb, UI_class_parts_Attr));
  ASSERT_NE(parts, nullptr);
  EXPECT_NE(parts[1], parts[0]);
  EXPECT_EQ(parts[2], parts[0]);
  // This is a second dialog beside the first, and d_ now refers to it. Items of the first toolbar
  // have to be looked up before this point.
  const DBHandle plain = bar(kThree, kThreeLabels);
  auto** plain_parts = static_cast<void**>(_ui_attr_retrieve_ptr(plain, UI_class_parts_Attr));
  ASSERT_NE(plain_parts, nullptr);
  EXPECT_EQ(plain_parts[1], plain_parts[0]);
  EXPECT_EQ(get(plain, UI_left_decor_dim_Attr), 0);
}

TEST_P(ToolBarTest, TheChevronTakesHelpTextButNoLabel) {
  const DBHandle tb = bar(kThree, kThreeLabels + std::string(" (.Collapsable False)"));
  ASSERT_NE(tb, DB_HANDLE_ERROR);
  // The chevron is addressed by its fixed name through the toolbar's item operations. It refuses a
  // Label with "Invalid operation", whereas an ordinary item's name is refused as an "Invalid item
  // name".
  const auto label = op(tb, UI_item_modify_Op, ".ToolBarCascade", UI_label_Attr, u"x", 0);
  EXPECT_EQ(label.first, -1);
  EXPECT_NE(label.second.find("Toolbar ItemModify: Invalid operation for"), std::string::npos) << label.second;
  EXPECT_EQ(op(tb, UI_item_modify_Op, ".ToolBarCascade", UI_help_text_Attr, u"More tools", 0).first, 0);
  // The text was written by name through the toolbar and is read from the chevron's own handle,
  // sub-component 2, so the check does not depend on the operation that set it.
  const DBHandle chevron = _ui_krn_get_sub_component(tb, 2);
  ASSERT_NE(chevron, DB_HANDLE_ERROR);
  const auto* help = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(chevron, UI_help_text_Attr));
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(std::u16string(help), u"More tools");
}

TEST_P(ToolBarTest, BackgroundColourReadsBackAsTheApplicationSetIt) {
  const DBHandle tb = bar(kThree, kThreeLabels);
  ASSERT_NE(tb, DB_HANDLE_ERROR);
  for (int color : {3, 255}) {
    EXPECT_EQ(modify(tb, UI_background_color_Attr, color).first, 0);
    // Starts at a value that is neither of the colours, so an inquiry that wrote nothing could not
    // pass.
    int read = -1;
    EXPECT_EQ(_ui_krn_inquire(tb, UI_background_color_Attr, &read, 0), 0);
    EXPECT_EQ(read, color);
  }
}

TEST_P(ToolBarTest, RowsBalanceTheItemsOverThatManyLines) {
  const std::string items = "(Separator s1) (Separator s2) (Separator s3) (Separator s4)";
  const std::string lengths = "(s1.Length 5) (s2.Length 1) (s3.Length 1) (s4.Length 5) (.Resizeable True)";
  struct Case {
    int rows;
    int width_in_chars;
    std::vector<int> lines;  // the line of each separator
  };
  // The lengths are 5, 1, 1 and 5, 12 in all. One row is 12 wide; two rows split into 5+1 and 1+5,
  // so 6; three split into 5, 1+1 and 5, so 5. Nine rows give the same as three, because no line
  // can be narrower than the longest item and the two short ones still fit together. Rows of 0 or
  // -1 lay everything out on one line.
  const Case cases[] = {{1, 12, {0, 0, 0, 0}}, {2, 6, {0, 0, 1, 1}}, {3, 5, {0, 1, 1, 2}},
                        {9, 5, {0, 1, 1, 2}}, {0, 12, {0, 0, 0, 0}}, {-1, 12, {0, 0, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    // Rows is part of the resource text, so every case gets a new dialog instead of changing a
    // managed toolbar.
    const DBHandle tb = bar(items, lengths + " (.Rows " + std::to_string(c.rows) + ")");
    ASSERT_NE(tb, DB_HANDLE_ERROR);
    int size[2] = {0, 0};
    ASSERT_EQ(_ui_krn_do_operation(tb, UI_get_nominal_component_size_Op, &size[0], &size[1]), 0);
    // s2 has Length 1, so its width is the pixel width of one length unit and turns the table's
    // widths into pixels. It must not be zero, or any product would be zero as well.
    const int unit = get(find(d_, "s2"), UI_width_Attr);
    ASSERT_GT(unit, 0);
    EXPECT_EQ(size[0], c.width_in_chars * unit);
    // Laid out at its preferred size, the separators fall on those lines.
    ASSERT_EQ(_ui_krn_resize(tb, 0, 0, size[0], size[1]), 0);
    // The lines are equally high, so y divided by this height gives the line number. The bound of
    // 1 below prevents a division by zero.
    const int line_height = get(find(d_, "s1"), UI_height_Attr);
    for (int i = 0; i < 4; ++i) {
      const std::string name = "s" + std::to_string(i + 1);
      EXPECT_EQ(get(find(d_, name.c_str()), UI_y_Attr) / std::max(line_height, 1), c.lines[i]) << name;
    }
  }
}

TEST_P(ToolBarTest, FixedWidthGivesEveryItemTheCellBoundByMaxWidth) {
  // Only a has offsets, 3 and 2, to show whether they are taken out of the cell or added to it.
  const DBHandle tb = bar(kThree, kThreeLabels + std::string(" (.FixedWidth True) (a.LeftOffset 3) (a.RightOffset 2)"));
  ASSERT_NE(tb, DB_HANDLE_ERROR);
  // The bound is set first and the resize follows, so the widths read below come from a layout
  // that knows it. Three cells of 40 use 120 of the 200 pixels. For a, the offsets come out of its
  // cell: 40 - 3 - 2 = 35.
  ASSERT_EQ(_ui_krn_class_modify(tb, UI_max_width_Attr, 40, 0), 0);
  ASSERT_EQ(_ui_krn_resize(tb, 0, 0, 200, get(tb, UI_height_Attr)), 0);
  EXPECT_EQ(get(find(d_, "a"), UI_width_Attr), 40 - 5);
  EXPECT_EQ(get(find(d_, "b"), UI_width_Attr), 40);
  EXPECT_EQ(get(find(d_, "c"), UI_width_Attr), 40);
  // Without a bound the room is shared: a third of 200 each.
  ASSERT_EQ(_ui_krn_class_modify(tb, UI_max_width_Attr, -1, 0), 0);
  ASSERT_EQ(_ui_krn_resize(tb, 0, 0, 200, get(tb, UI_height_Attr)), 0);
  EXPECT_EQ(get(find(d_, "a"), UI_width_Attr), 66 - 5);
  EXPECT_EQ(get(find(d_, "c"), UI_width_Attr), 66);
}

TEST_P(ToolBarTest, AChevronToolBarHidesTheLastItemsAndGetsThemBack) {
  const DBHandle tb =
      bar(kThree + std::string(" (PushButton d)"), kThreeLabels + std::string(" (d.Label \"Delta\") (.Collapsable False)"));
  ASSERT_NE(tb, DB_HANDLE_ERROR);
  const DBHandle chevron = _ui_krn_get_sub_component(tb, 2);
  ASSERT_NE(chevron, DB_HANDLE_ERROR);
  // The handles are fetched once, up front, because an item keeps its handle while it moves
  // between the toolbar and the menu.
  const DBHandle a = find(d_, "a"), b = find(d_, "b"), c = find(d_, "c"), dd = find(d_, "d");
  const int h = get(tb, UI_height_Attr);
  // The right edge of the last item, measured while everything still fits. It is needed later to
  // give the toolbar enough room again.
  const int all = get(dd, UI_x_Attr) + get(dd, UI_width_Attr);
  // The chevron exists from the start but stays invisible while nothing is hidden; -1 stands for
  // no obscured item.
  EXPECT_EQ(get(chevron, UI_visible_Attr), 0);
  EXPECT_EQ(get(tb, UI_first_obscured_child_Attr), -1);
  // Room for a bit more than two items: the last two go, and the chevron
  // keeps its room at the far end.
  const int room = get(b, UI_x_Attr) + get(b, UI_width_Attr) + 4;
  ASSERT_EQ(_ui_krn_resize(tb, 0, 0, room, h), 0);
  EXPECT_EQ(get(chevron, UI_visible_Attr), 1);
  const int first = get(tb, UI_first_obscured_child_Attr);
  // The chevron needs room too. If the 4 spare pixels and c's place are not enough for it, b
  // (index 1) has to go as well; otherwise hiding starts at c (index 2). Both outcomes are
  // correct.
  EXPECT_TRUE(first == 1 || first == 2) << first;
  // Until the menu opens, a hidden item is only placed at or beyond the toolbar's right edge.
  EXPECT_GE(get(c, UI_x_Attr), room);
  EXPECT_GE(get(dd, UI_x_Attr), room);
  EXPECT_LE(get(chevron, UI_x_Attr) + get(chevron, UI_width_Attr), room);
  // The hidden items move into the chevron's menu as it opens, and one can
  // be deleted from there.
  const auto opened = op(tb, UI_item_do_operation_Op, ".ToolBarCascade", UI_menu_popup_Op);
  EXPECT_EQ(opened.first, 0) << opened.second;
  pump();
  // Sub-component 1 is the overflow menu and 2 is the chevron. Opening the menu changes the parent
  // of the hidden items, which the checks below follow.
  const DBHandle menu = _ui_krn_get_sub_component(tb, 1);
  EXPECT_EQ(_ui_krn_get_parent(dd), menu);
  EXPECT_EQ(_ui_krn_get_parent(c), menu);
  EXPECT_EQ(_ui_krn_is_managed(menu), 1);
  EXPECT_EQ(op(tb, UI_item_do_operation_Op, ".ToolBarCascade", UI_menu_close_Op).first, 0);
  pump();
  // The toolbar is asked to delete d although the menu had become its parent, so the lookup by
  // name has to cover the overflow as well.
  const auto deleted = op(tb, UI_delete_component_Op, "d");
  EXPECT_EQ(deleted.first, 0) << deleted.second;
  EXPECT_EQ(find(d_, "d"), DB_HANDLE_ERROR);
  // Room again: the items come back in their order and the chevron hides.
  ASSERT_EQ(_ui_krn_resize(tb, 0, 0, all + 50, h), 0);
  EXPECT_EQ(get(chevron, UI_visible_Attr), 0);
  // Widening takes c out of the menu and makes it the toolbar's child again, directly behind b,
  // with the deleted d leaving no trace.
  EXPECT_EQ(_ui_krn_get_parent(c), tb);
  EXPECT_EQ(names(tb), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(get(c, UI_x_Attr), get(b, UI_x_Attr) + get(b, UI_width_Attr));
  EXPECT_EQ(get(a, UI_x_Attr), 0);
}

TEST_P(ToolBarTest, MinVisibleItemsKeepsThatManyItemsAndTheChevronAtTheMinimum) {
  const DBHandle tb = bar(kThree, kThreeLabels + std::string(" (.Collapsable False) (.MinVisibleItems 2)"));
  ASSERT_NE(tb, DB_HANDLE_ERROR);
  const DBHandle chevron = _ui_krn_get_sub_component(tb, 2);
  int size[2] = {0, 0}, minimum[2] = {0, 0};
  // Only the call's success matters here; the minimum compared below is read from the attribute.
  ASSERT_EQ(_ui_krn_get_size(tb, size, minimum), 0);
  (void)minimum;
  // Two items are kept, so the minimum is the widths of a and b plus the chevron's own minimum
  // width.
  EXPECT_EQ(get(tb, UI_min_width_Attr),
            get(find(d_, "a"), UI_width_Attr) + get(find(d_, "b"), UI_width_Attr) + get(chevron, UI_min_width_Attr));
  // Changed on the managed toolbar, the minimum follows at once.
  ASSERT_EQ(_ui_krn_modify(tb, UI_min_visible_items_Attr, 1, 0), 0);
  EXPECT_EQ(get(tb, UI_min_width_Attr), get(find(d_, "a"), UI_width_Attr) + get(chevron, UI_min_width_Attr));
  // With every item kept there is no chevron to keep room for.
  ASSERT_EQ(_ui_krn_modify(tb, UI_min_visible_items_Attr, 3, 0), 0);
  EXPECT_EQ(get(tb, UI_min_width_Attr), get(find(d_, "a"), UI_width_Attr) + get(find(d_, "b"), UI_width_Attr) +
                                            get(find(d_, "c"), UI_width_Attr));
}

TEST_P(ToolBarTest, TheHotItemFollowsThePointAndActivatesOnce) {
  const DBHandle tb = bar(kThree, kThreeLabels);
  ASSERT_NE(tb, DB_HANDLE_ERROR);
  listen(tb);
  // The list is static and outlives a test, so entries from an earlier case or mode have to be
  // cleared first.
  activated().clear();
  const DBHandle b = find(d_, "b");
  int inside = -1;
  // The point lies 2 pixels inside b. The operation reports through its last argument whether an
  // item was hit and makes that item the last entered one.
  EXPECT_EQ(_ui_krn_class_do_operation(tb, UI_hot_item_at_Op, get(b, UI_x_Attr) + 2, 3, &inside), 0);
  EXPECT_EQ(inside, 1);
  EXPECT_EQ(static_cast<DBHandle>(get(tb, UI_last_entered_item_id_Attr)), b);
  // A point left of the toolbar is no error: the call still returns 0 and only the answer changes.
  EXPECT_EQ(_ui_krn_class_do_operation(tb, UI_hot_item_at_Op, -5, 3, &inside), 0);
  EXPECT_EQ(inside, 0);
  EXPECT_EQ(_ui_krn_class_do_operation(tb, UI_toolbar_selection_Op, 1, get(b, UI_x_Attr) + 2, 3), 0);
  EXPECT_EQ(_ui_krn_class_do_operation(tb, UI_activate_hot_item_Op), 0);
  pump();
  // Activate is the toolbar's callback, so the list holds "tb" and the item has to be learnt from
  // the last entered attributes. Afterwards the name still reads "b", but the id is already back
  // to DB_HANDLE_ERROR.
  EXPECT_EQ(activated(), (std::vector<std::string>{"tb"}));
  EXPECT_EQ(text(tb, UI_last_entered_item_Attr), "b");
  EXPECT_EQ(static_cast<DBHandle>(get(tb, UI_last_entered_item_id_Attr)), DB_HANDLE_ERROR);
  // Nothing is hot any more: a second activation does nothing.
  EXPECT_EQ(_ui_krn_class_do_operation(tb, UI_activate_hot_item_Op), 0);
  pump();
  EXPECT_EQ(activated().size(), 1u);
}

// Items made from a resource node take its values, then the caller's list;
// a missing list or name is refused with its message.
TEST_P(ToolBarTest, ItemsMadeWithANodeTakeItsValuesAndTheListsOwn) {
  const DBHandle tb = bar(kThree, kThreeLabels);
  ASSERT_NE(tb, DB_HANDLE_ERROR);
  // Widens a handle to pointer size before it goes through the variadic call.
  const auto word = [](DBHandle h) { return reinterpret_cast<void*>(static_cast<uintptr_t>(h)); };
  // A list with nothing but its terminating 0: empty, yet not null, which matters because a null
  // list is refused.
  const intptr_t none_words[] = {0};
  ui_arg_cursor none(none_words);
  const intptr_t node_words[] = {UI_label_Attr, wide(u"Noded"), 0};
  ui_arg_cursor node_list(node_words);
  const DBHandle node = _ui_krn_create_attr_node(DB_HANDLE_ERROR, "PushButton", 1, &node_list);
  ASSERT_NE(node, DB_HANDLE_ERROR);
  // The list is empty, so the Label of a2 can only come from the node. The item goes to the end of
  // the toolbar.
  EXPECT_EQ(op(tb, UI_vadd_component_with_node_Op, "a2", "PushButton", word(node), &none).first, 0);
  // Checked first, so that the cleanup works whether or not the node still exists after the add.
  if (db_key_is_valid(node) != 0) db_del_key(node);
  const intptr_t mid_words[] = {UI_label_Attr, wide(u"Mid"), 0};
  ui_arg_cursor mid(mid_words);
  // DB_HANDLE_ERROR stands for no node, which leaves the list as the source of the Label. Position
  // 1 puts m directly after a.
  EXPECT_EQ(op(tb, UI_vinsert_component_with_node_Op, 1, "a", "m", "PushButton", word(DB_HANDLE_ERROR), &mid).first,
            0);
  EXPECT_EQ(names(tb), (std::vector<std::string>{"a", "m", "b", "c", "a2"}));
  const auto label = [&](const char* name) {
    const auto* l = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(find(d_, name), UI_label_Attr));
    // An item without a label gives an empty string, so the comparison fails with a readable
    // message instead of reading through null.
    return std::u16string(l != nullptr ? l : u"");
  };
  EXPECT_EQ(label("a2"), u"Noded") << "the node's Label";
  EXPECT_EQ(label("m"), u"Mid") << "the list's Label";
  const char* null_name = nullptr;
  ui_arg_cursor* null_list = nullptr;
  struct Case {
    const char* what;
    std::pair<int, std::string> got;
    const char* message;
  };
  // The add without a list answers with InsertComponent's message, so that is the operation the
  // expected text names.
  const Case cases[] = {
      {"add without list", op(tb, UI_vadd_component_with_node_Op, "n", "PushButton", word(DB_HANDLE_ERROR), null_list),
       "ToolBar InsertComponent: New component arg list is NULL"},
      {"add without name",
       op(tb, UI_vadd_component_with_node_Op, null_name, "PushButton", word(DB_HANDLE_ERROR), &none),
       "ToolBar AddComponent: New component name is NULL"},
      {"insert without list",
       op(tb, UI_vinsert_component_with_node_Op, 0, "a", "n", "PushButton", word(DB_HANDLE_ERROR), null_list),
       "ToolBar InsertComponent: New component arg list is NULL"},
      {"insert where 2",
       op(tb, UI_vinsert_component_with_node_Op, 2, "a", "n", "PushButton", word(DB_HANDLE_ERROR), &none),
       "ToolBar InsertComponent: New component must be inserted before (UI_BEFORE) or after (UI_AFTER)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got.first, -1);
    EXPECT_NE(c.got.second.find(c.message), std::string::npos) << c.got.second;
  }
  // None of the refused calls may leave a half-made item behind in the dialog.
  EXPECT_EQ(find(d_, "n"), DB_HANDLE_ERROR);
}

TEST_P(ToolBarTest, ACopiedItemJoinsTheToolBarWhereAsked) {
  const DBHandle tb = bar(kThree, kThreeLabels);
  ASSERT_NE(tb, DB_HANDLE_ERROR);
  // The dialog's name is generated for each bar() call, so both the copy's source and the expected
  // message are built from it.
  const std::string device = db_key_name(d_);
  // The arguments are the source dialog and item, then the position, the reference and the copy's
  // name: 0 with "c" puts a2 between b and c. The copy keeps a's Label although its name differs.
  EXPECT_EQ(op(tb, UI_copy_component_Op, device.c_str(), "a", 0, "c", "a2").first, 0);
  EXPECT_EQ(names(tb), (std::vector<std::string>{"a", "b", "a2", "c"}));
  const auto* label = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(find(d_, "a2"), UI_label_Attr));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(std::u16string(label), u"Alpha");
  const auto missing = op(tb, UI_copy_component_Op, device.c_str(), "zz", 0, "c", "z2");
  EXPECT_EQ(missing.first, -1);
  EXPECT_NE(missing.second.find("ToolBar CopyComponent: Could not find component named <zz> in device <" + device +
                                ">"),
            std::string::npos)
      << missing.second;
}

TEST_P(ToolBarTest, AnActivateLineOfATrailNamesTheItem) {
  const DBHandle tb = bar(kThree, kThreeLabels);
  ASSERT_NE(tb, DB_HANDLE_ERROR);
  listen(tb);
  activated().clear();
  // The fields are the dialog, the toolbar and the item, in that order. Widening it character by
  // character is enough because the line is plain ASCII.
  const std::string line = "~ Activate `" + std::string(db_key_name(d_)) + "` `tb` `c`\n";
  const std::u16string wide(line.begin(), line.end());
  {
    zvt::CaptureStd capture(2);
    _ui_trail_replay_line(wide.c_str());
    pump();
    // The captured output is attached here, so a line the trail refuses explains itself when the
    // check fails.
    EXPECT_EQ(text(tb, UI_last_entered_item_Attr), "c") << capture.text();
  }
  EXPECT_EQ(activated(), (std::vector<std::string>{"tb"}));
}

// The toolbar's Open and Close lines played back: the Open runs its Popup
// callbacks at once, the Close closes nothing. (A tutorial shows them
// through the chevron: toolbar_tutorial_test.cpp.)
TEST_P(ToolBarTest, ItsOpenLineRunsThePopupCallbacksAndItsCloseLineNothing) {
  const DBHandle tb = bar(kThree, kThreeLabels + std::string(" (.Collapsable False)"));
  ASSERT_NE(tb, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_trail_tutorial_mode(), 0);
  // Static, because a lambda passed as a plain function pointer cannot capture a local. It is set
  // to 0 again below since the body runs once per mode.
  static int popups = 0;
  popups = 0;
  _ui_krn_add_action_callback(tb, 41, [](void*, void*) { ++popups; }, nullptr, nullptr);
  const std::string dev = db_key_name(d_);
  const auto line = [&](const char* action) {
    const std::string text = std::string("~ ") + action + " `" + dev + "` `tb`\n";
    return std::u16string(text.begin(), text.end());
  };
  zvt::CaptureStd quiet(2);
  EXPECT_EQ(_ui_trail_replay_line(line("Open").c_str()), 0);
  pump();
  // Counted again after the Close line: still 1 there means that closing does not run the Popup
  // callbacks a second time.
  EXPECT_EQ(popups, 1);
  EXPECT_NE(_ui_krn_is_managed(_ui_krn_get_sub_component(tb, 1)), 1) << "no menu opens";
  EXPECT_EQ(_ui_trail_replay_line(line("Close").c_str()), 0);
  pump();
  EXPECT_EQ(popups, 1);
}

// The keys of the component's mnemonic entries in its dialog's table.
std::multiset<int> mnemonic_keys(DBHandle c) {
  ui_key_entry** entries = nullptr;
  // The owner's table is shared by the components below it, so the entries are filtered by
  // component and by kind.
  const int n = _ui_krn_key_entries(_ui_krn_mnemonic_owner(c), &entries);
  // A multiset keeps duplicates, so a mnemonic registered twice makes a comparison fail instead of
  // going unnoticed.
  std::multiset<int> keys;
  for (int i = 0; i < n; ++i) {
    if (entries[i]->component == c && entries[i]->kind == UI_KEY_MNEMONIC) keys.insert(entries[i]->key);
  }
  return keys;
}

// An item that comes back out of the overflow registers its mnemonics
// again: one for a Label, one per marked label of its Labels.
TEST_P(ToolBarTest, ItemsComingBackFromTheOverflowBringTheirLabelsMnemonics) {
  const DBHandle tb = bar("(PushButton a) (Label t) (PushButton c)",
                          "(a.Label \"&Alpha\") (c.Label \"&Gamma\") (.Collapsable False)");
  ASSERT_NE(tb, DB_HANDLE_ERROR);
  const DBHandle a = find(d_, "a"), t = find(d_, "t"), c = find(d_, "c");
  const char* names[] = {"file", "plain", "edit"};
  const char16_t* texts[] = {u"&File", u"Plain", u"&Edit"};
  ASSERT_EQ(_ui_krn_modify(t, UI_names_Attr, 3, names, UI_labels_Attr, 3, texts, 0), 0);
  // No text of its own: the item answers by its labels alone.
  ASSERT_EQ(_ui_krn_modify(t, UI_label_Attr, u"", 0), 0);
  pump();
  // The baseline: t has no mnemonics before it goes into the overflow, so those found at the end
  // come from its return.
  ASSERT_TRUE(mnemonic_keys(t).empty());
  const int h = get(tb, UI_height_Attr);
  const int all = get(c, UI_x_Attr) + get(c, UI_width_Attr);
  // c is the counterpart with an ordinary Label: its single key has to be the same before and
  // after the trip.
  const std::multiset<int> gamma = {_ui_krn_mnemonic_key(u'G')};
  ASSERT_EQ(mnemonic_keys(c), gamma);
  // Only the first item fits: the others go into the chevron's menu.
  ASSERT_EQ(_ui_krn_resize(tb, 0, 0, get(a, UI_x_Attr) + get(a, UI_width_Attr) + 4, h), 0);
  // Shrinking alone only hides the items. Opening the menu is what gives them a new parent, and
  // without that there would be no return to test.
  ASSERT_EQ(op(tb, UI_item_do_operation_Op, ".ToolBarCascade", UI_menu_popup_Op).first, 0);
  pump();
  const DBHandle menu = _ui_krn_get_sub_component(tb, 1);
  ASSERT_EQ(_ui_krn_get_parent(t), menu);
  EXPECT_EQ(op(tb, UI_item_do_operation_Op, ".ToolBarCascade", UI_menu_close_Op).first, 0);
  pump();
  // Room again: both come back with their mnemonics.
  ASSERT_EQ(_ui_krn_resize(tb, 0, 0, all + 40, h), 0);
  pump();
  ASSERT_EQ(_ui_krn_get_parent(t), tb);
  // Two of the three labels carry an ampersand, so exactly two keys are expected, F and E.
  EXPECT_EQ(mnemonic_keys(t), (std::multiset<int>{_ui_krn_mnemonic_key(u'F'), _ui_krn_mnemonic_key(u'E')}))
      << "the unmarked label gives none";
  EXPECT_EQ(mnemonic_keys(c), gamma);
  DBHandle found = DB_HANDLE_ERROR;
  // The search starts from a, a different item, and has to arrive at t, so the entry works for the
  // dialog and not just for its own component.
  EXPECT_EQ(_ui_krn_find_mnemonic(a, _ui_krn_mnemonic_key(u'E'), &found, nullptr), 1);
  EXPECT_EQ(found, t);
}

TEST_P(ToolBarTest, WithPopupType1TheOverflowGoesIntoAToolBarInTheMenu) {
  const DBHandle tb = bar(kThree + std::string(" (PushButton d)"),
                          kThreeLabels + std::string(" (d.Label \"Delta\") (.Collapsable False) (.PopupType 1)"));
  ASSERT_NE(tb, DB_HANDLE_ERROR);
  const DBHandle c = find(d_, "c"), dd = find(d_, "d");
  // Only 4 pixels of c would fit, so c and d both overflow.
  ASSERT_EQ(_ui_krn_resize(tb, 0, 0, get(c, UI_x_Attr) + 4, get(tb, UI_height_Attr)), 0);
  ASSERT_EQ(op(tb, UI_item_do_operation_Op, ".ToolBarCascade", UI_menu_popup_Op).first, 0);
  pump();
  const DBHandle menu = _ui_krn_get_sub_component(tb, 1);
  // With this popup type the items sit one level deeper: the menu's sub-component 0 is a toolbar,
  // and that toolbar becomes their parent.
  const DBHandle inner = _ui_krn_get_sub_component(menu, 0);
  ASSERT_NE(inner, DB_HANDLE_ERROR);
  EXPECT_EQ(std::string(db_key_name(inner)), ".ToolBarMenuToolbar");
  EXPECT_EQ(_ui_krn_get_parent(c), inner);
  EXPECT_EQ(_ui_krn_get_parent(dd), inner);
  // Every item is still the toolbar's: the inquiry lists them all.
  EXPECT_EQ(names(tb), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(op(tb, UI_item_do_operation_Op, ".ToolBarCascade", UI_menu_close_Op).first, 0);
  pump();
}

TEST_P(ToolBarTest, AWrappingToolBarStartsANewLineWhereAnItemDoesNotFit) {
  const DBHandle tb = bar(kThree + std::string(" (PushButton d)"), kThreeLabels + std::string(" (d.Label \"Delta\")"));
  ASSERT_NE(tb, DB_HANDLE_ERROR);
  const DBHandle a = find(d_, "a"), b = find(d_, "b"), c = find(d_, "c"), dd = find(d_, "d");
  const int w = get(a, UI_width_Attr), h = get(a, UI_height_Attr);
  // The arithmetic below counts in multiples of one width, so it holds only if the buttons are
  // equally wide despite their different labels.
  ASSERT_EQ(get(b, UI_width_Attr), w);
  // Offered room for two and a half items, it keeps that width and asks
  // for two lines.
  int proposed[2] = {2 * w + w / 2, h};
  // A return of 0 means the size was not accepted as offered, and the array then holds the
  // counter-proposal. Two whole items fit into 2.5 widths, so four items need two lines: the width
  // stays and the height becomes 2 * h.
  EXPECT_EQ(_ui_krn_allow_resize(tb, proposed), 0);
  EXPECT_EQ(proposed[0], 2 * w + w / 2);
  EXPECT_EQ(proposed[1], 2 * h);
  // Resizing to the counter-proposal has to produce the layout it promised, two items on each of
  // two lines.
  ASSERT_EQ(_ui_krn_resize(tb, 0, 0, proposed[0], proposed[1]), 0);
  EXPECT_EQ(rect(a), (std::vector<int>{0, 0, w, h}));
  EXPECT_EQ(rect(b), (std::vector<int>{w, 0, w, h}));
  EXPECT_EQ(rect(c), (std::vector<int>{0, h, w, h}));
  EXPECT_EQ(rect(dd), (std::vector<int>{w, h, w, h}));
  // A size that fits is taken as it is.
  int fits[2] = {4 * w, h};
  EXPECT_EQ(_ui_krn_allow_resize(tb, fits), 1);
}

TEST_P(ToolBarTest, ANestedToolBarTooWideForItsLineIsAskedToWrap) {
  std::string said;
  // Calls dialog() directly because bar() builds a single toolbar, while this case needs one as
  // the item of another.
  d_ = dialog(
      "(Dialog NAME (Components (SubToolBar outer)) (Resources (.Layout (Grid (Rows 1) (Cols 1) outer))))"
      "(ToolBar outer (Components (SubToolBar inner)) (Resources))"
      "(ToolBar inner (Components (PushButton a) (PushButton b) (PushButton c) (PushButton d)) (Resources (a.Label "
      "\"Alpha\") (b.Label \"Beta\") (c.Label \"Gamma\") (d.Label \"Delta\")))",
      &said);
  ASSERT_NE(d_, DB_HANDLE_ERROR) << said;
  const DBHandle outer = find(d_, "outer"), inner = find(d_, "inner");
  ASSERT_NE(inner, DB_HANDLE_ERROR);
  const DBHandle a = find(d_, "a"), c = find(d_, "c");
  const int w = get(a, UI_width_Attr), h = get(a, UI_height_Attr);
  // The starting point is one line of four items, so the second line below is the effect of the
  // resize.
  ASSERT_EQ(get(inner, UI_width_Attr), 4 * w);
  // Room for two items and a bit: the inner toolbar takes two lines.
  ASSERT_EQ(_ui_krn_resize(outer, 0, 0, 2 * w + 5, 2 * h), 0);
  EXPECT_EQ(get(inner, UI_height_Attr), 2 * h);
  // The inner toolbar may take less than the width offered, so this is only an upper bound.
  EXPECT_LE(get(inner, UI_width_Attr), 2 * w + 5);

  // The third item opens the second line at the left edge, which confirms that the items wrapped
  // two by two and not just that the toolbar grew taller.
  EXPECT_EQ(rect(c), (std::vector<int>{0, h, w, h}));
}

}  // namespace
}  // namespace menu_tests
