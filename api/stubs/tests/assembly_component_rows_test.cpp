// Rows of assembly components and on-demand updating, judged by the
// oracle's bytes: components and paths sent absent when null, assembly
// items of 184 bytes each way, the substitute's path and item written, an
// optional output dropped.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "rtlcore/xar.h"
#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_composite.h"
#include "zelmarshal/zel_xdr_records.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace asmcomprows {

// The caller's component path: owner, table length, 25 identifiers.
using Path = ZelAsmcomppath;
static_assert(sizeof(Path) == 108);

// The caller's assembly item: item, a name of 32 characters, the path at 76.
using Asmitem = ZelAsmitem;
static_assert(sizeof(Asmitem) == 184 && offsetof(Asmitem, path) == 76);

void* const kUntouchedArray = reinterpret_cast<void*>(static_cast<uintptr_t>(0x5a5a5a5a5a5a5a5aull));
const ZelModelitem kComp = {9, 4, 2};
const Path kPath = {7, 2, {10, 11}};
std::string path_values(int owner, int first) {
  std::string out = "[" + std::to_string(owner) + ", 2, [" + std::to_string(first) + ", " + std::to_string(first + 1);
  for (int i = 2; i < 25; ++i) out += ", 0";
  return out + "]]";
}

struct Vars {
  Vars() { std::memset(this, 0x5a, sizeof *this); }
  ~Vars() {
    if (items != nullptr && items != kUntouchedArray) xar_free(&items);
  }
  Vars(const Vars&) = delete;
  Vars& operator=(const Vars&) = delete;
  Asmitem asmitem;
  int32_t after_asmitem;
  void* items;
  int32_t word;
  int32_t handle;
  Path path;
  int32_t after_path;
  ZelModelitem item;
};

void nothing(Vars&) {}

void untouched(Vars& v) {
  EXPECT_EQ(v.word, kUntouched);
  EXPECT_EQ(v.handle, kUntouched);
  EXPECT_EQ(v.path.owner, static_cast<uint32_t>(kUntouched));
  EXPECT_EQ(v.item.id, kUntouched);
}

using Case = scripted::RowCase<Vars>;

// Two assembly items in the caller's array.
void* two_items() {
  void* items = xar_alloc(0, sizeof(Asmitem), 1);
  Asmitem both[2] = {{{1, 2, 3}, u"a", {7, 2, {10, 11}}}, {{4, 5, 6}, u"bb", {8, 2, {20, 21}}}};
  xar_append(&items, 2, both);
  return items;
}

TEST(AssemblyComponentRows, RecordsAndOutputs) {
  const std::string path = path_values(7, 10);
  const std::string items =
      "[[[1, 2, 3], \"a\", " + path_values(7, 10) + "], [[4, 5, 6], \"bb\", " + path_values(8, 20) + "]]";
  const std::vector<Case> cases = {
      {"assembly item: its 184 bytes written, the path at offset 76",
       [](Vars& v) { return ZelAsmcompAsmitemInit_clnt(5, 1, 2, u"bolt", &kPath, &v.asmitem); },
       "handle, int, enum, wstr, pointer(compath)", "[5, 1, 2, \"bolt\", " + path + "]", "status, xdr_ZelAsmitem",
       "[0, [[3, 4, 5], \"bolt\", " + path_values(8, 20) + "]]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.asmitem.item.owner, 5u);
         EXPECT_EQ(std::u16string(v.asmitem.name), u"bolt");
         EXPECT_EQ(v.asmitem.path.owner, 8u);
         EXPECT_EQ(v.asmitem.path.comp_id_table[1], 21);
         EXPECT_EQ(v.after_asmitem, kUntouched);
       }},
      {"assembly item without an output: -2",
       [](Vars&) { return ZelAsmcompAsmitemInit_clnt(5, 1, 2, u"bolt", nullptr, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"flexible set: the caller's array of assembly items",
       [](Vars& v) {
         v.items = two_items();
         return ZelAsmcompFlexibleSet_clnt(&kComp, v.items);
       },
       "pointer(item), array(xdr_ZelAsmitem)", "[[9, 4, 2], " + items + "]", "status", "[0]", 0, nothing},
      {"flexible set without items: sent as none", [](Vars&) { return ZelAsmcompFlexibleSet_clnt(&kComp, nullptr); },
       "pointer(item), array(xdr_ZelAsmitem)", "[[9, 4, 2], null]", "status", "[0]", 0, nothing},
      {"varied items added to a model",
       [](Vars& v) {
         v.items = two_items();
         return ZelAsmcompVarieditemsToModelAdd_clnt(5, v.items);
       },
       "handle, array(xdr_ZelAsmitem)", "[5, " + items + "]", "status", "[-1]", -1, nothing},
      {"on-demand changes cleared: three words", [](Vars&) { return ZelAssemblyOndemandChangesClear_clnt(5, 1, 2); },
       "handle, enum, enum", "[5, 1, 2]", "status", "[0]", 0, nothing},
      {"on-demand updating: read", [](Vars& v) { return ZelAssemblyOndemandupdatingGet_clnt(5, &v.word); }, "handle",
       "[5]", "status, enum", "[0, 2]", 0, [](Vars& v) { EXPECT_EQ(v.word, 2); }},
      {"on-demand updating without an output: -2",
       [](Vars&) { return ZelAssemblyOndemandupdatingGet_clnt(5, nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       nothing},
      {"on-demand updating: set", [](Vars&) { return ZelAssemblyOndemandupdatingSet_clnt(5, 1); }, "handle, enum",
       "[5, 1]", "status", "[-4]", -4, nothing},
      {"flexible unset with no component: sent absent", [](Vars&) { return ZelAsmcompFlexibleUnset_clnt(nullptr); },
       "pointer(item)", "[null]", "status", "[0]", 0, nothing},
      {"flexible with predefined items: the component behind its flag",
       [](Vars&) { return ZelAsmcompFlexibleWithPredefineditemsSet_clnt(&kComp); }, "pointer(item)", "[[9, 4, 2]]",
       "status", "[0]", 0, nothing},
      {"flexible model added: the new handle",
       [](Vars& v) { return ZelAsmcompFlexiblemodelAdd_clnt(&kComp, &kPath, &v.handle); },
       "pointer(item), pointer(compath)", "[[9, 4, 2], " + path + "]", "status, handle", "[0, 77]", 0,
       [](Vars& v) { EXPECT_EQ(v.handle, 77); }},
      {"flexible model without an output: -2",
       [](Vars&) { return ZelAsmcompFlexiblemodelAdd_clnt(&kComp, nullptr, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"is flexible without an output: still called, its status returned",
       [](Vars&) { return ZelAsmcompIsFlexible_clnt(&kComp, nullptr); }, "pointer(item)", "[[9, 4, 2]]",
       "status, enum", "[-3, 1]", -3, nothing},
      {"is flexible", [](Vars& v) { return ZelAsmcompIsFlexible_clnt(nullptr, &v.word); }, "pointer(item)", "[null]",
       "status, enum", "[0, 1]", 0, [](Vars& v) { EXPECT_EQ(v.word, 1); }},
      {"substitute: the path's 108 bytes and the item",
       [](Vars& v) { return ZelAsmcompSubstituteGet_clnt(&kComp, nullptr, &v.path, &v.item); },
       "pointer(item), pointer(compath)", "[[9, 4, 2], null]", "status, compath, item",
       "[0, " + path_values(8, 20) + ", [3, 4, 5]]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.path.owner, 8u);
         EXPECT_EQ(v.path.table_num, 2);
         EXPECT_EQ(v.path.comp_id_table[1], 21);
         EXPECT_EQ(v.path.comp_id_table[24], 0);
         EXPECT_EQ(v.after_path, kUntouched);
         EXPECT_EQ(v.item.type, 3);
         EXPECT_EQ(v.item.id, 4);
         EXPECT_EQ(v.item.owner, 5u);
       }},
      {"substitute not carried: -11, nothing written",
       [](Vars& v) { return ZelAsmcompSubstituteGet_clnt(&kComp, &kPath, &v.path, &v.item); },
       "pointer(item), pointer(compath)", "[[9, 4, 2], " + path + "]", "-", "", ZEL_TK_COMM_ERROR, untouched},
      {"substitute without the item output: -2",
       [](Vars& v) { return ZelAsmcompSubstituteGet_clnt(&kComp, &kPath, &v.path, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, untouched},
      {"substitution type", [](Vars& v) { return ZelAsmcompSubstitutionTypeGet_clnt(nullptr, &kPath, &v.word); },
       "pointer(item), pointer(compath)", "[null, " + path + "]", "status, enum", "[-1, 6]", -1,
       [](Vars& v) { EXPECT_EQ(v.word, 6); }},
      {"substitution type without an output: -2",
       [](Vars&) { return ZelAsmcompSubstitutionTypeGet_clnt(&kComp, &kPath, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
  };
  scripted::run_cases<Vars>(cases);
}

}  // namespace asmcomprows
