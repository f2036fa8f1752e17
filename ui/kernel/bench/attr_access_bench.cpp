// Reading attributes against the standard library's hash map: the int
// values of 40 attributes of one component (a key of a keyclass) by id,
// against std::unordered_map<int, int>::find over the same 40 ids.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "uikernel/attr.h"
#include "uikernel/db.h"

namespace {

constexpr int kAttrs = 40;

struct Fixture {
  DBHandle component = DB_HANDLE_ERROR;
  std::vector<int> ids;
  std::unordered_map<int, int> map;
};

// The first 40 Int32 attributes of the table, each holding a value of its own.
const Fixture& bench_fixture() {
  static const Fixture fixture = [] {
    Fixture f;
    db_initialize(29);
    const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    _ui_krn_init_attr_db(ui);
    const DBHandle t = db_add_subkey(ui, "template", DB_STORAGE_PLAIN);
    const ui_attr_row* rows = _ui_attr_table_rows();
    for (int i = 0; i < UI_ATTR_TABLE_ROWS && static_cast<int>(f.ids.size()) < kAttrs; ++i) {
      if (rows[i].type != DB_TYPE_INT32) continue;
      db_add_value(t, rows[i].id, DB_TYPE_INT32, nullptr, 0);
      f.ids.push_back(rows[i].id);
    }
    int keyclass = -1;
    db_add_keyclass(t, &keyclass);
    f.component = db_add_subkey(ui, "comp", keyclass);
    for (int id : f.ids) {
      const int value = id * 7 + 1;
      _ui_attr_modify_int(f.component, id, reinterpret_cast<const void*>(static_cast<intptr_t>(value)));
      f.map.emplace(id, value);
    }
    return f;
  }();
  return fixture;
}

// Both sides must give every id the same value before either is timed.
void bench_check_agreement() {
  const Fixture& f = bench_fixture();
  if (static_cast<int>(f.ids.size()) != kAttrs) {
    std::fprintf(stderr, "only %zu attributes\n", f.ids.size());
    std::exit(1);
  }
  for (int id : f.ids) {
    const int ours = _ui_attr_retrieve_int(f.component, id);
    const auto it = f.map.find(id);
    if (it == f.map.end() || it->second != ours) {
      std::fprintf(stderr, "attribute %d: %d against the map\n", id, ours);
      std::exit(1);
    }
  }
}

void BM_AttrRetrieveInt(benchmark::State& state) {
  const Fixture& f = bench_fixture();
  for (auto _ : state) {
    int sum = 0;
    for (int id : f.ids) sum += _ui_attr_retrieve_int(f.component, id);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kAttrs);
}
BENCHMARK(BM_AttrRetrieveInt);

void BM_UnorderedMapFind(benchmark::State& state) {
  const Fixture& f = bench_fixture();
  for (auto _ : state) {
    int sum = 0;
    for (int id : f.ids) sum += f.map.find(id)->second;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kAttrs);
}
BENCHMARK(BM_UnorderedMapFind);

}  // namespace

int main(int argc, char** argv) {
  bench_check_agreement();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
