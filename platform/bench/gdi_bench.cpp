// The rasteriser against pixman: FillRect and BitBlt SRCCOPY of a
// 1920 x 1080 picture, AlphaBlend of 512 x 512 premultiplied pixels, and the
// union of 1,000 rectangles. Each pair is checked once for equal output
// before timing.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "plat/gdi.h"

namespace {

// A memory context on a top-down 32-bit section.
struct Canvas {
  HDC dc;
  HBITMAP bmp;
  // The bitmap the context came with, kept so that the destructor can put it back.
  HGDIOBJ old;
  // Points into the section's memory, which belongs to bmp: valid until the bitmap is deleted.
  // Each pixel reads as 0xAARRGGBB.
  uint32_t* bits;
  int w, h;
  Canvas(int width, int height) : w(width), h(height) {
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    // The negative height puts the top row first, as pixman expects. At 32 bits a pixel the rows
    // need no padding, so a row is exactly w * 4 bytes.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* p = nullptr;
    bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    old = SelectObject(dc, bmp);
  }
  ~Canvas() {
    // GDI doesn't delete a bitmap that is still selected into a context, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  // Wraps the same memory without copying, so pixman's drawing shows up in bits. The caller must
  // unref the image and not use it after the canvas is gone.
  pixman_image_t* image() const {
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, bits, w * 4);
  }
};

// Ends the program with status 1, so that no times are printed for operations that don't do the
// same work.
void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "outputs differ: %s\n", what);
    std::exit(1);
  }
}

// Opaque pixels in a pattern, and premultiplied ones with every alpha.
void pattern(uint32_t* p, size_t n, bool premultiplied) {
  // The fixed seed gives the same pixels for the same size and mode on each call. The checks rely
  // on this to give both sides equal destinations.
  std::mt19937 rng(7);
  for (size_t i = 0; i < n; ++i) {
    uint32_t v = rng();
    if (premultiplied) {
      const uint32_t a = v >> 24;
      uint32_t out = a << 24;
      // Scales each colour by alpha and rounds down, so no colour exceeds its alpha. For
      // 0x80FF4020 alpha is 128: blue 32 becomes 16, green 64 becomes 32, red 255 becomes 128,
      // giving 0x80802010.
      for (int sh = 0; sh < 24; sh += 8) out |= (((v >> sh) & 0xFF) * a / 255) << sh;
      v = out;
    } else {
      v |= 0xFF000000u;
    }
    p[i] = v;
  }
}

constexpr int kW = 1920, kH = 1080;

void BM_FillRect_Ours(benchmark::State& state) {
  Canvas c(kW, kH);
  std::fill_n(c.bits, kW * kH, 0xFF000000u);
  // Made and deleted outside the loop, so that only the fill is timed.
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  const RECT r{0, 0, kW, kH};
  for (auto _ : state) {
    FillRect(c.dc, &r, red);
    benchmark::DoNotOptimize(c.bits[0]);
  }
  DeleteObject(red);
}

void BM_FillRect_Pixman(benchmark::State& state) {
  Canvas c(kW, kH);
  pixman_image_t* img = c.image();
  // Sixteen bits a channel in the order red, green, blue, alpha: full red and full alpha, stored
  // as 0xFFFF0000.
  const pixman_color_t red{0xFFFF, 0, 0, 0xFFFF};
  // Holds x, y, width and height, where a RECT holds edges. The numbers agree only because the
  // corner is at 0, 0.
  const pixman_rectangle16_t r{0, 0, kW, kH};
  for (auto _ : state) {
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, img, &red, 1, &r);
    benchmark::DoNotOptimize(c.bits[0]);
  }
  pixman_image_unref(img);
}

void BM_BitBlt_Ours(benchmark::State& state) {
  Canvas s(kW, kH), d(kW, kH);
  pattern(s.bits, kW * kH, false);
  for (auto _ : state) {
    BitBlt(d.dc, 0, 0, kW, kH, s.dc, 0, 0, SRCCOPY);
    benchmark::DoNotOptimize(d.bits[0]);
  }
}

void BM_BitBlt_Pixman(benchmark::State& state) {
  Canvas s(kW, kH), d(kW, kH);
  pattern(s.bits, kW * kH, false);
  pixman_image_t* si = s.image();
  pixman_image_t* di = d.image();
  for (auto _ : state) {
    // The three coordinate pairs are source, mask and destination, followed by the size; the mask
    // is null, so its pair has no effect.
    pixman_image_composite32(PIXMAN_OP_SRC, si, nullptr, di, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::DoNotOptimize(d.bits[0]);
  }
  pixman_image_unref(si);
  pixman_image_unref(di);
}

constexpr int kA = 512;
// A constant alpha of 255 leaves the source's own alpha as the only weight.
const BLENDFUNCTION kOver{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};

// One blend of the whole canvas per iteration, the destination redrawn
// between them outside the timing.
void blend_ours(benchmark::State& state, const BLENDFUNCTION& how) {
  Canvas s(kA, kA), d(kA, kA);
  pattern(s.bits, kA * kA, true);
  for (auto _ : state) {
    state.PauseTiming();
    // Without the redraw each blend would start from the last one's result, and the picture would
    // drift away from the pattern.
    pattern(d.bits, kA * kA, false);
    state.ResumeTiming();
    AlphaBlend(d.dc, 0, 0, kA, kA, s.dc, 0, 0, kA, kA, how);
    benchmark::DoNotOptimize(d.bits[0]);
  }
}

// Takes the blend as a callable, so that the plain and the faded pixman versions share one loop.
// The images are made once, outside the timing, and released before the canvases they point into.
template <typename Composite>
void blend_pixman(benchmark::State& state, Composite composite) {
  Canvas s(kA, kA), d(kA, kA);
  pattern(s.bits, kA * kA, true);
  pixman_image_t* si = s.image();
  pixman_image_t* di = d.image();
  for (auto _ : state) {
    state.PauseTiming();
    pattern(d.bits, kA * kA, false);
    state.ResumeTiming();
    composite(si, di);
    benchmark::DoNotOptimize(d.bits[0]);
  }
  pixman_image_unref(si);
  pixman_image_unref(di);
}

void BM_AlphaBlend_Ours(benchmark::State& state) { blend_ours(state, kOver); }

void BM_AlphaBlend_Pixman(benchmark::State& state) {
  blend_pixman(state, [](pixman_image_t* si, pixman_image_t* di) {
    pixman_image_composite32(PIXMAN_OP_OVER, si, nullptr, di, 0, 0, 0, 0, 0, 0, kA, kA);
  });
}

// A fade step: premultiplied pixels at half their alpha, pixman's side
// through a solid mask of the same alpha.
const BLENDFUNCTION kFade{AC_SRC_OVER, 0, 128, AC_SRC_ALPHA};

void pixman_fade(pixman_image_t* si, pixman_image_t* di) {
  // Multiplying by 257 widens 8 bits to 16 by repeating the byte: 128 becomes 32896, or 0x8080,
  // which narrows back to 0x80. Only the mask's alpha matters here, so its colours are 0.
  const pixman_color_t half{0, 0, 0, 128 * 257};
  // Made anew on each call, so its cost falls inside pixman's measured time.
  pixman_image_t* mask = pixman_image_create_solid_fill(&half);
  pixman_image_composite32(PIXMAN_OP_OVER, si, mask, di, 0, 0, 0, 0, 0, 0, kA, kA);
  pixman_image_unref(mask);
}

void BM_AlphaBlendConst_Ours(benchmark::State& state) { blend_ours(state, kFade); }

void BM_AlphaBlendConst_Pixman(benchmark::State& state) { blend_pixman(state, pixman_fade); }

// The fixed seed gives both sides the same list. Widths run from 1 to 120 and heights from 1 to
// 80, so no rectangle is empty, and the furthest edges are 1799 + 120 = 1919 and 999 + 80 = 1079.
std::vector<RECT> random_rects() {
  std::mt19937 rng(1000);
  std::vector<RECT> out;
  for (int i = 0; i < 1000; ++i) {
    const LONG x = static_cast<LONG>(rng() % 1800), y = static_cast<LONG>(rng() % 1000);
    out.push_back(RECT{x, y, x + 1 + static_cast<LONG>(rng() % 120), y + 1 + static_cast<LONG>(rng() % 80)});
  }
  return out;
}

// Adds the rectangles one at a time to a growing region. The caller owns the returned handle and
// must delete it.
HRGN our_union(const std::vector<RECT>& rects) {
  // CombineRgn needs an existing region as its destination, so the sum starts as an empty one.
  HRGN acc = CreateRectRgn(0, 0, 0, 0);
  HRGN one = CreateRectRgn(0, 0, 0, 0);
  for (const RECT& r : rects) {
    SetRectRgn(one, r.left, r.top, r.right, r.bottom);
    CombineRgn(acc, acc, one, RGN_OR);
  }
  DeleteObject(one);
  return acc;
}

// Initialises acc itself, so the caller passes a bare struct and must call pixman_region32_fini on
// it afterwards.
void pixman_union(const std::vector<RECT>& rects, pixman_region32_t* acc) {
  pixman_region32_init(acc);
  pixman_region32_t one;
  for (const RECT& r : rects) {
    pixman_region32_init_rect(&one, r.left, r.top, static_cast<unsigned>(r.right - r.left),
                              static_cast<unsigned>(r.bottom - r.top));
    pixman_region32_union(acc, acc, &one);
    pixman_region32_fini(&one);
  }
}

void BM_Union_Ours(benchmark::State& state) {
  const auto rects = random_rects();
  for (auto _ : state) {
    HRGN r = our_union(rects);
    benchmark::DoNotOptimize(r);
    // Freed inside the loop, so that regions don't pile up; the timing covers creation and release
    // on both sides.
    DeleteObject(r);
  }
}

void BM_Union_Pixman(benchmark::State& state) {
  const auto rects = random_rects();
  for (auto _ : state) {
    pixman_region32_t acc;
    pixman_union(rects, &acc);
    benchmark::DoNotOptimize(&acc);
    pixman_region32_fini(&acc);
  }
}

// Runs each pair once on equal input and stops at the first difference. Pictures are compared byte
// for byte with no tolerance, so a rounding difference of one in a single channel fails.
void check_outputs() {
  {
    Canvas a(kW, kH), b(kW, kH);
    std::fill_n(a.bits, kW * kH, 0xFF000000u);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const RECT r{0, 0, kW, kH};
    FillRect(a.dc, &r, red);
    DeleteObject(red);
    pixman_image_t* img = b.image();
    const pixman_color_t color{0xFFFF, 0, 0, 0xFFFF};
    const pixman_rectangle16_t pr{0, 0, kW, kH};
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, img, &color, 1, &pr);
    pixman_image_unref(img);
    // The alpha byte counts too: pixman writes 0xFF there, so FillRect must leave the same.
    must(std::memcmp(a.bits, b.bits, kW * kH * 4) == 0, "fill");
  }
  {
    Canvas s(kW, kH), a(kW, kH), b(kW, kH);
    pattern(s.bits, kW * kH, false);
    BitBlt(a.dc, 0, 0, kW, kH, s.dc, 0, 0, SRCCOPY);
    pixman_image_t* si = s.image();
    pixman_image_t* di = b.image();
    pixman_image_composite32(PIXMAN_OP_SRC, si, nullptr, di, 0, 0, 0, 0, 0, 0, kW, kH);
    pixman_image_unref(si);
    pixman_image_unref(di);
    must(std::memcmp(a.bits, b.bits, kW * kH * 4) == 0, "copy");
  }
  {
    Canvas s(kA, kA), a(kA, kA), b(kA, kA);
    pattern(s.bits, kA * kA, true);
    pattern(a.bits, kA * kA, false);
    pattern(b.bits, kA * kA, false);
    AlphaBlend(a.dc, 0, 0, kA, kA, s.dc, 0, 0, kA, kA, kOver);
    pixman_image_t* si = s.image();
    pixman_image_t* di = b.image();
    pixman_image_composite32(PIXMAN_OP_OVER, si, nullptr, di, 0, 0, 0, 0, 0, 0, kA, kA);
    pixman_image_unref(si);
    pixman_image_unref(di);
    must(std::memcmp(a.bits, b.bits, kA * kA * 4) == 0, "blend");
  }
  {
    Canvas s(kA, kA), a(kA, kA), b(kA, kA);
    pattern(s.bits, kA * kA, true);
    pattern(a.bits, kA * kA, false);
    pattern(b.bits, kA * kA, false);
    AlphaBlend(a.dc, 0, 0, kA, kA, s.dc, 0, 0, kA, kA, kFade);
    pixman_image_t* si = s.image();
    pixman_image_t* di = b.image();
    pixman_fade(si, di);
    pixman_image_unref(si);
    pixman_image_unref(di);
    must(std::memcmp(a.bits, b.bits, kA * kA * 4) == 0, "fade");
  }
  {
    const auto rects = random_rects();
    HRGN ours = our_union(rects);
    pixman_region32_t theirs;
    pixman_union(rects, &theirs);
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(&theirs, &n);
    // Called without a buffer, GetRegionData returns the size it needs; the second call fills a
    // buffer of that size with a header and then the rectangles.
    std::vector<char> buf(GetRegionData(ours, 0, nullptr));
    GetRegionData(ours, static_cast<DWORD>(buf.size()), reinterpret_cast<RGNDATA*>(buf.data()));
    const auto* hdr = reinterpret_cast<const RGNDATAHEADER*>(buf.data());
    // The counts are compared first, and the loop runs only if they agree, so neither list is read
    // past its end. The rectangles must also come in the same order.
    bool same = static_cast<int>(hdr->nCount) == n;
    const auto* rs = reinterpret_cast<const RECT*>(buf.data() + sizeof(RGNDATAHEADER));
    for (int i = 0; same && i < n; ++i)
      same = rs[i].left == boxes[i].x1 && rs[i].top == boxes[i].y1 && rs[i].right == boxes[i].x2 &&
             rs[i].bottom == boxes[i].y2;
    // Released only after the loop, because boxes points into this region's own storage.
    pixman_region32_fini(&theirs);
    DeleteObject(ours);
    must(same, "union");
  }
}

// Registered while statics are initialised, before main runs, each of our versions next to its
// pixman partner and reported in microseconds.
BENCHMARK(BM_FillRect_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillRect_Pixman)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BitBlt_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BitBlt_Pixman)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlphaBlend_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlphaBlend_Pixman)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlphaBlendConst_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlphaBlendConst_Pixman)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Union_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Union_Pixman)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Comes before the benchmark library is set up, so a mismatch ends the run whatever the command
  // line asks for.
  check_outputs();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
