// The communication log: switch, file, routing, line form and limits; the
// typed argument printer.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "conn_test_support.h"
#include "fileaccess/zfaio.h"
#include "fileaccess/zfautil.h"
#include "testkit/capture.h"
#include "zelconn/zel_comm_log.h"

namespace {

using conntest::LogToFile;

// Checks the communication log from its environment switch to the exact text of a line, and then
// two printers that write to standard output. Log tests route a module and level to a stream with
// a status update, write a line and look at what was added to the file. The status update's first
// argument selects the action: 1 makes a row, 2 enables a level, 3 enables the levels together, 4
// clears one and 5 clears them all. Since updates write text themselves, tests note the file size
// first or search for their own message.
int count_of(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

TEST(CommLog, SilentWithoutTheVariable) {
  // A null value removes the variable for this scope; the restart makes the log read the
  // environment afresh.
  zvt::ScopedEnv unset("ZEL_NET_LOG", nullptr);
  zel_comm_log_restart();
  EXPECT_EQ(zel_log_enabled(), 0);
  zvt::CaptureStd err(2);
  // The answer is 1 although nothing is written, so callers cannot tell from it that logging is
  // off.
  EXPECT_EQ(zel_log_status_update(2, 1, 0, zfa_stderr(), "peer", "x"), 1);
  EXPECT_EQ(zel_comm_log(1, 2, "f", "never %d", 1), 1);
  EXPECT_EQ(err.text(), "") << "no status block, no notice, no line";
  EXPECT_EQ(zel_comm_log_stream(), zfa_stderr());
}

TEST(CommLog, LineBeforeAnyStatusUpdateAsksForOne) {
  LogToFile log;
  zvt::CaptureStd err(2);
  zel_comm_log(1, 2, "early", "text");
  // The notice goes to standard error, and the line itself is dropped rather than kept for later.
  EXPECT_EQ(err.text(), "DEBUG UTILITY NOT INITIALIZED: first call zel_log_status_update()\n");
  EXPECT_EQ(log.text(), "");
}

TEST(CommLog, FileNameAndStatusBlock) {
  LogToFile log;
  EXPECT_EQ(zel_log_enabled(), 1);
  log.route(1, 0);
  // The block shows what route passes on: action 2, the caller "test" and empty data.
  EXPECT_EQ(log.text(),
            "LOGGING STAT\n\nAction     : 2\nApp Module : 1\nDbg Level  : 0\nCaller     : test\nData       : \n\n");
}

TEST(CommLog, StatusBlockIsCut) {
  LogToFile log;
  const std::string data(300, 'd');
  zel_log_status_update(2, 0, 0, zel_comm_log_stream(), "c", data.c_str());
  const std::string text = log.text();
  // "LOGGING STAT\n", then at most 128 characters and "\n".
  ASSERT_EQ(text.rfind("LOGGING STAT\n", 0), 0u);
  // The heading with its line break has 13 characters; the cut applies to the text after it,
  // giving 142 in total.
  EXPECT_EQ(text.size(), 13u + 128u + 1u);
}

TEST(CommLog, LineForm) {
  LogToFile log;
  log.route(1, 0);
  // The routing has already written its status block, so the new line starts at this offset.
  const size_t before = log.text().size();
  zel_comm_log(1, 0, "peer_start", "value %d of %s", 7, "seven");
  const std::string line = log.text().substr(before);
  // "%9d %6d > host - pid < function: message\n"
  const std::string tail =
      " - " + std::to_string(GetCurrentProcessId()) + " < peer_start: value 7 of seven\n";
  ASSERT_GE(line.size(), tail.size());
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
  // Seconds (at least 9 wide) and milliseconds (6 wide) first.
  int seconds = -1, millis = -1, header = 0;
  // The line must start with two numbers. %n stores the position without counting as a conversion,
  // so a full match returns 2.
  ASSERT_EQ(std::sscanf(line.c_str(), "%d %d > %n", &seconds, &millis, &header), 2) << line;
  EXPECT_GT(header, 0);
  // Nine columns, a blank and six columns put " > " at position 16 or later; longer numbers push
  // it further right.
  EXPECT_GE(line.find(" > "), 16u) << "widths 9 and 6: " << line;
  EXPECT_NE(line.find(std::to_string(millis) + " > "), std::string::npos);
  EXPECT_GE(millis, 0);
  EXPECT_LE(millis, 999);
}

// Which lines reach the file for a module's enabled levels.
TEST(CommLog, RoutingTable) {
  struct Case {
    std::vector<int> enabled;
    int level;
    bool written;
  };
  // The rows fit one rule: a line is written when the lowest enabled level is not above its own.
  // With level 1 enabled, a level 0 line is dropped and a level 1 line is written; with nothing
  // enabled, even level 2 is dropped.
  const Case cases[] = {
      {{2}, 1, false}, {{2}, 2, true},   {{0, 2}, 2, true}, {{0, 2}, 0, true},
      {{1}, 0, false}, {{1}, 1, true},   {{}, 2, false},    {{0}, 1, true},
  };
  for (const Case& c : cases) {
    LogToFile log;
    zel_log_status_update(1, 3, 0, zel_comm_log_stream(), "made", "");  // row exists, nothing enabled
    for (int l : c.enabled) log.route(3, l);
    // Taken after the routing, whose status blocks would otherwise count as growth.
    const size_t before = log.text().size();
    zel_comm_log(3, c.level, "fn", "line");
    EXPECT_EQ(log.text().size() > before, c.written) << "level " << c.level;
  }
}

// A level-2 line of a module with levels 0 and 2 goes to level 0's stream.
TEST(CommLog, LineGoesToLowestEnabledLevelsStream) {
  LogToFile log;
  const std::string other = log.dir().file("other.log");
  Zfa* second = zfa_open_by_name(other.c_str(), "w", 0);
  ASSERT_NE(second, nullptr);
  log.route(1, 0);
  zel_log_status_update(2, 1, 2, second, "test", "");
  const size_t before = log.text().size();
  zel_comm_log(1, 2, "fn", "to level zero");
  EXPECT_EQ(count_of(log.text().substr(before), "to level zero"), 1);
  zfa_dispose(&second);
  // Level 2 was routed to this second file, yet the level 2 line must not appear in it.
  EXPECT_EQ(count_of(log.dir().read("other.log"), "to level zero"), 0);
}

TEST(CommLog, ClearingActions) {
  LogToFile log;
  // Action 3 enables the module's levels in one call, so both level 0 and level 1 lines can be
  // seen below.
  zel_log_status_update(3, 4, 0, zel_comm_log_stream(), "all", "");
  zel_comm_log(4, 0, "fn", "one");
  zel_log_status_update(4, 4, 0, zel_comm_log_stream(), "clear0", "");
  zel_comm_log(4, 0, "fn", "two");   // level 1 is now the lowest
  zel_comm_log(4, 1, "fn", "three");
  zel_log_status_update(5, 4, 0, zel_comm_log_stream(), "clearall", "");
  // After action 5 even the highest level used here is dropped, which shows that no level stayed
  // enabled.
  zel_comm_log(4, 2, "fn", "four");
  const std::string text = log.text();
  EXPECT_EQ(count_of(text, "fn: one"), 1);
  EXPECT_EQ(count_of(text, "fn: two"), 0);
  EXPECT_EQ(count_of(text, "fn: three"), 1);
  EXPECT_EQ(count_of(text, "fn: four"), 0);
}

TEST(CommLog, LongMessageAndLineAreCut) {
  LogToFile log;
  log.route(0, 0);
  const std::string message(1000, 'm');
  const size_t before = log.text().size();
  zel_comm_log(0, 0, "short", "%s", message.c_str());
  const std::string line1 = log.text().substr(before);
  // "< short: " is 9 characters long, so the comparison starts at the first character of the
  // message.
  EXPECT_EQ(line1.substr(line1.find("< short: ") + 9), std::string(255, 'm') + "\n") << "message cut at 255";
  const std::string function(400, 'f');
  const size_t middle = log.text().size();
  // The 400-character function name alone is longer than a line may be, so the cut falls inside
  // the name.
  zel_comm_log(0, 0, function.c_str(), "%s", message.c_str());
  const std::string line2 = log.text().substr(middle);
  EXPECT_EQ(line2.size(), 383u + 1u) << "line cut at 383 and its line break";
}

TEST(CommLog, UnwritableDirectoryLogsToStandardError) {
  zvt::TempDir dir("connlog");
  dir.write("plainfile", "x");  // a file, so nothing can be made below it (even by root)
  zvt::ScopedEnv env("ZEL_NET_LOG", dir.file("plainfile").c_str());
  zel_comm_log_restart();
  EXPECT_EQ(zel_log_enabled(), 1);
  EXPECT_EQ(zel_comm_log_stream(), zfa_stderr());
  zvt::CaptureStd err(2);
  zel_log_status_update(2, 1, 0, zel_comm_log_stream(), "peer", "");
  // Routing works here as it does with a file; just the stream differs.
  zel_comm_log(1, 0, "fn", "to stderr");
  const std::string text = err.text();
  zel_comm_log_restart();
  EXPECT_NE(text.find("LOGGING STAT\n"), std::string::npos);
  EXPECT_NE(text.find("< fn: to stderr\n"), std::string::npos);
}

TEST(CommLog, ToStreamWritesOneLine) {
  LogToFile log;
  // Needs neither a module nor an earlier status update, as the stream is given directly.
  zel_log_to_stream(zel_comm_log_stream(), "named", "n=%d", 3);
  EXPECT_NE(log.text().find("< named: n=3\n"), std::string::npos);
}

TEST(PrintLog, Tags) {
  // The comma in the first entry shows that list entries get the same replacement by "@" as single
  // texts.
  const char* list[] = {"a,b", "c"};
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* printed;
  };
  // Each call is a run of tags with their values, ended by -1. Tags 0 to 4 take a name and a
  // value, 5 takes a name, a count and an array, 6 takes nothing and 7 takes a bare text. A comma
  // inside a char text becomes "@", while the wide text keeps its comma and comes out as UTF-8.
  // The null text is cast because a variadic call needs an argument of pointer type.
  const Case cases[] = {
      {"int", [] { ZelTk_print_log(0, "n", 42, -1); }, "n, int, 42\n"},
      {"text with comma", [] { ZelTk_print_log(1, "t", "x,y,z", -1); }, "t, char*, \"x@y@z\"\n"},
      {"null text", [] { ZelTk_print_log(1, "t", static_cast<const char*>(nullptr), -1); }, "t, char*, 0\n"},
      {"wide", [] { ZelTk_print_log(2, "w", u"w\u00e9,", -1); }, "w, wchar_t*, \"w\xc3\xa9,\"\n"},
      {"bool", [] { ZelTk_print_log(3, "b", 1, -1); }, "b, bool, 1\n"},
      {"cmd id", [] { ZelTk_print_log(4, "c", 17, -1); }, "c, cmd_id, 17\n"},
      {"text list", [&list] { ZelTk_print_log(5, "l", 2, list, -1); },
       "char**, 2, l, char*, \"a@b\"l, char*, \"c\"\n"},
      {"null", [] { ZelTk_print_log(0, "n", 1, 6, -1); }, "n, int, 1(null)\n"},
      {"bare text", [] { ZelTk_print_log(0, "n", 1, 7, "p,q", -1); }, "n, int, 1p@q\n"},
      {"several", [] { ZelTk_print_log(0, "a", 1, 3, "b", 0, -1); }, "a, int, 1, b, bool, 0\n"},
      {"nothing", [] { ZelTk_print_log(-1); }, "\n"},
      {"unknown tag ends the line", [] { ZelTk_print_log(0, "a", 1, 9, "z", 5, -1); }, "a, int, 1\n"},
  };
  for (const Case& c : cases) {
    zvt::CaptureStd out(1);
    c.call();
    EXPECT_EQ(out.text(), c.printed) << c.what;
  }
}

TEST(PrintLog, XdrFailureLine) {
  struct Case {
    int direction;
    const char* name;
    const char* printed;
  };
  // The numbers are those of the XDR operations: 0 encodes, 1 decodes and 2 frees. A missing or
  // empty name suppresses the line.
  const Case cases[] = {
      {0, "cb_open", "Zelvo : [cb_open] (Sending) Failed\n"},
      {1, "cb_open", "Zelvo : [cb_open] (Receiving) Failed\n"},
      {2, "cb_open", "Zelvo : [cb_open] (Freeing) Failed\n"},
      {1, "", ""},
      {1, nullptr, ""},
  };
  for (const Case& c : cases) {
    zvt::CaptureStd out(1);
    print_xdr_failure(c.direction, c.name, "Zelvo");
    EXPECT_EQ(out.text(), c.printed) << c.direction;
  }
}

}  // namespace
