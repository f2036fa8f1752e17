// UTF-8 to UTF-16 and back on 1 MB of mixed text (ASCII, Latin, CJK,
// emoji), our converters against ICU's u_strFromUTF8 / u_strToUTF8 in one
// run. Each pair reports bytes per second, and at the end the ratio of the
// times, ours over ICU's (median of the repetitions, with the lowest and
// highest ratio of one repetition each). Before timing, main checks that
// both give the same text each way.
#include <benchmark/benchmark.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "intl/utf8.h"
#include "testkit/bench_ratios.h"

namespace {

// Words of each script in runs, as text of several languages mixes them.
const std::string& mixed_text() {
  // Built once on first use and then shared by both directions and the check, so all of them work
  // on the same text.
  static const std::string text = [] {
    // Each row must hold six words, because word picks an index from 0 to 5 in whichever row is
    // chosen and a missing entry would be a null pointer. The literal for the third Latin word is
    // split so that its b and e are not read as hex digits.
    static const char* words[][6] = {
        {"the ", "quick ", "brown ", "fox ", "jumps ", "over "},
        {"caf\xC3\xA9 ", "na\xC3\xAFve ",
         "\xC3\xBC"
         "ber ",
         "se\xC3\xB1or ", "gar\xC3\xA7on ", "\xC3\xA5r "},
        {"\xE4\xB8\xAD\xE6\x96\x87", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
         "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4", "\xE6\xBC\xA2\xE5\xAD\x97",
         "\xE3\x81\x8B\xE3\x81\xAA", "\xE6\x96\x87\xE5\xAD\x97"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x8E\x89", "\xF0\x9F\x9A\x80", "\xF0\x9F\x91\x8D",
         "\xF0\x9F\x8C\x8D", "\xF0\x9F\x90\xB1"}};
    // With a constant seed the text is the same on every run of one build.
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> script(0, 9), word(0, 5), run(1, 8);
    std::string s;
    while (s.size() < (1u << 20)) {
      const int k = script(rng);
      // Of the ten values of k, 0 to 4 choose ASCII, 5 and 6 Latin, 7 and 8 CJK, and 9 emoji,
      // which makes 50, 20, 20 and 10 percent of the runs. The shares in bytes differ, since the
      // words differ in length.
      const int which = k < 5 ? 0 : k < 7 ? 1 : k < 9 ? 2 : 3;  // ASCII most, emoji least
      // A run repeats one script for 1 to 8 words. The size is tested only between runs, so the
      // text can pass 1 MB by up to a run.
      for (int r = run(rng); r > 0; --r) s += words[which][word(rng)];
    }
    return s;
  }();
  return text;
}

// The UTF-16 form of mixed_text, made by our converter and used as the source of both ToUtf8
// benchmarks. A UTF-8 sequence of one to three bytes gives one unit and one of four bytes gives
// two, so there are never more units than bytes; the added unit is for the terminator.
const std::u16string& mixed_wide() {
  static const std::u16string w = [] {
    const std::string& t = mixed_text();
    std::u16string out(t.size() + 1, 0);
    int used = 0;
    btk_native_to_wide(out.data(), static_cast<int>(out.size()), &used, t.data(),
                       static_cast<int>(t.size()));
    out.resize(static_cast<size_t>(used));
    return out;
  }();
  return w;
}

void BM_ToWide_Ours(benchmark::State& state) {
  const std::string& t = mixed_text();
  // The buffer is allocated outside the loop and reused, so the timing covers the conversion
  // alone.
  std::vector<WCHAR> out(t.size() + 1);
  for (auto _ : state) {
    int used = 0;
    const int st = btk_native_to_wide(out.data(), static_cast<int>(out.size()), &used, t.data(),
                                      static_cast<int>(t.size()));
    benchmark::DoNotOptimize(st);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(t.size()));
}

void BM_ToWide_ICU(benchmark::State& state) {
  const std::string& t = mixed_text();
  std::vector<UChar> out(t.size() + 1);
  for (auto _ : state) {
    int32_t used = 0;
    // Cleared on each pass because ICU does nothing when the code passed in already reports a
    // failure.
    UErrorCode err = U_ZERO_ERROR;
    u_strFromUTF8(out.data(), static_cast<int32_t>(out.size()), &used, t.data(),
                  static_cast<int32_t>(t.size()), &err);
    benchmark::DoNotOptimize(err);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(t.size()));
}

void BM_ToUtf8_Ours(benchmark::State& state) {
  const std::u16string& w = mixed_wide();
  // Three bytes per unit is the worst case: a single unit needs up to three, while a surrogate
  // pair needs four for its two units.
  std::vector<char> out(w.size() * 3 + 1);
  for (auto _ : state) {
    int used = 0;
    const int st = btk_wide_to_native(out.data(), static_cast<int>(out.size()), &used, w.data(),
                                      static_cast<int>(w.size()));
    benchmark::DoNotOptimize(st);
    benchmark::DoNotOptimize(out.data());
  }
  // Counts the bytes of the UTF-8 text, not of the UTF-16 source, so the rates of both directions
  // refer to the same number of bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(mixed_text().size()));
}

void BM_ToUtf8_ICU(benchmark::State& state) {
  const std::u16string& w = mixed_wide();
  std::vector<char> out(w.size() * 3 + 1);
  for (auto _ : state) {
    int32_t used = 0;
    UErrorCode err = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &used, w.data(),
                static_cast<int32_t>(w.size()), &err);
    benchmark::DoNotOptimize(err);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(mixed_text().size()));
}

// Main puts these names together from the direction and the suffix _Ours or _ICU, so a renamed
// benchmark would drop out of the ratios.
BENCHMARK(BM_ToWide_Ours)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToWide_ICU)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToUtf8_Ours)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToUtf8_ICU)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMicrosecond);

// Ours and ICU's conversions of the text, each way, compared whole.
bool outputs_agree() {
  const std::string& t = mixed_text();
  const std::u16string& ours_wide = mixed_wide();
  std::u16string icu_wide(t.size() + 1, 0);
  int32_t used = 0;
  UErrorCode err = U_ZERO_ERROR;
  u_strFromUTF8(icu_wide.data(), static_cast<int32_t>(icu_wide.size()), &used, t.data(),
                static_cast<int32_t>(t.size()), &err);
  icu_wide.resize(static_cast<size_t>(used));
  // The empty test keeps two conversions that produced nothing from passing as equal.
  if (U_FAILURE(err) || ours_wide.empty() || ours_wide != icu_wide) {
    std::fprintf(stderr, "UTF-8 to UTF-16: ours and ICU's differ\n");
    return false;
  }
  std::string ours(ours_wide.size() * 3 + 1, '\0'), icu(ours_wide.size() * 3 + 1, '\0');
  int ours_used = 0;
  const int st = btk_wide_to_native(ours.data(), static_cast<int>(ours.size()), &ours_used, ours_wide.data(),
                                    static_cast<int>(ours_wide.size()));
  ours.resize(static_cast<size_t>(ours_used));
  // The code and the count are used again for the second ICU call, so the code is cleared first.
  err = U_ZERO_ERROR;
  u_strToUTF8(icu.data(), static_cast<int32_t>(icu.size()), &used, ours_wide.data(),
              static_cast<int32_t>(ours_wide.size()), &err);
  icu.resize(static_cast<size_t>(used));
  // Comparing with the starting text as well proves the round trip, which agreement between the
  // two libraries alone would not.
  if (st != 0 || U_FAILURE(err) || ours != icu || ours != t) {
    std::fprintf(stderr, "UTF-16 to UTF-8: ours, ICU's and the text differ\n");
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!zvt::initialize_interleaved(argc, argv)) return 1;
  // A mismatch ends the program with status 1 before anything is timed.
  if (!outputs_agree()) return 1;
  zvt::RatioReporter reporter(false);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\nTime, ours over ICU's (median, lowest-highest of the paired repetitions):\n");
  for (const char* direction : {"ToWide", "ToUtf8"}) {
    const std::string ours = std::string("BM_") + direction + "_Ours", icu = std::string("BM_") + direction + "_ICU";
    double r[3];
    // The array receives the median, the lowest and the highest ratio in that order; when there is
    // no ratio for the pair, its line is left out.
    if (reporter.ratio(ours, icu, r))
      std::printf("ratio %-16s / %-16s %.3f (%.3f-%.3f)\n", ours.c_str(), icu.c_str(), r[0], r[1], r[2]);
  }
  return 0;
}
