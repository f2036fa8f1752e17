// Registration of this process's ONC RPC services (fixed or transient
// program numbers), the test for stale registrations left by dead
// processes, and the client and address helpers of the set-up.
//
// Services listen on 127.0.0.1 only and are registered for "tcp" alone: a
// channel address carries four address bytes, so an IPv6 service could
// never be reached. Every registration goes through the portmapper
// dispatch (rpcbind when present, else the registry table).
#pragma once

#include "zelconn/zel_conn_table.h"

struct __rpc_svcxprt;
struct __rpc_client;
struct svc_req;
struct sockaddr_in;

using rpc_dispatch_fn = void (*)(svc_req* request, __rpc_svcxprt* transport);

/// Transient program numbers lie in 0x40000000..0x5FFFFFFF.
constexpr unsigned long kTransientRangeFirst = 0x40000000ul;
constexpr unsigned long kTransientRangeLast = 0x5FFFFFFFul;
/// The program number that asks for a transient one.
constexpr int kTransientRequest = 322;

/// Registers dispatch on transport for versions 1..versions under the first
/// free number after the last one used (0x40000000 when that is outside the
/// range; after 0x5FFFFFFF the search goes on at 0x40000001). A number takes
/// when every version registers; otherwise the versions it took are removed
/// and the next number is tried. The number, or 0 after a full circle.
unsigned long register_transient_program(__rpc_svcxprt* transport, rpc_dispatch_fn dispatch,
                                         int versions);
/// Claims (program, version) at the portmapper dispatch for transport and
/// adds dispatch; a number another process holds is left alone. 1, or 0.
int register_program_version(__rpc_svcxprt* transport, unsigned long program, unsigned long version,
                             rpc_dispatch_fn dispatch);
/// Removes the registration and the dispatch routine of (program, version).
void unregister_program_version(unsigned long program, unsigned long version);
/// The last number the search used, and its setter (for tests).
unsigned long transient_program_last();
void set_transient_program_last(unsigned long number);

/// Registers version 1 of program on transport (its port) with dispatch: 322
/// takes a transient number; any other program first loses a registration
/// left over from before. The registered number, or -1.
int register_ver_1_rpc(int type_index, int program, int port, rpc_dispatch_fn dispatch,
                       __rpc_svcxprt* transport);
/// Creates a TCP service transport on 127.0.0.1 and registers version 1 of
/// program on it; the number, or -1. *transport receives the transport (the
/// caller destroys it), null on failure.
int register_ver_1_tcp_servers(int type_index, int program, rpc_dispatch_fn dispatch,
                               __rpc_svcxprt** transport);

/// Whether the registration of (program, version) belongs to a process that
/// no longer serves it: no registration, or one at own_port, is not stale;
/// otherwise the program's null call (procedure type_index << 16) must be
/// answered, or time out, within 5 seconds. 1 stale, 0 not.
int rpc_registration_is_stale(int type_index, unsigned long program, unsigned long version,
                              int own_port);
/// Removes the registration when it is stale; 1 when it was removed.
int unregister_stale_rpc(int type_index, unsigned long program, unsigned long version,
                         int own_port);

/// A TCP client of (program, version) at host with the port the portmapper
/// dispatch names; null (logged) when the host does not resolve or nothing
/// is registered. The caller destroys it.
__rpc_client* rpc_client_create(const char* host, unsigned long program, unsigned long version);

/// This host's portmapper address: 127.0.0.1, port 111. A host that has no
/// address at all ends the process with status 1.
void zel_get_myaddress(sockaddr_in* address);

/// The comm type code of a transport choice: 0 gives 1 (ONC RPC), 1 gives 2
/// (pipes), any other 0.
int comm_type_of_transport(int transport_choice);

/// Sets up the serving side of product type_index (0..2): the addresses of
/// program (unless transport choice 1 or program 322), the layer (the init
/// check; a layer that is up keeps its addresses), entries t and t + 10 alike, and the envelope routines of
/// programs t (no service) and t + 10 (the product's service generator).
/// 1, or 105 when the layer cannot be brought up. Another type index ends
/// the process.
int setup_serverside_rpc(int type_index, const void* descriptor, int descriptor_value,
                         zel_record_dispatch api_args, zel_record_dispatch api_result,
                         zel_record_dispatch callback_args, zel_record_dispatch callback_result,
                         int api_args_size, int api_result_size, int callback_args_size,
                         int callback_result_size, int program, int transport_choice);
/// Sets up the calling side of product type_index (0..2): entry t with the
/// flag table and the module's program number (0 without a module), the
/// API envelope routines of program t (0 and 1 with the product's service
/// generator) and the callback routines of t + 10. 1, or 0 when the layer
/// cannot be brought up. Another type index ends the process.
int setup_clientside_rpc(int type_index, const void* descriptor, int descriptor_value,
                         zel_record_dispatch api_args, zel_record_dispatch api_result,
                         zel_record_dispatch callback_args, zel_record_dispatch callback_result,
                         int api_args_size, int api_result_size, int callback_args_size,
                         int callback_result_size, const rpc_function_flags* function_flags);
