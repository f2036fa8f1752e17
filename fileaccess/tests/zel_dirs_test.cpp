// Keyed directory lists and the error log file.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fa_test_support.h"
#include "fileaccess/zeldirs.h"
#include "fileaccess/zfautil.h"
#include "testkit/capture.h"
#include "testkit/child.h"
#include "testkit/env.h"
#include "testkit/tempdir.h"

namespace {

// Runs a test inside a directory and goes back afterwards.
class InDir {
 public:
  explicit InDir(const std::string& path) {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path);
    zfa_cur_dir_reset(nullptr);
  }
  ~InDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    zfa_cur_dir_reset(nullptr);
  }

 private:
  std::filesystem::path old_;
};

}  // namespace

TEST(ZelDirs, ListsKeepOnePathAndFindInListOrder) {
  zvt::TempDir d1, d2;
  write_bytes(d1.file("hlpfiles.txt"), "one");
  write_bytes(d2.file("hlpfiles.txt"), "two");
  write_bytes(d2.file("only2.txt"), "x");
  write_bytes(d2.file("UPPER.TXT"), "x");
  EXPECT_EQ(zel_dirs_add(8, w(d1.path()).c_str()), 0);
  EXPECT_EQ(zel_dirs_add(0, w(d1.path()).c_str()), 0);
  WCHAR out[260];
  EXPECT_EQ(zel_dirs_find(u"hlpfiles.txt", 4, out), 0);  // empty list
  EXPECT_EQ(zel_dirs_add(4, w(d1.path()).c_str()), 1);
  EXPECT_EQ(zel_dirs_add(4, w(d1.path()).c_str()), 1);
  EXPECT_EQ(zel_dirs_add(4, w(d2.path() + "/").c_str()), 1);

  EXPECT_EQ(zel_dirs_find(u"hlpfiles.txt", 4, out), 1);
  EXPECT_EQ(n(out), d1.file("hlpfiles.txt"));
  EXPECT_EQ(zel_dirs_find(u"only2.txt", 4, out), 1);
  EXPECT_EQ(n(out), d2.file("only2.txt"));
  // The letter case differs from the file's: the any-case test finds it.
  EXPECT_EQ(zel_dirs_find(u"upper.txt", 4, out), 1);
  EXPECT_EQ(n(out), d2.file("UPPER.TXT"));
  EXPECT_EQ(zel_dirs_find(u"missing.txt", 4, out), 0);
  EXPECT_EQ(zel_dirs_find(u"hlpfiles.txt", 1, out), 0);

  // Removing the first directory lets the second answer; one entry only.
  EXPECT_EQ(zel_dirs_remove(4, w(d1.path()).c_str()), 1);
  EXPECT_EQ(zel_dirs_remove(4, w(d1.path()).c_str()), 0);
  EXPECT_EQ(zel_dirs_find(u"hlpfiles.txt", 4, out), 1);
  EXPECT_EQ(n(out), d2.file("hlpfiles.txt"));

  FILE* f = zel_dirs_fopen(u"hlpfiles.txt", 4, 0);
  ASSERT_NE(f, nullptr);
  char text[8] = "";
  ASSERT_NE(std::fgets(text, sizeof text, f), nullptr);
  EXPECT_STREQ(text, "two");
  std::fclose(f);
}

// The error log goes into the user's state folder, never into the
// current directory.
TEST(ZelDirs, MissingFileIsReportedToTheErrorLog) {
  zvt::TempDir dir, state;
  zvt::ScopedEnv state_home("XDG_STATE_HOME", state.path().c_str());
  InDir in(dir.path());
  EXPECT_EQ(msg_errors_written(), 0);
  zvt::CaptureStd capture(1);
  EXPECT_EQ(zel_dirs_fopen(u"nothere.txt", 2, 1), nullptr);
  EXPECT_EQ(capture.text(), "Could not find file nothere.txt\n");
  EXPECT_EQ(msg_errors_written(), 1);
  const std::string log = state.file("zelvo/msgerror.txt");
  EXPECT_EQ(read_bytes(log), "\nFile Not Found:\nCould not find file nothere.txt\n");
  EXPECT_EQ(std::filesystem::status(log).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_FALSE(std::filesystem::exists(dir.file("msgerror.txt")));

  // The log was closed: the next append opens it again and adds to it.
  EXPECT_EQ(msg_append_error(u"second\n"), 1);
  msg_close_error_log();
  EXPECT_EQ(read_bytes(log), "\nFile Not Found:\nCould not find file nothere.txt\nsecond\n");
  msg_clear_errors_written();
  EXPECT_EQ(msg_errors_written(), 0);
}

// What stands at the log's name and is no file of the user's own is not
// written to: a directory, a link (to a file or to nowhere), a FIFO.
TEST(ZelDirs, UnopenableErrorLogAnswersZeroButSetsTheFlag) {
  zvt::TempDir state;
  zvt::ScopedEnv state_home("XDG_STATE_HOME", state.path().c_str());
  ASSERT_TRUE(std::filesystem::create_directories(state.file("zelvo")));
  const std::string log = state.file("zelvo/msgerror.txt");
  write_bytes(state.file("precious.txt"), "keep");
  const std::vector<std::function<void()>> places = {
      [&] { std::filesystem::create_directory(log); },
      [&] { std::filesystem::create_symlink(state.file("precious.txt"), log); },
      [&] { std::filesystem::create_symlink(state.file("nowhere.txt"), log); },
      [&] { ASSERT_EQ(zvt::run_child({"mkfifo", log}).exit_code, 0); },
  };
  for (const auto& place : places) {
    place();
    EXPECT_EQ(msg_append_error(u"lost\n"), 0);
    EXPECT_EQ(msg_errors_written(), 1);
    EXPECT_EQ(msg_append_error(u"lost again\n"), 0);
    msg_close_error_log();
    std::filesystem::remove(log);
  }
  EXPECT_EQ(read_bytes(state.file("precious.txt")), "keep");
  EXPECT_FALSE(std::filesystem::exists(state.file("nowhere.txt")));
  // A state folder that others may enter is not used either.
  std::filesystem::permissions(state.file("zelvo"), std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
  EXPECT_EQ(msg_append_error(u"lost\n"), 0);
  msg_close_error_log();
  EXPECT_FALSE(std::filesystem::exists(log));
}
