// What the public call path costs: ui_modify of a ScrollBar's Integer
// through the entry (argument cursor, task record, the runner, the owner
// check, the names looked up) against _ui_krn_vmodify on the component's
// handle, the kernel call the body ends in. Both sides first show that they
// set the same value.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uipublicapi/ui.h"
#include "uiresources/instances.h"

namespace {

constexpr const char* kDevice = "bench";

DBHandle start() {
  static DBHandle bar = DB_HANDLE_ERROR;
  if (bar != DB_HANDLE_ERROR) return bar;
  std::string args[] = {"bench", "-nographics"};
  char* argv[] = {args[0].data(), args[1].data(), nullptr};
  int argc = 2;
  if (ui_initialize(&argc, argv, "Bench", "bench") != 0 ||
      ui_create_device_from_string(kDevice, "bench.res",
                                   "(Dialog bench (Components (ScrollBar sb)) (Resources (.Layout (Grid (Rows 1) "
                                   "(Cols 1) sb)) (sb.Minimum 0) (sb.Maximum 1000)))") != 0) {
    std::fprintf(stderr, "the toolkit did not start\n");
    std::exit(1);
  }
  bar = _ui_mgr_find_component(kDevice, "sb");
  return bar;
}

int kernel_modify(DBHandle bar, int value) {
  const intptr_t words[] = {UI_integer_Attr, value, 0};
  ui_arg_cursor args(words);
  return _ui_krn_vmodify(bar, &args);
}

// Both sides set the value they were given.
void check(DBHandle bar) {
  if (ui_modify(kDevice, "sb", UI_integer_Attr, 17, 0) != 0 || _ui_attr_retrieve_int(bar, UI_integer_Attr) != 17 ||
      kernel_modify(bar, 23) != 0 || _ui_attr_retrieve_int(bar, UI_integer_Attr) != 23) {
    std::fprintf(stderr, "the two sides differ\n");
    std::exit(1);
  }
}

void BM_PublicEntry(benchmark::State& state) {
  const DBHandle bar = start();
  check(bar);
  int v = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ui_modify(kDevice, "sb", UI_integer_Attr, (++v) & 511, 0));
}

void BM_KernelModify(benchmark::State& state) {
  const DBHandle bar = start();
  check(bar);
  int v = 0;
  for (auto _ : state) benchmark::DoNotOptimize(kernel_modify(bar, (++v) & 511));
}

BENCHMARK(BM_PublicEntry);
BENCHMARK(BM_KernelModify);

}  // namespace

BENCHMARK_MAIN();
