// Rows of the check-button and radio-group commands, judged by the oracle's
// bytes: the command value sent behind its presence flag by its type, the
// selected name's whole buffer written, and the designation's message file
// registered before the designation (a file known already lets it go on,
// any other refusal ends it).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_xdr_records.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

// The local array entries (zelapi/zel_local.h, whose status names the
// launcher's header declares as well).
int ZelArrayAlloc(int count, int size, int growth, void** out);
int ZelArrayFree(void** array);

namespace commandvaluerows {

using scripted::Exchange;

constexpr int kAddFile = 215;
constexpr int kDesignate = 6618;
constexpr const char* kValue = "pointer(xdr_ZelMenuItemId)";
// The message file's registration as the designation sends it, and the
// peer's answers: known already, not found.
constexpr const char* kAddFileRequest = "wstr, int, xdr_ZelAnnotationReference";
constexpr const char* kAddFileValues = R"(["radio.txt", 0, [0, 0]])";
constexpr const char* kDesignation =
    "handle, int, array(charbuf[32]), array(charbuf[81]), array(charbuf[81]), array(charbuf[81]), cstr, wstr";

// An API array of fixed character buffers of n bytes holding texts.
template <int n>
void* text_array(const std::vector<std::string>& texts) {
  void* array = nullptr;
  EXPECT_EQ(ZelArrayAlloc(static_cast<int>(texts.size()), n, 1, &array), 0);
  auto* buffers = static_cast<char(*)[n]>(array);
  for (size_t i = 0; i < texts.size(); ++i) {
    std::memset(buffers[i], 0x5a, n);
    std::memcpy(buffers[i], texts[i].c_str(), texts[i].size() + 1);
  }
  return array;
}

TEST(CommandValueRows, ValuesNamesAndTheDesignation) {
  static_assert(sizeof(ZelMenuItemId) == 24);
  ZelMenuItemId by_int{};
  by_int.type = 1;
  by_int.value.i_val = 5;
  ZelMenuItemId by_double{};
  by_double.type = 3;
  by_double.value.d_val = 1.5;
  by_double.first = 7;
  by_double.second = 8;
  char command[] = "radio_cmd";
  ZelMenuItemId by_command{};
  by_command.type = 4;
  by_command.value.text = command;
  char16_t wide[] = u"Radio";
  ZelMenuItemId by_wide{};
  by_wide.type = 5;
  by_wide.value.wtext = wide;
  ZelMenuItemId by_other{};
  by_other.type = 9;
  by_other.value.i_val = 77;
  int32_t state = kUntouched;
  char selected[33];
  const auto reset = [&] {
    state = kUntouched;
    std::memset(selected, 0x5a, sizeof selected);
  };
  reset();
  const auto untouched = [&] {
    EXPECT_EQ(state, kUntouched);
    EXPECT_EQ(selected[0], 0x5a);
  };
  void* names = text_array<32>({"opt_a", "opt_b"});
  void* labels = text_array<81>({"Option A", "Option B"});
  void* helps = text_array<81>({"The first", "The second"});
  void* descriptions = text_array<81>({"A", std::string(80, 'd')});
  const std::string designation =
      R"([4, 2, ["opt_a", "opt_b"], ["Option A", "Option B"], ["The first", "The second"], ["A", ")" +
      std::string(80, 'd') + R"("], "radio_cmd", "radio.txt"])";
  const auto designate = [&] {
    return ZelCmdRadiogrpDesignate_clnt(4, 2, names, labels, helps, descriptions, "radio_cmd", u"radio.txt");
  };

  std::vector<scripted::CallCase> cases = {
      {"check button of no command value: sent absent, the state written whatever the status",
       {{6616, kValue, "[null]", "status, enum", "[-4, 1]"}}, [&] { return ZelCmdChkbuttonValueGet_clnt(nullptr, &state); },
       -4, [&] { EXPECT_EQ(state, 1); }},
      {"check button of a double-valued command: the double and its two ints",
       {{6616, kValue, "[[3, 1.5, 7, 8]]", "status, enum", "[0, 0]"}},
       [&] { return ZelCmdChkbuttonValueGet_clnt(&by_double, &state); }, 0, [&] { EXPECT_EQ(state, 0); }},
      {"check button without an output: -2, nothing sent", {},
       [&] { return ZelCmdChkbuttonValueGet_clnt(&by_int, nullptr); }, ZEL_TK_BAD_INPUTS, untouched},
      {"check button, the call failing: -11, the state untouched", {{6616, kValue, "[[1, 5]]", "-", ""}},
       [&] { return ZelCmdChkbuttonValueGet_clnt(&by_int, &state); }, ZEL_TK_COMM_ERROR, untouched},
      {"check button set by a command string", {{6617, "pointer(xdr_ZelMenuItemId), enum",
                                                 R"([[4, "radio_cmd"], 1])", "status", "[0]"}},
       [&] { return ZelCmdChkbuttonValueSet_clnt(&by_command, 1); }, 0, nullptr},
      {"check button set by a wide text", {{6617, "pointer(xdr_ZelMenuItemId), enum", R"([[5, "Radio"], 0])",
                                            "status", "[-1]"}},
       [&] { return ZelCmdChkbuttonValueSet_clnt(&by_wide, 0); }, -1, nullptr},
      {"check button set by a type of no value: the type alone",
       {{6617, "pointer(xdr_ZelMenuItemId), enum", "[[9], 1]", "status", "[-3]"}},
       [&] { return ZelCmdChkbuttonValueSet_clnt(&by_other, 1); }, -3, nullptr},
      {"selected name: all 32 bytes of the buffer copied, the byte after kept",
       {{6619, kValue, "[[1, 5]]", "status, charbuf[32]", R"([-4, "opt_b"])"}},
       [&] { return ZelCmdRadiogrpValueGet_clnt(&by_int, selected); }, -4,
       [&] {
         EXPECT_STREQ(selected, "opt_b");
         for (int i = 5; i < 32; ++i) EXPECT_EQ(selected[i], 0) << i;
         EXPECT_EQ(selected[32], 0x5a);
       }},
      {"selected name of 31 characters",
       {{6619, kValue, "[null]", "status, charbuf[32]", "[0, \"" + std::string(31, 's') + "\"]"}},
       [&] { return ZelCmdRadiogrpValueGet_clnt(nullptr, selected); }, 0,
       [&] {
         EXPECT_EQ(std::string(selected, 32), std::string(31, 's') + '\0');
         EXPECT_EQ(selected[32], 0x5a);
       }},
      {"selected name of 40 characters from the peer: refused (-11), the buffer untouched",
       {{6619, kValue, "[[1, 5]]", "status, cstr", "[0, \"" + std::string(40, 's') + "\"]"}},
       [&] { return ZelCmdRadiogrpValueGet_clnt(&by_int, selected); }, ZEL_TK_COMM_ERROR, untouched},
      {"selected name without a buffer: -2, nothing sent", {},
       [&] { return ZelCmdRadiogrpValueGet_clnt(&by_int, nullptr); }, ZEL_TK_BAD_INPUTS, untouched},
      {"selected name, the call failing: -11, the buffer untouched", {{6619, kValue, "[[1, 5]]", "-", ""}},
       [&] { return ZelCmdRadiogrpValueGet_clnt(&by_int, selected); }, ZEL_TK_COMM_ERROR, untouched},
      {"selected name set", {{6620, "pointer(xdr_ZelMenuItemId), cstr", R"([[1, 5], "opt_a"])", "status", "[0]"}},
       [&] { return ZelCmdRadiogrpValueSet_clnt(&by_int, "opt_a"); }, 0, nullptr},
      {"selected name set to none: both sent absent",
       {{6620, "pointer(xdr_ZelMenuItemId), cstr", "[null, null]", "status", "[-2]"}},
       [&] { return ZelCmdRadiogrpValueSet_clnt(nullptr, nullptr); }, -2, nullptr},
      {"designation: its message file known already (-5), the designation made",
       {{kAddFile, kAddFileRequest, kAddFileValues, "int", "[105]"},
        {kDesignate, kDesignation, designation, "status", "[-3]"}},
       designate, -3, nullptr},
      {"designation: the message file registered now", {{kAddFile, kAddFileRequest, kAddFileValues, "int", "[0]"},
                                                       {kDesignate, kDesignation, designation, "status", "[0]"}},
       designate, 0, nullptr},
      {"designation: a message file not found (-4) ends it, nothing more sent",
       {{kAddFile, kAddFileRequest, kAddFileValues, "int", "[4]"}}, designate, -4, nullptr},
      {"designation: a registration not carried ends it with -11",
       {{kAddFile, kAddFileRequest, kAddFileValues, "-", ""}}, designate, ZEL_TK_COMM_ERROR, nullptr},
      {"designation not carried: -11", {{kAddFile, kAddFileRequest, kAddFileValues, "int", "[105]"},
                                         {kDesignate, kDesignation, designation, "-", ""}},
       designate, ZEL_TK_COMM_ERROR, nullptr},
      {"designation of no arrays and no command: each sent absent",
       {{kAddFile, kAddFileRequest, kAddFileValues, "int", "[0]"},
        {kDesignate, kDesignation, R"([4, 0, null, null, null, null, null, "radio.txt"])", "status", "[0]"}},
       [] { return ZelCmdRadiogrpDesignate_clnt(4, 0, nullptr, nullptr, nullptr, nullptr, nullptr, u"radio.txt"); }, 0,
       nullptr},
  };
  // each case starts from untouched outputs
  for (scripted::CallCase& c : cases) c.after = [&reset, check = c.after] {
      if (check) check();
      reset();
    };
  scripted::run_call_cases(cases);
  for (void* array : {names, labels, helps, descriptions}) EXPECT_EQ(ZelArrayFree(&array), 0);
}

}  // namespace commandvaluerows
