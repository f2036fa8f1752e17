// Pixel routines the image operations share: drawing a picture into a
// pixel buffer stretched or tiled and nine-sliced by sizing margins, the
// piece blitter underneath it, one row of any depth as red, green, blue
// (and alpha) bytes, and the simplification of a 32-bit reader result.
#pragma once

#include <cstdint>

#include "uistyles/images.h"

/// Sizing margins of a nine-sliced picture.
struct ui_image_margins_t {
  int left, top, right, bottom;
};

/// Draws the whole source (size->width x size->height units) into dest;
/// only units inside visible (dest when null) are written. Modes per
/// direction: 0 stretch, 1 tile. unit_code: 0, 1 or 2 for units of 1, 2 or 4
/// bytes. 0.
int _ui_image_stretch_into(uint8_t* buffer, int stride, const ui_image_rect_t* dest, const uint8_t* source,
                           int source_stride, const ui_image_rect_t* size, const ui_image_rect_t* visible,
                           const ui_image_margins_t* margins, int h_mode, int v_mode, int unit_code);

/// One piece: type 0 stretches both ways, 1 tiles horizontally, 2 tiles
/// vertically, 3 tiles both ways; other types draw nothing.
void _ui_image_blit_piece(uint8_t* buffer, int stride, int x, int y, int width, int height, const uint8_t* source,
                          int source_stride, int sx, int sy, int sw, int sh, const ui_image_rect_t& visible, int type,
                          int unit_code);

/// Writes count pixels of depth from *source as 24-bit (red, green, blue)
/// or 32-bit (red, green, blue, alpha) output and advances *source.
void _ui_image_row_to_rgb(uint8_t* output, int bits, const uint8_t** source, int depth, int count);

/// A depth-32 reader result whose alpha is only 0 or 255 becomes depth 1
/// (only transparent, 0, 0, 1 and white pixels) or depth 24. 0, or -1 when
/// memory runs out.
int _ui_image_simplify_result(ui_image_desc_t* desc);
