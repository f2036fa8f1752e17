// One session negotiation between two processes through their message
// modules: this process asks the serving process for a session
// (initiate_session) until it is accepted; the serving process keeps
// looking for session requests (get_input_message) and accepts each, either
// looking again at once or, like the engine's idle serving, waiting in one
// look with a budget of a second. The competitor is a bare ONC RPC null call to the serving process's callback
// service on loopback. Every negotiation is a series of calls to the two
// message modules: a first round, with the communication log on, counts
// them from the modules' logs, so that the time can be set against that
// many bare calls.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "bench_support.h"
#include "fileaccess/zelbackground.h"
#include "plat/crtfile.h"
#include "plat/env.h"
#include "plat/process.h"
#include "plat/thread.h"
#include "zelconn/zel_comm_log.h"
#include "zelconn/zel_mm_client.h"
#include "zelconn/zel_peer_address.h"
#include "zelconn/zel_peer_table.h"
#include "zelconn/zel_session_manager.h"
#include "zelconn/zel_sockets.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/rpc.h>

#include "bench_null_call.h"

namespace {

constexpr int kCountedRounds = 200;

bool bring_up() {
  set_msg_module_mode(1);
  return comm_layer_initialize(0) == 1;
}

// The serving process: accepts every session request until the file "stop"
// appears; each accepted session is left at once.
int serve(const std::string& dir) {
  if (!bring_up()) return 1;
  char id[kPeerAddressIdSize];
  if (own_address_id(id, sizeof id) != 1) return 1;
  plat::write_file((dir + "/peer.tmp").c_str(),
                   std::string(id) + "\n" + std::to_string(get_own_callback_address().rpcnum) + "\n");
  std::filesystem::rename(dir + "/peer.tmp", dir + "/peer");
  while (!std::filesystem::exists(dir + "/stop")) {
    if (!std::filesystem::exists(dir + "/negotiate")) {
      // The competitor's turn: its null calls reach the callback service.
      zelconn::serve_services(50);
      continue;
    }
    std::string how;
    std::istringstream(plat::read_file((dir + "/negotiate").c_str()).value_or("")) >> how;
    SessionContext context{};
    int input = SM_INPUT_NONE;
    if (get_input_message(how == "wait" ? 1 : 0, SM_MODE_IDLE, &context, &input) != COM_SES_SUCCESS) return 1;
    if (input == SM_INPUT_REQUEST) clear_current_session();
  }
  comm_layer_shutdown();
  return 0;
}

struct Pair {
  std::string dir;
  peer_handle peer = kNoPeer;
  long program = 0;  // the serving process's callback service
};

// Brings this process's layer up and starts a serving process beside it.
bool start_pair(const char* self, const std::string& dir, Pair* pair) {
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  std::filesystem::create_directories(dir);
  pair->dir = dir;
  if (!bring_up()) return false;
  if (zel_start_background_process("%s --serve %s", self, dir.c_str()) == 0) return false;
  connbench::read_when_there(dir + "/peer");
  std::istringstream in(plat::read_file((dir + "/peer").c_str()).value_or(""));
  std::string id;
  in >> id >> pair->program;
  PeerChannelAddress* mm = nullptr;
  char* host = nullptr;
  if (GetZelvoAddressByID(id.c_str(), &mm, &host) != 1) return false;
  const int added = add_peer("Zelvo", PEER_COMM_ONC_RPC, -1, -1, -1, *mm, PEER_TYPE_MM, &pair->peer);
  delete mm;
  delete[] host;
  return added == 1;
}

void stop_pair(const Pair& pair) {
  plat::write_file((pair.dir + "/stop").c_str(), "stop");
  Sleep(300);
  comm_layer_shutdown();
  reset_all_peers();
}

// The serving process looks for session requests while the file
// "negotiate" is there ("wait": each look waits for one), and serves its
// callback service otherwise.
void serving_negotiations(const std::string& dir, bool on, bool waiting = false) {
  if (on) plat::write_file((dir + "/negotiate.tmp").c_str(), waiting ? "wait" : "on");
  if (on) std::filesystem::rename(dir + "/negotiate.tmp", dir + "/negotiate");
  else std::filesystem::remove(dir + "/negotiate");
}

// One negotiation from outside any session; true when it was accepted.
bool negotiate(peer_handle peer) {
  clear_current_session();
  int result = -1;
  return initiate_session(peer, 20, &result) == COM_SES_SUCCESS && result == SR_ACCEPTED;
}

// The calls both message modules answered, from their logs in dir, in
// total and by procedure.
struct ModuleCalls {
  long total = 0;
  std::map<int, long> by_procedure;
};
ModuleCalls module_calls(const std::string& dir) {
  ModuleCalls calls;
  for (const auto& file : std::filesystem::directory_iterator(dir)) {
    std::istringstream in(plat::read_file(file.path().c_str()).value_or(""));
    for (std::string line; std::getline(in, line);) {
      const size_t at = line.find("procedure ");
      if (line.find("zel_comm_msg") == std::string::npos || at == std::string::npos) continue;
      ++calls.total;
      ++calls.by_procedure[std::atoi(line.c_str() + at + 10)];
    }
  }
  return calls;
}

// The calls of kCountedRounds negotiations, by the difference of the
// modules' logs before and after them; -1 when a negotiation failed.
double count_exchanges(const char* self, const std::string& dir) {
  const std::string logs = dir + ".log";
  std::error_code ignored;
  std::filesystem::remove_all(logs, ignored);
  std::filesystem::create_directories(logs);
  SetEnvironmentVariableA("ZEL_NET_LOG", logs.c_str());
  zel_comm_log_restart();
  Pair pair;
  double per_negotiation = -1;
  const bool up = start_pair(self, dir, &pair);
  if (up) serving_negotiations(dir, true);
  if (up && negotiate(pair.peer)) {
    const ModuleCalls before = module_calls(logs);
    bool all = true;
    for (int i = 0; i < kCountedRounds && all; ++i) all = negotiate(pair.peer);
    if (all) {
      const ModuleCalls after = module_calls(logs);
      per_negotiation = static_cast<double>(after.total - before.total) / kCountedRounds;
      for (const auto& [procedure, count] : after.by_procedure) {
        const auto was = before.by_procedure.find(procedure);
        std::printf("procedure %d: %.2f per negotiation\n", procedure,
                    static_cast<double>(count - (was != before.by_procedure.end() ? was->second : 0)) / kCountedRounds);
      }
    }
  }
  stop_pair(pair);
  SetEnvironmentVariableA("ZEL_NET_LOG", nullptr);
  zel_comm_log_restart();
  std::filesystem::remove_all(logs, ignored);
  return per_negotiation;
}

Pair g_pair;
CLIENT* g_client = nullptr;
double g_exchanges = 0;

void negotiations(benchmark::State& state, bool waiting) {
  serving_negotiations(g_pair.dir, true, waiting);
  // A negotiation has no output besides its acceptance.
  if (!negotiate(g_pair.peer)) {
    state.SkipWithError("the session is not accepted");
    return;
  }
  for (auto _ : state) {
    if (!negotiate(g_pair.peer)) {
      state.SkipWithError("a session was not accepted");
      break;
    }
  }
  state.counters["exchanges"] = g_exchanges;
}

void BM_SessionNegotiation(benchmark::State& state) { negotiations(state, false); }

// The serving process waits in its look: a request must not wait out the
// pauses between its looks at the message module.
void BM_NegotiationWaitingPeer(benchmark::State& state) { negotiations(state, true); }

void BM_BareNullCall(benchmark::State& state) {
  serving_negotiations(g_pair.dir, false);
  // The serving process's last look for requests ends (up to its budget of
  // a second): the first call, untimed, waits for it.
  timeval wait{30, 0};
  if (clnt_call(g_client, NULLPROC, reinterpret_cast<xdrproc_t>(connbench::no_data), nullptr,
                reinterpret_cast<xdrproc_t>(connbench::no_data), nullptr, wait) != RPC_SUCCESS) {
    state.SkipWithError("null call failed");
    return;
  }
  connbench::null_calls(state, g_client);
}

BENCHMARK(BM_SessionNegotiation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NegotiationWaitingPeer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareNullCall)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  connbench::default_msg_module();
  if (argc == 3 && std::strcmp(argv[1], "--serve") == 0) return serve(argv[2]);
  const std::string dir = std::filesystem::temp_directory_path() /
                          ("bench_session_negotiation." + std::to_string(GetCurrentProcessId()));
  g_exchanges = count_exchanges(argv[0], dir + ".count");
  if (g_exchanges < 0) {
    std::fprintf(stderr, "the counting round failed\n");
    return 1;
  }
  std::printf("module calls per negotiation: %.2f\n", g_exchanges);
  int status = 1;
  if (start_pair(argv[0], dir, &g_pair)) {
    g_client = connbench::null_call_client("bench_session_negotiation", g_pair.program);
    if (g_client != nullptr) {
      benchmark::Initialize(&argc, argv);
      connbench::ComparingReporter reporter;
      benchmark::RunSpecifiedBenchmarks(&reporter);
      status = reporter.Compare("bench_session_negotiation", "BM_SessionNegotiation", "BM_BareNullCall");
      status |= reporter.Compare("bench_session_negotiation", "BM_NegotiationWaitingPeer", "BM_BareNullCall");
      clnt_destroy(g_client);
    }
  }
  // The serving process is stopped whatever failed after it started.
  stop_pair(g_pair);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  std::filesystem::remove_all(dir + ".count", ignored);
  return status;
}
