// The log sink in the launcher's own process: statements become lines, and
// the file is closed again after every message.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "baselib/outchan.h"
#include "launcher/qsvlog.h"
#include "qsv_test_support.h"

namespace {

using namespace qsv_test;

bool open_in_this_process(const fs::path& file) {
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (fs::read_symlink(e.path(), ec) == file) return true;
  }
  return false;
}

TEST(QsvLogSink, StatementsAreLinesAndTheFileIsNotKeptOpen) {
  TempDir dir;
  const fs::path log = dir.path() / "zelvo.log";
  setenv("QSV_LOG", log.c_str(), 1);
  unsetenv("QSV_COUTHOOK");
  btk_outchan_set_sink(0, qsvLogSink);
  testing::internal::CaptureStdout();
  qsvLog() << "argc = " << 2;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Zelvo LogFile: " + log.string() + "\n");
  EXPECT_FALSE(open_in_this_process(log));
  qsvLog() << "Bin = " << btkFSEntry("/opt/zelvo/bin") << " " << INT_MIN << " " << btkString("end");
  qsvLog();
  EXPECT_FALSE(open_in_this_process(log));
  EXPECT_EQ(read_file(log), "argc = 2\nBin = /opt/zelvo/bin -2147483648 end\n\n");
  // The environment was read once: a later change does not move the log.
  setenv("QSV_LOG", (dir.path() / "other.log").c_str(), 1);
  qsvLog() << "still here";
  EXPECT_FALSE(fs::exists(dir.path() / "other.log"));
  EXPECT_THAT(read_file(log), testing::EndsWith("\nstill here\n"));
  btk_outchan_release_all();
}

}  // namespace
