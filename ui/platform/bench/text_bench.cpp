// Measuring 10,000 short strings in the default font: the toolkit's cached
// advances against the platform's GetTextExtentPoint32W of the same font.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "plat/gdi.h"
#include "uikernel/event_loop.h"
#include "uikernel/fonts.h"
#include "uiplatform/fonts.h"
#include "uiplatform/text.h"
#include "uiplatform/textutil.h"

namespace {

// Times the measuring of the same 10,000 labels by the toolkit and by GetTextExtentPoint32W.
// bench_font sets up the database, the font keys and the system fonts on first use, and bench_dc
// selects that font's native handle, so both sides measure one font. Each benchmark first runs
// bench_check_agreement, which ends the process at the first label whose widths differ.
constexpr int kStrings = 10000;

// Labels as dialogs have them: a word and a number.
const std::vector<std::u16string>& bench_strings() {
  static const std::vector<std::u16string> strings = [] {
    static const char16_t* const kWords[] = {u"OK",    u"Cancel", u"Apply",      u"File name:",
                                             u"Width", u"Height", u"Save As...", u"Layer"};
    std::vector<std::u16string> out;
    for (int i = 0; i < kStrings; ++i) {
      // The number makes each label different, while the words repeat every eight: i = 10 gives
      // "Apply 10".
      std::u16string s = kWords[i % 8];
      // The text is plain ASCII, so each char widens to one UTF-16 unit.
      for (char c : " " + std::to_string(i)) s += static_cast<char16_t>(c);
      out.push_back(s);
    }
    return out;
  }();
  return strings;
}

// The default font of the platform's system fonts, set up once.
DBHandle bench_font() {
  static const DBHandle font = [] {
    // The order matters: the database has to exist before keys are added, and the font keys before
    // the system fonts are loaded into them. A failure ends the process, as there is nothing to
    // measure without a font.
    if (db_initialize(29) != 1) std::exit(1);
    const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    _ui_krn_init_font_db(db_add_subkey(ui, "UI_KERNEL", DB_STORAGE_PLAIN));
    _ui_set_display_type(2);
    if (_ui_font_init_system() != 0) std::exit(1);
    return _ui_krn_font_by_id(0);
  }();
  return font;
}

struct platform_dc {
  HDC dc = CreateCompatibleDC(nullptr);
  // A new memory context holds the stock font, so without this the platform would measure a
  // different font from the toolkit.
  platform_dc() { SelectObject(dc, static_cast<HGDIOBJ>(_ui_font_native(bench_font()))); }
};
HDC bench_dc() {
  static platform_dc d;
  return d.dc;
}

// Both must give every string the same width before either is timed.
void bench_check_agreement() {
  for (const std::u16string& s : bench_strings()) {
    SIZE platform{};
    GetTextExtentPoint32W(bench_dc(), s.c_str(), static_cast<int>(s.size()), &platform);
    const int ours = _ui_text_width(s.c_str(), UI_TEXT_ALL, UI_TEXT_NO_OVERHANG, bench_font());
    if (ours != platform.cx) {
      std::fprintf(stderr, "the widths disagree: %d and %ld\n", ours,
                   static_cast<long>(platform.cx));
      std::exit(1);
    }
  }
}

void BM_UiTextExtent(benchmark::State& state) {
  // Besides checking, this builds the labels, the font and the context, which keeps their set-up
  // out of the timed loop.
  bench_check_agreement();
  const DBHandle font = bench_font();
  const auto& strings = bench_strings();
  for (auto _ : state) {
    for (const std::u16string& s : strings) {
      SIZE size{};
      _ui_text_extent(s.c_str(), UI_TEXT_ALL, 0, font, &size);
      benchmark::DoNotOptimize(size);
    }
  }
  // Counts strings, not passes: each iteration adds 10,000, so the reported rate is strings per
  // second.
  state.SetItemsProcessed(state.iterations() * kStrings);
}
BENCHMARK(BM_UiTextExtent);

void BM_GetTextExtentPoint32W(benchmark::State& state) {
  bench_check_agreement();
  HDC dc = bench_dc();
  const auto& strings = bench_strings();
  for (auto _ : state) {
    for (const std::u16string& s : strings) {
      SIZE size{};
      GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &size);
      benchmark::DoNotOptimize(size);
    }
  }
  state.SetItemsProcessed(state.iterations() * kStrings);
}
BENCHMARK(BM_GetTextExtentPoint32W);

}  // namespace

BENCHMARK_MAIN();
