// The toolkit's standard dialogs for fonts, colours and colour schemes.
// Each blocks until the user ends it and is built on its first call and
// reused; call them on the toolkit's thread.
#pragma once

/// Lets the user choose a font family, style, size and encoding. Each
/// address may be null; on entry they give the choice to show first, and
/// only when the user pressed OK are they written: *name the family as the
/// dialog's list holds it (valid until the next call), *style the style
/// bits OR the encoding word (top byte), *size the size in points (null
/// and zeros when a list had no single selection). 0 for OK, -1 for Cancel
/// or the close box.
int ui_font_select_dialog(const char16_t* title, char** name, int* style, double* size);

/// Lets the user pick an RGB colour starting from colour (0x01BBGGRR): the
/// chosen colour word for OK, -1 for Cancel or the close box.
int ui_rgb_select_dialog(const char16_t* title, int colour);

/// Lets the user choose a colour-table entry, a basic colour (0 to 15) or a
/// custom one (128 to 135, editable), starting from index (-1, or one
/// outside those ranges, selects 128): the chosen index for OK; -1 for
/// Cancel or the close box, which also restore the custom colours.
int ui_color_select_dialog(const char16_t* title, int index);

/// Lets the user choose, preview, edit, save, delete and apply colour
/// schemes: 1 when afterwards another scheme than before is current (and
/// not the unsaved scratch scheme), else 0.
int ui_appearance_dialog(const char16_t* title);
