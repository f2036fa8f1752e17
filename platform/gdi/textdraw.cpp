// Drawing text: glyph coverage blended into the colour bytes, the
// background cell, the underline and strikeout lines, and DrawTextW's lines
// and '&' marks.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "font_internal.h"
#include "plat/error.h"
#include "plat/text.h"

using namespace gdi;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// (c * a + d * (255 - a)) / 255 for each colour byte, rounded; alpha stays.
// Red and blue share one word, each in a 16-bit lane that holds its sum
// (at most 255 * 255 + 128 + 254) without a carry into the other.
inline uint32_t blend(uint32_t d, uint32_t c, uint32_t a) {
  // Full coverage needs no arithmetic. Here c is or-ed in whole, so its top byte must be 0 or it
  // would change the alpha byte kept from d.
  if (a == 255) return (d & 0xFF000000u) | c;
  // Adding 128 and then folding the high byte back in divides by 255 with rounding, without a
  // division. For c = 200, d = 100, a = 128 the sum is 25600 + 12700 + 128 = 38428; adding 38428
  // >> 8 = 150 gives 38578, and >> 8 yields 150.
  const uint32_t rb = (c & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * (255 - a) + 0x00800080u;
  const uint32_t g = ((c >> 8) & 0xFF) * a + ((d >> 8) & 0xFF) * (255 - a) + 128;
  return (d & 0xFF000000u) | (((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu) |
         (((g + (g >> 8)) >> 8) << 8);
}

// A solid fill that ignores the raster operation: text always copies.
Fill text_fill(Dc& d, COLORREF color) {
  Fill f = fill_of_color(d, color);
  f.rop2 = R2_COPYPEN;
  return f;
}

void fill_rect(Dc& d, const RECT& r, const rgn::Region& clip, COLORREF color) {
  // An empty or inverted rectangle paints nothing, so callers may pass a zero-width cell for empty
  // text.
  if (r.left >= r.right || r.top >= r.bottom) return;
  paint_region(d, rgn::combine(rgn::from_rect(r), clip, rgn::Op::And), text_fill(d, color));
}

// One line of text with its pen starting at (x, baseline), device
// coordinates; `marks` are the indexes of the characters to underline.
void draw_line(Dc& d, Realized& f, const WCHAR* s, size_t n, int x, int baseline, const rgn::Region& clip,
               const std::vector<size_t>& marks) {
  const Surface surf = surface_of(d);
  if (surf.row0 == nullptr || clip.empty()) return;
  uint32_t color = to_pixel(d.st.text);
  const bool mono = mono_target(d);
  // On a monochrome target the colour is reduced once here; the pixel loop then sets pixels whole
  // instead of blending.
  if (mono) color = mono_of(color);
  const POINT off = d.offset;
  std::vector<RECT> lines;
  int pen = x;
  size_t mark = 0;
  for (size_t i = 0; i < n;) {
    // next_code_point moves i past the character, so its first index is kept to compare with the
    // marks.
    const size_t at = i;
    const Glyph& g = f.glyph(next_code_point(s, n, i));
    const int gx = pen + g.left, gy = baseline - g.top;
    // Skips glyphs without pixels and those wholly outside the clip's bounding box. The pen still
    // advances for them below, so later glyphs keep their places.
    if (g.width > 0 && gx < clip.box.right && gx + g.width > clip.box.left && gy < clip.box.bottom &&
        gy + g.height > clip.box.top) {
      // Each rectangle is blended separately, so the rectangles must not overlap: a pixel in two
      // of them would be blended twice and come out too heavy.
      for (const RECT& c : clip.rects) {
        const int x0 = std::max<int>(gx, c.left), x1 = std::min<int>(gx + g.width, c.right);
        const int y0 = std::max<int>(gy, c.top), y1 = std::min<int>(gy + g.height, c.bottom);
        for (int y = y0; y < y1; ++y) {
          // Coverage is one byte per pixel, in rows of exactly g.width bytes without padding.
          const uint8_t* cov = g.coverage.data() + static_cast<size_t>(y - gy) * static_cast<size_t>(g.width);
          // Glyph and clip positions are device coordinates; the context's offset is added only
          // here, to reach the surface. With the row pointer shifted by off.x, px indexes it
          // directly.
          uint32_t* row = surf.row(y + off.y) + off.x;
          for (int px = x0; px < x1; ++px) {
            const uint32_t a = cov[px - gx];
            if (a == 0) continue;
            if (mono) {
              // Half coverage decides on a monochrome target: 127 leaves the pixel, 128 sets it.
              if (a >= 128) row[px] = (row[px] & 0xFF000000u) | color;
            } else {
              row[px] = blend(row[px], color, a);
            }
          }
        }
      }
    }
    while (mark < marks.size() && marks[mark] < at) ++mark;
    // marks must be in ascending order, since the cursor only moves forward. A matched mark is
    // passed by the loop above at the next character, whose index is larger.
    if (mark < marks.size() && marks[mark] == at)
      lines.push_back(RECT{pen, baseline + f.underline_below, pen + g.advance,
                           baseline + f.underline_below + f.underline_size});
    pen += g.advance;
  }
  // An underlined font gets one line from the start to the final pen position, which is why this
  // waits until all advances are summed.
  if (f.tm.tmUnderlined != 0)
    lines.push_back(RECT{x, baseline + f.underline_below, pen, baseline + f.underline_below + f.underline_size});
  if (f.tm.tmStruckOut != 0)
    lines.push_back(RECT{x, baseline - f.strike_above, pen, baseline - f.strike_above + f.strike_size});
  // The lines are painted after the glyphs, so they lie on top of them, cut by the same clip.
  for (const RECT& r : lines) fill_rect(d, r, clip, d.st.text);
}

RECT to_device(const Dc& d, const RECT& r) {
  return RECT{r.left - d.st.org.x, r.top - d.st.org.y, r.right - d.st.org.x, r.bottom - d.st.org.y};
}

// Text at the reference point by the context's alignment, inside `clip`
// (device coordinates).
void text_out(Dc& d, Realized& f, int x, int y, const WCHAR* s, size_t n, const rgn::Region& clip) {
  const int width = text_width(f, s, n);
  x -= d.st.org.x;
  y -= d.st.org.y;
  // TA_CENTER contains the TA_RIGHT bit and TA_BASELINE the TA_BOTTOM bit, so they serve as masks
  // here and the result is compared as a whole value, not bit by bit.
  const UINT h = d.st.text_align & TA_CENTER, v = d.st.text_align & TA_BASELINE;
  if (h == TA_CENTER)
    x -= width / 2;
  else if (h == TA_RIGHT)
    x -= width;
  // With y = 100, ascent 12 and height 15, the cell's top is 88 for TA_BASELINE, 85 for TA_BOTTOM
  // and 100 otherwise; draw_line gets that top plus 12.
  const int top = v == TA_BASELINE ? y - f.tm.tmAscent : v == TA_BOTTOM ? y - f.tm.tmHeight : y;
  // The cell goes first because the glyph edges blend with the pixels already there.
  if (d.st.bk_mode == OPAQUE) fill_rect(d, RECT{x, top, x + width, top + f.tm.tmHeight}, clip, d.st.bk);
  draw_line(d, f, s, n, x, top + f.tm.tmAscent, clip, {});
}

// Runs f with the context and its font while the table lock is held, so both pointers stay under
// the lock for the whole drawing. The type of `bad` comes from f's result, which lets callers pass
// a plain FALSE or 0.
template <typename F>
auto with_text(HDC dc, F f, decltype(f(std::declval<Dc&>(), std::declval<Realized&>())) bad) {
  Lock g(table().lock);
  Dc* d = find_dc(dc);
  Realized* r = d != nullptr ? font_of(*d) : nullptr;
  if (r == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return bad;
  }
  return f(*d, *r);
}

// A DrawTextW line as shown: the '&' marks handled.
struct Shown {
  std::u16string text;
  // Indexes into the stripped text, not the caller's string, in ascending order as draw_line
  // needs.
  std::vector<size_t> marks;
};

Shown strip_marks(std::u16string_view line, UINT format) {
  Shown out;
  if (format & DT_NOPREFIX) {
    out.text = line;
    return out;
  }
  for (size_t i = 0; i < line.size(); ++i) {
    // "&File && x" becomes "File & x" with a mark at 0. A '&' at the very end has nothing to mark
    // and stays as text.
    if (line[i] == u'&' && i + 1 < line.size()) {
      ++i;
      if (line[i] != u'&' && !(format & DT_HIDEPREFIX)) out.marks.push_back(out.text.size());
    }
    out.text.push_back(line[i]);
  }
  return out;
}

std::vector<Shown> split_lines(std::u16string_view text, UINT format) {
  std::vector<Shown> lines;
  if (format & DT_SINGLELINE) {
    std::u16string one;
    // Line ends vanish without a space in their place: "a\r\nb" becomes "ab".
    for (WCHAR c : text)
      if (c != u'\r' && c != u'\n') one.push_back(c);
    lines.push_back(strip_marks(one, format));
    return lines;
  }
  size_t start = 0;
  for (;;) {
    const size_t lf = text.find(u'\n', start);
    size_t end = lf == std::u16string_view::npos ? text.size() : lf;
    // Only a '\r' right before a '\n' is dropped; one at the end of the text stays. The end >
    // start test keeps an empty line from looking back into the line before.
    if (end > start && text[end - 1] == u'\r' && lf != std::u16string_view::npos) --end;
    // Runs at least once, so even empty text gives one empty line.
    lines.push_back(strip_marks(text.substr(start, end - start), format));
    if (lf == std::u16string_view::npos) break;
    start = lf + 1;
  }
  return lines;
}

}  // namespace

UINT SetTextAlign(HDC dc, UINT align) {
  Lock g(table().lock);
  Dc* d = find_dc(dc);
  if (d == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return GDI_ERROR;
  }
  // Other bits are dropped; the previous alignment is returned.
  return std::exchange(d->st.text_align, align & (TA_UPDATECP | TA_CENTER | TA_BASELINE));
}

UINT GetTextAlign(HDC dc) {
  Lock g(table().lock);
  Dc* d = find_dc(dc);
  if (d == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return GDI_ERROR;
  }
  return d->st.text_align;
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int length) {
  if (length < 0 || (text == nullptr && length > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return with_text(dc, [&](Dc& d, Realized& f) {
    text_out(d, f, x, y, text, static_cast<size_t>(length), effective_clip(d));
    return TRUE;
  }, FALSE);
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length, const int* dx) {
  if (dx != nullptr || (text == nullptr && length > 0) || length > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return with_text(dc, [&](Dc& d, Realized& f) {
    rgn::Region clip = effective_clip(d);
    if (rect != nullptr) {
      const rgn::Region area = rgn::from_rect(to_device(d, *rect));
      // Independent of the background mode: this fills the whole rectangle, while text_out fills
      // only the text's cell, and only in OPAQUE mode.
      if (options & ETO_OPAQUE) paint_region(d, area, text_fill(d, d.st.bk));
      if (options & ETO_CLIPPED) clip = rgn::combine(clip, area, rgn::Op::And);
    }
    text_out(d, f, x, y, text, length, clip);
    return TRUE;
  }, FALSE);
}

int DrawTextW(HDC dc, LPCWSTR text, int length, LPRECT rect, UINT format) {
  if (text == nullptr || rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A negative length means the text is null-terminated.
  const size_t n = length < 0 ? plat::wide_length(text) : static_cast<size_t>(length);
  return with_text(dc, [&](Dc& d, Realized& f) {
    const std::vector<Shown> lines = split_lines(std::u16string_view(text, n), format);
    const int line_height = f.tm.tmHeight;
    const int height = static_cast<int>(lines.size()) * line_height;
    std::vector<int> widths;
    int widest = 0;
    for (const Shown& l : lines) {
      // Measured after the marks are stripped, so a removed '&' adds no width.
      widths.push_back(text_width(f, l.text.data(), l.text.size()));
      widest = std::max(widest, widths.back());
    }
    // Measuring only: left and top stay, right and bottom are rewritten, and nothing is drawn.
    if (format & DT_CALCRECT) {
      rect->right = rect->left + widest;
      rect->bottom = rect->top + height;
      return height;
    }
    const RECT box = to_device(d, *rect);
    rgn::Region clip = effective_clip(d);
    if (!(format & DT_NOCLIP)) clip = rgn::combine(clip, rgn::from_rect(box), rgn::Op::And);
    int top = box.top;
    if (format & DT_SINGLELINE) {
      // For a box from 10 to 50 and a line height of 16, top is 10 + (40 - 16) / 2 = 22.
      // DT_VCENTER wins over DT_BOTTOM when both are set.
      if (format & DT_VCENTER)
        top = box.top + (box.bottom - box.top - line_height) / 2;
      else if (format & DT_BOTTOM)
        top = box.bottom - line_height;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
      const int w = widths[i];
      // DT_CENTER wins over DT_RIGHT. A line wider than the box starts left of it in both cases,
      // and the clip cuts it unless DT_NOCLIP is set.
      const int x = (format & DT_CENTER) ? box.left + (box.right - box.left - w) / 2
                    : (format & DT_RIGHT) ? box.right - w
                                          : box.left;
      const int y = top + static_cast<int>(i) * line_height;
      if (d.st.bk_mode == OPAQUE) fill_rect(d, RECT{x, y, x + w, y + line_height}, clip, d.st.bk);
      draw_line(d, f, lines[i].text.data(), lines[i].text.size(), x, y + f.tm.tmAscent, clip, lines[i].marks);
    }
    // The distance from the box's top to the end of the last line: 12 + 16 = 28 in the centred
    // case above.
    return top - box.top + height;
  }, 0);
}
