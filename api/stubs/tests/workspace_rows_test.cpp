// Rows of workspace import and export, judged by the oracle's bytes: the
// export path cut to 259 characters, a null name list as a tagged count of
// 0, whole fixed buffers copied out, optional outputs dropped.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace workspacerows {

struct Vars {
  Vars() { std::memset(this, 0x5a, sizeof *this); }
  char16_t first[270];
  char16_t second[270];
  int32_t kind;
  int32_t handle;
};

void nothing(Vars&) {}

using Case = scripted::RowCase<Vars>;

TEST(WorkspaceRows, PathsListsAndBuffers) {
  static const std::u16string kLongPath(300, u'w');
  const std::vector<Case> cases = {
      {"export: the path cut to 259, no names as a tagged count of 0",
       [](Vars&) { return ZelCurrentWorkspaceExport_clnt(2, nullptr, kLongPath.c_str()); },
       "enum, tagged(wstr), wtext[260]", "[2, null, \"" + std::string(259, 'w') + "\"]", "status", "[-4]", -4,
       nothing},
      {"export without a path: -2, nothing sent",
       [](Vars&) { return ZelCurrentWorkspaceExport_clnt(2, nullptr, nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       nothing},
      {"preview object: only the first name asked for, its 520 bytes written",
       [](Vars& v) {
         return ZelWsimportpreviewobjDataGet_clnt(7, v.first, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
       },
       "handle", "[7]", "status, wtext[260], wtext[260], enum, wtext[40], enum, tagged(wstr), enum",
       R"([-1, "a.prt", "b.prt", 3, "short", 4, null, 5])", -1,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.first), u"a.prt");
         EXPECT_EQ(v.first[259], 0);
         EXPECT_EQ(v.first[260], 0x5a5a);
       }},
      {"preview object without the first name: -2, nothing sent",
       [](Vars& v) {
         return ZelWsimportpreviewobjDataGet_clnt(7, nullptr, v.second, &v.kind, nullptr, nullptr, nullptr, nullptr);
       },
       "-", "", "-", "", ZEL_TK_BAD_INPUTS, [](Vars& v) { EXPECT_EQ(v.kind, 0x5a5a5a5a); }},
      {"message data: every output dropped, the call made",
       [](Vars&) { return ZelWsimpexmessageDataGet_clnt(8, nullptr, nullptr, nullptr, nullptr, nullptr); }, "handle",
       "[8]", "status, enum, wtext[260], wtext[256], wtext[256], enum", R"([-3, 1, "x", "y", "z", 2])", -3, nothing},
      {"message data: the third text's 512 bytes",
       [](Vars& v) { return ZelWsimpexmessageDataGet_clnt(8, &v.kind, nullptr, nullptr, v.second, nullptr); },
       "handle", "[8]", "status, enum, wtext[260], wtext[256], wtext[256], enum", R"([0, 1, "x", "y", "z", 2])", 0,
       [](Vars& v) {
         EXPECT_EQ(v.kind, 1);
         EXPECT_EQ(std::u16string(v.second), u"z");
         EXPECT_EQ(v.second[255], 0);
         EXPECT_EQ(v.second[256], 0x5a5a);
       }},
      {"server export without its output: called", [](Vars&) { return ZelServerWorkspaceExport_clnt(u"ws", u"srv", 4, nullptr); },
       "wstr, wstr, handle", R"(["ws", "srv", 4])", "status, handle", "[0, 9]", 0, nothing},
      {"server import into its output", [](Vars& v) { return ZelServerWorkspaceImport_clnt(u"ws", 4, 1, &v.handle); },
       "wstr, handle, enum", R"(["ws", 4, 1])", "status, handle", "[0, 9]", 0,
       [](Vars& v) { EXPECT_EQ(v.handle, 9); }},
      {"secondary content export: no argument at all", [](Vars&) { return ZelSecondarycontentExport_clnt(); }, "none",
       "[]", "status", "[0]", 0, nothing},
  };
  scripted::run_cases<Vars>(cases);
}

}  // namespace workspacerows
