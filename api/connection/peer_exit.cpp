// The peer exit request: a final call of its own small program that tells
// the receiver to drop the sender's peer.
#include "zelconn/zel_comm_log.h"
#include "zelconn/zel_engine.h"
#include "zelconn/zel_peer_table.h"
#include "zelconn/zel_session_manager.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/rpc.h>

namespace {

constexpr int kPeerExitLog = 1;
constexpr int kPeerExitFunction = 3;
constexpr long kPeerExitTimeoutSeconds = 200;

int peer_exit_no_record(XDR*, void*) { return 1; }

zel_xdr_proc peer_exit_routine(const char* name, int function) {
  if (function == kPeerExitFunction) return peer_exit_no_record;
  zel_comm_log(kPeerExitLog, 2, name, "unknown value of funcnum %d \n", function);
  return nullptr;
}

service_fn peer_exit_service(int function) { return function == kPeerExitFunction ? pdm_tell_pdmserver_exit : nullptr; }

}  // namespace

zel_xdr_proc peer_exit_req_xdr(int function) { return peer_exit_routine("peer_exit_req_xdr", function); }
zel_xdr_proc peer_exit_reply_xdr(int function) { return peer_exit_routine("peer_exit_reply_xdr", function); }

int pdm_tell_pdmserver_exit(void* input, service_release_fn release, service_release_context* context, void**,
                            service_output_release**) {
  release(input, context);
  peer_handle caller = kNoPeer;
  if (!get_handle_to_last_caller(&caller) || !invalidate_peer(caller)) {
    zel_comm_log(kPeerExitLog, 2, "pdm_tell_pdmserver_exit", "get_handle_to_last_caller failed");
  }
  return 1;
}

int register_peer_exit_program() {
  return register_xdr_gen_fcn_req(kPeerExitProgram, 0, peer_exit_req_xdr) == 1 &&
                 register_xdr_gen_fcn_reply(kPeerExitProgram, 0, peer_exit_reply_xdr) == 1 &&
                 register_svc_gen_fcn(kPeerExitProgram, 0, peer_exit_service) == 1
             ? 1
             : 0;
}

int tell_peer_exit(peer_handle peer) {
  void* header = nullptr;
  void* result = nullptr;
  int status = -1;
  comm_call_final(peer, kPeerExitProgram, kPeerExitFunction, 0, &header, &result, kPeerExitTimeoutSeconds, 0, &status);
  invalidate_peer(peer);
  return status;
}
