// Sockets against raw socket calls in one run, on loopback:
//  - 1 MiB of int32 written through a btkSocketStream (XDR) as one array by
//    one thread and read back as one array by another, against send and
//    recv of the same pre-encoded bytes;
//  - a pooled name-server query round trip (one record back, about 128
//    bytes each way) against the stand-in name server, against a raw
//    128-byte ping-pong with an echo peer of the same kind: another process
//    (this program, started with --echo-peer) that serves the connection on
//    a thread of its own, as the stand-in does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "baselib/btknms.h"
#include "baselib/btksockstream.h"
#include "plat/crtfile.h"
#include "plat/env.h"
#include "plat/process.h"
#include "plat/thread.h"
#include "plat/winsock.h"
#include "rtlcore/rtlcore.h"

namespace {

constexpr int kInts = (1 << 20) / 4;

std::vector<int32_t> values() {
  std::vector<int32_t> v(kInts);
  for (int i = 0; i < kInts; ++i) v[static_cast<size_t>(i)] = i * 2654435761u;
  return v;
}

std::string encoded(const std::vector<int32_t>& v) {
  std::string out(v.size() * 4, '\0');
  for (size_t i = 0; i < v.size(); ++i) {
    uint32_t be = winsock::htonl(static_cast<uint32_t>(v[i]));
    std::memcpy(out.data() + i * 4, &be, 4);
  }
  return out;
}

struct Pair {
  btkServerSocket server;
  btkSocketStream client, peer;
  bool Connect() {
    return server.Listen(0, "127.0.0.1") &&
           client.Connect(btkNetAddress(server.Port(), "127.0.0.1"), btkTimeVal{10, 0}) &&
           server.AcceptStream(peer, btkTimeVal{10, 0});
  }
};

// One transfer through the streams; the values read.
std::vector<int32_t> stream_transfer(Pair& p, const std::vector<int32_t>& v) {
  std::thread writer([&] {
    p.client.PutInts(v.data(), static_cast<int>(v.size()));
    p.client.Flush();
  });
  std::vector<int32_t> got(v.size());
  p.peer.GetInts(got.data(), static_cast<int>(got.size()));
  writer.join();
  if (p.client.State() != 0 || p.peer.State() != 0) got.clear();
  return got;
}

// One transfer of the encoded bytes by send and recv; the bytes read.
std::string raw_transfer(Pair& p, const std::string& bytes, std::string& into) {
  const SOCKET out = static_cast<SOCKET>(p.client.Socket()->Handle());
  const SOCKET in = static_cast<SOCKET>(p.peer.Socket()->Handle());
  std::thread writer([&] {
    size_t done = 0;
    while (done < bytes.size()) {
      int n = winsock::send(out, bytes.data() + done, static_cast<int>(bytes.size() - done), 0);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  });
  size_t done = 0;
  while (done < into.size()) {
    int n = winsock::recv(in, into.data() + done, static_cast<int>(into.size() - done), 0);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  writer.join();
  return into;
}

void BM_XdrInts_btkSocketStream(benchmark::State& state) {
  rtlcore_acquire();
  Pair p;
  if (!p.Connect()) return state.SkipWithError("connect failed");
  const std::vector<int32_t> v = values();
  // Same result as the raw side: the values, decoded from the same bytes.
  std::string raw(v.size() * 4, '\0');
  if (stream_transfer(p, v) != v || raw_transfer(p, encoded(v), raw) != encoded(v))
    return state.SkipWithError("the two sides disagree");
  for (auto _ : state) benchmark::DoNotOptimize(stream_transfer(p, v));
  state.SetBytesProcessed(state.iterations() * kInts * 4);
}
BENCHMARK(BM_XdrInts_btkSocketStream)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_XdrInts_RawSendRecv(benchmark::State& state) {
  rtlcore_acquire();
  Pair p;
  if (!p.Connect()) return state.SkipWithError("connect failed");
  const std::string bytes = encoded(values());
  std::string into(bytes.size(), '\0');
  for (auto _ : state) benchmark::DoNotOptimize(raw_transfer(p, bytes, into));
  state.SetBytesProcessed(state.iterations() * kInts * 4);
}
BENCHMARK(BM_XdrInts_RawSendRecv)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- round trips ------------------------------------------------------------

// The stand-in name server of the build, for the run.
class NameServer {
 public:
  NameServer() : base_("/tmp/zv_bench_nms_" + std::to_string(GetCurrentProcessId())) {
    // Sizes so that request and reply are about 128 bytes each.
    plat::write_file((base_ + ".records").c_str(),
                     "4711\tapp=cad\tuser=bench-user\thost=bench-host-name\tsession=0123456789\n");
    plat::ChildStart start;
    start.program = ZV_BUILD_DIR "/standins/nameserver/zv_nameserver";
    start.args = {start.program, "0", "--records", base_ + ".records", "--ready", base_ + ".ready"};
    pid_ = plat::start_child(start);
    for (int i = 0; i < 6000 && pid_ > 0 && port_ == 0; ++i) {
      std::istringstream in(plat::read_file((base_ + ".ready").c_str()).value_or(""));
      if (!(in >> port_)) Sleep(5);
    }
  }
  ~NameServer() {
    if (pid_ > 0) {
      btkSocketStream s;
      if (s.Connect(btkNetAddress(port_, "127.0.0.1"), btkTimeVal{10, 0})) {
        const char header[5] = {64, 0, 0, 0, 126};
        s.Write(header, 5);
        s.PutString(btkString("quit=1"));
        s.Flush();
        char status;
        s.Read(&status, 1);
      }
      plat::wait_child(pid_);
    }
    plat::remove_name((base_ + ".records").c_str());
    plat::remove_name((base_ + ".ready").c_str());
  }
  int Port() const { return port_; }

 private:
  std::string base_;
  long pid_ = -1;
  int port_ = 0;
};

void BM_RoundTrip_NmsQueryPooled(benchmark::State& state) {
  rtlcore_acquire();
  NameServer server;
  if (server.Port() == 0) return state.SkipWithError("no name server");
  const std::string port = std::to_string(server.Port());
  SetEnvironmentVariableA("VRQNMSPORT", port.c_str());
  btkNMSClient client(nullptr);
  btkNMSRecord pattern(0);
  pattern.SetKey("app", "cad");
  pattern.SetKey("user", "bench-user");
  auto query = [&] {
    btkNMSList* list = nullptr;
    int count = 0;
    std::unique_ptr<btkNMSError> e(client.Query(pattern, &list, &count));
    const bool ok = e == nullptr && count == 1 && (*list)[0]->ProcessId() == 4711;
    btk_nms_list_release(list);
    return ok;
  };
  if (!query()) return state.SkipWithError("the query does not find the record");
  for (auto _ : state)
    if (!query()) return state.SkipWithError("a query failed");
  btk_nms_pool_clear();
}
BENCHMARK(BM_RoundTrip_NmsQueryPooled)->Unit(benchmark::kMicrosecond)->UseRealTime();

bool exact_io(SOCKET s, char* buffer, int n, bool receive) {
  int done = 0;
  while (done < n) {
    int k = receive ? winsock::recv(s, buffer + done, n - done, 0) : winsock::send(s, buffer + done, n - done, 0);
    if (k <= 0) return false;
    done += k;
  }
  return true;
}

// The echo peer: accepts one connection and echoes 128-byte messages on a
// thread of its own until the connection ends.
int run_echo_peer(const char* ready) {
  rtlcore_acquire();
  btkServerSocket server;
  if (!server.Listen(0, "127.0.0.1")) return 1;
  plat::write_file((std::string(ready) + ".tmp").c_str(), std::to_string(server.Port()) + "\n");
  plat::rename_name((std::string(ready) + ".tmp").c_str(), ready);
  btkSocketStream peer;
  if (!server.AcceptStream(peer, btkTimeVal{60, 0})) return 1;
  std::thread serve([&] {
    const SOCKET s = static_cast<SOCKET>(peer.Socket()->Handle());
    char buffer[128];
    while (exact_io(s, buffer, 128, true) && exact_io(s, buffer, 128, false)) {
    }
  });
  serve.join();
  return 0;
}

void BM_RoundTrip_Raw128PingPong(benchmark::State& state) {
  rtlcore_acquire();
  const std::string ready = "/tmp/zv_bench_echo_" + std::to_string(GetCurrentProcessId());
  plat::ChildStart start;
  start.program = ZV_BUILD_DIR "/divaduz/baselib/bench/bench_net";
  start.args = {start.program, "--echo-peer", ready};
  const long pid = plat::start_child(start);
  int port = 0;
  for (int i = 0; i < 6000 && pid > 0 && port == 0; ++i) {
    std::istringstream in(plat::read_file(ready.c_str()).value_or(""));
    if (!(in >> port)) Sleep(5);
  }
  plat::remove_name(ready.c_str());
  btkSocketStream client;
  if (port == 0 || !client.Connect(btkNetAddress(port, "127.0.0.1"), btkTimeVal{10, 0})) {
    state.SkipWithError("no echo peer");
  } else {
    const SOCKET near = static_cast<SOCKET>(client.Socket()->Handle());
    char ping[128], pong[128];
    for (int i = 0; i < 128; ++i) ping[i] = static_cast<char>(i);
    if (!exact_io(near, ping, 128, false) || !exact_io(near, pong, 128, true) || std::memcmp(ping, pong, 128) != 0) {
      state.SkipWithError("the echo differs");
    } else {
      for (auto _ : state) {
        exact_io(near, ping, 128, false);
        exact_io(near, pong, 128, true);
      }
    }
    winsock::shutdown(near, SD_BOTH);
  }
  if (pid > 0) plat::wait_child(pid);
}
BENCHMARK(BM_RoundTrip_Raw128PingPong)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--echo-peer") == 0) return run_echo_peer(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
