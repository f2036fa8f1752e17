// Window objects: the toolkit's record of one real window (a top-level or
// popup window, or a child window that hosts views), its sixteen
// overridable methods through which the window system's events reach the
// toolkit, and the event dispatch that window objects and views share. The
// generic operations keep the record and reach a driver row by the display
// type; the Windows row makes the windows from the toolkit's classes and
// runs their window procedure. Toolkit thread only.
#pragma once

#include <cstddef>

#include "plat/gdi.h"
#include "plat/window.h"
#include "uikernel/db.h"
#include "uiplatform/graphics.h"
#include "uiplatform/view_upcalls.h"

struct ui_winobj_t;

/// A rectangle of the toolkit: x, y, width, height.
struct ui_winobj_rect {
  int x, y, width, height;
};

/// Event types.
enum : int {
  UI_WINOBJ_NONE = 1,
  UI_WINOBJ_PAINT = 2,
  UI_WINOBJ_ENTER = 3,
  UI_WINOBJ_MOVE = 4,
  UI_WINOBJ_EXIT = 5,
  UI_WINOBJ_LEFT_DOWN = 6,
  UI_WINOBJ_LEFT_DRAG = 7,
  UI_WINOBJ_LEFT_UP = 8,
  UI_WINOBJ_MIDDLE_DOWN = 9,
  UI_WINOBJ_MIDDLE_DRAG = 10,
  UI_WINOBJ_MIDDLE_UP = 11,
  UI_WINOBJ_RIGHT_DOWN = 12,
  UI_WINOBJ_RIGHT_DRAG = 13,
  UI_WINOBJ_RIGHT_UP = 14,
  UI_WINOBJ_RESIGN_GRAB = 15,
  UI_WINOBJ_SCROLL_WHEEL = 16,
  UI_WINOBJ_FOCUS_IN = 17,
  UI_WINOBJ_FOCUS_OUT = 18,
  UI_WINOBJ_KEY_DOWN = 19,
  UI_WINOBJ_KEY_UP = 20,
};

struct ui_winobj_event_t {
  int type;
  ui_winobj_t* target;
  ui_gc_t gc;  // of a Paint event; its clip holds the area to paint
  LONG time;     // of the message, milliseconds
  int x, y;      // client coordinates of the target
  int detail;    // HitTest zone 0-9, or a crossing detail
  int buttons;   // 1 left, 2 middle, 4 right
  int key;       // the key back end's code
  int repeat;    // KeyDown of a key already down
  int scan;      // a key's scan code: tells the left and right Shift apart
};

using ui_winobj_method = void (*)(ui_winobj_t* object);
using ui_winobj_event_method = void (*)(ui_winobj_event_t* event);

/// The sixteen methods in slot order.
struct ui_winobj_methods {
  ui_winobj_method BeginMove, EndMove, Move, BeginResize, EndResize, Resize, Minimize, RestoreUp, Maximize,
      RestoreDown, Help, Close, Activate, Deactivate;
  ui_winobj_event_method HitTest, Event;
};

/// Creation flags.
constexpr unsigned UI_WINOBJ_SIZING_FRAME = 0x0001;
constexpr unsigned UI_WINOBJ_CUSTOM_FRAME = 0x0002;
constexpr unsigned UI_WINOBJ_DROP_SHADOW = 0x0004;
constexpr unsigned UI_WINOBJ_SAVE_UNDER = 0x0008;
constexpr unsigned UI_WINOBJ_SYSTEM_MENU = 0x0010;
constexpr unsigned UI_WINOBJ_CAPTION = 0x0020;
constexpr unsigned UI_WINOBJ_ICON = 0x0040;
constexpr unsigned UI_WINOBJ_APP_WINDOW = 0x0080;
constexpr unsigned UI_WINOBJ_ORDINARY = 0x0100;
constexpr unsigned UI_WINOBJ_MOVABLE = 0x0200;
constexpr unsigned UI_WINOBJ_WIDTH_RESIZABLE = 0x0400;
constexpr unsigned UI_WINOBJ_HEIGHT_RESIZABLE = 0x0800;
constexpr unsigned UI_WINOBJ_MINIMIZE_BOX = 0x1000;
constexpr unsigned UI_WINOBJ_MAXIMIZE_BOX = 0x2000;
constexpr unsigned UI_WINOBJ_HELP_BUTTON = 0x4000;
constexpr unsigned UI_WINOBJ_CLOSE_ITEM = 0x8000;

struct ui_winobj_t {
  const ui_winobj_t* templ;
  ui_winobj_methods m;
  HWND window;
  HINSTANCE instance;
  HWND window_copy;
  ui_winobj view;  // the root view hosted (the view tree's part)
  int inset_left, inset_top, inset_right, inset_bottom;
  ui_winobj_rect geometry;  // outer top-left corner, client size
  int min_width, min_height;
  HRGN shape;
  HCURSOR cursor;
  DBHandle small_icon, second_large_icon, large_icon;
  int hidden, disabled, moving, sizing, minimised, maximised, active;
  unsigned flags;
};

/// One row of the driver per display type.
struct ui_winobj_driver_t {
  void (*create)(ui_winobj_t* object, HWND parent);
  void (*destroy)(ui_winobj_t* object);
  ui_winobj_t* (*find)(HWND window);
  void (*set_position)(ui_winobj_t* object, int moved, int resized);
  void (*restack)(ui_winobj_t** objects, int count, int placement, ui_winobj_t* sibling);
  void (*set_region)(ui_winobj_t* object);
  void (*set_cursor)(ui_winobj_t* object);
  void (*show)(ui_winobj_t* object);
  void (*enable)(ui_winobj_t* object);
  void (*set_icon)(ui_winobj_t* object);
  void (*set_title)(ui_winobj_t* object, const char16_t* text);
  void (*minimize)(ui_winobj_t* object, int on);
  void (*maximize)(ui_winobj_t* object, int on);
  void (*set_system_menu)(ui_winobj_t* object, unsigned flags);
  void (*capture)(ui_winobj_t* object, int on);
  void (*activate)(ui_winobj_t* object);
  void (*redraw)(ui_winobj_t* object, HRGN region, int invalidate);
  void (*scroll)(ui_winobj_t* object, HRGN region, int dx, int dy);
  void (*popup_system_menu)(ui_winobj_t* object, const ui_winobj_rect* rect, int event_type);
  void (*start_track)(ui_winobj_t* object, int zone);
  void (*map_points)(ui_winobj_t* to, ui_winobj_t* from, int* x, int* y);
  void (*msg_info)(const MSG* m, ui_winobj_event_t* event);
  ui_winobj_t* (*window_at_point)(int x, int y);
};

// ---- Generic operations -----------------------------------------------------

ui_winobj_t* _ui_winobj_create(size_t size, const ui_winobj_methods* methods, unsigned flags, HWND parent);
void _ui_winobj_destroy(ui_winobj_t** object);
void _ui_winobj_set_position(ui_winobj_t* object, ui_winobj_rect rect);
void _ui_winobj_set_min_size(ui_winobj_t* object, int width, int height);
void _ui_winobj_restack(ui_winobj_t** objects, int count, int placement, ui_winobj_t* sibling);
void _ui_winobj_set_region(ui_winobj_t* object, HRGN region);
void _ui_winobj_set_cursor(ui_winobj_t* object, HCURSOR cursor);
void _ui_winobj_show(ui_winobj_t* object, int hidden);
void _ui_winobj_enable(ui_winobj_t* object, int enabled);
void _ui_winobj_set_icon(ui_winobj_t* object, DBHandle small_image, DBHandle second_large, DBHandle large_image);
void _ui_winobj_set_title(ui_winobj_t* object, const char16_t* text);
void _ui_winobj_minimize(ui_winobj_t* object, int on);
void _ui_winobj_maximize(ui_winobj_t* object, int on);
void _ui_winobj_set_system_menu(ui_winobj_t* object, unsigned flags);
void _ui_winobj_set_grab(ui_winobj_t* object, int on);
ui_winobj_t* _ui_winobj_get_grab();
void _ui_winobj_activate(ui_winobj_t* object);
void _ui_winobj_invalidate(ui_winobj_t* object, HRGN region);
void _ui_winobj_validate(ui_winobj_t* object, HRGN region);
void _ui_winobj_scroll(ui_winobj_t* object, HRGN region, int dx, int dy);
void _ui_winobj_popup_system_menu(ui_winobj_t* object, const ui_winobj_rect* rect, int event_type);
void _ui_winobj_start_track(ui_winobj_t* object, int zone);
void _ui_winobj_map_points(ui_winobj_t* to, ui_winobj_t* from, int* x, int* y);
void _ui_winobj_msg_info(const MSG* m, ui_winobj_event_t* event);
ui_winobj_t* _ui_winobj_at_point(int x, int y);
void _ui_winobj_dispatch_event(ui_winobj_event_t* event);
ui_winobj_t* _ui_winobj_event_window(const ui_winobj_event_t* event);
void _ui_winobj_set_key_focus(ui_winobj_t* object, int on);
ui_winobj_t* _ui_winobj_get_key_focus();
LONG _ui_winobj_event_time();
void _ui_winobj_set_event_hook(int (*hook)(ui_winobj_event_t* event, void* data), void* data);
/// The object a window belongs to, or null.
ui_winobj_t* _ui_winobj_find(HWND window);
/// The window object that holds a view tree's part.
inline ui_winobj_t* _ui_winobj_of_view_part(ui_winobj* part) {
  return part == nullptr ? nullptr
                         : reinterpret_cast<ui_winobj_t*>(reinterpret_cast<char*>(part) - offsetof(ui_winobj_t, view));
}

// ---- The Windows row --------------------------------------------------------

/// The window procedure of the five classes.
LRESULT _uint_winobj_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
void _uint_winobj_msg_info(const MSG* m, ui_winobj_event_t* event);
const ui_winobj_driver_t* _uint_winobj_driver();
