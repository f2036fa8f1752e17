// The public layer's tests' fixture: the toolkit started once per process
// through ui_initialize, without graphics or with windows, and the messages
// a call printed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/capture.h"
#include "testkit/fonts.h"
#include "uikernel/main_thread.h"
#include "uikernel/platform_upcalls.h"
#include "uipublicapi/ui.h"

namespace pubapi_tests {

enum class Mode { none, windows };

inline const char* options(const char* name) {
  const std::string n = name;
  if (n == "UI_MSG_AUDIENCE") return "HOOKWORM";
  return nullptr;
}

/// The messages of every audience are printed.
inline void hear_all_messages() {
  ui_platform_upcalls p{};
  p._ui_getenv_hidden = options;
  ui_platform_upcalls_install(p);
}

// The arguments the start left.
inline std::vector<std::string>& left_args() {
  static std::vector<std::string> args;
  return args;
}

/// Starts the toolkit as a program does; an output trail option given last
/// without its file goes and the start goes on.
inline void start(Mode mode) {
  static bool started = false;
  static Mode started_mode = mode;
  ASSERT_EQ(started_mode, mode) << "one display type per process";
  if (started) return;
  started = true;
  zvt::pin_plain_fonts();
  hear_all_messages();
  std::string args[] = {"prog", "keep", "-nographics", "-uitrailout"};
  std::vector<char*> argv;
  for (auto& a : args) {
    if (mode == Mode::windows && a == "-nographics") continue;
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);
  int argc = static_cast<int>(argv.size()) - 1;
  zvt::CaptureStd capture(2);
  ASSERT_EQ(ui_initialize(&argc, argv.data(), "Test", "pubapitest"), 0) << capture.text();
  for (int i = 0; i < argc; ++i) left_args().push_back(argv[static_cast<size_t>(i)]);
}

/// Runs fn once on the toolkit's thread from inside the next loop pass.
inline void soon(void (*fn)()) {
  main_thread_add_callback([](void* data, void*) { reinterpret_cast<void (*)()>(data)(); }, reinterpret_cast<void*>(fn),
                           nullptr);
}

}  // namespace pubapi_tests
