// The log manager end to end: the start-up switches, loading and retrying
// the configuration, loggers and their names, records and their lines, mute
// loggers, operations, ties and unties, applying several configurations,
// area levels, the current logger, the exit clean-up and lines written
// from several threads.
//
// Every test starts the manager afresh (and takes it back afterwards);
// tables of start-up cases run each case in a forked child.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "baselib/btklogconfig.h"
#include "baselib/btklogmgr.h"
#include "baselib/btklogstream.h"
#include "baselib/thr.h"
#include "log_test_support.h"
#include "rtlcore/rtlcore.h"
#include "testkit/env.h"
#include "testkit/forked.h"
#include "testkit/permissions.h"
#include "testkit/tempdir.h"

namespace fs = std::filesystem;

namespace {

using log_test::lines_of;

// The lines after the configuration header.
std::vector<std::string> body_of(const fs::path& path) {
  std::vector<std::string> body;
  for (const std::string& line : lines_of(path)) {
    // With rfind started at position 0 only a match at the very beginning counts. Header lines
    // carry the letter C in the first column, which none of the records in these tests use.
    if (line.rfind("C: ", 0) != 0) body.push_back(line);
  }
  return body;
}

// Leaves out date, time and thread id, so that whole lines can be compared from run to run. The
// directory is relative to the scratch directory that SetUp enters, and ".log" is added to the
// base name: the first file is logs/app.log.1.
constexpr const char* kBaseConfig =
    "log_dir_path logs\n"
    "log_base_name app\n"
    "columns msgtype logid area message\n";

// Gives each test a manager that has not been started, a current directory of its own and an
// environment free of the user's log settings. Tests write logging.cfg first and then make the
// call that starts the manager, since that call reads the file.
class LogManager : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(rtlcore_acquire(), 0);
    // Drops whatever manager state is left in the process, so that the next call starts up again
    // under the environment set below.
    btk_log_forget();
    old_cwd_ = fs::current_path();
    fs::current_path(dir_);
    for (const char* name : {"HOME", "ZEL_DIRECTORY", "VRQ_LOG_ACTIVATE", "VRQ_LOG_CONFIG", "VRQ_LOG_DIR",
                             "VRQ_LOG_BASENAME", "BTK_LOG_INIT_LOGMANAGER"}) {
      // Each variable is saved before it is cleared, so that TearDown can put the caller's value
      // back.
      env_.Save(name);
      zvt::env_set(name, nullptr);
    }
    fs::create_directories(fs::path(dir_) / "home");
    // An empty home directory inside the scratch directory keeps the user's real one out of the
    // test.
    zvt::env_set("HOME", (dir_ + "/home").c_str());
    zvt::env_set("VRQ_LOG_ACTIVATE", "t");
  }
  void TearDown() override {
    // The manager goes while the scratch directory is still the current one, because its log paths
    // may be relative to it. Only then is the old directory entered again, and the runtime core is
    // released last.
    btk_log_forget();
    fs::current_path(old_cwd_);
    env_.Restore();
    log_test::unlock_temp_dir(dir_);
    rtlcore_release();
  }

  // Replaces the whole file, so a test can correct or spoil its configuration between two calls.
  void config(const std::string& text) { zvt::FileText(fs::path(dir_) / "logging.cfg") << text; }

  // Starts the manager with the base configuration and anything more.
  btkLogManager* start(const std::string& more = "") {
    // The extra text follows the base settings, and each added line needs its own line feed.
    config(std::string(kBaseConfig) + more);
    int status = 0;
    btkLogManager* manager = btk_log_manager(&status);
    EXPECT_EQ(status, 0);
    // The dummy manager is what callers get while logging is off, so a different pointer shows
    // that logging really started.
    EXPECT_NE(manager, btk_log_globals()->dummy_manager);
    return manager;
  }

  fs::path log(const char* name) const { return fs::path(dir_) / "logs" / name; }

  // Goes the way of any record: GetStream hands out a record stream, Printf fills it, and Release
  // turns the text into lines. The text is passed through "%s", so a percent sign in it is not
  // taken as a conversion.
  static void write(btkLogger* logger, btkLogArea* area, LogLevelT level, const char* text) {
    btkLogger::OStream* record = logger->GetStream(area, level);
    record->Printf("%s", text);
    record->Release();
  }

  zvt::TempDir scratch_{"logmgr"};
  std::string dir_ = scratch_.path();

 private:
  fs::path old_cwd_;
  log_test::SavedEnv env_;
};

// ---- start-up ---------------------------------------------------------------

TEST_F(LogManager, LoggingStaysOffUnlessSwitchedOnAndFound) {
  config(kBaseConfig);
  struct Case {
    const char* activate;  // null: unset
    bool with_file;
    bool on;
  };
  // Only the exact text "t" switches logging on; a capital, a longer word, a leading blank or a 1
  // does not. The switch alone is not enough either: without a configuration file logging stays
  // off.
  const Case cases[] = {{"t", true, true},      {"T", true, false},  {"true", true, false}, {"1", true, false},
                        {" t", true, false},    {"", true, false},   {nullptr, true, false},
                        {"t", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.activate != nullptr ? c.activate : "(unset)") + (c.with_file ? " file" : " none"));
    // Each case needs a process in which the manager has not started, and a child's changes to the
    // environment end with it. Expectations that fail in a child would not reach the parent's test
    // result, so the child answers by exit code: 1 for on, 0 for off, and 10 to 14 for the check
    // that failed.
    const int code = zvt::exit_code_in_fork([&] {
      if (c.activate != nullptr) zvt::env_set("VRQ_LOG_ACTIVATE", c.activate);
      else zvt::env_set("VRQ_LOG_ACTIVATE", nullptr);
      // A file named by the variable stands alone: logging.cfg is present in the current directory
      // and is still not used in its place.
      if (!c.with_file) zvt::env_set("VRQ_LOG_CONFIG", "absent.cfg");
      int status = 0;
      btkLogManager* manager = btk_log_manager(&status);
      btkLogger* logger = manager->GetLogger("zelvo", "event log", nullptr);
      write(logger, nullptr, BTK_LOG_ERROR, "a record");
      logger->BeginOperation("op");
      logger->EndOperation();
      logger->Release();
      const bool on = manager != btk_log_globals()->dummy_manager;
      if (on != (std::string(logger->FullName().Text()) == "zelvo")) return 10;
      if (!on) {
        // Nothing answers, nothing is written.
        if (btk_log_tie("*", nullptr, "elsewhere", "x.log") != 0) return 11;
        // While logging is off the setters report success without doing anything, so even this
        // directory gives 0.
        if (btk_log_set_directory("/nonexistent/dir") != 0) return 12;
        if (btk_log_primary_area() != nullptr || btk_log_level_enabled(nullptr, BTK_LOG_ERROR)) return 13;
        if (status != 0 || btk_log_state() != 0) return 14;
      }
      return on ? 1 : 0;
    });
    EXPECT_EQ(code, c.on ? 1 : 0);
    EXPECT_EQ(fs::exists(log("app.log.1")), c.on);
    EXPECT_FALSE(fs::exists(fs::path(dir_) / "elsewhere"));
    std::error_code ec;
    // The next case expects number 1 again, so the files of this one must go. The form with an
    // error code does not throw when there is no directory to remove.
    fs::remove_all(fs::path(dir_) / "logs", ec);
  }
}

TEST_F(LogManager, ConfigurationWithAnErrorIsReadAgainNextTime) {
  // Two bad lines after valid ones: the load reports 433 and registers no configuration, yet the
  // caller gets the real manager and not the dummy one.
  config(std::string(kBaseConfig) + "bogus 1\nuse_local_time perhaps\n");
  int status = 0;
  btkLogManager* manager = btk_log_manager(&status);
  EXPECT_EQ(status, 433);
  EXPECT_NE(manager, btk_log_globals()->dummy_manager);
  EXPECT_EQ(btk_log_globals()->configured.load(), 0);
  EXPECT_EQ(btk_log_globals()->configs->Count(), 0);

  // A status already set: the dummy manager, the status untouched.
  EXPECT_EQ(btk_log_manager(&status), btk_log_globals()->dummy_manager);
  EXPECT_EQ(status, 433);

  // Unconfigured, loggers write nowhere; an operation opened meanwhile is
  // announced once the configuration gives them a file.
  btkLogger* early = manager->GetLogger("early", "boot log", nullptr);
  early->BeginOperation("boot");
  write(early, nullptr, BTK_LOG_INFO, "lost");

  config(kBaseConfig);
  status = 0;
  // The earlier load failed, so this call reads the file again. The manager is the same object,
  // which keeps the loggers made in the meantime valid.
  EXPECT_EQ(btk_log_manager(&status), manager);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(btk_log_globals()->configured.load(), 1);
  early->EndOperation();
  early->Release();
  // The record "lost" is not made up for, as it was written when the logger had no file. The open
  // operation is announced late, marked (AUTO), while its end comes from the program's own call
  // and has no mark.
  EXPECT_EQ(body_of(log("app.log.1")),
            (std::vector<std::string>{"X: early: boot log created", "S: early: boot started (AUTO)",
                                      "F: early: boot finished", "Y: early: boot log destroyed"}));
  EXPECT_EQ(btk_log_globals()->configs->Count(), 1);
  // Once configured the file is not read again.
  config("bogus 2\n");
  status = 0;
  EXPECT_EQ(btk_log_manager(&status), manager);
  EXPECT_EQ(status, 0);
}

TEST_F(LogManager, ConfigurationLoadedAtStartUpWhenAsked) {
  config(kBaseConfig);
  // With this switch btk_log_state alone loads the configuration; the test never calls
  // btk_log_manager.
  zvt::env_set("BTK_LOG_INIT_LOGMANAGER", "t");
  zvt::env_set("VRQ_LOG_BASENAME", "/some/where/envname");
  EXPECT_EQ(btk_log_state(), 0);
  btkLogGlobals* state = btk_log_globals();
  EXPECT_EQ(state->configured.load(), 1);
  // The file's base name replaced the one from the environment.
  EXPECT_EQ(std::string(state->base_name.Text()), "app");
  // The first tie is the default one, and its stream already carries the configured directory and
  // base name.
  EXPECT_EQ(std::string((*state->ties)[0]->stream->Name()), (fs::path("logs") / "app.log").string());
}

TEST_F(LogManager, EnvironmentGivesTheInitialDirectoryAndBaseName) {
  // Names neither a directory nor a base name, so the values from the environment stand. Only the
  // last part of /some/where/envname is used, and the file is envlogs/envname.log.1.
  config("columns msgtype message\n");
  zvt::env_set("VRQ_LOG_DIR", "envlogs");
  zvt::env_set("VRQ_LOG_BASENAME", "/some/where/envname");
  btkLogManager* manager = btk_log_manager(nullptr);
  btkLogger* logger = manager->GetLogger("zelvo", "event log", nullptr);
  write(logger, nullptr, BTK_LOG_INFO, "hello");
  // Read before the logger is released, so there is no line yet about its end. The logid column is
  // not chosen, so the lines carry no name.
  EXPECT_EQ(body_of(fs::path(dir_) / "envlogs" / "envname.log.1"),
            (std::vector<std::string>{"X: event log created", "I: hello"}));
  logger->Release();
}

// ---- loggers and records ----------------------------------------------------

TEST_F(LogManager, LoggerNamesAndIdentity) {
  btkLogManager* manager = start();
  int status = 0;
  btkLogger* a = manager->GetLogger("a", "first", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::string(a->FullName().Text()), "a");
  // The position is that of the last dot in the full name, or -1 when there is none; for "a.b" it
  // is 1.
  EXPECT_EQ(a->SeparatorPosition(), -1);
  btkLogger* ab = a->GetChildLogger("b", "child", &status);
  EXPECT_EQ(std::string(ab->FullName().Text()), "a.b");
  EXPECT_EQ(std::string(ab->Prefix().Text()), "a");
  EXPECT_EQ(ab->SeparatorPosition(), 1);
  // A sibling shares the prefix, not the name: from "a.b" the prefix is "a", and the new name
  // becomes "a.c".
  btkLogger* ac = ab->GetSiblingLogger("c", "sibling", &status);
  EXPECT_EQ(std::string(ac->FullName().Text()), "a.c");
  EXPECT_EQ(status, 0);

  // An existing name gives the same logger with status 261 and keeps the first description. The
  // call still takes a reference, which has to be released like any other.
  btkLogger* again = manager->GetLogger("a", "other text", &status);
  EXPECT_EQ(again, a);
  EXPECT_EQ(status, 261);
  EXPECT_EQ(std::string(static_cast<btkImplLogger*>(a)->Description().Text()), "first");

  btkLogger* found = manager->FindLogger("a.b");
  EXPECT_EQ(found, ab);
  EXPECT_EQ(std::string(manager->FindLogger("nobody")->FullName().Text()), "$AutoDummy$");

  // A status already set gives the dummy logger; a missing name is refused.
  status = 7;
  EXPECT_EQ(manager->GetLogger("d", "", &status), btk_log_globals()->dummy_logger);
  EXPECT_EQ(status, 7);
  status = 0;
  EXPECT_EQ(manager->GetLogger("", "", &status), btk_log_globals()->dummy_logger);
  EXPECT_EQ(status, 35);

  // Five releases for three loggers, as GetLogger on a known name and FindLogger each added a
  // reference. One release fewer would leave a logger registered, and the count below would not be
  // 0.
  for (btkLogger* l : {found, again, ac, ab, a}) l->Release();
  EXPECT_EQ(btk_log_globals()->loggers->Count(), 0);
  // A retired logger waits in the pool and serves the next name.
  EXPECT_EQ(btk_log_globals()->logger_pool->Count(), 3);
  btkLogger* reused = manager->GetLogger("z", "", nullptr);
  EXPECT_EQ(btk_log_globals()->logger_pool->Count(), 2);
  EXPECT_EQ(std::string(reused->FullName().Text()), "z");
  // The logger taken from the pool had another name before, so this checks that nothing derived
  // from the old name is left over.
  EXPECT_EQ(reused->SeparatorPosition(), -1);
  reused->Release();
}

TEST_F(LogManager, RecordsBecomeLines) {
  btkLogManager* manager = start();
  btkLogger* logger = manager->GetLogger("zelvo", "event log", nullptr);
  // Has a name but no level set by the test. GetStream does not filter by level: the error for
  // this area and the trace record are both written, and btk_log_level_enabled is the separate
  // question that callers ask beforehand.
  btkLogArea net;
  net.name = "net";

  write(logger, nullptr, BTK_LOG_INFO, "hello 5");
  // Two line feeds: two lines, each with the identity.
  btkLogger::OStream* record = logger->GetStream(&net, BTK_LOG_ERROR);
  record->Printf("a\nb");
  record->Release();
  // Text without a final line feed is one line; a record without text none.
  record = logger->GetStream(nullptr, BTK_LOG_TRACE);
  record->PutText("no line end");
  record->Release();
  // Releasing a record that never got any text writes no line, not even an empty one.
  logger->GetStream(nullptr, BTK_LOG_DEBUG)->Release();
  // Longer than every stack buffer of the formatting.
  const std::string long_text(5000, 'x');
  write(logger, nullptr, BTK_LOG_WARNING, long_text.c_str());
  // This level has no letter of its own, so the type column holds a blank and the line begins with
  // " : ".
  write(logger, nullptr, BTK_LOG_DISABLED, "blank letter");
  logger->Release();

  const std::vector<std::string> expected = {
      "X: zelvo: event log created",
      "I: zelvo: hello 5",
      "E: zelvo: net: a",
      "E: zelvo: net: b",
      "T: zelvo: no line end",
      "W: zelvo: " + long_text,
      " : zelvo: blank letter",
      "Y: zelvo: event log destroyed",
  };
  EXPECT_EQ(body_of(log("app.log.1")), expected);
  // The record streams went back to the pool.
  EXPECT_GE(btk_log_globals()->substream_pool->Count(), 1);
}

TEST_F(LogManager, MuteLoggersLeaveNoLine) {
  // The logger comes and goes without a record. With suppression on by default it announces
  // neither its start nor its end, and the log file is not even created.
  btkLogManager* manager = start();
  btkLogger* quiet = manager->GetLogger("quiet", "silent", nullptr);
  quiet->Release();
  EXPECT_FALSE(fs::exists(log("app.log.1")));
}

TEST_F(LogManager, LoggersAnnounceThemselvesWhenMuteOnesAreNotSuppressed) {
  btkLogManager* manager = start("suppress_mute_loggers no\n");
  btkLogger* quiet = manager->GetLogger("quiet", "silent", nullptr);
  // Read before the release, which shows that the first line is written when the logger is made
  // and does not wait for a record.
  EXPECT_EQ(body_of(log("app.log.1")), std::vector<std::string>{"X: quiet: silent created"});
  quiet->Release();
  EXPECT_EQ(body_of(log("app.log.1")),
            (std::vector<std::string>{"X: quiet: silent created", "Y: quiet: silent destroyed"}));
}

// Open operations form one stack per thread, shared by all loggers. Ending "load" first ends
// "parse", which was opened inside it by another logger, so the finish lines come out inner first.
TEST_F(LogManager, NestedOperationsEndInnerFirst) {
  btkLogManager* manager = start();
  btkLogger* outer = manager->GetLogger("o", "outer", nullptr);
  btkLogger* inner = manager->GetLogger("i", "inner", nullptr);
  inner->EndOperation();  // none open: nothing
  outer->BeginOperation("load");
  inner->BeginOperation("parse");
  // The number after the name is the key of the operation: "load" was opened first and has 1,
  // "parse" has 2. After both have ended, the line "after" shows the plain name again.
  write(inner, nullptr, BTK_LOG_INFO, "in parse");
  write(outer, nullptr, BTK_LOG_INFO, "in load");
  outer->EndOperation();
  write(inner, nullptr, BTK_LOG_INFO, "after");
  EXPECT_TRUE(btk_log_thread_record()->ops.IsEmpty());
  inner->Release();
  outer->Release();

  const std::vector<std::string> expected = {
      "X: o: outer created", "S: o: load started",   "X: i: inner created", "S: i: parse started",
      "I: i.2: in parse",    "I: o.1: in load",      "F: i: parse finished", "F: o: load finished",
      "I: i: after",         "Y: i: inner destroyed", "Y: o: outer destroyed",
  };
  EXPECT_EQ(body_of(log("app.log.1")), expected);
}

// ---- ties -------------------------------------------------------------------

TEST_F(LogManager, TiesWithExclusionsMovesAndUnties) {
  // The part after the slash is the exclusion: net.a matches net.* and goes to net.log, while
  // net.raw.x is excluded and falls back to the default file.
  btkLogManager* manager = start("tie net.*/net.raw.* net.log\n");
  btkLogger* net = manager->GetLogger("net", "", nullptr);
  btkLogger* a = net->GetChildLogger("a", "net a", nullptr);
  btkLogger* raw = net->GetChildLogger("raw", "", nullptr);
  btkLogger* rawx = raw->GetChildLogger("x", "raw x", nullptr);
  write(a, nullptr, BTK_LOG_INFO, "to net");
  write(rawx, nullptr, BTK_LOG_INFO, "to app");
  a->BeginOperation("op");
  EXPECT_EQ(body_of(log("net.log.1")),
            (std::vector<std::string>{"X: net.a: net a created", "I: net.a: to net", "S: net.a: op started"}));
  EXPECT_EQ(body_of(log("app.log.1")), (std::vector<std::string>{"X: net.raw.x: raw x created", "I: net.raw.x: to app"}));

  // The same pattern and exclusion to another file moves the tie's loggers.
  EXPECT_EQ(btk_log_tie("net.*", "net.raw.*", nullptr, "moved.log"), 0);
  EXPECT_EQ(body_of(log("net.log.1")).back(), "Y: net.a: net a destroyed (AUTO)");
  // The fourth line, after the created, record and started lines; the destroyed line follows it,
  // so an operation ends before its logger does.
  EXPECT_EQ(body_of(log("net.log.1"))[3], "F: net.a: op finished (AUTO)");
  EXPECT_EQ(body_of(log("moved.log.1")),
            (std::vector<std::string>{"X: net.a: net a created (AUTO)", "S: net.a: op started (AUTO)"}));
  a->EndOperation();

  // Bad ties change nothing.
  const int ties = btk_log_globals()->ties->Count();
  EXPECT_EQ(btk_log_tie("", nullptr, nullptr, "x.log"), 35);
  EXPECT_EQ(btk_log_tie(nullptr, nullptr, nullptr, "x.log"), 35);
  EXPECT_EQ(btk_log_tie("a", nullptr, nullptr, nullptr), 35);
  EXPECT_EQ(btk_log_tie("a", nullptr, nullptr, "dir/"), 35);
  EXPECT_EQ(btk_log_tie_to_file("a", nullptr, nullptr), 35);
  EXPECT_EQ(btk_log_untie(nullptr, nullptr), 35);
  // The tie was made with an exclusion, so the pattern alone does not name it and the result is
  // 43.
  EXPECT_EQ(btk_log_untie("net.*", nullptr), 43);
  EXPECT_EQ(btk_log_untie("*", nullptr), 43);  // the default tie stays
  EXPECT_EQ(btk_log_tie("a", nullptr, "/proc/zv-no-such", "x.log"), 266);
  // Refused ties leave no stream behind, while the stream of net.log still counts after its tie
  // has moved away.
  EXPECT_EQ(btk_log_globals()->streams->Count(), 4);  // $NUL, app, net, moved
  EXPECT_EQ(btk_log_globals()->ties->Count(), ties);

  // A later configuration unties it: the logger returns to the default tie.
  auto* later = new btkLogFileConfig();
  ASSERT_EQ(later->SetFromText("untie", "net.*/net.raw.*"), 0);
  EXPECT_EQ(btk_log_apply_config(later), 0);
  EXPECT_EQ(btk_log_globals()->ties->Count(), 1);
  write(a, nullptr, BTK_LOG_INFO, "back home");
  const auto app = body_of(log("app.log.1"));
  // No operation was open at the untie, so the logger announces itself in app.log only with its
  // next record, without the (AUTO) mark. Its farewell in moved.log does carry the mark.
  EXPECT_EQ(std::vector<std::string>(app.end() - 2, app.end()),
            (std::vector<std::string>{"X: net.a: net a created", "I: net.a: back home"}));
  EXPECT_EQ(body_of(log("moved.log.1")).back(), "Y: net.a: net a destroyed (AUTO)");

  for (btkLogger* l : {rawx, raw, a, net}) l->Release();
}

TEST_F(LogManager, TieToAnotherDirectory) {
  btkLogManager* manager = start();
  // The path is split into directory and file name. The missing directories are made, and the
  // ending .4 is dropped, so the lines go to x.log.1.
  EXPECT_EQ(btk_log_tie_to_file("x*", nullptr, (dir_ + "/other/deep/x.log.4").c_str()), 0);
  btkLogger* x = manager->GetLogger("x1", "", nullptr);
  write(x, nullptr, BTK_LOG_INFO, "there");
  x->Release();
  // An empty description leaves its place empty, hence the two blanks before "created" and
  // "destroyed".
  EXPECT_EQ(body_of(fs::path(dir_) / "other/deep/x.log.1"),
            (std::vector<std::string>{"X: x1:  created", "I: x1: there", "Y: x1:  destroyed"}));
}

// ---- applying ---------------------------------------------------------------

TEST_F(LogManager, ApplyingMergesEveryRegisteredConfiguration) {
  config(std::string(kBaseConfig) +
         "date_format \"%d.%m.%Y\"\n"
         "time_precision 2\n"
         "verbose_level INFO\n"
         "enable A DEBUG\n"
         "enable B WARNING\n"
         "enable Z 9\n"
         "enable Y -5\n"
         "tie t.* t.log\n");
  // Creates the shared state without reading the configuration. The areas can therefore be
  // registered first and get their levels when btk_log_manager loads the file below.
  ASSERT_EQ(btk_log_state(), 0);
  btkLogGlobals* state = btk_log_globals();
  btkLogArea areas[3];
  const char* names[] = {"A", "B", "C"};
  for (int i = 0; i < 3; ++i) {
    areas[i].name = names[i];
    state->areas->Insert(areas[i].name.Text(), &areas[i]);
  }
  int status = 0;
  btk_log_manager(&status);
  ASSERT_EQ(status, 0);
  btkLogLineFormat* format = state->default_format;
  EXPECT_EQ(std::string(format->dateFormat.Text()), "%d.%m.%Y");
  // The divisor is ten to the power of the number of decimals, so a precision of 2 gives 100.
  EXPECT_EQ(format->divisor, 100u);
  EXPECT_EQ(areas[0].own_level, 3);
  EXPECT_EQ(areas[1].own_level, 1);
  EXPECT_EQ(areas[2].own_level, -1);  // named by no entry
  EXPECT_EQ(btk_log_primary_area()->own_level, 2);
  EXPECT_EQ(format->verboseLevel, 2);
  // What passes: up to an area's level, nothing of a disabled area.
  struct Pass {
    const btkLogArea* area;
    LogLevelT level;
    bool passes;
  };
  // A null area means the primary one, which follows verbose_level INFO: INFO passes and DEBUG
  // does not. An area at -1 lets nothing through, and BTK_LOG_DISABLED as a record's level does
  // not pass either.
  const Pass passes[] = {{nullptr, BTK_LOG_INFO, true},     {nullptr, BTK_LOG_DEBUG, false},
                         {&areas[0], BTK_LOG_DEBUG, true},  {&areas[0], BTK_LOG_TRACE, false},
                         {&areas[1], BTK_LOG_WARNING, true}, {&areas[1], BTK_LOG_INFO, false},
                         {&areas[2], BTK_LOG_ERROR, false}, {nullptr, BTK_LOG_DISABLED, false}};
  for (const Pass& p : passes) {
    EXPECT_EQ(btk_log_level_enabled(p.area, p.level), p.passes) << (p.area ? p.area->name.Text() : "primary") << p.level;
  }
  LogLevelT level = 0;
  // Levels are kept for names without a registered area too, and are held within -1 to 4: the 9
  // for Z becomes 4 and the -5 for Y becomes -1.
  EXPECT_TRUE(btk_log_configured_level("Z", &level));
  EXPECT_EQ(level, 4);
  EXPECT_TRUE(btk_log_configured_level("Y", &level));
  EXPECT_EQ(level, -1);
  EXPECT_EQ(state->ties->Count(), 2);

  auto* second = new btkLogFileConfig();
  // Bad values are accepted when the line is read and only matter when it is applied. "nothing
  // known" leaves no columns at all, and "enable C x" gives C no level.
  for (const char* line : {"date_format %Y", "disable A", "enable B 2", "enable C x", "columns nothing known",
                           "log_dir_path logging.cfg", "log_base_name other", "use_local_time yes",
                           "untie t.*"}) {
    ASSERT_EQ(second->SetFromLine(line, " \t"), 0) << line;
  }
  // Settings are merged one by one. The later configuration wins where it says something, as with
  // B going from 1 to 2, and the earlier one still holds where the later is silent. Both disable
  // and untie take back entries of the first file.
  EXPECT_EQ(btk_log_apply_config(second), 0);
  EXPECT_EQ(std::string(format->dateFormat.Text()), "%Y");
  EXPECT_EQ(format->divisor, 100u);  // only the first file holds it
  EXPECT_EQ(format->columns, 0u);
  EXPECT_EQ(format->useLocalTime, 1);
  EXPECT_EQ(std::string(state->log_dir.Text()), "logs");  // a file is no directory
  EXPECT_EQ(areas[0].own_level, -1);
  EXPECT_EQ(areas[1].own_level, 2);
  EXPECT_EQ(areas[2].own_level, -1);
  EXPECT_FALSE(btk_log_configured_level("A", &level));
  EXPECT_FALSE(btk_log_configured_level("C", &level));
  EXPECT_EQ(state->ties->Count(), 1);
  // The default tie follows the base name.
  EXPECT_EQ(std::string((*state->ties)[0]->stream->Name()), (fs::path("logs") / "other.log").string());

  // Nothing new: the same result.
  EXPECT_EQ(btk_log_apply_config(nullptr), 0);
  EXPECT_EQ(state->configs->Count(), 2);
  EXPECT_EQ(areas[1].own_level, 2);
  // The areas live on this test's stack, so their entries must leave the registry before the
  // function returns.
  for (btkLogArea& area : areas) state->areas->RemoveKey(area.name.Text());
}

TEST_F(LogManager, SettersAndTheirStatuses) {
  start();
  btkLogGlobals* state = btk_log_globals();
  zvt::FileText(fs::path(dir_) / "plain") << "x";
  // A path that is a plain file gives 257, while a directory that cannot be made or written gives
  // 266.
  EXPECT_EQ(btk_log_set_directory("plain"), 257);
  EXPECT_EQ(btk_log_set_directory("made/two/levels"), 0);
  EXPECT_TRUE(fs::is_directory(fs::path(dir_) / "made/two/levels"));
  EXPECT_EQ(std::string(state->log_dir.Text()), "made/two/levels");
  // The empty text selects the current directory. The refused calls below do not change it, as
  // s.log.1 is found there at the end.
  EXPECT_EQ(btk_log_set_directory(""), 0);
  EXPECT_EQ(fs::path(state->log_dir.Text()), fs::current_path());
  if (zvt::permissions_hold()) {
    fs::create_directories(fs::path(dir_) / "ro");
    fs::permissions(fs::path(dir_) / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(btk_log_set_directory("ro"), 266);
    EXPECT_EQ(btk_log_set_directory("ro/below"), 266);
    fs::permissions(fs::path(dir_) / "ro", fs::perms::owner_all);
  }

  // The precision is held between 0 and 3 decimals: 9 acts as 3 with divisor 1000, and -1 acts as
  // 0 with divisor 1.
  btk_log_set_time_precision(9);
  EXPECT_EQ(state->default_format->divisor, 1000u);
  btk_log_set_time_precision(-1);
  EXPECT_EQ(state->default_format->divisor, 1u);
  btk_log_set_column_separator(" | ");
  EXPECT_EQ(std::string(state->default_format->separator.Text()), " | ");
  btk_log_set_time_joiner(' ');
  EXPECT_EQ(state->default_format->joiner, ' ');
  btk_log_set_suppress_mute_loggers(false);
  EXPECT_EQ(state->default_format->suppressMute, 0);
  // The verbose level is also the primary area's own level, and the two are set together.
  btk_log_set_verbose_level(4);
  EXPECT_EQ(state->default_format->verboseLevel, 4);
  EXPECT_EQ(btk_log_primary_area()->own_level, 4);

  // A stream made now takes the changed format.
  btkLogger* logger = btk_log_manager(nullptr)->GetLogger("s", "setter", nullptr);
  // The logger exists already, so this also relies on a new tie reaching loggers made before it.
  EXPECT_EQ(btk_log_tie("s", nullptr, nullptr, "s.log"), 0);
  write(logger, nullptr, BTK_LOG_INFO, "x");
  logger->Release();
  const auto lines = lines_of(fs::current_path() / "s.log.1");
  // Searched for anywhere in the file: with suppression now off, the logger's own start and end
  // lines stand around the record.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "I | s | x"), lines.end());
}

TEST_F(LogManager, AreaLevelsFlowDownward) {
  start();
  btkLogArea top, middle, low;
  // A link is recorded at both ends, below on one side and above on the other. The chain is top,
  // middle, low.
  top.below.Append(&middle);
  middle.above.Append(&top);
  middle.below.Append(&low);
  low.above.Append(&middle);

  btk_log_set_area_level(&top, 3);
  EXPECT_EQ(top.effective_level, 3);
  EXPECT_EQ(middle.effective_level, 3);
  EXPECT_EQ(low.effective_level, 3);
  // The effective level is the higher of an area's own level and what flows in from above. Here 4
  // beats the 3 from middle, and it also holds when top drops to 1 and takes middle down with it.
  btk_log_set_area_level(&low, 4);
  EXPECT_EQ(low.effective_level, 4);
  btk_log_set_area_level(&top, 1);
  EXPECT_EQ(middle.effective_level, 1);
  EXPECT_EQ(low.effective_level, 4);
  // Lowering an area below what flows into it keeps what flows in, and no more.
  btk_log_set_area_level(&low, 0);
  EXPECT_EQ(low.own_level, 0);
  EXPECT_EQ(low.effective_level, 1);
  // The -1 is not handed down: it only ends what top contributed, and middle and low stand at 0.
  btk_log_set_area_level(&top, -1);
  EXPECT_EQ(top.effective_level, -1);
  EXPECT_EQ(middle.effective_level, 0);
  EXPECT_EQ(low.effective_level, 0);
  btk_log_set_area_level(nullptr, 2);
  EXPECT_EQ(btk_log_primary_area()->effective_level, 2);
}

// ---- threads and exit -------------------------------------------------------

TEST_F(LogManager, CurrentLoggerStack) {
  btkLogManager* manager = start();
  btkLogger* dummy = btk_log_globals()->dummy_logger;
  // A null argument takes the top logger off the stack; on an empty stack the dummy logger comes
  // back, never a null pointer.
  EXPECT_EQ(btk_log_set_current_logger(nullptr), dummy);
  btkLogger* zelvo = manager->GetLogger("zelvo", "event log", nullptr);
  EXPECT_EQ(btk_log_set_current_logger(zelvo), dummy);
  zelvo->Release();  // the stack holds its own reference
  EXPECT_EQ(btk_log_globals()->loggers->Count(), 1);
  // The reference held by the stack passes to the caller with the returned pointer. The logger
  // stays registered until that reference is released as well.
  btkLogger* previous = btk_log_set_current_logger(nullptr);
  EXPECT_EQ(previous, zelvo);
  previous->Release();
  EXPECT_EQ(btk_log_globals()->loggers->Count(), 0);
}

TEST_F(LogManager, ExitEndsOpenOperationsAndReleasesCurrentLoggers) {
  config(kBaseConfig);
  // Run in a child because the clean-up under test happens when a process exits. The parent then
  // reads the file the child has left.
  const int code = zvt::exit_code_in_fork([] {
    btkLogger* logger = btk_log_manager(nullptr)->GetLogger("zelvo", "event log", nullptr);
    btk_log_set_current_logger(logger)->Release();
    logger->BeginOperation("job");
    // From here only the current-logger stack holds a reference, and the operation is still open
    // when the child ends.
    logger->Release();
    return 0;
  });
  EXPECT_EQ(code, 0);
  // The clean-up ends the operation before it lets the logger go, so "finished" comes before
  // "destroyed". Neither line is marked (AUTO).
  EXPECT_EQ(body_of(log("app.log.1")),
            (std::vector<std::string>{"X: zelvo: event log created", "S: zelvo: job started",
                                      "F: zelvo: job finished", "Y: zelvo: event log destroyed"}));
}

TEST_F(LogManager, FirstCallsFromSeveralThreadsStartOnce) {
  // Threading is enabled while there is still a single thread, before the first one that uses the
  // library is started.
  ASSERT_EQ(thr_threading_enable(), 1);
  config(kBaseConfig);
  constexpr int kThreads = 8;
  // Sized in advance, so that each thread writes only to its own element and no vector grows while
  // threads run.
  std::vector<btkLogManager*> seen(kThreads, nullptr);
  std::vector<int> statuses(kThreads, -1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&seen, &statuses, t] {
      int status = 0;
      seen[t] = btk_log_manager(&status);
      statuses[t] = status;
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(seen[t], seen[0]);
    EXPECT_EQ(statuses[t], 0);
  }
  EXPECT_NE(seen[0], btk_log_globals()->dummy_manager);
  // One configuration and one tie for eight callers: a second start-up running alongside would
  // have registered them again.
  EXPECT_EQ(btk_log_globals()->configs->Count(), 1);
  EXPECT_EQ(btk_log_globals()->ties->Count(), 1);
}

TEST_F(LogManager, LinesOfSeveralThreadsStayWhole) {
  ASSERT_EQ(thr_threading_enable(), 1);
  btkLogManager* manager = start();
  btkLogger* logger = manager->GetLogger("w", "writer", nullptr);
  constexpr int kThreads = 4;
  constexpr int kRecords = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([logger, t] {
      // A fresh thread has no current logger.
      btkLogger* none = btk_log_set_current_logger(nullptr);
      if (none != btk_log_globals()->dummy_logger) ADD_FAILURE() << "fresh thread";
      // All threads share one logger, but each opens its own operation, so the records of
      // different threads carry different keys.
      logger->BeginOperation("work");
      for (int i = 0; i < kRecords; ++i) {
        btkLogger::OStream* record = logger->GetStream(nullptr, BTK_LOG_INFO);
        record->Printf("thread %d record %d", t, i);
        record->Release();
      }
      logger->EndOperation();
    });
  }
  for (auto& thread : threads) thread.join();
  // Only after the joins, as the threads use the pointer without taking a reference of their own.
  logger->Release();

  int records = 0;
  std::vector<int> next(kThreads, 0);
  for (const std::string& line : body_of(log("app.log.1"))) {
    // Keeps the records written inside an operation and passes over the lines on the logger and
    // its operations, which begin with X, S, F or Y.
    if (line.rfind("I: w.", 0) != 0) continue;
    int key = 0, t = 0, i = 0;
    // All three numbers must be read. A line into which another thread's text had been mixed would
    // fail here or in the order check below.
    ASSERT_EQ(std::sscanf(line.c_str(), "I: w.%d: thread %d record %d", &key, &t, &i), 3) << line;
    // Checked before t is used as an index into next.
    ASSERT_TRUE(t >= 0 && t < kThreads);
    EXPECT_EQ(i, next[t]++) << line;  // each thread's records in order
    ++records;
  }
  // Together with the order check this shows that none of the 4 x 200 = 800 records is missing or
  // written twice.
  EXPECT_EQ(records, kThreads * kRecords);
}

}  // namespace
