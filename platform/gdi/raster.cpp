// The raster: raster operations, the line algorithm, and painting areas and
// pixels of a device context's surface.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gdi_internal.h"
#include "plat/sysinfo.h"

namespace gdi {

uint32_t rop2_apply(int rop2, uint32_t p, uint32_t d) {
  // rop2 - 1 is the truth table of (pen, destination): bit 3 for 1,1 ...
  const unsigned t = static_cast<unsigned>(rop2 - 1);
  uint32_t r = 0;
  if (t & 8) r |= p & d;
  if (t & 4) r |= p & ~d;
  if (t & 2) r |= ~p & d;
  if (t & 1) r |= ~p & ~d;
  return r & 0xFFFFFF;
}

uint32_t rop3_apply(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
  switch (code) {
    case 0xCC: return s;
    case 0xF0: return p;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0x33: return ~s;
    case 0x55: return ~d;
    case 0x5A: return p ^ d;
    case 0xAA: return d;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFF;
    default: break;
  }
  // Bit (p << 2 | s << 1 | d) of the code is the result for those inputs.
  uint32_t r = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if (!((code >> i) & 1)) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r;
}

void line_pixels(POINT a, POINT b, std::vector<POINT>& out) {
  const long long dx = static_cast<long long>(b.x) - a.x, dy = static_cast<long long>(b.y) - a.y;
  const bool x_major = std::llabs(dx) >= std::llabs(dy);
  const long long major = x_major ? dx : dy, minor = x_major ? dy : dx;
  const long long n = std::llabs(major);
  const int step = major < 0 ? -1 : 1;
  out.reserve(out.size() + static_cast<size_t>(n));
  for (long long k = 0; k < n; ++k) {
    // round(k * minor / n), halves away from the start (towards the end).
    const long long num = 2 * k * minor;
    const long long q = num >= 0 ? (num + n) / (2 * n) : -((-num + n) / (2 * n));
    const long long m = k * step;
    if (x_major)
      out.push_back(POINT{static_cast<LONG>(a.x + m), static_cast<LONG>(a.y + q)});
    else
      out.push_back(POINT{static_cast<LONG>(a.x + q), static_cast<LONG>(a.y + m)});
  }
}

Fill fill_of_color(Dc& dc, COLORREF color) {
  Fill f;
  f.color = to_pixel(color);
  if (mono_target(dc)) f.color = mono_of(f.color);
  f.rop2 = dc.st.rop2;
  return f;
}

bool fill_of_brush(Dc& dc, HGDIOBJ brush, Fill& out) {
  Object* o = find(brush, Kind::Brush);
  if (o == nullptr) return false;
  const Brush& b = o->brush;
  switch (b.type) {
    case Brush::Null: return false;
    case Brush::Solid: out = fill_of_color(dc, b.color); return true;
    case Brush::DcBrush: out = fill_of_color(dc, dc.st.dc_brush); return true;
    case Brush::Pattern:
      out = fill_of_color(dc, 0);
      out.pattern = &b.pattern;
      out.pattern_mono = b.pattern.mono;
      out.fore = fill_of_color(dc, dc.st.text).color;
      out.back = fill_of_color(dc, dc.st.bk).color;
      out.origin = dc.st.brush_org;
      return true;
  }
  return false;
}

namespace {

inline int wrap(long long v, int n) {
  const long long m = v % n;
  return static_cast<int>(m < 0 ? m + n : m);
}

// n pixels take the colour c and keep their alpha bytes, sixteen a step
// (the fill is bound by how fast the row goes through the registers).
[[gnu::always_inline]] inline void keep_alpha_fill_body(uint32_t* p, LONG n, uint32_t c) {
  using V8 = uint32_t __attribute__((vector_size(32)));
  const V8 cv = {c, c, c, c, c, c, c, c};
  const uint32_t a = 0xFF000000u;
  const V8 am = {a, a, a, a, a, a, a, a};
  LONG i = 0;
  for (; i + 16 <= n; i += 16) {
    V8 v0, v1;
    std::memcpy(&v0, p + i, sizeof v0);
    std::memcpy(&v1, p + i + 8, sizeof v1);
    v0 = (v0 & am) | cv;
    v1 = (v1 & am) | cv;
    std::memcpy(p + i, &v0, sizeof v0);
    std::memcpy(p + i + 8, &v1, sizeof v1);
  }
  for (; i < n; ++i) p[i] = (p[i] & a) | c;
}

[[gnu::target("avx2")]] void keep_alpha_fill_avx2(uint32_t* p, LONG n, uint32_t c) { keep_alpha_fill_body(p, n, c); }
void keep_alpha_fill_plain(uint32_t* p, LONG n, uint32_t c) { keep_alpha_fill_body(p, n, c); }

// Chosen by a look at the processor, not by the loader: a resolver the
// loader runs comes before a sanitizer's run time is up.
void keep_alpha_fill(uint32_t* p, LONG n, uint32_t c) {
  static const bool avx2 = plat::cpu_supports(plat::CpuFeature::avx2);
  if (avx2) {
    keep_alpha_fill_avx2(p, n, c);
  } else {
    keep_alpha_fill_plain(p, n, c);
  }
}

// Paints [x0, x1) of device row y; `px` is the surface row.
void paint_span(uint32_t* px, LONG y, LONG x0, LONG x1, const Fill& f, POINT off) {
  if (f.pattern == nullptr) {
    const uint32_t c = f.color & 0xFFFFFF;
    uint32_t* p = px + x0 + off.x;
    const LONG n = x1 - x0;
    if (f.rop2 == R2_COPYPEN) {
      keep_alpha_fill(p, n, c);
    } else {
      for (LONG i = 0; i < n; ++i) p[i] = (p[i] & 0xFF000000u) | rop2_apply(f.rop2, c, p[i]);
    }
    return;
  }
  const Bitmap& pat = *f.pattern;
  const Surface ps = pat.surface();
  const uint32_t* prow = ps.row(wrap(static_cast<long long>(y) - f.origin.y, pat.height));
  for (LONG x = x0; x < x1; ++x) {
    uint32_t c = prow[wrap(static_cast<long long>(x) - f.origin.x, pat.width)] & 0xFFFFFF;
    if (f.pattern_mono) c = c != 0 ? f.back : f.fore;
    uint32_t& d = px[x + off.x];
    d = (d & 0xFF000000u) | rop2_apply(f.rop2, c, d);
  }
}

}  // namespace

void paint_region(Dc& dc, const rgn::Region& area, const Fill& fill) {
  const Surface s = surface_of(dc);
  if (s.row0 == nullptr) return;
  const rgn::Region clipped = rgn::combine(area, effective_clip(dc), rgn::Op::And);
  for (const RECT& r : clipped.rects)
    for (LONG y = r.top; y < r.bottom; ++y) paint_span(s.row(y + dc.offset.y), y, r.left, r.right, fill, dc.offset);
}

void paint_pixels(Dc& dc, const std::vector<POINT>& pixels, const Fill& fill) {
  const Surface s = surface_of(dc);
  if (s.row0 == nullptr) return;
  const rgn::Region clip = effective_clip(dc);
  for (const POINT& p : pixels)
    if (clip.contains(p.x, p.y)) paint_span(s.row(p.y + dc.offset.y), p.y, p.x, p.x + 1, fill, dc.offset);
}

}  // namespace gdi
