// Rows of gaps, material assignments and the mass and spring properties,
// judged by the oracle's bytes: value texts cut to 80 characters on the way
// out and copied whole on the way back, absent optional items, a returned
// tagged list.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "rtlcore/xar.h"
#include "zelapi/zel_launcher_api.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace gaprows {

struct Vars {
  Vars() { std::memset(this, 0x5a, sizeof *this); }
  char16_t text[90];
  int32_t word;
  void* list;
};

void nothing(Vars&) {}

using Case = scripted::RowCase<Vars>;

const ZelModelitem kGap = {8, 80, 1};

TEST(GapMaterialRows, TextsItemsAndLists) {
  static const std::u16string k100(100, u'c');
  const std::vector<Case> cases = {
      {"clearance of 100 characters: 80 travel",
       [](Vars&) { return ZelStrnsimplegapdataClearanceSet_clnt(3, k100.c_str()); }, "handle, wtext[81]",
       "[3, \"" + std::string(80, 'c') + "\"]", "status", "[0]", 0, nothing},
      {"clearance back: the 81-character buffer whole",
       [](Vars& v) { return ZelStrnsimplegapdataClearanceGet_clnt(3, v.text); }, "handle", "[3]",
       "status, wtext[81]", R"([-4, "0.5"])", -4,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.text), u"0.5");
         EXPECT_EQ(v.text[80], 0);
         EXPECT_EQ(v.text[81], 0x5a5a);
       }},
      {"gap type without an item: -2 before the output",
       [](Vars&) { return ZelStrngapTypeGet_clnt(nullptr, nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"gap type", [](Vars& v) { return ZelStrngapTypeGet_clnt(&kGap, &v.word); }, "item", "[[8, 80, 1]]",
       "status, enum", "[0, 2]", 0, [](Vars& v) { EXPECT_EQ(v.word, 2); }},
      {"assignment data set without an item: the item absent",
       [](Vars&) { return ZelStrnmatlassignDataSet_clnt(nullptr, 5); }, "pointer(item), handle", "[null, 5]",
       "status", "[-1]", -1, nothing},
      {"assignment references: a tagged list the caller owns",
       [](Vars& v) { return ZelStrnmatlassignReferencesGet_clnt(&kGap, &v.list); }, "pointer(item)", "[[8, 80, 1]]",
       "status, tagged(handle)", "[0, [21, 22]]", 0,
       [](Vars& v) {
         ASSERT_NE(v.list, nullptr);
         EXPECT_EQ(static_cast<const uint32_t*>(v.list)[1], 22u);
         xar_free(&v.list);
       }},
      {"assignment data allocator without an output: -2",
       [](Vars&) { return ZelStrnmatlassigndataAlloc_clnt(nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"mass expression of no text: count 0",
       [](Vars&) { return ZelStrnMasspropsExpressionSet_clnt(&kGap, 4, nullptr); }, "pointer(item), enum, wstr",
       "[[8, 80, 1], 4, null]", "status", "[0]", 0, nothing},
      {"spring vector without an item", [](Vars&) { return ZelStrnSpringpropsVectorSet_clnt(nullptr, 2, 9); },
       "pointer(item), enum, handle", "[null, 2, 9]", "status", "[0]", 0, nothing},
  };
  scripted::run_cases<Vars>(cases);
}

}  // namespace gaprows
