// Inserting N items into a Tree, N from 1,000 to 1,000,000, against GTK 3's
// GtkTreeStore (testkit/gtk_rivals.h) under the program's own Xvfb. Each
// item goes in with one InsertItem under the Tree's root, before the first
// child (the default placement), as the store's prepend at its top level
// (the store's fast road: its append walks the siblings). The Tree is made
// from resource text in a dialog of its own, as an application makes it;
// each repetition makes a new one and times only the inserts. Before
// anything is timed, both sides' children are checked in the same order.
// Beside them, a floor: the names alone put into a standard hash set, the
// least that the Tree's unique item names (each insert looks its name up
// first) cost without anything else of an item.
// The ratios (ours over GTK's) and each side's growth per 10x are printed at
// the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "plat/env.h"
#include "plat/window.h"
#include "testkit/bench_ratios.h"
#include "testkit/gtk_rivals.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uipublicapi/ui.h"
#include "uiresources/instances.h"
#include "uitree/graph.h"
#include "uitree/tree_class.h"
#include "uitree/tree_data.h"

namespace {

constexpr long kSizes[] = {1000, 10000, 100000, 1000000};
constexpr const char* kDialog = "treebench";

void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "benchmark check failed: %s\n", what);
    std::exit(1);
  }
}

const zvt_gtk_rivals* gtk() {
  static const zvt_gtk_rivals* r = zvt::gtk_rivals();
  return r;
}

void run_waiting() {
  MSG m{};
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageW(&m);
}

// Ours without a display: the windows keep pictures of their own.
void start_toolkit() {
  SetEnvironmentVariableA("DISPLAY", nullptr);
  static std::string name = "bench_ui_tree_versus_gtk";
  static char* args[] = {name.data(), nullptr};
  int count = 1;
  must(ui_initialize(&count, args, "Bench", "treebench") == 0, "the toolkit starts");
}

struct Names {
  std::vector<std::string> strings;
  std::vector<const char*> pointers;
};

const Names& names(long n) {
  static std::map<long, Names> made;
  Names& m = made[n];
  if (!m.strings.empty()) return m;
  char buf[32];
  for (long i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "node%07ld", i);
    m.strings.emplace_back(buf);
  }
  for (const std::string& s : m.strings) m.pointers.push_back(s.c_str());
  return m;
}

// A new dialog holding one Tree with its root item; the Tree.
DBHandle new_tree() {
  static const std::string text = std::string("(Dialog ") + kDialog +
                                  " (Components (Tree t)) (Resources (.Layout (Grid (Rows 1) (Cols 1) t))))";
  must(ui_create_device_from_string(kDialog, "treebench.res", text.c_str()) == 0, "the dialog is made");
  const DBHandle t = _ui_mgr_find_component(kDialog, "t");
  must(t != DB_HANDLE_ERROR, "the Tree is found");
  must(_ui_krn_class_do_operation(t, UI_insert_item_Op, nullptr, "root", 0) == 0, "the root item");
  return t;
}

void drop_tree() {
  must(ui_destroy_device(kDialog) == 0, "the dialog is destroyed");
  run_waiting();
}

void insert(DBHandle t, const Names& n) {
  for (const char* name : n.pointers)
    if (_ui_krn_class_do_operation(t, UI_insert_item_Op, nullptr, name, UI_parent_name_Attr, "root", 0) != 0)
      must(false, "InsertItem");
}

void BM_TreeInsert(benchmark::State& state) {
  const Names& n = names(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    const DBHandle t = new_tree();
    state.ResumeTiming();
    insert(t, n);
    state.PauseTiming();
    drop_tree();
    state.ResumeTiming();
  }
}

void BM_TreeStorePrepend(benchmark::State& state) {
  const Names& n = names(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    void* store = gtk()->tree_new();
    state.ResumeTiming();
    gtk()->tree_prepend(store, static_cast<int>(n.pointers.size()), n.pointers.data());
    state.PauseTiming();
    gtk()->unref(store);
    state.ResumeTiming();
  }
}

void BM_UniqueNamesFloor(benchmark::State& state) {
  const Names& n = names(state.range(0));
  for (auto _ : state) {
    std::unordered_set<std::string_view> seen;
    for (const std::string& name : n.strings)
      if (!seen.insert(name).second) state.SkipWithError("a name twice");
    benchmark::DoNotOptimize(seen.size());
  }
}

// The root's children on our side and the store's top level, in order:
// the last inserted first.
void check(long count) {
  const Names& n = names(count);
  const DBHandle t = new_tree();
  insert(t, n);
  void* store = gtk()->tree_new();
  gtk()->tree_prepend(store, static_cast<int>(count), n.pointers.data());
  must(gtk()->tree_top_count(store) == count, "the store's count");
  std::vector<char*> theirs(static_cast<size_t>(count), nullptr);
  must(gtk()->tree_top_names(store, static_cast<int>(count), theirs.data()) == count, "the store's names");
  uiTreeData* data = _ui_tree_data_of(t);
  must(data != nullptr, "the Tree's data");
  uiGraphNode* root = _ui_graph_find_node(data->graph, "root");
  must(root != nullptr, "the root item");
  long i = 0;
  for (uiGraphNode* child = _ui_graph_first_child(root); child != nullptr; child = _ui_graph_next_sibling(child), ++i) {
    must(i < count && n.strings[static_cast<size_t>(count - 1 - i)] == child->name, "our order");
    must(theirs[static_cast<size_t>(i)] != nullptr && std::string(theirs[static_cast<size_t>(i)]) == child->name,
         "the store's order");
  }
  for (char* name : theirs) gtk()->text_free(name);
  must(i == count, "our count");
  gtk()->unref(store);
  drop_tree();
}

void sizes(benchmark::internal::Benchmark* b) {
  for (long n : kSizes) b->Arg(n);
  b->Repetitions(5)->MinTime(0.1)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_TreeInsert)->Apply(sizes);
BENCHMARK(BM_TreeStorePrepend)->Apply(sizes);
BENCHMARK(BM_UniqueNamesFloor)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
  if (!zvt::initialize_interleaved(argc, argv)) return 1;
  start_toolkit();
  if (gtk() == nullptr || gtk()->start() != 0) {
    std::fprintf(stderr, "GTK did not start under Xvfb\n");
    return 1;
  }
  for (long n : kSizes) check(n);
  zvt::RatioReporter reporter(false);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("Tree insert (ours over GTK's; at most 1x, at most 11x growth per 10x):\n");
  double before[2] = {0, 0};
  for (long n : kSizes) {
    double r[3];
    const std::string ours = "BM_TreeInsert/" + std::to_string(n), theirs = "BM_TreeStorePrepend/" + std::to_string(n);
    if (!reporter.ratio(ours, theirs, r)) continue;
    std::printf("  %8ld: %.2f (%.2f-%.2f)", n, r[0], r[1], r[2]);
    double f[3];
    if (reporter.ratio("BM_UniqueNamesFloor/" + std::to_string(n), theirs, f))
      std::printf("; the names' set alone %.2f (%.2f-%.2f)", f[0], f[1], f[2]);
    const double o = reporter.median_of(ours), t = reporter.median_of(theirs);
    if (before[0] > 0) std::printf("; growth per 10x ours %.2f, GTK's %.2f", o / before[0], t / before[1]);
    std::printf("\n");
    before[0] = o;
    before[1] = t;
  }
  gtk()->stop();
  return 0;
}
