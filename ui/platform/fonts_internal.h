// The font back end: one row per display type (0 no graphics, 2 Windows;
// rows 1 and 3 refuse).
#pragma once

#include "uiplatform/fonts.h"

struct ui_font_backend_t {
  /// Adds the installed fonts to the database.
  int (*enumerate)();
  /// Fills the role table with the system fonts.
  int (*system_fonts)(ui_font_role_t* roles);
  /// Character width, line height and ascent of a native font.
  int (*metrics)(void* native, int* width, int* height, int* ascent);
  /// A native font of a description (may be null), style word and size.
  void* (*create)(const void* description, int style, double size);
  int (*destroy)(void* native);
  /// Family name (static buffer), style word and size of a native font.
  int (*describe)(void* native, const char** name, int* style, double* size);
  /// Fills the role table again after a change of the system's settings.
  int (*reload_system_fonts)(ui_font_role_t* roles);
};

const ui_font_backend_t& ui_font_backend();
/// The Windows row.
extern const ui_font_backend_t g_uint_font_backend;
/// The option that makes native fonts antialiased.
bool uint_fonts_antialiased();
