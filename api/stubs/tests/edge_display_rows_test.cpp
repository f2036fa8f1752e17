// Rows of drawing edge display and embedded OLE objects, judged by the
// oracle's bytes: colours copied whole both ways, wide buffers of 260
// characters filled, the outline's six doubles, a font sent whole, and the
// OLE visit's registrations (a null callback as -1), kept after the call.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_callback_registry.h"
#include "zelmarshal/zel_xdr_records.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace edgerows {

struct Vars {
  Vars() { std::memset(this, 0x5a, sizeof *this); }
  char16_t text[270];
  int32_t word;
  double outline[7];
  ZelColor color;
};

void nothing(Vars&) {}
void untouched(Vars& v) {
  EXPECT_EQ(static_cast<uint32_t>(v.word), 0x5a5a5a5au);
  EXPECT_EQ(v.text[0], 0x5a5a);
}

using Case = scripted::RowCase<Vars>;

const ZelModelitem kOle = {40, 4, 1};
const std::u16string k45(45, u'f');

TEST(EdgeDisplayRows, ColoursTextsAndOutlines) {
  const std::vector<Case> cases = {
      {"application type fills its 260 characters",
       [](Vars& v) { return ZelDrawingOLEobjectApplicationtypeGet_clnt(&kOle, v.text); }, "item", "[[40, 4, 1]]",
       "status, wtext[260]", R"([0, "Sheet.8"])", 0,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.text), u"Sheet.8");
         EXPECT_EQ(v.text[259], 0);
         EXPECT_EQ(v.text[260], 0x5a5a);
       }},
      {"path without an item", [](Vars& v) { return ZelDrawingOLEobjectPathGet_clnt(nullptr, v.text); }, kNoCall,
       "", kNoCall, "", kBad, untouched},
      {"path without a buffer", [](Vars&) { return ZelDrawingOLEobjectPathGet_clnt(&kOle, nullptr); }, kNoCall, "",
       kNoCall, "", kBad, nothing},
      {"outline: six doubles", [](Vars& v) { return ZelDrawingOLEobjectOutlineGet_clnt(&kOle, v.outline); }, "item",
       "[[40, 4, 1]]", "status, vector(double, 6)", "[0, [1, 2, 3, 4, 5, 6.5]]", 0,
       [](Vars& v) {
         EXPECT_EQ(std::vector<double>(v.outline, v.outline + 6), (std::vector<double>{1, 2, 3, 4, 5, 6.5}));
         const unsigned char* after = reinterpret_cast<const unsigned char*>(&v.outline[6]);
         EXPECT_EQ(std::string(after, after + 8), std::string(8, '\x5a'));
       }},
      {"colour by value", [](Vars&) {
         ZelColor c{};
         c.method = 2;
         c.value.rgb[0] = 0.5;
         c.value.rgb[1] = 0.25;
         c.value.rgb[2] = 1;
         return ZelDrawingedgedisplayColorSet_clnt(3, &c);
       },
       "handle, xdr_ZelColor", "[3, [2, [0.5, 0.25, 1.0]]]", "status", "[0]", 0, nothing},
      {"colour set without a colour", [](Vars&) { return ZelDrawingedgedisplayColorSet_clnt(3, nullptr); }, kNoCall,
       "", kNoCall, "", kBad, nothing},
      {"colour by index back", [](Vars& v) { return ZelDrawingedgedisplayColorGet_clnt(3, &v.color); }, "handle",
       "[3]", "status, xdr_ZelColor", "[0, [1, 7]]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.color.method, 1);
         EXPECT_EQ(v.color.value.index, 7);
       }},
      {"font of 45 characters sent whole",
       [](Vars&) { return ZelDrawingedgedisplayFontSet_clnt(3, k45.c_str()); }, "handle, wstr",
       "[3, \"" + std::string(45, 'f') + "\"]", "status", "[0]", 0, nothing},
      {"font back in its 32 characters", [](Vars& v) { return ZelDrawingedgedisplayFontGet_clnt(3, v.text); },
       "handle", "[3]", "status, wtext[32]", R"([0, "font3"])", 0,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.text), u"font3");
         EXPECT_EQ(v.text[32], 0x5a5a);
       }},
      {"width: the double after the handle", [](Vars&) { return ZelDrawingedgedisplayWidthSet_clnt(3, 0.35); },
       "handle, double", "[3, 0.35]", "status", "[0]", 0, nothing},
      {"width back", [](Vars& v) { return ZelDrawingedgedisplayWidthGet_clnt(3, &v.outline[0]); }, "handle", "[3]",
       "status, double", "[-2, 0.7]", -2, [](Vars& v) { EXPECT_EQ(v.outline[0], 0.7); }},
      {"edge display not carried: -11, nothing written",
       [](Vars& v) { return ZelDrawingEdgeDisplayGet_clnt(3, &v.word); }, "handle", "[3]", "-", "",
       ZEL_TK_COMM_ERROR, untouched},
  };
  scripted::run_cases<Vars>(cases);
}

int visit_action(int32_t, int32_t, void*) { return 0; }

// The visit sends the first callback's index, -1 for the null second one
// and a zero handle; the registration outlives the call, carried or not.
TEST(EdgeDisplayRows, VisitRegistersItsCallbacks) {
  int data = 0;
  void* action = reinterpret_cast<void*>(&visit_action);
  const std::string status = scripted::oracle({{"status", "[-3]"}})[0];
  for (bool carried : {true, false}) {
    SCOPED_TRACE(carried);
    const auto [sent, got] = scripted::carry(carried ? status : "-", [&] {
      return ZelDrawingOLEobjectsVisit_clnt(7, action, nullptr, &data);
    });
    EXPECT_EQ(got, carried ? -3 : ZEL_TK_COMM_ERROR);
    const int slot = scripted::counted_slot(action, &data);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(sent, scripted::oracle({{"handle, int, int, handle", "[7, " + std::to_string(slot) + ", -1, 0]"}})[0]);
  }
}

}  // namespace edgerows
