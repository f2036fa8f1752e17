// Shared between the Separator and its Windows part.
#pragma once

#include "uikernel/db.h"

/// Draws the Separator's line into area of gc (the draw_foreground method).
int separator_draw(DBHandle separator, void* gc, const void* area);
int uint_separator_create(DBHandle parent, DBHandle separator, const char* name);
int uint_separator_modify(DBHandle separator, int attribute);
/// Whether the display mode gives the Separator a window.
bool separator_windows();
