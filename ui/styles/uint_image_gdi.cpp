// The image back end's GDI row: masks and silhouettes as monochrome
// bitmaps, native images as 32-bit DIB sections (premultiplied for
// pictures with alpha), cursors from mask and colour bitmaps, drawing
// through the graphic contexts, blits that stretch or tile, reading
// bitmaps back and the system's own icons and cursors.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/wm_input.h"
#include "rtlcore/memmgr.h"
#include "uikernel/images.h"
#include "uiplatform/colors.h"
#include "uiplatform/graphics.h"
#include "uiplatform/services.h"
#include "uistyles/image_draw.h"
#include "uistyles/images.h"
#include "image_internal.h"

namespace {

constexpr int kVeryLight3DShadow = 16;
constexpr int kDark3DShadow = 18;

int luminance(int r, int g, int b) { return (299 * r + 587 * g + 114 * b) / 1000; }

bool dark_index(int index, int depth) {
  if (index == 1) return depth > 1;
  static constexpr int kDark[] = {0, 2, 3, 4, 5, 6, 8, 9, 10, 12, 13, 18, 19, 21, 23, 25, 26, 29, 30, 33, 36};
  return std::find(std::begin(kDark), std::end(kDark), index) != std::end(kDark);
}

bool visible(const uint8_t* p, int depth) {
  if (depth == 32) return p[3] > 0;
  if (depth == 24) return (p[3] & 1) != 0 ? (p[3] & 2) == 0 : p[0] != 255;
  return *p != 255;
}

HDC screen_dc() { return CreateCompatibleDC(nullptr); }

// A 32-bit DIB section of width x height; bottom-up unless top_down.
HBITMAP section(int width, int height, bool top_down, bool alpha_masks, uint32_t** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = top_down ? -height : height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  if (alpha_masks) {
    info.bmiHeader.biCompression = BI_BITFIELDS;
    const DWORD masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
    std::memcpy(info.bmiColors, masks, sizeof masks);
  }
  HDC dc = screen_dc();
  void* p = nullptr;
  HBITMAP b = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
  DeleteDC(dc);
  *bits = static_cast<uint32_t*>(p);
  return b;
}

uint32_t xrgb(const uint8_t* rgb) {
  return (static_cast<uint32_t>(rgb[0]) << 16) | (static_cast<uint32_t>(rgb[1]) << 8) | rgb[2];
}

uint32_t index_word(int index) {
  uint8_t rgb[3];
  _ui_image_color_rgb(index, rgb);
  return xrgb(rgb);
}

// ---- Slots 0 to 5 ------------------------------------------------------------------------

int make_mono(ui_image_ref_t* ref, bool extra, void** out) {
  if (*out != nullptr) return 0;
  if (ref->height <= 0 || ref->width <= 0 || ref->pixels == nullptr) return 0;
  const int stride = ((ref->width + 15) / 16) * 2;
  std::vector<uint8_t> bits(static_cast<size_t>(stride) * ref->height);
  _uint_image_mono_bits(ref, extra ? 1 : 0, bits.data());
  *out = CreateBitmap(ref->width, ref->height, 1, 1, bits.data());
  return 0;
}

int gdi_make_mask(ui_image_ref_t* ref) { return make_mono(ref, false, &ref->native_mask); }
int gdi_make_extra(ui_image_ref_t* ref) { return make_mono(ref, true, &ref->native_extra); }

int gdi_make_image(ui_image_ref_t* ref, ui_gc_t* gc, const ui_point_t* const* lists, const int* lengths,
                   int entries, const int* palette) {
  if (ref->native_image != nullptr) return 0;
  const int w = ref->width, h = ref->height, depth = ref->depth;
  if (w <= 0 || h <= 0 || ref->pixels == nullptr) return -1;
  if (depth == 32 && gc != nullptr) return -1;
  uint32_t* bits = nullptr;
  HBITMAP b = section(w, h, false, depth == 32, &bits);
  if (b == nullptr || bits == nullptr) {
    if (b != nullptr) DeleteObject(b);
    return -1;
  }
  const auto* px = static_cast<const uint8_t*>(ref->pixels);
  auto row = [&](int y) { return bits + static_cast<size_t>(h - 1 - y) * w; };
  if (depth >= 24) {
    for (int y = 0; y < h; ++y) {
      uint32_t* out = row(y);
      for (int x = 0; x < w; ++x, px += 4) {
        if (depth == 32) {
          const unsigned a = px[3];
          uint32_t word = 0;
          if (a == 255) {
            word = 0xFF000000u | xrgb(px);
          } else if (a != 0) {
            const uint8_t pm[3] = {static_cast<uint8_t>(px[0] * a / 255), static_cast<uint8_t>(px[1] * a / 255),
                                   static_cast<uint8_t>(px[2] * a / 255)};
            word = (a << 24) | xrgb(pm);
          }
          out[x] = word;
        } else if ((px[3] & 1) != 0) {
          out[x] = (px[3] & 2) != 0 ? 0 : xrgb(px);
        } else {
          out[x] = px[0] == 255 ? 0 : index_word(px[0]);
        }
      }
    }
  } else if (lists != nullptr && lengths != nullptr) {
    for (int i = 0; i < entries; ++i) {
      if (lengths[i] <= 0 || lists[i] == nullptr) continue;
      const uint32_t word = index_word(palette != nullptr ? palette[i] : i);
      for (int k = 0; k < lengths[i]; ++k) {
        const ui_point_t p = lists[i][k];
        if (p.x >= 0 && p.x < w && p.y >= 0 && p.y < h) row(p.y)[p.x] = word;
      }
    }
  }
  ref->native_image = b;
  return 0;
}

int gdi_free_natives(ui_image_ref_t* ref) {
  for (void** p : {&ref->native_image, &ref->native_mask, &ref->native_extra}) {
    if (*p != nullptr) DeleteObject(static_cast<HGDIOBJ>(*p));
    *p = nullptr;
  }
  return 0;
}

bool is_system_cursor(const ui_image_ref_t* ref) {
  int cursor = 0, large = 0;
  return _uint_system_image_id(ref, &cursor, &large) != 0 && cursor != 0;
}

// A cursor-size copy of a bitmap at the top left over a filled background.
HBITMAP padded(HBITMAP from, int width, int height, bool mono) {
  HDC dc = screen_dc();
  HBITMAP to = mono ? CreateBitmap(width, height, 1, 1, nullptr) : CreateCompatibleBitmap(dc, width, height);
  if (to == nullptr) {
    DeleteDC(dc);
    return nullptr;
  }
  HDC src = screen_dc();
  HGDIOBJ old_to = SelectObject(dc, to);
  PatBlt(dc, 0, 0, width, height, mono ? WHITENESS : BLACKNESS);
  if (from != nullptr) {
    HGDIOBJ old_from = SelectObject(src, from);
    BITMAP info{};
    GetObjectW(from, sizeof info, &info);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    BitBlt(dc, 0, 0, std::min<int>(info.bmWidth, width), std::min<int>(info.bmHeight, height), src, 0, 0, SRCCOPY);
    SelectObject(src, old_from);
  }
  SelectObject(dc, old_to);
  DeleteDC(src);
  DeleteDC(dc);
  return to;
}

int gdi_make_cursor(ui_image_ref_t* ref) {
  if (ref->native_cursor != nullptr) return 0;
  int cursor = 0, large = 0;
  if (const int id = _uint_system_image_id(ref, &cursor, &large); id != 0 && cursor != 0) {
    ref->native_cursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(static_cast<WORD>(id)));
    return ref->native_cursor != nullptr ? 0 : -1;
  }
  const int cw = GetSystemMetrics(SM_CXCURSOR), ch = GetSystemMetrics(SM_CYCURSOR);
  const int hot_x = ref->hot_x, hot_y = ref->hot_y;
  _ui_image_fit(ref, ref->width * cw / 32, ref->height * ch / 32, 1);
  if (_ui_image_create(ref) != 0 || ref->native_image == nullptr) return -1;
  HBITMAP image = static_cast<HBITMAP>(ref->native_image);
  HBITMAP mask = static_cast<HBITMAP>(ref->native_mask);
  const bool same = ref->width == cw && ref->height == ch && mask != nullptr;
  HBITMAP made_mask = same ? nullptr : padded(mask, cw, ch, true);
  HBITMAP made_color = same ? nullptr : padded(image, cw, ch, false);
  if (mask == nullptr && made_mask != nullptr) {
    // An opaque image: every pixel of it shows.
    HDC dc = screen_dc();
    HGDIOBJ old = SelectObject(dc, made_mask);
    PatBlt(dc, 0, 0, std::min(ref->width, cw), std::min(ref->height, ch), BLACKNESS);
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  ICONINFO info{FALSE, static_cast<DWORD>(std::max(hot_x, 0)), static_cast<DWORD>(std::max(hot_y, 0)),
                same ? mask : made_mask, same ? image : made_color};
  ref->native_cursor = info.hbmMask != nullptr && info.hbmColor != nullptr ? CreateIconIndirect(&info) : nullptr;
  if (made_mask != nullptr) DeleteObject(made_mask);
  if (made_color != nullptr) DeleteObject(made_color);
  return ref->native_cursor != nullptr ? 0 : -1;
}

int gdi_free_cursor(ui_image_ref_t* ref) {
  if (ref->native_cursor != nullptr && !is_system_cursor(ref)) DestroyCursor(static_cast<HCURSOR>(ref->native_cursor));
  ref->native_cursor = nullptr;
  return 0;
}

// ---- Slot 6: drawing -------------------------------------------------------------------

// A context opened on a native bitmap is closed as an offscreen one (that
// does not own its bitmap): its device context goes and gives the bitmap
// back, so that the next drawing can select it again.
int gdi_draw(ui_image_ref_t* ref, int flags) {
  auto* gc = static_cast<ui_gc_t*>(ref->gc);
  if (gc == nullptr || gc->dc == nullptr) return -1;
  const int x = ref->x, y = ref->y, w = ref->width, h = ref->height;
  if ((flags & (UI_DRAW_EMBOSS | UI_DRAW_SILHOUETTE)) != 0) {
    auto* extra = static_cast<HBITMAP>(ref->native_extra);
    ui_gc_t src{};
    if (extra == nullptr || _ui_gr_open_bitmap_gc(gc, extra, &src) != 0) return 0;
    const COLORREF saved = _ui_gr_get_foreground(gc);
    auto paint = [&](int dx, int dy) { _ui_gr_copy_area_masked(gc, x + dx, y + dy, w, h, &src, 0, 0, extra, 0, 0, 0); };
    if ((flags & UI_DRAW_EMBOSS) != 0 && (flags & UI_DRAW_SILHOUETTE) == 0) {
      _ui_gr_set_foreground(gc, kVeryLight3DShadow);
      paint(1, 1);
    }
    if ((flags & UI_DRAW_EMBOSS) != 0) _ui_gr_set_foreground(gc, kDark3DShadow);
    paint(0, 0);
    _ui_gr_set_foreground_rgb(gc, saved);
    _ui_gr_destroy_offscreen(&src);
    return 0;
  }
  if ((flags & UI_DRAW_INVERT) != 0) {
    auto* extra = static_cast<HBITMAP>(ref->native_extra);
    ui_gc_t src{};
    if (extra == nullptr || _ui_gr_open_bitmap_gc(gc, extra, &src) != 0) return 0;
    const COLORREF fg = _ui_gr_get_foreground(gc), bg = _ui_gr_get_background(gc);
    _ui_gr_set_foreground_rgb(gc, RGB(0, 0, 0));
    _ui_gr_set_background_rgb(gc, RGB(255, 255, 255));
    _ui_gr_copy_area(gc, x, y, w, h, &src, 0, 0, 4);
    _ui_gr_set_foreground_rgb(gc, fg);
    _ui_gr_set_background_rgb(gc, bg);
    _ui_gr_destroy_offscreen(&src);
    return 0;
  }
  auto* source = static_cast<HBITMAP>(ref->depth == 1 ? ref->native_extra : ref->native_image);
  ui_gc_t src{};
  if (source == nullptr || _ui_gr_open_bitmap_gc(gc, source, &src) != 0) return 0;
  ui_gc_t blended{};
  bool use_blend = false;
  if ((flags & UI_DRAW_HIGHLIGHT) != 0 && _ui_gr_create_offscreen(gc, w, h, &blended) == 0) {
    // The image at half strength over the background colour.
    const COLORREF bg = _ui_gr_get_background(gc);
    _ui_gr_set_foreground_rgb(&blended, bg);
    _ui_gr_fill_rectangle(&blended, 0, 0, 0, w, h);
    if (ref->depth == 1) {
      _ui_gr_set_foreground_rgb(&src, _ui_gr_get_foreground(gc));
      _ui_gr_set_background_rgb(&src, bg);
    }
    use_blend = _ui_gr_alpha_blend(&blended, 0, 0, w, h, &src, 0, 0, w, h, 128, ref->depth == 32 ? 0 : 1) == 0;
    if (!use_blend) _ui_gr_destroy_offscreen(&blended);
  }
  const ui_gc_t& from = use_blend ? blended : src;
  const int image_flags = ref->key != DB_HANDLE_ERROR ? _ui_krn_image_flags(ref->key) : 0;
  if ((image_flags & UI_IMAGE_OPAQUE) != 0 || (use_blend && ref->native_mask == nullptr)) {
    _ui_gr_copy_area(gc, x, y, w, h, &from, 0, 0, 0);
  } else if (ref->depth == 32 && !use_blend) {
    _ui_gr_alpha_blend(gc, x, y, w, h, &from, 0, 0, w, h, 255, 0);
  } else if (ref->native_mask != nullptr) {
    _ui_gr_copy_area_masked(gc, x, y, w, h, &from, 0, 0, static_cast<HBITMAP>(ref->native_mask), 0, 0, 0);
  } else {
    _ui_gr_copy_area(gc, x, y, w, h, &from, 0, 0, 0);
  }
  if (use_blend) _ui_gr_destroy_offscreen(&blended);
  _ui_gr_destroy_offscreen(&src);
  return 0;
}

// ---- Slot 7: into a rectangle ------------------------------------------------------------

int gdi_draw_in_rect(ui_gc_t* gc, const ui_rect_t* dest, ui_image_ref_t* ref, int image_flags, const ui_rect_t* src,
                     HRGN clip, const ui_image_margins_t* margins, int hmode, int vmode) {
  const bool opaque = (image_flags & UI_IMAGE_OPAQUE) != 0;
  hmode = hmode != 0 ? 1 : 0;
  vmode = vmode != 0 ? 1 : 0;
  if ((hmode != 0 || vmode != 0) && (!opaque || ref->depth >= 32)) return -1;
  if (ref->depth < 32 && !opaque) return -1;
  if (gc == nullptr || gc->dc == nullptr || dest == nullptr || src == nullptr || ref->native_image == nullptr) return -1;
  ui_gc_t source{};
  if (_ui_gr_open_bitmap_gc(gc, static_cast<HBITMAP>(ref->native_image), &source) != 0) return -1;
  const int saved = SaveDC(gc->dc);
  SetStretchBltMode(gc->dc, COLORONCOLOR);
  if (clip != nullptr) _ui_gr_set_clip_region(gc, clip, 2);
  ui_image_margins_t m = margins != nullptr ? *margins : ui_image_margins_t{0, 0, 0, 0};
  m.left = std::clamp(m.left, 0, dest->width);
  m.right = std::clamp(m.right, 0, dest->width - m.left);
  m.top = std::clamp(m.top, 0, dest->height);
  m.bottom = std::clamp(m.bottom, 0, dest->height - m.top);
  const int dx[4] = {dest->x, dest->x + m.left, dest->x + dest->width - m.right, dest->x + dest->width};
  const int dy[4] = {dest->y, dest->y + m.top, dest->y + dest->height - m.bottom, dest->y + dest->height};
  const int sl = std::min(m.left, src->width), sr = std::min(m.right, src->width - sl);
  const int st = std::min(m.top, src->height), sb = std::min(m.bottom, src->height - st);
  const int sx[4] = {src->x, src->x + sl, src->x + src->width - sr, src->x + src->width};
  const int sy[4] = {src->y, src->y + st, src->y + src->height - sb, src->y + src->height};
  auto blit = ref->depth >= 32 ? _uint_alpha_blit : _uint_blit;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const int w = dx[col + 1] - dx[col], h = dy[row + 1] - dy[row];
      const int sw = sx[col + 1] - sx[col], sh = sy[row + 1] - sy[row];
      if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) continue;
      const bool edge_h = col == 1, edge_v = row == 1;
      int mode = 4;
      if (edge_h && edge_v) mode = hmode | (2 * vmode);
      else if (edge_h) mode = hmode;
      else if (edge_v) mode = 2 * vmode;
      blit(gc->dc, dx[col], dy[row], w, h, source.dc, sx[col], sy[row], sw, sh, mode);
    }
  }
  RestoreDC(gc->dc, saved);
  _ui_gr_destroy_offscreen(&source);
  if (gc->depth >= 32 && ref->depth < 32) {
    HRGN area = _ui_gr_create_rect_region(dest);
    if (clip != nullptr) _ui_gr_combine_region(&area, area, clip, 2);
    _ui_gr_fill_region(gc, 255, area);
    _ui_gr_destroy_region(&area);
  }
  return 0;
}

// ---- Slots 8 to 10 -----------------------------------------------------------------------

int gdi_read_back(HBITMAP bitmap, ui_image_desc_t* desc) {
  if (desc == nullptr) return -1;
  const int asked = desc->depth;
  BITMAP info{};
  if (bitmap == reinterpret_cast<HBITMAP>(-1) || bitmap == nullptr || GetObjectW(bitmap, sizeof info, &info) == 0 ||
      !_ui_image_size_ok(info.bmWidth, info.bmHeight)) {
    desc->width = desc->height = desc->hot_x = desc->hot_y = -1;
    desc->pixels = nullptr;
    return -1;
  }
  const int w = info.bmWidth, h = info.bmHeight;
  uint32_t* bits = nullptr;
  HBITMAP copy = section(w, h, true, false, &bits);
  auto* pixels = static_cast<uint8_t*>(getmem_null(static_cast<size_t>(w) * h * 4));
  if (copy == nullptr || bits == nullptr || pixels == nullptr) {
    if (copy != nullptr) DeleteObject(copy);
    freemem(pixels);
    return -1;
  }
  HDC to = screen_dc(), from = screen_dc();
  HGDIOBJ old_to = SelectObject(to, copy), old_from = SelectObject(from, bitmap);
  SetTextColor(to, RGB(0, 0, 0));
  SetBkColor(to, RGB(255, 255, 255));
  BitBlt(to, 0, 0, w, h, from, 0, 0, SRCCOPY);
  SelectObject(from, old_from);
  SelectObject(to, old_to);
  DeleteDC(from);
  DeleteDC(to);
  const size_t n = static_cast<size_t>(w) * h;
  bool full = false, partial = false;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t a = bits[i] >> 24;
    full = full || a == 255;
    partial = partial || (a != 0 && a != 255);
  }
  const bool deep = full && asked > 24 && partial;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t p = bits[i];
    const unsigned a = p >> 24;
    uint8_t c[3] = {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)};
    uint8_t* out = pixels + i * 4;
    if (deep) {
      if (a != 0 && a != 255) {
        for (uint8_t& v : c) v = static_cast<uint8_t>(std::min(255u, v * 255u / a));
      }
      out[3] = static_cast<uint8_t>(a);
    } else {
      out[3] = a == 0 && full ? 3 : 1;
    }
    out[0] = c[0], out[1] = c[1], out[2] = c[2];
  }
  DeleteObject(copy);
  desc->flags = 0x17;
  desc->width = w;
  desc->height = h;
  desc->depth = deep ? 32 : 24;
  desc->hot_x = desc->hot_y = -1;
  desc->pixels = pixels;
  return 0;
}

int gdi_menu_check_size(int* width, int* height) {
  if (width != nullptr) *width = GetSystemMetrics(SM_CXMENUCHECK);
  if (height != nullptr) *height = GetSystemMetrics(SM_CYMENUCHECK);
  return 0;
}

HBITMAP rendered(HICON icon, int width, int height, COLORREF under) {
  HDC dc = screen_dc();
  HBITMAP b = CreateCompatibleBitmap(dc, width, height);
  if (b != nullptr) {
    HGDIOBJ old = SelectObject(dc, b);
    HBRUSH brush = CreateSolidBrush(under);
    const RECT all{0, 0, width, height};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    DrawIconEx(dc, 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
    SelectObject(dc, old);
  }
  DeleteDC(dc);
  return b;
}

int gdi_system_image(ui_image_ref_t* ref, HBITMAP* over_black, HBITMAP* over_white) {
  int cursor = 0, large = 0;
  const int id = _uint_system_image_id(ref, &cursor, &large);
  if (id == 0) return -1;
  const auto name = MAKEINTRESOURCEW(static_cast<WORD>(id));
  HICON icon = cursor != 0 ? LoadCursorW(nullptr, name) : LoadIconW(nullptr, name);
  if (icon == nullptr) return -1;
  int w = 0, h = 0, hx = -1, hy = -1;
  if (cursor != 0) {
    w = GetSystemMetrics(SM_CXCURSOR), h = GetSystemMetrics(SM_CYCURSOR);
    ICONINFO info{};
    if (GetIconInfo(icon, &info) != FALSE) {
      hx = static_cast<int>(info.xHotspot), hy = static_cast<int>(info.yHotspot);
      if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
      if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
    }
  } else {
    w = GetSystemMetrics(large != 0 ? SM_CXICON : SM_CXSMICON);
    h = GetSystemMetrics(large != 0 ? SM_CYICON : SM_CYSMICON);
  }
  if (_ui_get_user_scaling() <= 256) w = _ui_unscale(w), h = _ui_unscale(h);
  ref->width = w, ref->height = h, ref->hot_x = hx, ref->hot_y = hy;
  if (auto* gc = static_cast<ui_gc_t*>(ref->gc); gc != nullptr && gc->dc != nullptr) {
    return DrawIconEx(gc->dc, ref->x, ref->y, icon, w, h, 0, nullptr, DI_NORMAL) != FALSE ? 0 : -1;
  }
  if (over_black == nullptr || over_white == nullptr) return -1;
  *over_black = rendered(icon, w, h, RGB(0, 0, 0));
  *over_white = rendered(icon, w, h, RGB(255, 255, 255));
  return *over_black != nullptr && *over_white != nullptr ? 0 : -1;
}

// ---- Tiles -----------------------------------------------------------------------------

struct tile_size {
  int width, height;
};
tile_size tile_of(int mode, int width, int height, int swidth, int sheight) {
  switch (mode) {
    case 1: return {swidth, height};
    case 2: return {width, sheight};
    case 3: return {swidth, sheight};
    default: return {mode, mode};
  }
}

int tile(HDC dest, int x, int y, int width, int height, HDC src, int sx, int sy, int swidth, int sheight, int mode,
         bool alpha) {
  const tile_size t = tile_of(mode, width, height, swidth, sheight);
  if (t.width <= 0 || t.height <= 0) return -1;
  uint32_t* bits = nullptr;
  HBITMAP pattern = alpha ? section(t.width, t.height, true, true, &bits) : CreateCompatibleBitmap(src, t.width, t.height);
  if (pattern == nullptr) return -1;
  HDC dc = CreateCompatibleDC(src);
  HGDIOBJ old = SelectObject(dc, pattern);
  StretchBlt(dc, 0, 0, t.width, t.height, src, sx, sy, swidth, sheight, SRCCOPY);
  SelectObject(dc, old);
  DeleteDC(dc);
  HBRUSH brush = CreatePatternBrush(pattern);
  DeleteObject(pattern);
  if (brush == nullptr) return -1;
  POINT origin{0, 0};
  GetWindowOrgEx(dest, &origin);
  int ox = x - origin.x, oy = y - origin.y;
  const bool across = mode != 2, down = mode != 1;
  if (across) ox = ((ox % t.width) + t.width) % t.width;
  else if (alpha) ox = 0;
  if (down) oy = ((oy % t.height) + t.height) % t.height;
  else if (alpha) oy = 0;
  POINT before{};
  SetBrushOrgEx(dest, ox, oy, &before);
  HGDIOBJ old_brush = SelectObject(dest, brush);
  PatBlt(dest, x, y, width, height, PATCOPY);
  SelectObject(dest, old_brush);
  SetBrushOrgEx(dest, before.x, before.y, nullptr);
  DeleteObject(brush);
  return 0;
}

}  // namespace

void _uint_image_mono_bits(const ui_image_ref_t* ref, int extra, uint8_t* out) {
  const int w = ref->width, h = ref->height, depth = ref->depth;
  const int stride = ((w + 15) / 16) * 2;
  std::memset(out, 0xFF, static_cast<size_t>(stride) * h);
  const auto* px = static_cast<const uint8_t*>(ref->pixels);
  const int unit = _ui_image_pixel_size(depth);
  const size_t n = static_cast<size_t>(w) * h;
  // The average luminance the dark pixels of deep images are measured by.
  int64_t average = 0;
  if (extra != 0 && depth >= 24) {
    int64_t sum = 0, count = 0;
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* p = px + i * 4;
      if (depth == 32 && p[3] > 0) {
        sum += luminance(p[0], p[1], p[2]) * p[3] / 255;
        ++count;
      } else if (depth == 24 && (p[3] & 3) == 1) {
        sum += luminance(p[0], p[1], p[2]);
        ++count;
      }
    }
    average = count != 0 ? sum / count : 0;
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = px + (static_cast<size_t>(y) * w + x) * unit;
      bool zero = false;
      if (extra == 0) {
        zero = visible(p, depth);
      } else if (depth == 32) {
        zero = p[3] > 0 && luminance(p[0], p[1], p[2]) * p[3] / 255 <= average;
      } else if (depth == 24) {
        if ((p[3] & 1) != 0) zero = (p[3] & 2) == 0 && luminance(p[0], p[1], p[2]) <= average;
        else zero = p[0] != 255 && dark_index(p[0], depth);
      } else {
        zero = *p != 255 && dark_index(*p, depth);
      }
      if (zero) out[static_cast<size_t>(y) * stride + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
    }
  }
}

int _uint_blit(HDC dest, int x, int y, int width, int height, HDC src, int sx, int sy, int swidth, int sheight,
               int mode) {
  if (mode == 0) return StretchBlt(dest, x, y, width, height, src, sx, sy, swidth, sheight, SRCCOPY) != FALSE ? 0 : -1;
  if (mode == 4) return BitBlt(dest, x, y, width, height, src, sx, sy, SRCCOPY) != FALSE ? 0 : -1;
  return tile(dest, x, y, width, height, src, sx, sy, swidth, sheight, mode, false);
}

int _uint_alpha_blit(HDC dest, int x, int y, int width, int height, HDC src, int sx, int sy, int swidth,
                     int sheight, int mode) {
  if (mode == 0 || mode == 4) {
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    return AlphaBlend(dest, x, y, width, height, src, sx, sy, swidth, sheight, blend) != FALSE ? 0 : -1;
  }
  return tile(dest, x, y, width, height, src, sx, sy, swidth, sheight, mode, true);
}

const ui_image_backend_t& _uint_image_gdi_row() {
  static const ui_image_backend_t row{gdi_make_mask,    gdi_make_extra, gdi_make_image, gdi_free_natives,
                                      gdi_make_cursor,  gdi_free_cursor, gdi_draw,      gdi_draw_in_rect,
                                      gdi_read_back,    gdi_menu_check_size, gdi_system_image};
  return row;
}
