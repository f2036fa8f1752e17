// Sockets against raw socket calls in one run, on loopback:
//  - 1 MiB of int32 written through a btkSocketStream (XDR) by one thread
//    and read back value by value by another, against send and recv of the
//    same pre-encoded bytes;
//  - a pooled name-server query round trip (one record back, about 128
//    bytes each way) against the stand-in name server, against a raw
//    128-byte ping-pong with an echoing thread.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "baselib/btknms.h"
#include "baselib/btksockstream.h"
#include "plat/env.h"
#include "plat/process.h"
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
    for (int32_t x : v) p.client.PutInt(x);
    p.client.Flush();
  });
  std::vector<int32_t> got(v.size());
  for (int32_t& x : got) p.peer.GetInt(x);
  writer.join();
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
    std::ofstream(base_ + ".records") << "4711\tapp=cad\tuser=bench-user\thost=bench-host-name\tsession=0123456789\n";
    plat::ChildStart start;
    start.program = ZV_BUILD_DIR "/standins/nameserver/zv_nameserver";
    start.args = {start.program, "0", "--records", base_ + ".records", "--ready", base_ + ".ready"};
    pid_ = plat::start_child(start);
    for (int i = 0; i < 6000 && pid_ > 0 && port_ == 0; ++i) {
      std::ifstream in(base_ + ".ready");
      if (!(in >> port_)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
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
    std::remove((base_ + ".records").c_str());
    std::remove((base_ + ".ready").c_str());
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

void BM_RoundTrip_Raw128PingPong(benchmark::State& state) {
  rtlcore_acquire();
  Pair p;
  if (!p.Connect()) return state.SkipWithError("connect failed");
  const SOCKET near = static_cast<SOCKET>(p.client.Socket()->Handle());
  const SOCKET far = static_cast<SOCKET>(p.peer.Socket()->Handle());
  auto exact = [](SOCKET s, char* buffer, int n, bool receive) {
    int done = 0;
    while (done < n) {
      int k = receive ? winsock::recv(s, buffer + done, n - done, 0) : winsock::send(s, buffer + done, n - done, 0);
      if (k <= 0) return false;
      done += k;
    }
    return true;
  };
  std::thread echo([&] {
    char buffer[128];
    while (exact(far, buffer, 128, true) && exact(far, buffer, 128, false)) {
    }
  });
  char ping[128], pong[128];
  for (int i = 0; i < 128; ++i) ping[i] = static_cast<char>(i);
  if (!exact(near, ping, 128, false) || !exact(near, pong, 128, true) || std::memcmp(ping, pong, 128) != 0) {
    state.SkipWithError("the echo differs");
  } else {
    for (auto _ : state) {
      exact(near, ping, 128, false);
      exact(near, pong, 128, true);
    }
  }
  winsock::shutdown(near, SD_BOTH);
  echo.join();
}
BENCHMARK(BM_RoundTrip_Raw128PingPong)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
