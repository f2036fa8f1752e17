// The toolkit started once per process as a program starts it, for the
// suites that run once drawing into windows and once, with their
// environment variable set, into views.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "plat/env.h"
#include "plat/window.h"
#include "plat/wm_timer.h"
#include "testkit/capture.h"
#include "testkit/fonts.h"
#include "testkit/ui_started.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/manage.h"
#include "uikernel/relations.h"
#include "uikernel/actions.h"
#include "uikernel/event_loop.h"
#include "uikernel/platform_upcalls.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_devices.h"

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

/// A pointer as the word an argument list holds.
inline intptr_t word(const void* p) { return reinterpret_cast<intptr_t>(p); }

/// Texts as a resource text lists them.
inline std::string texts(std::initializer_list<const char*> items) {
  std::string out;
  for (const char* item : items) out += std::string(out.empty() ? "\"" : " \"") + item + "\"";
  return out;
}

/// Moves the virtual clock on and runs what came due.
inline void wait_ms(int ms) {
  plat::advance_clock(static_cast<DWORD>(ms));
  pump();
}

/// The head of the fixtures of a started toolkit: the readers, the toolkit
/// started for the first case, and the dialogs a case made from resource
/// texts, closed when it ends.
class StartedTest : public ::testing::Test, public zvt::UiReaders {
 protected:
  /// Starts the toolkit on the first call; call through
  /// ASSERT_NO_FATAL_FAILURE. The virtual clock stands still: the pauses
  /// of playback take no time.
  static void start_once(const char* (*options)(const char*), const char* app) {
    static bool started = false;
    if (started) return;
    started = true;
    ASSERT_NO_FATAL_FAILURE(start_toolkit(options, app));
    _ui_attr_modify_int(_ui_krn_get_desktop(), UI_delay_Attr, reinterpret_cast<const void*>(intptr_t{0}));
  }

  /// A managed dialog named name from its resource text; what reading it
  /// said into *read, what managing it said into *managing.
  DBHandle open_dialog(const std::string& name, const std::string& text, std::string* read,
                       std::string* managing = nullptr) {
    DBHandle d = DB_HANDLE_ERROR;
    {
      zvt::CaptureStd capture(2);
      d = _ui_mgr_create_device_from_string(name.c_str(), (name + ".res").c_str(), text.c_str(), 0);
      if (read != nullptr) *read = capture.text();
    }
    if (d == DB_HANDLE_ERROR) return d;
    devices_.push_back(d);
    zvt::CaptureStd capture(2);
    _ui_mgr_manage(name.c_str());
    pump();
    if (managing != nullptr) *managing = capture.text();
    return d;
  }

  /// Every dialog the case made closed. Unmanaged first: a dialog
  /// destroyed while managed stays on the blocking stack, and its handle,
  /// reused by the next case's keys, is then walked as a dialog.
  void close_dialogs() {
    zvt::CaptureStd capture(2);
    pump();
    for (DBHandle d : devices_) {
      if (db_key_is_valid(d) != 0) _ui_mgr_unmanage(db_key_name(d));
      _ui_krn_destroy_tree(d);
    }
    devices_.clear();
    pump();
  }

  std::vector<DBHandle> devices_;
};

}  // namespace textcomp_tests
