/*
 * Brings the toolkit up at most once per process, in one mode, and then lets a test drive it by
 * hand: the virtual clock moves when told to, and pump handles the messages and queued actions
 * that follow. The mode sits in a function-local static that the hidden-option hook reads back.
 * Dialogs made from resource text are remembered, so that one call takes them all down.
 */
#include "testkit/ui_started.h"

#include <gtest/gtest.h>

#include <string>

#include "plat/window.h"
#include "plat/wm_timer.h"
#include "testkit/capture.h"
#include "testkit/fonts.h"
#include "uikernel/actions.h"
#include "uikernel/appl_modify.h"
#include "uikernel/arglist.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_devices.h"

namespace zvt {

namespace {

UiMode& mode_word() {
  static UiMode m = UiMode::none;
  return m;
}

// The toolkit's hidden options: messages to the developers' audience, and
// windowless views in that mode.
const char* options(const char* name) {
  const std::string n = name;
  if (n == "UI_MSG_AUDIENCE") return "HOOKWORM";
  if (n == "UI_WINDOWLESS") return mode_word() == UiMode::views ? "T" : nullptr;
  return nullptr;
}

}  // namespace

UiMode started_ui_mode() { return mode_word(); }

void start_toolkit(UiMode mode, const char* app) {
  static bool started = false;
  if (!started) {
    started = true;
    // Set before the upcalls go in, because options() reads the mode to answer UI_WINDOWLESS.
    mode_word() = mode;
    pin_plain_fonts();
    plat::use_virtual_clock(true);
    ui_platform_upcalls p{};
    p._ui_getenv_hidden = options;
    ui_platform_upcalls_install(p);
    std::string args[] = {"prog", "-nographics"};
    char* argv[] = {args[0].data(), args[1].data(), nullptr};
    // UiMode::none passes "-nographics"; the other modes pass the program name alone, with argv[1]
    // nulled so that argv still ends at argc.
    int argc = mode == UiMode::none ? 2 : 1;
    if (argc == 1) argv[1] = nullptr;
    CaptureStd capture(2);
    ASSERT_EQ(_ui_parse_options(&argc, argv), 0);
    ASSERT_EQ(_ui_initialize(&argc, argv, "Test", app), 0) << capture.text();
    if (mode != UiMode::none) {
      ASSERT_EQ(_ui_open_application("Test", app), 0) << capture.text();
    }
  }
  ASSERT_EQ(mode_word(), mode) << "one mode per process";
}

void pump() {
  MSG m{};
  int n = 0;
  // The bound keeps windows that post without end from hanging the test; what is left waits for
  // the next pump.
  while (n++ < 5000 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    LRESULT result = 0;
    _uint_krn_process_event(&m, nullptr, &result);
  }
  while (_ui_process_queued_action() != 0) {
  }
}

void wait_ms(int ms) {
  plat::advance_clock(static_cast<DWORD>(ms));
  pump();
}

DBHandle UiDialogs::dialog(const std::string& name, const std::string& text, std::string* messages) {
  CaptureStd capture(2);
  const DBHandle d = _ui_mgr_create_device_from_string(name.c_str(), (name + ".res").c_str(), text.c_str(), 0);
  if (d != DB_HANDLE_ERROR) {
    devices_.push_back(d);
    _ui_mgr_manage(name.c_str());
    pump();
  }
  if (messages != nullptr) *messages = capture.text();
  return d;
}

void UiDialogs::close_dialogs() {
  CaptureStd capture(2);
  pump();
  for (DBHandle d : devices_) {
    // A dialog may be gone by now, destroyed by the pump or along with an earlier one.
    if (db_key_is_valid(d) == 0) continue;
    _ui_mgr_unmanage(db_key_name(d));
    _ui_krn_destroy_tree(d);
  }
  devices_.clear();
  pump();
}

std::string UiDialogs::modify(DBHandle c, int id, intptr_t value) {
  CaptureStd capture(2);
  intptr_t words[] = {id, value, 0};
  ui_arg_cursor args(words);
  _ui_krn_appl_vmodify(c, 1, &args);
  return capture.text();
}

}  // namespace zvt
