// Scratch directories and the scoped environment.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <type_traits>

#include "testkit/child.h"
#include "testkit/env.h"
#include "testkit/tempdir.h"

namespace fs = std::filesystem;

// A copy would remove the same directory a second time, possibly while the other object still uses
// it.
static_assert(!std::is_copy_constructible_v<zvt::TempDir>);
static_assert(!std::is_copy_assignable_v<zvt::TempDir>);

TEST(ZvtTempDir, MadeUniqueUnderTheTemporaryDirectoryAndRemovedWithItsTree) {
  // Holds the path beyond the object's life, for the check after the block.
  std::string kept;
  {
    zvt::TempDir a("kitprefix");
    zvt::TempDir b("kitprefix");
    kept = a.path();
    EXPECT_NE(a.path(), b.path());
    EXPECT_TRUE(fs::is_directory(a.path()));
    // Compared as directories and not as text, since the temporary path may end in a slash or lead
    // through a link.
    EXPECT_TRUE(fs::equivalent(fs::path(a.path()).parent_path(), fs::temp_directory_path()));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(fs::path(a.path()).filename().string().rfind("kitprefix-", 0), 0u) << a.path();
    EXPECT_TRUE(fs::is_empty(a.path()));
    // The length is given because the literal has a zero byte inside; without it the string would
    // end at "x".
    a.write("deep/er/file.bin", std::string("x\0y", 3));
    // Read-only parts must not keep the tree alive.
    fs::permissions(a.file("deep/er"), fs::perms::owner_read | fs::perms::owner_exec);
    // Removing an entry needs write permission on the directory that holds it. Locking both levels
    // blocks the removal of file.bin and of er until the destructor gives permission back.
    fs::permissions(a.file("deep"), fs::perms::owner_read | fs::perms::owner_exec);
  }
  EXPECT_FALSE(fs::exists(kept));
}

TEST(ZvtTempDir, WritesReadsAndNamesFiles) {
  zvt::TempDir dir;
  EXPECT_EQ(dir.file("a/b.txt"), dir.path() + "/a/b.txt");
  EXPECT_FALSE(fs::exists(dir.file("a")));
  // Line ending, zero byte and 0xff must survive unchanged: 4 letters, 2 for the line ending and
  // the 2 odd bytes make 8.
  const std::string bytes("line\r\n\0\xff", 8);
  dir.write("a/b.txt", bytes);
  EXPECT_EQ(dir.read("a/b.txt"), bytes);
  EXPECT_EQ(fs::file_size(dir.file("a/b.txt")), bytes.size());
  dir.write("a/b.txt", "short");  // replaced, not overlaid
  EXPECT_EQ(dir.read("a/b.txt"), "short");
  dir.write("empty", "");
  EXPECT_EQ(dir.read("empty"), "");
  EXPECT_THROW(dir.read("missing"), std::runtime_error);
  dir.write("plain", "x");
  // The parent directory cannot be made here, and the exception comes from the failed write that
  // follows.
  EXPECT_THROW(dir.write("plain/under", "y"), std::runtime_error) << "a file is no directory";
}

// FileText writes when it goes: whole, or added to; a file it cannot write
// fails the test that asked.
TEST(ZvtTempDir, FileTextIsWrittenWhenItGoes) {
  zvt::TempDir dir;
  const std::string path = dir.file("text");
  {
    zvt::FileText text(path);
    text << "port=" << 4711 << std::endl;
    EXPECT_FALSE(fs::exists(path)) << "nothing before it goes";
  }
  EXPECT_EQ(zvt::file_bytes(path), "port=4711\n");
  // The temporary goes at the end of the full expression, so the file is complete before the next
  // line reads it. The second argument asks for appending.
  zvt::FileText(path, true) << 'x' << 2.5;
  EXPECT_EQ(zvt::file_bytes(path), "port=4711\nx2.5");
  zvt::FileText(path) << "again";
  EXPECT_EQ(zvt::file_bytes(path), "again");
  EXPECT_EQ(zvt::file_bytes(dir.file("missing")), "");
  // Unlike TempDir::write, FileText makes no parent directories, so "none" is missing. The macro
  // catches the failure that the destructor adds and keeps this test passing.
  EXPECT_NONFATAL_FAILURE(zvt::FileText(dir.file("none/text")) << "y", "cannot write");
}

TEST(ZvtEnv, GetTellsUnsetFromEmpty) {
  // Starts from a known state, as the variable could come from outside.
  zvt::env_set("ZVT_KIT_A", nullptr);
  EXPECT_EQ(zvt::env_get("ZVT_KIT_A"), std::nullopt);
  zvt::env_set("ZVT_KIT_A", "");
  EXPECT_EQ(zvt::env_get("ZVT_KIT_A"), std::optional<std::string>(""));
  const std::string longer(5000, 'v');  // beyond the first buffer
  zvt::env_set("ZVT_KIT_A", longer.c_str());
  EXPECT_EQ(zvt::env_get("ZVT_KIT_A"), std::optional<std::string>(longer));
  zvt::env_set("ZVT_KIT_A", nullptr);
  // The equals sign separates name and value in the environment, so it cannot be part of a name.
  EXPECT_THROW(zvt::env_set("ZVT=BAD", "x"), std::invalid_argument);
  EXPECT_THROW(zvt::env_set("", "x"), std::invalid_argument);
}

TEST(ZvtEnv, ScopedEnvRestoresValueOrAbsence) {
  struct Case {
    const char* before;  // null: unset
    const char* during;  // null: unset
  };
  // The pairs cover each change between unset, empty and set. The one starting from "" catches a
  // restore that would turn an empty value into an absent one.
  const Case cases[] = {{nullptr, "new"}, {"old", "new"}, {"old", nullptr}, {"", "x"}, {nullptr, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before ? c.before : "(unset)") + " -> " + (c.during ? c.during : "(unset)"));
    zvt::env_set("ZVT_KIT_B", c.before);
    {
      zvt::ScopedEnv outer("ZVT_KIT_B", c.during);
      EXPECT_EQ(zvt::env_get("ZVT_KIT_B"), c.during ? std::optional<std::string>(c.during) : std::nullopt);
      {
        // With a null during value, the inner scope has to put back absence, and the outer one
        // then the value from before.
        zvt::ScopedEnv inner("ZVT_KIT_B", "inner");
        EXPECT_EQ(zvt::env_get("ZVT_KIT_B"), std::optional<std::string>("inner"));
      }
      EXPECT_EQ(zvt::env_get("ZVT_KIT_B"), c.during ? std::optional<std::string>(c.during) : std::nullopt);
    }
    EXPECT_EQ(zvt::env_get("ZVT_KIT_B"), c.before ? std::optional<std::string>(c.before) : std::nullopt);
  }
  // Later tests share this process, so the variable is not left behind.
  zvt::env_set("ZVT_KIT_B", nullptr);
}

// ScopedEnv must change the real process environment, which run_child hands on when it gets no
// changes of its own.
TEST(ZvtEnv, ChildrenSeeTheScopedValue) {
  zvt::ScopedEnv set("ZVT_KIT_C", "seen by sh");
  const zvt::ChildResult r = zvt::run_child({"sh", "-c", "printf %s \"${ZVT_KIT_C-unset}\""});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "seen by sh");
}
