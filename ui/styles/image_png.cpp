// PNG through libpng: one image stream read onto a canvas, and
// images written as 8-bit RGB or RGBA. No exception or C++ object crosses
// libpng's error jumps: the functions that set a recovery point hold only
// plain values, and their buffers are released on the way out.
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "image_internal.h"
#include "rtlcore/memmgr.h"
#include "uistyles/image_formats.h"
#include "uistyles/image_rows.h"

namespace {

// Cursor over the caller's bytes, advanced by read_data; it owns nothing.
struct input {
  const uint8_t* at;
  size_t left;
};

// libpng calls this for each piece it needs. A short input must end in png_error, because the
// callback has no return value; that call jumps to the recovery point in decode and never comes
// back here.
void read_data(png_structp png, png_bytep out, png_size_t n) {
  auto* in = static_cast<input*>(png_get_io_ptr(png));
  if (n > in->left) png_error(png, "read past the end");
  std::memcpy(out, in->at, n);
  in->at += n;
  in->left -= n;
}

// A growing output buffer (malloc'd: it must survive a jump).
struct output {
  uint8_t* data;
  size_t size;
  size_t capacity;
};

void write_data(png_structp png, png_bytep bytes, png_size_t n) {
  auto* out = static_cast<output*>(png_get_io_ptr(png));
  if (out->size + n > out->capacity) {
    // Doubling keeps the number of reallocations low; a piece larger than that sets the capacity
    // itself. From 1024 bytes, a need of 3000 gives 3000, not 2048.
    size_t capacity = out->capacity * 2;
    if (capacity < out->size + n) capacity = out->size + n;
    auto* grown = static_cast<uint8_t*>(std::realloc(out->data, capacity));
    // A failed realloc leaves the old block alive in out->data, so _ui_png_write can still free it
    // after the jump.
    if (grown == nullptr) png_error(png, "out of memory");
    out->data = grown;
    out->capacity = capacity;
  }
  std::memcpy(out->data + out->size, bytes, n);
  out->size += n;
}
// The data goes to memory, so there is nothing to flush.
void flush_data(png_structp) {}

// libpng reports through these instead of writing to standard error.
void quiet_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void quiet_warning(png_structp, png_const_charp) {}

// Reads the image after the signature into canvas (4 bytes per pixel);
// 0, or -1. *rows and *canvas are freed by the caller.
int decode(input* in, ui_image_desc_t* desc, uint8_t** rows_out, uint8_t** canvas_out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning);
  if (png == nullptr) return -1;
  png_infop info = png_create_info_struct(png);
  // The null test comes first, so the recovery point is set only when both structures exist. Any
  // later png_error lands here with a nonzero value. Buffers allocated by then are stored through
  // the caller's pointers, so they are not lost in the jump.
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    return -1;
  }
  png_set_read_fn(png, in, read_data);
  // The input must start just after the eight signature bytes, which libpng is told not to expect.
  png_set_sig_bytes(png, 8);
  png_set_user_limits(png, UI_IMAGE_MAX_SIDE, UI_IMAGE_MAX_SIDE);
  png_read_info(png, info);
  const int color = png_get_color_type(png, info);
  const int bit_depth = png_get_bit_depth(png, info);
  // These requests bring every colour type to 8-bit samples: palettes become RGB, low grey depths
  // are widened, and a transparency chunk becomes an alpha channel.
  png_set_strip_16(png);
  if (color == PNG_COLOR_TYPE_PALETTE) png_set_expand(png);
  if (color == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) png_set_tRNS_to_alpha(png);
  png_set_interlace_handling(png);
  // Must follow the requests above, since the channel count and row size read below describe the
  // converted rows only after this call.
  png_read_update_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int channels = png_get_channels(png, info);
  const size_t row_bytes = png_get_rowbytes(png, info);
  if (!_ui_image_size_ok(width, height) || row_bytes < static_cast<size_t>(width) * channels) {
    // Reported as a libpng error so that the recovery point does the cleanup.
    png_error(png, "bad size");
  }
  *rows_out = static_cast<uint8_t*>(getmem_null(row_bytes * height + height * sizeof(png_bytep)));
  *canvas_out = static_cast<uint8_t*>(getmem_null(static_cast<size_t>(width) * height * 4));
  if (*rows_out == nullptr || *canvas_out == nullptr) png_error(png, "out of memory");
  // The row pointers share the block with the rows and start right behind the last one, so a
  // single free releases both.
  auto** pointers = reinterpret_cast<png_bytep*>(*rows_out + row_bytes * height);
  for (png_uint_32 y = 0; y < height; ++y) pointers[y] = *rows_out + row_bytes * y;
  png_read_image(png, pointers);
  png_read_end(png, nullptr);
  // Nothing after this line may raise a libpng error, because the structure holding the recovery
  // point is gone.
  png_destroy_read_struct(&png, &info, nullptr);
  for (png_uint_32 y = 0; y < height; ++y) {
    const uint8_t* s = *rows_out + row_bytes * y;
    uint8_t* d = *canvas_out + static_cast<size_t>(y) * width * 4;
    for (png_uint_32 x = 0; x < width; ++x, s += channels, d += 4) {
      if (channels == 4) {
        std::memcpy(d, s, 4);
      } else if (channels == 3) {
        std::memcpy(d, s, 3);
        // The flag for a direct colour in the four-byte depth 24 pixel.
        d[3] = 1;
      } else {
        // Grey, and grey with alpha: the alpha is not kept.
        d[0] = d[1] = d[2] = s[0];
        d[3] = 1;
      }
    }
  }
  desc->flags = 0x17;
  desc->width = static_cast<int>(width);
  desc->height = static_cast<int>(height);
  // Only four channels keep their alpha and become depth 32.
  desc->depth = channels == 4 ? 32 : 24;
  return 0;
}

// The row buffer is scratch for one converted line and must hold four bytes per pixel. The output
// and the row belong to the caller, so an error jump only has to destroy the libpng structures.
int encode(const ui_image_desc_t* desc, int bits, output* out, uint8_t* row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning);
  if (png == nullptr) return -1;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    return -1;
  }
  png_set_write_fn(png, out, write_data, flush_data);
  png_set_IHDR(png, info, static_cast<png_uint_32>(desc->width), static_cast<png_uint_32>(desc->height), 8,
               bits == 24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const int unit = _ui_image_pixel_size(desc->depth);
  const auto* px = static_cast<const uint8_t*>(desc->pixels);
  for (int y = 0; y < desc->height; ++y) {
    const uint8_t* in = px + static_cast<size_t>(y) * desc->width * unit;
    // Depth 32 pixels already have the RGBA layout of the file and are written without a copy.
    if (desc->depth == 32 && bits == 32) {
      png_write_row(png, const_cast<png_bytep>(in));
    } else {
      _ui_image_row_to_rgb(row, bits, &in, desc->depth, desc->width);
      png_write_row(png, row);
    }
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return 0;
}

}  // namespace

// The bytes must start after the signature, as decode requires. On success desc->pixels is a new
// block for the caller to free; on failure the canvas is freed and the descriptor reset, since
// decode may have stopped halfway.
int _ui_png_decode(const uint8_t* bytes, size_t size, ui_image_desc_t* desc) {
  if (bytes == nullptr || desc == nullptr) return -1;
  *desc = ui_image_desc_t{0, 0, 0, 0, -1, -1, nullptr};
  input in{bytes, size};
  uint8_t* rows = nullptr;
  uint8_t* canvas = nullptr;
  const int r = decode(&in, desc, &rows, &canvas);
  freemem(rows);
  if (r != 0) {
    freemem(canvas);
    *desc = ui_image_desc_t{0, 0, 0, 0, -1, -1, nullptr};
    return -1;
  }
  desc->pixels = canvas;
  return 0;
}

int _ui_png_write(const ui_image_desc_t* desc, int bits, uint8_t** data, size_t* size) {
  if (desc == nullptr || data == nullptr || size == nullptr || desc->pixels == nullptr ||
      _ui_image_byte_count(desc->width, desc->height, desc->depth) == 0 || (bits != 24 && bits != 32)) {
    return -1;
  }
  // This buffer comes from malloc because write_data grows it with realloc; it must not be mixed
  // with getmem_null blocks.
  output out{static_cast<uint8_t*>(std::malloc(1024)), 0, 1024};
  auto* row = static_cast<uint8_t*>(getmem_null(static_cast<size_t>(desc->width) * 4));
  int r = out.data != nullptr && row != nullptr ? encode(desc, bits, &out, row) : -1;
  freemem(row);
  if (r == 0) {
    // The caller gets a copy from getmem_null, as the other writers return, and the out parameters
    // change only if that copy exists.
    auto* copy = static_cast<uint8_t*>(getmem_null(out.size));
    if (copy != nullptr) {
      std::memcpy(copy, out.data, out.size);
      *data = copy;
      *size = out.size;
    } else {
      r = -1;
    }
  }
  std::free(out.data);
  return r;
}

int _ui_image_png_write(const char* /*name*/, const ui_image_desc_t* desc, uint8_t** bytes, size_t* length) {
  if (desc == nullptr) return -1;
  const int a = _ui_image_analysis(desc);
  const bool hot = (desc->flags & UI_IMG_HOTSPOT) != 0 && desc->hot_x >= 0 && desc->hot_y >= 0;
  // Transparency is no reason for a strict refusal here, unlike in PCX, because the file can carry
  // alpha.
  if ((desc->flags & UI_IMG_STRICT) != 0 && ((a & UI_IMAGE_NO_ROLE_COLORS) == 0 || hot)) return -1;
  // An opaque image of depth 8 is written as RGB, while depth 1 and depth 32 are written with
  // alpha even when opaque.
  const int bits = (a & UI_IMAGE_OPAQUE) != 0 && desc->depth != 1 && desc->depth != 32 ? 24 : 32;
  return _ui_png_write(desc, bits, bytes, length);
}
