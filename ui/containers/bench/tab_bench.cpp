// The Tab's row search (the step of tab_calc_button_layout that chooses the
// buttons of each row) against two rivals: 14 buttons in 4 rows against the
// search of every composition the layout once ran, and 64 buttons in 10
// rows against the textbook linear-partition dynamic program, which finds
// only the smallest longest row. The answers are compared before anything
// is timed; the two ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tab_rows.h"
#include "tab_rows_straight.h"

namespace {

std::vector<int> lengths_of(int count, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<int> lengths(count);
  for (int& l : lengths) l = 40 + static_cast<int>(rng() % 90);
  return lengths;
}

const std::vector<int> kFourteen = lengths_of(14, 14);
const std::vector<int> kSixtyFour = lengths_of(64, 64);
constexpr int kFourteenRows = 4, kFourteenAvail = 400, kSixtyFourRows = 10,
              kSixtyFourAvail = 1000;

// Skiena's partition: cost[k][i] = the smallest longest row of the first i
// buttons in k rows, over every last cut.
int textbook_partition(const std::vector<int>& lengths, int rows) {
  const int n = static_cast<int>(lengths.size());
  std::vector<int> prefix(n + 1, 0);
  for (int i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + lengths[i];
  std::vector<std::vector<int>> cost(rows + 1, std::vector<int>(n + 1, 0));
  for (int i = 1; i <= n; ++i) cost[1][i] = prefix[i];
  for (int k = 2; k <= rows; ++k) {
    for (int i = 1; i <= n; ++i) {
      int best = prefix[i];
      for (int x = 1; x < i; ++x) best = std::min(best, std::max(cost[k - 1][x], prefix[i] - prefix[x]));
      cost[k][i] = best;
    }
  }
  return cost[rows][n];
}

std::vector<int> ours(const std::vector<int>& lengths, int rows, int avail) {
  std::vector<int> out(rows);
  if (!tabrows::best_rows(lengths, rows, avail, out.data())) out.clear();
  return out;
}

int longest_row(const std::vector<int>& lengths, const std::vector<int>& rows) {
  int at = 0, longest = 0;
  for (const int n : rows) {
    int sum = 0;
    for (int k = 0; k < n; ++k) sum += lengths[at + k];
    at += n;
    longest = std::max(longest, sum);
  }
  return longest;
}

void check_answers() {
  const auto fast = ours(kFourteen, kFourteenRows, kFourteenAvail);
  const auto straight = tabrows_straight::best_rows(kFourteen, kFourteenRows, kFourteenAvail);
  const auto wide = ours(kSixtyFour, kSixtyFourRows, kSixtyFourAvail);
  if (fast != straight || wide.empty() ||
      longest_row(kSixtyFour, wide) != textbook_partition(kSixtyFour, kSixtyFourRows)) {
    std::fprintf(stderr, "the row searches disagree\n");
    std::exit(1);
  }
}

void BM_TabRows14(benchmark::State& state) {
  std::vector<int> out(kFourteenRows);
  for (auto _ : state) {
    tabrows::best_rows(kFourteen, kFourteenRows, kFourteenAvail, out.data());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_TabRows14);

void BM_EveryComposition14(benchmark::State& state) {
  for (auto _ : state) {
    auto rows = tabrows_straight::best_rows(kFourteen, kFourteenRows, kFourteenAvail);
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_EveryComposition14);

void BM_TabRows64(benchmark::State& state) {
  std::vector<int> out(kSixtyFourRows);
  for (auto _ : state) {
    tabrows::best_rows(kSixtyFour, kSixtyFourRows, kSixtyFourAvail, out.data());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_TabRows64);

void BM_TextbookPartition64(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(textbook_partition(kSixtyFour, kSixtyFourRows));
}
BENCHMARK(BM_TextbookPartition64);

// Prints the runs as usual and then the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    ratio("BM_TabRows14", "BM_EveryComposition14",
          "14 buttons in 4 rows: %.3fx the search of every composition (at most 1x wanted)\n");
    ratio("BM_TabRows64", "BM_TextbookPartition64",
          "64 buttons in 10 rows: %.2fx the textbook partition (at most 2x wanted)\n");
  }

 private:
  void ratio(const char* ours_name, const char* rival, const char* text) {
    if (seconds_.count(ours_name) == 0 || seconds_.count(rival) == 0) return;
    std::printf(text, seconds_[ours_name] / seconds_[rival]);
  }
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  check_answers();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
