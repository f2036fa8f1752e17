// Inserting 10,000 labelled rows one at a time into a 20-column Table, and
// moving 1,000-row blocks to the front, against the same edits on a
// std::vector of row vectors of std::u16string. Each runs once; the
// Table's cells are checked against the vector's first, and the ratios
// are printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "bench_kernel.h"
#include "table_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/genclass.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"

namespace {

// Times row inserts and block moves in a Table beside the same edits on a Grid. Rows supplies the
// text for both sides and blocks() the moves, so the two can be compared cell by cell.
// check_contents does that after the inserts and again after the moves, and a difference ends the
// process before anything is timed. The reporter then pairs the collected times by benchmark name.
constexpr int kRows = 10000, kColumns = 20, kBlock = 1000;

using Grid = std::vector<std::vector<std::u16string>>;

using bench_kernel::g_instances;
using bench_kernel::must;
using bench_kernel::start;

int g_made = 0;

// The rows' names and their cell labels, one tab-separated text a row.
struct Rows {
  std::vector<std::string> names;
  std::vector<std::u16string> labels;
  std::vector<std::string> column_names;
  Rows() {
    for (int k = 0; k < kColumns; ++k) column_names.push_back("column" + std::to_string(k));
    for (int r = 0; r < kRows; ++r) {
      names.push_back("row" + std::to_string(r));
      std::string line;
      // Row 3 becomes "cell 3.0", a tab, "cell 3.1" and so on to "cell 3.19": 19 tabs for 20
      // cells, which split() takes apart again for the vector.
      for (int k = 0; k < kColumns; ++k) line += (k > 0 ? "\t" : "") + std::string("cell ") + std::to_string(r) + "." + std::to_string(k);
      labels.emplace_back(line.begin(), line.end());
    }
  }
};

DBHandle table(const Rows& rows) {
  const std::string name = "t" + std::to_string(g_made++);
  const DBHandle c = _ui_create_genclass_resource(_ui_krn_class_key_by_id(UI_Table_Class),
                                                  g_instances, name.c_str(), DB_HANDLE_ERROR);
  must(c != DB_HANDLE_ERROR && _ui_genclass_kernel_attrs(c) == 0, "a Table");
  // An array of pointers for the call below; the strings stay owned by rows.
  std::vector<const char*> columns;
  for (const std::string& s : rows.column_names) columns.push_back(s.c_str());
  must(_ui_krn_class_modify(c, UI_column_names_Attr, kColumns, columns.data(), 0) == 0, "columns");
  return c;
}

void destroy(DBHandle c) {
  if (ui_instance_methods* m = _ui_krn_get_methods(c); m != nullptr && m->destroy != nullptr)
    m->destroy(c);
}

void insert_rows(DBHandle c, const Rows& rows) {
  for (int r = 0; r < kRows; ++r) {
    const char16_t* line = rows.labels[static_cast<size_t>(r)].c_str();
    // The index names the row to insert after. Row 0 passes -1 and goes to the front, row 42
    // passes 41, so each row lands at the end. One text holds the labels of the whole row, hence
    // the count of 1.
    must(_ui_krn_do_operation(c, UI_insert_row_by_index_Op, r - 1, rows.names[static_cast<size_t>(r)].c_str(),
                              UI_labels_Attr, 1, &line, 0) == 0,
         "InsertRow");
  }
}

// The competitor's row: the text split at tabs into one string a cell.
std::vector<std::u16string> split(const std::u16string& line) {
  std::vector<std::u16string> cells;
  cells.reserve(kColumns);
  size_t at = 0;
  for (;;) {
    const size_t tab = line.find(u'\t', at);
    // For "a", tab, "b" the first pass finds the tab at 1, takes "a" and sets at to 2; the second
    // finds no tab and takes the rest, "b". A trailing tab would give an empty last cell, and an
    // empty line one empty cell.
    cells.emplace_back(line, at, tab == std::u16string::npos ? std::u16string::npos : tab - at);
    if (tab == std::u16string::npos) break;
    at = tab + 1;
  }
  return cells;
}

Grid vector_insert(const Rows& rows) {
  Grid grid;
  // The grid holds r rows at this point, so begin() + r is its end, matching the Table's insert
  // position, and no row has to shift.
  for (int r = 0; r < kRows; ++r) grid.insert(grid.begin() + r, split(rows.labels[static_cast<size_t>(r)]));
  return grid;
}

// Blocks 1 .. 9 of 1,000 rows, each moved to the front in turn.
std::vector<std::vector<int>> blocks() {
  std::vector<std::vector<int>> out;
  // Block 0 is left out because it starts at the front. Moving block b permutes only the rows
  // before it, so the indexes computed here still name the original block b when its turn comes.
  // After all nine moves the blocks stand in the order 9, 8, down to 0.
  for (int b = 1; b < kRows / kBlock; ++b) {
    std::vector<int> block(kBlock);
    std::iota(block.begin(), block.end(), b * kBlock);
    out.push_back(block);
  }
  return out;
}

// The target -1 means the front, as it does for the inserts. The indexes are positions at the time
// of each move, so the order of the moves matters.
void move_blocks(DBHandle c, const std::vector<std::vector<int>>& moves) {
  for (const std::vector<int>& block : moves)
    must(_ui_krn_do_operation(c, UI_move_rows_by_index_Op, -1, kBlock, block.data()) == 0, "MoveRows");
}

// Only the first and last index of a block are read, so a block must be consecutive and ascending.
// For 2000 to 2999 the rotation puts row 2000 first and slides rows 0 to 1999 down to 1000 to
// 2999.
void vector_move(Grid& grid, const std::vector<std::vector<int>>& moves) {
  for (const std::vector<int>& block : moves)
    std::rotate(grid.begin(), grid.begin() + block.front(), grid.begin() + block.back() + 1);
}

Grid cells_of(DBHandle c) {
  int rows = 0;
  tbl::Cell** store = tbl::rows_of(c, &rows);
  Grid grid(static_cast<size_t>(rows));
  for (int r = 0; r < rows; ++r)
    for (int k = 0; k < kColumns; ++k) {
      // A cell without a label has a null pointer here and is read as an empty string, the form
      // split() gives an empty cell.
      const char16_t* label = store[r][k].label;
      grid[static_cast<size_t>(r)].emplace_back(label != nullptr ? label : u"");
    }
  return grid;
}

void BM_TableInsertRows(benchmark::State& state) {
  const Rows rows;
  for (auto _ : state) {
    state.PauseTiming();
    const DBHandle c = table(rows);
    state.ResumeTiming();
    insert_rows(c, rows);
    state.PauseTiming();
    destroy(c);
    state.ResumeTiming();
  }
}

void BM_VectorInsertRows(benchmark::State& state) {
  const Rows rows;
  for (auto _ : state) benchmark::DoNotOptimize(vector_insert(rows));
}

void BM_TableMoveBlocks(benchmark::State& state) {
  const Rows rows;
  const auto moves = blocks();
  for (auto _ : state) {
    state.PauseTiming();
    const DBHandle c = table(rows);
    // The moves change the row order, so each iteration fills a new table first, with the timer
    // paused.
    insert_rows(c, rows);
    state.ResumeTiming();
    move_blocks(c, moves);
    state.PauseTiming();
    destroy(c);
    state.ResumeTiming();
  }
}

void BM_VectorMoveBlocks(benchmark::State& state) {
  const Rows rows;
  const auto moves = blocks();
  for (auto _ : state) {
    state.PauseTiming();
    Grid grid = vector_insert(rows);
    state.ResumeTiming();
    vector_move(grid, moves);
    // Marks the grid as used, so the compiler cannot drop the rotations.
    benchmark::DoNotOptimize(grid);
  }
}

// The Table must hold what the vector holds before times count.
void check_contents() {
  const Rows rows;
  const DBHandle c = table(rows);
  insert_rows(c, rows);
  Grid grid = vector_insert(rows);
  must(cells_of(c) == grid, "cells differ after the inserts");
  const auto moves = blocks();
  move_blocks(c, moves);
  // Both sides start from the order just compared and get the same moves, so a difference after
  // this comes from the moves.
  vector_move(grid, moves);
  must(cells_of(c) == grid, "cells differ after the moves");
  destroy(c);
}

// Prints the runs as usual and then each pair's ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // The stored time is per iteration in the benchmark's unit. Both sides of a pair must keep the
    // same unit for the ratio to mean anything.
    for (const Run& run : runs) seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // These strings repeat the registered names with their "/iterations:1" suffix; a changed
    // iteration count there must be changed here too.
    ratio("insert 10,000 rows of 20 cells", "BM_TableInsertRows/iterations:1",
          "BM_VectorInsertRows/iterations:1", 3.0);
    ratio("move nine 1,000-row blocks", "BM_TableMoveBlocks/iterations:1",
          "BM_VectorMoveBlocks/iterations:1", 3.0);
  }

 private:
  void ratio(const char* what, const std::string& ours, const std::string& theirs, double bound) {
    // Skips a pair when a filter kept either side from running.
    if (seconds_.count(ours) == 0 || seconds_.count(theirs) == 0) return;
    const double r = seconds_[ours] / seconds_[theirs];
    std::printf("%s: %.2fx the competitor (at most %.0fx wanted)\n", what, r, bound);
  }
  std::map<std::string, double> seconds_;
};

}  // namespace

BENCHMARK(BM_TableInsertRows)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorInsertRows)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableMoveBlocks)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorMoveBlocks)->Iterations(1)->Unit(benchmark::kMillisecond);

// The kernel must be up before check_contents makes its Table, and that check must pass before the
// runs start.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  start();
  check_contents();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
