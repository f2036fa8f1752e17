// Captions of the components (uikernel/styles_upcalls.h's ui_caption_t):
// measured, placed in their rectangle by the arrangement code and drawn
// through the style of their part. The label is plain text with a
// mnemonic. Main thread only.
#pragma once

#include "uikernel/styles_upcalls.h"

/// Which parts a four-digit arrangement code shows (its last digit); each
/// output may be null.
void _ui_caption_style_flags(const ui_caption_t* caption, int flags, bool* image, bool* text, bool* shortcut);
/// The parts an arrangement code shows, as caption layout flags: 1 the
/// text, 2 the image, 4 the shortcut (flags 8: inside a menu).
int _ui_caption_code_flags(int code, int flags);
/// The image's and the text's cells (0 to 8, row by row) and their order
/// in a shared cell (0 image then text, 1 text then image, 2 image above
/// text, 3 text above image).
void _ui_caption_positions(const ui_caption_t* caption, int flags, int* image_cell, int* text_cell, int* order);
/// 0 side by side, 1 one above the other, 2 diagonal.
int _ui_caption_arrangement(const ui_caption_t* caption, int flags);
/// The rows of _ui_caption_layout and _ui_caption_draw.
int _ui_caption_layout_row(ui_caption_t* caption, int flags);
int _ui_caption_draw_row(void* gc, ui_caption_t* caption, int flags);
