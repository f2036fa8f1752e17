// What the view windows (GifWindow, BrowserWindow, ZGLWindow, HTMLWindow)
// share: the widths of their frame, the style's "Border", and its drawing.
// Main thread only.
#pragma once

#include "uikernel/db.h"
#include "uiplatform/graphics.h"

namespace vwin {

/// The frame's widths (left, top, right, bottom): the "Border" margins of
/// c's style when Decorated, else none; stored in the four decor dims.
void set_border(DBHandle c);
/// The four stored widths into d.
void border_of(DBHandle c, int* d);
/// With any width above 0: the parent's background where the style leaves
/// "Border" see-through (with background), then the frame around rect.
void draw_border(DBHandle c, ui_gc_t* gc, const int* rect, bool background);
/// rect less the frame.
ui_rect_t inner_of(DBHandle c, const int* rect);

}  // namespace vwin
