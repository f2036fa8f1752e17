// The drawing back end against pixman: a fill of a 1920 x 1080 32-bit
// offscreen picture through the dispatcher (the fill and its alpha
// fix-up), and one cross-fade frame of 800 x 600 on pictures compatible
// with the window (the old picture copied into the frame, the new one
// blended over it with a constant alpha, the frame copied to the window). Each pair is checked once
// for the same output before timing.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "plat/gdi.h"
#include "plat/window.h"
#include "uikernel/event_loop.h"
#include "uiplatform/graphics.h"

namespace {

// Times two drawing jobs, a solid fill and a cross-fade frame, once through the toolkit and once
// through pixman. Before any timing, check_outputs draws each job both ways and ends the process
// if the results differ, so the figures compare equal work. Both sides take the same sizes,
// colour, alpha and pattern seeds from here, and a change to one side has to be made on the other.
// The shared Toolkit object selects the display type and supplies the reference context for the
// 32-bit pictures.
constexpr int kW = 1920, kH = 1080;
constexpr int kFw = 800, kFh = 600;
constexpr int kAlpha = 128;
// Red is in the low byte here, whereas the pixels of the pictures have it in bits 16 to 23; the
// filled picture reads back as 0xFFFF0000.
constexpr int kRed = 0x010000FF;

// An exit rather than an assert, so the check also holds in builds with NDEBUG.
void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "outputs differ: %s\n", what);
    std::exit(1);
  }
}

// Gives the pixels of a picture in place, not a copy: the pointer is valid until the picture is
// destroyed. It needs a bitmap that is a DIB section, as GetObjectW fills in the address of the
// bits for no other kind.
uint32_t* bits_of(const ui_gc_t& gc) {
  DIBSECTION ds{};
  GetObjectW(gc.bitmap, sizeof ds, &ds);
  return static_cast<uint32_t*>(ds.dsBm.bmBits);
}

// The toolkit's drawing on the Windows row, with a memory context as the
// reference of 32-bit pictures.
struct Toolkit {
  HDC memory;
  ui_gc_t reference{};
  Toolkit() {
    // The display type picks the back end, so it is set before the first context is opened.
    _ui_set_display_type(2);
    memory = CreateCompatibleDC(nullptr);
    _ui_gr_open_dc_gc(nullptr, memory, &reference);
    // Set by hand so that pictures made from this reference are 32 bits deep, which the uint32_t
    // access through bits_of depends on.
    reference.depth = 32;
  }
  ~Toolkit() { DeleteDC(memory); }
  ui_gc_t picture(int w, int h) {
    ui_gc_t gc{};
    if (_ui_gr_create_offscreen(&reference, w, h, &gc) != 0) must(false, "no picture");
    return gc;
  }
};

// Built on first use and then shared, so the display type is set once, before the first picture is
// made.
Toolkit& toolkit() {
  static Toolkit t;
  return t;
}

// The same seed gives the same pixels on each run and on both sides. The OR sets the top byte to
// 0xFF, so each pixel is opaque.
void pattern(uint32_t* p, size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  for (size_t i = 0; i < n; ++i) p[i] = rng() | 0xFF000000u;
}

// ---- The fill ----------------------------------------------------------------------------

void BM_Fill_Toolkit(benchmark::State& state) {
  ui_gc_t gc = toolkit().picture(kW, kH);
  _ui_gr_set_foreground(&gc, kRed);
  for (auto _ : state) {
    _ui_gr_fill_rectangle(&gc, 0, 0, 0, kW, kH);
    // Reads a pixel back so that the result of the fill counts as used.
    benchmark::DoNotOptimize(bits_of(gc)[0]);
  }
  _ui_gr_destroy_offscreen(&gc);
}

void BM_Fill_Pixman(benchmark::State& state) {
  std::vector<uint32_t> bits(static_cast<size_t>(kW) * kH, 0);
  // The image draws straight into the vector, which must outlive it. The last argument is the
  // length of a row in bytes: 1920 * 4 = 7680.
  pixman_image_t* img = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, bits.data(), kW * 4);
  const pixman_color_t red{0xFFFF, 0, 0, 0xFFFF};
  const pixman_rectangle16_t r{0, 0, kW, kH};
  for (auto _ : state) {
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, img, &red, 1, &r);
    benchmark::DoNotOptimize(bits[0]);
  }
  pixman_image_unref(img);
}

// ---- One cross-fade frame -----------------------------------------------------------------

struct FadeWindow {
  HWND window;
  ui_gc_t gc{};
  FadeWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"GrBenchWindow";
    // A later FadeWindow registers the same name again; that call fails, its result is ignored,
    // and the class from the first one serves.
    RegisterClassW(&wc);
    window = CreateWindowExW(0, u"GrBenchWindow", nullptr, WS_POPUP | WS_VISIBLE, 0, 0, kFw, kFh,
                             nullptr, nullptr, nullptr, nullptr);
    _ui_gr_open_window_gc(window, 0, &gc);
  }
  ~FadeWindow() {
    // The context was opened on the window, so it is closed while the window still exists.
    _ui_gr_close_gc(&gc);
    DestroyWindow(window);
  }
};

// The pictures of a fade of a window: compatible with its context, as the
// toolkit makes them, filled from patterned sections.
struct FadePictures {
  ui_gc_t old_picture, new_picture, frame;
  explicit FadePictures(ui_gc_t* window) {
    for (ui_gc_t* p : {&old_picture, &new_picture, &frame}) {
      if (_ui_gr_create_offscreen(window, kFw, kFh, p) != 0) must(false, "no picture");
    }
    unsigned seed = 1;
    for (ui_gc_t* p : {&old_picture, &new_picture}) {
      // The pattern is written to a 32-bit picture and then copied over, because a picture
      // compatible with the window need not have pixels that can be written directly. The seeds
      // are 1 for the old picture and 2 for the new one, as in PixmanFade.
      ui_gc_t source = toolkit().picture(kFw, kFh);
      pattern(bits_of(source), static_cast<size_t>(kFw) * kFh, seed++);
      _ui_gr_copy_area(p, 0, 0, kFw, kFh, &source, 0, 0, 0);
      _ui_gr_destroy_offscreen(&source);
    }
  }
  ~FadePictures() {
    _ui_gr_destroy_offscreen(&frame);
    _ui_gr_destroy_offscreen(&new_picture);
    _ui_gr_destroy_offscreen(&old_picture);
  }
  // A copy would hold the same three pictures and destroy them a second time.
  FadePictures(const FadePictures&) = delete;
  FadePictures& operator=(const FadePictures&) = delete;
  // What one step of a fade draws.
  void frame_to(ui_gc_t* window) {
    // The old picture is copied in afresh for each frame, since the blend below overwrites the
    // frame and would otherwise build on the last result.
    _ui_gr_copy_area(&frame, 0, 0, kFw, kFh, &old_picture, 0, 0, 0);
    _ui_gr_alpha_blend(&frame, 0, 0, kFw, kFh, &new_picture, 0, 0, kFw, kFh, kAlpha, 1);
    _ui_gr_copy_area(window, 0, 0, kFw, kFh, &frame, 0, 0, 0);
  }
};

struct PixmanFade {
  // old_bits must stay first, as the other vectors take their size from it. The images point into
  // these vectors, which outlive them: the destructor body releases the images before the members
  // go.
  std::vector<uint32_t> old_bits, new_bits, frame_bits, window_bits;
  pixman_image_t *old_img, *new_img, *frame_img, *window_img, *mask;
  PixmanFade()
      : old_bits(static_cast<size_t>(kFw) * kFh),
        new_bits(old_bits.size()),
        frame_bits(old_bits.size()),
        window_bits(old_bits.size()) {
    pattern(old_bits.data(), old_bits.size(), 1);
    pattern(new_bits.data(), new_bits.size(), 2);
    // The x8 formats ignore the top byte and count as opaque, so the strength of the blend comes
    // from the mask alone.
    old_img = pixman_image_create_bits(PIXMAN_x8r8g8b8, kFw, kFh, old_bits.data(), kFw * 4);
    new_img = pixman_image_create_bits(PIXMAN_x8r8g8b8, kFw, kFh, new_bits.data(), kFw * 4);
    frame_img = pixman_image_create_bits(PIXMAN_a8r8g8b8, kFw, kFh, frame_bits.data(), kFw * 4);
    window_img = pixman_image_create_bits(PIXMAN_x8r8g8b8, kFw, kFh, window_bits.data(), kFw * 4);
    // pixman colours have 16 bits a channel; multiplying by 0x101 repeats the byte, so 128 becomes
    // 0x8080, the same fraction of full scale as 128 of 255.
    const pixman_color_t alpha{0, 0, 0, static_cast<uint16_t>(kAlpha * 0x101)};
    mask = pixman_image_create_solid_fill(&alpha);
  }
  ~PixmanFade() {
    for (pixman_image_t* i : {old_img, new_img, frame_img, window_img, mask}) pixman_image_unref(i);
  }
  void frame_to_window() {
    pixman_image_composite32(PIXMAN_OP_SRC, old_img, nullptr, frame_img, 0, 0, 0, 0, 0, 0, kFw,
                             kFh);
    // With the constant mask each channel becomes new * 128/255 + old * 127/255.
    pixman_image_composite32(PIXMAN_OP_OVER, new_img, mask, frame_img, 0, 0, 0, 0, 0, 0, kFw, kFh);
    pixman_image_composite32(PIXMAN_OP_SRC, frame_img, nullptr, window_img, 0, 0, 0, 0, 0, 0, kFw,
                             kFh);
  }
};

void BM_FadeFrame_Toolkit(benchmark::State& state) {
  FadeWindow w;
  // Declared after the window, so the pictures are destroyed before the window's context is
  // closed.
  FadePictures p(&w.gc);
  for (auto _ : state) p.frame_to(&w.gc);
}

void BM_FadeFrame_Pixman(benchmark::State& state) {
  PixmanFade p;
  for (auto _ : state) {
    p.frame_to_window();
    benchmark::DoNotOptimize(p.window_bits[0]);
  }
}

// The largest difference of a colour channel between two pictures.
int channel_difference(const uint32_t* a, const uint32_t* b, size_t n) {
  int worst = 0;
  for (size_t i = 0; i < n; ++i) {
    // Shifts of 0, 8 and 16 cover the three colours; the top byte is left out because it carries
    // no colour.
    for (int shift = 0; shift < 24; shift += 8) {
      worst = std::max(worst, std::abs(static_cast<int>((a[i] >> shift) & 0xFF) -
                                       static_cast<int>((b[i] >> shift) & 0xFF)));
    }
  }
  return worst;
}

void check_outputs() {
  {
    ui_gc_t gc = toolkit().picture(kW, kH);
    _ui_gr_set_foreground(&gc, kRed);
    _ui_gr_fill_rectangle(&gc, 0, 0, 0, kW, kH);
    std::vector<uint32_t> theirs(static_cast<size_t>(kW) * kH, 0);
    pixman_image_t* img = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, theirs.data(), kW * 4);
    const pixman_color_t red{0xFFFF, 0, 0, 0xFFFF};
    const pixman_rectangle16_t r{0, 0, kW, kH};
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, img, &red, 1, &r);
    pixman_image_unref(img);
    // An exact comparison of all four bytes, so a fill that left the alpha byte at 0 would fail
    // here.
    must(std::memcmp(bits_of(gc), theirs.data(), theirs.size() * 4) == 0, "fill");
    _ui_gr_destroy_offscreen(&gc);
  }
  {
    FadeWindow w;
    FadePictures p(&w.gc);
    p.frame_to(&w.gc);
    plat::Pixels ours;
    must(plat::window_pixels(w.window, false, ours), "no window picture");
    PixmanFade theirs;
    theirs.frame_to_window();
    // The two round the blend's division each their own way.
    const int worst =
        channel_difference(ours.argb.data(), theirs.window_bits.data(), theirs.window_bits.size());
    std::fprintf(stderr, "fade frame: largest channel difference %d\n", worst);
    must(worst <= 1, "fade frame");
  }
}

}  // namespace

BENCHMARK(BM_Fill_Toolkit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fill_Pixman)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FadeFrame_Toolkit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FadeFrame_Pixman)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  // Comes before the options are read, so each run pays for the check, even one whose filter picks
  // a single benchmark.
  check_outputs();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
