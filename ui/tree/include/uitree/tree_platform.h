// The Tree's own platform operations beside the graph's: one row of eleven
// per display mode, and the callback through which the Tree's scroll bars
// scroll it. Main thread only.
#pragma once

#include "uikernel/db.h"
#include "uitree/tree_data.h"

/// Scroll kinds of the attribute window.
constexpr int UI_TREE_SCROLL_VERTICAL = 9;
constexpr int UI_TREE_SCROLL_ATTR_HORIZONTAL = 18;

/// The Tree's platform operations of one display mode. Rectangles are
/// {x, y, width, height}. An empty slot is nothing to do (0).
struct ui_tree_sysdep {
  /// Makes the attribute window and its header.
  int (*create_attr_window)(DBHandle component, void* container, uiTreeData* data);
  /// Paints a node's attribute row now.
  int (*paint_row)(uiTreeNode* record);
  /// Invalidates a node's attribute row, or paints it now when asked and a
  /// paint context is open.
  int (*invalidate_row)(uiTreeData* data, uiTreeNode* record, int now);
  /// Scrolls the attribute window (kinds 9 and 18) by old minus new offset.
  int (*scroll_attr)(uiTreeData* data, int kind, int amount);
  /// Lays out the Tree's areas again.
  int (*relayout)(uiTreeData* data);
  /// Gives the focus to the body, or to the attribute window when asked.
  int (*focus)(uiTreeData* data, int attribute);
  /// Attributes modified: bit 0 of the mask reads the colours again.
  int (*attrs_modified)(DBHandle component, int mask);
  /// Invalidates both header strips.
  int (*invalidate_headers)(uiTreeData* data);
  /// Sets the geometry of the container (when given) and of the body,
  /// header, attribute window and attribute header.
  int (*set_geometry)(DBHandle component, const int* container, const int* body, const int* header,
                      const int* attr_window, const int* attr_header, uiTreeData* data);
  /// Visible, Sensitive or Cursor changed.
  int (*attribute_changed)(DBHandle component, int attribute);
  /// Paints an area of the body, or of the attribute window when asked.
  int (*paint_area)(DBHandle component, void* target, const int* rect, int attribute);
};

/// Installs the row of a display mode (0 to 4); returns the row before.
/// The library holds the rows of modes 0 (each answers 0), 1 and 3 (each
/// answers -1); the windows' modes 2 and 4 are installed by their owner.
const ui_tree_sysdep* _ui_tree_set_sysdep(int mode, const ui_tree_sysdep* row);
/// The row of a display mode, null when none is installed.
const ui_tree_sysdep* _ui_tree_get_sysdep(int mode);
/// The row of the display mode in use.
const ui_tree_sysdep* _ui_tree_sysdep();

/// The callback of the Tree's scroll bars 0 (horizontal), 1 (the attribute
/// window's horizontal) and 2 (vertical): the view follows the bar's
/// Integer value. 0.
int _ui_tree_scrollbar_changed(DBHandle component, int bar);
/// 1 while a scroll bar's own change is being followed: nothing may be
/// written back to the bars meanwhile.
int _ui_tree_scrollbar_following();
