// Breaking text into lines at 400 pixels: _ui_rich_text_wrap of 1 MB of
// plain text and 200 KB of markup against pango laying out the same text
// in DejaVu Sans at the same width and size (kerning off on both sides, as
// our widths are the sum of the advances); and 100 KB against 1 MB of one
// long line, which shows the wrapping is linear. The line starts of both
// are checked equal once before timing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_setup.h"
#include "rtlcore/memmgr.h"
#include "uikernel/db.h"
#include "uikernel/event_loop.h"
#include "uikernel/fonts.h"
#include "uikernel/images.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/colors.h"
#include "uiplatform/fonts.h"
#include "uiplatform/text.h"
#include "uiplatform/textutil.h"
#include "uistyles/richtext.h"

// After our headers: glib defines TRUE and FALSE as macros.
#include <pango/pangoft2.h>

namespace {

constexpr int kWidth = 400;
constexpr int kMarkup = 0x100;

using uis_bench::must;

const char* const kWords[] = {"the", "quick", "brown",   "fox", "jumps", "over", "lazy",  "dog",
                              "and", "keeps", "running", "far", "away",  "from", "every", "hunter"};

// Words of about size bytes on one line; every seventh word bold (open
// and close tags given) when the tags are not empty.
std::string text_of(size_t size, const char* open, const char* close) {
  std::string s;
  unsigned seed = 1;
  for (int i = 0; s.size() < size; ++i) {
    if (i > 0) s += ' ';
    seed = seed * 1103515245u + 12345u;
    const char* word = kWords[(seed >> 16) % 16];
    if (open[0] != '\0' && i % 7 == 3)
      s += std::string(open) + word + close;
    else
      s += word;
  }
  return s;
}

std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

struct Ours {
  DBHandle font = DB_HANDLE_ERROR;
  int pixels = 0;  // the em size pango is given
  Ours() {
    uis_bench::start(true);
    font = _ui_font_find("DejaVu Sans", 0, 12);
    must(font != DB_HANDLE_ERROR, "DejaVu Sans");
  }
  // The starts of the lines of a wrapped text in its plain characters.
  std::vector<int> starts(const std::u16string& text, int flags) const {
    WCHAR* out = _ui_rich_text_wrap(text.c_str(), nullptr, flags, font, kWidth);
    must(out != nullptr, "wrapping");
    std::vector<int> s{0};
    int at = 0;
    bool tag = false;
    for (const WCHAR* c = out; *c != 0; ++c) {
      if ((flags & kMarkup) != 0 && (*c == u'<' || tag)) {
        tag = *c != u'>';
        continue;
      }
      ++at;
      if (*c == u'\n') s.push_back(at);
    }
    freemem(out);
    return s;
  }
};
Ours& ours() {
  static Ours o;
  return o;
}

struct Pango {
  PangoFontMap* map = nullptr;
  PangoContext* context = nullptr;
  PangoFontDescription* face = nullptr;
  PangoAttrList* attrs = nullptr;
  explicit Pango(int pixels) {
    map = pango_ft2_font_map_new();
    pango_ft2_font_map_set_resolution(PANGO_FT2_FONT_MAP(map), 96, 96);
    context = pango_font_map_create_context(map);
    face = pango_font_description_from_string("DejaVu Sans");
    pango_font_description_set_absolute_size(face, pixels * PANGO_SCALE);
    attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_font_features_new("kern 0"));
  }
  ~Pango() {
    pango_attr_list_unref(attrs);
    pango_font_description_free(face);
    g_object_unref(context);
    g_object_unref(map);
  }
  Pango(const Pango&) = delete;
  Pango& operator=(const Pango&) = delete;
  PangoLayout* layout(const std::string& text, bool markup) const {
    PangoLayout* l = pango_layout_new(context);
    pango_layout_set_font_description(l, face);
    pango_layout_set_width(l, kWidth * PANGO_SCALE);
    pango_layout_set_wrap(l, PANGO_WRAP_WORD);
    if (markup) {
      pango_layout_set_markup(l, text.c_str(), static_cast<int>(text.size()));
      PangoAttrList* own = pango_layout_get_attributes(l);
      if (own != nullptr)
        own = pango_attr_list_copy(own);
      else
        own = pango_attr_list_new();
      pango_attr_list_insert(own, pango_attr_font_features_new("kern 0"));
      pango_layout_set_attributes(l, own);
      pango_attr_list_unref(own);
    } else {
      pango_layout_set_text(l, text.c_str(), static_cast<int>(text.size()));
      pango_layout_set_attributes(l, attrs);
    }
    return l;
  }
  // The line starts (ASCII text: bytes are characters).
  std::vector<int> starts(const std::string& text, bool markup) const {
    PangoLayout* l = layout(text, markup);
    std::vector<int> s;
    for (GSList* line = pango_layout_get_lines_readonly(l); line != nullptr; line = line->next) {
      s.push_back(static_cast<PangoLayoutLine*>(line->data)->start_index);
    }
    g_object_unref(l);
    return s;
  }
};

// Pango's em in pixels for our 12-point DejaVu Sans: the size whose
// advances sum to ours over a long sample.
int pango_pixels() {
  const std::string sample = text_of(2000, "", "");
  const int ours_width = _ui_text_width(wide(sample).c_str(), UI_TEXT_ALL, 0, ours().font);
  for (int px = 8; px <= 40; ++px) {
    Pango p(px);
    PangoLayout* l = p.layout(sample, false);
    pango_layout_set_width(l, -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(l, &w, &h);
    g_object_unref(l);
    if (w == ours_width) return px;
  }
  must(false, "a pango size with our advances");
  return 0;
}

Pango& pango() {
  static Pango p(pango_pixels());
  return p;
}

// The two agree on where lines start before anything is timed.
void check_once(const std::string& plain, const std::string& ours_markup,
                const std::string& pango_markup) {
  static bool checked = false;
  if (checked) return;
  checked = true;
  const std::vector<int> a = ours().starts(wide(plain), 0), b = pango().starts(plain, false);
  must(a == b, "plain text: our line starts and pango's differ");
  const std::vector<int> c = ours().starts(wide(ours_markup), kMarkup),
                         d = pango().starts(pango_markup, true);
  must(c == d, "markup: our line starts and pango's differ");
}

const std::string& plain_1mb() {
  static const std::string s = text_of(1u << 20, "", "");
  return s;
}
const std::string& ours_markup() {
  static const std::string s = text_of(200u << 10, "<B>", "</B>");
  return s;
}
const std::string& pango_markup() {
  static const std::string s = text_of(200u << 10, "<b>", "</b>");
  return s;
}
void check() {
  check_once(text_of(20u << 10, "", ""), text_of(20u << 10, "<B>", "</B>"),
             text_of(20u << 10, "<b>", "</b>"));
}

void BM_Wrap_Ours(benchmark::State& state) {
  check();
  const bool markup = state.range(0) != 0;
  const std::u16string text = wide(markup ? ours_markup() : plain_1mb());
  for (auto _ : state) {
    WCHAR* out =
        _ui_rich_text_wrap(text.c_str(), nullptr, markup ? kMarkup : 0, ours().font, kWidth);
    benchmark::DoNotOptimize(out);
    freemem(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

void BM_Wrap_Pango(benchmark::State& state) {
  check();
  const bool markup = state.range(0) != 0;
  const std::string& text = markup ? pango_markup() : plain_1mb();
  for (auto _ : state) {
    PangoLayout* l = pango().layout(text, markup);
    benchmark::DoNotOptimize(pango_layout_get_line_count(l));
    g_object_unref(l);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

// One line of 100 KB and of 1 MB: ten times the text, ten times the time.
void BM_Wrap_Ours_Line(benchmark::State& state) {
  const std::u16string text = wide(text_of(static_cast<size_t>(state.range(0)) << 10, "", ""));
  for (auto _ : state) {
    WCHAR* out = _ui_rich_text_wrap(text.c_str(), nullptr, 0, ours().font, kWidth);
    benchmark::DoNotOptimize(out);
    freemem(out);
  }
}

}  // namespace

BENCHMARK(BM_Wrap_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wrap_Pango)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wrap_Ours_Line)->Arg(100)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
