// Images of resource DLLs made from the DIBs they hold, alone and from
// the icon and cursor groups of a DLL built here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fileaccess/resdll.h"
#include "gr_test_support.h"
#include "plat/gdi.h"
#include "testkit/pe_file.h"
#include "testkit/tempdir.h"

namespace {

void put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
void put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
std::vector<uint8_t> header(int width, int height, int bits, uint32_t colors) {
  std::vector<uint8_t> v;
  put32(v, 40);
  put32(v, static_cast<uint32_t>(width));
  put32(v, static_cast<uint32_t>(height));
  put16(v, 1);
  put16(v, static_cast<uint16_t>(bits));
  for (int i = 0; i < 4; ++i) put32(v, 0);
  put32(v, colors);
  put32(v, 0);
  return v;
}

std::vector<uint32_t> section_of(HBITMAP b, int w, int h) {
  return GrWindowTest::section_pixels(b, w, h);
}

TEST(GrImages, BitmapsBecomeTopDownSections) {
  // 3 x 2, 8 bits, palette of two; rows bottom-up, padded to 4 bytes.
  std::vector<uint8_t> dib = header(3, 2, 8, 2);
  put32(dib, 0x00112233);
  put32(dib, 0x00AABBCC);
  for (uint8_t b : {1, 0, 1, 0}) dib.push_back(b);  // bottom row
  for (uint8_t b : {0, 0, 1, 0}) dib.push_back(b);  // top row
  HBITMAP bitmap = static_cast<HBITMAP>(
      _uint_make_resource_image(2, dib.data(), static_cast<DWORD>(dib.size()), 0));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(section_of(bitmap, 3, 2),
            (std::vector<uint32_t>{0x112233, 0x112233, 0xAABBCC, 0xAABBCC, 0x112233, 0xAABBCC}));
  DeleteObject(bitmap);

  std::vector<uint8_t> deep = header(1, -2, 24, 0);  // top-down
  for (uint8_t b : {0x01, 0x02, 0x03, 0, 0x04, 0x05, 0x06, 0}) deep.push_back(b);
  bitmap = static_cast<HBITMAP>(
      _uint_make_resource_image(2, deep.data(), static_cast<DWORD>(deep.size()), 0));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(section_of(bitmap, 1, 2), (std::vector<uint32_t>{0x030201, 0x060504}));
  DeleteObject(bitmap);

  // Cut short anywhere, or of a kind not drawn, nothing is made.
  for (size_t cut : {size_t{0}, size_t{39}, size_t{40}, size_t{47}, dib.size() - 1}) {
    EXPECT_EQ(_uint_make_resource_image(2, dib.data(), static_cast<DWORD>(cut), 0), nullptr) << cut;
  }
  EXPECT_EQ(_uint_make_resource_image(14, dib.data(), static_cast<DWORD>(dib.size()), 0x30000),
            nullptr);
}

TEST(GrImages, IconsAndCursorsKeepTheirMaskAndHotSpot) {
  // 2 x 2, 32 bits, then the AND mask: rows bottom-up, 4 bytes each.
  std::vector<uint8_t> image = header(2, 4, 32, 0);
  for (uint32_t p : {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu}) put32(image, p);
  for (uint32_t row : {0x00000000u, 0x00000040u})
    put32(image, row);  // top row: second pixel shows through
  std::vector<uint8_t> cursor = {3, 0, 1, 0};
  cursor.insert(cursor.end(), image.begin(), image.end());
  for (int type : {3, 1}) {
    const std::vector<uint8_t>& data = type == 3 ? image : cursor;
    auto icon = static_cast<HICON>(
        _uint_make_resource_image(type, data.data(), static_cast<DWORD>(data.size()), 0x30000));
    ASSERT_NE(icon, nullptr) << type;
    ICONINFO info{};
    ASSERT_NE(GetIconInfo(icon, &info), FALSE);
    EXPECT_EQ(info.fIcon, type == 3 ? TRUE : FALSE);
    EXPECT_EQ(info.xHotspot, type == 3 ? 1u : 3u);
    EXPECT_EQ(info.yHotspot, type == 3 ? 1u : 1u);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ before = SelectObject(dc, info.hbmMask);
    EXPECT_EQ(GetPixel(dc, 0, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(GetPixel(dc, 1, 0) & 0xFFFFFF, 0xFFFFFFu);
    SelectObject(dc, info.hbmColor);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));  // the bottom row comes first in the data
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 255, 0));
    SelectObject(dc, before);
    DeleteDC(dc);
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    DestroyIcon(icon);
  }
}

// A square image of one colour at 32 bits, every pixel shown: the colour
// rows, then the AND mask; a cursor's hot spot comes first.
std::string solid_image(int size, uint32_t argb, const POINT* hot_spot = nullptr) {
  std::vector<uint8_t> v;
  if (hot_spot != nullptr) {
    put16(v, static_cast<uint16_t>(hot_spot->x));
    put16(v, static_cast<uint16_t>(hot_spot->y));
  }
  const std::vector<uint8_t> h = header(size, 2 * size, 32, 0);
  v.insert(v.end(), h.begin(), h.end());
  for (int i = 0; i < size * size; ++i) put32(v, argb);
  v.resize(v.size() + static_cast<size_t>((size + 31) / 32 * 4 * size), 0);
  return std::string(v.begin(), v.end());
}

TEST(GrImages, AGroupInAResourceDllGivesItsImageThatFitsTheScreen) {
  using zvt::pe::group_directory;
  using zvt::pe::id;
  constexpr uint32_t blue = 0xFF0000FF, red = 0xFFFF0000, green = 0xFF00FF00;
  const POINT hot{3, 5};
  // Id 4, 8 bits, has no image: chosen, nothing would be made.
  const std::vector<zvt::pe::Resource> res = {
      {id(14), zvt::pe::named(u"MAIN"),
       group_directory(1, {{16, 16, 32, 1}, {32, 32, 8, 4}, {32, 32, 32, 2}, {48, 48, 32, 3}})},
      {id(14), id(5), group_directory(1, {{16, 16, 32, 1}, {48, 48, 32, 3}})},
      // A cursor's height counts picture and mask.
      {id(12), id(6), group_directory(2, {{48, 96, 32, 11}, {32, 64, 32, 10}})},
      {id(3), id(1), solid_image(16, blue)},
      {id(3), id(2), solid_image(32, red)},
      {id(3), id(3), solid_image(48, green)},
      {id(1), id(10), solid_image(32, blue, &hot)},
      {id(1), id(11), solid_image(48, green, &hot)},
  };
  zvt::TempDir dir("zvgroups");
  dir.write("groups.dll", zvt::pe::pe_file(64, true, res));
  resource_dll* dll = resource_dll_load(dir.file("groups.dll").c_str());
  ASSERT_NE(dll, nullptr);
  _uint_install_image_factory();
  struct Case {
    const char* name;
    const char* resource;
    bool icon;
    int size;
    COLORREF color;
  };
  const Case cases[] = {
      {"the screen's size, the most bits", "MAIN", true, 32, RGB(255, 0, 0)},
      {"halfway between two sizes: the larger", reinterpret_cast<const char*>(uintptr_t{5}), true, 48,
       RGB(0, 255, 0)},
      {"a cursor's group", reinterpret_cast<const char*>(uintptr_t{6}), false, 32, RGB(0, 0, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = static_cast<HICON>(c.icon ? dll->load_icon(dll->context, c.resource)
                                           : dll->load_cursor(dll->context, c.resource));
    ASSERT_NE(image, nullptr);
    ICONINFO info{};
    ASSERT_NE(GetIconInfo(image, &info), FALSE);
    EXPECT_EQ(info.fIcon, c.icon ? TRUE : FALSE);
    const POINT want_hot = c.icon ? POINT{c.size / 2, c.size / 2} : hot;
    EXPECT_EQ(info.xHotspot, static_cast<DWORD>(want_hot.x));
    EXPECT_EQ(info.yHotspot, static_cast<DWORD>(want_hot.y));
    BITMAP bm{};
    ASSERT_NE(GetObjectW(info.hbmColor, sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmWidth, c.size);
    EXPECT_EQ(bm.bmHeight, c.size);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ before = SelectObject(dc, info.hbmColor);
    EXPECT_EQ(GetPixel(dc, c.size - 1, c.size - 1), c.color);
    SelectObject(dc, before);
    DeleteDC(dc);
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    DestroyIcon(image);
  }
  resource_dll_free(&dll);
}

}  // namespace
