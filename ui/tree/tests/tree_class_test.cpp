// The Tree class started with the toolkit: Trees made from resource texts,
// their set-up from the attributes, the old attributes converted, a graph
// that cannot be made, node types taken only when their counts agree, and
// the attribute rules of modify and inquire.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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

INSTANTIATE_TEST_SUITE_P(NoGraphics, TreeClass, ::testing::Values(Mode::none));

}  // namespace
