// Trace lines of callbacks: the callback half of the marshalling trace, read
// from the callback tables the caller hands in and switched by the callback
// copy of the debug mask (bit 4 the lines, tested by the dispatcher; bit 8
// the records).
#include <cstdio>
#include <ctime>

#include "coreservices/dbg.h"
#include "plat/time.h"
#include "zelconn/zel_comm_log.h"
#include "zelmarshal/zel_xdr_dispatch.h"

namespace {

void trace_callback(const zel_api_tables& tables, const xdr_table_row* rows, bool result,
                    int direction, int expected, int n, const void* record, const char* side,
                    const char* action) {
  if (direction != expected || n < 0 || n >= tables.count) return;
  const char* name = tables.names[n];
  if (name == nullptr || *name == 0) return;
  std::tm local{};
  plat::local_time(plat::seconds_now(), local);
  char when[64];
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  stdio_redirect_printf("%s %s : [%s] (%s)\n", when, side, name, action);
  const xdr_table_row& row = rows[n];
  if ((callback_debug_mask & 8) != 0 && row.print != nullptr) {
    stdio_redirect_printf("Data...\n");
    row.print(record, row.field);
    stdio_redirect_printf("Done displaying data in %s\n", side);
  }
  if (result && direction == 1) {
    stdio_redirect_printf("-------------------------------------------------\n");
  }
  std::fflush(stdout);
}

}  // namespace

void trace_callback_args(const zel_api_tables& callbacks, int direction, int expected, int n,
                         const void* record, const char* side, const char* action) {
  trace_callback(callbacks, callbacks.arguments, false, direction, expected, n, record, side,
                 action);
}

void trace_callback_result(const zel_api_tables& callbacks, int direction, int expected, int n,
                           const void* record, const char* side, const char* action) {
  trace_callback(callbacks, callbacks.results, true, direction, expected, n, record, side,
                 action);
}
