// The BrowserWindow: an area of a dialog that a web browser of the host
// application fills. The toolkit gives it a native parent window, a frame,
// its size, the focus and the recording of browser actions in trails; the
// browser is reached only through the functions below, bound by name in the
// named-function registry (coreservices/zelfunc.h) under the names given.
// Without them the area shows framed and empty. Main thread only.
#pragma once

#include "plat/window.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"

/// The BrowserWindow's class set-up (class 1); 0 or -1.
int _ui_browserwin_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                               ui_instance_methods* methods);

/// A window message handed to the browser.
struct ui_browser_msg_t {
  HWND window;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

// The component's callbacks, which the browser calls.
/// A right press in the page: the component's Popup.
using ui_browser_popup_cb = void (*)(void* handle, DBHandle component);
/// A navigation; *flag 0 when it is done (the component's Update).
using ui_browser_url_cb = void (*)(void* handle, const WCHAR* url, int* flag, DBHandle component);
/// A browser action to record (text, the browser's own form); while a
/// trail is played back nothing is recorded and the answer is nonzero.
using ui_browser_trail_cb = int (*)(void* handle, const WCHAR* text, DBHandle component);

// The host's functions, by the names they are bound under.
/// "browser_create": 0 with the new browser's handle in *handle.
using ui_browser_create_fn = int (*)(void** handle, void* display, void* parent, int x, int y, int width,
                                     int height, void* context, double scale, ui_browser_popup_cb popup,
                                     DBHandle component);
/// "browser_set_device_comp" (optional): the names of the dialog and the component.
using ui_browser_set_device_comp_fn = int (*)(void* handle, const char* device, const char* component);
/// "browser_add_url_cb".
using ui_browser_add_url_cb_fn = int (*)(void* handle, ui_browser_url_cb cb, DBHandle component, int unused);
/// "browser_set_trail_cb": a null callback before the browser goes.
using ui_browser_set_trail_cb_fn = int (*)(void* handle, ui_browser_trail_cb cb, DBHandle component, int unused);
/// "browser_destroy".
using ui_browser_destroy_fn = int (*)(void* handle);
/// "browser_resize": the browser fills that rectangle of its parent; live
/// 1 while the dialog is being moved or sized.
using ui_browser_resize_fn = int (*)(void* handle, int x, int y, int width, int height, int live);
/// "browser_accelerator" (optional): nonzero when the browser used the key.
using ui_browser_accelerator_fn = int (*)(void* handle, const ui_browser_msg_t* msg);
/// "browser_focus" (optional): the focus came or went.
using ui_browser_focus_fn = int (*)(void* handle, const ui_browser_msg_t* msg);
/// "browser_blocked" (optional): 1 while another dialog blocks this one.
using ui_browser_blocked_fn = int (*)(void* handle, int blocked);
/// "browser_focusable" (optional): whether it may take the focus itself.
using ui_browser_focusable_fn = int (*)(void* handle, int focusable);
/// "browser_trail": performs a recorded browser action.
using ui_browser_trail_fn = int (*)(void* handle, const WCHAR* data);
/// "browser_load": starts loading the address.
using ui_browser_load_fn = int (*)(void* handle, const WCHAR* url, int unused);
/// "browser_get_url": the address shown (the caller copies it at once).
using ui_browser_get_url_fn = const WCHAR* (*)(void* handle);
