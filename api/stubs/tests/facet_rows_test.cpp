// Rows of facets and tessellation, judged by the oracle's bytes: normals,
// points and vertex triples copied whole, a UV projection and an optional
// int sent absent when null, the five arrays of a textured tessellation,
// and the two visits' registrations.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "rtlcore/xar.h"
#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_callback_registry.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace facetrows {

constexpr double kFill = -7.25;
constexpr uint32_t kUntouched = 0x5a5a5a5a;

// Outputs of one case, each followed by a guard; the arrays are released at its end.
struct Vars {
  Vars() {
    for (double& d : point) d = kFill;
    for (uint32_t& h : triple) h = kUntouched;
  }
  Vars(const Vars&) = delete;
  Vars& operator=(const Vars&) = delete;
  ~Vars() {
    for (void*& a : arrays)
      if (a != nullptr) xar_free(&a);
  }
  double point[4];  // three doubles and a guard
  uint32_t triple[4];
  void* arrays[5] = {};

  bool nothing_written() const {
    for (void* a : arrays)
      if (a != nullptr) return false;
    return point[0] == kFill && point[2] == kFill && triple[0] == kUntouched;
  }
};

void nothing(Vars&) {}
void untouched(Vars& v) { EXPECT_TRUE(v.nothing_written()); }

int count_of(void* a) { return a == nullptr ? -1 : xar_count_checked(&a); }

void point_is(const Vars& v, double x, double y, double z) {
  EXPECT_EQ(v.point[0], x);
  EXPECT_EQ(v.point[1], y);
  EXPECT_EQ(v.point[2], z);
  EXPECT_EQ(v.point[3], kFill);
}

int tessellation(Vars& v, const int32_t* texture, int missing) {
  void** out[5] = {&v.arrays[0], &v.arrays[1], &v.arrays[2], &v.arrays[3], &v.arrays[4]};
  if (missing >= 0) out[missing] = nullptr;
  return ZelSolidTessellationWithTextureinfoGet_clnt(5, texture, out[0], out[1], out[2], out[3], out[4]);
}

const double kQuad[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5}, {0, 1, -0.5}};
const char* const kTessellation = "status, array(int), array(handle), array(handle), array(int), array(handle)";

using Case = scripted::RowCase<Vars>;

TEST(FacetRows, RecordsAndOutputs) {
  static const int32_t texture = 6;
  std::vector<Case> cases = {
      {"a facet's normal: 24 bytes, the guard kept", [](Vars& v) { return ZelFacetNormalGet_clnt(4, v.point); },
       "handle", "[4]", "status, pnt3", "[0, [0.5, -1, 2]]", 0, [](Vars& v) { point_is(v, 0.5, -1, 2); }},
      {"a facet's normal without an output: -2", [](Vars&) { return ZelFacetNormalGet_clnt(4, nullptr); }, "-", "",
       "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"a facet's normal not carried: -11, nothing written",
       [](Vars& v) { return ZelFacetNormalGet_clnt(4, v.point); }, "handle", "[4]", "-", "", ZEL_TK_COMM_ERROR,
       untouched},
      {"a vertex's point, written whatever the peer's status",
       [](Vars& v) { return ZelFacetvertexPointGet_clnt(8, v.point); }, "handle", "[8]", "status, pnt3",
       "[-4, [1e300, 0, -3.5]]", -4, [](Vars& v) { point_is(v, 1e300, 0, -3.5); }},
      {"a vertex's point without an output: -2", [](Vars&) { return ZelFacetvertexPointGet_clnt(8, nullptr); }, "-",
       "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"a facet's vertices: three handles, the guard kept",
       [](Vars& v) { return ZelFacetVerticesGet_clnt(4, v.triple); }, "handle", "[4]", "status, vector(handle, 3)",
       "[0, [7, 8, 4294967295]]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.triple[0], 7u);
         EXPECT_EQ(v.triple[1], 8u);
         EXPECT_EQ(v.triple[2], 0xffffffffu);
         EXPECT_EQ(v.triple[3], kUntouched);
       }},
      {"a facet's vertices without an output: -2", [](Vars&) { return ZelFacetVerticesGet_clnt(4, nullptr); }, "-",
       "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"a vertex triple released: its 12 bytes sent",
       [](Vars&) {
         const uint32_t triple[3] = {7, 8, 9};
         return ZelFacetverticesFree_clnt(triple);
       },
       "vector(handle, 3)", "[[7, 8, 9]]", "status", "[-3]", -3, nothing},
      {"a vertex triple released without one: -2", [](Vars&) { return ZelFacetverticesFree_clnt(nullptr); }, "-",
       "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"a UV projection: four points behind the flag",
       [](Vars&) { return ZelSurfacetessellationinputUvprojectionSet_clnt(3, 2, kQuad); },
       "handle, enum, pointer(xdr_ZelUvProjection)", "[3, 2, [[0, 0, 0], [1, 0, 0], [1, 1, 0.5], [0, 1, -0.5]]]",
       "status", "[0]", 0, nothing},
      {"no UV projection: sent absent",
       [](Vars&) { return ZelSurfacetessellationinputUvprojectionSet_clnt(3, 1, nullptr); },
       "handle, enum, pointer(xdr_ZelUvProjection)", "[3, 1, null]", "status", "[-1]", -1, nothing},
      {"a textured tessellation: five arrays in order",
       [](Vars& v) { return tessellation(v, &texture, -1); }, "int, pointer(int)", "[5, 6]", kTessellation,
       "[0, [1, 2], [3], [], [4, 5, 6], null]", 0,
       [](Vars& v) {
         const int want[] = {2, 1, 0, 3, -1};
         for (int k = 0; k < 5; ++k) EXPECT_EQ(count_of(v.arrays[k]), want[k]) << k;
         ASSERT_EQ(count_of(v.arrays[3]), 3);
         EXPECT_EQ(static_cast<const int32_t*>(v.arrays[3])[2], 6);
         EXPECT_EQ(static_cast<const uint32_t*>(v.arrays[1])[0], 3u);
       }},
      {"a textured tessellation without its optional int: sent absent",
       [](Vars& v) { return tessellation(v, nullptr, -1); }, "int, pointer(int)", "[5, null]", kTessellation,
       "[-4, null, null, null, null, [9]]", -4, [](Vars& v) { EXPECT_EQ(count_of(v.arrays[4]), 1); }},
      {"a textured tessellation not carried: -11, nothing written",
       [](Vars& v) { return tessellation(v, &texture, -1); }, "int, pointer(int)", "[5, 6]", "-", "",
       ZEL_TK_COMM_ERROR, untouched},
  };
  // any of the five outputs missing: -2 before anything is sent
  for (int missing = 0; missing < 5; ++missing)
    cases.push_back({"a textured tessellation missing an output: -2",
                     [missing](Vars& v) { return tessellation(v, &texture, missing); }, "-", "", "-", "",
                     ZEL_TK_BAD_INPUTS, untouched});
  scripted::run_cases<Vars>(cases);
}

// Functions given to the visits; never called here.
void visit_fn() {}
void filter_fn() {}
void* const kVisit = reinterpret_cast<void*>(&visit_fn);
void* const kFilter = reinterpret_cast<void*>(&filter_fn);

// Both visits register the visit action first and send its index first, then
// the filter's, then a zero handle; the registrations outlive the call.
TEST(FacetRows, VisitsRegisterTheVisitActionFirst) {
  int data = 0;
  const ZelModelitem facet_set = {77, 3, 9};
  const std::vector<std::string> replies = scripted::oracle({{"enum", "[0]"}, {"enum", "[-5]"}});
  const auto solid = scripted::carry(replies[0], [&] { return ZelSolidFacetsetVisit_clnt(5, kVisit, kFilter, &data); });
  EXPECT_EQ(solid.second, 0);
  const int visit = scripted::counted_slot(kVisit, &data);
  const int filter = scripted::counted_slot(kFilter, &data);
  ASSERT_GE(visit, 0);
  ASSERT_GE(filter, 0);
  EXPECT_EQ(callback_registry_use_count(visit), 1);
  const auto set = scripted::carry(replies[1], [&] { return ZelFacetsetFacetVisit_clnt(&facet_set, kVisit, nullptr, &data); });
  EXPECT_EQ(set.second, -5);
  EXPECT_EQ(callback_registry_use_count(visit), 2);
  // without a facet set: -2 before anything is registered or sent
  const auto refused = scripted::carry(replies[0], [&] { return ZelFacetsetFacetVisit_clnt(nullptr, kVisit, kFilter, &data); });
  EXPECT_EQ(refused, std::make_pair(std::string("-"), int{ZEL_TK_BAD_INPUTS}));
  EXPECT_EQ(callback_registry_use_count(visit), 2);
  EXPECT_EQ(callback_registry_use_count(filter), 1);
  const std::string v = std::to_string(visit);
  const std::vector<std::string> want = scripted::oracle(
      {{"handle, int, int, handle", "[5, " + v + ", " + std::to_string(filter) + ", 0]"},
       {"item, int, int, handle", "[[77, 3, 9], " + v + ", -1, 0]"}});
  EXPECT_EQ(solid.first, want[0]);
  EXPECT_EQ(set.first, want[1]);
  for (int k = 0; k < 2; ++k) callback_registry_release(visit);
  callback_registry_release(filter);
}

}  // namespace facetrows
