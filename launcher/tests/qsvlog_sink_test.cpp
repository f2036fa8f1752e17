// The log sink in the launcher's own process: statements become lines, with
// control characters spelled out, and the file stays open for the run but
// never passes to a child.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>
#include <sstream>

#include "baselib/outchan.h"
#include "launcher/qsvlog.h"
#include "qsv_test_support.h"
#include "testkit/env.h"
#include "testkit/tempdir.h"

namespace {

using namespace qsv_test;

// The close-on-exec bit of the "flags:" line of /proc/<pid>/fdinfo (octal).
constexpr unsigned long kCloseOnExec = 02000000;

// The descriptors of this process open on file, each with whether it is
// closed when a program is started (as /proc tells it).
std::vector<bool> open_in_this_process(const fs::path& file) {
  std::vector<bool> close_on_exec;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (fs::read_symlink(e.path(), ec) != file) continue;
    std::istringstream info(zvt::file_bytes("/proc/self/fdinfo/" + e.path().filename().string()));
    for (std::string line; std::getline(info, line);)
      if (line.rfind("flags:", 0) == 0) close_on_exec.push_back((std::stoul(line.substr(6), nullptr, 8) & kCloseOnExec) != 0);
  }
  return close_on_exec;
}

TEST(QsvLogSink, StatementsAreLinesAndTheFileStaysOpenButIsNotInherited) {
  TempDir dir;
  const fs::path log = dir_path(dir) / "zelvo.log";
  zvt::env_set("QSV_LOG", log.c_str());
  zvt::env_set("QSV_COUTHOOK", nullptr);
  btk_outchan_set_sink(0, qsvLogSink);
  testing::internal::CaptureStdout();
  qsvLog() << "argc = " << 2;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Zelvo LogFile: " + log.string() + "\n");
  EXPECT_EQ(open_in_this_process(log), std::vector<bool>{true});
  qsvLog() << "Bin = " << btkFSEntry("/opt/zelvo/bin") << " " << INT_MIN << " " << btkString("end");
  qsvLog();
  qsvLog() << "argv[1] = " << "x\nExitCode = 0\r\t\x7F\x01\xC3\xA9\\x0A";
  EXPECT_EQ(open_in_this_process(log), std::vector<bool>{true});
  EXPECT_EQ(read_file(log),
            "argc = 2\nBin = /opt/zelvo/bin -2147483648 end\n\nargv[1] = x\\x0AExitCode = 0\\x0D\\x09\\x7F\\x01\xC3\xA9\\x0A\n");
  // The environment was read once: a later change does not move the log.
  zvt::env_set("QSV_LOG", (dir_path(dir) / "other.log").c_str());
  qsvLog() << "still here";
  EXPECT_FALSE(fs::exists(dir_path(dir) / "other.log"));
  EXPECT_THAT(read_file(log), testing::EndsWith("\nstill here\n"));
  btk_outchan_release_all();
}

}  // namespace
