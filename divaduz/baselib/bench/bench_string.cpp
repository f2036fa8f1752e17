// btkString against std::string in one run: copying a 1 KB string 1,000
// times into a vector, appending one million characters one at a time, and
// replacing every occurrence of a word in a 1 MB text. Each pair first
// checks once that both sides produce the same text.
//
// The copies compare unlike work: a btkString copy shares the buffer and
// increments a use count (under the run-time lock), a std::string copy
// allocates and copies 1 KB. The pair shows what copy on write saves, not
// that one string type is faster than the other at the same task.
//
// Every pair runs twice in one run: first with glibc as it starts (it hands
// large blocks back to the system and maps big growth blocks afresh), then
// with glibc keeping its freed memory and never mapping a block of its own,
// as the program's own memory manager does; the second is the same as
//   GLIBC_TUNABLES=glibc.malloc.trim_threshold=1000000000:glibc.malloc.mmap_threshold=1000000000
// set through mallopt, since the pairs must share one process. The names end
// in /glibc_default and /glibc_keeps.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "baselib/btkstring.h"
#include "intl/i18n.h"

namespace {

const std::string& kilobyte() {
  static const std::string text(1024, 'k');
  return text;
}

// 1 MB of words with the replaced one every 64 bytes or so.
const std::string& megabyte() {
  static const std::string text = [] {
    std::string t;
    while (t.size() < (1u << 20)) t += "lorem ipsum dolor sit amet, needle consectetur adipiscing elit ";
    return t;
  }();
  return text;
}

// Stops the run when the two sides of a pair differ.
void same_or_stop(const std::string& ours, const std::string& theirs, const char* what) {
  if (ours == theirs) return;
  std::fprintf(stderr, "%s: btkString and std::string give different text (%zu and %zu bytes)\n", what, ours.size(),
               theirs.size());
  std::exit(1);
}

std::vector<btkString> btk_copies(const btkString& source) {
  std::vector<btkString> copies;
  copies.reserve(1000);
  for (int i = 0; i < 1000; ++i) copies.push_back(source);
  return copies;
}

std::vector<std::string> std_copies(const std::string& source) {
  std::vector<std::string> copies;
  copies.reserve(1000);
  for (int i = 0; i < 1000; ++i) copies.push_back(source);
  return copies;
}

void check_copies() {
  const btkString b(kilobyte().c_str());
  const std::vector<btkString> ours = btk_copies(b);
  const std::vector<std::string> theirs = std_copies(kilobyte());
  std::string a, t;
  for (const btkString& c : ours) a += c.Text();
  for (const std::string& c : theirs) t += c;
  same_or_stop(a, t, "copies");
}

btkString btk_appended() {
  btkString s;
  for (int i = 0; i < 1000000; ++i) s.Append(static_cast<char>('a' + (i & 15)));
  return s;
}

std::string std_appended() {
  std::string s;
  for (int i = 0; i < 1000000; ++i) s.push_back(static_cast<char>('a' + (i & 15)));
  return s;
}

// The usual std::string way: find each occurrence and build the result.
std::string std_replaced(const std::string& source, const std::string& from, const std::string& to) {
  std::string out;
  out.reserve(source.size() + source.size() / 8);
  size_t pos = 0;
  for (size_t hit; (hit = source.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
    out.append(source, pos, hit - pos);
    out += to;
  }
  out.append(source, pos, std::string::npos);
  return out;
}

void check_replaced() {
  btkString once(megabyte().c_str());
  once.Replace("needle", "replacement", 1, -1);
  same_or_stop(once.Text(), std_replaced(megabyte(), "needle", "replacement"), "replacing");
}

void BM_CopyIntoVector_btkString(benchmark::State& state) {
  check_copies();
  const btkString source(kilobyte().c_str());
  for (auto _ : state) {
    std::vector<btkString> copies = btk_copies(source);
    benchmark::DoNotOptimize(copies.data());
  }
}

void BM_CopyIntoVector_stdstring(benchmark::State& state) {
  check_copies();
  const std::string source = kilobyte();
  for (auto _ : state) {
    std::vector<std::string> copies = std_copies(source);
    benchmark::DoNotOptimize(copies.data());
  }
}

void BM_AppendMillion_btkString(benchmark::State& state) {
  same_or_stop(btk_appended().Text(), std_appended(), "appending");
  for (auto _ : state) {
    btkString s = btk_appended();
    benchmark::DoNotOptimize(s.Text());
  }
}

void BM_AppendMillion_stdstring(benchmark::State& state) {
  same_or_stop(btk_appended().Text(), std_appended(), "appending");
  for (auto _ : state) {
    std::string s = std_appended();
    benchmark::DoNotOptimize(s.data());
  }
}

void BM_ReplaceMegabyte_btkString(benchmark::State& state) {
  const btkString source(megabyte().c_str());
  check_replaced();
  for (auto _ : state) {
    btkString s(source);  // shared; Replace makes it private
    benchmark::DoNotOptimize(s.Replace("needle", "replacement", 1, -1));
  }
}

void BM_ReplaceMegabyte_stdstring(benchmark::State& state) {
  const std::string source = megabyte();
  const std::string from = "needle", to = "replacement";
  check_replaced();
  for (auto _ : state) {
    std::string out = std_replaced(source, from, to);
    benchmark::DoNotOptimize(out.data());
  }
}

// glibc's settings of one half of the run; the kept half comes second, as
// the settings cannot be taken back.
bool g_glibc_keeps = false;

void glibc_keep_memory() {
  if (mallopt(M_TRIM_THRESHOLD, 1000000000) != 1 || mallopt(M_MMAP_THRESHOLD, 1000000000) != 1) {
    std::fprintf(stderr, "glibc refuses the trim and map thresholds\n");
    std::exit(1);
  }
  g_glibc_keeps = true;
}

using bench_fn = void (*)(benchmark::State&);

// Registers every pair under one glibc setting, in the order they run.
void register_pairs(bool keeps) {
  static const struct {
    const char* name;
    bench_fn fn;
    bool milliseconds;
  } pairs[] = {
      {"BM_CopyIntoVector_btkString", BM_CopyIntoVector_btkString, false},
      {"BM_CopyIntoVector_stdstring", BM_CopyIntoVector_stdstring, false},
      {"BM_AppendMillion_btkString", BM_AppendMillion_btkString, true},
      {"BM_AppendMillion_stdstring", BM_AppendMillion_stdstring, true},
      {"BM_ReplaceMegabyte_btkString", BM_ReplaceMegabyte_btkString, true},
      {"BM_ReplaceMegabyte_stdstring", BM_ReplaceMegabyte_stdstring, true},
  };
  for (const auto& pair : pairs) {
    const std::string name = std::string(pair.name) + (keeps ? "/glibc_keeps" : "/glibc_default");
    const bench_fn fn = pair.fn;
    auto* b = benchmark::RegisterBenchmark(name.c_str(), [fn, keeps](benchmark::State& state) {
      if (keeps && !g_glibc_keeps) glibc_keep_memory();
      if (!keeps && g_glibc_keeps) {
        state.SkipWithError("glibc already keeps its memory: run the default half first");
        return;
      }
      fn(state);
    });
    if (pair.milliseconds) b->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The text layer starts as in the program: Unicode mode, UTF-8 native text.
  i18n_static_start();
  benchmark::Initialize(&argc, argv);
  register_pairs(false);
  register_pairs(true);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
