// Rows of drawing sheets, setup options, context and layouts, judged by the
// oracle's bytes: option names and values cut to their buffers, values read
// back filling 81 characters, sheet getters writing only the outputs given,
// calls without an argument record.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace sheetrows {

struct Unit {
  uint32_t owner;
  char16_t name[32];
};

struct Vars {
  Vars() { std::memset(this, 0x5a, sizeof *this); }
  char16_t text[90];
  int32_t word[2];
  double value[2];
  Unit unit;
  uint32_t after_unit;
};

void nothing(Vars&) {}
void untouched(Vars& v) {
  for (int32_t w : v.word) EXPECT_EQ(static_cast<uint32_t>(w), 0x5a5a5a5au);
  EXPECT_EQ(v.text[0], 0x5a5a);
}

using Case = scripted::RowCase<Vars>;

const std::u16string k40(40, u'o');
const std::u16string k100(100, u'v');

TEST(DrawingSheetRows, OptionsSheetsAndLayouts) {
  const std::vector<Case> cases = {
      {"option set: name cut to 31, value to 80",
       [](Vars&) { return ZelDrawingSetupOptionSet_clnt(3, k40.c_str(), k100.c_str()); },
       "handle, wtext[32], wtext[81]", "[3, \"" + std::string(31, 'o') + "\", \"" + std::string(80, 'v') + "\"]",
       "status", "[-4]", -4, nothing},
      {"option set without a value", [](Vars&) { return ZelDrawingSetupOptionSet_clnt(3, u"opt", nullptr); },
       kNoCall, "", kNoCall, "", kBad, nothing},
      {"option set without a name", [](Vars&) { return ZelDrawingSetupOptionSet_clnt(3, nullptr, u"yes"); },
       kNoCall, "", kNoCall, "", kBad, nothing},
      {"option value back: 81 characters written",
       [](Vars& v) { return ZelDrawingSetupOptionGet_clnt(3, u"draw_scale", v.text); }, "handle, wtext[32]",
       R"([3, "draw_scale"])", "status, wtext[81]", R"([0, "1.5"])", 0,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.text), u"1.5");
         EXPECT_EQ(v.text[80], 0);
         EXPECT_EQ(v.text[81], 0x5a5a);
       }},
      {"option value without a buffer", [](Vars&) { return ZelDrawingSetupOptionGet_clnt(3, u"x", nullptr); },
       kNoCall, "", kNoCall, "", kBad, nothing},
      {"sheet size with only its width asked: only the width written",
       [](Vars& v) { return ZelDrawingSheetSizeGet_clnt(3, 2, nullptr, &v.value[0], nullptr); }, "handle, int",
       "[3, 2]", "status, enum, double, double", "[0, 4, 8.5, 11.0]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.value[0], 8.5);
         const unsigned char* rest = reinterpret_cast<const unsigned char*>(&v.value[1]);
         EXPECT_EQ(std::string(rest, rest + 8), std::string(8, '\x5a'));
         untouched(v);
       }},
      {"sheet size with every output", [](Vars& v) {
         return ZelDrawingSheetSizeGet_clnt(3, 2, &v.word[0], &v.value[0], &v.value[1]);
       },
       "handle, int", "[3, 2]", "status, enum, double, double", "[-1, 4, 8.5, 11.0]", -1,
       [](Vars& v) {
         EXPECT_EQ(v.word[0], 4);
         EXPECT_EQ(std::vector<double>(v.value, v.value + 2), (std::vector<double>{8.5, 11.0}));
       }},
      {"sheet units copied whole", [](Vars& v) { return ZelDrawingSheetUnitsGet_clnt(3, 1, &v.unit); },
       "handle, int", "[3, 1]", "status, xdr_ZelUnit", R"([0, [77, "mm"]])", 0,
       [](Vars& v) {
         EXPECT_EQ(v.unit.owner, 77u);
         EXPECT_EQ(std::u16string(v.unit.name), u"mm");
         EXPECT_EQ(v.after_unit, 0x5a5a5a5au);
       }},
      {"sheet units without a record: still asked",
       [](Vars&) { return ZelDrawingSheetUnitsGet_clnt(3, 1, nullptr); }, "handle, int", "[3, 1]",
       "status, xdr_ZelUnit", R"([0, [77, "mm"]])", 0, nothing},
      {"sheet copy without an output: still asked", [](Vars&) { return ZelDrawingSheetCopy_clnt(3, 1, nullptr); },
       "handle, int", "[3, 1]", "status, int", "[0, 2]", 0, nothing},
      {"modification enable: no argument record",
       [](Vars&) { return ZelDrawingSetupModificationEnable_clnt(); }, "none", "", "status", "[-3]", -3, nothing},
      {"modification state without an output",
       [](Vars&) { return ZelDrawingSetupModificationIsEnabled_clnt(nullptr); }, kNoCall, "", kNoCall, "", kBad,
       nothing},
      {"modification state", [](Vars& v) { return ZelDrawingSetupModificationIsEnabled_clnt(&v.word[0]); }, "none",
       "", "status, enum", "[0, 1]", 0, [](Vars& v) { EXPECT_EQ(v.word[0], 1); }},
      {"sheet name fills its 32 characters",
       [](Vars& v) { return ZelDrawingSheetNameGet_clnt(3, 1, v.text); }, "handle, int", "[3, 1]",
       "status, wtext[32]", R"([0, "SHEET 1"])", 0,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.text), u"SHEET 1");
         EXPECT_EQ(v.text[31], 0);
         EXPECT_EQ(v.text[32], 0x5a5a);
       }},
      {"view-only open", [](Vars& v) { return ZelDrawingViewonlyOpen_clnt(u"plan.drw", &v.word[0]); }, "wstr",
       R"(["plan.drw"])", "status, handle", "[0, 90]", 0, [](Vars& v) { EXPECT_EQ(v.word[0], 90); }},
      {"view-only open of no name: the text travels empty",
       [](Vars& v) { return ZelDrawingViewonlyOpen_clnt(nullptr, &v.word[0]); }, "wstr", "[null]",
       "status, handle", "[-1, 0]", -1, nothing},
      {"view-only open without an output",
       [](Vars&) { return ZelDrawingViewonlyOpen_clnt(u"plan.drw", nullptr); }, kNoCall, "", kNoCall, "", kBad,
       nothing},
      {"layout undeclare", [](Vars&) { return ZelLayoutUndeclare_clnt(6, 7, 2); }, "handle, handle, enum",
       "[6, 7, 2]", "status", "[0]", 0, nothing},
      {"context not carried: -11, nothing written",
       [](Vars& v) { return ZelDrawingContextGet_clnt(3, &v.word[0]); }, "handle", "[3]", "-", "",
       ZEL_TK_COMM_ERROR, untouched},
  };
  scripted::run_cases<Vars>(cases);
}

}  // namespace sheetrows
