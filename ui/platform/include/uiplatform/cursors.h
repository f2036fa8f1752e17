// The program-wide cursor by image name, hiding the pointer while the user
// types, the pointer's position, the extent of the current cursor, and the
// simulated pointer that moves instead of the real one while a trail plays
// in tutorial mode (option UI_SIMULATED_CURSOR beginning with "f" turns it
// off). A back end row per display type. Toolkit thread only.
#pragma once

#include "plat/window.h"

/// One row of the cursor back end.
struct ui_cursor_backend_t {
  int (*set_cursor)(HCURSOR cursor);
  int (*pointer_show)(HWND window, int show);
  int (*move_pointer)(int x, int y);
  int (*pointer_pos)(POINT* out);
  int (*cursor_extent)(int* left, int* top, int* right, int* bottom);
  int (*show_simulated)(const char* image);
  int (*move_simulated)(const char* image, int x, int y);
  int (*simulated_supported)();
};

int _ui_set_cursor_name(const char* name, int flags);
const char* _ui_get_cursor_name();
int _ui_get_cursor_pos(POINT* out);
int _ui_set_cursor_pos(int x, int y);
int _ui_pointer_hide(HWND window, int show);
int _ui_get_cursor_extent(int* left, int* top, int* right, int* bottom);
int _ui_use_simulated_cursor();
/// Ends the simulated pointer (bound to the end of trail playback).
void _ui_cursor_reset();
/// The hot spot of an image stored as a pixel index.
void _ui_cursor_hot_spot(int index, int width, int* x, int* y);
/// The simulated pointer's window, null before its first move.
HWND _ui_cursor_window();
/// Forgets the switch and the program-wide name (tests).
void _ui_cursor_forget();
