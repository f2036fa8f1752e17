// Signals: their numbers, plain handlers, raising one, and the crash handler.
#pragma once

#include <cstddef>

namespace plat {

// Linux's numbers (x86-64).
constexpr int kSigInt = 2;
constexpr int kSigIll = 4;
constexpr int kSigAbrt = 6;
constexpr int kSigBus = 7;
constexpr int kSigFpe = 8;
constexpr int kSigKill = 9;
constexpr int kSigUsr1 = 10;
constexpr int kSigSegv = 11;
constexpr int kSigPipe = 13;
constexpr int kSigAlrm = 14;
constexpr int kSigTerm = 15;
constexpr int kSigSys = 31;

using SignalHandler = void (*)(int);
/// The C library's SIG_DFL, SIG_IGN and SIG_ERR.
extern const SignalHandler kSigDefault;
extern const SignalHandler kSigIgnore;
extern const SignalHandler kSigError;

/// The C library's signal(): the handler stays installed after it runs and
/// interrupted calls restart. Gives the previous handler, or kSigError
/// (errno EINVAL) for a number that cannot be caught. No signal mask.
SignalHandler set_signal_handler(int signal, SignalHandler handler);
/// Sends the signal to the calling thread; a handler has run when this
/// returns. 0, or nonzero for an invalid number.
int raise_signal(int signal);

/// A crash handler: the signal and, for the faults (SIGSEGV, SIGBUS,
/// SIGFPE, SIGILL), the faulting address; null for the others.
using CrashHandler = void (*)(int signal, const void* fault_address);
/// Once per process: handler runs for each of the count signals on an
/// alternate stack, so a stack overflow is reported too; the calling thread
/// and every thread CreateThread starts afterwards have one. The signal is
/// blocked and its disposition back to the default while the handler runs,
/// and when it returns the signal ends the process. False when the
/// alternate stack or a handler cannot be set, or on a second call. Threads
/// started otherwise get no alternate stack: their stack overflow ends the
/// process unreported.
bool install_crash_handler(const int* signals, int count, CrashHandler handler);
/// Runs body(arg) on the calling thread. A fault (SIGSEGV, SIGBUS, SIGFPE,
/// SIGILL) on this thread meanwhile runs on_fault inside the signal handler
/// and then abandons body, whose frames are left without unwinding: false.
/// True when body returned. Guards nest. While no crash handler is
/// installed, the first guard installs one for the faults that only serves
/// guards: a fault outside them goes to the action it replaced.
bool run_fault_guarded(void (*body)(void*), void* arg, CrashHandler on_fault);
/// Writes all of the bytes to the standard error descriptor, with write(2)
/// only, so a signal handler may call it; stops at the first failure.
void write_error_output(const char* data, size_t size);

}  // namespace plat
