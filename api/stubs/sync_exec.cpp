// Synchronized execution: the session is asked (function 993) to call back
// the function on top of a small stack, so that it runs on this thread while
// the request is outstanding.
#include <cstdint>
#include <cstdio>

#include "zelconn/zel_conn_table.h"
#include "zelconn/zel_engine.h"
#include "zelconn/zel_envelopes.h"
#include "zelstubs/zel_session_api.h"

namespace {

constexpr int kSyncDepth = 12;

struct sync_entry {
  zel_sync_function function;
  void* data;
};

sync_entry g_sync_stack[kSyncDepth];
int g_sync_top = -1;

// The entry pushed at depth, unless the session's call-back has taken it.
void sync_pop_own(int depth) {
  if (g_sync_top == depth) --g_sync_top;
}

}  // namespace

int zeldev_synchronized_exec(zel_sync_function function, void* data, int* status) {
  if (get_rpc_entry_async_flag(0) == 0) {
    function(data);
    *status = 0;
    return 0;
  }
  if (g_sync_top >= kSyncDepth - 1) {
    std::fputs("zeldev_synchronized_exec: stack is too deep\n", stderr);
    return -1;
  }
  const int depth = ++g_sync_top;
  g_sync_stack[depth] = {function, data};
  int32_t argument = 0;
  int32_t answer = 0;
  server_to_client_in16 header{};
  header.function_code = 993;
  header.record = &argument;
  server_to_client_out16 descriptor{};
  descriptor.record = &answer;
  const int ok = zeld_client(0, 993, &header, &descriptor, 0);
  get_comm_status(status);
  if (ok == 0) {
    sync_pop_own(depth);
    return -2;
  }
  if (answer == 0) {
    sync_pop_own(depth);
    return -3;
  }
  return 0;
}

void exec_sync_function() {
  if (g_sync_top < 0) {
    std::fputs("exec_sync_function: stack is empty\n", stderr);
    return;
  }
  const sync_entry e = g_sync_stack[g_sync_top--];
  e.function(e.data);
}
