// PNG snapshots of window pictures, written with libpng.
#include <png.h>

#include <cstdio>
#include <memory>

#include "plat/gdi.h"

namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

bool plat::snapshot_png(HWND window, bool whole, const char* path) {
  Pixels px;
  if (path == nullptr || !window_pixels(window, whole, px) || px.width <= 0 || px.height <= 0) return false;
  bool opaque = true;
  for (uint32_t v : px.argb) opaque = opaque && (v >> 24) == 0xFF;
  const int channels = opaque ? 3 : 4;
  std::vector<png_byte> rows(static_cast<size_t>(px.width) * static_cast<size_t>(px.height) * channels);
  size_t at = 0;
  for (uint32_t v : px.argb) {
    rows[at++] = static_cast<png_byte>(v >> 16);
    rows[at++] = static_cast<png_byte>(v >> 8);
    rows[at++] = static_cast<png_byte>(v);
    if (!opaque) rows[at++] = static_cast<png_byte>(v >> 24);
  }
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path, "wb"));
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<png_bytep> row_ptrs(static_cast<size_t>(px.height));
  for (int y = 0; y < px.height; ++y)
    row_ptrs[static_cast<size_t>(y)] = rows.data() + static_cast<size_t>(y) * px.width * channels;
  // libpng reports errors by long jump; nothing with a destructor is made
  // between here and the end.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(px.width), static_cast<png_uint_32>(px.height), 8,
               opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  png_write_image(png, row_ptrs.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fflush(file.get()) == 0;
}
