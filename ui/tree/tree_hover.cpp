// The pointer over a Tree's panes: the hovered item of the node pane and
// the hovered cell of the attribute window, their help texts, the hot look
// of their rows, and Trigger.
#include <cstdint>
#include <vector>

#include "graph_internal.h"
#include "tree_window_internal.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uiplatform/help.h"
#include "uistyles/styles.h"
#include "uitree/tree_data.h"
#include "uitree/tree_select.h"

namespace {

constexpr int kPartTableCell = 83, kPartTreeRow = 171, kPartTreeNode = 172, kHot = 1;

int get_int(DBHandle c, int id) { return _ui_attr_retrieve_int(c, id); }

bool hot_cells(DBHandle c) { return _ui_style_defines_part(get_int(c, UI_style_id_Attr), kPartTableCell, kHot) == 1; }

void set_help(DBHandle c, const WCHAR* text) {
  _ui_attr_modify_int(c, UI_help_text_Attr, text != nullptr ? text : u"");
  _ui_help_event(c, UI_HELP_TEXT_CHANGED);
}

bool has_trigger(DBHandle c) {
  std::vector<ui_action_entry> entries;
  return _ui_krn_get_action_callbacks(c, UI_Trigger_Action, &entries) == 0 && !entries.empty();
}

void redraw(uiGraphTop* graph, uiGraphNode* node) {
  if (node != nullptr) _ui_graph_draw_node(graph, node);
}

void put_modifiers(DBHandle c, int modifiers) {
  _ui_attr_modify_int(c, UI_last_modifier_Attr, reinterpret_cast<const void*>(static_cast<intptr_t>(modifiers & 7)));
}

// A node's own style when it defines the node part, else the Tree's.
int node_style(DBHandle c, const uiGraphNode* node) {
  const int own = node->style_name != nullptr ? static_cast<int>(node->style) : -1;
  return own >= 0 && _ui_style_defines_part(own, kPartTreeNode, 0) == 1 ? own : get_int(c, UI_style_id_Attr);
}

// Whether the row of a node looks different under the pointer: a selected
// row (it takes the selected-hot look, whatever the style defines), a hot
// look of its own style, or a row background its style paints.
bool hover_redraw(DBHandle c, const uiGraphNode* node) {
  if (node == nullptr) return false;
  if ((node->flags & UI_GNODE_SELECTED) != 0) return true;
  if (_ui_style_defines_part(node_style(c, node), kPartTreeNode, kHot) == 1) return true;
  const int own = node->style_name != nullptr ? static_cast<int>(node->style) : -1;
  return (node->flags & UI_GNODE_FULL_ROW) != 0 && own >= 0 && _ui_style_defines_part(own, kPartTreeRow, 0) == 1;
}

// An item's help: its own, else its type's.
const WCHAR* item_help(const uiGraphNode* node) {
  if (node->help != nullptr) return node->help;
  return node->type != nullptr ? node->type->help : nullptr;
}

}  // namespace

int _ui_tree_attr_motion(uiTreeData* data, int action, int x, int y, int modifiers) {
  uiGraphTop* graph = data != nullptr ? data->graph : nullptr;
  if (graph == nullptr) return 0;
  const DBHandle c = graph->component;
  const bool help = get_int(c, UI_popup_help_enabled_Attr) != 0;
  const bool tracking = get_int(c, UI_tracking_Attr) != 0;
  if (action == UI_Exit_Action) {
    data->hover_node = nullptr;
    data->hover_column = nullptr;
    if (graph->hover_cell_node != nullptr || graph->hover_cell_column != nullptr) {
      uiGraphNode* old = graph->hover_cell_node;
      if (help) {
        _ui_attr_modify_int(c, UI_help_text_Attr, u"");
        _ui_help_event(c, UI_HELP_LEAVE);
      }
      graph->hover_cell_node = nullptr;
      graph->hover_cell_column = nullptr;
      if (hot_cells(c)) redraw(graph, old);
    }
  } else {
    uiGraphNode* item = graph->node_at != nullptr ? graph->node_at(graph, -1, y) : nullptr;
    TreeColumn* column = item != nullptr ? _ui_tree_column_at(data, x) : nullptr;
    data->hover_node = item;
    data->hover_column = column;
    if (item != nullptr && column != nullptr && help)
      _ui_help_event(c, action == UI_Enter_Action ? UI_HELP_ENTER : UI_HELP_MOVE);
    // Within the same cell nothing changes.
    if (item == graph->hover_cell_node && column == graph->hover_cell_column) return 0;
    if (help) {
      const WCHAR* text = nullptr;
      if (item != nullptr && column != nullptr) {
        auto* record = static_cast<uiTreeNode*>(item->tree_data);
        const uiTreeCell* cell = record != nullptr ? _ui_tree_find_cell(record->cells, column) : nullptr;
        if (cell != nullptr) text = cell->help;
      }
      set_help(c, text);
    }
    uiGraphNode* old = graph->hover_cell_node;
    graph->hover_cell_node = item;
    graph->hover_cell_column = column;
    if (hot_cells(c)) {
      redraw(graph, old);
      if (item != old) redraw(graph, item);
    }
  }
  if (tracking && has_trigger(c)) {
    put_modifiers(c, modifiers);
    _ui_tree_fire_select(c, UI_Trigger_Action);
  }
  return 0;
}

int _ui_tree_node_motion(uiTreeData* data, int x, int y, int modifiers) {
  uiGraphTop* graph = data != nullptr ? data->graph : nullptr;
  if (graph == nullptr) return 0;
  const DBHandle c = graph->component;
  const bool help = get_int(c, UI_popup_help_enabled_Attr) != 0;
  const bool trigger = has_trigger(c);
  if (help && trigger) put_modifiers(c, modifiers);
  uiGraphNode* item = graph->node_at != nullptr ? graph->node_at(graph, x, y) : nullptr;
  if (item != nullptr && help) _ui_help_event(c, UI_HELP_MOVE);
  // Within the same item nothing changes.
  if (item == graph->hover_node) return 0;
  // An item without help of its own shows none rather than the last one's.
  if (help) set_help(c, item != nullptr ? item_help(item) : nullptr);
  uiGraphNode* old = graph->hover_node;
  graph->hover_cell_node = nullptr;
  graph->hover_cell_column = nullptr;
  data->hover_column = nullptr;
  graph->hover_node = item;
  data->hover_node = item;
  if (hover_redraw(c, old)) redraw(graph, old);
  if (hover_redraw(c, item)) redraw(graph, item);
  if (trigger) _ui_tree_fire_select(c, UI_Trigger_Action);
  return 0;
}

int _ui_tree_node_exit(uiTreeData* data) {
  uiGraphTop* graph = data != nullptr ? data->graph : nullptr;
  if (graph == nullptr) return 0;
  const DBHandle c = graph->component;
  if (get_int(c, UI_popup_help_enabled_Attr) != 0) _ui_help_event(c, UI_HELP_LEAVE);
  graph->hover_cell_node = nullptr;
  graph->hover_cell_column = nullptr;
  data->hover_node = nullptr;
  data->hover_column = nullptr;
  uiGraphNode* old = graph->hover_node;
  if (old == nullptr) return 0;
  graph->hover_node = nullptr;
  if (hover_redraw(c, old)) redraw(graph, old);
  if (has_trigger(c)) _ui_tree_fire_select(c, UI_Trigger_Action);
  return 0;
}
