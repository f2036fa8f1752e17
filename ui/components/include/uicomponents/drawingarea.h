// The DrawingArea: a surface the application draws on (kept in a backing
// bitmap while double buffered), raw pointer, key and wheel input as
// actions, and children placed at explicit points. Main thread only.
#pragma once

#include <cstdint>

#include "uikernel/classes.h"
#include "uikernel/db.h"

/// The DrawingArea's class set-up (class 5); 0 or -1.
int _ui_drawarea_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                             ui_instance_methods* methods);

/// The native parts held in _ClassParts: frame and drawing (windows, or
/// views in the windowless mode), the native parent answered last to a
/// child (the kernel's callers read it in third place), and the holders:
/// an extensible array of pointer-sized entries, one per child index, each
/// the child's holder window or view or null.
struct ui_drawarea_parts_t {
  void* frame;
  void* drawing;
  void* nursery;
  void** holders;
};

/// The picture capture_image fills: flags, size, depth, hot spot and
/// width * height pixels of four bytes (allocated with getmem; the caller
/// frees them).
struct ui_drawarea_image_t {
  uint32_t flags;
  int32_t width;
  int32_t height;
  int32_t depth;
  int32_t hot_x;
  int32_t hot_y;
  void* pixels;
};
