// The toolkit's start (ui_initialize), the application's loops, and the
// blocking dialogs' loops that activation runs and exit ends.
#include "coreservices/zelfunc.h"
#include "plat/present.h"
#include "plat/thread.h"
#include "plat/window.h"
#include "publicapi_internal.h"
#include "uispy_internal.h"
#include "uicomponents/dialog_blocking.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/global.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/manage.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uiresources/commands.h"
#include "uiresources/trail.h"

namespace {

constexpr int kMenuModal = 0;
constexpr int kModeless = 1;
constexpr int kParentModal = 2;
constexpr int kApplicationModal = 3;
constexpr int kMessageModeless = 4;
constexpr int kMenuModeless = 5;
constexpr int kWorking = 6;
// A style the adjustment leaves alone.
constexpr int kUnadjusted = 21;

bool g_started = false;
// Raised by one for each dialog loop running.
int g_loop_level = 0;
int g_loop_result = 0;

int style_of(DBHandle dialog) { return _ui_attr_retrieve_int(dialog, UI_dialog_style_Attr); }
void set_style(DBHandle dialog, int style) {
  _ui_attr_modify_int(dialog, UI_dialog_style_Attr, reinterpret_cast<const void*>(static_cast<intptr_t>(style)));
}
int in_loop(DBHandle dialog) { return _ui_attr_retrieve_int(dialog, UI_in_eventloop_Attr); }
void set_in_loop(DBHandle dialog, int on) { _ui_krn_store_int(dialog, UI_in_eventloop_Attr, on); }

using loop_fn = int (*)(DBHandle);

void bind_once(const char* name, zel_function function) {
  if (zel_is_bound(name) == 0) zel_bind(name, function);
}

}  // namespace

namespace pub {

int dialog_style_adjust(DBHandle dialog) {
  const int s = style_of(dialog);
  int wanted = s == kMenuModal ? kParentModal : s == kMenuModeless ? kModeless : s;
  DBHandle top = DB_HANDLE_ERROR;
  if (_ui_get_blocking_dialog(&top) > 0 && s != kMessageModeless && s != kWorking && s != kUnadjusted &&
      db_key_is_valid(top) != 0 && style_of(top) == kApplicationModal) {
    wanted = kApplicationModal;
  }
  if (wanted != s) set_style(dialog, wanted);
  return 0;
}

int dialog_loop_end(DBHandle dialog, int value) {
  if (in_loop(dialog) == 0) {
    _ui_msg_error(kCallerFault, "Dialog is not in an event loop");
    return -1;
  }
  _ui_focus_take_deferred();
  // The loop may be waiting for the next message: one wakes it.
  PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
  set_in_loop(dialog, 0);
  --g_loop_level;
  g_loop_result = value;
  return 0;
}

int exit_device(DBHandle dialog, int value) {
  const AsyncHold hold;
  return dialog_loop_end(dialog, value);
}

int event_loop(DBHandle dialog) {
  if (in_loop(dialog) != 0) {
    _ui_msg_error(kCallerFault, "Dialog is already in an event loop");
    g_loop_result = -1;
    return -1;
  }
  const int level = ++g_loop_level;
  set_in_loop(dialog, 1);
  DBHandle top = DB_HANDLE_ERROR;
  if (_ui_get_blocking_dialog(&top) == 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "No blocking dialog for which to process events");
    dialog_loop_end(dialog, -1);
  }
  const int style = style_of(dialog);
  if (style == kWorking) _ui_krn_set_working_dialog(dialog);
  _ui_krn_event_loop(level, &g_loop_level);
  // A working dialog's loop ends with the work, unless its exit ended it.
  if (style == kWorking && in_loop(dialog) != 0) dialog_loop_end(dialog, 0);
  if (g_loop_level >= level) _ui_msg_error(UI_MSG_APPLICATION, "Unexpected exit from dialog loop, dialog was destroyed");
  return g_loop_result;
}

int activate_device(DBHandle dialog) {
  static const loop_fn loop =
      zel_is_bound("_ui_event_loop") != 0 ? reinterpret_cast<loop_fn>(zel_call("_ui_event_loop")) : event_loop;
  // Held through the dialog's whole loop: its callbacks' calls run nested.
  const AsyncHold hold;
  dialog_style_adjust(dialog);
  const char* name = _ui_krn_component_name(dialog);
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL | UI_MSG_SEVERE, "%s - failed to get name of device for activate",
                  "_ui_activate_device");
    return 0;
  }
  if (_ui_mgr_manage(name) != 0) {
    // A dialog that did not show cannot be ended by its user: no loop.
    _ui_msg_error(UI_MSG_INTERNAL | UI_MSG_SEVERE, "%s - failed to manage device: %s", "_ui_activate_device", name);
    return -1;
  }
  int result = 0;
  switch (style_of(dialog)) {
    case kMenuModal:
    case kParentModal:
    case kApplicationModal:
      _ui_flush_pending();
      result = loop(dialog);
      break;
    case kWorking:
      if (_ui_is_reading_trail() == 0) result = loop(dialog);
      break;
    default: break;
  }
  return result;
}

int global_hook_voperation(int operation, ui_arg_cursor* args) {
  _ui_msg_clear_error();
  const AsyncHold hold;
  return _ui_krn_global_do_voperation(operation, args);
}

}  // namespace pub

int ui_initialize(int* argc, char** argv, const char* class_name, const char* app_name) {
  _ui_msg_clear_error();
  if (g_started) return 0;
  g_started = true;
  pub::set_owner();
  // The owner's message queue exists from here, so that a wake-up posted
  // before its loop first waits is kept.
  MSG m{};
  PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);
  pub::set_premanage_hook(pub::dialog_style_adjust);
  bind_once("_ui_activate_device", reinterpret_cast<zel_function>(pub::activate_device));
  bind_once("_ui_event_loop", reinterpret_cast<zel_function>(pub::event_loop));
  bind_once("ui_update", reinterpret_cast<zel_function>(ui_update));
  bind_once("_ui_global_do_voperation", reinterpret_cast<zel_function>(pub::global_hook_voperation));
  bind_once("_ui_exit_device", reinterpret_cast<zel_function>(pub::exit_device));
  bind_once("uicmd_cmd_find", reinterpret_cast<zel_function>(uicmd_cmd_find));
  if (class_name == nullptr) {
    _ui_msg_error(pub::kCallerFault, "No class name specified for ui_initialize");
    return -1;
  }
  if (app_name == nullptr) {
    _ui_msg_error(pub::kCallerFault, "No application name specified for ui_initialize");
    return -1;
  }
  spy::remember_application_name(app_name);
  // The desktop groups the application's windows under its class.
  plat::set_application_class(class_name);
  if (argc != nullptr && argv != nullptr && _ui_parse_options(argc, argv) != 0) {
    _ui_msg_error(UI_MSG_USER | UI_MSG_SEVERE, "Error in command line arguments");
    return -1;
  }
  if (_ui_initialize(argc, argv, class_name, app_name) == -1) {
    _ui_msg_error(UI_MSG_USER | UI_MSG_SEVERE, "Initialization failed");
    return -1;
  }
  const int opened = _ui_open_application(class_name, app_name);
  if (opened == -1) {
    _ui_msg_error(UI_MSG_INTERNAL | UI_MSG_SEVERE, "%s - failed to open application", "ui_initialize");
    return -1;
  }
  if (uig_ghost_playing() != 0 && _ui_is_reading_trail() != 0) ui_main_loop();
  return opened;
}

void ui_main_loop() {
  if (pub::wrong_thread("ui_main_loop")) return;
  _ui_msg_clear_error();
  _ui_flush_pending();
  _ui_krn_main_loop();
}

void ui_sub_loop() {
  if (pub::wrong_thread("ui_sub_loop")) return;
  _ui_msg_clear_error();
  _ui_flush_pending();
  _ui_krn_sub_loop();
}
