// Rows of detail notes, symbols, attachments, surface finishes and designated
// areas, judged by the oracle's bytes: items sent word for word or, where the
// item may be absent, behind a presence flag; optional outputs skipped;
// outputs written from a reply of any status and untouched by a call that is
// refused or fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_records.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

// The local array entry (zelapi/zel_local.h, whose status names the
// launcher's header declares as well).
int ZelArrayFree(void** array);

namespace detailnoterows {

struct Vars {
  Vars() { std::memset(this, 0x5a, sizeof *this); }
  int32_t word;
  int32_t handle;
  double value;
  double point[3];
  double point_guard;
  ZelColor color;
  ZelModelitem item;
  char16_t name[32];
  char16_t name_guard;
  void* items;
  char16_t* url;
};

using Case = scripted::RowCase<Vars>;

const ZelModelitem kNote = {11, 42, 5};
const ZelModelitem kOther = {12, 43, 6};

void nothing(Vars&) {}
void untouched(Vars& v) {
  EXPECT_EQ(v.word, kUntouched);
  EXPECT_EQ(v.handle, kUntouched);
}
using scripted::untouched_bytes;

TEST(DetailNoteRows, RecordsAndOutputs) {
  const std::vector<Case> cases = {
      {"symbol definition name: the whole 32-character buffer written",
       [](Vars& v) { return ZelDtlsymdefdataNameGet_clnt(7, v.name); }, "handle", "[7]", "status, wtext[32]",
       R"([-4, "arrow_sym"])", -4,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.name), u"arrow_sym");
         for (int i = 9; i < 32; ++i) EXPECT_EQ(v.name[i], 0) << i;
         EXPECT_EQ(v.name_guard, 0x5a5a);
       }},
      {"symbol definition name without a buffer: -2",
       [](Vars&) { return ZelDtlsymdefdataNameGet_clnt(7, nullptr); }, kNoCall, "", kNoCall, "", kBad, nothing},
      {"surface collection of a finish", [](Vars& v) { return ZelSurffinishSrfcollectionGet_clnt(&kNote, &v.handle); },
       "item", "[[11, 42, 5]]", "status, handle", "[0, 909]", 0, [](Vars& v) { EXPECT_EQ(v.handle, 909); }},
      {"surface collection of no finish: -2",
       [](Vars& v) { return ZelSurffinishSrfcollectionGet_clnt(nullptr, &v.handle); }, kNoCall, "", kNoCall, "", kBad,
       untouched},
      {"surface collection set", [](Vars&) { return ZelSurffinishSrfcollectionSet_clnt(&kNote, 31); }, "item, handle",
       "[[11, 42, 5], 31]", "status", "[-1]", -1, nothing},
      {"surface collection set on no finish: -2",
       [](Vars&) { return ZelSurffinishSrfcollectionSet_clnt(nullptr, 31); }, kNoCall, "", kNoCall, "", kBad, nothing},
      {"leader: enum, double and point written",
       [](Vars& v) { return ZelNoteAttachNormtanleaderGet_clnt(4, &v.word, &v.value, v.point); }, "handle", "[4]",
       "status, enum, double, vector(double, 3)", "[-4, 2, 1.5, [0.25, -8, 1e300]]", -4,
       [](Vars& v) {
         EXPECT_EQ(v.word, 2);
         EXPECT_EQ(v.value, 1.5);
         EXPECT_EQ(std::vector<double>(v.point, v.point + 3), (std::vector<double>{0.25, -8, 1e300}));
         EXPECT_TRUE(untouched_bytes(&v.point_guard, sizeof v.point_guard));
       }},
      {"leader with only the enum asked: the rest untouched",
       [](Vars& v) { return ZelNoteAttachNormtanleaderGet_clnt(4, &v.word, nullptr, nullptr); }, "handle", "[4]",
       "status, enum, double, vector(double, 3)", "[0, 1, 2.5, [1, 2, 3]]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.word, 1);
         EXPECT_TRUE(untouched_bytes(&v.value, sizeof v.value + sizeof v.point));
       }},
      {"leader without its enum: -2",
       [](Vars& v) { return ZelNoteAttachNormtanleaderGet_clnt(4, nullptr, &v.value, v.point); }, kNoCall, "",
       kNoCall, "", kBad, [](Vars& v) { EXPECT_TRUE(untouched_bytes(&v.value, sizeof v.value + sizeof v.point)); }},
      {"leader, the call failing: -11, nothing written",
       [](Vars& v) { return ZelNoteAttachNormtanleaderGet_clnt(4, &v.word, &v.value, v.point); }, "handle", "[4]",
       kNoCall, "", ZEL_TK_COMM_ERROR,
       [](Vars& v) {
         untouched(v);
         EXPECT_TRUE(untouched_bytes(&v.value, sizeof v.value + sizeof v.point));
       }},
      {"arrow type", [](Vars& v) { return ZelDtlattachArrowtypeGet_clnt(8, &v.word); }, "handle", "[8]",
       "status, enum", "[0, 6]", 0, [](Vars& v) { EXPECT_EQ(v.word, 6); }},
      {"arrow type without an output: -2", [](Vars&) { return ZelDtlattachArrowtypeGet_clnt(8, nullptr); }, kNoCall,
       "", kNoCall, "", kBad, nothing},
      {"arrow type set", [](Vars&) { return ZelDtlattachArrowtypeSet_clnt(8, 3); }, "handle, enum", "[8, 3]",
       "status", "[0]", 0, nothing},
      {"area colour by value", [](Vars& v) { return ZelDesignatedareaColorGet_clnt(&kNote, &v.color); }, "item",
       "[[11, 42, 5]]", "status, xdr_ZelColor", "[0, [2, [0.5, 0.25, 1.0]]]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.color.method, 2);
         EXPECT_EQ(v.color.value.rgb[0], 0.5);
         EXPECT_EQ(v.color.value.rgb[1], 0.25);
         EXPECT_EQ(v.color.value.rgb[2], 1.0);
       }},
      {"area colour of no area: -2", [](Vars& v) { return ZelDesignatedareaColorGet_clnt(nullptr, &v.color); },
       kNoCall, "", kNoCall, "", kBad, [](Vars& v) { EXPECT_TRUE(untouched_bytes(&v.color, sizeof v.color)); }},
      {"area colour without an output: -2", [](Vars&) { return ZelDesignatedareaColorGet_clnt(&kNote, nullptr); },
       kNoCall, "", kNoCall, "", kBad, nothing},
      {"area colour set by index",
       [](Vars&) {
         ZelColor c{};
         c.method = 1;
         c.value.index = 9;
         return ZelDesignatedareaColorSet_clnt(&kNote, &c);
       },
       "item, xdr_ZelColor", "[[11, 42, 5], [1, 9]]", "status", "[-3]", -3, nothing},
      {"area colour set without a colour: -2", [](Vars&) { return ZelDesignatedareaColorSet_clnt(&kNote, nullptr); },
       kNoCall, "", kNoCall, "", kBad, nothing},
      {"area line style", [](Vars& v) { return ZelDesignatedareaLinestyleGet_clnt(&kNote, &v.word); }, "item",
       "[[11, 42, 5]]", "status, enum", "[0, 4]", 0, [](Vars& v) { EXPECT_EQ(v.word, 4); }},
      {"area line style set", [](Vars&) { return ZelDesignatedareaLinestyleSet_clnt(&kNote, 2); }, "item, enum",
       "[[11, 42, 5], 2]", "status", "[0]", 0, nothing},
      {"area line style set on no area: -2", [](Vars&) { return ZelDesignatedareaLinestyleSet_clnt(nullptr, 2); },
       kNoCall, "", kNoCall, "", kBad, nothing},
      {"area status, written whatever the status",
       [](Vars& v) { return ZelDesignatedareaStatusGet_clnt(&kNote, &v.word); }, "item", "[[11, 42, 5]]",
       "status, enum", "[-5, 1]", -5, [](Vars& v) { EXPECT_EQ(v.word, 1); }},
      {"area status without an output: -2", [](Vars&) { return ZelDesignatedareaStatusGet_clnt(&kNote, nullptr); },
       kNoCall, "", kNoCall, "", kBad, nothing},
      {"definition's scaled height", [](Vars& v) { return ZelDtlsymdefdataScaledheightGet_clnt(3, &v.value); },
       "handle", "[3]", "status, double", "[0, 0.125]", 0, [](Vars& v) { EXPECT_EQ(v.value, 0.125); }},
      {"instance's scaled height", [](Vars& v) { return ZelDtlsyminstdataScaledheightGet_clnt(3, &v.value); },
       "handle", "[3]", "status, double", "[0, -7.75]", 0, [](Vars& v) { EXPECT_EQ(v.value, -7.75); }},
      {"instance's scaled height without an output: -2",
       [](Vars&) { return ZelDtlsyminstdataScaledheightGet_clnt(3, nullptr); }, kNoCall, "", kNoCall, "", kBad,
       nothing},
      {"instance's scaled height set", [](Vars&) { return ZelDtlsyminstdataScaledheightSet_clnt(3, 2.5e-3); },
       "handle, double", "[3, 0.0025]", "status", "[0]", 0, nothing},
      {"group items: an array of items owned by the caller",
       [](Vars& v) { return ZelDtlsymgroupdataGroupitemsCollect_clnt(6, &v.items); }, "handle", "[6]",
       "status, array(item)", "[0, [[1, 2, 3], [4, 5, 6]]]", 0,
       [](Vars& v) {
         ASSERT_NE(v.items, nullptr);
         const auto* got = static_cast<const ZelModelitem*>(v.items);
         EXPECT_EQ(got[1].type, 4);
         EXPECT_EQ(got[1].id, 5);
         EXPECT_EQ(ZelArrayFree(&v.items), 0);
       }},
      {"group items without an output: -2",
       [](Vars&) { return ZelDtlsymgroupdataGroupitemsCollect_clnt(6, nullptr); }, kNoCall, "", kNoCall, "", kBad,
       nothing},
      {"note's symbol instances", [](Vars& v) { return ZelDtlnoteDtlsyminstsCollect_clnt(&kNote, &v.items); },
       "item", "[[11, 42, 5]]", "status, array(item)", "[0, [[7, 8, 9]]]", 0,
       [](Vars& v) {
         ASSERT_NE(v.items, nullptr);
         EXPECT_EQ(static_cast<const ZelModelitem*>(v.items)[0].id, 8);
         EXPECT_EQ(ZelArrayFree(&v.items), 0);
       }},
      {"symbol instances of no note: -2",
       [](Vars& v) { return ZelDtlnoteDtlsyminstsCollect_clnt(nullptr, &v.items); }, kNoCall, "", kNoCall, "", kBad,
       [](Vars& v) { EXPECT_TRUE(untouched_bytes(&v.items, sizeof v.items)); }},
      {"definition copied to a model", [](Vars& v) { return ZelDtlsymdefToModelCopy_clnt(&kNote, 21, &v.item); },
       "item, handle", "[[11, 42, 5], 21]", "status, item", "[0, [13, 44, 7]]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.item.type, 13);
         EXPECT_EQ(v.item.id, 44);
       }},
      {"definition copied without an output: -2",
       [](Vars&) { return ZelDtlsymdefToModelCopy_clnt(&kNote, 21, nullptr); }, kNoCall, "", kNoCall, "", kBad,
       nothing},
      {"finish's symbol instance: three inputs, the status alone back",
       [](Vars&) {
         ZelModelitem third = kOther;
         const int got = ZelSurffinishDtlsyminstGet_clnt(&kNote, 2, &third);
         EXPECT_EQ(third.id, kOther.id);
         return got;
       },
       "item, handle, item", "[[11, 42, 5], 2, [12, 43, 6]]", "status", "[-4]", -4, nothing},
      {"finish's symbol instance without the third item: -2",
       [](Vars&) { return ZelSurffinishDtlsyminstGet_clnt(&kNote, 2, nullptr); }, kNoCall, "", kNoCall, "", kBad,
       nothing},
      {"note URL of an absent note: the string handed over",
       [](Vars& v) { return ZelNoteURLWstringGet_clnt(nullptr, &v.url); }, "pointer(item)", "[null]", "status, wstr",
       R"([0, "https://example.org/notes/1"])", 0,
       [](Vars& v) {
         ASSERT_NE(v.url, nullptr);
         EXPECT_EQ(std::u16string(v.url), u"https://example.org/notes/1");
         freemem(v.url);
       }},
      {"note URL without an output: -2", [](Vars&) { return ZelNoteURLWstringGet_clnt(&kNote, nullptr); }, kNoCall,
       "", kNoCall, "", kBad, nothing},
      {"note URL set, no text: sent as absent", [](Vars&) { return ZelNoteURLWstringSet_clnt(&kNote, nullptr); },
       "pointer(item), wstr", "[[11, 42, 5], null]", "status", "[0]", 0, nothing},
      {"note URL set on an absent note", [](Vars&) { return ZelNoteURLWstringSet_clnt(nullptr, u"u"); },
       "pointer(item), wstr", R"([null, "u"])", "status", "[-1]", -1, nothing},
      {"instance's entity data", [](Vars& v) { return ZelDtlsymInstentityDataGet_clnt(&kNote, 5, &v.handle); },
       "pointer(item), handle", "[[11, 42, 5], 5]", "status, handle", "[0, 66]", 0,
       [](Vars& v) { EXPECT_EQ(v.handle, 66); }},
      {"instance's entity data without an output: -2",
       [](Vars&) { return ZelDtlsymInstentityDataGet_clnt(&kNote, 5, nullptr); }, kNoCall, "", kNoCall, "", kBad,
       nothing},
      {"instance's note data of an absent instance",
       [](Vars& v) { return ZelDtlsymInstnoteDataGet_clnt(nullptr, 5, 2, &v.handle); }, "pointer(item), handle, enum",
       "[null, 5, 2]", "status, handle", "[0, 67]", 0, [](Vars& v) { EXPECT_EQ(v.handle, 67); }},
      {"instance's note data, the call failing: -11",
       [](Vars& v) { return ZelDtlsymInstnoteDataGet_clnt(&kNote, 5, 2, &v.handle); }, "pointer(item), handle, enum",
       "[[11, 42, 5], 5, 2]", kNoCall, "", ZEL_TK_COMM_ERROR, untouched},
      {"instance's note data without an output: -2",
       [](Vars&) { return ZelDtlsymInstnoteDataGet_clnt(&kNote, 5, 2, nullptr); }, kNoCall, "", kNoCall, "", kBad,
       nothing},
  };
  scripted::run_cases<Vars>(cases);
}

}  // namespace detailnoterows
