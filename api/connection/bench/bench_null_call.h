// The competitor of the connection benchmarks: a bare ONC RPC null call on
// loopback. It answers nothing, so only its success can be compared.
#pragma once

#include <benchmark/benchmark.h>
#include <rpc/rpc.h>

#include <cstdio>

namespace connbench {

inline int no_data(XDR*, void*) { return 1; }

/// Times NULLPROC calls through client until the state ends or a call fails.
inline void null_calls(benchmark::State& state, CLIENT* client) {
  timeval wait{30, 0};
  for (auto _ : state) {
    if (clnt_call(client, NULLPROC, reinterpret_cast<xdrproc_t>(no_data), nullptr,
                  reinterpret_cast<xdrproc_t>(no_data), nullptr, wait) != RPC_SUCCESS) {
      state.SkipWithError("null call failed");
      break;
    }
  }
}

/// A client of version 2 of program on loopback, found through the
/// portmapper; null, said on stderr with the reason, when that fails.
inline CLIENT* null_call_client(const char* bench, long program) {
  CLIENT* client = clnt_create("127.0.0.1", static_cast<rpcprog_t>(program), 2, "tcp");
  if (client == nullptr)
    std::fprintf(stderr, "%s: the competitor cannot reach program %ld through the portmapper (is rpcbind running?): %s\n",
                 bench, program, clnt_spcreateerror("clnt_create"));
  return client;
}

}  // namespace connbench
