// Hooks of the embedding application and the blocking-call state.
#include "zelconn/zel_blocking.h"

namespace {

struct HookState {
  zel_int_hook wait = nullptr;
  zel_int_hook state_change = nullptr;
  zel_check_hook event_check = nullptr;
  int blocking_flag = 1;
  int blocking_value = 0;
};
HookState g_hooks;

}  // namespace

void set_wait_hook(zel_int_hook hook) { g_hooks.wait = hook; }
void set_state_change_hook(zel_int_hook hook) { g_hooks.state_change = hook; }
void set_event_check_hook(zel_check_hook hook) { g_hooks.event_check = hook; }

void run_wait_hook() {
  if (g_hooks.wait != nullptr) g_hooks.wait(g_hooks.blocking_value);
}

int run_event_check_hook() { return g_hooks.event_check != nullptr ? g_hooks.event_check() : 0; }

int wait_hook_is_set() { return g_hooks.wait != nullptr ? 1 : 0; }

void set_blocking_flag(int value) {
  if (value == g_hooks.blocking_flag) return;
  g_hooks.blocking_flag = value;
  if (g_hooks.state_change != nullptr) g_hooks.state_change(value);
}

void set_blocking_call_state(int value, int flag) {
  set_blocking_flag(flag != 0 ? 0 : 1);
  g_hooks.blocking_value = value;
}

int blocking_flag() { return g_hooks.blocking_flag; }
int blocking_call_value() { return g_hooks.blocking_value; }
