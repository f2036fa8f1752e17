// A dialog of 500 components (PushButtons and Labels, each labelled, in a
// grid of 20 columns) made from its resource text through the public calls,
// against cairo drawing the same picture on an image surface: the buttons'
// faces and three-dimensional frames and every label's text over the
// dialog's background. Two rows each: building, managing and first drawing
// the dialog against creating the surface and drawing it once; and one
// redraw of the whole client area (the dialog and every child) against the
// same picture drawn again.
//
// The toolkit draws into its windows' own pictures (DISPLAY is dropped, so
// no X server takes part). Before anything is timed the two pictures are
// compared component by component: each button's frame shows the same
// colours at the same places, and every component shows ink (its label)
// over the same columns and rows, give or take the glyphs' placement, which
// differs between the two rasterisers. At the end: ours over cairo's for
// each row, the median of the repetitions and the lowest and highest.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "plat/env.h"
#include "plat/gdi.h"
#include "plat/window.h"
#include "testkit/bench_ratios.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/db.h"
#include "uikernel/relations.h"
#include "uiplatform/colors.h"
#include "uiplatform/fonts.h"
#include "uipublicapi/ui.h"
#include "uiresources/instances.h"

namespace {

constexpr const char* kName = "big";
constexpr int kCount = 500, kColumns = 20;

void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "benchmark check failed: %s\n", what);
    std::exit(1);
  }
}

std::string label_of(int i) { return "Item " + std::to_string(i); }
bool is_button(int i) { return i % 2 == 0; }

std::string dialog_text() {
  std::string components, resources, cells;
  for (int i = 0; i < kCount; ++i) {
    const std::string name = "c" + std::to_string(i);
    components += std::string(is_button(i) ? " (PushButton " : " (Label ") + name + ")";
    resources += " (" + name + ".Label \"" + label_of(i) + "\")";
    cells += " " + name;
  }
  std::string rows = " (Rows";
  for (int r = 0; r < kCount / kColumns; ++r) rows += " 1";
  std::string cols = " (Cols";
  for (int c = 0; c < kColumns; ++c) cols += " 1";
  return std::string("(Dialog ") + kName + " (Components" + components + ") (Resources" + resources +
         " (.DialogStyle 1) (.Layout (Grid" + rows + ")" + cols + ")" + cells + "))))";
}

HWND window_of(DBHandle c) {
  const auto* parts = static_cast<HWND const*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  return parts != nullptr ? parts[0] : nullptr;
}

// ---- Ours ---------------------------------------------------------------------------------

void start_toolkit() {
  static bool started = false;
  if (started) return;
  started = true;
  SetEnvironmentVariableA("DISPLAY", nullptr);
  static std::string name = "bench_ui_dialog";
  static char* args[] = {name.data(), nullptr};
  int count = 1;
  must(ui_initialize(&count, args, "Bench", "dialogbench") == 0, "the toolkit starts");
}

// What the event loop does with what waits, until nothing does.
void run_waiting() {
  MSG m{};
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageW(&m);
}

// Builds and manages the dialog and draws it for the first time; its
// window.
HWND show_dialog(const std::string& text) {
  must(ui_create_device_from_string(kName, "big.res", text.c_str()) == 0, "the dialog is made");
  must(ui_manage_device(kName) == 0, "the dialog is managed");
  const HWND w = window_of(_ui_mgr_find_component(kName, kName));
  must(w != nullptr, "the dialog has a window");
  run_waiting();
  RedrawWindow(w, nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW);
  return w;
}

void drop_dialog() {
  must(ui_destroy_device(kName) == 0, "the dialog is destroyed");
  run_waiting();
}

void redraw(HWND w) {
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// ---- The picture both sides draw ----------------------------------------------------------

struct Item {
  RECT r;  // client coordinates of the dialog's window
  bool button;
  std::string label;
};

struct Picture {
  int width = 0, height = 0;
  uint32_t face = 0, text = 0, light = 0, shadow = 0, dark = 0;  // 0xRRGGBB
  std::string family;
  int pixel_size = 0;
  std::vector<Item> items;
};

uint32_t rgb_of(int entry) {
  const COLORREF c = _ui_color_to_rgb(entry);
  return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

// Where each component shows in the dialog's client area, its font and the
// scheme's colours, read from the dialog the toolkit made.
Picture picture_of(HWND w) {
  Picture p;
  RECT client{};
  GetClientRect(w, &client);
  p.width = client.right;
  p.height = client.bottom;
  p.face = rgb_of(UI_COLOR_LIGHT_SHADOW);
  p.light = rgb_of(UI_COLOR_VERY_LIGHT_SHADOW);
  p.shadow = rgb_of(UI_COLOR_DARK_SHADOW);
  p.dark = rgb_of(UI_COLOR_VERY_DARK_SHADOW);
  p.text = rgb_of(UI_COLOR_WINDOW_TEXT);
  const DBHandle dialog = _ui_mgr_find_component(kName, kName);
  for (int i = 0; i < kCount; ++i) {
    const DBHandle c = _ui_mgr_find_component(kName, ("c" + std::to_string(i)).c_str());
    must(c != DB_HANDLE_ERROR, "every component is found");
    POINT at{0, 0};
    for (DBHandle k = c; k != dialog && db_key_is_valid(k) != 0; k = _ui_krn_get_parent(k)) {
      at.x += _ui_attr_retrieve_int(k, UI_x_Attr);
      at.y += _ui_attr_retrieve_int(k, UI_y_Attr);
    }
    const int cw = _ui_attr_retrieve_int(c, UI_width_Attr), ch = _ui_attr_retrieve_int(c, UI_height_Attr);
    p.items.push_back({RECT{at.x, at.y, at.x + cw, at.y + ch}, is_button(i), label_of(i)});
    if (i == 0) {
      const char* font_name = nullptr;
      int style = 0;
      double size = 0;
      must(_ui_comp_font_info(c, &font_name, &style, &size) == 0, "the buttons' font");
      const DBHandle font = _ui_font_find(font_name, style, size);
      LOGFONTW lf{};
      must(GetObjectW(static_cast<HFONT>(_ui_font_native(font)), sizeof lf, &lf) != 0, "the font's face");
      for (const char16_t* f = lf.lfFaceName; *f != 0; ++f) p.family += static_cast<char>(*f);
      p.pixel_size = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    }
  }
  return p;
}

// ---- Cairo --------------------------------------------------------------------------------

void set_rgb(cairo_t* cr, uint32_t rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0);
}

void fill(cairo_t* cr, double x, double y, double w, double h, uint32_t rgb) {
  set_rgb(cr, rgb);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

struct Cairo {
  const Picture& p;
  cairo_surface_t* surface;
  cairo_t* cr;
  explicit Cairo(const Picture& picture)
      : p(picture),
        surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height)),
        cr(cairo_create(surface)) {
    cairo_select_font_face(cr, p.family.c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, p.pixel_size);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, o);
    cairo_font_options_destroy(o);
  }
  ~Cairo() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  Cairo(const Cairo&) = delete;
  Cairo& operator=(const Cairo&) = delete;

  // The background, then each button's face and frame (light outer top and
  // left, darkest outer bottom and right, shadow inside them) with its
  // label centred, and each Label's text at its left.
  void draw() {
    fill(cr, 0, 0, p.width, p.height, p.face);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    for (const Item& it : p.items) {
      const double x = it.r.left, y = it.r.top, w = it.r.right - it.r.left, h = it.r.bottom - it.r.top;
      cairo_text_extents_t te;
      cairo_text_extents(cr, it.label.c_str(), &te);
      double tx = x;
      if (it.button) {
        fill(cr, x, y, w - 1, 1, p.light);
        fill(cr, x, y, 1, h - 1, p.light);
        fill(cr, x, y + h - 1, w, 1, p.dark);
        fill(cr, x + w - 1, y, 1, h, p.dark);
        fill(cr, x + 1, y + h - 2, w - 2, 1, p.shadow);
        fill(cr, x + w - 2, y + 1, 1, h - 2, p.shadow);
        tx = x + static_cast<int>((w - te.x_advance) / 2);
      }
      const double ty = y + static_cast<int>((h - (fe.ascent + fe.descent)) / 2 + fe.ascent);
      set_rgb(cr, p.text);
      cairo_move_to(cr, tx, ty);
      cairo_show_text(cr, it.label.c_str());
    }
    cairo_surface_flush(surface);
  }
  uint32_t pixel(int x, int y) const {
    const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) +
                                                        static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(surface));
    return row[x] & 0xFFFFFF;
  }
};

// ---- The check ----------------------------------------------------------------------------

// The columns and rows where a rectangle (inside a button's frame) holds
// ink: pixels far from the face colour.
struct Ink {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  int pixels = 0;
};

int distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int s = 0; s < 24; s += 8) d += std::abs(static_cast<int>((a >> s) & 255) - static_cast<int>((b >> s) & 255));
  return d;
}

template <class Pixel>
Ink ink_in(const RECT& r, uint32_t face, Pixel pixel) {
  Ink ink;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (distance(pixel(x, y), face) > 192) {
        ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
        ++ink.pixels;
      }
  return ink;
}

// Both pictures show the same components: the same frames pixel for pixel,
// and each label's ink over the same place.
void check_pictures(HWND w, const Picture& p) {
  plat::Pixels ours;
  must(plat::window_pixels(w, false, ours), "the dialog's picture");
  must(ours.width == p.width && ours.height == p.height, "the dialog's picture has its client size");
  const auto ours_at = [&ours](int x, int y) { return ours.argb[static_cast<size_t>(y) * ours.width + x] & 0xFFFFFF; };
  Cairo cairo(p);
  cairo.draw();
  const auto cairo_at = [&cairo](int x, int y) { return cairo.pixel(x, y); };
  int frames = 0;
  for (const Item& it : p.items) {
    const RECT& r = it.r;
    must(r.right - r.left > 8 && r.bottom - r.top > 8 && r.right <= p.width && r.bottom <= p.height,
         "each component lies inside the dialog");
    if (it.button) {
      const int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
      const POINT probes[] = {{r.left, my},      {mx, r.top},        {r.right - 1, my}, {mx, r.bottom - 1},
                              {r.right - 2, my}, {mx, r.bottom - 2}, {r.left + 1, r.top + 1}};
      for (const POINT& q : probes) {
        if (ours_at(q.x, q.y) != cairo_at(q.x, q.y)) {
          std::fprintf(stderr, "%s at %d,%d: ours %06x, cairo %06x\n", it.label.c_str(), static_cast<int>(q.x), static_cast<int>(q.y),
                       ours_at(q.x, q.y), cairo_at(q.x, q.y));
          must(false, "the buttons' frames");
        }
      }
      ++frames;
    }
    const RECT inside = it.button ? RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2} : r;
    const Ink a = ink_in(inside, p.face, ours_at), b = ink_in(inside, p.face, cairo_at);
    if (a.pixels < 20 || b.pixels < 20 || std::abs(a.left - b.left) > 2 || std::abs(a.right - b.right) > 3 ||
        std::abs(a.top - b.top) > 2 || std::abs(a.bottom - b.bottom) > 2) {
      std::fprintf(stderr, "%s: ours %d pixels in %d-%d x %d-%d, cairo %d pixels in %d-%d x %d-%d\n",
                   it.label.c_str(), a.pixels, a.left, a.right, a.top, a.bottom, b.pixels, b.left, b.right, b.top,
                   b.bottom);
      must(false, "the labels' ink");
    }
  }
  must(frames == kCount / 2, "every button's frame was compared");
}

// The dialog shown once and both pictures compared, before any timing.
struct Shown {
  std::string text = dialog_text();
  HWND window = nullptr;
  Picture picture;
};
Shown& shown() {
  static Shown s = [] {
    start_toolkit();
    Shown made;
    made.window = show_dialog(made.text);
    made.picture = picture_of(made.window);
    check_pictures(made.window, made.picture);
    redraw(made.window);
    check_pictures(made.window, made.picture);
    return made;
  }();
  return s;
}

// ---- The rows -----------------------------------------------------------------------------

void BM_DialogFirstDraw(benchmark::State& state) {
  Shown& s = shown();
  drop_dialog();
  for (auto _ : state) {
    s.window = show_dialog(s.text);
    state.PauseTiming();
    drop_dialog();
    state.ResumeTiming();
  }
  s.window = show_dialog(s.text);
}
BENCHMARK(BM_DialogFirstDraw)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMillisecond);

void BM_CairoFirstDraw(benchmark::State& state) {
  const Picture& p = shown().picture;
  for (auto _ : state) {
    Cairo c(p);
    c.draw();
    benchmark::DoNotOptimize(c.pixel(0, 0));
  }
}
BENCHMARK(BM_CairoFirstDraw)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMillisecond);

void BM_DialogRedraw(benchmark::State& state) {
  const Shown& s = shown();
  for (auto _ : state) redraw(s.window);
}
BENCHMARK(BM_DialogRedraw)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMillisecond);

void BM_CairoRedraw(benchmark::State& state) {
  Cairo c(shown().picture);
  for (auto _ : state) c.draw();
}
BENCHMARK(BM_CairoRedraw)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!zvt::initialize_interleaved(argc, argv)) return 1;
  zvt::RatioReporter reporter(false);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\nThe dialog over cairo (median, lowest-highest of the paired repetitions):\n");
  struct Row {
    const char *what, *ours, *cairo;
  };
  for (const Row& row : {Row{"build, manage, first draw", "BM_DialogFirstDraw", "BM_CairoFirstDraw"},
                         Row{"one redraw", "BM_DialogRedraw", "BM_CairoRedraw"}}) {
    double r[3];
    if (reporter.ratio(row.ours, row.cairo, r)) std::printf("%-28s %.2f (%.2f-%.2f)\n", row.what, r[0], r[1], r[2]);
  }
  return 0;
}
