// Shared between the ZGLWindow's files: its private attributes, the host's
// functions, the event step, painting and its native part by display mode.
// Main thread only.
#pragma once

#include <vector>

#include "plat/window.h"
#include "uicontainers/zglwindow.h"
#include "uikernel/arglist.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uiplatform/graphics.h"
#include "uiplatform/keys.h"

namespace zgl {

// The background while the host gives none (host form 0x..RRGGBB).
constexpr uint32_t kDefaultTop = 0x20FBFBFC, kDefaultBottom = 0x20EEF0F1;
// Buttons word bits.
constexpr int kLeft = 0x1, kMiddle = 0x2, kRight = 0x4, kDouble = 0x80, kSynthetic = 0x100, kMovedX = 0x200,
              kMovedY = 0x400, kTouch = 0x10000;
// The unnamed action a host may fire, and the lost-grab code.
constexpr int kAction45 = 45, kGrabLost = 52;
// The key id of Escape.
constexpr int kEscape = UI_KEY_ID_ESCAPE;

/// A key the database holds (0 is none).
inline bool alive(DBHandle c) { return c != 0 && db_key_is_valid(c) != 0; }

/// The host's functions, bound once per process; in use when the three
/// mandatory ones are bound.
struct host {
  bool in_use = false;
  ui_zgl_create_fn create = nullptr;
  ui_zgl_destroy_fn destroy = nullptr;
  ui_zgl_resize_fn resize = nullptr;
  ui_zgl_get_bg_colors_fn colors = nullptr;
  ui_zgl_get_bg_image_fn image = nullptr;
  ui_zgl_record_motion_fn record_motion = nullptr;
  ui_zgl_mouse_cb_fn mouse = nullptr;
  ui_zgl_touch_highlight_fn highlight = nullptr;
};
const host& bound();
/// The host's handle of c (null without one).
void* handle_of(DBHandle c);

int get(DBHandle c, int attribute, int fallback = 0);
int put(DBHandle c, int attribute, intptr_t value);

/// The event step: 1 when taken, 0 for a key left to the caller.
int event(DBHandle c, int action, int time, int key, int buttons, int x, int y);
/// A key over c: the key queue and Key, or Tab; 1 when taken.
int key(DBHandle c, int key);
/// The press of the last arm cancelled as on a lost grab; help event 3
/// after when the point lies in the area and with_motion_help.
void cancel_press(DBHandle c, bool with_motion_help);
/// A touch gesture's step: code is phase (1 begin, 2 move, 3 end) x 256 +
/// kind (0 cancel, 1 pan, 2 zoom, 3 rotate, 4 one finger, 5 two-finger
/// tap, 6 press-and-tap), argument the platform's, angle in radians; 1 when
/// taken. Its state is the process's, as the press state is.
int gesture(DBHandle c, int code, int time, int key, int x, int y, int argument, double angle);
constexpr int kGestureBegin = 1, kGestureMove = 2, kGestureEnd = 3;
constexpr int kGestureCancel = 0, kGesturePan = 1, kGestureZoom = 2, kGestureRotate = 3, kGestureOneFinger = 4,
              kGestureTwoFingerTap = 5, kGesturePressAndTap = 6;
/// The Wheel step (the class's mousewheel method).
int mousewheel(DBHandle c, int x, int y, int key, int count);
int post_callback(DBHandle c, int action, int flag);
int write_trail(DBHandle c, int action);
int read_trail(DBHandle c, int action, const WCHAR** cursor);
/// The superclass's trail writer and reader, kept at set-up.
ui_method& write_trail_super();
ui_method& read_trail_super();
/// Registers the functions the host asks the toolkit for.
void bind_for_host();
/// Binds action 45 of c to the host's path.
void bind_action_45(DBHandle c);

/// The frame over rect with the parent's background behind it (background).
void paint_frame(DBHandle c, ui_gc_t* gc, const int* rect, bool background);
/// The background gradient over rect, within clip when given.
void paint_gradient(DBHandle c, ui_gc_t* gc, const int* rect, HRGN clip);
void paint_background(DBHandle c, ui_gc_t* gc, const int* rect);
void paint_frame_full(DBHandle c, ui_gc_t* gc, const int* rect);

/// The native parts: the frame and the drawing area, the nursery the last
/// child asked for (its own window, or the frame), then the children's own
/// windows by key index (null until made; containers have none).
struct parts {
  void* frame;
  void* drawing;
  void* nursery;
  std::vector<void*>* children;
};
parts* parts_of(DBHandle c);
/// A new record in _ClassParts; freed with drop_parts.
void set_parts(DBHandle c, void* frame, void* drawing);
void drop_parts(DBHandle c);

/// A mode's native part.
struct ops {
  int (*create)(DBHandle parent, DBHandle c, const char* name);
  void (*hook)(DBHandle c, bool on);
  int (*modified)(DBHandle c, int attribute);
  int (*destroy)(DBHandle c);
  int (*set_geometry)(DBHandle c, const int* frame, const int* drawing);
  int (*focus)(DBHandle c);
  /// A window of the child's own in the frame, filled with its colour.
  int (*create_child)(DBHandle c, DBHandle child, void** out);
  void (*destroy_child)(DBHandle c, void* window);
  /// Moved to rect (none: hidden) and stacked behind in_front (none: on top).
  void (*place_child)(DBHandle c, void* window, void* in_front, const int* rect);
};
const ops* platform();

// ---- Children -----------------------------------------------------------------------------------

/// Whether the child gets a window of its own (not a container, or a
/// CascadeButton).
bool simple_child(DBHandle child);
int get_nursery(DBHandle c, DBHandle child, DBHandle* out);
int child_reposition(DBHandle c, DBHandle child, const int* position);
int child_resize(DBHandle c, DBHandle child, const int* size);
int child_resized(DBHandle c, DBHandle child);
/// Every child laid out again after the drawing area changed.
void relayout_children(DBHandle c);
/// Unset places for the children the resource made.
void unset_children(DBHandle c);
int add_child(DBHandle c, ui_arg_cursor* args);
int delete_child(DBHandle c, const char* name);

}  // namespace zgl
