// A double-buffered 1024 x 768 DrawingArea against the platform's own
// drawing: 10,000 line segments (draw_lines) and 10,000 filled rectangles
// (fill_rects) through the class's operations, against the same figures
// drawn with MoveToEx/LineTo and FillRect on a memory context holding a
// 32-bit picture. The two pictures are compared pixel by pixel before
// anything is timed; the ratio is printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "plat/gdi.h"
#include "plat/window.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/drawingarea.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/colors.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_devices.h"

namespace {

// The dialog text in start_toolkit repeats this width and height, so they have to change together.
constexpr int kW = 1024, kH = 768, kFigures = 10000;
constexpr int kLineColor = 0x01FF0000;  // blue, a flagged RGB
constexpr int kFillColor = 0x010000FF;  // red

// Ends the process with status 1, so that no figures are printed for a set-up that did not work.
void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "benchmark set-up failed: %s\n", what);
    std::exit(1);
  }
}

const char* quiet(const char* name) { return std::strcmp(name, "UI_MSG_AUDIENCE") == 0 ? "COMMAND" : nullptr; }

// The same figures for both sides.
struct Figures {
  // starts[i] and ends[i] make up one segment.
  std::vector<ui_arg_point> starts, ends;
  std::vector<ui_arg_rect> rects;
  Figures() {
    // The fixed seed gives the same figures in every run. The values come from the generator by
    // remainder, because the standard fixes its sequence but not that of the library's
    // distributions.
    std::mt19937 rng(7);
    for (int i = 0; i < kFigures; ++i) {
      const int x = static_cast<int>(rng() % kW), y = static_cast<int>(rng() % kH);
      starts.push_back({x, y});
      ends.push_back({static_cast<int>(rng() % kW), static_cast<int>(rng() % kH)});
      // Keeps the rectangles inside the picture: x is at most 983 and the width at most 40, so the
      // right edge is at most 1023; likewise the bottom edge is at most 767.
      rects.push_back({static_cast<int>(rng() % (kW - 40)), static_cast<int>(rng() % (kH - 40)),
                       1 + static_cast<int>(rng() % 40), 1 + static_cast<int>(rng() % 40)});
    }
  }
};
const Figures& figures() {
  static const Figures f;
  return f;
}

// ---- The DrawingArea ----------------------------------------------------------------------

DBHandle find(DBHandle root, const char* name) {
  // Searches depth first: a child's name is tested before its own children are, and the first
  // match wins.
  for (DBHandle k = db_first_subkey(root); k != DB_HANDLE_ERROR; k = db_next_subkey(root, k)) {
    if (std::strcmp(db_key_name(k), name) == 0) return k;
    if (const DBHandle found = find(k, name); found != DB_HANDLE_ERROR) return found;
  }
  return DB_HANDLE_ERROR;
}

// Set by start_toolkit and used by everything after it, including Memory's constructor, which
// reads the background colour from it.
DBHandle g_area = DB_HANDLE_ERROR;

void start_toolkit() {
  ui_platform_upcalls rows{};
  rows._ui_getenv_hidden = quiet;
  ui_platform_upcalls_install(rows);
  std::string prog = "bench";
  char* argv[] = {prog.data(), nullptr};
  int argc = 1;
  must(_ui_parse_options(&argc, argv) == 0, "options");
  must(_ui_initialize(&argc, argv, "Bench", "dabench") == 0, "the toolkit");
  must(_ui_open_application("Bench", "dabench") == 0, "the application");
  const char* text =
      "(Dialog bench (Components (DrawingArea da)) (Resources (.Layout (Grid (Rows 1) (Cols 1) da)) "
      "(da.Decorated 0) (da.DrawingWidth 1024) (da.DrawingHeight 768)))";
  const DBHandle d = _ui_mgr_create_device_from_string("bench", "bench.res", text, 0);
  must(d != DB_HANDLE_ERROR, "the dialog");
  _ui_mgr_manage("bench");
  g_area = find(d, "da");
  must(g_area != DB_HANDLE_ERROR, "the DrawingArea");
  // The dialog text does not ask for double buffering, so this makes sure that it is on; the
  // backing store is one of the pictures compared.
  must(_ui_attr_retrieve_int(g_area, UI_double_buffered_Attr) == 1, "double buffered");
}

// Lines first, then rectangles over them. Memory::draw keeps the same order, as the pictures would
// differ wherever a rectangle covers a line. Drawing again leaves the picture as it was, so
// repeated rounds do the same work.
void area_draw() {
  const Figures& f = figures();
  // The colour number itself travels in the pointer argument; nothing is pointed to.
  _ui_attr_modify_int(g_area, UI_fg_color_Attr, reinterpret_cast<const void*>(intptr_t{kLineColor}));
  _ui_krn_do_operation(g_area, UI_draw_lines_Op, f.starts.data(), f.ends.data(), kFigures);
  _ui_attr_modify_int(g_area, UI_fg_color_Attr, reinterpret_cast<const void*>(intptr_t{kFillColor}));
  _ui_krn_do_operation(g_area, UI_fill_rects_Op, f.rects.data(), kFigures);
}

std::vector<uint32_t> area_pixels() {
  ui_drawarea_image_t image{};
  must(_ui_krn_do_operation(g_area, UI_capture_image_Op, ui_arg_rect{0, 0, kW, kH}, &image) == 0, "the capture");
  must(image.width == kW && image.height == kH, "the capture's size");
  const auto* p = static_cast<const uint32_t*>(image.pixels);
  std::vector<uint32_t> out(p, p + kW * kH);
  // The top byte is dropped on all sides of the comparison, so that only colour counts.
  for (uint32_t& v : out) v &= 0xFFFFFF;
  // The pixels of the capture are the caller's to free, and out has its own copy by now.
  freemem(image.pixels);
  return out;
}

// ---- The platform on a memory context -----------------------------------------------------------

struct Memory {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  uint32_t* bits = nullptr;
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  Memory() {
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kW;
    info.bmiHeader.biHeight = -kH;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* raw = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &raw, nullptr, 0);
    must(dc != nullptr && bitmap != nullptr, "the memory context");
    bits = static_cast<uint32_t*>(raw);
    SelectObject(dc, bitmap);
    // Both colours go through the toolkit's own conversion, so that the two sides draw with the
    // same RGB values.
    pen = CreatePen(PS_SOLID, 1, _ui_color_to_rgb(kLineColor));
    brush = CreateSolidBrush(_ui_color_to_rgb(kFillColor));
    // The DrawingArea's store starts in its background colour.
    HBRUSH background = CreateSolidBrush(_ui_color_to_rgb(_ui_attr_retrieve_int(g_area, UI_background_color_Attr)));
    const RECT all{0, 0, kW, kH};
    FillRect(dc, &all, background);
    DeleteObject(background);
  }
  void draw() const {
    const Figures& f = figures();
    HGDIOBJ old = SelectObject(dc, pen);
    for (int i = 0; i < kFigures; ++i) {
      // LineTo leaves out the end point, and FillRect the right and bottom edges: a box at x 10
      // with width 5 covers 10 to 14. The DrawingArea has to follow the same rules to pass the
      // comparison.
      MoveToEx(dc, f.starts[i].x, f.starts[i].y, nullptr);
      LineTo(dc, f.ends[i].x, f.ends[i].y);
    }
    // The pen is taken out again after the lines; FillRect is handed its brush and needs nothing
    // selected.
    SelectObject(dc, old);
    for (const ui_arg_rect& r : f.rects) {
      const RECT box{r.x, r.y, r.x + r.width, r.y + r.height};
      FillRect(dc, &box, brush);
    }
  }
  std::vector<uint32_t> pixels() const {
    std::vector<uint32_t> out(bits, bits + kW * kH);
    for (uint32_t& v : out) v &= 0xFFFFFF;
    return out;
  }
};
// Built at the first call, which must come after start_toolkit. check_pictures makes that call, so
// the construction is not timed.
Memory& memory() {
  static Memory m;
  return m;
}

// The drawing as the window system shows it.
std::vector<uint32_t> shown_pixels() {
  const auto* parts = static_cast<ui_drawarea_parts_t*>(_ui_attr_retrieve_ptr(g_area, UI_class_parts_Attr));
  must(parts != nullptr, "the windows");
  const auto drawing = static_cast<HWND>(parts->drawing);
  const HWND top = GetAncestor(drawing, GA_ROOT);
  // Carries the drawing's corner through screen coordinates into those of the top window, whose
  // pixels are read below. With the corner at (10, 20) and a picture 1100 wide, the first pixel is
  // at 20 * 1100 + 10 = 22010.
  POINT origin{0, 0};
  ClientToScreen(drawing, &origin);
  ScreenToClient(top, &origin);
  plat::Pixels px;
  must(plat::window_pixels(top, false, px), "the window's pixels");
  must(origin.x + kW <= px.width && origin.y + kH <= px.height, "the whole drawing shown");
  std::vector<uint32_t> out;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) out.push_back(px.argb[static_cast<size_t>((origin.y + y) * px.width + origin.x + x)] & 0xFFFFFF);
  }
  return out;
}

// Both pictures must have the same number of pixels, as the loop runs over a's. A single different
// pixel ends the program, since timing unlike drawings would say nothing.
void compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const char* what) {
  size_t differ = 0;
  for (size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i] ? 1 : 0;
  if (differ != 0) {
    std::fprintf(stderr, "%s differs from the platform's in %zu pixels\n", what, differ);
    std::exit(1);
  }
}

// Draws once on each side, then checks both the stored picture and the one on the window against
// the platform's.
void check_pictures() {
  area_draw();
  memory().draw();
  const std::vector<uint32_t> b = memory().pixels();
  compare(area_pixels(), b, "the backing store");
  compare(shown_pixels(), b, "the window");
}

void BM_DrawingArea(benchmark::State& state) {
  for (auto _ : state) area_draw();
}

void BM_MemoryContext(benchmark::State& state) {
  for (auto _ : state) {
    memory().draw();
    // Reading a pixel back keeps the compiler from treating the drawing's result as unused.
    benchmark::DoNotOptimize(memory().bits[0]);
  }
}

// Prints the runs as usual and then the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Kept by name; a later run of the same name replaces the earlier one. Both benchmarks use the
    // same time unit, so it cancels out in the ratio.
    for (const Run& run : runs) seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // A filter on the command line may leave one of the two out, and then there is no ratio to
    // print.
    if (seconds_.count("BM_DrawingArea") == 0 || seconds_.count("BM_MemoryContext") == 0) return;
    std::printf("lines and rectangles: %.2fx the platform's (at most 2x wanted)\n",
                seconds_["BM_DrawingArea"] / seconds_["BM_MemoryContext"]);
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

BENCHMARK(BM_DrawingArea)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryContext)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  start_toolkit();
  // Runs before the timing for its check, and also because it builds the figures and the memory
  // context that the timed loops share.
  check_pictures();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
