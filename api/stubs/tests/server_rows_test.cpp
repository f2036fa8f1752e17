// Rows of the server's objects, locks and check-in options: the blocking
// bracket around the call on every path a call is made, none before a
// refused argument; the lock arrays released after a carried call; tagged
// and dynamic lists as the oracle packs them.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "testkit/callable.h"
#include "rtlcore/xar.h"
#include "zelapi/zel_launcher_api.h"
#include "zelconn/zel_blocking.h"
#include "zelmarshal/zel_xdr_dispatch.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

int ZelArrayAlloc(int count, int size, int growth, void** out);
int ZelArrayFree(void** array);

namespace serverlockrows {

// The blocking flag's changes the hook saw.
std::vector<int> g_changes;
void note_change(int flag) { g_changes.push_back(flag); }

void release_result(int number, void* record) {
  api_result_dispatch(zel_xdr_free_stream(), record, number);
}

// Each blocking row: a call made is marked blocking while it runs and
// unmarked after it, carried or not; a refused output marks nothing.
TEST(ServerRows, BlockingBracketOnEveryCallMade) {
  set_state_change_hook(note_change);
  void* names = nullptr;
  int32_t handle = 0;
  int32_t modified = -1;
  const struct {
    const char* what;
    zvt::Callable<int()> call;
    const char* request;
    std::string request_values;
    const char* reply;  // "-": not carried
    std::string reply_values;
    int want;
  } cases[] = {
      {"check-out without the names' output: -2, nothing marked",
       [&] { return ZelServerMultiobjectsCheckout_clnt(nullptr, 1, 2, nullptr, &handle); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS},
      {"check-out of no names: a tagged list of 0, the handle output dropped",
       [&] { return ZelServerMultiobjectsCheckout_clnt(nullptr, 1, 2, &names, nullptr); }, "tagged(wstr), enum, handle",
       "[null, 1, 2]", "status, tagged(wstr), handle", R"([-4, ["a.prt"], 9])", -4},
      {"check-out not carried: unmarked before -11",
       [&] { return ZelServerMultiobjectsCheckout_clnt(nullptr, 1, 2, &names, &handle); }, "tagged(wstr), enum, handle",
       "[null, 1, 2]", "-", "", ZEL_TK_COMM_ERROR},
      {"modified: three optional outputs, the second given",
       [&] { return ZelServerObjectIsModified_clnt(u"ws", u"srv", u"a.prt", nullptr, &modified, nullptr); },
       "wstr, wstr, wstr", R"(["ws", "srv", "a.prt"])", "status, enum, enum, enum", "[0, 1, 2, 3]", 0},
      {"upload only", [] { return ZelServercheckinoptsUploadonlySet_clnt(5, 1); }, "handle, enum", "[5, 1]", "status",
       "[0]", 0},
      {"auto-resolve not carried", [] { return ZelServercheckinoptsAutoresolveSet_clnt(5, 2); }, "handle, enum",
       "[5, 2]", "-", "", ZEL_TK_COMM_ERROR},
  };
  std::vector<std::pair<std::string, std::string>> records;
  for (const auto& c : cases) records.emplace_back(c.request, c.request_values), records.emplace_back(c.reply, c.reply_values);
  const std::vector<std::string> bytes = scripted::oracle(records);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.what);
    g_changes.clear();
    scripted::Script script;
    script.replies = {bytes[2 * i + 1]};
    EXPECT_EQ(scripted::call_blocking(script, c.call), c.want);
    const bool sent = std::string(c.request) != "-";
    EXPECT_EQ(script.sent, sent ? std::vector<std::string>{bytes[2 * i]} : std::vector<std::string>{});
    scripted::expect_blocking_bracket(sent, g_changes);
  }
  EXPECT_EQ(modified, 2);
  ASSERT_NE(names, nullptr);
  struct {
    int32_t status;
    void* names;
    uint32_t handle;
  } record{0, names, 0};
  release_result(5975, &record);
  set_state_change_hook(nullptr);
}

// The lock arrays: a null one travels as count -1 and the peer's status
// comes back; a given one is freed after a carried call through the stub's
// copy, and stays the caller's after -11.
TEST(ServerRows, LockArraysReleasedAfterACarriedCall) {
  const std::vector<std::string> bytes =
      scripted::oracle({{"array(handle)", "[null]"}, {"array(handle)", "[[5, 6]]"}, {"status", "[-3]"}});
  for (const bool conflicts : {false, true}) {
    SCOPED_TRACE(conflicts ? "conflicts" : "statuses");
    const auto release = [&](void* list) {
      return conflicts ? ZelServerlockConflictArrayFree_clnt(list) : ZelServerlockStatusArrayFree_clnt(list);
    };
    EXPECT_EQ(scripted::carry(bytes[2], [&] { return release(nullptr); }), std::make_pair(bytes[0], -3));
    void* list = nullptr;
    ASSERT_EQ(ZelArrayAlloc(2, 4, 1, &list), 0);
    static_cast<uint32_t*>(list)[0] = 5;
    static_cast<uint32_t*>(list)[1] = 6;
    EXPECT_EQ(scripted::carry("-", [&] { return release(list); }),
              std::make_pair(bytes[1], static_cast<int>(ZEL_TK_COMM_ERROR)));
    void* const held = list;
    EXPECT_EQ(scripted::carry(bytes[2], [&] { return release(list); }), std::make_pair(bytes[1], -3));
    EXPECT_EQ(list, held);  // the caller's variable; the array itself is freed (LeakSanitizer)
  }
}

// Lists out of the newest rows: names sent as a tagged list, handles back
// as the caller's array; an optional output dropped after the call.
TEST(ServerRows, ListsAndOptionalOutputs) {
  void* names = xar_alloc(0, sizeof(char16_t*), 1);
  const char16_t* const list[] = {u"a.prt", u"b.asm"};
  xar_append(&names, 2, list);
  const std::vector<std::string> bytes = scripted::oracle(
      {{"tagged(wstr)", R"([["a.prt", "b.asm"]])"}, {"status, array(handle)", "[-2, [41, 42]]"},
       {"wstr, handle", R"(["srv", 4])"}, {"status, array(handle)", "[0, null]"}});
  void* locks = nullptr;
  EXPECT_EQ(scripted::carry(bytes[1], [&] { return ZelServerObjectsLock_clnt(names, &locks); }),
            std::make_pair(bytes[0], -2));
  ASSERT_NE(locks, nullptr);
  EXPECT_EQ(xar_count_checked(&locks), 2);
  EXPECT_EQ(static_cast<const uint32_t*>(locks)[1], 42u);
  xar_free(&locks);
  EXPECT_EQ(scripted::carry("-", [&] { return ZelServerObjectsAreLocked_clnt(names, nullptr); }),
            std::make_pair(std::string("-"), static_cast<int>(ZEL_TK_BAD_INPUTS)));
  EXPECT_EQ(scripted::carry(bytes[3], [] { return ZelServerSynchronize_clnt(u"srv", 4, nullptr); }),
            std::make_pair(bytes[2], 0));
  xar_free(&names);
}

}  // namespace serverlockrows
