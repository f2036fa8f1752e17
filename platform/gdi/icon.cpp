// Icons and cursors: mask and colour bitmaps, drawing them and the built-in
// shapes.
#include <algorithm>
#include <map>

#include "gdi_internal.h"
#include "plat/error.h"

using namespace gdi;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Call this with the table's lock held, and keep holding it while the pointer is in use: the icon
// belongs to its table slot. On failure the last error is already set, so callers can simply
// return.
Icon* icon_of(HICON h) {
  Object* o = find(h, Kind::Icon);
  if (o == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return o->icon.get();
}

// The reference from create points into the table, so it is filled in before anything else can
// create an object. `stock` marks an icon that DestroyIcon must leave alone.
HICON make_icon(Icon icon, bool stock) {
  HGDIOBJ h;
  Object& o = create(Kind::Icon, &h);
  o.stock = stock;
  o.icon = std::make_unique<Icon>(std::move(icon));
  return static_cast<HICON>(h);
}

// The caller owns the new bitmap. `b` must not sit directly in a table slot: create runs before
// the pixels are copied and may move the slots.
HBITMAP bitmap_from(const Bitmap& b) {
  HGDIOBJ h;
  Object& o = create(Kind::Bitmap, &h);
  o.bitmap = copy_bitmap(b);
  return static_cast<HBITMAP>(h);
}

}  // namespace

// Builds an icon or cursor from copies of the two bitmaps, so the caller keeps its own and may
// change or delete them afterwards.
HICON CreateIconIndirect(const ICONINFO* info) {
  Lock g(table().lock);
  Object* mask = info != nullptr ? find(info->hbmMask, Kind::Bitmap) : nullptr;
  Object* color = info != nullptr && info->hbmColor != nullptr ? find(info->hbmColor, Kind::Bitmap) : nullptr;
  // A null `info` leaves `mask` null, and that test comes first, so `info->hbmColor` is not read
  // through a null pointer. Without colour the mask holds two halves stacked, hence the even
  // height; with colour both bitmaps must match in size.
  if (mask == nullptr || !mask->bitmap.mono || (info->hbmColor != nullptr && color == nullptr) ||
      (color == nullptr && mask->bitmap.height % 2 != 0) ||
      (color != nullptr && (color->bitmap.width != mask->bitmap.width || color->bitmap.height != mask->bitmap.height))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Icon icon;
  icon.icon = info->fIcon != 0;
  icon.mask = copy_bitmap(mask->bitmap);
  if (color != nullptr) icon.color = copy_bitmap(color->bitmap);
  // The height as seen on screen. A 32 x 64 mask without colour gives h = 32, so an icon gets the
  // hotspot (16, 16); a cursor keeps the one passed in.
  const int h = color != nullptr ? icon.mask.height : icon.mask.height / 2;
  icon.hotspot = icon.icon ? POINT{icon.mask.width / 2, h / 2}
                           : POINT{static_cast<LONG>(info->xHotspot), static_cast<LONG>(info->yHotspot)};
  return make_icon(std::move(icon), false);
}

// Hands out new bitmaps that the caller has to delete. For a monochrome icon `hbmColor` is null
// and the mask keeps its double height, which is the form CreateIconIndirect takes back.
BOOL GetIconInfo(HICON h, ICONINFO* info) {
  Lock g(table().lock);
  Icon* icon = icon_of(h);
  if (icon == nullptr || info == nullptr) return FALSE;
  // Copies first: creating objects may move the table.
  const Bitmap mask = copy_bitmap(icon->mask);
  const bool has_color = icon->color.width != 0;
  const Bitmap color = has_color ? copy_bitmap(icon->color) : Bitmap{};
  info->fIcon = icon->icon;
  info->xHotspot = static_cast<DWORD>(icon->hotspot.x);
  info->yHotspot = static_cast<DWORD>(icon->hotspot.y);
  info->hbmMask = bitmap_from(mask);
  info->hbmColor = has_color ? bitmap_from(color) : nullptr;
  return TRUE;
}

BOOL DestroyIcon(HICON h) {
  Lock g(table().lock);
  Object* o = find(h, Kind::Icon);
  if (o == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Destroying a stock icon succeeds without doing anything. Its handle stays in the cache of
  // `stock` and is given out again on the next load.
  if (!o->stock) release_object(h);
  return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor) { return DestroyIcon(cursor); }

// Draws one still picture, stretched to width x height: a step other than 0 or a background brush
// is refused. A bad icon handle ends as ERROR_INVALID_PARAMETER, which replaces the error icon_of
// set.
BOOL DrawIconEx(HDC dc, int x, int y, HICON h, int width, int height, UINT step, HBRUSH brush, UINT flags) {
  Lock g(table().lock);
  Dc* d = find_dc(dc);
  Icon* icon = icon_of(h);
  if (d == nullptr || icon == nullptr || step != 0 || brush != nullptr || width < 0 || height < 0 ||
      (flags & DI_NORMAL) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const bool has_color = icon->color.width != 0;
  const int iw = icon->mask.width, ih = has_color ? icon->mask.height : icon->mask.height / 2;
  // Zero means the icon's own size, separately for each direction.
  if (width == 0) width = iw;
  if (height == 0) height = ih;
  // One pixel with a nonzero top byte makes the whole colour bitmap count as premultiplied. If all
  // those bytes are zero, the picture carries no alpha and is drawn with the AND and XOR steps
  // instead.
  bool alpha = false;
  if (has_color)
    for (int yy = 0; yy < ih && !alpha; ++yy)
      for (int xx = 0; xx < iw && !alpha; ++xx) alpha = (icon->color.at(xx, yy) >> 24) != 0;
  const Surface s = surface_of(*d);
  if (s.row0 == nullptr) return FALSE;
  // From logical to device coordinates: x = 10 with a window origin of 4 starts at device column
  // 6.
  const RECT dst{x - d->st.org.x, y - d->st.org.y, x - d->st.org.x + width, y - d->st.org.y + height};
  // The clip includes the surface bounds, so the loops below write pixels without further range
  // checks.
  const rgn::Region area = rgn::combine(rgn::from_rect(dst), effective_clip(*d), rgn::Op::And);
  const bool mono = mono_target(*d);
  for (const RECT& r : area.rects)
    for (LONG py = r.top; py < r.bottom; ++py) {
      // Regions are in device coordinates; the offset moves them to where the window lies on a
      // shared surface.
      uint32_t* row = s.row(py + d->offset.y) + d->offset.x;
      // Samples at the centre of the destination pixel, counted from `dst` and not from the
      // clipped rectangle, so a partial redraw picks the same source pixels. Shrinking 32 rows to
      // 16 reads rows 1, 3, up to 31; doubling to 64 reads 0, 0, 1, 1. The result stays below
      // `ih`, and the 64-bit product keeps large sizes from overflowing.
      const int sy = static_cast<int>((2LL * (py - dst.top) + 1) * ih / (2LL * height));
      for (LONG px = r.left; px < r.right; ++px) {
        const int sx = static_cast<int>((2LL * (px - dst.left) + 1) * iw / (2LL * width));
        uint32_t& p = row[px];
        // Here the alpha replaces the mask, which is not read even when DI_MASK is set. With
        // DI_MASK alone the code falls through to the AND step.
        if (alpha && (flags & DI_IMAGE) != 0) {
          // Premultiplied source over.
          const uint32_t v = icon->color.at(sx, sy), a = v >> 24;
          uint32_t out = 0;
          for (int sh = 0; sh < 32; sh += 8) {
            // The source is already multiplied by its alpha, so just the destination is scaled,
            // with 127 added for rounding. With a = 128, source 128 and destination 200: 128 +
            // (200 * 127 + 127) / 255 = 228. The last pass treats the alpha byte the same way. The
            // cap at 255 stops a channel brighter than its alpha from spilling into the next one.
            const uint32_t c = ((v >> sh) & 0xFF) + (((p >> sh) & 0xFF) * (255 - a) + 127) / 255;
            out |= std::min<uint32_t>(c, 255) << sh;
          }
          p = out;
          continue;
        }
        uint32_t c = p & 0xFFFFFF;
        // Black in the mask clears the destination, white keeps it. The XOR that follows then puts
        // the image on cleared pixels, while on kept ones black changes nothing and white inverts.
        if ((flags & DI_MASK) != 0 && (icon->mask.at(sx, sy) & 0xFFFFFF) == 0) c = 0;
        // Without colour the XOR picture is the lower half of the mask, `ih` rows down.
        if ((flags & DI_IMAGE) != 0)
          c ^= (has_color ? icon->color.at(sx, sy) : icon->mask.at(sx, sy + ih)) & 0xFFFFFF;
        if (mono) c = mono_of(c);
        // The destination's top byte is kept, since the AND and XOR steps work on colour alone.
        p = (p & 0xFF000000u) | c;
      }
    }
  return TRUE;
}

// Zero sizes select the icon's own size, and DI_NORMAL applies both mask and image.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

namespace {

// The built-in shapes, 32 x 32: cursors are white inside, black around
// it; the message icons are filled in their colours with a mark on them.
// Each is a list of figures in pixel-corner coordinates, outlined black;
// the rest is transparent.
struct Shape {
  // Not unique without `cursor`: in Win32, IDC_ARROW and IDI_APPLICATION are both 32512.
  WORD id;
  bool cursor;
  POINT hotspot;
  std::vector<std::vector<POINT>> figures;
  // The system's message icons are coloured pictures: their figures filled
  // in `fill`, the marks on them (a cross, an exclamation, an i, a question)
  // in `ink`.
  COLORREF fill = RGB(255, 255, 255);
  COLORREF ink = RGB(0, 0, 0);
  // Drawn after the figures and so on top of them, outlined in `ink` rather than black. Cursors
  // leave it empty.
  std::vector<std::vector<POINT>> marks = {};
};

const std::vector<Shape>& shapes() {
  // Never destroyed, as the cursors made of them (see stock).
  static const auto& all = *new const std::vector<Shape>{
      {IDC_ARROW, true, {1, 1}, {{{1, 1}, {1, 22}, {6, 17}, {10, 26}, {13, 25}, {9, 16}, {16, 16}}}},
      {IDC_IBEAM, true, {8, 15}, {{{5, 2}, {11, 2}, {11, 4}, {9, 4}, {9, 27}, {11, 27}, {11, 29}, {5, 29}, {5, 27}, {7, 27}, {7, 4}, {5, 4}}}},
      {IDC_WAIT, true, {8, 15}, {{{2, 2}, {14, 2}, {9, 15}, {14, 28}, {2, 28}, {7, 15}}}},
      {IDC_APPSTARTING, true, {1, 1}, {{{1, 1}, {1, 22}, {6, 17}, {10, 26}, {13, 25}, {9, 16}, {16, 16}}, {{18, 18}, {28, 18}, {24, 23}, {28, 28}, {18, 28}, {22, 23}}}},
      {IDC_CROSS, true, {15, 15}, {{{14, 2}, {17, 2}, {17, 14}, {29, 14}, {29, 17}, {17, 17}, {17, 29}, {14, 29}, {14, 17}, {2, 17}, {2, 14}, {14, 14}}}},
      {IDC_UPARROW, true, {15, 2}, {{{15, 2}, {24, 11}, {18, 11}, {18, 29}, {13, 29}, {13, 11}, {7, 11}}}},
      {IDC_SIZENWSE, true, {15, 15}, {{{3, 3}, {12, 3}, {9, 6}, {25, 22}, {28, 19}, {28, 28}, {19, 28}, {22, 25}, {6, 9}, {3, 12}}}},
      {IDC_SIZENESW, true, {15, 15}, {{{28, 3}, {28, 12}, {25, 9}, {9, 25}, {12, 28}, {3, 28}, {3, 19}, {6, 22}, {22, 6}, {19, 3}}}},
      {IDC_SIZEWE, true, {15, 15}, {{{2, 15}, {8, 9}, {8, 13}, {23, 13}, {23, 9}, {29, 15}, {23, 21}, {23, 17}, {8, 17}, {8, 21}}}},
      {IDC_SIZENS, true, {15, 15}, {{{15, 2}, {21, 8}, {17, 8}, {17, 23}, {21, 23}, {15, 29}, {9, 23}, {13, 23}, {13, 8}, {9, 8}}}},
      {IDC_SIZEALL, true, {15, 15}, {{{15, 1}, {20, 6}, {17, 6}, {17, 13}, {24, 13}, {24, 10}, {29, 15}, {24, 20}, {24, 17}, {17, 17}, {17, 24}, {20, 24}, {15, 29}, {10, 24}, {13, 24}, {13, 17}, {6, 17}, {6, 20}, {1, 15}, {6, 10}, {6, 13}, {13, 13}, {13, 6}, {10, 6}}}},
      {IDC_NO, true, {15, 15}, {{{8, 3}, {22, 3}, {28, 9}, {28, 22}, {22, 28}, {8, 28}, {3, 22}, {3, 9}}}},
      {IDC_HAND, true, {9, 1}, {{{8, 1}, {11, 1}, {11, 12}, {21, 13}, {21, 25}, {17, 29}, {9, 29}, {3, 20}, {5, 18}, {8, 21}}}},
      {IDC_HELP, true, {1, 1}, {{{1, 1}, {1, 22}, {6, 17}, {10, 26}, {13, 25}, {9, 16}, {16, 16}}, {{20, 16}, {27, 16}, {27, 22}, {25, 22}, {25, 25}, {22, 25}, {22, 20}, {24, 20}, {24, 19}, {20, 19}}}},
      {IDI_APPLICATION, false, {16, 16}, {{{2, 4}, {30, 4}, {30, 28}, {2, 28}}}},
      // A red disc with a white cross.
      {IDI_HAND, false, {16, 16}, {{{10, 2}, {22, 2}, {30, 10}, {30, 22}, {22, 30}, {10, 30}, {2, 22}, {2, 10}}},
       RGB(204, 0, 0), RGB(255, 255, 255),
       {{{10, 8}, {16, 14}, {22, 8}, {24, 10}, {18, 16}, {24, 22}, {22, 24}, {16, 18}, {10, 24}, {8, 22}, {14, 16},
         {8, 10}}}},
      // A blue disc with a white question mark.
      {IDI_QUESTION, false, {16, 16}, {{{12, 2}, {20, 2}, {30, 12}, {30, 20}, {20, 30}, {12, 30}, {2, 20}, {2, 12}}},
       RGB(0, 84, 180), RGB(255, 255, 255),
       {{{11, 8}, {13, 6}, {19, 6}, {21, 8}, {21, 13}, {18, 16}, {18, 19}, {14, 19}, {14, 15}, {17, 12}, {17, 10},
         {15, 10}, {15, 12}, {11, 12}},
        {{14, 21}, {18, 21}, {18, 25}, {14, 25}}}},
      // A yellow triangle with a black exclamation mark.
      {IDI_EXCLAMATION, false, {16, 16}, {{{16, 2}, {30, 29}, {2, 29}}}, RGB(250, 200, 0), RGB(0, 0, 0),
       {{{14, 10}, {18, 10}, {17, 21}, {15, 21}}, {{14, 23}, {18, 23}, {18, 27}, {14, 27}}}},
      // A blue disc with a white i.
      {IDI_ASTERISK, false, {16, 16}, {{{12, 2}, {20, 2}, {30, 12}, {30, 20}, {20, 30}, {12, 30}, {2, 20}, {2, 12}}},
       RGB(0, 84, 180), RGB(255, 255, 255),
       {{{14, 6}, {18, 6}, {18, 10}, {14, 10}}, {{13, 12}, {18, 12}, {18, 23}, {20, 23}, {20, 26}, {12, 26},
         {12, 23}, {14, 23}, {14, 15}, {13, 15}}}},
      {IDI_WINLOGO, false, {16, 16}, {{{3, 3}, {15, 3}, {15, 15}, {3, 15}}, {{17, 3}, {29, 3}, {29, 15}, {17, 15}}, {{3, 17}, {15, 17}, {15, 29}, {3, 29}}, {{17, 17}, {29, 17}, {29, 29}, {17, 29}}}},
  };
  return all;
}

// Draws the shape with the rasteriser and turns it into AND and XOR halves
// (a cursor) or a mask and an opaque picture (a message icon).
Icon build(const Shape& shape) {
  constexpr int kSide = 32;
  // Marks pixels no figure touched. Its three bytes are equal, so it reads the same as a COLORREF
  // and as a surface pixel. A shape whose fill or ink were this grey would come out transparent.
  constexpr uint32_t kNone = 0x808080;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(dc, kSide, kSide);
  HGDIOBJ old = SelectObject(dc, bmp);
  HBRUSH none = CreateSolidBrush(RGB(0x80, 0x80, 0x80));
  const RECT all{0, 0, kSide, kSide};
  FillRect(dc, &all, none);
  DeleteObject(none);
  HBRUSH fill = CreateSolidBrush(shape.fill);
  HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ brush = SelectObject(dc, fill);
  for (const auto& f : shape.figures) Polygon(dc, f.data(), static_cast<int>(f.size()));
  HBRUSH ink = CreateSolidBrush(shape.ink);
  HPEN ink_pen = CreatePen(PS_SOLID, 1, shape.ink);
  SelectObject(dc, ink);
  SelectObject(dc, ink_pen);
  for (const auto& m : shape.marks) Polygon(dc, m.data(), static_cast<int>(m.size()));
  // The context's first pen and brush go back before ours are deleted, because a GDI object must
  // not be deleted while selected.
  SelectObject(dc, pen);
  SelectObject(dc, brush);
  DeleteObject(ink_pen);
  DeleteObject(ink);
  DeleteObject(fill);
  Icon icon;
  icon.icon = !shape.cursor;
  icon.hotspot = shape.hotspot;
  icon.mask.width = kSide;
  icon.mask.mono = true;
  const bool coloured = !shape.cursor;
  // A cursor has no colour bitmap, so its mask holds the AND half in rows 0 to 31 and the XOR half
  // in rows 32 to 63. A message icon needs the AND half alone.
  icon.mask.height = coloured ? kSide : 2 * kSide;
  icon.mask.own.reset(new uint32_t[static_cast<size_t>(icon.mask.height * kSide)]());
  if (coloured) {
    icon.color.width = icon.color.height = kSide;
    icon.color.own.reset(new uint32_t[static_cast<size_t>(kSide * kSide)]());
  }
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      // GetPixel returns a COLORREF, with red in the low byte; the bitmaps store red in the high
      // colour byte.
      const uint32_t c = to_pixel(GetPixel(dc, x, y));
      const bool transparent = c == kNone;
      icon.mask.own[static_cast<size_t>(y * kSide + x)] = transparent ? 0xFFFFFF : 0;
      // The 0xFF top byte is what sends these icons down the alpha path of DrawIconEx. The red
      // RGB(204, 0, 0) is stored as 0xFFCC0000.
      if (coloured) {
        // Opaque where drawn: premultiplied, so transparent is all zero.
        icon.color.own[static_cast<size_t>(y * kSide + x)] = transparent ? 0 : 0xFF000000u | c;
      } else {
        // White inside pixels XOR to white over the cleared destination. The black outline stays
        // 0, and so do transparent pixels, which leaves the background as it was.
        icon.mask.own[static_cast<size_t>((y + kSide) * kSide + x)] = !transparent && c == 0xFFFFFF ? 0xFFFFFF : 0;
      }
    }
  // The bitmap has to be out of the context before it is deleted.
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  return icon;
}

DesktopIcon g_desktop_icons = nullptr;

// `name` is either a small number carried in the pointer or a real string pointer; values up to
// 0xFFFF are taken as numbers. Strings, and names from a module instance, end in
// ERROR_RESOURCE_NAME_NOT_FOUND.
HICON stock(HINSTANCE instance, LPCWSTR name, bool cursor) {
  const auto id = reinterpret_cast<uintptr_t>(name);
  // System icons are the desktop's when its theme has them.
  if (DesktopIcon desktop = g_desktop_icons; desktop != nullptr && !cursor && instance == nullptr && id <= 0xFFFF) {
    // Asked before the cache and not stored in it, so a source set later takes over even for ids
    // already built. A null answer falls back to the built-in shape.
    if (HICON icon = desktop(id); icon != nullptr) return icon;
  }
  Lock g(table().lock);
  // Never destroyed: the presenter's thread asks for stock cursors while
  // static destructors run at exit.
  static auto& made = *new std::map<std::pair<uintptr_t, bool>, HICON>;
  if (instance == nullptr && id <= 0xFFFF) {
    // Repeated loads return the same handle. The key includes `cursor` because the two kinds can
    // share a number.
    if (auto it = made.find({id, cursor}); it != made.end()) return it->second;
    for (const Shape& s : shapes())
      if (s.id == id && s.cursor == cursor) return made[{id, cursor}] = make_icon(build(s), true);
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

}  // namespace

// Passing null brings the built-in icons back for later loads.
void gdi::set_desktop_icons(DesktopIcon source) { g_desktop_icons = source; }

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) { return stock(instance, name, true); }
HICON LoadIconW(HINSTANCE instance, LPCWSTR name) { return stock(instance, name, false); }
