// What the connection benchmarks share: the message module they start, the
// first line of a file that their serving process writes, and the console
// table that tells whether ours and the competitor both ran.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "plat/crtfile.h"
#include "plat/env.h"
#include "plat/thread.h"

namespace connbench {

/// The message module built beside the benchmark, unless one is named.
inline void default_msg_module() {
  char exe[8];
  if (GetEnvironmentVariableA("ZEL_COMM_MSG_EXE", exe, sizeof exe) == 0)
    SetEnvironmentVariableA("ZEL_COMM_MSG_EXE", ZEL_COMM_MSG_PATH);
}

/// Waits up to a minute for path and reads its first line.
inline std::string read_when_there(const std::string& path) {
  for (int i = 0; i < 6000 && !std::filesystem::exists(path); ++i) Sleep(10);
  std::istringstream in(plat::read_file(path.c_str()).value_or(""));
  std::string text;
  std::getline(in, text);
  return text;
}

/// The console's table; keeps each benchmark's time per iteration (of
/// every repetition, when repeated) and whether one stopped on an error.
class ComparingReporter : public benchmark::ConsoleReporter {
 public:
  // Plain text: the table is read from files and logs.
  ComparingReporter() : benchmark::ConsoleReporter(OO_Tabular) {}
  std::map<std::string, double> times;
  std::map<std::string, std::vector<double>> repetitions;
  std::set<std::string> medians;
  std::vector<std::string> failed;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Repeated, a benchmark is compared by its median.
      const std::string name = run.run_name.function_name;
      if (run.error_occurred) failed.push_back(run.benchmark_name());
      else if (run.run_type == Run::RT_Iteration) {
        repetitions[name].push_back(run.GetAdjustedRealTime());
        if (medians.count(name) == 0) times[name] = run.GetAdjustedRealTime();
      } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians.insert(name);
        times[name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  /// Prints ours / theirs (the medians' ratio, and where both repeated
  /// alike the lowest and highest ratio of one repetition each) and
  /// answers 0; says why and answers 1 when a benchmark failed or either
  /// side did not run.
  int Compare(const char* program, const std::string& ours, const std::string& theirs) const {
    for (const std::string& name : failed) std::fprintf(stderr, "%s: %s failed\n", program, name.c_str());
    const auto a = times.find(ours), b = times.find(theirs);
    if (!failed.empty() || a == times.end() || b == times.end() || b->second <= 0) {
      std::fprintf(stderr, "%s: no comparison (both %s and %s must run)\n", program, ours.c_str(), theirs.c_str());
      return 1;
    }
    std::printf("%s / %s: %.2f", ours.c_str(), theirs.c_str(), a->second / b->second);
    const auto ra = repetitions.find(ours), rb = repetitions.find(theirs);
    if (ra != repetitions.end() && rb != repetitions.end() && ra->second.size() == rb->second.size() &&
        ra->second.size() > 1) {
      double low = 0, high = 0;
      for (size_t i = 0; i < ra->second.size(); ++i) {
        const double r = ra->second[i] / rb->second[i];
        low = i == 0 || r < low ? r : low;
        high = i == 0 || r > high ? r : high;
      }
      std::printf(" (%.2f-%.2f)", low, high);
    }
    std::printf("\n");
    return 0;
  }
};

}  // namespace connbench
