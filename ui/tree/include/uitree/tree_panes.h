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
