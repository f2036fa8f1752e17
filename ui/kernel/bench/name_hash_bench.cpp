// The name hash against the standard library's hash map: looking up 2,000
// component-like names in a table of 509 buckets, every name present.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "uikernel/name_hash.h"

namespace {

constexpr int kNames = 2000;
constexpr int kBuckets = 509;

// Names as resource files have them: a word, an underscore and a number.
const std::vector<std::string>& bench_names() {
  static const std::vector<std::string> names = [] {
    static const char* const kWords[] = {"PushButton", "lbl", "InputPanel", "tab", "ok", "Layout",
                                         "cancel_btn", "list"};
    std::vector<std::string> out;
    for (int i = 0; i < kNames; ++i) out.push_back(std::string(kWords[i % 8]) + "_" + std::to_string(i));
    return out;
  }();
  return names;
}

ui_name_hash* bench_table() {
  static ui_name_hash* table = [] {
    ui_name_hash* t = _ui_name_hash_create(kBuckets);
    for (int i = 0; i < kNames; ++i) _ui_name_hash_put(t, bench_names()[i].c_str(), i);
    return t;
  }();
  return table;
}

const std::unordered_map<std::string_view, int>& bench_map() {
  static const std::unordered_map<std::string_view, int> map = [] {
    std::unordered_map<std::string_view, int> m;
    for (int i = 0; i < kNames; ++i) m.emplace(bench_names()[i], i);
    return m;
  }();
  return map;
}

// Both sides must answer every name with the same value before either is timed.
void bench_check_agreement() {
  for (const std::string& name : bench_names()) {
    const int ours = _ui_name_hash_lookup(bench_table(), name.c_str());
    const auto it = bench_map().find(name);
    if (it == bench_map().end() || it->second != ours) {
      std::fprintf(stderr, "the two tables disagree on %s\n", name.c_str());
      std::exit(1);
    }
  }
}

void BM_NameHashLookup(benchmark::State& state) {
  bench_check_agreement();
  ui_name_hash* table = bench_table();
  const auto& names = bench_names();
  for (auto _ : state) {
    for (const std::string& name : names) benchmark::DoNotOptimize(_ui_name_hash_lookup(table, name.c_str()));
  }
  state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_NameHashLookup);

void BM_UnorderedMapFind(benchmark::State& state) {
  bench_check_agreement();
  const auto& map = bench_map();
  const auto& names = bench_names();
  for (auto _ : state) {
    for (const std::string& name : names) benchmark::DoNotOptimize(map.find(name)->second);
  }
  state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_UnorderedMapFind);

}  // namespace

BENCHMARK_MAIN();
