// Every generated stub carried below call_client: the peer's place is taken
// by the oracle's bytes. The argument record goes out through the dispatch
// the connection runtime holds for the session and must give the oracle's
// request bytes; the oracle's reply comes back through the result dispatch
// into the stub's own record, and the outputs the caller receives must
// encode to that reply again. A reply cut short fails the call with -11,
// writes no output and leaves nothing behind (LeakSanitizer watches).
#include <gtest/gtest.h>

#include <map>

#include "xdr_check_support.h"
#include "zel_gen_stub_runs.h"
#include "zel_gen_stubs.h"
#include "zelapi/zel_api.h"
#include "zelapi/zel_launcher_api.h"
#include "zelconn/zel_conn_table.h"
#include "zelconn/zel_engine.h"
#include "zelconn/zel_session_stack.h"
#include "zelmarshal/zel_xdr_dispatch.h"

namespace {

// The functions of the session hand-off whose stubs are generated (the run
// mode, the session's encoding and the URL's show, which refuses a null URL,
// run from their rows in the stub engine).
constexpr int kHandoffStubs[] = {596, 1046, 1180, 1181, 1182, 1331, 1447, 1462, 2285, 2763, 2796, 3664};

// One call as the seam sees it.
struct SeamCall {
  std::string reply;  // the oracle's reply bytes, hex
  bool cut = false;   // answer all but the reply's last word
  int calls = 0;
  int function = -1;
  std::string sent;  // the request bytes, hex ("ERR" when encoding failed)
};
SeamCall* g_call = nullptr;

int marshal(zel_record_dispatch dispatch, int function, void* record, zel_xdr_dir op, char* bytes,
            size_t n, uint32_t* used) {
  char spare[4] = {};
  ZelXdrMemory x(n > 0 ? bytes : spare, static_cast<uint32_t>(n), op);
  const int ok = dispatch(x.stream(), record, function);
  *used = x.position();
  return ok;
}

// The peer: the request encoded as the transport encodes it, the reply decoded likewise.
int oracle_peer(int function, void* arguments, zel_record_dispatch argument_dispatch, void* result,
                zel_record_dispatch result_dispatch) {
  SeamCall& call = *g_call;
  ++call.calls;
  call.function = function;
  std::vector<char> request(1 << 16);
  uint32_t used = 0;
  if (!marshal(argument_dispatch, function, arguments, ZEL_XDR_ENCODE, request.data(), request.size(),
               &used)) {
    call.sent = "ERR";
    return COM_SES_TRANSP_ERR;
  }
  call.sent = xdrcheck::hex(request.data(), used);
  std::vector<char> reply = xdrcheck::unhex(call.reply);
  if (call.cut) reply.resize(reply.size() - 4);
  if (!marshal(result_dispatch, function, result, ZEL_XDR_DECODE, reply.data(), reply.size(), &used) ||
      used != reply.size()) {
    return COM_SES_TRANSP_ERR;
  }
  return COM_SES_SUCCESS;
}

// A function's name as its stub spells it (three names of the table end in a blank).
std::string stub_name(int number) {
  std::string name = zel_api_function_name(number);
  if (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

// The seam and the session's dispatch (as the client set-up installs it) while it lives.
class OraclePeer {
 public:
  OraclePeer() : entry_(get_rpc_table_entry16(0)), saved_(*entry_) {
    entry_->api_args = api_args_dispatch;
    entry_->api_result = api_result_dispatch;
    set_call_client_seam(oracle_peer);
  }
  ~OraclePeer() {
    set_call_client_seam(nullptr);
    entry_->api_args = saved_.api_args;
    entry_->api_result = saved_.api_result;
    g_call = nullptr;
  }
  OraclePeer(const OraclePeer&) = delete;
  OraclePeer& operator=(const OraclePeer&) = delete;

 private:
  rpc_table_entry* entry_;
  rpc_table_entry saved_;
};

// The oracle's call of every function of the ranges: number -> (arguments,
// result) hex, from one run of the oracle.
const std::map<int, std::pair<std::string, std::string>>& oracle_calls() {
  static const auto calls = [] {
    std::map<int, std::pair<std::string, std::string>> read;
    for (const std::string& line :
         xdrcheck::oracle_lines({"xdrcheck_cases.py", ZELXDR_CALL_RANGES, "calls"})) {
      auto cols = xdrcheck::split(line, '\t');
      if (cols.size() == 3) read[std::stoi(cols[0])] = {cols[1], cols[2]};
    }
    return read;
  }();
  return calls;
}

// The argument record of a call decoded from the oracle's bytes (empty: none).
struct Arguments {
  Arguments(const zel_gen_stub_run& run, const std::string& hex)
      : record(run.argument_size), number(run.argument_size == 0 ? -1 : run.number) {
    if (number < 0) return;
    std::vector<char> bytes = xdrcheck::unhex(hex);
    uint32_t used = 0;
    decoded = marshal(api_args_dispatch, number, record.get(), ZEL_XDR_DECODE, bytes.data(),
                      bytes.size(), &used) != 0 &&
              used == bytes.size();
  }
  ~Arguments() {
    if (number < 0) return;
    uint32_t used = 0;
    marshal(api_args_dispatch, number, record.get(), ZEL_XDR_FREE, nullptr, 0, &used);
    // An array the free pass leaves to its caller ([x_op]) is this decoder's own.
    const zel_gen_row* row = xdrcheck::row(stub_name(number) + "_in");
    if (row != nullptr) zel_xdr_record_free(record.get(), row->desc);
    xdrcheck::free_handed_array(stub_name(number) + "_in", record.get());
  }
  void* get() { return number < 0 ? nullptr : record.get(); }
  xdrcheck::Record record;
  int number;
  bool decoded = true;
};

}  // namespace

TEST(GeneratedStubs, CarryTheOracleBytesBelowCallClient) {
  zel_gen_register_rows();
  xdrcheck::Release at(xdrcheck::kNewest);
  const auto& calls = oracle_calls();
  ASSERT_FALSE(calls.empty());
  OraclePeer peer;
  const ::testing::TestResult& result =
      *::testing::UnitTest::GetInstance()->current_test_info()->result();
  // the first failures tell the story
  for (int i = 0; i < zel_gen_stub_run_count && result.total_part_count() < 40; ++i) {
    const zel_gen_stub_run& run = zel_gen_stub_runs[i];
    SCOPED_TRACE(stub_name(run.number) + " " + std::to_string(run.number));
    auto found = calls.find(run.number);
    ASSERT_NE(found, calls.end());
    const auto& [request, reply] = found->second;
    ASSERT_NE(request, "-") << "the oracle cannot pack the arguments";
    ASSERT_NE(reply, "-") << "the oracle cannot pack the result";

    {
      Arguments in(run, request);
      ASSERT_TRUE(in.decoded);
      SeamCall call{reply, false, 0, -1, {}};
      g_call = &call;
      xdrcheck::Record out(run.result_size);
      const int status = run.run(in.get(), out.get());
      EXPECT_EQ(call.calls, 1);
      EXPECT_EQ(call.function, run.number);
      EXPECT_EQ(call.sent, request) << "request bytes";
      // The caller's outputs and the returned status are the reply the oracle sent.
      std::vector<char> again(1 << 16);
      uint32_t used = 0;
      EXPECT_TRUE(marshal(api_result_dispatch, run.number, out.get(), ZEL_XDR_ENCODE, again.data(),
                          again.size(), &used));
      EXPECT_EQ(xdrcheck::hex(again.data(), used), reply) << "outputs, status " << status;
      marshal(api_result_dispatch, run.number, out.get(), ZEL_XDR_FREE, nullptr, 0, &used);
    }

    if (reply.empty()) continue;
    {
      Arguments in(run, request);
      SeamCall call{reply, true, 0, -1, {}};
      g_call = &call;
      xdrcheck::Record out(run.result_size);
      auto* bytes = static_cast<unsigned char*>(out.get());
      std::memset(bytes, 0x5a, run.result_size);
      EXPECT_EQ(run.run(in.get(), out.get()), ZEL_TK_COMM_ERROR) << "reply cut short";
      // The status is the return value; every output stays as it was.
      for (size_t b = sizeof(int32_t); b < run.result_size; ++b) {
        ASSERT_EQ(bytes[b], 0x5a) << "output byte " << b << " written by a failed call";
      }
    }
  }
  // The hand-off's generated stubs are among those carried.
  for (int number : kHandoffStubs) {
    bool carried = false;
    for (int i = 0; i < zel_gen_stub_run_count; ++i)
      carried = carried || zel_gen_stub_runs[i].number == number;
    EXPECT_TRUE(carried) << number;
  }
}

// A wide text longer than its buffer goes out cut to the buffer's characters
// less the terminator: 40 characters into a name of 32 arrive as 31.
TEST(GeneratedStubs, WideTextsAreCutToTheirBuffer) {
  zel_gen_register_rows();
  xdrcheck::Release at(xdrcheck::kNewest);
  const auto found = oracle_calls().find(1182);  // ZelObjectwindowCreate
  ASSERT_NE(found, oracle_calls().end());
  OraclePeer peer;
  SeamCall call{found->second.second, false, 0, -1, {}};
  g_call = &call;
  const std::u16string forty = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
  int32_t window = 0;
  EXPECT_EQ(ZelObjectwindowCreate(forty.c_str(), 4, &window), 0x03);
  EXPECT_EQ(window, 0x66);
  ASSERT_EQ(call.calls, 1);
  std::vector<char> sent = xdrcheck::unhex(call.sent);
  ZelObjectwindowCreate_in in{};
  uint32_t used = 0;
  ASSERT_TRUE(marshal(api_args_dispatch, 1182, &in, ZEL_XDR_DECODE, sent.data(), sent.size(), &used));
  EXPECT_EQ(used, sent.size());
  EXPECT_EQ(std::u16string(in.name), forty.substr(0, 31));
  EXPECT_EQ(in.type, 4);
}
