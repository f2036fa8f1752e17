// Toolkit colours: an index into the 256-entry colour table of the
// kernel's colour database, or a flagged RGB value (0x01BBGGRR). The table
// follows the system colours, user colours, entry copies and the current
// colour scheme; schemes are stored in the database and read and written
// as text. Toolkit thread only.
#pragma once

#include <cstdint>

#include "plat/gdi.h"
#include "uikernel/fonts.h"

constexpr int UI_COLOR_FLAG = 0x01000000;
constexpr int UI_COLOR_TRANSPARENT_FLAGS = 0x03000000;
/// What 255 and -1 stand for when converted.
constexpr int UI_COLOR_STAND_IN = 0x01A5ECFD;
constexpr int UI_COLOR_ENTRIES = 256;

/// Entries of the colour table with a meaning of their own: 0-15 hold the
/// basic colours, the window colours start at 16, the user colours at 128;
/// 255 stands for no colour (see through).
enum ui_color_entry : int {
  UI_COLOR_FIRST_WINDOW = 16,
  UI_COLOR_VERY_LIGHT_SHADOW = 16,
  UI_COLOR_LIGHT_SHADOW = 17,
  UI_COLOR_DARK_SHADOW = 18,
  UI_COLOR_VERY_DARK_SHADOW = 19,
  UI_COLOR_WINDOW_TEXT = 21,
  UI_COLOR_SUNKEN_BACKGROUND = 22,
  UI_COLOR_LINK_TEXT = 42,
  UI_COLOR_FIRST_USER = 128,
  UI_COLOR_NONE = 255,
};

/// A scheme: its name, 8 user colours (flagged RGB; the first 0x01000000
/// ends the list) and the 29 window colours of entries 16-44 (an entry
/// 0-15, 0x80-0x87 a user colour of the scheme, or a flagged RGB).
struct ui_color_scheme_t {
  const char* name;
  int user[UI_SCHEME_USER_COLORS];
  int window[UI_SCHEME_WINDOW_COLORS];
};

/// The back end by display type: 7 slots.
struct ui_color_backend_t {
  int (*setup)(void* data, void* palette, int* native_basic, int* palette_indexes);
  int (*read_system)(int* table);
  int (*native_of_rgb)(void* data, void* palette, int previous, int rgb, int set);
  int (*rgb_of_native)(void* data, void* palette, int native, int* out);
  int (*apply_scheme)(const ui_color_scheme_t* scheme);
  int (*system_scheme)(const char** name);
  int (*high_contrast)();
};
const ui_color_backend_t& _ui_color_backend_row(int display_type);

int _ui_color_init_system();
/// The native value GDI draws with.
COLORREF _ui_color_to_rgb(int color);
int _ui_color_by_index(int index, int* rgb);
int _ui_color_native_of(int native);
int _ui_color_set_user(int index, int rgb);
/// Entry `entry` shows entry `shown`.
int _ui_color_copy_entry(int entry, int shown);
int _ui_color_reset_entry(int entry);
int _ui_color_is_modified(int entry);
int _ui_color_default_refs(int* refs);
int _ui_color_build_palette(RGBQUAD* table, uint8_t* identity, int* basic_and_user, int* user,
                            int* cube);
int _ui_color_scheme_select(const char* name);
int _ui_color_scheme_name(const char** out);
int _ui_high_contrast_in_effect(int system);
int _ui_color_scheme_is_high_contrast(const char* name);
/// The number of schemes; their names, sorted, in *names (a getmem block).
int _ui_color_scheme_names(const char*** names);
int _ui_color_scheme_get_colors(ui_color_scheme_t* scheme);
int _ui_color_scheme_save(const ui_color_scheme_t* scheme);
int _ui_color_scheme_delete(const char* name);
int _ui_color_scheme_flags(const char* name);
/// Moves *cursor past the scheme read.
int _ui_color_scheme_parse(const char** cursor, ui_color_scheme_t* out);
/// *out: an allocated text (getmem).
int _ui_color_scheme_write(const ui_color_scheme_t* scheme, char** out);
void _ui_color_mark_changed();
/// The change marks: bit 0 colours, bit 1 looks; cleared with clear.
int _ui_color_changes(int clear);
int _ui_color_apply_changes();
/// The WM_SYSCOLORCHANGE handler.
LRESULT _ui_color_system_changed(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
/// Forgets the table's cache and the current scheme (toolkit end, tests).
void _ui_color_reset();
/// Shows a scheme's colours while on is non-zero; 0 puts the table back.
int uint_color_scheme_temp(const char* name, int on);
/// Installs the colour rows of the kernel's global, start and window tables.
void _ui_color_install_rows();
