// The callback side of the session: the service table through which the CAD
// application's callbacks reach their routines, and the two dispatchers that
// marshal the callbacks' records by number.
#include <array>

#include "coreservices/dbg.h"
#include "zelconn/zel_comm_log.h"
#include "zelstubs/zel_session_api.h"
#include "zelstubs/zel_session_start.h"

namespace {

constexpr int kCallbackRows = 304;
constexpr const char* kForeign = "Foreign program";
constexpr const char* kZelvo = "Zelvo";

// Callback 123: the session asks for the top synchronized function.
void* callback_exec_sync(void*) {
  static client_to_server_out16 descriptor;
  descriptor = client_to_server_out16{};
  exec_sync_function();
  return &descriptor;
}

void* callback_initialize(void* request) {
  return user_initialize(static_cast<client_to_server_in16*>(request));
}

void* callback_terminate(void* request) { user_terminate(static_cast<client_to_server_in16*>(request)); }

const std::array<product_service_row, ZEL_CALLBACK_SERVICE_ROWS>& callback_rows() {
  static const auto rows = [] {
    std::array<product_service_row, ZEL_CALLBACK_SERVICE_ROWS> r{};
    r[2].routine = callback_initialize;
    r[3].routine = callback_terminate;
    r[123].routine = callback_exec_sync;
    return r;
  }();
  return rows;
}

struct callback_tables {
  std::array<xdr_table_row, kCallbackRows> arguments{};
  std::array<xdr_table_row, kCallbackRows> results{};
  std::array<const char*, kCallbackRows> names{};
  zel_api_tables view{};
};

const callback_tables& callback_tables_built() {
  static const callback_tables* tables = [] {
    auto* t = new callback_tables;
    t->names[2] = "user_initialize";
    t->names[3] = "user_terminate";
    t->names[123] = "exec_sync_function";
    t->arguments[2].routine = xdr_user_initialize_in;
    t->results[2].routine = xdr_user_initialize_out;
    t->view = zel_api_tables{t->arguments.data(), t->results.data(), t->names.data(), kCallbackRows};
    return t;
  }();
  return *tables;
}

const char* callback_direction_word(int direction) {
  return direction == XDR_ENCODE ? "Sending" : direction == XDR_DECODE ? "Receiving" : "Freeing";
}

// decoding_side: the side named when a decoding or freeing stream fails.
int callback_dispatch(XDR* xdrs, void* record, int n, bool result) {
  const zel_api_tables& t = callback_tables_built().view;
  const bool traced = (callback_debug_mask & 4) != 0;
  const int direction = static_cast<int>(xdrs->x_op);
  const char* first = result ? kForeign : kZelvo;
  const char* second = result ? kZelvo : kForeign;
  auto trace = result ? trace_callback_result : trace_callback_args;
  if (traced) trace(t, direction, 0, n, record, first, "Sending");
  const xdr_table_row* rows = result ? t.results : t.arguments;
  zel_xdr_proc routine = n >= 0 && n < kCallbackRows ? rows[n].routine : nullptr;
  if (routine != nullptr && routine(xdrs, record) == 0) {
    if (traced && t.names[n] != nullptr) {
      const char* side = direction == XDR_ENCODE ? first : second;
      stdio_redirect_printf("%s : [%s] (%s) Failed\n", side, t.names[n], callback_direction_word(direction));
    }
    return xdr_zeldev_fail();
  }
  if (traced) trace(t, direction, 1, n, record, second, result ? "Receiving" : "Received");
  return 1;
}

}  // namespace

const product_service_row* callback_service_rows() { return callback_rows().data(); }
const zel_api_tables& callback_marshal_tables() { return callback_tables_built().view; }

int callback_args_dispatch(XDR* xdrs, void* record, int n) { return callback_dispatch(xdrs, record, n, false); }
int callback_result_dispatch(XDR* xdrs, void* record, int n) { return callback_dispatch(xdrs, record, n, true); }
