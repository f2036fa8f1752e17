// The toolkit's keyboard focus: which component and which device
// (top-level dialog) have it, window focus changes turned into the actions
// FocusIn and FocusOut, the 100 ms wait of a focus-out for the focus-in that
// may follow, focus changes put off while a dialog is busy, and the Tab,
// Shift+Tab and F6 moves. Handles are DB_HANDLE_ERROR when unset. Toolkit
// thread only.
#pragma once

#include "uikernel/db.h"

/// The component got the window focus: 0, or -1 when it has no device.
int _ui_focus_in(DBHandle component);
/// The component lost the window focus: the focus-out waits 100 ms for a
/// focus-in; 0, or -1 when it has no device or the timer fails.
int _ui_focus_out(DBHandle component);
/// The same without the wait.
int _ui_focus_out_now(DBHandle component);
// The rows of the kernel's _ui_focus_update, _ui_focus_apply_deferred,
// _ui_comp_focus_child, _ui_focus_take_previous and _ui_next_device
// (uikernel/platform_upcalls.h), which the kernel's forwarders of those
// names reach.
/// Moves the window focus to the component, or puts the move off while its
/// dialog is busy in a callback; 0 or -1.
int _uint_focus_update(DBHandle component);
/// Makes the component's owner its device's Focus; 0 when nothing changed.
int _ui_focus_note(DBHandle component);
/// Focuses the first focusable component of the component's dialog.
int _ui_focus_first(DBHandle component);
/// Restores the focus of the component's device.
int _ui_focus_set(DBHandle component);
/// The component that asks to keep the focus (its owner), forgetting it,
/// and the one set.
int _ui_focus_hold(DBHandle component);
/// Makes the component's owner the focus at once, moves the window focus
/// there and activates its dialog when that dialog takes input; 0 or -1.
int _ui_focus_grab(DBHandle component);
void _ui_focus_clear();
DBHandle _ui_focus_get();
/// Shows the keyboard cues (focus marks, mnemonic underlines) in the
/// device from now on, as a key that moves the focus does.
void _ui_set_keyboard_cues(DBHandle device);
/// Tab (key id 9), Shift+Tab and, with the keyboard-navigation switch on,
/// F6 (key id 20) and Shift+F6; -1 for any other key.
int _ui_focus_key(DBHandle component, int key);
int _ui_focus_next(DBHandle component);
int _ui_focus_prev(DBHandle component);
/// The device with the focus; the holder's while it may take input.
DBHandle _ui_focus_get_device();
/// The component whose move was put off, else the focus component.
DBHandle _ui_focus_get_deferred();
/// The component that last lost the focus to another owner's, forgotten
/// by the call; DB_HANDLE_ERROR when none is left.
DBHandle _uint_focus_take_previous();
/// Forgets the focus component and stops the focus-out wait.
void _ui_focus_cancel_pending();
/// Stops the focus-out wait of the device.
void _ui_focus_cancel_timer(DBHandle device);
/// Carries out the move put off; 0, or -1 when the kernel refused it.
int _uint_focus_apply_deferred();
/// Forgets the move put off when it is in the component's device.
void _ui_focus_drop_deferred(DBHandle component);
/// The device's Focus component.
DBHandle _uint_comp_focus_child(DBHandle device);
/// Offers a navigation key to the component's container chain; 0 when the
/// component handled the move.
int _ui_focus_reveal(DBHandle component, int key);

/// The style state a focused component draws its part in: Focused (3),
/// or Hot (1) inside a popup unless the style gives the part's change from
/// Normal to Focused a duration.
int _ui_comp_draw_state(DBHandle component, int style, int part);

/// The keyboard-navigation switch (global attribute 4056), off at first.
int _ui_focus_group_key();
int _ui_set_focus_group_key(int on);

/// The host's device after the given one (0 to start), through the hook
/// the host sets; DB_HANDLE_ERROR without a hook or past the last.
DBHandle _uint_next_device(DBHandle device);
using ui_next_device_hook = DBHandle (*)(DBHandle device);
/// Sets the hook (null: none); the one before.
ui_next_device_hook _ui_set_next_device_hook(ui_next_device_hook hook);

/// Forgets every focus state (toolkit end, tests).
void _ui_focus_reset();
