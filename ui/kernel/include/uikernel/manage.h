// Managing components (making them take part in the layout and show),
// sizing and placing them, the parent relation of devices opened from a
// callback, and the dialog manager that shows and hides devices with the
// rules of the blocking-dialog stack. Toolkit thread only.
#pragma once

#include "uikernel/db.h"

/// 1 to go on, 0 to stop a walk quietly, -1 on failure.
int _ui_krn_manage(DBHandle component);
/// 1 to go on or 0 to stop.
int _ui_krn_unmanage(DBHandle component);
/// Creates the native parts of a subtree that is not realized yet, then
/// manages it children first; a Dialog or MenuPane stays unmanaged for the
/// dialog manager to show. 0 or -1.
int _ui_krn_manage_sub_tree(DBHandle component);
/// Creates the platform side of the component and of everything below it
/// but sub-components, parents first; 0, or -1 with the component at which
/// it stopped and what it made unrealized again.
int _ui_krn_realize_sub_tree(DBHandle component, DBHandle* stopped_at);
/// Unmanages the subtree, moving the focus out of it first; 0 or -1.
int _ui_krn_unmanage_sub_tree(DBHandle component);
/// Before the component disappears: when the deferred focus lies inside it,
/// its device's RevertFocus component (not the component) becomes the
/// pending focus target; otherwise the RevertDialogFocus device, when it
/// takes user input, becomes the pending activation target.
void _ui_krn_revert_focus(DBHandle component);
/// After a popup standing alone closes: the component its device's
/// RevertFocus names takes the focus when it can; without one, a popup lent
/// to a virtual device gives the focus back to the lending device's focus
/// component. 1 when one took it, else 0.
int _ui_krn_restore_popup_focus(DBHandle popup);
/// The RevertDialogFocus device of the component's device becomes the
/// pending activation target when it takes user input; else it stays.
void _ui_krn_set_revert_dialog_target(DBHandle component);
/// Empties both pending targets; under the older focus handling
/// (UI_OLD_FOCUS) a live focus target gets the focus, then a live
/// activation target is activated.
void _ui_krn_apply_pending_focus();
DBHandle _ui_krn_pending_focus();
DBHandle _ui_krn_pending_activation();
/// Before the subtree is hidden: when the focus (the deferred one, else the
/// recorded one; during playback the component itself when it is its
/// device's focus) lies inside it, the deferred change is dropped and the
/// nearest focusable ancestor below the device gets the focus, or else the
/// focus's owner becomes the toolkit focus without moving the window focus.
void _ui_krn_take_focus_from(DBHandle component);
/// Sets the Focus of the component's device to the component's key name;
/// 0, or -1 without a name or device or when the change fails.
int _ui_krn_set_device_focus(DBHandle component);
/// The class's unrealize method's answer, 1 without one.
int _ui_krn_unrealize(DBHandle component);
/// Moves the component under another parent, with its window; 0 or -1.
int _ui_krn_reparent(DBHandle component, DBHandle parent);
/// Marks the sizes of a component (of a subtree) for a new layout: its
/// initial, current and minimum sizes become -1; menu panes, placeholders
/// and what a menu pane holds keep theirs. 0 or -1.
int _ui_krn_reset_size(DBHandle component);
int _ui_krn_reset_sizes(DBHandle component);
/// Enters a component with a width or height group and no initial size
/// into its Dialog's groups with its preferred size; its sizes stay as they
/// were. 0 or -1.
int _ui_krn_init_size_groups(DBHandle component);
int _ui_krn_resize(DBHandle component, int x, int y, int width, int height);
int _ui_krn_reposition(DBHandle component, int x, int y);
/// Makes the current parent device the device's parent, with the modal
/// rules; 0 or -1.
int _ui_krn_parent_device(DBHandle device);
/// Undoes it for a device that is hidden or destroyed; 0 or -1.
int _ui_krn_reset_device_parent(DBHandle device);

/// Sets an integer attribute of a component, adding its value when it has
/// none; 0 or -1.
int _ui_krn_store_int(DBHandle component, int id, int value);

/// Shows the device of that name: 0 when shown or already managed, -1.
int _ui_mgr_manage(const char* device_name);
/// Hides it: 0 when hidden or not managed, -1 when a rule was broken or a
/// step failed (the device is hidden all the same where it can be).
int _ui_mgr_unmanage(const char* device_name);
/// The dialog that managing made current (DB_HANDLE_ERROR for none), and
/// the managing context (the parent while a device is unmanaged).
DBHandle _ui_mgr_current_dialog();
DBHandle _ui_mgr_managing_context();

