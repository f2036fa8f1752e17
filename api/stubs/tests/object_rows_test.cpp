// Rows of the object areas whose parameters are blocks copied whole (diagram
// nodes, points, uv pairs): the oracle sweep of the engine leaves blocks out,
// so each is carried here below call_client and judged by the oracle's bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_xdr.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace objectrows {

// The caller's diagram node: a model item and a name of 32 wide characters.
struct DgmNode {
  ZelModelitem item;
  char16_t name[32];
};
static_assert(sizeof(DgmNode) == 76);

// The caller's variables; outputs start as 0x5a bytes so that an untouched one shows.
struct Vars {
  Vars() {
    std::memset(this, 0x5a, sizeof *this);
    node.item = {1, 2, 3};
    std::memset(node.name, 0, sizeof node.name);
    std::memcpy(node.name, u"Node", 8);
    item = {5, 6, 7};
  }
  DgmNode node;
  ZelModelitem item;
  ZelModelitem out_item;
  int32_t out_int;
  double pts[4][3];
};
constexpr int32_t kUntouched = 0x5a5a5a5a;

struct Case {
  const char* what;
  std::function<int(Vars&)> call;
  const char* args;  // "-" when nothing is sent
  const char* args_values;
  const char* reply;  // "-" when the call is not carried
  const char* reply_values;
  int want;
  std::function<void(const Vars&)> expect;
};

TEST(ObjectRows, BlocksTravelWhole) {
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
         EXPECT_EQ(v.out_item.type, 8);
         EXPECT_EQ(v.out_item.id, 9);
         EXPECT_EQ(v.out_item.owner, 10u);
       }},
      {"null node: -2, nothing sent", [](Vars& v) { return ZelDgmNodeOwnerGet_clnt(nullptr, &v.out_item); }, "-", "",
       "-", "", ZEL_TK_BAD_INPUTS, [](const Vars& v) { EXPECT_EQ(v.out_item.type, kUntouched); }},
      {"two points received", [](Vars& v) { return ZelSldfeatElemDirGet_clnt(7, v.pts[0], v.pts[1]); }, "handle",
       "[7]", "pnt3, pnt3, enum [3, 1, 2]", "[[1, 2, 3], [4, 5, 6], 0]", 0,
       [](const Vars& v) {
         EXPECT_EQ(v.pts[0][2], 3.0);
         EXPECT_EQ(v.pts[1][0], 4.0);
       }},
      {"outline: null uv outputs skipped",
       [](Vars& v) { return ZelDgmitemOutLineGet_clnt(&v.item, &v.out_int, nullptr, v.pts[1], nullptr, v.pts[3]); },
       "item", "[[5, 6, 7]]", "enum, int, uv, uv, uv, uv", "[0, 4, [1, 2], [3, 4], [5, 6], [7, 8]]", 0,
       [](const Vars& v) {
         EXPECT_EQ(v.out_int, 4);
         EXPECT_EQ(v.pts[1][0], 3.0);
         EXPECT_EQ(v.pts[1][1], 4.0);
         EXPECT_EQ(v.pts[3][1], 8.0);
         int32_t word = 0;
         std::memcpy(&word, &v.pts[1][2], sizeof word);
         EXPECT_EQ(word, kUntouched);  // a uv pair is two doubles
       }},
      {"outline not carried: -11, outputs untouched",
       [](Vars& v) { return ZelDgmitemOutLineGet_clnt(&v.item, &v.out_int, v.pts[0], v.pts[1], v.pts[2], v.pts[3]); },
       "item", "[[5, 6, 7]]", "-", "", ZEL_TK_COMM_ERROR,
       [](const Vars& v) {
         EXPECT_EQ(v.out_int, kUntouched);
         int32_t word = 0;
         std::memcpy(&word, v.pts[0], sizeof word);
         EXPECT_EQ(word, kUntouched);
       }},
  };
  std::vector<std::pair<std::string, std::string>> records;
  for (const Case& c : cases) {
    records.emplace_back(c.args, c.args_values);
    records.emplace_back(c.reply, c.reply_values);
  }
  const std::vector<std::string> bytes = scripted::oracle(records);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    scripted::Script script;
    script.replies = {bytes[2 * i + 1]};
    Vars v;
    int got = 0;
    {
      scripted::ScriptedPeer peer(&script);
      got = c.call(v);
    }
    EXPECT_EQ(got, c.want);
    const bool sends = std::string(c.args) != "-";
    EXPECT_EQ(script.sent, sends ? std::vector<std::string>{bytes[2 * i]} : std::vector<std::string>{});
    c.expect(v);
  }
}

}  // namespace objectrows
