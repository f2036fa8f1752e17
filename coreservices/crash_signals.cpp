// The crash reporter: fatal signals end the process with a report and a
// stack trace on standard error. Structured exceptions do not exist here, so
// this stands where the unhandled-exception handling of the original stood.
//
// The handler runs on an alternate stack (a stack overflow leaves none
// otherwise) and does only async-signal-safe work: write(2) of text built by
// hand, backtrace() (primed at install so that its first use does not load
// libgcc inside the handler) and backtrace_symbols_fd(). The disposition
// goes back to the default on entry (SA_RESETHAND), so a fault inside the
// reporter, or a second thread crashing, simply ends the process.
#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "coreservices/dbg.h"

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS};
constexpr int kMaxFrames = 128;
constexpr size_t kAltStackSize = 128 * 1024;

alignas(64) unsigned char g_alt_stack[kAltStackSize];
std::atomic<int> g_installed{0};
std::atomic<int> g_reporting{0};

const char* signal_name(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    case SIGSYS: return "SIGSYS";
    default: return "signal";
  }
}

// A line assembled in a fixed buffer: no allocation, no stdio.
class Line {
 public:
  Line& text(const char* s) {
    while (*s != '\0' && n_ < sizeof buf_) buf_[n_++] = *s++;
    return *this;
  }
  Line& dec(long v) {
    char digits[24];
    int k = 0;
    unsigned long u = v < 0 ? 0ul - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
    do {
      digits[k++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
    if (v < 0) text("-");
    while (k > 0 && n_ < sizeof buf_) buf_[n_++] = digits[--k];
    return *this;
  }
  Line& hex(uintptr_t v) {
    static const char kHex[] = "0123456789abcdef";
    char digits[2 * sizeof v];
    int k = 0;
    do {
      digits[k++] = kHex[v & 0xF];
      v >>= 4;
    } while (v != 0);
    text("0x");
    while (k > 0 && n_ < sizeof buf_) buf_[n_++] = digits[--k];
    return *this;
  }
  void write_to(int fd) const {
    size_t done = 0;
    while (done < n_) {
      ssize_t w = ::write(fd, buf_ + done, n_ - done);
      if (w <= 0) return;
      done += static_cast<size_t>(w);
    }
  }

 private:
  char buf_[256];
  size_t n_ = 0;
};

void on_fatal_signal(int sig, siginfo_t* info, void*) {
  if (g_reporting.exchange(1) == 0) {
    Line head;
    head.text("Serious internal error: fatal signal ")
        .dec(sig)
        .text(" (")
        .text(signal_name(sig))
        .text(")");
    if (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL)
      head.text(" at address ").hex(reinterpret_cast<uintptr_t>(info->si_addr));
    head.text(" in process ").dec(static_cast<long>(getpid())).text("\n");
    head.write_to(STDERR_FILENO);
    Line().text("Stack trace:\n").write_to(STDERR_FILENO);
    void* frames[kMaxFrames];
    int n = backtrace(frames, kMaxFrames);
    backtrace_symbols_fd(frames, n, STDERR_FILENO);
  }
  // The disposition is the default again; the signal, blocked while the
  // handler runs, ends the process as soon as the handler returns (a fault
  // would also recur at the faulting instruction).
  raise(sig);
}

}  // namespace

int dbg_crash_reporter_install() {
  int expected = 0;
  if (!g_installed.compare_exchange_strong(expected, 1)) return g_installed.load() == 2;
  void* prime[2];
  backtrace(prime, 2);

  stack_t alt{};
  alt.ss_sp = g_alt_stack;
  alt.ss_size = sizeof g_alt_stack;
  alt.ss_flags = 0;
  if (sigaltstack(&alt, nullptr) != 0) {
    g_installed.store(0);
    return 0;
  }
  struct sigaction action{};
  action.sa_sigaction = on_fatal_signal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int sig : kFatalSignals) {
    if (sigaction(sig, &action, nullptr) != 0) {
      g_installed.store(0);
      return 0;
    }
  }
  g_installed.store(2);
  return 1;
}
