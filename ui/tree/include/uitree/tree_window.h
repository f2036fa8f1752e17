// A Tree on screen: its windows (display type 2) or views (windowless),
// made when the Tree is realized and dropped when it is unrealized; the
// event core through which the windows, the header strips and the graph's
// input reach the Tree; the link styles and the row drawing the graph
// calls through its hooks. Main thread only.
#pragma once

#include "uikernel/db.h"
#include "uitree/graph.h"
#include "uitree/tree_data.h"

/// The property every window of a Tree carries: its window record.
inline constexpr char16_t UI_TREE_WINDOW_PROPERTY[] = u"UINT Tree Data";

/// Makes the Tree's windows or views under the parent and chooses its link
/// style and child indent; the container, null when none was made (the
/// Tree then draws nothing but its frame and background).
void* _uiTreeCreate(DBHandle parent, DBHandle component);
/// Drops the graph's windows or views; the platform's answer, 0 when the
/// Tree was not realized.
int _uiGraphUnrealize(uiGraphTop* graph);

/// Event codes of the header strips.
constexpr int UI_TREE_EV_HEADER_HOVER = 0x8001;
constexpr int UI_TREE_EV_HEADER_PRESS = 0x8002;
constexpr int UI_TREE_EV_HEADER_DRAG = 0x8003;
constexpr int UI_TREE_EV_HEADER_RELEASE = 0x8004;
constexpr int UI_TREE_EV_SIZING_CANCEL = 0x8005;
constexpr int UI_TREE_EV_HEADER_BUTTON3 = 0x8006;
constexpr int UI_TREE_EV_SASH_TEST = 0x8007;
/// The Tree's event core: header events, the popup menu (21), focus (31,
/// 32), keys (34: side, time, key value), pointer entering and leaving the
/// Tree (39, 40); any other code is an action or a Select reason for the
/// Select dispatch. Up to four further values by code.
int _ui_tree_event(DBHandle component, int code, intptr_t a = 0, intptr_t b = 0, intptr_t c = 0,
                   intptr_t d = 0);

/// The Tree library's hooks of a Tree's graph (layout, hit tests, expose,
/// the first and last node shown).
void _ui_tree_install_graph_hooks(uiGraphTop* graph);
/// Chooses the links' style on realization: indent 0 gives the graph's own
/// straight links, else 2 line, 3 box, 4 arrow, any other value the default
/// style with its expand boxes.
void _ui_tree_set_link_style(uiGraphTop* graph, int indent, int style);

/// Link hooks of the four styles.
void _ui_tree_link_redraw(uiGraphTop* graph, uiGraphLink* link, int draw);
void _ui_tree_boxlink_redraw(uiGraphTop* graph, uiGraphLink* link, int draw);
void _ui_tree_link_arrow_redraw(uiGraphTop* graph, uiGraphLink* link, int draw);
void _ui_tree_95link_redraw(uiGraphTop* graph, uiGraphLink* link, int draw);
/// The node whose expand box holds the canvas point (x -9999: any x).
uiGraphNode* _ui_tree_indicator_at(uiGraphTop* graph, int x, int y);
/// The node at the canvas point (x -1 or -9999: any x).
uiGraphNode* _ui_tree_node_at(uiGraphTop* graph, int x, int y);
void _ui_tree_layout(uiGraphTop* graph);
void _ui_tree_expose(uiGraphTop* graph, int x0, int y0, int x1, int y1);
uiGraphNode* _ui_tree_first_shown(uiGraphTop* graph);
uiGraphNode* _ui_tree_last_shown(uiGraphTop* graph);
/// A node's expand box {x, y, width, height} in window coordinates; all -1
/// for a null node.
void _ui_tree_expand_box_rect(uiGraphTop* graph, uiGraphNode* node, int* x, int* y, int* width, int* height);

/// A node type's texts or images changed: every node of the type is
/// measured and drawn again (at once when nothing holds the graph).
void tree_node_type_changed(uiGraphNodeType* type);
