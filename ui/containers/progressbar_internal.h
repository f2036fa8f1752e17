// Shared between the ProgressBar's files: its private attributes, its
// drawing and its native part by display mode. Main thread only.
#pragma once

#include <map>
#include <string>

#include "uikernel/attr_ids.h"
#include "uikernel/db.h"
#include "uiplatform/graphics.h"
#include "values_internal.h"

namespace pbar {

/// Draws the bar into gc over rect {x, y, width, height}; with full the
/// parent's background goes behind a track that does not cover it, and
/// the drawn track length and fill are remembered.
void draw(DBHandle c, ui_gc_t* gc, const int* rect, bool full);
/// draw with full, for the windows' and views' paint.
void draw_full(DBHandle c, ui_gc_t* gc, const int* rect);
/// The fill of a track of length, -1 for the marquee.
int fill_of(DBHandle c, int length);

/// The text over the fill ("" for none).
std::string text_of(DBHandle c);
/// The text each bar showed at its last full draw.
std::map<DBHandle, std::string>& drawn_texts();

const vals::ops* platform();

}  // namespace pbar
