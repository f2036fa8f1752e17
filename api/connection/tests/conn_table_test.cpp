// The connection table's accessors and the generator registry, over small
// real routines: a one-int request and a service that answers a status.
#include <gtest/gtest.h>

#include <string>

#include "conn_test_support.h"
#include "zelapi/zel_comm_log.h"
#include "zelapi/zel_conn_table.h"

namespace {

using conntest::LogToFile;

int count_in(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

int one_int(XDR* xdrs, void* record) { return xdr_int(xdrs, static_cast<int*>(record)); }
int two_ints(XDR* xdrs, void* record) {
  int* r = static_cast<int*>(record);
  return xdr_int(xdrs, r) && xdr_int(xdrs, r + 1);
}
zel_xdr_proc requests(int function) { return function == 1 ? one_int : nullptr; }
zel_xdr_proc replies(int function) { return function == 1 ? two_ints : nullptr; }
zel_xdr_proc other_requests(int function) { return function == 2 ? two_ints : nullptr; }

int answer_status(void* input, service_release_fn, service_release_context*, void** output,
                  service_output_release** release) {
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
  log.route(0, 2);
  rpc_table_reset();
  rpc_table_entry* first = get_rpc_table_entry16(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(get_rpc_table_entry16(20), first + 20) << "20 is the last entry";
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
  for (const Magic m : {Magic{0, 0}, Magic{321, 1}, Magic{320, 0}, Magic{322, 0}}) {
    SCOPED_TRACE(m.value);
    get_rpc_table_entry16(10)->magic = m.value;
    EXPECT_EQ(is_rpc_entry_initialized(10), m.initialised);
    EXPECT_EQ(is_rpc_entry_initialized(0), 0) << "entries are separate";
  }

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
  generator_registry_reset();
  struct Step {
    const char* what;
    int kind;  // 0 request, 1 reply, 2 service
    int program;
    int version;
    bool null_generator;
    int expected;
  };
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

  EXPECT_EQ(log.text().find("Function not found"), std::string::npos);
  EXPECT_EQ(service_fcn_generator(0x20000001, 1), nullptr) << "slot without a service";
  EXPECT_EQ(service_fcn_generator(77, 0), nullptr) << "no slot";
  EXPECT_EQ(count_in(log.text(), "service_fcn_generator: Function not found"), 2);

  // Two slots are used; ten more fit, the thirteenth pair is refused.
  for (int p = 0; p < 10; ++p) EXPECT_EQ(register_svc_gen_fcn(100 + p, 0, services), 1) << p;
  EXPECT_EQ(register_svc_gen_fcn(200, 0, services), 0);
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
  EXPECT_EQ(initialize_comm_app_interface(0x20000010, other_requests, replies, services), 0);
  const std::string text = log.text();
  for (const char* line : {"register_xdr_gen_fcn_req failed", "register_xdr_gen_fcn_reply failed",
                           "register_svc_gen_fcn failed"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(get_request_xdr_generator(0x20000010, 0), requests);
  generator_registry_reset();
}

}  // namespace
