// Input that becomes selection and activation: selection and activation
// gestures, key navigation, and the selected names the component reports.
#include "graph_internal.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/strutil.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/uimsg.h"
#include "uitree/graph.h"
#include "uitree/tree_select.h"

namespace {

// Turns selection, activation and key gestures into calls through the graph's rules table, and
// publishes the names of the selected nodes to the component. The select and activate paths both
// settle cell or row mode first, then take the given node or link, then hit-test the coordinates.
// Key navigation moves the active node through the rules and reports the new selection when that
// node changed. The name array is shared by all graphs and is rebuilt on each request, so a
// returned pointer lasts only until the next one.
char** g_selected = nullptr;
int g_selected_count = 0;

// Resetting pointer and count together lets this run again, or before anything was gathered,
// without releasing a string twice.
void free_selected() {
  for (int i = 0; i < g_selected_count; ++i) freemem(g_selected[i]);
  freemem(g_selected);
  g_selected = nullptr;
  g_selected_count = 0;
}

bool has_component(const uiGraphTop* graph) { return graph->component != DB_HANDLE_ERROR && graph->component != 0; }

// SelectByCell in the attribute window; -1 when it cannot be read.
int select_by_cell(uiGraphTop* graph, const char* who) {
  if (!has_component(graph)) return 0;
  int value = 0;
  if (_ui_attr_retrieve(graph->component, UI_select_by_cell_Attr, &value) < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s:, _ui_attr_retrieve(1) FAILED", who);
    return -1;
  }
  return value;
}

// Only the right edge is compared: with node->x 40 and check_width 16, x 55 is in the box and x 56
// is not.
bool in_check_box(const uiGraphTop* graph, const uiGraphNode* node, int x) {
  return graph->check_mode != 0 && (node->flags & UI_GNODE_CHECK_SHOWN) != 0 && x < node->x + graph->check_width;
}

uiGraphNode* node_at(uiGraphTop* graph, int x, int y) {
  return graph->node_at != nullptr ? graph->node_at(graph, x, y) : nullptr;
}

uiGraphLink* link_at(uiGraphTop* graph, int x, int y) {
  return (graph->flags & UI_GRAPH_LINK_HITS) != 0 && graph->link_at != nullptr ? graph->link_at(graph, x, y)
                                                                                : nullptr;
}

// An empty slot in the rules answers 0, so a class can fill in just the rules it needs and callers
// need no null test of their own.
template <typename F, typename... A>
int rule(F fn, A... args) {
  return fn != nullptr ? fn(args...) : 0;
}

const uiGraphTreeRules kNoRules{};

const uiGraphTreeRules& rules_of(const uiGraphTop* graph) { return graph->rules != nullptr ? *graph->rules : kNoRules; }

}  // namespace

// The array and its strings stay owned here: callers must neither free them nor keep them past the
// next call. Returns 0 when the array cannot be allocated or the queue's length disagrees with
// selected_count.
int _ui_graph_get_selected_nodes(uiGraphTop* graph, char*** names, int* count) {
  free_selected();
  // The extra slot keeps the request above zero bytes when nothing is selected.
  g_selected = static_cast<char**>(getmem_null(sizeof(char*) * static_cast<size_t>(graph->selected_count + 1)));
  int found = 0;
  for (uiGraphNode* n = graph->selected_head; n != nullptr && g_selected != nullptr; n = n->select_next) {
    // A queue longer than the count stops here before writing past the array; found becomes
    // selected_count + 1, which makes the check after the loop fail.
    if (found == graph->selected_count) {
      ++found;
      break;
    }
    g_selected[found++] = btk_strdup(n->name);
    // Kept in step with each stored name, so free_selected releases exactly the slots that were
    // filled.
    g_selected_count = found;
  }
  if (names != nullptr) *names = g_selected;
  if (count != nullptr) *count = g_selected_count;
  if (g_selected == nullptr) return 0;
  if (found != graph->selected_count) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: bad number of items on selection queue (Found %d, expected %d)",
                  "_ui_graph_get_selected_nodes", found, graph->selected_count);
    return 0;
  }
  return 1;
}

void _ui_graph_set_selected_names(uiGraphTop* graph) {
  char** names = nullptr;
  int count = 0;
  _ui_graph_get_selected_nodes(graph, &names, &count);
  if (has_component(graph)) _ui_attr_modify(graph->component, UI_selected_names_Attr, names, count);
}

// The names are stored before the rule or dispatch runs, so a handler that reads the attribute
// gets the new selection.
void _ui_tree_fire_selected(uiGraphTop* graph, int code) {
  _ui_graph_set_selected_names(graph);
  // The Tree class's rule, else the component's Select dispatch.
  const uiGraphTreeRules& r = rules_of(graph);
  if (r.fire_select != nullptr) r.fire_select(graph, code);
  else if (has_component(graph)) _ui_tree_fire_select(graph->component, code);
}

// Returns what the chosen rule answers, or 0 when none applies. The code in out tells the caller
// what was done: 1 for a consumed press or an expander, 2 for a selection, 2048 for a check box
// toggle.
int _ui_graph_process_select_action(uiGraphTop* graph, uiGraphNode* node, uiGraphLink* link, int x, int y,
                                    int flags, int gesture, int* out) {
  const uiGraphTreeRules& r = rules_of(graph);
  int reason = 85;
  if (gesture == 86) reason = 89;
  else if (gesture == 87) reason = 90;
  else if (gesture == 88) reason = 91;
  else if (gesture == 0) reason = 0;
  // The flag works once: the first 86 or 87 gesture clears it and is swallowed, the next one goes
  // through.
  if ((gesture == 86 || gesture == 87) && (graph->flags & UI_GRAPH_RICH_PRESS) != 0) {
    graph->flags &= ~UI_GRAPH_RICH_PRESS;
    if (out != nullptr) *out = 1;
    return 0;
  }
  const bool attr_window = (flags & UI_GINPUT_ATTR_WINDOW) != 0;
  if (attr_window) {
    const int by_cell = select_by_cell(graph, "_ui_graph_process_select_action");
    if (by_cell < 0) return 0;
    if (by_cell != 0) return rule(r.cell_click, graph, x, y, flags, reason);
    x = -1;  // rows are selected
  }
  // With selection_policy 0 a given node is not used directly; it is looked up again by position
  // below.
  if (node != nullptr && graph->selection_policy != 0) {
    if (out != nullptr) *out = 2;
    return rule(r.click_select, graph, node, reason);
  }
  if (link != nullptr) return rule(r.link_select, graph, link);
  node = node_at(graph, x, y);
  if (node == nullptr) {
    if (uiGraphLink* hit = link_at(graph, x, y); hit != nullptr) return rule(r.link_select, graph, hit);
    // The expander is tried only after node and link both missed, and it ignores right clicks and
    // the attribute window.
    uiGraphNode* expander = graph->indicator_at != nullptr ? graph->indicator_at(graph, x, y) : nullptr;
    if (!attr_window && (flags & UI_GINPUT_RIGHT) == 0 && expander != nullptr) {
      if ((expander->flags & UI_GNODE_EXPANDED) != 0) rule(r.collapse, graph, expander);
      else rule(r.expand, graph, expander);
      if (out != nullptr) *out = 1;
    } else if (rule(r.empty_click_setting) != 0) {
      rule(r.click_empty, graph);
    }
    return 0;
  }
  // An insensitive node swallows the click; it does not count as a click on empty space.
  if ((node->flags & UI_GNODE_SENSITIVE) == 0) return 0;
  const bool box_shown = graph->check_mode != 0 && (node->flags & UI_GNODE_CHECK_SHOWN) != 0;
  if (attr_window || (flags & UI_GINPUT_RIGHT) != 0 || !box_shown ||
      (!in_check_box(graph, node, x) && graph->selection_policy != 0)) {
    if (out != nullptr) *out = 2;
    return rule(r.click_select, graph, node, reason);
  }
  // In the check box, or anywhere on the node without selection.
  if ((node->flags & UI_GNODE_CHECK_SENSITIVE) != 0) {
    if (out != nullptr) *out = 2048;
    return rule(r.toggle_check, graph, node);
  }
  return 0;
}

int _ui_graph_process_activate_action(uiGraphTop* graph, uiGraphNode* node, uiGraphLink* link, int x, int y,
                                      int flags) {
  const uiGraphTreeRules& r = rules_of(graph);
  if ((flags & UI_GINPUT_ATTR_WINDOW) != 0) {
    const int by_cell = select_by_cell(graph, "_ui_graph_process_activate_action");
    if (by_cell < 0) return 0;
    if (by_cell != 0) return rule(r.cell_activate, graph, x, y, flags);
    x = -1;
  }
  if (node != nullptr && graph->selection_policy != 0) return rule(r.activate, graph, node, flags);
  if (link != nullptr || link_at(graph, x, y) != nullptr) {
    _ui_msg_info(UI_MSG_INTERNAL, "process_link_activate: DUMMY");
    return 0;
  }
  node = node_at(graph, x, y);
  if (node == nullptr || (node->flags & UI_GNODE_SENSITIVE) == 0) return 0;
  if (!in_check_box(graph, node, x)) return rule(r.activate, graph, node, flags);
  if ((node->flags & UI_GNODE_CHECK_SENSITIVE) != 0) return rule(r.toggle_check, graph, node);
  return 0;
}

int _ui_graph_process_key(uiGraphTop* graph, int direction, int flags) {
  if ((graph->flags & UI_GRAPH_KEY_NAVIGATION) == 0) return 0;
  const uiGraphTreeRules& r = rules_of(graph);
  const int policy = graph->selection_policy;
  // Extending a range needs Shift without Ctrl, policy 4 or 5, and an anchor that is still shown.
  const bool range = (flags & UI_GINPUT_SHIFT) != 0 && (flags & UI_GINPUT_CTRL) == 0 && (policy == 4 || policy == 5) &&
                     graph->anchor != nullptr && graph_shown(graph->anchor);
  // Raised before the direction rule moves anything; the release below must run on every path that
  // raised it, moved or not.
  if (range) ++graph->hold;
  uiGraphNode* old_active = graph->active;
  uiGraphNode* old_anchor = graph->anchor;
  rule(r.direction, graph, direction, (flags & UI_GINPUT_CTRL) != 0 ? 0 : 1);
  if (range) {
    if (graph->active != old_active || graph->anchor != old_anchor) {
      uiGraphNode* target = graph->active;
      // The direction rule has already moved active and anchor. Both are put back so the range
      // gesture starts from the old state and gets the reached node as its target.
      graph->active = old_active;
      graph->anchor = old_anchor;
      rule(r.select_gesture, graph, old_anchor, target);
    }
    _ui_graph_release_hold(graph);
  }
  // Compared after the range step, so a key that leaves the active node in place, such as at the
  // end of the tree, reports nothing.
  if ((policy == 2 || policy == 4 || policy == 5) && graph->active != old_active && graph->active != nullptr) {
    _ui_tree_fire_selected(graph, UI_TREE_REASON_KEY_DELAYED);
  }
  return 1;
}
