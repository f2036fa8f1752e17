// Private to platform/: environment reads under the environment lock.
#pragma once

#include <optional>
#include <string>

/// The variable's value, or nothing when unset.
std::optional<std::string> plat_getenv(const char* name);

#include <mutex>

/// Holds the environment lock: for reads of environ outside env.cpp (a
/// child's start copies it).
std::unique_lock<std::mutex> plat_env_guard();
