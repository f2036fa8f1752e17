// The Tree class's selection rules that the graph's input processing calls:
// clicks under the six policies, activation, check boxes, expanders, empty
// space and links; the selection operations of applications; and the
// replay of a recorded selection.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "graph_internal.h"
#include "tree_ops_internal.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/op_ids.h"
#include "uikernel/uimsg.h"
#include "uiplatform/replay_wait.h"
#include "uiresources/trail.h"
#include "uitree/tree_class.h"
#include "uitree/tree_select.h"

namespace tree_rule_steps {

constexpr int kModifiers = UI_GINPUT_SHIFT | UI_GINPUT_CTRL | UI_GINPUT_ALT;
constexpr int kDefaultDelay = -32768;
constexpr int kMiddle = -32768;

// Both 0 and DB_HANDLE_ERROR count as no component; callers test this before writing attributes or
// firing actions.
bool has_component(const uiGraphTop* graph) { return graph->component != DB_HANDLE_ERROR && graph->component != 0; }
int comp_int(const uiGraphTop* graph, int id) { return graph_component_int(graph, id); }
uiTreeData* data_of(const uiGraphTop* graph) { return static_cast<uiTreeData*>(graph->tree_data); }

// The mixed mark lives twice, as a graph flag and as a component attribute, and both are cleared
// here so they cannot disagree.
void clear_mixed(uiGraphTop* graph) {
  graph->flags &= ~UI_GRAPH_MIXED_VALUE;
  if (has_component(graph)) graph_put_int(graph->component, UI_mixed_value_Attr, 0);
}

// The gesture flags of a click: the modifiers the press noted, and the
// right button of the right-press reasons.
int click_flags(const uiGraphTop* graph, int reason) {
  // Masking drops any other bits stored in the attribute, so the right-button bit can come from
  // the reason alone.
  int flags = comp_int(graph, UI_last_modifier_Attr) & kModifiers;
  if (reason == UI_TREE_REASON_RIGHT_PRESS || reason == UI_TREE_REASON_RIGHT_DELAYED) flags |= UI_GINPUT_RIGHT;
  return flags;
}

// A node replaces the selection and becomes active and the anchor.
void replace_selection(uiGraphTop* graph, uiGraphNode* node) {
  _ui_graph_unselect_all_nodes(graph);
  _ui_graph_add_node_select(graph, node);
  // Under policy 2 the active node follows the selection even while UI_GRAPH_ACTIVE_FIXED is set;
  // under other policies that flag keeps both the active node and the anchor where they were.
  if (graph->selection_policy == 2 || (graph->flags & UI_GRAPH_ACTIVE_FIXED) == 0) {
    _ui_graph_set_active_node(graph, node, 0, -1);
    graph->anchor = node;
  }
  _ui_graph_draw_node(graph, node);
}

int rule_click(uiGraphTop* graph, uiGraphNode* node, int reason) {
  return tree_click_select(graph, node, click_flags(graph, reason), reason);
}

int rule_toggle_check(uiGraphTop* graph, uiGraphNode* node) {
  graph->hover_node = node;
  uiGraphNodeDesc d{};
  d.name = node->name;
  // Just the pure checked state turns off. A node with the mixed bit, with or without the checked
  // bit, goes to 1, so mixed becomes checked first and a second click clears it.
  d.check_state = (node->flags & (UI_GNODE_CHECKED | UI_GNODE_MIXED)) == UI_GNODE_CHECKED ? 0 : 1;
  d.mask_a = UI_GDESC_CHECK_STATE;
  _ui_graph_modify_node(graph, node, &d);
  tree_publish_selection(graph);
  if (has_component(graph)) tree_fire(graph->component, UI_Update_Action);
  return 1;
}

int rule_collapse(uiGraphTop* graph, uiGraphNode* node) { return tree_collapse_action(graph, node, 0); }
int rule_expand(uiGraphTop* graph, uiGraphNode* node) { return tree_expand_action(graph, node, 0); }

// Returns 1 when a selection was actually cleared. Policy 2 keeps its selection, Shift keeps it
// from policy 3 up and Ctrl from policy 4 up, so Ctrl on empty space under policy 3 still clears.
// The reason is tested for zero, which silences the callback; what gets reported is
// UI_TREE_REASON_KEY.
int tree_click_empty(uiGraphTop* graph, int flags, int reason) {
  const int policy = graph->selection_policy;
  if (policy == 2) return 0;
  if ((flags & UI_GINPUT_SHIFT) != 0 && policy >= 3) return 0;
  if ((flags & UI_GINPUT_CTRL) != 0 && policy >= 4) return 0;
  if (graph->selected_count > 0) {
    _ui_graph_unselect_all_nodes(graph);
    if (reason != 0) _ui_tree_fire_selected(graph, UI_TREE_REASON_KEY);
    return 1;
  }
  // Nothing was selected, so nothing changed; the callback still runs if the component asks for it
  // regardless of change, but the result stays 0.
  if (reason != 0 && comp_int(graph, UI_select_cb_regardless_Attr) != 0)
    _ui_tree_fire_selected(graph, UI_TREE_REASON_KEY);
  return 0;
}

int rule_click_empty(uiGraphTop* graph) {
  return tree_click_empty(graph, comp_int(graph, UI_last_modifier_Attr) & kModifiers, UI_TREE_REASON_KEY);
}

int rule_link(uiGraphTop* graph, uiGraphLink* link) {
  if ((link->flags & UI_GLINK_SELECTED) != 0) {
    _ui_graph_remove_link_select(graph, link);
  } else {
    _ui_graph_add_link_select(graph, link);
    _ui_msg_error(UI_MSG_INTERNAL, "process_link_selection: NO CALLBACK");
  }
  _ui_graph_draw_link(graph, link);
  return 1;
}

// The modifiers are stored before the policy is looked at, so they are updated even when policy 0
// refuses. Policies 1 and 3 select the node first, replacing the selection unless Ctrl is held;
// the others leave the selection alone. The names are published before the action fires, so its
// handler finds them up to date.
int tree_activate_node(uiGraphTop* graph, uiGraphNode* node, int flags) {
  const int policy = graph->selection_policy;
  if (has_component(graph)) graph_put_int(graph->component, UI_last_modifier_Attr, flags & kModifiers);
  if (policy == 0) {
    _ui_msg_info(UI_MSG_APPLICATION, "Selection disabled");
    return 0;
  }
  if (policy == 1 || policy == 3) _ui_graph_select_node(graph, node, 1, (flags & UI_GINPUT_CTRL) != 0 ? 0 : 1);
  tree_publish_selection(graph);
  if (has_component(graph)) tree_fire(graph->component, UI_Activate_Action);
  return 1;
}

int rule_range(uiGraphTop* graph, uiGraphNode* from, uiGraphNode* to) {
  uiTreeData* data = data_of(graph);
  if (data == nullptr || to == nullptr) return 0;
  // The anchor moves after the checks above, so a refused range leaves the old one in place. The
  // gesture then measures the range from this anchor to the target node.
  graph->anchor = from;
  int flags = 1;
  return _ui_tree_select_gesture(data, to, &flags);
}

int rule_cell_click(uiGraphTop* graph, int x, int y, int flags, int) {
  uiTreeData* data = data_of(graph);
  return data != nullptr ? _ui_tree_cell_click(data, x, y, flags) : 0;
}

int rule_cell_activate(uiGraphTop* graph, int x, int y, int) {
  uiTreeData* data = data_of(graph);
  return data != nullptr ? _ui_tree_cell_activate(data, x, y) : 0;
}

const uiGraphTreeRules kRules = [] {
  // Value initialization leaves every slot not assigned below null.
  uiGraphTreeRules r{};
  r.click_select = rule_click;
  r.toggle_check = rule_toggle_check;
  r.collapse = rule_collapse;
  r.expand = rule_expand;
  r.click_empty = rule_click_empty;
  r.link_select = rule_link;
  r.activate = tree_activate_node;
  r.direction = tree_key_direction;
  r.select_gesture = rule_range;
  r.cell_click = rule_cell_click;
  r.cell_activate = rule_cell_activate;
  r.drag_arm = tree_drag_arm;
  r.drag_starts = tree_drag_starts;
  r.drop_target = tree_drop_target;
  r.fill_rects = tree_drag_feedback;
  return r;
}();

// Selects or unselects one visible node as a click would; the result of
// the graph's selection.
int click_one(uiGraphTop* graph, uiGraphNode* node, int select, int replace) {
  if (!graph_shown(node)) return 0;
  return _ui_graph_select_node(graph, node, select, replace);
}

// The names are copied because tree_replay_selection goes on comparing them while its clicks
// change the selection they were read from.
std::vector<std::string> current_names(DBHandle c) {
  const char** items = nullptr;
  const int n = _ui_attr_retrieve(c, UI_selected_names_Attr, &items);
  std::vector<std::string> out;
  for (int i = 0; i < n && items != nullptr; ++i)
    if (items[i] != nullptr) out.emplace_back(items[i]);
  return out;
}

bool among(const std::vector<std::string>& names, const char* name) {
  for (const std::string& n : names)
    if (name != nullptr && n == name) return true;
  return false;
}

// Imitates a user: the pointer goes to the middle of the node, the selection changes, then a wait
// lets the screen redraw. A name that is null, unknown or not shown is passed over without a
// message.
void click_node(DBHandle c, uiGraphTop* graph, const char* name, int select, int replace) {
  uiGraphNode* node = name != nullptr ? _ui_graph_find_node(graph, name) : nullptr;
  if (node == nullptr || !graph_shown(node)) return;
  tree_move_pointer_to_node(c, name, kMiddle, kMiddle, 1);
  _ui_graph_select_node(graph, node, select, replace);
  _ui_wait_with_redraw(kDefaultDelay);
}

}  // namespace tree_rule_steps

using namespace tree_rule_steps;

const uiGraphTreeRules* tree_rules() { return &kRules; }

int tree_fire(DBHandle c, int action) { return _ui_tree_fire_select(c, action); }

void tree_publish_selection(uiGraphTop* graph) { _ui_graph_set_selected_names(graph); }

// Shared by the click rule and direct callers. The result tells whether the selection changed or
// the gesture was taken, and it decides together with the reason whether the selected callback
// fires.
int tree_click_select(uiGraphTop* graph, uiGraphNode* node, int flags, int reason) {
  if (has_component(graph)) graph_put_int(graph->component, UI_last_modifier_Attr, flags & kModifiers);
  int result = 0;
  switch (graph->selection_policy) {
    case 2:
      // Clicking the single node already selected is no change: the result stays 0, so the
      // callback below runs just when the component wants it regardless.
      if ((node->flags & UI_GNODE_SELECTED) != 0 && graph->selected_count == 1) break;
      clear_mixed(graph);
      if ((node->flags & UI_GNODE_SELECTED) == 0) replace_selection(graph, node);
      result = 1;
      break;
    case 1:
      // The left button toggles the node under policy 1, while the right button selects it even if
      // it is already selected, so a right press cannot take the selection away.
      result = _ui_graph_select_node(graph, node,
                                     (flags & UI_GINPUT_RIGHT) != 0 || (node->flags & UI_GNODE_SELECTED) == 0 ? 1 : 0,
                                     0);
      break;
    case 3:
    case 4:
    case 5: {
      uiTreeData* data = data_of(graph);
      // The gesture function takes the flags by pointer, so it gets a local copy.
      int gesture = flags;
      result = data != nullptr ? _ui_tree_select_gesture(data, node, &gesture) : 0;
      break;
    }
    default:
      result = _ui_graph_select_node(graph, node, 1, 0);
      break;
  }
  // A reason of 0 silences the callback whatever the result, which lets a caller change the
  // selection quietly.
  if (reason != 0 && (result != 0 || comp_int(graph, UI_select_cb_regardless_Attr) != 0))
    _ui_tree_fire_selected(graph, reason);
  return result;
}

// The node's name is stored on the component before the action fires, so the handler can tell
// which node is meant. The return is 1 whether or not the node was opened here.
int tree_expand_action(uiGraphTop* graph, uiGraphNode* node, int) {
  const DBHandle c = graph->component;
  if (has_component(graph)) _ui_attr_modify_int(c, UI_tree_exp_col_node_Attr, node->name);
  // The tree opens the node itself when auto-open is set or a ghost is playing; otherwise it just
  // reports the action and leaves the opening to the handler.
  if (comp_int(graph, UI_auto_open_Attr) != 0 || uig_ghost_playing() != 0) {
    uiGraphNodeDesc d{};
    d.name = node->name;
    d.expanded = 1;
    d.mask_a = UI_GDESC_EXPANDED;
    tree_node_request(c, &d, UI_TREE_REQ_MODIFY);
  }
  tree_publish_selection(graph);
  if (has_component(graph)) tree_fire(c, UI_Expand_Action);
  return 1;
}

int tree_collapse_action(uiGraphTop* graph, uiGraphNode* node, int) {
  const DBHandle c = graph->component;
  if (has_component(graph)) _ui_attr_modify_int(c, UI_tree_exp_col_node_Attr, node->name);
  if (comp_int(graph, UI_auto_open_Attr) != 0 || uig_ghost_playing() != 0) {
    uiGraphNodeDesc d{};
    d.name = node->name;
    d.expanded = 0;
    d.mask_a = UI_GDESC_EXPANDED;
    // This comes before the test of the active node, because closing the branch is what can hide
    // it; the closed node then takes over as active.
    tree_node_request(c, &d, UI_TREE_REQ_MODIFY);
    // The active node stays visible.
    if (graph->active == nullptr || !graph_shown(graph->active)) _ui_graph_set_active_node(graph, node, 0, 0);
  }
  tree_publish_selection(graph);
  if (has_component(graph)) tree_fire(c, UI_Collapse_Action);
  return 1;
}

// Without bit 1 in the flags there is nothing to extend and the call still reports success.
// Otherwise the selection becomes the run between anchor and node, with the node itself standing
// in for a missing anchor.
int tree_sparse_extend(uiTreeData* data, uiGraphNode* node, int flags) {
  if ((flags & 1) == 0) return 1;
  uiGraphTop* graph = data->graph;
  uiGraphNode* anchor = graph->anchor != nullptr ? graph->anchor : node;
  // The walk goes backwards through _ui_graph_prev_sibling, so it starts from the larger y. With
  // the anchor at y 40 and the node at y 100, start is the node and end is the anchor.
  uiGraphNode* start = anchor->y >= node->y ? anchor : node;
  uiGraphNode* end = start == anchor ? node : anchor;
  ++graph->hold;
  clear_mixed(graph);
  _ui_graph_unselect_all_nodes(graph);
  // Insensitive and already selected nodes are skipped. Under policies 1 and 2 each taken node
  // clears the one before, so at most the last one taken stays selected.
  auto take = [graph](uiGraphNode* n) {
    if ((n->flags & UI_GNODE_SENSITIVE) == 0 || (n->flags & UI_GNODE_SELECTED) != 0) return;
    if (graph->selection_policy == 0) {
      _ui_msg_info(UI_MSG_APPLICATION, "Selection disabled");
      return;
    }
    if (graph->selection_policy == 1 || graph->selection_policy == 2) _ui_graph_unselect_all_nodes(graph);
    _ui_graph_add_node_select(graph, n);
    _ui_graph_draw_node(graph, n);
  };
  for (uiGraphNode* n = start; n != nullptr && n != end; n = _ui_graph_prev_sibling(n)) take(n);
  // The loop stops before end, so end is taken here; when anchor and node are the same, the loop
  // does nothing and this takes the one node.
  take(end);
  _ui_tree_flush_redraw(data);
  return 1;
}

int tree_set_array_selected(uiTreeData* data, const char* const* names, int count, int select) {
  uiGraphTop* graph = data->graph;
  const int policy = graph->selection_policy;
  // From policy 3 up, a selecting call replaces the old selection instead of adding to it.
  // Selecting an empty list clears the selection under any policy, while an unselecting call
  // clears nothing beforehand.
  if (select != 0 && (policy >= 3 || count == 0)) _ui_graph_unselect_all_nodes(graph);
  int result = 0;
  for (int i = 0; i < count; ++i) {
    if (names == nullptr || names[i] == nullptr) continue;
    uiGraphNode* node = _ui_graph_find_node(graph, names[i]);
    // An unknown name ends the call at once; nodes handled earlier in the list keep their new
    // state. While a trail is being read the user gets a second, severe message that names the
    // tree.
    if (node == nullptr) {
      _ui_msg_error(UI_MSG_INTERNAL, "tree_set_array_selected: Node <%s> not found", names[i]);
      if (_ui_is_reading_trail() != 0) {
        const char* path = _ui_msg_component_path(graph->component);
        _ui_msg_error(UI_MSG_USER | UI_MSG_SEVERE, "Node <%s> not in Tree <%s>", names[i], path != nullptr ? path : "");
        _ui_trail_filter_last_error(0);
      }
      return -1;
    }
    // tree_modify_tree_selections sets this flag to hold the active node still during the batch.
    // Dropping it for the last name lets that one node become active: for A, B, C the active node
    // may move to C but not to A or B.
    if (i == count - 1 && select != 0) graph->flags &= ~UI_GRAPH_ACTIVE_FIXED;
    if ((node->flags & UI_GNODE_VISIBLE) == 0) {
      result = -1;
      continue;
    }
    result = _ui_graph_select_node(graph, node, select, 0) != 0 ? 0 : -1;
  }
  return result;
}

// Kind 1 takes a list of names, kind 2 the node type in names[0], and kind 3 every node of the
// graph. An illegal kind or unknown type gives -1, yet still passes through the cleanup at the
// end.
int tree_modify_tree_selections(DBHandle c, const char* const* names, int count, int kind, int select) {
  uiTreeData* data = _ui_tree_data_of(c);
  if (data == nullptr) return -1;
  uiGraphTop* graph = data->graph;
  clear_mixed(graph);
  // Held during the loops so that the active node and anchor do not jump along with each node
  // selected; it must be cleared on the way out, which is why the cases break instead of
  // returning.
  graph->flags |= UI_GRAPH_ACTIVE_FIXED;
  int result = -1;
  switch (kind) {
    case 1:
      result = tree_set_array_selected(data, names, count, select);
      break;
    case 2: {
      const char* type_name = names != nullptr ? names[0] : nullptr;
      uiGraphNodeType* type = type_name != nullptr ? _ui_graph_find_node_type(graph, type_name) : nullptr;
      if (type == nullptr) {
        _ui_msg_error(UI_MSG_INTERNAL, "tree_set_node_type_selected: No node types with name %s",
                      type_name != nullptr ? type_name : "NULL");
        break;
      }
      result = 0;
      for (uiGraphNode* n = type->first; n != nullptr; n = n->type_next) {
        if ((n->flags & UI_GNODE_VISIBLE) == 0) {
          result = -1;
          continue;
        }
        result = _ui_graph_select_node(graph, n, select, 0) != 0 ? 0 : -1;
      }
      break;
    }
    case 3:
      if (data->root == nullptr) {
        _ui_msg_info(UI_MSG_INTERNAL, "tree_set_tree_selected: tree has null root");
        break;
      }
      result = 0;
      // The list is a ring whose head, graph->all, is not a node itself, so the walk ends on
      // coming back to it and not on null.
      for (uiGraphNode* n = graph->all.next; n != &graph->all; n = n->next) {
        if ((n->flags & UI_GNODE_VISIBLE) == 0) {
          result = -1;
          continue;
        }
        result = _ui_graph_select_node(graph, n, select, 0) != 0 ? 0 : -1;
      }
      break;
    default:
      _ui_msg_error(UI_MSG_APPLICATION,
                    "tree_modify_tree_selections: Illegal flag identifying nodes for selection");
      break;
  }
  graph->flags &= ~UI_GRAPH_ACTIVE_FIXED;
  // Publishing waits until the whole batch is done, so the names are set once and not for each
  // node.
  tree_publish_selection(graph);
  return result;
}

// x and y are thousandths of the node's width and height, or kMiddle for its centre. Returns -1 if
// the tree or node is missing or the node is not shown, otherwise the result of the cursor
// operation.
int tree_move_pointer_to_node(DBHandle c, const char* name, int x, int y, int press) {
  uiTreeData* data = _ui_tree_data_of(c);
  uiGraphNode* node = data != nullptr && name != nullptr ? _ui_graph_find_node(data->graph, name) : nullptr;
  if (node == nullptr || !graph_shown(node)) return -1;
  // Showing the node may scroll the view, so the rectangle is asked for afterwards.
  _ui_graph_show_node(data->graph, node, 1, 1);
  int rect[4] = {0, 0, 0, 0};
  _ui_krn_class_do_operation(c, UI_item_inquire_Op, name, UI_rectangle_Attr, rect, 0);
  // With a left edge of 40 and a width of 200, x = 250 gives 40 + 50 = 90 and kMiddle gives 140.
  // The multiplication comes before the division, so integer rounding does not lose the fraction.
  const int px = rect[0] + (x == kMiddle ? rect[2] / 2 : x * rect[2] / 1000);
  const int py = rect[1] + (y == kMiddle ? rect[3] / 2 : y * rect[3] / 1000);
  return _ui_krn_class_do_operation(c, UI_move_cursor_Op, px, py, press);
}

// Works out the clicks that turn the current selection into the recorded one, plays them visibly,
// then sets the recorded names as the final state.
int tree_replay_selection(DBHandle c, int count, const char* const* names) {
  uiTreeData* data = _ui_tree_data_of(c);
  if (data == nullptr) return -1;
  uiGraphTop* graph = data->graph;
  const int policy = graph->selection_policy;
  const std::vector<std::string> current = current_names(c);
  // Only what was read is trusted: no name past the count, none when null.
  std::vector<const char*> recorded;
  for (int i = 0; names != nullptr && i < count; ++i)
    if (names[i] != nullptr) recorded.push_back(names[i]);
  uiGraphNode* last = nullptr;
  // Remembers the last node clicked that is shown, since its help text is put on the component at
  // the end.
  auto click = [&](const char* name, int select, int replace) {
    click_node(c, graph, name, select, replace);
    if (uiGraphNode* n = _ui_graph_find_node(graph, name); n != nullptr && graph_shown(n)) last = n;
  };
  if (policy == 1) {
    // Policy 1 goes from A to B in two clicks, A off and then B on. An empty record just turns A
    // off, and equal selections need no click.
    if (current.size() == 1 && (recorded.empty() || current[0] != recorded[0])) click(current[0].c_str(), 0, 0);
    if (recorded.size() == 1 && (current.size() != 1 || current[0] != recorded[0])) click(recorded[0], 1, 0);
  } else if (policy == 2) {
    // Under policy 2 a single click can express one name only; none or several are set directly,
    // without moving the pointer.
    if (recorded.size() != 1)
      return _ui_krn_modify(c, UI_selected_names_Attr, static_cast<int>(recorded.size()), recorded.data(), 0);
    if (current.size() != 1 || current[0] != recorded[0]) click(recorded[0], 1, 0);
  } else {
    size_t from = 0;
    // When nothing is shared, one replacing click does the clearing: from A, B to C, D it clicks C
    // with replace, then adds D. With A, B to B, C there is overlap, so A is turned off and C
    // added. Policy 3 and the rest take the second way.
    if ((policy == 4 || policy == 5) && !recorded.empty()) {
      bool overlap = false;
      for (const char* r : recorded) overlap = overlap || among(current, r);
      if (!overlap) {
        click(recorded[0], 1, 1);
        from = 1;
      }
    }
    if (from == 0) {
      for (const std::string& name : current) {
        bool kept = false;
        for (const char* r : recorded) kept = kept || name == r;
        if (!kept) click(name.c_str(), 0, 0);
      }
    }
    for (size_t i = from; i < recorded.size(); ++i) {
      uiGraphNode* n = _ui_graph_find_node(graph, recorded[i]);
      // The flag is read afresh for each name, so a node that is already selected by now is not
      // clicked again.
      if (n != nullptr && (n->flags & UI_GNODE_SELECTED) == 0) click(recorded[i], 1, 0);
    }
  }
  if (last != nullptr) {
    if (const WCHAR* help = _ui_graph_get_node_helptext(last); help != nullptr)
      _ui_attr_modify_int(c, UI_help_text_Attr, help);
  }
  // The clicks skip names that are unknown or not shown; setting the full list here hands those
  // over too.
  return _ui_krn_modify(c, UI_selected_names_Attr, static_cast<int>(recorded.size()), recorded.data(), 0);
}
