// The device calls: creating, destroying, managing, unmanaging, activating
// and exiting devices, with the dialog notifications around their lives.
#include <string>

#include "coreservices/zelfunc.h"
#include "ghost_internal.h"
#include "publicapi_internal.h"
#include "uikernel/action_list.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/manage.h"
#include "uikernel/relations.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_devices.h"

namespace {

using pub::arg;
using pub::kCallerFault;
using pub::set_result;

// One slot for the whole process, null when no hook is set. manage_body calls it before
// _ui_mgr_manage, and a return of -1 stops the managing; any other value lets it go on.
pub::premanage_fn g_premanage = nullptr;

// A device is looked up as the component that bears the device's own name within it, hence the
// name given twice.
DBHandle find_device(const char* name) { return _ui_mgr_find_component(name, name); }

bool blocking_style(int style) { return style == 0 || style == 2 || style == 3 || style == 6; }

// The two generic creations name the public call in their first slot.
void create_device_body(void* t) {
  const char* call = arg<const char*>(t, 0);
  const char* device = arg<const char*>(t, 1);
  const char* file = arg<const char*>(t, 2);
  if (pub::refused(t, call)) return;
  const pub::AsyncHold hold;
  set_result(t, -1);
  // The file is tested before the device name, so a call with both null reports only the file.
  if (file == nullptr) {
    _ui_msg_error(kCallerFault, "No resource file specified for %s", call);
  } else if (device == nullptr) {
    _ui_msg_error(kCallerFault, "No device name specified for %s", call);
  } else if (_ui_mgr_create_device_fresh(device, file, 0) == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_USER | UI_MSG_SEVERE, "Failed to create device: %s, from resource file: %s", device, file);
  } else {
    // The record and the notification come only after the creation succeeded, so a failed call
    // leaves neither.
    _ui_ghost_record(UI_GHOST_CREATE, device, file);
    _ui_krn_notify_dialog(0, device);
    set_result(t, 0);
  }
}

void create_from_string_body(void* t) {
  const char* device = arg<const char*>(t, 0);
  const char* resource = arg<const char*>(t, 1);
  const char* text = arg<const char*>(t, 2);
  if (pub::refused(t, "ui_create_device_from_string")) return;
  const pub::AsyncHold hold;
  set_result(t, -1);
  if (resource == nullptr) {
    _ui_msg_error(kCallerFault, "No resource file specified for ui_create_device_from_string");
  } else if (device == nullptr) {
    _ui_msg_error(kCallerFault, "No device name specified for ui_create_device_from_string");
  } else if (text == nullptr) {
    _ui_msg_error(kCallerFault, "No buffer given for ui_create_device_from_string");
  } else if (_ui_mgr_create_device_from_string(device, resource, text, 0) == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_USER | UI_MSG_SEVERE, "Failed to create device: %s, from resource file: %s", device,
                  resource);
  } else {
    // The text is recorded with the resource name, as the device was built from the text and not
    // from a file.
    _ui_ghost_record(UI_GHOST_CREATE_FROM_STRING, device, resource, text);
    _ui_krn_notify_dialog(0, device);
    set_result(t, 0);
  }
}

void destroy_body(void* t) {
  const char* device = arg<const char*>(t, 0);
  if (pub::refused(t, "ui_destroy_device")) return;
  const pub::AsyncHold hold;
  set_result(t, -1);
  if (device == nullptr) {
    _ui_msg_error(kCallerFault, "No device name specified for ui_destroy_device");
    return;
  }
  const DBHandle d = find_device(device);
  if (d == DB_HANDLE_ERROR) {
    _ui_msg_error(kCallerFault, "Could not find device: %s, to destroy", device);
    return;
  }
  // The notice goes out before anything is taken down; a nonzero answer ends the call with the
  // device neither unmanaged nor destroyed.
  if (_ui_mgr_destroy_notify(d) != 0) {
    _ui_msg_error(kCallerFault, "Failed to notify pending destroy to device: %s", device);
    return;
  }
  // The name goes with the device: the notification gets a copy.
  const std::string name = device;
  if (_ui_mgr_unmanage(device) != 0) {
    _ui_msg_error(kCallerFault, "Failed to unmanage device: %s", device);
    // A device that the unmanaging hid all the same (a parent-modal one
    // shown without a parent, whose parent it cannot give back) is
    // destroyed still: kept, it could never go.
    if (_ui_krn_is_managed(d) == 1) return;
  }
  // -1 stands for a device without the style attribute. blocking_style does not accept it, so such
  // a device is not held back by the event loop test.
  const int style = _ui_krn_has_attr(d, UI_dialog_style_Attr) != 0 ? _ui_attr_retrieve_int(d, UI_dialog_style_Attr) : -1;
  // Both must hold to refuse: a device in its event loop with style 1, for instance, is still
  // destroyed. A refused one has already been through the unmanaging above.
  if (_ui_attr_retrieve_int(d, UI_in_eventloop_Attr) != 0 && blocking_style(style)) {
    _ui_msg_error(kCallerFault, "Tried to destroy dialog inside event loop");
  } else if (_ui_krn_destroy_tree(d) != 0) {
    // From the destruction on, only name may be used, as device may point into memory that went
    // with the tree.
    _ui_msg_error(UI_MSG_INTERNAL | UI_MSG_SEVERE, "%s - failed to destroy device: %s", "ui_destroy_device",
                  name.c_str());
  } else {
    _ui_ghost_record(UI_GHOST_DESTROY, name.c_str());
    set_result(t, 0);
  }
  _ui_krn_notify_dialog(1, name.c_str());
}

void manage_body(void* t) {
  const char* device = arg<const char*>(t, 0);
  if (pub::refused(t, "ui_manage_device")) return;
  const pub::AsyncHold hold;
  set_result(t, -1);
  if (device == nullptr) {
    _ui_msg_error(kCallerFault, "No device name specified for ui_manage_device");
    return;
  }
  const DBHandle d = find_device(device);
  if (d == DB_HANDLE_ERROR) {
    _ui_msg_error(kCallerFault, "Could not find device: %s, to manage", device);
  } else if ((g_premanage != nullptr && g_premanage(d) == -1) || _ui_mgr_manage(device) != 0) {
    _ui_msg_error(kCallerFault, "Failed to manage device: %s", device);
  } else {
    _ui_ghost_record(UI_GHOST_MANAGE, device);
    set_result(t, 0);
  }
}

void unmanage_body(void* t) {
  const char* device = arg<const char*>(t, 0);
  if (pub::refused(t, "ui_unmanage_device")) return;
  const pub::AsyncHold hold;
  set_result(t, -1);
  // There is no lookup here: _ui_mgr_unmanage takes the name, and its nonzero return also covers a
  // device it could not unmanage for want of finding it.
  if (device == nullptr) {
    _ui_msg_error(kCallerFault, "No device name specified for ui_unmanage");
  } else if (_ui_mgr_unmanage(device) != 0) {
    _ui_msg_error(kCallerFault, "Failed to unmanage device: %s", device);
  } else {
    _ui_ghost_record(UI_GHOST_UNMANAGE, device);
    set_result(t, 0);
  }
}

// The hooks of activation and exit: a module that bound the name before the
// toolkit started replaces the toolkit's own; looked up once.
using activate_fn = int (*)(DBHandle);
using exit_fn = int (*)(DBHandle, int);

// The value zel_call gives back is itself taken as the function to use. The cast checks nothing,
// so what is bound under the name must yield a function of exactly the type Fn.
template <typename Fn>
Fn hook(const char* name, Fn own) {
  return zel_is_bound(name) != 0 ? reinterpret_cast<Fn>(zel_call(name)) : own;
}

// This body and exit_body take no AsyncHold, unlike the others here.
void activate_body(void* t) {
  const char* device = arg<const char*>(t, 0);
  if (pub::refused(t, "ui_activate_device")) return;
  set_result(t, -1);
  if (device == nullptr) {
    _ui_msg_error(kCallerFault, "No device name specified for ui_activate_device");
    return;
  }
  const DBHandle d = find_device(device);
  if (d == DB_HANDLE_ERROR) {
    _ui_msg_error(kCallerFault, "Could not find device: %s, to activate", device);
    return;
  }
  // ui_manage_device enters pub::run again from inside this body and makes its own record, so the
  // managing stands before the activation in the recording. The activation is recorded before it
  // runs.
  if (_ui_ghost_is_recording() != 0) {
    // A replay activates a managed device, as the activation shows it.
    if (_ui_krn_is_managed(d) != 1) ui_manage_device(device);
    _ui_ghost_record(UI_GHOST_ACTIVATE, device);
  }
  // Being a static local, the choice is made at the first activation that gets this far and then
  // kept; a name bound later changes nothing. exit_body does the same for its hook.
  static const activate_fn activate = hook<activate_fn>("_ui_activate_device", pub::activate_device);
  set_result(t, activate(d));
}

void exit_body(void* t) {
  const char* device = arg<const char*>(t, 0);
  const int value = arg<int>(t, 1);
  if (pub::refused(t, "ui_exit_device")) return;
  set_result(t, -1);
  if (device == nullptr) {
    _ui_msg_error(kCallerFault, "No device name specified for ui_exit_device");
    return;
  }
  const DBHandle d = find_device(device);
  if (d == DB_HANDLE_ERROR) {
    _ui_msg_error(kCallerFault, "Could not find device: %s, to exit", device);
    return;
  }
  static const exit_fn exit = hook<exit_fn>("_ui_exit_device", pub::exit_device);
  const int result = exit(d, value);
  // Only an exit that returned 0 is recorded, and after the fact, while the caller gets the hook's
  // result whatever it is.
  if (result == 0) _ui_ghost_record(UI_GHOST_EXIT, device);
  set_result(t, result);
}

}  // namespace

void pub::set_premanage_hook(premanage_fn hook) { g_premanage = hook; }

int ui_create_device(const char* device, const char* resource_file) {
  // The call's name goes in twice: to the runner, and as slot 0 for the messages of the body.
  return pub::run("ui_create_device", pub::task(create_device_body, "ui_create_device", device, resource_file, 0));
}
int ui_create_device_from_string(const char* device, const char* resource, const char* text) {
  return pub::run("ui_create_device_from_string", pub::task(create_from_string_body, device, resource, text));
}
int ui_destroy_device(const char* device) { return pub::run("ui_destroy_device", pub::task(destroy_body, device)); }
int ui_manage_device(const char* device) { return pub::run("ui_manage_device", pub::task(manage_body, device)); }
int ui_unmanage_device(const char* device) { return pub::run("ui_unmanage_device", pub::task(unmanage_body, device)); }
// The runner carries the activation's own flag with the synchronous kind.
int ui_activate_device(const char* device) {
  return pub::run("ui_activate_device", pub::task(activate_body, device), 0x12);
}
int ui_exit_device(const char* device, int value) {
  return pub::run("ui_exit_device", pub::task(exit_body, device, value));
}
