// Background commands: the safe command line, and real detached children
// (through /bin/sh and directly) reporting what they were given to a file.
#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fileaccess/zelbackground.h"
#include "rtlcore/memmgr.h"
#include "testkit/env.h"
#include "testkit/eventually.h"
#include "testkit/tempdir.h"

namespace {

namespace fs = std::filesystem;

std::string own_stat_field(const std::string& pid, int field) {
  std::istringstream in(zvt::file_bytes("/proc/" + pid + "/stat"));
  std::string word;
  // The name (field 2) holds no blank for our programs.
  for (int i = 1; i <= field && in >> word; ++i) {
  }
  return word;
}

// A stand-in in a folder whose name holds a blank: writes its directory,
// session, process id and arguments (NUL-separated) to the file named
// first, then renames it into place so that a reader never sees half.
class BackgroundChildren : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new zvt::TempDir("zvbg");
    program_ = dir_->file("with blank/report");
    dir_->write("with blank/report",
                "#!/bin/sh\n"
                "out=\"$1\"; shift\n"
                "read -r stat < /proc/$$/stat\n"
                "set -f\n"
                "{ pwd; printf '\\0'; echo \"$stat\" | cut -d' ' -f6; printf '\\0'; echo $$; printf '\\0';\n"
                "  for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > \"$out.part\"\n"
                "mv \"$out.part\" \"$out\"\n");
    fs::permissions(program_, fs::perms::owner_all);
    fs::create_directory(dir_->file("work"));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  struct Report {
    std::string directory, session, pid;
    std::vector<std::string> args;
  };

  // Waits for the stand-in's report.
  static bool wait_report(const std::string& path, Report& r) {
    if (!zvt::eventually([&] { return fs::exists(path); })) return false;
    std::vector<std::string> parts;
    std::string all = zvt::file_bytes(path), cur;
    for (char c : all) {
      if (c == 0) {
        parts.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    if (parts.size() < 3) return false;
    auto trim = [](std::string s) {
      while (!s.empty() && s.back() == '\n') s.pop_back();
      return s;
    };
    r.directory = trim(parts[0]);
    r.session = trim(parts[1]);
    r.pid = trim(parts[2]);
    r.args.assign(parts.begin() + 3, parts.end());
    return true;
  }

  static zvt::TempDir* dir_;
  static std::string program_;
};
zvt::TempDir* BackgroundChildren::dir_ = nullptr;
std::string BackgroundChildren::program_;

TEST_F(BackgroundChildren, QuotePathAndCommand) {
  char* out = nullptr;
  struct PathCase {
    std::string in, want;
  } paths[] = {
      {"/bin/true", "/bin/true"},
      {"/a b/c", "\"/a b/c\""},
      {"/a \"b\"/c", "/a \"b\"/c"},
  };
  for (const auto& c : paths) {
    ASSERT_EQ(zel_quote_path(c.in.c_str(), &out), 0);
    EXPECT_EQ(std::string(out), c.want) << c.in;
    freemem(out);
  }
  EXPECT_EQ(zel_quote_path("x", nullptr), 2);

  const std::string folder = dir_->file("with blank");
  struct CommandCase {
    std::string in, want;
  } commands[] = {
      {program_ + " one", "\"" + program_ + "\" one"},
      {program_ + " one  two", "\"" + program_ + "\" one  two"},
      {program_, "\"" + program_ + "\""},
      {"\"" + program_ + "\" one", "\"" + program_ + "\" one"},
      {folder + " x", folder + " x"},  // a directory is not runnable
      {"/no/such thing", "/no/such thing"},
      {"plain", "plain"},
  };
  for (const auto& c : commands) {
    ASSERT_EQ(zel_quote_command(c.in.c_str(), &out), 0);
    EXPECT_EQ(std::string(out), c.want) << c.in;
    freemem(out);
  }
  EXPECT_TRUE(zel_is_runnable_file(program_.c_str()));
  EXPECT_FALSE(zel_is_runnable_file(folder.c_str()));
  EXPECT_FALSE(zel_is_runnable_file(dir_->file("missing").c_str()));
}

TEST_F(BackgroundChildren, ShellValuesNeverBecomeSyntax) {
  const std::string marker = dir_->file("M");
  const std::vector<std::string> values = {
      "$(touch " + marker + ")", ";touch " + marker, "`touch " + marker + "`", "it's \"x\"", "", "a\\", "*",
  };
  const std::string out = dir_->file("shell.out");
  // The same values in bare, double-quoted and single-quoted places.
  ASSERT_NE(zel_exec_background_shell("%s %s %s %s %s \"%s\" '%s' %s-%d %s%s", program_.c_str(), out.c_str(),
                                      values[0].c_str(), values[1].c_str(), values[2].c_str(), values[3].c_str(),
                                      values[4].c_str(), values[5].c_str(), 42, values[6].c_str(), values[3].c_str()),
            0);
  Report r;
  ASSERT_TRUE(wait_report(out, r));
  const std::vector<std::string> want = {values[0], values[1], values[2],           values[3],
                                         values[4], "a\\-42",  "*it's \"x\""};
  EXPECT_EQ(r.args, want);
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(BackgroundChildren, ChildIsDetachedAndNeverOurZombie) {
  const std::string out = dir_->file("detached.out");
  ASSERT_NE(zel_exec_background_shell("%s %s", program_.c_str(), out.c_str()), 0);
  Report r;
  ASSERT_TRUE(wait_report(out, r));
  EXPECT_NE(r.session, own_stat_field("self", 6));
  // Once it ends it is not left to us to reap.
  // The child may end while its status is read: a read that fails means it is gone.
  EXPECT_TRUE(zvt::eventually([&] {
    try {
      return own_stat_field(r.pid, 4) != own_stat_field("self", 1);
    } catch (const std::exception&) {
      return true;
    }
  }));
}

TEST_F(BackgroundChildren, DirectStartKeepsValuesWholeAndUsesTmp) {
  const std::string out = dir_->file("direct.out");
  const std::string work = dir_->file("work");
  const std::string odd = "it's \"x\" a\\\\\" \\";
  {
    zvt::ScopedEnv tmp("TMP", work.c_str());
    ASSERT_NE(zel_start_background_process("%s %s --v=%s \"q %s\" %d", program_.c_str(), out.c_str(), odd.c_str(),
                                           "in", 7),
              0);
  }
  Report r;
  ASSERT_TRUE(wait_report(out, r));
  EXPECT_EQ(r.directory, work);
  const std::vector<std::string> want = {"--v=" + odd, "q in", "7"};
  EXPECT_EQ(r.args, want);

  // Without TMP (or with one that is no writable directory) the child
  // keeps our directory.
  for (const char* tmp : {static_cast<const char*>(nullptr), "/no/such/dir"}) {
    const std::string out2 = dir_->file(std::string("direct2") + (tmp ? "b" : "a") + ".out");
    zvt::ScopedEnv env("TMP", tmp);
    ASSERT_NE(zel_start_background_process("%s %s", program_.c_str(), out2.c_str()), 0);
    ASSERT_TRUE(wait_report(out2, r));
    EXPECT_EQ(r.directory, fs::current_path().string());
  }
}

TEST_F(BackgroundChildren, LiteralProgramPathWithBlankAndFailures) {
  const std::string out = dir_->file("literal.out");
  const std::string command = program_ + " " + out + " one";
  ASSERT_NE(zel_exec_background(command.c_str(), false, false), 0);
  Report r;
  ASSERT_TRUE(wait_report(out, r));
  EXPECT_EQ(r.args, std::vector<std::string>{"one"});

  // The format's own text ahead of the first value is made safe too.
  const std::string format = program_ + " %s two";
  const std::string out2 = dir_->file("literal2.out");
  ASSERT_NE(zel_exec_background_shell(format.c_str(), out2.c_str()), 0);
  ASSERT_TRUE(wait_report(out2, r));
  EXPECT_EQ(r.args, std::vector<std::string>{"two"});

  EXPECT_EQ(zel_start_background_process("%s", dir_->file("missing").c_str()), 0);
  EXPECT_EQ(zel_exec_background_shell("%n x", nullptr), 0);
  EXPECT_EQ(zel_exec_background_shell("%", 1), 0);
  const std::string huge(3000, 'a');
  EXPECT_EQ(zel_exec_background_shell("echo %s", huge.c_str()), 0);
}

}  // namespace
