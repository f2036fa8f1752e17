// The toolkit's built-in images (cursors, frame glyphs, file-dialog and
// message icons, indicator glyphs) and the menu glyphs drawn at the
// system's check-mark size.
#pragma once

#include "uikernel/db.h"

/// Makes the 79 built-in images as static records and, with look-and-feel
/// codes 4 to 6, redraws the menu glyphs. 0, or -1.
int _ui_image_load_builtin();
/// The style part a built-in image stands for, or -1.
int _ui_image_builtin_slot(DBHandle image);
/// The image the current visual style shows for the part a built-in image
/// stands for, or DB_HANDLE_ERROR.
DBHandle _ui_image_style_override(DBHandle image);
/// The menu glyphs redrawn as side x side depth-1 pictures (only when side
/// exceeds their built-in size); each 0.
int _ui_image_make_menu_cascade(int side);
int _ui_image_make_menu_check(int side);
int _ui_image_make_menu_radio(int side);
int _ui_image_make_menu_scroll(int side);
