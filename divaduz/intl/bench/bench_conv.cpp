// The public conversion functions against ICU's ucnv_convert (and
// ucnv_toUChars / ucnv_fromUChars for wide text) and glibc's iconv, on 1 MB
// of windows-1252, windows-1251 and Shift_JIS text, in one run. Each benchmark reports
// bytes of source per second; at the end the program prints ours over
// ICU's time for each direction and page. Before timing, main checks that
// the three give the same bytes or text for every case and direction.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <unicode/ucnv.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "intl/encconv.h"
#include "intl/i18n.h"
#include "testkit/bench_ratios.h"

namespace {

// These row numbers are what the benchmarks pass to the btk functions as the encoding. Each must
// stay paired with the matching converter names in kCases, or the comparison in outputs_agree
// fails.
constexpr int kCp1251 = 36;
constexpr int kCp1252 = 37;
constexpr int kSjis = 47;

// Words of running text, as a Western or a Japanese document mixes them.
std::string make_text(const std::vector<std::string>& words, uint32_t seed) {
  // The seed is a constant, so every run with the same standard library builds the same text and
  // timings can be compared between runs.
  std::mt19937 rng(seed);
  std::uniform_int_distribution<size_t> pick(0, words.size() - 1);
  // Whole words are appended until the size reaches 1,048,576 bytes. The text therefore never ends
  // inside a two-byte character, and it can pass that size by less than one word.
  std::string s;
  while (s.size() < (1u << 20)) s += words[pick(rng)];
  return s;
}

const std::string& cp1252_text() {
  // Built on the first call and kept, so later benchmarks share one copy. Some literals are split,
  // such as "fa\xE7" "ade ", because a hex escape takes in every hex digit that follows it:
  // unsplit, the a, d and e would be read as part of the number.
  static const std::string t = make_text(
      {"the ", "quick ", "brown ", "fox ", "jumps ", "over ", "lazy ", "dogs. ", "caf\xE9 ",
       "na\xEFve ", "fa\xE7" "ade ", "\x93quoted\x94 ", "\x80" "5 ", "M\xFC" "ller ",
       "r\xE9sum\xE9 ", "se\xF1or ", "\n"},
      1);
  return t;
}

// Russian running text: most letters above ASCII.
const std::string& cp1251_text() {
  // The split in "\x88" "5 " keeps the digit 5 out of the hex escape. The seed differs from those
  // of the other two texts.
  static const std::string t = make_text(
      {"\xF1\xEB\xEE\xE2\xEE ", "\xE4\xEE\xEC ", "\xEC\xE8\xF0 ", "\xED\xEE\xE2\xFB\xE9 ",
       "\xC3\xEE\xF0\xEE\xE4 ", "\xEA\xED\xE8\xE3\xE0. ", "\xAB\xF6\xE8\xF2\xE0\xF2\xE0\xBB ",
       "\x88" "5 ", "2024 ", "\xB8\xEB\xEA\xE0 ", "\n"},
      3);
  return t;
}

const std::string& sjis_text() {
  // Several characters here have a second byte in the ASCII range, such as 0x83 0x4A and 0x96
  // 0x7B. A converter that treated each byte below 0x80 as a character of its own would give the
  // wrong text for them.
  static const std::string t = make_text(
      {"\x82\xA2\x82\xEB\x82\xCD ", "\x83\x4A\x83\x5E\x83\x4A\x83\x69 ", "\x8A\xBF\x8E\x9A ",
       "\x93\xFA\x96\x7B\x8C\xEA ", "abc ", "123 ", "\x81\x42", "\n"},
      2);
  return t;
}

// Makes the UTF-8 source for the FromUtf8 benchmarks with our own converter, so all three
// libraries start from the same bytes. Three bytes of room per source byte is enough: the
// windows-1252 byte 0x80 becomes E2 82 AC, while a two-byte Shift_JIS character needs three at
// most. The extra byte is for the terminator.
std::string utf8_of(const std::string& bytes, int row) {
  std::string out(bytes.size() * 3 + 1, '\0');
  int used = 0;
  btk_encoding_to_native(out.data(), static_cast<int>(out.size()), &used, bytes.data(),
                         static_cast<int>(bytes.size()), row);
  out.resize(static_cast<size_t>(used));
  return out;
}

// The wide counterpart of utf8_of. In these pages a source byte gives at most one UTF-16 unit, so
// the byte count plus a terminator is room enough, and the string is then cut to the units really
// written.
std::u16string wide_of(const std::string& bytes, int row) {
  std::u16string out(bytes.size() + 1, u'\0');
  int used = 0;
  btk_encoding_to_wide(out.data(), static_cast<int>(out.size()), &used, bytes.data(),
                       static_cast<int>(bytes.size()), row);
  out.resize(static_cast<size_t>(used));
  return out;
}

// One page under test. The text is held as a function rather than a string, so that it is built
// when first asked for and not during static initialisation.
struct Case {
  const std::string& (*text)();
  int row;
  const char* icu;    // the row's converter name
  const char* iconv;  // glibc's name
};
// The position in this table is the benchmark argument and also the index into the page names in
// main, so a row added or moved here needs the same change there and in the DenseRange calls.
const Case kCases[] = {{cp1252_text, kCp1252, "CP1252", "CP1252"},
                       {sjis_text, kSjis, "SJIS", "SHIFT_JIS"},
                       {cp1251_text, kCp1251, "CP1251", "CP1251"}};

// The static local makes the start-up run once however many benchmarks call this, and its
// initialisation is thread-safe.
void start() {
  static const bool started = [] {
    i18n_static_start();
    return true;
  }();
  (void)started;
}

// ---- encoding to UTF-8 ------------------------------------------------------

void Ours_ToUtf8(benchmark::State& state) {
  // Starting the module and building the text happen before the timed loop, so neither counts
  // towards the measured time.
  start();
  const Case& c = kCases[state.range(0)];
  const std::string& src = c.text();
  std::string out(src.size() * 3 + 1, '\0');
  for (auto _ : state) {
    int used = 0;
    if (btk_encoding_to_native(out.data(), static_cast<int>(out.size()), &used, src.data(),
                               static_cast<int>(src.size()), c.row) != 0)
      state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(used);
  }
  // The rate counts source bytes and not output bytes, which keeps it equal in meaning for the
  // three libraries on the same case.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
}

// ucnv_convert takes converter names and looks both up on each call, so that cost is part of the
// time. Icu_ToWide and Icu_FromWide hold an open converter instead.
void Icu_ToUtf8(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  const std::string& src = c.text();
  std::string out(src.size() * 3 + 1, '\0');
  for (auto _ : state) {
    // The error code must be cleared on every pass, since ICU functions return at once when handed
    // a code that already reports a failure.
    UErrorCode e = U_ZERO_ERROR;
    const int32_t n = ucnv_convert("UTF-8", c.icu, out.data(), static_cast<int32_t>(out.size()),
                                   src.data(), static_cast<int32_t>(src.size()), &e);
    if (U_FAILURE(e)) state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
}

// Converts the whole source in one go and returns the number of bytes written, found from the room
// left over. The const_cast is there because iconv takes a non-const pointer to its input; it
// advances the pointer and does not write to the text.
size_t run_iconv(iconv_t cd, const std::string& src, std::string& out) {
  char* in = const_cast<char*>(src.data());
  size_t in_left = src.size();
  char* o = out.data();
  size_t o_left = out.size();
  // A call with null buffers puts the descriptor back into its initial state, so nothing carries
  // over from the previous pass when one descriptor is used again.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // The return value is not needed for the count: a conversion that stops early leaves more room
  // unused, and the shorter output then shows up as a difference in outputs_agree.
  iconv(cd, &in, &in_left, &o, &o_left);
  return out.size() - o_left;
}

void Iconv_ToUtf8(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  const std::string& src = c.text();
  std::string out(src.size() * 3 + 1, '\0');
  // The descriptor is opened once outside the loop, so only the conversion is timed, unlike the
  // ICU case with its lookup by name.
  iconv_t cd = iconv_open("UTF-8", c.iconv);
  for (auto _ : state) benchmark::DoNotOptimize(run_iconv(cd, src, out));
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
}

// ---- UTF-8 to the encoding --------------------------------------------------

void Ours_FromUtf8(benchmark::State& state) {
  // Needed before utf8_of as well as before the loop, because preparing the source already uses
  // our converter.
  start();
  const Case& c = kCases[state.range(0)];
  const std::string src = utf8_of(c.text(), c.row);
  // No character of these pages takes more bytes in its own encoding than in UTF-8 (a kanji goes
  // from three to two), so the source size plus a terminator is enough.
  std::string out(src.size() + 1, '\0');
  for (auto _ : state) {
    int used = 0, lossy = 0;
    if (btk_native_to_encoding(out.data(), static_cast<int>(out.size()), &used, c.row,
                               src.data(), static_cast<int>(src.size()), 0, &lossy) != 0)
      state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(used);
  }
  // The size here is that of the UTF-8 text, which is larger than the encoded text. Rates of the
  // two directions are therefore not based on the same byte count.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
}

void Icu_FromUtf8(benchmark::State& state) {
  // ICU does the timed work, but the source text comes from our converter, which has to be started
  // first.
  start();
  const Case& c = kCases[state.range(0)];
  const std::string src = utf8_of(c.text(), c.row);
  std::string out(src.size() + 1, '\0');
  for (auto _ : state) {
    UErrorCode e = U_ZERO_ERROR;
    const int32_t n = ucnv_convert(c.icu, "UTF-8", out.data(), static_cast<int32_t>(out.size()),
                                   src.data(), static_cast<int32_t>(src.size()), &e);
    if (U_FAILURE(e)) state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
}

void Iconv_FromUtf8(benchmark::State& state) {
  start();
  const Case& c = kCases[state.range(0)];
  const std::string src = utf8_of(c.text(), c.row);
  std::string out(src.size() + 1, '\0');
  // iconv_open takes the target first and the source second, the reverse of the names in
  // Iconv_ToUtf8.
  iconv_t cd = iconv_open(c.iconv, "UTF-8");
  for (auto _ : state) benchmark::DoNotOptimize(run_iconv(cd, src, out));
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
}

// ---- wide text --------------------------------------------------------------

void Ours_ToWide(benchmark::State& state) {
  start();
  const Case& c = kCases[state.range(0)];
  const std::string& src = c.text();
  std::u16string out(src.size() + 1, u'\0');
  for (auto _ : state) {
    int used = 0;
    if (btk_encoding_to_wide(out.data(), static_cast<int>(out.size()), &used, src.data(),
                             static_cast<int>(src.size()), c.row) != 0)
      state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(used);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
}

void Icu_ToWide(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  const std::string& src = c.text();
  std::u16string out(src.size() + 1, u'\0');
  UErrorCode e = U_ZERO_ERROR;
  // Opened once and used for every pass. ucnv_toUChars resets the converter itself before it
  // converts, so passes do not affect each other.
  UConverter* cnv = ucnv_open(c.icu, &e);
  for (auto _ : state) {
    e = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(cnv, out.data(), static_cast<int32_t>(out.size()),
                                    src.data(), static_cast<int32_t>(src.size()), &e);
    if (U_FAILURE(e)) state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(n);
  }
  ucnv_close(cnv);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
}

void Ours_FromWide(benchmark::State& state) {
  start();
  const Case& c = kCases[state.range(0)];
  const std::u16string src = wide_of(c.text(), c.row);
  // A UTF-16 unit of these texts becomes at most two bytes, the Shift_JIS case; the last byte is
  // for the terminator.
  std::string out(src.size() * 2 + 1, '\0');
  for (auto _ : state) {
    int used = 0, lossy = 0;
    if (btk_wide_to_encoding(out.data(), static_cast<int>(out.size()), &used, c.row, src.data(),
                             static_cast<int>(src.size()), 0, &lossy) != 0)
      state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(used);
  }
  // The factor 2 turns UTF-16 units into bytes, so this rate is also in source bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size() * 2));
}

void Icu_FromWide(benchmark::State& state) {
  start();
  const Case& c = kCases[state.range(0)];
  const std::u16string src = wide_of(c.text(), c.row);
  std::string out(src.size() * 2 + 1, '\0');
  UErrorCode e = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open(c.icu, &e);
  for (auto _ : state) {
    e = U_ZERO_ERROR;
    const int32_t n = ucnv_fromUChars(cnv, out.data(), static_cast<int32_t>(out.size()),
                                      src.data(), static_cast<int32_t>(src.size()), &e);
    if (U_FAILURE(e)) state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(n);
  }
  ucnv_close(cnv);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size() * 2));
}

// Argument 0: windows-1252; 1: Shift_JIS; 2: windows-1251.
BENCHMARK(Ours_ToUtf8)->DenseRange(0, 2)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMicrosecond);
// DenseRange adds the argument to the name, giving Icu_ToUtf8/0 to Icu_ToUtf8/2. Main looks
// results up by exactly these names, so renaming a function means changing the lookup too.
BENCHMARK(Icu_ToUtf8)->DenseRange(0, 2)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMicrosecond);
BENCHMARK(Iconv_ToUtf8)->DenseRange(0, 2)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_FromUtf8)->DenseRange(0, 2)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMicrosecond);
BENCHMARK(Icu_FromUtf8)->DenseRange(0, 2)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMicrosecond);
BENCHMARK(Iconv_FromUtf8)->DenseRange(0, 2)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_ToWide)->DenseRange(0, 2)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMicrosecond);
BENCHMARK(Icu_ToWide)->DenseRange(0, 2)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_FromWide)->DenseRange(0, 2)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMicrosecond);
BENCHMARK(Icu_FromWide)->DenseRange(0, 2)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMicrosecond);

// ---- the outputs, compared once before timing -------------------------------

std::string icu_convert(const char* to, const char* from, const std::string& src, std::size_t room) {
  std::string out(room, '\0');
  UErrorCode e = U_ZERO_ERROR;
  const int32_t n = ucnv_convert(to, from, out.data(), static_cast<int32_t>(out.size()), src.data(),
                                 static_cast<int32_t>(src.size()), &e);
  // A failure gives an empty string, which same then reports as a difference, since it never
  // accepts an empty result.
  out.resize(U_FAILURE(e) ? 0 : static_cast<size_t>(n));
  return out;
}

std::string iconv_convert(const char* to, const char* from, const std::string& src, std::size_t room) {
  std::string out(room, '\0');
  iconv_t cd = iconv_open(to, from);
  // iconv_open signals failure with the value -1 and not with null. The empty string returned here
  // counts as a difference.
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  out.resize(run_iconv(cd, src, out));
  iconv_close(cd);
  return out;
}

// An empty result of ours is a failure even when the other side is empty too, so two conversions
// that both produced nothing cannot pass as agreement.
bool same(const char* what, const Case& c, const std::string& ours, const std::string& theirs) {
  if (!ours.empty() && ours == theirs) return true;
  std::fprintf(stderr, "%s %s: outputs differ (%zu and %zu bytes)\n", c.icu, what, ours.size(), theirs.size());
  return false;
}

// Goes through every case and direction without stopping at the first mismatch, so one run lists
// all differences. The &= operator does not short-circuit, which is what makes each check run.
bool outputs_agree() {
  start();
  bool ok = true;
  for (const Case& c : kCases) {
    const std::string& src = c.text();
    const std::string utf8 = utf8_of(src, c.row);
    ok &= same("to UTF-8, ICU", c, utf8, icu_convert("UTF-8", c.icu, src, src.size() * 3 + 1));
    ok &= same("to UTF-8, iconv", c, utf8, iconv_convert("UTF-8", c.iconv, src, src.size() * 3 + 1));

    std::string back(utf8.size() + 1, '\0');
    int used = 0, lossy = 0;
    btk_native_to_encoding(back.data(), static_cast<int>(back.size()), &used, c.row, utf8.data(),
                           static_cast<int>(utf8.size()), 0, &lossy);
    back.resize(static_cast<size_t>(used));
    // Besides matching the other libraries, the way back must restore the original bytes; this
    // would catch a loss that all of them shared.
    ok &= same("from UTF-8, the text", c, back, src);
    ok &= same("from UTF-8, ICU", c, back, icu_convert(c.icu, "UTF-8", utf8, utf8.size() + 1));
    ok &= same("from UTF-8, iconv", c, back, iconv_convert(c.iconv, "UTF-8", utf8, utf8.size() + 1));

    const std::u16string wide = wide_of(src, c.row);
    std::u16string icu_wide(src.size() + 1, u'\0');
    UErrorCode e = U_ZERO_ERROR;
    UConverter* cnv = ucnv_open(c.icu, &e);
    // If ucnv_open failed, e already holds the failure, this call does nothing, and the result is
    // cut to zero units and reported below.
    const int32_t n = ucnv_toUChars(cnv, icu_wide.data(), static_cast<int32_t>(icu_wide.size()), src.data(),
                                    static_cast<int32_t>(src.size()), &e);
    icu_wide.resize(U_FAILURE(e) ? 0 : static_cast<size_t>(n));
    if (wide.empty() || wide != icu_wide) {
      std::fprintf(stderr, "%s to wide: outputs differ\n", c.icu);
      ok = false;
    }
    std::string narrow(wide.size() * 2 + 1, '\0');
    used = 0;
    btk_wide_to_encoding(narrow.data(), static_cast<int>(narrow.size()), &used, c.row, wide.data(),
                         static_cast<int>(wide.size()), 0, &lossy);
    narrow.resize(static_cast<size_t>(used));
    std::string icu_narrow(wide.size() * 2 + 1, '\0');
    // The same converter now serves the other direction, but the error code must be cleared first
    // or an earlier failure would stop this call.
    e = U_ZERO_ERROR;
    const int32_t m = ucnv_fromUChars(cnv, icu_narrow.data(), static_cast<int32_t>(icu_narrow.size()), wide.data(),
                                      static_cast<int32_t>(wide.size()), &e);
    icu_narrow.resize(U_FAILURE(e) ? 0 : static_cast<size_t>(m));
    ucnv_close(cnv);
    ok &= same("from wide, the text", c, narrow, src);
    ok &= same("from wide, ICU", c, narrow, icu_narrow);
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (!zvt::initialize_interleaved(argc, argv)) return 1;
  // Timings mean little if the outputs differ, so a mismatch ends the program with status 1 before
  // any benchmark runs.
  if (!outputs_agree()) return 1;
  zvt::RatioReporter reporter(false);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\nTime, ours over ICU's (median, lowest-highest of the paired repetitions):\n");
  // Indexed by the benchmark argument, so the order must be that of kCases.
  const char* const pages[] = {"windows-1252", "Shift_JIS", "windows-1251"};
  for (const char* direction : {"ToUtf8", "FromUtf8", "ToWide", "FromWide"}) {
    for (int page = 0; page < 3; ++page) {
      const std::string row = std::string(direction) + "/" + std::to_string(page);
      double r[3];
      // A pair without a ratio is left out of the table. The iconv benchmarks are never looked up
      // here; their times appear in the benchmark report only.
      if (reporter.ratio("Ours_" + row, "Icu_" + row, r))
        std::printf("%-9s %-13s %.2f (%.2f-%.2f)\n", direction, pages[page], r[0], r[1], r[2]);
    }
  }
  return 0;
}
