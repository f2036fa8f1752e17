// Published process-wide values: "BTK_<name>:<pid>=<hex>" environment
// variables through which the modules of a process find each other.
#include <cstdio>

#include "plat/env.h"
#include "plat/process.h"
#include "rtlcore_internal.h"

namespace {

// "BTK_<name>:<pid>"; false when it does not fit.
bool shared_key(const char* name, char (&key)[128]) {
  const int n = std::snprintf(key, sizeof key, "BTK_%s:%d", name, static_cast<int>(GetCurrentProcessId()));
  return n >= 0 && static_cast<size_t>(n) < sizeof key;
}

}  // namespace

uintptr_t btk_shared_get(const char* name) {
  char key[128], value[32];
  if (name == nullptr || !shared_key(name, key)) return 0;
  const DWORD n = GetEnvironmentVariableA(key, value, sizeof value);
  unsigned long parsed = 0;
  if (n == 0 || n >= sizeof value || std::sscanf(value, "%lx", &parsed) != 1) return 0;
  return parsed;
}

void btk_shared_set(const char* name, uintptr_t value) {
  char key[128], text[32];
  if (name == nullptr || !shared_key(name, key)) return;
  std::snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(value));
  SetEnvironmentVariableA(key, text);
}

// Set but empty, so that the name stays published with no value.
void rtl_shared_clear(const char* name) {
  char key[128];
  if (name == nullptr || !shared_key(name, key)) return;
  SetEnvironmentVariableA(key, "");
}
