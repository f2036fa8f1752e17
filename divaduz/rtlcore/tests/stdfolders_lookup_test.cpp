/*
 * Checks the narrow and wide getters of the standard folders: which environment variable decides a
 * name, what it falls back to, and when a kept answer is made again. A case that asks for folders
 * first clears the environment, sets the variables it is about, and then compares both forms of
 * the answer. The order matters because a successful lookup is kept, so a variable set after it
 * has no effect until the module exit. The table of getters by id is only compared by address.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "rtlcore/modreg.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/stdfolders.h"
#include "rtlcore/wrappers.h"
#include "test_support.h"
#include "testkit/env.h"

// The folders are looked up once per process: every case runs in a fresh
// one with the environment it describes.

namespace {

// Turns each byte into one UTF-16 unit, which is right for ASCII only; the folder names expected
// here are ASCII.
std::u16string wide(const char* s) { return std::u16string(s, s + std::strlen(s)); }

// The environment of a plain user session, without the Windows variables.
void plain_environment(const char* home) {
  // Values inherited from the session that runs the tests would otherwise decide some lookups. A
  // case sets again only the variables it is about.
  for (const char* name : {"HOMEDRIVE", "HOMEPATH", "TMP", "TEMP", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                           "XDG_CONFIG_DIRS"})
    zvt::env_set(name, nullptr);
  if (home != nullptr) {
    zvt::env_set("HOME", home);
  } else {
    zvt::env_set("HOME", nullptr);
  }
}

// Both getters must answer a string, if only an empty one, because building a std::string from a
// null pointer is undefined.
void expect_folder(const char* (*narrow)(), const WCHAR* (*wide_getter)(), const std::string& want) {
  EXPECT_EQ(std::string(narrow()), want);
  EXPECT_EQ(std::u16string(wide_getter()), wide(want.c_str()));
}

}  // namespace

TEST(StdFolders, LinuxNamesOfTheShellFolders) {
  ZVT_IN_FRESH_PROCESS({
    plain_environment("/home/zoe");
    expect_folder(btk_dir_windows, btk_wdir_windows, "/usr");
    expect_folder(btk_dir_system, btk_wdir_system, "/usr/lib");
    expect_folder(btk_dir_system_x86, btk_wdir_system_x86, "/usr/lib");
    expect_folder(btk_dir_program_files, btk_wdir_program_files, "/opt");
    expect_folder(btk_dir_program_files_native, btk_wdir_program_files_native, "/opt");
    expect_folder(btk_dir_common_files, btk_wdir_common_files, "/usr/share");
    expect_folder(btk_dir_common_files_native, btk_wdir_common_files_native, "/usr/share");
    expect_folder(btk_dir_appdata, btk_wdir_appdata, "/home/zoe/.config");
    expect_folder(btk_dir_local_appdata, btk_wdir_local_appdata, "/home/zoe/.local/share");
    expect_folder(btk_dir_common_appdata, btk_wdir_common_appdata, "/etc/xdg");
    expect_folder(btk_dir_home, btk_wdir_home, "/home/zoe");
    // The strings are kept: every call returns the same one.
    EXPECT_EQ(btk_dir_home(), btk_dir_home());
  });
}

TEST(StdFolders, XdgVariables) {
  // XDG_CONFIG_DIRS splits at the colons into "etc/rel", an empty entry, "/etc/site" and
  // "/etc/xdg". The first two are not absolute, so "/etc/site" is the answer, and the later entry
  // is not used.
  ZVT_IN_FRESH_PROCESS({
    plain_environment("/home/zoe");
    zvt::env_set("XDG_CONFIG_HOME", "relative/config");  // not absolute: ignored
    zvt::env_set("XDG_DATA_HOME", "/data/zoe");
    zvt::env_set("XDG_CONFIG_DIRS", "etc/rel::/etc/site:/etc/xdg");
    EXPECT_STREQ(btk_dir_appdata(), "/home/zoe/.config");
    EXPECT_STREQ(btk_dir_local_appdata(), "/data/zoe");
    EXPECT_STREQ(btk_dir_common_appdata(), "/etc/site");
  });
}

TEST(StdFolders, HomeFolder) {
  // The Windows pair comes before HOME, but only when it is complete: "C:" and "\Users\zoe" are
  // joined as they stand, while a drive without a path is dropped and HOME decides.
  const struct {
    const char* drive;
    const char* path;
    const char* home;
    const char* want;
  } cases[] = {
      {"C:", "\\Users\\zoe", "/home/zoe", "C:\\Users\\zoe"},
      {"C:", nullptr, "/home/zoe", "/home/zoe"},     // HOMEPATH unset
      {nullptr, nullptr, nullptr, "/cfg/zoe"},       // no home: the application-data folder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    // The configuration and data folders get different values, so the row without a home shows
    // which of the two is the fallback.
    ZVT_IN_FRESH_PROCESS({
      plain_environment(c.home);
      zvt::env_set("XDG_CONFIG_HOME", "/cfg/zoe");
      zvt::env_set("XDG_DATA_HOME", "/data/zoe");
      if (c.drive != nullptr) zvt::env_set("HOMEDRIVE", c.drive);
      if (c.path != nullptr) zvt::env_set("HOMEPATH", c.path);
      expect_folder(btk_dir_home, btk_wdir_home, c.want);
    });
  }
}

TEST(StdFolders, TemporaryFolder) {
  // The leading slash keeps the value absolute, so its length is the only thing that sets it apart
  // from the values that are accepted.
  const std::string long_value = "/" + std::string(260, 't');
  // TMP is asked before TEMP, as the first row shows by setting both. The test creates neither
  // folder; the name is expected as it was given.
  const struct {
    const char* tmp;
    const char* temp;
    const char* want;  // null: the working directory
  } cases[] = {
      {"/tmp/a", "/tmp/b", "/tmp/a"},
      {nullptr, "/tmp/b", "/tmp/b"},
      {long_value.c_str(), "/tmp/b", "/tmp/b"},  // 261 characters are passed over
      {nullptr, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want != nullptr ? c.want : "(working directory)");
    // The child moves to the root directory, which gives the row without TMP and TEMP a known
    // answer.
    ZVT_IN_FRESH_PROCESS({
      plain_environment("/home/zoe");
      if (c.tmp != nullptr) zvt::env_set("TMP", c.tmp);
      if (c.temp != nullptr) zvt::env_set("TEMP", c.temp);
      std::filesystem::current_path("/");
      expect_folder(btk_dir_temp, btk_wdir_temp, c.want != nullptr ? c.want : "/");
    });
  }
}

TEST(StdFolders, InitialDirectoryIsTheOneAtTheStart) {
  // rtlcore_acquire is the start that counts: the directory is /usr at that call and changes only
  // afterwards. The expected name is read back from the system, because the path reported there
  // can differ from "/usr" if that is a link. The getters are asked before the release, while the
  // run time is still in use.
  ZVT_IN_FRESH_PROCESS({
    plain_environment("/home/zoe");
    std::filesystem::current_path("/usr");
    const std::string at_start = std::filesystem::current_path().string();
    rtlcore_acquire();
    std::filesystem::current_path("/");
    expect_folder(btk_dir_initial, btk_wdir_initial, at_start);
    rtlcore_release();
  });
}

TEST(StdFolders, ALookupThatFailsIsRepeated) {
  // Without HOME even the Windows folder comes back empty, although its name does not depend on
  // HOME: one missing folder fails the whole lookup. That failure must not be kept, or the calls
  // made after HOME is set would still answer empty strings.
  ZVT_IN_FRESH_PROCESS({
    plain_environment(nullptr);  // the application-data folders cannot be named
    EXPECT_STREQ(btk_dir_windows(), "");
    EXPECT_EQ(std::u16string(btk_wdir_windows()), u"");
    EXPECT_STREQ(btk_dir_home(), "");
    zvt::env_set("HOME", "/home/zoe");
    EXPECT_STREQ(btk_dir_windows(), "/usr");
    EXPECT_STREQ(btk_dir_home(), "/home/zoe");
  });
}

TEST(StdFolders, GettersById) {
  for (int id = 0; id < BTK_DIR_IDS; ++id) {
    // Ids 9 to 12 and 14 to 19 have no getter, and both tables hold null there, so code that goes
    // by id has to test the entry before it calls it.
    bool used = id <= 8 || id == 13 || id >= 20;
    EXPECT_EQ(btk_dir_by_id[id] != nullptr, used) << id;
    EXPECT_EQ(btk_wdir_by_id[id] != nullptr, used) << id;
  }
  // No getter is called here, so no folder is looked up in the test program itself, and no fresh
  // process is needed.
  EXPECT_EQ(btk_dir_by_id[13], &btk_dir_common_appdata);
  EXPECT_EQ(btk_dir_by_id[21], &btk_dir_home);
  EXPECT_EQ(btk_wdir_by_id[22], &btk_wdir_temp);
  EXPECT_EQ(btk_wdir_by_id[4], &btk_wdir_program_files_native);
}

namespace {

// A native encoding that is visibly different: ASCII in upper case.
size_t upper_wcstombs(char* dst, const WCHAR* src, size_t n) {
  size_t len = std::char_traits<WCHAR>::length(src);
  // A null destination asks for the length alone, as with the C library's wcstombs.
  if (dst == nullptr) return len;
  size_t i = 0;
  for (; i < len && i < n; ++i) dst[i] = static_cast<char>(std::toupper(static_cast<int>(src[i])));
  // The zero is written only if there is room for it. "/usr" with n = 5 gives "/USR" and a
  // terminator; with n = 4 the four letters fill the buffer and no zero follows. Both answer 4.
  if (i < n) dst[i] = '\0';
  return i;
}

}  // namespace

TEST(StdFolders, NarrowFormsFollowTheNativeEncoding) {
  // One narrow name is fetched before the converter changes, so there is already a kept string
  // that has to be made anew. The converter is installed first and the module registered second,
  // and only then are the getters asked again. The wide name keeps its lower case because it does
  // not pass through the converter.
  ZVT_IN_FRESH_PROCESS({
    plain_environment("/home/zoe");
    const char* before = btk_dir_windows();
    EXPECT_STREQ(before, "/usr");
    // The internationalisation module installs its converters and arrives.
    btk_wrapper_record record{};
    record.wcstombs = upper_wcstombs;
    btk_wrappers_override(&record);
    static int module = 0;
    int status = -1;
    int id = btk_dlm_module_register("i18n", &module, nullptr, nullptr, &status);
    ASSERT_EQ(status, 0);
    EXPECT_STREQ(btk_dir_windows(), "/USR");
    EXPECT_STREQ(btk_dir_home(), "/HOME/ZOE");
    EXPECT_EQ(std::u16string(btk_wdir_home()), u"/home/zoe");
    EXPECT_STREQ(before, "/usr");  // what a caller kept stays readable
    btk_dlm_module_unregister(id);
    btk_wrappers_fill_narrow();
  });
}

TEST(StdFolders, TheModuleExitReleasesThem) {
  // HOME changes after the exit and not before: the new home in the second answer can only come
  // from a new lookup, since a kept string would still name /home/zoe.
  ZVT_IN_FRESH_PROCESS({
    plain_environment("/home/zoe");
    EXPECT_STREQ(btk_dir_appdata(), "/home/zoe/.config");
    rtlcore_module_exit();
    // After the exit a later call looks them up again.
    zvt::env_set("HOME", "/home/other");
    EXPECT_STREQ(btk_dir_appdata(), "/home/other/.config");
  });
}
