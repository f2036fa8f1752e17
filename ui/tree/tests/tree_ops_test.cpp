// The Tree's operations through the kernel on Trees from resource texts:
// items placed, changed, asked about and deleted; columns and cells; the
// obsolete operations; and what goes on to the superclass.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "testkit/capture.h"
#include "testkit/ui_started.h"
#include "tree_ops_test.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/arglist.h"
#include "uikernel/attrcore.h"
#include "uikernel/geometry.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uitree/graph.h"
#include "uitree/tree_class.h"
#include "uitree/tree_columns.h"
#include "uitree/tree_data.h"
#include "uitree/tree_select.h"

namespace {

using Mode = zvt::UiMode;
using tree_ops_tests::TreeOps;

using TreeItems = TreeOps;

// Each case starts from root r with children a and b in that order, adds n, and reads the order
// back through children(). Placement 1 means after and 0 before. Without a relative item the sense
// turns round at the ends: after puts n first, before puts it last.
TEST_P(TreeItems, NewItemsGoWhereTheRelativeItemIndexAndPlacementSay) {
  struct Case {
    const char* label;
    // Picks the operation: true passes index to UI_insert_item_by_index_Op, false passes relative
    // to UI_insert_item_Op. The field that is not passed has no effect on its row.
    bool by_index;
    const char* relative;
    int index, placement;
    std::vector<std::string> children;
  } cases[] = {
      {"no relative, after: first", false, nullptr, 0, 1, {"n", "a", "b"}},
      {"no relative, before: last", false, nullptr, 0, 0, {"a", "b", "n"}},
      {"after a", false, "a", 0, 1, {"a", "n", "b"}},
      {"before b", false, "b", 0, 0, {"a", "n", "b"}},
      {"index 0 after: second", true, nullptr, 0, 1, {"a", "n", "b"}},
      {"index 0 before: first", true, nullptr, 0, 0, {"n", "a", "b"}},
      {"index 1 after: last", true, nullptr, 1, 1, {"a", "b", "n"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    // A fresh Tree per case, since the expected order counts on a and b alone being there. tree()
    // numbers its dialogs, so the names do not collide.
    t_ = tree("");
    ASSERT_NE(t_, DB_HANDLE_ERROR);
    ASSERT_EQ(insert(nullptr, "r", nullptr), 0) << said_;
    ASSERT_EQ(insert(nullptr, "a", "r"), 0) << said_;
    // Naming a as the relative item gives the order a, b. With a null relative and the default
    // placement 1, b would land in front of a.
    ASSERT_EQ(insert("a", "b", "r"), 0) << said_;
    const int result = k.by_index ? op(UI_insert_item_by_index_Op, k.index, "n", UI_parent_name_Attr, "r",
                                       UI_relative_placement_Attr, k.placement, 0)
                                  : op(UI_insert_item_Op, k.relative, "n", UI_parent_name_Attr, "r",
                                       UI_relative_placement_Attr, k.placement, 0);
    // Checked before children(), which runs an inquiry of its own and so replaces the text in
    // said_.
    EXPECT_EQ(result, 0) << said_;
    EXPECT_EQ(children("r"), k.children);
    close_dialogs();
  }
}

// A refused insertion returns -1, says why, and leaves no node n in the graph. The null parent in
// the first row was accepted for r while the Tree was empty; with a root in place it is refused.
TEST_P(TreeItems, RefusedInsertionsSayWhyAndAddNothing) {
  t_ = tree("");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  ASSERT_EQ(insert(nullptr, "r", nullptr), 0) << said_;
  ASSERT_EQ(insert(nullptr, "a", "r"), 0) << said_;
  // x goes under a, not r. That separates two refusals below: x exists but is no child of r, while
  // zz does not exist at all.
  ASSERT_EQ(insert(nullptr, "x", "a"), 0) << said_;
  struct Case {
    const char* relative;
    const char* name;
    const char* parent;
    const char* message;
  } cases[] = {
      {nullptr, "n", nullptr, "Tree: Parent name is NULL for "},
      {nullptr, "a", "r", "already contains an item named a"},
      {nullptr, "", "r", "Tree InsertItem: No item specified"},
      {nullptr, "n", "zz", "does not contain an item named zz"},
      {"x", "n", "r", "Tree: Parent r has no child named x for "},
      {"zz", "n", "r", "does not contain an item named zz"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(insert(k.relative, k.name, k.parent), -1) << k.message;
    EXPECT_NE(said_.find(k.message), std::string::npos) << said_;
    EXPECT_EQ(node("n"), nullptr);
  }
  // An attribute that an insertion does not take makes the whole operation fail, even with a good
  // name and parent: n must not stay behind half made.
  EXPECT_EQ(op(UI_insert_item_Op, nullptr, "n", UI_parent_name_Attr, "r", UI_rows_Attr, 1, 0), -1);
  EXPECT_NE(said_.find("Tree InsertItem: Cannot modify"), std::string::npos) << said_;
  EXPECT_EQ(node("n"), nullptr);
}

// Follows one item through its mixed and set states, then through labels, renaming and refused
// changes. The steps share the Tree and build on each other, so their order matters.
TEST_P(TreeItems, ModifyAndInquireKeepTheRulesOfChecksAndNames) {
  t_ = tree("");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  ASSERT_EQ(insert(nullptr, "r", nullptr), 0) << said_;
  ASSERT_EQ(insert(nullptr, "a", "r"), 0) << said_;
  // A mixed item has no Set to answer.
  ASSERT_EQ(op(UI_item_modify_Op, "a", UI_mixed_value_Attr, 1, 0), 0) << said_;
  // Starts at a value that is no answer, so the 0 expected further down must have been written by
  // the inquiry.
  int set = -5;
  EXPECT_EQ(op(UI_item_inquire_Op, "a", UI_set_Attr, &set, 0), -1);
  // _MixedValue false clears it; on an item that is not mixed it changes nothing.
  ASSERT_EQ(op(UI_item_modify_Op, "a", UI_mixed_value_Attr, 0, 0), 0) << said_;
  EXPECT_EQ(op(UI_item_inquire_Op, "a", UI_set_Attr, &set, 0), 0);
  EXPECT_EQ(set, 0);
  // Set goes to 1 before the mixed value is cleared once more. If that clearing reset the item,
  // the inquiry would answer 0 instead of 1.
  ASSERT_EQ(op(UI_item_modify_Op, "a", UI_set_Attr, 1, 0), 0);
  ASSERT_EQ(op(UI_item_modify_Op, "a", UI_mixed_value_Attr, 0, 0), 0);
  EXPECT_EQ(op(UI_item_inquire_Op, "a", UI_set_Attr, &set, 0), 0);
  EXPECT_EQ(set, 1);
  // Labels and help come back as copies; renaming the root renames the Tree's root.
  ASSERT_EQ(op(UI_item_modify_Op, "a", UI_label_Attr, u"Alpha", UI_help_text_Attr, u"help", 0), 0) << said_;
  WCHAR* label = nullptr;
  WCHAR* help = nullptr;
  char* parent = nullptr;
  int index = -1;
  ASSERT_EQ(op(UI_item_inquire_Op, "a", UI_label_Attr, &label, UI_help_text_Attr, &help, UI_parent_name_Attr,
               &parent, UI_index_Attr, &index, 0),
            0)
      << said_;
  EXPECT_EQ(std::u16string(label), u"Alpha");
  EXPECT_EQ(std::u16string(help), u"help");
  EXPECT_STREQ(parent, "r");
  EXPECT_EQ(index, 0);
  // The caller owns what UI_item_inquire_Op hands out and releases it with freemem(). Copies from
  // UI_item_retrieve_Op are released by the kernel's inquire frame instead.
  freemem(label);
  freemem(help);
  freemem(parent);
  // A rename of the root has to reach two places: the node, under whose new name a is still found
  // as a child, and the Tree's root attribute, which holds the name separately.
  ASSERT_EQ(op(UI_item_modify_Op, "r", UI_name_Attr, "root", 0), 0) << said_;
  EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(t_, UI_tree_root_node_Attr)), "root");
  EXPECT_EQ(children("root"), std::vector<std::string>{"a"});
  // Names are unique across the Tree, not just among siblings: a is refused the name of its own
  // parent.
  EXPECT_EQ(op(UI_item_modify_Op, "a", UI_name_Attr, "root", 0), -1);
  EXPECT_NE(said_.find("already contains an item named root"), std::string::npos) << said_;
  EXPECT_EQ(op(UI_item_modify_Op, "a", UI_class_name_Attr, "", 0), -1);
  EXPECT_NE(said_.find("Tree: Class name is NULL for"), std::string::npos) << said_;
  EXPECT_EQ(op(UI_item_modify_Op, "nothing", UI_label_Attr, u"x", 0), -1);
  EXPECT_NE(said_.find("does not contain an item named nothing"), std::string::npos) << said_;
}

// The array is worked through from its last entry, and what was deleted before a failure stays
// deleted. With {a, null, b}, b goes first, the null name stops the run with -1, and a is never
// reached, so a and c remain.
TEST_P(TreeItems, DeleteItemsWorksFromTheEndAndStopsAtANullName) {
  t_ = tree("");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  ASSERT_EQ(insert(nullptr, "r", nullptr), 0);
  // Placement 0 without a relative item appends, so the children stand in the order a, b, c.
  for (const char* n : {"a", "b", "c"}) ASSERT_EQ(insert(nullptr, n, "r", 0), 0) << said_;
  const char* names[] = {"a", nullptr, "b"};
  EXPECT_EQ(op(UI_delete_items_Op, 3, names), -1);
  EXPECT_NE(said_.find("Tree DeleteItems: Item name if NULL"), std::string::npos) << said_;
  EXPECT_EQ(children("r"), (std::vector<std::string>{"a", "c"}));
  // A count of 0 is a success and needs no array; a negative count is refused with a message, even
  // with a good array.
  EXPECT_EQ(op(UI_delete_items_Op, 0, nullptr), 0);
  EXPECT_EQ(op(UI_delete_items_Op, -1, names), -1);
  EXPECT_NE(said_.find("Tree DeleteItems: No items specified"), std::string::npos) << said_;
  // The root goes with its subtree, and the Tree's root name with it.
  EXPECT_EQ(op(UI_delete_item_Op, "r"), 0) << said_;
  EXPECT_EQ(node("a"), nullptr);
  EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(t_, UI_tree_root_node_Attr)), "");
  // Preset to neither 0 nor 1, so the answer must come from the operation. Asking after a missing
  // item is no failure: the call returns 0 and the answer is in exists.
  int exists = 7;
  EXPECT_EQ(op(UI_tree_node_exist_Op, "a", &exists), 0);
  EXPECT_EQ(exists, 0);
}

// The range is answered from top to bottom whichever end is named first: asked from c to a, the
// names come back as a, b, c. Item x lies under the collapsed b and is left out; counting it would
// give 4.
TEST_P(TreeItems, ViewableItemsRunBetweenTwoShownItems) {
  t_ = tree("");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  ASSERT_EQ(insert(nullptr, "r", nullptr), 0);
  ASSERT_EQ(op(UI_item_modify_Op, "r", UI_expanded_Attr, 1, 0), 0) << said_;
  for (const char* n : {"a", "b", "c"}) ASSERT_EQ(insert(nullptr, n, "r", 0), 0) << said_;
  ASSERT_EQ(insert(nullptr, "x", "b", 0), 0) << said_;  // b stays collapsed
  int count = 0;
  char** names = nullptr;
  ASSERT_EQ(op(UI_tree_get_viewable_nodes_Op, "c", "a", &count, &names), 0) << said_;
  ASSERT_EQ(count, 3);
  EXPECT_STREQ(names[0], "a");
  EXPECT_STREQ(names[2], "c");
  // The caller frees the names one by one and then the array that held them.
  for (int i = 0; i < count; ++i) freemem(names[i]);
  freemem(names);
  // An item that is not shown cannot be an end of the range, so x is refused although it exists.
  EXPECT_EQ(op(UI_tree_get_viewable_nodes_Op, "a", "x", &count, nullptr), -1);
  EXPECT_EQ(op(UI_tree_get_viewable_nodes_Op, "a", "c", nullptr, nullptr), -1);
  EXPECT_NE(said_.find("Tree GetViewableNodes: Count is NULL for"), std::string::npos) << said_;
}

// The older operations do their work and also name their replacement on stderr. op() overwrites
// said_ on each call, so a message has to be looked at before the next operation runs, including
// the one inside children().
TEST_P(TreeItems, ObsoleteNodeOperationsSayWhatReplacedThemAndStillWork) {
  t_ = tree("");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  EXPECT_EQ(op(UI_tree_node_add_Op, "r", u"Root", nullptr, nullptr, 0), 0) << said_;
  EXPECT_NE(said_.find("Tree UI_tree_node_add_Op is obsolete - use UI_insert_item_Op"), std::string::npos);
  EXPECT_EQ(op(UI_tree_node_add_Op, "b", u"B", "r", nullptr, 0), 0) << said_;
  // Takes the parent and then the sibling to stand before, so a lands ahead of b although it was
  // added later.
  EXPECT_EQ(op(UI_tree_node_add_before_Op, "a", u"A", "r", "b", nullptr, 0), 0) << said_;
  EXPECT_EQ(children("r"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(op(UI_tree_node_rename_Op, "b", "c"), 0) << said_;
  EXPECT_NE(said_.find("Tree UI_tree_node_rename_Op is obsolete - use UI_item_modify_Op"), std::string::npos);
  EXPECT_EQ(children("r"), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(op(UI_tree_node_collapse_Op, "r"), 0);
  EXPECT_NE(said_.find("UI_tree_node_collapse_Op is obsolete - use UI_item_modify_Op"), std::string::npos);
  EXPECT_EQ(node("r")->flags & UI_GNODE_EXPANDED, 0);
  // Expanding sets the flag again without a notice, unlike collapsing. The search sees this call's
  // text alone, because op() replaced the earlier message.
  EXPECT_EQ(op(UI_tree_node_expand_Op, "r", 1), 0);
  EXPECT_EQ(said_.find("obsolete"), std::string::npos) << said_;
  EXPECT_NE(node("r")->flags & UI_GNODE_EXPANDED, 0);
  WCHAR* label = nullptr;
  int count = -1;
  EXPECT_EQ(op(UI_tree_node_inquire_Op, "r", 1, &label, 16, &count, 0), 0) << said_;
  EXPECT_NE(said_.find("UI_tree_node_inquire_Op of UI_TREE_NODE_LABEL is obsolete"), std::string::npos) << said_;
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(std::u16string(label), u"Root");
  EXPECT_EQ(count, 2);
}

using TreeColumnOps = TreeOps;

// Columns are deleted from the end of the array with no rollback: b goes, the missing name stops
// the run, and a is not reached. The later steps go on with the columns a and c. columns() leaves
// the default column out.
TEST_P(TreeColumnOps, DeletingSeveralColumnsStopsAtTheFirstMissingOneFromTheEnd) {
  t_ = tree("(t.TreeAttributeWindow 1) (t.TreeColumnsNames \"a\" \"b\" \"c\")");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  const char* names[] = {"a", "missing", "b"};
  EXPECT_EQ(op(UI_delete_columns_Op, 3, names), -1);
  EXPECT_NE(said_.find("does not contain a column named missing"), std::string::npos) << said_;
  EXPECT_EQ(columns(), (std::vector<std::string>{"a", "c"}));
  // Nothing to do is no failure, even without names.
  EXPECT_EQ(op(UI_insert_columns_Op, nullptr, 0, nullptr, 0), 0);
  EXPECT_EQ(op(UI_delete_columns_Op, 0, nullptr), 0);
  EXPECT_EQ(op(UI_delete_columns_Op, -2, names), -1);
  EXPECT_NE(said_.find("Tree DeleteColumns: No columns specified"), std::string::npos) << said_;
  const char* index_names[] = {"d", "e"};
  // Index 0 is a, the first column after the default one, and without a placement the new columns
  // go behind it in array order: a, d, e, c.
  EXPECT_EQ(op(UI_insert_columns_by_index_Op, 0, 2, index_names, 0), 0) << said_;
  EXPECT_EQ(columns(), (std::vector<std::string>{"a", "d", "e", "c"}));
  // Index 9 is tried first and fails, so index 0 is never reached and the columns stay as they
  // were. Working from the front would have lost a.
  const int gone[] = {0, 9};
  EXPECT_EQ(op(UI_delete_columns_by_index_Op, 2, gone), -1);
  EXPECT_NE(said_.find("Tree DeleteColumnsByIndex: Column does not exist"), std::string::npos) << said_;
  EXPECT_EQ(columns(), (std::vector<std::string>{"a", "d", "e", "c"}));
  const char* moved[] = {"c"};
  EXPECT_EQ(op(UI_move_columns_Op, "a", 1, moved), 0) << said_;
  EXPECT_EQ(columns(), (std::vector<std::string>{"a", "c", "d", "e"}));
  int index = -5;
  // The index does not count the default column: in a, c, d, e the column d has index 2.
  EXPECT_EQ(op(UI_get_column_index_Op, "d", &index), 0);
  EXPECT_EQ(index, 2);
  EXPECT_NE(said_.find("Tree UI_get_column_index_Op is obsolete - use UI_column_inquire_Op"), std::string::npos);
  // A missing column fails and also overwrites the caller's variable with -1, so the 2 from the
  // last answer does not linger.
  EXPECT_EQ(op(UI_get_column_index_Op, "zz", &index), -1);
  EXPECT_EQ(index, -1);
}

TEST_P(TreeColumnOps, IndexMinusOneNamesTheDefaultColumn) {
  t_ = tree("(t.TreeAttributeWindow 1) (t.TreeColumnsNames \"a\") (t.Columns 60)");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  EXPECT_EQ(op(UI_column_index_modify_Op, -1, UI_label_Attr, u"Nodes", 0), 0) << said_;
  // The columns form a ring whose head lies in the Tree's data; the entry after the head is the
  // default column.
  const TreeColumn* first = data(t_)->columns.next;
  ASSERT_NE(first->flags & UI_TCOL_DEFAULT, 0u);
  ASSERT_NE(first->title, nullptr);
  EXPECT_EQ(std::u16string(first->title), u"Nodes");
  // Its width is the node pane's: on a shown Tree the sash moves there, and
  // stays inside the Tree when the width would pass its end.
  if (_ui_krn_is_realized(t_) == 1) {
    // The width is given in characters and becomes a sash position in pixels. With a character
    // width of 8 and a Tree 500 wide, 12 characters put the sash at 96 and its percentage at 9600
    // / 500 = 19, rounded down by the integer division.
    uiTreeData* d = data(t_);
    const int cw = d->graph->char_width, width = _ui_attr_retrieve_int(t_, UI_width_Attr);
    const int right = width - _ui_attr_retrieve_int(t_, UI_right_decor_dim_Attr);
    ASSERT_GT(cw, 0);
    // The Tree must have room for 12 characters, or the sash would be held at the right edge. The
    // next check makes sure the sash is not there already, as the move would then prove nothing.
    ASSERT_GT(right, 12 * cw);
    ASSERT_NE(d->sash_position, 12 * cw);
    EXPECT_EQ(op(UI_column_index_modify_Op, -1, UI_width_Attr, 12, 0), 0) << said_;
    EXPECT_EQ(d->sash_position, 12 * cw);
    EXPECT_EQ(d->sash_percent, 12 * cw * 100 / width);
    // The node pane begins after the left decoration, so its window is narrower than the sash
    // position by that much. The attribute window gets what lies between the sash and the right
    // decoration.
    EXPECT_EQ(d->graph->window_width, 12 * cw - _ui_attr_retrieve_int(t_, UI_left_decor_dim_Attr));
    EXPECT_EQ(d->attr_width, right - 12 * cw);
    // 1000 characters would pass the end, so the sash stops at the right decoration and leaves the
    // attribute window a width of 0.
    EXPECT_EQ(op(UI_column_index_modify_Op, -1, UI_width_Attr, 1000, 0), 0) << said_;
    EXPECT_EQ(d->sash_position, right);
    EXPECT_EQ(d->attr_width, 0);
  }
  // With the one named column a, index 0 is the last that exists. Only -1 stands for the default
  // column; an index past the end is refused.
  EXPECT_EQ(op(UI_column_index_modify_Op, 3, UI_label_Attr, u"x", 0), -1);
  EXPECT_NE(said_.find("Tree ColumnIndexModify: Column does not exist"), std::string::npos) << said_;
  EXPECT_EQ(op(UI_column_modify_Op, nullptr, 0), -1);
  EXPECT_NE(said_.find("Tree ColumnModify: Column name is NULL"), std::string::npos) << said_;
}

// The first part of the text goes to the default column and the rest to the named columns in
// order, so two named columns take three parts.
TEST_P(TreeColumnOps, RowLabelsSplitAtTabsOnePerColumn) {
  t_ = tree("(t.TreeAttributeWindow 1) (t.TreeColumnsNames \"a\" \"b\")");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  ASSERT_EQ(insert(nullptr, "r", nullptr), 0) << said_;
  ASSERT_EQ(op(UI_set_row_cell_labels_Op, "r", u"x\ty\tz"), 0) << said_;
  const char* default_name = data(t_)->columns.next->name;
  struct Case {
    const char* column;
    std::u16string label;
  } cases[] = {{default_name, u"x"}, {"a", u"y"}, {"b", u"z"}};
  for (const Case& k : cases) {
    WCHAR* label = nullptr;
    ASSERT_EQ(op(UI_cell_inquire_Op, "r", k.column, UI_label_Attr, &label, 0), 0) << said_;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::u16string(label), k.label) << k.column;
    freemem(label);
  }
  // The older getter copies what fits and says how much.
  ASSERT_EQ(op(UI_cell_modify_Op, "r", "a", UI_label_Attr, u"0123456789", 0), 0) << said_;
  // Filled with a visible character, so the terminator has to come from the operation. Of the ten
  // characters, a buffer of 4 takes "012" and the terminator, and the length reported is 3,
  // without the terminator.
  WCHAR buffer[4] = {u'#', u'#', u'#', u'#'};
  int length = -1;
  EXPECT_EQ(op(UI_tree_get_node_display_attr_Op, "r", "a", buffer, 4, &length), 0) << said_;
  EXPECT_EQ(length, 3);
  EXPECT_EQ(std::u16string(buffer), u"012");
  EXPECT_EQ(op(UI_cell_modify_Op, "r", nullptr, UI_label_Attr, u"x", 0), -1);
  EXPECT_NE(said_.find("Tree CellModify: Column name is NULL"), std::string::npos) << said_;
  // A cell refuses an attribute it does not take, as an item does on insertion.
  EXPECT_EQ(op(UI_cell_modify_Op, "r", "a", UI_rows_Attr, 1, 0), -1);
  EXPECT_NE(said_.find("Tree CellModify: Cannot modify"), std::string::npos) << said_;
}

// Covers state the Tree keeps about the pointer: the last entered cell, the drag cell and the drop
// node. No drag is under way here, so the drag query succeeds with null names.
TEST_P(TreeColumnOps, HoverDragAndPointerQueriesAnswerFromTheTree) {
  t_ = tree("(t.TreeAttributeWindow 1) (t.TreeColumnsNames \"a\")");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  ASSERT_EQ(insert(nullptr, "r", nullptr), 0) << said_;
  EXPECT_EQ(op(UI_set_last_entered_cell_Op, "r", "a"), 0);
  char* item = nullptr;
  char* column = nullptr;
  EXPECT_EQ(op(UI_get_last_entered_cell_Op, &item, &column), 0);
  EXPECT_STREQ(item, "r");
  EXPECT_STREQ(column, "a");
  freemem(item);
  freemem(column);
  EXPECT_EQ(op(UI_set_last_entered_cell_Op, "r", "zz"), -1);
  // Both pointers are preset to a value that is not null, so the nulls checked below must have
  // been written by the operation.
  item = column = reinterpret_cast<char*>(1);
  EXPECT_EQ(op(UI_get_drag_cell_Op, &item, &column), 0);
  EXPECT_EQ(item, nullptr);
  EXPECT_EQ(column, nullptr);
  // The cursor over the drop node in thousandths of its size.
  uiGraphNode* r = node("r");
  r->width = 200;
  r->height = 20;
  data(t_)->graph->drop = r;
  const int pos[2] = {500, 250};
  _ui_attr_modify(t_, UI_cursor_pos_Attr, pos, 2);
  int point[2] = {-1, -1};
  EXPECT_EQ(op(UI_get_cursor_pos_Op, point), 0);
  EXPECT_EQ(point[0], 100);
  EXPECT_EQ(point[1], 5);
  // Takes back the drop node that the test set by hand, so that later calls do not see a drop
  // under way.
  data(t_)->graph->drop = nullptr;
  int exists = -1;
  EXPECT_EQ(op(UI_tree_nodetype_exist_Op, "Default", &exists), 0);
  EXPECT_EQ(exists, 1);
}

TEST_P(TreeColumnOps, ObsoleteCellAndColumnOperationsStillWork) {
  t_ = tree("(t.TreeAttributeWindow 1) (t.TreeColumnsNames \"a\" \"b\")");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  ASSERT_EQ(insert(nullptr, "r", nullptr), 0) << said_;
  // The link comes before the column name here, while the getter below takes the column name
  // first.
  EXPECT_EQ(op(UI_tree_set_node_display_attr_link_Op, "r", "http://x", "a"), 0) << said_;
  EXPECT_NE(said_.find("Tree UI_tree_set_node_display_attr_link_Op is obsolete - use UI_cell_modify_Op"),
            std::string::npos);
  char link[16] = {};
  int length = -1;
  EXPECT_EQ(op(UI_tree_get_node_display_attr_link_Op, "r", "a", link, 16, &length), 0) << said_;
  EXPECT_STREQ(link, "http://x");
  EXPECT_EQ(length, 8);
  EXPECT_EQ(op(UI_tree_delete_attr_col_Op, "b"), 0) << said_;
  EXPECT_EQ(columns(), std::vector<std::string>{"a"});
  // The second deletion finds no b and fails, which shows that the first one removed the column.
  EXPECT_EQ(op(UI_tree_delete_attr_col_Op, "b"), -1);
  EXPECT_NE(said_.find("does not contain a column named b"), std::string::npos) << said_;
}

TEST_P(TreeItems, RetrievedCopiesBelongToTheKernel) {
  t_ = tree("");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  ASSERT_EQ(insert(nullptr, "r", nullptr), 0) << said_;
  ASSERT_EQ(op(UI_item_modify_Op, "r", UI_label_Attr, u"Root", 0), 0) << said_;
  // The retrieve operation notes its copies in the innermost inquire frame, so the frame must be
  // open before the call. The label and the name make two entries. The test frees neither itself,
  // and must not use them once the frame is popped.
  _ui_krn_push_inquire_frame();
  WCHAR* label = nullptr;
  char* name = nullptr;
  EXPECT_EQ(op(UI_item_retrieve_Op, "r", UI_label_Attr, &label, UI_name_Attr, &name, 0), 0) << said_;
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(std::u16string(label), u"Root");
  EXPECT_EQ(_ui_krn_inquire_frame_size(), 2);
  _ui_krn_pop_inquire_frame();  // frees both; a leak or a double free fails under the sanitizer
}

// Shows the difference between a component and its place in the Tree: deleting an item or binding
// leaves the component's fate to the operation used. The steps depend on each other.
TEST_P(TreeColumnOps, ChildrenShowInRowsAndCellsUntilTheirItemGoes) {
  t_ = tree("(t.TreeAttributeWindow 1) (t.TreeColumnsNames \"a\")");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  ASSERT_EQ(op(UI_add_component_Op, "rowbutton", "PushButton", 0), 0) << said_;
  // The handle is kept because it is used again after the item that showed the button is gone.
  const DBHandle button = db_subkey_by_name(t_, "rowbutton");
  ASSERT_NE(button, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_attr_retrieve_int(button, UI_x_Attr), -32768) << "the Tree alone places it";
  // A row's component comes with the item and answers for it.
  ASSERT_EQ(op(UI_insert_item_Op, nullptr, "r", UI_component_Attr, "rowbutton", 0), 0) << said_;
  char* shown = nullptr;
  ASSERT_EQ(op(UI_item_inquire_Op, "r", UI_component_Attr, &shown, 0), 0) << said_;
  EXPECT_STREQ(shown, "rowbutton");
  freemem(shown);
  // An empty column name addresses the component of the row itself, not that of a cell.
  EXPECT_EQ(op(UI_cell_component_modify_Op, "r", "", UI_label_Attr, u"Go", 0), 0) << said_;
  WCHAR* label = nullptr;
  EXPECT_EQ(op(UI_cell_component_inquire_Op, "r", "", UI_label_Attr, &label, 0), 0) << said_;
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(std::u16string(label), u"Go");
  freemem(label);
  // A cell takes one component.
  EXPECT_EQ(op(UI_cell_add_component_Op, "r", "a", "cellbutton", "PushButton", 0), 0) << said_;
  EXPECT_EQ(op(UI_cell_add_component_Op, "r", "a", "other", "PushButton", 0), -1);
  EXPECT_NE(said_.find("Tree CellAddComponent: Cell already contains a component"), std::string::npos) << said_;
  shown = nullptr;
  EXPECT_EQ(op(UI_cell_inquire_Op, "r", "a", UI_component_Attr, &shown, 0), 0) << said_;
  EXPECT_STREQ(shown, "cellbutton");
  freemem(shown);
  // This deletes the child component as well as its place in the cell. Deleting the item further
  // down leaves rowbutton in being.
  EXPECT_EQ(op(UI_cell_delete_component_Op, "r", "a"), 0) << said_;
  EXPECT_EQ(db_subkey_by_name(t_, "cellbutton"), DB_HANDLE_ERROR);
  EXPECT_EQ(op(UI_cell_component_modify_Op, "r", "a", UI_label_Attr, u"x", 0), -1);
  EXPECT_NE(said_.find("Tree CellComponentModify: Cell does not contain a component"), std::string::npos);
  // The item goes: the child stays but shows nowhere, and asking after it is safe.
  EXPECT_EQ(op(UI_delete_item_Op, "r"), 0) << said_;
  EXPECT_EQ(op(UI_show_item_Op, reinterpret_cast<void*>(static_cast<uintptr_t>(button))), 0);
  // With r deleted the Tree is empty again, so a new root is accepted. It does not inherit the
  // component that r showed.
  ASSERT_EQ(insert(nullptr, "s", nullptr), 0) << said_;
  EXPECT_EQ(op(UI_cell_component_modify_Op, "s", "", UI_label_Attr, u"x", 0), -1);
  // The older operation binds by names, a row even without a column.
  EXPECT_EQ(op(UI_tree_set_node_display_comp_Op, "s", "rowbutton", ""), 0) << said_;
  EXPECT_EQ(op(UI_cell_component_modify_Op, "s", "", UI_label_Attr, u"y", 0), 0) << said_;
  EXPECT_EQ(op(UI_tree_set_node_display_comp_Op, "s", "nothing", ""), -1);
  EXPECT_NE(said_.find("TreeSetNodeDisplayComponent: Component <nothing> does not exist in Tree"), std::string::npos);
  // Deleting the component must also clear the row's link to it, or the modify that follows would
  // reach a child that no longer exists.
  EXPECT_EQ(op(UI_delete_component_Op, "rowbutton"), 0) << said_;
  EXPECT_EQ(op(UI_cell_component_modify_Op, "s", "", UI_label_Attr, u"x", 0), -1);
  // Nothing is found above the rows.
  char* name = reinterpret_cast<char*>(1);
  // A point above the first row is no failure: the call returns 0 and writes a null name over the
  // preset pointer.
  const ui_arg_point above{1, -1};
  EXPECT_EQ(op(UI_get_item_from_position_Op, &above, &name), 0);
  EXPECT_EQ(name, nullptr);
}

// A row's child taller than the row sits half the difference above it,
// the half rounded away from zero; on a row that does not show it waits
// just above the view, not resized.
TEST_P(TreeColumnOps, RowChildrenCentreOnTheirRowOrWaitAboveTheView) {
  if (GetParam() == Mode::none) GTEST_SKIP() << "only a shown Tree places its children";
  t_ = tree("");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  ASSERT_EQ(insert(nullptr, "r", nullptr), 0) << said_;
  // r is expanded and a is not, so a's row shows and b's does not. Both halves of the test rest on
  // this.
  ASSERT_EQ(op(UI_item_modify_Op, "r", UI_expanded_Attr, 1, 0), 0) << said_;
  ASSERT_EQ(insert(nullptr, "a", "r"), 0) << said_;
  ASSERT_EQ(insert(nullptr, "b", "a"), 0) << said_;
  ASSERT_EQ(op(UI_add_component_Op, "tall", "PushButton", 0), 0) << said_;
  const DBHandle child = db_subkey_by_name(t_, "tall");
  ASSERT_NE(child, DB_HANDLE_ERROR);
  ASSERT_EQ(op(UI_tree_set_node_display_comp_Op, "a", "tall", ""), 0);
  // Lets pending window events run before the row's height and position are read.
  zvt::pump();
  const uiGraphNode* a = node("a");
  ASSERT_GT(a->height, 0);
  // A node's y counts from the top of the canvas; taking off the scroll offset gives the position
  // in the view, which the child's y is compared with.
  const int top = a->y - data(t_)->graph->scroll_y;
  // Half of 10 is 5, and half of 9 is 4.5, rounded away from zero to 5. Both children therefore
  // sit at top - 5, where plain integer division would give top - 4 for the second.
  for (int extra : {10, 9}) {
    const int size[2] = {40, a->height + extra};
    ASSERT_EQ(_ui_krn_child_resize(child, size), 0);
    EXPECT_EQ(_ui_attr_retrieve_int(child, UI_y_Attr), top - 5) << extra << " pixels taller";
    EXPECT_EQ(_ui_attr_retrieve_int(child, UI_height_Attr), a->height + extra);
  }
  // b's row does not show while a is collapsed.
  ASSERT_EQ(op(UI_tree_set_node_display_comp_Op, "b", "tall", ""), 0);
  // The child still has the height from the last pass, a->height + 9. For a row of 20 that is 29,
  // so it sits at -29 and its lower edge touches the top of the view.
  EXPECT_EQ(_ui_attr_retrieve_int(child, UI_y_Attr), -(a->height + 9));
  EXPECT_EQ(_ui_attr_retrieve_int(child, UI_resized_Attr), 0);
}

// The percentage is held between 5 and 95. Without an attribute window, 99 becomes 95 in the
// initial percentage and the current one stays. With one, 2 becomes 5 in the current percentage,
// the initial one keeps 50, and the position is left at -65536 instead of a place in the Tree.
TEST_P(TreeColumnOps, ResettingTheSashClampsAndWaitsForTheShownWindow) {
  struct Case {
    const char* resources;
    int given, percent, initial;
  } cases[] = {
      {"", 99, 50, 95},
      {"(t.TreeAttributeWindow 1) (t.TreeColumnsNames \"a\")", 2, 5, 50},
  };
  for (const Case& k : cases) {
    t_ = tree(k.resources);
    ASSERT_NE(t_, DB_HANDLE_ERROR);
    const int percent_before = data(t_)->sash_percent;
    EXPECT_EQ(op(UI_tree_reset_sash_pos_Op, k.given), 0) << said_;
    EXPECT_EQ(_ui_attr_retrieve_int(t_, UI_tree_initial_sash_percent_Attr), k.initial) << k.resources;
    // An expected initial percentage of 50 marks the row with the attribute window, the one whose
    // current percentage changes.
    if (k.initial == 50) {
      EXPECT_EQ(data(t_)->sash_percent, k.percent);
      EXPECT_EQ(data(t_)->sash_position, -65536);
    } else {
      EXPECT_EQ(data(t_)->sash_percent, percent_before);
    }
    close_dialogs();
  }
}

using TreeTextFit = TreeOps;

// Text is measured with the display's fonts.
TEST_P(TreeTextFit, ATextFitsAShownColumnWideEnoughAndNoHiddenOne) {
  t_ = tree("(t.TreeAttributeWindow 1) (t.TreeColumnsNames \"a\")");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  TreeColumn* a = _ui_tree_col_find(data(t_), "a");
  ASSERT_NE(a, nullptr);
  // The width is written straight into the column, far above or below what the text can need, so
  // the answer does not hang on the font in use.
  a->width_pixels = 100000;
  int fits = -1;
  EXPECT_EQ(op(UI_tree_will_string_fit_Op, "a", u"ab", &fits), 0) << said_;
  EXPECT_EQ(fits, 1);
  a->width_pixels = 1;
  EXPECT_EQ(op(UI_tree_will_string_fit_Op, "a", u"a much longer text", &fits), 0) << said_;
  EXPECT_EQ(fits, 0);
  ASSERT_EQ(op(UI_column_modify_Op, "a", UI_visible_Attr, 0, 0), 0) << said_;
  // Made wide again after hiding, so a lack of room cannot explain the 0: it must come from the
  // column being hidden.
  a->width_pixels = 100000;
  EXPECT_EQ(op(UI_tree_will_string_fit_Op, "a", u"x", &fits), 0) << said_;
  EXPECT_EQ(fits, 0) << "a hidden column has no width";
  // An unknown column fails with -1, which keeps it apart from a text that does not fit, where the
  // call succeeds and answers 0.
  EXPECT_EQ(op(UI_tree_will_string_fit_Op, "zz", u"x", &fits), -1);
  EXPECT_NE(said_.find("Error finding tree column"), std::string::npos) << said_;
}

// The suites are aliases of one fixture, which lets each group of tests have its own display
// modes. TreeTextFit runs with windows alone because it measures text, and the item tests run in
// the views mode too. A TEST_P suite without a line here would not run.
INSTANTIATE_TEST_SUITE_P(NoGraphics, TreeItems, ::testing::Values(Mode::none));
INSTANTIATE_TEST_SUITE_P(NoGraphics, TreeColumnOps, ::testing::Values(Mode::none));
INSTANTIATE_TEST_SUITE_P(Windows, TreeTextFit, ::testing::Values(Mode::windows));
INSTANTIATE_TEST_SUITE_P(Windows, TreeItems, ::testing::Values(Mode::windows));
INSTANTIATE_TEST_SUITE_P(Windows, TreeColumnOps, ::testing::Values(Mode::windows));
INSTANTIATE_TEST_SUITE_P(Views, TreeItems, ::testing::Values(Mode::views));

}  // namespace
