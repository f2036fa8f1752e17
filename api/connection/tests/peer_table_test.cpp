// The peer table: handles, garbage collection, the last caller, the
// address conversions; the message module's records on the wire.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "conn_test_support.h"
#include "fileaccess/zelbackground.h"
#include "plat/process.h"
#include "plat/thread.h"
#include "rtlcore/xar.h"
#include "zelapi/zel_mm_protocol.h"
#include "zelapi/zel_peer_table.h"
#include "zelapi/zel_portmap.h"
#include "zelapi/zel_session_stack.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/rpc.h>

namespace {

PeerChannelAddress loopback_address(int32_t program) {
  PeerChannelAddress a{};
  a.address_type = PEER_ADDRESS_ONC_RPC;
  a.rpcnum = program;
  a.rpcversion = 2;
  a.netaddr[0] = 127;
  a.netaddr[3] = 1;
  a.netaddr_length = 4;
  return a;
}

class PeerTable : public ::testing::Test {
 protected:
  void SetUp() override { reset_all_peers(); }
  void TearDown() override {
    reset_all_peers();
    session_stack_clear();
  }
  conntest::PrivateMachine machine_;
  // A peer without message module (always alive) of this comm version.
  static peer_handle add_plain(int version, int program = 0x41000000) {
    peer_handle h = kNoPeer;
    EXPECT_EQ(add_peer("Comm Peer", PEER_COMM_ONC_RPC, version, -1, -1, loopback_address(program), 0, &h), 1);
    return h;
  }
  static int used_rows() {
    int n = 0;
    for (int i = 0; i < kPeerTableRows; ++i) n += peer_slot_in_use(i);
    return n;
  }
};

TEST_F(PeerTable, StaleHandleIsRefusedByEveryAccessor) {
  std::vector<peer_handle> handles;
  for (int i = 0; i < kPeerTableRows; ++i) handles.push_back(add_plain(i == 37 ? 0 : 2, 0x41000000 + i));
  ASSERT_EQ(used_rows(), kPeerTableRows);
  // The 101st peer: collection frees the idle version-0 peer and the row is re-used.
  const peer_handle fresh = add_plain(2);
  EXPECT_EQ(fresh.array_index, 37);
  EXPECT_NE(fresh.auth_key, handles[37].auth_key);
  EXPECT_EQ(get_current_peer().auth_key, fresh.auth_key);
  const peer_handle stale = handles[37];
  PeerChannelAddress address{};
  PeerChannel channel{};
  int a = 0, b = 0;
  char text[kPeerAddressIdSize];
  const std::vector<std::pair<const char*, std::function<int()>>> accessors = {
      {"valid", [&] { return peer_handle_valid(stale); }},
      {"set out address", [&] { return set_peer_out_request_address(stale, address); }},
      {"get out address", [&] { return get_peer_out_request_address(stale, &address); }},
      {"set ack", [&] { return set_peer_out_ack_channel(stale, channel); }},
      {"get ack", [&] { return get_peer_out_ack_channel(stale, &channel); }},
      {"set mm address", [&] { return set_peer_mm_address(stale, address); }},
      {"get mm address", [&] { return get_peer_mm_address(stale, &address); }},
      {"set mm flag", [&] { return set_peer_mm_addr_initialized(stale, 1); }},
      {"get mm flag", [&] { return get_peer_mm_addr_initialized(stale, &a); }},
      {"set out channel", [&] { return set_peer_out_channel(stale, channel); }},
      {"get out channel", [&] { return get_peer_out_channel(stale, &channel); }},
      {"set mm channel", [&] { return set_peer_mm_channel(stale, channel); }},
      {"get mm channel", [&] { return get_peer_mm_channel(stale, &channel); }},
      {"get type", [&] { return get_peer_type(stale, &a); }},
      {"set type", [&] { return set_peer_type(stale, 5); }},
      {"has module", [&] { return peer_has_msg_module(stale); }},
      {"type2 v2", [&] { return peer_type2_comm_v2(stale); }},
      {"comm type", [&] { return get_peer_comm_type(stale, &a); }},
      {"get version", [&] { return get_peer_comm_version(stale, &a); }},
      {"set version", [&] { return set_peer_comm_version(stale, 1); }},
      {"set compat", [&] { return set_peer_compat_info(stale, 1, 2); }},
      {"get compat", [&] { return get_peer_compat_info(stale, &a, &b); }},
      {"set incarnation", [&] { return set_peer_incarnation_number(stale, 9); }},
      {"get incarnation", [&] { return get_peer_incarnation_number(stale, &a); }},
      {"name", [&] { return get_peer_name(stale, text, sizeof text); }},
      {"alive", [&] { return verify_peer_alive(stale, 1); }},
      {"version", [&] { return resolve_peer_comm_version(stale); }},
      {"check alive", [&] { return check_alive(stale); }},
      {"id", [&] { return ZelvoConnectIdExtract(stale, text, sizeof text); }},
      {"invalidate", [&] { return invalidate_peer(stale); }},
  };
  for (const auto& [what, call] : accessors) EXPECT_EQ(call(), 0) << what;
  int version = 0;
  ASSERT_EQ(get_peer_comm_version(fresh, &version), 1) << "the stale handle changed nothing";
  EXPECT_EQ(version, 2);
}

TEST_F(PeerTable, FullOfLiveVersionTwoPeersRefusesAnother) {
  for (int i = 0; i < kPeerTableRows; ++i) add_plain(2, 0x41000000 + i);
  peer_handle h = {7, 7};
  EXPECT_EQ(add_peer("Comm Peer", PEER_COMM_ONC_RPC, 2, -1, -1, loopback_address(1), 0, &h), 0);
  EXPECT_EQ(used_rows(), kPeerTableRows);
  // A peer that is part of the call in progress is never collected.
  reset_all_peers();
  std::vector<peer_handle> handles;
  for (int i = 0; i < kPeerTableRows; ++i) handles.push_back(add_plain(i < 2 ? 1 : 2, 0x41000000 + i));
  SessionStackEntry entry{};
  entry.peer_index = handles[0].array_index;
  entry.peer_key = handles[0].auth_key;
  ASSERT_TRUE(session_stack_push(entry));
  EXPECT_EQ(add_plain(2).array_index, 1) << "the version-1 peer not on the stack goes";
  EXPECT_EQ(peer_handle_valid(handles[0]), 1);
}

TEST_F(PeerTable, DeadMessageModulesAreCollected) {
  // Peers whose message module is registered nowhere: their liveness check fails.
  std::vector<peer_handle> handles(3);
  const auto add_dead = [&](int i) {
    ASSERT_EQ(add_peer("Comm Peer", PEER_COMM_ONC_RPC, 0, -1, -1, loopback_address(0x5FFFFF00 + i), PEER_TYPE_MM,
                       &handles[i]),
              1);
  };
  add_dead(0);
  EXPECT_EQ(verify_peer_alive(handles[0], 1), 0);
  EXPECT_EQ(peer_handle_valid(handles[0]), 1) << "keep leaves the row";
  add_dead(1);
  add_dead(2);
  const int freed = peerdb_garbage_collect();
  EXPECT_GE(freed, 0);
  EXPECT_EQ(used_rows(), 0);
  EXPECT_EQ(peer_handle_valid(handles[2]), 0);
}

TEST_F(PeerTable, LookupsAndFields) {
  const peer_handle plain = add_plain(-1, 0x41000001);
  peer_handle compat = kNoPeer;
  ASSERT_EQ(add_peer("ASYNC_COMPAT", PEER_COMM_ONC_RPC, 0, -1, -1, loopback_address(0x41000002), PEER_TYPE_COMPAT,
                     &compat),
            1);
  peer_handle found = kNoPeer;
  ASSERT_EQ(get_compat_peer(&found), 1);
  EXPECT_EQ(found.auth_key, compat.auth_key);
  EXPECT_EQ(get_peer_by_mm_address(loopback_address(0x41000001), &found), 1);
  EXPECT_EQ(found.auth_key, plain.auth_key);
  EXPECT_EQ(get_peer_by_mm_address(loopback_address(0x41000009), &found), 0);
  EXPECT_EQ(found.array_index, -1);

  PeerChannelAddress request = loopback_address(0x42000000);
  request.address_type = PEER_ADDRESS_UNINITIALIZED;
  ASSERT_EQ(set_peer_out_request_address(plain, request), 1);
  PeerChannelAddress back{};
  ASSERT_EQ(get_peer_out_request_address(plain, &back), 1);
  EXPECT_EQ(back.address_type, PEER_ADDRESS_ONC_RPC) << "storing forces ONC RPC";
  EXPECT_EQ(get_peer_by_req_address(back, &found), 1);
  EXPECT_EQ(found.auth_key, plain.auth_key);
  PeerChannel channel{};
  EXPECT_EQ(get_peer_out_channel(plain, &channel), 0) << "nothing serves program 0x42000000";

  EXPECT_EQ(next_used_peer(-1, &found), 1);
  EXPECT_EQ(found.array_index, plain.array_index);
  EXPECT_EQ(next_used_peer(plain.array_index, &found), 1);
  EXPECT_EQ(found.array_index, compat.array_index);
  EXPECT_EQ(next_used_peer(compat.array_index, &found), 0);

  EXPECT_EQ(peer_has_msg_module(plain), 0);
  ASSERT_EQ(set_peer_type(plain, PEER_TYPE_MM2), 1);
  EXPECT_EQ(peer_has_msg_module(plain), 1);
  EXPECT_EQ(peer_type2_comm_v2(plain), 0);
  ASSERT_EQ(set_peer_comm_version(plain, 2), 1);
  EXPECT_EQ(peer_type2_comm_v2(plain), 1);
  int flag = 0, value = 0;
  ASSERT_EQ(set_peer_compat_info(compat, 1, 4242), 1);
  ASSERT_EQ(get_peer_compat_info(compat, &flag, &value), 1);
  EXPECT_EQ(flag * 10000 + value, 14242);
  char name[kPeerNameMax + 1];
  ASSERT_EQ(get_peer_name(compat, name, sizeof name), 1);
  EXPECT_STREQ(name, "ASYNC_COMPAT");

  char id[kPeerAddressIdSize];
  char want[kPeerAddressIdSize];
  ASSERT_EQ(ZelvoConnectIdExtract(compat, id, sizeof id), 1);
  ASSERT_EQ(GetIDByZelvoAddress(loopback_address(0x41000002), want, sizeof want), 1);
  EXPECT_STREQ(id, want);
  EXPECT_STREQ(peer_handle_text({3, 1234}), "\tp_handle\n\t\tarray_index: 3\n\t\tauth_key: 1234\n");
}

TEST_F(PeerTable, LastCallerAndStackTop) {
  peer_handle out = {5, 5};
  EXPECT_EQ(get_handle_to_last_caller(&out), 0) << "empty stack";
  SessionStackEntry entry{};
  entry.peer_index = 12;
  entry.peer_key = 3456;
  ASSERT_TRUE(session_stack_push(entry));
  ASSERT_EQ(get_handle_to_last_caller(&out), 1);
  EXPECT_EQ(out.array_index * 10000 + out.auth_key, 123456);
  set_last_caller({4, 44});
  EXPECT_EQ(get_last_caller().auth_key, 44);
  clear_last_caller();
  EXPECT_EQ(get_last_caller().array_index, -1);
}

TEST_F(PeerTable, OwnDefaultAddress) {
  PeerChannelAddress own{};
  own_default_address(&own);
  EXPECT_EQ(peer_channel_address_match(own, loopback_address(399929)), 1);
  set_own_address_override(loopback_address(0x40001234));
  own_default_address(&own);
  EXPECT_EQ(own.rpcnum, 0x40001234);
  clear_own_address_override();
  own_default_address(&own);
  EXPECT_EQ(own.rpcnum, 399929);
}

TEST(PeerAddressForms, XdrBytesKeepFourAddressBytes) {
  PeerChannelAddress a = loopback_address(0x40000042);
  a.netaddr_length = 16;
  char* buffer = nullptr;
  int length = 0;
  ASSERT_EQ(peer_address_to_xdr_bytes(a, &buffer, &length), 1);
  EXPECT_EQ(length, 48);
  PeerChannelAddress* back = nullptr;
  ASSERT_EQ(peer_address_from_xdr_bytes(buffer, length, &back), 1);
  EXPECT_EQ(back->netaddr_length, 4);
  a.netaddr_length = 4;
  EXPECT_EQ(peer_channel_address_match(a, *back), 1);
  delete back;
  EXPECT_EQ(peer_address_from_xdr_bytes(buffer, 40, &back), 0);
  delete[] buffer;
}

TEST(PeerAddressForms, Properties) {
  using Props = std::map<std::string, std::string>;
  const auto getter = [](void* c, const char* name, char* out, size_t size) -> int {
    auto& props = *static_cast<Props*>(c);
    auto it = props.find(name);
    if (it == props.end()) return 0;
    std::snprintf(out, size, "%s", it->second.c_str());
    return 1;
  };
  const auto setter = [](void* c, const char* name, const char* value) -> int {
    auto& props = *static_cast<Props*>(c);
    if (props.count("refuse") && props["refuse"] == name) return 0;
    props[name] = value;
    return 1;
  };
  PeerChannelAddress a = loopback_address(0x4ABCDEF0);
  a.netaddr[7] = 0x9A;
  Props written;
  ASSERT_EQ(peer_address_to_properties(a, setter, &written), 1);
  const Props want = {{"_RPC_Peer_address_version", "0"}, {"_RPC_Peer_channel_address_type", "1"},
                      {"_RPC_number", "1253891824"},      {"_RPC_version", "2"},
                      {"_RPC_inetaddr", "7F0000010000009A"}, {"_RPC_inetaddrlen", "4"}};
  EXPECT_EQ(written, want);
  PeerChannelAddress* back = nullptr;
  ASSERT_EQ(peer_address_from_properties(getter, &written, &back), 1);
  EXPECT_EQ(peer_channel_address_match(a, *back), 1);
  delete back;

  struct Case {
    const char* change;
    const char* value;  // null: removed
    bool ok;
  };
  const Case cases[] = {
      {"_RPC_inetaddrlen", nullptr, true},      {"_RPC_number", nullptr, false},
      {"_RPC_inetaddr", "7F0000010000009", false}, {"_RPC_inetaddr", "7F000001000000ZA", false},
      {"_RPC_inetaddr", "7f0000010000009a", true},
  };
  for (const Case& c : cases) {
    Props props = want;
    if (c.value == nullptr) props.erase(c.change); else props[c.change] = c.value;
    back = nullptr;
    EXPECT_EQ(peer_address_from_properties(getter, &props, &back), c.ok ? 1 : 0) << c.change;
    delete back;
  }
  Props refusing = {{"refuse", "_RPC_version"}};
  EXPECT_EQ(peer_address_to_properties(a, setter, &refusing), 0);
  EXPECT_EQ(refusing.count("_RPC_inetaddr"), 0u) << "writing stops at the refused property";
  EXPECT_EQ(refusing.count("_RPC_number"), 1u);
}

// ---- the message module's records ------------------------------------------

std::vector<unsigned char> encode_result(mm_result r) {
  std::vector<unsigned char> bytes(4096);
  XDR x;
  xdrmem_create(&x, reinterpret_cast<char*>(bytes.data()), static_cast<u_int>(bytes.size()), XDR_ENCODE);
  EXPECT_EQ(xdr_mm_result(&x, &r), 1);
  bytes.resize(xdr_getpos(&x));
  xdr_destroy(&x);
  return bytes;
}

int decode_result(std::vector<unsigned char> bytes, mm_result* r) {
  XDR x;
  xdrmem_create(&x, reinterpret_cast<char*>(bytes.data()), static_cast<u_int>(bytes.size()), XDR_DECODE);
  const int ok = xdr_mm_result(&x, r);
  xdr_destroy(&x);
  return ok;
}

TEST(MsgModuleRecords, ArgumentSizesByKind) {
  struct Case {
    int kind;
    unsigned size;
  };
  // Kind word, then: a session message is 4 + 16 + 4 + 48 + 48 + 4 + 4.
  const Case cases[] = {{0, 4},  {1, 132}, {2, 4}, {3, 4}, {4, 20},  {5, 4},  {6, 8},
                        {7, 16}, {8, 4},   {9, 8}, {10, 4}, {11, 8}, {12, 8}, {13, 0}};
  for (const Case& c : cases) {
    mm_message m{};
    m.kind = c.kind;
    m.message.sender_callback = loopback_address(1);
    m.message.sender_mm = loopback_address(2);
    char buffer[256];
    XDR x;
    xdrmem_create(&x, buffer, sizeof buffer, XDR_ENCODE);
    const int ok = xdr_mm_message(&x, &m);
    EXPECT_EQ(ok, c.size != 0) << c.kind;
    if (ok) {
      EXPECT_EQ(xdr_getpos(&x), c.size) << c.kind;
    }
    xdr_destroy(&x);
  }
}

TEST(MsgModuleRecords, PeekRoundTripAndBoundedCount) {
  mm_result r{};
  r.kind = SM_TYPE_PEEK_REQUESTS;
  r.queue = static_cast<QueuedMessage*>(xar_alloc(2, sizeof(QueuedMessage), 1));
  std::memset(r.queue, 0, 2 * sizeof(QueuedMessage));
  r.queue[1].present = 1;
  r.queue[1].message.kind = SM_MSG_REQUEST;
  r.queue[1].message.request_id = 77;
  r.queue[1].message.sender_mm = loopback_address(0x40000077);
  r.queue[1].message.sender_callback = loopback_address(0x40000078);
  const auto bytes = encode_result(r);
  mm_result_free(&r);
  EXPECT_EQ(bytes.size(), 4u + 4 + 4 + 4 + 128);
  mm_result back{};
  ASSERT_EQ(decode_result(bytes, &back), 1);
  ASSERT_EQ(xar_count(&back.queue), 2);
  EXPECT_EQ(back.queue[0].present, 0);
  EXPECT_EQ(back.queue[1].message.request_id, 77);
  EXPECT_EQ(back.queue[1].message.sender_mm.rpcnum, 0x40000077);
  mm_result_free(&back);
  EXPECT_EQ(back.queue, nullptr);
  // A count from the wire beyond the queue bound is refused before allocating.
  for (int count : {kMsgModuleQueueMax + 1, -1, 0x7FFFFFFF}) {
    std::vector<unsigned char> wire = {0, 0, 0, 5, static_cast<unsigned char>(count >> 24),
                                       static_cast<unsigned char>(count >> 16), static_cast<unsigned char>(count >> 8),
                                       static_cast<unsigned char>(count)};
    mm_result huge{};
    EXPECT_EQ(decode_result(wire, &huge), 0) << count;
    EXPECT_EQ(huge.queue, nullptr);
  }
}

TEST(MsgModuleRecords, Names) {
  // Unknown values share one static buffer: each text is copied at once.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {sm_type_name(0), "SM_TYPE_NULL"},       {sm_type_name(8), "SM_TYPE_ERROR"},
      {sm_type_name(9), "Invalid type 9"},     {sm_msg_type_name(5), "SM_MSG_ABORT"},
      {sm_msg_type_name(6), "Invalid msg_type 6"}, {sm_status_name(0), "SUCCESS"},
      {sm_status_name(7), "COM_SES_UNKNOWN_ERR"},  {sm_status_name(8), "Invalid status 8"},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

// ---- a real message module ----------------------------------------------------

// One zel_comm_msg of this process for the suite, initialised with a first
// incarnation number.
class MsgModulePeer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    program_ = 0x5E000000 + static_cast<int>(GetCurrentProcessId() % 0x100000u) * 4;
    ASSERT_NE(zel_start_background_process("%s %d %d %d %d %d", ZEL_COMM_MSG_PATH, program_, 2,
                                           static_cast<int>(GetCurrentProcessId()), 0x40000000, 2),
              0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The module registers as soon as it runs; wait for it (20 s at most).
    for (int i = 0; i < 2000 && pmap_getport_dispatch(&local, program_, 2, IPPROTO_TCP) == 0; ++i) Sleep(10);
    client_ = peer_client_create(address());
    ASSERT_NE(client_, nullptr);
    const mm_result* r = mm_initialize_1(0, 1000001, client_);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->kind, SM_TYPE_INITIALIZE);
  }
  static void TearDownTestSuite() {
    peer_client_destroy(client_);
    client_ = nullptr;
    reset_all_peers();
  }
  void TearDown() override { reset_all_peers(); }
  static PeerChannelAddress address() { return loopback_address(program_); }
  static SessionMessage message(int kind, int id, int session_word0) {
    SessionMessage m{};
    m.kind = kind;
    m.request_id = id;
    m.session = {session_word0, 7, 8, 9u};
    m.sender_callback = loopback_address(0x40000100);
    m.sender_mm = loopback_address(0x40000101);
    return m;
  }
  static int program_;
  static __rpc_client* client_;
};
int MsgModulePeer::program_ = 0;
__rpc_client* MsgModulePeer::client_ = nullptr;

TEST_F(MsgModulePeer, VersionAndAliveness) {
  int answer = 0, status = -1;
  ASSERT_EQ(mm_version_check(client_, kMsgModuleVersion, &answer, &status), 1);
  EXPECT_EQ(answer, kMsgModuleVersion);
  const mm_result* r = mm_are_you_alive_1(client_);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->kind, SM_TYPE_ARE_YOU_ALIVE);
  EXPECT_EQ(r->value, 1000001) << "the owner's incarnation";
  int version = 0;
  ASSERT_EQ(request_peer_comm_version_2(address(), &version), 1);
  EXPECT_EQ(version, 2);
  // A procedure sent the wrong argument kind answers with an error.
  mm_message wrong{};
  wrong.kind = SM_TYPE_GET_NEXT;
  mm_result out{};
  const timeval kWait = {30, 0};
  ASSERT_EQ(clnt_call(client_, MM_PROC_ARE_YOU_ALIVE, reinterpret_cast<xdrproc_t>(xdr_mm_message),
                      reinterpret_cast<char*>(&wrong), reinterpret_cast<xdrproc_t>(xdr_mm_result),
                      reinterpret_cast<char*>(&out), kWait),
            RPC_SUCCESS);
  EXPECT_EQ(out.kind, SM_TYPE_ERROR);
  EXPECT_EQ(clnt_call(client_, 13, reinterpret_cast<xdrproc_t>(xdr_mm_message), reinterpret_cast<char*>(&wrong),
                      reinterpret_cast<xdrproc_t>(xdr_mm_result), reinterpret_cast<char*>(&out), kWait),
            RPC_PROCUNAVAIL);
}

TEST_F(MsgModulePeer, QueueByProcedure) {
  const SessionMessage sent[] = {message(SM_MSG_REQUEST, -5, 10), message(SM_MSG_ACCEPT, 6, 12),
                                 message(SM_MSG_CANCEL, 5, 10), message(SM_MSG_REJECT, -8, 14)};
  for (const SessionMessage& m : sent) {
    const mm_result* r = mm_message_1(m, client_);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind, SM_TYPE_MESSAGE);
    EXPECT_EQ(r->value, 1000001);
  }
  mm_result* peek = mm_peek_requests_1(client_);
  ASSERT_NE(peek, nullptr);
  ASSERT_EQ(xar_count(&peek->queue), 2) << "requests, cancels and aborts are peeked";
  EXPECT_EQ(peek->queue[0].message.request_id, -5);
  EXPECT_EQ(peek->queue[1].message.kind, SM_MSG_CANCEL);
  EXPECT_EQ(peek->queue[1].message.sender_mm.rpcnum, 0x40000101);
  mm_result_free(peek);
  struct Step {
    const char* what;
    std::function<mm_result*()> call;
    int kind;
    int present;
    int id;
  };
  const Step steps[] = {
      {"session 12", [] { return mm_get_next_session_1({12, 7, 8, 9u}, client_); }, SM_TYPE_GET_NEXT_SESSION, 1, 6},
      {"session 12 again", [] { return mm_get_next_session_1({12, 7, 8, 9u}, client_); }, SM_TYPE_GET_NEXT_SESSION, 0, 0},
      {"request id 8", [] { return mm_get_next_request_id_1(8, client_); }, SM_TYPE_GET_NEXT_REQUEST_ID, 1, -8},
      {"delete -5", [] { return mm_delete_1(-5, client_); }, SM_TYPE_DELETE, 0, 0},
      {"delete -5 again", [] { return mm_delete_1(-5, client_); }, SM_TYPE_ERROR, 0, 0},
      {"next", [] { return mm_get_next_1(client_); }, SM_TYPE_GET_NEXT, 1, 5},
      {"next of none", [] { return mm_get_next_1(client_); }, SM_TYPE_GET_NEXT, 0, 0},
  };
  for (const Step& step : steps) {
    const mm_result* r = step.call();
    ASSERT_NE(r, nullptr) << step.what;
    EXPECT_EQ(r->kind, step.kind) << step.what;
    if (step.kind == SM_TYPE_ERROR) continue;
    EXPECT_EQ(r->present, step.present) << step.what;
    if (step.present) {
      EXPECT_EQ(r->message.request_id, step.id) << step.what;
    }
  }
}

TEST_F(MsgModulePeer, IncarnationDecidesWhetherARowIsKept) {
  peer_handle first = kNoPeer, again = kNoPeer, changed = kNoPeer;
  ASSERT_EQ(add_peer("Comm Peer", PEER_COMM_ONC_RPC, -1, -1, -1, address(), PEER_TYPE_MM, &first), 1);
  ASSERT_EQ(verify_peer_alive(first, 0), 1);
  int incarnation = 0;
  ASSERT_EQ(get_peer_incarnation_number(first, &incarnation), 1);
  EXPECT_EQ(incarnation, 1000001);
  ASSERT_EQ(add_peer("Comm Peer", PEER_COMM_ONC_RPC, -1, -1, -1, address(), PEER_TYPE_MM, &again), 1);
  EXPECT_EQ(again.array_index, first.array_index);
  EXPECT_EQ(again.auth_key, first.auth_key);
  ASSERT_EQ(resolve_peer_comm_version(first), 0) << "no out request address yet";
  // The module now serves another incarnation of its owner.
  ASSERT_NE(mm_initialize_1(0, 1000002, client_), nullptr);
  ASSERT_EQ(add_peer("Comm Peer", PEER_COMM_ONC_RPC, -1, -1, -1, address(), PEER_TYPE_MM, &changed), 1);
  EXPECT_NE(changed.auth_key, first.auth_key);
  EXPECT_EQ(peer_handle_valid(first), 0) << "the changed incarnation dropped the row";
  EXPECT_EQ(verify_peer_alive(changed, 0), 1);
  // With keep a change is taken on.
  ASSERT_NE(mm_initialize_1(0, 1000003, client_), nullptr);
  EXPECT_EQ(verify_peer_alive(changed, 1), 1);
  ASSERT_EQ(get_peer_incarnation_number(changed, &incarnation), 1);
  EXPECT_EQ(incarnation, 1000003);
  ASSERT_NE(mm_initialize_1(0, 1000001, client_), nullptr);
}

// Last of the suite: the module ends on procedure 8.
TEST_F(MsgModulePeer, ShutdownEndsTheModule) {
  peer_handle h = kNoPeer;
  ASSERT_EQ(add_peer("Comm Peer", PEER_COMM_ONC_RPC, -1, -1, -1, address(), PEER_TYPE_MM, &h), 1);
  ASSERT_EQ(verify_peer_alive(h, 0), 1);
  const mm_result* r = mm_shutdown_1(client_);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->kind, SM_TYPE_SHUTDOWN);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  for (int i = 0; i < 2000 && pmap_getport_dispatch(&local, program_, 2, IPPROTO_TCP) != 0; ++i) Sleep(10);
  EXPECT_EQ(pmap_getport_dispatch(&local, program_, 2, IPPROTO_TCP), 0);
  EXPECT_EQ(verify_peer_alive(h, 0), 0);
  EXPECT_EQ(peer_handle_valid(h), 0) << "a dead module drops its peer";
}

}  // namespace
