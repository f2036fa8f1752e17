// Rows of the model, drawing, manufacturing and routed-system stubs: joint
// checks, required, optional and unchecked outputs, texts held by pointer
// members, names cut on the way back, a cleared list, a blocking call and
// registrations that outlive their call. Each call is carried below
// call_client and judged by the oracle's bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "testkit/callable.h"
#include "zelapi/zel_launcher_api.h"
#include "zelconn/zel_blocking.h"
#include "zelmarshal/zel_callback_registry.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_records.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace modelrows {

constexpr char16_t kUntouchedChar = 0x5a5a;
// Forty characters: A to Z and then a to n. The first 31 end at e and the first 32 at f, which
// tells a cut with a terminator from one without. The wide copy must spell the same text, as one
// packs the reply and the other judges the result.
const char kForty[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
const char16_t kForty16[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
const char16_t kNinety16[] =
    u"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqr";
// Ninety characters, the same as in kNinety16. The cut at 80 falls in the second run of small
// letters, after its h.
const char kNinety[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqr";

// The caller's variables; outputs start as 0x5a bytes so that an untouched one shows.
struct Vars {
  Vars() {
    // Clears nothing but marks everything, so it has to run before the inputs are set below. It
    // also requires that the members stay plain data.
    std::memset(this, 0x5a, sizeof *this);
    item = {5, 6, 7};
    // The error list's handle. Its case expects 7 in the request, then 0 after a carried call and
    // still 7 after one that failed.
    held = 7;
    // The zeros end the name after its one letter. The record is an input for the bundle and an
    // output for the spool row, where "S" and 4 must give way to the reply's values.
    std::memset(&spool, 0, sizeof spool);
    spool.name[0] = u'S';
    spool.owner = 4;
  }
  ZelModelitem item;
  int32_t out_int;
  int32_t out_int2;
  int32_t out_handle;
  // Four points of three coordinates each, the shape the line envelope writes.
  double pts[4][3];
  char16_t name[32];
  // Lies directly behind name without padding, so a 33rd character written to the buffer would
  // change it. after_name2 guards name2 in the same way.
  char16_t after_name;
  char16_t name2[32];
  char16_t after_name2;
  int32_t held;
  ZelNamedOwner spool;
  ZelModelitem out_item;
};

using Case = scripted::RowCase<Vars>;

// For cases where the status and the request bytes say all there is to judge.
void nothing(const Vars&) {}

void run(const std::vector<Case>& cases) { scripted::run_cases<Vars>(cases); }

// The rows differ in how they treat a null pointer, so each kind has its case. The sheet-metal
// getters refuse a null address or a null handle with -2 before anything is sent. The tolerance
// label and the model class make the call and leave out what was not asked for.
TEST(ModelRows, ChecksOutputsAndTexts) {
  // The first member of each reply is the status, and the stub returns it unchanged. Texts in a
  // request are cut to the room of their field: a name of 40 characters travels as 31 and a line
  // of 90 as 80.
  run({
      {"sheet-metal getter: both handles sent, the handle received",
       [](Vars& v) { return ZelSmtBendedgeChildGet_clnt(3, 4, &v.out_handle); }, "handle, handle", "[3, 4]",
       "enum, handle", "[0, 9]", 0, [](const Vars& v) { EXPECT_EQ(v.out_handle, 9); }},
      {"sheet-metal getter of a null first handle: -2, nothing sent",
       [](Vars& v) { return ZelSmtBendsrfParentGet_clnt(0, 4, &v.out_handle); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, [](const Vars& v) { EXPECT_EQ(v.out_handle, kUntouched); }},
      {"sheet-metal getter of a null second handle: -2",
       [](Vars& v) { return ZelSmtOppedgeGet_clnt(3, 0, &v.out_handle); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       nothing},
      {"sheet-metal getter into a null address: -2",
       [](Vars&) { return ZelSmtedgeContourGet_clnt(3, 4, nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       nothing},
      {"tolerance label with every output null: called, the status returned",
       [](Vars& v) { return ZelDimensionTollabelGet_clnt(&v.item, nullptr, nullptr, nullptr); }, "item",
       "[[5, 6, 7]]", "enum, enum, path, int", R"([-4, 1, "L", 2])", -4, nothing},
      {"tolerance label: the optional outputs given are written",
       [](Vars& v) { return ZelDimensionTollabelGet_clnt(&v.item, &v.out_int, nullptr, &v.out_int2); }, "item",
       "[[5, 6, 7]]", "enum, enum, path, int", R"([0, 1, "L", 2])", 0,
       [](const Vars& v) {
         // The text between these two was asked for with a null address. Its "L" is dropped, and
         // the outputs on both sides still receive their own values.
         EXPECT_EQ(v.out_int, 1);
         EXPECT_EQ(v.out_int2, 2);
       }},
      {"model class into a null address: called, nothing written",
       [](Vars&) { return ZelSolidModelclassGet_clnt(3, nullptr); }, "handle", "[3]", "enum, enum", "[-4, 2]", -4,
       nothing},
      {"model class not carried: -11, the output untouched",
       [](Vars& v) { return ZelSolidModelclassGet_clnt(3, &v.out_int); }, "handle", "[3]", "-", "",
       ZEL_TK_COMM_ERROR, [](const Vars& v) { EXPECT_EQ(v.out_int, kUntouched); }},
      {"feature name of a null name buffer: -2, nothing sent",
       [](Vars& v) { return ZelUdfNameGet_clnt(&v.item, nullptr, v.name2); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       nothing},
      {"feature name: the first name whole, the second cut to 31 and a terminator",
       [](Vars& v) { return ZelUdfNameGet_clnt(&v.item, v.name, v.name2); }, "item", "[[5, 6, 7]]",
       "enum, path, path", std::string("[0, \"") + kForty + "\", \"" + kForty + "\"]", 0,
       [](const Vars& v) {
         // All 32 places hold text, so there is no terminator inside the buffer, and the
         // comparison has to give its length instead of reading up to a zero.
         EXPECT_EQ(std::u16string(v.name, 32), std::u16string(kForty16, 32));
         // The second name follows another rule: 31 characters, A to Z and a to e, and a
         // terminator in the last place.
         EXPECT_EQ(std::u16string(v.name2, 32), std::u16string(kForty16, 31) + u'\0');
         EXPECT_EQ(v.after_name, kUntouchedChar);
         EXPECT_EQ(v.after_name2, kUntouchedChar);
       }},
      {"feature name without the optional second name",
       [](Vars& v) { return ZelUdfNameGet_clnt(&v.item, v.name, nullptr); }, "item", "[[5, 6, 7]]",
       "enum, path, path", R"([0, "N", "M"])", 0, [](const Vars& v) { EXPECT_EQ(v.name[0], u'N'); }},
      {"error object name: a short name ends at its terminator",
       [](Vars& v) { return ZelDwgcreateErrObjNameGet_clnt(1, 2, 3, v.name); }, "handle, handle, int", "[1, 2, 3]",
       "enum, path", R"([0, "Obj"])", 0,
       [](const Vars& v) {
         // The length of 4 takes the terminator into the comparison.
         EXPECT_EQ(std::u16string(v.name, 4), std::u16string(u"Obj\0", 4));
         // The copy ends at the terminator and does not fill the buffer with zeros, so the
         // character after it keeps its pattern.
         EXPECT_EQ(v.name[4], kUntouchedChar);
       }},
      {"error object name: 40 characters arrive as 31 and a terminator",
       [](Vars& v) { return ZelDwgcreateErrObjNameGet_clnt(1, 2, 3, v.name); }, "handle, handle, int", "[1, 2, 3]",
       "enum, path", std::string("[0, \"") + kForty + "\"]", 0,
       [](const Vars& v) {
         EXPECT_EQ(std::u16string(v.name, 32), std::u16string(kForty16, 31) + u'\0');
         EXPECT_EQ(v.after_name, kUntouchedChar);
       }},
      {"database name of a null name: a null name member",
       [](Vars& v) { return ZelMfgdbNameCreate_clnt(nullptr, "nm", u"line", &v.out_handle); },
       "wstr, xdr_char_str_transcode, wstr", R"([null, ["nm"], "line"])", "enum, handle", "[0, 12]", 0,
       [](const Vars& v) { EXPECT_EQ(v.out_handle, 12); }},
      {"database name of 40 characters: the first 31 travel",
       [](Vars& v) { return ZelMfgdbNameCreate_clnt(kForty16, "nm", nullptr, &v.out_handle); },
       "wstr, xdr_char_str_transcode, wstr", std::string("[\"") + std::string(kForty, 31) + R"(", ["nm"], null])",
       "enum, handle", "[0, 12]", 0, nothing},
      {"database name without its narrow name: -2",
       [](Vars& v) { return ZelMfgdbNameCreate_clnt(u"a", nullptr, u"b", &v.out_handle); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"database name added: a line of 90 characters sends 80",
       [](Vars&) { return ZelMfgdbDataDbnameAdd_clnt(3, u"db", "nm", kNinety16); },
       "handle, wstr, xdr_char_str_transcode, wstr",
       std::string(R"([3, "db", ["nm"], ")") + std::string(kNinety, 80) + "\"]", "enum", "[0]", 0, nothing},
      {"allowed value: narrow name of 81, both lines optional",
       [](Vars&) { return ZelMfgdbSearchoptAllowedValueAdd_clnt(3, nullptr, "val", u"x"); },
       "handle, wstr, xdr_char_str_transcode, wstr", R"([3, null, ["val"], "x"])", "enum", "[-4]", -4, nothing},
      {"match parameter: handle, name, type and value",
       [](Vars&) { return ZelMfgdbMatchParamAdd_clnt(3, u"n", "t", u"v", 2); }, "xdr_ZelMfgdbMatchParamAdd_in",
       R"([3, "n", "t", "v", 2])", "enum", "[0]", 0, nothing},
      {"export: type, file, model and options",
       [](Vars&) { return Zel2dExport_clnt(1, u"/tmp/out.dxf", 3, 4); }, "xdr_Zel2dExport_in",
       R"([1, "/tmp/out.dxf", 3, 4])", "enum", "[0]", 0, nothing},
      {"errors freed: the list cleared after a carried call",
       [](Vars& v) { return ZelDwgcreateErrsFree_clnt(&v.held); }, "handle", "[7]", "enum", "[-4]", -4,
       [](const Vars& v) { EXPECT_EQ(v.held, 0); }},
      {"errors free not carried: the list kept",
       [](Vars& v) { return ZelDwgcreateErrsFree_clnt(&v.held); }, "handle", "[7]", "-", "", ZEL_TK_COMM_ERROR,
       [](const Vars& v) { EXPECT_EQ(v.held, 7); }},
      {"bundle of a null cable array: -2, nothing sent",
       [](Vars& v) { return ZelBundleCreate_clnt(3, &v.spool, u"b", nullptr, 1, &v.out_item); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"line envelope: four points received",
       [](Vars& v) { return ZelDtlnoteLineEnvelopeGet_clnt(&v.item, 2, v.pts); }, "item, int", "[[5, 6, 7], 2]",
       "enum, vector(pnt3, 4)", "[0, [[1, 2, 3], [4, 5, 6], [7, 8, 9], [10, 11, 12]]]", 0,
       [](const Vars& v) {
         // The first and the last of the twelve numbers. Together they show that the points arrive
         // in order and that the fourth one is not left out.
         EXPECT_EQ(v.pts[0][0], 1.0);
         EXPECT_EQ(v.pts[3][2], 12.0);
       }},
      {"sheet transform into a null matrix: -2",
       [](Vars& v) { return ZelDrawingSheetTrfGet_clnt(3, 1, v.name, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"spool created: the spool record received whole",
       [](Vars& v) { return ZelSpoolCreate_clnt(3, u"sp", 1, 2, &v.spool); }, "handle, path, enum, enum",
       R"([3, "sp", 1, 2])", "enum, xdr_ZelSpool", R"([0, ["Sp1", 8]])", 0,
       [](const Vars& v) {
         // The name had been "S" and the owner 4 before the call, so both members must come from
         // the reply.
         EXPECT_EQ(std::u16string(v.spool.name, 4), std::u16string(u"Sp1\0", 4));
         EXPECT_EQ(v.spool.owner, 8u);
       }},
  });
}

// Functions given to the visits and registrations; never called here.
void visit_fn() {}
// A second function beside visit_fn, so that visit and filter have different addresses and get
// separate places in the registry.
void filter_fn() {}
// Only the address matters here: it is registered under an index, and the index is what the
// request carries.
void* const kVisit = reinterpret_cast<void*>(&visit_fn);
void* const kFilter = reinterpret_cast<void*>(&filter_fn);

using scripted::counted_slot;

std::string idx(int index) { return std::to_string(index); }
// The same values as Vars::item, written out again in the expected requests below.
ZelModelitem g_item{5, 6, 7};

// The registrations of a visit stay after the call, also a failed one, and
// the same function with the same data twice sends the same index.
TEST(ModelRows, RegistrationsOutliveTheirCall) {
  // Its address is the application data of the registrations. Function and data together select
  // the slot, so using the same variable throughout is what makes the index repeat.
  int data = 0;
  const std::vector<std::string> replies = scripted::oracle({{"enum", "[0]"}});
  std::vector<std::pair<std::string, std::string>> requests;
  std::vector<std::string> sent;
  // Plays one call and notes its first request, or "-" when none was made. Each call thus adds
  // exactly one entry to sent, also a refused one.
  auto carry = [&](const char* reply, const zvt::Callable<int()>& call) {
    scripted::Script script;
    script.replies = {reply};
    int got = 0;
    {
      scripted::ScriptedPeer peer(&script);
      got = call();
    }
    sent.push_back(script.sent.empty() ? "-" : script.sent[0]);
    return got;
  };
  EXPECT_EQ(carry(replies[0].c_str(), [&] { return ZelSolidGroupVisit_clnt(5, kVisit, nullptr, &data); }), 0);
  // The index is looked up and not assumed, since it depends on what the registry already holds.
  const int visit = counted_slot(kVisit, &data);
  // A negative index would mean that the pair is not registered, and the checks after this would
  // say nothing.
  ASSERT_GE(visit, 0);
  EXPECT_EQ(callback_registry_use_count(visit), 1);
  // The missing filter travels as -1. The application data travels as 0, since the registration
  // keeps the pointer on this side.
  requests.emplace_back("handle, int, int, handle", "[5, " + idx(visit) + ", " + idx(-1) + ", 0]");
  // not carried: the registrations stay all the same
  EXPECT_EQ(carry("-", [&] { return ZelGroupFeatureVisit_clnt(&g_item, kVisit, kFilter, &data); }),
            ZEL_TK_COMM_ERROR);
  const int filter = counted_slot(kFilter, &data);
  ASSERT_GE(filter, 0);
  // The second use of the same function and data raises the count of the existing slot from 1 to
  // 2, although this call failed.
  EXPECT_EQ(callback_registry_use_count(visit), 2);
  EXPECT_EQ(callback_registry_use_count(filter), 1);
  requests.emplace_back("item, int, int, handle",
                        "[[5, 6, 7], " + idx(visit) + ", " + idx(filter) + ", 0]");
  // a null item: -2 before anything is registered
  EXPECT_EQ(carry(replies[0].c_str(), [&] { return ZelUdfDimensionVisit_clnt(nullptr, kVisit, kFilter, &data); }),
            ZEL_TK_BAD_INPUTS);
  // Still 2: the item is checked before the functions are registered, so a refused call leaves
  // nothing behind.
  EXPECT_EQ(callback_registry_use_count(visit), 2);
  // no application-data member
  EXPECT_EQ(carry(replies[0].c_str(), [&] { return ZelPseriesObjectVisit_clnt(6, kVisit, kFilter, &data); }), 0);
  requests.emplace_back("handle, int, int", "[6, " + idx(visit) + ", " + idx(filter) + "]");
  // three functions and the application data itself
  EXPECT_EQ(carry(replies[0].c_str(), [&] { return ZelMfgdbRegister_clnt(2, kVisit, nullptr, kFilter, &data, 3); }),
            0);
  // This row sends the data pointer itself, in a handle of 32 bits, so the expected value is the
  // lower half of the address where pointers have 64 bits.
  const auto word = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&data));
  requests.emplace_back("handle, int, int, int, handle, enum", "[2, " + idx(visit) + ", " + idx(-1) + ", " +
                                                                   idx(filter) + ", " + std::to_string(word) + ", 3]");
  // Four calls registered the visit: the solid group, the failed group feature, the object visit
  // and the last registration. The one with the null item added nothing.
  EXPECT_EQ(callback_registry_use_count(visit), 4);
  const std::vector<std::string> want = scripted::oracle(requests);
  // Stops here if an entry is missing, because the lines below use fixed positions.
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[0], want[0]);
  EXPECT_EQ(sent[1], want[1]);
  EXPECT_EQ(sent[2], "-");
  // From here the positions differ by one: the refused call has its "-" in sent but no record in
  // requests, so sent[3] belongs to want[2].
  EXPECT_EQ(sent[3], want[2]);
  EXPECT_EQ(sent[4], want[3]);
  while (callback_registry_use_count(visit) > 0) callback_registry_release(visit);
  while (callback_registry_use_count(filter) > 0) callback_registry_release(filter);
}

// The feature creation is a blocking call: the state is set for the call and
// back to 0 after it, also when it fails.
TEST(ModelRows, FeatureCreationBlocksDuringItsCall) {
  const std::vector<std::string> bytes = scripted::oracle(
      {{"handle, handle, pointer(compath), counted(enum, n=5), int", "[3, 4, null, [7, 8], 2]"},
       {"enum, item", "[-4, [1, 2, 3]]"}});
  const int32_t ids[2] = {7, 8};
  // The same call is made twice: first answered with status -4 and an item, then not carried at
  // all.
  for (const std::string& reply : {bytes[1], std::string("-")}) {
    SCOPED_TRACE(reply);
    scripted::Script script;
    script.replies = {reply};
    // Starts with zeros, so an id of 0 afterwards proves that the failed call wrote nothing.
    ZelModelitem made{};
    const int got = scripted::call_blocking(script, [&] { return ZelUdfCreate_clnt(3, 4, nullptr, ids, 2, &made); });
    // The value was noted while the call was running; the next line reads the state after its
    // return. Both must hold for the failed call too, or the state would stay set.
    EXPECT_EQ(scripted::g_blocking_during, 1);
    EXPECT_EQ(blocking_call_value(), 0);
    EXPECT_EQ(script.sent, std::vector<std::string>{bytes[0]});
    EXPECT_EQ(got, reply == "-" ? ZEL_TK_COMM_ERROR : -4);
    // The item in the reply is [1, 2, 3] and its id is the second member, hence 2. It is written
    // although the status is -4.
    EXPECT_EQ(made.id, reply == "-" ? 0 : 2);
  }
}

}  // namespace modelrows
