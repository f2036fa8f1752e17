// Rows of the navigator pane's browsers and placeholders and of the
// accessory window with a tree, judged by the oracle's bytes: names cut to
// 31 characters in their 32-byte buffers, strings held by pointer sent
// absent when null, returned strings handed over whatever the status and
// dropped when the caller did not ask for them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_xdr.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace navigatorpanerows {

// Outputs of one case; a string the reply allocated is released at its end.
struct Vars {
  Vars() = default;
  Vars(const Vars&) = delete;
  Vars& operator=(const Vars&) = delete;
  ~Vars() {
    if (text != nullptr) scripted::release_pointer_result(number, text);
  }
  int number = 0;  // the function whose result record allocated text
  char* text = nullptr;
  int32_t word = kUntouched;
};

void nothing(Vars&) {}
void untouched(Vars& v) {
  EXPECT_EQ(v.text, nullptr);
  EXPECT_EQ(v.word, kUntouched);
}
void text_is(Vars& v, const char* want) {
  ASSERT_NE(v.text, nullptr);
  EXPECT_STREQ(v.text, want);
}

using Case = scripted::RowCase<Vars>;

TEST(NavigatorPaneRows, RecordsAndOutputs) {
  static const std::string long_name(40, 'n');
  static const std::u16string long_wide(40, u'w');
  const std::string cut = "\"" + std::string(31, 'n') + "\"";
  const std::vector<Case> cases = {
      {"browser's URL", [](Vars&) { return ZelNavigatorpaneBrowserURLSet_clnt("browser", u"https://x/"); },
       "charbuf[32], wstr", R"(["browser", "https://x/"])", "status", "[0]", 0, nothing},
      {"browser's URL with a name of 40: 31 sent",
       [](Vars&) { return ZelNavigatorpaneBrowserURLSet_clnt(long_name.c_str(), u"u"); }, "charbuf[32], wstr",
       "[" + cut + ", \"u\"]", "status", "[-4]", -4, nothing},
      {"browser's URL, none given: sent absent",
       [](Vars&) { return ZelNavigatorpaneBrowserURLSet_clnt("browser", nullptr); }, "charbuf[32], wstr",
       R"(["browser", null])", "status", "[0]", 0, nothing},
      {"browser's URL without a name: -2", [](Vars&) { return ZelNavigatorpaneBrowserURLSet_clnt(nullptr, u"u"); },
       kNoCall, "", kNoCall, "", kBad, nothing},
      {"browser's icon", [](Vars&) { return ZelNavigatorpaneBrowsericonSet_clnt("browser", "pane.png"); },
       "charbuf[32], charbuf[32]", R"(["browser", "pane.png"])", "status", "[0]", 0, nothing},
      {"browser's icon of 40: 31 sent",
       [](Vars&) { return ZelNavigatorpaneBrowsericonSet_clnt("browser", long_name.c_str()); },
       "charbuf[32], charbuf[32]", "[\"browser\", " + cut + "]", "status", "[0]", 0, nothing},
      {"browser's icon without a name: -2",
       [](Vars&) { return ZelNavigatorpaneBrowsericonSet_clnt(nullptr, "pane.png"); }, kNoCall, "", kNoCall, "",
       kBad, nothing},
      {"browser's icon without an icon: -2",
       [](Vars&) { return ZelNavigatorpaneBrowsericonSet_clnt("browser", nullptr); }, kNoCall, "", kNoCall, "",
       kBad, nothing},
      {"placeholder's component name written whatever the status",
       [](Vars& v) {
         v.number = 6328;
         return ZelNavigatorpanePHolderComponentnameGet_clnt("holder", "frame", &v.text);
       },
       "charbuf[32], cstr", R"(["holder", "frame"])", "status, cstr", R"([-4, "part.prt"])", -4,
       [](Vars& v) { text_is(v, "part.prt"); }},
      {"placeholder's component name, no second text: sent absent",
       [](Vars& v) {
         v.number = 6328;
         return ZelNavigatorpanePHolderComponentnameGet_clnt("holder", nullptr, &v.text);
       },
       "charbuf[32], cstr", R"(["holder", null])", "status, cstr", R"([0, "asm.asm"])", 0,
       [](Vars& v) { text_is(v, "asm.asm"); }},
      {"placeholder's component name without a name: -2",
       [](Vars& v) { return ZelNavigatorpanePHolderComponentnameGet_clnt(nullptr, "frame", &v.text); }, kNoCall,
       "", kNoCall, "", kBad, untouched},
      {"placeholder's component name without an output: -2",
       [](Vars&) { return ZelNavigatorpanePHolderComponentnameGet_clnt("holder", "frame", nullptr); }, kNoCall, "",
       kNoCall, "", kBad, nothing},
      {"placeholder's device name",
       [](Vars& v) {
         v.number = 6329;
         return ZelNavigatorpanePHolderDevicenameGet_clnt(3, &v.text);
       },
       "int", "[3]", "status, cstr", R"([0, "plotter"])", 0, [](Vars& v) { text_is(v, "plotter"); }},
      {"placeholder's device name without an output: -2",
       [](Vars&) { return ZelNavigatorpanePHolderDevicenameGet_clnt(3, nullptr); }, kNoCall, "", kNoCall, "", kBad,
       nothing},
      {"placeholder's device name not carried: -11, nothing written",
       [](Vars& v) { return ZelNavigatorpanePHolderDevicenameGet_clnt(3, &v.text); }, "int", "[3]", kNoCall, "",
       ZEL_TK_COMM_ERROR, untouched},
      {"placeholder", [](Vars& v) {
         v.number = 6330;
         return ZelNavigatorpanePHolderGet_clnt("holder", "grid", &v.text);
       },
       "charbuf[32], charbuf[32]", R"(["holder", "grid"])", "status, cstr", R"([0, "ok"])", 0,
       [](Vars& v) { text_is(v, "ok"); }},
      {"placeholder not asked for: called, nothing written",
       [](Vars&) { return ZelNavigatorpanePHolderGet_clnt("holder", long_name.c_str(), nullptr); },
       "charbuf[32], charbuf[32]", "[\"holder\", " + cut + "]", "status, cstr", R"([-5, "dropped"])", -5, nothing},
      {"placeholder without a name: -2", [](Vars& v) { return ZelNavigatorpanePHolderGet_clnt(nullptr, "g", &v.text); },
       kNoCall, "", kNoCall, "", kBad, untouched},
      {"placeholder without its second name: -2",
       [](Vars& v) { return ZelNavigatorpanePHolderGet_clnt("holder", nullptr, &v.text); }, kNoCall, "", kNoCall,
       "", kBad, untouched},
      {"placeholder's layout", [](Vars& v) {
         v.number = 6331;
         return ZelNavigatorpanePHolderLayoutGet_clnt("holder", &v.text);
       },
       "charbuf[32]", R"(["holder"])", "status, cstr", R"([0, "grid"])", 0, [](Vars& v) { text_is(v, "grid"); }},
      {"placeholder's layout without a name: -2",
       [](Vars& v) { return ZelNavigatorpanePHolderLayoutGet_clnt(nullptr, &v.text); }, kNoCall, "", kNoCall, "",
       kBad, untouched},
      {"placeholder's layout without an output: -2",
       [](Vars&) { return ZelNavigatorpanePHolderLayoutGet_clnt("holder", nullptr); }, kNoCall, "", kNoCall, "",
       kBad, nothing},
      {"accessory window with a tree",
       [](Vars& v) { return ZelAccessorywindowWithTreeCreate_clnt(u"tree", 1, 2, &v.word); },
       "wtext[32], enum, enum", R"(["tree", 1, 2])", "status, int", "[0, 5]", 0,
       [](Vars& v) { EXPECT_EQ(v.word, 5); }},
      {"accessory window with a name of 40: 31 sent",
       [](Vars& v) { return ZelAccessorywindowWithTreeCreate_clnt(long_wide.c_str(), 0, 0, &v.word); },
       "wtext[32], enum, enum", "[\"" + std::string(31, 'w') + "\", 0, 0]", "status, int", "[-4, 6]", -4,
       [](Vars& v) { EXPECT_EQ(v.word, 6); }},
      {"accessory window without a name: -2",
       [](Vars& v) { return ZelAccessorywindowWithTreeCreate_clnt(nullptr, 1, 2, &v.word); }, kNoCall, "",
       kNoCall, "", kBad, untouched},
      {"accessory window without an output: -2",
       [](Vars&) { return ZelAccessorywindowWithTreeCreate_clnt(u"tree", 1, 2, nullptr); }, kNoCall, "", kNoCall,
       "", kBad, nothing},
      {"accessory window not carried: -11, nothing written",
       [](Vars& v) { return ZelAccessorywindowWithTreeCreate_clnt(u"tree", 1, 2, &v.word); },
       "wtext[32], enum, enum", R"(["tree", 1, 2])", kNoCall, "", ZEL_TK_COMM_ERROR, untouched},
  };
  scripted::run_cases<Vars>(cases);
}

}  // namespace navigatorpanerows
