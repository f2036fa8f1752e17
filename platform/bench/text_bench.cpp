// Text against cairo with the same FreeType face: measuring and drawing an
// 80-character line of DejaVu Sans at 11 pixels on a 32-bit picture.
// Measuring is checked once for equal widths before timing; drawing cannot
// be compared pixel for pixel (cairo composes premultiplied pixels and
// places glyphs at its own rounded positions), so its check is that both
// sides leave ink over the same columns, give or take the last glyph's
// bearing.
#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "plat/gdi.h"

namespace {

constexpr int kW = 640, kH = 20;
const char kLine[] = "The quick brown fox jumps over the lazy dog; 0123456789 pack my box with liquor.";
static_assert(sizeof kLine - 1 == 80);
const std::u16string kWide(kLine, kLine + 80);

void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "outputs differ: %s\n", what);
    std::exit(1);
  }
}

struct Ours {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = nullptr;
  HFONT font = nullptr;
  uint32_t* bits = nullptr;
  Ours() {
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), kW, -kH, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* p = nullptr;
    bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    SelectObject(dc, bmp);
    font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, u"DejaVu Sans");
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    WCHAR face[LF_FACESIZE];
    GetTextFaceW(dc, LF_FACESIZE, face);
    must(std::u16string(face) == u"DejaVu Sans", "the face fontconfig chose");
  }
  int width() {
    SIZE s{};
    GetTextExtentPoint32W(dc, kWide.data(), 80, &s);
    return s.cx;
  }
  void draw() {
    RECT r{0, 0, kW, kH};
    DrawTextW(dc, kWide.data(), 80, &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  }
};

struct Cairo {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
  cairo_t* cr = cairo_create(surface);
  Cairo() {
    FT_Init_FreeType(&lib);
    must(FT_New_Face(lib, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face) == 0, "DejaVu Sans");
    cairo_font_face_t* ff = cairo_ft_font_face_create_for_ft_face(face, 0);
    cairo_set_font_face(cr, ff);
    cairo_font_face_destroy(ff);
    cairo_set_font_size(cr, 11);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, o);
    cairo_font_options_destroy(o);
  }
  int width() {
    cairo_text_extents_t e;
    cairo_text_extents(cr, kLine, &e);
    return static_cast<int>(e.x_advance);
  }
  void draw() {
    cairo_move_to(cr, 0, 11);
    cairo_show_text(cr, kLine);
  }
};

// The leftmost and rightmost columns with ink on a white picture.
std::pair<int, int> ink_columns(const uint32_t* p, int stride) {
  int lo = kW, hi = -1;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if ((p[y * stride + x] & 0xFFFFFF) != 0xFFFFFF) lo = std::min(lo, x), hi = std::max(hi, x);
  return {lo, hi};
}

void check_once() {
  static bool done = false;
  if (done) return;
  done = true;
  Ours ours;
  Cairo cairo;
  must(ours.width() == cairo.width(), "the line's width");
  for (int i = 0; i < kW * kH; ++i) ours.bits[i] = 0xFFFFFF;
  ours.draw();
  cairo_set_source_rgb(cairo.cr, 1, 1, 1);
  cairo_paint(cairo.cr);
  cairo_set_source_rgb(cairo.cr, 0, 0, 0);
  cairo.draw();
  cairo_surface_flush(cairo.surface);
  const auto a = ink_columns(ours.bits, kW);
  const auto b = ink_columns(reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(cairo.surface)),
                             cairo_image_surface_get_stride(cairo.surface) / 4);
  must(std::abs(a.first - b.first) <= 1 && std::abs(a.second - b.second) <= 2, "the columns with ink");
}

void BM_MeasureOurs(benchmark::State& state) {
  check_once();
  Ours o;
  for (auto _ : state) benchmark::DoNotOptimize(o.width());
}
void BM_MeasureCairo(benchmark::State& state) {
  check_once();
  Cairo c;
  for (auto _ : state) benchmark::DoNotOptimize(c.width());
}
void BM_DrawOurs(benchmark::State& state) {
  check_once();
  Ours o;
  for (auto _ : state) o.draw();
}
void BM_DrawCairo(benchmark::State& state) {
  check_once();
  Cairo c;
  for (auto _ : state) c.draw();
}

BENCHMARK(BM_MeasureOurs);
BENCHMARK(BM_MeasureCairo);
BENCHMARK(BM_DrawOurs);
BENCHMARK(BM_DrawCairo);

}  // namespace

BENCHMARK_MAIN();
