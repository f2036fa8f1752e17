// Rows of the dialog tables, popup menus, colours, drawings and features:
// a check of two parameters together, a check made after a registration, a
// name copied as a block, optional outputs, records and arrays returned, a
// blocking save. Each call is carried below call_client and judged by the
// oracle's bytes; what a reply allocates is the caller's and is released
// here with the record's own free pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zelconn/zel_blocking.h"
#include "zelmarshal/zel_callback_registry.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_dispatch.h"
#include "zelmarshal/zel_xdr_records.h"
#include "zel_gen_records.h"
#include "zel_stub_clnt.h"
#include "zelstubs/zel_command_stubs.h"
#include "scripted_peer.h"

// The local array entries (zelapi/zel_local.h, whose status names the
// launcher's header declares as well).
int ZelArrayAlloc(int count, int size, int growth, void** out);
int ZelArrayFree(void** array);

namespace tablepopup {

struct Vars {
  Vars() { std::memset(this, 0x5a, sizeof *this); }
  ZelColor color;
  ZelModelitem item;
  ZelFeatureErrors errors;
  int32_t a, b;
  double d;
  char16_t name[32];
  char16_t after_name;
  void* list;
  char* text;
};

using scripted::release_result;

using Case = scripted::RowCase<Vars>;

void nothing(Vars&) {}

const char* const kNames[] = {"one", "two"};
const char16_t kFullName[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";  // 32 characters
const ZelModelitem kItem = {5, 6, 7};

TEST(TablePopupRows, ChecksOutputsAndRecords) {
  static const ZelColor kIndex = {1, {7}};
  const std::vector<Case> cases = {
      {"table rows inserted: the names after their count",
       [](Vars&) { return ZelUITableRowsInsert_clnt("dlg", "tbl", "r0", 2, kNames); },
       "cstr, cstr, cstr, int, counted(cstr, n=4)", R"(["dlg", "tbl", "r0", 2, ["one", "two"]])", "enum", "[0]", 0,
       nothing},
      {"a null dialog name travels unchanged", [](Vars&) { return ZelUITableHide_clnt(nullptr, "tbl"); },
       "cstr, cstr", R"([null, "tbl"])", "enum", "[-4]", -4, nothing},
      {"colour modified with neither colour: -2, nothing sent",
       [](Vars&) { return ZelGraphicsColorModify_clnt(nullptr, nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       nothing},
      {"colour modified without an input: the colour returned",
       [](Vars& v) { return ZelGraphicsColorModify_clnt(nullptr, &v.color); }, "pointer(xdr_ZelColor)", "[null]",
       "enum, xdr_ZelColor", "[0, [2, [0.5, 0.25, 1.0]]]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.color.method, 2);
         EXPECT_EQ(v.color.value.rgb[1], 0.25);
       }},
      {"text colour modified without an output: sent, nothing written",
       [](Vars&) { return ZelTextColorModify_clnt(&kIndex, nullptr); }, "pointer(xdr_ZelColor)", "[[1, 7]]",
       "enum, xdr_ZelColor", "[-4, [1, 3]]", -4, nothing},
      {"copy information into no addresses: called, the status returned",
       [](Vars&) { return ZelFeatureCopyinfoGet_clnt(&kItem, nullptr, nullptr, nullptr, nullptr); }, "item",
       "[[5, 6, 7]]", "enum, enum, enum, item, array(item)", "[-4, 1, 2, [3, 4, 5], [[6, 7, 8]]]", -4, nothing},
      {"copy information: both words, the item and the items",
       [](Vars& v) { return ZelFeatureCopyinfoGet_clnt(&kItem, &v.a, &v.b, &v.item, &v.list); }, "item",
       "[[5, 6, 7]]", "enum, enum, enum, item, array(item)", "[0, 1, 2, [3, 4, 5], [[6, 7, 8]]]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.a, 1);
         EXPECT_EQ(v.b, 2);
         EXPECT_EQ(v.item.id, 4);
         ASSERT_NE(v.list, nullptr);
         EXPECT_EQ(static_cast<const ZelModelitem*>(v.list)[0].owner, 8u);
         release_result(ZelFeatureCopyinfoGet_out{0, 0, 0, {}, static_cast<ZelModelitem*>(v.list)}, 2911);
       }},
      {"copy information of a null item: -2, nothing sent",
       [](Vars& v) { return ZelFeatureCopyinfoGet_clnt(nullptr, &v.a, nullptr, nullptr, nullptr); }, "-", "", "-",
       "", ZEL_TK_BAD_INPUTS, [](Vars& v) { EXPECT_EQ(v.a, kUntouched); }},
      {"simplified representation: a name of 32 characters sent whole",
       [](Vars& v) {
         std::memcpy(v.name, kFullName, sizeof v.name);  // no terminator in the buffer
         return ZelSymbSimprepRetrieve_clnt(v.name, &v.a);
       },
       "wtext", R"(["ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"])", "enum, handle", "[0, 9]", 0,
       [](Vars& v) { EXPECT_EQ(v.a, 9); }},
      {"dual dimension: the name after the first word, copied whole",
       [](Vars& v) { return ZelDrawingDualDimensionGet_clnt(3, &v.a, v.name, &v.b, &v.a); }, "handle", "[3]",
       "enum, enum, wtext, int, enum", R"([0, 1, "mm", 2, 6])", 0,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.name), u"mm");
         EXPECT_EQ(v.name[31], 0);
         EXPECT_EQ(v.after_name, 0x5a5a);
         EXPECT_EQ(v.a, 6);
         EXPECT_EQ(v.b, 2);
       }},
      {"dual dimension without the name's buffer: -2, nothing sent",
       [](Vars& v) { return ZelDrawingDualDimensionGet_clnt(3, &v.a, nullptr, &v.b, &v.a); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"pattern header: a record of three words",
       [](Vars& v) {
         const int32_t header[3] = {1, 2, 3};
         return ZelPatternHeaderGet_clnt(header, &v.item);
       },
       "xdr_ZelPattern", "[1, 2, 3]", "enum, item", "[0, [4, 5, 6]]", 0,
       [](Vars& v) { EXPECT_EQ(v.item.owner, 6u); }},
      {"popup menu id of a null name: -2, nothing sent",
       [](Vars& v) { return ZelPopupmenuIdGet_clnt(nullptr, &v.a); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"popup menu id", [](Vars& v) { return ZelPopupmenuIdGet_clnt("menu", &v.a); }, "cstr", R"(["menu"])",
       "enum, int", "[0, 12]", 0, [](Vars& v) { EXPECT_EQ(v.a, 12); }},
      {"popup menu name: the reply's text is the caller's",
       [](Vars& v) { return ZelPopupmenuNameGet_clnt(12, &v.text); }, "int", "[12]", "enum, cstr",
       R"([0, "menu"])", 0,
       [](Vars& v) {
         ASSERT_NE(v.text, nullptr);
         EXPECT_STREQ(static_cast<const char*>(v.text), "menu");
         release_result(ZelPopupmenuNameGet_out{0, v.text, {}}, 3000);
       }},
      {"dimension text location: the double alone",
       [](Vars& v) { return ZelDimlocationTextGet_clnt(4, nullptr, nullptr, &v.d); }, "handle", "[4]",
       "enum, enum, vector(double, 3), double", "[0, 1, [1, 2, 3], 2.5]", 0,
       [](Vars& v) { EXPECT_EQ(v.d, 2.5); }},
      {"tools of an operation: records of a line and an owner",
       [](Vars& v) { return ZelMfgoperToolsCollect_clnt(&kItem, 3, &v.list); }, "item, handle", "[[5, 6, 7], 3]",
       "enum, array(xdr_ZelTool)", R"([0, [["drill", 7], ["mill", 8]]])", 0,
       [](Vars& v) {
         ASSERT_NE(v.list, nullptr);
         const auto* tools = static_cast<const ZelTool*>(v.list);
         EXPECT_EQ(std::u16string(tools[1].name), u"mill");
         EXPECT_EQ(tools[1].owner, 8u);
         release_result(ZelMfgoperToolsCollect_out{0, static_cast<ZelTool*>(v.list)}, 2900);
       }},
      {"model path into no address: called, nothing written",
       [](Vars&) { return ZelVericutPDMpathGet_clnt(nullptr); }, "none", "[]", "enum, cstr", R"([-4, "/pdm"])", -4,
       nothing},
      {"row labels: the count and the wide labels",
       [](Vars& v) { return ZelUITableRowlabelsGet_clnt("dlg", "tbl", &v.a, &v.list); }, "cstr, cstr",
       R"(["dlg", "tbl"])", "enum, int, counted(wstr, n=2)", R"([0, 1, ["Row"]])", 0,
       [](Vars& v) {
         ASSERT_EQ(v.a, 1);
         EXPECT_EQ(std::u16string(static_cast<char16_t* const*>(v.list)[0]), u"Row");
         release_result(ZelUITableRowlabelsGet_out{0, v.a, static_cast<char16_t**>(v.list)}, 2883);
       }},
      {"tolerance shown without a component path",
       [](Vars&) { return ZelGtolShow_clnt(&kItem, 4, nullptr); }, "item, handle, pointer(compath)",
       "[[5, 6, 7], 4, null]", "enum", "[0]", 0, nothing},
  };
  scripted::run_cases<Vars>(cases);
}

// A session up to release 272005410 takes a popup menu's name from the
// record's buffer and gives it back in one: the name is sent (never empty)
// and the caller gets an allocated copy, never the call's own record.
TEST(TablePopupRows, PopupNamesOfOlderSessionsTravelInTheRecord) {
  const int old = set_cur_frnpgm_version(272005410);
  const std::vector<std::string> bytes = scripted::oracle(
      {{"charbuf[260]", R"(["menu"])"}, {"enum, int", "[0, 12]"}, {"int", "[12]"}, {"enum, charbuf[32]", R"([-4, "edit"])"}});
  scripted::Script script;
  script.replies = {bytes[1], bytes[3]};
  int32_t id = 0;
  char* name = nullptr;
  int got_id = 0, got_name = 0;
  {
    scripted::ScriptedPeer peer(&script);
    got_id = ZelPopupmenuIdGet_clnt("menu", &id);
    got_name = ZelPopupmenuNameGet_clnt(12, &name);
  }
  EXPECT_EQ(ZelPopupmenuIdGet_clnt(std::string(260, 'm').c_str(), &id), ZEL_TK_BAD_INPUTS);
  set_cur_frnpgm_version(old);
  EXPECT_EQ(std::make_pair(got_id, got_name), std::make_pair(0, -4));
  EXPECT_EQ(id, 12);
  EXPECT_EQ(script.sent, (std::vector<std::string>{bytes[0], bytes[2]}));
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "edit");
  release_result(ZelPopupmenuNameGet_out{0, name, {}}, 3000);  // a newer session's free: the text's own
}

// The sketched feature: the values counted after them, the tagged array of
// handles, the item and the error list received (count and items).
TEST(TablePopupRows, SketchedFeatureErrorsAreTheCallers) {
  const std::vector<std::string> bytes = scripted::oracle(
      {{"handle, handle, counted(enum, n=4), int, array(handle)", "[1, 2, [3, 4], 2, [5]]"},
       {"enum, item, xdr_ZelFeatureErrors", "[-4, [1, 2, 3], [1, [[4, 5, 6]]]]"}});
  void* handles = nullptr;
  ASSERT_EQ(ZelArrayAlloc(1, 4, 1, &handles), 0);
  static_cast<uint32_t*>(handles)[0] = 5;
  const int32_t values[2] = {3, 4};
  ZelModelitem item{};
  ZelFeatureErrors errors{};
  EXPECT_EQ(ZelFeatureSketchedCreate_clnt(1, 2, values, 2, handles, &item, nullptr), ZEL_TK_BAD_INPUTS);
  scripted::Script script;
  script.replies = {bytes[1]};
  int got = 0;
  {
    scripted::ScriptedPeer peer(&script);
    got = ZelFeatureSketchedCreate_clnt(1, 2, values, 2, handles, &item, &errors);
  }
  EXPECT_EQ(got, -4);
  EXPECT_EQ(script.sent, std::vector<std::string>{bytes[0]});
  EXPECT_EQ(item.id, 2);
  ASSERT_EQ(errors.count, 1);
  ASSERT_NE(errors.items, nullptr);
  const int32_t first[3] = {4, 5, 6};
  EXPECT_EQ(std::memcmp(&errors.items[0], first, sizeof first), 0);
  release_result(ZelFeatureSketchedCreate_out{0, {}, errors}, 2955);
  EXPECT_EQ(ZelArrayFree(&handles), 0);
}

// Functions the popup buttons register; never called here.
void action_fn() {}
void* const kAction = reinterpret_cast<void*>(&action_fn);

// A button's name is checked before its action is registered; a cascade
// button's address after it, so its -2 leaves the registration counted.
// A null action travels as -1.
TEST(TablePopupRows, PopupButtonsCheckBeforeOrAfterTheirRegistration) {
  int data = 0;
  using scripted::counted_slot;
  EXPECT_EQ(ZelPopupmenuButtonAdd_clnt(1, 2, nullptr, u"Label", u"Help", 3, kAction, &data), ZEL_TK_BAD_INPUTS);
  EXPECT_EQ(counted_slot(kAction, &data), -1);
  EXPECT_EQ(ZelPopupmenuCascadebuttonAdd_clnt(1, 2, "casc", u"Label", u"Help", kAction, &data, nullptr),
            ZEL_TK_BAD_INPUTS);
  const int slot = counted_slot(kAction, &data);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(callback_registry_use_count(slot), 1);
  const std::vector<std::string> bytes = scripted::oracle(
      {{"int, int, xdr_char_str_transcode, wstr, wstr, int, handle",
        "[1, 2, [\"casc\"], \"Label\", \"Help\", " + std::to_string(slot) + ", 0]"},
       {"enum, int", "[0, 44]"},
       {"cstr, cstr, int, handle", R"(["dlg", "tbl", -1, 0])"},
       {"enum", "[0]"}});
  scripted::Script script;
  script.replies = {bytes[1], bytes[3]};
  int32_t id = kUntouched;
  int cascade = 0;
  int focus = 0;
  {
    scripted::ScriptedPeer peer(&script);
    cascade = ZelPopupmenuCascadebuttonAdd_clnt(1, 2, "casc", u"Label", u"Help", kAction, &data, &id);
    focus = ZelUITableFocusinActionSet_clnt("dlg", "tbl", nullptr, &data);
  }
  EXPECT_EQ(std::make_pair(cascade, focus), std::make_pair(0, 0));
  EXPECT_EQ(id, 44);
  EXPECT_EQ(callback_registry_use_count(slot), 2);
  EXPECT_EQ(script.sent, (std::vector<std::string>{bytes[0], bytes[2]}));
  while (callback_registry_use_count(slot) > 0) callback_registry_release(slot);
}

// The save is a blocking call: a missing buffer leaves the state alone, the
// state is 1 during the call and 0 after it, also after a failed one; the
// whole path buffer comes back.
TEST(TablePopupRows, FileSaveBlocksDuringItsCall) {
  const std::vector<std::string> bytes = scripted::oracle(
      {{"wstr, wtext, array(wtext), array(wtext), wstr, wstr", R"(["Save", "line", null, null, "/w", "a.prt"])"},
       {"enum, wtext", R"([0, "/w/a.prt"])"}});
  char16_t path[261];
  set_blocking_call_state(7, 0);
  EXPECT_EQ(ZelFileSave_clnt(u"Save", u"line", nullptr, nullptr, u"/w", u"a.prt", nullptr), ZEL_TK_BAD_INPUTS);
  EXPECT_EQ(blocking_call_value(), 7);
  set_blocking_call_state(0, 0);
  for (const std::string& reply : {bytes[1], std::string("-")}) {
    SCOPED_TRACE(reply);
    std::memset(path, 0x5a, sizeof path);
    scripted::Script script;
    script.replies = {reply};
    const int got = scripted::call_blocking(
        script, [&] { return ZelFileSave_clnt(u"Save", u"line", nullptr, nullptr, u"/w", u"a.prt", path); });
    EXPECT_EQ(scripted::g_blocking_during, 1);
    EXPECT_EQ(blocking_call_value(), 0);
    EXPECT_EQ(script.sent, std::vector<std::string>{bytes[0]});
    EXPECT_EQ(got, reply == "-" ? ZEL_TK_COMM_ERROR : 0);
    EXPECT_EQ(path[0], reply == "-" ? 0x5a5a : u'/');
    EXPECT_EQ(path[260], 0x5a5a);  // the buffer's 260 characters, no more
  }
}

}  // namespace tablepopup
