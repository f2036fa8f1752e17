// Rows of import features, interface import and export, display entities
// and datum curves from a file, judged by the oracle's bytes: the import
// callback registered with the
// caller's data after the checks and kept whatever the call's outcome, file
// and model names cut to their buffers, the new model written only when
// asked for, and the slice export's optional matrix and component path sent
// behind presence flags.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "rtlcore/xar.h"
#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_geometry.h"
#include "zelmarshal/zel_xdr_records.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace importfeaturerows {

using scripted::kComponentPath;

int import_hook(int) { return 0; }
void* hook() { return reinterpret_cast<void*>(import_hook); }

// The profile import refuses a missing file or name before it registers;
// once registered the callback stays, also when the call is not carried,
// and both imports send the index of the same function and data; a null
// function registers nothing.
TEST(ImportFeatureRows, ImportsRegisterTheirCallbackAfterTheChecks) {
  int data = 0;
  int32_t model = kUntouched;
  const int before = scripted::counted_uses();
  EXPECT_EQ(scripted::carry("-", [&] {
              return ZelIntfimportModelWithProfileCreate_clnt(nullptr, u"p", 1, 2, u"m", hook(), &data, &model);
            }),
            std::make_pair(std::string(kNoCall), kBad));
  EXPECT_EQ(scripted::carry("-", [&] {
              return ZelIntfimportModelWithProfileCreate_clnt(u"a.stp", u"p", 1, 2, nullptr, hook(), &data, &model);
            }),
            std::make_pair(std::string(kNoCall), kBad));
  EXPECT_EQ(scripted::counted_uses(), before);
  EXPECT_EQ(scripted::carry("-", [&] {
              return ZelIntfimportModelWithProfileCreate_clnt(u"a.stp", u"p", 1, 2, u"m", hook(), &data, &model);
            }).second,
            ZEL_TK_COMM_ERROR);
  EXPECT_EQ(scripted::counted_uses(), before + 1);
  EXPECT_EQ(model, kUntouched);
  const int index = scripted::counted_slot(hook(), &data);
  ASSERT_GE(index, 0);
  const std::string i = std::to_string(index);

  const std::u16string long_file(300, u'f');
  const std::u16string long_name(40, u'n');
  const std::vector<std::string> bytes = scripted::oracle(
      {{"wtext[260], wstr, enum, enum, wtext[32], int, handle",
        "[\"" + std::string(259, 'f') + "\", \"prof\", 1, 2, \"" + std::string(31, 'n') + "\", " + i + ", 0]"},
       {"status, handle", "[0, 55]"},
       {"wtext[260], wstr, enum, enum, wtext[32], int, handle", R"(["b.igs", null, 3, 4, "m", -1, 0])"},
       {"status, handle", "[-4, 56]"},
       {"wstr, wstr, enum, enum, enum, wstr, int, handle", "[\"c.step\", \"o\", 1, 2, 3, \"n\", " + i + ", 0]"},
       {"wstr, wstr, enum, enum, enum, wstr, int, handle", "[null, null, 0, 0, 0, null, -1, 0]"}});
  // file and name cut to their buffers, the model written back
  EXPECT_EQ(scripted::carry(bytes[1], [&] {
              return ZelIntfimportModelWithProfileCreate_clnt(long_file.c_str(), u"prof", 1, 2, long_name.c_str(), hook(),
                                                              &data, &model);
            }),
            std::make_pair(bytes[0], 0));
  EXPECT_EQ(model, 55);
  // no callback: the index -1; the model not asked for: the call made
  EXPECT_EQ(scripted::carry(bytes[3], [] {
              return ZelIntfimportModelWithProfileCreate_clnt(u"b.igs", nullptr, 3, 4, u"m", nullptr, nullptr, nullptr);
            }),
            std::make_pair(bytes[2], -4));
  // the option import: the same registration, the model written whatever the status
  model = kUntouched;
  EXPECT_EQ(scripted::carry(bytes[3], [&] {
              return ZelIntfimportModelWithOptionsCreate_clnt(u"c.step", u"o", 1, 2, 3, u"n", hook(), &data, &model);
            }),
            std::make_pair(bytes[4], -4));
  EXPECT_EQ(model, 56);
  EXPECT_EQ(scripted::counted_uses(), before + 3);  // each import holds its own reference
  // nothing is checked: null texts sent absent, no output
  EXPECT_EQ(scripted::carry(bytes[1], [] {
              return ZelIntfimportModelWithOptionsCreate_clnt(nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr,
                                                             nullptr);
            }),
            std::make_pair(bytes[5], 0));
  EXPECT_EQ(scripted::counted_uses(), before + 3);
}

struct Vars {
  Vars() = default;
  Vars(const Vars&) = delete;
  Vars& operator=(const Vars&) = delete;
  ~Vars() {
    for (void** a : {&values, &entities, &colors})
      if (*a != nullptr) xar_free(a);
  }
  void* values = nullptr;
  void* entities = nullptr;
  void* colors = nullptr;
  ZelCurve point{};
  ZelCurve line{};
  double matrix[16] = {};
  ZelModelitem item = {kUntouched, kUntouched, 0};
};

void nothing(Vars&) {}
void no_item(Vars& v) { EXPECT_EQ(v.item.type, kUntouched); }

// The slice export's two values, and its matrix counting up from 0.5.
void* slice_values(Vars& v) {
  const double values[] = {0.25, 2.5};
  v.values = xar_alloc(0, sizeof(double), 1);
  xar_append(&v.values, 2, values);
  for (int k = 0; k < 16; ++k) v.matrix[k] = k + 0.5;
  return v.values;
}

// Display entities: a point, an empty slot and a line, with their colours.
void entities(Vars& v) {
  v.point.point = {1, {7, 8, 9}};
  v.line.two_points.type = 2;
  const double ends[6] = {1, 2, 3, 4, 5, 6.5};
  for (int k = 0; k < 3; ++k) {
    v.line.two_points.end1[k] = ends[k];
    v.line.two_points.end2[k] = ends[k + 3];
  }
  void* const slots[3] = {&v.point, nullptr, &v.line};
  v.entities = xar_alloc(0, sizeof(void*), 1);
  xar_append(&v.entities, 3, slots);
  const int32_t colors[3] = {4, 5, 6};
  v.colors = xar_alloc(0, sizeof(int32_t), 1);
  xar_append(&v.colors, 3, colors);
}

using Case = scripted::RowCase<Vars>;

TEST(ImportFeatureRows, RecordsAndOutputs) {
  const char* const slice = "handle, wstr, enum, array(double), int, pointer(matrix), pointer(compath)";
  const std::vector<Case> cases = {
      {"slice export with its matrix and component",
       [](Vars& v) {
         const ZelAsmcomppath p = scripted::component_path();
         return ZelIntfSliceFileWithOptionsExport_clnt(3, u"s.stl", 2, slice_values(v), 7, v.matrix, &p);
       },
       slice,
       "[3, \"s.stl\", 2, [0.25, 2.5], 7, [[0.5, 1.5, 2.5, 3.5], [4.5, 5.5, 6.5, 7.5], [8.5, 9.5, 10.5, 11.5], "
       "[12.5, 13.5, 14.5, 15.5]], " + kComponentPath + "]",
       "status", "[-4]", -4, nothing},
      {"slice export without a matrix, component or values: sent absent",
       [](Vars&) { return ZelIntfSliceFileWithOptionsExport_clnt(3, nullptr, 0, nullptr, 0, nullptr, nullptr); },
       slice, "[3, null, 0, null, 0, null, null]", "status", "[0]", 0, nothing},
      {"import feature from a file: the enum travels before the profile text",
       [](Vars& v) {
         const ZelImportSource source = {2, nullptr, const_cast<char16_t*>(u"part.igs")};
         return ZelImportfeatWithProfileCreate_clnt(3, &source, 4, u"prof", 1, &v.item);
       },
       "handle, xdr_ZelImportSource, handle, enum, wstr", R"([3, [2, "part.igs"], 4, 1, "prof"])", "status, item",
       "[-4, [5, 61, 3]]", -4, [](Vars& v) { EXPECT_EQ(v.item.id, 61); }},
      {"import feature from absent interface data, not asked for: called",
       [](Vars&) {
         const ZelImportSource source = {-1, nullptr, nullptr};
         return ZelImportfeatWithProfileCreate_clnt(3, &source, 4, nullptr, 0, nullptr);
       },
       "handle, xdr_ZelImportSource, handle, enum, wstr", "[3, [-1, null], 4, 0, null]", "status, item",
       "[0, [5, 62, 3]]", 0, nothing},
      {"import feature without a profile: -2",
       [](Vars& v) { return ZelImportfeatWithProfileCreate_clnt(3, nullptr, 4, u"prof", 1, &v.item); }, kNoCall, "",
       kNoCall, "", kBad, no_item},
      {"display entities: each slot behind its flag, the count sent twice",
       [](Vars& v) {
         entities(v);
         return ZelDispdatEntsWithColorSet_clnt(9, v.entities, v.colors);
       },
       "handle, dynptrs(xdr_ZelCurvedata), array(enum)",
       "[9, [[[1, 1, [7, 8, 9]]], null, [[2, 2, [1, 2, 3], [4, 5, 6.5]]]], [4, 5, 6]]", "status", "[-4]", -4,
       nothing},
      {"no display entities: sent as none",
       [](Vars&) { return ZelDispdatEntsWithColorSet_clnt(9, nullptr, nullptr); },
       "handle, dynptrs(xdr_ZelCurvedata), array(enum)", "[9, null, null]", "status", "[0]", 0, nothing},
      {"datum curve from a file",
       [](Vars& v) { return ZelDatumcurveFromfileCreate_clnt(3, u"curve.ibl", 1, 8, &v.item); },
       "handle, wstr, enum, handle", R"([3, "curve.ibl", 1, 8])", "status, item", "[-4, [2, 91, 3]]", -4,
       [](Vars& v) {
         EXPECT_EQ(v.item.type, 2);
         EXPECT_EQ(v.item.id, 91);
         EXPECT_EQ(v.item.owner, 3u);
       }},
      {"datum curve without an output: -2",
       [](Vars&) { return ZelDatumcurveFromfileCreate_clnt(3, u"curve.ibl", 1, 8, nullptr); }, kNoCall, "", kNoCall,
       "", kBad, nothing},
      {"datum curve not carried: -11, nothing written",
       [](Vars& v) { return ZelDatumcurveFromfileCreate_clnt(3, nullptr, 1, 8, &v.item); },
       "handle, wstr, enum, handle", "[3, null, 1, 8]", kNoCall, "", ZEL_TK_COMM_ERROR, no_item},
  };
  scripted::run_cases<Vars>(cases);
}

}  // namespace importfeaturerows
