// The static connection table and the generator registry. Both are filled
// once by the set-up and read by the transports; the type index of an entry
// comes from the wire, so every public accessor checks it.
#include <cstring>

#include "coreservices/dbg.h"
#include "zelapi/zel_comm_log.h"
#include "zelapi/zel_conn_table.h"

namespace {

rpc_table_entry g_rpc_table[kRpcTableEntries];

struct generator_slot {
  int used;
  int program;
  int version;
  xdr_generator request;
  xdr_generator reply;
  service_generator service;
};

generator_slot g_generators[kGeneratorSlots];

generator_slot* find_slot(int program, int version) {
  for (generator_slot& s : g_generators) {
    if (s.used != 0 && s.program == program && s.version == version) return &s;
  }
  return nullptr;
}

// The slot of (program, version), taking the first free one when there is none.
generator_slot* slot_for(int program, int version) {
  if (generator_slot* s = find_slot(program, version)) return s;
  for (generator_slot& s : g_generators) {
    if (s.used == 0) {
      s = generator_slot{1, program, version, nullptr, nullptr, nullptr};
      return &s;
    }
  }
  return nullptr;
}

template <typename Generator>
int register_into(int program, int version, Generator generator_slot::*kind,
                  Generator generator) {
  if (generator == nullptr) return 0;
  generator_slot* s = slot_for(program, version);
  if (s == nullptr || s->*kind != nullptr) return 0;
  s->*kind = generator;
  return 1;
}

}  // namespace

rpc_table_entry* get_rpc_table_entry16(int type_index) {
  if (type_index < 0 || type_index >= kRpcTableEntries) {
    dbg_order_debug_msg("get_rpc_table_entry16", "get_rpc_table_entry16: type index too large %d\n",
                        type_index);
    zel_comm_log(0, 2, "get_rpc_table_entry16", "type index too large %d", type_index);
    return nullptr;
  }
  return &g_rpc_table[type_index];
}

int is_rpc_entry_initialized(int type_index) {
  const rpc_table_entry* e = get_rpc_table_entry16(type_index);
  return e != nullptr && e->magic == kRpcEntryMagic ? 1 : 0;
}

int get_rpc_entry_async_flag(int type_index) {
  const rpc_table_entry* e = get_rpc_table_entry16(type_index);
  return e != nullptr ? e->async_mode : 0;
}

int set_rpc_entry_async_flag(int type_index, int value) {
  rpc_table_entry* e = get_rpc_table_entry16(type_index);
  if (e == nullptr) return 0;
  const int old = e->async_mode;
  e->async_mode = value;
  return old;
}

void rpc_table_reset() { std::memset(g_rpc_table, 0, sizeof g_rpc_table); }

int register_xdr_gen_fcn_req(int program, int version, xdr_generator generator) {
  return register_into(program, version, &generator_slot::request, generator);
}

int register_xdr_gen_fcn_reply(int program, int version, xdr_generator generator) {
  return register_into(program, version, &generator_slot::reply, generator);
}

int register_svc_gen_fcn(int program, int version, service_generator generator) {
  return register_into(program, version, &generator_slot::service, generator);
}

xdr_generator get_request_xdr_generator(int program, int version) {
  const generator_slot* s = find_slot(program, version);
  return s != nullptr ? s->request : nullptr;
}

xdr_generator get_reply_xdr_generator(int program, int version) {
  const generator_slot* s = find_slot(program, version);
  return s != nullptr ? s->reply : nullptr;
}

service_generator service_fcn_generator(int program, int version) {
  const generator_slot* s = find_slot(program, version);
  if (s == nullptr || s->service == nullptr) {
    zel_comm_log(1, 2, "service_fcn_generator", "Function not found \n");
    return nullptr;
  }
  return s->service;
}

int initialize_comm_app_interface(int program, xdr_generator request, xdr_generator reply,
                                  service_generator service) {
  int ok = 1;
  if (register_xdr_gen_fcn_req(program, 0, request) == 0) {
    zel_comm_log(1, 2, "initialize_comm_app_interface", "register_xdr_gen_fcn_req failed");
    ok = 0;
  }
  if (register_xdr_gen_fcn_reply(program, 0, reply) == 0) {
    zel_comm_log(1, 2, "initialize_comm_app_interface", "register_xdr_gen_fcn_reply failed");
    ok = 0;
  }
  if (register_svc_gen_fcn(program, 0, service) == 0) {
    zel_comm_log(1, 2, "initialize_comm_app_interface", "register_svc_gen_fcn failed");
    ok = 0;
  }
  return ok;
}

void generator_registry_reset() { std::memset(g_generators, 0, sizeof g_generators); }
