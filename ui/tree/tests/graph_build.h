// Building node graphs in tests.
#pragma once

#include "uitree/graph.h"

namespace graph_tests {

/// Adds the node named name to g, linked under parent when there is one.
inline uiGraphNode* add_node(uiGraphTop* g, const char* name, uiGraphNode* parent) {
  uiGraphNodeDesc d{};
  d.name = name;
  uiGraphNode* n = _ui_graph_add_node(g, &d, nullptr);
  if (parent != nullptr) _ui_graph_add_link(g, nullptr, nullptr, parent, n, nullptr, 1);
  return n;
}

}  // namespace graph_tests
