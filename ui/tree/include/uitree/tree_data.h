// The Tree's own data beside its node graph: the per-node records that hold
// a node's cells, the column list, and the queue of rows of the attribute
// window waiting to be repainted. Main thread only.
#pragma once

#include <cstdint>

#include "plat/types.h"
#include "uikernel/db.h"
#include "uitree/graph.h"

struct uiTreePaneSteps;

/// Column flags.
constexpr unsigned UI_TCOL_HEADER = 1;
constexpr unsigned UI_TCOL_DEFAULT = 2;
constexpr unsigned UI_TCOL_VISIBLE = 4;
constexpr unsigned UI_TCOL_RESIZABLE = 8;
constexpr unsigned UI_TCOL_SPLIT_HOVER = 0x10;
constexpr unsigned UI_TCOL_MENU_OPEN = 0x20;

struct TreeColumn {
  TreeColumn* next;
  TreeColumn* prev;
  char* name;
  WCHAR* title;
  int width_chars;
  int width_pixels;
  int justification;  // 1 left, 2 centre, 3 right
  int sort_arrow;
  int foreground;
  int background;
  DBHandle popup_menu;
  DBHandle child_menu;
  unsigned flags;
};

struct uiTreeCell {
  TreeColumn* column;
  WCHAR* label;
  char* link;
  WCHAR* help;
  int sensitive;
  int foreground;
  int background;
};

/// A child of the Tree shown in an item's row (no column) or in one cell;
/// an unbound record has neither item nor column.
struct uiTreeCellComponent {
  DBHandle component;
  uiGraphNode* item;
  TreeColumn* column;
};

/// Record flag: on the row redraw queue.
constexpr int UI_TNODE_REDRAW = 1;

struct uiTreeNode {
  uiGraphNode* node;
  uiTreeNode* next;  // free list or redraw queue
  uiTreeCell* cells;  // extensible array
  int flags;
};

/// Tree data flags.
constexpr unsigned UI_TREE_ATTR_WINDOW = 2;
constexpr unsigned UI_TREE_REDRAW_ALL = 4;
constexpr unsigned UI_TREE_ATTR_RELAYOUT = 8;
constexpr unsigned UI_TREE_ALTERNATE = 0x20;

struct uiTreeData {
  int blocks;
  int records_allocated;
  int records_in_use;
  uiGraphBlock* block_list;
  uiGraphBlock* block_last;  // where the next block is appended
  uiTreeNode* free;
  uiTreeNode* redraw;
  int redraw_count;
  uiGraphTop* graph;
  uiGraphNode* root;
  TreeColumn columns;  // sentinel
  int column_count;
  uiGraphNode* hover_node;
  TreeColumn* hover_column;
  void* cell_components;
  int attr_offset;
  int attr_offset_max;
  int attr_visible_width;
  int attr_width;
  int columns_width;
  int vbar_side;
  int hbar_placement;
  int sash_percent;
  int child_indent;
  unsigned flags;
  int sash_position;
  /// Asks for a repaint of the whole attribute window.
  void (*repaint_window)(uiTreeData* data);
  /// Rows are being painted into the attribute window's paint context:
  /// a row is painted now rather than invalidated.
  int in_paint;
  /// Placement: added to the widest sibling label when the child indent is
  /// negative, and between rows.
  int extra_indent;
  int row_spacing;
  /// The cell under the last press in the attribute window (node and
  /// column), or under a right press (node, no column).
  uiGraphNode* pointer_node;
  TreeColumn* pointer_column;
  /// The Tree library's pane and scroll-bar steps; none without them.
  const uiTreePaneSteps* panes;
  /// The last answer naming the nodes of a type (null-terminated copies),
  /// kept until the next one.
  char** type_node_names;
};

/// The Tree library's steps for its panes and its three scroll bars (0 the
/// node pane's horizontal, 1 the attribute window's horizontal, 2 the
/// vertical) that the model calls; a null step does nothing.
struct uiTreePaneSteps {
  /// Reads the four bar sizes into the graph.
  int (*get_scrollbar_size)(uiTreeData* data);
  /// Shows or hides one bar and places it.
  int (*place_scrollbar)(uiTreeData* data, int bar);
  /// One bar's sensitivity, range, page and value.
  int (*set_scrollbar_values)(uiTreeData* data, int bar, int enabled);
  /// The node pane's, its header's, the attribute window's and its
  /// header's rectangles {x, y, width, height} for the component's size,
  /// or for the given rectangle.
  int (*pane_rects)(DBHandle component, const int* rect, int* body, int* header, int* attr_window,
                    int* attr_header, uiTreeData* data);
  /// Updates what depends on the bar sizes (recomputing them first when
  /// asked).
  int (*update_scrollbars)(uiTreeData* data, int recompute);
  /// Places bar 1 anew and updates the bars.
  int (*relayout_attr)(uiTreeData* data);
  /// Moves the components embedded in cells with their rows.
  void (*place_cell_components)(uiTreeData* data);
};

/// Cell attributes read and written by the cell steps.
constexpr int UI_TCELL_LABEL = 0;
constexpr int UI_TCELL_SENSITIVE = 1;
constexpr int UI_TCELL_HELP = 2;
constexpr int UI_TCELL_FOREGROUND = 3;
constexpr int UI_TCELL_BACKGROUND = 4;
constexpr int UI_TCELL_LINK = 5;

uiTreeData* _ui_tree_alloc_tree_data();
void _ui_tree_free_tree_data(uiTreeData** data);
/// Adds one block of per-node records to the tree data's free list, sized
/// by the graph's first node block and its increment.
void _ui_tree_alloc_node_data_block(uiTreeData* data);
uiTreeNode* _ui_tree_node_tree_alloc(uiTreeData* data, uiGraphNode* node);
/// The graph's node data destroy hook.
void _ui_tree_node_tree_free(uiGraphTop* graph, uiGraphNode* node);
uiTreeCell* _ui_tree_find_cell(uiTreeCell* cells, TreeColumn* column);
int _ui_tree_cell_get_attr(uiTreeData* data, uiGraphNode* node, TreeColumn* column, int attribute, void* out);
int _ui_tree_cell_set_attr(uiTreeData* data, uiGraphNode* node, TreeColumn* column, int attribute,
                           const void* value);
void _ui_tree_row_mark_redraw(uiTreeNode* record);
void _ui_tree_row_redraw(uiTreeData* data, uiTreeNode* record);
/// Releases one hold of the graph; once none is left, repaints the queued
/// rows (or all of them), and re-evaluates what the hold put off.
void _ui_tree_flush_redraw(uiTreeData* data);
void _ui_tree_redraw_all_rows(uiTreeData* data);
void _ui_tree_redraw_selected_rows(uiTreeData* data);
/// While the attribute window paints the rectangle: queues the rows that
/// meet it between the graph's first and last shown nodes, and flushes.
void _ui_tree_redraw_rows_in_range(uiTreeData* data, int x0, int y0, int x1, int y1);
/// The component's alternate row colour changed or must be looked at again.
void _ui_tree_alternate_color(uiTreeData* data);
TreeColumn* _ui_tree_col_find(uiTreeData* data, const char* name);
/// The visible column of the attribute window at x (the window's canvas
/// x), null when none.
TreeColumn* _ui_tree_column_at(uiTreeData* data, int x);
/// Places a node and its shown descendants in display order from (x, *y);
/// *y ends below the last row placed.
void _ui_tree_place_subtree(uiTreeData* data, uiGraphNode* node, int x, int* y);
/// AutoCheck: a state (0 unchecked, 1 checked, 2 from the children) set
/// on a node and, for 0 and 1, on all its descendants first.
void tree_check_node_down(uiGraphTop* graph, uiGraphNode* node, int state);
/// Each ancestor in turn takes the state its children agree on (2 when
/// they differ), until one keeps its state.
void tree_check_node_up(uiGraphTop* graph, uiGraphNode* node);
/// The widest measured label among the children of the node's first
/// parent; the node's own without a parent.
int _ui_tree_sibling_label_width(uiGraphTop* graph, uiGraphNode* node);

/// Node type flags of the request record.
constexpr unsigned UI_NTYPE_HELP = 1;
constexpr unsigned UI_NTYPE_PREFIX = 2;
constexpr unsigned UI_NTYPE_APPEND = 4;
constexpr unsigned UI_NTYPE_EXPANDED_IMAGE = 8;
constexpr unsigned UI_NTYPE_COLLAPSED_IMAGE = 0x10;

/// The node-type operations of a Tree; the six node-type attributes of the
/// graph's component mirror the graph's types. 0 or -1. Inquire hands out
/// copies the caller frees.
int tree_nodetype_add(uiTreeData* data, const ui_tree_ntype_t* request);
int tree_nodetype_modify(uiTreeData* data, const ui_tree_ntype_t* request);
int tree_nodetype_delete(uiTreeData* data, const ui_tree_ntype_t* request);
int tree_nodetype_inquire(uiTreeData* data, ui_tree_ntype_t* request);
