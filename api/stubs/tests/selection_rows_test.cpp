// Rows of model items, geometry queries, curves and selections, judged by
// the oracle's bytes, and the external selection's registration, whose
// block of indexes is the stub's own on every path.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_xdr_dispatch.h"
#include "zelstubs/zel_command_stubs.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace selectionrows {

struct Vars {
  Vars() { std::memset(this, 0x5a, sizeof *this); }
  int32_t word;
  ZelModelitem item;
  double value;
  double pairs[2][2];
  double points[2][3];
  char16_t label[40];
  void* shells;
  void* voids;
};

void nothing(Vars&) {}

using Case = scripted::RowCase<Vars>;

const ZelModelitem kItem = {4, 77, 9};

TEST(SelectionRows, RecordsChecksAndOutputs) {
  const std::vector<Case> cases = {
      {"hidden: the item, then the flag written with the peer's status",
       [](Vars& v) { return ZelModelitemIsHidden_clnt(&kItem, &v.word); }, "item", "[[4, 77, 9]]", "status, enum",
       "[-3, 1]", -3, [](Vars& v) { EXPECT_EQ(v.word, 1); }},
      {"hidden without an item: -2 before the output's check, nothing sent",
       [](Vars&) { return ZelModelitemIsHidden_clnt(nullptr, nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       nothing},
      {"set datum tag: the item comes back",
       [](Vars& v) { return ZelGeomitemSetdatumtagGet_clnt(&kItem, &v.item); }, "item", "[[4, 77, 9]]",
       "status, item", "[0, [12, 13, 14]]", 0,
       [](Vars& v) { EXPECT_EQ(std::vector<int32_t>({v.item.type, v.item.id}), std::vector<int32_t>({12, 13})); }},
      {"text height: the double of a 16-byte result",
       [](Vars& v) { return ZelSolidDefaulttextheightGet_clnt(5, &v.value); }, "handle", "[5]", "status, double",
       "[0, 2.5]", 0, [](Vars& v) { EXPECT_EQ(v.value, 2.5); }},
      {"curve colour without an output: still called, the status returned",
       [](Vars&) { return ZelCurvePersistentColorGet_clnt(6, nullptr); }, "handle", "[6]", "status, int", "[-4, 3]",
       -4, nothing},
      {"curve line style into an output", [](Vars& v) { return ZelCurvePersistentLinestyleGet_clnt(6, &v.word); },
       "handle", "[6]", "status, int", "[0, 2]", 0, [](Vars& v) { EXPECT_EQ(v.word, 2); }},
      {"distance without the pairs: the points and the distance only",
       [](Vars& v) {
         return ZelSelectionDistanceEval_clnt(1, 2, nullptr, nullptr, v.points[0], v.points[1], &v.value);
       },
       "handle, handle", "[1, 2]", "status, uv, uv, pnt3, pnt3, double",
       "[0, [0.5, 1.5], [2.5, 3.5], [1, 2, 3], [4, 5, 6], 7.25]", 0,
       [](Vars& v) {
         EXPECT_EQ(std::vector<double>(&v.points[0][0], &v.points[0][0] + 6), std::vector<double>({1, 2, 3, 4, 5, 6}));
         EXPECT_EQ(v.value, 7.25);
         double untouched;
         std::memset(&untouched, 0x5a, sizeof untouched);
         EXPECT_EQ(std::memcmp(&v.pairs[0][0], &untouched, sizeof untouched), 0);
       }},
      {"distance with the pairs", [](Vars& v) {
         return ZelSelectionDistanceEval_clnt(1, 2, v.pairs[0], v.pairs[1], v.points[0], v.points[1], &v.value);
       },
       "handle, handle", "[1, 2]", "status, uv, uv, pnt3, pnt3, double",
       "[-1, [0.5, 1.5], [2.5, 3.5], [1, 2, 3], [4, 5, 6], 7.25]", -1,
       [](Vars& v) {
         EXPECT_EQ(std::vector<double>(&v.pairs[0][0], &v.pairs[0][0] + 4), std::vector<double>({0.5, 1.5, 2.5, 3.5}));
       }},
      {"distance without its second point: -2, nothing sent",
       [](Vars& v) { return ZelSelectionDistanceEval_clnt(1, 2, v.pairs[0], v.pairs[1], v.points[0], nullptr, &v.value); },
       "-", "", "-", "", ZEL_TK_BAD_INPUTS, [](Vars& v) { EXPECT_NE(v.value, 7.25); }},
      {"label: exactly the 32-character field written",
       [](Vars& v) { return ZelSelectionLabelGet_clnt(8, v.label); }, "handle", "[8]", "status, wtext[32]",
       R"([0, "Edge 4"])", 0,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.label), u"Edge 4");
         EXPECT_EQ(v.label[32], 0x5a5a);
       }},
      {"view association: handle and view, the index back",
       [](Vars& v) { return ZelSelectionAssociateToView_clnt(8, 3, &v.word); }, "handle, int", "[8, 3]",
       "status, int", "[0, 21]", 0, [](Vars& v) { EXPECT_EQ(v.word, 21); }},
      {"shells and voids: two arrays the caller owns",
       [](Vars& v) { return ZelSldsurfaceShellsAndVoidsFind_clnt(9, &v.shells, &v.voids); }, "handle", "[9]",
       "status, array({int, int, int, int}), array({int, handle})", "[0, [[1, 2, 3, 4]], [[5, 6], [7, 8]]]", 0,
       [](Vars& v) {
         ASSERT_NE(v.shells, nullptr);
         ASSERT_NE(v.voids, nullptr);
         EXPECT_EQ(static_cast<const int32_t*>(v.shells)[3], 4);
         EXPECT_EQ(static_cast<const int32_t*>(v.voids)[3], 8);
         struct {
           int32_t status;
           void* shells;
           void* voids;
         } record{0, v.shells, v.voids};
         api_result_dispatch(zel_xdr_free_stream(), &record, 6546);
       }},
      {"shells without the voids' output: -2, nothing sent",
       [](Vars& v) { return ZelSldsurfaceShellsAndVoidsFind_clnt(9, &v.shells, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, [](Vars& v) { EXPECT_EQ(reinterpret_cast<uintptr_t>(v.shells) & 0xffffffff, 0x5a5a5a5au); }},
  };
  scripted::run_cases<Vars>(cases);
}

int highlight(int) { return 1; }
int select_one(int) { return 2; }
int clear_all(int) { return 3; }

void* fn(int (*f)(int)) { return reinterpret_cast<void*>(f); }

// The external selection's functions travel as three indexes in a block the
// stub frees after the call, whether the call was carried or not; a null
// record registers nothing and travels as absent.
TEST(SelectionRows, ExternalSelectionBlock) {
  int data = 0;
  const ZelSelectExternalCallbackRecord given = {{fn(highlight), fn(select_one), fn(clear_all)}, &data};
  const ZelSelectExternalCallbackRecord none = {{nullptr, nullptr, nullptr}, &data};
  struct {
    const char* what;
    const ZelSelectExternalCallbackRecord* record;
    const char* reply;  // "-": not carried
    int want;
  } const cases[] = {
      {"functions given", &given, "ok", -6},
      {"functions given, the call not carried", &given, "-", ZEL_TK_COMM_ERROR},
      {"null functions", &none, "ok", -6},
      {"no record", nullptr, "ok", -6},
  };
  const std::vector<std::string> status = scripted::oracle({{"status", "[-6]"}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = scripted::counted_uses();
    const auto [sent, got] = scripted::carry(std::string(c.reply) == "ok" ? status[0] : "-",
                                             [&] { return ZelSelectExternalhighlightRegister_clnt(c.record); });
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(scripted::counted_uses() - before, c.record == &given ? 3 : 0);
    std::string values = "[null]";
    if (c.record != nullptr) {
      int index[3];
      for (int k = 0; k < 3; ++k)
        index[k] = c.record->functions[k] != nullptr ? scripted::counted_slot(c.record->functions[k], &data) : -1;
      if (c.record == &given) {
        for (int k : index) EXPECT_GE(k, 0);
      }
      values = "[[" + std::to_string(index[0]) + ", " + std::to_string(index[1]) + ", " + std::to_string(index[2]) +
               ", 0]]";
    }
    EXPECT_EQ(sent, scripted::oracle({{"pointer({int, int, int, handle})", values}})[0]);
  }
}

}  // namespace selectionrows
