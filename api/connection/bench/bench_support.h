// What the connection benchmarks share: the message module they start, the
// first line of a file that their serving process writes, and the console
// table that tells whether ours and the competitor both ran.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "plat/crtfile.h"
#include "plat/env.h"
#include "plat/thread.h"
#include "testkit/bench_ratios.h"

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

/// The console's table, plain text (it is read from files and logs), with
/// each row's times kept for the ratios and whether one stopped on an
/// error.
class ComparingReporter : public zvt::RatioReporter {
 public:
  ComparingReporter() : zvt::RatioReporter(true, OO_Tabular) {}
  std::vector<std::string> failed;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.error_occurred) failed.push_back(run.benchmark_name());
    zvt::RatioReporter::ReportRuns(runs);
  }
  /// Prints ours / theirs (the medians' ratio, then the lowest and highest
  /// ratio of one repetition each) and answers 0; says why and answers 1
  /// when a benchmark failed or either side did not run.
  int Compare(const char* program, const std::string& ours, const std::string& theirs) const {
    for (const std::string& name : failed) std::fprintf(stderr, "%s: %s failed\n", program, name.c_str());
    double r[3];
    if (!failed.empty() || !ratio(ours, theirs, r) || !(r[0] > 0)) {
      std::fprintf(stderr, "%s: no comparison (both %s and %s must run)\n", program, ours.c_str(), theirs.c_str());
      return 1;
    }
    std::printf("%s / %s: %.2f (%.2f-%.2f)\n", ours.c_str(), theirs.c_str(), r[0], r[1], r[2]);
    return 0;
  }
};

}  // namespace connbench
