// The text back end: one row per display type (0 no graphics, 2 Windows;
// rows 1 and 3 refuse).
#pragma once

#include <cstdint>
#include <vector>

#include "uiplatform/text.h"

/// A kerning pair, the amount in 1/16 pixel.
struct ui_kerning_pair_t {
  uint16_t first;
  uint16_t second;
  int32_t amount;
};

/// What drawing text takes of a graphic context: its device context, its
/// raster function, its depth in bits and its text and background colours.
struct ui_text_target_t {
  HDC dc;
  int rop2;
  int depth;
  COLORREF foreground;
  COLORREF background;
};

struct ui_text_backend_t {
  /// The font's kerning pairs in *pairs: 0 when the system applies them,
  /// -1 when there are none to apply.
  int (*kerning)(void* native, std::vector<ui_kerning_pair_t>* pairs);
  /// The extent of a code point drawn alone and drawn twice, in 1/16 pixel.
  int (*char_extent)(void* native, uint32_t code_point, int* extent, int* double_extent);
  /// Draws the text (already in visual order) into the rectangle.
  int (*draw)(const WCHAR* text, int flags, DBHandle font, POINT position, SIZE size, int alignment,
              const ui_text_target_t* target);
};

const ui_text_backend_t& ui_text_backend();
/// Forgets the font measured last (its entry ends with the fonts).
void uint_text_forget_fonts();
extern const ui_text_backend_t g_uint_text_backend;
