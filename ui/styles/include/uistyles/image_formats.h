// Image format entries: readers turn bytes in memory into descriptions,
// writers turn a description into file bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uistyles/images.h"

/// A reader: 0 with desc filled (flags 0x17, new getmem pixels the caller
/// owns), -2 when the bytes are not of its format, -1 when they are but
/// cannot be read. It advances *bytes and *length past what it read.
using ui_image_reader = int (*)(const uint8_t** bytes, size_t* length, ui_image_desc_t* desc, int* delay,
                                void** more);
/// A writer: 0 with new getmem bytes and their length, or -1 when the image
/// cannot be stored in its format.
using ui_image_writer = int (*)(const char* name, const ui_image_desc_t* desc, uint8_t** bytes, size_t* length);

/// ZSoft PCX, versions 0 to 5.
int _ui_image_pcx_read(const uint8_t** bytes, size_t* length, ui_image_desc_t* desc, int* delay, void** more);
int _ui_image_pcx_write(const char* name, const ui_image_desc_t* desc, uint8_t** bytes, size_t* length);
/// Windows BMP, uncompressed, 1, 24 or 32 bits.
int _ui_image_bmp_write(const char* name, const ui_image_desc_t* desc, uint8_t** bytes, size_t* length);
/// PNG: the first image of a file, depth 32 with alpha, else 24.
int _ui_image_png_read(const uint8_t** bytes, size_t* length, ui_image_desc_t* desc, int* delay, void** more);
/// PNG of 8-bit RGB (bits 24) or RGBA (bits 32); 0, or -1.
int _ui_png_write(const ui_image_desc_t* desc, int bits, uint8_t** data, size_t* size);
/// The PNG writer entry: RGB for an opaque image of a depth other than 1
/// and 32, else RGBA.
int _ui_image_png_write(const char* name, const ui_image_desc_t* desc, uint8_t** bytes, size_t* length);
/// GIF 87a and 89a: one frame per call on a canvas of the logical screen
/// (depth 24), *more set while further frames follow.
int _ui_image_gif_read(const uint8_t** bytes, size_t* length, ui_image_desc_t* desc, int* delay, void** more);
/// The GIF header into the decoder's state; 0, -2 for other bytes, -1.
int _ui_gif_read_header(const uint8_t** bytes, size_t* length, void* unused);
/// The next frame onto a copy of base (or a fresh canvas); 0 or -1.
int _ui_gif_read_frame(const uint8_t** bytes, size_t* length, const uint8_t* base, ui_image_desc_t* frame,
                       int* delay, int* disposal);
/// The pixel rows of a DIB: the colour table at `at` (1 << bits entries,
/// at most colors_used when that is positive), the bits at at + offset
/// (after the table when offset is not positive), rows bottom-up for a
/// positive height, each padded to 4 bytes; nothing is read at or past end.
/// desc gives width and height and gets depth 24 (32 for 32 bits) and the
/// pixels; `at` moves past the bits. 0, or -1.
struct ui_bmp_rows_t {
  const uint8_t* at;
  const uint8_t* end;
  int planes;
  int bits;
  int force_opaque;
  int colors_used;
  int64_t offset;
  ui_image_desc_t* desc;
};
int _ui_bmp_decode_rows(ui_bmp_rows_t* rows);
/// Uncompressed BMP files of 1, 4, 8, 24 and 32 bits.
int _ui_image_bmp_read(const uint8_t** bytes, size_t* length, ui_image_desc_t* desc, int* delay, void** more);
/// ICO and CUR: first the 32 x 32 image (else the last), then every image
/// in directory order as a further frame; a cursor's hot spot from its
/// directory entry.
int _ui_image_ico_read(const uint8_t** bytes, size_t* length, ui_image_desc_t* desc, int* delay, void** more);
/// JPEG through libjpeg: depth 24, grey as equal channels.
int _ui_jpeg_read(const uint8_t* bytes, size_t size, ui_image_desc_t* desc);
int _ui_image_jpeg_read(const uint8_t** bytes, size_t* length, ui_image_desc_t* desc, int* delay, void** more);
/// JPEG of quality 100; the writer entry refuses, when strict, what JPEG
/// cannot hold exactly.
int _ui_jpeg_write(const ui_image_desc_t* desc, uint8_t** data, size_t* size);
int _ui_image_jpeg_write(const char* name, const ui_image_desc_t* desc, uint8_t** bytes, size_t* length);
/// TIFF is recognised and turned away (-1), so that no later reader tries it.
int _ui_image_tiff_read(const uint8_t** bytes, size_t* length, ui_image_desc_t* desc, int* delay, void** more);
/// An icon (cursor 0) or cursor (1) file of one palette DIB: 4 bits below
/// depth 8, else 8 bits (deep images quantized to 255 colours); 0, or -1.
int _ui_ico_write_bmp(const ui_image_desc_t* desc, int cursor, uint8_t** data, size_t* size);
/// An icon or cursor file holding one PNG; 0, or -1.
int _ui_ico_write_png(const ui_image_desc_t* desc, int cursor, uint8_t** data, size_t* size);
/// The writer entries of ICO and CUR (DIB) and of ICO and CUR holding PNG.
int _ui_image_ico_write(const char* name, const ui_image_desc_t* desc, uint8_t** bytes, size_t* length);
int _ui_image_cur_write(const char* name, const ui_image_desc_t* desc, uint8_t** bytes, size_t* length);
int _ui_image_ico_png_write(const char* name, const ui_image_desc_t* desc, uint8_t** bytes, size_t* length);
int _ui_image_cur_png_write(const char* name, const ui_image_desc_t* desc, uint8_t** bytes, size_t* length);
