// Keyed directory lists and the error log file.

#include "fa_test_support.h"
#include "fileaccess/zeldirs.h"
#include "fileaccess/zfautil.h"
#include "testkit/capture.h"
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

TEST(ZelDirs, MissingFileIsReportedToTheErrorLog) {
  zvt::TempDir dir;
  InDir in(dir.path());
  EXPECT_EQ(msg_errors_written(), 0);
  zvt::CaptureStd capture(1);
  EXPECT_EQ(zel_dirs_fopen(u"nothere.txt", 2, 1), nullptr);
  EXPECT_EQ(capture.text(), "Could not find file nothere.txt\n");
  EXPECT_EQ(msg_errors_written(), 1);
  EXPECT_EQ(without_bom(read_bytes(dir.file("msgerror.txt"))), "\nFile Not Found:\nCould not find file nothere.txt\n");

  // The log was closed: the next append opens it again and adds to it.
  EXPECT_EQ(msg_append_error(u"second\n"), 1);
  msg_close_error_log();
  EXPECT_EQ(without_bom(read_bytes(dir.file("msgerror.txt"))),
            "\nFile Not Found:\nCould not find file nothere.txt\nsecond\n");
  msg_clear_errors_written();
  EXPECT_EQ(msg_errors_written(), 0);
}

TEST(ZelDirs, UnopenableErrorLogAnswersZeroButSetsTheFlag) {
  zvt::TempDir dir;
  // A directory in the log's place cannot be opened for appending, even by root.
  ASSERT_TRUE(std::filesystem::create_directory(dir.file("msgerror.txt")));
  InDir in(dir.path());
  EXPECT_EQ(msg_append_error(u"lost\n"), 0);
  EXPECT_EQ(msg_errors_written(), 1);
  EXPECT_EQ(msg_append_error(u"lost again\n"), 0);
  msg_close_error_log();
}
