// The placement rules of dialogs that need no window: the remembered
// position fitted to a screen, the mirrored start location, the places
// around the pointer, the absolute per-mille places and cascading.
// Screen pixels; -32768 is an unset coordinate.
#pragma once

#include <utility>
#include <vector>

#include "uikernel/db.h"
#include "uiplatform/graphics.h"

/// An unset position.
constexpr int UI_POS_UNSET = -32768;

/// Where an axis anchors a dialog (from its Gravity).
enum class ui_dlg_anchor { near_edge, centre, far_edge };
/// The horizontal and vertical anchors of a Gravity value.
ui_dlg_anchor _ui_dialog_horz_anchor(int gravity);
ui_dlg_anchor _ui_dialog_vert_anchor(int gravity);

/// One axis of a remembered position: near and far offsets from the
/// screen's edges, the dialog's extent, the screen's origin and extent.
/// The coordinate; current when both offsets are negative (unknown). A
/// larger offset of 0 sticks to the screen's near edge.
int _ui_dialog_remembered_axis(int near_offset, int far_offset, int extent, int screen_origin, int screen_extent,
                               ui_dlg_anchor anchor, int current);

/// StartLocation with mirrored positions: the column of codes 1-9 flips
/// (1 and 3, 4 and 6, 7 and 9); other codes stay.
int _ui_dialog_mirror_start_location(int code);

/// A place around the pointer (codes 10-18) on a monitor {x, y, w, h}: the
/// outer corner (x, y) of a dialog of full size (width, height); a column
/// or row that does not fit flips when the flipped one fits, and the code
/// follows. A code of 11 after flipping raises y by half top_decor.
struct ui_dlg_place {
  int x, y, code;
};
ui_dlg_place _ui_dialog_pointer_place(int code, int pointer_x, int pointer_y, int width, int height,
                                      const int monitor[4], int top_decor);

/// A screen place (codes 1-9) on a monitor, o the offset from the top
/// (frame origin and placement offset); the decorations narrow the columns.
ui_dlg_place _ui_dialog_screen_place(int code, int width, int full_height, int left_decor, int right_decor,
                                     const int monitor[4], int top_offset);

/// An absolute per-mille place along an axis of a monitor: origin + (per
/// mille × extent + 500) / 1000 less the dialog's full extent for the far
/// point or half of it (rounded up) for the centre; unset for -1.
int _ui_dialog_absolute_pos(int per_mille, int origin, int extent, int full_extent, ui_dlg_anchor point);

/// Cascading: (x, y) moves to (other + (dx, dy)) for every other dialog
/// strictly within (dx, dy) of it, in whole passes until one changes
/// nothing; 1 when it moved. Unset x or y changes nothing.
int _ui_dialog_cascade(int* x, int* y, int dx, int dy, const std::vector<std::pair<int, int>>& others);

// ---- Placement from a dialog's attributes ---------------------------------------------------

/// The full outer width (height) of a dialog: _Width (_Height) with its
/// decorations (and the list item height).
int _ui_dialog_full_width(DBHandle dialog);
int _ui_dialog_full_height(DBHandle dialog);
/// HorzPosition (VertPosition) per mille of the monitor: x (y), unset for
/// -1; 0.
int _ui_absolute_xpos(DBHandle dialog, const ui_rect_t* monitor, int* x);
int _ui_absolute_ypos(DBHandle dialog, const ui_rect_t* monitor, int* y);
/// Placed relative to the dialog that HorzDialog (VertDialog) names; -1
/// with the coordinate 0 when it names none.
int _ui_relative_xpos(DBHandle dialog, const ui_rect_t* monitor, int* x);
int _ui_relative_ypos(DBHandle dialog, const ui_rect_t* monitor, int* y);
/// By HorzMethod (VertMethod): 0 absolute, 1 relative; 0 or -1.
int _ui_precise_xpos(DBHandle dialog, const ui_rect_t* monitor, int* x);
int _ui_precise_ypos(DBHandle dialog, const ui_rect_t* monitor, int* y);
/// Both coordinates; -1 when either failed.
int _ui_precise_position(DBHandle dialog, const ui_rect_t* monitor, int* x, int* y);
/// Runs fn on every device in turn; -1 when any answered -1 (the walk goes on).
int _ui_enum_dialogs(int (*fn)(DBHandle device, void* argument, void* data), void* argument, void* data);
/// Moves (x, y) away from the other devices at that place by the cascade
/// steps; stores the new position. 1 when it moved.
int _ui_cascade_dialog(DBHandle dialog, int* x, int* y);
/// A remembered position fitted to its screen: the screen is the dialog's
/// _ScreenRect values, or the monitor holding it when their width or
/// height is not positive (written to screen); x, y change only on an axis
/// whose screen offsets are known. 0.
int _ui_dialog_remembered_position(DBHandle dialog, int* x, int* y, ui_rect_t* screen);
/// Keeps a free dialog with ForceOnScreen on its screen: moves the outer
/// rectangle inside and cuts a size that does not fit to the screen (not
/// below the minimum); 1 when a size was cut.
int _ui_dialog_fit_on_screen(DBHandle dialog, int* x, int* y, int* width, int* height);

// ---- Where a dialog goes before it is shown -------------------------------------------------

/// The start location of a dialog: StartLocation, its column mirrored
/// (with an information message) when positions are mirrored; 0, or -1
/// when the dialog has none.
int _ui_dialog_start_location(DBHandle dialog, int* code);
/// The positioning function a host installs for dialogs that have no place
/// of their own: (dialog, dialog style, reference, out x, out y) → 0 or -1.
using ui_default_pos_fn = int (*)(DBHandle dialog, int style, DBHandle reference, int* x, int* y);
/// Installs fn (null: none); the one in place before.
ui_default_pos_fn _ui_set_default_dialog_pos_func(ui_default_pos_fn fn);
/// The installed function's proposal, or both unset without one; 0 or -1.
int _ui_default_dialog_pos(DBHandle dialog, int style, DBHandle reference, int* x, int* y);
/// Works out and stores where a dialog of content size (width, height)
/// goes: a remembered place, a precise place, a start location or a place
/// centred on its reference dialog or its monitor, cascaded away from
/// others and kept on its screen. X_Pos and Y_Pos (unset when nothing
/// placed it), _Width and _Height are always written; *fitted (may be
/// null) tells whether the screen cut the size. 0, or -1 when a step
/// failed (the others still run).
int _ui_position_dialog(DBHandle dialog, int style, int width, int height, int* fitted);
