// The per-function dispatch of API records and its trace. The tables are
// constant arrays of small rows, built once at compile time from the row
// list; the dispatchers index them after checking the number, since the
// number comes from the wire.
#include <array>
#include <atomic>
#include <cstdio>
#include <ctime>

#include "coreservices/dbg.h"
#include "plat/env.h"
#include "plat/time.h"
#include "xdr_internal.h"
#include "zelmarshal/zel_handoff_records.h"
#include "zelmarshal/zel_xdr_dispatch.h"

int marshal_debug_mask = 0;
int callback_debug_mask = 0;

namespace {

constexpr const char* kForeign = "Foreign program";
constexpr const char* kZelvo = "Zelvo";

struct numbered_row {
  int number;
  xdr_table_row row;
};

#define ZEL_ARG_ROW(n, routine, print, field) numbered_row{n, {routine, print, field}},
#define ZEL_RESULT_ROW(n, routine, print, field)
constexpr numbered_row kArgumentRows[] = {
#include "api_rows.inc"
    numbered_row{-1, {nullptr, nullptr, nullptr}}};
#undef ZEL_ARG_ROW
#undef ZEL_RESULT_ROW
#define ZEL_ARG_ROW(n, routine, print, field)
#define ZEL_RESULT_ROW(n, routine, print, field) numbered_row{n, {routine, print, field}},
constexpr numbered_row kResultRows[] = {
#include "api_rows.inc"
    numbered_row{-1, {nullptr, nullptr, nullptr}}};
#undef ZEL_ARG_ROW
#undef ZEL_RESULT_ROW

template <size_t N>
constexpr std::array<xdr_table_row, ZEL_API_FUNCTION_COUNT> build(const numbered_row (&rows)[N]) {
  std::array<xdr_table_row, ZEL_API_FUNCTION_COUNT> table{};
  for (const numbered_row& r : rows) {
    if (r.number >= 0) table[static_cast<size_t>(r.number)] = r.row;
  }
  return table;
}

constexpr std::array<xdr_table_row, ZEL_API_FUNCTION_COUNT> kArgumentTable = build(kArgumentRows);
constexpr std::array<xdr_table_row, ZEL_API_FUNCTION_COUNT> kResultTable = build(kResultRows);

constexpr const char* kNames[] = {
#include "api_names.inc"
};
static_assert(sizeof kNames / sizeof kNames[0] == ZEL_API_FUNCTION_COUNT);

constexpr zel_api_tables kTables{kArgumentTable.data(), kResultTable.data(), kNames,
                                 ZEL_API_FUNCTION_COUNT};

const char* direction_word(int direction) {
  switch (direction) {
    case XDR_ENCODE: return "Sending";
    case XDR_DECODE: return "Receiving";
    default: return "Freeing";
  }
}

const char* name_in(const zel_api_tables& t, int n) {
  return n >= 0 && n < t.count ? t.names[n] : nullptr;
}

void failure_in(const zel_api_tables& t, int direction, int n, const char* side) {
  const char* name = name_in(t, n);
  if (name == nullptr) return;
  stdio_redirect_printf("%s : [%s] (%s) Failed\n", side, name, direction_word(direction));
}

void trace_in(const zel_api_tables& t, const xdr_table_row* rows, bool result, int direction,
              int phase, int n, const void* record, const char* side, const char* action) {
  const char* name = name_in(t, n);
  if (direction != phase || name == nullptr) return;
  std::tm local{};
  plat::local_time(plat::seconds_now(), local);
  char when[128];
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  stdio_redirect_printf("%s %s : [%s] (%s)\n", when, side, name, action);
  if (marshal_debug_mask & 2) {
    const xdr_table_row& row = rows[n];
    if (row.print != nullptr) {
      stdio_redirect_printf("Data...\n");
      row.print(record, row.field);
    }
    stdio_redirect_printf("Done displaying data in %s\n", side);
  }
  if (result && phase == 1) {
    stdio_redirect_printf("----------------------------------------------\n");
  }
}

}  // namespace

const zel_api_tables& zel_api_marshal_tables() { return kTables; }

const char* zel_api_function_name(int n) { return name_in(kTables, n); }

void read_debug_mask() {
  const char* value = plat::environment_storage("ZELDEV_VRQ_DEBUG");
  if (value == nullptr) value = plat::environment_storage("ZELTK_VRQ_DEBUG");
  if (value == nullptr || *value == 0) return;
  int mask = 0;
  if (std::sscanf(value, "%d", &mask) != 1) return;
  marshal_debug_mask = mask;
  callback_debug_mask = mask;
}

namespace {

std::atomic<zel_row_lookup> g_row_lookup{nullptr};
std::atomic<zel_server_state_lookup> g_server_state{nullptr};

// The row of function n (known to be in range): the table's, or the one the
// lookup hands over when the table's is empty.
const xdr_table_row& row_of(const zel_api_tables& t, const xdr_table_row* rows, int n,
                            int result) {
  const xdr_table_row& row = rows[n];
  if (row.routine != nullptr || &t != &kTables) return row;
  const zel_row_lookup lookup = g_row_lookup.load(std::memory_order_acquire);
  const xdr_table_row* other = lookup != nullptr ? lookup(n, result) : nullptr;
  return other != nullptr ? *other : row;
}

bool in_table(const zel_api_tables& t, int n) {
  return static_cast<unsigned>(n) < static_cast<unsigned>(t.count);
}

// Decoding arguments: a registered server's state word goes to the hook.
void server_state_to_hook() {
  const zel_server_state_lookup lookup = g_server_state.load(std::memory_order_acquire);
  int state = 0;
  if (lookup != nullptr && lookup(&state) != 0) zel_args_decode_hook(state);
}

// The whole dispatch: trace, hooks, rows handed over, failure line.
[[gnu::noinline]] int args_full(const zel_api_tables& t, XDR* xdrs, void* record, int n) {
  int direction = xdrs->x_op;
  bool traced = (marshal_debug_mask & 1) != 0;
  if (traced) trace_in(t, t.arguments, false, direction, 0, n, record, kForeign, "Sending");
  if (direction == XDR_DECODE) server_state_to_hook();
  const xdr_table_row& row = row_of(t, t.arguments, n, 0);
  if (row.routine != nullptr && !row.routine(xdrs, record)) {
    if (traced) failure_in(t, direction, n, direction == XDR_ENCODE ? kForeign : kZelvo);
    return xdr_zeldev_fail();
  }
  if (traced) trace_in(t, t.arguments, false, direction, 1, n, record, kZelvo, "Received");
  return 1;
}

[[gnu::noinline]] int result_full(const zel_api_tables& t, XDR* xdrs, void* record, int n) {
  int direction = xdrs->x_op;
  bool traced = (marshal_debug_mask & 1) != 0;
  if (traced) trace_in(t, t.results, true, direction, 0, n, record, kZelvo, "Sending");
  const xdr_table_row& row = row_of(t, t.results, n, 1);
  if (row.routine != nullptr && !row.routine(xdrs, record)) {
    if (traced) failure_in(t, direction, n, direction == XDR_ENCODE ? kZelvo : kForeign);
    return xdr_zeldev_fail();
  }
  if (direction == XDR_ENCODE) zel_result_encode_hook();
  if (traced) trace_in(t, t.results, true, direction, 1, n, record, kForeign, "Received");
  return 1;
}

}  // namespace

void zel_api_set_row_lookup(zel_row_lookup lookup) {
  g_row_lookup.store(lookup, std::memory_order_release);
}

void zel_api_set_server_state_lookup(zel_server_state_lookup lookup) {
  g_server_state.store(lookup, std::memory_order_release);
}

int zel_args_decode_hook(int /*server_state*/) { return 0; }

int zel_result_encode_hook() { return 0; }

// Without the trace bit, and for a row of its own, a record costs the
// routine's call and little else; the trace, the rows handed over by the
// lookup and arguments that may come from a registered server take the
// longer way.
int api_args_dispatch_in(const zel_api_tables& t, XDR* xdrs, void* record, int n) {
  if (!in_table(t, n)) [[unlikely]] return xdr_zeldev_fail();
  const zel_xdr_proc routine = t.arguments[n].routine;
  if ((marshal_debug_mask & 1) != 0 || routine == nullptr ||
      (xdrs->x_op == XDR_DECODE && g_server_state.load(std::memory_order_relaxed) != nullptr))
      [[unlikely]] {
    return args_full(t, xdrs, record, n);
  }
  return routine(xdrs, record) ? 1 : xdr_zeldev_fail();
}

int api_result_dispatch_in(const zel_api_tables& t, XDR* xdrs, void* record, int n) {
  if (!in_table(t, n)) [[unlikely]] return xdr_zeldev_fail();
  const zel_xdr_proc routine = t.results[n].routine;
  if ((marshal_debug_mask & 1) != 0 || routine == nullptr) [[unlikely]] {
    return result_full(t, xdrs, record, n);
  }
  if (!routine(xdrs, record)) return xdr_zeldev_fail();
  if (xdrs->x_op == XDR_ENCODE) zel_result_encode_hook();
  return 1;
}

bool api_row_present(int n, int result) {
  if (!in_table(kTables, n)) return false;
  return row_of(kTables, result != 0 ? kTables.results : kTables.arguments, n, result).routine != nullptr;
}

int api_args_dispatch(XDR* xdrs, void* record, int n) {
  return api_args_dispatch_in(kTables, xdrs, record, n);
}

int api_result_dispatch(XDR* xdrs, void* record, int n) {
  return api_result_dispatch_in(kTables, xdrs, record, n);
}

void print_api_xdr_failure(int direction, int n, const char* side) {
  failure_in(kTables, direction, n, side);
}

void trace_api_args(int direction, int phase, int n, const void* record, const char* side,
                    const char* action) {
  trace_in(kTables, kTables.arguments, false, direction, phase, n, record, side, action);
}

void trace_api_result(int direction, int phase, int n, const void* record, const char* side,
                      const char* action) {
  trace_in(kTables, kTables.results, true, direction, phase, n, record, side, action);
}
