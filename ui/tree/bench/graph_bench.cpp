// The node graph against the standard library: 100,000 nodes added under
// one parent and each found by name, against std::unordered_map with a
// std::vector doing the same; and 20,000 children placed in alphabetical
// child order against placing them at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "uitree/graph.h"

namespace {

std::vector<std::string> names(int count) {
  std::vector<std::string> out;
  out.reserve(count);
  for (int i = 0; i < count; ++i) {
    char buf[32];
    // Not in order: a multiplicative walk over the numbers.
    std::snprintf(buf, sizeof buf, "node_%07d", static_cast<int>((static_cast<long long>(i) * 7919) % count));
    out.emplace_back(buf);
  }
  return out;
}

void BM_GraphAddFind(benchmark::State& state) {
  const std::vector<std::string> all = names(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    uiGraphTop* g = _ui_graph_alloc_top(0);
    uiGraphNode* root = _ui_graph_alloc_node(g, "root", nullptr, nullptr);
    for (const std::string& n : all) {
      uiGraphNode* node = _ui_graph_alloc_node(g, n.c_str(), nullptr, nullptr);
      _ui_graph_add_link(g, nullptr, nullptr, root, node, nullptr, 0);
    }
    for (const std::string& n : all) benchmark::DoNotOptimize(_ui_graph_find_node(g, n.c_str()));
    _ui_graph_destroy(g);
  }
}

void BM_StdAddFind(benchmark::State& state) {
  const std::vector<std::string> all = names(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::unordered_map<std::string, int> index;
    std::vector<int> children;
    for (const std::string& n : all) {
      const int id = static_cast<int>(index.size());
      index.emplace(n, id);
      children.push_back(id);
    }
    for (const std::string& n : all) benchmark::DoNotOptimize(index.find(n));
  }
}

void BM_ChildOrder(benchmark::State& state) {
  const std::vector<std::string> all = names(static_cast<int>(state.range(0)));
  const int order = static_cast<int>(state.range(1));
  for (auto _ : state) {
    uiGraphTop* g = _ui_graph_alloc_top(0);
    _ui_graph_set_childorder(g, order);
    uiGraphNode* root = _ui_graph_alloc_node(g, "root", nullptr, nullptr);
    for (const std::string& n : all) {
      uiGraphNode* node = _ui_graph_alloc_node(g, n.c_str(), nullptr, nullptr);
      _ui_graph_add_link(g, nullptr, nullptr, root, node, nullptr, 0);
    }
    _ui_graph_destroy(g);
  }
}

// Both sides warm up and run for two seconds: a cold first round pays the
// machine's page faults for memory the allocator has not handed out yet
// (a second on a loaded virtual machine), and a round that slow was the
// only one measured, so the figure was that fault count.
BENCHMARK(BM_GraphAddFind)->Arg(100000)->MinWarmUpTime(2.0)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdAddFind)->Arg(100000)->MinWarmUpTime(2.0)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChildOrder)->Args({20000, 1})->Args({20000, 3})->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
