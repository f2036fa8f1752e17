// zel_comm_msg: the message module of one process. Started as
//   zel_comm_msg <program> <version> <owner pid> <callback program> <callback version>
// it takes over the owner's reservation of <program> on 127.0.0.1, queues
// the session messages other processes send for the owner, and hands them
// out through the twelve procedures. It ends on procedure 8 or when the
// owner ends (or its service fails). With ZEL_NET_LOG set it logs every
// call it answers.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "plat/doorbell.h"
#include "plat/handle.h"
#include "plat/process.h"
#include "plat/thread.h"
#include "rtlcore/xar.h"
#include "zelconn/zel_comm_log.h"
#include "zelconn/zel_mm_protocol.h"
#include "zelconn/zel_portmap.h"
#include "zelconn/zel_sockets.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/rpc.h>

namespace {

constexpr int kLookMs = 1000;

struct Module {
  int program = 0;
  int version = 0;
  DWORD owner = 0;
  int incarnation = 0;  // the owner's, from procedure 7; 0 before
  std::deque<SessionMessage> queue;
};
Module g_module;
// Tells the owner that a message was queued: it waits for that rather than
// asking again after a fixed pause.
plat::DoorbellRinger g_owner_bell;

bool is_request_side(int kind) { return kind == SM_MSG_REQUEST || kind == SM_MSG_CANCEL || kind == SM_MSG_ABORT; }

int magnitude(int id) { return id == INT_MIN ? INT_MAX : (id < 0 ? -id : id); }

// Takes the first queued message that `fits` out of the queue.
template <typename Fits>
bool take_first(SessionMessage* out, Fits fits) {
  for (auto it = g_module.queue.begin(); it != g_module.queue.end(); ++it) {
    if (fits(*it)) {
      *out = *it;
      g_module.queue.erase(it);
      return true;
    }
  }
  return false;
}

bool same_session(const Session_Id& a, const Session_Id& b) {
  return a.word0 == b.word0 && a.word1 == b.word1 && a.word2 == b.word2 && a.word3 == b.word3;
}

// The argument kind each procedure takes.
constexpr int kArgumentKind[13] = {-1,
                                   SM_TYPE_MESSAGE,
                                   SM_TYPE_ARE_YOU_ALIVE,
                                   SM_TYPE_GET_NEXT,
                                   SM_TYPE_GET_NEXT_SESSION,
                                   SM_TYPE_PEEK_REQUESTS,
                                   SM_TYPE_DELETE,
                                   SM_TYPE_INITIALIZE,
                                   SM_TYPE_SHUTDOWN,
                                   SM_TYPE_GET_VERSION,
                                   -1,
                                   SM_TYPE_GET_VERSION_2,
                                   SM_TYPE_GET_NEXT_REQUEST_ID};

// Answers one procedure; false when the module ends after the reply.
bool answer(int procedure, const mm_message& in, mm_result* out) {
  out->kind = kArgumentKind[procedure];
  switch (procedure) {
    case MM_PROC_MESSAGE:
      if (g_module.queue.size() >= static_cast<size_t>(kMsgModuleQueueMax)) {
        out->kind = SM_TYPE_ERROR;
        out->value = 1;
        break;
      }
      g_module.queue.push_back(in.message);
      g_owner_bell.ring();
      out->value = g_module.incarnation;
      break;
    case MM_PROC_ARE_YOU_ALIVE: out->value = g_module.incarnation; break;
    case MM_PROC_GET_NEXT:
      out->present = take_first(&out->message, [](const SessionMessage&) { return true; });
      break;
    case MM_PROC_GET_NEXT_SESSION:
      out->present = take_first(&out->message, [&](const SessionMessage& m) {
        return m.kind != SM_MSG_REQUEST && same_session(m.session, in.session);
      });
      break;
    case MM_PROC_PEEK_REQUESTS: {
      int count = 0;
      for (const SessionMessage& m : g_module.queue) count += is_request_side(m.kind);
      if (count == 0) break;
      out->queue = static_cast<QueuedMessage*>(xar_alloc(count, sizeof(QueuedMessage), 1));
      if (out->queue == nullptr) {
        out->kind = SM_TYPE_ERROR;
        break;
      }
      int i = 0;
      for (const SessionMessage& m : g_module.queue)
        if (is_request_side(m.kind)) out->queue[i++] = {1, m};
      break;
    }
    case MM_PROC_DELETE: {
      SessionMessage gone;
      if (!take_first(&gone, [&](const SessionMessage& m) {
            return is_request_side(m.kind) && m.request_id == in.value;
          }))
        out->kind = SM_TYPE_ERROR;
      break;
    }
    case MM_PROC_INITIALIZE:
      g_module.incarnation = in.init_incarnation;
      out->value = g_module.program;
      break;
    case MM_PROC_SHUTDOWN: return false;
    case MM_PROC_GET_VERSION:
    case MM_PROC_GET_VERSION_2: out->value = 2; break;
    case MM_PROC_GET_NEXT_REQUEST_ID:
      out->present = take_first(&out->message, [&](const SessionMessage& m) {
        return !is_request_side(m.kind) && magnitude(m.request_id) == magnitude(in.value);
      });
      break;
    default: break;
  }
  return true;
}

void unregister() { pmap_unset_dispatch(static_cast<uint32_t>(g_module.program), static_cast<uint32_t>(g_module.version)); }

void dispatch(svc_req* request, SVCXPRT* transport) {
  const int procedure = static_cast<int>(request->rq_proc);
  zel_comm_log(1, 0, "zel_comm_msg", "procedure %d", procedure);
  if (procedure == MM_PROC_VERSION_CHECK) {
    int theirs = 0;
    if (!svc_getargs(transport, reinterpret_cast<xdrproc_t>(xdr_int), reinterpret_cast<char*>(&theirs))) {
      svcerr_decode(transport);
      return;
    }
    int ours = kMsgModuleVersion;
    svc_sendreply(transport, reinterpret_cast<xdrproc_t>(xdr_int), reinterpret_cast<char*>(&ours));
    return;
  }
  if (procedure < 1 || procedure > 12) {
    svcerr_noproc(transport);
    return;
  }
  mm_message in{};
  if (!svc_getargs(transport, reinterpret_cast<xdrproc_t>(xdr_mm_message), reinterpret_cast<char*>(&in))) {
    svcerr_decode(transport);
    return;
  }
  mm_result out{};
  bool go_on = true;
  if (in.kind != kArgumentKind[procedure]) {
    out.kind = SM_TYPE_ERROR;
    out.value = 2;
  } else {
    go_on = answer(procedure, in, &out);
  }
  svc_sendreply(transport, reinterpret_cast<xdrproc_t>(xdr_mm_result), reinterpret_cast<char*>(&out));
  mm_result_free(&out);
  if (!go_on) {
    unregister();
    std::exit(0);
  }
}

// Ends the module once its owner has ended.
DWORD watch_owner(LPVOID process) {
  WaitForSingleObject(static_cast<HANDLE>(process), INFINITE);
  unregister();
  std::_Exit(0);
}

bool number(const char* text, int* out) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < INT_MIN || value > INT_MAX) return false;
  *out = static_cast<int>(value);
  return true;
}

}  // namespace

#if defined(ZV_ASAN_RUNTIME)
// libtirpc's pmap_set keeps the address it converts for rpcbind (16 bytes a
// call) to the end, out of our reach: a sanitizer build's leak check passes
// it over.
extern "C" const char* __lsan_default_suppressions() { return "leak:__rpc_uaddr2taddr_af\n"; }
#endif

int main(int argc, char** argv) {
  int owner = 0, callback_program = 0, callback_version = 0;
  if (argc != 6 || !number(argv[1], &g_module.program) || !number(argv[2], &g_module.version) ||
      !number(argv[3], &owner) || !number(argv[4], &callback_program) || !number(argv[5], &callback_version) ||
      owner <= 0) {
    std::fprintf(stderr, "usage: zel_comm_msg program version pid callback_program callback_version\n");
    return 2;
  }
  g_module.owner = static_cast<DWORD>(owner);
  char bell[24];
  msg_module_doorbell_name(g_module.program, bell, sizeof bell);
  g_owner_bell.open(bell);
  // With the communication log on, every call answered is a line of it.
  zel_log_status_update(2, 1, 0, zel_comm_log_stream(), "zel_comm_msg", "");
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, g_module.owner);
  if (process == nullptr) {
    std::fprintf(stderr, "zel_comm_msg: process %d is gone\n", owner);
    return 1;
  }
  int socket = -1;
  const int port = zelconn::open_listening_tcp(&socket);
  if (port == 0) {
    std::fprintf(stderr, "zel_comm_msg: no socket\n");
    return 1;
  }
  zelconn::serve_records_whole();
  SVCXPRT* transport = svctcp_create(socket, 32006, 32006);
  const auto program = static_cast<rpcprog_t>(static_cast<uint32_t>(g_module.program));
  const auto version = static_cast<rpcvers_t>(g_module.version);
  // Protocol 0: the registration goes through the dispatch below, not libtirpc.
  if (transport == nullptr || !svc_register(transport, program, version, dispatch, 0)) {
    std::fprintf(stderr, "zel_comm_msg: unable to create the service\n");
    return 1;
  }
  // The owner reserved the number under another port: take it over.
  unregister();
  if (!pmap_set_dispatch(program, version, IPPROTO_TCP, port)) {
    std::fprintf(stderr, "zel_comm_msg: unable to register %d %d\n", g_module.program, g_module.version);
    return 1;
  }
  if (CreateThread(nullptr, 0, watch_owner, process, 0, nullptr) == nullptr) {
    unregister();
    return 1;
  }
  // Served as the runtime serves its own: connections silent past the idle
  // limit are let go, and a record is taken once it is whole, so a caller
  // that stops halfway holds up no other. Each look also lets go the
  // connections that fell silent meanwhile.
  while (zelconn::serve_services(kLookMs) >= 0) {
  }
  unregister();
  return 0;
}
