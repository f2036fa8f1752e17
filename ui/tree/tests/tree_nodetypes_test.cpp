// A Tree's node-type operations on a component of the Tree's class: the
// graph's types and the six attribute arrays stay in step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "testkit/capture.h"
#include "tree_ops_test.h"
#include "uitree/graph.h"
#include "uitree/tree_data.h"

namespace {

class TreeNodeTypes : public tree_ops_tests::TreeOps {
 protected:
  void SetUp() override {
    TreeOps::SetUp();
    tree_ = t_ = tree("");
    ASSERT_NE(t_, DB_HANDLE_ERROR) << said_;
    data = TreeOps::data(t_);
    g = data->graph;
  }
  void put(int id, int value) {
    _ui_attr_modify_int(tree_, id, reinterpret_cast<const void*>(static_cast<intptr_t>(value)));
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    const int n = _ui_attr_count(tree_, UI_tree_node_type_names_Attr);
    auto** v = static_cast<char**>(_ui_attr_retrieve_ptr(tree_, UI_tree_node_type_names_Attr));
    for (int i = 0; v != nullptr && i < n; ++i) out.emplace_back(v[i]);
    return out;
  }
  std::u16string wide_at(int id, int index) {
    auto** v = static_cast<WCHAR**>(_ui_attr_retrieve_ptr(tree_, id));
    return v != nullptr && v[index] != nullptr ? std::u16string(v[index]) : u"<null>";
  }
  template <typename F>
  std::string err_of(F&& body) {
    zvt::CaptureStd capture(2);
    body();
    return capture.text();
  }
  DBHandle tree_ = DB_HANDLE_ERROR;
  uiTreeData* data = nullptr;
  uiGraphTop* g = nullptr;
};

TEST_P(TreeNodeTypes, AddKeepsTheArraysInStepAndRefusesTwins) {
  ui_tree_ntype_t t{};
  t.name = "x";
  t.prefix = u"[";
  ASSERT_EQ(tree_nodetype_add(data, &t), 0);
  t.name = "y";
  ASSERT_EQ(tree_nodetype_add(data, &t), 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(wide_at(UI_tree_node_type_help_texts_Attr, 1), u"");  // a null help is an empty text
  EXPECT_EQ(wide_at(UI_tree_node_type_prefixs_Attr, 1), u"[");
  t.name = "x";
  const std::string err = err_of([&] { EXPECT_EQ(tree_nodetype_add(data, &t), -1); });
  EXPECT_NE(err.find("NodeType \"x\" already exists"), std::string::npos);
  for (int id : {UI_tree_node_type_names_Attr, UI_tree_node_type_help_texts_Attr, UI_tree_node_type_prefixs_Attr,
                 UI_tree_node_type_appends_Attr, UI_tree_node_type_expanded_images_Attr,
                 UI_tree_node_type_collapsed_images_Attr}) EXPECT_EQ(_ui_attr_count(tree_, id), 2) << id;
  EXPECT_NE(err_of([&] { EXPECT_EQ(tree_nodetype_add(data, nullptr), -1); }).find("Bad ui_tree_ntype_t"),
            std::string::npos);
}

TEST_P(TreeNodeTypes, ModifyAppliesWhatItCanAndReportsNulls) {
  ui_tree_ntype_t t{};
  t.name = "x";
  ASSERT_EQ(tree_nodetype_add(data, &t), 0);
  t.flags = UI_NTYPE_PREFIX | UI_NTYPE_APPEND;
  t.prefix = nullptr;
  t.append = u"]";
  const std::string err = err_of([&] { EXPECT_EQ(tree_nodetype_modify(data, &t), -1); });
  EXPECT_NE(err.find("_ui_tree_modify_nodetype_op: Prefix string is NULL"), std::string::npos);
  EXPECT_EQ(wide_at(UI_tree_node_type_appends_Attr, 0), u"]");
  ui_tree_ntype_t q{};
  q.name = "x";
  q.flags = UI_NTYPE_APPEND | UI_NTYPE_PREFIX;
  ASSERT_EQ(tree_nodetype_inquire(data, &q), 0);
  EXPECT_EQ(std::u16string(q.append), u"]");
  EXPECT_EQ(q.prefix, nullptr);
  freemem(const_cast<WCHAR*>(q.append));
  q.name = "none";
  EXPECT_NE(err_of([&] { EXPECT_EQ(tree_nodetype_inquire(data, &q), -1); }).find("NodeType \"none\" not found"),
            std::string::npos);
}

TEST_P(TreeNodeTypes, DeleteRefusesATypeWithNodes) {
  ui_tree_ntype_t t{};
  for (const char* name : {"a", "b", "c"}) {
    t.name = name;
    ASSERT_EQ(tree_nodetype_add(data, &t), 0);
  }
  uiGraphNode* n = _ui_graph_alloc_node(g, "n", "b", nullptr);
  t.name = "b";
  const std::string err = err_of([&] { EXPECT_EQ(tree_nodetype_delete(data, &t), -1); });
  EXPECT_NE(err.find("NodeType \"b\" has nodes associated - Cannot delete"), std::string::npos);
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c"}));
  _ui_graph_delete_node(g, n);
  EXPECT_EQ(tree_nodetype_delete(data, &t), 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "c"}));
  for (int id : {UI_tree_node_type_help_texts_Attr, UI_tree_node_type_prefixs_Attr, UI_tree_node_type_appends_Attr,
                 UI_tree_node_type_expanded_images_Attr, UI_tree_node_type_collapsed_images_Attr}) EXPECT_EQ(_ui_attr_count(tree_, id), 2) << id;
  EXPECT_EQ(_ui_graph_find_node_type(g, "b"), nullptr);
}

TEST_P(TreeNodeTypes, RichTextKeepsTheHtmlMarkFirst) {
  put(UI_rich_text_Attr, 2);
  ui_tree_ntype_t def{};
  def.name = "Default";
  def.prefix = u"P";
  _ui_graph_add_node_type(g, &def);
  uiGraphNodeDesc d{};
  d.name = "n";
  d.label = u"<HTML><b>x</b>";
  uiGraphNode* n = _ui_graph_add_node(g, &d, nullptr);
  WCHAR* text = nullptr;
  _ui_graph_get_node_text(g, n, &text);
  EXPECT_EQ(std::u16string(text), u"<HTML>P<HTML><b>x</b>");
  _ui_graph_release_text(_ui_graph_text_pool(), &text);
  put(UI_rich_text_Attr, 0);
  _ui_graph_get_node_text(g, n, &text);
  EXPECT_EQ(std::u16string(text), u"P<HTML><b>x</b>");
  _ui_graph_release_text(nullptr, &text);
}

}  // namespace

namespace {

using TreeCellSelection = TreeNodeTypes;

// Deleting a node drops the selected cell when its item is that node or no
// node at all; any other selected cell stays.
TEST_P(TreeCellSelection, DeletingANodeDropsAGoneCellItem) {
  struct Case {
    const char* item;
    const char* deleted;
    std::string item_after;
    std::string column_after;
  };
  const Case cases[] = {
      {"a", "a", "", ""},
      {"a", "b", "a", "col"},
      {"gone", "b", "", ""},
      {"", "a", "", "col"},
  };
  for (const Case& c : cases) {
    uiGraphNode* a = _ui_graph_alloc_node(g, "a", nullptr, nullptr);
    uiGraphNode* b = _ui_graph_alloc_node(g, "b", nullptr, nullptr);
    ASSERT_EQ(_ui_attr_modify_int(tree_, UI_tree_cell_sel_node_Attr, c.item), 0);
    ASSERT_EQ(_ui_attr_modify_int(tree_, UI_tree_cell_sel_col_Attr, "col"), 0);
    _ui_graph_delete_node(g, std::string(c.deleted) == "a" ? a : b);
    const auto* item = static_cast<const char*>(_ui_attr_retrieve_ptr(tree_, 232));
    const auto* column = static_cast<const char*>(_ui_attr_retrieve_ptr(tree_, 233));
    EXPECT_EQ(std::string(item != nullptr ? item : ""), c.item_after) << c.item << " " << c.deleted;
    EXPECT_EQ(std::string(column != nullptr ? column : ""), c.column_after) << c.item << " " << c.deleted;
    while (g->all.next != &g->all) _ui_graph_delete_node(g, g->all.next);
  }
}

INSTANTIATE_TEST_SUITE_P(NoGraphics, TreeNodeTypes, ::testing::Values(zvt::UiMode::none));
INSTANTIATE_TEST_SUITE_P(NoGraphics, TreeCellSelection, ::testing::Values(zvt::UiMode::none));

}  // namespace
