// Rows of sections and section entities, judged by the oracle's bytes: the
// offset functions' outputs written only where the caller asked for them,
// the constraint's entities counted by their own argument, an optional pair
// sent absent when null, pairs copied whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "testkit/callable.h"
#include "rtlcore/xar.h"
#include "zelapi/zel_launcher_api.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace sectionrows {

constexpr double kFill = -7.25;

// Outputs of one case; the array is released at its end.
struct Vars {
  Vars() = default;
  Vars(const Vars&) = delete;
  Vars& operator=(const Vars&) = delete;
  ~Vars() {
    if (ids != nullptr) xar_free(&ids);
  }
  int32_t first = kUntouched;
  int32_t last = kUntouched;
  double value = kFill;
  void* ids = nullptr;

  bool nothing_written() const {
    return first == kUntouched && last == kUntouched && value == kFill && ids == nullptr;
  }
};

void nothing(Vars&) {}
void untouched(Vars& v) { EXPECT_TRUE(v.nothing_written()); }

int count_of(void* a) { return a == nullptr ? -1 : xar_count_checked(&a); }

// What an offset function wrote: its two words, and the entity identifiers
// 10 and 11 it hands back.
zvt::Callable<void(Vars&)> offsets(int32_t first, int32_t last) {
  return [first, last](Vars& v) {
    EXPECT_EQ(v.first, first);
    EXPECT_EQ(v.last, last);
    ASSERT_EQ(count_of(v.ids), 2);
    EXPECT_EQ(static_cast<const int32_t*>(v.ids)[0], 10);
    EXPECT_EQ(static_cast<const int32_t*>(v.ids)[1], 11);
  };
}

const char* const kOffset = "status, int, array(int), int";
const char* const kOffsetEdge = "status, array(int), int";
const double kPair[2] = {0.5, 0.25};

using Case = scripted::RowCase<Vars>;

TEST(SectionRows, RecordsAndOutputs) {
  const std::vector<Case> cases = {
      {"active or not: no argument record", [](Vars& v) { return ZelSectionIsActive_clnt(&v.first); }, "none", "",
       "status, enum", "[0, 1]", 0, [](Vars& v) { EXPECT_EQ(v.first, 1); }},
      {"active or not without an output: -2", [](Vars&) { return ZelSectionIsActive_clnt(nullptr); }, "-", "", "-",
       "", ZEL_TK_BAD_INPUTS, nothing},
      {"construction flag set", [](Vars&) { return ZelSectionEntityConstructionSet_clnt(4, 12, 1); },
       "handle, int, enum", "[4, 12, 1]", "status", "[-3]", -3, nothing},
      {"construction flag read", [](Vars& v) { return ZelSectionEntityIsConstruction_clnt(4, 12, &v.first); },
       "handle, int", "[4, 12]", "status, enum", "[0, 1]", 0, [](Vars& v) { EXPECT_EQ(v.first, 1); }},
      {"construction flag read without an output: -2",
       [](Vars&) { return ZelSectionEntityIsConstruction_clnt(4, 12, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"offset from an edge: the three outputs",
       [](Vars& v) { return ZelSectionEntityUseOffset_clnt(4, 5, 0.25, &v.first, &v.ids, &v.last); },
       "handle, handle, double", "[4, 5, 0.25]", kOffset, "[0, 3, [10, 11], 2]", 0,
       offsets(3, 2)},
      {"offset from an edge with no outputs: called, its status returned, the array dropped",
       [](Vars&) { return ZelSectionEntityUseOffset_clnt(4, 5, -1e-3, nullptr, nullptr, nullptr); },
       "handle, handle, double", "[4, 5, -1e-3]", kOffset, "[-4, 3, [10, 11], 2]", -4, nothing},
      {"offset from an edge for the array alone: the words left alone",
       [](Vars& v) { return ZelSectionEntityUseOffset_clnt(4, 5, 2, nullptr, &v.ids, nullptr); },
       "handle, handle, double", "[4, 5, 2]", kOffset, "[0, 3, [10, 11], 2]", 0,
       offsets(kUntouched, kUntouched)},
      {"offset from an edge not carried: -11, nothing written",
       [](Vars& v) { return ZelSectionEntityUseOffset_clnt(4, 5, 0.25, &v.first, &v.ids, &v.last); },
       "handle, handle, double", "[4, 5, 0.25]", "-", "", ZEL_TK_COMM_ERROR, untouched},
      {"offset from a chain: four handles, then the double",
       [](Vars& v) { return ZelSectionEntityUseOffsetChain_clnt(4, 5, 6, 7, -1.5, &v.first, &v.ids, &v.last); },
       "handle, handle, handle, handle, double", "[4, 5, 6, 7, -1.5]", kOffset, "[0, 1, [10, 11], 9]", 0,
       offsets(1, 9)},
      {"offset from a loop: three handles, then the double",
       [](Vars& v) { return ZelSectionEntityUseOffsetLoop_clnt(4, 5, 6, 0.125, nullptr, &v.ids, &v.last); },
       "handle, handle, handle, double", "[4, 5, 6, 0.125]", kOffset, "[0, 1, [10, 11], 9]", 0,
       offsets(kUntouched, 9)},
      {"offset entities of an edge: the array and the last word",
       [](Vars& v) { return ZelSectionEntityUseOffsetEdge_clnt(4, 5, 0.5, &v.ids, &v.last); },
       "handle, handle, double", "[4, 5, 0.5]", kOffsetEdge, "[0, [10, 11], 4]", 0,
       offsets(kUntouched, 4)},
      {"offset entities of an edge chain without outputs: called, the array dropped",
       [](Vars&) { return ZelSectionEntityUseOffsetEdgeChain_clnt(4, 5, 6, 7, 3.5, nullptr, nullptr); },
       "handle, handle, handle, handle, double", "[4, 5, 6, 7, 3.5]", kOffsetEdge, "[-2, [10, 11], 4]", -2,
       nothing},
      {"offset entities of an edge loop: the word alone",
       [](Vars& v) { return ZelSectionEntityUseOffsetEdgeLoop_clnt(4, 5, 6, 1.0, nullptr, &v.last); },
       "handle, handle, handle, double", "[4, 5, 6, 1.0]", kOffsetEdge, "[0, [12], 1]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.ids, nullptr);
         EXPECT_EQ(v.last, 1);
       }},
      {"constraint created: the entities counted by the third argument",
       [](Vars& v) {
         const uint32_t entities[] = {21, 22, 23, 24};
         return ZelSectionConstraintCreate_clnt(4, entities, 3, 5, &v.first);
       },
       "handle, counted(handle, n=3), int, enum", "[4, [21, 22, 23], 3, 5]", "status, int", "[0, 77]", 0,
       [](Vars& v) { EXPECT_EQ(v.first, 77); }},
      {"constraint of no entities: an empty array",
       [](Vars& v) { return ZelSectionConstraintCreate_clnt(4, nullptr, 0, 5, &v.first); },
       "handle, counted(handle, n=3), int, enum", "[4, [], 0, 5]", "status, int", "[-1, 0]", -1,
       [](Vars& v) { EXPECT_EQ(v.first, 0); }},
      {"constraint without its entities but a count: none sent, the count sent as 0 both times",
       [](Vars& v) { return ZelSectionConstraintCreate_clnt(4, nullptr, 2, 5, &v.first); },
       "handle, counted(handle, n=3), int, enum", "[4, null, 0, 5]", "status, int", "[-1, 0]", -1, nothing},
      {"constraint without an output: -2",
       [](Vars&) {
         const uint32_t entities[] = {21};
         return ZelSectionConstraintCreate_clnt(4, entities, 1, 5, nullptr);
       },
       "-", "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"constraint deleted", [](Vars&) { return ZelSectionConstraintDelete_clnt(4, 77); }, "handle, int", "[4, 77]",
       "status", "[0]", 0, nothing},
      {"corner of two entities", [](Vars&) { return ZelSectionEntityCorner_clnt(4, 5, 6); }, "handle, handle, handle",
       "[4, 5, 6]", "status", "[-4]", -4, nothing},
      {"entity divided", [](Vars& v) { return ZelSectionEntityDivide_clnt(4, 5, &v.first); }, "handle, handle",
       "[4, 5]", "status, int", "[0, 13]", 0, [](Vars& v) { EXPECT_EQ(v.first, 13); }},
      {"entity divided without an output: -2", [](Vars&) { return ZelSectionEntityDivide_clnt(4, 5, nullptr); }, "-",
       "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"entity under a selection: the pair behind its flag",
       [](Vars& v) { return ZelSectionEntityGetSelected_clnt(4, 2, 1, kPair, 7, &v.first); },
       "handle, int, enum, pointer(uv), int", "[4, 2, 1, [0.5, 0.25], 7]", "status, handle", "[0, 99]", 0,
       [](Vars& v) { EXPECT_EQ(v.first, 99); }},
      {"entity under a selection without a pair: sent absent",
       [](Vars& v) { return ZelSectionEntityGetSelected_clnt(4, 2, 1, nullptr, 7, &v.first); },
       "handle, int, enum, pointer(uv), int", "[4, 2, 1, null, 7]", "status, handle", "[-4, 98]", -4,
       [](Vars& v) { EXPECT_EQ(v.first, 98); }},
      {"entity under a selection without an output: -2",
       [](Vars&) { return ZelSectionEntityGetSelected_clnt(4, 2, 1, kPair, 7, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"intersections: pairs of doubles handed over",
       [](Vars& v) { return ZelSectionEntityIntersectionGet_clnt(4, 2, 3, &v.ids); }, "handle, int, int",
       "[4, 2, 3]", "status, array2(double, 2)", "[0, [[1, 2], [3.5, -4]]]", 0,
       [](Vars& v) {
         ASSERT_EQ(count_of(v.ids), 2);
         const auto* d = static_cast<const double*>(v.ids);
         EXPECT_EQ(d[2], 3.5);
         EXPECT_EQ(d[3], -4);
       }},
      {"intersections without an output: -2",
       [](Vars&) { return ZelSectionEntityIntersectionGet_clnt(4, 2, 3, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"parameter evaluated: the pair copied whole, the double back",
       [](Vars& v) { return ZelSectionEntityParamEval_clnt(4, 2, kPair, &v.value); }, "handle, int, uv",
       "[4, 2, [0.5, 0.25]]", "status, double", "[0, 3.5]", 0, [](Vars& v) { EXPECT_EQ(v.value, 3.5); }},
      {"parameter evaluated without a pair: -2",
       [](Vars& v) { return ZelSectionEntityParamEval_clnt(4, 2, nullptr, &v.value); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, untouched},
      {"parameter evaluated without an output: -2",
       [](Vars&) { return ZelSectionEntityParamEval_clnt(4, 2, kPair, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"parameter evaluation not carried: -11, nothing written",
       [](Vars& v) { return ZelSectionEntityParamEval_clnt(4, 2, kPair, &v.value); }, "handle, int, uv",
       "[4, 2, [0.5, 0.25]]", "-", "", ZEL_TK_COMM_ERROR, untouched},
  };
  scripted::run_cases<Vars>(cases);
}

}  // namespace sectionrows
