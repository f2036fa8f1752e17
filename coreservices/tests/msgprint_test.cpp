// Printing catalog messages: resolution by key or identifier, the display
// function with its class and repeat flag, the trail part and the hooks.
#include <string>
#include <thread>
#include <vector>

#include "coreservices/msg.h"
#include "coreservices/runmode.h"
#include "coreservices/zelfunc.h"
#include "cs_test_support.h"
#include "msg_internal.h"
#include "msg_test_support.h"
#include "testkit/capture.h"
#include "testkit/fatal.h"

namespace {

struct Shown {
  std::u16string text;
  int msg_class;
  int repeat;
};
std::vector<Shown> g_shown;
std::vector<std::pair<std::u16string, int>> g_print_trail;
int g_stops = 0;

void display(const WCHAR* text, int zero, int msg_class, int repeat) {
  EXPECT_EQ(zero, 0);
  g_shown.push_back({text, msg_class, repeat});
}
void put_in_trail(const WCHAR* text, int msg_class) { g_print_trail.push_back({text, msg_class}); }
int stop_action() { return ++g_stops; }

class MsgPrint : public MsgDir {
 protected:
  void SetUp() override {
    MsgDir::SetUp();
    g_shown.clear();
    g_print_trail.clear();
    Write("keys.txt",
          "%CESave failed\nCould not save %0s\n#\n"
          "%CLName label\nName:\n#\n"
          "Saved\nSaved.|||file saved\n#\n"
          "Bad\nUnknown %0z\n");
    Write("ids.msg", id_file(1, {"Count %0d", "plain"}));
    Write("i.ndx", "keys.txt\nids.msg\n");
    msg_init(u"i");
    msg_set_display_function(display);
  }
};

TEST_F(MsgPrint, ByKeyShowsTheFormattedTextWithItsClass) {
  msg_print_by_key("save failed", "model.prt");
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].text, u"Could not save model.prt");
  EXPECT_EQ(g_shown[0].msg_class, 'E');
  EXPECT_EQ(std::u16string(msg_last_formatted()), u"Could not save model.prt");
}

TEST_F(MsgPrint, ALabelIsShownAsDefault) {
  msg_print_by_key("Name label");
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].msg_class, 'D');
}

TEST_F(MsgPrint, ByIdTakesTheClassFromTheIdentifier) {
  int n = 42;
  EXPECT_EQ(msg_print_by_id((1 << 20) | ('W' << 12), &n), 0);
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].text, u"Count 42");
  EXPECT_EQ(g_shown[0].msg_class, 'W');
  EXPECT_EQ(msg_print_by_id((1 << 20) | 7), -1);
  EXPECT_EQ(g_shown.size(), 1u);
}

TEST_F(MsgPrint, TheSameTemplateTwiceIsARepeat) {
  int one = 1, two = 2;
  msg_print_by_id(1 << 20, &one);
  msg_print_by_id(1 << 20, &two);
  msg_print_by_id((1 << 20) | 1);
  ASSERT_EQ(g_shown.size(), 3u);
  EXPECT_EQ(g_shown[0].repeat, 0);
  EXPECT_EQ(g_shown[1].repeat, 1);
  EXPECT_EQ(g_shown[1].text, u"Count 2");
  EXPECT_EQ(g_shown[2].repeat, 0);
}

TEST_F(MsgPrint, TheTrailPartGoesToTheTrailOnly) {
  ZVT_IN_FRESH_PROCESS({
    zel_bind("msg_put_in_trl", reinterpret_cast<zel_function>(put_in_trail));
    zel_bind("stop_action", reinterpret_cast<zel_function>(stop_action));
    msg_print_by_key("saved");
    msg_print_by_key("save failed", "x");
    ASSERT_EQ(g_shown.size(), 2u);
    EXPECT_EQ(g_shown[0].text, u"Saved.");
    ASSERT_EQ(g_print_trail.size(), 2u);
    EXPECT_EQ(g_print_trail[0].first, u"Saved. [file saved]");
    EXPECT_EQ(g_print_trail[1].first, u"Could not save x");
    EXPECT_EQ(g_print_trail[1].second, 'E');
    EXPECT_EQ(g_stops, 2);
  });
}

TEST_F(MsgPrint, MissingKeysAndBadTemplatesShowNothing) {
  zvt::CaptureStd out(1);
  msg_print_by_key("not in any catalog");
  msg_print_by_key("bad");
  out.text();
  EXPECT_TRUE(g_shown.empty());
}

TEST_F(MsgPrint, AMissingKeyIsReportedInARunMode) {
  RunModeScope mode(1);
  zvt::CaptureStd out(1);
  msg_print_by_key("not in any catalog");
  EXPECT_NE(out.text().find("Item 'not in any catalog' is missing"), std::string::npos);
  EXPECT_TRUE(g_shown.empty());
}

TEST_F(MsgPrint, RunMode674257PutsTheClassTagFirst) {
  RunModeScope mode(674257);
  msg_print_by_key("save failed", "a");
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].text, u"E:Could not save a");
}

TEST_F(MsgPrint, WithoutADisplayFunctionNothingIsShown) {
  msg_set_display_function(nullptr);
  zvt::CaptureStd out(1);
  msg_print_by_key("saved");
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(std::u16string(msg_last_formatted()), u"Saved.|||file saved");
}

TEST(MsgSplit, TheTextIsCutAtTheFirstSeparator) {
  WCHAR text[] = u"a|||b|||c";
  WCHAR* trail = msg_split_trail_part(text);
  EXPECT_EQ(std::u16string(text), u"a");
  ASSERT_NE(trail, nullptr);
  EXPECT_EQ(std::u16string(trail), u"b|||c");
  WCHAR none[] = u"plain";
  EXPECT_EQ(msg_split_trail_part(none), nullptr);
}

}  // namespace
