// What the Tree's windows, views, drawing and event core share: the record
// of a realized Tree's areas and the drawing steps its platform rows call.
#pragma once

#include "plat/window.h"
#include "uikernel/db.h"
#include "uiplatform/graphics.h"
#include "uiplatform/view_tree.h"
#include "uitree/graph.h"
#include "uitree/tree_data.h"

/// One per realized Tree: its areas (windows, or views in the windowless
/// mode) and the colours they paint with.
struct uiTreeWinData {
  DBHandle component;  // DB_HANDLE_ERROR while the areas are destroyed
  uiGraphTop* graph;
  uiTreeData* data;
  int origin_x, origin_y;  // of the area being drawn
  int foreground, background, alternate;
  int own_background;      // the panes fill their background themselves
  int scroll_by_copying;
  bool views;
  void* container;
  void* body_header;
  void* body;
  ui_gc_t* body_gc;  // open while the body paints
  int body_x, body_y;
  void* attr_header;
  void* attr_window;
  ui_gc_t* attr_gc;
  int attr_x, attr_y;
  void* focus;
  int border_cursor;  // the column-border cursor is shown over a pane
};

/// The view of a Tree's area: the record and the side (1 the attribute
/// window or its header) beside the view.
struct uiTreeView {
  ui_view_t view;
  uiTreeWinData* win;
  int attribute;
  int header;
};

/// Whether a node shows an expand box: it has an expander, children in
/// view, or children while collapsed.
inline bool tree_shows_children(const uiGraphNode* node) {
  return (node->flags & UI_GNODE_EXPANDER) != 0 || node->visible_children > 0 ||
         ((node->flags & UI_GNODE_EXPANDED) == 0 && node->children > 0);
}

/// The record of a realized Tree, null when it has none.
uiTreeWinData* tree_win_of(DBHandle component);
uiTreeWinData* tree_win_of_graph(const uiGraphTop* graph);

/// Paints one node's row of the node pane (its label area, check box,
/// image, text, marks, grid line and expand box) with the focus shown
/// when asked.
int tree_draw_row(uiTreeWinData* win, ui_gc_t* gc, int focus, uiGraphNode* node);
/// Paints a node's cells in the attribute window.
int tree_draw_cells(uiTreeWinData* win, ui_gc_t* gc, int focus, uiGraphNode* node);
/// Paints a pane's empty area in a rectangle of the pane.
void tree_draw_background(uiTreeWinData* win, int attribute, ui_gc_t* gc, const ui_rect_t* rect);
/// Paints a rectangle of a pane through an offscreen: the background, then
/// the rows that meet it.
void tree_paint_pane(uiTreeWinData* win, ui_gc_t* gc, const ui_rect_t* rect, int attribute);
/// Paints the Tree's frame: the style's Tree part or its background.
void tree_paint_frame(DBHandle component, ui_gc_t* gc);
/// Paints a header strip: the default column's title, or the attribute
/// columns' titles, with the strip's corner at the origin given.
void tree_paint_header(DBHandle component, ui_gc_t* gc, int attribute, int origin_x, int origin_y);
/// Draws a polyline of a link in the link pen of the graph's style.
int tree_draw_link_line(uiTreeWinData* win, ui_gc_t* gc, const int* points, int count);
/// The pane colours of a component, read again.
void tree_read_colors(uiTreeWinData* win);

/// The platform rows of the windows and of the views.
const ui_graph_sysdep* tree_window_graph_row();
const ui_graph_sysdep* tree_view_graph_row();
const struct ui_tree_sysdep* tree_window_row();
const struct ui_tree_sysdep* tree_view_row();

/// What a kind of area (a window, or a view) does for the rows that are
/// written once for both.
enum class TreeArea { container, body, body_header, attr_window, attr_header };
struct TreeAreaOps {
  /// A new area of the kind in its parent (the nursery for the container).
  void* (*make)(uiTreeWinData* win, void* parent, TreeArea kind);
  void (*destroy)(void* area);
  /// Moves and sizes the area {x, y, width, height} in its parent.
  void (*place)(void* area, const int* rect);
  void (*show)(void* area, bool on);
  bool (*shown)(void* area);
  /// Invalidates a rectangle of the area, all of it for null.
  void (*invalidate)(void* area, const ui_rect_t* rect);
  /// Moves the pixels of a rectangle by (dx, dy); what they uncover is
  /// invalidated.
  void (*scroll)(void* area, int dx, int dy, const ui_rect_t* rect);
  /// A graphic context on the area, closed by close_gc.
  int (*open_gc)(void* area, ui_gc_t* gc);
  void (*close_gc)(void* area, ui_gc_t* gc);
  void (*set_focus)(void* area);
  /// The cursor of the body and attribute areas follows the component.
  void (*update_cursor)(uiTreeWinData* win);
};
const TreeAreaOps& tree_window_areas();
const TreeAreaOps& tree_view_areas();
/// The record's kind of areas.
inline const TreeAreaOps& tree_areas(const uiTreeWinData* win) {
  return win->views ? tree_view_areas() : tree_window_areas();
}
/// The record of a container area, null when none.
uiTreeWinData* tree_win_of_window(HWND window);

/// Input of the body (side 0) or the attribute window (side 1), in the
/// area's coordinates: presses (button 1 or 3), their release (reaching
/// the graph only when the area held the pointer), motion, the pointer's
/// entering and leaving, and focus.
void tree_area_press(uiTreeWinData* win, void* area, int side, int button, int x, int y, int time, int modifiers);
void tree_area_release(uiTreeWinData* win, int side, int x, int y, int modifiers, bool held);
void tree_area_motion(uiTreeWinData* win, int side, int x, int y, int modifiers, bool button_down);
void tree_area_focus(uiTreeWinData* win, void* area, bool in);
/// Repaints what shows the focus after it moved into or out of a pane.
void tree_focus_redraw(uiTreeWinData* win, int attribute);
/// Whether x in a pane is on a column border, or the sash, that a press
/// there would drag.
bool tree_pane_on_border(uiTreeWinData* win, int side, int x);
/// The box of a node's label in the node pane's coordinates, as its row
/// paints it.
ui_rect_t tree_label_box(uiTreeWinData* win, uiGraphNode* node);
/// Paints an area of the record: the container's frame, a pane or a header.
void tree_area_paint(uiTreeWinData* win, void* area, ui_gc_t* target);

/// The class methods that reach the areas: the geometry (realizing the
/// Tree first when needed), the nursery of its scroll bars, the focus.
int tree_resize(DBHandle component);
int tree_get_nursery(DBHandle component, DBHandle child, DBHandle* nursery);
int tree_focus(DBHandle component);

/// What a realized Tree repaints after an attribute changed, then the
/// class's own notification.
int tree_window_modify_notify(DBHandle component, int id);

/// Column borders of the header strips (position -1 is the sash): the x
/// of a border in the Tree, the range a drag may move it in, the border
/// nearest x in a strip (whether the pointer may drag it), and the width
/// a drag leaves (flushed at once when asked).
int tree_column_right_edge(DBHandle component, int position);
void tree_column_drag_limits(DBHandle component, int position, int* least, int* most);
int tree_column_border_at(DBHandle component, int attribute, int x, int* draggable);
void tree_set_column_width(DBHandle component, int position, int width, int flush);
/// Fits the column at position to its title (-1: the node pane to its
/// content).
void tree_autosize_column(DBHandle component, int position);
/// Pops up the column's child menu below the split part of its header
/// button: 1, or 0 when it has none. The menu's Close runs
/// tree_column_menu_closed, which repaints the headers.
int tree_popup_column_menu(uiTreeData* data, TreeColumn* column);
int tree_column_menu_closed(uiTreeData* data, TreeColumn* column);
/// A click on the header button at position by ColumnSelectionPolicy;
/// modifiers carry Shift, Ctrl and Alt in bits 24 to 26. With repaint a
/// realized Tree repaints its headers (0); otherwise 1 when the focus or
/// the selection changed.
int tree_select_column(DBHandle component, int position, int modifiers, int repaint);
/// The column under x of the attribute header (0 counting the default
/// column unless skip_default); -1 when none.
int tree_column_at_x(DBHandle component, int x, int skip_default, int* within);
/// The pointer over the attribute window (action Move, Enter or Exit; x
/// and y on its canvas): the hovered cell, its help and Trigger; 0.
int _ui_tree_attr_motion(uiTreeData* data, int action, int x, int y, int modifiers);
/// The pointer over the node pane (x and y on its canvas) and leaving it:
/// the hovered item, its help and Trigger; 0.
int _ui_tree_node_motion(uiTreeData* data, int x, int y, int modifiers);
int _ui_tree_node_exit(uiTreeData* data);
/// The pointer entered a pane at x, y of the area, and left it.
void tree_area_enter(uiTreeWinData* win, int side, int x, int y, int modifiers);
void tree_area_exit(uiTreeWinData* win, int side);
/// Input of a header strip (side 1 the attribute header): motion, a
/// press and release of button 1, and the grab taken away.
/// Motion answers whether x is on a border a press would drag.
int tree_header_motion(uiTreeWinData* win, int side, int x, bool grabbed);
int tree_header_press(uiTreeWinData* win, int side, int x, int time, int modifiers = 0);
void tree_header_release(uiTreeWinData* win, int side, int x);
