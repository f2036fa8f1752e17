// The environment in tests, through platform's locked calls.
#include "testkit/env.h"

#include <stdexcept>

#include "plat/env.h"
#include "plat/error.h"

namespace zvt {

std::optional<std::string> env_get(const char* name) {
  std::string value(64, '\0');
  for (;;) {
    const DWORD n = GetEnvironmentVariableA(name, value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (n < value.size()) {
      value.resize(n);
      return value;
    }
    value.assign(n, '\0');  // too small: n is the size needed
  }
}

void env_set(const char* name, const char* value) {
  if (!SetEnvironmentVariableA(name, value))
    throw std::invalid_argument(std::string("cannot set the variable ") + (name ? name : "(null)"));
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name), old_(env_get(name)) {
  env_set(name, value);
}

ScopedEnv::~ScopedEnv() { SetEnvironmentVariableA(name_.c_str(), old_ ? old_->c_str() : nullptr); }

}  // namespace zvt
