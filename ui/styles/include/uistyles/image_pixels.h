// Depth conversion and resampling of image pixels (formats of
// uistyles/images.h). Each function frees its input buffer when it returns
// a new one.
#pragma once

#include <cstdint>

#include "uistyles/images.h"

struct ui_image_convert_t {
  int from;
  int to;
  uint8_t* pixels;
  uint8_t* out;  // the result: a new buffer, or pixels changed in place
  int width;
  int height;
  int dither;
};
/// Converts between depths; the depth reached, or -1 when the conversion is
/// not available or memory runs out (the input is then kept).
int _ui_image_convert_depth(ui_image_convert_t* c);

struct ui_image_resample_t {
  const ui_image_desc_t* desc;  // depth and flags (UI_IMG_SCALE, UI_IMG_SMOOTH)
  int source_width, source_height;
  int target_width, target_height;
  uint8_t* pixels;
  uint8_t* out;
};
/// Crops or pads, or with UI_IMG_SCALE resamples; 0, or -1 when the
/// resampling is not available or memory runs out (the input is then kept).
int _ui_image_resample(ui_image_resample_t* r);

/// Shrinks desc's sw x sh pixels (of its depth) to tw x th, neither side
/// larger: repeated columns and rows go first, and where pixels meet the
/// most important one stays. desc gets the new pixels and size; 0, or -1.
int _ui_image_shrink(ui_image_desc_t* desc, int sw, int sh, int tw, int th);

/// Bicubic resampling of depth-32 pixels, per channel including alpha.
void _ui_image_bicubic(uint8_t* target, int tw, int th, const uint8_t* source, int sw, int sh);
/// Box averaging of depth-32 pixels by the integer factors sw / tw and
/// sh / th, weighted by alpha; target may be source.
void _ui_image_box_reduce(uint8_t* target, int tw, int th, const uint8_t* source, int sw, int sh);

/// The octree palette of depth-32 pixels: at most max_colors entries (up to
/// 256) from a tree of levels (1 to 8) levels; without keep_transparent the
/// last entry is reserved for transparent pixels and stays 0. Each pixel's
/// red, green and blue become its palette colour (alpha is kept; without
/// keep_transparent a pixel of alpha 0 takes the reserved entry). palette
/// gets red, green, blue, alpha per entry (room for 256). The number of
/// entries, or -1.
struct ui_image_quantize_t {
  int width;
  int height;
  uint8_t* pixels;
  int max_colors;
  int levels;
  int keep_transparent;
  uint8_t* palette;
};
int _ui_image_quantize(ui_image_quantize_t* q);

/// Reduces width x height pixels of source depth 24 or 32 to a new buffer
/// of one byte per pixel (255 transparent): target code 1, 2 or 3 gives
/// indexes of that depth's palette, 4 or 8 the 16 basic colours (8 keeps
/// role colours), 16 the display's 256 slots (the colour cube and the
/// basic colours; role colours in their basic colour's slot). With out
/// null (target code 16 only) the pixels are rewritten in place as depth-24
/// pixels: index pixels of basic colours, RGB pixels of cube colours.
/// dither spreads the error (Floyd-Steinberg). 0, or -1 for another target
/// code or when memory runs out.
int _ui_image_reduce_colors(int width, int height, int depth, uint8_t* pixels, int target, int dither,
                            uint8_t** out);
/// The colour of each of the display's 256 slots as a direct RGB colour.
void _ui_image_display_palette(int* colors);
/// The basic colour (0 to 15) that toolkit colour index stands for on a
/// 16-colour display; 255 for indexes past the role colours.
int _ui_image_vga_map(int index);
