// A dialog's bands around its grid: the standard buttons (StdButton
// children sharing one width) with the standard separator that marks the
// band's edge, and the menu bar on top; and the size groups a dialog keeps
// for its children. Rectangles are {x, y, width, height} in display pixels.
#pragma once

#include "uikernel/db.h"

/// The group of the standard buttons' common width.
constexpr int UI_STD_BUTTON_GROUP = -32768;

/// The largest size recorded for the group in the component's dialog after
/// recording size (a new group is added); a component without dialog gets
/// size back. -1 when the list cannot be read or written.
int _ui_dialog_group_width(DBHandle component, int group, int width);
int _ui_dialog_group_height(DBHandle component, int group, int height);

/// Counts the StdButton children into _StdButtonCnt and notes in
/// _MenubarOffset whether a menu bar of the dialog's own (outside its grid)
/// is there; makes or removes the standard separator to match. The count,
/// or -1 (a second menu bar, a child without class) with nothing changed.
int _ui_count_std_buttons(DBHandle dialog);
/// Makes the standard separator (a Separator child of the dialog's
/// Orientation) unless _StdSeparator names one; 0 or -1.
int _ui_add_std_separator(DBHandle dialog);
/// Destroys the standard separator and clears _StdSeparator; 0 or -1.
int _ui_del_std_separator(DBHandle dialog);

/// The button cell {-32768, -32768, width, height}: the standard width and
/// the first StdButton's height, each grown by the separator's thickness
/// (its height for a horizontal band, its width for a vertical one); the
/// separator (DB_HANDLE_ERROR when missing). 0 or -1.
int _ui_dialog_button_cell(DBHandle dialog, const DBHandle* children, int count, int vertical, int* cell,
                           DBHandle* separator);
/// The band of n (at least 1) standard buttons below (horizontally) or at
/// the right of (vertically) the grid. Mode 0 grows the dialog's minimum
/// and size by the band; mode 1 places the separator and the buttons in
/// rect and takes the band off it. 0 or -1.
int _ui_dialog_arrange_horizontally(DBHandle dialog, int n, int mode, int* rect);
int _ui_dialog_arrange_vertically(DBHandle dialog, int n, int mode, int* rect);
/// The menu bar on top of rect: mode 0 measures it into the dialog's
/// minimum and height, mode 1 places it; either way _MenubarOffset becomes
/// its height and rect starts below it. An invisible menu bar takes no
/// room. 0 or -1.
int _ui_dialog_position_menubar(DBHandle dialog, int mode, int* rect);
/// Menu bar and standard buttons for mode 0 (measuring; the rectangle's
/// size is the dialog's _Width and _Height) or mode 1 (placing in rect);
/// 0 or -1.
int _ui_adjust_dialog(DBHandle dialog, int mode, int* rect);
