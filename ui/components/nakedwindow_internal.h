// Shared between the NakedWindow class and its native part.
#pragma once

#include "comp_common.h"
#include "uikernel/attr_ids.h"
#include "uikernel/db.h"
#include "uiplatform/graphics.h"

namespace naked {

// The NakedWindow's own attributes.
constexpr int kWasResized = UI_naked_was_resized_Attr, kBlockedCB = UI_naked_blocked_cb_Attr,
              kChildChanged = UI_naked_child_changed_Attr;
// Deferred child changes: the child's index in the low 24 bits.
constexpr int kDeferredMove = 0x1000000, kDeferredResize = 0x2000000, kIndexMask = 0xFFFFFF;

}  // namespace naked

// The parts record: the window (or view) twice, the native parent of the
// child asked for last (the kernel's callers read it from the third place)
// and the holders, one pointer-sized entry per child index.
struct nakedwin_parts {
  void* main;
  void* active;
  void* nursery;
  void** holders;
};

// The native part by display mode: one window (or view), and a plain
// holder window (or view) inside it for each child that is not a container.
struct nakedwin_ops {
  int (*create)(DBHandle c);
  int (*modified)(DBHandle c, int attribute);
  int (*destroy)(DBHandle c);
  int (*set_geometry)(DBHandle c, int x, int y, int width, int height);
  int (*create_holder)(DBHandle c, const char* child_name, void** out);
  int (*destroy_holder)(DBHandle c, void* holder);
  /// Moves the holder to rect (only restacks it without one), just below
  /// above (at the top when null).
  int (*place_holder)(DBHandle c, void* holder, void* above, const int* rect);
};
/// The ops of the current display mode; null without graphics.
const nakedwin_ops* nakedwin_platform();
/// The parts record; null while not realized.
nakedwin_parts* nakedwin_parts_of(DBHandle c);

/// Fills the context's bounds with BackgroundColor, or has the parent draw
/// behind it when that is 255; then the ancestors are told.
void nakedwin_paint_background(DBHandle c, ui_gc_t* gc);
/// Key events (31 focus in, 32 out, 34 Key): 1 when taken, else 0.
int nakedwin_key_event(DBHandle c, int event, int key);
