// The main function of every test program.
//
// Besides GoogleTest's own output, each test case is appended to the file
// named by ZV_TEST_RESULTS as a line "START <program> <Suite.Case>" when it
// begins and "PASS|FAIL|SKIP <program> <Suite.Case>" when it ends, so that
// the test command can count cases across programs that run in parallel and
// name the case a program died in.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class ResultLines : public testing::EmptyTestEventListener {
 public:
  ResultLines(int fd, std::string program) : fd_(fd), program_(std::move(program)) {}

  void OnTestStart(const testing::TestInfo& info) override { put("START", info); }

  void OnTestEnd(const testing::TestInfo& info) override {
    const testing::TestResult* r = info.result();
    put(r->Skipped() ? "SKIP" : r->Failed() ? "FAIL" : "PASS", info);
  }

 private:
  void put(const char* status, const testing::TestInfo& info) {
    std::string line = std::string(status) + ' ' + program_ + ' ' +
                       info.test_suite_name() + '.' + info.name() + '\n';
    // One write with O_APPEND keeps concurrent programs' lines whole.
    ssize_t n = ::write(fd_, line.data(), line.size());
    (void)n;
  }

  int fd_;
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
  const char* path = std::getenv("ZV_TEST_RESULTS");
  if (path && *path && !child) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
      std::fprintf(stderr, "cannot open %s: %s\n", path, std::strerror(errno));
      return 2;
    }
    // Programs the tests start (this one again, among them) report nothing.
    unsetenv("ZV_TEST_RESULTS");
    const char* slash = std::strrchr(argv[0], '/');
    testing::UnitTest::GetInstance()->listeners().Append(
        new ResultLines(fd, slash ? slash + 1 : argv[0]));
  }
  return RUN_ALL_TESTS();
}
