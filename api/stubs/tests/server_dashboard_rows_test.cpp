// Rows of the servers, workspaces, dashboards and the other functions among
// 3008 to 3874: blocking calls, arrays whose current pointer travels in the
// result, arrays freed after the call (one refusing with -1 when the local
// free fails), a resource file loaded before the call, and registrations.
// Each call is carried below call_client and judged by the oracle's bytes.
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
#include "zel_gen_records.h"
#include "zel_stub_clnt.h"
#include "zelstubs/zel_command_stubs.h"
#include "zelstubs/zel_session_start.h"
#include "scripted_peer.h"

// The local array entries (zelapi/zel_local.h, whose status names the
// launcher's header declares as well).
int ZelArrayAlloc(int count, int size, int growth, void** out);
int ZelArrayFree(void** array);

namespace serverrows {

struct Vars {
  Vars() { std::memset(this, 0x5a, sizeof *this); }
  int32_t a, b;
  double pt[3];
  void* text;
};

using Case = scripted::RowCase<Vars>;

void nothing(Vars&) {}

const ZelModelitem kItem = {5, 6, 7};
const std::string kPath = "[7, 1, [10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]]";

TEST(ServerDashboardRows, ChecksAndOptionalOutputs) {
  const std::vector<Case> cases = {
      {"baseline without its name: -2, nothing sent",
       [](Vars&) { return ZelServercheckinoptsBaselineSet_clnt(3, 1, nullptr, u"v", u"w", u"x"); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"baseline with the optional texts null",
       [](Vars&) { return ZelServercheckinoptsBaselineSet_clnt(3, 1, u"base", nullptr, nullptr, nullptr); },
       "handle, enum, wstr, wstr, wstr, wstr", R"([3, 1, "base", null, null, null])", "enum", "[0]", 0, nothing},
      {"intersection data into no addresses: called",
       [](Vars&) { return ZelFeatintersectionDataGet_clnt(3, nullptr, nullptr, nullptr); }, "handle", "[3]",
       "enum, compath, int, int", "[-4, " + kPath + ", 2, 3]", -4, nothing},
      {"intersection data: the second int alone",
       [](Vars& v) { return ZelFeatintersectionDataGet_clnt(3, nullptr, nullptr, &v.b); }, "handle", "[3]",
       "enum, compath, int, int", "[0, " + kPath + ", 2, 3]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.a, kUntouched);
         EXPECT_EQ(v.b, 3);
       }},
      {"annotation references freed without an array: -2, nothing sent",
       [](Vars&) { return ZelAnnotationreferencearrayFree_clnt(nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       nothing},
      {"selections freed without an array: sent",
       [](Vars&) { return ZelSelectionarrayFree_clnt(nullptr); }, "array(handle)", "[null]", "enum", "[-4]", -4,
       nothing},
      {"file copied from the workspace: the name cut to 259 characters",
       [](Vars&) {
         static const std::u16string kLong(300, u'f');
         return ZelFileCopyFromWS_clnt(kLong.c_str(), u"/t");
       },
       "wtext, wtext", "[\"" + std::string(259, 'f') + "\", \"/t\"]", "enum", "[0]", 0, nothing},
      {"file copied to the workspace without a name: -2, nothing sent",
       [](Vars&) { return ZelFileCopyToWS_clnt(nullptr, u"/t", u"x"); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       nothing},
      {"plane angle: the double alone",
       [](Vars& v) { return ZelAnnotationplaneAngleGet_clnt(&kItem, nullptr, &v.pt[0]); }, "item", "[[5, 6, 7]]",
       "enum, vector(double, 3), double", "[0, [1, 2, 3], 2.5]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.pt[0], 2.5);
         EXPECT_EQ(v.pt[1], v.pt[2]);  // still the fill
       }},
      {"model check registered with no name: -2, nothing registered or sent",
       [](Vars& v) {
         return ZelQelvinspecCheckRegister_clnt(nullptr, u"c", 1, &v, &v, u"d", &v, u"e", &v, &v);
       },
       "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       [](Vars& v) { EXPECT_EQ(scripted::counted_slot(&v, &v), -1); }},
  };
  scripted::run_cases<Vars>(cases);
}

// A server call is blocking: a -2 leaves the state alone, the state is 1
// during the call and 0 after it, also after a failed one.
TEST(ServerDashboardRows, ServerCallsBlock) {
  const std::vector<std::string> bytes = scripted::oracle({{"wstr", R"(["srv"])"}, {"enum", "[-4]"}});
  set_blocking_call_state(7, 0);
  EXPECT_EQ(ZelServerWorkspaceGet_clnt(u"srv", nullptr), ZEL_TK_BAD_INPUTS);
  EXPECT_EQ(blocking_call_value(), 7);
  set_blocking_call_state(0, 0);
  for (const std::string& reply : {bytes[1], std::string("-")}) {
    SCOPED_TRACE(reply);
    scripted::Script script;
    script.replies = {reply};
    const int got = scripted::call_blocking(script, [] { return ZelServerActivate_clnt(u"srv"); });
    EXPECT_EQ(scripted::g_blocking_during, 1);
    EXPECT_EQ(blocking_call_value(), 0);
    EXPECT_EQ(script.sent, std::vector<std::string>{bytes[0]});
    EXPECT_EQ(got, reply == "-" ? ZEL_TK_COMM_ERROR : -4);
  }
}

// The workspaces' array travels in the result: a reply without one gives the
// caller its own pointer back, one with an array the new one.
TEST(ServerDashboardRows, WorkspacesReplaceThePointerOnlyWithAnArray) {
  const std::vector<std::string> bytes = scripted::oracle(
      {{"wstr", R"(["srv"])"}, {"enum, array(handle)", "[0, null]"}, {"enum, array(handle)", "[-4, [8, 9]]"}});
  void* own = nullptr;
  ASSERT_EQ(ZelArrayAlloc(1, 4, 1, &own), 0);
  void* const held = own;
  EXPECT_EQ(ZelServerWorkspacesCollect_clnt(u"srv", nullptr), ZEL_TK_BAD_INPUTS);
  for (const std::string& reply : {bytes[1], bytes[2]}) {
    scripted::Script script;
    script.replies = {reply};
    void* list = own;
    const int got = scripted::call_blocking(script, [&] { return ZelServerWorkspacesCollect_clnt(u"srv", &list); });
    EXPECT_EQ(script.sent, std::vector<std::string>{bytes[0]});
    if (reply == bytes[1]) {
      EXPECT_EQ(got, 0);
      EXPECT_EQ(list, held);
    } else {
      EXPECT_EQ(got, -4);
      ASSERT_NE(list, held);
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(static_cast<const uint32_t*>(list)[1], 9u);
      EXPECT_EQ(ZelArrayFree(&list), 0);
    }
  }
  EXPECT_EQ(ZelArrayFree(&own), 0);
}

// The intersections' array free answers -1 when the local free refuses the
// array after a carried call; the selections' free answers the session's
// status in the same case.
TEST(ServerDashboardRows, AFailedLocalFreeIsMinusOneForIntersections) {
  const std::vector<std::string> bytes = scripted::oracle({{"array(handle)", "[null]"}, {"enum", "[0]"}});
  alignas(8) uint32_t block[4] = {0, 0, 5, 6};  // no array header before the handles
  const void* not_an_array = &block[2];
  for (const auto& [function, want] : {std::pair{3670, static_cast<int>(ZEL_TK_GENERAL_ERROR)}, std::pair{3644, 0}}) {
    SCOPED_TRACE(function);
    scripted::Script script;
    script.replies = {bytes[1]};
    int got = 0;
    {
      scripted::ScriptedPeer peer(&script);
      got = function == 3670 ? ZelFeatintersectionZelarrayFree_clnt(not_an_array)
                             : ZelSelectionarrayFree_clnt(not_an_array);
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(script.sent, std::vector<std::string>{bytes[0]});
  }
}

// The local loader of the page's resource file, counting its calls.
using scripted::counting_loader;
using scripted::g_load_answer;
using scripted::g_loaded;
using scripted::g_loads;
using scripted::resource_dir;

// The page options: a resource file loaded first (kind 7), its status sent,
// the resource directory with it; a null name sends status 0; a missing
// out-pointer or a name too long is refused before anything is loaded; a
// failed load ends it with -1 before the call. The command icon's load ends
// it the same way.
TEST(ServerDashboardRows, PageOptionsLoadTheirResourceFileFirst) {
  const zel_text_file_loader old = zel_set_text_file_loader(counting_loader);
  const std::string record = "cstr, cstr, handle, bool, xdr_wchar_buf260";
  const std::vector<std::string> bytes =
      scripted::oracle({{record, R"(["dev", "page.res", 4, 0, [")" + resource_dir() + "\"]]"},
                        {record, R"(["dev", null, 4, 0, [")" + resource_dir() + "\"]]"},
                        {"enum, handle", "[-4, 12]"}});
  uint32_t options = 0;
  EXPECT_EQ(ZelUIDashboardpageoptionsAlloc_clnt("dev", "page.res", 4, nullptr), ZEL_TK_BAD_INPUTS);
  EXPECT_EQ(ZelUIDashboardpageoptionsAlloc_clnt("dev", std::string(260, 'r').c_str(), 4, &options),
            ZEL_TK_BAD_INPUTS);
  EXPECT_EQ(g_loads, 0);
  for (const char* resource : {"page.res", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(resource != nullptr ? resource : "null");
    scripted::Script script;
    script.replies = {bytes[2]};
    int got = 0;
    {
      scripted::ScriptedPeer peer(&script);
      got = ZelUIDashboardpageoptionsAlloc_clnt("dev", resource, 4, &options);
    }
    EXPECT_EQ(got, -4);
    EXPECT_EQ(options, 12u);
    EXPECT_EQ(script.sent, std::vector<std::string>{bytes[resource != nullptr ? 0 : 1]});
  }
  EXPECT_EQ(g_loads, 1);
  EXPECT_EQ(g_loaded, u"page.res#7");
  g_load_answer = 3;
  scripted::Script script;
  int page = 0, icon = 0;
  {
    scripted::ScriptedPeer peer(&script);
    page = ZelUIDashboardpageoptionsAlloc_clnt("dev", "page.res", 4, &options);
    icon = ZelCmdIconSet_clnt(4, "icon.png");
  }
  EXPECT_EQ(std::make_pair(page, icon), std::make_pair(static_cast<int>(ZEL_TK_GENERAL_ERROR),
                                                       static_cast<int>(ZEL_TK_GENERAL_ERROR)));
  EXPECT_EQ(g_loaded, u"icon.png#7");
  EXPECT_TRUE(script.sent.empty());
  zel_set_text_file_loader(old);
  g_load_answer = 0;
}

// Functions the notifications and the model check register; never called.
void action_fn() {}
void* const kAction = reinterpret_cast<void*>(&action_fn);

// The model check registers its four actions in order with the data and
// sends their indices and 0 for the data; a page notification likewise.
TEST(ServerDashboardRows, RegistrationsSendTheirIndices) {
  int data = 0;
  scripted::Script script;
  script.replies = {"-", "-"};
  int check = 0, notify = 0;
  {
    scripted::ScriptedPeer peer(&script);
    check = ZelQelvinspecCheckRegister_clnt("chk", u"Check", 3, kAction, nullptr, u"Title", kAction, u"Label",
                                            nullptr, &data);
    notify = ZelUIDashboardpageoptionsNotificationSet_clnt(5, kAction, &data);
  }
  EXPECT_EQ(std::make_pair(check, notify), std::make_pair(static_cast<int>(ZEL_TK_COMM_ERROR),
                                                          static_cast<int>(ZEL_TK_COMM_ERROR)));
  const int slot = scripted::counted_slot(kAction, &data);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(callback_registry_use_count(slot), 3);
  const std::string s = std::to_string(slot);
  EXPECT_EQ(script.sent,
            scripted::oracle({{"charbuf[32], wstr, handle, int, int, wstr, int, wstr, int, handle",
                               "[\"chk\", \"Check\", 3, " + s + ", -1, \"Title\", " + s + ", \"Label\", -1, 0]"},
                              {"handle, int, handle", "[5, " + s + ", 0]"}}));
  while (callback_registry_use_count(slot) > 0) callback_registry_release(slot);
}

}  // namespace serverrows
