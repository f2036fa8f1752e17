// Shared between the Sash's files: its private attributes, its geometry
// (sizes, the bar's place and the children's cells), the bar's input and
// drawing, and its native part by display mode. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "container_common.h"
#include "uikernel/attr_ids.h"
#include "uikernel/db.h"
#include "uikernel/styles_upcalls.h"

namespace sash {

// The unset position and percentage.
constexpr int kUnset = -32768;
// SashPosition's mark of a percentage the sash computed itself.
constexpr int kComputed = 0x80;
// Bar states of _DisplayFlags, and the state drawn while insensitive.
constexpr int kNormal = UI_STATE_NORMAL, kHot = UI_STATE_HOT, kPressed = UI_STATE_PRESSED,
              kInsensitive = UI_STATE_DISABLED;

using ctnr::get, ctnr::put, ctnr::get_ptr, ctnr::path, ctnr::realized, ctnr::managed;
/// The children that count (keys of a class, not sub-components), in order.
std::vector<DBHandle> children_of(DBHandle c);
/// A child that exists and has no Visible, or Visible set.
bool shown(DBHandle child);
/// The style part of the bar: by Orientation and Decorated.
int bar_part(DBHandle c);

// ---- Geometry -------------------------------------------------------------------------------

/// The preferred and minimum sizes; fills SashPosition and the fine
/// position where unset.
void compute_size(DBHandle c, int* preferred, int* minimum);
/// Lays the children out in rect (x, y, width, height in the parent); with
/// recompute the sizes are computed first; named is the child whose change
/// asks for it, or DB_HANDLE_ERROR.
void layout(DBHandle c, const int* rect, bool recompute, DBHandle named);
/// The layout at the sash's own rectangle once the kernel placed it.
void relayout(DBHandle c, DBHandle named);
/// The resource key the sash was made from, or DB_HANDLE_ERROR.
DBHandle resource_of(DBHandle c);
/// The bar's rectangle relative to the sash (its own size when rect is null).
void bar_rect(DBHandle c, const int* rect, int* out);
int get_size(DBHandle c, int* size, const void* minimum_out);
int resize(DBHandle c);
int child_resized(DBHandle c, DBHandle child);
int child_min_resized(DBHandle c, DBHandle child);
int post_modify(DBHandle c, int id);
int swap_children(DBHandle c);
int move_sash_to_child(DBHandle c, int which);

// ---- Bar input and drawing ----------------------------------------------------------------------

/// Events of the bar, points on the screen; time in ms for a press.
enum class bar_event { press, drag, release, grab_removed, enter, leave };
/// The bar's input for both back ends; true when a press was accepted (the
/// back end then grabs the pointer).
bool bar_input(DBHandle c, bar_event e, int x, int y, unsigned time);
/// Draws the bar into gc at rect, the state recorded; with origin (the
/// sash's corner in gc) the parent's background goes first where the
/// style's part does not cover it.
void draw_bar(DBHandle c, void* gc, const int* rect, const int* origin);
/// As draw_bar, fading from the state last drawn to the new one where the
/// style gives that change a transition time; false when it does not (the
/// caller then draws the bar itself).
bool animate_bar(DBHandle c, void* gc, const int* rect, const int* origin);
/// rect filled with BackgroundColor; false for 255, which shows the
/// parent's background instead (-1 draws nothing).
bool fill_background(DBHandle c, void* gc, const int* rect);
/// The main area: its background over rect.
void draw_main(DBHandle c, void* gc, const int* rect);
/// The bar's cursor image name, or null for the parent's.
const char* bar_cursor(DBHandle c);

// ---- Native part --------------------------------------------------------------------------------

struct ops {
  int (*create)(DBHandle parent, DBHandle c, const char* name);
  int (*modified)(DBHandle c, int attribute);
  int (*destroy)(DBHandle c);
  /// The sash's rectangle in its parent and the bar's in the sash.
  int (*set_geometry)(DBHandle c, const int* main, const int* bar);
  /// Inverts a rectangle of the sash on its main window or view (the
  /// drag's outline); 0 or -1.
  int (*invert)(DBHandle c, const int* rect);
};
/// The native part of the display mode; null without one.
const ops* platform();

}  // namespace sash
