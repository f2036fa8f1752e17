// Rows of the newest functions and of the union-frame batch: each call is
// carried below call_client and judged by the oracle's bytes of records
// written out here field by field; the checks come first, optional outputs
// are skipped, outputs are written whatever the status, records by value
// travel word for word, and the variants (registrations, array frees, the
// blocking bracket, the plot-driver context) keep their state as the rows say.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zelconn/zel_blocking.h"
#include "zelmarshal/zel_callback_registry.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_records.h"
#include "zelstubs/zel_message_stubs.h"
#include "zelstubs/zel_session_start.h"
#include "zel_gen_records.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

// The local array entries (zelapi/zel_local.h, whose status names the
// launcher's header declares as well).
int ZelArrayAlloc(int count, int size, int growth, void** out);
int ZelArrayFree(void** array);

namespace latestrows {

struct Vars {
  Vars() { std::memset(this, 0x5a, sizeof *this); }
  double d[16];
  int32_t i;
  int32_t h;
  char16_t text[400];
  void* arr[6];
  ZelModelitem item;
  unsigned char block[72];
};

void nothing(Vars&) {}

// Frees the arrays a reply left in the caller's variables.
void free_arrays(Vars& v, int n) {
  for (int k = 0; k < n; ++k) EXPECT_EQ(ZelArrayFree(&v.arr[k]), 0);
}

using Case = scripted::RowCase<Vars>;

const char16_t kShortPath[] = u"vault/a.asm";

TEST(LatestRows, EachGroupCarriesItsRecords) {
  const std::vector<Case> cases = {
      {"intensity without an output: -2, nothing sent",
       [](Vars&) { return ZelTextureplacementIntensityGet_clnt(7, nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       nothing},
      {"intensity: the double copied with an error status",
       [](Vars& v) { return ZelTextureplacementIntensityGet_clnt(7, &v.d[0]); }, "handle", "[7]", "enum, double",
       "[-4, 2.5]", -4, [](Vars& v) { EXPECT_EQ(v.d[0], 2.5); }},
      {"clearance without its second output: the others copied",
       [](Vars& v) { return ZelFitClearanceCompute_clnt(1, 2, 3, 4, 5, 6, 7, &v.d[0], nullptr, &v.i, &v.d[8]); },
       "handle, enum, handle, enum, enum, handle, enum", "[1, 2, 3, 4, 5, 6, 7]",
       "enum, double, double, enum, vector(double, 6)", "[0, 1.5, 9.5, 3, [1, 2, 3, 4, 5, 6]]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.d[0], 1.5);
         EXPECT_EQ(v.i, 3);
         EXPECT_EQ(std::vector<double>(v.d + 8, v.d + 14), std::vector<double>({1, 2, 3, 4, 5, 6}));
         double untouched = 0;
         std::memset(&untouched, 0x5a, sizeof untouched);
         EXPECT_EQ(std::memcmp(&v.d[1], &untouched, sizeof untouched), 0);
         EXPECT_EQ(std::memcmp(&v.d[14], &untouched, sizeof untouched), 0);
       }},
      {"exposed refresh: no parameters, no argument record", [](Vars&) { return ZelUIExposedRefresh_clnt(); },
       "none", "", "enum", "[-4]", -4, nothing},
      {"active section: outputs only, no argument record",
       [](Vars& v) { return ZelSectionActiveGet_clnt(&v.h); }, "none", "", "enum, handle", "[0, 9]", 0,
       [](Vars& v) { EXPECT_EQ(v.h, 9); }},
      {"matrix set without a matrix: sent as absent",
       [](Vars&) { return ZelFeatureD3elemMatrixSet_clnt(3, nullptr); }, "handle, pointer(matrix)", "[3, null]",
       "enum", "[0]", 0, nothing},
      {"matrix set: the sixteen doubles behind their flag",
       [](Vars& v) {
         for (int k = 0; k < 16; ++k) v.d[k] = k + 0.5;
         return ZelFeatureD3elemMatrixSet_clnt(3, v.d);
       },
       "handle, pointer(matrix)",
       "[3, [[0.5, 1.5, 2.5, 3.5], [4.5, 5.5, 6.5, 7.5], [8.5, 9.5, 10.5, 11.5], [12.5, 13.5, 14.5, 15.5]]]", "enum",
       "[0]", 0, nothing},
      {"matrix get without an output: the call made, nothing copied",
       [](Vars&) { return ZelFeatureD3elemMatrixGet_clnt(3, nullptr); }, "handle", "[3]", "enum, matrix",
       "[0, [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]]", 0, nothing},
      {"texture placement free of no handle: sent as absent",
       [](Vars&) { return ZelTextureplacementFree_clnt(nullptr); }, "pointer(handle)", "[null]", "enum", "[0]", 0,
       nothing},
      {"texture placement free: the handle behind its pointer",
       [](Vars& v) {
         v.h = 12;
         return ZelTextureplacementFree_clnt(&v.h);
       },
       "pointer(handle)", "[12]", "enum", "[0]", 0, nothing},
      {"relink without a buffer: -2, nothing sent", [](Vars&) { return ZelVktRelink_clnt(4, 1, nullptr); }, "-", "",
       "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"relink: the buffer read to its terminator, never past it",
       [](Vars&) {
         // exactly as long as its text: a read of 260 characters would leave it
         auto path = std::make_unique<char16_t[]>(sizeof kShortPath / 2);
         std::memcpy(path.get(), kShortPath, sizeof kShortPath);
         return ZelVktRelink_clnt(4, 1, path.get());
       },
       "handle, int, wtext[260]", R"([4, 1, "vault/a.asm"])", "enum", "[0]", 0, nothing},
      {"view name: the whole field of 32 characters",
       [](Vars& v) { return ZelViewNameGet_clnt(4, v.text); }, "handle", "[4]", "enum, wtext[32]",
       R"([-4, "Front"])", -4,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.text), u"Front");
         EXPECT_EQ(v.text[31], 0);
         EXPECT_EQ(v.text[32], 0x5a5a);
       }},
      {"command information: six arrays of fixed texts",
       [](Vars& v) {
         return ZelRtFtCommandsInfoGet_clnt(&v.arr[0], &v.arr[1], &v.arr[2], &v.arr[3], &v.arr[4], &v.arr[5]);
       },
       "none", "",
       "enum, array(charbuf[32]), array(charbuf[81]), array(charbuf[81]), array(charbuf[81]), array(charbuf[81]), "
       "array(wtext[40])",
       R"([0, ["cmd", "two"], ["a"], ["b"], ["c"], [], ["Label"]])", 0,
       [](Vars& v) {
         ASSERT_NE(v.arr[0], nullptr);
         EXPECT_STREQ(static_cast<const char*>(v.arr[0]) + 32, "two");
         EXPECT_STREQ(static_cast<const char*>(v.arr[3]), "c");
         ASSERT_NE(v.arr[5], nullptr);
         EXPECT_EQ(std::u16string(static_cast<const char16_t*>(v.arr[5])), u"Label");
         for (int k = 0; k < 6; ++k) {
           if (v.arr[k] != nullptr) {
             EXPECT_EQ(ZelArrayFree(&v.arr[k]), 0);
           }
         }
       }},
      {"cavity layout models: names in slots of 180 characters",
       [](Vars& v) { return ZelCavitylayoutModelMdlnamesGet_clnt(5, &v.arr[0]); }, "handle", "[5]",
       "enum, array(wtext[180])", R"([0, ["m1.prt", "m2.prt"]])", 0,
       [](Vars& v) {
         ASSERT_NE(v.arr[0], nullptr);
         EXPECT_EQ(std::u16string(static_cast<const char16_t*>(v.arr[0]) + 180), u"m2.prt");
         free_arrays(v, 1);
       }},
      {"verify with two outputs skipped: the third copied",
       [](Vars& v) { return ZelVktVerify_clnt(2, nullptr, nullptr, nullptr, &v.arr[1], nullptr); },
       "handle, array(int), array(wtext[260])", "[2, null, null]",
       "enum, array(wtext[40]), array(wtext[40]), array(wtext[40])", R"([0, ["x"], ["y"], ["z"]])", 0,
       [](Vars& v) {
         ASSERT_NE(v.arr[1], nullptr);
         EXPECT_EQ(std::u16string(static_cast<const char16_t*>(v.arr[1])), u"y");
         EXPECT_EQ(ZelArrayFree(&v.arr[1]), 0);
         const void* unchanged = nullptr;
         std::memset(&unchanged, 0x5a, sizeof unchanged);
         EXPECT_EQ(v.arr[0], unchanged);
       }},
      {"copy area: rectangle and point word for word after the names",
       [](Vars&) { return ZelTKUICopyArea_clnt("dlg", "da", ZelTKUIRect{1, 2, 3, 4}, ZelTKUIPoint{5, 6}); },
       "cstr, cstr, int, int, int, int, int, int", R"(["dlg", "da", 1, 2, 3, 4, 5, 6])", "enum", "[0]", 0,
       nothing},
      {"draw arc: the arc's eight ints after its two strings",
       [](Vars&) {
         return ZelTKUIDrawArc_clnt("dlg", "da", ZelTKUIArc{{10, 20, 30, 40}, {50, 60}, {70, 80}});
       },
       "cstr, cstr, int, int, int, int, int, int, int, int", R"(["dlg", "da", 10, 20, 30, 40, 50, 60, 70, 80])",
       "enum", "[0]", 0, nothing},
      {"component rectangle: copied whole",
       [](Vars& v) { return ZelTKUIGetComponentRect_clnt("dlg", "pb", v.block); }, "cstr, cstr",
       R"(["dlg", "pb"])", "enum, int, int, int, int", "[0, 1, 2, 30, 40]", 0,
       [](Vars& v) {
         int32_t rect[4];
         std::memcpy(rect, v.block, sizeof rect);
         EXPECT_EQ(std::vector<int32_t>(rect, rect + 4), std::vector<int32_t>({1, 2, 30, 40}));
         EXPECT_EQ(v.block[16], 0x5a);
       }},
      {"parallel section: the section record and the item",
       [](Vars& v) { return ZelXsecParallelCreate_clnt(3, u"A", 2, 1.5, v.block, &v.item); },
       "handle, wstr, int, double", R"([3, "A", 2, 1.5])", "enum, {wtext[32], handle}, item",
       R"([-4, ["XSEC-A", 77], [1, 2, 3]])", -4,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(v.block)), u"XSEC-A");
         uint32_t owner = 0;
         std::memcpy(&owner, v.block + 64, sizeof owner);
         EXPECT_EQ(owner, 77u);
         EXPECT_EQ(v.block[68], 0x5a);
         EXPECT_EQ(v.item.id, 2);
       }},
      {"an area's colour: the record copied as its type is laid out",
       [](Vars& v) { return ZelElementEcadAreaZelColorGet_clnt(6, v.block); }, "handle", "[6]",
       "enum, enum, double, double, double", "[-4, 2, 0.25, 0.5, 0.75]", -4,
       [](Vars& v) {
         ZelColor colour{};
         std::memcpy(&colour, v.block, sizeof colour);
         EXPECT_EQ(colour.method, 2);
         EXPECT_EQ(std::vector<double>(colour.value.rgb, colour.value.rgb + 3), std::vector<double>({0.25, 0.5, 0.75}));
         EXPECT_EQ(v.block[sizeof colour], 0x5a);
       }},
      {"spec-driven pipeline: 81 words by value, the line stock skipped",
       [](Vars& v) {
         ZelPipingSpecParams spec{};
         const char16_t* names[] = {u"SPEC", u"SIZE", u"SCHED", u"MAT"};
         for (int k = 0; k < 4; ++k) std::memcpy(spec.names[k], names[k], 2 * (std::u16string(names[k]).size() + 1));
         spec.type = 1;
         std::memcpy(spec.extra, u"X1", sizeof u"X1");
         return ZelPipelineSpecDrivenCreate_clnt(2, spec, u"P1", u"", u"", 0, u"mnem", 8, nullptr, &v.item, &v.h);
       },
       "handle, wtext[32], wtext[32], wtext[32], wtext[32], enum, wtext[32], wstr, wstr, wstr, enum, wstr, handle",
       R"([2, "SPEC", "SIZE", "SCHED", "MAT", 1, "X1", "P1", "", "", 0, "mnem", 8])",
       "enum, wtext[32], handle, item, handle", R"([0, "STOCK", 3, [4, 5, 6], 21])", 0,
       [](Vars& v) {
         EXPECT_EQ(v.item.id, 5);
         EXPECT_EQ(v.h, 21);
       }},
      {"external data: the value the word points to, sent by the type and length given",
       [](Vars& v) {
         v.i = 99;
         return ZelExtdataSlotWithIdWrite_clnt(nullptr, 5, 1, 4, u"id", &v.i);
       },
       "pointer(xdr_ZelExtdataSlot), int, int, int, wstr, int", R"([null, 5, 1, 4, "id", 99])", "enum", "[0]", 0,
       nothing},
      {"backup references: the table of 25 ints behind its flag, one list skipped",
       [](Vars& v) {
         int32_t table[25];
         for (int k = 0; k < 25; ++k) table[k] = k + 1;
         return ZelMdlBackupReferenceInfoGet_clnt(3, 2, table, 7, 8, nullptr, &v.arr[1]);
       },
       "handle, int, pointer(vector(int, 25)), int, int",
       "[3, 2, [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25], 7, 8]",
       "enum, array(wtext[180]), array(wtext[180])", R"([0, ["a.prt"], ["b.prt"]])", 0,
       [](Vars& v) {
         ASSERT_NE(v.arr[1], nullptr);
         EXPECT_EQ(std::u16string(static_cast<const char16_t*>(v.arr[1])), u"b.prt");
         EXPECT_EQ(ZelArrayFree(&v.arr[1]), 0);
       }},
      {"pipeline parameter: its name, its type and the value of that type",
       [](Vars&) {
         const ZelModelitem pipeline{1, 2, 3};
         ZelNamedParamvalue size{};
         std::memcpy(size.name, u"Size", sizeof u"Size");
         size.type = 0;
         size.value.type = 52;
         size.value.value.i_val = 7;
         return ZelPipelineParameterAdd_clnt(&pipeline, &size);
       },
       "pointer(item), pointer({wtext[32], enum, enum, int})", R"([[1, 2, 3], ["Size", 0, 52, 7]])", "enum", "[0]",
       0, nothing},
      {"segment points: arrays of points as rows of three doubles",
       [](Vars& v) { return ZelCablesegmentInfoPointsGet_clnt(9, &v.arr[0], &v.arr[1], &v.arr[2]); }, "handle",
       "[9]", "enum, array2(double, 3), array2(double, 3), array(int)",
       "[0, [[1, 2, 3], [4, 5, 6]], [[7, 8, 9]], [10, 11]]", 0,
       [](Vars& v) {
         ASSERT_NE(v.arr[0], nullptr);
         EXPECT_EQ(static_cast<const double*>(v.arr[0])[4], 5.0);
         EXPECT_EQ(static_cast<const double*>(v.arr[1])[2], 9.0);
         EXPECT_EQ(static_cast<const int32_t*>(v.arr[2])[1], 11);
         free_arrays(v, 3);
       }},
      {"model name: all 180 characters of the field, with an error status",
       [](Vars& v) { return ZelMdlMdlnameGet_clnt(5, v.text); }, "handle", "[5]", "enum, wtext[180]",
       R"([-4, "box.prt"])", -4,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.text), u"box.prt");
         EXPECT_EQ(v.text[179], 0);
         EXPECT_EQ(v.text[180], 0x5a5a);
       }},
      {"component model name: 362 characters and the int before them",
       [](Vars& v) {
         const ZelModelitem component{2, 3, 4};
         return ZelAsmcompMdlMdlnameGet_clnt(&component, &v.i, v.text);
       },
       "pointer(item)", "[[2, 3, 4]]", "enum, int, wtext[362]", R"([-3, 8, "asm.asm"])", -3,
       [](Vars& v) {
         EXPECT_EQ(v.i, 8);
         EXPECT_EQ(std::u16string(v.text), u"asm.asm");
         EXPECT_EQ(v.text[361], 0);
         EXPECT_EQ(v.text[362], 0x5a5a);
       }},
      {"balloon clean: words and eight-byte doubles in parameter order",
       [](Vars&) { return ZelBomballoonClean_clnt(1, 2, 3, 4, 0.5, 5, 1.5, 6, 2.5, 7); },
       "handle, handle, enum, enum, double, enum, double, enum, double, enum", "[1, 2, 3, 4, 0.5, 5, 1.5, 6, 2.5, 7]",
       "enum", "[0]", 0, nothing},
      {"section hatch erase: the section record behind its flag",
       [](Vars&) {
         ZelNamedOwner xsec{};
         std::memcpy(xsec.name, u"S1", sizeof u"S1");
         xsec.owner = 5;
         return ZelXsecCompXhatchErase_clnt(&xsec, 2, 3);
       },
       "pointer({wtext[32], handle}), int, handle", R"([["S1", 5], 2, 3])", "enum", "[0]", 0, nothing},
  };
  scripted::run_cases<Vars>(cases);
}

// A pointer-sized value word holding a handle's value.
const void* word(uintptr_t value) { return reinterpret_cast<const void*>(value); }

// The output file by model name hands its three value words on unchanged;
// its record sends them by the type, in the newer clients' form at every
// release (the older clients' slot order would put the int before the text).
TEST(LatestRows, OutputFileByModelNameSendsItsWordsByType) {
  static const int32_t kCount = 2;
  static const int32_t kInts[] = {3, 4};
  static const int32_t kSix = 6;
  static const int32_t kEight = 8;
  static const double kPair[] = {1.5, 2.5};
  const char* record = "xdr_ZelOutputFileMdlnameWrite_in";
  const std::vector<Case> cases = {
      {"type 28: the ints the second word counts, then a handle third",
       [](Vars&) { return ZelOutputFileMdlnameWrite_clnt(5, u"box.prt", 28, kInts, &kCount, word(1009), 9); },
       record, R"([[5, "box.prt", 28, [3, 4], 2, 1009, 9]])", "enum", "[-4]", -4, nothing},
      {"type 30: a handle and a text, then a handle third",
       [](Vars&) { return ZelOutputFileMdlnameWrite_clnt(5, u"box.prt", 30, word(1005), u"t", word(1006), 9); },
       record, R"([[5, "box.prt", 30, 1005, "t", 1006, 9]])", "enum", "[0]", 0, nothing},
      {"type 30 without its text: the two doubles behind their flag",
       [](Vars&) { return ZelOutputFileMdlnameWrite_clnt(5, u"box.prt", 30, word(1005), nullptr, kPair, 9); },
       record, R"([[5, "box.prt", 30, 1005, null, [1.5, 2.5], 9]])", "enum", "[0]", 0, nothing},
      {"another type: a text and an optional int, then a handle third",
       [](Vars&) { return ZelOutputFileMdlnameWrite_clnt(5, u"box.prt", 7, u"out.plt", &kSix, word(1008), 9); },
       record, R"([[5, "box.prt", 7, "out.plt", 6, 1008, 9]])", "enum", "[0]", 0, nothing},
      {"another type without the second: no doubles, a flag of 0",
       [](Vars&) { return ZelOutputFileMdlnameWrite_clnt(5, u"box.prt", 7, u"out.plt", nullptr, nullptr, 9); },
       record, R"([[5, "box.prt", 7, "out.plt", null, null, 9]])", "enum", "[0]", 0, nothing},
      {"type 25: the third an optional int; no name sent as absent",
       [](Vars&) { return ZelOutputFileMdlnameWrite_clnt(5, nullptr, 25, u"out.plt", &kSix, &kEight, 9); },
       record, R"([[5, null, 25, "out.plt", 6, 8, 9]])", "enum", "[0]", 0, nothing},
  };
  scripted::run_cases<Vars>(cases);
  scripted::AtRelease older(272005510);
  scripted::run_cases<Vars>(std::vector<Case>{cases[3]});
}

// The locations on a segment end: the model item by value, the locations
// (rows of one model item) copied out as an extensible array.
TEST(LatestRows, CableLocationsTakeTheirItemByValue) {
  const std::vector<Case> cases = {
      {"no output: -2, nothing sent",
       [](Vars&) { return ZelCableLocationsOnSegEndGet_clnt(ZelModelitem{2, 3, 4}, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"the item's three words, the locations back with an error status",
       [](Vars& v) { return ZelCableLocationsOnSegEndGet_clnt(ZelModelitem{2, 3, 4}, &v.arr[0]); }, "item",
       "[[2, 3, 4]]", "enum, array(item)", "[-4, [[1, 7, 8], [1, 9, 10]]]", -4,
       [](Vars& v) {
         ASSERT_NE(v.arr[0], nullptr);
         const auto* got = static_cast<const ZelModelitem*>(v.arr[0]);
         EXPECT_EQ(got[1].id, 9);
         EXPECT_EQ(got[1].owner, 10u);
         free_arrays(v, 1);
       }},
  };
  scripted::run_cases<Vars>(cases);
}

// A toolkit attribute setting as the API lays it out: index, value, kind.
struct AttrValue {
  int32_t attribute;
  ZelTKUIValue value;
  int32_t kind;
};

// The _internal toolkit functions send pointer arrays, each slot behind its
// presence flag, and return the values as an array of toolkit values.
TEST(LatestRows, AttributeListsTravelAsPointerArrays) {
  AttrValue first{};
  first.attribute = 3;
  first.value.type = 1;
  first.value.value.i_val = 42;
  void* list = nullptr;
  ASSERT_EQ(ZelArrayAlloc(2, sizeof(void*), 1, &list), 0);
  static_cast<void**>(list)[0] = &first;
  static_cast<void**>(list)[1] = nullptr;
  const std::vector<std::string> bytes =
      scripted::oracle({{"cstr, cstr, int, int, ptrs({int, {enum, int}, int})", R"(["dlg", "tbl", 1, 2, [[3, [1, 42], 0], null]])"},
                        {"enum, array({enum, int})", "[0, [[1, 7], [0, 2]]]"}});
  void* values = nullptr;
  EXPECT_EQ(scripted::carry(bytes[1], [&] { return ZelTKUICellIndexInquire_internal_clnt("dlg", "tbl", 1, 2, list, nullptr); }),
            std::make_pair(std::string("-"), static_cast<int>(ZEL_TK_BAD_INPUTS)));
  EXPECT_EQ(scripted::carry(bytes[1], [&] { return ZelTKUICellIndexInquire_internal_clnt("dlg", "tbl", 1, 2, list, &values); }),
            std::make_pair(bytes[0], 0));
  ASSERT_NE(values, nullptr);
  const auto* got = static_cast<const ZelTKUIValue*>(values);
  EXPECT_EQ(got[0].type, 1);
  EXPECT_EQ(got[0].value.i_val, 7);
  EXPECT_EQ(got[1].value.i_val, 2);
  EXPECT_EQ(ZelArrayFree(&values), 0);
  EXPECT_EQ(ZelArrayFree(&list), 0);
}

// Functions the action setters register; never called here.
void action_fn() {}
void* const kAction = reinterpret_cast<void*>(&action_fn);

// The action setter registers its function with its data and sends the
// index with 0 in the data field; the same function and data share one
// entry; a null function sends -1.
TEST(LatestRows, ActionsShareTheirRegistration) {
  int data = 0;
  const std::vector<std::string> replies = scripted::oracle({{"enum", "[-4]"}, {"enum", "[0]"}});
  const auto first = scripted::carry(replies[0], [&] { return ZelTKUIActionSet_clnt("dlg", "pb", 2, kAction, &data); });
  const int slot = scripted::counted_slot(kAction, &data);
  ASSERT_GE(slot, 0);
  const auto again = scripted::carry("-", [&] { return ZelTKUIActionSet_clnt("dlg", "pb", 2, kAction, &data); });
  EXPECT_EQ(callback_registry_use_count(slot), 2);
  const auto none = scripted::carry(replies[1], [&] { return ZelTKUIActionUnset_clnt("dlg", "pb", 2, nullptr, &data); });
  const std::vector<std::string> want = scripted::oracle(
      {{"cstr, cstr, enum, int, handle", "[\"dlg\", \"pb\", 2, " + std::to_string(slot) + ", 0]"},
       {"cstr, cstr, enum, int, handle", "[\"dlg\", \"pb\", 2, -1, 0]"}});
  EXPECT_EQ(first, std::make_pair(want[0], -4));
  EXPECT_EQ(again, std::make_pair(want[0], static_cast<int>(ZEL_TK_COMM_ERROR)));
  EXPECT_EQ(none, std::make_pair(want[1], 0));
  while (callback_registry_use_count(slot) > 0) callback_registry_release(slot);
}

// The array frees release the caller's array after a carried call through
// their own copy; a free that fails gives -1 for three of them and the
// status for the interference list; a failed call frees nothing.
TEST(LatestRows, ArraysFreedOnlyAfterACarriedCall) {
  scripted::expect_arrays_freed_after_the_call(
      {{6707, ZelImageZelarrayFree_clnt}, {6708, ZelTessellationZelarrayFree_clnt},
       {6709, ZelTextureplacementZelarrayFree_clnt}},
      ZelArrayAlloc, ZelArrayFree);
  const std::vector<std::string> bytes = scripted::oracle({{"enum", "[-4]"}, {"array(handle)", "[null]"},
                                                           {"array({handle, handle, handle})", "[null]"}});
  // an array whose header no longer marks it as one: it travels as none and its release fails
  alignas(8) unsigned char forged[16] = {2, 0, 0, 0, 'X', 1, 4, 0, 5, 0, 0, 0, 6, 0, 0, 0};
  struct {
    int function;
    int (*free_clnt)(const void*);
    size_t request;
    int want;
  } const cases[] = {{6708, ZelTessellationZelarrayFree_clnt, 1, ZEL_TK_GENERAL_ERROR},
                     {6743, ZelInterferenceInfoZelarrayFree_clnt, 2, -4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    scripted::Script script;
    script.replies = {bytes[0]};
    int got = 0;
    {
      scripted::ScriptedPeer peer(&script);
      got = c.free_clnt(forged + 8);
    }
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(script.sent, std::vector<std::string>{bytes[c.request]});
  }
}

// Opening and saving by model name are blocking calls: the bracket is open
// during the call and closed on both outcomes, before -11 is returned.
TEST(LatestRows, FileCallsCloseTheirBracket) {
  const std::vector<std::string> bytes = scripted::oracle(
      {{"wstr, wstr, array(wtext[260]), array(wtext[32]), wstr, wstr", R"(["a.prt", "/w", null, null, "", "t"])"},
       {"enum, wtext[260]", R"([0, "/w/a.prt"])"}});
  struct {
    int (*clnt)(const char16_t*, const char16_t*, const void*, const void*, const char16_t*, const char16_t*,
                char16_t*);
  } const functions[] = {{ZelFileMdlnameOpen_clnt}, {ZelFileMdlnameSave_clnt}};
  for (const auto& f : functions) {
    for (const std::string& reply : {bytes[1], std::string("-")}) {
      SCOPED_TRACE(reply);
      char16_t path[260];
      std::memset(path, 0x5a, sizeof path);
      scripted::Script script;
      script.replies = {reply};
      const int got = scripted::call_blocking(script, [&] { return f.clnt(u"a.prt", u"/w", nullptr, nullptr, u"", u"t", path); });
      EXPECT_EQ(scripted::g_blocking_during, 1);
      EXPECT_EQ(blocking_call_value(), 0);
      EXPECT_EQ(script.sent, std::vector<std::string>{bytes[0]});
      EXPECT_EQ(got, reply == "-" ? ZEL_TK_COMM_ERROR : 0);
      EXPECT_EQ(path[0], reply == "-" ? 0x5a5a : u'/');
    }
  }
}

// The plot driver's context is its handle while the call is outstanding;
// a carried call clears it, a failed one leaves it set.
void* g_context_during = nullptr;
int context_peer(int function, void* arguments, zel_record_dispatch argument_dispatch, void* result,
                 zel_record_dispatch result_dispatch) {
  g_context_during = plot_driver_data();
  return scripted::scripted_peer(function, arguments, argument_dispatch, result, result_dispatch);
}

TEST(LatestRows, PlotDriverContextLastsForItsCall) {
  const std::vector<std::string> bytes = scripted::oracle({{"wstr, handle", R"(["hpgl", 41])"}, {"enum", "[-4]"}});
  for (const std::string& reply : {bytes[1], std::string("-")}) {
    SCOPED_TRACE(reply);
    set_plot_driver_data(nullptr);
    g_context_during = nullptr;
    scripted::Script script;
    script.replies = {reply};
    scripted::g_script = &script;
    int got = 0;
    {
      scripted::PeerSeam seam(context_peer);
      zel_gen_register_rows();
      got = ZelPlotdriverExecute_clnt(u"hpgl", 41);
    }
    scripted::g_script = nullptr;
    EXPECT_EQ(script.sent, std::vector<std::string>{bytes[0]});
    EXPECT_EQ(g_context_during, reinterpret_cast<void*>(uintptr_t{41}));
    EXPECT_EQ(got, reply == "-" ? ZEL_TK_COMM_ERROR : -4);
    EXPECT_EQ(plot_driver_data(), reply == "-" ? reinterpret_cast<void*>(uintptr_t{41}) : nullptr);
  }
  set_plot_driver_data(nullptr);
}

// The wide message buffer asks the message's format first: a null output
// gives -2 before the lookup, a lookup's code comes back with no call of
// its own and the output untouched; else the format's count and types go
// with the caller's values.
TEST(LatestRows, MessageBufferAsksTheFormatFirst) {
  int32_t number = 42;
  char16_t word[] = u"w";
  char16_t untouched = 0;
  char16_t* text = &untouched;
  const char* const list = "wstr, cstr, xdr_VarArgList";
  const std::string file = R"(["msg.txt", 0, [0, 0]])";
  const char* const add = "wstr, int, xdr_ZelAnnotationReference";
  const auto slots = [](int count, const std::string& given) {
    std::string out = "[" + std::to_string(count) + ", [" + given;
    for (int i = 0; i < 8; ++i) out += ", [0, null]";
    return out + "]]";
  };
  scripted::run_call_cases({
      {"no output address: -2, nothing asked", {},
       [&] { return ZelMessageWstringbufferAlloc_clnt(nullptr, u"msg.txt", "greet", &number, word, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); },
       ZEL_TK_BAD_INPUTS, nullptr},
      {"an unknown key: -28, no call of its own, the output untouched",
       {{200, "string", R"(["nokey"])", "xdr_msg_find_out", "[0]"},
        {215, add, file, "int", "[0]"},
        {200, "string", R"(["nokey"])", "xdr_msg_find_out", "[0]"}},
       [&] { return ZelMessageWstringbufferAlloc_clnt(&text, u"msg.txt", "nokey", &number, word, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); },
       -28, [&] { EXPECT_EQ(text, &untouched); }},
      {"a known key: its count and types, the caller's values",
       {{200, "string", R"(["greet"])", "xdr_msg_find_out", R"([9, "%0d of %1w"])"},
        {7282, list, R"(["msg.txt", "greet", )" + slots(2, R"([1, 42], [3, "w"])") + "]", "enum, wstr",
         R"([-4, "42 of w"])"}},
       [&] { return ZelMessageWstringbufferAlloc_clnt(&text, u"msg.txt", "greet", &number, word, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); },
       -4,
       [&] {
         ASSERT_NE(text, &untouched);
         ASSERT_NE(text, nullptr);
         EXPECT_EQ(std::u16string(text), u"42 of w");
         scripted::release_result(ZelMessageWstringbufferAlloc_out{0, text}, 7282);
       }},
  });
}

}  // namespace latestrows
