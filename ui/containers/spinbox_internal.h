// Shared between the SpinBox's files: its private attributes, its value
// stepping, its layout, its interaction entry and its native part by
// display mode. Main thread only.
#pragma once

#include "uikernel/attr_ids.h"
#include "uikernel/db.h"
#include "uiplatform/graphics.h"
#include "values_internal.h"

namespace spin {

// The buttons.
constexpr int kUp = 0, kDown = 1;

/// The text field (an InputPanel), or DB_HANDLE_ERROR before it is made.
DBHandle field_of(DBHandle c);

/// A button pressed (arm) or released (disarm).
void arm(DBHandle c, int button);
void disarm(DBHandle c);

/// Rectangles {x, y, width, height}: the text field, the up and the down
/// button in a box of width by height; false for a negative size.
struct layout_t {
  int text[4], up[4], down[4];
};
bool layout(DBHandle c, int width, int height, layout_t* out);

/// Draws a button into gc over rect in its state from the marks (bits:
/// 1 over, 2 pressed; -1 its recorded state).
void draw_button(DBHandle c, ui_gc_t* gc, const int* rect, int button, int marks);
/// A change of the button's recorded state to the one of the marks that
/// the style gives a transition time: begun as an animated transition over
/// rect of the window's context, and recorded; false (nothing drawn) when
/// there is none to animate.
bool animate_button(DBHandle c, ui_gc_t* window_gc, const int* rect, int button, int marks);
/// Draws the frame over rect {x, y, width, height} (with background the
/// parent's behind its edges).
void draw_frame(DBHandle c, ui_gc_t* gc, const int* rect, bool background);

struct ops {
  vals::ops base;
  /// The outer box and the buttons placed.
  int (*place)(DBHandle c, const int* outer, const int* up, const int* down);
};
const ops* platform();

}  // namespace spin
