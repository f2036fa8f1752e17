// Signals over sigaction(2), sigaltstack(2) and write(2).
#include "plat/signals.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <setjmp.h>

#include <atomic>
#include <csignal>

#include "kernel_internal.h"

namespace plat {

const SignalHandler kSigDefault = SIG_DFL;
const SignalHandler kSigIgnore = SIG_IGN;
const SignalHandler kSigError = SIG_ERR;

static_assert(kSigInt == SIGINT && kSigIll == SIGILL && kSigAbrt == SIGABRT && kSigBus == SIGBUS &&
              kSigFpe == SIGFPE && kSigKill == SIGKILL && kSigUsr1 == SIGUSR1 && kSigSegv == SIGSEGV &&
              kSigPipe == SIGPIPE &&
              kSigAlrm == SIGALRM && kSigTerm == SIGTERM && kSigSys == SIGSYS);

}  // namespace plat

namespace {

constexpr size_t kCrashStackSize = 128 * 1024;
alignas(64) unsigned char g_crash_stack[kCrashStackSize];
std::atomic<plat::CrashHandler> g_crash_handler{nullptr};
std::atomic<bool> g_crash_claimed{false};
std::atomic<bool> g_crash_installed{false};

std::atomic<bool> g_guards_installed{false};
// What the faults did before the guards' handler (a sanitizer's report, say):
// a fault outside a guard goes back to it.
constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction g_before_guards[4];

struct FaultGuard {
  sigjmp_buf jump;
  plat::CrashHandler on_fault;
};
thread_local FaultGuard* t_guard = nullptr;

void on_crash_signal(int sig, siginfo_t* info, void*);

struct sigaction crash_action() {
  struct sigaction action{};
  action.sa_sigaction = on_crash_signal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  return action;
}

bool is_fault(int sig) { return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL; }

void on_crash_signal(int sig, siginfo_t* info, void*) {
  if (is_fault(sig) && t_guard != nullptr) {
    // The thread lives on: the handler that SA_RESETHAND took away comes back.
    struct sigaction again = crash_action();
    sigaction(sig, &again, nullptr);
    t_guard->on_fault(sig, info != nullptr ? info->si_addr : nullptr);
    siglongjmp(t_guard->jump, 1);
  }
  if (is_fault(sig) && !g_crash_installed.load()) {
    for (int i = 0; i < 4; ++i)
      if (kFaults[i] == sig) sigaction(sig, &g_before_guards[i], nullptr);
    // A real fault recurs at its instruction; a sent one must be sent again.
    if (info == nullptr || info->si_code <= 0) raise(sig);
    return;
  }
  plat::CrashHandler handler = g_crash_handler.load();
  if (handler != nullptr) handler(sig, is_fault(sig) && info != nullptr ? info->si_addr : nullptr);
  // The disposition is the default again (SA_RESETHAND); the signal, blocked
  // while this runs, ends the process as soon as it returns (a fault would
  // also recur at the faulting instruction).
  raise(sig);
}

}  // namespace

namespace plat {

SignalHandler set_signal_handler(int signal, SignalHandler handler) { return std::signal(signal, handler); }

int raise_signal(int signal) { return std::raise(signal); }

bool install_crash_handler(const int* signals, int count, CrashHandler handler) {
  if (signals == nullptr || count <= 0 || handler == nullptr) return false;
  if (g_crash_claimed.exchange(true)) return false;
  stack_t alt{};
  alt.ss_sp = g_crash_stack;
  alt.ss_size = sizeof g_crash_stack;
  alt.ss_flags = 0;
  if (sigaltstack(&alt, nullptr) != 0) return false;
  g_crash_handler.store(handler);
  struct sigaction action = crash_action();
  for (int i = 0; i < count; ++i)
    if (sigaction(signals[i], &action, nullptr) != 0) return false;
  g_crash_installed.store(true);
  return true;
}

bool run_fault_guarded(void (*body)(void*), void* arg, CrashHandler on_fault) {
  if (!g_crash_installed.load() && !g_guards_installed.exchange(true)) {
    struct sigaction action = crash_action();
    for (int i = 0; i < 4; ++i) sigaction(kFaults[i], &action, &g_before_guards[i]);
  }
  FaultGuard guard;
  guard.on_fault = on_fault;
  FaultGuard* outer = t_guard;
  // A thread without an alternate stack gets one for the guard's time, so
  // that its stack overflow reaches the handler too.
  void* own_stack = nullptr;
  stack_t current{};
  if (outer == nullptr && sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
    void* memory = mmap(nullptr, kCrashStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    stack_t alt{};
    alt.ss_sp = memory;
    alt.ss_size = kCrashStackSize;
    if (memory != MAP_FAILED && sigaltstack(&alt, nullptr) == 0)
      own_stack = memory;
    else if (memory != MAP_FAILED)
      munmap(memory, kCrashStackSize);
  }
  volatile bool completed = false;
  if (sigsetjmp(guard.jump, 1) == 0) {
    t_guard = &guard;
    body(arg);
    completed = true;
  }
  t_guard = outer;
  if (own_stack != nullptr) {
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    munmap(own_stack, kCrashStackSize);
  }
  return completed;
}

void write_error_output(const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t w = ::write(STDERR_FILENO, data + done, size - done);
    if (w <= 0) return;
    done += static_cast<size_t>(w);
  }
}

}  // namespace plat

PlatCrashStack::PlatCrashStack() {
  if (!g_crash_installed.load()) return;
  void* memory = mmap(nullptr, kCrashStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return;
  stack_t alt{};
  alt.ss_sp = memory;
  alt.ss_size = kCrashStackSize;
  stack_t before{};
  if (sigaltstack(&alt, &before) != 0) {
    munmap(memory, kCrashStackSize);
    return;
  }
  memory_ = memory;
  previous_sp_ = before.ss_sp;
  previous_size_ = before.ss_size;
  previous_flags_ = before.ss_flags & SS_DISABLE;
}

PlatCrashStack::~PlatCrashStack() {
  if (memory_ == nullptr) return;
  stack_t before{};
  before.ss_sp = previous_sp_;
  before.ss_size = previous_size_;
  before.ss_flags = previous_flags_;
  sigaltstack(&before, nullptr);
  munmap(memory_, kCrashStackSize);
}
