// The log line and the file log stream: the exact text of a line for the
// column sets, separators, precisions and time modes; the numbered files of
// a stream, its directory checks, and the configuration header that begins
// every new file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "baselib/btklogstream.h"
#include "baselib/procutil.h"
#include "baselib/sysinfo.h"
#include "log_test_support.h"
#include "plat/thread.h"
#include "plat/time.h"
#include "rtlcore/rtlcore.h"
#include "testkit/env.h"
#include "testkit/permissions.h"
#include "testkit/tempdir.h"

namespace fs = std::filesystem;

namespace {

using log_test::lines_of;

// The width in %04x is a minimum, not a limit: 0x2a under "T" gives T002a, while 0x12345 gives
// T12345 in full.
std::string hex4(const char* prefix, unsigned value) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%04x", prefix, value);
  return text;
}

// Holds what the line tests share: a scratch directory, a fixed noon time stamp and one_line,
// which sends a single line through a stream of its own. The time zone is process-wide state, so
// it is saved before each test and put back afterwards.
class LogLine : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(rtlcore_acquire(), 0);
    zvt::env_set("VRQ_LOG_ACTIVATE", nullptr);
    env_.Save("TZ");
  }
  void TearDown() override {
    // The variable has to be back before the zone is read again; in the other order the process
    // would keep the zone set by a test and pass it to the next one.
    env_.Restore();
    plat::reload_time_zone();
    // A test that stops at a failed assertion skips its own line that gives write permission back,
    // so the directory is unlocked here, before scratch_ is destroyed with the fixture.
    log_test::unlock_temp_dir(dir_);
    rtlcore_release();
  }

  // Today at 12:00:00 UTC plus ms, so that the date text (that of the day
  // the line is written) and the record's time agree.
  static btk_timeb_t noon(int ms) {
    btk_timeb_t stamp{};
    const int64_t now = plat::seconds_now();
    // The remainder is the number of seconds since midnight UTC. With now = 264200 it is 5000, so
    // midnight is 259200 and the stamp 302400, twelve hours later.
    stamp.time = now - now % 86400 + 12 * 3600;
    stamp.millitm = static_cast<uint16_t>(ms);
    return stamp;
  }
  // Gives the date the stream is expected to print at this moment. The local form matters near
  // midnight: with a zone one hour east, the local date is already the next day from 23:00 UTC on.
  static std::string today(bool local) {
    const int64_t now = plat::seconds_now();
    struct tm parts {};
    if (local) plat::local_time(now, parts);
    else plat::utc_time(now, parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
    return text;
  }

  // Writes one line through a new stream with that format and returns the
  // last line of the file.
  std::string one_line(const btkLogLineFormat& format, const btk_timeb_t& stamp, char letter, const char* area,
                       const char* identity, int key, const char* message) {
    // A new subdirectory for each call (l0, l1 and so on) keeps the numbering apart, so the file
    // to read is x.log.1 however many lines a test has written before.
    const std::string sub = dir_ + "/l" + std::to_string(counter_++);
    int status = -1;
    btkFileLogStream stream(sub.c_str(), "x.log", format, &status);
    EXPECT_EQ(status, 0);
    stream.Lock();
    stream.WriteLine(stamp, letter, area, identity, key, message);
    stream.Unlock();
    // Closing before reading means that the result does not depend on text the stream may still
    // hold in a buffer.
    stream.Close();
    const auto lines = lines_of(fs::path(sub) / "x.log.1");
    // The configuration header comes first in a new file, so the line just written is the last
    // one.
    return lines.empty() ? "<no file>" : lines.back();
  }

  // Must stay above dir_, because members are initialised in the order of their declaration and
  // dir_ takes its value from this one.
  zvt::TempDir scratch_{"logline"};
  std::string dir_ = scratch_.path();

 private:
  int counter_ = 0;
  log_test::SavedEnv env_;
};

TEST_F(LogLine, ExactTextOfALine) {
  const std::string date = today(false);
  // The line carries the id of the thread that writes it. The cases write from this same thread,
  // so the text can be worked out once in advance.
  const std::string tid = hex4("T", GetCurrentThreadId());
  const std::string pid = hex4("P", btk_process_id());
  // One row of the table: set alters a default format, and expected is the whole line. A key of -1
  // stands for no operation and leaves the bare identity, "zelvo"; a key of 3 gives "zelvo.3".
  struct Case {
    const char* what;
    std::function<void(btkLogLineFormat&)> set;
    int ms;
    int key;
    const char* area;
    std::string expected;
  };
  // Fewer decimals round upwards, not to the nearest: 420 ms with one decimal is .5, and 999 ms
  // with two becomes 100 hundredths, which carries into 12:00:01.00. With no decimals the
  // milliseconds are dropped without a carry, so 999 ms stays at 12:00:00. The zone is printed
  // only together with the time, and the message text appears even when no column is chosen.
  const std::vector<Case> cases = {
      {"defaults", [](btkLogLineFormat&) {}, 250, 3, "net",
       date + "T12:00:00.250Z: I: " + tid + ": zelvo.3: net: hello"},
      {"no operation, no area", [](btkLogLineFormat&) {}, 5, -1, "",
       date + "T12:00:00.005Z: I: " + tid + ": zelvo: hello"},
      {"two decimals carry", [](btkLogLineFormat& f) { f.SetDecimals(2); }, 999, -1, "",
       date + "T12:00:01.00Z: I: " + tid + ": zelvo: hello"},
      {"one decimal", [](btkLogLineFormat& f) { f.SetDecimals(1); }, 420, -1, "",
       date + "T12:00:00.5Z: I: " + tid + ": zelvo: hello"},
      {"no decimals", [](btkLogLineFormat& f) { f.SetDecimals(0); }, 999, -1, "",
       date + "T12:00:00Z: I: " + tid + ": zelvo: hello"},
      {"zone without time", [](btkLogLineFormat& f) { f.columns = BTK_LOG_COL_TZ | BTK_LOG_COL_MSGTYPE; }, 0, 1,
       "net", "I: hello"},
      {"no column at all", [](btkLogLineFormat& f) { f.columns = 0; }, 0, 1, "net", "hello"},
      {"message without its column", [](btkLogLineFormat& f) { f.columns = BTK_LOG_COL_LOGID; }, 0, 7, "net",
       "zelvo.7: hello"},
      {"process id and another separator",
       [](btkLogLineFormat& f) {
         // The separator goes between columns only. The area and the text behind it are still
         // joined by ": ", which is why the line ends in "net: hello".
         f.columns = BTK_LOG_COL_DATE | BTK_LOG_COL_PID | BTK_LOG_COL_LOGID | BTK_LOG_COL_AREA;
         f.separator = " | ";
       },
       0, -1, "net", date + " | " + pid + " | zelvo | net: hello"},
      {"joiner, time without zone",
       [](btkLogLineFormat& f) {
         // The joiner takes the place of the T between date and time. The area is passed as "net"
         // but its column is not chosen, so it does not appear.
         f.columns = BTK_LOG_COL_DATE | BTK_LOG_COL_TIME | BTK_LOG_COL_MESSAGE;
         f.joiner = '_';
       },
       30, -1, "net", date + "_12:00:00.030: hello"},
      {"time first, no joiner",
       [](btkLogLineFormat& f) {
         // Without a date there is nothing to join, so no T is printed. This time format also gets
         // no fraction, although the format still has its default precision.
         f.columns = BTK_LOG_COL_TIME | BTK_LOG_COL_TZ;
         f.SetTimeFormat("%H h %M");
       },
       0, -1, "", "12 h 00Z: hello"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case, so that no setting of one row reaches the next.
    btkLogLineFormat format;
    c.set(format);
    EXPECT_EQ(one_line(format, noon(c.ms), 'I', c.area, "zelvo", c.key, "hello"), c.expected);
  }
}

TEST_F(LogLine, LocalTimeCarriesTheZoneText) {
  // POSIX counts the offset westwards, so the minus sign means east: noon UTC is shown as 13:00
  // and the zone text is +1:00, with the hour not padded.
  zvt::env_set("TZ", "UTC-1");  // one hour east
  plat::reload_time_zone();
  btkLogLineFormat format;
  format.useLocalTime = 1;
  format.columns = BTK_LOG_COL_DATE | BTK_LOG_COL_TIME | BTK_LOG_COL_TZ | BTK_LOG_COL_MSGTYPE;
  EXPECT_EQ(one_line(format, noon(0), 'W', "", "a", -1, "m"), today(true) + "T13:00:00.000+1:00: W: m");
}

// The next number is one above the highest in use, here 7, so the first file is x.log.8 and the
// gap from 2 to 6 is not filled. A write after Close opens the next number instead of going on
// with the closed file.
TEST_F(LogLine, NumberedFilesNeverOverwriteOlderOnes) {
  const fs::path d = fs::path(dir_) / "logs";
  fs::create_directories(d);
  // Only the first two names count. The others have no number after "x.log." or belong to another
  // base name; if y.log.12 or x.logger.9 were counted, the new file would not be number 8.
  for (const char* name : {"x.log.1", "x.log.7", "x.log.abc", "x.log.", "x.logger.9", "y.log.12"})
    zvt::FileText(d / name) << "old\n";
  btkLogLineFormat format;
  format.columns = BTK_LOG_COL_MSGTYPE;
  int status = -1;
  btkFileLogStream stream(d.c_str(), "x.log", format, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(std::string(stream.Path().Text()), (d / "x.log").string());
  EXPECT_EQ(std::string(stream.Name()), (d / "x.log").string());
  stream.WriteLine(noon(0), 'E', "", "a", -1, "first");
  EXPECT_EQ(std::string(stream.FileName().Text()), (d / "x.log.8").string());
  stream.WriteLine(noon(0), 'E', "", "a", -1, "second");
  stream.Close();
  stream.WriteLine(noon(0), 'E', "", "a", -1, "third");
  stream.Close();

  auto eight = lines_of(d / "x.log.8");
  // Guards the index below: the size is unsigned, so subtracting 2 from a smaller one would wrap
  // round to a huge index.
  ASSERT_GE(eight.size(), 2u);
  EXPECT_EQ(eight[eight.size() - 2], "E: first");
  EXPECT_EQ(eight.back(), "E: second");
  EXPECT_EQ(lines_of(d / "x.log.9").back(), "E: third");
  EXPECT_EQ(lines_of(d / "x.log.7"), std::vector<std::string>{"old"});
}

// Both the directory part and the numeric ending of "sub/trace.3" are dropped. The files are
// trace.1 and trace.2, directly in the given directory and not below "sub".
TEST_F(LogLine, NumericExtensionIsDroppedFromTheBaseName) {
  btkLogLineFormat format;
  format.columns = 0;
  int status = -1;
  btkFileLogStream stream(dir_.c_str(), "sub/trace.3", format, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(std::string(stream.BaseName().Text()), "trace");
  stream.WriteLine(noon(0), 'I', "", "a", -1, "one");
  stream.Close();
  stream.WriteLine(noon(0), 'I', "", "a", -1, "two");
  stream.Close();
  EXPECT_EQ(lines_of(fs::path(dir_) / "trace.1").back(), "one");
  EXPECT_EQ(lines_of(fs::path(dir_) / "trace.2").back(), "two");

  // The ending "v2" is not a plain number, so it stays part of the base name.
  btkFileLogStream named(dir_.c_str(), "trace.v2", format, &status);
  EXPECT_EQ(std::string(named.BaseName().Text()), "trace.v2");
}

TEST_F(LogLine, DirectoryChecks) {
  btkLogLineFormat format;
  // Starts at a value that no check expects, so a constructor that left the status alone would be
  // noticed.
  int status = -1;
  const fs::path deep = fs::path(dir_) / "a" / "b";
  btkFileLogStream made(deep.c_str(), "x.log", format, &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(fs::is_directory(deep));

  zvt::FileText(fs::path(dir_) / "plain") << "x";
  btkFileLogStream on_file((fs::path(dir_) / "plain").c_str(), "x.log", format, &status);
  EXPECT_EQ(status, 266);

  // Nothing can be made under /proc, whoever asks.
  btkFileLogStream in_proc("/proc/zv-no-such/logs", "x.log", format, &status);
  EXPECT_EQ(status, 266);

  if (!zvt::permissions_hold()) GTEST_SKIP() << "root writes everywhere";
  const fs::path locked = fs::path(dir_) / "locked";
  fs::create_directories(locked);
  // Read and search permission stay, write permission goes: the directory can be entered, but
  // nothing can be created in it.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  btkFileLogStream below((locked / "c" / "d").c_str(), "x.log", format, &status);
  EXPECT_EQ(status, 266);
  EXPECT_FALSE(fs::exists(locked / "c"));
  btkFileLogStream inside(locked.c_str(), "x.log", format, &status);
  EXPECT_EQ(status, 266);
  fs::permissions(locked, fs::perms::owner_all);
}

// The header shows the general settings and not the format handed to this stream: it lists eight
// columns while the stream uses four, and it names the program's base name, not h.log. The
// settings come in alphabetical order and the comparison is exact, so a new setting has to be
// added to the list at its place.
TEST_F(LogLine, NewFileBeginsWithTheEffectiveConfiguration) {
  btkLogLineFormat format;
  format.columns = BTK_LOG_COL_MSGTYPE | BTK_LOG_COL_LOGID | BTK_LOG_COL_AREA | BTK_LOG_COL_MESSAGE;
  int status = -1;
  btkFileLogStream stream(dir_.c_str(), "h.log", format, &status);
  ASSERT_EQ(status, 0);
  stream.WriteLine(noon(0), 'I', "", "zelvo", -1, "after the header");
  stream.Close();
  btkString program;
  btk_program_base_name(&program);
  const std::vector<std::string> expected = {
      "C: $default: $generic: columns \"date time tz msgtype logid tid area message\"",
      "C: $default: $generic: columns_sep \": \"",
      "C: $default: $generic: date_format \"%Y-%m-%d\"",
      std::string("C: $default: $generic: log_base_name \"") + program.Text() + "\"",
      "C: $default: $generic: log_dir_path \".\"",
      "C: $default: $generic: time_format \"%T\"",
      "C: $default: $generic: time_precision 1000",
      "C: $default: $generic: tm_comp_sep 'T'",
      "C: $default: $generic: use_local_time NO",
      "C: $default: $generic: verbose_level 0",
      "I: zelvo: after the header",
  };
  EXPECT_EQ(lines_of(fs::path(dir_) / "h.log.1"), expected);
}

TEST_F(LogLine, FileThatCannotBeOpenedLosesTheLine) {
  if (!zvt::permissions_hold()) GTEST_SKIP() << "root writes everywhere";
  btkLogLineFormat format;
  format.columns = 0;
  const fs::path d = fs::path(dir_) / "ro";
  fs::create_directories(d);
  int status = -1;
  btkFileLogStream stream(d.c_str(), "x.log", format, &status);
  ASSERT_EQ(status, 0);
  // Write permission goes only after the stream is made, because the constructor checks the
  // directory and would already report 266.
  fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
  stream.WriteLine(noon(0), 'I', "", "a", -1, "lost");
  EXPECT_EQ(stream.OutputStream(), nullptr);
  fs::permissions(d, fs::perms::owner_all);
  stream.WriteLine(noon(0), 'I', "", "a", -1, "kept");
  stream.Close();
  EXPECT_FALSE(fs::exists(d / "x.log.1"));
  // Failed attempts use up numbers. After the lost line and the OutputStream call, the next file
  // is x.log.3, and x.log.1 never comes into being.
  EXPECT_EQ(lines_of(d / "x.log.3").back(), "kept");
}

}  // namespace
