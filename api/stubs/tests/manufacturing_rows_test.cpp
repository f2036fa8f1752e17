// Rows of the manufacturing process table and its process items, judged by
// the oracle's bytes: checks in argument order, texts cut to their buffers,
// an absent reference, outputs written whatever the peer's status.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_callback_registry.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

// The local array entries (zelapi/zel_local.h, whose status names the
// launcher's header declares as well).
int ZelArrayAlloc(int count, int size, int growth, void** out);
int ZelArrayFree(void** array);

namespace mfgrows {

struct Vars {
  Vars() { std::memset(this, 0x5a, sizeof *this); }
  int32_t first, second;
  ZelModelitem item, other;
  double depth;
  unsigned char errors[16];
};

void nothing(Vars&) {}

using Case = scripted::RowCase<Vars>;

const ZelModelitem kItem = {4, 77, 9};
const ZelModelitem kPrev = {1, 2, 3};

TEST(ManufacturingRows, ChecksTextsAndOutputs) {
  static const std::u16string kLongPath(300, u'd');
  static const std::u16string kLongName = u"abcdefghijklmnopqrstuvwxyz0123456789ABCD";
  const std::vector<Case> cases = {
      {"create without a reference: sent absent, the item and the error list written",
       [](Vars& v) { return ZelMfgprocitemCreate_clnt(1, 2, 3, nullptr, &v.item, v.errors); },
       "handle, enum, handle, pointer(item)", "[1, 2, 3, null]", "status, item, xdr_ZelFeatureErrors",
       "[-4, [7, 8, 9], [0]]", -4,
       [](Vars& v) {
         EXPECT_EQ(std::vector<int32_t>({v.item.type, v.item.id}), std::vector<int32_t>({7, 8}));
         int32_t count = -1;
         std::memcpy(&count, v.errors, sizeof count);
         EXPECT_EQ(count, 0);
       }},
      {"create without the errors' output: -2, nothing sent",
       [](Vars& v) { return ZelMfgprocitemCreate_clnt(1, 2, 3, &kPrev, &v.item, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, [](Vars& v) { EXPECT_EQ(v.item.id, 0x5a5a5a5a); }},
      {"depth type without the second output: -2, nothing sent",
       [](Vars& v) { return ZelMfgprocitemHolesetdepthtypeGet_clnt(&kItem, &v.first, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, [](Vars& v) { EXPECT_EQ(v.first, 0x5a5a5a5a); }},
      {"depth type: both enums", [](Vars& v) { return ZelMfgprocitemHolesetdepthtypeGet_clnt(&kItem, &v.first, &v.second); },
       "item", "[[4, 77, 9]]", "status, enum, enum", "[0, 2, 3]", 0,
       [](Vars& v) { EXPECT_EQ(std::make_pair(v.first, v.second), std::make_pair(2, 3)); }},
      {"depth: the double after the status", [](Vars& v) { return ZelMfgprocitemHolesetdepthGet_clnt(&kItem, &v.depth); },
       "item", "[[4, 77, 9]]", "status, double", "[-1, 12.5]", -1, [](Vars& v) { EXPECT_EQ(v.depth, 12.5); }},
      {"depth set: the double after the item", [](Vars&) { return ZelMfgprocitemHolesetdepthSet_clnt(&kItem, 0.25); },
       "item, double", "[[4, 77, 9], 0.25]", "status", "[0]", 0, nothing},
      {"property set without a value: -2 after the item passed",
       [](Vars&) { return ZelMfgprocitemPropertySet_clnt(&kItem, 4, nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       nothing},
      {"property set without an item: -2", [](Vars& v) { return ZelMfgprocitemPropertySet_clnt(nullptr, 4, &v.errors); },
       "-", "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"display update: no argument record", [](Vars&) { return ZelMfgproctableDisplayUpdate_clnt(); }, "none", "[]",
       "status", "[-3]", -3, nothing},
      {"reorder limits without the items: -2",
       [](Vars& v) { return ZelMfgprocitemReorderlimitsGet_clnt(nullptr, 1, &v.item, &v.other); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"table write: the path cut to 259",
       [](Vars&) { return ZelMfgProctableWrite_clnt(6, 1, u"note", kLongPath.c_str()); },
       "handle, enum, wstr, wtext[260]", "[6, 1, \"note\", \"" + std::string(259, 'd') + "\"]", "status", "[0]", 0,
       nothing},
      {"synchronize without a path: -2", [](Vars&) { return ZelMfgProctableSynchronize_clnt(6, nullptr); }, "-", "",
       "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"template parameter: the name cut to 31; a call not carried writes nothing",
       [](Vars& v) { return ZelMfgprocitemTemplateparamGet_clnt(&kItem, kLongName.c_str(), v.errors); },
       "item, wtext[32]", R"([[4, 77, 9], "abcdefghijklmnopqrstuvwxyz01234"])", "-", "", ZEL_TK_COMM_ERROR,
       [](Vars& v) { EXPECT_EQ(v.errors[0], 0x5a); }},
      {"selected items without the array: -2", [](Vars&) { return ZelMfgproctableSelecteditemsSet_clnt(1, nullptr); },
       "-", "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"previous item: the three words", [](Vars& v) { return ZelMfgprocitemPreviousitemGet_clnt(&kItem, &v.item); },
       "item", "[[4, 77, 9]]", "status, item", "[0, [11, 12, 13]]", 0,
       [](Vars& v) { EXPECT_EQ(v.item.owner, 13u); }},
      {"visit of no functions: both indexes -1", [](Vars&) { return ZelMfgProctableVisit_clnt(6, 2, nullptr, nullptr, nullptr); },
       "handle, enum, int, int, handle", "[6, 2, -1, -1, 0]", "status", "[0]", 0, nothing},
  };
  scripted::run_cases<Vars>(cases);
}

int visit_item(int) { return 0; }

// A visit with a null filter sends the visit function's index and -1; the
// limits of a reorder come back as two whole items.
TEST(ManufacturingRows, VisitIndexesAndReorderLimits) {
  int data = 0;
  void* const visit = reinterpret_cast<void*>(visit_item);
  const std::vector<std::string> status = scripted::oracle({{"status", "[0]"}});
  const auto got = scripted::carry(status[0], [&] { return ZelMfgProctableVisit_clnt(6, 2, visit, nullptr, &data); });
  const int index = scripted::counted_slot(visit, &data);
  ASSERT_GE(index, 0);
  EXPECT_EQ(got, std::make_pair(scripted::oracle({{"handle, enum, int, int, handle",
                                                   "[6, 2, " + std::to_string(index) + ", -1, 0]"}})[0],
                                0));
  void* items = nullptr;
  ASSERT_EQ(ZelArrayAlloc(0, sizeof(ZelModelitem), 1, &items), 0);
  const std::vector<std::string> bytes = scripted::oracle(
      {{"array(item), enum", "[[], 3]"}, {"status, item, item", "[-2, [1, 2, 3], [4, 5, 6]]"}});
  ZelModelitem low{}, high{};
  EXPECT_EQ(scripted::carry(bytes[1], [&] { return ZelMfgprocitemReorderlimitsGet_clnt(items, 3, &low, &high); }),
            std::make_pair(bytes[0], -2));
  EXPECT_EQ(std::vector<uint32_t>({static_cast<uint32_t>(low.type), static_cast<uint32_t>(low.id), low.owner,
                                   static_cast<uint32_t>(high.type), static_cast<uint32_t>(high.id), high.owner}),
            std::vector<uint32_t>({1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(ZelArrayFree(&items), 0);
}

}  // namespace mfgrows
