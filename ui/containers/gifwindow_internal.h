// Shared between the GifWindow's files: its private attributes, its
// drawing and its native part by display mode. Main thread only.
#pragma once

#include "uikernel/attr_ids.h"
#include "uikernel/db.h"
#include "uiplatform/graphics.h"
#include "values_internal.h"

namespace gifw {

/// Draws the picture into gc over rect {x, y, width, height}; with border
/// the frame (and the parent's background behind it) too.
void draw(DBHandle c, ui_gc_t* gc, const int* rect, bool border);
/// draw with the border, for the windows' and views' paint.
void draw_framed(DBHandle c, ui_gc_t* gc, const int* rect);
/// The Input action of a key or button pressed over c.
void input(DBHandle c);

const vals::ops* platform();

}  // namespace gifw
