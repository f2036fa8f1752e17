// The Tree class started with the toolkit: Trees made from resource texts,
// their set-up from the attributes, the old attributes converted, a graph
// that cannot be made, node types taken only when their counts agree, and
// the attribute rules of modify and inquire.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "rtlcore/strutil.h"
#include "testkit/capture.h"
#include "testkit/ui_started.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr_ids.h"
#include "uikernel/op_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/relations.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/instances.h"
#include "uiresources/trail.h"
#include "uiresources/mgr_devices.h"
#include "uitree/tree_columns.h"
#include "uitree/graph.h"
#include "uitree/tree_class.h"
#include "uitree/tree_data.h"
#include "uitree/tree_select.h"

namespace {

using Mode = zvt::UiMode;

// Base fixture for the tests of the Tree class: a toolkit started in the given mode, a one-Tree
// dialog built from a resource text, and readers for what the Tree then holds. The readers are
// static and take the handle or the tree data, so they keep no state between calls. TreeNodes
// builds on this fixture and adds node requests.
class TreeClass : public ::testing::TestWithParam<Mode>, public zvt::UiDialogs {
 public:
  void SetUp() override { zvt::start_toolkit(GetParam(), "treetest"); }
  // Runs even when an ASSERT has returned early from a test, so a dialog left open there does not
  // stay for the next one.
  void TearDown() override { close_dialogs(); }

  /// A dialog holding one Tree "t" with the resources given as
  /// "(t.Name value)" texts; the Tree.
  DBHandle tree(const std::string& resources, std::string* messages = nullptr) {
    // One counter serves every call in the process, also those made through TreeNodes, so the
    // dialogs are named tc1, tc2 and so on and a name does not come up twice.
    static int count = 0;
    const std::string name = "tc" + std::to_string(++count);
    // The caller's text lands inside the Resources list, after the layout that places t in a one
    // by one grid. It must therefore be made of whole, balanced "(t.Name value)" groups; an empty
    // string simply leaves the layout alone.
    const DBHandle d = dialog(name,
                              "(Dialog " + name + " (Components (Tree t)) (Resources (.Layout (Grid (Rows 1) " +
                                  "(Cols 1) t)) " + resources + "))",
                              messages);
    // A failed dialog is passed on as DB_HANDLE_ERROR without a search, so one check of the result
    // in the test covers the creation.
    return d != DB_HANDLE_ERROR ? find(d, "t") : DB_HANDLE_ERROR;
  }
  static int get(DBHandle c, int id) { return _ui_attr_retrieve_int(c, id); }
  // Null when the Tree got no graph, as AGraphThatCannotBeMadeLeavesNoData shows. Tests that
  // replace the graph allocator must not go through the result.
  static uiTreeData* data(DBHandle c) {
    return static_cast<uiTreeData*>(_ui_attr_retrieve_ptr(c, UI_TREE_ATTR_TREE));
  }
  // Copies a string array attribute. A count of zero or less gives an empty vector, and a null
  // item becomes "(null)", because a std::string cannot be built from a null pointer and the item
  // should still differ from an empty one.
  static std::vector<std::string> names(DBHandle c, int id) {
    const char** items = nullptr;
    const int n = _ui_attr_retrieve(c, id, &items);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.emplace_back(items[i] != nullptr ? items[i] : "(null)");
    return out;
  }
  // Gives the node types in list order, so a comparison also checks where new types were put in.
  // The tree data and its graph must exist.
  static std::vector<std::string> type_names(uiTreeData* d) {
    std::vector<std::string> out;
    for (uiGraphNodeType* t = d->graph->types; t != nullptr; t = t->next) out.emplace_back(t->name);
    return out;
  }
};

// The tree data's panes and sash from the attributes.
struct SetupCase {
  const char* label;
  // Goes to tree() as it stands; "" asks for a Tree with nothing but defaults.
  const char* resources;
  // What the tree data must hold afterwards. ScrollBarPosition is one number that is split into a
  // side for the vertical bar and a placement for the horizontal one: 5 gives 2 and 2, 1 gives 0
  // and 3, and the default gives 1 and 4.
  int vbar_side, hbar_placement, sash_percent;
  const char* message;  // part of what is said, "" for nothing about the sash
};

TEST_P(TreeClass, SetUpTakesPanesAndSashFromTheAttributes) {
  // A sash percentage outside 5 to 95 is reported in each case, but what is kept depends on the
  // attribute window. With one, 3 is raised to 5 and 99 lowered to 95; without one, 3 is dropped
  // and the value is 50.
  const SetupCase cases[] = {
      {"defaults", "", 1, 4, 50, ""},
      {"bars middle", "(t.ScrollBarPosition 5)", 2, 2, 50, ""},
      {"bars top left", "(t.ScrollBarPosition 1)", 0, 3, 50, ""},
      {"low sash with window", "(t.TreeInitialSashPercent 3) (t.TreeAttributeWindow 1)", 1, 4, 5,
       "Bad SashPercent val 3 (not between 5 and 95 inclusive)"},
      {"low sash without window", "(t.TreeInitialSashPercent 3)", 1, 4, 50,
       "Bad SashPercent val 3 (not between 5 and 95 inclusive)"},
      {"high sash with window", "(t.TreeInitialSashPercent 99) (t.TreeAttributeWindow 1)", 1, 4, 95,
       "Bad SashPercent val 99"},
  };
  for (const SetupCase& k : cases) {
    SCOPED_TRACE(k.label);
    // Declared inside the loop so that a sash message of one case cannot satisfy the search of the
    // next.
    std::string messages;
    const DBHandle t = tree(k.resources, &messages);
    ASSERT_NE(t, DB_HANDLE_ERROR);
    uiTreeData* d = data(t);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->graph, nullptr);
    // The graph points back to the tree data that owns the link to it, so code that starts from
    // the graph can find its Tree.
    EXPECT_EQ(d->graph->tree_data, d);
    EXPECT_EQ(d->vbar_side, k.vbar_side);
    EXPECT_EQ(d->hbar_placement, k.hbar_placement);
    EXPECT_EQ(d->sash_percent, k.sash_percent);
    if (*k.message != 0) {
      EXPECT_NE(messages.find(k.message), std::string::npos) << messages;
    } else {
      // Only the attribute's name is searched for, which is wider than the message texts in the
      // table: no complaint about the sash may appear in any wording that names it.
      EXPECT_EQ(messages.find("SashPercent"), std::string::npos) << messages;
    }
    close_dialogs();
  }
}

TEST_P(TreeClass, LinkStyleAndLabelReachTheGraphAndTheDefaultColumn) {
  // A link style has two forms: the number stored in the attribute and the one the graph draws by.
  // Stored 95 goes with graph style 2, stored 1 with graph style 1. AutoOpen comes on only when
  // the style is converted to 95, not when 95 is given directly, which is why the first and last
  // rows differ in the last column alone. Style 3 with a child indent of 0 falls back to plain 1.
  struct Case {
    const char* resources;
    int stored, graph_style, auto_open;
  } cases[] = {
      {"", 95, 2, 1},                                   // the default 2 becomes the box style
      {"(t.TreeLinkStyle 1)", 1, 1, 0},
      {"(t.TreeLinkStyle 3) (t.TreeChildIndent 0)", 1, 1, 0},
      {"(t.TreeLinkStyle 95)", 95, 2, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.resources);
    const DBHandle t = tree(k.resources);
    ASSERT_NE(t, DB_HANDLE_ERROR);
    EXPECT_EQ(get(t, UI_tree_link_style_Attr), k.stored);
    EXPECT_EQ(data(t)->graph->link_style, k.graph_style);
    EXPECT_EQ(get(t, UI_auto_open_Attr), k.auto_open);
    close_dialogs();
  }
  // The Tree's own label is kept as the title of the column named "Default", which exists without
  // an attribute window. The alignment is renumbered on the way: 1 is stored as justification 3.
  const DBHandle t = tree("(t.Label \"Name\") (t.LabelAlignment 1)");
  TreeColumn* def = _ui_tree_col_find(data(t), "Default");
  ASSERT_NE(def, nullptr);
  ASSERT_NE(def->title, nullptr);
  // The cast lets the title be compared with a u"" literal and relies on WCHAR being 16 bits wide.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(def->title)), u"Name");
  EXPECT_EQ(def->justification, 3);
}

TEST_P(TreeClass, OldAttributesTakeTheirNewForm) {
  // The old vertical position is folded into ScrollBarPosition: 1, 2 and 3 become 7, 8 and 9, and
  // 6 also becomes 9. The fourth row gives both attributes and the old one wins over the 1; the
  // last row shows that ScrollBarPosition alone is left as it is.
  struct Case {
    const char* resources;
    int position;
  } cases[] = {{"(t.TreeVerticalSBPosition 1)", 7},
               {"(t.TreeVerticalSBPosition 2)", 8},
               {"(t.TreeVerticalSBPosition 3)", 9},
               {"(t.TreeVerticalSBPosition 6) (t.ScrollBarPosition 1)", 9},
               {"(t.ScrollBarPosition 1)", 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.resources);
    const DBHandle t = tree(k.resources);
    ASSERT_NE(t, DB_HANDLE_ERROR);
    EXPECT_EQ(get(t, UI_scroll_bar_position_Attr), k.position);
    // The old attribute reads 3 after each case, whatever was given and also when it was not given
    // at all, so it no longer tells where the bar is.
    EXPECT_EQ(get(t, UI_tree_vertical_sb_position_Attr), 3);
    close_dialogs();
  }
  // TreeDragEnabled is spread over the newer attributes and then switched off itself. It overrides
  // the ValidDropSite of 0 given beside it, and adds bit 8 to the drop types instead of replacing
  // them: 3 | 8 is 11.
  const DBHandle t = tree("(t.TreeDragEnabled 1) (t.ValidDropSite 0) (t.ValidDropTypes 3)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  EXPECT_EQ(get(t, UI_valid_drag_site_Attr), 1);
  EXPECT_EQ(get(t, UI_valid_drop_site_Attr), 1);
  EXPECT_EQ(get(t, UI_valid_drop_types_Attr), 3 | 8);
  EXPECT_EQ(get(t, UI_tree_drag_enabled_Attr), 0);
}

TEST_P(TreeClass, NodeTypesAreTakenOnlyWhenTheirCountsAgree) {
  std::string messages;
  // Three names against two prefixes. One array of the wrong length is enough to refuse the whole
  // set, so not even the names are taken and only the built-in type is left.
  DBHandle t = tree(
      "(t.TreeNodeTypeNames \"a\" \"b\" \"c\") (t.TreeNodeTypePrefixs \"p\" \"q\")", &messages);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  EXPECT_NE(messages.find("Attribute TreeNodeTypePrefixs on component"), std::string::npos) << messages;
  EXPECT_NE(messages.find("has wrong number of items (2), should match TreeNodeTypeNames with (3)"),
            std::string::npos)
      << messages;
  EXPECT_EQ(type_names(data(t)), std::vector<std::string>{"Default"});
  close_dialogs();

  // The same string receives the messages again, so the search below for "wrong number" only works
  // if the text of the first Tree has been replaced and not added to.
  t = tree("(t.TreeNodeTypeNames \"a\" \"b\") (t.TreeNodeTypeExpandedImages \"\" \"\")", &messages);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  EXPECT_EQ(messages.find("wrong number"), std::string::npos) << messages;
  // New types go after the default type, the latest first.
  EXPECT_EQ(type_names(data(t)), (std::vector<std::string>{"Default", "b", "a"}));
  // The missing arrays are filled with empty items.
  EXPECT_EQ(_ui_attr_count(t, UI_tree_node_type_help_texts_Attr), 2);
  EXPECT_EQ(names(t, UI_tree_node_type_collapsed_images_Attr), (std::vector<std::string>{"", ""}));
}

TEST_P(TreeClass, ColumnsComeFromTheResourceWithAnAttributeWindow) {
  std::string messages;
  DBHandle t = tree(
      "(t.TreeAttributeWindow 1) (t.TreeColumnsNames \"size\" \"kind\") (t.TreeColumnsWidths 4 6) "
      "(t.TreeColumnsJusts 1 3)",
      &messages);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  struct Want {
    const char* name;
    int width, justification;
  } wants[] = {{"size", 4, 1}, {"kind", 6, 3}};
  std::vector<std::string> order;
  // The columns form a ring whose head is embedded in the tree data. The walk starts behind the
  // head and ends on coming back to its address; the head itself is not a column.
  for (TreeColumn* col = data(t)->columns.next; col != &data(t)->columns; col = col->next) order.push_back(col->name);
  EXPECT_EQ(order, (std::vector<std::string>{"Default", "size", "kind"}));
  // Justifications given for columns are stored as they are, 1 as 1 and 3 as 3, unlike
  // LabelAlignment, which is renumbered for the default column.
  for (const Want& w : wants) {
    TreeColumn* col = _ui_tree_col_find(data(t), w.name);
    ASSERT_NE(col, nullptr) << w.name;
    EXPECT_EQ(col->width_chars, w.width) << w.name;
    EXPECT_EQ(col->justification, w.justification) << w.name;
    EXPECT_NE(col->flags & UI_TCOL_VISIBLE, 0u) << w.name;
  }
  // With columns shown the sash is the attribute window's, within 5 and 95 %.
  for (const auto& [asked, kept] : {std::pair{2, 5}, std::pair{120, 95}, std::pair{40, 40}}) {
    // A planted pixel value, so that the reset to -32768 below is seen to come from the modify.
    // The percentage is the part that is kept, limited to the range: 2 becomes 5, 120 becomes 95
    // and 40 stays.
    data(t)->sash_position = 77;
    // The attribute list is variadic and ends at an id of 0; the final 0 must not be left out.
    ASSERT_EQ(_ui_krn_class_modify(t, UI_sash_position_Attr, asked, 0), 0);
    EXPECT_EQ(data(t)->sash_percent, kept);
    EXPECT_EQ(data(t)->sash_position, -32768);
    int answer = 0;
    ASSERT_EQ(_ui_krn_class_inquire(t, UI_sash_position_Attr, &answer, 0), 0);
    EXPECT_EQ(answer, kept);
  }
  // With an attribute window the sash lives in the tree data only, and the initial percentage
  // still has its default. Without one the same modify writes to the initial percentage, as
  // ModifyRulesOfScalarAttributes shows.
  EXPECT_EQ(get(t, UI_tree_initial_sash_percent_Attr), 50);
  close_dialogs();
  // Column names without an attribute window do not fail the Tree: it is made, the columns are
  // left out and a message says so.
  t = tree("(t.TreeColumnsNames \"size\")", &messages);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_tree_col_find(data(t), "size"), nullptr);
  EXPECT_NE(messages.find("No attribute window: TreeColumn creation ignored"), std::string::npos) << messages;
}

TEST_P(TreeClass, TheClassRegistersItsListsWithTheKernel) {
  const DBHandle t = tree("");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  for (int op : {UI_insert_item_Op, UI_tree_nodetype_exist_Op, UI_insert_key_Op, UI_take_focus_on_action_Op})
    EXPECT_EQ(_ui_krn_operation_exists(t, op), 1) << op;
  for (int id : {UI_tree_redraw_Attr, UI_sash_position_Attr, UI_trail_tag_list_Attr, UI_column_widths_Attr})
    EXPECT_EQ(_ui_krn_appl_attr_exists(t, id), 1) << id;
  for (int action : {UI_FocusIn_Action, UI_ColumnSelect_Action, UI_HTMLRButtonArm_Action})
    EXPECT_EQ(_ui_krn_trail_action_valid(UI_Tree_Class, action), 1) << action;
  // Dependents are asked for by class key, not by class id or by Tree handle, so the id is turned
  // into a key first.
  const DBHandle key = _ui_krn_class_key_by_id(UI_Tree_Class);
  const int* partners = nullptr;
  // Only the numbers are compared here and below. The lists handed back through partners and
  // carried are not looked at, so a wrong entry in a list of the right length would not show in
  // this test.
  EXPECT_EQ(_ui_krn_attr_dependents(key, UI_tree_node_type_names_Attr, &partners), 5);
  EXPECT_EQ(_ui_krn_attr_dependents(key, UI_tree_columns_names_Attr, &partners), 3);
  const int* carried = nullptr;
  EXPECT_EQ(_ui_trail_find_class_action(UI_Tree_Class, UI_CellSelect_Action, &carried), 2);
}

// A graph that cannot be allocated leaves the Tree without data: nothing
// reads a missing graph, and the Tree is destroyed cleanly.
uiGraphTop* no_graph(int) { return nullptr; }

// The failure stays inside the Tree: the component is still created and has a valid handle, its
// data is null, and both a modify and the destruction have to cope with that.
TEST_P(TreeClass, AGraphThatCannotBeMadeLeavesNoData) {
  const ui_tree_graph_alloc_fn saved = _ui_tree_set_graph_alloc(no_graph);
  std::string messages;
  const DBHandle t = tree("(t.TreeAttributeWindow 1)", &messages);
  // Put back before the first ASSERT. The allocator is shared by the Trees that follow, and an
  // ASSERT that fails returns from the test at once, which would leave no_graph in place for them.
  _ui_tree_set_graph_alloc(saved);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  EXPECT_NE(messages.find("_uiGraphCreate: Failed to allocate uiGraphTop structure"), std::string::npos)
      << messages;
  EXPECT_EQ(data(t), nullptr);
  EXPECT_EQ(_ui_tree_data_of(t), nullptr);
  // The current node is kept in the graph, so the request has to come back with some text instead
  // of reaching for a graph that is not there.
  EXPECT_NE(modify(t, UI_tree_current_node_Attr, reinterpret_cast<intptr_t>("x")), "");
  close_dialogs();
  // The next Tree gets its graph again.
  EXPECT_NE(data(tree("")), nullptr);
}

// Node requests on a Tree made from a resource text; each request's
// messages are kept.
class TreeNodes : public TreeClass {
 public:
  // An aggregate with defaults, so a test writes only as much as it needs: {"r"} is a root, {"a",
  // "r"} a child of r, and {"b", "a", nullptr, -1, 1} leaves out the position and the check state
  // and asks for selection.
  struct Node {
    const char* name;
    const char* parent = nullptr;
    const char* before = nullptr;
    int check = -1;     // no check state when negative
    int selected = -1;  // no selection when negative
  };
  // Runs one request with stderr captured. said_ is overwritten each time, so a message must be
  // checked before the next add, expand or other request is made.
  int request(int kind, uiGraphNodeDesc& d) {
    zvt::CaptureStd capture(2);
    const int result = tree_node_request(t_, &d, kind);
    said_ = capture.text();
    return result;
  }
  int add(const Node& n) {
    // The parents are a null-terminated array. For a root the descriptor gets a null pointer and
    // not an empty array. The arrays live on the stack and are good only for the duration of the
    // request.
    const char* parents[] = {n.parent, nullptr};
    uiGraphNodeDesc d{};
    d.name = n.name;
    d.parents = n.parent != nullptr ? parents : nullptr;
    d.before = n.before;
    // Zero is a real state, "not checked", so the value alone cannot say whether it was given. The
    // mask bit does that, and it is set only for a value that is not negative.
    if (n.check >= 0) {
      d.check_state = n.check;
      d.mask_a |= UI_GDESC_CHECK_STATE;
    }
    if (n.selected >= 0) {
      d.selected = n.selected;
      d.mask_a |= UI_GDESC_SELECTED;
    }
    return request(UI_TREE_REQ_ADD, d);
  }
  // Serves the requests that need only names. The parent slot changes its meaning with the kind:
  // it is the new parent for a move and the new name for a rename, as in "r" renamed to "top". For
  // a delete it stays null, which gives an array that ends at once, not a null array pointer.
  int named_request(int kind, const char* name, const char* parent = nullptr, const char* before = nullptr) {
    const char* parents[] = {parent, nullptr};
    uiGraphNodeDesc d{};
    d.name = name;
    d.parents = parents;
    d.before = before;
    return request(kind, d);
  }
  // Takes 1 to open one level, 0 to close and -1 to open the node with everything below it. The
  // result is -1 when the Tree refuses the change.
  int expand(const char* name, int expanded) {
    uiGraphNodeDesc d{};
    d.name = name;
    d.expanded = expanded;
    d.mask_a = UI_GDESC_EXPANDED;
    return request(UI_TREE_REQ_MODIFY, d);
  }
  uiGraphNode* node(const char* name) { return _ui_graph_find_node(data(t_)->graph, name); }
  // Gives 2 for mixed, 1 for checked and 0 for neither. Mixed is looked at first, so it wins if
  // both flags are set. The node must exist, since its flags are read without a look at the
  // pointer.
  int state(const char* name) {
    const int f = node(name)->flags;
    return (f & UI_GNODE_MIXED) != 0 ? 2 : (f & UI_GNODE_CHECKED) != 0 ? 1 : 0;
  }
  // Names the direct children in sibling order, so comparing the result checks the position of a
  // node as well as its parent.
  std::vector<std::string> children(const char* name) {
    std::vector<std::string> out;
    for (uiGraphNode* c = _ui_graph_first_child(node(name)); c != nullptr; c = _ui_graph_next_sibling(c))
      out.emplace_back(c->name);
    return out;
  }
  // An attribute that is not set reads the same as an empty one. The root name is compared with ""
  // after the root was deleted, and either form passes.
  static std::string text(DBHandle c, int id) {
    const char* v = static_cast<const char*>(_ui_attr_retrieve_ptr(c, id));
    return v != nullptr ? v : "";
  }

  // Each test has to put its Tree here before it calls request() or node(), which work on this
  // handle and not on a parameter.
  DBHandle t_ = DB_HANDLE_ERROR;
  std::string said_;
};

TEST_P(TreeNodes, TheRootIsAddedOnceAndFollowsItsName) {
  t_ = tree("(t.TreeDisplayRoot 0)");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  EXPECT_EQ(add({"r"}), 0);
  EXPECT_EQ(text(t_, UI_tree_root_node_Attr), "r");
  // The Tree was made with TreeDisplayRoot 0, so the root is in the graph but flagged hidden from
  // the moment it is added.
  EXPECT_NE(node("r")->flags & UI_GNODE_HIDDEN, 0);
  // A node without a parent is a second root, which is refused; the node must not be left behind
  // in the graph either.
  EXPECT_EQ(add({"s"}), -1);
  EXPECT_NE(said_.find("tree_node_add: Root Node already exists"), std::string::npos) << said_;
  EXPECT_EQ(node("s"), nullptr);
  EXPECT_EQ(add({"a", "missing"}), -1);
  EXPECT_NE(said_.find("tree_node_add: Parent Node <missing> not found"), std::string::npos) << said_;
  // The Tree keeps the root's name in an attribute of its own, so a rename has to change the
  // attribute together with the node. Otherwise it would name a node that can no longer be found.
  EXPECT_EQ(named_request(UI_TREE_REQ_RENAME, "r", "top"), 0);
  EXPECT_EQ(text(t_, UI_tree_root_node_Attr), "top");
  EXPECT_EQ(node("r"), nullptr);
  ASSERT_NE(node("top"), nullptr);
  EXPECT_EQ(add({"a", "top"}), 0);
  EXPECT_EQ(named_request(UI_TREE_REQ_RENAME, "a", "top"), -1);
  EXPECT_NE(said_.find("tree_node_rename: Node <top> already exists"), std::string::npos) << said_;
  // Deleting the root takes its descendants along and clears the stored root name. That cleared
  // state is what lets the next node without a parent become the root again.
  EXPECT_EQ(named_request(UI_TREE_REQ_DELETE, "top"), 0);
  EXPECT_EQ(text(t_, UI_tree_root_node_Attr), "");
  EXPECT_EQ(node("a"), nullptr);
  EXPECT_EQ(add({"again"}), 0);
}

TEST_P(TreeNodes, NodesUnderACollapsedParentAreInvisibleAndNotSelected) {
  t_ = tree("(t.SelectionPolicy 3)");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  ASSERT_EQ(add({"r"}), 0);
  ASSERT_EQ(add({"a", "r"}), 0);
  // Selection is asked for while r and a are both collapsed. The node is added with result 0, but
  // since it cannot be seen the selection is dropped.
  ASSERT_EQ(add({"b", "a", nullptr, -1, 1}), 0);
  EXPECT_EQ(node("b")->flags & (UI_GNODE_VISIBLE | UI_GNODE_SELECTED), 0);
  // Expanding an invisible node with children is refused; the rest of the
  // request still applies.
  ASSERT_EQ(add({"c", "b"}), 0);
  uiGraphNodeDesc d{};
  d.name = "b";
  d.expanded = 1;
  const WCHAR label[] = {'B', 0};
  d.label = label;
  // Two changes in one request, of which one is refused. The result is -1 although the label has
  // been stored, so a caller cannot take -1 to mean that nothing changed.
  d.mask_a = UI_GDESC_EXPANDED | UI_GDESC_LABEL;
  EXPECT_EQ(request(UI_TREE_REQ_MODIFY, d), -1);
  EXPECT_NE(said_.find("Cannot change _Expanded for invisible item <b> whilst modifying component:"),
            std::string::npos)
      << said_;
  EXPECT_EQ(node("b")->flags & UI_GNODE_EXPANDED, 0);
  ASSERT_NE(node("b")->label, nullptr);
  EXPECT_EQ(node("b")->label[0], 'B');
  // Expanded all the way down, every level shows.
  EXPECT_EQ(expand("r", 1), 0);
  EXPECT_EQ(expand("a", -1), 0);
  for (const char* n : {"a", "b", "c"}) EXPECT_NE(node(n)->flags & UI_GNODE_VISIBLE, 0) << n;
  EXPECT_EQ(expand("a", 0), 0);
  EXPECT_EQ(node("b")->flags & UI_GNODE_VISIBLE, 0);
  // Closing a also closes b, which the -1 had opened; a hidden node does not keep its expanded
  // flag.
  EXPECT_EQ(node("b")->flags & UI_GNODE_EXPANDED, 0);
}

TEST_P(TreeNodes, AutoCheckBringsTheParentInLineOnAddAndDelete) {
  t_ = tree("(t.ListType 2) (t.AutoCheck 1)");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  // The check state of r follows its children at each step. With a at 0 it is 0; b at 1 makes it
  // mixed; deleting b brings it back to 0. Then c at 1 is added and a deleted, so the only child
  // left is checked and r becomes 1.
  ASSERT_EQ(add({"r", nullptr, nullptr, 0}), 0);
  ASSERT_EQ(add({"a", "r", nullptr, 0}), 0);
  EXPECT_EQ(state("r"), 0);
  ASSERT_EQ(add({"b", "r", nullptr, 1}), 0);
  EXPECT_EQ(state("b"), 1);
  EXPECT_EQ(state("r"), 2);
  ASSERT_EQ(named_request(UI_TREE_REQ_DELETE, "b"), 0);
  EXPECT_EQ(state("r"), 0);
  ASSERT_EQ(add({"c", "r", nullptr, 1}), 0);
  ASSERT_EQ(named_request(UI_TREE_REQ_DELETE, "a"), 0);
  EXPECT_EQ(state("r"), 1);
}

TEST_P(TreeNodes, MovesAreCheckedBeforeAnythingChanges) {
  t_ = tree("");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  ASSERT_EQ(add({"r"}), 0);
  for (const char* n : {"a", "b", "c"}) ASSERT_EQ(add({n, "r"}), 0);
  ASSERT_EQ(add({"a1", "a"}), 0);
  // Each refused move must leave both child lists as they were, which is checked after every row.
  // The row with "a1" as the position names a node that exists but is not a child of r, and so
  // counts as not found. A node is also treated as its own descendant, so it cannot be its own
  // parent.
  struct Case {
    const char* name;
    const char* parent;
    const char* before;
    int result;
    const char* said;
  } cases[] = {
      {"a", "a1", nullptr, -1, "tree_node_move: New parent <a1> is descendant of Node <a>"},
      {"a", "a", nullptr, -1, "tree_node_move: New parent <a> is descendant of Node <a>"},
      {"r", "a", nullptr, -1, "tree_node_move: Node <r> is the root Node"},
      {"x", "a", nullptr, -1, "tree_node_move: Node <x> not found"},
      {"a", nullptr, nullptr, -1, "tree_node_move: Parent is NULL"},
      {"a", "y", nullptr, -1, "tree_node_move: New parent <y> not found"},
      {"a", "r", "a1", -1, "tree_node_move: \"Before\" Node <a1> not found"},
      {"a", "r", "a", -1, "tree_node_move: Cannot move a node before itself"},
      {"a", "r", "b", 0, ""},  // where it already is
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.said);
    EXPECT_EQ(named_request(UI_TREE_REQ_MOVE, k.name, k.parent, k.before), k.result);
    if (*k.said != 0) {
      EXPECT_NE(said_.find(k.said), std::string::npos) << said_;
    }
    EXPECT_EQ(children("r"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(children("a"), std::vector<std::string>{"a1"});
  }
  EXPECT_EQ(named_request(UI_TREE_REQ_MOVE, "c", "r", "a"), 0);
  EXPECT_EQ(children("r"), (std::vector<std::string>{"c", "a", "b"}));
  // Under a collapsed parent the moved node is hidden.
  EXPECT_EQ(named_request(UI_TREE_REQ_MOVE, "b", "a1"), 0);
  EXPECT_EQ(children("a1"), std::vector<std::string>{"b"});
  EXPECT_EQ(node("b")->flags & UI_GNODE_VISIBLE, 0);
}

TEST_P(TreeNodes, ATreeWithoutDataAnswersEveryRequestWithMinusOne) {
  const ui_tree_graph_alloc_fn saved = _ui_tree_set_graph_alloc(no_graph);
  t_ = tree("");
  _ui_tree_set_graph_alloc(saved);
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  // The missing data is noticed before the request is looked at, so every kind gives the same
  // message and result, whatever names are passed.
  for (int kind : {UI_TREE_REQ_ADD, UI_TREE_REQ_DELETE, UI_TREE_REQ_MOVE, UI_TREE_REQ_MODIFY, UI_TREE_REQ_RENAME}) {
    EXPECT_EQ(named_request(kind, "r", "p"), -1);
    EXPECT_NE(said_.find("tree_node_request: _ui_attr_retrieve of UI_tree_Attr failed"), std::string::npos)
        << said_;
  }
}

// A change through the class's modify: its result, then what is stored.
struct ModifyCase {
  const char* label;
  const char* resources;
  // The attribute changed and the result of the modify.
  int id, value, result;
  // The attribute read afterwards is often a different one, because many of these changes act on
  // other attributes.
  int read_id, read_value;
  const char* said;  // part of the messages, "" for none expected
};

TEST_P(TreeNodes, ModifyRulesOfScalarAttributes) {
  // Link style 3 is stored as 95 when there is an indent and as 1 when there is none. Enabling
  // drag adds bit 8 to the drop types, 1 | 8 being 9; disabling it takes only that bit away, so 9
  // becomes 1, and also clears the drop site. Rows is fixed once the Tree is managed: the modify
  // gives -1 and the value stays 8.
  const ModifyCase cases[] = {
      {"box style with indent", "(t.TreeChildIndent 3)", UI_tree_link_style_Attr, 3, 0, UI_tree_link_style_Attr,
       95, ""},
      {"box style sets AutoOpen", "(t.TreeChildIndent 3)", UI_tree_link_style_Attr, 3, 0, UI_auto_open_Attr, 1,
       ""},
      {"no indent, plain links", "(t.TreeChildIndent 0)", UI_tree_link_style_Attr, 3, 0, UI_tree_link_style_Attr,
       1, ""},
      {"sash below range", "", UI_sash_position_Attr, 2, 0, UI_tree_initial_sash_percent_Attr, 5, ""},
      {"sash above range", "", UI_sash_position_Attr, 120, 0, UI_tree_initial_sash_percent_Attr, 95, ""},
      {"rows after managing", "", UI_rows_Attr, 10, -1, UI_rows_Attr, 8, "Cannot modify attribute <Rows>"},
      {"drag enabled", "(t.ValidDropSite 0) (t.ValidDropTypes 1)", UI_tree_drag_enabled_Attr, 1, 0,
       UI_valid_drop_types_Attr, 9, ""},
      {"drag disabled", "(t.ValidDragSite 1) (t.ValidDropTypes 9)", UI_tree_drag_enabled_Attr, 0, 0,
       UI_valid_drop_site_Attr, 0, ""},
      {"drag disabled clears bit 8", "(t.ValidDragSite 1) (t.ValidDropTypes 9)", UI_tree_drag_enabled_Attr, 0, 0,
       UI_valid_drop_types_Attr, 1, ""},
      {"policy reaches the graph", "", UI_selection_policy_Attr, 4, 0, UI_selection_policy_Attr, 4, ""},
  };
  for (const ModifyCase& k : cases) {
    SCOPED_TRACE(k.label);
    t_ = tree(k.resources);
    ASSERT_NE(t_, DB_HANDLE_ERROR);
    // Started after the Tree was made, so that only what the modify itself says is searched.
    zvt::CaptureStd capture(2);
    EXPECT_EQ(_ui_krn_class_modify(t_, k.id, k.value, 0), k.result);
    const std::string said = capture.text();
    EXPECT_EQ(get(t_, k.read_id), k.read_value);
    if (*k.said != 0) {
      EXPECT_NE(said.find(k.said), std::string::npos) << said;
    }
    // The other rows are judged by attributes alone; the policy is also copied into the graph,
    // where it has to agree with the attribute.
    if (k.id == UI_selection_policy_Attr) {
      EXPECT_EQ(data(t_)->graph->selection_policy, k.value);
    }
    close_dialogs();
  }
}

TEST_P(TreeNodes, ManagingMeasuresRowsAndThePreferredSize) {
  // A row is the image height with one pixel above and below, made even: 15 gives 17 and so 18, 16
  // gives 18, and 30 gives 32.
  struct Case {
    const char* resources;
    int row_height;
  } cases[] = {
      {"(t.ImageHeight 15)", 18},  // 1 + 15 + 1 is odd: one more
      {"(t.ImageHeight 16)", 18},
      {"(t.ImageHeight 30) (t.Rows 2) (t.MinRows 1)", 32},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.resources);
    t_ = tree(k.resources);
    ASSERT_NE(t_, DB_HANDLE_ERROR);
    EXPECT_EQ(_ui_krn_is_managed(t_), 1);
    uiGraphTop* g = data(t_)->graph;
    ASSERT_GE(g->line_height, 0);
    // The expected heights hold only while the image is taller than the text. A line taller than
    // this would decide the row height itself, so the test stops here with a reason instead of
    // failing on the numbers.
    ASSERT_LE(g->line_height, 14) << "the font makes the rows";
    EXPECT_EQ(g->row_height, k.row_height);
    EXPECT_GE(get(t_, UI_width_Attr), 100);
    // The window is made for the larger of Rows and MinRows. In the last case that is 2 out of 2
    // and 1, which gives 2 * 32 = 64 pixels.
    const int rows = std::max(get(t_, UI_rows_Attr), get(t_, UI_min_rows_Attr));
    EXPECT_EQ(g->window_height, rows * k.row_height);
    close_dialogs();
  }
}

TEST_P(TreeNodes, ManagingMakesThreeScrollBarsShownByTheirSides) {
  // With ScrollBarsWhenNeeded 0 the position alone decides which bars are visible: 5 hides all
  // three, 8 hides only the vertical one, and 4 hides the two horizontal ones.
  struct Case {
    const char* resources;
    std::vector<int> visible;  // .TreeHsb, .TreeAttribHsb, .TreeVsb
  } cases[] = {
      {"", {0, 0, 0}},  // shown when needed
      {"(t.ScrollBarsWhenNeeded 0)", {1, 1, 1}},
      {"(t.ScrollBarsWhenNeeded 0) (t.ScrollBarPosition 5)", {0, 0, 0}},
      {"(t.ScrollBarsWhenNeeded 0) (t.ScrollBarPosition 8)", {1, 1, 0}},
      {"(t.ScrollBarsWhenNeeded 0) (t.ScrollBarPosition 4)", {0, 0, 1}},
  };
  const char* const names[] = {".TreeHsb", ".TreeAttribHsb", ".TreeVsb"};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.resources);
    t_ = tree(k.resources);
    ASSERT_NE(t_, DB_HANDLE_ERROR);
    DBHandle* bars = nullptr;
    // All three bars are made whether or not they are shown, in a fixed order: tree, attribute
    // window, vertical. Index 2 is therefore the only one with orientation 1.
    ASSERT_EQ(_ui_attr_retrieve(t_, UI_sub_components_Attr, &bars), 3);
    std::vector<int> visible;
    for (int i = 0; i < 3; ++i) {
      ASSERT_NE(bars[i], DB_HANDLE_ERROR);
      EXPECT_STREQ(db_key_name(bars[i]), names[i]);
      EXPECT_EQ(get(bars[i], UI_orientation_Attr), i == 2 ? 1 : 0);
      EXPECT_EQ(get(bars[i], UI_line_intervals_Attr), 16);
      EXPECT_EQ(get(bars[i], UI_sensitive_Attr), 0);
      visible.push_back(get(bars[i], UI_visible_Attr));
    }
    EXPECT_EQ(visible, k.visible);
    close_dialogs();
  }
}

// The wheel moves the vertical bar; with that bar hidden the horizontal
// one, up and down turned into left and right.
TEST_P(TreeNodes, TheWheelReachesTheBarThatCanTakeIt) {
  // A step is 16, the bars' line interval, so from 50 the vertical bar goes to 66 or 34. Kind 6
  // raises the vertical bar but lowers the horizontal one when it is turned, while kind 4 raises
  // the horizontal bar directly. The page step moves by 1 here, because the page interval is set
  // to 0.
  struct Case {
    const char* label;
    int kind;
    bool vertical_shown;
    int result;
    std::vector<int> values;  // .TreeHsb, .TreeVsb after the step
  } cases[] = {
      {"up on the vertical bar", 6, true, 1, {50, 66}},
      {"down on the vertical bar", 7, true, 1, {50, 34}},
      {"up turned on the horizontal bar", 6, false, 1, {34, 50}},
      {"page down turned to page up", 11, false, 1, {51, 50}},  // no page: one interval
      {"left goes across", 4, true, 1, {66, 50}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    t_ = tree("(t.ScrollBarsWhenNeeded 0)");
    ASSERT_NE(t_, DB_HANDLE_ERROR);
    DBHandle* bars = nullptr;
    ASSERT_EQ(_ui_attr_retrieve(t_, UI_sub_components_Attr, &bars), 3);
    const DBHandle h = bars[0], v = bars[2];
    // The bars are made insensitive, so they have to be enabled by hand before they react.
    // Starting at 50 leaves room for a step of 16 in both directions.
    for (DBHandle b : {h, v}) {
      _ui_attr_modify_int(b, UI_sensitive_Attr, reinterpret_cast<const void*>(intptr_t{1}));
      _ui_attr_modify_int(b, UI_page_intervals_Attr, reinterpret_cast<const void*>(intptr_t{0}));
      _ui_attr_modify_int(b, UI_integer_Attr, reinterpret_cast<const void*>(intptr_t{50}));
    }
    _ui_attr_modify_int(v, UI_visible_Attr, reinterpret_cast<const void*>(intptr_t{k.vertical_shown ? 1 : 0}));
    DBHandle target = DB_HANDLE_ERROR;
    zvt::CaptureStd quiet(2);  // the bar's wheel timer without a double-click time
    // The kind of wheel step travels in the upper 16 bits of the argument.
    EXPECT_EQ(_ui_krn_mousewheel(t_, 0, 0, k.kind << 16, 1, &target), k.result);
    // Both values are compared together, so a step that also moved the other bar would fail.
    EXPECT_EQ((std::vector<int>{get(h, UI_integer_Attr), get(v, UI_integer_Attr)}), k.values);
    close_dialogs();
  }
}

TEST_P(TreeNodes, RowsChangeOnlyBeforeManaging) {
  // Built directly and not through tree(), whose Trees are already managed when they are returned.
  // Before that point Rows can still be changed; afterwards the same modify gives -1.
  const DBHandle d = _ui_mgr_create_device_from_string(
      "unmanaged", "unmanaged.res",
      "(Dialog unmanaged (Components (Tree t)) (Resources (.Layout (Grid (Rows 1) (Cols 1) t))))", 0);
  ASSERT_NE(d, DB_HANDLE_ERROR);
  t_ = find(d, "t");
  EXPECT_EQ(_ui_krn_class_modify(t_, UI_rows_Attr, 10, 0), 0);
  EXPECT_EQ(get(t_, UI_rows_Attr), 10);
  // The dialog was not made through dialog(), so the test destroys it itself.
  _ui_krn_destroy_tree(d);
}

TEST_P(TreeNodes, ArraysTheTreeKeepsItselfAreRefused) {
  t_ = tree("");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  const char* items[] = {"x"};
  struct Case {
    int id;
    const char* said;
  } cases[] = {
      {UI_tree_columns_names_Attr, "Cannot modify attribute <TreeColumnsNames>"},
      {UI_column_names_Attr, "Cannot modify attribute <ColumnNames>"},
      {UI_tree_node_type_names_Attr, "Cannot modify attribute <TreeNodeTypeNames>: Use UI_tree_nodetype_modify_Op"},
      {UI_tree_node_type_expanded_images_Attr,
       "Cannot modify attribute <TreeNodeTypeExpandedImages>: Use UI_tree_nodetype_modify_Op"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.said);
    zvt::CaptureStd capture(2);
    // An array attribute takes a count and a pointer in the variadic list, before the closing 0.
    EXPECT_EQ(_ui_krn_class_modify(t_, k.id, 1, items, 0), -1);
    const std::string said = capture.text();
    EXPECT_NE(said.find(k.said), std::string::npos) << said;
    // A refused array must not be stored. The count may be negative as well as zero, so only a
    // positive one fails.
    EXPECT_LE(_ui_attr_count(t_, k.id), 0);
  }
}

TEST_P(TreeNodes, SelectedColumnNamesSuitTheColumnPolicy) {
  t_ = tree("");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  for (const char* name : {"a", "b"}) {
    TreeColumnRequest r{};
    r.name = name;
    r.width_chars = 5;
    r.visible = 1;
    ASSERT_NE(_ui_tree_col_create(data(t_), &r), 0);
  }
  // The name b is in the list twice on purpose. Names are turned into column numbers, with Default
  // as 0, a as 1 and b as 2, and under policy 3 the list b, a, b is stored as {1, 2}: sorted and
  // without the duplicate.
  const char* names[] = {"b", "a", "b"};
  const char* missing[] = {"a", "z"};
  // Policy 3 takes several columns, 2 takes one, and 0 takes none, though an empty list is still
  // accepted there. Policy 1 is tried with three names and refuses them. One unknown name refuses
  // the whole list, so "a" is not selected when "z" is missing.
  struct Case {
    int policy, count;
    const char** names;
    int result;
    std::vector<int> columns;
  } cases[] = {
      {3, 3, names, 0, {1, 2}},
      {2, 3, names, -1, {}},
      {2, 1, names, 0, {2}},
      {1, 3, names, -1, {}},
      {0, 1, names, -1, {}},
      {0, 0, names, 0, {}},
      {3, 2, missing, -1, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "policy " << k.policy << " count " << k.count);
    // Emptied first, so that columns left from the case before cannot be mistaken for a result.
    // The policy is set next, because the names are judged against it.
    _ui_attr_modify(t_, UI_selected_columns_Attr, nullptr, 0);
    ASSERT_EQ(_ui_krn_class_modify(t_, UI_column_selection_policy_Attr, k.policy, 0), 0);
    EXPECT_EQ(_ui_krn_class_modify(t_, UI_selected_column_names_Attr, k.count, k.names, 0), k.result);
    int* got = nullptr;
    const int n = _ui_attr_retrieve(t_, UI_selected_columns_Attr, &got);
    // The count can be negative when nothing is stored; it is raised to 0 so that the range is
    // empty and not reversed.
    EXPECT_EQ(std::vector<int>(got, got + std::max(n, 0)), k.columns);
  }
}

TEST_P(TreeNodes, TheMixedValueHidesTheSelection) {
  t_ = tree("(t.SelectionPolicy 3)");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  ASSERT_EQ(add({"r"}), 0);
  ASSERT_EQ(add({"a", "r"}), 0);
  ASSERT_EQ(expand("r", 1), 0);
  const char* a[] = {"a"};
  ASSERT_EQ(_ui_krn_class_modify(t_, UI_selected_names_Attr, 1, a, 0), 0);
  EXPECT_NE(node("a")->flags & UI_GNODE_SELECTED, 0);
  // The mixed value takes the selected flag off the node, and the selection can then not be asked
  // for. It ends when names are selected again, which resets the attribute to 0 without a separate
  // request.
  ASSERT_EQ(_ui_krn_class_modify(t_, UI_mixed_value_Attr, 1, 0), 0);
  EXPECT_EQ(node("a")->flags & UI_GNODE_SELECTED, 0);
  {
    zvt::CaptureStd capture(2);
    char** out = nullptr;
    int count = 0;
    EXPECT_EQ(_ui_krn_class_inquire(t_, UI_selected_names_Attr, &count, &out, 0), -1);
    const std::string said = capture.text();
    EXPECT_NE(said.find("tree_inquire - Cannot inquire attribute _SelectedNames, of component:"), std::string::npos)
        << said;
    EXPECT_NE(said.find("when it is in mixed-value state"), std::string::npos) << said;
  }
  ASSERT_EQ(_ui_krn_class_modify(t_, UI_selected_names_Attr, 1, a, 0), 0);
  EXPECT_EQ(get(t_, UI_mixed_value_Attr), 0);
  EXPECT_NE(node("a")->flags & UI_GNODE_SELECTED, 0);
  char** out = nullptr;
  int count = 0;
  ASSERT_EQ(_ui_krn_class_inquire(t_, UI_selected_names_Attr, &count, &out, 0), 0);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(out[0], "a");
  // The answer belongs to the caller and is released with the attribute's id and its count.
  _ui_attr_free(UI_selected_names_Attr, &out, count);
}

TEST_P(TreeNodes, TheCurrentNodeIsTheGraphsActiveNode) {
  t_ = tree("");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  ASSERT_EQ(add({"r"}), 0);
  ASSERT_EQ(add({"a", "r"}), 0);
  ASSERT_EQ(expand("r", 1), 0);
  ASSERT_EQ(_ui_krn_class_modify(t_, UI_focus_Attr, "a", 0), 0);
  EXPECT_EQ(data(t_)->graph->active, node("a"));
  // Both attributes answer with the name of the graph's active node, although only the focus was
  // set.
  for (int id : {UI_tree_current_node_Attr, UI_focus_Attr}) {
    char* out = nullptr;
    ASSERT_EQ(_ui_krn_class_inquire(t_, id, &out, 0), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, "a");
    _ui_attr_free(UI_tree_current_node_Attr, &out, 1);
  }
  zvt::CaptureStd capture(2);
  EXPECT_EQ(_ui_krn_class_modify(t_, UI_tree_current_node_Attr, "nope", 0), -1);
  const std::string said = capture.text();
  EXPECT_NE(said.find("Node <nope> does not exist - cannot be current Node"), std::string::npos) << said;
}

TEST_P(TreeNodes, BatchUpdateTracesOnceEach) {
  t_ = tree("");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  // Value 0 opens a batch and 1 closes it. The second 1 changes nothing and must say nothing, so
  // the trace marks a change of state and not each request.
  struct Step {
    int value;
    const char* said;
    const char* not_said;
  } steps[] = {{0, "+++++ Enter user batch update", "-----"},
               {1, "----- Leave user batch update", "+++++"},
               {1, nullptr, "batch update"}};
  for (const Step& k : steps) {
    zvt::CaptureStd capture(2);
    EXPECT_EQ(_ui_krn_class_modify(t_, UI_tree_redraw_Attr, k.value, 0), 0);
    const std::string said = capture.text();
    if (k.said != nullptr) {
      EXPECT_NE(said.find(k.said), std::string::npos) << said;
    }
    EXPECT_EQ(said.find(k.not_said), std::string::npos) << said;
  }
  EXPECT_EQ(data(t_)->graph->flags & UI_GRAPH_NO_DRAW, 0);
}

TEST_P(TreeNodes, ColumnAnswersComeFromTheColumnList) {
  t_ = tree("");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  const WCHAR title[] = {'A', 0};
  struct Column {
    const char* name;
    const WCHAR* title;
    int width, visible;
  } columns[] = {{"a", title, 5, 1}, {"b", nullptr, 7, 0}};
  for (const Column& k : columns) {
    TreeColumnRequest r{};
    r.name = k.name;
    r.title = k.title;
    r.width_chars = k.width;
    r.visible = k.visible;
    // The mask says which fields of the request count. The title bit is set only where there is a
    // title, and the column without one answers with an empty label further down.
    r.mask = UI_TCOLREQ_WIDTH_CHARS | UI_TCOLREQ_VISIBLE | (k.title != nullptr ? UI_TCOLREQ_TITLE : 0);
    ASSERT_NE(_ui_tree_col_create(data(t_), &r), 0);
  }
  const std::vector<std::string> names{"a", "b"};
  for (int id : {UI_column_names_Attr, UI_tree_columns_names_Attr}) {
    SCOPED_TRACE(id);
    char** out = nullptr;
    int count = -1;
    ASSERT_EQ(_ui_krn_class_inquire(t_, id, &count, &out, 0), 0);
    // The default column is left out of these answers, so two columns are expected although the
    // list in the tree data has three.
    ASSERT_EQ(count, 2);
    EXPECT_EQ((std::vector<std::string>{out[0], out[1]}), names);
    _ui_attr_free(id, &out, count);
  }
  struct IntCase {
    int id;
    std::vector<int> want;
  } ints[] = {{UI_column_widths_Attr, {5, 7}}, {UI_column_visibilities_Attr, {1, 0}}};
  for (const IntCase& k : ints) {
    int* out = nullptr;
    int count = -1;
    ASSERT_EQ(_ui_krn_class_inquire(t_, k.id, &count, &out, 0), 0);
    EXPECT_EQ(std::vector<int>(out, out + count), k.want) << k.id;
    _ui_attr_free(k.id, &out, count);
  }
  WCHAR** labels = nullptr;
  int count = -1;
  ASSERT_EQ(_ui_krn_class_inquire(t_, UI_column_labels_Attr, &count, &labels, 0), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(labels[0])), u"A");
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(labels[1])), u"");
  _ui_attr_free(UI_column_labels_Attr, &labels, count);
  // Selected by name, answered by name in list order.
  const char* picked[] = {"b", "a"};
  // Needed before the names: with policy 2 two columns at once would be refused.
  ASSERT_EQ(_ui_krn_class_modify(t_, UI_column_selection_policy_Attr, 3, 0), 0);
  ASSERT_EQ(_ui_krn_class_modify(t_, UI_selected_column_names_Attr, 2, picked, 0), 0);
  char** out = nullptr;
  ASSERT_EQ(_ui_krn_class_inquire(t_, UI_selected_column_names_Attr, &count, &out, 0), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ((std::vector<std::string>{out[0], out[1]}), names);
  _ui_attr_free(UI_selected_column_names_Attr, &out, count);
}

TEST_P(TreeNodes, NodeNamesOfTheTreeReachTheGraph) {
  t_ = tree("");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  ASSERT_EQ(add({"r"}), 0);
  ASSERT_EQ(add({"a", "r"}), 0);
  uiGraphTop* g = data(t_)->graph;
  ASSERT_EQ(_ui_krn_class_modify(t_, UI_last_entered_item_Attr, "a", 0), 0);
  EXPECT_EQ(g->hover_node, node("a"));
  // The hovered node is held in both the graph and the tree data, and a modify has to set the two
  // together.
  EXPECT_EQ(data(t_)->hover_node, node("a"));
  char* hover = nullptr;
  ASSERT_EQ(_ui_krn_class_inquire(t_, UI_last_entered_item_Attr, &hover, 0), 0);
  EXPECT_STREQ(hover, "a");
  _ui_attr_free(UI_last_entered_item_Attr, &hover, 1);
  {
    zvt::CaptureStd quiet(2);
    EXPECT_EQ(_ui_krn_class_modify(t_, UI_last_entered_item_Attr, "zz", 0), -1);
  }
  // An unknown name is refused with -1, yet it still clears the node hovered before; the old one
  // is not kept.
  EXPECT_EQ(g->hover_node, nullptr);
  // Each pair of attributes, the Tree's own and the general one, shares one field of the graph:
  // the drag ids set pressed and the drop ids set drop.
  struct Case {
    int id;
    uiGraphNode* uiGraphTop::*field;
  } cases[] = {{UI_tree_drag_node_Attr, &uiGraphTop::pressed}, {UI_drag_item_Attr, &uiGraphTop::pressed},
               {UI_tree_drop_node_Attr, &uiGraphTop::drop}, {UI_drop_item_Attr, &uiGraphTop::drop}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    ASSERT_EQ(_ui_krn_class_modify(t_, k.id, "a", 0), 0);
    EXPECT_EQ(g->*k.field, node("a"));
    // Here an unknown name is accepted with 0 and clears the field, unlike the last entered item,
    // which answers -1.
    ASSERT_EQ(_ui_krn_class_modify(t_, k.id, "gone", 0), 0);
    EXPECT_EQ(g->*k.field, nullptr);
  }
  // The root hides and shows again.
  for (int shown : {0, 1, 0}) {
    ASSERT_EQ(_ui_krn_class_modify(t_, UI_tree_display_root_Attr, shown, 0), 0);
    EXPECT_EQ((node("r")->flags & UI_GNODE_HIDDEN) == 0, shown == 1);
  }
}

TEST_P(TreeNodes, LabelAndCheckBoxesFollowTheirAttributes) {
  t_ = tree("");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  const char16_t title[] = u"Parts";
  ASSERT_EQ(_ui_krn_class_modify(t_, UI_label_Attr, title, 0), 0);
  TreeColumn* def = _ui_tree_col_find(data(t_), "Default");
  ASSERT_NE(def, nullptr);
  ASSERT_NE(def->title, nullptr);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(def->title)), u"Parts");
  // The alignments are renumbered as at creation: 1 becomes justification 3, 2 stays 2, and 0
  // becomes 1.
  for (const auto& [alignment, justification] : {std::pair{1, 3}, std::pair{2, 2}, std::pair{0, 1}}) {
    ASSERT_EQ(_ui_krn_class_modify(t_, UI_label_alignment_Attr, alignment, 0), 0);
    EXPECT_EQ(def->justification, justification) << alignment;
  }
  ASSERT_EQ(add({"r"}), 0);
  ASSERT_EQ(add({"a", "r"}), 0);
  uiGraphTop* g = data(t_)->graph;
  EXPECT_EQ(g->check_mode, 0);
  // Only bit 2 of the list type stands for check boxes. Going to 2 turns them on, 3 leaves them on
  // and 0 turns them off, so the widths must be reset at the first and last step and keep their 99
  // at the middle one.
  for (int list_type : {2, 3, 0}) {
    for (const char* n : {"r", "a"}) node(n)->label_width = 99;
    // The old mode has to be read before the modify, which changes it.
    const bool was = g->check_mode != 0, on = (list_type & 2) != 0;
    ASSERT_EQ(_ui_krn_class_modify(t_, UI_list_type_Attr, list_type, 0), 0);
    EXPECT_EQ(g->check_mode != 0, on) << list_type;
    // Rows are measured again only when the check boxes come or go.
    for (const char* n : {"r", "a"}) EXPECT_EQ(node(n)->label_width == 0, was != on) << list_type << n;
  }
}

TEST_P(TreeNodes, NodesAreFoundByTypeByEnumerationAndByName) {
  t_ = tree("(t.TreeNodeTypeNames \"part\" \"asm\")");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  ASSERT_EQ(add({"r"}), 0);
  for (const char* n : {"a", "b", "c"}) {
    // This makes r with children a and b, and c under a. Nodes a and c are of type "part" and b is
    // "asm"; the root is given no type and counts as "Default".
    const char* parents[] = {n[0] == 'c' ? "a" : "r", nullptr};
    uiGraphNodeDesc d{};
    d.name = n;
    d.parents = parents;
    d.type_name = n[0] == 'b' ? "asm" : "part";
    d.mask_a = UI_GDESC_TYPE;
    ASSERT_EQ(request(UI_TREE_REQ_ADD, d), 0) << said_;
  }
  int count = -1;
  char** names = nullptr;
  ASSERT_EQ(tree_inquire_nodes_of_type(t_, "part", &count, &names), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ((std::vector<std::string>{names[0], names[1]}), (std::vector<std::string>{"a", "c"}));
  // The array has a null after its last name, so it can also be walked without the count.
  EXPECT_EQ(names[2], nullptr);
  // The next answer replaces this one (freed by the Tree).
  ASSERT_EQ(tree_inquire_nodes_of_type(t_, "asm", &count, &names), 0);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(names[0], "b");
  ASSERT_EQ(tree_inquire_nodes_of_type(t_, "Default", &count, &names), 0);
  EXPECT_EQ(count, 1);  // the root
  {
    zvt::CaptureStd capture(2);
    EXPECT_EQ(tree_inquire_nodes_of_type(t_, "nope", &count, &names), -1);
    EXPECT_NE(capture.text().find("tree_inquire_nodes_of_type: No node types with name nope"), std::string::npos);
  }

  // Static because the callback is a plain function pointer: a lambda that captured a local vector
  // could not be turned into one.
  static std::vector<std::string> seen;
  const uiGraphEnumFn collect = [](void*, void*, const char* name, void*, void*) {
    seen.emplace_back(name);
    return 1;
  };
  struct EnumCase {
    const char* start;
    int result;
    std::vector<std::string> names;
  } enums[] = {{"a", 0, {"a", "c"}}, {nullptr, 0, {"r", "a", "b", "c"}}, {"zz", -1, {}}};
  for (const EnumCase& k : enums) {
    seen.clear();
    ui_tree_enum_request r{"d", "t", k.start, collect, nullptr, nullptr};
    zvt::CaptureStd quiet(2);
    EXPECT_EQ(tree_enum_nodes(t_, &r), k.result);
    // Both sides are sorted, so the test fixes which nodes are visited but not the order.
    std::vector<std::string> got = seen, want = k.names;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << (k.start != nullptr ? k.start : "(all)");
  }

  uiGraphNodeDesc d{};
  d.name = "c";
  // For an inquiry the mask names the fields to fill in, while the name says which node is meant.
  d.mask_a = UI_GDESC_PARENTS;
  ASSERT_EQ(tree_inquire_node(t_, &d), 0);
  ASSERT_NE(d.parents, nullptr);
  EXPECT_STREQ(d.parents[0], "a");
  d = uiGraphNodeDesc{};
  d.name = "zz";
  zvt::CaptureStd capture(2);
  EXPECT_EQ(tree_inquire_node(t_, &d), -1);
  EXPECT_NE(capture.text().find("tree_inquire_node: Node <zz> not found"), std::string::npos);
}

TEST_P(TreeNodes, CellsAreReachedOnlyThroughAnAttributeWindow) {
  const WCHAR label[] = {'4', '2', 0};
  for (const char* resources : {"", "(t.TreeAttributeWindow 1) (t.TreeColumnsNames \"size\")"}) {
    SCOPED_TRACE(resources);
    t_ = tree(resources);
    ASSERT_NE(t_, DB_HANDLE_ERROR);
    ASSERT_EQ(add({"r"}), 0);
    // Taken from the resource text: the first run has an empty one and no window. Another row with
    // resources but no window would be judged wrongly by this test.
    const bool window = *resources != 0;
    uiGraphNodeDesc d{};
    d.name = "r";
    d.column = 1;  // the column after the default one
    d.cell_attribute = UI_TCELL_LABEL;
    d.cell_value = reinterpret_cast<intptr_t>(label);
    d.mask_a = UI_GDESC_CELL;
    EXPECT_EQ(request(UI_TREE_REQ_MODIFY, d), window ? 0 : -1);
    if (!window) {
      EXPECT_NE(said_.find("tree_node_set_cell_attr: No attribute window - Ignored"), std::string::npos) << said_;
      close_dialogs();
      continue;
    }
    const WCHAR* got = nullptr;
    // The same field works in both directions. For the modify it held the label itself; for the
    // inquiry it holds the address of a pointer that receives the label.
    d.cell_value = reinterpret_cast<intptr_t>(&got);
    ASSERT_EQ(tree_inquire_node(t_, &d), 0);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(got)), u"42");
    uiTreeData* td = data(t_);
    zvt::CaptureStd capture(2);
    EXPECT_EQ(tree_node_get_cell_attr(td, td->graph, "r", "weight", UI_TCELL_LABEL, &got), -1);
    EXPECT_EQ(tree_node_get_cell_attr(td, td->graph, "x", "size", UI_TCELL_LABEL, &got), -1);
    const std::string text = capture.text();
    EXPECT_NE(text.find("tree_node_get_cell_attr: Column <weight> does not exist"), std::string::npos) << text;
    EXPECT_NE(text.find("tree_node_get_cell_attr: Node <x> does not exist"), std::string::npos) << text;
    close_dialogs();
  }
}

TEST_P(TreeNodes, StylesAreResolvedAgainWhenColoursAreRefreshed) {
  t_ = tree("");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  ASSERT_EQ(add({"r"}), 0);
  ASSERT_EQ(add({"a", "r"}), 0);
  // A node whose own style went away, and one without a style of its own.
  uiGraphNode* a = node("a");
  a->style_name = btk_strdup("NoSuchStyle");
  // This and the widths and the graph style below are planted values, so that a reset can be told
  // from a field that was not touched. Only a, which names a style of its own, is expected to lose
  // its style number and be measured again; r keeps its 40.
  a->style = 5;
  a->label_width = node("r")->label_width = 40;
  data(t_)->graph->style_id = 77;
  {
    zvt::CaptureStd quiet(2);
    ASSERT_EQ(_ui_krn_refresh_colors(t_, 2 | 4), 1);
  }
  // The graph takes the style the kernel resolved again.
  EXPECT_EQ(data(t_)->graph->style_id, get(t_, UI_style_id_Attr));
  EXPECT_EQ(a->style, 0);
  EXPECT_EQ(a->label_width, 0);
  EXPECT_EQ(node("r")->label_width, 40);
}

TEST_P(TreeNodes, ASelectsCallbacksRunClosingAnActivatesDoNot) {
  t_ = tree("");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  // Static so that the callback, a plain function pointer without captures, can reach it.
  static std::vector<int> closing;
  // The Tree's handle is passed as the callback's first argument inside a pointer and turned back
  // here. The callback notes the closing attribute as it is while it runs, since a look after the
  // action would come too late.
  const ui_action_fn record = [](void* tree, void*) {
    closing.push_back(_ui_attr_retrieve_int(static_cast<DBHandle>(reinterpret_cast<uintptr_t>(tree)), UI_closing_Attr));
  };
  for (int action : {UI_Select_Action, UI_Activate_Action})
    _ui_krn_add_action_callback(t_, action, record, reinterpret_cast<void*>(static_cast<uintptr_t>(t_)), nullptr);
  struct Case {
    int action, seen;
  } cases[] = {{UI_Select_Action, 1}, {UI_Activate_Action, 0}};
  for (const Case& k : cases) {
    closing.clear();
    // A null pointer stands for the value 0, so a closing state left by the Select case cannot
    // show up in the Activate case.
    _ui_attr_modify_int(t_, UI_closing_Attr, nullptr);
    _ui_krn_do_action(t_, k.action);
    // Pending events are handled before the result is compared, so a callback that waits in the
    // queue has had its turn.
    zvt::pump();
    EXPECT_EQ(closing, std::vector<int>{k.seen}) << k.action;
  }
}

// Attributes whose state lives in the graph are answered from it.
TEST_P(TreeNodes, AnswersAreRefreshedFromTheGraph) {
  t_ = tree("");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  uiGraphTop* g = data(t_)->graph;
  // Each case changes the graph behind the Tree's back and then asks the Tree. The cases share one
  // graph and their order counts: "drawing" takes the hold off again, so in the last case the
  // answer 1 can only come from the UI_GRAPH_NO_DRAW flag.
  struct Case {
    const char* label;
    void (*change)(uiGraphTop*);
    int id, want;
  } cases[] = {
      {"policy", [](uiGraphTop* graph) { graph->selection_policy = 2; }, UI_selection_policy_Attr, 2},
      {"first block", [](uiGraphTop* graph) { graph->node_block_first = 70; }, UI_tree_initial_node_num_Attr, 70},
      {"increment", [](uiGraphTop* graph) { graph->node_block_increment = 30; }, UI_tree_inc_node_num_Attr, 30},
      {"held", [](uiGraphTop* graph) { graph->hold = 1; }, UI_tree_redraw_Attr, 1},
      {"drawing", [](uiGraphTop* graph) { graph->hold = 0; }, UI_tree_redraw_Attr, 0},
      {"suppressed", [](uiGraphTop* graph) { graph->flags |= UI_GRAPH_NO_DRAW; }, UI_tree_redraw_Attr, 1},
  };
  for (const Case& k : cases) {
    k.change(g);
    // A value that no case expects, so an inquiry that returns 0 without writing an answer is
    // noticed.
    int answer = -5;
    ASSERT_EQ(_ui_krn_class_inquire(t_, k.id, &answer, 0), 0) << k.label;
    EXPECT_EQ(answer, k.want) << k.label;
  }
  g->flags &= ~UI_GRAPH_NO_DRAW;
  g->hold = 1;
  // And changed through the Tree, the graph follows.
  ASSERT_EQ(_ui_krn_class_modify(t_, UI_tree_inc_node_num_Attr, 25, UI_tree_initial_node_num_Attr, 60, 0), 0);
  EXPECT_EQ(g->node_block_increment, 25);
  EXPECT_EQ(g->node_block_first, 60);
}

TEST_P(TreeNodes, ATriggerKeepsTheFocusOtherActionsAskTheSuperclass) {
  t_ = tree("");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  // Neither 0 nor a value that Trigger may give. The Tree answers 0 for Trigger itself; for Select
  // the test only asks that the 7 was overwritten, as the value is up to the superclass.
  int takes = 7;
  EXPECT_EQ(_ui_krn_class_do_operation(t_, UI_take_focus_on_action_Op, UI_Trigger_Action, &takes), 0);
  EXPECT_EQ(takes, 0);
  takes = 7;
  EXPECT_EQ(_ui_krn_class_do_operation(t_, UI_take_focus_on_action_Op, UI_Select_Action, &takes), 0);
  EXPECT_NE(takes, 7) << "the superclass answered";
}

// Each fixture needs its own line: deriving TreeNodes from TreeClass does not make the tests of
// one run under the other. Mode::none is passed to SetUp() as the mode to start the toolkit in.
INSTANTIATE_TEST_SUITE_P(NoGraphics, TreeNodes, ::testing::Values(Mode::none));
INSTANTIATE_TEST_SUITE_P(NoGraphics, TreeClass, ::testing::Values(Mode::none));

}  // namespace
