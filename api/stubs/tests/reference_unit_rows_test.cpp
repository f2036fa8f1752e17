// Rows of the element tree, references, collections, units, annotations
// and visits: records of units copied whole, optional outputs, arrays freed
// after the call, two words set into a record of three, visits and relation
// functions that register several functions. Each call is carried below
// call_client and judged by the oracle's bytes; what a reply allocates is
// the caller's and is released here with the record's own free pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_callback_registry.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_dispatch.h"
#include "zelmarshal/zel_xdr_records.h"
#include "zel_gen_records.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

// The local array entries (zelapi/zel_local.h, whose status names the
// launcher's header declares as well).
int ZelArrayAlloc(int count, int size, int growth, void** out);
int ZelArrayFree(void** array);

namespace refunit {

using scripted::Unit;

struct Vars {
  Vars() { std::memset(this, 0x5a, sizeof *this); }
  Unit unit;
  uint32_t after_unit;
  double conversion[2];
  ZelParameter parameter;
  uint32_t after_parameter;
  ZelModelitem item;
  double plane[4][3];
  char16_t owner_name[66];
  char16_t after_owner_name;
  int32_t a;
  void* list;
};

using scripted::release_result;

using Case = scripted::RowCase<Vars>;

void nothing(Vars&) {}

const Unit kMillimetre = {7, u"mm"};
const ZelModelitem kItem = {5, 6, 7};

TEST(ReferenceUnitRows, RecordsAndOptionalOutputs) {
  const std::vector<Case> cases = {
      {"unit conversion into no addresses: called, the status returned",
       [](Vars&) { return ZelUnitConversionGet_clnt(&kMillimetre, nullptr, nullptr); }, "xdr_ZelUnit",
       R"([7, "mm"])", "enum, xdr_ZelUnitConversion, xdr_ZelUnit", R"([-4, [2.0, 0.5], [7, "in"]])", -4, nothing},
      {"unit conversion of a null unit: -2, nothing sent",
       [](Vars& v) { return ZelUnitConversionGet_clnt(nullptr, v.conversion, &v.unit); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, [](Vars& v) { EXPECT_EQ(v.unit.owner, static_cast<uint32_t>(kUntouched)); }},
      {"unit conversion: the pair and the unit, the unit's 68 bytes",
       [](Vars& v) { return ZelUnitConversionGet_clnt(&kMillimetre, v.conversion, &v.unit); }, "xdr_ZelUnit",
       R"([7, "mm"])", "enum, xdr_ZelUnitConversion, xdr_ZelUnit", R"([0, [2.0, 0.5], [8, "in"]])", 0,
       [](Vars& v) {
         EXPECT_EQ(v.conversion[0], 2.0);
         EXPECT_EQ(v.conversion[1], 0.5);
         EXPECT_EQ(v.unit.owner, 8u);
         EXPECT_EQ(std::u16string(v.unit.name), u"in");
         EXPECT_EQ(v.after_unit, static_cast<uint32_t>(kUntouched));
       }},
      {"unit system created without an array of units: -2, nothing sent",
       [](Vars& v) { return ZelMdlUnitsystemCreate_clnt(3, 1, u"metric", nullptr, &v.unit); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"principal unit system into no address: called",
       [](Vars&) { return ZelMdlPrincipalunitsystemGet_clnt(3, nullptr); }, "handle", "[3]",
       "enum, xdr_ZelUnitsystem", R"([0, [3, "mmns"]])", 0, nothing},
      {"unit standard flag received", [](Vars& v) { return ZelUnitIsStandard_clnt(&kMillimetre, &v.a); },
       "xdr_ZelUnit", R"([7, "mm"])", "enum, enum", "[0, 1]", 0, [](Vars& v) { EXPECT_EQ(v.a, 1); }},
      {"parameter selection with no item and no addresses: called",
       [](Vars&) { return ZelParameterSelect_clnt(nullptr, 3, 1, 2, nullptr, nullptr, nullptr); },
       "pointer(item), handle, int, enum, wstr", "[null, 3, 1, 2, null]",
       "enum, xdr_ZelParameter, array(xdr_ZelParameter)", R"([-4, [1, "d1", [0, 9]], []])", -4, nothing},
      {"parameter selection: the record and the array",
       [](Vars& v) { return ZelParameterSelect_clnt(&kItem, 3, 1, 2, u"Pick", &v.parameter, &v.list); },
       "pointer(item), handle, int, enum, wstr", R"([[5, 6, 7], 3, 1, 2, "Pick"])",
       "enum, xdr_ZelParameter, array(xdr_ZelParameter)", R"([0, [1, "d1", [0, 9]], [[2, "d2", [1, [1, 2, 3]]]]])",
       0,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.parameter.name), u"d1");
         EXPECT_EQ(v.parameter.owner.who.handle, 9u);
         EXPECT_EQ(v.after_parameter, static_cast<uint32_t>(kUntouched));
         ASSERT_NE(v.list, nullptr);
         const auto* params = static_cast<const ZelParameter*>(v.list);
         EXPECT_EQ(params[0].owner.who.item.owner, 3u);
         release_result(ZelParameterSelect_out{0, {}, static_cast<ZelParameter*>(v.list)}, 3172);
       }},
      {"owner name: the 66 characters copied whole",
       [](Vars& v) { return ZelReferenceOwnernameGet_clnt(4, v.owner_name); }, "handle", "[4]", "enum, wchar[66]",
       R"([0, "box.prt"])", 0,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.owner_name), u"box.prt");
         EXPECT_EQ(v.owner_name[65], 0);
         EXPECT_EQ(v.after_owner_name, 0x5a5a);
       }},
      {"annotation plane: four vectors",
       [](Vars& v) { return ZelAnnotationplanePlaneGet_clnt(&kItem, v.plane); }, "item", "[[5, 6, 7]]",
       "enum, xdr_ZelPlaneFrame", "[0, [[1, 2, 3], [4, 5, 6], [7, 8, 9], [10, 11, 12]]]", 0,
       [](Vars& v) { EXPECT_EQ(v.plane[3][2], 12.0); }},
      {"annotation feature element: two words, the record's third 0",
       [](Vars& v) { return ZelAnnotationfeatElementAdd_clnt(1, 2, &v.item); }, "item", "[[1, 2, 0]]",
       "enum, item", "[0, [3, 4, 5]]", 0, [](Vars& v) { EXPECT_EQ(v.item.type, 3); }},
      {"reference set with neither path nor item",
       [](Vars&) { return ZelReferenceSet_clnt(4, nullptr, nullptr); }, "handle, pointer(compath), pointer(item)",
       "[4, null, null]", "enum", "[0]", 0, nothing},
      {"annotation reference of a null record: -2, nothing sent",
       [](Vars&) { return ZelAnnotationelemReferenceAdd_clnt(4, 1, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
  };
  scripted::run_cases<Vars>(cases);
}

// The unit system's units are checked, its out-pointer is not.
TEST(ReferenceUnitRows, UnitSystemCreatedFromItsUnits) {
  void* units = nullptr;
  ASSERT_EQ(ZelArrayAlloc(1, sizeof(ZelOwnerName), 1, &units), 0);
  auto* first = static_cast<ZelOwnerName*>(units);
  std::memset(first, 0, sizeof *first);
  first->owner = 7;
  std::memcpy(first->name, u"mm", sizeof u"mm");
  const std::vector<std::string> bytes =
      scripted::oracle({{"handle, enum, wtext, array(xdr_ZelUnit)", R"([3, 1, "metric", [[7, "mm"]]])"},
                        {"enum, xdr_ZelUnitsystem", R"([-4, [3, "metric"]])"}});
  scripted::Script script;
  script.replies = {bytes[1]};
  int got = 0;
  {
    scripted::ScriptedPeer peer(&script);
    got = ZelMdlUnitsystemCreate_clnt(3, 1, u"metric", units, nullptr);
  }
  EXPECT_EQ(got, -4);
  EXPECT_EQ(script.sent, std::vector<std::string>{bytes[0]});
  EXPECT_EQ(ZelArrayFree(&units), 0);
}

// The arrays are freed after a carried call whatever the status, through the
// stub's own copy: the caller's variable keeps the old address. After -11
// the array is still the caller's (freed here; a second free would fault).
TEST(ReferenceUnitRows, ArraysFreedAfterACarriedCall) {
  scripted::expect_arrays_freed_after_the_call({{3080, ZelReferencearrayFree_clnt},
                                                {3096, ZelCrvcollinstrArrayFree_clnt},
                                                {3188, ZelSrfcollinstrArrayFree_clnt},
                                                {3197, ZelSrfcollrefArrayFree_clnt}},
                                               ZelArrayAlloc, ZelArrayFree);
}

// Functions the visits and relations register; never called here.
void visit_fn() {}
void filter_fn() {}
void* const kVisit = reinterpret_cast<void*>(&visit_fn);
void* const kFilter = reinterpret_cast<void*>(&filter_fn);

// A visit of a null item registers nothing; otherwise both functions are
// registered with the data and sent as indices, the data as 0, and stay
// registered. A relation function never refuses: null functions travel as -1.
TEST(ReferenceUnitRows, VisitsAndRelationsRegisterTheirFunctions) {
  using scripted::counted_slot;
  int data = 0;
  EXPECT_EQ(ZelFeatureAnnotationelemsVisit_clnt(nullptr, kVisit, kFilter, &data), ZEL_TK_BAD_INPUTS);
  EXPECT_EQ(counted_slot(kVisit, &data), -1);
  EXPECT_EQ(counted_slot(kFilter, &data), -1);
  scripted::Script script;
  script.replies = {"-", "-", "-"};
  int visit = 0, strn = 0, relation = 0;
  {
    scripted::ScriptedPeer peer(&script);
    visit = ZelFeatureAnnotationelemsVisit_clnt(&kItem, kVisit, kFilter, &data);
    strn = ZelSolidStrnitemVisit_clnt(3, 2, kVisit, nullptr, &data);
    relation = ZelRelationFunctionRegister_clnt("rel", nullptr, nullptr, kFilter, nullptr, 4, &data);
  }
  const int v = counted_slot(kVisit, &data);
  const int f = counted_slot(kFilter, &data);
  ASSERT_GE(v, 0);
  ASSERT_GE(f, 0);
  EXPECT_EQ(std::make_pair(callback_registry_use_count(v), callback_registry_use_count(f)), std::make_pair(2, 2));
  const std::vector<std::string> want = scripted::oracle(
      {{"item, int, int, handle", "[[5, 6, 7], " + std::to_string(v) + ", " + std::to_string(f) + ", 0]"},
       {"handle, enum, int, int, handle", "[3, 2, " + std::to_string(v) + ", -1, 0]"},
       {"cstr, array(xdr_ZelRelfuncArg), int, int, int, enum, handle",
        "[\"rel\", null, -1, " + std::to_string(f) + ", -1, 4, 0]"}});
  EXPECT_EQ(script.sent, want);
  EXPECT_EQ(std::vector<int>({visit, strn, relation}), std::vector<int>(3, ZEL_TK_COMM_ERROR));
  for (int slot : {v, f})
    while (callback_registry_use_count(slot) > 0) callback_registry_release(slot);
}

}  // namespace refunit
