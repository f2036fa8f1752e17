// One API call through the session engine (session negotiated through both
// message modules, request and acknowledgement, deferred reply and its
// acknowledgement) against a bare ONC RPC null call on loopback, both to a
// serving process that this program starts as its own second instance.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "fileaccess/zelbackground.h"
#include "plat/env.h"
#include "plat/process.h"
#include "plat/thread.h"
#include "zelapi/zel_engine.h"
#include "zelapi/zel_envelopes.h"
#include "zelapi/zel_mm_client.h"
#include "zelapi/zel_peer_address.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/rpc.h>

namespace {

constexpr int kNameGet = 596;

struct ApiResult {
  int status;
  int value;
};

int api_args(XDR* x, void* record, int) { return xdr_int(x, static_cast<int*>(record)); }
int api_result(XDR* x, void* record, int) {
  auto* r = static_cast<ApiResult*>(record);
  return xdr_int(x, &r->status) && xdr_int(x, &r->value);
}

void free_output(service_output_release*, void* output) {
  void* envelope = output;
  XDR x{};
  x.x_op = XDR_FREE;
  xdr_server_to_client_out16(&x, &envelope);
}
service_output_release g_free_output = {free_output};

int serve_api(void* input, service_release_fn release, service_release_context* context, void** output,
              service_output_release** output_release) {
  auto* header = static_cast<server_to_client_in16*>(input);
  const int handle = header->record != nullptr ? *static_cast<int*>(header->record) : -1;
  release(input, context);
  auto* out = static_cast<server_to_client_out16*>(std::calloc(1, sizeof(server_to_client_out16)));
  auto* result = static_cast<ApiResult*>(std::calloc(1, sizeof(ApiResult)));
  result->value = handle * 2;
  out->function_code = kNameGet;
  out->record = result;
  *output = out;
  *output_release = &g_free_output;
  return 1;
}
service_fn api_service_gen(int) { return serve_api; }

bool bring_up(service_generator service) {
  set_msg_module_mode(1);
  set_in_channel_dispatch(peer_dispatch_sunrpc_VER_2_0);
  if (comm_layer_initialize(0) != 1) return false;
  rpc_table_entry* e = get_rpc_table_entry16(0);
  e->magic = kRpcEntryMagic;
  e->api_args = api_args;
  e->api_result = api_result;
  e->api_args_size = sizeof(int);
  e->api_result_size = sizeof(ApiResult);
  e->program = get_own_callback_address().rpcnum;
  e->comm_type = PEER_COMM_ONC_RPC;
  return initialize_comm_app_interface(0, xdr_server_to_client_in16top, xdr_server_to_client_out16top, service) ==
         (service != nullptr ? 1 : 0);
}

std::string g_dir;
peer_handle g_server = kNoPeer;

int one_call() {
  int handle = 21;
  server_to_client_in16 header{};
  header.function_code = kNameGet;
  header.record = &handle;
  ApiResult result{-1, -1};
  server_to_client_out16 descriptor{};
  descriptor.record = &result;
  return zeld_client(0, kNameGet, &header, &descriptor, 0) == 1 ? result.value : -1;
}

void BM_ApiCall(benchmark::State& state) {
  if (one_call() != 42) {
    state.SkipWithError("the call does not come back with its value");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(one_call());
}

int no_data(XDR*, void*) { return 1; }

// The competitor answers nothing, so only its success can be compared. It
// goes to the portmapper (program 100000, version 2), an ONC RPC service on
// loopback that is always listening: the server's own service is read only
// while it serves, and its message module answers only its own procedures.
void BM_BareNullCall(benchmark::State& state) {
  CLIENT* client = clnt_create("127.0.0.1", 100000, 2, "tcp");
  if (client == nullptr) {
    state.SkipWithError("no client");
    return;
  }
  timeval wait{30, 0};
  for (auto _ : state) {
    if (clnt_call(client, NULLPROC, reinterpret_cast<xdrproc_t>(no_data), nullptr, reinterpret_cast<xdrproc_t>(no_data),
                  nullptr, wait) != RPC_SUCCESS) {
      state.SkipWithError("null call failed");
      break;
    }
  }
  clnt_destroy(client);
}

BENCHMARK(BM_ApiCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareNullCall)->Unit(benchmark::kMicrosecond);

std::string read_when_there(const std::string& path) {
  for (int i = 0; i < 6000 && !std::filesystem::exists(path); ++i) Sleep(10);
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  char exe[8];
  if (GetEnvironmentVariableA("ZEL_COMM_MSG_EXE", exe, sizeof exe) == 0) SetEnvironmentVariableA("ZEL_COMM_MSG_EXE", ZEL_COMM_MSG_PATH);
  if (argc == 3 && std::strcmp(argv[1], "--serve") == 0) {
    if (!bring_up(api_service_gen)) return 1;
    char id[kPeerAddressIdSize];
    if (own_address_id(id, sizeof id) != 1) return 1;
    std::ofstream(std::string(argv[2]) + "/server.tmp") << id << "\n";
    std::filesystem::rename(std::string(argv[2]) + "/server.tmp", std::string(argv[2]) + "/server.id");
    // Serves until the file "stop" appears.
    while (!std::filesystem::exists(std::string(argv[2]) + "/stop")) app_service_peer_call(0, 100000, 20, 0);
    comm_layer_shutdown();
    return 0;
  }
  g_dir = std::filesystem::temp_directory_path() / ("bench_api_call." + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(g_dir);
  if (!bring_up(nullptr)) return 1;
  if (zel_start_background_process("%s --serve %s", argv[0], g_dir.c_str()) == 0) return 1;
  const std::string id = read_when_there(g_dir + "/server.id");
  PeerChannelAddress* mm = nullptr;
  char* host = nullptr;
  if (GetZelvoAddressByID(id.c_str(), &mm, &host) != 1) return 1;
  if (add_peer("Zelvo", PEER_COMM_ONC_RPC, -1, -1, -1, *mm, PEER_TYPE_MM, &g_server) != 1) return 1;
  delete mm;
  delete[] host;
  set_current_caller(g_server, 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::ofstream(g_dir + "/stop") << "stop";
  Sleep(300);
  comm_layer_shutdown();
  std::filesystem::remove_all(g_dir);
  return 0;
}
