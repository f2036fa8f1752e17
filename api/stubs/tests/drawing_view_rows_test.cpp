// Rows of drawing views, judged by the oracle's bytes: view names cut to 31
// characters, each checked pointer refused before anything travels, doubles
// and blocks of doubles copied back in order, outputs left alone when the
// call is not carried and written whatever status the peer answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace viewrows {

struct Vars {
  Vars() { std::memset(this, 0x5a, sizeof *this); }
  int32_t word[4];
  double value[17];
  ZelModelitem item;
};

void nothing(Vars&) {}
void untouched(Vars& v) {
  for (int32_t w : v.word) EXPECT_EQ(static_cast<uint32_t>(w), 0x5a5a5a5au);
  EXPECT_EQ(v.item.type, 0x5a5a5a5a);
}

using Case = scripted::RowCase<Vars>;

const ZelModelitem kSimplified = {31, 7, 2};
const std::u16string k40(40, u'n');
const std::string k31(31, 'n');

TEST(DrawingViewRows, RecordsChecksAndOutputs) {
  const double origin[3] = {1.5, -2.0, 1e300};
  const std::vector<Case> cases = {
      {"name of 40 characters: 31 and a terminator travel",
       [](Vars&) { return ZelDrawingViewNameSet_clnt(4, 5, k40.c_str()); }, "handle, handle, wtext[32]",
       "[4, 5, \"" + k31 + "\"]", "status", "[0]", 0, nothing},
      {"name without text", [](Vars&) { return ZelDrawingViewNameSet_clnt(4, 5, nullptr); }, kNoCall, "",
       kNoCall, "", kBad, nothing},
      {"orientation from names: two texts then two doubles",
       [](Vars&) { return ZelDrawingViewOrientationFromNameSet_clnt(4, 5, u"FRONT", u"TOP", 0.25, -90.0); },
       "handle, handle, wtext[32], wtext[32], double, double", R"([4, 5, "FRONT", "TOP", 0.25, -90.0])", "status",
       "[-3]", -3, nothing},
      {"orientation from names without the second name: nothing travels",
       [](Vars&) { return ZelDrawingViewOrientationFromNameSet_clnt(4, 5, u"FRONT", nullptr, 1, 2); }, kNoCall,
       "", kNoCall, "", kBad, nothing},
      {"orientation from an angle: the double after the handle",
       [](Vars&) { return ZelDrawingViewOrientationFromAngleSet_clnt(4, 5, u"ANGLE", 77, 45.5); },
       "handle, handle, wtext[32], handle, double", R"([4, 5, "ANGLE", 77, 45.5])", "status", "[0]", 0, nothing},
      {"orientation from references without the second name",
       [](Vars&) { return ZelDrawingViewOrientationFromReferenceSet_clnt(4, 5, u"A", 6, nullptr, 7); }, kNoCall,
       "", kNoCall, "", kBad, nothing},
      {"orientation from references",
       [](Vars&) { return ZelDrawingViewOrientationFromReferenceSet_clnt(4, 5, u"A", 6, u"B", 7); },
       "handle, handle, wtext[32], handle, wtext[32], handle", R"([4, 5, "A", 6, "B", 7])", "status", "[0]", 0,
       nothing},
      {"alignment: the enum and three handles in order",
       [](Vars& v) { return ZelDrawingViewAlignmentGet_clnt(4, 5, &v.word[0], &v.word[1], &v.word[2], &v.word[3]); },
       "handle, handle", "[4, 5]", "status, enum, handle, handle, handle", "[0, 2, 11, 12, 13]", 0,
       [](Vars& v) { EXPECT_EQ(std::vector<int32_t>(v.word, v.word + 4), (std::vector<int32_t>{2, 11, 12, 13})); }},
      {"alignment without its enum",
       [](Vars& v) { return ZelDrawingViewAlignmentGet_clnt(4, 5, nullptr, &v.word[1], &v.word[2], &v.word[3]); },
       kNoCall, "", kNoCall, "", kBad, untouched},
      {"alignment without its first handle",
       [](Vars& v) { return ZelDrawingViewAlignmentGet_clnt(4, 5, &v.word[0], nullptr, &v.word[2], &v.word[3]); },
       kNoCall, "", kNoCall, "", kBad, untouched},
      {"alignment without its second handle",
       [](Vars& v) { return ZelDrawingViewAlignmentGet_clnt(4, 5, &v.word[0], &v.word[1], nullptr, &v.word[3]); },
       kNoCall, "", kNoCall, "", kBad, untouched},
      {"alignment without its third handle",
       [](Vars& v) { return ZelDrawingViewAlignmentGet_clnt(4, 5, &v.word[0], &v.word[1], &v.word[2], nullptr); },
       kNoCall, "", kNoCall, "", kBad, untouched},
      {"alignment set: handles and enum in argument order",
       [](Vars&) { return ZelDrawingViewAlignmentSet_clnt(4, 5, 8, 3, 9, 10); },
       "handle, handle, handle, enum, handle, handle", "[4, 5, 8, 3, 9, 10]", "status", "[0]", 0, nothing},
      {"pan and zoom matrix: sixteen doubles",
       [](Vars& v) { return ZelViewPanzoomMatrixGet_clnt(4, 5, v.value); }, "handle, handle", "[4, 5]",
       "status, matrix",
       "[0, [[1, 2, 3, 4], [5, 6, 7, 8], [9, 10, 11, 12], [13, 14, 15, 16.5]]]", 0,
       [](Vars& v) {
         for (int i = 0; i < 15; ++i) EXPECT_EQ(v.value[i], i + 1);
         EXPECT_EQ(v.value[15], 16.5);
         const unsigned char* after = reinterpret_cast<const unsigned char*>(&v.value[16]);
         EXPECT_EQ(std::string(after, after + 8), std::string(8, '\x5a'));  // sixteen, no more
       }},
      {"pan and zoom matrix without a block", [](Vars&) { return ZelViewPanzoomMatrixGet_clnt(4, 5, nullptr); },
       kNoCall, "", kNoCall, "", kBad, nothing},
      {"origin: three doubles then the handle",
       [](Vars& v) { return ZelDrawingViewOriginGet_clnt(4, 5, v.value, &v.word[0]); }, "handle, handle", "[4, 5]",
       "status, pnt3, handle", "[0, [0.5, 1e-300, -7], 99]", 0,
       [](Vars& v) {
         EXPECT_EQ(std::vector<double>(v.value, v.value + 3), (std::vector<double>{0.5, 1e-300, -7}));
         EXPECT_EQ(v.word[0], 99);
       }},
      {"origin without the handle's output",
       [](Vars& v) { return ZelDrawingViewOriginGet_clnt(4, 5, v.value, nullptr); }, kNoCall, "", kNoCall, "", kBad,
       nothing},
      {"origin set", [&origin](Vars&) { return ZelDrawingViewOriginSet_clnt(4, 5, origin, 12); },
       "handle, handle, pnt3, handle", "[4, 5, [1.5, -2.0, 1e300], 12]", "status", "[0]", 0, nothing},
      {"origin set without a point", [](Vars&) { return ZelDrawingViewOriginSet_clnt(4, 5, nullptr, 12); },
       kNoCall, "", kNoCall, "", kBad, nothing},
      {"perspective scale: two doubles",
       [](Vars& v) { return ZelDrawingViewPerspectiveScaleGet_clnt(4, 5, &v.value[0], &v.value[1]); },
       "handle, handle", "[4, 5]", "status, double, double", "[0, 2.5, 0.125]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.value[0], 2.5);
         EXPECT_EQ(v.value[1], 0.125);
       }},
      {"simplified representation set: the three words of the item",
       [](Vars&) { return ZelDrawingViewSimplifiedSet_clnt(4, 5, &kSimplified); }, "handle, handle, item",
       "[4, 5, [31, 7, 2]]", "status", "[0]", 0, nothing},
      {"simplified representation set without an item",
       [](Vars&) { return ZelDrawingViewSimplifiedSet_clnt(4, 5, nullptr); }, kNoCall, "", kNoCall, "", kBad,
       nothing},
      {"simplified representation", [](Vars& v) { return ZelDrawingViewSimplifiedGet_clnt(4, 5, &v.item); },
       "handle, handle", "[4, 5]", "status, item", "[0, [40, 41, 42]]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.item.type, 40);
         EXPECT_EQ(v.item.id, 41);
         EXPECT_EQ(v.item.owner, 42u);
       }},
      {"lock with null handles still calls", [](Vars&) { return ZelDrawingViewLock_clnt(0, 0); },
       "handle, handle", "[0, 0]", "status", "[0]", 0, nothing},
      {"exploded state: written whatever status the peer gives",
       [](Vars& v) { return ZelDrawingViewExplodedGet_clnt(4, 5, &v.word[0]); }, "handle, handle", "[4, 5]",
       "status, enum", "[-4, 1]", -4, [](Vars& v) { EXPECT_EQ(v.word[0], 1); }},
      {"lock state not carried: -11 and no output",
       [](Vars& v) { return ZelDrawingViewIsLocked_clnt(4, 5, &v.word[0]); }, "handle, handle", "[4, 5]", "-", "",
       ZEL_TK_COMM_ERROR, untouched},
      {"view set-up: drawing and an int, a handle back",
       [](Vars& v) { return ZelDrawingViewInit_clnt(4, 3, &v.word[0]); }, "handle, int", "[4, 3]",
       "status, handle", "[0, 55]", 0, [](Vars& v) { EXPECT_EQ(v.word[0], 55); }},
      {"view set-up without an output", [](Vars&) { return ZelDrawingViewInit_clnt(4, 3, nullptr); }, kNoCall, "",
       kNoCall, "", kBad, nothing},
  };
  scripted::run_cases<Vars>(cases);
}

}  // namespace viewrows
