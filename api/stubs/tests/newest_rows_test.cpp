// Rows of the newest functions, whose records their stub rows give: the
// record each kind makes travels as the oracle packs it from the same kinds,
// the checks come first, and the outputs are written from a reply whatever
// its status.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_xdr_dispatch.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_records.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

// The local array entries (zelapi/zel_local.h, whose status names the
// launcher's header declares as well).
int ZelArrayAlloc(int count, int size, int growth, void** out);
int ZelArrayFree(void** array);

namespace newestrows {

struct Vars {
  Vars() { std::memset(this, 0x5a, sizeof *this); }
  int32_t out_int;
  int32_t count;
  void* names;
  void* text;
  char16_t study[40];
  unsigned char path[120];
  ZelModelitem item;
};

// Releases what a reply allocated for a counted list of texts.
void release_list(int number, int32_t count, void* list) {
  struct {
    int32_t status;
    int32_t count;
    void* list;
  } record{0, count, list};
  api_result_dispatch(zel_xdr_free_stream(), &record, number);
}

void nothing(Vars&) {}

using Case = scripted::RowCase<Vars>;

const char* const kRows[] = {"r1", "row two"};
const ZelModelitem kItem = {4, 77, 9};
// 40 characters: a 32-character buffer keeps 31 of them
const char16_t kLong[] = u"abcdefghijklmnopqrstuvwxyz0123456789ABCD";
const std::string kPath = "[7, 2, [10, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]]";

TEST(NewestRows, RecordsFromTheirRows) {
  const std::vector<Case> cases = {
      {"selected row names: count and names, written with the peer's status",
       [](Vars& v) { return ZelUITableSelectedrownamesGet_clnt("dlg", "tbl", &v.count, &v.names); }, "cstr, cstr",
       R"(["dlg", "tbl"])", "enum, int, counted(cstr, n=2)", R"([-4, 2, ["r1", "row two"]])", -4,
       [](Vars& v) {
         ASSERT_EQ(v.count, 2);
         ASSERT_NE(v.names, nullptr);
         EXPECT_STREQ(static_cast<char* const*>(v.names)[1], "row two");
         release_list(6388, v.count, v.names);
       }},
      {"selected row names: a count of 0 leaves a null list",
       [](Vars& v) { return ZelUITableSelectedrownamesGet_clnt("dlg", "tbl", &v.count, &v.names); }, "cstr, cstr",
       R"(["dlg", "tbl"])", "enum, int, counted(cstr, n=2)", "[0, 0, []]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.count, 0);
         EXPECT_EQ(v.names, nullptr);
       }},
      {"selected row names without a count address: -2, nothing sent",
       [](Vars& v) { return ZelUITableSelectedrownamesGet_clnt("dlg", "tbl", nullptr, &v.names); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, [](Vars& v) { EXPECT_EQ(v.count, kUntouched); }},
      {"selected row names set: the count, then the list counted again",
       [](Vars&) { return ZelUITableSelectedrownamesSet_clnt("dlg", "tbl", 2, kRows); },
       "cstr, cstr, int, counted(cstr, n=3)", R"(["dlg", "tbl", 2, ["r1", "row two"]])", "enum", "[0]", 0, nothing},
      {"design study: exactly the 32-character field written",
       [](Vars& v) { return ZelStrnqelttempdataDesignstudyGet_clnt(12, v.study); }, "handle", "[12]",
       "enum, wtext[32]", R"([-4, "Study"])", -4,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.study), u"Study");
         EXPECT_EQ(v.study[31], 0);
         EXPECT_EQ(v.study[32], 0x5a5a);
       }},
      {"design study of 40 characters: 31 travel",
       [](Vars&) { return ZelStrnqelttempdataDesignstudySet_clnt(12, kLong); }, "handle, wtext[32]",
       R"([12, "abcdefghijklmnopqrstuvwxyz01234"])", "enum", "[0]", 0, nothing},
      {"design study without a text: -2, nothing sent",
       [](Vars&) { return ZelStrnqelttempdataDesignstudySet_clnt(12, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"variation type of no function: the item sent as absent",
       [](Vars& v) { return ZelStrnfuncVartypeGet_clnt(nullptr, &v.out_int); }, "pointer(item)", "[null]",
       "enum, int", "[0, 3]", 0, [](Vars& v) { EXPECT_EQ(v.out_int, 3); }},
      {"variation type set: the item present, then the value",
       [](Vars&) { return ZelStrnfuncVartypeSet_clnt(&kItem, 2); }, "pointer(item), int", "[[4, 77, 9], 2]", "enum",
       "[0]", 0, nothing},
      {"object reference path: the component path copied whole",
       [](Vars& v) { return ZelStrnobjectrefPathGet_clnt(5, v.path); }, "handle", "[5]", "enum, compath",
       "[0, " + kPath + "]", 0,
       [](Vars& v) {
         ZelAsmcomppath want{};
         want.owner = 7;
         want.table_num = 2;
         want.comp_id_table[0] = 10;
         want.comp_id_table[1] = 11;
         EXPECT_EQ(std::memcmp(v.path, &want, sizeof want), 0);
         EXPECT_EQ(v.path[sizeof want], 0x5a);
       }},
      {"object reference path set without a path: -2, nothing sent",
       [](Vars&) { return ZelStrnobjectrefPathSet_clnt(5, nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"two paths, the profile missing: -2, nothing sent",
       [](Vars&) { return ZelPDFWithProfileExport_clnt(3, u"/out/a.pdf", nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"two paths", [](Vars&) { return ZelPDFWithProfileExport_clnt(3, u"/out/a.pdf", u"/p/x.pro"); },
       "handle, wtext[260], wtext[260]", R"([3, "/out/a.pdf", "/p/x.pro"])", "enum", "[0]", 0, nothing},
      {"an allocator: no argument record",
       [](Vars& v) { return ZelStrnobjectrefAlloc_clnt(&v.out_int); }, "none", "[]", "enum, handle",
       "[0, 44]", 0, [](Vars& v) { EXPECT_EQ(v.out_int, 44); }},
      {"an error object's message: the wide text is the caller's",
       [](Vars& v) { return ZelStrnerrobjMessageGet_clnt(8, 1, 2, &v.text); }, "handle, enum, int", "[8, 1, 2]",
       "enum, wstr", R"([0, "Bad mesh"])", 0,
       [](Vars& v) {
         ASSERT_NE(v.text, nullptr);
         EXPECT_EQ(std::u16string(static_cast<const char16_t*>(v.text)), u"Bad mesh");
         struct {
           int32_t status;
           void* text;
         } record{0, v.text};
         api_result_dispatch(zel_xdr_free_stream(), &record, 6537);
       }},
      {"an item command without an item: -2, nothing sent",
       [](Vars&) { return ZelStrnmcveskelHardcurveSet_clnt(nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       nothing},
      {"the next regeneration's item",
       [](Vars& v) { return ZelRelsetPostregenerationInit_clnt(3, &v.item); }, "handle", "[3]", "enum, item",
       "[0, [5, 6, 7]]", 0,
       [](Vars& v) { EXPECT_EQ(std::vector<int32_t>({v.item.type, v.item.id}), std::vector<int32_t>({5, 6})); }},
  };
  scripted::run_cases<Vars>(cases);
}

// The references' array is freed after a carried call through the stub's
// copy; a release that fails gives -1 although the peer answered 0, and
// after -11 the array is still the caller's.
TEST(NewestRows, TheArrayIsReleasedAfterACarriedCall) {
  // what is not an array travels as none
  const std::vector<std::string> bytes =
      scripted::oracle({{"array(handle)", "[[5, 6]]"}, {"enum", "[0]"}, {"array(handle)", "[null]"}});
  struct {
    const char* reply;
    bool valid;
    int want;
  } const cases[] = {{"ok", true, 0}, {"-", true, ZEL_TK_COMM_ERROR}, {"ok", false, ZEL_TK_GENERAL_ERROR}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.reply) + (c.valid ? " valid" : " not an array"));
    // an array whose header no longer marks it as one fails its release
    alignas(8) unsigned char forged[16] = {2, 0, 0, 0, 'X', 1, 4, 0, 5, 0, 0, 0, 6, 0, 0, 0};
    void* refs = forged + 8;
    if (c.valid) {
      ASSERT_EQ(ZelArrayAlloc(2, 4, 1, &refs), 0);
      static_cast<uint32_t*>(refs)[0] = 5;
      static_cast<uint32_t*>(refs)[1] = 6;
    }
    void* const held = refs;
    scripted::Script script;
    script.replies = {std::string(c.reply) == "ok" ? bytes[1] : "-"};
    int got = 0;
    {
      scripted::ScriptedPeer peer(&script);
      got = ZelStrnobjectrefZelarrayFree_clnt(refs);
    }
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(script.sent, std::vector<std::string>{bytes[c.valid ? 0 : 2]});
    EXPECT_EQ(refs, held);
    if (c.valid && c.want == ZEL_TK_COMM_ERROR) {
      EXPECT_EQ(ZelArrayFree(&refs), 0);
    }
  }
}

}  // namespace newestrows
