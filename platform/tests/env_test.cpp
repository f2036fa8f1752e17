/*
 * Checks the environment calls in their wide and narrow forms against each other, the C library,
 * and child processes. Text is UTF-8 in the environment and UTF-16 in the wide calls, and the
 * tests pin down what the returned sizes count, how a missing variable differs from an empty one,
 * and which names are refused. The variables belong to the whole process, so the tests use names
 * of their own.
 */
#include <gtest/gtest.h>

#include <errno.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <string>
#include <thread>
#include <vector>

#include "plat/env.h"
#include "plat/error.h"
#include "plat/text.h"
#include "test_util.h"

namespace {

TEST(Environment, WideAndNarrowRoundTripWithNonAsciiText) {
  const std::u16string value = u"Grüße € \U0001D11E ok";
  ASSERT_TRUE(SetEnvironmentVariableW(u"ZV_TÉST", value.c_str()));
  // The narrow form and the C library see UTF-8.
  const std::string utf8 = plat::to_utf8(value);
  EXPECT_EQ(std::string(plat::environment_storage("ZV_T\xC3\x89ST")), utf8);
  char a[256];
  EXPECT_EQ(GetEnvironmentVariableA("ZV_T\xC3\x89ST", a, sizeof a), utf8.size());
  EXPECT_EQ(std::string(a), utf8);
  // A child program sees the same bytes (under a name the shell passes on).
  ASSERT_TRUE(SetEnvironmentVariableW(u"ZV_TEST_VALUE", value.c_str()));
  EXPECT_EQ(run_capture("printenv ZV_TEST_VALUE"), utf8 + "\n");

  WCHAR w[64];
  // The wide result counts UTF-16 units, so the character beyond U+FFFF counts as two; the narrow
  // result above counts bytes.
  EXPECT_EQ(GetEnvironmentVariableW(u"ZV_TÉST", w, 64), value.size());
  EXPECT_EQ(std::u16string(w), value);

  // The first three bytes are the euro sign and 0xFF can't occur in UTF-8, so two units come back.
  ASSERT_TRUE(SetEnvironmentVariableA("ZV_NARROW", "\xE2\x82\xAC\xFF"));  // a stray byte reads as U+FFFD
  EXPECT_EQ(GetEnvironmentVariableW(u"ZV_NARROW", w, 64), 2u);
  EXPECT_EQ(std::u16string(w), u"€\uFFFD");
}

TEST(Environment, SizesAndMissingVariables) {
  ASSERT_TRUE(SetEnvironmentVariableW(u"ZV_TEN", u"0123456789"));
  WCHAR w[16];
  w[0] = u'#';
  // Ten characters need 11 places with the zero. A size of 10 is too short and returns the 11
  // needed; a size of 11 fits and returns the 10 copied.
  EXPECT_EQ(GetEnvironmentVariableW(u"ZV_TEN", w, 10), 11u);
  EXPECT_EQ(w[0], u'#') << "a short buffer is left alone";
  EXPECT_EQ(GetEnvironmentVariableW(u"ZV_TEN", w, 11), 10u);
  EXPECT_EQ(GetEnvironmentVariableW(u"ZV_TEN", nullptr, 0), 11u);
  char a[16];
  EXPECT_EQ(GetEnvironmentVariableA("ZV_TEN", a, 10), 11u);
  EXPECT_EQ(GetEnvironmentVariableA("ZV_TEN", a, 11), 10u);

  SetLastError(0);
  EXPECT_EQ(GetEnvironmentVariableW(u"ZV_NOT_SET_ANYWHERE", w, 16), 0u);
  EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);

  ASSERT_TRUE(SetEnvironmentVariableA("ZV_EMPTY", ""));
  // A result of 0 can mean empty or missing, and only the last error tells which. It starts as
  // another error here, so the call itself has to set it to success.
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(GetEnvironmentVariableA("ZV_EMPTY", a, sizeof a), 0u);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "set but empty is not missing";
  EXPECT_EQ(a[0], 0);

  ASSERT_TRUE(SetEnvironmentVariableW(u"ZV_TEN", nullptr));
  EXPECT_EQ(plat::environment_storage("ZV_TEN"), nullptr);
  EXPECT_EQ(GetEnvironmentVariableA("ZV_TEN", a, sizeof a), 0u);
  EXPECT_TRUE(SetEnvironmentVariableA("ZV_TEN", nullptr)) << "removing a missing variable is fine";

  for (const char* bad : {"", "A=B"}) {
    SetLastError(0);
    EXPECT_FALSE(SetEnvironmentVariableA(bad, "x"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_FALSE(SetEnvironmentVariableW(nullptr, u"x"));
  EXPECT_EQ(GetEnvironmentVariableA("A=B", a, sizeof a), 0u);
}

TEST(Environment, ConcurrentReadsAndWrites) {
  std::vector<std::thread> threads;
  // Each thread has a variable of its own, so it must read back exactly what it just wrote while
  // the others change the same environment.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      std::string name = "ZV_CONC_" + std::to_string(t);
      char buf[64];
      for (int i = 0; i < 2000; ++i) {
        std::string v = std::to_string(i);
        ASSERT_TRUE(SetEnvironmentVariableA(name.c_str(), v.c_str()));
        ASSERT_EQ(GetEnvironmentVariableA(name.c_str(), buf, sizeof buf), v.size());
        ASSERT_EQ(std::string(buf), v);
      }
    });
  for (auto& t : threads) t.join();
}

// The kernel is the judge: a child starts with one variable of exactly the
// limit (its terminating zero included) and not with one byte more.
TEST(Environment, OneVariableOfTheLimitStartsAChildAndNoLonger) {
  const size_t limit = plat::environment_string_limit();
  EXPECT_GE(limit, 32u * 4096u);
  for (size_t length : {limit - 1, limit}) {  // of the text, without its zero
    // The name and equals sign take 7 bytes. A text of limit - 1 fills the limit with its zero and
    // must start; a text of limit is one byte over and must fail.
    std::string variable = "ZV_BIG=" + std::string(length - 7, 'x');
    char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
    char* envp[] = {variable.data(), nullptr};
    pid_t pid = -1;
    // posix_spawn returns the error number itself, so errno isn't looked at.
    const int rc = posix_spawn(&pid, "/bin/true", nullptr, nullptr, argv, envp);
    if (length + 1 <= limit) {
      ASSERT_EQ(rc, 0) << length;
      int status = 0;
      waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << length;
    } else {
      EXPECT_EQ(rc, E2BIG) << length;
    }
  }
}

}  // namespace
