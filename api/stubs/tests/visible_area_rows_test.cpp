// Rows of drawing view sections, visible areas and derived views, judged by
// the oracle's bytes: curve records copied whole both ways or sent absent,
// cross sections and points in place, section names filling their buffer,
// every checked pointer refused before anything travels.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_xdr_geometry.h"
#include "zelmarshal/zel_xdr_records.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace arearows {

struct Vars {
  Vars() { std::memset(this, 0x5a, sizeof *this); }
  char16_t name[40];
  int32_t word[4];
  double point[3];
  ZelCurve curve;
  ZelNamedOwner xsec;
};

void nothing(Vars&) {}
void untouched(Vars& v) {
  for (int32_t w : v.word) EXPECT_EQ(static_cast<uint32_t>(w), 0x5a5a5a5au);
  EXPECT_EQ(v.name[0], 0x5a5a);
  EXPECT_EQ(v.curve.type, 0x5a5a5a5a);
}
void line_back(Vars& v) {
  EXPECT_EQ(v.curve.two_points.type, 2);
  EXPECT_EQ(std::vector<double>(v.curve.two_points.end1, v.curve.two_points.end1 + 3),
            (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(std::vector<double>(v.curve.two_points.end2, v.curve.two_points.end2 + 3),
            (std::vector<double>{4, 5, 6.5}));
}

using Case = scripted::RowCase<Vars>;

const char* const kLine = "[[2, 2, [1, 2, 3], [4, 5, 6.5]]]";
const char* const kPointArray = "[[40, 40, 2, [[1, 2, 3], [4, 5, 6]]]]";
const ZelCurve kPointCurve = [] {
  ZelCurve c{};
  c.point = {1, {7, 8, 9}};
  return c;
}();
const double kAxis[3] = {0, 0.5, -1};
const std::u16string k32(32, u's');

// The 2D section query with output `missing` left null (-1: none).
int section_get(Vars& v, int missing) {
  void* outs[5] = {v.name, &v.word[0], &v.word[1], &v.curve, &v.word[2]};
  if (missing >= 0) outs[missing] = nullptr;
  return ZelDrawingView2DSectionGet_clnt(4, 5, 1, static_cast<char16_t*>(outs[0]), static_cast<int32_t*>(outs[1]),
                                         static_cast<int32_t*>(outs[2]), outs[3], static_cast<int32_t*>(outs[4]));
}

TEST(VisibleAreaRows, CurvesSectionsAndViews) {
  std::vector<Case> cases = {
      {"2D section: name buffer, enum, handle, curve whole, handle", [](Vars& v) { return section_get(v, -1); },
       "handle, handle, int", "[4, 5, 1]", "status, wtext[32], enum, handle, xdr_ZelCurvedata, handle",
       std::string("[-6, \"SEC-A\", 3, 21, ") + kLine + ", 22]", -6,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.name), u"SEC-A");
         EXPECT_EQ(v.name[31], 0);  // the whole 64-byte buffer
         EXPECT_EQ(v.name[32], 0x5a5a);
         EXPECT_EQ(std::vector<int32_t>(v.word, v.word + 3), (std::vector<int32_t>{3, 21, 22}));
         line_back(v);
       }},
      {"2D section not carried: -11, nothing written", [](Vars& v) { return section_get(v, -1); },
       "handle, handle, int", "[4, 5, 1]", "-", "", ZEL_TK_COMM_ERROR, untouched},
      {"2D section set without a curve: sent absent",
       [](Vars&) { return ZelDrawingView2DSectionSet_clnt(4, 5, u"S", 1, 6, nullptr, 7); },
       "handle, handle, wtext[32], enum, handle, pointer(xdr_ZelCurvedata), handle", R"([4, 5, "S", 1, 6, null, 7])",
       "status", "[-5]", -5, nothing},
      {"2D section set with a curve",
       [](Vars&) { return ZelDrawingView2DSectionSet_clnt(4, 5, u"S", 1, 6, &kPointCurve, 7); },
       "handle, handle, wtext[32], enum, handle, pointer(xdr_ZelCurvedata), handle",
       R"([4, 5, "S", 1, 6, [[1, 1, [7, 8, 9]]], 7])", "status", "[0]", 0, nothing},
      {"2D section set without a name",
       [](Vars&) { return ZelDrawingView2DSectionSet_clnt(4, 5, nullptr, 1, 6, &kPointCurve, 7); }, kNoCall, "",
       kNoCall, "", kBad, nothing},
      {"3D section set: 32 characters, 31 travel",
       [](Vars&) { return ZelDrawingView3DSectionSet_clnt(4, 5, k32.c_str(), 2); }, "handle, handle, wtext[32], enum",
       "[4, 5, \"" + std::string(31, 's') + "\", 2]", "status", "[0]", 0, nothing},
      {"3D section: the name fills 64 bytes",
       [](Vars& v) { return ZelDrawingView3DSectionGet_clnt(4, 5, v.name, &v.word[0]); }, "handle, handle", "[4, 5]",
       "status, wtext[32], enum", R"([0, "X", 4])", 0,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.name), u"X");
         EXPECT_EQ(v.name[31], 0);
         EXPECT_EQ(v.name[32], 0x5a5a);
         EXPECT_EQ(v.word[0], 4);
       }},
      {"broken area without its curve output: the four others filled",
       [](Vars& v) {
         return ZelDrawingViewBrokenVisibleAreaGet_clnt(4, 5, 2, &v.word[0], &v.word[1], &v.word[2], &v.word[3],
                                                         nullptr);
       },
       "handle, handle, int", "[4, 5, 2]", "status, enum, handle, handle, enum, xdr_ZelCurvedata",
       std::string("[-3, 1, 31, 32, 2, ") + kLine + "]", -3,
       [](Vars& v) {
         EXPECT_EQ(std::vector<int32_t>(v.word, v.word + 4), (std::vector<int32_t>{1, 31, 32, 2}));
         EXPECT_EQ(v.curve.type, 0x5a5a5a5a);
       }},
      {"broken area with its curve",
       [](Vars& v) {
         return ZelDrawingViewBrokenVisibleAreaGet_clnt(4, 5, 2, &v.word[0], &v.word[1], &v.word[2], &v.word[3],
                                                         &v.curve);
       },
       "handle, handle, int", "[4, 5, 2]", "status, enum, handle, handle, enum, xdr_ZelCurvedata",
       std::string("[0, 1, 31, 32, 2, ") + kLine + "]", 0, line_back},
      // the arrays a curve holds become the caller's with the curve; left
      // behind, ASan reports the read below after the reply's release
      {"broken area with a point-array curve: its points are the caller's",
       [](Vars& v) {
         return ZelDrawingViewBrokenVisibleAreaGet_clnt(4, 5, 2, &v.word[0], &v.word[1], &v.word[2], &v.word[3],
                                                         &v.curve);
       },
       "handle, handle, int", "[4, 5, 2]", "status, enum, handle, handle, enum, xdr_ZelCurvedata",
       std::string("[0, 1, 31, 32, 2, ") + kPointArray + "]", 0,
       [](Vars& v) {
         ASSERT_EQ(v.curve.point_array.type, 40);
         ASSERT_EQ(v.curve.point_array.count, 2);
         EXPECT_EQ(std::vector<double>(v.curve.point_array.points[1], v.curve.point_array.points[1] + 3),
                   (std::vector<double>{4, 5, 6}));
         xdr_ZelCurvedata(zel_xdr_free_stream(), &v.curve);
       }},
      // not taken, they are released with the reply (LeakSanitizer watches)
      {"broken area without its curve output: a point array is released",
       [](Vars& v) {
         return ZelDrawingViewBrokenVisibleAreaGet_clnt(4, 5, 2, &v.word[0], &v.word[1], &v.word[2], &v.word[3],
                                                         nullptr);
       },
       "handle, handle, int", "[4, 5, 2]", "status, enum, handle, handle, enum, xdr_ZelCurvedata",
       std::string("[0, 1, 31, 32, 2, ") + kPointArray + "]", 0,
       [](Vars& v) { EXPECT_EQ(v.curve.type, 0x5a5a5a5a); }},
      {"broken area without its last enum",
       [](Vars& v) {
         return ZelDrawingViewBrokenVisibleAreaGet_clnt(4, 5, 2, &v.word[0], &v.word[1], &v.word[2], nullptr,
                                                         &v.curve);
       },
       kNoCall, "", kNoCall, "", kBad, untouched},
      {"broken area set without a curve",
       [](Vars&) { return ZelDrawingViewBrokenVisibleAreaSet_clnt(4, 5, 1, 8, 9, 2, nullptr); },
       "handle, handle, enum, handle, handle, enum, pointer(xdr_ZelCurvedata)", "[4, 5, 1, 8, 9, 2, null]",
       "status", "[0]", 0, nothing},
      {"detail view: curve whole, then the point",
       [](Vars& v) { return ZelDrawingViewDetailCreate_clnt(4, 5, 6, &kPointCurve, kAxis, &v.word[0]); },
       "handle, handle, handle, xdr_ZelCurvedata, pnt3", "[4, 5, 6, [[1, 1, [7, 8, 9]]], [0, 0.5, -1]]",
       "status, handle", "[0, 70]", 0, [](Vars& v) { EXPECT_EQ(v.word[0], 70); }},
      {"detail view without a curve",
       [](Vars& v) { return ZelDrawingViewDetailCreate_clnt(4, 5, 6, nullptr, kAxis, &v.word[0]); }, kNoCall, "",
       kNoCall, "", kBad, untouched},
      {"detail curve back", [](Vars& v) { return ZelDrawingViewDetailCurvedataGet_clnt(4, 5, &v.curve); },
       "handle, handle", "[4, 5]", "status, xdr_ZelCurvedata", std::string("[0, ") + kLine + "]", 0, line_back},
      {"partial area: a text curve copied to its last value",
       [](Vars& v) { return ZelDrawingViewPartialVisibleAreaGet_clnt(4, 5, &v.word[0], &v.curve, &v.word[1]); },
       "handle, handle", "[4, 5]", "status, handle, xdr_ZelCurvedata, enum",
       R"([0, 16, [[6, 6, "NOTE", [1, 2, 3], 2.5, 1, "font", 0.25, 0.5, 0.75, 1.0]], 3])", 0,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.curve.text.font), u"font");
         EXPECT_EQ(std::vector<double>(v.curve.text.values, v.curve.text.values + 4),
                   (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
         EXPECT_EQ(v.word[1], 3);
       }},
      {"partial area set without a curve",
       [](Vars&) { return ZelDrawingViewPartialVisibleAreaSet_clnt(4, 5, 6, nullptr, 1); }, kNoCall, "", kNoCall, "",
       kBad, nothing},
      {"revolved view: cross section, handle, point",
       [](Vars& v) {
         ZelNamedOwner section{};
         std::memcpy(section.name, u"XSEC", 10);
         section.owner = 12;
         return ZelDrawingViewRevolveCreate_clnt(4, &section, 6, kAxis, &v.word[0]);
       },
       "handle, xdr_ZelXsec, handle, pnt3", R"([4, ["XSEC", 12], 6, [0, 0.5, -1]])", "status, handle", "[0, 80]", 0,
       [](Vars& v) { EXPECT_EQ(v.word[0], 80); }},
      {"revolved view without a cross section",
       [](Vars& v) { return ZelDrawingViewRevolveCreate_clnt(4, nullptr, 6, kAxis, &v.word[0]); }, kNoCall, "",
       kNoCall, "", kBad, untouched},
      {"revolved view back",
       [](Vars& v) { return ZelDrawingViewRevolveInfoGet_clnt(4, 5, &v.xsec, &v.word[0], v.point); },
       "handle, handle", "[4, 5]", "status, xdr_ZelXsec, handle, pnt3", R"([0, ["A-A", 13], 14, [1.5, 2.5, 3.5]])",
       0,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.xsec.name), u"A-A");
         EXPECT_EQ(v.xsec.owner, 13u);
         EXPECT_EQ(v.word[0], 14);
         EXPECT_EQ(std::vector<double>(v.point, v.point + 3), (std::vector<double>{1.5, 2.5, 3.5}));
       }},
      {"auxiliary view back: handle, then the point",
       [](Vars& v) { return ZelDrawingViewAuxiliaryInfoGet_clnt(4, 5, &v.word[0], v.point); }, "handle, handle",
       "[4, 5]", "status, handle, pnt3", "[0, 15, [-1, 0, 1]]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.word[0], 15);
         EXPECT_EQ(std::vector<double>(v.point, v.point + 3), (std::vector<double>{-1, 0, 1}));
       }},
  };
  for (int missing = 0; missing < 5; ++missing)
    cases.push_back({"2D section with one output null", [missing](Vars& v) { return section_get(v, missing); },
                     kNoCall, "", kNoCall, "", kBad, untouched});
  scripted::run_cases<Vars>(cases);
}

}  // namespace arearows
