// Rows of dimension display properties, judged by the oracle's bytes: the
// dimension checked first, the displayed tolerance refused only when both
// outputs are missing and written where asked, optional feature outputs,
// prefixes and suffixes sent for an absent dimension and read back filling
// their 81 characters.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace dimrows {

struct Vars {
  Vars() { std::memset(this, 0x5a, sizeof *this); }
  char16_t text[90];
  double value[2];
  ZelModelitem item;
  int32_t word;
};

void nothing(Vars&) {}
bool pattern(const void* p, size_t n) {
  return std::string(static_cast<const char*>(p), n) == std::string(n, '\x5a');
}

using Case = scripted::RowCase<Vars>;

const ZelModelitem kDim = {1, 44, 9};
const double kWhere[3] = {1, 2, 3.25};
const std::u16string k120(120, u'p');

TEST(DimensionDisplayRows, ValuesTextsAndItems) {
  const std::vector<Case> cases = {
      {"displayed tolerance: only the upper asked",
       [](Vars& v) { return ZelDimensionDisplayedToleranceGet_clnt(&kDim, nullptr, &v.value[1]); }, "item",
       "[[1, 44, 9]]", "status, double, double", "[-4, 0.1, 0.2]", -4,
       [](Vars& v) {
         EXPECT_TRUE(pattern(&v.value[0], 8));
         EXPECT_EQ(v.value[1], 0.2);
       }},
      {"displayed tolerance: both", [](Vars& v) {
         return ZelDimensionDisplayedToleranceGet_clnt(&kDim, &v.value[0], &v.value[1]);
       },
       "item", "[[1, 44, 9]]", "status, double, double", "[0, 0.1, 0.2]", 0,
       [](Vars& v) { EXPECT_EQ(std::vector<double>(v.value, v.value + 2), (std::vector<double>{0.1, 0.2})); }},
      {"displayed tolerance without either output",
       [](Vars&) { return ZelDimensionDisplayedToleranceGet_clnt(&kDim, nullptr, nullptr); }, kNoCall, "", kNoCall,
       "", kBad, nothing},
      {"displayed tolerance without a dimension",
       [](Vars& v) { return ZelDimensionDisplayedToleranceGet_clnt(nullptr, &v.value[0], &v.value[1]); }, kNoCall,
       "", kNoCall, "", kBad, [](Vars& v) { EXPECT_TRUE(pattern(v.value, 16)); }},
      {"feature without an output: still asked",
       [](Vars&) { return ZelDimensionFeatureGet_clnt(&kDim, nullptr); }, "item", "[[1, 44, 9]]", "status, item",
       "[0, [5, 6, 7]]", 0, nothing},
      {"feature", [](Vars& v) { return ZelDimensionFeatureGet_clnt(&kDim, &v.item); }, "item", "[[1, 44, 9]]",
       "status, item", "[0, [5, 6, 7]]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.item.type, 5);
         EXPECT_EQ(v.item.id, 6);
         EXPECT_EQ(v.item.owner, 7u);
       }},
      {"override value: the double after the item",
       [](Vars&) { return ZelDimensionOverridevalueSet_clnt(&kDim, 12.75); }, "item, double", "[[1, 44, 9], 12.75]",
       "status", "[0]", 0, nothing},
      {"override value without a dimension", [](Vars&) { return ZelDimensionOverridevalueSet_clnt(nullptr, 1); },
       kNoCall, "", kNoCall, "", kBad, nothing},
      {"move: three doubles", [](Vars&) { return ZelDimensionMove_clnt(&kDim, kWhere); },
       "item, vector(double, 3)", "[[1, 44, 9], [1, 2, 3.25]]", "status", "[0]", 0, nothing},
      {"move without a point", [](Vars&) { return ZelDimensionMove_clnt(&kDim, nullptr); }, kNoCall, "", kNoCall, "",
       kBad, nothing},
      {"plane set without a plane", [](Vars&) { return ZelDimensionPlaneSet_clnt(&kDim, nullptr); }, kNoCall, "",
       kNoCall, "", kBad, nothing},
      {"arrow state: item, handle", [](Vars& v) { return ZelDimensionArrowstateGet_clnt(&kDim, 8, &v.word); },
       "item, handle", "[[1, 44, 9], 8]", "status, enum", "[0, 2]", 0, [](Vars& v) { EXPECT_EQ(v.word, 2); }},
      {"prefix of an absent dimension: sent absent",
       [](Vars& v) { return ZelDimensionPrefixGet_clnt(nullptr, v.text); }, "pointer(item)", "[null]",
       "status, wtext[81]", R"([-1, "D"])", -1,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.text), u"D");
         EXPECT_EQ(v.text[80], 0);
         EXPECT_TRUE(pattern(&v.text[81], 2));
       }},
      {"prefix without a buffer", [](Vars&) { return ZelDimensionPrefixGet_clnt(&kDim, nullptr); }, kNoCall, "",
       kNoCall, "", kBad, nothing},
      {"suffix of 120 characters sent whole",
       [](Vars&) { return ZelDimensionSuffixSet_clnt(&kDim, k120.c_str()); }, "pointer(item), wstr",
       "[[1, 44, 9], \"" + std::string(120, 'p') + "\"]", "status", "[0]", 0, nothing},
      {"suffix set for no dimension and no text", [](Vars&) { return ZelDimensionSuffixSet_clnt(nullptr, nullptr); },
       "pointer(item), wstr", "[null, null]", "status", "[0]", 0, nothing},
      {"driven dimension recreate not carried", [](Vars&) { return ZelDimensionDrivendimRecreate_clnt(&kDim); },
       "item", "[[1, 44, 9]]", "-", "", ZEL_TK_COMM_ERROR, nothing},
  };
  scripted::run_cases<Vars>(cases);
}

}  // namespace dimrows
