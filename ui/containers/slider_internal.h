// Shared between the Slider's files: its private attributes, its value
// model and geometry, its interaction entry and its native part by display
// mode. Main thread only.
#pragma once

#include "uikernel/action_ids.h"
#include "uikernel/attr_ids.h"
#include "uikernel/db.h"
#include "uiplatform/graphics.h"
#include "values_internal.h"

namespace sldr {

// The unset value.
constexpr int kUnset = 65535;
// Interaction codes: begin, end, a click in the track, focus in and out,
// one key step up and down.
constexpr int kBegin = 1, kEnd = 2, kTrackClick = 3, kFocusIn = UI_FocusIn_Action,
              kFocusOut = UI_FocusOut_Action, kStepUp = 85, kStepDown = 86;

/// value snapped to the grid of the intervals (half a step nearer with
/// nearest); the unset value passes.
int snap(DBHandle c, int value, bool nearest);
/// value brought into the bounds, given in either order; the unset value
/// passes.
int clamp(DBHandle c, int value);

/// Rectangles {x, y, width, height} in slider coordinates.
struct geometry {
  int bar[4], travel[4], thumb[4];
};
geometry layout(DBHandle c);
/// The value the pointer at (x, y) picks, stored when it changed; false
/// when there is no travel to pick from.
bool value_from_point(DBHandle c, int x, int y);

/// The interaction entry (codes above); (x, y) the point of a click.
void event(DBHandle c, int code, int x, int y);
/// The thumb dragged to (x, y): the value from the point, Update
/// scheduled while tracking.
void drag(DBHandle c, int x, int y);
/// A key pressed (down) or released on the slider; true when the slider
/// used it.
bool key(DBHandle c, int key, bool down);
int mousewheel(DBHandle c, int x, int y, int key, int notches);

/// Draws the bar and, with thumb_state >= 0, the thumb in that state;
/// with background the parent's goes first.
void draw(DBHandle c, ui_gc_t* gc, const int* origin, int thumb_state, bool background);
/// A change of the thumb's recorded state to state that the style gives a
/// transition time: begun as an animated transition over the thumb in the
/// window's context (the slider's corner at origin), each picture with
/// the bar behind the thumb, and recorded; false (nothing drawn) when
/// there is none to animate.
bool animate_thumb(DBHandle c, ui_gc_t* window_gc, const int* origin, int state);
/// The thumb's state from its hover and press marks (bits 1 and 2).
int thumb_state(DBHandle c, int marks);

const vals::ops* platform();

}  // namespace sldr
