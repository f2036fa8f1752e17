// Socket readiness, receive and send through the run time's socket calls.
#include "baselib/procutil.h"
#include "baselib/timeval.h"

namespace {

// Builds a set holding just this socket, so any positive count means it is the ready one. A
// timeout (0) and an error (-1) both come out as false.
bool ready_one(btk_sock s, bool write, const TIMEVAL* timeout) {
  btk_socket_set set;
  btk_fdset_clear(&set);
  btk_fdset_add(s, &set);
  int n = write ? btk_select_sockets(nullptr, &set, nullptr, timeout)
                : btk_select_sockets(&set, nullptr, nullptr, timeout);
  return n > 0;
}

}  // namespace

int btk_select_sockets(btk_socket_set* read, btk_socket_set* write, btk_socket_set* error,
                       const TIMEVAL* timeout) {
  return btk_select(BTK_FD_SETSIZE, read, write, error, timeout);
}

void btk_fdset_add(btk_sock s, btk_socket_set* set) { btk_fd_set(s, set); }

void btk_fdset_clear(btk_socket_set* set) { btk_fd_zero(set); }

bool btk_socket_readable(btk_sock s) {
  // A zero time limit makes the select a poll that returns at once.
  TIMEVAL zero = {0, 0};
  return ready_one(s, false, &zero);
}

bool btk_socket_writable(btk_sock s) {
  TIMEVAL zero = {0, 0};
  return ready_one(s, true, &zero);
}

bool btk_socket_wait_readable(btk_sock s, int32_t seconds, int32_t microseconds) {
  // A null limit makes select wait without end; kForever is recognised in the seconds alone, and
  // microseconds is then ignored.
  if (seconds == btkTimeVal::kForever) return ready_one(s, false, nullptr);
  TIMEVAL limit = {seconds, microseconds};
  return ready_one(s, false, &limit);
}

// True with a count of 0 is possible: on a stream socket it means the peer has closed its side. On
// failure *count is unchanged.
bool btk_socket_recv(btk_sock s, char* buffer, int length, int* count, bool out_of_band) {
  int n = btk_recv(s, buffer, length, out_of_band ? MSG_OOB : 0);
  if (n == -1) return false;
  if (count != nullptr) *count = n;
  return true;
}

// The count can be less than length, so a caller that must send everything has to go on from
// there.
bool btk_socket_send(btk_sock s, const char* buffer, int length, int* count, bool out_of_band) {
  int n = btk_send(s, buffer, length, out_of_band ? MSG_OOB : 0);
  if (n == -1) return false;
  if (count != nullptr) *count = n;
  return true;
}
