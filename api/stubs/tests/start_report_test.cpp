// Starting the CAD application and reporting the result as an API status:
// a start that fails gives -1, and what the session start recorded takes
// its place. Against the stand-in session, which this process starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plat/thread.h"
#include "plat/time.h"
#include "testkit/env.h"
#include "testkit/eventually.h"
#include "testkit/tempdir.h"
#include "zelconn/zel_conn_table.h"
#include "zelconn/zel_engine.h"
#include "zelconn/zel_mm_client.h"
#include "zelstubs/zel_client_setup.h"
#include "zelstubs/zel_session_start.h"

TEST(StartAndReport, FailedStartsAndRecordedStatuses) {
  zvt::TempDir files("startreport");
  for (const char* d : {"run", "config", "session"}) std::filesystem::create_directories(files.file(d));
  zvt::ScopedEnv run("XDG_RUNTIME_DIR", files.file("run").c_str());
  zvt::ScopedEnv config("XDG_CONFIG_HOME", files.file("config").c_str());
  zvt::ScopedEnv module("ZEL_COMM_MSG_EXE", ZEL_COMM_MSG_PATH);
  zvt::ScopedEnv dir("ZV_SESSION_DIR", files.file("session").c_str());
  zvt::ScopedEnv wait("WAIT_FRZELVO", "60");
  const std::string asan = zvt::env_get("ASAN_OPTIONS").value_or("");
  zvt::ScopedEnv asan_env("ASAN_OPTIONS", (asan.empty() ? "" : asan + ":").append("detect_leaks=0").c_str());

  // Nothing to start: the start fails and nothing was recorded.
  EXPECT_EQ(ZelvoStartAndReport(files.file("no such program").c_str(), "."), -1);
  EXPECT_EQ(ZelvoStartAndReport(nullptr, "."), -1);

  // The session calls back with the version "0": the session start refuses
  // it as older, the wait ends at once without success, and the refusal is
  // the result.
  zvt::FileText(files.file("session/knobs")) << "version=0\n";
  EXPECT_EQ(ZelvoStartAndReport(ZV_SESSION_PATH, "."), -98) << files.read("session/stderr");
  EXPECT_EQ(user_initialize_status(), -98);
  // The stand-in reports its callback once the answer is in.
  const std::string want = "callback function=2 status=0 answer=-98";
  std::string report;
  zvt::eventually([&] { return (report = files.read("session/report")).find(want) != std::string::npos; });
  EXPECT_NE(report.find(want), std::string::npos) << report;

  // The stand-in ends once told to. It says when it has read the knobs:
  // its folder must not go before, or it would never read them and live on
  // with the test's output open.
  zvt::FileText(files.file("session/knobs.tmp")) << "generation=quit\nquit=1\n";
  std::filesystem::rename(files.file("session/knobs.tmp"), files.file("session/knobs"));
  std::error_code ec;
  zvt::eventually([&] { return std::filesystem::exists(files.file("session/applied"), ec) && files.read("session/applied") == "quit"; });
  EXPECT_EQ(files.read("session/applied"), "quit");
  comm_layer_shutdown();
  set_rpc_entry_async_flag(0, 0);
}
