// The Windows row of the text back end: kerning pairs, the extents of a
// character, and drawing prepared text, composed by coverage on 32-bit
// surfaces.
#include <algorithm>
#include <cstring>
#include <vector>

#include "plat/gdi.h"
#include "text_internal.h"
#include "uiplatform/fonts.h"
#include "uiplatform/textutil.h"

namespace {

// A memory device context with the font selected, for measuring: the
// platform gives no device context of the desktop.
class measuring_dc {
 public:
  // The font is borrowed, not owned. The font the new context came with is kept in old_ so that
  // the destructor can put it back.
  explicit measuring_dc(void* native) : dc_(CreateCompatibleDC(nullptr)) {
    old_ = SelectObject(dc_, static_cast<HGDIOBJ>(native));
  }
  ~measuring_dc() {
    // The former font goes back in before the context is deleted, so the caller's font does not
    // stay selected in it and can be deleted by its owner later.
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  // A copy would restore and delete the same context a second time, so copying is ruled out.
  measuring_dc(const measuring_dc&) = delete;
  measuring_dc& operator=(const measuring_dc&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ old_ = nullptr;
};

// Pixel width of n UTF-16 units. DT_CALCRECT makes DrawTextW size the rectangle without drawing,
// and DT_NOPREFIX counts an ampersand as a character rather than a mnemonic mark.
int draw_width(HDC dc, const WCHAR* text, int n) {
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, text, n, &r, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
  return r.right - r.left;
}

// Gives the widths of one character and of the same character twice in a row, in sixteenths of a
// pixel; their difference is the advance. With widths 7 and 14 and an overhang of -1, extent is (7
// + 1) * 16 = 128 and double_extent (14 + 1) * 16 = 240. The difference, 112, is 7 pixels: the
// overhang cancels out.
int win_char_extent(void* native, uint32_t code_point, int* extent, int* double_extent) {
  if (native == nullptr) return -1;
  measuring_dc dc(native);
  // These four codes are measured as the plain ASCII quotes.
  if (code_point == 0x91 || code_point == 0x92) code_point = '\'';
  if (code_point == 0x93 || code_point == 0x94) code_point = '"';
  WCHAR one[2];
  int n = 1;
  if (code_point > 0xFFFF) {
    // Above 0xFFFF a character takes a surrogate pair. For U+1F600 the offset is 0xF600: its upper
    // bits 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00.
    one[0] = static_cast<WCHAR>(0xD800 + ((code_point - 0x10000) >> 10));
    one[1] = static_cast<WCHAR>(0xDC00 + ((code_point - 0x10000) & 0x3FF));
    n = 2;
  } else {
    one[0] = static_cast<WCHAR>(code_point);
  }
  ABC abc{};
  int c = 0;
  // A negative C width means the glyph reaches past its advance, and subtracting it widens the
  // extent by that much. When the widths can't be had, or C is not negative, c stays 0.
  if (GetCharABCWidthsW(dc.get(), code_point, code_point, &abc) != FALSE && abc.abcC < 0)
    c = abc.abcC;
  WCHAR twice[4] = {one[0], one[1], one[0], one[1]};
  if (n == 1) twice[1] = one[0];
  *extent = (draw_width(dc.get(), one, n) - c) * 16;
  *double_extent = (draw_width(dc.get(), twice, 2 * n) - c) * 16;
  return 0;
}

// Fills pairs sorted by first and then second character, without duplicates, the amounts in
// sixteenths of a pixel. Each return of -1 leaves the list empty.
int win_kerning(void* native, std::vector<ui_kerning_pair_t>* pairs) {
  pairs->clear();
  if (native == nullptr) return -1;
  measuring_dc dc(native);
  const DWORD count = GetKerningPairsW(dc.get(), 0, nullptr);
  if (count == 0) return -1;
  std::vector<KERNINGPAIR> got(count);
  const DWORD n = GetKerningPairsW(dc.get(), count, got.data());
  for (DWORD i = 0; i < n; ++i) {
    if (got[i].iKernAmount == 0) continue;
    const ui_kerning_pair_t p{got[i].wFirst, got[i].wSecond, got[i].iKernAmount * 16};
    auto less = [](const ui_kerning_pair_t& a, const ui_kerning_pair_t& b) {
      return a.first != b.first ? a.first < b.first : a.second < b.second;
    };
    // The sorted insert keeps the first entry seen for a pair: lower_bound finds the place, and an
    // equal entry already there makes less(p, *at) false.
    const auto at = std::lower_bound(pairs->begin(), pairs->end(), p, less);
    if (at == pairs->end() || less(p, *at)) pairs->insert(at, p);
  }
  if (pairs->empty()) return -1;
  // Whether the system kerns: the advances of four pairs against the
  // width it draws them with.
  WCHAR sample[8];
  long advances = 0;
  const size_t size = pairs->size();
  for (int k = 0; k < 4; ++k) {
    // The samples come from one, three, five and seven eighths of the list: 100 pairs give the
    // indices 12, 37, 62 and 87. A short list repeats an index, and with one pair all four are 0.
    // The loop below then steps past pairs of twice the same character while there are more.
    size_t at = std::min(size - 1, size * static_cast<size_t>(2 * k + 1) / 8);
    while (at + 1 < size && (*pairs)[at].first == (*pairs)[at].second) ++at;
    sample[2 * k] = (*pairs)[at].first;
    sample[2 * k + 1] = (*pairs)[at].second;
  }
  for (WCHAR c : sample) {
    int e = 0, twice = 0;
    win_char_extent(native, c, &e, &twice);
    advances += twice - e;
  }
  // The shift turns sixteenths into pixels. If the eight characters drawn together are as wide as
  // their advances summed, drawing applied no kerning to them, so the pairs are dropped.
  if ((advances >> 4) == draw_width(dc.get(), sample, 8)) {
    pairs->clear();
    return -1;
  }
  return 0;
}

// One piece of text prepared for the system and drawn into the rectangle.
void draw_piece(HDC dc, const WCHAR* text, int length, int flags, UINT format, RECT rect) {
  const WCHAR* prepared =
      _ui_text_to_native(text, length, flags | UI_TEXT_ASCII_QUOTES, 1, u"\r\n");
  if (prepared == nullptr) return;
  // The length -1 makes DrawTextW read up to the terminating zero. DT_NOCLIP lets glyphs reach
  // outside the rectangle, which is a copy here, so the caller's stays unchanged.
  DrawTextW(dc, prepared, -1, &rect, format | DT_NOCLIP);
}

// The text drawn on a surface at the rectangle's corner.
void draw_on(HDC dc, const WCHAR* text, int flags, HFONT font, COLORREF color, UINT format,
             RECT rect, int lines) {
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, color);
  HGDIOBJ old = SelectObject(dc, font);
  // Right-to-left or visual text of several lines is prepared and drawn line by line, each in an
  // equal share of the height: a rectangle 60 high with 3 lines gives 20 to each. Other text goes
  // to the system in one piece.
  if (lines > 1 && (flags & (UI_TEXT_RTL | UI_TEXT_VISUAL)) != 0) {
    const int line_height = (rect.bottom - rect.top) / lines;
    int start = 0;
    // The loop has no end condition because the last line ends at the terminating zero and must
    // still be drawn before the break.
    for (int i = 0;; ++i) {
      if (text[i] != 0 && text[i] != '\n') continue;
      const RECT r{rect.left, rect.top, rect.right, rect.top + line_height};
      draw_piece(dc, text + start, i - start, flags, format, r);
      rect.top += line_height;
      if (text[i] == 0) break;
      start = i + 1;
    }
  } else {
    draw_piece(dc, text, UI_TEXT_ALL, flags, format, rect);
  }
  SelectObject(dc, old);
}

// 32-bit surfaces keep their alpha: the text is drawn on a copy of the
// area (A) and in white on black (B), whose brightness is the coverage
// that blends A over the former pixels (S).
int draw_composed(const WCHAR* text, int flags, HFONT font, UINT format, POINT position, SIZE size,
                  int lines, const ui_text_target_t* target) {
  const int w = size.cx, h = size.cy;
  if (w <= 0 || h <= 0) return 0;
  HDC mem_a = CreateCompatibleDC(target->dc);
  HDC mem_b = CreateCompatibleDC(target->dc);
  uint32_t* a = nullptr;
  uint32_t* b = nullptr;
  HBITMAP bitmap_a = plat::top_down_section(target->dc, w, h, &a);
  HBITMAP bitmap_b = plat::top_down_section(target->dc, w, h, &b);
  int result = -1;
  if (bitmap_a != nullptr && bitmap_b != nullptr) {
    HGDIOBJ old_a = SelectObject(mem_a, bitmap_a);
    HGDIOBJ old_b = SelectObject(mem_b, bitmap_b);
    BitBlt(mem_a, 0, 0, w, h, target->dc, position.x, position.y, SRCCOPY);
    // GDI may batch its calls, so they are flushed before the bitmap's memory is read directly;
    // the same holds before the blending loop.
    GdiFlush();
    // The former pixels are copied out now because the text is next drawn over them in the same
    // bitmap.
    const std::vector<uint32_t> s(a, a + static_cast<size_t>(w) * h);
    const RECT r{0, 0, w, h};
    draw_on(mem_a, text, flags, font, target->foreground, format, r, lines);
    draw_on(mem_b, text, flags, font, RGB(255, 255, 255), format, r, lines);
    GdiFlush();
    for (size_t i = 0; i < s.size(); ++i) {
      const uint32_t cover = b[i];
      const int o =
          (299 * static_cast<int>(cover & 0xFF) + 587 * static_cast<int>((cover >> 8) & 0xFF) +
           114 * static_cast<int>((cover >> 16) & 0xFF)) /
          1000;
      // Where the text has no coverage the former pixel is put back whole, alpha included.
      if (o <= 0) {
        a[i] = s[i];
        continue;
      }
      // The new alpha never falls below the former one. Over an opaque pixel u is 255, so the
      // former colour's share is 0 and the result is exactly the drawn colour.
      const int u = std::max(o, static_cast<int>(s[i] >> 24));
      uint32_t out = static_cast<uint32_t>(u) << 24;
      for (int shift = 0; shift < 24; shift += 8) {
        const int former = static_cast<int>((s[i] >> shift) & 0xFF);
        const int drawn = static_cast<int>((a[i] >> shift) & 0xFF);
        const int v = former * (255 - u) / 255 + (drawn * u / 255) * u / 255;
        out |= static_cast<uint32_t>(v) << shift;
      }
      a[i] = out;
    }
    result =
        BitBlt(target->dc, position.x, position.y, w, h, mem_a, 0, 0, SRCCOPY) != FALSE ? 0 : -1;
    // Both bitmaps are deselected first, since a bitmap still selected in a context can't be
    // deleted properly.
    SelectObject(mem_a, old_a);
    SelectObject(mem_b, old_b);
  }
  if (bitmap_a != nullptr) DeleteObject(bitmap_a);
  if (bitmap_b != nullptr) DeleteObject(bitmap_b);
  DeleteDC(mem_a);
  DeleteDC(mem_b);
  return result;
}

// Other raster functions: black text on a white monochrome bitmap, whose
// bits then meet the destination (0 in the text colour, 1 in the
// background colour) as the function asks.
int draw_through_mask(const WCHAR* text, int flags, HFONT font, UINT format, POINT position,
                      SIZE size, int lines, const ui_text_target_t* target) {
  const int w = size.cx, h = size.cy;
  if (w <= 0 || h <= 0) return 0;
  HDC mem = CreateCompatibleDC(target->dc);
  HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(mem, mask);
  PatBlt(mem, 0, 0, w, h, WHITENESS);
  draw_on(mem, text, flags, font, RGB(0, 0, 0), format, RECT{0, 0, w, h}, lines);
  COLORREF text_color = target->foreground, back_color = RGB(0, 0, 0);
  DWORD rop = SRCCOPY;
  switch (target->rop2) {
    // White XORed with the destination inverts it under the text, while the black background
    // leaves the rest as it was.
    case R2_NOT:
      text_color = RGB(255, 255, 255);
      rop = SRCINVERT;
      break;
    // Over a pixel of the background colour the XOR gives the foreground: with foreground 0x0000FF
    // on 0xFFFFFF the mask colour is 0xFFFF00, and 0xFFFFFF ^ 0xFFFF00 is 0x0000FF. A second
    // drawing restores the pixel.
    case R2_XORPEN:
      text_color = (target->background ^ target->foreground) & 0xFFFFFF;
      rop = SRCINVERT;
      break;
    // AND with white keeps the destination outside the glyphs; the OR case below gets the same
    // from black.
    case R2_MASKPEN:
      back_color = RGB(255, 255, 255);
      rop = SRCAND;
      break;
    case R2_MERGEPEN: rop = SRCPAINT; break;
    default: back_color = target->background; break;
  }
  // The target's own colours are put back after the copy, as the context belongs to the caller.
  const COLORREF old_text = SetTextColor(target->dc, text_color);
  const COLORREF old_back = SetBkColor(target->dc, back_color);
  const BOOL done = BitBlt(target->dc, position.x, position.y, w, h, mem, 0, 0, rop);
  SetTextColor(target->dc, old_text);
  SetBkColor(target->dc, old_back);
  SelectObject(mem, old);
  DeleteObject(mask);
  DeleteDC(mem);
  return done != FALSE ? 0 : -1;
}

int win_draw(const WCHAR* text, int flags, DBHandle font, POINT position, SIZE size, int alignment,
             const ui_text_target_t* target) {
  auto* native = static_cast<HFONT>(_ui_font_native(font));
  if (text == nullptr || native == nullptr) return -1;
  int lines = 1;
  for (const WCHAR* p = text; *p != 0; ++p)
    if (*p == '\n') ++lines;
  // Alignment matters just between lines, so a single line stays left-aligned: 1 means right, 2
  // centred.
  UINT format = DT_LEFT;
  if (lines > 1 && alignment == 1) format = DT_RIGHT;
  if (lines > 1 && alignment == 2) format = DT_CENTER;
  if ((flags & UI_TEXT_MNEMONIC) == 0) {
    format |= DT_NOPREFIX;
  } else if ((flags & UI_TEXT_HIDE_MNEMONIC) != 0) {
    format |= DT_HIDEPREFIX;
  }
  // The raster function is tested before the depth, so a 32-bit target with another function than
  // copy goes through the mask as well.
  if (target->rop2 != R2_COPYPEN)
    return draw_through_mask(text, flags, native, format, position, size, lines, target);
  if (target->depth >= 32)
    return draw_composed(text, flags, native, format, position, size, lines, target);
  const RECT r{position.x, position.y, position.x + size.cx, position.y + size.cy};
  draw_on(target->dc, text, flags, native, target->foreground, format, r, lines);
  return 0;
}

}  // namespace

const ui_text_backend_t g_uint_text_backend = {win_kerning, win_char_extent, win_draw};
