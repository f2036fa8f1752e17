// The image factory of resource DLLs: device-independent bitmaps become
// 32-bit sections, icon and cursor images icons made from their colour
// picture and mask. Every size is checked against the data before a byte
// is read.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fileaccess/resdll.h"
#include "plat/gdi.h"
#include "uiplatform/graphics.h"

namespace {

constexpr int kTypeCursor = 1;
constexpr int kTypeBitmap = 2;
constexpr int kTypeIcon = 3;

uint32_t img_get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t img_get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// A DIB read into top-down 0xAARRGGBB pixels.
struct img_dib {
  int width = 0;
  int height = 0;  // of the colour picture
  std::vector<uint32_t> argb;
  std::vector<uint8_t> mask;  // icons: 1 where the screen shows through, top-down
};

size_t img_stride(int width, int bits) {
  return (static_cast<size_t>(width) * static_cast<size_t>(bits) + 31) / 32 * 4;
}

// with_mask: the height counts the picture and the mask below it.
bool img_read_dib(const uint8_t* data, size_t size, bool with_mask, img_dib& out) {
  if (size < 40) return false;
  const uint32_t header = img_get32(data);
  const auto width = static_cast<int32_t>(img_get32(data + 4));
  auto height = static_cast<int32_t>(img_get32(data + 8));
  const uint16_t bits = img_get16(data + 14);
  const uint32_t compression = img_get32(data + 16);
  uint32_t colors = img_get32(data + 32);
  if (header < 40 || header > size || width <= 0 || width > 4096 || height == 0) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  if (compression != 0 && !(compression == 3 && bits == 32)) return false;
  const bool top_down = height < 0;
  if (top_down) height = -height;
  if (height > 8192) return false;
  if (with_mask) height /= 2;
  if (height <= 0) return false;
  if (bits <= 8 && (colors == 0 || colors > (1u << bits))) colors = 1u << bits;
  if (bits > 8) colors = 0;
  size_t at = header + (compression == 3 && header == 40 ? 12 : 0);
  const size_t palette_at = at;
  at += static_cast<size_t>(colors) * 4;
  const size_t stride = img_stride(width, bits);
  const size_t picture = stride * static_cast<size_t>(height);
  const size_t mask_stride = img_stride(width, 1);
  if (at > size || picture > size - at) return false;
  if (with_mask && mask_stride * static_cast<size_t>(height) > size - at - picture) return false;
  out.width = width;
  out.height = height;
  out.argb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = data + at + stride * static_cast<size_t>(top_down ? y : height - 1 - y);
    for (int x = 0; x < width; ++x) {
      uint32_t p = 0;
      if (bits == 32) {
        p = img_get32(row + static_cast<size_t>(x) * 4);
      } else if (bits == 24) {
        const uint8_t* q = row + static_cast<size_t>(x) * 3;
        p = q[0] | q[1] << 8 | q[2] << 16;
      } else {
        const size_t bit = static_cast<size_t>(x) * bits;
        const unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        if (index < colors) p = img_get32(data + palette_at + index * 4) & 0xFFFFFF;
      }
      out.argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = p;
    }
  }
  if (with_mask) {
    out.mask.assign(out.argb.size(), 0);
    const size_t mask_at = at + picture;
    for (int y = 0; y < height; ++y) {
      const uint8_t* row =
          data + mask_at + mask_stride * static_cast<size_t>(top_down ? y : height - 1 - y);
      for (int x = 0; x < width; ++x) {
        out.mask[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
            (row[x / 8] >> (7 - x % 8)) & 1;
      }
    }
  }
  return true;
}

HBITMAP img_section(const img_dib& d) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = d.width;
  info.bmiHeader.biHeight = -d.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr || bits == nullptr) return nullptr;
  std::memcpy(bits, d.argb.data(), d.argb.size() * 4);
  return bitmap;
}

HBITMAP img_mask(const img_dib& d) {
  const size_t stride = (static_cast<size_t>(d.width) + 15) / 16 * 2;
  std::vector<uint8_t> rows(stride * static_cast<size_t>(d.height), 0);
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) {
      if (d.mask[static_cast<size_t>(y) * static_cast<size_t>(d.width) + static_cast<size_t>(x)] !=
          0) {
        rows[stride * static_cast<size_t>(y) + static_cast<size_t>(x) / 8] |=
            static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  return CreateBitmap(d.width, d.height, 1, 1, rows.data());
}

HANDLE img_factory(int type, const void* data, DWORD size, DWORD /*version*/) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (bytes == nullptr) return nullptr;
  img_dib d;
  if (type == kTypeBitmap) return img_read_dib(bytes, size, false, d) ? img_section(d) : nullptr;
  if (type != kTypeIcon && type != kTypeCursor)
    return nullptr;  // the loader resolves a group directory to its image
  ICONINFO info{};
  info.fIcon = type == kTypeIcon ? TRUE : FALSE;
  if (type == kTypeCursor) {
    if (size < 4) return nullptr;
    info.xHotspot = img_get16(bytes);
    info.yHotspot = img_get16(bytes + 2);
    bytes += 4;
    size -= 4;
  }
  if (!img_read_dib(bytes, size, true, d)) return nullptr;
  if (type == kTypeIcon) {
    info.xHotspot = static_cast<DWORD>(d.width / 2);
    info.yHotspot = static_cast<DWORD>(d.height / 2);
  }
  info.hbmColor = img_section(d);
  info.hbmMask = img_mask(d);
  HICON icon =
      info.hbmColor != nullptr && info.hbmMask != nullptr ? CreateIconIndirect(&info) : nullptr;
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
  return icon;
}

}  // namespace

void _uint_install_image_factory() { resource_dll_set_image_factory(img_factory); }

HANDLE _uint_make_resource_image(int type, const void* data, DWORD size, DWORD version) {
  return img_factory(type, data, size, version);
}
