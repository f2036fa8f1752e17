// Shared between the Shadow's files: its private attributes, its
// _ClassParts record, the band state and the input entries the back ends
// feed, and the platform part of the display mode. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "container_common.h"
#include "uikernel/attr_ids.h"
#include "uikernel/db.h"

namespace shadow {

/// An unset coordinate of the band rectangle.
constexpr int kUnset = -32768;
/// Resize mark bits.
constexpr int kTop = 1, kBottom = 2, kLeft = 4, kRight = 8;
/// _Banding values.
constexpr int kNoBand = 0, kRubberBand = 1, kMoveBand = 2, kResizeBand = 3;

/// _ClassParts: the shadow's window or view, the saved procedure of a
/// taken-over window, the associate's window or view.
struct parts {
  void* surface;
  void* saved;
  void* associate;
};

using ctnr::get, ctnr::put, ctnr::get_ptr, ctnr::path, ctnr::realized;
DBHandle handle(DBHandle c, int attribute);
/// A copy of the path, for messages that name two components.
std::string spath(DBHandle c);
bool live(DBHandle c);
parts* parts_of(DBHandle c);
/// The band rectangle {x, y, width, height}, null before set-up.
int* band_rect(DBHandle c);

/// The platform part of a display mode.
struct ops {
  int (*create)(DBHandle parent, DBHandle c, const char* name);
  int (*destroy)(DBHandle c);
  int (*modified)(DBHandle c, int attribute);
  int (*resize)(DBHandle c);
  int (*do_operation)(DBHandle c, int operation);
  /// The component under the pointer beneath the shadow's own surface.
  DBHandle (*beneath)(DBHandle c);
};
/// The row of the display mode; null where there is none.
const ops* platform();
/// The platform's change of attribute when realized; 0 or -1.
int notify(DBHandle c, int attribute);

// ---- Input (the back ends feed these) -------------------------------------------

/// Input entry: action (button arm or disarm, GrabRemoved, Key, or
/// kTimerExpired) at x, y of a shadow of size w, h; 0 or -1.
int input_entry(DBHandle c, int action, int x, int y, int w, int h);
/// Motion entry; 0 or -1.
int motion_entry(DBHandle c, int x, int y, int w, int h);
/// _Target, _TargetX, _Targety from the component under the pointer.
void capture_target(DBHandle c);
/// The resize mark bits at x, y of a w × h shadow, 0 for none.
int resize_mark_at(int x, int y, int w, int h);
/// The corner of mark square i (0 to 7) of a w × h shadow.
void mark_corner(int i, int w, int h, int* mx, int* my);
/// Help for the associate: kind 1 enter, 2 leave, 3 motion, 4 press.
void help(DBHandle c, int kind, int x, int y);
/// The action the double-click timer enters.
constexpr int kTimerExpired = 9;

// ---- Bands -------------------------------------------------------------------

DBHandle banding_shadow();
/// Clears the band state when c is the banding shadow.
void forget_band(DBHandle c);
int start_band(DBHandle c);
int end_band(DBHandle c, int* rect);
int start_move(DBHandle c);
int end_move(DBHandle c, char** dialog, char** component, int* rect, int* offset);
int start_resize(DBHandle c, int mark);
int end_resize(DBHandle c, int* rect);
/// Stores _Banding and tells the back end; 0 or -1.
int set_banding(DBHandle c, int value);

// ---- Target records ----------------------------------------------------------

/// _TargetInfo from the target; 0 or -1.
int write_target_record(DBHandle c);
/// _Target, _TargetX, _Targety and _KeyPressed from _TargetInfo; 0 or -1.
int read_target_record(DBHandle c);
/// thousandths × size / 1000, clamped to the int range; 0 for a size of 0
/// or less.
int scaled_offset(const char* thousandths, int size);

/// The double-click state goes (tests and the toolkit's end).
void forget_double_click();

}  // namespace shadow
