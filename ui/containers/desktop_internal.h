// Shared between the desktop's files: its private attributes, the rectangle
// cache of its inverting fills, and its platform part by display type.
// Main thread only.
#pragma once

#include <cstdint>

#include "container_common.h"
#include "uikernel/arglist.h"
#include "uikernel/attr_ids.h"
#include "uikernel/db.h"
#include "uiplatform/graphics.h"

namespace desk {

using ctnr::get, ctnr::realized;
void put(DBHandle c, int attribute, intptr_t value);

/// A screen context opened for drawing: its graphic context and what must
/// be let go with it.
struct screen_gc {
  ui_gc_t gc;
  HWND window;
  HDC dc;
};

/// The platform part of a display type.
struct ops {
  /// _ClassParts filled, the power handler in place; 0 or -1.
  int (*create)(DBHandle desktop, void** parts);
  /// After an attribute changed.
  int (*modified)(DBHandle desktop, int id);
  /// A screen context over the box {x0, y0, x1, y1} (empty: the screen),
  /// inverting, white on black; 0 or -1.
  int (*open_screen)(DBHandle desktop, const int* box, screen_gc* out);
};
/// The row of the current display type; null where there is none.
const ops* platform();
void close_screen(screen_gc* s);

/// The drawing operations, rows of the Desktop's operation table: they
/// draw only on a realized Desktop and answer 0.
int draw_clear_area(DBHandle c, int operation, ui_arg_cursor* args);
int draw_point(DBHandle c, int operation, ui_arg_cursor* args);
int draw_points(DBHandle c, int operation, ui_arg_cursor* args);
int draw_line(DBHandle c, int operation, ui_arg_cursor* args);
int draw_lines(DBHandle c, int operation, ui_arg_cursor* args);
int draw_polyline(DBHandle c, int operation, ui_arg_cursor* args);
int draw_box(DBHandle c, int operation, ui_arg_cursor* args);
int draw_boxes(DBHandle c, int operation, ui_arg_cursor* args);
int draw_arcs(DBHandle c, int operation, ui_arg_cursor* args);
int draw_rubber_band(DBHandle c, int operation, ui_arg_cursor* args);
int draw_drag_drop_indicator(DBHandle c, int operation, ui_arg_cursor* args);
/// Takes every cached rectangle off the screen and frees the cache.
void erase_cache(DBHandle c);

}  // namespace desk
