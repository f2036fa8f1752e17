// The process environment in tests, through platform's locked calls.
#pragma once

#include <optional>
#include <string>

namespace zvt {

/// The variable's value; nothing when it is unset (an empty value is "").
std::optional<std::string> env_get(const char* name);
/// Sets the variable, or unsets it for a null value; throws
/// std::invalid_argument for a name the environment refuses.
void env_set(const char* name, const char* value);

/// Sets (or, with a null value, unsets) a variable while it lives, then
/// gives it back its old value or its absence.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace zvt
