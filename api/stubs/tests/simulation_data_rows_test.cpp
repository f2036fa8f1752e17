// Rows of the structural-simulation data and geometry: getters of items and
// handles, whole text buffers, doubles a reply of an older session leaves
// out, arrays freed after the call, visits, and evaluations whose outputs
// are not checked. Each call is carried below call_client and judged by the
// oracle's bytes.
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
#include "zel_gen_records.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

// The local array entries (zelapi/zel_local.h, whose status names the
// launcher's header declares as well).
int ZelArrayAlloc(int count, int size, int growth, void** out);
int ZelArrayFree(void** array);

namespace simrows {

struct Vars {
  Vars() { std::memset(this, 0x5a, sizeof *this); }
  int32_t a;
  char16_t text[256];
  char16_t after_text;
  char narrow[81];
  char after_narrow;
  double six[6];
  double after_six;
  double p1[3], p2[3], p3[3];
  void* list;
};

using scripted::release_result;

using Case = scripted::RowCase<Vars>;

void nothing(Vars&) {}

const ZelModelitem kItem = {5, 6, 7};

TEST(SimulationDataRows, GettersAndFrees) {
  const std::vector<Case> cases = {
      {"item getter of a null item and a null address: -2",
       [](Vars&) { return ZelStrnbeamBeamdataGet_clnt(nullptr, nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       nothing},
      {"item getter without an address: -2, nothing sent",
       [](Vars&) { return ZelStrnbeamBeamdataGet_clnt(&kItem, nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       nothing},
      {"description: all 256 characters written",
       [](Vars& v) { return ZelStrnbeamorientDescriptionGet_clnt(&kItem, v.text); }, "item", "[[5, 6, 7]]",
       "enum, wtext", R"([0, "Beam"])", 0,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.text), u"Beam");
         EXPECT_EQ(v.text[255], 0);
         EXPECT_EQ(v.after_text, 0x5a5a);
       }},
      {"data object freed from a zero handle: sent",
       [](Vars&) { return ZelStrnadvancedmassdataFree_clnt(0); }, "handle", "[0]", "enum", "[-4]", -4, nothing},
      {"edge length: a line, then a value",
       [](Vars& v) { return ZelStrnmcdoravazminedgeLengthGet_clnt(3, v.text, &v.a); }, "handle", "[3]",
       "enum, wtext, enum", R"([0, "2.5", 1])", 0,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.text), u"2.5");
         EXPECT_EQ(v.a, 1);
         EXPECT_EQ(v.text[81], 0x5a5a);  // a line of 81
       }},
      {"edge length without the value's address: -2, nothing sent",
       [](Vars& v) { return ZelStrnmcdoravazminedgeLengthGet_clnt(3, v.text, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, [](Vars& v) { EXPECT_EQ(v.text[0], 0x5a5a); }},
      {"stress recovery points: pairs of doubles",
       [](Vars& v) { return ZelStrngeneralsctndataStressrecoverypntsGet_clnt(3, &v.list); }, "handle", "[3]",
       "enum, array(vector(double, 2))", "[0, [[1.5, 2.5]]]", 0,
       [](Vars& v) {
         ASSERT_NE(v.list, nullptr);
         EXPECT_EQ(static_cast<const double*>(v.list)[1], 2.5);
         ZelStrngeneralsctndataStressrecoverypntsGet_out record{};
         std::memcpy(&record.f2, &v.list, sizeof v.list);
         release_result(record, 3490);
       }},
  };
  scripted::run_cases<Vars>(cases);
}

// All six damping coefficients are written; a session older than the
// release that sends six leaves the last three 0.
TEST(SimulationDataRows, DampingCoefficientsAreSixDoubles) {
  for (const int release : {get_cur_frnpgm_version(), 272004420}) {
    SCOPED_TRACE(release);
    const int old = set_cur_frnpgm_version(release);
    const std::vector<std::string> bytes = scripted::oracle(
        {{"handle", "[3]"},
         {"enum, [>272004420: vector(double, 6) | vector(double, 3)]",
          release > 272004420 ? "[0, [1, 2, 3, 4, 5, 6]]" : "[0, [1, 2, 3]]"}});
    Vars v;
    scripted::Script script;
    script.replies = {bytes[1]};
    int got = 0;
    {
      scripted::ScriptedPeer peer(&script);
      got = ZelStrnspringpropsdataDampingcoefficientsGet_clnt(3, v.six);
    }
    set_cur_frnpgm_version(old);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(script.sent, std::vector<std::string>{bytes[0]});
    EXPECT_EQ(v.six[2], 3.0);
    EXPECT_EQ(v.six[5], release > 272004420 ? 6.0 : 0.0);
    uint64_t after = 0;
    std::memcpy(&after, &v.after_six, sizeof after);
    EXPECT_EQ(after, 0x5a5a5a5a5a5a5a5au);  // nothing written past the six
  }
}

TEST(SimulationDataRows, ArraysFreedAfterACarriedCall) {
  scripted::expect_arrays_freed_after_the_call({{3279, ZelStrnbeamsideZelarrayFree_clnt},
                                                {3311, ZelStrndisplacementconstrZelarrayFree_clnt},
                                                {3347, ZelStrngeomrefZelarrayFree_clnt},
                                                {3365, ZelStrninterpolationpntZelarrayFree_clnt},
                                                {3444, ZelStrntablentryZelarrayFree_clnt},
                                                {3450, ZelStrnvalueZelarrayFree_clnt}},
                                               ZelArrayAlloc, ZelArrayFree);
}

TEST(SimulationGeometryRows, ModeTextsAndUncheckedOutputs) {
  const std::vector<Case> cases = {
      {"simulation mode entered: never refused", [](Vars&) { return ZelStrenvalaEnter_clnt(0, 1, 2); },
       "handle, enum, enum", "[0, 1, 2]", "enum", "[-4]", -4, nothing},
      {"simulation mode asked without an address: -2, nothing sent",
       [](Vars&) { return ZelStrenvalaIsActive_clnt(nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"layer orientation: the narrow text's 81 characters",
       [](Vars& v) { return ZelStrnshlproplamlayuplayerOrientationGet_clnt(3, v.narrow); }, "handle", "[3]",
       "enum, xdr_char_str_transcode", R"([0, ["45"]])", 0,
       [](Vars& v) {
         EXPECT_STREQ(v.narrow, "45");
         EXPECT_EQ(v.after_narrow, 0x5a);
       }},
      {"extensional coefficients: six doubles",
       [](Vars& v) { return ZelStrnspringpropsdataExtensionalcoefficientsGet_clnt(3, v.six); }, "handle", "[3]",
       "enum, [>272004420: vector(double, 6) | vector(double, 3)]", "[0, [1, 2, 3, 4, 5, 6]]", 0,
       [](Vars& v) { EXPECT_EQ(v.six[5], 6.0); }},
      {"curve points: all three written",
       [](Vars& v) { return ZelStrncurveXyzdataEval_clnt(3, 0.5, v.p1, v.p2, v.p3); }, "handle, double", "[3, 0.5]",
       "status, vector(double, 3), vector(double, 3), vector(double, 3)", "[0, [1, 2, 3], [4, 5, 6], [7, 8, 9]]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.p1[0], 1.0);
         EXPECT_EQ(v.p2[1], 5.0);
         EXPECT_EQ(v.p3[2], 9.0);
       }},
      {"curve points into a null address: skipped, never written through",
       [](Vars& v) { return ZelStrncurveXyzdataEval_clnt(3, 0.5, v.p1, nullptr, v.p3); }, "handle, double",
       "[3, 0.5]", "status, vector(double, 3), vector(double, 3), vector(double, 3)",
       "[0, [1, 2, 3], [4, 5, 6], [7, 8, 9]]", 0, [](Vars& v) { EXPECT_EQ(v.p3[2], 9.0); }},
      {"curve as NURBS absent: the null pointer written",
       [](Vars& v) { return ZelStrncurveToNURBS_clnt(3, &v.list); }, "handle", "[3]",
       "status, optref(xdr_ZelCurvedata)", "[0, null]", 0, [](Vars& v) { EXPECT_EQ(v.list, nullptr); }},
  };
  scripted::run_cases<Vars>(cases);
}

TEST(SimulationGeometryRows, ArraysFreedAfterACarriedCall) {
  scripted::expect_arrays_freed_after_the_call({{3598, ZelStrnshlproplamlayuplayerZelarrayFree_clnt},
                                                {3615, ZelStrnstresscalcdataZelarrayFree_clnt},
                                                {3629, ZelStrnweldedgeZelarrayFree_clnt}},
                                               ZelArrayAlloc, ZelArrayFree);
}

// Functions a visit registers; never called here.
void visit_fn() {}
void* const kVisit = reinterpret_cast<void*>(&visit_fn);

// A visit checks nothing: a null filter travels as -1 and the call is made;
// the visit action stays registered.
TEST(SimulationGeometryRows, VisitsSendTheirIndices) {
  int data = 0;
  scripted::Script script;
  script.replies = {"-"};
  int got = 0;
  {
    scripted::ScriptedPeer peer(&script);
    got = ZelStrncompositecurveCurveVisit_clnt(0, kVisit, nullptr, &data);
  }
  EXPECT_EQ(got, ZEL_TK_COMM_ERROR);
  const int slot = scripted::counted_slot(kVisit, &data);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(callback_registry_use_count(slot), 1);
  EXPECT_EQ(script.sent,
            scripted::oracle({{"handle, int, int, handle", "[0, " + std::to_string(slot) + ", -1, 0]"}}));
  while (callback_registry_use_count(slot) > 0) callback_registry_release(slot);
}

}  // namespace simrows
