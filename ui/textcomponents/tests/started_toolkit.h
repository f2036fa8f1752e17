// The toolkit started once per process as a program starts it, for the
// suites that run once drawing into windows and once, with their
// environment variable set, into views.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "plat/env.h"
#include "plat/window.h"
#include "plat/wm_timer.h"
#include "testkit/capture.h"
#include "testkit/fonts.h"
#include "uikernel/actions.h"
#include "uikernel/event_loop.h"
#include "uikernel/platform_upcalls.h"
#include "uiresources/instances.h"

namespace textcomp_tests {

/// The hidden options: windowless while `windowless_variable` is set, the
/// messages for the developers' audience.
inline const char* hidden_option(const char* name, const char* windowless_variable) {
  if (std::string(name) == "UI_WINDOWLESS") {
    static char mode[8];
    return GetEnvironmentVariableA(windowless_variable, mode, sizeof mode) != 0 ? mode : nullptr;
  }
  return std::string(name) == "UI_MSG_AUDIENCE" ? "HOOKWORM" : nullptr;
}

/// The waiting messages as the event loop processes them, then the queued
/// actions.
inline void pump() {
  MSG m{};
  int n = 0;
  while (n++ < 5000 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    LRESULT result = 0;
    _uint_krn_process_event(&m, nullptr, &result);
  }
  while (_ui_process_queued_action() != 0) {}
}

/// Plain fonts, the virtual clock, the hidden options, then the toolkit's
/// start and the application `name` opened; call through
/// ASSERT_NO_FATAL_FAILURE.
inline void start_toolkit(const char* (*options)(const char*), const char* name) {
  zvt::pin_plain_fonts();
  plat::use_virtual_clock(true);
  ui_platform_upcalls p{};
  p._ui_getenv_hidden = options;
  ui_platform_upcalls_install(p);
  std::string args[] = {"prog"};
  char* argv[] = {args[0].data(), nullptr};
  int argc = 1;
  zvt::CaptureStd capture(2);
  ASSERT_EQ(_ui_parse_options(&argc, argv), 0);
  ASSERT_EQ(_ui_initialize(&argc, argv, "Test", name), 0) << capture.text();
  ASSERT_EQ(_ui_open_application("Test", name), 0) << capture.text();
}

}  // namespace textcomp_tests
