// Shared between the Separator and its Windows part.
#pragma once

#include "uikernel/db.h"

/// Draws the Separator's line into area of gc (the draw_foreground method).
int separator_draw(DBHandle separator, void* gc, const void* area);
// The Separator's native part by display mode.
struct separator_ops {
  int (*create)(DBHandle parent, DBHandle separator, const char* name);
  int (*modified)(DBHandle separator, int attribute);
  int (*destroy)(DBHandle separator);
  int (*set_geometry)(DBHandle separator, int x, int y, int width, int height);
};
/// The ops of the current display mode; null in mode 0.
const separator_ops* separator_platform();
