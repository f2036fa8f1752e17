// Envelope marshalling against hex tables in all three directions, over an
// entry whose dispatchers are small real routines: a one-handle argument and
// a status-and-int result.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "conn_test_support.h"
#include "zelconn/zel_comm_packet.h"
#include "zelconn/zel_envelopes.h"
#include "zelconn/zel_mm_client.h"
#include "zelconn/zel_peer_table.h"
#include "zelconn/zel_session_manager.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/xdr.h>

namespace {

using conntest::LogToFile;

int handle_args(XDR* xdrs, void* record, int function) {
  return function == 1 && xdr_opaque_handle(xdrs, static_cast<uint32_t*>(record));
}
int status_result(XDR* xdrs, void* record, int function) {
  int* r = static_cast<int*>(record);
  return function == 1 && xdr_int(xdrs, r) && xdr_int(xdrs, r + 1);
}

// Entries 0 and 10 set up alike; the others stay empty.
class EnvelopeEntries {
 public:
  EnvelopeEntries() {
    rpc_table_reset();
    for (int t : {0, 10}) {
      rpc_table_entry* e = get_rpc_table_entry16(t);
      e->magic = kRpcEntryMagic;
      e->api_args = e->callback_args = handle_args;
      e->api_result = e->callback_result = status_result;
      e->api_args_size = e->callback_args_size = 4;
      e->api_result_size = e->callback_result_size = 8;
    }
  }
  ~EnvelopeEntries() { rpc_table_reset(); }
  EnvelopeEntries(const EnvelopeEntries&) = delete;
  EnvelopeEntries& operator=(const EnvelopeEntries&) = delete;
};

std::string hex_of(const char* bytes, unsigned n) {
  std::string out;
  char two[3];
  for (unsigned i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(bytes[i]));
    out += two;
  }
  return out;
}

std::vector<char> bytes_of(const std::string& hex) {
  std::vector<char> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

// Encodes through routine; the bytes, or "fail".
std::string encode(zel_xdr_proc routine, void* envelope) {
  char buffer[512];
  XDR x;
  xdrmem_create(&x, buffer, sizeof buffer, XDR_ENCODE);
  if (!routine(&x, envelope)) return "fail";
  return hex_of(buffer, xdr_getpos(&x));
}

// Decodes hex through routine; the bytes consumed, or -1.
int decode(zel_xdr_proc routine, const std::string& hex, void* envelope) {
  std::vector<char> in = bytes_of(hex);
  XDR x;
  xdrmem_create(&x, in.data(), static_cast<u_int>(in.size()), XDR_DECODE);
  return routine(&x, envelope) ? static_cast<int>(xdr_getpos(&x)) : -1;
}

int release(zel_xdr_proc routine, void* envelope) {
  XDR x;
  x.x_op = XDR_FREE;
  return routine(&x, envelope);
}

char g_empty[] = "";
char g_host[] = "ab";

TEST(Envelopes, CallHeadersBothWays) {
  EnvelopeEntries entries;
  struct Case {
    const char* what;
    bool callback;
    char* host;
    int version;
    int procedure;
    int code;
    uint32_t handle;
    std::string hex;
  };
  const Case cases[] = {
      {"VER_2_0 call", false, g_empty, 0, 0, 1, 0x2a,
       "00000000" "20000001" "00000000" "00000000" "00000000" "00000001" "0000002a"},
      {"version-0 peer, type index 10", false, g_host, 1, 0x000A0001, 0x000A0001, 0xdeadbeef,
       "00000002" "61620000" "20000001" "00000001" "000a0001" "00000000" "000a0001" "deadbeef"},
      {"callback header", true, g_host, 1, 1, 0x000A0001, 7,
       "00000002" "61620000" "20000001" "00000001" "00000001" "00000000" "000a0001" "00000001"
       "00000007"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint32_t handle = c.handle;
    if (!c.callback) {
      server_to_client_in16 h{c.host, 0x20000001, c.version, c.procedure, 0, c.code, &handle};
      server_to_client_in16* hp = &h;
      EXPECT_EQ(encode(xdr_server_to_client_in16, &hp), c.hex);
      server_to_client_in16* got = nullptr;
      ASSERT_EQ(decode(xdr_server_to_client_in16, c.hex, &got), static_cast<int>(c.hex.size() / 2));
      ASSERT_NE(got, nullptr);
      ASSERT_NE(got->record, nullptr);
      EXPECT_STREQ(got->host, c.host);
      EXPECT_EQ(got->program, 0x20000001);
      EXPECT_EQ(got->version, c.version);
      EXPECT_EQ(got->procedure, c.procedure);
      EXPECT_EQ(got->function_code, c.code);
      EXPECT_EQ(*static_cast<uint32_t*>(got->record), c.handle);
      EXPECT_EQ(release(xdr_server_to_client_in16, &got), 1);
      EXPECT_EQ(got, nullptr);
    } else {
      client_to_server_in16 h{c.host, 0x20000001, c.version, c.procedure, 0, c.code,
                              static_cast<uint32_t>(function_code_function(c.code)), &handle};
      client_to_server_in16* hp = &h;
      EXPECT_EQ(encode(xdr_client_to_server_in16, &hp), c.hex);
      client_to_server_in16* got = nullptr;
      ASSERT_EQ(decode(xdr_client_to_server_in16, c.hex, &got), static_cast<int>(c.hex.size() / 2));
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(got->function, 1u);
      EXPECT_EQ(*static_cast<uint32_t*>(got->record), c.handle);
      EXPECT_EQ(release(xdr_client_to_server_in16, &got), 1);
      EXPECT_EQ(got, nullptr);
    }
  }
}

TEST(Envelopes, ResultDescriptors) {
  EnvelopeEntries entries;
  int result[2] = {0, 7};
  server_to_client_out16 d{0, 0x000A0001, result};
  server_to_client_out16* dp = &d;
  EXPECT_EQ(encode(xdr_server_to_client_out16, &dp), "00000000" "000a0001" "00000000" "00000007");
  EXPECT_EQ(d.function_code, 1) << "the code is reduced to the function once marshalled";

  client_to_server_out16 c{0, 1, result};
  client_to_server_out16* cp = &c;
  EXPECT_EQ(encode(xdr_client_to_server_out16, &cp), "00000000" "00000001" "00000000" "00000007");

  // A set error flag carries nothing else: decoding reads one word and
  // leaves the record alone.
  int untouched[2] = {5, 6};
  server_to_client_out16 e{0, 0, untouched};
  server_to_client_out16* ep = &e;
  EXPECT_EQ(decode(xdr_server_to_client_out16, "00000003" "00000001" "00000000" "00000009", &ep), 4);
  EXPECT_EQ(e.error, 3);
  EXPECT_EQ(untouched[0], 5);
  EXPECT_EQ(untouched[1], 6);
  e.error = 1;
  EXPECT_EQ(encode(xdr_server_to_client_out16, &ep), "00000001");

  // Null envelope and record: both allocated, both released.
  server_to_client_out16* got = nullptr;
  ASSERT_EQ(decode(xdr_server_to_client_out16, "00000000" "00000001" "fffffffe" "0000002a", &got), 16);
  ASSERT_NE(got, nullptr);
  ASSERT_NE(got->record, nullptr);
  EXPECT_EQ(static_cast<int*>(got->record)[0], -2);
  EXPECT_EQ(static_cast<int*>(got->record)[1], 42);
  EXPECT_EQ(release(xdr_server_to_client_out16, &got), 1);
  EXPECT_EQ(got, nullptr);
  client_to_server_out16* cgot = nullptr;
  ASSERT_EQ(decode(xdr_client_to_server_out16, "00000000" "000a0001" "00000000" "00000001", &cgot), 16);
  EXPECT_EQ(static_cast<int*>(cgot->record)[1], 1);
  EXPECT_EQ(release(xdr_client_to_server_out16, &cgot), 1);
  EXPECT_EQ(cgot, nullptr);
}

TEST(Envelopes, RefusalsFromTheWireAndTheCaller) {
  EnvelopeEntries entries;
  LogToFile log;
  log.route(1, 0);
  struct Case {
    const char* what;
    zel_xdr_proc routine;
    std::string hex;
    const char* logged;
  };
  const Case cases[] = {
      {"type index above the table", xdr_server_to_client_in16,
       "00000000" "20000001" "00000000" "00000000" "00000000" "00150001" "0000002a",
       "type index too large 21"},
      {"entry never set up", xdr_server_to_client_in16,
       "00000000" "20000001" "00000000" "00000000" "00000000" "00050001" "0000002a",
       "no dispatcher for type index 5"},
      {"result of an unknown type index", xdr_server_to_client_out16,
       "00000000" "00ff0001" "00000000" "00000000", "type index too large 255"},
      {"host longer than 256", xdr_server_to_client_in16, "00000101", nullptr},
      {"body cut short", xdr_client_to_server_out16, "00000000" "00000001" "00000000", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    void* got = nullptr;
    EXPECT_EQ(decode(c.routine, c.hex, &got), -1);
    if (c.logged != nullptr) {
      EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
    }
    // A failed decode leaves what it allocated to the caller's free.
    EXPECT_EQ(release(c.routine, &got), 1);
  }
  server_to_client_in16* none = nullptr;
  EXPECT_EQ(encode(xdr_server_to_client_in16, &none), "fail");
  EXPECT_NE(log.text().find("xdr_server_to_client_in16: Cannot encode into null"), std::string::npos);
  EXPECT_EQ(release(xdr_server_to_client_in16, &none), 1) << "nothing to free";

  EXPECT_EQ(xdr_server_to_client_in16top(99), xdr_server_to_client_in16);
  EXPECT_EQ(xdr_server_to_client_out16top(0), xdr_server_to_client_out16);
  EXPECT_EQ(xdr_client_to_server_in16top(3), xdr_client_to_server_in16);
  EXPECT_EQ(xdr_client_to_server_out16top(3), xdr_client_to_server_out16);
}

TEST(Envelopes, SessionOpenRequest) {
  char text[] = "ab";
  struct Case {
    int kind;
    char* text;
    std::string hex;
  };
  const Case cases[] = {
      {-1, nullptr, "ffffffff"},
      {-1, text, "ffffffff"},
      {-2, text, "fffffffe" "00000002" "61620000"},
      {-3, text, "fffffffd" "00000002" "61620000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    session_open_request r{c.kind, c.text};
    session_open_request* rp = &r;
    EXPECT_EQ(encode(xdr_session_open_request, &rp), c.hex);
    session_open_request* got = nullptr;
    ASSERT_EQ(decode(xdr_session_open_request, c.hex, &got), static_cast<int>(c.hex.size() / 2));
    EXPECT_EQ(got->kind, c.kind);
    if (c.kind == -1) {
      EXPECT_EQ(got->text, nullptr);
    } else {
      EXPECT_STREQ(got->text, "ab");
    }
    EXPECT_EQ(release(xdr_session_open_request, &got), 1);
    EXPECT_EQ(got, nullptr);
  }
  session_open_request* got = nullptr;
  EXPECT_EQ(decode(xdr_session_open_request, "fffffffe" "00000105", &got), -1)
      << "a text above 260 characters";
  EXPECT_EQ(release(xdr_session_open_request, &got), 1);
}

// Packet headers: the request id travels from comm_version 2 on; a type-1
// address takes 48 bytes, types 0 and 2 take 8.
TEST(CommPacketHeader, AllThreeDirections) {
  const PeerChannelAddress none{1, PEER_ADDRESS_UNINITIALIZED, 0, 0, {}, 0};
  const PeerChannelAddress pipes{1, PEER_ADDRESS_ANON_PIPES, 0, 0, {}, 0};
  const PeerChannelAddress rpc{1, PEER_ADDRESS_ONC_RPC, 0x40000123, 2, {127, 0, 0, 1, 0, 0, 0, 0x80}, 4};
  const std::string rpc_hex =
      "00000001" "00000001" "40000123" "00000002"
      "0000007f" "00000000" "00000000" "00000001" "00000000" "00000000" "00000000" "ffffff80";
  struct Case {
    const char* what;
    int comm_version;
    PeerChannelAddress first, second;
    std::string hex;
  };
  const std::string head = "00000000" "0000000a" "00000003" "00000000" "00000003";
  const std::string sid = "00000001" "00000002" "0100007f" "fffffffe";
  const Case cases[] = {
      {"VER_2_0 over ONC RPC", 2, rpc, none,
       "00000002" + head + "00000063" "00000001" + rpc_hex + "00000001" "00000000" + sid},
      {"comm_version 1: no request id", 1, rpc, rpc,
       "00000001" + head + "00000001" + rpc_hex + rpc_hex + sid},
      {"pipes", 2, pipes, none,
       "00000002" + head + "00000063" "00000001" "00000001" "00000002" "00000001" "00000000" + sid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    session_transmit_data h{c.comm_version, 0, 10, 3, 0, 3, 99, 1, c.first, c.second,
                            {1, 2, 0x0100007f, 0xfffffffeu}};
    char buffer[256];
    XDR x;
    xdrmem_create(&x, buffer, sizeof buffer, XDR_ENCODE);
    ASSERT_EQ(xdr_session_transmit_data(&x, &h), 1);
    EXPECT_EQ(hex_of(buffer, xdr_getpos(&x)), c.hex);
    EXPECT_EQ(c.hex.size() / 2, (c.comm_version == 2 ? 32u : 28u) +
                                    (c.first.address_type == 1 ? 48u : 8u) +
                                    (c.second.address_type == 1 ? 48u : 8u) + 16u);

    std::vector<char> in = bytes_of(c.hex);
    session_transmit_data got;
    std::memset(&got, 0x5a, sizeof got);
    xdrmem_create(&x, in.data(), static_cast<u_int>(in.size()), XDR_DECODE);
    ASSERT_EQ(xdr_session_transmit_data(&x, &got), 1);
    EXPECT_EQ(xdr_getpos(&x), in.size());
    EXPECT_EQ(got.request_id, c.comm_version == 2 ? 99 : 0);
    EXPECT_EQ(got.program, 10);
    EXPECT_EQ(got.data_kind, 3);
    EXPECT_EQ(got.may_return_callback, 1);
    EXPECT_EQ(got.request_address.address_type, c.first.address_type);
    EXPECT_EQ(got.mm_address.address_type, c.second.address_type);
    EXPECT_EQ(got.session.word2, 0x0100007f);
    EXPECT_EQ(got.session.word3, 0xfffffffeu);
    if (c.first.address_type == 1) {
      EXPECT_EQ(peer_channel_address_match(got.request_address, c.first), 1);
    }
    x.x_op = XDR_FREE;
    EXPECT_EQ(xdr_session_transmit_data(&x, &got), 1);
  }
}

TEST(CommPacketHeader, CutShortNamesTheField) {
  LogToFile log;
  log.route(1, 2);
  const std::string whole =
      "00000002" "00000000" "00000000" "00000001" "00000000" "00000000" "00000005" "00000000"
      "00000001" "00000002" "00000001" "00000002" "00000001" "00000000" "00000001" "00000002"
      "00000003" "00000004";
  struct Case {
    int words;
    const char* logged;
  };
  const Case cases[] = {
      {0, "xdr_enum (comm_version) failed"}, {1, "xdr_int (reserved) failed"},
      {2, "xdr_int 1 failed"}, {3, "xdr_int 2 failed"}, {4, "xdr_int 3 failed"},
      {5, "xdr_int 4  failed"}, {6, "xdr_int of id  failed"}, {7, "xdr_int 5 failed"},
      {9, "xdr_PeerChannelAddress1 failed"}, {11, "xdr_PeerChannelAddress2 failed"},
      {14, "xdr_Session_Id failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    std::vector<char> in = bytes_of(whole.substr(0, static_cast<size_t>(c.words) * 8));
    session_transmit_data got{};
    XDR x;
    xdrmem_create(&x, in.data(), static_cast<u_int>(in.size()), XDR_DECODE);
    EXPECT_EQ(xdr_session_transmit_data(&x, &got), 0);
    EXPECT_NE(log.text().find(std::string("xdr_session_transmit_data: ") + c.logged), std::string::npos)
        << log.text();
  }
  std::vector<char> in = bytes_of(whole);
  session_transmit_data got{};
  XDR x;
  xdrmem_create(&x, in.data(), static_cast<u_int>(in.size()), XDR_DECODE);
  EXPECT_EQ(xdr_session_transmit_data(&x, &got), 1) << "the whole header decodes";
}

// A version-0 caller is known by the host and program its header names.
TEST(Envelopes, CallHeaderNamesAVersionZeroCaller) {
  EnvelopeEntries entries;
  reset_all_peers();
  const PeerChannelAddress none{};
  peer_handle caller;
  ASSERT_EQ(add_peer("old", 1, 0, 0, 0, none, 0, &caller), 1);
  const PeerChannelAddress request{0, PEER_ADDRESS_ONC_RPC, 0x20000001, 1, {127, 0, 0, 1}, 4};
  ASSERT_EQ(set_peer_out_request_address(caller, request), 1);
  const peer_handle other{caller.array_index + 1, 5};
  char loopback[] = "127.0.0.1";
  char elsewhere[] = "127.0.0.2";
  struct Case {
    const char* what;
    char* host;
    int program;
    peer_handle before;
    int expected_row;
  };
  const Case cases[] = {
      {"host and program of a known peer", loopback, 0x20000001, kNoPeer, caller.array_index},
      {"another program", loopback, 0x20000002, kNoPeer, -1},
      {"another host", elsewhere, 0x20000001, kNoPeer, -1},
      {"a VER_2_0 header names no host", g_empty, 0x20000001, kNoPeer, -1},
      {"a known last caller stays", loopback, 0x20000001, other, other.array_index},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_last_caller(c.before);
    uint32_t handle = 1;
    server_to_client_in16 h{c.host, c.program, 1, 0x00000001, 0, 1, &handle};
    server_to_client_in16* hp = &h;
    const std::string hex = encode(xdr_server_to_client_in16, &hp);
    server_to_client_in16* got = nullptr;
    ASSERT_GT(decode(xdr_server_to_client_in16, hex, &got), 0);
    EXPECT_EQ(get_last_caller().array_index, c.expected_row);
    release(xdr_server_to_client_in16, &got);
  }
  clear_last_caller();
  reset_all_peers();
}

// ---- Comm packets: header and body through the generators of program 0 ------

// The runtime state a packet is checked against, set for one case and
// restored afterwards.
class PacketWorld {
 public:
  PacketWorld(int mode, const Session_Id* current, int stack_request_id) : mode_(get_msg_module_mode()) {
    generator_registry_reset();
    register_xdr_gen_fcn_req(0, 0, xdr_server_to_client_in16top);
    register_xdr_gen_fcn_reply(0, 0, xdr_server_to_client_out16top);
    set_msg_module_mode(mode);
    clear_current_session();
    if (current != nullptr) set_current_session(*current);
    session_stack_clear();
    if (stack_request_id >= 0) {
      SessionStackEntry top{};
      top.request_id = stack_request_id;
      session_stack_push(top);
    }
    reset_all_peers();
    clear_last_caller();
  }
  ~PacketWorld() {
    set_msg_module_mode(mode_);
    clear_current_session();
    session_stack_clear();
    reset_all_peers();
    clear_last_caller();
    generator_registry_reset();
  }
  PacketWorld(const PacketWorld&) = delete;
  PacketWorld& operator=(const PacketWorld&) = delete;

 private:
  EnvelopeEntries entries_;
  int mode_;
};

// comm_version 2, program 0, function 1, version 0; kind and request id
// follow; may_return_callback 1; two uninitialised addresses; then the id.
std::string packet_head(const char* kind, const char* id, const char* sid) {
  return std::string("00000002" "00000000" "00000000" "00000001" "00000000") + kind + id + "00000001" +
         "00000001" "00000000" "00000001" "00000000" + sid;
}
const char* const kSid = "00000001" "00000002" "00000003" "00000004";
const char* const kOtherSid = "00000001" "00000002" "00000003" "00000005";
const char* const kRequestBody =
    "00000000" "20000001" "00000000" "00000000" "00000000" "00000001" "0000002a";
const char* const kReplyBody = "00000000" "00000001" "00000000" "00000007";

TEST(CommPacket, DecodesBySessionStackAndKind) {
  LogToFile log;
  log.route(1, 0);
  const Session_Id sid{1, 2, 3, 4};
  const Session_Id pipes{1, 1, 1, 1};
  struct Case {
    const char* what;
    int mode;
    const Session_Id* current;
    int stack_id;  // -1: empty stack
    std::string hex;
    int ok;
    int kind_after;
    int body_bytes;  // read after the 64-byte header
    const char* logged;
  };
  const Case cases[] = {
      {"request", 1, &sid, -1, packet_head("00000000", "00000007", kSid) + kRequestBody, 1, 0, 28, nullptr},
      {"reply", 1, &sid, -1, packet_head("00000001", "00000007", kSid) + kReplyBody, 1, 1, 16, nullptr},
      {"acknowledgement: no body", 1, &sid, -1, packet_head("00000002", "00000007", kSid), 1, 2, 0, nullptr},
      {"aborted reply: no body", 1, &sid, -1, packet_head("00000004", "00000007", kSid), 1, 4, 0, nullptr},
      {"another session: skipped unread", 1, &sid, -1, packet_head("00000000", "00000007", kOtherSid) + kRequestBody,
       1, 5, 0, "SID mismatch skipping record"},
      {"no session, message module mode 2: adopted", 2, nullptr, -1,
       packet_head("00000000", "00000007", kSid) + kRequestBody, 1, 0, 28, "set current SID from p_packet"},
      {"no session otherwise: nothing matches", 1, nullptr, -1,
       packet_head("00000000", "00000007", kSid) + kRequestBody, 1, 5, 0, "not in any session?!"},
      {"pipes session 1.1.1.1 takes any", 3, &pipes, -1, packet_head("00000000", "00000007", kOtherSid) + kRequestBody,
       1, 0, 28, "Skipping SID check"},
      {"deferred reply with id 0: whatever the stack", 1, &sid, -1,
       packet_head("00000003", "00000000", kSid) + kReplyBody, 1, 3, 16, nullptr},
      {"deferred reply to the request on top", 1, &sid, 9, packet_head("00000003", "00000009", kSid) + kReplyBody, 1,
       3, 16, "incoming id = 9 stack request_id= 9"},
      {"deferred reply to another request", 1, &sid, 8, packet_head("00000003", "00000009", kSid) + kReplyBody, 1, 5,
       0, "ID mismatch skipping record"},
      {"deferred reply, empty stack", 1, &sid, -1, packet_head("00000003", "00000009", kSid) + kReplyBody, 1, 5, 0,
       "Empty stack!"},
      {"data_kind 6 from the wire", 1, &sid, -1, packet_head("00000006", "00000007", kSid), 0, 6, 0,
       "Unknown value of data_kind 6"},
      {"data_kind 5 from the wire", 1, &sid, -1, packet_head("00000005", "00000007", kSid), 0, 5, 0,
       "Unknown value of data_kind 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PacketWorld world(c.mode, c.current, c.stack_id);
    server_to_client_in16* request = nullptr;
    server_to_client_out16* reply = nullptr;
    comm17_packet packet{};
    packet.request_body = &request;
    packet.reply_body = &reply;
    std::vector<char> in = bytes_of(c.hex);
    XDR x;
    xdrmem_create(&x, in.data(), static_cast<u_int>(in.size()), XDR_DECODE);
    EXPECT_EQ(xdr_comm17_packet(&x, &packet), c.ok);
    EXPECT_EQ(packet.header.data_kind, c.kind_after);
    if (c.ok == 1) {
      EXPECT_EQ(xdr_getpos(&x), 64u + static_cast<u_int>(c.body_bytes));
    }
    if (c.logged != nullptr) {
      EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
    }
    if (c.kind_after == 0 && c.ok == 1) {
      ASSERT_NE(request, nullptr);
      EXPECT_EQ(*static_cast<uint32_t*>(request->record), 42u);
      // The same packet encodes to the same bytes, and frees its body.
      char out[256];
      XDR e;
      xdrmem_create(&e, out, sizeof out, XDR_ENCODE);
      ASSERT_EQ(xdr_comm17_packet(&e, &packet), 1);
      EXPECT_EQ(hex_of(out, xdr_getpos(&e)), c.hex);
    }
    if (c.kind_after == 1 || (c.kind_after == 3 && c.ok == 1)) {
      ASSERT_NE(reply, nullptr);
      EXPECT_EQ(static_cast<int*>(reply->record)[1], 7);
    }
    XDR f{};
    f.x_op = XDR_FREE;
    EXPECT_EQ(xdr_comm17_packet(&f, &packet), 1);
    if (c.kind_after <= 3 && c.ok == 1 && c.body_bytes > 0) {
      EXPECT_EQ(request, nullptr);
      EXPECT_EQ(reply, nullptr);
    }
    std::free(request);  // what a skipped packet never decoded stays null
    std::free(reply);
  }
}

TEST(CommPacket, SenderBecomesTheLastCaller) {
  const Session_Id sid{1, 2, 3, 4};
  PacketWorld world(1, &sid, -1);
  const PeerChannelAddress none{};
  peer_handle sender;
  ASSERT_EQ(add_peer("sender", 1, 2, 0, 0, none, 0, &sender), 1);
  const PeerChannelAddress request{1, PEER_ADDRESS_ONC_RPC, 0x40000123, 2, {127, 0, 0, 1}, 4};
  ASSERT_EQ(set_peer_out_request_address(sender, request), 1);
  // comm_version 1 (no request id), an acknowledgement from that address.
  const std::string hex = std::string("00000001" "00000000" "00000000" "00000001" "00000000" "00000002") +
                          "00000000" "00000001" "00000001" "40000123" "00000002"
                          "0000007f" "00000000" "00000000" "00000001" "00000000" "00000000" "00000000" "00000000"
                          "00000001" "00000000" + kSid;
  std::vector<char> in = bytes_of(hex);
  comm17_packet packet{};
  XDR x;
  xdrmem_create(&x, in.data(), static_cast<u_int>(in.size()), XDR_DECODE);
  ASSERT_EQ(xdr_comm17_packet(&x, &packet), 1);
  EXPECT_EQ(get_last_caller().array_index, sender.array_index);
  int version = -1;
  ASSERT_EQ(get_peer_comm_version(sender, &version), 1);
  EXPECT_EQ(version, 1) << "the packet's comm version";

  // Unknown interfaces are refused, with the numbers in the log.
  LogToFile log;
  log.route(1, 2);
  const std::string unknown = std::string("00000002" "00000000" "00000063" "00000001" "00000000" "00000000") +
                              "00000007" "00000001" "00000001" "00000000" "00000001" "00000000" + kSid + kRequestBody;
  in = bytes_of(unknown);
  xdrmem_create(&x, in.data(), static_cast<u_int>(in.size()), XDR_DECODE);
  EXPECT_EQ(xdr_comm17_packet(&x, &packet), 0);
  EXPECT_NE(log.text().find("Request data - unknown product interface number/version (compatibility mismatch?) 99 / 0"),
            std::string::npos)
      << log.text();
  XDR n{};
  n.x_op = XDR_ENCODE;
  EXPECT_EQ(xdr_comm17_packet(&n, nullptr), 0);
  EXPECT_NE(log.text().find("xdr_comm17_packet: NULL packet"), std::string::npos);
}

}  // namespace
