// One VER_2_0 exchange between two processes: a request packet with a
// one-handle argument goes out with send_data, the serving process takes it
// through its dispatch routine and answers with send_ack, a reply (data_kind
// 1) with a status result. The competitor is a bare ONC RPC null call to the
// same serving program, on the same loopback connection kind.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "fileaccess/zelbackground.h"
#include "plat/crtfile.h"
#include "plat/env.h"
#include "plat/process.h"
#include "plat/thread.h"
#include "zelconn/zel_engine.h"
#include "zelconn/zel_mm_client.h"
#include "zelconn/zel_session_manager.h"
#include "zelconn/zel_sockets.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/rpc.h>

#include "bench_null_call.h"

namespace {

constexpr int kProduct = 0;
constexpr int kFunction = 5;
const Session_Id kSession{2, 3, 4, 5};

struct StatusResult {
  int status;
  int value;
};

int handle_body(XDR* x, void* record) { return xdr_int(x, static_cast<int*>(record)); }
int status_body(XDR* x, void* record) {
  auto* r = static_cast<StatusResult*>(record);
  return xdr_int(x, &r->status) && xdr_int(x, &r->value);
}
zel_xdr_proc request_gen(int) { return handle_body; }
zel_xdr_proc reply_gen(int) { return status_body; }

bool bring_up() {
  set_msg_module_mode(1);
  if (comm_layer_initialize(0) != 1) return false;
  set_current_session(kSession);
  return register_xdr_gen_fcn_req(kProduct, 0, request_gen) == 1 &&
         register_xdr_gen_fcn_reply(kProduct, 0, reply_gen) == 1;
}

// The serving process: every request is answered at once with its handle
// doubled, until the file "stop" appears.
int serve(const std::string& dir) {
  if (!bring_up()) return 1;
  plat::write_file((dir + "/program.tmp").c_str(), std::to_string(get_own_callback_address().rpcnum) + "\n");
  std::filesystem::rename(dir + "/program.tmp", dir + "/program");
  int handle = 0;
  while (!std::filesystem::exists(dir + "/stop")) {
    int fds[64], ready[64] = {};
    const int n = zelconn::service_descriptors(fds, 64);
    if (zelconn::wait_descriptors(fds, n, 100, ready) <= 0) continue;
    session_packet in{};
    in.comm_type = PEER_COMM_ONC_RPC;
    in.comm_version = 2;
    for (int k = 0; k < n; ++k)
      if (ready[k]) in.channel.descriptors[in.channel.descriptor_count++] = fds[k];
    in.packet.request_body = &handle;
    transport_status status{};
    receive_data(&in, &status);
    if (!in.data_received || in.packet.header.data_kind != DATA_KIND_REQUEST) continue;
    StatusResult answer{0, handle * 2};
    session_packet reply = in;
    reply.packet.header.data_kind = DATA_KIND_REPLY;
    reply.packet.request_body = nullptr;
    reply.packet.reply_body = &answer;
    send_ack(&reply, &status);
  }
  comm_layer_shutdown();
  return 0;
}

CLIENT* g_client = nullptr;

// The value the reply carries, or -1.
int one_exchange(int handle) {
  StatusResult result{-1, -1};
  session_packet p{};
  p.comm_type = PEER_COMM_ONC_RPC;
  p.comm_version = 2;
  p.channel.client = g_client;
  session_transmit_data& h = p.packet.header;
  h.program = kProduct;
  h.function = kFunction;
  h.data_kind = DATA_KIND_REQUEST;
  h.request_id = 1;
  h.may_return_callback = 1;
  h.session = kSession;
  p.packet.request_body = &handle;
  p.packet.reply_body = &result;
  transport_status status{};
  send_data(&p, &status, 30);
  return status.status == TRANSP_STATUS_OK && h.data_kind == DATA_KIND_REPLY && result.status == 0 ? result.value
                                                                                                   : -1;
}

void BM_PacketExchange(benchmark::State& state) {
  if (one_exchange(21) != 42) {
    state.SkipWithError("the exchange does not come back with its value");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(one_exchange(21));
}

void BM_BareNullCall(benchmark::State& state) { connbench::null_calls(state, g_client); }

BENCHMARK(BM_PacketExchange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareNullCall)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  connbench::default_msg_module();
  if (argc == 3 && std::strcmp(argv[1], "--serve") == 0) return serve(argv[2]);
  const std::string dir =
      std::filesystem::temp_directory_path() / ("bench_packet_exchange." + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(dir);
  if (!bring_up()) return 1;
  if (zel_start_background_process("%s --serve %s", argv[0], dir.c_str()) == 0) return 1;
  const long program = std::atol(connbench::read_when_there(dir + "/program").c_str());
  g_client = connbench::null_call_client("bench_packet_exchange", program);
  int status = 1;
  if (g_client != nullptr) {
    benchmark::Initialize(&argc, argv);
    connbench::ComparingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    status = reporter.Compare("bench_packet_exchange", "BM_PacketExchange", "BM_BareNullCall");
    clnt_destroy(g_client);
  }
  plat::write_file((dir + "/stop").c_str(), "stop");
  Sleep(300);
  comm_layer_shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return status;
}
