// Hover help: the state machine every component's events feed, the popup
// that shows a component's help text near the pointer (a "Help" window, or a
// window object hosting one view in the windowless mode), the help text
// hook's lookup, the help tags and the global help settings. Toolkit
// thread only.
#pragma once

#include "uikernel/db.h"
#include "uiplatform/graphics.h"

/// Event codes of _ui_help_event.
enum : int {
  UI_HELP_SHOW_FAILED = -1,
  UI_HELP_ENTER = 1,
  UI_HELP_LEAVE = 2,
  UI_HELP_MOVE = 3,
  UI_HELP_PRESS = 4,
  UI_HELP_DISMISS = 5,
  UI_HELP_SHOW_TIMER = 6,
  UI_HELP_TEXT_CHANGED = 7,
  UI_HELP_ID_TIMER = 8,
};

/// Feeds the state machine with an event of the component (or
/// DB_HANDLE_ERROR): enter, move, leave, press, dismiss, text changed (the
/// others come from its timers).
void _ui_help_event(DBHandle component, int code);
/// Makes the popup of the display mode ready (start); removes it and the
/// text kept for it (end). 0, or -1 when the popup cannot be made.
int _ui_help_init_popup();
int _ui_help_free_popup();
/// Help popups and hook on (1, the start) or off.
int _ui_help_is_enabled();
int _ui_help_set_enabled(int on);
/// The device and component names of the component whose text the hook
/// was given last (the kernel's names, not copies); 0, or -1 and nulls when
/// that component is gone or there is none. Either out may be null.
int _ui_help_get_component_names(const char** device, const char** component);
/// While set (non-null), the text replaces every component's HelpText; the
/// previous override (the caller keeps ownership of both).
const char16_t* _ui_help_set_text_override(const char16_t* text);
/// The help text after the component could refresh it: the override, else
/// HelpText, else null.
const char16_t* _ui_help_get_text(DBHandle component);
/// The component whose help settings apply to the component.
DBHandle _ui_help_owner(DBHandle component);
/// Paints the popup's background and text into the context.
void _ui_help_paint(ui_gc_t* gc);
/// The current component of the state machine (DB_HANDLE_ERROR: none) and
/// whether a popup is shown or about to be.
DBHandle _ui_help_current();
int _ui_help_is_shown();
/// The popup window of the Win32 back end and the window object hosting
/// the windowless popup's view (null before their start).
HWND _uint_help_window();
struct ui_winobj_t;
ui_winobj_t* _ui_help_view_host();
/// Resets the state machine (no current component, no timers, the names
/// and the override forgotten); the popup stays.
void _ui_help_reset();

/// The component's help tag: "<command>@CMD" for the first command id it
/// holds, else the first non-empty HelpTag from it up to its device, else
/// (reaching the device) "<resource>@DLG" with the name of the device's
/// top resource key. A new text (freemem) in *out, or null; 0, or -1 when
/// the device's resource has no name.
int _ui_help_get_helptag(DBHandle component, char** out);
