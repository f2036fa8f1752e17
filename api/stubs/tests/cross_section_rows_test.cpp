// Rows of cross sections, their cross-hatching and offset cross sections,
// judged by the oracle's bytes: the 68-byte cross section copied whole or
// sent absent when null, cross-hatch records sent behind their flag and
// handed back in arrays, an offset cross section's segments, four points
// and two enums.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "rtlcore/xar.h"
#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_xdr_composite.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace crosssectionrows {

// A cross section as the caller holds it: a name of 32, then its owner.
struct Xsec {
  char16_t name[32];
  uint32_t owner;
};
static_assert(sizeof(Xsec) == 68);

const Xsec kSection = {u"A-A", 8};
const char* const kSectionValue = R"(["A-A", 8])";

// Outputs of one case, filled so that a write shows; the arrays are released
// at its end through the functions' result records.
struct Vars {
  Vars() {
    std::memset(&xsec, 0x5a, sizeof xsec + sizeof after_xsec);
    std::memset(quad, 0x5a, sizeof quad + sizeof after_quad);
  }
  Vars(const Vars&) = delete;
  Vars& operator=(const Vars&) = delete;
  ~Vars() {
    if (array == nullptr) return;
    // the longest of the three result records; the others end after the array
    struct {
      int32_t status;
      void* array;
      double quad[4][3];
      int32_t kinds[2];
    } record{0, array, {}, {}};
    scripted::release_result(record, function);
  }
  Xsec xsec;
  int32_t after_xsec;
  double quad[4][3];
  int32_t after_quad;
  ZelModelitem item = {kUntouched, kUntouched, 0};
  int32_t word = kUntouched;
  int32_t kinds[2] = {kUntouched, kUntouched};
  void* array = nullptr;
  int function = 0;  // whose result record releases the array

  bool nothing_written() const {
    return after_xsec == kUntouched && xsec.owner == static_cast<uint32_t>(kUntouched) && after_quad == kUntouched &&
           item.id == kUntouched && word == kUntouched && kinds[0] == kUntouched && kinds[1] == kUntouched &&
           array == nullptr;
  }
};

void nothing(Vars&) {}
void untouched(Vars& v) { EXPECT_TRUE(v.nothing_written()); }

int count_of(void* a) { return a == nullptr ? -1 : xar_count_checked(&a); }

int offset_get(Vars& v, const Xsec* xsec, int missing) {
  v.function = 6586;
  void* outs[4] = {&v.array, v.quad, &v.kinds[0], &v.kinds[1]};
  if (missing >= 0) outs[missing] = nullptr;
  return ZelOffsetXsecGet_clnt(xsec, 5, outs[0], outs[1], static_cast<int32_t*>(outs[2]),
                               static_cast<int32_t*>(outs[3]));
}

const char* const kHatching = "pointer(xdr_ZelXsec), int, handle, pointer(xdr_ZelXsecXhatch)";
const char* const kOffsetReply = "status, array(xdr_ZelOffsetXsecSegment), xdr_ZelPoint3dQuad, enum, enum";
const char* const kQuadValue = "[[0, 0, 0], [1, 0, 0], [1, 1, 0.5], [0, 1, -0.5]]";
const ZelXhatchSpacing kHatch = {2, 1.25, -30};

using Case = scripted::RowCase<Vars>;

TEST(CrossSectionRows, RecordsAndOutputs) {
  const std::string section = kSectionValue;
  std::vector<Case> cases = {
      {"a model's cross section by index: 68 bytes, the guard kept",
       [](Vars& v) { return ZelXsecGet_clnt(9, 2, &v.xsec); }, "handle, int", "[9, 2]", "status, xdr_ZelXsec",
       "[0, [\"" + std::string(31, 'b') + "\", 9]]", 0,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.xsec.name), std::u16string(31, u'b'));
         EXPECT_EQ(v.xsec.owner, 9u);
         EXPECT_EQ(v.after_xsec, kUntouched);
       }},
      {"a cross section's name of 32 characters: no room for its terminator, refused",
       [](Vars& v) { return ZelXsecGet_clnt(9, 2, &v.xsec); }, "handle, int", "[9, 2]", "status, xdr_ZelXsec",
       "[0, [\"" + std::string(32, 'b') + "\", 9]]", ZEL_TK_COMM_ERROR, untouched},
      {"a cross section by index without an output: -2", [](Vars&) { return ZelXsecGet_clnt(9, 2, nullptr); }, "-",
       "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"a cross section by index not carried: -11, nothing written",
       [](Vars& v) { return ZelXsecGet_clnt(9, 2, &v.xsec); }, "handle, int", "[9, 2]", "-", "", ZEL_TK_COMM_ERROR,
       untouched},
      {"as a model item: the cross section behind its flag",
       [](Vars& v) { return ZelXsecAsModelitemGet_clnt(&kSection, &v.item); }, "pointer(xdr_ZelXsec)",
       "[" + section + "]", "status, item", "[0, [46, 3, 8]]", 0, [](Vars& v) { EXPECT_EQ(v.item.id, 3); }},
      {"as a model item without a cross section: sent absent",
       [](Vars& v) { return ZelXsecAsModelitemGet_clnt(nullptr, &v.item); }, "pointer(xdr_ZelXsec)", "[null]",
       "status, item", "[-4, [46, 4, 8]]", -4, [](Vars& v) { EXPECT_EQ(v.item.id, 4); }},
      {"as a model item without an output: -2", [](Vars&) { return ZelXsecAsModelitemGet_clnt(&kSection, nullptr); },
       "-", "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"its plane: the cross section copied whole", [](Vars& v) { return ZelXsecPlaneGet_clnt(&kSection, &v.word); },
       "xdr_ZelXsec", section, "status, handle", "[0, 31]", 0, [](Vars& v) { EXPECT_EQ(v.word, 31); }},
      {"its plane without a cross section: -2", [](Vars& v) { return ZelXsecPlaneGet_clnt(nullptr, &v.word); }, "-",
       "", "-", "", ZEL_TK_BAD_INPUTS, untouched},
      {"its plane without an output: -2", [](Vars&) { return ZelXsecPlaneGet_clnt(&kSection, nullptr); }, "-", "",
       "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"its geometry: records of an int array, an int and a handle",
       [](Vars& v) {
         v.function = 6215;
         return ZelXsecGeometryCollect_clnt(&kSection, 5, &v.array);
       },
       "xdr_ZelXsec, handle", "[" + section + ", 5]", "status, array(xdr_ZelXsecCompGeom)",
       "[0, [[[1, 2], 3, 40], [null, 4, 41]]]", 0,
       [](Vars& v) {
         ASSERT_EQ(count_of(v.array), 2);
         const auto* g = static_cast<const ZelXsecCompGeom*>(v.array);
         ASSERT_EQ(count_of(g[0].ids), 2);
         EXPECT_EQ(g[0].ids[1], 2);
         EXPECT_EQ(g[0].value, 3);
         EXPECT_EQ(g[1].ids, nullptr);
         EXPECT_EQ(g[1].geometry, 41u);
       }},
      {"its geometry without a cross section: -2",
       [](Vars& v) { return ZelXsecGeometryCollect_clnt(nullptr, 5, &v.array); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, untouched},
      {"its geometry without an output: -2", [](Vars&) { return ZelXsecGeometryCollect_clnt(&kSection, 5, nullptr); },
       "-", "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"hatching added without a cross section or a record: both absent",
       [](Vars&) { return ZelXsecCompXhatchAdd_clnt(nullptr, 2, 5, nullptr); }, kHatching, "[null, 2, 5, null]",
       "status", "[0]", 0, nothing},
      {"hatching added: both behind their flags", [](Vars&) { return ZelXsecCompXhatchAdd_clnt(&kSection, 2, 5, &kHatch); },
       kHatching, "[" + section + ", 2, 5, [2, 1.25, -30]]", "status", "[-3]", -3, nothing},
      {"hatching replaced", [](Vars&) { return ZelXsecCompXhatchReplace_clnt(&kSection, 1, 6, &kHatch); }, kHatching,
       "[" + section + ", 1, 6, [2, 1.25, -30]]", "status", "[0]", 0, nothing},
      {"hatching replaced by no record: sent absent",
       [](Vars&) { return ZelXsecCompXhatchReplace_clnt(&kSection, 1, 6, nullptr); }, kHatching,
       "[" + section + ", 1, 6, null]", "status", "[0]", 0, nothing},
      {"hatching read: 24-byte records handed over",
       [](Vars& v) {
         v.function = 6550;
         return ZelXsecCompXhatchGet_clnt(nullptr, 2, 5, &v.array);
       },
       "pointer(xdr_ZelXsec), int, handle", "[null, 2, 5]", "status, array(xdr_ZelXsecXhatch)",
       "[0, [[1, 0.5, 45], [2, 1.5, 1e-300]]]", 0,
       [](Vars& v) {
         ASSERT_EQ(count_of(v.array), 2);
         const auto* h = static_cast<const ZelXhatchSpacing*>(v.array);
         EXPECT_EQ(h[1].index, 2);
         EXPECT_EQ(h[1].spacing, 1.5);
         EXPECT_EQ(h[1].angle, 1e-300);
       }},
      {"hatching read without an output: -2", [](Vars&) { return ZelXsecCompXhatchGet_clnt(&kSection, 2, 5, nullptr); },
       "-", "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"offset cross section: segments, four points and two enums",
       [](Vars& v) { return offset_get(v, &kSection, -1); }, "pointer(xdr_ZelXsec), handle", "[" + section + ", 5]",
       kOffsetReply, "[0, [[1, [0.5, 1], [2, 3]], [2, [-1, -2], [1e300, 0]]], " + std::string(kQuadValue) + ", 6, 7]",
       0,
       [](Vars& v) {
         ASSERT_EQ(count_of(v.array), 2);
         const auto* s = static_cast<const ZelOffsetXsecSegment*>(v.array);
         EXPECT_EQ(s[0].type, 1);
         EXPECT_EQ(s[0].end[1], 3);
         EXPECT_EQ(s[1].start[1], -2);
         EXPECT_EQ(s[1].end[0], 1e300);
         EXPECT_EQ(v.quad[2][2], 0.5);
         EXPECT_EQ(v.quad[3][2], -0.5);
         EXPECT_EQ(v.after_quad, kUntouched);
         EXPECT_EQ(v.kinds[0], 6);
         EXPECT_EQ(v.kinds[1], 7);
       }},
      {"offset cross section of no cross section: sent absent",
       [](Vars& v) { return offset_get(v, nullptr, -1); }, "pointer(xdr_ZelXsec), handle", "[null, 5]",
       kOffsetReply, "[-4, null, " + std::string(kQuadValue) + ", 0, 1]", -4,
       [](Vars& v) {
         EXPECT_EQ(v.array, nullptr);
         EXPECT_EQ(v.quad[1][0], 1);
         EXPECT_EQ(v.kinds[1], 1);
       }},
      {"offset cross section not carried: -11, nothing written",
       [](Vars& v) { return offset_get(v, &kSection, -1); }, "pointer(xdr_ZelXsec), handle", "[" + section + ", 5]",
       "-", "", ZEL_TK_COMM_ERROR, untouched},
  };
  // any of the four outputs missing: -2 before anything is sent
  for (int missing = 0; missing < 4; ++missing)
    cases.push_back({"offset cross section missing an output: -2",
                     [missing](Vars& v) { return offset_get(v, &kSection, missing); }, "-", "", "-", "",
                     ZEL_TK_BAD_INPUTS, untouched});
  scripted::run_cases<Vars>(cases);
}

}  // namespace crosssectionrows
