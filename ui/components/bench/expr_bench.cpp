// A numeric field's expression parsed and evaluated a million times by our
// evaluator against muparser, each from the text every time. Both results
// are checked against the arithmetic before anything is timed; the ratio
// is printed at the end.
#include <benchmark/benchmark.h>

#include <muParser.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "uicomponents/expr.h"

namespace {

constexpr int kRounds = 1000000;
const char16_t kText[] = u"2*(3+4)+sqrt(2)/2-max(1,2.5)";
const char kNarrowText[] = "2*(3+4)+sqrt(2)/2-max(1,2.5)";
const double kExpected = 14.0 + std::sqrt(2.0) / 2.0 - 2.5;

void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "benchmark set-up failed: %s\n", what);
    std::exit(1);
  }
}

double ours_once() {
  double value = 0.0;
  must(_ui_expr_evaluate(kText, &value) == 1, "our evaluator refused the text");
  return value;
}

// The text is set anew each time, so muparser parses it again.
double muparser_once(mu::Parser& parser) {
  parser.SetExpr(kNarrowText);
  return parser.Eval();
}

void check_results() {
  mu::Parser parser;
  must(std::fabs(ours_once() - kExpected) < 1e-12, "our result");
  must(std::fabs(muparser_once(parser) - kExpected) < 1e-12, "muparser's result");
}

void BM_ExprEvaluate(benchmark::State& state) {
  for (auto _ : state) {
    double sum = 0.0;
    for (int i = 0; i < kRounds; ++i) sum += ours_once();
    benchmark::DoNotOptimize(sum);
  }
}

void BM_MuParser(benchmark::State& state) {
  mu::Parser parser;
  for (auto _ : state) {
    double sum = 0.0;
    for (int i = 0; i < kRounds; ++i) sum += muparser_once(parser);
    benchmark::DoNotOptimize(sum);
  }
}

// Prints the runs as usual and then the pair's ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const std::string ours = "BM_ExprEvaluate/iterations:1", theirs = "BM_MuParser/iterations:1";
    if (seconds_.count(ours) == 0 || seconds_.count(theirs) == 0) return;
    std::printf("parse and evaluate: %.2fx the competitor (at most 2x wanted)\n",
                seconds_[ours] / seconds_[theirs]);
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

BENCHMARK(BM_ExprEvaluate)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MuParser)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  check_results();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
