// The connection table's accessors and the generator registry, over small
// real routines: a one-int request and a service that answers a status.
#include <gtest/gtest.h>

#include <string>

#include "conn_test_support.h"
#include "zelconn/zel_comm_log.h"
#include "zelconn/zel_conn_table.h"
#include "zelconn/zel_envelopes.h"
#include "zelconn/zel_peer_table.h"
#include "zelconn/zel_session_stack.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/xdr.h>

namespace {

using conntest::LogToFile;

// Tests the connection table, the registry of generators, the product services and the stored
// callers and peers. A generator maps a function number to an XDR routine or a service and answers
// null for numbers it does not know. The small routines here stand for an application: a request
// carries an int or a handle, and the reply carries a status and that value plus one, so 41 comes
// back as 42. The tables are global to the process, so tests reset them or put back what they
// changed, and steps within a test build on earlier ones.
int count_in(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

int one_int(XDR* xdrs, void* record) { return xdr_int(xdrs, static_cast<int*>(record)); }
// The record is two ints in a row; the second is not tried if the first fails.
int two_ints(XDR* xdrs, void* record) {
  int* r = static_cast<int*>(record);
  return xdr_int(xdrs, r) && xdr_int(xdrs, r + 1);
}
zel_xdr_proc requests(int function) { return function == 1 ? one_int : nullptr; }
zel_xdr_proc replies(int function) { return function == 1 ? two_ints : nullptr; }
// Knows function 2 instead of 1 and is a different pointer, so the tests can tell which
// registration is in force.
zel_xdr_proc other_requests(int function) { return function == 2 ? two_ints : nullptr; }

int answer_status(void* input, service_release_fn, service_release_context*, void** output,
                  service_output_release** release) {
  // Static because the caller reads the result after this function has returned. The null release
  // tells it that there is nothing to free.
  static int result[2];
  result[0] = 0;
  result[1] = *static_cast<int*>(input) + 1;
  *output = result;
  *release = nullptr;
  return 1;
}
service_fn services(int function) { return function == 1 ? answer_status : nullptr; }

TEST(ConnTable, EntriesByTypeIndex) {
  LogToFile log;
  // Enables level 2 for module 0, so the message about a bad index reaches the file.
  log.route(0, 2);
  rpc_table_reset();
  rpc_table_entry* first = get_rpc_table_entry16(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(get_rpc_table_entry16(20), first + 20) << "20 is the last entry";
  // The nearest index on either side of the valid range 0 to 20, and one far outside. The
  // accessors answer null or 0 for these.
  for (int bad : {21, -1, 1000}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(get_rpc_table_entry16(bad), nullptr);
    EXPECT_EQ(is_rpc_entry_initialized(bad), 0);
    EXPECT_EQ(set_rpc_entry_async_flag(bad, 1), 0);
    EXPECT_EQ(get_rpc_entry_async_flag(bad), 0);
  }
  EXPECT_NE(log.text().find("get_rpc_table_entry16: type index too large 21"), std::string::npos)
      << log.text();

  struct Magic {
    int value;
    int initialised;
  };
  // Only the exact value 321 marks an entry as initialised; its two neighbours and 0 do not.
  for (const Magic m : {Magic{0, 0}, Magic{321, 1}, Magic{320, 0}, Magic{322, 0}}) {
    SCOPED_TRACE(m.value);
    get_rpc_table_entry16(10)->magic = m.value;
    EXPECT_EQ(is_rpc_entry_initialized(10), m.initialised);
    EXPECT_EQ(is_rpc_entry_initialized(0), 0) << "entries are separate";
  }

  // The 0 is the old flag, not a sign of failure; a bad index gives the same answer.
  EXPECT_EQ(set_rpc_entry_async_flag(0, 1), 0);
  EXPECT_EQ(get_rpc_entry_async_flag(0), 1);
  EXPECT_EQ(get_rpc_entry_async_flag(10), 0);
  EXPECT_EQ(set_rpc_entry_async_flag(0, 0), 1) << "answers the old value";
  EXPECT_EQ(first->async_mode, 0);
  rpc_table_reset();
}

TEST(ConnTable, GeneratorsPerProgramAndVersion) {
  LogToFile log;
  log.route(1, 2);
  // Other tests fill the same registry, and the count of free slots further down needs it empty.
  generator_registry_reset();
  struct Step {
    const char* what;
    int kind;  // 0 request, 1 reply, 2 service
    int program;
    int version;
    bool null_generator;
    int expected;
  };
  // The rows run in order on one registry. A slot belongs to a program and version and has one
  // place for each kind: the first registration of a kind answers 1, a repeated one 0. A request,
  // a reply and a service for the same pair therefore share a single slot.
  const Step steps[] = {
      {"first request", 0, 0x20000001, 0, false, 1},
      {"second request of the pair", 0, 0x20000001, 0, false, 0},
      {"reply into the same slot", 1, 0x20000001, 0, false, 1},
      {"service into the same slot", 2, 0x20000001, 0, false, 1},
      {"second service of the pair", 2, 0x20000001, 0, false, 0},
      {"other version is another slot", 0, 0x20000001, 1, false, 1},
      {"null generator", 1, 0x20000002, 0, true, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    int got = 0;
    switch (s.kind) {
      case 0:
        got = register_xdr_gen_fcn_req(s.program, s.version,
                                       s.null_generator ? nullptr : (s.version ? other_requests : requests));
        break;
      case 1: got = register_xdr_gen_fcn_reply(s.program, s.version, s.null_generator ? nullptr : replies); break;
      default: got = register_svc_gen_fcn(s.program, s.version, s.null_generator ? nullptr : services); break;
    }
    EXPECT_EQ(got, s.expected);
  }
  // The first registration stays; the pairs do not mix.
  EXPECT_EQ(get_request_xdr_generator(0x20000001, 0), requests);
  EXPECT_EQ(get_request_xdr_generator(0x20000001, 1), other_requests);
  EXPECT_EQ(get_reply_xdr_generator(0x20000001, 0), replies);
  EXPECT_EQ(get_reply_xdr_generator(0x20000001, 1), nullptr);
  EXPECT_EQ(get_reply_xdr_generator(0x20000002, 0), nullptr) << "a null generator takes no slot";
  service_generator gen = service_fcn_generator(0x20000001, 0);
  ASSERT_EQ(gen, services);
  service_fn fn = gen(1);
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(gen(2), nullptr);
  int input = 41;
  void* output = nullptr;
  service_output_release* release = nullptr;
  service_release_context context{0x20000001, 0, 1, 2, 0};
  EXPECT_EQ(fn(&input, nullptr, &context, &output, &release), 1);
  EXPECT_EQ(static_cast<int*>(output)[1], 42);

  // Checked before the failing lookups, so that the two messages counted below can come from them
  // alone.
  EXPECT_EQ(log.text().find("Function not found"), std::string::npos);
  EXPECT_EQ(service_fcn_generator(0x20000001, 1), nullptr) << "slot without a service";
  EXPECT_EQ(service_fcn_generator(77, 0), nullptr) << "no slot";
  // A slot without a service and a missing slot are reported with the same message.
  EXPECT_EQ(count_in(log.text(), "service_fcn_generator: Function not found"), 2);

  // Two slots are used; ten more fit, the thirteenth pair is refused.
  for (int p = 0; p < 10; ++p) EXPECT_EQ(register_svc_gen_fcn(100 + p, 0, services), 1) << p;
  EXPECT_EQ(register_svc_gen_fcn(200, 0, services), 0);
  // Program 0x20000001 with version 1 has had a slot since its request was registered, so the
  // reply needs no new one.
  EXPECT_EQ(register_xdr_gen_fcn_reply(0x20000001, 1, replies), 1)
      << "a full registry still fills the used pairs";
  generator_registry_reset();
}

TEST(ConnTable, InitialisingTheAppInterfaceRegistersVersionZero) {
  LogToFile log;
  log.route(1, 2);
  generator_registry_reset();
  EXPECT_EQ(initialize_comm_app_interface(0x20000010, requests, replies, services), 1);
  EXPECT_EQ(get_request_xdr_generator(0x20000010, 0), requests);
  EXPECT_EQ(get_reply_xdr_generator(0x20000010, 0), replies);
  EXPECT_EQ(service_fcn_generator(0x20000010, 0), services);
  // The pair already has its three generators, so this call answers 0. The messages checked below
  // show that it tries all three registrations and does not stop at the first failure.
  EXPECT_EQ(initialize_comm_app_interface(0x20000010, other_requests, replies, services), 0);
  const std::string text = log.text();
  for (const char* line : {"register_xdr_gen_fcn_req failed", "register_xdr_gen_fcn_reply failed",
                           "register_svc_gen_fcn failed"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  // The refused call has not replaced the request generator.
  EXPECT_EQ(get_request_xdr_generator(0x20000010, 0), requests);
  generator_registry_reset();
}

// ---- Product services: a one-handle argument, a status-and-int result ----------

int handle_arg(XDR* xdrs, void* record, int) { return xdr_opaque_handle(xdrs, static_cast<uint32_t*>(record)); }
int status_int(XDR* xdrs, void* record, int) {
  int* r = static_cast<int*>(record);
  return xdr_int(xdrs, r) && xdr_int(xdrs, r + 1);
}

int g_result_record[2];
// The reply that serve_handle returns. It points to the record above, which holds the status and
// then the value.
server_to_client_out16 g_result{0, 0, g_result_record};
// Starts at -1, which is neither of the two expected answers, so a service that never ran would
// show.
int g_in_service_seen = -1;
// Starts as a non-null pointer, so finding null later proves that note_release was called, and
// called with null.
void* g_released_input = &g_result;

// Serves both header kinds: the handle sits behind word 6 (API) or 7 (callback).
template <typename Header>
void* serve_handle(void* header) {
  // Sampled while the service is running, because the mark is gone again once the call has
  // returned.
  g_in_service_seen = client_service_running();
  g_result_record[0] = 0;
  // The record behind the header is the decoded handle, 41 in this test, which makes the value 42.
  g_result_record[1] = static_cast<int>(*static_cast<uint32_t*>(static_cast<Header*>(header)->record)) + 1;
  return &g_result;
}
void note_release(void* input, service_release_context*) { g_released_input = input; }

// Encodes a header and decodes it into fresh memory, as the receiver does.
template <typename Header>
Header* received(zel_xdr_proc routine, Header sent) {
  char buffer[128];
  XDR x;
  xdrmem_create(&x, buffer, sizeof buffer, XDR_ENCODE);
  // The routines take the address of a record pointer, for encoding as well as for decoding.
  Header* sp = &sent;
  if (!routine(&x, &sp)) return nullptr;
  // With a null pointer the decoder allocates the header itself. The caller then owns it and has
  // to free it with the same routine under XDR_FREE.
  Header* got = nullptr;
  // xdr_getpos is evaluated before the stream is set up again, so the decoder sees just the bytes
  // that were encoded.
  xdrmem_create(&x, buffer, xdr_getpos(&x), XDR_DECODE);
  return routine(&x, &got) ? got : nullptr;
}

TEST(ConnTable, ProductServicesServeTheirTableRows) {
  rpc_table_reset();
  char host[] = "";
  uint32_t handle = 41;
  for (int client_side : {0, 1}) {
    SCOPED_TRACE(client_side);
    // Row 0 has no routine and row 1 serves the handle, in the header type that fits the side.
    const product_service_row rows[] = {{nullptr},
                                        {client_side ? serve_handle<server_to_client_in16>
                                                     : serve_handle<client_to_server_in16>}};
    // The entries only point to rows, which lasts for one pass of the outer loop, so they are
    // filled again in each pass. Entry 0 is used by the client side and entry 10 by the server
    // side.
    for (int t : {0, 10}) {
      rpc_table_entry* e = get_rpc_table_entry16(t);
      e->descriptor = rows;
      // The number of rows; it is the limit that makes gen(2) answer null.
      e->descriptor_value = 2;
      e->api_args = e->callback_args = handle_arg;
      e->api_result = e->callback_result = status_int;
      // Record sizes in bytes: 4 for the one handle, 8 for the status and the int.
      e->api_args_size = e->callback_args_size = 4;
      e->api_result_size = e->callback_result_size = 8;
    }
    // On the server side the upper half of the code is the type index and the lower half the row:
    // (10 << 16) | 1 is 655361, entry 10 and row 1. On the client side plain 1 means entry 0 and
    // row 1.
    const int code = client_side ? 1 : (10 << 16) | 1;
    void* header = client_side
        ? static_cast<void*>(received(xdr_server_to_client_in16,
                                      server_to_client_in16{host, 0, 0, 0, 0, code, &handle}))
        : static_cast<void*>(received(xdr_client_to_server_in16,
                                      client_to_server_in16{host, 0, 0, 0, 0, code, 1, &handle}));
    ASSERT_NE(header, nullptr);

    service_generator gen = product_service_generator(0, client_side);
    ASSERT_NE(gen, nullptr);
    EXPECT_EQ(gen(2), nullptr) << "beyond the table's rows";
    EXPECT_EQ(gen(-1), nullptr);
    service_fn fn = gen(1);
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(product_service_selected(0, client_side), 1);
    void* output = nullptr;
    // Filled in by a successful call. From then on it is responsible for the header, so the test
    // must not free the header itself.
    service_output_release* release = nullptr;
    service_release_context context{client_side ? 0 : 10, 0, 1, 0, 0};
    ASSERT_EQ(fn(header, note_release, &context, &output, &release), 1);
    // The release function runs for the context alone. The input has to outlive the call because
    // it is freed later through the output's release.
    EXPECT_EQ(g_released_input, nullptr) << "the context goes, the input stays";
    EXPECT_EQ(g_in_service_seen, client_side) << "only the client side of type index 0 says so";
    // The mark must be cleared when the service is done, or later calls would look as if they came
    // from inside it.
    EXPECT_EQ(client_service_running(), 0);
    EXPECT_EQ(output, &g_result);
    // serve_handle never sets the code, so it must have been copied from the request header.
    EXPECT_EQ(g_result.function_code, code) << "the header's function code";
    EXPECT_EQ(g_result_record[1], 42);
    ASSERT_NE(release, nullptr);
    release->release(release, output);  // frees the header: the leak check sees it

    // A row without a routine serves nothing; the header stays the caller's.
    header = client_side
        ? static_cast<void*>(received(xdr_server_to_client_in16,
                                      server_to_client_in16{host, 0, 0, 0, 0, code, &handle}))
        : static_cast<void*>(received(xdr_client_to_server_in16,
                                      client_to_server_in16{host, 0, 0, 0, 0, code, 1, &handle}));
    // The generator still hands out a function for a row without a routine; the refusal comes when
    // that function is called.
    fn = gen(0);
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(header, note_release, &context, &output, &release), 0);
    XDR x{};
    // Freeing needs no buffer, only the operation, so the rest of the stream can stay zero.
    x.x_op = XDR_FREE;
    EXPECT_EQ(client_side ? xdr_server_to_client_in16(&x, &header) : xdr_client_to_server_in16(&x, &header), 1);
  }
  // Entry 3 was not filled after the reset, so there is no table to serve from.
  EXPECT_EQ(product_service_generator(3, 0), nullptr);
  EXPECT_EQ(product_service_selected(-1, 0), -1);
  rpc_table_reset();
}

TEST(ConnTable, CallStateSettersAnswerTheOldValue) {
  // A value other than success first, so that the second round shows a real change.
  set_comm_status(COM_SES_TIMEOUT_ERR);
  int status = -1;
  EXPECT_EQ(get_comm_status(&status), 1);
  EXPECT_EQ(status, COM_SES_TIMEOUT_ERR);
  set_comm_status(COM_SES_SUCCESS);
  EXPECT_EQ(get_comm_status(&status), 1);
  EXPECT_EQ(status, COM_SES_SUCCESS);
  struct Flag {
    int (*set)(int);
    int (*get)();
  };
  // Both flags are expected to start at 0 and are left at 0. Each setter answers the previous
  // value, so a caller can restore it afterwards.
  for (const Flag& f : {Flag{set_calls_suppressed, get_calls_suppressed}, Flag{set_use_stored_caller, use_stored_caller}}) {
    EXPECT_EQ(f.set(1), 0);
    EXPECT_EQ(f.get(), 1);
    EXPECT_EQ(f.set(0), 1);
    EXPECT_EQ(f.get(), 0);
  }
}

TEST(ConnTable, StoredCallersAndServerPeers) {
  // Callers stored by earlier tests would break the check that nothing is stored.
  rpc_callers_reset();
  const peer_handle a{3, 7001};
  const peer_handle b{4, 7002};
  // An index of -1 marks an empty place; an index outside the table, such as 21 below, gives the
  // same answer.
  EXPECT_EQ(get_stored_caller(0).array_index, -1) << "nothing stored";
  set_current_caller(a, 0);
  set_current_caller(b, 20);
  set_current_caller(b, 21);  // outside: ignored
  EXPECT_EQ(get_stored_caller(0).auth_key, 7001);
  EXPECT_EQ(get_stored_caller(20).auth_key, 7002);
  EXPECT_EQ(get_stored_caller(21).array_index, -1);

  struct Place {
    int type_index, server_index, stored;
  };
  // Valid places have a type index of 0 to 19 and a server index of 0 to 63. The last two valid
  // values are tried together, then each limit is passed on its own. Type index 20 is refused here
  // although it can store a caller.
  const Place places[] = {{0, 0, 1}, {19, 63, 1}, {20, 0, 0}, {0, 64, 0}, {-1, 0, 0}, {0, -1, 0}};
  for (const Place& p : places) {
    SCOPED_TRACE(testing::Message() << p.type_index << "/" << p.server_index);
    // Derived from the place, so no two rows share a handle: 19/63 gives index 29 and key 163.
    const peer_handle h{p.type_index + 10, p.server_index + 100};
    EXPECT_EQ(RpcServerPeerTableSet(p.type_index, p.server_index, h), p.stored);
    EXPECT_EQ(rpc_server_peer(p.type_index, p.server_index).auth_key, p.stored ? h.auth_key : -1);
    // -5 is no valid place, so the values checked below must have been written by the lookup.
    int t = -5, s = -5;
    // The search in the other direction, from the handle to its place; a refused handle must not
    // be found.
    EXPECT_EQ(rpc_server_peer_place(h, &t, &s), p.stored);
    if (p.stored) {
      EXPECT_EQ(t, p.type_index);
      EXPECT_EQ(s, p.server_index);
    }
  }
  int t = 0, s = 0;
  EXPECT_EQ(rpc_server_peer_place(kNoPeer, &t, &s), 0) << "an empty place is nobody's";

  // The caller of the request being served is a registered server: its
  // record's state is what the argument dispatcher hands on.
  const peer_handle server{12, 105};
  // Registers the handle at type index 2 and server index 5, the record whose state is changed
  // below.
  ASSERT_EQ(RpcServerPeerTableSet(2, 5, server), 1);
  rpc_table_entry* entry = get_rpc_table_entry16(2);
  ASSERT_NE(entry, nullptr);
  // The record belongs to the shared table, so its state is put back at the end.
  const int kept = entry->servers[5].state;
  entry->servers[5].state = 7;
  int state = -1;
  clear_last_caller();
  EXPECT_EQ(rpc_current_server_state(&state), 0) << "no call being served";
  // a was stored as a caller but never registered as a server, so there is no record to take a
  // state from.
  set_last_caller(a);
  EXPECT_EQ(rpc_current_server_state(&state), 0) << "a caller that is no server";
  set_last_caller(server);
  // The last caller's handle is looked up among the registered servers, which leads to place 2/5
  // and its state 7.
  EXPECT_EQ(rpc_current_server_state(&state), 1);
  EXPECT_EQ(state, 7);
  clear_last_caller();
  entry->servers[5].state = kept;
  rpc_callers_reset();
}

}  // namespace
