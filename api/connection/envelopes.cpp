// Envelope marshalling. The type index and the record sizes come from the
// wire and from the connection table: a type index outside the table and an
// entry without dispatchers are decoding failures, and a decoded record is
// never larger than its entry says.
#include <cstdlib>
#include <cstring>

#include "coreservices/hostinfo.h"

#include "zelconn/zel_comm_log.h"
#include "zelconn/zel_envelopes.h"
#include "zelconn/zel_peer_table.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/xdr.h>

namespace {

constexpr int kHostChars = 256;
constexpr int kOpenTextChars = 260;

enum class Which { api_args, api_result, callback_args, callback_result };

// The allocation lines of the routines.
enum class Said { get_bytes, get_for_objp, get_for_data_memory, get_for_data, malloc_bytes };

void log_allocation(const char* name, Said said, int size) {
  switch (said) {
    case Said::get_bytes: zel_comm_log(1, 0, name, "going to get %d bytes", size); break;
    case Said::get_for_objp:
      zel_comm_log(1, 0, name, "going to get %d bytes of memory for objp", size);
      break;
    case Said::get_for_data_memory:
      zel_comm_log(1, 0, name, "going to get %d bytes of memory for data", size);
      break;
    case Said::get_for_data: zel_comm_log(1, 0, name, "going to get %d bytes for data", size); break;
    case Said::malloc_bytes: zel_comm_log(1, 0, name, "going to malloc %d bytes", size); break;
  }
}

struct entry_view {
  zel_record_dispatch dispatch;
  int size;
};

bool entry_for(const char* name, int code, Which which, entry_view* out) {
  const int type_index = function_code_type_index(code);
  if (type_index >= kRpcTableEntries) {
    zel_comm_log(1, 2, name, "type index too large %d", type_index);
    return false;
  }
  const rpc_table_entry* e = get_rpc_table_entry16(type_index);
  switch (which) {
    case Which::api_args: *out = {e->api_args, e->api_args_size}; break;
    case Which::api_result: *out = {e->api_result, e->api_result_size}; break;
    case Which::callback_args: *out = {e->callback_args, e->callback_args_size}; break;
    case Which::callback_result: *out = {e->callback_result, e->callback_result_size}; break;
  }
  if (out->dispatch == nullptr) {
    zel_comm_log(1, 2, name, "no dispatcher for type index %d", type_index);
    return false;
  }
  return true;
}

// Step 1 of every routine: the envelope itself. 1 go on, 0 fail, -1 done.
template <typename Envelope>
int envelope_start(XDR* xdrs, Envelope** envelope, const char* name, Said said) {
  if (*envelope != nullptr) return 1;
  switch (xdrs->x_op) {
    case XDR_DECODE:
      log_allocation(name, said, static_cast<int>(sizeof(Envelope)));
      *envelope = static_cast<Envelope*>(std::calloc(1, sizeof(Envelope)));
      if (*envelope == nullptr) {
        zel_comm_log(1, 2, name, "Memory allocation failed");
        return 0;
      }
      return 1;
    case XDR_ENCODE:
      zel_comm_log(1, 2, name, "Cannot encode into null");
      return 0;
    default:
      zel_comm_log(1, 0, name, "nothing to free");
      return -1;
  }
}

// Steps 5 and 6: the record by the entry's dispatcher; freeing releases
// the record and the envelope.
template <typename Envelope>
int envelope_record(XDR* xdrs, Envelope** envelope, const char* name, Which which,
                    Said said, int code, int function) {
  Envelope* env = *envelope;
  entry_view view{};
  const bool found = entry_for(name, code, which, &view);
  if (xdrs->x_op == XDR_FREE && (!found || env->record == nullptr)) {
    // What a failed decode left: no record was decoded into, so the blocks go.
    std::free(env->record);
    std::free(env);
    *envelope = nullptr;
    return 1;
  }
  if (!found) return 0;
  if (xdrs->x_op == XDR_DECODE && env->record == nullptr) {
    const int size = view.size > 0 ? view.size : 1;
    log_allocation(name, said, size);
    env->record = std::calloc(1, static_cast<size_t>(size));
    if (env->record == nullptr) {
      zel_comm_log(1, 2, name, "Memory allocation failed");
      return 0;
    }
  }
  if (!view.dispatch(xdrs, env->record, function)) return 0;
  if (xdrs->x_op == XDR_FREE) {
    zel_comm_log(1, 0, name, "XDR_FREE used\n");
    std::free(env->record);
    std::free(env);
    *envelope = nullptr;
  }
  return 1;
}

// Words 0 to 5 of both call headers.
template <typename Header>
bool header_words(XDR* xdrs, Header* h) {
  return xdr_char_str_alloc(xdrs, &h->host, kHostChars) && xdr_int(xdrs, &h->program) &&
         xdr_int(xdrs, &h->version) && xdr_int(xdrs, &h->procedure) &&
         xdr_int(xdrs, &h->flags) && xdr_enum(xdrs, reinterpret_cast<enum_t*>(&h->function_code));
}

int split(const char* name, int code) {
  const int function = function_code_function(code);
  zel_comm_log(1, 0, name, "simple_func_num is %d", function);
  return function;
}

// A version-0 caller names itself in the header only: its request address
// is its host and callback program.
void recognise_caller(const server_to_client_in16& h) {
  if (get_last_caller().array_index != -1 || h.host == nullptr || h.host[0] == 0) return;
  peer_handle any;
  if (!next_used_peer(-1, &any)) return;  // no peer to find: no name to resolve
  PeerChannelAddress address = {};
  address.address_type = PEER_ADDRESS_ONC_RPC;
  address.rpcnum = h.program;
  address.rpcversion = h.version;
  unsigned char bytes[32];
  if (zel_host_address(h.host, bytes) != 4) return;
  std::memcpy(address.netaddr, bytes, 4);
  address.netaddr_length = 4;
  peer_handle caller;
  if (get_peer_by_req_address(address, &caller)) set_last_caller(caller);
}

}  // namespace

int xdr_server_to_client_in16(XDR* xdrs, void* envelope) {
  constexpr const char* kName = "xdr_server_to_client_in16";
  auto** env = static_cast<server_to_client_in16**>(envelope);
  const int start = envelope_start(xdrs, env, kName, Said::get_bytes);
  if (start <= 0) return start < 0 ? 1 : 0;
  if (!header_words(xdrs, *env)) return 0;
  if (xdrs->x_op == XDR_DECODE) recognise_caller(**env);
  const int code = (*env)->function_code;
  return envelope_record(xdrs, env, kName, Which::api_args,
                         Said::get_for_data_memory, code, split(kName, code));
}

int xdr_server_to_client_out16(XDR* xdrs, void* envelope) {
  constexpr const char* kName = "xdr_server_to_client_out16";
  auto** env = static_cast<server_to_client_out16**>(envelope);
  const int start = envelope_start(xdrs, env, kName, Said::get_for_objp);
  if (start <= 0) return start < 0 ? 1 : 0;
  server_to_client_out16* d = *env;
  // Read as an int: a retry request (3) must not fold into 1.
  if (!xdr_int(xdrs, &d->error)) return 0;
  if (d->error != 0) {
    if (xdrs->x_op == XDR_FREE) {
      std::free(d);
      *env = nullptr;
    }
    return 1;
  }
  if (!xdr_enum(xdrs, reinterpret_cast<enum_t*>(&d->function_code))) return 0;
  const int code = d->function_code;
  const int function = split(kName, code);
  // Marshalled once, the code holds the plain function number.
  d->function_code = function;
  return envelope_record(xdrs, env, kName, Which::api_result, Said::get_for_data,
                         code, function);
}

int xdr_client_to_server_in16(XDR* xdrs, void* envelope) {
  constexpr const char* kName = "xdr_client_to_server_in16";
  auto** env = static_cast<client_to_server_in16**>(envelope);
  const int start = envelope_start(xdrs, env, kName, Said::get_bytes);
  if (start <= 0) return start < 0 ? 1 : 0;
  if (!header_words(xdrs, *env) || !xdr_u_int(xdrs, &(*env)->function)) return 0;
  const int code = (*env)->function_code;
  return envelope_record(xdrs, env, kName, Which::callback_args, Said::get_bytes, code,
                         split(kName, code));
}

int xdr_client_to_server_out16(XDR* xdrs, void* envelope) {
  constexpr const char* kName = "xdr_client_to_server_out16";
  auto** env = static_cast<client_to_server_out16**>(envelope);
  const int start = envelope_start(xdrs, env, kName, Said::malloc_bytes);
  if (start <= 0) return start < 0 ? 1 : 0;
  client_to_server_out16* d = *env;
  if (!xdr_enum(xdrs, reinterpret_cast<enum_t*>(&d->status)) ||
      !xdr_enum(xdrs, reinterpret_cast<enum_t*>(&d->function_code))) {
    return 0;
  }
  const int code = d->function_code;
  return envelope_record(xdrs, env, kName, Which::callback_result, Said::malloc_bytes,
                         code, split(kName, code));
}

zel_xdr_proc xdr_server_to_client_in16top(int) {
  zel_comm_log(1, 0, "xdr_server_to_client_in16top", "Entered");
  return xdr_server_to_client_in16;
}

zel_xdr_proc xdr_server_to_client_out16top(int) {
  zel_comm_log(1, 0, "xdr_server_to_client_out16top", "Entered");
  return xdr_server_to_client_out16;
}

zel_xdr_proc xdr_client_to_server_in16top(int) {
  zel_comm_log(1, 0, "xdr_client_to_server_in16top", "Entered");
  return xdr_client_to_server_in16;
}

zel_xdr_proc xdr_client_to_server_out16top(int) {
  zel_comm_log(1, 0, "xdr_client_to_server_out16top", "Entered");
  return xdr_client_to_server_out16;
}

int xdr_session_open_request(XDR* xdrs, void* request) {
  auto** r = static_cast<session_open_request**>(request);
  if (*r == nullptr) {
    if (xdrs->x_op != XDR_DECODE) return xdrs->x_op == XDR_FREE ? 1 : 0;
    *r = static_cast<session_open_request*>(std::calloc(1, sizeof(session_open_request)));
    if (*r == nullptr) return 0;
  }
  session_open_request* q = *r;
  if (!xdr_int(xdrs, &q->kind)) return 0;
  if (q->kind == -2 || q->kind == -3) {
    if (!xdr_char_str_alloc(xdrs, &q->text, kOpenTextChars)) return 0;
  } else if (xdrs->x_op == XDR_DECODE) {
    q->text = nullptr;
  }
  if (xdrs->x_op == XDR_FREE) {
    std::free(q->text);
    std::free(q);
    *r = nullptr;
  }
  return 1;
}
