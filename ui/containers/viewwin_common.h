// What the view windows (GifWindow, BrowserWindow, ZGLWindow, HTMLWindow)
// share: the widths of their frame, the style's "Border", and its drawing.
// Main thread only.
#pragma once

#include "coreservices/zelfunc.h"
#include "uikernel/db.h"
#include "uiplatform/graphics.h"

namespace vwin {

/// The host's function bound under name, as type Fn; null when the
/// application binds none.
template <typename Fn>
Fn fetch(const char* name) {
  return zel_is_bound(name) != 0 ? reinterpret_cast<Fn>(zel_call(name)) : nullptr;
}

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

/// Visible or Mapped (id) changed: with the other off, c's parent lays
/// its children out again.
void shown_changed(DBHandle c, int id);

/// v in pixels, scaled unless c is HighDpiEnabled; a negative v stays as it is.
int scaled(DBHandle c, int v);
/// The inverse of scaled.
int unscaled(DBHandle c, int v);
/// For the windows sized by NakedWidth/NakedHeight and their minimums:
/// the outer size, and the outer minimum when minimum_out is set, from the
/// stored frame.
void naked_size(DBHandle c, int* size, const void* minimum_out);
/// The outer size along 0 (width) or 1 (height) the naked size asks for,
/// never under its minimum.
int wanted_size(DBHandle c, int along);
/// The outer minimum along 0 or 1; a negative naked minimum is none.
int least_size(DBHandle c, int along);

/// How a window sized by its naked size follows a change of it.
struct NakedSizing {
  int drawing_width_attr, drawing_height_attr;  // the pixels inside the frame
  bool drawing_at_least_0;                       // the drawing size never goes negative
  bool width_laid_out;                           // a granted width goes back to -1 (laid out)
};
/// Asks the parent for width by height (-1 keeps one); granted as asked,
/// the parent lays c out at that size.
void request_size(DBHandle c, int width, int height, const NakedSizing& how);
/// NakedWidth or NakedHeight (along 0 or 1) changed.
void wanted_changed(DBHandle c, int along, const NakedSizing& how);
/// NakedMinWidth or NakedMinHeight (along 0 or 1) changed: a new minimum,
/// and a window under it takes its naked minimum as its size.
void least_changed(DBHandle c, int along, const NakedSizing& how);

}  // namespace vwin
