// Stub rows that register the caller's functions: the visits register theirs
// for the call and release them afterwards, whatever the call's outcome; the
// notification registers its function for good. A peer below call_client
// notes the indices the registry holds during the call, so that the request
// can be judged by the oracle's bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "testkit/callable.h"
#include "zelapi/zel_launcher_api.h"
#include "zelconn/zel_blocking.h"
#include "zelmarshal/zel_callback_registry.h"
#include "zelmarshal/zel_xdr_records.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace visitrows {

// Functions the stubs register; never called here.
void visit_fn() {}
void filter_fn() {}
void* const kVisit = reinterpret_cast<void*>(&visit_fn);
void* const kFilter = reinterpret_cast<void*>(&filter_fn);

using scripted::counted_slot;

// What the peer saw during the call.
struct During {
  std::string reply;  // hex, "-": the call is not carried
  std::string sent = "-";
  int visit = -1, filter = -1;  // the slots of the two functions
  int visit_uses = 0, filter_uses = 0;
};
During* g_during = nullptr;
void* g_data = nullptr;

int noting_peer(int function, void* arguments, zel_record_dispatch argument_dispatch, void* result,
                zel_record_dispatch result_dispatch) {
  During& d = *g_during;
  d.visit = counted_slot(kVisit, g_data);
  d.filter = counted_slot(kFilter, g_data);
  d.visit_uses = callback_registry_use_count(d.visit);
  d.filter_uses = callback_registry_use_count(d.filter);
  std::vector<char> request(1 << 12);
  uint32_t used = 0;
  if (!scripted::marshal(argument_dispatch, function, arguments, ZEL_XDR_ENCODE, request.data(), request.size(), &used))
    return COM_SES_TRANSP_ERR;
  d.sent = scripted::hex(request.data(), used);
  if (d.reply == "-") return COM_SES_TRANSP_ERR;
  std::vector<char> reply = scripted::unhex(d.reply);
  if (!scripted::marshal(result_dispatch, function, result, ZEL_XDR_DECODE, reply.data(), reply.size(), &used))
    return COM_SES_TRANSP_ERR;
  return COM_SES_SUCCESS;
}

struct Case {
  const char* what;
  zvt::Callable<int(void* data)> call;
  const char* reply;  // "enum" values, "-" when the call is not carried
  int want;
  const char* args;  // the argument record, "-" when nothing is sent
  // its values, knowing the slots seen during the call and the item's address
  zvt::Callable<std::string(const During&)> values;
};

ZelModelitem g_item{5, 6, 7};
// a reference to a set item travels as 1, then the item
std::string item_ref() { return "[1, [5, 6, 7]]"; }
// An index in a handle field: -1 travels as 0xffffffff.
std::string idx(int index) { return std::to_string(static_cast<uint32_t>(index)); }
std::string two(int handle, const During& d) {
  return "[" + std::to_string(handle) + ", " + idx(d.visit) + ", " + idx(d.filter) + "]";
}

TEST(VisitRows, RegistrationsLastTheirCall) {
  const std::vector<Case> cases = {
      {"solid axes: visit then filter, the status passed on",
       [](void* data) { return ZelSolidAxisVisit_clnt(5, kVisit, kFilter, data); }, "[-4]", -4,
       "handle, handle, handle", [](const During& d) { return two(5, d); }},
      {"a null filter travels as -1; the visit is released also when the call fails",
       [](void* data) { return ZelSolidFeatVisit_clnt(5, kVisit, nullptr, data); }, "-", ZEL_TK_COMM_ERROR,
       "handle, handle, handle", [](const During& d) { return two(5, d); }},
      {"two null functions send -1 twice",
       [](void* data) { return ZelAnimframeObjVisit_clnt(8, nullptr, nullptr, data); }, "[0]", 0,
       "handle, handle, handle", [](const During&) { return std::string("[8, " + idx(-1) + ", " + idx(-1) + "]"); }},
      {"contour edges: two handles, then action and filter",
       [](void* data) { return ZelContourEdgeVisit_clnt(5, 6, kVisit, kFilter, data); }, "[0]", 0,
       "handle, handle, handle, handle",
       [](const During& d) { return "[5, 6, " + idx(d.visit) + ", " + idx(d.filter) + "]"; }},
      {"feature items: the item by reference, its type, then the functions",
       [](void* data) { return ZelFeatureGeomitemVisit_clnt(&g_item, 3, kVisit, kFilter, data); }, "[0]", 0,
       "ref(item), enum, handle, handle",
       [](const During& d) {
         return "[" + item_ref() + ", 3, " + idx(d.visit) + ", " + idx(d.filter) + "]";
       }},
      {"external object references: the item copied",
       [](void* data) { return ZelExtobjRefVisit_clnt(&g_item, kVisit, kFilter, data); }, "[0]", 0,
       "item, handle, handle",
       [](const During& d) {
         return "[[5, 6, 7], " + idx(d.visit) + ", " + idx(d.filter) + "]";
       }},
      {"external objects of a class: the class copied whole",
       [](void* data) {
         ZelExtobjClass cls{};
         cls.name[0] = u'C';
         cls.type = 3;
         return ZelExtobjVisit_clnt(5, &cls, kVisit, kFilter, data);
       },
       "[0]", 0, "handle, xdr_ZelExtobjClass, handle, handle",
       [](const During& d) {
         return R"([5, ["C", 3], )" + idx(d.visit) + ", " + idx(d.filter) + "]";
       }},
      {"a null item: -2, nothing registered or sent",
       [](void* data) { return ZelExtobjRefVisit_clnt(nullptr, kVisit, kFilter, data); }, "[0]",
       ZEL_TK_BAD_INPUTS, "-", nullptr},
      {"simplified representations: a null solid gives -2",
       [](void* data) { return ZelSolidSimprepVisit_clnt(0, kVisit, kFilter, data); }, "[0]", ZEL_TK_BAD_INPUTS,
       "-", nullptr},
      {"one visit function", [](void* data) { return ZelMfgToolVisit_clnt(4, kVisit, data); }, "[0]", 0,
       "handle, handle",
       [](const During& d) { return "[4, " + idx(d.visit) + "]"; }},
      {"windows: the record is the index", [](void* data) { return ZelWindowsVisit_clnt(kVisit, data); }, "[0]", 0,
       "int", [](const During& d) { return "[" + idx(d.visit) + "]"; }},
      {"windows: a null function gives -2",
       [](void* data) { return ZelWindowsVisit_clnt(nullptr, data); }, "[0]", ZEL_TK_BAD_INPUTS, "-", nullptr},
  };
  int data = 0;
  g_data = &data;
  std::vector<std::pair<std::string, std::string>> replies;
  for (const Case& c : cases) replies.emplace_back(std::string(c.reply) == "-" ? "-" : "enum", c.reply);
  const std::vector<std::string> reply_bytes = scripted::oracle(replies);
  std::vector<std::pair<std::string, std::string>> requests;
  std::vector<During> seen(cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    seen[i].reply = reply_bytes[i];
    g_during = &seen[i];
    int got = 0;
    {
      scripted::PeerSeam seam(noting_peer);
      zel_gen_register_rows();
      got = c.call(&data);
    }
    g_during = nullptr;
    EXPECT_EQ(got, c.want);
    const bool sends = std::string(c.args) != "-";
    EXPECT_EQ(seen[i].sent != "-", sends);
    requests.emplace_back(c.args, sends ? c.values(seen[i]) : "");
    // each function given was registered once for the call, with the call's data
    if (sends) {
      EXPECT_EQ(seen[i].visit_uses, seen[i].visit >= 0 ? 1 : -1);
      EXPECT_EQ(seen[i].filter_uses, seen[i].filter >= 0 ? 1 : -1);
    }
    // and released afterwards, whatever the outcome
    EXPECT_EQ(counted_slot(kVisit, &data), -1);
    EXPECT_EQ(counted_slot(kFilter, &data), -1);
  }
  // the functions the stubs were given were registered
  EXPECT_GE(seen[0].visit, 0);
  EXPECT_GE(seen[0].filter, 0);
  EXPECT_EQ(seen[1].filter, -1);
  const std::vector<std::string> request_bytes = scripted::oracle(requests);
  for (size_t i = 0; i < cases.size(); ++i) {
    if (std::string(cases[i].args) == "-") continue;
    EXPECT_EQ(seen[i].sent, request_bytes[i]) << cases[i].what;
  }
}

// A function the caller holds registered already: the visit adds one use for
// the call and gives it back, also when the call fails.
TEST(VisitRows, AHeldRegistrationKeepsItsCount) {
  int data = 0;
  g_data = &data;
  int held = -1;
  register_call_callback(kVisit, &held, &data);
  ASSERT_GE(held, 0);
  for (const char* reply : {"00000000", "-"}) {
    SCOPED_TRACE(reply);
    During d;
    d.reply = reply;
    g_during = &d;
    int got = 0;
    {
      scripted::PeerSeam seam(noting_peer);
      zel_gen_register_rows();
      got = ZelWindowsVisit_clnt(kVisit, &data);
    }
    g_during = nullptr;
    EXPECT_EQ(got, std::string(reply) == "-" ? ZEL_TK_COMM_ERROR : 0);
    EXPECT_EQ(d.visit, held);
    EXPECT_EQ(d.visit_uses, 2);
    EXPECT_EQ(d.sent, scripted::oracle({{"int", "[" + std::to_string(held) + "]"}})[0]);
    EXPECT_EQ(callback_registry_use_count(held), 1);
  }
  callback_registry_release(held);
}

// A regeneration is a blocking call: the state is set for the call and
// restored whatever its outcome.
int g_blocking_during = -1;
int blocking_peer(int function, void* arguments, zel_record_dispatch argument_dispatch, void* result,
                  zel_record_dispatch result_dispatch) {
  g_blocking_during = blocking_call_value();
  return noting_peer(function, arguments, argument_dispatch, result, result_dispatch);
}

TEST(VisitRows, RegenerationBlocksForTheCall) {
  const std::vector<std::string> replies = scripted::oracle({{"enum", "[-4]"}, {"-", ""}});
  const std::string request = scripted::oracle({{"handle, enum", "[5, 2]"}})[0];
  for (size_t i = 0; i < replies.size(); ++i) {
    During d;
    d.reply = replies[i];
    g_during = &d;
    g_blocking_during = -1;
    int got = 0;
    {
      scripted::PeerSeam seam(blocking_peer);
      zel_gen_register_rows();
      got = ZelSolidRegenerate_clnt(5, 2);
    }
    g_during = nullptr;
    EXPECT_EQ(got, i == 0 ? -4 : ZEL_TK_COMM_ERROR);
    EXPECT_EQ(d.sent, request);
    EXPECT_EQ(g_blocking_during, 1);
    EXPECT_EQ(blocking_call_value(), 0);
  }
}

// The persistent entries of this process.
int persistent_count() {
  int n = 0;
  while (callback_registry_persistent(n) != nullptr) ++n;
  return n;
}

// The notification's function is registered for good: the same function
// twice finds the same entry; a null function registers nothing and sends 0.
TEST(PersistentRows, NotificationRegistersForGood) {
  const std::vector<std::string> replies = scripted::oracle({{"enum", "[0]"}, {"-", ""}, {"enum", "[-4]"}});
  const int before = persistent_count();
  scripted::Script script;
  script.replies = replies;
  std::vector<int> got;
  {
    scripted::ScriptedPeer peer(&script);
    got.push_back(ZelNotificationSet_clnt(3, kVisit));
    got.push_back(ZelNotificationSet_clnt(3, kVisit));
    got.push_back(ZelNotificationSet_clnt(4, nullptr));
  }
  EXPECT_EQ(got, (std::vector<int>{0, ZEL_TK_COMM_ERROR, -4}));
  // one new entry, for the function with no data and nothing for its records
  ASSERT_EQ(persistent_count(), before + 1);
  const callback_registry_entry& e = *callback_registry_persistent(before);
  EXPECT_EQ(e.function, kVisit);
  EXPECT_EQ(e.user_data, nullptr);
  EXPECT_NE(e.argument_routine, nullptr);
  EXPECT_EQ(e.argument_routine, e.result_routine);
  const std::vector<std::string> want = scripted::oracle(
      {{"enum, handle", "[3, " + std::to_string(before) + "]"}, {"enum, handle", "[3, " + std::to_string(before) + "]"},
       {"enum, handle", "[4, 0]"}});
  EXPECT_EQ(script.sent, want);
}

}  // namespace visitrows
