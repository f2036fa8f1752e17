// Rows of the dialog-component stubs: names and texts of any length sent by
// pointer, counted lists, one optional output and one pair of required
// ones. Each call is carried below call_client and judged by the oracle's
// bytes; what a reply allocates is the caller's and is released here with
// the record's own free pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zelconn/zel_blocking.h"
#include "zelmarshal/zel_callback_registry.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_dispatch.h"
#include "zel_gen_records.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

// The local array entries (zelapi/zel_local.h, whose status names the
// launcher's header declares as well).
int ZelArrayAlloc(int count, int size, int growth, void** out);
int ZelArrayFree(void** array);

namespace dialogrows {

struct Vars {
  Vars() { std::memset(this, 0x5a, sizeof *this); }
  int32_t out_int;
  double out_double;
  void* out_list;
  void* out_text;
};

// Releases what a reply allocated into the caller's variables, as the
// caller's free functions would.
void release_names(int32_t count, void* names) {
  ZelUIListSelectednamesGet_out record{};
  record.f2 = count;
  std::memcpy(&record.f3, &names, sizeof names);
  api_result_dispatch(zel_xdr_free_stream(), &record, 2381);
}
void release_text(void* text) {
  ZelUIInputpanelValueGet_out record{};
  std::memcpy(&record.f2, &text, sizeof text);
  api_result_dispatch(zel_xdr_free_stream(), &record, 2365);
}

using Case = scripted::RowCase<Vars>;

void nothing(Vars&) {}

const char16_t* const kLabels[] = {u"One", u"Two"};
const char* const kNames[] = {"one", "two", "three"};

TEST(DialogRows, NamesTextsAndLists) {
  const std::vector<Case> cases = {
      {"the bell: an empty argument record", [](Vars&) { return ZelUIBeep_clnt(); }, "none", "[]", "enum", "[-4]",
       -4, nothing},
      {"dialog exit: the name and the int",
       [](Vars&) { return ZelUIDialogExit_clnt("dlg", 3); }, "cstr, int", R"(["dlg", 3])", "enum", "[0]", 0,
       nothing},
      {"check button text: both names and the wide text",
       [](Vars&) { return ZelUICheckbuttonTextSet_clnt("dlg", "chk", u"Label text"); }, "cstr, cstr, wstr",
       R"(["dlg", "chk", "Label text"])", "enum", "[0]", 0, nothing},
      {"a null text travels as such, untested",
       [](Vars&) { return ZelUILabelTextSet_clnt("dlg", "lbl", nullptr); }, "cstr, cstr, wstr",
       R"(["dlg", "lbl", null])", "enum", "[0]", 0, nothing},
      {"list labels: the count before the array of wide texts",
       [](Vars&) { return ZelUIListLabelsSet_clnt("dlg", "lst", 2, kLabels); }, "cstr, cstr, int, counted(wstr, n=3)",
       R"(["dlg", "lst", 2, ["One", "Two"]])", "enum", "[0]", 0, nothing},
      {"option menu names: the count before the array of narrow names",
       [](Vars&) { return ZelUIOptionmenuNamesSet_clnt("dlg", "opt", 3, kNames); },
       "cstr, cstr, int, counted(cstr, n=3)", R"(["dlg", "opt", 3, ["one", "two", "three"]])", "enum", "[0]", 0,
       nothing},
      {"spin box double", [](Vars&) { return ZelUISpinboxDoubleSet_clnt("dlg", "sp", 2.5); }, "cstr, cstr, double",
       R"(["dlg", "sp", 2.5])", "enum", "[0]", 0, nothing},
      {"spin box double format: a narrow text",
       [](Vars&) { return ZelUISpinboxDoubleformatSet_clnt("dlg", "sp", "%.3f"); }, "cstr, cstr, cstr",
       R"(["dlg", "sp", "%.3f"])", "enum", "[0]", 0, nothing},
      {"spin box double received", [](Vars& v) { return ZelUISpinboxDoubleGet_clnt("dlg", "sp", &v.out_double); },
       "cstr, cstr", R"(["dlg", "sp"])", "enum, double", "[0, 0.125]", 0,
       [](Vars& v) { EXPECT_EQ(v.out_double, 0.125); }},
      {"slider integer with a status: the output still written",
       [](Vars& v) { return ZelUISliderIntegerGet_clnt("dlg", "sl", &v.out_int); }, "cstr, cstr",
       R"(["dlg", "sl"])", "enum, int", "[-4, 17]", -4, [](Vars& v) { EXPECT_EQ(v.out_int, 17); }},
      {"check button state not carried: the output untouched",
       [](Vars& v) { return ZelUICheckbuttonGetState_clnt("dlg", "chk", &v.out_int); }, "cstr, cstr",
       R"(["dlg", "chk"])", "-", "", ZEL_TK_COMM_ERROR, [](Vars& v) { EXPECT_EQ(v.out_int, kUntouched); }},
      {"dialog activation into no address: called, nothing written",
       [](Vars&) { return ZelUIDialogActivate_clnt("dlg", nullptr); }, "cstr", R"(["dlg"])", "enum, int",
       "[0, 5]", 0, nothing},
      {"dialog activation: the int received",
       [](Vars& v) { return ZelUIDialogActivate_clnt("dlg", &v.out_int); }, "cstr", R"(["dlg"])", "enum, int",
       "[0, 5]", 0, [](Vars& v) { EXPECT_EQ(v.out_int, 5); }},
      {"input panel value: the reply's text is the caller's",
       [](Vars& v) { return ZelUIInputpanelValueGet_clnt("dlg", "ip", &v.out_text); }, "cstr, cstr",
       R"(["dlg", "ip"])", "enum, wstr", R"([0, "Typed"])", 0,
       [](Vars& v) {
         ASSERT_NE(v.out_text, nullptr);
         EXPECT_EQ(std::u16string(static_cast<const char16_t*>(v.out_text)), u"Typed");
         release_text(v.out_text);
       }},
      {"selected names of a list: count and names received",
       [](Vars& v) { return ZelUIListSelectednamesGet_clnt("dlg", "lst", &v.out_int, &v.out_list); }, "cstr, cstr",
       R"(["dlg", "lst"])", "enum, int, counted(cstr, n=2)", R"([0, 2, ["a", "bc"]])", 0,
       [](Vars& v) {
         ASSERT_EQ(v.out_int, 2);
         ASSERT_NE(v.out_list, nullptr);
         char* const* names = static_cast<char* const*>(v.out_list);
         EXPECT_STREQ(names[0], "a");
         EXPECT_STREQ(names[1], "bc");
         release_names(v.out_int, v.out_list);
       }},
      {"selected names of a list without a count address: -2, nothing sent",
       [](Vars& v) { return ZelUIListSelectednamesGet_clnt("dlg", "lst", nullptr, &v.out_list); }, "-", "", "-",
       "", ZEL_TK_BAD_INPUTS, [](Vars& v) { EXPECT_EQ(reinterpret_cast<uintptr_t>(v.out_list) & 0xffffffff, 0x5a5a5a5au); }},
      {"selected names of a list without a names address: -2, nothing sent",
       [](Vars& v) { return ZelUIListSelectednamesGet_clnt("dlg", "lst", &v.out_int, nullptr); }, "-", "", "-",
       "", ZEL_TK_BAD_INPUTS, [](Vars& v) { EXPECT_EQ(v.out_int, kUntouched); }},
      {"selected names of a radio group into no addresses: called, the status returned",
       [](Vars&) { return ZelUIRadiogroupSelectednamesGet_clnt("dlg", "rg", nullptr, nullptr); }, "cstr, cstr",
       R"(["dlg", "rg"])", "enum, int, counted(cstr, n=2)", R"([-4, 1, ["x"]])", -4, nothing},
  };
  scripted::run_cases<Vars>(cases);
}

// Functions the action setters register; never called here.
void action_fn() {}
void* const kAction = reinterpret_cast<void*>(&action_fn);

using scripted::counted_slot;

using scripted::carry;

// An action setter registers its function with the data for the call and
// keeps it; it sends the index and 0 for the data; a null function sends
// -1 and is no error.
TEST(DialogFunctionRows, ActionSettersKeepTheirRegistrations) {
  int data = 0;
  const std::vector<std::string> replies = scripted::oracle({{"enum", "[-4]"}, {"enum", "[0]"}});
  const auto first = carry(replies[0], [&] { return ZelUIPushbuttonActivateActionSet_clnt("dlg", "ok", kAction, &data); });
  const int slot = counted_slot(kAction, &data);
  ASSERT_GE(slot, 0);
  const auto again = carry("-", [&] { return ZelUIPushbuttonActivateActionSet_clnt("dlg", "ok", kAction, &data); });
  EXPECT_EQ(callback_registry_use_count(slot), 2);
  const auto none = carry(replies[1], [&] { return ZelUIDialogCloseActionSet_clnt(nullptr, nullptr, &data); });
  const std::vector<std::string> want = scripted::oracle(
      {{"cstr, cstr, int, handle", "[\"dlg\", \"ok\", " + std::to_string(slot) + ", 0]"},
       {"cstr, int, handle", "[null, -1, 0]"}});
  EXPECT_EQ(first, std::make_pair(want[0], -4));
  EXPECT_EQ(again, std::make_pair(want[0], static_cast<int>(ZEL_TK_COMM_ERROR)));
  EXPECT_EQ(none, std::make_pair(want[1], 0));
  while (callback_registry_use_count(slot) > 0) callback_registry_release(slot);
}

TEST(DialogFunctionRows, GettersCheckTheirAddresses) {
  const std::vector<std::string> bytes = scripted::oracle(
      {{"cstr, cstr", R"(["dlg", "lst"])"}, {"enum, int, counted(cstr, n=2)", R"([0, 1, ["a"]])"},
       {"cstr, cstr", R"(["dlg", "pb"])"}, {"enum, wstr", R"([-4, "Apply"])"}});
  void* names = nullptr;
  int32_t count = 0x5a5a5a5a;
  EXPECT_EQ(carry(bytes[1], [&] { return ZelUIListNamesGet_clnt("dlg", "lst", nullptr, &names); }),
            std::make_pair(std::string("-"), static_cast<int>(ZEL_TK_BAD_INPUTS)));
  EXPECT_EQ(names, nullptr);
  EXPECT_EQ(carry(bytes[1], [&] { return ZelUIListNamesGet_clnt("dlg", "lst", &count, &names); }),
            std::make_pair(bytes[0], 0));
  ASSERT_EQ(count, 1);
  ASSERT_NE(names, nullptr);
  EXPECT_STREQ(static_cast<char* const*>(names)[0], "a");
  release_names(count, names);
  void* text = nullptr;
  EXPECT_EQ(carry(bytes[3], [&] { return ZelUIPushbuttonTextGet_clnt("dlg", "pb", &text); }),
            std::make_pair(bytes[2], -4));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(text)), u"Apply");
  release_text(text);
}

// The message dialog is a blocking call; its answer's address is not
// checked, and a null one is skipped.
TEST(DialogFunctionRows, TheMessageDialogBlocksDuringItsCall) {
  void* buttons = nullptr;
  ASSERT_EQ(ZelArrayAlloc(2, 4, 1, &buttons), 0);
  static_cast<int32_t*>(buttons)[0] = 1;
  static_cast<int32_t*>(buttons)[1] = 2;
  const std::vector<std::string> bytes = scripted::oracle(
      {{"enum, wstr, wstr, array(enum), enum", R"([3, "Title", "Text", [1, 2], 1])"}, {"enum, enum", "[0, 2]"}});
  for (const std::string& reply : {bytes[1], std::string("-")}) {
    SCOPED_TRACE(reply);
    scripted::Script script;
    script.replies = {reply};
    const int got = scripted::call_blocking(script, [&] { return ZelUIMessageDialogDisplay_clnt(3, u"Title", u"Text", buttons, 1, nullptr); });
    EXPECT_EQ(scripted::g_blocking_during, 1);
    EXPECT_EQ(blocking_call_value(), 0);
    EXPECT_EQ(script.sent, std::vector<std::string>{bytes[0]});
    EXPECT_EQ(got, reply == "-" ? ZEL_TK_COMM_ERROR : 0);
  }
  EXPECT_EQ(ZelArrayFree(&buttons), 0);
}

}  // namespace dialogrows
