// Formatting positional templates, lookup by identifier with its run-mode
// decorations, the one-call formatted lookup and the API helpers.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>

#include "coreservices/msg.h"
#include "coreservices/runmode.h"
#include "coreservices/textorigin.h"
#include "cs_test_support.h"
#include "msg_internal.h"
#include "msg_test_support.h"
#include "testkit/capture.h"
#include "testkit/env.h"
#include "testkit/fatal.h"

namespace {

// Checks the positional formatter and the lookups by identifier that build on it. The formatter
// tests go through fmt, which turns its variable arguments into the va_list that msg_fmt takes and
// hands back status and text together. The catalog tests write an id_file catalog and an index
// naming it, call msg_init, and then look up identifiers that hold the file number from bit 20 up.
// The run mode and the loaded catalogs outlive a single call, which is why RunModeScope and the
// MsgDir fixture enclose them.
struct Fmt {
  int status;
  std::u16string text;
};

// Numbers are passed by address and strings as they are, in the order of their template digits.
// The capacity must not exceed the 2048 characters of the buffer, since msg_fmt sees just the
// pointer and the number.
Fmt fmt(int capacity, const char16_t* templ, ...) {
  WCHAR buffer[2048];
  // With every cell preset to '#', the text compares equal only if msg_fmt wrote the terminator
  // itself.
  for (auto& c : buffer) c = u'#';
  va_list args;
  va_start(args, templ);
  Fmt r;
  r.status = msg_fmt(buffer, capacity, templ, args);
  va_end(args);
  r.text = r.status == 0 ? std::u16string(buffer) : u"";
  return r;
}

std::u16string widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The C library judges the number conversions, for each format of a table.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::u16string c_printf(const char* format, double value) {
  char text[128];
  std::snprintf(text, sizeof text, format, value);
  return widen(text);
}
#pragma GCC diagnostic pop

TEST(MsgFmt, ArgumentsAreTakenByTheirDigit) {
  int seven = 7;
  Fmt r = fmt(260, u"%1s of %0d", &seven, "files");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.text, u"files of 7");
  // The digit alone picks the argument: index 0 is read twice, and "unused" has to be passed so
  // that index 2 lands on "two".
  r = fmt(260, u"%0d, %0d and %2s", &seven, "unused", "two");
  EXPECT_EQ(r.text, u"7, 7 and two");
  r = fmt(260, u"[%0(-5)d] [%0(05)d] [%1(.2)s]", &seven, "abcdef");
  EXPECT_EQ(r.text, u"[7    ] [00007] [ab]");
}

TEST(MsgFmt, DoublesFollowTheDefaultWidthAndTheExponentRule) {
  struct Case {
    const char16_t* templ;
    double value;
    const char* c_format;
  };
  // A bare %0f prints as %4.4f for 2.5 and 123456.5 but as %4.4e for 0.00005, 123456.12345 and
  // 1e17. A written width and precision switches that choice off: %0(1.1)f keeps 123456.12345 in
  // fixed notation.
  const Case cases[] = {
      {u"%0(8.3)f", 3.14159, "%8.3f"},     {u"%0f", 123456.5, "%4.4f"},
      {u"%0f", 2.5, "%4.4f"},              {u"%0f", 0.00005, "%4.4e"},
      {u"%0f", 123456.12345, "%4.4e"},     {u"%0f", 1e17, "%4.4e"},
      {u"%0f", -1e17, "%4.4e"},            {u"%0e", 1234.5, "%4.4e"},
      {u"%0g", 0.000012345, "%g"},         {u"%0(10.2)e", 5.0, "%10.2e"},
      {u"%0(1.1)f", 123456.12345, "%1.1f"},
  };
  for (const Case& c : cases) {
    Fmt r = fmt(260, c.templ, &c.value);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.text, c_printf(c.c_format, c.value)) << c.c_format << " " << c.value;
  }
  EXPECT_EQ(fmt(260, u"%0(8.3)f", &cases[0].value).text, u"   3.142");
}

TEST(MsgFmt, PercentSignsAndBadTemplates) {
  int n = 1;
  EXPECT_EQ(fmt(260, u"100%%").text, u"100%");
  zvt::CaptureStd out(1);
  EXPECT_EQ(fmt(260, u"50%x").status, -1);
  EXPECT_EQ(fmt(260, u"ends with %").status, -1);
  EXPECT_EQ(fmt(260, u"%0z", &n).status, -1);
  EXPECT_EQ(fmt(260, u"%0(5f", &n).status, -1);
  EXPECT_EQ(out.text(),
            "msg_fmt: Missing digit after % in message: \"50%x\"\n"
            "msg_fmt: Missing digit after % in message: \"ends with %\"\n"
            " msg_fmt : %z : unknown type\n check messages text file"
            " msg_fmt : %( : unknown type\n check messages text file");
}

TEST(MsgFmt, CapacityCutsTheResult) {
  int n = 123456;
  // The capacity includes the terminator: 4 leaves room for "abc", 1 for an empty text that still
  // counts as success, and 0 has no room even for the terminator, so it fails.
  EXPECT_EQ(fmt(1, u"abc").text, u"");
  EXPECT_EQ(fmt(4, u"abcdef").text, u"abc");
  EXPECT_EQ(fmt(6, u"ab%0d", &n).text, u"ab123");
  EXPECT_EQ(fmt(6, u"%0wxyz", u"wide text").text, u"wide ");
  EXPECT_EQ(fmt(0, u"abc").status, -1);
}

TEST(MsgFmt, WideAndTranslatedArguments) {
  EXPECT_EQ(fmt(260, u"<%0w>", u"\u4E2D\u6587").text, u"<\u4E2D\u6587>");
  // Without catalogs S and W keep their arguments.
  EXPECT_EQ(fmt(260, u"<%0S|%1W>", "Caf\xC3\xA9", u"Key").text, u"<Caf\u00E9|Key>");
  int n = 4;
  // Everything from N up to the bracket is one conversion, and its null argument prints as
  // nothing. It still takes place 0, so %1d reads &n.
  EXPECT_EQ(fmt(260, u"app [%0NAMEofapp] %1d", nullptr, &n).text, u"app [] 4");
}

TEST(MsgFmt, ColourCodes) {
  // A code at the very start turns colour handling on and is itself dropped. Later codes become
  // character 3 and a digit: the written one, as in %%5q, or 2 when there is none.
  EXPECT_EQ(fmt(260, u"%%Qred%%Q plain %%5qfive %%7Q").text,
            u"red\u00032 plain \u00035five \u00037");
  EXPECT_EQ(fmt(260, u"no %%Q lead").text, u"no %Q lead");
  RunModeScope mode(1010);
  EXPECT_EQ(fmt(260, u"%%Qa%%Qb").text, u"a\u00033b");
}

TEST(MsgFmt, DescribeArgs) {
  msg_arg_description d{};
  for (auto& a : d.args) a = {99, 99};
  ASSERT_EQ(msg_describe_args("%CE%2s needs %0d of %1(5.2)f %3W%%, %Q %4w %5q", &d), 0);
  // Arguments 0 to 4 are counted; the colour codes %Q and %5q and the class prefix %CE are not.
  EXPECT_EQ(d.count, 5);
  const int kinds[10] = {1, 2, 4, 3, 3, 0, 0, 0, 0, 0};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(d.args[i].kind, kinds[i]) << i;
  EXPECT_EQ(msg_describe_args("%s", &d), -30);
  EXPECT_EQ(msg_describe_args("%0x", &d), -30);
  ASSERT_EQ(msg_describe_args("plain", &d), 0);
  EXPECT_EQ(d.count, 0);
}

TEST(MsgFmt, AddfileStatusMapsToApiStatuses) {
  const int table[][2] = {{4, -4}, {9, -24}, {105, -5}, {7, -1}, {0, 0}};
  for (const auto& row : table) {
    int status = 1234;
    EXPECT_EQ(msg_addfile_status(row[0], &status), row[1]);
    EXPECT_EQ(status, row[1]);
  }
}

using MsgById = MsgDir;

TEST_F(MsgById, GetFormattedFormatsTheMessage) {
  // The catalog holds a backslash and an n as two characters, which formatting turns into a line
  // break; the part after ||| is left out of the result.
  Write("m.msg", id_file(2, {"%1s of %0d\\nnext line", "Saved.|||file saved", "bad %x",
                              "long %0w"}));
  Write("i.ndx", "m.msg\n");
  msg_init(u"i");
  WCHAR buffer[64];
  int n = 3;
  ASSERT_NE(msg_get_formatted(buffer, 64, 2 << 20, &n, "files"), nullptr);
  EXPECT_EQ(std::u16string(buffer), u"files of 3\nnext line");
  ASSERT_EQ(msg_get_formatted(buffer, 64, (2 << 20) | 1), buffer);
  EXPECT_EQ(std::u16string(buffer), u"Saved.");
  zvt::CaptureStd out(1);
  EXPECT_EQ(msg_get_formatted(buffer, 64, (2 << 20) | 2), nullptr);
  EXPECT_EQ(msg_get_formatted(buffer, 64, (2 << 20) | 9), nullptr);
  out.text();
  EXPECT_EQ(msg_get_formatted(nullptr, 64, 2 << 20), nullptr);
  // A negative size formats into 1,040 characters.
  std::u16string big(1500, u'x');
  std::vector<WCHAR> wide(2000, u'#');
  // "long " and 1,034 of the 1,500 x's make 1,039 characters plus the terminator. The vector's
  // 2,000 cells must exceed that limit, as a negative size says nothing about the real buffer.
  ASSERT_NE(msg_get_formatted(wide.data(), -1, (2 << 20) | 3, big.c_str()), nullptr);
  EXPECT_EQ(std::u16string(wide.data()).size(), 1039u);
  EXPECT_EQ(msg_current_buffer_size(), -1);
}

TEST_F(MsgById, RunModesDecorateTheMessage) {
  Write("m.msg", id_file(0, {"Cancel", "yes"}));
  Write("i.ndx", "m.msg\n");
  msg_init(u"i");
  WCHAR* text = nullptr;
  {
    RunModeScope mode(43);
    ASSERT_EQ(msg_translate(0, &text), 1);
    EXPECT_EQ(std::u16string(text), u".msg_Cancel");
  }
  {
    RunModeScope mode(744);
    ASSERT_EQ(msg_translate(0, &text), 1);
    EXPECT_EQ(std::u16string(text), u"[C\u00E1nc\u00E9l]");
    ASSERT_EQ(msg_translate(1, &text), 1);
    EXPECT_EQ(std::u16string(text), u"YES");
  }
}

TEST_F(MsgById, AMissingMessageIsPrintedInARunMode) {
  Write("m.msg", id_file(0, {"zero"}));
  Write("i.ndx", "m.msg\n");
  msg_init(u"i");
  RunModeScope mode(1);
  zvt::CaptureStd out(1);
  WCHAR* text = nullptr;
  EXPECT_EQ(msg_translate(4, &text), 0);
  EXPECT_EQ(out.text(), "msg_translate: ERROR: message 4 not found in file 0 (\"m.msg\"). \n");
}

TEST_F(MsgById, ARegressionRunStopsOnAMissingMessageInTheBaseLanguage) {
  Write("m.msg", id_file(0, {"zero"}));
  Write("i.ndx", "m.msg\n");
  ZVT_EXPECT_FATAL(
      {
        msg_init(u"i");
        set_run_mode(9029);
        WCHAR* text = nullptr;
        msg_translate(4, &text);
      },
      "message 4 not found in file 0");
}

TEST_F(MsgById, EachThreadHasItsOwnResult) {
  Write("m.msg", id_file(0, {"main", "other"}));
  Write("i.ndx", "m.msg\n");
  msg_init(u"i");
  WCHAR* mine = nullptr;
  ASSERT_EQ(msg_translate(0, &mine), 1);
  WCHAR* theirs = nullptr;
  std::u16string their_text;
  std::thread t([&] {
    msg_translate(1, &theirs);
    // Copied inside the thread, because the result belongs to that thread and may end with it.
    their_text = theirs;
  });
  t.join();
  EXPECT_NE(mine, theirs);
  EXPECT_EQ(std::u16string(mine), u"main");
  EXPECT_EQ(their_text, u"other");
}

TEST(MsgMissing, TheReportIsAnInfoMessageAndCrashingStaysSilent) {
  // The first call has no run mode and prints nothing, yet returns 1 like the second. The exact
  // comparison after the second also shows that the crash switch is not announced at that point.
  ZVT_IN_FRESH_PROCESS({
    zvt::env_set("CRASH_ON_MISSING_TRANS_ENTRY", "TRUE");
    zvt::CaptureStd out(1);
    EXPECT_EQ(report_missing_trans_entry(u"Open", u"here"), 1);
    EXPECT_EQ(out.text(), "");
    RunModeScope mode(1);
    zvt::CaptureStd out2(1);
    EXPECT_EQ(report_missing_trans_entry(u"Open", u"here"), 1);
    EXPECT_EQ(out2.text(),
              "MISSING_TRANS_ENTRY:Item 'Open' is missing from the language version of here"
              " (INFO MESSAGE)\n");
  });
}

TEST(MsgMissing, TheCrashSwitchIsAnnounced) {
  ZVT_IN_FRESH_PROCESS({
    zvt::env_set("CRASH_ON_MISSING_TRANS_ENTRY", "True");
    RunModeScope mode(1);
    zvt::CaptureStd out(1);
    report_missing_trans_entry(u"a", u"b");
    EXPECT_NE(out.text().find("report_missing_trans_entry:Crash on missing translation entries "
                              "enabled. (INFO MESSAGE)"),
              std::string::npos);
  });
}

}  // namespace
