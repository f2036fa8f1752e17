// Rows of element trees, element values and diagnostics, judged by the
// oracle's bytes: identifier names and diagnostic messages copied back as
// whole buffers, labels and diagnostic lists handed over, component paths
// sent behind a presence flag, and diagnostic arrays freed after the call.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_records.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

// The local array entries (zelapi/zel_local.h, whose status names the
// launcher's header declares as well).
int ZelArrayAlloc(int count, int size, int growth, void** out);
int ZelArrayFree(void** array);

namespace elementtreerows {

using scripted::kComponentPath;

const ZelModelitem kFeature = {31, 917, 4};
const std::string kFeatureValue = "[31, 917, 4]";
// Outputs of one case; what a reply allocated is released at its end.
struct Vars {
  Vars() {
    std::memset(name, 0x5a, sizeof name);
    for (char16_t& c : message) c = 0x5a5a;
  }
  Vars(const Vars&) = delete;
  Vars& operator=(const Vars&) = delete;
  ~Vars() {
    if (diagnostics != nullptr) xar_free(&diagnostics);
    if (label != nullptr) freemem(label);
  }
  int32_t word = kUntouched;
  char name[82];
  char16_t message[257];
  void* diagnostics = nullptr;
  char16_t* label = nullptr;
};

void nothing(Vars&) {}
void untouched(Vars& v) {
  EXPECT_EQ(v.word, kUntouched);
  EXPECT_EQ(v.name[0], 0x5a);
  EXPECT_EQ(v.message[0], 0x5a5a);
  EXPECT_EQ(v.diagnostics, nullptr);
  EXPECT_EQ(v.label, nullptr);
}
void word_is(Vars& v, int32_t want) { EXPECT_EQ(v.word, want); }
void count_is(Vars& v, int want) {
  ASSERT_NE(v.diagnostics, nullptr);
  EXPECT_EQ(xar_count_checked(&v.diagnostics), want);
}

using Case = scripted::RowCase<Vars>;

TEST(ElementTreeRows, RecordsAndOutputs) {
  const std::string name80(80, 'N');
  const std::u16string long_message(255, u'm');
  const std::vector<Case> cases = {
      {"identifier's name: the whole 81-byte buffer",
       [](Vars& v) { return ZelElemIdStringGet_clnt(17, v.name); }, "int", "[17]", "status, charbuf[81]",
       R"([0, "FEATURE_NAME"])", 0,
       [](Vars& v) {
         EXPECT_EQ(std::string(v.name, 81), "FEATURE_NAME" + std::string(69, '\0'));
         EXPECT_EQ(v.name[81], 0x5a);
       }},
      {"identifier's name of 80 characters, guard kept",
       [](Vars& v) { return ZelElemIdStringGet_clnt(18, v.name); }, "int", "[18]", "status, charbuf[81]",
       "[-4, \"" + name80 + "\"]", -4,
       [name80](Vars& v) {
         EXPECT_EQ(std::string(v.name), name80);
         EXPECT_EQ(v.name[81], 0x5a);
       }},
      {"identifier's name without a buffer: -2", [](Vars&) { return ZelElemIdStringGet_clnt(17, nullptr); },
       kNoCall, "", kNoCall, "", kBad, nothing},
      {"identifier's name not carried: -11, nothing written",
       [](Vars& v) { return ZelElemIdStringGet_clnt(17, v.name); }, "int", "[17]", kNoCall, "",
       ZEL_TK_COMM_ERROR, untouched},
      {"identifier of a name", [](Vars& v) { return ZelElemIdValueGet_clnt("FEATURE_NAME", &v.word); }, "cstr",
       R"(["FEATURE_NAME"])", "status, int", "[0, 42]", 0, [](Vars& v) { word_is(v, 42); }},
      {"identifier of no name: sent without a local check",
       [](Vars& v) { return ZelElemIdValueGet_clnt(nullptr, &v.word); }, "cstr", "[null]", "status, int",
       "[-1, 0]", -1, [](Vars& v) { word_is(v, 0); }},
      {"identifier without an output: -2", [](Vars&) { return ZelElemIdValueGet_clnt("X", nullptr); }, kNoCall,
       "", kNoCall, "", kBad, nothing},
      {"value's label handed over",
       [](Vars& v) { return ZelElementValueLabelGet_clnt(3, 4, &v.label); }, "int, int", "[3, 4]",
       "status, wstr", R"([0, "Depth"])", 0,
       [](Vars& v) {
         ASSERT_NE(v.label, nullptr);
         EXPECT_EQ(std::u16string(v.label), u"Depth");
       }},
      {"value's label without an output: -2", [](Vars&) { return ZelElementValueLabelGet_clnt(3, 4, nullptr); },
       kNoCall, "", kNoCall, "", kBad, nothing},
      {"decimals written whatever the status",
       [](Vars& v) { return ZelElementDecimalsGet_clnt(8, &v.word); }, "handle", "[8]", "status, int", "[-4, 3]",
       -4, [](Vars& v) { word_is(v, 3); }},
      {"decimals without an output: -2", [](Vars&) { return ZelElementDecimalsGet_clnt(8, nullptr); }, kNoCall,
       "", kNoCall, "", kBad, nothing},
      {"decimals set", [](Vars&) { return ZelElementDecimalsSet_clnt(8, 2); }, "handle, int", "[8, 2]", "status",
       "[0]", 0, nothing},
      {"diagnostic freed", [](Vars&) { return ZelElemdiagnosticFree_clnt(12); }, "handle", "[12]", "status",
       "[-5]", -5, nothing},
      {"diagnostic's message: the whole 512-byte buffer",
       [](Vars& v) { return ZelElemdiagnosticMessageGet_clnt(12, v.message); }, "handle", "[12]",
       "status, wtext[256]", R"([0, "Reference missing"])", 0,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.message, 256), u"Reference missing" + std::u16string(239, u'\0'));
         EXPECT_EQ(v.message[256], 0x5a5a);
       }},
      {"diagnostic's message of 255 characters, guard kept",
       [](Vars& v) { return ZelElemdiagnosticMessageGet_clnt(13, v.message); }, "handle", "[13]",
       "status, wtext[256]", "[0, \"" + std::string(255, 'm') + "\"]", 0,
       [long_message](Vars& v) {
         EXPECT_EQ(std::u16string(v.message), long_message);
         EXPECT_EQ(v.message[256], 0x5a5a);
       }},
      {"diagnostic's message without a buffer: -2",
       [](Vars&) { return ZelElemdiagnosticMessageGet_clnt(12, nullptr); }, kNoCall, "", kNoCall, "", kBad,
       nothing},
      {"diagnostic's message not carried: -11, nothing written",
       [](Vars& v) { return ZelElemdiagnosticMessageGet_clnt(12, v.message); }, "handle", "[12]", kNoCall, "",
       ZEL_TK_COMM_ERROR, untouched},
      {"diagnostic's severity", [](Vars& v) { return ZelElemdiagnosticSeverityGet_clnt(12, &v.word); }, "handle",
       "[12]", "status, enum", "[0, 2]", 0, [](Vars& v) { word_is(v, 2); }},
      {"diagnostic's severity without an output: -2",
       [](Vars&) { return ZelElemdiagnosticSeverityGet_clnt(12, nullptr); }, kNoCall, "", kNoCall, "", kBad,
       nothing},
      {"element's diagnostics handed over",
       [](Vars& v) { return ZelElementDiagnosticsCollect_clnt(5, &v.diagnostics); }, "handle", "[5]",
       "status, array(handle)", "[0, [21, 22, 23]]", 0, [](Vars& v) { count_is(v, 3); }},
      {"element's diagnostics without an output: -2",
       [](Vars&) { return ZelElementDiagnosticsCollect_clnt(5, nullptr); }, kNoCall, "", kNoCall, "", kBad,
       nothing},
      {"reference's diagnostics handed over",
       [](Vars& v) { return ZelReferenceDiagnosticsCollect_clnt(6, &v.diagnostics); }, "handle", "[6]",
       "status, array(handle)", "[-4, [24]]", -4,
       [](Vars& v) {
         count_is(v, 1);
         EXPECT_EQ(*static_cast<uint32_t*>(v.diagnostics), 24u);
       }},
      {"reference's diagnostics without an output: -2",
       [](Vars&) { return ZelReferenceDiagnosticsCollect_clnt(6, nullptr); }, kNoCall, "", kNoCall, "", kBad,
       nothing},
      {"reference's diagnostics not carried: -11, nothing written",
       [](Vars& v) { return ZelReferenceDiagnosticsCollect_clnt(6, &v.diagnostics); }, "handle", "[6]", kNoCall,
       "", ZEL_TK_COMM_ERROR, untouched},
      {"tree verified in a component",
       [](Vars&) {
         const ZelAsmcomppath p = scripted::component_path();
         return ZelElemtreeVerify_clnt(4, &p, 9);
       },
       "handle, pointer(compath), handle", "[4, " + kComponentPath + ", 9]", "status", "[-5]", -5, nothing},
      {"tree verified without a component: the path sent absent",
       [](Vars&) { return ZelElemtreeVerify_clnt(4, nullptr, 9); }, "handle, pointer(compath), handle",
       "[4, null, 9]", "status", "[0]", 0, nothing},
      {"feature's tree freed", [](Vars&) { return ZelFeatureElemtreeFree_clnt(&kFeature, 4); }, "item, handle",
       "[" + kFeatureValue + ", 4]", "status", "[0]", 0, nothing},
      {"tree of no feature freed: -2", [](Vars&) { return ZelFeatureElemtreeFree_clnt(nullptr, 4); }, kNoCall,
       "", kNoCall, "", kBad, nothing},
      {"feature's tree extracted in a component",
       [](Vars& v) {
         const ZelAsmcomppath p = scripted::component_path();
         return ZelFeatureElemtreeExtract_clnt(&kFeature, &p, 1, &v.word);
       },
       "item, pointer(compath), enum", "[" + kFeatureValue + ", " + kComponentPath + ", 1]", "status, handle",
       "[0, 77]", 0, [](Vars& v) { word_is(v, 77); }},
      {"feature's tree extracted without a component: the path sent absent",
       [](Vars& v) { return ZelFeatureElemtreeExtract_clnt(&kFeature, nullptr, 0, &v.word); },
       "item, pointer(compath), enum", "[" + kFeatureValue + ", null, 0]", "status, handle", "[-4, 78]", -4,
       [](Vars& v) { word_is(v, 78); }},
      {"tree of no feature extracted: -2",
       [](Vars& v) { return ZelFeatureElemtreeExtract_clnt(nullptr, nullptr, 0, &v.word); }, kNoCall, "",
       kNoCall, "", kBad, untouched},
      {"feature's tree extracted without an output: -2",
       [](Vars&) { return ZelFeatureElemtreeExtract_clnt(&kFeature, nullptr, 0, nullptr); }, kNoCall, "",
       kNoCall, "", kBad, nothing},
      {"feature's tree not carried: -11, nothing written",
       [](Vars& v) { return ZelFeatureElemtreeExtract_clnt(&kFeature, nullptr, 0, &v.word); },
       "item, pointer(compath), enum", "[" + kFeatureValue + ", null, 0]", kNoCall, "", ZEL_TK_COMM_ERROR,
       untouched},
  };
  scripted::run_cases<Vars>(cases);
}

// The diagnostics array is released after a carried call through the stub's
// own copy and left alone when the call fails; a release that fails gives -1.
TEST(ElementTreeRows, DiagnosticsArrayFreedAfterACarriedCall) {
  scripted::expect_arrays_freed_after_the_call({{5760, ZelElemdiagnosticZelarrayFree_clnt}}, ZelArrayAlloc,
                                               ZelArrayFree);
  scripted::expect_unreleasable_array_fails(ZelElemdiagnosticZelarrayFree_clnt);
}

}  // namespace elementtreerows
