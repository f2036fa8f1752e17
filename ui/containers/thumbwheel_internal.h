// Shared between the ThumbWheel's files: its private attributes, its
// interaction entry, its drawing and its native part by display mode.
// Main thread only.
#pragma once

#include "uikernel/attr_ids.h"
#include "uikernel/db.h"
#include "uiplatform/graphics.h"
#include "values_internal.h"

namespace twhl {

// Interaction codes: press, release, drag, the grab taken away.
constexpr int kPress = 1, kRelease = 2, kDrag = 12, kGrabLost = 52;

/// The interaction entry; (x, y) the pointer in wheel coordinates.
void event(DBHandle c, int code, int x, int y);
/// Whether a drag of the wheel is under way.
bool dragging(DBHandle c);
/// Draws the wheel into gc over rect {x, y, width, height}, its frame
/// too with frame.
void draw(DBHandle c, ui_gc_t* gc, const int* rect, bool frame);

const vals::ops* platform();

}  // namespace twhl
