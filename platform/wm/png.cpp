// PNG snapshots of window pictures, written with libpng.
#include <png.h>

#include <cstdio>
#include <memory>

#include "plat/gdi.h"

namespace {

// Saves a window's picture as a PNG file. snapshot_png fetches the pixels, chooses RGB or RGBA,
// packs the bytes and row pointers, then opens the file, so a failed capture leaves an existing
// file untouched. write_png gets finished rows and owns nothing but the libpng structs.
struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

// libpng reports errors by long jump: nothing here changes after setjmp.
bool write_png(FILE* file, png_uint_32 width, png_uint_32 height, int color_type, png_bytepp rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // Covers both failures: a null png also leaves info null, and libpng's destroy call accepts a
  // pointer to a null struct.
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Level 1 trades file size for speed.
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool plat::snapshot_png(HWND window, bool whole, const char* path) {
  Pixels px;
  if (path == nullptr || !window_pixels(window, whole, px) || px.width <= 0 || px.height <= 0) return false;
  bool opaque = true;
  // One pixel such as 0x80102030 makes the whole picture RGBA.
  for (uint32_t v : px.argb) opaque = opaque && (v >> 24) == 0xFF;
  const int channels = opaque ? 3 : 4;
  // An opaque 3 by 2 picture takes 18 bytes; argb must hold no more than width * height pixels.
  std::vector<png_byte> rows(static_cast<size_t>(px.width) * static_cast<size_t>(px.height) * channels);
  size_t at = 0;
  for (uint32_t v : px.argb) {
    rows[at++] = static_cast<png_byte>(v >> 16);
    rows[at++] = static_cast<png_byte>(v >> 8);
    rows[at++] = static_cast<png_byte>(v);
    if (!opaque) rows[at++] = static_cast<png_byte>(v >> 24);
  }
  std::vector<png_bytep> row_ptrs(static_cast<size_t>(px.height));
  for (int y = 0; y < px.height; ++y)
    row_ptrs[static_cast<size_t>(y)] = rows.data() + static_cast<size_t>(y) * px.width * channels;
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path, "wb"));
  if (!file || !write_png(file.get(), static_cast<png_uint_32>(px.width), static_cast<png_uint_32>(px.height),
                          opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, row_ptrs.data()))
    return false;
  // FileCloser drops the result of fclose, so flushing here reports a late write error.
  return std::fflush(file.get()) == 0;
}
