// Selecting single cells (SelectByCell), the keys that move the selected
// cell, the row targets of those keys, and the selection gesture that
// applies a click with its modifiers under the selection policy.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "graph_internal.h"
#include "tree_ops_internal.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/menus.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiresources/genclass_methods.h"
#include "uitree/tree_columns.h"
#include "uitree/tree_select.h"

namespace tree_cells {

// These values are tested as bits of the gesture word, with one exception: kGestureNoChange is
// compared with the whole word. In _ui_tree_select_gesture the right button is examined first,
// then Extend, then Toggle, so Extend with Toggle takes the range path.
constexpr int kGestureExtend = 1;
constexpr int kGestureToggle = 2;
constexpr int kGestureNoChange = 4;
constexpr int kGestureRight = 0x10;
// A bit of the modifiers, that is, of the compact key after its five key bits are shifted out.
constexpr int kCtrl = 2;

DBHandle comp(const uiTreeData* data) { return data->graph->component; }

// A text attribute as a string ("" for none); false when unreadable.
bool read_text(DBHandle c, int id, std::string* out) {
  const char* text = nullptr;
  // On failure the output is left untouched, so callers that ignore the result see the empty
  // string they started with.
  if (_ui_attr_retrieve(c, id, &text) < 0) return false;
  *out = text != nullptr ? text : "";
  return true;
}

// The graph's own node_at hook wins over the default lookup. Both get -1 for x, because only the
// row is wanted.
uiGraphNode* node_at_row(uiTreeData* data, int y) {
  uiGraphTop* graph = data->graph;
  return graph->node_at != nullptr ? graph->node_at(graph, -1, y) : _ui_graph_default_node_loc(graph, -1, y);
}

// Climbs first parents until there is none. The node must not be null, and a node without a parent
// is its own root.
uiGraphNode* root_of(uiGraphNode* node) {
  while (uiGraphNode* parent = graph_first_parent(node)) node = parent;
  return node;
}

int view_height(const uiGraphTop* graph) { return graph->window_height - graph->attr_hbar_height; }

// Brings a column into the attribute window's view.
void show_column(uiTreeData* data, TreeColumn* column) {
  // A negative position means there is nothing to bring into view.
  const int x = _ui_tree_col_x(data, column);
  if (x < 0) return;
  const int width = _ui_tree_col_width(column);
  const int visible = data->attr_visible_width;
  int delta = 0;
  if (x < data->attr_offset) {
    delta = x - data->attr_offset;
  } else if (x + width > data->attr_offset + visible) {
    // With offset 100 and 200 visible, a column at 280 of width 50 ends at 330 and scrolls by 30,
    // just enough to show its right edge. A column of width 250 cannot fit, so its left edge is
    // aligned instead: 280 - 100 = 180.
    delta = width > visible ? x - data->attr_offset : x + width - (data->attr_offset + visible);
  }
  if (delta != 0) tree_scroll_attr(data, 9, delta);
}

}  // namespace tree_cells

using namespace tree_cells;

// A cell counts as selected when both stored names equal the given ones exactly. An attribute that
// can't be read is reported and answers 0, like a mismatch.
int _ui_tree_cell_selected(uiTreeData* data, const char* item, const char* column) {
  if (item == nullptr || column == nullptr) return 0;
  std::string node, col;
  if (!read_text(comp(data), UI_tree_cell_sel_node_Attr, &node)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to inquire selected Node", "_ui_tree_cell_selected");
    return 0;
  }
  if (!read_text(comp(data), UI_tree_cell_sel_col_Attr, &col)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to inquire selected Col", "_ui_tree_cell_selected");
    return 0;
  }
  return node == item && col == column ? 1 : 0;
}

// The by-cell mode is checked before any names are compared, so cell names left over while the
// mode is off highlight nothing.
int _ui_tree_cell_is_highlighted(uiTreeData* data, uiGraphNode* node, TreeColumn* column) {
  int by_cell = 0;
  if (_ui_attr_retrieve(comp(data), UI_select_by_cell_Attr, &by_cell) < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s:, _ui_attr_retrieve(1) FAILED", "_ui_tree_cell_is_highlighted");
    return 0;
  }
  if (by_cell == 0 || node == nullptr || column == nullptr) return 0;
  return _ui_tree_cell_selected(data, node->name, column->name);
}

// Stores the selected cell as two names and redraws the rows concerned. It returns 1 only when a
// complete cell was newly stored; an unchanged cell or one with an empty half gives 0. Null names
// count as empty, and unknown ones are reported and then treated as empty.
int _ui_tree_set_cell_selected(uiTreeData* data, const char* item, const char* column) {
  static const char* const fn = "_ui_tree_set_cell_selected";
  uiGraphTop* graph = data->graph;
  const DBHandle c = comp(data);
  std::string new_item = item != nullptr ? item : "";
  std::string new_col = column != nullptr ? column : "";
  if (!new_item.empty() && _ui_graph_find_node(graph, new_item.c_str()) == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Unknown Node <%s>", fn, new_item.c_str());
    new_item.clear();
  }
  if (!new_col.empty() && _ui_tree_col_find(data, new_col.c_str()) == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Unknown Column <%s>", fn, new_col.c_str());
    new_col.clear();
  }
  // Starting from an empty node and column "size", a call with node "n1" and no column keeps
  // "size" and so stores the pair n1, size.
  std::string old_item, old_col;
  read_text(c, UI_tree_cell_sel_node_Attr, &old_item);
  read_text(c, UI_tree_cell_sel_col_Attr, &old_col);
  // A half-set selection is completed by the half given now.
  if (old_item.empty() && new_col.empty()) new_col = old_col;
  else if (old_col.empty() && new_item.empty()) new_item = old_item;
  // Taken after the halves are completed, so a half carried over from the old selection does not
  // count as a change.
  const bool item_changed = new_item != old_item;
  const bool col_changed = new_col != old_col;
  if (item_changed) _ui_attr_modify_int(c, UI_tree_cell_sel_node_Attr, new_item.c_str());
  if (col_changed) _ui_attr_modify_int(c, UI_tree_cell_sel_col_Attr, new_col.c_str());
  if (!item_changed && !col_changed) return 0;
  // The stored name may no longer match a node, so the old row can be null even when its name is
  // not empty.
  uiGraphNode* old_node = old_item.empty() ? nullptr : _ui_graph_find_node(graph, old_item.c_str());
  uiGraphNode* new_node = new_item.empty() ? nullptr : _ui_graph_find_node(graph, new_item.c_str());
  // Without both halves there is no cell to highlight, so only the row that lost its highlight
  // needs drawing.
  if (new_item.empty() || new_col.empty()) {
    if (old_node != nullptr) _ui_graph_draw_node(graph, old_node);
    return 0;
  }
  // Two rows change their look. The hold is raised before both draws and the flush comes after
  // them, so keep that order.
  if (old_node != nullptr && old_node != new_node) {
    ++graph->hold;
    _ui_graph_draw_node(graph, old_node);
    _ui_graph_draw_node(graph, new_node);
    _ui_tree_flush_redraw(data);
  } else {
    _ui_graph_draw_node(graph, new_node);
  }
  return 1;
}

// A click toggles the cell: a selected one is cleared, any other becomes the selection. The right
// button leaves a selected cell as it is. A point without a row or column does nothing and fires
// nothing.
int _ui_tree_cell_click(uiTreeData* data, int x, int y, int flags) {
  uiGraphNode* node = node_at_row(data, y);
  TreeColumn* column = node != nullptr ? _ui_tree_column_at(data, x) : nullptr;
  if (node == nullptr || column == nullptr) return 0;
  if (_ui_tree_cell_selected(data, node->name, column->name) != 0) {
    if ((flags & kGestureRight) == 0) {
      // Both halves are emptied together.
      _ui_attr_modify_int(comp(data), UI_tree_cell_sel_node_Attr, "");
      _ui_attr_modify_int(comp(data), UI_tree_cell_sel_col_Attr, "");
      // This path writes the attributes itself instead of using _ui_tree_set_cell_selected, so it
      // must also redraw the row.
      _ui_graph_draw_node(data->graph, node);
    }
  } else {
    _ui_tree_set_cell_selected(data, node->name, column->name);
  }
  // Fired after selecting, after clearing, and for a right click that changed nothing; a handler
  // has to read the attributes to tell which.
  tree_fire(comp(data), UI_CellSelect_Action);
  return 0;
}

// Unlike a click, this never clears a selected cell. The cell is stored before the action fires,
// so a handler reads the activated cell from the attributes.
int _ui_tree_cell_activate(uiTreeData* data, int x, int y) {
  uiGraphNode* node = node_at_row(data, y);
  TreeColumn* column = node != nullptr ? _ui_tree_column_at(data, x) : nullptr;
  if (node == nullptr || column == nullptr) return 0;
  _ui_tree_set_cell_selected(data, node->name, column->name);
  tree_fire(comp(data), UI_CellActivate_Action);
  return 0;
}

uiGraphNode* _ui_tree_first_row(uiTreeData*, uiGraphNode* node) { return node != nullptr ? root_of(node) : nullptr; }

// Descends through last children to the deepest node, then backs up to a shown one, trying
// previous siblings before the parent. If A is the last child and hides A1 and A2, the walk goes
// A2, A1, A and returns A. Null when no node on the way is shown.
uiGraphNode* _ui_tree_last_row(uiTreeData*, uiGraphNode* node) {
  if (node == nullptr) return nullptr;
  uiGraphNode* n = root_of(node);
  while (uiGraphNode* last = _ui_graph_last_child(n)) n = last;
  while (n != nullptr && !graph_shown(n)) {
    uiGraphNode* prev = _ui_graph_prev_sibling(n);
    n = prev != nullptr ? prev : graph_first_parent(n);
  }
  return n;
}

// Walks up until the distance plus the reached row's height fills the view. With rows of 20 and a
// view of 100 it stops at a distance of 80, four rows up. At the top it returns the last row
// reached, which may be the starting one.
uiGraphNode* _ui_tree_page_up_row(uiTreeData* data, uiGraphNode* node) {
  uiGraphTop* graph = data->graph;
  uiGraphNode* n = node;
  for (uiGraphNode* prev = _ui_graph_prev_visible_node(n); prev != nullptr; prev = _ui_graph_prev_visible_node(n)) {
    n = prev;
    if (node->y - n->y >= view_height(graph) - n->height) break;
  }
  return n;
}

uiGraphNode* _ui_tree_page_down_row(uiTreeData* data, uiGraphNode* node) {
  uiGraphTop* graph = data->graph;
  uiGraphNode* n = node;
  for (uiGraphNode* next = _ui_graph_next_visible_node(n); next != nullptr; next = _ui_graph_next_visible_node(n)) {
    n = next;
    if (n->y - node->y >= view_height(graph) - n->height) break;
  }
  // Only a row whose bottom lies below the view causes a scroll.
  if (n->y + n->height > graph->scroll_y + view_height(graph)) {
    // A row at 400 of height 20 aims at 395, a quarter row above its top; with a maximum of 350
    // the target becomes 350. The inner max keeps the upper bound from falling below 0, which
    // std::clamp requires.
    const int target = std::clamp(n->y - n->height / 4, 0, std::max(0, graph->scroll_y_max));
    const int delta = target - graph->scroll_y;
    if (delta != 0) _ui_graph_process_v_scroll(graph, 5, delta);
  }
  return n;
}

// Works out a new node and column from the key, then applies them together at the end. It returns
// 1 when the key is taken, even if the cell can't move, and 0 when it is not.
int _ui_tree_cell_key(uiTreeData* data, int character, int compact) {
  const DBHandle c = comp(data);
  uiGraphTop* graph = data->graph;
  std::string item, column;
  read_text(c, UI_tree_cell_sel_node_Attr, &item);
  read_text(c, UI_tree_cell_sel_col_Attr, &column);
  if (item.empty() || column.empty()) return 0;
  // The low five bits are the key and the rest the modifiers: 70 is key 6 with modifiers 2, which
  // is kCtrl.
  const int key = compact & 31;
  const int modifiers = compact >> 5;
  uiGraphNode* node = _ui_graph_find_node(graph, item.c_str());
  TreeColumn* col = _ui_tree_col_find(data, column.c_str());
  if (node == nullptr || col == nullptr) return 0;
  uiGraphNode* new_node = node;
  const char* new_col = col->name;
  // The column list is closed by its header inside the data, so reaching the header means the list
  // is empty.
  auto last_column = [data] {
    TreeColumn* last = data->columns.prev;
    return last != nullptr && last != &data->columns ? last->name : nullptr;
  };
  switch (key) {
    case 4: new_col = _ui_tree_col_prev_visible(data, col->name); break;
    case 5: new_col = _ui_tree_col_next_visible(data, col->name); break;
    case 6:
      if ((modifiers & kCtrl) != 0) new_node = _ui_tree_page_up_row(data, node);
      else if (uiGraphNode* n = _ui_graph_prev_visible_node(node); n != nullptr) new_node = n;
      break;
    case 7:
      if ((modifiers & kCtrl) != 0) new_node = _ui_tree_page_down_row(data, node);
      else if (uiGraphNode* n = _ui_graph_next_visible_node(node); n != nullptr) new_node = n;
      break;
    case 10: new_node = _ui_tree_page_up_row(data, node); break;
    case 11: new_node = _ui_tree_page_down_row(data, node); break;
    case 12: {
      new_node = data->root != nullptr ? data->root : node;
      TreeColumn* first = data->columns.next;
      // Goes to the second entry of the list. With a single column the current one is kept.
      if (first != nullptr && first != &data->columns && first->next != &data->columns) new_col = first->next->name;
      break;
    }
    case 14:
      new_node = _ui_tree_last_row(data, node);
      if (const char* last = last_column(); last != nullptr) new_col = last;
      break;
    case 8:
    case 13: {
      const int full = (modifiers << 24) | (key << 16) | (character & 0xFFFF);
      // A modified key that is a command with an accelerator is given up here, before any action
      // fires.
      if (modifiers != 0 && _ui_key_is_command(full) != 0 && _ui_krn_has_accelerator(c, full) != 0) return 0;
      tree_action_notify(c);
      tree_fire(c, key == 8 ? UI_CellDelete_Action : UI_CellActivate_Action);
      return 1;
    }
    default: {
      if (_ui_attr_retrieve_int(c, UI_tree_keyboard_input_Attr) == 0) return 0;
      // Both forms of the key are stored before the action fires, so its handler can read them.
      // Modifiers 2, key 3 and character 0x41 pack to 0x02030041.
      const int pressed[2] = {character, compact};
      _ui_attr_modify(c, UI_tree_key_pressed_Attr, pressed, 2);
      graph_put_int(c, UI_key_pressed_Attr, (modifiers << 24) | (key << 16) | (character & 0xFFFF));
      tree_action_notify(c);
      tree_fire(c, UI_Key_Action);
      return 1;
    }
  }
  // A null target means no move in that direction, so the current row or column stands in.
  if (new_node == nullptr) new_node = node;
  if (new_col == nullptr) new_col = col->name;
  const bool node_changed = new_node != node;
  const bool col_changed = std::strcmp(new_col, col->name) != 0;
  if (node_changed) _ui_graph_show_node(graph, new_node, 0, 1);
  if (col_changed) {
    if (TreeColumn* target = _ui_tree_col_find(data, new_col); target != nullptr) show_column(data, target);
  }
  // No action is fired when the cell stays where it is, for instance at the last column.
  if (node_changed || col_changed) {
    const std::string name = new_node->name;
    const std::string column_name = new_col;
    _ui_tree_set_cell_selected(data, name.c_str(), column_name.c_str());
    tree_action_notify(c);
    tree_fire(c, UI_CellSelect_Action);
  }
  return 1;
}

// Applies one click to the selection. Zero means a refused right click or a left click on the sole
// selected node; the other direct returns are 1, and a policy 5 extension passes on its helper's
// result. The node may be null only where the right-button test refuses it.
int _ui_tree_select_gesture(uiTreeData* data, uiGraphNode* node, int* flags) {
  uiGraphTop* graph = data->graph;
  const DBHandle c = graph->component;
  const int policy = graph->selection_policy;
  const int f = *flags;
  if ((f & kGestureRight) != 0) {
    // A right click goes on only for a sensitive, unselected node that has a menu, its own or the
    // component's, and only while select-on-rmb is set. Both 0 and DB_HANDLE_ERROR stand for no
    // menu.
    const bool live = node != nullptr && (node->flags & UI_GNODE_SENSITIVE) != 0 &&
                      (node->flags & UI_GNODE_SELECTED) == 0;
    const bool menu = node != nullptr && ((node->popup_menu != 0 && node->popup_menu != DB_HANDLE_ERROR) ||
                                          (_ui_krn_get_popup_menu(c) != DB_HANDLE_ERROR &&
                                           _ui_krn_get_popup_menu(c) != 0));
    if (!live || _ui_attr_retrieve_int(c, UI_select_on_rmb_Attr) == 0 || !menu) return 0;
  }
  if ((f & kGestureExtend) != 0) {
    uiGraphNode* anchor = nullptr;
    // The first shown candidate wins: the old anchor, then the active node, then the clicked node
    // itself.
    for (uiGraphNode* candidate : {graph->anchor, graph->active, node}) {
      if (candidate != nullptr && graph_shown(candidate)) {
        anchor = candidate;
        break;
      }
    }
    if (graph->anchor != nullptr && !graph_shown(graph->anchor)) graph->anchor = nullptr;
    if (anchor == nullptr) return 1;
    if (policy == 5) {
      // Under policy 5 a range must stay among siblings. Otherwise the caller's flags are zeroed
      // and the selection is left alone.
      if (!_ui_graph_are_siblings(anchor, node) && anchor != node) {
        *flags = 0;
        return 1;
      }
      graph->anchor = anchor;
      return tree_sparse_extend(data, node, f);
    }
    ++graph->hold;
    int target = 1;
    if (policy == 3 || (f & kGestureToggle) != 0) {
      // The range copies the anchor's state and the rest of the selection stays, so an unselected
      // anchor makes this gesture unselect the range.
      target = (anchor->flags & UI_GNODE_SELECTED) != 0 ? 1 : 0;
    } else {
      _ui_graph_unselect_all_nodes(graph);
    }
    auto apply = [&](uiGraphNode* n) {
      if ((n->flags & UI_GNODE_SENSITIVE) == 0) return;
      const bool selected = (n->flags & UI_GNODE_SELECTED) != 0;
      if (target != 0 && !selected) _ui_graph_add_node_select(graph, n);
      else if (target == 0 && selected) _ui_graph_remove_node_select(graph, n);
      _ui_graph_draw_node(graph, n);
    };
    const bool downwards = anchor->y <= node->y;
    for (uiGraphNode* n = anchor; n != nullptr && n != node;
         n = downwards ? _ui_graph_next_visible_node(n) : _ui_graph_prev_visible_node(n))
      apply(n);
    // The loop stops short of the clicked node, so it is handled here, even if the walk ran out of
    // rows first.
    apply(node);
    // As a selection of each node would, the active node ends on the node;
    // the anchor stays.
    if (policy == 2 || (graph->flags & UI_GRAPH_ACTIVE_FIXED) == 0) _ui_graph_set_active_node(graph, node, 0, 0);
    graph->anchor = anchor;
    _ui_tree_flush_redraw(data);
    return 1;
  }
  if ((f & kGestureToggle) != 0) {
    const bool selected = (node->flags & UI_GNODE_SELECTED) != 0;
    _ui_graph_select_node(graph, node, (f & kGestureRight) != 0 || !selected ? 1 : 0, 0);
    return 1;
  }
  // An equality test on purpose: value 4 alone stops here, while 4 combined with the right button
  // continues.
  if (f == kGestureNoChange) return 1;
  const bool right = (f & kGestureRight) != 0;
  if (policy == 3 && !right) {
    _ui_graph_select_node(graph, node, (node->flags & UI_GNODE_SELECTED) != 0 ? 0 : 1, 0);
    graph->anchor = node;
    return 1;
  }
  // Clicking the sole selected node again with the left button only moves the anchor.
  if (!right && (node->flags & UI_GNODE_SELECTED) != 0 && graph->selected_count == 1) {
    graph->anchor = node;
    return 0;
  }
  // The flag and its attribute must be cleared together.
  if ((graph->flags & UI_GRAPH_MIXED_VALUE) != 0) {
    graph->flags &= ~UI_GRAPH_MIXED_VALUE;
    graph_put_int(c, UI_mixed_value_Attr, 0);
  }
  // The sole-selection case has already returned, so here the node is one of several selected and
  // the whole set is kept.
  if ((policy == 2 && (node->flags & UI_GNODE_SELECTED) != 0)) {
    graph->anchor = node;
    return 1;
  }
  if (policy == 0 && (node->flags & UI_GNODE_SELECTED) == 0) {
    _ui_msg_info(UI_MSG_APPLICATION, "Selection disabled");
    graph->anchor = node;
    return 1;
  }
  _ui_graph_unselect_all_nodes(graph);
  _ui_graph_add_node_select(graph, node);
  if (policy == 2 || (graph->flags & UI_GRAPH_ACTIVE_FIXED) == 0) _ui_graph_set_active_node(graph, node, 0, 0);
  _ui_graph_draw_node(graph, node);
  graph->anchor = node;
  return 1;
}
