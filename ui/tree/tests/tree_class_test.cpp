// The Tree class started with the toolkit: Trees made from resource texts,
// their set-up from the attributes, the old attributes converted, a graph
// that cannot be made, node types taken only when their counts agree, and
// the attribute rules of modify and inquire.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testkit/capture.h"
#include "testkit/ui_started.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uitree/graph.h"
#include "uitree/tree_class.h"
#include "uitree/tree_data.h"
#include "uitree/tree_select.h"

namespace {

using Mode = zvt::UiMode;

class TreeClass : public ::testing::TestWithParam<Mode>, public zvt::UiDialogs {
 public:
  void SetUp() override { zvt::start_toolkit(GetParam(), "treetest"); }
  void TearDown() override { close_dialogs(); }

  /// A dialog holding one Tree "t" with the resources given as
  /// "(t.Name value)" texts; the Tree.
  DBHandle tree(const std::string& resources, std::string* messages = nullptr) {
    static int count = 0;
    const std::string name = "tc" + std::to_string(++count);
    const DBHandle d = dialog(name,
                              "(Dialog " + name + " (Components (Tree t)) (Resources (.Layout (Grid (Rows 1) " +
                                  "(Cols 1) t)) " + resources + "))",
                              messages);
    return d != DB_HANDLE_ERROR ? find(d, "t") : DB_HANDLE_ERROR;
  }
  static int get(DBHandle c, int id) { return _ui_attr_retrieve_int(c, id); }
  static uiTreeData* data(DBHandle c) {
    return static_cast<uiTreeData*>(_ui_attr_retrieve_ptr(c, UI_TREE_ATTR_TREE));
  }
  static std::vector<std::string> names(DBHandle c, int id) {
    const char** items = nullptr;
    const int n = _ui_attr_retrieve(c, id, &items);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.emplace_back(items[i] != nullptr ? items[i] : "(null)");
    return out;
  }
  static std::vector<std::string> type_names(uiTreeData* d) {
    std::vector<std::string> out;
    for (uiGraphNodeType* t = d->graph->types; t != nullptr; t = t->next) out.emplace_back(t->name);
    return out;
  }
};

// The tree data's panes and sash from the attributes.
struct SetupCase {
  const char* label;
  const char* resources;
  int vbar_side, hbar_placement, sash_percent;
  const char* message;  // part of what is said, "" for nothing about the sash
};

TEST_P(TreeClass, SetUpTakesPanesAndSashFromTheAttributes) {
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
    std::string messages;
    const DBHandle t = tree(k.resources, &messages);
    ASSERT_NE(t, DB_HANDLE_ERROR);
    uiTreeData* d = data(t);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->graph, nullptr);
    EXPECT_EQ(d->graph->tree_data, d);
    EXPECT_EQ(d->vbar_side, k.vbar_side);
    EXPECT_EQ(d->hbar_placement, k.hbar_placement);
    EXPECT_EQ(d->sash_percent, k.sash_percent);
    if (*k.message != 0) {
      EXPECT_NE(messages.find(k.message), std::string::npos) << messages;
    } else {
      EXPECT_EQ(messages.find("SashPercent"), std::string::npos) << messages;
    }
    close_dialogs();
  }
}

TEST_P(TreeClass, LinkStyleAndLabelReachTheGraphAndTheDefaultColumn) {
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
  const DBHandle t = tree("(t.Label \"Name\") (t.LabelAlignment 1)");
  TreeColumn* def = _ui_tree_col_find(data(t), "Default");
  ASSERT_NE(def, nullptr);
  ASSERT_NE(def->title, nullptr);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(def->title)), u"Name");
  EXPECT_EQ(def->justification, 3);
}

TEST_P(TreeClass, OldAttributesTakeTheirNewForm) {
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
    EXPECT_EQ(get(t, UI_tree_vertical_sb_position_Attr), 3);
    close_dialogs();
  }
  const DBHandle t = tree("(t.TreeDragEnabled 1) (t.ValidDropSite 0) (t.ValidDropTypes 3)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  EXPECT_EQ(get(t, UI_valid_drag_site_Attr), 1);
  EXPECT_EQ(get(t, UI_valid_drop_site_Attr), 1);
  EXPECT_EQ(get(t, UI_valid_drop_types_Attr), 3 | 8);
  EXPECT_EQ(get(t, UI_tree_drag_enabled_Attr), 0);
}

TEST_P(TreeClass, NodeTypesAreTakenOnlyWhenTheirCountsAgree) {
  std::string messages;
  DBHandle t = tree(
      "(t.TreeNodeTypeNames \"a\" \"b\" \"c\") (t.TreeNodeTypePrefixs \"p\" \"q\")", &messages);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  EXPECT_NE(messages.find("Attribute TreeNodeTypePrefixs on component"), std::string::npos) << messages;
  EXPECT_NE(messages.find("has wrong number of items (2), should match TreeNodeTypeNames with (3)"),
            std::string::npos)
      << messages;
  EXPECT_EQ(type_names(data(t)), std::vector<std::string>{"Default"});
  close_dialogs();

  t = tree("(t.TreeNodeTypeNames \"a\" \"b\") (t.TreeNodeTypeExpandedImages \"\" \"\")", &messages);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  EXPECT_EQ(messages.find("wrong number"), std::string::npos) << messages;
  // New types go after the default type, the latest first.
  EXPECT_EQ(type_names(data(t)), (std::vector<std::string>{"Default", "b", "a"}));
  // The missing arrays are filled with empty items.
  EXPECT_EQ(_ui_attr_count(t, UI_tree_node_type_help_texts_Attr), 2);
  EXPECT_EQ(names(t, UI_tree_node_type_collapsed_images_Attr), (std::vector<std::string>{"", ""}));
}

// A graph that cannot be allocated leaves the Tree without data: nothing
// reads a missing graph, and the Tree is destroyed cleanly.
uiGraphTop* no_graph(int) { return nullptr; }

TEST_P(TreeClass, AGraphThatCannotBeMadeLeavesNoData) {
  const ui_tree_graph_alloc_fn saved = _ui_tree_set_graph_alloc(no_graph);
  std::string messages;
  const DBHandle t = tree("(t.TreeAttributeWindow 1)", &messages);
  _ui_tree_set_graph_alloc(saved);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  EXPECT_NE(messages.find("_uiGraphCreate: Failed to allocate uiGraphTop structure"), std::string::npos)
      << messages;
  EXPECT_EQ(data(t), nullptr);
  EXPECT_EQ(_ui_tree_data_of(t), nullptr);
  EXPECT_NE(modify(t, UI_tree_current_node_Attr, reinterpret_cast<intptr_t>("x")), "");
  close_dialogs();
  // The next Tree gets its graph again.
  EXPECT_NE(data(tree("")), nullptr);
}

// Node requests on a Tree made from a resource text; each request's
// messages are kept.
class TreeNodes : public TreeClass {
 public:
  struct Node {
    const char* name;
    const char* parent = nullptr;
    const char* before = nullptr;
    int check = -1;     // no check state when negative
    int selected = -1;  // no selection when negative
  };
  int request(int kind, uiGraphNodeDesc& d) {
    zvt::CaptureStd capture(2);
    const int result = tree_node_request(t_, &d, kind);
    said_ = capture.text();
    return result;
  }
  int add(const Node& n) {
    const char* parents[] = {n.parent, nullptr};
    uiGraphNodeDesc d{};
    d.name = n.name;
    d.parents = n.parent != nullptr ? parents : nullptr;
    d.before = n.before;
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
  int named_request(int kind, const char* name, const char* parent = nullptr, const char* before = nullptr) {
    const char* parents[] = {parent, nullptr};
    uiGraphNodeDesc d{};
    d.name = name;
    d.parents = parents;
    d.before = before;
    return request(kind, d);
  }
  int expand(const char* name, int expanded) {
    uiGraphNodeDesc d{};
    d.name = name;
    d.expanded = expanded;
    d.mask_a = UI_GDESC_EXPANDED;
    return request(UI_TREE_REQ_MODIFY, d);
  }
  uiGraphNode* node(const char* name) { return _ui_graph_find_node(data(t_)->graph, name); }
  int state(const char* name) {
    const int f = node(name)->flags;
    return (f & UI_GNODE_MIXED) != 0 ? 2 : (f & UI_GNODE_CHECKED) != 0 ? 1 : 0;
  }
  std::vector<std::string> children(const char* name) {
    std::vector<std::string> out;
    for (uiGraphNode* c = _ui_graph_first_child(node(name)); c != nullptr; c = _ui_graph_next_sibling(c))
      out.emplace_back(c->name);
    return out;
  }
  static std::string text(DBHandle c, int id) {
    const char* v = static_cast<const char*>(_ui_attr_retrieve_ptr(c, id));
    return v != nullptr ? v : "";
  }

  DBHandle t_ = DB_HANDLE_ERROR;
  std::string said_;
};

TEST_P(TreeNodes, TheRootIsAddedOnceAndFollowsItsName) {
  t_ = tree("(t.TreeDisplayRoot 0)");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
  EXPECT_EQ(add({"r"}), 0);
  EXPECT_EQ(text(t_, UI_tree_root_node_Attr), "r");
  EXPECT_NE(node("r")->flags & UI_GNODE_HIDDEN, 0);
  EXPECT_EQ(add({"s"}), -1);
  EXPECT_NE(said_.find("tree_node_add: Root Node already exists"), std::string::npos) << said_;
  EXPECT_EQ(node("s"), nullptr);
  EXPECT_EQ(add({"a", "missing"}), -1);
  EXPECT_NE(said_.find("tree_node_add: Parent Node <missing> not found"), std::string::npos) << said_;
  EXPECT_EQ(named_request(UI_TREE_REQ_RENAME, "r", "top"), 0);
  EXPECT_EQ(text(t_, UI_tree_root_node_Attr), "top");
  EXPECT_EQ(node("r"), nullptr);
  ASSERT_NE(node("top"), nullptr);
  EXPECT_EQ(add({"a", "top"}), 0);
  EXPECT_EQ(named_request(UI_TREE_REQ_RENAME, "a", "top"), -1);
  EXPECT_NE(said_.find("tree_node_rename: Node <top> already exists"), std::string::npos) << said_;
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
  EXPECT_EQ(node("b")->flags & UI_GNODE_EXPANDED, 0);
}

TEST_P(TreeNodes, AutoCheckBringsTheParentInLineOnAddAndDelete) {
  t_ = tree("(t.ListType 2) (t.AutoCheck 1)");
  ASSERT_NE(t_, DB_HANDLE_ERROR);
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
  for (int kind : {UI_TREE_REQ_ADD, UI_TREE_REQ_DELETE, UI_TREE_REQ_MOVE, UI_TREE_REQ_MODIFY, UI_TREE_REQ_RENAME}) {
    EXPECT_EQ(named_request(kind, "r", "p"), -1);
    EXPECT_NE(said_.find("tree_node_request: _ui_attr_retrieve of UI_tree_Attr failed"), std::string::npos)
        << said_;
  }
}

INSTANTIATE_TEST_SUITE_P(NoGraphics, TreeNodes, ::testing::Values(Mode::none));
INSTANTIATE_TEST_SUITE_P(NoGraphics, TreeClass, ::testing::Values(Mode::none));

}  // namespace
