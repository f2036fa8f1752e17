// The fatal-signal handling of the runtime: one handler for the fatal
// signals, the exit functions it calls, and the one-signal recorder.
#include <vector>

#include "coreservices/runmode.h"
#include "plat/signals.h"
#include "zelconn/zel_blocking.h"

namespace {

// Swaps one handler in for eight signals, keeping the earlier ones in g_signals until they are put
// back. A signal reaching fatal_signal restores them, runs the registered exit functions and ends
// the process. The recorder works apart from this and just stores a number.
constexpr int kSigHup = 1;  // Linux's number, beside plat's
constexpr int kCaught[] = {plat::kSigInt,  plat::kSigIll,  plat::kSigFpe, plat::kSigSegv,
                           plat::kSigTerm, plat::kSigAbrt, plat::kSigBus, kSigHup};
constexpr int kSlots = 10;

struct SignalState {
  int enabled = 1;
  bool saved = false;
  // previous[i] belongs to kCaught[i], so installing and restoring must walk the array in the same
  // order.
  plat::SignalHandler previous[kSlots] = {};
  std::vector<zel_signal_fn> exit_functions;
  volatile int recorded = 0;
};
SignalState g_signals;

void fatal_signal(int signal) {
  // Restoring first means a second fault inside an exit function goes to the earlier handler
  // instead of re-entering this one.
  restore_signal_handlers();
  for (auto it = g_signals.exit_functions.rbegin(); it != g_signals.exit_functions.rend(); ++it) (*it)(signal);
  zel_exit(signal == plat::kSigIll || signal == plat::kSigSegv ? 4 : 0);
}

// Signal 0 becomes -1 because 0 already means that nothing was caught.
void recorder(int signal) { g_signals.recorded = signal == 0 ? -1 : signal; }

}  // namespace

int set_signal_handlers(zel_signal_fn handler) {
  int ok = 1;
  int i = 0;
  for (int signal : kCaught) {
    const plat::SignalHandler before = plat::set_signal_handler(signal, handler);
    // A refusal does not end the loop, so a result of 0 can leave the other signals installed.
    if (before == plat::kSigError) ok = 0;
    // The first installation keeps the handlers that were there before us.
    if (!g_signals.saved) g_signals.previous[i] = before == plat::kSigError ? plat::kSigDefault : before;
    ++i;
  }
  g_signals.saved = true;
  return ok;
}

void restore_signal_handlers() {
  if (!g_signals.saved) return;
  int i = 0;
  for (int signal : kCaught) plat::set_signal_handler(signal, g_signals.previous[i++]);
  // Lets the next installation save the handlers afresh.
  g_signals.saved = false;
}

int install_fatal_signal_handler() {
  // The flag is read only here; clearing it later leaves installed handlers in place.
  if (g_signals.enabled == 0) return 0;
  return set_signal_handlers(fatal_signal);
}

void set_signal_handling_enabled(int enabled) { g_signals.enabled = enabled; }

int register_signal_exit_function(zel_signal_fn fn) {
  try {
    g_signals.exit_functions.push_back(fn);
  } catch (...) {
    return 0;
  }
  return 1;
}

int record_signal(int signal) { return plat::set_signal_handler(signal, recorder) != plat::kSigError ? 1 : 0; }

int recorded_signal() { return g_signals.recorded; }

void clear_recorded_signal() { g_signals.recorded = -2; }
