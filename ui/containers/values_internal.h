// What the SpinBox, ProgressBar, Slider and ThumbWheel share besides the
// value protocol: reading and storing their attributes, their native part's
// record by display mode, and the paint of a window or view through a
// buffer. Main thread only.
#pragma once

#include <cstdint>

#include "container_common.h"
#include "plat/window.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/db.h"
#include "uiplatform/graphics.h"
#include "uiplatform/timers.h"
#include "uiplatform/view_tree.h"

namespace vals {

/// The range of a value class that was given none.
constexpr int kDefaultMin = -32768, kDefaultMax = 32767;

/// A key the database holds (0 is none).
inline bool alive(DBHandle c) { return c != 0 && db_key_is_valid(c) != 0; }
using ctnr::get, ctnr::put, ctnr::get_ptr, ctnr::path, ctnr::realized, ctnr::managed;
const char* text(DBHandle c, int attribute);
DBHandle font_of(DBHandle c);
/// The style part of a name in the built-in part model.
int part(const char* name);

/// The value an unset Integer starts at: 0 in the range given by default,
/// else the minimum.
int start_value(DBHandle c);
/// Whether attribute is fixed once the component is managed (its
/// orientation, length and font).
bool fixed_when_managed(int attribute);
/// After Visible or Mapped (id) changed: the parent lays out again where
/// the other one is off and c is managed.
void visibility_changed(DBHandle c, int id);
/// Ends an interaction of a Slider or SpinBox: the Update at once unless
/// tracking sent it already (then the pending one), and Disarm where set.
void end_interaction(DBHandle c, ui_timer_callback timer);
/// A run of wheel steps on a value class: the timers held in
/// update_timer and wheel_timer, the class's timer callback, the argument
/// that ends the run and what ends it.
struct wheel_run {
  int update_timer, wheel_timer;
  ui_timer_callback timer;
  int end_code;
  void (*finish)(DBHandle c);
};
/// After a wheel step changed c's value: the first step of a run arms c
/// and starts the wheel timer for a double-click time; each step schedules
/// the Update while tracking; without a double-click time the run ends
/// with its step.
void wheel_stepped(DBHandle c, const wheel_run& w);
/// A timer of c that ran out with code: the delayed Update is delivered,
/// the run ends; whether code was one of these.
bool timer_ended(DBHandle c, int code, const wheel_run& w);
/// The action-notify: a running wheel run ends, else the pending Update
/// fires; 0.
int wheel_action_notify(DBHandle c, const wheel_run& w);
/// Checks a new Minimum or Maximum (id) v: within low to high and apart
/// from the other bound; 0, or -1 after reporting under fn.
int check_bound(DBHandle c, int id, int v, const char* fn, int low, int high);
/// The instance set-up the value classes share: the style loaded, the
/// font reset; 0.
int setup(DBHandle parent, DBHandle c, const char* name);
/// Loads the image Cursor names, where it names one.
void load_cursor(DBHandle c);
/// 0 while c is not managed; else -1 after reporting that attribute, which
/// the class fixes when managed, cannot change any more.
int refuse_when_managed(DBHandle c, int attribute, const char* class_name);
/// The set-font operation with its arguments (name, style, size); refused
/// once c is managed.
int set_font(DBHandle c, ui_arg_cursor* args, const char* class_name);

/// A class's native part in a display mode.
struct ops {
  int (*create)(DBHandle parent, DBHandle c, const char* name);
  int (*modified)(DBHandle c, int attribute);
  int (*destroy)(DBHandle c);
  int (*set_geometry)(DBHandle c, int x, int y, int width, int height);
  /// Gives the keyboard focus to the part that takes keys (null: none).
  int (*focus)(DBHandle c) = nullptr;
};
/// The record of the running display mode: windows, views, or null
/// without graphics.
const ops* pick(const ops* windows, const ops* views);
/// The set-focus method: the keys go to the part of o that takes them,
/// once c is realized; 0 without one.
int focus(DBHandle c, const ops* o);
/// Whether the toolkit makes windowless views.
bool windowless();

/// Draws into a buffer over target: draw(c, gc, rect) with rect the
/// buffer's bounds; w the window (null for a view).
void paint_buffered(DBHandle c, HWND w, ui_gc_t* target,
                    void (*draw)(DBHandle c, ui_gc_t* gc, const int* rect));
/// A window's WM_PRINTCLIENT through paint_buffered.
void print_client(DBHandle c, HWND w, WPARAM dc, LPARAM flags,
                  void (*draw)(DBHandle c, ui_gc_t* gc, const int* rect));
/// Paints w's invalid part: a running transition's frame, else as
/// WM_PRINTCLIENT paints it; the WM_PAINT result.
LRESULT paint_animated(HWND w);

}  // namespace vals
