// Shared between the NakedWindow class and its native part.
#pragma once

#include "comp_common.h"
#include "uikernel/db.h"
#include "uiplatform/graphics.h"

namespace naked {

// The NakedWindow's own attributes.
constexpr int kWasResized = 560, kBlockedCB = 561, kChildChanged = 656;
// Deferred child changes: the child's index in the low 24 bits.
constexpr int kDeferredMove = 0x1000000, kDeferredResize = 0x2000000, kIndexMask = 0xFFFFFF;

}  // namespace naked

// The native part by display mode: one window (or view); the parts record
// holds it in all three places, so children go straight into it.
struct nakedwin_ops {
  int (*create)(DBHandle c);
  int (*modified)(DBHandle c, int attribute);
  int (*destroy)(DBHandle c);
  int (*set_geometry)(DBHandle c, int x, int y, int width, int height);
};
/// The ops of the current display mode; null without graphics.
const nakedwin_ops* nakedwin_platform();

/// Fills the context's bounds with BackgroundColor, or has the parent draw
/// behind it when that is 255; then the ancestors are told.
void nakedwin_paint_background(DBHandle c, ui_gc_t* gc);
/// Key events (31 focus in, 32 out, 34 Key): 1 when taken, else 0.
int nakedwin_key_event(DBHandle c, int event, int key);
