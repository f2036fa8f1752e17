// Child programs.
#include <gtest/gtest.h>

#include <filesystem>

#include "testkit/child.h"
#include "testkit/env.h"

TEST(ZvtChild, CollectsBothOutputsAndTheExitCode) {
  struct Case {
    const char* script;
    int code;
    const char* out;
    const char* err;
  };
  // A child ended by a signal is given as 128 plus the signal's number, as shells do: SIGTERM is
  // 15, so 143. Null outputs mark the case with large output.
  const Case cases[] = {
      {"printf out; printf err >&2; exit 3", 3, "out", "err"},
      {"exit 0", 0, "", ""},
      {"kill -TERM $$", 128 + 15, "", ""},
      {"head -c 300000 /dev/zero | tr '\\0' o; head -c 300000 /dev/zero | tr '\\0' e >&2", 0, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const zvt::ChildResult r = zvt::run_child({"sh", "-c", c.script});
    EXPECT_EQ(r.exit_code, c.code);
    if (c.out != nullptr) {
      EXPECT_EQ(r.out, c.out);
      EXPECT_EQ(r.err, c.err);
    } else {  // both outputs at once, each far beyond a pipe's size
      // Reading standard output to its end first would hang: the child cannot finish, and so close
      // it, while it is blocked on a full standard error.
      EXPECT_EQ(r.out, std::string(300000, 'o'));
      EXPECT_EQ(r.err, std::string(300000, 'e'));
    }
  }
}

TEST(ZvtChild, ArgumentsArriveUnchanged) {
  const std::vector<std::string> args = {"two words", "quote\"d", "back\\slash\\", "", "$HOME", "\xc3\xa9\xff"};
  // The last "sh" becomes $0, so the test's arguments start at $1, where the for loop begins. The
  // brackets keep the empty argument visible as "[]".
  std::vector<std::string> argv = {"sh", "-c", "for a; do printf '[%s]' \"$a\"; done", "sh"};
  argv.insert(argv.end(), args.begin(), args.end());
  const zvt::ChildResult r = zvt::run_child(argv);
  std::string expected;
  for (const std::string& a : args) expected += "[" + a + "]";
  EXPECT_EQ(r.out, expected);
}

TEST(ZvtChild, FeedsStandardInput) {
  // More than a pipe holds by default, so for cat the feeding and the collecting have to overlap:
  // it stops reading once its own output is full.
  const std::string big(200000, 'i');
  EXPECT_EQ(zvt::run_child({"cat"}, {}, "line 1\nline 2\n").out, "line 1\nline 2\n");
  EXPECT_EQ(zvt::run_child({"cat"}, {}, big).out, big);
  EXPECT_EQ(zvt::run_child({"wc", "-c"}).out.find('0'), 0u) << "no input: an empty one";
  // A child that never reads its input still ends the run.
  EXPECT_EQ(zvt::run_child({"true"}, {}, big).exit_code, 0);
}

TEST(ZvtChild, EnvironmentChangesReachTheChildOnly) {
  zvt::ScopedEnv a("ZVT_KIT_SET", "parent");
  zvt::ScopedEnv b("ZVT_KIT_GONE", "parent");
  // The form ${NAME-unset} prints "unset" only for a variable that does not exist; an empty one
  // would print as nothing.
  const char* script = "printf '%s|%s|%s' \"${ZVT_KIT_SET-unset}\" \"${ZVT_KIT_GONE-unset}\" \"${ZVT_KIT_NEW-unset}\"";
  EXPECT_EQ(zvt::run_child({"sh", "-c", script}).out, "parent|parent|unset");
  // An entry is split at its first equals sign, so the value here is "child=value". A bare name
  // removes the variable. Entries apply in order: ZVT_KIT_NEW is set and then removed, while below
  // ZVT_KIT_GONE is removed and then set.
  const zvt::ChildResult r = zvt::run_child(
      {"sh", "-c", script}, {"ZVT_KIT_SET=child=value", "ZVT_KIT_GONE", "ZVT_KIT_NEW=x", "ZVT_KIT_NEW"});
  EXPECT_EQ(r.out, "child=value|unset|unset") << r.err;
  EXPECT_EQ(zvt::run_child({"sh", "-c", script}, {"ZVT_KIT_GONE", "ZVT_KIT_GONE=back"}).out,
            "parent|back|unset");
  // The parent's own environment must be as it was before the runs.
  EXPECT_EQ(zvt::env_get("ZVT_KIT_SET"), std::optional<std::string>("parent"));
  EXPECT_EQ(zvt::env_get("ZVT_KIT_NEW"), std::nullopt);
}

// The exit code -1 stands for a program that could not be started, with its name in err, and -2
// for one that ran out of time.
TEST(ZvtChild, MissingProgramAndTimeout) {
  zvt::ChildResult r = zvt::run_child({"/nonexistent/zvt-program"});
  EXPECT_EQ(r.exit_code, -1);
  EXPECT_NE(r.err.find("/nonexistent/zvt-program"), std::string::npos) << r.err;
  r = zvt::run_child({"/nonexistent/zvt-program"}, {"X=1"});
  EXPECT_EQ(r.exit_code, -1) << "with an environment of its own too";
  // With exec, sleep takes the shell's place, so ending the child ends the only process holding
  // the output open. What was printed before the limit is still returned.
  r = zvt::run_child({"sh", "-c", "printf before; exec sleep 30"}, {}, {}, 300);
  EXPECT_EQ(r.exit_code, -2);
  EXPECT_EQ(r.out, "before");
  // An empty command line counts as a program that did not start.
  EXPECT_EQ(zvt::run_child({}).exit_code, -1);
}

TEST(ZvtChild, SelfAndBuildPaths) {
  const std::string self = zvt::self_exe();
  // Tied to the test program's name and place in the build tree; renaming the target breaks this
  // test.
  EXPECT_EQ(std::filesystem::path(self).filename(), "testkit_tests");
  EXPECT_EQ(self, std::filesystem::canonical(zvt::build_path("testkit/testkit_tests")).string());
  EXPECT_TRUE(std::filesystem::exists(zvt::build_path("CMakeCache.txt")));
  // Listing prints the names without running them, so this test does not start itself over and
  // over.
  const zvt::ChildResult r = zvt::run_child({self, "--gtest_list_tests", "--gtest_filter=ZvtChild.*"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("SelfAndBuildPaths"), std::string::npos) << r.out;
}
