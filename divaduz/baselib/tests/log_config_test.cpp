// Log configuration objects: the key table and its statuses, typed setting
// from text and the configuration-line form, the lists, the snapshot of
// the effective settings, and the changed test and reload of a file
// configuration.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "baselib/btklogconfig.h"
#include "baselib/sysinfo.h"
#include "log_test_support.h"
#include "plat/crtfile.h"
#include "rtlcore/rtlcore.h"
#include "testkit/env.h"
#include "testkit/tempdir.h"

namespace fs = std::filesystem;

namespace {

using log_test::formatted;

class LogConfig : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(rtlcore_acquire(), 0);
    zvt::env_set("VRQ_LOG_ACTIVATE", nullptr);
  }
  void TearDown() override {
    log_test::unlock_temp_dir(dir_);
    rtlcore_release();
  }
  zvt::TempDir scratch_{"logconf"};
  std::string dir_ = scratch_.path();
};

TEST_F(LogConfig, KeyTableNamesAndTypes) {
  btkLogFileConfig config;
  struct Row {
    const char* key;
    int32_t type;
  };
  const Row rows[] = {{"log_dir_path", 31},   {"log_base_name", 31}, {"time_format", 31},
                      {"date_format", 31},    {"columns", 31},       {"columns_sep", 31},
                      {"tm_comp_sep", 26},    {"verbose_level", 14}, {"time_precision", 14},
                      {"use_local_time", 21}, {"report_areas", 21},  {"suppress_mute_loggers", 21},
                      {"enable", -2},         {"disable", -2},       {"tie", -2},
                      {"untie", -2}};
  for (const Row& row : rows) {
    int32_t type = 0;
    EXPECT_EQ(config.GetType(row.key, &type), 0) << row.key;
    EXPECT_EQ(type, row.type) << row.key;
    EXPECT_TRUE(config.IsValidName(row.key));
  }
  int32_t type = 0;
  EXPECT_EQ(config.GetType("", &type), 35);
  EXPECT_EQ(config.GetType("columns", nullptr), 35);
  EXPECT_EQ(config.GetType("Columns", &type), 34);
  EXPECT_FALSE(config.IsValidName(""));
  EXPECT_FALSE(config.IsValidName("VERBOSE_LEVEL"));
}

TEST_F(LogConfig, SetFromTextAndFormat) {
  btkLogFileConfig config;
  EXPECT_EQ(config.SetFromText("time_format", "\"%H:%M:%S\""), 0);
  EXPECT_EQ(formatted(config, "time_format"), "time_format \"%H:%M:%S\"");
  // Level words are the reader's business, not the configuration's.
  EXPECT_EQ(config.SetFromText("verbose_level", "TRACE"), 435);
  EXPECT_EQ(formatted(config, "verbose_level"), "<43>");
  EXPECT_EQ(config.SetFromText("verbose_level", "4"), 0);
  EXPECT_EQ(formatted(config, "verbose_level"), "verbose_level 4");
  EXPECT_EQ(config.SetFromText("Verbose_Level", "4"), 34);
  EXPECT_EQ(config.SetFromText("", "4"), 35);
  EXPECT_EQ(config.SetFromText("columns", nullptr), 439);
  EXPECT_EQ(config.SetFromText("columns", "'\"'"), 439);
  // A failing value keeps the old one.
  EXPECT_EQ(config.SetFromText("use_local_time", "on"), 433);
  EXPECT_EQ(config.SetFromText("use_local_time", "TRUE"), 0);
  EXPECT_EQ(config.SetFromText("use_local_time", "on"), 433);
  EXPECT_EQ(formatted(config, "use_local_time"), "use_local_time YES");
  EXPECT_EQ(config.SetFromText("tm_comp_sep", "'_'"), 0);
  EXPECT_EQ(formatted(config, "tm_comp_sep"), "tm_comp_sep '_'");
  // Written nowhere, whatever the configuration holds.
  EXPECT_EQ(config.SetFromText("suppress_mute_loggers", "no"), 0);
  EXPECT_EQ(formatted(config, "suppress_mute_loggers"), "<34>");
  bool flag = true;
  EXPECT_EQ(config.GetBoolValue("suppress_mute_loggers", &flag), 0);
  EXPECT_FALSE(flag);
  // Typed reads check the type.
  int number = 0;
  EXPECT_EQ(config.GetIntValue("time_format", &number), 40);
  EXPECT_EQ(config.GetIntValue("time_precision", &number), 43);
  EXPECT_EQ(config.GetIntValue("nothing", &number), 34);
  EXPECT_EQ(config.GetTextValue("time_format", nullptr), 35);
}

TEST_F(LogConfig, ListsInNameOrderAndTheirCancelling) {
  btkLogFileConfig config;
  EXPECT_EQ(config.SetFromText("enable", "B 2"), 0);
  EXPECT_EQ(config.SetFromText("enable", "A 3"), 0);
  EXPECT_EQ(formatted(config, "enable"), "enable A 3\nenable B 2\n");
  EXPECT_EQ(config.SetFromText("enable", "B 4"), 0);  // replaces
  EXPECT_EQ(formatted(config, "enable"), "enable A 3\nenable B 4\n");

  EXPECT_EQ(config.SetFromText("disable", "A"), 0);
  EXPECT_EQ(formatted(config, "enable"), "enable B 4\n");
  EXPECT_EQ(formatted(config, "disable"), "<43>");
  EXPECT_EQ(config.SetFromText("disable", "C"), 0);
  EXPECT_EQ(formatted(config, "disable"), "disable C \n");

  // Lists do not nest, and only the four list keys make lists.
  int status = 0;
  EXPECT_EQ(config.NewMap("columns", &status), nullptr);
  EXPECT_EQ(status, 34);
  btkLogLevel2Config list;
  status = 0;
  EXPECT_EQ(list.NewMap("x", &status), nullptr);
  EXPECT_EQ(status, 34);
  btkLogMemConfig snapshot;
  status = 0;
  EXPECT_EQ(snapshot.NewMap("enable", &status), nullptr);
  EXPECT_EQ(status, 34);
  EXPECT_EQ(snapshot.SetFromText("enable", "A 1"), 34);
}

TEST_F(LogConfig, SnapshotWithoutConfigurationsHoldsTheDefaults) {
  btkLogMemConfig snapshot;
  EXPECT_EQ(snapshot.Count(), 11);
  btkString program;
  btk_program_base_name(&program);
  EXPECT_EQ(formatted(snapshot, "log_dir_path"), "log_dir_path \".\"");
  EXPECT_EQ(formatted(snapshot, "log_base_name"), "log_base_name \"" + std::string(program.Text()) + "\"");
  EXPECT_EQ(formatted(snapshot, "columns"), "columns \"date time tz msgtype logid tid area message\"");
  EXPECT_EQ(formatted(snapshot, "date_format"), "date_format \"%Y-%m-%d\"");
  EXPECT_EQ(formatted(snapshot, "time_format"), "time_format \"%T\"");
  EXPECT_EQ(formatted(snapshot, "columns_sep"), "columns_sep \": \"");
  EXPECT_EQ(formatted(snapshot, "tm_comp_sep"), "tm_comp_sep 'T'");
  EXPECT_EQ(formatted(snapshot, "time_precision"), "time_precision 1000");
  EXPECT_EQ(formatted(snapshot, "verbose_level"), "verbose_level 0");
  EXPECT_EQ(formatted(snapshot, "use_local_time"), "use_local_time NO");
  bool flag = true;
  EXPECT_EQ(snapshot.GetBoolValue("suppress_mute_loggers", &flag), 0);
  EXPECT_FALSE(flag);
  EXPECT_FALSE(snapshot.HasField("report_areas"));
  EXPECT_FALSE(snapshot.HasChanged());
  EXPECT_EQ(snapshot.Reload(), 32);
}

TEST_F(LogConfig, ChangedTestAndReload) {
  const std::string path = dir_ + "/logging.cfg";
  zvt::FileText(path) << "verbose_level 2\n";
  btkLogFileConfig config;
  EXPECT_FALSE(config.HasChanged());
  EXPECT_EQ(config.Reload(), 161);
  ASSERT_EQ(config.Load(path.c_str()), 0);
  EXPECT_FALSE(config.HasChanged());

  // Rewritten, with a modification time that surely differs.
  zvt::FileText(path) << "verbose_level 3\ncolumns date\n";
  const int64_t times[2] = {1000000000, 1000000000};
  ASSERT_EQ(plat::set_file_times(path.c_str(), &times), 0);
  EXPECT_TRUE(config.HasChanged());
  EXPECT_EQ(config.Reload(), 0);
  EXPECT_EQ(formatted(config, "verbose_level"), "verbose_level 3");
  EXPECT_EQ(formatted(config, "columns"), "columns \"date\"");
  EXPECT_TRUE(config.HasChanged());  // the recorded time stays that of the load

  // A reload with a bad line reports it.
  zvt::FileText(path) << "columns time\nwhat 1\n";
  EXPECT_EQ(config.Reload(), 34);
  EXPECT_EQ(formatted(config, "columns"), "columns \"time\"");

  // Gone: the configuration is emptied once, then there is nothing to reload.
  fs::remove(path);
  EXPECT_TRUE(config.HasChanged());
  EXPECT_EQ(config.Reload(), 0);
  EXPECT_EQ(config.Count(), 0);
  EXPECT_EQ(config.Reload(), 161);
}

}  // namespace
