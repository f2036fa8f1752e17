// Helpers shared by the core services' tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "coreservices/runmode.h"

/// Sets a run mode for the scope of a test and restores interactive mode.
class RunModeScope {
 public:
  explicit RunModeScope(int mode) { set_run_mode(mode); }
  ~RunModeScope() { set_run_mode(0); }
  RunModeScope(const RunModeScope&) = delete;
  RunModeScope& operator=(const RunModeScope&) = delete;
};
