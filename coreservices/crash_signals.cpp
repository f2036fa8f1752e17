// The crash reporter: a fatal signal ends the process with a report and a stack trace.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "coreservices/dbg.h"
#include "plat/process.h"
#include "plat/signals.h"
#include "plat/stack.h"

namespace {

constexpr int kFatalSignals[] = {plat::kSigSegv, plat::kSigBus, plat::kSigFpe,
                                 plat::kSigIll, plat::kSigAbrt, plat::kSigSys};
constexpr int kCrashMaxFrames = 128;

std::atomic<int> g_installed{0};
std::atomic<int> g_reporting{0};

const char* signal_name(int sig) {
  switch (sig) {
    case plat::kSigSegv: return "SIGSEGV";
    case plat::kSigBus: return "SIGBUS";
    case plat::kSigFpe: return "SIGFPE";
    case plat::kSigIll: return "SIGILL";
    case plat::kSigAbrt: return "SIGABRT";
    case plat::kSigSys: return "SIGSYS";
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
  void write_out() const { plat::write_error_output(buf_, n_); }

 private:
  char buf_[256];
  size_t n_ = 0;
};

// One frame as the C library's backtrace_symbols_fd writes it:
// "module(symbol+0xoffset) [0xaddress]", the offset from the module's base
// when no symbol names the address.
void write_frame(void* frame) {
  Line line;
  plat::AddressInfo info{};
  if (plat::describe_address(frame, &info)) {
    line.text(info.module_path).text("(");
    if (info.symbol_name != nullptr)
      line.text(info.symbol_name).text("+").hex(reinterpret_cast<uintptr_t>(frame) -
                                                 reinterpret_cast<uintptr_t>(info.symbol_address));
    else
      line.text("+").hex(reinterpret_cast<uintptr_t>(frame) - reinterpret_cast<uintptr_t>(info.module_base));
    line.text(") ");
  }
  line.text("[").hex(reinterpret_cast<uintptr_t>(frame)).text("]\n").write_out();
}

// Runs on an alternate stack (a stack overflow leaves none otherwise) and
// does only async-signal-safe work: text built by hand in a fixed buffer,
// written straight to the descriptor, and the stack capture (the unwinder
// is linked with the program: its first use loads nothing). The
// disposition is the default again on entry, so a fault inside the
// reporter, or a second thread crashing, simply ends the process.
void on_fatal_signal(int sig, const void* fault_address) {
  if (g_reporting.exchange(1) != 0) return;
  Line head;
  head.text("Serious internal error: fatal signal ")
      .dec(sig)
      .text(" (")
      .text(signal_name(sig))
      .text(")");
  if (sig == plat::kSigSegv || sig == plat::kSigBus || sig == plat::kSigFpe || sig == plat::kSigIll)
    head.text(" at address ").hex(reinterpret_cast<uintptr_t>(fault_address));
  head.text(" in process ").dec(static_cast<long>(GetCurrentProcessId())).text("\n");
  head.write_out();
  Line().text("Stack trace:\n").write_out();
  void* frames[kCrashMaxFrames];
  int n = plat::capture_stack(frames, kCrashMaxFrames, 0);
  for (int i = 0; i < n; ++i) write_frame(frames[i]);
}

}  // namespace

int dbg_crash_reporter_install() {
  int expected = 0;
  if (!g_installed.compare_exchange_strong(expected, 1)) return g_installed.load() == 2;
  if (!plat::install_crash_handler(kFatalSignals, static_cast<int>(sizeof kFatalSignals / sizeof kFatalSignals[0]),
                                   on_fatal_signal)) {
    g_installed.store(0);
    return 0;
  }
  g_installed.store(2);
  return 1;
}
