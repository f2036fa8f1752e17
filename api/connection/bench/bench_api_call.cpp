// One API call (function 596, the model name) through the session engine to
// the stand-in CAD session (session negotiated through both message
// modules, request and acknowledgement, deferred reply and its
// acknowledgement) against a bare libtirpc call of the same argument and
// result records to a libtirpc server the benchmark starts beside the
// session (bench_rpc_server). Both answers are checked on every call; when
// either side cannot run, or a run reports no comparison, the program says
// so and ends with status 1.
//
// Before timing it counts the round trips of a call: the write calls of
// the four processes a call passes through (this one, the session and the
// two message modules) over a number of calls, less the lines the session
// writes to its report, halved.
//
// Its floor (BM_RelayFloor) is the same four-process shape with no
// protocol: a token passed over the call's fourteen writes by plain TCP
// writes between this process and three bench_relay processes, started as
// the session and the modules are (bench_relay.h). For both it prints the
// waits a call costs across its four processes (each thread's switches
// to wait for something: every one a wake-up).
//
// --busy=N starts N threads that spin until the end, on the processors
// this program may run on: the call measured on a loaded machine.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "fileaccess/zelbackground.h"
#include "plat/env.h"
#include "plat/process.h"
#include "plat/thread.h"
#include "plat/crtfile.h"
#include "plat/handle.h"
#include "zelconn/zel_engine.h"
#include "zelconn/zel_envelopes.h"
#include "zelconn/zel_mm_client.h"
#include "zelconn/zel_peer_address.h"
#include "zelconn/zel_peer_table.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/rpc.h>

#include "bench_relay.h"
#include "bench_rpc_shape.h"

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

CLIENT* g_bare = nullptr;

// This process, the session (the one started with our folder) and the
// message modules of both (started with their owner's process id third):
// the processes a call passes through. Started detached, they are found
// by their arguments.
std::vector<long> call_processes() {
  const long self = static_cast<long>(GetCurrentProcessId());
  std::vector<long> found{self};
  long session = 0;
  const std::vector<long> running = plat::running_processes();
  for (long pid : running) {
    const std::vector<std::string> args = plat::process_arguments(pid);
    if (args.size() == 3 && args[0] == ZV_SESSION_PATH && args[2] == g_dir) session = pid;
  }
  char module[1024] = {};
  const DWORD length = GetEnvironmentVariableA("ZEL_COMM_MSG_EXE", module, sizeof module);
  if (session == 0 || length == 0 || length >= sizeof module) return {};
  found.push_back(session);
  for (long pid : running) {
    const std::vector<std::string> args = plat::process_arguments(pid);
    if (args.size() == 6 && args[0] == module &&
        (args[3] == std::to_string(self) || args[3] == std::to_string(session)))
      found.push_back(pid);
  }
  return found.size() == 4 ? found : std::vector<long>{};
}

// The floor's processes: this one and the three relays.
std::vector<long> relay_processes() {
  std::vector<long> found{static_cast<long>(GetCurrentProcessId())};
  for (long pid : plat::running_processes()) {
    const std::vector<std::string> args = plat::process_arguments(pid);
    if (args.size() == 3 && args[0] == BENCH_RELAY_PATH && args[2] == g_dir) found.push_back(pid);
  }
  return found.size() == 4 ? found : std::vector<long>{};
}

// The sum of a count over the processes; -1 when one cannot be told.
template <typename Count>
int64_t sum_of(const std::vector<long>& processes, Count count) {
  int64_t sum = 0;
  for (long pid : processes) {
    const int64_t one = count(pid);
    if (one < 0) return -1;
    sum += one;
  }
  return sum;
}

int64_t writes_of(const std::vector<long>& processes) { return sum_of(processes, plat::process_write_calls); }

int64_t waits_of(const std::vector<long>& processes) {
  return sum_of(processes, [](long pid) { return plat::process_switches(pid).waits; });
}

int64_t report_lines() {
  const std::string text = plat::read_file((g_dir + "/report").c_str()).value_or("");
  int64_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

constexpr int kCountedCalls = 50;

struct PerCall {
  double writes = -1;
  double waits = -1;
};

// The write calls and waits a call costs across the processes it passes
// through; -1 when they cannot be counted or a call fails.
PerCall api_call_costs() {
  const std::vector<long> processes = call_processes();
  if (processes.empty()) return {};
  const int64_t lines = report_lines();
  const int64_t before = writes_of(processes), waited = waits_of(processes);
  for (int i = 0; i < kCountedCalls; ++i)
    if (one_call() != "model") return {};
  const int64_t after = writes_of(processes), waits = waits_of(processes);
  if (before < 0 || after < 0 || waited < 0 || waits < 0) return {};
  // The session writes each report line with a call of its own.
  return {static_cast<double>(after - before - (report_lines() - lines)) / kCountedCalls,
          static_cast<double>(waits - waited) / kCountedCalls};
}

relaybench::Node g_relay(relaybench::kCaller);

// The waits a round of the floor costs across its processes; -1 likewise.
double relay_waits_per_round() {
  const std::vector<long> processes = relay_processes();
  if (processes.empty()) return -1;
  const int64_t before = waits_of(processes);
  for (int i = 0; i < kCountedCalls; ++i)
    if (!relaybench::relay_round(&g_relay)) return -1;
  const int64_t after = waits_of(processes);
  return before < 0 || after < 0 ? -1 : static_cast<double>(after - before) / kCountedCalls;
}

// Spinning threads: a machine busy with others' work.
struct Busy {
  volatile bool stop = false;
  std::vector<HANDLE> threads;
};
Busy g_busy;

DWORD spin(LPVOID) {
  while (!g_busy.stop) {
  }
  return 0;
}

void stop_busy() {
  g_busy.stop = true;
  for (HANDLE t : g_busy.threads) {
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
  }
  g_busy.threads.clear();
}

// Takes --busy=N out of the arguments and starts the threads.
bool start_busy(int* argc, char** argv) {
  int n = 0;
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    if (std::strncmp(argv[i], "--busy=", 7) == 0) n = std::atoi(argv[i] + 7);
    else argv[kept++] = argv[i];
  }
  *argc = kept;
  for (int i = 0; i < n; ++i) {
    HANDLE t = CreateThread(nullptr, 0, spin, nullptr, 0, nullptr);
    if (t == nullptr) return false;
    g_busy.threads.push_back(t);
  }
  if (n > 0) std::printf("bench_api_call: %d spinning threads beside the calls\n", n);
  return true;
}

void BM_ApiCall(benchmark::State& state) {
  for (auto _ : state) {
    if (one_call() != "model") {
      state.SkipWithError("the call does not come back with the session's model name");
      return;
    }
  }
}

// The name the competitor's server answers, or "" when the call failed.
std::string bare_call() {
  int handle = 21;
  ShapeResult result{-1, nullptr};
  timeval wait{30, 0};
  if (clnt_call(g_bare, kShapeCall, reinterpret_cast<xdrproc_t>(xdr_int), reinterpret_cast<char*>(&handle),
                reinterpret_cast<xdrproc_t>(xdr_shape_result), reinterpret_cast<char*>(&result),
                wait) != RPC_SUCCESS)
    return "";
  std::string name = result.status == 0 && result.name != nullptr ? result.name : "";
  clnt_freeres(g_bare, reinterpret_cast<xdrproc_t>(xdr_shape_result), reinterpret_cast<char*>(&result));
  return name;
}

void BM_BareRpcCall(benchmark::State& state) {
  for (auto _ : state) {
    if (bare_call() != "model") {
      state.SkipWithError("the bare call does not come back with the server's model name");
      return;
    }
  }
}

void BM_RelayFloor(benchmark::State& state) {
  for (auto _ : state) {
    if (!relaybench::relay_round(&g_relay)) {
      state.SkipWithError("the token does not come back over the fourteen hops");
      return;
    }
  }
}

BENCHMARK(BM_ApiCall)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareRpcCall)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RelayFloor)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMicrosecond);

CLIENT* connect_bare(const std::string& port_text) {
  const int port = std::atoi(port_text.c_str());
  if (port <= 0 || port > 65535) return nullptr;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int socket = RPC_ANYSOCK;
  return clnttcp_create(&address, kShapeProgram, kShapeVersion, &socket, 0, 0);
}

// Ends the competitor's server through its quit procedure.
void stop_bare() {
  if (g_bare == nullptr) return;
  int handle = 0;
  ShapeResult result{-1, nullptr};
  timeval wait{30, 0};
  if (clnt_call(g_bare, kShapeQuit, reinterpret_cast<xdrproc_t>(xdr_int), reinterpret_cast<char*>(&handle),
                reinterpret_cast<xdrproc_t>(xdr_shape_result), reinterpret_cast<char*>(&result),
                wait) == RPC_SUCCESS)
    clnt_freeres(g_bare, reinterpret_cast<xdrproc_t>(xdr_shape_result), reinterpret_cast<char*>(&result));
  clnt_destroy(g_bare);
  g_bare = nullptr;
}

int run(int argc, char** argv) {
  if (!bring_up()) {
    std::fprintf(stderr, "bench_api_call: the comm layer does not come up\n");
    return 1;
  }
  if (zel_start_background_process("%s --dir %s", ZV_SESSION_PATH, g_dir.c_str()) == 0) {
    std::fprintf(stderr, "bench_api_call: the stand-in session does not start\n");
    return 1;
  }
  const std::string port_file = g_dir + "/bare.port";
  if (zel_start_background_process("%s %s", BENCH_RPC_SERVER_PATH, port_file.c_str()) == 0) {
    std::fprintf(stderr, "bench_api_call: the competitor's server does not start\n");
    return 1;
  }
  // Connected first, so that whatever fails below still ends it.
  g_bare = connect_bare(connbench::read_when_there(port_file));
  if (g_bare == nullptr) {
    std::fprintf(stderr, "bench_api_call: no client to the competitor's server\n");
    return 1;
  }
  const std::string id = connbench::read_when_there(g_dir + "/address.id");
  PeerChannelAddress* mm = nullptr;
  char* host = nullptr;
  if (GetZelvoAddressByID(id.c_str(), &mm, &host) != 1 ||
      add_peer("Zelvo", PEER_COMM_ONC_RPC, -1, -1, -1, *mm, PEER_TYPE_MM, &g_server) != 1) {
    std::fprintf(stderr, "bench_api_call: the stand-in session cannot be reached\n");
    return 1;
  }
  delete mm;
  delete[] host;
  set_current_caller(g_server, 0);
  for (int role = relaybench::kCaller + 1; role < relaybench::kRoles; ++role) {
    if (zel_start_background_process("%s %d %s", BENCH_RELAY_PATH, role, g_dir.c_str()) == 0) {
      std::fprintf(stderr, "bench_api_call: the floor's relay %d does not start\n", role);
      return 1;
    }
  }
  if (!g_relay.join(g_dir)) {
    std::fprintf(stderr, "bench_api_call: the floor's relays cannot be joined\n");
    return 1;
  }
  if (one_call() != "model" || bare_call() != "model" || !relaybench::relay_round(&g_relay)) {
    std::fprintf(stderr, "bench_api_call: a side does not answer before the run\n");
    return 1;
  }
  if (!start_busy(&argc, argv)) {
    std::fprintf(stderr, "bench_api_call: the spinning threads do not start\n");
    return 1;
  }
  const PerCall costs = api_call_costs();
  const double relay_waits = relay_waits_per_round();
  if (costs.writes < 0 || costs.waits < 0 || relay_waits < 0) {
    std::fprintf(stderr, "bench_api_call: the writes and waits of a call cannot be counted\n");
    return 1;
  }
  std::printf("bench_api_call: %.1f round trips a call (%.1f writes across the four processes)\n", costs.writes / 2,
              costs.writes);
  std::printf("bench_api_call: %.1f waits a call across the four processes; the floor's %d hops %.1f\n", costs.waits,
              relaybench::kHops, relay_waits);
  if (!zvt::initialize_interleaved(argc, argv)) return 1;
  connbench::ComparingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const int bare = reporter.Compare("bench_api_call", "BM_ApiCall", "BM_BareRpcCall");
  const int floor = reporter.Compare("bench_api_call", "BM_ApiCall", "BM_RelayFloor");
  return bare != 0 ? bare : floor;
}

}  // namespace

int main(int argc, char** argv) {
  connbench::default_msg_module();
  g_dir = std::filesystem::temp_directory_path() / ("bench_api_call." + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(g_dir);
  const int status = run(argc, argv);
  stop_busy();
  stop_bare();
  // The terminating call ends the session.
  if (peer_handle_valid(g_server)) one_call(kTerminate);
  comm_layer_shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(g_dir, ignored);
  return status;
}
