// Rows of the models, family tables and simplified representations, judged
// by the oracle's bytes: optional records sent absent, whole name buffers
// written, outputs written only where asked, the four modification queries
// bracketed as blocking calls on every path a call is made.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zelconn/zel_blocking.h"
#include "zelmarshal/zel_xdr_composite.h"
#include "zelmarshal/zel_xdr_dispatch.h"
#include "zelmarshal/zel_xdr_records.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace modelfamilyrows {

// What a char16_t reads when both of its bytes still hold the 0x5a that Vars fills in.
constexpr char16_t kUntouchedChar = 0x5a5a;
// These three texts spell out for the oracle what the Vars constructor puts into item, instance
// and path. If one side changes, the expected requests no longer match.
const std::string kItem = "[11, 42, 5]";
const std::string kInstance = R"(["FAM_A", [1, 2, 3]])";
const std::string kPath = "[2, [7, 8], 9]";

// The caller's side of one call: filled-in inputs, outputs that still hold the fill pattern, and
// guard characters behind the two long buffers.
struct Vars {
  Vars() {
    // The whole object is overwritten as raw bytes, which works only while its members are plain
    // data. A member with a constructor of its own, such as a std::string, would be destroyed by
    // this line.
    std::memset(this, 0x5a, sizeof *this);
    item = {11, 42, 5};
    // Cleared first, so that the rest of the name behind "FAM_A" is zeros and not the fill
    // pattern. The sizeof of the literal counts bytes and includes the terminator, here 12 bytes
    // for 6 characters. The other records are filled in the same way.
    std::memset(&instance, 0, sizeof instance);
    std::memcpy(instance.name, u"FAM_A", sizeof u"FAM_A");
    instance.owner = {1, 2, 3};
    std::memset(&table_item, 0, sizeof table_item);
    table_item.type = 4;
    std::memcpy(table_item.name, u"COLUMN_D", sizeof u"COLUMN_D");
    table_item.owner = 6;
    std::memset(&path, 0, sizeof path);
    // Two ids are in use, and these two are all that kPath lists between the count and the closing
    // value 9.
    path.count = 2;
    path.ids[0] = 7;
    path.ids[1] = 8;
    path.value = 9;
    std::memset(&rep, 0, sizeof rep);
    std::memcpy(rep.name, u"REP1", sizeof u"REP1");
    rep.flag_a = 2;
    rep.flag_b = 3;
    // Null instead of the fill pattern, so that a case can tell whether a text was handed over
    // before it reads through the pointer.
    text = nullptr;
  }
  ZelModelitem item;
  ZelFaminstance instance;
  ZelFamtableItem table_item;
  ZelIdPath path;
  ZelSimprepdata rep;
  int32_t word;
  int32_t word2;
  // Long enough for the default object name of 81 characters. The rows that write 32 use the front
  // part, and name[32] then serves as their guard.
  char16_t name[81];
  // Directly behind name and of the same type, so no padding lies between them: a write of one
  // character too many changes it. origin_guard does the same for origin.
  char16_t name_guard;
  char16_t origin[260];
  char16_t origin_guard;
  char16_t* text;
};
// The stubs receive these records by address and send them whole, so the sizes are pinned here. A
// changed member fails the build instead of shifting what is read.
static_assert(sizeof(ZelFaminstance) == 76 && sizeof(ZelFamtableItem) == 88 && sizeof(ZelIdPath) == 108);

using Case = scripted::RowCase<Vars>;

// For cases without an output to look at; the status and the request bytes are still judged.
void nothing(Vars&) {}
// Looks only at word and the first character of name, the outputs the cases using it pass. A case
// that writes to origin has to check that buffer itself.
void untouched(Vars& v) {
  EXPECT_EQ(v.word, kUntouched);
  EXPECT_EQ(v.name[0], kUntouchedChar);
}
// Releases the common name a reply handed over, as the caller's free would.
void release_common_name(char16_t* text) {
  // Rebuilds the shape of the reply "status, wstr, enum" around the text, because the release
  // works on a whole result record and not on a lone pointer. Status and flag own nothing and can
  // be 0.
  struct {
    int32_t status;
    char16_t* text;
    int32_t flag;
  } record{0, text, 0};
  scripted::release_result(record, 5966);
}
// A name buffer of n characters written whole: the text, zeros after it, the
// character after the buffer kept.
void whole_name(const char16_t* buffer, const std::u16string& text, int n, char16_t after) {
  // Reads up to the first zero, so this line judges the text and its terminator, and the loop
  // below judges what follows.
  EXPECT_EQ(std::u16string(buffer), text);
  // For the 16 characters of "/models/part.prt" in a buffer of 260, positions 16 to 259 must all
  // be zero. A copy that stopped at the terminator would leave 0x5a5a there and fail.
  for (int i = static_cast<int>(text.size()); i < n; ++i) EXPECT_EQ(buffer[i], 0) << i;
  EXPECT_EQ(after, kUntouchedChar);
}

// Separates required pointers from optional ones. A missing required pointer gives -2 with no
// request at all. A missing optional output still makes the call and returns its status, and a
// missing optional record is sent as null.
TEST(ModelFamilyRows, RecordsAndOutputs) {
  // The longest origin that fits: 259 characters and a terminator fill the 260 of the buffer.
  const std::string long_origin(259, 'o');
  // A case reads: title, call, argument types and values, reply types and values, expected status,
  // and a check of the outputs. "-" for the arguments means that nothing may be sent; "-" for the
  // reply alone means that the request goes out but is not carried. Outputs are written for a
  // negative status too: the reply [-4, 77] gives -4 and a handle of 77.
  const std::vector<Case> cases = {
      {"active model: no argument record, the handle written whatever the status",
       [](Vars& v) { return ZelMdlActiveGet_clnt(&v.word); }, "none", "[]", "status, handle", "[-4, 77]", -4,
       [](Vars& v) { EXPECT_EQ(v.word, 77); }},
      {"active model without an output: -2, nothing sent", [](Vars&) { return ZelMdlActiveGet_clnt(nullptr); }, "-",
       "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"origin: all 260 characters of the buffer written",
       [](Vars& v) { return ZelMdlOriginGet_clnt(3, v.origin); }, "handle", "[3]", "status, wtext[260]",
       R"([0, "/models/part.prt"])", 0,
       [](Vars& v) {
         // The guard is read after the call, so an overrun of the 260 characters shows here.
         whole_name(v.origin, u"/models/part.prt", 260, v.origin_guard);
         // The neighbouring buffer was not passed to the call and must keep its pattern.
         EXPECT_EQ(v.name[0], kUntouchedChar);
       }},
      {"origin of 259 characters: the last one before the terminator kept",
       [](Vars& v) { return ZelMdlOriginGet_clnt(3, v.origin); }, "handle", "[3]", "status, wtext[260]",
       "[0, \"" + long_origin + "\"]", 0,
       [](Vars& v) { whole_name(v.origin, std::u16string(259, u'o'), 260, v.origin_guard); }},
      {"origin without a buffer: -2, nothing sent", [](Vars&) { return ZelMdlOriginGet_clnt(3, nullptr); }, "-", "",
       "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"origin, the call failing: -11, the buffer untouched",
       [](Vars& v) { return ZelMdlOriginGet_clnt(3, v.origin); }, "handle", "[3]", "-", "", ZEL_TK_COMM_ERROR,
       [](Vars& v) { EXPECT_EQ(v.origin[0], kUntouchedChar); }},
      {"models not displayed erased: no argument record", [](Vars&) { return ZelMdlEraseNotDisplayed_clnt(); },
       "none", "[]", "status", "[-3]", -3, nothing},
      {"locale", [](Vars& v) { return ZelMdlLocaleGet_clnt(5, &v.word); }, "handle", "[5]", "status, enum",
       "[-5, 12]", -5, [](Vars& v) { EXPECT_EQ(v.word, 12); }},
      {"locale without an output: -2, nothing sent", [](Vars&) { return ZelMdlLocaleGet_clnt(5, nullptr); }, "-", "",
       "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"common name alone: the text handed over, the flag not asked",
       [](Vars& v) { return ZelMdlCommonnameGet_clnt(5, &v.text, nullptr); }, "handle", "[5]", "status, wstr, enum",
       R"([0, "Bracket left", 1])", 0,
       [](Vars& v) {
         // Ends this check at once when no text came back; the lines below would read through a
         // null pointer.
         ASSERT_NE(v.text, nullptr);
         EXPECT_EQ(std::u16string(v.text), u"Bracket left");
         // The reply carries a flag of 1, but the caller gave no address for it, so it is dropped
         // and word keeps its pattern.
         EXPECT_EQ(v.word, kUntouched);
         // The text belongs to the caller once the stub has returned. Without this release each
         // run would leak it.
         release_common_name(v.text);
       }},
      {"common name and its flag", [](Vars& v) { return ZelMdlCommonnameGet_clnt(5, &v.text, &v.word); }, "handle",
       "[5]", "status, wstr, enum", R"([-4, "B", 2])", -4,
       [](Vars& v) {
         // The status is -4 here and the text is handed over all the same, so a caller has to
         // release it after a failed status as well.
         ASSERT_NE(v.text, nullptr);
         EXPECT_EQ(std::u16string(v.text), u"B");
         EXPECT_EQ(v.word, 2);
         release_common_name(v.text);
       }},
      {"common name without the text's address: -2, nothing sent",
       [](Vars& v) { return ZelMdlCommonnameGet_clnt(5, nullptr, &v.word); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       untouched},
      {"common name set", [](Vars&) { return ZelMdlCommonnameSet_clnt(5, u"Bracket"); }, "handle, wstr",
       R"([5, "Bracket"])", "status", "[0]", 0, nothing},
      {"common name set to none: sent as absent", [](Vars&) { return ZelMdlCommonnameSet_clnt(5, nullptr); },
       "handle, wstr", "[5, null]", "status", "[-1]", -1, nothing},
      {"default object name: all 81 characters written",
       [](Vars& v) { return ZelMdlObjectdefaultnameGet_clnt(2, v.name); }, "int", "[2]", "status, wtext[81]",
       R"([0, "PRT0001"])", 0, [](Vars& v) { whole_name(v.name, u"PRT0001", 81, v.name_guard); }},
      {"default object name without a buffer: -2, nothing sent",
       [](Vars&) { return ZelMdlObjectdefaultnameGet_clnt(2, nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       nothing},
      {"representation load with its data", [](Vars& v) {
         // The record is optional and travels behind a pointer. Its expected values end in 0 for a
         // member that the constructor only cleared; 2 and 3 are flag_a and flag_b.
         return ZelMdlRepresentationLoad_clnt(u"top.asm", 1, u"light", &v.rep, &v.word);
       }, "wstr, enum, wstr, pointer(xdr_ZelSimprepdata)", R"(["top.asm", 1, "light", ["REP1", 2, 3, 0]])",
       "status, handle", "[0, 55]", 0, [](Vars& v) { EXPECT_EQ(v.word, 55); }},
      {"representation load without data: the record sent absent",
       [](Vars& v) { return ZelMdlRepresentationLoad_clnt(u"top.asm", 0, nullptr, nullptr, &v.word); },
       "wstr, enum, wstr, pointer(xdr_ZelSimprepdata)", R"(["top.asm", 0, null, null])", "status, handle",
       "[-4, 56]", -4, [](Vars& v) { EXPECT_EQ(v.word, 56); }},
      {"representation load without an output: -2, nothing sent",
       [](Vars& v) { return ZelMdlRepresentationLoad_clnt(u"top.asm", 0, nullptr, &v.rep, nullptr); }, "-", "",
       "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"representation load, the call failing: -11, the handle untouched",
       [](Vars& v) { return ZelMdlRepresentationLoad_clnt(u"top.asm", 0, nullptr, nullptr, &v.word); },
       "wstr, enum, wstr, pointer(xdr_ZelSimprepdata)", R"(["top.asm", 0, null, null])", "-", "",
       ZEL_TK_COMM_ERROR, untouched},
      {"immediate generic: the name's 32 characters, then the enum behind them",
       [](Vars& v) { return ZelFaminstanceImmediategenericinfoGet_clnt(8, v.name, &v.word); }, "handle", "[8]",
       "status, wtext[32], enum", R"([0, "GENERIC", 3])", 0,
       [](Vars& v) {
         // The reply's name has 32 characters with the terminator, though the buffer passed is
         // longer, so name[32] is the first one that must stay as it was. A name of 32 characters
         // without room for a terminator is refused as a whole: the next case expects the
         // communication error, with neither name nor enum written.
         whole_name(v.name, u"GENERIC", 32, v.name[32]);
         EXPECT_EQ(v.word, 3);
       }},
      {"immediate generic of 32 characters: no room for the terminator, refused, nothing written",
       [](Vars& v) { return ZelFaminstanceImmediategenericinfoGet_clnt(8, v.name, &v.word); }, "handle", "[8]",
       "status, wtext[32], enum", "[0, \"" + std::string(32, 'g') + "\", 3]", ZEL_TK_COMM_ERROR, untouched},
      {"immediate generic without the name's buffer: -2, nothing sent",
       [](Vars& v) { return ZelFaminstanceImmediategenericinfoGet_clnt(8, nullptr, &v.word); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, untouched},
      {"immediate generic without the enum's address: -2, nothing sent",
       [](Vars& v) { return ZelFaminstanceImmediategenericinfoGet_clnt(8, v.name, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, untouched},
      {"boundary-box representation: a 40-character name sent as its first 31",
       [](Vars& v) { return ZelBoundaryBoxSimprepRetrieve_clnt(std::u16string(40, u'b').c_str(), &v.word); },
       "wtext[32]", "[\"" + std::string(31, 'b') + "\"]", "status, handle", "[0, 21]", 0,
       [](Vars& v) { EXPECT_EQ(v.word, 21); }},
      {"boundary-box representation of no name: -2, nothing sent",
       [](Vars& v) { return ZelBoundaryBoxSimprepRetrieve_clnt(nullptr, &v.word); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, untouched},
      {"boundary-box representation without an output: -2, nothing sent",
       [](Vars&) { return ZelBoundaryBoxSimprepRetrieve_clnt(u"BOX", nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"default-envelope representation", [](Vars& v) { return ZelDefaultEnvelopeSimprepRetrieve_clnt(u"ENV", &v.word); },
       "wtext[32]", R"(["ENV"])", "status, handle", "[-4, 22]", -4, [](Vars& v) { EXPECT_EQ(v.word, 22); }},
      {"default-envelope representation of no name: -2, nothing sent",
       [](Vars& v) { return ZelDefaultEnvelopeSimprepRetrieve_clnt(nullptr, &v.word); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, untouched},
      {"family table item the default: both records copied whole",
       [](Vars& v) { return ZelFaminstanceFamtableItemIsDefault_clnt(&v.instance, &v.table_item, &v.word); },
       "xdr_ZelFaminstance, xdr_ZelFamtableItem", "[" + kInstance + R"(, [4, "COLUMN_D", 6]])", "status, enum",
       "[0, 1]", 0, [](Vars& v) { EXPECT_EQ(v.word, 1); }},
      {"family table item default without the instance: -2, nothing sent",
       [](Vars& v) { return ZelFaminstanceFamtableItemIsDefault_clnt(nullptr, &v.table_item, &v.word); }, "-", "",
       "-", "", ZEL_TK_BAD_INPUTS, untouched},
      {"family table item default without the item: -2, nothing sent",
       [](Vars& v) { return ZelFaminstanceFamtableItemIsDefault_clnt(&v.instance, nullptr, &v.word); }, "-", "",
       "-", "", ZEL_TK_BAD_INPUTS, untouched},
      {"family table item default without an output: -2, nothing sent",
       [](Vars& v) { return ZelFaminstanceFamtableItemIsDefault_clnt(&v.instance, &v.table_item, nullptr); }, "-",
       "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"substitution name, everything null: called with both records absent",
       [](Vars&) { return ZelSimprepSubsitutionNameGet_clnt(nullptr, nullptr, nullptr); },
       "pointer(item), pointer(xdr_ZelIdpath)", "[null, null]", "status, wtext[32]", R"([-4, "SUB"])", -4, nothing},
      {"substitution name by optional records: the 32 characters written",
       [](Vars& v) { return ZelSimprepSubsitutionNameGet_clnt(&v.item, &v.path, v.name); },
       "pointer(item), pointer(xdr_ZelIdpath)", "[" + kItem + ", " + kPath + "]", "status, wtext[32]",
       R"([0, "SUB_B"])", 0, [](Vars& v) { whole_name(v.name, u"SUB_B", 32, v.name[32]); }},
      {"substitution name, its twin: item and path copied whole",
       [](Vars& v) { return ZelSimprepSubstitutionNameGet_clnt(&v.item, &v.path, v.name); },
       "item, xdr_ZelIdpath", "[" + kItem + ", " + kPath + "]", "status, wtext[32]", R"([-5, "SUB_C"])", -5,
       [](Vars& v) { whole_name(v.name, u"SUB_C", 32, v.name[32]); }},
      {"substitution name's twin without the item: -2, nothing sent",
       [](Vars& v) { return ZelSimprepSubstitutionNameGet_clnt(nullptr, &v.path, v.name); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, untouched},
      {"substitution name's twin without the path: -2, nothing sent",
       [](Vars& v) { return ZelSimprepSubstitutionNameGet_clnt(&v.item, nullptr, v.name); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, untouched},
      {"substitution name's twin without a buffer: -2, nothing sent",
       [](Vars& v) { return ZelSimprepSubstitutionNameGet_clnt(&v.item, &v.path, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"simplified representation the default", [](Vars& v) { return ZelSimprepIsDefault_clnt(&v.item, &v.word); },
       "item", "[" + kItem + "]", "status, enum", "[0, 1]", 0, [](Vars& v) { EXPECT_EQ(v.word, 1); }},
      {"simplified representation the default, not asked: called, nothing written",
       [](Vars& v) { return ZelSimprepIsDefault_clnt(&v.item, nullptr); }, "item", "[" + kItem + "]",
       "status, enum", "[-4, 1]", -4, untouched},
      {"simplified representation of no item: -2, nothing sent",
       [](Vars& v) { return ZelSimprepIsDefault_clnt(nullptr, &v.word); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       untouched},
      {"display state the default", [](Vars& v) { return ZelCompdisplayIsDefault_clnt(&v.item, &v.word); }, "item",
       "[" + kItem + "]", "status, enum", "[-3, 0]", -3, [](Vars& v) { EXPECT_EQ(v.word, 0); }},
      {"display state the default, not asked: called, nothing written",
       [](Vars& v) { return ZelCompdisplayIsDefault_clnt(&v.item, nullptr); }, "item", "[" + kItem + "]",
       "status, enum", "[0, 1]", 0, untouched},
      {"display state of no item: -2, nothing sent",
       [](Vars& v) { return ZelCompdisplayIsDefault_clnt(nullptr, &v.word); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       untouched},
  };
  // The outgoing direction differs from the incoming one: a name too long for wtext[32] is cut and
  // not refused, so 40 characters are sent as their first 31.
  scripted::run_cases<Vars>(cases);
}

// The blocking state during the call and the flag's changes the hook saw.
std::vector<int> g_changes;
// The hook is told nothing but the flag, so the changes are gathered in a global that the test
// clears before each case.
void note_change(int flag) { g_changes.push_back(flag); }

// The modification queries: a call made is marked blocking while it runs and
// unmarked before its status (or -11) comes back; a refused pointer marks
// nothing.
TEST(ModelFamilyRows, ModificationQueriesBlockWhileTheyCall) {
  // The hook is shared state that outlives this test unless it is taken out again. The loop below
  // therefore uses EXPECT and not ASSERT, which would return before the last line resets it.
  set_state_change_hook(note_change);
  // The queries appear here with a carried call, a call that is not carried or a refused pointer.
  // The first two must both show the marking and its removal; the third must show no change of the
  // flag.
  const std::vector<Case> cases = {
      {"model modifiable", [](Vars& v) { return ZelMdlIsModifiable_clnt(5, 1, &v.word); }, "handle, enum", "[5, 1]",
       "status, enum", "[-4, 2]", -4, [](Vars& v) { EXPECT_EQ(v.word, 2); }},
      {"model modifiable, the call failing: unmarked, -11, the output untouched",
       [](Vars& v) { return ZelMdlIsModifiable_clnt(5, 1, &v.word); }, "handle, enum", "[5, 1]", "-", "",
       ZEL_TK_COMM_ERROR, untouched},
      {"model modifiable without an output: -2, nothing marked",
       [](Vars&) { return ZelMdlIsModifiable_clnt(5, 1, nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"model save allowed", [](Vars& v) { return ZelMdlIsSaveAllowed_clnt(6, 0, &v.word); }, "handle, enum",
       "[6, 0]", "status, enum", "[0, 1]", 0, [](Vars& v) { EXPECT_EQ(v.word, 1); }},
      {"model save allowed, the call failing", [](Vars& v) { return ZelMdlIsSaveAllowed_clnt(6, 0, &v.word); },
       "handle, enum", "[6, 0]", "-", "", ZEL_TK_COMM_ERROR, untouched},
      {"family instance modifiable: the instance copied whole",
       [](Vars& v) { return ZelFaminstanceIsModifiable_clnt(&v.instance, 2, &v.word); }, "xdr_ZelFaminstance, enum",
       "[" + kInstance + ", 2]", "status, enum", "[0, 1]", 0, [](Vars& v) { EXPECT_EQ(v.word, 1); }},
      {"family instance modifiable of no instance: -2, nothing marked",
       [](Vars& v) { return ZelFaminstanceIsModifiable_clnt(nullptr, 2, &v.word); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, untouched},
      {"family instance modifiable without an output: -2, nothing marked",
       [](Vars& v) { return ZelFaminstanceIsModifiable_clnt(&v.instance, 2, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"family table modifiable", [](Vars& v) { return ZelFamtableIsModifiable_clnt(&v.item, 3, &v.word); },
       "item, enum", "[" + kItem + ", 3]", "status, enum", "[-5, 0]", -5, [](Vars& v) { EXPECT_EQ(v.word, 0); }},
      {"family table modifiable, the call failing",
       [](Vars& v) { return ZelFamtableIsModifiable_clnt(&v.item, 3, &v.word); }, "item, enum", "[" + kItem + ", 3]",
       "-", "", ZEL_TK_COMM_ERROR, untouched},
      {"family table modifiable of no table: -2, nothing marked",
       [](Vars& v) { return ZelFamtableIsModifiable_clnt(nullptr, 3, &v.word); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, untouched},
  };
  std::vector<std::pair<std::string, std::string>> records;
  // Each case adds its arguments and then its reply, also when one of them is "-", so that the
  // positions 2 * i and 2 * i + 1 hold for every case.
  for (const Case& c : cases)
    records.emplace_back(c.args, c.args_values), records.emplace_back(c.reply, c.reply_values);
  const std::vector<std::string> bytes = scripted::oracle(records);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    // Without this the changes of earlier cases would be counted for this one.
    g_changes.clear();
    scripted::Script script;
    script.replies = {bytes[2 * i + 1]};
    // Fresh for each case, so an output written by the case before cannot hide one that is missing
    // now.
    Vars v;
    // Runs the stub against the script and gives back the stub's own status, which is the
    // communication error where the reply is "-".
    EXPECT_EQ(scripted::call_blocking(script, [&] { return c.call(v); }), c.want);
    // Taken from the arguments and not from the reply: a call that fails on the way was still
    // sent, so it needs its request and its bracket like a carried one.
    const bool sent = std::string(c.args) != "-";
    EXPECT_EQ(script.sent, sent ? std::vector<std::string>{bytes[2 * i]} : std::vector<std::string>{});
    // Where a request went out, the recorded changes must show the flag set and taken back. For a
    // refused pointer the list must be empty.
    scripted::expect_blocking_bracket(sent, g_changes);
    // Judged last, when the call is over and its marking has been removed.
    c.expect(v);
  }
  // Later tests in the same program would otherwise go on adding to g_changes.
  set_state_change_hook(nullptr);
}

}  // namespace modelfamilyrows
