// The logging configuration file: each key with its value type and its
// refusals, comments and level words, line ends, the status of a file with
// bad lines, the file-level errors, and where the file is looked for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "baselib/btklogconfig.h"
#include "baselib/btklogmgr.h"
#include "log_test_support.h"
#include "rtlcore/rtlcore.h"
#include "testkit/env.h"
#include "testkit/permissions.h"
#include "testkit/tempdir.h"

namespace fs = std::filesystem;

namespace {

using log_test::formatted;

class LogCfgFile : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(rtlcore_acquire(), 0);
    btk_log_forget();
    old_cwd_ = fs::current_path();
    for (const char* name : {"HOME", "ZEL_DIRECTORY", "VRQ_LOG_ACTIVATE", "VRQ_LOG_CONFIG"}) env_.Save(name);
    zvt::env_set("VRQ_LOG_ACTIVATE", nullptr);
    zvt::env_set("VRQ_LOG_CONFIG", nullptr);
    zvt::env_set("ZEL_DIRECTORY", nullptr);
  }
  void TearDown() override {
    btk_log_forget();
    fs::current_path(old_cwd_);
    env_.Restore();
    log_test::unlock_temp_dir(dir_);
    rtlcore_release();
  }

  std::string write(const std::string& name, const std::string& text) {
    const fs::path path = fs::path(dir_) / name;
    fs::create_directories(path.parent_path());
    zvt::FileText(path) << text;
    return path.string();
  }

  // Loads one file holding text; the load status.
  int load(btkLogFileConfig& config, const std::string& text) {
    return config.Load(write("logging.cfg", text).c_str());
  }

  zvt::TempDir scratch_{"logcfg"};
  std::string dir_ = scratch_.path();

 private:
  fs::path old_cwd_;
  log_test::SavedEnv env_;
};

TEST_F(LogCfgFile, OneLineEachKeyAndItsRefusals) {
  struct Case {
    const char* line;
    int status;
    const char* key;       // what to format afterwards (null: nothing)
    const char* expected;  // the configuration-line form
  };
  const Case cases[] = {
      {"time_format \"%H:%M\"", 0, "time_format", "time_format \"%H:%M\""},
      {"date_format \"%d.%m.%Y\"", 0, "date_format", "date_format \"%d.%m.%Y\""},
      {"columns_sep ' | '", 0, "columns_sep", "columns_sep \" | \""},
      {"columns Date TIME nonsense", 0, "columns", "columns \"Date TIME nonsense\""},
      {"columns", 439, nullptr, nullptr},
      {"columns \"\"", 439, nullptr, nullptr},
      {"log_dir_path   logs/run 1   ", 0, "log_dir_path", "log_dir_path \"logs/run 1\""},
      {"tm_comp_sep ' '", 0, "tm_comp_sep", "tm_comp_sep ' '"},
      {"tm_comp_sep ab", 0, "tm_comp_sep", "tm_comp_sep 'a'"},
      {"verbose_level DEBUG", 0, "verbose_level", "verbose_level 3"},
      {"verbose_level DISABLED", 0, "verbose_level", "verbose_level -1"},
      {"verbose_level abc", 435, nullptr, nullptr},
      {"time_precision 7", 0, "time_precision", "time_precision 7"},
      {"time_precision -2 decimals", 0, "time_precision", "time_precision -2"},
      {"use_local_time yes", 0, "use_local_time", "use_local_time YES"},
      {"use_local_time F", 0, "use_local_time", "use_local_time NO"},
      {"use_local_time 1", 433, nullptr, nullptr},
      {"report_areas true", 0, "report_areas", "<34>"},
      {"Verbose_Level 2", 34, nullptr, nullptr},
      {"logfile x", 34, nullptr, nullptr},
      {"   \t", 35, nullptr, nullptr},
      {"   // a comment after blanks", 35, nullptr, nullptr},
      {"// a comment", 0, nullptr, nullptr},
      {"verbose_level 2 // two", 0, "verbose_level", "verbose_level 2"},
      {"enable render DEBUG", 0, "enable", "enable render 3\n"},
      {"enable INFOVIEW 2", 0, "enable", "enable 2VIEW 2\n"},
      {"tie a.*/a.b.* x.log", 0, "tie", "tie a.*/a.b.* x.log\n"},
      {"disable \" \"", 35, nullptr, nullptr},
      {"untie ''", 439, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    btkLogFileConfig config;
    EXPECT_EQ(load(config, std::string(c.line) + "\n"), c.status);
    if (c.key != nullptr) {
      EXPECT_EQ(formatted(config, c.key), c.expected);
    }
  }
}

TEST_F(LogCfgFile, WholeFileLineEndsRepeatsAndTheLastFailingLine) {
  btkLogFileConfig config;
  // CR LF line ends, a key given twice, a bad line between good ones and a
  // last line without a line end.
  const std::string text =
      "// logging for the test\r\n"
      "\r\n"
      "date_format \"%Y\"\r\n"
      "verbose_level 1\r\n"
      "use_local_time maybe\r\n"
      "columns_sep \": \"\r\n"
      "bogus 3\r\n"
      "date_format \"%d.%m\"\r\n"
      "time_precision 2";
  EXPECT_EQ(load(config, text), 34);  // the last failing line decides
  EXPECT_EQ(formatted(config, "date_format"), "date_format \"%d.%m\"");
  EXPECT_EQ(formatted(config, "verbose_level"), "verbose_level 1");
  EXPECT_EQ(formatted(config, "columns_sep"), "columns_sep \": \"");
  EXPECT_EQ(formatted(config, "time_precision"), "time_precision 2");
  EXPECT_EQ(formatted(config, "use_local_time"), "<43>");

  // A second load replaces everything read before.
  EXPECT_EQ(load(config, "time_format \"%T\"\n"), 0);
  EXPECT_EQ(formatted(config, "date_format"), "<43>");
  EXPECT_EQ(config.Count(), 1);
  EXPECT_EQ(std::string(config.Path().Text()), dir_ + "/logging.cfg");
}

TEST_F(LogCfgFile, DisableAndUntieCancelEntriesOfTheSameFile) {
  btkLogFileConfig config;
  EXPECT_EQ(load(config,
                 "enable A DEBUG\n"
                 "enable C INFO\n"
                 "disable A\n"
                 "disable B\n"
                 "tie net.* net.log\n"
                 "untie net.*\n"
                 "untie other.*\n"),
            0);
  EXPECT_EQ(formatted(config, "enable"), "enable C 2\n");
  EXPECT_EQ(formatted(config, "disable"), "disable B \n");
  EXPECT_EQ(formatted(config, "tie"), "");  // the list stays, empty
  EXPECT_EQ(formatted(config, "untie"), "untie other.* \n");

  btkLogFileConfig alone;
  EXPECT_EQ(load(alone, "enable A 3\ndisable A\n"), 0);
  EXPECT_EQ(formatted(alone, "enable"), "");
  EXPECT_EQ(formatted(alone, "disable"), "<43>");  // no disable list was made
}

TEST_F(LogCfgFile, FileErrorsLeaveTheConfigurationAlone) {
  btkLogFileConfig config;
  ASSERT_EQ(load(config, "verbose_level 4\n"), 0);
  fs::create_directories(fs::path(dir_) / "adir");
  EXPECT_EQ(config.Load(nullptr), 35);
  EXPECT_EQ(config.Load((dir_ + "/missing.cfg").c_str()), 43);
  EXPECT_EQ(config.Load((dir_ + "/adir").c_str()), 256);
  if (zvt::permissions_hold()) {
    const std::string locked = write("locked.cfg", "verbose_level 1\n");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    EXPECT_EQ(config.Load(locked.c_str()), 192);
  }
  EXPECT_EQ(formatted(config, "verbose_level"), "verbose_level 4");
  EXPECT_EQ(std::string(config.Path().Text()), dir_ + "/logging.cfg");
}

TEST_F(LogCfgFile, LevelWordsAreReplacedInTheirOrderInsideWords) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"enable area DEBUG", "enable area 3"},   {"x DISABLED ERRORS", "x -1 0S"},
      {"WARNINGERROR TRACE", "10 4"},           {"info INFO", "info 2"},
      {"", ""},
  };
  for (const Case& c : cases) {
    btkString line(c.in);
    btk_log_replace_level_words(line);
    EXPECT_EQ(std::string(line.Text()), c.out) << c.in;
  }
}

// The lookup: the current directory, then the home directory, then "text"
// under ZEL_DIRECTORY; later finds replace the remembered file.
TEST_F(LogCfgFile, LookupOrderAndTheRememberedFile) {
  write("home/.keep", "");
  zvt::env_set("HOME", (dir_ + "/home").c_str());
  zvt::env_set("ZEL_DIRECTORY", (dir_ + "/inst").c_str());
  fs::create_directories(fs::path(dir_) / "cwd");
  fs::current_path(fs::path(dir_) / "cwd");

  EXPECT_FALSE(btk_log_find_config("logging.cfg", nullptr));
  EXPECT_EQ(std::string(btk_log_found_config().Text()), "");

  const std::string text_file = write("inst/text/logging.cfg", "verbose_level 1\n");
  EXPECT_TRUE(btk_log_find_config("logging.cfg", nullptr));
  EXPECT_EQ(std::string(btk_log_found_config().Text()), text_file);

  // A relative name with directories in front: only its last component.
  const std::string home_file = write("home/logging.cfg", "verbose_level 2\n");
  EXPECT_TRUE(btk_log_find_config("some/where/logging.cfg", nullptr));
  EXPECT_EQ(std::string(btk_log_found_config().Text()), home_file);

  write("cwd/logging.cfg", "verbose_level 3\n");
  EXPECT_TRUE(btk_log_find_config("", nullptr));  // the configured name
  EXPECT_EQ(std::string(btk_log_found_config().Text()), dir_ + "/cwd/logging.cfg");

  // An absolute name of a directory decides alone: nothing is searched, the
  // remembered file stays and the result says that one is remembered.
  fs::remove(fs::path(dir_) / "cwd/logging.cfg");
  EXPECT_TRUE(btk_log_find_config((dir_ + "/inst").c_str(), nullptr));
  EXPECT_EQ(std::string(btk_log_found_config().Text()), dir_ + "/cwd/logging.cfg");

  // An absolute name of a missing file: its last component is searched.
  EXPECT_TRUE(btk_log_find_config((dir_ + "/gone/logging.cfg").c_str(), nullptr));
  EXPECT_EQ(std::string(btk_log_found_config().Text()), home_file);

  // A directory given instead of the text directory.
  fs::remove(home_file);
  const std::string given = write("given/other.cfg", "verbose_level 0\n");
  EXPECT_TRUE(btk_log_find_config("other.cfg", (dir_ + "/given").c_str()));
  EXPECT_EQ(std::string(btk_log_found_config().Text()), given);
}

TEST_F(LogCfgFile, AbsoluteNameOfADirectoryFindsNothingElsewhere) {
  write("logging.cfg", "verbose_level 1\n");
  fs::current_path(dir_);
  zvt::env_set("HOME", dir_.c_str());
  // dir_ holds a logging.cfg, but an absolute existing name is not a file.
  EXPECT_FALSE(btk_log_find_config(dir_.c_str(), nullptr));
  EXPECT_EQ(std::string(btk_log_found_config().Text()), "");
  if (zvt::permissions_hold()) {
    const std::string locked = write("locked.cfg", "verbose_level 1\n");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    EXPECT_FALSE(btk_log_find_config(locked.c_str(), nullptr));
  }
}

}  // namespace
