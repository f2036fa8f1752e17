// Other threads' stacks: the thread walks its own stack in a signal handler.
//
// One request at a time, in static storage. States: idle -> asked (by the
// asking thread) -> walking (claimed by the handler of the right thread)
// -> done. An asker that gives up takes asked back to idle; a handler that
// comes too late finds the request gone and does nothing.
#include "plat/thread_stack.h"

#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "plat/stack.h"

namespace {

enum State : int { kIdle, kAsked, kWalking, kDone };

std::atomic<int> g_state{kIdle};
std::atomic<long> g_target{0};
std::atomic<int> g_count{0};
std::atomic<bool> g_installed{false};
void* g_frames[plat::kStackWalkLimit];

long own_tid() { return syscall(SYS_gettid); }

void on_stack_request(int, siginfo_t*, void*) {
  const int saved = errno;
  int expected = kAsked;
  if (g_target.load() == own_tid() && g_state.compare_exchange_strong(expected, kWalking)) {
    // The handler's own frame is left out; the signal return frame stays
    // first, just above the interrupted code.
    g_count.store(plat::capture_stack(g_frames, plat::kStackWalkLimit / 2, 1));
    g_state.store(kDone);
  }
  errno = saved;
}

bool install() {
  struct sigaction action{};
  action.sa_sigaction = on_stack_request;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  if (sigaction(plat::thread_stack_signal(), &action, nullptr) != 0) return false;
  g_installed.store(true);
  return true;
}

void pause_ms(long ms) {
  timespec t{0, ms * 1000000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

}  // namespace

namespace plat {

int thread_stack_signal() { return SIGRTMIN + 3; }

bool prepare_thread_stacks() { return install(); }

int capture_thread_stack(DWORD thread_id, void** frames, int max, DWORD timeout_ms) {
  if (frames == nullptr || max <= 0 || thread_id == 0 || static_cast<long>(thread_id) == own_tid()) return -1;
  if (!g_installed.load() && !prepare_thread_stacks()) return -1;
  int expected = kIdle;
  if (!g_state.compare_exchange_strong(expected, kAsked)) return -1;
  g_target.store(static_cast<long>(thread_id));
  if (syscall(SYS_tgkill, getpid(), static_cast<pid_t>(thread_id), thread_stack_signal()) != 0) {
    g_state.store(kIdle);
    return -1;
  }
  for (DWORD waited = 0;; ++waited) {
    const int state = g_state.load();
    if (state == kDone) break;
    if (state == kAsked && waited >= timeout_ms) {
      expected = kAsked;
      if (g_state.compare_exchange_strong(expected, kIdle)) return -1;
      continue;  // the handler has just begun: it finishes at once
    }
    pause_ms(1);
  }
  int n = g_count.load();
  if (n > max) n = max;
  for (int i = 0; i < n; ++i) frames[i] = g_frames[i];
  g_target.store(0);
  g_state.store(kIdle);
  return n;
}

}  // namespace plat
