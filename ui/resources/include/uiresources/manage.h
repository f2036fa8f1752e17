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
/// Unmanages the subtree; 0 or -1.
int _ui_krn_unmanage_sub_tree(DBHandle component);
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

/// Creating a device's windows on first show is the instance layer's; until
/// it is here a device is shown with what it has. 0, or -1 with the
/// component at which it stopped.
using ui_mgr_create_fn = int (*)(DBHandle device, DBHandle* stopped_at);
ui_mgr_create_fn ui_mgr_set_device_creator(ui_mgr_create_fn function);
