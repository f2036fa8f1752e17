// Rows of geometric tolerances and set datum tags, judged by the oracle's
// bytes: the tolerance's texts handed over as allocated strings, an optional
// item or tolerance sent behind a presence flag, a double after an item, the
// tag's two locations and a tolerance text's position copied out whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_xdr.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace gtoldatumtagrows {

struct Vars {
  Vars() { std::memset(this, 0x5a, sizeof *this); }
  int32_t word;
  int32_t handle;
  ZelModelitem item;
  char16_t* text;
  double first[3];
  double second[3];
  double guard;
};

using Case = scripted::RowCase<Vars>;

const ZelModelitem kTag = {11, 42, 5};
const ZelModelitem kPlane = {12, 43, 6};

using scripted::untouched_bytes;
void nothing(Vars&) {}
// Nothing of the caller's was written.
void untouched(Vars& v) { EXPECT_TRUE(untouched_bytes(&v, sizeof v)); }
std::vector<double> three(const double* p) { return {p[0], p[1], p[2]}; }
// The handed-over text, released as the caller would.
std::u16string take(Vars& v) {
  EXPECT_NE(v.text, nullptr);
  if (v.text == nullptr) return {};
  std::u16string s(v.text);
  freemem(v.text);
  v.text = nullptr;
  return s;
}

TEST(GtolDatumTagRows, RecordsAndOutputs) {
  const std::vector<Case> cases = {
      {"tolerance value: the double after the item",
       [](Vars&) { return ZelGtolValueSet_clnt(&kTag, 0.015625); }, "item, double", "[[11, 42, 5], 0.015625]",
       "status", "[-4]", -4, untouched},
      {"value of no tolerance: -2", [](Vars&) { return ZelGtolValueSet_clnt(nullptr, 1.0); }, kNoCall, "", kNoCall,
       "", kBad, nothing},
      {"tag's attachment", [](Vars& v) { return ZelSetdatumtagAttachmentGet_clnt(&kTag, &v.handle); }, "item",
       "[[11, 42, 5]]", "status, handle", "[0, 77]", 0, [](Vars& v) { EXPECT_EQ(v.handle, 77); }},
      {"attachment of no tag: -2", [](Vars& v) { return ZelSetdatumtagAttachmentGet_clnt(nullptr, &v.handle); },
       kNoCall, "", kNoCall, "", kBad, untouched},
      {"attachment without an output: -2", [](Vars&) { return ZelSetdatumtagAttachmentGet_clnt(&kTag, nullptr); },
       kNoCall, "", kNoCall, "", kBad, nothing},
      {"attachment, the call failing: -11, nothing written",
       [](Vars& v) { return ZelSetdatumtagAttachmentGet_clnt(&kTag, &v.handle); }, "item", "[[11, 42, 5]]", kNoCall,
       "", ZEL_TK_COMM_ERROR, untouched},
      {"attachment set", [](Vars&) { return ZelSetdatumtagAttachmentSet_clnt(&kTag, 78); }, "item, handle",
       "[[11, 42, 5], 78]", "status", "[0]", 0, nothing},
      {"attachment set on no tag: -2", [](Vars&) { return ZelSetdatumtagAttachmentSet_clnt(nullptr, 78); }, kNoCall,
       "", kNoCall, "", kBad, nothing},
      {"tag created on a plane, the item written whatever the status",
       [](Vars& v) { return ZelSetdatumtagCreate_clnt(&kTag, &kPlane, 9, &v.item); },
       "item, pointer(item), handle", "[[11, 42, 5], [12, 43, 6], 9]", "status, item", "[-3, [1, 2, 3]]", -3,
       [](Vars& v) {
         EXPECT_EQ(v.item.type, 1);
         EXPECT_EQ(v.item.id, 2);
         EXPECT_EQ(v.item.owner, 3u);
       }},
      {"tag created without the second item: sent absent",
       [](Vars& v) { return ZelSetdatumtagCreate_clnt(&kTag, nullptr, 9, &v.item); },
       "item, pointer(item), handle", "[[11, 42, 5], null, 9]", "status, item", "[0, [4, 5, 6]]", 0,
       [](Vars& v) { EXPECT_EQ(v.item.id, 5); }},
      {"tag created from no item: -2", [](Vars& v) { return ZelSetdatumtagCreate_clnt(nullptr, &kPlane, 9, &v.item); },
       kNoCall, "", kNoCall, "", kBad, untouched},
      {"tag created without an output: -2",
       [](Vars&) { return ZelSetdatumtagCreate_clnt(&kTag, &kPlane, 9, nullptr); }, kNoCall, "", kNoCall, "", kBad,
       nothing},
      {"tag created, the call failing: -11, nothing written",
       [](Vars& v) { return ZelSetdatumtagCreate_clnt(&kTag, nullptr, 9, &v.item); },
       "item, pointer(item), handle", "[[11, 42, 5], null, 9]", kNoCall, "", ZEL_TK_COMM_ERROR, untouched},
      {"tag's plane", [](Vars& v) { return ZelSetdatumtagPlaneGet_clnt(&kTag, &v.item); }, "item", "[[11, 42, 5]]",
       "status, item", "[0, [12, 43, 6]]", 0, [](Vars& v) { EXPECT_EQ(v.item.id, 43); }},
      {"plane without an output: -2", [](Vars&) { return ZelSetdatumtagPlaneGet_clnt(&kTag, nullptr); }, kNoCall, "",
       kNoCall, "", kBad, nothing},
      {"plane set", [](Vars&) { return ZelSetdatumtagPlaneSet_clnt(&kTag, &kPlane); }, "item, item",
       "[[11, 42, 5], [12, 43, 6]]", "status", "[-1]", -1, nothing},
      {"plane set to no plane: -2", [](Vars&) { return ZelSetdatumtagPlaneSet_clnt(&kTag, nullptr); }, kNoCall, "",
       kNoCall, "", kBad, nothing},
      {"tag's reference", [](Vars& v) { return ZelSetdatumtagReferenceGet_clnt(&kTag, &v.item); }, "item",
       "[[11, 42, 5]]", "status, item", "[0, [7, 8, 9]]", 0, [](Vars& v) { EXPECT_EQ(v.item.type, 7); }},
      {"reference of no tag: -2", [](Vars& v) { return ZelSetdatumtagReferenceGet_clnt(nullptr, &v.item); }, kNoCall,
       "", kNoCall, "", kBad, untouched},
      {"tag's text style", [](Vars& v) { return ZelSetdatumtagTextstyleGet_clnt(&kTag, &v.handle); }, "item",
       "[[11, 42, 5]]", "status, handle", "[0, 31]", 0, [](Vars& v) { EXPECT_EQ(v.handle, 31); }},
      {"text style without an output: -2", [](Vars&) { return ZelSetdatumtagTextstyleGet_clnt(&kTag, nullptr); },
       kNoCall, "", kNoCall, "", kBad, nothing},
      {"tag's text style set", [](Vars&) { return ZelSetdatumtagTextstyleSet_clnt(&kTag, 32); }, "item, handle",
       "[[11, 42, 5], 32]", "status", "[0]", 0, nothing},
      {"prefix: a string allocated on decode, the caller's",
       [](Vars& v) { return ZelGtolPrefixGet_clnt(&kTag, &v.text); }, "item", "[[11, 42, 5]]", "status, wstr",
       R"([0, "\u2300 prefix"])", 0, [](Vars& v) { EXPECT_EQ(take(v), u"\u2300 prefix"); }},
      {"prefix without an output: -2", [](Vars&) { return ZelGtolPrefixGet_clnt(&kTag, nullptr); }, kNoCall, "",
       kNoCall, "", kBad, nothing},
      {"prefix, the call failing: -11, nothing written",
       [](Vars& v) { return ZelGtolPrefixGet_clnt(&kTag, &v.text); }, "item", "[[11, 42, 5]]", kNoCall, "",
       ZEL_TK_COMM_ERROR, untouched},
      {"prefix set with no text: called, sent absent", [](Vars&) { return ZelGtolPrefixSet_clnt(&kTag, nullptr); },
       "item, wstr", "[[11, 42, 5], null]", "status", "[0]", 0, nothing},
      {"prefix set on no tolerance: -2", [](Vars&) { return ZelGtolPrefixSet_clnt(nullptr, u"x"); }, kNoCall, "",
       kNoCall, "", kBad, nothing},
      {"suffix", [](Vars& v) { return ZelGtolSuffixGet_clnt(&kTag, &v.text); }, "item", "[[11, 42, 5]]",
       "status, wstr", R"([-5, "MAX"])", -5, [](Vars& v) { EXPECT_EQ(take(v), u"MAX"); }},
      {"suffix of no tolerance: -2", [](Vars& v) { return ZelGtolSuffixGet_clnt(nullptr, &v.text); }, kNoCall, "",
       kNoCall, "", kBad, untouched},
      {"suffix set", [](Vars&) { return ZelGtolSuffixSet_clnt(&kTag, u"LMC"); }, "item, wstr",
       R"([[11, 42, 5], "LMC"])", "status", "[0]", 0, nothing},
      {"top text", [](Vars& v) { return ZelGtolTopTextGet_clnt(&kTag, &v.text); }, "item", "[[11, 42, 5]]",
       "status, wstr", R"([0, "2X"])", 0, [](Vars& v) { EXPECT_EQ(take(v), u"2X"); }},
      {"top text without an output: -2", [](Vars&) { return ZelGtolTopTextGet_clnt(&kTag, nullptr); }, kNoCall, "",
       kNoCall, "", kBad, nothing},
      {"top text set", [](Vars&) { return ZelGtolTopTextSet_clnt(&kTag, u"ALL AROUND"); }, "item, wstr",
       R"([[11, 42, 5], "ALL AROUND"])", "status", "[0]", 0, nothing},
      {"top text set on no tolerance: -2", [](Vars&) { return ZelGtolTopTextSet_clnt(nullptr, u"x"); }, kNoCall, "",
       kNoCall, "", kBad, nothing},
      {"text style of one of the tolerance's texts",
       [](Vars& v) { return ZelGtoltextTextstyleGet_clnt(&kTag, 3, &v.handle); }, "item, enum", "[[11, 42, 5], 3]",
       "status, handle", "[0, 55]", 0, [](Vars& v) { EXPECT_EQ(v.handle, 55); }},
      {"text style of a text without an output: -2",
       [](Vars&) { return ZelGtoltextTextstyleGet_clnt(&kTag, 3, nullptr); }, kNoCall, "", kNoCall, "", kBad,
       nothing},
      {"text style of a text set", [](Vars&) { return ZelGtoltextTextstyleSet_clnt(&kTag, 2, 56); },
       "item, enum, handle", "[[11, 42, 5], 2, 56]", "status", "[0]", 0, nothing},
      {"text style of a text set on no tolerance: -2",
       [](Vars&) { return ZelGtoltextTextstyleSet_clnt(nullptr, 2, 56); }, kNoCall, "", kNoCall, "", kBad, nothing},
      {"data's boundary", [](Vars& v) { return ZelGtoldataBoundaryGet_clnt(14, &v.word); }, "handle", "[14]",
       "status, enum", "[0, 2]", 0, [](Vars& v) { EXPECT_EQ(v.word, 2); }},
      {"boundary without an output: -2", [](Vars&) { return ZelGtoldataBoundaryGet_clnt(14, nullptr); }, kNoCall, "",
       kNoCall, "", kBad, nothing},
      {"boundary set, the earlier setting written back",
       [](Vars& v) { return ZelGtoldataBoundarySet_clnt(14, 1, &v.word); }, "handle, enum", "[14, 1]",
       "status, enum", "[0, 3]", 0, [](Vars& v) { EXPECT_EQ(v.word, 3); }},
      {"boundary set without an output: called, nothing written",
       [](Vars&) { return ZelGtoldataBoundarySet_clnt(14, 1, nullptr); }, "handle, enum", "[14, 1]", "status, enum",
       "[-4, 3]", -4, nothing},
      {"tag's location: both points",
       [](Vars& v) { return ZelSetdatumtagLocationGet_clnt(&kTag, v.first, v.second); }, "item", "[[11, 42, 5]]",
       "status, pnt3, pnt3", "[0, [1.5, -2, 3e10], [0.25, 5, -6.5]]", 0,
       [](Vars& v) {
         EXPECT_EQ(three(v.first), (std::vector<double>{1.5, -2, 3e10}));
         EXPECT_EQ(three(v.second), (std::vector<double>{0.25, 5, -6.5}));
         EXPECT_TRUE(untouched_bytes(&v.guard, sizeof v.guard));
       }},
      {"location without its second point: -2",
       [](Vars& v) { return ZelSetdatumtagLocationGet_clnt(&kTag, v.first, nullptr); }, kNoCall, "", kNoCall, "",
       kBad, untouched},
      {"location of no tag: -2",
       [](Vars& v) { return ZelSetdatumtagLocationGet_clnt(nullptr, v.first, v.second); }, kNoCall, "", kNoCall, "",
       kBad, untouched},
      {"location, the call failing: -11, nothing written",
       [](Vars& v) { return ZelSetdatumtagLocationGet_clnt(&kTag, v.first, v.second); }, "item", "[[11, 42, 5]]",
       kNoCall, "", ZEL_TK_COMM_ERROR, untouched},
      {"right text of an absent tolerance: sent absent, text and position written",
       [](Vars& v) { return ZelGtolRightTextAndPositionGet_clnt(nullptr, &v.text, v.first); }, "pointer(item)",
       "[null]", "status, wstr, pnt3", R"([-6, "A-B", [10, 20.5, -30]])", -6,
       [](Vars& v) {
         EXPECT_EQ(take(v), u"A-B");
         EXPECT_EQ(three(v.first), (std::vector<double>{10, 20.5, -30}));
         EXPECT_TRUE(untouched_bytes(v.second, sizeof v.second));
       }},
      {"right text without a point: -2",
       [](Vars& v) { return ZelGtolRightTextAndPositionGet_clnt(&kTag, &v.text, nullptr); }, kNoCall, "", kNoCall,
       "", kBad, untouched},
      {"right text without a text output: -2",
       [](Vars& v) { return ZelGtolRightTextAndPositionGet_clnt(&kTag, nullptr, v.first); }, kNoCall, "", kNoCall,
       "", kBad, untouched},
      {"top text and position of a tolerance",
       [](Vars& v) { return ZelGtolTopTextAndPositionGet_clnt(&kTag, &v.text, v.first); }, "pointer(item)",
       "[[11, 42, 5]]", "status, wstr, pnt3", R"([0, "", [0, 0, 1]])", 0,
       [](Vars& v) {
         EXPECT_EQ(take(v), u"");
         EXPECT_EQ(three(v.first), (std::vector<double>{0, 0, 1}));
       }},
      {"top text without a point: -2",
       [](Vars& v) { return ZelGtolTopTextAndPositionGet_clnt(&kTag, &v.text, nullptr); }, kNoCall, "", kNoCall, "",
       kBad, untouched},
      {"top text and position, the reply cut after the text: -11, nothing written",
       [](Vars& v) { return ZelGtolTopTextAndPositionGet_clnt(&kTag, &v.text, v.first); }, "pointer(item)",
       "[[11, 42, 5]]", "status, wstr", R"([0, "lost"])", ZEL_TK_COMM_ERROR, untouched},
  };
  scripted::run_cases<Vars>(cases);
}

}  // namespace gtoldatumtagrows
