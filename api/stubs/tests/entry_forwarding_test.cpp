// Every public entry forwards to its stub: called with the same arguments,
// an entry and its stub send the same request bytes below call_client and
// return the same status, also a code without a name (-67) that the session
// answered; a null output gives the stub's own answer; without a session
// both fail alike and leave the caller's outputs alone. Doubles pass bit
// for bit: the request carries each one's exact bytes.
// The calls register what they pass as functions: a process of its own.
// The public header, the launcher's and the hand-written entries' agree:
// this unit includes them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "scripted_peer.h"
#include "zel_gen_entry_runs.h"
#include "zel_gen_stubs.h"
#include "zelapi/zel_api.h"
#include "zelapi/zel_launcher_api.h"
#include "zelconn/zel_conn_table.h"
#include "zelconn/zel_engine.h"
#include "zelentries/zel_curvedata.h"
#include "zelentries/zel_surfacedata.h"
#include "zelstubs/zel_client_paths.h"
#include "zelstubs/zel_command_stubs.h"
#include "zelstubs/zel_hand_entries.h"
#include "zelstubs/zel_handoff_stubs.h"
#include "zelstubs/zel_hand_stubs.h"
#include "zelstubs/zel_menubutton_action.h"
#include "zelstubs/zel_object_entries.h"
#include "zelstubs/zel_session_api.h"

namespace {

constexpr int kUnnamedStatus = -67;
constexpr size_t kBlock = 4096;
constexpr size_t kHeader = 256;

// What the seam saw: the calls, the last request's bytes (hex), the bytes
// of its reply.
struct Seen {
  int calls = 0;
  int function = -1;
  std::string sent;
  uint32_t replied = 0;
};
Seen* g_seen = nullptr;
// Whether the seam answers with a decoded reply: the stub engine's result
// records hold the caller's own arrays, which these calls do not give it, so
// its calls are answered without one.
bool g_reply = true;

// The session: keeps the request as the transport encodes it and answers a
// result of status -67 (a result record's first member), every other member
// 0, carried through the wire's bytes as the transport carries it.
int unnamed_status_peer(int function, void* arguments, zel_record_dispatch argument_dispatch, void* result,
                        zel_record_dispatch result_dispatch) {
  Seen& s = *g_seen;
  ++s.calls;
  s.function = function;
  std::vector<char> request(1 << 14);
  uint32_t used = 0;
  if (!scripted::marshal(argument_dispatch, function, arguments, ZEL_XDR_ENCODE, request.data(), request.size(),
                         &used)) {
    s.sent = "ERR";
    return COM_SES_TRANSP_ERR;
  }
  s.sent = scripted::hex(request.data(), used);
  if (result == nullptr || !g_reply) return COM_SES_SUCCESS;
  // the reply's bytes from a record of its own, zeroed but for the status
  std::vector<int32_t> record(1 << 12, 0);
  record[0] = kUnnamedStatus;
  std::vector<char> reply(1 << 14);
  if (!scripted::marshal(result_dispatch, function, record.data(), ZEL_XDR_ENCODE, reply.data(), reply.size(), &used))
    return COM_SES_TRANSP_ERR;
  const uint32_t size = used;
  s.replied = size;
  if (!scripted::marshal(result_dispatch, function, result, ZEL_XDR_DECODE, reply.data(), size, &used) || used != size)
    return COM_SES_TRANSP_ERR;
  return COM_SES_SUCCESS;
}

// -0.0, a NaN with a payload, the largest subnormal: each must arrive as its bits.
double from_bits(uint64_t bits) {
  double v = 0;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}
const double kDoubles[] = {-0.0, from_bits(0x7ff80000deadbeefULL), from_bits(0x000fffffffffffffULL)};
constexpr int kTurns = 3;
// The double of parameter k in a turn: neighbours differ, so a swap shows.
double double_at(int turn, int k) { return kDoubles[(turn + k) % kTurns]; }

// The caller's arguments: distinct small words (counts stay within a block),
// the doubles of the turn, each pointer a zeroed block of its own, at the same
// address for every call (a pointer's value may travel, or name what a call
// registers).
struct Caller {
  explicit Caller(int turn) {
    static std::vector<unsigned char> area(ZEL_ENTRY_MAX_PARAMS * kBlock);
    std::fill(area.begin(), area.end(), 0);
    blocks = &area;
    for (int k = 0; k < ZEL_ENTRY_MAX_PARAMS; ++k) {
      args.w[k] = k + 2;
      args.d[k] = double_at(turn, k);
      // zeroed bytes before it too: an API array's header lies there
      args.p[k] = area.data() + static_cast<size_t>(k) * kBlock + kHeader;
    }
  }
  std::vector<unsigned char>* blocks;
  zel_entry_args args{};
};

struct Outcome {
  int status;
  Seen seen;
  std::vector<unsigned char> blocks;
};

bool generated_stub(const zel_entry_run& r);

Outcome call(const zel_entry_run& r, zel_any_fn f, int turn, int null_param) {
  g_reply = generated_stub(r);
  Caller c(turn);
  if (null_param >= 0) c.args.p[null_param] = nullptr;
  Seen seen;
  g_seen = &seen;
  const int status = r.call(f, c.args);
  g_seen = nullptr;
  return {status, seen, *c.blocks};
}

std::string big_endian_hex(double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
  return text;
}

int first_bit(unsigned mask) {
  for (int k = 0; k < 32; ++k)
    if ((mask >> k) & 1U) return k;
  return -1;
}

bool generated_stub(const zel_entry_run& r) {
  for (int i = 0; i < zel_gen_stub_row_count; ++i)
    if (zel_gen_stub_rows[i].number == r.number) return true;
  return false;
}

}  // namespace

TEST(EntryForwarding, EveryEntrySendsItsStubsRequestAndReturnsItsStatus) {
  ASSERT_GT(zel_entry_run_count, 0);
  scripted::PeerSeam peer(unnamed_status_peer);
  zel_gen_register_rows();
  set_rpc_entry_async_flag(0, 0);
  const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
  int unnamed = 0;
  int generated_entries = 0;
  for (int i = 0; i < zel_entry_run_count && result.total_part_count() < 40; ++i) {
    const zel_entry_run& r = zel_entry_runs[i];
    SCOPED_TRACE(std::string(r.name) + " " + std::to_string(r.number));
    generated_entries += generated_stub(r) ? 1 : 0;
    for (int turn = 0; turn < kTurns; ++turn) {
      const Outcome stub = call(r, r.stub, turn, -1);
      const Outcome entry = call(r, r.entry, turn, -1);
      EXPECT_EQ(entry.status, stub.status);
      EXPECT_EQ(entry.seen.calls, stub.seen.calls);
      EXPECT_EQ(entry.seen.function, stub.seen.function);
      EXPECT_EQ(entry.seen.sent, stub.seen.sent) << "request bytes";
      // A generated stub's result record holds the status first and copies
      // its outputs whatever the status (the engine's may allocate them).
      const bool generated = generated_stub(r);
      if (generated) {
        EXPECT_TRUE(entry.blocks == stub.blocks) << "the caller's blocks after the call";
      }
      if (entry.seen.calls == 1 && entry.seen.sent != "ERR") {
        EXPECT_EQ(entry.seen.function, r.number);
        if (generated && entry.seen.replied > 0) {
          EXPECT_EQ(entry.status, kUnnamedStatus);
        }
        for (int k = 0; k < r.params; ++k) {
          if (((r.doubles >> k) & 1U) != 0) {
            EXPECT_NE(entry.seen.sent.find(big_endian_hex(double_at(turn, k))), std::string::npos)
                << "double parameter " << k + 1 << " not carried bit for bit";
          }
        }
        unnamed += turn == 0 && entry.status == kUnnamedStatus ? 1 : 0;
      }
      if (r.doubles == 0) break;
    }
  }
  // Most generated stubs with an entry carry a call of zeroed records and
  // return the session's status (some refuse an empty input record with -2 first).
  EXPECT_GT(unnamed, generated_entries / 2);
}

TEST(EntryForwarding, ANullOutputGetsTheStubsAnswer) {
  scripted::PeerSeam peer(unnamed_status_peer);
  zel_gen_register_rows();
  set_rpc_entry_async_flag(0, 0);
  const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
  int refused = 0;
  for (int i = 0; i < zel_entry_run_count && result.total_part_count() < 40; ++i) {
    const zel_entry_run& r = zel_entry_runs[i];
    const int out = first_bit(r.outputs);
    // the generated stubs check every output; the engine's rows say which they check
    if (out < 0 || !generated_stub(r)) continue;
    SCOPED_TRACE(std::string(r.name) + " " + std::to_string(r.number));
    const Outcome stub = call(r, r.stub, 0, out);
    const Outcome entry = call(r, r.entry, 0, out);
    EXPECT_EQ(entry.status, stub.status);
    EXPECT_EQ(entry.seen.calls, stub.seen.calls);
    EXPECT_EQ(entry.seen.sent, stub.seen.sent);
    EXPECT_EQ(entry.status, ZEL_TK_BAD_INPUTS);
    EXPECT_EQ(entry.seen.calls, 0);
    ++refused;
  }
  EXPECT_GT(refused, 0);
}

TEST(EntryForwarding, WithoutASessionEachFailsLikeItsStubAndWritesNothing) {
  zel_gen_register_rows();
  set_rpc_entry_async_flag(0, 0);
  const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
  int failed = 0;
  for (int i = 0; i < zel_entry_run_count && result.total_part_count() < 40; ++i) {
    const zel_entry_run& r = zel_entry_runs[i];
    SCOPED_TRACE(std::string(r.name) + " " + std::to_string(r.number));
    const Outcome stub = call(r, r.stub, 0, -1);
    const Outcome entry = call(r, r.entry, 0, -1);
    EXPECT_EQ(entry.status, stub.status);
    const std::vector<unsigned char> zero(entry.blocks.size(), 0);
    EXPECT_TRUE(entry.blocks == zero) << "outputs written by a failed call";
    if (entry.status == ZEL_TK_COMM_ERROR) ++failed;
  }
  EXPECT_GT(failed, zel_entry_run_count * 3 / 4);
}

// Entries without arguments reach their stubs: each sends its own function.
TEST(EntryForwarding, EntriesWithoutArgumentsReachTheirStubs) {
  scripted::PeerSeam peer(unnamed_status_peer);
  zel_gen_register_rows();
  set_rpc_entry_async_flag(0, 0);
  struct Row {
    const char* name;
  };
  const Row rows[] = {{"ZelDrawingSetupModificationDisable"}, {"ZelDrawingSetupModificationEnable"},
                      {"ZelUIBeep"},           {"ZelMacroExecute"},
                      {"ZelMdlEraseSession"},  {"ZelMdlEraseNotDisplayed"},
                      {"ZelSecondarycontentImport"}, {"ZelSecondarycontentExport"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const zel_entry_run* found = nullptr;
    for (int i = 0; i < zel_entry_run_count; ++i)
      if (std::strcmp(zel_entry_runs[i].name, row.name) == 0) found = &zel_entry_runs[i];
    if (found == nullptr) {
      ADD_FAILURE() << "no entry";
      continue;
    }
    EXPECT_EQ(found->params, 0);
    const Outcome stub = call(*found, found->stub, 0, -1);
    const Outcome entry = call(*found, found->entry, 0, -1);
    EXPECT_EQ(entry.status, stub.status);
    if (generated_stub(*found)) {
      EXPECT_EQ(entry.status, kUnnamedStatus);
    }
    EXPECT_EQ(entry.seen.calls, 1);
    EXPECT_EQ(entry.seen.function, found->number);
  }
}

namespace {

// The caller's argument k as parameter type T: a pointer is its zeroed block,
// a double the turn's, any other a distinct word.
template <typename T>
T hand_argument(const zel_entry_args& a, size_t k) {
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<T>(a.p[k]);
  } else if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(a.d[k]);
  } else {
    return static_cast<T>(a.w[k]);
  }
}

template <typename... P, size_t... K>
int hand_call(int (*f)(P...), const zel_entry_args& a, std::index_sequence<K...>) {
  return f(hand_argument<P>(a, K)...);
}

// Calls f with a fresh caller's arguments; what the seam saw and the blocks after.
template <typename... P>
Outcome hand_outcome(int (*f)(P...)) {
  static_assert(sizeof...(P) <= ZEL_ENTRY_MAX_PARAMS);
  g_reply = false;
  Caller c(0);
  Seen seen;
  g_seen = &seen;
  const int status = hand_call(f, c.args, std::index_sequence_for<P...>{});
  g_seen = nullptr;
  return {status, seen, *c.blocks};
}

struct HandRow {
  const char* name;
  Outcome (*entry)();
  Outcome (*stub)();
};

#define HAND_ROW(name) {#name, [] { return hand_outcome(&name); }, [] { return hand_outcome(&name##_clnt); }}

}  // namespace

// The entries of the stubs written by hand (all but the two message
// functions, whose variable arguments their own tests pass, and the Unicode
// flag, which the client answers from its own state) hand their
// arguments to their stubs unchanged: the same request bytes, status and
// caller's blocks afterwards; each reaches the session.
TEST(EntryForwarding, HandWrittenEntriesDoWhatTheirStubsDo) {
  scripted::PeerSeam peer(unnamed_status_peer);
  zel_gen_register_rows();
  set_rpc_entry_async_flag(0, 0);
  const HandRow rows[] = {
      HAND_ROW(ZelCompoundmenuCreate),
      HAND_ROW(ZelMenuStringsSelect),
      HAND_ROW(ZelMenuFileRegister),
      HAND_ROW(ZelMenuAuxfileRegister),
      HAND_ROW(ZelMenuFromStringsRegister),
      HAND_ROW(ZelMenubarmenuRadiogrpAdd),
      HAND_ROW(ZelDtlattachAlloc),
      HAND_ROW(ZelAnalysisTypeRegister),
      HAND_ROW(ZelSolidRayIntersectionCompute),
      HAND_ROW(ZelSolidFailedFeatsList),
      HAND_ROW(ZelSurfaceSameSrfsFind),
      HAND_ROW(ZelMessageClear),
      HAND_ROW(ZelMessageStringRead),
      HAND_ROW(ZelMessagePasswordRead),
      HAND_ROW(ZelExtdataSlotCreate),
      HAND_ROW(ZelExtRefInfoFree),
      HAND_ROW(ZelGtolleadersFree),
      HAND_ROW(ZelClcmdElemRemove),
      HAND_ROW(ZelMoldbaseParamsGet),
      HAND_ROW(ZelCmdIconSet),
      HAND_ROW(ZelAsmcompPositionSet),
      HAND_ROW(ZelUIDashboardpageoptionsAlloc),
      HAND_ROW(ZelPopupmenuIdGet),
      HAND_ROW(ZelPopupmenuNameGet),
      HAND_ROW(ZelCurveXyzdataEval),
      HAND_ROW(ZelElementValuesGet),
      HAND_ROW(ZelElementChildrenGet),
      HAND_ROW(ZelSelect),
      HAND_ROW(ZelObjModelsCheckOut),
      HAND_ROW(ZelUIDialogCreate),
      HAND_ROW(ZelParameterRename),
      HAND_ROW(ZelAsmcomppathInit),
      HAND_ROW(ZelSubstitutionInit),
      HAND_ROW(ZelExtobjCallbacksSet),
      HAND_ROW(ZelFeatdefCreate),
      HAND_ROW(ZelFeatdefSet),
      HAND_ROW(ZelPlotfileWrite),
      HAND_ROW(ZelMdlRetrieve),
      HAND_ROW(ZelSolidInit),
      HAND_ROW(ZelSolidDisplay),
      HAND_ROW(ZelAssemblySimprepRetrieve),
      HAND_ROW(ZelVrmlUpdateObjList),
      HAND_ROW(ZelNavigatorpaneBrowserAdd),
      HAND_ROW(ZelNavigatorpanePHolderAdd),
      HAND_ROW(ZelMenubuttonActionSet),
      HAND_ROW(zel_get_language),
  };
  for (const HandRow& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome stub = row.stub();
    const Outcome entry = row.entry();
    EXPECT_EQ(entry.status, stub.status);
    EXPECT_EQ(entry.seen.calls, stub.seen.calls);
    EXPECT_EQ(entry.seen.function, stub.seen.function);
    EXPECT_EQ(entry.seen.sent, stub.seen.sent) << "request bytes";
    EXPECT_TRUE(entry.blocks == stub.blocks) << "the caller's blocks after the call";
    EXPECT_GE(entry.seen.calls, 1) << "never reached the session";
  }
}
#undef HAND_ROW
