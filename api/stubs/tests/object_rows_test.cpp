// Rows of the object areas whose parameters are blocks copied whole (diagram
// nodes, points, uv pairs): the oracle sweep of the engine leaves blocks out,
// so each is carried here below call_client and judged by the oracle's bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_records.h"
#include "zel_stub_clnt.h"
#include "rtlcore/xar.h"
#include "scripted_peer.h"

namespace objectrows {

// The caller's diagram node: a model item and a name of 32 wide characters.
struct DgmNode {
  // A model item is three 32-bit words, so the name starts at byte 12 and its 32 units of two
  // bytes end at byte 76. The item must stay first, because the rows expect the item's three
  // numbers ahead of the name.
  ZelModelitem item;
  char16_t name[32];
};
// Fixes the caller's layout at 12 + 64 = 76 bytes with no padding. Arrays of nodes are stepped by
// this size further down, so a changed member would misplace the second element.
static_assert(sizeof(DgmNode) == 76);
// The API's tool: a line of 81 characters and the owner.
static_assert(sizeof(ZelTool) == 168);

// The caller's variables; outputs start as 0x5a bytes so that an untouched one shows.
struct Vars {
  // Fills the whole object with 0x5a first and then gives real values to the members used as
  // inputs. The order matters, since the fill would wipe anything set before it. Filling through
  // this also requires that the members stay plain data: a string or vector here would have its
  // internals overwritten.
  Vars() {
    std::memset(this, 0x5a, sizeof *this);
    node.item = {1, 2, 3};
    std::memset(node.name, 0, sizeof node.name);
    // The eight bytes are the four letters without a terminator; the zeros written just before
    // supply it and clear the rest of the name.
    std::memcpy(node.name, u"Node", 8);
    item = {5, 6, 7};
    std::memset(ws, 0, sizeof ws);
    std::memcpy(ws, u"Work", 8);
    path.owner = 7;
    path.table_num = 2;
    // Two components are in use, matching table_num, so the table holds 10, 11 and then 23 zeros.
    // The zeros are set explicitly because the path travels with its whole table of 25, and
    // leftover 0x5a words would show up in the request.
    for (int i = 0; i < 25; ++i) path.comp_id_table[i] = i < 2 ? 10 + i : 0;
    // The diagonal is 1 and the other elements are half the row number, so row 1 is 0.5, 1, 0.5,
    // 0.5 and row 3 is 1.5, 1.5, 1.5, 1. The matrix is not symmetric, so swapping rows and columns
    // would change the bytes. The values are exact in binary and can be compared without a
    // tolerance.
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) mat[r][c] = r == c ? 1.0 : 0.5 * r;
    std::memset(&cls, 0, sizeof cls);
    // Six bytes are three letters; the terminator comes from the zeros written on the line before.
    std::memcpy(cls.name, u"Cls", 6);
    cls.type = 3;
    std::memset(&tool, 0, sizeof tool);
    tool.name[0] = u'T';
    tool.owner = 9;
    // Repeats the member's default value, because default initializers run before the constructor
    // body and the fill has just overwritten it.
    held = 7;
  }
  DgmNode node;
  ZelModelitem item;
  ZelModelitem out_item;
  // Receives a returned int or enum. Left at the fill pattern, it lets a row tell an output of 0
  // from one that was not written.
  int32_t out_int;
  // Four rows of three doubles. A point fills a row, while a uv pair fills two doubles and leaves
  // the third as a guard that must keep its fill.
  double pts[4][3];
  char16_t name[32];
  // Sits directly behind the 32 units of name, with no padding between equal types, so a
  // terminator written at index 32 would land here. Keep the two members adjacent.
  char16_t after_name;
  char16_t line[81];
  // The same guard for the 81 units of line: an 82nd unit written by a stub would change it.
  char16_t after_line;
  char16_t ws[32];
  ZelAsmcomppath path;
  ZelAsmcomppath out_path;
  double mat[4][4];
  int32_t out_handle;
  ZelExtobjClass cls;
  // Stays at the fill pattern until a class is received, so zeros found behind a short name must
  // have come from the copy.
  ZelExtobjClass out_cls;
  ZelTool tool;
  int32_t held = 7;
  // Raw room for records whose layout the checks read by byte offset. It is aligned for the
  // doubles stored in it, and larger than the biggest use, the parsed file name, which reaches
  // byte 652. Whatever lies past a record keeps the fill and serves as its guard.
  alignas(8) unsigned char blk[1100];
  // The caller's variables for extensible arrays. After the constructor they hold the fill
  // pattern, which is neither null nor an array, so a row must set them before a stub reads them
  // or a check frees them.
  void* lists[2];
};
// Two fill bytes seen as one 16-bit character, the value a guard character must still have after
// the call.
constexpr char16_t kUntouchedChar = 0x5a5a;
// The same 40 characters in narrow and wide form: the narrow one builds the expected or scripted
// record text, the wide one is passed to calls or compared with outputs. Being longer than 32 and
// 39, it shows where a name is cut.
const char kForty[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
const char16_t kForty16[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
// 90 characters: a line takes the first 81 of them
const char kNinety[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqr";
// Must stay letter for letter the same as the narrow text above, because requests are built from
// one and calls are made with the other.
const char16_t kNinety16[] = u"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqr";
// The constructor's path as record text: owner 7, count 2, then the full table of 25 numbers. A
// change to the path in Vars has to be repeated here.
const std::string kPath = "[7, 2, [10, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]]";
// The constructor's matrix written row by row. It serves both as an expected argument and as a
// scripted reply, so it has to follow the formula in Vars.
const std::string kMatrix = "[[1, 0, 0, 0], [0.5, 1, 0.5, 0.5], [1, 1, 1, 1], [1.5, 1.5, 1.5, 1]]";

// The parameter "Len" of type 2 owned by handle 7.
ZelParameter len_parameter() {
  // Starts from all zeros, which leaves the owner's type at 0. With that type the handle is the
  // owner that travels, so the record reads [2, "Len", [0, 7]]; with type 1 the item would travel
  // instead.
  ZelParameter parameter{};
  parameter.type = 2;
  std::memcpy(parameter.name, u"Len", 6);
  parameter.owner.who.handle = 7;
  return parameter;
}

using Case = scripted::RowCase<Vars>;

// Carries each case below call_client: the request judged by the oracle's
// bytes, the oracle's reply decoded into the outputs.
void run(const std::vector<Case>& cases) { scripted::run_cases<Vars>(cases); }

// Rows come in three main kinds. A carried call checks the request, the returned status and the
// decoded outputs. A refused call has a dash for its arguments and must return before sending. A
// call with arguments but a dash for its reply must return the communication error and leave the
// outputs alone.
TEST(ObjectRows, BlocksTravelWhole) {
  // Each row holds a title, the call, the argument layout with its expected values, the reply
  // layout with its scripted values, the status to be returned and a check of the variables.
  // Values are written in travel order. A layout ending in numbers such as [2, 1] belongs to a
  // record whose declared order differs from that order.
  const std::vector<Case> cases = {
      {"node name cut to 31 characters in the path field",
       [](Vars& v) { return ZelDgmNodeNameSet_clnt(&v.node, u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN"); },
       "xdr_ZelDgmNode, path", R"([[[1, 2, 3], "Node"], "abcdefghijklmnopqrstuvwxyzABCDE"])", "enum", "[0]", 0,
       [](const Vars&) {}},
      {"node and owner item sent, status passed on",
       [](Vars& v) { return ZelDgmNodeOwnerSet_clnt(&v.node, &v.item); }, "xdr_ZelDgmNode, item",
       R"([[[1, 2, 3], "Node"], [5, 6, 7]])", "enum", "[-4]", -4, [](const Vars&) {}},
      {"owner item received", [](Vars& v) { return ZelDgmNodeOwnerGet_clnt(&v.node, &v.out_item); }, "xdr_ZelDgmNode",
       R"([[1, 2, 3], "Node"])", "enum, item", "[0, [8, 9, 10]]", 0,
       [](const Vars& v) {
         // The reply is [0, [8, 9, 10]]: the leading 0 is the status and the three numbers are the
         // item. They differ from both input items, so a stub that echoed its input would fail.
         EXPECT_EQ(v.out_item.type, 8);
         EXPECT_EQ(v.out_item.id, 9);
         EXPECT_EQ(v.out_item.owner, 10u);
       }},
      {"null node: -2, nothing sent", [](Vars& v) { return ZelDgmNodeOwnerGet_clnt(nullptr, &v.out_item); }, "-", "",
       "-", "", ZEL_TK_BAD_INPUTS, [](const Vars& v) { EXPECT_EQ(v.out_item.type, kUntouched); }},
      {"two points received", [](Vars& v) { return ZelSldfeatElemDirGet_clnt(7, v.pts[0], v.pts[1]); }, "handle",
       "[7]", "pnt3, pnt3, enum [3, 1, 2]", "[[1, 2, 3], [4, 5, 6], 0]", 0,
       [](const Vars& v) {
         // Checks the last number of the first point and the first of the second, the two values
         // next to the boundary between the points. The status 0 comes after both points in this
         // reply.
         EXPECT_EQ(v.pts[0][2], 3.0);
         EXPECT_EQ(v.pts[1][0], 4.0);
       }},
      {"outline: null uv outputs skipped",
       [](Vars& v) { return ZelDgmitemOutLineGet_clnt(&v.item, &v.out_int, nullptr, v.pts[1], nullptr, v.pts[3]); },
       "item", "[[5, 6, 7]]", "enum, int, uv, uv, uv, uv", "[0, 4, [1, 2], [3, 4], [5, 6], [7, 8]]", 0,
       [](const Vars& v) {
         // All four pairs are in the reply even though two outputs are null. The skipped pairs
         // must still be consumed, so that the second pair, 3 and 4, lands in row 1 and the
         // fourth, 7 and 8, in row 3.
         EXPECT_EQ(v.out_int, 4);
         EXPECT_EQ(v.pts[1][0], 3.0);
         EXPECT_EQ(v.pts[1][1], 4.0);
         EXPECT_EQ(v.pts[3][1], 8.0);
         int32_t word = 0;
         // Reads the first four bytes of the row's third double, just past the pair. Copying a
         // three-number point instead of a pair would overwrite them.
         std::memcpy(&word, &v.pts[1][2], sizeof word);
         EXPECT_EQ(word, kUntouched);  // a uv pair is two doubles
       }},
      {"outline not carried: -11, outputs untouched",
       [](Vars& v) { return ZelDgmitemOutLineGet_clnt(&v.item, &v.out_int, v.pts[0], v.pts[1], v.pts[2], v.pts[3]); },
       "item", "[[5, 6, 7]]", "-", "", ZEL_TK_COMM_ERROR,
       [](const Vars& v) {
         // A call that fails in transport must not clear or half fill its outputs: the count and
         // the first pair are both still the fill pattern.
         EXPECT_EQ(v.out_int, kUntouched);
         int32_t word = 0;
         std::memcpy(&word, v.pts[0], sizeof word);
         EXPECT_EQ(word, kUntouched);
       }},
      {"view name: exactly the first 32 characters of the reply's path field",
       [](Vars& v) { return ZelDrawingViewNameGet_clnt(3, 4, v.name); }, "handle, handle", "[3, 4]", "enum, path",
       std::string("[0, \"") + kForty + "\"]", 0,
       [](const Vars& v) {
         // Both strings are built with a length, because the 32 copied units have no terminator
         // among them and a plain conversion would read on into the guard.
         EXPECT_EQ(std::u16string(v.name, 32), std::u16string(kForty16, 32));
         EXPECT_EQ(v.after_name, kUntouchedChar);
       }},
      {"view name into a null address: -2, nothing sent",
       [](Vars&) { return ZelDrawingViewNameGet_clnt(3, 4, nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       [](const Vars&) {}},
      {"workspace name copied whole", [](Vars& v) { return ZelWorkspaceRegister_clnt(v.ws); }, "name",
       R"(["Work"])", "enum", "[-4]", -4, [](const Vars&) {}},
      {"weld rod name: the item by pointer, 32 characters of the text field",
       [](Vars& v) { return ZelWeldRodNameGet_clnt(&v.item, v.name); }, "pointer(item)", "[[5, 6, 7]]",
       "enum, wtext", std::string("[0, \"") + kForty + "\"]", 0,
       [](const Vars& v) {
         // The limit is the caller's 32 characters although the reply carries 40 in a longer text
         // field, so copying by the field's length would run over the guard.
         EXPECT_EQ(std::u16string(v.name, 32), std::u16string(kForty16, 32));
         EXPECT_EQ(v.after_name, kUntouchedChar);
       }},
      {"sequence type: the item by reference, the first 81 characters of the text field",
       [](Vars& v) { return ZelNcseqTypeGet_clnt(&v.item, v.line); }, "ref(item)", "[[1, [5, 6, 7]]]",
       "xdr_ZelPathArg, enum [2, 1]", std::string("[[\"") + kNinety + "\"], 0]", 0,
       [](const Vars& v) {
         EXPECT_EQ(std::u16string(v.line, 81), std::u16string(kNinety16, 81));  // no terminator added
         EXPECT_EQ(v.after_line, kUntouchedChar);
       }},
      {"work cell tool: the status declared after the path",
       [](Vars& v) { return ZelWcellToolGet_clnt(&v.item, 1, 2, v.line); }, "item, enum, int", "[[5, 6, 7], 1, 2]",
       "xdr_ZelPathArg, enum", R"([["Mill"], -4])", -4,
       [](const Vars& v) {
         // Compares the full line: four letters and then 77 zeros make 81. The characters after a
         // short name must be written as well, not left at the fill, and this holds although the
         // status is -4.
         EXPECT_EQ(std::u16string(v.line, 81), u"Mill" + std::u16string(77, u'\0'));
         EXPECT_EQ(v.after_line, kUntouchedChar);
       }},
      {"work cell tool into a null line: called, the status returned",
       [](Vars& v) { return ZelWcellToolGet_clnt(&v.item, 1, 2, nullptr); }, "item, enum, int",
       "[[5, 6, 7], 1, 2]", "xdr_ZelPathArg, enum", R"([["Mill"], 0])", 0, [](const Vars&) {}},
      {"sequence element tool: a tool of 90 characters sends its first 80",
       [](Vars&) { return ZelNcseqElemToolSet_clnt(3, kNinety16); }, "handle, xdr_ZelPathArg",
       std::string("[3, [\"") + std::string(kNinety, 80) + "\"]]", "enum", "[-4]", -4, [](const Vars&) {}},
      {"work cell tools: the record sends parameters 1, 3, 2, 4",
       [](Vars&) { return ZelWcellElemToolsAdd_clnt(3, 4, u"Mill", 5); }, "handle, xdr_ZelPathArg, enum, int",
       R"([3, ["Mill"], 4, 5])", "enum", "[0]", 0, [](const Vars&) {}},
      {"tool table item: the record sends parameters 1, 3, 5, 6, 7, 2, 4",
       [](Vars& v) {
         // Type 52 goes with the int member, so the value travels as [52, 7]. The call passes 3,
         // 2, 5, Drill, 6, 1 and the value; taking parameters 1, 3, 5, 6, 7, 2, 4 gives 3, 5, 6,
         // 1, [52, 7], 2, Drill, the expected record.
         ZelParamvalue value{};
         value.type = 52;
         value.value.i_val = 7;
         v.out_int = ZelWcellElemTooltblItemSet_clnt(3, 2, 5, u"Drill", 6, 1, &value);
         return v.out_int;
       },
       "handle, enum, int, enum, pointer(xdr_ZelParamvalue), enum, path", R"([3, 5, 6, 1, [52, 7], 2, "Drill"])",
       "enum", "[0]", 0, [](const Vars&) {}},
      {"feature owner: the whole component path copied",
       [](Vars& v) { return ZelMfgFeatureOwnerGet_clnt(9, &v.out_path); }, "handle", "[9]",
       "compath, enum [2, 1]", "[" + kPath + ", 0]", 0,
       [](const Vars& v) { EXPECT_EQ(std::memcmp(&v.out_path, &v.path, sizeof v.path), 0); }},
      {"feature owner not carried: the path untouched",
       [](Vars& v) { return ZelMfgFeatureOwnerGet_clnt(9, &v.out_path); }, "handle", "[9]", "-", "",
       ZEL_TK_COMM_ERROR, [](const Vars& v) { EXPECT_EQ(v.out_path.owner, static_cast<uint32_t>(kUntouched)); }},
      {"selection: the path by pointer, a null item travels as absent",
       [](Vars& v) { return ZelSelectionAlloc_clnt(&v.path, nullptr, &v.out_handle); },
       "pointer(compath), pointer(item)", "[" + kPath + ", null]", "handle, enum [2, 1]", "[12, 0]", 0,
       [](const Vars& v) { EXPECT_EQ(v.out_handle, 12); }},
      {"component transform: path, index and matrix copied whole",
       [](Vars& v) { return ZelAsmcomppathTrfSet_clnt(&v.path, 2, v.mat); }, "compath, int, matrix",
       "[" + kPath + ", 2, " + kMatrix + "]", "enum", "[0]", 0, [](const Vars&) {}},
      {"component transform of a null path: -2, nothing sent",
       [](Vars& v) { return ZelAsmcomppathTrfSet_clnt(nullptr, 2, v.mat); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       [](const Vars&) {}},
      {"object class copied whole", [](Vars& v) { return ZelExtobjClassCreate_clnt(&v.cls); }, "xdr_ZelExtobjClass",
       R"(["Cls", 3])", "enum", "[0]", 0, [](const Vars&) {}},
      {"a null class: -2, nothing sent", [](Vars&) { return ZelExtobjClassCreate_clnt(nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, [](const Vars&) {}},
      {"object created: class and owner sent, the item received",
       [](Vars& v) { return ZelExtobjCreate_clnt(&v.cls, &v.item, &v.out_item); }, "xdr_ZelExtobjClass, item",
       R"([["Cls", 3], [5, 6, 7]])", "item, enum [2, 1]", "[[8, 9, 10], 0]", 0,
       [](const Vars& v) {
         // Here the item comes first and the status last, so reading the reply in the wrong order
         // would put a 0 or a shifted number into these fields.
         EXPECT_EQ(v.out_item.type, 8);
         EXPECT_EQ(v.out_item.owner, 10u);
       }},
      {"an object's class received whole", [](Vars& v) { return ZelExtobjClassGet_clnt(&v.item, &v.out_cls); },
       "item", "[[5, 6, 7]]", "xdr_ZelExtobjClass, enum [2, 1]", R"([["Obj", 4], 0])", 0,
       [](const Vars& v) {
         // The length of 4 makes the comparison include the terminator after the three letters.
         EXPECT_EQ(std::u16string(v.out_cls.name, 4), std::u16string(u"Obj\0", 4));
         // The last unit of the name is zero rather than 0x5a, which shows that the block was
         // written to its end and not just up to the terminator.
         EXPECT_EQ(v.out_cls.name[31], 0);
         EXPECT_EQ(v.out_cls.type, 4);
       }},
      {"tool copied whole", [](Vars& v) { return ZelToolAttributesGet_clnt(&v.tool, &v.out_int); }, "xdr_ZelTool",
       R"(["T", 9])", "int, enum [2, 1]", "[6, 0]", 0, [](const Vars& v) { EXPECT_EQ(v.out_int, 6); }},
      {"element freed: the handle cleared whatever the status",
       [](Vars& v) { return ZelElementFree_clnt(&v.held); }, "handle", "[7]", "enum", "[-4]", -4,
       [](const Vars& v) { EXPECT_EQ(v.held, 0); }},
      {"element free not carried: the handle kept", [](Vars& v) { return ZelElementFree_clnt(&v.held); }, "handle",
       "[7]", "-", "", ZEL_TK_COMM_ERROR, [](const Vars& v) { EXPECT_EQ(v.held, 7); }},
      {"element path freed: the returned handle stored in the variable",
       [](Vars& v) { return ZelElempathFree_clnt(&v.held); }, "handle", "[7]", "handle, enum [2, 1]", "[0, 0]", 0,
       [](const Vars& v) { EXPECT_EQ(v.held, 0); }},
      {"simplified representation: a null name travels empty",
       [](Vars& v) { return ZelSimprepInit_clnt(nullptr, 1, 5, &v.out_item); }, "name, int, handle", R"(["", 1, 5])",
       "item, enum [2, 1]", "[[8, 9, 10], 0]", 0, [](const Vars& v) { EXPECT_EQ(v.out_item.id, 9); }},
      {"simplified representation of no solid: -2, nothing sent",
       [](Vars& v) { return ZelSimprepInit_clnt(u"Rep", 1, 0, &v.out_item); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       [](const Vars& v) { EXPECT_EQ(v.out_item.type, kUntouched); }},
      {"view stored: a name of 90 characters sends its first 80",
       [](Vars& v) { return ZelViewStore_clnt(3, kNinety16, &v.out_handle); }, "handle, path",
       std::string("[3, \"") + std::string(kNinety, 80) + "\"]", "handle, enum [2, 1]", "[21, 0]", 0,
       [](const Vars& v) { EXPECT_EQ(v.out_handle, 21); }},
      // where the row places the status, and which parameters travel in which order
      {"animation: the status declared after the handle",
       [](Vars& v) { return ZelSingleAnimationInit_clnt(3, 4, &v.out_handle); }, "handle, handle", "[3, 4]",
       "handle, enum", "[12, -4]", -4, [](const Vars& v) { EXPECT_EQ(v.out_handle, 12); }},
      {"operation input: no argument record, the status after the handle",
       [](Vars& v) { return ZelMfgoperinputAlloc_clnt(&v.out_handle); }, "none", "", "handle, enum", "[13, -4]", -4,
       [](const Vars& v) { EXPECT_EQ(v.out_handle, 13); }},
      {"solid-feature input: the output first, the three values sent",
       [](Vars& v) { return ZelSldfeatinputAlloc_clnt(&v.out_handle, 1, 2, 3); }, "int, enum, enum", "[1, 2, 3]",
       "handle, enum [2, 1]", "[14, 0]", 0, [](const Vars& v) { EXPECT_EQ(v.out_handle, 14); }},
      {"operation element from a point: the second parameter is not sent",
       [](Vars&) { return ZelMfgoperElemFromPntSet_clnt(3, 99, 5); }, "handle, handle", "[3, 5]", "enum", "[0]", 0,
       [](const Vars&) {}},
      {"animation property: the record declares the handle first",
       [](Vars&) { return ZelAnimobjectPropGet_clnt(3, 2); }, "enum, handle [2, 1]", "[2, 3]", "enum", "[0]", 0,
       [](const Vars&) {}},
      {"four-axis plane of no plane: 0 at once, nothing sent",
       [](Vars&) { return ZelNcseq4AxisPlaneSet_clnt(3, 0); }, "-", "", "-", "", 0, [](const Vars&) {}},
      {"surface diameter into a null address: 0 at once, nothing sent",
       [](Vars& v) { return ZelSurfaceDiameterEval_clnt(3, v.pts[0], nullptr); }, "-", "", "-", "", 0,
       [](const Vars&) {}},
      {"surface diameter: the uv pair sent whole",
       [](Vars& v) {
         // Sets just the two numbers of the pair in row 0. The result goes to row 1, so input and
         // output do not overlap and the 2.5 checked below can only have been written by the call.
         v.pts[0][0] = 0.25;
         v.pts[0][1] = 0.75;
         return ZelSurfaceDiameterEval_clnt(3, v.pts[0], &v.pts[1][0]);
       },
       "handle, uv", "[3, [0.25, 0.75]]", "double, enum [2, 1]", "[2.5, 0]", 0,
       [](const Vars& v) { EXPECT_EQ(v.pts[1][0], 2.5); }},
      {"renamed objects: each name cut to 39 characters",
       [](Vars&) { return ZelObjRenamedInWSSessionSync_clnt(kForty16, u"b", u"c"); }, "path, path, path",
       std::string("[\"") + std::string(kForty, 39) + R"(", "b", "c"])", "enum", "[0]", 0, [](const Vars&) {}},
      {"renamed objects with a null name: -2, nothing sent",
       [](Vars&) { return ZelObjRenamedInWSSessionSync_clnt(u"a", u"b", nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, [](const Vars&) {}},
  };
  // The rows do nothing until this call; building the vector only stores the lambdas and the
  // texts.
  run(cases);
}

// The element of a block of doubles at index i.
double dbl(const Vars& v, size_t i) {
  double d = 0;
  // The index counts doubles, so index 3 reads bytes 24 to 31. Copying the bytes out avoids
  // reading the character block through a pointer of another type.
  std::memcpy(&d, v.blk + 8 * i, sizeof d);
  return d;
}
int32_t word(const Vars& v, size_t i) {
  int32_t w = 0;
  // The index counts 4-byte words, which lets a check name the first word behind a record: its
  // size divided by 4. After 46 doubles, or 368 bytes, that is word 92.
  std::memcpy(&w, v.blk + 4 * i, sizeof w);
  return w;
}
std::u16string wide(const Vars& v, size_t at, size_t n) {
  // The position is in bytes but the length is in 16-bit characters: position 520 with length 32
  // covers bytes 520 to 583. The string has a fixed length, so embedded zeros are kept and take
  // part in the comparison.
  std::u16string out(n, u'\0');
  std::memcpy(out.data(), v.blk + at, 2 * n);
  return out;
}
// The mass properties: 46 doubles, 1 to 46 in travel order.
std::string mass_values() {
  // Writes 1 to 7 directly, so the running number k starts at 8. Nine points in three blocks take
  // 8 to 34, a single point 35 to 37 and the last three points 38 to 46. The checks rely on this
  // unbroken count, since the double at index i must equal i + 1.
  std::string out = "[1, 2, 3, 4, [5, 6, 7]";
  int k = 8;
  // Writes n points as a list and moves k on by 3 for each. k is captured by reference, so one
  // call continues where the previous one stopped; by value, each block would repeat the same
  // numbers.
  auto points = [&k](int n) {
    std::string p = "[";
    for (int i = 0; i < n; ++i, k += 3)
      p += (i ? ", [" : "[") + std::to_string(k) + ", " + std::to_string(k + 1) + ", " + std::to_string(k + 2) + "]";
    return p + "]";
  };
  for (int block = 0; block < 3; ++block) out += ", " + points(3);
  out += ", [" + std::to_string(k) + ", " + std::to_string(k + 1) + ", " + std::to_string(k + 2) + "]";
  // The single point above was written without the lambda, so k has to be moved on by hand, from
  // 35 to 38.
  k += 3;
  out += ", " + points(3);
  return out + "]";
}

// Records of the API's own types (colours, weld data, cross-sections, text
// attributes, file-name parts) copied whole in and out: each lies where the
// record's member lies, and nothing past the type's size is written.
TEST(ObjectRows, RecordsCopiedWhole) {
  // Static, so that the lambdas can use it with an empty capture list. The initial zeros end the
  // name, whose three letters and terminator are the eight bytes copied next.
  static ZelNamedOwner xsec{};
  std::memcpy(xsec.name, u"Sec", 8);
  xsec.owner = 5;
  const std::vector<Case> cases = {
      {"cross-section type: name and owner sent, two words received",
       [](Vars& v) { return ZelXsecTypeGet_clnt(&xsec, v.blk); }, "xdr_ZelXsec", R"(["Sec", 5])",
       "enum, xdr_ZelXsecType", "[0, [1, 2]]", 0,
       [](const Vars& v) {
         // The type is two words, 8 bytes. Word 2 is the first one behind it and must keep the
         // fill.
         EXPECT_EQ(word(v, 0), 1);
         EXPECT_EQ(word(v, 1), 2);
         EXPECT_EQ(word(v, 2), kUntouched);
       }},
      {"cross-section mass properties: 46 doubles in order",
       [](Vars& v) { return ZelXsecMassPropertyCompute_clnt(&xsec, u"Mass", v.blk); }, "xdr_ZelXsec, wtext",
       R"([["Sec", 5], "Mass"])", "enum, xdr_ZelMassProperty", "[-4, " + mass_values() + "]", -4,
       [](const Vars& v) {
         // Every position has its own number, so a swapped, lost or doubled member fails at an
         // index that the message prints. The outputs are filled although the status is -4.
         for (size_t i = 0; i < 46; ++i) EXPECT_EQ(dbl(v, i), static_cast<double>(i + 1)) << i;
         // 46 doubles take 368 bytes, so word 92 is the first word past the record.
         EXPECT_EQ(word(v, 92), kUntouched);
       }},
      {"cross-section of no name: -2, nothing sent",
       [](Vars& v) { return ZelXsecMassPropertyCompute_clnt(&xsec, nullptr, v.blk); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, [](const Vars& v) { EXPECT_EQ(word(v, 0), kUntouched); }},
      {"colour received: method and three components",
       [](Vars& v) { return ZelDgmitemColorGet_clnt(&v.item, v.blk); }, "item", "[[5, 6, 7]]", "enum, xdr_ZelColor",
       "[0, [2, [0.5, 0.25, 0.125]]]", 0,
       [](const Vars& v) {
         // The method is a word at byte 0, followed by four bytes of padding so that the
         // components can start at byte 8. They are doubles 1 to 3 of the block, ending at byte
         // 32, which is word 8.
         EXPECT_EQ(word(v, 0), 2);
         EXPECT_EQ(dbl(v, 1), 0.5);
         EXPECT_EQ(dbl(v, 3), 0.125);
         EXPECT_EQ(word(v, 8), kUntouched);
       }},
      {"colour sent by index",
       [](Vars& v) {
         // With method 1 the index travels, giving [1, 7], while the row above shows method 2
         // carrying three components. The method must therefore match the member of value that was
         // set.
         ZelColor colour{};
         colour.method = 1;
         colour.value.index = 7;
         return ZelDgmitemColorSet_clnt(&v.item, &colour);
       },
       "item, xdr_ZelColor", "[[5, 6, 7], [1, 7]]", "enum", "[0]", 0, [](const Vars&) {}},
      {"colour of no item: -2, nothing sent",
       [](Vars&) {
         // The colour itself is present here, so the refusal can only come from the null item.
         ZelColor colour{};
         return ZelDgmitemColorSet_clnt(nullptr, &colour);
       },
       "-", "", "-", "", ZEL_TK_BAD_INPUTS, [](const Vars&) {}},
      {"weld information: two ends and six values",
       [](Vars& v) { return ZelWeldInfoGet_clnt(&v.item, v.blk); }, "pointer(item)", "[[5, 6, 7]]",
       "enum, xdr_ZelWeldInfo", "[0, [[1.5, 2.5], 3, 4, 5, 6, 7, 8]]", 0,
       [](const Vars& v) {
         // The two ends and the six values lie together as eight doubles, 64 bytes, so word 16 is
         // the first past the record.
         EXPECT_EQ(dbl(v, 0), 1.5);
         EXPECT_EQ(dbl(v, 7), 8.0);
         EXPECT_EQ(word(v, 16), kUntouched);
       }},
      {"weld intermittence: words and doubles where the type puts them",
       [](Vars& v) { return ZelWeldIntermittenceGet_clnt(&v.item, 2, v.blk); }, "pointer(item), enum",
       "[[5, 6, 7], 2]", "enum, xdr_ZelWeldIntermittence", "[0, [1, 2, 3.5, 4.5, 5]]", 0,
       [](const Vars& v) {
         // Two words fill bytes 0 to 7, doubles 1 and 2 take bytes 8 to 23, and the last word is
         // word 6. The type is rounded up to 32 bytes by its doubles, so the guard is word 8; word
         // 7 is padding and is not checked.
         EXPECT_EQ(word(v, 0), 1);
         EXPECT_EQ(word(v, 1), 2);
         EXPECT_EQ(dbl(v, 1), 3.5);
         EXPECT_EQ(dbl(v, 2), 4.5);
         EXPECT_EQ(word(v, 6), 5);
         EXPECT_EQ(word(v, 8), kUntouched);
       }},
      {"groove data", [](Vars& v) { return ZelWeldGroovedataGet_clnt(&v.item, v.blk); }, "item", "[[5, 6, 7]]",
       "enum, xdr_ZelWeldGroovedata", "[0, [1, 2.5, 3.5, 4.5, 5.5]]", 0,
       [](const Vars& v) {
         // One word, padding up to byte 8, then four doubles as far as byte 40. That makes the
         // guard word 10.
         EXPECT_EQ(word(v, 0), 1);
         EXPECT_EQ(dbl(v, 1), 2.5);
         EXPECT_EQ(dbl(v, 4), 5.5);
         EXPECT_EQ(word(v, 10), kUntouched);
       }},
      {"spot data not carried: -11, the block untouched",
       [](Vars& v) { return ZelWeldSpotdataGet_clnt(&v.item, v.blk); }, "item", "[[5, 6, 7]]", "-", "",
       ZEL_TK_COMM_ERROR, [](const Vars& v) { EXPECT_EQ(word(v, 0), kUntouched); }},
      {"fillet data into a null address: -2, nothing sent",
       [](Vars& v) { return ZelWeldFilletdataGet_clnt(&v.item, nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       [](const Vars&) {}},
      {"text attributes sent whole",
       [](Vars&) {
         // The four numbers in the inner braces travel without a list of their own, so the record
         // is the flat [3, 1, 2, 3, 4].
         ZelTextAttributes attributes{3, {1, 2, 3, 4}};
         return ZelCurrentTextAttributesSet_clnt(&attributes);
       },
       "xdr_ZelTextAttributes", "[3, 1, 2, 3, 4]", "enum", "[0]", 0, [](const Vars&) {}},
      {"trail comment: a null comment travels empty",
       [](Vars&) { return ZelTrailfileCommentWrite_clnt(nullptr); }, "path", R"([""])", "enum", "[0]", 0,
       [](const Vars&) {}},
      {"trail comment sent", [](Vars&) { return ZelTrailfileCommentWrite_clnt(u"note"); }, "path", R"(["note"])",
       "enum", "[-4]", -4, [](const Vars&) {}},
      {"diagram node name: the first 32 characters of the path field",
       [](Vars& v) { return ZelDgmNodeNameGet_clnt(&v.node, v.blk); }, "xdr_ZelDgmNode", R"([[1, 2, 3], "Node"])",
       "enum, path", std::string("[0, \"") + kForty + "\"]", 0,
       [](const Vars& v) {
         // 32 characters are 64 bytes. The block has no guard character like the one behind name,
         // so word 16 does that duty and would catch a terminator added after the cut.
         EXPECT_EQ(wide(v, 0, 32), std::u16string(kForty16, 32));
         EXPECT_EQ(word(v, 16), kUntouched);
       }},
      {"wire name into a null address: called, the status returned",
       [](Vars& v) { return ZelDgmWireNameGet_clnt(&v.item, nullptr); }, "item", "[[5, 6, 7]]", "enum, path",
       R"([-4, "Wire"])", -4, [](const Vars&) {}},
      {"file name parsed: directory of 260, name and type of 32 characters",
       [](Vars& v) {
         // A whole array of 260 characters, with zeros behind the text; the expected request holds
         // just the 13 characters before the first zero.
         char16_t path[260] = u"/m/part.prt.3";
         std::memset(v.blk, 0x5a, sizeof v.blk);
         int32_t version = 0;
         // Places three outputs one behind the other in the block: the directory takes 260
         // characters or 520 bytes, the name 32 characters up to byte 584 and the type another 32
         // up to byte 648. An output written beyond its size would run into the next one or past
         // the end.
         const int got = ZelFilenameParse_clnt(path, v.blk, v.blk + 520, v.blk + 584, &version);
         // The version is a local of the lambda, which the check cannot see, so it is copied
         // behind the type. Byte 648 is word 162.
         std::memcpy(v.blk + 648, &version, sizeof version);
         return got;
       },
       "wtext", R"(["/m/part.prt.3"])", "enum, wtext, wtext, wtext, int",
       std::string("[0, \"/m\", \"") + kForty + "\", \"prt\", 3]", 0,
       [](const Vars& v) {
         EXPECT_EQ(wide(v, 0, 3), std::u16string(u"/m\0", 3));
         // The name in the reply has 40 characters and is cut to 32 with no terminator, while the
         // shorter directory and type are compared together with their terminators.
         EXPECT_EQ(wide(v, 520, 32), std::u16string(kForty16, 32));
         EXPECT_EQ(wide(v, 584, 4), std::u16string(u"prt\0", 4));
         EXPECT_EQ(word(v, 162), 3);
         // Word 163 starts at byte 652, directly behind the stored version.
         EXPECT_EQ(word(v, 163), kUntouched);
       }},
      {"path made of three texts and a version",
       [](Vars& v) { return ZelPathCreate_clnt(u"/m", u"part", u"prt", 3, v.blk); }, "wstr, wstr, wstr, int",
       R"(["/m", "part", "prt", 3])", "enum, wtext", R"([0, "/m/part.prt.3"])", 0,
       [](const Vars& v) {
         // 14 is the 13 characters of the path and its terminator.
         EXPECT_EQ(wide(v, 0, 14), std::u16string(u"/m/part.prt.3\0", 14));
         // The output has room for 260 characters, 520 bytes, so word 130 is the first one past
         // it.
         EXPECT_EQ(word(v, 130), kUntouched);
       }},
      {"slice export: uv pair and matrix copied, the path by pointer",
       [](Vars& v) {
         // The pair lives in the lambda's frame, which is enough because the request is built
         // before the call returns. It travels as two numbers, and the matrix and path follow from
         // the variables.
         const double uv[2] = {0.25, 0.75};
         return ZelIntfSliceFileExport_clnt(3, u"Slice", 1, uv, v.mat, &v.path);
       },
       "handle, wtext, enum, vector(double, 2), matrix, pointer(compath)",
       R"([3, "Slice", 1, [0.25, 0.75], )" + kMatrix + ", " + kPath + "]", "enum", "[0]", 0, [](const Vars&) {}},
      {"slice export without a path: it travels as absent",
       [](Vars& v) {
         // The same call as in the row above except for the null path, so the two expected records
         // differ only in their last member: null in place of the path.
         const double uv[2] = {0.25, 0.75};
         return ZelIntfSliceFileExport_clnt(3, u"Slice", 1, uv, v.mat, nullptr);
       },
       "handle, wtext, enum, vector(double, 2), matrix, pointer(compath)",
       R"([3, "Slice", 1, [0.25, 0.75], )" + kMatrix + ", null]", "enum", "[0]", 0, [](const Vars&) {}},
      {"component transform: the path by reference, the matrix received",
       [](Vars& v) { return ZelAsmcomppathTrfGet_clnt(&v.path, 1, v.blk); }, "ref(compath), enum",
       "[[1, " + kPath + "], 1]", "matrix, enum [2, 1]", "[" + kMatrix + ", 0]", 0,
       [](const Vars& v) {
         // The scripted reply is the constructor's own matrix, so the variable not passed to this
         // call can serve as the expected value. All 128 bytes are compared, and word 32 is the
         // first behind them.
         EXPECT_EQ(std::memcmp(v.blk, v.mat, sizeof v.mat), 0);
         EXPECT_EQ(word(v, 32), kUntouched);
       }},
      {"component visibility: the path copied, the item by pointer",
       [](Vars& v) { return ZelAsmcompVisibilityGet_clnt(&v.path, &v.item, &v.out_int); }, "compath, pointer(item)",
       "[" + kPath + ", [5, 6, 7]]", "enum, enum [2, 1]", "[1, 0]", 0,
       [](const Vars& v) { EXPECT_EQ(v.out_int, 1); }},
      {"clearance: uv pairs, points and the distance",
       [](Vars& v) { return ZelGeomitemClearanceEval_clnt(3, 4, v.blk, v.blk + 32, &v.pts[0][0]); },
       "handle, handle", "[3, 4]", "vector(uv, 2), vector(pnt3, 2), double, enum [4, 1, 2, 3]",
       "[[[1, 2], [3, 4]], [[5, 6, 7], [8, 9, 10]], 11, 0]", 0,
       [](const Vars& v) {
         // Two uv pairs fill doubles 0 to 3 and two points doubles 4 to 9, which is why the call
         // passes the points' address as byte 32. The ten numbers must come out as 1 to 10.
         for (size_t i = 0; i < 10; ++i) EXPECT_EQ(dbl(v, i), static_cast<double>(i + 1)) << i;
         EXPECT_EQ(word(v, 20), kUntouched);
         // The distance has its own address outside the block, so the guard at word 20 is not
         // disturbed by it.
         EXPECT_EQ(v.pts[0][0], 11.0);
       }},
      {"surface evaluation: point, two and three derivatives, normal",
       [](Vars& v) {
         const double uv[2] = {0.5, 0.5};
         // The offsets pack the outputs without gaps: a point of 24 bytes, two derivatives of 48
         // up to byte 72, three of 72 up to byte 144, and the normal up to byte 168.
         return ZelSurfaceXyzdataEval_clnt(3, uv, v.blk, v.blk + 24, v.blk + 72, v.blk + 144);
       },
       "handle, uv", "[3, [0.5, 0.5]]", "pnt3, vector(pnt3, 2), vector(pnt3, 3), pnt3, enum [5, 1, 2, 3, 4]",
       "[[1, 2, 3], [[4, 5, 6], [7, 8, 9]], [[10, 11, 12], [13, 14, 15], [16, 17, 18]], [19, 20, 21], 0]", 0,
       [](const Vars& v) {
         // 21 doubles in a row equal 1 to 21 only if each of the four outputs got its own part of
         // the reply at its full size. Word 42 is byte 168, the first one past the normal.
         for (size_t i = 0; i < 21; ++i) EXPECT_EQ(dbl(v, i), static_cast<double>(i + 1)) << i;
         EXPECT_EQ(word(v, 42), kUntouched);
       }},
      {"edge uv evaluation: only the second output asked for",
       [](Vars& v) { return ZelEdgeUvdataEval_clnt(3, 0.5, nullptr, v.blk, nullptr); }, "handle, double",
       "[3, 0.5]", "enum, [if 1=0: vector(uv, 2), vector(uv, 2), vector(uv, 2)]",
       "[0, [[1, 2], [3, 4]], [[5, 6], [7, 8]], [[9, 10], [11, 12]]]", 0,
       [](const Vars& v) {
         // The first output is null, yet its four numbers, 1 to 4, must be passed over, so the
         // block holds 5 to 8. Word 8 shows that the third group, also unwanted, was not written
         // behind it.
         for (size_t i = 0; i < 4; ++i) EXPECT_EQ(dbl(v, i), static_cast<double>(i + 5)) << i;
         EXPECT_EQ(word(v, 8), kUntouched);
       }},
      {"current workspace: no argument record, the name received whole",
       [](Vars& v) { return ZelCurrentWorkspaceGet_clnt(v.name); }, "none", "", "xdr_ZelStatusName",
       R"([0, "Work"])", 0,
       [](const Vars& v) {
         // Five characters include the terminator. The guard behind name shows that receiving the
         // name whole stops at 32 characters.
         EXPECT_EQ(std::u16string(v.name, 5), std::u16string(u"Work\0", 5));
         EXPECT_EQ(v.after_name, kUntouchedChar);
       }},
      {"current workspace into a null address: called, the status returned",
       [](Vars&) { return ZelCurrentWorkspaceGet_clnt(nullptr); }, "none", "", "xdr_ZelStatusName",
       R"([-4, "Work"])", -4, [](const Vars&) {}},
      {"tool of the API's size (a line of 81 and the owner) sent by reference",
       [](Vars& v) {
         // on the heap, so that a read past the tool shows
         auto tool = std::make_unique<ZelTool>();
         // make_unique zeroes the tool, so the 12 bytes of five letters and a terminator leave the
         // rest of the line empty.
         std::memcpy(tool->name, u"Drill", 12);
         tool->owner = 9;
         return ZelToolTypeGet_clnt(tool.get(), &v.out_int);
       },
       "xdr_ZelToolRef", R"([[1, ["Drill", 9]]])", "enum, enum [2, 1]", "[3, 0]", 0,
       [](const Vars& v) { EXPECT_EQ(v.out_int, 3); }},
      {"tool made from a name of 90 characters: 80 sent, the tool received whole",
       [](Vars& v) { return ZelToolInit_clnt(kNinety16, 4, v.blk); }, "xdr_ZelPathArg, handle",
       std::string("[[\"") + std::string(kNinety, 80) + "\"], 4]", "xdr_ZelTool, enum [2, 1]",
       R"([["Drill", 9], 0])", 0,
       [](const Vars& v) {
         EXPECT_EQ(wide(v, 0, 6), std::u16string(u"Drill\0", 6));
         // The line of 81 characters ends at byte 162 and the owner is aligned to byte 164, which
         // is word 41. The tool ends at byte 168, so word 42 is the guard.
         EXPECT_EQ(word(v, 41), 9);
         EXPECT_EQ(word(v, 42), kUntouched);
       }},
      {"tool into a null address: -2, nothing sent", [](Vars&) { return ZelToolInit_clnt(u"Drill", 4, nullptr); },
       "-", "", "-", "", ZEL_TK_BAD_INPUTS, [](const Vars&) {}},
      {"tool parameter: the tool by reference, the name of 32 bytes, the value received",
       [](Vars& v) {
         // On the heap for the same reason as in the tool row above: the reference must read 168
         // bytes and no more. The pointer owns the tool until the lambda returns, after the call
         // is done.
         auto tool = std::make_unique<ZelTool>();
         std::memcpy(tool->name, u"Drill", 12);
         tool->owner = 9;
         return ZelToolParamGet_clnt(tool.get(), "feed", v.blk);
       },
       "ref(xdr_ZelTool), xdr_ZelAppName", R"([[1, ["Drill", 9]], ["feed"]])", "xdr_ZelParamvalue, enum [2, 1]",
       "[[50, 2.5], -4]", -4,
       [](const Vars& v) {
         // The type is word 0 and the double starts at byte 8, hence double 1. The value's record
         // ends at byte 528, word 132, although a double uses just the start of it. The -4 does
         // not keep the value from being stored.
         EXPECT_EQ(word(v, 0), 50);
         EXPECT_EQ(dbl(v, 1), 2.5);
         EXPECT_EQ(word(v, 132), kUntouched);
       }},
      {"parameter made: the item by reference, the name cut to 31, the record received whole",
       [](Vars& v) { return ZelParameterInit_clnt(&v.item, kForty16, v.blk); }, "ref(item), name",
       std::string("[[1, [5, 6, 7]], \"") + std::string(kForty, 31) + "\"]", "xdr_ZelParameter, enum [2, 1]",
       R"([[2, "Len", [1, [5, 6, 7]]], 0])", 0,
       [](const Vars& v) {
         // Built from zeros so that a comparison of raw bytes is possible: the unused characters
         // of the name must be zero in the received record too. Owner type 1 selects the item,
         // matching the [1, [5, 6, 7]] in the reply.
         ZelParameter want{};
         want.type = 2;
         std::memcpy(want.name, u"Len", 6);
         want.owner.type = 1;
         want.owner.who.item = {5, 6, 7};
         EXPECT_EQ(std::memcmp(v.blk, &want, sizeof want), 0);
         // Type 4 bytes, name 64, owner type 4 and item 12 make 84 bytes, so word 21 is the first
         // past the record.
         EXPECT_EQ(word(v, 21), kUntouched);
       }},
      {"parameter created with an int value",
       [](Vars& v) {
         // Both the item and the value go by reference, which puts a 1 in front of each in the
         // request: [1, [5, 6, 7]] and [1, [52, 4]].
         ZelParamvalue value{};
         value.type = 52;
         value.value.i_val = 4;
         return ZelParameterCreate_clnt(&v.item, u"Count", &value, v.blk);
       },
       "ref(item), name, ref(xdr_ZelParamvalue)", R"([[1, [5, 6, 7]], "Count", [1, [52, 4]]])",
       "xdr_ZelParameter, enum [2, 1]", R"([[3, "Count", [0, 8]], -4])", -4,
       [](const Vars& v) {
         EXPECT_EQ(word(v, 0), 3);
         // The name starts at byte 4, right behind the type, and six characters cover its
         // terminator. The record is stored although the call returns -4.
         EXPECT_EQ(wide(v, 4, 6), std::u16string(u"Count\0", 6));
       }},
      {"parameter value read by reference",
       [](Vars& v) {
         // The parameter is owned by a handle, so inside the reference its owner is [0, 7] rather
         // than an item.
         const ZelParameter parameter = len_parameter();
         return ZelParameterValueGet_clnt(&parameter, v.blk);
       },
       "xdr_ZelParameterRef", R"([[1, [2, "Len", [0, 7]]]])", "xdr_ZelParamvalueResult", "[[50, 2.5], 0]", 0,
       [](const Vars& v) {
         EXPECT_EQ(word(v, 0), 50);
         EXPECT_EQ(dbl(v, 1), 2.5);
         EXPECT_EQ(word(v, 132), kUntouched);
       }},
      {"parameter value set to none: the absent value travels",
       [](Vars&) {
         // The parameter is a real one and just the value is null. Null is a legal argument here
         // and is sent as such, unlike the null output in the next row, which is refused.
         const ZelParameter parameter = len_parameter();
         return ZelParameterValueSet_clnt(&parameter, nullptr);
       },
       "pointer(xdr_ZelParameter), pointer(xdr_ZelParamvalue)", R"([[2, "Len", [0, 7]], null])", "enum", "[0]", 0,
       [](const Vars&) {}},
      {"parameter selected into a null address: -2, nothing sent",
       [](Vars& v) { return ZelParameterSelectREmberlyn_clnt(&v.item, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, [](const Vars&) {}},
      {"output file: the three words handed on as they are (a text, two ints for type 25)",
       [](Vars&) {
         // The first of the three words is a text and the other two are addresses of ints. For
         // type 25 the request carries what they point to, 3 and 4, and not the addresses.
         static const int32_t second = 3;
         static const int32_t third = 4;
         return ZelOutputFileWrite_clnt(5, u"out", 25, u"out.plt", &second, &third, 9);
       },
       "xdr_ZelOutputFileWrite_in", R"([[5, "out", 25, "out.plt", 3, 4, 9]])", "enum", "[-4]", -4,
       [](const Vars&) {}},
      {"output file without a name: -2, nothing sent",
       [](Vars&) { return ZelOutputFileWrite_clnt(5, nullptr, 25, nullptr, nullptr, nullptr, 9); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, [](const Vars&) {}},
      {"mode name: the narrow field copied", [](Vars& v) { return ZelModeNameCurrentGet_clnt(reinterpret_cast<char*>(v.blk)); },
       "none", "", "xdr_ZelAppName, enum [2, 1]", R"([["mode"], 0])", 0,
       [](const Vars& v) { EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.blk), 5), std::string("mode\0", 5)); }},
  };
  // The static cross-section is shared by three rows of this test, so a row that altered it would
  // change what the others send.
  run(cases);
}

// Two arrays of 260-character names, each holding "old".
void make_lists(Vars& v) {
  // The array is zero behind the three letters, so one element is a full 520 bytes with a
  // terminated name in it.
  char16_t old[260] = u"old";
  // Taken by reference, because both the allocation and the append must change the pointer kept in
  // Vars, not a copy of it.
  for (void*& list : v.lists) {
    list = xar_alloc(0, sizeof old, 1);
    // Passes the address of the variable, since an array may move as it grows and the variable
    // must follow it.
    xar_append(&list, 1, old);
  }
}
// The names an array holds, and the array released.
std::vector<std::u16string> take_list(void* list) {
  std::vector<std::u16string> out;
  // The element type is the whole array of 260 characters, so names[i] steps 520 bytes at a time.
  const auto* names = static_cast<const char16_t(*)[260]>(list);
  // The texts are copied up to their terminators before the array is released, so the returned
  // names do not depend on its memory.
  for (int i = 0; i < xar_count(&list); ++i) out.emplace_back(names[i]);
  // Releases the array through the local copy of the pointer; the caller's variable still holds
  // the old address. Call this once per array and do not use the variable afterwards.
  xar_free(&list);
  return out;
}
using Names = std::vector<std::u16string>;

// Extensible arrays the reply appends to: what the caller's arrays held
// stays in front, and the arrays (moved as they grew) go back through the
// caller's variables.
TEST(ObjectRows, ArraysGrowInPlace) {
  const std::vector<Case> cases = {
      {"files and directories appended after the names held",
       [](Vars& v) {
         // The arrays are made inside the call because each row needs its own pair: the check at
         // the end of the row releases them.
         make_lists(v);
         return ZelFilesList_clnt(u"/m", u"*.prt", 1, &v.lists[0], &v.lists[1]);
       },
       "wstr, wtext, enum", R"(["/m", "*.prt", 1])", "enum, tagged+(wtext), tagged+(wtext)",
       R"([0, ["a.prt", "b.prt"], ["sub"]])", 0,
       [](const Vars& v) {
         // The held name must come first and the new ones after it in reply order. Reading the
         // variable again after the call matters, as the array may have moved.
         EXPECT_EQ(take_list(v.lists[0]), (Names{u"old", u"a.prt", u"b.prt"}));
         EXPECT_EQ(take_list(v.lists[1]), (Names{u"old", u"sub"}));
       }},
      {"files not carried: -11, the arrays as they were",
       [](Vars& v) {
         make_lists(v);
         return ZelFilesList_clnt(u"/m", u"*.prt", 1, &v.lists[0], &v.lists[1]);
       },
       "wstr, wtext, enum", R"(["/m", "*.prt", 1])", "-", "", ZEL_TK_COMM_ERROR,
       [](const Vars& v) {
         // Both arrays still hold one name, so a failed call has neither appended to them nor
         // released them. They remain the caller's to free, which take_list does.
         EXPECT_EQ(take_list(v.lists[0]), (Names{u"old"}));
         EXPECT_EQ(take_list(v.lists[1]), (Names{u"old"}));
       }},
      {"a variable holding no array: -2, nothing sent",
       [](Vars& v) {
         make_lists(v);
         // Releases the second array before its variable is set to null, or it would leak. The
         // first array stays real, so the refusal comes from the second variable alone, and the
         // check finds it unchanged.
         xar_free(&v.lists[1]);
         v.lists[1] = nullptr;
         return ZelFilesList_clnt(u"/m", u"*.prt", 1, &v.lists[0], &v.lists[1]);
       },
       "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       [](const Vars& v) { EXPECT_EQ(take_list(v.lists[0]), (Names{u"old"})); }},
      {"no variable for the directories: -2, nothing sent",
       [](Vars& v) {
         make_lists(v);
         // Here the address of the variable itself is missing. The second array is not handed to
         // the call or looked at by the check, so it is released beforehand.
         xar_free(&v.lists[1]);
         return ZelFilesList_clnt(u"/m", u"*.prt", 1, &v.lists[0], nullptr);
       },
       "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       [](const Vars& v) { EXPECT_EQ(take_list(v.lists[0]), (Names{u"old"})); }},
      {"no filter: -2, nothing sent",
       [](Vars& v) {
         make_lists(v);
         // Both arrays are valid, which leaves the null filter as the reason for the refusal. The
         // check has to take both, since neither was released earlier.
         return ZelFilesList_clnt(u"/m", nullptr, 1, &v.lists[0], &v.lists[1]);
       },
       "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       [](const Vars& v) {
         EXPECT_EQ(take_list(v.lists[0]), (Names{u"old"}));
         EXPECT_EQ(take_list(v.lists[1]), (Names{u"old"}));
       }},
  };
  run(cases);
}

// A name that fills the node's 32 units, no terminator.
const char16_t kFull32[] = u"abcdefghijklmnopqrstuvwxyzABCDEF";
// The narrow twin of the name above, for building record text. The two must stay equal and exactly
// 32 characters long; one more and the reply with two nodes would no longer fit.
const char kFull32Json[] = "abcdefghijklmnopqrstuvwxyzABCDEF";
// A node on the heap whose name fills it, so reading past it shows.
std::unique_ptr<DgmNode> full_node() {
  auto node = std::make_unique<DgmNode>();
  node->item = {1, 2, 3};
  // Copies the size of the member, 64 bytes, and so leaves out the literal's terminator. Code that
  // looks for the end of this name without the limit of 32 would leave the allocation.
  std::memcpy(node->name, kFull32, sizeof node->name);
  return node;
}
// An extensible array of one element.
template <class T>
void* one_element(const T& element) {
  // Starts with no elements, takes its element size from the type and then appends a copy of the
  // argument. The caller owns the array and has to release it with xar_free.
  void* list = xar_alloc(0, sizeof element, 1);
  xar_append(&list, 1, &element);
  return list;
}

// Diagram nodes go out and come back at the API's 76 bytes; the input file
// reader hands its words on by type.
TEST(ObjectRows, NodesAndWordsAtTheirSize) {
  // A reply of status 0 and two nodes, one with a short name and one with a name that fills all 32
  // characters. The second one checks both the step between elements and the name without a
  // terminator.
  const std::string two_nodes = std::string(R"([0, [[[1, 2, 3], "First"], [[4, 5, 6], ")") + kFull32Json + R"("]]])";
  const std::vector<Case> cases = {
      {"component nodes handed out as 76-byte elements, a full name whole",
       [](Vars& v) { return ZelDgmCompNodesCollect_clnt(&v.item, &v.lists[0]); }, "item", "[[5, 6, 7]]",
       "xdr_ZelDgmCompNodesCollect_out", two_nodes, 0,
       [](Vars& v) {
         // Asserts before indexing: with fewer than two elements the lambda returns here instead
         // of reading past the array.
         ASSERT_EQ(xar_count(&v.lists[0]), 2);
         const auto* nodes = static_cast<const DgmNode*>(v.lists[0]);
         EXPECT_EQ(std::u16string(nodes[0].name), u"First");
         // The second node is read at byte 76. With any other element size the owner would not be
         // 6.
         EXPECT_EQ(nodes[1].item.owner, 6u);
         // The length is needed for this name, which has no terminator, while the shorter one
         // above can be read as a plain text.
         EXPECT_EQ(std::u16string(nodes[1].name, 32), std::u16string(kFull32));
         xar_free(&v.lists[0]);
       }},
      {"a node name longer than the node: refused, nothing handed out",
       [](Vars& v) {
         // Set to null because the fill pattern would hide the result: the check wants to see that
         // no array was handed out. The reply's name has 33 characters, one more than a node
         // holds, and the whole reply is refused with the communication error.
         v.lists[0] = nullptr;
         return ZelDgmWireNodesCollect_clnt(&v.item, &v.lists[0]);
       },
       "item", "[[5, 6, 7]]", "xdr_ZelDgmWireNodesCollect_out",
       std::string(R"([0, [[[4, 5, 6], ")") + kFull32Json + R"(G"]]])", ZEL_TK_COMM_ERROR,
       [](Vars& v) { EXPECT_EQ(v.lists[0], nullptr); }},
      {"wire nodes without an item: -2, nothing sent",
       [](Vars& v) { return ZelDgmWireNodesCollect_clnt(nullptr, &v.lists[0]); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, [](const Vars&) {}},
      {"parameters deleted: the node read at its own size",
       [](Vars& v) {
         const ZelParameter parameter = len_parameter();
         v.lists[1] = one_element(parameter);
         // The temporary owner of the node lives to the end of this statement, so the pointer
         // stays valid throughout the call. The node is a heap block of 76 bytes, so reading it at
         // a larger size would leave the allocation.
         const int status = ZelDgmParametersDelete_clnt(&v.item, full_node().get(), v.lists[1]);
         // The array is an input and remains the caller's, so the lambda frees it, keeping the
         // status in a local until then.
         xar_free(&v.lists[1]);
         return status;
       },
       "item, pointer(xdr_ZelDgmNode), array(xdr_ZelParameter)",
       std::string(R"([[5, 6, 7], [[1, 2, 3], ")") + kFull32Json + R"("], [[2, "Len", [0, 7]]]])", "enum", "[-4]", -4,
       [](const Vars&) {}},
      {"parameters set without a node: the pointer's absence sent",
       [](Vars& v) {
         const ZelParameter parameter = len_parameter();
         // One parameter goes with one value; the request shows them as two separate arrays, with
         // the null for the node in front of them.
         ZelParamvalue value{};
         value.type = 52;
         value.value.i_val = 9;
         v.lists[0] = one_element(parameter);
         v.lists[1] = one_element(value);
         const int status = ZelDgmParametersSet_clnt(&v.item, nullptr, v.lists[0], v.lists[1]);
         xar_free(&v.lists[0]);
         xar_free(&v.lists[1]);
         return status;
       },
       "item, pointer(xdr_ZelDgmNode), array(xdr_ZelParameter), array(xdr_ZelParamvalue)",
       R"([[5, 6, 7], null, [[2, "Len", [0, 7]]], [[52, 9]]])", "enum", "[0]", 0, [](const Vars&) {}},
      {"parameters set without values: -2, nothing sent",
       [](Vars& v) { return ZelDgmParametersSet_clnt(&v.item, nullptr, v.blk, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, [](const Vars&) {}},
      {"parameters and values received for a node",
       [](Vars& v) { return ZelDgmParametersGet_clnt(&v.item, &v.node, &v.lists[0], &v.lists[1]); },
       "item, pointer(xdr_ZelDgmNode)", R"([[5, 6, 7], [[1, 2, 3], "Node"]])", "xdr_ZelDgmParametersGet_out",
       R"([0, [[2, "Len", [0, 7]], [1, "Ang", [0, 8]]], [[52, 3], [50, 1.5]]])", 0,
       [](Vars& v) {
         // Parameters and values arrive as two arrays, and both counts are asserted before the
         // second element of each is read.
         ASSERT_EQ(xar_count(&v.lists[0]), 2);
         ASSERT_EQ(xar_count(&v.lists[1]), 2);
         EXPECT_EQ(std::u16string(static_cast<const ZelParameter*>(v.lists[0])[1].name), u"Ang");
         // The second value has type 50, so its double member is the one to read. The first, of
         // type 52, would be read as an int.
         EXPECT_EQ(static_cast<const ZelParamvalue*>(v.lists[1])[1].value.d_val, 1.5);
         // These arrays were made by the call and now belong to the caller, which is why the check
         // takes Vars without const and releases them.
         xar_free(&v.lists[0]);
         xar_free(&v.lists[1]);
       }},
      {"input file of type 1: the second and third words as optional ints, the last kept",
       [](Vars&) {
         static const int32_t first = 3;
         static const int32_t second = 4;
         static const int32_t unused = 5;
         // The first of the four words is null and the other three point to 3, 4 and 5. The
         // request carries 3 and 4 around an absent member; the 5 does not appear in it.
         return ZelInputFileRead_clnt(5, u"in.stp", 1, nullptr, &first, &second, &unused);
       },
       "xdr_ZelInputFileRead_in", R"([[5, "in.stp", 1, 3, null, 4]])", "enum", "[0]", 0, [](const Vars&) {}},
      {"input file of type 28: the identifiers counted by the second word",
       [](Vars&) {
         static const int32_t ids[] = {7, 8, 9};
         static const int32_t count = 3;
         // For type 28 the first word is the list and the second points to its length, so the
         // request holds 3 and then [7, 8, 9]. The length must match the list, because it decides
         // how many numbers are read from it.
         return ZelInputFileRead_clnt(5, u"in.stp", 28, ids, &count, nullptr, nullptr);
       },
       "xdr_ZelInputFileRead_in", R"([[5, "in.stp", 28, 3, [7, 8, 9], null]])", "enum", "[-4]", -4,
       [](const Vars&) {}},
      {"input file not carried: -11",
       [](Vars&) { return ZelInputFileRead_clnt(5, u"in.stp", 3, nullptr, nullptr, nullptr, nullptr); },
       "xdr_ZelInputFileRead_in", R"([[5, "in.stp", 3, null, null, null]])", "-", "", ZEL_TK_COMM_ERROR,
       [](const Vars&) {}},
  };
  run(cases);
}

}  // namespace objectrows
