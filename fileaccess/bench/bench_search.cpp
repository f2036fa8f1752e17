// Looking a name up along 20 directory components where only the last one
// holds it: zel_search_result_to_buff against a loop of access() over the
// same 20 candidate paths, in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "coreservices/spath.h"
#include "fileaccess/zelsearch_engine.h"
#include "plat/process.h"

namespace {

constexpr int kComponents = 20;

struct Setup {
  std::string root;
  std::string keys;
  std::vector<std::string> candidates;
};

std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

const Setup& setup() {
  static const Setup s = [] {
    Setup out;
    out.root = std::filesystem::absolute("zv_bench_search_" + std::to_string(GetCurrentProcessId())).string();
    for (int i = 0; i < kComponents; ++i) {
      const std::string dir = out.root + "/d" + std::to_string(i);
      std::filesystem::create_directories(dir);
      const std::string name = "BENCH_D" + std::to_string(i);
      zel_search_component_set(wide(name).c_str(), wide(dir).c_str(), SEARCH_KIND_DIR, nullptr);
      out.keys += (i ? "," : "") + name;
      out.candidates.push_back(dir + "/bolt.prt");
    }
    std::ofstream(out.candidates.back()) << "x";
    // Search directories are old in practice; one changed within the last
    // two seconds is listed afresh at every look-up, so let them settle.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    return out;
  }();
  static const bool removed_at_exit = std::atexit([] { std::filesystem::remove_all(s.root); }) == 0;
  (void)removed_at_exit;
  return s;
}

std::string search_layer() {
  WCHAR result[260] = {};
  if (!zel_search_result_to_buff(u"bolt", u".prt", setup().keys.c_str(), result)) return std::string();
  std::string out;
  for (const WCHAR* p = result; *p != 0; ++p) out.push_back(static_cast<char>(*p));
  return out;
}

std::string search_access() {
  for (const std::string& path : setup().candidates)
    if (access(path.c_str(), F_OK) == 0) return path;
  return std::string();
}

void BM_SearchResultToBuff(benchmark::State& state) {
  if (search_layer() != search_access()) {
    state.SkipWithError("the two searches disagree");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(search_layer());
}

void BM_AccessLoop(benchmark::State& state) {
  if (search_layer() != search_access()) {
    state.SkipWithError("the two searches disagree");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(search_access());
}

BENCHMARK(BM_SearchResultToBuff);
BENCHMARK(BM_AccessLoop);

}  // namespace

BENCHMARK_MAIN();
