// The descriptors of this process's ONC RPC services and the connections
// libtirpc accepts on them. Each look takes what waits at the listeners, so
// that a caller is never left in a full backlog, and lets go the connections
// that send nothing: silent past the idle limit, or the silent longest
// when there are more than the services keep. A connection is let go by
// ending it and serving it once: libtirpc reads the end and destroys its
// transport itself.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <vector>

#include "conn_internal.h"
#include "plat/fdio.h"
#include "plat/time.h"
#include "zelconn/zel_comm_log.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/rpc.h>

namespace {

constexpr int kConnectionLog = 1;
// Connections taken from one listener per look: a flood of callers cannot
// keep a look from ending.
constexpr int kTakenPerLook = 64;

struct Tracked {
  bool listening = false;
  bool owes_answer = false;
  uint64_t heard_ms = 0;  // accepted, or last served
};

struct Limits {
  int idle_ms = zelconn::kServiceIdleMs;
  int connections = zelconn::kServiceConnections;
};

Limits g_limits;
std::map<int, Tracked> g_tracked;

std::vector<int> registered() {
  std::vector<int> fds(static_cast<size_t>(std::max(svc_max_pollfd, 0)));
  fds.resize(static_cast<size_t>(
      plat::polled_descriptors(svc_pollfd, svc_max_pollfd, fds.data(), static_cast<int>(fds.size()))));
  std::sort(fds.begin(), fds.end());
  return fds;
}

bool is_registered(int fd) {
  const std::vector<int> fds = registered();
  return std::binary_search(fds.begin(), fds.end(), fd);
}

// The table follows libtirpc's list: new descriptors are heard now, gone ones forgotten.
void follow(const std::vector<int>& fds, uint64_t now) {
  for (auto it = g_tracked.begin(); it != g_tracked.end();)
    it = std::binary_search(fds.begin(), fds.end(), it->first) ? std::next(it) : g_tracked.erase(it);
  for (int fd : fds) {
    if (g_tracked.count(fd) != 0) continue;
    Tracked t;
    t.listening = zelconn::socket_is_listening(fd);
    t.heard_ms = now;
    g_tracked.emplace(fd, t);
  }
}

void take_waiting_connections() {
  std::vector<int> listeners;
  for (const auto& [fd, t] : g_tracked)
    if (t.listening) listeners.push_back(fd);
  std::vector<int> ready(listeners.size());
  for (int round = 0; round < kTakenPerLook && !listeners.empty(); ++round) {
    if (zelconn::wait_descriptors(listeners.data(), static_cast<int>(listeners.size()), 0, ready.data()) <= 0) return;
    for (size_t i = 0; i < listeners.size(); ++i)
      if (ready[i]) svc_getreq_common(listeners[i]);
  }
}

void let_go(int fd, const char* why) {
  // A descriptor number reused by a listener is never ended.
  if (zelconn::socket_is_listening(fd)) {
    g_tracked[fd].listening = true;
    return;
  }
  zel_comm_log(kConnectionLog, 1, "service_descriptors", "closing connection %d: %s", fd, why);
  zelconn::shut_down_socket(fd);
  // Bytes that came before the end are read first; a few turns reach it.
  for (int turn = 0; turn < 4 && is_registered(fd); ++turn) svc_getreq_common(fd);
  g_tracked.erase(fd);
}

void let_go_silent(uint64_t now) {
  std::vector<std::pair<uint64_t, int>> silent;  // (heard, descriptor), oldest first
  int connections = 0;
  for (const auto& [fd, t] : g_tracked) {
    if (t.listening) continue;
    ++connections;
    if (!t.owes_answer) silent.emplace_back(t.heard_ms, fd);
  }
  std::sort(silent.begin(), silent.end());
  for (const auto& [heard, fd] : silent) {
    const bool idle = now - heard >= static_cast<uint64_t>(g_limits.idle_ms);
    // The newest connection is never let go for the number.
    const bool surplus = connections > g_limits.connections && fd != silent.back().second;
    if (!idle && !surplus) break;
    let_go(fd, idle ? "silent past the idle limit" : "more connections than kept");
    --connections;
  }
}

}  // namespace

namespace zelconn {

void set_service_connection_limits(int idle_ms, int connections) {
  g_limits.idle_ms = idle_ms > 0 ? idle_ms : kServiceIdleMs;
  g_limits.connections = connections > 0 ? connections : kServiceConnections;
}

std::vector<int> service_descriptors() {
  const uint64_t now = GetTickCount64();
  follow(registered(), now);
  take_waiting_connections();
  follow(registered(), now);
  let_go_silent(now);
  return registered();
}

int service_descriptors(int* out, int max) {
  const std::vector<int> fds = service_descriptors();
  const int n = std::min(max, static_cast<int>(fds.size()));
  std::copy(fds.begin(), fds.begin() + n, out);
  return n;
}

void serve_descriptor(int descriptor) {
  svc_getreq_common(descriptor);
  const auto it = g_tracked.find(descriptor);
  if (it == g_tracked.end()) return;
  if (is_registered(descriptor))
    it->second.heard_ms = GetTickCount64();
  else
    g_tracked.erase(it);  // its transport ended: the number may come back for another
}

void connection_owes_answer(int descriptor, bool owes) {
  const auto it = g_tracked.find(descriptor);
  if (it != g_tracked.end()) it->second.owes_answer = owes;
}

int wait_descriptors(const int* descriptors, int count, int timeout_ms, int* ready) {
  for (;;) {
    const int n = plat::wait_readable(descriptors, count, timeout_ms, ready);
    if (n < 0 && errno == EINTR) {
      zel_comm_log(kConnectionLog, 1, "comm_detect_input", "select() interrupted, retrying");
      continue;
    }
    return n;
  }
}

int serve_services(int timeout_ms) {
  const std::vector<int> fds = service_descriptors();
  std::vector<int> ready(fds.size());
  const int found = wait_descriptors(fds.data(), static_cast<int>(fds.size()), timeout_ms, ready.data());
  for (size_t i = 0; found > 0 && i < fds.size(); ++i)
    if (ready[i]) serve_descriptor(fds[i]);
  return found;
}

}  // namespace zelconn
