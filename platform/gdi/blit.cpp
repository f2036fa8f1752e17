// Blits: pattern, copy, stretch, masked copy, DIB rows and alpha blending.
#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include <emmintrin.h>

#include "gdi_internal.h"
#include "plat/error.h"

using namespace gdi;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

bool uses_pattern(uint8_t code) { return ((code >> 4) & 0x0F) != (code & 0x0F); }
bool uses_source(uint8_t code) { return ((code >> 2) & 0x33) != (code & 0x33); }

uint32_t pattern_at(const Fill& f, LONG x, LONG y) {
  if (f.pattern == nullptr) return f.color;
  const Bitmap& p = *f.pattern;
  const auto wrap = [](long long v, int n) { return static_cast<int>(((v % n) + n) % n); };
  uint32_t c = p.surface().row(wrap(y - f.origin.y, p.height))[wrap(x - f.origin.x, p.width)] & 0xFFFFFF;
  if (f.pattern_mono) c = c != 0 ? f.back : f.fore;
  return c;
}

struct Source {
  Surface s;
  bool mono = false;
  uint32_t bk = 0xFFFFFF;  // the source context's background colour
};

// Nearest source index of destination offset i of n onto m source pixels.
inline long long nearest(long long i, long long n, long long m) { return (2 * i + 1) * m / (2 * n); }

struct Blit {
  RECT dst;  // device, ordered
  bool mirror_x = false, mirror_y = false;
  const Source* src = nullptr;
  long long sx = 0, sy = 0, sw = 0, sh = 0;  // surface coordinates, ordered
  DWORD rop = SRCCOPY;
  const Bitmap* mask = nullptr;
  long long mx = 0, my = 0;
};

// The destination rectangle within the context's clip when that clip is a
// single rectangle (or nothing): most blits go to a plain memory picture or a
// window reached whole, and need no region made and combined.
bool single_clip(const Dc& d, const Surface& ds, const RECT& dst, RECT& out) {
  if ((!d.memory && d.vis.rects.size() > 1) || (d.st.has_clip && d.st.clip.rects.size() > 1)) return false;
  RECT r{std::max(dst.left, -d.offset.x), std::max(dst.top, -d.offset.y), std::min(dst.right, ds.width - d.offset.x),
         std::min(dst.bottom, ds.height - d.offset.y)};
  const auto within = [&r](const rgn::Region& g) {
    if (g.rects.empty()) {
      r = RECT{};
      return;
    }
    const RECT& q = g.rects[0];
    r = RECT{std::max(r.left, q.left), std::max(r.top, q.top), std::min(r.right, q.right), std::min(r.bottom, q.bottom)};
  };
  if (!d.memory) within(d.vis);
  if (d.st.has_clip) within(d.st.clip);
  out = r;
  return true;
}

// Does the blit onto the context; false when the source area leaves the source.
bool run(Dc& d, const Blit& b) {
  const Surface ds = surface_of(d);
  if (ds.row0 == nullptr) return false;
  const uint8_t fore = static_cast<uint8_t>(b.rop >> 16), back = static_cast<uint8_t>(b.rop >> 24);
  const bool need_src = uses_source(fore) || (b.mask != nullptr && uses_source(back));
  const bool need_pat = uses_pattern(fore) || (b.mask != nullptr && uses_pattern(back));
  if (need_src && (b.src == nullptr || b.sx < 0 || b.sy < 0 || b.sx + b.sw > b.src->s.width ||
                   b.sy + b.sh > b.src->s.height))
    return false;
  Fill pat;
  if (need_pat && !fill_of_brush(d, d.st.brush, pat)) return true;  // a null brush paints nothing
  RECT one{};
  rgn::Region clipped;
  std::span<const RECT> area;
  if (single_clip(d, ds, b.dst, one)) {
    if (one.left >= one.right || one.top >= one.bottom) return true;
    area = std::span<const RECT>(&one, 1);
  } else {
    clipped = rgn::combine(rgn::from_rect(b.dst), effective_clip(d), rgn::Op::And);
    if (clipped.empty()) return true;
    area = clipped.rects;
  }
  const long long w = b.dst.right - b.dst.left, h = b.dst.bottom - b.dst.top;
  const bool dst_mono = mono_target(d);
  // A source on the same picture is read from a copy.
  std::vector<uint32_t> copy;
  Surface ss = need_src ? b.src->s : Surface{};
  if (need_src && ss.row0 != nullptr && ds.row0 == ss.row0) {
    copy.resize(static_cast<size_t>(b.sw * b.sh));
    for (long long y = 0; y < b.sh; ++y)
      std::memcpy(&copy[static_cast<size_t>(y * b.sw)], ss.row(static_cast<int>(b.sy + y)) + b.sx,
                  static_cast<size_t>(b.sw) * 4);
    ss.row0 = copy.data() - b.sx - b.sy * b.sw;
    ss.stride = b.sw;
  }
  const bool stretched = w != b.sw || h != b.sh || b.mirror_x || b.mirror_y;
  const bool plain_copy = need_src && fore == 0xCC && b.mask == nullptr && !stretched && !b.src->mono && !dst_mono;
  if (need_src && plain_copy) {
    for (const RECT& r : area)
      for (LONG y = r.top; y < r.bottom; ++y)
        std::memcpy(ds.row(y + d.offset.y) + r.left + d.offset.x,
                    ss.row(static_cast<int>(b.sy + y - b.dst.top)) + b.sx + (r.left - b.dst.left),
                    static_cast<size_t>(r.right - r.left) * 4);
    return true;
  }
  if (need_src && fore == 0xCC && b.mask == nullptr && !b.src->mono && !dst_mono) {
    // A stretched or mirrored copy: each destination column's source column
    // is worked out once, not at every pixel.
    std::vector<long long> cols(static_cast<size_t>(w));
    // nearest(ox, w, sw) stepped along: the numerator grows by 2 sw a column.
    const long long den = 2 * w, whole = 2 * b.sw / den, part = 2 * b.sw % den;
    long long ix = b.sw / den, rest = b.sw % den;
    for (long long ox = 0; ox < w; ++ox) {
      cols[static_cast<size_t>(ox)] = b.sx + (b.mirror_x ? b.sw - 1 - ix : ix);
      ix += whole;
      rest += part;
      if (rest >= den) ++ix, rest -= den;
    }
    for (const RECT& r : area) {
      const uint32_t* done = nullptr;  // the last row made, and from which source row
      long long done_iy = -1;
      for (LONG y = r.top; y < r.bottom; ++y) {
        long long iy = nearest(y - b.dst.top, h, b.sh);
        if (b.mirror_y) iy = b.sh - 1 - iy;
        uint32_t* drow = ds.row(y + d.offset.y) + d.offset.x;
        if (iy == done_iy) {
          // Stretched down: the row made from the same source row again.
          std::memcpy(drow + r.left, done + r.left, static_cast<size_t>(r.right - r.left) * 4);
          continue;
        }
        const uint32_t* srow = ss.row(static_cast<int>(b.sy + iy));
        const long long* col = cols.data();
        for (LONG x = r.left; x < r.right; ++x) drow[x] = srow[col[x - b.dst.left]];  // the alpha byte goes too
        done = drow;
        done_iy = iy;
      }
    }
    return true;
  }
  const uint32_t text = to_pixel(d.st.text), bk = to_pixel(d.st.bk);
  for (const RECT& r : area)
    for (LONG y = r.top; y < r.bottom; ++y) {
      uint32_t* drow = ds.row(y + d.offset.y) + d.offset.x;
      const long long oy = y - b.dst.top;
      const uint32_t* srow = nullptr;
      if (need_src) {
        long long iy = nearest(oy, h, b.sh);
        if (b.mirror_y) iy = b.sh - 1 - iy;
        srow = ss.row(static_cast<int>(b.sy + iy));
      }
      for (LONG x = r.left; x < r.right; ++x) {
        const long long ox = x - b.dst.left;
        uint8_t code = fore;
        if (b.mask != nullptr) {
          const uint32_t m = b.mask->surface().row(static_cast<int>(b.my + oy))[b.mx + ox];
          if ((m & 0xFFFFFF) == 0) code = back;
        }
        uint32_t& dp = drow[x];
        if (code == 0xAA) continue;
        uint32_t s = 0, sfull = 0;
        if (need_src) {
          long long ix = nearest(ox, w, b.sw);
          if (b.mirror_x) ix = b.sw - 1 - ix;
          sfull = srow[b.sx + ix];
          s = sfull & 0xFFFFFF;
          if (b.src->mono && !dst_mono) s = s != 0 ? bk : text;
          if (!b.src->mono && dst_mono) s = s == b.src->bk ? 0xFFFFFF : 0;
        }
        if (code == 0xCC && need_src && !b.src->mono && !dst_mono) {
          dp = sfull;  // a plain copy carries the alpha byte too
          continue;
        }
        const uint32_t p = need_pat ? pattern_at(pat, x, y) : 0;
        uint32_t c = rop3_apply(code, p, s, dp) & 0xFFFFFF;
        if (dst_mono) c = mono_of(c);
        dp = (dp & 0xFF000000u) | c;
      }
    }
  return true;
}

// Orders a rectangle given by position and signed size; answers whether it
// was mirrored.
RECT ordered(long long x, long long y, long long w, long long h, bool& mx, bool& my) {
  mx = w < 0;
  my = h < 0;
  if (mx) x += w, w = -w;
  if (my) y += h, h = -h;
  return RECT{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + w), static_cast<LONG>(y + h)};
}

BOOL blit_dc(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop, HBITMAP mask,
             int mx, int my) {
  Lock g(table().lock);
  Dc* d = find_dc(dest);
  if (d == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Blit b;
  b.rop = rop;
  bool dmx, dmy, smx = false, smy = false;
  b.dst = ordered(static_cast<long long>(x) - d->st.org.x, static_cast<long long>(y) - d->st.org.y, w, h, dmx, dmy);
  Source source;
  const uint8_t fore = static_cast<uint8_t>(rop >> 16), back = static_cast<uint8_t>(rop >> 24);
  if (uses_source(fore) || (mask != nullptr && uses_source(back))) {
    Dc* s = find_dc(src);
    if (s == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    source.s = surface_of(*s);
    source.mono = mono_target(*s);
    source.bk = to_pixel(s->st.bk);
    const RECT sr = ordered(static_cast<long long>(sx) - s->st.org.x + s->offset.x,
                            static_cast<long long>(sy) - s->st.org.y + s->offset.y, sw, sh, smx, smy);
    b.src = &source;
    b.sx = sr.left;
    b.sy = sr.top;
    b.sw = sr.right - sr.left;
    b.sh = sr.bottom - sr.top;
  } else {
    b.sw = b.dst.right - b.dst.left;
    b.sh = b.dst.bottom - b.dst.top;
  }
  b.mirror_x = dmx != smx;
  b.mirror_y = dmy != smy;
  if (mask != nullptr) {
    Object* m = find(mask, Kind::Bitmap);
    const long long mw = b.dst.right - b.dst.left, mh = b.dst.bottom - b.dst.top;
    if (m == nullptr || !m->bitmap.mono || mx < 0 || my < 0 || mx + mw > m->bitmap.width ||
        my + mh > m->bitmap.height) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    b.mask = &m->bitmap;
    b.mx = mx;
    b.my = my;
  }
  if (b.dst.right == b.dst.left || b.dst.bottom == b.dst.top) return TRUE;
  if (!run(*d, b)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

}  // namespace

BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop) {
  if (uses_source(static_cast<uint8_t>(rop >> 16))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return blit_dc(dc, x, y, w, h, nullptr, 0, 0, w, h, rop, nullptr, 0, 0);
}

BOOL BitBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
  return blit_dc(dest, x, y, w, h, src, sx, sy, w, h, rop, nullptr, 0, 0);
}

BOOL StretchBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
  return blit_dc(dest, x, y, w, h, src, sx, sy, sw, sh, rop, nullptr, 0, 0);
}

BOOL MaskBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, HBITMAP mask, int mx, int my, DWORD rop) {
  if (w < 0 || h < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Without a mask the foreground operation applies everywhere.
  if (mask == nullptr) rop = (rop & 0x00FFFFFF);
  return blit_dc(dest, x, y, w, h, src, sx, sy, w, h, rop, mask, mx, my);
}

int StretchDIBits(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
  if (info == nullptr || bits == nullptr || usage != DIB_RGB_COLORS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const BITMAPINFOHEADER& hd = info->bmiHeader;
  const long long iw = hd.biWidth, ih = hd.biHeight < 0 ? -static_cast<long long>(hd.biHeight) : hd.biHeight;
  if (hd.biSize < sizeof(BITMAPINFOHEADER) || hd.biBitCount != 32 || hd.biPlanes != 1 ||
      (hd.biCompression != BI_RGB && hd.biCompression != BI_BITFIELDS) || iw <= 0 || ih <= 0 ||
      iw > kMaxBitmapSide || ih > kMaxBitmapSide || iw * ih > kMaxBitmapPixels) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Lock g(table().lock);
  Dc* d = find_dc(dc);
  if (d == nullptr) return 0;
  Source source;
  source.s.width = static_cast<int>(iw);
  source.s.height = static_cast<int>(ih);
  const bool bottom_up = hd.biHeight > 0;
  auto* base = static_cast<uint32_t*>(const_cast<void*>(bits));  // only read
  source.s.stride = bottom_up ? -iw : iw;
  source.s.row0 = base + (bottom_up ? iw * (ih - 1) : 0);
  Blit b;
  b.rop = rop;
  bool dmx, dmy, smx, smy;
  b.dst = ordered(static_cast<long long>(x) - d->st.org.x, static_cast<long long>(y) - d->st.org.y, w, h, dmx, dmy);
  // A bottom-up image counts its source rows from the bottom.
  const long long top = bottom_up ? ih - sy - sh : sy;
  const RECT sr = ordered(sx, top, sw, sh, smx, smy);
  b.src = &source;
  b.sx = sr.left;
  b.sy = sr.top;
  b.sw = sr.right - sr.left;
  b.sh = sr.bottom - sr.top;
  b.mirror_x = dmx != smx;
  b.mirror_y = dmy != smy;
  if (b.dst.right == b.dst.left || b.dst.bottom == b.dst.top) return 0;
  if (!run(*d, b)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return static_cast<int>(b.sh);
}

namespace {

inline uint32_t div255(uint32_t v) {
  v += 128;
  return (v + (v >> 8)) >> 8;
}

// over() on four pixels at once, each channel in a 16-bit lane (the base
// instruction set multiplies 16-bit lanes, not 32-bit ones); the final pack
// saturates the sums at 255 as over() does.
inline __m128i over4(__m128i s, __m128i d) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i c128 = _mm_set1_epi16(128);
  const __m128i c255 = _mm_set1_epi16(255);
  const __m128i s_lo = _mm_unpacklo_epi8(s, zero), s_hi = _mm_unpackhi_epi8(s, zero);
  const __m128i d_lo = _mm_unpacklo_epi8(d, zero), d_hi = _mm_unpackhi_epi8(d, zero);
  // Each pixel's alpha (its fourth lane) in all four of its lanes.
  const __m128i inv_lo = _mm_sub_epi16(c255, _mm_shufflehi_epi16(_mm_shufflelo_epi16(s_lo, 0xFF), 0xFF));
  const __m128i inv_hi = _mm_sub_epi16(c255, _mm_shufflehi_epi16(_mm_shufflelo_epi16(s_hi, 0xFF), 0xFF));
  __m128i t_lo = _mm_add_epi16(_mm_mullo_epi16(d_lo, inv_lo), c128);
  __m128i t_hi = _mm_add_epi16(_mm_mullo_epi16(d_hi, inv_hi), c128);
  t_lo = _mm_srli_epi16(_mm_add_epi16(t_lo, _mm_srli_epi16(t_lo, 8)), 8);
  t_hi = _mm_srli_epi16(_mm_add_epi16(t_hi, _mm_srli_epi16(t_hi, 8)), 8);
  return _mm_packus_epi16(_mm_add_epi16(t_lo, s_lo), _mm_add_epi16(t_hi, s_hi));
}

// div255(v * k) of each 16-bit lane (v, k <= 255: the sums stay within 16 bits).
inline __m128i scale16(__m128i v, __m128i k) {
  __m128i t = _mm_add_epi16(_mm_mullo_epi16(v, k), _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Every channel of four pixels scaled by k / 255, rounded as div255.
inline __m128i scale4(__m128i s, __m128i k) {
  const __m128i zero = _mm_setzero_si128();
  return _mm_packus_epi16(scale16(_mm_unpacklo_epi8(s, zero), k), scale16(_mm_unpackhi_epi8(s, zero), k));
}

// The constant-alpha mix of four pixels without per-pixel alpha:
// div255(s * k) + div255(d * (255 - k)) per channel, saturated at 255.
inline __m128i mix4(__m128i s, __m128i d, __m128i k, __m128i inv) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = _mm_add_epi16(scale16(_mm_unpacklo_epi8(s, zero), k), scale16(_mm_unpacklo_epi8(d, zero), inv));
  const __m128i hi = _mm_add_epi16(scale16(_mm_unpackhi_epi8(s, zero), k), scale16(_mm_unpackhi_epi8(d, zero), inv));
  return _mm_packus_epi16(lo, hi);
}

// Premultiplied source over destination, two channels at a time, with the
// same rounding as div255 and saturating sums.
inline uint32_t over(uint32_t s, uint32_t d) {
  const uint32_t sa = s >> 24;
  if (sa == 255) return s;
  const uint32_t inv = 255 - sa;
  uint32_t rb = (d & 0x00FF00FFu) * inv + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t ag = ((d >> 8) & 0x00FF00FFu) * inv + 0x00800080u;
  ag = ((ag + ((ag >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  rb += s & 0x00FF00FFu;
  rb |= 0x01000100u - ((rb >> 8) & 0x00010001u);
  ag += (s >> 8) & 0x00FF00FFu;
  ag |= 0x01000100u - ((ag >> 8) & 0x00010001u);
  return (rb & 0x00FF00FFu) | ((ag & 0x00FF00FFu) << 8);
}

}  // namespace

BOOL AlphaBlend(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, BLENDFUNCTION bf) {
  if (w < 0 || h < 0 || sw < 0 || sh < 0 || bf.BlendOp != AC_SRC_OVER || bf.BlendFlags != 0 ||
      (bf.AlphaFormat & ~AC_SRC_ALPHA) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Lock g(table().lock);
  Dc* d = find_dc(dest);
  Dc* s = find_dc(src);
  if (d == nullptr || s == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const Surface ss = surface_of(*s);
  const Surface ds = surface_of(*d);
  const long long sx0 = static_cast<long long>(sx) - s->st.org.x + s->offset.x;
  const long long sy0 = static_cast<long long>(sy) - s->st.org.y + s->offset.y;
  if (ss.row0 == nullptr || ds.row0 == nullptr || mono_target(*s) || sx0 < 0 || sy0 < 0 || sx0 + sw > ss.width ||
      sy0 + sh > ss.height) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (w == 0 || h == 0 || sw == 0 || sh == 0) return TRUE;
  const RECT dst{x - d->st.org.x, y - d->st.org.y, x - d->st.org.x + w, y - d->st.org.y + h};
  const rgn::Region area = rgn::combine(rgn::from_rect(dst), effective_clip(*d), rgn::Op::And);
  const uint32_t k = bf.SourceConstantAlpha;
  const bool per_pixel = (bf.AlphaFormat & AC_SRC_ALPHA) != 0;
  const bool dst_mono = mono_target(*d);
  for (const RECT& r : area.rects)
    for (LONG yy = r.top; yy < r.bottom; ++yy) {
      const uint32_t* srow = ss.row(static_cast<int>(sy0 + nearest(yy - dst.top, h, sh)));
      uint32_t* drow = ds.row(yy + d->offset.y) + d->offset.x;
      const bool same = sw == w;
      LONG xx = r.left;
      if (same && !dst_mono) {
        // Four pixels at a time, with the rounding of the single pixels below.
        const __m128i kv = _mm_set1_epi16(static_cast<short>(k));
        const __m128i inv = _mm_set1_epi16(static_cast<short>(255 - k));
        for (; xx + 4 <= r.right; xx += 4) {
          const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(srow + sx0 + (xx - dst.left)));
          const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(drow + xx));
          const __m128i out = !per_pixel ? mix4(sv, dv, kv, inv)
                              : k == 255 ? over4(sv, dv)
                                         : over4(scale4(sv, kv), dv);
          _mm_storeu_si128(reinterpret_cast<__m128i*>(drow + xx), out);
        }
      }
      for (; xx < r.right; ++xx) {
        const uint32_t sp = srow[sx0 + (same ? xx - dst.left : nearest(xx - dst.left, w, sw))];
        const uint32_t dp = drow[xx];
        uint32_t out = 0;
        if (per_pixel && k == 255) {
          out = over(sp, dp);
        } else if (per_pixel) {
          // Premultiplied source over the destination.
          const uint32_t sa = k == 255 ? sp >> 24 : div255((sp >> 24) * k);
          const uint32_t inv = 255 - sa;
          for (int sh8 = 0; sh8 < 32; sh8 += 8) {
            const uint32_t sc = (sp >> sh8) & 0xFF;
            const uint32_t dc = (dp >> sh8) & 0xFF;
            const uint32_t v = (k == 255 ? sc : div255(sc * k)) + div255(dc * inv);
            out |= std::min<uint32_t>(v, 255) << sh8;
          }
        } else {
          for (int sh8 = 0; sh8 < 32; sh8 += 8) {
            const uint32_t sc = (sp >> sh8) & 0xFF, dc = (dp >> sh8) & 0xFF;
            out |= std::min<uint32_t>(div255(sc * k) + div255(dc * (255 - k)), 255) << sh8;
          }
        }
        if (dst_mono) out = (dp & 0xFF000000u) | mono_of(out);
        drow[xx] = out;
      }
    }
  return TRUE;
}
