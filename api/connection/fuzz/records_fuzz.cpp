// libFuzzer target for the RPC byte stream as this process's services read
// it from a connection: record marks, fragments and the records in them,
// any bytes, sent by a peer on one connection to a service read as the
// session's and the message module's services are (records taken whole,
// without blocking). The service's calls decode a message module's argument
// record (version 1) or a comm packet as the session decodes one (version
// 2). Whatever the bytes, the connection is served until nothing is left
// to read, and once the peer has ended it, the service has let it go.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zelconn/zel_comm_packet.h"
#include "zelconn/zel_mm_protocol.h"
#include "zelconn/zel_sockets.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/rpc.h>

namespace {

constexpr unsigned long kProgram = 0x4000C0DEu;
int g_port = 0;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void module_call(svc_req* request, SVCXPRT* transport) {
  if (request->rq_proc == 0) {
    // xdr_void through the generic function type: it takes no arguments.
    svc_sendreply(transport, reinterpret_cast<xdrproc_t>(reinterpret_cast<void (*)()>(xdr_void)), nullptr);
    return;
  }
  mm_message in{};
  if (!svc_getargs(transport, reinterpret_cast<xdrproc_t>(xdr_mm_message), reinterpret_cast<char*>(&in))) {
    svcerr_decode(transport);
    return;
  }
  int answer = in.kind;
  svc_sendreply(transport, reinterpret_cast<xdrproc_t>(xdr_int), reinterpret_cast<char*>(&answer));
  svc_freeargs(transport, reinterpret_cast<xdrproc_t>(xdr_mm_message), reinterpret_cast<char*>(&in));
}

void session_call(svc_req*, SVCXPRT* transport) {
  void* reply = nullptr;
  void* request = nullptr;
  comm17_packet packet{};
  packet.reply_body = &reply;
  packet.request_body = &request;
  if (!svc_getargs(transport, reinterpret_cast<xdrproc_t>(xdr_comm17_packet), reinterpret_cast<char*>(&packet))) {
    svc_freeargs(transport, reinterpret_cast<xdrproc_t>(xdr_comm17_packet), reinterpret_cast<char*>(&packet));
    svcerr_decode(transport);
    return;
  }
  int answer = packet.header.data_kind;
  svc_sendreply(transport, reinterpret_cast<xdrproc_t>(xdr_int), reinterpret_cast<char*>(&answer));
  svc_freeargs(transport, reinterpret_cast<xdrproc_t>(xdr_comm17_packet), reinterpret_cast<char*>(&packet));
}

// Serves what waits until a turn finds nothing to read (or 256 turns).
void serve_all() {
  for (int turn = 0; turn < 256; ++turn) {
    const std::vector<int> fds = zelconn::service_descriptors();
    std::vector<int> ready(fds.size());
    if (zelconn::wait_descriptors(fds.data(), static_cast<int>(fds.size()), 0, ready.data()) <= 0) return;
    for (size_t i = 0; i < fds.size(); ++i)
      if (ready[i]) zelconn::serve_descriptor(fds[i]);
  }
}

// Reads and drops what the service answered.
void drain(int socket) {
  char buffer[4096];
  for (int turn = 0; turn < 64; ++turn) {
    int ready = 0;
    if (zelconn::wait_descriptors(&socket, 1, 0, &ready) <= 0) return;
    if (zelconn::recv_some(socket, buffer, sizeof buffer) <= 0) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  int listening = -1;
  g_port = zelconn::open_listening_tcp(&listening);
  check(g_port != 0);
  zelconn::serve_records_whole();
  SVCXPRT* transport = svctcp_create(listening, 0, 0);
  check(transport != nullptr);
  // Protocol 0: nothing is registered with a portmapper.
  check(svc_register(transport, kProgram, 1, module_call, 0));
  check(svc_register(transport, kProgram, 2, session_call, 0));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t before = zelconn::service_descriptors().size();
  static const unsigned char kLoopback[4] = {127, 0, 0, 1};
  int socket = -1, error = 0;
  check(zelconn::connect_tcp(kLoopback, g_port, &socket, &error) == 1);
  size_t sent = 0;
  while (sent < size) {
    const int n = zelconn::send_some(socket, reinterpret_cast<const char*>(data) + sent, static_cast<int>(size - sent));
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
    serve_all();
    drain(socket);
  }
  serve_all();
  drain(socket);
  zelconn::close_socket(socket);
  serve_all();
  check(zelconn::service_descriptors().size() == before);
  return 0;
}
