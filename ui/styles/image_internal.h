// What the image files share inside the styles library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uistyles/images.h"

/// The largest width or height an image may have.
constexpr int UI_IMAGE_MAX_SIDE = 16384;
/// The most pixels an image may have (8192 x 8192): a few bytes of a file
/// can claim a picture that the canvases of an animation hold several times.
constexpr int64_t UI_IMAGE_MAX_PIXELS = int64_t{1} << 26;
/// The most canvases of an animation's size (four bytes a pixel) held at
/// once while its next frame is made, besides the frames given out: the
/// reader's last frame and the base of the next, the frame's own pixels and
/// its new canvas (or the copy the frame is simplified into).
constexpr size_t UI_IMAGE_FRAME_CANVASES = 4;
/// Whether a picture of width x height may be made.
inline bool _ui_image_size_ok(int64_t width, int64_t height) {
  return width >= 1 && height >= 1 && width <= UI_IMAGE_MAX_SIDE && height <= UI_IMAGE_MAX_SIDE &&
         width * height <= UI_IMAGE_MAX_PIXELS;
}

/// The back end's release of the native objects a reference holds (the
/// image, its mask and its extra object; its cursor). A row that is null
/// means no such objects were ever made.
struct ui_image_release_row {
  int (*free_objects)(ui_image_ref_t* ref);
  int (*free_cursor)(ui_image_ref_t* ref);
};
/// The row in place; the folder's layer registration (layer.cpp) sets it.
ui_image_release_row& _ui_image_release_row();

/// Bytes of width x height pixels of depth, or 0 when the size is empty or
/// too large (either side above 16384).
size_t _ui_image_byte_count(int width, int height, int depth);

/// The colour index that value stands for at depth (1 to 4: the depth's
/// fixed palette; deeper: the value itself).
int _ui_image_palette_color(int depth, int value);
/// The palette index of colour index color at depth (0 where the depth has
/// no such entry).
int _ui_image_palette_index(int depth, int color);
/// Red, green and blue of a colour index into out[0..2].
void _ui_image_color_rgb(int index, uint8_t* out);

/// Little-endian 16- and 32-bit fields of file bytes.
inline int _ui_image_le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
inline uint32_t _ui_image_le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
/// Stores a four-byte pixel word (lowest byte first).
inline void _ui_image_put_word(uint8_t* p, uint32_t w) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(w >> (8 * i));
}

/// A PNG stream after its signature decoded onto a canvas of its size
/// (flags 0x17; depth 32 with alpha, else 24); 0, or -1.
int _ui_png_decode(const uint8_t* bytes, size_t size, ui_image_desc_t* desc);
