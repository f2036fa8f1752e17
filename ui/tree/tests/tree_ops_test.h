// Trees from resource texts for the operation and selection tests, with
// the kernel's operation calls and their messages.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "testkit/capture.h"
#include "testkit/ui_started.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/op_ids.h"
#include "uitree/graph.h"
#include "uitree/tree_class.h"
#include "uitree/tree_data.h"
#include "uitree/tree_select.h"

namespace tree_ops_tests {

class TreeOps : public ::testing::TestWithParam<zvt::UiMode>, public zvt::UiDialogs {
 public:
  void SetUp() override { zvt::start_toolkit(GetParam(), "treeops"); }
  void TearDown() override { close_dialogs(); }

  /// A dialog holding one Tree "t" with the resources given; the Tree.
  DBHandle tree(const std::string& resources, const std::string& more_components = "") {
    static int count = 0;
    const std::string name = "to" + std::to_string(++count);
    const DBHandle d = dialog(name,
                              "(Dialog " + name + " (Components (Tree t)" + more_components +
                                  ") (Resources (.Layout (Grid (Rows 1) (Cols 1) t)) " + resources + "))",
                              &said_);
    return d != DB_HANDLE_ERROR ? find(d, "t") : DB_HANDLE_ERROR;
  }
  /// The Tree's operation; what it said goes to said_.
  template <class... A>
  int op(int operation, A... args) {
    zvt::CaptureStd capture(2);
    const int result = _ui_krn_class_do_operation(t_, operation, args...);
    said_ = capture.text();
    return result;
  }
  /// insert_item of a new item under a parent (none for the root).
  int insert(const char* relative, const char* name, const char* parent, int placement = 1) {
    return op(UI_insert_item_Op, relative, name, UI_parent_name_Attr, parent, UI_relative_placement_Attr,
              placement, 0);
  }
  static uiTreeData* data(DBHandle c) { return _ui_tree_data_of(c); }
  uiGraphNode* node(const char* name) { return _ui_graph_find_node(data(t_)->graph, name); }
  std::vector<std::string> children(const char* name) {
    int count = 0;
    char** names = nullptr;
    std::vector<std::string> out;
    if (op(UI_item_inquire_Op, name, UI_child_names_Attr, &count, &names, 0) != 0) return {"(failed)"};
    for (int i = 0; i < count; ++i) {
      out.emplace_back(names[i]);
      freemem(names[i]);
    }
    freemem(names);
    return out;
  }
  /// The columns other than the default one, in order.
  std::vector<std::string> columns() {
    std::vector<std::string> out;
    uiTreeData* d = data(t_);
    for (TreeColumn* c = d->columns.next; c != &d->columns; c = c->next)
      if ((c->flags & UI_TCOL_DEFAULT) == 0) out.emplace_back(c->name);
    return out;
  }
  std::vector<std::string> selected() {
    std::vector<std::string> out;
    for (uiGraphNode* n = data(t_)->graph->selected_head; n != nullptr; n = n->select_next) out.emplace_back(n->name);
    return out;
  }

  DBHandle t_ = DB_HANDLE_ERROR;
  std::string said_;
};

}  // namespace tree_ops_tests
