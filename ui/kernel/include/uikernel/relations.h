// How components relate: parents, owners, devices, popup roots and the top
// of a focus context, read from the instance database and a few attributes;
// and the small questions the input layer asks before a component gets the
// keyboard, a click or a cursor. Relations answer DB_HANDLE_ERROR when they
// find nothing. Main thread only.
#pragma once

#include "uikernel/db.h"

/// The instance-database parent; a device is its own.
DBHandle _ui_krn_get_db_parent(DBHandle key);
/// The database parent, or the _Parent of a component that is not its own
/// database parent.
DBHandle _ui_krn_get_parent(DBHandle component);
/// The nearest of the component and its database ancestors that is not a
/// sub-component.
DBHandle _ui_krn_get_owner(DBHandle component);
DBHandle _ui_krn_get_device(DBHandle component);
/// The device, or the device that lends a virtual device its window.
DBHandle _ui_krn_get_real_device(DBHandle component);
/// The popup root over the component (the first _PopupAncestor that names
/// itself), DB_HANDLE_ERROR outside popups.
DBHandle _ui_krn_get_popup_ancestor(DBHandle component);
/// The root of the component's focus context: its popup root, its device,
/// or the outermost part of a virtual device.
DBHandle _ui_krn_get_top_component(DBHandle component);
/// The first key both parent chains meet.
DBHandle _ui_krn_common_ancestor(DBHandle a, DBHandle b);

const char* _ui_krn_component_name(DBHandle key);
/// 1 for a key whose name begins with "_%".
int _ui_krn_is_internal_name(DBHandle key);
/// Walk filters: 1 unless the key is a MenuPane, a sub-component, or either.
int _ui_krn_is_not_menu_pane(DBHandle key);
int _ui_krn_is_not_sub_component(DBHandle key);
int _ui_krn_is_plain_component(DBHandle key);

/// The component named by its device's Focus.
DBHandle _ui_krn_get_focus(DBHandle component);
/// Records the focus and calls the class's set_focus; 0 or -1.
int _ui_krn_set_focus(DBHandle component);
/// The last component handed to _ui_krn_set_focus.
DBHandle _ui_krn_recorded_focus();
int _ui_krn_focus_follows_pointer(DBHandle component);
int _ui_krn_accepts_keyboard_input(DBHandle component);
/// Whether a click reaches the component while its window is in the
/// background; activate (when given) says whether the window comes forward.
int _ui_krn_accepts_first_click(DBHandle component, int* activate);
/// The class's allow_event, 0 without one.
int _ui_krn_allow_event(DBHandle component, const void* event);
/// The cursor image name to show over the component.
const char* _ui_krn_get_cursor(DBHandle component);
/// The class's get_nursery; -1 without the out word or the method.
int _ui_krn_get_nursery(DBHandle component, DBHandle child, DBHandle* nursery);

/// 1 for DB_HANDLE_ERROR, a sub-component whose owner has no
/// _ComponentFlags, a hidden component, or one never placed; else 0.
int _ui_krn_is_out_of_focus_order(DBHandle component);
/// _Managed, else whether _InitWidth is not negative; -1 on failure.
int _ui_krn_is_managed(DBHandle component);
/// _Resized, else whether the component was placed; -1 on failure.
int _ui_krn_is_resized(DBHandle component);

/// 1 when the component sits in a menu (its parent is a MenuPane, or a
/// FlyOutButton that is in one), menu receiving that MenuPane; 0 when not;
/// -1 when the parent or its class cannot be read. menu receives
/// DB_HANDLE_ERROR unless the answer is 1.
int _ui_krn_in_menu(DBHandle component, DBHandle* menu);
/// 1 when the parent is a Dialog, Layout or ScrolledLayout, else 0; -1 as
/// for _ui_krn_in_menu. parent receives the parent.
int _ui_krn_in_toolbar(DBHandle component, DBHandle* parent);
/// 1 when the component has a popup root.
int _ui_krn_in_popup(DBHandle component);
/// 1 when the component can take the keyboard focus now.
int _ui_krn_is_focusable(DBHandle component);
/// 1 (or an AlwaysAvailable value) when the component can take user input
/// now, hidden ones counting only with check_visibility 0; 0 when not.
int _ui_krn_is_available(DBHandle component, int check_visibility);
int _ui_krn_is_accessible(DBHandle component);

/// The focus order: focusable components of the component's device within
/// its top component, next after it (its children first), previous, first
/// and last; DB_HANDLE_ERROR past either end.
DBHandle _ui_krn_get_next_focus(DBHandle component);
DBHandle _ui_krn_get_prev_focus(DBHandle component);
DBHandle _ui_krn_get_first_focus(DBHandle component);
DBHandle _ui_krn_get_last_focus(DBHandle component);
/// As the focus order, over the components of other devices (virtual
/// dialogs) shown in the component's real device.
/// Where the focus goes when the focus order has no next component: the
/// first in focus order of the component's top component, when that is not
/// the component itself; DB_HANDLE_ERROR otherwise.
DBHandle _ui_krn_focus_fallback(DBHandle component);
DBHandle _ui_krn_get_next_focus_group(DBHandle component);
DBHandle _ui_krn_get_prev_focus_group(DBHandle component);
DBHandle _ui_krn_get_first_focus_group(DBHandle component);
DBHandle _ui_krn_get_last_focus_group(DBHandle component);
/// The first StdButton of the component's device.
DBHandle _ui_krn_get_initial_focus(DBHandle component);
/// The component named by the device's RevertFocus.
DBHandle _ui_krn_get_revert_focus(DBHandle component);
/// The device named by the device's RevertDialogFocus.
DBHandle _ui_krn_get_revert_dialog(DBHandle component);
/// 1 when the option UI_OLD_FOCUS selects the older focus handling.
int _ui_krn_old_focus_handling();
/// Where an unclaimed key press goes: the RevertFocus component of the
/// revert dialog or of the own device; none under the older focus handling.
DBHandle _ui_krn_get_revert_target(DBHandle component);

/// Routes a wheel step (kind in bits 16 to 23 of code) from the component
/// under the pointer: the first ancestor with AllowMouseWheel 1 that is
/// sensitive and whose dialog takes input, else the component whose focus
/// change waits (or its owner) with AllowMouseWheel 1 or 2. target receives
/// it (DB_HANDLE_ERROR for none; the component itself for no step); the
/// result is the class's mousewheel answer, 1 without one, 0 for none.
int _ui_krn_mousewheel(DBHandle component, int x, int y, int code, int amount, DBHandle* target);

/// The class's modify_notify: -1 without a class (or when it fails, with a
/// message), 0 without the method, else its answer.
int _ui_krn_modify_notify(DBHandle component, int attribute);
/// 1 when _ClassParts is not 0, 0 when it is, -1 when it cannot be read.
int _ui_krn_is_realized(DBHandle component);
int _ui_krn_is_sub_component(DBHandle component);
int _ui_krn_has_component_flags(DBHandle component);
/// 1 when the key holds a value of the attribute.
int _ui_krn_has_attr(DBHandle component, int attribute);
int _ui_krn_is_virtual(DBHandle component);
/// 1 when the class has that category, 0 for another, -1 without one.
int _ui_krn_is_container_class(DBHandle component);
int _ui_krn_is_private_class(DBHandle component);
int _ui_krn_class_exists(const char* name);
int _ui_krn_is_dialog_class_name(const char* text);
/// 1 when one of the command-id attributes is set.
int _ui_krn_has_commands(DBHandle component);
/// The device's HelpReset and HelpTimer, the component's (else the
/// device's) HelpType; -1 without a device.
int _ui_krn_help_reset(DBHandle component);
int _ui_krn_help_timer(DBHandle component);
int _ui_krn_help_type(DBHandle component);
