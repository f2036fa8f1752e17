// The Tree library's steps for its scroll bars that stand on the model
// alone. Main thread only.
#pragma once

#include "uitree/tree_data.h"

/// One of the Tree's scroll bars (0 the node pane's horizontal, 1 the
/// attribute window's horizontal, 2 the vertical, whose value counts from
/// the bottom) takes the view's range, page and value; it is sensitive
/// while the Tree is and enabled is set, and an insensitive bar keeps its
/// values. Nothing is written while a bar's own change is being followed.
/// 0.
int _ui_tree_set_scrollbar_values(uiTreeData* data, int bar, int enabled);

/// Whether the attribute window shows: the Tree has one and a column of it
/// is visible.
int _ui_tree_attr_shown(uiTreeData* data);
/// Whether the header row shows: the default column has a child menu, the
/// attribute window shows, or bit 0 of ListType is set.
int _ui_tree_header_shown(uiTreeData* data);
/// Reads the bars' sizes into the graph: the vertical bar's width for the
/// node pane or the attribute window by its side, the horizontal bars'
/// heights unless there are none; with ScrollBarsWhenNeeded only the bars
/// the view needs. 0.
int _ui_tree_get_scrollbar_size(uiTreeData* data);
/// The rectangles {x, y, width, height} of the node pane, its header, the
/// attribute window and its header for the component's size or the given
/// rectangle; a pane that does not show is left alone. 0.
int _ui_tree_pane_rects(DBHandle component, const int* rect, int* body, int* header,
                        int* attr_window, int* attr_header, uiTreeData* data);
/// Shows one bar where its pane and its size allow, else hides it; a shown
/// bar of a realized Tree is placed along its pane. 0.
int _ui_tree_place_scrollbar(uiTreeData* data, int bar);
/// Updates what depends on the bar sizes (reading them again first when
/// asked): the attribute window's horizontal offset, its limit and its bar
/// (widened while scrolled, its right edge stays), then the cell
/// components. 1, 0 while it runs already.
int _ui_tree_update_scrollbars(uiTreeData* data, int recompute);
/// Places bar 1 anew and updates the bars with their sizes read again. 1.
int _ui_tree_relayout_attr(uiTreeData* data);
/// The steps above as a Tree's pane steps (its data's by default).
const uiTreePaneSteps* _ui_tree_pane_steps();
/// Places every bound cell component over its row or cell, once the
/// Tree's windows or views exist.
void _ui_tree_place_cell_components(uiTreeData* data);
/// Scrolls the attribute window by delta within its limits. 1.
int _ui_tree_attr_scroll(uiTreeData* data, int delta);
/// Places the sash for the component width by Gravity within 5 and 95 %
/// of the width (leaving room for the vertical bar), the node pane and the
/// attribute window on either side; the sash position.
int _ui_tree_layout_sash(uiTreeData* data, int width);
/// Lays the Tree out again after a size change (placing the sash anew when
/// asked): its panes, its bars, the view, and the rows that span it. 1.
int _ui_tree_resized(uiTreeData* data, int recompute_sash);
/// The graph's character width and line height from the font the Tree's
/// style gives its nodes, its indent step (two characters, with the widest
/// symbol when there are symbols; at least 20 scaled pixels) and its row
/// height (the taller of the symbols and the characters, even; at least
/// 16 scaled pixels).
void _ui_tree_row_metrics(uiGraphTop* graph);
