// Object-area stubs whose bodies go beyond their rows, and rows whose blocks
// or arrays the oracle sweep leaves out, carried below call_client: every
// request is judged by the oracle's bytes and every reply is the oracle's
// packing. LeakSanitizer sees what a reply allocated and nobody released.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "rtlcore/xar.h"
#include "zelconn/zel_blocking.h"
#include "zelmarshal/zel_callback_registry.h"
#include "zelmarshal/zel_peer_version.h"
#include "zelmarshal/zel_xdr_composite.h"
#include "zelmarshal/zel_xdr_older.h"
#include "zelmarshal/zel_xdr_records.h"
#include "zelstubs/zel_object_stubs.h"
#include "zel_gen_records.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace objectbodies {

using scripted::Exchange;
using scripted::ScriptedPeer;

using Case = scripted::CallCase;

void run_cases(const std::vector<Case>& cases) { scripted::run_call_cases(cases); }

// An extensible array of handles holding values.
void* handles(std::vector<uint32_t> values) {
  void* a = xar_alloc(0, sizeof(uint32_t), 4);
  if (!values.empty()) xar_append(&a, static_cast<int>(values.size()), values.data());
  return a;
}
std::vector<uint32_t> held(void* a) {
  const auto* v = static_cast<const uint32_t*>(a);
  return a == nullptr ? std::vector<uint32_t>{} : std::vector<uint32_t>(v, v + xar_count(&a));
}

// The caller's feature reference: the model item, 81 bytes of name, an id.
ZelFeatref featref() {
  ZelFeatref r{};
  r.item = {1, 2, 3};
  std::memcpy(r.text, "Ref", 4);
  r.id = 4;
  return r;
}
const char* const kFeatref = R"([[1, 2, 3], "Ref", 4])";
// The curve type's reply: the type, then the status.
const char* const kCurveType = "enum, enum [2, 1]";

TEST(ObjectRows, BodiesToldInFull) {
  double pts[3][3];
  std::memset(pts, 0x5a, sizeof pts);
  void* values = nullptr;
  ZelFeatref ref = featref();
  ZelFeatref out_ref{};
  int32_t handle = kUntouched;
  ZelModelitem item{5, 6, 7};
  ZelAsmcomppath path{};
  char name81[81] = {};
  std::memcpy(name81, "Ref", 4);
  run_cases({
      {"a point alone: one call, no type query",
       {{551, "handle, double", "[7, 0.5]", "pnt3, pnt3, pnt3, enum [4, 1, 2, 3]",
         "[[1, 2, 3], [4, 5, 6], [7, 8, 9], 0]"}},
       [&] { return ZelCurveXyzdataEval_clnt(7, 0.5, pts[0], nullptr, nullptr); }, 0,
       [&] {
         EXPECT_EQ(pts[0][2], 3.0);
         EXPECT_EQ(std::memcmp(&pts[1][0], "\x5a\x5a\x5a\x5a", 4), 0);
       }},
      {"a derivative on a curve of type 41: -9 after the type query",
       {{554, "handle", "[7]", kCurveType, "[41, 0]"}},
       [&] { return ZelCurveXyzdataEval_clnt(7, 0.5, pts[0], pts[1], nullptr); }, ZEL_TK_NOT_IMPLEMENTED, nullptr},
      {"a derivative on another curve: the query, then the evaluation",
       {{554, "handle", "[7]", kCurveType, "[2, 0]"},
        {551, "handle, double", "[7, 0.25]", "pnt3, pnt3, pnt3, enum [4, 1, 2, 3]",
         "[[1, 2, 3], [4, 5, 6], [7, 8, 9], -4]"}},
       [&] { return ZelCurveXyzdataEval_clnt(7, 0.25, nullptr, nullptr, pts[2]); }, -4,
       [&] { EXPECT_EQ(pts[2][0], 7.0); }},
      {"three values appended to the caller's two",
       {{634, "handle", "[9]", "enum, array(handle)", "[0, [7, 8, 9]]"}},
       [&] {
         values = handles({1, 2});
         return ZelElementValuesGet_clnt(9, &values);
       },
       0, [&] { EXPECT_EQ(held(values), (std::vector<uint32_t>{1, 2, 7, 8, 9})); }},
      {"a reply without values leaves the array",
       {{634, "handle", "[9]", "enum, array(handle)", "[-4, null]"}}, [&] { return ZelElementValuesGet_clnt(9, &values); },
       -4,
       [&] {
         EXPECT_EQ(held(values), (std::vector<uint32_t>{1, 2, 7, 8, 9}));
         xar_free(&values);
       }},
      {"children: the caller's count sent, the reply appended",
       {{768, "handle, handle, int, [if 3>0: array(handle, n=3)]", "[3, 4, 1, [1]]", "enum, int, handle, handle",
         "[0, 2, 5, 6]"}},
       [&] {
         values = handles({1});
         return ZelElementChildrenGet_clnt(3, 4, &values);
       },
       0, [&] { EXPECT_EQ(held(values), (std::vector<uint32_t>{1, 5, 6})); }},
      {"an element's array appended to in place",
       {{771, "handle, handle", "[3, 4]", "tagged+(handle), enum [2, 1]", "[[7, 8], 0]"}},
       [&] { return ZelElementArrayGet_clnt(3, 4, &values); }, 0,
       [&] {
         EXPECT_EQ(held(values), (std::vector<uint32_t>{1, 5, 6, 7, 8}));
         xar_free(&values);
       }},
      {"a path array with bytes written past its end: -2, nothing sent",
       {},
       [&] {
         values = xar_alloc(2, 8, 4);
         xar_shrink(&values, 1);
         static_cast<unsigned char*>(values)[8] = 1;  // a stray byte behind the last element
         return ZelElempathDataGet_clnt(3, &values);
       },
       ZEL_TK_BAD_INPUTS,
       [&] {
         static_cast<unsigned char*>(values)[8] = 0;
         xar_free(&values);
       }},
      {"a path array held by a null variable: -2", {}, [&] { return ZelElempathDataGet_clnt(3, &values); },
       ZEL_TK_BAD_INPUTS, nullptr},
      {"a feature reference made from an item and a name copied whole",
       {{567, "ref(item), vector(char, 81), int", "[[1, [5, 6, 7]], \"Ref\", 3]", "xdr_ZelFeatref, enum [2, 1]",
         std::string("[") + kFeatref + ", 0]"}},
       [&] { return ZelFeatrefInit_clnt(&item, name81, 3, &out_ref); }, 0,
       [&] {
         EXPECT_EQ(out_ref.item.owner, 3u);
         EXPECT_STREQ(out_ref.text, "Ref");
         EXPECT_EQ(out_ref.id, 4);
       }},
      {"the selection of a reference copied whole",
       {{571, "xdr_ZelFeatref", kFeatref, "handle, enum [2, 1]", "[12, 0]"}},
       [&] { return ZelFeatrefSelectionGet_clnt(&ref, &handle); }, 0, [&] { EXPECT_EQ(handle, 12); }},
      {"the solid of a reference sent by reference",
       {{573, "xdr_ZelFeatrefRef", std::string("[[1, ") + kFeatref + "]]", "handle, enum [2, 1]", "[13, -4]"}},
       [&] { return ZelFeatrefSolidGet_clnt(&ref, &handle); }, -4, [&] { EXPECT_EQ(handle, 13); }},
      {"a null table sends the length 0 and no identifier",
       {{732, "handle, int, [if 2>0: vector(int, n=2)] [1, 3, 2]", "[7, 0, null]", "compath, enum [2, 1]",
         "[[7, 1, [10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]], 0]"}},
       [&] { return ZelAsmcomppathInit_clnt(7, nullptr, 3, &path); }, 0,
       [&] {
         EXPECT_EQ(path.owner, 7u);
         EXPECT_EQ(path.table_num, 1);
         EXPECT_EQ(path.comp_id_table[0], 10);
       }},
      {"the reply's parameter copied back over the caller's",
       {{606, "pointer(xdr_ZelParameter), name", R"([[1, "Old", [0, 9]], "New"])", "xdr_ZelParameter, enum [2, 1]",
         R"([[1, "New", [0, 9]], 0])"}},
       [&] {
         static ZelParameter p{};
         p.type = 1;
         std::memcpy(p.name, u"Old", 8);
         p.owner.type = 0;
         p.owner.who.handle = 9;
         const int got = ZelParameterRename_clnt(&p, u"New");
         EXPECT_EQ(std::u16string(p.name), u"New");
         return got;
       },
       0, nullptr},
      {"a plot file's name cut to 39 characters, the options copied whole",
       {{1251, "handle, [>252001470: wchar[40] | name], xdr_ZelPlotOptions",
         "[3, \"" + std::string(39, 'p') + "\", [[\"Pltr\"], 1, [1, 2], 2, 0.5, 3, [0, 0], 4, [0, 1], 5, 6, 7]]", "enum",
         "[-4]"}},
       [&] {
         ZelPlotOptions options{};
         std::memcpy(options.plotter, "Pltr", 5);
         options.type = 1;
         options.size[0] = 1;
         options.size[1] = 2;
         options.units = 2;
         options.scale = 0.5;
         options.quality = 3;
         options.pens = 4;
         options.range[1] = 1;
         options.flags[0] = 5;
         options.flags[1] = 6;
         options.flags[2] = 7;
         const std::u16string name(45, u'p');
         return ZelPlotfileWrite_clnt(3, name.c_str(), &options);
       },
       -4, nullptr},
      {"a plot without options: -2", {}, [&] { return ZelPlotfileWrite_clnt(3, u"p", nullptr); }, ZEL_TK_BAD_INPUTS,
       nullptr},
      {"model data copied whole, also when asked for nothing",
       {{597, "handle", "[4]", "xdr_ZelMdldata, enum [2, 1]", R"([["Gear", "prt", "/parts", "1", "Gear part", 2, 3], 0])"},
        {597, "handle", "[4]", "xdr_ZelMdldata, enum [2, 1]", R"([["Gear", "prt", "/parts", "1", "Gear part", 2, 3], -4])"}},
       [&] {
         static unsigned char data[908];
         const int first = ZelMdlDataGet_clnt(4, data);
         EXPECT_EQ(data[0], 'G');
         EXPECT_EQ(data[160], 'p');  // the type after the name's 80 characters
         return first + ZelMdlDataGet_clnt(4, nullptr);
       },
       -4, nullptr},
      {"the chosen file's path copied whole",
       {{1352, "wstr, wstr, array(wtext), array(wtext[32]), [>=252004131 and <=259999999 or >=262004111: wstr], wstr",
         R"(["Open", "*.prt", null, null, "/dir", "sel"])", "enum, wtext", R"([0, "/dir/gear.prt"])"}},
       [&] {
         static char16_t chosen[260];
         std::memset(chosen, 0x5a, sizeof chosen);
         const int got = ZelFileOpen_clnt(u"Open", u"*.prt", nullptr, nullptr, u"/dir", u"sel", chosen);
         EXPECT_EQ(std::u16string(chosen), u"/dir/gear.prt");
         return got;
       },
       0, nullptr},
      {"a file dialog without a path buffer: -2", {},
       [&] { return ZelFileOpen_clnt(u"Open", u"*.prt", nullptr, nullptr, u"/dir", u"sel", nullptr); },
       ZEL_TK_BAD_INPUTS, nullptr},
      {"feature inputs freed: 1 when carried", {{653, "handle", "[5]", "none", "[]"}},
       [&] { return ZelFeatinputFreeAllElems_clnt(5); }, 1, nullptr},
      {"tool inputs freed: 0 when not carried", {{817, "handle", "[5]", "-", ""}},
       [&] { return ZelToolinputFreeAllElems_clnt(5); }, 0, nullptr},
      {"the modeler question answered by the reply's field", {{1330, nullptr, "", "enum", "[1]"}},
       [&] { return ZelIsQXModeler_clnt(); }, 1, nullptr},
      {"the modeler question without a session: no", {{1330, nullptr, "", "-", ""}},
       [&] { return ZelIsQXModeler_clnt(); }, 0, nullptr},
  });
}

// A substitution's identifiers fill at most the record's table of 25: more
// are refused by the record (its request cannot be encoded), nothing overrun.
TEST(ObjectRows, SubstitutionKeepsToItsTable) {
  int32_t ids[30] = {};
  ZelModelitem item{5, 6, 7};
  unsigned char substitution[sizeof(ZelSubstitution)];
  std::memset(substitution, 0x5a, sizeof substitution);
  scripted::Script script;
  {
    ScriptedPeer peer(&script);
    EXPECT_EQ(ZelSubstitutionInit_clnt(1, 30, ids, &item, substitution), ZEL_TK_COMM_ERROR);
    EXPECT_EQ(ZelSubstitutionInit_clnt(1, 2, ids, nullptr, substitution), ZEL_TK_BAD_INPUTS);
  }
  EXPECT_EQ(script.sent, std::vector<std::string>{"ERR"});
  EXPECT_EQ(substitution[0], 0x5a);
}

// The check-out refuses a name of 32 characters or more only for the
// sessions whose version code asks it.
TEST(ObjectRows, CheckOutTestsTheSessionsVersion) {
  char16_t names[1][40] = {};
  for (int i = 0; i < 32; ++i) names[0][i] = u'A';
  const int32_t ids[1] = {5};
  const std::string request = "[1, \"Model\", 1, [\"" + std::string(32, 'A') + "\"], 1, [5], 0]";
  const char* const record = "enum, wtext[32], int, counted(wtext[40], n=3), int, [if 5=1: counted(int, n=3)], int";
  const auto check_out = [&] { return ZelObjModelsCheckOut_clnt(1, u"Model", 1, names, ids, 0); };
  parse_version_info("21", "1999370");
  run_cases({{"version 211999370: -2, nothing sent", {}, check_out, ZEL_TK_BAD_INPUTS, nullptr}});
  parse_version_info("23", "1999391");
  run_cases({{"version 231999391: sent", {{1454, record, request, "enum", "[0]"}}, check_out, 0, nullptr},
             {"a null name: -2 first", {}, [&] { return ZelObjModelsCheckOut_clnt(1, nullptr, 1, names, ids, 0); },
              ZEL_TK_BAD_INPUTS, nullptr}});
  parse_version_info("0", "180000");
}

// The tool's error list is the stub's: valid until the next call releases
// it, also when the caller did not take it (LeakSanitizer holds the rest).
TEST(ObjectRows, ToolCreateHoldsItsErrorList) {
  ZelTool tool{};
  tool.name[0] = u'T';
  tool.owner = 9;
  ZelFeatureErrors errors{};
  const char* const reply = "xdr_ZelTool, enum, xdr_ZelFeatureErrors [2, 1, 3]";
  run_cases({
      {"the reply's tool copied back, its errors handed over",
       {{812, "xdr_ZelToolArgs", R"([["T", 9], 4])", reply, R"([["U", 9], -4, [2, [[1, 2, 3], [4, 5, 6]]]])"}},
       [&] { return ZelToolCreate_clnt(&tool, 4, &errors); }, -4,
       [&] {
         EXPECT_EQ(tool.name[0], u'U');
         ASSERT_EQ(errors.count, 2);
         EXPECT_EQ(errors.items[1].level, 6);
       }},
      {"a second call releases the first list; without a third parameter the list stays held",
       {{812, "xdr_ZelToolArgs", R"([["U", 9], 4])", reply, R"([["U", 9], 0, [1, [[7, 8, 9]]]])"}},
       [&] { return ZelToolCreate_clnt(&tool, 4, nullptr); }, 0, nullptr},
      {"a null tool: -2, the held list kept", {}, [&] { return ZelToolCreate_clnt(nullptr, 4, &errors); },
       ZEL_TK_BAD_INPUTS, nullptr},
      {"the next call releases it",
       {{812, "xdr_ZelToolArgs", R"([["U", 9], 4])", reply, R"([["U", 9], 0, [0, null]])"}},
       [&] { return ZelToolCreate_clnt(&tool, 4, &errors); }, 0, [&] { EXPECT_EQ(errors.count, 0); }},
      {"a redefinition's list held likewise",
       {{813, "xdr_ZelToolArgs", R"([["U", 9], 4])", "enum, xdr_ZelFeatureErrors [2, 1]", "[0, [1, [[1, 1, 1]]]]"}},
       [&] { return ZelToolRedefine_clnt(&tool, 4, &errors); }, 0, [&] { EXPECT_EQ(errors.items[0].id, 1); }},
      {"a redefined manufacturing feature's list is the caller's, released when not taken",
       {{655, "ref(compath), ref(item), handle",
         "[[1, [7, 0, [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]]], [1, [5, 6, 7]], 3]",
         "enum, xdr_ZelFeatureErrors [2, 1]", "[0, [1, [[1, 1, 1]]]]"}},
       [&] {
         ZelAsmcomppath path{};
         path.owner = 7;
         ZelModelitem item{5, 6, 7};
         return ZelMfgFeatureRedefine_clnt(&path, &item, 3, nullptr);
       },
       0, nullptr},
  });
}

// Functions the stubs register; never called here.
void first_fn() {}
void second_fn() {}
void* const kFirst = reinterpret_cast<void*>(&first_fn);
void* const kSecond = reinterpret_cast<void*>(&second_fn);

// The blocking state and the registry as the session saw them.
int g_blocking = -1;
int g_first_uses = -1;
void* g_data = nullptr;
int noting_peer(int function, void* arguments, zel_record_dispatch argument_dispatch, void* result,
                zel_record_dispatch result_dispatch) {
  g_blocking = blocking_call_value();
  g_first_uses = callback_registry_use_count(scripted::counted_slot(kFirst, g_data));
  return scripted::scripted_peer(function, arguments, argument_dispatch, result, result_dispatch);
}

// One call through the noting peer against replies packed by the oracle.
template <class Call>
int noted_call(scripted::Script& script, Call call) {
  scripted::g_script = &script;
  int got = 0;
  {
    scripted::PeerSeam seam(noting_peer);
    zel_gen_register_rows();
    got = call();
  }
  scripted::g_script = nullptr;
  return got;
}

std::string idx(int index) { return std::to_string(static_cast<uint32_t>(index)); }

// The selection registers its block's three functions for good (a null one
// travels as -1), blocks for the call and restores the state either way;
// the cross-section visit keeps its registration and sends its data word.
TEST(ObjectRows, SelectionAndCrossSectionsKeepTheirRegistrations) {
  int data = 0;
  g_data = &data;
  const ZelSelectCallbacks block{{kFirst, nullptr, kSecond}, &data};
  uint32_t* picked = nullptr;
  int32_t count = kUntouched;
  const std::vector<std::string> replies = scripted::oracle(
      {{"int, [if 1>0: array(handle, n=1)], enum [3, 1, 2]", "[2, [7, 8], 0]"}, {"-", ""}, {"enum", "[0]"},
       {"enum", "[0]"}});
  scripted::Script select;
  select.replies = {replies[0], replies[1]};
  EXPECT_EQ(noted_call(select, [&] { return ZelSelect_clnt("opt", 2, nullptr, &block, 5, 6, &picked, &count); }), 0);
  EXPECT_EQ(g_blocking, 1);
  EXPECT_EQ(blocking_call_value(), 0);
  const int first = scripted::counted_slot(kFirst, &data);
  const int second = scripted::counted_slot(kSecond, &data);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  EXPECT_EQ(callback_registry_use_count(first), 1);  // kept after the call
  EXPECT_EQ(count, 2);
  ASSERT_NE(picked, nullptr);
  EXPECT_EQ(picked[1], 8u);
  void* array = picked;
  xar_free(&array);
  // not carried: -11, the state restored, outputs untouched
  picked = nullptr;
  count = kUntouched;
  EXPECT_EQ(noted_call(select, [&] { return ZelSelect_clnt("opt", 2, nullptr, nullptr, 5, 6, &picked, &count); }),
            ZEL_TK_COMM_ERROR);
  EXPECT_EQ(blocking_call_value(), 0);
  EXPECT_EQ(count, kUntouched);
  EXPECT_EQ(picked, nullptr);
  const std::string select_record =
      "xdr_ZelCmdString, int, array(handle), pointer(xdr_ZelHandleTriple), handle, handle [1, 2, 3, 5, 6, 4]";
  EXPECT_EQ(select.sent,
            scripted::oracle({{select_record, "[\"opt\", 2, null, [" + idx(first) + ", " + idx(-1) + ", " +
                                                  idx(second) + "], 5, 6]"},
                              {select_record, "[\"opt\", 2, null, null, 5, 6]"}}));
  // the cross-section visit: the same index twice, two more uses
  scripted::Script xsec;
  xsec.replies = {replies[2], replies[3]};
  const int before = callback_registry_use_count(first);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(noted_call(xsec, [&] { return ZelSolidXsecVisit_clnt(5, kFirst, &data); }), 0);
  EXPECT_EQ(callback_registry_use_count(first), before + 2);
  const std::string word = std::to_string(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&data)));
  const std::string xsec_request = scripted::oracle({{"handle, int, handle", "[5, " + idx(first) + ", " + word + "]"}})[0];
  EXPECT_EQ(xsec.sent, (std::vector<std::string>{xsec_request, xsec_request}));
}

// Solids and assembly representations: a handle in the records of sessions
// from version code 180000, an old reference {type code, number} below it,
// made from the model's type text and solid identifier and looked up by
// name and type text.
TEST(ObjectRows, OlderSessionsNameModelsByReference) {
  char16_t assembly[66] = {};
  std::copy_n(u"ASSY", 5, assembly);
  uint32_t model = kUntouched;
  const char* const retrieve = "[>=272005281: wtext | name], name, pointer(xdr_ZelSimprepdata)";
  parse_version_info("0", "180000");
  run_cases({
      {"a solid's handle from the reply, no further call",
       {{608, "name, enum", R"(["BOLT", 2])", "handle, enum", "[77, -4]"}},
       [&] { return ZelSolidInit_clnt(u"BOLT", 2, &model); }, -4, [&] { EXPECT_EQ(model, 77u); }},
      {"a solid without a name: -2", {}, [&] { return ZelSolidInit_clnt(nullptr, 2, &model); }, ZEL_TK_BAD_INPUTS,
       nullptr},
      {"a solid without its output: -2", {}, [&] { return ZelSolidInit_clnt(u"BOLT", 2, nullptr); },
       ZEL_TK_BAD_INPUTS, nullptr},
      {"a solid displayed by its handle", {{616, "handle", "[5]", "enum", "[0]"}},
       [] { return ZelSolidDisplay_clnt(5); }, 0, nullptr},
      {"a representation retrieved, an empty name for none",
       {{917, retrieve, R"(["ASSY", "", null])", "handle, enum", "[9, 0]"}},
       [&] { return ZelAssemblySimprepRetrieve_clnt(assembly, nullptr, nullptr, &model); }, 0,
       [&] { EXPECT_EQ(model, 9u); }},
      {"a representation whose output is null: called, nothing written",
       {{917, retrieve, R"(["ASSY", "Rep", null])", "handle, enum", "[9, -4]"}},
       [&] { return ZelAssemblySimprepRetrieve_clnt(assembly, u"Rep", nullptr, nullptr); }, -4, nullptr},
      {"a representation without its assembly: -2", {},
       [&] { return ZelAssemblySimprepRetrieve_clnt(nullptr, u"Rep", nullptr, &model); }, ZEL_TK_BAD_INPUTS,
       nullptr},
  });
  parse_version_info("0", "179999");
  run_cases({
      {"a part of solid identifier 14 displayed as {2, 7}",
       {{49, "handle", "[14]", "inplace(wstr, 80), int", R"(["PRT", 1])"},
        {447, "handle", "[14]", "int", "[14]"},
        {616, "handle, enum, int", "[1, 2, 7]", "enum", "[0]"}},
       [] { return ZelSolidDisplay_clnt(14); }, 0, nullptr},
      {"an assembly of solid identifier 15 displayed as {1, 7}",
       {{49, "handle", "[15]", "inplace(wstr, 80), int", R"(["ASM", 1])"},
        {447, "handle", "[15]", "int", "[15]"},
        {616, "handle, enum, int", "[1, 1, 7]", "enum", "[0]"}},
       [] { return ZelSolidDisplay_clnt(15); }, 0, nullptr},
      {"a drawing displayed as {-1, -1}",
       {{49, "handle", "[16]", "inplace(wstr, 80), int", R"(["DRW", 1])"},
        {616, "handle, enum, int", "[1, -1, -1]", "enum", "[0]"}},
       [] { return ZelSolidDisplay_clnt(16); }, 0, nullptr},
      {"a type text of 79 characters: neither part nor assembly, read whole",
       {{49, "handle", "[17]", "inplace(wstr, 80), int", "[\"" + std::string(79, 'T') + "\", 1]"},
        {616, "handle, enum, int", "[1, -1, -1]", "enum", "[0]"}},
       [] { return ZelSolidDisplay_clnt(17); }, 0, nullptr},
      {"no solid: the reference travels as absent", {{616, "handle", "[0]", "enum", "[0]"}},
       [] { return ZelSolidDisplay_clnt(0); }, 0, nullptr},
      {"a solid's reply {1, 8}: looked up by its name as an assembly",
       {{608, "name, enum", R"(["BOLT", 2])", "enum, int, enum", "[1, 8, -4]"},
        {50, "wstr, wstr", R"(["BOLT", "ASM"])", "handle", "[88]"}},
       [&] { return ZelSolidInit_clnt(u"BOLT", 2, &model); }, -4, [&] { EXPECT_EQ(model, 88u); }},
      {"a reply of type code 0: looked up with an empty type text",
       {{917, retrieve, R"(["ASSY", "", null])", "enum, int, enum", "[0, 3, 0]"},
        {50, "wstr, wstr", R"(["ASSY", ""])", "handle", "[0]"}},
       [&] { return ZelAssemblySimprepRetrieve_clnt(assembly, nullptr, nullptr, &model); }, 0,
       [&] { EXPECT_EQ(model, 0u); }},
  });
  parse_version_info("0", "180000");
}

// The session hand-off's model stubs: -2 only for the pointers their rows
// reject; the others go as they are (a null name as an empty one) or, for
// outputs, are skipped, and records no caller takes are released.
TEST(ObjectRows, HandOffStubsRejectOnlyTheirRows) {
  char16_t name[66];
  std::fill_n(name, 66, u'm');
  name[65] = 0;
  const std::string name_json = "\"" + std::string(65, 'm') + "\"";
  uint32_t model = kUntouched;
  int32_t returned = kUntouched;
  int32_t last = kUntouched;
  ZelVrmlObject* records = nullptr;
  ZelVrmlObject sent[2] = {};
  for (int i = 0; i < 2; ++i) {
    sent[i].names[0][0] = static_cast<char16_t>(u'a' + i);
    sent[i].values[0] = 10 + i;
  }
  const char* const objects = "int, [if 1>0: counted(xdr_ZelVrmlObject, n=1)]";
  const std::string objects_json = R"([2, [["a", "", "", 10, 0, 0, null], ["b", "", "", 11, 0, 0, null]]])";
  const char* const reply = "int, [if 1>0: counted(xdr_ZelVrmlObjectData, n=1)], int, enum [4, 1, 2, 3]";
  const std::string reply_json = R"([2, [["x", "", "", 1, 2, 0, null], ["y", "", "", 3, 4, 0, null]], 9, -4])";
  const auto reset = [&] { model = returned = last = kUntouched; };
  run_cases({
      {"a model retrieved by its 66 characters",
       {{594, "path[66], enum", "[" + name_json + ", 2]", "handle, enum [2, 1]", "[77, -4]"}},
       [&] { return ZelMdlRetrieve_clnt(name, 2, &model); }, -4, [&] { EXPECT_EQ(model, 77u); }},
      {"a model retrieved without a name: an empty one goes",
       {{594, "path[66], enum", R"(["", 1])", "handle, enum [2, 1]", "[5, 0]"}},
       [&] { return ZelMdlRetrieve_clnt(nullptr, 1, &model); }, 0, [&] { EXPECT_EQ(model, 5u); }},
      {"a model retrieved into a null output: -2, nothing sent", {},
       [&] { return ZelMdlRetrieve_clnt(name, 2, nullptr); }, ZEL_TK_BAD_INPUTS, nullptr},
      {"a retrieve not carried: -11, the output untouched", {{594, "path[66], enum", "[" + name_json + ", 2]", "-", ""}},
       [&] {
         reset();
         return ZelMdlRetrieve_clnt(name, 2, &model);
       },
       ZEL_TK_COMM_ERROR, [&] { EXPECT_EQ(model, static_cast<uint32_t>(kUntouched)); }},
      {"the current model: no argument record", {{598, nullptr, "", "handle, enum [2, 1]", "[6, -4]"}},
       [&] { return ZelMdlCurrentGet_clnt(&model); }, -4, [&] { EXPECT_EQ(model, 6u); }},
      {"the current model into a null output: -2, nothing sent", {},
       [&] { return ZelMdlCurrentGet_clnt(nullptr); }, ZEL_TK_BAD_INPUTS, nullptr},
      {"a macro's text sent", {{1211, "[>209739: wstr | wchar[256]]", R"(["~ Command `ProCmdRegen`"])", "enum", "[-4]"}},
       [&] { return ZelMacroLoad_clnt(u"~ Command `ProCmdRegen`"); }, -4, nullptr},
      {"a macro without a text is sent, not refused",
       {{1211, "[>209739: wstr | wchar[256]]", "[null]", "enum", "[0]"}},
       [&] { return ZelMacroLoad_clnt(nullptr); }, 0, nullptr},
      {"object records sent, the returned ones the caller's", {{1062, objects, objects_json, reply, reply_json}},
       [&] { return ZelVrmlUpdateObjList_clnt(2, sent, &returned, &records, &last); }, -4,
       [&] {
         EXPECT_EQ(returned, 2);
         EXPECT_EQ(last, 9);
         ASSERT_NE(records, nullptr);
         EXPECT_EQ(records[1].names[0][0], u'y');
         EXPECT_EQ(records[1].values[1], 4);
         ZelVrmlUpdateObjList_out taken{0, 2, records, 0};
         xdr_ZelVrmlUpdateObjList_out(zel_xdr_free_stream(), &taken);
         records = nullptr;
       }},
      {"object records with null outputs: called, nothing written, the records released",
       {{1062, objects, objects_json, reply, reply_json}},
       [&] {
         reset();
         return ZelVrmlUpdateObjList_clnt(2, sent, nullptr, nullptr, nullptr);
       },
       -4, [&] { EXPECT_EQ(returned, kUntouched); }},
      {"only the last int taken", {{1062, objects, objects_json, reply, reply_json}},
       [&] { return ZelVrmlUpdateObjList_clnt(2, sent, nullptr, nullptr, &last); }, -4,
       [&] {
         EXPECT_EQ(last, 9);
         EXPECT_EQ(returned, kUntouched);
       }},
      {"object records not carried: -11, the outputs untouched", {{1062, objects, objects_json, "-", ""}},
       [&] {
         reset();
         return ZelVrmlUpdateObjList_clnt(2, sent, &returned, &records, &last);
       },
       ZEL_TK_COMM_ERROR,
       [&] {
         EXPECT_EQ(returned, kUntouched);
         EXPECT_EQ(last, kUntouched);
         EXPECT_EQ(records, nullptr);
       }},
  });
}

}  // namespace objectbodies
