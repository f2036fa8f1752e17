// The TextArea and the Table against GTK 3 at 1,000 to 1,000,000 lines and
// rows, under the program's own Xvfb (testkit/gtk_rivals.h):
//   - Ctrl+End then Ctrl+Home in a TextArea, against the same bindings of a
//     shown GtkTextView holding the same text;
//   - Ctrl+A then Ctrl+Home, against the view's select-all and Ctrl+Home;
//   - inserting N rows of three labelled cells into a Table, one
//     InsertRow each at the end, against gtk_list_store_insert_with_valuesv
//     of the same cells at the end.
// The components and views of each size are made once, before any row is
// timed, and both sides' caret, selection and cells are checked alike
// first. Each row repeats five times, interleaved; the ratios (ours over
// GTK's) and each side's growth per 10x are printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_kernel.h"
#include "table_internal.h"
#include "textarea_internal.h"
#include "testkit/bench_ratios.h"
#include "testkit/gtk_rivals.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/genclass.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uiplatform/keys.h"
#include "uitextcomponents/textarea.h"

namespace {

using bench_kernel::g_font;
using bench_kernel::g_instances;
using bench_kernel::must;

constexpr int kColumns = 3;
constexpr long kSizes[] = {1000, 10000, 100000, 1000000};

const zvt_gtk_rivals* gtk() {
  static const zvt_gtk_rivals* r = zvt::gtk_rivals();
  return r;
}

int g_made = 0;

void destroy(DBHandle c) {
  if (ui_instance_methods* m = _ui_krn_get_methods(c); m != nullptr && m->destroy != nullptr) m->destroy(c);
}

// --- the TextArea and the view -------------------------------------------

std::string text_of(long lines) {
  std::string text;
  for (long i = 0; i < lines; ++i) {
    text += "line " + std::to_string(i) + " of the text";
    if (i + 1 < lines) text += '\n';
  }
  return text;
}

struct Texts {
  DBHandle ours = DB_HANDLE_ERROR;
  void* theirs = nullptr;
  int64_t length = 0;
};

// Both sides of a size, made on first use.
Texts& texts(long lines) {
  static std::map<long, Texts> made;
  Texts& t = made[lines];
  if (t.theirs != nullptr) return t;
  const std::string utf8 = text_of(lines);
  const std::u16string wide(utf8.begin(), utf8.end());
  t.length = static_cast<int64_t>(wide.size());
  const std::string name = "ta" + std::to_string(g_made++);
  t.ours = _ui_create_genclass_resource(_ui_krn_class_key_by_id(UI_TextArea_Class), g_instances, name.c_str(),
                                        DB_HANDLE_ERROR);
  must(t.ours != DB_HANDLE_ERROR && _ui_genclass_kernel_attrs(t.ours) == 0, "a TextArea");
  _ui_attr_modify_int(t.ours, UI_font_Attr, reinterpret_cast<const void*>(static_cast<intptr_t>(g_font)));
  must(_ui_krn_class_modify(t.ours, UI_max_len_Attr, INT_MAX, 0) == 0, "MaxLen");
  must(_ui_krn_class_modify(t.ours, UI_value_Attr, wide.c_str(), 0) == 0, "Value");
  t.theirs = gtk()->view_new(utf8.data(), static_cast<int64_t>(utf8.size()));
  return t;
}

constexpr int kCtrlEnd = (UI_KEY_ID_END << 16) | UI_KEY_CTRL, kCtrlHome = (UI_KEY_ID_HOME << 16) | UI_KEY_CTRL,
              kCtrlA = ('A' << 16) | UI_KEY_CTRL;

void key(DBHandle c, int code) { textarea_key_command(c, code, 0, nullptr); }

// A selection's two ends, the lower first: GTK's select-all leaves its
// cursor at the start, ours at the end.
struct Marks {
  int64_t low, high;
  Marks(int64_t a, int64_t b) : low(std::min(a, b)), high(std::max(a, b)) {}
  bool operator==(const Marks&) const = default;
};

Marks ours_marks(DBHandle c) { return {ta::get(c, ta::kCaretPos), ta::get(c, UI_sel_anchor_pos_Attr)}; }

Marks their_marks(void* v) {
  int64_t cursor = -1, bound = -1;
  gtk()->view_marks(v, &cursor, &bound);
  return {cursor, bound};
}

void BM_TextAreaCtrlEnd(benchmark::State& state) {
  const DBHandle c = texts(state.range(0)).ours;
  for (auto _ : state) {
    key(c, kCtrlEnd);
    key(c, kCtrlHome);
  }
}

void BM_TextViewCtrlEnd(benchmark::State& state) {
  void* v = texts(state.range(0)).theirs;
  for (auto _ : state) {
    gtk()->view_end(v);
    gtk()->view_home(v);
  }
  gtk()->view_settle(v);
}

void BM_TextAreaSelectAll(benchmark::State& state) {
  const DBHandle c = texts(state.range(0)).ours;
  for (auto _ : state) {
    key(c, kCtrlA);
    key(c, kCtrlHome);
  }
}

void BM_TextViewSelectAll(benchmark::State& state) {
  void* v = texts(state.range(0)).theirs;
  for (auto _ : state) {
    gtk()->view_select_all(v);
    gtk()->view_home(v);
  }
  gtk()->view_settle(v);
}

// The caret and anchor after each key, alike on both sides.
void check_texts(long lines) {
  Texts& t = texts(lines);
  must(gtk()->view_lines(t.theirs) == lines, "the view's lines");
  const Marks end{t.length, t.length}, home{0, 0}, all{t.length, 0};
  key(t.ours, kCtrlEnd);
  gtk()->view_end(t.theirs);
  must(ours_marks(t.ours) == end && their_marks(t.theirs) == end, "Ctrl+End");
  key(t.ours, kCtrlHome);
  gtk()->view_home(t.theirs);
  must(ours_marks(t.ours) == home && their_marks(t.theirs) == home, "Ctrl+Home");
  key(t.ours, kCtrlA);
  gtk()->view_select_all(t.theirs);
  must(ours_marks(t.ours) == all && their_marks(t.theirs) == all, "Ctrl+A");
  key(t.ours, kCtrlHome);
  gtk()->view_home(t.theirs);
  gtk()->view_settle(t.theirs);
}

// --- the Table and the list store ----------------------------------------

struct Rows {
  std::vector<std::string> names;
  std::vector<std::u16string> labels;  // ours: one tab-separated text a row
  std::vector<std::string> cells;      // theirs: one text a cell
  std::vector<const char*> cell_ptrs;
};

const Rows& rows(long n) {
  static std::map<long, Rows> made;
  Rows& r = made[n];
  if (!r.names.empty()) return r;
  for (long i = 0; i < n; ++i) {
    r.names.push_back("row" + std::to_string(i));
    std::string line;
    for (int k = 0; k < kColumns; ++k) {
      const std::string cell = "cell " + std::to_string(i) + "." + std::to_string(k);
      line += (k > 0 ? "\t" : "") + cell;
      r.cells.push_back(cell);
    }
    r.labels.emplace_back(line.begin(), line.end());
  }
  for (const std::string& s : r.cells) r.cell_ptrs.push_back(s.c_str());
  return r;
}

DBHandle table() {
  static const char* const names[kColumns] = {"a", "b", "c"};
  const std::string name = "t" + std::to_string(g_made++);
  const DBHandle c = _ui_create_genclass_resource(_ui_krn_class_key_by_id(UI_Table_Class), g_instances,
                                                  name.c_str(), DB_HANDLE_ERROR);
  must(c != DB_HANDLE_ERROR && _ui_genclass_kernel_attrs(c) == 0, "a Table");
  must(_ui_krn_class_modify(c, UI_column_names_Attr, kColumns, names, 0) == 0, "columns");
  return c;
}

void insert_rows(DBHandle c, const Rows& r) {
  const int n = static_cast<int>(r.names.size());
  for (int i = 0; i < n; ++i) {
    const char16_t* line = r.labels[static_cast<size_t>(i)].c_str();
    must(_ui_krn_do_operation(c, UI_insert_row_by_index_Op, i - 1, r.names[static_cast<size_t>(i)].c_str(),
                              UI_labels_Attr, 1, &line, 0) == 0,
         "InsertRow");
  }
}

void BM_TableInsert(benchmark::State& state) {
  const Rows& r = rows(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    const DBHandle c = table();
    state.ResumeTiming();
    insert_rows(c, r);
    state.PauseTiming();
    destroy(c);
    state.ResumeTiming();
  }
}

void BM_ListStoreInsert(benchmark::State& state) {
  const Rows& r = rows(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    void* store = gtk()->list_new(kColumns);
    state.ResumeTiming();
    gtk()->list_append(store, static_cast<int>(r.names.size()), r.cell_ptrs.data());
    state.PauseTiming();
    gtk()->unref(store);
    state.ResumeTiming();
  }
}

// Every tenth row's cells, first and last included, alike on both sides.
void check_rows(long n) {
  const Rows& r = rows(n);
  const DBHandle c = table();
  insert_rows(c, r);
  void* store = gtk()->list_new(kColumns);
  gtk()->list_append(store, static_cast<int>(n), r.cell_ptrs.data());
  int count = 0;
  tbl::Cell** ours = tbl::rows_of(c, &count);
  must(count == n, "the Table's rows");
  must(gtk()->list_rows(store) == n, "the store's rows");
  for (long i = 0; i < n; i = i + 10 < n || i == n - 1 ? i + 10 : n - 1) {
    for (int k = 0; k < kColumns; ++k) {
      char* theirs = gtk()->list_cell(store, static_cast<int>(i), k);
      const std::string t = theirs != nullptr ? theirs : "";
      gtk()->text_free(theirs);
      const char16_t* label = ours[i][k].label;
      must(std::u16string(label != nullptr ? label : u"") == std::u16string(t.begin(), t.end()) &&
               t == r.cells[static_cast<size_t>(i * kColumns + k)],
           "a cell differs");
    }
  }
  gtk()->unref(store);
  destroy(c);
}

void sizes(benchmark::internal::Benchmark* b) {
  for (long n : kSizes) b->Arg(n);
  b->Repetitions(5)->MinTime(0.1)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_TextAreaCtrlEnd)->Apply(sizes);
BENCHMARK(BM_TextViewCtrlEnd)->Apply(sizes);
BENCHMARK(BM_TextAreaSelectAll)->Apply(sizes);
BENCHMARK(BM_TextViewSelectAll)->Apply(sizes);
BENCHMARK(BM_TableInsert)->Apply(sizes);
BENCHMARK(BM_ListStoreInsert)->Apply(sizes);

class Reporter : public zvt::RatioReporter {
 public:
  Reporter() : RatioReporter(false) {}
  void Finalize() override {
    RatioReporter::Finalize();
    row("Ctrl+End, Ctrl+Home", "BM_TextAreaCtrlEnd", "BM_TextViewCtrlEnd", "at most 1x, flat");
    row("Ctrl+A, Ctrl+Home", "BM_TextAreaSelectAll", "BM_TextViewSelectAll", "at most 1x, flat");
    row("Table insert", "BM_TableInsert", "BM_ListStoreInsert", "at most 11x growth per 10x");
  }

 private:
  void row(const char* what, const std::string& ours, const std::string& theirs, const char* goal) {
    std::printf("%s (ours over GTK's; %s):\n", what, goal);
    double before[2] = {0, 0};
    for (long n : kSizes) {
      double r[3];
      const std::string arg = "/" + std::to_string(n);
      if (!ratio(ours + arg, theirs + arg, r)) continue;
      std::printf("  %8ld: %.2f (%.2f-%.2f)", n, r[0], r[1], r[2]);
      // Each side's median over its own median at the size before.
      const double o = median_of(ours + arg), t = median_of(theirs + arg);
      if (before[0] > 0) std::printf("; growth per 10x ours %.2f, GTK's %.2f", o / before[0], t / before[1]);
      std::printf("\n");
      before[0] = o;
      before[1] = t;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (!zvt::initialize_interleaved(argc, argv)) return 1;
  if (gtk() == nullptr || gtk()->start() != 0) {
    std::fprintf(stderr, "GTK did not start under Xvfb\n");
    return 1;
  }
  bench_kernel::start();
  for (long n : kSizes) {
    check_texts(n);
    check_rows(n);
  }
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  gtk()->stop();
  return 0;
}
