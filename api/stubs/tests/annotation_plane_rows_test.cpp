// Rows of annotations, annotation planes and text styles, judged by the
// oracle's bytes: the plane getters call with their output absent and write
// nothing, each optional output is written alone when asked, and the
// component path travels behind a presence flag.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_records.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace annotationplanerows {

using scripted::kComponentPath;

struct Vars {
  Vars() { std::memset(this, 0x5a, sizeof *this); }
  int32_t words[3];
  ZelModelitem item;
  char16_t name[81];
  char16_t name_guard;
};

using Case = scripted::RowCase<Vars>;

const ZelModelitem kNote = {21, 300, 4};
void nothing(Vars&) {}
void untouched(Vars& v) {
  for (int32_t w : v.words) EXPECT_EQ(w, kUntouched);
  EXPECT_EQ(v.item.id, kUntouched);
}

TEST(AnnotationPlaneRows, RecordsAndOutputs) {
  const std::vector<Case> cases = {
      {"plane flat to the screen", [](Vars& v) { return ZelAnnotationplaneFlatToScreenCreate_clnt(3, 1, &v.item); },
       "handle, enum", "[3, 1]", "status, item", "[0, [9, 8, 7]]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.item.type, 9);
         EXPECT_EQ(v.item.owner, 7u);
       }},
      {"plane flat to the screen without an output: -2",
       [](Vars&) { return ZelAnnotationplaneFlatToScreenCreate_clnt(3, 1, nullptr); }, kNoCall, "", kNoCall, "",
       kBad, nothing},
      {"plane from a view, the call failing: -11, nothing written",
       [](Vars& v) { return ZelAnnotationplaneFromViewCreate_clnt(3, 4, &v.item); }, "handle, handle", "[3, 4]",
       kNoCall, "", ZEL_TK_COMM_ERROR, untouched},
      {"frozen state", [](Vars& v) { return ZelAnnotationplaneFrozenGet_clnt(&kNote, &v.words[0]); }, "item",
       "[[21, 300, 4]]", "status, enum", "[-4, 1]", -4, [](Vars& v) { EXPECT_EQ(v.words[0], 1); }},
      {"frozen state not asked: called, nothing written",
       [](Vars&) { return ZelAnnotationplaneFrozenGet_clnt(&kNote, nullptr); }, "item", "[[21, 300, 4]]",
       "status, enum", "[0, 1]", 0, nothing},
      {"frozen state of no plane: -2",
       [](Vars& v) { return ZelAnnotationplaneFrozenGet_clnt(nullptr, &v.words[0]); }, kNoCall, "", kNoCall, "",
       kBad, untouched},
      {"frozen set without its output: called", [](Vars&) { return ZelAnnotationplaneFrozenSet_clnt(&kNote, 1, nullptr); },
       "item, enum", "[[21, 300, 4], 1]", "status, item", "[-3, [1, 2, 3]]", -3, nothing},
      {"frozen set with its output", [](Vars& v) { return ZelAnnotationplaneFrozenSet_clnt(&kNote, 0, &v.item); },
       "item, enum", "[[21, 300, 4], 0]", "status, item", "[0, [1, 2, 3]]", 0,
       [](Vars& v) { EXPECT_EQ(v.item.id, 2); }},
      {"plane type not asked", [](Vars&) { return ZelAnnotationplaneTypeGet_clnt(&kNote, nullptr); }, "item",
       "[[21, 300, 4]]", "status, enum", "[0, 5]", 0, nothing},
      {"view name: the whole 81-character buffer written",
       [](Vars& v) { return ZelAnnotationplaneViewnameGet_clnt(&kNote, v.name); }, "item", "[[21, 300, 4]]",
       "status, wtext[81]", R"([0, "FRONT"])", 0,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.name), u"FRONT");
         for (int i = 5; i < 81; ++i) EXPECT_EQ(v.name[i], 0) << i;
         EXPECT_EQ(v.name_guard, 0x5a5a);
       }},
      {"view name not asked: called", [](Vars&) { return ZelAnnotationplaneViewnameGet_clnt(&kNote, nullptr); },
       "item", "[[21, 300, 4]]", "status, wtext[81]", R"([0, "TOP"])", 0, nothing},
      {"height in model units set", [](Vars&) { return ZelTextStyleHeightInModelUnitsSet_clnt(6, 1); },
       "handle, enum", "[6, 1]", "status", "[0]", 0, nothing},
      {"height in model units", [](Vars& v) { return ZelTextStyleIsHeightInModelUnits_clnt(6, &v.words[0]); },
       "handle", "[6]", "status, enum", "[0, 1]", 0, [](Vars& v) { EXPECT_EQ(v.words[0], 1); }},
      {"height in model units without an output: -2",
       [](Vars&) { return ZelTextStyleIsHeightInModelUnits_clnt(6, nullptr); }, kNoCall, "", kNoCall, "", kBad,
       nothing},
      {"attachment update", [](Vars&) { return ZelAnnotationAttachmentUpdate_clnt(&kNote, 2); }, "item, handle",
       "[[21, 300, 4], 2]", "status", "[0]", 0, nothing},
      {"position update of no annotation: -2", [](Vars&) { return ZelAnnotationPositionUpdate_clnt(nullptr, 2); },
       kNoCall, "", kNoCall, "", kBad, nothing},
      {"annotation update", [](Vars&) { return ZelAnnotationUpdate_clnt(&kNote, 0); }, "item, handle",
       "[[21, 300, 4], 0]", "status", "[-1]", -1, nothing},
      {"associative: only the second enum asked",
       [](Vars& v) { return ZelAnnotationIsAssociative_clnt(&kNote, 2, nullptr, &v.words[1], nullptr); },
       "item, handle", "[[21, 300, 4], 2]", "status, enum, enum, enum", "[0, 1, 2, 3]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.words[0], kUntouched);
         EXPECT_EQ(v.words[1], 2);
         EXPECT_EQ(v.words[2], kUntouched);
       }},
      {"associative: all three",
       [](Vars& v) { return ZelAnnotationIsAssociative_clnt(&kNote, 2, &v.words[0], &v.words[1], &v.words[2]); },
       "item, handle", "[[21, 300, 4], 2]", "status, enum, enum, enum", "[-4, 1, 0, 1]", -4,
       [](Vars& v) { EXPECT_EQ(std::vector<int32_t>(v.words, v.words + 3), (std::vector<int32_t>{1, 0, 1})); }},
      {"selectability: no argument record",
       [](Vars& v) { return ZelAnnotationSelectabilityGet_clnt(&v.words[0]); }, "none", "[]", "status, enum",
       "[0, 1]", 0, [](Vars& v) { EXPECT_EQ(v.words[0], 1); }},
      {"selectability without an output: -2", [](Vars&) { return ZelAnnotationSelectabilityGet_clnt(nullptr); },
       kNoCall, "", kNoCall, "", kBad, nothing},
      {"selectability set", [](Vars&) { return ZelAnnotationSelectabilitySet_clnt(0); }, "enum", "[0]", "status",
       "[0]", 0, nothing},
      {"force-to-plane flag without an output: -2",
       [](Vars&) { return ZelAnnotationplaneForcetoplaneflagGet_clnt(&kNote, nullptr); }, kNoCall, "", kNoCall, "",
       kBad, nothing},
      {"force-to-plane flag", [](Vars& v) { return ZelAnnotationplaneForcetoplaneflagGet_clnt(&kNote, &v.words[0]); },
       "item", "[[21, 300, 4]]", "status, enum", "[0, 1]", 0, [](Vars& v) { EXPECT_EQ(v.words[0], 1); }},
      {"force-to-plane set: its output required",
       [](Vars&) { return ZelAnnotationplaneForcetoplaneflagSet_clnt(&kNote, 1, nullptr); }, kNoCall, "", kNoCall,
       "", kBad, nothing},
      {"force-to-plane set", [](Vars& v) { return ZelAnnotationplaneForcetoplaneflagSet_clnt(&kNote, 1, &v.item); },
       "item, enum", "[[21, 300, 4], 1]", "status, item", "[0, [4, 5, 6]]", 0,
       [](Vars& v) { EXPECT_EQ(v.item.id, 5); }},
      {"text style with a component path",
       [](Vars& v) {
         const ZelAsmcomppath p = scripted::component_path();
         return ZelAnnotationTextstyleGet_clnt(&kNote, 8, &p, 9, &v.words[0]);
       },
       "item, handle, pointer(compath), handle", "[[21, 300, 4], 8, " + kComponentPath + ", 9]", "status, handle",
       "[0, 77]", 0, [](Vars& v) { EXPECT_EQ(v.words[0], 77); }},
      {"text style without a path: sent as absent",
       [](Vars& v) {
         return ZelAnnotationTextstyleGet_clnt(&kNote, 8, nullptr, 9, &v.words[0]);
       },
       "item, handle, pointer(compath), handle", "[[21, 300, 4], 8, null, 9]", "status, handle", "[-4, 78]", -4,
       [](Vars& v) { EXPECT_EQ(v.words[0], 78); }},
      {"text style without an output: -2",
       [](Vars&) { return ZelAnnotationTextstyleGet_clnt(&kNote, 8, nullptr, 9, nullptr); }, kNoCall, "", kNoCall,
       "", kBad, nothing},
      {"text style set",
       [](Vars&) {
         const ZelAsmcomppath p = scripted::component_path();
         return ZelAnnotationTextstyleSet_clnt(&kNote, 8, &p, 9, 55);
       },
       "item, handle, pointer(compath), handle, handle", "[[21, 300, 4], 8, " + kComponentPath + ", 9, 55]", "status",
       "[0]", 0, nothing},
      {"text style set on no annotation: -2",
       [](Vars&) { return ZelAnnotationTextstyleSet_clnt(nullptr, 8, nullptr, 9, 55); }, kNoCall, "", kNoCall, "",
       kBad, nothing},
  };
  scripted::run_cases<Vars>(cases);
}

}  // namespace annotationplanerows
