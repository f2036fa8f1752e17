// Bitmaps: monochrome and 32-bit device bitmaps and DIB sections.
#include <cstring>

#include "gdi_internal.h"
#include "plat/error.h"

using namespace gdi;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Checked sizes: both sides positive, within the caps.
bool size_ok(long long w, long long h) {
  return w > 0 && h > 0 && w <= kMaxBitmapSide && h <= kMaxBitmapSide && w * h <= kMaxBitmapPixels;
}

HBITMAP make_bitmap(int w, int h, bool mono, bool section, bool bottom_up, void** bits) {
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  std::unique_ptr<uint32_t[]> pixels(new (std::nothrow) uint32_t[n]());
  if (!pixels) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Lock g(table().lock);
  HGDIOBJ handle;
  Bitmap& b = create(Kind::Bitmap, &handle).bitmap;
  b.width = w;
  b.height = h;
  b.mono = mono;
  b.section = section;
  b.bottom_up = bottom_up;
  b.own = std::move(pixels);
  if (bits != nullptr) *bits = b.own.get();
  return static_cast<HBITMAP>(handle);
}

}  // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits) {
  if (!size_ok(width, height) || planes != 1 || (bpp != 1 && bpp != 32)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  void* out = nullptr;
  HBITMAP h = make_bitmap(width, height, bpp == 1, false, false, &out);
  if (h == nullptr || bits == nullptr) return h;
  auto* px = static_cast<uint32_t*>(out);
  const auto* src = static_cast<const uint8_t*>(bits);
  if (bpp == 32) {
    const auto* s32 = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < static_cast<size_t>(width) * static_cast<size_t>(height); ++i) px[i] = s32[i];
    return h;
  }
  // Rows of 1-bit pixels padded to 16 bits, the high bit first.
  const size_t row_bytes = (static_cast<size_t>(width) + 15) / 16 * 2;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool on = (src[static_cast<size_t>(y) * row_bytes + static_cast<size_t>(x) / 8] >> (7 - x % 8)) & 1;
      px[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = on ? 0xFFFFFF : 0;
    }
  return h;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  {
    Lock g(table().lock);
    if (find_dc(dc) == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
  }
  if (width == 0 && height == 0) return make_bitmap(1, 1, true, false, false, nullptr);
  if (!size_ok(width, height)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return make_bitmap(width, height, false, false, false, nullptr);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  if (bits != nullptr) *bits = nullptr;
  if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const long long height = h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight;
  bool ok = h.biSize >= sizeof(BITMAPINFOHEADER) && h.biPlanes == 1 && h.biBitCount == 32 &&
            size_ok(h.biWidth, height) && (h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS);
  if (ok && h.biCompression == BI_BITFIELDS) {
    DWORD masks[3];
    std::memcpy(masks, info->bmiColors, sizeof masks);
    ok = masks[0] == 0x00FF0000 && masks[1] == 0x0000FF00 && masks[2] == 0x000000FF;
  }
  if (!ok) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return make_bitmap(h.biWidth, static_cast<int>(height), false, true, h.biHeight > 0, bits);
}

HBITMAP plat::top_down_section(HDC dc, int width, int height, uint32_t** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* p = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
  *bits = static_cast<uint32_t*>(p);
  return bitmap;
}

int GetObjectW(HGDIOBJ object, int size, LPVOID out) {
  Lock g(table().lock);
  Object* o = find_any(object);
  if (o == nullptr || size < 0) return 0;
  if (o->kind == Kind::Bitmap) {
    const Bitmap& b = o->bitmap;
    BITMAP bm{};
    bm.bmWidth = b.width;
    bm.bmHeight = b.height;
    bm.bmPlanes = 1;
    bm.bmBitsPixel = b.mono ? 1 : 32;
    bm.bmWidthBytes = b.mono ? (b.width + 15) / 16 * 2 : b.width * 4;
    bm.bmBits = b.section ? b.own.get() : nullptr;
    if (out == nullptr) return b.section ? static_cast<int>(sizeof(DIBSECTION)) : static_cast<int>(sizeof(BITMAP));
    if (b.section && size >= static_cast<int>(sizeof(DIBSECTION))) {
      DIBSECTION ds{};
      ds.dsBm = bm;
      ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
      ds.dsBmih.biWidth = b.width;
      ds.dsBmih.biHeight = b.bottom_up ? b.height : -b.height;
      ds.dsBmih.biPlanes = 1;
      ds.dsBmih.biBitCount = 32;
      ds.dsBmih.biCompression = BI_BITFIELDS;
      ds.dsBmih.biSizeImage = static_cast<DWORD>(b.width * b.height * 4);
      ds.dsBitfields[0] = 0x00FF0000;
      ds.dsBitfields[1] = 0x0000FF00;
      ds.dsBitfields[2] = 0x000000FF;
      std::memcpy(out, &ds, sizeof ds);
      return sizeof ds;
    }
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    std::memcpy(out, &bm, sizeof bm);
    return sizeof bm;
  }
  if (o->kind == Kind::Font) return font_object(*o->font, size, out);
  if (o->kind == Kind::Brush && (o->brush.type == Brush::Solid || o->brush.type == Brush::Null)) {
    if (out == nullptr) return sizeof(LOGBRUSH);
    if (size < static_cast<int>(sizeof(LOGBRUSH))) return 0;
    const LOGBRUSH lb{o->brush.type == Brush::Null ? BS_NULL : BS_SOLID, o->brush.color, 0};
    std::memcpy(out, &lb, sizeof lb);
    return sizeof lb;
  }
  return 0;
}
