// Rows of the annotation planes, dimensions, set datums, note leaders and
// parameters: optional outputs written only where the caller asked,
// required arrays, records sent by pointer or copied whole. Each call is
// carried below call_client and judged by the oracle's bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_dispatch.h"
#include "zelmarshal/zel_xdr_records.h"
#include "zel_gen_records.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace annparam {

// A unit as the caller holds it: the owner and a name of 32.
struct Unit {
  // 4 bytes of owner and 32 characters of 2 bytes make the 68 bytes that the stub copies.
  uint32_t owner;
  char16_t name[32];
};

struct Vars {
  // Overwrites the whole object in one go, so the members must stay plain data; one with a
  // constructor, such as a std::string, would be ruined by this.
  Vars() { std::memset(this, 0x5a, sizeof *this); }
  ZelModelitem item;
  ZelGtolsetdatumValue datum;
  ZelParamLimit low, high;
  // Guards the end of high, so it must stay right behind it: a copy longer than the limit's 536
  // bytes changes this value.
  uint32_t after_high;
  Unit unit;
  // Does the same for unit, whose 68 bytes end here.
  uint32_t after_unit;
  int32_t a;
  void* list;
};
// The guards and the layouts used in the rows rest on these sizes, so a changed record stops the
// build and does not quietly shift what is checked.
static_assert(sizeof(ZelParameter) == 84 && sizeof(ZelParamLimit) == 536 && sizeof(ZelGtolsetdatumValue) == 16,
              "the rows' blocks are these records");

using Case = scripted::RowCase<Vars>;

void nothing(Vars&) {}

const ZelModelitem kItem = {5, 6, 7};
// The same item as the oracle reads it; the two must be changed together.
const std::string kItemValues = "[5, 6, 7]";

// A function, because the name is an array that needs a copy and the owner a union whose member is
// chosen by hand. p{} zeroes the rest, so the name has no stray characters after its end.
ZelParameter diameter() {
  ZelParameter p{};
  p.type = 1;
  // sizeof counts the terminator: three characters of 2 bytes, 6 bytes in all.
  std::memcpy(p.name, u"d1", sizeof u"d1");
  // Type 0 goes with the handle member set next, and the pair travels as [0, 9].
  p.owner.type = 0;
  p.owner.who.handle = 9;
  return p;
}
const ZelParameter kParameter = diameter();
const std::string kParameterValues = R"([1, "d1", [0, 9]])";

TEST(AnnotationParameterRows, OptionalOutputsRecordsAndChecks) {
  // Static so that a lambda without captures can pass its address; as an ordinary local it would
  // have to be captured.
  static const double kPoint[3] = {1, 2, 3};
  const std::vector<Case> cases = {
      {"attachments into no addresses: called, the status returned",
       [](Vars&) { return ZelDimensionAttachmentsGet_clnt(&kItem, nullptr, nullptr, nullptr, nullptr); }, "item",
       "[" + kItemValues + "]", "enum, item, array(xdr_ZelDimattachment), array(xdr_ZelOrdinateRef), enum",
       "[-4, [1, 2, 3], [[[4, 5]]], [], 2]", -4, nothing},
      {"attachments: the item and the value alone",
       [](Vars& v) { return ZelDimensionAttachmentsGet_clnt(&kItem, &v.item, nullptr, nullptr, &v.a); }, "item",
       "[" + kItemValues + "]", "enum, item, array(xdr_ZelDimattachment), array(xdr_ZelOrdinateRef), enum",
       "[0, [1, 2, 3], [[[4, 5]]], [], 2]", 0,
       [](Vars& v) {
         // The owner is the last field of [1, 2, 3], so the item was copied to its end. The
         // reply's arrays had no address to go to in this row and are dropped.
         EXPECT_EQ(v.item.owner, 3u);
         EXPECT_EQ(v.a, 2);
       }},
      {"leaders into no addresses: called", [](Vars&) { return ZelNoteAttachLeadersGet_clnt(4, nullptr, nullptr, nullptr); },
       "handle", "[4]", "enum, array(handle), array(enum), array(enum)", "[-4, [1], [2], [3]]", -4, nothing},
      {"range without the value's address: -2 though both limits are given",
       [](Vars& v) { return ZelParameterRangeGet_clnt(&kParameter, nullptr, &v.low, &v.high); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, [](Vars& v) { EXPECT_EQ(v.low.f1, kUntouched); }},
      {"range with neither limit: the value alone",
       [](Vars& v) { return ZelParameterRangeGet_clnt(&kParameter, &v.a, nullptr, nullptr); }, "xdr_ZelParameter",
       kParameterValues, "enum, enum, xdr_ZelParamLimit, xdr_ZelParamLimit", "[0, 1, [1, [50, 0.5]], [2, [50, 9.5]]]", 0,
       [](Vars& v) { EXPECT_EQ(v.a, 1); }},
      {"range: both limits whole",
       [](Vars& v) { return ZelParameterRangeGet_clnt(&kParameter, &v.a, &v.low, &v.high); }, "xdr_ZelParameter",
       kParameterValues, "enum, enum, xdr_ZelParamLimit, xdr_ZelParamLimit", "[0, 1, [1, [50, 0.5]], [2, [50, 9.5]]]", 0,
       [](Vars& v) {
         // The low limit is [1, [50, 0.5]]: first f1, then f2 with its own type and the double
         // read here.
         EXPECT_EQ(v.low.f2.value.d_val, 0.5);
         EXPECT_EQ(v.high.f1, 2);
         EXPECT_EQ(v.high.f2.value.d_val, 9.5);
         // high is the last record written, so an overrun of its copy would show here.
         EXPECT_EQ(v.after_high, static_cast<uint32_t>(kUntouched));
       }},
      {"units of a parameter: the unit's 68 bytes",
       [](Vars& v) { return ZelParameterUnitsGet_clnt(&kParameter, &v.unit); }, "xdr_ZelParameter",
       kParameterValues, "enum, xdr_ZelUnit", R"([0, [7, "mm"]])", 0,
       [](Vars& v) {
         // Only the terminated text is compared; the guard checked next covers the end of the 68
         // bytes.
         EXPECT_EQ(std::u16string(v.unit.name), u"mm");
         EXPECT_EQ(v.after_unit, static_cast<uint32_t>(kUntouched));
       }},
      {"units set without a unit: the record absent",
       [](Vars&) { return ZelParameterUnitsSet_clnt(&kParameter, nullptr); }, "xdr_ZelParameter, pointer(xdr_ZelUnit)",
       R"([[1, "d1", [0, 9]], null])", "enum", "[-4]", -4, nothing},
      {"set datum received: the value and the item",
       [](Vars& v) { return ZelGeomitemSetdatumGet_clnt(&kItem, &v.a, &v.datum); }, "item", "[" + kItemValues + "]",
       "enum, enum, xdr_ZelGtolsetdatumValue", "[0, 1, [0, [2, 3, 4]]]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.datum.type, 0);
         // Type 0 goes with the item member, sent as [2, 3, 4]; its owner, 4, is the last field.
         EXPECT_EQ(v.datum.value.item.owner, 4u);
       }},
      {"dimension created without the item's address: -2, nothing sent",
       [](Vars&) {
         // Every other argument is filled in, so the -2 can only come from the missing address of
         // the item.
         static const uint32_t kHandles[2] = {1, 2};
         return ZelDimensionCreate_clnt(3, 1, &kItem, kHandles, kHandles, 0, kPoint, nullptr);
       },
       "-", "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"attachments set without their array: -2, nothing sent",
       [](Vars&) { return ZelDimensionAttachmentsSet_clnt(&kItem, &kItem, nullptr, nullptr, 0); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"leader removed from a zero handle: sent", [](Vars&) { return ZelNoteAttachLeaderRemove_clnt(0, 2); },
       "handle, int", "[0, 2]", "enum", "[-4]", -4, nothing},
      {"redefinition without a component path",
       [](Vars&) { return ZelFeatureRedefineUI_clnt(nullptr, &kItem); }, "pointer(compath), item",
       "[null, " + kItemValues + "]", "enum", "[0]", 0, nothing},
  };
  scripted::run_cases<Vars>(cases);
}

}  // namespace annparam
