// Pointer input: a press arms a selection or a drag, motion starts the drag,
// follows the drop node and scrolls at the view's edges, and the release
// completes the selection or the drop.

#include "graph_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/menus.h"
#include "uikernel/tools_upcalls.h"
#include "uiplatform/timers.h"
#include "uitree/graph.h"
#include "uitree/tree_data.h"
#include "uitree/tree_select.h"

namespace {

constexpr int kHelpPress = 4;
constexpr int kRichLeft = 13;
constexpr int kRichRight = 21;
constexpr int kModifierBits = UI_GINPUT_SHIFT | UI_GINPUT_CTRL | UI_GINPUT_ALT;

// The auto-scroll, one for the process: the pointer is kept in view
// coordinates, so that each step finds the row under it after scrolling.
struct DragScroll {
  ui_timer_t* timer;
  uiGraphTop* graph;
  // View coordinates are canvas coordinates less the scroll offset: canvas y 130 with scroll_y 100
  // is kept as 30, and once scroll_y is 140 the same pointer stands at canvas y 170.
  int view_x, view_y;
  int direction;
};
// The timer is given this object's address, so it has to outlive each timer. When idle it is all
// zero: no timer, no graph, direction 0.
DragScroll g_scroll{};

bool pointer_has_component(const uiGraphTop* graph) { return graph->component != DB_HANDLE_ERROR && graph->component != 0; }

void put_int(const uiGraphTop* graph, int attribute, int value) {
  if (pointer_has_component(graph)) {
    graph_put_int(graph->component, attribute, value);
  }
}

void put_name(const uiGraphTop* graph, int attribute, const uiGraphNode* node) {
  if (pointer_has_component(graph))
    _ui_attr_modify_int(graph->component, attribute, node != nullptr ? node->name : "");
}

const uiGraphTreeRules kNoPointerRules{};
// Falling back to an empty set lets callers test just the callback they want and not graph->rules
// as well.
const uiGraphTreeRules& pointer_rules(const uiGraphTop* graph) { return graph->rules != nullptr ? *graph->rules : kNoPointerRules; }

// Callers pass x = -1 when only the row matters, as for a drop or a press in the attribute window.
uiGraphNode* pointer_node_at(uiGraphTop* graph, int x, int y) {
  return graph->node_at != nullptr ? graph->node_at(graph, x, y) : _ui_graph_default_node_loc(graph, x, y);
}

// Null counts as not sensitive, so it can be asked about an empty spot; selected() below reads the
// node directly and needs one that exists.
bool sensitive(const uiGraphNode* node) { return node != nullptr && (node->flags & UI_GNODE_SENSITIVE) != 0; }
bool selected(const uiGraphNode* node) { return (node->flags & UI_GNODE_SELECTED) != 0; }
bool valid_menu(DBHandle menu) { return menu != 0 && menu != DB_HANDLE_ERROR; }

int view_width(const uiGraphTop* graph) { return graph->window_width - graph->vbar_width; }
int view_height(const uiGraphTop* graph) { return graph->window_height - graph->hbar_height; }

// _CursorPos: the point over the node in thousandths of its size.
void put_cursor_pos(const uiGraphTop* graph, const uiGraphNode* node, int x, int y) {
  if (!pointer_has_component(graph)) return;
  // A node at x 20 with width 80 and the pointer at x 60 gives 500. Since a drop node is found by
  // its row alone, the point may lie beside it: x 10 gives -125 and x 120 gives 1250. A size of 0
  // gives 0 instead of a division by zero.
  const int pos[2] = {node->width > 0 ? (x - node->x) * 1000 / node->width : 0,
                      node->height > 0 ? (y - node->y) * 1000 / node->height : 0};
  _ui_attr_modify(graph->component, UI_cursor_pos_Attr, pos, 2);
}

// A drop node is shown across its whole row.
void redraw_drop(uiGraphTop* graph, uiGraphNode* old_drop, uiGraphNode* new_drop) {
  if (graph_component_int(graph, UI_auto_highlight_Attr) == 0) return;
  const uiGraphTreeRules& r = pointer_rules(graph);
  // Paired with the call after the loop, as in scroll_step, so that the nodes are drawn between
  // the two; keep both or neither.
  if (r.fill_rects != nullptr) r.fill_rects(graph);
  for (uiGraphNode* n : {old_drop, new_drop}) {
    if (n == nullptr) continue;
    n->flags |= UI_GNODE_ROW_CHANGED;
    _ui_graph_draw_node(graph, n);
  }
  if (r.fill_rects != nullptr) r.fill_rects(graph);
}

// The drop node under the pointer row (canvas y), when the point is in view.
void track_drop(uiGraphTop* graph, int x, int y, bool button_down) {
  // The right and bottom edges are exclusive: with scroll_x 0 and a view 200 wide, x 199 is inside
  // and x 200 is not.
  const bool outside = x < graph->scroll_x || x >= graph->scroll_x + view_width(graph) || y < graph->scroll_y ||
                       y >= graph->scroll_y + view_height(graph);
  uiGraphNode* node = outside ? nullptr : pointer_node_at(graph, -1, y);
  if (!button_down || node == nullptr) {
    if (graph->drop != nullptr) {
      uiGraphNode* old = graph->drop;
      // Cleared before the redraw, so the old node is drawn when it is no longer the drop node.
      graph->drop = nullptr;
      redraw_drop(graph, old, nullptr);
    }
    // With the button up the attribute is left alone, so the name written by the release outlives
    // the motions that follow it.
    if (button_down) put_name(graph, UI_tree_drop_node_Attr, nullptr);
    return;
  }
  // Drawing and the name are updated only when the node changes, while the position within the
  // node is updated on every call.
  if (node != graph->drop) {
    uiGraphNode* old = graph->drop;
    graph->drop = node;
    redraw_drop(graph, old, node);
    put_name(graph, UI_tree_drop_node_Attr, node);
  }
  put_cursor_pos(graph, node, x, y);
}

// Also right when nothing is running: it then only resets the state that is already idle.
void stop_scroll() {
  if (g_scroll.timer != nullptr) _ui_timer_kill(g_scroll.timer);
  g_scroll = DragScroll{};
}

// The band at the top or the bottom of the view the pointer is in, when the
// canvas goes on beyond it; 0 elsewhere.
int scroll_band(const uiGraphTop* graph, int y) {
  const int top = graph->scroll_y;
  const int bottom = top + view_height(graph);
  // With scroll_y 100, rows of 20 and a view 200 high, y 100 to 119 scrolls up and 280 to 299
  // scrolls down. At either end of the canvas the band there is dead. In a view so low that the
  // bands overlap, up is tried first.
  if (y >= top && y < top + graph->row_height && graph->scroll_y > 0) return UI_GRAPH_SCROLL_UP;
  if (y < bottom && y >= bottom - graph->row_height && graph->scroll_y < graph->scroll_y_max) {
    return UI_GRAPH_SCROLL_DOWN;
  }
  return 0;
}

// Two rows in the running direction, then the drop node under the kept
// pointer; false at the end of the canvas.
bool scroll_step(const DragScroll& state) {
  uiGraphTop* graph = state.graph;
  if (graph == nullptr || state.direction == 0) return false;
  const int rows = 2 * graph->row_height;
  // The drag's feedback goes while the rows under it move.
  const uiGraphTreeRules& r = pointer_rules(graph);
  if (r.fill_rects != nullptr) r.fill_rects(graph);
  _ui_graph_process_v_scroll(graph, 3, state.direction == UI_GRAPH_SCROLL_UP ? -rows : rows);
  if (r.fill_rects != nullptr) r.fill_rects(graph);
  // The canvas point is rebuilt from the kept view position after the scroll has changed the
  // offsets; computed earlier, it would name the row that has just moved away.
  track_drop(graph, state.view_x + graph->scroll_x, state.view_y + graph->scroll_y, true);
  return state.direction == UI_GRAPH_SCROLL_UP ? graph->scroll_y > 0 : graph->scroll_y < graph->scroll_y_max;
}

// Called for every motion with the button down. It replaces the state and the timer each time, so
// the kept pointer position and direction are those of the latest motion.
void auto_scroll(uiGraphTop* graph, int x, int y) {
  const int direction = scroll_band(graph, y);
  if (direction == 0) {
    stop_scroll();
    return;
  }
  // Has to be read before stop_scroll, which clears the timer it looks at.
  const bool running = g_scroll.timer != nullptr;
  stop_scroll();
  // Without graphics no clock drives the steps.
  if (_ui_display_type() == 0) return;
  g_scroll = DragScroll{nullptr, graph, x - graph->scroll_x, y - graph->scroll_y, direction};
  g_scroll.timer = _ui_timer_add(UI_GRAPH_SCROLL_PERIOD, _ui_tree_drag_scroll_timer, &g_scroll, nullptr);
  if (g_scroll.timer == nullptr) {
    g_scroll = DragScroll{};
    return;
  }
  // Every motion restarts the timer's period, so a pointer that keeps moving could hold the scroll
  // back for good; one step is therefore taken at once if a scroll was already under way. The
  // first motion into the band only starts the timer.
  if (running && !scroll_step(g_scroll)) stop_scroll();
}

}  // namespace

// The press is offered in turn to the attribute window, the rich press callback, the check box,
// the right button and the drag; the first that takes it returns. What the release must finish is
// left in graph->pressed and the drag-enabled and menu-selection attributes.
int _ui_graph_process_button_press(uiGraphTop* graph, int x, int y, int flags) {
  const uiGraphTreeRules& r = pointer_rules(graph);
  uit()._ui_help_event(graph->component, kHelpPress);
  put_int(graph, UI_last_modifier_Attr, flags & kModifierBits);
  const bool right = (flags & UI_GINPUT_RIGHT) != 0;
  if ((flags & UI_GINPUT_ATTR_WINDOW) != 0) {
    // A press in the attribute window only records the node and the column under it; selection and
    // drag state stay untouched.
    if (auto* data = static_cast<uiTreeData*>(graph->tree_data); data != nullptr) {
      uiGraphNode* node = pointer_node_at(graph, -1, y);
      data->pointer_node = node;
      data->pointer_column = node != nullptr ? _ui_tree_column_at(data, x) : nullptr;
    }
    return 0;
  }
  uiGraphNode* node = pointer_node_at(graph, x, y);
  // A nonzero answer claims the press. The pressed node and the drag attributes are then cleared,
  // so nothing is left for a later motion or release to act on.
  if (node != nullptr && r.rich_press != nullptr && r.rich_press(graph, node, x, y, right ? kRichRight : kRichLeft) != 0) {
    graph->flags |= UI_GRAPH_RICH_PRESS;
    graph->pressed = nullptr;
    put_name(graph, UI_tree_drag_node_Attr, nullptr);
    put_int(graph, UI_tree_drag_enabled_Attr, 0);
    return 1;
  }
  // A left press on a shown check box presses no node.
  if (node != nullptr && !right && graph->check_mode != 0 && (node->flags & UI_GNODE_CHECK_SHOWN) != 0 &&
      x < node->x + graph->check_width) {
    node = nullptr;
  }
  // Provisional: the right-button and non-draggable paths below clear it again, so it stays set
  // only after a press from which a drag can start.
  graph->pressed = node;
  if (sensitive(node)) {
    // Recorded before the node is made active, because under policy 2 that call selects it. The
    // release needs to know whether the node was selected before the press.
    put_int(graph, UI_menu_selection_Attr, selected(node) ? 1 : 0);
    if (!right) _ui_graph_set_active_node(graph, node, 1, -1);
  }
  graph->drop = nullptr;
  put_name(graph, UI_tree_drop_node_Attr, nullptr);
  if (right) {
    const bool live = sensitive(node);
    put_name(graph, UI_tree_current_node_Attr, live ? node : nullptr);
    int result = 0;
    // Answers 1 only for a sensitive, unselected node when selection by the right button is on and
    // the node or the component has a popup menu.
    if (live && !selected(node) && graph_component_int(graph, UI_select_on_rmb_Attr) != 0 &&
        (valid_menu(node->popup_menu) ||
         (pointer_has_component(graph) && valid_menu(_ui_krn_get_popup_menu(graph->component))))) {
      result = 1;
    }
    if (auto* data = static_cast<uiTreeData*>(graph->tree_data); data != nullptr) {
      data->pointer_node = node;
      data->pointer_column = nullptr;
    }
    graph->pressed = nullptr;
    put_name(graph, UI_tree_drag_node_Attr, nullptr);
    put_int(graph, UI_tree_drag_enabled_Attr, 0);
    return result;
  }
  const bool draggable = sensitive(node) && (node->flags & UI_GNODE_DRAGGABLE) != 0 &&
                         graph_component_int(graph, UI_valid_drag_site_Attr) != 0;
  if (!draggable) {
    graph->pressed = nullptr;
    // With no selection to make, drag-enabled is 0, which also tells the release that it has no
    // selection to complete.
    if (graph->selection_policy == 0 || !sensitive(node)) {
      put_int(graph, UI_tree_drag_enabled_Attr, 0);
      return 1;
    }
    // The selection changes at once, but with drag-enabled set and no pressed node the release
    // takes its other branch and fires the delayed selected callback.
    if (r.click_select != nullptr) r.click_select(graph, node, 0);
    put_int(graph, UI_tree_drag_enabled_Attr, 1);
    return 0;
  }
  put_name(graph, UI_tree_drag_node_Attr, node);
  if (r.drag_arm != nullptr) {
    // The node's rectangle cut to the view.
    const int left = node->x > graph->scroll_x ? node->x : graph->scroll_x;
    const int top = node->y > graph->scroll_y ? node->y : graph->scroll_y;
    const int right_edge = node->x + node->width < graph->scroll_x + view_width(graph)
                               ? node->x + node->width
                               : graph->scroll_x + view_width(graph);
    const int bottom = node->y + node->height < graph->scroll_y + view_height(graph)
                           ? node->y + node->height
                           : graph->scroll_y + view_height(graph);
    // For a node at x 10, width 100, with scroll_x 50 and a view 200 wide, left is 50, the right
    // edge 110 and the width 60. A node wholly out of view gets size 0 and not a negative one.
    const int rect[4] = {left, top, right_edge > left ? right_edge - left : 0, bottom > top ? bottom - top : 0};
    r.drag_arm(graph, x, y, rect);
  }
  if (graph->selection_policy == 0) {
    put_int(graph, UI_tree_drag_enabled_Attr, 0);
    return 1;
  }
  // A node that was already selected is left as it is, so the selection stands while a drag may
  // still begin; its click_select is made by the release.
  if (!selected(node) && r.click_select != nullptr) r.click_select(graph, node, 0);
  put_int(graph, UI_tree_drag_enabled_Attr, 1);
  return 0;
}

int _ui_graph_process_button_release(uiGraphTop* graph, int x, int y, int flags) {
  const uiGraphTreeRules& r = pointer_rules(graph);
  put_int(graph, UI_last_modifier_Attr, flags & kModifierBits);
  int result = 0;
  if (graph_component_int(graph, UI_tree_drag_enabled_Attr) != 0) {
    // Reset before the callbacks run, so the pending selection is completed once only.
    put_int(graph, UI_tree_drag_enabled_Attr, 0);
    // Both conditions hold when the press landed on a draggable node that was already selected,
    // the case whose click_select the press put off.
    if (graph->pressed != nullptr && graph_component_int(graph, UI_menu_selection_Attr) != 0) {
      if (r.click_select != nullptr) r.click_select(graph, graph->pressed, UI_TREE_REASON_KEY);
    } else {
      _ui_tree_fire_selected(graph, UI_TREE_REASON_LEFT_DELAYED);
    }
  }
  if (graph_component_int(graph, UI_TREE_ATTR_DRAGGING) != 0) {
    put_int(graph, UI_TREE_ATTR_DRAGGING, 0);
    // A drop needs both a node dragged and a node under the pointer; only then is the answer 1.
    if (graph->pressed != nullptr && graph->drop != nullptr) {
      put_cursor_pos(graph, graph->drop, x, y);
      put_name(graph, UI_tree_drop_node_Attr, graph->drop);
      _ui_graph_set_selected_names(graph);
      result = 1;
    }
  }
  _ui_graph_stop_drag_scroll(graph);
  // graph->drop is not cleared here; the next press, or a motion with the button up, does that.
  graph->pressed = nullptr;
  return result;
}

int _ui_graph_process_motion(uiGraphTop* graph, int x, int y, int flags, int button_down) {
  const uiGraphTreeRules& r = pointer_rules(graph);
  put_int(graph, UI_last_modifier_Attr, flags & kModifierBits);
  const bool dragging = graph_component_int(graph, UI_TREE_ATTR_DRAGGING) != 0;
  // The drop_target callback, where there is one, decides in place of the dragging attribute, so a
  // motion can be tracked although no drag began in this graph.
  const bool target = r.drop_target != nullptr ? r.drop_target(graph) != 0 : dragging;
  if (!target) {
    // Either no drag can start, as no node is pressed, or one is running and the callback has
    // declined this graph.
    if (graph->pressed == nullptr || dragging) return 0;
    if (r.drag_starts == nullptr || r.drag_starts(graph, x, y) == 0) return 0;
    // After the drag starts there is no return: the same motion goes on to find the drop node and
    // perhaps to start the scroll.
    put_int(graph, UI_TREE_ATTR_DRAGGING, 1);
    put_name(graph, UI_tree_drag_node_Attr, graph->pressed);
    _ui_graph_set_selected_names(graph);
  }
  track_drop(graph, x, y, button_down != 0);
  if (button_down == 0) {
    _ui_graph_stop_drag_scroll(graph);
    return 0;
  }
  auto_scroll(graph, x, y);
  return 0;
}

int _ui_tree_drag_scroll_timer(void* data, void*) {
  auto* state = static_cast<DragScroll*>(data);
  // The answer 1 keeps the timer going. At the end of the canvas the state is reset without
  // killing the timer, so a later stop_scroll does not kill one that has already ended.
  if (scroll_step(*state)) return 1;
  // The timer ends with this answer.
  *state = DragScroll{};
  return 0;
}

int _ui_graph_drag_scroll_direction() { return g_scroll.direction; }

void _ui_graph_stop_drag_scroll(uiGraphTop* graph) {
  // Null stops the scroll of whichever graph has it; otherwise a graph can stop only its own,
  // since the state is shared by all of them.
  if (graph == nullptr || g_scroll.graph == graph) stop_scroll();
}
