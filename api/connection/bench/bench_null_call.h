// The competitor of the connection benchmarks: a bare ONC RPC null call on
// loopback. It answers nothing, so only its success can be compared.
#pragma once

#include <benchmark/benchmark.h>
#include <rpc/rpc.h>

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

}  // namespace connbench
