// The API call benchmark's competitor: a bare libtirpc server of the API
// call's shape (an int in; an int status and a name out), started by the
// benchmark beside the stand-in session.
//
//   bench_rpc_server PORTFILE
//
// It serves on a TCP port of its own, without the portmapper, and writes
// the port to PORTFILE (through PORTFILE.tmp, so a reader never sees half a
// number). Procedure 1 answers status 0 and the name "model"; procedure 2
// answers and ends the server.
#include <cstdio>
#include <string>

#include "bench_rpc_shape.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/rpc.h>

namespace {

bool_t no_data(XDR*, void*) { return 1; }

void dispatch(svc_req* request, SVCXPRT* transport) {
  switch (request->rq_proc) {
    case NULLPROC: svc_sendreply(transport, reinterpret_cast<xdrproc_t>(no_data), nullptr); return;
    case kShapeCall:
    case kShapeQuit: {
      int argument = 0;
      if (!svc_getargs(transport, reinterpret_cast<xdrproc_t>(xdr_int), reinterpret_cast<char*>(&argument))) {
        svcerr_decode(transport);
        return;
      }
      char name[] = "model";
      ShapeResult result{0, name};
      svc_sendreply(transport, reinterpret_cast<xdrproc_t>(xdr_shape_result), reinterpret_cast<char*>(&result));
      svc_freeargs(transport, reinterpret_cast<xdrproc_t>(xdr_int), reinterpret_cast<char*>(&argument));
      if (request->rq_proc == kShapeQuit) svc_exit();
      return;
    }
    default: svcerr_noproc(transport);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_rpc_server PORTFILE\n");
    return 2;
  }
  SVCXPRT* transport = svctcp_create(RPC_ANYSOCK, 0, 0);
  // Protocol 0: served on its own port, not registered with the portmapper.
  if (transport == nullptr || !svc_register(transport, kShapeProgram, kShapeVersion, dispatch, 0)) {
    std::fprintf(stderr, "bench_rpc_server: cannot serve\n");
    return 1;
  }
  const std::string path = argv[1];
  const std::string tmp = path + ".tmp";
  std::FILE* out = std::fopen(tmp.c_str(), "w");
  if (out == nullptr || std::fprintf(out, "%u\n", static_cast<unsigned>(transport->xp_port)) < 0 ||
      std::fclose(out) != 0 || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "bench_rpc_server: cannot write %s\n", path.c_str());
    return 1;
  }
  svc_run();
  svc_destroy(transport);
  return 0;
}
