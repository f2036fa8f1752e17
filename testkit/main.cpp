// The main function of every test program.
//
// Besides GoogleTest's own output, each test case is appended to the file
// named by ZV_TEST_RESULTS as a line "START <program> <Suite.Case>" when it
// begins and "PASS|FAIL|SKIP <program> <Suite.Case>" when it ends, so that
// the test command can count cases across programs that run in parallel and
// name the case a program died in.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "plat/env.h"
#include "plat/error.h"
#include "plat/file.h"
#include "plat/handle.h"

namespace {

class ResultLines : public testing::EmptyTestEventListener {
 public:
  ResultLines(HANDLE file, std::string program) : file_(file), program_(std::move(program)) {}

  void OnTestStart(const testing::TestInfo& info) override { put("START", info); }

  void OnTestEnd(const testing::TestInfo& info) override {
    const testing::TestResult* r = info.result();
    put(r->Skipped() ? "SKIP" : r->Failed() ? "FAIL" : "PASS", info);
  }

 private:
  void put(const char* status, const testing::TestInfo& info) {
    std::string line = std::string(status) + ' ' + program_ + ' ' +
                       info.test_suite_name() + '.' + info.name() + '\n';
    // One appending write keeps concurrent programs' lines whole.
    DWORD written = 0;
    WriteFile(file_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  }

  HANDLE file_;
  std::string program_;
};

bool is_death_test_child(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strstr(argv[i], "internal_run_death_test")) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // A death test's child runs one statement and dies; it reports nothing.
  const bool child = is_death_test_child(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  const char* path = plat::environment_storage("ZV_TEST_RESULTS");
  if (path && *path && !child) {
    const HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      std::fprintf(stderr, "cannot open %s (error %u)\n", path, static_cast<unsigned>(GetLastError()));
      return 2;
    }
    // Programs the tests start (this one again, among them) report nothing.
    SetEnvironmentVariableA("ZV_TEST_RESULTS", nullptr);
    const char* slash = std::strrchr(argv[0], '/');
    testing::UnitTest::GetInstance()->listeners().Append(
        new ResultLines(file, slash ? slash + 1 : argv[0]));
  }
  return RUN_ALL_TESTS();
}
