// One API call (function 596, the model name) through the session engine to
// the stand-in CAD session (session negotiated through both message
// modules, request and acknowledgement, deferred reply and its
// acknowledgement) against a bare ONC RPC null call on loopback.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "fileaccess/zelbackground.h"
#include "plat/env.h"
#include "plat/process.h"
#include "plat/thread.h"
#include "zelconn/zel_engine.h"
#include "zelconn/zel_envelopes.h"
#include "zelconn/zel_mm_client.h"
#include "zelconn/zel_peer_address.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/rpc.h>

#include "bench_null_call.h"

namespace {

constexpr int kNameGet = 596;

constexpr int kTerminate = 3;

struct ApiResult {
  int status;
  char* name;
};

int api_args(XDR* x, void* record, int function) {
  return function == kTerminate || xdr_int(x, static_cast<int*>(record));
}
int api_result(XDR* x, void* record, int function) {
  auto* r = static_cast<ApiResult*>(record);
  return function == kTerminate || (xdr_int(x, &r->status) && xdr_string(x, &r->name, 1024));
}

bool bring_up() {
  set_msg_module_mode(1);
  if (comm_layer_initialize(0) != 1) return false;
  rpc_table_entry* e = get_rpc_table_entry16(0);
  e->magic = kRpcEntryMagic;
  e->api_args = api_args;
  e->api_result = api_result;
  e->api_args_size = sizeof(int);
  e->api_result_size = sizeof(ApiResult);
  e->program = get_own_callback_address().rpcnum;
  e->comm_type = PEER_COMM_ONC_RPC;
  return initialize_comm_app_interface(0, xdr_server_to_client_in16top, xdr_server_to_client_out16top, nullptr) == 0;
}

std::string g_dir;
peer_handle g_server = kNoPeer;

// The name the session answers, or "" when the call failed.
std::string one_call(int function = kNameGet) {
  int handle = 21;
  server_to_client_in16 header{};
  header.function_code = function;
  header.record = &handle;
  ApiResult result{-1, nullptr};
  server_to_client_out16 descriptor{};
  descriptor.record = &result;
  const bool ok = zeld_client(0, function, &header, &descriptor, 0) == 1 && result.status == 0;
  std::string name = ok && result.name != nullptr ? result.name : "";
  std::free(result.name);
  return name;
}

void BM_ApiCall(benchmark::State& state) {
  if (one_call() != "model") {
    state.SkipWithError("the call does not come back with the session's model name");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(one_call());
}

// The competitor goes to the portmapper (program 100000, version 2), an ONC RPC service on
// loopback that is always listening: the server's own service is read only
// while it serves, and its message module answers only its own procedures.
void BM_BareNullCall(benchmark::State& state) {
  CLIENT* client = clnt_create("127.0.0.1", 100000, 2, "tcp");
  if (client == nullptr) {
    state.SkipWithError("no client");
    return;
  }
  connbench::null_calls(state, client);
  clnt_destroy(client);
}

BENCHMARK(BM_ApiCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareNullCall)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  connbench::default_msg_module();
  g_dir = std::filesystem::temp_directory_path() / ("bench_api_call." + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(g_dir);
  if (!bring_up()) return 1;
  if (zel_start_background_process("%s --dir %s", ZV_SESSION_PATH, g_dir.c_str()) == 0) return 1;
  const std::string id = connbench::read_when_there(g_dir + "/address.id");
  PeerChannelAddress* mm = nullptr;
  char* host = nullptr;
  if (GetZelvoAddressByID(id.c_str(), &mm, &host) != 1) return 1;
  if (add_peer("Zelvo", PEER_COMM_ONC_RPC, -1, -1, -1, *mm, PEER_TYPE_MM, &g_server) != 1) return 1;
  delete mm;
  delete[] host;
  set_current_caller(g_server, 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // The terminating call ends the session.
  one_call(kTerminate);
  comm_layer_shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(g_dir, ignored);
  return 0;
}
