// Drag and drop: one drag at a time, started inside the toolkit by a
// pressed drag site or entering from another program through the back
// end. Drag and drop keeps the drag's data, resolves the drop target under
// the pointer, asks it whether it accepts, runs the drag actions and shows
// the copy or refuse cursor. Main thread only.
#pragma once

#include <cstdarg>

#include "plat/gdi.h"
#include "plat/types.h"
#include "plat/window.h"
#include "uikernel/arglist.h"
#include "uikernel/db.h"

/// An image dragged: flags (1 width, 2 height, 4 depth, 16 pixels valid),
/// sizes, depth, hot spot (-1, -1 for none), width x height entries of 4
/// bytes, top row first (red, green, blue, a fourth byte).
struct ui_dnd_image_t {
  int flags;
  int width;
  int height;
  int depth;
  int hot_x;
  int hot_y;
  unsigned char* pixels;
};

/// The back end of a display type: register a window for drops (mode 0
/// an OLE drop target, 16 shell file drops), revoke it, the grab of an
/// internal drag, the cursor shown.
struct ui_dnd_backend {
  int (*register_window)(HWND window, int mode);
  int (*revoke_window)(HWND window);
  int (*grab)(int on);
  int (*set_cursor)(HCURSOR cursor);
};

/// Button press: arms the component (or the one its parent names through
/// operation 2193) with the rectangle (its whole area when null). No
/// component (0 or DB_HANDLE_ERROR): the arm is cancelled, as on release.
void _ui_dnd_arm(DBHandle component, const ui_arg_rect* rect);
/// Pointer motion with the button down: 0 when the drag started, else -1.
/// x or y -32768 stands for "no value".
int _ui_dnd_check_start(DBHandle component, int x, int y);
/// The state machine: 27 start, 28 drop, 40 cancel, 50 motion, 54 finish,
/// 59 enter, 60 leave. 0.
int _ui_dnd_event(DBHandle component, int code);
/// Tells the target or the source; for 59 and 50 whether the target
/// accepts, else 1.
int _ui_dnd_notify(DBHandle component, int code);

int _ui_dnd_set_data(int type, ...);
/// Drops the current data and stores the type's: 1 a wide text, 2 a
/// ui_dnd_image_t*, 4 a count, a const char** and a resolve flag, 8 a
/// device name and a component name, 16 a component whose window takes
/// shell file drops. 0.
int _ui_dnd_set_data_v(int type, ui_arg_cursor* args);
/// New copies of the data by type into the out-pointers; -1 when none.
int _ui_dnd_get_data(ui_arg_cursor* args);
int _ui_dnd_get_data_type();
/// -1 for 16; otherwise drops the data and keeps the type.
int _ui_dnd_set_data_type(int type);
void _ui_dnd_clear_data();

DBHandle _ui_dnd_source();
DBHandle _ui_dnd_target();
int _ui_dnd_get_action();
void _ui_dnd_set_action(int action);
int _ui_dnd_get_pointer(int* x, int* y);
/// Where the drag started (its pointer position); 0, or -1 for no out.
int _ui_dnd_get_start(ui_arg_point* out);
/// A drag entering a component: the drag menu that leads to it shows
/// again; the nearest component from it up through its parents that
/// accepts drops, or DB_HANDLE_ERROR.
DBHandle _ui_dnd_find_target(DBHandle component);
void _ui_dnd_set_pointer(int x, int y);
int _ui_dnd_get_target_offset(int* x, int* y);
void _ui_dnd_set_target_offset(int x, int y);
int _ui_dnd_get_zone();
void _ui_dnd_set_zone(int zone);
/// The zone (1, 3, 7, 9) of the pointer in the component's halves.
void _ui_dnd_set_drop_zone(DBHandle component);

/// The copy or refuse cursor from an image name (the default image's for
/// an empty or unknown one); shown at once when it was the current one.
int _ui_dnd_set_copy_cursor(const char* image);
int _ui_dnd_set_refuse_cursor(const char* image);
HCURSOR _ui_dnd_current_cursor();

int _ui_dnd_accepts_type(DBHandle component);
int _ui_dnd_is_drop_site(DBHandle component);
int _ui_dnd_comp_is_hidden(DBHandle component);
DBHandle _ui_dnd_drop_target_of(DBHandle component);
int _ui_dnd_handle_drag_menu(DBHandle component);

int _ui_dnd_register_window(HWND window, int mode);
int _ui_dnd_revoke_window(HWND window);

/// The back end of a display type (0 to 4) in place of the built-in one;
/// the one before.
ui_dnd_backend _ui_dnd_set_backend(int display_type, const ui_dnd_backend& rows);

/// Puts drag and drop's rows into the global operations' table.
void _ui_dnd_install();

/// Images from other programs larger than this (width x height x 4 bytes)
/// are refused: 256 MiB.
constexpr unsigned long long UI_DND_IMAGE_CAP = 256ull << 20;

// ---- The Windows back end ----------------------------------------------------------------

/// Mode 16: the window takes shell file drops (WM_DROPFILES); else it gets
/// an OLE drop target. 0, or -1 when registering fails.
int _uint_dnd_register(HWND window, int mode);
int _uint_dnd_revoke(HWND window);
/// On: a hidden drag window takes the capture and the focus and feeds the
/// drag; off: it goes. 0, or -1.
int _uint_dragdrop_grab(int on);
int _uint_dnd_set_cursor(HCURSOR cursor);
/// The drag window while the grab is on, else null.
HWND _uint_dnd_drag_window();
/// The component under a screen point (in window when given), or
/// DB_HANDLE_ERROR where nothing of this program may take it.
DBHandle _uint_dnd_component_at(HWND window, POINT point);
/// A bitmap as an image record with new pixels (freemem); an empty record
/// for a null bitmap or one past the cap.
ui_dnd_image_t _uint_dnd_bitmap_to_image(HBITMAP bitmap);
