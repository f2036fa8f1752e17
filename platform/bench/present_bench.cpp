// The presenter against bare Xlib: a full 1280 x 1024 damage of one window
// shown through the presenter (until plat::present_flush returns), against
// XPutImage of the same pixels to a window of the same size followed by
// XSync. Both draw to the display named by DISPLAY, for example
//   xvfb-run -s "-screen 0 1280x1024x24" bench_present
// The two results are checked once, before timing, to be the same pixels.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plat/gdi.h"
#include "plat/present.h"
#include "plat/window.h"

// Xlib last: its macros must not reach our headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr int kWidth = 1280, kHeight = 1024;

LRESULT plain_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

struct Setup {
  HWND ours = nullptr;
  Display* d = nullptr;
  Window theirs = 0;
  GC gc = nullptr;
  XImage* image = nullptr;
  std::vector<uint32_t> pixels;
};

Setup& setup() {
  static Setup* s = [] {
    auto* out = new Setup;
    if (!plat::interactive()) {
      std::fprintf(stderr, "no display: run under xvfb-run -s \"-screen 0 1280x1024x24\"\n");
      std::exit(1);
    }
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = plain_proc;
    wc.lpszClassName = u"ZvPresentBench";
    RegisterClassExW(&wc);
    out->ours = CreateWindowExW(0, wc.lpszClassName, u"present bench", WS_POPUP | WS_VISIBLE, 0, 0,
                                kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
    // A picture of many colours, so that nothing compresses or repeats.
    HDC dc = GetDC(out->ours);
    for (int y = 0; y < kHeight; y += 16)
      for (int x = 0; x < kWidth; x += 16) {
        HBRUSH b = CreateSolidBrush(RGB(x * 7 % 256, y * 5 % 256, (x + y) % 256));
        const RECT r{x, y, x + 16, y + 16};
        FillRect(dc, &r, b);
        DeleteObject(b);
      }
    ReleaseDC(out->ours, dc);
    plat::present_flush();
    plat::Pixels px;
    plat::window_pixels(out->ours, true, px);
    out->pixels = px.argb;

    out->d = XOpenDisplay(nullptr);
    XVisualInfo vi{};
    XMatchVisualInfo(out->d, DefaultScreen(out->d), 24, TrueColor, &vi);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.colormap = XCreateColormap(out->d, DefaultRootWindow(out->d), vi.visual, AllocNone);
    a.border_pixel = 0;
    out->theirs =
        XCreateWindow(out->d, DefaultRootWindow(out->d), 0, 0, kWidth, kHeight, 0, 24, InputOutput,
                      vi.visual, CWOverrideRedirect | CWColormap | CWBorderPixel, &a);
    out->gc = XCreateGC(out->d, out->theirs, 0, nullptr);
    out->image =
        XCreateImage(out->d, vi.visual, 24, ZPixmap, 0, reinterpret_cast<char*>(out->pixels.data()),
                     kWidth, kHeight, 32, kWidth * 4);
    out->image->byte_order = LSBFirst;
    return out;
  }();
  return *s;
}

// The root window's pixels now, 0x00RRGGBB.
std::vector<uint32_t> root_pixels(Display* d) {
  XImage* img = XGetImage(d, DefaultRootWindow(d), 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
  std::vector<uint32_t> out(static_cast<size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      out[static_cast<size_t>(y) * kWidth + x] = XGetPixel(img, x, y) & 0xFFFFFF;
  XDestroyImage(img);
  return out;
}

void put_bare(Setup& s) {
  XPutImage(s.d, s.theirs, s.gc, s.image, 0, 0, 0, 0, kWidth, kHeight);
  XSync(s.d, False);
}

void present_damage(Setup& s) {
  HDC dc = GetDC(s.ours);  // a context let go shows what it may have drawn: all of it
  ReleaseDC(s.ours, dc);
  plat::present_flush();
}

void check_same() {
  Setup& s = setup();
  present_damage(s);
  const std::vector<uint32_t> ours = root_pixels(s.d);
  XMapRaised(s.d, s.theirs);
  put_bare(s);
  const std::vector<uint32_t> theirs = root_pixels(s.d);
  XUnmapWindow(s.d, s.theirs);
  XSync(s.d, False);
  if (ours != theirs) {
    std::fprintf(stderr, "outputs differ: the presenter's screen and the bare XPutImage\n");
    std::exit(1);
  }
}

void BM_Presenter(benchmark::State& state) {
  Setup& s = setup();
  XUnmapWindow(s.d, s.theirs);
  XSync(s.d, False);
  for (auto _ : state) present_damage(s);
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_Presenter)->Unit(benchmark::kMillisecond);

void BM_BareXPutImage(benchmark::State& state) {
  Setup& s = setup();
  XMapRaised(s.d, s.theirs);
  XSync(s.d, False);
  for (auto _ : state) put_bare(s);
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
  XUnmapWindow(s.d, s.theirs);
  XSync(s.d, False);
}
BENCHMARK(BM_BareXPutImage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  check_same();
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
