// Which scroll bars a scrolling text component (TextArea, List, Table)
// shows, from its ScrollBarPosition.
#pragma once

#include "uikernel/db.h"

/// ScrollBarPosition places the bars like the keys of a numeric keypad
/// (1-3 top, 7-9 bottom, 1, 4, 7 left, 3, 6, 9 right, 5 none), mirrored
/// left to right under ReadingOrder 1. Stores whether a horizontal and a
/// vertical bar are wanted (either pointer may be null) and answers the
/// mirrored position; values outside 1-9 want no bar.
int _ui_comp_scroll_bar_sides(DBHandle component, bool* horizontal, bool* vertical);
