// Strict mode, the overlap stop, the wide build's buffer handling and the
// per-thread scratch buffer of the wide-format entries.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "plat/crtfile.h"
#include "rtlcore/print.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/scan.h"
#include "test_support.h"
#include "testkit/env.h"

namespace {

std::vector<std::string> g_reports;

int recording_hook(const char* message, const char* file, int line, const char* function) {
  g_reports.push_back(message != nullptr ? message : "");
  EXPECT_STREQ(file, "divaduz/rtlcore/srcwrappers/btkprintf");
  EXPECT_EQ(line, 1828);
  EXPECT_STREQ(function, "pfAbortLow");
  return 0;  // cancel the stop
}

void cancel_stops() {
  rtlcore_once();
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  ASSERT_NE(ctx, nullptr);
  ctx->abort_hook[0] = recording_hook;
  g_reports.clear();
}

template <typename... A>
std::string fmt(const char* f, A... args) {
  char buf[256];
  btk_snprintf(buf, sizeof buf, f, args...);
  return buf;
}

int wide(char16_t* buf, std::size_t size, const char16_t* f, ...) {
  va_list args;
  va_start(args, f);
  int n = btk_vswprintf(buf, size, f, args);
  va_end(args);
  return n;
}

class PrintStrict : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(PrintStrict, MalformedFormatsAreFatal) {
  EXPECT_EXIT(
      {
        zvt::env_set("BTK_USE_STRICT_PRINTF", "");  // present with any value, also empty
        zvt::fold_stdout_into_stderr();
        fmt("%hs", "x");
      },
      ::testing::ExitedWithCode(1), "btk_vsnprintf: invalid modifier and specifier combination");
  EXPECT_EXIT(
      {
        zvt::env_set("BTK_USE_STRICT_PRINTF", "1");
        zvt::fold_stdout_into_stderr();
        fmt("%Lc", 'x');
      },
      ::testing::ExitedWithCode(1), "btk_vsnprintf: invalid modifier and specifier combination");
  EXPECT_EXIT(
      {
        zvt::env_set("BTK_USE_STRICT_PRINTF", "1");
        zvt::fold_stdout_into_stderr();
        char16_t buf[8];
        wide(buf, 8, u"%5%");
      },
      ::testing::ExitedWithCode(1), "btk_vswprintf: invalid format directive");
  EXPECT_EXIT(
      {
        zvt::env_set("BTK_USE_STRICT_PRINTF", "1");
        zvt::fold_stdout_into_stderr();
        btk_fprintf(stderr, "ok %y");
      },
      ::testing::ExitedWithCode(1), "btk_printf_stream_low: invalid format directive");
}

TEST_F(PrintStrict, WithoutStrictModeTheModifierIsIgnored) {
  EXPECT_EQ(fmt("%hs|%Lc|%lf", "str", 'c', 1.5), "str|c|1.500000");
}

void run_with_cancelled_stops() {
  zvt::env_set("BTK_USE_STRICT_PRINTF", "1");
  cancel_stops();
  std::string out = fmt("%hs", "str") + ",";
  out += fmt("a\xFF" "b%d", 1) + ",";
  out += fmt("%1$d %1$s", 5) + ",";
  out += fmt("%2$s %1$d %*d|", 5, 3, 7) + ",";
  out += fmt("ab%y");
  const char* want[] = {"btk_vsnprintf: invalid modifier and specifier combination",
                        "btk_vsnprintf: invalid multibyte character sequence",
                        "btk_vsnprintf: redefinition of specifier",
                        "btk_vsnprintf: incorrect type of argument for variable width or precision",
                        "btk_vsnprintf: invalid format directive"};
  bool ok = out == "str,a\xFF" "b1,5 (null),(null) 5   7|," && g_reports.size() == 5;
  for (std::size_t i = 0; ok && i < 5; ++i) ok = g_reports[i] == want[i];
  if (!ok) std::fprintf(stderr, "out=[%s] reports=%zu\n", out.c_str(), g_reports.size());
  std::exit(ok ? 0 : 3);
}

// With the stop cancelled by an abort hook, formatting goes on as without
// strict mode; every report is made once.
TEST_F(PrintStrict, CancelledStopsContinue) {
  EXPECT_EXIT(run_with_cancelled_stops(), ::testing::ExitedWithCode(0), "");
}

TEST_F(PrintStrict, OverlappingBuffersStopInAnyMode) {
  EXPECT_EXIT(
      {
        zvt::fold_stdout_into_stderr();
        char buf[32] = "xy";
        btk_sprintf(buf, "ab%s", buf);
      },
      ::testing::ExitedWithCode(1), "btk_vsnprintf: I/O buffers overlapping is not allowed");
  EXPECT_EXIT(
      {
        zvt::fold_stdout_into_stderr();
        char16_t buf[32] = u"xy";
        btk_swprintf(buf, u"ab%ls", buf);
      },
      ::testing::ExitedWithCode(1), "btk_vswprintf: I/O buffers overlapping is not allowed");
  // Cancelled, the argument reads as the output so far.
  EXPECT_EXIT(
      {
        cancel_stops();
        char buf[32] = "xy";
        btk_sprintf(buf, "ab%s!", buf);
        std::exit(std::strcmp(buf, "abab!") == 0 && g_reports.size() == 1 ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(PrintWide, NullBufferOrSizeZeroWritesNothing) {
  EXPECT_EQ(wide(nullptr, 0, u"%d-%s", 12345, "ab"), 8);
  char16_t buf[4] = {u'Z', u'Z', u'Z', u'Z'};
  EXPECT_EQ(wide(buf, 0, u"%d", 12345), 5);
  EXPECT_EQ(buf[0], u'Z');
  errno = 0;
  EXPECT_EQ(wide(nullptr, 4, u"%d", 1), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(wide(buf, 3, u"%ls", u"wide"), 4);
  EXPECT_EQ(std::u16string(buf), u"wi");
  EXPECT_EQ(buf[3], u'Z');
}

TEST(PrintWide, ConversionsOfTheWideBuild) {
  Utf8Locale utf8;
  char16_t buf[128];
  EXPECT_EQ(wide(buf, 128, u"%s|%.2s|%ls|%c|%lc|%5d|%-4x|%pf", "\xC3\xA9t\xC3\xA9", "\xE2\x82\xACxyz",
                 u"w\u20ac", 'a', u'\u20ac', 42, 255, "a/b"),
            28);
  EXPECT_EQ(std::u16string(buf), u"\u00e9t\u00e9|\u20acx|w\u20ac|a|\u20ac|   42|ff  |a\\b");
  EXPECT_EQ(wide(buf, 128, u"[%s][%c]", "\xFF", 0xE9), 4);  // not convertible: empty texts
  EXPECT_EQ(std::u16string(buf), u"[][]");
  EXPECT_EQ(wide(buf, 128, u"%2$ls%1$d", 3, u"x"), 2);
  EXPECT_EQ(std::u16string(buf), u"x3");
}

// The scratch buffer of the wide-format entries belongs to the calling thread.
TEST(PrintWide, ScratchBufferBelongsToItsThread) {
  Utf8Locale utf8;
  char* mine = btk_wide_to_native_scratch(u"alpha");
  ASSERT_NE(mine, nullptr);
  char* theirs = nullptr;
  std::thread([&] { theirs = btk_wide_to_native_scratch(u"a much longer text from another thread"); }).join();
  EXPECT_STREQ(mine, "alpha");
  EXPECT_NE(mine, theirs);
  EXPECT_STREQ(btk_wide_to_native_scratch(u"\u00e9"), "\xC3\xA9");
  EXPECT_EQ(btk_wide_to_native_scratch(nullptr), nullptr);
}

TEST(PrintWide, WideFormatEntriesRunConcurrently) {
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &failures] {
      const char16_t* fmts[] = {u"%d-%d", u"%d:%d", u"%d/%d", u"%d,%d"};
      const char16_t* texts[] = {u"1-2", u"3:4", u"5/6", u"7,8"};
      for (int i = 0; i < 2000; ++i) {
        int a = 0, b = 0;
        if (btk_swscanf(texts[t], fmts[t], &a, &b) != 2 || a != 2 * t + 1 || b != 2 * t + 2) ++failures;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST(PrintWide, WideFormatToStream) {
  Utf8Locale utf8;
  FILE* f = plat::temporary_stream();
  ASSERT_NE(f, nullptr);
  auto print = [&](const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    int n = btk_vfwprintf(f, format, args);
    va_end(args);
    return n;
  };
  EXPECT_EQ(print(u"\u00e9=%d %s", 5, "narrow"), 11);
  std::rewind(f);
  char buf[32] = {};
  ASSERT_NE(std::fgets(buf, sizeof buf, f), nullptr);
  EXPECT_STREQ(buf, "\xC3\xA9=5 narrow");
  std::fclose(f);
}

}  // namespace
