// InsertItems of named, labelled items into a List against filling a
// std::vector of the names and labels and a std::unordered_map from name
// to index (100,000 items), the same insert at 10,000 items against
// 100,000 (how it grows), and a Shift+End selection over 50,000 items
// against marking the range in a std::vector<bool>. Each runs once; the
// List's contents are checked against the plain structures first, and
// the ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_kernel.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uikernel/event_loop.h"
#include "uikernel/fonts.h"
#include "uikernel/genclass.h"
#include "uikernel/layers.h"
#include "uikernel/mgr_upcalls.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/fonts.h"

namespace {

// Times bulk inserts and a range selection in a List beside standard containers doing comparable
// work. main starts the kernel, lets check_contents compare both sides and exit on a difference,
// and then runs the benchmarks. Each timed List is made and destroyed while the timer is paused,
// so the toolkit's figure covers the operation alone. The reporter files the times under the
// benchmarks' names and looks pairs up by those names once the runs are over.
constexpr int kMany = 100000, kFew = 10000, kSelected = 50000;
// Shift+End as the List's key code: the key id in bits 16-23, Shift in bit 24.
constexpr int kShiftEnd = (14 << 16) | 0x1000000, kHome = 12 << 16;
constexpr int kExtendedSelect = 4;

using bench_kernel::g_font;
using bench_kernel::g_instances;
using bench_kernel::must;
using bench_kernel::start;

// Numbers the instance names (l0, l1 and so on), so that no two Lists of the process share one
// under g_instances.
int g_made = 0;

// The names and labels of n items.
struct Items {
  std::vector<std::string> names;
  std::vector<std::u16string> labels;
  // These point into the strings of the two vectors above and own nothing. They hold while those
  // vectors stay unchanged; a copied Items would still point into the original.
  std::vector<const char*> name_words;
  std::vector<const char16_t*> label_words;
  explicit Items(int n) {
    for (int i = 0; i < n; ++i) {
      names.push_back("/home/user/project/file" + std::to_string(i) + ".txt");
      const std::string label = "File number " + std::to_string(i) + "\tplain text";
      // Widening char by char is enough because the label is plain ASCII. For i = 7 it is "File
      // number 7", a tab and "plain text".
      labels.emplace_back(label.begin(), label.end());
    }
    // The pointers are taken only once both vectors are full: growing a vector can move its
    // strings, and the characters of a short string move with it.
    for (const auto& s : names) name_words.push_back(s.c_str());
    for (const auto& s : labels) label_words.push_back(s.c_str());
  }
};

DBHandle list() {
  const std::string name = "l" + std::to_string(g_made++);
  const DBHandle c = _ui_create_genclass_resource(_ui_krn_class_key_by_id(UI_List_Class),
                                                  g_instances, name.c_str(), DB_HANDLE_ERROR);
  must(c != DB_HANDLE_ERROR && _ui_genclass_kernel_attrs(c) == 0, "a List");
  // The setter takes a pointer-sized value, so the font's handle itself travels as the pointer; it
  // is not the address of a handle.
  _ui_attr_modify_int(c, UI_font_Attr,
                      reinterpret_cast<const void*>(static_cast<intptr_t>(g_font)));
  return c;
}

void destroy(DBHandle c) {
  // Destruction goes through the instance's own method table; without a table or a destroy method
  // the call does nothing.
  if (ui_instance_methods* m = _ui_krn_get_methods(c); m != nullptr && m->destroy != nullptr)
    m->destroy(c);
}

void insert(DBHandle c, const Items& items) {
  const int n = static_cast<int>(items.names.size());
  // The count n is given for the names and again for the labels, so both arrays must have n
  // entries, which the constructor of Items ensures. The closing 0 ends the attribute list.
  must(_ui_krn_do_operation(c, UI_insert_items_Op, nullptr, n, items.name_words.data(),
                            UI_labels_Attr, n, items.label_words.data(), 0) == 0,
       "InsertItems");
}

// The competitor: the names and labels in vectors, the names indexed.
struct Plain {
  std::vector<std::string> names;
  std::vector<std::u16string> labels;
  std::unordered_map<std::string, int> index;
};
Plain plain_insert(const Items& items) {
  Plain p;
  const size_t n = items.names.size();
  // With room reserved for n entries, neither vector reallocates and the index does not rehash
  // while the loop fills them.
  p.names.reserve(n);
  p.labels.reserve(n);
  p.index.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    p.names.emplace_back(items.name_words[i]);
    p.labels.emplace_back(items.label_words[i]);
    // The index stores its own copy of the name. emplace would keep the first entry of a repeated
    // name, but the names of Items differ by their number.
    p.index.emplace(p.names.back(), static_cast<int>(i));
  }
  return p;
}

void BM_ListInsert(benchmark::State& state) {
  const Items items(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    const DBHandle c = list();
    state.ResumeTiming();
    insert(c, items);
    state.PauseTiming();
    destroy(c);
    state.ResumeTiming();
  }
}

void BM_VectorAndMapInsert(benchmark::State& state) {
  const Items items(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(plain_insert(items));
}

DBHandle selecting_list(const Items& items) {
  const DBHandle c = list();
  // The policy is set before the items go in, and the Home key comes after them, since it needs a
  // first item to select.
  must(_ui_krn_class_modify(c, UI_selection_policy_Attr, kExtendedSelect, 0) == 0, "policy");
  insert(c, items);
  // Home: the first item selected, the anchor on it.
  must(_ui_krn_do_operation(c, UI_insert_key_Op, kHome) == 0, "Home");
  return c;
}

void BM_ListShiftEnd(benchmark::State& state) {
  const Items items(kSelected);
  for (auto _ : state) {
    state.PauseTiming();
    const DBHandle c = selecting_list(items);
    state.ResumeTiming();
    // The anchor is on item 0, so this extends the selection to item 49,999, the range that
    // check_contents compares with marked().
    _ui_krn_do_operation(c, UI_insert_key_Op, kShiftEnd);
    state.PauseTiming();
    destroy(c);
    state.ResumeTiming();
  }
}

// Both ends are included, so to must be below n: marked(0, 49999, 50000) sets every flag. With
// from above to, none is set.
std::vector<bool> marked(int from, int to, int n) {
  std::vector<bool> v(static_cast<size_t>(n), false);
  for (int i = from; i <= to; ++i) v[static_cast<size_t>(i)] = true;
  return v;
}

void BM_VectorBoolRange(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(marked(0, kSelected - 1, kSelected));
}

std::vector<std::string> texts_of(DBHandle c, int attribute) {
  void* p = nullptr;
  const int n = _ui_attr_retrieve(c, attribute, &p);
  std::vector<std::string> out;
  // Each text is copied into a std::string, so the result can be compared without regard to what
  // happens to the List's array. A count of 0 gives an empty vector.
  for (int i = 0; i < n; ++i) out.emplace_back(static_cast<char* const*>(p)[i]);
  return out;
}

// The List must hold what the plain structures hold before times count.
void check_contents() {
  const Items items(kFew);
  const DBHandle c = list();
  insert(c, items);
  const Plain p = plain_insert(items);
  // Comparing the vectors covers the count and the order of the names as well as their text.
  must(texts_of(c, UI_names_Attr) == p.names, "names differ");
  void* labels = nullptr;
  const int n = _ui_attr_retrieve(c, UI_labels_Attr, &labels);
  // The count is settled first because the loop below uses n to index the plain labels. There a
  // char16_t pointer is compared with a std::u16string, which compares characters, not addresses.
  must(n == kFew, "label count");
  for (int i = 0; i < n; ++i)
    must(static_cast<char16_t* const*>(labels)[i] == p.labels[static_cast<size_t>(i)],
         "labels differ");
  destroy(c);
  const Items many(kSelected);
  const DBHandle s = selecting_list(many);
  _ui_krn_do_operation(s, UI_insert_key_Op, kShiftEnd);
  void* selected = nullptr;
  const int count = _ui_attr_retrieve(s, UI_selected_items_Attr, &selected);
  const std::vector<bool> want = marked(0, kSelected - 1, kSelected);
  std::vector<bool> got(static_cast<size_t>(kSelected), false);
  // The List reports its selection as item indexes. Turning them into flags makes their order
  // irrelevant to the comparison.
  for (int i = 0; i < count; ++i) got[static_cast<size_t>(static_cast<int*>(selected)[i])] = true;
  must(got == want, "selected range differs");
  destroy(s);
}

// Prints the runs as usual and then each pair's ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // The keys must match the names the library builds: function, argument, then the fixed
    // iteration count. If a registration below changes its Arg or Iterations, the string here must
    // follow, or the pair is silently left out.
    ratio("insert 100,000", "BM_ListInsert/100000/iterations:1",
          "BM_VectorAndMapInsert/100000/iterations:1", 4.0);
    // Ten times the items would take 10 times as long at linear cost, so 12 leaves a little room
    // above that.
    ratio("insert 100,000 against 10,000", "BM_ListInsert/100000/iterations:1",
          "BM_ListInsert/10000/iterations:1", 12.0);
    ratio("Shift+End over 50,000", "BM_ListShiftEnd/iterations:1",
          "BM_VectorBoolRange/iterations:1", 4.0);
  }

 private:
  void ratio(const char* what, const std::string& ours, const std::string& theirs, double bound) {
    // A benchmark excluded by a command-line filter has no entry. Returning here also keeps
    // operator[] from adding a zero time to divide by.
    if (seconds_.count(ours) == 0 || seconds_.count(theirs) == 0) return;
    // With 80 ms against 40 ms this prints 2.00x. The bound is printed beside it and does not
    // affect the exit status.
    const double r = seconds_[ours] / seconds_[theirs];
    std::printf("%s: %.2fx the competitor (at most %.0fx wanted)\n", what, r, bound);
  }
  // Time per iteration in each benchmark's own unit, whatever the member's name says. The ratios
  // hold because all registrations below use milliseconds.
  std::map<std::string, double> seconds_;
};

}  // namespace

// The List runs at both sizes because its larger run is also compared with its smaller one.
BENCHMARK(BM_ListInsert)->Arg(kFew)->Arg(kMany)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorAndMapInsert)->Arg(kMany)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListShiftEnd)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorBoolRange)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  start();
  check_contents();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
