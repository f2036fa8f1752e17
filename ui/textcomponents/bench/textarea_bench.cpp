// A long TextArea against the plain tools: typing 10,000 characters into
// the middle of a 100,000-line text against std::u16string::insert of them
// into the whole text, and replacing all 10,000 matches of a word in 1 MB
// of text (the undo chain kept) against ICU's RegexMatcher::replaceAll
// with a literal pattern. Each runs once; both sides' texts are checked
// equal before anything is timed, and the ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "rtlcore/memmgr.h"
#include "bench_kernel.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uikernel/event_loop.h"
#include "uikernel/fonts.h"
#include "uikernel/genclass.h"
#include "uikernel/layers.h"
#include "uikernel/mgr_upcalls.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/fonts.h"
#include "uitextcomponents/textarea.h"

namespace {

constexpr int kLines = 100000, kTyped = 10000, kMatches = 10000, kTextBytes = 1 << 20;
// Replace all, and in the case given, as a literal pattern is.
constexpr int kReplaceAll = 8, kMatchCase = 0x20;

using bench_kernel::g_font;
using bench_kernel::g_instances;
using bench_kernel::must;
using bench_kernel::start;

int g_made = 0;

// A TextArea holding text, with room for all of it and a history of
// history entries.
DBHandle text_area(const std::u16string& text, int history) {
  const std::string name = "ta" + std::to_string(g_made++);
  const DBHandle c = _ui_create_genclass_resource(_ui_krn_class_key_by_id(UI_TextArea_Class),
                                                  g_instances, name.c_str(), DB_HANDLE_ERROR);
  must(c != DB_HANDLE_ERROR && _ui_genclass_kernel_attrs(c) == 0, "a TextArea");
  _ui_attr_modify_int(c, UI_font_Attr,
                      reinterpret_cast<const void*>(static_cast<intptr_t>(g_font)));
  must(_ui_krn_class_modify(c, UI_max_len_Attr, INT_MAX, 0) == 0, "MaxLen");
  must(_ui_krn_class_modify(c, UI_undo_buffer_size_Attr, history, 0) == 0, "UndoBufferSize");
  must(_ui_krn_class_modify(c, UI_value_Attr, text.c_str(), 0) == 0, "Value");
  return c;
}

void destroy(DBHandle c) {
  if (ui_instance_methods* m = _ui_krn_get_methods(c); m != nullptr && m->destroy != nullptr)
    m->destroy(c);
}

std::u16string value_of(DBHandle c) {
  char16_t* text = nullptr;
  must(_ui_krn_class_inquire(c, UI_value_Attr, &text, 0) == 0 && text != nullptr, "Value");
  std::u16string out = text;
  freemem(text);
  return out;
}

std::u16string long_text() {
  std::u16string text;
  for (int i = 0; i < kLines; ++i) {
    const std::string line = "line " + std::to_string(i) + " of the text";
    text.append(line.begin(), line.end());
    if (i + 1 < kLines) text += u'\n';
  }
  return text;
}

// The typed characters: letters and blanks.
char16_t typed(int i) { return i % 6 == 5 ? u' ' : static_cast<char16_t>(u'a' + i % 26); }

// Where the typing goes: the start of the middle line.
int middle(const std::u16string& text) {
  size_t at = 0;
  for (int line = 0; line < kLines / 2; ++line) at = text.find(u'\n', at) + 1;
  return static_cast<int>(at);
}

// 1 MB of lines of words with the needle spread evenly through them.
std::u16string haystack() {
  const std::u16string filler = u"some words around ";
  std::u16string text;
  const size_t step = kTextBytes / 2 / kMatches;
  for (int i = 0; i < kMatches; ++i) {
    std::u16string line = u"needle ";
    while (line.size() + filler.size() < step) line += filler;
    line.resize(step - 1, u'.');
    text += line + u'\n';
  }
  return text;
}

std::u16string typed_into(std::u16string text, int at) {
  for (int i = 0; i < kTyped; ++i) text.insert(static_cast<size_t>(at + i), 1, typed(i));
  return text;
}

std::u16string replaced_by_icu(const std::u16string& text) {
  UErrorCode status = U_ZERO_ERROR;
  icu::RegexMatcher matcher(u"needle", UREGEX_LITERAL, status);
  const icu::UnicodeString input(false, text.data(), static_cast<int32_t>(text.size()));
  matcher.reset(input);
  const icu::UnicodeString out = matcher.replaceAll(u"pin", status);
  must(U_SUCCESS(status), "ICU replaceAll");
  return std::u16string(out.getBuffer(), static_cast<size_t>(out.length()));
}

void type_into(DBHandle c, int at) {
  textarea_set_selection_quiet(c, at, at);
  for (int i = 0; i < kTyped; ++i) textarea_key_command(c, typed(i), 0, nullptr);
}

void BM_TextAreaTyping(benchmark::State& state) {
  const std::u16string text = long_text();
  for (auto _ : state) {
    state.PauseTiming();
    const DBHandle c = text_area(text, 1);
    state.ResumeTiming();
    type_into(c, middle(text));
    state.PauseTiming();
    destroy(c);
    state.ResumeTiming();
  }
}

void BM_StringInsert(benchmark::State& state) {
  const std::u16string text = long_text();
  const int at = middle(text);
  for (auto _ : state) benchmark::DoNotOptimize(typed_into(text, at));
}

void BM_TextAreaReplaceAll(benchmark::State& state) {
  const std::u16string text = haystack();
  for (auto _ : state) {
    state.PauseTiming();
    const DBHandle c = text_area(text, 2 * kMatches);
    state.ResumeTiming();
    int count = 0;
    textarea_find_replace(c, u"needle", u"pin", 1, kReplaceAll | kMatchCase, &count);
    state.PauseTiming();
    destroy(c);
    state.ResumeTiming();
  }
}

void BM_IcuReplaceAll(benchmark::State& state) {
  const std::u16string text = haystack();
  for (auto _ : state) benchmark::DoNotOptimize(replaced_by_icu(text));
}

// Both sides must give the same text before their times mean anything.
void check_texts() {
  const std::u16string text = long_text();
  const DBHandle typing = text_area(text, 1);
  type_into(typing, middle(text));
  must(value_of(typing) == typed_into(text, middle(text)), "typed texts differ");
  destroy(typing);
  const std::u16string hay = haystack();
  const DBHandle replacing = text_area(hay, 2 * kMatches);
  int count = 0;
  textarea_find_replace(replacing, u"needle", u"pin", 1, kReplaceAll | kMatchCase, &count);
  must(count == kMatches, "matches found");
  must(value_of(replacing) == replaced_by_icu(hay), "replaced texts differ");
  // The chain is kept: one undo gives the text back.
  must(textarea_undo(replacing) == 1 && value_of(replacing) == hay, "undo of the replace all");
  destroy(replacing);
}

// Prints the runs as usual and then each pair's ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    ratio("typing", "BM_TextAreaTyping/iterations:1", "BM_StringInsert/iterations:1", 1.0);
    ratio("replace all", "BM_TextAreaReplaceAll/iterations:1", "BM_IcuReplaceAll/iterations:1",
          3.0);
  }

 private:
  void ratio(const char* what, const std::string& ours, const std::string& theirs, double bound) {
    if (seconds_.count(ours) == 0 || seconds_.count(theirs) == 0) return;
    const double r = seconds_[ours] / seconds_[theirs];
    std::printf("%s: %.2fx the competitor (at most %.0fx wanted)\n", what, r, bound);
  }
  std::map<std::string, double> seconds_;
};

}  // namespace

BENCHMARK(BM_TextAreaTyping)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringInsert)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextAreaReplaceAll)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IcuReplaceAll)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  start();
  check_texts();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
