// Rows of combined states, judged by the oracle's bytes: states sent absent
// when null, item and flag arrays each way, a state's name, list and words
// together, optional outputs called for and dropped.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "rtlcore/xar.h"
#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_xdr.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace combstaterows {

const ZelModelitem kState = {40, 3, 9};

// Outputs and inputs of one case; the arrays are released at its end.
struct Vars {
  Vars() {
    for (char16_t& c : name) c = 0x5a5a;
  }
  Vars(const Vars&) = delete;
  Vars& operator=(const Vars&) = delete;
  ~Vars() {
    for (void** a : {&items, &flags, &in_items, &in_flags})
      if (*a != nullptr) xar_free(a);
  }
  ZelModelitem item = {kUntouched, kUntouched, 0};
  char16_t name[34];
  int32_t words[2] = {kUntouched, kUntouched};
  void* items = nullptr;
  void* flags = nullptr;
  void* in_items = nullptr;
  void* in_flags = nullptr;
};

void nothing(Vars&) {}

// The caller's arrays: two annotations and their flags.
void annotations(Vars& v) {
  const ZelModelitem two[] = {{1, 2, 3}, {4, 5, 6}};
  const int32_t flags[] = {7, 8};
  v.in_items = xar_alloc(0, sizeof(ZelModelitem), 1);
  xar_append(&v.in_items, 2, two);
  v.in_flags = xar_alloc(0, sizeof(int32_t), 1);
  xar_append(&v.in_flags, 2, flags);
}

using Case = scripted::RowCase<Vars>;

TEST(CombinedStateRows, RecordsAndOutputs) {
  const std::vector<Case> cases = {
      {"activate without a state: sent absent", [](Vars&) { return ZelCombstateActivate_clnt(nullptr); },
       "pointer(item)", "[null]", "status", "[0]", 0, nothing},
      {"delete: the state behind its flag", [](Vars&) { return ZelCombstateDelete_clnt(&kState); }, "pointer(item)",
       "[[40, 3, 9]]", "status", "[-4]", -4, nothing},
      {"active state", [](Vars& v) { return ZelCombstateActiveGet_clnt(9, &v.item); }, "handle", "[9]",
       "status, item", "[0, [40, 6, 9]]", 0, [](Vars& v) { EXPECT_EQ(v.item.id, 6); }},
      {"active state without an output: -2", [](Vars&) { return ZelCombstateActiveGet_clnt(9, nullptr); }, "-", "",
       "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"state data: name, items and two words",
       [](Vars& v) { return ZelCombstateDataGet_clnt(&kState, v.name, &v.items, &v.words[0], &v.words[1]); },
       "pointer(item)", "[[40, 3, 9]]", "status, wtext[32], array(item), int, int",
       R"([0, "exploded", [[1, 2, 3]], 1, 2])", 0,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.name), u"exploded");
         ASSERT_NE(v.items, nullptr);
         ASSERT_EQ(xar_count_checked(&v.items), 1);
         EXPECT_EQ(static_cast<const ZelModelitem*>(v.items)[0].id, 2);
         EXPECT_EQ(v.words[0], 1);
         EXPECT_EQ(v.words[1], 2);
         EXPECT_EQ(v.name[32], 0x5a5a);  // past the 32 characters
       }},
      {"state data without its last output: -2",
       [](Vars& v) { return ZelCombstateDataGet_clnt(&kState, v.name, &v.items, &v.words[0], nullptr); }, "-", "",
       "-", "", ZEL_TK_BAD_INPUTS, [](Vars& v) { EXPECT_EQ(v.items, nullptr); }},
      {"redefine: the caller's items and two words",
       [](Vars& v) {
         annotations(v);
         return ZelCombstateRedefine_clnt(&kState, v.in_items, 1, 2);
       },
       "pointer(item), array(item), int, enum", "[[40, 3, 9], [[1, 2, 3], [4, 5, 6]], 1, 2]", "status", "[0]", 0,
       nothing},
      {"create without an output: the state made, the status alone",
       [](Vars&) { return ZelMdlCombStateCreate_clnt(9, u"cs1", nullptr, 0, 1, nullptr); },
       "handle, wstr, array(item), int, enum", R"([9, "cs1", null, 0, 1])", "status, item", "[0, [40, 8, 9]]", 0,
       nothing},
      {"create: the new state written", [](Vars& v) { return ZelMdlCombStateCreate_clnt(9, u"cs1", nullptr, 0, 1, &v.item); },
       "handle, wstr, array(item), int, enum", R"([9, "cs1", null, 0, 1])", "status, item", "[0, [40, 8, 9]]", 0,
       [](Vars& v) { EXPECT_EQ(v.item.id, 8); }},
      {"a model's states", [](Vars& v) { return ZelMdlCombstatesGet_clnt(9, &v.items); }, "handle", "[9]",
       "status, array(item)", "[0, [[40, 1, 9], [40, 2, 9]]]", 0,
       [](Vars& v) {
         ASSERT_NE(v.items, nullptr);
         EXPECT_EQ(xar_count_checked(&v.items), 2);
       }},
      {"a model's states not carried: -11, nothing stored",
       [](Vars& v) { return ZelMdlCombstatesGet_clnt(9, &v.items); }, "handle", "[9]", "-", "", ZEL_TK_COMM_ERROR,
       [](Vars& v) { EXPECT_EQ(v.items, nullptr); }},
      {"annotations added: items and flags",
       [](Vars& v) {
         annotations(v);
         return ZelCombstateAnnotationsAdd_clnt(&kState, v.in_items, v.in_flags);
       },
       "pointer(item), array(item), array(int)", "[[40, 3, 9], [[1, 2, 3], [4, 5, 6]], [7, 8]]", "status", "[0]", 0,
       nothing},
      {"annotations read: both arrays handed over",
       [](Vars& v) { return ZelCombstateAnnotationsGet_clnt(nullptr, &v.items, &v.flags); }, "pointer(item)",
       "[null]", "status, array(item), array(int)", "[0, [[1, 2, 3]], [5]]", 0,
       [](Vars& v) {
         ASSERT_NE(v.flags, nullptr);
         ASSERT_EQ(xar_count_checked(&v.flags), 1);
         EXPECT_EQ(static_cast<const int32_t*>(v.flags)[0], 5);
       }},
      {"annotations read without flags: -2",
       [](Vars& v) { return ZelCombstateAnnotationsGet_clnt(nullptr, &v.items, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"annotations removed without an output: called, the flags dropped",
       [](Vars& v) {
         annotations(v);
         return ZelCombstateAnnotationsRemove_clnt(&kState, v.in_items, nullptr);
       },
       "pointer(item), array(item)", "[[40, 3, 9], [[1, 2, 3], [4, 5, 6]]]", "status, array(int)", "[-1, [7, 8]]",
       -1, nothing},
      {"annotations removed: the flags handed over",
       [](Vars& v) {
         annotations(v);
         return ZelCombstateAnnotationsRemove_clnt(&kState, v.in_items, &v.flags);
       },
       "pointer(item), array(item)", "[[40, 3, 9], [[1, 2, 3], [4, 5, 6]]]", "status, array(int)", "[0, [7]]", 0,
       [](Vars& v) {
         ASSERT_NE(v.flags, nullptr);
         EXPECT_EQ(xar_count_checked(&v.flags), 1);
       }},
  };
  scripted::run_cases<Vars>(cases);
}

}  // namespace combstaterows
