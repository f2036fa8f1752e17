// HTML: parsing a 2 MB page into a markup tree against gumbo's
// gumbo_parse; making and laying out documents of 1,000 and 10,000
// paragraphs at 600 pixels against litehtml doing the same with the same
// text measuring (DejaVu Sans through our fonts); a page of 65,536 empty
// preformatted lines against litehtml; and one 1 MB text run laid out at
// 400 pixels. Each result is checked once before timing.
#include <benchmark/benchmark.h>
#include <gumbo.h>
#include <litehtml/litehtml.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_setup.h"
#include "rtlcore/arena.h"
#include "uikernel/db.h"
#include "uikernel/event_loop.h"
#include "uikernel/fonts.h"
#include "uikernel/images.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/colors.h"
#include "uiplatform/fonts.h"
#include "uiplatform/graphics.h"
#include "uiplatform/text.h"
#include "uistyles/html.h"
#include "uistyles/html_doc.h"
#include "uistyles/markup.h"

namespace {

using uis_bench::must;

// The generator in words() picks with a remainder of 16, so this table must hold at least 16
// entries; entries past the sixteenth would not be picked.
const char* const kWords[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "and", "keeps",
                              "running", "far", "away", "from", "every", "hunter"};

// Builds n words joined by single spaces, with no space at either end and an empty string for n =
// 0. The text depends on n and seed alone, so the competing benchmarks lay out identical input
// from run to run. Example: words(2, 0) first steps the seed to 12345, whose upper half is 0,
// giving "the"; the next step gives an upper half of 54236, remainder 12, so the result is "the
// away".
std::string words(int n, unsigned seed) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i > 0) s += ' ';
    // A linear congruential step that relies on unsigned wrap-around. The word is taken from bit
    // 16 upwards because the low bits of such a generator repeat after a few steps.
    seed = seed * 1103515245u + 12345u;
    s += kWords[(seed >> 16) % 16];
  }
  return s;
}

// A paragraph holds three pieces of text: the words before the bold tag, the bold word and " end".
// BM_Layout_Ours counts on this when it expects 3 * count runs, so changing the markup here means
// changing that check.
std::string paragraphs(int count) {
  std::string s = "<html><body>";
  for (int i = 0; i < count; ++i) s += "<p>" + words(20, static_cast<unsigned>(i)) + " <b>bold</b> end</p>\n";
  return s + "</body></html>";
}

// The text is an x, the line feeds, and another x, so preformatted(3) spans four lines of which
// the middle two are empty.
std::string preformatted(int lines) {
  return "<html><body><pre>x" + std::string(static_cast<size_t>(lines), '\n') + "x</pre></body></html>";
}

// Mixes attributes with and without quotes, tables, lists and links, so the parsers meet more than
// plain paragraphs. The seeds i to i + 3 vary the text from block to block.
std::string page_2mb() {
  std::string s = "<html><head><title>t</title></head><body>";
  int i = 0;
  // The limit is 2,097,152 bytes and is tested before a whole block is added, so the page ends
  // slightly above it. The throughput figures use the real size, not the limit.
  while (s.size() < 2u << 20) {
    s += "<div class=\"c\"><p align=center>" + words(12, i) + " <a href=\"x.html\">link</a></p><table border=1><tr><td>" +
         words(3, i + 1) + "</td><td>" + words(2, i + 2) + "</td></tr></table><ul><li>" + words(4, i + 3) +
         "</li></ul></div>\n";
    ++i;
  }
  return s + "</body></html>";
}

struct Fonts {
  DBHandle font = DB_HANDLE_ERROR;
  Fonts() {
    // The databases have to be running before the font can be looked up, so this call comes first.
    uis_bench::start(true);
    font = _ui_font_find("DejaVu Sans", 0, 12);
    must(font != DB_HANDLE_ERROR, "DejaVu Sans");
  }
};
// The static is built on the first call and kept until the program ends, so the kernel is started
// once however many layout benchmarks run. A command-line filter may select a single benchmark,
// which is why the layout ones call this themselves before doing anything else.
Fonts& fonts() {
  static Fonts f;
  return f;
}

// The face and the 12 points match the font looked up by Fonts and the size Host arrives at for
// litehtml's default, so both engines measure the same glyphs.
ui_html_params_t params() {
  ui_html_params_t p{};
  p.scale = 100;
  p.style = p.style_part = p.style_state = -1;
  for (int& m : p.margin) m = 0;
  p.text_color = p.background = p.link_color = -1;
  p.base_font = DB_HANDLE_ERROR;
  p.face = "DejaVu Sans";
  p.point_size = 12;
  p.size_index = 7;
  p.charset = 1;
  return p;
}

std::u16string wide(const char* text) {
  std::u16string w;
  // Turns one byte into one UTF-16 unit, which is correct for the ASCII text these pages contain.
  // The cast to unsigned char keeps a byte above 127 from being sign-extended.
  for (const char* p = text; *p != 0; ++p) w.push_back(static_cast<unsigned char>(*p));
  return w;
}

// litehtml's host: text measured by the same call as ours, nothing drawn.
class Host final : public litehtml::document_container {
 public:
  Host() = default;
  virtual ~Host() = default;
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  litehtml::uint_ptr create_font(const litehtml::tchar_t*, int size, int weight, litehtml::font_style italic,
                                 unsigned int, litehtml::font_metrics* fm) override {
    // litehtml passes a size in pixels while the font lookup takes points: the default 16 pixels
    // become 16 * 3 / 4 = 12. The requested face name is ignored, so text stays in DejaVu Sans
    // whatever the style sheet asks for.
    const DBHandle f = _ui_font_find("DejaVu Sans", (weight >= 600 ? 8 : 0) | (italic == litehtml::fontStyleItalic ? 4 : 0),
                                     size * 3 / 4);
    if (fm != nullptr) {
      fm->ascent = _ui_font_ascent(f);
      fm->descent = _ui_font_descent(f);
      fm->height = _ui_font_height(f);
      fm->x_height = fm->ascent / 2;
      fm->draw_spaces = true;
    }
    // The handle is shifted up by one so that handle 0 does not reach litehtml as a zero font id.
    // text_width takes the one off again, and the two must change together.
    return static_cast<litehtml::uint_ptr>(f) + 1;
  }
  void delete_font(litehtml::uint_ptr) override {}
  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override {
    // This conversion runs on each measuring call, so its cost is part of litehtml's time.
    const std::u16string w = wide(text);
    return _ui_text_width(w.c_str(), static_cast<int>(w.size()), 0, static_cast<DBHandle>(font - 1));
  }
  void draw_text(litehtml::uint_ptr, const litehtml::tchar_t*, litehtml::uint_ptr, litehtml::web_color,
                 const litehtml::position&) override {}
  // The reverse of the conversion in create_font: 12 points give 16 pixels. Multiplying before
  // dividing keeps the integer result from losing the fraction early.
  int pt_to_px(int pt) const override { return pt * 4 / 3; }
  int get_default_font_size() const override { return 16; }
  const litehtml::tchar_t* get_default_font_name() const override { return "DejaVu Sans"; }
  void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker&) override {}
  void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override {}
  void get_image_size(const litehtml::tchar_t*, const litehtml::tchar_t*, litehtml::size& sz) override {
    sz.width = sz.height = 0;
  }
  void draw_background(litehtml::uint_ptr, const litehtml::background_paint&) override {}
  void draw_borders(litehtml::uint_ptr, const litehtml::borders&, const litehtml::position&, bool) override {}
  void set_caption(const litehtml::tchar_t*) override {}
  void set_base_url(const litehtml::tchar_t*) override {}
  void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
  void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
  void set_cursor(const litehtml::tchar_t*) override {}
  void transform_text(litehtml::tstring&, litehtml::text_transform) override {}
  void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
  void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
  void del_clip() override {}
  void get_client_rect(litehtml::position& client) const override {
    client.x = client.y = 0;
    // The same 600 pixels that the benchmarks pass to render().
    client.width = 600;
    client.height = 800;
  }
  std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                    const std::shared_ptr<litehtml::document>&) override {
    // A null result makes litehtml build its own element for the tag.
    return nullptr;
  }
  void get_media_features(litehtml::media_features& media) const override {
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = 600;
    media.height = media.device_height = 800;
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    media.resolution = 96;
  }
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
    language = "en";
    culture = "";
  }
};

// The block elements the documents use and the bold face.
const char* const kMasterCss =
    "html, body, div, p, ul, li, table { display: block; } p { margin: 1em 0; } b { font-weight: bold; }"
    "body { margin: 0; } table { display: table; } tr { display: table-row; } td { display: table-cell; }"
    "li { display: list-item; } title, head { display: none; }"
    "pre { display: block; white-space: pre; }";

// The style sheet is parsed on the first call, which happens in the check before timing, so the
// timed loops reuse the loaded context.
litehtml::context& lite_context() {
  static litehtml::context ctx;
  static bool loaded = false;
  if (!loaded) {
    ctx.load_master_stylesheet(kMasterCss);
    loaded = true;
  }
  return ctx;
}

// Covers the document's whole life: create, lay out, read the height, destroy. The height is
// copied out before the document goes away. The timed loops pass null for runs, which skips
// listing and counting the elements, so that work is measured in no result.
int our_layout(const std::string& html, int width, int* runs) {
  ui_html_params_t p = params();
  ui_html_doc_t* doc = _ui_html_create(html.c_str(), &p);
  _ui_html_layout(doc, width);
  const int height = doc->height;
  if (runs != nullptr) {
    std::vector<ui_html_doc_t*> all;
    _ui_html_list_elements(doc, &all);
    *runs = 0;
    // Runs of words; a line feed between tags may leave a lone space.
    for (const ui_html_doc_t* e : all) *runs += e->kind == UI_HTML_TEXT && e->run().text != u" " ? 1 : 0;
  }
  _ui_html_destroy(&doc, 0);
  return height;
}

int lite_layout(const std::string& html, int width) {
  // The document keeps a pointer to its host, so the host must outlive it; being static, it also
  // costs nothing per call.
  static Host host;
  litehtml::document::ptr doc = litehtml::document::createFromUTF8(html.c_str(), &host, &lite_context());
  doc->render(width);
  // The height is valid after render(). The document is released when doc leaves scope, so its
  // teardown is timed just as _ui_html_destroy is in our_layout.
  return doc->height();
}

void BM_Parse_Ours(benchmark::State& state) {
  const std::string page = page_2mb();
  for (auto _ : state) {
    // A new arena per iteration keeps one parse from profiting from the memory of the last. The
    // tree is given no separate release, so creating and freeing the arena belongs to the measured
    // cost.
    memmgr_arena* arena = memmgr_arena_create(nullptr, 0, MEMMGR_ARENA_OVERSIZE);
    ui_markup_node_t* root = _ui_markup_parse(arena, page.c_str());
    benchmark::DoNotOptimize(root);
    memmgr_arena_free(arena);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}

void BM_Parse_Gumbo(benchmark::State& state) {
  const std::string page = page_2mb();
  for (auto _ : state) {
    GumboOutput* out = gumbo_parse(page.c_str());
    benchmark::DoNotOptimize(out->root);
    // The output must be destroyed with the options it was parsed with, and gumbo_parse uses the
    // default ones.
    gumbo_destroy_output(&kGumboDefaultOptions, out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}

void BM_Layout_Ours(benchmark::State& state) {
  fonts();
  const int count = static_cast<int>(state.range(0));
  const std::string html = paragraphs(count);
  int runs = 0;
  // For 1,000 paragraphs the count must be 3,000 runs. A layout that dropped or split text would
  // end the program here and not show up as a faster or slower time.
  must(our_layout(html, 600, &runs) > 0 && runs == 3 * count, "our layout of the paragraphs");
  for (auto _ : state) benchmark::DoNotOptimize(our_layout(html, 600, nullptr));
}

void BM_Layout_Litehtml(benchmark::State& state) {
  fonts();
  const std::string html = paragraphs(static_cast<int>(state.range(0)));
  // Just a positive height is required; the heights of the two engines are not compared.
  must(lite_layout(html, 600) > 0, "litehtml's layout of the paragraphs");
  for (auto _ : state) benchmark::DoNotOptimize(lite_layout(html, 600));
}

// Every line feed is a line of its own: the page is taller than its lines.
void BM_Layout_Ours_Preformatted(benchmark::State& state) {
  fonts();
  const int lines = static_cast<int>(state.range(0));
  const std::string html = preformatted(lines);
  int runs = 0;
  // With 65,536 line feeds the height must exceed 65,536 pixels, which a layout that collapsed the
  // empty lines could not reach.
  must(our_layout(html, 600, &runs) > lines && runs == 2, "our layout of the preformatted lines");
  for (auto _ : state) benchmark::DoNotOptimize(our_layout(html, 600, nullptr));
}

void BM_Layout_Litehtml_Preformatted(benchmark::State& state) {
  fonts();
  const int lines = static_cast<int>(state.range(0));
  const std::string html = preformatted(lines);
  must(lite_layout(html, 600) > lines, "litehtml's layout of the preformatted lines");
  for (auto _ : state) benchmark::DoNotOptimize(lite_layout(html, 600));
}

void BM_Layout_Ours_1MB_Run(benchmark::State& state) {
  fonts();
  // Asks for 1,048,576 words, which is over 4 million characters as the shortest word has three
  // letters. The resize below therefore cuts the text, possibly inside a word, and never pads it
  // with zero bytes.
  std::string html = words(1 << 20, 7);
  html.resize(1u << 20);
  int runs = 0;
  // The input has no tags, so it must stay a single run; the line breaking at 400 pixels then
  // works through one long piece of text.
  must(our_layout(html, 400, &runs) > 0 && runs == 1, "the long run");
  for (auto _ : state) benchmark::DoNotOptimize(our_layout(html, 400, nullptr));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(html.size()));
}

}  // namespace

BENCHMARK(BM_Parse_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse_Gumbo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Layout_Ours)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Layout_Litehtml)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
// The argument is 65,536 line feeds, read back through state.range(0).
BENCHMARK(BM_Layout_Ours_Preformatted)->Arg(1 << 16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Layout_Litehtml_Preformatted)->Arg(1 << 16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Layout_Ours_1MB_Run)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
