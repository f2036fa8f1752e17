// Rows of drawing tables and the drawing and detail trees, judged by the
// oracle's bytes: the table item checked first, doubles and points after
// the item and an int, segment extents written only where asked.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace tablerows {

struct Vars {
  Vars() { std::memset(this, 0x5a, sizeof *this); }
  int32_t word[4];
};

void nothing(Vars&) {}
void untouched(Vars& v) {
  for (int32_t w : v.word) EXPECT_EQ(static_cast<uint32_t>(w), 0x5a5a5a5au);
}

using Case = scripted::RowCase<Vars>;

const ZelModelitem kTable = {65, 3, 2};
const double kOrigin[3] = {10, 20.5, 0};

TEST(DrawingTableRows, TablesAndTrees) {
  const std::vector<Case> cases = {
      {"column width: item, int, double, enum", [](Vars&) { return ZelDwgtableColumnWidthSet_clnt(&kTable, 2, 12.5, 1); },
       "item, int, double, enum", "[[65, 3, 2], 2, 12.5, 1]", "status", "[0]", 0, nothing},
      {"row height without a table", [](Vars&) { return ZelDwgtableRowHeightSet_clnt(nullptr, 2, 1.0, 0); }, kNoCall,
       "", kNoCall, "", kBad, nothing},
      {"segment origin: the point after the int",
       [](Vars&) { return ZelDwgtableSegmentOriginSet_clnt(&kTable, 1, kOrigin); }, "item, int, pnt3",
       "[[65, 3, 2], 1, [10, 20.5, 0]]", "status", "[-5]", -5, nothing},
      {"segment origin without a point", [](Vars&) { return ZelDwgtableSegmentOriginSet_clnt(&kTable, 1, nullptr); },
       kNoCall, "", kNoCall, "", kBad, nothing},
      {"segment extents with no output: still asked",
       [](Vars&) { return ZelDwgtableSegExtentsGet_clnt(&kTable, 0, nullptr, nullptr, nullptr, nullptr); },
       "item, int", "[[65, 3, 2], 0]", "status, int, int, int, int", "[-1, 1, 2, 3, 4]", -1, nothing},
      {"segment extents: only the second and fourth asked",
       [](Vars& v) { return ZelDwgtableSegExtentsGet_clnt(&kTable, 0, nullptr, &v.word[1], nullptr, &v.word[3]); },
       "item, int", "[[65, 3, 2], 0]", "status, int, int, int, int", "[0, 1, 2, 3, 4]", 0,
       [](Vars& v) {
         EXPECT_EQ(static_cast<uint32_t>(v.word[0]), 0x5a5a5a5au);
         EXPECT_EQ(v.word[1], 2);
         EXPECT_EQ(static_cast<uint32_t>(v.word[2]), 0x5a5a5a5au);
         EXPECT_EQ(v.word[3], 4);
       }},
      {"segment extents without a table",
       [](Vars& v) { return ZelDwgtableSegExtentsGet_clnt(nullptr, 0, &v.word[0], &v.word[1], &v.word[2], &v.word[3]); },
       kNoCall, "", kNoCall, "", kBad, untouched},
      {"referenced model of a cell",
       [](Vars& v) { return ZelDwgtableCellRefmodelGet_clnt(&kTable, 3, 4, &v.word[0], &v.word[1]); },
       "item, int, int", "[[65, 3, 2], 3, 4]", "status, handle, handle", "[0, 81, 82]", 0,
       [](Vars& v) { EXPECT_EQ(std::vector<int32_t>(v.word, v.word + 2), (std::vector<int32_t>{81, 82})); }},
      {"referenced model without its second output",
       [](Vars& v) { return ZelDwgtableCellRefmodelGet_clnt(&kTable, 3, 4, &v.word[0], nullptr); }, kNoCall, "",
       kNoCall, "", kBad, untouched},
      {"cell text wrap", [](Vars&) { return ZelDwgtableCelltextWrap_clnt(&kTable, 5, 6); }, "item, int, int",
       "[[65, 3, 2], 5, 6]", "status", "[0]", 0, nothing},
      {"detail tree expand", [](Vars&) { return ZelDetailtreeExpand_clnt(9, 1); }, "handle, int", "[9, 1]", "status",
       "[0]", 0, nothing},
      {"drawing tree refresh not carried", [](Vars&) { return ZelDrawingtreeRefresh_clnt(9, 0); }, "handle, int",
       "[9, 0]", "-", "", ZEL_TK_COMM_ERROR, nothing},
  };
  scripted::run_cases<Vars>(cases);
}

}  // namespace tablerows
