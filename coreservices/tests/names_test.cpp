#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "coreservices/names.h"
#include "coreservices/notify.h"
#include "coreservices/spath.h"
#include "coreservices/zelfunc.h"
#include "cs_test_support.h"
#include "testkit/env.h"
#include "testkit/fatal.h"

namespace {

using ::testing::HasSubstr;

TEST(NamePrefix, DefaultAndDirectoryVariable) {
  EXPECT_STREQ(zel_name_prefix(), "ZEL");
  EXPECT_STREQ(zel_directory_variable(), "ZEL_DIRECTORY");
}

TEST(NamePrefix, SetPrefixIsUpperCasedInTheVariableName) {
  ZVT_IN_FRESH_PROCESS({
    zvt::env_set("ABC_DIRECTORY", nullptr);
    EXPECT_EQ(zel_system_directory_init("ABC"), 1);
    EXPECT_STREQ(zel_directory_variable(), "ABC_DIRECTORY");
    EXPECT_EQ(zel_system_directory_init("abc"), 1);
    EXPECT_STREQ(zel_name_prefix(), "abc");
    EXPECT_STREQ(zel_directory_variable(), "ABC_DIRECTORY");
    // The rotating buffers keep an earlier answer for a while.
    const char* first = zel_directory_variable();
    zel_system_directory_init("XY");
    const char* second = zel_directory_variable();
    EXPECT_STREQ(first, "ABC_DIRECTORY");
    EXPECT_STREQ(second, "XY_DIRECTORY");
  });
}

TEST(SystemDirectory, FromTheVariableOfThePrefix) {
  ZVT_IN_FRESH_PROCESS({
    zvt::env_set("ZEL_DIRECTORY", "/inst/zelvo/");
    zvt::env_set("ABC_DIRECTORY", "/inst/abc/");
    EXPECT_EQ(std::u16string(zel_system_directory()), u"/inst/zelvo/");
    EXPECT_EQ(zel_system_directory_init("abc"), 1);
    EXPECT_EQ(std::u16string(zel_system_directory()), u"/inst/abc/");
    EXPECT_EQ(std::u16string(zel_search_component_get_path(u"system_directory")), u"/inst/abc/");
    // Without its variable a prefix leaves the component as it was.
    zvt::env_set("ABC_DIRECTORY", nullptr);
    EXPECT_EQ(zel_system_directory_init(nullptr), 1);
    EXPECT_EQ(std::u16string(zel_system_directory()), u"/inst/abc/");
  });
}

TEST(SystemDirectory, FallsBackToTheDefaultPrefix) {
  ZVT_IN_FRESH_PROCESS({
    zvt::env_set("ZEL_DIRECTORY", "/inst/zelvo/");
    zvt::env_set("QQ_DIRECTORY", nullptr);
    zel_system_directory_init("QQ");
    EXPECT_EQ(std::u16string(zel_system_directory()), u"/inst/zelvo/");
    EXPECT_STREQ(zel_name_prefix(), "ZEL");
  });
}

TEST(SystemDirectory, MissingEndsTheProgramWithStatus4) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        zvt::env_set("ZEL_DIRECTORY", nullptr);
        zel_system_directory();
      },
      ::testing::ExitedWithCode(4), "system directory not found, \\(check configuration\\)");
}

TEST(InternalNameHooks, FixedAnswersWhenUnbound) {
  WCHAR buffer[260] = u"x";
  EXPECT_EQ(zfainame_get_real_zfa(nullptr, nullptr), 1);
  EXPECT_EQ(zfainame_get_internal_name_zfa(nullptr, nullptr), 0);
  EXPECT_EQ(get_real_name_from_iname_w_case(u"zfainame://a", buffer, 260, 56, 1), 0);
  EXPECT_EQ(iname_uses_default_namespace(u"a"), 1);
  EXPECT_EQ(is_zorv_internal_name(u"zfainame://a"), 0);
  EXPECT_EQ(should_use_zorv_internal_name(u"/a.prt", -1), 0);
  EXPECT_EQ(zfa_other_server_message_id(), 14962764);
}

int g_calls = 0;
std::u16string g_last_name;
int fake_is_internal(const WCHAR* name) {
  ++g_calls;
  g_last_name = name;
  return 7;
}
int fake_real_name(const WCHAR* name, WCHAR* buffer, int size, int flags, int keep) {
  ++g_calls;
  g_last_name = name;
  buffer[0] = u'r';
  buffer[1] = 0;
  return size + flags + keep;
}
int fake_should_use(const WCHAR*, int flags) { return flags == -1 ? 5 : 6; }
int fake_real_zfa(Zfa* in, Zfa** out) {
  *out = in;
  return 0;
}

TEST(InternalNameHooks, BoundHooksGetTheArgumentsUnchanged) {
  ZVT_IN_FRESH_PROCESS({
    zel_bind("is_zorv_internal_name", reinterpret_cast<zel_function>(fake_is_internal));
    zel_bind("get_real_name_from_iname_w_case", reinterpret_cast<zel_function>(fake_real_name));
    zel_bind("should_use_zorv_internal_name", reinterpret_cast<zel_function>(fake_should_use));
    zel_bind("zfainame_get_real_zfa", reinterpret_cast<zel_function>(fake_real_zfa));
    EXPECT_EQ(is_zorv_internal_name(u"zfainame://w/a.prt"), 7);
    EXPECT_EQ(g_last_name, u"zfainame://w/a.prt");
    WCHAR buffer[260];
    EXPECT_EQ(get_real_name_from_iname_w_case(u"n", buffer, 260, 56, 1), 317);
    EXPECT_EQ(std::u16string(buffer), u"r");
    EXPECT_EQ(should_use_zorv_internal_name(u"/a", -1), 5);
    int marker = 0;
    Zfa* in = reinterpret_cast<Zfa*>(&marker);
    Zfa* out = nullptr;
    EXPECT_EQ(zfainame_get_real_zfa(in, &out), 0);
    EXPECT_EQ(out, in);
    // Unbound ones still answer their fixed values.
    EXPECT_EQ(iname_uses_default_namespace(u"a"), 1);
  });
}

TEST(InternalNameHooks, ABindingAfterTheFirstUseIsNeverSeen) {
  ZVT_IN_FRESH_PROCESS({
    EXPECT_EQ(is_zorv_internal_name(u"a"), 0);
    zel_bind("is_zorv_internal_name", reinterpret_cast<zel_function>(fake_is_internal));
    EXPECT_EQ(is_zorv_internal_name(u"a"), 0);
    EXPECT_EQ(g_calls, 0);
  });
}

TEST(ZipSlots, EmptySlotsAnswer13) {
  EXPECT_EQ(zfa_zip_available(), 0);
  EXPECT_EQ(zfa_zip_open(nullptr, nullptr), 13);
  EXPECT_EQ(zfa_zip_close(nullptr), 13);
}

std::vector<int> g_seen_modes;
void on_input_mode(int, void* user_data) {
  g_seen_modes.push_back(zel_get_input_mode() * 100 + *static_cast<int*>(user_data));
}

TEST(Modes, InputModeNotifiesOnlyOnChange) {
  g_seen_modes.clear();
  int key = zel_input_mode_notify_key();
  ASSERT_GE(key, 0);
  EXPECT_EQ(zel_input_mode_notify_key(), key);
  static int user = 7;
  ASSERT_GE(zel_notification_add(key, 0, on_input_mode, &user, nullptr), 0);
  EXPECT_EQ(zel_get_input_mode(), 0);
  zel_set_input_mode(0);
  EXPECT_TRUE(g_seen_modes.empty());
  zel_set_input_mode(3);
  zel_set_input_mode(3);
  zel_set_input_mode(1);
  EXPECT_EQ(g_seen_modes, (std::vector<int>{307, 107}));
  EXPECT_EQ(zel_get_input_mode(), 1);
  zel_notification_remove_func(key, 0, on_input_mode);
  zel_set_input_mode(0);
}

TEST(Modes, DataFileMode) {
  EXPECT_EQ(zel_get_data_file_mode(), 0);
  EXPECT_EQ(zel_set_data_file_mode(2), 0);
  EXPECT_EQ(zel_set_data_file_mode(5), 2);
  EXPECT_EQ(zel_get_data_file_mode(), 5);
  EXPECT_EQ(zel_set_data_file_mode(0), 5);
  EXPECT_EQ(zel_get_data_file_flag(), 0);
}

}  // namespace
