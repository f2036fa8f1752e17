// The choosers' pattern match against glibc's fnmatch with FNM_CASEFOLD:
// 20,000 file names against the list "*.prt,*.asm,a?c*", a name kept when
// any pattern matches. The chooser matches the wide names it lists, fnmatch
// the same names narrow. Both sides first show that they keep the same
// names.
#include <benchmark/benchmark.h>
#include <fnmatch.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../file_dialog_internal.h"

namespace {

constexpr int kNames = 20000;
constexpr const char* kList = "*.prt,*.asm,a?c*";

struct Names {
  std::vector<std::string> narrow;
  std::vector<std::u16string> wide;
};

// Names as a model folder holds them: mixed case, a few extensions, some
// starting with "a".
const Names& names() {
  static Names n = [] {
    Names out;
    const char* const stems[] = {"bracket", "Abc_shaft", "housing", "AXLE", "acme_bolt", "cover_plate", "a", "Ab"};
    const char* const exts[] = {".prt", ".ASM", ".drw", ".Prt.3", ".txt", ".asm.12", "", ".PRT"};
    unsigned seed = 12345;
    for (int i = 0; i < kNames; ++i) {
      seed = seed * 1103515245u + 12345u;
      std::string name = std::string(stems[(seed >> 8) % 8]) + std::to_string(i % 977) + exts[(seed >> 16) % 8];
      out.wide.push_back(pub::widen(name));
      out.narrow.push_back(std::move(name));
    }
    return out;
  }();
  return n;
}

int chooser_count(const std::vector<std::u16string>& patterns) {
  int kept = 0;
  for (const auto& name : names().wide) kept += pub::matches_patterns(name, patterns) ? 1 : 0;
  return kept;
}

int fnmatch_count(const std::vector<std::string>& patterns) {
  int kept = 0;
  for (const auto& name : names().narrow) {
    for (const auto& p : patterns) {
      if (fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0) {
        ++kept;
        break;
      }
    }
  }
  return kept;
}

std::vector<std::u16string> wide_patterns() { return pub::split_patterns(pub::widen(kList)); }

void same_names() {
  static bool checked = false;
  if (checked) return;
  checked = true;
  const auto wide = wide_patterns();
  const auto narrow = pub::split_patterns(std::string_view(kList));
  for (size_t i = 0; i < names().narrow.size(); ++i) {
    const bool ours = pub::matches_patterns(names().wide[i], wide);
    bool theirs = false;
    for (const auto& p : narrow) theirs = theirs || fnmatch(p.c_str(), names().narrow[i].c_str(), FNM_CASEFOLD) == 0;
    if (ours != theirs) {
      std::fprintf(stderr, "the matchers differ on %s\n", names().narrow[i].c_str());
      std::exit(1);
    }
  }
}

void BM_ChooserMatch(benchmark::State& state) {
  same_names();
  const auto patterns = wide_patterns();
  for (auto _ : state) benchmark::DoNotOptimize(chooser_count(patterns));
  state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_ChooserMatch);

void BM_FnmatchCasefold(benchmark::State& state) {
  same_names();
  const auto patterns = pub::split_patterns(std::string_view(kList));
  for (auto _ : state) benchmark::DoNotOptimize(fnmatch_count(patterns));
  state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_FnmatchCasefold);

}  // namespace

BENCHMARK_MAIN();
