// drawtext: a text as the platform's DrawTextW draws it, black on white in
// the default GUI font, kept as an RGB PNG file; what a screenshot of our
// windows is compared with.
//   drawtext FILE TEXT   (TEXT in UTF-8, drawn on one line, '&' as itself)
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "plat/gdi.h"
#include "plat/text.h"

// Measures the text first, then draws it into a memory bitmap of exactly that size and hands the
// pixels to libpng. The same device context, font and format flags serve both passes, so the
// measured box fits the drawing. Exit code 2 means wrong arguments, 1 a bitmap or file that could
// not be made.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: drawtext FILE TEXT\n");
    return 2;
  }
  const std::u16string text = plat::to_utf16(argv[2]);
  HDC dc = CreateCompatibleDC(nullptr);
  // Holds the previously selected font, put back before the context is deleted.
  HGDIOBJ font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  RECT size{0, 0, 0, 0};
  const UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_TOP;
  DrawTextW(dc, text.c_str(), -1, &size, format | DT_CALCRECT);
  // A side measured as 0 becomes 1, since a bitmap needs non-zero sides.
  const int width = size.right > 0 ? size.right : 1, height = size.bottom > 0 ? size.bottom : 1;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP picture = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (picture == nullptr || bits == nullptr) {
    std::fprintf(stderr, "drawtext: no picture\n");
    return 1;
  }
  HGDIOBJ old = SelectObject(dc, picture);
  RECT all{0, 0, width, height};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &all, white);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  DrawTextW(dc, text.c_str(), -1, &all, format);
  // GDI may batch drawing calls; they must be finished before the bitmap's memory is read
  // directly.
  GdiFlush();
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  const auto* pixels = static_cast<const unsigned*>(bits);
  // Rows of 32-bit pixels have no padding, so one index runs through the whole picture: 0x00112233
  // becomes bytes 11, 22, 33.
  for (size_t i = 0; i < static_cast<size_t>(width) * static_cast<size_t>(height); ++i) {
    rgb[i * 3] = static_cast<unsigned char>(pixels[i] >> 16);
    rgb[i * 3 + 1] = static_cast<unsigned char>(pixels[i] >> 8);
    rgb[i * 3 + 2] = static_cast<unsigned char>(pixels[i]);
  }
  // A bitmap still selected into a context cannot be deleted.
  SelectObject(dc, old);
  SelectObject(dc, font);
  DeleteObject(picture);
  DeleteObject(white);
  DeleteDC(dc);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  if (png_image_write_to_file(&image, argv[1], 0, rgb.data(), 0, nullptr) == 0) {
    std::fprintf(stderr, "drawtext: %s\n", image.message);
    return 1;
  }
  return 0;
}
