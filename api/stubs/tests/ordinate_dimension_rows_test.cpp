// Rows of ordinate and baseline dimensions, dimension locations and secondary
// dimensions, judged by the oracle's bytes: handle pairs and ordinate
// references copied word by word, points on their 8-byte boundary, a
// component path written whole, optional outputs called for and dropped.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "rtlcore/xar.h"
#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_xdr_composite.h"
#include "zelmarshal/zel_xdr_records.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace ordinaterows {

const ZelModelitem kDimension = {10, 3, 9};
const uint32_t kPair[2] = {21, 22};
const ZelOrdinateRef kReference = {1, 5, {2, 3, 4}, 1};
const double kPoint[3] = {0.5, -1.25, 3.0};

// Outputs of one case, each behind an untouched guard; arrays released at its end.
struct Vars {
  Vars() { std::memset(static_cast<void*>(this), 0x5a, sizeof *this); }
  Vars(const Vars&) = delete;
  Vars& operator=(const Vars&) = delete;
  ~Vars() {
    for (void** a : {&first, &second})
      if (*a != nullptr && *a != reinterpret_cast<void*>(untouched_pointer())) xar_free(a);
  }
  static uintptr_t untouched_pointer() {
    uintptr_t p;
    std::memset(&p, 0x5a, sizeof p);
    return p;
  }
  ZelModelitem item;
  int32_t words[2];
  double d;
  double points[2][3];
  ZelAsmcomppath path;
  int32_t guard;
  void* first;
  void* second;
};

void nothing(Vars&) {}
bool untouched_point(const double* p) {
  double u;
  std::memset(&u, 0x5a, sizeof u);
  return std::memcmp(p, &u, sizeof u) == 0;
}

using Case = scripted::RowCase<Vars>;

TEST(OrdinateDimensionRows, RecordsAndOutputs) {
  const std::string create = "handle, enum, item, handle, handle, enum, int, enum, enum, enum, enum, double, double, double";
  const std::string create_values = "[4, 2, [10, 3, 9], 21, 22, 1, 5, 2, 3, 4, 1, 0.5, -1.25, 3.0]";
  // status, owner, length and the 25 identifiers
  std::string path_record = "status, handle", path_values = "[0, 9, 2, 11, 12";
  for (int i = 0; i < 26; ++i) path_record += ", int";
  for (int i = 2; i < 25; ++i) path_values += ", 0";
  path_values += "]";
  const std::vector<Case> cases = {
      {"arrow types without outputs: called, nothing written",
       [](Vars&) { return ZelDimlocationArrowtypesGet_clnt(7, nullptr, nullptr); }, "handle", "[7]",
       "status, enum, enum", "[0, 1, 2]", 0, nothing},
      {"arrow types", [](Vars& v) { return ZelDimlocationArrowtypesGet_clnt(7, &v.words[0], &v.words[1]); },
       "handle", "[7]", "status, enum, enum", "[-4, 1, 2]", -4,
       [](Vars& v) {
         EXPECT_EQ(v.words[0], 1);
         EXPECT_EQ(v.words[1], 2);
       }},
      {"extension lines: only the first point asked for",
       [](Vars& v) { return ZelDimlocationZExtensionlinesGet_clnt(7, nullptr, v.points[0], nullptr, nullptr); },
       "handle", "[7]", "status, enum, double, double, double, enum, double, double, double",
       "[0, 1, 1.0, 2.0, 3.0, 2, 4.0, 5.0, 6.0]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.points[0][2], 3.0);
         EXPECT_TRUE(untouched_point(v.points[1]));
         EXPECT_EQ(v.words[0], kUntouched);
       }},
      {"extension lines: all four",
       [](Vars& v) {
         return ZelDimlocationZExtensionlinesGet_clnt(7, &v.words[0], v.points[0], &v.words[1], v.points[1]);
       },
       "handle", "[7]", "status, enum, double, double, double, enum, double, double, double",
       "[0, 1, 1.0, 2.0, 3.0, 2, 4.0, 5.0, 6.0]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.words[1], 2);
         EXPECT_EQ(v.points[1][0], 4.0);
         EXPECT_EQ(v.guard, kUntouched);
       }},
      {"baseline", [](Vars& v) { return ZelDimensionBaselineCreate_clnt(1, 2, 3, &kDimension, &v.item); },
       "handle, handle, handle, item", "[1, 2, 3, [10, 3, 9]]", "status, item", "[0, [10, 4, 9]]", 0,
       [](Vars& v) { EXPECT_EQ(v.item.id, 4); }},
      {"baseline without an output: -2",
       [](Vars&) { return ZelDimensionBaselineCreate_clnt(1, 2, 3, &kDimension, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"is ordinate: enum and item", [](Vars& v) { return ZelDimensionIsOrdinate_clnt(&kDimension, &v.words[0], &v.item); },
       "item", "[[10, 3, 9]]", "status, enum, item", "[0, 1, [10, 6, 9]]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.words[0], 1);
         EXPECT_EQ(v.item.id, 6);
       }},
      {"is ordinate without the item output: -2",
       [](Vars& v) { return ZelDimensionIsOrdinate_clnt(&kDimension, &v.words[0], nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"ordinate created: the pair, the reference and the point",
       [](Vars& v) { return ZelDimensionOrdinateCreate_clnt(4, 2, &kDimension, kPair, &kReference, kPoint, &v.item); },
       create.c_str(), create_values, "status, item", "[0, [10, 8, 9]]", 0, [](Vars& v) { EXPECT_EQ(v.item.id, 8); }},
      {"ordinate created without its point: -2, nothing sent",
       [](Vars& v) { return ZelDimensionOrdinateCreate_clnt(4, 2, &kDimension, kPair, &kReference, nullptr, &v.item); },
       "-", "", "-", "", ZEL_TK_BAD_INPUTS, [](Vars& v) { EXPECT_EQ(v.item.type, kUntouched); }},
      {"ordinate created, the call failing: -11, nothing written",
       [](Vars& v) { return ZelDimensionOrdinateCreate_clnt(4, 2, &kDimension, kPair, &kReference, kPoint, &v.item); },
       create.c_str(), create_values, "-", "", ZEL_TK_COMM_ERROR,
       [](Vars& v) { EXPECT_EQ(v.item.type, kUntouched); }},
      {"ordinate references set",
       [](Vars&) { return ZelDimensionOrdinatereferencesSet_clnt(&kDimension, kPair, &kReference); },
       "item, handle, handle, enum, int, enum, enum, enum, enum", "[[10, 3, 9], 21, 22, 1, 5, 2, 3, 4, 1]", "status",
       "[-1]", -1, nothing},
      {"ordinate references set without a reference: -2",
       [](Vars&) { return ZelDimensionOrdinatereferencesSet_clnt(&kDimension, kPair, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"ordinate standard set", [](Vars&) { return ZelDimensionOrdinatestandardSet_clnt(&kDimension, 2); },
       "item, enum", "[[10, 3, 9], 2]", "status", "[0]", 0, nothing},
      {"to ordinate without a second dimension: -2",
       [](Vars&) { return ZelDimensionToOrdinate_clnt(&kDimension, nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       nothing},
      {"normal: the point from byte 8", [](Vars& v) { return ZelDimlocationNormalGet_clnt(7, v.points[0]); },
       "handle", "[7]", "status, double, double, double", "[0, 0.0, 0.0, 1.0]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.points[0][2], 1.0);
         EXPECT_TRUE(untouched_point(v.points[1]));
       }},
      {"component path: written whole",
       [](Vars& v) { return ZelDrawingDimensionPathGet_clnt(4, &kDimension, &v.path); }, "handle, item",
       "[4, [10, 3, 9]]", path_record.c_str(), path_values, 0,
       [](Vars& v) {
         EXPECT_EQ(v.path.owner, 9u);
         EXPECT_EQ(v.path.table_num, 2);
         EXPECT_EQ(v.path.comp_id_table[1], 12);
         EXPECT_EQ(v.path.comp_id_table[24], 0);
         EXPECT_EQ(v.guard, kUntouched);
       }},
      {"witness-line points: both arrays handed over",
       [](Vars& v) { return ZelDimlocationWitnesslinepointsGet_clnt(7, 1, &v.first, &v.second); }, "handle, int",
       "[7, 1]", "status, array(int), array(pnt3)", "[0, [3, 4], [[1.0, 2.0, 3.0]]]", 0,
       [](Vars& v) {
         ASSERT_EQ(xar_count_checked(&v.first), 2);
         ASSERT_EQ(xar_count_checked(&v.second), 1);
         EXPECT_EQ(static_cast<const double*>(v.second)[2], 3.0);
       }},
      {"centre leader: words, double and point",
       [](Vars& v) { return ZelDimlocationCenterleadertypeGet_clnt(7, &v.words[0], &v.words[1], &v.d, v.points[0]); },
       "handle", "[7]", "status, enum, enum, double, double, double, double", "[0, 1, 2, 2.5, 1.0, 2.0, 3.0]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.d, 2.5);
         EXPECT_EQ(v.points[0][1], 2.0);
       }},
      {"centre leader without its point: -2",
       [](Vars& v) { return ZelDimlocationCenterleadertypeGet_clnt(7, &v.words[0], &v.words[1], &v.d, nullptr); },
       "-", "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"secondary dimension locked", [](Vars& v) { return ZelSecdimIsLocked_clnt(7, 2, &v.words[0]); },
       "handle, int", "[7, 2]", "status, enum", "[0, 1]", 0, [](Vars& v) { EXPECT_EQ(v.words[0], 1); }},
      {"secondary dimension lock set", [](Vars&) { return ZelSecdimLockSet_clnt(7, 2, 1); }, "handle, int, enum",
       "[7, 2, 1]", "status", "[0]", 0, nothing},
      {"secondary dimension strengthened", [](Vars&) { return ZelSecdimStrengthen_clnt(7, 2); }, "handle, int",
       "[7, 2]", "status", "[-4]", -4, nothing},
      {"attachment points: only the references asked for",
       [](Vars& v) { return ZelDrawingDimAttachpointsGet_clnt(4, &kDimension, nullptr, &v.second); }, "handle, item",
       "[4, [10, 3, 9]]", "status, array({handle, handle}), array({enum, int, enum, enum, enum, enum})",
       "[0, [[21, 22]], [[1, 5, 2, 3, 4, 1], [2, 6, 0, 0, 0, 0]]]", 0,
       [](Vars& v) {
         ASSERT_EQ(xar_count_checked(&v.second), 2);
         EXPECT_EQ(static_cast<const ZelOrdinateRef*>(v.second)[1].id, 6);
         EXPECT_EQ(v.first, reinterpret_cast<void*>(Vars::untouched_pointer()));
       }},
      {"attachment points without either output: -2",
       [](Vars&) { return ZelDrawingDimAttachpointsGet_clnt(4, &kDimension, nullptr, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
  };
  scripted::run_cases<Vars>(cases);
}

}  // namespace ordinaterows
