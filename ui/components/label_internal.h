// Shared between the Label and its Windows part.
#pragma once

#include "uikernel/db.h"
#include "uikernel/styles_upcalls.h"

struct label_ops {
  int (*create)(DBHandle parent, DBHandle label, const char* name);
  int (*modified)(DBHandle label, int attribute);
  int (*destroy)(DBHandle label);
  int (*set_geometry)(DBHandle label, int x, int y, int width, int height);
};
/// The ops of the current display mode; null in mode 0.
const label_ops* label_platform();

/// Fills the caption from the Label's attributes; the caption flags.
int label_caption_setup(DBHandle label, ui_caption_t* caption);
/// Draws the Label into rect of gc, its place there (a virtual child's
/// context is its host's), the parent's background under rect first when
/// background is set; the caption's answer.
int label_paint(DBHandle label, const int* rect, void* gc, int background);
/// Computes the size again for a Resizeable Label and tells the parent.
int label_refit(DBHandle label);
