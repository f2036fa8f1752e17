// The peer table: handles, garbage collection, the last caller, the
// address conversions; the message module's records on the wire.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "conn_test_support.h"
#include "half_record_peer.h"
#include "socket_peer.h"
#include "testkit/capture.h"
#include "testkit/child.h"
#include "testkit/eventually.h"
#include "testkit/fatal.h"
#include "fileaccess/zelbackground.h"
#include "plat/process.h"
#include "plat/thread.h"
#include "rtlcore/xar.h"
#include "zelconn/zel_mm_client.h"
#include "zelconn/zel_mm_protocol.h"
#include "zelconn/zel_peer_table.h"
#include "zelconn/zel_blocking.h"
#include "zelconn/zel_conn_table.h"
#include "zelconn/zel_engine.h"
#include "zelconn/zel_envelopes.h"
#include "zelconn/zel_locks.h"
#include "zelconn/zel_portmap.h"
#include "zelconn/zel_rpc_setup.h"
#include "zelconn/zel_session_manager.h"
#include "zelconn/zel_session_stack.h"
#include "zelconn/zel_sockets.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/rpc.h>
#include <rpc/pmap_clnt.h>

namespace {

// The portmapper's registrations over TCP, (program, version) pairs: from
// rpcbind, or the registry port table of this test's machine.
bool held_exactly(int program, int version) {
  // Everything is asked of the loopback address. Without a real portmapper one lookup per program
  // and version is enough, since the registry table tells versions apart, and a nonzero port means
  // held.
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Goes through uint32_t first: a negative int widened directly to a 64-bit unsigned long would
  // be sign-extended and never equal the 32-bit program number in the list.
  const auto number = static_cast<unsigned long>(static_cast<uint32_t>(program));
  if (!real_portmapper_present())
    return pmap_getport_dispatch(&local, number, static_cast<unsigned long>(version), IPPROTO_TCP) != 0;
  // rpcbind answers a lookup with any version of the program: only its list tells them apart.
  bool held = false;
  // The head is kept in all while p walks the nodes, because xdr_free below needs the head to
  // release the whole list. If no list comes back, the loop does not run and the answer is false.
  pmaplist* all = pmap_getmaps(&local);
  for (pmaplist* p = all; p != nullptr; p = p->pml_next)
    held = held || (p->pml_map.pm_prog == number && p->pml_map.pm_vers == static_cast<unsigned long>(version) &&
                    p->pml_map.pm_prot == IPPROTO_TCP);
  xdr_free(reinterpret_cast<xdrproc_t>(xdr_pmaplist_ptr), reinterpret_cast<char*>(&all));
  return held;
}

// A program number from `from` on, in steps of `step`, that nobody holds in
// any version (other processes of the machine hold numbers too).
int unheld_program(int from, int step) {
  // Tries from itself first, then from + step and so on, with no upper end. The number is only
  // looked up, not reserved, so it is free as of the lookup. A plain lookup is not enough with the
  // registry table, hence the exact checks of versions 1 and 2 beside it.
  for (int n = from;; n += step) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The lookup answers for any version of the program.
    if (pmap_getport_dispatch(&local, static_cast<uint32_t>(n), 1, IPPROTO_TCP) == 0 && !held_exactly(n, 1) &&
        !held_exactly(n, 2))
      return n;
  }
}

PeerChannelAddress loopback_address(int32_t program) {
  PeerChannelAddress a = unassigned_loopback_address();
  a.rpcnum = program;
  return a;
}

// The peer table and the session stack belong to the process, not to the fixture. The table is
// therefore emptied on both sides of each test, and the stack afterwards, since an entry left on
// it names a row and would protect that row from collection in a later test.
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
    // A failed add is reported but does not stop the caller: the function returns a value, so the
    // fatal ASSERT form cannot be used in it.
    peer_handle h = kNoPeer;
    EXPECT_EQ(add_peer("Comm Peer", PEER_COMM_ONC_RPC, version, -1, -1, loopback_address(program), 0, &h), 1);
    return h;
  }
  // Sums the answers of peer_slot_in_use, which makes a count of rows as long as that function
  // answers 0 or 1.
  static int used_rows() {
    int n = 0;
    for (int i = 0; i < kPeerTableRows; ++i) n += peer_slot_in_use(i);
    return n;
  }
};

TEST_F(PeerTable, StaleHandleIsRefusedByEveryAccessor) {
  std::vector<peer_handle> handles;
  // The table starts empty and fills from the front, so peer i sits in row i. Row 37 gets comm
  // version 0 and the others version 2, which leaves collection exactly one candidate.
  for (int i = 0; i < kPeerTableRows; ++i) handles.push_back(add_plain(i == 37 ? 0 : 2, 0x41000000 + i));
  ASSERT_EQ(used_rows(), kPeerTableRows);
  // The 101st peer: collection frees the idle version-0 peer and the row is re-used.
  const peer_handle fresh = add_plain(2);
  EXPECT_EQ(fresh.array_index, 37);
  EXPECT_NE(fresh.auth_key, handles[37].auth_key);
  EXPECT_EQ(get_current_peer().auth_key, fresh.auth_key);
  // Its index still names a row in use; only the key differs from that of the new owner. An
  // accessor that checked the index alone would read or change the wrong peer.
  const peer_handle stale = handles[37];
  PeerChannelAddress address{};
  PeerChannel channel{};
  int a = 0, b = 0;
  char text[kPeerAddressIdSize];
  // Setters stand beside getters, so a stale write that got through would also show in the version
  // check after the loop. The invalidate entry comes last: had it been accepted, it would drop the
  // row the other entries are aimed at.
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
  // Version 0 and version 1 peers without a module give up their rows when the table is full (row
  // 37 in the test above, row 1 below); version 2 peers do not. With all rows at version 2 the add
  // has to fail and leave every row in place.
  for (int i = 0; i < kPeerTableRows; ++i) add_plain(2, 0x41000000 + i);
  peer_handle h = {7, 7};
  EXPECT_EQ(add_peer("Comm Peer", PEER_COMM_ONC_RPC, 2, -1, -1, loopback_address(1), 0, &h), 0);
  EXPECT_EQ(used_rows(), kPeerTableRows);
  // A peer that is part of the call in progress is never collected.
  reset_all_peers();
  std::vector<peer_handle> handles;
  // Rows 0 and 1 are both candidates by version. Row 0 is then put on the session stack by index
  // and key, so only row 1 may be given up.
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
  // A lambda without a return value may use ASSERT, but a failure in it only leaves the lambda,
  // not the test.
  const auto add_dead = [&](int i) {
    ASSERT_EQ(add_peer("Comm Peer", PEER_COMM_ONC_RPC, 0, -1, -1, loopback_address(0x5FFFFF00 + i), PEER_TYPE_MM,
                       &handles[i]),
              1);
  };
  add_dead(0);
  // The second argument 1 asks for the row to be kept even though the answer is 0. With 0 a peer
  // found dead is dropped, as the shutdown test near the end shows.
  EXPECT_EQ(verify_peer_alive(handles[0], 1), 0);
  EXPECT_EQ(peer_handle_valid(handles[0]), 1) << "keep leaves the row";
  add_dead(1);
  add_dead(2);
  // The count is only required not to be negative. What has to hold is that no row is in use
  // afterwards, whichever step freed it.
  const int freed = peerdb_garbage_collect();
  EXPECT_GE(freed, 0);
  EXPECT_EQ(used_rows(), 0);
  EXPECT_EQ(peer_handle_valid(handles[2]), 0);
}

TEST_F(PeerTable, LookupsAndFields) {
  // Added first and so in the lower row, with the compat peer after it; the walk with
  // next_used_peer below depends on that order.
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
  // A lookup that finds nothing also overwrites found, so the handle of the previous lookup cannot
  // be taken for an answer.
  EXPECT_EQ(get_peer_by_mm_address(loopback_address(0x41000009), &found), 0);
  EXPECT_EQ(found.array_index, -1);

  PeerChannelAddress request = loopback_address(0x42000000);
  request.address_type = PEER_ADDRESS_UNINITIALIZED;
  ASSERT_EQ(set_peer_out_request_address(plain, request), 1);
  PeerChannelAddress back{};
  ASSERT_EQ(get_peer_out_request_address(plain, &back), 1);
  EXPECT_EQ(back.address_type, PEER_ADDRESS_ONC_RPC) << "storing forces ONC RPC";
  // Searches with the address read back, not with request: the type changed on storing, and the
  // type counts when addresses are compared.
  EXPECT_EQ(get_peer_by_req_address(back, &found), 1);
  EXPECT_EQ(found.auth_key, plain.auth_key);
  PeerChannel channel{};
  EXPECT_EQ(get_peer_out_channel(plain, &channel), 0) << "nothing serves program 0x42000000";

  // The walk starts before row 0 with index -1, and each answer's index is the start of the next
  // step. It returns 0 once no used row follows.
  EXPECT_EQ(next_used_peer(-1, &found), 1);
  EXPECT_EQ(found.array_index, plain.array_index);
  EXPECT_EQ(next_used_peer(plain.array_index, &found), 1);
  EXPECT_EQ(found.array_index, compat.array_index);
  EXPECT_EQ(next_used_peer(compat.array_index, &found), 0);

  EXPECT_EQ(peer_has_msg_module(plain), 0);
  // Having a module follows from the type alone. The check for type 2 with comm v2 needs both: it
  // stays 0 while the version is still -1 and turns 1 once the version is set to 2.
  ASSERT_EQ(set_peer_type(plain, PEER_TYPE_MM2), 1);
  EXPECT_EQ(peer_has_msg_module(plain), 1);
  EXPECT_EQ(peer_type2_comm_v2(plain), 0);
  ASSERT_EQ(set_peer_comm_version(plain, 2), 1);
  EXPECT_EQ(peer_type2_comm_v2(plain), 1);
  int flag = 0, value = 0;
  ASSERT_EQ(set_peer_compat_info(compat, 1, 4242), 1);
  ASSERT_EQ(get_peer_compat_info(compat, &flag, &value), 1);
  // Two values in one check: flag 1 and value 4242 give 1 * 10000 + 4242 = 14242.
  EXPECT_EQ(flag * 10000 + value, 14242);
  char name[kPeerNameMax + 1];
  ASSERT_EQ(get_peer_name(compat, name, sizeof name), 1);
  EXPECT_STREQ(name, "ASYNC_COMPAT");

  char id[kPeerAddressIdSize];
  char want[kPeerAddressIdSize];
  // The id text of a peer is made from the address given to add_peer, so it equals the text made
  // from that address directly.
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
  // Index 12 and key 3456 of the entry on the stack give 12 * 10000 + 3456.
  EXPECT_EQ(out.array_index * 10000 + out.auth_key, 123456);
  // The stored last caller is kept apart from the stack: after the clear it is no peer again,
  // although the entry pushed above is still on the stack.
  set_last_caller({4, 44});
  EXPECT_EQ(get_last_caller().auth_key, 44);
  clear_last_caller();
  EXPECT_EQ(get_last_caller().array_index, -1);
}

TEST_F(PeerTable, OwnDefaultAddress) {
  PeerChannelAddress own{};
  own_default_address(&own);
  // Without an override the own address is program 399929 on loopback. The override wins until it
  // is cleared, and it is cleared here so that later tests see the default.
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
  // A length of 16 is set so that the 4 found after decoding cannot be the original value passed
  // through.
  a.netaddr_length = 16;
  char* buffer = nullptr;
  int length = 0;
  // The buffer and the decoded address are both handed over to the caller, freed with delete[] and
  // delete.
  ASSERT_EQ(peer_address_to_xdr_bytes(a, &buffer, &length), 1);
  EXPECT_EQ(length, 48);
  PeerChannelAddress* back = nullptr;
  ASSERT_EQ(peer_address_from_xdr_bytes(buffer, length, &back), 1);
  EXPECT_EQ(back->netaddr_length, 4);
  // The length is part of the comparison, so the original is brought to the decoded 4 before the
  // two can match.
  a.netaddr_length = 4;
  EXPECT_EQ(peer_channel_address_match(a, *back), 1);
  delete back;
  // 40 of the 48 bytes: the units of the last two address bytes are cut off, and decoding refuses.
  EXPECT_EQ(peer_address_from_xdr_bytes(buffer, 40, &back), 0);
  delete[] buffer;
}

TEST(PeerAddressForms, Properties) {
  using Props = std::map<std::string, std::string>;
  // Both callbacks capture nothing and find the property map through the context pointer, so they
  // can serve as plain function pointers. A name that is not in the map answers 0.
  const auto getter = [](void* c, const char* name, char* out, size_t size) -> int {
    auto& props = *static_cast<Props*>(c);
    auto it = props.find(name);
    if (it == props.end()) return 0;
    std::snprintf(out, size, "%s", it->second.c_str());
    return 1;
  };
  const auto setter = [](void* c, const char* name, const char* value) -> int {
    auto& props = *static_cast<Props*>(c);
    // An entry named refuse holds the property this setter turns down. count comes first because
    // operator[] alone would add an empty refuse entry to the map, and the comparison with want
    // would then fail.
    if (props.count("refuse") && props["refuse"] == name) return 0;
    props[name] = value;
    return 1;
  };
  PeerChannelAddress a = loopback_address(0x4ABCDEF0);
  // Byte 7 lies beyond the length of 4. It still appears in the hex text, which covers all 8 bytes
  // (7F000001 0000009A without the gap), while the address match later leaves it out.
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
  // Of the two properties removed here, the length may be absent and the program number may not.
  // The address needs 16 hex digits in either case: 15 digits or a Z are refused.
  const Case cases[] = {
      {"_RPC_inetaddrlen", nullptr, true},      {"_RPC_number", nullptr, false},
      {"_RPC_inetaddr", "7F0000010000009", false}, {"_RPC_inetaddr", "7F000001000000ZA", false},
      {"_RPC_inetaddr", "7f0000010000009a", true},
  };
  for (const Case& c : cases) {
    Props props = want;
    if (c.value == nullptr) props.erase(c.change); else props[c.change] = c.value;
    // Set back to null for each case, so that the delete after a refusal has nothing to free.
    back = nullptr;
    EXPECT_EQ(peer_address_from_properties(getter, &props, &back), c.ok ? 1 : 0) << c.change;
    delete back;
  }
  // Refusing the version shows the order of writing: the program number is already in the map by
  // then, and the address, which would come later, is not.
  Props refusing = {{"refuse", "_RPC_version"}};
  EXPECT_EQ(peer_address_to_properties(a, setter, &refusing), 0);
  EXPECT_EQ(refusing.count("_RPC_inetaddr"), 0u) << "writing stops at the refused property";
  EXPECT_EQ(refusing.count("_RPC_number"), 1u);
}

// ---- the message module's records ------------------------------------------

std::vector<unsigned char> encode_result(mm_result r) {
  // r is a copy, but its queue pointer is the caller's, so the caller still frees the queue
  // afterwards. The result is cut from 4096 bytes to what the encoder wrote.
  std::vector<unsigned char> bytes(4096);
  XDR x;
  xdrmem_create(&x, reinterpret_cast<char*>(bytes.data()), static_cast<u_int>(bytes.size()), XDR_ENCODE);
  EXPECT_EQ(xdr_mm_result(&x, &r), 1);
  bytes.resize(xdr_getpos(&x));
  xdr_destroy(&x);
  return bytes;
}

// Whatever the decoder allocates for the queue hangs on r and is left to the caller, who releases
// it with mm_result_free.
int decode_result(std::vector<unsigned char> bytes, mm_result* r) {
  XDR x;
  xdrmem_create(&x, reinterpret_cast<char*>(bytes.data()), static_cast<u_int>(bytes.size()), XDR_DECODE);
  const int ok = xdr_mm_result(&x, r);
  xdr_destroy(&x);
  return ok;
}

// A module that answers every procedure with a reply of another kind (a
// handed-out message where none was asked for, and the reverse).
void wrong_kind_dispatch(svc_req* request, SVCXPRT* transport) {
  mm_message in{};
  if (!svc_getargs(transport, reinterpret_cast<xdrproc_t>(xdr_mm_message), reinterpret_cast<char*>(&in))) {
    // Answers at once, so that a caller with unreadable arguments gets an error instead of waiting
    // for its timeout.
    svcerr_decode(transport);
    return;
  }
  mm_result out{};
  // A request for the next message is answered as a liveness reply, and every other procedure as a
  // handed-out message. The value, the present mark and the message are all filled in, so a
  // wrapper that looked at these without checking the kind would report success.
  out.kind = request->rq_proc == MM_PROC_GET_NEXT ? SM_TYPE_ARE_YOU_ALIVE : SM_TYPE_GET_NEXT;
  out.value = 1000001;
  out.present = 1;
  out.message.kind = SM_MSG_REQUEST;
  out.message.request_id = 5;
  svc_sendreply(transport, reinterpret_cast<xdrproc_t>(xdr_mm_result), reinterpret_cast<char*>(&out));
}

// A module of this test's own, served on a thread: it stands in for this
// process's message module while it lives.
class OwnModule {
 public:
  // The program number comes from the process id, two apart: id 10 gives 0x5F000000 + 20 =
  // 0x5F000014. Test processes running side by side therefore use different numbers, unless their
  // ids are a multiple of 0x100000 apart.
  explicit OwnModule(void (*dispatch)(svc_req*, SVCXPRT*))
      : program_(0x5F000000 + static_cast<int>(GetCurrentProcessId() % 0x100000u) * 2) {
    int port = 0;
    const int listener = conntest::listen_loopback(&port);
    transport_ = listener >= 0 ? svctcp_create(listener, 0, 0) : nullptr;
    // With protocol 0, svc_register only installs the dispatch routine and does not contact the
    // portmapper. Publishing the port is the separate call after it. If a step fails, those behind
    // it are skipped and ok() is false.
    ok_ = transport_ != nullptr && svc_register(transport_, static_cast<rpcprog_t>(program_), 2, dispatch, 0) &&
          pmap_set_dispatch(static_cast<unsigned long>(program_), 2, IPPROTO_TCP, port) == 1;
    // The wrappers under test block until they have a reply, so the answers must come from another
    // thread than the one making the calls.
    serving_ = std::thread([this] {
      // Until stopped, and then until the clients' connections are closed.
      for (int idle = 0; !stop_ || idle < 3;) {
        const bool busy = zelconn::serve_services(10) > 0;
        // Counts quiet turns in a row; any traffic sets it back to 0. Turns before the stop count
        // too, so a service that has been quiet for three turns ends at the next check of the
        // loop.
        idle = busy ? 0 : idle + 1;
      }
    });
    mode_ = get_msg_module_mode();
    set_msg_module_mode(1);
    // A channel kept from before would still lead to the earlier module. It is dropped before the
    // new address is set, so the next call connects afresh.
    drop_msg_module_channel();
    set_msg_module_address(address());
  }
  ~OwnModule() {
    // Undone in order: first the channel, the address and the peers, so that no client of this
    // process is left connected, then the stop and the join. The transport is taken down after
    // that, because the serving thread uses it until it has ended.
    drop_msg_module_channel();
    set_msg_module_address(PeerChannelAddress{});
    set_msg_module_mode(mode_);
    reset_all_peers();
    stop_ = true;
    serving_.join();
    pmap_unset_dispatch(static_cast<unsigned long>(program_), 2);
    if (transport_ != nullptr) {
      svc_unregister(static_cast<rpcprog_t>(program_), 2);
      svc_destroy(transport_);
    }
  }
  bool ok() const { return ok_; }
  PeerChannelAddress address() const { return loopback_address(program_); }

 private:
  int program_;
  SVCXPRT* transport_ = nullptr;
  bool ok_ = false;
  int mode_ = 0;
  // Written by the destructor and read by the serving thread, hence atomic. It is initialised
  // before the constructor body starts that thread.
  std::atomic<bool> stop_{false};
  std::thread serving_;
};

TEST(MsgModuleReplies, OfAnotherKindFailEveryWrapper) {
  OwnModule module(wrong_kind_dispatch);
  ASSERT_TRUE(module.ok());
  peer_handle peer = kNoPeer;
  ASSERT_EQ(add_peer("Zelvo", PEER_COMM_ONC_RPC, -1, -1, -1, module.address(), PEER_TYPE_MM, &peer), 1);
  SessionMessage message{};
  QueuedMessage* queue = nullptr;
  struct Case {
    const char* what;
    std::function<int()> call;
    int want;
  };
  // The fetching wrappers fail with -1, because 0 already means that nothing is waiting. The
  // others fail with 0. send_session_request returns a status instead, so it is mapped to 1 for
  // success and 0 for anything else.
  const Case cases[] = {
      {"next message", [&] { return pcm_get_next_message(&message); }, -1},
      {"next message of a session", [&] { return pcm_get_next_session_message({2, 3, 4, 5u}, &message); }, -1},
      {"next message of a request", [&] { return pcm_get_next_request_id_message(5, &message); }, -1},
      {"queued requests", [&] { return pcm_get_all_request_message(&queue); }, -1},
      {"delete", [] { return pcm_delete_request(5); }, 0},
      {"shutdown", [] { return send_shutdown(); }, 0},
      {"alive by address", [&] { return are_you_alive(module.address()); }, 0},
      {"alive through the peer", [&] { return check_alive(peer); }, 0},
      {"session request", [&] { return send_session_request(peer, message) == COM_SES_SUCCESS ? 1 : 0; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(), c.want);
  }
  EXPECT_EQ(queue, nullptr);
}

// A module that holds one cancel or abort and refuses to delete anything.
int g_undeletable_kind = SM_MSG_CANCEL;
void undeletable_dispatch(svc_req* request, SVCXPRT* transport) {
  mm_message in{};
  if (!svc_getargs(transport, reinterpret_cast<xdrproc_t>(xdr_mm_message), reinterpret_cast<char*>(&in))) {
    svcerr_decode(transport);
    return;
  }
  mm_result out{};
  out.kind = in.kind;
  if (request->rq_proc == MM_PROC_PEEK_REQUESTS) {
    // The queue is allocated with xar_alloc because its length is kept with the array itself; the
    // mm_result has no count field of its own that is set here.
    out.queue = static_cast<QueuedMessage*>(xar_alloc(1, sizeof(QueuedMessage), 1));
    out.queue[0] = QueuedMessage{};
    out.queue[0].present = 1;
    out.queue[0].message.kind = g_undeletable_kind;
    out.queue[0].message.request_id = 12;
    out.queue[0].message.session = {2, 3, 4, 5u};
  }
  // Only the delete is answered with an error. Every other procedure echoes the kind it was asked
  // for, so the round gets as far as the delete before it fails.
  if (request->rq_proc == MM_PROC_DELETE) out.kind = SM_TYPE_ERROR;
  svc_sendreply(transport, reinterpret_cast<xdrproc_t>(xdr_mm_result), reinterpret_cast<char*>(&out));
  // Freed after the reply, since the encoder reads the queue while svc_sendreply runs.
  if (out.queue != nullptr) xar_free(&out.queue);
}

// A cancel or abort that cannot be taken out of the queue fails the round
// with a transport error: it would otherwise be handled again next round.
TEST(MsgModuleReplies, MessageThatCannotBeDeletedFailsTheRound) {
  OwnModule module(undeletable_dispatch);
  ASSERT_TRUE(module.ok());
  for (int kind : {SM_MSG_CANCEL, SM_MSG_ABORT}) {
    SCOPED_TRACE(kind);
    g_undeletable_kind = kind;
    // Both rounds use the same session and request id, so anything remembered about the cancel is
    // cleared before the abort is tried.
    session_caches_clear();
    Session_Id session{2, 3, 4, 5u};
    int retry = 0, got = -1;
    PeerChannelAddress sender{};
    SessionContext context{};
    EXPECT_EQ(get_session_message(&session, nullptr, 0, SM_MODE_IDLE, &retry, &sender, &context, &got),
              COM_SES_TRANSP_ERR);
    // got starts at -1, so SM_MSG_NULL shows that the result is set on the failing path too.
    EXPECT_EQ(got, SM_MSG_NULL);
  }
  session_caches_clear();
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
    // Both addresses need type ONC RPC. A zeroed address is of the uninitialized type and would
    // take 8 bytes instead of 48, and the sum for kind 1 would come out 80 bytes short.
    m.message.sender_callback = loopback_address(1);
    m.message.sender_mm = loopback_address(2);
    char buffer[256];
    XDR x;
    xdrmem_create(&x, buffer, sizeof buffer, XDR_ENCODE);
    const int ok = xdr_mm_message(&x, &m);
    // Size 0 marks the kind the filter does not know; for it the encoding itself has to fail.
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
  // The first entry stays all zero. An entry that is not present travels as its mark alone, so the
  // two entries differ in size on the wire.
  std::memset(r.queue, 0, 2 * sizeof(QueuedMessage));
  r.queue[1].present = 1;
  r.queue[1].message.kind = SM_MSG_REQUEST;
  r.queue[1].message.request_id = 77;
  r.queue[1].message.sender_mm = loopback_address(0x40000077);
  r.queue[1].message.sender_callback = loopback_address(0x40000078);
  const auto bytes = encode_result(r);
  mm_result_free(&r);
  // Kind, count, the mark of the absent entry, the mark of the present one and its message: 4 + 4
  // + 4 + 4 + 128 = 144 bytes.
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
    // A kind word of 5, then the count, highest byte first. With a bound of 10,000 the first case
    // is 10,001, or 00 00 27 11, and -1 is FF FF FF FF.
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
  // The machine is set up first, because both the search for a free program number and the module
  // started next depend on it. The search starts at a number derived from the process id, so that
  // parallel runs rarely meet.
  static void SetUpTestSuite() {
    machine_ = new conntest::SharedMachine;
    program_ = unheld_program(0x5E000000 + static_cast<int>(GetCurrentProcessId() % 0x100000u) * 4, 1);
    // The arguments after the path are the program and version to serve, the process id of the
    // owner, and the owner's callback program and version.
    ASSERT_NE(zel_start_background_process("%s %d %d %d %d %d", ZEL_COMM_MSG_PATH, program_, 2,
                                           static_cast<int>(GetCurrentProcessId()), 0x40000000, 2),
              0);
    // The module registers as soon as it runs; wait for it.
    ASSERT_TRUE(zvt::eventually([&] { return held_exactly(program_, 2); }));
    client_ = peer_client_create(address());
    ASSERT_NE(client_, nullptr);
    // Gives the module its owner's incarnation number. Several tests expect 1000001 in replies, so
    // a test that changes it must put it back.
    const mm_result* r = mm_initialize_1(0, 1000001, client_);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->kind, SM_TYPE_INITIALIZE);
  }
  // Does not stop the module: the last test of the suite does that. The client is destroyed while
  // the machine still exists.
  static void TearDownTestSuite() {
    peer_client_destroy(client_);
    client_ = nullptr;
    reset_all_peers();
    delete machine_;
    machine_ = nullptr;
  }
  // Clears the peers of this process only. The module and its queue live on between tests, so a
  // test that queues messages has to take them out again if later ones count the entries.
  void TearDown() override { reset_all_peers(); }
  static PeerChannelAddress address() { return loopback_address(program_); }
  // Only the first session word varies and the others are fixed at 7, 8, 9, so a test picks a
  // session by that one word. The sender addresses name programs that the tests using them never
  // need to reach.
  static SessionMessage message(int kind, int id, int session_word0) {
    SessionMessage m{};
    m.kind = kind;
    m.request_id = id;
    m.session = {session_word0, 7, 8, 9u};
    m.sender_callback = loopback_address(0x40000100);
    m.sender_mm = loopback_address(0x40000101);
    return m;
  }
  static conntest::SharedMachine* machine_;
  static int program_;
  static __rpc_client* client_;
};
conntest::SharedMachine* MsgModulePeer::machine_ = nullptr;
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
  // Two layers of failure: a known procedure with the wrong argument kind still succeeds as an RPC
  // call and reports the error in the kind of its result, while procedure 13 is refused by the RPC
  // layer itself.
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
  // Two sessions and both signs: the request -5 and the cancel 5 belong to session 10, so the
  // steps below can tell whether a call minds the sign of an id.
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
  // Four messages were queued, but the accept and the reject do not show. Peeking also leaves the
  // queue as it was, since the steps below still find all four.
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
  // Session 12 hands out accept 6 and is then empty. Asking for id 8 finds -8, so fetching ignores
  // the sign. Deleting does not: after -5 is gone a second delete fails although the cancel 5 is
  // still queued, and that cancel is what the plain fetch then returns.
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
    // An error reply carries no message, so the remaining fields are not compared.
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
  // After this check the row holds the incarnation the module reported, which is what later adds
  // for the same address are compared with.
  ASSERT_EQ(verify_peer_alive(first, 0), 1);
  int incarnation = 0;
  ASSERT_EQ(get_peer_incarnation_number(first, &incarnation), 1);
  EXPECT_EQ(incarnation, 1000001);
  // Same module address and same incarnation: the existing row is returned with its key, not a
  // second one.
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
  // Puts the suite's first incarnation back, which other tests compare replies with.
  ASSERT_NE(mm_initialize_1(0, 1000001, client_), nullptr);
}

TEST_F(MsgModulePeer, SessionMessagesThroughTheModule) {
  // This process and its peer share one module here. What is sent to the peer therefore lands in a
  // queue the test can peek at through client_.
  set_msg_module_address(address());
  const PeerChannelAddress callback = loopback_address(0x40000200);
  peer_handle peer = kNoPeer, again = kNoPeer;
  ASSERT_EQ(sn_add_or_update_peer(callback, address(), PEER_COMM_ONC_RPC, PEER_TYPE_MM, -1, &peer), 0);
  PeerChannelAddress stored{};
  ASSERT_EQ(get_peer_out_request_address(peer, &stored), 1);
  EXPECT_EQ(peer_channel_address_match(stored, callback), 1);
  int version = 0;
  ASSERT_EQ(get_peer_comm_version(peer, &version), 1);
  EXPECT_EQ(version, 2) << "asked of the module";
  // The same callback and module again must lead to the same row, which the equal key confirms.
  ASSERT_EQ(sn_add_or_update_peer(callback, address(), PEER_COMM_ONC_RPC, PEER_TYPE_MM, -1, &again), 0);
  EXPECT_EQ(again.auth_key, peer.auth_key);

  const Session_Id session = make_session_id();
  SessionMessage request;
  create_session_message(session, SM_MSG_REQUEST, &request);
  // A negative id marks a request for a new session; the reply further down carries the same
  // number without the sign.
  request.request_id = -next_request_id();
  EXPECT_EQ(send_session_request(peer, request), 0);
  EXPECT_EQ(cancel_comm_session(peer, session, 77), 0);
  EXPECT_EQ(abort_comm_session(peer, session, SM_ABORT_USER_REQ), 0);
  mm_result* peek = mm_peek_requests_1(client_);
  ASSERT_NE(peek, nullptr);
  ASSERT_EQ(xar_count(&peek->queue), 3);
  struct Want {
    int kind, id, reason;
  };
  // What the three send functions fill in by themselves: the request goes out as given, the cancel
  // takes the id 77 and the protocol reason, and the abort has id 0 and the reason passed in.
  const Want want[] = {{SM_MSG_REQUEST, request.request_id, 0}, {SM_MSG_CANCEL, 77, SM_CANCEL_PROTO},
                       {SM_MSG_ABORT, 0, SM_ABORT_USER_REQ}};
  for (int i = 0; i < 3; ++i) {
    const SessionMessage& m = peek->queue[i].message;
    EXPECT_EQ(m.kind, want[i].kind) << i;
    EXPECT_EQ(m.request_id, want[i].id) << i;
    EXPECT_EQ(m.reason, want[i].reason) << i;
    EXPECT_EQ(compare_session_ids(m.session, session), 0) << i;
    // The sender's module is the address set at the top, so all three messages name the program of
    // this suite's module.
    EXPECT_EQ(m.sender_mm.rpcnum, program_) << i;
  }
  mm_result_free(peek);
  // Takes the three messages out again; 0 is the id of the abort.
  for (int id : {request.request_id, 77, 0}) EXPECT_NE(mm_delete_1(id, client_), nullptr);

  // A reply goes to the requester's module, found by its address.
  ASSERT_EQ(reply_session_message(request, SM_MSG_ACCEPT, 0), 0);
  const mm_result* accept = mm_get_next_request_id_1(request.request_id, client_);
  ASSERT_NE(accept, nullptr);
  ASSERT_EQ(accept->present, 1);
  EXPECT_EQ(accept->message.kind, SM_MSG_ACCEPT);
  EXPECT_EQ(accept->message.request_id, -request.request_id) << "replies carry the id without sign";

  peer_handle plain = kNoPeer;
  ASSERT_EQ(add_peer("Zelvo", PEER_COMM_ONC_RPC, 2, -1, -1, loopback_address(1), 0, &plain), 1);
  EXPECT_EQ(send_session_request(plain, request), COM_SES_PROTO_ERR) << "no message module";
  // A handle with a wrong key and the empty handle both fail as an address error, while a valid
  // peer without a module fails as a protocol error.
  EXPECT_EQ(cancel_comm_session({plain.array_index, plain.auth_key + 1}, session, 1), COM_SES_ADDR_ERR);
  EXPECT_EQ(abort_comm_session(kNoPeer, session, 2), COM_SES_ADDR_ERR);
  set_msg_module_address({});
}

// During a call (or idle) with no request, cancel or abort queued, the
// session's accept or reject is not fetched: only a session request of
// our own waits for one, and there it is.
TEST_F(MsgModulePeer, AcceptsAreFetchedOnlyForASessionRequest) {
  set_msg_module_address(address());
  const Session_Id session = {40, 7, 8, 9u};
  SessionMessage accept = message(SM_MSG_ACCEPT, next_request_id(), 40);
  const mm_result* sent = mm_message_1(accept, client_);
  ASSERT_NE(sent, nullptr);
  for (int mode : {SM_MODE_CALL, SM_MODE_IDLE}) {
    // The session is passed by pointer and may be replaced by the one found, so each round asks
    // with a fresh copy. kind starts at -1 to show that SM_MSG_NULL is written.
    Session_Id asked = session;
    int retry = 1, kind = -1;
    PeerChannelAddress sender{};
    SessionContext context{};
    EXPECT_EQ(get_session_message(&asked, nullptr, 0, mode, &retry, &sender, &context, &kind), 0) << mode;
    EXPECT_EQ(kind, SM_MSG_NULL) << mode;
  }
  Session_Id asked = session;
  int retry = 1, kind = -1;
  PeerChannelAddress sender{};
  SessionContext context{};
  const PeerChannelAddress peer_mm = address();
  // The id asked for is the one the accept carries, and the address of the expected module is
  // passed along. The earlier rounds passed neither and left the accept in the queue.
  EXPECT_EQ(get_session_message(&asked, &peer_mm, accept.request_id, SM_MODE_INITIATE, &retry, &sender, &context, &kind),
            0);
  EXPECT_EQ(kind, SM_MSG_ACCEPT) << "the accept was not left for the session request";
  set_msg_module_address({});
}

// A request whose sender's module cannot be reached is not accepted, and
// no row of the sender is left behind.
TEST_F(MsgModulePeer, RequestFromAModuleThatCannotBeReachedLeavesNoRow) {
  set_msg_module_address(address());
  SessionMessage request = message(SM_MSG_REQUEST, -5, 60);
  // The sender's module is given a program number that nobody serves, so it cannot be contacted.
  request.sender_mm = loopback_address(unheld_program(0x5C000000, 1));
  int used = 0;
  // Counted before and after, so the check holds whatever number of rows is in use at the start.
  for (int i = 0; i < kPeerTableRows; ++i) used += peer_slot_in_use(i);
  SessionContext context{};
  int accepted = 1;
  EXPECT_EQ(process_sess_request(request, 0, &context, &accepted), COM_SES_TRANSP_ERR);
  EXPECT_EQ(accepted, 0);
  int after = 0;
  for (int i = 0; i < kPeerTableRows; ++i) after += peer_slot_in_use(i);
  EXPECT_EQ(after, used);
  set_msg_module_address({});
}

TEST_F(MsgModulePeer, SenderThatCannotBeAddedGetsNoHandle) {
  // Fills every row with version 2 peers, none of which collection gives up, so no place can be
  // made for the sender.
  for (int i = 0; i < kPeerTableRows; ++i) {
    peer_handle h = kNoPeer;
    ASSERT_EQ(add_peer("Comm Peer", PEER_COMM_ONC_RPC, 2, -1, -1, loopback_address(0x41000000 + i), 0, &h), 1);
  }
  // Starts as a plausible handle, so the -1 below proves that a failed add resets it. A caller
  // that ignored the status would otherwise go on with row 3.
  peer_handle out = {3, 3};
  EXPECT_EQ(sn_add_or_update_peer(loopback_address(0x40000300), address(), PEER_COMM_ONC_RPC, PEER_TYPE_MM, 2, &out),
            COM_SES_ADDR_ERR);
  EXPECT_EQ(out.array_index, -1);
}

TEST_F(MsgModulePeer, UnansweredRequestTimesOutWithACancel) {
  set_msg_module_address(address());
  clear_current_session();
  peer_handle peer = kNoPeer;
  // The module address of this peer is that of the process itself, so both sides of the
  // negotiation meet in one queue.
  ASSERT_EQ(add_peer("Zelvo", PEER_COMM_ONC_RPC, 2, -1, -1, address(), PEER_TYPE_MM, &peer), 1);
  int error = -1;
  EXPECT_FALSE(negotiate_session(0, peer, 1, &error));
  EXPECT_EQ(error, 7) << "timed out";
  // The peer's module is this process's own here: the requester met its own
  // request there as one of its new session and took it out; the cancel stays.
  mm_result* peek = mm_peek_requests_1(client_);
  ASSERT_NE(peek, nullptr);
  ASSERT_EQ(xar_count(&peek->queue), 1);
  const SessionMessage cancel = peek->queue[0].message;
  mm_result_free(peek);
  EXPECT_EQ(cancel.kind, SM_MSG_CANCEL);
  EXPECT_EQ(cancel.reason, SM_CANCEL_PROTO);
  EXPECT_LT(cancel.request_id, 0) << "the request of a new session";
  // Reading the queue caches the cancel; the request repeated afterwards is
  // dropped without reply.
  Session_Id idle{};
  int retry = 1, kind = -1;
  PeerChannelAddress sender{};
  SessionContext context{};
  ASSERT_EQ(get_session_message(&idle, nullptr, 0, SM_MODE_IDLE, &retry, &sender, &context, &kind), 0);
  EXPECT_TRUE(cancel_cache_has(cancel.request_id, cancel.sender_callback, session_clock_now()));
  // Built from the cancel, so the id, the sender and the session agree with the cached entry. Only
  // the kind and the reason make it a request again.
  SessionMessage request = cancel;
  request.kind = SM_MSG_REQUEST;
  request.reason = 0;
  ASSERT_NE(mm_message_1(request, client_), nullptr);
  ASSERT_EQ(get_session_message(&idle, nullptr, 0, SM_MODE_IDLE, &retry, &sender, &context, &kind), 0);
  EXPECT_EQ(kind, SM_MSG_NULL);
  peek = mm_peek_requests_1(client_);
  ASSERT_NE(peek, nullptr);
  EXPECT_EQ(peek->queue, nullptr) << "the repeat is gone";
  const mm_result* next = mm_get_next_1(client_);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->present, 0) << "and no reply was sent";

  // Aborting the session in use tells the peer's module.
  set_current_session(request.session);
  // The abort has three effects, checked in turn: the current session is flagged, the reason is
  // kept in the abort cache, and the peer's module receives an abort message.
  abort_this_session(peer, SM_ABORT_NO_PROC);
  EXPECT_TRUE(current_session_aborted());
  int reason = 0;
  EXPECT_EQ(abort_cache_find(request.session, session_clock_now(), &reason), 1);
  EXPECT_EQ(reason, SM_ABORT_NO_PROC);
  int result = -1;
  // The returned status is 0 because nothing went wrong on the way; the refusal is in result. The
  // two have to be looked at separately.
  ASSERT_EQ(initiate_session(peer, 1, &result), 0);
  EXPECT_EQ(result, SR_ABORTED) << "an aborted session refuses further requests";
  next = mm_get_next_1(client_);
  ASSERT_NE(next, nullptr);
  ASSERT_EQ(next->present, 1);
  EXPECT_EQ(next->message.kind, SM_MSG_ABORT);
  clear_current_session();
  session_caches_clear();
  set_msg_module_address({});
}

// Replies that do not fit what this process asked for are ignored; a
// cancel of a request accepted a moment ago ends that acceptance.
TEST_F(MsgModulePeer, RepliesMustFitTheRequestAndCancelsUndoAccepts) {
  set_msg_module_address(address());
  clear_current_session();
  session_caches_clear();
  SessionContext context{};
  PeerChannelAddress sender{};
  int retry = 1, kind = -1;

  // An accept carrying another id than the last request sent waits on; the
  // right one (its sign does not count) is taken with its sender and session.
  const int asked = next_request_id();
  Session_Id session = make_session_id();
  // With the id off by 5 the accept belongs to no request sent by this process, so the round ends
  // with SM_MSG_NULL although the session matches.
  SessionMessage accept = message(SM_MSG_ACCEPT, asked + 5, session.word0);
  accept.session = session;
  ASSERT_NE(mm_message_1(accept, client_), nullptr);
  ASSERT_EQ(get_session_message(&session, nullptr, asked, SM_MODE_INITIATE, &retry, &sender, &context, &kind), 0);
  EXPECT_EQ(kind, SM_MSG_NULL);
  accept.request_id = -asked;
  // Only word3 changes. The id decides whether the accept fits, and session is then overwritten
  // with the one the reply carries, which the last check of this part reads back.
  accept.session.word3 = 12345;  // the accepting side may answer with its own session
  ASSERT_NE(mm_message_1(accept, client_), nullptr);
  ASSERT_EQ(get_session_message(&session, nullptr, asked, SM_MODE_INITIATE, &retry, &sender, &context, &kind), 0);
  EXPECT_EQ(kind, SM_MSG_ACCEPT);
  EXPECT_EQ(peer_channel_address_match(sender, accept.sender_callback), 1);
  EXPECT_EQ(session.word3, 12345u);

  // An idle process accepts a new-session request (the accept goes to the
  // requester's module, this process's own here) ...
  SessionMessage request = message(SM_MSG_REQUEST, -41, 12);
  // The reply goes to the module named here, so naming this process's own lets the test fetch the
  // accept that was sent.
  request.sender_mm = address();
  ASSERT_NE(mm_message_1(request, client_), nullptr);
  Session_Id idle{};
  ASSERT_EQ(get_session_message(&idle, nullptr, 0, SM_MODE_IDLE, &retry, &sender, &context, &kind), 0);
  EXPECT_EQ(kind, SM_MSG_REQUEST) << "accepted in this call";
  // The id remembered for the request being served has lost its sign: -41 came in, 41 is kept.
  EXPECT_EQ(served_request_id(), 41);
  const mm_result* reply = mm_get_next_request_id_1(41, client_);
  ASSERT_NE(reply, nullptr);
  ASSERT_EQ(reply->present, 1);
  EXPECT_EQ(reply->message.kind, SM_MSG_ACCEPT);
  // ... and the requester's cancel of that request overrides the acceptance.
  SessionMessage cancel = request;
  cancel.kind = SM_MSG_CANCEL;
  cancel.reason = SM_CANCEL_PROTO;
  ASSERT_NE(mm_message_1(cancel, client_), nullptr);
  ASSERT_EQ(get_session_message(&idle, nullptr, 0, SM_MODE_IDLE, &retry, &sender, &context, &kind), 0);
  EXPECT_EQ(kind, SM_MSG_CANCEL);
  clear_current_session();
  session_caches_clear();
  set_msg_module_address({});
}

// An older peer's session request, faked in this process's own module for
// the reversed call.
TEST_F(MsgModulePeer, FakedSessionRequestOfAnOlderPeer) {
  set_msg_module_address(address());
  // Mode 1 works with a message module and mode 3 with pipes. The test switches to 3 for the
  // refusal and back to 1 afterwards.
  set_msg_module_mode(1);
  ASSERT_TRUE(fake_session_request());
  mm_result* peek = mm_peek_requests_1(client_);
  ASSERT_NE(peek, nullptr);
  ASSERT_EQ(xar_count(&peek->queue), 1);
  const SessionMessage request = peek->queue[0].message;
  mm_result_free(peek);
  EXPECT_EQ(request.kind, SM_MSG_REQUEST);
  // A first word of -1 with 1 after it identifies the session as an older peer's. In the ordering
  // of session identifiers such a request wins over a newer one.
  EXPECT_EQ(request.session.word0, -1);
  EXPECT_EQ(request.session.word1, 1);
  EXPECT_EQ(request.request_id, last_request_id());
  // The faked request is deleted so that the queue is empty again for the tests that count its
  // entries.
  EXPECT_NE(mm_delete_1(request.request_id, client_), nullptr);
  set_msg_module_mode(3);
  EXPECT_FALSE(fake_session_request()) << "pipes have no module";
  set_msg_module_mode(1);
  drop_msg_module_channel();
  set_msg_module_address({});
}

// With liveness checking on, starts are serialised through "mmstart" and a
// live module at the address already kept is not started twice; the start
// routes its errors to the log itself.
TEST_F(MsgModulePeer, CheckedStartBesideALiveModuleStartsNothing) {
  conntest::LogToFile log;
  zvt::ScopedEnv checking("ZELTK_CHECK_MSG_MODULE_ALIVE", "1");
  set_msg_module_address(address());
  HANDLE kept = nullptr;  // keeps the lock's name alive after the start closed its handle
  ASSERT_EQ(vrq_lock_create("mmstart", &kept), 1);
  // 0 means that nothing was started; a start that brings up a module answers 1.
  EXPECT_EQ(launch_msg_module(ZEL_COMM_MSG_PATH, 0), 0);
  EXPECT_EQ(get_msg_module_address().rpcnum, program_) << "the number was kept, not chosen anew";
  EXPECT_NE(log.text().find("Detect an existing live zel_comm_msg. Message module not started"), std::string::npos)
      << log.text();
  // Another thread (a mutex is its holder's thread's) finds it free.
  int held = -1;
  std::thread other([&] {
    HANDLE start = nullptr;
    if (vrq_lock_open("mmstart", &start) != 1) return;
    held = vrq_is_locked(start, 'w', 0);
    vrq_lock_close(start);
  });
  other.join();
  EXPECT_EQ(held, 0) << "released on the way out";
  vrq_lock_close(kept);
  set_msg_module_address({});
}

// Any local process can send to a module: it keeps at most 10,000
// messages and refuses the next one, losing none of those it holds.
TEST_F(MsgModulePeer, QueueStopsAtItsBound) {
  // Empties the queue first. A message left by another test would make the refusal come early, and
  // the exact count below would not hold.
  for (const mm_result* r = mm_get_next_1(client_); r != nullptr && r->present; r = mm_get_next_1(client_)) {
  }
  int refused_at = -1;
  // Sends at most one message more than the bound. With 10,000 the indexes 0 to 9,999 are accepted
  // and index 10,000 is refused, so refused_at equals the bound. The ids start at 1, which lets
  // the check below recognise the oldest message.
  for (int i = 0; i <= kMsgModuleQueueMax && refused_at < 0; ++i) {
    const mm_result* r = mm_message_1(message(SM_MSG_CANCEL, i + 1, 10), client_);
    ASSERT_NE(r, nullptr);
    if (r->kind == SM_TYPE_ERROR) refused_at = i;
  }
  EXPECT_EQ(refused_at, kMsgModuleQueueMax);
  const mm_result* first = mm_get_next_1(client_);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(first->present);
  EXPECT_EQ(first->message.request_id, 1) << "the first one is still there";
  // One message was just taken out, so one more fits. The refusal is therefore a matter of space
  // and does not last.
  const mm_result* room = mm_message_1(message(SM_MSG_CANCEL, 99999, 10), client_);
  ASSERT_NE(room, nullptr);
  EXPECT_NE(room->kind, SM_TYPE_ERROR) << "taking one makes room for one";
}

// Callers that announce records larger than the module's buffer and stop
// after their first bytes hold up no other caller.
TEST_F(MsgModulePeer, HalfARecordHoldsUpNoOtherCaller) {
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int port = pmap_getport_dispatch(&local, static_cast<uint32_t>(program_), 2, IPPROTO_TCP);
  ASSERT_NE(port, 0);
  // The peers are kept alive to the end of the test, so the half records pile up: while the third
  // size is tried, the first two connections are still open. The class cannot be copied, hence the
  // pointers.
  std::vector<std::unique_ptr<conntest::HalfRecordPeer>> peers;
  for (int size : {16 << 10, 64 << 10, 4 << 20}) {
    peers.push_back(std::make_unique<conntest::HalfRecordPeer>(port, size, 8));
    ASSERT_TRUE(peers.back()->sent()) << size;
    // Each call is a turn of the module's loop: the half records are read
    // in the turns between them.
    for (int call = 0; call < 3; ++call) {
      const mm_result* r = mm_are_you_alive_1(client_);
      ASSERT_NE(r, nullptr) << size;
      EXPECT_EQ(r->kind, SM_TYPE_ARE_YOU_ALIVE);
    }
  }
  // A wait of 0 only looks at the report as it stands. The module must not have answered a half
  // record by closing the connection.
  for (const auto& peer : peers) EXPECT_FALSE(peer->ended(0));
}

// Last of the suite: the module ends on procedure 8.
TEST_F(MsgModulePeer, ShutdownEndsTheModule) {
  peer_handle h = kNoPeer;
  ASSERT_EQ(add_peer("Comm Peer", PEER_COMM_ONC_RPC, -1, -1, -1, address(), PEER_TYPE_MM, &h), 1);
  // Checked once while the module still runs, so that the failing check after the shutdown is due
  // to the module's end and not to a peer that never worked.
  ASSERT_EQ(verify_peer_alive(h, 0), 1);
  const mm_result* r = mm_shutdown_1(client_);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->kind, SM_TYPE_SHUTDOWN);
  // The reply comes before the module has gone, so its registration is waited for and not expected
  // to vanish at once.
  EXPECT_TRUE(zvt::eventually([&] { return !held_exactly(program_, 2); }));
  EXPECT_EQ(verify_peer_alive(h, 0), 0);
  EXPECT_EQ(peer_handle_valid(h), 0) << "a dead module drops its peer";
}

// A library call whose request is larger than a socket takes, to a server
// that hung up as soon as it accepted: the write meets a closed connection.
clnt_stat call_into_a_closed_peer() {
  int port = 0;
  const int listener = conntest::listen_loopback(&port);
  if (listener < 0) return RPC_SYSTEMERROR;
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  where.sin_port = htons(static_cast<uint16_t>(port));
  // Joined before the call is made, so the connection has been accepted and closed by the time the
  // large request is written.
  std::thread server([&] {
    const int s = conntest::accept_within(listener, zvt::kHangMs);
    if (s >= 0) conntest::close_peer(s);
  });
  int socket = RPC_ANYSOCK;
  // The address already has a port, so the library connects to it directly without asking the
  // portmapper. It opens the socket itself and closes it in clnt_destroy.
  CLIENT* client = clnttcp_create(&where, 0x20000001, 1, &socket, 0, 0);
  server.join();
  conntest::close_peer(listener);
  if (client == nullptr) return RPC_SYSTEMERROR;
  // 8 MiB is more than the socket buffers take in one go, so the library has to keep writing after
  // the other side has closed.
  static std::vector<char> big(8 << 20, 'x');
  char* data = big.data();
  using bytes_fn = bool_t (*)(XDR*, char**);
  // Lambdas without captures convert to plain functions, which the XDR casts below need. This one
  // encodes the block as counted bytes; the other decodes nothing, as no reply is expected.
  const bytes_fn send_big = [](XDR* x, char** p) {
    u_int n = 8 << 20;
    return xdr_bytes(x, p, &n, n);
  };
  const bytes_fn nothing = [](XDR*, char**) -> bool_t { return 1; };
  timeval wait{5, 0};
  const clnt_stat status = clnt_call(client, 1, reinterpret_cast<xdrproc_t>(send_big), reinterpret_cast<char*>(&data),
                                     reinterpret_cast<xdrproc_t>(nothing), nullptr, wait);
  clnt_destroy(client);
  return status;
}

// In a process of its own (a thread that wrote to a pipe before holds the
// signal back, so the test program's own threads would not show it): with
// the layer up, a peer gone mid-write fails the library's call and the
// signal is noted instead of ending the process.
TEST(CommLayerChild, DISABLED_PeerGoneMidWrite) {
  // In mode 3 the layer comes up without starting a message module, which this test does not need.
  set_msg_module_mode(3);
  ASSERT_EQ(comm_layer_initialize(0), 1);
  // Cleared right before the call, so the signal found afterwards belongs to this write.
  clear_recorded_signal();
  EXPECT_EQ(call_into_a_closed_peer(), RPC_CANTSEND);
  EXPECT_EQ(recorded_signal(), 13) << "SIGPIPE";
  comm_layer_shutdown();
}

TEST(CommLayer, PeerGoneMidWriteFailsTheCallNotTheProcess) {
  const zvt::ChildResult child = zvt::run_child(
      {zvt::self_exe(), "--gtest_also_run_disabled_tests", "--gtest_filter=CommLayerChild.DISABLED_PeerGoneMidWrite"});
  EXPECT_EQ(child.exit_code, 0) << child.out << child.err;
  // The exit code alone is not enough: a filter that matched no test would also end with 0. The
  // summary line shows that the one test did run.
  EXPECT_NE(child.out.find("[  PASSED  ] 1 test"), std::string::npos) << child.out;
}

// ---- starting this process's module ---------------------------------------------

TEST(MsgModuleStart, TransientProgramNumbers) {
  // The base moves 20 numbers per process id and wraps inside 0x40000000 to 0x5FFFFFFF. Id 1 gives
  // 0x40000014. Id 0x2000000 gives an offset of 0x28000000, which less the range of 0x20000000
  // leaves 0x8000000, so the base is 0x48000000.
  const std::vector<std::pair<int, int>> bases = {
      {0, 0x40000000}, {1, 0x40000014}, {0x2000000, 0x48000000}, {0x7FFFFFFF, 0x5FFFFFEC}};
  for (const auto& [pid, base] : bases) EXPECT_EQ(transient_program_base(static_cast<DWORD>(pid)), base) << pid;
  // After the last number the search goes back to the first, and so it does from any number
  // outside the range, such as 5 or 0x60000000.
  const std::vector<std::pair<int, int>> nexts = {
      {0x40000000, 0x40000001}, {0x5FFFFFFE, 0x5FFFFFFF}, {0x5FFFFFFF, 0x40000000}, {5, 0x40000000}, {0x60000000, 0x40000000}};
  for (const auto& [previous, next] : nexts) EXPECT_EQ(next_transient_program(previous), next) << previous;
}

// Holds the machine only. Each test starts what it needs, and one that started a module also ends
// it, waits until its registration is gone and closes the lock kept for it.
class MsgModuleStartRun : public ::testing::Test {
 protected:
  conntest::SharedMachine machine_;
};

// Starts the message module of this process (mode 1) on loopback, with a
// callback address of our own.
void launch_own_module() {
  set_msg_module_mode(1);
  PeerChannelAddress own = unassigned_loopback_address();
  own.rpcnum = 0x40000000;
  set_own_callback_address(own);
  // An address without a number makes the launch choose one. An address that already has one keeps
  // it, as the checked start beside a live module shows.
  set_msg_module_address(unassigned_loopback_address());
  ASSERT_EQ(launch_msg_module(ZEL_COMM_MSG_PATH, 0), 1);
}

// Every number after `from` before `to`, in the search's order, is held:
// the search passed over them (other processes hold numbers too).
void expect_held_between(int from, int to) {
  // Walks the search's own order, wrap included: from 0x40000000 to 0x40000003 it requires
  // 0x40000001 and 0x40000002 to be held. The limit of 100000 steps ends the walk when to is not
  // on the way.
  int n = next_transient_program(from);
  for (int steps = 0; n != to && steps < 100000; ++steps, n = next_transient_program(n))
    EXPECT_TRUE(held_exactly(n, 2)) << n << " was passed over, free";
  EXPECT_EQ(n, to) << "not found after " << from;
}

TEST_F(MsgModuleStartRun, StartCheckQueueAndShutdown) {
  const int base = transient_program_base(GetCurrentProcessId());
  // Choosing also registers version 2 of the number, here with port 5678 where no service of this
  // test listens. The registration is therefore taken back below, before the module is launched.
  const int first = choose_transient_program(2, 5678);
  ASSERT_NE(first, 0);
  expect_held_between(base, first);  // the first candidate nobody holds after the base
  ASSERT_EQ(pmap_unset_dispatch(static_cast<uint32_t>(first), 2), 1);

  ASSERT_NO_FATAL_FAILURE(launch_own_module());
  const PeerChannelAddress mm = get_msg_module_address();
  expect_held_between(first, mm.rpcnum);  // the base moved to the number chosen last
  EXPECT_NE(local_incarnation(), 0);
  EXPECT_NE(msg_module_lock(), nullptr);
  EXPECT_EQ(are_you_alive(mm), 1);
  char id[kPeerAddressIdSize];
  // The own address id is built from the module's address, not from the callback address, since
  // that is where other processes send their requests.
  ASSERT_EQ(own_address_id(id, sizeof id), 1);
  EXPECT_NE(std::string(id).find(":rpcnum:" + std::to_string(mm.rpcnum) + ":"), std::string::npos);

  SessionMessage request{};
  request.kind = SM_MSG_REQUEST;
  request.request_id = 41;
  request.session = {2, 3, 4, 5u};
  // Sent through the channel this process keeps to its own module, so the reply carries the
  // incarnation the launch gave it.
  const mm_result* sent = mm_message_1(request, get_msg_module_channel());
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(sent->value, local_incarnation());
  QueuedMessage* queue = nullptr;
  ASSERT_EQ(pcm_get_all_request_message(&queue), 1);
  ASSERT_EQ(xar_count(&queue), 1);
  EXPECT_EQ(queue[0].message.request_id, 41);
  xar_free(&queue);
  SessionMessage next{};
  EXPECT_EQ(pcm_get_next_session_message({2, 3, 4, 5u}, &next), 0) << "requests are not handed out by session";
  EXPECT_EQ(pcm_delete_request(41), 1);
  // The wrapper answers 0 for an empty queue, 1 when it returns messages and -1 when the module
  // cannot answer.
  EXPECT_EQ(pcm_get_all_request_message(&queue), 0);
  EXPECT_EQ(pcm_get_next_message(&next), 0);

  ASSERT_EQ(send_shutdown(), 1);
  drop_msg_module_channel();
  EXPECT_TRUE(zvt::eventually([&] { return !held_exactly(mm.rpcnum, 2); }));
  // -1 means that no module could be reached. A module that replies with the wrong kind gives 0
  // instead, as the test with such a module shows.
  EXPECT_EQ(are_you_alive(mm), -1);
  vrq_lock_close(msg_module_lock());
}

// The module this process started rings whenever it queues a message: a
// look that came back empty, or a queue emptied by what we took out, is
// not asked again until it rings, and then the look sees what came.
TEST_F(MsgModuleStartRun, AQuietModuleIsNotAskedAgainUntilItRings) {
  ASSERT_NO_FATAL_FAILURE(launch_own_module());
  // Returns whether the module answered. Sending costs write calls of its own, so the tests below
  // read the counter only after the last message has been queued.
  const auto queue_request = [](int id) {
    SessionMessage request{};
    request.kind = SM_MSG_REQUEST;
    request.request_id = id;
    request.session = {2, 3, 4, 5u};
    return mm_message_1(request, get_msg_module_channel()) != nullptr;
  };
  const long self = static_cast<long>(GetCurrentProcessId());
  QueuedMessage* queue = nullptr;
  SessionMessage next{};
  ASSERT_TRUE(queue_request(41));
  ASSERT_EQ(pcm_get_all_request_message(&queue), 1);
  xar_free(&queue);
  ASSERT_EQ(pcm_get_next_message(&next), 1);
  EXPECT_EQ(next.request_id, 41);
  // Asking the module means writing a request to its socket. An unchanged number of write calls in
  // this process therefore shows that an answer came from what was already known.
  int64_t writes = plat::process_write_calls(self);
  // A negative count would mean that it could not be read, and two such readings would compare
  // equal and prove nothing.
  ASSERT_GE(writes, 0);
  EXPECT_EQ(pcm_get_all_request_message(&queue), 0) << "its one request was taken";
  EXPECT_EQ(plat::process_write_calls(self), writes) << "the module was asked";
  EXPECT_EQ(pcm_get_next_message(&next), 0);
  // Read afresh, because the plain fetch just before may have asked the module once. From here on
  // the three kinds of fetch must all answer without asking.
  writes = plat::process_write_calls(self);
  EXPECT_EQ(pcm_get_next_message(&next), 0);
  EXPECT_EQ(pcm_get_next_session_message({2, 3, 4, 5u}, &next), 0);
  EXPECT_EQ(pcm_get_next_request_id_message(41, &next), 0);
  EXPECT_EQ(plat::process_write_calls(self), writes) << "an empty queue was asked again";

  ASSERT_TRUE(queue_request(42));
  ASSERT_EQ(pcm_get_all_request_message(&queue), 1) << "the ring did not make it look again";
  ASSERT_EQ(xar_count(&queue), 1);
  EXPECT_EQ(queue[0].message.request_id, 42);
  xar_free(&queue);
  EXPECT_EQ(pcm_delete_request(42), 1);
  writes = plat::process_write_calls(self);
  EXPECT_EQ(pcm_get_all_request_message(&queue), 0) << "its one request was deleted";
  EXPECT_EQ(plat::process_write_calls(self), writes);
  // Two messages announced and both taken: known empty again, whatever
  // the last looks answered.
  ASSERT_TRUE(queue_request(43));
  ASSERT_TRUE(queue_request(44));
  ASSERT_EQ(pcm_get_next_message(&next), 1);
  EXPECT_EQ(next.request_id, 43);
  ASSERT_EQ(pcm_get_next_message(&next), 1);
  EXPECT_EQ(next.request_id, 44);
  writes = plat::process_write_calls(self);
  EXPECT_EQ(pcm_get_all_request_message(&queue), 0);
  EXPECT_EQ(pcm_get_next_session_message({2, 3, 4, 5u}, &next), 0);
  // A message handed back is read again, once, without asking.
  pcm_hand_back_message(next);
  SessionMessage again{};
  ASSERT_EQ(pcm_get_next_message(&again), 1);
  EXPECT_EQ(again.request_id, 44);
  EXPECT_EQ(pcm_get_next_message(&again), 0);
  EXPECT_EQ(plat::process_write_calls(self), writes) << "the module was asked";
  // Another module's queue is not this one's.
  const PeerChannelAddress mm = get_msg_module_address();
  PeerChannelAddress other = mm;
  // A number nobody serves, so a real attempt to ask must fail with -1. An answer of 0 would be
  // knowledge of the first module applied to the second.
  other.rpcnum = unheld_program(0x5D000000, 1);
  set_msg_module_address(other);
  EXPECT_EQ(pcm_get_all_request_message(&queue), -1) << "answered from what was known of another module";
  set_msg_module_address(mm);
  comm_layer_mark_down();

  ASSERT_EQ(send_shutdown(), 1);
  drop_msg_module_channel();
  EXPECT_TRUE(zvt::eventually([&] { return !held_exactly(mm.rpcnum, 2); }));
  vrq_lock_close(msg_module_lock());
  msg_module_news_stop();
}

TEST_F(MsgModuleStartRun, ExecutableFromEnvironmentOrRegistry) {
  char exe[1024] = "";
  {
    // A null value removes the variable for this block; once the block ends, the guard below sets
    // it again.
    zvt::ScopedEnv unset("ZEL_COMM_MSG_EXE", nullptr);
    EXPECT_EQ(msg_module_executable(exe), 0);
  }
  zvt::ScopedEnv set("ZEL_COMM_MSG_EXE", "/opt/zel/zel_comm_msg");
  ASSERT_EQ(msg_module_executable(exe), 1);
  EXPECT_STREQ(exe, "/opt/zel/zel_comm_msg");
}

// ---- the layer as a whole ---------------------------------------------------

sockaddr_in loopback_portmapper() {
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return local;
}

unsigned short registered_port(int program, int version) {
  sockaddr_in local = loopback_portmapper();
  // A result of 0 means that no port is registered for the program, which is how the tests below
  // recognise a service that has been withdrawn.
  return pmap_getport_dispatch(&local, static_cast<uint32_t>(program), static_cast<uint32_t>(version), IPPROTO_TCP);
}

int counting_check_calls = 0;
// Returns its own call count, so the first call answers 1, the same as a successful check, and any
// further call would show both in the answer and in the counter.
int counting_check() { return ++counting_check_calls; }

TEST_F(MsgModuleStartRun, LayerUpAndDownAgain) {
  zvt::ScopedEnv exe("ZEL_COMM_MSG_EXE", ZEL_COMM_MSG_PATH);
  set_msg_module_mode(1);
  // Both addresses start uninitialised, so bringing up the layer has to choose a number for the
  // callback service and one for the module.
  set_own_callback_address(PeerChannelAddress{});
  set_msg_module_address(PeerChannelAddress{});
  ASSERT_EQ(run_comm_init_check(), 1);
  ASSERT_EQ(comm_layer_is_up(), 1);
  const PeerChannelAddress own = get_own_callback_address();
  const PeerChannelAddress mm = get_msg_module_address();
  EXPECT_GE(own.rpcnum, kTransientFirst);
  EXPECT_LE(own.rpcnum, kTransientLast);
  const unsigned short port = registered_port(own.rpcnum, 2);
  EXPECT_NE(port, 0) << "the callback service is registered";
  // One transport serves versions 1 and 2 of the callback program, so both registrations must name
  // the same port, and both have to go at shutdown.
  EXPECT_EQ(registered_port(own.rpcnum, 1), port) << "both versions on one transport";
  EXPECT_NE(mm.rpcnum, kUnassignedProgram);
  EXPECT_EQ(are_you_alive(mm), 1);
  // The other client to the module, at the program and version set up.
  ASSERT_EQ(mm_client_connect_setup(mm.rpcnum, mm.rpcversion), 1);
  __rpc_client* connected = mm_client_connect();
  ASSERT_NE(connected, nullptr);
  EXPECT_EQ(mm_client_connect(), connected) << "kept for reuse";

  // Initialising a layer that is up succeeds without doing anything: the numbers of the module and
  // of the callback service stay the same.
  EXPECT_EQ(comm_layer_initialize(0), 1);
  EXPECT_EQ(get_msg_module_address().rpcnum, mm.rpcnum) << "an up layer starts nothing";
  EXPECT_EQ(get_own_callback_address().rpcnum, own.rpcnum);

  const rpc_function_flags flags[1] = {{0, 1}};
  ASSERT_EQ(setup_clientside_rpc(0, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 1, 2, 3, 4, flags), 1);
  EXPECT_EQ(get_rpc_table_entry16(0)->program, mm.rpcnum);
  // The server set-up of type 1 also fills entry 11, its callback side, and it is given a program
  // number of its own. With a module running that number must not replace the module's address.
  ASSERT_EQ(setup_serverside_rpc(1, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 1, 2, 3, 4, 0x40000011, 0), 1);
  EXPECT_EQ(get_msg_module_address().rpcnum, mm.rpcnum) << "a running module keeps its address";
  EXPECT_EQ(get_rpc_table_entry16(11)->program, mm.rpcnum);
  EXPECT_EQ(are_you_alive(get_msg_module_address()), 1);
  rpc_table_reset();
  generator_registry_reset();

  set_comm_init_check(counting_check);
  EXPECT_EQ(run_comm_init_check(), 1);
  EXPECT_EQ(counting_check_calls, 1) << "an installed check replaces the default";
  // Null brings back the default check, so the rest of the process does not keep calling the
  // counter.
  set_comm_init_check(nullptr);

  // An entry is pushed so that the empty stack found afterwards is the work of the shutdown.
  ASSERT_TRUE(session_stack_push(SessionStackEntry{}));
  comm_layer_shutdown();
  EXPECT_EQ(comm_layer_is_up(), 0);
  EXPECT_EQ(registered_port(own.rpcnum, 2), 0);
  EXPECT_EQ(registered_port(own.rpcnum, 1), 0);
  EXPECT_EQ(get_own_callback_address().address_type, PEER_ADDRESS_UNINITIALIZED);
  EXPECT_EQ(get_msg_module_address().address_type, PEER_ADDRESS_UNINITIALIZED);
  EXPECT_EQ(get_msg_module_mode(), 1);
  EXPECT_TRUE(session_stack_is_empty());
  // The module ends on the shutdown and takes its registration with it.
  EXPECT_TRUE(zvt::eventually([&] { return !held_exactly(mm.rpcnum, 2); }));
  EXPECT_EQ(are_you_alive(mm), -1);
  {
    zvt::CaptureStd err(2);
    // The same program and version that connected above now fail, because the module behind them
    // has ended, and the failure is reported on standard error.
    EXPECT_EQ(mm_client_connect_setup(mm.rpcnum, mm.rpcversion), 0);
    const std::string said = err.text();
    EXPECT_NE(said.find("UNABLE TO CONNECT TO THE COMM MESSAGE MODULE\n"), std::string::npos) << said;
  }
  EXPECT_EQ(mm_client_connect_setup(0, 0), 0) << "nothing set up";
  vrq_lock_close(msg_module_lock());
  comm_layer_shutdown();  // a down layer ignores it
}

// The layer's up flag as its users set it; serving ends at once while the
// layer is down; the old liveness question is answered as obsolete.
TEST(CommLayerFlag, SetAnswersTheOldValue) {
  // The flag is process-wide, so the test requires the layer to be down at the start and leaves it
  // down. Setting it only changes the flag; no service is started by it.
  ASSERT_EQ(comm_layer_is_up(), 0);
  EXPECT_EQ(set_comm_layer_up(1), 0);
  EXPECT_EQ(comm_layer_is_up(), 1);
  EXPECT_EQ(set_comm_layer_up(0), 1);
  EXPECT_EQ(comm_layer_is_up(), 0);
  serve_while_comm_up();
  zvt::CaptureStd err(2);
  EXPECT_EQ(commsg_is_alive(), -2);
  EXPECT_EQ(err.text(), "commsg_is_alive: obsolete function \n");
}

TEST_F(MsgModuleStartRun, LayerThatCannotStartLeavesNothing) {
  struct Case {
    const char* name;
    int mode;
    const char* exe;  // null: unset
    int want;
    const char* log;  // expected in the log, or ""
  };
  // want is both the result of the initialisation and the up flag afterwards. The two cases differ
  // in whether a module is needed at all: both lack an executable, and only mode 1 fails for it.
  const Case cases[] = {
      {"no executable", 1, nullptr, 0, "ZEL_COMM_MSG_EXE environment not set"},
      {"pipes need no module", 3, nullptr, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    conntest::LogToFile log;  // the layer routes its own lines to the log
    zvt::ScopedEnv exe("ZEL_COMM_MSG_EXE", c.exe);
    set_msg_module_mode(c.mode);
    set_own_callback_address(PeerChannelAddress{});
    set_msg_module_address(PeerChannelAddress{});
    // The number taken by the callback service is read from the search's last position, since
    // after a failed start the own address is cleared and no longer tells it.
    const unsigned long before = transient_program_last();
    EXPECT_EQ(comm_layer_initialize(0), c.want);
    EXPECT_EQ(comm_layer_is_up(), c.want);
    const unsigned long taken = transient_program_last();
    EXPECT_NE(taken, before) << "the callback service took a number";
    if (c.want == 1) {
      EXPECT_EQ(get_own_callback_address().rpcnum, static_cast<int>(taken));
      EXPECT_NE(registered_port(static_cast<int>(taken), 2), 0);
      EXPECT_EQ(get_msg_module_address().address_type, PEER_ADDRESS_UNINITIALIZED) << "no module in use";
      comm_layer_shutdown();
    } else {
      EXPECT_EQ(get_own_callback_address().address_type, PEER_ADDRESS_UNINITIALIZED);
    }
    // By now the layer is down in both cases, through the failed start or through the shutdown.
    // Either way, both versions of the callback registration have to be withdrawn.
    EXPECT_EQ(registered_port(static_cast<int>(taken), 2), 0);
    EXPECT_EQ(registered_port(static_cast<int>(taken), 1), 0);
    if (c.log[0] != 0) {
      EXPECT_NE(log.text().find(c.log), std::string::npos) << log.text();
    }
  }
  set_msg_module_mode(1);
}

// A message module of another version, started in place of zel_comm_msg
// with its arguments: it takes over the program number as zel_comm_msg
// does, answers the version check with a version of its own, and notes the
// shutdown it is sent.
bool g_other_version_shut = false;

void other_version_dispatch(svc_req* request, SVCXPRT* transport) {
  if (request->rq_proc == MM_PROC_VERSION_CHECK) {
    int theirs = 0;
    // The version check exchanges a bare integer each way, unlike the other procedures, which use
    // the module's records. The answer is one above the real version, 4 instead of 3, so the
    // caller sees a mismatch.
    svc_getargs(transport, reinterpret_cast<xdrproc_t>(xdr_int), reinterpret_cast<char*>(&theirs));
    int ours = kMsgModuleVersion + 1;
    svc_sendreply(transport, reinterpret_cast<xdrproc_t>(xdr_int), reinterpret_cast<char*>(&ours));
    return;
  }
  if (request->rq_proc == MM_PROC_SHUTDOWN) {
    mm_message in{};
    svc_getargs(transport, reinterpret_cast<xdrproc_t>(xdr_mm_message), reinterpret_cast<char*>(&in));
    mm_result out{};
    out.kind = SM_TYPE_SHUTDOWN;
    svc_sendreply(transport, reinterpret_cast<xdrproc_t>(xdr_mm_result), reinterpret_cast<char*>(&out));
    // Set after the reply has gone out, so the serving loop does not end before the caller has its
    // answer.
    g_other_version_shut = true;
    return;
  }
  // Anything beyond these two procedures is refused, so a caller that went on in spite of the
  // version would fail.
  svcerr_noproc(transport);
}

TEST(OtherVersionModule, DISABLED_Serve) {
  const auto dir = zvt::env_get("ZEL_TEST_MODULE_DIR");
  ASSERT_TRUE(dir.has_value());
  // The last five words of the command line: program, version, owner and its callback.
  std::istringstream line(GetCommandLineA());
  std::vector<std::string> words;
  for (std::string word; line >> word;) words.push_back(word);
  ASSERT_GE(words.size(), 6u);
  // Counted from the end, so whatever comes before on the command line does not matter: of the
  // last five words the first is the program and the second the version.
  const auto program = static_cast<unsigned long>(std::stoul(words[words.size() - 5]));
  const auto version = static_cast<unsigned long>(std::stoul(words[words.size() - 4]));
  int port = 0;
  const int listener = conntest::listen_loopback(&port);
  ASSERT_GE(listener, 0);
  SVCXPRT* transport = svctcp_create(listener, 0, 0);
  ASSERT_NE(transport, nullptr);
  ASSERT_TRUE(svc_register(transport, program, version, other_version_dispatch, 0));
  // The number may still be registered from when the starting process chose it. That entry is
  // removed first, so that the one naming this service's port can take its place.
  pmap_unset_dispatch(program, version);
  ASSERT_EQ(pmap_set_dispatch(program, version, IPPROTO_TCP, static_cast<unsigned short>(port)), 1);
  // Bounds the wait: if no shutdown arrives the process still ends and writes that down, instead
  // of lingering after the test.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(zvt::kHangMs);
  while (!g_other_version_shut && std::chrono::steady_clock::now() < limit) zelconn::serve_services(10);
  pmap_unset_dispatch(program, version);
  conntest::write_file_whole(*dir + "/shutdown", g_other_version_shut ? "shut down" : "never shut down");
}

// A module that answers the version check with another version is shut
// down, and the layer stays down.
TEST_F(MsgModuleStartRun, ModuleOfAnotherVersionIsShutDown) {
  zvt::TempDir files("otherversion");
  zvt::ScopedEnv dir("ZEL_TEST_MODULE_DIR", files.path().c_str());
  zvt::ScopedEnv exe("ZEL_COMM_MSG_EXE", zvt::self_exe().c_str());
  // The layer builds the command line of the module itself, so the test to run is named through
  // the variables that gtest reads. The child inherits them.
  zvt::ScopedEnv filter("GTEST_FILTER", "OtherVersionModule.DISABLED_Serve");
  zvt::ScopedEnv disabled("GTEST_ALSO_RUN_DISABLED_TESTS", "1");
  const std::string asan = zvt::env_get("ASAN_OPTIONS").value_or("");
  // Keeps the options already set and appends one more, with a colon only if there were any.
  zvt::ScopedEnv asan_env("ASAN_OPTIONS", (asan.empty() ? "" : asan + ":").append("detect_leaks=0").c_str());
  set_msg_module_mode(1);
  set_own_callback_address(PeerChannelAddress{});
  set_msg_module_address(PeerChannelAddress{});
  std::string err;
  {
    zvt::CaptureStd capture(2);
    EXPECT_EQ(comm_layer_initialize(0), 0);
    err = capture.text();
  }
  EXPECT_EQ(comm_layer_is_up(), 0);
  EXPECT_NE(err.find("zel_comm_msg ver 3 -> 4"), std::string::npos) << err;
  const std::string path = files.file("shutdown");
  // The module writes the file as its last step, after leaving its loop, so the file appears some
  // time after the initialisation has returned.
  ASSERT_TRUE(zvt::eventually([&] { return std::filesystem::exists(path); }));
  EXPECT_EQ(files.read("shutdown"), "shut down");
  EXPECT_EQ(get_own_callback_address().address_type, PEER_ADDRESS_UNINITIALIZED) << "nothing left of the start";
}

// Takes the place of the real check: with it the set-up functions see a layer that is up or down
// as each case wants, without any module being started.
int g_check_answer = 1;
int answering_check() { return g_check_answer; }

// Two separate routines, passed in the order a, b, b, a, so that an entry with argument and result
// swapped would show.
int record_a(XDR*, void*, int) { return 1; }
int record_b(XDR*, void*, int) { return 2; }

TEST_F(MsgModuleStartRun, ProductSetUpFillsEntriesAndRoutines) {
  set_comm_init_check(answering_check);
  // Numbers of this process only: a run elsewhere on the machine holds its own.
  const int stale = 0x40000000 + static_cast<int>(GetCurrentProcessId() % 0x100000u) * 8 + 3;
  const rpc_function_flags flags[2] = {{0, 1}, {1, 0}};
  static const int descriptor = 7;
  struct Case {
    const char* name;
    bool client;
    int type_index, mode, check, program, transport;
    int want, want_program, want_comm_type, want_servers;
  };
  // want_program -1: the module's number, -2: the own callback number.
  const Case cases[] = {
      {"server, layer down", false, 0, 1, 0, 0x40000011, 0, 105, 0, 0, 0},
      {"client, layer down", true, 0, 1, 0, 0, 0, 0, 0, 0, 0},
      {"server with a module", false, 0, 1, 1, 0x40000011, 0, 1, -1, 1, 0},
      {"server in comm mode 2 adds its VER_1 service", false, 0, 2, 1, stale + 1, 0, 1, -1, 1, 0},
      {"server over pipes keeps its number", false, 1, 1, 1, 0x123, 1, 1, 0x123, 2, 0},
      {"server without a module", false, 2, 3, 1, stale, 2, 1, -2, 0, 0},
      {"client with a module", true, 0, 1, 1, 0, 0, 1, -1, 0, 6},
      {"client of product 1", true, 1, 1, 1, 0, 0, 1, -1, 0, 0},
      {"client without a module", true, 2, 3, 1, 0, 0, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rpc_table_reset();
    generator_registry_reset();
    set_msg_module_mode(c.mode);
    PeerChannelAddress mm = unassigned_loopback_address();
    // A number for the module without a module behind it; the entries only record the number, so
    // nothing has to answer there.
    mm.rpcnum = 0x40000099;
    set_msg_module_address(mm);
    set_own_callback_address(unassigned_loopback_address());
    g_check_answer = c.check;
    if (!c.client && c.mode == 3) {
      // A registration left behind by a dead server: nothing listens on port 1.
      ASSERT_EQ(pmap_set_dispatch(static_cast<uint32_t>(stale), 2, IPPROTO_TCP, 1), 1);
    }
    int got = 0;
    std::string err;
    conntest::LogToFile log;
    {
      zvt::CaptureStd capture(2);
      got = c.client ? setup_clientside_rpc(c.type_index, &descriptor, 5, record_a, record_b, record_b, record_a, 1,
                                            2, 3, 4, flags)
                     : setup_serverside_rpc(c.type_index, &descriptor, 5, record_a, record_b, record_b, record_a, 1,
                                            2, 3, 4, c.program, c.transport);
      err = capture.text();
    }
    EXPECT_EQ(got, c.want);
    // Either way the set-up routes the errors of itself and of the layer to the comm log.
    for (const char* module : {"0", "1"}) {
      EXPECT_NE(log.text().find(std::string("App Module : ") + module + "\nDbg Level  : 2\nCaller     : rpc_tools"),
                std::string::npos)
          << module;
    }
    if (c.want != 1) {
      EXPECT_EQ(is_rpc_entry_initialized(c.type_index), 0);
      if (c.client) {
        EXPECT_EQ(err, "ERROR: could not initialize commn layer \n");
      }
      continue;
    }
    const int want_program = c.want_program == -1   ? get_msg_module_address().rpcnum
                             : c.want_program == -2 ? get_own_callback_address().rpcnum
                                                    : c.want_program;
    // For a server not on pipes, the number passed in becomes the module's or the process's own
    // callback address. The expected number read from that address must then equal the one passed
    // in.
    if (!c.client && c.transport != 1) {
      EXPECT_EQ(want_program, c.program) << "the set-up's address took the number";
    }
    std::vector<int> filled = {c.type_index};
    // A server fills the entry of its product and the callback entry 10 further on; a client fills
    // only the first.
    if (!c.client) filled.push_back(c.type_index + 10);
    for (int index : filled) {
      const rpc_table_entry* e = get_rpc_table_entry16(index);
      EXPECT_EQ(e->magic, kRpcEntryMagic) << index;
      EXPECT_EQ(e->descriptor, &descriptor);
      EXPECT_EQ(e->descriptor_value, 5);
      EXPECT_EQ(e->api_args, record_a);
      EXPECT_EQ(e->api_result, record_b);
      EXPECT_EQ(e->callback_args, record_b);
      // The four sizes were passed as 1, 2, 3 and 4, so the weighted sum is 1 + 20 + 300 + 4000 =
      // 4321. Two sizes in each other's place would change it.
      EXPECT_EQ(e->callback_result, record_a);
      EXPECT_EQ(e->api_args_size + e->api_result_size * 10 + e->callback_args_size * 100 + e->callback_result_size * 1000,
                4321);
      EXPECT_EQ(e->program, want_program) << index;
      EXPECT_EQ(e->comm_type, c.want_comm_type);
      EXPECT_EQ(e->server_count, c.want_servers);
      EXPECT_EQ(e->function_flags, c.client ? flags : nullptr);
    }
    EXPECT_EQ(is_rpc_entry_initialized(c.type_index + 10), c.client ? 0 : 1);
    // The record routines are installed for both directions in either role; only the service
    // routines below depend on whether a client or a server was set up.
    const int api = c.type_index, callback = c.type_index + 10;
    EXPECT_EQ(get_request_xdr_generator(api, 0), xdr_server_to_client_in16top);
    EXPECT_EQ(get_reply_xdr_generator(api, 0), xdr_server_to_client_out16top);
    EXPECT_EQ(get_request_xdr_generator(callback, 0), xdr_client_to_server_in16top);
    EXPECT_EQ(get_reply_xdr_generator(callback, 0), xdr_client_to_server_out16top);
    {
      zvt::CaptureStd quiet(2);  // "Function not found" for a program without a service
      // A client that set up product 0 or 1 can serve its API side, and product 2 has none. A
      // server serves the callback side only.
      const service_generator api_service = c.client && c.type_index < 2 ? product_service_generator(api, 1) : nullptr;
      const service_generator callback_service = c.client ? nullptr : product_service_generator(c.type_index, 0);
      EXPECT_EQ(service_fcn_generator(api, 0), api_service);
      EXPECT_EQ(service_fcn_generator(callback, 0), callback_service);
      quiet.text();
    }
    if (!c.client && c.mode == 2) {
      // The VER_1 service is registered under the same number.
      sockaddr_in local = loopback_portmapper();
      EXPECT_NE(pmap_getport_dispatch(&local, static_cast<uint32_t>(c.program), 1, IPPROTO_TCP), 0);
      // Withdrawn here, because clearing the tables for the next case does not touch what is
      // registered with the portmapper.
      unregister_program_version(static_cast<uint32_t>(c.program), 1);
    }
    if (!c.client && c.mode == 3) {
      sockaddr_in local = loopback_portmapper();
      EXPECT_EQ(pmap_getport_dispatch(&local, static_cast<uint32_t>(stale), 2, IPPROTO_TCP), 0)
          << "the dead server's registration is gone";
    }
  }
  // The statement runs in a process of its own, so its exit with code 2 does not end the test. The
  // expected text is looked for in standard error, hence the folding of standard output. Type
  // index 3 is just beyond the products 0 to 2 used above.
  EXPECT_EXIT(
      {
        zvt::fold_stdout_into_stderr();
        setup_clientside_rpc(3, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, nullptr);
      },
              ::testing::ExitedWithCode(2), "Serious internal error");
  set_comm_init_check(nullptr);
  rpc_table_reset();
  generator_registry_reset();
  set_msg_module_mode(1);
  set_msg_module_address(PeerChannelAddress{});
  set_own_callback_address(PeerChannelAddress{});
}

// ---- session identifiers and caches -------------------------------------------

TEST(SessionIds, Order) {
  struct Case {
    Session_Id left, right;
    int want;
  };
  // Apart from the rules for -1 and odd first words, keys are compared: {2, 5} gives 5 * 100 + 2 =
  // 502 against 1 * 100 + 4 = 104. A second word of 1000 counts as 0, so the last two rows have
  // equal keys, and the left side wins both ways round. Swapping the arguments therefore does not
  // always turn the result around.
  const Case cases[] = {
      {{4, 1, 2, 3u}, {4, 1, 2, 3u}, 0},
      {{-1, 0, 0, 0u}, {3, 9, 9, 9u}, 1},           // an older peer's request wins
      {{8, 9, 9, 9u}, {-1, 1, 0, 0u}, -1},
      {{3, 1, 1, 1u}, {98, 999, 99, 99000u}, 1},     // odd beats even
      {{98, 1, 1, 1u}, {3, 1, 1, 1u}, -1},
      {{2, 1, 0, 0u}, {4, 1, 0, 0u}, -1},            // keys 102 and 104
      {{2, 5, 0, 0u}, {4, 1, 0, 0u}, 1},             // 502 > 104
      {{2, 0, 0, 5000u}, {2, 0, 1, 0u}, 1},          // word 3: thousands of microseconds
      {{2, 0, -1, 0u}, {2, 0, 0, 0u}, -1},           // a negative host word counts below
      {{2, 1000, 0, 0u}, {2, 0, 0, 0u}, 1},          // equal keys favour the left
      {{2, 0, 0, 0u}, {2, 1000, 0, 0u}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(compare_session_ids(c.left, c.right), c.want)
        << session_id_text(c.left) << " vs " << session_id_text(c.right);
}

TEST(SessionIds, NewIdentifiers) {
  const Session_Id a = make_session_id();
  const Session_Id b = make_session_id();
  // The first word is even and rises by 2 with each identifier, so two made in a row by one
  // process differ there even when the time in word3 is the same.
  EXPECT_EQ(a.word0 % 2, 0);
  EXPECT_EQ(b.word0, a.word0 + 2);
  EXPECT_EQ(a.word1, static_cast<int32_t>(GetCurrentProcessId()));
  EXPECT_EQ(a.word2, 0x0100007F) << "127.0.0.1 in memory order";
  EXPECT_LT(a.word3, 1000000u);
  EXPECT_TRUE(session_id_valid(a));
  EXPECT_FALSE(session_id_valid({-1, 0, 0, 0u}));
  set_current_session(a);
  set_current_session_aborted();
  EXPECT_TRUE(current_session_aborted());
  // The abort flag belongs to the session in use. Were it kept, a new session would be refused
  // because the one before it was aborted.
  set_current_session(b);
  EXPECT_FALSE(current_session_aborted()) << "setting a session clears the flag";
  Session_Id now{};
  ASSERT_TRUE(get_current_session(&now));
  EXPECT_EQ(compare_session_ids(now, b), 0);
  clear_current_session();
  EXPECT_FALSE(get_current_session(&now));
}

// Older peers are woken through their callback port: one XDR word, once
// their compatibility pair is armed; a peer that refuses is dropped.
TEST(OlderPeers, WokenThroughTheirCallbackPort) {
  int port = 0;
  const int listener = conntest::listen_loopback(&port);
  ASSERT_GE(listener, 0);
  peer_handle peer = kNoPeer;
  ASSERT_EQ(add_peer("ASYNC_COMPAT", PEER_COMM_ONC_RPC, 0, -1, -1, PeerChannelAddress{}, PEER_TYPE_COMPAT, &peer), 1);
  ASSERT_EQ(set_peer_out_request_address(peer, loopback_address(0x40000500)), 1);
  // The pair is a flag and the port to connect to. With the flag at 0 the first wake only sets it
  // to 1 and keeps the port; later ones connect.
  ASSERT_EQ(set_peer_compat_info(peer, 0, port), 1);
  EXPECT_EQ(zeld_peer(peer), 0) << "first arms the pair";
  int flag = 0, value = 0;
  ASSERT_EQ(get_peer_compat_info(peer, &flag, &value), 1);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(value, port);
  EXPECT_EQ(conntest::accept_within(listener, 0), -1) << "and connects to nobody";

  // A session with the older peer wakes it and goes on as accepted.
  clear_current_session();
  int result = -1;
  // There is no message module to negotiate with here: waking the peer through its port is all
  // that happens, and the session counts as accepted.
  ASSERT_EQ(initiate_session(peer, 1, &result), 0);
  EXPECT_EQ(result, SR_ACCEPTED);
  const int woken = conntest::accept_within(listener, zvt::kHangMs);
  ASSERT_GE(woken, 0);
  char word[4] = {};
  ASSERT_TRUE(conntest::receive_exactly(woken, word, 4));
  // Built with an explicit length, because the word starts with zero bytes and would otherwise
  // compare as an empty text.
  EXPECT_EQ(std::string(word, 4), std::string("\0\0\0\1", 4));
  conntest::close_peer(woken);
  clear_current_session();

  // With the listener closed the port refuses connections, which is what makes the next wake fail
  // and drop the peer.
  conntest::close_peer(listener);
  EXPECT_EQ(zeld_peer(peer), 2) << "nobody listens any more";
  EXPECT_EQ(peer_handle_valid(peer), 0) << "the peer was dropped";
  EXPECT_EQ(zeld_peer(peer), 7) << "a stale handle has no pair";
  reset_all_peers();
}

// An API call outside any session to an older stored caller wakes the peer
// first and queues a session request in its name; when either cannot be
// done the call fails with status 2 and nothing waits for the peer.
TEST(OlderPeers, ReversedCallFailsWithoutWakingOrSessionRequest) {
  const int mode = get_msg_module_mode();
  set_msg_module_mode(3);  // pipes: no message module to queue the request in
  struct Case {
    const char* what;
    bool listening;
    bool want_woken, want_dropped;
  };
  const Case cases[] = {
      {"nobody at the callback port", false, false, true},
      {"woken, but no message module", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int port = 0;
    const int listener = conntest::listen_loopback(&port);
    ASSERT_GE(listener, 0);
    // Closed before the call, so the port is known but refuses the connection.
    if (!c.listening) conntest::close_peer(listener);
    peer_handle peer = kNoPeer;
    ASSERT_EQ(add_peer("ASYNC_COMPAT", PEER_COMM_ONC_RPC, 0, -1, -1, PeerChannelAddress{}, PEER_TYPE_COMPAT, &peer), 1);
    ASSERT_EQ(set_peer_out_request_address(peer, loopback_address(0x40000501)), 1);
    // The flag is set to 1 from the start, so the call connects at once instead of only arming the
    // pair.
    ASSERT_EQ(set_peer_compat_info(peer, 1, port), 1);
    set_current_caller(peer, 0);
    // Set to success first, so the error read after the call must come from the call.
    set_comm_status(COM_SES_SUCCESS);
    EXPECT_EQ(zeld_client(0, 5, nullptr, nullptr, 0), 0);
    int status = -1;
    get_comm_status(&status);
    EXPECT_EQ(status, COM_SES_PROTO_ERR);
    EXPECT_EQ(peer_handle_valid(peer), c.want_dropped ? 0 : 1);
    // Nothing may be left to be carried out later: a call saved in spite of the failure would run
    // when the next peer asks for the reversed call.
    EXPECT_EQ(make_reversed_call(), 0) << "no call was saved";
    if (c.listening) {
      const int woken = conntest::accept_within(listener, zvt::kHangMs);
      EXPECT_EQ(woken >= 0, c.want_woken);
      if (woken >= 0) conntest::close_peer(woken);
      conntest::close_peer(listener);
    }
    reset_all_peers();
    rpc_callers_reset();
  }
  set_msg_module_mode(mode);
}

TEST(SessionCaches, AnHourLong) {
  const PeerChannelAddress a = loopback_address(0x40000001);
  const PeerChannelAddress b = loopback_address(0x40000002);
  cancel_cache_add(-5, a, 1000);
  struct Case {
    int id;
    const PeerChannelAddress* sender;
    long now;
    bool found;
  };
  // The entry was made at 1000 and is found until 4599, an age of 3599 seconds; at 4600 it has
  // expired. The order matters: the expired lookup also removes the entry, so asking again with
  // the time 1000 no longer finds it. The sign of the id does not count, the sender does.
  const Case cases[] = {{5, &a, 1000, true},  {-5, &a, 4599, true}, {5, &b, 2000, false},
                        {6, &a, 2000, false}, {5, &a, 4600, false}, {5, &a, 1000, false}};  // the last: dropped
  for (const Case& c : cases) EXPECT_EQ(cancel_cache_has(c.id, *c.sender, c.now), c.found) << c.id << " " << c.now;
  const Session_Id s = {4, 1, 2, 3u};
  abort_cache_add(s, SM_ABORT_PROC_DIED, 1000);
  int reason = -1;
  EXPECT_EQ(abort_cache_find(s, 4599, &reason), 1);
  EXPECT_EQ(reason, SM_ABORT_PROC_DIED);
  EXPECT_EQ(abort_cache_find({4, 1, 2, 4u}, 2000, &reason), 0);
  // A lookup that finds nothing sets the reason to 0, so the one from the previous hit does not
  // stay behind.
  EXPECT_EQ(reason, 0);
  EXPECT_EQ(abort_cache_find(s, 4600, &reason), 0);
  session_caches_clear();
}

TEST(SessionRequests, PeerOnTheStackNeedsNoNegotiation) {
  SessionStackEntry entry{};
  entry.peer_index = 42;
  entry.peer_key = 4242;
  ASSERT_TRUE(session_stack_push(entry));
  int error = -1;
  // Not a row of the table: the session manager would refuse it.
  EXPECT_TRUE(negotiate_session(0, {42, 4242}, 1, &error));
  EXPECT_EQ(error, 0);
  EXPECT_FALSE(negotiate_session(0, {42, 4243}, 1, &error));
  EXPECT_EQ(error, 2);
  session_stack_clear();
}

TEST(SessionRequests, RequestIdAgainstTheStack) {
  // Id 0 is accepted even with an empty stack; any other id tried here has to be that of an entry
  // on it.
  EXPECT_EQ(verify_request_id(0), 1);
  EXPECT_EQ(verify_request_id(3), 0) << "empty stack";
  SessionStackEntry entry{};
  entry.request_id = 3;
  ASSERT_TRUE(session_stack_push(entry));
  EXPECT_EQ(verify_request_id(3), 1);
  EXPECT_EQ(verify_request_id(4), 0);
  session_stack_clear();
  EXPECT_STREQ(sr_result_name(4), "SR_NOT_ALIVE");
  EXPECT_STREQ(sr_result_name(5), "Invalid type 5");
}

// A call made while a peer is served keeps the served peer's session; the
// call path may swap in a new session once, for another recipient only.
TEST(SessionRequests, AnotherRecipientWhileServingGetsANewSession) {
  peer_handle served = kNoPeer, other = kNoPeer;
  ASSERT_EQ(add_peer("served", PEER_COMM_ONC_RPC, 2, -1, -1, PeerChannelAddress{}, 3, &served), 1);
  ASSERT_EQ(add_peer("other", PEER_COMM_ONC_RPC, 2, -1, -1, PeerChannelAddress{}, 3, &other), 1);
  const Session_Id serving{7, 8, 9, 10u};
  struct Case {
    const char* what;
    bool saved;
    peer_handle recipient;
    bool want_new;
  };
  const Case cases[] = {
      {"another recipient", true, other, true},
      {"the served peer itself", true, served, false},
      {"nothing saved", false, other, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_current_session(serving);
    SessionStackEntry entry{};
    entry.peer_index = served.array_index;
    entry.peer_key = served.auth_key;
    ASSERT_TRUE(session_stack_push(entry));
    // Saving the session is what permits the swap. Without it, as in the last case, even a call to
    // another recipient stays in the session being served.
    if (c.saved) save_session_id();
    int result = -1;
    ASSERT_EQ(initiate_session(c.recipient, 1, &result), 0);
    EXPECT_EQ(result, SR_ACCEPTED);
    Session_Id first{};
    ASSERT_TRUE(get_current_session(&first));
    EXPECT_EQ(compare_session_ids(first, serving) != 0, c.want_new);
    // Swapped once only: a second request goes on in the same session.
    ASSERT_EQ(initiate_session(c.recipient, 1, &result), 0);
    Session_Id second{};
    ASSERT_TRUE(get_current_session(&second));
    EXPECT_EQ(compare_session_ids(first, second), 0);
    // Ends the exception and puts the served session back, whether or not a new one was made
    // meanwhile.
    clear_saved_session_id();
    Session_Id after{};
    ASSERT_TRUE(get_current_session(&after));
    EXPECT_EQ(compare_session_ids(after, serving), 0) << "the served peer's session is back";
    session_stack_clear();
  }
  clear_current_session();
  reset_all_peers();
}

// ---- two processes negotiating -------------------------------------------------

// Brings up this process's module under a fresh callback address.
bool start_own_module(int callback_program) {
  // Reports through its result instead of asserting, so both the suite's set-up and the child
  // process can use it, each with its own callback number.
  set_msg_module_mode(1);
  PeerChannelAddress own = unassigned_loopback_address();
  own.rpcnum = callback_program;
  set_own_callback_address(own);
  set_msg_module_address(unassigned_loopback_address());
  return launch_msg_module(ZEL_COMM_MSG_PATH, 0) == 1;
}

// The other process: started by the tests below through the environment.
TEST(SessionChild, DISABLED_Peer) {
  const auto dir = zvt::env_get("ZEL_TEST_SESSION_DIR");
  const auto parent = zvt::env_get("ZEL_TEST_SESSION_PEER");
  const auto role = zvt::env_get("ZEL_TEST_SESSION_ROLE");
  ASSERT_TRUE(dir && parent && role);
  ASSERT_TRUE(start_own_module(0x40000400));
  char id[kPeerAddressIdSize];
  ASSERT_EQ(own_address_id(id, sizeof id), 1);
  // Written before the session is requested: in the crossing case the other process waits for this
  // file to learn where to send its own request.
  conntest::write_file_whole(*dir + "/child.id", id);
  PeerChannelAddress* address = nullptr;
  char* host = nullptr;
  ASSERT_EQ(GetZelvoAddressByID(parent->c_str(), &address, &host), 1);
  peer_handle peer = kNoPeer;
  ASSERT_EQ(add_peer("Zelvo", PEER_COMM_ONC_RPC, -1, -1, -1, *address, PEER_TYPE_MM, &peer), 1);
  delete address;
  delete[] host;
  int result = -1, input = -1;
  const int status = initiate_session(peer, 20, &result);
  // In the crossing case a rejected request means that the other side's request won, so this
  // process goes on to wait for it. Otherwise input stays -1.
  if (*role == "cross" && result == SR_REJECTED) {
    SessionContext context{};
    get_input_message(20, SM_MODE_IDLE, &context, &input);
  }
  // Status, result and input in one line, separated by blanks; the tests compare the whole text.
  conntest::write_file_whole(*dir + "/child.out", std::to_string(status) + " " + std::to_string(result) + " " + std::to_string(input));
  send_shutdown();
}

// One module of this process serves the whole suite.
class SessionPeers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    machine_ = new conntest::SharedMachine;
    ASSERT_TRUE(start_own_module(0x40000500));
  }
  static void TearDownTestSuite() {
    send_shutdown();
    drop_msg_module_channel();
    vrq_lock_close(msg_module_lock());
    delete machine_;
    machine_ = nullptr;
  }
  // The id text exists only once the module runs, so its variable is set here and not where the
  // member is declared, which is why that member is optional.
  void SetUp() override {
    clear_current_session();
    reset_all_peers();
    char id[kPeerAddressIdSize];
    ASSERT_EQ(own_address_id(id, sizeof id), 1);
    peer_env_.emplace("ZEL_TEST_SESSION_PEER", id);
  }
  void TearDown() override {
    clear_current_session();
    reset_all_peers();
  }
  void start_child(const char* role) {
    // These guards end with the function. That is early enough, because the child receives its
    // copy of the environment when it is started.
    zvt::ScopedEnv role_env("ZEL_TEST_SESSION_ROLE", role);
    // The child's leak check would cost a third of a second of CPU for nothing this run checks.
    const std::string asan = zvt::env_get("ASAN_OPTIONS").value_or("");
    zvt::ScopedEnv asan_env("ASAN_OPTIONS", (asan.empty() ? "" : asan + ":").append("detect_leaks=0").c_str());
    ASSERT_NE(zel_start_background_process("%s %s %s", zvt::self_exe().c_str(), "--gtest_also_run_disabled_tests",
                                           "--gtest_filter=SessionChild.DISABLED_Peer"),
              0);
  }
  // The text the child wrote, waiting for it.
  std::string wait_for(const char* name) {
    // Waits until the file is there and returns an empty text if it never comes, so the comparison
    // in the test fails instead of the read.
    const std::string path = files_.file(name);
    zvt::eventually([&] { return std::filesystem::exists(path); });
    return std::filesystem::exists(path) ? files_.read(name) : "";
  }
  static conntest::SharedMachine* machine_;
  // Must stay declared before dir_env_, which takes its path while the members are being
  // initialised.
  zvt::TempDir files_{"sessions"};
  zvt::ScopedEnv dir_env_{"ZEL_TEST_SESSION_DIR", files_.path().c_str()};
  std::optional<zvt::ScopedEnv> peer_env_;
};

conntest::SharedMachine* SessionPeers::machine_ = nullptr;

TEST_F(SessionPeers, RequestAcceptedByAnotherProcess) {
  start_child("request");
  SessionContext context{};
  int input = -1;
  ASSERT_EQ(get_input_message(60, SM_MODE_IDLE, &context, &input), 0);
  EXPECT_EQ(input, SM_INPUT_REQUEST);
  EXPECT_EQ(peer_handle_valid(context.peer), 1);
  PeerChannelAddress out{};
  ASSERT_EQ(get_peer_out_request_address(context.peer, &out), 1);
  // The row added for the requester has the callback number the child chose for itself, so calls
  // back to it reach the child and not its module.
  EXPECT_EQ(out.rpcnum, 0x40000400) << "the requester's callback address";
  Session_Id current{};
  ASSERT_TRUE(get_current_session(&current));
  EXPECT_EQ(compare_session_ids(current, context.session), 0);
  // Status 0, result 0 for accepted, and -1 because the child had no reason to wait for a request.
  EXPECT_EQ(wait_for("child.out"), "0 0 -1") << "the requester saw its session accepted";
  // The child's module ends with the child.
  PeerChannelAddress* child_mm = nullptr;
  char* host = nullptr;
  ASSERT_EQ(GetZelvoAddressByID(wait_for("child.id").c_str(), &child_mm, &host), 1);
  EXPECT_TRUE(zvt::eventually([&] { return !held_exactly(child_mm->rpcnum, 2); }));
  delete child_mm;
  delete[] host;
}

TEST_F(SessionPeers, CrossingRequestsLeaveOneSession) {
  start_child("cross");
  const std::string child_id = wait_for("child.id");
  PeerChannelAddress* address = nullptr;
  char* host = nullptr;
  ASSERT_EQ(GetZelvoAddressByID(child_id.c_str(), &address, &host), 1);
  peer_handle child = kNoPeer;
  ASSERT_EQ(add_peer("Zelvo", PEER_COMM_ONC_RPC, -1, -1, -1, *address, PEER_TYPE_MM, &child), 1);
  delete address;
  delete[] host;
  int result = -1, input = -1;
  // Both processes now request a session from each other. Whether the requests really cross
  // depends on timing, and which identifier is greater on the process ids and the clock.
  ASSERT_EQ(initiate_session(child, 20, &result), 0);
  // The same steps the child takes: the side that was rejected waits for the request of the other
  // and accepts it.
  if (result == SR_REJECTED) {
    SessionContext context{};
    ASSERT_EQ(get_input_message(20, SM_MODE_IDLE, &context, &input), 0);
  }
  const std::string theirs = wait_for("child.out");
  // The greater identifier wins: its side is accepted, the other side was
  // rejected without retry and then accepted the winner's request.
  const std::string winner = "0 " + std::to_string(SR_ACCEPTED) + " -1";
  const std::string loser = "0 " + std::to_string(SR_REJECTED) + " " + std::to_string(SM_INPUT_REQUEST);
  const std::string mine = "0 " + std::to_string(result) + " " + std::to_string(input);
  EXPECT_TRUE((mine == winner && theirs == loser) || (mine == loser && theirs == winner)) << mine << " / " << theirs;
}

}  // namespace
