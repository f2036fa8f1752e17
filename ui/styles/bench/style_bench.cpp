// A style part whose background is a nine-sliced 24-bit image, drawn at
// 200 x 30 by _ui_style_draw_part, against pixman compositing the same nine
// pieces of the same pixels (nearest sampling) into a picture of that
// size. The pieces' content is constant along the directions they are
// stretched in, so both must give the same pixels; that is checked once
// before timing.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_setup.h"
#include "plat/gdi.h"
#include "uikernel/db.h"
#include "uikernel/event_loop.h"
#include "uikernel/fonts.h"
#include "uikernel/images.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/colors.h"
#include "uiplatform/graphics.h"
#include "uistyles/images.h"
#include "uistyles/styles.h"

namespace {

constexpr int kW = 200, kH = 30, kSide = 24, kBorder = 6;

using uis_bench::must;


// The image: corners of changing colours, edges that change only across
// their band, a flat middle.
uint32_t source_pixel(int x, int y) {
  const bool left = x < kBorder, right = x >= kSide - kBorder, top = y < kBorder, bottom = y >= kSide - kBorder;
  if ((left || right) && (top || bottom)) return 0x100000u * (x + 1) + 0x1000u * (y + 1) + 0x40u;
  if (top || bottom) return 0x0A0000u * (y + 1) + 0x33u;
  if (left || right) return 0x000A00u * (x + 1) + 0x550000u;
  return 0x406080u;
}

struct Setup {
  int style = -1;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB of the image as the style holds it
  int width = 0, height = 0;
  Setup() {
    uis_bench::start(false);
    std::vector<uint8_t> bytes;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const uint32_t p = source_pixel(x, y);
        bytes.insert(bytes.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p), 1});
      }
    }
    ui_image_desc_t d{0x17, kSide, kSide, 24, -1, -1, bytes.data()};
    must(_ui_image_make("nine24", &d, nullptr) == 0, "image");
    style = _ui_style_load_file("bench.sdf", 0, -1, "[PushButton]\nBGImage = nine24\nSizingMargins = 6, 6, 6, 6\n");
    must(style >= 2, "style");
    // The reader may have cut the flat middle: take the pixels it kept.
    int depth = 0;
    void* data = nullptr;
    _ui_krn_image_get_info(_ui_krn_image_find("nine24"), &width, &height, &depth, nullptr, &data);
    must(depth == 24 && data != nullptr, "stored pixels");
    const auto* p = static_cast<const uint8_t*>(data);
    for (int i = 0; i < width * height; ++i) pixels.push_back((p[4 * i] << 16) | (p[4 * i + 1] << 8) | p[4 * i + 2]);
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

struct Target {
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  uint32_t* bits = nullptr;
  ui_gc_t gc;
  Target() {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kW, -kH, 1, 32, 0, 0, 0, 0, 0, 0};
    dc = CreateCompatibleDC(nullptr);
    void* p = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    old = SelectObject(dc, bitmap);
    gc = _ui_gr_template();
    _ui_gr_open_dc_gc(nullptr, dc, &gc);
  }
  ~Target() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

struct Pixman {
  pixman_image_t* source;
  pixman_image_t* dest;
  std::vector<uint32_t> source_bits, dest_bits;
  Pixman(const Setup& s) : source_bits(s.pixels), dest_bits(static_cast<size_t>(kW) * kH) {
    source = pixman_image_create_bits(PIXMAN_x8r8g8b8, s.width, s.height, source_bits.data(), s.width * 4);
    dest = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, dest_bits.data(), kW * 4);
    pixman_image_set_filter(source, PIXMAN_FILTER_NEAREST, nullptr, 0);
  }
  ~Pixman() {
    pixman_image_unref(source);
    pixman_image_unref(dest);
  }
  // The nine pieces: each source piece scaled onto its destination piece.
  void draw(int sw, int sh) {
    const int sx[4] = {0, kBorder, sw - kBorder, sw}, sy[4] = {0, kBorder, sh - kBorder, sh};
    const int dx[4] = {0, kBorder, kW - kBorder, kW}, dy[4] = {0, kBorder, kH - kBorder, kH};
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 3; ++i) {
        const int pw = sx[i + 1] - sx[i], ph = sy[j + 1] - sy[j], qw = dx[i + 1] - dx[i], qh = dy[j + 1] - dy[j];
        pixman_transform_t t;
        pixman_transform_init_scale(&t, pixman_int_to_fixed(pw) / qw, pixman_int_to_fixed(ph) / qh);
        pixman_transform_translate(&t, nullptr, pixman_int_to_fixed(sx[i]), pixman_int_to_fixed(sy[j]));
        pixman_image_set_transform(source, &t);
        pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, dest, 0, 0, 0, 0, dx[i], dy[j], qw, qh);
      }
    }
  }
};

void check_equal() {
  Setup& s = setup();
  Target t;
  const ui_rect_t rect{0, 0, kW, kH};
  must(_ui_style_draw_part(&t.gc, s.style, 0, 0, &rect, nullptr, nullptr) == 0, "style drawing");
  Pixman p(s);
  p.draw(s.width, s.height);
  for (int i = 0; i < kW * kH; ++i) {
    if ((t.bits[i] & 0xFFFFFF) != (p.dest_bits[i] & 0xFFFFFF)) {
      std::fprintf(stderr, "pixel %d,%d: style %06x, pixman %06x\n", i % kW, i / kW, t.bits[i] & 0xFFFFFF,
                   p.dest_bits[i] & 0xFFFFFF);
      must(false, "the two drawings differ");
    }
  }
}

void BM_StyleDrawPart(benchmark::State& state) {
  check_equal();
  Setup& s = setup();
  Target t;
  const ui_rect_t rect{0, 0, kW, kH};
  for (auto _ : state) {
    _ui_style_draw_part(&t.gc, s.style, 0, 0, &rect, nullptr, nullptr);
    benchmark::DoNotOptimize(t.bits[kW * kH / 2]);
  }
}
BENCHMARK(BM_StyleDrawPart);

void BM_PixmanNinePieces(benchmark::State& state) {
  check_equal();
  Setup& s = setup();
  Pixman p(s);
  for (auto _ : state) {
    p.draw(s.width, s.height);
    benchmark::DoNotOptimize(p.dest_bits[kW * kH / 2]);
  }
}
BENCHMARK(BM_PixmanNinePieces);

}  // namespace

BENCHMARK_MAIN();
