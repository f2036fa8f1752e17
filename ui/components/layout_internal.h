// Shared between the Layout class, its sizing and placement engine and its
// Windows part.
#pragma once

#include "comp_common.h"
#include "uikernel/attr_ids.h"
#include "uikernel/action_ids.h"
#include "uikernel/db.h"
#include "uiresources/grid.h"

namespace lay {

// The Layout's own attributes.
constexpr int kReuse = UI_layout_reuse_Attr, kInChildResize = UI_layout_in_child_resize_Attr,
              kHaveChildResized = UI_layout_have_child_resized_Attr,
              kWasResized = UI_layout_was_resized_Attr, kLayoutAnimated = UI_layout_animated_Attr,
              kBorderOffset = UI_layout_border_offset_Attr,
              kLabelOffset = UI_layout_label_offset_Attr,
              kAnimationData = UI_layout_animation_data_Attr;

constexpr int kActChildSized = UI_ChildResize_Action;
using comp::kNoColor;
constexpr int kActEnter = UI_Enter_Action, kActExit = UI_Exit_Action;

// Directions and kinds of the engine.
constexpr int kHorizontal = 0, kVertical = 1;
constexpr int kPreferred = 0, kMinimum = 1;

using comp::get;
using comp::has;
using comp::path;
using comp::put;
ui_grid_t* grid_of(DBHandle layout);

}  // namespace lay

// ---- The engine (layout_size.cpp) -----------------------------------------------------

/// The child's need in one direction: kind minimum its minimum; kind
/// preferred its initial size when forced or when it may shrink, else its
/// current size (kept as its initial size).
int layout_child_extent(DBHandle child, int kind, int direction, int forced);
/// Leading and trailing offsets of the child in the direction, scaled.
void layout_child_offsets(DBHandle layout, DBHandle child, int direction, int* leading, int* trailing);
/// The largest need of the cells of strip k, fixing the strip's weight sign.
int layout_strip_extent(DBHandle layout, ui_grid_t* grid, int direction, int k, int kind, int forced);
/// Sums the strips of the direction, storing sizes (preferred) or minima;
/// the total, and the sum of positive weights in weights when given.
int layout_sum_strips(DBHandle layout, ui_grid_t* grid, int direction, int kind, int forced, int* weights);
/// Fits the strips of the direction (and sub-grids) to extent.
void layout_fit_strips(DBHandle layout, ui_grid_t* grid, int direction, int kind, int forced, int extent);
/// Mode 0 computes the Layout's size and minimum; mode 1 places the
/// children in (x, y, width, height). 0 or -1.
int resize_layout(DBHandle layout, int mode, int x, int y, int width, int height, DBHandle* out_child);
int set_children_size_posn(DBHandle layout, int mode, ui_grid_t* grid, int x, int y, DBHandle* out_child);

// Class methods of the engine.
int layout_create_instance(DBHandle layout, int* size, const void* minimum);
int layout_resize(DBHandle layout);
int layout_child_resized(DBHandle layout, DBHandle child);
int layout_child_min_resized(DBHandle layout, DBHandle child);
/// Shows or hides the Layout through a tween of its size.
void layout_start_animation(DBHandle layout, int showing);
/// Stops a running show or hide; a hide leaves Visible 0.
void layout_stop_animation(DBHandle layout);
bool layout_animating(DBHandle layout);
/// Whether the running animation shows the Layout (false without one).
bool layout_animation_showing(DBHandle layout);

// Decoration (layout.cpp).
/// The caption rectangle for width w: 1 with (x, y, width, height), 0 for
/// none.
int layout_label_rect(DBHandle layout, int w, int* rect);
/// Adds the decoration to (w, h) and stores the four dimensions.
void layout_decor_dims(DBHandle layout, int* w, int* h, int* dims);
int layout_style_part(DBHandle layout);

// The Layout's native part by display mode.
struct layout_ops {
  int (*create)(DBHandle layout);
  int (*unmanage)(DBHandle layout);
  int (*destroy)(DBHandle layout);
  int (*modified)(DBHandle layout, int attribute);
  int (*set_geometry)(DBHandle layout, int x, int y, int width, int height);
};
/// The ops of the current display mode; null in mode 0 (no graphics).
const layout_ops* layout_platform();
/// Redraws the Layout's whole window (a realized Layout).
void layout_redraw_window(DBHandle layout);
/// Gives each popup menu of _MenuNames the Layout as parent; 0 or -1.
int layout_adopt_menus(DBHandle layout);
/// Paints the Layout into the context: background, decoration.
int layout_paint(DBHandle layout, void* gc);
int layout_enter_exit(DBHandle layout, int action);
/// The Windows class of the Layout, registered on first use; its atom.
unsigned short _uint_layout_register();
