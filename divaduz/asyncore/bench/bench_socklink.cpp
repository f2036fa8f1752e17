// The socket link against raw loopback TCP, in the same run: 4 KiB
// messages through a connection (whole messages out, the pipe in) against
// 4 KiB writes on a plain socket; 1 MiB payloads over side-band tunnels
// against 1 MiB on a plain socket. Each side checks once, before timing,
// that the bytes arrive unchanged.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "asyncore/btksockconn.h"
#include "asyncore/btksocktp.h"
#include "asyncore/btkthr.h"
#include "bench_rawsock.h"
#include "plat/thread.h"
#include "plat/winsock.h"
#include "srcmsgtpimpl/sockconn.h"
#include "srcmsgtpimpl/socktransport.h"

namespace {

// Owner word 2: the link's events run on the job pool. (With owner word 1
// every dispatch starts a thread of its own; measured on a loaded machine
// that costs a side-band transfer two thread starts, about 12 ms.)
void* const kOnPool = reinterpret_cast<void*>(intptr_t{2});

template <class F>
bool wait_until(F done) {
  for (int i = 0; i < 10000; ++i) {
    if (done()) return true;
    Sleep(1);
  }
  return false;
}

template <class F>
bool spin_until(F done) {
  for (long i = 0; i < 100000000; ++i) {
    if (done()) return true;
    std::this_thread::yield();
  }
  return false;
}

std::string pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 13 % 251);
  return s;
}

struct Accepting : btkAcceptorImpl::EventSink {
  std::atomic<btkLinkImpl*> link{nullptr};
  void OnPending(btkAcceptorImpl* a) override {
    btkLinkImpl* made = nullptr;
    if (a->MakeConnection(&made) == 0) {
      link = made;
      a->HandedOut();
    }
  }
};
struct Connecting : btkConnectorImpl::EventSink {
  std::atomic<btkLinkImpl*> link{nullptr};
  void OnPending(btkConnectorImpl* c) override {
    btkLinkImpl* made = nullptr;
    if (c->MakeConnection(&made) == 0) {
      link = made;
      c->HandedOut();
    }
  }
};
struct Quiet : btkConnectionImpl::EventSink {};

Accepting g_accepting;
Connecting g_connecting;
Quiet g_quiet;
btkSockConnection* g_client = nullptr;
btkSockConnection* g_server = nullptr;

bool link_pair() {
  btkAcceptorImpl* a = nullptr;
  btkConnectorImpl* c = nullptr;
  if (btkSockTransportGet()->OpenAcceptor(&a, nullptr, kOnPool, nullptr) != 0) return false;
  a->SetEventSink(&g_accepting, true, nullptr);
  a->Start();
  std::string text = "localhost:" + std::to_string(static_cast<btkSockAcceptor*>(a)->Port());
  if (btkSockTransportGet()->OpenConnector(&c, text.c_str(), kOnPool, nullptr) != 0) return false;
  c->SetEventSink(&g_connecting, true, nullptr);
  c->Start();
  if (!wait_until([] { return g_connecting.link.load() != nullptr && g_accepting.link.load() != nullptr; }))
    return false;
  g_client = static_cast<btkSockConnection*>(g_connecting.link.load());
  g_server = static_cast<btkSockConnection*>(g_accepting.link.load());
  g_server->SetEventSink(&g_quiet, false, nullptr);
  return true;
}

void send_message(const std::string& bytes) {
  btkSockOSubStream* out = nullptr;
  g_client->OpenOStream(&out, false, nullptr, nullptr, false, 0);
  out->Stream().Write(bytes.data(), static_cast<int>(bytes.size()));
  out->Release();
}

// Reads n bytes of the server's input.
bool read_input(char* into, size_t n) {
  btkIStream* in = nullptr;
  if (!spin_until([&] { return g_server->OpenIStream(&in, nullptr, nullptr) == 0; })) return false;
  bool ok = in->Read(into, static_cast<int>(n)) == static_cast<int>(n);
  g_server->CloseIStream(in);
  return ok;
}

void BM_SockConnection4K(benchmark::State& state) {
  const std::string message = pattern(4096);
  std::string back(4096, '\0');
  send_message(message);
  if (!read_input(&back[0], back.size()) || back != message) {
    state.SkipWithError("the message did not arrive unchanged");
    return;
  }
  std::atomic<int64_t> count{0};
  std::atomic<int64_t> read{0};
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    std::string sink(4096, '\0');
    while (!stop.load() || read.load() < count) {
      if (!read_input(&sink[0], sink.size())) break;
      ++read;
    }
  });
  for (auto _ : state) {
    send_message(message);
    ++count;
  }
  stop = true;
  reader.join();
  state.SetItemsProcessed(count.load());
}

struct RawPair {
  SOCKET a = INVALID_SOCKET, b = INVALID_SOCKET;
  RawPair() {
    SOCKET l = winsock::socket(AF_INET, SOCK_STREAM, 0);
    SOCKADDR_IN addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.S_un.S_addr = winsock::htonl(0x7F000001);
    int length = sizeof addr;
    winsock::bind(l, reinterpret_cast<SOCKADDR*>(&addr), sizeof addr);
    winsock::listen(l, 1);
    winsock::getsockname(l, reinterpret_cast<SOCKADDR*>(&addr), &length);
    a = winsock::socket(AF_INET, SOCK_STREAM, 0);
    winsock::connect(a, reinterpret_cast<SOCKADDR*>(&addr), sizeof addr);
    b = winsock::accept(l, nullptr, nullptr);
    winsock::closesocket(l);
  }
  ~RawPair() {
    winsock::closesocket(a);
    winsock::closesocket(b);
  }
};

// The competitor: the same bytes on a plain loopback socket, one write per block.
void raw_stream(benchmark::State& state, size_t size) {
  RawPair pair;
  const std::string block = pattern(size);
  std::string back(size, '\0');
  if (!bench_send_all(pair.a, block.data(), size) || !bench_recv_all(pair.b, &back[0], size) || back != block) {
    state.SkipWithError("the block did not arrive unchanged");
    return;
  }
  int64_t count = 0;
  std::atomic<int64_t> target{-1};
  std::thread reader([&] {
    std::string sink(size, '\0');
    for (int64_t got = 0; target.load() < 0 || got < target.load(); ++got) {
      if (!bench_recv_all(pair.b, &sink[0], size)) break;
    }
  });
  for (auto _ : state) {
    bench_send_all(pair.a, block.data(), size);
    ++count;
  }
  target = count;
  // A reader that caught up waits in recv for a block that never comes: the end wakes it.
  winsock::shutdown(pair.a, SD_SEND);
  reader.join();
  state.SetItemsProcessed(count);
  state.SetBytesProcessed(count * static_cast<int64_t>(size));
}

void BM_RawTcp4K(benchmark::State& state) { raw_stream(state, 4096); }
void BM_RawTcp1M(benchmark::State& state) { raw_stream(state, 1 << 20); }

// One side-band transfer of the payload: sent, then read whole by the receiver.
bool sideband_round(const std::string& payload, std::string& back) {
  btkSockOSubStream* out = nullptr;
  btkString request;
  if (g_client->OpenOStream(&out, true, "bench", &request, false, 0) != 0) return false;
  out->Stream().Write(payload.data(), static_cast<int>(payload.size()));
  out->Release();
  btkIStream* in = nullptr;
  if (g_server->OpenIStream(&in, "bench", request.Text()) != 0) return false;
  bool ok = in->Read(&back[0], static_cast<int>(back.size())) == static_cast<int>(back.size());
  g_server->CloseIStream(in);
  // The tunnel is idle again before the next transfer, so that it is reused.
  return ok && spin_until([] { return g_client->IdleTunnels("bench") == 1; });
}

void BM_Sideband1M(benchmark::State& state) {
  const std::string payload = pattern(1 << 20);
  std::string back(payload.size(), '\0');
  if (!sideband_round(payload, back) || back != payload) {
    state.SkipWithError("the payload did not arrive unchanged");
    return;
  }
  int64_t count = 0;
  for (auto _ : state) {
    if (!sideband_round(payload, back)) {
      state.SkipWithError("a transfer failed");
      return;
    }
    ++count;
  }
  state.SetBytesProcessed(count * static_cast<int64_t>(payload.size()));
}

BENCHMARK(BM_SockConnection4K)->UseRealTime();
BENCHMARK(BM_RawTcp4K)->UseRealTime();
BENCHMARK(BM_Sideband1M)->UseRealTime();
BENCHMARK(BM_RawTcp1M)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (btkThrPoolStart() != 0 || !link_pair()) {
    std::fprintf(stderr, "no connection\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::_Exit(0);  // the link's threads are not taken down for a measurement
}
