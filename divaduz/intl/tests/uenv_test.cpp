// Environment variables in Unicode mode.
#include "intl/uenv.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "plat/env.h"
#include "testkit/env.h"

namespace {

class UEnv : public testing::Test {
 protected:
  // The module's own list, which the release frees.
  void TearDown() override { btk_u_env_release(); }
  size_t listed() const {
    size_t n = 0;
    while (btk_u_env_values && btk_u_env_values[n]) ++n;
    return n;
  }
};

TEST_F(UEnv, AsciiValueIsTheLibrarysOwn) {
  SetEnvironmentVariableA("INTL_T_ASCII", "plain");
  char* v = btk_u_getenv(&btk_u_env_values, "INTL_T_ASCII");
  EXPECT_EQ(v, plat::environment_storage("INTL_T_ASCII"));  // the library's own text
  EXPECT_STREQ(v, "plain");
  EXPECT_EQ(listed(), 0u);
  SetEnvironmentVariableA("INTL_T_EMPTY", "");
  EXPECT_STREQ(btk_u_getenv(&btk_u_env_values, "INTL_T_EMPTY"), "");
  EXPECT_EQ(btk_u_getenv(&btk_u_env_values, "INTL_T_UNSET_X"), nullptr);
  EXPECT_EQ(btk_u_getenv(&btk_u_env_values, ""), nullptr);
  EXPECT_EQ(btk_u_getenv(&btk_u_env_values, nullptr), nullptr);
}

TEST_F(UEnv, NonAsciiValuesStayValid) {
  SetEnvironmentVariableW(u"INTL_T_CAFE", u"caf\u00E9 \u4E2D");
  char* first = btk_u_getenv(&btk_u_env_values, "INTL_T_CAFE");
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "caf\xC3\xA9 \xE4\xB8\xAD");
  EXPECT_EQ(listed(), 1u);
  // Unchanged: the same value is handed out again.
  EXPECT_EQ(btk_u_getenv(&btk_u_env_values, "INTL_T_CAFE"), first);
  // Changed: a new value, and the one handed out before still reads as it did.
  SetEnvironmentVariableW(u"INTL_T_CAFE", u"th\u00E9");
  char* second = btk_u_getenv(&btk_u_env_values, "INTL_T_CAFE");
  EXPECT_STREQ(second, "th\xC3\xA9");
  EXPECT_STREQ(first, "caf\xC3\xA9 \xE4\xB8\xAD");
  EXPECT_EQ(listed(), 1u);
  // Non-ASCII names work as well.
  SetEnvironmentVariableW(u"INTL_T_\u00C4", u"\u00FC");
  EXPECT_STREQ(btk_u_getenv(&btk_u_env_values, "INTL_T_\xC3\x84"), "\xC3\xBC");
  EXPECT_EQ(listed(), 2u);
}

TEST_F(UEnv, LongNamesAndValuesLeaveTheStack) {
  const std::u16string name = u"INTL_T_" + std::u16string(300, u'N');
  const std::u16string value = std::u16string(1000, u'\u00E9');
  SetEnvironmentVariableW(name.c_str(), value.c_str());
  std::string narrow_name = "INTL_T_" + std::string(300, 'N');
  char* v = btk_u_getenv(&btk_u_env_values, narrow_name.c_str());
  ASSERT_NE(v, nullptr);
  std::string want;
  for (int i = 0; i < 1000; ++i) want += "\xC3\xA9";
  EXPECT_EQ(std::string(v), want);
}

TEST_F(UEnv, PutenvSetsAndRemoves) {
  EXPECT_EQ(btk_u_putenv(&btk_u_env_values, "INTL_T_PUT=gr\xC3\xBC\xC3\x9F"), 0);
  WCHAR buf[16];
  EXPECT_EQ(GetEnvironmentVariableW(u"INTL_T_PUT", buf, 16), 4u);
  EXPECT_EQ(std::u16string(buf), u"gr\u00FC\u00DF");
  EXPECT_STREQ(btk_u_getenv(&btk_u_env_values, "INTL_T_PUT"), "gr\xC3\xBC\xC3\x9F");
  EXPECT_EQ(btk_u_putenv(&btk_u_env_values, "INTL_T_PUT="), 0);
  EXPECT_EQ(zvt::env_get("INTL_T_PUT"), std::nullopt);
  errno = 0;
  EXPECT_EQ(btk_u_putenv(&btk_u_env_values, "INTL_T_PUT"), -1);
  EXPECT_EQ(errno, EINVAL);
  errno = 0;
  EXPECT_EQ(btk_u_putenv(&btk_u_env_values, "=value"), -1);
  EXPECT_EQ(errno, EINVAL);
  const std::string long_assignment = "INTL_T_LONG=" + std::string(600, 'v');
  EXPECT_EQ(btk_u_putenv_entry(long_assignment.c_str()), 0);
  EXPECT_EQ(zvt::env_get("INTL_T_LONG"), std::optional<std::string>(std::string(600, 'v')));
}

// Values are the environment's bytes: those that are not UTF-8 are neither
// cut nor replaced. A name must be native text; any other is refused
// without touching the environment, however long it is.
TEST_F(UEnv, ValuesKeepTheirBytesAndNamesMustBeText) {
  struct Case {
    std::string assignment;
    int result;           // of btk_u_putenv
    const char* name;     // read back afterwards
    const char* value;    // what it holds, or null when unset
  };
  const std::string long_bad_name(600, '\xFF');
  const std::vector<Case> cases = {
      {"INTL_T_BYTES=caf\xE9 au lait", 0, "INTL_T_BYTES", "caf\xE9 au lait"},
      {"INTL_T_BYTES2=\xFF\xFE\x80 x \xC3", 0, "INTL_T_BYTES2", "\xFF\xFE\x80 x \xC3"},
      {"\xFF\xFE=1", -1, "\xFF\xFE", nullptr},
      {"INTL_T_\xE9=1", -1, "INTL_T_\xE9", nullptr},
      {long_bad_name + "=" + std::string(600, 'v'), -1, long_bad_name.c_str(), nullptr},
  };
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_EQ(btk_u_putenv_entry(c.assignment.c_str()), c.result) << c.assignment;
    if (c.result != 0) {
      EXPECT_EQ(errno, EINVAL) << c.assignment;
    }
    char buf[64] = {};
    const DWORD n = GetEnvironmentVariableA(c.name, buf, sizeof buf);
    if (c.value == nullptr) {
      EXPECT_EQ(n, 0u) << c.assignment;
      EXPECT_EQ(btk_u_getenv_entry(c.name), nullptr) << c.assignment;
    } else {
      EXPECT_EQ(std::string(buf, n), c.value) << c.assignment;
      EXPECT_STREQ(btk_u_getenv_entry(c.name), c.value) << c.assignment;
    }
  }
  // A value from outside comes back as it is, also when it is long.
  const std::string outside = "/opt/caf\xE9/bin:" + std::string(400, '\xE8');
  ASSERT_TRUE(SetEnvironmentVariableA("INTL_T_OUTSIDE", outside.c_str()));
  EXPECT_EQ(std::string(btk_u_getenv_entry("INTL_T_OUTSIDE")), outside);
  for (const char* name : {"INTL_T_BYTES", "INTL_T_BYTES2", "INTL_T_OUTSIDE"}) SetEnvironmentVariableA(name, nullptr);
}

TEST_F(UEnv, ReadersOnSeveralThreadsWhileTheValueChanges) {
  const char* values[] = {"\xC3\xA9t\xC3\xA9", "hiver \xE2\x9D\x84"};
  SetEnvironmentVariableA("INTL_T_SEASON", values[0]);
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> readers;
  std::vector<char*> seen[4];
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&, t] {
      while (!stop.load()) {
        char* v = btk_u_getenv_entry("INTL_T_SEASON");
        if (v == nullptr || (std::strcmp(v, values[0]) != 0 && std::strcmp(v, values[1]) != 0))
          ++bad;
        seen[t].push_back(v);
      }
    });
  }
  for (int i = 0; i < 200; ++i) SetEnvironmentVariableA("INTL_T_SEASON", values[i % 2]);
  stop = true;
  for (auto& r : readers) r.join();
  EXPECT_EQ(bad.load(), 0);
  // Every value handed out on any thread still reads as one of the two.
  for (auto& s : seen)
    for (char* v : s) ASSERT_TRUE(std::strcmp(v, values[0]) == 0 || std::strcmp(v, values[1]) == 0);
  btk_u_env_release();
}

}  // namespace
