// The console's table with each row's time of every repetition kept, so
// that a benchmark program can print ours over the competitor's: the
// medians' ratio and the lowest and highest ratio of one repetition each.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace zvt {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // show_repetitions false: the table shows each row's aggregates only,
  // the ratios still pair the repetitions one by one.
  explicit RatioReporter(bool show_repetitions = true, OutputOptions options = OO_Defaults)
      : ConsoleReporter(options), show_repetitions_(show_repetitions) {}

  // Rows are named "function/args" ("BM_Redraw" without arguments).
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      if (run.run_type == Run::RT_Iteration) times_[name].push_back(run.GetAdjustedRealTime());
      // Only the median where the repetitions are not reported one by one.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") medians_[name] = run.GetAdjustedRealTime();
    }
    if (show_repetitions_) {
      ConsoleReporter::ReportRuns(runs);
      return;
    }
    std::vector<Run> shown;
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate) shown.push_back(run);
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }

  // a over b: out[0] the medians' ratio, out[1] and out[2] the lowest and
  // highest of one repetition each; false when either row is missing.
  bool ratio(const std::string& a_name, const std::string& b_name, double out[3]) const {
    const auto a = times_.find(a_name), b = times_.find(b_name);
    if (a == times_.end() || b == times_.end() || a->second.size() != b->second.size()) {
      const auto ma = medians_.find(a_name), mb = medians_.find(b_name);
      if (ma == medians_.end() || mb == medians_.end()) return false;
      out[0] = out[1] = out[2] = ma->second / mb->second;
      return true;
    }
    std::vector<double> r;
    for (size_t i = 0; i < a->second.size(); ++i) r.push_back(a->second[i] / b->second[i]);
    std::sort(r.begin(), r.end());
    out[0] = median(a->second) / median(b->second);
    out[1] = r.front();
    out[2] = r.back();
    return true;
  }

  // The median of a row's repetitions; 0 when the row is missing.
  double median_of(const std::string& name) const {
    const auto t = times_.find(name);
    if (t != times_.end() && !t->second.empty()) return median(t->second);
    const auto m = medians_.find(name);
    return m != medians_.end() ? m->second : 0;
  }

 private:
  static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 != 0 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  }
  bool show_repetitions_;
  std::map<std::string, std::vector<double>> times_;
  std::map<std::string, double> medians_;
};

// This machine's speed changes for seconds at a time with what runs beside
// a benchmark, so rows measured one after another can land in different
// phases. Programs whose rows are short repeat them many times and let the
// library interleave the repetitions at random between the rows (unless the
// command line says otherwise): each row's median then samples the same
// phases as its rivals'.

// The rows of such a program: nine repetitions of a fifth of a second.
inline void interleaved_repetitions(benchmark::internal::Benchmark* b) { b->Repetitions(9)->MinTime(0.2); }

// benchmark::Initialize with the repetitions interleaved by default; false
// (said on the standard error) when the command line holds an argument the
// library does not know.
inline bool initialize_interleaved(int argc, char** argv) {
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args(argv, argv + argc);
  bool named = false;
  for (char* a : args) named = named || std::string(a).starts_with("--benchmark_enable_random_interleaving");
  if (!named) args.insert(args.begin() + (args.empty() ? 0 : 1), interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

}  // namespace zvt
