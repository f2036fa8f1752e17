// Rows of feature operations with regeneration options, feature status and
// regeneration, judged by the oracle's bytes: feature identifiers and options
// as arrays, the error list of a create or redefine handed to the caller
// whatever the status, the failed-feature lists written only where asked, a
// feature's zones as four-point records, and the pattern visit's indexes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "rtlcore/xar.h"
#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_records.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace featureoptionrows {

const ZelModelitem kFeature = {917, 12, 4};
const ZelPattern kPattern = {2, 40, 41};

// Outputs and inputs of one case; what a reply allocated is released at its end.
struct Vars {
  Vars() = default;
  Vars(const Vars&) = delete;
  Vars& operator=(const Vars&) = delete;
  ~Vars() {
    for (void** a : {&first, &second, &third, &ids, &options})
      if (*a != nullptr) xar_free(a);
    if (errors.items != nullptr) {
      void* items = errors.items;
      xar_free(&items);
    }
  }
  ZelModelitem item = {kUntouched, kUntouched, 0};
  int32_t word = kUntouched;
  ZelFeatureErrors errors = {kUntouched, nullptr};
  void* first = nullptr;
  void* second = nullptr;
  void* third = nullptr;
  void* ids = nullptr;  // inputs
  void* options = nullptr;

  bool nothing_written() const {
    return item.id == kUntouched && word == kUntouched && errors.count == kUntouched && first == nullptr &&
           second == nullptr && third == nullptr;
  }
};

void nothing(Vars&) {}
void untouched(Vars& v) { EXPECT_TRUE(v.nothing_written()); }

// An extensible array of ints made from values.
void* ints(std::initializer_list<int32_t> values) {
  void* a = xar_alloc(0, sizeof(int32_t), 1);
  if (values.size() > 0) xar_append(&a, static_cast<int>(values.size()), values.begin());
  return a;
}

int count_of(void* a) { return a == nullptr ? -1 : xar_count_checked(&a); }
int32_t at(void* a, int k) { return static_cast<const int32_t*>(a)[k]; }

// The error list's items as {id, type, level} triples.
std::vector<int32_t> error_words(const ZelFeatureErrors& e) {
  std::vector<int32_t> out;
  for (int k = 0; k < e.count; ++k) out.insert(out.end(), {e.items[k].id, e.items[k].type, e.items[k].level});
  return out;
}

// A component path {3, 2, [21, 22, 0...]} and its oracle value.
ZelAsmcomppath path() {
  ZelAsmcomppath p;
  std::memset(&p, 0, sizeof p);
  p.owner = 3;
  p.table_num = 2;
  p.comp_id_table[0] = 21;
  p.comp_id_table[1] = 22;
  return p;
}
std::string path_value() {
  std::string ids = "21, 22";
  for (int k = 2; k < 25; ++k) ids += ", 0";
  return "[3, 2, [" + ids + "]]";
}

using Case = scripted::RowCase<Vars>;

TEST(FeatureOptionRows, RecordsAndOutputs) {
  const std::string errors = "[2, [[5, 1, 2], [6, 3, 4]]]";
  const std::string zones =
      "[[[0.5, 1, 2], [3, 4, 5], [6, 7, 8], [9, 10, 11.25]], [[-1, -2, -3], [-4, -5, -6], [-7, -8, -9], "
      "[-10, -11, -12]]]";
  const std::vector<Case> cases = {
      {"query driven", [](Vars& v) { return ZelDatasharingfeatureIsQuerydriven_clnt(&kFeature, &v.word); }, "item",
       "[[917, 12, 4]]", "status, enum", "[0, 1]", 0, [](Vars& v) { EXPECT_EQ(v.word, 1); }},
      {"query driven without a feature: -2",
       [](Vars& v) { return ZelDatasharingfeatureIsQuerydriven_clnt(nullptr, &v.word); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, untouched},
      {"query driven without an output: -2",
       [](Vars&) { return ZelDatasharingfeatureIsQuerydriven_clnt(&kFeature, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"query updated", [](Vars&) { return ZelDatasharingfeatureQueryUpdate_clnt(&kFeature, 3); }, "item, enum",
       "[[917, 12, 4], 3]", "status", "[-3]", -3, nothing},
      {"query updated without a feature: -2",
       [](Vars&) { return ZelDatasharingfeatureQueryUpdate_clnt(nullptr, 3); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       nothing},
      {"regeneration status written with the peer's status",
       [](Vars& v) { return ZelSolidRegenerationstatusGet_clnt(4, &v.word); }, "handle", "[4]", "status, enum",
       "[-4, 2]", -4, [](Vars& v) { EXPECT_EQ(v.word, 2); }},
      {"regeneration status without an output: -2",
       [](Vars&) { return ZelSolidRegenerationstatusGet_clnt(4, nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       nothing},
      {"auto round member with neither pointer: called, its status returned",
       [](Vars&) { return ZelRoundIsAutoRoundMember_clnt(nullptr, nullptr); }, "pointer(item)", "[null]",
       "status, enum", "[-5, 1]", -5, nothing},
      {"auto round member", [](Vars& v) { return ZelRoundIsAutoRoundMember_clnt(&kFeature, &v.word); },
       "pointer(item)", "[[917, 12, 4]]", "status, enum", "[0, 1]", 0, [](Vars& v) { EXPECT_EQ(v.word, 1); }},
      {"analysis type: a name of 40 sent cut to 31",
       [](Vars&) {
         // a heap block of exactly the name's size: reading past it is an error
         const std::u16string name(40, u't');
         auto held = std::make_unique<char16_t[]>(name.size() + 1);
         std::memcpy(held.get(), name.c_str(), 2 * (name.size() + 1));
         return ZelAnalysisToleranceanalysistypeSet_clnt(held.get());
       },
       "wtext[32]", "[\"" + std::string(31, 't') + "\"]", "status", "[0]", 0, nothing},
      {"analysis type without a name: -2", [](Vars&) { return ZelAnalysisToleranceanalysistypeSet_clnt(nullptr); },
       "-", "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"embedded not carried: -11, nothing written",
       [](Vars& v) { return ZelFeatureIsEmbedded_clnt(&kFeature, &v.word); }, "item", "[[917, 12, 4]]", "-", "",
       ZEL_TK_COMM_ERROR, untouched},
      {"embedded without an output: -2", [](Vars&) { return ZelFeatureIsEmbedded_clnt(&kFeature, nullptr); }, "-",
       "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"analysis feature updated", [](Vars&) { return ZelAnalysisFeatureUpdate_clnt(&kFeature, 8); },
       "item, handle", "[[917, 12, 4], 8]", "status", "[0]", 0, nothing},
      {"analysis feature updated without a feature: -2",
       [](Vars&) { return ZelAnalysisFeatureUpdate_clnt(nullptr, 8); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       nothing},
      {"tolerance study closed", [](Vars&) { return ZelTolerancestudyNotifyClose_clnt(2); }, "enum", "[2]",
       "status", "[0]", 0, nothing},
      {"pattern members", [](Vars& v) { return ZelPatternMembersGet_clnt(&kPattern, &v.first); }, "xdr_ZelPattern",
       "[2, 40, 41]", "status, array(item)", "[0, [[917, 1, 4], [917, 2, 4]]]", 0,
       [](Vars& v) {
         ASSERT_EQ(count_of(v.first), 2);
         EXPECT_EQ(static_cast<const ZelModelitem*>(v.first)[1].id, 2);
       }},
      {"pattern members without a pattern: -2",
       [](Vars& v) { return ZelPatternMembersGet_clnt(nullptr, &v.first); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       untouched},
      {"pattern members without an output: -2", [](Vars&) { return ZelPatternMembersGet_clnt(&kPattern, nullptr); },
       "-", "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"failed features: all three lists",
       [](Vars& v) { return ZelSolidFailedfeaturesList_clnt(4, &v.first, &v.second, &v.third); }, "handle", "[4]",
       "status, array(int), array(int), array(int)", "[0, [1, 2], [3], [4, 5, 6]]", 0,
       [](Vars& v) {
         EXPECT_EQ(count_of(v.first), 2);
         EXPECT_EQ(count_of(v.second), 1);
         ASSERT_EQ(count_of(v.third), 3);
         EXPECT_EQ(at(v.third, 2), 6);
       }},
      {"failed features: only the third asked, the others left alone",
       [](Vars& v) { return ZelSolidFailedfeaturesList_clnt(4, nullptr, nullptr, &v.third); }, "handle", "[4]",
       "status, array(int), array(int), array(int)", "[-4, [1, 2], [3], [4, 5, 6]]", -4,
       [](Vars& v) {
         ASSERT_EQ(count_of(v.third), 3);
         EXPECT_EQ(at(v.third, 0), 4);
         EXPECT_EQ(v.first, nullptr);
         EXPECT_EQ(v.second, nullptr);
       }},
      {"failed features with no output at all: -2",
       [](Vars&) { return ZelSolidFailedfeaturesList_clnt(4, nullptr, nullptr, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"failed features not carried: -11, nothing written",
       [](Vars& v) { return ZelSolidFailedfeaturesList_clnt(4, &v.first, &v.second, &v.third); }, "handle", "[4]",
       "-", "", ZEL_TK_COMM_ERROR, untouched},
      {"insert mode", [](Vars&) { return ZelFeatureInsertmodeWithoptionsActivate_clnt(&kFeature, 1); },
       "item, int", "[[917, 12, 4], 1]", "status", "[0]", 0, nothing},
      {"insert mode without a feature: -2",
       [](Vars&) { return ZelFeatureInsertmodeWithoptionsActivate_clnt(nullptr, 1); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"status flags: an unsigned word", [](Vars& v) { return ZelFeatureStatusflagsGet_clnt(&kFeature, &v.word); },
       "item", "[[917, 12, 4]]", "status, uint", "[0, 2147483657]", 0,
       [](Vars& v) { EXPECT_EQ(static_cast<uint32_t>(v.word), 0x80000009u); }},
      {"status flags without a feature: -2",
       [](Vars& v) { return ZelFeatureStatusflagsGet_clnt(nullptr, &v.word); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, untouched},
      {"delete: identifiers, options and a word",
       [](Vars& v) {
         v.ids = ints({7, 8});
         v.options = ints({1, 3});
         return ZelFeatureWithoptionsDelete_clnt(4, v.ids, v.options, 2);
       },
       "handle, array(int), array(enum), int", "[4, [7, 8], [1, 3], 2]", "status", "[0]", 0, nothing},
      {"delete: no identifiers, no options",
       [](Vars& v) {
         v.ids = ints({});
         return ZelFeatureWithoptionsDelete_clnt(4, v.ids, nullptr, 0);
       },
       "handle, array(int), array(enum), int", "[4, [], null, 0]", "status", "[-1]", -1, nothing},
      {"reorder: identifiers and two words",
       [](Vars& v) {
         v.ids = ints({9});
         return ZelFeatureWithoptionsReorder_clnt(4, v.ids, 3, 1);
       },
       "handle, array(int), int, int", "[4, [9], 3, 1]", "status", "[0]", 0, nothing},
      {"resume",
       [](Vars& v) {
         v.ids = ints({7});
         v.options = ints({2});
         return ZelFeatureWithoptionsResume_clnt(4, v.ids, v.options, 0);
       },
       "handle, array(int), array(enum), int", "[4, [7], [2], 0]", "status", "[0]", 0, nothing},
      {"suppress",
       [](Vars& v) {
         v.ids = ints({7, 9});
         v.options = ints({4});
         return ZelFeatureWithoptionsSuppress_clnt(4, v.ids, v.options, 1);
       },
       "handle, array(int), array(enum), int", "[4, [7, 9], [4], 1]", "status", "[-3]", -3, nothing},
      {"solid's feature statuses set: two int arrays",
       [](Vars& v) {
         v.ids = ints({7, 8});
         v.options = ints({0, 1});
         return ZelSolidFeatstatusWithoptionsSet_clnt(4, v.ids, v.options, 1);
       },
       "handle, array(int), array(int), int", "[4, [7, 8], [0, 1], 1]", "status", "[0]", 0, nothing},
      {"solid's feature flags: identifiers and unsigned flags",
       [](Vars& v) { return ZelSolidFeatstatusflagsGet_clnt(4, &v.first, &v.second); }, "handle", "[4]",
       "status, array(int), array(uint)", "[0, [7, 8], [1, 4294967295]]", 0,
       [](Vars& v) {
         EXPECT_EQ(count_of(v.first), 2);
         ASSERT_EQ(count_of(v.second), 2);
         EXPECT_EQ(static_cast<uint32_t>(at(v.second, 1)), 0xffffffffu);
       }},
      {"solid's feature flags without the second output: -2",
       [](Vars& v) { return ZelSolidFeatstatusflagsGet_clnt(4, &v.first, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, untouched},
      {"create: the feature and the error list written whatever the status",
       [](Vars& v) {
         v.options = ints({1});
         return ZelFeatureWithoptionsCreate_clnt(4, 6, v.options, 0, &v.item, &v.errors);
       },
       "handle, handle, array(enum), int", "[4, 6, [1], 0]", "status, item, xdr_ZelFeatureErrors",
       "[-4, [917, 30, 4], " + errors + "]", -4,
       [](Vars& v) {
         EXPECT_EQ(v.item.id, 30);
         EXPECT_EQ(error_words(v.errors), (std::vector<int32_t>{5, 1, 2, 6, 3, 4}));
       }},
      {"create with no errors: an empty list",
       [](Vars& v) { return ZelFeatureWithoptionsCreate_clnt(4, 6, nullptr, 1, &v.item, &v.errors); },
       "handle, handle, array(enum), int", "[4, 6, null, 1]", "status, item, xdr_ZelFeatureErrors",
       "[0, [917, 31, 4], [0]]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.item.id, 31);
         EXPECT_EQ(v.errors.count, 0);
       }},
      {"create without the feature's output: -2",
       [](Vars& v) { return ZelFeatureWithoptionsCreate_clnt(4, 6, nullptr, 1, nullptr, &v.errors); }, "-", "", "-",
       "", ZEL_TK_BAD_INPUTS, untouched},
      {"create without the error list: -2",
       [](Vars& v) { return ZelFeatureWithoptionsCreate_clnt(4, 6, nullptr, 1, &v.item, nullptr); }, "-", "", "-",
       "", ZEL_TK_BAD_INPUTS, untouched},
      {"create not carried: -11, nothing written",
       [](Vars& v) { return ZelFeatureWithoptionsCreate_clnt(4, 6, nullptr, 1, &v.item, &v.errors); },
       "handle, handle, array(enum), int", "[4, 6, null, 1]", "-", "", ZEL_TK_COMM_ERROR, untouched},
      {"redefine without a path: sent absent, the errors written",
       [](Vars& v) {
         v.options = ints({2, 5});
         return ZelFeatureWithoptionsRedefine_clnt(nullptr, &kFeature, 6, v.options, 1, &v.errors);
       },
       "pointer(compath), item, handle, array(enum), int", "[null, [917, 12, 4], 6, [2, 5], 1]",
       "status, xdr_ZelFeatureErrors", "[-5, " + errors + "]", -5,
       [](Vars& v) { EXPECT_EQ(error_words(v.errors), (std::vector<int32_t>{5, 1, 2, 6, 3, 4})); }},
      {"redefine in a component: the whole path sent",
       [](Vars& v) {
         const ZelAsmcomppath p = path();
         return ZelFeatureWithoptionsRedefine_clnt(&p, &kFeature, 6, nullptr, 0, &v.errors);
       },
       "pointer(compath), item, handle, array(enum), int", "[" + path_value() + ", [917, 12, 4], 6, null, 0]",
       "status, xdr_ZelFeatureErrors", "[0, [0]]", 0, [](Vars& v) { EXPECT_EQ(v.errors.count, 0); }},
      {"redefine without a feature: -2",
       [](Vars& v) { return ZelFeatureWithoptionsRedefine_clnt(nullptr, nullptr, 6, nullptr, 0, &v.errors); }, "-",
       "", "-", "", ZEL_TK_BAD_INPUTS, untouched},
      {"redefine without the error list: -2",
       [](Vars&) { return ZelFeatureWithoptionsRedefine_clnt(nullptr, &kFeature, 6, nullptr, 0, nullptr); }, "-",
       "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"no-resolve mode: no argument record",
       [](Vars& v) { return ZelSolidRegenerationIsNoresolvemode_clnt(&v.word); }, "none", "", "status, enum",
       "[0, 1]", 0, [](Vars& v) { EXPECT_EQ(v.word, 1); }},
      {"no-resolve mode without an output: -2",
       [](Vars&) { return ZelSolidRegenerationIsNoresolvemode_clnt(nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       nothing},
      {"references edited without a feature: sent absent",
       [](Vars& v) {
         v.ids = ints({11, 12});
         v.options = ints({13});
         return ZelFeatureReferenceEdit_clnt(4, nullptr, v.ids, v.options, 1);
       },
       "handle, pointer(item), array(handle), array(handle), int", "[4, null, [11, 12], [13], 1]", "status", "[0]",
       0, nothing},
      {"references edited",
       [](Vars&) { return ZelFeatureReferenceEdit_clnt(4, &kFeature, nullptr, nullptr, 0); },
       "handle, pointer(item), array(handle), array(handle), int", "[4, [917, 12, 4], null, null, 0]", "status",
       "[-3]", -3, nothing},
      {"zones: four points each, and the ints",
       [](Vars& v) { return ZelFeatureZoneGet_clnt(&kFeature, &v.first, &v.second); }, "pointer(item)",
       "[[917, 12, 4]]", "status, array(xdr_ZelPoint3dQuad), array(int)", "[0, " + zones + ", [1, 2]]", 0,
       [](Vars& v) {
         ASSERT_EQ(count_of(v.first), 2);
         const auto* z = static_cast<const double(*)[4][3]>(v.first);
         EXPECT_EQ(z[0][0][0], 0.5);
         EXPECT_EQ(z[0][3][2], 11.25);
         EXPECT_EQ(z[1][3][2], -12.0);
         EXPECT_EQ(count_of(v.second), 2);
       }},
      {"zones of no feature: sent absent",
       [](Vars& v) { return ZelFeatureZoneGet_clnt(nullptr, &v.first, &v.second); }, "pointer(item)", "[null]",
       "status, array(xdr_ZelPoint3dQuad), array(int)", "[-4, [], []]", -4,
       [](Vars& v) {
         EXPECT_EQ(count_of(v.first), 0);
         EXPECT_EQ(count_of(v.second), 0);
       }},
      {"zones without the ints' output: -2",
       [](Vars& v) { return ZelFeatureZoneGet_clnt(&kFeature, &v.first, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, untouched},
  };
  scripted::run_cases<Vars>(cases);
}

int g_visited = 0;
int visit_member(void*, void*) { return ++g_visited; }
int filter_member(void*, void*) { return 0; }

// The pattern record travels before the two registry indexes, the visit's
// function first; null functions travel as -1 and still call the peer.
TEST(FeatureOptionRows, PatternVisitRegistersItsFunctions) {
  int data = 0;
  void* visit = reinterpret_cast<void*>(&visit_member);
  void* filter = reinterpret_cast<void*>(&filter_member);
  const std::string status = scripted::oracle({{"status", "[-3]"}})[0];
  const char* record = "xdr_ZelPattern, int, int, handle";
  {
    const auto [sent, got] =
        scripted::carry(status, [&] { return ZelPatternMemberVisit_clnt(&kPattern, visit, filter, &data); });
    EXPECT_EQ(got, -3);
    const int first = scripted::counted_slot(visit, &data);
    const int second = scripted::counted_slot(filter, &data);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_EQ(sent, scripted::oracle({{record, "[[2, 40, 41], " + std::to_string(first) + ", " +
                                                    std::to_string(second) + ", 0]"}})[0]);
  }
  {
    const auto [sent, got] =
        scripted::carry(status, [&] { return ZelPatternMemberVisit_clnt(&kPattern, nullptr, nullptr, &data); });
    EXPECT_EQ(got, -3);
    EXPECT_EQ(sent, scripted::oracle({{record, "[[2, 40, 41], -1, -1, 0]"}})[0]);
  }
  int other = 0;
  const auto [sent, got] =
      scripted::carry(status, [&] { return ZelPatternMemberVisit_clnt(nullptr, visit, filter, &other); });
  EXPECT_EQ(got, ZEL_TK_BAD_INPUTS);
  EXPECT_EQ(sent, "-");
  EXPECT_LT(scripted::counted_slot(visit, &other), 0);  // nothing registered before the check
}

}  // namespace featureoptionrows
