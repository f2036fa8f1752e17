// The stubs whose bodies go beyond their rows, carried below call_client:
// every request is compared with the oracle's bytes and every reply is the
// oracle's packing. LeakSanitizer sees a reply's array that is not freed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "rtlcore/xar.h"
#include "zelmarshal/zel_xdr_gen1_rows.h"
#include "zelmarshal/zel_xdr_records.h"
#include "zelstubs/zel_hand_entries.h"
#include "zelstubs/zel_hand_stubs.h"
#include "zelstubs/zel_session_start.h"
#include "zel_gen_records.h"
#include "zel_stub_clnt.h"
#include "zelstubs/zel_stub_engine.h"
#include "scripted_peer.h"

namespace handstubs {

using scripted::oracle;
using scripted::Script;
using scripted::ScriptedPeer;

using scripted::Exchange;

using Case = scripted::CallCase;

constexpr int kInvalidType = -18;
constexpr int kNotFound = -28;
const char* const kStatusInt = "xdr_ZelStatusInt";
const char* const kText = "xdr_ZelStatusMessageText";
const char* const kMessage = "wchar[40], vector(char, 81), xdr_VarArgList";

// The exchanges of a message key found at once with the format given.
Exchange find_key(const std::string& key, const std::string& format) {
  return {200, "string", "[\"" + key + "\"]", "xdr_msg_find_out",
          "[" + std::to_string(format.size()) + ", \"" + format + "\"]"};
}

// A value list of ten slots: the count, then the slots given, then type 0.
std::string arg_list(int count, std::vector<std::string> slots) {
  slots.resize(10, "[0, null]");
  std::string out = "[" + std::to_string(count) + ", [";
  for (size_t i = 0; i < slots.size(); ++i) out += (i ? ", " : "") + slots[i];
  return out + "]]";
}

std::string ascii(const char16_t* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out += static_cast<char>(*text);
  return out;
}

void run_cases(const std::vector<Case>& cases) { scripted::run_call_cases(cases); }

TEST(HandStubs, MenusCountTheirLists) {
  int32_t menu = -1;
  const char* names[] = {"File", "Edit", "", "Never"};
  const char* unended[] = {"File", nullptr};
  const char16_t* strings[] = {u"a", u"b", u"c", u"", u"d"};
  const char16_t* help[] = {u"ha", u""};
  char16_t** selected = nullptr;
  int32_t count = -1;
  int32_t result = -1;
  set_frnpgm_text_paths(u"/opt/zelvo/bin/zelvo", u"/opt/zelvo", 0);
  const std::string dir = ascii(get_frnpgm_menus_dir());
  EXPECT_EQ(dir, "/opt/zelvo/text/menus");
  const char names3[2][32] = {"one", "two"};
  const char labels[2][81] = {"One", "Two"};
  const char helps[2][81] = {"first", "second"};
  const std::string group = R"(["Tools", "Pick", 2, [["one"], ["two"]], [["One"], ["Two"]], [["first"], ["second"]], "go", 1, 9, )";
  const char* const radiogrp = "vector(char, 32), vector(char, 32), int, [if 3>0: counted(xdr_char32_transcode, n=3), "
                               "counted(xdr_char81_transcode, n=3), counted(xdr_char81_transcode, n=3)], "
                               "xdr_ZelCmdString, enum, handle, wtext";
  const char* const add = "wstr, int, xdr_ZelAnnotationReference";
  run_cases({
      {"two names and an empty one: a count of 3",
       {{1195, "int, counted(xdr_ZelCmdString, n=1) [2, 1]", R"([3, ["File", "Edit", ""]])", kStatusInt, "[0, 7]"}},
       [&] { return ZelCompoundmenuCreate_clnt(names, &menu); }, 0, [&] { EXPECT_EQ(menu, 7); }},
      {"a list ended by a null pointer sends no null; -4 with the output written",
       {{1195, "int, counted(xdr_ZelCmdString, n=1) [2, 1]", R"([1, ["File"]])", kStatusInt, "[-4, 8]"}},
       [&] { return ZelCompoundmenuCreate_clnt(unended, &menu); }, -4, [&] { EXPECT_EQ(menu, 8); }},
      {"not carried: -11, the output untouched",
       {{1195, "int, counted(xdr_ZelCmdString, n=1) [2, 1]", R"([3, ["File", "Edit", ""]])", "-", ""}},
       [&] { return ZelCompoundmenuCreate_clnt(names, &menu); }, ZEL_TK_COMM_ERROR, [&] { EXPECT_EQ(menu, 8); }},
      {"three strings and an empty one: 4; a null help list: 0",
       {{1210, "wchar[32], counted(wstr), int, counted(wstr)", R"(["Pick", ["a", "b", "c", ""], 2, []])",
         "enum, int, again(2), counted(wstr, n=2) [1, 4, 2]", R"([0, 2, 2, ["b", "c"]])"}},
       [&] { return ZelMenuStringsSelect_clnt(u"Pick", strings, 2, nullptr, &selected, &count); }, 0,
       [&] {
         ASSERT_EQ(count, 2);
         ASSERT_NE(selected, nullptr);
         EXPECT_EQ(ascii(selected[0]) + ascii(selected[1]), "bc");
         ZelMenuStringsSelect_out held{0, selected, count};
         xdr_ZelMenuStringsSelect_out(zel_xdr_free_stream(), &held);
       }},
      {"a help list counted the same; no place for the strings: they are released",
       {{1210, "wchar[32], counted(wstr), int, counted(wstr)", R"(["Pick", ["a", "b", "c", ""], 1, ["ha", ""]])",
         "enum, int, again(2), counted(wstr, n=2) [1, 4, 2]", R"([-3, 1, 1, ["a"]])"}},
       [&] { return ZelMenuStringsSelect_clnt(u"Pick", strings, 1, help, nullptr, &count); }, -3,
       [&] { EXPECT_EQ(count, 1); }},
      {"menu file: the client's menus directory goes with it",
       {{1185, "xdr_ZelMenuFileArgs", R"(["main", "tools.mnu", 0, [")" + dir + "\"]]", kStatusInt, "[0, 12]"}},
       [&] { return ZelMenuFileRegister_clnt("main", "tools.mnu", &result); }, 0, [&] { EXPECT_EQ(result, 12); }},
      {"auxiliary menu file: a name of 40 characters arrives as 31, the result may be null",
       {{1186, "xdr_ZelMenuFileArgs", R"(["main", "abcdefghijklmnopqrstuvwxyz01234", 0, [")" + dir + "\"]]",
         kStatusInt, "[-1, 13]"}},
       [&] { return ZelMenuAuxfileRegister_clnt("main", "abcdefghijklmnopqrstuvwxyz0123456789ABCD", nullptr); },
       -1, nullptr},
      {"menu from strings: one count, a null title sent empty",
       {{1482, "xdr_ZelMenuFromStringsRegister_in", R"(["main", "", 4, ["a", "b", "c", ""], 1, ["a", "b", "c", ""], 1, ["a", "b", "c", ""]])",
         "enum, int", "[0, 5]"}},
       [&] { return ZelMenuFromStringsRegister_clnt("main", nullptr, strings, strings, strings, &result); }, 0,
       [&] { EXPECT_EQ(result, 5); }},
      {"menu from strings: a null menu name, nothing sent", {},
       [&] { return ZelMenuFromStringsRegister_clnt(nullptr, u"T", strings, strings, strings, &result); },
       ZEL_TK_BAD_INPUTS, nullptr},
      {"radio group without a message file: nothing registered, an empty name",
       {{1500, radiogrp, group + "\"\"]", "enum", "[0]"}},
       [&] { return ZelMenubarmenuRadiogrpAdd_clnt("Tools", "Pick", 2, names3, labels, helps, "go", 1, 9, nullptr); },
       0, nullptr},
      {"radio group: its message file registered first (already: -5)",
       {{215, add, R"(["menu.txt", 0, [0, 0]])", "int", "[105]"},
        {1500, radiogrp, group + "\"menu.txt\"]", "enum", "[2]"}},
       [&] { return ZelMenubarmenuRadiogrpAdd_clnt("Tools", "Pick", 2, names3, labels, helps, "go", 1, 9, u"menu.txt"); },
       2, nullptr},
      {"radio group: a registration that fails ends it",
       {{215, add, R"(["menu.txt", 0, [0, 0]])", "int", "[9]"}},
       [&] { return ZelMenubarmenuRadiogrpAdd_clnt("Tools", "Pick", 2, names3, labels, helps, "go", 1, 9, u"menu.txt"); },
       -24, nullptr},
      {"radio group: a null group name, nothing sent", {},
       [&] { return ZelMenubarmenuRadiogrpAdd_clnt("Tools", nullptr, 2, names3, labels, helps, "go", 1, 9, nullptr); },
       ZEL_TK_BAD_INPUTS, nullptr},
  });
  set_frnpgm_text_paths(u"", u"", -2);
}

TEST(HandStubs, AttachmentsByType) {
  const double point[3] = {1, 2, 3};
  uint32_t attach = 0;
  const char* const rec = "xdr_ZelDtlattachAlloc_in";
  run_cases({
      {"type 1: the point", {{1939, rec, "[1, 5, [1, 2, 3], null, 0]", "enum, handle", "[0, 44]"}},
       [&] { return ZelDtlattachAlloc_clnt(1, 5, point, 0, &attach); }, 0, [&] { EXPECT_EQ(attach, 44u); }},
      {"type 2 with a null point: carried, the item", {{1939, rec, "[2, 5, null, null, 7]", "enum, handle", "[-4, 45]"}},
       [&] { return ZelDtlattachAlloc_clnt(2, 5, nullptr, 7, &attach); }, -4, [&] { EXPECT_EQ(attach, 45u); }},
      {"type 4: both", {{1939, rec, "[4, 5, null, [1, 2, 3], 7]", "enum, handle", "[0, 46]"}},
       [&] { return ZelDtlattachAlloc_clnt(4, 5, point, 7, &attach); }, 0, [&] { EXPECT_EQ(attach, 46u); }},
      {"type 3: -18, nothing sent", {}, [&] { return ZelDtlattachAlloc_clnt(3, 5, point, 7, &attach); }, kInvalidType,
       nullptr},
      {"type 4 without an item: -2", {}, [&] { return ZelDtlattachAlloc_clnt(4, 5, point, 0, &attach); },
       ZEL_TK_BAD_INPUTS, nullptr},
      {"type 1 without a point: -2", {}, [&] { return ZelDtlattachAlloc_clnt(1, 5, nullptr, 7, &attach); },
       ZEL_TK_BAD_INPUTS, nullptr},
      {"no place for the attachment: -2", {}, [&] { return ZelDtlattachAlloc_clnt(2, 5, nullptr, 7, nullptr); },
       ZEL_TK_BAD_INPUTS, [&] { EXPECT_EQ(attach, 46u); }},
      {"an analysis type of null functions: -1 for each, nothing registered",
       {{1820, "xdr_ZelAnalysisTypeRegister_in", "[\"thickness\", " + [] {
           std::string s;
           for (int i = 0; i < 13; ++i) s += i ? ", 4294967295" : "4294967295";
           return s;
         }() + "]", "enum", "[-3]"}},
       [&] {
         ZelAnalysisTypeBlock block{};
         std::memcpy(block.name, u"thickness", sizeof u"thickness");
         return ZelAnalysisTypeRegister_clnt(&block);
       },
       -3, nullptr},
      {"an analysis type without its block: -2", {}, [&] { return ZelAnalysisTypeRegister_clnt(nullptr); },
       ZEL_TK_BAD_INPUTS, nullptr},
  });
}

// The arrays a reply brings: kept until the next call, or appended to the
// caller's array and freed.
TEST(HandStubs, ArraysKeptAndAppended) {
  const double ray[6] = {0, 0, 0, 1, 0, 0};
  uint32_t* hits = nullptr;
  int32_t count = -1;
  const char* const ray_in = "handle, double, xdr_ZelRay";
  const char* const ray_out = "int, [if 1>0: array(handle, n=1)], enum [3, 2, 1]";
  void* features = xar_alloc(0, sizeof(int32_t), 1);
  const int32_t first = 3;
  xar_append(&features, 1, &first);
  void* surfaces = xar_alloc(0, sizeof(uint32_t), 1);
  const char* const same_out = "int, array(handle, n=1), enum [2, 1, 3]";
  run_cases({
      {"ray: the reply's array handed out",
       {{1138, ray_in, "[2, 0.5, [[0, 0, 0], [1, 0, 0]]]", ray_out, "[2, [5, 6], 0]"}},
       [&] { return ZelSolidRayIntersectionCompute_clnt(2, 0.5, ray, &hits, &count); }, 0,
       [&] {
         ASSERT_EQ(count, 2);
         EXPECT_EQ(xar_count(&hits), 2);
         EXPECT_EQ(hits[0] + hits[1], 11u);
       }},
      {"ray again: the first array freed, the second kept",
       {{1138, ray_in, "[2, 0.25, [[0, 0, 0], [1, 0, 0]]]", ray_out, "[1, [8], -4]"}},
       [&] { return ZelSolidRayIntersectionCompute_clnt(2, 0.25, ray, &hits, &count); }, -4,
       [&] {
         ASSERT_EQ(count, 1);
         EXPECT_EQ(hits[0], 8u);
       }},
      {"ray without a count address: -2", {}, [&] { return ZelSolidRayIntersectionCompute_clnt(2, 0, ray, &hits, nullptr); },
       ZEL_TK_BAD_INPUTS, nullptr},
      {"failed features appended to the caller's array", {{1327, "handle", "[4]", "enum, array(int)", "[0, [7, 9]]"}},
       [&] { return ZelSolidFailedFeatsList_clnt(4, &features); }, 0,
       [&] {
         ASSERT_EQ(xar_count(&features), 3);
         EXPECT_EQ(static_cast<int32_t*>(features)[2], 9);
       }},
      {"failed features with a null address: -2 after the call",
       {{1327, "handle", "[4]", "enum, array(int)", "[0, [7]]"}},
       [&] { return ZelSolidFailedFeatsList_clnt(4, nullptr); }, ZEL_TK_BAD_INPUTS, nullptr},
      {"same surfaces: a count of 0 leaves the array alone",
       {{1316, "handle, handle", "[1, 2]", same_out, "[0, [], 0]"}},
       [&] { return ZelSurfaceSameSrfsFind_clnt(1, 2, &surfaces, &count); }, 0,
       [&] {
         EXPECT_EQ(count, 0);
         EXPECT_EQ(xar_count(&surfaces), 0);
       }},
      {"same surfaces: appended, the status at offset 8",
       {{1316, "handle, handle", "[1, 2]", same_out, "[2, [21, 22], -5]"}},
       [&] { return ZelSurfaceSameSrfsFind_clnt(1, 2, &surfaces, &count); }, -5,
       [&] {
         EXPECT_EQ(count, 2);
         ASSERT_EQ(xar_count(&surfaces), 2);
         EXPECT_EQ(static_cast<uint32_t*>(surfaces)[1], 22u);
       }},
      {"same surfaces: a null array address, nothing sent", {},
       [&] { return ZelSurfaceSameSrfsFind_clnt(1, 2, nullptr, &count); }, ZEL_TK_BAD_INPUTS, nullptr},
  });
  xar_free(&features);
  xar_free(&surfaces);
}

TEST(HandStubs, SlotsLeadersAndReferences) {
  ZelExtdataClass owner{};
  owner.owner = 7;
  std::memcpy(owner.name, u"cls", sizeof u"cls");
  ZelExtdataSlot slot{};
  void* leaders = xar_alloc(0, sizeof(uint32_t), 1);
  const uint32_t two[2] = {3, 4};
  xar_append(&leaders, 2, two);
  void* references = xar_alloc(0, sizeof(ZelExtRefInfo), 1);
  void* kept_references = references;
  const double point[3] = {1, 2, 3};
  const char16_t* strings[] = {u"a", u"b"};
  uint32_t removed = 0;
  run_cases({
      {"a slot named: the name sent with the class",
       {{1069, "xdr_ZelExtdataSlotCreate_in", R"([[7, "cls"], [1, "slot"]])", "xdr_ZelExtdataSlot, enum [2, 1]",
         R"([[[7, "cls"], "slot", 3], 0])"}},
       [&] { return ZelExtdataSlotCreate_clnt(&owner, u"slot", &slot); }, 0,
       [&] {
         EXPECT_EQ(slot.id, 3);
         EXPECT_EQ(slot.name[0], u's');
         ASSERT_NE(slot.owner_class, nullptr);
         EXPECT_EQ(slot.owner_class->owner, 7u);
         xdr_ZelExtdataSlot(zel_xdr_free_stream(), &slot);
       }},
      {"a slot without a name: none sent",
       {{1069, "xdr_ZelExtdataSlotCreate_in", R"([[7, "cls"], null])", "xdr_ZelExtdataSlot, enum [2, 1]",
         R"([[null, "", 4], -4])"}},
       [&] { return ZelExtdataSlotCreate_clnt(&owner, nullptr, &slot); }, -4, [&] { EXPECT_EQ(slot.id, 4); }},
      {"a slot without a class: -1, nothing sent", {}, [&] { return ZelExtdataSlotCreate_clnt(nullptr, u"s", &slot); },
       -1, nullptr},
      {"leaders with a status: not freed", {{1810, "array(handle)", "[[3, 4]]", "enum", "[-4]"}},
       [&] { return ZelGtolleadersFree_clnt(static_cast<uint32_t*>(leaders)); }, -4,
       [&] { EXPECT_EQ(xar_count(&leaders), 2); }},
      {"leaders not carried: not freed", {{1810, "array(handle)", "[[3, 4]]", "-", ""}},
       [&] { return ZelGtolleadersFree_clnt(static_cast<uint32_t*>(leaders)); }, ZEL_TK_COMM_ERROR, nullptr},
      {"leaders after status 0: freed", {{1810, "array(handle)", "[[3, 4]]", "enum", "[0]"}},
       [&] { return ZelGtolleadersFree_clnt(static_cast<uint32_t*>(leaders)); }, 0, nullptr},
      {"references: a null address, nothing sent", {}, [&] { return ZelExtRefInfoFree_clnt(nullptr); },
       ZEL_TK_BAD_INPUTS, nullptr},
      {"references with a status: the caller's array kept", {{1579, "tagged(xdr_ZelExtRefInfo)", "[[]]", "enum", "[-4]"}},
       [&] { return ZelExtRefInfoFree_clnt(&references); }, -4, [&] { EXPECT_EQ(references, kept_references); }},
      {"a removal: the second point never travels",
       {{1525, "handle, pnt3, int, [if 3>0: counted(wstr, n=3)] [1, 2, 4, 3]", R"([5, [1, 2, 3], 2, ["a", "b"]])",
         "enum, handle", "[0, 9]"}},
       [&] { return ZelClcmdElemRemove_clnt(5, strings, 2, point, nullptr, &removed); }, 0,
       [&] { EXPECT_EQ(removed, 9u); }},
      {"a removal without its point: -2", {},
       [&] { return ZelClcmdElemRemove_clnt(5, strings, 2, nullptr, point, &removed); }, ZEL_TK_BAD_INPUTS, nullptr},
  });
  if (references != nullptr) xar_free(&references);
}

TEST(HandStubs, MessagesTakeTheirFormat) {
  int32_t number = 42;
  const char16_t* word = u"w";
  char16_t buffer[90];
  std::fill(std::begin(buffer), std::end(buffer), u'x');
  const std::string file = R"(["msg.txt", 0, [0, 0]])";
  const char* const add = "wstr, int, xdr_ZelAnnotationReference";
  const std::string unknown_key = R"(["nokey"])";
  run_cases({
      {"highest index 2: a count of 3, the slot between and those after of type 0",
       {find_key("greet", "%0d and %2w"),
        {1273, kMessage, R"(["msg.txt", "greet", )" + arg_list(3, {"[1, 42]", "[0, null]", R"([3, "w"])"}) + "]", "enum", "[0]"}},
       [&] { return ZelMessageDisplay_clnt(u"msg.txt", "greet", &number, nullptr, word); }, 0, nullptr},
      {"the public entry hands its variable arguments on: the same request",
       {find_key("greet", "%0d and %2w"),
        {1273, kMessage, R"(["msg.txt", "greet", )" + arg_list(3, {"[1, 42]", "[0, null]", R"([3, "w"])"}) + "]", "enum", "[-4]"}},
       [&] { return ZelMessageDisplay(u"msg.txt", "greet", &number, nullptr, word); }, -4, nullptr},
      {"an unknown key: the file registered, asked again, -28, nothing displayed",
       {{200, "string", unknown_key, "xdr_msg_find_out", "[0]"},
        {215, add, file, "int", "[0]"},
        {200, "string", unknown_key, "xdr_msg_find_out", "[0]"}},
       [&] { return ZelMessageDisplay_clnt(u"msg.txt", "nokey"); }, kNotFound, nullptr},
      {"to a buffer: an unknown key leaves it empty",
       {{200, "string", unknown_key, "xdr_msg_find_out", "[0]"},
        {215, add, file, "int", "[0]"},
        {200, "string", unknown_key, "xdr_msg_find_out", "[0]"}},
       [&] { return ZelMessageToBuffer_clnt(buffer, u"msg.txt", "nokey"); }, kNotFound,
       [&] {
         EXPECT_EQ(buffer[0], 0);
         EXPECT_EQ(buffer[1], u'x');
       }},
      {"to a buffer: 81 characters of the text, whatever the status",
       {find_key("count", "%0d items"),
        {1274, kMessage, R"(["msg.txt", "count", )" + arg_list(1, {"[1, 42]"}) + "]",
         kText, R"([-3, "42 items"])"}},
       [&] { return ZelMessageToBuffer_clnt(buffer, u"msg.txt", "count", &number); }, -3,
       [&] {
         EXPECT_EQ(ascii(buffer), "42 items");
         EXPECT_EQ(buffer[80], 0);
         EXPECT_EQ(buffer[81], u'x');
       }},
      {"to a buffer through the public entry: the same request and text",
       {find_key("count", "%0d items"),
        {1274, kMessage, R"(["msg.txt", "count", )" + arg_list(1, {"[1, 42]"}) + "]", kText, R"([0, "42 items"])"}},
       [&] {
         std::fill(std::begin(buffer), std::end(buffer), u'x');
         return ZelMessageToBuffer(buffer, u"msg.txt", "count", &number);
       },
       0, [&] { EXPECT_EQ(ascii(buffer), "42 items"); }},
      {"to a null buffer: -2, nothing sent", {}, [&] { return ZelMessageToBuffer_clnt(nullptr, u"msg.txt", "count"); },
       ZEL_TK_BAD_INPUTS, nullptr},
      {"clear: 1 when carried", {{1275, nullptr, "", "none", "[]"}}, [] { return ZelMessageClear_clnt(); }, 1, nullptr},
      {"clear: 0 when not", {{1275, nullptr, "", "-", ""}}, [] { return ZelMessageClear_clnt(); }, 0, nullptr},
      {"a string read of 10: exactly 10 characters",
       {{1278, "int", "[10]", kText, R"([0, "hello"])"}},
       [&] {
         std::fill(std::begin(buffer), std::end(buffer), u'x');
         return ZelMessageStringRead_clnt(10, buffer);
       },
       0,
       [&] {
         EXPECT_EQ(ascii(buffer), "hello");
         EXPECT_EQ(buffer[9], 0);
         EXPECT_EQ(buffer[10], u'x');
       }},
      {"a password read: the status comes back with the text",
       {{1279, "int", "[3]", kText, R"([-3, "pw"])"}}, [&] { return ZelMessagePasswordRead_clnt(3, buffer); }, -3,
       [&] { EXPECT_EQ(ascii(buffer), "pw"); }},
      {"a string read into a null buffer: -2", {}, [&] { return ZelMessageStringRead_clnt(3, nullptr); },
       ZEL_TK_BAD_INPUTS, nullptr},
  });
}

// Every record of a row the engine runs fits the frames it lays them in.
TEST(HandStubs, EngineRecordsFitTheirFrames) {
  int count = 0;
  const zel_stub_desc* rows = zel_stub_rows(&count);
  std::vector<int> too_large;
  for (int i = 0; i < count; ++i) {
    if ((rows[i].flags & ZEL_STUB_HAND) != 0) continue;
    for (int k = 0; k < zel_gen_row_count; ++k) {
      const zel_gen_row& r = zel_gen_rows[k];
      if (r.number == rows[i].number && r.size > (r.direction == 'A' ? ZEL_STUB_ARGUMENT_FRAME : ZEL_STUB_RESULT_FRAME)) too_large.push_back(r.number);
    }
  }
  EXPECT_EQ(too_large, std::vector<int>{});
}

// Rows told in full whose bodies are their rows' own run in the engine.
TEST(HandStubs, RowsToldInFullRunAsRows) {
  void* points = xar_alloc(0, 3 * sizeof(double), 1);
  const double three[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
  xar_append(&points, 3, three);
  void* counts = xar_alloc(0, sizeof(int32_t), 1);
  const int32_t two[2] = {2, 1};
  xar_append(&counts, 2, two);
  void* segments = xar_alloc(0, sizeof(int32_t), 1);
  const int32_t first = 1;
  xar_append(&segments, 1, &first);
  void* texts = nullptr;
  const ZelModelitem cell{1, 2, 0};
  int32_t handle = -1;
  char16_t names[4][32];
  std::memset(names, 0x11, sizeof names);
  void* char_names = nullptr;
  void* wide_names = nullptr;
  double value = 0;
  uint32_t mold_handle = 0;
  const std::u16string hundred(100, u'v');
  const std::string eighty = "\"" + std::string(80, 'v') + "\"";
  const char* const mold = "enum, handle, wtext, wtext, wtext, wtext, tagged+(xdr_ZelAppName), tagged+(wtext), double";
  run_cases({
      {"a variable text of 100 characters sends its first 80",
       {{2075, "path, path", "[" + eighty + ", \"x\"]", "enum, handle", "[0, 12]"}},
       [&] { return ZelDtlvartextAlloc_clnt(hundred.c_str(), u"x", &handle); }, 0, [&] { EXPECT_EQ(handle, 12); }},
      {"polylines: the arrays and their number, no status",
       {{1225, "xdr_ZelGraphicsMultiPolylinesDraw_in", "[2, [2, 1], 3, [[0, 0, 0], [1, 1, 1], [2, 2, 2]]]", "none",
         "[]"}},
       [&] { return ZelGraphicsMultiPolylinesDraw_clnt(points, counts, 2); }, 0, nullptr},
      {"polylines without their counts: -2, nothing sent", {},
       [&] { return ZelGraphicsMultiPolylinesDraw_clnt(points, nullptr, 2); }, ZEL_TK_BAD_INPUTS, nullptr},
      {"segments appended to the caller's array",
       {{1850, "handle, int", "[3, 4]", "enum, tagged+(int)", "[0, [2, 3]]"}},
       [&] { return ZelAutodrillSegmentGet_clnt(3, 4, &segments); }, 0,
       [&] {
         ASSERT_EQ(xar_count(&segments), 3);
         EXPECT_EQ(static_cast<int32_t*>(segments)[2], 3);
       }},
      {"cell text: a null array address, nothing sent", {},
       [&] { return ZelDwgtableCelltextGet_clnt(&cell, 3, 4, 5, nullptr); }, ZEL_TK_BAD_INPUTS, nullptr},
      {"cell text: the lines in the caller's array",
       {{2164, "item, int, int, enum", "[[1, 2, 0], 3, 4, 5]", "enum, array(wstr)", R"([-4, ["ab", "c"]])"}},
       [&] { return ZelDwgtableCelltextGet_clnt(&cell, 3, 4, 5, &texts); }, -4,
       [&] {
         ASSERT_NE(texts, nullptr);
         ASSERT_EQ(xar_count(&texts), 2);
         EXPECT_EQ(ascii(static_cast<char16_t**>(texts)[1]), "c");
         ZelDwgtableCelltextGet_out held{0, static_cast<char16_t**>(texts)};
         api_result_dispatch(zel_xdr_free_stream(), &held, 2164);
       }},
      {"mold base: names of 32 characters, the arrays, the double",
       {{1733, "handle", "[6]", mold, R"([-4, 7, "a", "b", "c", "d", [], [], 2.5])"}},
       [&] {
         return ZelMoldbaseParamsGet_clnt(6, &mold_handle, names[0], names[1], nullptr, names[3], &char_names,
                                          &wide_names, &value);
       },
       -4,
       [&] {
         EXPECT_EQ(mold_handle, 7u);
         EXPECT_EQ(ascii(names[0]) + ascii(names[1]) + ascii(names[3]), "abd");
         EXPECT_EQ(names[2][0], 0x1111);
         EXPECT_EQ(value, 2.5);
       }},
  });
  xar_free(&points);
  xar_free(&counts);
  xar_free(&segments);
  if (char_names != nullptr) xar_free(&char_names);
  if (wide_names != nullptr) xar_free(&wide_names);
}

}  // namespace handstubs
